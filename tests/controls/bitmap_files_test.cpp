// The built bitmap and icon files: real 4-bit BMP/ICO files of the sizes the kit expects, and the
// _DOWN and _GRAY pictures of every button derived from its _UP picture by the stated rules.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Reads the generated picture files byte by byte and checks headers, palette and pixels without
// any graphics API. ReadBuilt loads a file, ReadBmp checks the bitmap file header and total size,
// and CheckDib decodes the part that bitmaps and icons have in common into palette indices. The
// tests then compare indices instead of colours, which works because CheckDib has matched the
// palette with this table first. A failed size check yields an empty picture, and the callers
// assert the pixel count before they look at any pixel.
const uint8_t kStandardPalette[16][3] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};
const int kLightGray = 7, kDarkGray = 8, kWhite = 15, kBlack = 0, kBlue = 12;

// A file that cannot be opened gives an empty vector, which the size checks of the callers then
// report.
std::vector<uint8_t> ReadBuilt(const std::string& name) {
    std::ifstream in(std::string(MIREVO_BINARY_DIR) + "/generated/bitmaps/" + name,
                     std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}
// Little-endian read without a bounds check; callers compare the file size first. The top byte is
// made unsigned before the shift, since shifting it as an int could reach the sign bit.
uint32_t U32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | ((uint32_t)b[at + 3] << 24);
}
uint16_t U16(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8);
}

// Palette indices of a 4-bit DIB at `dib`, top row first.
struct Indexed {
    int width = 0, height = 0;
    std::vector<int> pixels;
    // Coordinates are not checked, so the picture must be known to have its full size before this
    // is called.
    int At(int x, int y) const { return pixels[y * width + x]; }
};

// Checks the info header and palette of a 4-bit DIB and returns its pixels.
Indexed CheckDib(const std::vector<uint8_t>& b, size_t dib, int width, int height,
                 int heightField) {
    Indexed p;
    EXPECT_EQ(U32(b, dib), 40u);
    EXPECT_EQ((int)U32(b, dib + 4), width);
    // The stored height is passed separately because an icon's header gives 64 for an image of 32
    // rows.
    EXPECT_EQ((int)U32(b, dib + 8), heightField);
    EXPECT_EQ(U16(b, dib + 12), 1);  // planes
    EXPECT_EQ(U16(b, dib + 14), 4);  // bits per pixel
    EXPECT_EQ(U32(b, dib + 16), 0u); // BI_RGB
    for (int i = 0; i < 16; i++) {
        // Palette entries are stored blue, green, red and a fourth byte, while the table above is
        // in red, green, blue order; hence the offsets 2, 1, 0.
        EXPECT_EQ(b[dib + 40 + i * 4 + 2], kStandardPalette[i][0]) << "palette entry " << i;
        EXPECT_EQ(b[dib + 40 + i * 4 + 1], kStandardPalette[i][1]) << "palette entry " << i;
        EXPECT_EQ(b[dib + 40 + i * 4 + 0], kStandardPalette[i][2]) << "palette entry " << i;
    }
    // Rows are padded to whole 32-bit units. For a width of 22, 88 bits round up to 3 units, or 12
    // bytes, although the pixels fill only 11.
    int rowBytes = ((width * 4 + 31) / 32) * 4;
    size_t bits = dib + 40 + 64;
    if (b.size() < bits + (size_t)rowBytes * height) {
        ADD_FAILURE() << "pixel rows truncated";
        return p;
    }
    p.width = width;
    p.height = height;
    for (int y = 0; y < height; y++) {
        const uint8_t* row = &b[bits + (size_t)(height - 1 - y) * rowBytes]; // bottom-up
        // Two pixels share a byte, with the left one in the high half: x = 4 is the high half of
        // byte 2 and x = 5 the low half.
        for (int x = 0; x < width; x++)
            p.pixels.push_back(x % 2 == 0 ? row[x / 2] >> 4 : row[x / 2] & 0x0F);
    }
    return p;
}

Indexed ReadBmp(const std::string& name, int width, int height) {
    std::vector<uint8_t> b = ReadBuilt(name);
    int rowBytes = ((width * 4 + 31) / 32) * 4;
    // A 22 x 20 button has 118 bytes of headers and palette plus 20 rows of 12, so 358 bytes in
    // all.
    size_t expected = 14 + 40 + 64 + (size_t)rowBytes * height;
    if (b.size() != expected) {
        ADD_FAILURE() << name << ": " << b.size() << " bytes, expected " << expected;
        return {};
    }
    EXPECT_EQ(b[0], 'B');
    EXPECT_EQ(b[1], 'M');
    EXPECT_EQ(U32(b, 2), expected); // bfSize
    EXPECT_EQ(U32(b, 10), 118u);    // bfOffBits: headers and 16-entry palette
    return CheckDib(b, 14, width, height, height);
}

const char* const kButtonBases[] = {"si_exit", "si_defview",  "si_smart", "si_view",
                                    "si_font", "si_iconfont", "si_help",  "si_about"};

