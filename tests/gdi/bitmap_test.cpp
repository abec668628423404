// Bitmaps, DIB decoding, block transfers with their clipping, icons and PNG snapshots.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "gdi/bitmaps_private.h"
#include "gdi_fixture.h"
#include "kernel/resource.h"

namespace {

// The 16 colours of the standard palette, written out independently of the code under test.
const uint32_t kStd16[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                             0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                             0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};

void Put32(std::vector<uint8_t>& b, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Put16(std::vector<uint8_t>& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// A 40-byte info header, then the standard 16-colour table.
void PutInfo4(std::vector<uint8_t>& b, int w, int h) {
    Put32(b, 40);
    Put32(b, w);
    Put32(b, h);
    Put16(b, 1);
    Put16(b, 4);
    for (int i = 0; i < 6; ++i)
        Put32(b, 0);
    for (uint32_t c : kStd16) {
        b.push_back(c & 0xFF);
        b.push_back((c >> 8) & 0xFF);
        b.push_back((c >> 16) & 0xFF);
        b.push_back(0);
    }
}

// 4-bit rows, bottom row first, each padded to 4 bytes; index(x, y) gives the palette entry.
template <typename F> void PutRows4(std::vector<uint8_t>& b, int w, int h, F index) {
    int stride = ((w * 4 + 31) / 32) * 4;
    for (int y = h - 1; y >= 0; --y) {
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < w; ++x)
            row[x / 2] |= index(x, y) << (x % 2 ? 0 : 4);
        b.insert(b.end(), row.begin(), row.end());
    }
}

// A BMP file: 16 x 2, top row indices 0..15, bottom row 15..0, its header saying `height`.
std::vector<uint8_t> TestBmp(int height = 2) {
    std::vector<uint8_t> b{'B', 'M'};
    Put32(b, 0); // file size, not relied on
    Put32(b, 0);
    Put32(b, 14 + 40 + 64);
    PutInfo4(b, 16, height);
    PutRows4(b, 16, 2, [](int x, int y) { return y == 0 ? x : 15 - x; });
    return b;
}

// A BITMAPINFO of a 4-bit DIB with the standard colours.
struct Info4 {
    BITMAPINFOHEADER h;
    RGBQUAD colors[16];
};
Info4 MakeInfo4(int w, int h) {
    Info4 info{};
    info.h.biSize = 40;
    info.h.biWidth = w;
    info.h.biHeight = h;
    info.h.biPlanes = 1;
    info.h.biBitCount = 4;
    for (int i = 0; i < 16; ++i)
        info.colors[i] = RGBQUAD{static_cast<BYTE>(kStd16[i]), static_cast<BYTE>(kStd16[i] >> 8),
                                 static_cast<BYTE>(kStd16[i] >> 16), 0};
    return info;
}

// An ICO image: 4-bit colours from `index`, mask bits from `masked`.
template <typename F, typename M> std::vector<uint8_t> IconImageBytes(int size, F index, M masked) {
    std::vector<uint8_t> b;
    PutInfo4(b, size, size * 2);
    PutRows4(b, size, size, index);
    int stride = ((size + 31) / 32) * 4;
    for (int y = size - 1; y >= 0; --y) {
        std::vector<uint8_t> row(stride, 0);
        for (int x = 0; x < size; ++x)
            if (masked(x, y)) row[x / 8] |= 0x80 >> (x % 8);
        b.insert(b.end(), row.begin(), row.end());
    }
    return b;
}

// An ICO file of two images, a 16 x 16 first and the 32 x 32 one the loader should pick.
std::vector<uint8_t> TestIco() {
    auto small = IconImageBytes(
        16, [](int, int) { return 9; }, [](int, int) { return false; });
    // 32 x 32: left half blue opaque; right half masked, black (keeps the screen) except
    // column 31, which is white under the mask (inverts the screen).
    auto big = IconImageBytes(
        32, [](int x, int) { return x < 16    ? 12
                                    : x == 31 ? 15
                                              : 0; },
        [](int x, int) { return x >= 16; });
    std::vector<uint8_t> f;
    Put16(f, 0);
    Put16(f, 1);
    Put16(f, 2);
    auto entry = [&](int size, size_t bytes, size_t offset) {
        f.push_back(static_cast<uint8_t>(size));
        f.push_back(static_cast<uint8_t>(size));
        f.push_back(16);
        f.push_back(0);
        Put16(f, 1);
        Put16(f, 4);
        Put32(f, static_cast<uint32_t>(bytes));
        Put32(f, static_cast<uint32_t>(offset));
    };
    entry(16, small.size(), 6 + 32);
    entry(32, big.size(), 6 + 32 + small.size());
    f.insert(f.end(), small.begin(), small.end());
    f.insert(f.end(), big.begin(), big.end());
    return f;
}

const HINSTANCE kTestInstance = 0x5A5;

} // namespace

class BitmapTest : public GdiFixture {
  protected:
    HDC mem = 0;
    HBITMAP bmp = 0;
    HGDIOBJ oldBmp = 0;

