// How the X11 display sends pixels: from the window's surface itself where the server takes its
// format, with nothing for the server to answer; both small and large changes reach the screen.
// Each Xvfb is private (-displayfd); HOME and XDG_RUNTIME_DIR are the test program's own
// (tests/private_home_main.cpp).
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

#include <algorithm>
#include <vector>

#include <memory>
#include <string>

#include "display/x11/x11_display.h"
#include "display/xvfb_server.h"

#include "display/x11/xlib.h"

namespace {

// Input is not looked at here; nothing reaches USER, which these tests do not start.
class NullSink : public DisplayInput {};

class X11PresentTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!server_.Start("640x480x24")) GTEST_SKIP() << "Xvfb could not be started";
        probe_ = XOpenDisplay(server_.Name().c_str());
        ASSERT_NE(probe_, nullptr);
        std::string error;
        display_.reset(AsX11Display(CreateX11Display(server_.Name().c_str(), 1, &error)));
        ASSERT_TRUE(display_) << error;
        display_->SetInputSink(&sink_);
    }
    void TearDown() override {
        display_.reset();
        if (probe_) XCloseDisplay(probe_);
    }
    uint32_t ScreenPixel(int x, int y) {
        XImage* img = XGetImage(probe_, DefaultRootWindow(probe_), x, y, 1, 1, AllPlanes, ZPixmap);
        uint32_t p = static_cast<uint32_t>(XGetPixel(img, 0, 0)) & 0xFFFFFF;
        XDestroyImage(img);
        return p;
    }
    void ShowAndWaitMapped(HWND h, RECT r) {
        DisplayWindowInfo info{};
        info.hwnd = h;
        info.kind = DWK_MAIN;
        info.screenRect = r;
        info.titleCp932 = "Mirevo";
        display_->WindowShow(info);
        WaitViewable(h);
    }
    void WaitViewable(HWND h) {
        for (int i = 0; i < 100; ++i) {
            display_->Sync();
            display_->WaitEvents(10);
            XWindowAttributes a{};
            if (XGetWindowAttributes(probe_, display_->XWindowOf(h), &a) &&
                a.map_state == IsViewable)
                return;
        }
    }
    // Another client paints over the window's top left, then the server asks for those pixels.
    void PaintOverAndExpose(Window xw, int width, int height, unsigned long colour) {
        GC gc = XCreateGC(probe_, xw, 0, nullptr);
        XSetForeground(probe_, gc, colour);
        XFillRectangle(probe_, xw, gc, 0, 0, static_cast<unsigned>(width),
                       static_cast<unsigned>(height));
        XFreeGC(probe_, gc);
        XClearArea(probe_, xw, 0, 0, static_cast<unsigned>(width), static_cast<unsigned>(height),
                   True);
        XSync(probe_, False);
    }
    void OpenAtScale(int k) {
        std::string error;
        display_.reset(AsX11Display(CreateX11Display(server_.Name().c_str(), k, &error)));
        ASSERT_TRUE(display_) << error;
        display_->SetInputSink(&sink_);
    }
    // The pixels of window xw that are not the plain enlargement (k) of s.
    int WrongPixels(Window xw, const Surface& s, int k) {
        XImage* img = XGetImage(probe_, xw, 0, 0, static_cast<unsigned>(s.width * k),
                                static_cast<unsigned>(s.height * k), AllPlanes, ZPixmap);
        if (!img) return -1;
        int wrong = 0;
        for (int y = 0; y < s.height * k; ++y)
            for (int x = 0; x < s.width * k; ++x)
                wrong += (XGetPixel(img, x, y) & 0xFFFFFF) != s.Row(y / k)[x / k];
        XDestroyImage(img);
        return wrong;
    }
    static long VoluntarySwitches() {
        rusage u{};
        getrusage(RUSAGE_THREAD, &u);
        return u.ru_nvcsw;
    }

    XvfbServer server_;
    XlibDisplay* probe_ = nullptr;
    NullSink sink_;
    std::unique_ptr<X11DisplayBackend> display_;
};

