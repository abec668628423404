// The headless display (see headless_display.h).
#include "display/headless/headless_display.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <poll.h>

#include "kernel/clock.h"

HeadlessDisplay::HeadlessDisplay(int width, int height) : width_(width), height_(height) {}

DisplayBackend* CreateHeadlessDisplay(int width, int height) {
    // Each dimension falls back separately, so a width of 0 with a height of 300 gives 640 by 300.
    // The caller receives a newly allocated object.
    return new HeadlessDisplay(width > 0 ? width : 640, height > 0 ? height : 480);
}

void HeadlessDisplay::Resize(int width, int height) {
    width_ = width;
    height_ = height;
}

RECT HeadlessDisplay::WorkArea() {
    RECT screen{0, 0, width_, height_};
    // An empty or inverted work area counts as not set, and the whole screen is used.
    if (workArea_.right <= workArea_.left || workArea_.bottom <= workArea_.top) return screen;
    return workArea_;
}

void HeadlessDisplay::OtherInstanceWindows(std::vector<RECT>* windows, std::vector<RECT>* icons) {
    if (windows) *windows = otherWindows_;
    if (icons) *icons = otherIcons_;
}

void HeadlessDisplay::WindowShow(const DisplayWindowInfo& info) {
    // Creates the record on the first show and reuses it afterwards. WindowUpdate and Present
    // ignore windows that have none.
    Win& w = windows_[info.hwnd];
    w.info = info;
    w.title = info.titleCp932 ? info.titleCp932 : "";
    // Points the stored info at the record's own copy of the title, so it does not depend on the
    // caller's string after the call. WindowUpdate must do the same after copying info.
    w.info.titleCp932 = w.title.c_str();
    w.shown = true;
    int sw = info.screenRect.right - info.screenRect.left;
    int sh = info.screenRect.bottom - info.screenRect.top;
    // Resized only when the size differs, so a window shown again at the same size keeps its
    // earlier pixels.
    if (w.pixels.width != sw || w.pixels.height != sh) w.pixels.Resize(sw, sh);
}

void HeadlessDisplay::WindowUpdate(const DisplayWindowInfo& info) {
    auto it = windows_.find(info.hwnd);
    if (it == windows_.end()) return;
    Win& w = it->second;
    w.info = info;
    w.title = info.titleCp932 ? info.titleCp932 : "";
    w.info.titleCp932 = w.title.c_str();
    int sw = info.screenRect.right - info.screenRect.left;
    int sh = info.screenRect.bottom - info.screenRect.top;
    if (w.pixels.width != sw || w.pixels.height != sh) w.pixels.Resize(sw, sh);
}

// The last picture with the window still on it is the one a snapshot at the end should show.
void HeadlessDisplay::SnapshotBeforeLeaving(HWND hwnd) {
    auto it = windows_.find(hwnd);
    // A window hidden and then destroyed gives one picture, not two: by the second call it is no
    // longer marked as shown.
    if (snapshotPath_.empty() || it == windows_.end() || !it->second.shown) return;
    if (it->second.info.kind == DWK_MAIN || it->second.info.kind == DWK_ICON) WriteSnapshotNow();
}

void HeadlessDisplay::WindowHide(HWND hwnd) {
    // Must come before the flag is cleared, because ComposeScreen leaves out windows that are not
    // shown.
    SnapshotBeforeLeaving(hwnd);
    auto it = windows_.find(hwnd);
    if (it != windows_.end()) it->second.shown = false;
}

void HeadlessDisplay::WindowDestroy(HWND hwnd) {
    SnapshotBeforeLeaving(hwnd);
    windows_.erase(hwnd);
}

// Copies only the dirty rectangles, so the stored picture is built up over successive calls.
void HeadlessDisplay::Present(HWND hwnd, const Surface& pixels, const Region& dirty) {
    auto it = windows_.find(hwnd);
    if (it == windows_.end()) return;
    Win& w = it->second;
    if (w.pixels.width != pixels.width || w.pixels.height != pixels.height)
        w.pixels.Resize(pixels.width, pixels.height);
    ++presents_;
    for (const RECT& r0 : dirty.Rects()) {
        // Clipped to the surface, since the row copies below do no bounds check of their own.
        RECT r = RectIntersection(r0, RECT{0, 0, pixels.width, pixels.height});
        for (int y = r.top; y < r.bottom; ++y)
            std::copy(pixels.Row(y) + r.left, pixels.Row(y) + r.right, w.pixels.Row(y) + r.left);
        // Counts the clipped area: a rectangle from (10,10) to (30,20) adds 200. Rectangles that
        // overlap would be counted once each.
        presentedPixels_ += (long)(r.right - r.left) * std::max(0, (int)(r.bottom - r.top));
    }
}

bool HeadlessDisplay::IsShown(HWND hwnd) const {
    auto it = windows_.find(hwnd);
    return it != windows_.end() && it->second.shown;
}

// Hidden windows are still found; null means the window was never shown or has been destroyed. The
// pointer leads into the window's record, so it must not be kept past WindowDestroy.
const DisplayWindowInfo* HeadlessDisplay::Info(HWND hwnd) const {
    auto it = windows_.find(hwnd);
    return it == windows_.end() ? nullptr : &it->second.info;
}

