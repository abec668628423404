// What the three dialogs do alike: the bevel subclass of the dialog window and closing.
// (Settings are written with WriteOwnSetting of settings/profiles.h.)
#pragma once

#include "app/appstate.h"

// WM_INITDIALOG: the dialog window gets the raised bevel (NUVDLGPROC) in front of its procedure.
void InstallDialogBevel(HWND dialog);
// OK and Cancel: help closed if opened, EndDialog, the bevel subclass taken off again.
void CloseSettingsDialog(HWND dialog, int result);