TEST_F(X11PresentTest, LargeAndSmallChangesBothReachTheScreen) {
    const int w = 240, h = 120; // 115,200 bytes: shared memory where the image is a copy
    ShowAndWaitMapped(1, RECT{20, 20, 20 + w, 20 + h});
    Surface s(w, h);
    for (auto& p : s.pixels)
        p = 0x336699;
    display_->Present(1, s, Region(RECT{0, 0, w, h}));
    display_->Sync();
    s.Row(50)[100] = 0xFF0000; // one pixel: through the socket
    for (int x = 0; x < 40; ++x)
        s.Row(10)[x] = 0x00FF00;
    Region dirty(RECT{100, 50, 101, 51});
    dirty.Add(RECT{0, 10, 40, 11});
    display_->Present(1, s, dirty);
    display_->Sync();
    EXPECT_EQ(ScreenPixel(20 + 100, 20 + 50), 0xFF0000u);
    EXPECT_EQ(ScreenPixel(20 + 39, 20 + 10), 0x00FF00u);
    EXPECT_EQ(ScreenPixel(20 + 101, 20 + 50), 0x336699u);
    EXPECT_EQ(ScreenPixel(20 + w - 1, 20 + h - 1), 0x336699u);
    for (auto& p : s.pixels)
        p = 0x102030; // large again, right after the small ones
    display_->Present(1, s, Region(RECT{0, 0, w, h}));
    display_->Sync();
    EXPECT_EQ(ScreenPixel(20 + 100, 20 + 50), 0x102030u);
}

// A clock's tick changes a text cell; the wait after it must sleep once, not be woken by an
// answer of the server to the copy.
TEST_F(X11PresentTest, SmallChangeLeavesTheWaitAfterItAsleep) {
    const int w = 240, h = 60;
    ShowAndWaitMapped(1, RECT{0, 0, w, h});
    Surface s(w, h);
    display_->Present(1, s, Region(RECT{0, 0, w, h}));
    display_->Sync();
    display_->WaitEvents(50); // whatever the first picture brought
    for (int tick = 0; tick < 3; ++tick) {
        for (int x = 8; x < 224; ++x)
            for (int y = 20; y < 37; ++y)
                s.Row(y)[x] = 0x0000FFu * (tick & 1);
        display_->Present(1, s, Region(RECT{8, 20, 224, 37})); // 216 x 17: a face text's cell
        long before = VoluntarySwitches();
        display_->WaitEvents(150);
        EXPECT_LE(VoluntarySwitches() - before, 1) << "tick " << tick;
    }
}

// A desktop's request that reaches the socket just before a small change is written: XCB reads it
// as it writes, and the wait still hands it on (it used to wait for the next event, which in a
// quiet session never came: a taskbar's minimise went unheard). A change of one pixel is written
// by the wait's flush; one of 56 KB by the request itself, larger than XCB's buffer.
TEST_F(X11PresentTest, AnEventThatArrivesAsASmallChangeIsWrittenIsStillHeard) {
    struct Closes : DisplayInput {
        int asked = 0;
        void CloseRequest(HWND) override { ++asked; }
    } closes;
    display_->SetInputSink(&closes);
    const int w = 240, h = 160;
    ShowAndWaitMapped(1, RECT{0, 0, w, h});
    Surface s(w, h);
    display_->Present(1, s, Region(RECT{0, 0, w, h}));
    display_->Sync();
    display_->WaitEvents(50);
    for (int round = 0; round < 4; ++round) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = display_->XWindowOf(1);
        ev.xclient.message_type = XInternAtom(probe_, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(probe_, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(probe_, ev.xclient.window, False, NoEventMask, &ev); // to the window's owner
        XSync(probe_, False);
        usleep(20000); // on its way to the display's socket
        const RECT change =
            round % 2 ? RECT{0, 0, 120, 120} : RECT{10 + round, 130, 11 + round, 131};
        for (int y = change.top; y < change.bottom; ++y)
            for (int x = change.left; x < change.right; ++x)
                s.Row(y)[x] = 0xFF0000u + static_cast<uint32_t>(round);
        display_->Present(1, s, Region(change));
        for (int i = 0; i < 5 && closes.asked <= round; ++i)
            display_->WaitEvents(100);
        EXPECT_EQ(closes.asked, round + 1) << "round " << round;
    }
    display_->SetInputSink(&sink_);
}

// Bytes this process has written so far (the X connection is all it writes to here).
long BytesWritten() {
    FILE* f = std::fopen("/proc/self/io", "r");
    if (!f) return -1;
    char line[128];
    long n = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "wchar: %ld", &n) == 1) break;
    std::fclose(f);
    return n;
}

