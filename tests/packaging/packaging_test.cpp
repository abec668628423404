// What `make install` and `make deb` deliver: every file in its place, the icon, the desktop
// entries, the AppStream description and the manual page as their tools check them, and the
// Debian package installed into a scratch root and started from there.
#include <gtest/gtest.h>
#include <elf.h>
#include <glob.h>

#include <cstdio>
#include <string>
#include <vector>

#include "entry/run_program.h"

namespace {

const std::string kSource = MIREVO_SOURCE_DIR;
const std::string kBuild = MIREVO_BINARY_DIR;

int Shell(const std::string& command) {
    return std::system(command.c_str());
}

// True when the ELF file has a symbol table (.symtab): not stripped.
bool HasSymbolTable(const std::string& path) {
    std::string b = ReadHostFile(path);
    if (b.size() < sizeof(Elf64_Ehdr) || b.compare(0, 4, ELFMAG) != 0) return false;
    const auto* eh = reinterpret_cast<const Elf64_Ehdr*>(b.data());
    for (int i = 0; i < eh->e_shnum; ++i) {
        size_t at = eh->e_shoff + (size_t)i * eh->e_shentsize;
        if (at + sizeof(Elf64_Shdr) > b.size()) return false;
        if (reinterpret_cast<const Elf64_Shdr*>(b.data() + at)->sh_type == SHT_SYMTAB) return true;
    }
    return false;
}

// The installed program started headless from its installed place: it runs, finds its data files
// (the first start copies the installed sample suite profile into c:\windows), ends at a
// session's end with status 0 and leaves a picture of the clock.
void ExpectStartsHeadless(const std::string& binary, const ScratchUser& user) {
    std::string shot = user.Dir() + "/installed.png";
    RunningProgram p(binary, user, {{"--headless", "--snapshot", shot}});
    usleep(500000);
    ASSERT_EQ(p.Wait(0), -1) << "it ended by itself: " << p.Err();
    p.Signal(SIGTERM);
    EXPECT_EQ(p.Wait(), 0) << p.Err();
    EXPECT_EQ(p.Err(), "");
    Picture pic = ReadPng(shot);
    ASSERT_EQ(pic.width, 640);
    EXPECT_NE(pic.At(240, 200), pic.At(630, 470)) << "no clock window in the picture";
    EXPECT_EQ(ReadHostFile(user.WindowsDir() + "/NuvWin.ini"),
              ReadHostFile(kSource + "/resources/NuvWin.ini"));
}

// The files below a prefix (or a package's root), as installed under /usr or /usr/local.
const char* const kInstalled[] = {
    "bin/mirevo",
    "share/mirevo/Mirevo.hlp",
    "share/mirevo/NuvFon.fon",
    "share/mirevo/NuvWin.ini",
    "share/mirevo/mirevo-autostart.desktop",
    "share/applications/mirevo.desktop",
    "share/metainfo/org.mirevo.mirevo.metainfo.xml",
    "share/icons/hicolor/32x32/apps/mirevo.png",
    "share/icons/hicolor/64x64/apps/mirevo.png",
    "share/icons/hicolor/128x128/apps/mirevo.png",
    "share/man/man1/mirevo.1",
};

void ExpectLayout(const std::string& prefix) {
    for (const char* file : kInstalled)
        EXPECT_TRUE(HostExists(prefix + "/" + file)) << file;
    EXPECT_EQ(CommandOutput("ls -A '" + prefix + "/bin'"), "mirevo\n");
    EXPECT_FALSE(HasSymbolTable(prefix + "/bin/mirevo")) << "the installed program is not stripped";
    EXPECT_EQ(ReadHostFile(prefix + "/share/mirevo/NuvWin.ini"),
              ReadHostFile(kSource + "/resources/NuvWin.ini"));
}

class Packaging : public ::testing::Test {
  protected:
    void SetUp() override {
        if (access((kBuild + "/mirevo").c_str(), X_OK) != 0) GTEST_SKIP() << "mirevo is not built";
        ASSERT_TRUE(user_.Ok());
    }
    ScratchUser user_;
};

TEST_F(Packaging, InstallPutsEveryFileInItsPlaceAndTheProgramRunsFromThere) {
    std::string prefix = user_.Dir() + "/prefix";
    ASSERT_EQ(
        Shell("cmake --install '" + kBuild + "' --prefix '" + prefix + "' --strip >/dev/null"), 0);
    ExpectLayout(prefix);
    if (HaveCommand("appstreamcli")) {
        EXPECT_EQ(Shell("appstreamcli validate-tree --no-net '" + prefix + "' >/dev/null 2>&1"), 0)
            << CommandOutput("appstreamcli validate-tree --no-net '" + prefix + "' 2>&1");
    }
    EXPECT_TRUE(HasSymbolTable(kBuild + "/mirevo")) << "the build tree's program lost its symbols";
    ExpectStartsHeadless(prefix + "/bin/mirevo", user_);
}

// The program's own icon (resources/bitmaps/icon_1.txt) at 32 x 32, and twice and four times
// that with each pixel a square block of one colour.
TEST_F(Packaging, TheDesktopIconIsTheProgramsOwnInThreeSizesWithoutBlur) {
    std::string dir = kBuild + "/generated/icons/";
    Picture small = ReadPng(dir + "32x32/mirevo.png");
    ASSERT_EQ(small.width, 32);
    ASSERT_EQ(small.height, 32);
    EXPECT_EQ(small.At(0, 0), 0xFFFFFFFFu);   // the raised edge's highlight
    EXPECT_EQ(small.At(31, 31), 0x808080FFu); // its shadow
    EXPECT_EQ(small.At(15, 15), 0xC0C0C0FFu); // the face
    EXPECT_EQ(small.At(11, 6), 0x0000FFFFu);  // the first digit of the date
    for (int scale : {2, 4}) {
        std::string size = std::to_string(32 * scale);
        Picture big = ReadPng(dir + size + "x" + size + "/mirevo.png");
        ASSERT_EQ(big.width, 32 * scale);
        ASSERT_EQ(big.height, 32 * scale);
        int wrong = 0;
        for (int y = 0; y < big.height; ++y)
            for (int x = 0; x < big.width; ++x)
                wrong += big.At(x, y) != small.At(x / scale, y / scale);
        EXPECT_EQ(wrong, 0) << size;
    }
}

TEST_F(Packaging, TheDesktopEntriesStartTheClockInItsFolderAndTheAutostartOneMinimised) {
    std::string entry = ReadHostFile(kSource + "/packaging/mirevo.desktop");
    std::string autostart = ReadHostFile(kSource + "/packaging/mirevo-autostart.desktop");
    EXPECT_NE(entry.find("\nExec=mirevo --desktop\n"), std::string::npos);
    EXPECT_NE(autostart.find("\nExec=mirevo --desktop --iconic\n"), std::string::npos);
    for (const std::string* text : {&entry, &autostart})
        EXPECT_NE(text->find("\nIcon=mirevo\n"), std::string::npos);
    if (!HaveCommand("desktop-file-validate")) GTEST_SKIP() << "desktop-file-utils is missing";
    for (const char* file : {"mirevo.desktop", "mirevo-autostart.desktop"}) {
        std::string path = kSource + "/packaging/" + file;
        EXPECT_EQ(CommandOutput("desktop-file-validate '" + path + "' 2>&1"), "") << file;
    }
}

TEST_F(Packaging, TheAppStreamFileValidates) {
    if (!HaveCommand("appstreamcli")) GTEST_SKIP() << "appstream is missing";
    EXPECT_EQ(Shell("appstreamcli validate --pedantic --no-net '" + kSource +
                    "/packaging/mirevo.metainfo.xml' >/dev/null"),
              0)
        << CommandOutput("appstreamcli validate --pedantic --no-net '" + kSource +
                         "/packaging/mirevo.metainfo.xml' 2>&1");
}

// `man` renders the page without a warning, and the page names every option that --help lists.
TEST_F(Packaging, TheManualPageRendersCleanlyAndNamesEveryOption) {
    std::string page = kSource + "/packaging/mirevo.1";
    if (HaveCommand("man")) {
        EXPECT_EQ(CommandOutput("MANWIDTH=80 man --warnings -l '" + page + "' 2>&1 >/dev/null"),
                  "");
    }
    std::string out, err;
    ASSERT_EQ(RunToEnd(kBuild + "/mirevo", user_, {{"--help"}}, &out, &err), 0);
    std::string text = ReadHostFile(page);
    int options = 0;
    for (size_t at = out.find("\n  --"); at != std::string::npos; at = out.find("\n  --", at + 1)) {
        std::string option = out.substr(at + 3, out.find_first_of(" \n", at + 3) - at - 3);
        // Roff writes a dash as \-.
        std::string roff;
        for (char c : option)
            roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(text.find(".B " + roff), std::string::npos) << option;
        ++options;
    }
    EXPECT_GE(options, 9) << out;
    for (const char* name : {"MIREVO_DRIVES", "MIREVO_SCALE", "MIREVO_SNAPSHOT", "DISPLAY",
                             "XDG_RUNTIME_DIR", "EXIT STATUS", "FILES"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
}

TEST_F(Packaging, TheDebianPackageDependsOnItsLibrariesAndFontsAndRunsFromAScratchRoot) {
    for (const char* tool : {"cpack", "dpkg-deb", "dpkg-shlibdeps"})
        if (!HaveCommand(tool)) GTEST_SKIP() << tool << " is missing";
    std::string out = user_.Dir() + "/deb";
    ASSERT_EQ(Shell("cpack --config '" + kBuild + "/CPackConfig.cmake' -B '" + out + "' >'" +
                    user_.Dir() + "/cpack.log' 2>&1"),
              0)
        << ReadHostFile(user_.Dir() + "/cpack.log");
    glob_t found{};
    ASSERT_EQ(glob((out + "/mirevo_*.deb").c_str(), 0, nullptr, &found), 0);
    std::string deb = found.gl_pathv[0];
    globfree(&found);

    std::string depends = CommandOutput("dpkg-deb -f '" + deb + "' Depends");
    for (const char* package :
         {"libc6", "libx11-6", "libxext6", "libpng16-16", "libfreetype6", "libfontconfig1",
          "libcanberra0", "xfonts-shinonome", "fonts-ipafont-gothic", "fonts-ipafont-mincho",
          "sound-theme-freedesktop"})
        EXPECT_NE(depends.find(package), std::string::npos) << package << " in " << depends;

    std::string root = user_.Dir() + "/root";
    ASSERT_EQ(Shell("dpkg -x '" + deb + "' '" + root + "'"), 0);
    ExpectLayout(root + "/usr");
    ExpectStartsHeadless(root + "/usr/bin/mirevo", user_);
}

} // namespace
