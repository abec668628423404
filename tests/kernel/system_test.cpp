// Mode flags, procedure instances, the clock and instances of one module in several processes.
#include <string>
#include <cstring>
#include <ctime>
#include <sys/wait.h>
#include <unistd.h>

#include "kernel/clock.h"
#include "kernel_fixture.h"
#include "local_time.h"
#include "win16.h"

namespace {
void ProcA() {}
void ProcB() {}
const EXPORTENTRY kExports[] = {{"WNDPROC", ProcA}, {"TIMERPROC", ProcB}};
} // namespace

TEST(System, EnhancedModeUnlessTestsAskForStandard) {
    EXPECT_EQ(GetWinFlags(), static_cast<DWORD>(WF_ENHANCED | WF_PMODE | WF_CPU386));
    KernelSetStandardMode(true);
    EXPECT_EQ(GetWinFlags() & WF_ENHANCED, 0u);
    EXPECT_NE(GetWinFlags() & WF_STANDARD, 0u);
    KernelSetStandardMode(false);
    EXPECT_NE(GetWinFlags() & WF_ENHANCED, 0u);
}

TEST(System, ProcInstancesAreCountedUntilFreed) {
    int before = KernelLiveProcInstances();
    FARPROC a = MakeProcInstance(ProcA, 1);
    FARPROC b = MakeProcInstance(ProcA, 1);
    ASSERT_NE(a, nullptr);
    a(); // callable as the procedure itself
    EXPECT_EQ(KernelLiveProcInstances(), before + 2);
    FreeProcInstance(a);
    FreeProcInstance(b);
    FreeProcInstance(b); // one free too many changes nothing
    EXPECT_EQ(KernelLiveProcInstances(), before);
    EXPECT_EQ(MakeProcInstance(nullptr, 1), nullptr);
}

TEST(Clock, ManualClockStepsDateTimeAndTicks) {
    setenv("TZ", "UTC", 1);
    tzset();
    platform_clock::UseManualClock(LocalTime(2024, 12, 31, 23, 59, 59));
    DOSDATE d;
    DOSTIME t;
    DosGetDate(&d);
    DosGetTime(&t);
    EXPECT_EQ(d.year, 2024);
    EXPECT_EQ(d.month, 12);
    EXPECT_EQ(d.day, 31);
    EXPECT_EQ(d.dayOfWeek, 2); // a Tuesday
    EXPECT_EQ(t.hour, 23);
    EXPECT_EQ(t.second, 59);
    EXPECT_EQ(t.hundredths, 0);
    DWORD tick = GetTickCount();
    platform_clock::AdvanceManual(1250);
    EXPECT_EQ(GetTickCount() - tick, 1250u);
    DosGetDate(&d);
    DosGetTime(&t);
    EXPECT_EQ(d.year, 2025);
    EXPECT_EQ(d.dayOfWeek, 3);
    EXPECT_EQ(t.second, 0);
    EXPECT_EQ(t.hundredths, 25);
    // The user sets the clock back: ticks do not go back with it.
    platform_clock::JumpWallManual(-3600 * 1000);
    EXPECT_EQ(GetTickCount() - tick, 1250u);
    DosGetTime(&t);
    EXPECT_EQ(t.hour, 23);
    platform_clock::StallMonotonicManual(60000);
    EXPECT_EQ(GetTickCount() - tick, 61250u);
    platform_clock::UseSystemClock();
    EXPECT_FALSE(platform_clock::IsManual());
    DosGetDate(&d);
    EXPECT_GE(d.year, 2024);
    unsetenv("TZ");
    tzset();
}

// Date and time read second by second, then every 61 seconds for two hours, agree with the C
// library's own conversion, across the spring and autumn changes of a zone with summer time, an
// offset of minutes and seconds (whose change falls inside a local hour), and a change of zone
// between two reads in the same second.
TEST(Clock, EverySecondAgreesWithTheCLibraryAcrossOffsetChanges) {
    const char* oldTz = std::getenv("TZ");
    std::string saved = oldTz ? oldTz : "";
    struct Case {
        const char* tz;
        time_t from; // seconds since the epoch: each of the next 200, then every 61st
    } cases[] = {
        {"Europe/Berlin", 1774745900}, // 2026-03-29, 01:00 UTC: 02:00 local jumps to 03:00
        {"Europe/Berlin", 1792889900}, // 2026-10-25, 01:00 UTC: 03:00 local goes back to 02:00
        {"Asia/Kolkata", 1766188800},  // +05:30
        {"Africa/Monrovia", 63593070 - 100}, // -00:44:30, then UTC from 1972-01-07 00:44:30 UTC
        {"UTC", 1766188800},
    };
    for (const Case& c : cases) {
        setenv("TZ", c.tz, 1);
        tzset();
        for (time_t s = c.from; s < c.from + 7400; s += s < c.from + 200 ? 1 : 61) {
            std::tm local{};
            localtime_r(&s, &local);
            std::tm utc{};
            gmtime_r(&s, &utc);
            platform_clock::UseManualClock(local); // the manual clock starts at this local time
            DOSDATE d;
            DOSTIME t;
            DosGetDate(&d);
            DosGetTime(&t);
            SCOPED_TRACE(std::string(c.tz) + " at " + std::to_string(s));
            // mktime cannot tell the repeated hour apart: check against the start it chose.
            time_t chosen = mktime(&local);
            std::tm expect{};
            localtime_r(&chosen, &expect);
            ASSERT_EQ(d.year, expect.tm_year + 1900);
            ASSERT_EQ(d.month, expect.tm_mon + 1);
            ASSERT_EQ(d.day, expect.tm_mday);
            ASSERT_EQ(d.dayOfWeek, expect.tm_wday);
            ASSERT_EQ(t.hour, expect.tm_hour);
            ASSERT_EQ(t.minute, expect.tm_min);
            ASSERT_EQ(t.second, expect.tm_sec);
        }
    }
    // Another zone in the same second: the minute converted before does not answer for it.
    platform_clock::UseManualClock([] {
        setenv("TZ", "UTC", 1);
        tzset();
        time_t s = 1766188830;
        std::tm tm{};
        localtime_r(&s, &tm);
        return tm;
    }());
    DOSTIME t;
    DosGetTime(&t);
    EXPECT_EQ(t.hour, 0);
    setenv("TZ", "Asia/Tokyo", 1);
    tzset();
    DosGetTime(&t);
    EXPECT_EQ(t.hour, 9);
    EXPECT_EQ(t.second, 30);
    platform_clock::UseSystemClock();
    if (oldTz)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}

