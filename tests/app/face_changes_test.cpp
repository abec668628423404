// The tick draws only the characters of the face text that changed. The face must look exactly
// as if the whole text had been drawn every second: checked against a bitmap on which every tick
// draws the whole text, for every second of a day and across what changes how the text is drawn.
#include "clock_fixture.h"

#include <cstring>

#include "app/face.h"
#include "client_reference.h"

namespace {

// Two seconds before midnight, so that a day's run crosses a new date and day name.
class FaceChangesTest : public ClockTest {
  protected:
    FaceChangesTest() { StartAt(23, 59, 58); }
    void TearDown() override {
        reference.Release();
        ClockTest::TearDown();
    }

    // The reference starts as a copy of the face window.
    void StartReference() { reference.Start(AppState.hScreenWnd, true); }

    // What the tick drew before it drew only the changes: the whole text, on a fresh DC's state.
    void DrawWholeText() {
        HDC memory = reference.dc;
        int saved = SaveDC(memory);
        HFONT font = CreateFontIndirect(&AppState.faceFont);
        SelectObject(memory, font);
        SetBkColor(memory, FACE_BACKGROUND);
        DrawFaceText(memory);
        RestoreDC(memory, saved);
        DeleteObject(font);
    }

    // Rows of the face window that differ from the reference (0 when the same).
    int RowsDifferent() { return reference.RowsDifferent(); }

    // One tick on both: the clock's own and the whole text on the reference.
    void Tick() {
        harness::AdvanceTime(1000);
        DrawWholeText();
    }

    ClientReference reference;
};

TEST_F(FaceChangesTest, EverySecondOfADayLooksAsTheWholeTextDrawn) {
    ASSERT_TRUE(StartClock());
    StartReference();
    std::string first = AppState.faceText;
    int seconds = 0, different = 0;
    // From 23:59:58 across midnight (a new date and day name) to 23:59:59 of the next day.
    for (; seconds < 86400 + 1; ++seconds) {
        Tick();
        if (RowsDifferent() != 0 && different++ < 5)
            ADD_FAILURE() << "differs at " << AppState.faceText;
    }
    EXPECT_EQ(different, 0);
    EXPECT_NE(first, AppState.faceText);
    EXPECT_STREQ(AppState.faceText + 17, "23:59:59  ");
}

TEST_F(FaceChangesTest, ChangesOfHowTheTextIsDrawnLookAsTheWholeTextDrawn) {
    ASSERT_TRUE(StartClock());
    StartReference();
    Tick();
    ASSERT_EQ(RowsDifferent(), 0);
    // A new colour: every character is drawn in it
    AppState.textColorR = 255;
    Tick();
    EXPECT_EQ(RowsDifferent(), 0);
    Tick();
    EXPECT_EQ(RowsDifferent(), 0);
    // Time only: a shorter text, centred anew over the old one (the reference is cleared the way
    // the window is, by a paint of the whole face)
    AppState.timeOnly = TRUE;
    InvalidateRect(AppState.hScreenWnd, nullptr, TRUE);
    UpdateWindow(AppState.hScreenWnd);
    PatBlt(reference.dc, 0, 0, reference.client.right, reference.client.bottom, PATCOPY);
    StartReference();
    for (int i = 0; i < 61; ++i) {
        Tick();
        EXPECT_EQ(RowsDifferent(), 0) << AppState.faceText;
    }
    // A larger font on the same window, then the main window painted over (the tick after a
    // paint draws everything again)
    AppState.faceFont.lfHeight = AppState.faceFont.lfHeight * 2;
    InvalidateRect(clock, nullptr, TRUE);
    UpdateWindow(clock);
    harness::Pump();
    StartReference();
    for (int i = 0; i < 3; ++i) {
        Tick();
        EXPECT_EQ(RowsDifferent(), 0) << AppState.faceText;
    }
}

} // namespace
