// Two monitors side by side on one wide screen (RandR monitors, as `xrandr --setmonitor` makes
// them), with and without a window manager: the clock opens, maximises and iconifies on the
// monitor the user works on, and comes back when that monitor goes. Each desktop has its own
// Xvfb, HOME and XDG_RUNTIME_DIR (e2e/desktop_session.h).
#include "e2e/window_state.h"

namespace {

using window_state::ClockDesktop;

const Geometry kRight{800, 0, 800, 600};

class TwoMonitors : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        d.wm = GetParam();
        if (access(MIREVO_BINARY_DIR "/mirevo", X_OK) != 0) GTEST_SKIP() << "mirevo is not built";
        if (!d.s.Start(d.wm, "1600x600x24", 2))
            GTEST_SKIP() << "Xvfb, xrandr or " << d.wm << " could not be started";
    }
    void TearDown() override {
        if (HasFailure()) d.PrintLogs();
    }
    std::string Where(Window w) {
        Geometry g = d.s.GeometryOf(w);
        return std::to_string(g.x) + "," + std::to_string(g.y) + " " + std::to_string(g.w) + "x" +
               std::to_string(g.h);
    }
    ClockDesktop d;
};

// (Mutter and KWin take their monitors from the outputs, not from the monitors xrandr sets, and
// xfwm4 places a new window on its first monitor whatever place it is offered.)
INSTANTIATE_TEST_SUITE_P(Managers, TwoMonitors, ::testing::Values("", "openbox", "icewm"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             return window_state::ManagerName(p.param);
                         });

TEST_P(TwoMonitors, TheClockLivesOnTheMonitorOfThePointer) {
    DesktopSession& s = d.s;
    ASSERT_EQ(s.Run("xdotool mousemove 1200 300"), 0);
    Window main = d.StartShown();
    ASSERT_NE(main, 0u);
    EXPECT_TRUE(ClockDesktop::Inside(s.GeometryOf(main), kRight)) << "the first: " << Where(main);
    pid_t first = d.clock;
    pid_t second = s.StartClock();
    Window other = s.WaitForWindow(second, "main");
    ASSERT_NE(other, 0u);
    EXPECT_TRUE(s.WaitFor([&] { return ClockDesktop::Inside(s.GeometryOf(other), kRight); }, 3000))
        << "a second instance: " << Where(other);
    s.Screenshot("two-instances");
    d.clock = first;

    // Maximised on that monitor (without a manager the frame just outside it).
    const Geometry before = s.GeometryOf(main);
    d.DoubleClickCaption(main);
    EXPECT_TRUE(s.WaitFor(
        [&] {
            Geometry g = s.GeometryOf(main);
            return g.w >= 790 && g.x >= 790 && g.x + g.w <= 1610 && g.h >= 590;
        },
        5000))
        << "maximised: " << Where(main);
    s.Screenshot("maximised");
    usleep(600000);
    d.DoubleClickCaption(main);
    EXPECT_TRUE(s.WaitFor([&] { return s.GeometryOf(main).w == before.w; }, 5000)) << Where(main);

    if (!d.HaveWm()) {
        // Its icon along the bottom of that monitor.
        d.ClickMinimiseButton(main);
        Window icon = 0;
        ASSERT_TRUE(s.WaitFor([&] { return (icon = s.WindowOf(d.clock, "icon")) != 0; }));
        Geometry ig = s.GeometryOf(icon);
        EXPECT_TRUE(ClockDesktop::Inside(ig, kRight)) << "the icon at " << Where(icon);
        EXPECT_GE(ig.y + ig.h, 590) << "at the bottom";
        s.Screenshot("icon");
        s.Run("xdotool mousemove " + std::to_string(ig.x + ig.w / 2) + " " +
              std::to_string(ig.y + 12) + " sleep 0.3 click --repeat 2 --delay 80 1");
        ASSERT_TRUE(s.WaitFor([&] { return d.Restored(main); })) << "restored";
    }

    // The right monitor goes, the screen shrinks: the clock comes back onto the left one.
    s.Run("xrandr --delmonitor right");
    s.Run("xrandr --fb 800x600"); // (Xvfb shrinks, though xrandr reports its output too large)
    EXPECT_TRUE(s.WaitFor(
        [&] {
            Window m = main;
            if (!d.Restored(m)) return false;
            main = m;
            Geometry g = s.GeometryOf(main);
            return g.x >= 0 && g.x + 40 <= 800 && g.y >= 0 && g.y < 600 - 20;
        },
        5000))
        << "moved back: " << Where(main);
    s.Screenshot("monitor-gone");
}

} // namespace
