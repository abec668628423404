// Timers: SetTimer and KillTimer, their deadlines, and the WM_TIMER the loop takes.
//
// A period of one second, or of whole minutes, keeps to the wall clock's second (local minute)
// boundaries, so a clock drawn in the tick is never a second or a minute behind: the first expiry
// comes at the first boundary that leaves at most one unit less than the period, and every expiry
// meets the boundary of the wall clock as it reads then. Any other period runs from when the
// timer was set, and never fires before its period has passed.
//
// When the time jumps (the wall clock set either way, a resume, a new zone) an aligned timer
// fires at once if the local second (minute) it last fired in is no longer the one the clock
// reads, else at the next boundary: a clock set back never shows one second twice in a row, one
// set forward gets the boundaries it did not jump over.
//
// While its open window cannot be seen, a timer of a period under a minute is delivered at most
// once a minute, on the minute; seen again, a timer that came due meanwhile fires at once and
// the next expiries are on its own boundaries again. A WM_TIMER comes when the queue holds
// nothing else, so it may be late, but never early and never twice for one expiry.
#include <algorithm>

#include "kernel/clock.h"
#include "user/input.h"
#include "user/user_local.h"

namespace {

constexpr int64_t kMinuteMs = 60000;

int64_t Now() {
    return platform_clock::MonotonicMs();
}

int64_t AlignUnit(int64_t period) {
    if (period == 1000) return 1000;
    if (period % kMinuteMs == 0) return kMinuteMs;
    return 0;
}

int64_t FirstDeadline(int64_t period) {
    int64_t unit = AlignUnit(period);
    if (!unit) return Now() + period;
    return platform_clock::NextWallBoundary(Now() + period - unit, unit);
}

// Re-armed from the deadline, not from when it ran; after a stall it fires once and keeps its
// phase. Aligned, the period shortens by less than a unit to meet the boundary and never grows,
// so the re-alignment neither doubles nor drops a tick.
void Rearm(TimerRec& t, int64_t now) {
    int64_t next = t.deadline + t.elapse;
    if (next <= now) next = t.deadline + t.elapse * ((now - t.deadline) / t.elapse + 1);
    if (int64_t unit = AlignUnit(t.elapse)) {
        next = platform_clock::NextWallBoundary(next - unit, unit);
        if (next <= now) next = platform_clock::NextWallBoundary(now, unit);
        t.shownUnit = platform_clock::LocalUnitNow(unit);
    }
    t.deadline = next;
}

// The time jumped since these timers last looked: aligned ones meet the clock as it reads now.
void FollowTimeChanges() {
    static uint64_t followed = 0;
    const uint64_t changes = platform_clock::TimeChanges();
    if (changes == followed) return;
    followed = changes;
    const int64_t now = Now();
    for (TimerRec& t : U().timers) {
        if (t.changes == changes) continue;
        t.changes = changes;
        t.heldUntil = -1;
        int64_t unit = AlignUnit(t.elapse);
        if (!unit) continue;
        t.deadline = platform_clock::LocalUnitNow(unit) != t.shownUnit
                         ? now
                         : platform_clock::NextWallBoundary(now, unit);
    }
}

// ---- Windows nobody can see ---------------------------------------------------------------------

std::vector<HWND> g_unseen; // top-levels the display reported unseen, until it reports them seen

bool Held(const TimerRec& t) {
    if (!t.hwnd || t.elapse >= kMinuteMs || g_unseen.empty()) return false;
    Wnd* w = WndFromHandle(t.hwnd);
    return w && UserWindowUnseen(WndTopLevel(w));
}

// When the timer may be delivered: its deadline, or while held the first minute boundary at or
// after it (the system clock's boundaries carry a millisecond's margin, hence the two).
int64_t Due(TimerRec& t) {
    if (!Held(t)) return t.deadline;
    if (t.heldUntil < t.deadline)
        t.heldUntil = platform_clock::NextWallBoundary(t.deadline - 2, kMinuteMs);
    return t.heldUntil;
}

} // namespace

