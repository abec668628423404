/*
 * Writes the clock's profile through the host's file system, runs the real start-up and measures
 * what the windows show. SetUp leaves a profile in place before the test body runs, so a test that
 * wants other settings calls WriteProfile before StartClock. FaceRect and CountPixels need the
 * windows that StartClock creates.
 */
#include "clock_fixture.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/startup.h"
#include "controls/controlkit.h"
#include "fonts/clockfonts.h"
#include "settings/messages.h"
#include "host_files.h"
#include "program_state.h"

void ClockTest::SetUp() {
    RunningProgramTest::SetUp();
    // No bar unless a test asks for it: its buttons are the control kit's.
    WriteProfile("[Nuv DefView]\nSMART=no\n");
}

void ClockTest::WriteProfile(const std::string& text) {
    // Opening for output truncates the file, so a call replaces SetUp's text too; a test that
    // still wants no bar repeats SMART=no.
    std::ofstream(harness::DriveC() + "/windows/mirevo.ini", std::ios::binary) << text;
}

std::string ClockTest::ReadProfile() {
    return ReadHostFile(harness::DriveC() + "/windows/mirevo.ini");
}

std::string ClockTest::ProfileValue(const char* section, const char* key) {
    char value[PATH_SIZE];
    GetPrivateProfileString(section, key, "", value, PATH_SIZE, AppState.ownProfile);
    return value;
}

HWND ClockTest::StartClock(int showCommand) {
    InitClock(showCommand);
    harness::Pump();
    return clock;
}

RECT ClockTest::FaceRect() {
    RECT r;
    GetWindowRect(AppState.hScreenWnd, &r);
    POINT topLeft{r.left, r.top}, bottomRight{r.right, r.bottom};
    ScreenToClient(AppState.hMainWnd, &topLeft);
    ScreenToClient(AppState.hMainWnd, &bottomRight);
    return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

int ClockTest::CountPixels(HWND window, COLORREF color) {
    RECT client;
    GetClientRect(window, &client);
    int count = 0;
    for (int y = 0; y < client.bottom; ++y)
        for (int x = 0; x < client.right; ++x)
            if (harness::WindowPixel(window, x, y) == color) ++count;
    return count;
}
