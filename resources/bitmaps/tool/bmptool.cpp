// bmptool: turns the text pixel maps of resources/bitmaps/ into 4-bit BMP and ICO files, draws a
// contact sheet PNG of built files for review, and turns a built icon into the PNG files of the
// desktop's icon theme. A build-time host tool; the map format is described in
// resources/bitmaps/README.md.
//
//   bmptool button <map.txt> <outdir>    -> <name>_up.bmp, <name>_down.bmp, <name>_gray.bmp
//   bmptool bitmap <map.txt> <out.bmp>
//   bmptool icon   <map.txt> <out.ico>
//   bmptool sheet  <out.png> <scale> <file.bmp|file.ico|/> ...   ("/" starts a new row)
//   bmptool png    <file.bmp|file.ico> <out.png> <scale>          (each pixel as scale x scale)
#include <png.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The standard 16-colour palette, in palette order.
const uint8_t kPalette[16][3] = {
    {0, 0, 0},     {128, 0, 0},     {0, 128, 0},     {128, 128, 0},   {0, 0, 128}, {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},     {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255},   {0, 255, 255},   {255, 255, 255},
};
const int kLightGray = 7;
const int kDarkGray = 8;

struct Picture {
    std::string name;
    int width = 0, height = 0;
    std::vector<uint8_t> index; // row-major, top row first
    std::vector<uint8_t> gray;  // the _GRAY form of every pixel (light or dark gray)
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", where.c_str(), what.c_str());
    std::exit(1);
}

// Reads a pixel map: "picture NAME W H", "colour C INDEX GRAY NAME...", "pixels", H rows, "end".
Picture ReadMap(const std::string& path) {
    std::ifstream in(path);
    if (!in) Fail(path, "cannot open");
    Picture pic;
    int colourOf[256], grayOf[256];
    for (int i = 0; i < 256; i++)
        colourOf[i] = grayOf[i] = -1;
    std::string line;
    int lineNo = 0;
    bool inPixels = false, ended = false;
    int row = 0;
    while (std::getline(in, line)) {
        lineNo++;
        std::string where = path + ":" + std::to_string(lineNo);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (inPixels) {
            if (line == "end") {
                inPixels = false;
                ended = true;
                continue;
            }
            if (row >= pic.height) Fail(where, "more rows than the picture's height");
            if ((int)line.size() != pic.width)
                Fail(where, "row is " + std::to_string(line.size()) + " pixels, not " +
                                std::to_string(pic.width));
            for (int x = 0; x < pic.width; x++) {
                unsigned char c = line[x];
                if (colourOf[c] < 0)
                    Fail(where, std::string("colour '") + (char)c + "' not in legend");
                pic.index[row * pic.width + x] = (uint8_t)colourOf[c];
                pic.gray[row * pic.width + x] = (uint8_t)grayOf[c];
            }
            row++;
            continue;
        }
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string keyword;
        words >> keyword;
        if (keyword == "picture") {
            words >> pic.name >> pic.width >> pic.height;
            if (pic.name.empty() || pic.width <= 0 || pic.height <= 0 || pic.width > 256 ||
                pic.height > 256)
                Fail(where, "expected: picture NAME WIDTH HEIGHT");
            pic.index.assign(pic.width * pic.height, 0);
            pic.gray.assign(pic.width * pic.height, kLightGray);
        } else if (keyword == "colour") {
            std::string c;
            int index = -1, gray = -1;
            words >> c >> index >> gray;
            if (c.size() != 1 || index < 0 || index > 15)
                Fail(where, "expected: colour C INDEX GRAY NAME");
            if (gray != kLightGray && gray != kDarkGray)
                Fail(where, "the gray form of a colour is 7 (light gray) or 8 (dark gray)");
            colourOf[(unsigned char)c[0]] = index;
            grayOf[(unsigned char)c[0]] = gray;
        } else if (keyword == "pixels") {
            if (pic.width == 0) Fail(where, "pixels before picture");
            inPixels = true;
        } else {
            Fail(where, "unknown line '" + keyword + "'");
        }
    }
    if (!ended || row != pic.height) Fail(path, "picture is not complete (rows or 'end' missing)");
    return pic;
}

