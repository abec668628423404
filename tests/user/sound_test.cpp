// MessageBeep: the desktop's event sound when the sound library plays it, the display's beep when
// it cannot (no server, no sound device, no such driver) or when the desktop sound is off.
#include <dirent.h>
#include <dlfcn.h>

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
        char name[] = "/tmp/mirevo-sound-XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        const char conf[] = "pcm.!default { type null }\n";
        ASSERT_EQ(write(fd, conf, sizeof conf - 1), static_cast<ssize_t>(sizeof conf - 1));
        close(fd);
        alsaConf_ = name;
        setenv("ALSA_CONFIG_PATH", name, 1);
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

} // namespace
