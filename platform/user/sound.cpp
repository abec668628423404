// MessageBeep: the desktop's event sound through libcanberra, falling back to the display's beep
// when no sound server answers.
//
// The sound library may take its time to connect to a server or to load a sound, and a beep is
// called from the clock's timer and from input handling, so the library runs on a thread of its
// own: a beep waits for its answer a few milliseconds at most. Once the desktop sound has failed,
// every later beep goes to the display at once.
#include <canberra.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "display/display.h"
#include "user/sound.h"
#include "win16.h"

namespace {

constexpr auto kAnswerBudget = std::chrono::milliseconds(5);

struct DesktopSound {
    std::mutex mutex;
    std::condition_variable wake, answered;
    bool on = false;
    bool failed = false; // the desktop sound did not play: the display beeps
    bool hasDriver = false;
    std::string driver;
    int generation = 0; // bumped by each switch-on: the sound thread opens a fresh context
    long requested = 0, done = 0;
    bool threadStarted = false;
};

// Never destroyed: the sound thread may still run while the process ends.
DesktopSound& State() {
    static DesktopSound* state = new DesktopSound;
    return *state;
}

ca_context* OpenContext(bool hasDriver, const std::string& driver) {
    ca_context* context = nullptr;
    if (ca_context_create(&context) != CA_SUCCESS) return nullptr;
    if ((hasDriver && ca_context_set_driver(context, driver.c_str()) != CA_SUCCESS) ||
        ca_context_open(context) != CA_SUCCESS) {
        ca_context_destroy(context);
        return nullptr;
    }
    return context;
}

void SoundThread() {
    DesktopSound& s = State();
    ca_context* context = nullptr;
    int contextGeneration = -1;
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        s.wake.wait(lock, [&] { return s.done < s.requested; });
        long upTo = s.requested; // beeps asked for while one played sound as one
        int generation = s.generation;
        bool hasDriver = s.hasDriver;
        std::string driver = s.driver;
        lock.unlock();
        if (generation != contextGeneration) {
            if (context) ca_context_destroy(context);
            context = OpenContext(hasDriver, driver);
            contextGeneration = generation;
        }
        bool played = context && ca_context_play(context, 0, CA_PROP_EVENT_ID, "bell-window-system",
                                                 CA_PROP_EVENT_DESCRIPTION, "Alert",
                                                 CA_PROP_CANBERRA_CACHE_CONTROL, "permanent",
                                                 nullptr) == CA_SUCCESS;
        lock.lock();
        if (generation == s.generation) s.failed = !played;
        s.done = upTo;
        s.answered.notify_all();
    }
}

// True when the desktop sound took the beep (played, or still on its way).
bool PlayDesktopSound() {
    DesktopSound& s = State();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (!s.on || s.failed) return false;
    if (!s.threadStarted) {
        std::thread(SoundThread).detach();
        s.threadStarted = true;
    }
    long mine = ++s.requested;
    s.wake.notify_one();
    if (!s.answered.wait_for(lock, kAnswerBudget, [&] { return s.done >= mine; }))
        return true; // slow to answer: it plays when it can, the caller goes on
    return !s.failed;
}

} // namespace

void UserUseDesktopSound(bool on, const char* driver) {
    DesktopSound& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.on = on;
    s.failed = false;
    s.hasDriver = driver != nullptr;
    s.driver = driver ? driver : "";
    ++s.generation;
}

void MessageBeep(UINT) {
    if (!PlayDesktopSound()) Display()->Beep();
}
