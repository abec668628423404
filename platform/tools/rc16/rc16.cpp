// rc16: compiles the resource scripts (FORMAT.md beside this file) into C++ data in the
// structures of win16/resources.h.
//
//   rc16 -o out.cpp [-I dir]... script.rc...
//
// Texts are UTF-8 in the script and code page 932 in the output. Any error in a script is
// reported as "file:line: what is wrong" and the exit status is 1.
//
// Sections, in order: Constants of the platform API (the names a script may use); Errors; Lexer
// (tokens, #define and #include); The compiled module (the resources as read) and the Parser
// (STRINGTABLE, MENU, ACCELERATORS, DIALOG, BITMAP, ICON); Output (the C++ data); main.
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "../../include/win16.h"
#include "kernel/codec.h"

namespace {

// ---- Constants of the platform API -------------------------------------------------------------
struct Constant {
    const char* name;
    long value;
};
#define C(x) {#x, static_cast<long>(x)},
const Constant kConstants[] = {
#include "constants.inc"
};
#undef C

bool LookupConstant(const std::string& name, long* value) {
    for (const auto& c : kConstants)
        if (name == c.name) {
            *value = c.value;
            return true;
        }
    return false;
}

// ---- Errors ------------------------------------------------------------------------------------
[[noreturn]] void Fail(const std::string& file, int line, const char* fmt, ...) {
    char msg[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(msg, sizeof msg, fmt, args);
    va_end(args);
    std::fprintf(stderr, "%s:%d: %s\n", file.c_str(), line, msg);
    std::exit(1);
}

// ---- Lexer -------------------------------------------------------------------------------------
// The lexer also does the little of a preprocessor that the scripts need: `#include "file"` (a
// header shared with the C++ sources), `#define NAME value` (a name standing for the tokens of
// its value wherever it appears later in the script) and `#pragma once`.
enum TokKind { T_END, T_NUMBER, T_NAME, T_TEXT, T_PUNCT };
struct Token {
    TokKind kind = T_END;
    long number = 0;
    std::string text; // a name (as written), a text (CP932 bytes) or a punctuation character
    std::string file;
    int line = 0;
};

bool SameTokens(const std::vector<Token>& a, const std::vector<Token>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].number != b[i].number || a[i].text != b[i].text)
            return false;
    return true;
}

