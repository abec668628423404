// The clock against time that does not simply run on: the wall clock set back or forward by an
// hour, the two daylight-saving changes of 2024 in Berlin, a suspend of several hours. The timer
// keeps its period (a suspend gives one late tick, never a burst) and the popup comes at the
// local full and half hour of the clock as it reads after the change.
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "program_fixture.h"

namespace {

const int64_t kSecond = 1000, kMinute = 60 * kSecond, kHour = 60 * kMinute;

std::string Hms(int h, int m, int s) {
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", h, m, s);
    return text;
}

class TimeTest : public ProgramTest {
  protected:
    // Local "hh:mm" of every popup since tick `from`.
    std::vector<std::string> PopupsSince(size_t from) {
        std::vector<std::string> popups;
        for (size_t i = from; i < ticks.size(); ++i)
            if (ticks[i].popup)
                popups.push_back(Hms(ticks[i].hour, ticks[i].minute, 0).substr(0, 5));
        return popups;
    }
    // The gaps between the timer's ticks since tick `from`, in milliseconds of the timers' clock.
    std::vector<DWORD> GapsSince(size_t from) {
        std::vector<DWORD> gaps;
        for (size_t i = from + 1; i < ticks.size(); ++i)
            gaps.push_back(ticks[i].ms - ticks[i - 1].ms);
        return gaps;
    }
    // Gaps other than the period.
    int OffPeriod(const std::vector<DWORD>& gaps, DWORD period) {
        int n = 0;
        for (DWORD gap : gaps)
            n += gap != period;
        return n;
    }
    // The "hh:mm:ss" of the face text, "" when it has none.
    std::string FaceTime() {
        std::string face = AppState.faceText;
        auto digit = [&](size_t i) { return face[i] >= '0' && face[i] <= '9'; };
        for (size_t i = 0; i + 8 <= face.size(); ++i)
            if (digit(i) && digit(i + 1) && face[i + 2] == ':' && digit(i + 3) && digit(i + 4) &&
                face[i + 5] == ':' && digit(i + 6) && digit(i + 7))
                return face.substr(i, 8);
        return "";
    }
};

// ---- The wall clock set by the user
// ---------------------------------------------------------------

struct Jump {
    const char* name;
    int64_t by;
    const char* faceAfter;                 // the face's time one second after the jump
    std::vector<std::string> iconicPopups; // minimised at 10:45 + jump, for the next 70 minutes
};

class WallClockJump : public TimeTest, public ::testing::WithParamInterface<Jump> {
  protected:
    WallClockJump() { setup.hour = 10, setup.minute = 45, setup.second = 0; }
};

TEST_P(WallClockJump, OpenTimerKeepsItsPeriodAndTheFaceFollows) {
    const Jump& j = GetParam();
    ASSERT_TRUE(StartClock());
    harness::AdvanceTime(10 * kSecond);
    size_t mark = ticks.size();
    harness::JumpWallClock(j.by);
    harness::AdvanceTime(kSecond);
    EXPECT_EQ(FaceTime(), j.faceAfter) << AppState.faceText;
    harness::AdvanceTime(kMinute - kSecond);
    EXPECT_EQ(ticks.size() - mark, 60u) << "one tick a second, neither lost nor doubled";
    EXPECT_EQ(OffPeriod(GapsSince(mark - 1), 1000), 0);
}

TEST_P(WallClockJump, PopupsComeAtTheNewLocalHalfHours) {
    const Jump& j = GetParam();
    ASSERT_TRUE(StartClock(SW_SHOWMINIMIZED));
    harness::AdvanceTime(kSecond);
    harness::JumpWallClock(j.by);
    size_t mark = ticks.size();
    harness::AdvanceTime(70 * kMinute);
    EXPECT_EQ(PopupsSince(mark), j.iconicPopups);
    EXPECT_TRUE(IsIconic(clock));
    // Minute ticks, with the four open seconds of each popup between them.
    for (DWORD gap : GapsSince(mark))
        EXPECT_TRUE(gap == 60000 || gap == 1000) << gap;
}

INSTANTIATE_TEST_SUITE_P(, WallClockJump,
                         ::testing::Values(Jump{"Back", -kHour, "09:45:11", {"10:00", "10:30"}},
                                           Jump{"Forward", kHour, "11:45:11", {"12:00", "12:30"}},
                                           Jump{"BackAcrossTheHalfHour",
                                                -20 * kMinute,
                                                "10:25:11",
                                                {"10:30", "11:00", "11:30"}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Daylight saving ---------------------------------------------------------------------------

struct Change {
    const char* name;
    int month, day, hour, minute;         // local start
    int64_t run;                          // how long it runs minimised
    int64_t toChange;                     // from the start to two seconds before the change
    std::vector<std::string> popups;      // local times of the popups
    std::vector<std::string> faceSeconds; // open: the face each second across the change
};

class DaylightSaving : public TimeTest, public ::testing::WithParamInterface<Change> {
  protected:
    DaylightSaving() {
        const char* tz = std::getenv("TZ");
        hadTz = tz != nullptr;
        if (tz) oldTz = tz;
        setenv("TZ", "Europe/Berlin", 1);
        tzset();
        const Change& c = GetParam();
        setup.year = 2024, setup.month = c.month, setup.day = c.day;
        setup.hour = c.hour, setup.minute = c.minute, setup.second = 0;
    }
    ~DaylightSaving() override {
        if (hadTz)
            setenv("TZ", oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    bool hadTz = false;
    std::string oldTz;
};

TEST_P(DaylightSaving, IconicPopupsComeAtTheLocalHalfHours) {
    const Change& c = GetParam();
    ASSERT_TRUE(StartClock(SW_SHOWMINIMIZED));
    harness::AdvanceTime(c.run);
    EXPECT_EQ(PopupsSince(0), c.popups);
    for (DWORD gap : GapsSince(0))
        EXPECT_TRUE(gap == 60000 || gap == 1000) << gap;
}

TEST_P(DaylightSaving, OpenFaceTicksEverySecondAcrossTheChange) {
    const Change& c = GetParam();
    ASSERT_TRUE(StartClock());
    // To two seconds before the change, then a second at a time.
    harness::AdvanceTime(c.toChange);
    size_t mark = ticks.size();
    std::vector<std::string> faces;
    for (size_t i = 0; i < c.faceSeconds.size(); ++i) {
        harness::AdvanceTime(kSecond);
        faces.push_back(FaceTime());
    }
    EXPECT_EQ(faces, c.faceSeconds);
    EXPECT_EQ(ticks.size() - mark, c.faceSeconds.size());
    EXPECT_EQ(OffPeriod(GapsSince(mark - 1), 1000), 0);
}

INSTANTIATE_TEST_SUITE_P(
    , DaylightSaving,
    ::testing::Values(
        // 2024-03-31: 01:59:59 CET is followed by 03:00:00 CEST; there is no 02:00 or 02:30.
        Change{"SpringForward",
               3,
               31,
               1,
               20,
               2 * kHour,
               39 * kMinute + 58 * kSecond,
               {"01:30", "03:00", "03:30", "04:00"},
               {"01:59:59", "03:00:00", "03:00:01"}},
        // 2024-10-27: 02:59:59 CEST is followed by 02:00:00 CET; 02:00 and 02:30 come twice.
        Change{"FallBack",
               10,
               27,
               1,
               20,
               2 * kHour + 45 * kMinute,
               kHour + 39 * kMinute + 58 * kSecond,
               {"01:30", "02:00", "02:30", "02:00", "02:30", "03:00"},
               {"02:59:59", "02:00:00", "02:00:01"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- Suspend
// --------------------------------------------------------------------------------------

// A machine asleep for hours: the timers' clock and the wall clock both move on at once.
void Suspend(int64_t ms) {
    harness::JumpWallClock(ms);
    harness::StallTime(ms);
}

class SuspendTest : public TimeTest {
  protected:
    SuspendTest() { setup.hour = 10, setup.minute = 10, setup.second = 0; }
};

TEST_F(SuspendTest, OpenClockTicksOnceLateThenAtItsPeriod) {
    ASSERT_TRUE(StartClock());
    harness::AdvanceTime(5500);
    size_t mark = ticks.size();
    Suspend(5 * kHour);
    ASSERT_EQ(ticks.size() - mark, 1u) << "one late tick on waking, not a burst";
    EXPECT_EQ(FaceTime(), "15:10:05");
    harness::AdvanceTime(kMinute);
    std::vector<DWORD> gaps = GapsSince(mark);
    EXPECT_EQ(gaps.size(), 60u);
    // The late tick keeps the timer's phase: the next comes less than a period after it.
    EXPECT_LE(OffPeriod(gaps, 1000), 1);
}

TEST_F(SuspendTest, IconicClockSkipsTheMissedPopupsAndMakesTheNextOne) {
    ASSERT_TRUE(StartClock(SW_SHOWMINIMIZED));
    harness::AdvanceTime(30 * kSecond);
    size_t mark = ticks.size();
    Suspend(4 * kHour + 30 * kSecond); // asleep over eight popup times
    ASSERT_EQ(ticks.size() - mark, 1u);
    EXPECT_FALSE(ticks.back().popup) << "14:11 is no popup minute";
    harness::AdvanceTime(50 * kMinute);
    EXPECT_EQ(PopupsSince(mark), (std::vector<std::string>{"14:30", "15:00"}));
}

TEST_F(SuspendTest, IconicClockWakingInAPopupMinuteMakesThePopup) {
    ASSERT_TRUE(StartClock(SW_SHOWMINIMIZED));
    harness::AdvanceTime(10 * kSecond);
    size_t mark = ticks.size();
    Suspend(4 * kHour + 50 * kMinute); // wakes at 15:00:10
    ASSERT_EQ(ticks.size() - mark, 1u);
    EXPECT_TRUE(ticks.back().popup);
    EXPECT_FALSE(IsIconic(clock)) << "popped up";
    harness::AdvanceTime(5 * kSecond);
    EXPECT_TRUE(IsIconic(clock)) << "and minimised again after four seconds";
    harness::AdvanceTime(40 * kMinute);
    EXPECT_EQ(PopupsSince(mark), (std::vector<std::string>{"15:00", "15:30"}));
}

} // namespace
