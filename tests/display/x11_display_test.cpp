// The X11 display against a real X server (Xvfb): what the screen shows, what input arrives.
// Each Xvfb is private (-displayfd); HOME and XDG_RUNTIME_DIR are the test program's own
// (tests/private_home_main.cpp).
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "display/x11/x11_display.h"
#include "display/xvfb_server.h"
#include "kernel/kernel_internal.h"
#include "win16/module.h"
#include "win16/user.h"
// Last: Xlib's macros (None, Bool, Status) would trip the headers above.
#include "display/x11/xlib.h"

namespace {

// Records what the display hands to USER, one line per call.
// The program whose windows the display shows: the class names come from its definition.
const MODULEDEFINITION kClock = {"Mirevo", nullptr, 0, nullptr, "7.23"};

class RecordingSink : public DisplayInput {
  public:
    std::vector<std::string> calls;
    void MouseButton(int b, bool d, int x, int y, int mods) override {
        Add("button " + std::to_string(b) + (d ? " down " : " up ") + std::to_string(x) + " " +
            std::to_string(y));
    }
    void MouseWheel(int delta, int x, int y) override {
        Add("wheel " + std::to_string(delta) + " " + std::to_string(x) + " " + std::to_string(y));
    }
    void MouseMove(int x, int y, int mods) override {
        Add("move " + std::to_string(x) + " " + std::to_string(y));
    }
    void Key(bool d, int vk, const char* c, int mods) override {
        std::string s = std::string("key ") + (d ? "down " : "up ") + std::to_string(vk);
        if (c) s += " '" + std::string(c) + "'";
        Add(s);
        keyMods.push_back(mods);
    }
    void Modifiers(int mods) override { Add("modifiers " + std::to_string(mods)); }
    std::vector<int> keyMods; // the modifiers of each key, in order
    void CloseRequest(HWND h) override { Add("close " + std::to_string(h)); }
    void MinimizeRequest(HWND h) override { Add("minimize " + std::to_string(h)); }
    void RestoreRequest(HWND h) override { Add("restore " + std::to_string(h)); }
    void Activate(HWND h, bool a) override {
        Add(std::string(a ? "activate " : "deactivate ") + std::to_string(h));
    }
    void MoveRequest(HWND h, int x, int y) override {
        Add("moved " + std::to_string(h) + " " + std::to_string(x) + " " + std::to_string(y));
    }
    void SizeRequest(HWND h, RECT r) override {
        Add("size " + std::to_string(h) + " " + std::to_string(r.left) + " " +
            std::to_string(r.top) + " " + std::to_string(r.right) + " " + std::to_string(r.bottom));
    }
    void MaximizeRequest(HWND h, bool m) override {
        Add("maximize " + std::to_string(h) + " " + std::to_string(m));
    }
    void ScreenChanged() override { Add("screen"); }
    void EndSession() override { Add("endsession"); }

    bool Has(const std::string& s) const {
        return std::find(calls.begin(), calls.end(), s) != calls.end();
    }
    int Count(const std::string& s) const {
        return static_cast<int>(std::count(calls.begin(), calls.end(), s));
    }

  private:
    void Add(const std::string& s) { calls.push_back(s); }
};

uint32_t Pattern(int x, int y) {
    return (static_cast<uint32_t>(x * 5) & 0xFF) << 16 | (y * 3 & 0xFF) << 8 | 0x55;
}

Surface PatternSurface(int w, int h) {
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.Row(y)[x] = Pattern(x, y);
    return s;
}

DisplayWindowInfo Info(int hwnd, int kind, RECT r, const char* title = "Mirevo", int owner = 0) {
    DisplayWindowInfo i{};
    i.hwnd = hwnd;
    i.owner = owner;
    i.kind = kind;
    i.screenRect = r;
    i.titleCp932 = title;
    i.activate = true;
    return i;
}

class X11DisplayTest : public ::testing::Test {
  protected:
    virtual const char* ServerOptions() const { return ""; }
    void SetUp() override {
        KernelSetModule(&kClock);
        if (!server_.Start("640x480x24", ServerOptions()))
            GTEST_SKIP() << "Xvfb could not be started";
        probe_ = XOpenDisplay(server_.Name().c_str());
        ASSERT_NE(probe_, nullptr);
    }
    void TearDown() override {
        display_.reset();
        if (probe_ && !serverGone_) XCloseDisplay(probe_);
    }

    void Open(int scale) {
        std::string error;
        display_.reset(AsX11Display(CreateX11Display(server_.Name().c_str(), scale, &error)));
        ASSERT_TRUE(display_) << error;
        display_->SetInputSink(&sink_);
    }
    // Lets the backend take its events for a while (or until `done` holds).
    template <class Pred> bool PumpUntil(Pred done, int ms = 3000) {
        long end = XvfbNowMs() + ms;
        while (XvfbNowMs() < end) {
            if (done()) return true;
            display_->WaitEvents(20);
        }
        return done();
    }
    void Settle() {
        display_->Sync();
        PumpUntil([] { return false; }, 150);
        display_->Sync();
    }
    uint32_t ScreenPixel(int x, int y) {
        XImage* img = XGetImage(probe_, DefaultRootWindow(probe_), x, y, 1, 1, AllPlanes, ZPixmap);
        uint32_t p = static_cast<uint32_t>(XGetPixel(img, 0, 0)) & 0xFFFFFF;
        XDestroyImage(img);
        return p;
    }
    // The first mismatch of a screen area against expected(x, y), or "" when all match.
    template <class F> std::string CompareScreen(int x0, int y0, int w, int h, F expected) {
        XImage* img =
            XGetImage(probe_, DefaultRootWindow(probe_), x0, y0, w, h, AllPlanes, ZPixmap);
        std::string bad;
        for (int y = 0; y < h && bad.empty(); ++y)
            for (int x = 0; x < w && bad.empty(); ++x) {
                uint32_t got = static_cast<uint32_t>(XGetPixel(img, x, y)) & 0xFFFFFF;
                uint32_t want = expected(x, y);
                if (got != want) {
                    char b[96];
                    snprintf(b, sizeof b, "at %d,%d: %06x, expected %06x", x0 + x, y0 + y, got,
                             want);
                    bad = b;
                }
            }
        XDestroyImage(img);
        return bad;
    }
    std::string Property(Window w, const char* name, Atom* typeOut = nullptr) {
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char* data = nullptr;
        std::string out;
        if (XGetWindowProperty(probe_, w, XInternAtom(probe_, name, False), 0, 1 << 16, False,
                               AnyPropertyType, &type, &format, &n, &after, &data) == Success &&
            data) {
            size_t unit = format == 8 ? 1 : format == 16 ? sizeof(short) : sizeof(long);
            out.assign(reinterpret_cast<char*>(data), n * unit);
        }
        if (data) XFree(data);
        if (typeOut) *typeOut = type;
        return out;
    }
    long Card(Window w, const char* name, int index = 0) {
        std::string p = Property(w, name);
        if (p.size() < (index + 1) * sizeof(long)) return -1;
        return reinterpret_cast<const long*>(p.data())[index];
    }
    void SendProtocol(Window w, const char* protocol) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(probe_, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(probe_, protocol, False));
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(probe_, w, False, NoEventMask, &ev);
        XFlush(probe_);
    }

