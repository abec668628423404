// Mode flags and procedure instances.
#include <map>

#include "kernel/kernel_internal.h"

namespace {
bool g_standardMode = false;
// A procedure instance is the procedure itself (no data segment to bind here); counting them
// lets tests see one that is never freed.
std::map<FARPROC, int> g_procInstances;
int g_liveProcs = 0;
} // namespace

DWORD GetWinFlags(void) {
    return g_standardMode ? (WF_STANDARD | WF_PMODE | WF_CPU386)
                          : (WF_ENHANCED | WF_PMODE | WF_CPU386);
}

void KernelSetStandardMode(bool standard) {
    g_standardMode = standard;
}

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance) {
    if (!proc) return nullptr;
    ++g_procInstances[proc];
    ++g_liveProcs;
    return proc;
}

void FreeProcInstance(FARPROC proc) {
    auto it = g_procInstances.find(proc);
    if (it == g_procInstances.end()) return;
    if (--it->second == 0) g_procInstances.erase(it);
    --g_liveProcs;
}

int KernelLiveProcInstances() {
    return g_liveProcs;
}
