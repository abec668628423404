// Window classes, creation and destruction, the window tree, window words and texts, enabling,
// activation, focus and capture.
//
// Sections, in order: Classes (RegisterClass, the platform's own, later instances' records);
// Lookup and tree; Creation (CreateWindow and its messages); Destruction; Words, longs,
// procedures; Texts; Enabled state, activation, focus, capture; Tests (the reset between tests).
#include <algorithm>
#include <cstring>
#include <strings.h>

#include "display/display.h"
#include "kernel/kernel_internal.h"
#include "user/dialog_internal.h"
#include "user/menu_hooks.h"
#include "user/user_local.h"

// Constructed before the ordinary static objects of any file (and so destroyed after them):
// USER's calls may come from their constructors and destructors.
__attribute__((init_priority(200))) HandleTable<Wnd> g_userWnds{0x100, 0xFF00};
// Has the same priority as g_userWnds and is defined after it, so it is constructed second and
// destroyed first. Its construction also reads the monotonic clock, for lastInputMs.
__attribute__((init_priority(200))) UserState g_userState;
// 0 until MakeDesktop has run. Code that needs the desktop's handle goes through DesktopHwnd(),
// which makes the record on the first call.
HWND g_userDesktopHwnd = 0;

namespace {

// The desktop is a window record of its own (its handle for GetDesktopWindow), never in the
// top-level list and never found by WndFromHandle; its size is the display's, asked where it is
// needed (GetClientRect, GetWindowRect). Its handle is g_userDesktopHwnd.

HWND MakeDesktop() {
    // The record gets no class and no window procedure. The raw pointer is taken before the move
    // because the handle table owns the record from Add on.
    auto w = std::make_unique<Wnd>();
    Wnd* p = w.get();
    p->style = WS_VISIBLE;
    p->hwnd = g_userWnds.Add(std::move(w));
    g_userDesktopHwnd = p->hwnd;
    return g_userDesktopHwnd;
}

// Looked up on nearly every call of USER: the handle once made is a plain load.
inline HWND DesktopHwnd() {
    return g_userDesktopHwnd ? g_userDesktopHwnd : MakeDesktop();
}

bool SameName(const std::string& a, const char* b) {
    return strcasecmp(a.c_str(), b) == 0;
}

// A name given as an integer resource becomes text: the integer 5 is stored and compared as "#5",
// so the integer and the string "#5" name the same class. Menu names go through the same
// conversion.
std::string ClassNameOf(LPCSTR name) {
    if (IS_INTRESOURCE(name)) {
        char buf[16];
        snprintf(buf, sizeof buf, "#%u", (unsigned)(uintptr_t)name);
        return buf;
    }
    return name ? name : "";
}

// The stock object's index, or -1 for no brush and for one that is not a stock brush.
// RegisterClass publishes this index instead of the handle, and UserFindClass turns it back with
// GetStockObject; with -1 the imported class has no background.
int StockIndexOf(HBRUSH brush) {
    if (!brush) return -1;
    for (int i = WHITE_BRUSH; i <= NULL_BRUSH; ++i)
        if ((uint16_t)GetStockObject(i) == (uint16_t)brush) return i;
    return -1;
}

void RemoveFromList(std::vector<HWND>& list, HWND h) {
    list.erase(std::remove(list.begin(), list.end(), h), list.end());
}

void DestroyTree(Wnd* w);

} // namespace

// ---- Classes ----------------------------------------------------------------------------------

static WndClass* FindLocalClass(const char* name, bool platform) {
    // Platform and program classes share one list but are searched apart, so both kinds may hold
    // the same name at once. Names compare without regard to case.
    for (auto& c : U().classes)
        if (c->platform == platform && SameName(c->name, name)) return c.get();
    return nullptr;
}

// Does not look for a duplicate; callers do that first. The strings of wc are copied, so they need
// not outlive the call. Negative extra sizes count as 0, and the class's own extra bytes start
// zeroed. Each record is its own allocation, so pointers to a class stay good when the list grows.
static WndClass* AddClass(const WNDCLASS& wc, bool platform) {
    auto c = std::make_unique<WndClass>();
    c->name = ClassNameOf(wc.lpszClassName);
    c->style = wc.style;
    c->proc = wc.lpfnWndProc;
    c->cbClsExtra = std::max(0, wc.cbClsExtra);
    c->cbWndExtra = std::max(0, wc.cbWndExtra);
    c->instance = wc.hInstance;
    c->icon = wc.hIcon;
    c->cursor = wc.hCursor;
    c->background = wc.hbrBackground;
    if (wc.lpszMenuName) c->menuName = ClassNameOf(wc.lpszMenuName);
    c->classExtra.assign(c->cbClsExtra, 0);
    c->atom = U().nextAtom++;
    c->platform = platform;
    WndClass* p = c.get();
    U().classes.push_back(std::move(c));
    return p;
}

// Registering a platform class again updates the record in place, so its atom and the class
// pointers held by existing windows stay valid. Those windows keep the procedure they copied at
// creation; windows made later take the new one.
ATOM UserRegisterPlatformClass(const WNDCLASS& wc) {
    if (WndClass* old = FindLocalClass(ClassNameOf(wc.lpszClassName).c_str(), true)) {
        old->style = wc.style;
        old->proc = wc.lpfnWndProc;
        old->cbWndExtra = std::max(0, wc.cbWndExtra);
        old->cursor = wc.hCursor;
        old->background = wc.hbrBackground;
        old->icon = wc.hIcon;
        return old->atom;
    }
    return AddClass(wc, true)->atom;
}

