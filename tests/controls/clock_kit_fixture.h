// The kit on the real program: the clock started on the headless platform from a profile that
// shows the smart icon bar, for the tests of the bar and of the kit inside the dialogs.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/startup.h"
#include "program_state.h"
#include "resources/resource_ids.h"
#include "testing/harness.h"

extern const MODULEDEFINITION g_moduleDefinition;

namespace kit_test {

class ClockKitTest : public harness::PlatformTest {
  protected:
    ClockKitTest() { setup.module = &g_moduleDefinition; }
    void SetUp() override {
        ResetProgramState();
        // A runtime folder of this process's own, so that test processes run side by side are
        // each the first instance.
        static char runtime[] = "/tmp/mirevo-kit-run-XXXXXX";
        static bool made = mkdtemp(runtime) != nullptr &&
                           std::atexit([] { std::filesystem::remove_all(runtime); }) == 0;
        if (made) setenv("XDG_RUNTIME_DIR", runtime, 1);
        harness::PlatformTest::SetUp();
        std::ofstream(harness::DriveC() + "/windows/mirevo.ini", std::ios::binary)
            << "[Nuv DefView]\nSMART=yes\nXS=40\nYS=30\nXP=300\nYP=150\n";
        clock = InitApplication(harness::Instance(), harness::PreviousInstance(), (LPSTR) "",
                                SW_SHOWNORMAL, &accelerators);
        harness::Pump();
        ASSERT_NE(clock, HWND(0));
    }
    void TearDown() override {
        harness::PlatformTest::TearDown();
        ResetAppState();
    }
    // Opens the dialog of a command of the main window and runs look on it while it is open;
    // look closes it. Returns the dialog window (no longer valid).
    HWND WithDialog(UINT command, const std::function<void(HWND)>& look) {
        HWND dialog = 0;
        harness::RunWhenIdle([&] {
            dialog = GetActiveWindow();
            look(dialog);
            PostMessage(dialog, WM_NULL, 0, 0); // wakes the modal loop, which waits for a message
        });
        SendMessage(clock, WM_COMMAND, command, 0);
        EXPECT_NE(dialog, clock);
        EXPECT_NE(dialog, HWND(0));
        return dialog;
    }
    HWND clock = 0;
    HACCEL accelerators = 0;
};

} // namespace kit_test
