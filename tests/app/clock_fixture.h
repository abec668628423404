// The clock running in-process on the headless display with the manual clock: the real
// start-up, with the program's own profile in c:\windows.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "app/appstate.h"
#include "testing/harness.h"

class ClockTest : public harness::PlatformTest {
  protected:
    ClockTest();
    void SetUp() override;
    void TearDown() override;

    // c:\windows\mirevo.ini: both the own and the suite profile of the program.
    void WriteProfile(const std::string& text);
    std::string ReadProfile();
    std::string ProfileValue(const char* section, const char* key);
    // InitApplication with the show command, then everything pending dispatched.
    HWND StartClock(int showCommand = SW_SHOWNORMAL);
    // The face window's place in the main window's client area.
    RECT FaceRect();
    // Count of a colour's pixels in a window's client rectangle.
    int CountPixels(HWND window, COLORREF color);

    HWND clock = 0;
    HACCEL accelerators = 0;
};

#define LIGHT_GRAY RGB(192, 192, 192)
#define WHITE RGB(255, 255, 255)
#define DARK_GRAY RGB(127, 127, 127)
