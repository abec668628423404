// Message boxes from the string table, the wait cursor around slow work, and help: the help
// file's path, WinHelp at the contents or at a keyword, and WinHelp closed again.
#include "settings/messages.h"

#include <cstring>

#include "resources/resource_ids.h"
#include "settings/strutil.h"

// Turns string-table ids into message boxes and drives WinHelp, with all its working state in one
// shared record. Each message is loaded into the same buffer, which then serves as the box text or
// as the format for one or two arguments. Help depends on order: LocateHelpFile must fill the path
// before ShowHelp can open it, and a successful ShowHelp arms CloseHelp.
MessageStateRecord MessageState;

void ResetMessageState(void) {
    // Zeroes everything, the help path included, so LocateHelpFile has to run again before the
    // next ShowHelp.
    MessageState = MessageStateRecord{};
}

// ---- Message boxes
// --------------------------------------------------------------------------------

static void LoadMessage(UINT stringId, int16_t beep) {
    LoadString(AppState.hInstance, stringId, MessageState.messageText, MESSAGE_SIZE);
    if (beep == 1) MessageBeep(0);
}

int ShowMessage(HWND owner, UINT stringId, int16_t beep, UINT style) {
    LoadMessage(stringId, beep);
    return MessageBox(owner, MessageState.messageText, AppState.captionText, style);
}

int ShowMessageArg(HWND owner, UINT stringId, LONG argument, int16_t beep, UINT style) {
    LoadMessage(stringId, beep);
    return MessageBox(owner, FormatText1(MessageState.messageText, argument), AppState.captionText,
                      style);
}

// The pointers travel as LONGs and the result is built in AppState.scratchText, which is emptied
// first, so neither text may lie in that buffer.
int ShowMessageArgs(HWND owner, UINT stringId, LPCSTR first, LPCSTR second, int16_t beep,
                    UINT style) {
    LoadMessage(stringId, beep);
    LPSTR text = FormatText2(MessageState.messageText, (LONG)first, (LONG)second);
    return MessageBox(owner, text, AppState.captionText, style);
}

// There is one slot for the saved cursor, so calls must pair and not nest: a second 1 would save
// the hourglass itself and lose the original.
HCURSOR SetWaitCursor(int16_t mode) {
    if (mode == 1) {
        MessageState.savedCursor = SetCursor(LoadCursor(0, IDC_WAIT));
        return MessageState.savedCursor;
    }
    return SetCursor(MessageState.savedCursor);
}

// ---- Help
// -----------------------------------------------------------------------------------------

void LocateHelpFile(LPCSTR fileName) {
    OFSTRUCT of;
    // No separator is added because startDirectory already ends in a backslash: "c:\app\" and
    // "a.hlp" give "c:\app\a.hlp".
    wsprintfn(MessageState.helpFilePath, PATH_SIZE, "%s%s", AppState.startDirectory, fileName);
    if (OpenFile(MessageState.helpFilePath, &of, OF_EXIST) == HFILE_ERROR)
        wsprintfn(MessageState.helpFilePath, PATH_SIZE, "%s", fileName); // along the search path
}

int16_t ShowHelp(HWND owner, LPCSTR key) {
    OFSTRUCT of;
    // OF_EXIST closes the file again after the test, so no handle is left to release.
    if (OpenFile(MessageState.helpFilePath, &of, OF_EXIST) == HFILE_ERROR) {
        ShowMessageArg(owner, MSG_NO_HELP_FILE, (LONG)MessageState.helpFilePath, 1,
                       MB_ICONEXCLAMATION);
        return 1;
    }
    if (OpenFile(HELP_VIEWER, &of, OF_EXIST) == HFILE_ERROR) {
        ShowMessageArg(owner, MSG_NO_HELP_VIEWER, (LONG)HELP_VIEWER, 1, MB_ICONEXCLAMATION);
        return 1;
    }
    BOOL shown;
    if (!key) {
        shown = WinHelp(owner, MessageState.helpFilePath, HELP_CONTENTS, 0);
        // Set after the call, purely to give the failure message below a name to show.
        key = "Help Index";
    } else {
        SetWaitCursor(1);
        shown = WinHelp(owner, MessageState.helpFilePath, HELP_KEY, (LPARAM)key);
        SetWaitCursor(0);
    }
    if (!shown) {
        ShowMessageArg(owner, MSG_NO_HELP_KEY, (LONG)key, 1, MB_ICONEXCLAMATION);
        return 1;
    }
    MessageState.helpOpened = 1;
    return 0;
}

void CloseHelp(HWND window) {
    // HELP_QUIT goes out only if help was opened; clearing the flag makes a repeated call
    // harmless.
    if (MessageState.helpOpened) WinHelp(window, MessageState.helpFilePath, HELP_QUIT, 0);
    MessageState.helpOpened = 0;
}
