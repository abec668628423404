// The X11 display tells USER when nobody can see a window: covered by another window, or behind
// the screen saver. Exposures of a window seen again wait for the next picture, so the screen
// never shows the one from before it was covered. The Xvfb is private; HOME and XDG_RUNTIME_DIR
// are the test program's own (tests/private_home_main.cpp).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "display/x11/x11_display.h"
#include "display/xvfb_server.h"
#include "kernel/kernel_internal.h"
#include "win16/module.h"
// Last: Xlib's macros (None, Bool, Status) would trip the headers above.
#include "display/x11/xlib.h"

namespace {

const MODULEDEFINITION kClock = {"Mirevo", nullptr, 0, nullptr, "7.23"};

class SeenSink : public DisplayInput {
  public:
    std::vector<std::string> calls;
    void Visibility(HWND h, bool seen) override {
        calls.push_back((seen ? "seen " : "unseen ") + std::to_string(h));
    }
    bool Last(const std::string& s) const { return !calls.empty() && calls.back() == s; }
};

Surface Filled(int w, int h, uint32_t pixel) {
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.Row(y)[x] = pixel;
    return s;
}

class X11Seen : public ::testing::Test {
  protected:
    void SetUp() override {
        KernelSetModule(&kClock);
        if (!server_.Start("640x480x24", "")) GTEST_SKIP() << "Xvfb could not be started";
        probe_ = XOpenDisplay(server_.Name().c_str());
        ASSERT_NE(probe_, nullptr);
        std::string error;
        display_.reset(AsX11Display(CreateX11Display(server_.Name().c_str(), 1, &error)));
        ASSERT_TRUE(display_) << error;
        display_->SetInputSink(&sink_);
        DisplayWindowInfo info{};
        info.hwnd = 5;
        info.kind = DWK_MAIN;
        info.screenRect = RECT{20, 20, 120, 100};
        info.titleCp932 = "Mirevo";
        info.activate = true;
        display_->WindowShow(info);
        display_->Present(5, old_, Region(RECT{0, 0, 100, 80}));
        Pump(300);
    }
    void TearDown() override {
        display_.reset();
        if (probe_) XCloseDisplay(probe_);
    }
    void Pump(int ms) {
        long end = XvfbNowMs() + ms;
        while (XvfbNowMs() < end)
            display_->WaitEvents(20);
    }
    bool PumpUntil(const std::string& last) {
        long end = XvfbNowMs() + 3000;
        while (XvfbNowMs() < end && !sink_.Last(last))
            display_->WaitEvents(20);
        return sink_.Last(last);
    }
    uint32_t ScreenPixel(int x, int y) {
        XImage* img = XGetImage(probe_, DefaultRootWindow(probe_), x, y, 1, 1, AllPlanes, ZPixmap);
        uint32_t p = static_cast<uint32_t>(XGetPixel(img, 0, 0)) & 0xFFFFFF;
        XDestroyImage(img);
        return p;
    }
    Window Cover() {
        XSetWindowAttributes a{};
        a.override_redirect = True;
        a.background_pixel = BlackPixel(probe_, DefaultScreen(probe_));
        Window w = XCreateWindow(probe_, DefaultRootWindow(probe_), 0, 0, 640, 480, 0,
                                 CopyFromParent, InputOutput, CopyFromParent,
                                 CWOverrideRedirect | CWBackPixel, &a);
        XMapRaised(probe_, w);
        XSync(probe_, False);
        return w;
    }

    XvfbServer server_;
    XlibDisplay* probe_ = nullptr;
    SeenSink sink_;
    std::unique_ptr<X11DisplayBackend> display_;
    Surface old_ = Filled(100, 80, 0x2040A0), now_ = Filled(100, 80, 0xA04020);
};

TEST_F(X11Seen, ACoveredWindowIsUnseenAndShownAgainOnlyWithItsNewPicture) {
    ASSERT_EQ(ScreenPixel(60, 60), 0x2040A0u);
    Window cover = Cover();
    ASSERT_TRUE(PumpUntil("unseen 5"));
    XUnmapWindow(probe_, cover);
    XSync(probe_, False);
    ASSERT_TRUE(PumpUntil("seen 5"));
    EXPECT_NE(ScreenPixel(60, 60), 0x2040A0u) << "the old picture came back before the new one";
    // As USER does: the tick due now, then its picture, then the next wait.
    display_->Present(5, now_, Region(RECT{0, 40, 100, 80}));
    Pump(200);
    EXPECT_EQ(ScreenPixel(60, 30), 0x2040A0u) << "the exposure repaints what the window holds";
    EXPECT_EQ(ScreenPixel(60, 70), 0xA04020u);
}

TEST_F(X11Seen, TheScreenSaverMakesEveryWindowUnseenUntilItEnds) {
    int opcode, event, error;
    if (!XQueryExtension(probe_, "MIT-SCREEN-SAVER", &opcode, &event, &error))
        GTEST_SKIP() << "no screen saver extension";
    XForceScreenSaver(probe_, ScreenSaverActive);
    XSync(probe_, False);
    ASSERT_TRUE(PumpUntil("unseen 5"));
    XForceScreenSaver(probe_, ScreenSaverReset);
    XSync(probe_, False);
    EXPECT_TRUE(PumpUntil("seen 5"));
}

} // namespace
