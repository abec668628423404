// The window's one state, whichever side changes it: every way to minimise the clock against every
// way back, under each window manager and without one. Each case ends with the clock where and
// as large as it was before the minimise (the default place after --iconic), painted whole, with
// the limits of a normal window; through the popup the keyboard stays in the test's own window.
// Each desktop has its own Xvfb, HOME and XDG_RUNTIME_DIR (e2e/desktop_session.h).
#include "e2e/window_state.h"

namespace {

using window_state::ClockDesktop;

struct Way {
    const char* wm;
    const char* down; // button, sysmenu, wm (the manager's iconify), iconic (at start), popup
    const char* up;   // activate (a taskbar's), map (the manager's deiconify), popup, dblclick
};

std::vector<Way> Ways() {
    std::vector<Way> all;
    for (const char* wm : window_state::kManagers)
        for (const char* down : {"button", "sysmenu", "wm", "iconic", "popup"})
            for (const char* up : {"activate", "map", "popup", "dblclick"}) {
                bool bare = !*wm;
                if (bare && (!strcmp(down, "wm") || !strcmp(up, "activate") || !strcmp(up, "map")))
                    continue; // without a manager nobody iconifies or activates
                if (!bare && !strcmp(up, "dblclick")) continue; // the manager's taskbar has it
                // Mutter keeps an iconified window mapped: no map request can reach it.
                if (!strcmp(wm, "mutter") && !strcmp(up, "map")) continue;
                if (!strcmp(down, "popup") && !strcmp(up, "popup")) continue; // an hour apart
                all.push_back(Way{wm, down, up});
            }
    return all;
}

class Cycle : public ::testing::TestWithParam<Way> {
  protected:
    void SetUp() override {
        d.wm = GetParam().wm;
        if (access(MIREVO_BINARY_DIR "/mirevo", X_OK) != 0) GTEST_SKIP() << "mirevo is not built";
        if (!d.s.Start(d.wm)) GTEST_SKIP() << "Xvfb or " << d.wm << " could not be started";
    }
    void TearDown() override {
        if (HasFailure()) d.PrintLogs();
    }
    bool Is(const char* what, const char* way) { return !strcmp(what, way); }