class InstanceTest : public DriveFixture {
  protected:
    void SetUp() override {
        DriveFixture::SetUp();
        setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
        setenv("MIREVO_DRIVES", ("c=" + c_).c_str(), 1);
    }
    void TearDown() override {
        unsetenv("XDG_RUNTIME_DIR");
        unsetenv("MIREVO_DRIVES");
        DriveFixture::TearDown();
    }
    // Starts the module in a child process that reports its previous instance and then waits
    // for a byte on `hold` before it ends.
    pid_t StartChild(const MODULEDEFINITION* def, int report, int hold, void (*then)() = nullptr,
                     const char* display = ":5") {
        pid_t pid = fork();
        if (pid == 0) {
            KernelStartInfo info = KernelStart(def, "test", display);
            char verdict = info.previousInstance ? 'L' : 'F';
            if (write(report, &verdict, 1) != 1) _exit(2);
            if (then) then();
            char c;
            if (read(hold, &c, 1) < 0) _exit(3);
            KernelShutdown();
            _exit(0);
        }
        return pid;
    }
};

TEST_F(InstanceTest, AnInstanceIsLaterOnlyWhenOneRunsOnItsDisplayAndStaysLater) {
    static const MODULEDEFINITION def = {"InstTest", kExports, 2, nullptr};
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    struct Running {
        pid_t pid;
        int hold[2];
    };
    auto start = [&](const char* display, char* verdict) {
        Running r{};
        if (pipe(r.hold) != 0) return r;
        r.pid = StartChild(&def, report[1], r.hold[0], nullptr, display);
        if (read(report[0], verdict, 1) != 1) *verdict = '?';
        return r;
    };
    auto end = [](Running& r) {
        ASSERT_EQ(write(r.hold[1], "x", 1), 1);
        waitpid(r.pid, nullptr, 0);
    };
    char v;
    Running first = start(":5", &v);
    EXPECT_EQ(v, 'F');
    Running second = start(":5.0", &v);
    EXPECT_EQ(v, 'L') << "the same display with its screen named";
    Running elsewhere = start(":6", &v);
    EXPECT_EQ(v, 'F') << "another display has its own first instance";
    Running headless = start(nullptr, &v);
    EXPECT_EQ(v, 'F') << "a headless run shares nothing";
    Running headless2 = start(nullptr, &v);
    EXPECT_EQ(v, 'F');
    // The first ends: the second stays a later one, and one started now finds it running.
    end(first);
    Running third = start("unix:5", &v);
    EXPECT_EQ(v, 'L');
    end(second);
    end(third);
    Running again = start(":5", &v);
    EXPECT_EQ(v, 'F') << "none runs on the display any more";
    for (Running* r : {&elsewhere, &headless, &headless2, &again})
        end(*r);
}

namespace {
void PublishMirevoClass() {
    SharedClassRecord r{};
    std::strcpy(r.className, "Mirevo");
    std::strcpy(r.procName, KernelExportName(ProcA));
    r.style = 3;
    r.cbWndExtra = 4;
    std::strcpy(r.menuName, "MENU_1");
    r.cursorId = 32512;
    r.backgroundStock = 1;
    if (!KernelPublishClass(r)) _exit(4);
}
} // namespace

TEST_F(InstanceTest, ClassOfTheFirstIsResolvedByALaterProcess) {
    static const MODULEDEFINITION def = {"ClassTest", kExports, 2, nullptr};
    int report[2], hold[2];
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(hold), 0);
    char v;
    pid_t first = StartChild(&def, report[1], hold[0], PublishMirevoClass);
    ASSERT_EQ(read(report[0], &v, 1), 1);
    ASSERT_EQ(v, 'F');
    // This process is the later instance: it finds the record and resolves the procedure name
    // in its own export table.
    KernelStartInfo info = KernelStart(&def, "test", ":5");
    EXPECT_NE(info.previousInstance, 0);
    SharedClassRecord r;
    for (int i = 0; i < 200 && !KernelLookupSharedClass("MIREVO", &r); ++i)
        usleep(10000);
    ASSERT_TRUE(KernelLookupSharedClass("mirevo", &r));
    EXPECT_STREQ(r.procName, "WNDPROC");
    EXPECT_EQ(KernelFindExport(r.procName), ProcA);
    EXPECT_EQ(r.cbWndExtra, 4);
    EXPECT_STREQ(r.menuName, "MENU_1");
    EXPECT_EQ(r.cursorId, 32512);
    EXPECT_FALSE(KernelLookupSharedClass("Other", &r));
    EXPECT_EQ(KernelFindExport("NOSUCHPROC"), nullptr);
    KernelShutdown();
    ASSERT_EQ(write(hold[1], "x", 1), 1);
    waitpid(first, nullptr, 0);
}
