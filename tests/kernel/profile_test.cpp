// Profile files: the platform's reading and writing rules, and writes that survive a kill and a
// second writer.
#include <csignal>
#include <cstring>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "kernel_fixture.h"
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

} // namespace

TEST_F(ProfileTest, ReadRules) {
    WriteHostFile(file_, kSample);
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
    for (const auto& c : cases) {
        int n;
        std::string got = Get(c.section, c.key, c.def, c.size, "d:\\SUITE.INI", &n);
        EXPECT_EQ(got, c.expected) << c.section << "/" << c.key;
        EXPECT_EQ(n, static_cast<int>(c.expected.size()));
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
