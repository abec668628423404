// The start directory, the suite's directory set and the default directory.
#include "settings/directories.h"

#include "case_name.h"
#include "settings/profiles.h"
#include "settings_fixture.h"

namespace {

// Checks how directory texts become the program's directories: lower case, closed by a backslash,
// and replaced by the start directory when a key is missing or empty. Start makes a directory
// current, reads it back into AppState.startDirectory and stores the command line. It has to run
// before ReadSuiteDirectories, whose results depend on both.
class DirectoriesTest : public SettingsTest {
  protected:
    void Start(const char* directory, const char* commandLine = "") {
        Enter(directory);
        GetStartDirectory(AppState.startDirectory);
        lstrcpy(AppState.commandLine, commandLine);
    }
};

TEST_F(DirectoriesTest, StartDirectoryIsLowerCaseWithABackslash) {
    MakeDirectory("d:\\TOOLS\\Bin");
    Start("d:\\");
    EXPECT_STREQ(AppState.startDirectory, "d:\\");
    Start("d:\\tools\\bin");
    EXPECT_STREQ(AppState.startDirectory, "d:\\tools\\bin\\");
}

TEST_F(DirectoriesTest, SuiteDirectoriesAreNormalizedAndDefaultToTheStartDirectory) {
    MakeDirectory("c:\\tools");
    // The keys fill fixed places: PGM 0, RES 1, FIL 2, DAT 5, DOC 7. The second byte of 表 is 5C,
    // so a test of the last byte alone would take that path as already closed.
    Write("c:\\tools\\NuvWin.ini", "[Nuv Directory]\r\nPGM=D:\\Suite\\Bin\r\nFIL=c:\\suite\\\r\n"
                                   "DAT=c:\\表\r\nDOC=\r\n");
    Start("c:\\tools");
    ReadSuiteDirectories("c:\\tools\\NuvWin.ini");
    EXPECT_STREQ(suiteDirectories[0], "d:\\suite\\bin\\");
    EXPECT_STREQ(suiteDirectories[1], "c:\\tools\\"); // no RES key
    EXPECT_STREQ(suiteDirectories[2], "c:\\suite\\");
    EXPECT_STREQ(suiteDirectories[5], "c:\\表\\");
    EXPECT_STREQ(suiteDirectories[7], "c:\\tools\\"); // empty: not set
}

TEST_F(DirectoriesTest, AValueTooLongForItsBackslashIsCutNotOverrun) {
    MakeDirectory("c:\\tools");
    std::string longPath = "c:\\" + std::string(141, 'x'); // 144 bytes, the most a read gives
    Write("c:\\tools\\NuvWin.ini", "[Nuv Directory]\r\nTMP=" + longPath + "\r\n");
    Start("c:\\tools");
    ReadSuiteDirectories("c:\\tools\\NuvWin.ini");
    // The first 143 bytes are kept and the backslash takes the place of the last x, so the length
    // stays at 144.
    EXPECT_EQ(std::string(suiteDirectories[4]), longPath.substr(0, 143) + "\\");
}

struct DefaultDirectoryCase {
    const char* name;
    const char* defdir;
    const char* commandLine;
    const char* current; // afterwards
    const char* start;   // startDirectory afterwards
};

class DefaultDirectoryTest : public DirectoriesTest,
                             public ::testing::WithParamInterface<DefaultDirectoryCase> {};

TEST_P(DefaultDirectoryTest, BecomesCurrentOnlyWhenItCan) {
    const DefaultDirectoryCase& c = GetParam();
    MakeDirectory("c:\\tools");
    // The folder is made as Data while the cases ask for DATA and data, so finding it must not
    // depend on letter case.
    MakeDirectory("d:\\Data");
    Write("c:\\tools\\NuvWin.ini", std::string("[Nuv CurDir]\r\nDEFDIR=") + c.defdir + "\r\n");
    Start("c:\\tools", c.commandLine);
    ReadSuiteDirectories("c:\\tools\\NuvWin.ini");
    EXPECT_EQ(Current(), c.current);
    EXPECT_STREQ(AppState.startDirectory, c.start);
}

// A default directory that is refused leaves both values at c:\tools\. In MissingFolder drive d:
// does exist, so the result also shows that the drive is c: again afterwards. NoDriveLetter is
// refused although d:\data exists.
INSTANTIATE_TEST_SUITE_P(
    Cases, DefaultDirectoryTest,
    ::testing::Values(
        DefaultDirectoryCase{"Present", "D:\\DATA", "", "d:\\data\\", "d:\\data\\"},
        DefaultDirectoryCase{"WithCommandLine", "d:\\data", "x.txt", "c:\\tools\\", "c:\\tools\\"},
        DefaultDirectoryCase{"MissingDrive", "q:\\data", "", "c:\\tools\\", "c:\\tools\\"},
        DefaultDirectoryCase{"MissingFolder", "d:\\missing", "", "c:\\tools\\", "c:\\tools\\"},
        DefaultDirectoryCase{"NoDriveLetter", "\\data", "", "c:\\tools\\", "c:\\tools\\"},
        DefaultDirectoryCase{"RootOfADrive", "d:\\", "", "d:\\", "d:\\"},
        DefaultDirectoryCase{"Empty", "", "", "c:\\tools\\", "c:\\tools\\"}),
    CaseName());

TEST_F(DirectoriesTest, ChangeToDirectoryKeepsTheDriveWhenTheDirectoryIsMissing) {
    MakeDirectory("c:\\tools");
    MakeDirectory("d:\\data");
    Start("c:\\tools");
    EXPECT_EQ(ChangeToDirectory("d:\\missing"), 1);
    EXPECT_EQ(DosGetCurrentDrive(), 3); // the new drive stays; the caller goes back itself
    // Drive q: is not in the fixture's map, so the current drive stays 3, which is d: when a:
    // counts as 0.
    EXPECT_EQ(ChangeToDirectory("q:\\"), 1);
    EXPECT_EQ(DosGetCurrentDrive(), 3);
    EXPECT_EQ(ChangeToDirectory("d:\\data\\"), 0);
    EXPECT_EQ(Current(), "d:\\data\\");
}

} // namespace
