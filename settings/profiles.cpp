// The profile files: which file is the suite profile and which the own one, the own profile made
// as a copy of the suite profile when a dialog wants to save, and the decimal parse that every
// numeric setting goes through.
#include "settings/profiles.h"

#include "resources/resource_ids.h"
#include "settings/catalogue.h"
#include "settings/messages.h"

#define COPY_BLOCK 256
#define KEY_LIST_SIZE 2048

// ---- Reading and writing single settings --------------------------------------------------------

BOOL HasMarkerSection(LPCSTR file) {
    char first[PATH_SIZE];
    GetPrivateProfileString(SECTION_DIRECTORY, nullptr, "NO", first, PATH_SIZE, file);
    return lstrcmpi(first, "NO") != 0;
}

BOOL ReadProfileValue(LPCSTR section, LPCSTR key, LPSTR buffer, LPCSTR file) {
    GetPrivateProfileString(section, key, "", buffer, PATH_SIZE, file);
    return lstrcmpi(buffer, "") != 0;
}

BOOL WriteOwnSetting(HWND owner, LPCSTR section, LPCSTR key, LPCSTR value) {
    BOOL written = WritePrivateProfileString(section, key, value, AppState.ownProfile);
    if (!written)
        ShowMessageArg(owner, MSG_CANNOT_WRITE, (LONG)AppState.ownProfile, 1, MB_ICONEXCLAMATION);
    return written;
}

LONG ParseDecimal(LPCSTR text) {
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        p++;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; p++) {
        value = value * 10 + (*p - '0');
        if (value > 2147483648LL) // saturates; going on could only overflow
            value = 2147483648LL;
    }
    if (negative) return (LONG)(-value);
    return (LONG)(value > 2147483647LL ? 2147483647LL : value);
}

// ---- Choosing the profiles
// ------------------------------------------------------------------------

LPSTR LocateProfiles(LPCSTR moduleName, LPCSTR directory) {
    OFSTRUCT of;
    wsprintfn(AppState.ownProfile, PATH_SIZE, "%s%s.ini", directory, moduleName);
    lstrcpy(AppState.scratchText, AppState.ownProfile);
    if (HasMarkerSection(AppState.ownProfile)) return AppState.scratchText;

    // A profile of the module somewhere on the search path is both profiles, complete or not.
    wsprintfn(AppState.scratchText, MESSAGE_SIZE, "%s.ini", moduleName);
    if (OpenFile(AppState.scratchText, &of, OF_EXIST) != HFILE_ERROR) {
        wsprintfn(AppState.ownProfile, PATH_SIZE, "%s", of.szPathName);
        AnsiLower(AppState.ownProfile);
        lstrcpy(AppState.scratchText, AppState.ownProfile);
        return AppState.scratchText;
    }

    wsprintfn(AppState.scratchText, MESSAGE_SIZE, "%s%s", directory, STANDARD_PROFILE);
    if (HasMarkerSection(AppState.scratchText)) return AppState.scratchText;
    lstrcpy(AppState.scratchText, STANDARD_PROFILE); // the Windows directory's, or an empty one
    return AppState.scratchText;
}

// ---- Making the own profile
// -----------------------------------------------------------------------

// Both names lead to one existing file.
static BOOL IsSameFile(LPCSTR first, LPCSTR second) {
    OFSTRUCT a, b;
    if (OpenFile(first, &a, OF_EXIST) == HFILE_ERROR ||
        OpenFile(second, &b, OF_EXIST) == HFILE_ERROR)
        return FALSE;
    return lstrcmpi(a.szPathName, b.szPathName) == 0;
}

static void DeleteCopy(LPCSTR copy) {
    OFSTRUCT of;
    OpenFile(copy, &of, OF_DELETE);
}

