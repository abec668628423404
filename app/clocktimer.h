// The clock's one timer, its callback and the hourly popup.
#pragma once

#include "base/appstate.h"

#define CLOCK_TIMER_ID 1
#define OPEN_PERIOD_MS 1000    // the face is redrawn every second while the window is open
#define ICONIC_PERIOD_MS 60000 // the icon is refreshed every minute

UINT StartClockTimer(HWND mainWindow, UINT periodMs); // the timer value, 0 when none was set
void StopClockTimer(HWND mainWindow);
WORD TIMERPROC(HWND window, UINT message, UINT timerId, DWORD systemTime);
// The countdown after a popup, run first by every face update: TRUE when it has just ended the
// popup (icon texts refreshed, window minimised), and the face update is then skipped.
BOOL StepPopupCountdown(HWND mainWindow);
