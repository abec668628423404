// Help from the three dialogs: the Help button opens the dialog's own topic, a double click on
// the logo the development topic; closing the dialog closes the viewer.
#include "dialog_fixture.h"
#include "user/help_file.h"

namespace {

struct HelpCase {
    int command;
    bool logo; // a double click on the logo instead of the Help button
    const char* key;
};

class DialogHelp : public DialogTest, public ::testing::WithParamInterface<HelpCase> {};

TEST_P(DialogHelp, OpensTheDialogsTopic) {
    const HelpCase& c = GetParam();
    HelpFile help;
    ASSERT_TRUE(ReadHelpFile(MIREVO_BINARY_DIR "/Mirevo.hlp", &help));
    int topic = FindHelpKeyword(help, c.key);
    ASSERT_GE(topic, 0) << c.key;
    Run(c.command, {[&] {
                        if (c.logo) {
                            RECT r;
                            GetClientRect(Item(9999), &r);
                            harness::DoubleClickClient(Item(9999), r.right / 2, r.bottom / 2);
                        } else {
                            ClickItem(9998);
                        }
                    },
                    [&] {
                        EXPECT_TRUE(harness::MessageBoxes().empty());
                        EXPECT_EQ(HelpViewerTopic(), topic);
                        MoveHelpAside();
                        ClickItem(IDOK);
                    }});
    EXPECT_FALSE(IsWindow(HelpViewerWindow()));
}

INSTANTIATE_TEST_SUITE_P(, DialogHelp,
                         ::testing::Values(HelpCase{702, false, "フォント設定...コマンド"},
                                           HelpCase{703, false, "アイコンフォント設定...コマンド"},
                                           HelpCase{701, false, "表示設定...コマンド"},
                                           HelpCase{999, false, "機能概要"},
                                           HelpCase{702, true, "開発環境"},
                                           HelpCase{701, true, "開発環境"},
                                           HelpCase{999, true, "開発環境"}));

} // namespace
