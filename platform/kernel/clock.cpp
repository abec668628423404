// The one time source: the C library's clocks in production, a manual clock in tests.
#include "kernel/clock.h"

#include <sys/epoll.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "kernel/zone_watch.h"

namespace platform_clock {
namespace {

bool g_manual = false;
int64_t g_manualWallMs = 0;          // milliseconds since the epoch
int64_t g_manualMonoMs = 10'000'000; // arbitrary fixed start
uint64_t g_timeChanges = 0;

// The timers' arithmetic is in microseconds of int64: wall-clock seconds beyond this (about the
// year 128,000) are taken as this, which the dates shown never are.
constexpr int64_t kWallLimitSec = 4'000'000'000'000;
// The kernel's clocks end at 2262-04-11 (64-bit nanoseconds); a wall clock read past it is a
// faked one, whose timer the kernel could not hold.
constexpr int64_t kKernelLimitSec = INT64_MAX / 1'000'000'000;

// A second's local reading: what the DOS calls and the wall boundaries take from it.
struct LocalReading {
    DOSDATE date;
    BYTE hour, minute, second;
    int32_t gmtoff; // seconds east of UTC
};

// The local hour (or, when an offset change falls inside it, the minute) last converted: within
// it the reading differs only in the minutes and seconds, so the clock's reads each second and
// each minute do not run the C library's time-zone code (cold after a sleep, it is a good part of
// a tick). Its first second is kept as read, and so is the second read last, because a tick
// reads one second several times (the time, the date, the timer's next boundary). A span is kept
// only when its first and last seconds have the offset of the second converted, and only for the
// time zone it was converted in.
struct LocalSpan {
    bool valid = false;
    time_t start = 0;  // the span's first second
    time_t length = 0; // 3600 or 60 seconds
    LocalReading first{};
    time_t lastSecond = 0; // within the span
    LocalReading last{};
    long zone = 0;
    int daylight = 0;
    const char* names[2] = {nullptr, nullptr};
};
LocalSpan g_span;

bool SameZone(const LocalSpan& m) {
    return m.zone == timezone && m.daylight == daylight && m.names[0] == tzname[0] &&
           m.names[1] == tzname[1];
}

LocalReading Reading(const std::tm& tm) {
    LocalReading r{};
    r.date.day = static_cast<BYTE>(tm.tm_mday);
    r.date.month = static_cast<BYTE>(tm.tm_mon + 1);
    r.date.year = static_cast<WORD>(tm.tm_year + 1900);
    r.date.dayOfWeek = static_cast<BYTE>(tm.tm_wday);
    r.hour = static_cast<BYTE>(tm.tm_hour);
    r.minute = static_cast<BYTE>(tm.tm_min);
    r.second = static_cast<BYTE>(tm.tm_sec);
    r.gmtoff = static_cast<int32_t>(tm.tm_gmtoff);
    return r;
}

// Whether the span of `length` seconds holding `at` (converted as `tm`) has one offset
// throughout; if so it is kept.
bool KeepSpan(time_t at, const std::tm& tm, time_t length) {
    time_t into = length == 3600 ? tm.tm_min * 60 + tm.tm_sec : tm.tm_sec;
    time_t start = at - into;
    time_t end = start + length - 1;
    std::tm first{}, last{};
    if (!localtime_r(&start, &first) || !localtime_r(&end, &last)) return false;
    if (first.tm_gmtoff != tm.tm_gmtoff || last.tm_gmtoff != tm.tm_gmtoff) return false;
    if (first.tm_sec != 0 || (length == 3600 && first.tm_min != 0)) return false;
    LocalSpan& m = g_span;
    m.start = start;
    m.length = length;
    m.first = Reading(first);
    m.lastSecond = at;
    m.last = Reading(tm);
    m.zone = timezone;
    m.daylight = daylight;
    m.names[0] = tzname[0];
    m.names[1] = tzname[1];
    m.valid = true;
    return true;
}

// A second outside the kept span (or in another zone): the C library converts it.
LocalReading Convert(time_t seconds) {
    std::tm tm{};
    localtime_r(&seconds, &tm);
    g_span.valid = false;
    if (tm.tm_sec >= 0 && tm.tm_sec <= 59 && !KeepSpan(seconds, tm, 3600))
        KeepSpan(seconds, tm, 60);
    return Reading(tm);
}

inline LocalReading LocalAt(time_t seconds) {
    LocalSpan& m = g_span;
    if (!m.valid || !SameZone(m)) return Convert(seconds);
    if (seconds == m.lastSecond) return m.last;
    if (seconds < m.start || seconds - m.start >= m.length) return Convert(seconds);
    int into = static_cast<int>(seconds - m.start);
    m.last = m.first;
    m.last.minute = static_cast<BYTE>(m.first.minute + into / 60);
    m.last.second = static_cast<BYTE>(into % 60);
    m.lastSecond = seconds;
    return m.last;
}

void Broken(time_t seconds, int hundredths, DOSDATE* date, DOSTIME* time) {
    LocalReading r = LocalAt(seconds);
    if (date) *date = r.date;
    if (time) {
        time->hour = r.hour;
        time->minute = r.minute;
        time->second = r.second;
        time->hundredths = static_cast<BYTE>(hundredths);
    }
}

// Floor division (wall times before the epoch are negative).
int64_t FloorDiv(int64_t a, int64_t b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

// Microseconds of a clock reading, the wall clock's held inside kWallLimitSec.
int64_t Us(const timespec& ts) {
    int64_t sec = std::clamp<int64_t>(ts.tv_sec, -kWallLimitSec, kWallLimitSec);
    return sec * 1'000'000 + ts.tv_nsec / 1000;
}

// The wall clock less the monotonic one, in microseconds (the manual clock's exactly).
int64_t WallMinusMonoUs() {
    if (g_manual) {
        const int64_t limitMs = kWallLimitSec * 1000;
        return std::clamp(g_manualWallMs, -limitMs, limitMs) * 1000 - g_manualMonoMs * 1000;
    }
    // The wall clock read between two monotonic reads, against their middle.
    timespec m0{}, w{}, m1{};
    clock_gettime(CLOCK_MONOTONIC, &m0);
    clock_gettime(CLOCK_REALTIME, &w);
    clock_gettime(CLOCK_MONOTONIC, &m1);
    return Us(w) - (Us(m0) + (Us(m1) - Us(m0)) / 2);
}

int64_t OffsetUs(int64_t wallUs) {
    return static_cast<int64_t>(LocalAt(static_cast<time_t>(FloorDiv(wallUs, 1'000'000))).gmtoff) *
           1'000'000;
}

} // namespace

int64_t NextWallBoundary(int64_t mono, int64_t unitMs) {
    const int64_t wallMinusMono = WallMinusMonoUs();
    const int64_t margin = g_manual ? 0 : 1;
    int64_t wall = mono * 1000 + wallMinusMono;
    // Local boundaries: every offset from UTC is whole seconds, and the zones in use whole
    // minutes (+05:45 too), but the offset is taken as it is, not assumed.
    int64_t offset = OffsetUs(wall);
    int64_t unit = unitMs * 1000;
    int64_t boundary = (FloorDiv(wall + offset, unit) + 1) * unit - offset;
    int64_t monoUs = boundary - wallMinusMono;
    return FloorDiv(monoUs + 999, 1000) + margin;
}

int64_t LocalUnitNow(int64_t unitMs) {
    int64_t wall = MonotonicMs() * 1000 + WallMinusMonoUs();
    return FloorDiv(wall + OffsetUs(wall), unitMs * 1000);
}

uint64_t TimeChanges() {
    return g_timeChanges;
}

// ---- The wait ------------------------------------------------------------------------------------
//
// Two timers on CLOCK_REALTIME: one at the loop's deadline, set again for every wait (which also
// forgets its expiry, so it is never read), and one far ahead that only the kernel's cancel ends
// (TFD_TIMER_CANCEL_ON_SET: the clock was set), which nothing re-arms until it has been read, so
// a clock set at any moment stays told. They and the zone watch sit in one epoll set, the one
// file the display polls with its own: each further file in a poll costs every wait a little.

namespace {
int g_deadlineTimer = -1;
int g_setWatch = -1;
int g_epoll = -1;
bool g_noTimers = false; // the kernel gave none: the callers wait with timeouts
bool g_zoneWatched = false;
int64_t g_sleptMs = -1; // boot time less monotonic time at the last wake

bool InKernelRange(const timespec& w) {
    return w.tv_sec >= 0 && w.tv_sec <= kKernelLimitSec - 2 * 86400;
}

// A day ahead, to be told of a set clock; a day later it simply expires and is armed again.
void ArmSetWatch() {
    timespec w{};
    clock_gettime(CLOCK_REALTIME, &w);
    itimerspec due{};
    if (InKernelRange(w)) due.it_value.tv_sec = w.tv_sec + 86400;
    timerfd_settime(g_setWatch, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &due, nullptr);
}

void Watch(int fd) {
    if (g_epoll < 0 || fd < 0) return;
    epoll_event e{};
    e.events = EPOLLIN;
    e.data.fd = fd;
    epoll_ctl(g_epoll, EPOLL_CTL_ADD, fd, &e); // a file closed leaves the set by itself
}

bool MakeTimers() {
    if (g_epoll >= 0) return true;
    if (g_noTimers) return false;
    g_deadlineTimer = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    g_setWatch = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    g_epoll = epoll_create1(EPOLL_CLOEXEC);
    if (g_deadlineTimer < 0 || g_setWatch < 0 || g_epoll < 0) {
        for (int fd : {g_deadlineTimer, g_setWatch, g_epoll})
            if (fd >= 0) close(fd);
        g_deadlineTimer = g_setWatch = g_epoll = -1;
        g_noTimers = true;
        return false;
    }
    ArmSetWatch();
    Watch(g_deadlineTimer);
    Watch(g_setWatch);
    Watch(zone_watch::Fd());
    return true;
}

void TakeSetWatch() {
    uint64_t expirations;
    if (read(g_setWatch, &expirations, sizeof expirations) < 0 && errno == ECANCELED)
        ++g_timeChanges; // the clock was set
    ArmSetWatch();
}

void TakeZoneChanges() {
    if (!zone_watch::TakeChanges()) return;
    Watch(zone_watch::Fd()); // watched afresh, in a new file
    ReloadZone();
}
} // namespace

bool ArmWake(int64_t monoDeadline) {
    if (g_manual) return false;
    if (!g_zoneWatched) WatchZone();
    if (!MakeTimers()) return false;
    itimerspec due{};
    timespec w{}, m{};
    clock_gettime(CLOCK_REALTIME, &w);
    clock_gettime(CLOCK_MONOTONIC, &m);
    const bool armed = monoDeadline >= 0 && InKernelRange(w);
    if (armed) {
        int64_t inMs =
            monoDeadline - (static_cast<int64_t>(m.tv_sec) * 1000 + m.tv_nsec / 1'000'000);
        inMs = std::clamp<int64_t>(inMs, 0, 86'400'000); // woken at least daily to look again
        // Half a millisecond after the deadline: at the first moments after a second every clock
        // of the desktop wakes, and a tick there was measured to cost a sixth more.
        int64_t ns = w.tv_nsec + (inMs % 1000) * 1'000'000 - m.tv_nsec % 1'000'000 + 500'000;
        due.it_value.tv_sec = w.tv_sec + inMs / 1000 + FloorDiv(ns, 1'000'000'000);
        due.it_value.tv_nsec = ns - FloorDiv(ns, 1'000'000'000) * 1'000'000'000;
        if (due.it_value.tv_sec == 0 && due.it_value.tv_nsec == 0) due.it_value.tv_nsec = 1;
    }
    // Disarmed otherwise: an expiry left from the last wait would end every wait at once.
    if (timerfd_settime(g_deadlineTimer, TFD_TIMER_ABSTIME, &due, nullptr) != 0) return false;
    return armed || monoDeadline < 0;
}

int WakeFiles(int fds[1]) {
    if (g_epoll < 0) return 0;
    fds[0] = g_epoll;
    return 1;
}

void TakeWakeEvents(const int* readyFds, int readyCount) {
    if (readyCount < 0) {
        // Asked to look at everything (the harness): without waiting, nothing is in the set.
        if (g_setWatch >= 0) TakeSetWatch();
        TakeZoneChanges();
    } else if (g_epoll >= 0 && std::find(readyFds, readyFds + readyCount, g_epoll) !=
                                   readyFds + readyCount) {
        epoll_event ready[3];
        int n = epoll_wait(g_epoll, ready, 3, 0);
        for (int i = 0; i < n; ++i) {
            if (ready[i].data.fd == g_setWatch) TakeSetWatch();
            if (ready[i].data.fd == zone_watch::Fd()) TakeZoneChanges();
        }
    }
    if (g_manual) return;
    timespec boot{}, mono{};
    clock_gettime(CLOCK_BOOTTIME, &boot);
    clock_gettime(CLOCK_MONOTONIC, &mono);
    int64_t slept = (static_cast<int64_t>(boot.tv_sec) - mono.tv_sec) * 1000 +
                    (boot.tv_nsec - mono.tv_nsec) / 1'000'000;
    if (g_sleptMs >= 0 && slept - g_sleptMs >= 50) ++g_timeChanges; // woke from a suspend
    g_sleptMs = slept;
}

// ---- The zone ------------------------------------------------------------------------------------

void WatchZone() {
    g_zoneWatched = true;
    zone_watch::Start();
    Watch(zone_watch::Fd());
}

void ReloadZone() {
    // The C library reads a zone again only for a TZ other than the last: another, then back.
    const char* tz = std::getenv("TZ");
    const bool had = tz != nullptr;
    const std::string value = had ? tz : "";
    setenv("TZ", value == "UTC0" ? "UTC1" : "UTC0", 1);
    tzset();
    if (had)
        setenv("TZ", value.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    g_span.valid = false;
    ++g_timeChanges;
}

int64_t MonotonicMs() {
    if (g_manual) return g_manualMonoMs;
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

void LocalNow(DOSDATE* date, DOSTIME* time) {
    if (g_manual) {
        int64_t ms = g_manualWallMs % 1000;
        if (ms < 0) ms += 1000;
        Broken(static_cast<time_t>((g_manualWallMs - ms) / 1000), static_cast<int>(ms / 10), date,
               time);
        return;
    }
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    Broken(ts.tv_sec, static_cast<int>(ts.tv_nsec / 10'000'000), date, time);
}

void UseManualClock(const std::tm& localStart) {
    std::tm copy = localStart;
    time_t t = mktime(&copy);
    g_manual = true;
    g_manualWallMs = static_cast<int64_t>(t) * 1000;
    g_manualMonoMs = 10'000'000;
}

void UseSystemClock() {
    g_manual = false;
}

bool IsManual() {
    return g_manual;
}

void AdvanceManual(int64_t ms) {
    g_manualWallMs += ms;
    g_manualMonoMs += ms;
}

void JumpWallManual(int64_t ms) {
    g_manualWallMs += ms;
    ++g_timeChanges; // as the kernel tells of a set clock
}

void StallMonotonicManual(int64_t ms) {
    g_manualMonoMs += ms;
}

void SuspendManual(int64_t ms) {
    g_manualWallMs += ms;
    ++g_timeChanges; // as a wake finds the boot-time clock ahead
}

} // namespace platform_clock

void DosGetDate(DOSDATE* date) {
    platform_clock::LocalNow(date, nullptr);
}
void DosGetTime(DOSTIME* time) {
    platform_clock::LocalNow(nullptr, time);
}
DWORD GetTickCount(void) {
    return static_cast<DWORD>(platform_clock::MonotonicMs());
}
