// The resource compiler: a script compiled, built and looked up; the names of a shared header
// (#include, #define) standing where numbers stand; scripts refused with their file and line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/wait.h>

#include "kernel/kernel_fixture.h"
#include "kernel/resource.h"
#include "win16.h"

namespace {

// Runs a command, giving its exit status and what it printed on stderr.
int RunCommand(const std::string& command, std::string* errors) {
    // The folder holds the captured stderr and is removed on return, so the file is read before
    // that. It is separate from the folder the caller works in.
    ScopedTempDir tmp;
    std::string errFile = tmp.path + "/err.txt";
    // The command goes through the shell, which applies the redirection to the last command in it.
    // Paths are not quoted, so they must not contain blanks.
    int status = std::system((command + " 2>" + errFile).c_str());
    // A caller that needs just the status passes null. Otherwise the former text is replaced, so
    // one string can serve several runs.
    if (errors) *errors = ReadHostFile(errFile);
    // A command ended by a signal gives -1, which no exit status can be. A crash of the compiler
    // is thus not taken for the status 1 of a refused script.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The script is UTF-8 whatever the execution character set of this test.
std::string Utf8(const char8_t* text) {
    // The bytes are taken over unchanged up to the first zero byte.
    return reinterpret_cast<const char*>(text);
}

const std::string kRc16 = std::string(MIREVO_BINARY_DIR) + "/rc16";

// Compiles scripts of a folder with the folder as include folder; the exit status.
int Compile(const std::string& dir, const std::string& out, const std::string& scripts,
            std::string* errors) {
    // The output name is relative to dir, while scripts holds full paths, with blanks between them
    // if there are several.
    return RunCommand(kRc16 + " -o " + dir + "/" + out + " -I " + dir + " " + scripts, errors);
}

} // namespace

// Goes the whole way from script to lookup: rc16 turns two scripts into one C++ source, g++ builds
// that into a shared library, and the resource module in it is bound to an instance handle.
// LoadString and ResFind then read it as they would for a program.
TEST(Rc16, CompiledScriptIsFoundAtRunTime) {
    ScopedTempDir tmp;
    const std::string& dir = tmp.path;
    // Minimal BMP and ICO files: the compiler checks their signatures and embeds the bytes.
    std::string bmp = "BM" + std::string(24, '\x01');
    WriteHostFile(dir + "/logo.bmp", bmp);
    // The length 6 is needed because the literal begins with a zero byte and would otherwise give
    // an empty string. With the 8 bytes of "icondata" the file has 14 bytes, the size expected of
    // the icon below.
    WriteHostFile(dir + "/icon.ico", std::string("\0\0\1\0\1\0", 6) + "icondata");
    // The raw literal leaves \r, \t and \x41 as written, so rc16 itself has to translate them.
    // String 30 has no comma after its number, which is accepted as well.
    WriteHostFile(dir + "/a.rc", Utf8(u8R"rc(// strings and a menu
STRINGTABLE
BEGIN
    2, "Mirevo"
    30 "プログラムを異常終了しちゃいます。\r（Error = %04d）\t\x41"
END
Menu_1 MENU
BEGIN
    POPUP "表示(&V)"
    BEGIN
        MENUITEM "時刻のみ(&T)\tCtrl+T", 301
        MENUITEM "gray", 302, GRAYED
        MENUITEM SEPARATOR
    END
    MENUITEM "直接(&D)", 400, CHECKED
END
)rc"));
    // The second script goes into the same output as the first. Its dialog has a control with a
    // class of its own, a negative id and a style given as a plain number.
    WriteHostFile(dir + "/b.rc", Utf8(u8R"rc(ACCS_1 ACCELERATORS
BEGIN
    "t", 301, VIRTKEY, CONTROL
    VK_F1, 999, VIRTKEY
    VK_DELETE, 302, VIRTKEY, SHIFT, ALT
END
/* a dialog */
DLG_ABOUT DIALOG 10, 20, 200, 150
STYLE DS_MODALFRAME | WS_POPUP | WS_CAPTION
CAPTION "バージョン情報"
FONT 12, "System"
BEGIN
    CONTROL "OK", 1, "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, 10, 10, 40, 14
    CONTROL "", -1, "NuvCustom", 0x0003, 0, 0, 100, 2
END
NUV_LOGO BITMAP "logo.bmp"
ICON_1 ICON "icon.ico"
)rc"));
    std::string errors;
    ASSERT_EQ(RunCommand(kRc16 + " -o " + dir + "/out.cpp -I " + dir + " " + dir + "/a.rc " + dir +
                             "/b.rc",
                         &errors),
              0)
        << errors;
    std::string compile = "g++ -std=c++20 -shared -fPIC -I" MIREVO_SOURCE_DIR
                          "/platform -I" MIREVO_SOURCE_DIR "/platform/include -o " +
                          dir + "/out.so " + dir + "/out.cpp";
    // The run of rc16 has been checked by now; without g++ the rest of the test is skipped, not
    // failed.
    if (RunCommand("command -v g++ >/dev/null", nullptr) != 0)
        GTEST_SKIP() << "no compiler to build the output";
    ASSERT_EQ(RunCommand(compile, &errors), 0) << errors;
    // RTLD_NOW makes an unresolved symbol fail here and not at a later use. RTLD_LOCAL keeps the
    // library's names from being used to resolve symbols elsewhere in the process.
    void* lib = dlopen((dir + "/out.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto* module = static_cast<const ResourceModule*>(dlsym(lib, "g_programResources"));
    ASSERT_NE(module, nullptr);
    // The handle 9 is just a number that the lookups below have to repeat.
    ResBindModule(9, module);

    char buf[145];
    // The result is the length without the terminator, 6 for "Mirevo".
    EXPECT_EQ(LoadString(9, 2, buf, sizeof buf), 6);
    LoadString(9, 30, buf, sizeof buf);
    EXPECT_STREQ(buf,
                 "プログラムを異常終了しちゃいます。\r（Error = %04d）\tA"); // CP932, \r one byte

    // The script says Menu_1; names are found whatever their letter case.
    const ResEntry* menu = ResFind(9, RES_MENU, "MENU_1");
    ASSERT_NE(menu, nullptr);
    // For a menu the size counts entries, not bytes: the popup, its two items and separator, and
    // the item after it.
    ASSERT_EQ(menu->size, 5u);
    auto* items = static_cast<const ResMenuItem*>(menu->data);
    // The menu is a flat list in which depth gives the nesting. The popup has depth 0, its entries
    // have 1, and the return to 0 at items[4] shows that the popup has ended.
    EXPECT_EQ(items[0].depth, 0);
    EXPECT_EQ(items[0].flags, MF_POPUP);
    EXPECT_STREQ(items[0].text, "表示(&V)");
    EXPECT_EQ(items[1].depth, 1);
    EXPECT_EQ(items[1].id, 301);
    EXPECT_STREQ(items[1].text, "時刻のみ(&T)\tCtrl+T");
    EXPECT_EQ(items[2].flags, MF_GRAYED);
    EXPECT_EQ(items[3].flags, MF_SEPARATOR);
    EXPECT_EQ(items[4].depth, 0);
    EXPECT_EQ(items[4].flags, MF_CHECKED);

    const ResEntry* accel = ResFind(9, RES_ACCELERATOR, "accs_1");
    ASSERT_NE(accel, nullptr);
    ASSERT_EQ(accel->size, 3u);
    auto* keys = static_cast<const ResAccel*>(accel->data);
    EXPECT_EQ(keys[0].key, 'T'); // a letter as a virtual key: its upper-case code
    EXPECT_EQ(keys[0].flags, FVIRTKEY | FCONTROL);
    EXPECT_EQ(keys[1].key, VK_F1);
    EXPECT_EQ(keys[2].flags, FVIRTKEY | FSHIFT | FALT);
    EXPECT_EQ(keys[2].command, 302);

    const ResEntry* dlg = ResFind(9, RES_DIALOG, "DLG_ABOUT");
    ASSERT_NE(dlg, nullptr);
    auto* d = static_cast<const ResDialog*>(dlg->data);
    // The dialog's style is the one in the script with nothing added, unlike that of its controls.
    EXPECT_EQ(d->style, static_cast<uint32_t>(DS_MODALFRAME | WS_POPUP | WS_CAPTION));
    EXPECT_EQ(d->x, 10);
    EXPECT_EQ(d->cy, 150);
    EXPECT_STREQ(d->caption, "バージョン情報");
    // The script names no window class for the dialog, and that is stored as null, not as an empty
    // text.
    EXPECT_EQ(d->className, nullptr);
    EXPECT_STREQ(d->fontName, "System");
    EXPECT_EQ(d->fontSize, 12);
    ASSERT_EQ(d->itemCount, 2);
    EXPECT_STREQ(d->items[0].className, "BUTTON");
    // WS_CHILD and WS_VISIBLE are not in the script; the compiler adds them to a control.
    EXPECT_EQ(d->items[0].style,
              static_cast<uint32_t>(BS_DEFPUSHBUTTON | WS_TABSTOP | WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(d->items[1].id, -1);
    // The mask leaves out the added window styles, which lie in the high bits, and compares the
    // 0x0003 of the script.
    EXPECT_EQ(d->items[1].style & 0xFF, 3u);
    EXPECT_EQ(d->items[1].cx, 100);

    const ResEntry* logo = ResFind(9, RES_BITMAP, "nuv_logo");
    ASSERT_NE(logo, nullptr);
    // For a bitmap the size is in bytes. The string is built with that length, so a byte too many
    // or too few is noticed.
    EXPECT_EQ(std::string(static_cast<const char*>(logo->data), logo->size), bmp);
    const ResEntry* icon = ResFind(9, RES_ICON, "ICON_1");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->size, 14u);
    // The bound module lies in the library's memory, so it is unbound before the library is
    // unloaded.
    ResBindModule(9, nullptr);
    dlclose(lib);
}

// A refused script gives exit status 1, one message and no output file. The message is compared as
// a whole, so a second error printed after the first would fail the test.
TEST(Rc16, ScriptErrorsNameFileAndLine) {
    ScopedTempDir tmp;
    const std::string& dir = tmp.path;
    // This bitmap is there so that the script naming it twice fails for the repeated name and not
    // for a missing file.
    WriteHostFile(dir + "/ok.bmp", "BM" + std::string(24, '\0'));
    struct Case {
        const char* script;
        const char* message; // printed after "file:line: "
        int line;
    } cases[] = {
        {"STRINGTABLE\nBEGIN\n  2, \"a\"\n  2, \"b\"\nEND\n", "string 2 is defined twice", 4},
        {"M MENU\nBEGIN\n  MENUITEM \"x\", WS_NOSUCH\nEND\n", "unknown constant 'WS_NOSUCH'", 3},
        {"STRINGTABLE\nBEGIN\n  5, \"open\nEND\n", "text not closed", 3},
        {"A BITMAP \"ok.bmp\"\n\na bitmap \"ok.bmp\"\n", "the name A is defined twice", 3},
        {"B BITMAP \"missing.bmp\"\n", "file \"missing.bmp\" not found in the include folders", 1},
        {"D DIALOG 1, 2, 3\nBEGIN\nEND\n", "',' expected", 2},
        {"STRINGTABLE\nBEGIN\n  7, \"\xF0\x9F\x98\x80\"\nEND\n",
         "a character of this text has no code page 932 form", 3},
        {"X WIDGET\n", "unknown resource type 'WIDGET'", 1},
        {"M MENU\nBEGIN\n  MENUITEM \"x\", 1\n", "END expected before the end of the file", 4},
    };
    for (const auto& c : cases) {
        std::string script = dir + "/bad.rc";
        WriteHostFile(script, c.script);
        std::string errors;
        EXPECT_EQ(RunCommand(kRc16 + " -o " + dir + "/bad.cpp -I " + dir + " " + script, &errors),
                  1)
            << c.script;
        EXPECT_EQ(errors, script + ":" + std::to_string(c.line) + ": " + c.message + "\n")
            << c.script;
        EXPECT_FALSE(HostExists(dir + "/bad.cpp")); // nothing half-made for the build to take
    }
}

// A header shared with C++ (#pragma once, comments, #define) gives names to the numbers and texts
// of a script: the output is the same byte for byte as that of the script with the numbers.
TEST(Rc16, NamesFromAnIncludedHeaderStandForTheirValues) {
    ScopedTempDir tmp;
    const std::string& dir = tmp.path;
    mkdir((dir + "/include").c_str(), 0755);
    // The header covers the forms a value can take: decimal, hexadecimal, negative in parentheses,
    // a text, several tokens joined by |, and a name standing for another name. CMD_FIRST leads
    // through CMD_OPEN to 301, and 0x270E is the 9998 of the numbered script.
    WriteHostFile(dir + "/include/ids.h", R"h(// ids shared with the C++ sources
#pragma once
#include "more.h"
#define CMD_OPEN 301 // a command
#define CMD_SAME 301
#define ID_NONE (-1)
#define ID_HELP 0x270E
#define IDS_TITLE 2
#define TITLE "Mirevo"
#define STYLE_OF_OK BS_DEFPUSHBUTTON | WS_TABSTOP
#define CMD_FIRST CMD_OPEN
)h");
    // Reached through ids.h alone, so CMD_CLOSE is known just when nested includes are followed.
    WriteHostFile(dir + "/include/more.h", "#pragma once\n#define CMD_CLOSE 302\n");
    // The header is included twice, the second time with blanks before the directive; the
    // repetition must change nothing.
    const char* named = R"rc(#include "ids.h"
  #include "ids.h"
STRINGTABLE
BEGIN
    IDS_TITLE, TITLE
END
M MENU
BEGIN
    MENUITEM "open", CMD_FIRST
    MENUITEM "close", CMD_CLOSE
END
A ACCELERATORS
BEGIN
    "O", CMD_OPEN, VIRTKEY, CONTROL
END
D DIALOG 0, 0, 10, 10
BEGIN
    CONTROL "OK", IDOK, "BUTTON", STYLE_OF_OK, 1, 1, 4, 4
    CONTROL "", ID_NONE, "STATIC", SS_LEFT, 1, 5, 4, 4
    CONTROL "Help", ID_HELP, "BUTTON", 0, 5, 1, 4, 4
END
)rc";
    // The same script with the values written out. Any difference in the two outputs comes from
    // how names are replaced.
    const char* numbered = R"rc(STRINGTABLE
BEGIN
    2, "Mirevo"
END
M MENU
BEGIN
    MENUITEM "open", 301
    MENUITEM "close", 302
END
A ACCELERATORS
BEGIN
    "O", 301, VIRTKEY, CONTROL
END
D DIALOG 0, 0, 10, 10
BEGIN
    CONTROL "OK", 1, "BUTTON", BS_DEFPUSHBUTTON | WS_TABSTOP, 1, 1, 4, 4
    CONTROL "", -1, "STATIC", SS_LEFT, 1, 5, 4, 4
    CONTROL "Help", 9998, "BUTTON", 0, 5, 1, 4, 4
END
)rc";
    WriteHostFile(dir + "/named.rc", named);
    WriteHostFile(dir + "/numbered.rc", numbered);
    std::string errors;
    // The header is found through the include folder; the script's own folder is looked in first.
    ASSERT_EQ(
        RunCommand(kRc16 + " -o " + dir + "/named.cpp -I " + dir + "/include " + dir + "/named.rc",
                   &errors),
        0)
        << errors;
    ASSERT_EQ(Compile(dir, "numbered.cpp", dir + "/numbered.rc", &errors), 0) << errors;
    // One known entry is looked for first, so that two outputs equally lacking their strings do
    // not pass as the same. The equality also means that the output cannot carry the name of its
    // script.
    std::string compiled = ReadHostFile(dir + "/named.cpp");
    EXPECT_NE(compiled.find("{2, \"Mirevo\"}"), std::string::npos) << compiled;
    EXPECT_EQ(compiled, ReadHostFile(dir + "/numbered.cpp"));
}

// Directive errors name the file and line where they stand, an included file's among them.
TEST(Rc16, DirectiveErrorsNameTheirFileAndLine) {
    ScopedTempDir tmp;
    const std::string& dir = tmp.path;
    WriteHostFile(dir + "/twice.h", "#define A 1\n\n#define A 2\n");
    WriteHostFile(dir + "/self.h", "// includes itself\n#include \"self.h\"\n");
    struct Case {
        const char* script;
        const char* file; // the file named, "" for the script itself
        int line;
        const char* message;
    } cases[] = {
        {"#include \"missing.h\"\n", "", 1, "include file \"missing.h\" not found"},
        {"\n#include <ids.h>\n", "", 2, "#include needs a file name in double quotes"},
        {"#include \"twice.h\"\n", "twice.h", 3, "A is defined twice with different values"},
        {"#include \"self.h\"\n", "self.h", 2, "\"self.h\" includes itself"},
        {"#ifdef X\n", "", 1, "unknown directive '#ifdef'"},
        {"#define F(x) x\n", "", 1, "#define F: macros with arguments are not supported"},
        {"#define\n", "", 1, "#define needs a name"},
        {"STRINGTABLE\nBEGIN\n  2 # 3, \"a\"\nEND\n", "", 3, "unexpected character '#'"},
        // An error inside a name's value is reported where the name is used
        {"#define ID 7 junk\nSTRINGTABLE\nBEGIN\n  ID, \"a\"\nEND\n", "", 4,
         "a text in double quotes expected"},
    };
    for (const auto& c : cases) {
        std::string script = dir + "/bad.rc";
        WriteHostFile(script, c.script);
        std::string errors;
        EXPECT_EQ(Compile(dir, "bad.cpp", script, &errors), 1) << c.script;
        std::string file = *c.file ? dir + "/" + c.file : script;
        EXPECT_EQ(errors, file + ":" + std::to_string(c.line) + ": " + c.message + "\n")
            << c.script;
        EXPECT_FALSE(HostExists(dir + "/bad.cpp"));
    }
}