// Looks among the program's own classes first, so a program's class hides a platform class of the
// same name, then among the platform's, and last among those published by other instances. A
// published class is added to the local list as imported, so the next search finds it at once. If
// its procedure's name cannot be resolved here, the class counts as not found.
WndClass* UserFindClass(const char* name) {
    std::string n = ClassNameOf(name);
    if (WndClass* c = FindLocalClass(n.c_str(), false)) return c;
    if (WndClass* c = FindLocalClass(n.c_str(), true)) return c;
    SharedClassRecord rec{};
    if (!KernelLookupSharedClass(n.c_str(), &rec)) return nullptr;
    FARPROC proc = KernelFindExport(rec.procName);
    if (!proc) return nullptr;
    // hInstance stays 0 for an imported class, and CreateWindow then loads the class menu from the
    // creating instance.
    WNDCLASS wc{};
    wc.style = rec.style;
    wc.lpfnWndProc = reinterpret_cast<WNDPROCPTR>(proc);
    wc.cbClsExtra = rec.cbClsExtra;
    wc.cbWndExtra = rec.cbWndExtra;
    wc.hCursor = rec.cursorId ? CursorFromId(rec.cursorId) : HCURSOR(0);
    wc.hbrBackground = rec.backgroundStock >= 0
                           ? (HBRUSH)(uint16_t)GetStockObject(rec.backgroundStock)
                           : HBRUSH(0);
    // These pointers lead into the local record, which is enough because AddClass copies both
    // names.
    wc.lpszMenuName = rec.menuName[0] ? rec.menuName : nullptr;
    wc.lpszClassName = rec.className;
    WndClass* c = AddClass(wc, false);
    c->imported = true;
    return c;
}

ATOM RegisterClass(const WNDCLASS* wc) {
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName) return 0;
    std::string name = ClassNameOf(wc->lpszClassName);
    // The name has to fit the shared record with its terminating zero, so a length equal to the
    // field's size is refused already.
    if (name.empty() || name.size() >= sizeof(SharedClassRecord{}.className)) return 0;
    // Only the program's own classes are checked, so a program may register a name that the
    // platform uses as well.
    if (WndClass* old = FindLocalClass(name.c_str(), false)) {
        if (!old->imported) return 0; // registered already by this instance
        // A class taken from another instance is replaced by this instance's own.
        U().classes.erase(std::find_if(U().classes.begin(), U().classes.end(),
                                       [&](auto& c) { return c.get() == old; }));
    }
    WndClass* c = AddClass(*wc, false);
    // Other instances get the class by the exported name of its procedure, not by its address. A
    // class whose procedure has no export name is still registered, but is known to this instance
    // alone.
    if (const char* procName = KernelExportName(reinterpret_cast<FARPROC>(wc->lpfnWndProc))) {
        SharedClassRecord rec{};
        snprintf(rec.className, sizeof rec.className, "%s", c->name.c_str());
        snprintf(rec.procName, sizeof rec.procName, "%s", procName);
        rec.style = c->style;
        rec.cbClsExtra = c->cbClsExtra;
        rec.cbWndExtra = c->cbWndExtra;
        snprintf(rec.menuName, sizeof rec.menuName, "%s", c->menuName.c_str());
        rec.cursorId = CursorIdFromHandle(c->cursor);
        rec.backgroundStock = StockIndexOf(c->background);
        KernelPublishClass(rec);
    }
    return c->atom;
}

// Platform classes are passed over. A class with a live window is kept and the call fails, because
// each window holds a plain pointer to its class record.
BOOL UnregisterClass(LPCSTR className, HINSTANCE) {
    if (!className) return FALSE;
    std::string n = ClassNameOf(className);
    auto& cl = U().classes;
    for (auto it = cl.begin(); it != cl.end(); ++it) {
        if ((*it)->platform || !SameName((*it)->name, n.c_str())) continue;
        bool used = false;
        g_userWnds.ForEach([&](uint16_t, Wnd& w) { used |= w.cls == it->get(); });
        if (used) return FALSE;
        cl.erase(it);
        return TRUE;
    }
    return FALSE;
}

// The search is UserFindClass, so merely asking about a class can import it. The two names
// returned point into the class record and last no longer than that record does.
BOOL GetClassInfo(HINSTANCE, LPCSTR className, WNDCLASS* wc) {
    WndClass* c = className ? UserFindClass(className) : nullptr;
    if (!c || !wc) return FALSE;
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbClsExtra = c->cbClsExtra;
    wc->cbWndExtra = c->cbWndExtra;
    wc->hInstance = c->instance;
    wc->hIcon = c->icon;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    wc->lpszMenuName = c->menuName.empty() ? nullptr : c->menuName.c_str();
    wc->lpszClassName = c->name.c_str();
    return TRUE;
}

// Cuts the name to fit and always ends it with a zero, which the result does not count: "Button"
// into a buffer of 4 gives "But" and returns 3.
int GetClassName(HWND wnd, LPSTR buffer, int size) {
    Wnd* w = WndFromHandle(wnd);
    if (!w || !w->cls || !buffer || size <= 0) return 0;
    int n = std::min<int>(w->cls->name.size(), size - 1);
    memcpy(buffer, w->cls->name.data(), n);
    buffer[n] = 0;
    return n;
}

