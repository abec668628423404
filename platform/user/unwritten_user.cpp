// Placeholders for the window core calls not written yet (weak; the real ones win). Temporary.
#include <vector>
#include "user/wnd.h"
#include <cstdio>
#include <cstdlib>
// Lets the program link while parts of the window core have no definition elsewhere. Every
// function here reports its own name on stderr and aborts, so a call that reaches one stops at
// once instead of going on with a made-up result; the returns after it are never reached and only
// satisfy the signatures. The linker drops a weak definition when an ordinary one with the same
// mangled name is linked in. The parameter types must therefore match exactly, or both stay and
// callers built against this signature still abort.
static void Unwritten(const char* name) { std::fprintf(stderr, "platform: %s is not written yet\n", name); std::abort(); }
__attribute__((weak)) ATOM UserRegisterPlatformClass(const WNDCLASS& wc) { Unwritten("UserRegisterPlatformClass"); return {}; }
__attribute__((weak)) WndClass* UserFindClass(const char* name) { Unwritten("UserFindClass"); return {}; }
// Aborts for any handle, 0 included. Callers such as those in paint.cpp expect null for a window
// that is gone, so nothing that looks up a window can run on this one.
__attribute__((weak)) Wnd* WndFromHandle(HWND hwnd) { Unwritten("WndFromHandle"); return {}; }
__attribute__((weak)) Wnd* WndTopLevel(Wnd* w) { Unwritten("WndTopLevel"); return {}; }
__attribute__((weak)) HWND UserDesktopWindow() { Unwritten("UserDesktopWindow"); return {}; }
// A reference has to be bound to something that outlives the call, hence the static empty vector
// in place of the {} used elsewhere.
__attribute__((weak)) const std::vector<HWND>& UserTopLevels() { static std::vector<HWND> none; Unwritten("UserTopLevels"); return none; }
__attribute__((weak)) int UserLiveWindowCount() { Unwritten("UserLiveWindowCount"); return {}; }
__attribute__((weak)) LRESULT WndSend(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) { Unwritten("WndSend"); return {}; }
__attribute__((weak)) POINT WndScreenOrigin(const Wnd* w) { Unwritten("WndScreenOrigin"); return {}; }
__attribute__((weak)) POINT WndClientScreenOrigin(const Wnd* w) { Unwritten("WndClientScreenOrigin"); return {}; }
__attribute__((weak)) POINT WndClientToSurface(const Wnd* w) { Unwritten("WndClientToSurface"); return {}; }
__attribute__((weak)) POINT WndWindowToSurface(const Wnd* w) { Unwritten("WndWindowToSurface"); return {}; }
__attribute__((weak)) bool WndIsDrawable(const Wnd* w) { Unwritten("WndIsDrawable"); return {}; }
__attribute__((weak)) NcLayout WndNcLayout(const Wnd* w) { Unwritten("WndNcLayout"); return {}; }
__attribute__((weak)) void WndRecalcFrame(Wnd* w) { Unwritten("WndRecalcFrame"); }
__attribute__((weak)) void WndInvalidateFrame(Wnd* w) { Unwritten("WndInvalidateFrame"); }
__attribute__((weak)) void WndPaintFrameNow(Wnd* w) { Unwritten("WndPaintFrameNow"); }
// paint.cpp defines this with the same parameters, so in a program linked with it that definition
// is the one called.
__attribute__((weak)) void WndInvalidate(Wnd* w, const RECT* rect, bool erase) { Unwritten("WndInvalidate"); }
__attribute__((weak)) HDC UserMakeDC(Wnd* w, bool client) { Unwritten("UserMakeDC"); return {}; }
__attribute__((weak)) void UserReleaseTargetDC(Wnd* w, HDC dc) { Unwritten("UserReleaseTargetDC"); }
__attribute__((weak)) void UserAddDamage(Wnd* top, const RECT& surfaceRect) { Unwritten("UserAddDamage"); }
__attribute__((weak)) void UserFlushDamage() { Unwritten("UserFlushDamage"); }
__attribute__((weak)) bool UserModalStep() { Unwritten("UserModalStep"); return {}; }
__attribute__((weak)) bool UserUnwinding() { Unwritten("UserUnwinding"); return {}; }
__attribute__((weak)) void UserSetUnwinding(bool on) { Unwritten("UserSetUnwinding"); }
__attribute__((weak)) bool UserPeekNoQuit(MSG* msg) { Unwritten("UserPeekNoQuit"); return {}; }
__attribute__((weak)) bool UserQuitPending(int* code) { Unwritten("UserQuitPending"); return {}; }
__attribute__((weak)) int64_t UserNextTimerDeadline() { Unwritten("UserNextTimerDeadline"); return {}; }
__attribute__((weak)) POINT UserCursorPos() { Unwritten("UserCursorPos"); return {}; }
__attribute__((weak)) int UserCurrentCursorId() { Unwritten("UserCurrentCursorId"); return {}; }
__attribute__((weak)) void UserSetTimerLimit(int limit) { Unwritten("UserSetTimerLimit"); }
__attribute__((weak)) int UserLiveTimerCount() { Unwritten("UserLiveTimerCount"); return {}; }
__attribute__((weak)) void UserResetForTests() { Unwritten("UserResetForTests"); }
// The hooks are data, so reading them does not abort: unless a strong definition replaces them
// they start null, and a caller must test them before calling. A variable's type is not part of
// its linker name, so a definition of another type would replace this one without an error.
__attribute__((weak)) bool (*g_userIdleHook)() = nullptr;
__attribute__((weak)) int (*g_userMessageBoxHook)(HWND, LPCSTR, LPCSTR, UINT) = nullptr;
// Starts at 0. Volatile sig_atomic_t is the type that the standard lets a signal handler assign
// while the main program reads it.
__attribute__((weak)) volatile std::sig_atomic_t g_userTerminateSignal = 0;
