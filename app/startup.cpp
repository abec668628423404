// Start-up and shut-down: the instance's set-up, the two window classes, the main window, and
// the two ways out (normal shut-down and the fatal report).
#include "app/startup.h"

#include <cstdlib>

#include "app/clocktimer.h"
#include "app/face.h"
#include "app/mainwnd.h"
#include "base/program.h"
#include "controls/controlkit.h"
#include "fonts/clockfonts.h"
#include "resources/resource_ids.h"
#include "settings/catalogue.h"
#include "settings/directories.h"
#include "settings/messages.h"
#include "settings/profiles.h"
#include "settings/strutil.h"
#include "settings/windowclass.h"

// Codes below this end the process on the spot in AbortProgram; OnCreateMain's 9996 and 9999 lie
// above it and leave through a posted WM_QUIT.
#define FIRST_FATAL_QUIT_CODE 9000

static void CacheSystemMetrics(int16_t hasMenu) {
    AppState.frameCx = (int16_t)GetSystemMetrics(SM_CXFRAME);
    AppState.frameCy = (int16_t)GetSystemMetrics(SM_CYFRAME);
    AppState.captionHeight = (int16_t)GetSystemMetrics(SM_CYCAPTION);
    // Zero stands for no menu; MenuGap turns it into the one-pixel correction.
    AppState.menuHeight = hasMenu ? (int16_t)GetSystemMetrics(SM_CYMENU) : (int16_t)0;
    AppState.screenWidth = (int16_t)GetSystemMetrics(SM_CXSCREEN);
    AppState.screenHeight = (int16_t)GetSystemMetrics(SM_CYSCREEN);
    // The largest size lets the frame hang off the screen on both sides: a 640-pixel screen with a
    // 4-pixel frame gives 648.
    AppState.maxTrackWidth = (int16_t)(AppState.screenWidth + 2 * AppState.frameCx);
    AppState.maxTrackHeight = (int16_t)(AppState.screenHeight + 2 * AppState.frameCy);
}

// Returns 0 on success and 1 when start-up must stop. The steps build on each other: the start
// directory feeds LocateProfiles, whose result ReadDefaultView then reads from.
int16_t InitInstance(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                     LPCSTR moduleName, int16_t hasMenu) {
    AppState.hInstance = instance;
    AppState.hPrevInstance = previousInstance;
    CopyText(AppState.commandLine, commandLine, COMMAND_LINE_SIZE);
    // ConfirmClose asks only while this is exactly 1.
    AppState.confirmOnClose = 1;
    // Before any message box: every box takes its caption from here.
    LoadString(instance, IDS_TITLE, AppState.captionText, PATH_SIZE);
    if (!(GetWinFlags() & WF_ENHANCED)) {
        ShowMessage(0, MSG_NOT_ENHANCED, 1, MB_ICONHAND);
        return 1;
    }
    GetStartDirectory(AppState.startDirectory);
    CopyText(AppState.suiteProfile, LocateProfiles(moduleName, AppState.startDirectory), PATH_SIZE);
    LocateHelpFile(ConcatText(moduleName, ".hlp"));
    ReadDefaultView(AppState.suiteProfile);
    CacheSystemMetrics(hasMenu);
    return 0;
}

// Registers "Mirevo" and "Mirevo_Screen"; neither has an icon, so the minimised main window
// paints its own.
static int16_t RegisterClockClasses(HINSTANCE instance) {
    // A nonzero result from RegisterWindowClass counts as failure, here and for the caller. Both
    // classes redraw fully on a size change, which the centred text and the frame edges need.
    HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    HBRUSH gray = (HBRUSH)GetStockObject(LTGRAY_BRUSH);
    if (RegisterWindowClass(CS_HREDRAW | CS_VREDRAW, WNDPROC, 0, 0, instance, 0, arrow, gray,
                            "MENU_1", MODULE_NAME))
        return 1;
    return RegisterWindowClass(CS_HREDRAW | CS_VREDRAW, SCREENPROC, 0, 0, instance, 0, arrow, gray,
                               nullptr, ConcatText(MODULE_NAME, SCREEN_CLASS_SUFFIX));
}