bool ReadWholeFile(const std::string& path, std::string* out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

class Lexer {
  public:
    Lexer(const std::string& file, std::string src, const std::vector<std::string>& includes)
        : includes_(includes) {
        sources_.push_back({file, std::move(src)});
    }

    Token Next() {
        if (peeked_) {
            peeked_ = false;
            return peek_;
        }
        return Expanded();
    }
    const Token& Peek() {
        if (!peeked_) {
            peek_ = Expanded();
            peeked_ = true;
        }
        return peek_;
    }

  private:
    struct Source {
        std::string file, src;
        size_t pos = 0;
        int line = 1;
    };

    Source& Top() { return sources_.back(); }
    [[noreturn]] void Error(const char* fmt, const std::string& arg = "") {
        Fail(Top().file, Top().line, fmt, arg.c_str());
    }

    // The next token with every defined name replaced by its value.
    Token Expanded() {
        if (!pending_.empty()) {
            Token t = pending_.front();
            pending_.erase(pending_.begin());
            return t;
        }
        Token t = Scan();
        if (t.kind != T_NAME) return t;
        auto macro = macros_.find(t.text);
        if (macro == macros_.end()) return t;
        for (Token body : macro->second) {
            body.file = t.file; // errors point at the use, not at the definition
            body.line = t.line;
            pending_.push_back(body);
        }
        return Expanded();
    }

    Token Scan() {
        for (;;) {
            SkipSpace();
            if (Top().pos < Top().src.size()) break;
            if (sources_.size() == 1 || inDefine_) {
                Token end;
                end.file = Top().file;
                end.line = Top().line;
                return end;
            }
            sources_.pop_back(); // the end of an included file: back in the one that included it
        }
        Source& s = Top();
        if (s.src[s.pos] == '#' && !inDefine_ && AtLineStart()) {
            Directive();
            return Scan();
        }
        Token t;
        t.file = s.file;
        t.line = s.line;
        char c = s.src[s.pos];
        const std::string& src = s.src;
        size_t& pos_ = s.pos;
        if (std::isdigit(static_cast<unsigned char>(c))) {
            size_t start = pos_;
            int base = 10;
            if (c == '0' && pos_ + 1 < src.size() &&
                (src[pos_ + 1] == 'x' || src[pos_ + 1] == 'X')) {
                base = 16;
                pos_ += 2;
            }
            size_t digits = pos_;
            while (pos_ < src.size() && std::isxdigit(static_cast<unsigned char>(src[pos_]))) {
                if (base == 10 && !std::isdigit(static_cast<unsigned char>(src[pos_]))) break;
                ++pos_;
            }
            if (pos_ == digits ||
                (pos_ < src.size() &&
                 (std::isalnum(static_cast<unsigned char>(src[pos_])) || src[pos_] == '_')))
                Error("bad number '%s'", src.substr(start, pos_ - start + 1));
            t.kind = T_NUMBER;
            t.number = std::strtol(src.c_str() + digits, nullptr, base);
            return t;
        }
        if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            t.kind = T_NAME;
            t.text = Word();
            return t;
        }
        if (c == '"') return ScanText();
        if (std::strchr(",|{}-()", c)) {
            ++pos_;
            t.kind = T_PUNCT;
            t.text = std::string(1, c);
            return t;
        }
        Error("unexpected character '%s'", std::string(1, c));
    }

    std::string Word() {
        Source& s = Top();
        size_t start = s.pos;
        while (s.pos < s.src.size() &&
               (std::isalnum(static_cast<unsigned char>(s.src[s.pos])) || s.src[s.pos] == '_'))
            ++s.pos;
        return s.src.substr(start, s.pos - start);
    }

    bool AtLineStart() const {
        const Source& s = sources_.back();
        for (size_t i = s.pos; i > 0; --i) {
            char c = s.src[i - 1];
            if (c == '\n') return true;
            if (c != ' ' && c != '\t') return false;
        }
        return true;
    }

    // One directive line, from its '#' to the end of the line.
    void Directive() {
        Source& s = Top();
        ++s.pos;
        while (s.pos < s.src.size() && (s.src[s.pos] == ' ' || s.src[s.pos] == '\t'))
            ++s.pos;
        std::string name = Word();
        size_t end = s.src.find('\n', s.pos);
        if (end == std::string::npos) end = s.src.size();
        std::string rest = s.src.substr(s.pos, end - s.pos);
        s.pos = end;
        if (name == "include")
            Include(rest);
        else if (name == "define")
            Define(rest);
        else if (name == "pragma") {
            if (rest.find("once") != std::string::npos) onceFiles_.insert(Top().file);
        } else
            Error("unknown directive '#%s'", name);
    }

    void Include(const std::string& rest) {
        size_t open = rest.find('"');
        size_t close = open == std::string::npos ? open : rest.find('"', open + 1);
        if (close == std::string::npos) Error("#include needs a file name in double quotes");
        std::string name = rest.substr(open + 1, close - open - 1);
        // Beside the including file first, then in the include folders.
        std::vector<std::string> folders;
        size_t slash = Top().file.rfind('/');
        folders.push_back(slash == std::string::npos ? "." : Top().file.substr(0, slash));
        folders.insert(folders.end(), includes_.begin(), includes_.end());
        for (const auto& folder : folders) {
            std::string path = folder + "/" + name, text;
            if (!ReadWholeFile(path, &text)) continue;
            if (onceFiles_.count(path)) return;
            for (const auto& outer : sources_)
                if (outer.file == path) Error("\"%s\" includes itself", name);
            sources_.push_back({path, std::move(text)});
            return;
        }
        Error("include file \"%s\" not found", name);
    }

    void Define(const std::string& rest) {
        size_t i = 0;
        while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t'))
            ++i;
        size_t start = i;
        while (i < rest.size() &&
               (std::isalnum(static_cast<unsigned char>(rest[i])) || rest[i] == '_'))
            ++i;
        std::string name = rest.substr(start, i - start);
        if (name.empty() || std::isdigit(static_cast<unsigned char>(name[0])))
            Error("#define needs a name");
        if (i < rest.size() && rest[i] == '(')
            Error("#define %s: macros with arguments are not supported", name);
        // The value is scanned as script text of its own, with the names known so far replaced.
        sources_.push_back({Top().file, rest.substr(i), 0, Top().line});
        inDefine_ = true;
        std::vector<Token> body;
        for (Token t = Expanded(); t.kind != T_END; t = Expanded())
            body.push_back(t);
        inDefine_ = false;
        sources_.pop_back();
        auto known = macros_.find(name);
        if (known != macros_.end() && !SameTokens(known->second, body))
            Error("%s is defined twice with different values", name);
        macros_[name] = body;
    }

    void SkipSpace() {
        Source& s = Top();
        while (s.pos < s.src.size()) {
            char c = s.src[s.pos];
            if (c == '\n') {
                ++s.line;
                ++s.pos;
            } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v') {
                ++s.pos;
            } else if (s.src.compare(s.pos, 2, "//") == 0) {
                while (s.pos < s.src.size() && s.src[s.pos] != '\n')
                    ++s.pos;
            } else if (s.src.compare(s.pos, 2, "/*") == 0) {
                size_t end = s.src.find("*/", s.pos + 2);
                if (end == std::string::npos) Error("comment not closed");
                for (size_t i = s.pos; i < end; ++i)
                    if (s.src[i] == '\n') ++s.line;
                s.pos = end + 2;
            } else {
                break;
            }
        }
    }

    // Appends a run of UTF-8 source bytes as code page 932.
    void Convert(const std::string& utf8, std::string* out) {
        if (utf8.empty()) return;
        std::string cp932;
        if (!codec::Utf8ToCp932(utf8, &cp932, codec::BadInput::Fail)) {
            if (codec::UnicodeToCp932('A').empty())
                Error("no UTF-8 to CP932 conversion on this system");
            Error("a character of this text has no code page 932 form");
        }
        *out += cp932;
    }

    Token ScanText() {
        Source& s = Top();
        Token t;
        t.kind = T_TEXT;
        t.file = s.file;
        t.line = s.line;
        ++s.pos;
        std::string run;
        for (;;) {
            if (s.pos >= s.src.size() || s.src[s.pos] == '\n') Error("text not closed");
            char c = s.src[s.pos++];
            if (c == '"') break;
            if (c != '\\') {
                run += c;
                continue;
            }
            if (s.pos >= s.src.size()) Error("text not closed");
            char e = s.src[s.pos++];
            char byte;
            switch (e) {
            case 'r': byte = '\r'; break;
            case 't': byte = '\t'; break;
            case 'n': byte = '\n'; break;
            case '\\': byte = '\\'; break;
            case '"': byte = '"'; break;
            case 'x': {
                if (s.pos + 2 > s.src.size() ||
                    !std::isxdigit(static_cast<unsigned char>(s.src[s.pos])) ||
                    !std::isxdigit(static_cast<unsigned char>(s.src[s.pos + 1])))
                    Error("\\x needs two hexadecimal digits");
                byte = static_cast<char>(std::strtol(s.src.substr(s.pos, 2).c_str(), nullptr, 16));
                s.pos += 2;
                break;
            }
            default: Error("unknown escape '\\%s'", std::string(1, e));
            }
            Convert(run, &t.text);
            run.clear();
            t.text += byte; // an escape is one byte as it stands, not converted
        }
        Convert(run, &t.text);
        if (t.text.find('\0') != std::string::npos)
            Fail(t.file, t.line, "a text cannot hold a zero byte");
        return t;
    }

    const std::vector<std::string>& includes_;
    std::vector<Source> sources_; // the script, and the files it is inside of including
    std::map<std::string, std::vector<Token>> macros_;
    std::vector<Token> pending_; // the rest of a name's value being read
    std::set<std::string> onceFiles_;
    bool inDefine_ = false;
    bool peeked_ = false;
    Token peek_;
};

