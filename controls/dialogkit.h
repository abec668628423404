// What the three dialogs (the font dialog in fonts/, the other two in dialogs/) do alike: the bevel
// subclass of the dialog window, closing, and the commands every dialog answers alike.
// (Settings are written with WriteOwnSetting of settings/profiles.h.)
#pragma once

#include "base/appstate.h"

// WM_INITDIALOG: the dialog window gets the raised bevel (NUVDLGPROC) in front of its procedure.
void InstallDialogBevel(HWND dialog);
// OK and Cancel: help closed if opened, EndDialog, the bevel subclass taken off again.
void CloseSettingsDialog(HWND dialog, int result);
// The commands every dialog answers alike: Cancel closes it, Help shows the dialog's topic
// (helpKey), the logo the logo's topic. 1 when the command was one of them, else 0.
BOOL CommonDialogCommand(HWND dialog, WPARAM command, LPCSTR helpKey);
