// The font settings dialog (window font or icon font) and the small dialog-control routines
// that the display settings dialog uses too.
#include "fonts/fontdlg.h"

#include "controls/controlkit.h"
#include "controls/dialogkit.h"
#include "fonts/clockfonts.h"
#include "resources/resource_ids.h"
#include "settings/catalogue.h"
#include "settings/messages.h"
#include "settings/profiles.h"
#include "settings/strutil.h"

// The dialog's working record, filled afresh each time the dialog opens.
struct FontDialogEditRecord {
    // The profile keys and the values being edited sit side by side: InitFontDialog picks the keys
    // for the window or icon font, and SaveFont later writes with them without asking again which
    // font it is.
    char faceKey[20];
    char heightKey[20];
    char faceName[LF_FACESIZE];
    int16_t height;
};
static FontDialogEditRecord FontDialogEdit;

// ---- Dialog-control routines -------------------------------------------------------------------

void SetItemText(HWND dialog, int id, LPCSTR text) {
    SetWindowText(GetDlgItem(dialog, id), text);
}

// The result is the shared scratch buffer, so the next GetItemText or GetListSelectionText call
// overwrites it. Use or copy the text before fetching another.
LPSTR GetItemText(HWND dialog, int id) {
    if (GetWindowText(GetDlgItem(dialog, id), AppState.scratchText, MESSAGE_SIZE) == 0)
        AppState.scratchText[0] = 0;
    return AppState.scratchText;
}

LPSTR GetListSelectionText(HWND dialog, int id) {
    HWND list = GetDlgItem(dialog, id);
    // Emptied first, so that a list with no selection, or an item too long to fetch, yields an
    // empty string and not the text of an earlier call.
    AppState.scratchText[0] = 0;
    int index = (int)SendMessage(list, LB_GETCURSEL, 0, 0);
    // An item longer than the buffer is not copied (the lists hold face names and sizes).
    int length = (int)SendMessage(list, LB_GETTEXTLEN, (WPARAM)index, 0);
    // LB_GETCURSEL and LB_GETTEXTLEN report failure as a negative number. The strict comparison
    // with MESSAGE_SIZE leaves room for the terminating null.
    if (index >= 0 && length >= 0 && length < MESSAGE_SIZE)
        SendMessage(list, LB_GETTEXT, (WPARAM)index, (LPARAM)AppState.scratchText);
    return AppState.scratchText;
}

int16_t IsItemChecked(HWND dialog, int id) {
    return SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0) != 0 ? 1 : 0;
}

// ---- Font enumeration --------------------------------------------------------------------------

int FACENAMEPROC(const LOGFONT* logFont, const TEXTMETRIC* metrics, int fontType, LPARAM data) {
    // '@' marks the platform's vertical-writing faces
    if (logFont->lfCharSet == SHIFTJIS_CHARSET && logFont->lfFaceName[0] != '@')
        SendMessage(HWND(LOWORD(data)), LB_ADDSTRING, 0, (LPARAM)logFont->lfFaceName);
    // A nonzero result keeps the enumeration going; 0 would stop it after this face.
    return 1;
}

// The number is formatted exactly as InitFontDialog formats the size field. SelectMatching
// compares the two as text, so both must keep the same width argument.
int FONTSIZEPROC(const LOGFONT* logFont, const TEXTMETRIC* metrics, int fontType, LPARAM data) {
    SendMessage(HWND(LOWORD(data)), LB_ADDSTRING, 0, (LPARAM)FormatNumber(logFont->lfHeight, 4));
    return 1;
}

// With a null face EnumFonts reports one font of each face, which fills the face list; with a face
// name it reports that face's sizes. EnumFonts makes its callbacks before it returns, so the
// procedure instance can be freed at once.
static void EnumerateInto(HWND dialog, int listId, LPCSTR face, FARPROC callback) {
    FARPROC instance = MakeProcInstance(callback, AppState.hInstance);
    HDC dc = GetDC(dialog);
    // The list's handle travels as a 16-bit word in the callback data, and both callbacks rebuild
    // it with LOWORD.
    EnumFonts(dc, face, (FONTENUMPROCPTR)instance, (LPARAM)(WORD)GetDlgItem(dialog, listId));
    ReleaseDC(dialog, dc);
    FreeProcInstance(instance);
}

