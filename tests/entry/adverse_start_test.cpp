// The built program started in adverse conditions: two copies at once, a snapshot path that is
// no regular file, a font configuration that is a named pipe, a closed standard error, the X
// server going away. Each run has its own HOME and XDG_RUNTIME_DIR (run_program.h), each X server
// its own display.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <algorithm>
#include <string>
#include <vector>

#include "entry/run_program.h"

namespace {

const std::string kProgram = MIREVO_BINARY_DIR "/mirevo";

class AdverseStart : public ::testing::Test {
  protected:
    void SetUp() override {
        if (access(kProgram.c_str(), X_OK) != 0) GTEST_SKIP() << "mirevo is not built";
        ASSERT_TRUE(user_.Ok());
    }
    ScratchUser user_;
};

// Each run writes a warning to a standard error that is a pipe whose reader is gone; the
// termination signal, kept until the start is over, then ends it as a session's end.
TEST_F(AdverseStart, AClosedStandardErrorLosesTheWarningsNotTheProgram) {
    std::string fonts = user_.Dir() + "/no-fonts";
    ASSERT_EQ(mkdir(fonts.c_str(), 0755), 0);
    std::string config = user_.Dir() + "/fonts.conf";
    WriteHostFile(config, "<?xml version=\"1.0\"?><fontconfig><dir>" + fonts + "</dir><cachedir>" +
                              user_.Dir() + "/font-cache</cachedir></fontconfig>");
    XvfbServer server;
    bool haveX = server.Start();
    struct Case {
        const char* warning;
        ProgramRun run;
        bool onX;
    } cases[] = {
        {"a malformed drive", {{"--headless"}, {{"MIREVO_DRIVES", "c=" + user_.Home() + ";q"}}}},
        {"no Japanese face", {{"--headless"}, {{"FONTCONFIG_FILE", config}}}},
        {"a bad scale", {{}, {{"MIREVO_SCALE", "huge"}}}, true},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.warning);
        if (c.onX && !haveX) continue;
        if (c.onX) c.run.display = server.Name();
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        close(fds[0]);
        c.run.standardError = fds[1];
        c.run.blockTerminationSignals = true;
        RunningProgram p(kProgram, user_, c.run);
        close(fds[1]);
        p.Signal(SIGTERM);
        EXPECT_EQ(p.Wait(), 0);
    }
}

// ---- Snapshot paths ---------------------------------------------------------------------------

// The snapshot goes into a new file beside its path and is renamed over it: what stands at the
// path and is no regular file is refused and left as it is, without the exit waiting on it.
TEST_F(AdverseStart, ASnapshotPathThatIsNoRegularFileIsRefusedAndLeftAlone) {
    std::string device = user_.Dir() + "/full", fifo = user_.Dir() + "/pipe.png";
    bool haveDevice = mknod(device.c_str(), S_IFCHR | 0666, makedev(1, 7)) == 0; // as /dev/full
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& path : {device, fifo}) {
        if (path == device && !haveDevice) continue; // making device nodes needs root
        SCOPED_TRACE(path);
        struct stat before, after;
        ASSERT_EQ(lstat(path.c_str(), &before), 0);
        ProgramRun run{{"--headless", "--snapshot", path}};
        run.blockTerminationSignals = true;
        RunningProgram p(kProgram, user_, run);
        p.Signal(SIGTERM);
        EXPECT_EQ(p.Wait(), 3);
        EXPECT_NE(p.Err().find("cannot write the snapshot " + path + ": is not a regular file"),
                  std::string::npos)
            << p.Err();
        ASSERT_EQ(lstat(path.c_str(), &after), 0);
        EXPECT_EQ(after.st_mode, before.st_mode);
        EXPECT_EQ(after.st_rdev, before.st_rdev);
        EXPECT_EQ(after.st_ino, before.st_ino);
    }
    // A link to a picture: the picture is replaced, the link stays.
    std::string shot = user_.Dir() + "/shot.png", link = user_.Dir() + "/link.png";
    WriteHostFile(shot, "old");
    ASSERT_EQ(symlink(shot.c_str(), link.c_str()), 0);
    ProgramRun run{{"--headless", "--snapshot", link}};
    run.blockTerminationSignals = true;
    RunningProgram p(kProgram, user_, run);
    p.Signal(SIGTERM);
    EXPECT_EQ(p.Wait(), 0) << p.Err();
    EXPECT_EQ(ReadPng(shot).width, 640);
    char target[4096] = {};
    EXPECT_EQ(readlink(link.c_str(), target, sizeof target - 1), (ssize_t)shot.size());
}

// ---- Font configuration -----------------------------------------------------------------------

