// The process entry, tried on the built program: its options and their errors, the exit statuses
// it adds, start-up under termination signals, and the start of the desktop entries.
// Each run has its own HOME and XDG_RUNTIME_DIR (run_program.h), each X server its own display.
#include <gtest/gtest.h>
#include <dirent.h>
#include <strings.h>

#include <cstdio>
#include <string>
#include <vector>

#include "entry/run_program.h"

namespace {

const std::string kProgram = MIREVO_BINARY_DIR "/mirevo";

class Entry : public ::testing::Test {
  protected:
    void SetUp() override {
        if (access(kProgram.c_str(), X_OK) != 0) GTEST_SKIP() << "mirevo is not built";
        ASSERT_TRUE(user_.Ok());
    }
    // Starts the program on the headless display, lets it come to its message loop's wait (its
    // windows painted), and ends it as a session's end would.
    int RunUntilItWaits(const ProgramRun& run, std::string* err = nullptr) {
        RunningProgram p(kProgram, user_, run);
        EXPECT_TRUE(WaitFor([&] { return p.Polling() || p.Wait(0) != -1; }));
        EXPECT_EQ(p.Wait(0), -1) << "it ended by itself: " << p.Err();
        p.Signal(SIGTERM);
        int status = p.Wait();
        if (err) *err = p.Err();
        return status;
    }
    ScratchUser user_;
};

TEST_F(Entry, AnOptionErrorPrintsTheUsageAndExitsWithStatusTwo) {
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--headless", "--bogus=1", "word"}, "unknown option --bogus=1"},
        {{"--headless=yes"}, "unknown option --headless=yes"},
        {{"--snapshot", "x.png"}, "--snapshot needs --headless"},
        {{"--headless", "--snapshot"}, "--snapshot needs a value"},
        {{"--scale", "9"}, "--scale takes a whole number from 1 to 8"},
        {{"--scale=2x", "--headless"}, "--scale takes a whole number from 1 to 8"},
    };
    for (const Case& c : cases) {
        std::string out, err;
        EXPECT_EQ(RunToEnd(kProgram, user_, {c.args}, &out, &err), 2) << c.says;
        EXPECT_NE(err.find(std::string("mirevo: ") + c.says + "\n"), std::string::npos) << err;
        EXPECT_NE(err.find("Usage: mirevo"), std::string::npos) << err;
        EXPECT_EQ(out, "");
    }
}

TEST_F(Entry, HelpAndVersionGoToStandardOutput) {
    std::string out, err;
    EXPECT_EQ(RunToEnd(kProgram, user_, {{"--help"}}, &out, &err), 0);
    for (const char* option : {"--display", "--scale", "--headless", "--snapshot", "--iconic",
                               "--desktop", "--help", "--version"})
        EXPECT_NE(out.find(option), std::string::npos) << option;
    EXPECT_EQ(err, "");
    EXPECT_EQ(RunToEnd(kProgram, user_, {{"--version"}}, &out, &err), 0);
    EXPECT_EQ(out.rfind("Mirevo ", 0), 0u) << out;
}

TEST_F(Entry, WordsAfterADoubleDashAreTheProgramsWhateverTheyLookLike) {
    std::string err;
    EXPECT_EQ(RunUntilItWaits({{"--headless", "--", "--bogus"}}, &err), 0);
    EXPECT_EQ(err.find("unknown option"), std::string::npos) << err;
}

TEST_F(Entry, ASnapshotThatCannotBeWrittenEndsWithStatusThree) {
    std::string err;
    EXPECT_EQ(RunUntilItWaits({{"--headless", "--snapshot", "/proc/nope/x.png"}}, &err), 3);
    EXPECT_NE(err.find("mirevo: cannot write the snapshot /proc/nope/x.png"), std::string::npos)
        << err;

    std::string shot = user_.Dir() + "/shot.png";
    EXPECT_EQ(RunUntilItWaits({{"--headless", "--snapshot", shot}}, &err), 0) << err;
    EXPECT_EQ(ReadPng(shot).width, 640);
}

// The main window's face covers the middle of the screen; minimised, the desktop shows there.
TEST_F(Entry, IconicStartsTheProgramMinimised) {
    for (bool iconic : {false, true}) {
        std::string shot = user_.Dir() + (iconic ? "/iconic.png" : "/normal.png");
        ProgramRun run{{"--headless", "--snapshot", shot}};
        if (iconic) run.args.push_back("--iconic");
        ASSERT_EQ(RunUntilItWaits(run), 0);
        Picture pic = ReadPng(shot);
        ASSERT_EQ(pic.width, 640) << shot;
        uint32_t desktop = pic.At(630, 470);
        EXPECT_EQ(pic.At(240, 200) == desktop, iconic) << shot;
        bool iconShown = false;
        for (int y = 380; y < 480; ++y)
            for (int x = 0; x < 120; ++x)
                iconShown |= pic.At(x, y) != desktop;
        EXPECT_EQ(iconShown, iconic) << shot;
    }
}

