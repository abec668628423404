// Shared pieces of the standard controls (BUTTON, STATIC, EDIT, LISTBOX), the dialog manager and
// message boxes. The controls are written on the public API, as any program's own controls
// would be, so they behave the same on every display.
#pragma once

#include <string>
#include <unordered_map>

#include "win16.h"

// Registers BUTTON, STATIC, EDIT, LISTBOX and the dialog class once per process.
void RegisterPlatformControlClasses();

// The dialog window class's name, as CreateWindow and GetClassName see it.
extern const char kDialogClassName[];

// Per-window state of a control, kept beside the window and dropped with it.
template <typename T> class ControlStates {
  public:
    T& Get(HWND hwnd) { return states_[hwnd]; }
    T* Find(HWND hwnd) {
        auto it = states_.find(hwnd);
        return it == states_.end() ? nullptr : &it->second;
    }
    void Drop(HWND hwnd) { states_.erase(hwnd); }

  private:
    std::unordered_map<uint16_t, T> states_;
};

// Sends WM_COMMAND(id, MAKELONG(control, code)) to the control's parent.
void NotifyParent(HWND control, WORD code);
// Asks the parent for the colours of a control (WM_CTLCOLOR); selects nothing but sets the DC's
// colours and returns the brush to erase with (the parent's answer or the default for `type`).
HBRUSH ControlColors(HWND control, HDC dc, int type);
// The font set with WM_SETFONT, or 0 for the system font.
HFONT ControlFont(HWND control);
// A DC of the control with its font selected, for measuring; it goes with ReleaseDC, the font
// with it.
HDC ControlTextDC(HWND control);
// What every control answers alike: WM_ENABLE repaints, WM_SETFONT/WM_GETFONT, and the font
// forgotten at WM_NCDESTROY. True when the message is answered (*result holds the answer).
bool ControlCommonMessage(HWND control, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

// The dotted focus rectangle of the platform's look.
void DrawFocusRectangle(HDC dc, const RECT& r);
// A raised (or pressed) 3D push-button body in rect r, black outline included.
void DrawButtonFace(HDC dc, const RECT& r, bool pressed, bool isDefault);

// The upper-case ASCII mnemonic letter of a text ("設定保存(&S)" gives 'S'), 0 when none.
char MnemonicOf(const std::string& text);

inline int LoWordSigned(LPARAM l) {
    return (int16_t)LOWORD(l);
}
inline int HiWordSigned(LPARAM l) {
    return (int16_t)HIWORD(l);
}
inline int DbcsLength(const char* s) {
    return IsDBCSLeadByte((BYTE)s[0]) && s[1] ? 2 : 1;
}
std::string WindowTextOf(HWND hwnd);
