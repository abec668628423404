// How the X11 display sends pixels: from the window's surface itself where the server takes its
// format, with nothing for the server to answer; both small and large changes reach the screen.
// Each Xvfb is private (-displayfd); HOME and XDG_RUNTIME_DIR are the test program's own
// (tests/private_home_main.cpp).
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdio>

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
        for (int i = 0; i < 100; ++i) {
            display_->Sync();
            display_->WaitEvents(10);
            XWindowAttributes a{};
            if (XGetWindowAttributes(probe_, display_->XWindowOf(h), &a) &&
                a.map_state == IsViewable)
                return;
        }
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

// A large window's surface is the image: a dirty rectangle is sent from it as it is (GDI's damage
// holds only the pixels that changed), and pixels the server lost are put again from it.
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
    Window xw = display_->XWindowOf(1);
    GC gc = XCreateGC(probe_, xw, 0, nullptr);
    XSetForeground(probe_, gc, 0xFF0000);
    XFillRectangle(probe_, xw, gc, 0, 0, w, h);
    XFreeGC(probe_, gc);
    XClearArea(probe_, xw, 0, 0, w, h, True);
    XSync(probe_, False);
    for (int i = 0; i < 20 && ScreenPixel(10 + 150, 10 + 20) != 0x0000FFu; ++i) {
        display_->WaitEvents(20);
        display_->Sync();
    }
    EXPECT_EQ(ScreenPixel(10 + 150, 10 + 20), 0x0000FFu);
    EXPECT_EQ(ScreenPixel(10 + 3, 10 + 3), 0xC0C0C0u);
}

} // namespace
