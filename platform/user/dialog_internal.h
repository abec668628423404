// What the dialog manager offers the controls, message boxes and the rest of USER.
#pragma once

#include "kernel/resource.h"
#include "win16.h"

// A button clicked as by the mouse (mnemonics, arrow keys on radio buttons).
#define BM_CLICK_PRIVATE (WM_USER + 0x3F0)

// Sets the DC's colours for a control type and returns the brush to erase with.
HBRUSH DefaultControlColors(HDC dc, int type);
// Average character width and height of a font (0: the system font): the dialog base units.
POINT DialogBaseUnits(HFONT font);
// Creates a dialog window and its controls from a template, sends WM_INITDIALOG and sets the
// focus; the window is not shown yet. 0 on failure.
HWND CreateDialogFromTemplate(HINSTANCE instance, const ResDialog& t, HWND owner, DLGPROCPTR proc,
                              LPARAM param);
// Makes an existing window of the dialog class run `proc` as its dialog procedure.
void AttachDialogProc(HWND dlg, DLGPROCPTR proc);
// Shows the dialog, disables its owner, runs the modal loop until EndDialog, destroys it and
// returns the EndDialog result (IDCANCEL when the loop ended on WM_QUIT, which is re-posted).
int RunModalDialog(HWND dlg, HWND owner);
// The dialog or message box whose modal loop runs innermost; 0 when none runs.
HWND DialogInnermostModal();
// DWL_MSGRESULT, DWL_DLGPROC and DWL_USER of a dialog window; *isDialog false for other windows.
LONG DialogGetLong(HWND dialog, int index, bool* isDialog);
LONG DialogSetLong(HWND dialog, int index, LONG value, bool* isDialog);
