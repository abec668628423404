// MessageBeep: the desktop's event sound through libcanberra, falling back to the display's beep
// when no sound server answers.
//
// The sound library may take its time to connect to a server or to load a sound, and a beep is
// called from the clock's timer and from input handling, so the library runs on a thread of its
// own: a beep waits for its answer a few milliseconds at most. Once the desktop sound has failed,
// every later beep goes to the display at once.
//
// A beep comes at most a few times an hour, so the library (with its codecs, a third of a
// megabyte resident) is loaded by the sound thread at the first beep, and that thread starts only
// then: until the first beep the process has one thread and none of those pages. Without the
// library the display beeps.
#include <canberra.h>
#include <dlfcn.h>

#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <type_traits>
#include <vector>

#include "display/display.h"
#include "user/sound.h"
#include "win16.h"

namespace {

constexpr auto kAnswerBudget = std::chrono::milliseconds(5);
constexpr char kLibrary[] = "libcanberra.so.0";

// The library's calls the beep makes, looked up when it is loaded.
struct Canberra {
    decltype(&ca_context_create) create;
    decltype(&ca_context_set_driver) setDriver;
    decltype(&ca_context_open) open;
    decltype(&ca_context_destroy) destroy;
    decltype(&ca_context_play) play;
    decltype(&ca_context_playing) playing;
};

// A context and the library it came from.
struct Context {
    const Canberra* library;
    ca_context* context;
};

struct DesktopSound {
    std::mutex mutex;
    std::condition_variable wake, answered;
    bool on = false;
    bool failed = false; // the desktop sound did not play: the display beeps
    bool hasDriver = false;
    std::string driver;
    std::string library = kLibrary;
    int generation = 0; // bumped by each switch-on: the sound thread opens a fresh context
    long requested = 0, done = 0;
    bool quit = false; // the process is ending
    std::thread thread;
    std::vector<Context> contexts; // every one opened, kept to the end
};

// Never destroyed: the sound thread is stopped at exit, before destructors run.
DesktopSound& State() {
    static DesktopSound* state = new DesktopSound;
    return *state;
}

// The library by its file name, loaded once and never unloaded (its contexts are kept); null when
// it is missing or lacks a call. Only the sound thread calls it.
const Canberra* LoadLibrary(const std::string& file) {
    static std::vector<std::pair<std::string, Canberra*>> loaded;
    for (const auto& [name, library] : loaded)
        if (name == file) return library;
    Canberra* library = nullptr;
    if (void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL)) {
        auto find = [&](auto* fn, const char* symbol) {
            *fn = reinterpret_cast<std::remove_reference_t<decltype(*fn)>>(dlsym(handle, symbol));
            return *fn != nullptr;
        };
        Canberra c{};
        if (find(&c.create, "ca_context_create") && find(&c.setDriver, "ca_context_set_driver") &&
            find(&c.open, "ca_context_open") && find(&c.destroy, "ca_context_destroy") &&
            find(&c.play, "ca_context_play") && find(&c.playing, "ca_context_playing"))
            library = new Canberra(c);
    }
    loaded.emplace_back(file, library);
    return library;
}

Context OpenContext(const std::string& file, bool hasDriver, const std::string& driver) {
    const Canberra* ca = LoadLibrary(file);
    ca_context* context = nullptr;
    if (!ca || ca->create(&context) != CA_SUCCESS) return {};
    if ((hasDriver && ca->setDriver(context, driver.c_str()) != CA_SUCCESS) ||
        ca->open(context) != CA_SUCCESS) {
        ca->destroy(context);
        return {};
    }
    return {ca, context};
}

constexpr uint32_t kBellId = 1;

// Waits (a second at most) until the context plays nothing: the library's ALSA driver plays on
// threads of its own that neither its context's destruction nor the process's exit waits for.
void WaitUntilQuiet(const Context& c) {
    for (int i = 0; i < 100 && c.context; ++i) {
        int playing = 0;
        if (c.library->playing(c.context, kBellId, &playing) != CA_SUCCESS || !playing) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void SoundThread() {
    DesktopSound& s = State();
    Context context{};
    int contextGeneration = -1;
    std::unique_lock<std::mutex> lock(s.mutex);
    for (;;) {
        s.wake.wait(lock, [&] { return s.quit || s.done < s.requested; });
        if (s.quit) break;
        long upTo = s.requested; // beeps asked for while one played sound as one
        int generation = s.generation;
        bool hasDriver = s.hasDriver;
        std::string driver = s.driver;
        std::string library = s.library;
        lock.unlock();
        if (generation != contextGeneration) {
            // The old context is kept, not destroyed: its driver could be unloaded under a
            // sound still playing.
            WaitUntilQuiet(context);
            context = OpenContext(library, hasDriver, driver);
            contextGeneration = generation;
            lock.lock();
            if (context.context) s.contexts.push_back(context);
            lock.unlock();
        }
        bool played = context.context &&
                      context.library->play(context.context, kBellId, CA_PROP_EVENT_ID,
                                            "bell-window-system", CA_PROP_EVENT_DESCRIPTION,
                                            "Alert", CA_PROP_CANBERRA_CACHE_CONTROL, "permanent",
                                            nullptr) == CA_SUCCESS;
        lock.lock();
        if (generation == s.generation) s.failed = !played;
        s.done = upTo;
        s.answered.notify_all();
    }
    lock.unlock();
    WaitUntilQuiet(context); // before the process takes the libraries down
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

void UserUseDesktopSound(bool on, const char* driver, const char* library) {
    DesktopSound& s = State();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.on = on;
    s.failed = false;
    s.hasDriver = driver != nullptr;
    s.driver = driver ? driver : "";
    s.library = library ? library : kLibrary;
    ++s.generation;
}

void MessageBeep(UINT) {
    if (!PlayDesktopSound()) Display()->Beep();
}