// A large window's surface is the image: a dirty rectangle's changed pixels are sent from it, and
// pixels the server lost are put again from it.
TEST_F(X11PresentTest, DirtyRectanglesAndExposuresAreSentFromTheSurface) {
    const int w = 200, h = 100; // 80,000 bytes: a window too large to keep a copy of
    ShowAndWaitMapped(1, RECT{10, 10, 10 + w, 10 + h});
    Surface s(w, h, 0xC0C0C0);
    display_->Present(1, s, Region(RECT{0, 0, w, h}));
    display_->Sync();
    long before = BytesWritten();
    display_->Present(1, s, Region()); // nothing dirty
    display_->Sync();
    long nothing = BytesWritten() - before;
    s.Row(20)[150] = 0x0000FF;
    s.Row(21)[151] = 0x0000FF;
    before = BytesWritten();
    display_->Present(1, s, Region(RECT{150, 20, 152, 22}));
    display_->Sync();
    long twoPixels = BytesWritten() - before;
    EXPECT_LT(nothing, 64) << "only the synchronisation's own request";
    EXPECT_LT(twoPixels, nothing + 24 + 4 * 4 + 8) << "one request with a 2 x 2 rectangle";
    EXPECT_EQ(ScreenPixel(10 + 150, 10 + 20), 0x0000FFu);
    EXPECT_EQ(ScreenPixel(10 + 151, 10 + 21), 0x0000FFu);
    EXPECT_EQ(ScreenPixel(10 + 151, 10 + 20), 0xC0C0C0u);
    // Another client paints over the window and the server asks for the pixels again.
    PaintOverAndExpose(display_->XWindowOf(1), w, h, 0xFF0000);
    for (int i = 0; i < 20 && ScreenPixel(10 + 150, 10 + 20) != 0x0000FFu; ++i) {
        display_->WaitEvents(20);
        display_->Sync();
    }
    EXPECT_EQ(ScreenPixel(10 + 150, 10 + 20), 0x0000FFu);
    EXPECT_EQ(ScreenPixel(10 + 3, 10 + 3), 0xC0C0C0u);
}

// At a scale above 1 every pixel is a k x k square, whichever way a rectangle goes: small ones
// enlarged straight into what is sent (of every width, so that the rows' four-pixel steps and
// their remainders are all met), large ones through the image, and exposures after both. The
// screen is compared with the plain enlargement, pixel by pixel.
TEST_F(X11PresentTest, AScaledPictureIsThePlainEnlargementOfTheSurface) {
    for (int k : {2, 3, 4}) {
        SCOPED_TRACE(k);
        ASSERT_NO_FATAL_FAILURE(OpenAtScale(k));
        const int w = 100, h = 70; // at scale 2, 112,000 bytes: large changes go through memory
        ShowAndWaitMapped(1, RECT{5, 5, 5 + w, 5 + h});
        Window xw = display_->XWindowOf(1);
        Surface s(w, h);
        uint32_t seed = 12345;
        auto next = [&] { return seed = seed * 1103515245u + 12345u; };
        auto scribble = [&](const RECT& r) {
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    s.Row(y)[x] = next() >> 8 & 0xFFFFFF;
        };
        auto expectShown = [&](const char* what) { EXPECT_EQ(WrongPixels(xw, s, k), 0) << what; };
        scribble(RECT{0, 0, w, h});
        display_->Present(1, s, Region(RECT{0, 0, w, h}));
        display_->Sync();
        expectShown("the whole picture");
        Region small;
        for (int width = 1; width <= 9; ++width) {
            RECT r{width * 10 - 9, width * 7 - 6, width * 10 - 9 + width, width * 7 - 6 + 3};
            scribble(r);
            small.Add(r);
        }
        display_->Present(1, s, small);
        display_->Sync();
        expectShown("small changes of every width");
        scribble(RECT{3, 40, 95, 69});
        display_->Present(1, s, Region(RECT{3, 40, 95, 69}));
        display_->Sync();
        expectShown("a large change");
        // Another client paints over the window; the server asks for the pixels again.
        PaintOverAndExpose(xw, w * k, h * k, 0xFF00FF);
        for (int i = 0; i < 20 && ScreenPixel(5 * k, 5 * k) != s.Row(0)[0]; ++i) {
            display_->WaitEvents(20);
            display_->Sync();
        }
        display_->WaitEvents(20);
        display_->Sync();
        expectShown("exposed again");
        display_->WindowDestroy(1);
    }
}

