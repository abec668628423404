// The main of every test program. Each runs with a HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and
// XDG_RUNTIME_DIR of its own, made here and removed at exit: the default drive c: lies in the data
// folder and the instance lock in the runtime folder, so no test reads or writes the files of the
// user who runs the suite, and tests run side by side do not meet there.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>
#include <unistd.h>

namespace {

std::string g_root;
pid_t g_owner = 0;

// Also on exit() from inside a test; a child forked by a test leaves the folder to its parent.
void RemovePrivateHome() {
    if (getpid() != g_owner) return;
    std::error_code ec;
    std::filesystem::remove_all(g_root, ec);
}

} // namespace

int main(int argc, char** argv) {
    // A death test's child run afresh ("threadsafe" style) keeps its parent's home, which the
    // parent removes; it ends without returning here.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--gtest_internal_run_death_test", 31) == 0) {
            testing::InitGoogleTest(&argc, argv);
            return RUN_ALL_TESTS();
        }
    char dir[] = "/tmp/mirevo-test-home-XXXXXX";
    if (!mkdtemp(dir)) {
        std::perror("cannot make a private home for the tests");
        return 1;
    }
    const std::string root = dir;
    g_root = root;
    g_owner = getpid();
    std::atexit(RemovePrivateHome);
    const std::string home = root + "/home";
    std::error_code ec;
    std::filesystem::create_directories(home + "/.config", ec);
    std::filesystem::create_directories(home + "/.local/share", ec);
    std::filesystem::create_directory(root + "/run", ec);
    std::filesystem::permissions(root + "/run", std::filesystem::perms::owner_all, ec);
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);

    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
