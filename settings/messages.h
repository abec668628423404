// Message boxes from the string table, the wait cursor, and help.
#pragma once

#include "app/appstate.h"

// beep: 1 beeps first. style: MB_* type and icon. Returns the MessageBox result (0 when none).
int ShowMessage(HWND owner, UINT stringId, int16_t beep, UINT style);
int ShowMessageArg(HWND owner, UINT stringId, LONG argument, int16_t beep, UINT style);
int ShowMessageArgs(HWND owner, UINT stringId, LPCSTR first, LPCSTR second, int16_t beep,
                    UINT style);
HCURSOR SetWaitCursor(int16_t mode); // 1: hourglass; other: the cursor before the last 1

void LocateHelpFile(LPCSTR fileName);
int16_t ShowHelp(HWND owner, LPCSTR key); // key null: the contents
void CloseHelp(HWND window);
