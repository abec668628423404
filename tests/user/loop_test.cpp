// Messages, subclassing and timers under the manual clock.
#include <algorithm>

#include "kernel/clock.h"
#include "user/user_fixture.h"
#include "user/wnd.h"

namespace {
// Must be set before SubProc is installed, since SubProc forwards to it.
WNDPROCPTR g_oldProc;
std::vector<std::pair<UINT, int64_t>> g_fired; // timer id, monotonic ms

// Answers WM_USER + 1 itself, so that message never reaches UserTest::Proc or its log; the rest is
// handed on to the old procedure.
LRESULT CALLBACK SubProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
    if (m == WM_USER + 1) return 42;
    return CallWindowProc((FARPROC)g_oldProc, w, m, wp, lp);
}

WORD CALLBACK TimerCb(HWND, UINT msg, UINT id, DWORD) {
    EXPECT_EQ(msg, (UINT)WM_TIMER);
    g_fired.push_back({id, platform_clock::MonotonicMs()});
    return 0;
}
} // namespace

TEST_F(UserTest, SubclassedProcedureSeesMessagesFirst) {
    HWND w = MakeMain();
    g_oldProc = (WNDPROCPTR)GetWindowLong(w, GWL_WNDPROC);
    EXPECT_EQ(g_oldProc, &UserTest::Proc);
    // SetWindowLong returns the value it replaces, here the fixture's own procedure.
    EXPECT_EQ(SetWindowLong(w, GWL_WNDPROC, (LONG)(intptr_t)&SubProc),
              (LONG)(intptr_t)&UserTest::Proc);
    log.clear();
    EXPECT_EQ(SendMessage(w, WM_USER + 1, 0, 0), 42);
    EXPECT_TRUE(log.empty());
    SendMessage(w, WM_USER + 2, 5, 6);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].wParam, 5);
    SetWindowText(w, "New");
    char buf[16];
    EXPECT_EQ(GetWindowText(w, buf, sizeof buf), 3);
    EXPECT_STREQ(buf, "New");
    // The size counts the terminating NUL, so 3 leaves room for two characters.
    EXPECT_EQ(GetWindowText(w, buf, 3), 2); // cut to the buffer
}

TEST_F(UserTest, ExtraBytesStartZeroAndHoldWordsAndLongs) {
    WNDCLASS wc{};
    wc.lpfnWndProc = &UserTest::Proc;
    wc.cbWndExtra = 8;
    wc.lpszClassName = "Extra";
    ASSERT_NE(RegisterClass(&wc), 0);
    EXPECT_EQ(RegisterClass(&wc), 0); // once per instance
    // The class was registered as "Extra"; the lookup ignores case.
    HWND w = CreateWindow("extra", "", WS_OVERLAPPED, 0, 0, 50, 50, 0, 0, 0, nullptr);
    ASSERT_NE(w, 0);
    EXPECT_EQ(GetWindowWord(w, 0), 0);
    EXPECT_EQ(GetWindowWord(w, 6), 0);
    SetWindowWord(w, 2, 0xBEEF);
    EXPECT_EQ(GetWindowWord(w, 2), 0xBEEF);
    // A word at offset 7 would need bytes 7 and 8, but the 8 extra bytes end at 7. Offset 6 is the
    // last that fits.
    EXPECT_EQ(GetWindowWord(w, 7), 0); // past the end
    int x;
    SetWindowLong(w, 4, (LONG)(intptr_t)&x); // a pointer keeps its full width
    EXPECT_EQ(GetWindowLong(w, 4), (LONG)(intptr_t)&x);
}

TEST_F(UserTest, PostedMessagesComeBeforePaintAndTimers) {
    HWND w = MakeMain();
    ShowWindow(w, SW_SHOWNORMAL);
    SetTimer(w, 9, 10, nullptr);
    harness::Pump();
    harness::AdvanceTime(10); // the timer is due
    InvalidateRect(w, nullptr, TRUE);
    // Moves the clock one more full period, so the timer is due together with the posted message
    // and the invalid area when Pump runs.
    platform_clock::AdvanceManual(10);
    PostMessage(w, WM_USER, 1, 2);
    // Drops what was logged during the setup, so the order below comes from the last Pump alone.
    log.clear();
    harness::Pump();
    std::vector<UINT> order;
    for (auto& l : log)
        if (l.depth == 0 &&
            (l.message == WM_USER || l.message == WM_PAINT || l.message == WM_TIMER))
            order.push_back(l.message);
    EXPECT_EQ(order, (std::vector<UINT>{WM_USER, WM_PAINT, WM_TIMER}));
}

