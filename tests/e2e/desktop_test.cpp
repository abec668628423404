// The clock as a citizen of a desktop: with a real window manager (openbox) and without one.
// Every X server, manager and clock has the session's own display, HOME and XDG_RUNTIME_DIR.
#include "e2e/desktop_session.h"

namespace {

class Desktop : public ::testing::Test {
  protected:
    void StartDesktop(const std::string& wm) {
        if (access(MIREVO_BINARY_DIR "/mirevo", X_OK) != 0) GTEST_SKIP() << "mirevo is not built";
        if (!s.Start(wm)) GTEST_SKIP() << "Xvfb or " << wm << " could not be started";
    }
    void TearDown() override {
        if (!HasFailure()) return;
        std::fprintf(stderr, "---- clock ----\n%s\n", s.ClockOutput().c_str());
        std::fprintf(stderr, "---- window manager ----\n%s\n", s.WmOutput().c_str());
    }
    // The clock's main window once shown and painted, with the keyboard.
    Window StartClockFocused(const std::vector<std::string>& env = {}) {
        clock = s.StartClock({}, env);
        Window main = s.WaitForWindow(clock, "main");
        EXPECT_NE(main, 0u) << "no main window";
        // A new window gets the keyboard from the manager; one still starting up (a loaded
        // machine) may miss it, and the user then clicks the caption.
        if (!s.WaitFor([&] { return s.Focus() == main; }, 3000)) {
            Geometry g = s.GeometryOf(main);
            s.ClickAt(g.x + g.w / 2, g.y + 10);
        }
        EXPECT_TRUE(s.WaitFor([&] { return s.Focus() == main; }, 5000)) << "focus";
        usleep(300000); // its first paint
        return main;
    }
    DesktopSession s;
    pid_t clock = -1;
};

// Each case under each of three window managers.
class UnderWm : public Desktop, public ::testing::WithParamInterface<const char*> {
  protected:
    void SetUp() override { StartDesktop(GetParam()); }
};
INSTANTIATE_TEST_SUITE_P(Managers, UnderWm, ::testing::Values("openbox", "icewm", "xfwm4"),
                         [](const ::testing::TestParamInfo<const char*>& p) {
                             return std::string(p.param);
                         });
class OnOpenbox : public Desktop {
  protected:
    void SetUp() override { StartDesktop("openbox"); }
};
class BareX : public Desktop {
  protected:
    void SetUp() override { StartDesktop(""); }
};

// The manager's Alt+F4 closes through the close question, whose default button Return takes: the
// Alt that the manager's shortcut swallowed is not held for the clock.
TEST_P(UnderWm, AltF4ThenReturnAnswersTheCloseQuestion) {
    StartClockFocused();
    s.Key("alt+F4");
    Window box = 0;
    ASSERT_TRUE(s.WaitFor([&] { return (box = s.DialogOf(clock)) != 0; })) << "close question";
    ASSERT_TRUE(s.WaitFor([&] { return s.Focus() == box; }, 5000)) << "the question has the keys";
    s.Screenshot("question");
    s.Key("Return");
    EXPECT_EQ(s.WaitExit(clock, 10000), 0) << "Yes ends the clock";
}

// Alt+Tab away and back: the clock saw one Alt press and neither release; Ctrl+V still opens
// the display settings.
TEST_P(UnderWm, AfterAltTabAwayAndBackCtrlVOpensTheViewDialog) {
    Window holder = s.StartFocusHolder();
    Window main = StartClockFocused();
    for (Window want : {holder, main}) {
        // (A loaded machine can lose the manager's switch: try again, never more than twice.)
        for (int attempt = 0; attempt < 3 && s.Focus() != want; ++attempt) {
            ASSERT_EQ(s.Run("xdotool keydown alt sleep 0.1 key Tab sleep 0.3 keyup alt"), 0);
            s.WaitFor([&] { return s.Focus() == want; }, 3000);
        }
        ASSERT_EQ(s.Focus(), want) << "Alt+Tab";
    }
    s.Key("ctrl+v");
    Window dialog = 0;
    EXPECT_TRUE(s.WaitFor([&] { return (dialog = s.DialogOf(clock)) != 0; }))
        << "display settings dialog";
    s.Screenshot("view-dialog");
}

// The clock's time for the popup tests: shortly before the hour, at the true speed, so that the
// popup stays up as long as a user sees it (four seconds). Run faster, it was up for one second,
// and a manager that the machine's load held up for as long handled the show and the minimise
// together: the window never showed.
std::vector<std::string> ShortlyBeforeTheHour() {
    return DesktopSession::FakeTime("2024-01-07 09:59:44", 1);
}

// The hourly popup shows the window above the one the user types in, and the keys stay there.
TEST_P(UnderWm, HourlyPopupShowsAboveWithoutTakingTheKeyboard) {
    std::vector<std::string> fake = ShortlyBeforeTheHour();
    if (fake.empty()) GTEST_SKIP() << "libfaketime is not installed";
    Window main = StartClockFocused(fake);
    Window holder = s.StartFocusHolder();
    ASSERT_EQ(s.Run("xdotool windowminimize " + std::to_string(main)), 0);
    ASSERT_TRUE(s.WaitFor([&] { return s.WmState(main) == IconicState; })) << "minimised";
    EXPECT_EQ(s.WindowOf(clock, "icon", false), 0u) << "no icon window of its own";
    EXPECT_EQ(s.Focus(), holder);
    ASSERT_TRUE(s.WaitFor([&] { return s.Shown(main); }, 40000)) << "the popup";
    EXPECT_EQ(s.Focus(), holder) << "the popup took the keyboard";
    EXPECT_TRUE(s.StackedAbove(main, holder)) << "the popup is not on top";
    s.Screenshot("popup");
    ASSERT_TRUE(s.WaitFor([&] { return s.WmState(main) == IconicState; })) << "minimised again";
    EXPECT_EQ(s.Focus(), holder) << "focus after the popup";
    s.Screenshot("after-popup");
}

// Hidden while minimised (View, "hide"): the popup shows the window without the keyboard, and it
// hides again after it.
TEST_F(OnOpenbox, HiddenClockPopsUpWithoutTakingTheKeyboard) {
    std::vector<std::string> fake = ShortlyBeforeTheHour();
    if (fake.empty()) GTEST_SKIP() << "libfaketime is not installed";
    Window main = StartClockFocused(fake);
    s.Key("alt+v h");
    Window holder = s.StartFocusHolder();
    ASSERT_EQ(s.Run("xdotool windowminimize " + std::to_string(main)), 0);
    auto hidden = [&] {
        long state = s.WmState(main);
        return !s.Shown(main) && state != NormalState && state != IconicState; // withdrawn
    };
    ASSERT_TRUE(s.WaitFor(hidden)) << "hidden, not just iconic";
    ASSERT_TRUE(s.WaitFor([&] { return s.Shown(main); }, 40000)) << "the popup";
    EXPECT_EQ(s.Focus(), holder) << "the popup took the keyboard";
    s.Screenshot("popup");
    EXPECT_TRUE(s.WaitFor(hidden)) << "hidden again";
    EXPECT_EQ(s.Focus(), holder);
}

// The manager ends while the clock is minimised through it: the clock shows its own icon again.
TEST_F(OnOpenbox, AManagerThatEndsLeavesTheClockItsOwnIcon) {
    Window main = StartClockFocused();
    ASSERT_EQ(s.Run("xdotool windowminimize " + std::to_string(main)), 0);
    ASSERT_TRUE(s.WaitFor([&] { return s.WmState(main) == IconicState; }));
    s.StopWm();
    Window icon = 0;
    EXPECT_TRUE(s.WaitFor([&] { return (icon = s.WindowOf(clock, "icon")) != 0; }))
        << "its own icon";
    EXPECT_EQ(s.WindowOf(clock, "main"), 0u) << "no main window shown while minimised";
    usleep(300000);
    s.Screenshot("own-icon");
    Geometry ig = s.GeometryOf(icon);
    EXPECT_GT(ig.y + ig.h, 600 - 80) << "at the bottom";
}

// The taskbar's icon (_NET_WM_ICON) as a PNG next to the screenshots, to be looked at.
void SaveIcon(DesktopSession& s, const std::vector<long>& icon, const std::string& name) {
    if (icon.size() < 2) return;
    long w = icon[0], h = icon[1];
    std::string ppm = s.Dir() + "/icon.ppm";
    if (FILE* f = std::fopen(ppm.c_str(), "wb")) {
        std::fprintf(f, "P6 %ld %ld 255\n", w, h);
        for (long i = 0; i < w * h && 2 + i < (long)icon.size(); ++i) {
            unsigned long p = static_cast<unsigned long>(icon[2 + i]);
            std::fputc((p >> 16) & 0xFF, f);
            std::fputc((p >> 8) & 0xFF, f);
            std::fputc(p & 0xFF, f);
        }
        std::fclose(f);
    }
    std::system(("convert '" + ppm + "' -scale 400% '" MIREVO_BINARY_DIR "/e2e-shots/" + name +
                 ".png' 2>/dev/null")
                    .c_str());
}

// Minimised through the manager: the same X window, iconic, with the picture the clock paints
// as its taskbar icon; one activation from a taskbar (wmctrl -a) restores it with the keyboard.
TEST_P(UnderWm, MinimisesThroughTheManagerAndRestoresWithOneClick) {
    Window main = StartClockFocused();
    Geometry before = s.GeometryOf(main);
    std::vector<long> classIcon = s.Longs(main, "_NET_WM_ICON", XA_CARDINAL);
    // Always on top, as the user set it through the manager: kept across the minimise.
    Atom above = s.Intern("_NET_WM_STATE_ABOVE");
    auto isAbove = [&] {
        for (Atom a : s.Atoms(main, "_NET_WM_STATE"))
            if (a == above) return true;
        return false;
    };
    ASSERT_EQ(s.Run("wmctrl -i -r " + std::to_string(main) + " -b add,above"), 0);
    ASSERT_TRUE(s.WaitFor(isAbove, 5000));
    ASSERT_EQ(s.Run("xdotool windowminimize " + std::to_string(main)), 0);
    ASSERT_TRUE(s.WaitFor([&] { return s.WmState(main) == IconicState; })) << "iconic";
    usleep(200000);
    for (Window w : s.WindowsOf(clock))
        EXPECT_NE(s.Focus(), w) << "the keyboard stays where the manager put it";
    std::vector<long> icon;
    EXPECT_TRUE(s.WaitFor([&] {
        icon = s.Longs(main, "_NET_WM_ICON", XA_CARDINAL);
        return icon.size() == 3 * 2 + 32 * 32 + 64 * 64 + 128 * 128 && icon != classIcon;
    })) << "the painted icon";
    SaveIcon(s, icon, std::string("taskbar-icon-") + GetParam());
    int dark = 0;
    for (size_t i = 2; i < 2 + 32 * 32; ++i) // the first image, 32 x 32
        dark += (icon[i] & 0xFFFFFF) < 0x404040 && (icon[i] >> 24 & 0xFF) == 0xFF;
    EXPECT_GT(dark, 20) << "the date and time in the picture";
    EXPECT_EQ(s.Text(main, "_NET_WM_ICON_NAME"), "Mirevo");
    EXPECT_EQ(s.WindowOf(clock, "icon", false), 0u) << "no icon window of its own";
    s.Screenshot("minimised");

    ASSERT_EQ(s.Run("wmctrl -i -a " + std::to_string(main)), 0);
    ASSERT_TRUE(s.WaitFor([&] { return s.Shown(main) && s.WmState(main) == NormalState; }));
    EXPECT_TRUE(s.WaitFor([&] { return s.Focus() == main; }, 5000)) << "restored with the keys";
    usleep(500000);
    EXPECT_TRUE(s.WaitFor([&] { return s.WmState(main) == NormalState; }, 1000)) << "stays open";
    Geometry after = s.GeometryOf(main);
    EXPECT_EQ(after.w, before.w);
    EXPECT_EQ(after.h, before.h);
    EXPECT_EQ(s.Longs(main, "_NET_WM_ICON", XA_CARDINAL), classIcon) << "the program's icon again";
    EXPECT_TRUE(isAbove()) << "still always on top";
    s.Screenshot("restored");
}

// The manager's resize and maximise are the window's: it keeps the size given and paints its
// frame there, within the limits it told in WM_NORMAL_HINTS; un-maximise goes back.
TEST_P(UnderWm, ManagersResizeAndMaximiseTakeEffect) {
    Window main = StartClockFocused();
    std::string id = std::to_string(main);

    auto paintedAt = [&](int w, int h) {
        Geometry g = s.GeometryOf(main);
        if (g.w != w || g.h != h) return false;
        std::vector<uint32_t> px = s.Pixels(g);
        uint32_t corner = px.empty() ? 0xFFFFFF : px.back();
        return corner < 0x404040; // the frame's dark outline at the new bottom-right
    };
    ASSERT_EQ(s.Run("wmctrl -i -r " + id + " -e 0,40,50,500,350"), 0);
    EXPECT_TRUE(s.WaitFor([&] { return paintedAt(500, 350); }, 5000))
        << s.GeometryOf(main).w << "x" << s.GeometryOf(main).h;
    usleep(500000);
    EXPECT_TRUE(paintedAt(500, 350)) << "snapped back";
    s.Screenshot("resized");
    // The limits as WM_GETMINMAXINFO gives them, told to the manager.
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(s.Probe(), main, &hints, &supplied));
    EXPECT_TRUE(hints.flags & PMinSize);
    EXPECT_TRUE(hints.flags & PMaxSize);
    EXPECT_GT(hints.min_width, 40);
    EXPECT_GT(hints.max_width, 800);

