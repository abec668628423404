// The picture's scale: which of the desktop's settings decides it, and the readers of the two
// that live on the X server (the XSETTINGS manager's settings, the resource database). The choice
// and the parsers need no connection, so tests state them as tables.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Xlib's display (XlibDisplay in this folder), by Xlib's own tag, so that this header needs no Xlib.
struct _XDisplay; // NOLINT(bugprone-reserved-identifier)

namespace x11 {

// Every place a scale can come from, in the order they are asked; each absent one is skipped.
struct ScaleSources {
    int option = 0;                             // --scale, already checked (0: not given)
    const char* mirevoScale = nullptr;          // $MIREVO_SCALE (null or empty: not set)
    const char* gdkScale = nullptr;             // $GDK_SCALE
    std::optional<int32_t> windowScalingFactor; // XSETTINGS Gdk/WindowScalingFactor
    const char* xftDpi = nullptr;               // Xft.dpi of the resource database, as written
    double monitorDpi = 0;                      // the monitor's density from its size (0: unknown)
};

struct ScaleChoice {
    int scale = 1;                  // 1 to 8
    const char* source = "default"; // the name of the source that decided
    std::vector<std::string> notes; // settings that were asked and not taken as they are
};

constexpr int kMaxScale = 8;

// The first source that holds a scale decides. A setting that is no scale is noted and the next
// one asked: an environment variable that is not a whole number from 1 to 8, a window scale or an
// Xft.dpi that is no positive number. A window scale above 8 is cut to 8, as is Xft.dpi's
// (whole multiples of 96 dots per inch, rounded down, never below 1), with a note. The density
// gives 2 above about 201 dots per inch (a little over 192, so that a screen that reports 200
// for its 192 stays at 1), else 1.
ScaleChoice ChooseScale(const ScaleSources& s);

// A whole number from 1 to 8 with nothing after it, or 0.
int ParseScaleText(const char* text);

// The integer setting `name` of an XSETTINGS property (the manager's _XSETTINGS_SETTINGS, in its
// published binary layout); nullopt when it is not there, is not an integer, or the data is cut
// short or malformed before it. Reads nothing outside data[0, size).
std::optional<int32_t> XSettingsInteger(const unsigned char* data, size_t size, const char* name);

// The value of a resource in a resource database's text (what xrdb loads into RESOURCE_MANAGER),
// looked up by full name and class as a client of that name would ("Xft.dpi", "Xft.Dpi").
std::optional<std::string> ResourceValue(const char* database, const char* name,
                                         const char* className);

// The scale for a display just opened: `requested` (--scale; 0: none), else the environment,
// the server's settings and the screen's density, through ChooseScale. Its notes go to standard
// error. X errors must be caught by then (the manager's window may go while it is read).
int DecideScale(_XDisplay* dpy, int requested);

} // namespace x11
