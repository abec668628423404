// MessageBeep: the desktop's event sound through libcanberra, falling back to the display's beep
// when no sound server answers.
//
// The sound library may take its time to connect to a server or to load a sound, and a beep is
// called from the clock's timer and from input handling, so the library runs on a thread of its
// own: a beep waits for its answer a few milliseconds at most. Once the desktop sound has failed,
// every later beep goes to the display at once.
#include <canberra.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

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
    bool quit = false; // the process is ending
    std::thread thread;
    std::vector<ca_context*> contexts; // every one opened, kept to the end
};

// Never destroyed: the sound thread is stopped at exit, before destructors run.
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

constexpr uint32_t kBellId = 1;

// Waits (a second at most) until the context plays nothing: the library's ALSA driver plays on
// threads of its own that neither its context's destruction nor the process's exit waits for.
void WaitUntilQuiet(ca_context* context) {
    for (int i = 0; i < 100; ++i) {
        int playing = 0;
        if (ca_context_playing(context, kBellId, &playing) != CA_SUCCESS || !playing) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void SoundThread() {
    DesktopSound& s = State();
    ca_context* context = nullptr;
    int contextGeneration = -1;
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        s.wake.wait(lock, [&] { return s.quit || s.done < s.requested; });
        if (s.quit) break;
        long upTo = s.requested; // beeps asked for while one played sound as one
        int generation = s.generation;
        bool hasDriver = s.hasDriver;
        std::string driver = s.driver;
        lock.unlock();
        if (generation != contextGeneration) {
            // The old context is kept, not destroyed: its driver could be unloaded under a
            // sound still playing.
            if (context) WaitUntilQuiet(context);
            context = OpenContext(hasDriver, driver);
            contextGeneration = generation;
            lock.lock();
            if (context) s.contexts.push_back(context);
            lock.unlock();
        }
        bool played = context && ca_context_play(context, kBellId, CA_PROP_EVENT_ID,
                                                 "bell-window-system", CA_PROP_EVENT_DESCRIPTION,
                                                 "Alert", CA_PROP_CANBERRA_CACHE_CONTROL,
                                                 "permanent", nullptr) == CA_SUCCESS;
        lock.lock();
        if (generation == s.generation) s.failed = !played;
        s.done = upTo;
        s.answered.notify_all();
    }
    lock.unlock();
    if (context) WaitUntilQuiet(context); // before the process takes the libraries down
}

void StopSoundThread() {
    DesktopSound& s = State();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.quit = true;
        s.wake.notify_one();
    }
    if (s.thread.joinable()) s.thread.join();
}

// True when the desktop sound took the beep (played, or still on its way).
bool PlayDesktopSound() {
    DesktopSound& s = State();
    std::unique_lock<std::mutex> lock(s.mutex);
    if (!s.on || s.failed || s.quit) return false;
    if (!s.thread.joinable()) {
        s.thread = std::thread(SoundThread);
        std::atexit(StopSoundThread);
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
