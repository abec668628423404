// String utilities: formatting, joining, cutting and searching CP932 texts into fixed buffers.
//
// Every routine that makes a text owns one static result buffer (AppState.scratchText for the
// two formatters). Nothing is ever written past a buffer: an input or result too long for it is
// cut, on a character boundary where the routine walks characters.
#include "settings/strutil.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static char concatText[MESSAGE_SIZE];
static char numberText[MESSAGE_SIZE];
static char hexText[HEX_TEXT_SIZE];
static char leftText[MESSAGE_SIZE];
static char rightText[MESSAGE_SIZE];
static char midText[MESSAGE_SIZE];
static char tokenText[MESSAGE_SIZE];
static char trimText[MESSAGE_SIZE];
static LPCSTR tokenCursor;

void ResetStringUtilities(void) {
    concatText[0] = numberText[0] = hexText[0] = leftText[0] = 0;
    rightText[0] = midText[0] = tokenText[0] = trimText[0] = 0;
    AppState.scratchText[0] = 0;
    tokenCursor = nullptr;
}

// ---- Bounded copies ---------------------------------------------------------------------------

// Bytes of the character at p: 2 for a lead byte with its trail byte, else 1 (a lead byte cut
// off by the terminator counts alone, so no walk ever steps over the end of a text).
static int CharacterLength(LPCSTR p) {
    return (IsDBCSLeadByte((BYTE)*p) && p[1]) ? 2 : 1;
}

// Copies whole characters of source while they fit in `room` bytes; returns the bytes copied.
static int CopyCharacters(LPSTR destination, LPCSTR source, int room) {
    int used = 0;
    while (source[used]) {
        int next = used + CharacterLength(source + used);
        if (next > room) break;
        while (used < next) {
            destination[used] = source[used];
            ++used;
        }
    }
    destination[used] = 0;
    return used;
}

LPSTR CopyText(LPSTR destination, LPCSTR source, int size) {
    if (size <= 0) return destination;
    CopyCharacters(destination, source ? source : "", size - 1);
    return destination;
}

LPSTR AppendText(LPSTR destination, LPCSTR source, int size) {
    int length = (int)strnlen(destination, (size_t)size);
    if (length >= size) return destination; // not terminated inside the buffer: leave it alone
    CopyCharacters(destination + length, source ? source : "", size - 1 - length);
    return destination;
}

// Drops a lead byte that a cut has separated from its trail byte.
static void TrimBrokenCharacter(LPSTR text) {
    for (LPSTR p = text; *p; p += CharacterLength(p)) {
        if (IsDBCSLeadByte((BYTE)*p) && !p[1]) {
            *p = 0;
            return;
        }
    }
}

// ---- wsprintf with 32-bit arguments
// --------------------------------------------------------------

enum ArgumentKind { ARG_NONE, ARG_SHORT, ARG_USHORT, ARG_LONG, ARG_TEXT };

// Finds the first conversion at or after `format`; returns the position just after it (or the
// end of the format) and what kind of argument it reads. "%%" is no conversion.
static LPCSTR FindConversion(LPCSTR format, ArgumentKind* kind) {
    LPCSTR p = format;
    *kind = ARG_NONE;
    while (*p) {
        if (*p++ != '%') continue;
        if (*p == '%') {
            ++p;
            continue;
        }
        while (*p == '-' || *p == '0' || *p == '#')
            ++p;
        while (*p >= '0' && *p <= '9')
            ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9')
                ++p;
        }
        BOOL isLong = *p == 'l' || *p == 'L';
        if (isLong || *p == 'h') // wsprintf reads "%hd" and "%hs" too: so must the argument count
            ++p;
        if (!*p) break;
        switch (*p) {
        case 's': *kind = ARG_TEXT; break;
        case 'd':
        case 'i': *kind = isLong ? ARG_LONG : ARG_SHORT; break;
        case 'u':
        case 'x':
        case 'X':
        case 'c': *kind = isLong ? ARG_LONG : ARG_USHORT; break;
        default: // not a conversion: wsprintf prints this byte as it stands and goes on after it
            ++p;
            continue;
        }
        return p + 1;
    }
    return p;
}

