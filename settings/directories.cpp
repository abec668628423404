// The directory the program starts in, the suite's directory set, and the default directory
// that becomes current when the program was started without a command line.
#include "settings/directories.h"

#include "settings/catalogue.h"
#include "settings/profiles.h"

char suiteDirectories[SUITE_DIRECTORY_COUNT][PATH_SIZE];

static const char* const directoryKeys[SUITE_DIRECTORY_COUNT] = SUITE_DIRECTORY_KEYS;

LPSTR NormalizeDirectory(LPSTR directory) {
    LPSTR last = AnsiPrev(directory, directory + lstrlen(directory));
    if (*last != '\\') // a whole character: the second byte of 表 is 92 too
        lstrcat(directory, "\\");
    return AnsiLower(directory);
}

// Cuts text to at most limit bytes without splitting a double-byte character.
static void CutText(LPSTR text, int limit) {
    LPSTR p = text;
    while (*p) {
        LPSTR next = AnsiNext(p);
        if (next - text > limit) break;
        p = next;
    }
    *p = 0;
}

// Normalises value (a buffer of PATH_SIZE + 1 bytes) into target (PATH_SIZE bytes): a value so
// long that its backslash would not fit is cut first.
static void StoreDirectory(LPSTR target, LPSTR value) {
    CutText(value, PATH_SIZE - 2);
    lstrcpy(target, NormalizeDirectory(value));
}

void GetStartDirectory(LPSTR buffer) {
    lstrcpy(buffer, "?:\\");
    buffer[0] = (char)('a' + DosGetCurrentDrive());
    DosGetCurrentDirectory(0, buffer + 3);
    NormalizeDirectory(buffer);
}

int16_t ChangeToDirectory(LPCSTR path) {
    char text[148];
    wsprintfn(text, 146, "%s", path); // room for the backslash
    NormalizeDirectory(text);
    int length = lstrlen(text);
    if (length > 3 && text[length - 1] == '\\') text[length - 1] = 0;

    int remembered = DosGetCurrentDrive();
    int drive = (BYTE)text[0] - 'a';
    if (drive >= 0 && drive < 26) DosSelectDrive(drive);
    if (drive < 0 || drive >= 26 || DosGetCurrentDrive() != drive) {
        DosSelectDrive(remembered);
        return 1;
    }
    return DosChangeDirectory(text) == 0 ? 0 : 1;
}

void ReadSuiteDirectories(LPCSTR profile) {
    char value[PATH_SIZE + 1];
    for (int i = 0; i < SUITE_DIRECTORY_COUNT; i++) {
        if (ReadProfileValue(SECTION_DIRECTORY, directoryKeys[i], value, profile))
            StoreDirectory(suiteDirectories[i], value);
        else
            lstrcpy(suiteDirectories[i], AppState.startDirectory);
    }
    if (AppState.commandLine[0]) return;
    if (!ReadProfileValue(SECTION_CURDIR, KEY_DEFAULT_DIRECTORY, value, profile)) return;
    if (ChangeToDirectory(value)) {
        ChangeToDirectory(AppState.startDirectory);
        return;
    }
    StoreDirectory(AppState.startDirectory, value);
}
