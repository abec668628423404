// The clock against time that does not simply run on: the wall clock set back or forward by an
// hour, the two daylight-saving changes of 2024 in Berlin, a suspend of several hours. The timer
// keeps its period (a suspend gives one late tick, never a burst) and the popup comes at the
// local full and half hour of the clock as it reads after the change. Timers of whole seconds and
// minutes fire on the wall clock's boundaries, so the face changes on the second and the icon and
// the popup on the minute.
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/timetext.h"
#include "case_name.h"
#include "kernel/clock.h"
#include "program_fixture.h"

namespace {

const int64_t kSecond = 1000, kMinute = 60 * kSecond, kHour = 60 * kMinute;

// TZ for the life of a fixture (set before the harness starts the manual clock in it).
class ZoneGuard {
  public:
    explicit ZoneGuard(const char* zone) {
        if (!zone) return;
        const char* tz = std::getenv("TZ");
        hadTz = tz != nullptr;
        if (tz) oldTz = tz;
        set = true;
        setenv("TZ", zone, 1);
        tzset();
    }
    ~ZoneGuard() {
        if (!set) return;
        if (hadTz)
            setenv("TZ", oldTz.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

  private:
    bool set = false, hadTz = false;
    std::string oldTz;
};

// ---- The phase of the platform's timers -------------------------------------------------------

struct Fire {
    std::string local; // "hh:mm:ss.cc" when it fired
    int64_t ms;        // the timers' clock
};
std::vector<Fire> g_fires;

WORD RecordFire(HWND, UINT, UINT, DWORD) {
    DOSTIME t;
    DosGetTime(&t);
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d", t.hour, t.minute, t.second,
                  t.hundredths);
    g_fires.push_back({text, platform_clock::MonotonicMs()});
    return 0;
}

std::vector<std::string> FiredAt() {
    std::vector<std::string> local;
    local.reserve(g_fires.size());
    for (const Fire& f : g_fires)
        local.push_back(f.local);
    return local;
}

struct Phase {
    const char* name;
    const char* zone;   // nullptr: the suite's own
    const char* start;  // local "yyyy-mm-dd hh:mm:ss"
    int64_t setAfterMs; // the timer is set this long after the start
    UINT period;
    int64_t runMs; // from the setting
    std::vector<std::string> fired;
};

// The platform alone, its timers recorded by RecordFire.
template <typename Case> class FireTest : public ::testing::TestWithParam<Case> {
  protected:
    void Start(const harness::Setup& setup = harness::Setup()) {
        harness::Start(setup);
        g_fires.clear();
    }
    void TearDown() override { harness::Stop(); }
};

class TimerPhase : public FireTest<Phase> {
  protected:
    TimerPhase() : zone(GetParam().zone) {}
    void SetUp() override {
        harness::Setup s;
        ASSERT_EQ(std::sscanf(GetParam().start, "%d-%d-%d %d:%d:%d", &s.year, &s.month, &s.day,
                              &s.hour, &s.minute, &s.second),
                  6);
        Start(s);
    }
    ZoneGuard zone;
};

TEST_P(TimerPhase, FiresOnTheWallClocksBoundaries) {
    const Phase& p = GetParam();
    harness::AdvanceTime(p.setAfterMs);
    ASSERT_NE(SetTimer(0, 0, p.period, &RecordFire), 0u);
    harness::AdvanceTime(p.runMs);
    EXPECT_EQ(FiredAt(), p.fired);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, TimerPhase, ::testing::Values(
    Phase{"SecondSetAtPoint370", nullptr, "2024-03-15 10:30:05", 370, 1000, 3000,
          {"10:30:06.00", "10:30:07.00", "10:30:08.00"}},
    Phase{"SecondSetOnTheSecond", nullptr, "2024-03-15 10:30:05", 0, 1000, 2000,
          {"10:30:06.00", "10:30:07.00"}},
    Phase{"MinuteSetBeforeTheHour", nullptr, "2024-03-15 09:59:58", 500, 60000, 150000,
          {"10:00:00.00", "10:01:00.00", "10:02:00.00"}},
    // Only one second and whole minutes keep to the boundaries: a logo shown for three seconds
    // is shown for three, never fewer.
    Phase{"ThreeSecondsRunFromTheirSetting", nullptr, "2024-03-15 10:30:05", 370, 3000, 6000,
          {"10:30:08.37", "10:30:11.37"}},
    Phase{"TwoSecondsRunFromTheirSetting", nullptr, "2024-03-15 10:30:05", 370, 2000, 4000,
          {"10:30:07.37", "10:30:09.37"}},
    Phase{"OtherPeriodsRunFromTheirSetting", nullptr, "2024-03-15 10:30:05", 370, 250, 750,
          {"10:30:05.62", "10:30:05.87", "10:30:06.12"}},
    // Local minutes: +05:45, and -00:44:30 (Monrovia until 1972), whose minutes begin half-way
    // through a UTC minute.
    Phase{"MinuteInKathmandu", "Asia/Kathmandu", "2024-03-15 09:59:58", 500, 60000, 61500,
          {"10:00:00.00", "10:01:00.00"}},
    Phase{"MinuteInMonrovia1970", "Africa/Monrovia", "1970-06-01 09:59:58", 500, 60000, 61500,
          {"10:00:00.00", "10:01:00.00"}},
    Phase{"SecondInMonrovia1970", "Africa/Monrovia", "1970-06-01 09:59:58", 370, 1000, 2000,
          {"09:59:59.00", "10:00:00.00"}}),
    CaseName());
// clang-format on

// The wall clock set while a timer runs: the timer fires at once when the second (minute) it last
// fired in is gone, else at the next boundary of the new reading; from there the ticks are on the
// boundaries. A clock set back never fires twice in one second in a row; one set forward keeps
// every boundary it did not jump over.
struct Reset {
    const char* name;
    UINT period;
    int64_t jumpAfterMs; // after the timer's second expiry
    int64_t by;
    int64_t runMs; // from the jump
    std::vector<std::string> fired;
};

class WallClockSet : public FireTest<Reset> {
  protected:
    void SetUp() override { Start(); } // 10:30:00
};

TEST_P(WallClockSet, ReAlignsAtOnce) {
    const Reset& r = GetParam();
    ASSERT_NE(SetTimer(0, 0, r.period, &RecordFire), 0u);
    harness::AdvanceTime(2 * r.period + r.jumpAfterMs);
    ASSERT_EQ(g_fires.size(), 2u);
    g_fires.clear();
    harness::JumpWallClock(r.by);
    harness::AdvanceTime(r.runMs);
    EXPECT_EQ(FiredAt(), r.fired);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(, WallClockSet, ::testing::Values(
    // 10:30:02.5 set to 10:30:02.1: still the second last shown.
    Reset{"BackLessThanASecond", 1000, 500, -400, 4000,
          {"10:30:03.00", "10:30:04.00", "10:30:05.00", "10:30:06.00"}},
    Reset{"BackIntoTheSecondBefore", 1000, 500, -700, 4000,
          {"10:30:01.80", "10:30:02.00", "10:30:03.00", "10:30:04.00", "10:30:05.00"}},
    Reset{"ForwardLessThanASecond", 1000, 500, 700, 4000,
          {"10:30:03.20", "10:30:04.00", "10:30:05.00", "10:30:06.00", "10:30:07.00"}},
    Reset{"ForwardInsideTheSecond", 1000, 200, 300, 2000,
          {"10:30:03.00", "10:30:04.00"}},
    Reset{"BackAnHourAndAFraction", 1000, 500, -kHour - 300, 4000,
          {"09:30:02.20", "09:30:03.00", "09:30:04.00", "09:30:05.00", "09:30:06.00"}},
    Reset{"ForwardWholeSeconds", 1000, 500, 2000, 4000,
          {"10:30:04.50", "10:30:05.00", "10:30:06.00", "10:30:07.00", "10:30:08.00"}},
    // 10:32:20 set to 10:32:45.5: the same minute, whose end still comes.
    Reset{"MinuteForwardInsideTheMinute", 60000, 20000, 25500, 3 * kMinute,
          {"10:33:00.00", "10:34:00.00", "10:35:00.00"}},
    Reset{"MinuteBack", 60000, 20000, -25500, 3 * kMinute,
          {"10:31:54.50", "10:32:00.00", "10:33:00.00", "10:34:00.00"}}),
    CaseName());
// clang-format on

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
    // Iconic ticks on the minute, a minute apart; the open ticks of a popup a second apart.
    void ExpectMinuteTicksSince(size_t from) {
        for (size_t i = from; i < ticks.size(); ++i) {
            if (ticks[i].iconic) {
                EXPECT_EQ(ticks[i].second, 0) << i;
            }
            if (i == from) continue;
            DWORD gap = ticks[i].ms - ticks[i - 1].ms;
            if (ticks[i].iconic && ticks[i - 1].iconic) {
                EXPECT_EQ(gap, 60000u) << i;
            } else if (!ticks[i].iconic) {
                EXPECT_EQ(gap, 1000u) << i;
            }
        }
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

// ---- On the second and on the minute -----------------------------------------------------------

class OnTheBoundary : public TimeTest {
  protected:
    OnTheBoundary() { StartAt(9, 59, 58); }
};

TEST_F(OnTheBoundary, FaceChangesOnTheSecond) {
    harness::AdvanceTime(370);
    ASSERT_TRUE(StartClock()); // at 09:59:58.370
    size_t mark = ticks.size();
    harness::AdvanceTime(629);
    EXPECT_NE(FaceTime(), "09:59:59");
    harness::AdvanceTime(1);
    EXPECT_EQ(FaceTime(), "09:59:59");
    harness::AdvanceTime(2 * kSecond);
    EXPECT_EQ(FaceTime(), "10:00:01");
    EXPECT_EQ(ticks.size() - mark, 3u);
}

TEST_F(OnTheBoundary, IconAndPopupComeOnTheMinute) {
    ASSERT_TRUE(StartClock());
    harness::AdvanceTime(500);
    CloseWindow(clock); // minimised at 09:59:58.500
    harness::Pump();
    ASSERT_TRUE(IsIconic(clock));
    size_t mark = ticks.size();
    harness::AdvanceTime(1500);
    ASSERT_EQ(ticks.size() - mark, 1u);
    EXPECT_TRUE(ticks.back().popup);
    EXPECT_EQ(Hms(ticks.back().hour, ticks.back().minute, ticks.back().second), "10:00:00");
    EXPECT_FALSE(IsIconic(clock)) << "popped up";
    harness::AdvanceTime(31 * kMinute);
    EXPECT_EQ(PopupsSince(mark), (std::vector<std::string>{"10:00", "10:30"}));
    ExpectMinuteTicksSince(mark);
}

// ---- The wall clock set by the user ------------------------------------------------------------

struct Jump {
    const char* name;
    int64_t by;
    const char* faceAt; // the face's time within 100 ms of a jump at 10:45:10.4
    std::vector<std::string> iconicPopups; // minimised at 10:45 + jump, for the next 70 minutes
};

class WallClockJump : public TimeTest, public ::testing::WithParamInterface<Jump> {
  protected:
    WallClockJump() { StartAt(10, 45, 0); }
};

TEST_P(WallClockJump, OpenFaceFollowsAtOnceThenTicksOnTheSecond) {
    const Jump& j = GetParam();
    ASSERT_TRUE(StartClock());
    harness::AdvanceTime(10 * kSecond + 400);
    size_t mark = ticks.size();
    harness::JumpWallClock(j.by);
    harness::AdvanceTime(100);
    EXPECT_EQ(FaceTime(), j.faceAt) << AppState.faceText;
    ASSERT_EQ(ticks.size() - mark, 1u) << "at once";
    harness::AdvanceTime(kMinute - 100);
    EXPECT_EQ(ticks.size() - mark, 61u) << "then one tick a second, neither lost nor doubled";
    EXPECT_EQ(OffPeriod(GapsSince(mark), 1000), 1) << "the first, 600 ms to the next second";
}

TEST_P(WallClockJump, IconFollowsAtOnceAndPopupsComeAtTheNewLocalHalfHours) {
    const Jump& j = GetParam();
    ASSERT_TRUE(StartClock(SW_SHOWMINIMIZED));
    harness::AdvanceTime(kSecond);
    harness::JumpWallClock(j.by);
    size_t mark = ticks.size();
    harness::AdvanceTime(100);
    ASSERT_EQ(ticks.size() - mark, 1u) << "the icon shows the new time at once";
    EXPECT_EQ(Hms(ticks[mark].hour, ticks[mark].minute, 0).substr(0, 5),
              std::string(j.faceAt).substr(0, 5));
    harness::AdvanceTime(70 * kMinute);
    EXPECT_EQ(PopupsSince(mark), j.iconicPopups);
    EXPECT_TRUE(IsIconic(clock));
    ExpectMinuteTicksSince(mark + 1);
}

INSTANTIATE_TEST_SUITE_P(, WallClockJump,
                         ::testing::Values(Jump{"Back", -kHour, "09:45:10", {"10:00", "10:30"}},
                                           Jump{"Forward", kHour, "11:45:10", {"12:00", "12:30"}},
                                           Jump{"BackAcrossTheHalfHour",
                                                -20 * kMinute,
                                                "10:25:10",
                                                {"10:30", "11:00", "11:30"}}),
                         CaseName());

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
    DaylightSaving() : zone("Europe/Berlin") {
        const Change& c = GetParam();
        setup.year = 2024, setup.month = c.month, setup.day = c.day;
        StartAt(c.hour, c.minute, 0);
    }
    ZoneGuard zone;
};

TEST_P(DaylightSaving, IconicPopupsComeAtTheLocalHalfHours) {
    const Change& c = GetParam();
    ASSERT_TRUE(StartClock(SW_SHOWMINIMIZED));
    harness::AdvanceTime(c.run);
    EXPECT_EQ(PopupsSince(0), c.popups);
    ExpectMinuteTicksSince(0);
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
    CaseName());

// ---- Suspend
// --------------------------------------------------------------------------------------

// A machine asleep for hours: the timers' clock and the wall clock both move on at once.
void Suspend(int64_t ms) {
    harness::JumpWallClock(ms);
    harness::StallTime(ms);
}

class SuspendTest : public TimeTest {
  protected:
    SuspendTest() { StartAt(10, 10, 0); }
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

namespace {

// ---- The zone file replaced ---------------------------------------------------------------------

// TZ=":FILE" naming a copy of Berlin's zone in a folder of the test's own, replaced by Honolulu's
// as tools replace it (a new file renamed over the old). 2024-03-15 10:29:30 in Berlin (UTC+1) is
// Thursday 2024-03-14 23:29:30 in Honolulu (UTC-10).
class ZoneFileReplaced : public TimeTest {
  protected:
    ZoneFileReplaced() : dir(MakeDir()), file(dir + "/zone"), zone((":" + file).c_str()) {
        StartAt(10, 29, 30);
    }
    ~ZoneFileReplaced() override { std::filesystem::remove_all(dir); }
    static std::string MakeDir() {
        char name[] = "/tmp/mirevo-zone-XXXXXX";
        std::string made = mkdtemp(name) ? name : "/tmp";
        std::filesystem::copy_file("/usr/share/zoneinfo/Europe/Berlin", made + "/zone");
        return made;
    }
    void ReplaceWithHonolulu() {
        std::filesystem::copy_file("/usr/share/zoneinfo/Pacific/Honolulu", dir + "/zone.new");
        std::filesystem::rename(dir + "/zone.new", file);
    }
    static std::string Face(int day, int dayOfWeek, int hour, int minute, int second) {
        ClockDate d{(BYTE)day, 3, 2024, (BYTE)dayOfWeek};
        ClockTime t{(BYTE)hour, (BYTE)minute, (BYTE)second, 0};
        char out[30];
        FormatFaceText(&d, &t, FALSE, out);
        return out;
    }
    std::string dir, file;
    ZoneGuard zone;
};

TEST_F(ZoneFileReplaced, OpenFaceShowsTheNewZonesDateWeekdayAndHourWithin100ms) {
    ASSERT_TRUE(StartClock());
    harness::AdvanceTime(400);
    ASSERT_EQ(std::string(AppState.faceText), Face(15, 5, 10, 29, 30));
    ReplaceWithHonolulu();
    harness::AdvanceTime(100);
    EXPECT_EQ(std::string(AppState.faceText), Face(14, 4, 23, 29, 30));
    harness::AdvanceTime(1000);
    EXPECT_EQ(std::string(AppState.faceText), Face(14, 4, 23, 29, 31));
}

TEST_F(ZoneFileReplaced, IconShowsTheNewTimeAndThePopupComesAtTheNewHalfHour) {
    ASSERT_TRUE(StartClock(SW_SHOWMINIMIZED));
    harness::AdvanceTime(400);
    size_t mark = ticks.size();
    ReplaceWithHonolulu();
    harness::AdvanceTime(100);
    ASSERT_EQ(ticks.size() - mark, 1u) << "the icon is painted again at once";
    EXPECT_EQ(Hms(ticks[mark].hour, ticks[mark].minute, 0), "23:29:00");
    harness::AdvanceTime(kMinute);
    EXPECT_EQ(PopupsSince(mark), (std::vector<std::string>{"23:30"}));
}

// ---- Set clocks and resumes, each seen within 100 ms ------------------------------------------------

struct Step {
    const char* name;
    int64_t at;  // into the second 10:30:05 when the clock is set
    int64_t by;  // the step; a resume when `resume`
    bool resume; // the machine slept (wall time moved, the monotonic clock did not)
    const char* faceAt; // within 100 ms of it
};

class StepSeenAtOnce : public TimeTest, public ::testing::WithParamInterface<Step> {
  protected:
    StepSeenAtOnce() { StartAt(10, 30, 0); }
    void Apply(const Step& s) {
        if (s.resume)
            harness::Suspend(s.by);
        else
            harness::JumpWallClock(s.by);
    }
};

TEST_P(StepSeenAtOnce, OpenFaceNeverShowsASecondTwiceInARow) {
    const Step& s = GetParam();
    ASSERT_TRUE(StartClock());
    harness::AdvanceTime(5 * kSecond + s.at);
    Apply(s);
    harness::AdvanceTime(100);
    EXPECT_EQ(FaceTime(), s.faceAt);
    // Every face from here on is a second after the one before it.
    std::vector<std::string> faces{FaceTime()};
    for (int i = 0; i < 5; ++i) {
        harness::AdvanceTime(kSecond);
        faces.push_back(FaceTime());
    }
    for (size_t i = 1; i < faces.size(); ++i)
        EXPECT_NE(faces[i], faces[i - 1]) << i;
    std::string first = faces[0], last = faces.back();
    int secondsApart = (std::stoi(last.substr(6)) - std::stoi(first.substr(6)) + 60) % 60;
    EXPECT_EQ(secondsApart, 5) << first << " .. " << last;
}

TEST_P(StepSeenAtOnce, IconShowsTheMinuteItReadsWithin100ms) {
    const Step& s = GetParam();
    ASSERT_TRUE(StartClock(SW_SHOWMINIMIZED));
    harness::AdvanceTime(5 * kSecond + s.at);
    size_t mark = ticks.size();
    Apply(s);
    harness::AdvanceTime(100);
    std::string minute = std::string(s.faceAt).substr(0, 5);
    if (minute == "10:30") {
        EXPECT_EQ(ticks.size(), mark) << "the minute shown is still the minute";
    } else {
        ASSERT_EQ(ticks.size() - mark, 1u);
        EXPECT_EQ(Hms(ticks[mark].hour, ticks[mark].minute, 0).substr(0, 5), minute);
    }
}

INSTANTIATE_TEST_SUITE_P(, StepSeenAtOnce,
                         ::testing::Values(Step{"BackInsideTheSecond", 600, -300, false, "10:30:05"},
                                           Step{"BackASecond", 600, -1000, false, "10:30:04"},
                                           Step{"ForwardTenMinutes", 300, 10 * kMinute, false,
                                                "10:40:05"},
                                           Step{"BackTenMinutes", 300, -10 * kMinute, false,
                                                "10:20:05"},
                                           Step{"ResumeAfterAnHour", 300, kHour, true,
                                                "11:30:05"}),
                         CaseName());

// A forward step that lands just before the half hour keeps its popup; one over it skips it.
class StepPopup : public TimeTest {
  protected:
    StepPopup() { StartAt(10, 29, 0); }
};

TEST_F(StepPopup, StepForwardKeepsThePopupItDidNotJumpOver) {
    ASSERT_TRUE(StartClock(SW_SHOWMINIMIZED));
    harness::AdvanceTime(10 * kSecond);
    size_t mark = ticks.size();
    harness::JumpWallClock(49 * kSecond + 500); // 10:29:59.5
    harness::AdvanceTime(kMinute);
    EXPECT_EQ(PopupsSince(mark), (std::vector<std::string>{"10:30"}));
    harness::JumpWallClock(35 * kMinute); // 11:05:59.5: over 11:00
    harness::AdvanceTime(20 * kMinute);
    EXPECT_EQ(PopupsSince(mark), (std::vector<std::string>{"10:30"}));
}

// ---- The far future ----------------------------------------------------------------------------

// Past 2262-04-11, where 64-bit nanoseconds end, the clock still ticks once a second and shows
// the date.
struct Far {
    const char* name;
    int year, month, day;
};

class FarFuture : public TimeTest, public ::testing::WithParamInterface<Far> {
  protected:
    FarFuture() {
        setup.year = GetParam().year, setup.month = GetParam().month, setup.day = GetParam().day;
        StartAt(23, 59, 50);
    }
};

TEST_P(FarFuture, TicksOnceASecondAndShowsTheDate) {
    const Far& f = GetParam();
    ASSERT_TRUE(StartClock());
    size_t mark = ticks.size();
    harness::AdvanceTime(5 * kSecond);
    EXPECT_EQ(ticks.size() - mark, 5u);
    EXPECT_EQ(OffPeriod(GapsSince(mark), 1000), 0);
    ClockDate d;
    ReadClockDate(&d);
    EXPECT_EQ(d.year, f.year);
    EXPECT_EQ(d.month, f.month);
    EXPECT_EQ(d.day, f.day);
    EXPECT_EQ(FaceTime(), "23:59:55");
}

INSTANTIATE_TEST_SUITE_P(, FarFuture,
                         ::testing::Values(Far{"Year2300", 2300, 1, 1}, Far{"Year9999", 9999, 12, 31}),
                         CaseName());

} // namespace
