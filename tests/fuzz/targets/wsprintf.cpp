// wsprintf and wsprintfn: random formats with arguments of the type each conversion reads,
// into buffers of random size. Nothing is written past the buffer, the result is terminated,
// the count is its length, and the bounded form is a prefix of the unbounded one.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstring>
#include <memory>
#include <string>

#include "fuzz_common.h"
#include "win16.h"

namespace {

const int kArgs = 4;

// A format of literal text and up to four conversions; each argument slot holds what its
// conversion reads (texts are pointers into `texts`).
std::string Format(FuzzedDataProvider& in, long* args, std::string* texts) {
    std::string f;
    int used = 0;
    while (in.remaining_bytes() > 0 && f.size() < 400) {
        if (used == kArgs || in.ConsumeBool()) {
            std::string lit = in.ConsumeRandomLengthString(40);
            for (char& c : lit)
                if (c == '%') c = 'P';
            f += lit;
            if (used == kArgs && in.ConsumeBool()) break;
            continue;
        }
        f += '%';
        static const char* flags[] = {"", "-", "0", "#", "-0", "0#"};
        f += flags[in.ConsumeIntegralInRange(0, 5)];
        switch (in.ConsumeIntegralInRange(0, 3)) {
        case 1: f += std::to_string(in.ConsumeIntegralInRange(0, 300)); break;
        case 2: f += std::to_string(in.ConsumeIntegral<uint32_t>()); break; // far past any buffer
        case 3: f += std::to_string(in.ConsumeIntegral<uint64_t>()); break;
        default: break;
        }
        if (in.ConsumeBool()) f += "." + std::to_string(in.ConsumeIntegralInRange(0, 2000));
        static const char* sizes[] = {"", "l", "h", "L"};
        f += sizes[in.ConsumeIntegralInRange(0, 3)];
        static const char types[] = "diuxXcs%";
        char type = types[in.ConsumeIntegralInRange(0, 7)];
        f += type;
        if (type == '%') continue;
        if (type == 's') {
            texts[used] = in.ConsumeRandomLengthString(1500);
            args[used] = reinterpret_cast<long>(texts[used].c_str());
        } else {
            args[used] = in.ConsumeIntegral<long>();
        }
        ++used;
    }
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider in(data, size);
    int bufferSize = in.ConsumeIntegralInRange(1, 1100);
    long args[kArgs] = {};
    std::string texts[kArgs];
    std::string format = Format(in, args, texts);

    // Exactly 1024 bytes: the most wsprintf ever writes.
    std::unique_ptr<char[]> whole(new char[1024]);
    int n = wsprintf(whole.get(), format.c_str(), args[0], args[1], args[2], args[3]);
    FUZZ_CHECK(n >= 0 && n < 1024 && whole[n] == 0); // "%c" may put a NUL inside

    std::unique_ptr<char[]> bounded(new char[bufferSize]);
    int m =
        wsprintfn(bounded.get(), bufferSize, format.c_str(), args[0], args[1], args[2], args[3]);
    FUZZ_CHECK(m >= 0 && m < bufferSize && bounded[m] == 0);
    FUZZ_CHECK(m == std::min(n, bufferSize - 1));
    FUZZ_CHECK(std::memcmp(bounded.get(), whole.get(), m) == 0);
    return 0;
}