// An icon (a window small enough to keep a copy of what was sent) painted again whole, as the
// clock repaints its icon each minute: the screen follows every change, wherever it lies in the
// window, and a repaint that changed nothing sends nothing.
TEST_F(X11PresentTest, ARepaintedIconSendsWhatChangedAndTheScreenFollows) {
    const int w = 72, h = 52, x0 = 30, y0 = 40;
    ShowAndWaitMapped(1, RECT{x0, y0, x0 + w, y0 + h});
    Surface s(w, h, 0x008080);
    display_->Present(1, s, Region(RECT{0, 0, w, h}));
    display_->Sync();
    struct Change {
        const char* what;
        std::vector<RECT> painted;     // each filled with a colour of its own
        RECT dirty = RECT{0, 0, w, h}; // the whole icon painted again
    };
    // An odd part of the icon (as the icon itself is within its cell): its rows do not divide
    // into the vectors they are compared in.
    const RECT part{3, 2, 3 + 37, 2 + 30};
    const RECT icon{20, 0, 20 + 32, 32}; // as wide as an icon
    const Change changes[] = {
        {"the top left pixel", {{0, 0, 1, 1}}},
        {"the bottom right pixel", {{w - 1, h - 1, w, h}}},
        {"the top right and bottom left pixels", {{w - 1, 0, w, 1}, {0, h - 1, 1, h}}},
        {"a middle cell, then rows further left and further right",
         {{30, 10, 40, 12}, {5, 20, 6, 21}, {70, 30, 72, 31}}},
        {"a wide row, then a narrow one inside it", {{2, 5, 70, 6}, {30, 45, 31, 46}}},
        {"whole rows", {{0, 0, w, 3}, {0, 50, w, 52}}},
        {"the last pixel of a part's row", {{39, 4, 40, 5}}, part},
        {"the first pixel of a part's row, then one in the middle",
         {{3, 7, 4, 8}, {20, 9, 21, 10}},
         part},
        {"the corners of a part", {{3, 2, 4, 3}, {39, 31, 40, 32}}, part},
        {"a later row's change inside the bounds, near the left",
         {{5, 10, 6, 11}, {9, 12, 10, 13}},
         part},
        {"a later row's change inside the bounds, near the right",
         {{30, 14, 31, 15}, {27, 16, 28, 17}},
         part},
        {"the first and the last pixel of an icon's rows", {{20, 3, 21, 4}, {51, 6, 52, 7}}, icon},
        {"an icon's later rows inside the bounds",
         {{23, 8, 24, 9}, {27, 9, 28, 10}, {48, 11, 49, 12}, {44, 12, 45, 13}},
         icon},
    };
    uint32_t colour = 0x100000;
    for (const Change& c : changes) {
        RECT bounds{w, h, 0, 0};
        for (const RECT& r : c.painted) {
            colour = (colour + 0x0A0B0C) & 0xFFFFFF; // the screen keeps 24 bits
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    s.Row(y)[x] = colour;
            bounds = RECT{std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                          std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom)};
        }
        long before = BytesWritten();
        display_->Present(1, s, Region(c.dirty));
        display_->Sync();
        // The pixels of the changes' bounds, the request around them and the synchronisation.
        long changed = 4L * (bounds.right - bounds.left) * (bounds.bottom - bounds.top);
        EXPECT_LE(BytesWritten() - before, changed + 96) << c.what;
        XImage* img =
            XGetImage(probe_, DefaultRootWindow(probe_), x0, y0, w, h, AllPlanes, ZPixmap);
        ASSERT_NE(img, nullptr);
        int bad = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if ((static_cast<uint32_t>(XGetPixel(img, x, y)) & 0xFFFFFF) != s.Row(y)[x]) ++bad;
        XDestroyImage(img);
        EXPECT_EQ(bad, 0) << c.what;
    }
    long before = BytesWritten();
    display_->Present(1, s, Region(RECT{0, 0, w, h}));
    display_->Sync();
    EXPECT_LT(BytesWritten() - before, 64) << "an unchanged repaint: only the synchronisation";
}

