// Placeholders for platform calls not written yet: each one reports itself and aborts.
// Weak, so the real definition wins wherever it exists. This file shrinks as the platform grows
// and goes away when it is empty.
#include <cstdio>
#include <cstdlib>
#include "win16.h"
#include "include/win16/kernel.h"
#include "include/win16/gdi.h"
#include "include/win16/user.h"
#include "gdi/gdi_internal.h"
#include "gdi/font_internal.h"
#include "gdi/surface.h"
#include "kernel/resource.h"
#include "kernel/clock.h"
#include "display/display.h"
#include "kernel/kernel_internal.h"
#include "user/input.h"

// Gives platform functions a fallback body, so a program can be linked and started before all of
// them exist. Each weak stub passes its own name to one shared helper, which prints it and ends
// the process, so the first call to a function with no other definition stops the run at a named
// place. The stubs share no state and need no order of calls. Their parameter types must stay
// equal to those in the headers: a changed type makes a separate overload, and the declared
// function loses its fallback.
static void Unwritten(const char* name) {
    // The message goes to stderr, which is unbuffered by default. That matters because abort need
    // not flush open streams, so a name printed to a buffered stdout could be lost with the
    // process.
    std::fprintf(stderr, "platform: %s is not written yet\n", name);
    // abort does not return, and it runs no destructors or atexit handlers. A test that reaches a
    // stub therefore ends the whole test process: later tests in it do not run, and the harness's
    // Stop does not get to remove its temporary drive folder.
    std::abort();
}

