// What the program may touch on disk: a run with every command (the view switches, the bar, the
// three settings dialogs saved, About, help from the menu and from a dialog, minimised and
// restored, closed) changes no file but its own profile, leaves none of its atomic writes'
// temporary files behind, and the platform's instance folder keeps its names. A help path full of
// shell metacharacters is only ever a file name.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "program_fixture.h"
#include "settings/messages.h"
#include "user/help_file.h"

namespace fs = std::filesystem;

namespace {

const int64_t kSecond = 1000, kMinute = 60 * kSecond;

void ClickDialogItem(int id) {
    HWND item = GetDlgItem(GetActiveWindow(), id);
    ASSERT_TRUE(item) << "no control " << id;
    RECT r;
    GetClientRect(item, &r);
    harness::ClickClient(item, r.right / 2, r.bottom / 2);
}

std::string RuntimeFolder() {
    const char* dir = std::getenv("XDG_RUNTIME_DIR");
    return dir ? dir : "";
}

using Listing = std::map<std::string, std::string>;

// The names in `after` that are new or changed against `before`, and those gone.
std::vector<std::string> Changes(const Listing& before, const Listing& after) {
    std::vector<std::string> changes;
    for (const auto& [name, stamp] : after) {
        auto it = before.find(name);
        if (it == before.end())
            changes.push_back("+" + name);
        else if (it->second != stamp)
            changes.push_back("~" + name);
    }
    for (const auto& [name, stamp] : before)
        if (!after.count(name)) changes.push_back("-" + name);
    return changes;
}

std::vector<std::string> Names(const Listing& listing) {
    std::vector<std::string> names;
    for (const auto& entry : listing)
        names.push_back(entry.first);
    return names;
}

class FilesWritten : public ProgramTest {};

TEST_F(FilesWritten, OnlyTheOwnProfileChanges) {
    // A file of another program in the start directory and the suite profile must stay as they are.
    std::ofstream(Host("c:\\tools\\Other.ini"), std::ios::binary) << "[Other]\r\nkey=1\r\n";
    Listing drive = ListFiles(harness::DriveC()), runtime = ListFiles(RuntimeFolder());
    ASSERT_FALSE(runtime.empty()) << "the instance's records live in " << RuntimeFolder();
    // The own profile's creation (message 9), then the question before closing (message 31).
    harness::AnswerMessageBoxes({IDYES, IDYES});

    ASSERT_TRUE(StartClock());
    for (int command : {303, 304, 305, 306, 302, 302, 303, 306})
        SendMessage(clock, WM_COMMAND, command, 0);
    harness::Pump();
    RunDialog(701, {[] {
                  ClickDialogItem(105); // Save
                  ClickDialogItem(IDOK);
              }});
    for (int command : {702, 703})
        RunDialog(command, {[] {
                      ClickDialogItem(106); // Save
                      ClickDialogItem(IDOK);
                  }});
    HWND about = 0;
    RunDialog(999, {[&] {
                        about = GetActiveWindow();
                        ClickDialogItem(9998); // help from the dialog
                    },
                    [&] {
                        ASSERT_TRUE(IsWindow(HelpViewerWindow()));
                        SendMessage(about, WM_COMMAND, IDOK, 0);
                    }});
    SendMessage(clock, WM_COMMAND, 903, 0);
    OpenAndCloseHelp();
    ShowWindow(clock, SW_MINIMIZE);
    harness::AdvanceTime(31 * kMinute); // a popup at 10:30... and 11:00
    OpenIcon(clock);
    harness::AdvanceTime(10 * kSecond);
    SendMessage(clock, WM_CLOSE, 0, 0);
    harness::Pump();
    ASSERT_FALSE(IsWindow(clock));

    ASSERT_EQ(harness::MessageBoxes().size(), 2u);
    EXPECT_EQ(Changes(drive, ListFiles(harness::DriveC())),
              std::vector<std::string>{"+tools/Mirevo.ini"});
    std::ifstream own(Host("c:\\tools\\Mirevo.ini"), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(own)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("[Nuv Directory]"), 0u) << "the copy of the suite profile, then the keys";
    EXPECT_NE(text.find("TimeOnry=no"), std::string::npos) << text;
    // The platform's instance records only (the lock, the classes of the first instance), of
    // this headless run.
    std::string run = "mirevo/Mirevo@headless-" + std::to_string(getpid());
    for (const std::string& name : Names(ListFiles(RuntimeFolder())))
        EXPECT_TRUE(name == "mirevo" || name == run + ".lock" || name == run + ".classes") << name;
}

// ---- A help path that a shell would read as commands
// ------------------------------------------------

const char kOddHelp[] = "c:\\a;b$(x)`y`.hlp";

class OddHelpPath : public ProgramTest {
  protected:
    void SetUp() override {
        ProgramTest::SetUp();
        // Programs named x and y first on PATH, leaving a mark if anything ever runs them.
        bin = harness::DriveC() + "-bin";
        fs::create_directories(bin);
        for (const char* name : {"x", "y"}) {
            std::string script = bin + "/" + name;
            std::ofstream(script) << "#!/bin/sh\ntouch '" << bin << "/ran-" << name << "'\n";
            fs::permissions(script, fs::perms::owner_all);
        }
        const char* path = std::getenv("PATH");
        oldPath = path ? path : "";
        setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", oldPath.c_str(), 1);
        std::error_code ec;
        fs::remove_all(bin, ec);
        ProgramTest::TearDown();
    }
    // Help asked for by the menu with the odd path; the viewer's state afterwards.
    void AskForHelp() {
        Listing before = ListFiles(harness::DriveC());
        ASSERT_TRUE(StartClock());
        lstrcpy(MessageState.helpFilePath, kOddHelp);
        SendMessage(clock, WM_COMMAND, 901, 0);
        harness::Pump();
        changed = Changes(before, ListFiles(harness::DriveC()));
    }
    void ExpectNothingRan() {
        EXPECT_FALSE(fs::exists(bin + "/ran-x"));
        EXPECT_FALSE(fs::exists(bin + "/ran-y"));
        EXPECT_TRUE(changed.empty()) << changed.front();
    }
    std::string bin, oldPath;
    std::vector<std::string> changed;
};

TEST_F(OddHelpPath, OpensTheFileOfThatName) {
    fs::copy_file(MIREVO_BINARY_DIR "/Mirevo.hlp", harness::DriveC() + "/a;b$(x)`y`.hlp");
    AskForHelp();
    EXPECT_TRUE(harness::MessageBoxes().empty());
    EXPECT_TRUE(IsWindow(HelpViewerWindow()));
    EXPECT_EQ(HelpViewerTopic(), 0) << "the contents";
    EXPECT_TRUE(MessageState.helpOpened);
    ExpectNothingRan();
}

TEST_F(OddHelpPath, MissingFileIsMessage58AndNothingElse) {
    harness::AnswerMessageBoxes({IDOK});
    AskForHelp();
    ASSERT_EQ(harness::MessageBoxes().size(), 1u);
    EXPECT_EQ(harness::MessageBoxes()[0].text,
              std::string("ヘルプファイル ") + kOddHelp + " が見つからないわ。\rごめんなさい...");
    EXPECT_FALSE(IsWindow(HelpViewerWindow()));
    EXPECT_FALSE(MessageState.helpOpened);
    // The viewer itself, asked directly, refuses it too.
    EXPECT_FALSE(WinHelp(clock, kOddHelp, HELP_CONTENTS, 0));
    ExpectNothingRan();
}

} // namespace
