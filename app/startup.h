// Start-up, the main loop and shut-down.
#pragma once

#include "app/appstate.h"

// InitApplication must succeed before the main loop starts, and a window of 0 means there is
// nothing to run; the int16_t set-up functions report success as 0.
HWND InitApplication(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                     int showCommand, HACCEL* accelerators);
int16_t InitInstance(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine,
                     LPCSTR moduleName, int16_t hasMenu);
int16_t RegisterWindowClass(UINT style, WNDPROCPTR windowProc, int classExtra, int windowExtra,
                            HINSTANCE instance, HICON icon, HCURSOR cursor, HBRUSH background,
                            LPCSTR menuName, LPCSTR className);
// Returns code unchanged, unless a nonzero code below 9000 ends the process first.
int16_t ShutdownApplication(HWND mainWindow, int16_t code);
// Callers must be ready for it to return when code is 9000 or more.
void AbortProgram(HWND mainWindow, int16_t code);
BOOL IsFatalErrorPosted(void);
