// Code page 932 text services and wsprintf.
#include <cstdarg>
#include <cstdint>
#include <cstring>

#include "kernel/kernel_local.h"

using kernel_local::IsLead;

namespace kernel_local {

int CompareNoCase(const char* a, size_t alen, const char* b, size_t blen) {
    size_t i = 0, j = 0;
    while (i < alen && j < blen) {
        unsigned char ca = a[i], cb = b[j];
        if (IsLead(ca) && i + 1 < alen) {
            // A double-byte character compares as two raw bytes.
            if (ca != cb) return ca < cb ? -1 : 1;
            if (j + 1 >= blen) return 1;
            unsigned char ta = a[i + 1], tb = b[j + 1];
            if (ta != tb) return ta < tb ? -1 : 1;
            i += 2, j += 2;
            continue;
        }
        ca = FoldUpper(ca), cb = FoldUpper(cb);
        if (ca != cb) return ca < cb ? -1 : 1;
        ++i, ++j;
    }
    if (i < alen) return 1;
    if (j < blen) return -1;
    return 0;
}

std::string UpperDos(const std::string& s) {
    std::string out = s;
    for (size_t i = 0; i < out.size(); ++i) {
        unsigned char c = out[i];
        if (IsLead(c) && i + 1 < out.size()) {
            ++i;
            continue;
        }
        out[i] = static_cast<char>(FoldUpper(c));
    }
    return out;
}

std::vector<std::string> SplitText(const std::string& text, char separator) {
    std::vector<std::string> parts;
    size_t i = 0;
    for (;;) {
        size_t j = text.find(separator, i);
        if (j == std::string::npos) j = text.size();
        parts.push_back(text.substr(i, j - i));
        if (j == text.size()) return parts;
        i = j + 1;
    }
}

} // namespace kernel_local

BOOL IsDBCSLeadByte(BYTE c) {
    return IsLead(c) ? TRUE : FALSE;
}

LPSTR lstrcpy(LPSTR dst, LPCSTR src) {
    if (!dst) return nullptr;
    if (!src) src = "";
    std::memmove(dst, src, std::strlen(src) + 1);
    return dst;
}

LPSTR lstrcat(LPSTR dst, LPCSTR src) {
    if (!dst) return nullptr;
    if (!src) return dst;
    std::memmove(dst + std::strlen(dst), src, std::strlen(src) + 1);
    return dst;
}

int lstrlen(LPCSTR s) {
    return s ? static_cast<int>(std::strlen(s)) : 0;
}

int lstrcmp(LPCSTR a, LPCSTR b) {
    if (!a) a = "";
    if (!b) b = "";
    int r = std::strcmp(a, b);
    return r < 0 ? -1 : r > 0 ? 1 : 0;
}

int lstrcmpi(LPCSTR a, LPCSTR b) {
    if (!a) a = "";
    if (!b) b = "";
    return kernel_local::CompareNoCase(a, std::strlen(a), b, std::strlen(b));
}

// A pointer whose high word is zero carries one character, as on the platform.
static LPSTR ChangeCase(LPSTR s, bool upper) {
    if (IS_INTRESOURCE(s)) {
        unsigned c = static_cast<unsigned>(reinterpret_cast<uintptr_t>(s)) & 0xFF;
        if (upper && c >= 'a' && c <= 'z') c -= 32;
        if (!upper && c >= 'A' && c <= 'Z') c += 32;
        return reinterpret_cast<LPSTR>(static_cast<uintptr_t>(c));
    }
    for (unsigned char* p = reinterpret_cast<unsigned char*>(s); *p; ++p) {
        if (IsLead(*p)) {
            if (!p[1]) break;
            ++p;
            continue;
        }
        if (upper && *p >= 'a' && *p <= 'z') *p -= 32;
        if (!upper && *p >= 'A' && *p <= 'Z') *p += 32;
    }
    return s;
}
LPSTR AnsiLower(LPSTR s) {
    return ChangeCase(s, false);
}
LPSTR AnsiUpper(LPSTR s) {
    return ChangeCase(s, true);
}

LPSTR AnsiNext(LPCSTR current) {
    if (!current || !*current) return const_cast<LPSTR>(current);
    // A lead byte before the terminator stands alone: never step over the end of the text.
    if (IsLead(static_cast<unsigned char>(*current)) && current[1])
        return const_cast<LPSTR>(current + 2);
    return const_cast<LPSTR>(current + 1);
}

LPSTR AnsiPrev(LPCSTR start, LPCSTR current) {
    if (!start || !current || current <= start) return const_cast<LPSTR>(start);
    LPCSTR p = start;
    for (;;) {
        LPCSTR next = AnsiNext(p);
        if (next == p) next = p + 1; // past a terminator: walk bytes
        if (next >= current) return const_cast<LPSTR>(p);
        p = next;
    }
}

