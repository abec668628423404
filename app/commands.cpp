// The main window's commands (menu, accelerators, smart icons, the display settings dialog) and
// the view switches they toggle, which persist at once in the own profile.
#include "app/commands.h"

#include "app/mainwnd.h"
#include "app/smarticons.h"
#include "app/timetext.h"
#include "base/program.h"
#include "dialogs/aboutdlg.h"
#include "dialogs/viewdlg.h"
#include "fonts/clockfonts.h"
#include "fonts/fontdlg.h"
#include "resources/resource_ids.h"
#include "settings/catalogue.h"
#include "settings/messages.h"

#define VIEW_DIALOG_BAND 22
#define COPYRIGHT_LINE "Copyright (C) 1995 NUV Soft" // fits the About box's line

// The window's menu, or its system menu when it has none.
static HMENU CommandMenu(HWND window) {
    HMENU menu = GetMenu(window);
    return menu ? menu : GetSystemMenu(window, FALSE);
}

void EnableMenuCommand(HWND window, UINT command, UINT flags) {
    EnableMenuItem(CommandMenu(window), command, flags | MF_BYCOMMAND);
}

void CheckMenuCommand(HWND window, UINT command, UINT flags) {
    CheckMenuItem(CommandMenu(window), command, flags | MF_BYCOMMAND);
}

// A modal dialog through a procedure instance that lives as long as the box.
static int ShowDialog(HWND window, LPCSTR name, DLGPROCPTR procedure) {
    AppState.dialogProcInstance = MakeProcInstance((FARPROC)procedure, AppState.hInstance);
    int result =
        DialogBox(AppState.hInstance, name, window, (DLGPROCPTR)AppState.dialogProcInstance);
    FreeProcInstance(AppState.dialogProcInstance);
    AppState.dialogProcInstance = nullptr;
    return result;
}

// A failed write keeps the new value for this run and says so.
static void ToggleViewSwitch(HWND window, UINT command, BOOL* flag, LPCSTR key) {
    *flag = !*flag;
    CheckMenuCommand(window, command, *flag ? MF_CHECKED : MF_UNCHECKED);
    WriteSwitchSetting(window, SECTION_DEFVIEW, key, *flag, FALSE);
}

static void Repaint(HWND window) {
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
}

static void ToggleSmartIcons(HWND window) {
    if (AppState.smartIconsShown) {
        CheckMenuCommand(window, CMD_SMART_ICONS, MF_UNCHECKED);
        for (HWND& button : AppState.smartIconButtons) {
            if (button) SendMessage(button, WM_CLOSE, 0, 0); // the default processing destroys it
            button = 0;
        }
        AppState.smartIconsShown = 0;
    } else {
        CheckMenuCommand(window, CMD_SMART_ICONS, MF_CHECKED);
        CreateSmartIcons(window);
    }
    Repaint(window);
    // Lays the face window out again below (or without) the band and restarts the timer.
    RECT client;
    GetClientRect(window, &client);
    SendMessage(window, WM_SIZE, 0, MAKELONG(client.right, client.bottom));
}

static void ChooseFont(HWND window, int16_t target) {
    AppState.fontDialogTarget = target;
    if (ShowDialog(window, "DLG_FONT", FONTPROC) != 1) return;
    RefreshClockFonts(AppState.hScreenWnd);
    // The icon font shows only in the icon: an open window has nothing to repaint for it.
    if (target == CMD_FONT || IsIconic(window)) Repaint(window);
}

int16_t OnCommandMain(HWND mainWindow, WPARAM command) {
    switch (command) {
    case CMD_EXIT: SendMessage(mainWindow, WM_CLOSE, 0, 0); return 1;
    case CMD_DEFAULT_VIEW: ApplyDefaultView(mainWindow); return 1;
    case CMD_SMART_ICONS: ToggleSmartIcons(mainWindow); return 1;
    case CMD_TIME_ONLY:
        ToggleViewSwitch(mainWindow, CMD_TIME_ONLY, &AppState.timeOnly, KEY_TIME_ONLY);
        BuildFaceText(); // the repaint shows the new mode at once, not a second later
        Repaint(AppState.hScreenWnd);
        return 1;
    case CMD_ICON_CAPTION:
        ToggleViewSwitch(mainWindow, CMD_ICON_CAPTION, &AppState.captionWhenIconic,
                         KEY_ICON_CAPTION);
        return 1;
    case CMD_ICON_HIDE:
        ToggleViewSwitch(mainWindow, CMD_ICON_HIDE, &AppState.hideWhenIconic, KEY_ICON_HIDE);
        return 1;
    case CMD_AUTO_POPUP:
        AppState.autoPopup = !AppState.autoPopup;
        CheckMenuCommand(mainWindow, CMD_AUTO_POPUP,
                         AppState.autoPopup ? MF_CHECKED : MF_UNCHECKED);
        return 1;
    case CMD_VIEW_DIALOG:
        AppState.viewDialogBand = VIEW_DIALOG_BAND;
        ShowDialog(mainWindow, "DLG_VIEW", VIEWPROC);
        return 1;
    case CMD_FONT: ChooseFont(mainWindow, CMD_FONT); return 1;
    case CMD_ICON_FONT: ChooseFont(mainWindow, CMD_ICON_FONT); return 1;
    case CMD_HELP_CONTENTS: ShowHelp(mainWindow, nullptr); return 1;
    case CMD_HELP_HISTORY: ShowHelp(mainWindow, HELP_KEY_HISTORY); return 1;
    case CMD_ABOUT:
        SetAboutTexts(PROGRAM_VERSION, COPYRIGHT_LINE);
        ShowDialog(mainWindow, "DLG_ABOUT", ABOUTPROC);
        return 1;
    }
    return 0;
}
