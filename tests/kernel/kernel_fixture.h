// Temporary drive maps for the KERNEL tests: nothing here touches the real home folder.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "kernel/kernel_internal.h"

inline std::string MakeTempDir() {
    char tmpl[] = "/tmp/mirevo-kernel-test-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    EXPECT_NE(dir, nullptr);
    return dir ? dir : "/tmp";
}

inline void WriteHostFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadHostFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

inline bool HostExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

inline void RemoveTree(const std::string& path) {
    std::string cmd = "rm -rf '" + path + "'";
    int ignored = std::system(cmd.c_str());
    (void)ignored;
}

// A temporary folder that goes away with the test.
struct ScopedTempDir {
    std::string path = MakeTempDir();
    ~ScopedTempDir() { RemoveTree(path); }
};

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
