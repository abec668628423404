// DOS drives, current directories, path resolution and the file calls.
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel_fixture.h"
#include "win16.h"

using DrivesTest = DriveFixture;

TEST_F(DrivesTest, RootOfADriveAndMissingDrives) {
    ASSERT_EQ(DosSelectDrive(3), 26); // D:
    EXPECT_EQ(DosGetCurrentDrive(), 3);
    char dir[64] = "junk";
    EXPECT_EQ(DosGetCurrentDirectory(0, dir), 0);
    EXPECT_STREQ(dir, ""); // the root: d:\ once a caller adds "d:\"
    // A drive that is not mapped cannot be selected or asked about.
    DosSelectDrive(16); // Q:
    EXPECT_EQ(DosGetCurrentDrive(), 3);
    EXPECT_EQ(DosGetCurrentDirectory(17, dir), 15);
    std::string host;
    EXPECT_FALSE(KernelDosToHost("q:\\data", &host));
}

TEST_F(DrivesTest, ChangeDirectoryIsPerDriveAndCaseInsensitive) {
    mkdir((d_ + "/Data").c_str(), 0755);
    mkdir((d_ + "/Data/Sub").c_str(), 0755);
    DosSelectDrive(2);
    EXPECT_EQ(DosChangeDirectory("d:\\DATA\\sub"), 0);
    EXPECT_EQ(DosGetCurrentDrive(), 2); // changing D's directory does not select D
    char dir[64];
    ASSERT_EQ(DosGetCurrentDirectory(4, dir), 0);
    EXPECT_STREQ(dir, "DATA\\SUB");
    ASSERT_EQ(DosGetCurrentDirectory(0, dir), 0);
    EXPECT_STREQ(dir, ""); // C: kept its own
    EXPECT_EQ(DosChangeDirectory("d:\\missing"), 3);
    EXPECT_EQ(DosChangeDirectory("d:\\..\\.."), 3); // out of the drive's folder
    DosSelectDrive(3);
    EXPECT_EQ(DosChangeDirectory(".."), 0);
    ASSERT_EQ(DosGetCurrentDirectory(0, dir), 0);
    EXPECT_STREQ(dir, "DATA");
    // A relative path now starts in D:\DATA and finds Sub in any letter case.
    std::string host;
    ASSERT_TRUE(KernelDosToHost("SUB\\New.Txt", &host));
    EXPECT_EQ(host, d_ + "/Data/Sub/New.Txt"); // a new name keeps the case given
}

TEST_F(DrivesTest, DeepHostFolderGetsASpareDriveAtStart) {
    std::string deep = c_;
    for (int i = 0; i < 8; ++i) {
        deep += "/a-rather-long-folder-name";
        mkdir(deep.c_str(), 0755);
    }
    char saved[4096];
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(deep.c_str()), 0);
    setenv("MIREVO_DRIVES", ("c=" + c_ + ";d=" + d_).c_str(), 1);
    setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
    KernelStart(nullptr, nullptr);
    KernelShutdown();
    unsetenv("MIREVO_DRIVES");
    unsetenv("XDG_RUNTIME_DIR");
    ASSERT_EQ(chdir(saved), 0);
    int drive = DosGetCurrentDrive();
    EXPECT_GE(drive, 4); // not C: or D:
    char dir[64];
    ASSERT_EQ(DosGetCurrentDirectory(0, dir), 0);
    EXPECT_STREQ(dir, "");
    std::string dos;
    ASSERT_TRUE(KernelHostToDos(deep + "/x.ini", &dos));
    EXPECT_EQ(dos, std::string(1, char('A' + drive)) + ":\\X.INI");
}

