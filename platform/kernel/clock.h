// The one time source: wall-clock date and time, the tick count, timer deadlines.
//
// In production it reads the C library's clocks (clock_gettime, localtime_r), so faketime works
// on the real binary. Tests install the manual clock and step it; nothing then depends on the
// host's time.
#pragma once

#include <cstdint>
#include <ctime>

#include "win16/kernel.h"

namespace platform_clock {

int64_t MonotonicMs();                       // never goes back; the timers' and GetTickCount's base
void LocalNow(DOSDATE* date, DOSTIME* time); // either may be null

// The monotonic time at which the wall clock, as it reads now, passes its first boundary of
// `unitMs` (1000: a second; 60000: a minute of local time) strictly after its reading at monotonic
// time `mono`. On the system clock a millisecond is added to the boundary rounded up, so a wake-up
// at the result never comes before it and the local time read then already shows the new second;
// the manual clock gives the boundary itself.
int64_t NextWallBoundary(int64_t mono, int64_t unitMs);

// The manual clock. `localStart` is a broken-down local time (tm_isdst -1 lets mktime decide,
// with the TZ in force); monotonic time starts at an arbitrary fixed value.
void UseManualClock(const std::tm& localStart);
void UseSystemClock();
bool IsManual();
void AdvanceManual(int64_t ms);        // both wall and monotonic time move on
void JumpWallManual(int64_t ms);       // wall time only (a clock set by the user or NTP)
void StallMonotonicManual(int64_t ms); // monotonic only jumps (a suspend seen by the timers)

} // namespace platform_clock