    ASSERT_EQ(s.Run("wmctrl -i -r " + id + " -e 0,40,50,20,20"), 0);
    EXPECT_TRUE(s.WaitFor(
        [&] {
            Geometry g = s.GeometryOf(main);
            return g.w == hints.min_width && g.h == hints.min_height;
        },
        5000))
        << "the smallest size allowed: " << hints.min_width << "x" << hints.min_height << " got "
        << s.GeometryOf(main).w << "x" << s.GeometryOf(main).h;

    ASSERT_EQ(s.Run("wmctrl -i -r " + id + " -e 0,40,50,500,350"), 0);
    ASSERT_TRUE(s.WaitFor([&] { return paintedAt(500, 350); }, 5000));
    ASSERT_EQ(s.Run("wmctrl -i -r " + id + " -b add,maximized_vert,maximized_horz"), 0);
    EXPECT_TRUE(s.WaitFor(
        [&] {
            Geometry g = s.GeometryOf(main);
            return g.w >= 790 && g.h >= 500 && paintedAt(g.w, g.h);
        },
        5000))
        << s.GeometryOf(main).w << "x" << s.GeometryOf(main).h;
    s.Screenshot("maximised");
    ASSERT_EQ(s.Run("wmctrl -i -r " + id + " -b remove,maximized_vert,maximized_horz"), 0);
    EXPECT_TRUE(s.WaitFor([&] { return paintedAt(500, 350); }, 5000))
        << s.GeometryOf(main).w << "x" << s.GeometryOf(main).h;
    s.Screenshot("unmaximised");
}

