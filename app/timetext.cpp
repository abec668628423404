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

// A format of the clock's own shape, text around one "%0<width>d" of a number from 0 to 32767 (the
// formatter's numbers are 16-bit), written straight into piece as the formatter would write it;
// false for any other.
static BOOL FormatPadded(LPCSTR format, int value, char* piece, int size) {
    if (value < 0 || value > 32767) return FALSE;
    int n = 0;
    while (format[0] != '%') {
        if (format[0] == '\0' || n >= size - 1) return FALSE;
        piece[n++] = *format++;
    }
    if (format[1] != '0' || format[2] < '1' || format[2] > '9' || format[3] != 'd') return FALSE;
    int width = format[2] - '0';
    format += 4;
    char digits[12];
    int count = 0;
    do {
        digits[count++] = (char)('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count < width)
        digits[count++] = '0';
    while (count > 0) {
        if (n >= size - 1) return FALSE;
        piece[n++] = digits[--count];
    }
    for (; format[0] != '\0'; ++format) {
        if (format[0] == '%' || n >= size - 1) return FALSE;
        piece[n++] = format[0];
    }
    piece[n] = '\0';
    return TRUE;
}

// One piece: a number through the one-number formatter, copied or appended. The tick's formats
// are written directly, which costs a tenth of the formatter's way.
static void PutNumber(LPSTR out, int size, LPCSTR format, int value, BOOL first) {
    char direct[FACE_TEXT_SIZE];
    LPCSTR piece =
        FormatPadded(format, value, direct, sizeof direct) ? direct : FormatText1(format, value);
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

// Once a second: draws straight onto the face window without invalidating it; the opaque
// highlight pass of DrawFaceText wipes the previous digits.
void BuildFaceText(void) {
    ClockDate date;
    ClockTime time;
    ReadClockDate(&date); // the date first: a read across midnight pairs the old date with the
    ReadClockTime(&time); // new time, as the system's two services do
    FormatFaceText(&date, &time, AppState.timeOnly, AppState.faceText);
}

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
    DrawFaceTextChanges(dc);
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
    } else {
        FormatIconLines(&date, &time, AppState.iconLine1, AppState.iconLine2);
    }
    InvalidateRect(mainWindow, nullptr, TRUE);
    UpdateWindow(mainWindow);
    if (AppState.hideWhenIconic) ShowWindow(AppState.hMainWnd, SW_HIDE);
}