// Selects the first entry of a list that begins with the text of a control (-1 when none).
static void SelectMatching(HWND dialog, int listId, int textId) {
    HWND list = GetDlgItem(dialog, listId);
    int index =
        (int)SendMessage(list, LB_FINDSTRING, (WPARAM)-1, (LPARAM)GetItemText(dialog, textId));
    // When nothing matched, the index is -1, which clears the list's selection.
    SendMessage(list, LB_SETCURSEL, (WPARAM)index, 0);
}

// Rebuilds the size list for the face now in the face field, so that field must be set before the
// call. Redrawing is off meanwhile, so the list does not flicker as entries arrive one at a time.
static void FillSizes(HWND dialog) {
    HWND sizes = GetDlgItem(dialog, ID_FONT_SIZE_LIST);
    SendMessage(sizes, WM_SETREDRAW, 0, 0);
    SendMessage(sizes, LB_RESETCONTENT, 0, 0);
    char face[LF_FACESIZE];
    lstrcpy(face, "");
    GetWindowText(GetDlgItem(dialog, ID_FONT_FACE), face, sizeof face);
    EnumerateInto(dialog, ID_FONT_SIZE_LIST, face, (FARPROC)FONTSIZEPROC);
    SendMessage(sizes, WM_SETREDRAW, 1, 0);
}

// ---- The dialog --------------------------------------------------------------------------------

static bool EditsIconFont() {
    // Any other target, such as the CMD_FONT that LoadClockFonts sets, means the window font.
    return AppState.fontDialogTarget == CMD_ICON_FONT;
}

static void InitFontDialog(HWND dialog) {
    char title[PATH_SIZE];
    const LOGFONT* font = EditsIconFont() ? &AppState.iconFont : &AppState.faceFont;
    LoadString(AppState.hInstance, EditsIconFont() ? IDS_ICON_FONT_TITLE : IDS_FONT_TITLE, title,
               sizeof title);
    lstrcpy(FontDialogEdit.faceKey, EditsIconFont() ? KEY_ICON_FACE_NAME : KEY_FACE_NAME);
    lstrcpy(FontDialogEdit.heightKey, EditsIconFont() ? KEY_ICON_FACE_HEIGHT : KEY_FACE_HEIGHT);
    lstrcpy(FontDialogEdit.faceName, font->lfFaceName);
    FontDialogEdit.height = (int16_t)font->lfHeight;
    SetWindowText(dialog, title);
    SetItemText(dialog, ID_FONT_FACE, FontDialogEdit.faceName);
    SetItemText(dialog, ID_FONT_SIZE, FormatNumber(FontDialogEdit.height, 4));
    EnumerateInto(dialog, ID_FONT_FACE_LIST, nullptr, (FARPROC)FACENAMEPROC);
    EnumerateInto(dialog, ID_FONT_SIZE_LIST, FontDialogEdit.faceName, (FARPROC)FONTSIZEPROC);
    // Matching comes last because it reads the text fields and searches the lists, all of which
    // must be filled by now.
    SelectMatching(dialog, ID_FONT_FACE_LIST, ID_FONT_FACE);
    SelectMatching(dialog, ID_FONT_SIZE_LIST, ID_FONT_SIZE);
    InstallDialogBevel(dialog);
}

static void SaveFont(HWND dialog) {
    SetWaitCursor(1);
    WriteOwnSetting(dialog, SECTION_FONT, FontDialogEdit.faceKey, FontDialogEdit.faceName);
    WriteDecimalSetting(dialog, SECTION_FONT, FontDialogEdit.heightKey, FontDialogEdit.height);
    SetWaitCursor(0);
}

