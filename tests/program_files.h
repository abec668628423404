// The files a started program finds, for the fixtures that run the whole program.
#pragma once

#include <filesystem>
#include <string>

#include "testing/harness.h"
#include "user/dialog_internal.h"

// The host path of a "c:\..." path on the test's drive C.
inline std::string HostPathOnC(const std::string& dos) {
    std::string rest = dos.substr(3);
    for (char& ch : rest)
        if (ch == '\\') ch = '/';
    return harness::DriveC() + "/" + rest;
}

// c:\tools made the current folder, the help file put in c:\windows, and the platform's default
// control brushes made: it keeps them once made, so that they are not counted against the first
// dialog a test opens. Returns what DosChangeDirectory returned.
inline int PrepareProgramFiles() {
    std::filesystem::create_directories(HostPathOnC("c:\\tools"));
    DosSelectDrive(2);
    int changed = DosChangeDirectory("c:\\tools");
    std::filesystem::copy_file(MIREVO_BINARY_DIR "/Mirevo.hlp",
                               HostPathOnC("c:\\windows\\Mirevo.hlp"));
    HDC screen = GetDC(0);
    DefaultControlColors(screen, CTLCOLOR_EDIT);
    DefaultControlColors(screen, CTLCOLOR_SCROLLBAR);
    ReleaseDC(0, screen);
    return changed;
}
