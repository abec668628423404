// The clock's two fonts read from the suite profile, the private font file, and the realised
// heights written back.
#include "fonts/clockfonts.h"

#include "settings/settings_fixture.h"

namespace {

// Runs the clock font loader against a profile written for each test and checks the font records
// it leaves in AppState and ClockFontState. Load writes the section and calls the loader, and
// InstallPrivateFont must come before it when a test needs the font file. Expected heights come
// from Realised, which asks the font mapper directly instead of relying on fixed numbers. TearDown
// drops the private font, so no test inherits it.
class ClockFontsTest : public SettingsTest {
  protected:
    const char* profile = "c:\\suite.ini";
    void SetUp() override {
        SettingsTest::SetUp();
        MakeDirectory("c:\\tools");
        Enter("c:\\tools");
    }
    void Load(const std::string& section) {
        Write(profile, "[Nuv Font]\r\n" + section);
        LoadClockFonts(0, profile, 500, "Nuv Font");
    }
    void InstallPrivateFont() {
        std::string font = ReadHostFile(MIREVO_BINARY_DIR "/NuvFon.fon");
        ASSERT_FALSE(font.empty()) << "build nuvfon";
        Write("c:\\tools\\NuvFon.fon", font);
    }
    // What the mapper realises for a face and a requested height, measured apart.
    static int Realised(const char* face, int height, std::string* realisedFace = nullptr) {
        LOGFONT font = {};
        // A positive height asks for the cell height, the same measure as tmHeight, so a realised
        // height can be compared with the stored one.
        font.lfHeight = height;
        // Character set and quality influence the mapper's choice, so both match what the loader
        // puts in its records.
        font.lfCharSet = SHIFTJIS_CHARSET;
        font.lfQuality = PROOF_QUALITY;
        lstrcpy(font.lfFaceName, face);
        HFONT f = CreateFontIndirect(&font);
        HDC dc = GetDC(0);
        HGDIOBJ old = SelectObject(dc, f);
        TEXTMETRIC tm;
        GetTextMetrics(dc, &tm);
        char name[LF_FACESIZE] = "";
        GetTextFace(dc, LF_FACESIZE, name);
        if (realisedFace) *realisedFace = name;
        // The font has to leave the DC before DeleteObject, since a selected font must not be
        // deleted.
        SelectObject(dc, old);
        ReleaseDC(0, dc);
        DeleteObject(f);
        return tm.tmHeight;
    }
    void TearDown() override {
        RemovePrivateFont();
        SettingsTest::TearDown();
    }
};

TEST_F(ClockFontsTest, EmptySectionGivesSystemAtFourteenRealised) {
    Load("");
    for (const LOGFONT* font : {&AppState.faceFont, &AppState.iconFont}) {
        EXPECT_STREQ(font->lfFaceName, "System");
        EXPECT_EQ(font->lfHeight, Realised("System", 14));
        EXPECT_EQ(font->lfCharSet, SHIFTJIS_CHARSET);
        EXPECT_EQ(font->lfQuality, PROOF_QUALITY);
        EXPECT_EQ(font->lfPitchAndFamily, 0);
        EXPECT_EQ(font->lfWeight, 0);
        EXPECT_EQ(font->lfWidth, 0);
    }
    EXPECT_EQ(ClockFontState.fontFileAdded, 0);
    EXPECT_EQ(ClockFontState.maxFontSize, 500);
    EXPECT_EQ(AppState.fontDialogTarget, 702);
    EXPECT_EQ(AppState.systemCharWidth, 8);
    EXPECT_EQ(AppState.systemLineHeight, 16);
}

// Both entries name the private face, the second in lower case, so the fallback has to ignore
// case. The 24 is dropped along with the face: the height expected is that of System at 14.
TEST_F(ClockFontsTest, PrivateFaceWithoutItsFileFallsBackToSystemAtFourteen) {
    InstallPrivateFont();
    // Not wanted, although the file is there. (The program directory holds NuvFon.fon too, so
    // a wanted file is always found here.)
    Load("NUVFON=NO\r\nFACENAME=NUVﾌｫﾝﾄ\r\nHEIGHT=24\r\nFACENAME1=nuvﾌｫﾝﾄ\r\nHEIGHT1=30\r\n");
    EXPECT_EQ(ClockFontState.fontFileAdded, 0);
    EXPECT_STREQ(AppState.faceFont.lfFaceName, "System");
    EXPECT_EQ(AppState.faceFont.lfHeight, Realised("System", 14));
    EXPECT_STREQ(AppState.iconFont.lfFaceName, "System");
}

TEST_F(ClockFontsTest, NuvfonYesAddsThePrivateFontUntilItIsRemoved) {
    InstallPrivateFont();
    Load("NUVFON=yes\r\nFACENAME=NUVﾌｫﾝﾄ\r\nHEIGHT=24\r\n");
    EXPECT_GT(ClockFontState.fontFileAdded, 0);
    EXPECT_STREQ(AppState.faceFont.lfFaceName, PRIVATE_FONT_FACE);
    std::string face;
    EXPECT_EQ(AppState.faceFont.lfHeight, Realised(PRIVATE_FONT_FACE, 24, &face));
    // Rules out a substitute face that merely happens to have the same height.
    EXPECT_EQ(face, PRIVATE_FONT_FACE);
    RemovePrivateFont();
    EXPECT_EQ(ClockFontState.fontFileAdded, 0);
    Realised(PRIVATE_FONT_FACE, 24, &face);
    EXPECT_NE(face, PRIVATE_FONT_FACE) << "the face is gone after RemovePrivateFont";
}

TEST_F(ClockFontsTest, HeightsAreRealisedAndWrittenBack) {
    Load("FACENAME=System\r\nHEIGHT=15\r\nHEIGHT1=abc\r\n");
    EXPECT_EQ(AppState.faceFont.lfHeight, Realised("System", 15));
    EXPECT_NE(AppState.faceFont.lfHeight, 15) << "a bitmap face snaps to a size it has";
    EXPECT_EQ(AppState.iconFont.lfHeight, Realised("System", 0)); // letters: 0, the default
    EXPECT_GT(AppState.iconFont.lfHeight, 0);

    // Overwrites the realised height with a new request, which the refresh must realise in turn,
    // while the icon font keeps its height.
    AppState.faceFont.lfHeight = 12;
    RefreshClockFonts(0);
    EXPECT_EQ(AppState.faceFont.lfHeight, Realised("System", 12));
    EXPECT_EQ(AppState.iconFont.lfHeight, Realised("System", 0));
}

TEST_F(ClockFontsTest, AFaceNameLongerThanTheRecordIsCut) {
    // The record holds 31 bytes and a terminator. After 30 letters one byte is left, too few for
    // the next multi-byte character, so it is dropped whole rather than split.
    std::string face = std::string(30, 'F') + "表示";
    Load("FACENAME=" + face + "\r\n");
    EXPECT_EQ(std::string(AppState.faceFont.lfFaceName), std::string(30, 'F'));
}

TEST_F(ClockFontsTest, RemovePrivateFontDoesNothingWhenNoneWasAdded) {
    InstallPrivateFont();
    ASSERT_GT(AddFontResource("NuvFon.fon"), 0); // added by someone else
    // With NO the loader adds nothing itself, so the removal below must leave the other
    // registration alone and the face still resolves.
    Load("NUVFON=NO\r\n");
    RemovePrivateFont();
    std::string face;
    Realised(PRIVATE_FONT_FACE, 24, &face);
    EXPECT_EQ(face, PRIVATE_FONT_FACE);
    RemoveFontResource(PRIVATE_FONT_FACE);
}

} // namespace
