// Start-up, the main loop and shut-down.
#pragma once

#include "base/appstate.h"

// A null return means start-up failed: WinMain then exits with 255 before its message loop, which
// otherwise translates keys through the handle left in accelerators.
HWND InitApplication(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                     int showCommand, HACCEL* accelerators);
int16_t InitInstance(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                     LPCSTR moduleName, int16_t hasMenu);
int16_t ShutdownApplication(HWND mainWindow, int16_t code);
void AbortProgram(HWND mainWindow, int16_t code);
BOOL IsFatalErrorPosted(void);
