// The display backend in use, and where it delivers input.
#include "display/display.h"

#include <algorithm>
#include <climits>

#include "display/headless/headless_display.h"

namespace {
DisplayBackend* g_display = nullptr;
DisplayInput g_noInput;
DisplayInput* g_input = &g_noInput;
int g_wakeFiles[4];
int g_wakeCount = 0;
unsigned g_wakeReady = 0; // bit i: g_wakeFiles[i] was found readable
} // namespace

DisplayBackend* Display() {
    // A platform used before start-up (a test without the harness) gets an in-memory screen.
    if (!g_display) g_display = CreateHeadlessDisplay(640, 480);
    return g_display;
}

// Passing null makes the next Display() call create the in-memory screen again.
void SetDisplay(DisplayBackend* backend) {
    g_display = backend;
}

DisplayInput* DisplayUserInput() {
    return g_input;
}

void SetDisplayInput(DisplayInput* input) {
    // Null puts the do-nothing input back, so DisplayUserInput never returns null.
    g_input = input ? input : &g_noInput;
}

// ---- Monitors -----------------------------------------------------------------------------------

std::vector<DisplayMonitor> DisplayBackend::Monitors() {
    return DisplayMonitorsFrom({}, ScreenSize(), WorkArea());
}

std::vector<DisplayMonitor> DisplayMonitorsFrom(const std::vector<RECT>& rects, SIZE screen,
                                                RECT workArea) {
    std::vector<DisplayMonitor> out;
    RECT whole{0, 0, screen.cx, screen.cy};
    for (const RECT& r : rects)
        if (!RectIsEmpty(r)) out.push_back(DisplayMonitor{r, r});
    // The result is never empty, even when every rectangle given was; DisplayMonitorAt takes its
    // first element without checking.
    if (out.empty()) out.push_back(DisplayMonitor{whole, whole});
    for (DisplayMonitor& m : out) {
        RECT part = RectIntersection(workArea, m.rect);
        if (!RectIsEmpty(part)) m.work = part;
    }
    return out;
}

// How far p lies outside r (0 inside), squared.
static long long DistanceSq(const RECT& r, POINT p) {
    // Right and bottom edges lie outside the rectangle: for a monitor from 0 to 640, x = 639 gives
    // 0, x = 640 gives 1 and x = -3 gives 3.
    long long dx = p.x < r.left ? r.left - p.x : p.x >= r.right ? p.x - r.right + 1 : 0;
    long long dy = p.y < r.top ? r.top - p.y : p.y >= r.bottom ? p.y - r.bottom + 1 : 0;
    return dx * dx + dy * dy;
}

DisplayMonitor DisplayMonitorAt(POINT p) {
    std::vector<DisplayMonitor> all = Display()->Monitors();
    const DisplayMonitor* best = &all[0];
    long long bestD = LLONG_MAX;
    for (const DisplayMonitor& m : all) {
        long long d = DistanceSq(m.rect, p);
        // The strict comparison lets the earlier monitor win a tie, so where two overlap the first
        // one listed is taken.
        if (d < bestD) bestD = d, best = &m;
    }
    return *best;
}

DisplayMonitor DisplayMonitorOf(const RECT& r) {
    return DisplayMonitorAt(POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
}

int DisplayMonitorDpi(const RECT& r) {
    return DisplayMonitorOf(r).dpi;
}

void SetDisplayWakeFiles(const int* fds, int count) {
    g_wakeCount = 0;
    g_wakeReady = 0;
    // At most four files are kept, the size of g_wakeFiles and of the arrays callers pass; further
    // ones are dropped.
    for (int i = 0; i < count && i < 4; ++i)
        g_wakeFiles[g_wakeCount++] = fds[i];
}

int DisplayWakeFiles(const int** fds) {
    *fds = g_wakeFiles;
    return g_wakeCount;
}

void NoteDisplayWakeReady(int index) {
    if (index >= 0 && index < g_wakeCount) g_wakeReady |= 1u << index;
}

// Packs the readable files to the front: with files 5 and 7 and only bit 1 set, fds[0] becomes 7
// and the result is 1. The bits stay set until SetDisplayWakeFiles clears them.
int DisplayWakeReady(int fds[4]) {
    int n = 0;
    for (int i = 0; i < g_wakeCount; ++i)
        if (g_wakeReady & (1u << i)) fds[n++] = g_wakeFiles[i];
    return n;
}
