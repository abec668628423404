// Message boxes from the string table (text bytes, caption, style, beep) and help requests.
#include "settings/messages.h"

#include "settings/profiles.h"
#include "settings_fixture.h"
#include "user/help_file.h"

namespace {

// Checks the message boxes built from the string table and the opening and closing of the help
// viewer. The boxes, the beeps and the cursor are recorded in shownBoxes and display, which grow
// through a test, so the indexes and the beep count run on from call to call. HelpTest adds a
// viewer program and a start directory; its tests install the help file, call LocateHelpFile to
// fix the path, and then ShowHelp, which either opens the viewer and answers 0 or shows a message
// and answers 1.
class MessagesTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        BindResources();
    }
    void TearDown() override {
        // CloseHelp quits only a viewer opened through ShowHelp, so the direct request after it is
        // needed for those the tests open themselves.
        CloseHelp(5);
        WinHelp(5, "", HELP_QUIT, 0); // the viewer outlives a test otherwise
        SettingsTest::TearDown();
    }
};

TEST_F(MessagesTest, TextsCaptionStyleAndBeep) {
    // No answer is queued, so the box gives IDOK. The 500 is filled into the text as the upper
    // limit.
    EXPECT_EQ(ShowMessageArg(7, 13, 500, 1, MB_ICONEXCLAMATION), IDOK);
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0].owner, 7);
    EXPECT_EQ(shownBoxes[0].text, "フォントサイズは 6 から 500 までなの。\rもう一度、指定してね。");
    EXPECT_EQ(shownBoxes[0].caption, "Mirevo");
    EXPECT_EQ(shownBoxes[0].style, MB_ICONEXCLAMATION);
    EXPECT_EQ(display.beeps, 1);

    boxAnswers.push_back(IDNO);
    EXPECT_EQ(ShowMessage(0, 31, 0, MB_YESNO | MB_ICONQUESTION), IDNO);
    EXPECT_EQ(shownBoxes[1].text, "あたしを見捨てるつもりなのね？");
    EXPECT_EQ(shownBoxes[1].style, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(display.beeps, 1); // no beep asked for

    ShowMessageArg(0, 30, 9999, 1, MB_ICONHAND);
    EXPECT_EQ(shownBoxes[2].text, "プログラムを異常終了しちゃいます。（Error = 9999）");
    // The number is padded with zeros to four digits, so 5 appears as 0005.
    ShowMessageArg(0, 30, 5, 2, MB_ICONHAND);
    EXPECT_EQ(shownBoxes[3].text, "プログラムを異常終了しちゃいます。（Error = 0005）");
    EXPECT_EQ(display.beeps, 2); // only 1 beeps

    ShowMessageArgs(0, 10, "c:\\tools\\Mirevo.ini", "NuvWin.ini", 1, MB_ICONEXCLAMATION);
    EXPECT_EQ(shownBoxes[4].text, "初期化ファイル c:\\tools\\Mirevo.ini が作成できないわ。\r"
                                  "標準初期化ファイル NuvWin.ini が読めなかったの...");
}

TEST_F(MessagesTest, ProfileMessagesNameTheFiles) {
    lstrcpy(AppState.ownProfile, "c:\\Mirevo.ini");
    boxAnswers.push_back(IDYES);
    EXPECT_EQ(EnsureOwnProfile(3, "c:\\missing.ini"), 0);
    ASSERT_EQ(shownBoxes.size(), 2u);
    EXPECT_EQ(shownBoxes[0].text,
              "初期化ファイル c:\\Mirevo.ini が見つからないわ。\r新規作成していいかしら？");
    EXPECT_EQ(shownBoxes[0].owner, 3);
    EXPECT_EQ(shownBoxes[1].text, "初期化ファイル c:\\Mirevo.ini が作成できないわ。\r"
                                  "標準初期化ファイル c:\\missing.ini が読めなかったの...");
    // The question and the error each beep once.
    EXPECT_EQ(display.beeps, 2);

    // Now the source can be read, so the failure moves on to the target, and the second message
    // names the own profile alone.
    Write("c:\\NuvWin.ini", kMarker);
    lstrcpy(AppState.ownProfile, "c:\\nowhere\\Mirevo.ini");
    boxAnswers.push_back(IDYES);
    EXPECT_EQ(EnsureOwnProfile(3, "c:\\NuvWin.ini"), 0);
    EXPECT_EQ(shownBoxes[3].text,
              "初期化ファイル c:\\nowhere\\Mirevo.ini が作成できないわ。\rどうしてかしら...");
}

TEST_F(MessagesTest, WaitCursorPutsBackWhatItReplaced) {
    HCURSOR arrow = LoadCursor(0, IDC_ARROW);
    SetCursor(arrow);
    // The call hands back the cursor it replaced and also remembers it, so the later call with 0
    // needs no handle. 32514 is the wait cursor and 32512 the arrow.
    EXPECT_EQ(SetWaitCursor(1), arrow);
    EXPECT_EQ(display.cursor, 32514);
    SetWaitCursor(0);
    EXPECT_EQ(display.cursor, 32512);
}

