// What an installed tree must hold, whether `make install` or the Debian package made it, and
// the installed program started from there.
#pragma once

#include <gtest/gtest.h>
#include <elf.h>

#include <string>

#include "entry/run_program.h"

inline const std::string kSource = MIREVO_SOURCE_DIR;
inline const std::string kBuild = MIREVO_BINARY_DIR;

inline int Shell(const std::string& command) {
    return std::system(command.c_str());
}

// True when the ELF file has a symbol table (.symtab): not stripped.
inline bool HasSymbolTable(const std::string& path) {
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

// The files below a prefix (or a package's root), as installed under /usr or /usr/local; the
// manual page and the README are compressed in the Debian package, plain after `make install`.
inline const char* const kInstalled[] = {
    "bin/mirevo",
    "share/mirevo/Mirevo.hlp",
    "share/mirevo/NuvFon.fon",
    "share/mirevo/NuvWin.ini",
    "share/mirevo/mirevo-autostart.desktop",
    "share/mirevo/screenshot.png",
    "share/applications/mirevo.desktop",
    "share/metainfo/org.mirevo.mirevo.metainfo.xml",
    "share/icons/hicolor/32x32/apps/mirevo.png",
    "share/icons/hicolor/64x64/apps/mirevo.png",
    "share/icons/hicolor/128x128/apps/mirevo.png",
};

inline void ExpectLayout(const std::string& prefix, const std::string& compressed) {
    for (const char* file : kInstalled)
        EXPECT_TRUE(HostExists(prefix + "/" + file)) << file;
    for (const char* file : {"share/man/man1/mirevo.1", "share/doc/mirevo/README.md"})
        EXPECT_TRUE(HostExists(prefix + "/" + file + compressed)) << file << compressed;
    EXPECT_EQ(CommandOutput("ls -A '" + prefix + "/bin'"), "mirevo\n");
    EXPECT_FALSE(HasSymbolTable(prefix + "/bin/mirevo")) << "the installed program is not stripped";
    EXPECT_EQ(ReadHostFile(prefix + "/share/mirevo/NuvWin.ini"),
              ReadHostFile(kSource + "/resources/NuvWin.ini"));
    // The screenshot is the program's own picture of its window.
    Picture shot = ReadPng(prefix + "/share/mirevo/screenshot.png");
    ASSERT_EQ(shot.width, 640);
    EXPECT_NE(shot.At(240, 200), shot.At(630, 470)) << "no clock window in the screenshot";
}

// The installed program started headless from its installed place: it runs, finds its data files
// (the first start copies the installed sample suite profile into c:\windows), ends at a session's
// end with status 0 and leaves a picture of the clock. The end is asked for at once: the program
// keeps the request until its window is drawn and it waits for the first time.
inline void ExpectStartsHeadless(const std::string& binary, const ScratchUser& user) {
    std::string shot = user.Dir() + "/installed.png";
    ProgramRun run{{"--headless", "--snapshot", shot}};
    run.blockTerminationSignals = true;
    RunningProgram p(binary, user, run);
    p.Signal(SIGTERM);
    EXPECT_EQ(p.Wait(), 0) << p.Err();
    EXPECT_EQ(p.Err(), "");
    Picture pic = ReadPng(shot);
    ASSERT_EQ(pic.width, 640);
    EXPECT_NE(pic.At(240, 200), pic.At(630, 470)) << "no clock window in the picture";
    EXPECT_EQ(ReadHostFile(user.WindowsDir() + "/NuvWin.ini"),
              ReadHostFile(kSource + "/resources/NuvWin.ini"));
}
