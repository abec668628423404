// End to end: where the clock opens on a desktop with panels, and which clock is the first
// instance when clocks run on several X displays. Each display is a desktop session with its own
// HOME and drive c:; the clocks of one test share a runtime folder, as the sessions of one user do.
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/close_request.h"
#include "e2e/desktop_session.h"

namespace {

class PlacementOnX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        if (access(MIREVO_BINARY_DIR "/mirevo", X_OK) != 0) GTEST_SKIP() << "mirevo is not built";
        char tmpl[] = "/tmp/mirevo-place.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        runtime_ = tmpl;
    }
    void TearDown() override {
        if (!runtime_.empty()) std::system(("rm -rf '" + runtime_ + "'").c_str());
    }
    // A clock on the session, with the test's runtime folder.
    pid_t StartClock(DesktopSession& s) {
        return s.StartClock({}, {"XDG_RUNTIME_DIR=" + runtime_});
    }
    // The clock's main window once it is shown (0 if it is not within 10 s), and where it is.
    static Window MainWindowOf(DesktopSession& s, pid_t clock, Geometry* g) {
        Window w = s.WaitForWindow(clock, "main");
        if (w) *g = s.GeometryOf(w);
        return w;
    }
    static Window IconOf(DesktopSession& s, pid_t clock, Geometry* g) {
        Window w = s.WaitForWindow(clock, "icon", 5000);
        if (w) *g = s.GeometryOf(w);
        return w;
    }
    static int ShownWindows(DesktopSession& s, pid_t clock) {
        int shown = 0;
        for (Window w : s.WindowsOf(clock))
            if (s.Shown(w)) ++shown;
        return shown;
    }
    std::string runtime_;
};

TEST_F(PlacementOnX11, TheFirstWindowOpensInsideThePanelsWorkArea) {
    DesktopSession s;
    if (!s.Start()) GTEST_SKIP() << "Xvfb could not be started";
    // A panel of 40 pixels along the top and one of 60 along the bottom, as a desktop says.
    long area[4] = {0, 40, 800, 500};
    XChangeProperty(s.Probe(), s.Root(), s.Intern("_NET_WORKAREA"), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<unsigned char*>(area), 4);
    XSync(s.Probe(), False);
    pid_t clock = StartClock(s);
    Geometry r;
    ASSERT_TRUE(MainWindowOf(s, clock, &r));
    EXPECT_TRUE(s.WaitDrawn(r));
    s.Screenshot("workarea");
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 40) << "the caption is below the top panel";
    EXPECT_LE(r.y + r.h, 540);
}

TEST_F(PlacementOnX11, EachDisplayHasItsOwnFirstInstanceAndALaterOneStaysLater) {
    DesktopSession a, b;
    if (!a.Start() || !b.Start()) GTEST_SKIP() << "Xvfb could not be started";
    Geometry r;
    pid_t onA = StartClock(a);
    ASSERT_TRUE(MainWindowOf(a, onA, &r));
    pid_t onB = StartClock(b);
    Window wb = MainWindowOf(b, onB, &r);
    ASSERT_TRUE(wb);
    pid_t secondOnA = StartClock(a);
    Window wa2 = MainWindowOf(a, secondOnA, &r);
    ASSERT_TRUE(wa2);
    // The first on A ends; the second on A stays a later instance: it closes without asking.
    kill(onA, SIGKILL);
    a.WaitExit(onA, 5000);
    AskToClose(a.Probe(), wa2);
    EXPECT_EQ(a.WaitExit(secondOnA, 5000), 0) << "a later instance closes without the question";
    // The clock on B is the first there: it asks (a second window of its, the question, opens).
    AskToClose(b.Probe(), wb);
    bool asked = b.WaitFor([&] { return ShownWindows(b, onB) >= 2; }, 5000);
    b.Screenshot("display-b");
    EXPECT_TRUE(asked) << "the first instance on its display asks before closing";
    EXPECT_EQ(b.WaitExit(onB, 300), -1);
}

TEST_F(PlacementOnX11, TwoInstancesCascadeAndTheirIconsTakeTwoSlots) {
    DesktopSession s;
    if (!s.Start()) GTEST_SKIP() << "Xvfb could not be started";
    Geometry r1, r2;
    pid_t first = StartClock(s);
    ASSERT_TRUE(MainWindowOf(s, first, &r1));
    pid_t second = StartClock(s);
    ASSERT_TRUE(MainWindowOf(s, second, &r2));
    EXPECT_TRUE(s.WaitDrawn(r1) && s.WaitDrawn(r2));
    s.Screenshot("two-instances");
    EXPECT_EQ(r1.x, 0);
    EXPECT_EQ(r1.y, 0);
    const int step = 20 + 4; // caption and frame
    EXPECT_EQ(r2.x, r1.x + step) << "the second cascades from the first";
    EXPECT_EQ(r2.y, r1.y + step);
    // Each minimised with its minimise button, the top one first.
    s.ClickAt(r2.x + r2.w - 32, r2.y + 13);
    Geometry i2, i1;
    ASSERT_TRUE(IconOf(s, second, &i2));
    s.ClickAt(r1.x + r1.w - 32, r1.y + 13);
    ASSERT_TRUE(IconOf(s, first, &i1));
    EXPECT_TRUE(s.WaitDrawn(Geometry{i1.x + 20, i1.y, 32, 32}) &&
                s.WaitDrawn(Geometry{i2.x + 20, i2.y, 32, 32}));
    s.Screenshot("two-icons");
    EXPECT_EQ(i2.y, i1.y) << "both along the bottom";
    EXPECT_GE(std::abs(i1.x - i2.x), 72) << "two slots, not one";
}

} // namespace
