// The clock on X against the time as the system tells it: a zone file replaced under a running
// clock, a workspace not shown, the far future. Every X server, manager and clock has the
// session's own display, HOME and XDG_RUNTIME_DIR.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <utility>

#include "e2e/desktop_session.h"

namespace {

bool HaveClock() {
    return access(MIREVO_BINARY_DIR "/mirevo", X_OK) == 0;
}

// The lower part of a window (its face, below the caption, menu and toolbar).
std::vector<uint32_t> Face(DesktopSession& s, Window w) {
    Geometry g = s.GeometryOf(w);
    g.y += g.h / 2;
    g.h -= g.h / 2;
    return s.Pixels(g);
}

// The time the process has spent on a CPU, in milliseconds.
long CpuMs(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), {});
    size_t close = text.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream fields(text.substr(close + 2));
    std::string f;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && fields >> f; ++i) {
        if (i == 14) utime = std::stol(f);
        if (i == 15) stime = std::stol(f);
    }
    return (utime + stime) * 1000 / sysconf(_SC_CLK_TCK);
}

long Wakeups(pid_t pid) {
    long sum = 0;
    for (const auto& t : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task")) {
        std::ifstream in(t.path() / "status");
        for (std::string line; std::getline(in, line);)
            if (line.rfind("voluntary_ctxt_switches:", 0) == 0) sum += std::stol(line.substr(24));
    }
    return sum;
}

// TZ=":FILE" naming a copy of Berlin's zone, replaced by Honolulu's while the clock runs: its face
// then shows what a clock started afresh in the new zone shows.
TEST(TimeOnX11, ZoneFileReplacedShowsWhatAFreshClockInTheNewZoneShows) {
    if (!HaveClock()) GTEST_SKIP() << "mirevo is not built";
    DesktopSession running, fresh;
    if (!running.Start() || !fresh.Start()) GTEST_SKIP() << "Xvfb could not be started";
    std::string dir = running.Dir() + "/zone";
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file("/usr/share/zoneinfo/Europe/Berlin", dir + "/localzone");
    const std::vector<std::string> env = {"TZ=:" + dir + "/localzone"};
    pid_t a = running.StartClock({}, env);
    Window wa = running.WaitForWindow(a, "main");
    ASSERT_NE(wa, 0u);
    std::vector<uint32_t> first = Face(running, wa);
    ASSERT_TRUE(DesktopSession::WaitFor([&] { return Face(running, wa) != first; }, 3000))
        << "ticking";
    std::filesystem::copy_file("/usr/share/zoneinfo/Pacific/Honolulu", dir + "/new");
    std::filesystem::rename(dir + "/new", dir + "/localzone");
    pid_t b = fresh.StartClock({}, env);
    Window wb = fresh.WaitForWindow(b, "main");
    ASSERT_NE(wb, 0u);
    // Both tick on the second: within a few seconds they agree in one of them.
    bool same = DesktopSession::WaitFor([&] { return Face(running, wa) == Face(fresh, wb); }, 5000);
    running.Screenshot("replaced");
    fresh.Screenshot("fresh");
    EXPECT_TRUE(same) << "the running clock still shows the old zone";
}

// On a workspace not shown, an open clock wakes at most once a minute; shown again, it ticks every
// second. (Openbox marks such windows iconic, which the clock takes as minimised; icewm and xfwm4
// keep them normal and unmap them.)
class HiddenWorkspace : public ::testing::TestWithParam<const char*> {};

TEST_P(HiddenWorkspace, ClockSleepsUntilItIsShownAgain) {
    if (!HaveClock()) GTEST_SKIP() << "mirevo is not built";
    DesktopSession s;
    if (!s.Start(GetParam())) GTEST_SKIP() << "Xvfb or " << GetParam() << " could not be started";
    ASSERT_EQ(s.Run("wmctrl -n 2"), 0);
    pid_t clock = s.StartClock();
    Window main = s.WaitForWindow(clock, "main");
    ASSERT_NE(main, 0u);
    std::vector<uint32_t> first = Face(s, main);
    ASSERT_TRUE(s.WaitFor([&] { return Face(s, main) != first; }, 3000)) << "ticking";
    ASSERT_EQ(s.Run("wmctrl -s 1"), 0);
    ASSERT_TRUE(s.WaitFor([&] { return !s.Shown(main); })) << "the manager hides it";
    // The manager's events of the switch taken (no wake-up for 400 ms), then counted over five
    // seconds: a minute's tick at most, and whatever a manager sends meanwhile.
    long last = Wakeups(clock);
    s.WaitFor(
        [&] {
            usleep(400000);
            long now = Wakeups(clock);
            return std::exchange(last, now) == now;
        },
        4000);
    long w0 = Wakeups(clock);
    usleep(5000000);
    long hidden = Wakeups(clock) - w0;
    EXPECT_LE(hidden, 2) << hidden << " wake-ups in 5 s for seconds nobody saw";
    ASSERT_EQ(s.Run("wmctrl -s 0"), 0);
    ASSERT_TRUE(s.WaitFor([&] { return s.Shown(main); }));
    w0 = Wakeups(clock);
    usleep(5000000);
    EXPECT_GE(Wakeups(clock) - w0, 4) << "ticks every second when shown";
    s.Screenshot("shown-again");
}

INSTANTIATE_TEST_SUITE_P(Managers, HiddenWorkspace, ::testing::Values("openbox", "icewm", "xfwm4"),
                         [](const auto& test) { return std::string(test.param); });

// Past 2262-04-11 (the end of 64-bit nanoseconds) the clock ticks without spinning and ends at
// SIGTERM; under the sanitizer build no overflow stops it.
class FarFutureOnX11 : public ::testing::TestWithParam<const char*> {};

TEST_P(FarFutureOnX11, TicksAndEndsAtSigterm) {
    if (!HaveClock()) GTEST_SKIP() << "mirevo is not built";
    std::vector<std::string> fake = DesktopSession::FakeTime(GetParam(), 1);
    if (fake.empty()) GTEST_SKIP() << "libfaketime is not installed";
    DesktopSession s;
    if (!s.Start()) GTEST_SKIP() << "Xvfb could not be started";
    pid_t clock = s.StartClock({}, fake);
    Window main = s.WaitForWindow(clock, "main");
    ASSERT_NE(main, 0u) << s.ClockOutput();
    std::vector<uint32_t> before = Face(s, main);
    long cpu0 = CpuMs(clock);
    bool ticked = DesktopSession::WaitFor([&] { return Face(s, main) != before; }, 3000);
    usleep(1000000);
    EXPECT_TRUE(ticked) << "the face did not change";
    EXPECT_LT(CpuMs(clock) - cpu0, 1500) << "spins";
    s.Screenshot("face");
    kill(clock, SIGTERM);
    EXPECT_NE(s.WaitExit(clock, 5000), -1) << "SIGTERM did not end it";
}

INSTANTIATE_TEST_SUITE_P(, FarFutureOnX11,
                         ::testing::Values("2300-01-01 12:00:00", "9999-12-31 12:00:00"),
                         [](const auto& test) {
                             return std::string(test.param).substr(0, 4) == "2300" ? "Year2300"
                                                                                    : "Year9999";
                         });

} // namespace
