// The running clock: start-up, the timer and the popup, the layout, the close question, the
// menu's enabled state and the view switches.
#include "clock_fixture.h"

#include <cstring>
#include <vector>

#include "app/clocktimer.h"
#include "app/commands.h"
#include "app/mainwnd.h"
#include "app/startup.h"
#include "app/timetext.h"
#include "kernel/kernel_internal.h"
#include "user/wnd.h"

namespace {

// Looks the item up by command number, not by position. Callers mask the result, because one value
// carries the checked and the grayed bits together.
UINT MenuState(HWND window, UINT command) {
    return GetMenuState(GetMenu(window), command, MF_BYCOMMAND);
}

std::string Title(HWND window) {
    char text[PATH_SIZE];
    GetWindowText(window, text, sizeof text);
    return text;
}

TEST_F(ClockTest, OpenClockTicksEverySecond) {
    ASSERT_TRUE(StartClock());
    EXPECT_STREQ(AppState.faceText, "  2024.03.15 Fri 10:30:00  ");
    EXPECT_EQ(Title(clock), "Mirevo");
    EXPECT_NE(AppState.timerId, 0);
    // The clock is manual, so no time passes between the steps: one second gives 10:30:01, and 59
    // more complete the minute at 10:31:00.
    harness::AdvanceTime(1000);
    EXPECT_STREQ(AppState.faceText, "  2024.03.15 Fri 10:30:01  ");
    harness::AdvanceTime(59000);
    EXPECT_STREQ(AppState.faceText, "  2024.03.15 Fri 10:31:00  ");
    EXPECT_EQ(MenuState(clock, 306) & MF_CHECKED, (UINT)MF_CHECKED);
    // The system font's line height is 16: 80 x 40 scaled to 91 x 45, frame 16 wide
    EXPECT_EQ(AppState.systemLineHeight, 16);
    // The scale is the line height over 14, cut to whole pixels: 80 * 16 / 14 = 91.4 gives 91 and
    // 40 * 16 / 14 = 45.7 gives 45.
    EXPECT_EQ(AppState.minTrackWidth, 91);
    EXPECT_EQ(AppState.minTrackHeight, 45);
    RECT client, face = FaceRect();
    GetClientRect(clock, &client);
    EXPECT_EQ(face.left, 16);
    EXPECT_EQ(face.top, 16);
    EXPECT_EQ(face.right, client.right - 16);
    EXPECT_EQ(face.bottom, client.bottom - 16);
}

TEST_F(ClockTest, FaceWindowSitsBelowTheBandWhenTheBarIsShown) {
    ASSERT_TRUE(StartClock());
    // The band and layout are the main window's; the buttons belong to the control kit.
    AppState.smartIconsShown = 1;
    RECT client;
    GetClientRect(clock, &client);
    // Setting the flag moves nothing by itself. A WM_SIZE with the unchanged client size makes the
    // main window lay out its face window again.
    SendMessage(clock, WM_SIZE, 0, MAKELONG(client.right, client.bottom));
    RECT face = FaceRect();
    EXPECT_EQ(face.left, 16);
    // The band takes 22 pixels and the frame 16, so the face starts at 38. Its height loses the
    // band and both frame edges: 22 + 16 + 16 = 54.
    EXPECT_EQ(face.top, 38);
    EXPECT_EQ(face.right - face.left, client.right - 32);
    EXPECT_EQ(face.bottom - face.top, client.bottom - 54);
}

TEST_F(ClockTest, ViewSwitchesComeFromTheProfile) {
    // YES and yes both switch a view on, so case does not matter. The key is spelled TimeOnry in
    // the profile, and the tests must use that spelling.
    WriteProfile("[Nuv DefView]\nSMART=no\nTimeOnry=YES\nIconCap=yes\nIconHide=no\n"
                 "[NUV TEXT COLOR]\nR=256\nG=511\nB=\n[NUV MIREVO]\nMN=45\n");
    ASSERT_TRUE(StartClock());
    EXPECT_EQ(AppState.timeOnly, 1);
    EXPECT_EQ(AppState.captionWhenIconic, 1);
    EXPECT_EQ(AppState.hideWhenIconic, 0);
    EXPECT_EQ(MenuState(clock, 303) & MF_CHECKED, (UINT)MF_CHECKED);
    EXPECT_EQ(MenuState(clock, 304) & MF_CHECKED, (UINT)MF_CHECKED);
    EXPECT_EQ(MenuState(clock, 305) & MF_CHECKED, 0u);
    EXPECT_STREQ(AppState.faceText, " 10:30 ");
    // MN=45 is not kept as it stands: the period becomes 60.
    EXPECT_EQ(AppState.popupMinute, 60);
    // A colour value above 255 is not cut when it is read: 256 arrives as 256.
    EXPECT_EQ(AppState.textColorR, 256);
    EXPECT_EQ(AppState.textColorB, 255); // an empty value leaves the default
}

// ---- The popup ----------------------------------------------------------------------------

struct PopupRun {
    std::vector<int> minutes; // wall-clock minutes at which the window popped up
    // Stays true while each popup lasts exactly as long as expected: still open three seconds
    // after it was seen, iconic again at the fourth.
    bool reminimisedAfterFourUpdates = true;
};

// Starts minimised at 10:59:30 and runs the clock a second at a time for `seconds`.
PopupRun RunMinimised(ClockTest* test, HWND clock, int seconds) {
    PopupRun run;
    for (int s = 0; s < seconds; ++s) {
        harness::AdvanceTime(1000);
        // An iconic window means no popup in this second. Otherwise the rest of the body follows
        // the popup to its end before the search goes on.
        if (IsIconic(clock)) continue;
        ClockTime time;
        ReadClockTime(&time);
        run.minutes.push_back(time.minute);
        for (int open = 1; open <= 3; ++open) {
            harness::AdvanceTime(1000);
            if (IsIconic(clock)) run.reminimisedAfterFourUpdates = false;
        }
        harness::AdvanceTime(1000);
        if (!IsIconic(clock)) run.reminimisedAfterFourUpdates = false;
        // The body has moved the time on by four more seconds. Counting them here keeps the whole
        // run at about `seconds`, so the expected list of popups holds.
        s += 4;
    }
    return run;
}

class PopupTest : public ClockTest {
  protected:
    // The constructor runs before SetUp, so the start time is in place before the clock starts.
    // From 10:59:30 the full hour is 30 ticks away.
    PopupTest() { StartAt(10, 59, 30); }
};

TEST_F(PopupTest, PopsUpAtFullAndHalfHourWithPeriod30) {
    ASSERT_TRUE(StartClock(SW_SHOWMINIMIZED));
    ASSERT_TRUE(IsIconic(clock));
    EXPECT_STREQ(AppState.iconLine1, "0315");
    EXPECT_STREQ(AppState.iconLine2, "1059");
    int beeps = harness::Beeps();
    // 62 minutes from 10:59:30 end at 12:01:30, so the run passes 11:00, 11:30 and 12:00, which
    // gives the minutes 0, 30 and 0.
    PopupRun run = RunMinimised(this, clock, 62 * 60);
    EXPECT_EQ(run.minutes, (std::vector<int>{0, 30, 0}));
    EXPECT_TRUE(run.reminimisedAfterFourUpdates);
    // One beep for each of the three popups; the start-up's own beeps, if there are any, are taken
    // out by the count saved before.
    EXPECT_EQ(harness::Beeps() - beeps, 3);
    EXPECT_EQ(AppState.popupCountdown, 0);
}

TEST_F(PopupTest, PopsUpAtTheFullHourOnlyWithPeriod60) {
    WriteProfile("[Nuv DefView]\nSMART=no\n[NUV MIREVO]\nMN=60\n");
    ASSERT_TRUE(StartClock(SW_SHOWMINIMIZED));
    PopupRun run = RunMinimised(this, clock, 62 * 60);
    // The same 62 minutes now give 11:00 and 12:00; 11:30 passes without a popup.
    EXPECT_EQ(run.minutes, (std::vector<int>{0, 0}));
}

TEST_F(PopupTest, FirstTickOfThePopupMinuteOpensTheWindowOnce) {
    ASSERT_TRUE(StartClock(SW_SHOWMINIMIZED));
    harness::AdvanceTime(30000); // 11:00:00: the popup
    EXPECT_FALSE(IsIconic(clock));
    EXPECT_EQ(AppState.popupDone, 1);
    // The opening tick leaves the countdown at 1. The window then stays open until the fourth tick
    // after it, which is why the next step advances 4000.
    EXPECT_EQ(AppState.popupCountdown, 1);
    EXPECT_STREQ(AppState.faceText, "  2024.03.15 Fri 11:00:00  ");
    EXPECT_TRUE(PostMessage(clock, WM_NULL, 0, 0));
    harness::AdvanceTime(4000);
    ASSERT_TRUE(IsIconic(clock));
    EXPECT_STREQ(AppState.iconLine2, "1100");
    // A later tick in the same minute, popup made: the icon is only refreshed
    int beeps = harness::Beeps();
    // Calls the timer procedure directly, so the time stays at 11:00:04, still inside the popup
    // minute. popupDone is what keeps this tick from opening the window and beeping again.
    TIMERPROC(clock, WM_TIMER, CLOCK_TIMER_ID, 0);
    EXPECT_TRUE(IsIconic(clock));
    EXPECT_EQ(harness::Beeps(), beeps);
    // The next minute clears popupDone
    harness::AdvanceTime(60000);
    // 11:00:04 plus 60 seconds is 11:01:04, outside the popup minute. Without this reset the next
    // full or half hour would find its popup already made.
    EXPECT_EQ(AppState.popupDone, 0);
    EXPECT_STREQ(AppState.iconLine2, "1101");
}

TEST_F(PopupTest, WithoutAutoPopupTheTickBeepsAndArmsTheCountdown) {
    ASSERT_TRUE(StartClock(SW_SHOWMINIMIZED));
    // Command 306 switches the automatic popup, which is on after start-up. A return of 1 means
    // that the command was handled.
    EXPECT_EQ(OnCommandMain(clock, 306), 1);
    EXPECT_EQ(AppState.autoPopup, 0);
    EXPECT_EQ(MenuState(clock, 306) & MF_CHECKED, 0u);
    int beeps = harness::Beeps();
    harness::AdvanceTime(60000);
    EXPECT_TRUE(IsIconic(clock));
    // The 60 seconds end at 11:00:30, well past the popup tick at 11:00:00, and there is still
    // just one beep.
    EXPECT_EQ(harness::Beeps(), beeps + 1);
    EXPECT_EQ(AppState.popupCountdown, 1);
    EXPECT_STREQ(AppState.iconLine2, "1059"); // not refreshed on the popup tick
    // The user opens it: that face update counts, then three ticks end it
    ShowWindow(clock, SW_RESTORE);
    harness::Pump();
    // The tick at 11:00:00 set the countdown to 1 and the face update on opening makes it 2. That
    // leaves three ticks, one fewer than after an automatic popup.
    EXPECT_EQ(AppState.popupCountdown, 2);
    harness::AdvanceTime(2000);
    EXPECT_FALSE(IsIconic(clock));
    harness::AdvanceTime(1000);
    EXPECT_TRUE(IsIconic(clock));
}

TEST_F(PopupTest, HiddenClockShowsForThePopupAndHidesAgain) {
    WriteProfile("[Nuv DefView]\nSMART=no\nIconHide=yes\n");
    ASSERT_TRUE(StartClock(SW_SHOWMINIMIZED));
    // IconHide already applies at start-up: the window is iconic but not visible, so the popup has
    // to show it as well as restore it.
    EXPECT_FALSE(IsWindowVisible(clock));
    harness::AdvanceTime(30000); // 11:00:00: the popup
    EXPECT_TRUE(IsWindowVisible(clock));
    EXPECT_FALSE(IsIconic(clock));
    harness::AdvanceTime(4000);
    EXPECT_TRUE(IsIconic(clock));
    EXPECT_FALSE(IsWindowVisible(clock));
}

TEST_F(PopupTest, IconTitleShowsTheDateWhileIconic) {
    WriteProfile("[Nuv DefView]\nSMART=no\nIconCap=yes\n");
    ASSERT_TRUE(StartClock(SW_SHOWMINIMIZED));
    // With IconCap the title carries the date while the window is iconic, so it must change at
    // both ends of a popup: to the name on opening and back to the date on minimising.
    EXPECT_EQ(Title(clock), "2024.03.15 Fri");
    harness::AdvanceTime(30000); // 11:00:00: the popup restores the title
    EXPECT_EQ(Title(clock), "Mirevo");
    harness::AdvanceTime(4000);
    EXPECT_EQ(Title(clock), "2024.03.15 Fri");
}

// ---- Timer failures -------------------------------------------------------------------------

TEST_F(ClockTest, NoTimerAsksRetryUntilCancel) {
    ASSERT_TRUE(StartClock());
    // Set after start-up, so the clock is already running with a timer when the request for a new
    // one fails.
    UserSetTimerLimit(0);
    // The answers are used in order: Retry leads to a second failed attempt and a second question,
    // Cancel gives up. That makes two boxes and a result of 0.
    harness::AnswerMessageBoxes({IDRETRY, IDCANCEL});
    EXPECT_EQ(StartClockTimer(clock, 1000), 0u);
    ASSERT_EQ(harness::MessageBoxes().size(), 2u);
    for (const auto& box : harness::MessageBoxes()) {
        EXPECT_EQ(box.text,
                  "いやーん、タイマが使えないわ...\rタイマを使う他の Programs を終らせてね。");
        EXPECT_EQ(box.caption, "Mirevo");
        EXPECT_EQ(box.style, (UINT)(MB_RETRYCANCEL | MB_ICONQUESTION));
    }
    EXPECT_EQ(AppState.timerId, 0);
}

TEST_F(ClockTest, SizeChangeWithoutTimerSaysTheClockStopped) {
    ASSERT_TRUE(StartClock());
    UserSetTimerLimit(0);
    // Cancel ends the retry question and OK dismisses the notice that follows it, so the notice is
    // the second box, index 1.
    harness::AnswerMessageBoxes({IDCANCEL, IDOK});
    // Minimising is a size change, and a size change starts the timer anew; with the limit at 0
    // that attempt fails.
    ShowWindow(clock, SW_MINIMIZE);
    harness::Pump();
    ASSERT_EQ(harness::MessageBoxes().size(), 2u);
    EXPECT_EQ(harness::MessageBoxes()[1].text, "タイマは停止しちゃいました...");
    EXPECT_EQ(harness::MessageBoxes()[1].style, (UINT)MB_ICONASTERISK);
    EXPECT_TRUE(IsWindow(clock)); // carries on without a timer
    EXPECT_EQ(AppState.timerId, 0);
    UserSetTimerLimit(16);
    ShowWindow(clock, SW_RESTORE); // a later size change starts it again
    harness::Pump();
    EXPECT_NE(AppState.timerId, 0);
}

TEST_F(ClockTest, NoTimerAtCreationIsFatalWithCode9999) {
    UserSetTimerLimit(0);
    harness::AnswerMessageBoxes({IDCANCEL, IDOK});
    // WinMain is called in place of StartClock because its return value is under test, and a
    // failed start-up comes back from it at once.
    int code = WinMain(harness::Instance(), harness::PreviousInstance(), (LPSTR) "", SW_SHOWNORMAL);
    // 9999 appears in the message text; the exit code is 255.
    EXPECT_EQ(code, 255);
    ASSERT_EQ(harness::MessageBoxes().size(), 2u);
    EXPECT_EQ(harness::MessageBoxes()[1].text,
              "プログラムを異常終了しちゃいます。（Error = 9999）");
    EXPECT_EQ(harness::MessageBoxes()[1].style, (UINT)MB_ICONHAND);
    EXPECT_TRUE(IsFatalErrorPosted());
    EXPECT_FALSE(IsWindowVisible(AppState.hMainWnd));
    EXPECT_EQ(harness::LiveTimers(), 0);
}

TEST_F(ClockTest, StandardModeRefusesToStart) {
    KernelSetStandardMode(true);
    harness::AnswerMessageBoxes({IDOK});
    EXPECT_EQ(WinMain(harness::Instance(), harness::PreviousInstance(), (LPSTR) "", SW_SHOWNORMAL),
              255);
    // Put back before the first ASSERT, which leaves the test on failure and would otherwise let
    // standard mode reach later tests.
    KernelSetStandardMode(false);
    ASSERT_EQ(harness::MessageBoxes().size(), 1u);
    EXPECT_EQ(harness::MessageBoxes()[0].text,
              "あたしは、こんなセコイモードじゃいやよ。\rエンハンスドモードで起動してね。");
    EXPECT_EQ(harness::MessageBoxes()[0].caption, "Mirevo");
    // The refusal leaves no window behind, not even a hidden one.
    EXPECT_EQ(harness::LiveWindows(), 0);
}

// ---- Geometry ------------------------------------------------------------------------------

TEST_F(ClockTest, OuterRectangleFollowsMovesAndSizes) {
    // The clock is not started: the two tracking functions work from these AppState fields and the
    // client size and position passed to them.
    AppState.frameCx = 4;
    AppState.frameCy = 4;
    AppState.captionHeight = 20;
    AppState.menuHeight = 18;
    TrackWindowSize(200, 100);
    TrackWindowPosition(50, 60);
    // The client area grows by both frame edges: 200 + 2 * 4 = 208. The height also gets caption
    // and menu: 100 + 2 * 4 + 20 + 18 = 146.
    EXPECT_EQ(AppState.windowWidth, 208);
    EXPECT_EQ(AppState.windowHeight, 146);
    // The outer corner lies one frame edge left of the client area, 50 - 4 = 46, and frame,
    // caption and menu above it: 60 - 4 - 20 - 18 = 18.
    EXPECT_EQ(AppState.windowX, 46);
    EXPECT_EQ(AppState.windowY, 18);
    AppState.menuHeight = 0; // without a menu, one pixel less between caption and client
    TrackWindowSize(200, 100);
    TrackWindowPosition(50, 60);
    // 100 + 2 * 4 + 20 - 1 = 127, and the top is 60 - 4 - 20 + 1 = 37.
    EXPECT_EQ(AppState.windowHeight, 127);
    EXPECT_EQ(AppState.windowY, 37);
}

TEST_F(ClockTest, MinimumTrackSizeScalesWithTheSystemFont) {
    // Line height 14 is the base and changes nothing. At 12 the results are cut down: 80 * 12 / 14
    // = 68.6 gives 68 and 40 * 12 / 14 = 34.3 gives 34.
    const struct {
        int16_t lineHeight, width, height;
    } cases[] = {{14, 80, 40}, {16, 91, 45}, {12, 68, 34}};
    for (const auto& c : cases) {
        // ScaleMinimumTrackSize scales these fields in place, so each case has to start again from
        // 80 x 40; otherwise the factors would multiply.
        AppState.minTrackWidth = 80;
        AppState.minTrackHeight = 40;
        AppState.systemLineHeight = c.lineHeight;
        ScaleMinimumTrackSize();
        EXPECT_EQ(AppState.minTrackWidth, c.width);
        EXPECT_EQ(AppState.minTrackHeight, c.height);
    }
}

TEST_F(ClockTest, MinMaxInfoKeepsTheMaximisedWindowWhereItFits) {
    AppState.screenWidth = 640;
    AppState.screenHeight = 480;
    AppState.minTrackWidth = 91;
    AppState.minTrackHeight = 45;
    // On a 640 x 480 screen the second case ends at 20 + 600 = 620 and 30 + 400 = 430 and fits.
    // The third would end at 100 + 600 = 700 and also starts above the screen.
    const struct {
        int16_t maxW, maxH, x, y;
        int expectX, expectY;
    } cases[] = {
        {648, 488, 10, 10, -4, -4}, // wider than the screen: the system's proposal stays
        {600, 400, 20, 30, 20, 30}, // fits where it is
        {600, 400, 100, -5, 0, 0},  // does not fit there: the screen's corner
    };
    for (const auto& c : cases) {
        AppState.maxTrackWidth = c.maxW;
        AppState.maxTrackHeight = c.maxH;
        AppState.windowX = c.x;
        AppState.windowY = c.y;
        MINMAXINFO info{};
        // Stands for the position the system proposes. The other fields start at zero, so the
        // sizes checked below must come from OnMinMaxInfo.
        info.ptMaxPosition = POINT{-4, -4};
        OnMinMaxInfo(&info);
        EXPECT_EQ(info.ptMaxSize.x, c.maxW);
        EXPECT_EQ(info.ptMaxSize.y, c.maxH);
        EXPECT_EQ(info.ptMaxPosition.x, c.expectX);
        EXPECT_EQ(info.ptMaxPosition.y, c.expectY);
        EXPECT_EQ(info.ptMinTrackSize.x, 91);
        EXPECT_EQ(info.ptMinTrackSize.y, 45);
        EXPECT_EQ(info.ptMaxTrackSize.x, c.maxW);
        EXPECT_EQ(info.ptMaxTrackSize.y, c.maxH);
    }
}

TEST_F(ClockTest, DefaultViewMovesToTheSavedRectangle) {
    // XS and YS are the left and top edge, XP and YP the width and height, as the checks at the
    // end show.
    WriteProfile("[Nuv DefView]\nSMART=no\nXS=40\nYS=30\nXP=300\nYP=150\n");
    ASSERT_TRUE(StartClock());
    // Moves the window away from the saved rectangle first, so that command 301 has a visible
    // effect.
    MoveWindow(clock, 100, 100, 200, 120, TRUE);
    harness::Pump();
    EXPECT_EQ(OnCommandMain(clock, 301), 1);
    harness::Pump();
    RECT r;
    GetWindowRect(clock, &r);
    EXPECT_EQ(r.left, 40);
    EXPECT_EQ(r.top, 30);
    EXPECT_EQ(r.right - r.left, 300);
    EXPECT_EQ(r.bottom - r.top, 150);
}

TEST_F(ClockTest, DefaultViewWiderThanTheScreenTakesItAndForgetsTheSavedX) {
    WriteProfile("[Nuv DefView]\nSMART=no\nXS=40\nYS=30\nXP=900\nYP=150\n");
    ASSERT_TRUE(StartClock());
    ApplyDefaultView(clock);
    harness::Pump();
    // 900 does not fit on the 640 wide screen: the width becomes 640, and the saved 40 gives way
    // to -32768, the lowest 16-bit value.
    EXPECT_EQ(AppState.savedX, -32768);
    EXPECT_EQ(AppState.savedWidth, 640);
    RECT r;
    GetWindowRect(clock, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.right - r.left, 640);
}

TEST_F(ClockTest, DefaultViewWithNothingSavedOnlyRaisesANegativeOrigin) {
    ASSERT_TRUE(StartClock());
    RECT before;
    GetWindowRect(clock, &before);
    // Changes the tracked origin alone; the window itself stays put. Afterwards the origin must be
    // 0, 0 and the real left and right edges unchanged, as the profile holds no rectangle.
    AppState.windowX = -20;
    AppState.windowY = -7;
    ApplyDefaultView(clock);
    harness::Pump();
    EXPECT_EQ(AppState.windowX, 0);
    EXPECT_EQ(AppState.windowY, 0);
    RECT after;
    GetWindowRect(clock, &after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right);
}

// ---- Closing -------------------------------------------------------------------------------

TEST_F(ClockTest, CloseQuestionNoKeepsTheClockRunning) {
    ASSERT_TRUE(StartClock());
    // The question depends on this field, so the test checks its precondition before relying on a
    // box.
    ASSERT_EQ(AppState.hPrevInstance, 0) << "the first instance";
    harness::AnswerMessageBoxes({IDNO});
    int beeps = harness::Beeps();
    SendMessage(clock, WM_CLOSE, 0, 0);
    ASSERT_EQ(harness::MessageBoxes().size(), 1u);
    EXPECT_EQ(harness::MessageBoxes()[0].text, "あたしを見捨てるつもりなのね？");
    EXPECT_EQ(harness::MessageBoxes()[0].style, (UINT)(MB_YESNO | MB_ICONQUESTION));
    EXPECT_EQ(harness::MessageBoxes()[0].owner, clock);
    EXPECT_EQ(harness::Beeps(), beeps + 1); // one beep, before the box
    EXPECT_TRUE(IsWindow(clock));
    // The clock must still tick after a No, so the timer may not be stopped before the answer is
    // known.
    harness::AdvanceTime(1000);
    EXPECT_STREQ(AppState.faceText, "  2024.03.15 Fri 10:30:01  ");

    harness::AnswerMessageBoxes({IDYES});
    // Command 199 leads to the same question as WM_CLOSE. With Yes the window is gone when the
    // call returns, and quit code 0 is posted.
    EXPECT_EQ(OnCommandMain(clock, 199), 1);
    EXPECT_FALSE(IsWindow(clock));
    int code = -1;
    EXPECT_TRUE(harness::QuitPosted(&code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(harness::LiveTimers(), 0);
}

TEST_F(ClockTest, SecondInstanceClosesWithoutAsking) {
    ASSERT_TRUE(StartClock());
    // Set after start-up, since the close handling looks at the field when the message arrives. No
    // answer is prepared because no box may appear.
    AppState.hPrevInstance = 1; // as in a later instance
    SendMessage(clock, WM_CLOSE, 0, 0);
    EXPECT_TRUE(harness::MessageBoxes().empty());
    EXPECT_FALSE(IsWindow(clock));
}

TEST_F(ClockTest, MessageLoopReturnsTheQuitCode) {
    // WinMain does not return until the loop ends, so what happens inside it must be arranged
    // beforehand. The answer is set before the command that raises the question.
    harness::RunWhenIdle([] {
        harness::AnswerMessageBoxes({IDYES});
        PostMessage(AppState.hMainWnd, WM_COMMAND, 199, 0);
    });
    EXPECT_EQ(WinMain(harness::Instance(), harness::PreviousInstance(), (LPSTR) "", SW_SHOWNORMAL),
              0);
}

TEST_F(ClockTest, AcceleratorReachesTheCommand) {
    WriteProfile("[Nuv DefView]\nSMART=no\nXS=10\nYS=20\nXP=300\nYP=150\n");
    // The key has to pass through WinMain's message loop, where accelerators become commands;
    // calling OnCommandMain would skip that. The second callback checks the result once the loop
    // is idle again.
    harness::RunWhenIdle([] { harness::Key('D', harness::kCtrl); });
    harness::RunWhenIdle([] {
        RECT r;
        GetWindowRect(AppState.hMainWnd, &r);
        EXPECT_EQ(r.left, 10);
        EXPECT_EQ(r.top, 20);
        // Destroying the window directly ends the loop without the close question, so no answer is
        // needed.
        DestroyWindow(AppState.hMainWnd);
    });
    EXPECT_EQ(WinMain(harness::Instance(), harness::PreviousInstance(), (LPSTR) "", SW_SHOWNORMAL),
              0);
}

// ---- Menu commands -------------------------------------------------------------------------

TEST_F(ClockTest, DefaultViewAndDisplaySettingsAreGrayWhileIconicOrMaximised) {
    ASSERT_TRUE(StartClock());
    // Each change is followed by a restore, to show that the items are enabled again and not just
    // grayed once.
    const struct {
        int show;
        UINT state;
    } steps[] = {{SW_MINIMIZE, MF_GRAYED},
                 {SW_RESTORE, MF_ENABLED},
                 {SW_MAXIMIZE, MF_GRAYED},
                 {SW_RESTORE, MF_ENABLED}};
    for (const auto& step : steps) {
        ShowWindow(clock, step.show);
        harness::Pump();
        // MF_ENABLED is 0, so the masked value can be compared with either state in the table.
        EXPECT_EQ(MenuState(clock, 301) & MF_GRAYED, step.state) << step.show;
        EXPECT_EQ(MenuState(clock, 701) & MF_GRAYED, step.state) << step.show;
        // 702 stays enabled in all four steps.
        EXPECT_EQ(MenuState(clock, 702) & MF_GRAYED, 0u);
    }
}

TEST_F(ClockTest, ViewSwitchesWriteYesAndNoInTurn) {
    ASSERT_TRUE(StartClock());
    // Ties each command to its profile key and its AppState field, so that the file, the field and
    // the menu mark can be checked to agree after each switch.
    const struct {
        UINT command;
        const char* key;
        BOOL* flag;
    } switches[] = {{303, "TimeOnry", &AppState.timeOnly},
                    {304, "IconCap", &AppState.captionWhenIconic},
                    {305, "IconHide", &AppState.hideWhenIconic}};
    for (const auto& s : switches) {
        // The switches start off, so the first command writes yes. The second round shows that
        // switching off leaves a state from which it works again.
        for (const char* expected : {"yes", "no", "yes", "no"}) {
            EXPECT_EQ(OnCommandMain(clock, s.command), 1);
            EXPECT_EQ(ProfileValue("Nuv DefView", s.key), expected);
            BOOL on = strcmp(expected, "yes") == 0;
            EXPECT_EQ(*s.flag, on);
            EXPECT_EQ(MenuState(clock, s.command) & MF_CHECKED, on ? (UINT)MF_CHECKED : 0u);
        }
    }
    EXPECT_TRUE(harness::MessageBoxes().empty());
}

TEST_F(ClockTest, TimeOnlyRepaintsTheFaceInTheNewMode) {
    ASSERT_TRUE(StartClock());
    OnCommandMain(clock, 303);
    // No time is advanced and nothing is pumped after the command, so the command itself must have
    // built the new text.
    EXPECT_STREQ(AppState.faceText, " 10:30 ");
}

TEST_F(ClockTest, UnwritableProfileKeepsTheSwitchForThisRun) {
    ASSERT_TRUE(StartClock());
    // Points the program at a folder that does not exist, after start-up has used the real
    // profile, so the writes that follow fail.
    lstrcpy(AppState.ownProfile, "c:\\missing\\mirevo.ini");
    harness::AnswerMessageBoxes({IDOK, IDOK, IDOK});
    OnCommandMain(clock, 305);
    OnCommandMain(clock, 305);
    ASSERT_EQ(harness::MessageBoxes().size(), 2u);
    EXPECT_EQ(harness::MessageBoxes()[0].text,
              "初期化ファイル c:\\missing\\mirevo.ini に書けないわ。\rどうしてかしら...");
    EXPECT_EQ(harness::MessageBoxes()[0].style, (UINT)MB_ICONEXCLAMATION);
    // Two switches bring the flag back to 0, which shows that both took effect although neither
    // could be saved.
    EXPECT_EQ(AppState.hideWhenIconic, 0);
    OnCommandMain(clock, 305);
    EXPECT_EQ(AppState.hideWhenIconic, 1);
    EXPECT_EQ(MenuState(clock, 305) & MF_CHECKED, (UINT)MF_CHECKED);
}

TEST_F(ClockTest, UnknownCommandIsSwallowed) {
    ASSERT_TRUE(StartClock());
    // 0 is the answer for a command that is not handled, against 1 for the known ones; the window
    // procedure passes on the same 0.
    EXPECT_EQ(OnCommandMain(clock, 12345), 0);
    EXPECT_EQ(SendMessage(clock, WM_COMMAND, 12345, 0), 0);
    EXPECT_EQ(SendMessage(clock, WM_COMMAND, 0, 0), 0);
    EXPECT_TRUE(IsWindow(clock));
    EXPECT_TRUE(harness::MessageBoxes().empty());
}

} // namespace
