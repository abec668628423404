// The compiled menu, accelerators and string table of the clock, as the program looks them up.
#include <gtest/gtest.h>

#include <cstring>

#include "kernel/resource.h"
#include "win16.h"

// Searches the resource tables compiled into the program and compares what it finds with literal
// expectations. FindEntry picks a menu or accelerator entry by type and name, and the test then
// casts the entry's data to the record type that belongs to that resource. FindString does the
// same job for the string table, by id. Both searches read the one global module declared here and
// change nothing, so the tests can run in any order.
extern const ResourceModule g_programResources;

namespace {

// Both type and name must match, and strcmp makes the name case-sensitive. Entries with a null
// name are skipped before the comparison, since strcmp needs two real strings. With duplicates the
// first entry wins.
const ResEntry* FindEntry(int type, const char* name) {
    for (int i = 0; i < g_programResources.entryCount; ++i) {
        const ResEntry& e = g_programResources.entries[i];
        if (e.type == type && e.name && strcmp(e.name, name) == 0) return &e;
    }
    return nullptr;
}

const char* FindString(uint16_t id) {
    for (int i = 0; i < g_programResources.stringCount; ++i)
        if (g_programResources.strings[i].id == id) return g_programResources.strings[i].text;
    return nullptr;
}

TEST(Resources, StringTableHoldsEveryMessageById) {
    EXPECT_STREQ(FindString(2), "Mirevo");
    EXPECT_STREQ(FindString(3), "Mirevo");
    EXPECT_STREQ(FindString(5),
                 "いやーん、タイマが使えないわ...\rタイマを使う他の Programs を終らせてね。");
    EXPECT_STREQ(FindString(30), "プログラムを異常終了しちゃいます。（Error = %04d）");
    EXPECT_STREQ(FindString(31), "あたしを見捨てるつもりなのね？");
    EXPECT_STREQ(FindString(101), "アイコンフォント設定");
    // The ids have gaps, for example from 16 to 26. Id 17 lies in that gap and must give null, so
    // a lookup may not fall back to a neighbour.
    const uint16_t ids[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13,  14, 15,
                            16, 26, 27, 28, 29, 30, 31, 48, 58, 59, 60, 96, 100, 101};
    for (uint16_t id : ids)
        EXPECT_NE(FindString(id), nullptr) << id;
    EXPECT_EQ(FindString(17), nullptr);
}

TEST(Resources, MenuHasThreePopupsWithTheirCommandsInOrder) {
    const ResEntry* menu = FindEntry(RES_MENU, "MENU_1");
    ASSERT_NE(menu, nullptr);
    const ResMenuItem* items = (const ResMenuItem*)menu->data;
    const struct {
        uint8_t depth;
        uint16_t id;
        const char* text;
    } expected[] = {
        {0, 0, "&View"},
        {1, 301, "デフォルト表示(&D)  \tCtrl+D"},
        {1, 302, "スマートアイコン(&S)  \tCtrl+M"},
        {1, 303, "時間のみ表示(&T)"},
        {1, 304, "アイコン時タイトル表示(&C)"},
        {1, 305, "アイコン時非表示(&H)"},
        {1, 306, "自動ポップアップ(&A)"},
        {0, 0, "&Options"},
        {1, 701, "表示設定(&V)...  \tCtrl+V"},
        {1, 702, "フォント設定(&F)...  \tCtrl+F"},
        {1, 703, "アイコンフォント設定(&I)...  \tCtrl+I"},
        {0, 0, "&Help"},
        {1, 901, "目次(&C)  \tF1"},
        {1, 903, "バージョン履歴(&V)"},
        {1, 0, nullptr},
        {1, 999, "あたしについて(&A)..."},
    };
    // The size counts items, not bytes: 16 rows here. It is asserted because the loop below uses
    // it to index the expected rows.
    ASSERT_EQ(menu->size, sizeof expected / sizeof expected[0]);
    for (size_t i = 0; i < menu->size; ++i) {
        EXPECT_EQ(items[i].depth, expected[i].depth) << i;
        EXPECT_EQ(items[i].id, expected[i].id) << i;
        EXPECT_EQ(items[i].flags & (MF_CHECKED | MF_GRAYED), 0) << i;
        // A null text marks the separator, row 14, which is recognised by its flag instead of a
        // label.
        if (expected[i].text)
            EXPECT_STREQ(items[i].text, expected[i].text) << i;
        else
            EXPECT_TRUE(items[i].flags & MF_SEPARATOR) << i;
    }
}

TEST(Resources, AcceleratorsAreVirtualKeys) {
    const ResEntry* table = FindEntry(RES_ACCELERATOR, "ACCS_1");
    ASSERT_NE(table, nullptr);
    const ResAccel* accels = (const ResAccel*)table->data;
    const struct {
        uint8_t flags;
        uint16_t key, command;
    } expected[] = {{FVIRTKEY | FCONTROL, 'D', 301}, {FVIRTKEY | FCONTROL, 'M', 302},
                    {FVIRTKEY | FCONTROL, 'V', 701}, {FVIRTKEY | FCONTROL, 'F', 702},
                    {FVIRTKEY | FCONTROL, 'I', 703}, {FVIRTKEY, VK_F1, 901}};
    ASSERT_EQ(table->size, 6u);
    for (size_t i = 0; i < 6; ++i) {
        // Flags are compared whole, so an extra modifier bit on an entry fails too.
        EXPECT_EQ(accels[i].flags, expected[i].flags) << i;
        EXPECT_EQ(accels[i].key, expected[i].key) << i;
        EXPECT_EQ(accels[i].command, expected[i].command) << i;
    }
}

} // namespace
