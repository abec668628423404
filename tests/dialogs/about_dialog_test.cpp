// The About dialog, opened by command 999.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "case_name.h"
#include "dialog_fixture.h"
#include "dialogs/aboutdlg.h"
#include "kernel/resource.h"
#include "user/help_file.h"

// The tests open the About dialog on the running clock and check its texts, the ways to close it
// together with the Help it opened, and the end of the program when its template lacks a control.
// Interaction happens in steps run inside the dialog's modal loop, and the outcome is checked
// after the loop has ended. The last test binds an altered copy of the program's resources and
// lets a child process die on it, which reports over stderr what its message box said.
extern const MODULEDEFINITION g_moduleDefinition;

namespace {

// 999 serves twice: it is the version line's control here and the menu command that opens the
// dialog.
enum { VERSION = 999, COPYRIGHT = 998, HELP = 9998 };

class AboutDialog : public DialogTest {};

TEST_F(AboutDialog, ShowsTheVersionLineAndTheMakersLine) {
    Run(999, {[&] {
            EXPECT_EQ(Text(0), "About Mirevo");
            EXPECT_EQ(Text(VERSION), "Mirevo version 7.23");
            EXPECT_EQ(Text(COPYRIGHT), "Copyright (C) 1995 NUV Soft");
            EXPECT_TRUE(harness::SnapshotWindow(dialog, MIREVO_BINARY_DIR "/dialog-about.png"));
            harness::Key(VK_RETURN);
        }});
}

// Help stays open beside the dialog; the dialog, closed by OK, Esc or the system menu's Close
// (Alt+F4), takes it along.
struct Closing {
    const char* name;
    int key; // 0: a click on OK
    int modifiers;
    int result;
};

// The cases differ in the closing action alone, so they share one test body and expect the same
// clean-up.
class AboutDialogClosing : public AboutDialog, public ::testing::WithParamInterface<Closing> {};

TEST_P(AboutDialogClosing, ClosesTheHelpItOpened) {
    const Closing& c = GetParam();
    int result = 0;
    // DialogBox is called here directly because its return value is what tells OK from Cancel.
    RunWith(
        [&] {
            SetAboutTexts("7.23", "x");
            result = DialogBox(AppState.hInstance, "DLG_ABOUT", clock, ABOUTPROC);
        },
        {[&] { ClickItem(HELP); },
         [&] {
             // The click on Help was queued in the step before and takes effect when that step
             // returns, so the viewer can be looked for only now.
             EXPECT_TRUE(IsWindow(HelpViewerWindow()));
             EXPECT_TRUE(Open()) << "Help leaves the dialog open";
             // The viewer may cover the spots clicked next, so it is moved before either way of
             // closing.
             MoveHelpAside();
             if (!c.key) return ClickItem(IDOK);
             // Help took the activation when it opened. Without this click Esc or Alt+F4 would go
             // to the viewer and not to the dialog.
             POINT p = harness::ClientPoint(dialog, 4, 4); // the dialog comes to the front again
             harness::Click(p.x, p.y);
             harness::Key(c.key, c.modifiers);
         }});
    EXPECT_EQ(result, c.result);
    EXPECT_FALSE(IsWindow(HelpViewerWindow()));
    EXPECT_EQ(AppState.bevelProcInstance, nullptr) << "the bevel subclass is taken off";
}

INSTANTIATE_TEST_SUITE_P(, AboutDialogClosing,
                         ::testing::Values(Closing{"Ok", 0, 0, IDOK},
                                           Closing{"Esc", VK_ESCAPE, harness::kNone, IDCANCEL},
                                           Closing{"AltF4", VK_F4, harness::kAlt, IDCANCEL}),
                         CaseName());

// ---- A template without control 998 ends the program -------------------------------------------

// The program's resources with a DLG_ABOUT that lacks the copyright line.
struct BrokenAboutModule {
    // Copies of the entry table and the dialog's items, so the real resources stay untouched. The
    // module points into these members, which means the object must stay where it was built.
    std::vector<ResEntry> entries;
    std::vector<ResDialogItem> items;
    ResDialog about{};
    ResourceModule module{};

    BrokenAboutModule() {
        const ResourceModule* real = g_moduleDefinition.resources;
        entries.assign(real->entries, real->entries + real->entryCount);
        for (ResEntry& e : entries) {
            // Entries may have no name, so that is tested before the comparison.
            if (e.type != RES_DIALOG || !e.name || lstrcmpi(e.name, "DLG_ABOUT") != 0) continue;
            about = *static_cast<const ResDialog*>(e.data);
            for (int i = 0; i < about.itemCount; ++i)
                if (about.items[i].id != COPYRIGHT) items.push_back(about.items[i]);
            // The address is taken after the last push_back, since growing the vector could move
            // the items.
            about.items = items.data();
            about.itemCount = (int)items.size();
            e.data = &about;
        }
        // The strings are shared with the real module, so the message texts can still be loaded.
        module = {entries.data(), (int)entries.size(), real->strings, real->stringCount};
    }
};

// Runs at the exit of the dying process: what the message box said, for the parent to match.
void ReportMessageBoxes() {
    for (const auto& box : harness::MessageBoxes()) {
        char owner[64] = "";
        GetWindowText(box.owner, owner, sizeof owner);
        bool same = box.text == "リソース DLG_ABOUT の定義が不正だわ。\r心当たりがあるでしょう...";
        fprintf(stderr, "box text %s, owner \"%s\", hand icon %s, beeps %d\n",
                same ? "is message 15" : "differs", owner,
                (box.style & MB_ICONMASK) == MB_ICONHAND ? "yes" : "no", harness::Beeps());
    }
}

TEST_F(AboutDialog, TemplateWithoutControl998EndsTheProgramWithMessage15) {
    // In this style the child starts the test program afresh and runs this test up to the
    // EXPECT_EXIT, so the clock and the binding below are set up again there.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    StartClock();
    // Static, so that the entries and items outlast the test body.
    static BrokenAboutModule broken;
    // Bound after the clock has started, so that startup uses the real resources and the dialog
    // alone meets the altered template.
    ResBindModule(harness::Instance(), &broken.module);
    // An exit status keeps eight bits: 9999 is 0x270F, so the parent sees 0x0F, which is 15. The
    // queued IDOK answers the message box, and the report is registered before the command that
    // ends the process.
    EXPECT_EXIT(
        {
            harness::AnswerMessageBoxes({IDOK});
            atexit(ReportMessageBoxes);
            SendMessage(clock, WM_COMMAND, 999, 0);
        },
        ::testing::ExitedWithCode(9999 & 0xFF),
        "box text is message 15, owner \"About Mirevo\", hand icon yes, beeps 1");
}

} // namespace
