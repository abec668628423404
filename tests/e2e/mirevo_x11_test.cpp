// End to end: the built program on a private X server, driven with X input, checked on the screen.
// Every X server and clock has the session's own display, HOME and XDG_RUNTIME_DIR.
#include "e2e/close_request.h"
#include "e2e/desktop_session.h"

namespace {

// The clock on a bare X server (no window manager): the platform's own frame, menus, icon and
// close question.
class MirevoOnX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        if (access(MIREVO_BINARY_DIR "/mirevo", X_OK) != 0) GTEST_SKIP() << "mirevo is not built";
        if (!s.Start()) GTEST_SKIP() << "Xvfb could not be started";
        probe_ = s.Probe();
    }
    void TearDown() override {
        if (HasFailure())
            std::fprintf(stderr, "---- the program's output ----\n%s\n------\n",
                         s.ClockOutput().c_str());
    }

    void StartProgram() { pid_ = s.StartClock(); }
    int WaitExit(int ms) { return s.WaitExit(pid_, ms); }
    template <class Pred> bool WaitFor(Pred done, int ms = 10000) { return s.WaitFor(done, ms); }
    Geometry GeometryOf(Window w) { return s.GeometryOf(w); }
    Window MainWindow() { return s.WindowOf(pid_, "main"); }
    Window IconWindow() { return s.WindowOf(pid_, "icon"); }
    // The close question: a message box, captioned with the program's title.
    Window MessageBox() { return s.DialogOf(pid_); }
    // Shown drop-downs of the program (override-redirect windows of its process).
    int ShownDropDowns() {
        Window root, parent, *children = nullptr;
        unsigned n = 0;
        int count = 0;
        XQueryTree(probe_, s.Root(), &root, &parent, &children, &n);
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a{};
            if (!XGetWindowAttributes(probe_, children[i], &a)) continue;
            if (a.override_redirect && a.map_state == IsViewable &&
                s.Cardinal(children[i], "_NET_WM_PID") == pid_)
                ++count;
        }
        if (children) XFree(children);
        return count;
    }
    std::vector<uint32_t> Pixels(Window w, Geometry* g) {
        *g = GeometryOf(w);
        return s.Pixels(*g);
    }
    void Key(const char* keys) { s.Key(keys); }
    static std::string ReadFile(const std::string& path) { return DesktopSession::ReadFile(path); }
    // A shown window with a title that `pattern` matches (xdotool's --name).
    bool Shown(const char* pattern) {
        return !s.Output(std::string("xdotool search --onlyvisible --name '") + pattern + "'")
                    .empty();
    }
    void SendDelete(Window w) { AskToClose(probe_, w); }
    // What a window manager does when the user iconifies a window from its taskbar.
    void DesktopIconify(Window w) {
        long state[2] = {IconicState, None};
        Atom wmState = XInternAtom(probe_, "WM_STATE", False);
        XChangeProperty(probe_, w, wmState, wmState, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(state), 2);
        XFlush(probe_);
    }

    DesktopSession s;
    XlibDisplay* probe_ = nullptr;
    pid_t pid_ = -1;
};

bool IsWhite(uint32_t p) {
    return p == 0xFFFFFF;
}
bool IsDark(uint32_t p) {
    return ((p >> 16) & 0xFF) < 0x40 && ((p >> 8) & 0xFF) < 0x40 && (p & 0xFF) < 0x40;
}
bool IsBlueish(uint32_t p) {
    int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return b >= 0x60 && b > r + 0x40 && b > g + 0x40;
}

