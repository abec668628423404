// Xlib, with its `Display` and `Region` types renamed: the platform has those names (Display(),
// gdi/region.h).
#pragma once

#define Display XlibDisplay
#define Region XlibRegion
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/shape.h>
#undef Display
#undef Region
