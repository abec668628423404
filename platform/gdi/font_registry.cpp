// The installed faces: found once, at first use.
//
// Outline faces come from fontconfig (those covering Japanese, named by their Japanese family
// name where fontconfig has one). Fontconfig neither lists the system's bitmap faces (a rule of
// the system configuration rejects them, so we use a configuration of our own) nor can it read the
// JIS-encoded Shinonome files, so those are taken from the font folders by file name and
// assembled here: each size joins a half-width file (JIS X 0201) and a kanji file (JIS X 0208).
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#include <fontconfig/fontconfig.h>
#include <malloc.h>
#include <sys/mman.h>
#include <map>
#include <sys/stat.h>
#include <freetype/ftwinfnt.h>

#include "gdi/font_engine.h"
#include "kernel/kernel_internal.h"

bool g_fontFilesRead = false;

namespace fonts {

namespace {

struct OpenFile {
    std::string path;
    int index;
    FT_Face face;
};
std::vector<OpenFile> openFiles;
FT_Library library = nullptr;
std::vector<std::unique_ptr<Face>> faces;
bool built = false;

bool FileExists(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A configuration file's text; "" for anything but a regular file, which is never waited on (a
// named pipe nobody writes would hold the start for ever).
std::string ReadSmallFile(const std::string& path) {
    std::string text;
    int fd = KernelOpenRegular(path, O_RDONLY);
    FILE* f = fd >= 0 ? fdopen(fd, "r") : nullptr;
    if (!f) {
        if (fd >= 0) close(fd);
        return text;
    }
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0 && text.size() < (4u << 20))
        text.append(buf, n);
    std::fclose(f);
    return text;
}

std::string Environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The folders fontconfig looks for its configuration files in: FONTCONFIG_PATH, then its own.
std::vector<std::string> ConfigPath() {
    std::vector<std::string> path;
    std::string env = Environment("FONTCONFIG_PATH");
    for (size_t at = 0; at <= env.size();) {
        size_t colon = std::min(env.find(':', at), env.size());
        if (colon > at) path.push_back(env.substr(at, colon - at));
        at = colon + 1;
    }
    path.push_back("/etc/fonts");
    return path;
}

// A configuration file's name as fontconfig resolves it: "~/" is the home folder, the xdg prefix
// the user's configuration folder, and a relative name is looked up in the configuration path.
std::string ConfigFileName(std::string name, bool xdg) {
    if (xdg) {
        std::string base = Environment("XDG_CONFIG_HOME");
        if (base.empty() && !Environment("HOME").empty()) base = Environment("HOME") + "/.config";
        return base.empty() ? std::string() : base + "/" + name;
    }
    if (name.compare(0, 2, "~/") == 0)
        return Environment("HOME").empty() ? std::string() : Environment("HOME") + name.substr(1);
    if (!name.empty() && name[0] == '/') return name;
    for (const std::string& dir : ConfigPath()) {
        std::string p = dir + "/" + name;
        if (access(p.c_str(), R_OK) == 0) return p;
    }
    return std::string();
}

std::string Trimmed(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

void AddFolderElements(const std::string& path, int depth, std::string* out);

// An included file, or every file of an included folder named [0-9]*.conf, in name order.
void AddIncluded(const std::string& path, int depth, std::string* out) {
    struct stat st;
    if (path.empty() || stat(path.c_str(), &st) != 0) return;
    if (!S_ISDIR(st.st_mode)) {
        if (S_ISREG(st.st_mode)) AddFolderElements(path, depth, out);
        return;
    }
    std::vector<std::string> names;
    if (DIR* d = opendir(path.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n.size() > 5 && n[0] >= '0' && n[0] <= '9' &&
                n.compare(n.size() - 5, 5, ".conf") == 0)
                names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& n : names)
        AddFolderElements(path + "/" + n, depth, out);
}

// The <dir>, <cachedir> and <reset-dirs/> elements of a configuration file and of what it
// includes, in their order and as they stand (our configuration resolves their prefixes).
void AddFolderElements(const std::string& path, int depth, std::string* out) {
    if (depth > 8) return; // an include loop
    std::string text = ReadSmallFile(path);
    for (size_t at = 0; (at = text.find('<', at)) != std::string::npos;) {
        if (text.compare(at, 4, "<!--") == 0) {
            size_t end = text.find("-->", at + 4);
            at = end == std::string::npos ? text.size() : end + 3;
            continue;
        }
        size_t nameEnd = text.find_first_of(" \t\r\n/>", at + 1);
        if (nameEnd == std::string::npos) break;
        std::string name = text.substr(at + 1, nameEnd - at - 1);
        size_t tagEnd = text.find('>', at);
        if (tagEnd == std::string::npos) break;
        if (name == "reset-dirs") {
            *out += "<reset-dirs/>";
        } else if (name == "dir" || name == "cachedir" || name == "include") {
            if (text[tagEnd - 1] == '/') { // empty
                at = tagEnd + 1;
                continue;
            }
            std::string close = "</" + name + ">";
            size_t end = text.find(close, tagEnd);
            if (end == std::string::npos) break;
            if (name != "include") {
                *out += text.substr(at, end + close.size() - at);
            } else {
                std::string attributes = text.substr(nameEnd, tagEnd - nameEnd);
                bool xdg = attributes.find("prefix=\"xdg\"") != std::string::npos;
                std::string file = Trimmed(text.substr(tagEnd + 1, end - tagEnd - 1));
                AddIncluded(ConfigFileName(file, xdg), depth + 1, out);
            }
            at = end + close.size();
            continue;
        }
        at = tagEnd + 1;
    }
}

} // namespace

// Fontconfig's own cache folders, for a configuration that names none, as fontconfig does.
const char kDefaultCacheDirs[] =
    "<cachedir>/var/cache/fontconfig</cachedir><cachedir prefix=\"xdg\">fontconfig</cachedir>";

// The system configuration's folder elements, read without parsing its rules: parsing the whole
// configuration (hundreds of matches and aliases) was most of the program's start-up.
std::string ConfigFolderElements() {
    std::string file = Environment("FONTCONFIG_FILE");
    std::string out;
    AddIncluded(ConfigFileName(file.empty() ? "fonts.conf" : file, false), 0, &out);
    if (out.find("<cachedir") == std::string::npos) out += kDefaultCacheDirs;
    return out;
}

namespace {

// A configuration of the given folder elements, parsed; null when fontconfig refuses it.
FcConfig* ParsedConfig(const std::string& elements) {
    std::string xml = "<?xml version=\"1.0\"?><fontconfig>" + elements + "</fontconfig>";
    FcConfig* config = FcConfigCreate();
    if (config && !FcConfigParseAndLoadFromMemory(
                      config, reinterpret_cast<const FcChar8*>(xml.c_str()), FcFalse)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

// A configuration with the system's font and cache folders and none of its rules.
FcConfig* OwnConfig(std::vector<std::string>* dirs) {
    FcConfig* config = ParsedConfig(ConfigFolderElements());
    FcStrList* fontDirs = config ? FcConfigGetFontDirs(config) : nullptr;
    while (FcChar8* d = fontDirs ? FcStrListNext(fontDirs) : nullptr)
        dirs->push_back(reinterpret_cast<const char*>(d));
    if (fontDirs) FcStrListDone(fontDirs);
    if (dirs->empty()) {
        if (config) FcConfigDestroy(config);
        dirs->push_back("/usr/share/fonts");
        // (No configuration to be read: its cache folders too are fontconfig's own.)
        config = ParsedConfig("<dir>/usr/share/fonts</dir>" + std::string(kDefaultCacheDirs));
    }
    if (config && !FcConfigBuildFonts(config)) {
        FcConfigDestroy(config);
        return nullptr;
    }
    return config;
}

std::string FindInDirs(const std::vector<std::string>& dirs, const std::string& file) {
    for (const std::string& d : dirs) {
        for (const char* sub : {"", "/X11/misc", "/misc"}) {
            std::string p = d + sub + "/" + file;
            if (FileExists(p)) return p;
        }
    }
    return std::string();
}

// A Shinonome family: sizes 12, 14 and 16, each a half-width file and a kanji file.
std::unique_ptr<Face> ShinonomeFace(const std::vector<std::string>& dirs, const char* name,
                                    const char* kanjiSuffix) {
    static const struct {
        const char* half;
        int size;
    } sizes[] = {{"shnm6x12r", 12}, {"shnm7x14r", 14}, {"shnm8x16r", 16}};
    auto face = std::make_unique<Face>();
    face->name = name;
    face->family = FF_MODERN;
    for (const auto& sz : sizes) {
        std::string half = FindInDirs(dirs, std::string(sz.half) + ".pcf.gz");
        std::string kanji =
            FindInDirs(dirs, "shnmk" + std::to_string(sz.size) + kanjiSuffix + ".pcf.gz");
        FT_Face h = half.empty() ? nullptr : OpenFace(half, 0);
        if (!h || kanji.empty()) continue;
        Strike s;
        s.sources.push_back({h, CharMap::Jis0201, 0});
        s.sources.push_back({nullptr, CharMap::Jis0208, 0, kanji});
        if (FillBitmapStrike(&s)) face->strikes.push_back(std::move(s));
    }
    if (face->strikes.empty()) return nullptr;
    return face;
}

std::string FcString(FcPattern* p, const char* object, int n) {
    FcChar8* s = nullptr;
    if (FcPatternGetString(p, object, n, &s) != FcResultMatch || !s) return {};
    return reinterpret_cast<const char*>(s);
}

struct FcStyle {
    int spacing = FC_PROPORTIONAL, index = 0;
    bool regular = true; // upright, of a book to medium weight
};
FcStyle StyleOf(FcPattern* p) {
    FcStyle style;
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(p, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(p, FC_SLANT, 0, &slant);
    FcPatternGetInteger(p, FC_SPACING, 0, &style.spacing);
    FcPatternGetInteger(p, FC_INDEX, 0, &style.index);
    style.regular =
        slant == FC_SLANT_ROMAN && weight >= FC_WEIGHT_BOOK && weight <= FC_WEIGHT_MEDIUM;
    return style;
}

// Outline faces that cover Japanese, one per family, in a stable order.
void AddOutlineFaces(FcConfig* config) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcLangSet* ja = FcLangSetCreate();
    FcLangSetAdd(ja, reinterpret_cast<const FcChar8*>("ja"));
    FcPatternAddLangSet(pattern, FC_LANG, ja);
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FAMILYLANG, FC_FILE, FC_INDEX, FC_SPACING,
                                       FC_WEIGHT, FC_SLANT, FC_STYLE, nullptr);
    FcFontSet* set = FcFontList(config, pattern, os);
    std::map<std::string, std::unique_ptr<Face>> byName; // sorted, deduplicated
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        FcStyle style = StyleOf(p);
        if (!style.regular) continue;
        int spacing = style.spacing, index = style.index;
        std::string file = FcString(p, FC_FILE, 0);
        // The Japanese family name where there is one, else the first.
        std::string family = FcString(p, FC_FAMILY, 0), english = family;
        for (int n = 0;; ++n) {
            std::string f = FcString(p, FC_FAMILY, n);
            if (f.empty()) break;
            if (FcString(p, FC_FAMILYLANG, n) == "ja") family = f;
        }
        std::string name = Utf8ToCp932(family, LF_FACESIZE - 1);
        if (name.empty()) name = Utf8ToCp932(english, LF_FACESIZE - 1);
        if (name.empty() || name[0] == '@' || byName.count(name)) continue;
        FT_Face ft = OpenFace(file, index);
        if (!ft || !FT_IS_SCALABLE(ft) || FT_Select_Charmap(ft, FT_ENCODING_UNICODE) != 0) continue;
        auto face = std::make_unique<Face>();
        face->name = name;
        std::string alias = Utf8ToCp932(english, LF_FACESIZE - 1);
        if (!alias.empty() && alias != name) face->aliases.push_back(alias);
        face->outline = true;
        face->outlineFace = ft;
        face->fixedPitch = spacing != FC_PROPORTIONAL;
        // The platform is built with a CP932 execution charset; fontconfig speaks UTF-8.
        static const char kMinchoUtf8[] = "\xE6\x98\x8E\xE6\x9C\x9D"; // "明朝"
        bool serif = family.find(kMinchoUtf8) != std::string::npos ||
                     english.find("Mincho") != std::string::npos ||
                     english.find("Serif") != std::string::npos;
        face->family = serif ? FF_ROMAN : (face->fixedPitch ? FF_MODERN : FF_SWISS);
        byName[name] = std::move(face);
    }
    for (auto& [name, face] : byName)
        faces.push_back(std::move(face));
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcLangSetDestroy(ja);
    FcPatternDestroy(pattern);
}

// Any outline face with Latin letters and digits, fixed pitch first, for a system without a
// Japanese face: ASCII then draws, where a face without glyphs would draw every text as boxes.
FT_Face LatinFace(FcConfig* config) {
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddBool(pattern, FC_OUTLINE, FcTrue);
    FcObjectSet* os = FcObjectSetBuild(FC_FILE, FC_INDEX, FC_SPACING, FC_WEIGHT, FC_SLANT, nullptr);
    FcFontSet* set = config ? FcFontList(config, pattern, os) : nullptr;
    std::map<std::pair<int, std::string>, int> ranked; // (rank, file) -> index; stable order
    for (int i = 0; set && i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        FcStyle style = StyleOf(p);
        int rank = (style.spacing == FC_PROPORTIONAL ? 2 : 0) + (style.regular ? 0 : 1);
        ranked.emplace(std::make_pair(rank, FcString(p, FC_FILE, 0)), style.index);
    }
    if (set) FcFontSetDestroy(set);
    FcObjectSetDestroy(os);
    FcPatternDestroy(pattern);
    for (const auto& [key, index] : ranked) {
        FT_Face ft = OpenFace(key.second, index);
        if (ft && FT_IS_SCALABLE(ft) && FT_Select_Charmap(ft, FT_ENCODING_UNICODE) == 0 &&
            FT_Get_Char_Index(ft, '0') != 0 && FT_Get_Char_Index(ft, 'M') != 0)
            return ft;
    }
    return nullptr;
}

// What is left when no bitmap face exists: a system font made of the first outline face that
// covers Japanese, fixed pitch first; without one, of a Latin face, and the user is told once.
std::unique_ptr<Face> OutlineSystemFace(FcConfig* config) {
    auto face = std::make_unique<Face>();
    face->name = "System";
    for (bool fixedOnly : {true, false}) {
        for (auto& f : faces) {
            if (face->outline || !f->outline || (fixedOnly && !f->fixedPitch)) continue;
            face->outline = true;
            face->outlineFace = f->outlineFace;
        }
    }
    if (!face->outline) {
        std::fprintf(stderr,
                     "%s: no Japanese font found, Japanese text shows as boxes; install "
                     "xfonts-shinonome fonts-ipafont-gothic fonts-ipafont-mincho\n",
                     program_invocation_short_name);
        face->outlineFace = LatinFace(config);
        face->outline = face->outlineFace != nullptr;
    }
    if (!face->outline) {
        // No font at all: metrics of the platform's system font, every glyph the substitute.
        Strike s;
        s.height = 16;
        s.ascent = 14;
        s.aveWidth = 8;
        s.maxWidth = 16;
        face->strikes.push_back(s);
    }
    return face;
}

void Build() {
    built = true;
    std::vector<std::string> dirs;
    FcConfig* config = OwnConfig(&dirs);
    std::unique_ptr<Face> system = ShinonomeFace(dirs, "System", "");
    std::unique_ptr<Face> gothic = ShinonomeFace(dirs, "Shinonome Gothic", "");
    std::unique_ptr<Face> mincho = ShinonomeFace(dirs, "Shinonome Mincho", "min");
    if (config) AddOutlineFaces(config);
    // Characters a bitmap face lacks (symbols outside JIS X 0208) come from an outline gothic.
    std::vector<Source> fallback;
    for (auto& f : faces)
        if (f->outline && f->fixedPitch && f->family != FF_ROMAN) {
            fallback.push_back({f->outlineFace, CharMap::Unicode, 0});
            break;
        }
    if (!system) system = OutlineSystemFace(config);
    std::vector<std::unique_ptr<Face>> outlines = std::move(faces);
    faces.clear();
    for (auto* f : {&system, &gothic, &mincho}) {
        if (!*f) continue;
        (*f)->fallback = fallback;
        faces.push_back(std::move(*f));
    }
    for (auto& f : outlines)
        faces.push_back(std::move(f));
    if (config) FcConfigDestroy(config);
}

} // namespace

bool FillBitmapStrike(Strike* s) {
    if (s->sources.empty()) return false;
    FT_Face first = s->sources[0].face;
    if (first->num_fixed_sizes < 1 || FT_Select_Size(first, 0) != 0) return false;
    s->ascent = static_cast<int>(first->size->metrics.ascender >> 6);
    int descent = static_cast<int>(-(first->size->metrics.descender >> 6));
    s->height = s->ascent + descent;
    s->internalLeading = 0;
    FT_WinFNT_HeaderRec fnt;
    if (FT_Get_WinFNT_Header(first, &fnt) == 0) {
        s->height = fnt.pixel_height;
        s->ascent = fnt.ascent <= fnt.pixel_height ? fnt.ascent : fnt.pixel_height;
        s->internalLeading = fnt.internal_leading < fnt.pixel_height ? fnt.internal_leading : 0;
    }
    s->aveWidth = first->available_sizes[0].width;
    s->maxWidth = s->aveWidth;
    for (const Source& src : s->sources) {
        if (src.face && src.face->num_fixed_sizes > 0 &&
            src.face->available_sizes[0].width > s->maxWidth)
            s->maxWidth = src.face->available_sizes[0].width;
        // A kanji file not opened yet: its cells are full width, twice the half-width cell.
        if (!src.face && src.map == CharMap::Jis0208 && 2 * s->aveWidth > s->maxWidth)
            s->maxWidth = 2 * s->aveWidth;
    }
    if (FT_Get_WinFNT_Header(first, &fnt) == 0 && fnt.max_width > s->maxWidth)
        s->maxWidth = fnt.max_width;
    return s->height > 0 && s->aveWidth > 0;
}

FT_Library Library() {
    if (!library && FT_Init_FreeType(&library) != 0) library = nullptr;
    return library;
}

FT_Face OpenFace(const std::string& path, int index) {
    for (const OpenFile& f : openFiles)
        if (f.path == path && f.index == index) return f.face;
    g_fontFilesRead = true;
    FT_Face face = nullptr;
    if (!Library() || FT_New_Face(library, path.c_str(), index, &face) != 0) return nullptr;
    if (face->num_charmaps > 0 && !face->charmap) FT_Set_Charmap(face, face->charmaps[0]);
    openFiles.push_back({path, index, face});
    return face;
}

std::vector<std::unique_ptr<Face>>& Faces() {
    if (!built) Build();
    return faces;
}

Face* FindFace(const char* name) {
    if (!name) return nullptr;
    for (auto& f : Faces()) {
        if (NameEquals(f->name.c_str(), name)) return f.get();
        for (const std::string& a : f->aliases)
            if (NameEquals(a.c_str(), name)) return f.get();
    }
    return nullptr;
}

Face* SystemFace() {
    return Faces().front().get();
}

} // namespace fonts

// FreeType maps each font file whole and reads it through the mapping; what it read at start-up
// (every face is opened to be listed) and for new glyphs stays resident though the glyphs are
// cached. Those pages are clean copies of the files: dropping them costs a re-read at most.
//
// The mappings are looked up in /proc/self/maps only when a file was opened since the last look
// (files stay open and mapped until the process ends), so a later trim is a few system calls.
namespace {

struct Mapping {
    void* start;
    size_t length;
};
std::vector<Mapping> fileMappings;
size_t mappedFilesKnown = 0; // how many of openFiles fileMappings covers

unsigned long ParseHex(const char** p) {
    unsigned long v = 0;
    for (;; ++*p) {
        char c = **p;
        int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (d < 0) return v;
        v = v * 16 + static_cast<unsigned long>(d);
    }
}

// "start-end perms offset dev inode   path": the read-only private mappings of open font files.
void FindFileMappings() {
    fileMappings.clear();
    FILE* maps = std::fopen("/proc/self/maps", "re");
    if (!maps) return;
    char line[4096];
    while (std::fgets(line, sizeof line, maps)) {
        const char* p = line;
        unsigned long start = ParseHex(&p);
        if (*p++ != '-') continue;
        unsigned long end = ParseHex(&p);
        if (std::strncmp(p, " r--p ", 6) != 0) continue;
        const char* path = std::strchr(p + 6, '/');
        if (!path) continue;
        size_t n = std::strcspn(path, "\n");
        while (n > 0 && path[n - 1] == ' ')
            --n;
        for (const auto& f : fonts::openFiles)
            if (f.path.size() == n && std::memcmp(f.path.data(), path, n) == 0) {
                fileMappings.push_back({reinterpret_cast<void*>(start), end - start});
                break;
            }
    }
    std::fclose(maps);
}

} // namespace

bool FontTrimFiles() {
    if (!g_fontFilesRead) return false;
    g_fontFilesRead = false;
    if (mappedFilesKnown != fonts::openFiles.size()) {
        FindFileMappings();
        mappedFilesKnown = fonts::openFiles.size();
    }
    for (const Mapping& m : fileMappings)
        madvise(m.start, m.length, MADV_DONTNEED);
    // What the font listing left freed in the heap (fontconfig's configuration, FreeType's
    // scratch) goes back too.
    malloc_trim(0);
    return true;
}
