// One profile read from an unchanged file of 1 KiB to 14 MiB, as the start-up makes some fifty:
// the file's status is looked at, its text is not read again.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <string>
#include <sys/stat.h>

#include "kernel/kernel_internal.h"
#include "win16.h"

namespace {

void ProfileRead(benchmark::State& state) {
    char folder[] = "/tmp/mirevo-profile-bench-XXXXXX";
    if (!mkdtemp(folder)) {
        state.SkipWithError("no temporary folder");
        return;
    }
    std::string root = folder, file = root + "/suite.ini";
    KernelSetDriveMap(("c=" + root).c_str());
    {
        std::ofstream out(file, std::ios::binary);
        out << "[Nuv Directory]\r\nPGM=c:\\nuv\r\n";
        for (long i = 0; out.tellp() < state.range(0) * 1024; ++i)
            out << "[Suite " << i << "]\r\nkey=" << std::string(60, 'v') << "\r\n";
        out << "[Nuv Font]\r\nHEIGHT=14\r\n";
    }
    // Written long ago, as a suite profile is.
    struct timespec old[2] = {{1700000000, 0}, {1700000000, 0}};
    utimensat(AT_FDCWD, file.c_str(), old, 0);
    char value[145];
    for (auto _ : state) {
        GetPrivateProfileString("Nuv Font", "HEIGHT", "", value, sizeof value, "c:\\suite.ini");
        benchmark::DoNotOptimize(value);
    }
    std::string cleanup = "rm -rf '" + root + "'";
    if (std::system(cleanup.c_str()) != 0) state.SkipWithError("clean-up failed");
}
BENCHMARK(ProfileRead)->Arg(1)->Arg(1024)->Arg(14 * 1024)->Unit(benchmark::kMicrosecond);

} // namespace
