// MessageBeep: the desktop's event sound through libcanberra, falling back to the display's beep
// when no sound server answers.
//
// A beep comes at most a few times an hour, and the sound library with its codecs and drivers
// holds more than a megabyte once it has played, so each desktop beep is played by a short-lived
// process of its own, forked without exec: it loads the library, plays the sound, says over a
// pipe whether it plays, and ends when the sound has ended. The clock keeps one thread and none of
// those pages. A beep waits for the answer a few milliseconds at most (the library may take its
// time to connect to a server or to load a sound); an answer that comes later still counts for
// the next beep. Beeps while a player still plays sound as one, so there is one player at a time.
// Once the desktop sound has failed (no server, no device, no library), every later beep goes to
// the display at once, and one line says so. The library's own complaints (the ALSA library
// prints several lines where there is no sound card) go nowhere: the player's output is
// /dev/null.
#include <canberra.h>
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <type_traits>

#include "display/display.h"
#include "user/sound.h"
#include "win16.h"

namespace {

constexpr int kAnswerBudgetMs = 5;
constexpr char kLibrary[] = "libcanberra.so.0";
constexpr uint32_t kBellId = 1;

struct DesktopSound {
    bool on = false;
    bool failed = false;    // the desktop sound did not play: the display beeps
    bool told = false;      // the user has been told so
    bool noLibrary = false; // why: the library is missing (else it cannot play)
    bool hasDriver = false;
    std::string driver;
    std::string library = kLibrary;
    int player = -1;    // the pipe of the player still at work: open until it ends
    bool heard = false; // it has answered that it plays
};

DesktopSound& State() {
    static DesktopSound state;
    return state;
}

// The library's calls the player makes, looked up when it is loaded.
struct Canberra {
    decltype(&ca_context_create) create;
    decltype(&ca_context_set_driver) setDriver;
    decltype(&ca_context_open) open;
    decltype(&ca_context_play) play;
    decltype(&ca_context_playing) playing;
};

// The library by its file name; false when it is missing or lacks a call.
bool LoadLibrary(const std::string& file, Canberra* c) {
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) return false;
    auto find = [&](auto* fn, const char* symbol) {
        *fn = reinterpret_cast<std::remove_reference_t<decltype(*fn)>>(dlsym(handle, symbol));
        return *fn != nullptr;
    };
    return find(&c->create, "ca_context_create") && find(&c->setDriver, "ca_context_set_driver") &&
           find(&c->open, "ca_context_open") && find(&c->play, "ca_context_play") &&
           find(&c->playing, "ca_context_playing");
}

// The player, in a process of its own: answers 'y' (plays), 'm' (no library) or 'n' (cannot play)
// on `answer`, then waits (a second at most) until the sound has played, since the library's ALSA
// driver plays on threads of its own that the process's end would cut short. Its end closes the
// pipe.
[[noreturn]] void Player(int answer, const DesktopSound& s) {
    Canberra ca{};
    ca_context* context = nullptr;
    bool loaded = LoadLibrary(s.library, &ca);
    bool played =
        loaded && ca.create(&context) == CA_SUCCESS &&
        (!s.hasDriver || ca.setDriver(context, s.driver.c_str()) == CA_SUCCESS) &&
        ca.open(context) == CA_SUCCESS &&
        ca.play(context, kBellId, CA_PROP_EVENT_ID, "bell-window-system", CA_PROP_EVENT_DESCRIPTION,
                "Alert", CA_PROP_CANBERRA_CACHE_CONTROL, "permanent", nullptr) == CA_SUCCESS;
    char byte = played ? 'y' : loaded ? 'n' : 'm';
    if (write(answer, &byte, 1) != 1) _exit(1);
    for (int i = 0; played && i < 100; ++i) {
        int playing = 0;
        if (ca.playing(context, kBellId, &playing) != CA_SUCCESS || !playing) break;
        usleep(10 * 1000);
    }
    _exit(0); // nothing of the clock's is flushed or run at exit
}

void ForgetPlayer(DesktopSound& s) {
    if (s.player >= 0) close(s.player);
    s.player = -1;
    s.heard = false;
}

// What the player has said within `ms`: 1 it plays (and may still), 0 it cannot (or ended
// without a word), -1 no answer yet. A player that has ended is forgotten.
int Hear(DesktopSound& s, int ms) {
    pollfd p{s.player, POLLIN, 0};
    if (!s.heard && poll(&p, 1, ms) <= 0) return -1;
    char byte = 0;
    while (poll(&p, 1, 0) > 0) { // its answer, then its end
        if (read(s.player, &byte, 1) != 1) {
            bool heard = s.heard;
            ForgetPlayer(s);
            return heard ? 1 : 0;
        }
        if (byte != 'y') {
            s.noLibrary = byte == 'm';
            ForgetPlayer(s);
            return 0;
        }
        s.heard = true;
    }
    return 1;
}

// From now on the display beeps; the user hears why once.
void Fail(DesktopSound& s) {
    s.failed = true;
    if (s.told) return;
    s.told = true;
    if (s.noLibrary)
        std::fprintf(stderr,
                     "%s: the desktop sound cannot play: there is no %s (package libcanberra0); "
                     "beeps ring the X bell instead\n",
                     program_invocation_short_name, s.library.c_str());
    else
        std::fprintf(stderr,
                     "%s: the desktop sound cannot play (no sound server or sound device); beeps "
                     "ring the X bell instead\n",
                     program_invocation_short_name);
}

// True when the desktop sound took the beep (plays, or is still on its way).
bool PlayDesktopSound() {
    DesktopSound& s = State();
    if (!s.on || s.failed) return false;
    if (s.player >= 0) { // the last player's answer, if it has come since, and whether it plays
        int answer = Hear(s, 0);
        if (answer == 0) Fail(s);
        if (s.player >= 0 || answer == 0) return answer != 0; // still at work: this beep is its
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    pid_t child = fork();
    if (child == 0) {
        // The player is the child's child, so that nobody waits for its end: once its parent
        // has ended at once, it belongs to init. It keeps only the pipe of its answer, not the
        // display's connection or the instance's lock, which must end with the clock.
        if (fork() != 0) _exit(0);
        if (dup2(fds[1], 3) < 0) _exit(1);
        int quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (quiet < 0 || dup2(quiet, 1) < 0 || dup2(quiet, 2) < 0) _exit(1);
        close_range(4, ~0U, 0);
        // The clock's signal handling is not the player's: the session's end ends it, and
        // so does a library that hangs.
        for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGALRM, SIGPIPE})
            signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        alarm(10);
        Player(3, s);
    }
    close(fds[1]);
    if (child < 0) {
        close(fds[0]);
        return false;
    }
    waitpid(child, nullptr, 0);
    s.player = fds[0];
    int answer = Hear(s, kAnswerBudgetMs);
    if (answer == 0) Fail(s);
    return answer != 0; // slow to answer: it plays when it can, the caller goes on
}

} // namespace

void UserUseDesktopSound(bool on, const char* driver, const char* library) {
    DesktopSound& s = State();
    ForgetPlayer(s); // it answers for the old choice
    s.on = on;
    s.failed = false;
    s.told = false;
    s.noLibrary = false;
    s.hasDriver = driver != nullptr;
    s.driver = driver ? driver : "";
    s.library = library ? library : kLibrary;
}

void MessageBeep(UINT) {
    if (!PlayDesktopSound()) Display()->Beep();
}
