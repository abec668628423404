// Files by DOS path: OpenFile with the platform's search, and the _l* handle calls.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
        std::string p = path;
        size_t i = 0;
        while (i <= p.size()) {
            size_t j = p.find(':', i);
            if (j == std::string::npos) j = p.size();
            std::string dos;
            if (j > i && KernelHostToDos(p.substr(i, j - i), &dos)) dirs.push_back(dos);
            i = j + 1;
        }
    }
    for (const auto& dir : dirs) {
        DosResolved r;
        std::string candidate = InDirectory(dir, name);
        if (!candidate.empty() && ResolveDos(candidate.c_str(), &r) && IsRegular(r.host)) {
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
    bool located = search ? SearchBareName(fileName, &r) : ResolveDos(fileName, &r);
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
        fd = open(r.host.c_str(), flags | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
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
        fd = open(r.host.c_str(), ((style & OF_EXIST) ? O_RDONLY : OpenFlags(style)) | O_CLOEXEC);
        if (fd < 0 && (style & OF_EXIST)) fd = -2; // exists, though unreadable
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
    if (!ResolveDos(path, &r)) return HFILE_ERROR;
    struct stat st;
    if (stat(r.host.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return HFILE_ERROR;
    int fd = open(r.host.c_str(), OpenFlags(static_cast<UINT>(mode)) | O_CLOEXEC);
    return fd < 0 ? HFILE_ERROR : AddFile(fd);
}

HFILE _lcreat(LPCSTR path, int attribute) {
    DosResolved r;
    if (!ResolveDos(path, &r)) return HFILE_ERROR;
    int fd =
        open(r.host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, (attribute & 1) ? 0444 : 0666);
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
    std::string hostFrom, hostTo;
    if (!from || !to || !KernelDosToHost(from, &hostFrom) || !KernelDosToHost(to, &hostTo))
        return FALSE;
    // Flush the new contents before they replace the old, so a power cut cannot leave an empty
    // file under the old name.
    int fd = open(hostFrom.c_str(), O_RDONLY);
    if (fd < 0) return FALSE;
    FaultStep();
    bool synced = fsync(fd) == 0;
    close(fd);
    FaultStep();
    if (!synced || FaultRenameFails() || std::rename(hostFrom.c_str(), hostTo.c_str()) != 0)
        return FALSE;
    FaultStep();
    std::string folder = hostTo.substr(0, hostTo.find_last_of('/') + 1);
    int dir = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return TRUE;
}
