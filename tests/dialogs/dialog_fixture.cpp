/*
 * Runs a modal dialog of the real program under test control. The steps are queued as idle actions
 * before the dialog opens, because the opening call does not return until the dialog closes; the
 * dialog's own message loop then works them off. The first step takes the active window as the
 * dialog, and the helpers for controls and lists work on that handle, so they belong inside steps.
 * Around the call, live procedure instances and GDI objects are counted to catch leaks.
 */
#include "dialog_fixture.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/startup.h"
#include "host_files.h"
#include "program_files.h"
#include "program_state.h"
#include "controls/controlkit.h"
#include "fonts/clockfonts.h"
#include "settings/messages.h"
#include "user/dialog_internal.h"
#include "user/help_file.h"

namespace fs = std::filesystem;

// Does not start the clock, so a test can still write another profile before its first run.
void DialogTest::SetUp() {
    RunningProgramTest::SetUp();
    PrepareSuite("[Nuv DefView]\r\nSMART=no\r\n");
}

HWND DialogTest::StartClock() {
    InitClock(SW_SHOWNORMAL);
    harness::Pump();
    return clock;
}

LRESULT DialogTest::Run(int command, const std::vector<std::function<void()>>& steps) {
    LRESULT result = 0;
    RunWith([&] { result = SendMessage(clock, WM_COMMAND, command, 0); }, steps);
    return result;
}

void DialogTest::RunWith(const std::function<void()>& open,
                         const std::vector<std::function<void()>>& steps) {
    // A second run in the same test keeps the clock and its state; only the dialog handle is
    // looked up anew.
    if (!clock) StartClock();
    dialog = 0;
    for (const auto& step : steps)
        harness::RunWhenIdle([this, step] {
            if (!dialog) dialog = GetActiveWindow();
            // A failed ASSERT leaves only this action; the later steps still run and report for
            // themselves.
            ASSERT_TRUE(Open()) << "the dialog closed before this step";
            step();
        });
    // Counted after the clock has started, so that its own objects belong to the baseline.
    int procInstances = harness::LiveProcInstances(), gdiObjects = harness::LiveGdiObjects();
    open();
    harness::Pump();
    EXPECT_EQ(harness::PendingIdleActions(), 0) << "the dialog closed early";
    // What the dialog made lives no longer than the dialog
    EXPECT_EQ(harness::LiveProcInstances(), procInstances);
    EXPECT_EQ(harness::LiveGdiObjects(), gdiObjects);

    EXPECT_FALSE(IsWindow(dialog)) << "the dialog is still there";
}

HWND DialogTest::Item(int id) {
    return GetDlgItem(dialog, id);
}

std::string DialogTest::Text(int id) {
    char text[256] = "";
    // Id 0 means the dialog itself, so Text(0) is its caption.
    GetWindowText(id ? Item(id) : dialog, text, sizeof text);
    return text;
}

bool DialogTest::Checked(int id) {
    return SendMessage(Item(id), BM_GETCHECK, 0, 0) != 0;
}

std::vector<std::string> DialogTest::ListItems(int id) {
    std::vector<std::string> items;
    int n = (int)SendMessage(Item(id), LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) {
        char text[256] = "";
        SendMessage(Item(id), LB_GETTEXT, i, (LPARAM)text);
        items.push_back(text);
    }
    return items;
}

std::string DialogTest::ListSelection(int id) {
    int i = (int)SendMessage(Item(id), LB_GETCURSEL, 0, 0);
    // LB_GETCURSEL gives a negative value when nothing is selected.
    return i < 0 ? "" : ListItems(id)[i];
}

// Compares whole entries, blanks included: "14" does not match "  14". A miss is recorded as a
// failure and the caller goes on with -1.
int DialogTest::IndexOf(int listId, const std::string& entry) {
    std::vector<std::string> items = ListItems(listId);
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i] == entry) return (int)i;
    ADD_FAILURE() << "no entry " << entry;
    return -1;
}

void DialogTest::ClickItem(int id) {
    RECT r;
    GetClientRect(Item(id), &r);
    harness::ClickClient(Item(id), r.right / 2, r.bottom / 2);
}

void DialogTest::ClickListEntry(int id, int index, bool twice) {
    HWND list = Item(id);
    // Near the end of a list the entry cannot become the top one, so the real top is asked for.
    // With index 9 and top 6, y is 3 * 16 + 8 = 56.
    SendMessage(list, LB_SETTOPINDEX, index, 0);
    int top = (int)SendMessage(list, LB_GETTOPINDEX, 0, 0);
    const int itemHeight = 16; // the system font
    int y = (index - top) * itemHeight + itemHeight / 2;
    if (twice)
        harness::DoubleClickClient(list, 4, y);
    else
        harness::ClickClient(list, 4, y);
}

void DialogTest::TypeSize(const char* text) {
    harness::Key('Z', harness::kAlt);
    harness::TypeText(text);
}

void DialogTest::MoveHelpAside() {
    HWND viewer = HelpViewerWindow();
    ASSERT_TRUE(IsWindow(viewer));
    RECT d, v;
    GetWindowRect(dialog, &d);
    GetWindowRect(viewer, &v);
    // Puts the viewer's left edge at the dialog's right edge and keeps its size.
    MoveWindow(viewer, d.right, v.top, v.right - v.left, v.bottom - v.top, TRUE);
    harness::Pump();
}

std::string DialogTest::Host(const std::string& dos) {
    return HostPathOnC(dos);
}

std::string DialogTest::Slurp(const std::string& dos) {
    return ReadHostFile(Host(dos));
}
