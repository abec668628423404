// The program's state put back as a fresh process has it, for the tests and benchmarks that
// start the program more than once in one process.
#pragma once

#include "base/appstate.h"
#include "controls/controlkit.h"
#include "fonts/clockfonts.h"
#include "settings/messages.h"
#include "settings/strutil.h"

inline void ResetProgramState() {
    ResetAppState();
    ResetStringUtilities();
    ResetMessageState();
    ResetClockFontState();
    ResetControlKitState();
}
