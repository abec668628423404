// EnumFonts, AddFontResource and RemoveFontResource over the engine's face registry.
#include <algorithm>
#include <cstring>
#include <freetype/ftfntfmt.h>
#include <freetype/ftwinfnt.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gdi/font_engine.h"
#include "kernel/kernel_internal.h"

using fonts::Face;

namespace {

// Sizes listed for an outline face.
constexpr int kOutlineSizes[] = {8, 9, 10, 11, 12, 14, 16, 18, 20, 22, 24, 26, 28, 36, 48, 72};
constexpr int kMaxFacesPerFile = 64;

struct AddedFile {
    int id;
    std::string hostPath;
    std::string baseName; // as the host spells it, compared without regard to case
    int refs;
    int count; // font resources loaded from it: what AddFontResource returned
};
std::vector<AddedFile> addedFiles;
std::vector<std::unique_ptr<Face>> removedFaces; // kept: realised fonts may still point at them
int nextFileId = 1;

std::string BaseName(const std::string& path) {
    size_t cut = path.find_last_of("/\\:");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool IsWinFnt(FT_Face f) {
    const char* format = FT_Get_Font_Format(f);
    return format && std::strcmp(format, "Windows FNT") == 0;
}

// A Windows FNT face names itself in its own code page; others give UTF-8 (or ASCII).
std::string FaceNameOf(FT_Face f) {
    if (!f->family_name) return {};
    std::string raw = f->family_name;
    if (!IsWinFnt(f)) return fonts::Utf8ToCp932(raw, LF_FACESIZE - 1);
    char cut[LF_FACESIZE];
    fonts::CopyFaceName(cut, raw);
    return cut;
}

bool CoversJapanese(FT_Face f) {
    FT_WinFNT_HeaderRec fnt;
    if (FT_Get_WinFNT_Header(f, &fnt) == 0) return fnt.charset == SHIFTJIS_CHARSET;
    return FT_Select_Charmap(f, FT_ENCODING_UNICODE) == 0 && FT_Get_Char_Index(f, 0x3042) != 0;
}

Face* AddedFaceNamed(int fileId, const std::string& name) {
    for (auto& f : fonts::Faces())
        if (f->addedFile == fileId && f->name == name) return f.get();
    return nullptr;
}

// Adds one face of a file to the registry (a new face, or another size of one already added).
bool AddFace(int fileId, FT_Face ft) {
    std::string name = FaceNameOf(ft);
    if (name.empty()) return false;
    bool japanese = CoversJapanese(ft);
    if (FT_IS_SCALABLE(ft)) {
        if (FT_Select_Charmap(ft, FT_ENCODING_UNICODE) != 0) return false;
        auto face = std::make_unique<Face>();
        face->name = name;
        face->outline = true;
        face->outlineFace = ft;
        face->fixedPitch = FT_IS_FIXED_WIDTH(ft);
        face->family = face->fixedPitch ? FF_MODERN : FF_SWISS;
        face->japanese = japanese;
        face->charSet = japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET;
        face->addedFile = fileId;
        fonts::Faces().push_back(std::move(face));
        return true;
    }
    fonts::Strike strike;
    fonts::CharMap map = IsWinFnt(ft) ? fonts::CharMap::Bytes : fonts::CharMap::Jis0201;
    if (!IsWinFnt(ft) && FT_Select_Charmap(ft, FT_ENCODING_UNICODE) == 0)
        map = fonts::CharMap::Unicode;
    strike.sources.push_back({ft, map, 0});
    if (!fonts::FillBitmapStrike(&strike)) return false;
    Face* face = AddedFaceNamed(fileId, name);
    if (!face) {
        auto made = std::make_unique<Face>();
        made->name = name;
        made->japanese = japanese;
        FT_WinFNT_HeaderRec fnt;
        bool isFnt = FT_Get_WinFNT_Header(ft, &fnt) == 0;
        made->charSet = isFnt ? fnt.charset : (japanese ? SHIFTJIS_CHARSET : ANSI_CHARSET);
        made->fixedPitch = FT_IS_FIXED_WIDTH(ft);
        made->family =
            isFnt && (fnt.pitch_and_family & 0xF0) ? (fnt.pitch_and_family & 0xF0) : FF_MODERN;
        made->addedFile = fileId;
        // Characters the file lacks (kanji in a face of single bytes) come from the system's.
        made->fallback = fonts::SystemFace()->fallback;
        face = made.get();
        fonts::Faces().push_back(std::move(made));
    }
    if (!FT_IS_FIXED_WIDTH(ft)) face->fixedPitch = false;
    for (const fonts::Strike& s : face->strikes)
        if (s.height == strike.height) return true; // a second file of one size adds nothing
    face->strikes.push_back(std::move(strike));
    std::sort(face->strikes.begin(), face->strikes.end(),
              [](const fonts::Strike& a, const fonts::Strike& b) { return a.height < b.height; });
    return true;
}

void RemoveFile(size_t index) {
    int id = addedFiles[index].id;
    auto& faces = fonts::Faces();
    for (auto it = faces.begin(); it != faces.end();) {
        if ((*it)->addedFile == id) {
            fonts::ForgetRealized(it->get());
            removedFaces.push_back(std::move(*it));
            it = faces.erase(it);
        } else {
            ++it;
        }
    }
    addedFiles.erase(addedFiles.begin() + static_cast<long>(index));
}

void FillEnumLogFont(const Face& face, const TEXTMETRIC& tm, LOGFONT* lf) {
    *lf = LOGFONT{};
    lf->lfHeight = tm.tmHeight;
    lf->lfWidth = tm.tmAveCharWidth;
    lf->lfWeight = tm.tmWeight;
    lf->lfCharSet = face.charSet;
    lf->lfOutPrecision = face.outline ? OUT_STROKE_PRECIS : OUT_CHARACTER_PRECIS;
    lf->lfClipPrecision = CLIP_STROKE_PRECIS;
    lf->lfQuality = PROOF_QUALITY;
    lf->lfPitchAndFamily =
        static_cast<BYTE>((face.fixedPitch ? FIXED_PITCH : VARIABLE_PITCH) | face.family);
    fonts::CopyFaceName(lf->lfFaceName, face.name);
}

// Realises the face at a size and calls back with what the mapper made of it.
int EnumOne(const Face& face, int height, FONTENUMPROCPTR callback, LPARAM data) {
    LOGFONT ask{};
    ask.lfHeight = height;
    ask.lfCharSet = face.charSet;
    fonts::CopyFaceName(ask.lfFaceName, face.name);
    TEXTMETRIC tm;
    FontMetrics(FontRealize(ask), &tm);
    LOGFONT lf;
    FillEnumLogFont(face, tm, &lf);
    return callback(&lf, &tm, face.outline ? TRUETYPE_FONTTYPE : RASTER_FONTTYPE, data);
}

} // namespace

int EnumFonts(HDC dc, LPCSTR faceName, FONTENUMPROCPTR callback, LPARAM data) {
    if (!callback) return 0;
    int last = 0;
    if (!faceName || !*faceName) {
        // A snapshot: a callback may add or remove fonts.
        std::vector<Face*> list;
        for (auto& f : fonts::Faces())
            if (f->japanese && f->charSet == SHIFTJIS_CHARSET) list.push_back(f.get());
        for (Face* f : list)
            if ((last = EnumOne(*f, 0, callback, data)) == 0) break;
        return last;
    }
    char name[LF_FACESIZE];
    fonts::CopyFaceName(name, std::string(faceName, strnlen(faceName, 256)));
    Face* face = fonts::FindFace(name);
    if (!face) return 0;
    std::vector<int> sizes;
    if (face->outline)
        sizes.assign(std::begin(kOutlineSizes), std::end(kOutlineSizes));
    else
        for (const fonts::Strike& s : face->strikes)
            sizes.push_back(s.height);
    for (int h : sizes)
        if ((last = EnumOne(*face, h, callback, data)) == 0) break;
    return last;
}

namespace {

bool IsFile(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A DOS path as the loader finds it: as given (from the current directory), and a bare file name
// along the search path as OpenFile has it, the folder of the program's own files among it.
bool FindFontFile(const char* dosPath, std::string* host) {
    if (KernelDosToHost(dosPath, host) && IsFile(*host)) return true;
    if (std::strpbrk(dosPath, "\\/:")) return false;
    OFSTRUCT of;
    return OpenFile(dosPath, &of, OF_EXIST) != HFILE_ERROR &&
           KernelDosToHost(of.szPathName, host) && IsFile(*host);
}

} // namespace

int AddFontResource(LPCSTR fileName) {
    if (!fileName || !*fileName || strnlen(fileName, 260) >= 260) return 0;
    std::string host;
    if (!FindFontFile(fileName, &host)) return 0;
    for (AddedFile& f : addedFiles)
        if (f.hostPath == host) {
            ++f.refs;
            return f.count;
        }
    fonts::Faces(); // the installed faces first
    FT_Face probe = nullptr;
    if (!fonts::Library() || FT_New_Face(fonts::Library(), host.c_str(), -1, &probe) != 0) return 0;
    long available = std::min<long>(probe->num_faces, kMaxFacesPerFile);
    FT_Done_Face(probe);
    int id = nextFileId++;
    int count = 0;
    for (long i = 0; i < available; ++i)
        if (FT_Face ft = fonts::OpenFace(host, static_cast<int>(i)); ft && AddFace(id, ft)) ++count;
    if (count == 0) return 0;
    fonts::ForgetRealized(nullptr); // a name that fell back to the system font may now exist
    addedFiles.push_back({id, host, BaseName(host), 1, count});
    return count;
}

BOOL RemoveFontResource(LPCSTR fileOrFace) {
    if (!fileOrFace || !*fileOrFace) return FALSE;
    std::string arg(fileOrFace, strnlen(fileOrFace, 260));
    size_t match = addedFiles.size();
    // By the face name it added ...
    for (auto& f : fonts::Faces())
        if (f->addedFile != 0 && fonts::NameEquals(f->name.c_str(), arg.c_str()))
            for (size_t i = 0; i < addedFiles.size(); ++i)
                if (addedFiles[i].id == f->addedFile) match = i;
    // ... or by the file: its DOS path, or its bare name.
    std::string host;
    bool resolved = match == addedFiles.size() && KernelDosToHost(arg.c_str(), &host);
    for (size_t i = 0; match == addedFiles.size() && i < addedFiles.size(); ++i)
        if ((resolved && addedFiles[i].hostPath == host) ||
            fonts::NameEquals(addedFiles[i].baseName.c_str(), BaseName(arg).c_str()))
            match = i;
    if (match == addedFiles.size()) return FALSE;
    if (--addedFiles[match].refs == 0) RemoveFile(match);
    return TRUE;
}
