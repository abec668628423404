// The suite's directories and the directory the program starts in.
#pragma once

#include "base/appstate.h"

#define SUITE_DIRECTORY_COUNT 8 // PGM RES FIL SAV TMP DAT GRP DOC

void GetStartDirectory(LPSTR buffer);      // current drive and directory, trailing backslash
LPSTR NormalizeDirectory(LPSTR directory); // trailing backslash, lower case; in place
int16_t ChangeToDirectory(LPCSTR path);    // 0 when now current, 1 when not
void ReadSuiteDirectories(LPCSTR profile);

// The suite's directory set, kept for the suite; nothing else in the program reads it.
extern char suiteDirectories[SUITE_DIRECTORY_COUNT][PATH_SIZE];