void Put16(std::vector<uint8_t>& b, unsigned v) {
    b.push_back(v & 0xFF);
    b.push_back((v >> 8) & 0xFF);
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}

// BITMAPINFOHEADER + palette + 4-bit rows (bottom-up, padded to 4 bytes); `heightField` is the
// header's height (twice the picture's in an icon, which adds the AND mask).
void PutDib(std::vector<uint8_t>& b, const Picture& p, const std::vector<uint8_t>& pixels,
            int heightField, uint32_t extraImageBytes) {
    int rowBytes = ((p.width * 4 + 31) / 32) * 4;
    Put32(b, 40);
    Put32(b, p.width);
    Put32(b, heightField);
    Put16(b, 1);
    Put16(b, 4);
    Put32(b, 0);
    Put32(b, rowBytes * p.height + extraImageBytes);
    Put32(b, 0);
    Put32(b, 0);
    Put32(b, 16);
    Put32(b, 0);
    for (auto& c : kPalette) {
        b.push_back(c[2]);
        b.push_back(c[1]);
        b.push_back(c[0]);
        b.push_back(0);
    }
    for (int y = p.height - 1; y >= 0; y--) {
        std::vector<uint8_t> row(rowBytes, 0);
        for (int x = 0; x < p.width; x++) {
            uint8_t v = pixels[y * p.width + x] & 0x0F;
            row[x / 2] |= (x % 2 == 0) ? (uint8_t)(v << 4) : v;
        }
        b.insert(b.end(), row.begin(), row.end());
    }
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0)
        Fail(path, "cannot write");
}

void WriteBmp(const std::string& path, const Picture& p, const std::vector<uint8_t>& pixels) {
    std::vector<uint8_t> dib;
    PutDib(dib, p, pixels, p.height, 0);
    std::vector<uint8_t> file;
    file.push_back('B');
    file.push_back('M');
    Put32(file, 14 + dib.size());
    Put32(file, 0);
    Put32(file, 14 + 40 + 64);
    file.insert(file.end(), dib.begin(), dib.end());
    WriteFile(path, file);
}

// An icon file with one 4-bit image and an AND mask of zeros (every pixel opaque).
void WriteIco(const std::string& path, const Picture& p) {
    int maskRow = ((p.width + 31) / 32) * 4;
    uint32_t maskBytes = maskRow * p.height;
    std::vector<uint8_t> dib;
    PutDib(dib, p, p.index, p.height * 2, maskBytes);
    dib.insert(dib.end(), maskBytes, 0);
    std::vector<uint8_t> file;
    Put16(file, 0); // reserved
    Put16(file, 1); // type: icon
    Put16(file, 1); // one image
    file.push_back((uint8_t)p.width);
    file.push_back((uint8_t)p.height);
    file.push_back(16); // colours
    file.push_back(0);
    Put16(file, 1); // planes
    Put16(file, 4); // bits per pixel
    Put32(file, dib.size());
    Put32(file, 6 + 16);
    file.insert(file.end(), dib.begin(), dib.end());
    WriteFile(path, file);
}

std::string Lower(std::string s) {
    for (auto& c : s)
        c = (char)std::tolower((unsigned char)c);
    return s;
}

// The _DOWN form: the _UP picture one pixel right and down, light gray coming in at the top and
// left. The _GRAY form: every pixel replaced by its legend's gray.
void BuildButton(const std::string& mapPath, const std::string& outDir) {
    Picture p = ReadMap(mapPath);
    std::vector<uint8_t> down(p.index.size(), kLightGray);
    for (int y = 1; y < p.height; y++)
        for (int x = 1; x < p.width; x++)
            down[y * p.width + x] = p.index[(y - 1) * p.width + x - 1];
    std::string base = outDir + "/" + Lower(p.name);
    WriteBmp(base + "_up.bmp", p, p.index);
    WriteBmp(base + "_down.bmp", p, down);
    WriteBmp(base + "_gray.bmp", p, p.gray);
}

