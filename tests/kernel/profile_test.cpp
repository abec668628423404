// Profile files: the platform's reading and writing rules, writes that survive a kill and a
// second writer, and the files that are not profiles: named pipes, devices, links out of the
// drives, files too large, temporary files of writers gone.
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <functional>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "kernel/faults.h"
#include "kernel_fixture.h"
#include "user/help_file.h"
#include "win16.h"

namespace {

// Comments, blank lines, odd spacing and a CP932 value whose trail byte is ']' or '\'.
const char kSample[] = "; settings of the suite\r\n"
                       "[Nuv Directory]\r\n"
                       "PGM = D:\\Suite\\Bin  \r\n"
                       "res=c:\\suite\\\r\n"
                       "\r\n"
                       "[NUV TEXT COLOR]\r\n"
                       "R=255\r\n"
                       "Name=表ソ\r\n"
                       "[Empty]\r\n"
                       "\r\n"
                       "[Nuv CurDir]\r\n"
                       "DEFDIR=d:\\data";

class ProfileTest : public DriveFixture {
  protected:
    void SetUp() override {
        DriveFixture::SetUp();
        file_ = d_ + "/suite.ini";
    }
    std::string file_;
};

std::string Get(const char* section, const char* key, const char* def, int size, const char* file,
                int* count = nullptr) {
    std::vector<char> buf(size + 8, 'Z');
    int n = GetPrivateProfileString(section, key, def, buf.data(), size, file);
    if (count) *count = n;
    EXPECT_EQ(buf[size], 'Z') << "wrote past the buffer";
    return std::string(buf.data(), n + (section && key ? 0 : 1)); // a list keeps its final zero
}

std::set<std::string> FolderNames(const std::string& dir) {
    std::set<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.insert(e->d_name);
        closedir(d);
    }
    return names;
}