// Formats `format` into scratchText, one conversion at a time, so that each argument reaches
// wsprintf with the type its conversion reads (a 16-bit number's low word, a text pointer).
static LPSTR FormatArguments(LPCSTR format, const LONG* arguments, int count) {
    char* out = AppState.scratchText;
    const int size = MESSAGE_SIZE;
    char piece[MESSAGE_SIZE];
    int used = 0;
    int index = 0;
    out[0] = 0;
    if (!format) return out;
    LPCSTR p = format;
    while (*p && used < size - 1) {
        ArgumentKind kind;
        LPCSTR end = FindConversion(p, &kind);
        size_t length = (size_t)(end - p);
        if (length > sizeof piece - 1) length = sizeof piece - 1;
        memcpy(piece, p, length);
        piece[length] = 0;
        LONG argument = (kind != ARG_NONE && index < count) ? arguments[index] : 0;
        if (kind != ARG_NONE) ++index;
        int room = size - used;
        switch (kind) {
        case ARG_TEXT: {
            LPCSTR text = argument ? (LPCSTR)(intptr_t)argument : "";
            wsprintfn(out + used, room, piece, text);
            break;
        }
        case ARG_LONG: wsprintfn(out + used, room, piece, (long)(int32_t)argument); break;
        case ARG_SHORT: wsprintfn(out + used, room, piece, (int)(int16_t)argument); break;
        case ARG_USHORT: wsprintfn(out + used, room, piece, (int)(uint16_t)argument); break;
        case ARG_NONE: wsprintfn(out + used, room, piece); break;
        }
        used += (int)strnlen(out + used, (size_t)room);
        p = end;
    }
    out[size - 1] = 0;
    if (used >= size - 1) TrimBrokenCharacter(out);
    return out;
}

LPSTR FormatText1(LPCSTR format, LONG argument) {
    return FormatArguments(format, &argument, 1);
}

LPSTR FormatText2(LPCSTR format, LONG first, LONG second) {
    LONG arguments[2] = {first, second};
    return FormatArguments(format, arguments, 2);
}

// ---- Joining and numbers
// --------------------------------------------------------------------------

LPSTR ConcatText(LPCSTR first, LPCSTR second) {
    CopyText(concatText, first, sizeof concatText);
    // A first text cut short takes nothing of the second after it: the result stays a prefix.
    if (strlen(concatText) < (first ? strlen(first) : 0)) return concatText;
    return AppendText(concatText, second, sizeof concatText);
}

// Right-aligns numberText in `width` blanks when it fits; leaves it bare otherwise.
static LPSTR AlignNumberText(int16_t width) {
    int length = (int)strlen(numberText);
    if (length > width) return numberText;
    if (width > (int)sizeof numberText - 1) width = sizeof numberText - 1;
    int pad = width - length;
    memmove(numberText + pad, numberText, (size_t)length + 1);
    memset(numberText, ' ', (size_t)pad);
    return numberText;
}

LPSTR FormatNumber(LONG value, int16_t width) {
    wsprintfn(numberText, sizeof numberText, "%ld", (long)(int32_t)value);
    return AlignNumberText(width);
}

double ParseReal(LPCSTR text) {
    if (!text) return 0;
    errno = 0;
    double value = strtod(text, nullptr);
    if (errno == ERANGE && std::isinf(value)) return 0;
    return value;
}

LPSTR FormatFixed(double value, int16_t width, int16_t decimals) {
    snprintf(numberText, sizeof numberText, "%.18g", value);
    if (FindLastChar(numberText, '.') < 0) AppendText(numberText, ".", sizeof numberText);
    int16_t point = FindLastChar(numberText, '.');
    if (decimals > 0) {
        for (int i = 0; i < decimals; ++i) {
            if (strlen(numberText) >= sizeof numberText - 1) break;
            AppendText(numberText, "0", sizeof numberText);
        }
        size_t cut = (size_t)point + 1 + (size_t)decimals;
        if (cut < strlen(numberText)) numberText[cut] = 0;
    } else {
        numberText[point] = 0;
    }
    return AlignNumberText(width);
}

LPSTR FormatHex(LONG value, int16_t width) {
    if (width < 0) width = 0;
    if (width > HEX_TEXT_SIZE - 1) width = HEX_TEXT_SIZE - 1;
    char format[16];
    snprintf(format, sizeof format, "%%0%dlX", (int)width);
    wsprintfn(hexText, sizeof hexText, format, (long)(uint32_t)value);
    return hexText;
}

LPSTR HexDump(const BYTE* bytes, int16_t count) {
    hexText[0] = 0;
    if (count < 0 || count > 153 || !bytes) return hexText;
    for (int i = 0; i < count; ++i)
        wsprintfn(hexText + 3 * i, (int)sizeof hexText - 3 * i, "%02X ", (int)bytes[i]);
    return hexText;
}

// ---- Cutting
// ----------------------------------------------------------------------------------------