TEST_F(UserTest, TimersFireInDeadlineOrderAndNeverBurstAfterAStall) {
    HWND w = MakeMain();
    g_fired.clear();
    int64_t t0 = platform_clock::MonotonicMs();
    ASSERT_EQ(SetTimer(w, 1, 300, &TimerCb), 1u);
    ASSERT_EQ(SetTimer(w, 2, 200, &TimerCb), 2u);
    ASSERT_EQ(SetTimer(w, 3, 500, &TimerCb), 3u);
    harness::AdvanceTime(1000);
    // Times are relative to t0. At 600 timer 1 precedes timer 2, and at 1000 timer 2 precedes
    // timer 3, as they were set.
    std::vector<std::pair<UINT, int64_t>> want = {{2, 200},  {1, 300}, {2, 400}, {3, 500},
                                                  {1, 600},  {2, 600}, {2, 800}, {1, 900},
                                                  {2, 1000}, {3, 1000}}; // ties: in the order set
    ASSERT_EQ(g_fired.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(g_fired[i].first, want[i].first) << i;
        EXPECT_EQ(g_fired[i].second - t0, want[i].second) << i;
    }
    // A suspend of a minute: each timer fires once, then keeps its phase.
    KillTimer(w, 2);
    KillTimer(w, 3);
    g_fired.clear();
    // Only timer 1 is left, last fired at 900. The stall runs from 1000 to 61050 and passes 200 of
    // its deadlines (1200 to 60900), yet the callback runs once.
    harness::StallTime(60000 + 50);
    EXPECT_EQ(g_fired.size(), 1u);
    g_fired.clear();
    harness::AdvanceTime(300);
    ASSERT_EQ(g_fired.size(), 1u);
    // The next firing stays on a multiple of 300 from t0: 61200, inside the step from 61050 to
    // 61350.
    EXPECT_EQ((g_fired[0].second - t0) % 300, 0);
    // WM_TIMER without a callback reaches the window procedure.
    SetTimer(w, 4, 100, nullptr);
    log.clear();
    harness::AdvanceTime(100);
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [](const Logged& l) {
        return l.message == WM_TIMER && l.wParam == 4;
    }));
}

TEST_F(UserTest, SetTimerFailsWhenEveryTimerIsTaken) {
    HWND w = MakeMain();
    for (int i = 1; i <= 16; ++i)
        EXPECT_NE(SetTimer(w, i, 1000, nullptr), 0u) << i;
    EXPECT_EQ(SetTimer(w, 17, 1000, nullptr), 0u);
    // Timer 3 is replaced in place, so the count stays at 16 and the full table does not matter.
    EXPECT_NE(SetTimer(w, 3, 500, nullptr), 0u); // resetting one that exists still works
    EXPECT_TRUE(KillTimer(w, 3));
    // Killing timer 3 freed the one place that 17 now takes.
    EXPECT_NE(SetTimer(w, 17, 1000, nullptr), 0u);
    UserSetTimerLimit(1);
    EXPECT_EQ(SetTimer(w, 30, 1000, nullptr), 0u);
    // The lower limit refuses new timers but leaves the 16 running ones alone.
    EXPECT_EQ(harness::LiveTimers(), 16);
    DestroyWindow(w); // a window's timers go with it
    EXPECT_EQ(harness::LiveTimers(), 0);
}

TEST_F(UserTest, DestroyOrderAndCloseThroughDefWindowProc) {
    HWND w = MakeMain();
    HWND c = MakeChild(w, 1, 0, 0, 10, 10);
    // Clears the creation messages, so the log holds only the closing.
    log.clear();
    SendMessage(w, WM_CLOSE, 0, 0);
    std::vector<std::string> got;
    for (auto& l : log)
        if (l.message == WM_DESTROY || l.message == WM_NCDESTROY)
            got.push_back(Name(l.message) + (l.hwnd == w ? "(parent)" : "(child)"));
    // The parent hears WM_DESTROY before its child, but its WM_NCDESTROY comes last, after the
    // child is gone.
    EXPECT_EQ(got, (std::vector<std::string>{"DESTROY(parent)", "DESTROY(child)",
                                             "NCDESTROY(child)", "NCDESTROY(parent)"}));
    EXPECT_FALSE(IsWindow(w));
    EXPECT_FALSE(IsWindow(c));
    EXPECT_EQ(harness::LiveWindows(), 0);
}

TEST_F(UserTest, KeysBecomeCharactersAndAltF4Closes) {
    HWND w = MakeMain();
    ShowWindow(w, SW_SHOWNORMAL);
    harness::Pump();
    log.clear();
    harness::Key('A', harness::kShift);
    // Reads the log afresh at each call, so clearing the log first limits the result to the keys
    // typed since.
    auto chars = [&] {
        std::string s;
        for (auto& l : log)
            if (l.message == WM_CHAR) s += (char)l.wParam;
        return s;
    };
    EXPECT_EQ(chars(), "A");
    log.clear();
    harness::TypeText("b\x82\xa0"); // a double-byte character arrives as two WM_CHAR
    // Each WM_CHAR carries one byte; appending them in order puts the pair 82 A0 together again.
    EXPECT_EQ(chars(), "b\x82\xa0");
    // The popup's key-down with key 0 does nothing in DefWindowProc.
    PostMessage(w, WM_KEYDOWN, 0, 0);
    harness::Pump();
    EXPECT_TRUE(IsWindow(w));
    // Comes last because it destroys the window the earlier checks use.
    harness::Key(VK_F4, harness::kAlt);
    EXPECT_FALSE(IsWindow(w));
}
