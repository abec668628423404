// The display settings dialog: remembered position and size, the smart icon bar, saving.
#include "dialogs/viewdlg.h"

#include "controls/controlkit.h"
#include "dialogs/dlgcommon.h"
#include "fonts/fontdlg.h"
#include "settings/messages.h"
#include "settings/profiles.h"
#include "settings/strutil.h"

#define ID_POSITION 101
#define ID_SIZE 102
#define ID_SMART 103
#define ID_DEFAULT 104
#define ID_SAVE 105
#define ID_HELP 9998
#define ID_LOGO 9999
#define NOT_SET (-32768)
#define VIEW_SECTION "Nuv DefView"

static void Tick(HWND dialog, int id, int on) {
    SendDlgItemMessage(dialog, id, BM_SETCHECK, on, 0);
}

static void InitViewDialog(HWND dialog) {
    Tick(dialog, ID_POSITION, AppState.savedX != NOT_SET || AppState.savedY != NOT_SET);
    Tick(dialog, ID_SIZE, AppState.savedWidth != NOT_SET || AppState.savedHeight != NOT_SET);
    Tick(dialog, ID_SMART, AppState.smartIconsShown != 0);
    if (AppState.viewDialogBand == 0) EnableWindow(GetDlgItem(dialog, ID_SMART), FALSE);
    Tick(dialog, ID_DEFAULT, 0);
    Tick(dialog, ID_SAVE, 0);
    InstallDialogBevel(dialog);
}

// A remembered value as written: plain digits, or nothing when it is not remembered.
static LPCSTR SavedText(int16_t value) {
    return value == NOT_SET ? "" : FormatNumber(value, 1);
}

static void SaveView(HWND dialog) {
    SetWaitCursor(1);
    if (AppState.viewDialogBand != 0)
        WriteOwnSetting(dialog, VIEW_SECTION, "SMART",
                        IsItemChecked(dialog, ID_SMART) ? "YES" : "NO");
    WriteOwnSetting(dialog, VIEW_SECTION, "XS", SavedText(AppState.savedX));
    WriteOwnSetting(dialog, VIEW_SECTION, "YS", SavedText(AppState.savedY));
    WriteOwnSetting(dialog, VIEW_SECTION, "XP", SavedText(AppState.savedWidth));
    WriteOwnSetting(dialog, VIEW_SECTION, "YP", SavedText(AppState.savedHeight));
    SetWaitCursor(0);
}

static void AcceptView(HWND dialog) {
    if (IsItemChecked(dialog, ID_POSITION)) {
        AppState.savedX = AppState.windowX;
        AppState.savedY = AppState.windowY;
    } else {
        AppState.savedX = AppState.savedY = NOT_SET;
    }
    if (IsItemChecked(dialog, ID_SIZE)) {
        AppState.savedWidth = AppState.windowWidth;
        AppState.savedHeight = AppState.windowHeight;
    } else {
        AppState.savedWidth = AppState.savedHeight = NOT_SET;
    }
    if (IsItemChecked(dialog, ID_SAVE) && EnsureOwnProfile(dialog, AppState.suiteProfile))
        SaveView(dialog);
    if (AppState.viewDialogBand != 0 &&
        IsItemChecked(dialog, ID_SMART) != (AppState.smartIconsShown ? 1 : 0))
        SendMessage(AppState.hMainWnd, WM_COMMAND, 302, 0);
}

// The boxes are automatic: each shows its new state when its command arrives.
static BOOL OnViewCommand(HWND dialog, int id) {
    switch (id) {
    case ID_DEFAULT:
        if (IsItemChecked(dialog, ID_DEFAULT)) {
            Tick(dialog, ID_POSITION, 0);
            Tick(dialog, ID_SIZE, 0);
            Tick(dialog, ID_SMART, 1);
        }
        return 1;
    case ID_POSITION:
        if (IsItemChecked(dialog, ID_POSITION)) {
            Tick(dialog, ID_DEFAULT, 0);
            Tick(dialog, ID_SIZE, 1);
        }
        return 1;
    case ID_SIZE:
        if (IsItemChecked(dialog, ID_SIZE))
            Tick(dialog, ID_DEFAULT, 0);
        else
            Tick(dialog, ID_POSITION, 0);
        return 1;
    case ID_SMART:
        if (!IsItemChecked(dialog, ID_SMART)) Tick(dialog, ID_DEFAULT, 0);
        return 1;
    case IDOK:
        AcceptView(dialog);
        CloseSettingsDialog(dialog, IDOK);
        return 1;
    case IDCANCEL: CloseSettingsDialog(dialog, IDCANCEL); return 1;
    case ID_HELP: ShowHelp(dialog, "表示設定...コマンド"); return 1;
    case ID_LOGO: ShowHelp(dialog, "開発環境"); return 1;
    }
    return 0;
}

BOOL VIEWPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CTLCOLOR: return (BOOL)ControlKitCtlColor((HDC)wParam, lParam);
    case WM_INITDIALOG: InitViewDialog(dialog); return 1;
    case WM_COMMAND: return OnViewCommand(dialog, wParam);
    }
    return 0;
}
