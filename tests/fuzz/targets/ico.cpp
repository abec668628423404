// The ICO decoder behind LoadIcon, on random bytes. The decoder is internal to the icon table,
// which keeps every icon it loads for the life of the process (icons from resources are shared);
// to fuzz the decoder without growing that table, its source is compiled here in a namespace
// of its own and the decoder is called directly.
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "gdi/bitmaps_private.h"
#include "gdi/gdi_private.h"
#include "kernel/resource.h"
#include "win16/user.h"

#include "fuzz_common.h"

namespace fuzz_icons {
#include "gdi/icons.cpp"
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> bytes(data, data + size); // exactly `size` bytes, for ASan
    IconImage image;
    if (fuzz_icons::DecodeIcoFile(size ? bytes.data() : nullptr, size, &image)) {
        FUZZ_CHECK(image.color.width > 0 && image.color.height > 0);
        FUZZ_CHECK(image.transparent.size() ==
                   size_t(image.color.width) * size_t(image.color.height));
    }
    return 0;
}