class HelpTest : public MessagesTest {
  protected:
    void SetUp() override {
        MessagesTest::SetUp();
        // An empty file is enough, as only the presence of the viewer program matters here;
        // removing it leads to message 59.
        Write("c:\\windows\\WINHELP.EXE", "");
        MakeDirectory("c:\\tools");
        Enter("c:\\tools");
        lstrcpy(AppState.startDirectory, "c:\\tools\\");
    }
    void InstallHelp(const char* dos) {
        std::string help = ReadHostFile(MIREVO_BINARY_DIR "/Mirevo.hlp");
        ASSERT_FALSE(help.empty()) << "build mirevo_help";
        Write(dos, help);
    }
};

TEST_F(HelpTest, HelpFileInTheStartDirectoryOrAlongTheSearchPath) {
    InstallHelp("c:\\tools\\Mirevo.hlp");
    LocateHelpFile("Mirevo.hlp");
    EXPECT_STREQ(MessageState.helpFilePath, "c:\\tools\\Mirevo.hlp");
    fs::remove(Host("c:\\tools\\Mirevo.hlp"));
    LocateHelpFile("Mirevo.hlp");
    // When the start directory lacks the file, the bare name is kept and the search is left to
    // ShowHelp. This is why the copy put in c:\windows further down is found without another
    // LocateHelpFile.
    EXPECT_STREQ(MessageState.helpFilePath, "Mirevo.hlp");
    EXPECT_EQ(ShowHelp(5, nullptr), 1);
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0].text, "ヘルプファイル Mirevo.hlp が見つからないわ。\rごめんなさい...");
    EXPECT_EQ(shownBoxes[0].style, MB_ICONEXCLAMATION);
    EXPECT_EQ(display.beeps, 1);

    InstallHelp("c:\\windows\\Mirevo.hlp"); // found by the search
    EXPECT_EQ(ShowHelp(5, nullptr), 0);
    EXPECT_NE(HelpViewerWindow(), 0);
    // A request without a keyword opens topic 0, so the tests with keywords expect a topic above
    // 0.
    EXPECT_EQ(HelpViewerTopic(), 0);
}

TEST_F(HelpTest, MissingViewerIsMessageFiftyNine) {
    InstallHelp("c:\\tools\\Mirevo.hlp");
    fs::remove(Host("c:\\windows\\WINHELP.EXE"));
    LocateHelpFile("Mirevo.hlp");
    EXPECT_EQ(ShowHelp(5, "機能概要"), 1);
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0].text, "ヘルプシステム WinHelp.exe が見つからないわ。\rごめんなさい...");
    EXPECT_EQ(HelpViewerWindow(), 0);
}

TEST_F(HelpTest, KeywordsOpenTheirTopicsAndAnUnknownOneIsMessageSixty) {
    InstallHelp("c:\\tools\\Mirevo.hlp");
    LocateHelpFile("Mirevo.hlp");
    for (const char* key : {"バージョン履歴", "表示設定...コマンド", "フォント設定...コマンド",
                            "アイコンフォント設定...コマンド", "機能概要", "開発環境"}) {
        EXPECT_EQ(ShowHelp(5, key), 0) << key;
        EXPECT_GT(HelpViewerTopic(), 0) << key;
    }
    EXPECT_TRUE(shownBoxes.empty());
    EXPECT_NE(display.cursor, 32514) << "the wait cursor is put back";

    EXPECT_EQ(ShowHelp(5, "時計"), 1);
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0].text, "ヘルプのキー 時計 が見つからないわ。\rプログラムを調査してね。");
    EXPECT_EQ(display.beeps, 1);
}

TEST_F(HelpTest, CloseHelpQuitsOnlyWhatThisProgramOpened) {
    InstallHelp("c:\\tools\\Mirevo.hlp");
    LocateHelpFile("Mirevo.hlp");
    // A viewer that this program did not open through ShowHelp: CloseHelp sends nothing.
    ASSERT_TRUE(WinHelp(5, MessageState.helpFilePath, HELP_CONTENTS, 0));
    CloseHelp(5);
    EXPECT_NE(HelpViewerWindow(), 0);
    // CloseHelp left this viewer open, so the test quits it itself; the next part has to start
    // without one.
    WinHelp(5, MessageState.helpFilePath, HELP_QUIT, 0);
    ASSERT_EQ(HelpViewerWindow(), 0);

    // Two requests, one CloseHelp: the viewer is quit, and the next CloseHelp sends nothing.
    EXPECT_EQ(ShowHelp(5, nullptr), 0);
    EXPECT_EQ(ShowHelp(5, "開発環境"), 0);
    // This is a flag and not a count: two requests still leave it at 1, and a single CloseHelp
    // clears it.
    EXPECT_EQ(MessageState.helpOpened, 1);
    CloseHelp(5);
    EXPECT_EQ(MessageState.helpOpened, 0);
    EXPECT_EQ(HelpViewerWindow(), 0);
    ASSERT_TRUE(WinHelp(5, MessageState.helpFilePath, HELP_CONTENTS, 0));
    CloseHelp(5);
    EXPECT_NE(HelpViewerWindow(), 0);
    WinHelp(5, MessageState.helpFilePath, HELP_QUIT, 0);
}

} // namespace
