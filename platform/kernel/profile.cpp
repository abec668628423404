// Profile (INI) files with the platform's rules, on real files.
//
// Every call reads the file afresh (another instance may have written it). A write takes an
// exclusive lock on the file's folder, re-reads the file under the lock, writes the new text to
// a temporary file beside it, flushes it and renames it over the old one: a crash leaves the old
// or the new file, and two writers never lose each other's keys. Everything the write does not
// touch is kept byte for byte.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

struct Line {
    size_t start, end, next; // content [start, end), the line ending up to next
    enum Kind { Other, Section, Key } kind = Other;
    std::string name;      // section or key, blanks around it removed
    size_t eq = 0;         // position of '=' for a key
    size_t valueStart = 0; // value without surrounding blanks: [valueStart, valueEnd)
    size_t valueEnd = 0;
    bool blank = false;
};

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

void Trim(const std::string& d, size_t* a, size_t* b) {
    while (*a < *b && IsBlank(d[*a]))
        ++*a;
    while (*b > *a && IsBlank(d[*b - 1]))
        --*b;
}

std::vector<Line> Parse(const std::string& d) {
    std::vector<Line> lines;
    size_t i = 0;
    while (i < d.size()) {
        Line l;
        l.start = i;
        size_t nl = d.find('\n', i);
        l.next = nl == std::string::npos ? d.size() : nl + 1;
        l.end = nl == std::string::npos ? d.size() : nl;
        if (l.end > l.start && d[l.end - 1] == '\r') --l.end;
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
            l.name = d.substr(na, nb - na);
        } else if (a < b && d[a] != ';') {
            size_t k = a;
            while (k < b && d[k] != '=')
                k += (IsLead(static_cast<unsigned char>(d[k])) && k + 1 < b) ? 2 : 1;
            if (k < b) {
                size_t ka = a, kb = k, va = k + 1, vb = l.end;
                Trim(d, &ka, &kb);
                Trim(d, &va, &vb);
                l.kind = Line::Key;
                l.name = d.substr(ka, kb - ka);
                l.eq = k;
                l.valueStart = va;
                l.valueEnd = vb;
            }
        }
        lines.push_back(std::move(l));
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
int FindSection(const std::vector<Line>& lines, const std::string& section) {
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].kind == Line::Section && EqualNoCase(lines[i].name, section))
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

int FindKey(const std::vector<Line>& lines, int header, const std::string& key) {
    if (header < 0) return -1;
    size_t end = SectionEnd(lines, header);
    for (size_t i = header + 1; i < end; ++i)
        if (lines[i].kind == Line::Key && EqualNoCase(lines[i].name, key))
            return static_cast<int>(i);
    return -1;
}

// Where the profile lives on the host: a bare name means the Windows directory.
bool ProfileHost(LPCSTR fileName, std::string* host) {
    if (!fileName || !*fileName) return false;
    std::string dos = fileName;
    if (IsBareName(fileName)) dos = WindowsDirectory() + "\\" + fileName;
    DosResolved r;
    if (!ResolveDos(dos.c_str(), &r)) return false;
    *host = r.host;
    return true;
}

bool ReadAll(int fd, std::string* out) {
    out->clear();
    char buf[8192];
    for (;;) {
        FaultStep();
        if (FaultReadFails()) return false;
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        out->append(buf, n);
    }
}

