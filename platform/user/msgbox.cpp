// Message boxes: a small modal dialog sized to its text, with the platform's icons and buttons
// labelled as the Japanese platform labels them.
#include <algorithm>
#include <unordered_map>
#include <string>
#include <vector>

#include "user/ctl_common.h"
#include "user/dialog_internal.h"
#include "user/wnd.h"

namespace {

// MessageBox first offers the call to a hook, then measures the text, creates a dialog window,
// fits it around the client area it needs and fills it with one STATIC per line and one BUTTON per
// choice. Owner, icon and style go into g_boxes under the dialog's handle, where MessageBoxProc
// looks them up, so the entry has to exist before the procedure is attached and last until the
// modal loop returns. ButtonsFor drives both the layout and the check of command ids, which keeps
// the two in step.
const int kMargin = 16;
const int kIconSize = 32;
const int kButtonWidth = 80;
const int kButtonHeight = 28;
const int kButtonGap = 12;

struct ButtonChoice {
    int id;
    const char* label;
};

// The order is the left-to-right order on screen and also what the default-button index counts. An
// unknown type gets a single OK.
std::vector<ButtonChoice> ButtonsFor(UINT type) {
    const ButtonChoice ok{IDOK, "OK"}, cancel{IDCANCEL, "キャンセル"}, yes{IDYES, "はい(&Y)"},
        no{IDNO, "いいえ(&N)"}, retry{IDRETRY, "再試行(&R)"}, abort{IDABORT, "中止(&A)"},
        ignore{IDIGNORE, "無視(&I)"};
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {ok, cancel};
    case MB_ABORTRETRYIGNORE: return {abort, retry, ignore};
    case MB_YESNOCANCEL: return {yes, no, cancel};
    case MB_YESNO: return {yes, no};
    case MB_RETRYCANCEL: return {retry, cancel};
    default: return {ok};
    }
}

LPCSTR IconFor(UINT style) {
    switch (style & MB_ICONMASK) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return nullptr;
    }
}

// A single carriage return breaks a line (so do CR LF and LF).
std::vector<std::string> SplitLines(const char* text) {
    // Starting with one empty line means the result is never empty: "" gives one line, and "a\r\n"
    // gives "a" and "".
    std::vector<std::string> lines(1);
    for (const char* p = text; *p; ++p) {
        if (*p == '\r' || *p == '\n') {
            if (*p == '\r' && p[1] == '\n') ++p;
            lines.emplace_back();
        } else {
            lines.back() += *p;
            // Both bytes of a double-byte character are taken together. The p[1] test keeps a lead
            // byte at the very end from stepping over the terminating zero.
            if (IsDBCSLeadByte((BYTE)*p) && p[1]) lines.back() += *++p;
        }
    }
    return lines;
}

struct BoxState {
    HWND owner = 0;
    HICON icon = 0;
    UINT style = 0;
};
// Message boxes nest (a box from a timer tick under another box), so each keeps its own state.
std::unordered_map<uint16_t, BoxState> g_boxes;

bool HasButton(UINT style, int id) {
    for (const ButtonChoice& b : ButtonsFor(style))
        if (b.id == id) return true;
    return false;
}

