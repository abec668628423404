// USER's menus, accelerators, dialogs, standard controls, message boxes and help viewer, driven
// the way a user drives them: keys and clicks on the headless display, modal loops running the
// actions queued with RunWhenIdle.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "kernel/resource.h"
#include "testing/harness.h"
#include "user/input.h"
#include "user/wnd.h"
#include "win16.h"
#include "user/help_file.h"

namespace {

// ---- A small resource module ---------------------------------------------------------------
const ResMenuItem kMenu[] = {
    {0, MF_POPUP, 0, "表示(&V)"},
    {1, 0, 301, "時刻のみ(&T)\tCtrl+T"},
    {1, MF_GRAYED, 302, "灰色(&G)\tCtrl+G"},
    {1, MF_SEPARATOR, 0, nullptr},
    {1, 0, 303, "終わり(&E)"},
    {0, MF_POPUP, 0, "ヘルプ(&H)"},
    {1, 0, 901, "目次(&C)\tF1"},
};
const ResAccel kAccel[] = {
    {FVIRTKEY | FCONTROL, 'T', 301},
    {FVIRTKEY | FCONTROL, 'G', 302},
    {FVIRTKEY, VK_F1, 901},
};
// Styles as the resource compiler stores them: WS_CHILD | WS_VISIBLE added to each control.
#define V (WS_CHILD | WS_VISIBLE)
const ResDialogItem kItems[] = {
    {"STATIC", -1, "名前(&N):", 8, 8, 40, 10, SS_LEFT | V},
    {"EDIT", 101, "abc", 50, 8, 60, 12, ES_LEFT | WS_BORDER | WS_TABSTOP | V},
    {"BUTTON", 102, "保存(&S)", 8, 26, 60, 12, BS_AUTOCHECKBOX | WS_TABSTOP | WS_GROUP | V},
    {"LISTBOX", 103, "", 8, 42, 60, 40, LBS_NOTIFY | LBS_SORT | WS_BORDER | WS_TABSTOP | V},
    {"BUTTON", IDOK, "OK", 110, 60, 40, 16, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP | V},
};
#undef V
const ResDialog kDialog = {WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME,
                           10,
                           10,
                           160,
                           90,
                           "テスト",
                           nullptr,
                           nullptr,
                           0,
                           (int)(sizeof kItems / sizeof kItems[0]),
                           kItems};
const ResEntry kEntries[] = {
    {RES_MENU, "TESTMENU", 0, kMenu, sizeof kMenu / sizeof kMenu[0]},
    {RES_ACCELERATOR, "TESTACCEL", 0, kAccel, sizeof kAccel / sizeof kAccel[0]},
    {RES_DIALOG, "TESTDLG", 0, &kDialog, 1},
};
const ResourceModule kModule = {kEntries, 3, nullptr, 0};

// ---- A window that records its commands ------------------------------------------------------
std::vector<std::pair<UINT, WPARAM>> g_commands; // WM_COMMAND and WM_SYSCOMMAND received

LRESULT RecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) {
        g_commands.push_back({msg, wParam});
        return 0;
    }
    if (msg == WM_SYSCOMMAND) g_commands.push_back({msg, wParam});
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

bool Received(UINT msg, WPARAM id) {
    for (auto& c : g_commands)
        if (c.first == msg && c.second == id) return true;
    return false;
}

std::string SnapshotPath(const char* name) {
    return std::string(MIREVO_BINARY_DIR) + "/" + name;
}

