// The kit tests' resource module: the built bitmaps of the program, read from the build folder,
// and a few test pictures made here, bound to the test instance.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "kernel/resource.h"

namespace kit_test {

// A 4-bit BMP file whose pixel (x, y) has palette index RampIndex(x, y): every placement and
// every cut of it shows in its pixels.
inline int RampIndex(int x, int y) {
    // One step down shifts the row by three columns, so (3,0) and (0,1) both give 3. Direct
    // neighbours always differ; along a row the pattern repeats after 16 pixels.
    return (x + 3 * y) % 16;
}
inline std::vector<uint8_t> RampBmp(int width, int height) {
    static const uint8_t palette[16][3] = {
        {0, 0, 0},       {128, 0, 0},   {0, 128, 0},   {128, 128, 0},
        {0, 0, 128},     {128, 0, 128}, {0, 128, 128}, {192, 192, 192},
        {128, 128, 128}, {255, 0, 0},   {0, 255, 0},   {255, 255, 0},
        {0, 0, 255},     {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
    };
    // BMP rows are padded to whole 4-byte units. A width of 22 needs 88 bits, so (88 + 31) / 32 =
    // 3 units, or 12 bytes, of which 11 hold pixels.
    int rowBytes = ((width * 4 + 31) / 32) * 4;
    std::vector<uint8_t> b;
    // BMP fields are little-endian, low byte first; put32 builds on this by writing its low half
    // first.
    auto put16 = [&](unsigned v) {
        b.push_back(v & 0xFF);
        b.push_back((v >> 8) & 0xFF);
    };
    auto put32 = [&](uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    b.push_back('B');
    b.push_back('M');
    // The pixels start at 118: 14 bytes of file header, 40 of info header and 16 palette entries
    // of 4 bytes. A 22 x 20 picture makes 118 + 12 * 20 = 358 bytes.
    put32(118 + rowBytes * height);
    put32(0);
    put32(118);
    put32(40);
    put32(width);
    put32(height);
    put16(1);
    put16(4);
    put32(0);
    put32(rowBytes * height);
    put32(0);
    put32(0);
    put32(16);
    put32(0);
    // Palette entries are stored as blue, green, red and a zero byte, the reverse of the table
    // above.
    for (auto& c : palette) {
        b.push_back(c[2]);
        b.push_back(c[1]);
        b.push_back(c[0]);
        b.push_back(0);
    }
    // A positive height in the header means the bottom row comes first in the file.
    for (int y = height - 1; y >= 0; y--) {
        std::vector<uint8_t> row(rowBytes, 0);
        // Two pixels share a byte, the even column in the high four bits.
        for (int x = 0; x < width; x++)
            row[x / 2] |= (x % 2 == 0) ? RampIndex(x, y) << 4 : RampIndex(x, y);
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}
inline COLORREF RampColor(int x, int y) {
    // This must list the same colours in the same order as the palette in RampBmp, or expected and
    // painted pixels drift apart.
    static const COLORREF colors[16] = {
        RGB(0, 0, 0),       RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),
        RGB(0, 0, 128),     RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),
        RGB(128, 128, 128), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
        RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),
    };
    return colors[RampIndex(x, y)];
}

// The entries point into names and files, and module points into entries. Adding to the vectors or
// copying the struct after Load would leave those pointers aimed at the wrong storage.
struct KitResources {
    std::vector<std::string> names;
    std::vector<std::vector<uint8_t>> files;
    std::vector<ResEntry> entries;
    ResourceModule module{};

    void Add(int type, const std::string& name, std::vector<uint8_t> bytes) {
        names.push_back(name);
        files.push_back(std::move(bytes));
    }
    // The program's bitmaps as built, plus RAMP_22X20.
    void Load() {
        static const char* const bases[] = {"SI_EXIT", "SI_DEFVIEW",  "SI_SMART", "SI_VIEW",
                                            "SI_FONT", "SI_ICONFONT", "SI_HELP",  "SI_ABOUT"};
        for (const char* base : bases)
            for (const char* state : {"_UP", "_DOWN", "_GRAY"})
                AddBuilt(std::string(base) + state);
        AddBuilt("NUV_LOGO");
        AddBuilt("WHGRAY_PTN");
        Add(RES_BITMAP, "RAMP_22X20", RampBmp(22, 20));
        // The entries are built only when every name and file is in place, because a growing
        // vector moves its strings and would invalidate pointers taken earlier.
        entries.clear();
        for (size_t i = 0; i < names.size(); i++)
            entries.push_back(
                ResEntry{RES_BITMAP, names[i].c_str(), 0, files[i].data(), files[i].size()});
        module.entries = entries.data();
        module.entryCount = (int)entries.size();
    }
    void AddBuilt(const std::string& name) {
        std::string file;
        // The built files have lower-case names: SI_EXIT_UP is read from si_exit_up.bmp, while the
        // resource keeps its upper-case name.
        for (char c : name)
            file += (char)std::tolower((unsigned char)c);
        std::ifstream in(std::string(MIREVO_BINARY_DIR) + "/generated/bitmaps/" + file + ".bmp",
                         std::ios::binary);
        Add(RES_BITMAP, name,
            std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>()));
    }
};

} // namespace kit_test
