// Profile (INI) files with the platform's rules, on real files.
//
// A read is served from the text last read while the file is unchanged (same device, inode, size
// and modification time); another instance's write replaces the file, so it is seen at once. A
// write takes an exclusive lock on the file's folder, re-reads the file under the lock, writes
// the new text to a temporary file beside it, flushes it and renames it over the old one: a crash
// leaves the old or the new file, and two writers never lose each other's keys. Everything the
// write does not touch is kept byte for byte. A file that is not a regular one reads as missing;
// one above kMaxProfileBytes as unreadable.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "kernel/faults.h"
#include "kernel/kernel_internal.h"
#include "kernel/kernel_local.h"

using namespace kernel_local;

namespace {

// Offsets into the text (a profile read is at most kMaxProfileBytes): a line costs 36 bytes
// however short it is.
struct Line {
    uint32_t start, end, next; // content [start, end), the line ending up to next
    uint32_t nameStart = 0;    // section or key, blanks around it removed: [nameStart, nameEnd)
    uint32_t nameEnd = 0;
    uint32_t eq = 0;         // position of '=' for a key
    uint32_t valueStart = 0; // value without surrounding blanks: [valueStart, valueEnd)
    uint32_t valueEnd = 0;
    enum Kind : uint8_t { Other, Section, Key } kind = Other;
    bool blank = false;
};

std::string NameOf(const std::string& d, const Line& l) {
    return d.substr(l.nameStart, l.nameEnd - l.nameStart);
}

bool NameIs(const std::string& d, const Line& l, const std::string& name) {
    return CompareNoCase(d.data() + l.nameStart, l.nameEnd - l.nameStart, name.data(),
                         name.size()) == 0;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

void Trim(const std::string& d, size_t* a, size_t* b) {
    while (*a < *b && IsBlank(d[*a]))
        ++*a;
    while (*b > *a && IsBlank(d[*b - 1]))
        --*b;
}

// The lines of a text; with `namedOnly` only sections and keys (all that a read needs).
std::vector<Line> Parse(const std::string& d, bool namedOnly = false) {
    std::vector<Line> lines;
    size_t i = 0;
    while (i < d.size()) {
        Line l;
        l.start = i;
        // A line ends at a line feed, a carriage return and line feed, or a lone carriage return.
        size_t eol = std::min(d.find_first_of("\r\n", i), d.size());
        l.end = eol;
        l.next = eol == d.size() ? eol : eol + (d.compare(eol, 2, "\r\n") == 0 ? 2 : 1);
        i = l.next;
        size_t a = l.start, b = l.end;
        Trim(d, &a, &b);
        l.blank = a == b;
        if (a < b && d[a] == '[') {
            // ']' (0x5D) can be the trail byte of a double-byte character: walk by characters.
            size_t k = a + 1;
            while (k < b && d[k] != ']')
                k += (IsLead(static_cast<unsigned char>(d[k])) && k + 1 < b) ? 2 : 1;
            size_t na = a + 1, nb = k;
            Trim(d, &na, &nb);
            l.kind = Line::Section;
            l.nameStart = na;
            l.nameEnd = nb;
        } else if (a < b && d[a] != ';') {
            size_t k = a;
            while (k < b && d[k] != '=')
                k += (IsLead(static_cast<unsigned char>(d[k])) && k + 1 < b) ? 2 : 1;
            if (k < b) {
                size_t ka = a, kb = k, va = k + 1, vb = l.end;
                Trim(d, &ka, &kb);
                Trim(d, &va, &vb);
                l.kind = Line::Key;
                l.nameStart = ka;
                l.nameEnd = kb;
                l.eq = k;
                l.valueStart = va;
                l.valueEnd = vb;
            }
        }
        if (!namedOnly || l.kind != Line::Other) lines.push_back(l);
    }
    return lines;
}

std::string TrimmedName(const char* s) {
    std::string t = s;
    size_t a = 0, b = t.size();
    Trim(t, &a, &b);
    return t.substr(a, b - a);
}

// Index of the header of the first section named `section`, or -1.
int FindSection(const std::string& d, const std::vector<Line>& lines, const std::string& section) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == Line::Section && NameIs(d, lines[i], section))
            return static_cast<int>(i);
    return -1;
}

// One past the last line of the section whose header is at `header`.
size_t SectionEnd(const std::vector<Line>& lines, size_t header) {
    size_t i = header + 1;
    while (i < lines.size() && lines[i].kind != Line::Section)
        ++i;
    return i;
}

