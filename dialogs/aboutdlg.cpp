// The About dialog: the program's icon, name, version, the maker's line and the logo.
#include "dialogs/aboutdlg.h"

#include <cstdlib>

#include "controls/controlkit.h"
#include "controls/dialogkit.h"
#include "resources/resource_ids.h"
#include "settings/messages.h"

#define ABOUT_EXIT_CODE 9999

// Static, so both texts are empty strings until SetAboutTexts runs.
struct AboutStateRecord {
    char aboutVersion[6];
    char aboutCopyright[40];
};
static AboutStateRecord AboutState;

// Copies a text into a fixed buffer, cut on a character boundary when it is too long.
static void CopyCut(LPSTR out, int size, LPCSTR in) {
    // n counts the bytes that fit, leaving one for the final zero. A two-byte character is taken
    // whole or dropped: with size 6 and n at 4, step 2 gives 6 > 5 and the copy ends at 4 bytes. A
    // null text gives an empty string.
    int n = 0;
    while (in && in[n]) {
        int step = IsDBCSLeadByte((BYTE)in[n]) && in[n + 1] ? 2 : 1;
        if (n + step > size - 1) break;
        n += step;
    }
    for (int i = 0; i < n; ++i)
        out[i] = in[i];
    out[n] = 0;
}

void SetAboutTexts(LPCSTR version, LPCSTR copyright) {
    CopyCut(AboutState.aboutVersion, sizeof AboutState.aboutVersion, version);
    CopyCut(AboutState.aboutCopyright, sizeof AboutState.aboutCopyright, copyright);
}

// Builds both lines in the shared scratchText, one after the other, since each is handed to its
// control before the next is begun.
static void InitAboutDialog(HWND dialog) {
    LoadString(AppState.hInstance, IDS_TITLE, AppState.scratchText, MESSAGE_SIZE);
    lstrcat(AppState.scratchText, " version ");
    lstrcat(AppState.scratchText, AboutState.aboutVersion);
    SetDlgItemText(dialog, ID_ABOUT_VERSION, AppState.scratchText);
    // A template without this control counts as a damaged resource: the user gets a message and
    // the whole program ends, not just the dialog.
    if (!GetDlgItem(dialog, ID_ABOUT_COPYRIGHT)) {
        ShowMessageArg(dialog, MSG_BAD_RESOURCE, (LONG) "DLG_ABOUT", 1, MB_ICONHAND);
        std::exit(ABOUT_EXIT_CODE);
    }
    lstrcpy(AppState.scratchText, AboutState.aboutCopyright);
    SetDlgItemText(dialog, ID_ABOUT_COPYRIGHT, AppState.scratchText);
    InstallDialogBevel(dialog);
}

BOOL ABOUTPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // The brush handle itself is the dialog procedure's answer; 0 leaves the default colours.
    case WM_CTLCOLOR: return (BOOL)ControlKitCtlColor((HDC)wParam, lParam);
    case WM_INITDIALOG: InitAboutDialog(dialog); return 1;
    case WM_COMMAND:
        if (wParam == IDOK) {
            CloseSettingsDialog(dialog, IDOK);
            return 1;
        }
        return CommonDialogCommand(dialog, wParam, HELP_KEY_ABOUT);
    }
    return 0;
}
