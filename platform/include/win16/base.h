// Basic types of the platform API: integers, handles, structures shared by every service.
//
// Handles are 16-bit values with one C++ type per kind, so that the compiler refuses an HBRUSH
// where an HWND is wanted. 0 is "no handle". LPARAM and LONG are wide enough to carry a pointer
// (WM_CREATE, WM_GETMINMAXINFO, LB_ADDSTRING, GWL_WNDPROC); everything else keeps its Win16 width.
#pragma once

#include <cstddef>
#include <cstdint>

#define FAR
#define NEAR
#define PASCAL
#define CALLBACK
#define WINAPI
#define EXPORT

typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef uint16_t UINT;
typedef int16_t BOOL;
typedef long LONG;
typedef char* LPSTR;
typedef const char* LPCSTR;
typedef void* LPVOID;
typedef uint16_t WPARAM;
typedef long LPARAM;
typedef long LRESULT;
typedef uint32_t COLORREF;
typedef int HFILE;
typedef uint16_t ATOM;

#ifndef TRUE
#define TRUE 1
#define FALSE 0
#endif

#define LOWORD(l) ((WORD)((DWORD)(l)&0xFFFF))
#define HIWORD(l) ((WORD)(((DWORD)(l) >> 16) & 0xFFFF))
#define LOBYTE(w) ((BYTE)((w)&0xFF))
#define HIBYTE(w) ((BYTE)(((WORD)(w) >> 8) & 0xFF))
#define MAKELONG(lo, hi) ((LONG)(DWORD)(((WORD)(lo)) | (((DWORD)(WORD)(hi)) << 16)))
#define MAKELPARAM(lo, hi) MAKELONG(lo, hi)
#define MAKEWORD(lo, hi) ((WORD)(((BYTE)(lo)) | (((WORD)(BYTE)(hi)) << 8)))
#define RGB(r, g, b)                                                                               \
    ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)((c) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))

// A 16-bit handle of one kind. Converts to its number implicitly (comparisons, MAKELONG) and is
// made from a number implicitly (0, LOWORD(lParam)), but never from a handle of another kind.
template <int Kind> struct Handle16 {
    uint16_t value = 0;
    constexpr Handle16() = default;
    constexpr Handle16(int v) : value(static_cast<uint16_t>(v)) {}
    constexpr operator uint16_t() const { return value; }
};

enum HandleKind {
    HK_WND = 1,
    HK_DC,
    HK_GDIOBJ,
    HK_PEN,
    HK_BRUSH,
    HK_FONT,
    HK_BITMAP,
    HK_MENU,
    HK_INSTANCE,
    HK_CURSOR,
    HK_ICON,
    HK_ACCEL,
    HK_RSRC,
    HK_GLOBAL,
};

typedef Handle16<HK_WND> HWND;
typedef Handle16<HK_DC> HDC;
typedef Handle16<HK_PEN> HPEN;
typedef Handle16<HK_BRUSH> HBRUSH;
typedef Handle16<HK_FONT> HFONT;
typedef Handle16<HK_BITMAP> HBITMAP;
typedef Handle16<HK_MENU> HMENU;
typedef Handle16<HK_INSTANCE> HINSTANCE;
typedef Handle16<HK_CURSOR> HCURSOR;
typedef Handle16<HK_ICON> HICON;
typedef Handle16<HK_ACCEL> HACCEL;
typedef Handle16<HK_RSRC> HRSRC;
typedef Handle16<HK_GLOBAL> HGLOBAL;
typedef HGLOBAL HANDLE;

// Any GDI object: made implicitly from a pen, brush, font or bitmap (SelectObject, DeleteObject);
// back to a kind by a cast, as the platform's programs write it: (HFONT)SelectObject(dc, f).
struct HGDIOBJ {
    uint16_t value = 0;
    constexpr HGDIOBJ() = default;
    constexpr HGDIOBJ(int v) : value(static_cast<uint16_t>(v)) {}
    constexpr HGDIOBJ(HPEN h) : value(h.value) {}
    constexpr HGDIOBJ(HBRUSH h) : value(h.value) {}
    constexpr HGDIOBJ(HFONT h) : value(h.value) {}
    constexpr HGDIOBJ(HBITMAP h) : value(h.value) {}
    constexpr operator uint16_t() const { return value; }
};
typedef HINSTANCE HMODULE;

// Procedure addresses. Callbacks that go through MakeProcInstance travel as FARPROC and are cast
// to their own type where they are used. The names WNDPROC, TIMERPROC, ... belong to the program
// (its exported procedures), so the pointer types carry a PTR suffix.
typedef void (*FARPROC)();
typedef LRESULT (*WNDPROCPTR)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL (*DLGPROCPTR)(HWND, UINT, WPARAM, LPARAM);
typedef WORD (*TIMERPROCPTR)(HWND, UINT, UINT, DWORD);
typedef int (*FONTENUMPROCPTR)(const struct LOGFONT*, const struct TEXTMETRIC*, int fontType,
                               LPARAM data);

#define MAKEINTRESOURCE(i) ((LPCSTR)(uintptr_t)(WORD)(i))
#define IS_INTRESOURCE(p) (((uintptr_t)(p)) < 0x10000u)

struct POINT {
    int x, y;
};
struct SIZE {
    int cx, cy;
};
struct RECT {
    int left, top, right, bottom;
};
typedef RECT* LPRECT;
typedef POINT* LPPOINT;
#define MAKEPOINT(l) (POINT{(int)(int16_t)LOWORD(l), (int)(int16_t)HIWORD(l)})
