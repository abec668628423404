// End to end: the built program on a private X server, driven with X input, checked on the screen.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "display/xvfb_server.h"
// Last: Xlib's macros (None, Bool, Status) would trip the headers above.
#include "display/x11/xlib.h"

namespace {

struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;
};

class MirevoOnX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        if (access(MIREVO_BINARY_DIR "/mirevo", X_OK) != 0) GTEST_SKIP() << "mirevo is not built";
        if (!server_.Start("800x600x24")) GTEST_SKIP() << "Xvfb could not be started";
        probe_ = XOpenDisplay(server_.Name().c_str());
        ASSERT_NE(probe_, nullptr);
        char tmpl[] = "/tmp/mirevo-e2e.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ASSERT_EQ(mkdir((dir_ + "/c").c_str(), 0755), 0);
        ASSERT_EQ(mkdir((dir_ + "/home").c_str(), 0755), 0);
    }
    void TearDown() override {
        StopProgram();
        if (HasFailure() && !dir_.empty()) {
            std::string log = ReadFile(dir_ + "/mirevo.log");
            std::fprintf(stderr, "---- the program's output ----\n%s\n------\n", log.c_str());
        }
        if (probe_) XCloseDisplay(probe_);
        server_.Stop();
        if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    void StartProgram() {
        pid_ = fork();
        ASSERT_GE(pid_, 0);
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            int log = open((dir_ + "/mirevo.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (log >= 0) {
                dup2(log, 1);
                dup2(log, 2);
            }
            if (chdir((dir_ + "/c").c_str()) != 0) _exit(126);
            setenv("DISPLAY", server_.Name().c_str(), 1);
            setenv("HOME", (dir_ + "/home").c_str(), 1);
            setenv("XDG_DATA_HOME", (dir_ + "/home/.local/share").c_str(), 1);
            setenv("XDG_RUNTIME_DIR", (dir_ + "/home").c_str(), 1); // its own instance lock
            if (drives_ == "unset")
                unsetenv("MIREVO_DRIVES");
            else
                setenv("MIREVO_DRIVES",
                       drives_.empty() ? ("c=" + dir_ + "/c;z=/").c_str() : drives_.c_str(), 1);
            unsetenv("MIREVO_SCALE");
            execl(MIREVO_BINARY_DIR "/mirevo", "mirevo", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    void StopProgram() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    // Waits for the program to end by itself; its exit status, or -1 when it is still running.
    int WaitExit(int ms) {
        for (long end = XvfbNowMs() + ms; pid_ > 0 && XvfbNowMs() < end; usleep(50000)) {
            int status;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
        return -1;
    }

    static std::string ReadFile(const std::string& path) {
        std::string out;
        if (FILE* f = std::fopen(path.c_str(), "rb")) {
            char buf[4096];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
                out.append(buf, n);
            std::fclose(f);
        }
        return out;
    }
    std::string Output(const std::string& command) {
        std::string out;
        if (FILE* p = popen(("DISPLAY=" + server_.Name() + " " + command).c_str(), "r")) {
            char buf[512];
            size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
                out.append(buf, n);
            pclose(p);
        }
        return out;
    }
    // The shown windows titled "Mirevo" (the main window, its icon, its message boxes), or with a
    // title that `pattern` matches.
    std::vector<Window> FindShown(const char* pattern = "^Mirevo$") {
        std::vector<Window> ids;
        std::string out = Output(std::string("xdotool search --onlyvisible --name '") + pattern +
                                 "' 2>/dev/null");
        for (size_t i = 0; i < out.size();) {
            size_t j = out.find('\n', i);
            if (j == std::string::npos) j = out.size();
            if (j > i) ids.push_back(std::strtoul(out.substr(i, j - i).c_str(), nullptr, 10));
            i = j + 1;
        }
        return ids;
    }
    template <class Pred> bool WaitFor(Pred done, int ms = 10000) {
        for (long end = XvfbNowMs() + ms; XvfbNowMs() < end; usleep(50000))
            if (done()) return true;
        return done();
    }
    Geometry GeometryOf(Window w) {
        XWindowAttributes a{};
        Geometry g;
        if (!XGetWindowAttributes(probe_, w, &a)) return g;
        Window child;
        XTranslateCoordinates(probe_, w, DefaultRootWindow(probe_), 0, 0, &g.x, &g.y, &child);
        g.w = a.width;
        g.h = a.height;
        return g;
    }
    // The kind the display gave the window (_NET_WM_WINDOW_TYPE): dialogs and message boxes are
    // "DIALOG", the main window and its icon "NORMAL".
    bool IsDialog(Window w) {
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char* data = nullptr;
        bool dialog = false;
        if (XGetWindowProperty(probe_, w, XInternAtom(probe_, "_NET_WM_WINDOW_TYPE", False), 0, 1,
                               False, XA_ATOM, &type, &format, &n, &after, &data) == Success &&
            data && n == 1)
            dialog = *reinterpret_cast<Atom*>(data) ==
                     XInternAtom(probe_, "_NET_WM_WINDOW_TYPE_DIALOG", False);
        if (data) XFree(data);
        return dialog;
    }
    // The main window: the shown "Mirevo" window that is neither a dialog nor icon-sized.
    Window MainWindow() {
        for (Window w : FindShown())
            if (!IsDialog(w) && GeometryOf(w).h > 80) return w;
        return 0;
    }
    Window IconWindow() {
        for (Window w : FindShown()) {
            Geometry g = GeometryOf(w);
            if (!IsDialog(w) && g.h <= 80 && g.h >= 32) return w;
        }
        return 0;
    }
    // The close question: a message box, captioned with the program's title.
    Window MessageBox() {
        for (Window w : FindShown())
            if (IsDialog(w)) return w;
        return 0;
    }
    // Shown drop-downs of the program (override-redirect windows of its process).
    int ShownDropDowns() {
        Window root, parent, *children = nullptr;
        unsigned n = 0;
        int count = 0;
        XQueryTree(probe_, DefaultRootWindow(probe_), &root, &parent, &children, &n);
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a{};
            if (!XGetWindowAttributes(probe_, children[i], &a)) continue;
            if (a.override_redirect && a.map_state == IsViewable && Pid(children[i]) == pid_)
                ++count;
        }
        if (children) XFree(children);
        return count;
    }
    long Pid(Window w) {
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char* data = nullptr;
        long pid = -1;
        if (XGetWindowProperty(probe_, w, XInternAtom(probe_, "_NET_WM_PID", False), 0, 1, False,
                               XA_CARDINAL, &type, &format, &n, &after, &data) == Success &&
            data && n == 1)
            pid = *reinterpret_cast<long*>(data);
        if (data) XFree(data);
        return pid;
    }
    // The screen's pixels of a window, row-major 0xRRGGBB.
    std::vector<uint32_t> Pixels(Window w, Geometry* g) {
        *g = GeometryOf(w);
        std::vector<uint32_t> px;
        XImage* img = XGetImage(probe_, DefaultRootWindow(probe_), g->x, g->y, g->w, g->h,
                                AllPlanes, ZPixmap);
        if (!img) return px;
        px.resize(static_cast<size_t>(g->w) * g->h);
        for (int y = 0; y < g->h; ++y)
            for (int x = 0; x < g->w; ++x)
                px[y * g->w + x] = XGetPixel(img, x, y) & 0xFFFFFF;
        XDestroyImage(img);
        return px;
    }
    void Key(const char* keys) { ASSERT_EQ(server_.Run(std::string("xdotool key ") + keys), 0); }
    void SendDelete(Window w) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(probe_, "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(XInternAtom(probe_, "WM_DELETE_WINDOW", False));
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(probe_, w, False, NoEventMask, &ev);
        XFlush(probe_);
    }
    // What a window manager does when the user iconifies a window from its taskbar.
    void DesktopIconify(Window w) {
        long state[2] = {IconicState, None};
        Atom wmState = XInternAtom(probe_, "WM_STATE", False);
        XChangeProperty(probe_, w, wmState, wmState, 32, PropModeReplace,
                        reinterpret_cast<unsigned char*>(state), 2);
        XFlush(probe_);
    }

    XvfbServer server_;
    XlibDisplay* probe_ = nullptr;
    std::string dir_;
    // MIREVO_DRIVES for the program: empty maps c: to dir_/c and z: to /; "unset" leaves it out.
    std::string drives_;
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
    ASSERT_EQ(server_.Run(cmd), 0);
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
                                "\xE8\xA8\xAD\xE5\xAE\x9A$"; // "フォント設定"
const char kHelpViewerTitle[] = "^\xE3\x83\x98\xE3\x83\xAB\xE3\x83\x97"; // "ヘルプ"

// A new user's first save: the suite profile is there from the first start, so the font dialog's
// Save makes the own profile from it.
TEST_F(MirevoOnX11, FirstStartSavesFromTheFontDialog) {
    drives_ = "unset"; // the user's own c: under the fresh home
    StartProgram();
    ASSERT_TRUE(WaitFor([&] { return MainWindow() != 0; })) << "no window named Mirevo";
    std::string suite = dir_ + "/home/.local/share/mirevo/c/windows/NuvWin.ini";
    EXPECT_EQ(ReadFile(suite), ReadFile(MIREVO_BINARY_DIR "/NuvWin.ini"));
    Key("ctrl+f");
    ASSERT_TRUE(WaitFor([&] { return !FindShown(kFontDialogTitle).empty(); })) << "font dialog";
    Key("alt+s Return");
    ASSERT_TRUE(WaitFor([&] { return MessageBox() != 0; })) << "may I create the profile?";
    Key("y");
    std::string own = dir_ + "/c/Mirevo.ini";
    EXPECT_TRUE(WaitFor([&] { return ReadFile(own).find("FACENAME=") != std::string::npos; }))
        << ReadFile(own);
    EXPECT_NE(ReadFile(own).find("[Nuv Directory]"), std::string::npos);
    EXPECT_TRUE(WaitFor([&] { return MessageBox() == 0; })) << "no complaint after Yes";
}

// Help is found next to the program although no drive of the map holds the program's folder.
TEST_F(MirevoOnX11, HelpOpensWithADriveMapWithoutTheProgramFolder) {
    ASSERT_EQ(mkdir((dir_ + "/d").c_str(), 0755), 0);
    drives_ = "c=" + dir_ + "/c;d=" + dir_ + "/d";
    StartProgram();
    ASSERT_TRUE(WaitFor([&] { return MainWindow() != 0; })) << "no window named Mirevo";
    Key("F1");
    EXPECT_TRUE(WaitFor([&] { return !FindShown(kHelpViewerTitle).empty(); })) << "the help viewer";
    EXPECT_EQ(MessageBox(), 0UL) << "no help-file-missing message";
}

} // namespace