// Where no copy of what was sent is kept (a large window's surface is the image; a scaled
// window's image is the enlarged one), a text drawn whole every second sends only the pixels
// that changed: nothing when none did, a digit's cell when one did. Many random changes, some in
// rectangles presented again and again (more of them than are kept), some overlapping them, some
// drawing what was there already, leave the screen exactly the surface's, as does an exposure.
TEST_F(X11PresentTest, ATextDrawnWholeSendsOnlyThePixelsThatChanged) {
    for (int k : {1, 2}) {
        SCOPED_TRACE(k);
        ASSERT_NO_FATAL_FAILURE(OpenAtScale(k));
        const int w = 200, h = 100; // at scale 1, 80,000 bytes: the surface is the image
        ShowAndWaitMapped(1, RECT{4, 4, 4 + w, 4 + h});
        Window xw = display_->XWindowOf(1);
        Surface s(w, h, 0xFFFFFF);
        display_->Present(1, s, Region(RECT{0, 0, w, h}));
        display_->Sync();
        const RECT text{20, 30, 120, 60}; // small enough at scale 2 to go through the socket
        auto fill = [&](const RECT& r, uint32_t c) {
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x)
                    s.Row(y)[x] = c;
        };
        auto sentFor = [&](const Region& dirty) {
            long before = BytesWritten();
            display_->Present(1, s, dirty);
            display_->Sync();
            return BytesWritten() - before;
        };
        fill(RECT{30, 35, 110, 58}, 0x102030);
        sentFor(Region(text)); // the first tick sends the whole text
        EXPECT_LT(sentFor(Region(text)), 64) << "the same text again: only the synchronisation";
        const RECT digit{60, 35, 72, 55};
        fill(digit, 0xC04000);
        EXPECT_LE(sentFor(Region(text)), 4L * k * k * 12 * 20 + 96) << "one digit's cell";
        EXPECT_EQ(WrongPixels(xw, s, k), 0) << "after one digit";
        // Another rectangle sent over the text's changes what the server has there; drawn back,
        // the text's pixels differ from the server's again.
        const RECT over{100, 20, 140, 40};
        const Surface before = s;
        fill(over, 0xFF0000);
        sentFor(Region(over));
        for (int y = text.top; y < over.bottom; ++y)
            for (int x = over.left; x < text.right; ++x)
                s.Row(y)[x] = before.Row(y)[x];
        sentFor(Region(text));
        EXPECT_EQ(WrongPixels(xw, s, k), 0) << "a rectangle sent over the text, then drawn back";

        uint32_t seed = 2027;
        auto next = [&](uint32_t n) { return ((seed = seed * 1103515245u + 12345u) >> 8) % n; };
        auto random = [&](const RECT& in) {
            int x0 = in.left + static_cast<int>(next(in.right - in.left));
            int y0 = in.top + static_cast<int>(next(in.bottom - in.top));
            return RECT{x0, y0, x0 + 1 + static_cast<int>(next(in.right - x0)),
                        y0 + 1 + static_cast<int>(next(in.bottom - y0))};
        };
        const RECT all{0, 0, w, h};
        const RECT again[] = {
            text, {0, 0, 40, 40}, {30, 20, 90, 60}, {150, 60, 200, 100}, {100, 0, 132, 32}};
        const uint32_t colours[] = {0x102030, 0xC04000};
        int wrongAfter = -1;
        for (int round = 0; round < 300 && wrongAfter < 0; ++round) {
            Region dirty;
            for (int n = 1 + static_cast<int>(next(2)); n > 0; --n) {
                const RECT r = next(4) ? again[next(5)] : random(all);
                if (next(4)) fill(random(r), colours[next(2)]); // sometimes nothing changes
                dirty.Add(r);
            }
            display_->Present(1, s, dirty);
            display_->Sync();
            if (WrongPixels(xw, s, k) != 0) wrongAfter = round;
        }
        EXPECT_EQ(wrongAfter, -1) << "the screen left the surface after this many changes";
        // Another client paints over the window; the server asks for the pixels again, and what
        // is sent next still follows the screen.
        PaintOverAndExpose(xw, w * k, h * k, 0xFF00FF);
        for (int i = 0; i < 20 && WrongPixels(xw, s, k) != 0; ++i) {
            display_->WaitEvents(20);
            display_->Sync();
        }
        EXPECT_EQ(WrongPixels(xw, s, k), 0) << "exposed again";
        fill(digit, 0x00FF00);
        display_->Present(1, s, Region(text));
        display_->Sync();
        EXPECT_EQ(WrongPixels(xw, s, k), 0) << "a digit after the exposure";
        display_->WindowDestroy(1);
    }
}