// Without a manager: the caption's minimise button makes the clock's own icon window at the
// bottom-left, the root showing around its picture and title.
Window MinimiseToOwnIcon(DesktopSession& s, pid_t clock, Window main) {
    Geometry g = s.GeometryOf(main);
    s.ClickAt(g.x + g.w - 32, g.y + 11); // the minimise arrow, left of the maximise one
    Window icon = 0;
    EXPECT_TRUE(s.WaitFor([&] { return (icon = s.WindowOf(clock, "icon")) != 0; })) << "icon";
    usleep(300000);
    return icon;
}

// Dragging the icon moves its window at once, and it still opens with a double click.
TEST_F(BareX, DraggedIconMovesAndStillOpensWithADoubleClick) {
    Window main = StartClockFocused();
    Window icon = MinimiseToOwnIcon(s, clock, main);
    ASSERT_NE(icon, 0u);
    Geometry ig = s.GeometryOf(icon);
    int x = ig.x + ig.w / 2, y = ig.y + 16;
    char cmd[256];
    std::snprintf(cmd, sizeof cmd,
                  "xdotool mousemove %d %d mousedown 1 mousemove %d %d sleep 0.1 mousemove %d %d "
                  "sleep 0.1 mousemove %d %d sleep 0.2 mouseup 1",
                  x, y, x + 10, y - 10, x + 100, y - 150, x + 200, y - 300);
    ASSERT_EQ(s.Run(cmd), 0);
    EXPECT_TRUE(s.WaitFor(
        [&] {
            Geometry now = s.GeometryOf(icon);
            return now.x == ig.x + 200 && now.y == ig.y - 300;
        },
        5000))
        << "the icon window at " << s.GeometryOf(icon).x << "," << s.GeometryOf(icon).y;
    s.Screenshot("dragged");
    // A menu would open on a single click; the double click restores.
    ASSERT_EQ(s.Run("xdotool sleep 0.6 mousemove " + std::to_string(x + 200) + " " +
                    std::to_string(y - 300) + " click --repeat 2 --delay 80 1"),
              0);
    EXPECT_TRUE(s.WaitFor([&] { return s.WindowOf(clock, "main") != 0; })) << "restored";
    s.Screenshot("reopened");
}