    XvfbServer server_;
    XlibDisplay* probe_ =
        nullptr; // the test's own connection: looks at the screen, plays a desktop
    bool serverGone_ = false;
    RecordingSink sink_;
    std::unique_ptr<X11DisplayBackend> display_;
};

TEST_F(X11DisplayTest, WindowIsShownAtItsPlaceWithThePresentedPixels) {
    Open(1);
    Surface s = PatternSurface(100, 80);
    display_->WindowShow(Info(1, DWK_MAIN, RECT{30, 20, 130, 100}));
    display_->Present(1, s, Region(RECT{0, 0, 100, 80}));
    Settle();
    XWindowAttributes a;
    ASSERT_TRUE(XGetWindowAttributes(probe_, display_->XWindowOf(1), &a));
    EXPECT_EQ(a.x, 30);
    EXPECT_EQ(a.y, 20);
    EXPECT_EQ(a.width, 100);
    EXPECT_EQ(a.height, 80);
    EXPECT_EQ(a.map_state, IsViewable);
    EXPECT_EQ(CompareScreen(30, 20, 100, 80, Pattern), "");

    // Moved by the platform: the X window follows, the kept pixels come along.
    display_->WindowUpdate(Info(1, DWK_MAIN, RECT{200, 150, 300, 230}));
    Settle();
    EXPECT_EQ(CompareScreen(200, 150, 100, 80, Pattern), "");
    EXPECT_FALSE(sink_.Has("moved 1 200 150")) << "our own move is not the desktop's";

    display_->WindowHide(1);
    Settle();
    ASSERT_TRUE(XGetWindowAttributes(probe_, display_->XWindowOf(1), &a));
    EXPECT_EQ(a.map_state, IsUnmapped);

    // Shown again somewhere else: there, with the same pixels.
    display_->WindowShow(Info(1, DWK_MAIN, RECT{5, 300, 105, 380}));
    Settle();
    ASSERT_TRUE(XGetWindowAttributes(probe_, display_->XWindowOf(1), &a));
    EXPECT_EQ(a.map_state, IsViewable);
    EXPECT_EQ(CompareScreen(5, 300, 100, 80, Pattern), "");
}

TEST_F(X11DisplayTest, PartialPresentChangesOnlyItsRectangle) {
    Open(1);
    Surface s(60, 40, 0xFF0000);
    display_->WindowShow(Info(1, DWK_MAIN, RECT{10, 10, 70, 50}));
    display_->Present(1, s, Region(RECT{0, 0, 60, 40}));
    Settle();
    // Every pixel of the surface changes, but only one rectangle is said to have.
    for (auto& p : s.pixels)
        p = 0x00FF00;
    display_->Present(1, s, Region(RECT{10, 5, 30, 15}));
    Settle();
    EXPECT_EQ(CompareScreen(10, 10, 60, 40,
                            [](int x, int y) {
                                return x >= 10 && x < 30 && y >= 5 && y < 15 ? 0x00FF00u
                                                                             : 0xFF0000u;
                            }),
              "");
}

// The same pictures through plain XPutImage, on a server without shared memory.
class X11DisplayNoShmTest : public X11DisplayTest {
    const char* ServerOptions() const override { return "-extension MIT-SHM"; }
};

TEST_F(X11DisplayNoShmTest, PresentAndPartialPresentWithoutSharedMemory) {
    Open(2);
    Surface s = PatternSurface(30, 20);
    display_->WindowShow(Info(1, DWK_MAIN, RECT{5, 5, 35, 25}));
    display_->Present(1, s, Region(RECT{0, 0, 30, 20}));
    Settle();
    EXPECT_EQ(CompareScreen(10, 10, 60, 40, [](int x, int y) { return Pattern(x / 2, y / 2); }),
              "");
    for (auto& p : s.pixels)
        p = 0x0000FF;
    display_->Present(1, s, Region(RECT{0, 0, 5, 5}));
    Settle();
    EXPECT_EQ(CompareScreen(10, 10, 60, 40,
                            [](int x, int y) {
                                return x < 10 && y < 10 ? 0x0000FFu : Pattern(x / 2, y / 2);
                            }),
              "");
}

