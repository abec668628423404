// The dialog manager: modal dialogs from templates, the dialog window class and its default
// behaviour, keyboard navigation (Tab, arrows in a group, mnemonics, Enter, Esc), and the
// dialog-item helpers.
//
// A dialog window's procedure is DialogWndProc; the program's dialog procedure is called from it
// first and the default behaviour runs when that returns 0. A program may subclass the dialog
// window (SetWindowLong GWL_WNDPROC) and call DialogWndProc through CallWindowProc.
#include <algorithm>
#include <unordered_map>
#include <vector>

#include "kernel/resource.h"
#include "user/ctl_common.h"
#include "user/dialog_internal.h"
#include "user/wnd.h"

// Builds dialogs from templates, runs their modal loops and turns keys into focus moves and
// WM_COMMAND messages. DialogBoxParam finds the template, CreateDialogFromTemplate makes the
// window and its controls and sends WM_INITDIALOG, and RunModalDialog then pumps messages through
// IsDialogMessage until EndDialog marks the dialog as ended. These steps share g_dialogs, which
// ties a window to its procedure, result and font until WM_NCDESTROY erases the entry. A second
// list, g_modalLoops, tracks nested loops so that the keyboard returns to the right window.
const char kDialogClassName[] = "PlatformDialog";

LRESULT ButtonWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT StaticWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT EditWndProc(HWND, UINT, WPARAM, LPARAM);
LRESULT ListBoxWndProc(HWND, UINT, WPARAM, LPARAM);

