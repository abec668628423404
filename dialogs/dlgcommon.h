// What the three dialogs do alike: the bevel subclass of the dialog window and closing.
// (Settings are written with WriteOwnSetting of settings/profiles.h.)
#pragma once

#include "app/appstate.h"

// WM_INITDIALOG: the dialog window gets the raised bevel (NUVDLGPROC) in front of its procedure.
void InstallDialogBevel(HWND dialog);
// OK and Cancel: help closed if opened, EndDialog, the bevel subclass taken off again.
void CloseSettingsDialog(HWND dialog, int result);
// The commands every dialog answers alike: Cancel closes it, Help shows the dialog's topic
// (helpKey), the logo the logo's topic. 1 when the command was one of them, else 0.
BOOL CommonDialogCommand(HWND dialog, WPARAM command, LPCSTR helpKey);