TEST_F(X11DisplayTest, ExposureRepaintsFromTheKeptPixels) {
    Open(1);
    Surface s = PatternSurface(80, 60);
    display_->WindowShow(Info(1, DWK_MAIN, RECT{40, 40, 120, 100}));
    display_->Present(1, s, Region(RECT{0, 0, 80, 60}));
    Settle();
    // Another client's window covers ours and goes away again.
    XSetWindowAttributes a{};
    a.override_redirect = True;
    a.background_pixel = 0x123456;
    Window cover =
        XCreateWindow(probe_, DefaultRootWindow(probe_), 50, 50, 40, 30, 0, CopyFromParent,
                      InputOutput, CopyFromParent, CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(probe_, cover);
    XSync(probe_, False);
    ASSERT_EQ(ScreenPixel(60, 60), 0x123456u);
    XDestroyWindow(probe_, cover);
    XSync(probe_, False);
    Settle();
    EXPECT_EQ(CompareScreen(40, 40, 80, 60, Pattern), "");
}

TEST_F(X11DisplayTest, ScaleTwoDoublesPixelsAndHalvesInput) {
    Open(2);
    EXPECT_EQ(display_->Scale(), 2);
    EXPECT_EQ(display_->ScreenSize().cx, 320);
    EXPECT_EQ(display_->ScreenSize().cy, 240);
    Surface s = PatternSurface(20, 10);
    display_->WindowShow(Info(1, DWK_MAIN, RECT{10, 10, 30, 20}));
    display_->Present(1, s, Region(RECT{0, 0, 20, 10}));
    Settle();
    EXPECT_EQ(CompareScreen(20, 20, 40, 20, [](int x, int y) { return Pattern(x / 2, y / 2); }),
              "");

    ASSERT_EQ(server_.Run("xdotool mousemove 31 33 click 1"), 0);
    EXPECT_TRUE(PumpUntil([&] { return sink_.Has("button 0 up 15 16"); }))
        << ::testing::PrintToString(sink_.calls);
    EXPECT_TRUE(sink_.Has("button 0 down 15 16"));
    EXPECT_TRUE(sink_.Has("move 15 16"));

    // The wheel's buttons are no buttons of the platform: one turn each notch, at the pointer.
    ASSERT_EQ(server_.Run("xdotool click 4 click 5"), 0);
    EXPECT_TRUE(PumpUntil([&] { return sink_.Has("wheel -120 15 16"); }))
        << ::testing::PrintToString(sink_.calls);
    EXPECT_TRUE(sink_.Has("wheel 120 15 16"));
    EXPECT_FALSE(sink_.Has("button 3 down 15 16") || sink_.Has("button -1 down 15 16"));
}

TEST_F(X11DisplayTest, KeysArriveAsVirtualKeysAndCharacters) {
    Open(1);
    display_->WindowShow(Info(1, DWK_MAIN, RECT{0, 0, 100, 100}));
    display_->Present(1, Surface(100, 100), Region(RECT{0, 0, 100, 100}));
    EXPECT_TRUE(PumpUntil([&] { return sink_.Has("activate 1"); })) << "focus in is activation";
    ASSERT_EQ(server_.Run("xdotool key a shift+b Return F5 ctrl+c Delete"), 0);
    EXPECT_TRUE(PumpUntil([&] { return sink_.Has("key up 46"); }))
        << ::testing::PrintToString(sink_.calls);
    for (const char* k :
         {"key down 65 'a'", "key up 65", "key down 16", "key down 66 'B'", "key down 13 '\r'",
          "key down 116", "key down 17", "key down 67 '\x03'", "key down 46"})
        EXPECT_TRUE(sink_.Has(k)) << k << " in " << ::testing::PrintToString(sink_.calls);
    EXPECT_FALSE(sink_.Has("key down 116 ''"));
}

// Input that arrives while the program is busy is read by Xlib before the program waits again
// (here by a round trip, as any reply the program waits for does): the wait hands it over at
// once, not when the socket next has something or the tick comes; so is an exposure.
TEST_F(X11DisplayTest, EventsReadBeforeTheWaitAreHandledAtOnce) {
    Open(1);
    display_->WindowShow(Info(1, DWK_MAIN, RECT{0, 0, 100, 100}));
    Surface s(100, 100, 0x123456);
    display_->Present(1, s, Region(RECT{0, 0, 100, 100}));
    ASSERT_TRUE(PumpUntil([&] { return sink_.Has("activate 1"); }));
    Settle();
    ASSERT_EQ(server_.Run("xdotool key a"), 0);
    display_->Sync(); // the key is read off the socket here, while nothing handles events
    long start = XvfbNowMs();
    display_->WaitEvents(2000);
    EXPECT_LT(XvfbNowMs() - start, 1000) << ::testing::PrintToString(sink_.calls);
    EXPECT_TRUE(sink_.Has("key down 65 'a'")) << ::testing::PrintToString(sink_.calls);

    Window xw = display_->XWindowOf(1);
    GC gc = XCreateGC(probe_, xw, 0, nullptr);
    XSetForeground(probe_, gc, 0xFF0000);
    XFillRectangle(probe_, xw, gc, 0, 0, 100, 100);
    XFreeGC(probe_, gc);
    XClearArea(probe_, xw, 0, 0, 100, 100, True);
    XSync(probe_, False);
    display_->Sync(); // the exposure is read here
    display_->WaitEvents(0);
    display_->Sync();
    EXPECT_EQ(ScreenPixel(50, 50), 0x123456u) << "repainted by the wait that found the exposure";
}

// A desktop's shortcut takes the Alt release (here the test's connection grabs the keyboard for
// it): the next key still arrives without Alt, since the modifiers come from each event's state.
TEST_F(X11DisplayTest, ModifiersComeFromEachEventNotFromACountOfPresses) {
    Open(1);
    display_->WindowShow(Info(1, DWK_MAIN, RECT{0, 0, 100, 100}));
    display_->Present(1, Surface(100, 100), Region(RECT{0, 0, 100, 100}));
    ASSERT_TRUE(PumpUntil([&] { return sink_.Has("activate 1"); }));
    ASSERT_EQ(server_.Run("xdotool keydown alt key x"), 0);
    ASSERT_TRUE(PumpUntil([&] { return sink_.Has("key up 88"); }))
        << ::testing::PrintToString(sink_.calls);
    ASSERT_EQ(XGrabKeyboard(probe_, DefaultRootWindow(probe_), False, GrabModeAsync, GrabModeAsync,
                            CurrentTime),
              GrabSuccess);
    XSync(probe_, False);
    ASSERT_EQ(server_.Run("xdotool keyup alt"), 0);
    XUngrabKeyboard(probe_, CurrentTime);
    XSync(probe_, False);
    ASSERT_EQ(server_.Run("xdotool key Return"), 0);
    ASSERT_TRUE(PumpUntil([&] { return sink_.Has("key up 13"); }))
        << ::testing::PrintToString(sink_.calls);
    EXPECT_FALSE(sink_.Has("key up 18")) << "the release went to the grab";
    std::vector<std::string> keys;
    for (const std::string& c : sink_.calls)
        if (c.rfind("key ", 0) == 0) keys.push_back(c);
    ASSERT_EQ(keys.size(), sink_.keyMods.size());
    ASSERT_EQ(keys.size(), 5u) << ::testing::PrintToString(keys);
    EXPECT_EQ(keys[0], "key down 18");
    EXPECT_EQ(sink_.keyMods[0], 0) << "held before Alt's own press: nothing";
    EXPECT_EQ(sink_.keyMods[1], DM_ALT) << keys[1];
    EXPECT_EQ(sink_.keyMods[2], DM_ALT) << keys[2];
    EXPECT_EQ(keys[3], "key down 13 '\r'");
    EXPECT_EQ(sink_.keyMods[3], 0) << "Return after the lost release";
}

TEST(X11Keys, KeysymsMapToVirtualKeysAndCp932) {
    struct Case {
        unsigned long keysym;
        int vk;
        const char* typed; // null: types nothing
    } cases[] = {
        {XK_z, 'Z', "z"},
        {XK_Z, 'Z', "Z"},
        {XK_7, '7', "7"},
        {XK_F12, VK_F12, nullptr},
        {XK_Prior, VK_PRIOR, nullptr},
        {XK_Next, VK_NEXT, nullptr},
        {XK_Home, VK_HOME, nullptr},
        {XK_End, VK_END, nullptr},
        {XK_Left, VK_LEFT, nullptr},
        {XK_Tab, VK_TAB, "\t"},
        {XK_BackSpace, VK_BACK, "\b"},
        {XK_Escape, VK_ESCAPE, "\x1b"},
        {XK_Alt_L, VK_MENU, nullptr},
        {XK_Control_R, VK_CONTROL, nullptr},
        {XK_Shift_R, VK_SHIFT, nullptr},
        {XK_KP_5, VK_NUMPAD0 + 5, "5"},
        {0x4B1 /* kana_A */, 0, "\xB1"}, // half-width katakana: one CP932 byte
        {0x1003042 /* U+3042 hiragana a */, 0, "\x82\xA0"},
        {0x1000100 /* U+0100, not in CP932 */, 0, nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(X11KeysymToVirtualKey(c.keysym), c.vk) << std::hex << c.keysym;
        char out[3];
        bool typed = X11KeysymToCp932(c.keysym, out);
        EXPECT_EQ(typed, c.typed != nullptr) << std::hex << c.keysym;
        if (typed && c.typed) {
            EXPECT_STREQ(out, c.typed) << std::hex << c.keysym;
        }
    }
}

TEST_F(X11DisplayTest, DesktopRequestsArriveAsThePlatformsCommands) {
    Open(1);
    display_->WindowShow(Info(3, DWK_MAIN, RECT{20, 20, 120, 100}));
    display_->Present(3, Surface(100, 80), Region(RECT{0, 0, 100, 80}));
    Settle();
    Window w = display_->XWindowOf(3);

    SendProtocol(w, "WM_DELETE_WINDOW");
    EXPECT_TRUE(PumpUntil([&] { return sink_.Has("close 3"); }));

    // A desktop moving the window (here the test's connection plays one).
    XMoveWindow(probe_, w, 250, 140);
    XFlush(probe_);
    EXPECT_TRUE(PumpUntil([&] { return sink_.Has("moved 3 250 140"); }))
        << ::testing::PrintToString(sink_.calls);

    // A desktop iconifying it.
    long state[2] = {IconicState, None};
    Atom wmState = XInternAtom(probe_, "WM_STATE", False);
    XChangeProperty(probe_, w, wmState, wmState, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(state), 2);
    XFlush(probe_);
    EXPECT_TRUE(PumpUntil([&] { return sink_.Has("minimize 3"); }));

    // A panel appearing: the work area shrinks.
    long area[4] = {0, 0, 640, 440};
    XChangeProperty(probe_, DefaultRootWindow(probe_), XInternAtom(probe_, "_NET_WORKAREA", False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(area), 4);
    XFlush(probe_);
    EXPECT_TRUE(PumpUntil([&] { return sink_.Has("screen"); }));
    EXPECT_EQ(display_->WorkArea().bottom, 440);
    EXPECT_EQ(display_->ScreenSize().cy, 480);
}

TEST_F(X11DisplayTest, WindowManagerTakesOverMovesWhereItCan) {
    // Without a window manager, USER tracks moves itself.
    Open(1);
    display_->WindowShow(Info(1, DWK_MAIN, RECT{20, 20, 120, 100}));
    Settle();
    EXPECT_FALSE(display_->BeginDesktopMove(1, 50, 30));
    display_.reset();

    // The test's connection plays a window manager that supports _NET_WM_MOVERESIZE.
    Window root = DefaultRootWindow(probe_);
    XSelectInput(probe_, root, SubstructureRedirectMask | SubstructureNotifyMask);
    Window check = XCreateSimpleWindow(probe_, root, 0, 0, 1, 1, 0, 0, 0);
    XChangeProperty(probe_, root, XInternAtom(probe_, "_NET_SUPPORTING_WM_CHECK", False), XA_WINDOW,
                    32, PropModeReplace, reinterpret_cast<unsigned char*>(&check), 1);
    Atom moveResize = XInternAtom(probe_, "_NET_WM_MOVERESIZE", False);
    XChangeProperty(probe_, root, XInternAtom(probe_, "_NET_SUPPORTED", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(&moveResize), 1);
    XSync(probe_, False);
    Open(1);
    display_->WindowShow(Info(1, DWK_MAIN, RECT{20, 20, 120, 100}));
    XEvent ev;
    auto next = [&](int type) {
        return PumpUntil([&] {
            while (XPending(probe_)) {
                XNextEvent(probe_, &ev);
                if (ev.type == MapRequest) XMapWindow(probe_, ev.xmaprequest.window);
                if (ev.type == type) return true;
            }
            return false;
        });
    };
    ASSERT_TRUE(next(MapNotify));
    Settle();
    ASSERT_TRUE(display_->BeginDesktopMove(1, 50, 30));
    ASSERT_TRUE(next(ClientMessage));
    EXPECT_EQ(ev.xclient.message_type, moveResize);
    EXPECT_EQ(ev.xclient.window, display_->XWindowOf(1));
    EXPECT_EQ(ev.xclient.data.l[0], 50);
    EXPECT_EQ(ev.xclient.data.l[1], 30);
    EXPECT_EQ(ev.xclient.data.l[2], 8) << "move";

    // The manager moves the window and says so, as managers do, with a synthetic event.
    Window w = display_->XWindowOf(1);
    XMoveWindow(probe_, w, 300, 200);
    XEvent c{};
    c.xconfigure.type = ConfigureNotify;
    c.xconfigure.event = c.xconfigure.window = w;
    c.xconfigure.x = 300;
    c.xconfigure.y = 200;
    c.xconfigure.width = 100;
    c.xconfigure.height = 80;
    XSendEvent(probe_, w, False, StructureNotifyMask, &c);
    XFlush(probe_);
    EXPECT_TRUE(PumpUntil([&] { return sink_.Has("moved 1 300 200"); }))
        << ::testing::PrintToString(sink_.calls);
}

TEST_F(X11DisplayTest, WindowsCarryNameClassPidAndTheirKind) {
    // The class names come from the module definition of the program that runs.
    static const MODULEDEFINITION module = {"Tokei", nullptr, 0, nullptr, "1.0"};
    KernelSetModule(&module);
    Open(1);
    display_->WindowShow(Info(1, DWK_MAIN, RECT{10, 10, 110, 90}, "時計 Mirevo"));
    display_->WindowShow(Info(2, DWK_DIALOG, RECT{30, 30, 90, 70}, "設定", 1));
    display_->WindowShow(Info(4, DWK_POPUP, RECT{12, 40, 80, 120}, ""));
    Surface icon(32, 32, 0x0000FF);
    Surface mask(32, 32, 0);
    mask.Row(0)[0] = 1;
    display_->SetWindowIcon(0, icon, &mask);
    Settle();
    Window main = display_->XWindowOf(1), dialog = display_->XWindowOf(2),
           popup = display_->XWindowOf(4);

    Atom type;
    // The titles arrive in CP932 (this file's literals are stored so) and go out as UTF-8.
    EXPECT_EQ(Property(main, "_NET_WM_NAME", &type), "\xE6\x99\x82\xE8\xA8\x88 Mirevo");
    EXPECT_EQ(type, XInternAtom(probe_, "UTF8_STRING", False));
    EXPECT_EQ(Property(dialog, "_NET_WM_NAME"), "\xE8\xA8\xAD\xE5\xAE\x9A");
    XTextProperty tp;
    ASSERT_TRUE(XGetWMName(probe_, main, &tp));
    char** list = nullptr;
    int count = 0;
    ASSERT_GE(Xutf8TextPropertyToTextList(probe_, &tp, &list, &count), Success);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(list[0], "\xE6\x99\x82\xE8\xA8\x88 Mirevo") << "WM_NAME";
    XFreeStringList(list);
    XFree(tp.value);

    XClassHint ch;
    ASSERT_TRUE(XGetClassHint(probe_, main, &ch));
    EXPECT_STREQ(ch.res_name, "tokei");
    EXPECT_STREQ(ch.res_class, "Tokei");
    XFree(ch.res_name);
    XFree(ch.res_class);
    EXPECT_EQ(Card(main, "_NET_WM_PID"), getpid());
    EXPECT_EQ(Card(main, "_MOTIF_WM_HINTS", 0) & 2, 2) << "decorations field set";
    EXPECT_EQ(Card(main, "_MOTIF_WM_HINTS", 2), 0) << "no decorations";

    Window owner = 0;
    EXPECT_TRUE(XGetTransientForHint(probe_, dialog, &owner));
    EXPECT_EQ(owner, main);
    EXPECT_FALSE(XGetTransientForHint(probe_, main, &owner));

    XWindowAttributes a;
    XGetWindowAttributes(probe_, popup, &a);
    EXPECT_TRUE(a.override_redirect);
    XGetWindowAttributes(probe_, main, &a);
    EXPECT_FALSE(a.override_redirect);

    EXPECT_EQ(Card(main, "_NET_WM_ICON", 0), 32);
    EXPECT_EQ(Card(main, "_NET_WM_ICON", 1), 32);
    // (Xlib hands 32-bit items back in longs, sign-extended.)
    EXPECT_EQ(Card(main, "_NET_WM_ICON", 2) & 0xFFFFFFFFL, 0L) << "masked: clear";
    EXPECT_EQ(Card(main, "_NET_WM_ICON", 3) & 0xFFFFFFFFL, 0xFF0000FFL);
}

TEST_F(X11DisplayTest, ServerGoingAwayEndsTheSessionOnce) {
    Open(1);
    display_->WindowShow(Info(1, DWK_MAIN, RECT{0, 0, 50, 50}));
    display_->Present(1, Surface(50, 50, 0xFFFFFF), Region(RECT{0, 0, 50, 50}));
    Settle();
    server_.Kill();
    serverGone_ = true;
    bool alive = true;
    for (int i = 0; i < 100 && alive; ++i)
        alive = display_->WaitEvents(50);
    EXPECT_FALSE(alive);
    EXPECT_EQ(sink_.Count("endsession"), 1);
    // Later calls neither touch the dead connection nor end the session again.
    display_->Present(1, Surface(50, 50, 0), Region(RECT{0, 0, 50, 50}));
    display_->WindowHide(1);
    EXPECT_FALSE(display_->WaitEvents(0));
    EXPECT_EQ(sink_.Count("endsession"), 1);
}

TEST_F(X11DisplayTest, TerminationSignalEndsTheSession) {
    Open(1);
    raise(SIGTERM);
    EXPECT_TRUE(PumpUntil([&] { return sink_.Has("endsession"); }));
    EXPECT_TRUE(display_->WaitEvents(0)) << "the display itself is still there";
    EXPECT_EQ(sink_.Count("endsession"), 1);
}

TEST(X11DisplayOpen, NoDisplayIsAClearError) {
    UnusedDisplay nowhere;
    ASSERT_FALSE(nowhere.Name().empty()) << "no display number could be held";
    std::string error;
    DisplayBackend* d = CreateX11Display(nowhere.Name().c_str(), 1, &error);
    EXPECT_EQ(d, nullptr);
    EXPECT_NE(error.find("DISPLAY"), std::string::npos) << error;
    EXPECT_NE(error.find("--headless"), std::string::npos) << error;
    delete d;
}

} // namespace

namespace {

// The test's connection plays a window manager: it redirects the root's children, announces
// itself, maps what asks to be mapped and records the requests it sees.
class X11DisplayUnderWmTest : public X11DisplayTest {
  protected:
    void SetUp() override {
        X11DisplayTest::SetUp();
        if (IsSkipped()) return;
        Window root = DefaultRootWindow(probe_);
        XSelectInput(probe_, root, SubstructureRedirectMask | SubstructureNotifyMask);
        check_ = XCreateSimpleWindow(probe_, root, 0, 0, 1, 1, 0, 0, 0);
        Atom checkAtom = XInternAtom(probe_, "_NET_SUPPORTING_WM_CHECK", False);
        for (Window w : {root, check_})
            XChangeProperty(probe_, w, checkAtom, XA_WINDOW, 32, PropModeReplace,
                            reinterpret_cast<unsigned char*>(&check_), 1);
        XSync(probe_, False);
        Open(1);
    }
    // Serves the manager's side until `done` holds; returns whether it did.
    template <class Pred> bool Serve(Pred done, int ms = 3000) {
        return PumpUntil(
            [&] {
                while (XPending(probe_)) {
                    XEvent ev;
                    XNextEvent(probe_, &ev);
                    if (ev.type == MapRequest) {
                        Window w = ev.xmaprequest.window;
                        XWMHints* h = XGetWMHints(probe_, w);
                        mapRequests.push_back({w,
                                               h && (h->flags & InputHint) ? (bool)h->input : true,
                                               Card(w, "_NET_WM_USER_TIME")});
                        if (h) XFree(h);
                        XMapWindow(probe_, w);
                        SetWmState(w, NormalState);
                    } else if (ev.type == ClientMessage &&
                               ev.xclient.message_type ==
                                   XInternAtom(probe_, "WM_CHANGE_STATE", False)) {
                        iconifyRequests.push_back(ev.xclient.window);
                        XUnmapWindow(probe_, ev.xclient.window);
                        SetWmState(ev.xclient.window, IconicState);
                    }
                }
                return done();
            },
            ms);
    }
    // Shows window 1 and minimises it to a 72 x 52 icon with a 32 x 32 picture, through the
    // manager: its X window (0 when the manager did not see both requests).
    Window ShowAndMinimise(DisplayWindowInfo* icon) {
        display_->WindowShow(Info(1, DWK_MAIN, RECT{20, 20, 220, 170}));
        if (!Serve([&] { return mapRequests.size() == 1; })) return 0;
        *icon = Info(1, DWK_ICON, RECT{0, 428, 72, 480});
        icon->iconPicture = RECT{20, 0, 52, 32};
        display_->WindowUpdate(*icon);
        if (!Serve([&] { return iconifyRequests.size() == 1; })) return 0;
        return display_->XWindowOf(1);
    }
    void SetWmState(Window w, long state) {
        long v[2] = {state, 0};
        Atom a = XInternAtom(probe_, "WM_STATE", False);
        XChangeProperty(probe_, w, a, a, 32, PropModeReplace, reinterpret_cast<unsigned char*>(v),
                        2);
        XFlush(probe_);
    }
    struct MapRequestSeen {
        Window window;
        bool input;    // WM_HINTS input at the request
        long userTime; // _NET_WM_USER_TIME at the request (-1: none)
    };
    Window check_ = 0; // the manager's check window
    std::vector<MapRequestSeen> mapRequests;
    std::vector<Window> iconifyRequests;
};

// A manager that ends may take its check window down first and let go of the root's redirect
// only when its connection closes: the minimised window gets an icon window of its own once the
// redirect has gone, mapped by itself (mapped before, it would have waited for the manager).
TEST_F(X11DisplayUnderWmTest, AManagerThatLetsGoOfTheRootLateStillLeavesTheIconItsOwn) {
    DisplayWindowInfo icon;
    Window w = ShowAndMinimise(&icon);
    ASSERT_NE(w, 0u);
    Window root = DefaultRootWindow(probe_);
    XDestroyWindow(probe_, check_);
    XDeleteProperty(probe_, root, XInternAtom(probe_, "_NET_SUPPORTING_WM_CHECK", False));
    XFlush(probe_);
    Serve([] { return false; }, 400);
    EXPECT_EQ(display_->XWindowOf(1), w) << "the root is still redirected";
    XSelectInput(probe_, root, SubstructureNotifyMask);
    XFlush(probe_);
    Window own = 0;
    EXPECT_TRUE(Serve(
        [&] {
            own = display_->XWindowOf(1);
            XWindowAttributes a{};
            return own != w && own && XGetWindowAttributes(probe_, own, &a) &&
                   a.map_state == IsViewable;
        },
        2000))
        << "an icon window of its own, shown";
    EXPECT_EQ(mapRequests.size(), 1u) << "the icon's map went to no manager";
}

// Shown by the program on its own: no input wanted and a user time of 0 while the manager maps
// it, input wanted again once mapped (a click then gives it the keyboard). Shown by the user's
// wish: input wanted, no user time of 0.
TEST_F(X11DisplayUnderWmTest, AShowWithoutActivationAsksTheManagerNotToFocus) {
    DisplayWindowInfo quiet = Info(1, DWK_MAIN, RECT{20, 20, 120, 100});
    quiet.activate = false;
    display_->WindowShow(quiet);
    display_->WindowShow(Info(2, DWK_MAIN, RECT{200, 20, 300, 100}));
    ASSERT_TRUE(Serve([&] { return mapRequests.size() == 2; }));
    EXPECT_FALSE(mapRequests[0].input);
    EXPECT_EQ(mapRequests[0].userTime, 0);
    EXPECT_TRUE(mapRequests[1].input);
    EXPECT_NE(mapRequests[1].userTime, 0);
    Window w = display_->XWindowOf(1);
    EXPECT_TRUE(Serve([&] {
        XWMHints* h = XGetWMHints(probe_, w);
        bool input = h && h->input;
        if (h) XFree(h);
        return input;
    })) << "input wanted again after the map";
    EXPECT_TRUE(sink_.Has("deactivate 1")) << "USER hears that the keyboard stayed elsewhere";
}

// Minimised where a manager runs: the same X window, iconified through the manager, whose own
// iconic state is not taken for a new request; restored: mapped again, the manager's normal
// state not taken for one either. The manager's own restore (a taskbar) is SC_RESTORE.
TEST_F(X11DisplayUnderWmTest, MinimiseAndRestoreGoThroughTheManager) {
    DisplayWindowInfo icon;
    Window w = ShowAndMinimise(&icon);
    ASSERT_EQ(iconifyRequests.size(), 1u);
    EXPECT_EQ(iconifyRequests[0], w);
    EXPECT_EQ(display_->XWindowOf(1), w) << "the same X window";
    Surface picture(72, 52, 0x008080);
    for (int y = 0; y < 32; ++y)
        for (int x = 20; x < 52; ++x)
            picture.Row(y)[x] = 0x0000FF;
    display_->Present(1, picture, Region(RECT{0, 0, 72, 52}));
    Settle();
    EXPECT_EQ(Card(w, "_NET_WM_ICON", 0), 32);
    EXPECT_EQ(Card(w, "_NET_WM_ICON", 2) & 0xFFFFFFFFL, 0xFF0000FFL) << "the painted picture";
    XWindowAttributes a;
    XGetWindowAttributes(probe_, w, &a);
    EXPECT_EQ(a.width, 200) << "keeps its restored size";

    display_->WindowUpdate(Info(1, DWK_MAIN, RECT{20, 20, 220, 170}));
    ASSERT_TRUE(Serve([&] { return mapRequests.size() == 2; }));
    Serve([] { return false; }, 300);
    EXPECT_FALSE(sink_.Has("minimize 1")) << ::testing::PrintToString(sink_.calls);
    EXPECT_FALSE(sink_.Has("restore 1")) << ::testing::PrintToString(sink_.calls);

    // The user iconifies from the manager and restores from its taskbar.
    XUnmapWindow(probe_, w);
    SetWmState(w, IconicState);
    EXPECT_TRUE(Serve([&] { return sink_.Has("minimize 1"); }));
    display_->WindowUpdate(icon);
    Serve([] { return false; }, 200);
    EXPECT_EQ(iconifyRequests.size(), 1u) << "already iconic: nothing to ask";
    XMapWindow(probe_, w);
    SetWmState(w, NormalState);
    EXPECT_TRUE(Serve([&] { return sink_.Has("restore 1"); }));
}

// Settled in the manager's iconic state, the window does not hear its own taskbar icon change
// (that would wake the program a second time each minute); the manager's restore is still heard,
// whether it sets the state before it maps the window or after.
TEST_F(X11DisplayUnderWmTest, MinimisedThroughTheManagerTheIconsChangesWakeNobody) {
    DisplayWindowInfo icon;
    Window w = ShowAndMinimise(&icon);
    ASSERT_NE(w, 0u);
    auto watched = [&] {
        XWindowAttributes a{};
        XGetWindowAttributes(probe_, w, &a);
        return (a.all_event_masks & PropertyChangeMask) != 0;
    };
    for (bool stateFirst : {true, false}) {
        SCOPED_TRACE(stateFirst ? "state, then map" : "map, then state");
        EXPECT_TRUE(Serve([&] { return !watched(); })) << "settled: not watched";
        sink_.calls.clear();
        if (stateFirst) SetWmState(w, NormalState);
        XMapWindow(probe_, w);
        if (!stateFirst) SetWmState(w, NormalState);
        XFlush(probe_);
        EXPECT_TRUE(Serve([&] { return sink_.Has("restore 1"); }))
            << ::testing::PrintToString(sink_.calls);
        EXPECT_TRUE(watched());
        // USER restores it, then minimises it again.
        display_->WindowUpdate(Info(1, DWK_MAIN, RECT{20, 20, 220, 170}));
        Serve([] { return false; }, 100);
        size_t asked = iconifyRequests.size();
        display_->WindowUpdate(icon);
        ASSERT_TRUE(Serve([&] { return iconifyRequests.size() == asked + 1; }));
    }
    EXPECT_TRUE(Serve([&] { return !watched(); }));
}

// Minimised through the manager, the taskbar's icon is the live picture: it follows a part of
// the picture painted again and the whole painted again, and a repaint that changes nothing
// leaves the property alone (here deleted by the test, and not set again).
TEST_F(X11DisplayUnderWmTest, TheLiveIconFollowsThePicture) {
    DisplayWindowInfo icon;
    Window w = ShowAndMinimise(&icon);
    ASSERT_EQ(iconifyRequests.size(), 1u);
    Surface picture(72, 52, 0x008080);
    auto fill = [&](RECT r, uint32_t c) {
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                picture.Row(y)[x] = c;
    };
    // The picture's pixel (x, y) in _NET_WM_ICON (Xlib hands 32-bit items back in longs).
    auto shown = [&](int x, int y) {
        return static_cast<uint32_t>(Card(w, "_NET_WM_ICON", 2 + y * 32 + x));
    };
    const RECT all{0, 0, 72, 52};
    fill(RECT{20, 0, 52, 32}, 0x0000FF);
    display_->Present(1, picture, Region(all));
    Settle();
    EXPECT_EQ(Card(w, "_NET_WM_ICON", 0), 32);
    EXPECT_EQ(Card(w, "_NET_WM_ICON", 1), 32);
    EXPECT_EQ(shown(0, 0), 0xFF0000FFu);
    EXPECT_EQ(shown(31, 20), 0xFF0000FFu);

    fill(RECT{27, 5, 30, 6}, 0x00FF00); // a part, painted again on its own
    display_->Present(1, picture, Region(RECT{26, 5, 31, 6}));
    Settle();
    EXPECT_EQ(shown(7, 5), 0xFF00FF00u);
    EXPECT_EQ(shown(9, 5), 0xFF00FF00u);
    EXPECT_EQ(shown(10, 5), 0xFF0000FFu);
    EXPECT_EQ(shown(6, 5), 0xFF0000FFu);

    fill(RECT{50, 20, 52, 21}, 0xFF0000); // the right edge, in a repaint of everything
    display_->Present(1, picture, Region(all));
    Settle();
    EXPECT_EQ(shown(31, 20), 0xFFFF0000u);
    EXPECT_EQ(shown(7, 5), 0xFF00FF00u);

    XDeleteProperty(probe_, w, XInternAtom(probe_, "_NET_WM_ICON", False));
    XSync(probe_, False);
    display_->Present(1, picture, Region(all)); // nothing changed
    Settle();
    EXPECT_EQ(Card(w, "_NET_WM_ICON", 0), -1) << "not set again";
    fill(RECT{20, 31, 52, 32}, 0x000000);
    display_->Present(1, picture, Region(all));
    Settle();
    EXPECT_EQ(shown(0, 0), 0xFF0000FFu) << "set whole again";
    EXPECT_EQ(shown(31, 20), 0xFFFF0000u);
}

// The taskbar's icon at 32, 64 and 128 pixels, each picture pixel a square of the larger ones:
// the program's icon with its transparent pixels clear, then the live picture, clear where the
// platform's desktop colour shows through it, following each repaint (the minute) at every size.
TEST_F(X11DisplayUnderWmTest, TheTaskbarIconComesAtThreeSizesWithItsTransparentPixelsClear) {
    struct Image {
        int size = 0;
        std::vector<uint32_t> pixels;
        uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * size + x]; }
    };
    auto images = [&](Window w) {
        std::string p = Property(w, "_NET_WM_ICON");
        const long* v = reinterpret_cast<const long*>(p.data());
        size_t n = p.size() / sizeof(long), at = 0;
        std::vector<Image> out;
        while (at + 2 <= n) {
            Image im;
            im.size = static_cast<int>(v[at]);
            EXPECT_EQ(v[at + 1], v[at]) << "square";
            size_t count = static_cast<size_t>(v[at]) * static_cast<size_t>(v[at + 1]);
            if (at + 2 + count > n) break;
            for (size_t i = 0; i < count; ++i)
                im.pixels.push_back(static_cast<uint32_t>(v[at + 2 + i]));
            out.push_back(im);
            at += 2 + count;
        }
        EXPECT_EQ(at, n) << "nothing after the images";
        return out;
    };
    // Each image holds the 32 x 32 picture `expected` enlarged, pixel for pixel.
    auto expectEnlarged = [&](const std::vector<Image>& got, auto expected, const char* what) {
        ASSERT_EQ(got.size(), 3u) << what;
        for (size_t i = 0; i < got.size(); ++i) {
            const int k = 1 << i; // 1, 2, 4
            ASSERT_EQ(got[i].size, 32 * k) << what;
            int wrong = 0;
            for (int y = 0; y < 32 * k; ++y)
                for (int x = 0; x < 32 * k; ++x)
                    wrong += got[i].At(x, y) != expected(x / k, y / k);
            EXPECT_EQ(wrong, 0) << what << " at " << 32 * k;
        }
    };
    auto corner = [](int x, int y) { return (x < 3 || x > 28) && (y < 3 || y > 28); };

    Surface classIcon(32, 32, 0x00FF00);
    Surface mask(32, 32, 0);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            if (corner(x, y)) mask.Row(y)[x] = 0xFFFFFF;
    display_->SetWindowIcon(0, classIcon, &mask);
    DisplayWindowInfo icon;
    Window w = ShowAndMinimise(&icon);
    ASSERT_NE(w, 0u);
    Settle();
    expectEnlarged(
        images(w), [&](int x, int y) { return corner(x, y) ? 0u : 0xFF00FF00u; },
        "the program's icon");

    // A picture on the desktop colour with corners of it, as a class icon's clear corners are.
    Surface picture(72, 52, 0x008080);
    uint32_t face[32][32];
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
            face[y][x] = corner(x, y) ? 0x008080u : (x + y) % 3 ? 0x0000FFu : 0xFFFFFFu;
    auto paint = [&] {
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x)
                picture.Row(y)[20 + x] = face[y][x];
    };
    auto argb = [&](int x, int y) {
        return face[y][x] == 0x008080u ? 0u : 0xFF000000u | face[y][x];
    };
    paint();
    display_->Present(1, picture, Region(RECT{0, 0, 72, 52}));
    Settle();
    expectEnlarged(images(w), argb, "the live picture");

    for (int y = 10; y < 20; ++y) // the next minute's digit
        for (int x = 12; x < 17; ++x)
            face[y][x] = 0xFF0000u;
    paint();
    display_->Present(1, picture, Region(RECT{20 + 12, 10, 20 + 17, 20}));
    Settle();
    expectEnlarged(images(w), argb, "the next minute");
}

// The manager's resize is USER's size request; its maximised state is USER's maximise.
TEST_F(X11DisplayUnderWmTest, TheManagersResizeAndMaximiseAreRequests) {
    DisplayWindowInfo info = Info(1, DWK_MAIN, RECT{20, 20, 220, 170});
    info.minTrack = SIZE{80, 40};
    info.maxTrack = SIZE{648, 488};
    display_->WindowShow(info);
    ASSERT_TRUE(Serve([&] { return mapRequests.size() == 1; }));
    Window w = display_->XWindowOf(1);
    XSizeHints hints{};
    long supplied;
    ASSERT_TRUE(XGetWMNormalHints(probe_, w, &hints, &supplied));
    EXPECT_EQ(hints.min_width, 80);
    EXPECT_EQ(hints.max_height, 488);
    EXPECT_TRUE(hints.flags & USPosition) << "the program's own place";

    XMoveResizeWindow(probe_, w, 30, 40, 300, 200);
    XFlush(probe_);
    EXPECT_TRUE(Serve([&] { return sink_.Has("size 1 30 40 330 240"); }))
        << ::testing::PrintToString(sink_.calls);

    Atom state[2] = {XInternAtom(probe_, "_NET_WM_STATE_MAXIMIZED_VERT", False),
                     XInternAtom(probe_, "_NET_WM_STATE_MAXIMIZED_HORZ", False)};
    XChangeProperty(probe_, w, XInternAtom(probe_, "_NET_WM_STATE", False), XA_ATOM, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(state), 2);
    XFlush(probe_);
    EXPECT_TRUE(Serve([&] { return sink_.Has("maximize 1 1"); }));
    XDeleteProperty(probe_, w, XInternAtom(probe_, "_NET_WM_STATE", False));
    XFlush(probe_);
    EXPECT_TRUE(Serve([&] { return sink_.Has("maximize 1 0"); }));
}

// A default place is a suggestion the manager may better (PPosition, not USPosition).
TEST_F(X11DisplayTest, ADefaultPlaceIsMarkedAsTheProgramsSuggestion) {
    Open(1);
    DisplayWindowInfo info = Info(1, DWK_MAIN, RECT{0, 0, 100, 80});
    info.programPosition = true;
    display_->WindowShow(info);
    display_->WindowShow(Info(2, DWK_DIALOG, RECT{30, 30, 90, 70}, "d", 1));
    Settle();
    XSizeHints hints{};
    long supplied;
    ASSERT_TRUE(XGetWMNormalHints(probe_, display_->XWindowOf(1), &hints, &supplied));
    EXPECT_TRUE(hints.flags & PPosition);
    EXPECT_FALSE(hints.flags & USPosition);
    ASSERT_TRUE(XGetWMNormalHints(probe_, display_->XWindowOf(2), &hints, &supplied));
    EXPECT_TRUE(hints.flags & USPosition);
    EXPECT_EQ(hints.min_width, 60) << "a dialog keeps its size";
    EXPECT_EQ(hints.max_width, 60);
}

// The work area is the current desktop's (_NET_WORKAREA holds one rectangle per desktop).
TEST_F(X11DisplayTest, WorkAreaIsTheCurrentDesktops) {
    Window root = DefaultRootWindow(probe_);
    long areas[8] = {0, 0, 640, 480, 0, 30, 640, 420};
    long current = 1;
    XChangeProperty(probe_, root, XInternAtom(probe_, "_NET_WORKAREA", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(areas), 8);
    XChangeProperty(probe_, root, XInternAtom(probe_, "_NET_CURRENT_DESKTOP", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<unsigned char*>(&current), 1);
    XSync(probe_, False);
    Open(1);
    RECT wa = display_->WorkArea();
    EXPECT_EQ(wa.top, 30);
    EXPECT_EQ(wa.bottom, 450);
    current = 0;
    XChangeProperty(probe_, root, XInternAtom(probe_, "_NET_CURRENT_DESKTOP", False), XA_CARDINAL,
                    32, PropModeReplace, reinterpret_cast<unsigned char*>(&current), 1);
    XFlush(probe_);
    EXPECT_TRUE(PumpUntil([&] { return sink_.Has("screen"); }));
    EXPECT_EQ(display_->WorkArea().top, 0);
}

// Other instances: main windows and icons of our class and role, of another process.
TEST_F(X11DisplayTest, OtherInstancesWindowsAndIconsAreFound) {
    Open(1);
    display_->WindowShow(Info(1, DWK_MAIN, RECT{5, 5, 105, 85})); // ours: not counted
    Window root = DefaultRootWindow(probe_);
    auto make = [&](int x, int y, int w, int h, const char* cls, const char* role, long pid) {
        Window win = XCreateSimpleWindow(probe_, root, x, y, w, h, 0, 0, 0);
        XClassHint ch{const_cast<char*>("mirevo"), const_cast<char*>(cls)};
        XSetClassHint(probe_, win, &ch);
        XChangeProperty(probe_, win, XInternAtom(probe_, "WM_WINDOW_ROLE", False), XA_STRING, 8,
                        PropModeReplace, reinterpret_cast<const unsigned char*>(role),
                        static_cast<int>(strlen(role)));
        XChangeProperty(probe_, win, XInternAtom(probe_, "_NET_WM_PID", False), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&pid), 1);
        XMapWindow(probe_, win);
    };
    make(100, 100, 200, 150, "Mirevo", "main", 1);
    make(72, 428, 72, 52, "Mirevo", "icon", 1);
    make(300, 300, 50, 50, "Other", "main", 1);
    make(400, 10, 50, 50, "Mirevo", "main", getpid());
    XSync(probe_, False);
    std::vector<RECT> windows, icons;
    display_->OtherInstanceWindows(&windows, &icons);
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].left, 100);
    EXPECT_EQ(windows[0].bottom, 250);
    ASSERT_EQ(icons.size(), 1u);
    EXPECT_EQ(icons[0].left, 72);
    EXPECT_EQ(icons[0].top, 428);
}

// Without a manager: a minimised window's icon does not take the keyboard by itself; a click on
// it does.
TEST_F(X11DisplayTest, WithoutAManagerAnIconTakesTheKeyboardOnlyWhenClicked) {
    Open(1);
    display_->WindowShow(Info(1, DWK_MAIN, RECT{20, 20, 220, 170}));
    Settle();
    DisplayWindowInfo icon = Info(1, DWK_ICON, RECT{0, 428, 72, 480});
    icon.activate = false;
    icon.iconPicture = RECT{20, 0, 52, 32};
    display_->WindowUpdate(icon);
    display_->Present(1, Surface(72, 52), Region(RECT{0, 0, 72, 52}));
    Settle();
    Window iconWindow = display_->XWindowOf(1);
    Window focus;
    int revert;
    XGetInputFocus(probe_, &focus, &revert);
    EXPECT_NE(focus, iconWindow);
    ASSERT_EQ(server_.Run("xdotool mousemove 36 440 click 1"), 0);
    EXPECT_TRUE(PumpUntil([&] {
        XGetInputFocus(probe_, &focus, &revert);
        return focus == iconWindow;
    }));
}

} // namespace
