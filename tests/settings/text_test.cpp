// The texts the settings code works on: decimal values, directory texts, face names, and the
// code page 932 bytes of the literals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "fonts/clockfonts.h"
#include "settings/directories.h"
#include "settings/profiles.h"

namespace {

TEST(ParseDecimal, TableOfTexts) {
    struct Case {
        const char* text;
        LONG value;
    } cases[] = {
        {"  -12", -12},
        {"", 0},
        {"abc", 0},
        {"12px", 12},
        {"+7", 7},
        {"\t\n\v\f\r 42", 42},
        {"-", 0},
        {"- 5", 0}, // a blank after the sign ends the number
        {"2147483647", 2147483647L},
        {"2147483648", 2147483647L},
        {"99999999999999999999", 2147483647L},
        {"-2147483648", -2147483647L - 1},
        {"-99999999999999999999", -2147483647L - 1},
        {"007", 7},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDecimal(c.text), c.value) << '"' << c.text << '"';
    // 16-bit fields keep the low 16 bits.
    EXPECT_EQ((int16_t)ParseDecimal("65536"), 0);
    EXPECT_EQ((int16_t)ParseDecimal("40000"), -25536);
}

std::string Normalized(const char* text) {
    char buffer[PATH_SIZE + 1];
    std::strcpy(buffer, text);
    return NormalizeDirectory(buffer);
}

TEST(NormalizeDirectory, BackslashByWholeCharacterAndLowerCase) {
    EXPECT_EQ(Normalized("D:\\Suite\\Bin"), "d:\\suite\\bin\\");
    EXPECT_EQ(Normalized("c:\\suite\\"), "c:\\suite\\");
    EXPECT_EQ(Normalized(""), "\\");
    // 表 is 95 5C: its second byte is a backslash, but the last character is not one.
    EXPECT_EQ(Normalized("c:\\表"), "c:\\表\\");
    EXPECT_EQ(Normalized("c:\\表\\"), "c:\\表\\");
}

TEST(Literals, AreStoredInCodePage932) {
    EXPECT_STREQ("表\\", "\x95\x5C\x5C");
    EXPECT_EQ(std::strlen(PRIVATE_FONT_FACE), 7u);
    EXPECT_STREQ(PRIVATE_FONT_FACE, "NUV\xCC\xAB\xDD\xC4");
}

TEST(SetFaceName, LongNamesAreCutOnACharacterBoundary) {
    LOGFONT font = {};
    SetFaceName(&font, "System");
    EXPECT_STREQ(font.lfFaceName, "System");

    std::string ascii(40, 'A');
    SetFaceName(&font, ascii.c_str());
    EXPECT_EQ(std::string(font.lfFaceName), std::string(31, 'A'));

    // 30 ASCII bytes and a double-byte character would need 32 bytes: the character goes whole.
    std::string mixed = std::string(30, 'B') + "表";
    SetFaceName(&font, mixed.c_str());
    EXPECT_EQ(std::string(font.lfFaceName), std::string(30, 'B'));

    // Sixteen double-byte characters: fifteen fit (30 bytes).
    std::string kanji;
    for (int i = 0; i < 16; i++)
        kanji += "明";
    SetFaceName(&font, kanji.c_str());
    EXPECT_EQ(std::strlen(font.lfFaceName), 30u);
    EXPECT_EQ(std::string(font.lfFaceName), kanji.substr(0, 30));
}

} // namespace
