// The own and the suite profile: which files they are, and the own profile made on request.
#pragma once

#include "base/appstate.h"

#define STANDARD_PROFILE "NuvWin.ini"

// Sets AppState.ownProfile; returns the suite profile path in AppState.scratchText.
LPSTR LocateProfiles(LPCSTR moduleName, LPCSTR directory);
// 1: AppState.ownProfile may receive settings now; 0: it may not (the user has been told).
int16_t EnsureOwnProfile(HWND owner, LPCSTR sourceFile);
// Every numeric profile value and the font dialog's size field.
LONG ParseDecimal(LPCSTR text);

// 1 when the file holds the marker section SECTION_DIRECTORY (its first key is not named "NO").
BOOL HasMarkerSection(LPCSTR file);
// The read convention: the value into buffer (PATH_SIZE bytes) with an empty default.
// 1 when the value is set (not empty), 0 when it is absent or empty.
BOOL ReadProfileValue(LPCSTR section, LPCSTR key, LPSTR buffer, LPCSTR file);
// A write to AppState.ownProfile; when the platform refuses it, MSG_CANNOT_WRITE (beep,
// exclamation) owned by owner. Returns the write's result.
BOOL WriteOwnSetting(HWND owner, LPCSTR section, LPCSTR key, LPCSTR value);
