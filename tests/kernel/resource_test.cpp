// Resource lookups: names without regard to case, integer ids, strings cut to the buffer. (The
// resource compiler's tests are in tests/tools.)
#include "kernel/resource.h"
#include "kernel_fixture.h"
#include "win16.h"

namespace {

const ResMenuItem kMenu[] = {{0, MF_POPUP, 0, "&File"}, {1, 0, 100, "E&xit"}};
const unsigned char kBmp[] = {'B', 'M', 0, 0};
// The tests compare results with the addresses of these entries by index, so their order matters.
// The third has no name and can be found only by its id.
const ResEntry kEntries[] = {
    {RES_MENU, "MENU_1", 0, kMenu, 2},
    {RES_BITMAP, "SI_HELP_UP", 0, kBmp, sizeof kBmp},
    {RES_BITMAP, nullptr, 123, kBmp, sizeof kBmp},
};
const ResString kStrings[] = {{2, "Mirevo"}, {30, "異常終了（Error = %04d）"}};
// The counts 3 and 2 are written by hand and must follow the lengths of kEntries and kStrings.
const ResourceModule kModule = {kEntries, 3, kStrings, 2};

} // namespace

TEST(Resources, LookupsIgnoreCaseAndTakeIds) {
    ResBindModule(7, &kModule);
    EXPECT_EQ(ResFind(7, RES_MENU, "menu_1"), &kEntries[0]);
    EXPECT_EQ(ResFind(7, RES_BITMAP, "SI_Help_UP"), &kEntries[1]);
    EXPECT_EQ(ResFind(7, RES_BITMAP, MAKEINTRESOURCE(123)), &kEntries[2]);
    // An id may also be written as text, a # followed by its decimal digits.
    EXPECT_EQ(ResFind(7, RES_BITMAP, "#123"), &kEntries[2]);
    EXPECT_EQ(ResFind(7, RES_MENU, "SI_HELP_UP"), nullptr); // another type
    EXPECT_EQ(ResFind(7, RES_BITMAP, "#12x"), nullptr);
    EXPECT_EQ(ResFind(8, RES_MENU, "MENU_1"), nullptr); // an instance without resources
    EXPECT_STREQ(ResFindString(7, 2), "Mirevo");
    EXPECT_EQ(ResFindString(7, 3), nullptr);
}

TEST(Resources, LoadStringCutsToTheBuffer) {
    ResBindModule(7, &kModule);
    char buf[145];
    EXPECT_EQ(LoadString(7, 2, buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "Mirevo");
    char small[5] = "xxxx";
    // The limit of 4 includes the terminator, so three of the six characters fit and 3 is
    // returned.
    EXPECT_EQ(LoadString(7, 2, small, 4), 3);
    EXPECT_STREQ(small, "Mir");
    // An unknown id returns 0 and also empties the buffer, which still held the text loaded first.
    EXPECT_EQ(LoadString(7, 99, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
}
