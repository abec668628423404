// The calls that USER's window code makes into the menu code.
//
// The non-client code (frame, caption, menu bar, system box, keyboard) and CreateWindow /
// DestroyWindow call these; the menu code (menu.cpp) defines them.
#pragma once

#include "win16.h"

// CreateWindow of a top-level window without a menu handle whose class names a menu: the menu to
// use, 0 for none. The window owns it (MenuHookWindowDestroyed receives it back).
HMENU MenuHookLoadClassMenu(HINSTANCE instance, const char* menuName);
// A window that had `menu` as its menu bar is being destroyed (after WM_NCDESTROY's procedure
// call).
void MenuHookWindowDestroyed(HWND wnd, HMENU menu);

// Height of the menu bar of `menu` laid out in a bar `width` pixels wide, without the line under
// the bar (the frame draws that line). SM_CYMENU for one row; 0 for no menu.
int MenuHookBarHeight(HWND wnd, HMENU menu, int width);
// Paints the bar. `dc` draws on the whole window (window coordinates, clipped to `bar`).
void MenuHookPaintBar(HWND wnd, HMENU menu, HDC dc, const RECT& bar);

// A left button press on the menu bar (screen coordinates): track the menu (a modal loop) and
// send WM_COMMAND for a chosen item.
void MenuHookBarMouse(HWND wnd, POINT screenPoint);
// Keyboard entry into the menu bar: Alt pressed and released or F10 (key 0), or Alt with a
// character (the mnemonic, CP932 byte).
void MenuHookBarKey(HWND wnd, int key);
// The system menu of `wnd`: Alt+Space (byMouse false) or a click on the system box or on an icon
// (byMouse true). The chosen item arrives as WM_SYSCOMMAND.
void MenuHookSystemMenu(HWND wnd, bool byMouse);