// ---- Lookup and tree --------------------------------------------------------------------------

Wnd* WndTopLevel(Wnd* w) {
    // Follows parent links only, so an owned window such as a dialog is its own top level. Gives
    // null for null, and also when a parent on the way no longer exists.
    while (w && w->parent)
        w = WndFromHandle(w->parent);
    return w;
}

HWND UserDesktopWindow() {
    return DesktopHwnd();
}
const std::vector<HWND>& UserTopLevels() {
    return U().topLevels;
}
int UserLiveWindowCount() {
    UserDesktopWindow(); // made on first use; it is not counted
    return g_userWnds.Live() - 1;
}

// Calls the window's procedure directly, and that procedure may destroy any window, this one
// included. After a send, a caller must look its Wnd pointer up again from the handle before using
// it. The result is 0 when the window is gone or has no procedure, which for WM_NCCREATE means
// failure.
LRESULT WndSend(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Wnd* w = WndFromHandle(hwnd);
    if (!w || !w->proc) return 0;
    return w->proc(hwnd, message, wParam, lParam);
}

// A window is not its own descendant, and owner links do not count. Callers that mean "this window
// or one inside it" compare the handles as well.
bool UserIsDescendant(HWND parent, HWND wnd) {
    Wnd* w = WndFromHandle(wnd);
    while (w && w->parent) {
        if (w->parent == parent) return true;
        w = WndFromHandle(w->parent);
    }
    return false;
}

void UserRemoveTopLevel(HWND hwnd) {
    RemoveFromList(U().topLevels, hwnd);
    UserForgetVisibility(hwnd);
}

// Moves a child to the front of its parent's children, and a top-level window to the front of the
// z-order together with the windows it owns.
void UserBringToTop(Wnd* w) {
    if (!w) return;
    std::vector<HWND>& list = w->parent ? WndFromHandle(w->parent)->children : U().topLevels;
    RemoveFromList(list, w->hwnd);
    list.insert(list.begin(), w->hwnd);
    if (w->parent) return;
    // Owned windows (dialogs, message boxes) stay above their owner.
    std::vector<HWND> owned;
    // Gathered into a list of their own first, since the loop below reorders the top-level list.
    for (HWND h : U().topLevels)
        if (Wnd* o = WndFromHandle(h); o && o->owner == w->hwnd) owned.push_back(h);
    // Going backwards keeps the owned windows in their order. With D1 and D2 owned by B, the list
    // D1, D2, A, B is B, D1, D2, A by now; putting D2 in front and then D1 gives D1, D2, B, A.
    for (auto it = owned.rbegin(); it != owned.rend(); ++it) {
        RemoveFromList(U().topLevels, *it);
        U().topLevels.insert(U().topLevels.begin(), *it);
    }
}

BOOL IsWindow(HWND wnd) {
    return WndFromHandle(wnd) != nullptr || (wnd && wnd == DesktopHwnd());
}

// For a window that is not a child this is its owner, or 0 when it has none.
HWND GetParent(HWND wnd) {
    Wnd* w = WndFromHandle(wnd);
    if (!w) return 0;
    return w->isChild() ? w->parent : w->owner;
}

// Searches direct children only and returns the first match in their order. Ids compare by their
// low 16 bits, so -1 finds a child whose id is stored as 65535.
HWND GetDlgItem(HWND dialog, int id) {
    Wnd* w = WndFromHandle(dialog);
    if (!w) return 0;
    for (HWND c : w->children)
        if (Wnd* cw = WndFromHandle(c); cw && (uint16_t)cw->id == (uint16_t)id) return c;
    return 0;
}

int GetDlgCtrlID(HWND wnd) {
    Wnd* w = WndFromHandle(wnd);
    return w && w->isChild() ? w->id : 0;
}

BOOL IsChild(HWND parent, HWND wnd) {
    return parent && UserIsDescendant(parent, wnd);
}

HWND GetWindow(HWND wnd, UINT relation) {
    Wnd* w = WndFromHandle(wnd);
    if (!w) {
        // The desktop is not found by WndFromHandle, so its one supported relation is answered
        // here: its first child is the topmost top-level window.
        if (wnd == DesktopHwnd() && relation == GW_CHILD)
            return U().topLevels.empty() ? HWND(0) : U().topLevels.front();
        return 0;
    }
    if (relation == GW_CHILD) return w->children.empty() ? HWND(0) : w->children.front();
    if (relation == GW_OWNER) return w->isChild() ? HWND(0) : w->owner;
    // Siblings are the parent's children, or all top-level windows when there is no parent. Both
    // lists run from first to last, so GW_HWNDNEXT goes down the z-order of the top-levels.
    const std::vector<HWND>& list = w->parent ? WndFromHandle(w->parent)->children : U().topLevels;
    auto it = std::find(list.begin(), list.end(), wnd);
    if (it == list.end()) return 0;
    switch (relation) {
    case GW_HWNDFIRST: return list.front();
    case GW_HWNDLAST: return list.back();
    case GW_HWNDNEXT: return it + 1 == list.end() ? HWND(0) : *(it + 1);
    case GW_HWNDPREV: return it == list.begin() ? HWND(0) : *(it - 1);
    }
    return 0;
}

