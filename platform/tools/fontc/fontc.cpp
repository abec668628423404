// fontc: builds a bitmap font file (.fon) from a text source of pixel maps.
//
//   fontc -o NuvFon.fon nuvfon.txt
//
// The output is the platform's own font file format, which FreeType's winfonts driver reads: a
// small NE executable whose resources are a FONTDIR and one FONT per size, each FONT a version 2
// FNT raster font. The source format is described at the head of resources/nuvfon/nuvfon.txt.
#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "kernel/codec.h"

namespace {

// Parse turns the text source into a Source: a face name and a list of sizes, each with its own
// map from character code to glyph. BuildFon passes each size to BuildFnt, which returns one
// complete FNT image, then wraps the images in an NE file with a FONTDIR describing them. Both
// builders append to a Bytes buffer, remember where unknown offsets and sizes belong, and patch
// those places once the later data has a position. Parse must run first, because the builders rely
// on its checks, such as each size having a space and a default character. Errors end the process
// through Fail, and main renames the finished file into place only after a complete write.
struct Glyph {
    int width = 0;
    std::vector<std::string> rows; // '#' set
};

struct Size {
    int height = 0;
    int ascent = 0;
    // Names the base by its height in pixels, not by its position in the list. The base must
    // itself be drawn, so scaled sizes cannot be chained.
    int from = 0; // made by scaling this size, 0 when drawn itself
    std::map<int, Glyph> glyphs;
};

struct Source {
    std::string face; // CP932
    int defaultChar = '?';
    std::vector<Size> sizes;
};

[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    std::fprintf(stderr, "fontc: %s: %s\n", where.c_str(), what.c_str());
    std::exit(1);
}

// The face name goes into the font as CP932 bytes, so a name that cannot be converted stops the
// build. Converting a plain 'A' afterwards tells a missing converter from a name with unsupported
// characters.
std::string ToCp932(const std::string& utf8, const std::string& where) {
    std::string out;
    if (codec::Utf8ToCp932(utf8, &out, codec::BadInput::Fail)) return out;
    if (codec::UnicodeToCp932('A').empty()) Fail(where, "no UTF-8 to CP932 converter");
    Fail(where, "face name is not representable in CP932");
}

// A token of one character stands for itself, so "5" is the digit's code 0x35, not the number 5.
// Longer tokens are numbers in C notation: "0x41" and "65" both give 'A', and a leading zero means
// octal. An empty token parses as 0 and is refused by the lower limit.
int ParseChar(const std::string& tok, const std::string& where) {
    char* end = nullptr;
    long v = std::strtol(tok.c_str(), &end, 0);
    if (tok.size() == 1) return static_cast<unsigned char>(tok[0]);
    if (!end || *end || v < 0x20 || v > 0xFF) Fail(where, "bad character code '" + tok + "'");
    return static_cast<int>(v);
}

Source Parse(const char* path) {
    std::ifstream in(path);
    if (!in) Fail(path, std::strerror(errno));
    Source src;
    std::string line;
    int lineNo = 0;
    // The glyph whose rows are being read. It points into the map of the current size, and
    // std::map keeps its elements in place when others are inserted.
    Glyph* open = nullptr;
    Size* size = nullptr;
    while (std::getline(in, line)) {
        ++lineNo;
        std::string where = std::string(path) + ":" + std::to_string(lineNo);
        // Pixel rows are tested before keywords and comments, since a row may itself begin with
        // '#'. Until the glyph has as many rows as the size is high, a blank line or a comment is
        // therefore an error.
        if (open && static_cast<int>(open->rows.size()) < size->height) {
            if (line.empty() || line.find_first_not_of("#.") != std::string::npos)
                Fail(where, "expected a pixel row of '#' and '.'");
            if (open->rows.empty())
                open->width = static_cast<int>(line.size());
            else if (static_cast<int>(line.size()) != open->width)
                Fail(where, "pixel rows of one glyph differ in width");
            open->rows.push_back(line);
            continue;
        }
        open = nullptr;
        size_t hash = line.find('#');
        // A '#' in the first column makes the whole line a comment. Later in the line a comment
        // needs two spaces before its '#', which leaves "glyph #" usable for defining that
        // character.
        std::string text = line.substr(0, hash == 0 ? 0 : line.find("  #"));
        std::istringstream words(text);
        std::string key;
        if (!(words >> key)) continue;
        if (key == "face") {
            std::string name;
            std::getline(words >> std::ws, name);
            src.face = ToCp932(name, where);
            // The length is checked after conversion, in CP932 bytes: fifteen double-byte
            // characters already take 30 of the 31.
            if (src.face.empty() || src.face.size() > 31) Fail(where, "face name of 1 to 31 bytes");
        } else if (key == "default") {
            std::string c;
            words >> c;
            src.defaultChar = ParseChar(c, where);
        } else if (key == "size") {
            Size s;
            std::string a, from;
            if (!(words >> s.height >> a >> s.ascent) || a != "ascent" || s.height < 4 ||
                s.height > 64 || s.ascent < 1 || s.ascent > s.height)
                Fail(where, "expected 'size H ascent A [from N]'");
            if (words >> from) {
                if (from != "from" || !(words >> s.from)) Fail(where, "expected 'from N'");
            }
            src.sizes.push_back(s);
            // Adding a size may move the vector's elements, so the pointer is taken again after
            // each push_back. No glyph is open at this point, so none is left pointing at the old
            // storage.
            size = &src.sizes.back();
        } else if (key == "glyph") {
            // A scaled size gets its glyphs from its base after the whole file is read, so it
            // accepts none of its own.
            if (!size || size->from) Fail(where, "glyph outside a drawn size");
            std::string c;
            words >> c;
            int code = ParseChar(c, where);
            if (size->glyphs.count(code)) Fail(where, "glyph defined twice");
            open = &size->glyphs[code];
        } else {
            Fail(where, "unknown line '" + key + "'");
        }
    }
    // The loop notices missing rows only when another line follows, so a glyph cut off by the end
    // of the file needs this check.
    if (open && static_cast<int>(open->rows.size()) < size->height)
        Fail(path, "last glyph is short of rows");
    if (src.face.empty() || src.sizes.empty()) Fail(path, "needs a face and at least one size");
    // Scaled sizes take the glyphs of their base, each pixel repeated.
    for (Size& s : src.sizes) {
        if (!s.from) continue;
        const Size* base = nullptr;
        for (const Size& b : src.sizes)
            if (b.height == s.from && !b.from) base = &b;
        if (!base || s.height % base->height) Fail(path, "a 'from' size needs a whole multiple");
        // At least 1, because the height divided evenly. A size of 32 from 16 gives 2, so the row
        // "#." becomes "##.." and is stored twice.
        int k = s.height / base->height;
        for (const auto& [code, g] : base->glyphs) {
            Glyph big;
            big.width = g.width * k;
            for (const std::string& row : g.rows) {
                std::string wide;
                for (char c : row)
                    wide.append(k, c);
                for (int i = 0; i < k; ++i)
                    big.rows.push_back(wide);
            }
            s.glyphs[code] = big;
        }
    }
    // Checked after scaling, so scaled sizes are tested with the glyphs they received. BuildFnt
    // depends on this: it takes the first and last map entries and looks up the default character
    // without testing for absence.
    for (const Size& s : src.sizes)
        if (!s.glyphs.count(src.defaultChar) || !s.glyphs.count(' '))
            Fail(path, "every size needs the default character and the space");
    return src;
}

// ---- Little-endian output -----------------------------------------------------------------------
struct Bytes {
    std::vector<uint8_t> b;
    void U8(unsigned v) { b.push_back(static_cast<uint8_t>(v)); }
    void U16(unsigned v) {
        U8(v & 0xFF);
        U8((v >> 8) & 0xFF);
    }
    void U32(unsigned long v) {
        U16(v & 0xFFFF);
        U16((v >> 16) & 0xFFFF);
    }
    void Str(const std::string& s) { b.insert(b.end(), s.begin(), s.end()); }
    // Grows the buffer with zeros up to an absolute size, and never shrinks it.
    void Pad(size_t to) {
        if (b.size() < to) b.resize(to, 0);
    }
    // Overwrites bytes that must already exist. Callers first reserve the place with U16, U32 or
    // Pad.
    void Put16(size_t at, unsigned v) {
        b[at] = v & 0xFF;
        b[at + 1] = (v >> 8) & 0xFF;
    }
    void Put32(size_t at, unsigned long v) {
        Put16(at, v & 0xFFFF);
        Put16(at + 2, (v >> 16) & 0xFFFF);
    }
};

constexpr int kHeaderSize = 118; // version 2
constexpr int kCharSet = 128;    // Shift-JIS
constexpr int kFamilyModern = 0x30;

// One size as a version 2 FNT font.
Bytes BuildFnt(const Source& src, const Size& s) {
    // The map is ordered by code, so its two ends give the range of characters.
    int first = s.glyphs.begin()->first, last = s.glyphs.rbegin()->first;
    int maxWidth = 0;
    long sumWidth = 0;
    for (const auto& [code, g] : s.glyphs) {
        maxWidth = std::max(maxWidth, g.width);
        sumWidth += g.width;
    }
    int avgWidth = static_cast<int>(sumWidth / static_cast<long>(s.glyphs.size()));
    bool fixed = true;
    for (const auto& [code, g] : s.glyphs)
        fixed = fixed && g.width == maxWidth;
    if (fixed) avgWidth = maxWidth;

    Bytes f;
    f.U16(0x0200);
    f.U32(0); // size, filled below
    std::string copyright = "NuvFon: glyphs of the Mirevo project";
    copyright.resize(60, '\0');
    f.Str(copyright);
    f.U16(0);                         // raster
    // Adding 48, half the divisor, rounds to the nearest point: 13 pixels are 9.75 points and give
    // 10.
    f.U16((s.height * 72 + 48) / 96); // points at 96 dpi
    f.U16(96);
    f.U16(96);
    f.U16(s.ascent);
    f.U16(0); // internal leading
    f.U16(0); // external leading
    f.U8(0);
    f.U8(0);
    f.U8(0);
    f.U16(400);
    f.U8(kCharSet);
    // Zero marks a variable pitch font, whose widths are then read from the character table.
    f.U16(fixed ? maxWidth : 0);
    f.U16(s.height);
    f.U8(kFamilyModern | (fixed ? 0 : 1)); // bit 0: variable pitch
    f.U16(avgWidth);
    f.U16(maxWidth);
    f.U8(first);
    f.U8(last);
    // The default and break characters are stored relative to the first one: with a space first,
    // '?' becomes 63 - 32 = 31.
    f.U8(src.defaultChar - first);
    f.U8(' ' - first);
    size_t widthBytesAt = f.b.size();
    f.U16(0);
    f.U32(0); // device name: none
    size_t faceAt = f.b.size();
    f.U32(0);
    f.U32(0); // bits pointer (set when loaded)
    size_t bitsAt = f.b.size();
    f.U32(0);
    f.U8(0);
    if (f.b.size() != kHeaderSize) Fail("fontc", "internal: FNT header size");

    // Character table (one entry past the last, as the format has it), then the bitmaps.
    int entries = last - first + 2;
    size_t tableAt = f.b.size();
    f.Pad(tableAt + 4 * entries);
    size_t bitsStart = f.b.size();
    f.Put32(bitsAt, bitsStart);
    std::map<int, unsigned> offsetOf;
    unsigned widthBytes = 0;
    for (const auto& [code, g] : s.glyphs) {
        offsetOf[code] = static_cast<unsigned>(f.b.size());
        // A glyph is stored as vertical strips 8 pixels wide, each strip from top to bottom before
        // the next. A glyph 12 wide has two strips, and the unused low bits of the second stay
        // zero.
        int bands = (g.width + 7) / 8;
        widthBytes += bands;
        for (int band = 0; band < bands; ++band)
            for (const std::string& row : g.rows) {
                unsigned byte = 0;
                for (int bit = 0; bit < 8; ++bit) {
                    int x = band * 8 + bit;
                    // The leftmost pixel is the highest bit, so "#.#....." becomes 0xA0.
                    if (x < g.width && row[x] == '#') byte |= 0x80 >> bit;
                }
                f.U8(byte);
            }
    }
    const Glyph& fallback = s.glyphs.at(src.defaultChar);
    for (int i = 0; i < entries; ++i) {
        int code = first + i;
        auto it = s.glyphs.find(code);
        const Glyph& g = it != s.glyphs.end() ? it->second : fallback;
        // A code inside the range without a glyph shares the default character's bitmap and width,
        // so gaps cost only a table entry.
        unsigned at = offsetOf[it != s.glyphs.end() ? code : src.defaultChar];
        if (i == entries - 1) { // the sentinel: an empty glyph of the space's width
            at = offsetOf[' '];
        }
        if (at > 0xFFFF) Fail("fontc", "font too large for FNT version 2");
        f.Put16(tableAt + 4 * i, static_cast<unsigned>(g.width));
        f.Put16(tableAt + 4 * i + 2, at);
    }
    f.Put16(widthBytesAt, (widthBytes + 1) & ~1u);
    f.Put32(faceAt, f.b.size());
    f.Str(src.face);
    f.U8(0);
    // The total size at offset 2 is known only now, after the face name and its terminating zero.
    f.Put32(2, f.b.size());
    return f;
}

// ---- The NE container ---------------------------------------------------------------------------
constexpr unsigned kAlignShift = 4;
constexpr unsigned kNeAt = 0x80;

Bytes BuildFon(const Source& src) {
    std::vector<Bytes> fonts;
    for (const Size& s : src.sizes)
        fonts.push_back(BuildFnt(src, s));

    // FONTDIR: the count, then per font its ordinal, its header up to the face, device and face.
    Bytes dir;
    dir.U16(static_cast<unsigned>(fonts.size()));
    for (size_t i = 0; i < fonts.size(); ++i) {
        dir.U16(static_cast<unsigned>(i + 1));
        // These 113 bytes end just before the offset of the bitmaps. They are copied after
        // BuildFnt has patched the header, so the directory agrees with the font.
        dir.b.insert(dir.b.end(), fonts[i].b.begin(), fonts[i].b.begin() + 113);
        dir.U8(0);
        dir.Str(src.face);
        dir.U8(0);
    }

    Bytes out;
    out.U16(0x5A4D); // "MZ"
    out.Pad(0x3C);
    out.U32(kNeAt);
    out.Str(std::string("This is a font file; it does not run.\r\n$"));
    // The stub text ends at byte 104, below 0x80. A text running past that would leave Pad nothing
    // to do, and the NE header would no longer be where the field at 0x3C points.
    out.Pad(kNeAt);

    // NE header (64 bytes); table offsets are relative to it.
    size_t ne = out.b.size();
    out.U16(0x454E); // "NE"
    out.U8(5);
    out.U8(10);
    // The header stays zero until the tables and resources are laid out, and is filled at the end.
    out.Pad(ne + 0x40);
    size_t resTable = out.b.size();
    out.U16(kAlignShift);
    size_t dirEntry, fontEntries;
    // The high bit marks an integer type rather than a name: 7 is FONTDIR, 8 below is FONT. Each
    // type block is followed by 12 bytes per resource, which place fills in.
    out.U16(0x8007);
    out.U16(1);
    out.U32(0);
    dirEntry = out.b.size();
    out.Pad(dirEntry + 12);
    out.U16(0x8008);
    out.U16(static_cast<unsigned>(fonts.size()));
    out.U32(0);
    fontEntries = out.b.size();
    out.Pad(fontEntries + 12 * fonts.size());
    out.U16(0); // end of resource types
    out.U8(0);  // no resource names
    size_t residentNames = out.b.size();
    // Name table entries are a length byte, the text and a 16-bit ordinal, and a zero length ends
    // the table. This byte must match the length of the name after it.
    out.U8(6);
    out.Str("NUVFON");
    out.U16(0);
    out.U8(0);
    size_t entryTable = out.b.size();
    out.U8(0);
    out.U8(0);
    size_t nonResident = out.b.size();
    std::string description = "FONTRES 100,96,96 : " + src.face;
    out.U8(static_cast<unsigned>(description.size()));
    out.Str(description);
    out.U16(0);
    out.U8(0);
    size_t nonResidentSize = out.b.size() - nonResident;

    // Appends one resource on a 16-byte boundary and completes its table entry, with position and
    // length counted in 16-byte units. With 1001 bytes written, the data starts at 1008, stored as
    // 63, and 300 bytes of data take 19 units.
    auto place = [&](const Bytes& data, size_t entry, unsigned id) {
        size_t unit = size_t{1} << kAlignShift;
        size_t at = (out.b.size() + unit - 1) / unit * unit;
        out.Pad(at);
        out.b.insert(out.b.end(), data.b.begin(), data.b.end());
        size_t units = (data.b.size() + unit - 1) / unit;
        out.Pad(at + units * unit);
        if ((at >> kAlignShift) > 0xFFFF || units > 0xFFFF) Fail("fontc", "font file too large");
        out.Put16(entry, static_cast<unsigned>(at >> kAlignShift));
        out.Put16(entry + 2, static_cast<unsigned>(units));
        out.Put16(entry + 4, 0x0C50); // movable, pure, preload
        out.Put16(entry + 6, 0x8000 | id);
    };
    place(dir, dirEntry, 1);
    // The ids start at 1 and follow the order of the fonts, matching the ordinals written to the
    // FONTDIR.
    for (size_t i = 0; i < fonts.size(); ++i)
        place(fonts[i], fontEntries + 12 * i, static_cast<unsigned>(i + 1));

    out.Put16(ne + 0x04, static_cast<unsigned>(entryTable - ne));
    out.Put16(ne + 0x06, 2);
    out.Put16(ne + 0x0C, 0x8000); // a library module
    out.Put16(ne + 0x20, static_cast<unsigned>(nonResidentSize));
    out.Put16(ne + 0x22, static_cast<unsigned>(resTable - ne)); // no segments
    out.Put16(ne + 0x24, static_cast<unsigned>(resTable - ne));
    out.Put16(ne + 0x26, static_cast<unsigned>(residentNames - ne));
    out.Put16(ne + 0x28, static_cast<unsigned>(entryTable - ne)); // no module references
    out.Put16(ne + 0x2A, static_cast<unsigned>(entryTable - ne)); // no imported names
    // Unlike the other table offsets, this one counts from the start of the file.
    out.Put32(ne + 0x2C, nonResident);
    out.Put16(ne + 0x32, kAlignShift);
    out.b[ne + 0x36] = 2; // Windows
    out.Put16(ne + 0x3E, 0x030A);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    const char* output = nullptr;
    const char* input = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "-o") == 0 && i + 1 < argc)
            output = argv[++i];
        else
            input = argv[i];
    }
    if (!output || !input) {
        std::fprintf(stderr, "usage: fontc -o FILE.fon SOURCE.txt\n");
        return 2;
    }
    Source src = Parse(input);
    Bytes fon = BuildFon(src);
    // Writing beside the target and renaming keeps a failed write from leaving a partial font
    // under the final name.
    std::string temp = std::string(output) + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) Fail(temp, std::strerror(errno));
    bool ok = std::fwrite(fon.b.data(), 1, fon.b.size(), f) == fon.b.size();
    // The file is closed even after a short write, and a failing close counts too, since buffered
    // data may reach the disk only then.
    ok = std::fclose(f) == 0 && ok;
    if (!ok || std::rename(temp.c_str(), output) != 0) {
        std::remove(temp.c_str());
        Fail(output, "cannot write");
    }
    return 0;
}