int FindKey(const std::string& d, const std::vector<Line>& lines, int header,
            const std::string& key) {
    if (header < 0) return -1;
    size_t end = SectionEnd(lines, header);
    for (size_t i = header + 1; i < end; ++i)
        if (lines[i].kind == Line::Key && NameIs(d, lines[i], key)) return static_cast<int>(i);
    return -1;
}

// Where the profile lives on the host: a bare name means the Windows directory. A name whose
// target, links followed, lies outside every drive is refused.
bool ProfileHost(LPCSTR fileName, std::string* host) {
    if (!fileName || !*fileName) return false;
    std::string dos = fileName;
    if (IsBareName(fileName)) dos = WindowsDirectory() + "\\" + fileName;
    DosResolved r;
    if (!ResolveDos(dos.c_str(), &r) || !InsideDrives(r.host)) return false;
    *host = r.host;
    return true;
}

// Far above any settings file; a larger one (or a device behind the name) is not read at all.
constexpr off_t kMaxProfileBytes = 16 << 20;

enum class ReadResult { Read, Missing, Unreadable };

bool TooBig(const std::string& host, off_t size, bool report) {
    if (size <= kMaxProfileBytes) return false;
    if (report)
        std::fprintf(stderr, "mirevo: %s is larger than 16 MiB; it is not read as a profile\n",
                     host.c_str());
    return true;
}

// The whole file, at most kMaxProfileBytes; `st` gets the status it was read with.
ReadResult ReadFile(const std::string& host, std::string* out, struct stat* st, bool report) {
    out->clear();
    int fd = OpenRegular(host, O_RDONLY);
    if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Unreadable;
    ReadResult result = ReadResult::Unreadable;
    if (fstat(fd, st) == 0 && !TooBig(host, st->st_size, report)) {
        char buf[8192];
        for (;;) {
            FaultStep();
            if (FaultReadFails()) break;
            ssize_t n = read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            if (n == 0) {
                result = ReadResult::Read;
                break;
            }
            out->append(buf, n);
            if (TooBig(host, static_cast<off_t>(out->size()), report)) break; // grew meanwhile
        }
    }
    close(fd);
    if (result != ReadResult::Read) out->clear();
    return result;
}

// ---- The texts last read ----------------------------------------------------------------------

struct Text {
    bool tooBig = false;
    std::string data;
    std::vector<Line> lines;
};
struct Cached {
    struct stat st;
    bool keep; // false while the file's time is too recent to tell two writes apart
    Text text;
};
std::map<std::string, Cached> g_texts;
const Text kNoText;

} // namespace

void kernel_local::ForgetProfileTexts() {
    g_texts.clear();
}

namespace {

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

// A file changed twice within one tick of the file system's clock keeps its time: a text read
// within a second of its file's last change is read again next time.
bool Settled(const struct stat& st) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec - st.st_mtim.tv_sec > 1;
}