    // A memory DC holding a 4 x 4 colour bitmap:
    //   K W R N
    //   B Y L G
    //   R R R R
    //   N N N N
    void MakeSource() {
        mem = CreateCompatibleDC(dc);
        bmp = CreateCompatibleBitmap(dc, 4, 4);
        oldBmp = SelectObject(mem, bmp);
        const COLORREF c[4][4] = {
            {RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 255, 0)},
            {RGB(0, 0, 255), RGB(255, 255, 0), RGB(192, 192, 192), RGB(128, 128, 128)},
            {RGB(255, 0, 0), RGB(255, 0, 0), RGB(255, 0, 0), RGB(255, 0, 0)},
            {RGB(0, 255, 0), RGB(0, 255, 0), RGB(0, 255, 0), RGB(0, 255, 0)}};
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 4; ++x)
                SetPixel(mem, x, y, c[y][x]);
    }
    void TearDown() override {
        if (mem) {
            SelectObject(mem, oldBmp);
            DeleteDC(mem);
            DeleteObject(bmp);
        }
        GdiFixture::TearDown();
    }
};

TEST_F(BitmapTest, BitBltClipsAtTheSourceAndTheDestination) {
    MakeSource();
    // Source edge: only the 2 x 2 corner from (2, 2) exists.
    BitBlt(dc, 1, 1, 6, 6, mem, 2, 2, SRCCOPY);
    // Destination edge: the part left of and above the DC falls away.
    BitBlt(dc, -2, -1, 4, 4, mem, 0, 0, SRCCOPY);
    // A source start left of the bitmap: column 0 of the destination keeps its pixels.
    BitBlt(dc, 8, 0, 4, 4, mem, -1, 0, SRCCOPY);
    EXPECT_EQ(Picture(0, 0, 13, 5), Rows({"LG.......KWR.", "RRR......BYL.", "NNN......RRR.",
                                          ".........NNN.", "............."}));
}

TEST_F(BitmapTest, BitBltKeepsToTheTargetClip) {
    MakeSource();
    Region clip(RECT{0, 0, 24, 16});
    clip.Subtract(RECT{1, 0, 2, 16});
    DcTarget t;
    t.surface = &surface;
    t.originX = 2;
    t.originY = 1;
    t.clip = clip;
    HDC win = GdiCreateTargetDC(t);
    BitBlt(win, -2, -1, 4, 4, mem, 0, 0, SRCCOPY);
    GdiDeleteTargetDC(win);
    EXPECT_EQ(Picture(0, 0, 5, 5), Rows({"K.RN.", "B.LG.", "R.RR.", "N.NN.", "....."}));
}

