#include "display/x11/x11_startup.h"

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <string>

namespace x11 {
namespace {

std::string& StartupId() {
    static std::string id;
    return id;
}

} // namespace

void TakeStartupId() {
    if (const char* id = std::getenv("DESKTOP_STARTUP_ID")) StartupId() = id;
    unsetenv("DESKTOP_STARTUP_ID");
}

void EndStartupNotification(XlibDisplay* dpy, Window root, Window window) {
    std::string& id = StartupId();
    if (id.empty()) return;
    XChangeProperty(dpy, window, XInternAtom(dpy, "_NET_STARTUP_ID", False),
                    XInternAtom(dpy, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(id.data()), static_cast<int>(id.size()));
    // The message, quoted as the protocol wants, goes to the root window 20 bytes at a time, its
    // closing nul included: the first piece as _NET_STARTUP_INFO_BEGIN, the rest _NET_STARTUP_INFO.
    std::string message = "remove: ID=\"";
    for (char c : id) {
        if (c == '"' || c == '\\') message += '\\';
        message += c;
    }
    message += '"';
    message += '\0';
    Atom begin = XInternAtom(dpy, "_NET_STARTUP_INFO_BEGIN", False);
    Atom more = XInternAtom(dpy, "_NET_STARTUP_INFO", False);
    for (size_t at = 0; at < message.size(); at += 20) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = window;
        ev.xclient.message_type = at == 0 ? begin : more;
        ev.xclient.format = 8;
        std::memcpy(ev.xclient.data.b, message.data() + at,
                    std::min<size_t>(20, message.size() - at));
        XSendEvent(dpy, root, False, PropertyChangeMask, &ev);
    }
    id.clear();
}

} // namespace x11
