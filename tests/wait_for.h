// Waiting in tests: a test that needs something to have happened asks about it every few
// milliseconds until it holds or the time is up, instead of sleeping a fixed time and hoping.
#pragma once

#include <time.h>
#include <unistd.h>

// Milliseconds of the monotonic clock. (No <chrono> here: its literals do not survive the CP932
// execution character set of some tests.)
inline long TestNowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

// Asks `done` every `stepMs` until it holds or `ms` have passed; whether it held at the end.
template <class Pred> bool WaitFor(Pred done, int ms = 10000, int stepMs = 50) {
    for (long end = TestNowMs() + ms; TestNowMs() < end; usleep(stepMs * 1000))
        if (done()) return true;
    return done();
}
