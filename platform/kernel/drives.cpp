// DOS drives: the drive map, current drive and directories, and DOS <-> host paths.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel/kernel_internal.h"
#include "kernel/kernel_local.h"

using namespace kernel_local;

namespace {

constexpr int kDrives = 26;
constexpr size_t kMaxCurDir = 63; // 64 with the leading backslash, as DOS keeps it

struct Drive {
    bool mapped = false;
    std::string root; // host folder, no trailing slash except for "/"
    std::vector<std::string> cur;
};

std::recursive_mutex g_mutex;
Drive g_drives[kDrives];
int g_current = 2;
bool g_initialized = false;
std::string g_exeHost;

std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty() || dir.back() == '/') return dir + name;
    return dir + "/" + name;
}

bool EqualAsciiNoCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b)
        if (std::tolower(static_cast<unsigned char>(*a)) !=
            std::tolower(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

// The entry of `dir` named `name` without regard to ASCII case ("" when none). An exact match
// wins, so two host files differing only in case stay reachable.
std::string FindEntry(const std::string& dir, const std::string& name) {
    struct stat st;
    if (lstat(Join(dir, name).c_str(), &st) == 0) return name;
    DIR* d = opendir(dir.c_str());
    if (!d) return "";
    std::string found;
    while (dirent* e = readdir(d)) {
        if (EqualAsciiNoCase(e->d_name, name.c_str())) {
            found = e->d_name;
            break;
        }
    }
    closedir(d);
    return found;
}

bool IsDirectory(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string CanonicalRoot(std::string path) {
    char buf[PATH_MAX];
    if (realpath(path.c_str(), buf)) path = buf;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    return path;
}

// Lexically normalised absolute host path (symbolic links resolved where the path exists).
std::string CanonicalHost(const std::string& path) {
    char buf[PATH_MAX];
    if (realpath(path.c_str(), buf)) return buf;
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        std::string part = path.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    std::string out;
    for (auto& p : parts)
        out += "/" + p;
    return out.empty() ? "/" : out;
}

std::string JoinDos(const std::vector<std::string>& comps) {
    std::string out;
    for (size_t i = 0; i < comps.size(); ++i) {
        if (i) out += '\\';
        out += comps[i];
    }
    return out;
}

std::string DefaultCRoot() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    std::string base;
    if (xdg && *xdg == '/')
        base = xdg;
    else {
        const char* home = std::getenv("HOME");
        base = std::string(home && *home ? home : "/tmp") + "/.local/share";
    }
    return base + "/" + KernelModuleFileName() + "/c";
}

void MakeDirs(const std::string& path) {
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') mkdir(path.substr(0, i).c_str(), 0755);
    }
}

// c:\windows and c:\windows\system, with the help viewer's placeholder, as an installed system
// has them: programs look for WINHELP.EXE along the path before they ask for help.
void EnsureWindowsFolders() {
    Drive& c = g_drives[2];
    if (!c.mapped || !IsDirectory(c.root)) return;
    std::string win = FindEntry(c.root, "windows");
    if (win.empty()) {
        win = "windows";
        mkdir(Join(c.root, win).c_str(), 0755);
    }
    std::string winHost = Join(c.root, win);
    if (!IsDirectory(winHost)) return;
    if (FindEntry(winHost, "system").empty()) mkdir(Join(winHost, "system").c_str(), 0755);
    if (FindEntry(winHost, "WINHELP.EXE").empty()) {
        int fd = open(Join(winHost, "WINHELP.EXE").c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                      0644);
        if (fd >= 0) {
            static const char text[] =
                "This file stands in for the help viewer. Help is shown by the platform itself;\r\n"
                "the file is here so that programs searching the path for WINHELP.EXE find it.\r\n";
            ssize_t ignored = write(fd, text, sizeof text - 1);
            (void)ignored;
            close(fd);
        }
    }
}

void ApplyMap(const char* map) {
    for (auto& d : g_drives)
        d = Drive{};
    if (!map) {
        std::string c = DefaultCRoot();
        MakeDirs(c);
        g_drives[25].mapped = true;
        g_drives[25].root = "/";
        g_drives[2].mapped = true;
        g_drives[2].root = CanonicalRoot(c);
    } else {
        std::string s = map;
        size_t i = 0;
        while (i < s.size()) {
            size_t j = s.find(';', i);
            if (j == std::string::npos) j = s.size();
            std::string entry = s.substr(i, j - i);
            i = j + 1;
            if (entry.size() < 3 || entry[1] != '=' ||
                !std::isalpha(static_cast<unsigned char>(entry[0])))
                continue;
            std::string root = entry.substr(2);
            if (root.empty() || root[0] != '/') continue;
            int letter = std::toupper(static_cast<unsigned char>(entry[0])) - 'A';
            g_drives[letter].mapped = true;
            g_drives[letter].root = CanonicalRoot(root);
        }
    }
    g_current = -1;
    if (g_drives[2].mapped) g_current = 2;
    for (int d = 0; d < kDrives && g_current < 0; ++d)
        if (g_drives[d].mapped) g_current = d;
    if (g_current < 0) g_current = 2;
    EnsureWindowsFolders();
    g_initialized = true;
}

// Finds the drive and DOS components of a host path (longest mapped root wins).
bool HostToDosParts(const std::string& hostPath, int* drive, std::vector<std::string>* comps) {
    std::string host = CanonicalHost(hostPath);
    int best = -1;
    size_t bestLen = 0;
    for (int d = 0; d < kDrives; ++d) {
        const Drive& dr = g_drives[d];
        if (!dr.mapped) continue;
        const std::string& r = dr.root;
        bool inside = r == "/" ? true
                               : host.compare(0, r.size(), r) == 0 &&
                                     (host.size() == r.size() || host[r.size()] == '/');
        if (inside && (best < 0 || r.size() > bestLen)) best = d, bestLen = r.size();
    }
    if (best < 0) return false;
    std::string rest = g_drives[best].root == "/" ? host.substr(1) : host.substr(bestLen);
    comps->clear();
    size_t i = 0;
    while (i < rest.size()) {
        size_t j = rest.find('/', i);
        if (j == std::string::npos) j = rest.size();
        std::string part = rest.substr(i, j - i);
        i = j + 1;
        if (part.empty()) continue;
        std::string dos;
        if (!Utf8ToCp932(part, &dos)) return false;
        // A name that DOS would split or refuse has no DOS form.
        for (size_t k = 0; k < dos.size(); ++k) {
            unsigned char c = dos[k];
            if (IsLead(c) && k + 1 < dos.size()) {
                ++k;
                continue;
            }
            if (c < 0x20 || std::strchr("\\:*?\"<>|", c)) return false;
        }
        comps->push_back(dos);
    }
    *drive = best;
    return true;
}

void EnsureInit() {
    if (!g_initialized) InitDrivesFromEnvironment();
}

} // namespace