// system.cpp has an ordinary definition of this function, and the linker prefers it to the weak
// one whatever the order of the object files. Definitions kept in a static library need care: a
// linker does not normally fetch a library member just to replace a weak definition it already
// has. The return after Unwritten is not reached; it gives the compiler a value of whatever the
// return type is, zero or null for the plain types.
__attribute__((weak)) DWORD GetWinFlags(void) { Unwritten("GetWinFlags"); return {}; }
// The definition in system.cpp returns null for a null procedure and otherwise hands back the same
// pointer after counting it. The stub looks at no argument, so even a null procedure, which the
// real function accepts quietly, ends the process here.
__attribute__((weak)) FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance) { Unwritten("MakeProcInstance"); return {}; }
// A void stub has no return line. This function, MakeProcInstance and KernelLiveProcInstances work
// on the same counters in system.cpp, so they have to be replaced as a set; a real
// MakeProcInstance beside this stub would count instances that could not be released.
__attribute__((weak)) void FreeProcInstance(FARPROC proc) { Unwritten("FreeProcInstance"); }
// The result is a 32-bit count of milliseconds, which wraps after 4294967296 ms, about 49.7 days.
// Callers that measure a span should subtract two unsigned values, since the difference stays
// right across one wrap while a plain comparison does not.
__attribute__((weak)) DWORD GetTickCount(void) { Unwritten("GetTickCount"); return {}; }
__attribute__((weak)) int GetModuleFileName(HINSTANCE instance, LPSTR buffer, int size) { Unwritten("GetModuleFileName"); return {}; }
__attribute__((weak)) UINT GetWindowsDirectory(LPSTR buffer, UINT size) { Unwritten("GetWindowsDirectory"); return {}; }
__attribute__((weak)) UINT GetSystemDirectory(LPSTR buffer, UINT size) { Unwritten("GetSystemDirectory"); return {}; }
// The harness's TypeText does not depend on this function. It tests the lead byte ranges 0x81 to
// 0x9F and 0xE0 to 0xFC itself, so typing double-byte text in a test does not end here.
__attribute__((weak)) BOOL IsDBCSLeadByte(BYTE c) { Unwritten("IsDBCSLeadByte"); return {}; }
// The string stubs abort before they read or write through their pointers, so in a core dump the
// buffers still hold what the caller put there.
__attribute__((weak)) LPSTR lstrcpy(LPSTR dst, LPCSTR src) { Unwritten("lstrcpy"); return {}; }
__attribute__((weak)) LPSTR lstrcat(LPSTR dst, LPCSTR src) { Unwritten("lstrcat"); return {}; }
__attribute__((weak)) int lstrlen(LPCSTR s) { Unwritten("lstrlen"); return {}; }
__attribute__((weak)) int lstrcmp(LPCSTR a, LPCSTR b) { Unwritten("lstrcmp"); return {}; }
__attribute__((weak)) int lstrcmpi(LPCSTR a, LPCSTR b) { Unwritten("lstrcmpi"); return {}; }
__attribute__((weak)) LPSTR AnsiLower(LPSTR s) { Unwritten("AnsiLower"); return {}; }
__attribute__((weak)) LPSTR AnsiUpper(LPSTR s) { Unwritten("AnsiUpper"); return {}; }
// The parameter is const but the result is not, so a definition has to cast the const away to
// return a pointer into the caller's text. In double-byte text one step may cover two bytes, as
// TypeText in the harness does when it adds 2 for a lead byte with a trail byte.
__attribute__((weak)) LPSTR AnsiNext(LPCSTR current) { Unwritten("AnsiNext"); return {}; }
__attribute__((weak)) LPSTR AnsiPrev(LPCSTR start, LPCSTR current) { Unwritten("AnsiPrev"); return {}; }
// The extra arguments are not read, so no va_start is needed; a variadic function may ignore them.
// The ellipsis must stay in the signature, because without it this would be another overload and
// not the fallback for the declared function.
__attribute__((weak)) int wsprintf(LPSTR buffer, LPCSTR format, ...) { Unwritten("wsprintf"); return {}; }
// This differs from wsprintf by the size parameter and has a name of its own, so the linker
// resolves the two apart. A definition of one does not stop the other from aborting.
__attribute__((weak)) int wsprintfn(LPSTR buffer, int size, LPCSTR format, ...) { Unwritten("wsprintfn"); return {}; }
// For the calls that return a file handle, the value {} would be handle 0, not the usual failure
// value of -1. It is no error result that a caller could test, so these stubs rely on Unwritten
// not returning.
__attribute__((weak)) HFILE OpenFile(LPCSTR fileName, OFSTRUCT* of, UINT style) { Unwritten("OpenFile"); return {}; }
__attribute__((weak)) HFILE _lopen(LPCSTR path, int mode) { Unwritten("_lopen"); return {}; }
__attribute__((weak)) HFILE _lcreat(LPCSTR path, int attribute) { Unwritten("_lcreat"); return {}; }
// A count of 0 from a read normally means the end of the file. A stub that returned quietly would
// make a file look empty, while the abort shows that nothing was read at all.
__attribute__((weak)) UINT _lread(HFILE file, void* buffer, UINT count) { Unwritten("_lread"); return {}; }
__attribute__((weak)) UINT _lwrite(HFILE file, const void* buffer, UINT count) { Unwritten("_lwrite"); return {}; }
__attribute__((weak)) LONG _llseek(HFILE file, LONG offset, int origin) { Unwritten("_llseek"); return {}; }
// Zero is the usual success result of a close, so the unreachable {} here would read as success,
// unlike in the calls where zero means failure. The value does not carry one meaning through the
// list of stubs.
__attribute__((weak)) HFILE _lclose(HFILE file) { Unwritten("_lclose"); return {}; }
// The defaultValue argument is not used as a fallback here. A caller that would accept its default
// for an absent file or key is stopped too, which keeps an unwritten function from passing for a
// missing setting.
__attribute__((weak)) int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size, LPCSTR fileName) { Unwritten("GetPrivateProfileString"); return {}; }
__attribute__((weak)) UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName) { Unwritten("GetPrivateProfileInt"); return {}; }
__attribute__((weak)) BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) { Unwritten("WritePrivateProfileString"); return {}; }
__attribute__((weak)) int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size) { Unwritten("GetProfileString"); return {}; }
__attribute__((weak)) UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue) { Unwritten("GetProfileInt"); return {}; }
__attribute__((weak)) BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) { Unwritten("WriteProfileString"); return {}; }
// LoadString and ResFindString are separate symbols, and each is resolved on its own. A real
// resource lookup does not by itself make this call work; LoadString needs a definition too.
__attribute__((weak)) int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size) { Unwritten("LoadString"); return {}; }
// The answer is meant to come back through the pointer, as with the other void functions that take
// a structure to fill. The stub leaves the structure as it was, so a debugger stopped at the abort
// shows the caller's earlier contents and not a date.
__attribute__((weak)) void DosGetDate(DOSDATE* date) { Unwritten("DosGetDate"); }
__attribute__((weak)) void DosGetTime(DOSTIME* time) { Unwritten("DosGetTime"); }
__attribute__((weak)) int DosGetCurrentDrive(void) { Unwritten("DosGetCurrentDrive"); return {}; }
__attribute__((weak)) int DosSelectDrive(int drive) { Unwritten("DosSelectDrive"); return {}; }
__attribute__((weak)) int DosGetCurrentDirectory(int drive, LPSTR buffer) { Unwritten("DosGetCurrentDirectory"); return {}; }
__attribute__((weak)) int DosChangeDirectory(LPCSTR path) { Unwritten("DosChangeDirectory"); return {}; }
// The same {} serves the handle types in this list, whether a header declares them as integers or
// as pointers: it gives zero or null. The stubs thus need no edit when the underlying type of a
// handle changes.
__attribute__((weak)) HGDIOBJ GetStockObject(int object) { Unwritten("GetStockObject"); return {}; }
__attribute__((weak)) HPEN CreatePen(int style, int width, COLORREF color) { Unwritten("CreatePen"); return {}; }
__attribute__((weak)) HBRUSH CreateSolidBrush(COLORREF color) { Unwritten("CreateSolidBrush"); return {}; }
__attribute__((weak)) HBRUSH CreatePatternBrush(HBITMAP bitmap) { Unwritten("CreatePatternBrush"); return {}; }
// The usual contract returns the object that was selected before, and callers keep it to select it
// back later. A made-up null result would be stored and passed in again, so the failure would show
// far from its cause; the abort keeps it at the first call.
__attribute__((weak)) HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) { Unwritten("SelectObject"); return {}; }
__attribute__((weak)) BOOL DeleteObject(HGDIOBJ object) { Unwritten("DeleteObject"); return {}; }
__attribute__((weak)) BOOL UnrealizeObject(HGDIOBJ object) { Unwritten("UnrealizeObject"); return {}; }
__attribute__((weak)) int GetObject(HGDIOBJ object, int size, void* buffer) { Unwritten("GetObject"); return {}; }
__attribute__((weak)) HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) { Unwritten("CreateBitmap"); return {}; }
__attribute__((weak)) HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height) { Unwritten("CreateCompatibleBitmap"); return {}; }
__attribute__((weak)) HBITMAP CreateDIBitmap(HDC dc, const BITMAPINFOHEADER* header, DWORD init, const void* bits, const BITMAPINFO* info, UINT usage) { Unwritten("CreateDIBitmap"); return {}; }
__attribute__((weak)) HDC CreateCompatibleDC(HDC dc) { Unwritten("CreateCompatibleDC"); return {}; }
__attribute__((weak)) BOOL DeleteDC(HDC dc) { Unwritten("DeleteDC"); return {}; }
__attribute__((weak)) int SaveDC(HDC dc) { Unwritten("SaveDC"); return {}; }
__attribute__((weak)) BOOL RestoreDC(HDC dc, int saved) { Unwritten("RestoreDC"); return {}; }
__attribute__((weak)) int SetBkMode(HDC dc, int mode) { Unwritten("SetBkMode"); return {}; }
__attribute__((weak)) int GetBkMode(HDC dc) { Unwritten("GetBkMode"); return {}; }
__attribute__((weak)) COLORREF SetBkColor(HDC dc, COLORREF color) { Unwritten("SetBkColor"); return {}; }
__attribute__((weak)) COLORREF GetBkColor(HDC dc) { Unwritten("GetBkColor"); return {}; }
__attribute__((weak)) COLORREF SetTextColor(HDC dc, COLORREF color) { Unwritten("SetTextColor"); return {}; }
__attribute__((weak)) COLORREF GetTextColor(HDC dc) { Unwritten("GetTextColor"); return {}; }
// The result packs two 16-bit coordinates into one DWORD, with x in the low word and y in the high
// word, in the Windows 3 manner. GetBrushOrg and MoveTo have the same return type for the same
// reason.
__attribute__((weak)) DWORD SetBrushOrg(HDC dc, int x, int y) { Unwritten("SetBrushOrg"); return {}; }
__attribute__((weak)) DWORD GetBrushOrg(HDC dc) { Unwritten("GetBrushOrg"); return {}; }
__attribute__((weak)) int SetROP2(HDC dc, int mode) { Unwritten("SetROP2"); return {}; }
__attribute__((weak)) int SetPolyFillMode(HDC dc, int mode) { Unwritten("SetPolyFillMode"); return {}; }
// The previous position comes back packed into the DWORD: x 3 and y 5 give 0x00050003. Callers
// take it apart with LOWORD and HIWORD, so widening the return type or swapping the halves would
// break them without a compile error.
__attribute__((weak)) DWORD MoveTo(HDC dc, int x, int y) { Unwritten("MoveTo"); return {}; }
__attribute__((weak)) BOOL LineTo(HDC dc, int x, int y) { Unwritten("LineTo"); return {}; }
__attribute__((weak)) BOOL Rectangle(HDC dc, int left, int top, int right, int bottom) { Unwritten("Rectangle"); return {}; }
__attribute__((weak)) BOOL Polygon(HDC dc, const POINT* points, int count) { Unwritten("Polygon"); return {}; }
__attribute__((weak)) BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop) { Unwritten("PatBlt"); return {}; }
__attribute__((weak)) int FillRect(HDC dc, const RECT* rect, HBRUSH brush) { Unwritten("FillRect"); return {}; }
__attribute__((weak)) int FrameRect(HDC dc, const RECT* rect, HBRUSH brush) { Unwritten("FrameRect"); return {}; }
__attribute__((weak)) BOOL InvertRect(HDC dc, const RECT* rect) { Unwritten("InvertRect"); return {}; }
__attribute__((weak)) COLORREF GetPixel(HDC dc, int x, int y) { Unwritten("GetPixel"); return {}; }
__attribute__((weak)) COLORREF SetPixel(HDC dc, int x, int y, COLORREF color) { Unwritten("SetPixel"); return {}; }
// The destination comes first and the source later, and the two positions and the size are plain
// ints. The compiler cannot notice swapped coordinates, so a definition has to keep exactly this
// order.
__attribute__((weak)) BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, DWORD rop) { Unwritten("BitBlt"); return {}; }
__attribute__((weak)) BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY, int srcWidth, int srcHeight, DWORD rop) { Unwritten("StretchBlt"); return {}; }
__attribute__((weak)) int IntersectClipRect(HDC dc, int left, int top, int right, int bottom) { Unwritten("IntersectClipRect"); return {}; }
__attribute__((weak)) int ExcludeClipRect(HDC dc, int left, int top, int right, int bottom) { Unwritten("ExcludeClipRect"); return {}; }
__attribute__((weak)) int GetClipBox(HDC dc, RECT* rect) { Unwritten("GetClipBox"); return {}; }
__attribute__((weak)) HFONT CreateFontIndirect(const LOGFONT* logFont) { Unwritten("CreateFontIndirect"); return {}; }
__attribute__((weak)) BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count) { Unwritten("TextOut"); return {}; }
// The width is in the low word and the height in the high word, so a text 40 wide and 16 high
// gives 0x00100028. FontMeasure further down returns a SIZE instead, so a definition built on it
// has to pack the two numbers.
__attribute__((weak)) DWORD GetTextExtent(HDC dc, LPCSTR text, int count) { Unwritten("GetTextExtent"); return {}; }
__attribute__((weak)) BOOL GetTextMetrics(HDC dc, TEXTMETRIC* metrics) { Unwritten("GetTextMetrics"); return {}; }
__attribute__((weak)) int GetTextFace(HDC dc, int size, LPSTR face) { Unwritten("GetTextFace"); return {}; }
__attribute__((weak)) int EnumFonts(HDC dc, LPCSTR face, FONTENUMPROCPTR callback, LPARAM data) { Unwritten("EnumFonts"); return {}; }
__attribute__((weak)) int AddFontResource(LPCSTR fileName) { Unwritten("AddFontResource"); return {}; }
__attribute__((weak)) BOOL RemoveFontResource(LPCSTR fileOrFace) { Unwritten("RemoveFontResource"); return {}; }
__attribute__((weak)) int DrawText(HDC dc, LPCSTR text, int count, RECT* rect, UINT format) { Unwritten("DrawText"); return {}; }
__attribute__((weak)) ATOM RegisterClass(const WNDCLASS* wc) { Unwritten("RegisterClass"); return {}; }
__attribute__((weak)) BOOL UnregisterClass(LPCSTR className, HINSTANCE instance) { Unwritten("UnregisterClass"); return {}; }
__attribute__((weak)) BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* wc) { Unwritten("GetClassInfo"); return {}; }
__attribute__((weak)) int GetClassName(HWND wnd, LPSTR buffer, int size) { Unwritten("GetClassName"); return {}; }
// This is a real function with eleven parameters, where later Windows headers make the name a
// macro over CreateWindowEx. It can have a weak body and an address only as long as the header
// declares it as a function.
__attribute__((weak)) HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param) { Unwritten("CreateWindow"); return {}; }
__attribute__((weak)) BOOL DestroyWindow(HWND wnd) { Unwritten("DestroyWindow"); return {}; }
__attribute__((weak)) BOOL IsWindow(HWND wnd) { Unwritten("IsWindow"); return {}; }
__attribute__((weak)) HWND GetParent(HWND wnd) { Unwritten("GetParent"); return {}; }
__attribute__((weak)) HWND SetParent(HWND child, HWND newParent) { Unwritten("SetParent"); return {}; }
__attribute__((weak)) HWND GetDlgItem(HWND dialog, int id) { Unwritten("GetDlgItem"); return {}; }
__attribute__((weak)) int GetDlgCtrlID(HWND wnd) { Unwritten("GetDlgCtrlID"); return {}; }
__attribute__((weak)) BOOL IsChild(HWND parent, HWND wnd) { Unwritten("IsChild"); return {}; }
__attribute__((weak)) HWND GetWindow(HWND wnd, UINT relation) { Unwritten("GetWindow"); return {}; }
__attribute__((weak)) HWND GetTopWindow(HWND wnd) { Unwritten("GetTopWindow"); return {}; }
__attribute__((weak)) HWND GetDesktopWindow(void) { Unwritten("GetDesktopWindow"); return {}; }
// The point is passed by value, so the caller's copy cannot change, and it is in screen
// coordinates as the parameter name says. ClientToScreen and ScreenToClient take a pointer instead
// and convert in place.
__attribute__((weak)) HWND WindowFromPoint(POINT screenPoint) { Unwritten("WindowFromPoint"); return {}; }
__attribute__((weak)) HWND FindWindow(LPCSTR className, LPCSTR windowName) { Unwritten("FindWindow"); return {}; }
__attribute__((weak)) LONG GetWindowLong(HWND wnd, int index) { Unwritten("GetWindowLong"); return {}; }
__attribute__((weak)) LONG SetWindowLong(HWND wnd, int index, LONG value) { Unwritten("SetWindowLong"); return {}; }
__attribute__((weak)) WORD GetWindowWord(HWND wnd, int index) { Unwritten("GetWindowWord"); return {}; }
__attribute__((weak)) WORD SetWindowWord(HWND wnd, int index, WORD value) { Unwritten("SetWindowWord"); return {}; }
__attribute__((weak)) LONG GetClassLong(HWND wnd, int index) { Unwritten("GetClassLong"); return {}; }
__attribute__((weak)) WORD GetClassWord(HWND wnd, int index) { Unwritten("GetClassWord"); return {}; }
__attribute__((weak)) LRESULT CallWindowProc(FARPROC proc, HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) { Unwritten("CallWindowProc"); return {}; }
__attribute__((weak)) LRESULT DefWindowProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) { Unwritten("DefWindowProc"); return {}; }
__attribute__((weak)) int GetWindowText(HWND wnd, LPSTR buffer, int size) { Unwritten("GetWindowText"); return {}; }
__attribute__((weak)) void SetWindowText(HWND wnd, LPCSTR text) { Unwritten("SetWindowText"); }
__attribute__((weak)) int GetWindowTextLength(HWND wnd) { Unwritten("GetWindowTextLength"); return {}; }
__attribute__((weak)) BOOL EnableWindow(HWND wnd, BOOL enable) { Unwritten("EnableWindow"); return {}; }
__attribute__((weak)) BOOL IsWindowEnabled(HWND wnd) { Unwritten("IsWindowEnabled"); return {}; }
__attribute__((weak)) BOOL IsWindowVisible(HWND wnd) { Unwritten("IsWindowVisible"); return {}; }
__attribute__((weak)) BOOL IsIconic(HWND wnd) { Unwritten("IsIconic"); return {}; }
__attribute__((weak)) BOOL IsZoomed(HWND wnd) { Unwritten("IsZoomed"); return {}; }
__attribute__((weak)) HWND SetFocus(HWND wnd) { Unwritten("SetFocus"); return {}; }
__attribute__((weak)) HWND GetFocus(void) { Unwritten("GetFocus"); return {}; }
__attribute__((weak)) HWND SetActiveWindow(HWND wnd) { Unwritten("SetActiveWindow"); return {}; }
__attribute__((weak)) HWND GetActiveWindow(void) { Unwritten("GetActiveWindow"); return {}; }
__attribute__((weak)) HWND SetCapture(HWND wnd) { Unwritten("SetCapture"); return {}; }
__attribute__((weak)) void ReleaseCapture(void) { Unwritten("ReleaseCapture"); }
__attribute__((weak)) HWND GetCapture(void) { Unwritten("GetCapture"); return {}; }
__attribute__((weak)) BOOL ShowWindow(HWND wnd, int command) { Unwritten("ShowWindow"); return {}; }
__attribute__((weak)) BOOL OpenIcon(HWND wnd) { Unwritten("OpenIcon"); return {}; }
__attribute__((weak)) void CloseWindow(HWND wnd) { Unwritten("CloseWindow"); }
__attribute__((weak)) void MoveWindow(HWND wnd, int x, int y, int width, int height, BOOL repaint) { Unwritten("MoveWindow"); }
__attribute__((weak)) void SetWindowPos(HWND wnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags) { Unwritten("SetWindowPos"); }
__attribute__((weak)) void BringWindowToTop(HWND wnd) { Unwritten("BringWindowToTop"); }
__attribute__((weak)) void GetClientRect(HWND wnd, RECT* rect) { Unwritten("GetClientRect"); }
__attribute__((weak)) void GetWindowRect(HWND wnd, RECT* rect) { Unwritten("GetWindowRect"); }
// The harness's ClientPoint fills a POINT with client coordinates and calls this to turn them into
// screen coordinates in place. ClickClient and DoubleClickClient go through it, so with only the
// stub linked a test aborts before any mouse input is sent.
__attribute__((weak)) void ClientToScreen(HWND wnd, POINT* point) { Unwritten("ClientToScreen"); }
__attribute__((weak)) void ScreenToClient(HWND wnd, POINT* point) { Unwritten("ScreenToClient"); }
__attribute__((weak)) void ArrangeIconicWindows(HWND parent) { Unwritten("ArrangeIconicWindows"); }
__attribute__((weak)) void SetScrollRange(HWND wnd, int bar, int minPos, int maxPos, BOOL redraw) { Unwritten("SetScrollRange"); }
__attribute__((weak)) int SetScrollPos(HWND wnd, int bar, int pos, BOOL redraw) { Unwritten("SetScrollPos"); return {}; }
__attribute__((weak)) int GetScrollPos(HWND wnd, int bar) { Unwritten("GetScrollPos"); return {}; }
__attribute__((weak)) void ShowScrollBar(HWND wnd, int bar, BOOL show) { Unwritten("ShowScrollBar"); }
__attribute__((weak)) int GetSystemMetrics(int index) { Unwritten("GetSystemMetrics"); return {}; }
__attribute__((weak)) DWORD GetSysColor(int index) { Unwritten("GetSysColor"); return {}; }
// Zero is how GetMessage reports WM_QUIT. If the stub returned {}, a loop of the form while
// (GetMessage(...)) would end at once as though the program had been asked to quit, which would
// hide the unwritten function behind a normal exit.
__attribute__((weak)) BOOL GetMessage(MSG* msg, HWND wnd, UINT first, UINT last) { Unwritten("GetMessage"); return {}; }
// The harness's PumpAllButInput calls this with up to four message ranges in each pass. Outside an
// idle action Pump takes its messages from UserPeekNoQuit instead, so a test may run for some time
// before it first reaches this stub.
__attribute__((weak)) BOOL PeekMessage(MSG* msg, HWND wnd, UINT first, UINT last, UINT remove) { Unwritten("PeekMessage"); return {}; }
__attribute__((weak)) BOOL TranslateMessage(const MSG* msg) { Unwritten("TranslateMessage"); return {}; }
// Both message loops in the harness call TranslateMessage and then DispatchMessage for each
// message they take, so the two stubs have to be replaced together before any test can pump a
// message.
__attribute__((weak)) LONG DispatchMessage(const MSG* msg) { Unwritten("DispatchMessage"); return {}; }
__attribute__((weak)) BOOL PostMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) { Unwritten("PostMessage"); return {}; }
__attribute__((weak)) LRESULT SendMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) { Unwritten("SendMessage"); return {}; }
// Besides programs, the harness calls this: when PumpAllButInput removes a WM_QUIT that is meant
// for an outer loop, it posts the quit again with the exit code from wParam.
__attribute__((weak)) void PostQuitMessage(int exitCode) { Unwritten("PostQuitMessage"); }
__attribute__((weak)) BOOL WaitMessage(void) { Unwritten("WaitMessage"); return {}; }
__attribute__((weak)) BOOL InSendMessage(void) { Unwritten("InSendMessage"); return {}; }
__attribute__((weak)) DWORD GetMessagePos(void) { Unwritten("GetMessagePos"); return {}; }
__attribute__((weak)) LONG GetMessageTime(void) { Unwritten("GetMessageTime"); return {}; }
__attribute__((weak)) int GetKeyState(int virtualKey) { Unwritten("GetKeyState"); return {}; }
__attribute__((weak)) int GetAsyncKeyState(int virtualKey) { Unwritten("GetAsyncKeyState"); return {}; }
// A timer needs more than this symbol under the harness: AdvanceTime asks UserNextTimerDeadline
// when the next one is due and then pumps, so the definition has to keep its deadlines where that
// function finds them.
__attribute__((weak)) UINT SetTimer(HWND wnd, UINT id, UINT elapse, TIMERPROCPTR proc) { Unwritten("SetTimer"); return {}; }
__attribute__((weak)) BOOL KillTimer(HWND wnd, UINT id) { Unwritten("KillTimer"); return {}; }
__attribute__((weak)) HDC BeginPaint(HWND wnd, PAINTSTRUCT* ps) { Unwritten("BeginPaint"); return {}; }
// The PAINTSTRUCT is const here and writable in BeginPaint, which fills it. A definition must find
// what it has to release from that structure or from the window, and cannot mark the structure as
// finished.
__attribute__((weak)) void EndPaint(HWND wnd, const PAINTSTRUCT* ps) { Unwritten("EndPaint"); }
__attribute__((weak)) HDC GetDC(HWND wnd) { Unwritten("GetDC"); return {}; }
__attribute__((weak)) HDC GetWindowDC(HWND wnd) { Unwritten("GetWindowDC"); return {}; }
__attribute__((weak)) int ReleaseDC(HWND wnd, HDC dc) { Unwritten("ReleaseDC"); return {}; }
__attribute__((weak)) void InvalidateRect(HWND wnd, const RECT* rect, BOOL erase) { Unwritten("InvalidateRect"); }
__attribute__((weak)) void ValidateRect(HWND wnd, const RECT* rect) { Unwritten("ValidateRect"); }
__attribute__((weak)) void UpdateWindow(HWND wnd) { Unwritten("UpdateWindow"); }
__attribute__((weak)) BOOL GetUpdateRect(HWND wnd, RECT* rect, BOOL erase) { Unwritten("GetUpdateRect"); return {}; }
__attribute__((weak)) BOOL DrawIcon(HDC dc, int x, int y, HICON icon) { Unwritten("DrawIcon"); return {}; }
// The rectangle helpers from here to EqualRect need no window, device context or other platform
// state, only the values they are given. They can be defined before the rest of the platform, and
// tested without StartPlatform.
__attribute__((weak)) void SetRect(RECT* r, int left, int top, int right, int bottom) { Unwritten("SetRect"); }
__attribute__((weak)) void SetRectEmpty(RECT* r) { Unwritten("SetRectEmpty"); }
__attribute__((weak)) void CopyRect(RECT* dst, const RECT* src) { Unwritten("CopyRect"); }
__attribute__((weak)) void InflateRect(RECT* r, int dx, int dy) { Unwritten("InflateRect"); }
__attribute__((weak)) void OffsetRect(RECT* r, int dx, int dy) { Unwritten("OffsetRect"); }
__attribute__((weak)) BOOL IntersectRect(RECT* dst, const RECT* a, const RECT* b) { Unwritten("IntersectRect"); return {}; }
__attribute__((weak)) BOOL UnionRect(RECT* dst, const RECT* a, const RECT* b) { Unwritten("UnionRect"); return {}; }
__attribute__((weak)) BOOL IsRectEmpty(const RECT* r) { Unwritten("IsRectEmpty"); return {}; }
// By the usual Windows rule a rectangle includes its left and top edges and excludes its right and
// bottom ones. For 0, 0, 10, 10 the point 9, 9 is inside and 10, 10 is not.
__attribute__((weak)) BOOL PtInRect(const RECT* r, POINT p) { Unwritten("PtInRect"); return {}; }
__attribute__((weak)) BOOL EqualRect(const RECT* a, const RECT* b) { Unwritten("EqualRect"); return {}; }
__attribute__((weak)) HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name) { Unwritten("LoadCursor"); return {}; }
__attribute__((weak)) HCURSOR SetCursor(HCURSOR cursor) { Unwritten("SetCursor"); return {}; }
__attribute__((weak)) HICON LoadIcon(HINSTANCE instance, LPCSTR name) { Unwritten("LoadIcon"); return {}; }
__attribute__((weak)) BOOL DestroyIcon(HICON icon) { Unwritten("DestroyIcon"); return {}; }
__attribute__((weak)) HBITMAP LoadBitmap(HINSTANCE instance, LPCSTR name) { Unwritten("LoadBitmap"); return {}; }
__attribute__((weak)) void MessageBeep(UINT type) { Unwritten("MessageBeep"); }
__attribute__((weak)) HMENU LoadMenu(HINSTANCE instance, LPCSTR name) { Unwritten("LoadMenu"); return {}; }
__attribute__((weak)) HMENU GetMenu(HWND wnd) { Unwritten("GetMenu"); return {}; }
__attribute__((weak)) BOOL SetMenu(HWND wnd, HMENU menu) { Unwritten("SetMenu"); return {}; }
__attribute__((weak)) HMENU GetSystemMenu(HWND wnd, BOOL revert) { Unwritten("GetSystemMenu"); return {}; }
__attribute__((weak)) HMENU GetSubMenu(HMENU menu, int position) { Unwritten("GetSubMenu"); return {}; }
__attribute__((weak)) HMENU CreateMenu(void) { Unwritten("CreateMenu"); return {}; }
__attribute__((weak)) HMENU CreatePopupMenu(void) { Unwritten("CreatePopupMenu"); return {}; }
__attribute__((weak)) BOOL DestroyMenu(HMENU menu) { Unwritten("DestroyMenu"); return {}; }
__attribute__((weak)) BOOL AppendMenu(HMENU menu, UINT flags, UINT idOrPopup, LPCSTR text) { Unwritten("AppendMenu"); return {}; }
__attribute__((weak)) int GetMenuItemCount(HMENU menu) { Unwritten("GetMenuItemCount"); return {}; }
__attribute__((weak)) UINT GetMenuItemID(HMENU menu, int position) { Unwritten("GetMenuItemID"); return {}; }
__attribute__((weak)) UINT GetMenuState(HMENU menu, UINT item, UINT flags) { Unwritten("GetMenuState"); return {}; }
__attribute__((weak)) int GetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) { Unwritten("GetMenuString"); return {}; }
__attribute__((weak)) BOOL EnableMenuItem(HMENU menu, UINT item, UINT flags) { Unwritten("EnableMenuItem"); return {}; }
__attribute__((weak)) DWORD CheckMenuItem(HMENU menu, UINT item, UINT flags) { Unwritten("CheckMenuItem"); return {}; }
__attribute__((weak)) void DrawMenuBar(HWND wnd) { Unwritten("DrawMenuBar"); }
__attribute__((weak)) HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name) { Unwritten("LoadAccelerators"); return {}; }
__attribute__((weak)) int TranslateAccelerator(HWND wnd, HACCEL accel, const MSG* msg) { Unwritten("TranslateAccelerator"); return {}; }
// A modal dialog returns only after EndDialog, so a test cannot act on it by statements placed
// after the call. It queues its steps with RunWhenIdle beforehand, and they run while the dialog's
// loop waits.
__attribute__((weak)) int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROCPTR proc) { Unwritten("DialogBox"); return {}; }
__attribute__((weak)) int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, DLGPROCPTR proc, LPARAM param) { Unwritten("DialogBoxParam"); return {}; }
__attribute__((weak)) void EndDialog(HWND dialog, int result) { Unwritten("EndDialog"); }
__attribute__((weak)) BOOL IsDialogMessage(HWND dialog, MSG* msg) { Unwritten("IsDialogMessage"); return {}; }
__attribute__((weak)) LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) { Unwritten("DefDlgProc"); return {}; }
__attribute__((weak)) LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam) { Unwritten("SendDlgItemMessage"); return {}; }
__attribute__((weak)) void SetDlgItemText(HWND dialog, int id, LPCSTR text) { Unwritten("SetDlgItemText"); }
__attribute__((weak)) int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) { Unwritten("GetDlgItemText"); return {}; }
__attribute__((weak)) void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned) { Unwritten("SetDlgItemInt"); }
__attribute__((weak)) UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned) { Unwritten("GetDlgItemInt"); return {}; }
__attribute__((weak)) void CheckDlgButton(HWND dialog, int id, UINT check) { Unwritten("CheckDlgButton"); }
__attribute__((weak)) UINT IsDlgButtonChecked(HWND dialog, int id) { Unwritten("IsDlgButtonChecked"); return {}; }
__attribute__((weak)) HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous) { Unwritten("GetNextDlgTabItem"); return {}; }
__attribute__((weak)) HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous) { Unwritten("GetNextDlgGroupItem"); return {}; }
__attribute__((weak)) void MapDialogRect(HWND dialog, RECT* rect) { Unwritten("MapDialogRect"); }
__attribute__((weak)) LONG GetDialogBaseUnits(void) { Unwritten("GetDialogBaseUnits"); return {}; }
// The harness installs a hook for message boxes in g_userMessageBoxHook, but a hook does not
// replace this symbol. While the stub is the one linked, the call aborts before any answer queued
// with AnswerMessageBoxes is looked at.
__attribute__((weak)) int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) { Unwritten("MessageBox"); return {}; }
__attribute__((weak)) BOOL WinHelp(HWND owner, LPCSTR helpFile, UINT command, LPARAM data) { Unwritten("WinHelp"); return {}; }
__attribute__((weak)) HDC GdiCreateTargetDC(const DcTarget& target) { Unwritten("GdiCreateTargetDC"); return {}; }
__attribute__((weak)) BOOL GdiDeleteTargetDC(HDC dc) { Unwritten("GdiDeleteTargetDC"); return {}; }
// The result is a whole RECT by value, and {} works for it as it does for a scalar: all four edges
// would be zero. That would read as no damage, so a quiet return could hide drawing that never
// reached the screen.
__attribute__((weak)) RECT GdiTakeDamage(HDC dc) { Unwritten("GdiTakeDamage"); return {}; }
__attribute__((weak)) const Surface* GdiBitmapSurface(HBITMAP bitmap) { Unwritten("GdiBitmapSurface"); return {}; }
__attribute__((weak)) const IconImage* GdiIconImage(HICON icon) { Unwritten("GdiIconImage"); return {}; }
// The harness hands this count straight to tests as LiveGdiObjects. A stub that returned 0 would
// look like a program that leaks nothing and let such a test pass, so the abort matters more here
// than in most calls.
__attribute__((weak)) int GdiLiveObjectCount() { Unwritten("GdiLiveObjectCount"); return {}; }
__attribute__((weak)) int GdiLiveDcCount() { Unwritten("GdiLiveDcCount"); return {}; }
__attribute__((weak)) RealizedFont* FontRealize(const LOGFONT& lf) { Unwritten("FontRealize"); return {}; }
__attribute__((weak)) void FontMetrics(RealizedFont* font, TEXTMETRIC* tm) { Unwritten("FontMetrics"); }
// An array parameter is really a char pointer, so LF_FACESIZE tells the reader how much room is
// expected but the compiler does not check it. Callers must pass a buffer of at least that size.
__attribute__((weak)) void FontFaceName(RealizedFont* font, char out[LF_FACESIZE]) { Unwritten("FontFaceName"); }
__attribute__((weak)) SIZE FontMeasure(RealizedFont* font, const char* text, int count) { Unwritten("FontMeasure"); return {}; }
__attribute__((weak)) void FontDraw(RealizedFont* font, Surface& surface, int x, int y, const char* text, int count, COLORREF color, const Region& clip, RECT* damage) { Unwritten("FontDraw"); }
// StartPlatform calls this only when the setup has resources. A test without them can run with the
// stub in place.
__attribute__((weak)) void ResBindModule(HINSTANCE instance, const ResourceModule* module) { Unwritten("ResBindModule"); }
__attribute__((weak)) const ResEntry* ResFind(HINSTANCE instance, int type, LPCSTR name) { Unwritten("ResFind"); return {}; }
// The id is 16 bits wide here, while LoadString takes a UINT. Where UINT is wider, passing one on
// drops the upper bits: 65537 would look up string 1.
__attribute__((weak)) const char* ResFindString(HINSTANCE instance, uint16_t id) { Unwritten("ResFindString"); return {}; }
__attribute__((weak)) DisplayBackend* Display() { Unwritten("Display"); return {}; }
// StartPlatform calls this on each start, right after creating the headless display and before
// UserConnectDisplay. With only the stub linked no harness test gets past its setup.
__attribute__((weak)) void SetDisplay(DisplayBackend* backend) { Unwritten("SetDisplay"); }
// The harness calls this only for a setup with a module, passes null for argv0 and reads the
// instance and the previous instance from the result. Without a module it uses a fixed instance
// value and does not come here.
__attribute__((weak)) KernelStartInfo KernelStart(const MODULEDEFINITION* module, const char* argv0) { Unwritten("KernelStart"); return {}; }
// Stop calls this only if KernelStart ran, and after the windows and timers are gone. A test
// without a module therefore does not need it.
__attribute__((weak)) void KernelShutdown() { Unwritten("KernelShutdown"); }
__attribute__((weak)) FARPROC KernelFindExport(const char* name) { Unwritten("KernelFindExport"); return {}; }
__attribute__((weak)) const char* KernelExportName(FARPROC proc) { Unwritten("KernelExportName"); return {}; }
__attribute__((weak)) bool KernelPublishClass(const SharedClassRecord& record) { Unwritten("KernelPublishClass"); return {}; }
__attribute__((weak)) bool KernelLookupSharedClass(const char* className, SharedClassRecord* out) { Unwritten("KernelLookupSharedClass"); return {}; }
// The converted path goes into a std::string that the caller owns, and the bool tells whether it
// may be used. The two results are separate, so a definition can report failure without reserving
// a special path for it.
__attribute__((weak)) bool KernelDosToHost(const char* dosPath, std::string* hostPath) { Unwritten("KernelDosToHost"); return {}; }
__attribute__((weak)) bool KernelHostToDos(const std::string& hostPath, std::string* dosPath) { Unwritten("KernelHostToDos"); return {}; }
// StartPlatform calls this with or without a module. The text it passes has the form c=/tmp/..., a
// drive letter, an equals sign and a host folder, so a definition must at least read a single
// entry of that form.
__attribute__((weak)) void KernelSetDriveMap(const char* spec) { Unwritten("KernelSetDriveMap"); }
// The definition in system.cpp sets the flag that GetWinFlags reads to choose between WF_STANDARD
// and WF_ENHANCED. The flag is private to that file, so the two functions have to be defined
// together.
__attribute__((weak)) void KernelSetStandardMode(bool standard) { Unwritten("KernelSetStandardMode"); }
// The number counts calls and not distinct procedures: in system.cpp, making an instance of the
// same procedure twice gives 2, and two frees are needed to bring it back to 0.
__attribute__((weak)) int KernelLiveProcInstances() { Unwritten("KernelLiveProcInstances"); return {}; }
// The harness passes screen coordinates and sends a move to the same point first. Its left-button
// helpers, DoubleClick and Drag, use button 0.
__attribute__((weak)) void UserInputMouseButton(int button, bool down, int screenX, int screenY) { Unwritten("UserInputMouseButton"); }
__attribute__((weak)) void UserInputMouseMove(int screenX, int screenY) { Unwritten("UserInputMouseMove"); }
// The harness passes text only with a key press and null with a release. The text is one CP932
// character, one or two bytes followed by a zero, so a definition must not assume a single byte.
__attribute__((weak)) void UserInputKey(bool down, int virtualKey, const char* cp932Char) { Unwritten("UserInputKey"); }
// The harness input helpers send only mouse and key events. This request and the other window
// requests below are reached by other callers, so the harness can click and type while these are
// still stubs.
__attribute__((weak)) void UserInputCloseRequest(HWND topLevel) { Unwritten("UserInputCloseRequest"); }
__attribute__((weak)) void UserInputMinimizeRequest(HWND topLevel) { Unwritten("UserInputMinimizeRequest"); }
__attribute__((weak)) void UserInputRestoreRequest(HWND topLevel) { Unwritten("UserInputRestoreRequest"); }
__attribute__((weak)) void UserInputActivate(HWND topLevel, bool active) { Unwritten("UserInputActivate"); }
__attribute__((weak)) void UserInputMoveRequest(HWND topLevel, int screenX, int screenY) { Unwritten("UserInputMoveRequest"); }
__attribute__((weak)) void UserInputScreenChanged() { Unwritten("UserInputScreenChanged"); }
__attribute__((weak)) void UserInputEndSession() { Unwritten("UserInputEndSession"); }
// SnapshotWindow and SnapshotScreen end with this call and return its result to the test. The path
// is a host path, not a DOS one, so the drive map does not apply to it.
__attribute__((weak)) bool WriteSurfacePng(const Surface& s, const char* hostPath) { Unwritten("WriteSurfacePng"); return {}; }