namespace {

struct DialogState {
    DLGPROCPTR proc = nullptr;
    // Set by EndDialog and polled by RunModalDialog. It may already be true before the loop
    // starts, when the dialog ends itself during WM_INITDIALOG.
    bool ended = false;
    int result = 0;
    HFONT font = 0; // the template's font, 0 for the system font
    bool ownsFont = false;
    LONG msgResult = 0; // DWL_MSGRESULT
    LONG user = 0;      // DWL_USER
};
std::unordered_map<uint16_t, DialogState> g_dialogs;

// Null for a window with no entry, or one whose WM_NCDESTROY has run. Inserting other dialogs does
// not move an entry, but erasing frees it, so look it up again after any call that may destroy the
// dialog.
DialogState* StateOf(HWND dlg) {
    auto it = g_dialogs.find(dlg);
    return it == g_dialogs.end() ? nullptr : &it->second;
}

bool g_registered = false;

void Register(const char* name, WNDPROCPTR proc, UINT style, HBRUSH brush, LPCSTR cursor) {
    WNDCLASS wc{};
    // CS_GLOBALCLASS lets a window be created from these classes with any module's instance; the
    // dialog code passes the program's own.
    wc.style = style | CS_GLOBALCLASS;
    wc.lpfnWndProc = proc;
    wc.hCursor = LoadCursor(0, cursor);
    wc.hbrBackground = brush;
    wc.lpszClassName = name;
    UserRegisterPlatformClass(wc);
}

// Cached brushes for the default control colours; made once, never deleted.
HBRUSH SysBrush(int index) {
    static std::unordered_map<int, HBRUSH> brushes;
    auto it = brushes.find(index);
    if (it != brushes.end()) return it->second;
    HBRUSH b = CreateSolidBrush(GetSysColor(index));
    brushes[index] = b;
    return b;
}

// Tests the control's own style bits, not whether it is on screen. The first tab stop is sought
// while the dialog is still hidden, when IsWindowVisible would reject every control.
bool IsTabCandidate(HWND w) {
    LONG style = GetWindowLong(w, GWL_STYLE);
    return (style & WS_TABSTOP) && (style & WS_VISIBLE) && !(style & WS_DISABLED);
}

// Takes a snapshot of the direct children, so messages sent while walking the list cannot upset
// the walk. Grandchildren are not included.
std::vector<HWND> Children(HWND dlg) {
    std::vector<HWND> out;
    for (HWND w = GetWindow(dlg, GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
        out.push_back(w);
    return out;
}

UINT DlgCode(HWND w) {
    return w ? (UINT)SendMessage(w, WM_GETDLGCODE, 0, 0) : 0;
}

// The control of `dlg` that holds `w` (w itself, or the child of dlg that is its ancestor).
HWND ControlOf(HWND dlg, HWND w) {
    while (w && GetParent(w) != dlg)
        w = GetParent(w);
    // Gives 0 when the climb never meets a child of dlg, which includes w being dlg itself.
    // Callers then act as if no control had the focus.
    return w;
}

// Both tests are needed: the low style bits mean different things per class, and BS_DEFPUSHBUTTON
// is 1, the same number as SS_CENTER. The control's own answer settles that it is a button.
HWND DefaultButton(HWND dlg) {
    for (HWND w : Children(dlg))
        if ((GetWindowLong(w, GWL_STYLE) & 0x0F) == BS_DEFPUSHBUTTON &&
            (DlgCode(w) & DLGC_DEFPUSHBUTTON))
            return w;
    return 0;
}

// Works without a matching control too: Esc in a dialog that has no cancel button still sends
// IDCANCEL, with 0 as the control handle in the low word.
void SendCommand(HWND dlg, int id) {
    HWND ctl = GetDlgItem(dlg, id);
    SendMessage(dlg, WM_COMMAND, (WPARAM)id, MAKELONG(ctl, BN_CLICKED));
}

void FocusControl(HWND ctl) {
    if (!ctl) return;
    SetFocus(ctl);
    // Start 0 and end -1 select the whole text, so that typing replaces it.
    if (DlgCode(ctl) & DLGC_HASSETSEL) SendMessage(ctl, EM_SETSEL, 0, MAKELONG(0, -1));
}

// A mnemonic chosen: a button is clicked, a static gives the focus to the next tab stop.
bool DoMnemonic(HWND dlg, char letter) {
    if (letter >= 'a' && letter <= 'z') letter = (char)(letter - 32);
    std::vector<HWND> kids = Children(dlg);
    for (size_t i = 0; i < kids.size(); ++i) {
        HWND w = kids[i];
        LONG style = GetWindowLong(w, GWL_STYLE);
        if (!(style & WS_VISIBLE) || (style & WS_DISABLED)) continue;
        UINT code = DlgCode(w);
        if (!(code & (DLGC_BUTTON | DLGC_STATIC))) continue;
        // With SS_NOPREFIX an ampersand is drawn as plain text, so it marks no mnemonic.
        if ((code & DLGC_STATIC) && (style & SS_NOPREFIX)) continue;
        if (MnemonicOf(WindowTextOf(w)) != letter) continue;
        if (code & DLGC_STATIC) {
            // A label such as "&Name" passes the focus to the next tab stop after it in child
            // order. With none after it, the letter still counts as used.
            for (size_t j = i + 1; j < kids.size(); ++j)
                if (IsTabCandidate(kids[j])) {
                    FocusControl(kids[j]);
                    return true;
                }
            return true;
        }
        int kind = (int)(style & 0x0F);
        // A group box cannot be clicked, so the search goes on to later controls with the same
        // letter.
        if (kind == BS_GROUPBOX) continue;
        SetFocus(w);
        SendMessage(w, BM_CLICK_PRIVATE, 0, 0);
        return true;
    }
    return false;
}

void Navigate(HWND dlg, HWND focus, int vk, bool shift) {
    HWND ctl = ControlOf(dlg, focus);
    if (vk == VK_TAB) {
        FocusControl(GetNextDlgTabItem(dlg, ctl, shift));
        return;
    }
    bool prev = vk == VK_UP || vk == VK_LEFT;
    // Yields 0 when no control has the focus, and ctl itself when the group has no other usable
    // member; in both cases nothing moves and nothing is clicked.
    HWND next = GetNextDlgGroupItem(dlg, ctl, prev);
    if (!next || next == ctl) return;
    FocusControl(next);
    // Arrow keys select a radio button as they reach it, while other controls just take the focus.
    if (DlgCode(next) & DLGC_RADIOBUTTON) SendMessage(next, BM_CLICK_PRIVATE, 0, 0);
}

LRESULT DefaultDialogBehaviour(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogState* st = StateOf(dlg);
    switch (msg) {
    case WM_ERASEBKGND: {
        HDC dc = (HDC)wParam;
        // Sent to the window rather than computed here, so the program's dialog procedure or a
        // subclass can choose the brush. The fallback covers an answer of 0.
        HBRUSH br =
            HBRUSH((uint16_t)SendMessage(dlg, WM_CTLCOLOR, wParam, MAKELONG(dlg, CTLCOLOR_DLG)));
        if (!br) br = DefaultControlColors(dc, CTLCOLOR_DLG);
        RECT rc;
        GetClientRect(dlg, &rc);
        FillRect(dc, &rc, br);
        return 1;
    }
    case WM_CTLCOLOR: return DefaultControlColors((HDC)wParam, HIWORD(lParam));
    // Closing becomes an IDCANCEL command and destroys nothing here; the dialog goes when the
    // program's procedure responds, usually through EndDialog.
    case WM_CLOSE: SendCommand(dlg, IDCANCEL); return 0;
    case WM_SETFOCUS: {
        // Back to the first tab stop when the dialog itself receives the focus
        HWND first = GetNextDlgTabItem(dlg, 0, FALSE);
        if (first) FocusControl(first);
        return 0;
    }
    case WM_NCDESTROY:
        // The controls were given this same font, so it lives until the dialog's last message.
        // After the erase below, st is dangling and must not be used.
        if (st && st->ownsFont && st->font) DeleteObject(st->font);
        g_dialogs.erase(dlg);
        break;
    }
    return DefWindowProc(dlg, msg, wParam, lParam);
}

LRESULT DialogWndProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    DialogState* st = StateOf(dlg);
    // WM_NCDESTROY is kept from the program's procedure, so no return value of its own can skip
    // the font and map cleanup.
    if (st && st->proc && msg != WM_NCDESTROY) {
        BOOL handled = st->proc(dlg, msg, wParam, lParam);
        // The procedure may have destroyed the dialog and with it the entry, so the pointer from
        // before the call cannot be reused.
        st = StateOf(dlg);
        if (handled) {
            // WM_CTLCOLOR's answer is the brush itself; the others answer in DWL_MSGRESULT
            if (msg == WM_CTLCOLOR) return (LRESULT)(uint16_t)handled;
            if (msg == WM_INITDIALOG) return handled;
            // The nonzero return just says "handled"; the answer is whatever was last stored under
            // DWL_MSGRESULT. It is not reset between messages.
            return st ? st->msgResult : 0;
        }
    }
    if (msg == WM_INITDIALOG) return TRUE;
    return DefaultDialogBehaviour(dlg, msg, wParam, lParam);
}

// Multiplies before dividing to keep the fraction: a width of 50 units at base 8 is 50 * 8 / 4 =
// 100 pixels, and a height of 14 at base 16 is 14 * 16 / 8 = 28. The remainder is cut off.
int Scale(int v, int unit, int div) {
    return (v * unit) / div;
}

} // namespace

// ---- Shared with the controls and message boxes ----------------------------------------------

HBRUSH DefaultControlColors(HDC dc, int type) {
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    if (type == CTLCOLOR_SCROLLBAR) {
        SetBkColor(dc, GetSysColor(COLOR_SCROLLBAR));
        return SysBrush(COLOR_SCROLLBAR);
    }
    // The text background matches the returned brush, so text drawn opaquely blends into the
    // filled area. All types but the scroll bar share this pair, dialogs included.
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return SysBrush(COLOR_WINDOW);
}

// Called for every dialog created; the flag makes calls after the first do nothing.
void RegisterPlatformControlClasses() {
    if (g_registered) return;
    g_registered = true;
    HBRUSH none = 0;
    Register("BUTTON", ButtonWndProc, CS_DBLCLKS | CS_PARENTDC, none, IDC_ARROW);
    Register("STATIC", StaticWndProc, CS_PARENTDC, none, IDC_ARROW);
    Register("EDIT", EditWndProc, CS_DBLCLKS, none, IDC_IBEAM);
    Register("LISTBOX", ListBoxWndProc, CS_DBLCLKS, none, IDC_ARROW);
    Register(kDialogClassName, DialogWndProc, CS_SAVEBITS, none, IDC_ARROW);
}

// Gives the font's average character width and its height, the measure that Scale divides by 4 and
// 8. The old font goes back before the DC is released. If a metric is not positive, 8 or 16 stands
// in, so sizes do not collapse to zero.
POINT DialogBaseUnits(HFONT font) {
    HDC dc = GetDC(0);
    HGDIOBJ old = SelectObject(dc, font ? HGDIOBJ(font) : GetStockObject(SYSTEM_FONT));
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    SelectObject(dc, old);
    ReleaseDC(0, dc);
    return POINT{tm.tmAveCharWidth > 0 ? tm.tmAveCharWidth : 8, tm.tmHeight > 0 ? tm.tmHeight : 16};
}

// Creates the entry if there is none, which makes the window a dialog for StateOf. No font is
// recorded, so none is deleted with it.
void AttachDialogProc(HWND dlg, DLGPROCPTR proc) {
    g_dialogs[dlg].proc = proc;
}

// The steps depend on their order: the font gives the base units, those give the sizes, and the
// frame must be final before it is measured. Controls exist before WM_INITDIALOG is sent, so the
// procedure can reach them by id. Returns 0 if the window cannot be made.
HWND CreateDialogFromTemplate(HINSTANCE instance, const ResDialog& t, HWND owner, DLGPROCPTR proc,
                              LPARAM param) {
    RegisterPlatformControlClasses();
    HFONT font = 0;
    if (t.fontName && t.fontSize > 0) {
        LOGFONT lf{};
        lf.lfHeight = t.fontSize;
        lf.lfCharSet = SHIFTJIS_CHARSET;
        lstrcpy(lf.lfFaceName, t.fontName);
        font = CreateFontIndirect(&lf);
    }
    POINT base = DialogBaseUnits(font);
    // Template position and size are dialog units; the size is the client area's.
    int cx = Scale(t.cx, base.x, 4), cy = Scale(t.cy, base.y, 8);
    int x = Scale(t.x, base.x, 4), y = Scale(t.y, base.y, 8);
    // Template positions count from the owner's client area unless DS_ABSALIGN makes them screen
    // positions.
    if (owner && !(t.style & DS_ABSALIGN)) {
        POINT origin{0, 0};
        ClientToScreen(owner, &origin);
        x += origin.x;
        y += origin.y;
    }
    // Kept hidden while it is resized and filled with controls; RunModalDialog shows it
    // afterwards.
    DWORD style = t.style & ~WS_VISIBLE;
    const char* cls = t.className && *t.className ? t.className : kDialogClassName;
    HWND dlg = CreateWindow(cls, t.caption ? t.caption : "", style, x, y, cx, cy, owner, 0,
                            instance, nullptr);
    if (!dlg) {
        // The font has no entry in g_dialogs yet, so it must be deleted here.
        if (font) DeleteObject(font);
        return 0;
    }
    if (t.style & DS_MODALFRAME) {
        Wnd* w = WndFromHandle(dlg);
        if (w) {
            // Changes the frame before the window is measured below; done later, the client area
            // would come out the wrong size.
            w->exStyle |= WS_EX_DLGMODALFRAME;
            WndRecalcFrame(w);
        }
    }
    // The template's position and size are the client area's: the window goes around it, by
    // the frame and the caption, and stays on screen.
    RECT wr, cr;
    GetWindowRect(dlg, &wr);
    GetClientRect(dlg, &cr);
    POINT client{0, 0};
    ClientToScreen(dlg, &client);
    // Adds what the frame took away. If a window created 200 wide has a client width of 192, then
    // w = 200 + (200 - 192) = 208, and its client area becomes 200.
    int w = (wr.right - wr.left) + (cx - cr.right);
    int h = (wr.bottom - wr.top) + (cy - cr.bottom);
    int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
    // Subtracting the left frame width puts the client area, not the frame, at x. The inner max
    // keeps the upper bound from going below 0, which std::clamp does not allow; a dialog wider
    // than the screen starts at 0.
    int left = std::clamp(x - (client.x - wr.left), 0, std::max(0, sw - w));
    int top = std::clamp(y - (client.y - wr.top), 0, std::max(0, sh - h));
    MoveWindow(dlg, left, top, w, h, FALSE);

    // Messages from the creation and the move above ran without this entry, so the program's
    // procedure starts receiving them from here on.
    DialogState& st = g_dialogs[dlg];
    st.proc = proc;
    st.font = font;
    st.ownsFont = font != 0;
    for (int i = 0; i < t.itemCount; ++i) {
        const ResDialogItem& it = t.items[i];
        HWND c =
            CreateWindow(it.className, it.text ? it.text : "", it.style | WS_CHILD,
                         Scale(it.x, base.x, 4), Scale(it.y, base.y, 8), Scale(it.cx, base.x, 4),
                         Scale(it.cy, base.y, 8), dlg, HMENU((uint16_t)it.id), instance, nullptr);
        if (c && font) SendMessage(c, WM_SETFONT, (WPARAM)font, 0);
    }
    HWND first = GetNextDlgTabItem(dlg, 0, FALSE);
    // The procedure may have destroyed the control, or the whole dialog, while handling the
    // message, hence the IsWindow test.
    if (SendMessage(dlg, WM_INITDIALOG, (WPARAM)first, param) && first && IsWindow(first))
        FocusControl(first);
    return dlg;
}

namespace {
// The windows whose modal loops run, innermost last.
std::vector<HWND> g_modalLoops;
} // namespace

HWND DialogInnermostModal() {
    return g_modalLoops.empty() ? HWND(0) : g_modalLoops.back();
}

int RunModalDialog(HWND dlg, HWND owner) {
    // The owner may be a child control. Disabling just that would leave the rest of its window
    // usable, so the climb goes up to the first window without WS_CHILD.
    HWND top = owner;
    while (top && GetParent(top) && (GetWindowLong(top, GWL_STYLE) & WS_CHILD))
        top = GetParent(top);
    // A window that was already disabled is left so afterwards; an outer dialog's loop may have
    // disabled it and will enable it itself.
    bool ownerWasEnabled = top && IsWindowEnabled(top);
    if (ownerWasEnabled) EnableWindow(top, FALSE);
    DialogState* st = StateOf(dlg);
    // A dialog that ended during WM_INITDIALOG is never shown, and the loop below exits at once
    // with its result.
    if (st && !st->ended) {
        ShowWindow(dlg, SW_SHOWNORMAL);
        UpdateWindow(dlg);
    }
    g_modalLoops.push_back(dlg);
    MSG msg;
    bool quit = false;
    int quitCode = 0;
    // The state is fetched anew each turn, because the last message may have ended or destroyed
    // the dialog.
    while ((st = StateOf(dlg)) && !st->ended && IsWindow(dlg)) {
        if (UserUnwinding()) break; // a stuck test is being taken down: end as by Esc
        if (!GetMessage(&msg, 0, 0, 0)) {
            quit = true;
            quitCode = msg.wParam;
            break;
        }
        if (!IsDialogMessage(dlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    }
    st = StateOf(dlg);
    // Gives -1 if the dialog was destroyed without EndDialog, as its entry is gone. If it still
    // exists but has not ended, after WM_QUIT or unwinding, the result is IDCANCEL.
    int result = st ? st->result : -1;
    if (st && !st->ended) result = IDCANCEL;
    // Must come before the next window is chosen below, or back() could name the dialog just
    // destroyed.
    g_modalLoops.erase(std::remove(g_modalLoops.begin(), g_modalLoops.end(), dlg),
                       g_modalLoops.end());
    // The owner comes back before the dialog goes, so that it takes the activation.
    if (ownerWasEnabled && IsWindow(top)) EnableWindow(top, TRUE);
    if (IsWindow(dlg)) DestroyWindow(dlg);
    // The keyboard goes to the window that now holds a modal loop, or else to the owner.
    HWND next = g_modalLoops.empty() ? top : g_modalLoops.back();
    if (next && IsWindow(next)) {
        SetActiveWindow(next);
        HWND focus = GetFocus();
        // Leaves the focus alone if it is already in the window or one of its children, so a
        // control that regained it keeps it.
        if (IsWindowEnabled(next) && focus != next && !IsChild(next, focus)) SetFocus(next);
    }
    // This loop consumed WM_QUIT; posting it again lets the enclosing loops end too.
    if (quit) PostQuitMessage(quitCode);
    return result;
}

// ---- The public API --------------------------------------------------------------------------

int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROCPTR proc,
                   LPARAM param) {
    // A missing template and a failed window creation both return -1, before any owner is
    // disabled.
    const ResEntry* e = ResFind(instance, RES_DIALOG, templateName);
    if (!e || !e->data) return -1;
    HWND dlg = CreateDialogFromTemplate(instance, *static_cast<const ResDialog*>(e->data), owner,
                                        proc, param);
    if (!dlg) return -1;
    return RunModalDialog(dlg, owner);
}

int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROCPTR proc) {
    return DialogBoxParam(instance, templateName, owner, proc, 0);
}

// Only records the outcome and hides the window, so it can be called from inside the dialog's own
// procedure. RunModalDialog does the destroying once control is back in its loop.
void EndDialog(HWND dialog, int result) {
    DialogState* st = StateOf(dialog);
    if (!st) return;
    st->ended = true;
    st->result = result;
    // The window stays until the modal loop takes it down; it disappears at once. The loop may
    // be waiting (EndDialog called from a timer or another window): a null message wakes it.
    ShowWindow(dialog, SW_HIDE);
    PostMessage(dialog, WM_NULL, 0, 0);
}

// TRUE means the message is finished with, whether it was used as a key or dispatched at the end;
// the caller must dispatch it only on FALSE. Messages for windows outside the dialog return FALSE
// untouched.
BOOL IsDialogMessage(HWND dlg, MSG* msg) {
    if (!dlg || !msg || !IsWindow(dlg)) return FALSE;
    if (msg->hwnd != dlg && !IsChild(dlg, msg->hwnd)) return FALSE;
    HWND focus = GetFocus();
    HWND ctl = ControlOf(dlg, focus);
    UINT code = (ctl && ctl != dlg) ? DlgCode(ctl) : 0;
    bool shift = GetKeyState(VK_SHIFT) < 0;
    switch (msg->message) {
    case WM_KEYDOWN:
        switch (msg->wParam) {
        case VK_TAB:
            // A control that wants the key gets it: the break leads to the normal dispatch at the
            // end. The other keys below work the same way.
            if (code & (DLGC_WANTTAB | DLGC_WANTALLKEYS)) break;
            Navigate(dlg, focus, VK_TAB, shift);
            return TRUE;
        case VK_LEFT:
        case VK_RIGHT:
        case VK_UP:
        case VK_DOWN:
            if (code & (DLGC_WANTARROWS | DLGC_WANTALLKEYS)) break;
            Navigate(dlg, focus, msg->wParam, shift);
            return TRUE;
        case VK_RETURN: {
            if (code & DLGC_WANTALLKEYS) break;
            // A focused push button is the one pressed; else the default button, else IDOK
            if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
                SendCommand(dlg, GetDlgCtrlID(ctl));
                return TRUE;
            }
            HWND def = DefaultButton(dlg);
            // A disabled default button makes Enter do nothing, rather than fall back to IDOK.
            if (def && !IsWindowEnabled(def)) return TRUE;
            SendCommand(dlg, def ? GetDlgCtrlID(def) : IDOK);
            return TRUE;
        }
        case VK_ESCAPE:
            if (code & DLGC_WANTALLKEYS) break;
            SendCommand(dlg, IDCANCEL);
            return TRUE;
        }
        break;
    case WM_CHAR:
        if (code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS)) break;
        // A letter alone chooses a mnemonic while the focus is not in a text field
        if (msg->wParam > ' ' && msg->wParam < 0x80) {
            DoMnemonic(dlg, (char)msg->wParam);
            return TRUE;
        }
        if (msg->wParam == '\t' || msg->wParam == '\r' || msg->wParam == 27) return TRUE;
        break;
    case WM_SYSCHAR:
        // Alt with a letter works even in a text field, as the control's code is not consulted.
        // Without a match it is dispatched as usual.
        if (msg->wParam > ' ' && msg->wParam < 0x80 && DoMnemonic(dlg, (char)msg->wParam))
            return TRUE;
        break;
    }
    TranslateMessage(msg);
    DispatchMessage(msg);
    return TRUE;
}

LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) {
    HWND w = GetDlgItem(dialog, id);
    return w ? SendMessage(w, message, wParam, lParam) : 0;
}

void SetDlgItemText(HWND dialog, int id, LPCSTR text) {
    HWND w = GetDlgItem(dialog, id);
    if (w) SetWindowText(w, text);
}

int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
    HWND w = GetDlgItem(dialog, id);
    if (!w) {
        // Leaves an empty string for a missing control, so the caller never reads an unset buffer.
        if (buffer && size > 0) buffer[0] = 0;
        return 0;
    }
    return GetWindowText(w, buffer, size);
}

// A missing control gives 0, the same as an unchecked button.
UINT IsDlgButtonChecked(HWND dialog, int id) {
    return (UINT)SendDlgItemMessage(dialog, id, BM_GETCHECK, 0, 0);
}

// Walks the children in a circle for n steps, so the control itself is tried last. If nothing
// qualifies, control comes back unchanged, which may be 0.
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> kids = Children(dialog);
    int n = (int)kids.size();
    if (n == 0) return 0;
    int start = -1;
    for (int i = 0; i < n; ++i)
        if (kids[i] == control) start = i;
    // Chosen so that the first step lands on the end wanted: forward from n - 1 wraps to 0, and
    // backward from 0 wraps to n - 1.
    if (start < 0) start = previous ? 0 : n - 1; // none yet: the first (or last) tab stop
    for (int k = 1; k <= n; ++k) {
        // Adding n keeps the index from going negative: with n = 5, going back from 0 gives (-1 %
        // 5 + 5) % 5 = 4.
        int i = ((start + (previous ? -k : k)) % n + n) % n;
        if (IsTabCandidate(kids[i])) return kids[i];
    }
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) {
    std::vector<HWND> kids = Children(dialog);
    int n = (int)kids.size();
    int at = -1;
    for (int i = 0; i < n; ++i)
        if (kids[i] == control) at = i;
    if (at < 0) return 0;
    // The group runs from a WS_GROUP control up to the next one.
    int first = at;
    while (first > 0 && !(GetWindowLong(kids[first], GWL_STYLE) & WS_GROUP))
        --first;
    int last = at;
    while (last + 1 < n && !(GetWindowLong(kids[last + 1], GWL_STYLE) & WS_GROUP))
        ++last;
    int size = last - first + 1;
    for (int k = 1; k <= size; ++k) {
        // Wraps inside the group: for a group at 2 to 4 with at = 4, one step forward gives 2 + (2
        // + 1) % 3 = 2.
        int i = first + (((at - first) + (previous ? -k : k)) % size + size) % size;
        LONG style = GetWindowLong(kids[i], GWL_STYLE);
        // WS_TABSTOP is not required, so arrows reach radio buttons that Tab passes over.
        if ((style & WS_VISIBLE) && !(style & WS_DISABLED)) return kids[i];
    }
    return control;
}

// isDialog tells a stored 0 apart from no answer: it is false for a window without an entry and
// for an index not kept here.
LONG DialogGetLong(HWND dialog, int index, bool* isDialog) {
    DialogState* st = StateOf(dialog);
    *isDialog = st != nullptr;
    if (!st) return 0;
    if (index == DWL_MSGRESULT) return st->msgResult;
    if (index == DWL_DLGPROC) return (LONG)(intptr_t)st->proc;
    if (index == DWL_USER) return st->user;
    *isDialog = false;
    return 0;
}

// Returns the former value. A new DWL_DLGPROC takes effect with the next message, since
// DialogWndProc reads the pointer each time.
LONG DialogSetLong(HWND dialog, int index, LONG value, bool* isDialog) {
    DialogState* st = StateOf(dialog);
    *isDialog = st != nullptr;
    if (!st) return 0;
    LONG old = DialogGetLong(dialog, index, isDialog);
    if (index == DWL_MSGRESULT)
        st->msgResult = value;
    else if (index == DWL_DLGPROC)
        st->proc = (DLGPROCPTR)(intptr_t)value;
    else if (index == DWL_USER)
        st->user = value;
    else
        *isDialog = false;
    return old;
}
