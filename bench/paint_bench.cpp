// The clock's other drawing paths on the headless display: a full repaint of the main window and
// its face, each dialog opened, painted for the first time and closed, and the font that every
// drawing creates and deletes. The tick benchmarks are in tick_bench.cpp (which holds main).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>

#include "base/appstate.h"
#include "app/startup.h"
#include "controls/controlkit.h"
#include "fonts/clockfonts.h"
#include "settings/messages.h"
#include "testing/harness.h"
#include "../tests/program_state.h"

extern const MODULEDEFINITION g_moduleDefinition;

namespace {

// The main window's command numbers (the menu resource's).
constexpr WPARAM kViewDialog = 701, kFontDialog = 702, kAbout = 999;

void Report(const char* message) {
    std::fprintf(stderr, "harness: %s\n", message);
}

HWND StartOpenClock(bool smartBar) {
    ResetProgramState();
    harness::SetFailureReporter(&Report);
    harness::Setup setup;
    setup.module = &g_moduleDefinition;
    harness::StartPlatform(setup);
    std::ofstream(harness::DriveC() + "/windows/mirevo.ini")
        << "[Nuv DefView]\nSMART=" << (smartBar ? "yes" : "no") << "\n";
    HACCEL accelerators = 0;
    HWND clock = InitApplication(harness::Instance(), 0, (LPSTR) "", SW_SHOWNORMAL, &accelerators);
    harness::Pump();
    return clock;
}

// Everything the main window shows, repainted: frame, band, smart icons and the face.
void FullRepaint(benchmark::State& state) {
    HWND clock = StartOpenClock(state.range(0) != 0);
    if (!clock) state.SkipWithError("the clock did not start");
    for (auto _ : state) {
        InvalidateRect(clock, nullptr, TRUE);
        for (HWND child = GetWindow(clock, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
            InvalidateRect(child, nullptr, TRUE);
        harness::Pump();
    }
    harness::Stop();
}
BENCHMARK(FullRepaint)->ArgName("smartbar")->Arg(0)->Arg(1);

// A dialog from the menu: created from its template, painted once, then ended.
void DialogFirstPaint(benchmark::State& state, WPARAM command) {
    HWND clock = StartOpenClock(false);
    if (!clock) state.SkipWithError("the clock did not start");
    for (auto _ : state) {
        harness::RunWhenIdle([] {
            HWND dialog = GetActiveWindow();
            if (dialog) EndDialog(dialog, IDCANCEL);
        });
        SendMessage(clock, WM_COMMAND, command, 0);
    }
    if (harness::PendingIdleActions() != 0) state.SkipWithError("the dialog did not open");
    harness::Stop();
}
BENCHMARK_CAPTURE(DialogFirstPaint, view, kViewDialog);
BENCHMARK_CAPTURE(DialogFirstPaint, font, kFontDialog);
BENCHMARK_CAPTURE(DialogFirstPaint, about, kAbout);

// The face font as every drawing makes it: the realised font is cached, so this is a lookup.
void CreateDeleteFaceFont(benchmark::State& state) {
    HWND clock = StartOpenClock(false);
    if (!clock) state.SkipWithError("the clock did not start");
    for (auto _ : state) {
        HFONT font = CreateFontIndirect(&AppState.faceFont);
        benchmark::DoNotOptimize(font);
        DeleteObject(font);
    }
    harness::Stop();
}
BENCHMARK(CreateDeleteFaceFont);

// The same font selected into a window's context and measured: the realisation happens here.
void SelectAndMeasureFaceFont(benchmark::State& state) {
    HWND clock = StartOpenClock(false);
    if (!clock) state.SkipWithError("the clock did not start");
    for (auto _ : state) {
        HFONT font = CreateFontIndirect(&AppState.faceFont);
        HDC dc = GetDC(AppState.hScreenWnd);
        HGDIOBJ old = SelectObject(dc, font);
        DWORD extent = GetTextExtent(dc, AppState.faceText, lstrlen(AppState.faceText));
        benchmark::DoNotOptimize(extent);
        SelectObject(dc, old);
        ReleaseDC(AppState.hScreenWnd, dc);
        DeleteObject(font);
    }
    harness::Stop();
}
BENCHMARK(SelectAndMeasureFaceFont);

} // namespace
