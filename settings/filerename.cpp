// STOPGAP until the kernel offers a rename of its own (see settings/filerename.h). Weak, so a
// kernel definition of the same name replaces it without an edit here.
#include "settings/filerename.h"

#include <cstdio>
#include <string>

#include "kernel/kernel_internal.h"

__attribute__((weak)) BOOL DosRenameFile(LPCSTR from, LPCSTR to) {
    std::string hostFrom, hostTo;
    if (!KernelDosToHost(from, &hostFrom) || !KernelDosToHost(to, &hostTo)) return FALSE;
    return std::rename(hostFrom.c_str(), hostTo.c_str()) == 0;
}
