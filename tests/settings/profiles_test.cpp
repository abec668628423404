// Which files are the own and the suite profile, and the section probe behind the choice.
#include "settings/profiles.h"

#include "base/program.h"
#include "settings_fixture.h"

namespace {

// Checks the order in which LocateProfiles settles on its two files. Locate makes the directory
// current, keeps the returned suite profile in suite, and the own profile is read from
// AppState.ownProfile. An own profile that exists wins over the standard one, with or without the
// marker section. The letter case of a result tells the routes apart: names as written for a file
// taken directly from the start directory, lower case for one found by the search.
class LocateProfilesTest : public SettingsTest {
  protected:
    std::string suite;
    void Locate(const char* directory) {
        Enter(directory);
        suite = LocateProfiles(MODULE_NAME, directory);
    }
};

TEST_F(LocateProfilesTest, OwnProfileWithTheMarkerIsBoth) {
    Write("c:\\tools\\Mirevo.ini", kMarker);
    Locate("c:\\tools\\");
    EXPECT_EQ(suite, "c:\\tools\\Mirevo.ini");
    EXPECT_STREQ(AppState.ownProfile, "c:\\tools\\Mirevo.ini");
}

TEST_F(LocateProfilesTest, OwnProfileFoundByTheSearchIsBothInLowerCase) {
    // Write creates just c:\windows here, and Enter fails the test if c:\tools does not exist.
    MakeDirectory("c:\\tools");
    Write("c:\\windows\\Mirevo.ini", "[Nuv DefView]\r\nTimeOnry=yes\r\n");
    Locate("c:\\tools\\");
    EXPECT_EQ(suite, "c:\\windows\\mirevo.ini");
    EXPECT_STREQ(AppState.ownProfile, "c:\\windows\\mirevo.ini");
}

TEST_F(LocateProfilesTest, OwnProfileWithoutTheMarkerInTheStartDirectoryIsFoundAgain) {
    Write("c:\\tools\\Mirevo.ini", "[Nuv DefView]\r\nTimeOnry=yes\r\n");
    // This file would qualify as the suite profile by its marker, so the result shows that the own
    // profile comes first.
    Write("c:\\tools\\NuvWin.ini", kMarker);
    Locate("c:\\tools\\");
    EXPECT_EQ(suite, "c:\\tools\\mirevo.ini");
    EXPECT_STREQ(AppState.ownProfile, "c:\\tools\\mirevo.ini");
}

TEST_F(LocateProfilesTest, StandardProfileWithTheMarkerInTheStartDirectory) {
    Write("c:\\tools\\NuvWin.ini", kMarker);
    Locate("c:\\tools\\");
    EXPECT_EQ(suite, "c:\\tools\\NuvWin.ini");
    EXPECT_STREQ(AppState.ownProfile, "c:\\tools\\Mirevo.ini");
}

TEST_F(LocateProfilesTest, NeitherGivesTheBareStandardName) {
    Write("c:\\tools\\NuvWin.ini", "[NUV MIREVO]\r\nMN=60\r\n"); // no marker section
    Locate("c:\\tools\\");
    EXPECT_EQ(suite, "NuvWin.ini");
    EXPECT_STREQ(AppState.ownProfile, "c:\\tools\\Mirevo.ini");
}

TEST_F(LocateProfilesTest, AMarkerSectionWhoseFirstKeyIsNamedNoCountsAsAbsent) {
    for (const char* key : {"NO", "no", "No"}) {
        Write("c:\\tools\\NuvWin.ini", std::string("[Nuv Directory]\r\n") + key + "=x\r\n");
        Locate("c:\\tools\\");
        EXPECT_EQ(suite, "NuvWin.ini") << key;
    }
    // NOT begins with NO yet counts as present, so the whole key name is compared. The section
    // name matches in any letter case.
    Write("c:\\tools\\NuvWin.ini", "[nuv directory]\r\nNOT=x\r\n");
    Locate("c:\\tools\\");
    EXPECT_EQ(suite, "c:\\tools\\NuvWin.ini");
}

} // namespace