// The icon window is shaped to its picture and title: around them the root shows, not a box.
TEST_F(BareX, OwnIconIsShapedToItsPictureAndTitle) {
    Window main = StartClockFocused();
    Window icon = MinimiseToOwnIcon(s, clock, main);
    ASSERT_NE(icon, 0u);
    Geometry ig = s.GeometryOf(icon);
    int count = 0, ordering = 0;
    XRectangle* r = XShapeGetRectangles(s.Probe(), icon, ShapeBounding, &count, &ordering);
    long area = 0;
    for (int i = 0; i < count; ++i)
        area += static_cast<long>(r[i].width) * r[i].height;
    if (r) XFree(r);
    EXPECT_GE(count, 2) << "the picture and the title";
    EXPECT_LT(area, static_cast<long>(ig.w) * ig.h * 3 / 4) << "not the whole cell";
    EXPECT_GE(area, 32L * 32);
    std::vector<uint32_t> px = s.Pixels(ig);
    ASSERT_EQ(px.size(), static_cast<size_t>(ig.w) * ig.h);
    EXPECT_EQ(px[0], 0x000000u) << "the root (black) at the cell's corner";
    EXPECT_NE(px[16 * ig.w + ig.w / 2], 0x000000u) << "the picture";
    s.Screenshot("shaped-icon");
}

} // namespace