    void Minimise(Window main, const char* way) {
        if (Is(way, "button") || Is(way, "popup")) {
            d.ClickMinimiseButton(main);
        } else if (Is(way, "sysmenu")) {
            EXPECT_TRUE(d.OpenSystemMenu(main));
            d.s.Key("n");
        } else if (Is(way, "wm")) {
            d.s.Run("xdotool windowminimize " + std::to_string(main));
        }
    }
    void Restore(Window main, const char* way) {
        if (Is(way, "activate")) {
            d.s.Run("xdotool windowactivate " + std::to_string(main));
        } else if (Is(way, "map")) {
            d.s.Run("xdotool windowmap " + std::to_string(main));
        } else if (Is(way, "dblclick")) {
            Geometry g = d.s.GeometryOf(d.s.WindowOf(d.clock, "icon"));
            d.s.Run("xdotool mousemove " + std::to_string(g.x + g.w / 2) + " " +
                    std::to_string(g.y + 12) + " sleep 0.3 click --repeat 2 --delay 80 1");
        }
    }
    ClockDesktop d;
};

TEST_P(Cycle, EndsAsBeforeTheMinimise) {
    const Way& way = GetParam();
    DesktopSession& s = d.s;
    const bool iconic = Is(way.down, "iconic");
    const bool popup = Is(way.down, "popup") || Is(way.up, "popup");
    std::vector<std::string> env;
    if (popup) {
        env = DesktopSession::FakeTime("2024-01-07 09:59:51", 1);
        if (env.empty()) GTEST_SKIP() << "libfaketime is not installed";
    }
    Window main = 0;
    Geometry before;
    std::vector<uint32_t> beforePx;
    if (iconic) {
        d.clock = s.StartClock({"--iconic"}, env);
        // (Without a manager the clock's own icon is all there is of it.)
        ASSERT_TRUE(s.WaitFor(
            [&] {
                main = s.WindowOf(d.clock, "main", false);
                return (main || !d.HaveWm()) && d.Minimised(main);
            },
            20000))
            << "started minimised";
    } else {
        main = d.StartShown({}, env);
        ASSERT_NE(main, 0u);
        before = s.GeometryOf(main);
        beforePx = s.Pixels(before);
        Minimise(main, way.down);
        ASSERT_TRUE(s.WaitFor([&] { return d.Minimised(main); })) << "minimised";
    }
    if (Is(way.down, "popup")) {
        ASSERT_TRUE(s.WaitFor([&] { return d.Restored(main); }, 20000)) << "the popup";
        ASSERT_TRUE(s.WaitFor([&] { return d.Minimised(main); }, 15000)) << "the popup's end";
    }
    s.Screenshot("minimised");

    // Where and how the clock must come back.
    auto asBefore = [&] {
        Geometry g = s.GeometryOf(main);
        if (iconic) {
            Geometry work = d.WorkArea();
            return d.Painted(main) && ClockDesktop::Inside(g, work) && g.w == work.w * 3 / 4 &&
                   g.h == work.h * 3 / 4;
        }
        return g.x == before.x && g.y == before.y && g.w == before.w && g.h == before.h &&
               ClockDesktop::Alike(s.Pixels(g), beforePx) > 0.95;
    };
    if (Is(way.up, "popup")) {
        // Through the popup the user types in a window of their own, which keeps the keyboard.
        Window holder = s.StartFocusHolder();
        ASSERT_TRUE(s.WaitFor([&] { return s.Focus() == holder; }, 5000));
        ASSERT_TRUE(s.WaitFor([&] { return d.Restored(main); }, 20000)) << "the popup";
        long shownAt = XvfbNowMs(), whole = 0;
        bool keptKeys = true;
        Geometry seen;
        for (long last = XvfbNowMs(); d.Restored(main) && XvfbNowMs() - shownAt < 10000;
             usleep(100000)) {
            keptKeys &= s.Focus() == holder;
            long now = XvfbNowMs();
            if (asBefore()) whole += now - last;
            last = now;
            if (now - shownAt > 1000 && !seen.w) {
                seen = s.GeometryOf(main);
                s.Screenshot("popup");
            }
        }
        long shown = XvfbNowMs() - shownAt;
        EXPECT_TRUE(keptKeys) << "the popup took the keyboard";
        EXPECT_GE(shown, 3000) << "up for about four seconds";
        EXPECT_LE(shown, 6500);
        EXPECT_GE(whole, shown - 1500) << "the whole clock for most of it: " << seen.x << ","
                                       << seen.y << " " << seen.w << "x" << seen.h;
        EXPECT_TRUE(s.WaitFor([&] { return d.Minimised(main); }, 5000)) << "minimised again";
        return;
    }
    Restore(main, way.up);
    ASSERT_TRUE(s.WaitFor([&] { return d.Restored(main); })) << "restored";
    EXPECT_TRUE(s.WaitFor(asBefore, 5000))
        << s.GeometryOf(main).x << "," << s.GeometryOf(main).y << " " << s.GeometryOf(main).w << "x"
        << s.GeometryOf(main).h << " before " << before.x << "," << before.y << " " << before.w
        << "x" << before.h;
    std::string why;
    EXPECT_TRUE(d.NormalLimits(main, &why)) << why;
    usleep(300000);
    EXPECT_TRUE(d.Restored(main)) << "stays restored";
    s.Screenshot("restored");
}

INSTANTIATE_TEST_SUITE_P(Ways, Cycle, ::testing::ValuesIn(Ways()),
                         [](const ::testing::TestParamInfo<Way>& p) {
                             return window_state::ManagerName(p.param.wm) + "_" + p.param.down +
                                    "_" + p.param.up;
                         });

} // namespace