// ---- wsprintf -----------------------------------------------------------------------------------
namespace {

struct Out {
    char* buf;
    int cap; // bytes available for characters (terminator excluded)
    int len = 0;
    void Put(char c) {
        if (len < cap) buf[len++] = c;
    }
    void Fill(char c, int n) {
        for (int i = 0; i < n; ++i)
            Put(c);
    }
    void Write(const char* s, int n) {
        for (int i = 0; i < n; ++i)
            Put(s[i]);
    }
};

// One conversion of the format: %[flags][width][.precision][size]type.
struct Conversion {
    bool left = false, zero = false, alt = false;
    int width = 0;
    int precision = -1; // none given
    bool isLong = false;
    char type = '\0';
};

// Nothing past 1024 bytes is ever written, so larger widths and precisions change nothing;
// stopping there keeps the numbers from overflowing and the padding short.
int ParseCount(const char*& f) {
    int n = 0;
    for (; *f >= '0' && *f <= '9'; ++f)
        if (n <= 1024) n = n * 10 + (*f - '0');
    return n;
}

// Reads the conversion that starts just past its '%'; returns where its type character stands.
const char* ParseConversion(const char* f, Conversion& c) {
    for (;; ++f) {
        if (*f == '-')
            c.left = true;
        else if (*f == '0')
            c.zero = true;
        else if (*f == '#')
            c.alt = true;
        else
            break;
    }
    c.width = ParseCount(f);
    if (*f == '.') {
        ++f;
        c.precision = ParseCount(f);
    }
    if (*f == 'l' || *f == 'L') {
        c.isLong = true;
        ++f;
    } else if (*f == 'h') {
        ++f;
    }
    c.type = *f;
    return f;
}

// A conversion's output before padding: a sign or radix prefix, then its text.
struct Field {
    char digits[40];
    const char* text = digits;
    int length = 0;
    const char* prefix = "";
    bool numeric = true; // a precision and the '0' flag give it leading zeros
};

// Writes v in base, most significant digit first; returns the number of digits.
int PutDigits(unsigned long v, unsigned base, const char* set, char* digits) {
    char tmp[24];
    int n = 0;
    do
        tmp[n++] = set[v % base];
    while (v /= base);
    for (int i = 0; i < n; ++i)
        digits[i] = tmp[n - 1 - i];
    return n;
}

// Win16 widths: an int is 16 bits, a long 32 bits.
void SignedField(const Conversion& c, va_list& args, Field& field) {
    long v = c.isLong ? static_cast<int32_t>(va_arg(args, long))
                      : static_cast<int16_t>(va_arg(args, int));
    unsigned long mag = v < 0 ? 0UL - static_cast<unsigned long>(v) : static_cast<unsigned long>(v);
    if (v < 0) field.prefix = "-";
    field.length = PutDigits(mag, 10, "0123456789", field.digits);
}

void UnsignedField(const Conversion& c, va_list& args, Field& field) {
    unsigned long v = c.isLong ? static_cast<uint32_t>(va_arg(args, unsigned long))
                               : static_cast<uint16_t>(va_arg(args, unsigned int));
    unsigned base = c.type == 'u' ? 10 : 16;
    const char* set = c.type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    if (c.alt && base == 16 && v != 0) field.prefix = c.type == 'X' ? "0X" : "0x";
    field.length = PutDigits(v, base, set, field.digits);
}

void CharField(va_list& args, Field& field) {
    field.digits[0] = static_cast<char>(va_arg(args, int));
    field.length = 1;
    field.numeric = false;
}

void StringField(const Conversion& c, va_list& args, Field& field) {
    const char* s = va_arg(args, const char*);
    if (!s) s = "(null)";
    field.text = s;
    while (s[field.length] && (c.precision < 0 || field.length < c.precision))
        ++field.length;
    field.numeric = false;
}

// Pads the field to the conversion's width: on the right for '-', with zeros after the prefix
// for a number with '0', else on the left.
void WriteField(Out& out, const Conversion& c, const Field& field) {
    int zeros = field.numeric && c.precision > field.length ? c.precision - field.length : 0;
    int prefixLen = static_cast<int>(std::strlen(field.prefix));
    int body = prefixLen + zeros + field.length;
    int pad = c.width > body ? c.width - body : 0;
    if (c.left) {
        out.Write(field.prefix, prefixLen);
        out.Fill('0', zeros);
        out.Write(field.text, field.length);
        out.Fill(' ', pad);
    } else if (c.zero && field.numeric) {
        out.Write(field.prefix, prefixLen);
        out.Fill('0', zeros + pad);
        out.Write(field.text, field.length);
    } else {
        out.Fill(c.zero ? '0' : ' ', pad);
        out.Write(field.prefix, prefixLen);
        out.Fill('0', zeros);
        out.Write(field.text, field.length);
    }
}

int FormatV(char* buffer, int size, const char* format, va_list& args) {
    if (!buffer || size <= 0) return 0;
    Out out{buffer, size - 1};
    if (!format) format = "";
    for (const char* f = format; *f; ++f) {
        if (*f != '%') {
            out.Put(*f);
            continue;
        }
        ++f;
        if (*f == '%') {
            out.Put('%');
            continue;
        }
        Conversion c;
        f = ParseConversion(f, c);
        if (!*f) break;
        Field field;
        switch (c.type) {
        case 'd':
        case 'i': SignedField(c, args, field); break;
        case 'u':
        case 'x':
        case 'X': UnsignedField(c, args, field); break;
        case 'c': CharField(args, field); break;
        case 's': StringField(c, args, field); break;
        default: // not a format: shown as it stands
            out.Put(*f);
            continue;
        }
        WriteField(out, c, field);
    }
    buffer[out.len] = '\0';
    return out.len;
}

} // namespace

int wsprintf(LPSTR buffer, LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    int n = FormatV(buffer, 1024, format, args);
    va_end(args);
    return n;
}

int wsprintfn(LPSTR buffer, int size, LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    int n = FormatV(buffer, size > 1024 ? 1024 : size, format, args);
    va_end(args);
    return n;
}
