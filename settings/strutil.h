// String utilities shared by the whole program. Each routine that makes a text writes it into a
// fixed result buffer of its own and returns it; use or copy the result before the next call.
// Results and copied inputs are cut at their buffer's size (on a character boundary where the
// routine walks characters), never written past it.
#pragma once

#include "base/appstate.h"

#define HEX_TEXT_SIZE 460 // 153 bytes of "XX " and the terminator

LPSTR FormatText1(LPCSTR format, LONG argument);           // -> AppState.scratchText
LPSTR FormatText2(LPCSTR format, LONG first, LONG second); // -> AppState.scratchText
LPSTR ConcatText(LPCSTR first, LPCSTR second);             // -> concatText
LPSTR FormatNumber(LONG value, int16_t width);             // -> numberText
LPSTR LeftText(LPCSTR text, int16_t length);               // -> leftText
LPSTR RightText(LPCSTR text, int16_t length);              // -> rightText
int16_t FindLastChar(LPCSTR text, BYTE character);         // byte offset or -1

// Carried by the program without a caller.
double ParseReal(LPCSTR text);
LPSTR FormatFixed(double value, int16_t width, int16_t decimals); // -> numberText
LPSTR FormatHex(LONG value, int16_t width);                       // -> hexText
LPSTR HexDump(const BYTE* bytes, int16_t count);                  // -> hexText
LPSTR MidText(LPCSTR text, int16_t start, int16_t length);        // -> midText
int16_t FindChar(LPCSTR text, BYTE character);
int16_t FindText(LPCSTR text, LPCSTR part, int16_t start);
LPSTR NextToken(LPCSTR text, int16_t mode); // -> tokenText, or null at the end of the text
LPSTR TrimText(LPCSTR text);                // -> trimText

// Bounded copies for the program's fixed buffers: at most size - 1 bytes and a terminator,
// never ending inside a double-byte character. Return the destination.
LPSTR CopyText(LPSTR destination, LPCSTR source, int size);
LPSTR AppendText(LPSTR destination, LPCSTR source, int size);

// Empties every result buffer and forgets the token position (start of a run, tests).
void ResetStringUtilities(void);
