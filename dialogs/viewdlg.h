// The display settings dialog.
#pragma once

#include "base/appstate.h"

BOOL VIEWPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
