// The Debian package as a packager builds it (dpkg-buildpackage as an ordinary user, from a copy
// of the tree) and as a user installs it (dpkg into a root of its own, then removed), the checks
// lintian makes of it, and the set-up script that says which packages each use of the tree needs.
#include <gtest/gtest.h>
#include <glob.h>
#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "packaging/installed_tree.h"

namespace {

std::vector<std::string> Glob(const std::string& pattern) {
    std::vector<std::string> paths;
    glob_t found{};
    if (glob(pattern.c_str(), 0, nullptr, &found) == 0)
        for (size_t i = 0; i < found.gl_pathc; ++i)
            paths.push_back(found.gl_pathv[i]);
    globfree(&found);
    return paths;
}

// The first line of `text` that starts with `prefix`, or "".
std::string LineStarting(const std::string& text, const std::string& prefix) {
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        if (text.compare(at, prefix.size(), prefix) == 0) return text.substr(at, end - at);
        at = end + 1;
    }
    return "";
}

// The program's version, from its identity header.
std::string ProgramVersion() {
    std::string line =
        LineStarting(ReadHostFile(kSource + "/app/program.h"), "#define PROGRAM_VERSION ");
    size_t open = line.find('"');
    return line.substr(open + 1, line.rfind('"') - open - 1);
}

TEST(Debian, TheVersionIsTheProgramsInTheChangelogTheAppStreamFileAndTheManualPage) {
    std::string version = ProgramVersion();
    ASSERT_FALSE(version.empty());
    EXPECT_EQ(LineStarting(ReadHostFile(kSource + "/debian/changelog"), "mirevo "),
              "mirevo (" + version + ") unstable; urgency=medium");
    std::string metainfo = ReadHostFile(kSource + "/packaging/mirevo.metainfo.xml");
    size_t releases = metainfo.find("<releases>");
    ASSERT_NE(releases, std::string::npos);
    EXPECT_EQ(metainfo.find("<release version=\"" + version + "\"", releases),
              metainfo.find("<release ", releases))
        << "the newest release is not " << version;
    EXPECT_NE(metainfo.find("<project_license>MIT</project_license>"), std::string::npos);
    EXPECT_NE(LineStarting(ReadHostFile(kSource + "/packaging/mirevo.1"), ".TH ")
                  .find("\"Mirevo " + version + "\""),
              std::string::npos);
}

// Runs shell commands as an ordinary user: the test's own when it is not root, else nobody's
// (through setpriv) in a folder handed to that user.
class AsUser {
  public:
    explicit AsUser(const std::string& dir) : dir_(dir) {
        if (geteuid() != 0) {
            ok_ = true;
            return;
        }
        const passwd* pw = getpwnam("nobody");
        if (!pw || !HaveCommand("setpriv")) return;
        name_ = pw->pw_name;
        prefix_ = "setpriv --reuid=" + std::to_string(pw->pw_uid) +
                  " --regid=" + std::to_string(pw->pw_gid) + " --clear-groups ";
        ok_ = chown(dir.c_str(), pw->pw_uid, pw->pw_gid) == 0 && chmod(dir.c_str(), 0755) == 0 &&
              Run("test -w '" + dir + "'") == 0;
    }
    bool Ok() const { return ok_; }
    // The user's name when it is not the test's own.
    const std::string& Other() const { return name_; }
    // The command's status; its output goes to `log` when one is given.
    int Run(const std::string& command, const std::string& log = "") const {
        std::string quoted;
        for (char c : command)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return Shell(prefix_ + "env HOME='" + dir_ + "' sh -c '" + quoted + "'" +
                     (log.empty() ? "" : " >'" + log + "' 2>&1"));
    }

  private:
    std::string dir_, name_, prefix_;
    bool ok_ = false;
};