BOOL MessageBoxProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto it = g_boxes.find(dlg);
    if (it == g_boxes.end()) return FALSE;
    // A nested box may insert into g_boxes while SendMessage runs below; references into an
    // unordered_map survive that, though iterators may not.
    const BoxState& box = it->second;
    switch (msg) {
    case WM_COMMAND: {
        int id = wParam;
        if (id == IDCANCEL && !HasButton(box.style, IDCANCEL)) {
            // Esc closes a box with a single OK button; boxes that ask a question must be answered
            if ((box.style & MB_TYPEMASK) == MB_OK) EndDialog(dlg, IDOK);
            return TRUE;
        }
        // Other ids, such as the 0xFFFF of the text lines, are swallowed without closing the box.
        if (HasButton(box.style, id)) EndDialog(dlg, id);
        return TRUE;
    }
    case WM_CTLCOLOR:
        // The box's own background: the owner may colour it (CTLCOLOR_MSGBOX)
        if (HIWORD(lParam) == CTLCOLOR_DLG && box.owner && IsWindow(box.owner)) {
            LRESULT r = SendMessage(box.owner, WM_CTLCOLOR, wParam, MAKELONG(dlg, CTLCOLOR_MSGBOX));
            // The reply is a 16-bit brush handle; zero reads as FALSE, as if the owner had not
            // answered.
            return (BOOL)(uint16_t)r;
        }
        return FALSE;
    case WM_PAINT: {
        if (!box.icon) return FALSE;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(dlg, &ps);
        DrawIcon(dc, kMargin, kMargin, box.icon);
        EndPaint(dlg, &ps);
        return TRUE;
    }
    }
    return FALSE;
}

} // namespace

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    if (!text) text = "";
    if (!caption) caption = "エラー";
    if (g_userMessageBoxHook) {
        // A nonzero answer replaces the box entirely; zero lets it appear.
        int answer = g_userMessageBoxHook(owner, text, caption, style);
        if (answer) return answer;
    }
    if (UserUnwinding()) return 0;
    RegisterPlatformControlClasses();
    if (owner && !IsWindow(owner)) owner = 0;

    // Measure the text in the system font.
    std::vector<std::string> lines = SplitLines(text);
    HDC dc = GetDC(0); // goes with ReleaseDC, and the font with it
    SelectObject(dc, GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    // Two pixels between lines: the system font's kanji fill their whole cell.
    int lineH = tm.tmHeight + tm.tmExternalLeading + 2;
    int textW = 0;
    for (const std::string& l : lines)
        textW = std::max(textW, (int)LOWORD(GetTextExtent(dc, l.c_str(), (int)l.size())));
    int captionW = LOWORD(GetTextExtent(dc, caption, lstrlen(caption)));
    ReleaseDC(0, dc);

    LPCSTR iconName = IconFor(style);
    HICON icon = iconName ? LoadIcon(0, iconName) : HICON(0);
    std::vector<ButtonChoice> buttons = ButtonsFor(style);
    int nb = (int)buttons.size();
    // Three buttons take 3 * 80 + 2 * 12 = 264 pixels, so with both margins the client is at least
    // 296 wide.
    int buttonsW = nb * kButtonWidth + (nb - 1) * kButtonGap;
    int textX = kMargin + (icon ? kIconSize + kMargin : 0);
    int blockH = (int)lines.size() * lineH;
    // Text shorter than the icon is centred beside it: an 18-pixel block starts at 16 + (32 - 18)
    // / 2 = 23. Taller text starts at the margin.
    int textY = kMargin + (icon ? std::max(0, (kIconSize - blockH) / 2) : 0);
    int contentBottom = std::max(textY + blockH, icon ? kMargin + kIconSize : 0);
    int clientW = std::max({textX + textW + kMargin, buttonsW + 2 * kMargin, captionW + 48, 160});
    int buttonsY = contentBottom + kMargin;
    int clientH = buttonsY + kButtonHeight + kMargin * 3 / 4;
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    clientW = std::min(clientW, sw);

    HWND dlg = CreateWindow(kDialogClassName, caption, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0,
                            clientW, clientH, owner, 0, 0, nullptr);
    if (!dlg) return 0;
    if (Wnd* w = WndFromHandle(dlg)) {
        w->exStyle |= WS_EX_DLGMODALFRAME;
        // The new style changes the frame, so the client area must be recomputed before it is
        // measured below.
        WndRecalcFrame(w);
    }
    // Size the window around the client area and centre it on the owner (or the screen).
    RECT wr, cr;
    GetWindowRect(dlg, &wr);
    GetClientRect(dlg, &cr);
    // The window was created with the client size as its outer size, and the difference is the
    // frame. Created 300 wide with a client of 292, it becomes 300 + 300 - 292 = 308.
    int w = RectW(wr) + clientW - cr.right, h = RectH(wr) + clientH - cr.bottom;
    RECT around{0, 0, sw, sh};
    if (owner) GetWindowRect(owner, &around);
    // The inner max keeps the upper bound from going below 0, which std::clamp requires; a box
    // larger than the screen sits at 0.
    int x = std::clamp((around.left + around.right - w) / 2, 0, std::max(0, sw - w));
    int y = std::clamp((around.top + around.bottom - h) / 2, 0, std::max(0, sh - h));
    MoveWindow(dlg, x, y, w, h, FALSE);

    for (size_t i = 0; i < lines.size(); ++i)
        CreateWindow("STATIC", lines[i].c_str(),
                     WS_CHILD | WS_VISIBLE | SS_LEFTNOWORDWRAP | SS_NOPREFIX, textX,
                     textY + (int)i * lineH, clientW - textX - kMargin / 2, lineH, dlg,
                     HMENU(0xFFFF), 0, nullptr);
    // MB_DEFBUTTON2 (0x100) gives index 1. An index past the last button, such as 2 with two
    // buttons, falls back to the first.
    int def = (int)((style & MB_DEFMASK) >> 8);
    if (def >= nb) def = 0;
    int bx = (clientW - buttonsW) / 2;
    HWND defButton = 0;
    for (int i = 0; i < nb; ++i) {
        // WS_GROUP on the first button alone makes the row one group for the arrow keys.
        DWORD bs = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                   (i == def ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
        HWND b = CreateWindow("BUTTON", buttons[i].label, bs, bx + i * (kButtonWidth + kButtonGap),
                              buttonsY, kButtonWidth, kButtonHeight, dlg, HMENU(buttons[i].id), 0,
                              nullptr);
        if (i == def) defButton = b;
    }

    g_boxes[dlg] = BoxState{owner, icon, style};
    AttachDialogProc(dlg, MessageBoxProc);
    if (defButton) SetFocus(defButton);
    int result = RunModalDialog(dlg, owner);
    g_boxes.erase(dlg);
    // A negative result becomes 0, which is no button's id.
    return result < 0 ? 0 : result;
}
