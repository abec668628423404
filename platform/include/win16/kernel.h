// KERNEL: instances, procedure instances, strings (code page 932), files, profiles, resources,
// time, and the DOS services the program's run-time library would have called.
#pragma once

#include "base.h"

// ---- System -----------------------------------------------------------------------------------
#define WF_PMODE 0x0001
#define WF_CPU286 0x0002
#define WF_CPU386 0x0004
#define WF_CPU486 0x0008
#define WF_STANDARD 0x0010
#define WF_ENHANCED 0x0020
DWORD GetWinFlags(void);

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
void FreeProcInstance(FARPROC proc);
DWORD GetTickCount(void);
int GetModuleFileName(HINSTANCE instance, LPSTR buffer, int size);
UINT GetWindowsDirectory(LPSTR buffer, UINT size);
UINT GetSystemDirectory(LPSTR buffer, UINT size);

// ---- Strings (code page 932: a lead byte 0x81-0x9F or 0xE0-0xFC takes the next byte) ----------
BOOL IsDBCSLeadByte(BYTE c);
LPSTR lstrcpy(LPSTR dst, LPCSTR src);
LPSTR lstrcat(LPSTR dst, LPCSTR src);
int lstrlen(LPCSTR s);
int lstrcmp(LPCSTR a, LPCSTR b);
int lstrcmpi(LPCSTR a, LPCSTR b);
LPSTR AnsiLower(LPSTR s);
LPSTR AnsiUpper(LPSTR s);
LPSTR AnsiNext(LPCSTR current);
LPSTR AnsiPrev(LPCSTR start, LPCSTR current);
// Win16 formats: %d %u %x %X %s %c %ld %lu %lx %lX, width, '0' and '-' flags. At most 1024 bytes
// are written (with the terminator), as the platform does; the count written is returned.
int wsprintf(LPSTR buffer, LPCSTR format, ...);
// Bounded form for fixed buffers: never writes more than size bytes, always terminates (size > 0).
int wsprintfn(LPSTR buffer, int size, LPCSTR format, ...);

// ---- Files ------------------------------------------------------------------------------------
#define OFS_MAXPATHNAME 128
struct OFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    UINT nErrCode;
    BYTE reserved[4];
    char szPathName[OFS_MAXPATHNAME];
};
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000
#define HFILE_ERROR ((HFILE)-1)
HFILE OpenFile(LPCSTR fileName, OFSTRUCT* of, UINT style);
HFILE _lopen(LPCSTR path, int mode);
HFILE _lcreat(LPCSTR path, int attribute);
UINT _lread(HFILE file, void* buffer, UINT count);
UINT _lwrite(HFILE file, const void* buffer, UINT count);
LONG _llseek(HFILE file, LONG offset, int origin);
HFILE _lclose(HFILE file);
// Renames a file over another (DOS paths on one drive), replacing the target at once: readers
// see the old or the new file, never a mix. The source is flushed to disk first. 1 on success.
BOOL DosRenameFile(LPCSTR from, LPCSTR to);
// Creates a new file of a name of its own in the folder of `beside` (hidden, made from its name),
// for a copy to be renamed over it; its DOS path goes to `name` (`size` bytes). The file is made
// exclusively, never through a link. HFILE_ERROR when it cannot be made.
HFILE DosCreateTempFile(LPCSTR beside, LPSTR name, UINT size);

// ---- Profiles ---------------------------------------------------------------------------------
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                            LPCSTR fileName);
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName);
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName);
int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size);
UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);
// Takes the lock that every profile write to the file holds, so that a change made of several
// steps (a copy renamed over the file) is not interleaved with another instance's. Writes of this
// process within it go on; other processes' writes wait. Nests. 1 on success.
BOOL DosLockProfile(LPCSTR fileName);
void DosUnlockProfile(LPCSTR fileName);

// ---- Resources --------------------------------------------------------------------------------
// Texts up to size-1 bytes; returns the bytes copied (0 when the id is absent).
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);

// ---- DOS services (the run-time library's INT 21h calls) --------------------------------------
struct DOSDATE {
    BYTE day;       // 1-31
    BYTE month;     // 1-12
    WORD year;      // 1980-2099
    BYTE dayOfWeek; // 0 = Sunday
};
struct DOSTIME {
    BYTE hour, minute, second, hundredths;
};
void DosGetDate(DOSDATE* date);
void DosGetTime(DOSTIME* time);
int DosGetCurrentDrive(void);                        // 0 = A
int DosSelectDrive(int drive);                       // 0 = A; returns the number of drive letters
int DosGetCurrentDirectory(int drive, LPSTR buffer); // drive 0 = default, 1 = A; 64-byte buffer,
                                                     // no drive letter nor leading backslash;
                                                     // 0 on success, 15 for an invalid drive
int DosChangeDirectory(LPCSTR path);                 // 0 on success, 3 when the path is not found