const Text& LoadProfile(const std::string& host) {
    struct stat st;
    auto it = g_texts.find(host);
    if (stat(host.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        if (it != g_texts.end()) g_texts.erase(it);
        return kNoText;
    }
    if (it != g_texts.end() && SameFile(it->second.st, st) &&
        (it->second.keep || it->second.text.tooBig))
        return it->second.text;
    if (g_texts.size() > 16) g_texts.clear(); // a handful of profiles in any run
    Cached& c = g_texts[host];
    c.text = Text();
    ReadResult result = ReadFile(host, &c.text.data, &st, true);
    c.st = st;
    c.keep = result == ReadResult::Read && Settled(st);
    c.text.tooBig = result == ReadResult::Unreadable && TooBig(host, st.st_size, false);
    if (result == ReadResult::Read) c.text.lines = Parse(c.text.data, true);
    return c.text;
}

// ---- The folder lock of the writes ------------------------------------------------------------

struct FolderLock {
    int fd;
    dev_t dev;
    ino_t ino;
    int depth;
};
std::vector<FolderLock> g_locks;
std::vector<std::pair<std::string, int>> g_profileLocks; // DosLockProfile's, by name: lock fd

// An exclusive lock on the folder, held by this process: writes of its own nest within it.
int LockFolder(const std::string& dir) {
    int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    struct stat st;
    if (fd < 0) return -1;
    if (fstat(fd, &st) != 0) {
        close(fd);
        return -1;
    }
    for (FolderLock& l : g_locks)
        if (l.dev == st.st_dev && l.ino == st.st_ino) {
            close(fd);
            ++l.depth;
            return l.fd;
        }
    while (flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    g_locks.push_back({fd, st.st_dev, st.st_ino, 1});
    return fd;
}

void UnlockFolder(int fd) {
    for (size_t i = 0; i < g_locks.size(); ++i)
        if (g_locks[i].fd == fd && --g_locks[i].depth == 0) {
            flock(fd, LOCK_UN);
            close(fd);
            g_locks.erase(g_locks.begin() + i);
            return;
        }
}

// The file a write goes to (through a link, to the file it names) and its folder.
bool WriteTarget(LPCSTR fileName, std::string* host, std::string* dir) {
    std::string named;
    if (!ProfileHost(fileName, &named) || !InsideDrives(named, host)) return false;
    *dir = host->substr(0, host->rfind('/'));
    if (dir->empty()) dir->assign(1, '/'); // (= "/" trips a false -Wrestrict of GCC 12)
    return true;
}

int CopyText(const std::string& text, LPSTR buffer, int size) {
    size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

// Names each ended by a zero, the list by a second zero; cut to the buffer as the platform does
// (the last two bytes zero, size - 2 returned).
int CopyList(const std::vector<std::string>& names, LPSTR buffer, int size) {
    std::string list;
    for (const auto& n : names)
        list += n + '\0';
    if (static_cast<int>(list.size()) + 1 <= size) {
        std::memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return static_cast<int>(list.size());
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    std::memcpy(buffer, list.data(), size - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

// The file's line ending, as its first line ends; CR LF for a file of one line.
std::string LineEnding(const std::string& d) {
    size_t eol = d.find_first_of("\r\n");
    if (eol == std::string::npos) return "\r\n";
    if (d[eol] == '\n') return "\n";
    return eol + 1 < d.size() && d[eol + 1] == '\n' ? "\r\n" : "\r";
}

bool EndsALine(char c) {
    return c == '\n' || c == '\r';
}

// The new text of the file after one write; false when nothing changes.
bool ApplyWrite(const std::string& d, const std::string& section, const char* key,
                const char* value, std::string* out) {
    std::vector<Line> lines = Parse(d);
    std::string eol = LineEnding(d);
    int header = FindSection(d, lines, section);
    if (!key) { // the whole section goes, every copy of it
        if (header < 0) return false;
        std::string r;
        size_t i = 0;
        while (i < lines.size()) {
            if (lines[i].kind == Line::Section && NameIs(d, lines[i], section)) {
                i = SectionEnd(lines, i);
                continue;
            }
            r.append(d, lines[i].start, lines[i].next - lines[i].start);
            ++i;
        }
        *out = r;
        return true;
    }
    std::string k = TrimmedName(key);
    int at = FindKey(d, lines, header, k);
    if (!value) {
        if (at < 0) return false;
        *out = d.substr(0, lines[at].start) + d.substr(lines[at].next);
        return true;
    }
    // A line break in a value would make a line of its own (a key or a section) in the file.
    std::string v = value;
    size_t brk = v.find_first_of("\r\n");
    if (brk != std::string::npos) v.resize(brk);
    if (at >= 0) {
        const Line& l = lines[at];
        if (d.compare(l.valueStart, l.valueEnd - l.valueStart, v) == 0) return false;
        size_t keep = l.valueStart < l.end ? l.valueStart : l.eq + 1;
        *out = d.substr(0, keep) + v + d.substr(l.end);
        return true;
    }
    std::string newLine = k + "=" + v + eol;
    if (header >= 0) {
        // After the last line of the section that is not blank.
        size_t last = header;
        for (size_t i = header + 1; i < SectionEnd(lines, header); ++i)
            if (!lines[i].blank) last = i;
        size_t pos = lines[last].next;
        std::string prefix = d.substr(0, pos);
        // The file ended without a line's end: the new key must start a line of its own.
        if (!EndsALine(d[pos - 1])) prefix += eol;
        *out = prefix + newLine + d.substr(pos);
        return true;
    }
    std::string r = d;
    if (!r.empty() && !EndsALine(r.back())) r += eol;
    if (!r.empty() && !lines.empty() && !lines.back().blank) r += eol;
    r += "[" + section + "]" + eol + newLine;
    *out = r;
    return true;
}

bool CommitFile(const std::string& host, int dirFd, const std::string& data, mode_t mode) {
    auto fill = [&](int fd) {
        return WriteAll(fd, data.data(), data.size()) && fchmod(fd, mode) == 0;
    };
    if (!PlaceFile(host, fill, true)) return false;
    fsync(dirFd);
    return true;
}

BOOL WriteProfile(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    std::string host, dir;
    if (!section || !WriteTarget(fileName, &host, &dir)) return FALSE;
    int dirFd = LockFolder(dir);
    if (dirFd < 0) return FALSE;
    // Temporary files of writers killed before their rename.
    RemoveTempLeftovers(host);
    BOOL result = FALSE;
    std::string data, next;
    struct stat st;
    bool exists = stat(host.c_str(), &st) == 0;
    mode_t um = umask(0);
    umask(um);
    mode_t mode = exists ? (st.st_mode & 07777) : (0666 & ~um);
    if (exists && (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 ||
                   access(host.c_str(), W_OK) != 0 ||
                   ReadFile(host, &data, &st, true) != ReadResult::Read)) {
        // A read-only file is not replaced behind its owner's back, nor one that cannot be read
        // whole.
        result = FALSE;
    } else if (!ApplyWrite(data, TrimmedName(section), key, value, &next)) {
        result = access(dir.c_str(), W_OK) == 0 ? TRUE : FALSE; // nothing to change
    } else {
        result = CommitFile(host, dirFd, next, mode) ? TRUE : FALSE;
    }
    ForgetProfileTexts(); // whatever this process wrote is read afresh
    UnlockFolder(dirFd);
    return result;
}

} // namespace

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                            LPCSTR fileName) {
    if (!buffer || size <= 0) return 0;
    std::string def = defaultValue ? defaultValue : "";
    std::string host;
    const Text& text = ProfileHost(fileName, &host) ? LoadProfile(host) : kNoText;
    const std::string& data = text.data;
    const std::vector<Line>& lines = text.lines;
    if (!section) {
        std::vector<std::string> names;
        for (const auto& l : lines) {
            if (l.kind != Line::Section) continue;
            bool seen = false;
            for (const auto& n : names)
                seen = seen || NameIs(data, l, n);
            if (!seen) names.push_back(NameOf(data, l));
        }
        return CopyList(names, buffer, size);
    }
    int header = FindSection(data, lines, TrimmedName(section));
    if (!key) {
        if (header < 0) return CopyText(def, buffer, size);
        std::vector<std::string> names;
        for (size_t i = header + 1; i < SectionEnd(lines, header); ++i)
            if (lines[i].kind == Line::Key) names.push_back(NameOf(data, lines[i]));
        return CopyList(names, buffer, size);
    }
    int at = FindKey(data, lines, header, TrimmedName(key));
    if (at < 0) return CopyText(def, buffer, size);
    const Line& l = lines[at];
    return CopyText(data.substr(l.valueStart, l.valueEnd - l.valueStart), buffer, size);
}

UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR fileName) {
    char text[64];
    if (!section || !key) return static_cast<UINT>(defaultValue);
    if (GetPrivateProfileString(section, key, "", text, sizeof text, fileName) == 0)
        return static_cast<UINT>(defaultValue);
    const char* p = text;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    long v = 0;
    while (*p >= '0' && *p <= '9' && v < 0x7FFFFFFF / 10)
        v = v * 10 + (*p++ - '0');
    return static_cast<UINT>(negative ? -v : v);
}

BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    return WriteProfile(section, key, value, fileName);
}

BOOL DosLockProfile(LPCSTR fileName) {
    std::string host, dir;
    if (!WriteTarget(fileName, &host, &dir)) return FALSE;
    int fd = LockFolder(dir);
    if (fd < 0) return FALSE;
    g_profileLocks.push_back({fileName, fd});
    RemoveTempLeftovers(host);
    return TRUE;
}

void DosUnlockProfile(LPCSTR fileName) {
    for (size_t i = g_profileLocks.size(); fileName && i-- > 0;)
        if (g_profileLocks[i].first == fileName) {
            UnlockFolder(g_profileLocks[i].second);
            g_profileLocks.erase(g_profileLocks.begin() + i);
            ForgetProfileTexts(); // the change made under the lock is read afresh
            return;
        }
}

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size) {
    return GetPrivateProfileString(section, key, defaultValue, buffer, size, "WIN.INI");
}
UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue) {
    return GetPrivateProfileInt(section, key, defaultValue, "WIN.INI");
}
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    return WritePrivateProfileString(section, key, value, "WIN.INI");
}
