// The base of the fixtures that run the real program in-process on the headless display with the
// manual clock (tests/app, tests/dialogs, tests/reliability): the program's state fresh for each
// test, its module definition bound to the test's instance, its start-up as WinMain calls it.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "base/appstate.h"
#include "app/startup.h"
#include "program_files.h"
#include "program_state.h"
#include "testing/harness.h"

extern const MODULEDEFINITION g_moduleDefinition;

class RunningProgramTest : public harness::PlatformTest {
  protected:
    RunningProgramTest() { setup.module = &g_moduleDefinition; }
    void SetUp() override {
        ResetProgramState();
        harness::PlatformTest::SetUp();
    }
    void TearDown() override {
        harness::PlatformTest::TearDown();
        ResetAppState();
    }

    // The local time the manual clock starts at (set in the test's constructor).
    void StartAt(int hour, int minute, int second) {
        setup.hour = hour;
        setup.minute = minute;
        setup.second = second;
    }
    // InitApplication with the show command; `clock` is the main window, 0 when start-up failed.
    HWND InitClock(int showCommand) {
        clock = InitApplication(harness::Instance(), harness::PreviousInstance(), (LPSTR) "",
                                showCommand, &accelerators);
        return clock;
    }
    // The suite's set-up: start directory c:\tools and the help file (PrepareProgramFiles), and
    // the standard profile c:\windows\nuvwin.ini with `sections`.
    void PrepareSuite(const std::string& sections) {
        ASSERT_EQ(PrepareProgramFiles(), 0);
        WriteSuiteProfile(sections);
    }
    // Writes c:\windows\nuvwin.ini: the marker section followed by `sections`.
    static void WriteSuiteProfile(const std::string& sections) {
        std::ofstream(HostPathOnC("c:\\windows\\nuvwin.ini"), std::ios::binary)
            << "[Nuv Directory]\r\nNUVDIR=c:\\nuv\r\n"
            << sections;
    }

    HWND clock = 0;
    HACCEL accelerators = 0;
};
