// The smart icon bar on the real main window: its place in the band, its commands, and the
// buttons that gray while the window is iconic or maximised.
#include "clock_kit_fixture.h"
#include "controls/controlkit.h"
#include "fonts/clockfonts.h"
#include "settings/messages.h"

namespace {

// Tests find the bar through the handles in AppState, which change when the bar is hidden and
// shown again, so a handle needed after hiding must be copied first.
class SmartBar : public kit_test::ClockKitTest {
  protected:
    // GetWindowRect gives screen coordinates, so both corners are converted to the client area of
    // the clock. Right and bottom stay exclusive, one past the last pixel.
    RECT InClient(HWND child) {
        RECT r;
        GetWindowRect(child, &r);
        POINT a{r.left, r.top}, b{r.right, r.bottom};
        ScreenToClient(clock, &a);
        ScreenToClient(clock, &b);
        return RECT{a.x, a.y, b.x, b.y};
    }
    // The caption of a button names the picture it shows, such as SI_VIEW_UP or SI_VIEW_GRAY, so
    // reading the text tells its state.
    std::string Text(HWND w) {
        char text[256] = "";
        GetWindowText(w, text, sizeof text);
        return text;
    }
};

TEST_F(SmartBar, ButtonsSitInTheBandAboveTheFace) {
    ASSERT_EQ(AppState.smartIconsShown, 1);
    // Left edges step by 23 inside a group and by 32 where a new group starts: -2 to 30 is 32, 30
    // to 53 is 23, 53 to 85 is 32.
    const int xs[8] = {-2, 30, 53, 85, 108, 131, 163, 186};
    for (int i = 0; i < 8; i++) {
        SCOPED_TRACE(i);
        RECT r = InClient(AppState.smartIconButtons[i]);
        EXPECT_EQ(r.left, xs[i]);
        EXPECT_EQ(r.top, -1);
        EXPECT_EQ(r.bottom, 21); // rows -1 to 20
    }
    RECT face = InClient(AppState.hScreenWnd);
    EXPECT_GE(face.top, 22) << "the face lies below the band";
    // Each button shows its picture: the exit door's red panel is there.
    int red = 0;
    // Each comparison adds 0 or 1, so red counts the pure red pixels among 22 x 24.
    for (int y = 0; y < 22; y++)
        for (int x = 0; x < 24; x++)
            red += harness::WindowPixel(AppState.smartIconButtons[0], x, y) == RGB(255, 0, 0);
    EXPECT_GT(red, 20);
    harness::SnapshotWindow(clock, MIREVO_BINARY_DIR "/kit-clock-with-bar.png");
}

TEST_F(SmartBar, ExitButtonAsksBeforeClosing) {
    // The answer is set before the click, because the question comes up while the click is being
    // handled.
    harness::AnswerMessageBoxes({IDNO});
    harness::ClickClient(AppState.smartIconButtons[0], 10, 10);
    harness::Pump();
    ASSERT_EQ(harness::MessageBoxes().size(), 1u);
    EXPECT_TRUE(IsWindow(clock)) << "the user said no";
    EXPECT_EQ(Text(AppState.smartIconButtons[0]), "SI_EXIT_UP");

    harness::AnswerMessageBoxes({IDYES});
    // Both clicks hit the same spot of the same button, so without the jump in time the second
    // could count as a double click.
    harness::AdvanceTime(1000); // past the double-click time
    harness::ClickClient(AppState.smartIconButtons[0], 10, 10);
    harness::Pump();
    // The count runs on through the test: one box for the refusal, one for this click.
    EXPECT_EQ(harness::MessageBoxes().size(), 2u);
    EXPECT_FALSE(IsWindow(clock));
    EXPECT_TRUE(harness::QuitPosted());
}

TEST_F(SmartBar, SmartIconButtonHidesTheBarAndItself) {
    // Hiding the bar sets the handles in AppState to 0; the copies let IsWindow show that the
    // windows themselves are gone.
    HWND buttons[8];
    for (int i = 0; i < 8; i++)
        buttons[i] = AppState.smartIconButtons[i];
    RECT before = InClient(AppState.hScreenWnd);
    harness::ClickClient(buttons[2], 10, 10);
    harness::Pump();
    EXPECT_EQ(AppState.smartIconsShown, 0);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(AppState.smartIconButtons[i], HWND(0));
        EXPECT_FALSE(IsWindow(buttons[i])) << i;
    }
    RECT after = InClient(AppState.hScreenWnd);
    // The face moves up by the 22 rows the band took.
    EXPECT_EQ(after.top, before.top - 22);
    EXPECT_EQ(GetMenuState(GetMenu(clock), 302, MF_BYCOMMAND) & MF_CHECKED, 0u);

