// The X11 display's monitors against a real X server: RandR's monitors, each with its part of
// the work area and its density, followed as they change. The Xvfb is private; HOME and
// XDG_RUNTIME_DIR are the test program's own (tests/private_home_main.cpp).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "display/x11/x11_display.h"
#include "display/xvfb_server.h"

namespace {

class ScreenChanges : public DisplayInput {
  public:
    int changes = 0;
    void ScreenChanged() override { ++changes; }
};

TEST(X11MonitorsTest, RandrMonitorsWithTheirWorkAreaAndDensityFollowedAsTheyChange) {
    XvfbServer server;
    if (!server.Start("1600x600x24")) GTEST_SKIP() << "Xvfb could not be started";
    ASSERT_EQ(server.Run("xrandr --setmonitor left 800/200x600/150+0+0 screen"), 0);
    ASSERT_EQ(server.Run("xrandr --setmonitor right 800/200x600/150+800+0 none"), 0);
    // A panel's work area along the bottom of the whole screen.
    ASSERT_EQ(server.Run("xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA '0, 0, 1600, 560'"),
              0);
    std::string error;
    std::unique_ptr<X11DisplayBackend> d(
        AsX11Display(CreateX11Display(server.Name().c_str(), 1, &error)));
    ASSERT_TRUE(d) << error;
    ScreenChanges sink;
    d->SetInputSink(&sink);

    std::vector<DisplayMonitor> m = d->Monitors();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[1].rect.left, 800);
    EXPECT_EQ(m[1].rect.right, 1600);
    EXPECT_EQ(m[1].work.bottom, 560) << "its part of the work area";
    EXPECT_EQ(m[1].work.left, 800);
    EXPECT_EQ(m[1].dpi, 101) << "800 pixels across 200 mm";

    // (The server tells of a deleted monitor only with the screen's change that follows it.)
    ASSERT_EQ(server.Run("xrandr --delmonitor right"), 0);
    server.Run("xrandr --fb 800x600"); // (shrinks, though xrandr finds its output too large)
    for (int i = 0; i < 50 && d->Monitors().size() != 1; ++i)
        d->WaitEvents(100);
    ASSERT_EQ(d->Monitors().size(), 1u) << "a monitor deleted";
    EXPECT_EQ(d->ScreenSize().cx, 800);
    EXPECT_GE(sink.changes, 1) << "USER hears of it";
}

} // namespace
