// The profile reader and writer on random files with random reads and writes. After every
// write: the written key reads back as written, every other key of every section reads as
// before, and the file's bytes outside the written line are unchanged.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "win16.h"

namespace {

const char* kProfile = "c:\\fuzz.ini";

std::string HostFile() {
    return FuzzDrive() + "/fuzz.ini";
}

std::string ReadHost() {
    std::ifstream in(HostFile(), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Names as the program makes them: letters of either case, digits, inner blanks and whole
// double-byte characters (some with trail bytes 0x5B, 0x5C, 0x5D); never '=', ';', '[' or ']'.
std::string Name(FuzzedDataProvider& in) {
    static const char* pieces[] = {"a",        "B",        "k",        "Key",      "NUV",
                                   "x1",       " ",        "\x95\x5C", "\x83\x5D", "\x83\x5B",
                                   "\x82\xA0", "\xE0\x40", "Nuv Font", "size"};
    std::string s;
    int n = in.ConsumeIntegralInRange(1, 4);
    for (int i = 0; i < n; ++i)
        s += pieces[in.ConsumeIntegralInRange<size_t>(0, sizeof pieces / sizeof *pieces - 1)];
    return s;
}

std::string Trim(const std::string& s) {
    size_t a = 0, b = s.size();
    while (a < b && (s[a] == ' ' || s[a] == '\t'))
        ++a;
    while (b > a && (s[b - 1] == ' ' || s[b - 1] == '\t'))
        --b;
    return s.substr(a, b - a);
}

bool SameName(const std::string& a, const std::string& b) {
    return lstrcmpi(Trim(a).c_str(), Trim(b).c_str()) == 0;
}

std::vector<std::string> List(const char* section) {
    static char buffer[65536];
    int n = GetPrivateProfileString(section, nullptr, "", buffer, sizeof buffer, kProfile);
    FUZZ_CHECK(n >= 0 && n < static_cast<int>(sizeof buffer));
    std::vector<std::string> names;
    for (const char* p = buffer; *p && p < buffer + n; p += strlen(p) + 1)
        names.push_back(p);
    return names;
}

std::string Value(const std::string& section, const std::string& key) {
    static char buffer[65536];
    int n = GetPrivateProfileString(section.c_str(), key.c_str(), "\x01", buffer, sizeof buffer,
                                    kProfile);
    FUZZ_CHECK(n >= 0 && n < static_cast<int>(sizeof buffer) && buffer[n] == 0);
    return std::string(buffer, n);
}

// Every (section, key) value the file shows through the reader.
std::map<std::pair<std::string, std::string>, std::string> Snapshot() {
    std::map<std::pair<std::string, std::string>, std::string> all;
    for (const auto& section : List(nullptr))
        for (const auto& key : List(section.c_str()))
            all[{section, key}] = Value(section, key);
    return all;
}

// The bytes that changed, as [prefix, old size - suffix) of the old text.
std::string Removed(const std::string& before, const std::string& after) {
    size_t p = 0, n = std::min(before.size(), after.size());
    while (p < n && before[p] == after[p])
        ++p;
    size_t s = 0;
    while (s < n - p && before[before.size() - 1 - s] == after[after.size() - 1 - s])
        ++s;
    return before.substr(p, before.size() - s - p);
}

// The line ends in a text: CR LF, LF and a lone CR each count once.
size_t LineEnds(const std::string& s) {
    size_t n = 0;
    for (size_t i = 0; i < s.size(); ++i)
        n += s[i] == '\n' || (s[i] == '\r' && (i + 1 == s.size() || s[i + 1] != '\n'));
    return n;
}

// Bytes outside printable ASCII as \xNN, for the report of a failed check.
std::string Escaped(const std::string& s) {
    std::string out;
    char hex[8];
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
        } else {
            snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzDrive();
    FuzzedDataProvider in(data, size);
    int ops = in.ConsumeIntegralInRange(0, 6);
    struct Op {
        int kind;
        std::string section, key, value;
    };
    std::vector<Op> plan;
    for (int i = 0; i < ops; ++i) {
        Op op;
        op.kind = in.ConsumeIntegralInRange(0, 9);
        op.section = Name(in);
        op.key = Name(in);
        op.value = in.ConsumeRandomLengthString(300);
        op.value.resize(strlen(op.value.c_str())); // a C text: up to its first NUL
        plan.push_back(op);
    }
    std::string file = in.ConsumeRemainingBytesAsString();
    {
        std::ofstream out(HostFile(), std::ios::binary | std::ios::trunc);
        out << file;
    }
    for (const Op& op : plan) {
        std::string before = ReadHost();
        // Shown when a check fails: the write and the text it was made on.
        FuzzContext() = "op " + std::to_string(op.kind) + " [" + Escaped(op.section) + "] <" +
                        Escaped(op.key) + "> = <" + Escaped(op.value) + ">\n--- file:\n" +
                        Escaped(before) + "\n---\n";
        auto seen = Snapshot();
        if (op.kind <= 6) { // set a value
            FUZZ_CHECK(WritePrivateProfileString(op.section.c_str(), op.key.c_str(),
                                                 op.value.c_str(), kProfile));
            std::string cut = op.value.substr(0, op.value.find_first_of("\r\n"));
            FUZZ_CHECK(Value(op.section, op.key) == Trim(cut));
            FUZZ_CHECK(LineEnds(Removed(before, ReadHost())) == 0);
        } else if (op.kind <= 8) { // delete a key (its first line; a later duplicate stays)
            int copies = 0;
            for (const auto& key : List(op.section.c_str()))
                copies += SameName(key, op.key);
            FUZZ_CHECK(
                WritePrivateProfileString(op.section.c_str(), op.key.c_str(), nullptr, kProfile));
            if (copies <= 1) FUZZ_CHECK(Value(op.section, op.key) == "\x01");
            std::string gone = Removed(before, ReadHost());
            FUZZ_CHECK(LineEnds(gone) <= 1);
        } else { // delete a section
            FUZZ_CHECK(WritePrivateProfileString(op.section.c_str(), nullptr, nullptr, kProfile));
            FUZZ_CHECK(Value(op.section, op.key) == "\x01");
        }
        auto now = Snapshot();
        for (const auto& [name, value] : seen) {
            if (SameName(name.first, op.section) && (op.kind == 9 || SameName(name.second, op.key)))
                continue;
            auto it = now.find(name);
            FUZZ_CHECK(it != now.end() && it->second == value);
        }
    }
    return 0;
}
