// A minute's new icon lines repaint only the columns and rows of the digits that changed. The
// icon must look exactly as if it had been painted whole every minute: checked against a bitmap
// on which every minute paints the whole icon, for every minute of a day (its popups included)
// and across what changes how the icon is drawn.
#include "clock_fixture.h"

#include <cstring>

#include "app/face.h"
#include "client_reference.h"

namespace {

// Ninety seconds before midnight, so that a day's run crosses a new date early.
class IconChangesTest : public ClockTest {
  protected:
    IconChangesTest() { StartAt(23, 58, 30); }
    void TearDown() override {
        reference.Release();
        ClockTest::TearDown();
    }

    void StartMinimised() {
        ASSERT_TRUE(StartClock(SW_SHOWMINIMIZED));
        ASSERT_TRUE(IsIconic(clock));
        reference.Start(clock, false);
        client = reference.client;
    }

    // Rows of the icon that differ from a paint of the whole icon: the area erased with the class
    // brush, then the border and the lines (0 when the same).
    int RowsDifferent() {
        FillRect(reference.dc, &client, (HBRUSH)GetStockObject(LTGRAY_BRUSH));
        int saved = SaveDC(reference.dc);
        DrawWholeIcon(reference.dc, (int16_t)client.right, (int16_t)client.bottom);
        RestoreDC(reference.dc, saved);
        return reference.RowsDifferent();
    }

    RECT UpdateBounds() {
        const Region& update = WndFromHandle(clock)->update;
        return update.Empty() ? RECT{0, 0, 0, 0} : update.Bounds();
    }

    // The part of the icon that new lines invalidate, from one minute's lines to the other's.
    RECT Invalidated(const char* from, const char* to) {
        lstrcpy(AppState.iconLine2, from);
        InvalidateRect(clock, nullptr, TRUE);
        UpdateWindow(clock);
        InvalidateIconChanges(clock);
        UpdateWindow(clock);
        lstrcpy(AppState.iconLine2, to);
        InvalidateIconChanges(clock);
        RECT update = UpdateBounds();
        UpdateWindow(clock);
        return update;
    }

    ClientReference reference;
    RECT client{};
};

TEST_F(IconChangesTest, EveryMinuteOfADayLooksAsTheWholeIconPainted) {
    StartMinimised();
    ASSERT_EQ(RowsDifferent(), 0);
    std::string firstDate = AppState.iconLine1;
    int beeps = harness::Beeps(), different = 0;
    // A popup (a beep, the open window for four seconds) comes and goes inside its minute.
    for (int minute = 0; minute < 24 * 60 + 1; ++minute) {
        harness::AdvanceTime(60000);
        ASSERT_TRUE(IsIconic(clock));
        if (RowsDifferent() != 0 && different++ < 5)
            ADD_FAILURE() << "differs at " << AppState.iconLine1 << " " << AppState.iconLine2;
    }
    EXPECT_EQ(different, 0);
    EXPECT_EQ(harness::Beeps() - beeps, 48);
    EXPECT_NE(firstDate, AppState.iconLine1);
}

TEST_F(IconChangesTest, AMinuteRepaintsOnlyTheColumnsOfItsChangedDigits) {
    StartMinimised();
    RECT last = Invalidated("1058", "1059");
    RECT two = Invalidated("1059", "1100");
    RECT same = Invalidated("1100", "1100");
    // The last digit's columns, over the rows of its ink in the lower half inside the border;
    // the last three digits' columns
    EXPECT_GT(last.left, client.right / 2);
    EXPECT_LT(last.right - last.left, client.right / 3);
    EXPECT_GE(last.top, client.bottom / 2);
    EXPECT_LE(last.bottom, client.bottom - 2);
    EXPECT_GT(last.bottom, last.top);
    EXPECT_LT(two.left, last.left);
    EXPECT_LT(two.right - two.left, client.right);
    EXPECT_TRUE(IsRectEmpty(&same));
    EXPECT_EQ(RowsDifferent(), 0);
    // A new date may move both lines: the whole icon
    lstrcpy(AppState.iconLine1, "0101");
    InvalidateIconChanges(clock);
    RECT update = UpdateBounds();
    EXPECT_TRUE(EqualRect(&update, &client));
    UpdateWindow(clock);
    EXPECT_EQ(RowsDifferent(), 0);
}

// Each change, made while the clock is minimised, then the minutes after it.
TEST_F(IconChangesTest, ChangesOfHowTheIconIsDrawnLookAsTheWholeIconPainted) {
    StartMinimised();
    const struct {
        const char* what;
        void (*change)(HWND clock);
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
            EXPECT_EQ(RowsDifferent(), 0) << c.what << ", minute " << minute;
        }
    }
}

} // namespace
