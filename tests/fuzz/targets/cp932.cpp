// The CP932 walkers and case services on random byte texts. AnsiNext steps one character (one
// byte, or two for a lead byte that has a trail) and never past the terminator; AnsiPrev from any
// character start returns the start of the one before; the walks agree both ways and never leave
// the text. AnsiUpper and AnsiLower change ASCII letters only, never a trail byte, and lstrcmpi
// ignores exactly that difference.
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_common.h"
#include "win16.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    text.resize(strnlen(text.c_str(), text.size())); // up to the first NUL, as a C text
    std::vector<char> heap(text.begin(), text.end());
    heap.push_back(0);
    const char* start = heap.data();
    const char* end = start + text.size();

    std::vector<const char*> marks{start};
    for (const char* p = start; p < end;) {
        const char* next = AnsiNext(p);
        FUZZ_CHECK(next == p + 1 || next == p + 2);
        FUZZ_CHECK(next <= end);
        if (next == p + 2) FUZZ_CHECK(IsDBCSLeadByte(static_cast<BYTE>(*p)) && p[1] != 0);
        marks.push_back(next);
        p = next;
    }
    FUZZ_CHECK(AnsiNext(end) == end);
    for (size_t i = marks.size() - 1; i > 0; --i)
        FUZZ_CHECK(AnsiPrev(start, marks[i]) == marks[i - 1]);
    FUZZ_CHECK(AnsiPrev(start, start) == start);
    // From inside a character: the start of a character before it, never outside the text.
    for (const char* p = start; p <= end; ++p) {
        const char* q = AnsiPrev(start, p);
        FUZZ_CHECK(q >= start && (p == start ? q == start : q < p));
    }
    FUZZ_CHECK(lstrlen(start) == static_cast<int>(text.size()));

    std::vector<char> upper(heap), lower(heap);
    AnsiUpper(upper.data());
    AnsiLower(lower.data());
    for (size_t i = 1; i < marks.size(); ++i) {
        size_t at = marks[i - 1] - start;
        size_t len = marks[i] - marks[i - 1];
        unsigned char c = heap[at];
        if (len == 2) { // a double-byte character is kept whole
            FUZZ_CHECK(std::memcmp(&upper[at], &heap[at], 2) == 0);
            FUZZ_CHECK(std::memcmp(&lower[at], &heap[at], 2) == 0);
        } else {
            FUZZ_CHECK(static_cast<unsigned char>(upper[at]) ==
                       ((c >= 'a' && c <= 'z') ? c - 32 : c));
            FUZZ_CHECK(static_cast<unsigned char>(lower[at]) ==
                       ((c >= 'A' && c <= 'Z') ? c + 32 : c));
        }
    }
    FUZZ_CHECK(upper.back() == 0 && lower.back() == 0);
    FUZZ_CHECK(lstrcmpi(upper.data(), lower.data()) == 0);
    FUZZ_CHECK(lstrcmpi(start, upper.data()) == 0);
    int half = static_cast<int>(marks[marks.size() / 2] - start);
    std::string other(start, half);
    int ab = lstrcmpi(start, other.c_str()), ba = lstrcmpi(other.c_str(), start);
    FUZZ_CHECK((ab > 0) == (ba < 0) && (ab == 0) == (ba == 0));
    return 0;
}
