// A private X server for a test: Xvfb on a display number it picks itself (-displayfd), stopped
// when the object goes, and killed with the test process if that dies first. (HOME and
// XDG_RUNTIME_DIR are each test program's own: tests/private_home_main.cpp.)
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

// (No <chrono> here: its literals do not survive the CP932 execution character set of the tests.)
inline long XvfbNowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000L + t.tv_nsec / 1000000L;
}

class XvfbServer {
  public:
    XvfbServer() = default;
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer() { Stop(); }

    // Starts Xvfb with one screen of the given geometry ("640x480x24") and further options
    // separated by spaces. Returns false when Xvfb is missing or does not come up in time.
    bool Start(const char* geometry = "640x480x24", const std::string& options = "") {
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            close(fds[0]);
            int devnull = open("/dev/null", O_RDWR);
            if (devnull >= 0 && !std::getenv("MIREVO_TEST_XVFB_LOG")) {
                dup2(devnull, 1);
                dup2(devnull, 2);
            }
            std::string fd = std::to_string(fds[1]);
            // The screen saver and DPMS off, as `xset s off -dpms` would: Xvfb blanks after ten
            // idle minutes, and an open clock nobody can see ticks only once a minute.
            std::vector<std::string> args = {"Xvfb",     "-displayfd", fd,    "-screen",
                                             "0",        geometry,     "-nolisten", "tcp",
                                             "-noreset", "-ac",        "-s",  "0",
                                             "-dpms"};
            for (size_t i = 0, j; i < options.size(); i = j + 1) {
                j = options.find(' ', i);
                if (j == std::string::npos) j = options.size();
                if (j > i) args.push_back(options.substr(i, j - i));
            }
            std::vector<char*> argv;
            argv.reserve(args.size() + 1);
            for (auto& a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp("Xvfb", argv.data());
            _exit(127);
        }
        close(fds[1]);
        std::string number;
        long deadline = XvfbNowMs() + 15000;
        while (XvfbNowMs() < deadline) {
            pollfd p{fds[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char c;
            ssize_t n = read(fds[0], &c, 1);
            if (n <= 0) break;
            if (c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            Stop();
            return false;
        }
        name_ = ":" + number;
        return true;
    }

    // Ends the server at once, as a crash or a closed session would.
    void Kill() { Signal(SIGKILL); }
    void Stop() { Signal(SIGTERM); }

    const std::string& Name() const { return name_; }
    // A shell command run with DISPLAY set to this server ("xdotool key a"). Returns its status.
    int Run(const std::string& command) const {
        return std::system(("DISPLAY=" + name_ + " " + command).c_str());
    }

  private:
    void Signal(int sig) {
        if (pid_ <= 0) return;
        kill(pid_, sig);
        for (int i = 0; i < 50; ++i) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            usleep(20000);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    pid_t pid_ = -1;
    std::string name_;
};

// A display that no X server serves, and none can take while this object lives: it holds the
// display number's lock file (/tmp/.X<n>-lock), as an X server does while it runs, and removes it
// at the end. A lock whose process is gone is taken over by the next server, so a crashed test
// blocks nothing.
class UnusedDisplay {
  public:
    UnusedDisplay() {
        for (int n = 4711; n < 5711 && name_.empty(); ++n) {
            std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
            int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0444);
            if (fd < 0) continue;
            std::string pid = std::to_string(getpid());
            pid = std::string(10 - std::min<size_t>(pid.size(), 10), ' ') + pid + "\n";
            bool written = write(fd, pid.data(), pid.size()) == (ssize_t)pid.size();
            close(fd);
            std::string socket = "/tmp/.X11-unix/X" + std::to_string(n);
            if (!written || access(socket.c_str(), F_OK) == 0) { // a server without its lock
                unlink(lock.c_str());
                continue;
            }
            lock_ = lock;
            name_ = ":" + std::to_string(n);
        }
    }
    ~UnusedDisplay() {
        if (!lock_.empty()) unlink(lock_.c_str());
    }
    UnusedDisplay(const UnusedDisplay&) = delete;
    UnusedDisplay& operator=(const UnusedDisplay&) = delete;

    // ":<n>"; empty when no number could be held.
    const std::string& Name() const { return name_; }

  private:
    std::string lock_, name_;
};
