// A recording window class for the USER tests: every message the procedure sees is logged with
// its nesting depth, then passed to DefWindowProc (or to a per-test handler first).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "testing/harness.h"

// One message as Proc received it. lParam is kept as the bare value, so what it pointed to may be
// gone when a test reads the log. depth is the number of Proc calls already running: 0 for a
// message sent from outside, 1 for one sent while another is handled.
struct Logged {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    int depth;
};

// The log, depth and handler are static because Proc is a plain callback with no fixture object to
// reach; SetUp therefore resets them for each test.
class UserTest : public harness::PlatformTest {
  protected:
    static std::vector<Logged> log;
    static int depth;
    // Returns true when it handled the message (its *result is returned).
    static std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT*)> handler;

    static LRESULT CALLBACK Proc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
        // Logged before it is handled, so an outer message comes ahead of those nested in it.
        log.push_back(Logged{w, m, wp, lp, depth});
        ++depth;
        LRESULT r = 0;
        bool done = handler && handler(w, m, wp, lp, &r);
        if (!done) r = DefWindowProc(w, m, wp, lp);
        --depth;
        return r;
    }

    void SetUp() override {
        harness::PlatformTest::SetUp();
        log.clear();
        depth = 0;
        handler = nullptr;
        WNDCLASS wc{};
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = &Proc;
        wc.hInstance = harness::Instance();
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = (HBRUSH)(uint16_t)GetStockObject(LTGRAY_BRUSH);
        wc.lpszClassName = "UserTest";
        ASSERT_NE(RegisterClass(&wc), 0);
    }
    void TearDown() override {
        // Dropped before the base teardown, so that messages sent then cannot enter a lambda that
        // refers to locals of the finished test.
        handler = nullptr;
        harness::PlatformTest::TearDown();
    }

    // Created hidden with the default style; a test shows it when it wants the messages of the
    // first show.
    HWND MakeMain(int x = 40, int y = 30, int w = 200, int h = 150,
                  DWORD style = WS_OVERLAPPEDWINDOW) {
        return CreateWindow("UserTest", "Test", style, x, y, w, h, 0, 0, harness::Instance(),
                            nullptr);
    }
    // A child window has no menu, so CreateWindow takes its id in that parameter.
    HWND MakeChild(HWND parent, int id, int x, int y, int w, int h, DWORD extra = 0) {
        return CreateWindow("UserTest", "", WS_CHILD | WS_VISIBLE | extra, x, y, w, h, parent,
                            (HMENU)(uint16_t)id, harness::Instance(), nullptr);
    }

    // The logged messages of one window among a set, as "NAME" strings.
    static std::vector<std::string> Names(HWND w, const std::vector<UINT>& keep) {
        // Keeps the order of arrival and repeats; the order of keep does not matter.
        std::vector<std::string> out;
        for (auto& l : log) {
            if (l.hwnd != w) continue;
            bool wanted = false;
            for (UINT k : keep)
                wanted |= k == l.message;
            if (wanted) out.push_back(Name(l.message));
        }
        return out;
    }
    static std::string Name(UINT m) {
        switch (m) {
        case WM_CREATE: return "CREATE";
        case WM_NCCREATE: return "NCCREATE";
        case WM_DESTROY: return "DESTROY";
        case WM_NCDESTROY: return "NCDESTROY";
        case WM_MOVE: return "MOVE";
        case WM_SIZE: return "SIZE";
        case WM_ACTIVATE: return "ACTIVATE";
        case WM_NCACTIVATE: return "NCACTIVATE";
        case WM_SETFOCUS: return "SETFOCUS";
        case WM_KILLFOCUS: return "KILLFOCUS";
        case WM_SHOWWINDOW: return "SHOWWINDOW";
        case WM_GETMINMAXINFO: return "GETMINMAXINFO";
        case WM_QUERYOPEN: return "QUERYOPEN";
        case WM_PAINT: return "PAINT";
        case WM_CLOSE: return "CLOSE";
        }
        return "0x" + std::to_string(m);
    }
};