// A mistyped entry of the map is left out, and said so; the others still hold.
TEST_F(DrivesTest, MistypedDriveMapEntriesAreLeftOutAndReported) {
    setenv("MIREVO_DRIVES",
           ("c:" + d_ + ";c=" + c_ + ";x=relative/path;;7=/tmp;d=" + d_ + ";").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", root_.c_str(), 1);
    testing::internal::CaptureStderr();
    KernelStart(nullptr, nullptr);
    KernelShutdown();
    std::string said = testing::internal::GetCapturedStderr();
    unsetenv("MIREVO_DRIVES");
    unsetenv("XDG_RUNTIME_DIR");
    for (const std::string& bad :
         {"c:" + d_, std::string("x=relative/path"), std::string("7=/tmp")})
        EXPECT_NE(said.find("\"" + bad + "\""), std::string::npos) << bad << " in: " << said;
    EXPECT_EQ(said.find("\"c=" + c_), std::string::npos) << said;
    std::string host;
    ASSERT_TRUE(KernelDosToHost("C:\\New.Txt", &host));
    EXPECT_EQ(host, c_ + "/New.Txt");
    ASSERT_TRUE(KernelDosToHost("D:\\New.Txt", &host));
    EXPECT_EQ(host, d_ + "/New.Txt");
    EXPECT_FALSE(KernelDosToHost("X:\\New.Txt", &host));
}

TEST_F(DrivesTest, ResolutionRules) {
    mkdir((c_ + "/Tools").c_str(), 0755);
    const std::string utf8Name = "\xE8\xA1\xA8\xE7\xA4\xBA"; // 表示 as the host spells it
    mkdir((c_ + "/" + utf8Name).c_str(), 0755);
    WriteHostFile(c_ + "/Tools/Mirevo.INI", "x");
    std::string host;
    ASSERT_TRUE(KernelDosToHost("C:\\TOOLS\\MIREVO.ini", &host));
    EXPECT_EQ(host, c_ + "/Tools/Mirevo.INI");
    ASSERT_TRUE(KernelDosToHost("c:/tools/./x/../mirevo.ini", &host));
    EXPECT_EQ(host, c_ + "/Tools/Mirevo.INI");
    ASSERT_TRUE(KernelDosToHost("c:\\表示\\a.txt", &host)); // 表 ends in byte 92: not a separator
    EXPECT_EQ(host, c_ + "/" + utf8Name + "/a.txt");
    EXPECT_FALSE(KernelDosToHost("c:\\..\\etc\\passwd", &host));
    EXPECT_FALSE(KernelDosToHost("c:\\a*b", &host));
    std::string dos;
    ASSERT_TRUE(KernelHostToDos(c_ + "/Tools/Mirevo.INI", &dos));
    EXPECT_EQ(dos, "C:\\TOOLS\\MIREVO.INI");
    ASSERT_TRUE(KernelHostToDos(c_ + "/" + utf8Name, &dos));
    EXPECT_EQ(dos, "C:\\表示");
    ASSERT_TRUE(KernelHostToDos(d_, &dos));
    EXPECT_EQ(dos, "D:\\");
    EXPECT_FALSE(KernelHostToDos("/usr/bin", &dos)); // no drive holds it in this map
}

TEST_F(DrivesTest, WindowsDirectoryIsMadeWithTheHelpViewerPlaceholder) {
    char buf[145];
    EXPECT_EQ(GetWindowsDirectory(buf, sizeof buf), 10u);
    EXPECT_STREQ(buf, "C:\\WINDOWS");
    EXPECT_EQ(GetSystemDirectory(buf, sizeof buf), 17u);
    EXPECT_STREQ(buf, "C:\\WINDOWS\\SYSTEM");
    EXPECT_TRUE(HostExists(c_ + "/windows/system"));
    OFSTRUCT of;
    ASSERT_NE(OpenFile("WinHelp.exe", &of, OF_EXIST), HFILE_ERROR);
    EXPECT_STREQ(of.szPathName, "C:\\WINDOWS\\WINHELP.EXE");
    EXPECT_GT(GetModuleFileName(1, buf, sizeof buf), 0);
}

TEST_F(DrivesTest, OpenFileSearchOrderAndPathName) {
    mkdir((d_ + "/work").c_str(), 0755);
    ASSERT_EQ(DosSelectDrive(3), 26);
    ASSERT_EQ(DosChangeDirectory("\\work"), 0);
    OFSTRUCT of;
    // Only in the system directory.
    WriteHostFile(c_ + "/windows/system/Mirevo.ini", "sys");
    ASSERT_NE(OpenFile("mirevo.INI", &of, OF_EXIST), HFILE_ERROR);
    EXPECT_STREQ(of.szPathName, "C:\\WINDOWS\\SYSTEM\\MIREVO.INI");
    // The Windows directory comes before the system directory...
    WriteHostFile(c_ + "/windows/mirevo.ini", "win");
    ASSERT_NE(OpenFile("Mirevo.ini", &of, OF_EXIST), HFILE_ERROR);
    EXPECT_STREQ(of.szPathName, "C:\\WINDOWS\\MIREVO.INI");
    // ...and the current directory before both.
    WriteHostFile(d_ + "/work/MIREVO.INI", "cur");
    ASSERT_NE(OpenFile("Mirevo.ini", &of, OF_EXIST), HFILE_ERROR);
    EXPECT_STREQ(of.szPathName, "D:\\WORK\\MIREVO.INI");
    // Missing everywhere.
    EXPECT_EQ(OpenFile("absent.ini", &of, OF_EXIST), HFILE_ERROR);
    EXPECT_EQ(of.nErrCode, 2u);
    EXPECT_EQ(OpenFile("c:\\none\\absent.ini", &of, OF_READ), HFILE_ERROR);
}

TEST_F(DrivesTest, OpenFileFindsTheProgramDirectoryAndPath) {
    // The test binary's own folder is on z:, which this map lacks: map it and look for the
    // test executable's name, which lives only in the program's directory.
    char exe[4096];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    exe[n] = 0;
    KernelSetDriveMap(("c=" + c_ + ";z=/").c_str());
    std::string name = std::strrchr(exe, '/') + 1;
    OFSTRUCT of;
    ASSERT_NE(OpenFile(name.c_str(), &of, OF_EXIST), HFILE_ERROR);
    std::string dos;
    ASSERT_TRUE(KernelHostToDos(exe, &dos));
    EXPECT_EQ(std::string(of.szPathName), dos);
    // A file in a folder of PATH.
    mkdir((root_ + "/bin").c_str(), 0755);
    WriteHostFile(root_ + "/bin/tool.dat", "t");
    std::string oldPath = getenv("PATH") ? getenv("PATH") : "";
    setenv("PATH", (root_ + "/bin").c_str(), 1);
    bool found = OpenFile("TOOL.DAT", &of, OF_EXIST) != HFILE_ERROR;
    setenv("PATH", oldPath.c_str(), 1);
    ASSERT_TRUE(found);
    ASSERT_TRUE(KernelHostToDos(root_ + "/bin/tool.dat", &dos));
    EXPECT_EQ(std::string(of.szPathName), dos);
}

TEST_F(DrivesTest, ReadsInBlocksAndCopies) {
    std::string bytes;
    for (int i = 0; i < 512; ++i)
        bytes += static_cast<char>(i * 7);
    WriteHostFile(c_ + "/Source.Ini", bytes);
    OFSTRUCT of;
    HFILE src = OpenFile("c:\\source.ini", &of, OF_READ);
    ASSERT_NE(src, HFILE_ERROR);
    EXPECT_STREQ(of.szPathName, "C:\\SOURCE.INI");
    HFILE dst = OpenFile("c:\\Copy.ini", &of, OF_CREATE);
    ASSERT_NE(dst, HFILE_ERROR);
    char buf[256];
    int blocks = 0;
    for (;;) {
        UINT n = _lread(src, buf, 256);
        ASSERT_NE(n, static_cast<UINT>(-1));
        if (n == 0) break;
        ++blocks;
        EXPECT_EQ(n, 256u); // two full blocks, then a read of 0
        ASSERT_EQ(_lwrite(dst, buf, n), n);
    }
    EXPECT_EQ(blocks, 2);
    EXPECT_EQ(_lclose(dst), 0);
    EXPECT_EQ(_lclose(src), 0);
    EXPECT_EQ(ReadHostFile(c_ + "/Copy.ini"), bytes); // created with the case given
    EXPECT_EQ(_lclose(src), HFILE_ERROR);             // closed already
    EXPECT_EQ(_lread(src, buf, 1), static_cast<UINT>(-1));
}

TEST_F(DrivesTest, HandleCallsReportThePlatformsResults) {
    HFILE f = _lcreat("c:\\x.bin", 0);
    ASSERT_NE(f, HFILE_ERROR);
    EXPECT_EQ(_lwrite(f, "hello world", 11), 11u);
    EXPECT_EQ(_llseek(f, 5, 0), 5);
    EXPECT_EQ(_lwrite(f, "", 0), 0u); // a write of nothing ends the file here
    EXPECT_EQ(_llseek(f, 0, 2), 5);
    EXPECT_EQ(_lclose(f), 0);
    f = _lopen("C:\\X.BIN", OF_READ);
    ASSERT_NE(f, HFILE_ERROR);
    char buf[16] = {};
    EXPECT_EQ(_lread(f, buf, sizeof buf), 5u);
    EXPECT_STREQ(buf, "hello");
    EXPECT_EQ(_lwrite(f, "x", 1), static_cast<UINT>(-1)); // opened for reading only
    _lclose(f);
    EXPECT_EQ(_lopen("c:\\nothing.bin", OF_READ), HFILE_ERROR);
    EXPECT_EQ(_lopen("c:\\windows", OF_READ), HFILE_ERROR); // a folder is not a file
}

TEST_F(DriveFixture, RenameReplacesTheTargetAndRefusesWhatItCannotDo) {
    WriteHostFile(c_ + "/new.tmp", "new contents");
    WriteHostFile(c_ + "/MIREVO.INI", "old");
    EXPECT_TRUE(DosRenameFile("c:\\new.tmp", "c:\\mirevo.ini"));
    EXPECT_EQ(ReadHostFile(c_ + "/MIREVO.INI"), "new contents"); // the existing case is kept
    EXPECT_FALSE(HostExists(c_ + "/new.tmp"));
    EXPECT_FALSE(DosRenameFile("c:\\absent.tmp", "c:\\mirevo.ini"));
    EXPECT_FALSE(DosRenameFile("q:\\x", "c:\\mirevo.ini"));
    EXPECT_EQ(ReadHostFile(c_ + "/MIREVO.INI"), "new contents");
}

// Every test program runs with a home of its own (tests/private_home_main.cpp): the default drive
// c: lies in it, so a test that starts the kernel without a drive map of its own never writes into
// the files of the user who runs the suite.
TEST(PrivateHome, TheDefaultDriveCLiesInTheTestProgramsOwnHome) {
    const char* home = getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(std::string(home).rfind("/tmp/mirevo-test-home-", 0), 0u) << home;
    KernelSetDriveMap(nullptr);
    std::string c;
    ASSERT_TRUE(KernelDosToHost("c:\\", &c));
    EXPECT_EQ(c.rfind(std::string(home) + "/.local/share/", 0), 0u) << c;
}
