/*
 * Drives the real program for long tests and records each timer tick on its way in. Starting the
 * clock puts a counting procedure in place of the program's own; it notes the state, forwards the
 * tick and stores the result in the shared static list that tests read by index. Teardown hands
 * the original procedure back before the base fixture closes down. The free functions take
 * snapshots of disk and heap, which tests compare before and after a run.
 */
#include "program_fixture.h"

#include <malloc.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/clocktimer.h"
#include "app/startup.h"
#include "program_files.h"
#include "program_state.h"
#include "controls/controlkit.h"
#include "fonts/clockfonts.h"
#include "settings/messages.h"
#include "user/dialog_internal.h"
#include "user/help_file.h"

namespace fs = std::filesystem;

std::vector<ProgramTest::Tick> ProgramTest::ticks;

namespace {

// Stands in front of the program's timer procedure to count what reaches it.
WORD CountingTimerProc(HWND window, UINT message, UINT timerId, DWORD systemTime) {
    // Time, iconic state and beep count are taken before the call, because the procedure may
    // itself open the icon. A tick at 10:00 that pops the window up is therefore stored as iconic,
    // and a beep count going from 1 to 2 marks it as a popup.
    DOSTIME now;
    DosGetTime(&now);
    bool iconic = IsIconic(window);
    int beeps = harness::Beeps();
    WORD result = TIMERPROC(window, message, timerId, systemTime);
    ProgramTest::ticks.push_back(
        {now.hour, now.minute, now.second, systemTime, iconic, harness::Beeps() > beeps});
    return result;
}

} // namespace

void ProgramTest::SetUp() {
    ticks.clear();
    // Clearing the list keeps this capacity, so a test can drop its warm-up ticks without a later
    // reallocation.
    ticks.reserve(200000); // a soak's ticks, made before anything is measured
    RunningProgramTest::SetUp();
    PrepareSuite("[NUV MIREVO]\r\nMN=30\r\n");
}

void ProgramTest::TearDown() {
    // The program frees the procedure instance it made, not the counter.
    if (programTimerProc) AppState.timerProcInstance = programTimerProc;
    RunningProgramTest::TearDown();
}

HWND ProgramTest::StartClock(int showCommand) {
    // On failure programTimerProc stays null, and TearDown then leaves the instance alone.
    if (!InitClock(showCommand)) return 0;
    // Every later StartClockTimer (each WM_SIZE) sets the counter; this one re-arms it now.
    programTimerProc = AppState.timerProcInstance;
    AppState.timerProcInstance = (FARPROC)&CountingTimerProc;
    StartClockTimer(clock, IsIconic(clock) ? ICONIC_PERIOD_MS : OPEN_PERIOD_MS);
    harness::Pump();
    return clock;
}

void ProgramTest::RunDialog(int command, const std::vector<std::function<void()>>& steps) {
    size_t ran = 0;
    // Queued before the command is sent, since SendMessage returns only once the modal dialog has
    // closed.
    for (const auto& step : steps)
        harness::RunWhenIdle([&ran, step] {
            ++ran;
            step();
        });
    SendMessage(clock, WM_COMMAND, command, 0);
    harness::Pump();
    EXPECT_EQ(ran, steps.size()) << "the dialog of command " << command << " closed early";
    EXPECT_EQ(harness::PendingIdleActions(), 0);
}

void ProgramTest::PressEscape() {
    harness::Key(VK_ESCAPE);
}

void ProgramTest::OpenAndCloseHelp() {
    SendMessage(clock, WM_COMMAND, 901, 0);
    harness::Pump();
    HWND viewer = HelpViewerWindow();
    ASSERT_TRUE(IsWindow(viewer)) << "help did not open";
    SendMessage(viewer, WM_CLOSE, 0, 0);
    harness::Pump();
    EXPECT_FALSE(IsWindow(viewer));
}

std::string ProgramTest::Host(const std::string& dos) {
    return HostPathOnC(dos);
}

std::map<std::string, std::string> ListFiles(const std::string& root) {
    std::map<std::string, std::string> files;
    std::error_code ec;
    // The error code replaces exceptions: an unreadable root gives an empty map.
    for (auto it = fs::recursive_directory_iterator(root, ec); !ec && it != fs::end(it);
         it.increment(ec)) {
        struct stat st;
        if (lstat(it->path().c_str(), &st) != 0) continue;
        std::string kind = S_ISDIR(st.st_mode) ? "dir" : S_ISREG(st.st_mode) ? "file" : "other";
        // Directories carry no time, because a file created inside changes it: a new
        // tools/Mirevo.ini shows up alone, without "tools" as changed.
        std::string stamp = kind == "dir" ? kind
                                          : kind + " " + std::to_string(st.st_size) + " " +
                                                std::to_string(st.st_mtim.tv_sec) + "." +
                                                std::to_string(st.st_mtim.tv_nsec);
        files[fs::relative(it->path(), root).string()] = stamp;
    }
    return files;
}

size_t HeapInUse() {
    malloc_trim(0);
    return mallinfo2().uordblks;
}
