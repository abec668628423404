// Files by DOS path: OpenFile with the platform's search, and the _l* handle calls.
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "kernel/codec.h"
#include "kernel/faults.h"
#include "kernel/handles.h"
#include "kernel/kernel_internal.h"
#include "kernel/kernel_local.h"

using namespace kernel_local;

namespace {

struct DosFile {
    int fd;
};
// DOS handles 0-4 belong to the standard devices.
HandleTable<DosFile> g_files(5, 0x7FF0);

HFILE AddFile(int fd) {
    uint16_t h = g_files.Add(std::make_unique<DosFile>(DosFile{fd}));
    if (!h) {
        if (fd >= 0) close(fd);
        return HFILE_ERROR;
    }
    return h;
}

int FdOf(HFILE file) {
    if (file <= 0 || file > 0xFFFF) return -1;
    DosFile* f = g_files.Get(static_cast<uint16_t>(file));
    return f ? f->fd : -1;
}

UINT DosError(int err) {
    switch (err) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    default: return 5; // access denied
    }
}

int OpenFlags(UINT style) {
    switch (style & 3) {
    case OF_WRITE: return O_WRONLY;
    case OF_READWRITE: return O_RDWR;
    default: return O_RDONLY;
    }
}

bool IsRegular(const std::string& host) {
    struct stat st;
    return stat(host.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A DOS path resolved to a host path that stays inside the drives, links followed.
bool ResolveInside(const char* dosPath, DosResolved* r) {
    return ResolveDos(dosPath, r) && InsideDrives(r->host);
}

std::string InDirectory(const std::string& dir, const char* name) {
    if (dir.empty()) return "";
    return dir.back() == '\\' ? dir + name : dir + "\\" + name;
}

// The platform's search for a bare name: current directory, Windows directory, system
// directory, the program's directory, then the directories of PATH.
bool SearchBareName(const char* name, DosResolved* found) {
    std::vector<std::string> dirs;
    char cur[64];
    int drive = DosGetCurrentDrive();
    if (DosGetCurrentDirectory(0, cur) == 0) {
        std::string d(1, static_cast<char>('A' + drive));
        dirs.push_back(d + ":\\" + cur);
    }
    dirs.push_back(WindowsDirectory());
    dirs.push_back(SystemDirectory());
    dirs.push_back(ProgramDirectory());
    if (const char* path = std::getenv("PATH")) {
        for (const std::string& part : SplitText(path, ':')) {
            std::string dos;
            if (!part.empty() && KernelHostToDos(part, &dos)) dirs.push_back(dos);
        }
    }
    for (const auto& dir : dirs) {
        DosResolved r;
        std::string candidate = InDirectory(dir, name);
        if (!candidate.empty() && ResolveInside(candidate.c_str(), &r) && IsRegular(r.host)) {
            *found = std::move(r);
            return true;
        }
    }
    return false;
}

bool FillPathName(OFSTRUCT* of, const DosResolved& r) {
    std::string dos = DosPathString(r.drive, r.comps);
    if (dos.size() >= sizeof of->szPathName) {
        of->szPathName[0] = '\0';
        return false;
    }
    std::memcpy(of->szPathName, dos.c_str(), dos.size() + 1);
    return true;
}

} // namespace

HFILE OpenFile(LPCSTR fileName, OFSTRUCT* of, UINT style) {
    if (!of) return HFILE_ERROR;
    std::memset(of, 0, sizeof *of);
    of->cBytes = sizeof *of;
    of->fFixedDisk = 1;
    if (!fileName || !*fileName) {
        of->nErrCode = 2;
        return HFILE_ERROR;
    }
    DosResolved r;
    bool create = style & OF_CREATE;
    bool search = IsBareName(fileName) && !create && !(style & OF_PARSE);
    bool located = search ? SearchBareName(fileName, &r) : ResolveInside(fileName, &r);
    if (!located) {
        // Not found anywhere: report the name as it would be in the current directory.
        if (search && ResolveDos(fileName, &r)) FillPathName(of, r);
        of->nErrCode = search ? 2 : 3;
        return HFILE_ERROR;
    }
    if (!FillPathName(of, r)) { // longer than the platform's path field: refused, not cut
        of->nErrCode = 3;
        return HFILE_ERROR;
    }
    if (style & OF_PARSE) return 0;
    if (style & OF_DELETE) {
        if (unlink(r.host.c_str()) != 0) {
            of->nErrCode = DosError(errno);
            return HFILE_ERROR;
        }
        return 1;
    }
    int fd;
    FaultStep();
    if (create) {
        int flags = OpenFlags(style) == O_RDONLY ? O_RDWR : OpenFlags(style);
        // Without blocking: a named pipe at the name is refused, not waited on.
        fd = open(r.host.c_str(), flags | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd >= 0 && !IsRegularFd(fd)) {
            close(fd);
            of->nErrCode = 5;
            return HFILE_ERROR;
        }
    } else {
        struct stat st;
        if (stat(r.host.c_str(), &st) != 0) {
            of->nErrCode = DosError(errno);
            return HFILE_ERROR;
        }
        if (S_ISDIR(st.st_mode)) {
            of->nErrCode = 5;
            return HFILE_ERROR;
        }
        // A named pipe or a device is no file of the program's: as missing.
        if (!S_ISREG(st.st_mode)) {
            of->nErrCode = 2;
            return HFILE_ERROR;
        }
        fd = OpenRegular(r.host, (style & OF_EXIST) ? O_RDONLY : OpenFlags(style));
        if (fd < 0 && errno != ENOENT && (style & OF_EXIST)) fd = -2; // exists, though unreadable
    }
    if (fd == -1) {
        of->nErrCode = DosError(errno);
        return HFILE_ERROR;
    }
    HFILE h = AddFile(fd >= 0 ? fd : -1);
    if (h == HFILE_ERROR) {
        of->nErrCode = 4;
        return HFILE_ERROR;
    }
    if (style & OF_EXIST) _lclose(h); // opened and closed again, as the platform does
    return h;
}

HFILE _lopen(LPCSTR path, int mode) {
    DosResolved r;
    if (!ResolveInside(path, &r)) return HFILE_ERROR;
    int fd = OpenRegular(r.host, OpenFlags(static_cast<UINT>(mode)));
    return fd < 0 ? HFILE_ERROR : AddFile(fd);
}

HFILE _lcreat(LPCSTR path, int attribute) {
    DosResolved r;
    if (!ResolveInside(path, &r)) return HFILE_ERROR;
    int fd = open(r.host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC,
                  (attribute & 1) ? 0444 : 0666);
    if (fd >= 0 && !IsRegularFd(fd)) {
        close(fd);
        return HFILE_ERROR;
    }
    return fd < 0 ? HFILE_ERROR : AddFile(fd);
}

UINT _lread(HFILE file, void* buffer, UINT count) {
    int fd = FdOf(file);
    if (fd < 0 || (!buffer && count)) return static_cast<UINT>(-1);
    FaultStep();
    if (FaultReadFails()) return static_cast<UINT>(-1);
    UINT done = 0;
    while (done < count) {
        ssize_t n = read(fd, static_cast<char*>(buffer) + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return static_cast<UINT>(-1);
        }
        if (n == 0) break;
        done += static_cast<UINT>(n);
    }
    return done;
}

UINT _lwrite(HFILE file, const void* buffer, UINT count) {
    int fd = FdOf(file);
    if (fd < 0) return static_cast<UINT>(-1);
    if (count == 0) { // a write of nothing sets the file's end here, as DOS does
        off_t pos = lseek(fd, 0, SEEK_CUR);
        return (pos >= 0 && ftruncate(fd, pos) == 0) ? 0 : static_cast<UINT>(-1);
    }
    if (!buffer) return static_cast<UINT>(-1);
    ForgetProfileTexts();
    FaultStep();
    UINT done = 0;
    while (done < count) {
        ssize_t n = FaultWrite(fd, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return done ? done : static_cast<UINT>(-1);
        }
        if (n == 0) break;
        done += static_cast<UINT>(n);
    }
    return done;
}

LONG _llseek(HFILE file, LONG offset, int origin) {
    int fd = FdOf(file);
    if (fd < 0 || origin < 0 || origin > 2) return -1;
    static const int whence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    off_t pos = lseek(fd, offset, whence[origin]);
    return pos < 0 ? -1 : static_cast<LONG>(pos);
}

HFILE _lclose(HFILE file) {
    if (file <= 0 || file > 0xFFFF) return HFILE_ERROR;
    std::unique_ptr<DosFile> f = g_files.Remove(static_cast<uint16_t>(file));
    if (!f) return HFILE_ERROR;
    FaultStep();
    if (f->fd >= 0 && close(f->fd) != 0) return HFILE_ERROR;
    return 0;
}

BOOL DosRenameFile(LPCSTR from, LPCSTR to) {
    DosResolved rFrom, rTo;
    if (!from || !to || !ResolveInside(from, &rFrom) || !ResolveInside(to, &rTo)) return FALSE;
    const std::string& hostFrom = rFrom.host;
    const std::string& hostTo = rTo.host;
    // Flush the new contents before they replace the old, so a power cut cannot leave an empty
    // file under the old name.
    int fd = OpenRegular(hostFrom, O_RDONLY);
    if (fd < 0) return FALSE;
    FaultStep();
    bool synced = fsync(fd) == 0;
    close(fd);
    FaultStep();
    if (!synced || FaultRenameFails() || std::rename(hostFrom.c_str(), hostTo.c_str()) != 0)
        return FALSE;
    ForgetProfileTexts();
    FaultStep();
    std::string folder = hostTo.substr(0, hostTo.find_last_of('/') + 1);
    int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return TRUE;
}

HFILE DosCreateTempFile(LPCSTR beside, LPSTR name, UINT size) {
    DosResolved r;
    if (!beside || !name || size == 0 || !ResolveInside(beside, &r)) return HFILE_ERROR;
    name[0] = '\0';
    std::string tmpHost;
    int fd = CreateTempBeside(r.host, &tmpHost);
    if (fd < 0) return HFILE_ERROR;
    // The folder as the caller named it, the new name as made.
    std::string dos(1, static_cast<char>('A' + r.drive));
    dos += ":";
    for (size_t i = 0; i + 1 < r.comps.size(); ++i)
        dos += "\\" + r.comps[i];
    std::string made;
    bool named =
        codec::Utf8ToCp932(tmpHost.substr(tmpHost.rfind('/') + 1), &made, codec::BadInput::Fail);
    dos += "\\" + made;
    if (!named || dos.size() >= size) {
        close(fd);
        unlink(tmpHost.c_str());
        return HFILE_ERROR;
    }
    HFILE h = AddFile(fd);
    if (h == HFILE_ERROR) {
        unlink(tmpHost.c_str());
        return HFILE_ERROR;
    }
    std::memcpy(name, dos.c_str(), dos.size() + 1);
    return h;
}

// ---- Host files of the platform's own ----------------------------------------------------------

int KernelOpenRegular(const std::string& hostPath, int flags) {
    return OpenRegular(hostPath, flags);
}

bool KernelReplaceFile(const std::string& hostPath, const std::function<bool(int fd)>& fill,
                       std::string* why) {
    auto refuse = [&](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    std::string target = hostPath;
    struct stat st;
    bool exists = lstat(hostPath.c_str(), &st) == 0;
    if (exists && S_ISLNK(st.st_mode)) { // the file it names is the one replaced
        char real[PATH_MAX];
        if (!realpath(hostPath.c_str(), real) || stat(real, &st) != 0)
            return refuse("is a link to nothing");
        target = real;
    }
    if (exists && !S_ISREG(st.st_mode)) return refuse("is not a regular file");
    if (exists && access(target.c_str(), W_OK) != 0) return refuse(std::strerror(errno));
    RemoveTempLeftovers(target); // of writers killed before their rename
    auto fillAndKeepMode = [&](int fd) {
        return fill(fd) && (!exists || fchmod(fd, st.st_mode & 07777) == 0);
    };
    if (!PlaceFile(target, fillAndKeepMode, true)) return refuse(std::strerror(errno));
    return true;
}

// ---- Shared with the profiles -------------------------------------------------------------------

namespace kernel_local {

bool InsideDrives(const std::string& host, std::string* target) {
    char real[PATH_MAX];
    std::string resolved;
    if (realpath(host.c_str(), real)) {
        resolved = real;
    } else {
        struct stat st;
        // A link to nowhere could create its target anywhere: refused. A new name is judged by
        // its folder.
        if (errno != ENOENT || lstat(host.c_str(), &st) == 0) return false;
        size_t slash = host.rfind('/');
        if (slash == std::string::npos) return false;
        std::string folder = slash == 0 ? "/" : host.substr(0, slash);
        if (!realpath(folder.c_str(), real)) return false;
        resolved = std::string(real) + (real[1] ? "/" : "") + host.substr(slash + 1);
    }
    std::string dos;
    if (!KernelHostToDos(resolved, &dos)) return false;
    if (target) *target = resolved;
    return true;
}

bool IsRegularFd(int fd) {
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

int OpenRegular(const std::string& host, int flags) {
    int fd = open(host.c_str(), flags | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    if (!IsRegularFd(fd)) {
        close(fd);
        errno = ENOENT;
        return -1;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    return fd;
}

namespace {

// Lower case only: the name must resolve back to this file as a DOS path, whose case is ignored.
const char kTempLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kTempSuffix = 6;

// The writer's process id of a temporary file of `base`: "." + base + "." + pid + "." + six
// letters or digits, where base may itself be such a name (a write to a temporary copy); 0 when
// the name is not of that form exactly.
pid_t TempWriter(std::string entry, const std::string& base) {
    pid_t writer = 0;
    for (int depth = 0; depth < 4; ++depth) {
        size_t dot = entry.size() < kTempSuffix + 4 ? 0 : entry.size() - kTempSuffix - 1;
        if (dot == 0 || entry[0] != '.' || entry[dot] != '.') return 0;
        for (size_t i = dot + 1; i < entry.size(); ++i)
            if (!std::strchr(kTempLetters, entry[i])) return 0;
        size_t start = entry.rfind('.', dot - 1);
        if (start == std::string::npos || start == 0 || start + 1 == dot || entry[start + 1] == '0')
            return 0;
        long pid = 0;
        for (size_t i = start + 1; i < dot; ++i) {
            if (entry[i] < '0' || entry[i] > '9' || pid > INT_MAX / 10) return 0;
            pid = pid * 10 + (entry[i] - '0');
        }
        if (!writer) writer = static_cast<pid_t>(pid);
        entry = entry.substr(1, start - 1);
        if (entry == base) return writer;
    }
    return 0;
}

} // namespace

int CreateTempBeside(const std::string& host, std::string* tmpHost) {
    size_t slash = host.rfind('/');
    if (slash == std::string::npos) return -1;
    std::string prefix = host.substr(0, slash + 1) + "." + host.substr(slash + 1) + "." +
                         std::to_string(getpid()) + ".";
    static std::minstd_rand random(std::random_device{}());
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = prefix;
        for (size_t i = 0; i < kTempSuffix; ++i)
            name += kTempLetters[random() % (sizeof kTempLetters - 1)];
        FaultStep();
        // A new file of its own: never one that exists, never through a planted link.
        int fd = open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0) {
            *tmpHost = name;
            return fd;
        }
        if (errno != EEXIST) return -1;
    }
    return -1;
}

bool WriteAll(int fd, const void* data, size_t size) {
    for (size_t done = 0; done < size;) {
        FaultStep();
        ssize_t n = FaultWrite(fd, static_cast<const char*>(data) + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

namespace {

// Moves a finished temporary file to its name: 0, or why not (an errno value).
int PutInPlace(const std::string& from, const std::string& to, bool replace) {
    if (replace) return rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    if (link(from.c_str(), to.c_str()) == 0) return 0;
    if (errno == EEXIST) return EEXIST;
    // Folders that cannot hold hard links still rename without replacing.
    return renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0 ? 0
                                                                                          : errno;
}

} // namespace

bool PlaceFile(const std::string& host, const std::function<bool(int fd)>& fill, bool replace) {
    std::string name;
    int fd = CreateTempBeside(host, &name);
    if (fd < 0) return false;
    int error = 0;
    auto check = [&](bool done) {
        if (!done && !error) error = errno ? errno : EIO;
    };
    errno = 0;
    check(fill(fd));
    FaultStep();
    if (!error) check(fsync(fd) == 0);
    FaultStep();
    check(close(fd) == 0);
    FaultStep();
    if (!error) error = FaultRenameFails() ? EIO : PutInPlace(name, host, replace);
    FaultStep();
    if (error || !replace) unlink(name.c_str()); // (linked in place: the name goes)
    errno = error;
    return !error;
}

void RemoveTempLeftovers(const std::string& host) {
    size_t slash = host.rfind('/');
    if (slash == std::string::npos) return;
    std::string folder = host.substr(0, slash + 1), base = host.substr(slash + 1);
    if (base.empty()) return;
    DIR* d = opendir(folder.c_str());
    if (!d) return;
    std::vector<std::string> gone;
    while (dirent* e = readdir(d)) {
        pid_t writer = TempWriter(e->d_name, base);
        // Alive, or another user's (the check is refused): not a leftover.
        if (writer <= 0 || writer == getpid() || kill(writer, 0) == 0 || errno != ESRCH) continue;
        struct stat st;
        std::string path = folder + e->d_name;
        if (lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == geteuid())
            gone.push_back(path);
    }
    closedir(d);
    for (const std::string& path : gone)
        unlink(path.c_str());
}

} // namespace kernel_local