// Copies the source byte for byte into the new file. 0 on success; otherwise the message id
// (10: a read of the source failed, 11: a write of the copy was short).
static int16_t CopyProfileBytes(HFILE from, HFILE to) {
    BYTE block[COPY_BLOCK];
    for (;;) {
        UINT n = _lread(from, block, COPY_BLOCK);
        if (n == (UINT)-1) return MSG_SOURCE_UNREADABLE;
        if (n == 0) return 0;
        if (_lwrite(to, block, n) != n) return MSG_CANNOT_CREATE;
        if (n < COPY_BLOCK) return 0;
    }
}

// Settings the user already made in an own profile without the marker section (the view
// switches of the menu, written before any dialog saved) go into the new copy, over the suite's.
static BOOL CarryOwnSettings(LPCSTR copy) {
    static const char* const sections[] = {SECTION_CURDIR, SECTION_TEXT_COLOR, SECTION_MIREVO,
                                           SECTION_FONT,   SECTION_FRAME,      SECTION_DEFVIEW};
    OFSTRUCT of;
    if (OpenFile(AppState.ownProfile, &of, OF_EXIST) == HFILE_ERROR) return TRUE;
    for (LPCSTR section : sections) {
        char keys[KEY_LIST_SIZE];
        char value[PATH_SIZE];
        GetPrivateProfileString(section, nullptr, "", keys, KEY_LIST_SIZE, AppState.ownProfile);
        for (LPCSTR key = keys; *key; key += lstrlen(key) + 1) {
            GetPrivateProfileString(section, key, "", value, PATH_SIZE, AppState.ownProfile);
            if (!WritePrivateProfileString(section, key, value, copy)) return FALSE;
        }
    }
    return TRUE;
}

// The own profile made anew under its lock: a copy of the source of a name of its own, the
// user's settings carried into it, renamed over the own profile. 0 on success, else the message.
static int16_t CreateOwnProfile(LPCSTR sourceFile) {
    OFSTRUCT of;
    HFILE from = OpenFile(sourceFile, &of, OF_READ);
    if (from == HFILE_ERROR) return MSG_SOURCE_UNREADABLE;
    char copy[PATH_SIZE];
    HFILE to = DosCreateTempFile(AppState.ownProfile, copy, PATH_SIZE);
    if (to == HFILE_ERROR) {
        _lclose(from);
        return MSG_CANNOT_CREATE;
    }
    // Nothing reaches the own profile's name but a whole copy: a partial file holding the marker
    // section would pass for a complete settings file at the next start.
    int16_t failure = CopyProfileBytes(from, to);
    _lclose(to);
    _lclose(from);
    if (!failure && !CarryOwnSettings(copy)) failure = 11;
    if (!failure && !DosRenameFile(copy, AppState.ownProfile)) failure = 11;
    if (failure) DeleteCopy(copy);
    return failure;
}

int16_t EnsureOwnProfile(HWND owner, LPCSTR sourceFile) {
    if (HasMarkerSection(AppState.ownProfile)) return 1;
    // The own profile found on the search path is the suite profile too: nothing to copy.
    if (IsSameFile(sourceFile, AppState.ownProfile)) return 1;
    if (ShowMessageArg(owner, MSG_CREATE_PROFILE, (LONG)AppState.ownProfile, 1,
                       MB_ICONQUESTION | MB_YESNO) != IDYES)
        return 0;

    SetWaitCursor(1);
    int16_t failure = MSG_CANNOT_CREATE;
    if (DosLockProfile(AppState.ownProfile)) {
        // Another instance may have made it while the question was open: then it is used as it
        // is, never replaced.
        failure = HasMarkerSection(AppState.ownProfile) ? 0 : CreateOwnProfile(sourceFile);
        DosUnlockProfile(AppState.ownProfile);
    }
    SetWaitCursor(0);
    if (!failure) return 1;
    if (failure == MSG_SOURCE_UNREADABLE)
        ShowMessageArgs(owner, MSG_SOURCE_UNREADABLE, AppState.ownProfile, sourceFile, 1,
                        MB_ICONEXCLAMATION);
    else
        ShowMessageArg(owner, MSG_CANNOT_CREATE, (LONG)AppState.ownProfile, 1, MB_ICONEXCLAMATION);
    return 0;
}
