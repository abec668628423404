// The help file format: topics, keywords, paragraphs and links.
#include <gtest/gtest.h>

#include <string>

#include "user/help_file.h"

namespace {

// Checks the parser and the two lookups on help texts held in memory. Parse hands over the text
// with its length, so NUL bytes inside it reach the parser. Topics are known by their index in
// file order, which is what links and both lookups give, with -1 for no topic.
HelpFile Parse(const std::string& text) {
    HelpFile f;
    ParseHelpText(text.data(), text.size(), &f);
    return f;
}

TEST(HelpFile, TopicsTitlesKeywordsAndParagraphs) {
    HelpFile f = Parse("comment before the first topic\n"
                       "@topic contents\n@title Contents\n"
                       "First line\nsecond line.\n\nNext [[usage|how to use]] me.\n"
                       "# a comment line\n"
                       "@topic usage\n@title Usage\n@keywords Alpha; beta ;;gamma\nText\r\n");
    ASSERT_EQ(f.topics.size(), 2u);
    EXPECT_EQ(f.topics[0].id, "contents");
    EXPECT_EQ(f.topics[0].title, "Contents");
    ASSERT_EQ(f.topics[0].paragraphs.size(), 2u);
    ASSERT_EQ(f.topics[0].paragraphs[0].spans.size(), 1u);
    // A single line end inside a paragraph becomes a space; the blank line after it starts the
    // next paragraph.
    EXPECT_EQ(f.topics[0].paragraphs[0].spans[0].text, "First line second line.");
    const auto& spans = f.topics[0].paragraphs[1].spans;
    ASSERT_EQ(spans.size(), 3u);
    EXPECT_EQ(spans[1].text, "how to use");
    // The link stands before its target in the text, so it must be resolved to index 1 once the
    // later topic is known.
    EXPECT_EQ(spans[1].linkTopic, 1);
    EXPECT_EQ(spans[2].linkTopic, -1);
    EXPECT_EQ(f.topics[1].keywords, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
    EXPECT_EQ(f.topics[1].paragraphs[0].spans[0].text, "Text");
}

TEST(HelpFile, KeywordLookupIgnoresCaseAndUnknownIsMinusOne) {
    HelpFile f = Parse("@topic a\n@keywords One\n@topic b\n@keywords Two; three\n");
    EXPECT_EQ(FindHelpKeyword(f, "one"), 0);
    // The result is the index of the topic, not of the keyword: three is the third keyword but
    // belongs to topic 1.
    EXPECT_EQ(FindHelpKeyword(f, "THREE"), 1);
    EXPECT_EQ(FindHelpKeyword(f, "four"), -1);
    // Context numbers count from 1, so 2 gives index 1, while 0 and 3 lie outside the two topics.
    EXPECT_EQ(FindHelpContext(f, 2), 1);
    EXPECT_EQ(FindHelpContext(f, 3), -1);
    EXPECT_EQ(FindHelpContext(f, 0), -1);
}

TEST(HelpFile, OddInputNeverBreaksTheParser) {
    // Unclosed links, links to unknown topics, NUL bytes, a lone lead byte, no final newline.
    std::string odd = "@topic x\n[[nowhere|text]] and [[open\n";
    // The length 11 keeps both NUL bytes; without it the string would end after "nul".
    odd += std::string("nul\0byte \x81\0", 11);
    HelpFile f = Parse(odd);
    ASSERT_EQ(f.topics.size(), 1u);
    for (const auto& p : f.topics[0].paragraphs)
        for (const auto& s : p.spans)
            EXPECT_EQ(s.linkTopic, -1);
    EXPECT_TRUE(Parse("no topics at all").topics.empty());
    EXPECT_TRUE(Parse("").topics.empty());
}

} // namespace