// Without a window manager the icon window is cut to its picture and its title: the cut follows
// a title that grows or shrinks, and a repaint that changes only the picture leaves it alone.
TEST_F(X11PresentTest, AnOwnIconsShapeFollowsItsTitle) {
    const int w = 72, h = 52;
    ShowAndWaitMapped(1, RECT{0, 0, 200, 100});
    DisplayWindowInfo icon{};
    icon.hwnd = 1;
    icon.kind = DWK_ICON;
    icon.screenRect = RECT{0, 428, w, 428 + h};
    icon.titleCp932 = "12:00";
    icon.iconPicture = RECT{20, 0, 52, 32};
    display_->WindowUpdate(icon);
    WaitViewable(1);
    Surface s(w, h, 0x008080);
    auto paint = [&](int titleLeft, int titleRight, uint32_t picture) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                bool inPicture = x >= 20 && x < 52 && y < 32;
                bool inTitle = y >= 38 && y < 46 && x >= titleLeft && x < titleRight;
                s.Row(y)[x] = inPicture ? picture : inTitle ? 0x000000 : 0x008080;
            }
        display_->Present(1, s, Region(RECT{0, 0, w, h}));
        display_->Sync();
    };
    auto shape = [&] {
        int count = 0, ordering = 0;
        XRectangle* r =
            XShapeGetRectangles(probe_, display_->XWindowOf(1), ShapeBounding, &count, &ordering);
        std::vector<std::string> out;
        out.reserve(count);
        for (int i = 0; i < count; ++i)
            out.push_back(std::to_string(r[i].x) + "," + std::to_string(r[i].y) + " " +
                          std::to_string(r[i].width) + "x" + std::to_string(r[i].height));
        if (r) XFree(r);
        std::sort(out.begin(), out.end());
        return ::testing::PrintToString(out);
    };
    paint(30, 42, 0x0000FF);
    EXPECT_EQ(shape(), R"({ "20,0 32x32", "29,37 14x10" })");
    paint(10, 62, 0x0000FF); // a longer title
    EXPECT_EQ(shape(), R"({ "20,0 32x32", "9,37 54x10" })");
    paint(10, 62, 0xFF0000); // a new picture, the same title
    EXPECT_EQ(shape(), R"({ "20,0 32x32", "9,37 54x10" })");
    EXPECT_EQ(ScreenPixel(30, 428 + 10), 0xFF0000u);
    paint(33, 39, 0xFF0000); // a shorter title
    EXPECT_EQ(shape(), R"({ "20,0 32x32", "32,37 8x10" })");
    EXPECT_NE(ScreenPixel(20, 428 + 40), 0x008080u) << "cut away: the root shows";
}

} // namespace
