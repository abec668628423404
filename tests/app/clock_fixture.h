// The clock running in-process on the headless display with the manual clock: the real
// start-up, with the program's own profile in c:\windows.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "running_program.h"

class ClockTest : public RunningProgramTest {
  protected:
    void SetUp() override;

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
};

#define LIGHT_GRAY RGB(192, 192, 192)
#define WHITE RGB(255, 255, 255)
#define DARK_GRAY RGB(127, 127, 127)
