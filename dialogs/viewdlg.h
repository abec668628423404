// The display settings dialog.
#pragma once

#include "app/appstate.h"

BOOL VIEWPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