// Font configuration files that are named pipes nobody writes: as the environment's file, as a
// file it includes, as a file of an included folder. None is waited on; the signal ends the start.
TEST_F(AdverseStart, AFontConfigurationThatIsANamedPipeDoesNotHoldTheStart) {
    std::string pipe = user_.Dir() + "/fonts.pipe", folder = user_.Dir() + "/conf.d";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0644), 0);
    ASSERT_EQ(mkdir(folder.c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((folder + "/10-pipe.conf").c_str(), 0644), 0);
    auto including = [&](const std::string& name, const std::string& included) {
        std::string path = user_.Dir() + "/" + name;
        WriteHostFile(path, "<?xml version=\"1.0\"?><fontconfig><include>" + included +
                                "</include><dir>/usr/share/fonts</dir></fontconfig>");
        return path;
    };
    for (const std::string& file :
         {pipe, including("file.conf", pipe), including("folder.conf", folder)}) {
        SCOPED_TRACE(file);
        ProgramRun run{{"--headless"}, {{"FONTCONFIG_FILE", file}}};
        run.blockTerminationSignals = true;
        RunningProgram p(kProgram, user_, run);
        p.Signal(SIGTERM);
        EXPECT_EQ(p.Wait(), 0) << p.Err();
        // As without a configuration: the system's fonts, cached where fontconfig caches them.
        EXPECT_EQ(p.Err().find("Fontconfig error"), std::string::npos) << p.Err();
    }
}

// ---- Two at once ------------------------------------------------------------------------------

class AdverseStartOnX11 : public AdverseStart {
  protected:
    void SetUp() override {
        AdverseStart::SetUp();
        if (IsSkipped()) return;
        if (!HaveCommand("xdotool") || !HaveCommand("xprop"))
            GTEST_SKIP() << "xdotool or xprop is not installed";
        if (!server_.Start("1024x768x24")) GTEST_SKIP() << "Xvfb could not be started";
    }
    // The shown top-level windows of the program, by their window type: "NORMAL" for a main
    // window, "DIALOG" for a message box.
    std::vector<std::string> ShownKinds() {
        std::vector<std::string> kinds;
        std::string ids =
            CommandOutput("DISPLAY=" + server_.Name() +
                          " xdotool search --onlyvisible --name '^Mirevo$' 2>/dev/null");
        for (size_t at = 0, nl; at < ids.size(); at = nl + 1) {
            nl = ids.find('\n', at);
            if (nl == std::string::npos) nl = ids.size();
            if (nl == at) continue;
            std::string type = CommandOutput("DISPLAY=" + server_.Name() + " xprop -id " +
                                             ids.substr(at, nl - at) + " _NET_WM_WINDOW_TYPE");
            const std::string prefix = "_NET_WM_WINDOW_TYPE_";
            size_t k = type.find(prefix);
            if (k == std::string::npos) {
                kinds.push_back("?");
                continue;
            }
            k += prefix.size();
            kinds.push_back(type.substr(k, type.find_first_of(", \n", k) - k));
        }
        return kinds;
    }
    XvfbServer server_;
};

// A launcher's double-click, or an autostart beside a manual start: the one that comes second
// waits for the first to set up, then starts as a later instance with the first's classes.
TEST_F(AdverseStartOnX11, TwoClocksStartedAtOnceBothShowTheirWindows) {
    ProgramRun run{};
    run.display = server_.Name();
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        RunningProgram a(kProgram, user_, run);
        usleep(2000); // a few milliseconds apart, as `mirevo & mirevo &` starts them
        RunningProgram b(kProgram, user_, run);
        // Until both main windows show, or a message box does.
        std::vector<std::string> kinds;
        WaitFor(
            [&] {
                kinds = ShownKinds();
                int normal = std::count(kinds.begin(), kinds.end(), "NORMAL");
                return normal == 2 || std::count(kinds.begin(), kinds.end(), "DIALOG") > 0;
            },
            15000);
        ASSERT_EQ(kinds, (std::vector<std::string>{"NORMAL", "NORMAL"}))
            << "a: " << a.Err() << "\nb: " << b.Err();
        EXPECT_EQ(a.Wait(0), -1);
        EXPECT_EQ(b.Wait(0), -1);
        a.Signal(SIGTERM);
        b.Signal(SIGTERM);
        EXPECT_EQ(a.Wait(), 0) << a.Err();
        EXPECT_EQ(b.Wait(), 0) << b.Err();
    }
}

// The end of the session as when the X server dies: a clean exit, with nothing of the program's
// left unfreed for the leak checker of the sanitizer build to report.
TEST_F(AdverseStartOnX11, TheXServerGoingAwayEndsTheClockCleanly) {
    for (bool iconic : {false, true}) {
        SCOPED_TRACE(iconic ? "iconic" : "open");
        if (iconic) {
            ASSERT_TRUE(server_.Start("1024x768x24")); // the first one was killed
        }
        ProgramRun run{};
        run.display = server_.Name();
        if (iconic) run.args.push_back("--iconic");
        RunningProgram p(kProgram, user_, run);
        ASSERT_EQ(
            server_.Run(
                "timeout 10 xdotool search --sync --onlyvisible --class '^Mirevo$' >/dev/null"),
            0)
            << p.Err();
        server_.Kill();
        EXPECT_EQ(p.Wait(20000), 0) << p.Err();
    }
}

} // namespace