HWND GetDesktopWindow(void) {
    return DesktopHwnd();
}

// ---- Creation ---------------------------------------------------------------------------------

HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) {
    // The record goes into the handle table and the tree before any message is sent, so the
    // procedure can already use the handle in WM_NCCREATE. Then come placing, WM_NCCREATE,
    // WM_CREATE and showing. Each step that may run the program's code is followed by a new
    // lookup, and the call returns 0 if the window did not survive it.
    WndClass* cls = className ? UserFindClass(className) : nullptr;
    if (!cls) return 0;
    Wnd* parentWnd = WndFromHandle(parent);
    bool child = (style & WS_CHILD) != 0;
    if (child && !parentWnd) return 0;

    auto rec = std::make_unique<Wnd>();
    Wnd* w = rec.get();
    w->cls = cls;
    // These three bits are held back until the window has been created; ShowWindow applies them at
    // the end. The CREATESTRUCT still carries the style as the caller gave it.
    w->style = style & ~(WS_VISIBLE | WS_MINIMIZE | WS_MAXIMIZE);
    w->proc = cls->proc;
    w->instance = instance;
    w->extra.assign(cls->cbWndExtra, 0);
    HWND hwnd = g_userWnds.Add(std::move(rec));
    if (!hwnd) return 0;
    w->hwnd = hwnd;

    if (child) {
        w->parent = parent;
        // For a child the menu argument is its control id, of which 16 bits are kept.
        w->id = (uint16_t)menu;
        parentWnd->children.push_back(hwnd);
        UserLayoutChanged();
    } else {
        // The owner is always a top-level window: if the caller names a control as the parent, the
        // window holding that control becomes the owner.
        if (parentWnd) w->owner = WndTopLevel(parentWnd)->hwnd;
        w->menu = menu;
        // The class menu is used only when the caller passed none. It comes from the instance that
        // registered the class, or from the creating instance when the class names none.
        if (!w->menu && !cls->menuName.empty() && (style & WS_CHILD) == 0)
            w->menu = MenuHookLoadClassMenu(cls->instance ? cls->instance : instance,
                                            cls->menuName.c_str());
        // Below its owned windows, above everything else.
        U().topLevels.insert(U().topLevels.begin(), hwnd);
        // Raising the owner takes it and its owned windows above the other top-levels; raising the
        // new window after that leaves it in front of them.
        if (w->owner) UserBringToTop(WndFromHandle(w->owner)), UserBringToTop(w);
    }

    // Place it: CW_USEDEFAULT in any of the four takes the system's choice for that value.
    if (!child) {
        RECT work = UserDefaultWorkArea();
        // Three quarters of the work area: 1024 x 768 gives 768 x 576. Settled before the
        // position, which is chosen for the final width and height.
        if (width == CW_USEDEFAULT) width = RectW(work) * 3 / 4;
        if (height == CW_USEDEFAULT) height = RectH(work) * 3 / 4;
        if (x == CW_USEDEFAULT || y == CW_USEDEFAULT) {
            POINT p = UserDefaultPosition(w, SIZE{width, height});
            if (x == CW_USEDEFAULT) x = p.x;
            if (y == CW_USEDEFAULT) y = p.y;
            w->defaultPlaced = true;
            w->defaultOrigin = POINT{x, y};
        }
    } else {
        // The system places only top-level windows; a child's default values are all 0.
        if (x == CW_USEDEFAULT) x = 0;
        if (y == CW_USEDEFAULT) y = 0;
        if (width == CW_USEDEFAULT) width = 0;
        if (height == CW_USEDEFAULT) height = 0;
    }
    if (!child && WndUsesMinMax(w)) {
        MINMAXINFO mm = WndMinMax(w);
        // The window may be gone once WndMinMax returns, so the handle is checked before w is used
        // again.
        if (!WndFromHandle(hwnd)) return 0;
        // The upper bound is raised to the lower one where needed, since std::clamp requires them
        // in order. With a minimum of 200 and a maximum of 150, each width becomes 200.
        width = std::clamp(width, (int)mm.ptMinTrackSize.x,
                           std::max(mm.ptMinTrackSize.x, mm.ptMaxTrackSize.x));
        height = std::clamp(height, (int)mm.ptMinTrackSize.y,
                            std::max(mm.ptMinTrackSize.y, mm.ptMaxTrackSize.y));
    }
    // A negative width or height counts as 0. The client area is worked out from this rectangle,
    // so the rectangle has to be set first.
    w->rect = RECT{x, y, x + std::max(0, width), y + std::max(0, height)};
    w->restored = w->rect;
    w->client = WndNcLayout(w).client;
    UserLayoutChanged();
    if (!child) WndEnsureSurface(w);

    // Position and size are the final numbers, with CW_USEDEFAULT already resolved, while the
    // parent, the names and the style are passed on as the caller gave them.
    CREATESTRUCT cs{};
    cs.lpCreateParams = param;
    cs.hInstance = instance;
    cs.hMenu = child ? menu : w->menu;
    cs.hwndParent = parent;
    cs.cx = width;
    cs.cy = height;
    cs.x = x;
    cs.y = y;
    cs.style = (LONG)style;
    cs.lpszName = windowName;
    cs.lpszClass = className;
    // A result of 0 refuses the window. The procedure may have destroyed it already, hence the
    // check before DestroyWindow.
    if (!WndSend(hwnd, WM_NCCREATE, 0, (LPARAM)&cs)) {
        if (WndFromHandle(hwnd)) DestroyWindow(hwnd);
        return 0;
    }
    if (!(w = WndFromHandle(hwnd))) return 0;
    // Laid out again because the procedure may have changed the style or the menu while handling
    // WM_NCCREATE.
    w->client = WndNcLayout(w).client;
    UserLayoutChanged();
    // Here -1 refuses the window; any other result, 0 included, accepts it.
    if (WndSend(hwnd, WM_CREATE, 0, (LPARAM)&cs) == -1) {
        if (WndFromHandle(hwnd)) DestroyWindow(hwnd);
        return 0;
    }
    if (!(w = WndFromHandle(hwnd))) return 0;

    // Minimized wins over maximized when both are asked for. A maximized window is shown even
    // without WS_VISIBLE, and a visible child is shown without being activated.
    if (style & WS_MINIMIZE)
        ShowWindow(hwnd, (style & WS_VISIBLE) ? SW_SHOWMINNOACTIVE : SW_MINIMIZE);
    else if (style & WS_MAXIMIZE)
        ShowWindow(hwnd, SW_SHOWMAXIMIZED);
    else if (style & WS_VISIBLE)
        ShowWindow(hwnd, child ? SW_SHOWNA : SW_SHOWNORMAL);
    if (!WndFromHandle(hwnd)) return 0;
    return hwnd;
}