// ---- Contact sheet --------------------------------------------------------------------------

struct Image {
    int width = 0, height = 0;
    std::vector<uint32_t> rgb;
    std::vector<uint8_t> clear; // an icon's AND mask: 1 where the pixel is transparent
};

std::vector<uint8_t> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) Fail(path, "cannot open");
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
}
uint32_t Get32(const std::vector<uint8_t>& b, size_t at) {
    if (at + 4 > b.size()) return 0;
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | ((uint32_t)b[at + 3] << 24);
}

// Decodes a 4-bit DIB at `at` (header, palette, rows), `rows` rows of it.
Image DecodeDib(const std::string& path, const std::vector<uint8_t>& b, size_t at, bool icon) {
    Image img;
    img.width = (int)Get32(b, at + 4);
    int height = (int)Get32(b, at + 8);
    if (icon) height /= 2;
    img.height = height;
    unsigned bits = b.size() > at + 15 ? (b[at + 14] | (b[at + 15] << 8)) : 0;
    if (bits != 4 || img.width <= 0 || img.height <= 0 || img.width > 1024 || img.height > 1024)
        Fail(path, "not a 4-bit bitmap");
    size_t palette = at + 40, pixels = palette + 64;
    int rowBytes = ((img.width * 4 + 31) / 32) * 4;
    if (pixels + (size_t)rowBytes * img.height > b.size()) Fail(path, "truncated bitmap");
    img.rgb.resize(img.width * img.height);
    for (int y = 0; y < img.height; y++) {
        const uint8_t* row = &b[pixels + (size_t)(img.height - 1 - y) * rowBytes];
        for (int x = 0; x < img.width; x++) {
            int v = (x % 2 == 0) ? row[x / 2] >> 4 : row[x / 2] & 0x0F;
            const uint8_t* q = &b[palette + v * 4];
            img.rgb[y * img.width + x] = (q[2] << 16) | (q[1] << 8) | q[0];
        }
    }
    img.clear.assign(img.rgb.size(), 0);
    if (icon) {
        size_t mask = pixels + (size_t)rowBytes * img.height;
        int maskRow = ((img.width + 31) / 32) * 4;
        if (mask + (size_t)maskRow * img.height > b.size()) Fail(path, "truncated icon mask");
        for (int y = 0; y < img.height; y++) {
            const uint8_t* row = &b[mask + (size_t)(img.height - 1 - y) * maskRow];
            for (int x = 0; x < img.width; x++)
                img.clear[y * img.width + x] = (row[x / 8] >> (7 - x % 8)) & 1;
        }
    }
    return img;
}

Image ReadPicture(const std::string& path) {
    std::vector<uint8_t> b = ReadAll(path);
    if (b.size() > 14 && b[0] == 'B' && b[1] == 'M') return DecodeDib(path, b, 14, false);
    if (b.size() > 22 && b[2] == 1 && b[4] >= 1) return DecodeDib(path, b, Get32(b, 18), true);
    Fail(path, "neither a BMP nor an ICO file");
}

// Encodes 0xRRGGBB pixels as an 8-bit PNG file: RGB, or RGBA when `clear` marks transparent ones.
void WritePng(const std::string& out, const int width, const int height,
              const std::vector<uint32_t>& sheet, const std::vector<uint8_t>* clear = nullptr) {
    FILE* f = std::fopen(out.c_str(), "wb");
    if (!f) Fail(out, "cannot write");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) Fail(out, "PNG encoding failed");
    png_init_io(png, f);
    const int channels = clear ? 4 : 3;
    png_set_IHDR(png, info, width, height, 8, clear ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<uint8_t> line(width * channels);
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            size_t at = (size_t)y * width + x;
            uint32_t p = sheet[at];
            uint8_t* o = &line[x * channels];
            o[0] = p >> 16;
            o[1] = (p >> 8) & 0xFF;
            o[2] = p & 0xFF;
            if (clear) o[3] = (*clear)[at] ? 0 : 255;
        }
        png_write_row(png, line.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(f) != 0) Fail(out, "cannot write");
}

