// ParseDecimal against the rule it implements: blanks (space, tab, LF, VT, FF, CR), an optional
// sign, decimal digits up to the first other byte; saturated to the 32-bit range; 0 without digits.
#include <climits>
#include <string>

#include "fuzz_common.h"
#include "settings/profiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size); // read up to its first NUL
    const char* p = text.c_str();
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    long long v = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        v = v > 1LL << 40 ? v : v * 10 + (*p - '0');
    long long expected = negative ? -v : v;
    if (expected > INT32_MAX) expected = INT32_MAX;
    if (expected < INT32_MIN) expected = INT32_MIN;
    LONG got = ParseDecimal(text.c_str());
    FUZZ_CHECK(got == expected);
    return 0;
}