namespace kernel_local {

void InitDrivesFromEnvironment() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    ApplyMap(std::getenv("MIREVO_DRIVES"));
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) return;
    int drive;
    std::vector<std::string> comps;
    if (HostToDosParts(buf, &drive, &comps) && JoinDos(comps).size() <= kMaxCurDir) {
        g_current = drive;
        g_drives[drive].cur = comps;
        return;
    }
    // Too deep for DOS or outside every drive: a spare letter of its own, as SUBST made.
    for (int d = 3; d < 25; ++d) {
        if (g_drives[d].mapped) continue;
        g_drives[d].mapped = true;
        g_drives[d].root = CanonicalRoot(buf);
        g_current = d;
        return;
    }
}

bool IsBareName(const char* name) {
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(name); *p; ++p) {
        if (IsLead(*p) && p[1]) {
            ++p;
            continue;
        }
        if (*p == '\\' || *p == '/' || *p == ':') return false;
    }
    return true;
}

bool ResolveDos(const char* dosPath, DosResolved* out) {
    if (!dosPath || !*dosPath) return false;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    EnsureInit();
    const unsigned char* p = reinterpret_cast<const unsigned char*>(dosPath);
    int drive = g_current;
    if (std::isalpha(p[0]) && p[1] == ':') {
        drive = std::toupper(p[0]) - 'A';
        p += 2;
    }
    if (drive < 0 || drive >= kDrives || !g_drives[drive].mapped) return false;
    std::vector<std::string> comps;
    if (*p != '\\' && *p != '/') comps = g_drives[drive].cur;
    std::string comp;
    auto flush = [&]() {
        if (comp == "..") {
            if (comps.empty()) return false; // leaves the drive's folder
            comps.pop_back();
        } else if (!comp.empty() && comp != ".") {
            comps.push_back(comp);
        }
        comp.clear();
        return true;
    };
    for (; *p; ++p) {
        if (IsLead(*p) && p[1]) {
            comp += static_cast<char>(p[0]);
            comp += static_cast<char>(p[1]);
            ++p;
            continue;
        }
        if (*p == '\\' || *p == '/') {
            if (!flush()) return false;
            continue;
        }
        if (*p < 0x20 || std::strchr(":*?\"<>|", *p)) return false;
        comp += static_cast<char>(*p);
    }
    if (!flush()) return false;
    std::string host = g_drives[drive].root;
    for (const auto& c : comps) {
        std::string name;
        if (!Cp932ToUtf8(c, &name) || name.find('/') != std::string::npos) return false;
        std::string real = FindEntry(host, name);
        host = Join(host, real.empty() ? name : real);
    }
    out->drive = drive;
    out->comps = std::move(comps);
    out->host = std::move(host);
    return true;
}