TEST_F(BitmapTest, StretchBltDoublesAndMirrors) {
    MakeSource();
    StretchBlt(dc, 0, 0, 4, 4, mem, 0, 0, 2, 2, SRCCOPY);
    StretchBlt(dc, 8, 0, 4, 1, mem, 3, 0, -4, 1, SRCCOPY); // columns 3 down to 0
    EXPECT_EQ(Picture(0, 0, 13, 5), Rows({"KKWW....NRWK.", "KKWW.........", "BBYY.........",
                                          "BBYY.........", "............."}));
    // A huge destination costs only its visible part: here the middle of source column 2.
    StretchBlt(dc, -1000000, 10, 2000000, 1, mem, 0, 0, 4, 1, SRCCOPY);
    EXPECT_EQ(Picture(0, 10, 24, 11), std::string(24, 'R') + "\n");
}

TEST_F(BitmapTest, RasterOperations) {
    mem = CreateCompatibleDC(dc);
    bmp = CreateCompatibleBitmap(dc, 1, 1);
    oldBmp = SelectObject(mem, bmp);
    const uint32_t s = 0xF0A00F, d = kBack, m = 0xFFFFFF;
    SetPixel(mem, 0, 0, ColorrefFromPixel(s));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HGDIOBJ oldBrush = SelectObject(dc, red);
    struct Case {
        DWORD rop;
        uint32_t want;
    };
    const Case cases[] = {
        {SRCCOPY, s},         {SRCAND, s & d},       {SRCPAINT, s | d},   {SRCINVERT, s ^ d},
        {NOTSRCCOPY, ~s & m}, {DSTINVERT, ~d & m},   {PATCOPY, 0xFF0000}, {PATINVERT, 0xFF0000 ^ d},
        {BLACKNESS, 0},       {WHITENESS, 0xFFFFFF},
    };
    for (const Case& c : cases) {
        surface.Resize(surface.width, surface.height, kBack);
        BitBlt(dc, 3, 2, 1, 1, mem, 0, 0, c.rop);
        EXPECT_EQ(surface.At(3, 2), c.want) << std::hex << c.rop;
        EXPECT_EQ(ChangedPixels(), c.want != d ? 1 : 0);
    }
    PatBlt(dc, 0, 0, 2, 1, PATCOPY);
    EXPECT_EQ(surface.At(1, 0), 0xFF0000u);
    SelectObject(dc, oldBrush);
    DeleteObject(red);
}

