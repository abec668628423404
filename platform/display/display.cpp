// The display backend in use, and where it delivers input.
#include "display/display.h"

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

void SetDisplay(DisplayBackend* backend) {
    g_display = backend;
}

DisplayInput* DisplayUserInput() {
    return g_input;
}

void SetDisplayInput(DisplayInput* input) {
    g_input = input ? input : &g_noInput;
}

void SetDisplayWakeFiles(const int* fds, int count) {
    g_wakeCount = 0;
    g_wakeReady = 0;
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

int DisplayWakeReady(int fds[4]) {
    int n = 0;
    for (int i = 0; i < g_wakeCount; ++i)
        if (g_wakeReady & (1u << i)) fds[n++] = g_wakeFiles[i];
    return n;
}