// Runs `work` in a child process with 512 MiB of address space (unlimited under the address
// sanitizer); true when it returns true
// within `seconds` (a call blocked for ever, or a read without end, makes it false).
bool FinishesWithin(int seconds, const std::function<bool()>& work) {
    pid_t child = fork();
    if (child == 0) {
#if !defined(__SANITIZE_ADDRESS__) // the sanitizer's shadow memory needs the address space
        struct rlimit limit = {512u << 20, 512u << 20};
        setrlimit(RLIMIT_AS, &limit);
#endif
        alarm(seconds);
        bool done = false;
        try {
            done = work();
        } catch (...) { // out of memory: a read without bound
        }
        _exit(done ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

// Any of the three line endings ends a line: CR LF, LF, or CR alone.
TEST_F(ProfileTest, ReadRules) {
    struct Case {
        const char* section;
        const char* key;
        const char* def;
        int size;
        std::string expected;
    } cases[] = {
        {"nuv directory", "pgm", "", 145, "D:\\Suite\\Bin"}, // case and blanks ignored
        {"NUV DIRECTORY", "RES", "", 145, "c:\\suite\\"},
        {"Nuv Text Color", "name", "", 145, "表ソ"},
        {"Nuv CurDir", "DEFDIR", "", 145, "d:\\data"}, // last line without a line ending
        {"Nuv Directory", "TMP", "", 145, ""},         // absent key: the default
        {"Nowhere", "R", "dflt", 145, "dflt"},         // absent section: the default
        {"NUV TEXT COLOR", "R", "", 3, "25"},          // cut to the buffer
        {"NUV TEXT COLOR", "R", nullptr, 145, "255"},
        {"Nowhere", "R", nullptr, 145, ""},
    };
    for (const char* eol : {"\r\n", "\n", "\r"}) {
        std::string text = kSample;
        for (size_t at = 0; (at = text.find("\r\n", at)) != std::string::npos; at += strlen(eol))
            text.replace(at, 2, eol);
        WriteHostFile(file_, text);
        for (const auto& c : cases) {
            int n;
            std::string got = Get(c.section, c.key, c.def, c.size, "d:\\SUITE.INI", &n);
            EXPECT_EQ(got, c.expected) << c.section << "/" << c.key << " " << strlen(eol);
            EXPECT_EQ(n, static_cast<int>(c.expected.size()));
        }
    }
}

TEST_F(ProfileTest, NullKeyListsKeysAndTheSectionProbe) {
    WriteHostFile(file_, kSample);
    int n;
    EXPECT_EQ(Get("NUV DIRECTORY", nullptr, "NO", 145, "d:\\suite.ini", &n),
              std::string("PGM\0res\0\0", 9));
    EXPECT_EQ(n, 8);
    // The probe reads the first key name; an absent section gives the default.
    char buf[145];
    GetPrivateProfileString("Nuv Directory", nullptr, "NO", buf, 145, "d:\\suite.ini");
    EXPECT_STREQ(buf, "PGM");
    GetPrivateProfileString("Nuv Missing", nullptr, "NO", buf, 145, "d:\\suite.ini");
    EXPECT_STREQ(buf, "NO");
    GetPrivateProfileString("Empty", nullptr, "NO", buf, 145, "d:\\suite.ini");
    EXPECT_STREQ(buf, ""); // present, without keys
    GetPrivateProfileString("Nuv Directory", nullptr, "NO", buf, 145, "d:\\absent.ini");
    EXPECT_STREQ(buf, "NO"); // a missing file reads as empty
    // The list of sections, and a list cut to a small buffer (the last two bytes zero).
    EXPECT_EQ(Get(nullptr, nullptr, "", 145, "d:\\suite.ini", &n),
              std::string("Nuv Directory\0NUV TEXT COLOR\0Empty\0Nuv CurDir\0\0", 47));
    EXPECT_EQ(Get("Nuv Directory", nullptr, "", 6, "d:\\suite.ini", &n), std::string("PGM\0\0", 5));
    EXPECT_EQ(n, 4);
}

TEST_F(ProfileTest, IntegersAndWinIni) {
    WriteHostFile(file_, kSample);
    EXPECT_EQ(GetPrivateProfileInt("NUV TEXT COLOR", "R", 7, "d:\\suite.ini"), 255u);
    EXPECT_EQ(GetPrivateProfileInt("NUV TEXT COLOR", "G", 7, "d:\\suite.ini"), 7u);
    EXPECT_EQ(GetPrivateProfileInt("NUV TEXT COLOR", "NAME", 7, "d:\\suite.ini"), 0u);
    EXPECT_TRUE(WriteProfileString("windows", "Beep", "yes"));
    EXPECT_EQ(ReadHostFile(c_ + "/windows/WIN.INI"), "[windows]\r\nBeep=yes\r\n");
    char buf[16];
    EXPECT_EQ(GetProfileString("Windows", "BEEP", "", buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "yes");
    EXPECT_EQ(GetProfileInt("windows", "none", 42), 42u);
}

TEST_F(ProfileTest, WriteRulesKeepEverythingElse) {
    struct Case {
        const char* what;
        const char* section;
        const char* key;
        const char* value;
        std::string before, after;
    } cases[] = {
        {"replace keeps the key's spelling and the rest", "nuv directory", "pgm", "e:\\x",
         "; c\r\n[Nuv Directory]\r\nPGM = old\r\nRES=r\r\n",
         "; c\r\n[Nuv Directory]\r\nPGM = e:\\x\r\nRES=r\r\n"},
        {"new key at the end of its section", "A", "New", "1", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n",
         "[A]\r\nx=1\r\nNew=1\r\n\r\n[B]\r\ny=2\r\n"},
        {"new section at the end of the file", "C", "k", "v", "[A]\r\nx=1\r\n",
         "[A]\r\nx=1\r\n\r\n[C]\r\nk=v\r\n"},
        {"file without a final line ending", "A", "y", "2", "[A]\r\nx=1", "[A]\r\nx=1\r\ny=2\r\n"},
        {"null value deletes the key", "A", "X", nullptr, "[A]\r\nx=1\r\ny=2\r\n",
         "[A]\r\ny=2\r\n"},
        {"null key deletes the section", "b", nullptr, nullptr,
         "[A]\r\nx=1\r\n[B]\r\ny=2\r\n; tail\r\n[C]\r\n", "[A]\r\nx=1\r\n[C]\r\n"},
        {"unix line endings stay", "A", "z", "3", "[A]\nx=1\n", "[A]\nx=1\nz=3\n"},
        {"carriage returns alone end lines", "A", "z", "3", "[A]\rx=1\r[B]\ry=2\r",
         "[A]\rx=1\rz=3\r[B]\ry=2\r"},
        {"a value between carriage returns", "b", "Y", "9", "[A]\rx=1\r[B]\ry=2\r; end",
         "[A]\rx=1\r[B]\ry=9\r; end"},
        {"a new section after carriage returns", "C", "k", "v", "[A]\rx=1\r",
         "[A]\rx=1\r\r[C]\rk=v\r"},
        {"mixed line ends stay", "A", "z", "3", "[A]\r\nx=1\ry=2\n[B]\r\n",
         "[A]\r\nx=1\ry=2\nz=3\r\n[B]\r\n"},
        {"CP932 bytes kept", "表", "キー", "値", "[表]\r\nx=ソ\r\n", "[表]\r\nx=ソ\r\nキー=値\r\n"},
        {"a line break cannot start a line of its own", "A", "x", "1\r\n[Evil]", "[A]\r\nx=0\r\n",
         "[A]\r\nx=1\r\n"},
    };
    for (const auto& c : cases) {
        WriteHostFile(file_, c.before);
        EXPECT_TRUE(WritePrivateProfileString(c.section, c.key, c.value, "D:\\Suite.ini"))
            << c.what;
        EXPECT_EQ(ReadHostFile(file_), c.after) << c.what;
    }
}

TEST_F(ProfileTest, MissingFileIsCreatedAndBareNamesLiveInTheWindowsDirectory) {
    EXPECT_TRUE(WritePrivateProfileString("NUV MIREVO", "ICON", "1", "Mirevo.ini"));
    EXPECT_EQ(ReadHostFile(c_ + "/windows/Mirevo.ini"), "[NUV MIREVO]\r\nICON=1\r\n");
    char buf[8];
    EXPECT_EQ(GetPrivateProfileString("nuv mirevo", "icon", "", buf, 8, "MIREVO.INI"), 1);
    // Deleting from a file that does not exist creates nothing.
    EXPECT_TRUE(WritePrivateProfileString("A", "b", nullptr, "d:\\none.ini"));
    EXPECT_FALSE(HostExists(d_ + "/none.ini"));
}

TEST_F(ProfileTest, UnwritableFileOrFolderReturnsZero) {
    WriteHostFile(file_, "[A]\r\nx=1\r\n");
    chmod(file_.c_str(), 0444);
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "2", "d:\\suite.ini"));
    EXPECT_EQ(ReadHostFile(file_), "[A]\r\nx=1\r\n");
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "2", "d:\\no such folder\\a.ini"));
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "2", "q:\\a.ini")); // no drive Q
}

