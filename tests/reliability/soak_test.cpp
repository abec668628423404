// A soak on the manual clock: 24 hours open and 24 hours iconic with a popup at every full and
// half hour, every menu command and dialog used each hour and help opened and closed. Nothing
// that the platform counts (windows, timers, GDI objects, procedure instances) and no heap may
// be left over at the end.
#include <cstdio>
#include <ctime>

#include "program_fixture.h"
#include "user/help_file.h"

namespace {

// The processor time the soak took (the clock it steps is the manual one).
double Seconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

const int64_t kSecond = 1000, kMinute = 60 * kSecond, kHour = 60 * kMinute;

struct Counts {
    int windows, timers, gdiObjects, procInstances;
    size_t heap;
};

Counts Measure() {
    return Counts{harness::LiveWindows(), harness::LiveTimers(), harness::LiveGdiObjects(),
                  harness::LiveProcInstances(), HeapInUse()};
}

class Soak : public ProgramTest {
  protected:
    Soak() {
        setup.year = 2024, setup.month = 5, setup.day = 10;
        StartAt(11, 20, 0);
    }
    void Command(int command) {
        SendMessage(clock, WM_COMMAND, command, 0);
        harness::Pump();
    }
    // Every command once, each switch twice so the view is as before: the view toggles, the
    // bar off and on, the four dialogs (Esc, and the display settings closed by OK), help.
    void EveryCommand() {
        for (int command : {303, 304, 305, 306, 302}) {
            Command(command);
            Command(command);
        }
        RunDialog(701, {[] { harness::Key(VK_RETURN); }});
        for (int command : {702, 703, 999})
            RunDialog(command, {[this] { PressEscape(); }});
        OpenAndCloseHelp();
    }
};

TEST_F(Soak, TwoDaysLeaveNothingBehind) {
    double started = Seconds();
    ASSERT_TRUE(StartClock());
    ASSERT_TRUE(AppState.smartIconsShown);

    // Warm-up: everything once, and one popup (at 11:30), so that caches and the platform's
    // kept objects are made before the first count.
    EveryCommand();
    ShowWindow(clock, SW_MINIMIZE);
    harness::AdvanceTime(15 * kMinute);
    ASSERT_EQ(harness::Beeps(), 1) << "the warm-up's popup";
    ASSERT_TRUE(IsIconic(clock));
    OpenIcon(clock);
    harness::AdvanceTime(kMinute);
    Counts before = Measure();
    ticks.clear();

    // 24 hours open: one-second ticks, no popup.
    for (int hour = 0; hour < 24; ++hour) {
        harness::AdvanceTime(kHour);
        EveryCommand();
    }
    EXPECT_FALSE(IsIconic(clock));
    EXPECT_EQ(harness::Beeps(), 1) << "no popup while the window is open";
    // Each command round restarts the timer twice (command 302), so an hour is 3600 ticks or
    // one less.
    EXPECT_GE(ticks.size(), 24u * 3599u);
    EXPECT_LE(ticks.size(), 24u * 3600u);
    size_t openTicks = ticks.size();

    // 24 hours iconic: one tick a minute, a popup at every full and half hour.
    ShowWindow(clock, SW_MINIMIZE);
    harness::Pump();
    size_t heapAfterOpenDay = HeapInUse();
    for (int hour = 0; hour < 24; ++hour) {
        harness::AdvanceTime(kHour);
        EveryCommand();
    }
    EXPECT_EQ(harness::Beeps(), 1 + 48) << "a popup at every full and half hour";
    EXPECT_TRUE(IsIconic(clock)) << "every popup minimised itself again";
    // Each popup adds four one-second ticks to the minute ticks.
    EXPECT_NEAR((double)(ticks.size() - openTicks), 24 * 60 + 48 * 4, 48.0);

    OpenIcon(clock);
    harness::AdvanceTime(kMinute);
    Counts after = Measure();

    EXPECT_LE(after.windows, before.windows);
    EXPECT_LE(after.timers, before.timers);
    EXPECT_LE(after.gdiObjects, before.gdiObjects);
    EXPECT_LE(after.procInstances, before.procInstances);
    // Nothing may grow with the ticks or the commands. What does grow is filled once: the glyph
    // cache takes the digits and weekdays of the two new dates, the platform's first-use data of
    // the dialogs and the viewer settle within the first hours (measured: about 15 KiB in all,
    // none of it in the last ten hours of the open day). 32 KiB still catches a leak of one byte
    // a tick (88,000 ticks) or of 170 bytes a dialog (192 opened).
    const long kTolerance = 32 * 1024;
    EXPECT_LE((long)after.heap - (long)before.heap, kTolerance);

    double seconds = Seconds() - started;
    std::printf(
        "soak: 48 simulated hours, %zu ticks, %.1f s of CPU; windows %d/%d timers %d/%d GDI "
        "%d/%d procedure instances %d/%d heap %zu/%zu/%zu bytes (start/after the open "
        "day/end)\n",
        ticks.size(), seconds, before.windows, after.windows, before.timers, after.timers,
        before.gdiObjects, after.gdiObjects, before.procInstances, after.procInstances, before.heap,
        heapAfterOpenDay, after.heap);
}

} // namespace
