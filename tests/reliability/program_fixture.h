// The real program on the headless display with the manual clock, for long runs and whole-program
// checks: start directory c:\tools (the own profile c:\tools\Mirevo.ini is not there yet), the
// suite's standard profile c:\windows\nuvwin.ini with the marker section and the help file beside
// it. Every tick of the clock's timer is counted, with the local time it came at.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "running_program.h"

class ProgramTest : public RunningProgramTest {
  public:
    // The ticks that reached the program's timer procedure, with the local time they came at
    // and the timers' millisecond count.
    struct Tick {
        int hour, minute, second;
        DWORD ms;
        bool iconic; // the window was iconic when the tick came
        bool popup;  // the tick made a popup (it beeped)
    };
    static std::vector<Tick> ticks;

  protected:
    void SetUp() override;
    void TearDown() override;

    HWND StartClock(int showCommand = SW_SHOWNORMAL);
    // Sends a dialog's command; the steps run inside its modal loop, one each time it waits
    // (input made in a step reaches the dialog after the step), the last one closing it.
    void RunDialog(int command, const std::vector<std::function<void()>>& steps);
    void PressEscape();
    // Help contents from the menu, then the viewer closed as the user would.
    void OpenAndCloseHelp();

    // Host path of a DOS path on c:.
    static std::string Host(const std::string& dos);

  private:
    FARPROC programTimerProc = nullptr;
};

// Every regular file under `root` with its size and modification time, relative path as key.
std::map<std::string, std::string> ListFiles(const std::string& root);
// mallinfo2's bytes in use, after giving back what can be given back.
size_t HeapInUse();
