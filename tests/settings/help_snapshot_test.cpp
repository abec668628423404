// The help viewer opened by the program on one of its keywords, on the headless screen, kept as
// a PNG in the build folder (help-viewer.png) for a person to look at.
#include <fstream>
#include <sstream>
#include <string>

#include "host_files.h"
#include "kernel/kernel_internal.h"
#include "settings/messages.h"
#include "testing/harness.h"
#include "user/help_file.h"

namespace {

void WriteDos(const char* dos, const std::string& bytes) {
    std::string host;
    ASSERT_TRUE(KernelDosToHost(dos, &host)) << dos;
    std::ofstream(host, std::ios::binary) << bytes;
}

TEST(HelpSnapshot, ViewerOnTheOverviewKeyword) {
    harness::Start();
    std::string help = ReadHostFile(MIREVO_BINARY_DIR "/Mirevo.hlp");
    ASSERT_FALSE(help.empty()) << "build mirevo_help";
    WriteDos("c:\\Mirevo.hlp", help);
    WriteDos("c:\\windows\\WINHELP.EXE", "");
    ResetMessageState();
    lstrcpy(AppState.startDirectory, "c:\\");
    LocateHelpFile("Mirevo.hlp");
    EXPECT_EQ(ShowHelp(0, "機能概要"), 0);
    harness::Pump();
    ASSERT_NE(HelpViewerWindow(), 0);
    EXPECT_GT(HelpViewerTopic(), 0);
    EXPECT_TRUE(harness::SnapshotWindow(HelpViewerWindow(), MIREVO_BINARY_DIR "/help-viewer.png"));
    EXPECT_TRUE(harness::MessageBoxes().empty());
    CloseHelp(0);
    harness::Stop();
}

} // namespace
