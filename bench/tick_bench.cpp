// One clock tick, open and iconic, on the headless display with the manual clock: the timer's
// dispatch, the text, the drawing and the platform's presentation of the changed pixels.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <vector>

#include "base/appstate.h"
#include "app/startup.h"
#include "controls/controlkit.h"
#include "fonts/clockfonts.h"
#include "settings/messages.h"
#include "testing/harness.h"
#include "../tests/program_state.h"

extern const MODULEDEFINITION g_moduleDefinition;

namespace {

void ReportToStderr(const char* message) {
    std::fprintf(stderr, "harness: %s\n", message);
}

HWND StartClock(int showCommand) {
    ResetProgramState();
    harness::SetFailureReporter(&ReportToStderr);
    harness::Setup setup;
    setup.module = &g_moduleDefinition;
    harness::StartPlatform(setup);
    std::ofstream(harness::DriveC() + "/windows/mirevo.ini") << "[Nuv DefView]\nSMART=no\n";
    HACCEL accelerators = 0;
    HWND clock = InitApplication(harness::Instance(), 0, (LPSTR) "", showCommand, &accelerators);
    harness::Pump();
    return clock;
}

void OpenTick(benchmark::State& state) {
    HWND clock = StartClock(SW_SHOWNORMAL);
    if (!clock) state.SkipWithError("the clock did not start");
    for (auto _ : state)
        harness::AdvanceTime(1000);
    harness::Stop();
}
BENCHMARK(OpenTick);

// The same tick after the caches and the TLB have been filled with other work, as they are
// after a second asleep on a busy machine: what a real tick costs is mostly its misses.
void OpenTickCold(benchmark::State& state) {
    HWND clock = StartClock(SW_SHOWNORMAL);
    if (!clock) state.SkipWithError("the clock did not start");
    static std::vector<char> other(64 << 20, 1);
    for (auto _ : state) {
        state.PauseTiming();
        for (size_t i = 0; i < other.size(); i += 64)
            other[i]++;
        state.ResumeTiming();
        harness::AdvanceTime(1000);
    }
    harness::Stop();
}
BENCHMARK(OpenTickCold)->Iterations(300);

void IconicTick(benchmark::State& state) {
    HWND clock = StartClock(SW_SHOWMINIMIZED);
    if (!clock) state.SkipWithError("the clock did not start");
    for (auto _ : state) {
        AppState.popupDone = 1; // every tick refreshes the icon; none pops up
        harness::AdvanceTime(60000);
    }
    harness::Stop();
}
BENCHMARK(IconicTick);

} // namespace

BENCHMARK_MAIN();
