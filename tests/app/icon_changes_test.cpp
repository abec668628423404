// Each minute the icon is painted again with the new lines. It must look exactly as a fresh
// paint of it (the icon wiped, then painted whole), for every minute of a day (its popups
// included) and across what changes how the icon is drawn; and with the date in the title its
// lines still follow the time.
#include "clock_fixture.h"

#include <cstring>

#include "client_reference.h"

namespace {

// Ninety seconds before midnight, so that a day's run crosses a new date early.
class IconChangesTest : public ClockTest {
  protected:
    IconChangesTest() { StartAt(23, 58, 30); }
    void TearDown() override {
        shown.Release();
        ClockTest::TearDown();
    }

    void StartMinimised() {
        ASSERT_TRUE(StartClock(SW_SHOWMINIMIZED));
        ASSERT_TRUE(IsIconic(clock));
    }

    // Rows of the icon that differ from a fresh paint of it (0 when the same): what the minutes
    // left is kept, the icon wiped black and painted whole through WM_PAINT.
    int RowsDifferentFromAFreshPaint() {
        shown.Start(clock, true);
        WipeAndRepaint(clock);
        return shown.RowsDifferent();
    }

    ClientReference shown;
};

TEST_F(IconChangesTest, EveryMinuteOfADayLooksAsAFreshPaint) {
    StartMinimised();
    ASSERT_EQ(RowsDifferentFromAFreshPaint(), 0);
    std::string firstDate = AppState.iconLine1;
    int beeps = harness::Beeps(), different = 0;
    // A popup (a beep, the open window for four seconds) comes and goes inside its minute.
    for (int minute = 0; minute < 24 * 60 + 1; ++minute) {
        harness::AdvanceTime(60000);
        ASSERT_TRUE(IsIconic(clock));
        if (RowsDifferentFromAFreshPaint() != 0 && different++ < 5)
            ADD_FAILURE() << "differs at " << AppState.iconLine1 << " " << AppState.iconLine2;
    }
    EXPECT_EQ(different, 0);
    EXPECT_EQ(harness::Beeps() - beeps, 48);
    EXPECT_NE(firstDate, AppState.iconLine1);
}

// Each change, made while the clock is minimised, then the minutes after it.
TEST_F(IconChangesTest, ChangesOfHowTheIconIsDrawnLookAsAFreshPaint) {
    StartMinimised();
    const struct {
        const char* what;
        void (*change)(HWND window);
    } changes[] = {
        {"a new text colour", [](HWND) { AppState.textColorR = 255; }},
        {"a larger font, over the border and the other line",
         [](HWND) { AppState.iconFont.lfHeight *= 3; }},
        {"an italic font, its ink beside its cell",
         [](HWND) {
             AppState.iconFont.lfHeight /= 3;
             AppState.iconFont.lfItalic = TRUE;
         }},
        {"an outline font in a size between the bitmaps",
         [](HWND) {
             AppState.iconFont.lfItalic = FALSE;
             std::strcpy(AppState.iconFont.lfFaceName, "IPAゴシック");
             AppState.iconFont.lfHeight = 13;
         }},
        {"a corner invalidated by another program's window",
         [](HWND window) {
             RECT corner{0, 0, 5, 5};
             InvalidateRect(window, &corner, TRUE);
         }},
        {"hidden for two minutes, then shown",
         [](HWND window) {
             AppState.hideWhenIconic = TRUE;
             harness::AdvanceTime(120000);
             EXPECT_FALSE(IsWindowVisible(window));
             AppState.hideWhenIconic = FALSE;
             ShowWindow(window, SW_SHOWMINNOACTIVE);
             harness::Pump();
         }},
        {"the date in the title instead", [](HWND) { AppState.captionWhenIconic = TRUE; }},
        {"the lines again",
         [](HWND window) {
             AppState.captionWhenIconic = FALSE;
             ShowWindow(window, SW_RESTORE);
             harness::Pump();
             ShowWindow(window, SW_MINIMIZE);
             harness::Pump();
         }},
    };
    for (const auto& c : changes) {
        c.change(clock);
        for (int minute = 0; minute < 3; ++minute) {
            harness::AdvanceTime(60000);
            ASSERT_TRUE(IsIconic(clock)) << c.what;
            EXPECT_EQ(RowsDifferentFromAFreshPaint(), 0) << c.what << ", minute " << minute;
        }
    }
}

// With the date in the title, the icon's picture (which a taskbar shows) still shows the time
// of this minute, not that of the last minute without the date: its pixels are those of the
// icon painted with this minute's lines.
class IconCaptionTest : public IconChangesTest {
  protected:
    IconCaptionTest() { StartAt(2, 26, 10); }
};

TEST_F(IconCaptionTest, TheIconsLinesFollowTheTimeWhileTheTitleShowsTheDate) {
    WriteProfile("[Nuv DefView]\nSMART=no\nIconCap=yes\n");
    StartMinimised();
    harness::AdvanceTime(7 * 60000);
    char title[PATH_SIZE];
    GetWindowText(clock, title, sizeof title);
    EXPECT_STREQ(title, "2024.03.15 Fri");
    EXPECT_STREQ(AppState.iconLine1, "0315");
    EXPECT_STREQ(AppState.iconLine2, "0233");
    // The icon as the minutes left it, against one wiped and painted with 02:33's lines.
    shown.Start(clock, true);
    lstrcpy(AppState.iconLine1, "0315");
    lstrcpy(AppState.iconLine2, "0233");
    WipeAndRepaint(clock);
    EXPECT_EQ(shown.RowsDifferent(), 0);
}

} // namespace
