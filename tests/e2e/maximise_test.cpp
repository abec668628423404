// Maximise is one state for both sides: a caption's double click, the program's own maximise and
// the manager's are the same, inside the work area (a panel's strut kept free), shown by the
// clock's button and by _NET_WM_STATE alike. And the windows the clock opens on its own: a close
// request's question comes to the front with the keyboard, and dialogs are dialogs to the desktop.
// Each desktop has its own Xvfb, HOME and XDG_RUNTIME_DIR (e2e/desktop_session.h).
#include "e2e/window_state.h"

namespace {

using window_state::ClockDesktop;

class Desk : public ::testing::TestWithParam<const char*> {
  protected:
    void SetUp() override {
        d.wm = GetParam();
        if (access(MIREVO_BINARY_DIR "/mirevo", X_OK) != 0) GTEST_SKIP() << "mirevo is not built";
        if (!d.s.Start(d.wm)) GTEST_SKIP() << "Xvfb or " << d.wm << " could not be started";
    }
    void TearDown() override {
        if (HasFailure()) d.PrintLogs();
    }
    // A panel of the test's own along the bottom: a dock with a strut, as tint2 is.
    void StartPanel() {
        DesktopSession& s = d.s;
        Window panel = XCreateSimpleWindow(s.Probe(), s.Root(), 0, 560, 800, 40, 0, 0, 0x303030);
        Atom dock = s.Intern("_NET_WM_WINDOW_TYPE_DOCK");
        XChangeProperty(s.Probe(), panel, s.Intern("_NET_WM_WINDOW_TYPE"), XA_ATOM, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(&dock), 1);
        long strut[12] = {0, 0, 0, 40, 0, 0, 0, 0, 0, 0, 0, 799};
        XChangeProperty(s.Probe(), panel, s.Intern("_NET_WM_STRUT_PARTIAL"), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(strut), 12);
        XChangeProperty(s.Probe(), panel, s.Intern("_NET_WM_STRUT"), XA_CARDINAL, 32,
                        PropModeReplace, reinterpret_cast<unsigned char*>(strut), 4);
        XMapWindow(s.Probe(), panel);
        XSync(s.Probe(), False);
        s.WaitFor([&] { return d.WorkArea().h <= 560; }, 5000);
    }
    ClockDesktop d;
};

std::string Name(const ::testing::TestParamInfo<const char*>& p) {
    return window_state::ManagerName(p.param);
}
INSTANTIATE_TEST_SUITE_P(Managers, Desk, ::testing::ValuesIn(window_state::kManagers), Name);

// What only a window manager asks for or reads: the desks with one.
class WmDesk : public Desk {};
INSTANTIATE_TEST_SUITE_P(Managers, WmDesk,
                         ::testing::ValuesIn(std::begin(window_state::kManagers) + 1,
                                             std::end(window_state::kManagers)),
                         Name);

TEST_P(Desk, EverySidesMaximiseIsOneStateInsideTheWorkArea) {
    DesktopSession& s = d.s;
    if (d.HaveWm() && d.wm != "icewm") StartPanel(); // (icewm has a taskbar of its own)
    Window main = d.StartShown();
    ASSERT_NE(main, 0u);
    const Geometry before = s.GeometryOf(main);
    const std::vector<uint32_t> normalButton = d.MaximiseButton(main);
    const Geometry work = d.WorkArea();
    // Maximised: the work area (without a manager the frame lies just outside it).
    auto maximised = [&] {
        Geometry g = s.GeometryOf(main);
        if (d.HaveWm())
            return d.WmMaximised(main) && g.x == work.x && g.y == work.y && g.w == work.w &&
                   g.h == work.h && d.MaximiseButton(main) != normalButton;
        return g.x < work.x && g.w > work.w && g.w <= work.w + 10 && g.h <= work.h + 10 &&
               d.MaximiseButton(main) != normalButton;
    };
    auto normal = [&] {
        Geometry g = s.GeometryOf(main);
        return !d.WmMaximised(main) && g.x == before.x && g.y == before.y && g.w == before.w &&
               g.h == before.h && d.MaximiseButton(main) == normalButton;
    };
    auto where = [&] {
        Geometry g = s.GeometryOf(main);
        return std::to_string(g.x) + "," + std::to_string(g.y) + " " + std::to_string(g.w) + "x" +
               std::to_string(g.h) + " work " + std::to_string(work.w) + "x" +
               std::to_string(work.h) + (d.WmMaximised(main) ? " (manager: maximised)" : "");
    };

    d.DoubleClickCaption(main);
    EXPECT_TRUE(s.WaitFor(maximised, 5000)) << "a caption's double click: " << where();
    s.Screenshot("double-click");
    usleep(600000); // a user's pause: not one double click with the next
    d.DoubleClickCaption(main);
    EXPECT_TRUE(s.WaitFor(normal, 5000)) << "and again: " << where();

    // The system menu's maximise, then the manager's restore (without one, the menu's).
    EXPECT_TRUE(d.OpenSystemMenu(main));
    s.Key("x");
    EXPECT_TRUE(s.WaitFor(maximised, 5000)) << "the program's maximise: " << where();
    s.Screenshot("program-maximised");
    if (d.HaveWm()) {
        s.Run("wmctrl -i -r " + std::to_string(main) + " -b remove,maximized_vert,maximized_horz");
    } else {
        EXPECT_TRUE(d.OpenSystemMenu(main));
        s.Key("r");
    }
    EXPECT_TRUE(s.WaitFor(normal, 5000)) << "the restore: " << where();
    if (!d.HaveWm()) return;

    // The manager's maximise is the clock's: its button shows it, its double click restores.
    s.Run("wmctrl -i -r " + std::to_string(main) + " -b add,maximized_vert,maximized_horz");
    EXPECT_TRUE(s.WaitFor(maximised, 5000)) << "the manager's maximise: " << where();
    usleep(600000);
    d.DoubleClickCaption(main);
    EXPECT_TRUE(s.WaitFor(normal, 5000)) << "restored by a double click: " << where();
    s.Screenshot("restored");
}

// A close request from the desktop on a clock that lies behind another window: the question
// comes to the front and has the keyboard; the close was the user's act.
TEST_P(WmDesk, ACloseRequestsQuestionComesToTheFrontWithTheKeyboard) {
    DesktopSession& s = d.s;
    Window main = d.StartShown();
    ASSERT_NE(main, 0u);
    Geometry g = s.GeometryOf(main);
    Window holder = s.StartFocusHolder(g.x + 20, g.y + 20, g.w - 40, g.h - 40);
    s.Run("xdotool windowactivate " + std::to_string(holder));
    ASSERT_TRUE(s.WaitFor([&] { return s.Focus() == holder && s.StackedAbove(holder, main); }))
        << "the clock behind another window";
    ASSERT_EQ(s.Run("wmctrl -i -c " + std::to_string(main)), 0);
    Window box = 0;
    ASSERT_TRUE(s.WaitFor([&] { return (box = s.DialogOf(d.clock)) != 0; })) << "the question";
    EXPECT_TRUE(s.WaitFor([&] { return s.StackedAbove(box, holder); }, 5000)) << "on top";
    EXPECT_TRUE(s.WaitFor([&] { return s.Focus() == box; }, 5000)) << "with the keyboard";
    s.Screenshot("question");
    s.Key("Return");
    EXPECT_EQ(s.WaitExit(d.clock, 10000), 0) << "Yes ends the clock";
}

// The dialogs and message boxes are dialogs to the desktop: their type, modal, no taskbar entry,
// transient for the clock.
TEST_P(WmDesk, DialogsAndMessageBoxesAreModalDialogsWithoutATaskbarEntry) {
    DesktopSession& s = d.s;
    Window main = d.StartShown();
    ASSERT_NE(main, 0u);
    for (std::string open : {"view", "close"}) { // the display dialog; the close question
        if (open == "view")
            s.Key("ctrl+v");
        else
            s.Run("wmctrl -i -c " + std::to_string(main));
        Window box = 0;
        ASSERT_TRUE(s.WaitFor([&] { return (box = s.DialogOf(d.clock)) != 0; })) << open;
        EXPECT_TRUE(d.HasState(box, "_NET_WM_STATE_MODAL")) << open;
        EXPECT_TRUE(d.HasState(box, "_NET_WM_STATE_SKIP_TASKBAR")) << open;
        Window owner = 0;
        EXPECT_TRUE(XGetTransientForHint(s.Probe(), box, &owner)) << open;
        EXPECT_EQ(owner, main) << open;
        s.Screenshot("dialog-" + open);
        EXPECT_TRUE(s.WaitFor([&] { return s.Focus() == box; }, 5000)) << open << ": the keys";
        if (open == "close") break;
        s.Key("Escape");
        EXPECT_TRUE(s.WaitFor([&] { return s.DialogOf(d.clock) == 0; })) << open;
        EXPECT_TRUE(s.WaitFor([&] { return s.Focus() == main; }, 5000)) << open << ": back";
    }
    s.Key("Return");
    EXPECT_EQ(s.WaitExit(d.clock, 10000), 0) << "the question's Yes ends the clock";
}

} // namespace