    // The menu command brings it back.
    SendMessage(clock, WM_COMMAND, 302, 0);
    harness::Pump();
    EXPECT_EQ(AppState.smartIconsShown, 1);
    EXPECT_NE(GetMenuState(GetMenu(clock), 302, MF_BYCOMMAND) & MF_CHECKED, 0u);
    EXPECT_EQ(InClient(AppState.hScreenWnd).top, before.top);
}

TEST_F(SmartBar, DefaultViewAndDisplaySettingsGrayWhileIconicOrMaximised) {
    // Joins the captions of all the buttons in bar order, a blank after each, so one comparison
    // also catches a button that changed when it should not have.
    auto grayed = [&]() {
        std::string texts;
        for (HWND b : AppState.smartIconButtons)
            texts += Text(b) + " ";
        return texts;
    };
    const std::string normal = "SI_EXIT_UP SI_DEFVIEW_UP SI_SMART_UP SI_VIEW_UP SI_FONT_UP "
                               "SI_ICONFONT_UP SI_Help_UP SI_ABOUT_UP ";
    const std::string gray = "SI_EXIT_UP SI_DEFVIEW_GRAY SI_SMART_UP SI_VIEW_GRAY SI_FONT_UP "
                             "SI_ICONFONT_UP SI_Help_UP SI_ABOUT_UP ";
    EXPECT_EQ(grayed(), normal);
    ShowWindow(clock, SW_SHOWMINIMIZED);
    harness::Pump();
    EXPECT_EQ(grayed(), gray);
    // Gray is more than a picture: the button is disabled as well.
    EXPECT_FALSE(IsWindowEnabled(AppState.smartIconButtons[1]));
    ShowWindow(clock, SW_RESTORE);
    harness::Pump();
    // Going back to normal between the two states proves that the gray seen next comes from
    // maximising and is not left over from the iconic state.
    EXPECT_EQ(grayed(), normal);
    ShowWindow(clock, SW_SHOWMAXIMIZED);
    harness::Pump();
    EXPECT_EQ(grayed(), gray);
    // The gray picture is drawn: no colour but grays on the display-settings button.
    int coloured = 0;
    // The outermost pixels are left out. A gray has equal red, green and blue, so (127, 127, 127)
    // adds 0 and (255, 0, 0) adds 1.
    for (int y = 1; y < 21; y++)
        for (int x = 1; x < 23; x++) {
            COLORREF c = harness::WindowPixel(AppState.smartIconButtons[3], x, y);
            coloured += !(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c));
        }
    EXPECT_EQ(coloured, 0);
    ShowWindow(clock, SW_RESTORE);
    harness::Pump();
    EXPECT_EQ(grayed(), normal);
}

} // namespace

namespace {

// The kit in a real dialog: patterned background, bevel, strips above the buttons, the logo.
TEST_F(SmartBar, AboutDialogWearsTheKit) {
    // Filled in while the dialog is open and compared after WithDialog has returned.
    RECT client = {};
    COLORREF corner = 0, inner = 0, dot = 0, beside = 0;
    WithDialog(CMD_ABOUT, [&](HWND dialog) {
        GetClientRect(dialog, &client);
        corner = harness::WindowPixel(dialog, client.right - 1, 0);
        inner = harness::WindowPixel(dialog, 1, client.bottom - 1);
        // Between the two upper boxes (rows 48 to 55 in dialog units 24 to 27): the pattern.
        dot = harness::WindowPixel(dialog, 7, 103);
        // One pixel right of the dot: column 8 is even, so the plain background shows, while
        // column 7 and row 103 are both odd.
        beside = harness::WindowPixel(dialog, 8, 103);
        harness::SnapshotWindow(dialog, MIREVO_BINARY_DIR "/kit-about-dialog.png");
        SendMessage(dialog, WM_COMMAND, IDOK, 0);
    });
    EXPECT_EQ(corner, RGB(255, 255, 255)) << "bevel: white top right corner";
    EXPECT_EQ(inner, RGB(127, 127, 127)) << "bevel: shadow at (1, H - 1)";
    EXPECT_EQ(dot, RGB(255, 255, 255)) << "pattern: white at odd column and row";
    EXPECT_EQ(beside, RGB(192, 192, 192));
}

} // namespace
