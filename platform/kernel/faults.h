// Test-only fault injection in the file layer: a disk that fills after N bytes, reads that fail,
// renames that fail, a process killed at the N-th step of the file layer, and a hook called at
// every step (to slow a writer down or to start a rival at a chosen point). Compiled in, inert
// until a test arms it; each hook costs one test of a flag when nothing is armed.
#pragma once

#include <cstddef>
#include <sys/types.h>

struct KernelFaultPlan {
    long writeBytes = -1; // bytes that still fit on the disk; -1 for no limit
    bool failReads = false;
    bool failRenames = false;
    long killAtStep = -1; // the process ends (as if killed) at this step; -1 for never
    void (*atStep)(long step) = nullptr;
};
void KernelSetFaults(const KernelFaultPlan& plan);
void KernelClearFaults();
long KernelFaultSteps(); // steps passed since the plan was set

// Hooks called by the file layer.
bool FaultReadFails();
// write(2) under the disk limit: what fits is written; past it, -1 with ENOSPC.
ssize_t FaultWrite(int fd, const void* data, size_t size);
bool FaultRenameFails();
// One step of a file operation (open, read, write, flush, close, rename): the kill point.
void FaultStep();
