// The clock's texts: pure builders from a date and a time, and the two producers that hand them
// to the windows (the face once a second, the icon once a minute).
#include "app/timetext.h"

#include <string.h>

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
// formatter's numbers are 16-bit), written into piece as the formatter would write it, with its
// terminating zero. Its length; -1 for any other format or when it needs more than size bytes.
static int FormatPadded(LPCSTR format, int value, char* piece, int size) {
    if (value < 0 || value > 32767) return -1;
    char* at = piece;
    char* const last = piece + size - 1; // room for the zero
    while (*format != '%') {
        if (*format == '\0' || at == last) return -1;
        *at++ = *format++;
    }
    if (format[1] != '0' || format[2] < '1' || format[2] > '9' || format[3] != 'd') return -1;
    int width = format[2] - '0';
    format += 4;
    int count = value >= 10000 ? 5 : value >= 1000 ? 4 : value >= 100 ? 3 : value >= 10 ? 2 : 1;
    if (count < width) count = width;
    if (last - at < count) return -1;
    for (char* digit = at + count - 1; digit >= at; --digit) {
        *digit = (char)('0' + value % 10);
        value /= 10;
    }
    at += count;
    for (; *format != '\0'; ++format) {
        if (*format == '%' || at == last) return -1;
        *at++ = *format;
    }
    *at = '\0';
    return (int)(at - piece);
}

// A text being put together piece by piece, and its length so far; a piece that does not fit is
// cut as AppendText cuts it.
struct TextEnd {
    LPSTR out;
    int size;
    int length;
};

static void StartText(TextEnd* text, LPSTR out, int size) {
    text->out = out;
    text->size = size;
    text->length = 0;
    out[0] = '\0';
}

static void PutText(TextEnd* text, LPCSTR piece, int length) {
    if (text->length + length < text->size) {
        memcpy(text->out + text->length, piece, (size_t)length + 1);
        text->length += length;
        return;
    }
    AppendText(text->out, piece, text->size);
    text->length = lstrlen(text->out);
}

// The last piece written for each place of the clock's texts, known by the format (a literal, by
// its address) and where the piece goes: of the face text's numbers only the seconds change from
// one second to the next, and copying a piece costs less than writing it. The pieces come in the
// same order every time, so the place after the last one found is looked at first. A piece is
// kept with zeros after it, so that one of fewer than 8 bytes is copied as 8.
#define KEPT_PIECES 16
#define KEPT_PIECE_SIZE 16
#define SHORT_PIECE 8

static struct {
    LPCSTR format;
    LPCSTR at;
    int value;
    int length;
    char piece[KEPT_PIECE_SIZE];
} keptPieces[KEPT_PIECES];
static int nextKeptPiece;

// The kept piece of this format and value, made now if it is not kept; null when the format is
// not of the clock's shape or no place is left.
static LPCSTR KeptPiece(LPCSTR format, LPCSTR at, int value, int* length) {
    int slot = nextKeptPiece;
    if (keptPieces[slot].format != format || keptPieces[slot].at != at) {
        slot = 0;
        while (slot < KEPT_PIECES && keptPieces[slot].format &&
               (keptPieces[slot].format != format || keptPieces[slot].at != at))
            ++slot;
        if (slot == KEPT_PIECES) return nullptr;
    }
    if (keptPieces[slot].format != format || keptPieces[slot].at != at ||
        keptPieces[slot].value != value) {
        memset(keptPieces[slot].piece, 0, KEPT_PIECE_SIZE);
        int n = FormatPadded(format, value, keptPieces[slot].piece, KEPT_PIECE_SIZE);
        if (n < 0) {
            keptPieces[slot].format = nullptr;
            return nullptr;
        }
        keptPieces[slot].format = format;
        keptPieces[slot].at = at;
        keptPieces[slot].value = value;
        keptPieces[slot].length = n;
    }
    nextKeptPiece = slot + 1 < KEPT_PIECES ? slot + 1 : 0;
    *length = keptPieces[slot].length;
    return keptPieces[slot].piece;
}

// One piece: a number as the one-number formatter writes it. The clock's own formats are written
// directly, which costs a tenth of the formatter's way (the face text is made every second); a
// piece that does not fit is cut as any other.
static void PutNumber(TextEnd* text, LPCSTR format, int value) {
    int length;
    LPCSTR piece = KeptPiece(format, text->out + text->length, value, &length);
    if (piece && length < SHORT_PIECE && text->size - text->length >= SHORT_PIECE) {
        memcpy(text->out + text->length, piece, SHORT_PIECE); // with its zero
        text->length += length;
        return;
    }
    if (!piece) {
        char direct[FACE_TEXT_SIZE];
        length = FormatPadded(format, value, direct, sizeof direct);
        if (length >= 0) {
            PutText(text, direct, length);
            return;
        }
        piece = FormatText1(format, value);
        length = lstrlen(piece);
    }
    PutText(text, piece, length);
}

static void PutDayName(TextEnd* text, const ClockDate* date) {
    LPCSTR name = dayNames[date->dayOfWeek < 7 ? date->dayOfWeek : 0];
    PutText(text, name, lstrlen(name));
}

void FormatFaceText(const ClockDate* date, const ClockTime* time, BOOL timeOnly, LPSTR out30) {
    TextEnd text;
    StartText(&text, out30, FACE_TEXT_SIZE);
    if (timeOnly) {
        PutNumber(&text, " %02d", time->hour);
        PutNumber(&text, ":%02d ", time->minute);
        return;
    }
    PutNumber(&text, "  %04d", date->year);
    PutNumber(&text, ".%02d", date->month);
    PutNumber(&text, ".%02d ", date->day);
    PutDayName(&text, date);
    PutNumber(&text, " %02d", time->hour);
    PutNumber(&text, ":%02d", time->minute);
    PutNumber(&text, ":%02d  ", time->second);
}

void FormatIconCaption(const ClockDate* date, LPSTR out30) {
    TextEnd text;
    StartText(&text, out30, FACE_TEXT_SIZE);
    PutNumber(&text, "%04d", date->year);
    PutNumber(&text, ".%02d", date->month);
    PutNumber(&text, ".%02d ", date->day);
    PutDayName(&text, date);
}

// "%02d" of a byte: two digits, three from 100 on; where the text goes on. Each icon line is two
// of them, which always fit: written straight, for the look-up of the face text's kept pieces
// costs more than the digits.
static LPSTR PutTwoDigits(LPSTR at, BYTE value) {
    if (value >= 100) {
        *at++ = (char)('0' + value / 100);
        value %= 100;
    }
    at[0] = (char)('0' + value / 10);
    at[1] = (char)('0' + value % 10);
    return at + 2;
}
static_assert(ICON_LINE_SIZE >= 2 * 3 + 1, "two numbers of a byte and the zero");

void FormatIconLines(const ClockDate* date, const ClockTime* time, LPSTR line1, LPSTR line2) {
    LPSTR end = PutTwoDigits(PutTwoDigits(line1, date->month), date->day);
    *end = '\0';
    end = PutTwoDigits(PutTwoDigits(line2, time->hour), time->minute);
    *end = '\0';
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
    InvalidateIconChanges(mainWindow);
    UpdateWindow(mainWindow);
    if (AppState.hideWhenIconic) ShowWindow(AppState.hMainWnd, SW_HIDE);
}
