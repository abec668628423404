// The display settings dialog, opened by command 701 and driven with clicks.
#include <cstdio>

#include "dialog_fixture.h"
#include "dialogs/viewdlg.h"

namespace {

// Boxes() reads the first four of these ids; SAVE is left out and checked on its own.
enum { POSITION = 101, SIZE = 102, SMART = 103, DEFAULT = 104, SAVE = 105 };
// The lowest int16_t marks a saved value as absent, so 0 and negative numbers stay usable as
// remembered coordinates.
const int16_t kNotSet = -32768;
const char kOwnProfile[] = "c:\\tools\\Mirevo.ini";

// The main window's commands 302, counted on their way in.
int g_barCommands = 0;
// The procedure the clock window had before StartWithBar replaced it; CountBarCommands passes each
// message on to it.
FARPROC g_mainProc = nullptr;
// Counts without swallowing: the command still reaches the main window, so tests can check
// smartIconsShown as well as the count.
LRESULT CountBarCommands(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_COMMAND && wParam == 302) ++g_barCommands;
    return CallWindowProc(g_mainProc, window, message, wParam, lParam);
}

class ViewDialog : public DialogTest {
  protected:
    // Remembered position and size as the dialog reads them; the bar as the profile sets it.
    void Remember(bool position, bool size) {
        // One flag sets both halves of a pair. ViewDialogOpening fills the fields itself because
        // it needs pairs with only one half set.
        AppState.savedX = AppState.savedY = position ? 10 : kNotSet;
        AppState.savedWidth = AppState.savedHeight = size ? 200 : kNotSet;
    }
    void StartWithBar(bool shown) {
        // The profile has to be in place before StartClock; the assertion after it confirms that
        // the bar state came out as asked.
        WriteSuiteProfile(shown ? "" : "[Nuv DefView]\r\nSMART=no\r\n");
        StartClock();
        ASSERT_EQ(AppState.smartIconsShown != 0, shown);
        // The counter is global and would carry over from an earlier test, so it starts again at
        // zero for each clock window.
        g_barCommands = 0;
        // Saved before the replacement goes in, since CountBarCommands needs it from its first
        // message on.
        g_mainProc = (FARPROC)GetWindowLong(clock, GWL_WNDPROC);
        SetWindowLong(clock, GWL_WNDPROC, (LONG)(FARPROC)CountBarCommands);
    }
    // The four boxes as "1" and "0": position, size, smart icons, Default.
    std::string Boxes() {
        std::string s;
        for (int id : {POSITION, SIZE, SMART, DEFAULT})
            s += Checked(id) ? '1' : '0';
        return s;
    }
    std::string OwnValue(const char* key) {
        char value[PATH_SIZE];
        // The default "(none)" tells a key that is missing from the file apart from one that is
        // there with an empty value.
        GetPrivateProfileString("Nuv DefView", key, "(none)", value, sizeof value, kOwnProfile);
        return value;
    }
};

struct Opening {
    int16_t x, y, width, height;
    bool bar;
    const char* boxes;
};

class ViewDialogOpening : public ViewDialog, public ::testing::WithParamInterface<Opening> {};

TEST_P(ViewDialogOpening, BoxesShowTheRememberedViewAndCancelKeepsIt) {
    const Opening& o = GetParam();
    StartWithBar(o.bar);
    // Set after StartWithBar, directly in the fields the dialog reads, so that x can be set while
    // y is not.
    AppState.savedX = o.x;
    AppState.savedY = o.y;
    AppState.savedWidth = o.width;
    AppState.savedHeight = o.height;
    Run(701, {[&] {
            EXPECT_EQ(Text(0), "表示設定");
            EXPECT_EQ(Boxes(), o.boxes);
            EXPECT_FALSE(Checked(SAVE));
            EXPECT_TRUE(IsWindowEnabled(Item(SMART)));
            // Just one of the parameter sets expects "1110", so the picture is written by a single
            // case.
            if (std::string(o.boxes) == "1110") {
                EXPECT_TRUE(harness::SnapshotWindow(dialog, MIREVO_BINARY_DIR "/dialog-view.png"));
            }
            // The click makes the boxes differ from the saved state; the checks after Run would
            // fail if Cancel took the change over.
            ClickItem(POSITION); // changed, then cancelled
            ClickItem(IDCANCEL);
        }});
    EXPECT_EQ(AppState.savedX, o.x);
    EXPECT_EQ(AppState.savedWidth, o.width);
    EXPECT_EQ(g_barCommands, 0);
}

