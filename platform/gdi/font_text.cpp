// CP932 at the font edge: character boundaries, conversion to Unicode for outline faces, and the
// conversion of fontconfig's UTF-8 family names into the CP932 names programs see.
#include <cstring>
#include <iconv.h>

#include "gdi/font_engine.h"

namespace fonts {

bool IsLeadByte(unsigned char c) {
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
bool IsTrailByte(unsigned char c) {
    return c >= 0x40 && c <= 0xFC && c != 0x7F;
}

int CharLength(const unsigned char* text, int i, int count) {
    if (i >= count) return 0;
    if (IsLeadByte(text[i]) && i + 1 < count && IsTrailByte(text[i + 1])) return 2;
    return 1; // a lone or badly followed lead byte stands alone (and draws as the substitute)
}

namespace {

// One converter per direction, opened on first use and kept: conversion happens only when a
// glyph or a name is first needed, never per drawn character.
iconv_t Converter(const char* to, const char* from, iconv_t* slot) {
    if (*slot == reinterpret_cast<iconv_t>(-1)) *slot = iconv_open(to, from);
    return *slot;
}
iconv_t toUnicode = reinterpret_cast<iconv_t>(-1);
iconv_t toCp932 = reinterpret_cast<iconv_t>(-1);

} // namespace

uint32_t Cp932ToUnicode(unsigned code) {
    iconv_t cd = Converter("UTF-32LE", "CP932", &toUnicode);
    if (cd == reinterpret_cast<iconv_t>(-1)) return code < 0x80 ? code : 0;
    char in[2];
    size_t inLeft = 0;
    if (code > 0xFF) {
        in[0] = static_cast<char>(code >> 8);
        in[1] = static_cast<char>(code & 0xFF);
        inLeft = 2;
    } else {
        in[0] = static_cast<char>(code);
        inLeft = 1;
    }
    unsigned char out[8];
    char* inp = in;
    char* outp = reinterpret_cast<char*>(out);
    size_t outLeft = sizeof out;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1)) return 0;
    if (sizeof out - outLeft < 4) return 0;
    return out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<uint32_t>(out[3]) << 24);
}

std::string Utf8ToCp932(const std::string& utf8, size_t limit) {
    iconv_t cd = Converter("CP932", "UTF-8", &toCp932);
    if (cd == reinterpret_cast<iconv_t>(-1)) return {};
    std::string out(utf8.size() * 2 + 4, '\0');
    char* inp = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* outp = out.data();
    size_t outLeft = out.size();
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd, &inp, &inLeft, &outp, &outLeft) == static_cast<size_t>(-1)) return {};
    out.resize(out.size() - outLeft);
    // Cut on a character boundary.
    size_t end = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(out.data());
    int n = static_cast<int>(out.size());
    while (static_cast<int>(end) < n) {
        int len = CharLength(bytes, static_cast<int>(end), n);
        if (end + len > limit) break;
        end += len;
    }
    out.resize(end);
    return out;
}

static unsigned char FoldAscii(unsigned char c) {
    return c >= 'a' && c <= 'z' ? c - 32 : c;
}

bool NameEquals(const char* a, const char* b) {
    const auto* p = reinterpret_cast<const unsigned char*>(a);
    const auto* q = reinterpret_cast<const unsigned char*>(b);
    for (;;) {
        if (*p == 0 || *q == 0) return *p == *q;
        if (IsLeadByte(*p) && p[1] != 0) { // a double-byte character compares exactly
            if (p[0] != q[0] || p[1] != q[1]) return false;
            p += 2;
            q += 2;
            continue;
        }
        if (FoldAscii(*p) != FoldAscii(*q)) return false;
        ++p;
        ++q;
    }
}

void CopyFaceName(char out[LF_FACESIZE], const std::string& name) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(name.data());
    int n = static_cast<int>(name.size());
    int end = 0;
    while (end < n && bytes[end] != 0) {
        int len = CharLength(bytes, end, n);
        if (end + len > LF_FACESIZE - 1) break;
        end += len;
    }
    std::memset(out, 0, LF_FACESIZE);
    std::memcpy(out, name.data(), end);
}

} // namespace fonts
