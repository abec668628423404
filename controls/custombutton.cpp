// NUVCUSTOMPROC, the window procedure of every NuvCustom window, and the bitmap buttons' state
// machine. A button keeps its look in its window text: the resource name of the picture to show,
// whose last part after "_" is the state word UP, DOWN or GRAY.
#include "controls/controlkit.h"

#include "controls/kitstate.h"
#include "settings/strutil.h"

void SetStateWord(HWND window, LPCSTR word, int16_t alwaysRepaint) {
    char text[MESSAGE_SIZE];
    GetWindowText(window, text, MESSAGE_SIZE);
    int16_t last = FindLastChar(text, '_');
    SetWindowText(window, ConcatText(LeftText(text, last + 1), word));
    LPCSTR oldWord = RightText(text, (int16_t)(lstrlen(text) - last - 1));
    if (alwaysRepaint || lstrcmpi(oldWord, word) != 0) {
        InvalidateRect(window, nullptr, TRUE);
        UpdateWindow(window);
    }
}

// Mouse positions arrive as unsigned words, so a point left of or above the button is far
// outside; the right and bottom edges count as inside.
static bool InsideTrackRect(LPARAM lParam) {
    unsigned x = LOWORD(lParam), y = HIWORD(lParam);
    const RECT& r = KitState.trackRect;
    return (int)x >= r.left && (int)x <= r.right && (int)y >= r.top && (int)y <= r.bottom;
}

static void OnButtonPress(HWND window) {
    if (!KitState.buttonTracking) {
        GetClientRect(window, &KitState.trackRect);
        SetCapture(window);
        KitState.buttonTracking = 1;
    }
    SetStateWord(window, "DOWN", 0);
}

static void OnButtonDrag(HWND window, LPARAM lParam) {
    if (InsideTrackRect(lParam))
        SendMessage(window, WM_LBUTTONDOWN, 0, 0);
    else
        SetStateWord(window, "UP", 0);
}

static LRESULT OnButtonRelease(HWND window, WPARAM wParam, LPARAM lParam) {
    if (!KitState.buttonTracking) {
        // The press began elsewhere.
        SetStateWord(window, "UP", 0);
        return 0;
    }
    ReleaseCapture();
    KitState.buttonTracking = 0;
    // Released outside: the last move out has already shown UP.
    if (!InsideTrackRect(lParam)) return DefWindowProc(window, WM_LBUTTONUP, wParam, lParam);
    WORD id = GetWindowWord(window, GWW_ID);
    if (id != 0xFFFF) {
        // Posted before the repaint, so the parent acts after the button looks released.
        PostMessage(HWND(GetWindowWord(window, GWW_HWNDPARENT)), WM_COMMAND, id, 0);
        SetWindowWord(window, 0, GetWindowWord(window, 0) ? 0 : 1);
    }
    // A button without an id sends nothing and keeps its toggle, but is released all the same.
    SetStateWord(window, "UP", 0);
    return 0;
}

static void OnPictureDoubleClick(HWND window) {
    WORD id = GetWindowWord(window, GWW_ID);
    if (id != 0xFFFF) PostMessage(HWND(GetWindowWord(window, GWW_HWNDPARENT)), WM_COMMAND, id, 0);
}

LRESULT NUVCUSTOMPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT: PaintCustomControl(window, CustomStyleNumber(window)); return 0;
    case WM_NCHITTEST: {
        int16_t style = CustomStyleNumber(window);
        // Frames, lines and strips let the mouse through to what they surround.
        if (style == KIT_STYLE_PICTURE || IsButtonStyle(style))
            return DefWindowProc(window, message, wParam, lParam);
        return HTTRANSPARENT;
    }
    case WM_ENABLE:
        if (IsButtonStyle(CustomStyleNumber(window)))
            SetStateWord(window, wParam ? "UP" : "GRAY", 1);
        return 0;
    case WM_LBUTTONDOWN:
        if (IsButtonStyle(CustomStyleNumber(window))) OnButtonPress(window);
        return 0;
    case WM_MOUSEMOVE:
        if (IsButtonStyle(CustomStyleNumber(window)) && KitState.buttonTracking)
            OnButtonDrag(window, lParam);
        return 0;
    case WM_LBUTTONUP:
        if (IsButtonStyle(CustomStyleNumber(window)))
            return OnButtonRelease(window, wParam, lParam);
        return 0;
    case WM_LBUTTONDBLCLK:
        // A button ignores the second press of a double-click; the picture sends its id.
        if (CustomStyleNumber(window) == KIT_STYLE_PICTURE) OnPictureDoubleClick(window);
        return 0;
    default: return DefWindowProc(window, message, wParam, lParam);
    }
}
