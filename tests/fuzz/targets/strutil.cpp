// The program's string utilities on random texts, numbers and lengths. Every result is a
// terminated text inside its own buffer (ASan guards the static buffers), cuts keep to the
// stated bytes, searches return offsets inside the text, and token walks end.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>

#include "fuzz_common.h"
#include "settings/strutil.h"

namespace {

void CheckResult(LPCSTR result, size_t limit) {
    FUZZ_CHECK(result != nullptr);
    FUZZ_CHECK(strnlen(result, limit) < limit);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    std::string a = in.ConsumeRandomLengthString(700);
    std::string b = in.ConsumeRandomLengthString(700);
    std::string format = in.ConsumeRandomLengthString(600);
    int16_t n = in.ConsumeIntegral<int16_t>();
    int16_t m = in.ConsumeIntegral<int16_t>();
    LONG number = in.ConsumeIntegral<int32_t>();
    double real = in.ConsumeFloatingPoint<double>();
    BYTE ch = in.ConsumeIntegral<uint8_t>();
    int destinationSize = in.ConsumeIntegralInRange(1, 400);
    std::string rest = in.ConsumeRemainingBytesAsString();
    for (std::string* t : {&a, &b, &format, &rest}) // C texts: up to the first NUL
        t->resize(strlen(t->c_str()));

    // The formatters read the format themselves: any format, with text pointers as arguments.
    CheckResult(FormatText1(format.c_str(), (LONG)a.c_str()), MESSAGE_SIZE);
    CheckResult(FormatText2(format.c_str(), (LONG)a.c_str(), (LONG)b.c_str()), MESSAGE_SIZE);

    LPSTR joined = ConcatText(a.c_str(), b.c_str());
    CheckResult(joined, MESSAGE_SIZE);
    std::string whole = a + b;
    FUZZ_CHECK(whole.compare(0, strlen(joined), joined) == 0);

    LPSTR number1 = FormatNumber(number, n);
    CheckResult(number1, MESSAGE_SIZE);
    FUZZ_CHECK(std::to_string(number) == std::string(number1).substr(strspn(number1, " ")));
    if (n >= 1 && n <= 255 && std::to_string(number).size() <= size_t(n))
        FUZZ_CHECK(strlen(number1) == size_t(n));

    size_t len = strlen(a.c_str());
    LPSTR left = LeftText(a.c_str(), n);
    CheckResult(left, MESSAGE_SIZE);
    FUZZ_CHECK(strlen(left) == (n < 1 ? 0 : std::min({len, size_t(n), size_t(MESSAGE_SIZE - 1)})));
    FUZZ_CHECK(std::memcmp(left, a.c_str(), strlen(left)) == 0);
    LPSTR right = RightText(a.c_str(), n);
    CheckResult(right, MESSAGE_SIZE);
    FUZZ_CHECK(std::memcmp(right, a.c_str() + len - strlen(right), strlen(right)) == 0);
    LPSTR mid = MidText(a.c_str(), n, m);
    CheckResult(mid, MESSAGE_SIZE);
    if (*mid) FUZZ_CHECK(strstr(a.c_str(), mid) != nullptr);

    int16_t last = FindLastChar(a.c_str(), ch);
    FUZZ_CHECK(last == -1 || (last >= 0 && size_t(last) < len && BYTE(a[last]) == ch) ||
               len > 32767);
    int16_t first = FindChar(a.c_str(), ch);
    FUZZ_CHECK(first == -1 || (first >= 0 && size_t(first) < len && BYTE(a[first]) == ch) ||
               len > 32767);
    int16_t found = FindText(a.c_str(), b.c_str(), n);
    FUZZ_CHECK(found == -1 ||
               (size_t(found) < len && a.compare(found, strlen(b.c_str()), b.c_str()) == 0));

    CheckResult(TrimText(a.c_str()), MESSAGE_SIZE);
    int tokens = 0;
    for (LPSTR t = NextToken(rest.c_str(), 0); t; t = NextToken(nullptr, 1)) {
        CheckResult(t, MESSAGE_SIZE);
        FUZZ_CHECK(++tokens <= int(strlen(rest.c_str())) + 1);
    }

    CheckResult(FormatHex(number, n), HEX_TEXT_SIZE);
    int16_t count =
        static_cast<int16_t>(std::min<size_t>(rest.size(), size_t(std::max<int>(m, 0))));
    CheckResult(HexDump(reinterpret_cast<const BYTE*>(rest.data()), count), HEX_TEXT_SIZE);
    CheckResult(FormatFixed(real, n, m), MESSAGE_SIZE);
    double parsed = ParseReal(a.c_str());
    (void)parsed;

    // Bounded copies into a buffer of exactly destinationSize bytes.
    std::unique_ptr<char[]> destination(new char[destinationSize]);
    CopyText(destination.get(), a.c_str(), destinationSize);
    CheckResult(destination.get(), destinationSize);
    AppendText(destination.get(), b.c_str(), destinationSize);
    CheckResult(destination.get(), destinationSize);
    size_t kept = strlen(destination.get());
    // Never ends in a lead byte cut from its trail byte.
    if (kept)
        FUZZ_CHECK(AnsiNext(AnsiPrev(destination.get(), destination.get() + kept)) ==
                   destination.get() + kept);
    return 0;
}