// Cutting by length counts bytes: the cut may split a double-byte character, as callers expect.
static void CopyBytes(LPSTR destination, LPCSTR source, size_t length, size_t size) {
    if (length > size - 1) length = size - 1;
    memcpy(destination, source, length);
    destination[length] = 0;
}

// Copies [from, to) into destination, cut at MESSAGE_SIZE and at its size on character boundaries.
static LPSTR CopyRange(LPSTR destination, LPCSTR from, LPCSTR to, int size) {
    char copy[MESSAGE_SIZE];
    CopyBytes(copy, from, (size_t)(to - from), sizeof copy);
    TrimBrokenCharacter(copy);
    return CopyText(destination, copy, size);
}

LPSTR LeftText(LPCSTR text, int16_t length) {
    leftText[0] = 0;
    if (length < 1 || !text) return leftText;
    size_t whole = strlen(text);
    CopyBytes(leftText, text, whole < (size_t)length ? whole : (size_t)length, sizeof leftText);
    return leftText;
}

LPSTR RightText(LPCSTR text, int16_t length) {
    rightText[0] = 0;
    if (length < 1 || !text) return rightText;
    size_t whole = strlen(text);
    size_t n = whole < (size_t)length ? whole : (size_t)length;
    if (n > sizeof rightText - 1) n = sizeof rightText - 1;
    CopyBytes(rightText, text + whole - n, n, sizeof rightText);
    return rightText;
}

LPSTR MidText(LPCSTR text, int16_t start, int16_t length) {
    midText[0] = 0;
    if (!text || length < 1) return midText;
    if (start < 0) start = 0; // an offset before the text's start names nothing outside it
    size_t whole = strlen(text);
    if ((size_t)start >= whole) return midText;
    size_t rest = whole - (size_t)start;
    CopyBytes(midText, text + start, rest < (size_t)length ? rest : (size_t)length, sizeof midText);
    return midText;
}

LPSTR TrimText(LPCSTR text) {
    trimText[0] = 0;
    if (!text) return trimText;
    while (*text == ' ' || *text == '\t')
        ++text;
    LPCSTR end = text; // just after the last character that is not a blank
    for (LPCSTR p = text; *p;) {
        LPCSTR next = p + CharacterLength(p);
        if (*p != ' ' && *p != '\t') end = next;
        p = next;
    }
    return CopyRange(trimText, text, end, sizeof trimText);
}

// ---- Searching ----------------------------------------------------------------------------------

int16_t FindLastChar(LPCSTR text, BYTE character) {
    if (!text || !*text) return -1;
    LPCSTR p = text + strlen(text) - 1;
    for (;;) {
        if ((BYTE)*p == character) return (int16_t)(p - text);
        p = AnsiPrev(text, p);
        if (p <= text) break;
    }
    return (BYTE)*text == character ? 0 : -1;
}

int16_t FindChar(LPCSTR text, BYTE character) {
    if (!text) return -1;
    for (LPCSTR p = text; *p; p += CharacterLength(p))
        if ((BYTE)*p == character) return (int16_t)(p - text);
    return -1;
}

int16_t FindText(LPCSTR text, LPCSTR part, int16_t start) {
    if (!text || !part) return -1;
    if (start < 0) start = 0;
    if ((size_t)start >= strlen(text)) return -1;
    LPCSTR found = strstr(text + start, part);
    return found ? (int16_t)(found - text) : -1;
}

// ---- Tokens ------------------------------------------------------------------------------------

static BOOL IsBlank(char c) {
    return c == ' ' || c == '\t';
}

LPSTR NextToken(LPCSTR text, int16_t mode) {
    LPCSTR p = mode == 1 ? tokenCursor : text;
    if (!p) return nullptr;
    while (IsBlank(*p))
        ++p;
    if (!*p) {
        tokenCursor = p;
        return nullptr;
    }
    if (*p == ',') {
        tokenCursor = p + 1;
        tokenText[0] = 0;
        return tokenText;
    }
    if (*p == '"') {
        LPCSTR start = ++p;
        while (*p && *p != '"')
            p += CharacterLength(p);
        LPSTR token = CopyRange(tokenText, start, p, sizeof tokenText);
        tokenCursor = *p ? p + 1 : p;
        return token;
    }
    LPCSTR start = p;
    while (*p && !IsBlank(*p) && *p != ',')
        p += CharacterLength(p);
    LPSTR token = CopyRange(tokenText, start, p, sizeof tokenText);
    tokenCursor = *p ? p + 1 : p;
    return token;
}