// Between mono and colour bitmaps the background colour decides: it becomes white going to mono,
// and white comes back as the destination's background colour, black as its text colour.
TEST_F(BitmapTest, MonoConversions) {
    MakeSource();
    HDC monoDc = CreateCompatibleDC(dc);
    HBITMAP mono = CreateCompatibleBitmap(monoDc, 4, 1); // a fresh memory DC's device is mono
    BITMAP info{};
    ASSERT_EQ(GetObject(mono, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, 1);
    HGDIOBJ old = SelectObject(monoDc, mono);
    SetBkColor(mem, RGB(255, 0, 0));
    BitBlt(monoDc, 0, 0, 4, 1, mem, 0, 2 - 2, SRCCOPY); // K W R N
    SetTextColor(dc, RGB(0, 0, 255));
    SetBkColor(dc, RGB(255, 255, 0));
    BitBlt(dc, 0, 0, 4, 1, monoDc, 0, 0, SRCCOPY);
    EXPECT_EQ(Picture(0, 0, 4, 1), "BBYB\n");
    SelectObject(monoDc, old);
    DeleteDC(monoDc);
    DeleteObject(mono);
}

TEST_F(BitmapTest, FourBitDibDecodesToTheStandardColours) {
    std::vector<uint8_t> file = TestBmp();
    // Through CreateDIBitmap with a BITMAPINFO and a colour table.
    Info4 info = MakeInfo4(16, 2);
    HBITMAP dib = CreateDIBitmap(dc, &info.h, CBM_INIT, file.data() + 14 + 40 + 64,
                                 reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS);
    // And from a BMP file in the resources, found without regard to case.
    ResEntry entries[] = {{RES_BITMAP, "TEST_BMP", 0, file.data(), file.size()},
                          {RES_BITMAP, "SHORT_BMP", 0, file.data(), file.size() - 1}};
    ResourceModule module{entries, 2, nullptr, 0};
    ResBindModule(kTestInstance, &module);
    HBITMAP loaded = LoadBitmap(kTestInstance, "Test_Bmp");
    for (HBITMAP b : {dib, loaded}) {
        ASSERT_NE(b, 0);
        const Surface* s = GdiBitmapSurface(b);
        ASSERT_EQ(s->width, 16);
        ASSERT_EQ(s->height, 2);
        for (int x = 0; x < 16; ++x) {
            EXPECT_EQ(s->At(x, 0), kStd16[x]) << x;
            EXPECT_EQ(s->At(x, 1), kStd16[15 - x]) << x;
        }
        BITMAP bm{};
        EXPECT_EQ(GetObject(b, sizeof bm, &bm), static_cast<int>(sizeof bm));
        EXPECT_EQ(bm.bmWidth, 16);
        EXPECT_EQ(bm.bmHeight, 2);
        EXPECT_EQ(bm.bmPlanes, 1);
        DeleteObject(b);
    }
    EXPECT_EQ(LoadBitmap(kTestInstance, "SHORT_BMP"), 0) << "a truncated file is refused";
    EXPECT_EQ(LoadBitmap(kTestInstance, "MISSING"), 0);
}

// Heights that give no rows are refused, wherever they come from: the most negative one (its
// rows cannot be counted as an int; the fuzzer found a file with it) and a negative one where
// rows are never stored top-down. A top-down DIB still decodes.
TEST_F(BitmapTest, HeightsThatGiveNoRowsAreRefused) {
    const int kMost = -2147483647 - 1;
    for (int height : {kMost, 0}) {
        std::vector<uint8_t> file = TestBmp(height);
        Surface s;
        EXPECT_FALSE(DecodeBmpFile(file.data(), file.size(), &s, nullptr)) << height;
    }
    std::vector<uint8_t> topDown = TestBmp(-2);
    Surface s;
    ASSERT_TRUE(DecodeBmpFile(topDown.data(), topDown.size(), &s, nullptr));
    EXPECT_EQ(s.height, 2);
    EXPECT_EQ(s.At(0, 1), kStd16[0]) << "the first row stored is the top one";

    Info4 info = MakeInfo4(16, 2);
    BITMAPINFOHEADER header = info.h;
    const std::vector<uint8_t> bits(64, 0);
    struct Case {
        int headerHeight, infoHeight;
    };
    for (Case c : {Case{kMost, 2}, Case{2, kMost}}) {
        header.biHeight = c.headerHeight;
        info.h.biHeight = c.infoHeight;
        EXPECT_EQ(CreateDIBitmap(dc, &header, CBM_INIT, bits.data(),
                                 reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS),
                  0)
            << c.headerHeight << " " << c.infoHeight;
    }
    EXPECT_EQ(CreateBitmap(16, -2, 1, 1, nullptr), 0);
    EXPECT_EQ(CreateCompatibleBitmap(dc, 16, -2), 0);
    EXPECT_EQ(CreateBitmap(16, kMost, 1, 1, nullptr), 0);
}

TEST_F(BitmapTest, IconResourcePicksThe32x32ImageAndHonoursItsMask) {
    surface.Resize(40, 34, kBack);
    Attach(0, 0, RECT{0, 0, 40, 34});
    std::vector<uint8_t> ico = TestIco();
    ResEntry entries[] = {{RES_ICON, "CLOCK", 0, ico.data(), ico.size()}};
    ResourceModule module{entries, 1, nullptr, 0};
    ResBindModule(kTestInstance, &module);
    HICON icon = LoadIcon(kTestInstance, "clock");
    ASSERT_NE(icon, 0);
    EXPECT_EQ(LoadIcon(kTestInstance, "CLOCK"), icon) << "resource icons are shared";
    const IconImage* img = GdiIconImage(icon);
    ASSERT_EQ(img->color.width, 32);
    DrawIcon(dc, 2, 1, icon);
    EXPECT_EQ(surface.At(2, 1), 0x0000FFu) << "opaque blue";
    EXPECT_EQ(surface.At(17, 32), 0x0000FFu);
    EXPECT_EQ(surface.At(18, 1), kBack) << "masked black keeps the screen";
    EXPECT_EQ(surface.At(33, 5), kBack ^ 0xFFFFFFu) << "masked white inverts it";
    EXPECT_EQ(surface.At(34, 5), kBack) << "right of the icon";
    EXPECT_EQ(surface.At(2, 33), kBack) << "below the icon";
}

TEST_F(BitmapTest, StockIconsAreDrawnThroughTheirMasks) {
    surface.Resize(40, 40, kBack);
    Attach(0, 0, RECT{0, 0, 40, 40});
    for (LPCSTR id : {IDI_APPLICATION, IDI_HAND, IDI_QUESTION, IDI_EXCLAMATION, IDI_ASTERISK}) {
        HICON icon = LoadIcon(0, id);
        ASSERT_NE(icon, 0);
        EXPECT_EQ(LoadIcon(0, id), icon);
        const IconImage* img = GdiIconImage(icon);
        ASSERT_EQ(img->color.width, 32);
        ASSERT_EQ(img->color.height, 32);
        EXPECT_TRUE(img->transparent[0]) << "the corners show what is beneath";
    }
    HICON hand = LoadIcon(0, IDI_HAND);
    DrawIcon(dc, 4, 4, hand);
    EXPECT_EQ(surface.At(4, 4), kBack);
    EXPECT_EQ(surface.At(4 + 15, 4 + 15), 0xFFFFFFu) << "the white cross at the centre";
    EXPECT_EQ(surface.At(4 + 15, 4 + 3), 0xFF0000u) << "the red disc";
    EXPECT_EQ(LoadIcon(0, MAKEINTRESOURCE(1)), 0);
}

TEST(PngTest, WrittenFileReadsBackWithTheSamePixels) {
    Surface s(5, 3, 0x102030);
    s.Row(0)[0] = 0xFF0000;
    s.Row(1)[2] = 0x00FF00;
    s.Row(2)[4] = 0x0000FF;
    s.Row(2)[1] = 0xFFFFFF;
    std::string path = std::string(MIREVO_BINARY_DIR) + "/gdi_png_roundtrip.png";
    ASSERT_TRUE(WriteSurfacePng(s, path.c_str()));
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
    image.format = PNG_FORMAT_RGB;
    ASSERT_EQ(image.width, 5u);
    ASSERT_EQ(image.height, 3u);
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const uint8_t* p = &rgb[(y * 5 + x) * 3];
            EXPECT_EQ(static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]), s.At(x, y));
        }
    std::remove(path.c_str());
    EXPECT_FALSE(WriteSurfacePng(s, "/nonexistent-folder/x.png"));
}

