// The display settings dialog: remembered position and size, the smart icon bar, saving.
#include "dialogs/viewdlg.h"

#include "controls/controlkit.h"
#include "controls/dialogkit.h"
#include "fonts/fontdlg.h"
#include "resources/resource_ids.h"
#include "settings/catalogue.h"
#include "settings/messages.h"
#include "settings/profiles.h"

static void Tick(HWND dialog, int id, int on) {
    SendDlgItemMessage(dialog, id, BM_SETCHECK, on, 0);
}

static void InitViewDialog(HWND dialog) {
    // One stored coordinate is enough to tick the box; the size box works the same way.
    Tick(dialog, ID_VIEW_POSITION, AppState.savedX != NOT_SET || AppState.savedY != NOT_SET);
    Tick(dialog, ID_VIEW_SIZE, AppState.savedWidth != NOT_SET || AppState.savedHeight != NOT_SET);
    Tick(dialog, ID_VIEW_SMART, AppState.smartIconsShown != 0);
    // With viewDialogBand at 0 the smart box is greyed, and SaveView and AcceptView both ignore
    // its tick.
    if (AppState.viewDialogBand == 0) EnableWindow(GetDlgItem(dialog, ID_VIEW_SMART), FALSE);
    Tick(dialog, ID_VIEW_DEFAULT, 0);
    Tick(dialog, ID_VIEW_SAVE, 0);
    InstallDialogBevel(dialog);
}

// Position and size come from the AppState fields, so AcceptView must update those first. The
// smart setting comes from the box, because smartIconsShown has not been switched yet.
static void SaveView(HWND dialog) {
    SetWaitCursor(1);
    if (AppState.viewDialogBand != 0)
        WriteSwitchSetting(dialog, SECTION_DEFVIEW, KEY_SMART_ICONS,
                           IsItemChecked(dialog, ID_VIEW_SMART), TRUE);
    WriteDecimalSetting(dialog, SECTION_DEFVIEW, KEY_SAVED_X, AppState.savedX);
    WriteDecimalSetting(dialog, SECTION_DEFVIEW, KEY_SAVED_Y, AppState.savedY);
    WriteDecimalSetting(dialog, SECTION_DEFVIEW, KEY_SAVED_WIDTH, AppState.savedWidth);
    WriteDecimalSetting(dialog, SECTION_DEFVIEW, KEY_SAVED_HEIGHT, AppState.savedHeight);
    SetWaitCursor(0);
}

static void AcceptView(HWND dialog) {
    if (IsItemChecked(dialog, ID_VIEW_POSITION)) {
        AppState.savedX = AppState.windowX;
        AppState.savedY = AppState.windowY;
    } else {
        // NOT_SET marks the value as not remembered, which InitViewDialog later shows as a clear
        // box.
        AppState.savedX = AppState.savedY = NOT_SET;
    }
    if (IsItemChecked(dialog, ID_VIEW_SIZE)) {
        AppState.savedWidth = AppState.windowWidth;
        AppState.savedHeight = AppState.windowHeight;
    } else {
        AppState.savedWidth = AppState.savedHeight = NOT_SET;
    }
    // EnsureOwnProfile is asked only when saving is ticked. If it returns 0 nothing is written,
    // but the new values stay in AppState for this run.
    if (IsItemChecked(dialog, ID_VIEW_SAVE) && EnsureOwnProfile(dialog, AppState.suiteProfile))
        SaveView(dialog);
    // The command is sent only when the box differs from the present state. smartIconsShown is
    // first reduced to 0 or 1, so a value of 5 with a ticked box counts as equal and sends
    // nothing.
    if (AppState.viewDialogBand != 0 &&
        IsItemChecked(dialog, ID_VIEW_SMART) != (AppState.smartIconsShown ? 1 : 0))
        SendMessage(AppState.hMainWnd, WM_COMMAND, CMD_SMART_ICONS, 0);
}

// The boxes are automatic: each shows its new state when its command arrives.
static BOOL OnViewCommand(HWND dialog, int id) {
    switch (id) {
    case ID_VIEW_DEFAULT:
        // BM_SETCHECK sends no command back, so these ticks do not re-enter this function.
        // Clearing the default box changes no other box.
        if (IsItemChecked(dialog, ID_VIEW_DEFAULT)) {
            Tick(dialog, ID_VIEW_POSITION, 0);
            Tick(dialog, ID_VIEW_SIZE, 0);
            Tick(dialog, ID_VIEW_SMART, 1);
        }
        return 1;
    case ID_VIEW_POSITION:
        // A remembered position brings the size with it, and clearing the size below clears the
        // position, so clicking either box never leaves position ticked alone.
        if (IsItemChecked(dialog, ID_VIEW_POSITION)) {
            Tick(dialog, ID_VIEW_DEFAULT, 0);
            Tick(dialog, ID_VIEW_SIZE, 1);
        }
        return 1;
    case ID_VIEW_SIZE:
        if (IsItemChecked(dialog, ID_VIEW_SIZE))
            Tick(dialog, ID_VIEW_DEFAULT, 0);
        else
            Tick(dialog, ID_VIEW_POSITION, 0);
        return 1;
    case ID_VIEW_SMART:
        // The defaults include the smart bar, so only clearing it contradicts the default box.
        if (!IsItemChecked(dialog, ID_VIEW_SMART)) Tick(dialog, ID_VIEW_DEFAULT, 0);
        return 1;
    case IDOK:
        // Runs before closing because it reads the boxes from the live dialog.
        AcceptView(dialog);
        CloseSettingsDialog(dialog, IDOK);
        return 1;
    }
    return CommonDialogCommand(dialog, id, HELP_KEY_VIEW_DIALOG);
}

BOOL VIEWPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CTLCOLOR: return (BOOL)ControlKitCtlColor((HDC)wParam, lParam);
    case WM_INITDIALOG: InitViewDialog(dialog); return 1;
    case WM_COMMAND: return OnViewCommand(dialog, wParam);
    }
    return 0;
}
