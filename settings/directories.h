// The suite's directories and the directory the program starts in.
#pragma once

#include "app/appstate.h"

void GetStartDirectory(LPSTR buffer);        // current drive and directory, trailing backslash
LPSTR NormalizeDirectory(LPSTR directory);   // trailing backslash, lower case; in place
int16_t ChangeToDirectory(LPCSTR path);      // 0 when now current, 1 when not
void ReadSuiteDirectories(LPCSTR profile);