// ---- Destruction ------------------------------------------------------------------------------

void UserFocusLost(Wnd* w) {
    // Capture is dropped without a message. The focus is cleared before WM_KILLFOCUS goes out, so
    // GetFocus returns 0 inside that handler, and a focus the handler sets is not overwritten
    // here.
    UserState& u = U();
    if (u.capture && (u.capture == w->hwnd || UserIsDescendant(w->hwnd, u.capture))) u.capture = 0;
    if (u.focus && (u.focus == w->hwnd || UserIsDescendant(w->hwnd, u.focus))) {
        HWND old = u.focus;
        u.focus = 0;
        WndSend(old, WM_KILLFOCUS, 0, 0);
    }
}

namespace {

void DestroyTree(Wnd* w) {
    HWND hwnd = w->hwnd;
    // Set before the first message, so that a DestroyWindow call on this window from one of its
    // own handlers returns FALSE instead of starting over.
    w->destroying = true;
    WndSend(hwnd, WM_DESTROY, 0, 0);
    // Children after their parent, each with its own WM_DESTROY ... WM_NCDESTROY.
    while ((w = WndFromHandle(hwnd)) && !w->children.empty()) {
        HWND c = w->children.front();
        Wnd* cw = WndFromHandle(c);
        // A handle without a window is taken out by hand; otherwise it would stay at the front and
        // the loop would not end. A live child removes itself from this list near the end of its
        // own DestroyTree.
        if (!cw) {
            RemoveFromList(w->children, c);
            UserLayoutChanged();
            continue;
        }
        DestroyTree(cw);
    }
    if (!(w = WndFromHandle(hwnd))) return;
    WndSend(hwnd, WM_NCDESTROY, 0, 0);
    if (!(w = WndFromHandle(hwnd))) return;
    // Cleared after the last message, so a timer set or a message posted by the WM_DESTROY or
    // WM_NCDESTROY handler goes too.
    UserState& u = U();
    u.timers.erase(std::remove_if(u.timers.begin(), u.timers.end(),
                                  [&](const TimerRec& t) { return t.hwnd == hwnd; }),
                   u.timers.end());
    u.posted.erase(std::remove_if(u.posted.begin(), u.posted.end(),
                                  [&](const MSG& m) { return m.hwnd == hwnd; }),
                   u.posted.end());
    u.inputMsgs.erase(std::remove_if(u.inputMsgs.begin(), u.inputMsgs.end(),
                                     [&](const MSG& m) { return m.hwnd == hwnd; }),
                      u.inputMsgs.end());
    if (u.focus == hwnd) u.focus = 0;
    if (u.capture == hwnd) u.capture = 0;
    if (u.active == hwnd) u.active = 0;
    if (u.lastDownWnd == hwnd) u.lastDownWnd = 0;
    if (w->parent) {
        if (Wnd* p = WndFromHandle(w->parent)) RemoveFromList(p->children, hwnd);
    } else {
        UserRemoveTopLevel(hwnd);
        UserForgetWindowDCs(hwnd);
        // Always: DestroyWindow hides a shown window first, and a hidden window is still known
        // to the display, with its pixels (and on X11 its window); it ignores one it never saw.
        Display()->WindowDestroy(hwnd);
        if (w->menu) MenuHookWindowDestroyed(hwnd, w->menu);
    }
    UserLayoutChanged();
    // Comes last: the steps above still need the record and a handle that resolves. w must not be
    // used after this.
    g_userWnds.Remove(hwnd);
}

} // namespace

