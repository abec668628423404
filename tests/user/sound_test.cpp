// MessageBeep: the desktop's event sound when the sound library plays it, the display's beep when
// it cannot (no server, no sound device, no such driver) or when the desktop sound is off.
#include <dirent.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>

#include "testing/harness.h"
#include "user/sound.h"
#include "win16.h"

namespace {

class SoundTest : public ::testing::Test {
  protected:
    void SetUp() override {
        harness::Start();
        // A sound device that takes every sound and plays nothing, for the library's ALSA driver.
        UseAlsaConfig("pcm.!default { type null }\n");
    }
    void UseAlsaConfig(const std::string& conf) {
        if (alsaConf_.empty()) {
            char name[] = "/tmp/mirevo-sound-XXXXXX";
            int fd = mkstemp(name);
            ASSERT_GE(fd, 0);
            close(fd);
            alsaConf_ = name;
        }
        FILE* f = std::fopen(alsaConf_.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(conf.c_str(), f);
        std::fclose(f);
        setenv("ALSA_CONFIG_PATH", alsaConf_.c_str(), 1);
    }
    void TearDown() override {
        UserUseDesktopSound(false);
        unsetenv("ALSA_CONFIG_PATH");
        unlink(alsaConf_.c_str());
        harness::Stop();
    }
    // Beeps that reached the display after `n` beeps; the first answer may come late, so the
    // first beep is followed by a pause.
    int DisplayBeepsAfter(int n) {
        int before = harness::Beeps();
        for (int i = 0; i < n; ++i) {
            MessageBeep(0);
            if (i == 0) usleep(200 * 1000);
        }
        return harness::Beeps() - before;
    }
    std::string alsaConf_;
};

bool SoundLibraryLoaded() {
    void* handle = dlopen("libcanberra.so.0", RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

int Threads() {
    int n = 0;
    if (DIR* d = opendir("/proc/self/task")) {
        while (dirent* e = readdir(d))
            n += e->d_name[0] != '.';
        closedir(d);
    }
    return n;
}

TEST_F(SoundTest, DesktopSoundPlaysOrTheDisplayBeeps) {
    struct Case {
        bool on;
        const char* driver;
        const char* library; // null: the system's
        int displayBeeps;    // of three beeps; 2: the first may be lost while it answers late
    } cases[] = {
        {false, nullptr, nullptr, 3},         // off: the display's beep, as in every headless run
        {true, "alsa", nullptr, 0},           // the sound library played all three
        {true, "no-such-driver", nullptr, 2}, // failed: the display beeps
        {true, "alsa", nullptr, 0},           // ... and switching on again tries the library afresh
        {true, "alsa", "libmirevo-no-such-sound.so.0", 2}, // no sound library: the display beeps
        {true, "alsa", nullptr, 0},                        // and the one there is plays again
    };
    int threads = Threads();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.driver ? c.driver : "off") + " " + (c.library ? c.library : ""));
        UserUseDesktopSound(c.on, c.driver, c.library);
        int beeps = DisplayBeepsAfter(3);
        if (c.displayBeeps == 2)
            EXPECT_GE(beeps, 2); // the second and third always reach the display
        else
            EXPECT_EQ(beeps, c.displayBeeps);
        // The sound plays in processes of its own: nothing of the library, no thread here.
        EXPECT_FALSE(SoundLibraryLoaded());
        EXPECT_EQ(Threads(), threads);
    }
}

// What the beeps write to standard error, the players' included: a player complains before it
// answers, and the answer has come once the display beeps.
template <typename F> std::string StandardErrorOf(F beeps) {
    char name[] = "/tmp/mirevo-stderr-XXXXXX";
    int fd = mkstemp(name);
    int saved = dup(2);
    dup2(fd, 2);
    beeps();
    dup2(saved, 2);
    close(saved);
    std::string text;
    char buf[4096];
    ssize_t n;
    lseek(fd, 0, SEEK_SET);
    while ((n = read(fd, buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    close(fd);
    unlink(name);
    return text;
}

// Where the sound cannot play, the sound library's complaints (the ALSA library's, for a device
// that is not there) stay off standard error; the clock says why in one line of its own, once.
TEST_F(SoundTest, AFailedDesktopSoundIsOneLineOfTheProgramsOwnOnce) {
    struct Case {
        const char* library; // null: the system's
        const char* says;
    } cases[] = {
        {nullptr, "no sound server or sound device"},
        {"libmirevo-no-such-sound.so.0", "there is no libmirevo-no-such-sound.so.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        UseAlsaConfig("pcm.!default { type hw card nosuchcard }\n");
        UserUseDesktopSound(true, "alsa", c.library);
        std::string err = StandardErrorOf([&] { DisplayBeepsAfter(3); });
        EXPECT_EQ(err.find("ALSA"), std::string::npos) << err;
        EXPECT_NE(err.find(c.says), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    }
}

} // namespace
