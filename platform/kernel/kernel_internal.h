// What the rest of the platform needs from KERNEL beyond the public API.
#pragma once

#include <csignal>
#include <functional>
#include <string>

#include "win16.h"

// ---- Start and end of a process -------------------------------------------------------------
struct KernelStartInfo {
    HINSTANCE instance;
    HINSTANCE previousInstance; // non-zero when an instance of the module ran here at the start
};
// Reads the drive map (MIREVO_DRIVES), sets the current drive and directory from the host's,
// finds out whether this is the first instance, binds the module's resources to the instance.
// An instance is a later one when another process of the module, of this user, runs on the same
// X display (`displayName`; ":1", ":1.0" and "unix:1" are one) when it starts; it stays later
// when that one ends. A headless run (null or empty `displayName`) is always the first.
KernelStartInfo KernelStart(const MODULEDEFINITION* module, const char* argv0,
                            const char* displayName = nullptr);
void KernelShutdown(); // this process no longer counts as running on its display
// A later instance starts once the first has set up, as the second copy of a program ran only
// when the first yielded: waits (up to `maxMs`, or until *stop is set) until the first instance
// on this display has called KernelFirstInstanceStarted or ended. True when it has, or when
// this process is the first. The first calls KernelFirstInstanceStarted at its loop's first wait.
bool KernelAwaitFirstInstance(int maxMs, const volatile std::sig_atomic_t* stop);
void KernelFirstInstanceStarted();

// ---- The program's identity, from its module definition -------------------------------------
// Set by KernelStart; the process entry sets it first for the messages it prints before.
void KernelSetModule(const MODULEDEFINITION* module);
const char* KernelModuleName();     // "Mirevo", as the module definition spells it
const char* KernelModuleFileName(); // "mirevo": lower case, for host file and folder names
const char* KernelModuleVersion();  // "7.23"; empty when the module gives none

// ---- Exports and classes shared between instances --------------------------------------------
FARPROC KernelFindExport(const char* name); // in this process's module, null if absent
const char* KernelExportName(FARPROC proc); // null when the procedure is not exported

// A window class as recorded for later instances (another process of the same module).
struct SharedClassRecord {
    char className[64];
    char procName[32]; // export name of the window procedure
    UINT style;
    int cbClsExtra;
    int cbWndExtra;
    char menuName[32];
    int cursorId;        // IDC_ number of a stock cursor, 0 for none
    int backgroundStock; // stock object number of the background brush, -1 for none
};
bool KernelPublishClass(const SharedClassRecord& record);
bool KernelLookupSharedClass(const char* className, SharedClassRecord* out);

// ---- DOS paths ------------------------------------------------------------------------------
// Resolves a DOS path (drive letter, backslashes, '.', '..', any letter case) to a host path.
// Components that exist are matched without regard to case; the last may be new (created with
// the case given). False for a missing drive, a path leaving its drive's folder, or bad bytes.
bool KernelDosToHost(const char* dosPath, std::string* hostPath);
// The DOS path of a host path on some mapped drive ("C:\WINDOWS\MIREVO.INI"), false if none.
bool KernelHostToDos(const std::string& hostPath, std::string* dosPath);

// ---- Host files the platform itself reads and writes ----------------------------------------
// Opens a regular host file without waiting on a named pipe or a device; -1 otherwise.
int KernelOpenRegular(const std::string& hostPath, int flags);
// Replaces the file at `hostPath` (or makes it) whole or not at all: `fill` writes the new bytes
// into a file of its own beside it, which is flushed and renamed over the name. Only a regular
// file is replaced, one reached through a link in its place; anything else at the name (a
// device, a named pipe, a folder) is refused and left alone, and so is a file this process may
// not write. False with the reason in *why (as "is not a regular file").
bool KernelReplaceFile(const std::string& hostPath, const std::function<bool(int fd)>& fill,
                       std::string* why);

// ---- Test support -----------------------------------------------------------------------------
void KernelSetDriveMap(const char* map);   // "c=/tmp/a;d=/tmp/b", as MIREVO_DRIVES; resets the dirs
void KernelSetStandardMode(bool standard); // GetWinFlags then lacks WF_ENHANCED
int KernelLiveProcInstances();
