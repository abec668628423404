// The one time source: wall-clock date and time, the tick count, timer deadlines, and the wait's
// wake-ups on the wall clock.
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
// the manual clock gives the boundary itself. A wall clock past the range of the timers'
// arithmetic (about the year 128,000) counts as standing still there, so the boundaries go on a
// unit apart.
int64_t NextWallBoundary(int64_t mono, int64_t unitMs);
// Which local second (unitMs 1000) or minute (60000) the wall clock reads now, as a count: two
// readings in one unit are equal, and a changed zone offset changes it.
int64_t LocalUnitNow(int64_t unitMs);

// ---- What changed the time ------------------------------------------------------------------------
// A count that moves on whenever the time the clock shows jumped: the wall clock was set (either
// way), the machine woke from a suspend, or the local time zone changed. Timers aligned to the wall
// clock look at it to re-align at once.
uint64_t TimeChanges();

// ---- The wait --------------------------------------------------------------------------------------
// The loop's wait ends at the next deadline, or at once when the time changes: timers on the wall
// clock (timerfd on CLOCK_REALTIME, absolute; one of them cancelled by the kernel when the clock
// is set) and the zone watch (inotify), gathered in one file that the display polls with its
// own. ArmWake sets the deadline (-1: none) and says whether that file will end the wait there;
// when it will not (no timerfd, or a wall clock past the kernel's range) the caller waits with a
// timeout.
bool ArmWake(int64_t monoDeadline);
int WakeFiles(int fds[1]); // how many (0 or 1)
// After a wait: reads what those of the files that the wait found readable said (all of them when
// readyCount is -1: the test harness, whose clock does not wait), notices a resume (the boot-time
// clock moved further than the monotonic one) and reads a changed zone again. Never blocks.
void TakeWakeEvents(const int* readyFds = nullptr, int readyCount = -1);

// ---- The zone -------------------------------------------------------------------------------------
// Watches the zone file the C library uses for the TZ in force (/etc/localtime and what it links
// to, or the file TZ=":PATH" names); a TZ that names no file (a rule such as JST-9) is not
// watched. Called at start and whenever the test harness changes TZ.
void WatchZone();
// The zone changed: the C library reads it again (it re-reads only for a new TZ value), the kept
// local readings are dropped and TimeChanges moves on.
void ReloadZone();

// ---- The manual clock ---------------------------------------------------------------------------
// `localStart` is a broken-down local time (tm_isdst -1 lets mktime decide, with the TZ in force);
// monotonic time starts at an arbitrary fixed value.
void UseManualClock(const std::tm& localStart);
void UseSystemClock();
bool IsManual();
void AdvanceManual(int64_t ms);        // both wall and monotonic time move on
void JumpWallManual(int64_t ms);       // wall time only (a clock set by the user or NTP)
void StallMonotonicManual(int64_t ms); // monotonic only jumps (a stalled process)
void SuspendManual(int64_t ms);        // wall and boot time move on, monotonic does not (a sleep)

} // namespace platform_clock
