// Menu commands and view toggles of the main window.
#pragma once

#include "base/appstate.h"

int16_t OnCommandMain(HWND mainWindow, WPARAM command); // 1 when the command is known
void EnableMenuCommand(HWND window, UINT command, UINT flags);
void CheckMenuCommand(HWND window, UINT command, UINT flags);