// Scrolling: a blit within one surface reads the source as it was before the move.
TEST_F(BitmapTest, OverlappingBlitOnOneSurface) {
    for (int x = 0; x < 6; ++x)
        SetPixel(dc, x, 0, x % 2 ? RGB(255, 0, 0) : RGB(0, 0, 255));
    BitBlt(dc, 2, 0, 6, 1, dc, 0, 0, SRCCOPY);
    EXPECT_EQ(Picture(0, 0, 9, 1), "BRBRBRBR.\n");
    BitBlt(dc, 1, 0, 6, 1, dc, 0, 0, NOTSRCCOPY); // not a plain copy: the pixel path
    EXPECT_EQ(surface.At(1, 0), 0xFFFF00u) << "inverted blue";
    EXPECT_EQ(surface.At(2, 0), 0x00FFFFu) << "inverted red, read before it was overwritten";
    EXPECT_EQ(surface.At(6, 0), 0x00FFFFu);
}

// The program's own pictures, as its build makes them, decode to exactly their text pixel maps.
namespace {

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            bytes.insert(bytes.end(), buf, buf + n);
        std::fclose(f);
    }
    return bytes;
}

// The map's rows as colours: "colour <char> <index> ..." lines give the palette index of each
// character, the rows follow the line "pixels".
std::vector<std::vector<uint32_t>> PixelMap(const std::string& path) {
    std::vector<std::vector<uint32_t>> rows;
    std::map<char, int> index;
    FILE* f = std::fopen(path.c_str(), "r");
    if (!f) return rows;
    char line[512];
    bool pixels = false;
    while (std::fgets(line, sizeof line, f)) {
        std::string s(line);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        if (s.empty() || s[0] == '#') continue;
        if (!pixels && s.rfind("colour ", 0) == 0 && s.size() > 9) {
            index[s[7]] = std::atoi(s.c_str() + 9);
        } else if (s == "pixels") {
            pixels = true;
        } else if (s == "end") {
            break;
        } else if (pixels) {
            std::vector<uint32_t> row;
            for (char c : s)
                row.push_back(index.count(c) ? kStd16[index[c]] : 0xDEADBEEF);
            rows.push_back(row);
        }
    }
    std::fclose(f);
    return rows;
}

} // namespace

