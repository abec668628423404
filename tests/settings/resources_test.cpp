// The files the settings part ships: the help file built from its UTF-8 source, and the sample
// suite profile in code page 932.
#include <gtest/gtest.h>

#include <iconv.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "settings/catalogue.h"
#include "settings/profiles.h"
#include "settings_fixture.h"
#include "user/help_file.h"

namespace {

// Returns the converted bytes without a terminator of their own. A character that cannot be
// converted fails the running test but does not stop it, and the text up to that character is
// returned.
std::string Utf8ToCp932(const std::string& text) {
    iconv_t cd = iconv_open("CP932", "UTF-8");
    // Two output bytes for one input byte are more than enough: a code page 932 character takes at
    // most two bytes, and its UTF-8 form at least one.
    std::string out(text.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size(), outLeft = out.size();
    char* o = out.data();
    size_t result = iconv(cd, &in, &inLeft, &o, &outLeft);
    iconv_close(cd);
    EXPECT_NE(result, (size_t)-1) << "a character that code page 932 cannot hold";
    // iconv lowers outLeft by the bytes it wrote, so the difference is the length of the result.
    out.resize(out.size() - outLeft);
    return out;
}

TEST(HelpFile, AnswersTheContentsAndTheSixKeywords) {
    HelpFile help;
    ASSERT_TRUE(ReadHelpFile(MIREVO_BINARY_DIR "/Mirevo.hlp", &help)) << "build mirevo_help";
    // Seven is the contents topic and one topic for each of the six keywords.
    ASSERT_GE(help.topics.size(), 7u);
    EXPECT_EQ(help.topics[0].id, "contents");
    const char* keys[] = {"バージョン履歴",
                          "表示設定...コマンド",
                          "フォント設定...コマンド",
                          "アイコンフォント設定...コマンド",
                          "機能概要",
                          "開発環境"};
    // A set keeps an index once, so two keywords leading to the same topic would leave fewer than
    // six entries.
    std::set<int> found;
    for (const char* key : keys) {
        int topic = FindHelpKeyword(help, key);
        // Index 0 is the contents page, so a keyword has to give 1 or more. The assertion also
        // stops the test before a negative index is used on topics.
        ASSERT_GE(topic, 1) << key;
        EXPECT_EQ(help.topics[topic].title, key);
        EXPECT_FALSE(help.topics[topic].paragraphs.empty()) << key;
        found.insert(topic);
    }
    EXPECT_EQ(found.size(), 6u) << "each keyword has a topic of its own";
}

TEST(HelpFile, EveryLinkLeadsToATopicAndTheContentsReachesEveryTopic) {
    // Link targets are checked in the source, where they are written as ids. The built file holds
    // them as topic indexes.
    std::string source = ReadHostFile(MIREVO_SOURCE_DIR "/resources/help/Mirevo.hlp.txt");
    HelpFile help;
    ASSERT_TRUE(ReadHelpFile(MIREVO_BINARY_DIR "/Mirevo.hlp", &help));
    std::set<std::string> ids;
    for (const HelpTopic& topic : help.topics)
        ids.insert(topic.id);
    for (size_t at = source.find("[["); at != std::string::npos; at = source.find("[[", at + 2)) {
        // A link starts with two brackets, the id and a bar. With the brackets at 10 and the bar
        // at 17, the id is the 17 - 10 - 2 = 5 characters from 12 on.
        std::string id = source.substr(at + 2, source.find('|', at) - at - 2);
        EXPECT_TRUE(ids.count(id)) << "link to " << id;
    }
    std::set<int> linked;
    for (const HelpParagraph& paragraph : help.topics[0].paragraphs)
        for (const HelpSpan& span : paragraph.spans)
            if (span.linkTopic >= 0) linked.insert(span.linkTopic);
    // The contents page links to the other topics directly, hence one less than the number of
    // topics. Several links to one topic count once.
    EXPECT_EQ(linked.size(), help.topics.size() - 1);
}

TEST(SampleSuiteProfile, IsTheCodePage932FormOfItsSource) {
    std::string utf8 = ReadHostFile(MIREVO_SOURCE_DIR "/resources/NuvWin.ini.utf8");
    std::string expected;
    // The carriage returns are added after the conversion, byte by byte. This cannot split a
    // character, since the second byte of a double-byte character is never a line feed.
    for (char ch : Utf8ToCp932(utf8)) {
        if (ch == '\n') expected += '\r';
        expected += ch;
    }
    EXPECT_EQ(ReadHostFile(MIREVO_SOURCE_DIR "/resources/NuvWin.ini"), expected)
        << "convert NuvWin.ini.utf8 again: iconv -f UTF-8 -t CP932 | sed 's/$/\\r/'";
}

// Adds nothing to the fixture; it gives these tests a suite name of their own.
class SampleProfileTest : public SettingsTest {};

TEST_F(SampleProfileTest, HoldsTheMarkerSectionAndEveryKeyOfTheCatalogue) {
    Write("c:\\windows\\NuvWin.ini", ReadHostFile(MIREVO_SOURCE_DIR "/resources/NuvWin.ini"));
    const char* file = STANDARD_PROFILE; // the bare name: the Windows directory's
    EXPECT_TRUE(HasMarkerSection(file));
    struct Section {
        const char* name;
        std::vector<std::string> keys;
    } sections[] = {
        {SECTION_DIRECTORY, {"PGM", "RES", "FIL", "SAV", "TMP", "DAT", "GRP", "DOC"}},
        {SECTION_CURDIR, {"DEFDIR"}},
        {SECTION_TEXT_COLOR, {"R", "G", "B"}},
        {SECTION_MIREVO, {"MN"}},
        {SECTION_FONT, {"NUVFON", "FACENAME", "HEIGHT", "FACENAME1", "HEIGHT1"}},
        {SECTION_FRAME, {"size"}},
        {SECTION_DEFVIEW, {"SMART", "XS", "YS", "XP", "YP", "TimeOnry", "IconHide", "IconCap"}},
    };
    for (const Section& section : sections) {
        char list[1024];
        // With a null key the call lists the key names of the section, each ended by a zero byte,
        // with an empty name after the last. A section that is absent gives the empty default, so
        // the loop below finds nothing and each expected key is reported.
        GetPrivateProfileString(section.name, nullptr, "", list, sizeof list, file);
        std::vector<std::string> listed;
        for (const char* key = list; *key; key += std::strlen(key) + 1)
            listed.push_back(key);
        // The names are compared with their letter case. Further keys in the file are not an
        // error.
        for (const std::string& key : section.keys)
            EXPECT_NE(std::find(listed.begin(), listed.end(), key), listed.end())
                << section.name << " " << key;
    }
    // The values are the catalogue's own defaults.
    EXPECT_EQ(ReadPopupMinute(file), 30);
    // The default passed is 0, so 255 can only come from the file.
    EXPECT_EQ(ReadDecimalSetting(SECTION_TEXT_COLOR, "B", 0, file), 255);
    EXPECT_EQ(ReadDecimalSetting(SECTION_DEFVIEW, "XS", NOT_SET, file), NOT_SET);
}

} // namespace