class UserUi : public harness::PlatformTest {
  protected:
    UserUi() { setup.resources = &kModule; }
    void SetUp() override {
        harness::PlatformTest::SetUp();
        g_commands.clear();
        ASSERT_TRUE(RegisterTestClass("UiTestWindow", RecordingProc, LTGRAY_BRUSH, CS_DBLCLKS,
                                      LoadCursor(0, IDC_ARROW)));
        main =
            CreateWindow("UiTestWindow", "UI", WS_OVERLAPPEDWINDOW, 40, 40, 320, 200, 0,
                         LoadMenu(harness::Instance(), "TESTMENU"), harness::Instance(), nullptr);
        ASSERT_TRUE(main);
        ShowWindow(main, SW_SHOWNORMAL);
        UpdateWindow(main);
        harness::Pump();
    }
    // A window class of the test's own, its background a stock brush.
    static bool RegisterTestClass(const char* name, WNDPROCPTR proc, int brush, UINT style = 0,
                                  HCURSOR cursor = 0) {
        WNDCLASS wc{};
        wc.style = style;
        wc.lpfnWndProc = proc;
        wc.hInstance = harness::Instance();
        wc.hCursor = cursor;
        wc.hbrBackground = (HBRUSH)GetStockObject(brush);
        wc.lpszClassName = name;
        return RegisterClass(&wc);
    }
    // Screen rectangle of a bar item, found from the frame's layout.
    RECT BarItem(int index) {
        Wnd* w = WndFromHandle(main);
        NcLayout nc = WndNcLayout(w);
        POINT o = WndScreenOrigin(w);
        // Items are laid out left to right; find the index-th by scanning the bar for text
        // boundaries is fragile, so click the left part of the first item or after it.
        RECT r = nc.menuBar;
        int x = r.left + 4 + index * 64;
        return RECT{o.x + x, o.y + r.top, o.x + x + 8, o.y + r.bottom};
    }
    HWND OpenPopup() {
        for (HWND h : UserTopLevels()) {
            char cls[64] = {0};
            GetClassName(h, cls, sizeof cls);
            if (std::string(cls) == "PlatformMenuPopup" && IsWindowVisible(h)) return h;
        }
        return 0;
    }
    HWND main = 0;
};

// ---- Menus
// ---------------------------------------------------------------------------------------

TEST_F(UserUi, MenuChosenWithTheKeyboard) {
    // Alt+V opens "表示", the first item is highlighted, Enter chooses it.
    bool popupSeen = false;
    harness::RunWhenIdle([&] {
        popupSeen = OpenPopup() != 0;
        harness::SnapshotScreen(SnapshotPath("ui-menu-open.png").c_str());
        harness::Key(VK_RETURN);
    });
    harness::Key('V', harness::kAlt);
    harness::Pump();
    EXPECT_TRUE(popupSeen);
    EXPECT_TRUE(Received(WM_COMMAND, 301));
    EXPECT_EQ(OpenPopup(), HWND(0));
}

TEST_F(UserUi, MnemonicArrowsAndEscape) {
    // Alt+V, then the mnemonic E chooses 303; a second session goes right to "ヘルプ" and Down
    // then Enter chooses 901; a third ends with Esc twice and chooses nothing.
    harness::RunWhenIdle([] { harness::Key('E'); });
    harness::Key('V', harness::kAlt);
    harness::Pump();
    EXPECT_TRUE(Received(WM_COMMAND, 303));

    harness::RunWhenIdle([] { harness::Key(VK_RIGHT); });
    harness::RunWhenIdle([] { harness::Key(VK_RETURN); });
    harness::Key('V', harness::kAlt);
    harness::Pump();
    EXPECT_TRUE(Received(WM_COMMAND, 901));

    g_commands.clear();
    harness::RunWhenIdle([] { harness::Key(VK_ESCAPE); });
    harness::RunWhenIdle([] { harness::Key(VK_ESCAPE); });
    harness::Key('V', harness::kAlt);
    harness::Pump();
    for (auto& c : g_commands)
        EXPECT_NE(c.first, (UINT)WM_COMMAND) << c.second;
}

