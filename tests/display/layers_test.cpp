// The display knows USER only through the DisplayInput that USER hands it: no file of the display
// includes a header of USER (or of the program's entry or test harness above it).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

TEST(DisplayLayers, NoFileOfTheDisplayIncludesAHeaderOfTheLayersAboveIt) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(MIREVO_SOURCE_DIR) / "platform" / "display";
    int files = 0;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        if (!e.is_regular_file()) continue;
        ++files;
        std::ifstream in(e.path());
        std::string line;
        for (int n = 1; std::getline(in, line); ++n) {
            if (line.rfind("#include \"", 0) != 0) continue;
            for (const char* above : {"\"user/", "\"entry/", "\"testing/"})
                EXPECT_EQ(line.find(above), std::string::npos)
                    << e.path().string() << ":" << n << ": " << line;
        }
    }
    EXPECT_GT(files, 5);
}
