// Process start and end: the instance lock, the module's exports, classes shared by instances.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <time.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kernel/kernel_internal.h"
#include "kernel/kernel_local.h"
#include "kernel/resource.h"

using namespace kernel_local;

namespace {

const MODULEDEFINITION* g_module = nullptr;
int g_lockFd = -1;
// The first instance's start-up lock, held exclusively until its message loop first waits.
int g_startFd = -1;
// Where the instances that see each other run, as a file name part: the X display, or this
// process alone for a headless run.
std::string g_scope;
bool g_headless = false;

// Instance handles: the first instance of a module and every later one.
constexpr uint16_t kFirstInstance = 0x0100;
constexpr uint16_t kLaterInstance = 0x0200;

std::string FileNamePart(std::string s) {
    for (auto& c : s)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '-' && c != '.')
            c = '_';
    return s;
}

// The files of the instances of this module on this display: "<runtime>/<module>@<display>".
std::string ModuleFileBase() {
    if (RuntimeDirectory().empty()) return "";
    std::string name = g_module && g_module->moduleName ? g_module->moduleName : "module";
    return RuntimeDirectory() + "/" + FileNamePart(name) + "@" + g_scope;
}

bool ReadText(const std::string& path, std::string* out) {
    out->clear();
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        out->append(buf, n);
    close(fd);
    return n == 0;
}

// Record file: one class a line, fields separated by tabs.
std::string FormatRecord(const SharedClassRecord& r) {
    char line[512];
    std::snprintf(line, sizeof line, "%s\t%s\t%u\t%d\t%d\t%s\t%d\t%d\n", r.className, r.procName,
                  static_cast<unsigned>(r.style), r.cbClsExtra, r.cbWndExtra, r.menuName,
                  r.cursorId, r.backgroundStock);
    return line;
}

bool ParseRecord(const std::string& line, SharedClassRecord* r) {
    std::vector<std::string> f = SplitText(line, '\t');
    if (f.size() != 8 || f[0].size() >= sizeof r->className || f[1].size() >= sizeof r->procName ||
        f[5].size() >= sizeof r->menuName)
        return false;
    *r = SharedClassRecord{};
    std::memcpy(r->className, f[0].c_str(), f[0].size() + 1);
    std::memcpy(r->procName, f[1].c_str(), f[1].size() + 1);
    r->style = static_cast<UINT>(std::strtoul(f[2].c_str(), nullptr, 10));
    r->cbClsExtra = std::atoi(f[3].c_str());
    r->cbWndExtra = std::atoi(f[4].c_str());
    std::memcpy(r->menuName, f[5].c_str(), f[5].size() + 1);
    r->cursorId = std::atoi(f[6].c_str());
    r->backgroundStock = std::atoi(f[7].c_str());
    return true;
}

bool SafeField(const char* s, size_t cap) {
    size_t n = strnlen(s, cap);
    if (n == cap) return false;
    for (size_t i = 0; i < n; ++i)
        if (s[i] == '\t' || s[i] == '\n' || s[i] == '\r') return false;
    return true;
}

// Replaces the record file under the folder's lock: written beside it, then renamed.
bool RewriteRecords(const std::string& path, const std::string& text) {
    RemoveTempLeftovers(path);
    return PlaceFile(
        path, [&](int fd) { return WriteAll(fd, text.data(), text.size()); }, true);
}

int LockFolder() {
    std::string dir = RuntimeDirectory();
    if (dir.empty()) return -1;
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    return fd;
}

// An X display name without its screen, so ":1", ":1.0" and "unix:1" are one display.
std::string CanonicalDisplay(const char* name) {
    std::string d = name;
    size_t colon = d.rfind(':');
    if (colon == std::string::npos) return d;
    size_t dot = d.find('.', colon);
    if (dot != std::string::npos) d.erase(dot);
    if (d.compare(0, colon, "unix") == 0) d.erase(0, colon);
    return d;
}

