// Helpers shared by the KERNEL sources only (not part of any contract).
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "win16.h"

namespace kernel_local {

// ---- Code page 932 ----------------------------------------------------------------------------
inline bool IsLead(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
inline unsigned char FoldUpper(unsigned char c) {
    return (c >= 'a' && c <= 'z') ? c - 32 : c;
}
// Compares two CP932 byte strings, ASCII letters without regard to case (trail bytes untouched).
int CompareNoCase(const char* a, size_t alen, const char* b, size_t blen);
inline bool EqualNoCase(const std::string& a, const std::string& b) {
    return CompareNoCase(a.data(), a.size(), b.data(), b.size()) == 0;
}
std::string UpperDos(const std::string& s); // AnsiUpper on a copy
// The parts between the separators, empty ones included: "a;;b;" gives "a", "", "b", "".
std::vector<std::string> SplitText(const std::string& text, char separator);

// ---- DOS drives -------------------------------------------------------------------------------
struct DosResolved {
    int drive = -1;                 // 0 = A
    std::vector<std::string> comps; // DOS components as given (CP932)
    std::string host;               // host path, existing components in their real case
};
// Resolves a DOS path against the drive map and the current directories.
bool ResolveDos(const char* dosPath, DosResolved* out);
// "C:\DIR\NAME" in upper case.
std::string DosPathString(int drive, const std::vector<std::string>& comps);
std::string WindowsDirectory(); // "C:\WINDOWS"
std::string SystemDirectory();  // "C:\WINDOWS\SYSTEM"
// DOS folder of the program's own files (next to the executable, or its ../share/mirevo), given a
// spare drive when no drive covers it; without such files, the executable's folder; "" when no
// drive covers that.
std::string ProgramDirectory();
// True when the name has no drive and no directory part (searched or put in the Windows dir).
bool IsBareName(const char* name);
void SetExecutable(const std::string& hostPath);
void InitDrivesFromEnvironment(); // MIREVO_DRIVES or the defaults, host cwd as current
std::string RuntimeDirectory();   // per-user folder for locks and shared records, created

// ---- Host files (files.cpp) ---------------------------------------------------------------------
// True when the host path's target, links resolved, lies inside a mapped drive's folder (a new
// name: its folder); a link to nowhere is refused. `target` gets the resolved path.
bool InsideDrives(const std::string& host, std::string* target = nullptr);
bool IsRegularFd(int fd);
// Opens a regular file without waiting on a named pipe or a device; -1 otherwise (ENOENT when
// the name is not a regular file).
int OpenRegular(const std::string& host, int flags);
// A new file beside `host`, named "." + its name + "." + process id + "." + six letters or
// digits, created exclusively and never through a link; -1 on failure.
int CreateTempBeside(const std::string& host, std::string* tmpHost);
// Removes the files of that form beside `host` whose writer process is gone.
void RemoveTempLeftovers(const std::string& host);
// Writes all `size` bytes through the fault layer (one step per write); false on an error.
bool WriteAll(int fd, const void* data, size_t size);
// Puts a file at `host` whole or not at all: `fill` writes a temporary file of CreateTempBeside,
// which is flushed, closed and then renamed over `host` (`replace`) or linked in where nothing
// is (not `replace`: an existing name is left as it is, and the result is false with EEXIST).
// On failure errno says why, and the temporary file is gone.
bool PlaceFile(const std::string& host, const std::function<bool(int fd)>& fill, bool replace);
// Drops the profile texts kept (profile.cpp): called after every write of this process.
void ForgetProfileTexts();

} // namespace kernel_local