TEST_F(ProfileTest, KillDuringWriteLeavesTheOldOrTheNewFile) {
    const std::string other = "; keep me\r\n[Other]\r\nk=v\r\n";
    WriteHostFile(file_, other + "[S]\r\nK=" + std::string(20000, '0') + "\r\n");
    for (int round = 0; round < 12; ++round) {
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (int i = 1;; ++i) {
                std::string v(20000, static_cast<char>('0' + i % 10));
                WritePrivateProfileString("S", "K", v.c_str(), "d:\\suite.ini");
            }
        }
        usleep(2000 + round * 1500);
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
        std::string now = ReadHostFile(file_);
        ASSERT_EQ(now.size(), other.size() + 7 + 20000 + 2) << "torn file in round " << round;
        // The next write clears what the killed writer left.
        ASSERT_TRUE(WritePrivateProfileString("Other", "k", "v", "d:\\suite.ini"));
        EXPECT_EQ(FolderNames(d_), std::set<std::string>{"suite.ini"}) << "round " << round;
        ASSERT_EQ(now.compare(0, other.size() + 7, other + "[S]\r\nK="), 0);
        char digit = now[other.size() + 7];
        EXPECT_EQ(now.substr(other.size() + 7), std::string(20000, digit) + "\r\n");
    }
}

