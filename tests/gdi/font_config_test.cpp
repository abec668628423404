// The font and cache folders are read from the system's font configuration without parsing its
// rules: they must be the folders fontconfig itself finds there, through includes of files and
// folders, the user's xdg configuration, "~", comments and <reset-dirs/>.
#include <gtest/gtest.h>

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "gdi/font_engine.h"

namespace {

// Compares two folder lists that fontconfig builds under the same environment: one from loading
// the configuration itself, one from parsing only the elements that fonts::ConfigFolderElements
// returns. Both ways end in Of, which copies the lists out and destroys the config, so the tests
// compare plain strings. The vectors are compared whole, so the order of the folders counts as
// much as their names. The environment variables choose the configuration, so a test sets them
// before it calls either side.
struct Folders {
    std::vector<std::string> fonts, caches;
};

std::vector<std::string> List(FcStrList* list) {
    std::vector<std::string> out;
    // The strings belong to fontconfig, so each is copied before the list is closed. A null list
    // gives an empty vector.
    while (FcChar8* s = list ? FcStrListNext(list) : nullptr)
        out.push_back(reinterpret_cast<const char*>(s));
    if (list) FcStrListDone(list);
    return out;
}

// Takes over the config and destroys it, so a caller must not use it afterwards. A null config
// gives empty lists.
Folders Of(FcConfig* config) {
    Folders f;
    if (!config) return f;
    f.fonts = List(FcConfigGetFontDirs(config));
    f.caches = List(FcConfigGetCacheDirs(config));
    FcConfigDestroy(config);
    return f;
}

// What fontconfig finds parsing the whole configuration.
Folders FontconfigsOwn() {
    return Of(FcInitLoadConfig());
}

// What the registry's folder elements give.
Folders FromElements() {
    std::string xml =
        "<?xml version=\"1.0\"?><fontconfig>" + fonts::ConfigFolderElements() + "</fontconfig>";
    // A newly created config has no folders yet, so what Of reads back comes from the elements
    // alone.
    FcConfig* config = FcConfigCreate();
    if (!FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(xml.c_str()),
                                        FcFalse)) {
        // Of is not reached on this path, so the config is destroyed here. The empty result then
        // differs from fontconfig's own non-empty list and the test fails.
        FcConfigDestroy(config);
        return {};
    }
    return Of(config);
}

void Write(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "w");
    // ASSERT leaves only this function, and only because it returns void; the calling test goes
    // on.
    ASSERT_NE(f, nullptr) << path;
    std::fputs(text.c_str(), f);
    std::fclose(f);
}

std::string Conf(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">\n"
           "<fontconfig>\n" +
           body + "\n</fontconfig>\n";
}

TEST(FontConfigFolders, AreTheFoldersFontconfigFindsInTheSystemsConfiguration) {
    unsetenv("FONTCONFIG_FILE");
    Folders own = FontconfigsOwn(), ours = FromElements();
    // Two empty lists would compare equal, so this makes sure there was something to find.
    EXPECT_FALSE(own.fonts.empty());
    EXPECT_EQ(ours.fonts, own.fonts);
    EXPECT_EQ(ours.caches, own.caches);
}

TEST(FontConfigFolders, FollowIncludesPrefixesCommentsAndResetsAsFontconfigDoes) {
    char tmpl[] = "/tmp/mirevo-fcdirs-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string dir = tmpl;
    std::string xdg = dir + "/xdg";
    mkdir(xdg.c_str(), 0700);
    mkdir((xdg + "/fontconfig").c_str(), 0700);
    mkdir((dir + "/conf.d").c_str(), 0700);
    mkdir((dir + "/home").c_str(), 0700);
    // These four variables decide where "xdg" prefixes and "~" lead, so the folders expected below
    // do not depend on who runs the test.
    setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    setenv("XDG_DATA_HOME", (dir + "/data").c_str(), 1);
    setenv("XDG_CACHE_HOME", (dir + "/cache").c_str(), 1);
    setenv("HOME", (dir + "/home").c_str(), 1);
    // Files of an included folder count when named [0-9]*.conf, in name order.
    Write(dir + "/conf.d/20-b.conf", Conf("<dir>/fonts/b</dir>"));
    // Sorts before 20-b.conf although it is written after it, and pulls in user.conf on the way.
    // The font folders of the first case are thus first, a, data/fonts, home/.fonts, b.
    Write(dir + "/conf.d/10-a.conf",
          Conf("<dir>/fonts/a</dir><!-- <dir>/fonts/commented</dir> -->"
               "<include ignore_missing=\"yes\" prefix=\"xdg\">fontconfig/user.conf</include>"));
    Write(dir + "/conf.d/a-skipped.conf", Conf("<dir>/fonts/skipped</dir>"));
    Write(dir + "/conf.d/30-c.txt", Conf("<dir>/fonts/skipped-too</dir>"));
    Write(xdg + "/fontconfig/user.conf", Conf("<dir prefix=\"xdg\">fonts</dir><dir>~/.fonts</dir>"
                                              "<cachedir prefix=\"xdg\">fontconfig</cachedir>"));
    // The reset drops what came before it: "gone" disappears, while "kept" and the "after" of the
    // including file stay.
    Write(dir + "/reset.conf", Conf("<dir>/fonts/gone</dir><reset-dirs/><dir>/fonts/kept</dir>"));
    struct Case {
        const char* name;
        std::string body;
    } cases[] = {
        {"folder include", "<dir>/fonts/first</dir><include ignore_missing=\"yes\">" + dir +
                               "/conf.d</include><cachedir>" + dir + "/c1</cachedir>"},
        {"missing includes", "<include ignore_missing=\"yes\">" + dir +
                                 "/none.conf</include><dir>/fonts/x</dir>"
                                 "<include ignore_missing=\"yes\">~/.fonts.conf</include>"},
        {"reset", "<include>" + dir + "/reset.conf</include><dir>/fonts/after</dir>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Write(dir + "/fonts.conf", Conf(c.body));
        // Each case overwrites the same fonts.conf, so both sides have to read the configuration
        // anew at each call.
        setenv("FONTCONFIG_FILE", (dir + "/fonts.conf").c_str(), 1);
        Folders own = FontconfigsOwn(), ours = FromElements();
        EXPECT_FALSE(own.fonts.empty());
        EXPECT_EQ(ours.fonts, own.fonts);
        EXPECT_EQ(ours.caches, own.caches);
    }
    // Later tests in this process must not be pointed at a file that is about to be deleted.
    unsetenv("FONTCONFIG_FILE");
    std::system(("rm -rf '" + dir + "'").c_str());
}

} // namespace
