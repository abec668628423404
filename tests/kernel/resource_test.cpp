// Resource lookups, and the resource compiler: a script compiled, built and looked up, and
// scripts that are refused with their file and line.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <string>
#include <sys/wait.h>

#include "kernel/resource.h"
#include "kernel_fixture.h"
#include "win16.h"

namespace {

const ResMenuItem kMenu[] = {{0, MF_POPUP, 0, "&File"}, {1, 0, 100, "E&xit"}};
const unsigned char kBmp[] = {'B', 'M', 0, 0};
const ResEntry kEntries[] = {
    {RES_MENU, "MENU_1", 0, kMenu, 2},
    {RES_BITMAP, "SI_HELP_UP", 0, kBmp, sizeof kBmp},
    {RES_BITMAP, nullptr, 123, kBmp, sizeof kBmp},
};
const ResString kStrings[] = {{2, "Mirevo"}, {30, "異常終了（Error = %04d）"}};
const ResourceModule kModule = {kEntries, 3, kStrings, 2};

// Runs a command, giving its exit status and what it printed on stderr.
int RunCommand(const std::string& command, std::string* errors) {
    ScopedTempDir tmp;
    std::string errFile = tmp.path + "/err.txt";
    int status = std::system((command + " 2>" + errFile).c_str());
    if (errors) *errors = ReadHostFile(errFile);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The script is UTF-8 whatever the execution character set of this test.
std::string Utf8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

const std::string kRc16 = std::string(MIREVO_BINARY_DIR) + "/rc16";

} // namespace

TEST(Resources, LookupsIgnoreCaseAndTakeIds) {
    ResBindModule(7, &kModule);
    EXPECT_EQ(ResFind(7, RES_MENU, "menu_1"), &kEntries[0]);
    EXPECT_EQ(ResFind(7, RES_BITMAP, "SI_Help_UP"), &kEntries[1]);
    EXPECT_EQ(ResFind(7, RES_BITMAP, MAKEINTRESOURCE(123)), &kEntries[2]);
    EXPECT_EQ(ResFind(7, RES_BITMAP, "#123"), &kEntries[2]);
    EXPECT_EQ(ResFind(7, RES_MENU, "SI_HELP_UP"), nullptr); // another type
    EXPECT_EQ(ResFind(7, RES_BITMAP, "#12x"), nullptr);
    EXPECT_EQ(ResFind(8, RES_MENU, "MENU_1"), nullptr); // an instance without resources
    EXPECT_STREQ(ResFindString(7, 2), "Mirevo");
    EXPECT_EQ(ResFindString(7, 3), nullptr);
}

TEST(Resources, LoadStringCutsToTheBuffer) {
    ResBindModule(7, &kModule);
    char buf[145];
    EXPECT_EQ(LoadString(7, 2, buf, sizeof buf), 6);
    EXPECT_STREQ(buf, "Mirevo");
    char small[5] = "xxxx";
    EXPECT_EQ(LoadString(7, 2, small, 4), 3);
    EXPECT_STREQ(small, "Mir");
    EXPECT_EQ(LoadString(7, 99, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
}

TEST(Rc16, CompiledScriptIsFoundAtRunTime) {
    ScopedTempDir tmp;
    const std::string& dir = tmp.path;
    // Minimal BMP and ICO files: the compiler checks their signatures and embeds the bytes.
    std::string bmp = "BM" + std::string(24, '\x01');
    WriteHostFile(dir + "/logo.bmp", bmp);
    WriteHostFile(dir + "/icon.ico", std::string("\0\0\1\0\1\0", 6) + "icondata");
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
    if (RunCommand("command -v g++ >/dev/null", nullptr) != 0)
        GTEST_SKIP() << "no compiler to build the output";
    ASSERT_EQ(RunCommand(compile, &errors), 0) << errors;
    void* lib = dlopen((dir + "/out.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto* module = static_cast<const ResourceModule*>(dlsym(lib, "g_programResources"));
    ASSERT_NE(module, nullptr);
    ResBindModule(9, module);

    char buf[145];
    EXPECT_EQ(LoadString(9, 2, buf, sizeof buf), 6);
    LoadString(9, 30, buf, sizeof buf);
    EXPECT_STREQ(buf,
                 "プログラムを異常終了しちゃいます。\r（Error = %04d）\tA"); // CP932, \r one byte

    const ResEntry* menu = ResFind(9, RES_MENU, "MENU_1");
    ASSERT_NE(menu, nullptr);
    ASSERT_EQ(menu->size, 5u);
    auto* items = static_cast<const ResMenuItem*>(menu->data);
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
    EXPECT_EQ(d->style, static_cast<uint32_t>(DS_MODALFRAME | WS_POPUP | WS_CAPTION));
    EXPECT_EQ(d->x, 10);
    EXPECT_EQ(d->cy, 150);
    EXPECT_STREQ(d->caption, "バージョン情報");
    EXPECT_EQ(d->className, nullptr);
    EXPECT_STREQ(d->fontName, "System");
    EXPECT_EQ(d->fontSize, 12);
    ASSERT_EQ(d->itemCount, 2);
    EXPECT_STREQ(d->items[0].className, "BUTTON");
    EXPECT_EQ(d->items[0].style,
              static_cast<uint32_t>(BS_DEFPUSHBUTTON | WS_TABSTOP | WS_CHILD | WS_VISIBLE));
    EXPECT_EQ(d->items[1].id, -1);
    EXPECT_EQ(d->items[1].style & 0xFF, 3u);
    EXPECT_EQ(d->items[1].cx, 100);

    const ResEntry* logo = ResFind(9, RES_BITMAP, "nuv_logo");
    ASSERT_NE(logo, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(logo->data), logo->size), bmp);
    const ResEntry* icon = ResFind(9, RES_ICON, "ICON_1");
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->size, 14u);
    ResBindModule(9, nullptr);
    dlclose(lib);
}

TEST(Rc16, ScriptErrorsNameFileAndLine) {
    ScopedTempDir tmp;
    const std::string& dir = tmp.path;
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
