// The program's identity as the kernel takes it from the module definition: the name as spelt,
// its lower-case form in host folder names, the version.
#include <sys/stat.h>

#include "kernel_fixture.h"

namespace {

bool IsFolder(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(Identity, ComesFromTheModuleDefinition) {
    static const MODULEDEFINITION clock = {"Nuv Clock-2", nullptr, 0, nullptr, "1.5"};
    KernelSetModule(&clock);
    EXPECT_STREQ(KernelModuleName(), "Nuv Clock-2");
    EXPECT_STREQ(KernelModuleFileName(), "nuv_clock-2"); // safe in a path
    EXPECT_STREQ(KernelModuleVersion(), "1.5");
    static const MODULEDEFINITION unnamed = {"../..", nullptr, 0, nullptr};
    KernelSetModule(&unnamed);
    EXPECT_STREQ(KernelModuleFileName(), "_____");
    EXPECT_STREQ(KernelModuleVersion(), "");
    KernelSetModule(nullptr);
    EXPECT_STREQ(KernelModuleName(), "module");
}

// The per-user runtime folder (the instance lock, the shared classes) is named after the module.
TEST(Identity, RuntimeFolderIsNamedAfterTheModule) {
    ScopedTempDir runtime;
    setenv("XDG_RUNTIME_DIR", runtime.path.c_str(), 1);
    setenv("MIREVO_DRIVES", ("c=" + runtime.path).c_str(), 1); // not the user's own c: folder
    static const MODULEDEFINITION def = {"IdClock", nullptr, 0, nullptr, "2.0"};
    KernelStart(&def, nullptr);
    EXPECT_STREQ(KernelModuleName(), "IdClock");
    EXPECT_TRUE(IsFolder(runtime.path + "/idclock"));
    KernelShutdown();
    unsetenv("XDG_RUNTIME_DIR");
    unsetenv("MIREVO_DRIVES");
}

} // namespace