TEST_F(UserUi, GrayItemCannotBeChosen) {
    // Down to the gray item, Enter: nothing happens and the menu stays open until Esc.
    harness::RunWhenIdle([] { harness::Key(VK_DOWN); });
    harness::RunWhenIdle([] { harness::Key(VK_RETURN); });
    bool stillOpen = false;
    harness::RunWhenIdle([&] {
        stillOpen = OpenPopup() != 0;
        harness::Key(VK_ESCAPE);
    });
    harness::RunWhenIdle([] { harness::Key(VK_ESCAPE); });
    harness::Key('V', harness::kAlt);
    harness::Pump();
    EXPECT_TRUE(stillOpen);
    EXPECT_FALSE(Received(WM_COMMAND, 302));
    EXPECT_EQ(GetMenuState(GetMenu(main), 302, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED);
}

TEST_F(UserUi, MenuChosenWithTheMouse) {
    RECT bar = BarItem(0);
    harness::RunWhenIdle([&] {
        HWND popup = OpenPopup();
        ASSERT_TRUE(popup);
        RECT pr;
        GetWindowRect(popup, &pr);
        // The first item's row, just inside the outline
        harness::Click(pr.left + 24, pr.top + 6);
    });
    harness::Click(bar.left + 2, (bar.top + bar.bottom) / 2);
    harness::Pump();
    EXPECT_TRUE(Received(WM_COMMAND, 301));
}

TEST_F(UserUi, SystemMenuMaximisesAndMinimises) {
    HMENU sys = GetSystemMenu(main, FALSE);
    ASSERT_TRUE(sys);
    EXPECT_EQ(GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED);
    char text[64];
    GetMenuString(sys, SC_CLOSE, text, sizeof text, MF_BYCOMMAND);
    EXPECT_STREQ(text, "閉じる(&C)\tAlt+F4");

    harness::RunWhenIdle([] { harness::Key('X'); });
    harness::Key(VK_SPACE, harness::kAlt);
    harness::Pump();
    EXPECT_TRUE(IsZoomed(main));
    sys = GetSystemMenu(main, FALSE);
    EXPECT_EQ(GetMenuState(sys, SC_MAXIMIZE, MF_BYCOMMAND) & MF_GRAYED, (UINT)MF_GRAYED);
    EXPECT_EQ(GetMenuState(sys, SC_RESTORE, MF_BYCOMMAND) & MF_GRAYED, 0u);

    harness::RunWhenIdle([] { harness::Key('N'); });
    harness::Key(VK_SPACE, harness::kAlt);
    harness::Pump();
    EXPECT_TRUE(IsIconic(main));
}

TEST_F(UserUi, MenuStateByCommand) {
    HMENU menu = GetMenu(main);
    EXPECT_EQ(CheckMenuItem(menu, 301, MF_CHECKED), (DWORD)MF_UNCHECKED);
    EXPECT_EQ(GetMenuState(menu, 301, MF_BYCOMMAND) & MF_CHECKED, (UINT)MF_CHECKED);
    EXPECT_EQ(EnableMenuItem(menu, 301, MF_GRAYED), MF_ENABLED);
    EXPECT_EQ(EnableMenuItem(menu, 301, MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(EnableMenuItem(menu, 4711, MF_GRAYED), -1);
    EXPECT_EQ(GetMenuItemCount(menu), 2);
    EXPECT_EQ(GetMenuItemID(GetSubMenu(menu, 1), 0), 901u);
}

// ---- Accelerators
// ----------------------------------------------------------------------------------

// The program's loop: accelerators first, then the usual translation.
void PumpWithAccelerators(HWND wnd, HACCEL accel) {
    MSG m;
    while (PeekMessage(&m, 0, 0, 0, PM_REMOVE))
        if (!TranslateAccelerator(wnd, accel, &m)) {
            TranslateMessage(&m);
            DispatchMessage(&m);
        }
}

void PressWith(int modifierVk, int vk) {
    if (modifierVk) UserInputKey(true, modifierVk, nullptr);
    UserInputKey(true, vk, nullptr);
    UserInputKey(false, vk, nullptr);
    if (modifierVk) UserInputKey(false, modifierVk, nullptr);
}

TEST_F(UserUi, AcceleratorsSendCommandsButNotForGrayItems) {
    HACCEL accel = LoadAccelerators(harness::Instance(), "testaccel"); // any case
    ASSERT_TRUE(accel);
    PressWith(VK_CONTROL, 'T');
    PressWith(0, VK_F1);
    PressWith(VK_CONTROL, 'G'); // the item 302 is gray
    PressWith(0, 'T');          // no Ctrl: no accelerator
    PumpWithAccelerators(main, accel);
    EXPECT_TRUE(Received(WM_COMMAND, 301));
    EXPECT_TRUE(Received(WM_COMMAND, 901));
    EXPECT_FALSE(Received(WM_COMMAND, 302));
    EXPECT_EQ(g_commands.size(), 2u);
}

// ---- Dialogs
// ----------------------------------------------------------------------------------------

struct DialogLog {
    HWND dialog = 0;
    std::vector<WPARAM> commands;
    HWND focusAtStart = 0;
};
DialogLog g_dlg;

BOOL TestDialogProc(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
    case WM_INITDIALOG:
        g_dlg.dialog = dlg;
        SendDlgItemMessage(dlg, 103, LB_ADDSTRING, 0, (LPARAM) "Mincho");
        SendDlgItemMessage(dlg, 103, LB_ADDSTRING, 0, (LPARAM) "gothic");
        SendDlgItemMessage(dlg, 103, LB_ADDSTRING, 0, (LPARAM) "Fixed");
        return TRUE;
    case WM_COMMAND:
        g_dlg.commands.push_back(wParam);
        if (wParam == IDOK || wParam == IDCANCEL) EndDialog(dlg, wParam);
        return TRUE;
    }
    return FALSE;
}

TEST_F(UserUi, DialogFromTemplateLaysOutInDialogUnits) {
    g_dlg = DialogLog();
    RECT editRect{}, dialogClient{};
    POINT clientOrigin{};
    HWND edit = 0;
    harness::RunWhenIdle([&] {
        HWND dlg = g_dlg.dialog;
        edit = GetDlgItem(dlg, 101);
        g_dlg.focusAtStart = GetFocus();
        GetWindowRect(GetDlgItem(dlg, 101), &editRect);
        GetClientRect(dlg, &dialogClient);
        ClientToScreen(dlg, &clientOrigin);
        harness::SnapshotScreen(SnapshotPath("ui-dialog.png").c_str());
        harness::Key(VK_RETURN); // the default button
    });
    int result = DialogBox(harness::Instance(), "TestDlg", main, TestDialogProc);
    EXPECT_EQ(result, IDOK);
    // One dialog unit is 2 x 2 pixels with the 16-pixel system font.
    EXPECT_EQ(dialogClient.right, 320);
    EXPECT_EQ(dialogClient.bottom, 180);
    EXPECT_EQ(editRect.left - clientOrigin.x, 100);
    EXPECT_EQ(editRect.top - clientOrigin.y, 16);
    // The template's 10,10 places the client area, from the owner's client area.
    POINT ownerClient{0, 0};
    ClientToScreen(main, &ownerClient);
    EXPECT_EQ(clientOrigin.x, ownerClient.x + 20);
    EXPECT_EQ(clientOrigin.y, ownerClient.y + 20);
    EXPECT_EQ(editRect.right - editRect.left, 120);
    EXPECT_EQ(g_dlg.focusAtStart, edit); // the first tab stop
    EXPECT_FALSE(IsWindow(g_dlg.dialog));
    EXPECT_TRUE(IsWindowEnabled(main)); // the owner is enabled again
}

TEST_F(UserUi, DialogKeyboard) {
    g_dlg = DialogLog();
    DWORD selection = 0;
    HWND afterTab = 0, afterShiftTab = 0, edit = 0, check = 0;
    int checkAfterMnemonic = -1;
    char typed[32] = {0};
    harness::RunWhenIdle([&] {
        // The edit got the focus at the start with its whole text selected
        edit = GetDlgItem(g_dlg.dialog, 101);
        check = GetDlgItem(g_dlg.dialog, 102);
        selection = (DWORD)SendDlgItemMessage(g_dlg.dialog, 101, EM_GETSEL, 0, 0);
        harness::TypeText("xy");
    });
    harness::RunWhenIdle([&] {
        GetDlgItemText(g_dlg.dialog, 101, typed, sizeof typed);
        harness::Key(VK_TAB);
    });
    harness::RunWhenIdle([&] {
        afterTab = GetFocus();
        harness::Key(VK_TAB, harness::kShift);
    });
    harness::RunWhenIdle([&] {
        afterShiftTab = GetFocus();
        harness::Key('S', harness::kAlt); // the check box's mnemonic
    });
    harness::RunWhenIdle([&] {
        checkAfterMnemonic = (int)IsDlgButtonChecked(g_dlg.dialog, 102);
        harness::Key(VK_ESCAPE); // IDCANCEL, though the dialog has no Cancel button
    });
    int result = DialogBox(harness::Instance(), "TESTDLG", main, TestDialogProc);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(LOWORD(selection), 0);
    EXPECT_EQ(HIWORD(selection), 3);
    EXPECT_STREQ(typed, "xy"); // typing replaced the selected text
    ASSERT_TRUE(g_dlg.dialog);
    EXPECT_EQ(checkAfterMnemonic, 1);
    EXPECT_EQ(afterTab, check); // the next tab stop after the edit
    EXPECT_EQ(afterShiftTab, edit);
}

// ---- List boxes
// ----------------------------------------------------------------------------------------

std::vector<std::pair<int, int>> g_notes; // (id, code)
LRESULT ListParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_COMMAND) g_notes.push_back({(int)wParam, (int)HIWORD(lParam)});
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(UserUi, ListBoxSortsFindsAndNotifies) {
    ASSERT_TRUE(RegisterTestClass("ListParent", ListParentProc, WHITE_BRUSH));
    HWND parent = CreateWindow("ListParent", "L", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 300, 250,
                               0, 0, harness::Instance(), nullptr);
    // Creating a dialog once registers the platform's control classes.
    harness::RunWhenIdle([] { harness::Key(VK_ESCAPE); });
    DialogBox(harness::Instance(), "TESTDLG", main, TestDialogProc);
    HWND list = CreateWindow("LISTBOX", "", WS_CHILD | WS_VISIBLE | LBS_SORT | LBS_NOTIFY, 10, 10,
                             120, 80, parent, HMENU(7), harness::Instance(), nullptr);
    ASSERT_TRUE(list);
    for (const char* s : {"mincho", "Gothic", "IPA", "fixed", "gothic2"})
        SendMessage(list, LB_ADDSTRING, 0, (LPARAM)s);
    const char* expected[] = {"fixed", "Gothic", "gothic2", "IPA", "mincho"};
    for (int i = 0; i < 5; ++i) {
        char buf[32];
        SendMessage(list, LB_GETTEXT, i, (LPARAM)buf);
        EXPECT_STREQ(buf, expected[i]) << i;
    }
    // A case-insensitive prefix search that starts after the index and wraps round
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, (WPARAM)-1, (LPARAM) "GOTH"), 1);
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, 1, (LPARAM) "goth"), 2);
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, 2, (LPARAM) "goth"), 1);
    EXPECT_EQ(SendMessage(list, LB_FINDSTRING, (WPARAM)-1, (LPARAM) "zzz"), LB_ERR);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), LB_ERR);

    g_notes.clear();
    harness::Pump();
    harness::ClickClient(list, 20, 16 + 8); // the second item
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 1);
    harness::Key(VK_DOWN);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 2);
    harness::DoubleClickClient(list, 20, 8);
    EXPECT_EQ(SendMessage(list, LB_GETCURSEL, 0, 0), 0);
    std::vector<std::pair<int, int>> want = {
        {7, LBN_SELCHANGE}, {7, LBN_SELCHANGE}, {7, LBN_SELCHANGE}, {7, LBN_DBLCLK}};
    std::vector<std::pair<int, int>> got;
    for (auto& n : g_notes)
        if (n.second == LBN_SELCHANGE || n.second == LBN_DBLCLK) got.push_back(n);
    EXPECT_EQ(got, want);
    // LB_SETCURSEL from the program does not notify
    g_notes.clear();
    SendMessage(list, LB_SETCURSEL, 4, 0);
    EXPECT_TRUE(g_notes.empty());
}