TEST(ProgramPicturesTest, BuiltBitmapsAndIconDecodeToTheirPixelMaps) {
    const std::string built = std::string(MIREVO_BINARY_DIR) + "/generated/bitmaps/";
    const std::string maps = std::string(MIREVO_SOURCE_DIR) + "/resources/bitmaps/";
    std::vector<uint8_t> pattern = ReadFile(built + "whgray_ptn.bmp");
    if (pattern.empty()) GTEST_SKIP() << "the program's bitmaps are not built in this folder";
    std::vector<uint8_t> exitUp = ReadFile(built + "si_exit_up.bmp");
    std::vector<uint8_t> logo = ReadFile(built + "nuv_logo.bmp");
    std::vector<uint8_t> icon = ReadFile(built + "icon_1.ico");
    ResEntry entries[] = {{RES_BITMAP, "WHGRAY_PTN", 0, pattern.data(), pattern.size()},
                          {RES_BITMAP, "SI_EXIT_UP", 0, exitUp.data(), exitUp.size()},
                          {RES_BITMAP, "NUV_LOGO", 0, logo.data(), logo.size()},
                          {RES_ICON, "ICON_1", 0, icon.data(), icon.size()}};
    ResourceModule module{entries, 4, nullptr, 0};
    ResBindModule(kTestInstance, &module);
    struct Case {
        const char* name;
        const char* map;
    };
    for (Case c : {Case{"WHGRAY_PTN", "whgray_ptn.txt"}, Case{"SI_Exit_UP", "si_exit.txt"},
                   Case{"NUV_LOGO", "nuv_logo.txt"}}) {
        auto want = PixelMap(maps + c.map);
        ASSERT_FALSE(want.empty()) << c.map;
        HBITMAP b = LoadBitmap(kTestInstance, c.name);
        ASSERT_NE(b, 0) << c.name;
        const Surface* s = GdiBitmapSurface(b);
        ASSERT_EQ(s->height, static_cast<int>(want.size())) << c.name;
        for (int y = 0; y < s->height; ++y) {
            ASSERT_EQ(s->width, static_cast<int>(want[y].size())) << c.name;
            for (int x = 0; x < s->width; ++x)
                ASSERT_EQ(s->At(x, y), want[y][x]) << c.name << " at " << x << "," << y;
        }
        DeleteObject(b);
    }
    auto want = PixelMap(maps + "icon_1.txt");
    HICON i = LoadIcon(kTestInstance, "ICON_1");
    ASSERT_NE(i, 0);
    const IconImage* img = GdiIconImage(i);
    ASSERT_EQ(img->color.width, 32);
    ASSERT_EQ(want.size(), 32u);
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x) {
            ASSERT_EQ(img->color.At(x, y), want[y][x]) << x << "," << y;
            ASSERT_FALSE(img->transparent[y * 32 + x]) << "every pixel of the icon is opaque";
        }
}
