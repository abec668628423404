// The dialogs' common part: the raised bevel put on and taken off, Cancel, Help and the logo.
#include "controls/dialogkit.h"

#include "controls/controlkit.h"
#include "resources/resource_ids.h"
#include "settings/messages.h"

// Keeps the old procedure and the new instance in AppState, where CloseSettingsDialog finds them;
// one pair serves every dialog, so each install needs its close before the next.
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
    // EndDialog only marks the dialog as finished, so the window still exists here. Its old
    // procedure goes back before the instance is freed, or later messages would call freed code.
    if (AppState.bevelOldProc) SetWindowLong(dialog, GWL_WNDPROC, (LONG)AppState.bevelOldProc);
    if (AppState.bevelProcInstance) FreeProcInstance(AppState.bevelProcInstance);
    AppState.bevelOldProc = nullptr;
    AppState.bevelProcInstance = nullptr;
}

// IDOK gets 0 like any unknown command.
BOOL CommonDialogCommand(HWND dialog, WPARAM command, LPCSTR helpKey) {
    switch (command) {
    case IDCANCEL: CloseSettingsDialog(dialog, IDCANCEL); return 1;
    case ID_HELP: ShowHelp(dialog, helpKey); return 1;
    case ID_LOGO: ShowHelp(dialog, HELP_KEY_LOGO); return 1;
    }
    return 0;
}
