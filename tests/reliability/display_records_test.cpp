// The display keeps a record (pixels, and on X11 a window) for each top-level window it has been
// shown; every window the program closes must be forgotten there too, hidden first or not.
#include <set>

#include "display/display.h"
#include "display/headless/headless_display.h"
#include "program_fixture.h"
#include "user/help_file.h"

namespace {

// The headless display, with the windows it holds a record of.
class RecordingDisplay : public HeadlessDisplay {
  public:
    RecordingDisplay() : HeadlessDisplay(640, 480) {}
    void WindowShow(const DisplayWindowInfo& info) override {
        known.insert(info.hwnd);
        HeadlessDisplay::WindowShow(info);
    }
    void WindowDestroy(HWND hwnd) override {
        known.erase(hwnd);
        HeadlessDisplay::WindowDestroy(hwnd);
    }
    std::set<HWND> known;
};

class DisplayRecords : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        SetDisplay(&display);
    }
    void TearDown() override {
        SetDisplay(harness::Screen());
        ProgramTest::TearDown();
    }
    RecordingDisplay display;
};

TEST_F(DisplayRecords, ClosedDialogsAndHelpAreForgotten) {
    ASSERT_TRUE(StartClock());
    ASSERT_EQ(display.known, std::set<HWND>{clock});
    for (int command : {701, 702, 703, 999}) {
        HWND dialog = 0;
        RunDialog(command, {[&] {
                      dialog = GetActiveWindow();
                      EXPECT_TRUE(display.known.count(dialog)) << command;
                      PressEscape();
                  }});
        EXPECT_FALSE(IsWindow(dialog));
        EXPECT_EQ(display.known, std::set<HWND>{clock}) << "after the dialog of " << command;
    }
    OpenAndCloseHelp();
    EXPECT_EQ(display.known, std::set<HWND>{clock}) << "after help";
    // A window hidden before it is destroyed (the popup's end hides nothing, but a user may).
    HWND viewer = (SendMessage(clock, WM_COMMAND, 901, 0), HelpViewerWindow());
    ASSERT_TRUE(IsWindow(viewer));
    ShowWindow(viewer, SW_HIDE);
    DestroyWindow(viewer);
    EXPECT_EQ(display.known, std::set<HWND>{clock}) << "after a hidden window";
}

} // namespace
