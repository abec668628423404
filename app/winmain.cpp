// Where to start reading: WinMain below, then startup.cpp (InitApplication), mainwnd.cpp (the
// main window), clocktimer.cpp (the tick and the popup), timetext.cpp (the texts), face.cpp
// (painting) and commands.cpp (the menu). The program's state is base/appstate.h.
#include "app/clocktimer.h"
#include "app/face.h"
#include "app/mainwnd.h"
#include "app/startup.h"
#include "base/program.h"
#include "controls/controlkit.h"
#include "dialogs/aboutdlg.h"
#include "dialogs/viewdlg.h"
#include "fonts/fontdlg.h"

// Every procedure the platform may call by name: window classes are recorded by the name of
// their procedure, so that a later instance finds its own copy here.
static const EXPORTENTRY exportTable[] = {
    {"WNDPROC", (FARPROC)WNDPROC},
    {"SCREENPROC", (FARPROC)SCREENPROC},
    {"TIMERPROC", (FARPROC)TIMERPROC},
    {"VIEWPROC", (FARPROC)VIEWPROC},
    {"FONTPROC", (FARPROC)FONTPROC},
    {"FACENAMEPROC", (FARPROC)FACENAMEPROC},
    {"FONTSIZEPROC", (FARPROC)FONTSIZEPROC},
    {"ABOUTPROC", (FARPROC)ABOUTPROC},
    {"NUVCUSTOMPROC", (FARPROC)NUVCUSTOMPROC},
    {"NUVLOGOPROC", (FARPROC)NUVLOGOPROC},
    {"NUVBARPROC", (FARPROC)NUVBARPROC},
    {"NUVDLGPROC", (FARPROC)NUVDLGPROC},
};

const MODULEDEFINITION g_moduleDefinition = {MODULE_NAME, exportTable,
                                             (int)(sizeof exportTable / sizeof exportTable[0]),
                                             &g_programResources, PROGRAM_VERSION};

// The message loop translates the accelerators of the main window; its WM_QUIT code is the
// program's exit code (255 when start-up failed).
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand) {
    HACCEL accelerators = 0;
    HWND mainWindow =
        InitApplication(instance, previousInstance, commandLine, showCommand, &accelerators);
    if (!mainWindow) return 255;
    MSG message{};
    while (GetMessage(&message, 0, 0, 0)) {
        if (!TranslateAccelerator(mainWindow, accelerators, &message)) {
            TranslateMessage(&message);
            DispatchMessage(&message);
        }
    }
    return message.wParam;
}