// Built as a packager builds it, checked by lintian, installed by dpkg into a root of its own,
// started from there, and purged again without a trace.
TEST(Debian, ThePackageBuildsAsAnOrdinaryUserInstallsRunsAndGoesWithoutATrace) {
    for (const char* tool : {"dpkg-buildpackage", "dh", "dpkg-deb"})
        if (!HaveCommand(tool)) GTEST_SKIP() << tool << " is missing";
    ScratchUser user;
    ASSERT_TRUE(user.Ok());
    AsUser as(user.Dir());
    if (!as.Ok()) GTEST_SKIP() << "no ordinary user to build the package as";

    // As root, the script copies the tree (which the other user may not be able to read) and
    // hands the copy to that user; otherwise the user copies and builds it alike.
    std::string out = user.Dir() + "/out", log = user.Dir() + "/build.log";
    std::string build = "'" + kSource + "/packaging/build-deb.sh' " +
                        (as.Other().empty() ? "" : "--as " + as.Other() + " ") + "'" + out +
                        "' 4 >'" + log + "' 2>&1";
    ASSERT_EQ(as.Other().empty() ? as.Run(build) : Shell(build), 0)
        << CommandOutput("tail -n 40 '" + log + "'");
    std::string version = ProgramVersion();
    // Built by that user: the package's files are not root's.
    if (!as.Other().empty()) {
        EXPECT_EQ(CommandOutput("stat -c %U '" + out + "/mirevo-" + version + "/debian/files'"),
                  as.Other() + "\n");
    }
    std::vector<std::string> debs = Glob(out + "/mirevo_" + version + "_*.deb");
    std::vector<std::string> dbgsym = Glob(out + "/mirevo-dbgsym_" + version + "_*.deb");
    std::vector<std::string> changes = Glob(out + "/mirevo_" + version + "_*.changes");
    ASSERT_EQ(debs.size(), 1u);
    ASSERT_EQ(dbgsym.size(), 1u);
    ASSERT_EQ(changes.size(), 1u);
    std::string deb = debs[0];

    // The libraries it links, and nothing it can run without: the fonts, the sound theme and
    // the sound library (which a beep loads, the X bell standing in) are recommended.
    std::string depends = CommandOutput("dpkg-deb -f '" + deb + "' Depends");
    std::string recommends = CommandOutput("dpkg-deb -f '" + deb + "' Recommends");
    for (const char* package :
         {"libc6", "libx11-6", "libxext6", "libpng16-16", "libfreetype6", "libfontconfig1"})
        EXPECT_NE(depends.find(package), std::string::npos) << package << " in " << depends;
    for (const char* package : {"fonts-", "canberra", "sound-theme"})
        EXPECT_EQ(depends.find(package), std::string::npos) << package << " in " << depends;
    for (const char* package : {"xfonts-shinonome", "fonts-ipafont-gothic", "fonts-ipafont-mincho",
                                "sound-theme-freedesktop", "libcanberra0"})
        EXPECT_NE(recommends.find(package), std::string::npos) << package << " in " << recommends;
    // The program's symbols went into the -dbgsym package, by its build id.
    EXPECT_NE(CommandOutput("dpkg-deb -c '" + dbgsym[0] + "'").find("/usr/lib/debug/.build-id/"),
              std::string::npos);

    if (HaveCommand("lintian")) {
        std::string tags = user.Dir() + "/lintian.txt";
        as.Run("lintian --pedantic -I --display-experimental '" + changes[0] + "'", tags);
        std::string text = ReadHostFile(tags);
        EXPECT_EQ(LineStarting(text, "E: "), "") << text;
        EXPECT_EQ(LineStarting(text, "W: "), "") << text;
    }

    // Into a root of its own, by the ordinary user, the libraries it depends on being the
    // system's.
    std::string root = user.Dir() + "/root";
    std::string dpkg = "dpkg --force-not-root --root='" + root + "' --log=/dev/null ";
    ASSERT_EQ(as.Run("mkdir -p '" + root + "/var/lib/dpkg/updates' '" + root +
                     "/var/lib/dpkg/info' && touch '" + root + "/var/lib/dpkg/status'"),
              0);
    ASSERT_EQ(as.Run(dpkg + "--force-depends -i '" + deb + "'", log), 0) << ReadHostFile(log);
    ExpectLayout(root + "/usr", ".gz");
    for (const char* file : {"copyright", "changelog.gz"})
        EXPECT_TRUE(HostExists(root + "/usr/share/doc/mirevo/" + file)) << file;
    ExpectStartsHeadless(root + "/usr/bin/mirevo", user);

    // Without a Japanese face (here: a font folder without fonts) it still starts, and names the
    // packages to install.
    std::string fonts = user.Dir() + "/no-fonts.conf";
    ASSERT_EQ(Shell("mkdir '" + user.Dir() + "/fonts'"), 0);
    WriteHostFile(fonts, "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + user.Dir() +
                             "/fonts</dir><cachedir>" + user.Dir() +
                             "/fonts</cachedir></fontconfig>\n");
    ProgramRun bare{{"--headless"}, {{"FONTCONFIG_FILE", fonts}}};
    bare.blockTerminationSignals = true;
    RunningProgram p(root + "/usr/bin/mirevo", user, bare);
    p.Signal(SIGTERM);
    EXPECT_EQ(p.Wait(), 0) << p.Err();
    EXPECT_NE(p.Err().find("install xfonts-shinonome fonts-ipafont-gothic fonts-ipafont-mincho"),
              std::string::npos)
        << p.Err();

    ASSERT_EQ(as.Run(dpkg + "--purge mirevo", log), 0) << ReadHostFile(log);
    EXPECT_EQ(CommandOutput("cd '" + root + "' && find . -path ./var/lib/dpkg -prune -o -print"),
              ".\n./var\n./var/lib\n");
}

