// The clock's texts: pure builders from date and time, and their run-time producers.
#pragma once

#include "base/appstate.h"

struct ClockDate {
    BYTE day;   // 1-31
    BYTE month; // 1-12
    WORD year;
    BYTE dayOfWeek; // 0 = Sunday
};
struct ClockTime {
    BYTE hour, minute, second, hundredths;
};
void ReadClockDate(ClockDate* date); // the operating system's get-date service
void ReadClockTime(ClockTime* time); // the operating system's get-time service

void FormatFaceText(const ClockDate* date, const ClockTime* time, BOOL timeOnly, LPSTR out30);
void FormatIconCaption(const ClockDate* date, LPSTR out30);
void FormatIconLines(const ClockDate* date, const ClockTime* time, LPSTR line1, LPSTR line2);

void UpdateFaceText(HWND mainWindow);
void BuildFaceText(void); // faceText from the clock now, in the current mode, without drawing
void UpdateIconTexts(HWND mainWindow);
