// A clock nobody can see: covered, on a workspace not shown, behind the screen saver. Its face
// ticks once a minute, on the minute, and nothing is presented; seen again, the tick due comes at
// once and the first picture shown already holds the current second. A minimised clock is not
// affected: its popup keeps its minute.
#include <string>

#include "display/headless/headless_display.h"
#include "gdi/surface.h"
#include "kernel/clock.h"
#include "program_fixture.h"

namespace {

const int64_t kSecond = 1000, kMinute = 60 * kSecond;

class UnseenClock : public ProgramTest {
  protected:
    UnseenClock() { StartAt(10, 30, 0); }
    std::string FaceTime() {
        std::string face = AppState.faceText;
        size_t colon = face.find(':');
        return colon == std::string::npos || colon < 2 ? "" : face.substr(colon - 2, 8);
    }
    // What was presented to the screen is what the window holds.
    bool ScreenShowsTheWindow() {
        Surface screen;
        harness::Screen()->ComposeScreen(&screen);
        RECT r;
        GetWindowRect(clock, &r);
        for (int y = 0; y < r.bottom - r.top; ++y)
            for (int x = 0; x < r.right - r.left; ++x)
                if (ColorrefFromPixel(screen.At(r.left + x, r.top + y)) !=
                    harness::WindowPixelNc(clock, x, y))
                    return false;
        return true;
    }
    void Hide(bool unseen) {
        if (saver)
            harness::Screen()->SetScreenSaver(unseen);
        else
            harness::Screen()->SetCovered(clock, unseen);
    }
    bool saver = false;
};

class UnseenBy : public UnseenClock, public ::testing::WithParamInterface<bool> {
  protected:
    UnseenBy() { saver = GetParam(); }
};

TEST_P(UnseenBy, FaceTicksOnTheMinuteUnseenAndIsRightWhenShownAgain) {
    ASSERT_TRUE(StartClock());
    harness::AdvanceTime(5 * kSecond + 500);
    Hide(true);
    const int presents = harness::Screen()->PresentCount();
    size_t mark = ticks.size();
    harness::AdvanceTime(3 * kMinute + 4 * kSecond + 800); // to 10:33:10.300
    ASSERT_EQ(ticks.size() - mark, 3u) << "once a minute";
    for (size_t i = mark; i < ticks.size(); ++i)
        EXPECT_EQ(ticks[i].second, 0) << "on the minute";
    EXPECT_EQ(harness::Screen()->PresentCount(), presents) << "nothing presented unseen";
    mark = ticks.size();
    Hide(false);
    harness::AdvanceTime(20);
    ASSERT_EQ(ticks.size() - mark, 1u) << "the tick due comes at once";
    EXPECT_EQ(FaceTime(), "10:33:10");
    EXPECT_GT(harness::Screen()->PresentCount(), presents);
    EXPECT_TRUE(ScreenShowsTheWindow()) << "the first picture shown is the current one";
    harness::AdvanceTime(680);
    EXPECT_EQ(ticks.size() - mark, 2u);
    EXPECT_EQ(FaceTime(), "10:33:11") << "on the true second again";
}

INSTANTIATE_TEST_SUITE_P(, UnseenBy, ::testing::Values(false, true),
                         [](const auto& test) { return test.param ? "ScreenSaver" : "Covered"; });

TEST_F(UnseenClock, IconicPopupComesOnTheHourWhileTheWorkspaceIsHidden) {
    setup.minute = 59;
    harness::Start(setup);
    ASSERT_TRUE(StartClock(SW_SHOWMINIMIZED));
    harness::Screen()->SetCovered(clock, true);
    size_t mark = ticks.size();
    harness::AdvanceTime(kMinute);
    ASSERT_EQ(ticks.size() - mark, 1u);
    EXPECT_TRUE(ticks[mark].popup);
    EXPECT_EQ(ticks[mark].hour, 11);
    EXPECT_EQ(ticks[mark].minute, 0);
    EXPECT_EQ(ticks[mark].second, 0);
}

// The platform's rule for any timer of an unseen window: late by up to a minute, never early,
// never twice for one expiry.
std::vector<int64_t> g_fired;
WORD RecordFire(HWND, UINT, UINT, DWORD) {
    g_fired.push_back(platform_clock::MonotonicMs());
    return 0;
}

TEST_F(UnseenClock, AHeldTimerIsNeverEarlyNorTwiceForOneExpiry) {
    ASSERT_TRUE(StartClock());
    g_fired.clear();
    const int64_t set = platform_clock::MonotonicMs();
    ASSERT_NE(SetTimer(clock, 77, 3000, &RecordFire), 0u);
    harness::Screen()->SetCovered(clock, true);
    harness::AdvanceTime(2 * kMinute + 100);
    ASSERT_EQ(g_fired.size(), 2u) << "at 10:31:00 and 10:32:00";
    EXPECT_EQ(g_fired[0] - set, kMinute);
    EXPECT_EQ(g_fired[1] - set, 2 * kMinute);
    harness::Screen()->SetCovered(clock, false);
    harness::AdvanceTime(10);
    EXPECT_EQ(g_fired.size(), 2u) << "not due yet: 10:32:03 is its next expiry";
    harness::AdvanceTime(2890);
    EXPECT_EQ(g_fired.size(), 3u);
    EXPECT_EQ(g_fired[2] - set, 2 * kMinute + 3000);
}

} // namespace
