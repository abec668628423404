// What the window-state tests share: a desktop under one manager (or none) with the clock on it,
// the ways a user minimises and restores it, and how a shown clock is judged (its place and size,
// its pixels, the limits it tells the manager). Each desktop has its own Xvfb, HOME and
// XDG_RUNTIME_DIR (e2e/desktop_session.h).
#pragma once

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/desktop_session.h"

namespace window_state {

inline const char* const kManagers[] = {"", "openbox", "icewm", "xfwm4", "mutter", "kwin"};

inline std::string ManagerName(const std::string& wm) {
    return wm.empty() ? "none" : wm;
}

class ClockDesktop {
  public:
    DesktopSession s;
    pid_t clock = -1;
    std::string wm;

    bool HaveWm() const { return !wm.empty(); }

    // The clock's main window once shown, painted and given the keyboard.
    Window StartShown(const std::vector<std::string>& args = {},
                      const std::vector<std::string>& env = {}) {
        clock = s.StartClock(args, env);
        Window main = s.WaitForWindow(clock, "main");
        if (!main) return 0;
        if (!s.WaitFor([&] { return s.Focus() == main; }, 3000)) {
            Geometry g = s.GeometryOf(main);
            s.ClickAt(g.x + g.w / 2, g.y + 10); // a loaded machine: the user clicks the caption
            s.WaitFor([&] { return s.Focus() == main; }, 5000);
        }
        s.WaitFor([&] { return Painted(main); }, 5000);
        return main;
    }

    // Opens the system menu with a click on its box (some managers keep Alt+Space for a menu of
    // their own) and waits for it.
    bool OpenSystemMenu(Window main) {
        Geometry g = s.GeometryOf(main);
        s.ClickAt(g.x + 10, g.y + 10);
        Atom menu = s.Intern("_NET_WM_WINDOW_TYPE_DROPDOWN_MENU");
        return s.WaitFor(
            [&] {
                for (Window w : s.WindowsOf(clock))
                    if (s.Shown(w) && s.Atom1(w, "_NET_WM_WINDOW_TYPE") == menu) return true;
                return false;
            },
            5000);
    }

    // Minimised as the desktop shows it: iconic under a manager (a compositing one keeps the
    // window mapped, hidden), the clock's own icon without.
    bool Minimised(Window main) {
        if (HaveWm()) return s.WmState(main) == IconicState;
        return !s.Shown(main) && s.WindowOf(clock, "icon") != 0;
    }
    // Shown normal or maximised. Without a manager the clock's own icon is a window of its own
    // and the main window another each time: `main` follows it.
    bool Restored(Window& main) {
        if (!HaveWm()) return (main = s.WindowOf(clock, "main")) != 0;
        return s.Shown(main) && s.WmState(main) == NormalState;
    }

    // The frame's dark outline at the window's bottom-right and the face's grey inside: the
    // whole window is painted, not a corner of it.
    bool Painted(Window main) {
        Geometry g = s.GeometryOf(main);
        if (g.w < 200 || g.h < 100) return false;
        std::vector<uint32_t> px = s.Pixels(g);
        if (px.empty() || px.back() >= 0x404040) return false;
        long grey = std::count(px.begin(), px.end(), 0xC0C0C0u);
        return grey * 2 > static_cast<long>(px.size());
    }

    // The share of pixels two pictures of one size have in common.
    static double Alike(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
        if (a.size() != b.size() || a.empty()) return 0;
        size_t same = 0;
        for (size_t i = 0; i < a.size(); ++i)
            same += a[i] == b[i];
        return static_cast<double>(same) / a.size();
    }

    // WM_NORMAL_HINTS of a normal, sizable window: smaller and larger sizes than its own allowed.
    bool NormalLimits(Window main, std::string* why) {
        XSizeHints h{};
        long supplied = 0;
        if (!XGetWMNormalHints(s.Probe(), main, &h, &supplied)) return *why = "no hints", false;
        Geometry g = s.GeometryOf(main);
        *why = "min " + std::to_string(h.min_width) + "x" + std::to_string(h.min_height) + " max " +
               std::to_string(h.max_width) + "x" + std::to_string(h.max_height);
        return (h.flags & PMinSize) && (h.flags & PMaxSize) && h.min_width < 200 &&
               h.min_height < 100 && h.max_width > g.w && h.max_height > g.h;
    }

    // The work area as the manager says it (the whole screen without one).
    Geometry WorkArea() {
        std::vector<long> wa = s.Longs(s.Root(), "_NET_WORKAREA", XA_CARDINAL);
        Geometry r;
        XWindowAttributes a{};
        XGetWindowAttributes(s.Probe(), s.Root(), &a);
        r.w = a.width;
        r.h = a.height;
        if (wa.size() >= 4) r = Geometry{(int)wa[0], (int)wa[1], (int)wa[2], (int)wa[3]};
        return r;
    }
    static bool Inside(const Geometry& g, const Geometry& area) {
        return g.x >= area.x && g.y >= area.y && g.x + g.w <= area.x + area.w &&
               g.y + g.h <= area.y + area.h;
    }

    bool HasState(Window w, const char* atom) {
        std::vector<Atom> st = s.Atoms(w, "_NET_WM_STATE");
        return std::find(st.begin(), st.end(), s.Intern(atom)) != st.end();
    }
    bool WmMaximised(Window main) {
        return HasState(main, "_NET_WM_STATE_MAXIMIZED_HORZ") &&
               HasState(main, "_NET_WM_STATE_MAXIMIZED_VERT");
    }

    // The caption's buttons: minimise left of maximise, both at the right end of the caption.
    void ClickMinimiseButton(Window main) {
        Geometry g = s.GeometryOf(main);
        s.ClickAt(g.x + g.w - 32, g.y + 11);
    }
    std::vector<uint32_t> MaximiseButton(Window main) {
        Geometry g = s.GeometryOf(main);
        return s.Pixels(Geometry{g.x + g.w - 22, g.y + 4, 16, 16});
    }
    void DoubleClickCaption(Window main) {
        Geometry g = s.GeometryOf(main);
        s.Run("xdotool mousemove " + std::to_string(g.x + g.w / 2) + " " +
              std::to_string(g.y + 10) + " click --repeat 2 --delay 120 1");
    }

    void PrintLogs() {
        std::fprintf(stderr, "---- clock ----\n%s\n", s.ClockOutput().c_str());
        std::fprintf(stderr, "---- window manager ----\n%s\n", s.WmOutput().c_str());
    }
};

} // namespace window_state