// ---- The compiled module -----------------------------------------------------------------------
struct MenuItem {
    int depth;
    unsigned flags;
    unsigned id;
    std::string text;
};
struct Accel {
    unsigned flags, key, command;
};
struct DialogItem {
    std::string text, className;
    long id, x, y, cx, cy;
    unsigned long style;
};
struct Dialog {
    unsigned long style;
    long x, y, cx, cy;
    std::string caption, className, fontName;
    bool hasClass = false, hasFont = false;
    long fontSize = 0;
    std::vector<DialogItem> items;
};
struct Resource {
    int type;
    std::string name; // upper case; empty for an integer id
    unsigned id = 0;
    std::vector<MenuItem> menu;
    std::vector<Accel> accels;
    Dialog dialog;
    std::string bytes;
};

struct Module {
    std::map<unsigned, std::string> strings;
    std::vector<Resource> resources;
    std::set<std::string> names;
};

std::string Upper(std::string s) {
    for (auto& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

class Parser {
  public:
    Parser(Lexer& lex, Module& module, const std::vector<std::string>& includes)
        : lex_(lex), m_(module), includes_(includes) {}

    void Run() {
        for (;;) {
            Token t = lex_.Next();
            if (t.kind == T_END) return;
            if (t.kind == T_NAME && Upper(t.text) == "STRINGTABLE") {
                StringTable();
                continue;
            }
            if (t.kind != T_NAME && t.kind != T_NUMBER) Error(t, "a statement starts with a name");
            Token kind = lex_.Next();
            if (kind.kind != T_NAME)
                Error(kind,
                      "a resource type (MENU, ACCELERATORS, DIALOG, BITMAP, ICON) is missing");
            std::string k = Upper(kind.text);
            Resource r;
            if (t.kind == T_NUMBER) {
                if (t.number < 0 || t.number > 0xFFFF) Error(t, "resource id out of range");
                r.id = static_cast<unsigned>(t.number);
            } else {
                r.name = Upper(t.text);
            }
            std::string key = r.name.empty() ? "#" + std::to_string(r.id) : r.name;
            if (k == "MENU")
                r.type = 2, Menu(&r);
            else if (k == "ACCELERATORS")
                r.type = 3, Accelerators(&r);
            else if (k == "DIALOG")
                r.type = 4, DialogStatement(&r);
            else if (k == "BITMAP")
                r.type = 5, FileResource(&r, false);
            else if (k == "ICON")
                r.type = 6, FileResource(&r, true);
            else
                Error(kind, "unknown resource type '%s'", kind.text.c_str());
            if (!m_.names.insert(key).second) Error(t, "the name %s is defined twice", key.c_str());
            m_.resources.push_back(std::move(r));
        }
    }

  private:
    template <typename... A> [[noreturn]] void Error(const Token& t, const char* fmt, A... args) {
        Fail(t.file, t.line, fmt, args...);
    }

    bool IsWord(const Token& t, const char* word) {
        return t.kind == T_NAME && Upper(t.text) == word;
    }
    bool IsPunct(const Token& t, char c) { return t.kind == T_PUNCT && t.text[0] == c; }

    void Begin() {
        Token t = lex_.Next();
        if (!IsWord(t, "BEGIN") && !IsPunct(t, '{')) Error(t, "BEGIN expected");
    }
    bool AtEnd() {
        const Token& t = lex_.Peek();
        if (t.kind == T_END) Error(t, "END expected before the end of the file");
        if (IsWord(t, "END") || IsPunct(t, '}')) {
            lex_.Next();
            return true;
        }
        return false;
    }
    void Comma() {
        Token t = lex_.Next();
        if (!IsPunct(t, ',')) Error(t, "',' expected");
    }
    bool OptionalComma() {
        if (IsPunct(lex_.Peek(), ',')) {
            lex_.Next();
            return true;
        }
        return false;
    }
    std::string Text() {
        Token t = lex_.Next();
        if (t.kind != T_TEXT) Error(t, "a text in double quotes expected");
        return t.text;
    }

    long Term() {
        Token t = lex_.Next();
        if (IsPunct(t, '-')) return -Term();
        if (IsPunct(t, '(')) {
            long v = Expr();
            Token close = lex_.Next();
            if (!IsPunct(close, ')')) Error(close, "')' expected");
            return v;
        }
        if (t.kind == T_NUMBER) return t.number;
        if (t.kind == T_NAME) {
            long v;
            if (!LookupConstant(t.text, &v)) Error(t, "unknown constant '%s'", t.text.c_str());
            return v;
        }
        Error(t, "a number or a constant expected");
    }
    long Expr() {
        long v = Term();
        while (IsPunct(lex_.Peek(), '|')) {
            lex_.Next();
            v |= Term();
        }
        return v;
    }
    long Int16(const char* what) {
        const Token first = lex_.Peek();
        long v = Expr();
        if (v < -32768 || v > 65535) Error(first, "%s %ld is out of range", what, v);
        return v;
    }

    void StringTable() {
        Begin();
        while (!AtEnd()) {
            const Token first = lex_.Peek();
            long id = Expr();
            if (id < 0 || id > 0xFFFF) Error(first, "string id %ld is out of range", id);
            OptionalComma();
            std::string text = Text();
            if (!m_.strings.emplace(static_cast<unsigned>(id), text).second)
                Error(first, "string %ld is defined twice", id);
        }
    }

    unsigned MenuOptions() {
        unsigned flags = 0;
        while (OptionalComma()) {
            Token t = lex_.Next();
            std::string w = t.kind == T_NAME ? Upper(t.text) : "";
            if (w == "GRAYED")
                flags |= MF_GRAYED;
            else if (w == "INACTIVE")
                flags |= MF_DISABLED;
            else if (w == "CHECKED")
                flags |= MF_CHECKED;
            else if (w == "HELP")
                flags |= MF_HELP;
            else if (w == "MENUBREAK")
                flags |= MF_MENUBREAK;
            else if (w == "MENUBARBREAK")
                flags |= MF_MENUBARBREAK;
            else
                Error(t, "unknown menu option '%s'", t.text.c_str());
        }
        return flags;
    }

    void MenuBody(Resource* r, int depth) {
        Begin();
        int count = 0;
        while (!AtEnd()) {
            Token t = lex_.Next();
            MenuItem item{depth, 0, 0, ""};
            if (IsWord(t, "MENUITEM")) {
                if (IsWord(lex_.Peek(), "SEPARATOR")) {
                    lex_.Next();
                    item.flags = MF_SEPARATOR;
                    r->menu.push_back(item);
                } else {
                    item.text = Text();
                    Comma();
                    const Token idTok = lex_.Peek();
                    long id = Expr();
                    if (id < 0 || id > 0xFFFF) Error(idTok, "command %ld is out of range", id);
                    item.id = static_cast<unsigned>(id);
                    item.flags = MenuOptions();
                    r->menu.push_back(item);
                }
            } else if (IsWord(t, "POPUP")) {
                item.text = Text();
                item.flags = MF_POPUP | MenuOptions();
                r->menu.push_back(item);
                MenuBody(r, depth + 1);
            } else {
                Error(t, "MENUITEM or POPUP expected");
            }
            ++count;
        }
        if (count == 0 && depth == 0) Error(lex_.Peek(), "a menu needs at least one item");
    }
    void Menu(Resource* r) { MenuBody(r, 0); }

    void Accelerators(Resource* r) {
        Begin();
        while (!AtEnd()) {
            const Token keyTok = lex_.Peek();
            Accel a{0, 0, 0};
            std::string keyText;
            bool isText = keyTok.kind == T_TEXT;
            long key = 0;
            if (isText) {
                keyText = Text();
                if (keyText.size() == 2 && keyText[0] == '^' &&
                    std::isalpha(static_cast<unsigned char>(keyText[1])))
                    key = std::toupper(static_cast<unsigned char>(keyText[1])) - '@';
                else if (keyText.size() == 1)
                    key = static_cast<unsigned char>(keyText[0]);
                else
                    Error(keyTok, "an accelerator key is one character");
            } else {
                key = Expr();
            }
            Comma();
            const Token cmdTok = lex_.Peek();
            long command = Expr();
            if (command < 0 || command > 0xFFFF)
                Error(cmdTok, "command %ld is out of range", command);
            while (OptionalComma()) {
                Token t = lex_.Next();
                std::string w = t.kind == T_NAME ? Upper(t.text) : "";
                if (w == "VIRTKEY")
                    a.flags |= FVIRTKEY;
                else if (w == "ASCII")
                    a.flags &= ~FVIRTKEY;
                else if (w == "CONTROL")
                    a.flags |= FCONTROL;
                else if (w == "SHIFT")
                    a.flags |= FSHIFT;
                else if (w == "ALT")
                    a.flags |= FALT;
                else if (w == "NOINVERT")
                    a.flags |= FNOINVERT;
                else
                    Error(t, "unknown accelerator option '%s'", t.text.c_str());
            }
            // A letter given as a virtual key is its upper-case code.
            if (isText && (a.flags & FVIRTKEY)) key = std::toupper(static_cast<int>(key));
            if (key < 0 || key > 0xFFFF) Error(keyTok, "key %ld is out of range", key);
            a.key = static_cast<unsigned>(key);
            a.command = static_cast<unsigned>(command);
            r->accels.push_back(a);
        }
    }

    void DialogStatement(Resource* r) {
        Dialog& d = r->dialog;
        d.style = WS_POPUP | WS_BORDER | WS_SYSMENU;
        Place(&d.x, &d.y, &d.cx, &d.cy);
        for (;;) {
            const Token& t = lex_.Peek();
            if (IsWord(t, "STYLE")) {
                lex_.Next();
                d.style = static_cast<unsigned long>(Expr());
            } else if (IsWord(t, "CAPTION")) {
                lex_.Next();
                d.caption = Text();
            } else if (IsWord(t, "CLASS")) {
                lex_.Next();
                d.className = Text();
                d.hasClass = true;
            } else if (IsWord(t, "FONT")) {
                lex_.Next();
                d.fontSize = Int16("font size");
                Comma();
                d.fontName = Text();
                d.hasFont = true;
            } else {
                break;
            }
        }
        Begin();
        while (!AtEnd()) {
            Token t = lex_.Next();
            if (!IsWord(t, "CONTROL")) Error(t, "CONTROL expected");
            DialogItem item;
            item.text = Text();
            Comma();
            item.id = Int16("control id");
            Comma();
            item.className = Text();
            Comma();
            item.style = static_cast<unsigned long>(Expr()) | WS_CHILD | WS_VISIBLE;
            Comma();
            Place(&item.x, &item.y, &item.cx, &item.cy);
            d.items.push_back(item);
        }
    }

    // x, y, width, height: where a dialog or a control stands, in dialog units.
    void Place(long* x, long* y, long* cx, long* cy) {
        *x = Int16("x");
        Comma();
        *y = Int16("y");
        Comma();
        *cx = Int16("width");
        Comma();
        *cy = Int16("height");
    }

    void FileResource(Resource* r, bool icon) {
        const Token t = lex_.Peek();
        std::string name = Text();
        std::string found;
        for (const auto& dir : includes_) {
            std::string path = dir + "/" + name;
            std::ifstream in(path, std::ios::binary);
            if (!in) continue;
            std::stringstream s;
            s << in.rdbuf();
            r->bytes = s.str();
            found = path;
            break;
        }
        if (found.empty()) Error(t, "file \"%s\" not found in the include folders", name.c_str());
        const std::string& b = r->bytes;
        if (icon) {
            if (b.size() < 6 || b[0] != 0 || b[1] != 0 || b[2] != 1 || b[3] != 0)
                Error(t, "\"%s\" is not an ICO file", name.c_str());
        } else if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') {
            Error(t, "\"%s\" is not a BMP file", name.c_str());
        }
    }

    Lexer& lex_;
    Module& m_;
    const std::vector<std::string>& includes_;
};

// ---- Output ------------------------------------------------------------------------------------
// Every byte that is not plain ASCII is written as an octal escape, so the compiler's execution
// character set (CP932 for the program) cannot change it.
std::string Literal(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?' && c != '~') {
            out += static_cast<char>(c);
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\%03o", c);
            out += esc;
        }
    }
    return out + "\"";
}

