// A desktop for end-to-end tests: a private Xvfb, optionally a real window manager, and the
// built clock, each with the session's own HOME, XDG_RUNTIME_DIR and drive c:, so that a clock
// the user runs never changes an outcome. Helpers read the windows as a desktop sees them
// (class, role, process, WM_STATE, focus, stacking) and drive them with xdotool.
//
//   DesktopSession s;
//   ASSERT_TRUE(s.Start("openbox"));          // "" for a bare X server
//   pid_t clock = s.StartClock();
//   Window main = s.WaitForWindow(clock, "main");
//   s.Screenshot("minimised");                 // build/e2e-shots/<test>-minimised.png
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "display/xvfb_server.h"
#include "wait_for.h"
#include "host_files.h"
// Last: Xlib's macros (None, Bool, Status) would trip the headers above.
#include "display/x11/xlib.h"

struct Geometry {
    int x = 0, y = 0, w = 0, h = 0;
};

class DesktopSession {
  public:
    DesktopSession() = default;
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;
    ~DesktopSession() { Stop(); }

    // Xvfb of `geometry`, then the window manager `wm` ("openbox", "icewm", "xfwm4", "mutter",
    // "kwin"; "" none),
    // ready once it has announced itself on the root. False when something is missing.
    // With `monitors` 2, the screen is split into two RandR monitors side by side first (its
    // own output given to the left one, so that exactly two remain), as xrandr --setmonitor does.
    bool Start(const std::string& wm = "", const char* geometry = "800x600x24", int monitors = 1) {
        char tmpl[] = "/tmp/mirevo-desktop.XXXXXX";
        if (!mkdtemp(tmpl)) return false;
        dir_ = tmpl;
        for (const char* sub : {"/c", "/home", "/run"})
            mkdir((dir_ + sub).c_str(), 0700);
        if (!server_.Start(geometry)) return false;
        probe_ = XOpenDisplay(server_.Name().c_str());
        if (!probe_) return false;
        // The probe looks at windows that come and go: an error about one is no failure.
        XSetErrorHandler([](XlibDisplay*, XErrorEvent*) { return 0; });
        if (monitors == 2) {
            XWindowAttributes a{};
            XGetWindowAttributes(probe_, Root(), &a);
            std::string half = std::to_string(a.width / 2), h = std::to_string(a.height);
            std::string size = half + "/200x" + h + "/150";
            if (Run("xrandr --setmonitor left " + size + "+0+0 screen") != 0 ||
                Run("xrandr --setmonitor right " + size + "+" + half + "+0 none") != 0)
                return false;
        }
        if (wm.empty()) return true;
        // xfwm4, Mutter and KWin talk over a session bus: each gets one of its own.
        std::vector<std::string> argv, env;
        if (wm == "openbox") {
            argv = {wm, "--sm-disable"};
        } else if (wm == "xfwm4") {
            argv = {"dbus-run-session", wm, "--compositor=off"};
        } else if (wm == "mutter") {
            argv = {"dbus-run-session", "mutter", "--x11", "--replace", "--sm-disable"};
        } else if (wm == "kwin") {
            argv = {"dbus-run-session", "kwin_x11", "--replace"};
            env = {"QT_QPA_PLATFORM=xcb", "KWIN_COMPOSE=N"};
        } else {
            argv = {wm};
        }
        wmPid_ = Spawn(argv, dir_ + "/wm.log", env);
        // (A manager that is not installed, or fails, ends at once: no need to wait for it.)
        bool ended = false;
        if (!WaitFor(
                [&] {
                    return WmRunning() || (ended = waitpid(wmPid_, nullptr, WNOHANG) == wmPid_);
                },
                15000) ||
            ended) {
            if (ended) wmPid_ = -1;
            return false;
        }
        // It announces itself before it has finished starting (xfwm4 reads its settings and key
        // bindings after): ready once it has framed a window of ours.
        return WmFramesAWindow();
    }

    // Ends the window manager, as a crash or its replacement would.
    void StopWm() {
        End(wmPid_);
        wmPid_ = -1;
    }

    void Stop() {
        for (pid_t p : clocks_)
            End(p);
        clocks_.clear();
        End(wmPid_);
        wmPid_ = -1;
        if (probe_) XCloseDisplay(probe_);
        probe_ = nullptr;
        server_.Stop();
        if (!dir_.empty()) std::system(("rm -rf '" + dir_ + "'").c_str());
        dir_.clear();
    }