// One half of a pair is enough to tick its box: in the third case y = 0 and height = 150, each
// with its partner unset, give "1110" together with the shown bar.
INSTANTIATE_TEST_SUITE_P(, ViewDialogOpening,
                         ::testing::Values(Opening{kNotSet, kNotSet, kNotSet, kNotSet, true,
                                                   "0010"},
                                           Opening{-5, kNotSet, kNotSet, kNotSet, false, "1000"},
                                           Opening{kNotSet, 0, kNotSet, 150, true, "1110"},
                                           Opening{kNotSet, kNotSet, 300, kNotSet, false, "0100"}));

struct Rule {
    bool position, size, bar; // the state the dialog opens with
    std::vector<int> clicks;
    const char* boxes; // after the clicks: position, size, smart icons, Default
};

class ViewDialogRules : public ViewDialog, public ::testing::WithParamInterface<Rule> {};

TEST_P(ViewDialogRules, BoxesFollowEachOther) {
    const Rule& r = GetParam();
    StartWithBar(r.bar);
    Remember(r.position, r.size);
    Run(701, {[&] {
                  for (int id : r.clicks)
                      ClickItem(id);
              },
              [&] {
                  EXPECT_EQ(Boxes(), r.boxes);
                  harness::Key(VK_ESCAPE);
              }});
}

// Ticking Default clears position and size and ticks the smart icons: "1100" or "1110" both become
// "0011". A later click on another box clears Default again, so DEFAULT then POSITION gives
// "1110", the size ticked along with the position.
INSTANTIATE_TEST_SUITE_P(
    , ViewDialogRules,
    ::testing::Values(Rule{false, false, false, {POSITION}, "1100"}, // position needs the size
                      Rule{true, true, false, {SIZE}, "0000"},       // no position without size
                      Rule{true, true, false, {POSITION}, "0100"},   // the size stays
                      Rule{true, true, false, {DEFAULT}, "0011"},    // Default: nothing kept
                      Rule{true, true, false, {DEFAULT, DEFAULT}, "0010"}, // unticked: no change
                      Rule{false, false, true, {DEFAULT, POSITION}, "1110"},
                      Rule{false, false, true, {DEFAULT, SIZE}, "0110"},
                      Rule{false, false, true, {DEFAULT, SMART}, "0000"},
                      Rule{false, false, false, {SMART, SMART}, "0000"}));

// The strings are the values expected in the own profile: xs and ys for the window's position, xp
// and yp for its width and height.
struct Saving {
    bool rememberBefore;
    int click; // POSITION ticks both boxes, SIZE unticks both
    const char *xs, *ys, *xp, *yp;
};

class ViewDialogSave : public ViewDialog, public ::testing::WithParamInterface<Saving> {};

// The window at (-5, 20), 300 x 150; Save after the own-profile check.
TEST_P(ViewDialogSave, OkRemembersAndSavesTheView) {
    const Saving& s = GetParam();
    StartWithBar(false);
    // Four different numbers, so that a value saved under the wrong key shows up; the negative x
    // also checks that the sign survives.
    MoveWindow(clock, -5, 20, 300, 150, TRUE);
    harness::Pump();
    ASSERT_EQ(AppState.windowX, -5);
    ASSERT_EQ(AppState.windowWidth, 300);
    Remember(s.rememberBefore, s.rememberBefore);
    // Queued before the dialog runs, because the question comes up while Run is still working
    // through the clicks.
    harness::AnswerMessageBoxes({IDYES});
    Run(701, {[&] {
            ClickItem(s.click);
            ClickItem(SAVE);
            ClickItem(IDOK);
        }});
    ASSERT_EQ(harness::MessageBoxes().size(), 1u) << "the own-profile question";
    // Position 0 means the file begins with this section, not merely that it contains it.
    EXPECT_EQ(Slurp(kOwnProfile).find("[Nuv Directory]"), 0u) << "a copy of the suite profile";
    EXPECT_EQ(OwnValue("XS"), s.xs);
    EXPECT_EQ(OwnValue("YS"), s.ys);
    EXPECT_EQ(OwnValue("XP"), s.xp);
    EXPECT_EQ(OwnValue("YP"), s.yp);
    EXPECT_EQ(OwnValue("SMART"), "NO") << "written (the copy of the suite profile has \"no\")";
    // The first character decides: "-5" has one, so savedX must be -5; an empty string ends at
    // once, so kNotSet is expected.
    EXPECT_EQ(AppState.savedX, *s.xs ? -5 : kNotSet);
    EXPECT_EQ(AppState.savedHeight, *s.yp ? 150 : kNotSet);
    EXPECT_EQ(g_barCommands, 0);
}

