// Faults of the file layer under the program's profile writes and its own-profile copy: a disk
// that fills after N bytes, a read that fails, a rename that fails, the process killed at every
// step, and a second instance making the own profile while a slowed first one is at it.
// Afterwards the profile is as before or as after, never torn, the user has been told (message 11
// or 12) where a write or the copy failed, and the next write leaves no temporary file behind.
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <iostream>
#include <set>

#include "kernel/faults.h"
#include "settings/profiles.h"
#include "settings/settings_fixture.h"

namespace {

const char* kOwn = "c:\\tools\\Mirevo.ini";
const char* kSuite = "c:\\tools\\NuvWin.ini";

// A suite profile of about 1.5 KiB: the marker section, the suite's own sections, fonts.
std::string SuiteBytes() {
    std::string text = "[Nuv Directory]\r\nPGM=c:\\nuv\\pgm\r\nRES=c:\\nuv\\res\r\n";
    for (int i = 0; i < 40; ++i)
        text += "[Suite " + std::to_string(i) + "]\r\nkey=value " + std::to_string(i) + "\r\n";
    text += "[Nuv Font]\r\nFACENAME=System\r\nHEIGHT=14\r\n";
    return text;
}
// An own profile with what the menu wrote before any dialog saved.
const char* kOwnBefore = "[Nuv DefView]\r\nTimeOnry=yes\r\nIconCap=no\r\n";

class FaultTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        StartInTools();
        lstrcpy(AppState.ownProfile, kOwn);
    }
    void TearDown() override {
        KernelClearFaults();
        SettingsTest::TearDown();
    }
    // The folder's file names, the profile's hidden temporary files among them.
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(Host("c:\\tools\\")))
            names.insert(entry.path().filename().string());
        return names;
    }
    // Runs `work` in a child process that the plan kills at step `step`; true when the child
    // ran to its end (the step lay beyond the work).
    static bool RunKilledAt(long step, const std::function<void()>& work) {
        pid_t pid = fork();
        if (pid == 0) {
            KernelFaultPlan plan;
            plan.killAtStep = step;
            KernelSetFaults(plan);
            work();
            _exit(0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }
    bool LastBoxIs(UINT id) {
        if (shownBoxes.empty()) return false;
        char text[256];
        LoadString(AppState.hInstance, id, text, sizeof text);
        std::string format = text;
        // The box text is the message with the own profile put in.
        return shownBoxes.back().text.find(AppState.ownProfile) != std::string::npos &&
               shownBoxes.back().text.substr(0, 10) == format.substr(0, 10);
    }
};

// ---- Profile writes -----------------------------------------------------------------------------

TEST_F(FaultTest, AFailedProfileWriteKeepsTheOldFileAndSaysSo) {
    std::string before = std::string(kOwnBefore) + "[Nuv Font]\r\nFACENAME=System\r\n";
    Write(kOwn, before);
    std::vector<std::pair<std::string, KernelFaultPlan>> faults;
    for (long bytes : {0L, 1L, 20L, 40L, 60L, 83L}) { // the new text is 84 bytes
        KernelFaultPlan full;
        full.writeBytes = bytes;
        faults.push_back({"disk full after " + std::to_string(bytes), full});
    }
    KernelFaultPlan read, rename;
    read.failReads = true;
    rename.failRenames = true;
    faults.push_back({"read fails", read});
    faults.push_back({"rename fails", rename});
    for (const auto& [name, plan] : faults) {
        shownBoxes.clear();
        KernelSetFaults(plan);
        EXPECT_FALSE(WriteOwnSetting(0, "Nuv DefView", "IconHide", "yes")) << name;
        KernelClearFaults();
        EXPECT_EQ(Read(kOwn), before) << name;
        EXPECT_TRUE(LastBoxIs(12)) << name;
        EXPECT_EQ(Names(), std::set<std::string>{"Mirevo.ini"}) << name << ": no temporary left";
    }
    // Without a fault the same write goes through.
    EXPECT_TRUE(WriteOwnSetting(0, "Nuv DefView", "IconHide", "yes"));
    EXPECT_EQ(Read(kOwn).size(), before.size() + 14);
}

TEST_F(FaultTest, AProfileWriteKilledAtAnyStepLeavesTheOldOrTheNewFile) {
    Write(kOwn, SuiteBytes());
    const std::string before = SuiteBytes();
    ASSERT_TRUE(WritePrivateProfileString("Nuv Font", "HEIGHT", "20", kOwn));
    const std::string after = Read(kOwn);
    ASSERT_NE(after, before);
    int killed = 0;
    for (long step = 1; step < 100; ++step) {
        Write(kOwn, before);
        bool finished =
            RunKilledAt(step, [] { WritePrivateProfileString("Nuv Font", "HEIGHT", "20", kOwn); });
        std::string now = Read(kOwn);
        EXPECT_TRUE(now == before || now == after) << "killed at step " << step;
        ASSERT_TRUE(WritePrivateProfileString("Nuv Font", "HEIGHT", "20", kOwn));
        EXPECT_EQ(Names(), std::set<std::string>{"Mirevo.ini"}) << "killed at step " << step;
        if (finished) break;
        ++killed;
    }
    EXPECT_GE(killed, 5); // lock and read, temporary made, written, flushed, closed, renamed
    std::cout << "[ figures  ] profile write killed at " << killed << " steps, nothing lost\n";
}

// ---- The own-profile copy -----------------------------------------------------------------------

TEST_F(FaultTest, AFailedOwnProfileCopyLeavesTheOldProfileAndSaysWhy) {
    Write(kSuite, SuiteBytes());
    struct Case {
        std::string name;
        KernelFaultPlan plan;
        UINT message;
    };
    std::vector<Case> cases;
    for (long bytes : {0L, 1L, 255L, 256L, 700L, long(SuiteBytes().size()) - 1}) {
        Case c{"disk full after " + std::to_string(bytes), {}, 11};
        c.plan.writeBytes = bytes;
        cases.push_back(c);
    }
    Case read{"read fails", {}, 10}, rename{"rename fails", {}, 11};
    read.plan.failReads = true;
    rename.plan.failRenames = true;
    cases.push_back(read);
    cases.push_back(rename);
    for (const Case& c : cases) {
        Write(kOwn, kOwnBefore);
        shownBoxes.clear();
        boxAnswers = {IDYES};
        KernelSetFaults(c.plan);
        EXPECT_EQ(EnsureOwnProfile(0, kSuite), 0) << c.name;
        KernelClearFaults();
        EXPECT_EQ(Read(kOwn), kOwnBefore) << c.name;
        EXPECT_TRUE(LastBoxIs(c.message)) << c.name;
        EXPECT_EQ(Names(), (std::set<std::string>{"Mirevo.ini", "NuvWin.ini"})) << c.name;
    }
}

TEST_F(FaultTest, AnOwnProfileCopyKilledAtAnyStepIsNeverAHalfFile) {
    Write(kSuite, SuiteBytes());
    Write(kOwn, kOwnBefore);
    boxAnswers = {IDYES};
    ASSERT_EQ(EnsureOwnProfile(0, kSuite), 1);
    const std::string after = Read(kOwn);
    ASSERT_NE(after.find("TimeOnry=yes"), std::string::npos); // the menu's switch carried over
    int killed = 0;
    for (long step = 1; step < 400; ++step) {
        Write(kOwn, kOwnBefore);
        bool finished = RunKilledAt(step, [] {
            boxAnswers = {IDYES};
            EnsureOwnProfile(0, kSuite);
        });
        std::string now = Read(kOwn);
        EXPECT_TRUE(now == kOwnBefore || now == after) << "killed at step " << step;
        // Whatever is left, the next start reads a complete profile or the old one.
        EXPECT_EQ(HasMarkerSection(kOwn), now == after);
        // The next save clears the copies and temporary files the killed one left.
        WriteOwnSetting(0, "Nuv Font", "HEIGHT", "14");
        EXPECT_EQ(Names(), (std::set<std::string>{"Mirevo.ini", "NuvWin.ini"}))
            << "killed at step " << step;
        if (finished) break;
        ++killed;
    }
    EXPECT_GE(killed, 10);
    std::cout << "[ figures  ] own-profile copy killed at " << killed << " steps, nothing lost\n";
}

// ---- Two instances making the own profile
// --------------------------------------------------------

int g_startedFd = -1;
// The first instance, slowed down: it says when it is well into the copy and takes 3 ms a step.
void SlowFirstInstance(long step) {
    if (step == 12) {
        char one = 1;
        ssize_t ignored = write(g_startedFd, &one, 1);
        (void)ignored;
    }
    usleep(3000);
}

// Both instances answer Yes to the creation question and save a key of their own; the second
// comes while the first is copying. The own profile ends complete, with the suite's keys, the
// menu's switch carried over and both keys saved; neither instance's save is lost.
TEST_F(FaultTest, TwoInstancesMakingTheOwnProfileAtOnceLoseNothing) {
    Write(kSuite, SuiteBytes());
    Write(kOwn, kOwnBefore);
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    auto instance = [](const char* section, bool slow) {
        pid_t pid = fork();
        if (pid == 0) {
            if (slow) {
                KernelFaultPlan plan;
                plan.atStep = SlowFirstInstance;
                KernelSetFaults(plan);
            }
            boxAnswers = {IDYES};
            bool saved =
                EnsureOwnProfile(0, kSuite) == 1 && WriteOwnSetting(0, section, "SAVED", "yes");
            _exit(saved ? 0 : 1);
        }
        return pid;
    };
    g_startedFd = started[1];
    pid_t first = instance("Nuv Font", true);
    char byte;
    ASSERT_EQ(read(started[0], &byte, 1), 1);
    pid_t second = instance("Nuv Frame", false);
    for (pid_t pid : {first, second}) {
        int status = 0;
        waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "an instance failed";
    }
    close(started[0]);
    close(started[1]);
    char value[PATH_SIZE];
    EXPECT_TRUE(HasMarkerSection(kOwn));
    for (auto [section, key, expected] : {std::tuple{"Nuv Directory", "PGM", "c:\\nuv\\pgm"},
                                          {"Suite 39", "key", "value 39"},
                                          {"Nuv DefView", "TimeOnry", "yes"},
                                          {"Nuv Font", "SAVED", "yes"},
                                          {"Nuv Frame", "SAVED", "yes"}}) {
        GetPrivateProfileString(section, key, "", value, PATH_SIZE, kOwn);
        EXPECT_STREQ(value, expected) << section << " " << key;
    }
    EXPECT_EQ(Names(), (std::set<std::string>{"Mirevo.ini", "NuvWin.ini"}));
}

} // namespace
