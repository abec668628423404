// Strange profiles, settings and help files, each with the result it must give: the value that
// is read, the setting the program ends up with, and no byte of the file lost by a later write.
#include <iostream>
#include <random>

#include "fonts/clockfonts.h"
#include "settings/directories.h"
#include "settings/messages.h"
#include "settings/profiles.h"
#include "settings/settings_fixture.h"

namespace {

// Damaged or extreme profiles and help files are written to the test's drive C, then read back
// through the same profile, font, directory and help calls the program makes. Each test writes its
// file first, runs one loader or writer, and compares the value read, the program state or the
// recorded message boxes. The tests share global state such as AppState and shownBoxes, so the
// fixture sets the start directory before each one and a loop restores what an earlier round could
// have changed.
const char* kProfile = "c:\\tools\\NuvWin.ini";

class BadInputTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        StartInTools();
        GetStartDirectory(AppState.startDirectory);
    }
    // A missing key comes back as an empty string, so an expected "" also covers a profile without
    // the section. The buffer cuts a longer value to PATH_SIZE - 1 characters.
    std::string Value(const char* section, const char* key) {
        char buffer[PATH_SIZE];
        ReadProfileValue(section, key, buffer, kProfile);
        return buffer;
    }
};

std::string BinaryBytes() {
    // The fixed seed gives the same 4096 bytes on every run, so a failure can be repeated.
    std::mt19937 random(12);
    std::string bytes;
    for (int i = 0; i < 4096; ++i)
        bytes += static_cast<char>(random() & 0xFF);
    return bytes;
}

// The wanted section comes last, so a lookup has to get past all 10,000 others to find it.
std::string ManySections() {
    std::string text;
    for (int i = 0; i < 10000; ++i)
        text += "[S" + std::to_string(i) + "]\r\nk=" + std::to_string(i) + "\r\n";
    return text + "[Nuv Font]\r\nHEIGHT=20\r\n";
}

TEST_F(BadInputTest, StrangeProfilesReadAsTheRulesSayAndAWriteKeepsEveryByte) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string height;   // HEIGHT of [Nuv Font] as read
        std::string faceName; // FACENAME of [Nuv Font] as read
    };
    const std::string longLine(1 << 20, 'x');
    // The NUL case passes its length, 38, because a string built from the bare literal would stop
    // at the first NUL. Its literal is split after \0 so that the following 0 is not read as part
    // of the octal escape.
    const Case cases[] = {
        {"binary bytes", BinaryBytes(), "", ""},
        {"a 1 MiB line", "[Nuv Font]\r\nFACENAME=" + longLine + "\r\nHEIGHT=20\r\n", "20",
         std::string(PATH_SIZE - 1, 'x')},
        {"NUL bytes",
         std::string("[Nuv Font]\r\nFACE\0NAME=a\r\nHEIGHT=2\0"
                     "0\r\n\0",
                     38),
         "2", ""},
        {"a lone lead byte ending a value", "[Nuv Font]\r\nFACENAME=ab\x81\r\nHEIGHT=20\r\n", "20",
         "ab\x81"},
        {"CR-only line ends", "[Nuv Font]\rHEIGHT=20\rFACENAME=Mincho\r", "20", "Mincho"},
        {"mixed line ends", "[Nuv Font]\rHEIGHT=20\r\nFACENAME=Mincho\n", "20", "Mincho"},
        {"LF-only line ends", "[Nuv Font]\nHEIGHT=20\nFACENAME=Mincho\n", "20", "Mincho"},
        {"no final newline", "[Nuv Font]\r\nFACENAME=Mincho\r\nHEIGHT=20", "20", "Mincho"},
        {"10,000 sections", ManySections(), "20", ""},
    };
    for (const Case& c : cases) {
        Write(kProfile, c.bytes);
        EXPECT_EQ(Value("Nuv Font", "HEIGHT"), c.height) << c.name;
        EXPECT_EQ(Value("Nuv Font", "FACENAME"), c.faceName) << c.name;
        char list[PATH_SIZE];
        int n = GetPrivateProfileString(nullptr, nullptr, "", list, PATH_SIZE, kProfile);
        // A list of section names ends with two NULs, so even a cut list leaves two bytes of the
        // buffer uncounted.
        EXPECT_LE(n, PATH_SIZE - 2) << c.name;
        // A new key: the old bytes stay in place around the one line added.
        ASSERT_TRUE(WritePrivateProfileString("Nuv Font", "HEIGHT1", "30", kProfile)) << c.name;
        std::string after = Read(kProfile);
        // Skips the prefix both versions share; what remains of the old bytes must then be the end
        // of the new file. This holds even if the added line starts like the text after it: with
        // HEIGHT1=30 put before HEIGHT=20, the prefix runs on through HEIGHT and the tail starts
        // at =20.
        size_t same = 0;
        while (same < c.bytes.size() && after[same] == c.bytes[same])
            ++same;
        std::string tail = c.bytes.substr(same);
        EXPECT_EQ(after.compare(after.size() - tail.size(), tail.size(), tail), 0) << c.name;
        // HEIGHT1=30 with its line end takes 12 bytes and a new [Nuv Font] line another 12, which
        // leaves 6 for closing an unfinished line. The subtraction is unsigned, so a shorter file
        // would fail here too.
        EXPECT_LE(after.size() - c.bytes.size(), 30u) << c.name;
        EXPECT_EQ(Value("Nuv Font", "HEIGHT1"), "30") << c.name;
    }
}