TEST(BitmapFiles, EveryButtonHasThreeStatesDerivedFromItsUpPicture) {
    for (const char* base : kButtonBases) {
        SCOPED_TRACE(base);
        std::string b = base;
        Indexed up = ReadBmp(b + "_up.bmp", 22, 20);
        Indexed down = ReadBmp(b + "_down.bmp", 22, 20);
        Indexed gray = ReadBmp(b + "_gray.bmp", 22, 20);
        ASSERT_EQ(up.pixels.size(), 440u);
        ASSERT_EQ(down.pixels.size(), 440u);
        ASSERT_EQ(gray.pixels.size(), 440u);
        // Stands on light gray.
        for (auto [x, y] : {std::pair{0, 0}, {21, 0}, {0, 19}, {21, 19}})
            EXPECT_EQ(up.At(x, y), kLightGray) << "corner " << x << "," << y;
        int drawn = 0, grayDrawn = 0;
        for (int y = 0; y < 20; y++)
            for (int x = 0; x < 22; x++) {
                // The pressed picture is the released one moved a pixel right and down: (5, 7)
                // shows what was at (4, 6). The freed top row and left column become light gray,
                // and the old last row and column drop out.
                int shifted = (x == 0 || y == 0) ? kLightGray : up.At(x - 1, y - 1);
                EXPECT_EQ(down.At(x, y), shifted) << "down at " << x << "," << y;
                int g = gray.At(x, y);
                EXPECT_TRUE(g == kLightGray || g == kDarkGray) << "gray at " << x << "," << y;
                // The rule runs one way: a dark gray pixel must lie on the drawing, but a drawn
                // pixel may vanish into light gray.
                if (g == kDarkGray) {
                    grayDrawn++;
                    EXPECT_NE(up.At(x, y), kLightGray) << "gray form outside the drawing";
                }
                if (up.At(x, y) != kLightGray) drawn++;
            }
        // A blank picture would pass all the pixel comparisons above, so a minimum of drawn pixels
        // is needed.
        EXPECT_GT(drawn, 20);
        EXPECT_GT(grayDrawn, 20);
    }
}

TEST(BitmapFiles, GrayPatternHasWhiteAtOddColumnAndRow) {
    Indexed p = ReadBmp("whgray_ptn.bmp", 24, 24);
    ASSERT_EQ(p.pixels.size(), 576u);
    for (int y = 0; y < 24; y++)
        for (int x = 0; x < 24; x++)
            EXPECT_EQ(p.At(x, y), (x % 2 == 1 && y % 2 == 1) ? kWhite : kLightGray)
                << x << "," << y;
}

TEST(BitmapFiles, LogoIsWhiteScriptWithBlackShadowOnLightGray) {
    Indexed p = ReadBmp("nuv_logo.bmp", 64, 32);
    ASSERT_EQ(p.pixels.size(), 64u * 32u);
    int white = 0, black = 0;
    for (int v : p.pixels) {
        EXPECT_TRUE(v == kWhite || v == kBlack || v == kLightGray);
        // A comparison adds 1 or 0, so these lines count pixels.
        white += v == kWhite;
        black += v == kBlack;
    }
    EXPECT_GT(white, 100);
    EXPECT_GT(black, 50);
    EXPECT_EQ(p.At(0, 0), kLightGray);
}

TEST(BitmapFiles, IconIsOneOpaque32By32FourBitImage) {
    std::vector<uint8_t> b = ReadBuilt("icon_1.ico");
    // A row of 32 pixels takes 16 bytes at four bits each and 4 bytes in the one-bit mask. That
    // makes 512 and 128 bytes, and 766 for the whole file.
    const int xorBytes = 16 * 32, andBytes = 4 * 32;
    ASSERT_EQ(b.size(), 6u + 16 + 40 + 64 + xorBytes + andBytes);
    EXPECT_EQ(U16(b, 0), 0);
    EXPECT_EQ(U16(b, 2), 1); // an icon
    EXPECT_EQ(U16(b, 4), 1); // one image
    EXPECT_EQ(b[6], 32);
    EXPECT_EQ(b[7], 32);
    EXPECT_EQ(b[8], 16); // colours
    EXPECT_EQ(U32(b, 14), (uint32_t)(40 + 64 + xorBytes + andBytes));
    // The image must start right after the 6-byte header and one 16-byte directory entry, because
    // the reads below use 22 as a fixed offset.
    ASSERT_EQ(U32(b, 18), 22u);
    Indexed p = CheckDib(b, 22, 32, 32, 64); // the height counts the AND mask too
    ASSERT_EQ(p.pixels.size(), 1024u);
    for (int i = 0; i < andBytes; i++)
        EXPECT_EQ(b[22 + 40 + 64 + xorBytes + i], 0) << "mask byte " << i;
    // A raised light gray square: white top and left, dark gray right and bottom, blue digits.
    for (int i = 2; i < 30; i++) {
        // The range 2 to 29 leaves out the corners, where light and dark edges meet.
        EXPECT_EQ(p.At(i, 0), kWhite);
        EXPECT_EQ(p.At(0, i), kWhite);
        EXPECT_EQ(p.At(31, i), kDarkGray);
        EXPECT_EQ(p.At(i, 31), kDarkGray);
    }
    int blue = 0;
    for (int v : p.pixels)
        blue += v == kBlue;
    EXPECT_GT(blue, 40);
}

} // namespace
