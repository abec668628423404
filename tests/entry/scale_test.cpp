// The picture's scale: which of the desktop's settings decides it (a table of sources and their
// order), the XSETTINGS and resource database readers, and on a private Xvfb the scale the X11
// display takes from the server's own settings, shown in its pixels. (HOME and XDG_RUNTIME_DIR
// are the test program's own: tests/private_home_main.cpp.)
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "display/x11/x11_display.h"
#include "display/x11/x11_scale.h"
#include "display/xvfb_server.h"

#include "display/x11/xlib.h"

namespace {

using x11::ChooseScale;
using x11::ScaleSources;

TEST(ScaleChoice, TheFirstSourceThatHoldsAScaleDecidesAndTheOthersAreNotAsked) {
    struct Case {
        const char* what;
        ScaleSources sources;
        int scale;
        const char* source;
        std::vector<std::string> notes; // each a part of one note, in order
    } cases[] = {
        {"nothing known", {}, 1, "default", {}},
        {"a plain screen", {0, nullptr, nullptr, {}, nullptr, 96}, 1, "density", {}},
        {"a dense screen", {0, nullptr, nullptr, {}, nullptr, 220}, 2, "density", {}},
        {"200 dpi reported for 192", {0, nullptr, nullptr, {}, nullptr, 200}, 1, "density", {}},
        {"Xft.dpi 192", {0, nullptr, nullptr, {}, "192", 96}, 2, "Xft.dpi", {}},
        {"Xft.dpi 288", {0, nullptr, nullptr, {}, "288", 96}, 3, "Xft.dpi", {}},
        {"Xft.dpi rounds down", {0, nullptr, nullptr, {}, "144", 300}, 1, "Xft.dpi", {}},
        {"Xft.dpi below 96", {0, nullptr, nullptr, {}, "72", 300}, 1, "Xft.dpi", {}},
        {"Xft.dpi with a fraction", {0, nullptr, nullptr, {}, "191.9", 96}, 1, "Xft.dpi", {}},
        {"Xft.dpi too large", {0, nullptr, nullptr, {}, "2000", 96}, 8, "Xft.dpi", {"2000"}},
        {"Xft.dpi no number", {0, nullptr, nullptr, {}, "big", 220}, 2, "density", {"big"}},
        {"Xft.dpi zero", {0, nullptr, nullptr, {}, "0", 96}, 1, "density", {"Xft.dpi: 0"}},
        {"window scale over Xft.dpi",
         {0, nullptr, nullptr, 3, "192", 96},
         3,
         "Gdk/WindowScalingFactor",
         {}},
        {"window scale 1 over a dense screen",
         {0, nullptr, nullptr, 1, nullptr, 300},
         1,
         "Gdk/WindowScalingFactor",
         {}},
        {"window scale too large",
         {0, nullptr, nullptr, 12, nullptr, 96},
         8,
         "Gdk/WindowScalingFactor",
         {"12"}},
        {"window scale zero", {0, nullptr, nullptr, 0, "192", 96}, 2, "Xft.dpi", {" 0 "}},
        {"GDK_SCALE over the desktop", {0, nullptr, "1", 2, "192", 300}, 1, "GDK_SCALE", {}},
        {"GDK_SCALE no scale",
         {0, nullptr, "1.5", 2, nullptr, 96},
         2,
         "Gdk/WindowScalingFactor",
         {"GDK_SCALE=1.5"}},
        {"GDK_SCALE empty", {0, nullptr, "", {}, "192", 96}, 2, "Xft.dpi", {}},
        {"MIREVO_SCALE over GDK_SCALE", {0, "3", "2", 2, "192", 96}, 3, "MIREVO_SCALE", {}},
        {"MIREVO_SCALE no scale, then GDK_SCALE",
         {0, "9", "2", {}, nullptr, 96},
         2,
         "GDK_SCALE",
         {"MIREVO_SCALE=9"}},
        {"both no scale",
         {0, "0", "x", {}, nullptr, 96},
         1,
         "density",
         {"MIREVO_SCALE=0", "GDK_SCALE=x"}},
        {"the option over everything", {4, "3", "2", 2, "192", 300}, 4, "--scale", {}},
        {"the option with a bad setting after it",
         {1, "abc", nullptr, {}, nullptr, 96},
         1,
         "--scale",
         {}},
    };
    for (const Case& c : cases) {
        x11::ScaleChoice got = ChooseScale(c.sources);
        EXPECT_EQ(got.scale, c.scale) << c.what;
        EXPECT_STREQ(got.source, c.source) << c.what;
        ASSERT_EQ(got.notes.size(), c.notes.size()) << c.what;
        for (size_t i = 0; i < c.notes.size(); ++i)
            EXPECT_NE(got.notes[i].find(c.notes[i]), std::string::npos)
                << c.what << ": " << got.notes[i];
    }
}

TEST(ScaleChoice, AScaleIsAWholeNumberFromOneToEightAndNothingElse) {
    struct Case {
        const char* text;
        int scale;
    } cases[] = {{"1", 1},   {"8", 8},  {"2", 2},  {"0", 0},
                 {"9", 0},   {"-2", 0}, {"2x", 0}, {"", 0},
                 {"1.0", 0}, {" 2", 2}, {"2 ", 0}, {"99999999999999999999", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(X11ScaleFromText(c.text), c.scale) << '"' << c.text << '"';
}

// ---- XSETTINGS
// -----------------------------------------------------------------------------------

// An XSETTINGS property in either byte order: header, then settings of the three types.
class SettingsWriter {
  public:
    explicit SettingsWriter(bool msb) : msb_(msb) {
        bytes_ = {static_cast<unsigned char>(msb ? 1 : 0), 0, 0, 0};
        Card32(7); // serial
        Card32(0); // count, set as settings come
    }
    SettingsWriter& Integer(const std::string& name, int32_t v) {
        Head(0, name);
        Card32(static_cast<uint32_t>(v));
        return *this;
    }
    SettingsWriter& String(const std::string& name, const std::string& v) {
        Head(1, name);
        Card32(static_cast<uint32_t>(v.size()));
        bytes_.insert(bytes_.end(), v.begin(), v.end());
        Pad();
        return *this;
    }
    SettingsWriter& Color(const std::string& name) {
        Head(2, name);
        bytes_.insert(bytes_.end(), 8, 0xFF);
        return *this;
    }
    const std::vector<unsigned char>& Bytes() const { return bytes_; }

  private:
    void Head(unsigned char type, const std::string& name) {
        bytes_.push_back(type);
        bytes_.push_back(0);
        Card16(static_cast<uint16_t>(name.size()));
        bytes_.insert(bytes_.end(), name.begin(), name.end());
        Pad();
        Card32(1); // last change serial
        ++count_;
        std::vector<unsigned char> count;
        count.reserve(4);
        for (int i = 0; i < 4; ++i)
            count.push_back(static_cast<unsigned char>(count_ >> (msb_ ? 24 - 8 * i : 8 * i)));
        std::copy(count.begin(), count.end(), bytes_.begin() + 8);
    }
    void Card16(uint16_t v) {
        for (int i = 0; i < 2; ++i)
            bytes_.push_back(static_cast<unsigned char>(v >> (msb_ ? 8 - 8 * i : 8 * i)));
    }
    void Card32(uint32_t v) {
        for (int i = 0; i < 4; ++i)
            bytes_.push_back(static_cast<unsigned char>(v >> (msb_ ? 24 - 8 * i : 8 * i)));
    }
    void Pad() {
        while (bytes_.size() % 4)
            bytes_.push_back(0);
    }
    bool msb_;
    uint32_t count_ = 0;
    std::vector<unsigned char> bytes_;
};

SettingsWriter DesktopSettings(bool msb, int32_t scale) {
    SettingsWriter w(msb);
    w.String("Net/ThemeName", "Adwaita")
        .Color("Gtk/Color")
        .Integer("Gdk/WindowScalingFactorX", 5) // a longer name is another setting
        .Integer("Gdk/WindowScalingFactor", scale)
        .Integer("Xft/DPI", 196608);
    return w;
}

TEST(XSettings, TheWindowScaleIsFoundAmongSettingsOfEveryTypeInEitherByteOrder) {
    for (bool msb : {false, true}) {
        std::vector<unsigned char> b = DesktopSettings(msb, 2).Bytes();
        EXPECT_EQ(x11::XSettingsInteger(b.data(), b.size(), "Gdk/WindowScalingFactor"), 2) << msb;
        EXPECT_EQ(x11::XSettingsInteger(b.data(), b.size(), "Xft/DPI"), 196608) << msb;
        EXPECT_EQ(x11::XSettingsInteger(b.data(), b.size(), "Gdk/Window"), std::nullopt) << msb;
        // A string or colour of the name is no integer.
        EXPECT_EQ(x11::XSettingsInteger(b.data(), b.size(), "Net/ThemeName"), std::nullopt);
        EXPECT_EQ(x11::XSettingsInteger(b.data(), b.size(), "Gtk/Color"), std::nullopt);
    }
    std::vector<unsigned char> negative = DesktopSettings(false, -3).Bytes();
    EXPECT_EQ(x11::XSettingsInteger(negative.data(), negative.size(), "Gdk/WindowScalingFactor"),
              -3);
}

TEST(XSettings, DataCutShortOrMalformedFindsNothingAndReadsNothingOutsideIt) {
    std::vector<unsigned char> whole = DesktopSettings(false, 2).Bytes();
    const char* name = "Gdk/WindowScalingFactor";
    // Every cut before the window scale's value is complete finds nothing; each copy is exactly
    // as long as the cut, so a read past it is caught by the sanitizers' runs.
    size_t complete = 0;
    for (size_t n = 0; n <= whole.size(); ++n) {
        std::vector<unsigned char> cut(whole.begin(), whole.begin() + n);
        auto v = x11::XSettingsInteger(cut.data(), cut.size(), name);
        if (v) {
            EXPECT_EQ(*v, 2);
            if (!complete) complete = n;
        } else {
            EXPECT_EQ(complete, 0u) << "found at " << complete << " but not at " << n;
        }
    }
    EXPECT_EQ(complete, whole.size() - 4 - 4 - 8 - 4); // the last setting, Xft/DPI, cut off
    struct Case {
        const char* what;
        size_t at;
        unsigned char value;
    } cases[] = {
        {"an unknown byte order", 0, 2},
        {"an unknown type first", 12, 7},
        {"a count of settings beyond the data", 11, 0x7F},
        {"a string longer than the data", 12 + 4 + 16 + 4 + 3, 0x7F},
        {"a name longer than the data", 12 + 3, 0x7F},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> b = whole;
        b[c.at] = c.value;
        if (c.at == 11) { // more settings promised than there are: those there are still count
            EXPECT_EQ(x11::XSettingsInteger(b.data(), b.size(), name), 2) << c.what;
            EXPECT_EQ(x11::XSettingsInteger(b.data(), b.size(), "Absent"), std::nullopt);
            continue;
        }
        EXPECT_EQ(x11::XSettingsInteger(b.data(), b.size(), name), std::nullopt) << c.what;
    }
    EXPECT_EQ(x11::XSettingsInteger(nullptr, 0, name), std::nullopt);
}

TEST(ResourceDatabase, XftDpiIsFoundAsXftReadsIt) {
    struct Case {
        const char* database;
        std::optional<std::string> dpi;
    } cases[] = {
        {"Xft.dpi:\t192\n", "192"},
        {"Xft.antialias: 1\nXft.dpi: 144\nXcursor.size: 48\n", "144"},
        {"! a comment\nXft.dpi: 96\n", "96"},
        {"*dpi: 120\n", "120"},                 // a loose binding matches too
        {"Xft.dpi: 96\nXft.dpi: 192\n", "192"}, // the last line wins
        {"Xcursor.size: 48\n", std::nullopt},
        {"Xft.dpi", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(x11::ResourceValue(c.database, "Xft.dpi", "Xft.Dpi"), c.dpi) << c.database;
    EXPECT_EQ(x11::ResourceValue(nullptr, "Xft.dpi", "Xft.Dpi"), std::nullopt);
}

// ---- On a private X server ---------------------------------------------------------------------

class NullSink : public DisplayInput {};

class ScaleOnX11 : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!server_.Start("640x480x24")) GTEST_SKIP() << "Xvfb could not be started";
        probe_ = XOpenDisplay(server_.Name().c_str());
        ASSERT_NE(probe_, nullptr);
        unsetenv("MIREVO_SCALE");
        unsetenv("GDK_SCALE");
    }
    void TearDown() override {
        unsetenv("MIREVO_SCALE");
        unsetenv("GDK_SCALE");
        if (probe_) XCloseDisplay(probe_);
    }
    // The resource database of the screen, as xrdb leaves it.
    void SetResources(const char* text) {
        Atom rm = XInternAtom(probe_, "RESOURCE_MANAGER", False);
        XChangeProperty(probe_, DefaultRootWindow(probe_), rm, XA_STRING, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text),
                        static_cast<int>(strlen(text)));
        XSync(probe_, False);
    }
    // Becomes the screen's XSETTINGS manager, holding these settings, as a desktop's does.
    void OwnSettings(const std::vector<unsigned char>& bytes) {
        Window w = XCreateSimpleWindow(probe_, DefaultRootWindow(probe_), 0, 0, 1, 1, 0, 0, 0);
        Atom settings = XInternAtom(probe_, "_XSETTINGS_SETTINGS", False);
        XChangeProperty(probe_, w, settings, settings, 8, PropModeReplace, bytes.data(),
                        static_cast<int>(bytes.size()));
        XSetSelectionOwner(probe_, XInternAtom(probe_, "_XSETTINGS_S0", False), w, CurrentTime);
        XSync(probe_, False);
    }
    int OpenedScale(std::string* err = nullptr) {
        std::string error;
        testing::internal::CaptureStderr();
        std::unique_ptr<X11DisplayBackend> d(
            AsX11Display(CreateX11Display(server_.Name().c_str(), 0, &error)));
        std::string said = testing::internal::GetCapturedStderr();
        if (err) *err = said;
        EXPECT_TRUE(d) << error;
        return d ? d->Scale() : 0;
    }
    uint32_t ScreenPixel(int x, int y) {
        XImage* img = XGetImage(probe_, DefaultRootWindow(probe_), x, y, 1, 1, AllPlanes, ZPixmap);
        uint32_t p = static_cast<uint32_t>(XGetPixel(img, 0, 0)) & 0xFFFFFF;
        XDestroyImage(img);
        return p;
    }

    XvfbServer server_;
    XlibDisplay* probe_ = nullptr;
};

// Xft.dpi alone (xrdb's resources on a screen of 96 dots per inch) gives the picture its scale:
// each of the window's pixels is two by two on the screen.
TEST_F(ScaleOnX11, XftDpiOf192AloneShowsThePictureAtScaleTwo) {
    EXPECT_EQ(OpenedScale(), 1); // Xvfb's screen alone
    ASSERT_EQ(server_.Run("sh -c 'echo Xft.dpi: 192 | xrdb -merge' 2>/dev/null"), 0);
    std::string error;
    std::unique_ptr<X11DisplayBackend> d(
        AsX11Display(CreateX11Display(server_.Name().c_str(), 0, &error)));
    ASSERT_TRUE(d) << error;
    ASSERT_EQ(d->Scale(), 2);
    NullSink sink;
    d->SetInputSink(&sink);
    const int w = 40, h = 30;
    DisplayWindowInfo info{};
    info.hwnd = 1;
    info.kind = DWK_MAIN;
    info.screenRect = RECT{10, 10, 10 + w, 10 + h};
    info.titleCp932 = "Mirevo";
    d->WindowShow(info);
    XWindowAttributes a{};
    for (int i = 0; i < 200 && a.map_state != IsViewable; ++i) {
        d->Sync();
        d->WaitEvents(10);
        XGetWindowAttributes(probe_, d->XWindowOf(1), &a);
    }
    ASSERT_EQ(a.map_state, IsViewable);
    EXPECT_EQ(a.width, 2 * w);
    EXPECT_EQ(a.height, 2 * h);
    Surface s(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            s.Row(y)[x] = (x + y) % 2 ? 0xFF0000u : 0x0000FFu; // a checkerboard of single pixels
    d->Present(1, s, Region(RECT{0, 0, w, h}));
    d->Sync();
    for (int y : {0, 7, h - 1})
        for (int x : {0, 1, 12, w - 1})
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx)
                    EXPECT_EQ(ScreenPixel(20 + 2 * x + dx, 20 + 2 * y + dy), s.Row(y)[x])
                        << x << "," << y;
}

// The server's two settings and the environment, in their order, as the display reads them.
TEST_F(ScaleOnX11, TheDesktopsSettingsAreTakenInTheirOrder) {
    SetResources("Xft.dpi: 288\n");
    EXPECT_EQ(OpenedScale(), 3);
    OwnSettings(DesktopSettings(false, 2).Bytes()); // the window scale before Xft.dpi
    EXPECT_EQ(OpenedScale(), 2);
    setenv("GDK_SCALE", "1", 1);
    EXPECT_EQ(OpenedScale(), 1);
    setenv("MIREVO_SCALE", "4", 1);
    EXPECT_EQ(OpenedScale(), 4);
    // Settings that are no scale are named and passed over.
    setenv("MIREVO_SCALE", "big", 1);
    setenv("GDK_SCALE", "0", 1);
    std::string err;
    EXPECT_EQ(OpenedScale(&err), 2);
    EXPECT_NE(err.find(": MIREVO_SCALE=big is not a whole number from 1 to 8"), std::string::npos)
        << err;
    EXPECT_NE(err.find(": GDK_SCALE=0 is not a whole number from 1 to 8"), std::string::npos)
        << err;
    // A malformed property is no setting: Xft.dpi decides.
    OwnSettings({1, 0, 0});
    EXPECT_EQ(OpenedScale(&err), 3);
}

} // namespace

// Without any setting, the density of the monitor under the pointer decides, where the new
// window opens: a dense left monitor beside a plain right one (the screen itself is 96 dpi).
TEST_F(ScaleOnX11, TheDensityOfThePointersMonitorDecidesWhenNothingIsSet) {
    // 320 pixels across 40 mm (203 dpi) on the left, 320 across 85 mm (96 dpi) on the right.
    if (server_.Run("xrandr --setmonitor left 320/40x480/60+0+0 screen 2>/dev/null") != 0 ||
        server_.Run("xrandr --setmonitor right 320/85x480/127+320+0 none 2>/dev/null") != 0)
        GTEST_SKIP() << "xrandr cannot set monitors here";
    XWarpPointer(probe_, None, DefaultRootWindow(probe_), 0, 0, 0, 0, 100, 100);
    XSync(probe_, False);
    EXPECT_EQ(OpenedScale(), 2);
    XWarpPointer(probe_, None, DefaultRootWindow(probe_), 0, 0, 0, 0, 500, 100);
    XSync(probe_, False);
    EXPECT_EQ(OpenedScale(), 1);
}
