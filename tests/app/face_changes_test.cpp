// The tick draws the face text over the last one without erasing it: the opaque highlight pass
// must wipe every old digit. After each tick the face must look exactly as a fresh paint of it
// (the window wiped, then painted whole), for every second of a day and across what changes how
// the text is drawn.
#include "clock_fixture.h"

#include "app/commands.h"
#include "client_reference.h"
#include "resources/resource_ids.h"

namespace {

// Two seconds before midnight, so that a day's run crosses a new date and day name.
class FaceChangesTest : public ClockTest {
  protected:
    FaceChangesTest() { StartAt(23, 59, 58); }
    void TearDown() override {
        shown.Release();
        ClockTest::TearDown();
    }

    // Rows of the face that differ from a fresh paint of it (0 when the same): what the ticks
    // left is kept, the window wiped black and painted whole through WM_PAINT.
    int RowsDifferentFromAFreshPaint() {
        shown.Start(AppState.hScreenWnd, true);
        WipeAndRepaint(AppState.hScreenWnd);
        return shown.RowsDifferent();
    }

    ClientReference shown;
};

TEST_F(FaceChangesTest, EverySecondOfADayLooksAsAFreshPaint) {
    ASSERT_TRUE(StartClock());
    std::string first = AppState.faceText;
    int different = 0;
    // From 23:59:58 across midnight (a new date and day name) to 23:59:59 of the next day.
    for (int seconds = 0; seconds < 86400 + 1; ++seconds) {
        harness::AdvanceTime(1000);
        if (RowsDifferentFromAFreshPaint() != 0 && different++ < 5)
            ADD_FAILURE() << "differs at " << AppState.faceText;
    }
    EXPECT_EQ(different, 0);
    EXPECT_NE(first, AppState.faceText);
    EXPECT_STREQ(AppState.faceText + 17, "23:59:59  ");
}

// Each change, then the seconds after it; a change of mode or font comes with the repaint the
// program makes for it.
TEST_F(FaceChangesTest, ChangesOfHowTheTextIsDrawnLookAsAFreshPaint) {
    ASSERT_TRUE(StartClock());
    const struct {
        const char* what;
        void (*change)(HWND window);
        int seconds;
    } changes[] = {
        {"a new text colour", [](HWND) { AppState.textColorR = 255; }, 2},
        {"time only (the menu's command): a shorter text, centred anew",
         [](HWND window) {
             OnCommandMain(window, CMD_TIME_ONLY);
             harness::Pump();
         },
         61},
        {"a larger font, the main window painted over",
         [](HWND window) {
             AppState.faceFont.lfHeight *= 2;
             InvalidateRect(window, nullptr, TRUE);
             UpdateWindow(window);
             harness::Pump();
         },
         3},
        {"a narrower window: the text cut on both sides",
         [](HWND window) {
             OnCommandMain(window, CMD_TIME_ONLY);
             MoveWindow(window, 10, 10, 141, 109, TRUE);
             harness::Pump();
         },
         3},
    };
    for (const auto& c : changes) {
        c.change(clock);
        for (int second = 0; second < c.seconds; ++second) {
            harness::AdvanceTime(1000);
            EXPECT_EQ(RowsDifferentFromAFreshPaint(), 0)
                << c.what << ", " << AppState.faceText;
        }
    }
}

} // namespace
