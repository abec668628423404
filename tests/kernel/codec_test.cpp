// The CP932 <-> UTF-8 codec: its three answers to input that does not convert.
#include <gtest/gtest.h>

#include <string>

#include "kernel/codec.h"

namespace {

using codec::BadInput;

struct Case {
    const char* name;
    bool toUtf8; // CP932 -> UTF-8, else UTF-8 -> CP932
    std::string in;
    BadInput policy;
    bool ok;
    std::string out;
};

// The tests' literals are CP932, so UTF-8 is written out in bytes: 表 E8 A1 A8, あ E3 81 82,
// ① E2 91 A0, U+E000 EE 80 80, é C3 A9, U+1F600 F0 9F 98 80.
// clang-format off
const Case kCases[] = {
    {"Cp932Converts",       true, "A\x95\x5C\x82\xA0", BadInput::Fail, true, "A\xE8\xA1\xA8\xE3\x81\x82"},
    {"NecSpecialAndUserDefined", true, "\x87\x40\xF0\x40", BadInput::Fail, true, "\xE2\x91\xA0\xEE\x80\x80"},
    // A lead byte at the end, its trail cut off.
    {"LeadAtTheEndFails",   true, "AB\x82", BadInput::Fail,    false, "AB"},
    {"LeadAtTheEndCuts",    true, "AB\x82", BadInput::Cut,     true,  "AB"},
    {"LeadAtTheEndReplaced", true, "AB\x82", BadInput::Replace, true,  "AB\xEF\xBF\xBD"},
    // Bytes CP932 leaves unassigned: single 0x80, 0xA0, 0xFD to 0xFF, the rows of 0x85 and 0xEB.
    {"UnassignedFails",     true, "x\xA0y", BadInput::Fail,    false, "x"},
    {"UnassignedCuts",      true, "x\xFFy", BadInput::Cut,     true,  "x"},
    {"UnassignedReplaced",  true, "\x80x\xFDy\x85\x40", BadInput::Replace, true,
                            "\xEF\xBF\xBDx\xEF\xBF\xBDy\xEF\xBF\xBD@"},
    {"Utf8Converts",        false, "A\xE8\xA1\xA8\xE3\x81\x82", BadInput::Fail, true, "A\x95\x5C\x82\xA0"},
    // A character CP932 lacks: one mark for the whole character, however many bytes it takes.
    {"MissingCharacterFails",    false, "caf\xC3\xA9!", BadInput::Fail,    false, "caf"},
    {"MissingCharacterCuts",     false, "caf\xC3\xA9!", BadInput::Cut,     true,  "caf"},
    {"MissingCharacterReplaced", false, "caf\xC3\xA9! \xF0\x9F\x98\x80.", BadInput::Replace, true,
                                 "caf?! ?."},
    // Malformed UTF-8: a mark for each byte that is no character.
    {"MalformedUtf8Replaced", false, "\xC3(\x80\xE3\x81", BadInput::Replace, true, "?(???"},
    {"MalformedUtf8Fails",    false, "ok\xE3\x81", BadInput::Fail, false, "ok"},
};
// clang-format on

TEST(Codec, PoliciesAtBadInput) {
    for (const Case& c : kCases) {
        std::string out = "left over";
        bool ok = c.toUtf8 ? codec::Cp932ToUtf8(c.in, &out, c.policy)
                           : codec::Utf8ToCp932(c.in, &out, c.policy);
        EXPECT_EQ(ok, c.ok) << c.name;
        EXPECT_EQ(out, c.out) << c.name;
    }
}

TEST(Codec, SingleCharacters) {
    EXPECT_EQ(codec::Cp932CharToUnicode(0x82A0), 0x3042u); // あ
    EXPECT_EQ(codec::Cp932CharToUnicode(0xB1), 0xFF71u);   // half-width ｱ
    EXPECT_EQ(codec::Cp932CharToUnicode('A'), 0x41u);
    EXPECT_EQ(codec::Cp932CharToUnicode(0x82), 0u);   // a lead byte alone
    EXPECT_EQ(codec::Cp932CharToUnicode(0x8540), 0u); // unassigned
    EXPECT_EQ(codec::UnicodeToCp932(0x3042), "\x82\xA0");
    EXPECT_EQ(codec::UnicodeToCp932(0xFF71), "\xB1");
    EXPECT_EQ(codec::UnicodeToCp932(0x5C), "\x5C");
    EXPECT_EQ(codec::UnicodeToCp932(0xE9), ""); // é: CP932 lacks it
    EXPECT_EQ(codec::UnicodeToCp932(0x110000), "");
}

} // namespace