    // The built clock, its output in the session folder; `env` adds "NAME=value" settings.
    pid_t StartClock(const std::vector<std::string>& args = {},
                     const std::vector<std::string>& env = {}) {
        std::vector<std::string> argv = {MIREVO_BINARY_DIR "/mirevo"};
        argv.insert(argv.end(), args.begin(), args.end());
        pid_t p = Spawn(argv, dir_ + "/mirevo" + std::to_string(clocks_.size()) + ".log", env);
        clocks_.push_back(p);
        return p;
    }
    // Waits for the clock to end by itself: its exit status, or -1 when it still runs.
    int WaitExit(pid_t pid, int ms) {
        for (long end = XvfbNowMs() + ms; XvfbNowMs() < end; usleep(50000)) {
            int status;
            if (waitpid(pid, &status, WNOHANG) == pid) {
                for (pid_t& c : clocks_)
                    if (c == pid) c = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
        return -1;
    }
    std::string ClockOutput(size_t index = 0) const {
        return ReadFile(dir_ + "/mirevo" + std::to_string(index) + ".log");
    }
    std::string WmOutput() const { return ReadFile(dir_ + "/wm.log"); }

    // ---- The windows ----------------------------------------------------------------------

    // The top-level client windows of a process (its _NET_WM_PID), with the given role ("main",
    // "icon") or any, shown or not.
    std::vector<Window> WindowsOf(pid_t pid, const char* role = nullptr) {
        std::vector<Window> found;
        for (Window w : Clients()) {
            if (Cardinal(w, "_NET_WM_PID") != pid) continue;
            if (role && Text(w, "WM_WINDOW_ROLE") != role) continue;
            found.push_back(w);
        }
        return found;
    }
    Window WindowOf(pid_t pid, const char* role, bool viewable = true) {
        for (Window w : WindowsOf(pid, role))
            if (!viewable || Shown(w)) return w;
        return 0;
    }
    Window WaitForWindow(pid_t pid, const char* role, int ms = 30000) {
        Window w = 0;
        WaitFor([&] { return (w = WindowOf(pid, role)) != 0; }, ms);
        return w;
    }
    // A shown dialog or message box of the process.
    Window DialogOf(pid_t pid) {
        for (Window w : WindowsOf(pid))
            if (Shown(w) && Atom1(w, "_NET_WM_WINDOW_TYPE") == Intern("_NET_WM_WINDOW_TYPE_DIALOG"))
                return w;
        return 0;
    }
    bool Shown(Window w) {
        XWindowAttributes a{};
        return XGetWindowAttributes(probe_, w, &a) && a.map_state == IsViewable;
    }
    Geometry GeometryOf(Window w) {
        XWindowAttributes a{};
        Geometry g;
        if (!XGetWindowAttributes(probe_, w, &a)) return g;
        Window child;
        XTranslateCoordinates(probe_, w, Root(), 0, 0, &g.x, &g.y, &child);
        g.w = a.width;
        g.h = a.height;
        return g;
    }
    long WmState(Window w) { // WM_STATE: 1 normal, 3 iconic, -1 none
        std::vector<long> v = Longs(w, "WM_STATE", Intern("WM_STATE"));
        return v.empty() ? -1 : v[0];
    }
    Window Focus() {
        Window f;
        int revert;
        XGetInputFocus(probe_, &f, &revert);
        return f;
    }
    // Whether `a` is above `b` in the manager's stacking list.
    bool StackedAbove(Window a, Window b) {
        std::vector<long> s = Longs(Root(), "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
        int ia = -1, ib = -1;
        for (size_t i = 0; i < s.size(); ++i) {
            if (static_cast<Window>(s[i]) == a) ia = static_cast<int>(i);
            if (static_cast<Window>(s[i]) == b) ib = static_cast<int>(i);
        }
        return ia > ib && ib >= 0;
    }

    // A plain window of the test's own, mapped and (by the manager or by us) given the keyboard:
    // where a user types while the clock runs.
    Window StartFocusHolder(int x = 420, int y = 40, int w = 300, int h = 200) {
        Window win = XCreateSimpleWindow(probe_, Root(), x, y, w, h, 0, 0, 0x406080);
        XStoreName(probe_, win, "typing here");
        XSelectInput(probe_, win, KeyPressMask | FocusChangeMask);
        XMapRaised(probe_, win);
        XSync(probe_, False);
        WaitFor([&] { return Shown(win); }, 5000);
        XMoveWindow(probe_, win, x, y); // where the manager placed it, it may lie under the clock
        if (wmPid_ < 0) XSetInputFocus(probe_, win, RevertToPointerRoot, CurrentTime);
        XSync(probe_, False);
        WaitFor([&] { return Focus() == win; }, 5000);
        return win;
    }

    // ---- Properties ----------------------------------------------------------------------

    Atom Intern(const char* name) { return XInternAtom(probe_, name, False); }
    std::vector<long> Longs(Window w, const char* name, Atom type) {
        Atom got;
        int format;
        unsigned long n, after;
        unsigned char* data = nullptr;
        std::vector<long> v;
        if (XGetWindowProperty(probe_, w, Intern(name), 0, 1 << 16, False, type, &got, &format, &n,
                               &after, &data) == Success &&
            data && format == 32)
            v.assign(reinterpret_cast<long*>(data), reinterpret_cast<long*>(data) + n);
        if (data) XFree(data);
        return v;
    }
    long Cardinal(Window w, const char* name) {
        std::vector<long> v = Longs(w, name, XA_CARDINAL);
        return v.empty() ? -1 : v[0];
    }
    Atom Atom1(Window w, const char* name) {
        std::vector<long> v = Longs(w, name, XA_ATOM);
        return v.empty() ? 0 : static_cast<Atom>(v[0]);
    }
    std::vector<Atom> Atoms(Window w, const char* name) {
        std::vector<Atom> a;
        for (long v : Longs(w, name, XA_ATOM))
            a.push_back(static_cast<Atom>(v));
        return a;
    }
    std::string Text(Window w, const char* name) {
        Atom got;
        int format;
        unsigned long n, after;
        unsigned char* data = nullptr;
        std::string s;
        if (XGetWindowProperty(probe_, w, Intern(name), 0, 1024, False, AnyPropertyType, &got,
                               &format, &n, &after, &data) == Success &&
            data && format == 8)
            s.assign(reinterpret_cast<char*>(data), n);
        if (data) XFree(data);
        return s;
    }

    // ---- Driving and looking ----------------------------------------------------------------

    int Run(const std::string& command) const { return server_.Run(command + " 2>/dev/null"); }
    std::string Output(const std::string& command) const {
        return CommandOutput("DISPLAY=" + server_.Name() + " " + command + " 2>/dev/null");
    }
    void Key(const std::string& keys) { EXPECT_EQ(Run("xdotool key " + keys), 0) << keys; }
    void ClickAt(int x, int y, int button = 1) {
        EXPECT_EQ(Run("xdotool mousemove " + std::to_string(x) + " " + std::to_string(y) +
                      " click " + std::to_string(button)),
                  0);
    }
    // The screen as a PNG in build/e2e-shots, named after the test: to be looked at.
    void Screenshot(const std::string& name) {
        const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string dir = MIREVO_BINARY_DIR "/e2e-shots";
        mkdir(dir.c_str(), 0755);
        std::string test = t ? std::string(t->name()) + "-" : "";
        for (char& c : test)
            if (c == '/') c = '-';
        std::string file = dir + "/" + test + name + ".png";
        Run("import -window root '" + file + "'");
    }
    // The screen's pixels of a rectangle, row-major 0xRRGGBB.
    std::vector<uint32_t> Pixels(const Geometry& g) {
        std::vector<uint32_t> px;
        XImage* img = XGetImage(probe_, Root(), g.x, g.y, g.w, g.h, AllPlanes, ZPixmap);
        if (!img) return px;
        px.resize(static_cast<size_t>(g.w) * g.h);
        for (int y = 0; y < g.h; ++y)
            for (int x = 0; x < g.w; ++x)
                px[static_cast<size_t>(y) * g.w + x] = XGetPixel(img, x, y) & 0xFFFFFF;
        XDestroyImage(img);
        return px;
    }

    // Waits until a window has been drawn on the screen at g: most of it is no longer the empty
    // root's black.
    bool WaitDrawn(const Geometry& g, int ms = 5000) {
        return WaitFor(
            [&] {
                std::vector<uint32_t> px = Pixels(g);
                long black = std::count(px.begin(), px.end(), 0u);
                return !px.empty() && black * 2 < static_cast<long>(px.size());
            },
            ms);
    }

    template <class Pred> static bool WaitFor(Pred done, int ms = 10000) {
        return ::WaitFor(done, ms);
    }
    static std::string ReadFile(const std::string& path) { return ReadHostFile(path); }

    XlibDisplay* Probe() const { return probe_; }
    Window Root() const { return DefaultRootWindow(probe_); }
    const std::string& Dir() const { return dir_; }
    const std::string& DisplayName() const { return server_.Name(); }
    XvfbServer& Server() { return server_; }

    // Settings for StartClock that make the clock's time start at `when` ("2024-01-07 09:59:15")
    // and run `speed` times as fast (libfaketime); empty when it is not installed.
    static std::vector<std::string> FakeTime(const std::string& when, int speed) {
        const char* lib = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";
        if (access(lib, R_OK) != 0) return {};
        // A sanitizer's runtime wants to be first in the list; the preloaded library comes first.
        const char* asan = std::getenv("ASAN_OPTIONS");
        return {std::string("LD_PRELOAD=") + lib,
                "FAKETIME=@" + when + " x" + std::to_string(speed), "FAKETIME_NO_CACHE=1",
                std::string("ASAN_OPTIONS=") + (asan ? asan : "") + (asan && *asan ? ":" : "") +
                    "verify_asan_link_order=0"};
    }

  private:
    // Every client window: the manager's client list, and the root's children (no manager).
    std::vector<Window> Clients() {
        std::vector<Window> all;
        for (long w : Longs(Root(), "_NET_CLIENT_LIST", XA_WINDOW))
            all.push_back(static_cast<Window>(w));
        Window root, parent, *children = nullptr;
        unsigned n = 0;
        if (XQueryTree(probe_, Root(), &root, &parent, &children, &n)) {
            all.insert(all.end(), children, children + n);
            if (children) XFree(children);
        }
        return all;
    }
    // A manager that has just announced itself may still lose a window mapped then (openbox
    // does): a probe is mapped again until one is framed.
    bool WmFramesAWindow() {
        for (long end = XvfbNowMs() + 30000; XvfbNowMs() < end;) {
            Window w = XCreateSimpleWindow(probe_, Root(), 10, 10, 50, 50, 0, 0, 0);
            XMapWindow(probe_, w);
            XFlush(probe_);
            bool framed = WaitFor(
                [&] {
                    Window root, parent, *children = nullptr;
                    unsigned n = 0;
                    if (!XQueryTree(probe_, w, &root, &parent, &children, &n)) return false;
                    if (children) XFree(children);
                    return parent != root && !Longs(w, "_NET_FRAME_EXTENTS", XA_CARDINAL).empty();
                },
                2000);
            XDestroyWindow(probe_, w);
            XFlush(probe_);
            if (framed) {
                usleep(200000); // its unmanaging of the probe
                return true;
            }
        }
        return false;
    }
    bool WmRunning() {
        std::vector<long> check = Longs(Root(), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
        if (check.empty()) return false;
        std::vector<long> self =
            Longs(static_cast<Window>(check[0]), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
        return !self.empty() && self[0] == check[0];
    }
    pid_t Spawn(const std::vector<std::string>& args, const std::string& log,
                const std::vector<std::string>& env = {}) {
        pid_t p = fork();
        if (p != 0) return p;
        // A session of its own: what a manager's session bus signals to its group is not ours.
        setsid();
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        if (chdir((dir_ + "/c").c_str()) != 0) _exit(126);
        setenv("DISPLAY", server_.Name().c_str(), 1);
        setenv("HOME", (dir_ + "/home").c_str(), 1);
        setenv("XDG_RUNTIME_DIR", (dir_ + "/run").c_str(), 1);
        setenv("XDG_CONFIG_HOME", (dir_ + "/home/.config").c_str(), 1);
        setenv("XDG_DATA_HOME", (dir_ + "/home/.local/share").c_str(), 1);
        setenv("MIREVO_DRIVES", ("c=" + dir_ + "/c;z=/").c_str(), 1);
        unsetenv("MIREVO_SCALE");
        unsetenv("GDK_SCALE");
        for (const std::string& e : env)
            putenv(const_cast<char*>(e.c_str()));
        std::vector<char*> argv;
        for (const std::string& a : args)
            if (!a.empty()) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    // The whole process group the spawned program leads (Spawn makes it a session of its own),
    // so that what it started goes too (xfwm4's session bus and the accessibility bus it starts).
    static void End(pid_t p) {
        if (p <= 0) return;
        kill(-p, SIGTERM);
        bool ended = false;
        for (int i = 0; i < 40 && !ended; ++i, usleep(25000))
            ended = waitpid(p, nullptr, WNOHANG) == p;
        kill(-p, SIGKILL);
        if (!ended) waitpid(p, nullptr, 0);
    }

    XvfbServer server_;
    XlibDisplay* probe_ = nullptr;
    std::string dir_;
    pid_t wmPid_ = -1;
    std::vector<pid_t> clocks_;
};
