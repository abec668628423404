// The DisplayInput that USER hands to the display: what a display's input turns into in USER.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "display/display.h"
#include "testing/harness.h"
#include "win16.h"

namespace {

std::vector<std::string> g_keys;

LRESULT CALLBACK KeyProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    const char* name = m == WM_KEYDOWN      ? "down"
                       : m == WM_SYSKEYDOWN ? "sysdown"
                       : m == WM_KEYUP      ? "up"
                       : m == WM_SYSKEYUP   ? "sysup"
                                            : nullptr;
    if (name) {
        g_keys.push_back(std::string(name) + " " + std::to_string(wp));
        return 0; // no menu mode, no system commands: only what arrived
    }
    return DefWindowProc(w, m, wp, lp);
}

class DisplayInputTest : public harness::PlatformTest {
  protected:
    void SetUp() override {
        harness::PlatformTest::SetUp();
        g_keys.clear();
        WNDCLASS wc{};
        wc.lpfnWndProc = KeyProc;
        wc.hInstance = harness::Instance();
        wc.lpszClassName = "KeyWindow";
        ASSERT_TRUE(RegisterClass(&wc));
        main = CreateWindow("KeyWindow", "K", WS_OVERLAPPEDWINDOW, 40, 40, 200, 150, 0, 0,
                            harness::Instance(), nullptr);
        ShowWindow(main, SW_SHOWNORMAL);
        harness::Pump();
        ASSERT_EQ(GetFocus(), main);
    }
    void Key(bool down, int vk, int mods) {
        DisplayUserInput()->Key(down, vk, nullptr, mods);
        harness::Pump();
    }
    HWND main = 0;
};

// A desktop's Alt shortcut (Alt+F4, Alt+Tab) takes Alt's release, or its press: the modifiers that
// come with the next key decide, and nothing stays held.
TEST_F(DisplayInputTest, ModifierTablesFollowTheModifiersThatComeWithEachKey) {
    struct Case {
        const char* name;
        bool altPressSeen; // the clock saw Alt go down, never up
        int nextKey, nextMods;
        const char* wantDown; // the next key's message
        bool altHeld, ctrlHeld;
    } cases[] = {
        {"Return after Alt+F4", true, VK_RETURN, 0, "down 13", false, false},
        {"Ctrl+V after Alt+Tab", true, 'V', DM_CONTROL, "down 86", false, true},
        {"Alt held, its press lost", false, 'X', DM_ALT, "sysdown 88", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DisplayUserInput()->Modifiers(0);
        g_keys.clear();
        if (c.altPressSeen) Key(true, VK_MENU, 0);
        if (c.nextMods & DM_CONTROL) Key(true, VK_CONTROL, c.nextMods & ~DM_CONTROL);
        g_keys.clear();
        DisplayUserInput()->Key(true, c.nextKey, nullptr, c.nextMods);
        harness::Pump();
        ASSERT_FALSE(g_keys.empty());
        EXPECT_EQ(g_keys.front(), c.wantDown);
        EXPECT_EQ(GetKeyState(VK_MENU) < 0, c.altHeld);
        EXPECT_EQ(GetKeyState(VK_CONTROL) < 0, c.ctrlHeld);
        Key(false, c.nextKey, c.nextMods);
        EXPECT_EQ(g_keys.size(), 2u) << "no Alt release made up, no menu opened";
    }
}

// The keyboard comes back (focus-in) with nothing held: the tables let go at once.
TEST_F(DisplayInputTest, ModifiersReadAgainOnFocusLetGoOfAKeyThoughtHeld) {
    Key(true, VK_MENU, 0);
    ASSERT_LT(GetKeyState(VK_MENU), 0);
    DisplayUserInput()->Modifiers(0);
    EXPECT_GE(GetKeyState(VK_MENU), 0);
    DisplayUserInput()->Modifiers(DM_SHIFT);
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
}

} // namespace
