// What `make install` delivers and `make uninstall` takes back: every file in its place, the
// icon, the desktop entries, the AppStream description and the manual page as their tools check
// them, and the start-up notification a launcher waits for.
#include <gtest/gtest.h>
#include <glob.h>

#include <cstdio>
#include <string>
#include <vector>

#include "display/x11/xlib.h"
#include "packaging/installed_tree.h"
#include "wait_for.h"

namespace {

class Packaging : public ::testing::Test {
  protected:
    void SetUp() override {
        if (access((kBuild + "/mirevo").c_str(), X_OK) != 0) GTEST_SKIP() << "mirevo is not built";
        ASSERT_TRUE(user_.Ok());
    }
    ScratchUser user_;
};

// Installed below DESTDIR as `make install` does, then uninstalled from the install manifest as
// `make uninstall` does: the program's files and folders go, the files of others in the same
// folders stay.
TEST_F(Packaging, InstallPutsEveryFileInItsPlaceAndUninstallTakesBackOnlyThose) {
    std::string destdir = user_.Dir() + "/dest", prefix = destdir + "/usr/local";
    std::string manifest = user_.Dir() + "/install_manifest.txt";
    ASSERT_EQ(Shell("DESTDIR='" + destdir + "' cmake --install '" + kBuild +
                    "' --prefix /usr/local --strip >/dev/null && cp '" + kBuild +
                    "/install_manifest.txt' '" + manifest + "'"),
              0);
    ExpectLayout(prefix, "");
    if (HaveCommand("appstreamcli")) {
        EXPECT_EQ(Shell("appstreamcli validate-tree --no-net '" + prefix + "' >/dev/null 2>&1"), 0)
            << CommandOutput("appstreamcli validate-tree --no-net '" + prefix + "' 2>&1");
    }
    EXPECT_TRUE(HasSymbolTable(kBuild + "/mirevo")) << "the build tree's program lost its symbols";
    ExpectStartsHeadless(prefix + "/bin/mirevo", user_);

    WriteHostFile(prefix + "/bin/other", "");
    WriteHostFile(prefix + "/share/applications/other.desktop", "");
    ASSERT_EQ(Shell("DESTDIR='" + destdir + "' sh '" + kSource + "/packaging/uninstall.sh' '" +
                    manifest + "' >/dev/null"),
              0);
    EXPECT_EQ(CommandOutput("cd '" + prefix + "' && find . -type f | sort"),
              "./bin/other\n./share/applications/other.desktop\n");
    for (const char* folder : {"share/mirevo", "share/doc/mirevo"})
        EXPECT_FALSE(HostExists(prefix + "/" + folder)) << folder;
    EXPECT_TRUE(HostExists(prefix + "/share/icons/hicolor/32x32/apps")) << "not the program's";
}

// The program's own icon (resources/bitmaps/icon_1.txt) at 32 x 32, and twice and four times
// that with each pixel a square block of one colour.
TEST_F(Packaging, TheDesktopIconIsTheProgramsOwnInThreeSizesWithoutBlur) {
    std::string dir = kBuild + "/generated/icons/";
    Picture small = ReadPng(dir + "32x32/mirevo.png");
    ASSERT_EQ(small.width, 32);
    ASSERT_EQ(small.height, 32);
    EXPECT_EQ(small.At(0, 0), 0xFFFFFFFFu);   // the raised edge's highlight
    EXPECT_EQ(small.At(31, 31), 0x808080FFu); // its shadow
    EXPECT_EQ(small.At(15, 15), 0xC0C0C0FFu); // the face
    EXPECT_EQ(small.At(11, 6), 0x0000FFFFu);  // the first digit of the date
    for (int scale : {2, 4}) {
        std::string size = std::to_string(32 * scale);
        Picture big = ReadPng(dir + size + "x" + size + "/mirevo.png");
        ASSERT_EQ(big.width, 32 * scale);
        ASSERT_EQ(big.height, 32 * scale);
        int wrong = 0;
        for (int y = 0; y < big.height; ++y)
            for (int x = 0; x < big.width; ++x)
                wrong += big.At(x, y) != small.At(x / scale, y / scale);
        EXPECT_EQ(wrong, 0) << size;
    }
}

TEST_F(Packaging, TheDesktopEntriesStartTheClockInItsFolderAndTheAutostartOneMinimised) {
    std::string entry = ReadHostFile(kSource + "/packaging/mirevo.desktop");
    std::string autostart = ReadHostFile(kSource + "/packaging/mirevo-autostart.desktop");
    EXPECT_NE(entry.find("\nExec=mirevo --desktop\n"), std::string::npos);
    EXPECT_NE(entry.find("\nKeywords=clock;time;\n"), std::string::npos);
    // 時計;時刻; in UTF-8 (the tests' literals are CP932).
    EXPECT_NE(entry.find("\nKeywords[ja]=\xe6\x99\x82\xe8\xa8\x88;\xe6\x99\x82\xe5\x88\xbb;"),
              std::string::npos);
    EXPECT_NE(entry.find("\nStartupNotify=true\n"), std::string::npos);
    EXPECT_NE(autostart.find("\nExec=mirevo --desktop --iconic\n"), std::string::npos);
    for (const std::string* text : {&entry, &autostart})
        EXPECT_NE(text->find("\nIcon=mirevo\n"), std::string::npos);
    if (!HaveCommand("desktop-file-validate")) GTEST_SKIP() << "desktop-file-utils is missing";
    for (const char* file : {"mirevo.desktop", "mirevo-autostart.desktop"}) {
        std::string path = kSource + "/packaging/" + file;
        EXPECT_EQ(CommandOutput("desktop-file-validate '" + path + "' 2>&1"), "") << file;
    }
}

TEST_F(Packaging, TheAppStreamFileValidates) {
    if (!HaveCommand("appstreamcli")) GTEST_SKIP() << "appstream is missing";
    EXPECT_EQ(Shell("appstreamcli validate --pedantic --no-net '" + kSource +
                    "/packaging/mirevo.metainfo.xml' >/dev/null"),
              0)
        << CommandOutput("appstreamcli validate --pedantic --no-net '" + kSource +
                         "/packaging/mirevo.metainfo.xml' 2>&1");
}

// `man` renders the page without a warning, and the page names every option that --help lists.
TEST_F(Packaging, TheManualPageRendersCleanlyAndNamesEveryOption) {
    std::string page = kSource + "/packaging/mirevo.1";
    if (HaveCommand("man")) {
        EXPECT_EQ(CommandOutput("MANWIDTH=80 man --warnings -l '" + page + "' 2>&1 >/dev/null"),
                  "");
    }
    std::string out, err;
    ASSERT_EQ(RunToEnd(kBuild + "/mirevo", user_, {{"--help"}}, &out, &err), 0);
    std::string text = ReadHostFile(page);
    int options = 0;
    for (size_t at = out.find("\n  --"); at != std::string::npos; at = out.find("\n  --", at + 1)) {
        std::string option = out.substr(at + 3, out.find_first_of(" \n", at + 3) - at - 3);
        // Roff writes a dash as \-.
        std::string roff;
        for (char c : option)
            roff += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_NE(text.find(".B " + roff), std::string::npos) << option;
        ++options;
    }
    EXPECT_GE(options, 9) << out;
    for (const char* name : {"MIREVO_DRIVES", "MIREVO_SCALE", "MIREVO_SNAPSHOT", "DISPLAY",
                             "XDG_RUNTIME_DIR", "EXIT STATUS", "FILES"})
        EXPECT_NE(text.find(name), std::string::npos) << name;
}

// A launcher's start-up notification (DESKTOP_STARTUP_ID) ends when the clock's window maps: the
// window carries the id, and the launcher gets the "remove" message for it on the root window.
TEST_F(Packaging, TheStartupNotificationEndsWhenTheWindowMaps) {
    XvfbServer xvfb;
    if (!xvfb.Start()) GTEST_SKIP() << "Xvfb is missing";
    XlibDisplay* dpy = XOpenDisplay(xvfb.Name().c_str());
    ASSERT_NE(dpy, nullptr);
    Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, PropertyChangeMask);
    Atom begin = XInternAtom(dpy, "_NET_STARTUP_INFO_BEGIN", False);
    Atom more = XInternAtom(dpy, "_NET_STARTUP_INFO", False);
    XSync(dpy, False);
    const std::string id = "launcher-42 \"clock\"_TIME1234";
    ProgramRun run;
    run.display = xvfb.Name();
    run.env = {{"DESKTOP_STARTUP_ID", id}};
    RunningProgram p(kBuild + "/mirevo", user_, run);
    std::string message;
    Window from = 0;
    auto whole = [&] { // the events so far, until the message's closing nul
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type != ClientMessage || ev.xclient.format != 8) continue;
            if (ev.xclient.message_type == begin)
                message.clear();
            else if (ev.xclient.message_type != more)
                continue;
            from = ev.xclient.window;
            message.append(ev.xclient.data.b, 20);
        }
        return message.find('\0') != std::string::npos;
    };
    EXPECT_TRUE(WaitFor(whole, 10000, 10)) << p.Err();
    message = message.substr(0, message.find('\0'));
    EXPECT_EQ(message, "remove: ID=\"launcher-42 \\\"clock\\\"_TIME1234\"");
    ASSERT_NE(from, 0u);
    Atom type;
    int format;
    unsigned long n, left;
    unsigned char* data = nullptr;
    XGetWindowProperty(dpy, from, XInternAtom(dpy, "_NET_STARTUP_ID", False), 0, 256, False,
                       AnyPropertyType, &type, &format, &n, &left, &data);
    EXPECT_EQ(std::string(data ? reinterpret_cast<char*>(data) : "", n), id);
    if (data) XFree(data);
    XCloseDisplay(dpy);
    p.Signal(SIGTERM);
    EXPECT_EQ(p.Wait(), 0) << p.Err();
}

} // namespace