// The picture at a whole multiple of its size, each pixel a square block: no smoothing.
Image Scaled(const Image& img, int scale) {
    Image out;
    out.width = img.width * scale;
    out.height = img.height * scale;
    out.rgb.resize((size_t)out.width * out.height);
    out.clear.resize(out.rgb.size());
    for (int y = 0; y < out.height; y++)
        for (int x = 0; x < out.width; x++) {
            size_t from = (size_t)(y / scale) * img.width + x / scale;
            out.rgb[(size_t)y * out.width + x] = img.rgb[from];
            out.clear[(size_t)y * out.width + x] = img.clear[from];
        }
    return out;
}

void WriteSheet(const std::string& out, int scale, const std::vector<std::string>& items) {
    const int gap = 8;
    const uint32_t backdrop = 0x304860; // a blue that none of the pictures stands on
    std::vector<std::vector<Image>> rows(1);
    for (auto& item : items) {
        if (item == "/")
            rows.emplace_back();
        else
            rows.back().push_back(Scaled(ReadPicture(item), scale));
    }
    int width = gap, height = gap;
    for (auto& r : rows) {
        int w = gap, h = 0;
        for (auto& img : r) {
            w += img.width + gap;
            if (img.height > h) h = img.height;
        }
        if (w > width) width = w;
        height += h + gap;
    }
    std::vector<uint32_t> sheet((size_t)width * height, backdrop);
    int top = gap;
    for (auto& r : rows) {
        int left = gap, h = 0;
        for (auto& img : r) {
            for (int y = 0; y < img.height; y++)
                for (int x = 0; x < img.width; x++)
                    sheet[(size_t)(top + y) * width + left + x] =
                        img.rgb[(size_t)y * img.width + x];
            left += img.width + gap;
            if (img.height > h) h = img.height;
        }
        top += h + gap;
    }
    WritePng(out, width, height, sheet);
}

// One picture at a whole multiple of its size, with the icon's transparency.
void WriteScaledPng(const std::string& in, const std::string& out, int scale) {
    Image img = Scaled(ReadPicture(in), scale);
    WritePng(out, img.width, img.height, img.rgb, &img.clear);
}

} // namespace

int main(int argc, char** argv) {
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "button" && argc == 4)
        BuildButton(argv[2], argv[3]);
    else if (mode == "bitmap" && argc == 4) {
        Picture p = ReadMap(argv[2]);
        WriteBmp(argv[3], p, p.index);
    } else if (mode == "icon" && argc == 4)
        WriteIco(argv[3], ReadMap(argv[2]));
    else if (mode == "sheet" && argc >= 5) {
        int scale = std::atoi(argv[3]);
        if (scale < 1 || scale > 16) Fail("sheet", "scale must be 1 to 16");
        WriteSheet(argv[2], scale, std::vector<std::string>(argv + 4, argv + argc));
    } else if (mode == "png" && argc == 5) {
        int scale = std::atoi(argv[4]);
        if (scale < 1 || scale > 16) Fail("png", "scale must be 1 to 16");
        WriteScaledPng(argv[2], argv[3], scale);
    } else {
        std::fprintf(stderr, "usage: bmptool button|bitmap|icon <map.txt> <out>\n"
                             "       bmptool sheet <out.png> <scale> <files or />...\n"
                             "       bmptool png <file.bmp|file.ico> <out.png> <scale>\n");
        return 2;
    }
    return 0;
}