bool ReadFile(const std::string& host, std::string* out) {
    out->clear();
    int fd = open(host.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ReadAll(fd, out);
    close(fd);
    return ok;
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

std::string LineEnding(const std::string& d) {
    size_t nl = d.find('\n');
    if (nl != std::string::npos && (nl == 0 || d[nl - 1] != '\r')) return "\n";
    return "\r\n";
}

// What ends a last line that has no line feed. A lone carriage return there is already read
// as the end of the line, so only the line feed is added: the line's text stays as it was read.
std::string LineBreakAfter(const std::string& d, const std::string& eol) {
    return !d.empty() && d.back() == '\r' ? "\n" : eol;
}

// The new text of the file after one write; false when nothing changes.
bool ApplyWrite(const std::string& d, const std::string& section, const char* key,
                const char* value, std::string* out) {
    std::vector<Line> lines = Parse(d);
    std::string eol = LineEnding(d);
    int header = FindSection(lines, section);
    if (!key) { // the whole section goes, every copy of it
        if (header < 0) return false;
        std::string r;
        size_t i = 0;
        while (i < lines.size()) {
            if (lines[i].kind == Line::Section && EqualNoCase(lines[i].name, section)) {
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
    int at = FindKey(lines, header, k);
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
        // The file ended without a line feed: the new key must start a line of its own.
        if (d[pos - 1] != '\n') prefix += LineBreakAfter(d, eol);
        *out = prefix + newLine + d.substr(pos);
        return true;
    }
    std::string r = d;
    if (!r.empty() && r.back() != '\n') r += LineBreakAfter(r, eol);
    if (!r.empty() && !lines.empty() && !lines.back().blank) r += eol;
    r += "[" + section + "]" + eol + newLine;
    *out = r;
    return true;
}

bool WriteWhole(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        FaultStep();
        ssize_t n = FaultWrite(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += n;
    }
    return true;
}

bool CommitFile(const std::string& host, const std::string& dir, int dirFd, const std::string& data,
                mode_t mode) {
    std::string base = host.substr(host.rfind('/') + 1);
    std::string tmp = dir + "/." + base + ".XXXXXX";
    std::vector<char> name(tmp.begin(), tmp.end());
    name.push_back('\0');
    FaultStep();
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = WriteWhole(fd, data) && fchmod(fd, mode) == 0;
    FaultStep();
    ok = ok && fsync(fd) == 0;
    FaultStep();
    ok = close(fd) == 0 && ok;
    FaultStep();
    if (ok) ok = !FaultRenameFails() && rename(name.data(), host.c_str()) == 0;
    FaultStep();
    if (!ok) {
        unlink(name.data());
        return false;
    }
    fsync(dirFd);
    return true;
}

BOOL WriteProfile(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
    std::string host;
    if (!section || !ProfileHost(fileName, &host)) return FALSE;
    // Write through a symbolic link to the file it names.
    char real[PATH_MAX];
    if (realpath(host.c_str(), real)) host = real;
    std::string dir = host.substr(0, host.rfind('/'));
    if (dir.empty()) dir = "/";
    int dirFd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0) return FALSE;
    while (flock(dirFd, LOCK_EX) != 0 && errno == EINTR) {
    }
    BOOL result = FALSE;
    std::string data, next;
    struct stat st;
    bool exists = stat(host.c_str(), &st) == 0;
    mode_t um = umask(0);
    umask(um);
    mode_t mode = exists ? (st.st_mode & 07777) : (0666 & ~um);
    if (exists &&
        (!S_ISREG(st.st_mode) || (st.st_mode & 0222) == 0 || access(host.c_str(), W_OK) != 0)) {
        result = FALSE; // a read-only file is not replaced behind its owner's back
    } else if (exists && !ReadFile(host, &data)) {
        result = FALSE;
    } else if (!ApplyWrite(data, TrimmedName(section), key, value, &next)) {
        result = access(dir.c_str(), W_OK) == 0 ? TRUE : FALSE; // nothing to change
    } else {
        result = CommitFile(host, dir, dirFd, next, mode) ? TRUE : FALSE;
    }
    flock(dirFd, LOCK_UN);
    close(dirFd);
    return result;
}

} // namespace

int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size,
                            LPCSTR fileName) {
    if (!buffer || size <= 0) return 0;
    std::string def = defaultValue ? defaultValue : "";
    std::string host, data;
    if (ProfileHost(fileName, &host)) ReadFile(host, &data);
    std::vector<Line> lines = Parse(data);
    if (!section) {
        std::vector<std::string> names;
        for (const auto& l : lines) {
            if (l.kind != Line::Section) continue;
            bool seen = false;
            for (const auto& n : names)
                seen = seen || EqualNoCase(n, l.name);
            if (!seen) names.push_back(l.name);
        }
        return CopyList(names, buffer, size);
    }
    int header = FindSection(lines, TrimmedName(section));
    if (!key) {
        if (header < 0) return CopyText(def, buffer, size);
        std::vector<std::string> names;
        for (size_t i = header + 1; i < SectionEnd(lines, header); ++i)
            if (lines[i].kind == Line::Key) names.push_back(lines[i].name);
        return CopyList(names, buffer, size);
    }
    int at = FindKey(lines, header, TrimmedName(key));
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

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size) {
    return GetPrivateProfileString(section, key, defaultValue, buffer, size, "WIN.INI");
}
UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue) {
    return GetPrivateProfileInt(section, key, defaultValue, "WIN.INI");
}
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    return WritePrivateProfileString(section, key, value, "WIN.INI");
}
