// The XSETTINGS parser on any bytes: it reads nothing outside them (the sanitizers watch), and
// what it finds in some bytes it finds the same with more bytes after them, since a setting is
// taken only once the whole of it has been read.
#include <cstdint>
#include <cstring>
#include <vector>

#include "display/x11/x11_scale.h"
#include "fuzz_common.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* names[] = {"Gdk/WindowScalingFactor", "Xft/DPI", "", "A"};
    std::vector<unsigned char> exact(data, data + size); // exactly as long as the input
    std::vector<unsigned char> longer = exact;
    longer.insert(longer.end(), 64, 0xA5);
    for (const char* name : names) {
        auto found = x11::XSettingsInteger(exact.data(), exact.size(), name);
        if (found) FUZZ_CHECK(x11::XSettingsInteger(longer.data(), longer.size(), name) == found);
    }
    return 0;
}