std::string Emit(const Module& m) {
    std::ostringstream o;
    o << "// Generated by rc16 from the resource scripts; do not edit.\n"
         "#include \"win16/resources.h\"\n\nnamespace {\n\n";
    if (!m.strings.empty()) {
        o << "const ResString kStrings[] = {\n";
        for (const auto& [id, text] : m.strings)
            o << "    {" << id << ", " << Literal(text) << "},\n";
        o << "};\n\n";
    }
    for (size_t i = 0; i < m.resources.size(); ++i) {
        const Resource& r = m.resources[i];
        o << "// " << (r.name.empty() ? "#" + std::to_string(r.id) : r.name) << "\n";
        switch (r.type) {
        case 2:
            o << "const ResMenuItem kRes" << i << "[] = {\n";
            for (const auto& it : r.menu)
                o << "    {" << it.depth << ", 0x" << std::hex << it.flags << std::dec << ", "
                  << it.id << ", " << Literal(it.text) << "},\n";
            o << "};\n\n";
            break;
        case 3:
            if (r.accels.empty()) break;
            o << "const ResAccel kRes" << i << "[] = {\n";
            for (const auto& a : r.accels)
                o << "    {0x" << std::hex << a.flags << ", 0x" << a.key << std::dec << ", "
                  << a.command << "},\n";
            o << "};\n\n";
            break;
        case 4: {
            const Dialog& d = r.dialog;
            if (!d.items.empty()) {
                o << "const ResDialogItem kItems" << i << "[] = {\n";
                for (const auto& it : d.items)
                    o << "    {" << Literal(it.className) << ", " << static_cast<int16_t>(it.id)
                      << ", " << Literal(it.text) << ", " << it.x << ", " << it.y << ", " << it.cx
                      << ", " << it.cy << ", 0x" << std::hex << it.style << std::dec << "u},\n";
                o << "};\n";
            }
            o << "const ResDialog kRes" << i << " = {0x" << std::hex << d.style << std::dec << "u, "
              << d.x << ", " << d.y << ", " << d.cx << ", " << d.cy << ", " << Literal(d.caption)
              << ", " << (d.hasClass ? Literal(d.className) : "nullptr") << ", "
              << (d.hasFont ? Literal(d.fontName) : "nullptr") << ", " << d.fontSize << ", "
              << d.items.size() << ", "
              << (d.items.empty() ? "nullptr" : "kItems" + std::to_string(i)) << "};\n\n";
            break;
        }
        default: {
            o << "const unsigned char kRes" << i << "[] = {";
            for (size_t k = 0; k < r.bytes.size(); ++k) {
                if (k % 16 == 0) o << "\n   ";
                o << " " << static_cast<unsigned>(static_cast<unsigned char>(r.bytes[k])) << ",";
            }
            o << "\n};\n\n";
        }
        }
    }
    static const char* kTypes[] = {"",           "RES_STRING", "RES_MENU", "RES_ACCELERATOR",
                                   "RES_DIALOG", "RES_BITMAP", "RES_ICON"};
    if (!m.resources.empty()) {
        o << "const ResEntry kEntries[] = {\n";
        for (size_t i = 0; i < m.resources.size(); ++i) {
            const Resource& r = m.resources[i];
            size_t size = r.type == 2   ? r.menu.size()
                          : r.type == 3 ? r.accels.size()
                          : r.type == 4 ? 1
                                        : r.bytes.size();
            std::string data = (r.type == 3 && r.accels.empty()) ? "nullptr"
                               : r.type == 4                     ? "&kRes" + std::to_string(i)
                                                                 : "kRes" + std::to_string(i);
            o << "    {" << kTypes[r.type] << ", " << (r.name.empty() ? "nullptr" : Literal(r.name))
              << ", " << r.id << ", " << data << ", " << size << "},\n";
        }
        o << "};\n\n";
    }
    o << "} // namespace\n\n"
         "extern const ResourceModule g_programResources;\n"
         "const ResourceModule g_programResources = {"
      << (m.resources.empty() ? "nullptr" : "kEntries") << ", " << m.resources.size() << ", "
      << (m.strings.empty() ? "nullptr" : "kStrings") << ", " << m.strings.size() << "};\n";
    return o.str();
}

} // namespace

