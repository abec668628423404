// The own and the suite profile: which files they are, and the own profile made on request.
#pragma once

#include "app/appstate.h"

// Sets AppState.ownProfile; returns the suite profile path in AppState.scratchText.
LPSTR LocateProfiles(LPCSTR moduleName, LPCSTR directory);
// 1: AppState.ownProfile may receive settings now; 0: it may not (the user has been told).
int16_t EnsureOwnProfile(HWND owner, LPCSTR sourceFile);
// Every numeric profile value and the font dialog's size field.
LONG ParseDecimal(LPCSTR text);
