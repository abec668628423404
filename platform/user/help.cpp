// The help viewer behind WinHelp.
//
// Help files are text in the platform's own format (help-format.md): topics with a title,
// keywords and paragraphs, links written [[topic|text]]. One viewer window serves the process;
// each owner that opened it is remembered so that its HELP_QUIT closes the viewer it opened.
// The viewer is written on the public API only (a window class of its own, TextOut), so it looks
// and behaves like any other window of the platform.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/kernel_internal.h"
#include "user/ctl_common.h"
#include "user/help_file.h"
#include "user/input.h"
#include "user/scrollbar.h"
#include "user/wnd.h"
#include "win16.h"

namespace {

const char kViewerClass[] = "PlatformHelpViewer";
const int kMargin = 8;
const int kButtonBarHeight = 28;
const COLORREF kLinkColor = RGB(0, 128, 0);
const COLORREF kTitleColor = RGB(0, 0, 128);

// A piece of laid-out text: one run on one line, possibly a link.
struct Run {
    int x, y; // document coordinates (y from the top of the text area, before scrolling)
    int width;
    std::string text;
    int linkTopic; // -1 when plain text
    bool title;
};

struct Button {
    RECT rect;
    const char* label;
    int command;
};

enum { CMD_CONTENTS = 1, CMD_BACK = 2 };

struct Viewer {
    HWND hwnd = 0;
    HelpFile file;
    std::string dosPath;
    int topic = 0;
    std::vector<int> history;
    std::vector<HWND> owners;
    std::vector<Run> runs;
    int documentHeight = 0;
    int scroll = 0;
    int lineHeight = 16;
    int layoutWidth = -1;
    int pressedButton = -1;
    int scrollPress = 0; // -1 or 1 while an arrow of the scroll bar is held down
    int thumbGrab = -1;  // while the thumb is dragged: where it was taken, from its top
    int wheelRest = 0;   // wheel turns short of a line, kept for the next turn
} g_viewer;

bool g_classRegistered = false;

Button g_buttons[] = {
    {{kMargin, 4, kMargin + 88, 24}, "目次(&C)", CMD_CONTENTS},
    {{kMargin + 96, 4, kMargin + 184, 24}, "戻る(&B)", CMD_BACK},
};

int TextWidth(HDC dc, const char* s, int n) {
    return n > 0 ? LOWORD(GetTextExtent(dc, s, n)) : 0;
}

int CharLength(const char* s) {
    return IsDBCSLeadByte((BYTE)s[0]) && s[1] ? 2 : 1;
}

// Line breaking rules for Japanese text: characters that never begin a line (closing brackets,
// the full stop and comma, small kana, the prolonged sound mark and other closing punctuation) and
// characters that never end one (opening brackets). CP932 codes.
bool NeverBeginsLine(unsigned code) {
    static const char kClosing[] = "、。，．・：；？！ー）〕］｝〉》」』】’”ゝゞヽヾ々"
                                   "ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶ";
    if (code == 0xA1 || code == 0xA3 || code == 0xA4 || code == 0xA5 || code == 0xB0 ||
        (code >= 0xA7 && code <= 0xAF)) // half-width 。」、・ ァ..ッ ー
        return true;
    for (const char* p = kClosing; *p; p += 2)
        if (code == ((unsigned)(BYTE)p[0] << 8 | (BYTE)p[1])) return true;
    return false;
}
bool NeverEndsLine(unsigned code) {
    static const char kOpening[] = "（〔［｛〈《「『【‘“";
    if (code == 0xA2) return true; // half-width 「
    for (const char* p = kOpening; *p; p += 2)
        if (code == ((unsigned)(BYTE)p[0] << 8 | (BYTE)p[1])) return true;
    return false;
}

// The smallest piece of a paragraph that a line break may not split: a word of single-byte
// characters with its trailing blanks, or one double-byte character.
struct Unit {
    const HelpSpan* span;
    size_t begin, end;
    unsigned first, last; // CP932 codes of its first and last characters
};

std::vector<Unit> Units(const HelpParagraph& para) {
    std::vector<Unit> units;
    for (const HelpSpan& span : para.spans) {
        const std::string& t = span.text;
        size_t i = 0;
        while (i < t.size()) {
            size_t j = i;
            unsigned code = (BYTE)t[i];
            if (IsDBCSLeadByte((BYTE)t[i])) {
                j = i + CharLength(t.c_str() + i);
                if (j == i + 2) code = code << 8 | (BYTE)t[i + 1];
                units.push_back(Unit{&span, i, j, code, code});
            } else {
                while (j < t.size() && !IsDBCSLeadByte((BYTE)t[j]) && t[j] != ' ')
                    ++j;
                unsigned last = j > i ? (BYTE)t[j - 1] : code;
                while (j < t.size() && t[j] == ' ')
                    ++j;
                if (j == i) j = i + 1;
                units.push_back(Unit{&span, i, j, code, last});
            }
            i = j;
        }
    }
    return units;
}

void AddRun(const Unit& u, int x, int y, int w, bool title) {
    Run* last = g_viewer.runs.empty() ? nullptr : &g_viewer.runs.back();
    // Extend the previous run when it is the same kind on the same line.
    if (last && last->y == y && last->linkTopic == u.span->linkTopic &&
        last->x + last->width == x) {
        last->text.append(u.span->text, u.begin, u.end - u.begin);
        last->width += w;
    } else {
        g_viewer.runs.push_back(
            Run{x, y, w, u.span->text.substr(u.begin, u.end - u.begin), u.span->linkTopic, title});
    }
}

// Lays a paragraph out in lines of at most `width` pixels. Latin text breaks at blanks, Japanese
// text between two characters unless the rules above keep them together.
void LayoutParagraph(HDC dc, const HelpParagraph& para, int width, int* y, bool title) {
    std::vector<Unit> units = Units(para);
    std::vector<int> widths;
    widths.reserve(units.size());
    for (const Unit& u : units)
        widths.push_back(TextWidth(dc, u.span->text.c_str() + u.begin, (int)(u.end - u.begin)));
    int x = kMargin;
    for (size_t i = 0; i < units.size();) {
        // Units held together: an opening bracket with what follows it, a character with the
        // closing ones after it.
        size_t j = i + 1;
        while (j < units.size() &&
               (NeverEndsLine(units[j - 1].last) || NeverBeginsLine(units[j].first)))
            ++j;
        int w = 0;
        for (size_t k = i; k < j; ++k)
            w += widths[k];
        if (x + w > width - kMargin && x > kMargin) {
            x = kMargin;
            *y += g_viewer.lineHeight;
        }
        for (size_t k = i; k < j; ++k) {
            AddRun(units[k], x, *y, widths[k], title);
            x += widths[k];
        }
        i = j;
    }
    *y += g_viewer.lineHeight;
}

void Layout(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    int width = std::max(0, (int)rc.right - GetSystemMetrics(SM_CXVSCROLL));
    if (width == g_viewer.layoutWidth) return;
    g_viewer.layoutWidth = width;
    g_viewer.runs.clear();
    if (g_viewer.topic < 0 || g_viewer.topic >= (int)g_viewer.file.topics.size()) return;
    const HelpTopic& topic = g_viewer.file.topics[g_viewer.topic];
    HDC dc = GetDC(hwnd);
    TEXTMETRIC tm;
    GetTextMetrics(dc, &tm);
    g_viewer.lineHeight = tm.tmHeight + tm.tmExternalLeading + 2;
    int y = kMargin;
    HelpParagraph title;
    title.spans.push_back(HelpSpan{topic.title, -1});
    LayoutParagraph(dc, title, width, &y, true);
    y += g_viewer.lineHeight / 2;
    for (const HelpParagraph& para : topic.paragraphs) {
        LayoutParagraph(dc, para, width, &y, false);
        y += g_viewer.lineHeight / 2;
    }
    ReleaseDC(hwnd, dc);
    g_viewer.documentHeight = y + kMargin;
}

int TextAreaHeight(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    return std::max(0, rc.bottom - kButtonBarHeight);
}

int MaxScroll(HWND hwnd) {
    return std::max(0, g_viewer.documentHeight - TextAreaHeight(hwnd));
}

// The scroll bar at the right of the text area.
VScrollBar ScrollBarOf(HWND hwnd) {
    RECT rc;
    GetClientRect(hwnd, &rc);
    RECT bar{std::max(0, (int)rc.right - GetSystemMetrics(SM_CXVSCROLL)), kButtonBarHeight,
             rc.right, std::max((int)rc.bottom, kButtonBarHeight)};
    return LayoutVScrollBar(bar, g_viewer.scroll, MaxScroll(hwnd), TextAreaHeight(hwnd));
}

void ScrollTo(HWND hwnd, int pos) {
    pos = std::clamp(pos, 0, MaxScroll(hwnd));
    if (pos == g_viewer.scroll) return;
    g_viewer.scroll = pos;
    InvalidateRect(hwnd, nullptr, TRUE);
}

void UpdateTitle(HWND hwnd) {
    std::string title = "ヘルプ";
    if (g_viewer.topic >= 0 && g_viewer.topic < (int)g_viewer.file.topics.size())
        title += " - " + g_viewer.file.topics[g_viewer.topic].title;
    SetWindowText(hwnd, title.c_str());
}

void ShowTopic(int topic, bool remember) {
    if (remember && g_viewer.topic != topic) g_viewer.history.push_back(g_viewer.topic);
    g_viewer.topic = topic;
    g_viewer.scroll = 0;
    g_viewer.layoutWidth = -1;
    if (g_viewer.hwnd) {
        UpdateTitle(g_viewer.hwnd);
        Layout(g_viewer.hwnd);
        InvalidateRect(g_viewer.hwnd, nullptr, TRUE);
    }
}

void DrawButton(HDC dc, const Button& b, bool pressed) {
    DrawButtonFace(dc, b.rect, pressed, false);
    RECT r = b.rect;
    int off = pressed ? 1 : 0;
    RECT tr{r.left + off, r.top + off, r.right + off, r.bottom + off};
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    DrawText(dc, b.label, -1, &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void Paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    Layout(hwnd);
    RECT rc;
    GetClientRect(hwnd, &rc);
    // Button bar
    RECT bar{0, 0, rc.right, kButtonBarHeight - 1};
    HBRUSH face = CreateSolidBrush(RGB(192, 192, 192));
    FillRect(dc, &bar, face);
    DeleteObject(face);
    SelectObject(dc, GetStockObject(BLACK_PEN));
    MoveTo(dc, 0, kButtonBarHeight - 1);
    LineTo(dc, rc.right, kButtonBarHeight - 1);
    for (int i = 0; i < (int)(sizeof g_buttons / sizeof g_buttons[0]); ++i)
        DrawButton(dc, g_buttons[i], g_viewer.pressedButton == i);
    // Text
    IntersectClipRect(dc, 0, kButtonBarHeight, rc.right, rc.bottom);
    SetBkMode(dc, TRANSPARENT);
    for (const Run& run : g_viewer.runs) {
        int y = kButtonBarHeight + run.y - g_viewer.scroll;
        if (y + g_viewer.lineHeight < kButtonBarHeight || y > rc.bottom) continue;
        SetTextColor(dc, run.linkTopic >= 0 ? kLinkColor : run.title ? kTitleColor : RGB(0, 0, 0));
        TextOut(dc, run.x, y, run.text.c_str(), (int)run.text.size());
        if (run.linkTopic >= 0) {
            HPEN pen = CreatePen(PS_SOLID, 1, kLinkColor);
            HGDIOBJ old = SelectObject(dc, pen);
            int uy = y + g_viewer.lineHeight - 3;
            MoveTo(dc, run.x, uy);
            LineTo(dc, run.x + run.width, uy);
            SelectObject(dc, old);
            DeleteObject(pen);
        }
    }
    PaintVScrollBar(dc, ScrollBarOf(hwnd), g_viewer.scrollPress);
    EndPaint(hwnd, &ps);
}

int ButtonAt(int x, int y) {
    POINT p{x, y};
    for (int i = 0; i < (int)(sizeof g_buttons / sizeof g_buttons[0]); ++i)
        if (PtInRect(&g_buttons[i].rect, p)) return i;
    return -1;
}

void RunCommand(int command) {
    if (command == CMD_CONTENTS) ShowTopic(0, true);
    if (command == CMD_BACK && !g_viewer.history.empty()) {
        int back = g_viewer.history.back();
        g_viewer.history.pop_back();
        ShowTopic(back, false);
    }
}

void OnClick(HWND hwnd, int x, int y) {
    int docY = y - kButtonBarHeight + g_viewer.scroll;
    for (const Run& run : g_viewer.runs)
        if (run.linkTopic >= 0 && x >= run.x && x < run.x + run.width && docY >= run.y &&
            docY < run.y + g_viewer.lineHeight) {
            ShowTopic(run.linkTopic, true);
            return;
        }
}

int Page(HWND hwnd) {
    return std::max(g_viewer.lineHeight, TextAreaHeight(hwnd) - g_viewer.lineHeight);
}

// A press on the scroll bar: an arrow scrolls a line, the track a page towards the press, the
// thumb is taken to be dragged. False when the press is elsewhere.
bool OnScrollBarPress(HWND hwnd, int x, int y) {
    VScrollBar sb = ScrollBarOf(hwnd);
    POINT p{x, y};
    if (!PtInRect(&sb.bar, p)) return false;
    if (PtInRect(&sb.up, p)) {
        g_viewer.scrollPress = -1;
        ScrollTo(hwnd, g_viewer.scroll - g_viewer.lineHeight);
    } else if (PtInRect(&sb.down, p)) {
        g_viewer.scrollPress = 1;
        ScrollTo(hwnd, g_viewer.scroll + g_viewer.lineHeight);
    } else if (PtInRect(&sb.thumb, p)) {
        g_viewer.thumbGrab = y - sb.thumb.top;
    } else if (!IsRectEmpty(&sb.thumb)) {
        ScrollTo(hwnd, g_viewer.scroll + (y < sb.thumb.top ? -Page(hwnd) : Page(hwnd)));
    }
    InvalidateRect(hwnd, &sb.bar, FALSE);
    SetCapture(hwnd);
    return true;
}

void OnThumbDrag(HWND hwnd, int y) {
    VScrollBar sb = ScrollBarOf(hwnd);
    ScrollTo(hwnd, VScrollBarPosAt(sb, MaxScroll(hwnd), y - g_viewer.thumbGrab));
}

// Three lines for each notch of the wheel, as desktops scroll text.
void OnWheel(HWND hwnd, int delta) {
    g_viewer.wheelRest += delta;
    int notches = g_viewer.wheelRest / 120;
    g_viewer.wheelRest -= notches * 120;
    if (notches) ScrollTo(hwnd, g_viewer.scroll - notches * 3 * g_viewer.lineHeight);
}

void OnKey(HWND hwnd, int vk) {
    int page = Page(hwnd);
    switch (vk) {
    case VK_ESCAPE: DestroyWindow(hwnd); break;
    case VK_UP: ScrollTo(hwnd, g_viewer.scroll - g_viewer.lineHeight); break;
    case VK_DOWN: ScrollTo(hwnd, g_viewer.scroll + g_viewer.lineHeight); break;
    case VK_PRIOR: ScrollTo(hwnd, g_viewer.scroll - page); break;
    case VK_NEXT:
    case VK_SPACE: ScrollTo(hwnd, g_viewer.scroll + page); break;
    case VK_HOME: ScrollTo(hwnd, 0); break;
    case VK_END: ScrollTo(hwnd, g_viewer.documentHeight); break;
    case 'C': RunCommand(CMD_CONTENTS); break;
    case 'B':
    case VK_BACK: RunCommand(CMD_BACK); break;
    }
}

LRESULT ViewerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_PAINT: Paint(hwnd); return 0;
    case WM_SIZE:
        g_viewer.layoutWidth = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_KEYDOWN: OnKey(hwnd, wParam); return 0;
    case WM_SYSKEYDOWN:
        if (wParam == 'C' || wParam == 'B') {
            RunCommand(wParam == 'C' ? CMD_CONTENTS : CMD_BACK);
            return 0;
        }
        break;
    case WM_LBUTTONDOWN: {
        int b = ButtonAt((int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam));
        if (b >= 0) {
            g_viewer.pressedButton = b;
            SetCapture(hwnd);
            InvalidateRect(hwnd, &g_buttons[b].rect, FALSE);
        } else if (!OnScrollBarPress(hwnd, (int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam))) {
            OnClick(hwnd, (int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam));
        }
        return 0;
    }
    case WM_MOUSEMOVE:
        if (g_viewer.thumbGrab >= 0) OnThumbDrag(hwnd, (int16_t)HIWORD(lParam));
        return 0;
    case WM_MOUSEWHEEL: OnWheel(hwnd, (int16_t)wParam); return 0;
    case WM_LBUTTONUP:
        if (g_viewer.scrollPress || g_viewer.thumbGrab >= 0) {
            g_viewer.scrollPress = 0;
            g_viewer.thumbGrab = -1;
            ReleaseCapture();
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        if (g_viewer.pressedButton >= 0) {
            int b = g_viewer.pressedButton;
            g_viewer.pressedButton = -1;
            ReleaseCapture();
            InvalidateRect(hwnd, &g_buttons[b].rect, FALSE);
            if (ButtonAt((int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)) == b)
                RunCommand(g_buttons[b].command);
        }
        return 0;
    case WM_DESTROY:
        g_viewer.scrollPress = 0;
        g_viewer.thumbGrab = -1;
        g_viewer.hwnd = 0;
        g_viewer.owners.clear();
        g_viewer.history.clear();
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

bool EnsureClass() {
    if (g_classRegistered) return true;
    WNDCLASS wc{};
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = ViewerProc;
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = (HBRUSH)GetStockObject(WHITE_BRUSH);
    wc.lpszClassName = kViewerClass;
    g_classRegistered = UserRegisterPlatformClass(wc) != 0;
    return g_classRegistered;
}

// Reads and parses the file a request names; false when it is missing or unreadable.
bool LoadFile(LPCSTR name, HelpFile* out, std::string* dosPath) {
    OFSTRUCT of{};
    if (OpenFile(name, &of, OF_EXIST) == HFILE_ERROR) return false;
    std::string host;
    if (!KernelDosToHost(of.szPathName, &host)) return false;
    if (!ReadHelpFile(host.c_str(), out)) return false;
    *dosPath = of.szPathName;
    return !out->topics.empty();
}

bool OpenViewer(HWND owner) {
    if (!g_viewer.hwnd) {
        if (!EnsureClass()) return false;
        int sw = GetSystemMetrics(SM_CXSCREEN), sh = GetSystemMetrics(SM_CYSCREEN);
        int w = std::min(480, sw), h = std::min(400, sh);
        g_viewer.hwnd = CreateWindow(kViewerClass, "ヘルプ", WS_OVERLAPPEDWINDOW, (sw - w) / 2,
                                     (sh - h) / 2, w, h, 0, 0, 0, nullptr);
        if (!g_viewer.hwnd) return false;
    }
    if (owner &&
        std::find(g_viewer.owners.begin(), g_viewer.owners.end(), owner) == g_viewer.owners.end())
        g_viewer.owners.push_back(owner);
    UpdateTitle(g_viewer.hwnd);
    ShowWindow(g_viewer.hwnd, IsIconic(g_viewer.hwnd) ? SW_RESTORE : SW_SHOWNORMAL);
    UpdateWindow(g_viewer.hwnd);
    return true;
}

} // namespace

BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, LPARAM data) {
    if (command == HELP_QUIT) {
        auto& owners = g_viewer.owners;
        auto it = std::find(owners.begin(), owners.end(), owner);
        if (it != owners.end()) owners.erase(it);
        if (g_viewer.hwnd && owners.empty()) DestroyWindow(g_viewer.hwnd);
        return TRUE;
    }
    if (!helpFile || (command != HELP_CONTENTS && command != HELP_KEY && command != HELP_CONTEXT))
        return FALSE;
    HelpFile file;
    std::string dosPath;
    if (!LoadFile(helpFile, &file, &dosPath)) return FALSE;
    int topic = 0;
    if (command == HELP_KEY) {
        const char* key = reinterpret_cast<const char*>(data);
        topic = key ? FindHelpKeyword(file, key) : -1;
        if (topic < 0) return FALSE; // an unknown keyword shows nothing
    } else if (command == HELP_CONTEXT) {
        topic = FindHelpContext(file, (long)data);
        if (topic < 0) return FALSE;
    }
    bool sameFile = g_viewer.hwnd && lstrcmpi(dosPath.c_str(), g_viewer.dosPath.c_str()) == 0;
    g_viewer.file = std::move(file);
    g_viewer.dosPath = dosPath;
    if (!sameFile) g_viewer.history.clear();
    if (!OpenViewer(owner)) return FALSE;
    ShowTopic(topic, sameFile);
    return TRUE;
}

HWND HelpViewerWindow() {
    return g_viewer.hwnd;
}
int HelpViewerTopic() {
    return g_viewer.hwnd ? g_viewer.topic : -1;
}
std::vector<std::string> HelpViewerLines() {
    std::vector<std::string> lines;
    int y = -1;
    for (const Run& run : g_viewer.runs) {
        if (lines.empty() || run.y != y) lines.emplace_back();
        y = run.y;
        lines.back() += run.text;
    }
    return lines;
}
int HelpViewerScroll() {
    return g_viewer.scroll;
}