TEST_F(ProfileTest, TwoWritersLoseNothing) {
    WriteHostFile(file_, "[Keep]\r\nz=1\r\n");
    pid_t kids[2];
    for (int w = 0; w < 2; ++w) {
        kids[w] = fork();
        ASSERT_GE(kids[w], 0);
        if (kids[w] == 0) {
            for (int i = 0; i < 60; ++i) {
                char key[16];
                wsprintf(key, "%c%d", 'A' + w, i);
                if (!WritePrivateProfileString(i % 2 ? "One" : "Two", key, key, "d:\\suite.ini"))
                    _exit(1);
            }
            _exit(0);
        }
    }
    for (pid_t k : kids) {
        int status = 0;
        waitpid(k, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    for (int w = 0; w < 2; ++w) {
        for (int i = 0; i < 60; ++i) {
            char key[16], buf[16];
            wsprintf(key, "%c%d", 'A' + w, i);
            GetPrivateProfileString(i % 2 ? "One" : "Two", key, "", buf, sizeof buf,
                                    "d:\\suite.ini");
            EXPECT_STREQ(buf, key);
        }
    }
    char buf[4];
    GetPrivateProfileString("Keep", "z", "", buf, sizeof buf, "d:\\suite.ini");
    EXPECT_STREQ(buf, "1");
}

// ---- Files that are not profiles ---------------------------------------------------------------

// A named pipe or a device in a profile's or help file's place is missing: nothing waits on it,
// nothing reads it without end, and a write does not replace it.
TEST_F(ProfileTest, PipesAndDevicesReadAsMissingWithoutWaiting) {
    ASSERT_EQ(mkfifo(file_.c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", (d_ + "/zero.ini").c_str()), 0);
    // z: holds the whole host, so the link to /dev/zero stays inside the drives.
    KernelSetDriveMap(("c=" + c_ + ";d=" + d_ + ";z=/").c_str());
    for (const char* name : {"d:\\suite.ini", "d:\\zero.ini"}) {
        EXPECT_TRUE(FinishesWithin(5,
                                   [&] {
                                       char buf[16];
                                       return GetPrivateProfileString("A", "x", "def", buf,
                                                                      sizeof buf, name) == 3 &&
                                              std::strcmp(buf, "def") == 0;
                                   }))
            << "read " << name;
        EXPECT_TRUE(FinishesWithin(5,
                                   [&] {
                                       OFSTRUCT of;
                                       return OpenFile(name, &of, OF_EXIST) == HFILE_ERROR &&
                                              of.nErrCode == 2 &&
                                              OpenFile(name, &of, OF_READ) == HFILE_ERROR &&
                                              _lopen(name, OF_READ) == -1;
                                   }))
            << "open " << name;
    }
    EXPECT_TRUE(FinishesWithin(5, [&] {
        OFSTRUCT of;
        return !WritePrivateProfileString("A", "x", "1", "d:\\suite.ini") &&
               OpenFile("d:\\suite.ini", &of, OF_CREATE) == HFILE_ERROR &&
               _lcreat("d:\\suite.ini", 0) == HFILE_ERROR;
    })) << "write";
    struct stat st;
    ASSERT_EQ(lstat(file_.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced";
    // The help file reader, given the pipe's host path.
    EXPECT_TRUE(FinishesWithin(5, [&] {
        HelpFile help;
        return !ReadHelpFile(file_.c_str(), &help);
    })) << "help file";
}

// A link whose target lies outside every drive's folder is refused as a path leaving its drive
// is: reads find nothing, writes fail, and the file outside is never touched. Links within the
// drives keep working.
TEST_F(ProfileTest, LinksOutOfTheDrivesAreRefusedLinksWithinWork) {
    ScopedTempDir outside;
    const std::string victim = outside.path + "/victim.ini", bytes = "[A]\r\nx=outside\r\n";
    WriteHostFile(victim, bytes);
    ASSERT_EQ(symlink(victim.c_str(), file_.c_str()), 0);
    ASSERT_EQ(symlink(outside.path.c_str(), (d_ + "/out").c_str()), 0);
    ASSERT_EQ(symlink((outside.path + "/new.ini").c_str(), (d_ + "/dangling.ini").c_str()), 0);
    for (const char* name : {"d:\\suite.ini", "d:\\out\\victim.ini", "d:\\dangling.ini"}) {
        EXPECT_EQ(Get("A", "x", "none", 16, name), "none") << name;
        EXPECT_FALSE(WritePrivateProfileString("A", "x", "changed", name)) << name;
        OFSTRUCT of;
        EXPECT_EQ(OpenFile(name, &of, OF_EXIST), HFILE_ERROR) << name;
        EXPECT_EQ(of.nErrCode, 3u) << name;
        EXPECT_EQ(OpenFile(name, &of, OF_CREATE), HFILE_ERROR) << name;
        EXPECT_EQ(_lcreat(name, 0), HFILE_ERROR) << name;
        EXPECT_EQ(_lopen(name, OF_READ), HFILE_ERROR) << name;
        EXPECT_FALSE(DosRenameFile(name, "d:\\moved.ini")) << name;
    }
    WriteHostFile(d_ + "/mine.ini", "[A]\r\nx=mine\r\n");
    EXPECT_FALSE(DosRenameFile("d:\\mine.ini", "d:\\out\\mine.ini"));
    EXPECT_EQ(ReadHostFile(victim), bytes);
    EXPECT_EQ(FolderNames(outside.path), std::set<std::string>{"victim.ini"});

    // Within the drives: c:\linked.ini names d:\mine.ini, and a write goes to that file.
    ASSERT_EQ(symlink((d_ + "/mine.ini").c_str(), (c_ + "/linked.ini").c_str()), 0);
    EXPECT_EQ(Get("A", "x", "", 16, "c:\\linked.ini"), "mine");
    EXPECT_TRUE(WritePrivateProfileString("A", "y", "2", "c:\\linked.ini"));
    EXPECT_EQ(ReadHostFile(d_ + "/mine.ini"), "[A]\r\nx=mine\r\ny=2\r\n");
    struct stat st;
    ASSERT_EQ(lstat((c_ + "/linked.ini").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    OFSTRUCT of;
    HFILE f = OpenFile("c:\\linked.ini", &of, OF_READ);
    EXPECT_NE(f, HFILE_ERROR);
    _lclose(f);
}

// Above 16 MiB a profile is unreadable (one line on standard error names it); at the bound it is
// read. A device behind the name is never read at all.
TEST_F(ProfileTest, AProfileAboveSixteenMebibytesIsNotRead) {
    const off_t bound = 16 << 20;
    const std::string head = "[A]\r\nx=1\r\n";
    WriteHostFile(file_, head);
    ASSERT_EQ(truncate(file_.c_str(), bound), 0);
    EXPECT_EQ(Get("A", "x", "", 16, "d:\\suite.ini"), "1");
    ASSERT_EQ(truncate(file_.c_str(), bound + 1), 0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(Get("A", "x", "none", 16, "d:\\suite.ini"), "none");
    EXPECT_EQ(Get("A", "x", "none", 16, "d:\\suite.ini"), "none");
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "2", "d:\\suite.ini"));
    std::string said = testing::internal::GetCapturedStderr();
    struct stat st;
    ASSERT_EQ(stat(file_.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, bound + 1); // the write left it alone
    // Named once for the reads (the file unchanged) and once for the write.
    size_t lines = 0;
    for (size_t at = said.find(file_); at != std::string::npos; at = said.find(file_, at + 1))
        ++lines;
    EXPECT_EQ(lines, 2u) << said;
    EXPECT_NE(said.find("16 MiB"), std::string::npos) << said;
}

// A file read once is not read again while it is unchanged; a change by anyone (in place, by
// another process, two writes of this process in a row) is seen at the next read.
TEST_F(ProfileTest, AnUnchangedProfileIsReadOnce) {
    WriteHostFile(file_, "[A]\r\nx=1\r\n");
    // Written long ago, as a profile is at start-up.
    struct timespec old[2] = {{1700000000, 5}, {1700000000, 5}};
    ASSERT_EQ(utimensat(AT_FDCWD, file_.c_str(), old, 0), 0);
    EXPECT_EQ(Get("A", "x", "", 16, "d:\\suite.ini"), "1");
    KernelFaultPlan reads;
    reads.failReads = true;
    KernelSetFaults(reads);
    EXPECT_EQ(Get("A", "x", "", 16, "d:\\suite.ini"), "1") << "read again";
    KernelClearFaults();
    // Changed in place, the same size, the time one nanosecond later.
    int fd = open(file_.c_str(), O_WRONLY);
    ASSERT_EQ(pwrite(fd, "2", 1, 7), 1);
    close(fd);
    struct timespec later[2] = {{1700000000, 6}, {1700000000, 6}};
    ASSERT_EQ(utimensat(AT_FDCWD, file_.c_str(), later, 0), 0);
    EXPECT_EQ(Get("A", "x", "", 16, "d:\\suite.ini"), "2");
    // Two writes of this process within one tick of the clock.
    for (const char* v : {"3", "4"}) {
        ASSERT_TRUE(WritePrivateProfileString("A", "x", v, "d:\\suite.ini"));
        EXPECT_EQ(Get("A", "x", "", 16, "d:\\suite.ini"), v);
    }
    // Another process's write.
    pid_t child = fork();
    if (child == 0) _exit(WritePrivateProfileString("A", "x", "5", "d:\\suite.ini") ? 0 : 1);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(Get("A", "x", "", 16, "d:\\suite.ini"), "5");
}

// Temporary files whose writer was killed are removed by the next write, and only they: a name
// that is not exactly of the writer's pattern, a live writer's file, a link or a folder stay.
TEST_F(ProfileTest, TheNextWriteRemovesTheTemporaryFilesOfWritersGone) {
    WriteHostFile(file_, "[A]\r\nx=1\r\n");
    const std::string gone = std::to_string(GonePid()), live = std::to_string(getppid());
    const std::vector<std::string> leftovers = {
        ".suite.ini." + gone + ".abc123", "..suite.ini." + gone + ".abc123." + gone + ".zz9999"};
    const std::vector<std::string> kept = {
        ".suite.ini." + live + ".abc123",  ".suite.ini." + gone + ".abc12",
        ".suite.ini." + gone + ".ABC123",  ".suite.ini.a1b2c3",
        ".other.ini." + gone + ".abc123",  "x.suite.ini." + gone + ".abc123",
        ".suite.ini.0" + gone + ".abc123", ".suite.ini." + gone + ".abc123.bak"};
    for (const auto& name : leftovers)
        WriteHostFile(d_ + "/" + name, "left");
    for (const auto& name : kept)
        WriteHostFile(d_ + "/" + name, "kept");
    const std::string folder = ".suite.ini." + gone + ".dir000",
                      link = ".suite.ini." + gone + ".lnk000";
    mkdir((d_ + "/" + folder).c_str(), 0755);
    ASSERT_EQ(symlink("suite.ini", (d_ + "/" + link).c_str()), 0);
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "2", "d:\\suite.ini"));
    std::set<std::string> expected(kept.begin(), kept.end());
    expected.insert({"suite.ini", folder, link});
    EXPECT_EQ(FolderNames(d_), expected);
}

// A new file of its own name beside a profile: hidden, carrying the process id, never one that
// exists.
TEST_F(ProfileTest, TemporaryFilesAreNewFilesOfTheirOwnName) {
    char first[OFS_MAXPATHNAME], second[OFS_MAXPATHNAME];
    HFILE a = DosCreateTempFile("d:\\suite.ini", first, sizeof first);
    HFILE b = DosCreateTempFile("d:\\suite.ini", second, sizeof second);
    ASSERT_NE(a, HFILE_ERROR);
    ASSERT_NE(b, HFILE_ERROR);
    EXPECT_STRNE(first, second);
    std::string prefix = "D:\\.suite.ini." + std::to_string(getpid()) + ".";
    EXPECT_EQ(std::string(first).substr(0, prefix.size()), prefix);
    EXPECT_EQ(std::strlen(first), prefix.size() + 6);
    EXPECT_EQ(_lwrite(a, "[A]\r\n", 5), 5u);
    _lclose(a);
    _lclose(b);
    EXPECT_EQ(ReadHostFile(d_ + "/" + (first + 3)), "[A]\r\n");
    char tiny[8];
    EXPECT_EQ(DosCreateTempFile("d:\\suite.ini", tiny, sizeof tiny), HFILE_ERROR);
    EXPECT_EQ(DosCreateTempFile("d:\\no folder\\suite.ini", first, sizeof first), HFILE_ERROR);
}
