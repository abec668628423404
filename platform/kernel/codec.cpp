// The CP932 <-> UTF-8 codec, on the C library's CP932 tables (iconv).
#include "kernel/codec.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

namespace codec {
namespace {

const iconv_t kNone = reinterpret_cast<iconv_t>(-1);

// One converter per direction, opened on first use and kept (the platform has one thread).
iconv_t Converter(const char* to, const char* from, iconv_t* slot) {
    if (*slot == kNone) *slot = iconv_open(to, from);
    return *slot;
}
iconv_t g_toUtf8 = kNone;
iconv_t g_toCp932 = kNone;

// How many bytes a bad CP932 input is: the byte that does not convert.
size_t BadCp932Length(const unsigned char*, size_t) {
    return 1;
}

// How many bytes a bad UTF-8 input is: a whole well-formed character (one CP932 lacks), else the
// one byte that is malformed.
size_t BadUtf8Length(const unsigned char* s, size_t n) {
    unsigned c = s[0];
    size_t len = c >= 0xC2 && c <= 0xDF   ? 2
                 : c >= 0xE0 && c <= 0xEF ? 3
                 : c >= 0xF0 && c <= 0xF4 ? 4
                                          : 1;
    if (len > n) return 1;
    for (size_t i = 1; i < len; ++i)
        if ((s[i] & 0xC0) != 0x80) return 1;
    return len;
}

bool Run(iconv_t cd, std::string_view in, std::string* out, BadInput policy, std::string_view mark,
         size_t (*badLength)(const unsigned char*, size_t)) {
    out->clear();
    if (cd == kNone) return false;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    char* src = const_cast<char*>(in.data());
    size_t left = in.size();
    while (left > 0) {
        char buf[256];
        char* dst = buf;
        size_t room = sizeof buf;
        size_t r = iconv(cd, &src, &left, &dst, &room);
        out->append(buf, dst - buf);
        if (r != static_cast<size_t>(-1) || errno == E2BIG) continue;
        // EILSEQ, or EINVAL for a character cut off at the end.
        if (policy == BadInput::Fail) return false;
        if (policy == BadInput::Cut) return true;
        out->append(mark);
        size_t skip = std::min(left, badLength(reinterpret_cast<const unsigned char*>(src), left));
        src += skip;
        left -= skip;
    }
    return true;
}

std::string EncodeUtf8(uint32_t cp) {
    std::string s;
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x110000) {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return s;
}

// The first character of well-formed UTF-8 (as iconv writes it); 0 for none.
uint32_t DecodeUtf8(const std::string& s) {
    if (s.empty()) return 0;
    auto b = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
    size_t len = BadUtf8Length(reinterpret_cast<const unsigned char*>(s.data()), s.size());
    if (b(0) < 0x80) return b(0);
    if (len == 1) return 0;
    uint32_t cp = b(0) & (0xFF >> (len + 1));
    for (size_t i = 1; i < len; ++i)
        cp = cp << 6 | (b(i) & 0x3F);
    return cp;
}

} // namespace

bool Cp932ToUtf8(std::string_view cp932, std::string* out, BadInput policy) {
    return Run(Converter("UTF-8", "CP932", &g_toUtf8), cp932, out, policy, "\xEF\xBF\xBD",
               &BadCp932Length);
}

bool Utf8ToCp932(std::string_view utf8, std::string* out, BadInput policy) {
    return Run(Converter("CP932", "UTF-8", &g_toCp932), utf8, out, policy, "?", &BadUtf8Length);
}

uint32_t Cp932CharToUnicode(unsigned code) {
    char bytes[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
    std::string_view in = code > 0xFF ? std::string_view(bytes, 2) : std::string_view(bytes + 1, 1);
    std::string utf8;
    if (!Cp932ToUtf8(in, &utf8, BadInput::Fail)) return 0;
    return DecodeUtf8(utf8);
}

std::string UnicodeToCp932(uint32_t codePoint) {
    std::string utf8 = EncodeUtf8(codePoint), out;
    if (utf8.empty() || !Utf8ToCp932(utf8, &out, BadInput::Fail) || out.size() > 2) return {};
    return out;
}

} // namespace codec
