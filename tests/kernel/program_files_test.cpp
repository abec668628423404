// The program's own files: the folder that holds them (next to the executable or in its
// ../share/mirevo), reachable whatever the drive map, and the suite profile that the first start
// copies from it into c:\windows.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kernel/kernel_local.h"
#include "kernel_fixture.h"
#include "win16.h"

namespace {

class ProgramFilesTest : public DriveFixture {
  protected:
    void TearDown() override {
        char exe[4096];
        ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
        if (n > 0) kernel_local::SetExecutable(std::string(exe, n));
        unsetenv("MIREVO_DRIVES");
        DriveFixture::TearDown();
    }
    // A program installed at `exeDir`/mirevo whose own files lie in `dataDir`.
    void Install(const std::string& exeDir, const std::string& dataDir) {
        std::string cmd = "mkdir -p '" + exeDir + "' '" + dataDir + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        WriteHostFile(exeDir + "/mirevo", "program");
        WriteHostFile(dataDir + "/Mirevo.hlp", "help");
        WriteHostFile(dataDir + "/NuvWin.ini", "[Nuv Directory]\r\nPGM=\r\n");
        kernel_local::SetExecutable(exeDir + "/mirevo");
    }
    // What the program's start in d: does with this drive map.
    void Start(const std::string& map) {
        char saved[4096];
        ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
        ASSERT_EQ(chdir(d_.c_str()), 0);
        setenv("MIREVO_DRIVES", map.c_str(), 1);
        kernel_local::InitDrivesFromEnvironment();
        ASSERT_EQ(chdir(saved), 0);
    }
    // The names in c:\windows of the drive folder `c` (the fixture's c: when empty).
    std::vector<std::string> WindowsFolder(const std::string& c = "") {
        std::vector<std::string> names;
        if (DIR* d = opendir(((c.empty() ? c_ : c) + "/windows").c_str())) {
            while (dirent* e = readdir(d))
                if (e->d_name[0] != '.' || (e->d_name[1] && e->d_name[1] != '.'))
                    names.push_back(e->d_name);
            closedir(d);
        }
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(ProgramFilesTest, HelpFileIsFoundInEitherLayoutWhateverTheDriveMap) {
    struct Case {
        const char* exeDir;
        const char* dataDir;
        const char* extraMap; // "" maps no drive over the program's folders
        bool spare;           // the data folder needs a drive letter of its own
    } cases[] = {
        {"/inst/bin", "/inst/share/mirevo", "", true},
        {"/build", "/build", "", true},
        {"/inst/bin", "/inst/share/mirevo", ";y=/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.exeDir) + c.extraMap);
        Install(root_ + c.exeDir, root_ + c.dataDir);
        Start("c=" + c_ + ";d=" + d_ + c.extraMap);
        OFSTRUCT of;
        ASSERT_NE(OpenFile("Mirevo.hlp", &of, OF_EXIST), HFILE_ERROR);
        std::string host;
        ASSERT_TRUE(KernelDosToHost(of.szPathName, &host));
        EXPECT_EQ(host, root_ + c.dataDir + "/Mirevo.hlp");
        if (c.spare)
            EXPECT_STREQ(of.szPathName + 1, ":\\MIREVO.HLP") << of.szPathName;
        else
            EXPECT_EQ(of.szPathName[0], 'Y') << of.szPathName;
        EXPECT_NE(of.szPathName[0], 'C');
        EXPECT_NE(of.szPathName[0], 'D');
        EXPECT_EQ(DosGetCurrentDrive(), 3); // the start folder's drive stays current
        RemoveTree(root_ + "/inst");
        RemoveTree(root_ + "/build");
    }
}

TEST_F(ProgramFilesTest, PrivateFontIsFoundInTheInstalledDataFolder) {
    Install(root_ + "/inst/bin", root_ + "/inst/share/mirevo");
    // A name found nowhere else (the test program's own folder holds a NuvFon.fon).
    WriteHostFile(root_ + "/inst/share/mirevo/Private.fon",
                  ReadHostFile(MIREVO_BINARY_DIR "/NuvFon.fon"));
    Start("c=" + c_ + ";d=" + d_);
    EXPECT_GT(AddFontResource("private.FON"), 0);
    EXPECT_TRUE(RemoveFontResource("Private.fon"));
}

TEST_F(ProgramFilesTest, FolderNextToTheProgramComesBeforeShare) {
    Install(root_ + "/p/bin", root_ + "/p/share/mirevo");
    WriteHostFile(root_ + "/p/bin/Mirevo.hlp", "help next to the program");
    Start("c=" + c_ + ";z=/");
    std::string dir = kernel_local::ProgramDirectory();
    std::string host;
    ASSERT_TRUE(KernelDosToHost(dir.c_str(), &host));
    EXPECT_EQ(host, root_ + "/p/bin");
}

TEST_F(ProgramFilesTest, FirstStartCopiesTheSampleSuiteProfileAndNeverReplacesOne) {
    Install(root_ + "/inst/bin", root_ + "/inst/share/mirevo");
    std::string sample = ReadHostFile(root_ + "/inst/share/mirevo/NuvWin.ini");
    Start("c=" + c_);
    EXPECT_EQ(ReadHostFile(c_ + "/windows/NuvWin.ini"), sample);
    // No temporary file is left beside it.
    EXPECT_EQ(WindowsFolder(), (std::vector<std::string>{"NuvWin.ini", "WINHELP.EXE", "system"}));
    // The program reads it as its Windows directory's suite profile.
    char value[32];
    GetPrivateProfileString("Nuv Directory", nullptr, "NO", value, sizeof value, "NuvWin.ini");
    EXPECT_STREQ(value, "PGM");

    // A suite profile the user has, in any letter case, stays as it is at every later start.
    unlink((c_ + "/windows/NuvWin.ini").c_str());
    WriteHostFile(c_ + "/windows/nuvwin.INI", "[Nuv Directory]\r\nPGM=c:\\mine\\\r\n");
    Start("c=" + c_);
    EXPECT_EQ(ReadHostFile(c_ + "/windows/nuvwin.INI"), "[Nuv Directory]\r\nPGM=c:\\mine\\\r\n");
    EXPECT_FALSE(HostExists(c_ + "/windows/NuvWin.ini"));

    // No sample next to the program: nothing is made up.
    unlink((c_ + "/windows/nuvwin.INI").c_str());
    unlink((root_ + "/inst/share/mirevo/NuvWin.ini").c_str());
    Start("c=" + c_);
    EXPECT_EQ(WindowsFolder(), (std::vector<std::string>{"WINHELP.EXE", "system"}));
}

// The copy goes through a new file of unpredictable name: links planted at the names of a
// start's temporary file (its old fixed form) are not written through and do not stop it, and
// what a killed start left is removed.
TEST_F(ProgramFilesTest, TheSuiteProfilesCopyIsNotStoppedByPlantedNamesAndLeavesNothing) {
    Install(root_ + "/inst/bin", root_ + "/inst/share/mirevo");
    std::string sample = ReadHostFile(root_ + "/inst/share/mirevo/NuvWin.ini");
    std::string target = root_ + "/target";
    WriteHostFile(target, "not the program's");
    std::string win = c_ + "/windows/";
    std::string planted = ".mirevo-" + std::to_string(getpid()) + ".tmp";
    ASSERT_EQ(symlink(target.c_str(), (win + planted).c_str()), 0);
    std::string left = ".NuvWin.ini." + std::to_string(GonePid()) + ".abc123";
    WriteHostFile(win + left, "half a cop");
    Start("c=" + c_);
    EXPECT_EQ(ReadHostFile(win + "NuvWin.ini"), sample);
    EXPECT_EQ(ReadHostFile(target), "not the program's");
    EXPECT_EQ(WindowsFolder(),
              (std::vector<std::string>{planted, "NuvWin.ini", "WINHELP.EXE", "system"}));
}

// The help viewer's placeholder: an empty one (left by an older start on a full disk) is made
// whole again, one with other contents is the user's and stays.
TEST_F(ProgramFilesTest, AnEmptyHelpViewerPlaceholderIsMadeAgain) {
    std::string placeholder = c_ + "/windows/WINHELP.EXE";
    std::string whole = ReadHostFile(placeholder);
    ASSERT_GT(whole.size(), 100u);
    for (const std::string& before : {std::string(), whole.substr(0, 10)}) {
        WriteHostFile(placeholder, before);
        Start("c=" + c_);
        EXPECT_EQ(ReadHostFile(placeholder), whole);
    }
    std::string mine = whole + "and a viewer of my own";
    WriteHostFile(placeholder, mine);
    Start("c=" + c_);
    EXPECT_EQ(ReadHostFile(placeholder), mine);
}

// A first start on a full disk makes its files whole or not at all, says which it could not
// make, and the next start with room makes them.
TEST_F(ProgramFilesTest, AFirstStartOnAFullDiskMakesItsFilesWholeOrNotAtAll) {
    Install(root_ + "/inst/bin", root_ + "/inst/share/mirevo");
    std::string sample = ReadHostFile(root_ + "/inst/share/mirevo/NuvWin.ini");
    std::string disk = root_ + "/disk";
    ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a small file system cannot be mounted here: " << std::strerror(errno);
    struct Unmount {
        std::string path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount{disk};
    std::string c = disk + "/c", filler = disk + "/filler";
    ASSERT_EQ(mkdir(c.c_str(), 0755), 0);
    int fd = open(filler.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    std::string block(4096, 'x');
    while (write(fd, block.data(), block.size()) > 0) {
    }
    close(fd);

    testing::internal::CaptureStderr();
    Start("c=" + c);
    std::string said = testing::internal::GetCapturedStderr();
    for (const char* name : {"WINHELP.EXE", "NuvWin.ini"}) {
        std::string path = c + "/windows/" + name;
        EXPECT_FALSE(HostExists(path)) << path << ": " << ReadHostFile(path).size() << " bytes";
        EXPECT_NE(said.find(path + ": No space left on device"), std::string::npos) << said;
    }
    EXPECT_EQ(WindowsFolder(c), (std::vector<std::string>{"system"}))
        << "no temporary file is left";

    unlink(filler.c_str());
    Start("c=" + c);
    EXPECT_GT(ReadHostFile(c + "/windows/WINHELP.EXE").size(), 100u);
    EXPECT_EQ(ReadHostFile(c + "/windows/NuvWin.ini"), sample);
}

} // namespace