int main(int argc, char** argv) {
    std::string output;
    std::vector<std::string> includes, scripts;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "-o" && i + 1 < argc)
            output = argv[++i];
        else if (a == "-I" && i + 1 < argc)
            includes.push_back(argv[++i]);
        else if (a.size() > 2 && a.compare(0, 2, "-I") == 0)
            includes.push_back(a.substr(2));
        else if (!a.empty() && a[0] == '-') {
            std::fprintf(
                stderr,
                "rc16: unknown option %s\nusage: rc16 -o out.cpp [-I dir]... script.rc...\n",
                a.c_str());
            return 1;
        } else
            scripts.push_back(a);
    }
    if (output.empty() || scripts.empty()) {
        std::fprintf(stderr, "usage: rc16 -o out.cpp [-I dir]... script.rc...\n");
        return 1;
    }
    Module module;
    for (const auto& script : scripts) {
        std::string text;
        if (!ReadWholeFile(script, &text)) Fail(script, 0, "cannot read the script");
        Lexer lex(script, std::move(text), includes);
        Parser(lex, module, includes).Run();
    }
    std::string text = Emit(module);
    std::string tmp = output + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out << text;
        if (!out.good()) {
            std::fprintf(stderr, "rc16: cannot write %s\n", tmp.c_str());
            return 1;
        }
    }
    if (std::rename(tmp.c_str(), output.c_str()) != 0) {
        std::fprintf(stderr, "rc16: cannot write %s\n", output.c_str());
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
