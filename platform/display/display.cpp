// The display backend in use.
#include "display/display.h"

#include "display/headless/headless_display.h"

namespace {
DisplayBackend* g_display = nullptr;
}

DisplayBackend* Display() {
    // A platform used before start-up (a test without the harness) gets an in-memory screen.
    if (!g_display) g_display = CreateHeadlessDisplay(640, 480);
    return g_display;
}

void SetDisplay(DisplayBackend* backend) {
    g_display = backend;
}
