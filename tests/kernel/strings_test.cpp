// Code page 932 text services and wsprintf, as the program relies on them.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "win16.h"

TEST(Cp932, LiteralsAreStoredAsCp932) {
    // The character 表 is 95 5C: its trail byte is a backslash.
    EXPECT_STREQ("表", "\x95\x5C");
    EXPECT_TRUE(IsDBCSLeadByte(0x95));
    EXPECT_TRUE(IsDBCSLeadByte(0xE0));
    EXPECT_TRUE(IsDBCSLeadByte(0xFC));
    EXPECT_FALSE(IsDBCSLeadByte(0x80));
    EXPECT_FALSE(IsDBCSLeadByte(0xA0)); // half-width katakana stand alone
    EXPECT_FALSE(IsDBCSLeadByte('A'));
}

TEST(Cp932, NextAndPrevWalkWholeCharacters) {
    const char* s = "a表\\b";
    const char* p = AnsiNext(s);
    EXPECT_EQ(p, s + 1);
    EXPECT_EQ(AnsiNext(p), s + 3); // both bytes of 表
    const char* end = s + std::strlen(s);
    EXPECT_EQ(AnsiNext(end), end); // never past the terminator
    EXPECT_EQ(AnsiPrev(s, end), s + 4);
    EXPECT_EQ(AnsiPrev(s, s + 4), s + 3); // the real backslash
    EXPECT_EQ(AnsiPrev(s, s + 3), s + 1); // the start of 表, not its trail byte
    EXPECT_EQ(AnsiPrev(s, s), s);
    // A text ending in 表: its last character starts one byte before its last byte 92.
    const char* t = "d:\\表";
    EXPECT_EQ(AnsiPrev(t, t + std::strlen(t)), t + 3);
    // A lone lead byte before the terminator does not swallow it.
    const char lone[] = {'x', '\x95', 0};
    EXPECT_EQ(AnsiNext(lone + 1), lone + 2);
}

TEST(Cp932, CaseChangesTouchAsciiOnly) {
    // 83 61 is a double-byte character whose trail byte is 'a'; 83 5C (ソ) ends in a backslash.
    char text[] = "C:\\Tools\\\x83\x61Z\x83\x5C";
    AnsiLower(text);
    EXPECT_STREQ(text, "c:\\tools\\\x83\x61z\x83\x5C");
    AnsiUpper(text);
    EXPECT_STREQ(text, "C:\\TOOLS\\\x83\x61Z\x83\x5C");
    // A pointer with a zero high word carries one character.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(AnsiUpper(reinterpret_cast<LPSTR>(uintptr_t('q')))),
              uintptr_t('Q'));
}

TEST(Cp932, Compare) {
    EXPECT_EQ(lstrcmpi("Nuv Directory", "NUV DIRECTORY"), 0);
    EXPECT_EQ(lstrcmpi("no", "NO"), 0);
    EXPECT_LT(lstrcmpi("abc", "ABD"), 0);
    EXPECT_GT(lstrcmpi("abcd", "ABC"), 0);
    // Trail bytes are compared as they are: ツ (83 61) differs from 83 41 (ア).
    EXPECT_NE(lstrcmpi("\x83\x61", "\x83\x41"), 0);
    EXPECT_NE(lstrcmp("a", "A"), 0);
    EXPECT_EQ(lstrcmp("same", "same"), 0);
}

TEST(Cp932, CopyConcatLength) {
    char buf[32];
    lstrcpy(buf, "Mirevo");
    lstrcat(buf, "_Screen");
    EXPECT_STREQ(buf, "Mirevo_Screen");
    EXPECT_EQ(lstrlen(buf), 13);
    EXPECT_EQ(lstrlen("表示"), 4);
}

struct FormatCase {
    const char* format;
    long value;
    bool isLong;
    const char* expected;
};

TEST(Wsprintf, NumberFormats) {
    const FormatCase cases[] = {
        {":%02d", 5, false, ":05"},
        {"%04d", 2024, false, "2024"},
        {"%04d", 9999, false, "9999"},
        {"%04d", 7, false, "0007"},
        {"%d", -12, false, "-12"},
        {"%05d", -12, false, "-0012"},
        {"%-4d|", 7, false, "7   |"},
        {"%4d|", 7, false, "   7|"},
        {"%u", -1, false, "65535"},     // an int is 16 bits on the platform
        {"%d", 40000, false, "-25536"}, // the low 16 bits
        {"%x", 255, false, "ff"},
        {"%X", 0xBEEF, false, "BEEF"},
        {"%ld", 100000, true, "100000"},
        {"%lu", -1, true, "4294967295"},
        {"%08lX", 0xABCDEL, true, "000ABCDE"},
        {"%lx", -1, true, "ffffffff"},
        {"%02X ", 10, false, "0A "},
    };
    for (const auto& c : cases) {
        char buf[64];
        int n = c.isLong ? wsprintf(buf, c.format, c.value)
                         : wsprintf(buf, c.format, static_cast<int>(c.value));
        EXPECT_STREQ(buf, c.expected) << c.format;
        EXPECT_EQ(n, static_cast<int>(std::strlen(c.expected))) << c.format;
    }
}

TEST(Wsprintf, TextsAndCharacters) {
    char buf[256];
    wsprintf(buf, "初期化ファイル %s が見つからないわ。", "c:\\tools\\mirevo.ini");
    EXPECT_STREQ(buf, "初期化ファイル c:\\tools\\mirevo.ini が見つからないわ。");
    wsprintf(buf, "[%5s][%-5s][%c][%%]", "ab", "cd", 'x');
    EXPECT_STREQ(buf, "[   ab][cd   ][x][%]");
    wsprintf(buf, "%s and %s", "one", "two");
    EXPECT_STREQ(buf, "one and two");
}

TEST(Wsprintf, WritesAtMost1024Bytes) {
    std::string big(2000, 'a');
    static char buf[4096];
    std::memset(buf, 'Z', sizeof buf);
    int n = wsprintf(buf, "%s", big.c_str());
    EXPECT_EQ(n, 1023);
    EXPECT_EQ(buf[1023], '\0');
    EXPECT_EQ(buf[1024], 'Z'); // nothing beyond the platform's limit
}

TEST(Wsprintf, BoundedFormNeverOverruns) {
    char buf[8];
    std::memset(buf, 'Z', sizeof buf);
    int n = wsprintfn(buf, 5, "%s-%d", "abcdef", 12);
    EXPECT_EQ(n, 4);
    EXPECT_STREQ(buf, "abcd");
    EXPECT_EQ(buf[5], 'Z');
    EXPECT_EQ(wsprintfn(buf, 1, "x"), 0);
    EXPECT_STREQ(buf, "");
}
