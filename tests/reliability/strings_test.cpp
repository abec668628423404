// Faults the fuzzers found in the text services, pinned: a width beyond any buffer, a format
// whose conversions the program's formatter counted differently from wsprintf, and a joined
// text that glued the second part onto a cut first part.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings/strutil.h"
#include "win16.h"

TEST(TextFaults, WidthsBeyondAnyBufferAreCutNotOverflowed) {
    char buffer[32];
    // 99999999999 overflows an int; the result is the blanks that fit, then nothing.
    int n = wsprintfn(buffer, sizeof buffer, "%99999999999d|", 5);
    EXPECT_EQ(n, 31);
    EXPECT_EQ(std::string(buffer), std::string(31, ' '));
    n = wsprintfn(buffer, sizeof buffer, "%-.99999999999s|", "abc");
    EXPECT_STREQ(buffer, "abc|");
    EXPECT_EQ(n, 4);
}

TEST(TextFaults, FormatterReadsArgumentsExactlyWhereWsprintfDoes) {
    const char* text = "file";
    // "%0%" prints a percent sign and reads nothing, so "%s" after it takes the argument.
    EXPECT_STREQ(FormatText1("%0%%s", (LONG)text), "%file");
    EXPECT_STREQ(FormatText1("%hs!", (LONG)text), "file!");
    EXPECT_STREQ(FormatText1("%hd", 70000), "4464");
    EXPECT_STREQ(FormatText2("%q%s-%s", (LONG)text, (LONG) "b"), "qfile-b");
    EXPECT_STREQ(FormatText1("50%", 0), "50");
}

TEST(TextFaults, JoinedTextIsAPrefixOfBothPartsTogether) {
    // 254 ASCII bytes and a double-byte character do not fit 255 bytes: the character goes,
    // and nothing of the second text takes its place.
    std::string first(254, 'a');
    first += "\x95\x5C";
    LPSTR joined = ConcatText(first.c_str(), "XYZ");
    EXPECT_EQ(std::string(joined), std::string(254, 'a'));
    EXPECT_STREQ(ConcatText("Mirevo", "_Screen"), "Mirevo_Screen");
}
