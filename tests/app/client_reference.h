// A bitmap the size of a window's client area, on which a test paints what the window should
// show, and the count of the window's rows that differ from it.
#pragma once

#include <cstring>

#include "gdi/gdi_internal.h"
#include "user/wnd.h"

// Wipes the window's client area black and has it paint itself whole (erased, then WM_PAINT):
// whatever earlier drawing left there is gone.
inline void WipeAndRepaint(HWND window) {
    RECT client;
    GetClientRect(window, &client);
    HDC dc = GetDC(window);
    PatBlt(dc, 0, 0, client.right, client.bottom, BLACKNESS);
    ReleaseDC(window, dc);
    InvalidateRect(window, nullptr, TRUE);
    UpdateWindow(window);
}

class ClientReference {
  public:
    ~ClientReference() { Release(); }

    // A fresh bitmap for `window`; with `copy`, holding the window's pixels.
    void Start(HWND window, bool copy) {
        Release();
        shown = window;
        GetClientRect(window, &client);
        HDC screen = GetDC(window);
        dc = CreateCompatibleDC(screen);
        bitmap = CreateCompatibleBitmap(screen, client.right, client.bottom);
        oldBitmap = SelectObject(dc, bitmap);
        if (copy) BitBlt(dc, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY);
        ReleaseDC(window, screen);
    }

    void Release() {
        if (!dc) return;
        SelectObject(dc, oldBitmap);
        DeleteObject(bitmap);
        DeleteDC(dc);
        dc = 0;
    }

    // Rows of the window's client area that differ from the bitmap (0 when the same).
    int RowsDifferent() const {
        Wnd* w = WndFromHandle(shown);
        const Surface& pixels = *WndTopLevel(w)->surface;
        POINT o = WndClientToSurface(w);
        const Surface& want = *GdiBitmapSurface(bitmap);
        int rows = 0;
        for (int y = 0; y < client.bottom; ++y)
            rows += std::memcmp(pixels.Row(o.y + y) + o.x, want.Row(y),
                                client.right * sizeof(uint32_t)) != 0;
        return rows;
    }

    HDC dc = 0;
    RECT client{};

  private:
    HWND shown = 0;
    HBITMAP bitmap = 0;
    HGDIOBJ oldBitmap = 0;
};