// Waits until the program sleeps in poll and has read nothing more for a tenth of a second:
// start-up is over. Returns the reads it made by then, -1 when it did not settle.
long SettledReads(const RunningProgram& p) {
    long reads = -1;
    bool settled = WaitFor(
        [&] {
            long now = p.Reads();
            bool same = p.Polling() && now == reads;
            reads = now;
            return same;
        },
        10000, 100);
    return settled ? reads : -1;
}

// The fixture blocks the signals across exec, so each one arrives at the earliest when the
// program runs. Each is sent once the program has made a share of its start-up's reads (from
// none to seven eighths, and once start-up is over), so that the signals meet every stretch of
// start-up however fast the machine is. Before the handlers were the first thing, an early
// signal killed the process (or stayed blocked for ever).
void ExpectEverySignalEndsTheStartCleanly(const ScratchUser& user, const ProgramRun& base) {
    long startUp;
    {
        RunningProgram first(kProgram, user, base);
        startUp = SettledReads(first);
    }
    ASSERT_GT(startUp, 8) << "the program's reads cannot be counted (/proc/PID/io)";
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        for (int eighths = 0; eighths <= 8; ++eighths) {
            ProgramRun run = base;
            run.blockTerminationSignals = true;
            RunningProgram p(kProgram, user, run);
            const long reads = startUp * eighths / 8;
            if (eighths < 8)
                WaitFor([&] { return p.Reads() >= reads || p.Wait(0) != -1; }, 5000, 1);
            else
                SettledReads(p);
            p.Signal(sig);
            EXPECT_EQ(p.Wait(5000), 0) << "signal " << sig << " after " << reads << " of "
                                       << startUp << " reads\n"
                                       << p.Err();
        }
    }
}

TEST_F(Entry, ATerminationSignalAtAnyPointOfStartUpEndsTheProgramCleanly) {
    ExpectEverySignalEndsTheStartCleanly(user_, {{"--headless"}});
    // A start folder whose profile is a named pipe that nobody writes: the start must not wait
    // for it, and the signal ends the program as a session's end.
    std::string pipeDir = user_.Dir() + "/pipe";
    ASSERT_EQ(mkdir(pipeDir.c_str(), 0755), 0);
    ASSERT_EQ(mkfifo((pipeDir + "/Mirevo.ini").c_str(), 0644), 0);
    ProgramRun fromPipeDir{{"--headless"}};
    fromPipeDir.cwd = pipeDir;
    ExpectEverySignalEndsTheStartCleanly(user_, fromPipeDir);
    XvfbServer server;
    if (!server.Start()) GTEST_SKIP() << "Xvfb could not be started";
    ProgramRun onX{};
    onX.display = server.Name();
    ExpectEverySignalEndsTheStartCleanly(user_, onX);
}

// ---- On an X server -------------------------------------------------------------------------

class EntryOnX11 : public Entry {
  protected:
    void SetUp() override {
        Entry::SetUp();
        if (IsSkipped()) return;
        if (!server_.Start("1024x768x24")) GTEST_SKIP() << "Xvfb could not be started";
        if (!HaveCommand("xdotool")) GTEST_SKIP() << "xdotool is not installed";
    }
    // The size of the shown main window, once it is there; 0 x 0 when it does not come.
    std::pair<int, int> MainWindowSize() {
        std::string out = CommandOutput("DISPLAY=" + server_.Name() +
                                        " timeout 10 xdotool search --sync --onlyvisible --name "
                                        "'^Mirevo$' getwindowgeometry --shell 2>/dev/null");
        int w = 0, h = 0;
        size_t at = out.find("WIDTH=");
        if (at != std::string::npos) w = std::atoi(out.c_str() + at + 6);
        at = out.find("HEIGHT=");
        if (at != std::string::npos) h = std::atoi(out.c_str() + at + 7);
        return {w, h};
    }
    // The height of the main window's caption bar (at the top left of the screen), read from a
    // picture of the screen: it grows with the scale, while the window keeps its share of the
    // screen.
    int CaptionHeight() {
        int rows = 0, last = -1;
        bool painted = WaitFor( // two pictures in a row agree
            [&] {
                Picture pic = Screen();
                if (pic.width < 200) return false;
                rows = 0;
                for (int y = 0; y < 120; ++y)
                    rows += pic.At(192, y) == pic.At(192, 12);
                bool same = rows >= 10 && rows == last;
                last = rows;
                return same;
            },
            5000, 100);
        return painted ? rows : 0;
    }
    // A picture of the whole screen; empty when it cannot be taken.
    Picture Screen() {
        std::string shot = user_.Dir() + "/screen.png";
        if (server_.Run("import -window root '" + shot + "' 2>/dev/null") != 0) return Picture{};
        return ReadPng(shot);
    }
    void Key(const char* keys) {
        ASSERT_EQ(server_.Run(std::string("xdotool key --delay 50 ") + keys), 0);
    }
    XvfbServer server_;
};