bool UserWindowUnseen(const Wnd* top) {
    if (!top || top->iconic || g_unseen.empty()) return false; // an icon shows in the taskbar
    return std::find(g_unseen.begin(), g_unseen.end(), top->hwnd) != g_unseen.end();
}

void UserInputVisibility(HWND topLevel, bool seen) {
    auto it = std::find(g_unseen.begin(), g_unseen.end(), topLevel);
    if (seen) {
        if (it == g_unseen.end()) return;
        g_unseen.erase(it); // the timer due now fires before what it paints is presented
        return;
    }
    if (it != g_unseen.end() || !WndFromHandle(topLevel)) return;
    g_unseen.push_back(topLevel);
    for (TimerRec& t : U().timers)
        t.heldUntil = -1;
}

void UserForgetVisibility(HWND topLevel) {
    if (!topLevel) g_unseen.clear();
    g_unseen.erase(std::remove(g_unseen.begin(), g_unseen.end(), topLevel), g_unseen.end());
}

// ---- Setting and killing ------------------------------------------------------------------------

// A timer set now: what its program shows is taken to be the time as the clock reads it now.
static TimerRec NewTimer(HWND wnd, UINT id, UINT period, TIMERPROCPTR proc) {
    TimerRec t{wnd, id, period, proc, FirstDeadline(period)};
    t.changes = platform_clock::TimeChanges();
    if (int64_t unit = AlignUnit(period)) t.shownUnit = platform_clock::LocalUnitNow(unit);
    return t;
}

UINT SetTimer(HWND wnd, UINT id, UINT elapse, TIMERPROCPTR proc) {
    UserState& u = U();
    if (wnd && !WndFromHandle(wnd)) return 0;
    int64_t period = std::max<UINT>(elapse, 1);
    for (TimerRec& t : u.timers) {
        if (wnd && t.hwnd == wnd && t.id == id) {
            t = NewTimer(wnd, id, (UINT)period, proc);
            return id ? id : 1;
        }
    }
    if ((int)u.timers.size() >= u.timerLimit) return 0;
    if (!wnd) {
        id = 0x100;
        while (std::any_of(u.timers.begin(), u.timers.end(),
                           [&](const TimerRec& t) { return !t.hwnd && t.id == id; }))
            ++id;
    }
    u.timers.push_back(NewTimer(wnd, id, (UINT)period, proc));
    return wnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND wnd, UINT id) {
    auto& ts = U().timers;
    auto it = std::find_if(ts.begin(), ts.end(),
                           [&](const TimerRec& t) { return t.hwnd == wnd && t.id == id; });
    if (it == ts.end()) return FALSE;
    ts.erase(it);
    return TRUE;
}

void UserSetTimerLimit(int limit) {
    U().timerLimit = std::max(0, limit);
}
int UserLiveTimerCount() {
    return (int)U().timers.size();
}

// ---- Taking them --------------------------------------------------------------------------------

int64_t UserNextTimerDeadline() {
    FollowTimeChanges();
    int64_t best = -1;
    for (TimerRec& t : U().timers) {
        int64_t due = Due(t);
        if (best < 0 || due < best) best = due;
    }
    return best;
}

bool UserFetchTimer(MSG* msg, HWND filter, UINT first, UINT last, bool remove) {
    UserState& u = U();
    if (u.timers.empty()) return false;
    FollowTimeChanges();
    int64_t now = Now();
    TimerRec* best = nullptr;
    int64_t bestDue = 0;
    for (TimerRec& t : u.timers) {
        int64_t due = Due(t);
        if (due > now) continue;
        MSG m{};
        m.hwnd = t.hwnd;
        m.message = WM_TIMER;
        if (!UserMatches(m, filter, first, last)) continue;
        if (!best || due < bestDue) best = &t, bestDue = due;
    }
    if (!best) return false;
    *msg = MSG{};
    msg->hwnd = best->hwnd;
    msg->message = WM_TIMER;
    msg->wParam = (WPARAM)best->id;
    msg->lParam = (LPARAM)(intptr_t)best->proc;
    msg->time = (DWORD)now; // the tick count, read once for the deadlines and the message
    msg->pt = u.cursorPos;
    if (remove) Rearm(*best, now);
    return true;
}
