#include "clock_fixture.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "app/startup.h"
#include "controls/controlkit.h"
#include "fonts/clockfonts.h"
#include "settings/messages.h"
#include "program_state.h"

extern const MODULEDEFINITION g_moduleDefinition;

ClockTest::ClockTest() {
    setup.module = &g_moduleDefinition;
}

void ClockTest::SetUp() {
    ResetProgramState();
    harness::PlatformTest::SetUp();
    // No bar unless a test asks for it: its buttons are the control kit's.
    WriteProfile("[Nuv DefView]\nSMART=no\n");
}

void ClockTest::TearDown() {
    harness::PlatformTest::TearDown();
    ResetAppState();
}

void ClockTest::WriteProfile(const std::string& text) {
    std::ofstream(harness::DriveC() + "/windows/mirevo.ini", std::ios::binary) << text;
}

std::string ClockTest::ReadProfile() {
    std::ifstream in(harness::DriveC() + "/windows/mirevo.ini", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string ClockTest::ProfileValue(const char* section, const char* key) {
    char value[PATH_SIZE];
    GetPrivateProfileString(section, key, "", value, PATH_SIZE, AppState.ownProfile);
    return value;
}

HWND ClockTest::StartClock(int showCommand) {
    clock = InitApplication(harness::Instance(), harness::PreviousInstance(), (LPSTR) "",
                            showCommand, &accelerators);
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