BOOL DestroyWindow(HWND hwnd) {
    Wnd* w = WndFromHandle(hwnd);
    if (!w || w->destroying) return FALSE;
    // Owned windows go first.
    for (;;) {
        // Searched afresh each round, because destroying one window runs handlers that can change
        // the list. Windows already being destroyed are skipped, since DestroyWindow refuses them
        // and the loop would find them forever.
        HWND owned = 0;
        for (HWND h : U().topLevels)
            if (Wnd* o = WndFromHandle(h); o && o->owner == hwnd && !o->destroying) owned = h;
        if (!owned) break;
        DestroyWindow(owned);
    }
    // The handlers of the owned windows may have destroyed this one as well, which counts as
    // success.
    if (!(w = WndFromHandle(hwnd))) return TRUE;
    if (w->visible()) {
        if (w->parent) {
            // The parent repaints where the child was.
            w->style &= ~WS_VISIBLE;
            UserLayoutChanged();
            if (Wnd* p = WndFromHandle(w->parent)) {
                RECT r = OffsetR(w->rect, -p->client.left, -p->client.top);
                r = w->rect;
                WndInvalidate(p, &r, true);
            }
        } else {
            w->style &= ~WS_VISIBLE;
            UserLayoutChanged();
            if (w->shownOnDisplay) Display()->WindowHide(hwnd);
            w->shownOnDisplay = false;
        }
    }
    if (!w->parent && U().active == hwnd) {
        // Cleared before the messages go out, so a handler that calls GetActiveWindow no longer
        // gets this window.
        U().active = 0;
        w->ncActive = false;
        WndSend(hwnd, WM_NCACTIVATE, FALSE, 0);
        WndSend(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
        if (!(w = WndFromHandle(hwnd))) return TRUE;
    }
    UserFocusLost(w);
    if (!(w = WndFromHandle(hwnd))) return TRUE;
    // Read now, since w no longer points to a window after DestroyTree.
    bool wasTop = !w->parent;
    DestroyTree(w);
    // The next window is activated only if no handler has activated one in the meantime.
    if (wasTop && !U().active) UserActivateNext(hwnd);
    return TRUE;
}

void UserDestroyAllWindows() {
    // DestroyWindow may take several windows off the list, so the front is read anew each time. A
    // handle it refuses is removed by hand, or the loop would not end.
    while (!U().topLevels.empty()) {
        HWND h = U().topLevels.front();
        if (!DestroyWindow(h)) UserRemoveTopLevel(h);
    }
}

// ---- Words, longs, procedures -----------------------------------------------------------------

// A word or a long of the window's extra bytes (cbWndExtra); false outside them.
template <class T> static bool ReadExtra(const Wnd* w, int index, T* value) {
    // The whole value has to lie inside the extra bytes: with 6 of them a 4-byte long fits at
    // index 2 (2 + 4 = 6) but not at 3. Copied with memcpy because the index need not be aligned.
    if (index < 0 || index + (int)sizeof(T) > (int)w->extra.size()) return false;
    memcpy(value, &w->extra[index], sizeof(T));
    return true;
}
template <class T> static bool WriteExtra(Wnd* w, int index, T value) {
    if (index < 0 || index + (int)sizeof(T) > (int)w->extra.size()) return false;
    memcpy(&w->extra[index], &value, sizeof(T));
    return true;
}

LONG GetWindowLong(HWND wnd, int index) {
    Wnd* w = WndFromHandle(wnd);
    if (!w) return 0;
    switch (index) {
    case GWL_WNDPROC: return (LONG)(intptr_t)w->proc;
    case GWL_STYLE: return (LONG)(DWORD)w->style;
    case GWL_EXSTYLE: return (LONG)(DWORD)w->exStyle;
    }
    // The remaining negative indexes are words, widened with their sign: 0xFFFF comes back as -1.
    if (index < 0) return (LONG)(int16_t)GetWindowWord(wnd, index);
    bool isDialog = false;
    // For an index of 0 or more the dialog code is asked first; the extra bytes are used only if
    // it does not claim the index.
    LONG dv = DialogGetLong(wnd, index, &isDialog);
    if (isDialog) return dv;
    int32_t low;
    if (!ReadExtra(w, index, &low)) return 0;
    // The extra bytes hold just the low 32 bits of a long, and wideLongs keeps the full value
    // where that is not enough. The full value counts only while its low half still matches the
    // bytes. After 0x100000005 is stored, the bytes hold 5 and the full value is returned; if
    // SetWindowWord then changes them to 7, the result is 7.
    for (auto& [off, v] : w->wideLongs)
        if (off == index && (int32_t)v == low) return v;
    return low;
}

LONG SetWindowLong(HWND wnd, int index, LONG value) {
    Wnd* w = WndFromHandle(wnd);
    if (!w) return 0;
    // Read before anything is written, as the old value is the result.
    LONG old = GetWindowLong(wnd, index);
    switch (index) {
    case GWL_WNDPROC: w->proc = reinterpret_cast<WNDPROCPTR>((intptr_t)value); return old;
    case GWL_STYLE: {
        // These bits mirror state that other calls manage, so the caller's values for them are
        // ignored: clearing WS_VISIBLE here does not hide the window.
        DWORD keep = w->style & (WS_VISIBLE | WS_CHILD | WS_MINIMIZE | WS_MAXIMIZE | WS_DISABLED);
        w->style =
            ((DWORD)value & ~(WS_VISIBLE | WS_CHILD | WS_MINIMIZE | WS_MAXIMIZE | WS_DISABLED)) |
            keep;
        UserLayoutChanged();
        WndRecalcFrame(w);
        return old;
    }
    case GWL_EXSTYLE:
        w->exStyle = (DWORD)value;
        UserLayoutChanged();
        WndRecalcFrame(w);
        return old;
    }
    if (index < 0) return (LONG)SetWindowWord(wnd, index, (WORD)value);
    bool isDialog = false;
    LONG dv = DialogSetLong(wnd, index, value, &isDialog);
    if (isDialog) return dv;
    int32_t low = (int32_t)value;
    if (!WriteExtra(w, index, low)) return 0;
    auto it = std::find_if(w->wideLongs.begin(), w->wideLongs.end(),
                           [&](auto& p) { return p.first == index; });
    // A value that fits 32 bits needs no entry, and one left from an earlier wide value is
    // dropped. Otherwise the entry for this index is replaced or added, so there is at most one
    // per index.
    if ((LONG)low == value) {
        if (it != w->wideLongs.end()) w->wideLongs.erase(it);
    } else if (it != w->wideLongs.end()) {
        it->second = value;
    } else {
        w->wideLongs.emplace_back(index, value);
    }
    return old;
}

WORD GetWindowWord(HWND wnd, int index) {
    Wnd* w = WndFromHandle(wnd);
    if (!w) return 0;
    switch (index) {
    case GWW_HINSTANCE: return (WORD)w->instance;
    case GWW_HWNDPARENT: return (WORD)(w->isChild() ? w->parent : w->owner);
    case GWW_ID: return (WORD)w->id;
    }
    WORD v;
    // An index outside the extra bytes, including a negative one not handled above, gives 0.
    return ReadExtra(w, index, &v) ? v : 0;
}

WORD SetWindowWord(HWND wnd, int index, WORD value) {
    Wnd* w = WndFromHandle(wnd);
    if (!w) return 0;
    WORD old = GetWindowWord(wnd, index);
    switch (index) {
    case GWW_HINSTANCE: w->instance = value; return old;
    case GWW_ID: w->id = value; return old;
    // Changes the owner of a window that is not a child. A child's parent stays as it is, since
    // the parent's list of children would have to change with it.
    case GWW_HWNDPARENT:
        if (!w->isChild()) w->owner = value;
        return old;
    }
    WriteExtra(w, index, value);
    return old;
}

LRESULT CallWindowProc(FARPROC proc, HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!proc) return 0;
    return reinterpret_cast<WNDPROCPTR>(proc)(wnd, message, wParam, lParam);
}

