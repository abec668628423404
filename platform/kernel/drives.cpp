// DOS drives: the drive map, current drive and directories, and DOS <-> host paths.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel/codec.h"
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
    for (const std::string& part : SplitText(path, '/')) {
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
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

// Says on standard error that a file of the first start could not be made, and why.
void SayNotMade(const char* what, const std::string& host) {
    std::fprintf(stderr, "%s: cannot make %s %s: %s\n", KernelModuleFileName(), what, host.c_str(),
                 std::strerror(errno));
}

// c:\windows and c:\windows\system, with the help viewer's placeholder, as an installed system
// has them: programs look for WINHELP.EXE along the path before they ask for help. The
// placeholder is made whole or not at all; an empty or short one (as a start on a full disk once
// left) counts as none and is made again.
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
    static const char text[] =
        "This file stands in for the help viewer. Help is shown by the platform itself;\r\n"
        "the file is here so that programs searching the path for WINHELP.EXE find it.\r\n";
    std::string found = FindEntry(winHost, "WINHELP.EXE");
    std::string placeholder = Join(winHost, found.empty() ? "WINHELP.EXE" : found);
    struct stat st;
    bool shortOne = !found.empty() && lstat(placeholder.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                    st.st_size < static_cast<off_t>(sizeof text - 1);
    if (!found.empty() && !shortOne) return;
    RemoveTempLeftovers(placeholder);
    auto fill = [](int fd) { return WriteAll(fd, text, sizeof text - 1); };
    if (!PlaceFile(placeholder, fill, shortOne) && errno != EEXIST)
        SayNotMade("the help viewer's placeholder", placeholder);
}

void ApplyMap(const char* map) {
    for (auto& d : g_drives)
        d = Drive{};
    if (!map) {
        std::string c = DefaultCRoot();
        MakeDirs(c);
        g_drives[25].mapped = true;
        g_drives[25].root.assign(1, '/'); // (= "/" trips a false -Wrestrict of GCC 12)
        g_drives[2].mapped = true;
        g_drives[2].root = CanonicalRoot(c);
    } else {
        for (const std::string& entry : SplitText(map, ';')) {
            if (entry.empty()) continue; // "c=/x;" ends with an empty one
            if (entry.size() < 3 || entry[1] != '=' ||
                !std::isalpha(static_cast<unsigned char>(entry[0])) || entry[2] != '/') {
                // A mistyped map would otherwise only show as files that are not found.
                std::fprintf(stderr,
                             "mirevo: MIREVO_DRIVES: \"%.200s\" is not a letter, '=' and a "
                             "folder starting with '/'; it is left out\n",
                             entry.c_str());
                continue;
            }
            std::string root = entry.substr(2);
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
    for (const std::string& part : SplitText(rest, '/')) {
        if (part.empty()) continue;
        std::string dos;
        if (!codec::Utf8ToCp932(part, &dos, codec::BadInput::Fail)) return false;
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

// The drive that a host folder outside every drive (or too deep for DOS) gets, as SUBST made: the
// one already given to it, or the first free letter from D:. -1 when all are taken.
int SpareDrive(const std::string& hostFolder) {
    std::string root = CanonicalRoot(hostFolder);
    for (int d = 3; d < 25; ++d)
        if (g_drives[d].mapped && g_drives[d].root == root) return d;
    for (int d = 3; d < 25; ++d) {
        if (g_drives[d].mapped) continue;
        g_drives[d].mapped = true;
        g_drives[d].root = root;
        return d;
    }
    return -1;
}

const std::string& ExecutableHost() {
    if (g_exeHost.empty()) {
        char buf[PATH_MAX];
        ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
        if (n > 0) g_exeHost.assign(buf, n);
    }
    return g_exeHost;
}

std::string ExecutableFolderHost() {
    const std::string& exe = ExecutableHost();
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return "";
    return slash == 0 ? "/" : exe.substr(0, slash);
}

// The host folder of the program's own files (help file, private font, sample suite profile):
// next to the executable in a build tree, ../share/mirevo from it when installed; the first that
// holds the help file, named after the executable. "" when neither does.
std::string DataFolderHost() {
    std::string dir = ExecutableFolderHost();
    if (dir.empty()) return "";
    std::string help = ExecutableHost().substr(ExecutableHost().rfind('/') + 1) + ".hlp";
    for (const std::string& candidate : {dir, CanonicalHost(Join(dir, "../share/mirevo"))})
        if (IsDirectory(candidate) && !FindEntry(candidate, help).empty()) return candidate;
    return "";
}

// Copies `from` to `to` unless `to` exists, never over it and never leaving half a file under its
// name (PlaceFile). False with errno EEXIST when `to` exists.
bool CopyNoReplace(const std::string& from, const std::string& to) {
    int in = OpenRegular(from, O_RDONLY);
    if (in < 0) return false;
    auto copy = [in](int out) {
        char buf[4096];
        for (;;) {
            ssize_t n = read(in, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return n == 0;
            if (!WriteAll(out, buf, static_cast<size_t>(n))) return false;
        }
    };
    bool ok = PlaceFile(to, copy, false);
    int error = errno;
    close(in);
    errno = error;
    return ok;
}

// A suite profile in c:\windows from the first start, copied from the program's sample, so that
// saving settings has a source to make the own profile from. One that is there stays as it is.
void ProvideSuiteProfile() {
    static const char kSuiteProfile[] = "NuvWin.ini";
    Drive& c = g_drives[2];
    if (!c.mapped) return;
    std::string win = FindEntry(c.root, "windows");
    if (win.empty()) return;
    std::string winHost = Join(c.root, win);
    if (!IsDirectory(winHost) || !FindEntry(winHost, kSuiteProfile).empty()) return;
    std::string data = DataFolderHost();
    std::string sample = data.empty() ? "" : FindEntry(data, kSuiteProfile);
    if (sample.empty()) return;
    std::string to = Join(winHost, kSuiteProfile);
    RemoveTempLeftovers(to); // of starts killed while copying
    // Another start may have made it meanwhile.
    if (!CopyNoReplace(Join(data, sample), to) && errno != EEXIST)
        SayNotMade("the suite profile", to);
}

} // namespace

namespace kernel_local {

void InitDrivesFromEnvironment() {
    ApplyMap(std::getenv("MIREVO_DRIVES"));
    ProvideSuiteProfile();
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
    int spare = SpareDrive(buf);
    if (spare >= 0) g_current = spare;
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
        if (!codec::Cp932ToUtf8(c, &name, codec::BadInput::Fail) ||
            name.find('/') != std::string::npos)
            return false;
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
    g_exeHost = hostPath;
}

static std::string ExecutableDos() {
    EnsureInit();
    std::string dos;
    if (!ExecutableHost().empty() && KernelHostToDos(g_exeHost, &dos)) return dos;
    return "";
}

std::string ProgramDirectory() {
    EnsureInit();
    std::string host = DataFolderHost();
    int drive;
    std::vector<std::string> comps;
    if (host.empty()) {
        // No files of its own beside it: the executable's folder, where a drive covers it.
        host = ExecutableFolderHost();
        if (host.empty() || !HostToDosParts(host, &drive, &comps)) return "";
    } else if (!HostToDosParts(host, &drive, &comps) || JoinDos(comps).size() > kMaxCurDir) {
        drive = SpareDrive(host);
        comps.clear();
        if (drive < 0) return "";
    }
    return DosPathString(drive, comps);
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
    EnsureInit();
    int drive;
    std::vector<std::string> comps;
    if (!HostToDosParts(hostPath, &drive, &comps)) return false;
    *dosPath = DosPathString(drive, comps);
    return true;
}

void KernelSetDriveMap(const char* map) {
    ApplyMap(map);
}

int DosGetCurrentDrive(void) {
    EnsureInit();
    return g_current;
}

int DosSelectDrive(int drive) {
    EnsureInit();
    if (drive >= 0 && drive < kDrives && g_drives[drive].mapped) g_current = drive;
    return kDrives;
}

int DosGetCurrentDirectory(int drive, LPSTR buffer) {
    EnsureInit();
    int d = drive == 0 ? g_current : drive - 1;
    if (d < 0 || d >= kDrives || !g_drives[d].mapped) return 15;
    std::string text = UpperDos(JoinDos(g_drives[d].cur));
    if (text.size() > kMaxCurDir) text.resize(kMaxCurDir);
    if (buffer) std::memcpy(buffer, text.c_str(), text.size() + 1);
    return 0;
}

int DosChangeDirectory(LPCSTR path) {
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