TEST_F(MirevoOnX11, RunsMinimisesRestoresAndClosesThroughTheQuestion) {
    StartProgram();
    Window main = 0;
    ASSERT_TRUE(WaitFor([&] { return (main = MainWindow()) != 0; })) << "no window named Mirevo";
    // Its first paint: wait until the frame's outline and the caption are on the screen (a slow,
    // loaded machine or a sanitizer build takes longer than a fast one).
    Geometry g;
    std::vector<uint32_t> px;
    WaitFor([&] {
        px = Pixels(main, &g);
        return g.w > 60 && g.h > 80 && px.size() >= static_cast<size_t>(g.w) * g.h &&
               IsDark(px[0]) && IsBlueish(px[static_cast<size_t>(10) * g.w + g.w / 2]);
    });
    ASSERT_GT(g.w, 60);
    ASSERT_GT(g.h, 80);
    auto at = [&](int x, int y) { return px[static_cast<size_t>(y) * g.w + x]; };

    // The frame the platform draws: a dark outline, an active caption, a white menu bar below it.
    EXPECT_TRUE(IsDark(at(0, 0))) << std::hex << at(0, 0);
    EXPECT_TRUE(IsDark(at(g.w - 1, g.h - 1))) << std::hex << at(g.w - 1, g.h - 1);
    int captionRow = -1, menuRow = -1;
    for (int y = 1; y < 60 && y < g.h; ++y) {
        if (captionRow < 0 && IsBlueish(at(g.w / 2, y)) && IsBlueish(at(g.w / 3, y)))
            captionRow = y;
        if (captionRow >= 0 && menuRow < 0 && y > captionRow + 8) {
            bool white = true;
            for (int x = g.w / 2; x < g.w - 10; ++x)
                white = white && IsWhite(at(x, y));
            if (white) menuRow = y;
        }
    }
    ASSERT_GE(captionRow, 0) << "no caption band";
    ASSERT_GE(menuRow, 0) << "no menu bar under the caption";
    bool menuText = false;
    for (int y = menuRow - 8; y < menuRow + 10 && y < g.h; ++y)
        for (int x = 4; x < 60 && x < g.w; ++x)
            menuText = menuText || IsDark(at(x, y));
    EXPECT_TRUE(menuText) << "menu bar item texts";

    // A menu opened with the keyboard drops down, Escape closes it again.
    Key("alt+v");
    EXPECT_TRUE(WaitFor([&] { return ShownDropDowns() == 1; })) << "View menu drop-down";
    Key("Escape Escape");
    EXPECT_TRUE(WaitFor([&] { return ShownDropDowns() == 0; }));

    // Iconified from the desktop: the main window goes, its icon shows at the bottom-left.
    DesktopIconify(main);
    Window icon = 0;
    ASSERT_TRUE(WaitFor([&] { return (icon = IconWindow()) != 0 && MainWindow() == 0; }))
        << "icon window";
    Geometry ig = GeometryOf(icon);
    EXPECT_LT(ig.x, 200);
    EXPECT_GT(ig.y + ig.h, 600 - 120) << "at the bottom of the screen";

    // A click on the icon opens its system menu; its Restore item (R) opens the window again.
    char cmd[160];
    std::snprintf(cmd, sizeof cmd, "xdotool mousemove %d %d click 1", ig.x + ig.w / 2, ig.y + 16);
    ASSERT_EQ(s.Run(cmd), 0);
    EXPECT_TRUE(WaitFor([&] { return ShownDropDowns() == 1; })) << "the icon's system menu";
    Key("r");
    ASSERT_TRUE(WaitFor([&] { return (main = MainWindow()) != 0; })) << "restored";
    Geometry rg = GeometryOf(main);
    EXPECT_EQ(rg.w, g.w);
    EXPECT_EQ(rg.h, g.h);
    EXPECT_EQ(IconWindow(), 0UL);

    // The desktop's close asks the question; No keeps the clock.
    SendDelete(main);
    Window box = 0;
    ASSERT_TRUE(WaitFor([&] { return (box = MessageBox()) != 0; })) << "the close question";
    Window owner = 0;
    EXPECT_TRUE(XGetTransientForHint(probe_, box, &owner));
    EXPECT_EQ(owner, main) << "the question belongs to the main window";
    Key("n");
    EXPECT_TRUE(WaitFor([&] { return MessageBox() == 0; }));
    EXPECT_EQ(WaitExit(500), -1) << "still running after No";
    ASSERT_NE(MainWindow(), 0UL);

    // Alt+F4 asks again; Yes (the default button, Enter) ends the program normally.
    Key("alt+F4");
    ASSERT_TRUE(WaitFor([&] { return MessageBox() != 0; })) << "the close question again";
    Key("Return");
    EXPECT_EQ(WaitExit(10000), 0);
}

// Window titles as X shows them, in UTF-8 (this file's literals are CP932).
const char kFontDialogTitle[] = "^\xE3\x83\x95\xE3\x82\xA9\xE3\x83\xB3\xE3\x83\x88"
                                "\xE8\xA8\xAD\xE5\xAE\x9A$";             // "フォント設定"
const char kHelpViewerTitle[] = "^\xE3\x83\x98\xE3\x83\xAB\xE3\x83\x97"; // "ヘルプ"

// A new user's first save: the suite profile is there from the first start, so the font dialog's
// Save makes the own profile from it.
TEST_F(MirevoOnX11, FirstStartSavesFromTheFontDialog) {
    pid_ = s.StartClock({}, {"MIREVO_DRIVES"}); // no map: the user's own c: under the fresh home
    ASSERT_TRUE(WaitFor([&] { return MainWindow() != 0; })) << "no window named Mirevo";
    std::string suite = s.Dir() + "/home/.local/share/mirevo/c/windows/NuvWin.ini";
    EXPECT_EQ(ReadFile(suite), ReadFile(MIREVO_BINARY_DIR "/NuvWin.ini"));
    Key("ctrl+f");
    ASSERT_TRUE(WaitFor([&] { return Shown(kFontDialogTitle); })) << "font dialog";
    Key("alt+s Return");
    ASSERT_TRUE(WaitFor([&] { return MessageBox() != 0; })) << "may I create the profile?";
    Key("y");
    std::string own = s.Dir() + "/c/Mirevo.ini";
    EXPECT_TRUE(WaitFor([&] { return ReadFile(own).find("FACENAME=") != std::string::npos; }))
        << ReadFile(own);
    EXPECT_NE(ReadFile(own).find("[Nuv Directory]"), std::string::npos);
    EXPECT_TRUE(WaitFor([&] { return MessageBox() == 0; })) << "no complaint after Yes";
}

// Help is found next to the program although no drive of the map holds the program's folder.
TEST_F(MirevoOnX11, HelpOpensWithADriveMapWithoutTheProgramFolder) {
    ASSERT_EQ(mkdir((s.Dir() + "/d").c_str(), 0755), 0);
    pid_ = s.StartClock({}, {"MIREVO_DRIVES=c=" + s.Dir() + "/c;d=" + s.Dir() + "/d"});
    ASSERT_TRUE(WaitFor([&] { return MainWindow() != 0; })) << "no window named Mirevo";
    Key("F1");
    EXPECT_TRUE(WaitFor([&] { return Shown(kHelpViewerTitle); })) << "the help viewer";
    EXPECT_EQ(MessageBox(), 0UL) << "no help-file-missing message";
}

} // namespace