// ---- Texts ------------------------------------------------------------------------------------

int GetWindowText(HWND wnd, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // Emptied first, so the caller has a valid string even if the window is missing or its
    // procedure writes nothing.
    buffer[0] = 0;
    if (!WndFromHandle(wnd)) return 0;
    // The size is limited to what 16 bits can hold: 70000 is passed on as 65535.
    return (int)WndSend(wnd, WM_GETTEXT, (WPARAM)std::min(size, 0xFFFF), (LPARAM)buffer);
}

void SetWindowText(HWND wnd, LPCSTR text) {
    if (!WndFromHandle(wnd)) return;
    WndSend(wnd, WM_SETTEXT, 0, (LPARAM)(text ? text : ""));
}

int GetWindowTextLength(HWND wnd) {
    if (!WndFromHandle(wnd)) return 0;
    return (int)WndSend(wnd, WM_GETTEXTLENGTH, 0, 0);
}

// ---- Enabled state, activation, focus, capture ------------------------------------------------

BOOL EnableWindow(HWND wnd, BOOL enable) {
    Wnd* w = WndFromHandle(wnd);
    if (!w) return FALSE;
    // The result tells whether the window was disabled before the call, not whether the call
    // succeeded. WM_ENABLE is sent only when the state really changes.
    bool wasDisabled = !w->enabled();
    if (enable && wasDisabled) {
        w->style &= ~WS_DISABLED;
        WndSend(wnd, WM_ENABLE, TRUE, 0);
    } else if (!enable && !wasDisabled) {
        w->style |= WS_DISABLED;
        UserState& u = U();
        // Taking the focus away sends WM_KILLFOCUS, whose handler may destroy the window; hence
        // the lookup before WM_ENABLE.
        if (u.focus == wnd || UserIsDescendant(wnd, u.focus)) SetFocus(0);
        if (u.capture == wnd) u.capture = 0;
        if (WndFromHandle(wnd)) WndSend(wnd, WM_ENABLE, FALSE, 0);
    }
    return wasDisabled;
}

BOOL IsWindowEnabled(HWND wnd) {
    Wnd* w = WndFromHandle(wnd);
    // Looks at the window's own state only; a disabled parent does not count, unlike in
    // IsWindowVisible, where each ancestor must be visible too.
    return w && w->enabled();
}

BOOL IsWindowVisible(HWND wnd) {
    Wnd* w = WndFromHandle(wnd);
    while (w) {
        if (!w->visible()) return FALSE;
        if (!w->parent) return TRUE;
        w = WndFromHandle(w->parent);
    }
    return FALSE;
}

BOOL IsIconic(HWND wnd) {
    Wnd* w = WndFromHandle(wnd);
    return w && w->iconic;
}

BOOL IsZoomed(HWND wnd) {
    Wnd* w = WndFromHandle(wnd);
    return w && w->zoomed;
}

