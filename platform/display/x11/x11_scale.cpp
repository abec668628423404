// The picture's scale: the choice among the desktop's settings, the XSETTINGS parser, the
// resource database lookup, and their reading from the server (x11_scale.h).
#include "display/x11/xlib.h"

#include "display/x11/x11_internal.h"
#include "display/x11/x11_scale.h"

#define Display XlibDisplay // (as display/x11/xlib.h names it)
#include <X11/Xresource.h>
#undef Display

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace x11 {

int ParseScaleText(const char* text) {
    if (!text) return 0;
    char* end = nullptr;
    errno = 0;
    long n = std::strtol(text, &end, 10);
    return end != text && !*end && errno == 0 && n >= 1 && n <= kMaxScale ? static_cast<int>(n) : 0;
}

ScaleChoice ChooseScale(const ScaleSources& s) {
    ScaleChoice c;
    auto decide = [&](int scale, const char* source) {
        c.scale = scale;
        c.source = source;
        return c;
    };
    if (s.option > 0) return decide(std::min(s.option, kMaxScale), "--scale");
    const std::pair<const char*, const char*> env[] = {{"MIREVO_SCALE", s.mirevoScale},
                                                       {"GDK_SCALE", s.gdkScale}};
    for (const auto& [name, value] : env) {
        if (!value || !*value) continue;
        if (int n = ParseScaleText(value)) return decide(n, name);
        c.notes.push_back(std::string(name) + "=" + value +
                          " is not a whole number from 1 to 8; not used");
    }
    if (s.windowScalingFactor) {
        int32_t v = *s.windowScalingFactor;
        if (v >= 1 && v <= kMaxScale) return decide(v, "Gdk/WindowScalingFactor");
        if (v > kMaxScale) {
            c.notes.push_back("the desktop's window scale " + std::to_string(v) +
                              " is more than 8; 8 is used");
            return decide(kMaxScale, "Gdk/WindowScalingFactor");
        }
        c.notes.push_back("the desktop's window scale " + std::to_string(v) +
                          " is not a scale; not used");
    }
    if (s.xftDpi) {
        char* end = nullptr;
        double dpi = std::strtod(s.xftDpi, &end);
        while (end && (*end == ' ' || *end == '\t'))
            ++end;
        if (end != s.xftDpi && end && !*end && std::isfinite(dpi) && dpi > 0) {
            double whole = std::floor(dpi / 96.0);
            if (whole > kMaxScale) {
                c.notes.push_back(std::string("Xft.dpi: ") + s.xftDpi +
                                  " is more than 8 times 96; scale 8 is used");
                return decide(kMaxScale, "Xft.dpi");
            }
            return decide(std::max(1, static_cast<int>(whole)), "Xft.dpi");
        }
        c.notes.push_back(std::string("Xft.dpi: ") + s.xftDpi + " is not a number; not used");
    }
    if (s.monitorDpi > 0) return decide(s.monitorDpi > 192.0 * 1.05 ? 2 : 1, "density");
    return c;
}

namespace {

// XSETTINGS' cards are in the byte order its first byte names (LSBFirst 0, MSBFirst 1).
struct Reader {
    const unsigned char* data;
    size_t size;
    size_t at = 0;
    bool msb = false;

    bool Has(size_t n) const { return n <= size - at; }
    bool Skip(size_t n) {
        if (!Has(n)) return false;
        at += n;
        return true;
    }
    bool Card16(uint32_t* v) {
        if (!Has(2)) return false;
        const unsigned char* p = data + at;
        *v = msb ? (p[0] << 8 | p[1]) : (p[1] << 8 | p[0]);
        at += 2;
        return true;
    }
    bool Card32(uint32_t* v) {
        if (!Has(4)) return false;
        const unsigned char* p = data + at;
        *v = msb ? (uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3])
                 : (uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
        at += 4;
        return true;
    }
};

constexpr size_t Pad4(size_t n) {
    return (4 - n % 4) % 4;
}

} // namespace

std::optional<int32_t> XSettingsInteger(const unsigned char* data, size_t size, const char* name) {
    if (!data || !name) return std::nullopt;
    Reader r{data, size};
    uint32_t serial, count;
    if (size < 1 || data[0] > 1) return std::nullopt;
    r.msb = data[0] == 1;
    if (!r.Skip(4) || !r.Card32(&serial) || !r.Card32(&count)) return std::nullopt;
    const size_t nameLength = std::strlen(name);
    // Each setting takes at least 12 bytes, so a count beyond the data ends at the data's end.
    for (uint32_t i = 0; i < count; ++i) {
        if (!r.Has(4)) return std::nullopt;
        const unsigned char type = data[r.at];
        uint32_t length, lastChange;
        if (!r.Skip(2) || !r.Card16(&length)) return std::nullopt;
        if (!r.Has(length)) return std::nullopt;
        const bool match = length == nameLength && std::memcmp(data + r.at, name, length) == 0;
        if (!r.Skip(length) || !r.Skip(Pad4(length)) || !r.Card32(&lastChange)) return std::nullopt;
        switch (type) {
        case 0: { // an integer
            uint32_t v;
            if (!r.Card32(&v)) return std::nullopt;
            if (match) return static_cast<int32_t>(v);
            break;
        }
        case 1: { // a string
            uint32_t n;
            if (!r.Card32(&n) || !r.Has(n) || !r.Skip(n) || !r.Skip(Pad4(n))) return std::nullopt;
            if (match) return std::nullopt;
            break;
        }
        case 2: // a colour: four 16-bit channels
            if (!r.Skip(8)) return std::nullopt;
            if (match) return std::nullopt;
            break;
        default: return std::nullopt; // an unknown type has no known length
        }
    }
    return std::nullopt;
}

std::optional<std::string> ResourceValue(const char* database, const char* name,
                                         const char* className) {
    if (!database || !*database) return std::nullopt;
    XrmInitialize();
    XrmDatabase db = XrmGetStringDatabase(database);
    if (!db) return std::nullopt;
    char* type = nullptr;
    XrmValue value{};
    std::optional<std::string> found;
    if (XrmGetResource(db, name, className, &type, &value) && value.addr)
        found.emplace(value.addr, strnlen(value.addr, value.size));
    XrmDestroyDatabase(db);
    return found;
}

namespace {

// The desktop's own settings on the server: the window scale of the XSETTINGS manager of the
// screen, and Xft.dpi of the resource database that Xlib read when the display opened. The
// manager's window may go at any moment: its errors are caught.
void ReadServerScaleSettings(XlibDisplay* dpy, ScaleSources* s, std::string* xftDpi) {
    int screen = DefaultScreen(dpy);
    std::string selection = "_XSETTINGS_S" + std::to_string(screen);
    char* names[] = {selection.data(), const_cast<char*>("_XSETTINGS_SETTINGS")};
    Atom atoms[2] = {};
    if (XInternAtoms(dpy, names, 2, False, atoms)) {
        if (Window owner = XGetSelectionOwner(dpy, atoms[0])) {
            ErrorTrap::catching = true;
            ErrorTrap::caught = 0;
            Atom type;
            int format;
            unsigned long n, after;
            unsigned char* data = nullptr;
            // A manager's settings are a few kilobytes; a quarter of a megabyte is plenty.
            if (XGetWindowProperty(dpy, owner, atoms[1], 0, 65536, False, AnyPropertyType, &type,
                                   &format, &n, &after, &data) == Success &&
                data && format == 8 && ErrorTrap::caught == 0)
                s->windowScalingFactor = XSettingsInteger(data, n, "Gdk/WindowScalingFactor");
            if (data) XFree(data);
            ErrorTrap::catching = false;
        }
    }
    if (auto dpi = ResourceValue(XResourceManagerString(dpy), "Xft.dpi", "Xft.Dpi")) {
        *xftDpi = *dpi;
        s->xftDpi = xftDpi->c_str();
    }
}

} // namespace

int DecideScale(XlibDisplay* dpy, int requested) {
    ScaleSources s;
    s.option = requested;
    s.mirevoScale = std::getenv("MIREVO_SCALE");
    s.gdkScale = std::getenv("GDK_SCALE");
    std::string xftDpi;
    if (!requested) ReadServerScaleSettings(dpy, &s, &xftDpi);
    // The density of the monitor where the window opens (the pointer's), else the whole
    // screen's, from the size the server reports for it.
    s.monitorDpi = PointerMonitorDpi(dpy);
    int screen = DefaultScreen(dpy);
    if (int mm = DisplayWidthMM(dpy, screen); s.monitorDpi <= 0 && mm > 0)
        s.monitorDpi = DisplayWidth(dpy, screen) * 25.4 / mm;
    ScaleChoice c = ChooseScale(s);
    for (const std::string& note : c.notes)
        std::fprintf(stderr, "%s: %s\n", KernelModuleFileName(), note.c_str());
    return c.scale;
}

} // namespace x11

int X11ScaleFromText(const char* text) {
    return x11::ParseScaleText(text);
}