std::string DosPathString(int drive, const std::vector<std::string>& comps) {
    std::string out(1, static_cast<char>('A' + drive));
    out += ":\\";
    out += UpperDos(JoinDos(comps));
    return out;
}

std::string WindowsDirectory() {
    return "C:\\WINDOWS";
}
std::string SystemDirectory() {
    return "C:\\WINDOWS\\SYSTEM";
}

void SetExecutable(const std::string& hostPath) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    g_exeHost = hostPath;
}

static std::string ExecutableDos() {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    EnsureInit();
    if (g_exeHost.empty()) {
        char buf[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n > 0) g_exeHost.assign(buf, n);
    }
    std::string dos;
    if (!g_exeHost.empty() && KernelHostToDos(g_exeHost, &dos)) return dos;
    return "";
}

std::string ProgramDirectory() {
    std::string exe = ExecutableDos();
    size_t cut = std::string::npos;
    for (size_t i = 0; i < exe.size(); ++i) {
        if (IsLead(static_cast<unsigned char>(exe[i])) && i + 1 < exe.size())
            ++i;
        else if (exe[i] == '\\')
            cut = i;
    }
    if (cut == std::string::npos) return "";
    return cut == 2 ? exe.substr(0, 3) : exe.substr(0, cut);
}

} // namespace kernel_local

// ---- The contract -------------------------------------------------------------------------------

bool KernelDosToHost(const char* dosPath, std::string* hostPath) {
    DosResolved r;
    if (!ResolveDos(dosPath, &r)) return false;
    *hostPath = r.host;
    return true;
}

bool KernelHostToDos(const std::string& hostPath, std::string* dosPath) {
    if (hostPath.empty() || hostPath[0] != '/') return false;
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    EnsureInit();
    int drive;
    std::vector<std::string> comps;
    if (!HostToDosParts(hostPath, &drive, &comps)) return false;
    *dosPath = DosPathString(drive, comps);
    return true;
}

void KernelSetDriveMap(const char* map) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    ApplyMap(map);
}

int DosGetCurrentDrive(void) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    EnsureInit();
    return g_current;
}

int DosSelectDrive(int drive) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    EnsureInit();
    if (drive >= 0 && drive < kDrives && g_drives[drive].mapped) g_current = drive;
    return kDrives;
}

int DosGetCurrentDirectory(int drive, LPSTR buffer) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    EnsureInit();
    int d = drive == 0 ? g_current : drive - 1;
    if (d < 0 || d >= kDrives || !g_drives[d].mapped) return 15;
    std::string text = UpperDos(JoinDos(g_drives[d].cur));
    if (text.size() > kMaxCurDir) text.resize(kMaxCurDir);
    if (buffer) std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 0;
}

int DosChangeDirectory(LPCSTR path) {
    std::lock_guard<std::recursive_mutex> lock(g_mutex);
    DosResolved r;
    if (!ResolveDos(path, &r) || !IsDirectory(r.host)) return 3;
    if (JoinDos(r.comps).size() > kMaxCurDir) return 3;
    g_drives[r.drive].cur = r.comps;
    return 0;
}

static UINT CopyOut(const std::string& text, LPSTR buffer, UINT size) {
    if (!buffer || size <= text.size()) return static_cast<UINT>(text.size() + 1); // size needed
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return static_cast<UINT>(text.size());
}

UINT GetWindowsDirectory(LPSTR buffer, UINT size) {
    return CopyOut(WindowsDirectory(), buffer, size);
}
UINT GetSystemDirectory(LPSTR buffer, UINT size) {
    return CopyOut(SystemDirectory(), buffer, size);
}

int GetModuleFileName(HINSTANCE instance, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    std::string exe = ExecutableDos();
    if (exe.empty()) exe = WindowsDirectory() + "\\" + UpperDos(KernelModuleFileName()) + ".EXE";
    size_t n = std::min(exe.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, exe.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}
