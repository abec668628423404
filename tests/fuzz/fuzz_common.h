// Shared by the fuzz targets: a private drive c: on a scratch folder (in memory where the host
// has /dev/shm, so that profile writes cost no disk flushes), made once per process.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel/kernel_internal.h"

inline const std::string& FuzzDrive() {
    static const std::string root = [] {
        std::string base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = base + "/mirevo-fuzz-XXXXXX";
        char* made = mkdtemp(pattern.data());
        if (!made) std::abort();
        std::string dir = made;
        mkdir((dir + "/windows").c_str(), 0755);
        mkdir((dir + "/windows/system").c_str(), 0755);
        KernelSetDriveMap(("c=" + dir).c_str());
        // Removed at exit; a crash leaves the folder for inspection.
        static std::string cleanup = "rm -rf '" + dir + "'";
        std::atexit([] {
            int ignored = std::system(cleanup.c_str());
            (void)ignored;
        });
        return dir;
    }();
    return root;
}

// What a failed check prints besides itself (the operation a target was making).
inline std::string& FuzzContext() {
    static std::string context;
    return context;
}

#define FUZZ_CHECK(condition)                                                                      \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            __builtin_fprintf(stderr, "fuzz check failed: %s (%s:%d)\n", #condition, __FILE__,     \
                              __LINE__);                                                           \
            __builtin_fprintf(stderr, "%s\n", FuzzContext().c_str());                              \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)