// The set-up script checks and installs through apt-get only when asked to; here dpkg-query
// reports nothing installed and apt-get only notes that it was called.
TEST(Debian, SetUpNamesWhatIsMissingAndInstallsOnlyWhenAsked) {
    ScratchUser user;
    ASSERT_TRUE(user.Ok());
    std::string bin = user.Dir() + "/bin", calls = user.Dir() + "/apt-get.calls";
    ASSERT_EQ(Shell("mkdir '" + bin + "'"), 0);
    WriteHostFile(bin + "/dpkg-query", "#!/bin/sh\nexit 1\n");
    WriteHostFile(bin + "/apt-get", "#!/bin/sh\necho \"$*\" >>'" + calls + "'\n");
    WriteHostFile(bin + "/sudo", "#!/bin/sh\nexec \"$@\"\n");
    ASSERT_EQ(Shell("chmod +x '" + bin + "'/*"), 0);
    struct Case {
        const char* args;
        const char* display;
        int status;
        std::vector<const char*> named, notNamed;
    } cases[] = {
        {"build", ":0", 1, {"libx11-dev", "debhelper", "faketime", "make deps"}, {"xvfb", "clang"}},
        {"run", ":0", 1, {"libx11-dev", "fonts-ipafont-gothic"}, {"xvfb", "clang"}},
        {"run", "", 1, {"xvfb", "imagemagick"}, {"clang"}},
        {"test", ":0", 1, {"clang", "lintian", "kwin-x11", "mutter", "xvfb", "libxss-dev"}, {}},
        {"--install run", "", 0, {"install -y -qq --no-install-recommends", "xvfb"}, {"clang"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.args) + " DISPLAY=" + c.display);
        unlink(calls.c_str());
        std::string err = user.Dir() + "/err";
        int status = Shell("env PATH='" + bin + ":/usr/bin:/bin' DISPLAY='" + c.display + "' sh '" +
                           kSource + "/scripts/setup-deps.sh' " + c.args + " >'" + err + "' 2>&1");
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        std::string said = ReadHostFile(err) + ReadHostFile(calls);
        for (const char* word : c.named)
            EXPECT_NE(said.find(word), std::string::npos) << word << " in " << said;
        for (const char* word : c.notNamed)
            EXPECT_EQ(said.find(word), std::string::npos) << word << " in " << said;
        bool installs = std::string(c.args).find("--install") == 0;
        EXPECT_EQ(HostExists(calls), installs) << said;
    }
}

// Building, installing and packaging only check the build dependencies: none of them runs a
// package installer.
TEST(Debian, MakeInstallAndMakeDebInstallNoPackages) {
    for (const char* target : {"install", "deb", "all"}) {
        std::string plan = CommandOutput("make -n -C '" + kSource + "' " + target + " 2>&1");
        SCOPED_TRACE(target);
        EXPECT_NE(plan.find("setup-deps.sh build"), std::string::npos) << plan;
        for (const char* installer : {"setup-deps.sh --install", "apt-get", "apt ", "dpkg -i"})
            EXPECT_EQ(plan.find(installer), std::string::npos) << installer << " in " << plan;
    }
}

} // namespace
