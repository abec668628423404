// CP932 at the font edge: character boundaries, and fontconfig's UTF-8 family names made into the
// CP932 names programs see.
#include <cstring>

#include "gdi/font_engine.h"
#include "kernel/codec.h"

namespace fonts {

// Turns UTF-8 names into CP932 and compares or copies CP932 names without splitting a double-byte
// character. Both length cuts walk from the start by CharLength, since a trail byte can't be
// recognised alone. Here a failed conversion yields an empty string, and limit counts bytes: with
// limit 5, three double-byte characters are cut to 4 bytes.
std::string Utf8ToCp932(const std::string& utf8, size_t limit) {
    std::string out;
    if (!codec::Utf8ToCp932(utf8, &out, codec::BadInput::Fail)) return {};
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
        // Trail bytes can fall in the range of ASCII letters, so folding them would equate
        // different characters: trail 0x61 must not match 0x41.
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
        // One byte stays reserved for the terminator, which the memset supplies along with zero
        // padding.
        if (end + len > LF_FACESIZE - 1) break;
        end += len;
    }
    std::memset(out, 0, LF_FACESIZE);
    std::memcpy(out, name.data(), end);
}

} // namespace fonts