// Whether another process of this module already runs on this display, and from now on this
// process is one that runs there. Each running instance holds a shared lock on the display's lock
// file for its whole life; a start that can take the lock exclusively finds none running. Starts
// are serialised by the folder's lock, so two at once cannot both find the display empty.
// A first instance also holds the display's start lock exclusively until it has set up (its
// classes registered, its window shown); later ones wait for it (KernelAwaitFirstInstance).
bool OthersRunHere(const std::string& base) {
    int dirFd = LockFolder();
    g_lockFd = open((base + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    bool others = false;
    if (g_lockFd >= 0) {
        others = flock(g_lockFd, LOCK_EX | LOCK_NB) != 0;
        if (!others) {
            unlink((base + ".classes").c_str()); // left by instances that have ended
            // A headless run is alone: nobody waits for it.
            if (!g_headless)
                g_startFd = open((base + ".start").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
            if (g_startFd >= 0 && flock(g_startFd, LOCK_EX | LOCK_NB) != 0) {
                close(g_startFd);
                g_startFd = -1;
            }
        }
        while (flock(g_lockFd, LOCK_SH) != 0 && errno == EINTR) {
        }
    }
    if (dirFd >= 0) close(dirFd);
    return others;
}

void SleepMs(int ms) {
    timespec t = {0, ms * 1000000L};
    nanosleep(&t, nullptr);
}

} // namespace

namespace kernel_local {

std::string RuntimeDirectory() {
    const char* xdg = std::getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (xdg && *xdg == '/' && stat(xdg, &st) == 0 && S_ISDIR(st.st_mode)) {
        std::string dir = std::string(xdg) + "/" + KernelModuleFileName();
        mkdir(dir.c_str(), 0700);
        if (stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return dir;
    }
    // A shared folder: only one made by this user, not a link planted by someone else, will do.
    std::string dir =
        std::string("/tmp/") + KernelModuleFileName() + "-" + std::to_string(getuid());
    mkdir(dir.c_str(), 0700);
    if (lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid()) return "";
    return dir;
}

} // namespace kernel_local

KernelStartInfo KernelStart(const MODULEDEFINITION* module, const char* argv0,
                            const char* displayName) {
    g_module = module;
    g_headless = !displayName || !*displayName;
    g_scope = g_headless ? "headless-" + std::to_string(getpid())
                         : FileNamePart(CanonicalDisplay(displayName));
    KernelSetModule(module);
    InitDrivesFromEnvironment();
    char exe[PATH_MAX];
    ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0)
        SetExecutable(std::string(exe, n));
    else if (argv0 && realpath(argv0, exe))
        SetExecutable(exe);

    KernelStartInfo info{kFirstInstance, 0};
    KernelFirstInstanceStarted();
    if (g_lockFd >= 0) close(g_lockFd);
    g_lockFd = -1;
    std::string base = ModuleFileBase();
    if (!base.empty() && OthersRunHere(base)) info = {kLaterInstance, kFirstInstance};
    if (module && module->resources) ResBindModule(info.instance, module->resources);
    return info;
}

void KernelFirstInstanceStarted() {
    if (g_startFd >= 0) close(g_startFd);
    g_startFd = -1;
}

bool KernelAwaitFirstInstance(int maxMs, const volatile std::sig_atomic_t* stop) {
    std::string base = ModuleFileBase();
    if (g_startFd >= 0 || g_lockFd < 0 || base.empty()) return true; // the first, or alone
    int fd = open((base + ".start").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return true;
    // Polled rather than blocked on, so that a termination request is served.
    constexpr int kStepMs = 10;
    bool started = flock(fd, LOCK_SH | LOCK_NB) == 0;
    for (int waited = 0; !started && waited < maxMs && !(stop && *stop); waited += kStepMs) {
        SleepMs(kStepMs);
        started = flock(fd, LOCK_SH | LOCK_NB) == 0;
    }
    close(fd);
    return started;
}

void KernelShutdown() {
    KernelFirstInstanceStarted();
    if (g_lockFd >= 0) {
        // No other process shares a headless run's files.
        std::string base = ModuleFileBase();
        if (g_headless && !base.empty()) {
            unlink((base + ".lock").c_str());
            unlink((base + ".classes").c_str());
        }
        close(g_lockFd);
    }
    g_lockFd = -1;
}

FARPROC KernelFindExport(const char* name) {
    if (!g_module || !name) return nullptr;
    for (int i = 0; i < g_module->exportCount; ++i)
        if (g_module->exports[i].name && lstrcmpi(g_module->exports[i].name, name) == 0)
            return g_module->exports[i].proc;
    return nullptr;
}

const char* KernelExportName(FARPROC proc) {
    if (!g_module || !proc) return nullptr;
    for (int i = 0; i < g_module->exportCount; ++i)
        if (g_module->exports[i].proc == proc) return g_module->exports[i].name;
    return nullptr;
}

bool KernelPublishClass(const SharedClassRecord& record) {
    if (!SafeField(record.className, sizeof record.className) || !record.className[0] ||
        !SafeField(record.procName, sizeof record.procName) ||
        !SafeField(record.menuName, sizeof record.menuName))
        return false;
    std::string base = ModuleFileBase();
    if (base.empty()) return false;
    int dirFd = LockFolder();
    if (dirFd < 0) return false;
    std::string path = base + ".classes", old, text;
    ReadText(path, &old);
    for (const std::string& line : SplitText(old, '\n')) {
        SharedClassRecord r;
        if (ParseRecord(line, &r) && lstrcmpi(r.className, record.className) != 0)
            text += line + "\n";
    }
    text += FormatRecord(record);
    bool ok = RewriteRecords(path, text);
    close(dirFd);
    return ok;
}

bool KernelLookupSharedClass(const char* className, SharedClassRecord* out) {
    std::string base = ModuleFileBase();
    if (!className || base.empty()) return false;
    std::string text;
    if (!ReadText(base + ".classes", &text)) return false;
    for (const std::string& line : SplitText(text, '\n')) {
        SharedClassRecord r;
        if (ParseRecord(line, &r) && lstrcmpi(r.className, className) == 0) {
            if (out) *out = r;
            return true;
        }
    }
    return false;
}
