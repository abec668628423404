// Helpers shared by the KERNEL sources only (not part of any contract).
#pragma once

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
std::string ProgramDirectory(); // DOS directory of the executable, "" when it has none
// True when the name has no drive and no directory part (searched or put in the Windows dir).
bool IsBareName(const char* name);
void SetExecutable(const std::string& hostPath);
void InitDrivesFromEnvironment(); // MIREVO_DRIVES or the defaults, host cwd as current
std::string RuntimeDirectory();   // per-user folder for locks and shared records, created

} // namespace kernel_local
