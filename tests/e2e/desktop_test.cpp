// The clock as a citizen of a desktop: with a real window manager (openbox) and without one.
#include "e2e/desktop_session.h"

namespace {

class Desktop : public ::testing::Test {
  protected:
    void StartDesktop(const std::string& wm) {
        if (access(MIREVO_BINARY_DIR "/mirevo", X_OK) != 0) GTEST_SKIP() << "mirevo is not built";
        if (!s.Start(wm)) GTEST_SKIP() << "Xvfb or " << wm << " could not be started";
    }
    void TearDown() override {
        if (HasFailure()) std::fprintf(stderr, "---- clock ----\n%s\n", s.ClockOutput().c_str());
    }
    // The clock's main window once shown and painted, with the keyboard.
    Window StartClockFocused(const std::vector<std::string>& env = {}) {
        clock = s.StartClock({}, env);
        Window main = s.WaitForWindow(clock, "main");
        EXPECT_NE(main, 0u) << "no main window";
        EXPECT_TRUE(s.WaitFor([&] { return s.Focus() == main; }, 5000)) << "focus";
        usleep(300000); // its first paint
        return main;
    }
    DesktopSession s;
    pid_t clock = -1;
};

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
TEST_F(OnOpenbox, AltF4ThenReturnAnswersTheCloseQuestion) {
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
TEST_F(OnOpenbox, AfterAltTabAwayAndBackCtrlVOpensTheViewDialog) {
    Window holder = s.StartFocusHolder();
    Window main = StartClockFocused();
    for (Window want : {holder, main}) {
        ASSERT_EQ(s.Run("xdotool keydown alt key Tab sleep 0.3 keyup alt"), 0);
        ASSERT_TRUE(s.WaitFor([&] { return s.Focus() == want; }, 5000)) << "Alt+Tab to " << want;
    }
    s.Key("ctrl+v");
    Window dialog = 0;
    EXPECT_TRUE(s.WaitFor([&] { return (dialog = s.DialogOf(clock)) != 0; }))
        << "display settings dialog";
    s.Screenshot("view-dialog");
}

// The hourly popup (the clock's time made to run four times as fast, shortly before the hour)
// shows the window above the one the user types in, and the keys stay there.
TEST_F(OnOpenbox, HourlyPopupShowsAboveWithoutTakingTheKeyboard) {
    std::vector<std::string> fake = DesktopSession::FakeTime("2024-01-07 09:59:15", 4);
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

} // namespace
