// Temporary drive maps for the KERNEL tests: nothing here touches the real home folder.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "host_files.h"
#include "kernel/kernel_internal.h"

inline std::string MakeTempDir() {
    char tmpl[] = "/tmp/mirevo-kernel-test-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    EXPECT_NE(dir, nullptr);
    return dir ? dir : "/tmp";
}

// A temporary folder that goes away with the test.
struct ScopedTempDir {
    std::string path = MakeTempDir();
    ~ScopedTempDir() { RemoveTree(path); }
};

// The process id of a process that has ended: the writer of a leftover temporary file.
inline pid_t GonePid() {
    pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
}

// Drives c: and d: on fresh temporary folders; c: gets its windows folders from the kernel.
class DriveFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = MakeTempDir();
        c_ = root_ + "/c";
        d_ = root_ + "/d";
        mkdir(c_.c_str(), 0755);
        mkdir(d_.c_str(), 0755);
        KernelSetDriveMap(("c=" + c_ + ";d=" + d_).c_str());
    }
    void TearDown() override { RemoveTree(root_); }
    std::string root_, c_, d_;
};