HWND InitApplication(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                     int showCommand, HACCEL* accelerators) {
    if (InitInstance(instance, previousInstance, commandLine, MODULE_NAME, 1)) return 0;
    // Must exist before CreateWindow, because OnCreateMain already starts the timer through it
    // during WM_CREATE.
    AppState.timerProcInstance = MakeProcInstance((FARPROC)TIMERPROC, instance);
    if (!AppState.timerProcInstance) {
        ShowMessageArg(0, MSG_CALLBACK_FAILED, (LONG)(intptr_t) "TimerProc", 1, MB_ICONHAND);
        return 0;
    }
    if (InitControlKit(instance, previousInstance)) return 0;
    // Later instances skip this: in 16-bit Windows they share the classes the first one
    // registered.
    if (!previousInstance && RegisterClockClasses(instance)) {
        ReleaseControlKit();
        return 0;
    }
    // Unscaled base values, set before CreateWindow because OnCreateMain multiplies them in place:
    // a line height of 16 turns 80 x 40 into 91 x 45.
    AppState.minTrackWidth = 80;
    AppState.minTrackHeight = 40;
    AppState.maxTrackWidth = (int16_t)(AppState.screenWidth + 2 * AppState.frameCx);
    AppState.maxTrackHeight = (int16_t)(AppState.screenHeight + 2 * AppState.frameCy);
    // -32768 in the geometry is CW_USEDEFAULT: the system places and sizes the window.
    AppState.hMainWnd = CreateWindow(MODULE_NAME, AppState.captionText, WS_OVERLAPPEDWINDOW,
                                     AppState.windowX, AppState.windowY, AppState.windowWidth,
                                     AppState.windowHeight, 0, 0, instance, nullptr);
    if (!AppState.hMainWnd) {
        ShowMessage(0, MSG_CANNOT_MOVE, 1, MB_ICONHAND);
        ReleaseControlKit();
        return 0;
    }
    // WNDPROC returns 0 from WM_CREATE even after a fatal error, so the window handle is valid and
    // only this flag tells.
    if (AppState.fatalErrorPosted) return 0; // WM_CREATE took the fatal path
    *accelerators = LoadAccelerators(instance, "ACCS_1");
    // The face window was created with zero size; the WM_SIZE that comes with the first showing
    // lays it out.
    ShowWindow(AppState.hMainWnd, showCommand);
    UpdateWindow(AppState.hMainWnd);
    return AppState.hMainWnd;
}

// Runs from WM_DESTROY with code 0 and from OnCreateMain with a fatal code, so it can run twice.
// The timer stops before its procedure instance is freed, since ticks call through that instance.
int16_t ShutdownApplication(HWND mainWindow, int16_t code) {
    RemovePrivateFont();
    StopClockTimer(mainWindow);
    if (AppState.timerProcInstance) FreeProcInstance(AppState.timerProcInstance);
    AppState.timerProcInstance = nullptr; // a later WM_DESTROY after the fatal path frees nothing
    ReleaseControlKit();
    CloseHelp(mainWindow);
    if (code != 0) AbortProgram(mainWindow, code);
    return code;
}

void AbortProgram(HWND mainWindow, int16_t code) {
    ShowMessageArg(mainWindow, MSG_ABNORMAL_END, code, 1, MB_ICONHAND);
    if (code < FIRST_FATAL_QUIT_CODE) std::exit(code);
    // WM_QUIT ends the message loop with the code as its wParam. The flag set next makes
    // InitApplication return 0 and OnSizeMain do nothing, so no timer is restarted meanwhile.
    PostMessage(mainWindow, WM_QUIT, (WPARAM)code, 0);
    AppState.fatalErrorPosted = 1;
}

BOOL IsFatalErrorPosted(void) {
    return AppState.fatalErrorPosted;
}
