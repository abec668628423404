// Message boxes from the string table, the wait cursor, and help.
#pragma once

#include "base/appstate.h"

// beep: 1 beeps first. style: MB_* type and icon. Returns the MessageBox result (0 when none).
int ShowMessage(HWND owner, UINT stringId, int16_t beep, UINT style);
int ShowMessageArg(HWND owner, UINT stringId, LONG argument, int16_t beep, UINT style);
int ShowMessageArgs(HWND owner, UINT stringId, LPCSTR first, LPCSTR second, int16_t beep,
                    UINT style);
HCURSOR SetWaitCursor(int16_t mode); // 1: hourglass; other: the cursor before the last 1

void LocateHelpFile(LPCSTR fileName);
int16_t ShowHelp(HWND owner, LPCSTR key); // key null: the contents
void CloseHelp(HWND window);

#define HELP_VIEWER "WinHelp.exe"

// The help file's keywords that the program asks for.
#define HELP_KEY_HISTORY "バージョン履歴"                           // menu: version history
#define HELP_KEY_VIEW_DIALOG "表示設定...コマンド"                  // display settings dialog
#define HELP_KEY_FONT_DIALOG "フォント設定...コマンド"              // font dialog, window font
#define HELP_KEY_ICON_FONT_DIALOG "アイコンフォント設定...コマンド" // font dialog, icon font
#define HELP_KEY_ABOUT "機能概要"                                   // About dialog: the overview
#define HELP_KEY_LOGO "開発環境"                                    // every dialog's logo

// The state of the messages and of help, owned by these routines.
struct MessageStateRecord {
    char messageText[MESSAGE_SIZE];     // the text loaded by id; the format of a message
    char outOfMemoryText[MESSAGE_SIZE]; // string 8, loaded at start-up, never shown
    char helpFilePath[PATH_SIZE];       // the help file handed to WinHelp
    BOOL helpOpened;                    // a WinHelp request succeeded since the last CloseHelp
    HCURSOR savedCursor;                // what the wait cursor replaced
};
extern MessageStateRecord MessageState;
void ResetMessageState(void);
