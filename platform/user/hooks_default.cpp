// Weak defaults of the menu hooks (menu_hooks.h): what the frame does before menus exist.
#include "user/menu_hooks.h"

#include "user/wnd.h"

// Weak symbols, so a strong definition of the same hook replaces each of these at link time; until
// then windows load no class menu, a bar is one plain row, and bar keys other than 0 just beep.
__attribute__((weak)) HMENU MenuHookLoadClassMenu(HINSTANCE, const char*) {
    return 0;
}

__attribute__((weak)) void MenuHookWindowDestroyed(HWND, HMENU) {}

__attribute__((weak)) int MenuHookBarHeight(HWND, HMENU menu, int) {
    return menu ? GetSystemMetrics(SM_CYMENU) : 0;
}

__attribute__((weak)) void MenuHookPaintBar(HWND, HMENU, HDC dc, const RECT& bar) {
    HBRUSH brush = CreateSolidBrush(GetSysColor(COLOR_MENU));
    FillRect(dc, &bar, brush);
    DeleteObject(brush);
}

__attribute__((weak)) void MenuHookBarMouse(HWND, POINT) {}

__attribute__((weak)) void MenuHookBarKey(HWND, int key) {
    if (key != 0) MessageBeep(0);
}

__attribute__((weak)) void MenuHookSystemMenu(HWND, bool) {}