void HeadlessDisplay::ComposeScreen(Surface* out) const {
    DisplayInput* user = DisplayUserInput();
    out->Resize(width_, height_, PixelFromColorref(user->DesktopColor()));
    // The platform's z-order, bottom first.
    const std::vector<HWND> order = user->TopLevelOrder();
    // USER lists the topmost window first, so the list is walked backwards and higher windows
    // overwrite lower ones.
    for (auto z = order.rbegin(); z != order.rend(); ++z) {
        auto it = windows_.find(*z);
        if (it == windows_.end() || !it->second.shown) continue;
        const Win& w = it->second;
        RECT r = w.info.screenRect;
        for (int y = std::max(0, (int)r.top); y < std::min(height_, (int)r.bottom); ++y) {
            int sy = y - r.top;
            if (sy >= w.pixels.height) break;
            // The loop starts at the screen's edge when the window begins left of it: with r.left
            // = -10, x = 0 reads column 10 of the window. It also ends where the stored pixels do,
            // as Present may have given them a size other than screenRect's.
            for (int x = std::max(0, (int)r.left); x < std::min(width_, (int)r.right); ++x) {
                int sx = x - r.left;
                if (sx >= w.pixels.width) break;
                out->Row(y)[x] = w.pixels.Row(sy)[sx];
            }
        }
    }
}

// Tells only about covering and the screen saver; whether the window is shown at all is checked by
// the caller where it matters.
bool HeadlessDisplay::Seen(HWND hwnd) const {
    return !saver_ && std::find(covered_.begin(), covered_.end(), hwnd) == covered_.end();
}

void HeadlessDisplay::SetCovered(HWND hwnd, bool covered) {
    bool before = Seen(hwnd);
    auto it = std::find(covered_.begin(), covered_.end(), hwnd);
    // A window is listed at most once, so a single erase uncovers it.
    if (covered && it == covered_.end()) covered_.push_back(hwnd);
    if (!covered && it != covered_.end()) covered_.erase(it);
    // USER hears only of real changes. While the screen saver is on, Seen is false before and
    // after, so covering a window then sends nothing.
    if (Seen(hwnd) != before) DisplayUserInput()->Visibility(hwnd, !before);
}

void HeadlessDisplay::SetScreenSaver(bool on) {
    std::vector<HWND> changed;
    // Going on, the windows affected are those seen before the switch; going off, those seen after
    // it. Hence one pass on each side of the assignment, with covered windows left out of both.
    for (const auto& [h, w] : windows_)
        if (w.shown && Seen(h)) changed.push_back(h);
    saver_ = on;
    if (!on) changed.clear();
    for (const auto& [h, w] : windows_)
        if (!on && w.shown && Seen(h)) changed.push_back(h);
    // The calls are made from a separate list, so windows_ is not being walked while USER
    // responds.
    for (HWND h : changed)
        DisplayUserInput()->Visibility(h, !on);
}

void HeadlessDisplay::SetSnapshot(const std::string& hostPath, int periodMs) {
    snapshotPath_ = hostPath;
    snapshotPeriodMs_ = periodMs;
    // The first periodic picture is due one full period from now. With a period of 0, WaitEvents
    // takes none, and pictures come from windows leaving or from direct calls.
    nextSnapshotMs_ = platform_clock::MonotonicMs() + periodMs;
}

bool HeadlessDisplay::WriteSnapshotNow() {
    if (snapshotPath_.empty()) return false;
    Surface s;
    ComposeScreen(&s);
    // The write stands first in the condition so that it is attempted every time. The flag stays
    // true once any picture has been written.
    snapshotWritten_ =
        WriteSurfacePng(s, snapshotPath_.c_str(), &snapshotError_) || snapshotWritten_;
    return snapshotWritten_;
}

bool HeadlessDisplay::WaitEvents(int timeoutMs) {
    // No input ever arrives; the wait is a sleep that a signal or a wake file cuts short. Under
    // the manual clock nothing sleeps.
    if (platform_clock::IsManual() || timeoutMs == 0) return true;
    long long now = platform_clock::MonotonicMs();
    if (snapshotPeriodMs_ > 0) {
        if (now >= nextSnapshotMs_) {
            WriteSnapshotNow();
            // Counted from now and not from the missed due time, so a long delay leads to one
            // picture and not a burst.
            nextSnapshotMs_ = now + snapshotPeriodMs_;
        }
        long long untilSnap = nextSnapshotMs_ - now;
        // Shortens the wait to the next picture: with 200 ms to go, a limit of -1 or 1000 becomes
        // 200, while 50 stays 50.
        if (timeoutMs < 0 || untilSnap < timeoutMs) timeoutMs = (int)untilSnap;
    }
    // The clock's wake files end the wait as input would on a screen.
    const int* files;
    int count = DisplayWakeFiles(&files);
    // Four entries are enough because SetDisplayWakeFiles keeps no more than that.
    pollfd fds[4];
    for (int i = 0; i < count; ++i)
        fds[i] = pollfd{files[i], POLLIN, 0};
    // A timeout (0) and a signal (-1) are treated alike: nothing is noted and the caller simply
    // gets control back.
    if (poll(fds, count, timeoutMs) > 0)
        for (int i = 0; i < count; ++i)
            if (fds[i].revents & POLLIN) NoteDisplayWakeReady(i);
    return true;
}
