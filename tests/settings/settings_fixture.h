// A temporary drive map for the settings tests: c: and d: are fresh host folders (c:\windows is
// the Windows directory), the program's state is reset, and host files are written and read
// directly, so that a test states the bytes on disk.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <deque>
#include <vector>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/appstate.h"
#include "host_files.h"
#include "fonts/clockfonts.h"
#include "kernel/kernel_internal.h"
#include "display/display.h"
#include "kernel/resource.h"
#include "user/wnd.h"
#include "settings/directories.h"
#include "settings/messages.h"
#include "settings/strutil.h"
#include "win16/module.h"

namespace fs = std::filesystem;

// The message boxes a test has shown, answered from a queue (IDOK when it is empty).
struct ShownBox {
    HWND owner;
    std::string text, caption;
    UINT style;
};
inline std::vector<ShownBox> shownBoxes;
inline std::deque<int> boxAnswers;
inline int RecordMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    shownBoxes.push_back({owner, text, caption, style});
    if (boxAnswers.empty()) return IDOK;
    int answer = boxAnswers.front();
    boxAnswers.pop_front();
    return answer;
}

// A display that only counts: beeps and the cursor shapes asked for.
class CountingDisplay : public DisplayBackend {
  public:
    int beeps = 0;
    int cursor = 0;
    SIZE ScreenSize() override { return {640, 480}; }
    RECT WorkArea() override { return {0, 0, 640, 480}; }
    void WindowShow(const DisplayWindowInfo&) override {}
    void WindowUpdate(const DisplayWindowInfo&) override {}
    void WindowHide(HWND) override {}
    void WindowDestroy(HWND) override {}
    void Present(HWND, const Surface&, const Region&) override {}
    void Beep() override { beeps++; }
    void SetCursorShape(int id) override { cursor = id; }
    bool WaitEvents(int) override { return true; }
};

class SettingsTest : public ::testing::Test {
  protected:
    fs::path root;
    CountingDisplay display;

    void SetUp() override {
        char pattern[] = "/tmp/mirevo-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
        fs::create_directories(root / "c" / "windows" / "system");
        fs::create_directories(root / "d");
        std::string map = "c=" + (root / "c").string() + ";d=" + (root / "d").string();
        KernelSetDriveMap(map.c_str());
        ResetAppState();
        ResetStringUtilities();
        ResetMessageState();
        ResetClockFontState();
        AppState.hInstance = 1;
        lstrcpy(AppState.captionText, "Mirevo");
        shownBoxes.clear();
        boxAnswers.clear();
        g_userMessageBoxHook = RecordMessageBox;
        SetDisplay(&display);
    }
    // The program's string table behind AppState.hInstance (for the message boxes).
    void BindResources() const { ResBindModule(AppState.hInstance, g_moduleDefinition.resources); }
    void TearDown() override {
        g_userMessageBoxHook = nullptr;
        SetDisplay(nullptr);
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // A host path for a DOS path on c: or d: ("c:\\tools\\Mirevo.ini"), letter case as given.
    fs::path Host(const std::string& dos) const {
        std::string rest = dos.substr(3);
        for (char& ch : rest)
            if (ch == '\\') ch = '/';
        return root / std::string(1, (char)std::tolower(dos[0])) / rest;
    }
    void Write(const std::string& dos, const std::string& bytes) const {
        fs::create_directories(Host(dos).parent_path());
        std::ofstream(Host(dos), std::ios::binary) << bytes;
    }
    std::string Read(const std::string& dos) const { return ReadHostFile(Host(dos)); }
    bool Exists(const std::string& dos) const { return fs::exists(Host(dos)); }
    void MakeDirectory(const std::string& dos) const { fs::create_directories(Host(dos)); }
    // Makes drive and directory current ("d:\\data"); the test fails when they cannot be.
    void Enter(const std::string& dos) const {
        DosSelectDrive(std::tolower(dos[0]) - 'a');
        ASSERT_EQ(DosGetCurrentDrive(), std::tolower(dos[0]) - 'a');
        ASSERT_EQ(DosChangeDirectory(dos.c_str()), 0) << dos;
    }
    // The program started in c:\tools with its resources bound, as most settings tests need.
    void StartInTools() const {
        MakeDirectory("c:\\tools");
        Enter("c:\\tools");
        BindResources();
    }
    std::string Current() const {
        char buffer[PATH_SIZE];
        GetStartDirectory(buffer);
        return buffer;
    }
};

// The marker section with one key, as the suite's standard profile has it.
inline const char* kMarker = "[Nuv Directory]\r\nPGM=c:\\nuv\\pgm\r\n";