TEST_F(EntryOnX11, AScaleInTheEnvironmentThatIsNoScaleIsNamedAndNotUsed) {
    struct Case {
        const char* value; // null: not set
        int factor;        // the caption's height against the unscaled one
        bool named;
    } cases[] = {{nullptr, 1, false}, {"2", 2, false}, {"abc", 1, true},
                 {"9", 1, true},      {"0", 1, true},  {"2x", 1, true}};
    int baseCaption = 0;
    for (const Case& c : cases) {
        ProgramRun run{};
        run.display = server_.Name();
        if (c.value) run.env = {{"MIREVO_SCALE", c.value}};
        RunningProgram p(kProgram, user_, run);
        ASSERT_GT(MainWindowSize().first, 0) << (c.value ? c.value : "unset") << "\n" << p.Err();
        int caption = CaptionHeight();
        if (!baseCaption) baseCaption = caption;
        EXPECT_EQ(caption, baseCaption * c.factor) << (c.value ? c.value : "unset");
        p.Signal(SIGTERM);
        EXPECT_EQ(p.Wait(), 0);
        std::string named = std::string("mirevo: MIREVO_SCALE=") + (c.value ? c.value : "");
        EXPECT_EQ(p.Err().find(named) != std::string::npos, c.named) << p.Err();
    }
}

// Once started, the program drops the pages of its files that start-up alone read; the clock
// reads back what its ticks need and goes on showing the time, second after second.
TEST_F(EntryOnX11, TheClockGoesOnTickingAfterStartUpsPagesAreDropped) {
    ProgramRun run{};
    run.display = server_.Name();
    RunningProgram p(kProgram, user_, run);
    ASSERT_GT(MainWindowSize().first, 0) << p.Err();
    // The first long sleep drops start-up's file pages (megabytes): the resident set falls well
    // below its peak.
    ASSERT_TRUE(WaitFor([&] {
        long peak = p.ProcNumber("status", "VmHWM:"), now = p.ProcNumber("status", "VmRSS:");
        return now > 0 && peak - now >= 2048;
    })) << "start-up's pages were not dropped";
    std::vector<uint32_t> last = Screen().pixels;
    ASSERT_FALSE(last.empty());
    for (int tick = 1; tick <= 2; ++tick)
        EXPECT_TRUE(WaitFor(
            [&] {
                std::vector<uint32_t> now = Screen().pixels;
                if (now.empty() || now == last) return false;
                last = now;
                return true;
            },
            3000, 100))
            << "the screen did not change for tick " << tick;
    EXPECT_EQ(p.Wait(0), -1) << "it ended by itself: " << p.Err();
    p.Signal(SIGTERM);
    EXPECT_EQ(p.Wait(), 0) << p.Err();
}

// The entry of `dir` named `name` in any letter case, "" when there is none.
std::string EntryNoCase(const std::string& dir, const char* name) {
    std::string found;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (strcasecmp(e->d_name, name) == 0) found = dir + "/" + e->d_name;
        closedir(d);
    }
    return found;
}

// The platform options of the installed desktop entry's command line.
std::vector<std::string> DesktopEntryOptions() {
    std::string text = ReadHostFile(MIREVO_SOURCE_DIR "/packaging/mirevo.desktop");
    size_t at = text.find("\nExec=mirevo");
    std::vector<std::string> words;
    if (at == std::string::npos) return words;
    std::string line = text.substr(at + 12, text.find('\n', at + 1) - at - 12);
    for (size_t i = 0, j; i < line.size(); i = j + 1) {
        j = line.find(' ', i);
        if (j == std::string::npos) j = line.size();
        if (j > i) words.push_back(line.substr(i, j - i));
    }
    return words;
}

// Started from the desktop entry in the home folder, a view switch makes the own profile in the
// entry's fixed folder; started from a terminal in another folder, the clock finds that profile
// (its switch reads back as on and is turned off) and leaves no profile where it started.
TEST_F(EntryOnX11, AProfileSavedFromTheDesktopEntryIsFoundFromAnyFolder) {
    std::string project = user_.Dir() + "/project";
    ASSERT_EQ(mkdir(project.c_str(), 0755), 0);
    struct Start {
        std::string cwd;
        std::vector<std::string> args;
        const char* written;
    } starts[] = {{user_.Home(), DesktopEntryOptions(), "TimeOnry=yes"},
                  {project, {}, "TimeOnry=no"}};
    ASSERT_FALSE(starts[0].args.empty()) << "no Exec=mirevo line in the desktop entry";
    for (const Start& s : starts) {
        ProgramRun run{s.args};
        run.cwd = s.cwd;
        run.display = server_.Name();
        RunningProgram p(kProgram, user_, run);
        ASSERT_GT(MainWindowSize().first, 0) << p.Err();
        Key("alt+v t"); // View, "time only"
        std::string profile;
        WaitFor(
            [&] {
                profile = EntryNoCase(user_.WindowsDir(), "mirevo.ini");
                return ReadHostFile(profile).find(s.written) != std::string::npos;
            },
            5000);
        EXPECT_NE(ReadHostFile(profile).find(s.written), std::string::npos)
            << "started in " << s.cwd << ": " << profile << "\n"
            << p.Err();
        EXPECT_EQ(EntryNoCase(s.cwd, "mirevo.ini"), "") << "a profile where it started";
        p.Signal(SIGTERM);
        EXPECT_EQ(p.Wait(), 0);
    }
}

} // namespace
