// The catalogue's rules for values as read: the default view, the popup period, the switches,
// the colour components.
#include "settings/catalogue.h"

#include "settings/profiles.h"
#include "settings_fixture.h"

namespace {

// Checks how the text of a profile turns into program settings. A test writes its text to
// c:\suite.ini through Profile, calls one of the readers on that file, and compares the returned
// value or the AppState fields that ReadDefaultView fills. The last test goes the other way: it
// writes through WriteOwnSetting to the file that AppState.ownProfile names.
class CatalogueTest : public SettingsTest {
  protected:
    const char* file = "c:\\suite.ini";
    void Profile(const std::string& text) { Write(file, text); }
};

TEST_F(CatalogueTest, DefaultViewFromAnEmptyProfile) {
    Profile("");
    ReadDefaultView(file);
    EXPECT_EQ(AppState.smartIconsShown, 1);
    for (int16_t value :
         {AppState.savedX, AppState.savedY, AppState.savedWidth, AppState.savedHeight,
          AppState.windowX, AppState.windowY, AppState.windowWidth, AppState.windowHeight})
        EXPECT_EQ(value, NOT_SET);
}

TEST_F(CatalogueTest, DefaultViewGeometryKeys) {
    // YP shows the wrap to 16 bits: 40000 - 65536 = -25536. One read fills the saved and the
    // window fields alike, so XS=100 arrives in both savedX and windowX.
    Profile("[Nuv DefView]\r\nXS=100\r\nYS=\r\nXP=-32768\r\nYP=40000\r\n");
    ReadDefaultView(file);
    EXPECT_EQ(AppState.savedX, 100);
    EXPECT_EQ(AppState.savedY, NOT_SET);     // empty
    EXPECT_EQ(AppState.savedWidth, NOT_SET); // -32768 is the same as not set
    EXPECT_EQ(AppState.savedHeight, -25536); // the low 16 bits
    EXPECT_EQ(AppState.windowX, 100);
    EXPECT_EQ(AppState.windowHeight, -25536);
}

// The comparison ignores case. An empty value, a missing key and even 0 leave the icons shown.
TEST_F(CatalogueTest, OnlyNoHidesTheSmartIcons) {
    struct {
        const char* line;
        BOOL shown;
    } cases[] = {{"SMART=NO", 0}, {"SMART=no", 0}, {"SMART=No", 0}, {"SMART=YES", 1},
                 {"SMART=0", 1},  {"SMART=", 1},   {"", 1}};
    for (const auto& c : cases) {
        Profile(std::string("[Nuv DefView]\r\n") + c.line + "\r\n");
        ReadDefaultView(file);
        EXPECT_EQ(AppState.smartIconsShown, c.shown) << c.line;
    }
}

// A missing or empty MN gives 30, but a value that is present and does not read as 30 gives 60, so
// 0, 15 and abc all end as 60. In " 30min" the leading blank and the trailing letters are ignored.
TEST_F(CatalogueTest, PopupMinuteIsThirtyOrSixty) {
    struct {
        const char* line;
        int16_t minute;
    } cases[] = {{"MN=30", 30},  {"MN=60", 60}, {"MN=15", 60}, {"MN=0", 60},
                 {"MN=abc", 60}, {"MN=", 30},   {"", 30},      {"MN= 30min", 30}};
    for (const auto& c : cases) {
        Profile(std::string("[NUV MIREVO]\r\n") + c.line + "\r\n");
        EXPECT_EQ(ReadPopupMinute(file), c.minute) << c.line;
    }
}

TEST_F(CatalogueTest, ViewSwitchesAreOnOnlyForYes) {
    struct {
        const char* line;
        BOOL on;
    } cases[] = {{"TimeOnry=yes", 1}, {"TimeOnry=YES", 1}, {"TimeOnry=1", 0},
                 {"TimeOnry=no", 0},  {"TimeOnry=", 0},    {"", 0}};
    for (const auto& c : cases) {
        Profile(std::string("[Nuv DefView]\r\n") + c.line + "\r\n");
        EXPECT_EQ(ReadSwitchSetting(SECTION_DEFVIEW, "TimeOnry", "yes", file), c.on) << c.line;
    }
}

// No range is applied: 300 and -1 come back unchanged. The default passed by the caller stands in
// for a missing key, as X shows with 255.
TEST_F(CatalogueTest, ColourComponentsAreStoredAsRead) {
    Profile("[NUV TEXT COLOR]\r\nR=300\r\nG=\r\nB=-1\r\n");
    EXPECT_EQ(ReadDecimalSetting(SECTION_TEXT_COLOR, "R", 0, file), 300);
    EXPECT_EQ(ReadDecimalSetting(SECTION_TEXT_COLOR, "G", 0, file), 0);
    EXPECT_EQ(ReadDecimalSetting(SECTION_TEXT_COLOR, "B", 255, file), -1);
    EXPECT_EQ(ReadDecimalSetting(SECTION_TEXT_COLOR, "X", 255, file), 255);
}

TEST_F(CatalogueTest, AFailedOwnWriteIsMessageTwelve) {
    // The text of the message comes from the string table, so the resources must be bound before
    // the write fails.
    BindResources();
    lstrcpy(AppState.ownProfile, "c:\\nowhere\\Mirevo.ini");
    EXPECT_FALSE(WriteOwnSetting(0, SECTION_DEFVIEW, "TimeOnry", "yes"));
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0].style, MB_ICONEXCLAMATION);
    EXPECT_EQ(shownBoxes[0].text, "初期化ファイル c:\\nowhere\\Mirevo.ini に書けないわ。\r"
                                  "どうしてかしら...");
    lstrcpy(AppState.ownProfile, "c:\\Mirevo.ini");
    EXPECT_TRUE(WriteOwnSetting(0, SECTION_DEFVIEW, "TimeOnry", "yes"));
    EXPECT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(Read("c:\\Mirevo.ini"), "[Nuv DefView]\r\nTimeOnry=yes\r\n");
}

} // namespace