TEST_F(BadInputTest, HugeHeightAndLongFaceNameStillGiveAUsableFont) {
    std::string face(300, 'F');
    // Both names are 300 bytes long. The second starts with a double-byte character whose trail
    // byte, 5C, is also the backslash.
    Write(kProfile, "[Nuv Font]\r\nFACENAME=" + face +
                        "\r\nHEIGHT=99999999999\r\nFACENAME1=\x95\x5C" + std::string(298, 'G') +
                        "\r\nHEIGHT1=-99999999999\r\n");
    LoadClockFonts(0, kProfile, 500, "Nuv Font");
    // 99999999999 saturates to 2147483647, whose low 16 bits are -1; the face is cut to its
    // field on a character boundary.
    for (LOGFONT* font : {&AppState.faceFont, &AppState.iconFont}) {
        EXPECT_LT(strlen(font->lfFaceName), sizeof font->lfFaceName);
        HFONT made = CreateFontIndirect(font);
        ASSERT_NE(made, 0);
        HDC dc = CreateCompatibleDC(0);
        HGDIOBJ old = SelectObject(dc, made);
        TEXTMETRIC metrics;
        ASSERT_TRUE(GetTextMetrics(dc, &metrics));
        EXPECT_GT(metrics.tmHeight, 0);
        EXPECT_LE(metrics.tmHeight, 600);
        // The font has to be out of the device context before it is deleted.
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(made);
    }
    // The two-byte character must survive whole, its 5C not taken for a separator or an escape.
    EXPECT_EQ(strncmp(AppState.iconFont.lfFaceName, "\x95\x5CGG", 4), 0);
}

TEST_F(BadInputTest, DefaultDirectoriesOutsideTheDrivesLeaveTheStartDirectory) {
    const std::string defdirs[] = {
        "c:\\..\\..\\..\\..\\etc",      // .. beyond the drive's root
        "q:\\data",                     // no drive q: in the map
        "c:\\" + std::string(397, 'a'), // 400 bytes
    };
    for (const std::string& defdir : defdirs) {
        Write(kProfile, "[Nuv CurDir]\r\nDEFDIR=" + defdir + "\r\n");
        // Put back for each value, so that a directory accepted in one round cannot carry over
        // into the next.
        lstrcpy(AppState.startDirectory, "c:\\tools\\");
        AppState.commandLine[0] = 0;
        ReadSuiteDirectories(kProfile);
        EXPECT_STREQ(AppState.startDirectory, "c:\\tools\\") << defdir.substr(0, 40);
        EXPECT_EQ(Current(), "c:\\tools\\") << defdir.substr(0, 40);
        for (const auto& slot : suiteDirectories)
            EXPECT_LT(strlen(slot), size_t(PATH_SIZE));
    }
}

TEST_F(BadInputTest, AHelpFileOfGarbageIsAHelpKeyThatCannotBeFound) {
    Write("c:\\windows\\WINHELP.EXE", "");
    Write("c:\\tools\\Mirevo.hlp", BinaryBytes());
    LocateHelpFile("Mirevo.hlp");
    // The result is 1 although the topic cannot be shown; the failure is seen only in the message
    // box. A null key is reported there as "Help Index".
    EXPECT_EQ(ShowHelp(0, nullptr), 1);
    EXPECT_EQ(ShowHelp(0, "機能概要"), 1);
    ASSERT_EQ(shownBoxes.size(), 2u);
    EXPECT_NE(shownBoxes[0].text.find("Help Index"), std::string::npos);
    EXPECT_NE(shownBoxes[1].text.find("機能概要"), std::string::npos);
    CloseHelp(0);
}

} // namespace

namespace {

TEST_F(BadInputTest, ALastLineEndedByABareCarriageReturnKeepsItsValueAfterAWrite) {
    // The reader takes that return for the line's end, as every lone one; a write's new line
    // starts after it.
    for (const char* section : {"Nuv DefView", "Nuv Font"}) {
        // The first round adds a key to the section that the bare return ends, the second needs a
        // section the file does not have yet.
        Write(kProfile, "[Nuv DefView]\r\nTimeOnry=no\r");
        ASSERT_TRUE(WritePrivateProfileString(section, "HEIGHT", "20", kProfile));
        EXPECT_EQ(Value("Nuv DefView", "TimeOnry"), "no") << section;
        EXPECT_EQ(Value(section, "HEIGHT"), "20") << section;
    }
}

} // namespace
