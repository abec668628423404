// The kit as the program sees it: class registration, the shared gray pattern brush, the frame
// size setting, the dialogs' colour answer, and the release at shut-down.
#include "controls/controlkit.h"

#include "controls/kitstate.h"
#include "settings/catalogue.h"
#include "settings/strutil.h"
#include "settings/windowclass.h"

ControlKitRecord KitState;

const COLORREF kitPalette[KIT_COLOUR_COUNT] = {
    RGB(192, 192, 192), // KIT_FACE
    RGB(255, 255, 255), // KIT_HIGHLIGHT
    RGB(127, 127, 127), // KIT_SHADOW
    RGB(0, 0, 0),       // KIT_OUTLINE
    RGB(0, 255, 0),     // KIT_GREEN
    RGB(255, 0, 0),     // KIT_RED
    RGB(0, 255, 255),   // KIT_CYAN
    RGB(0, 128, 0),     // KIT_DARK_GREEN
    RGB(128, 0, 0),     // KIT_DARK_RED
    RGB(0, 128, 128),   // KIT_TEAL
};

LPCSTR StateWordOf(LPCSTR text) {
    return text + FindLastChar(text, '_') + 1;
}

// Registers the three classes; 1 as soon as one fails (its message has been shown).
static int16_t RegisterKitClasses(HINSTANCE instance) {
    HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    HBRUSH face = StockBrush(LTGRAY_BRUSH);
    if (RegisterWindowClass(CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS, NUVCUSTOMPROC, 0, 4, instance, 0,
                            arrow, face, nullptr, "NuvCustom"))
        return 1;
    if (RegisterWindowClass(CS_VREDRAW | CS_HREDRAW, NUVLOGOPROC, 0, 0, instance, 0, arrow, face,
                            nullptr, "NuvLogo"))
        return 1;
    if (RegisterWindowClass(CS_VREDRAW | CS_HREDRAW, NUVBARPROC, 0, 2, instance, 0, arrow, face,
                            nullptr, "NuvBar"))
        return 1;
    return 0;
}

int16_t InitControlKit(HINSTANCE instance, HINSTANCE previousInstance) {
    // Classes stay registered for later instances; each instance has its own brush and state.
    if (previousInstance == 0 && RegisterKitClasses(instance)) return 1;

    AppState.grayPatternBitmap = LoadBitmap(instance, "WHGRAY_PTN");
    AppState.grayPatternBrush = CreatePatternBrush(AppState.grayPatternBitmap);

    KitState.logoTimeout = 0;
    AppState.bevelProcInstance = nullptr;
    AppState.bevelOldProc = nullptr;
    for (HICON& icon : KitState.iconTable)
        icon = 0;
    AppState.frameSize =
        ReadDecimalSetting(SECTION_FRAME, KEY_FRAME_SIZE, 0, AppState.suiteProfile);
    return 0;
}

void ReleaseControlKit(void) {
    if (AppState.grayPatternBrush) DeleteObject(AppState.grayPatternBrush);
    if (AppState.grayPatternBitmap) DeleteObject(AppState.grayPatternBitmap);
    AppState.grayPatternBrush = 0;
    AppState.grayPatternBitmap = 0;
}

HBRUSH ControlKitCtlColor(HDC dc, LPARAM lParam) {
    UINT type = HIWORD(lParam);
    // Message boxes and edit fields keep the system's colours (edit fields stay white).
    if (type == CTLCOLOR_MSGBOX || type == CTLCOLOR_EDIT) return 0;
    SetBkMode(dc, TRANSPARENT);
    HBRUSH brush = type == CTLCOLOR_DLG ? AppState.grayPatternBrush : StockBrush(LTGRAY_BRUSH);
    SetBkColor(dc, kitPalette[KIT_FACE]);
    SetTextColor(dc, kitPalette[KIT_OUTLINE]);
    return brush;
}

void SetIconSlot(int16_t index, HICON icon) {
    if (index >= 0 && index < ICON_SLOT_COUNT) KitState.iconTable[index] = icon;
}

void ResetControlKitState(void) {
    KitState = ControlKitRecord{};
}