// The first case starts with nothing remembered and gains both pairs from one click; the second
// starts with both and loses both.
INSTANTIATE_TEST_SUITE_P(, ViewDialogSave,
                         ::testing::Values(Saving{false, POSITION, "-5", "20", "300", "150"},
                                           Saving{true, SIZE, "", "", "", ""}));

TEST_F(ViewDialog, OkWithoutSaveKeepsTheViewForThisRunOnly) {
    StartWithBar(false);
    Run(701, {[&] {
            ClickItem(POSITION);
            ClickItem(IDOK);
        }});
    EXPECT_EQ(AppState.savedX, AppState.windowX);
    EXPECT_EQ(AppState.savedWidth, AppState.windowWidth);
    EXPECT_TRUE(harness::MessageBoxes().empty());
    // Missing altogether, unlike the empty value that Save writes for a position that is not
    // remembered.
    EXPECT_EQ(OwnValue("XS"), "(none)");
}

struct Bar {
    bool shown, click;
};

class ViewDialogBar : public ViewDialog, public ::testing::WithParamInterface<Bar> {};

TEST_P(ViewDialogBar, Command302OnlyWhenTheBarStateChanges) {
    const Bar& b = GetParam();
    StartWithBar(b.shown);
    Run(701, {[&] {
            if (b.click) ClickItem(SMART);
            ClickItem(IDOK);
        }});
    EXPECT_EQ(g_barCommands, b.click ? 1 : 0);
    // The bar flips only on a click: shown and clicked gives hidden, hidden and clicked gives
    // shown, and without a click it stays as it was.
    EXPECT_EQ(AppState.smartIconsShown != 0, b.shown != b.click);
}

INSTANTIATE_TEST_SUITE_P(, ViewDialogBar,
                         ::testing::Values(Bar{true, true}, Bar{true, false}, Bar{false, true},
                                           Bar{false, false}));

// Opened with viewDialogBand 0: box 103 is out of reach, SMART is not written, no command 302.
TEST_F(ViewDialog, WithoutTheBandTheSmartIconBoxIsDisabled) {
    StartWithBar(false);
    harness::AnswerMessageBoxes({IDYES});
    RunWith(
        [&] {
            // Set right before the dialog is opened directly with DialogBox, in place of command
            // 701 that the other tests use.
            AppState.viewDialogBand = 0;
            DialogBox(AppState.hInstance, "DLG_VIEW", clock, VIEWPROC);
        },
        {[&] {
             EXPECT_FALSE(IsWindowEnabled(Item(SMART)));
             ClickItem(SMART);
         },
         [&] {
             EXPECT_EQ(Boxes(), "0000") << "a click on the disabled box";
             // Disabling the box stops the user's clicks only; Default still changes its tick from
             // code, hence "0011" in the next step.
             ClickItem(DEFAULT); // ticks 103 all the same
             ClickItem(SAVE);
         },
         [&] {
             EXPECT_EQ(Boxes(), "0011");
             ClickItem(IDOK);
         }});
    EXPECT_EQ(OwnValue("SMART"), "no") << "as copied from the suite profile: not written";
    EXPECT_EQ(OwnValue("XS"), "");
    EXPECT_EQ(g_barCommands, 0);
    // Box 103 was ticked when OK was clicked, yet the bar stays hidden: without the band its tick
    // is not applied.
    EXPECT_EQ(AppState.smartIconsShown, 0);
}

} // namespace
