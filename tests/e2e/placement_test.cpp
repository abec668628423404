// End to end: where the clock opens on a desktop with panels, and which clock is the first
// instance when clocks run on several X displays. Each clock has its own X server, HOME and
// drive c:; the clocks of one test share a runtime folder, as the sessions of one user do.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "display/xvfb_server.h"
// Last: Xlib's macros (None, Bool, Status) would trip the headers above.
#include "display/x11/xlib.h"

namespace {

class Clock {
  public:
    ~Clock() { Kill(); }
    void Start(const std::string& display, const std::string& dir, const std::string& runtime) {
        mkdir(dir.c_str(), 0755);
        mkdir((dir + "/c").c_str(), 0755);
        mkdir((dir + "/home").c_str(), 0755);
        pid_ = fork();
        if (pid_ != 0) return;
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        int log = open((dir + "/mirevo.log").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (log >= 0) dup2(log, 1), dup2(log, 2);
        if (chdir((dir + "/c").c_str()) != 0) _exit(126);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("HOME", (dir + "/home").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        setenv("MIREVO_DRIVES", ("c=" + dir + "/c;z=/").c_str(), 1);
        unsetenv("MIREVO_SCALE");
        execl(MIREVO_BINARY_DIR "/mirevo", "mirevo", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The exit status once it ended within `ms`, else -1.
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
    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    pid_t Pid() const { return pid_; }

  private:
    pid_t pid_ = -1;
};

// One X server and a client of the test's own on it.
struct TestScreen {
    XvfbServer server;
    XlibDisplay* dpy = nullptr;
    ~TestScreen() {
        if (dpy) XCloseDisplay(dpy);
    }
    bool Start() {
        if (!server.Start("800x600x24")) return false;
        dpy = XOpenDisplay(server.Name().c_str());
        return dpy != nullptr;
    }
    long Cardinal(Window w, const char* name) {
        Atom type;
        int format;
        unsigned long n, after;
        unsigned char* data = nullptr;
        long v = -1;
        if (XGetWindowProperty(dpy, w, XInternAtom(dpy, name, False), 0, 1, False, XA_CARDINAL,
                               &type, &format, &n, &after, &data) == Success &&
            data && n == 1)
            v = *reinterpret_cast<long*>(data);
        if (data) XFree(data);
        return v;
    }
    // The mapped top-level windows of a process, with their root positions and sizes.
    std::vector<std::pair<Window, XRectangle>> WindowsOf(pid_t pid) {
        std::vector<std::pair<Window, XRectangle>> out;
        Window root, parent, *children = nullptr;
        unsigned n = 0;
        XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n);
        for (unsigned i = 0; i < n; ++i) {
            XWindowAttributes a{};
            if (!XGetWindowAttributes(dpy, children[i], &a) || a.map_state != IsViewable) continue;
            if (Cardinal(children[i], "_NET_WM_PID") != pid) continue;
            out.push_back({children[i], XRectangle{(short)a.x, (short)a.y, (unsigned short)a.width,
                                                   (unsigned short)a.height}});
        }
        if (children) XFree(children);
        return out;
    }
    Window MainWindowOf(pid_t pid, XRectangle* r, int ms = 10000) {
        for (long end = XvfbNowMs() + ms; XvfbNowMs() < end; usleep(50000))
            for (auto& [w, g] : WindowsOf(pid))
                if (g.height > 80) {
                    *r = g;
                    return w;
                }
        return 0;
    }
    // The desktop's close, as a window manager sends it.
    void AskToClose(Window w) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = w;
        e.xclient.message_type = XInternAtom(dpy, "WM_PROTOCOLS", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
        e.xclient.data.l[1] = CurrentTime;
        XSendEvent(dpy, w, False, NoEventMask, &e);
        XFlush(dpy);
    }
    void Snapshot(const char* name) {
        server.Run(std::string("import -window root '") + MIREVO_BINARY_DIR + "/" + name +
                   "' 2>/dev/null");
    }
};

class PlacementOnX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        if (access(MIREVO_BINARY_DIR "/mirevo", X_OK) != 0) GTEST_SKIP() << "mirevo is not built";
        char tmpl[] = "/tmp/mirevo-place.XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        runtime_ = dir_ + "/run";
        ASSERT_EQ(mkdir(runtime_.c_str(), 0700), 0);
    }
    void TearDown() override {
        clocks_.clear();
        if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    Clock& StartClock(TestScreen& s) {
        clocks_.push_back(std::make_unique<Clock>());
        clocks_.back()->Start(s.server.Name(), dir_ + "/clock" + std::to_string(clocks_.size()),
                              runtime_);
        return *clocks_.back();
    }
    std::string dir_, runtime_;
    std::vector<std::unique_ptr<Clock>> clocks_;
};

TEST_F(PlacementOnX11, TheFirstWindowOpensInsideThePanelsWorkArea) {
    TestScreen s;
    if (!s.Start()) GTEST_SKIP() << "Xvfb could not be started";
    // A panel of 40 pixels along the top and one of 60 along the bottom, as a desktop says.
    long area[4] = {0, 40, 800, 500};
    XChangeProperty(s.dpy, DefaultRootWindow(s.dpy), XInternAtom(s.dpy, "_NET_WORKAREA", False),
                    XA_CARDINAL, 32, PropModeReplace, reinterpret_cast<unsigned char*>(area), 4);
    XSync(s.dpy, False);
    Clock& c = StartClock(s);
    XRectangle r{};
    ASSERT_TRUE(s.MainWindowOf(c.Pid(), &r));
    usleep(300000);
    s.Snapshot("placement-workarea.png");
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 40) << "the caption is below the top panel";
    EXPECT_LE(r.y + r.height, 540);
}

TEST_F(PlacementOnX11, EachDisplayHasItsOwnFirstInstanceAndALaterOneStaysLater) {
    TestScreen a, b;
    if (!a.Start() || !b.Start()) GTEST_SKIP() << "Xvfb could not be started";
    Clock& onA = StartClock(a);
    XRectangle r{};
    Window wa = a.MainWindowOf(onA.Pid(), &r);
    ASSERT_TRUE(wa);
    Clock& onB = StartClock(b);
    Window wb = b.MainWindowOf(onB.Pid(), &r);
    ASSERT_TRUE(wb);
    Clock& secondOnA = StartClock(a);
    Window wa2 = a.MainWindowOf(secondOnA.Pid(), &r);
    ASSERT_TRUE(wa2);
    // The first on A ends; the second on A stays a later instance: it closes without asking.
    onA.Kill();
    a.AskToClose(wa2);
    EXPECT_EQ(secondOnA.WaitExit(5000), 0) << "a later instance closes without the question";
    // The clock on B is the first there: it asks (a second window of its, the question, opens).
    b.AskToClose(wb);
    bool asked = false;
    for (long end = XvfbNowMs() + 5000; !asked && XvfbNowMs() < end; usleep(50000))
        asked = b.WindowsOf(onB.Pid()).size() >= 2;
    b.Snapshot("placement-instances-display-b.png");
    EXPECT_TRUE(asked) << "the first instance on its display asks before closing";
    EXPECT_EQ(onB.WaitExit(300), -1);
}

} // namespace
