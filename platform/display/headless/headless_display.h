// The headless display: the screen kept in memory, for tests, snapshots and --headless.
//
// It keeps a copy of each shown top-level window's pixels, updated only by Present (so a test
// sees exactly what was presented) and composes the screen from them in the platform's z-order,
// over the desktop colour.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "display/display.h"

class HeadlessDisplay : public DisplayBackend {
  public:
    HeadlessDisplay(int width, int height);

    SIZE ScreenSize() override { return SIZE{width_, height_}; }
    RECT WorkArea() override;
    std::vector<DisplayMonitor> Monitors() override {
        return DisplayMonitorsFrom(monitors_, ScreenSize(), WorkArea());
    }
    POINT PointerPosition() override { return pointer_; }
    void OtherInstanceWindows(std::vector<RECT>* windows, std::vector<RECT>* icons) override;
    void WindowShow(const DisplayWindowInfo& info) override;
    void WindowUpdate(const DisplayWindowInfo& info) override;
    void WindowHide(HWND hwnd) override;
    void WindowDestroy(HWND hwnd) override;
    void Present(HWND hwnd, const Surface& pixels, const Region& dirty) override;
    void Beep() override { ++beeps_; }
    void SetCursorShape(int cursorId) override { cursorId_ = cursorId; }
    bool WaitEvents(int timeoutMs) override;

    // For tests and the process entry.
    void Resize(int width, int height);
    // A work area smaller than the screen (panels), and windows and icons of other instances of
    // the program, as a desktop would report them; an empty work area is the whole screen.
    void SetWorkArea(const RECT& area) { workArea_ = area; }
    void SetOtherInstanceWindows(std::vector<RECT> windows, std::vector<RECT> icons) {
        otherWindows_ = std::move(windows);
        otherIcons_ = std::move(icons);
    }
    // Monitors as RandR would report them (none: the screen is one), and where the pointer is.
    void SetMonitors(std::vector<RECT> monitors) { monitors_ = std::move(monitors); }
    void SetPointer(POINT p) { pointer_ = p; }
    void ComposeScreen(Surface* out) const;
    // As a desktop tells it: a window fully covered or on a workspace not shown, the screen
    // saver on or off. USER hears of each window whose visibility changes (still shown here: a
    // test sees what was presented last).
    void SetCovered(HWND hwnd, bool covered);
    void SetScreenSaver(bool on);
    int BeepCount() const { return beeps_; }
    int CursorId() const { return cursorId_; }
    int PresentCount() const { return presents_; }
    long PresentedPixels() const { return presentedPixels_; } // pixels copied by Present so far
    bool IsShown(HWND hwnd) const;
    const DisplayWindowInfo* Info(HWND hwnd) const;
    // Writes a PNG of the screen when the program ends (WriteSnapshotNow) and, with a period,
    // every periodMs while the loop waits.
    void SetSnapshot(const std::string& hostPath, int periodMs);
    bool WriteSnapshotNow();
    bool SnapshotWritten() const { return snapshotWritten_; }
    const std::string& SnapshotError() const { return snapshotError_; } // why the last one failed

  private:
    struct Win {
        DisplayWindowInfo info{};
        std::string title;
        bool shown = false;
        Surface pixels;
    };
    int width_, height_;
    RECT workArea_{0, 0, 0, 0};
    std::vector<RECT> otherWindows_, otherIcons_;
    std::vector<RECT> monitors_;
    POINT pointer_{0, 0};
    std::map<uint16_t, Win> windows_;
    int beeps_ = 0;
    int cursorId_ = 0;
    int presents_ = 0;
    long presentedPixels_ = 0;
    std::string snapshotPath_;
    int snapshotPeriodMs_ = 0;
    long long nextSnapshotMs_ = 0;
    bool snapshotWritten_ = false;
    std::string snapshotError_;
    std::vector<HWND> covered_;
    bool saver_ = false;
    bool Seen(HWND hwnd) const;
    void SnapshotBeforeLeaving(HWND hwnd);
};

DisplayBackend* CreateHeadlessDisplay(int width = 640, int height = 480);