// ---- Message boxes
// --------------------------------------------------------------------------------------

std::vector<std::string> StaticTexts(HWND dlg) {
    std::vector<std::string> out;
    for (HWND c = GetWindow(dlg, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        char cls[32], text[128];
        GetClassName(c, cls, sizeof cls);
        GetWindowText(c, text, sizeof text);
        out.push_back(std::string(cls) + ":" + text);
    }
    return out;
}

HWND ActiveBox() {
    for (HWND h : UserTopLevels()) {
        char cls[64] = {0};
        GetClassName(h, cls, sizeof cls);
        if (std::string(cls) == "PlatformDialog" && IsWindowVisible(h)) return h;
    }
    return 0;
}

TEST_F(UserUi, MessageBoxLinesButtonsAndAnswers) {
    std::vector<std::string> children;
    harness::RunWhenIdle([&] {
        HWND box = ActiveBox();
        children = StaticTexts(box);
        harness::SnapshotScreen(SnapshotPath("ui-messagebox.png").c_str());
        harness::Key('N'); // the mnemonic of いいえ(&N)
    });
    int r = MessageBox(main, "一行目のテキスト\r二行目です", "Mirevo", MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(r, IDNO);
    std::vector<std::string> want = {"STATIC:一行目のテキスト", "STATIC:二行目です",
                                     "BUTTON:はい(&Y)", "BUTTON:いいえ(&N)"};
    EXPECT_EQ(children, want);
    EXPECT_TRUE(IsWindowEnabled(main));

    // The first button is the default: Enter answers it
    harness::RunWhenIdle([] { harness::Key(VK_RETURN); });
    EXPECT_EQ(MessageBox(main, "再試行？", "Mirevo", MB_RETRYCANCEL | MB_ICONEXCLAMATION), IDRETRY);
    // Esc answers Cancel where there is one, and OK on a box with only OK
    harness::RunWhenIdle([] { harness::Key(VK_ESCAPE); });
    EXPECT_EQ(MessageBox(main, "x", "Mirevo", MB_RETRYCANCEL), IDCANCEL);
    harness::RunWhenIdle([] { harness::Key(VK_ESCAPE); });
    EXPECT_EQ(MessageBox(0, "x", "Mirevo", MB_OK | MB_ICONHAND), IDOK);
}

// ---- Close requests from the desktop while a modal window is open -----------------------------

int g_closeQuestions = 0;

// Asks before closing, as a program's main window does.
LRESULT AskingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_CLOSE) {
        ++g_closeQuestions;
        if (MessageBox(hwnd, "閉じる？", "Mirevo", MB_YESNO | MB_ICONQUESTION) == IDYES)
            DestroyWindow(hwnd);
        return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

TEST_F(UserUi, CloseRequestsWhileTheQuestionIsOpenBringItForwardAndTheKeyboardFollows) {
    ASSERT_TRUE(RegisterTestClass("AskingWindow", AskingProc, LTGRAY_BRUSH));
    HWND asking = CreateWindow("AskingWindow", "Asking", WS_OVERLAPPEDWINDOW, 60, 60, 300, 200, 0,
                               0, harness::Instance(), nullptr);
    ShowWindow(asking, SW_SHOWNORMAL);
    harness::Pump();
    g_closeQuestions = 0;
    HWND box = 0, activeAfterMore = 0;
    harness::RunWhenIdle([&] {
        box = ActiveBox();
        // More requests while the question is open; the user looks at another window meanwhile.
        SetActiveWindow(main);
        for (int i = 0; i < 10; ++i)
            UserInputCloseRequest(asking);
        activeAfterMore = GetActiveWindow();
    });
    harness::RunWhenIdle([] { harness::Key('N'); }); // the question, answered by keyboard
    for (int i = 0; i < 50; ++i)
        UserInputCloseRequest(asking); // a burst, all before the first is handled
    harness::Pump();
    EXPECT_EQ(g_closeQuestions, 1) << "one question, however many requests";
    ASSERT_TRUE(box);
    EXPECT_EQ(activeAfterMore, box) << "a request brings the open question forward";
    EXPECT_TRUE(IsWindow(asking)) << "answered No";
    EXPECT_TRUE(IsWindowEnabled(asking));
    EXPECT_EQ(GetFocus(), asking) << "the owner takes the keyboard back";
    DestroyWindow(asking);
}

TEST_F(UserUi, WhenANestedBoxEndsTheKeyboardGoesToTheDialogThatHoldsTheLoop) {
    g_dlg = DialogLog();
    bool focusInDialog = false;
    harness::RunWhenIdle([&] {
        // A box owned by the main window (disabled by the dialog), over the dialog.
        harness::RunWhenIdle([] { harness::Key(VK_RETURN); });
        MessageBox(main, "確認", "Mirevo", MB_OK);
        focusInDialog = IsChild(g_dlg.dialog, GetFocus());
        harness::Key(VK_RETURN); // the dialog's default button, if the dialog has the keyboard
    });
    EXPECT_EQ(DialogBox(harness::Instance(), "TestDlg", main, TestDialogProc), IDOK);
    EXPECT_TRUE(focusInDialog);
}

// ---- Help
// ---------------------------------------------------------------------------------------------

const char kHelpText[] = "@topic contents\n@title 目次\nようこそ。[[usage|使い方]]を見てね。\n\n"
                         "@topic usage\n@title 使い方\n@keywords 使い方; Usage\n時計です。\n";

TEST_F(UserUi, WinHelpKnownKeyUnknownKeyMissingFileAndQuit) {
    std::string host = harness::DriveC() + "/test.hlp";
    FILE* f = std::fopen(host.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs(kHelpText, f);
    std::fclose(f);

    EXPECT_FALSE(WinHelp(main, "c:\\missing.hlp", HELP_CONTENTS, 0));
    EXPECT_EQ(HelpViewerWindow(), HWND(0));
    EXPECT_FALSE(WinHelp(main, "c:\\test.hlp", HELP_KEY, (LPARAM) "ありません"));
    EXPECT_EQ(HelpViewerWindow(), HWND(0)); // an unknown key shows nothing

    EXPECT_TRUE(WinHelp(main, "c:\\TEST.HLP", HELP_KEY, (LPARAM) "usage"));
    ASSERT_TRUE(HelpViewerWindow());
    EXPECT_EQ(HelpViewerTopic(), 1);
    harness::Pump();
    harness::SnapshotWindow(HelpViewerWindow(), SnapshotPath("ui-help.png").c_str());
    EXPECT_TRUE(WinHelp(main, "c:\\test.hlp", HELP_CONTENTS, 0));
    EXPECT_EQ(HelpViewerTopic(), 0);
    EXPECT_TRUE(WinHelp(main, "c:\\test.hlp", HELP_QUIT, 0));
    EXPECT_EQ(HelpViewerWindow(), HWND(0));
}

TEST_F(UserUi, HelpViewerClosesWithEscape) {
    std::string host = harness::DriveC() + "/test.hlp";
    FILE* f = std::fopen(host.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fputs(kHelpText, f);
    std::fclose(f);
    ASSERT_TRUE(WinHelp(main, "c:\\test.hlp", HELP_CONTENTS, 0));
    harness::Pump();
    SetFocus(HelpViewerWindow());
    harness::Key(VK_ESCAPE);
    EXPECT_EQ(HelpViewerWindow(), HWND(0));
}

} // namespace

namespace {

// A click on an icon opens its system menu; a second click soon after (a double click whose
// halves arrive apart) restores the window, a later one only closes the menu.
TEST_F(UserUi, SecondClickOnAnIconRestoresItOnlyWhenItComesSoon) {
    ShowWindow(main, SW_MINIMIZE);
    harness::Pump();
    ASSERT_TRUE(IsIconic(main));
    RECT icon;
    GetWindowRect(main, &icon);
    int x = icon.left + 16, y = icon.top + 16; // the middle of the icon

    bool menuOpen = false;
    harness::RunWhenIdle([&] {
        menuOpen = OpenPopup() != 0;
        harness::AdvanceTime(700);
        harness::Click(x, y);
    });
    harness::Click(x, y);
    harness::Pump();
    EXPECT_TRUE(menuOpen);
    EXPECT_TRUE(IsIconic(main)); // too late for a double click: the menu just closed
    EXPECT_EQ(OpenPopup(), HWND(0));

    harness::AdvanceTime(1000); // the next click starts afresh
    harness::RunWhenIdle([&] { harness::Click(x, y); });
    harness::Click(x, y);
    harness::Pump();
    EXPECT_FALSE(IsIconic(main));
}

} // namespace
