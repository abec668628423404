// The clock's two fonts: filled from the suite profile when the main window is created, with the
// maker's private font file added for the life of the program when a setting asks for it, and
// measured so that each record holds the height the font mapper actually realised.
#include "fonts/clockfonts.h"

#include <cstring>

#include "resources/resource_ids.h"
#include "settings/catalogue.h"
#include "settings/profiles.h"

ClockFontStateRecord ClockFontState;

void ResetClockFontState(void) {
    ClockFontState = ClockFontStateRecord{};
}

void SetFaceName(LOGFONT* font, LPCSTR face) {
    int length = 0;
    for (LPCSTR p = face; *p;) {
        LPCSTR next = AnsiNext(p);
        if (next - face > LF_FACESIZE - 1) break; // never half a double-byte character
        p = next;
        length = (int)(p - face);
    }
    std::memcpy(font->lfFaceName, face, length);
    font->lfFaceName[length] = 0;
}

// Face from faceKey (default "System"), size from heightKey (default 14, no range check).
static void ReadClockFont(LOGFONT* font, LPCSTR section, LPCSTR faceKey, LPCSTR heightKey,
                          LPCSTR profile) {
    char value[PATH_SIZE];
    font->lfCharSet = SHIFTJIS_CHARSET;
    font->lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
    font->lfQuality = PROOF_QUALITY;
    SetFaceName(font, ReadProfileValue(section, faceKey, value, profile) ? value : DEFAULT_FACE);
    font->lfHeight = ReadDecimalSetting(section, heightKey, DEFAULT_FONT_HEIGHT, profile);
}

// Without the private font file its face cannot be had: the record falls back to the default.
static void DropPrivateFace(LOGFONT* font) {
    if (lstrcmpi(font->lfFaceName, PRIVATE_FONT_FACE) == 0) {
        SetFaceName(font, DEFAULT_FACE);
        font->lfHeight = DEFAULT_FONT_HEIGHT;
    }
}

void LoadClockFonts(HWND window, LPCSTR profile, int16_t maxSize, LPCSTR section) {
    ClockFontState.maxFontSize = maxSize;
    AppState.fontDialogTarget = CMD_FONT;
    BOOL wanted = ReadSwitchSetting(section, KEY_PRIVATE_FONT, SWITCH_ON_UPPER, profile);

    ReadClockFont(&AppState.faceFont, section, KEY_FACE_NAME, KEY_FACE_HEIGHT, profile);
    ReadClockFont(&AppState.iconFont, section, KEY_ICON_FACE_NAME, KEY_ICON_FACE_HEIGHT, profile);

    // The bare name: the platform looks in the current directory the suite's DEFDIR left.
    ClockFontState.fontFileAdded = wanted ? (int16_t)AddFontResource(PRIVATE_FONT_FILE) : 0;
    if (ClockFontState.fontFileAdded == 0) {
        DropPrivateFace(&AppState.faceFont);
        DropPrivateFace(&AppState.iconFont);
    }
    MeasureClockFonts(window);
}

void MeasureClockFonts(HWND window) {
    TEXTMETRIC metrics;
    HFONT face = CreateFontIndirect(&AppState.faceFont);
    HFONT icon = CreateFontIndirect(&AppState.iconFont);
    HDC dc = GetDC(window);

    GetTextMetrics(dc, &metrics); // the system font, still selected
    AppState.systemCharWidth = (int16_t)metrics.tmAveCharWidth;
    AppState.systemLineHeight = (int16_t)(metrics.tmHeight + metrics.tmExternalLeading);

    HGDIOBJ old = SelectObject(dc, face);
    GetTextMetrics(dc, &metrics);
    AppState.faceFont.lfHeight = metrics.tmHeight;
    SelectObject(dc, icon);
    GetTextMetrics(dc, &metrics);
    AppState.iconFont.lfHeight = metrics.tmHeight;
    SelectObject(dc, old);

    ReleaseDC(window, dc);
    DeleteObject(face);
    DeleteObject(icon);
}

void RefreshClockFonts(HWND faceWindow) {
    MeasureClockFonts(faceWindow);
}

void RemovePrivateFont(void) {
    if (ClockFontState.fontFileAdded > 0)
        RemoveFontResource(PRIVATE_FONT_FACE); // the face name, as the file names itself
    ClockFontState.fontFileAdded = 0;
}