// OK: 0 keeps the dialog open after a refused size, 1 closes it.
static BOOL AcceptFont(HWND dialog) {
    // The default box overrides both fields: they are not read, and the size check is skipped.
    if (IsItemChecked(dialog, ID_FONT_DEFAULT)) {
        lstrcpy(FontDialogEdit.faceName, DEFAULT_FACE);
        FontDialogEdit.height = DEFAULT_FONT_HEIGHT;
    } else {
        LONG size = ParseDecimal(GetItemText(dialog, ID_FONT_SIZE));
        // Both ends are allowed: with a limit of 48, sizes 6 and 48 pass while 5 and 49 are
        // refused. The refusal comes before anything is stored, so the font in use and the profile
        // stay as they were.
        if (size < 6 || size > ClockFontState.maxFontSize) {
            ShowMessageArg(dialog, MSG_FONT_SIZE, ClockFontState.maxFontSize, 1,
                           MB_ICONEXCLAMATION);
            return 0;
        }
        // The typed face may be longer than a LOGFONT can hold. SetFaceName cuts it to at most 31
        // bytes without splitting a double-byte character, after which the plain copy fits the
        // record.
        LOGFONT cut{};
        SetFaceName(&cut, GetItemText(dialog, ID_FONT_FACE));
        lstrcpy(FontDialogEdit.faceName, cut.lfFaceName);
        FontDialogEdit.height = (int16_t)size;
    }
    // Saving is separate from applying: with the box clear, or when EnsureOwnProfile returns 0,
    // the new font is still put into AppState below but not written.
    if (IsItemChecked(dialog, ID_FONT_SAVE) && EnsureOwnProfile(dialog, AppState.suiteProfile))
        SaveFont(dialog);
    // Only face and height change; the character set, pitch and quality that ReadClockFont put in
    // the record stay.
    LOGFONT* font = EditsIconFont() ? &AppState.iconFont : &AppState.faceFont;
    lstrcpy(font->lfFaceName, FontDialogEdit.faceName);
    font->lfHeight = FontDialogEdit.height;
    CloseSettingsDialog(dialog, IDOK);
    return 1;
}

static BOOL OnListNotify(HWND dialog, int id, WORD code) {
    if (code == LBN_DBLCLK) {
        // Goes back through FONTPROC to AcceptFont, which reads the text fields and not the lists.
        // It relies on the selection change having already copied the item there.
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
        return 1;
    }
    if (code != LBN_SELCHANGE) return 1;
    // A pick from a list clears the default box, since AcceptFont would otherwise ignore the
    // choice.
    SendDlgItemMessage(dialog, ID_FONT_DEFAULT, BM_SETCHECK, 0, 0);
    if (id == ID_FONT_FACE_LIST) {
        SetItemText(dialog, ID_FONT_FACE, GetListSelectionText(dialog, ID_FONT_FACE_LIST));
        // The face field is set just before, because FillSizes reads it. The size field keeps its
        // text, and that size is selected again if the new face offers it.
        FillSizes(dialog);
        SelectMatching(dialog, ID_FONT_SIZE_LIST, ID_FONT_SIZE);
    } else {
        SetItemText(dialog, ID_FONT_SIZE, GetListSelectionText(dialog, ID_FONT_SIZE_LIST));
    }
    return 1;
}

BOOL FONTPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // The result of this message is a brush handle, so it is passed back as it is and not turned
    // into a plain 1.
    case WM_CTLCOLOR: return (BOOL)ControlKitCtlColor((HDC)wParam, lParam);
    case WM_INITDIALOG: InitFontDialog(dialog); return 1;
    case WM_COMMAND:
        switch (wParam) {
        case ID_FONT_FACE_LIST:
        case ID_FONT_SIZE_LIST: return OnListNotify(dialog, wParam, HIWORD(lParam));
        case IDOK: return AcceptFont(dialog);
        }
        // Every command not returned above ends here, with the help key of the font being edited.
        return CommonDialogCommand(
            dialog, wParam, EditsIconFont() ? HELP_KEY_ICON_FONT_DIALOG : HELP_KEY_FONT_DIALOG);
    }
    return 0;
}
