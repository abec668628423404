// Bitmap buttons: the state machine under real mouse input, the picture placement, the lamps, the
// logo picture's double-click.
#include "kit_fixture.h"

namespace kit_test {
namespace {

// Drives custom button and picture controls with simulated mouse input and reads back their window
// text, posted commands, window words and pixels. The text carries the state: the word after the
// last underscore changes between UP, DOWN and GRAY, and the complete text names the picture to
// draw. A completed click on a button with an id posts a command and flips the toggle in window
// word 0, which the lamp styles show as bright or dark. Messages are pumped after input so that
// the control has reacted before anything is read. Clicks on one control need simulated time
// between them, or the second counts as a double-click.
enum Step { PRESS_IN, MOVE_OUT, MOVE_IN, RELEASE_IN, RELEASE_OUT, DISABLE, ENABLE };

// One row of the state machine test. Steps and texts run in parallel and must have equal length,
// because the loop indexes both with the same counter.
struct Sequence {
    const char* name;
    int id;
    std::vector<Step> steps;
    std::vector<const char*> texts; // the window text after each step
    int commandsPosted;
    WORD toggleAfter;
};

class Buttons : public KitTest {
  protected:
    HWND host;
    void SetUp() override {
        KitTest::SetUp();
        host = Parent(200, 100);
    }
    // The points (10, 10) and (12, 9) lie inside the 24 x 22 button and (60, 60) lies outside it.
    // Pumping after the step lets its messages arrive before the caller reads the text.
    void Do(HWND b, Step s) {
        switch (s) {
        case PRESS_IN: Down(b, 10, 10); break;
        case MOVE_OUT: Move(b, 60, 60); break;
        case MOVE_IN: Move(b, 12, 9); break;
        case RELEASE_IN: Up(b, 12, 9); break;
        case RELEASE_OUT: Up(b, 60, 60); break;
        case DISABLE: EnableWindow(b, FALSE); break;
        case ENABLE: EnableWindow(b, TRUE); break;
        }
        Pump();
    }
};

TEST_F(Buttons, StateMachineUnderTheMouse) {
    const Sequence table[] = {
        {"click", 701, {PRESS_IN, RELEASE_IN}, {"SI_VIEW_DOWN", "SI_VIEW_UP"}, 1, 1},
        {"out and back in",
         701,
         {PRESS_IN, MOVE_OUT, MOVE_IN, RELEASE_IN},
         {"SI_VIEW_DOWN", "SI_VIEW_UP", "SI_VIEW_DOWN", "SI_VIEW_UP"},
         1,
         1},
        {"release outside",
         701,
         {PRESS_IN, MOVE_OUT, RELEASE_OUT},
         {"SI_VIEW_DOWN", "SI_VIEW_UP", "SI_VIEW_UP"},
         0,
         0},
        {"disable and enable", 701, {DISABLE, ENABLE}, {"SI_VIEW_GRAY", "SI_VIEW_UP"}, 0, 0},
        {"pressing a disabled button",
         701,
         {DISABLE, PRESS_IN, RELEASE_IN},
         {"SI_VIEW_GRAY", "SI_VIEW_GRAY", "SI_VIEW_GRAY"},
         0,
         0},
        // Without an id a click posts nothing, keeps the toggle and still lets the button up.
        {"no id", -1, {PRESS_IN, RELEASE_IN}, {"SI_VIEW_DOWN", "SI_VIEW_UP"}, 0, 0},
    };
    for (const Sequence& s : table) {
        SCOPED_TRACE(s.name);
        commands.clear();
        // Each row gets a new button and an emptied command list, so no toggle or command carries
        // over from the row before.
        HWND b = Custom(host, 15, "SI_VIEW_UP", s.id, 20, 20, 24, 22);
        for (size_t i = 0; i < s.steps.size(); i++) {
            Do(b, s.steps[i]);
            EXPECT_EQ(Text(b), s.texts[i]) << "after step " << i;
        }
        ASSERT_EQ((int)commands.size(), s.commandsPosted);
        for (const PostedCommand& c : commands) {
            EXPECT_EQ(c.id, s.id);
            EXPECT_EQ(c.lParam, 0);
            // The text noted with the command is already the released one, so the order on release
            // is picture first, command second.
            EXPECT_EQ(c.senderText, "SI_VIEW_UP") << "the button looks released first";
        }
        EXPECT_EQ(GetWindowWord(b, 0), s.toggleAfter);
        // The mouse capture must be free after each sequence, including a release outside the
        // button; otherwise later input would still go to this window.
        EXPECT_EQ(GetCapture(), HWND(0));
        DestroyWindow(b);
    }
}

TEST_F(Buttons, FastDoubleClickSendsOneCommandAndShowsNoSecondPress) {
    HWND b = Custom(host, 15, "SI_FONT_UP", 702, 20, 20, 24, 22);
    commands.clear();
    Click(b, 10, 10);
    Down(b, 10, 10); // within the double-click time: WM_LBUTTONDBLCLK
    Pump();
    EXPECT_EQ(Text(b), "SI_FONT_UP");
    Up(b, 10, 10);
    Pump();
    EXPECT_EQ(commands.size(), 1u);
    // The toggle stays at 1. Had the second press counted as a click, it would be back at 0 and
    // two commands would have been posted.
    EXPECT_EQ(GetWindowWord(b, 0), 1);
}

TEST_F(Buttons, PressKeepsTheLetterCaseOfTheBase) {
    HWND b = Custom(host, 15, "SI_Help_UP", 901, 20, 20, 24, 22);
    Down(b, 5, 5);
    Pump();
    // Only the state word is replaced; the part before the last underscore keeps its spelling.
    EXPECT_EQ(Text(b), "SI_Help_DOWN");
    // The picture is found without regard to case: the cyan question mark is drawn.
    int cyan = 0;
    for (int y = 1; y < 21; y++)
        for (int x = 1; x < 23; x++)
            cyan += Pixel(b, x, y) == RGB(0, 255, 255);
    EXPECT_GT(cyan, 20);
    Up(b, 5, 5);
    Pump();
    EXPECT_EQ(Text(b), "SI_Help_UP");
}

TEST_F(Buttons, EnablingRepaintsEvenWhenTheWordStaysTheSame) {
    HWND b = Custom(host, 15, "SI_VIEW_UP", 701, 20, 20, 24, 22);
    HDC dc = GetDC(b);
    // A magenta pixel painted over the control serves as a marker: it disappears only if the
    // control draws itself again.
    SetPixel(dc, 5, 5, RGB(255, 0, 255));
    ReleaseDC(b, dc);
    // The message is sent directly because EnableWindow on a window that is already enabled would
    // not produce it.
    SendMessage(b, WM_ENABLE, 1, 0);
    EXPECT_EQ(Text(b), "SI_VIEW_UP");
    EXPECT_NE(Pixel(b, 5, 5), RGB(255, 0, 255)) << "repainted";
}

TEST_F(Buttons, TextWithoutUnderscoreIsAllStateWord) {
    // With no underscore there is no base to keep, so the first press replaces the entire text and
    // the release gives "UP", not "PLAIN".
    HWND b = Custom(host, 15, "PLAIN", 5, 20, 20, 24, 22);
    Down(b, 5, 5);
    Pump();
    EXPECT_EQ(Text(b), "DOWN");
    Up(b, 5, 5);
    Pump();
    EXPECT_EQ(Text(b), "UP");
}

TEST_F(Buttons, FaceByState) {
    // No picture (the text names no bitmap): frame and bevel only.
    HWND b = Custom(host, 15, "NONE_UP", 5, 20, 20, 24, 22);
    // Released: black frame without corners, white inside at top and left, two shadows.
    EXPECT_EQ(Pixel(b, 0, 0), kFace);
    EXPECT_EQ(Pixel(b, 23, 21), kFace);
    EXPECT_EQ(Pixel(b, 1, 0), kBlack);
    EXPECT_EQ(Pixel(b, 23, 1), kBlack);
    EXPECT_EQ(Pixel(b, 0, 20), kBlack);
    EXPECT_EQ(Pixel(b, 1, 1), kWhite);
    EXPECT_EQ(Pixel(b, 1, 19), kWhite);
    // The white top line runs as far as x = 21 and leaves x = 22 to the outer shadow. The inner
    // shadow shows at (21, 19), one pixel further in.
    EXPECT_EQ(Pixel(b, 21, 1), kWhite);
    EXPECT_EQ(Pixel(b, 22, 1), kShadow);
    EXPECT_EQ(Pixel(b, 22, 20), kShadow);
    EXPECT_EQ(Pixel(b, 21, 19), kShadow);
    EXPECT_EQ(Pixel(b, 1, 20), kShadow);
    EXPECT_EQ(Pixel(b, 10, 10), kFace);
    // Pressed: one shadow line at top and left, nothing at right and bottom.
    Down(b, 5, 5);
    Pump();
    EXPECT_EQ(Pixel(b, 1, 1), kShadow);
    EXPECT_EQ(Pixel(b, 1, 20), kShadow);
    EXPECT_EQ(Pixel(b, 22, 1), kShadow);
    // The right and bottom shadows are gone while pressed, so these points show the plain face.
    EXPECT_EQ(Pixel(b, 22, 10), kFace);
    EXPECT_EQ(Pixel(b, 10, 20), kFace);
    Up(b, 5, 5);
    Pump();
}

TEST_F(Buttons, LampIsDarkUntilAClickTurnsItBright) {
    struct {
        int style;
        COLORREF dark, bright;
    } lamps[] = {{16, RGB(0, 128, 0), RGB(0, 255, 0)},
                 {17, RGB(128, 0, 0), RGB(255, 0, 0)},
                 {18, RGB(0, 128, 128), RGB(0, 255, 255)}};
    // The same checks run for each lamp style, with the toggle as the sole source of its
    // brightness: first click on, second click off.
    for (auto l : lamps) {
        SCOPED_TRACE(l.style);
        HWND b = Custom(host, l.style, "NONE_UP", 7, 20, 20, 24, 22);
        EXPECT_EQ(Pixel(b, 5, 5), l.dark);
        EXPECT_EQ(Pixel(b, 3, 5), kShadow); // straight side
        EXPECT_EQ(Pixel(b, 5, 3), kShadow); // straight side
        EXPECT_EQ(Pixel(b, 6, 7), kWhite);  // slanting side
        Click(b, 12, 12);
        EXPECT_EQ(Pixel(b, 5, 5), l.bright);
        Advance(1000);   // past the double-click time
        Down(b, 12, 12); // pressed: the lamp moves one pixel down and right
        Pump();
        // The outline point seen at (3, 5) while released is now at (4, 6), which is the shift of
        // one pixel both ways.
        EXPECT_EQ(Pixel(b, 4, 6), kShadow);
        EXPECT_EQ(Pixel(b, 3, 6), kFace) << "the lamp has moved away";
        Up(b, 12, 12);
        Pump();
        EXPECT_EQ(Pixel(b, 5, 5), l.dark) << "the second click turns it off";
        DestroyWindow(b);
    }
    // Style 15 draws no lamp, so the same point shows the face colour.
    HWND plain = Custom(host, 15, "NONE_UP", 7, 60, 20, 24, 22);
    EXPECT_EQ(Pixel(plain, 5, 5), kFace);
}

TEST_F(Buttons, PictureIsCentredInsideTheMarginOrCutToItsMiddle) {
    // The 22 x 20 picture in a 30 x 30 control leaves 8 and 10 pixels over. Half of each gives the
    // origin (4, 5), and the picture covers x 4 to 25 and y 5 to 24.
    HWND big = Custom(host, 0, "RAMP_22X20", -1, 0, 0, 30, 30);
    for (int y = 1; y < 29; y++)
        for (int x = 1; x < 29; x++) {
            bool inside = x >= 4 && x < 26 && y >= 5 && y < 25;
            EXPECT_EQ(Pixel(big, x, y), inside ? RampColor(x - 4, y - 5) : kFace) << x << "," << y;
        }
    // The one-pixel margin leaves 18 x 18 here, less than the picture. Half the excess is cut from
    // each side, 2 columns and 1 row, so control pixel (1, 1) shows picture pixel (2, 1).
    HWND small = Custom(host, 0, "RAMP_22X20", -1, 40, 0, 20, 20);
    for (int y = 1; y < 19; y++)
        for (int x = 1; x < 19; x++)
            EXPECT_EQ(Pixel(small, x, y), RampColor(x - 1 + 2, y - 1 + 1)) << x << "," << y;
    // The sunken outline of the picture control.
    EXPECT_EQ(Pixel(small, 0, 0), kShadow);
    EXPECT_EQ(Pixel(small, 0, 18), kShadow);
    EXPECT_EQ(Pixel(small, 19, 0), kWhite);
    EXPECT_EQ(Pixel(small, 5, 19), kWhite);
}

TEST_F(Buttons, SmartIconSizeBitmapFillsTheButtonFace) {
    // Inside its one-pixel frame a 24 x 22 button has exactly 22 x 20 pixels, so the picture is
    // neither moved nor cut. Control pixel (3, 3) shows picture pixel (2, 2).
    HWND b = Custom(host, 15, "RAMP_22X20", 5, 0, 0, 24, 22);
    // The bevel covers the picture's edges; the middle shows it from (1, 1).
    for (int y = 3; y < 19; y++)
        for (int x = 3; x < 20; x++)
            EXPECT_EQ(Pixel(b, x, y), RampColor(x - 1, y - 1)) << x << "," << y;
}

TEST_F(Buttons, IconControlsDrawTheirSlotsIcon) {
    HWND b = Custom(host, 15, "ICON_TEST_UP", 5, 0, 0, 40, 40);
    EXPECT_EQ(Pixel(b, 10, 10), kFace) << "an empty slot shows nothing";
    DestroyWindow(b);
    HICON icon = LoadIcon(0, IDI_HAND);
    ASSERT_NE(icon, HICON(0));
    SetIconSlot(3, icon);
    b = Custom(host, 15, "ICON_TEST_UP", 5, 0, 0, 40, 40);
    // Window word 2 selects the icon slot. Setting it does not repaint the window, so the control
    // is invalidated and updated before its pixels are read.
    SetWindowWord(b, 2, 3);
    InvalidateRect(b, nullptr, TRUE);
    UpdateWindow(b);
    int changed = 0;
    for (int y = 3; y < 35; y++)
        for (int x = 3; x < 35; x++)
            changed += Pixel(b, x, y) != kFace;
    EXPECT_GT(changed, 50);
    SetWindowWord(b, 2, 100); // outside the table
    InvalidateRect(b, nullptr, TRUE);
    UpdateWindow(b);
    // An index with no slot behind it leaves the face empty, and the icon drawn before has been
    // erased.
    EXPECT_EQ(Pixel(b, 18, 18), kFace);
}

TEST_F(Buttons, LogoPictureSendsItsIdOnDoubleClickOnly) {
    HWND logo = Custom(host, 0, "NUV_LOGO", 9999, 10, 10, 160, 40);
    commands.clear();
    Click(logo, 50, 20);
    EXPECT_TRUE(commands.empty()) << "one click does nothing";
    // No time is advanced after the first click, so this one arrives as a double-click and the
    // picture sends its id once.
    Click(logo, 50, 20);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].id, 9999);
    EXPECT_EQ(commands[0].lParam, 0);
    // The 64 x 32 logo sits at (48, 4) of the 160 x 40 control: its corner is the face colour,
    // and white script appears inside it.
    int white = 0;
    for (int y = 4; y < 36; y++)
        for (int x = 48; x < 112; x++)
            white += Pixel(logo, x, y) == kWhite;
    EXPECT_GT(white, 100);
    // Row 20 crosses the middle of the control; left of x = 48 it must stay plain, so the picture
    // is centred and not stretched or repeated.
    for (int x = 1; x < 47; x++)
        EXPECT_EQ(Pixel(logo, x, 20), kFace);
}

} // namespace
} // namespace kit_test
