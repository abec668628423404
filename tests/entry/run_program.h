// Runs a built or installed mirevo as a user would start it: its own scratch HOME, data and
// runtime folders (so that a clock the user runs never meets it), its output kept in files.
#pragma once

#include <fcntl.h>
#include <png.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "display/xvfb_server.h"
#include "host_files.h"
#include "wait_for.h"

// A scratch folder, removed at the end: HOME is <dir>/home, so the default c: drive is
// <dir>/home/.local/share/mirevo/c.
class ScratchUser {
  public:
    ScratchUser() {
        char tmpl[] = "/tmp/mirevo-run.XXXXXX";
        if (mkdtemp(tmpl)) dir_ = tmpl;
        mkdir(Home().c_str(), 0755);
        mkdir(Runtime().c_str(), 0700);
    }
    ~ScratchUser() {
        if (!dir_.empty()) RemoveTree(dir_);
    }
    ScratchUser(const ScratchUser&) = delete;
    ScratchUser& operator=(const ScratchUser&) = delete;

    bool Ok() const { return !dir_.empty(); }
    const std::string& Dir() const { return dir_; }
    std::string Home() const { return dir_ + "/home"; }
    std::string Runtime() const { return dir_ + "/run"; }
    std::string WindowsDir() const { return Home() + "/.local/share/mirevo/c/windows"; }

  private:
    std::string dir_;
};

struct ProgramRun {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env; // on top of the scratch user's
    std::string cwd;                                      // the scratch HOME when empty
    std::string display;                                  // DISPLAY, none when empty
    // Keeps SIGTERM, SIGINT and SIGHUP blocked across exec, so that a signal sent at once waits
    // for the program itself rather than killing the process before its first instruction.
    bool blockTerminationSignals = false;
    int standardError = -1; // a descriptor to have as standard error instead of a file
};

class RunningProgram {
  public:
    RunningProgram(const std::string& binary, const ScratchUser& user, const ProgramRun& run)
        : out_(user.Dir() + "/stdout." + std::to_string(++Serial())),
          err_(user.Dir() + "/stderr." + std::to_string(Serial())) {
        // Blocked before the fork, so that not even the child's first steps can be hit.
        sigset_t set, old;
        sigemptyset(&set);
        for (int sig : {SIGTERM, SIGINT, SIGHUP})
            sigaddset(&set, sig);
        if (run.blockTerminationSignals) sigprocmask(SIG_BLOCK, &set, &old);
        pid_ = fork();
        if (pid_ != 0) {
            if (run.blockTerminationSignals) sigprocmask(SIG_SETMASK, &old, nullptr);
            return;
        }
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        int out = open(out_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = run.standardError >= 0 ? run.standardError
                                         : open(err_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out < 0 || err < 0) _exit(126);
        dup2(out, 1);
        dup2(err, 2);
        if (chdir((run.cwd.empty() ? user.Home() : run.cwd).c_str()) != 0) _exit(126);
        setenv("HOME", user.Home().c_str(), 1);
        setenv("XDG_RUNTIME_DIR", user.Runtime().c_str(), 1);
        for (const char* name :
             {"XDG_DATA_HOME", "MIREVO_DRIVES", "MIREVO_SCALE", "GDK_SCALE", "MIREVO_SNAPSHOT",
              "DISPLAY"})
            unsetenv(name);
        if (!run.display.empty()) setenv("DISPLAY", run.display.c_str(), 1);
        for (auto& [name, value] : run.env)
            setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(binary.c_str())};
        for (auto& a : run.args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(binary.c_str(), argv.data());
        _exit(127);
    }
    ~RunningProgram() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    void Signal(int sig) {
        if (pid_ > 0) kill(pid_, sig);
    }
    // The exit status, 128 + the signal's number when a signal ended it, or -1 when it is still
    // running after `ms`.
    int Wait(int ms = 10000) {
        return WaitFor([&] { return Reaped(); }, ms, 5) ? status_ : -1;
    }
    // Whether the program sleeps in poll(). On the headless display only the message loop's wait
    // polls, so there it means that start-up is over and the windows are painted.
    bool Polling() const {
        std::string call = Proc("syscall");
        if (call.empty() || call[0] < '0' || call[0] > '9') return false; // "running", or gone
        long number = std::strtol(call.c_str(), nullptr, 10);
#ifdef SYS_poll
        if (number == SYS_poll) return true;
#endif
        return number == SYS_ppoll;
    }
    // The number after `key` ("syscr:", "VmRSS:") in /proc/PID/`file`; -1 when there is none.
    long ProcNumber(const char* file, const std::string& key) const {
        std::string text = "\n" + Proc(file);
        size_t at = text.find("\n" + key);
        if (at == std::string::npos) return -1;
        return std::strtol(text.c_str() + at + 1 + key.size(), nullptr, 10);
    }
    // How many reads the program has made (its progress through start-up).
    long Reads() const { return ProcNumber("io", "syscr:"); }
    std::string Out() const { return ReadHostFile(out_); }
    std::string Err() const { return ReadHostFile(err_); }

  private:
    bool Reaped() {
        int status;
        if (pid_ <= 0) return true;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return true;
    }
    std::string Proc(const char* file) const {
        return pid_ > 0 ? ReadHostFile("/proc/" + std::to_string(pid_) + "/" + file) : "";
    }
    static int& Serial() {
        static int n = 0;
        return n;
    }
    std::string out_, err_;
    pid_t pid_ = -1;
    int status_ = -1;
};

// Runs the program to its end; -1 when it does not end within `ms` (it is then killed).
inline int RunToEnd(const std::string& binary, const ScratchUser& user, const ProgramRun& run,
                    std::string* out = nullptr, std::string* err = nullptr, int ms = 10000) {
    RunningProgram p(binary, user, run);
    int status = p.Wait(ms);
    if (out) *out = p.Out();
    if (err) *err = p.Err();
    return status;
}

inline bool HaveCommand(const char* name) {
    return std::system((std::string("command -v ") + name + " >/dev/null 2>&1").c_str()) == 0;
}

// An RGBA picture read from a PNG file, 0xRRGGBBAA per pixel; empty when it cannot be read.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[(size_t)y * width + x]; }
};
inline Picture ReadPng(const std::string& path) {
    Picture pic;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return pic;
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> bytes(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr)) return pic;
    pic.width = (int)image.width;
    pic.height = (int)image.height;
    for (size_t i = 0; i + 3 < bytes.size(); i += 4)
        pic.pixels.push_back((uint32_t)bytes[i] << 24 | bytes[i + 1] << 16 | bytes[i + 2] << 8 |
                             bytes[i + 3]);
    return pic;
}
