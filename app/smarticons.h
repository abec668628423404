// The smart icon bar: eight bitmap buttons along the top of the main window.
#pragma once

#include "base/appstate.h"

int16_t CreateSmartIcons(HWND mainWindow); // 0 when all eight exist, 1 when one failed