void UserSetActive(HWND hwnd, int how) {
    UserState& u = U();
    if (u.active == hwnd) return;
    HWND old = u.active;
    Wnd* ow = WndFromHandle(old);
    Wnd* nw = WndFromHandle(hwnd);
    if (ow) {
        // The old window loses focus and capture first, then hears of its deactivation, and only
        // then does the active window change. GetActiveWindow therefore still returns the old one
        // in these handlers.
        UserFocusLost(ow);
        if ((ow = WndFromHandle(old))) {
            ow->ncActive = false;
            WndSend(old, WM_NCACTIVATE, FALSE, 0);
            WndSend(old, WM_ACTIVATE, WA_INACTIVE, MAKELONG(hwnd, ow->iconic));
        }
    }
    u.active = hwnd;
    // The new window may be 0, or have been destroyed by a handler of the old one; then no window
    // is active.
    if (!(nw = WndFromHandle(hwnd))) {
        u.active = 0;
        return;
    }
    UserBringToTop(nw);
    nw->ncActive = true;
    WndSend(hwnd, WM_NCACTIVATE, TRUE, 0);
    if ((nw = WndFromHandle(hwnd)))
        WndSend(hwnd, WM_ACTIVATE, how, MAKELONG(WndFromHandle(old) ? old : HWND(0), nw->iconic));
}

void UserActivateNext(HWND leaving) {
    // The list runs from the top down, so the highest suitable window gets activated. If none is
    // suitable, no window becomes active.
    for (HWND h : U().topLevels) {
        Wnd* w = WndFromHandle(h);
        if (h == leaving || !w || !w->visible() || !w->enabled() || w->iconic) continue;
        if ((w->style & WS_POPUP) && !(w->style & WS_CAPTION)) continue;
        UserSetActive(h, WA_ACTIVE);
        // Must return here: activating a window reorders the list being walked.
        return;
    }
}

HWND SetActiveWindow(HWND wnd) {
    HWND old = U().active;
    // A child stands for its top-level window. If that is hidden or missing, nothing changes; in
    // each case the result is the window that was active before.
    Wnd* w = WndTopLevel(WndFromHandle(wnd));
    if (!w || !w->visible()) return old;
    UserSetActive(w->hwnd, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow(void) {
    return U().active;
}

HWND SetFocus(HWND wnd) {
    UserState& u = U();
    HWND old = u.focus;
    if (wnd) {
        Wnd* w = WndFromHandle(wnd);
        if (!w) return 0;
        Wnd* top = WndTopLevel(w);
        // Inside an iconic window no child can take the focus, but the iconic window itself can.
        if (top->iconic && top != w) return old;
        if (u.active != top->hwnd) {
            UserSetActive(top->hwnd, WA_ACTIVE);
            // Activation sends messages whose handlers may move the focus, so the old focus is
            // read again before it is told about its loss.
            old = u.focus;
            if (!WndFromHandle(wnd)) return old;
        }
    }
    if (old == wnd) return old;
    if (old && WndFromHandle(old)) WndSend(old, WM_KILLFOCUS, wnd, 0);
    // The WM_KILLFOCUS handler may have destroyed the window that was to get the focus; then no
    // window has it.
    u.focus = WndFromHandle(wnd) ? wnd : HWND(0);
    if (u.focus) WndSend(wnd, WM_SETFOCUS, WndFromHandle(old) ? old : HWND(0), 0);
    return old;
}

HWND GetFocus(void) {
    return U().focus;
}

HWND SetCapture(HWND wnd) {
    HWND old = U().capture;
    // A handle that names no window releases the capture. The window that loses it gets no
    // message.
    U().capture = WndFromHandle(wnd) ? wnd : HWND(0);
    return old;
}

void ReleaseCapture(void) {
    U().capture = 0;
}
HWND GetCapture(void) {
    return U().capture;
}

// ---- Tests ------------------------------------------------------------------------------------

void UserResetForTests() {
    UserState& u = U();
    g_userCheckKeptClips = true;
    bool wasUnwinding = u.unwinding;
    u.unwinding = false;
    // Comes before the clearing below, because the handlers it runs may still post messages, set
    // timers or move the focus.
    UserDestroyAllWindows();
    u.unwinding = wasUnwinding;
    u.timers.clear();
    u.posted.clear();
    UserPaintMayBePending(nullptr);
    u.input.clear();
    u.inputMsgs.clear();
    u.quit = false;
    u.quitCode = 0;
    u.timerLimit = 16;
    u.focus = u.active = u.capture = 0;
    memset(u.keySync, 0, sizeof u.keySync);
    memset(u.keyAsync, 0, sizeof u.keyAsync);
    u.altAlone = false;
    u.cursorPos = POINT{};
    u.cursorId = 0;
    u.cursor = 0;
    u.lastDownButton = -1;
    u.lastDownWnd = 0;
    u.lastKeyMsg = MSG{};
    u.cascade = 0;
    u.lastInputMs = platform_clock::MonotonicMs(); // a test starts as the program does
    u.tracker = nullptr;
    // Possible only now that the windows are gone, since they point to their classes. Imported
    // classes go along with the program's own; platform classes stay registered.
    u.classes.erase(
        std::remove_if(u.classes.begin(), u.classes.end(), [](auto& c) { return !c->platform; }),
        u.classes.end());
    u.unwinding = false;
    g_userIdleHook = nullptr;
    g_userMessageBoxHook = nullptr;
}
