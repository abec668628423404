// The clock's texts: pure builders from a date and a time, and the two producers that hand them
// to the windows (the face once a second, the icon once a minute).
#include "app/timetext.h"

#include "app/clocktimer.h"
#include "app/face.h"
#include "settings/strutil.h"

#define FACE_TEXT_SIZE 30
#define ICON_LINE_SIZE 10

void ReadClockDate(ClockDate* date) {
    DOSDATE dos;
    DosGetDate(&dos);
    date->day = dos.day;
    date->month = dos.month;
    date->year = dos.year;
    date->dayOfWeek = dos.dayOfWeek;
}

void ReadClockTime(ClockTime* time) {
    DOSTIME dos;
    DosGetTime(&dos);
    time->hour = dos.hour;
    time->minute = dos.minute;
    time->second = dos.second;
    time->hundredths = dos.hundredths;
}

// One piece: a number through the one-number formatter, copied (the first piece of a text) or
// appended; a piece that does not fit is cut.
static void PutNumber(LPSTR out, int size, LPCSTR format, int value, BOOL first) {
    LPCSTR piece = FormatText1(format, value);
    if (first)
        CopyText(out, piece, size);
    else
        AppendText(out, piece, size);
}

static LPCSTR DayName(const ClockDate* date) {
    return dayNames[date->dayOfWeek < 7 ? date->dayOfWeek : 0];
}

void FormatFaceText(const ClockDate* date, const ClockTime* time, BOOL timeOnly, LPSTR out30) {
    if (timeOnly) {
        PutNumber(out30, FACE_TEXT_SIZE, " %02d", time->hour, TRUE);
        PutNumber(out30, FACE_TEXT_SIZE, ":%02d ", time->minute, FALSE);
        return;
    }
    PutNumber(out30, FACE_TEXT_SIZE, "  %04d", date->year, TRUE);
    PutNumber(out30, FACE_TEXT_SIZE, ".%02d", date->month, FALSE);
    PutNumber(out30, FACE_TEXT_SIZE, ".%02d ", date->day, FALSE);
    AppendText(out30, DayName(date), FACE_TEXT_SIZE);
    PutNumber(out30, FACE_TEXT_SIZE, " %02d", time->hour, FALSE);
    PutNumber(out30, FACE_TEXT_SIZE, ":%02d", time->minute, FALSE);
    PutNumber(out30, FACE_TEXT_SIZE, ":%02d  ", time->second, FALSE);
}

void FormatIconCaption(const ClockDate* date, LPSTR out30) {
    PutNumber(out30, FACE_TEXT_SIZE, "%04d", date->year, TRUE);
    PutNumber(out30, FACE_TEXT_SIZE, ".%02d", date->month, FALSE);
    PutNumber(out30, FACE_TEXT_SIZE, ".%02d ", date->day, FALSE);
    AppendText(out30, DayName(date), FACE_TEXT_SIZE);
}

void FormatIconLines(const ClockDate* date, const ClockTime* time, LPSTR line1, LPSTR line2) {
    PutNumber(line1, ICON_LINE_SIZE, "%02d", date->month, TRUE);
    PutNumber(line1, ICON_LINE_SIZE, "%02d", date->day, FALSE);
    PutNumber(line2, ICON_LINE_SIZE, "%02d", time->hour, TRUE);
    PutNumber(line2, ICON_LINE_SIZE, "%02d", time->minute, FALSE);
}

void BuildFaceText(void) {
    ClockDate date;
    ClockTime time;
    ReadClockDate(&date); // the date first: a read across midnight pairs the old date with the
    ReadClockTime(&time); // new time, as the system's two services do
    FormatFaceText(&date, &time, AppState.timeOnly, AppState.faceText);
}

// Once a second: draws straight onto the face window without invalidating it; the opaque
// highlight pass of DrawFaceText wipes the previous digits.
void UpdateFaceText(HWND mainWindow) {
    if (StepPopupCountdown(mainWindow)) return;
    BuildFaceText();
    if (!AppState.hScreenWnd) return;
    HFONT font = CreateFontIndirect(&AppState.faceFont);
    HDC dc = GetDC(AppState.hScreenWnd);
    if (!dc) {
        if (font) DeleteObject(font);
        return;
    }
    HGDIOBJ oldFont = font ? SelectObject(dc, font) : HGDIOBJ();
    DrawFaceText(dc);
    if (font) SelectObject(dc, oldFont);
    ReleaseDC(AppState.hScreenWnd, dc);
    if (font) DeleteObject(font);
}

void UpdateIconTexts(HWND mainWindow) {
    ClockDate date;
    ClockTime time;
    ReadClockDate(&date);
    ReadClockTime(&time);
    if (AppState.captionWhenIconic) {
        FormatIconCaption(&date, AppState.iconCaptionText);
        SetWindowText(AppState.hMainWnd, AppState.iconCaptionText);
    }
    // The lines in both modes: with the date in the title the icon's picture (a taskbar shows
    // it) must still show the time, not that of the last minute without it.
    FormatIconLines(&date, &time, AppState.iconLine1, AppState.iconLine2);
    InvalidateRect(mainWindow, nullptr, TRUE);
    UpdateWindow(mainWindow);
    if (AppState.hideWhenIconic) ShowWindow(AppState.hMainWnd, SW_HIDE);
}
