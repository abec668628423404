// Fault injection for the file layer's tests (see faults.h).
#include "kernel/faults.h"

#include <atomic>
#include <cerrno>
#include <unistd.h>

namespace {

// Keeps one fault plan that is consulted only while armed: reads and renames then fail on request,
// writes use up a byte budget, and steps are counted until one may end the process.
std::atomic<bool> g_armed{false};
KernelFaultPlan g_plan;
long g_steps = 0;

} // namespace

void KernelSetFaults(const KernelFaultPlan& plan) {
    g_plan = plan;
    g_steps = 0;
    g_armed = true;
}

// Leaves g_steps alone, so the count can still be read after disarming.
void KernelClearFaults() {
    g_armed = false;
    g_plan = KernelFaultPlan();
}

long KernelFaultSteps() {
    return g_steps;
}

bool FaultReadFails() {
    return g_armed && g_plan.failReads;
}

ssize_t FaultWrite(int fd, const void* data, size_t size) {
    if (!g_armed || g_plan.writeBytes < 0) return write(fd, data, size);
    if (g_plan.writeBytes == 0 && size > 0) {
        errno = ENOSPC;
        return -1;
    }
    // With 10 bytes left, a write of 16 is cut to 10; once those are written, the next call gets
    // ENOSPC.
    size_t n = size < static_cast<size_t>(g_plan.writeBytes) ? size : g_plan.writeBytes;
    ssize_t done = write(fd, data, n);
    if (done > 0) g_plan.writeBytes -= done;
    return done;
}

bool FaultRenameFails() {
    return g_armed && g_plan.failRenames;
}

void FaultStep() {
    if (!g_armed) return;
    ++g_steps;
    if (g_plan.atStep) g_plan.atStep(g_steps);
    if (g_plan.killAtStep >= 0 && g_steps >= g_plan.killAtStep) _exit(137); // no clean-up at all
}
