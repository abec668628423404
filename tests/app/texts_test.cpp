// The clock's texts and the string utilities: pure functions of their inputs, plus the two
// clock reads on the manual clock.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/timetext.h"
#include "base/appstate.h"
#include "kernel/clock.h"
#include "local_time.h"
#include "settings/strutil.h"

namespace {

// These tests compare the clock's formatted texts and the string utilities with fixed strings, or
// with strings assembled piece by piece from the one-number formatter. The formatters for the face
// and the icon write into buffers the caller supplies, while the utilities hand back results of
// limited length, and the formatted text lives in AppState. The fixture therefore resets AppState
// before a test starts. It also goes back to the system clock afterwards, because one test
// installs a manual clock that would otherwise leak into the tests after it.
class TextsTest : public ::testing::Test {
  protected:
    void SetUp() override { ResetAppState(); }
    void TearDown() override { platform_clock::UseSystemClock(); }
};

// Spells out the bytes up to the terminating zero as two hex digits and a blank, so that three
// characters and the terminator fill hex exactly. Reading through unsigned char matters: a byte
// such as 0x95 held in a signed char would widen to a negative int and print as FFFFFF95, cut to
// fit.
std::string Bytes(const char* text) {
    std::string out;
    char hex[4];
    for (const unsigned char* p = (const unsigned char*)text; *p; ++p) {
        snprintf(hex, sizeof hex, "%02X ", *p);
        out += hex;
    }
    return out;
}

TEST(Encoding, LiteralsAreCp932Bytes) {
    // The trail byte of 表 is 5C, the same value as a backslash. The later tests on searching and
    // cutting depend on this, and would prove nothing if the compiler stored the literals in
    // another encoding.
    EXPECT_EQ(Bytes("表\\"), "95 5C 5C ");
    EXPECT_EQ(Bytes("バージョン履歴"), "83 6F 81 5B 83 57 83 87 83 93 97 9A 97 F0 ");
}

// One moment and the five texts expected from it. face and timeOnly are the two forms of
// FormatFaceText, chosen by its flag; caption comes from FormatIconCaption, line1 and line2 from
// FormatIconLines.
struct TextCase {
    ClockDate date;
    ClockTime time;
    const char* face;
    const char* timeOnly;
    const char* caption;
    const char* line1;
    const char* line2;
};

TEST_F(TextsTest, TextsOfDatesAndTimes) {
    // A date is written day, month, year, day of week with Sunday as 0, so {7, 1, 2024, 0} is
    // Sunday 7 January. The fourth number of a time appears in none of the texts: the 99 in the
    // 23:59:59 case leaves no trace.
    const TextCase cases[] = {
        {{7, 1, 2024, 0},
         {9, 5, 3, 0},
         "  2024.01.07 Sun 09:05:03  ",
         " 09:05 ",
         "2024.01.07 Sun",
         "0107",
         "0905"},
        // Midnight
        {{8, 1, 2024, 1},
         {0, 0, 0, 0},
         "  2024.01.08 Mon 00:00:00  ",
         " 00:00 ",
         "2024.01.08 Mon",
         "0108",
         "0000"},
        // A read across midnight pairs the old date with the new time
        {{7, 1, 2024, 0},
         {0, 0, 0, 0},
         "  2024.01.07 Sun 00:00:00  ",
         " 00:00 ",
         "2024.01.07 Sun",
         "0107",
         "0000"},
        {{31, 12, 2022, 6},
         {23, 59, 59, 99},
         "  2022.12.31 Sat 23:59:59  ",
         " 23:59 ",
         "2022.12.31 Sat",
         "1231",
         "2359"},
        {{1, 1, 1980, 2},
         {12, 30, 7, 0},
         "  1980.01.01 Tue 12:30:07  ",
         " 12:30 ",
         "1980.01.01 Tue",
         "0101",
         "1230"},
    };
    for (const TextCase& c : cases) {
        char face[30], caption[30], line1[10], line2[10];
        FormatFaceText(&c.date, &c.time, FALSE, face);
        EXPECT_STREQ(face, c.face);
        // Two blanks, ten for the date, a blank, three for the day name, a blank, eight for the
        // time and two blanks make 27, which leaves room in the 30-byte buffer.
        EXPECT_EQ(strlen(face), 27u);
        FormatFaceText(&c.date, &c.time, TRUE, face);
        EXPECT_STREQ(face, c.timeOnly);
        FormatIconCaption(&c.date, caption);
        EXPECT_STREQ(caption, c.caption);
        FormatIconLines(&c.date, &c.time, line1, line2);
        EXPECT_STREQ(line1, c.line1);
        EXPECT_STREQ(line2, c.line2);
    }
}

// Every number is a piece of the one-number formatter (16 bits of it), and the pieces are joined
// and cut at the buffer's end.
TEST_F(TextsTest, NumbersAreWhatTheFormatterWrites) {
    // The years run from fewer than four digits, which are padded, through five digits to values
    // with the top bit of the word set, where the reading as a 16-bit number shows.
    for (int year : {0, 7, 999, 2024, 10000, 32767, 32768, 65535})
        for (int n = 0; n < 256; n += 3) {
            // The fields go far beyond real dates and times so that three-digit numbers occur.
            // With n = 252 and the year 2024 the text is "  2024.126.252 Sun 252:03:84  ", 30
            // characters long, and the last blank is lost.
            ClockDate date{(BYTE)n, (BYTE)(n / 2), (WORD)year, (BYTE)(n % 7)};
            ClockTime time{(BYTE)n, (BYTE)(255 - n), (BYTE)(n / 3), 0};
            // FormatText1 returns the shared scratch buffer, so each piece is copied into the
            // string before the next call overwrites it.
            std::string want = FormatText1("  %04d", year);
            want += FormatText1(".%02d", date.month);
            want += FormatText1(".%02d ", date.day);
            want += dayNames[date.dayOfWeek];
            want += FormatText1(" %02d", time.hour);
            want += FormatText1(":%02d", time.minute);
            want += FormatText1(":%02d  ", time.second);
            char face[30];
            FormatFaceText(&date, &time, FALSE, face);
            // 29 characters are what a 30-byte buffer holds beside its terminator; shorter texts
            // pass through substr unchanged.
            EXPECT_EQ(face, want.substr(0, 29)) << year << " " << n;
            std::string timeOnly = FormatText1(" %02d", time.hour);
            timeOnly += FormatText1(":%02d ", time.minute);
            FormatFaceText(&date, &time, TRUE, face);
            EXPECT_EQ(face, timeOnly);
        }
    for (int n = 0; n < 256; ++n) {
        // Month and day add up to 255, an odd number, so they are never equal and a swap of the
        // two would show for any n. Hour and minute are paired the same way.
        ClockDate date{(BYTE)(255 - n), (BYTE)n, 2024, 0};
        ClockTime time{(BYTE)n, (BYTE)(255 - n), 0, 0};
        std::string line1 = FormatText1("%02d", date.month);
        line1 += FormatText1("%02d", date.day);
        std::string line2 = FormatText1("%02d", time.hour);
        line2 += FormatText1("%02d", time.minute);
        // Two numbers of up to three digits need at most seven bytes with the terminator, so
        // nothing is cut here.
        char icon1[10], icon2[10];
        FormatIconLines(&date, &time, icon1, icon2);
        EXPECT_EQ(icon1, line1) << n;
        EXPECT_EQ(icon2, line2) << n;
    }
}

TEST_F(TextsTest, ClockReadsStraddlingMidnightPairOldDateWithNewTime) {
    platform_clock::UseManualClock(LocalTime(2024, 1, 7, 23, 59, 59));
    ClockDate date;
    ClockTime time;
    ReadClockDate(&date);
    // The date has already been read, and this second carries the clock from 23:59:59 to midnight.
    // Reading the time before this step, or the date after it, would give a matching pair and miss
    // the case.
    platform_clock::AdvanceManual(1000);
    ReadClockTime(&time);
    EXPECT_EQ(date.day, 7);
    EXPECT_EQ(date.dayOfWeek, 0);
    char face[30];
    FormatFaceText(&date, &time, FALSE, face);
    EXPECT_STREQ(face, "  2024.01.07 Sun 00:00:00  ");
}

// ---- String utilities ----------------------------------------------------------------------

TEST_F(TextsTest, FormattersPutEachArgumentInItsConversion) {
    EXPECT_STREQ(FormatText1(":%02d", 5), ":05");
    EXPECT_STREQ(FormatText1("プログラムを異常終了しちゃいます。（Error = %04d）", 9999),
                 "プログラムを異常終了しちゃいます。（Error = 9999）");
    EXPECT_STREQ(FormatText1("%04d", 5), "0005");
    // The low word of 0x12345 is 0x2345, which is 9029; the l in the next conversion takes the
    // whole number, 74565.
    EXPECT_STREQ(FormatText1("%d", 0x12345), "9029"); // a 16-bit number: the low word
    EXPECT_STREQ(FormatText1("%ld", 0x12345), "74565");
    // Arguments travel as LONG whatever their conversion, so a string is passed as its address
    // cast to a number.
    EXPECT_STREQ(FormatText1("100%% %s", (LONG)(intptr_t) "TimerProc"), "100% TimerProc");
    EXPECT_STREQ(FormatText2("%s と %s", (LONG)(intptr_t) "a", (LONG)(intptr_t) "b"), "a と b");
    EXPECT_STREQ(FormatText2("%d-%s", 7, (LONG)(intptr_t) "x"), "7-x");
    // This compares addresses, not characters: the result is the scratch buffer itself and holds
    // good until the next use of that buffer.
    EXPECT_EQ(FormatText1("%d", 1), AppState.scratchText);
}

TEST_F(TextsTest, FormatterCutsAnOverlongResultOnACharacterBoundary) {
    std::string longText(300, 'a');
    // The result holds 255 characters and a terminator; the other 45 are dropped.
    EXPECT_EQ(strlen(FormatText1("%s", (LONG)(intptr_t)longText.c_str())), 255u);
    // 254 single bytes, then a double-byte character that would end one byte past the buffer
    std::string format(254, 'b');
    // The first 表 would take bytes 255 and 256 while the limit is 255. It is left out whole, so
    // the result ends with the last b and not with a lone lead byte.
    format += "表表";
    LPSTR result = FormatText1(format.c_str(), 0);
    EXPECT_EQ(strlen(result), 254u);
    EXPECT_EQ(result[253], 'b');
}

TEST_F(TextsTest, ConcatAndNumbers) {
    EXPECT_STREQ(ConcatText("Mirevo", "_Screen"), "Mirevo_Screen");
    std::string first(200, 'x'), second(100, 'y');
    EXPECT_EQ(strlen(ConcatText(first.c_str(), second.c_str())), 255u);
    std::string kanji;
    for (int i = 0; i < 150; ++i)
        kanji += "表";
    EXPECT_EQ(strlen(ConcatText("a", kanji.c_str())), 255u); // "a" + 127 whole characters
    // 127 characters of two bytes make 254. The one byte still free cannot take half of the next
    // character, whereas the "a" in the check before shifts the count to exactly 255.
    EXPECT_EQ(strlen(ConcatText(kanji.c_str(), "")), 254u);  // never half a character

    // The width is a minimum: shorter numbers are padded on the left, longer ones such as 12345 in
    // width 4 stay whole, and a width of zero or below adds no padding.
    struct {
        LONG value;
        int16_t width;
        const char* text;
    } numbers[] = {{7, 4, "   7"}, {-12, 4, " -12"}, {12345, 4, "12345"}, {-32768, 1, "-32768"},
                   {5, 0, "5"},    {5, -3, "5"},     {0, 1, "0"}};
    for (const auto& n : numbers)
        EXPECT_STREQ(FormatNumber(n.value, n.width), n.text);
    EXPECT_EQ(strlen(FormatNumber(5, 1000)), 255u); // a width past the buffer is cut
}

TEST_F(TextsTest, CuttingAndSearching) {
    EXPECT_STREQ(LeftText("SI_EXIT_UP", 7), "SI_EXIT");
    EXPECT_STREQ(LeftText("SI_EXIT_UP", 0), "");
    EXPECT_STREQ(LeftText("AB", 5), "AB");
    EXPECT_STREQ(RightText("SI_EXIT_UP", 2), "UP");
    EXPECT_STREQ(RightText("AB", 5), "AB");
    // A negative count takes nothing, while a count beyond the length takes the whole text.
    EXPECT_STREQ(RightText("AB", -1), "");
    std::string longText(400, 'z');
    EXPECT_EQ(strlen(LeftText(longText.c_str(), 300)), 255u);
    EXPECT_EQ(strlen(RightText(longText.c_str(), 300)), 255u);

    EXPECT_EQ(FindLastChar("SI_EXIT_UP", '_'), 7);
    EXPECT_EQ(FindLastChar("ABC", '_'), -1);
    EXPECT_EQ(FindLastChar("", '_'), -1);
    EXPECT_EQ(FindLastChar("_", '_'), 0);
    // 0x5C is the trail byte of 表: walking back by characters never takes it for a backslash
    EXPECT_EQ(FindLastChar("a\\表b", '\\'), 1);
    // Positions count bytes, not characters: 表 takes 0 and 1, so the backslash is at 2.
    EXPECT_EQ(FindChar("表\\", '\\'), 2);
    EXPECT_EQ(FindChar("abc", 'd'), -1);

    EXPECT_STREQ(MidText("abcdef", 2, 3), "cde");
    EXPECT_STREQ(MidText("abcdef", 4, 10), "ef");
    EXPECT_STREQ(MidText("abcdef", 6, 1), "");
    EXPECT_STREQ(MidText("abcdef", 1, 0), "");
    // The start is raised to 0 and the count stays 2; the three positions before the text are not
    // deducted from it.
    EXPECT_STREQ(MidText("abcdef", -3, 2), "ab"); // never before the text's start

    EXPECT_EQ(FindText("abcabc", "bc", 0), 1);
    // The position is counted from the beginning of the text, not from where the search starts, so
    // the second match is 4 and not 2.
    EXPECT_EQ(FindText("abcabc", "bc", 2), 4);
    EXPECT_EQ(FindText("abcabc", "bc", 6), -1);
    EXPECT_EQ(FindText("abcabc", "x", 0), -1);
}

TEST_F(TextsTest, TokensAndTrimming) {
    // The first call passes the text and 0; later calls pass null and 1 to go on from where the
    // last one stopped. A comma after a token is used up with it, quotes keep the blank inside
    // "two words", and the tab after three leaves the final comma to yield an empty token.
    const char* line = "  one,\"two words\" three\t,";
    EXPECT_STREQ(NextToken(line, 0), "one");
    EXPECT_STREQ(NextToken(nullptr, 1), "two words");
    EXPECT_STREQ(NextToken(nullptr, 1), "three");
    EXPECT_STREQ(NextToken(nullptr, 1), ""); // the comma: an empty token
    EXPECT_EQ(NextToken(nullptr, 1), nullptr);
    // Once the text is used up, asking again still gives null, which sets the end apart from an
    // empty token.
    EXPECT_EQ(NextToken(nullptr, 1), nullptr);
    // A quote without its partner runs to the end of the text.
    EXPECT_STREQ(NextToken("\"open quote", 0), "open quote");

    // The blank between the two characters stays; trimming touches the ends alone.
    EXPECT_STREQ(TrimText(" \t表 示 \t "), "表 示");
    EXPECT_STREQ(TrimText(" \t "), "");
    std::string longText = " " + std::string(300, 'q') + " ";
    EXPECT_EQ(strlen(TrimText(longText.c_str())), 255u);
}

TEST_F(TextsTest, HexAndReals) {
    BYTE bytes[] = {10, 255};
    EXPECT_STREQ(HexDump(bytes, 2), "0A FF ");
    BYTE many[154] = {};
    // Each byte takes three characters, so 153 bytes give 459. One byte more gives an empty string
    // and not a cut dump, unlike the text functions above.
    EXPECT_EQ(strlen(HexDump(many, 153)), 459u);
    EXPECT_STREQ(HexDump(many, 154), "");
    EXPECT_STREQ(FormatHex(255, 4), "00FF");
    // The width is a minimum here too: -1 shows all eight digits of its 32 bits although one was
    // asked for.
    EXPECT_STREQ(FormatHex(-1, 1), "FFFFFFFF");
    EXPECT_DOUBLE_EQ(ParseReal("2.5"), 2.5);
    // The value is too large for a double, and the result is 0 rather than infinity.
    EXPECT_DOUBLE_EQ(ParseReal("1e999"), 0);
    EXPECT_STREQ(FormatFixed(2.5, 6, 2), "  2.50");
    // 2.5 lies exactly halfway and goes to the even neighbour, 2, not up to 3.
    EXPECT_STREQ(FormatFixed(2.5, 1, 0), "2");
    EXPECT_STREQ(FormatFixed(3, 1, 1), "3.0");
}

TEST_F(TextsTest, ResetEmptiesTheResultBuffers) {
    // The buffers are filled first, since a check for emptiness would pass anyway on buffers that
    // were never used. The token call leaves "y" waiting, which must be gone after the reset.
    ConcatText("a", "b");
    FormatText1("%d", 3);
    NextToken("x y", 0);
    ResetAppState();
    ResetStringUtilities();
    EXPECT_STREQ(AppState.scratchText, "");
    EXPECT_EQ(NextToken(nullptr, 1), nullptr);
    // A reset is more than clearing to zero: these fields start from values of their own.
    EXPECT_EQ(AppState.autoPopup, 1);
    EXPECT_EQ(AppState.popupMinute, 30);
    EXPECT_EQ(AppState.textColorB, 255);
    EXPECT_EQ(AppState.savedX, -32768);
}

} // namespace
