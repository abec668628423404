/*
 * Puts the bevel procedure in front of a dialog's own and, on closing, shuts help, ends the dialog
 * and restores what was there. Both steps share two AppState fields, so one dialog at a time can
 * carry the bevel.
 */
#include "dialogs/dlgcommon.h"

#include "controls/controlkit.h"
#include "settings/messages.h"

void InstallDialogBevel(HWND dialog) {
    AppState.bevelOldProc = nullptr;
    AppState.bevelProcInstance = nullptr;
    AppState.bevelOldProc = (FARPROC)GetWindowLong(dialog, GWL_WNDPROC);
    if (AppState.bevelOldProc) {
        AppState.bevelProcInstance = MakeProcInstance((FARPROC)NUVDLGPROC, AppState.hInstance);
        SetWindowLong(dialog, GWL_WNDPROC, (LONG)AppState.bevelProcInstance);
    }
}

void CloseSettingsDialog(HWND dialog, int result) {
    CloseHelp(dialog);
    EndDialog(dialog, result);
    if (AppState.bevelOldProc) SetWindowLong(dialog, GWL_WNDPROC, (LONG)AppState.bevelOldProc);
    if (AppState.bevelProcInstance) FreeProcInstance(AppState.bevelProcInstance);
    AppState.bevelOldProc = nullptr;
    AppState.bevelProcInstance = nullptr;
}
