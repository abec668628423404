/* The least an X client can do that shows a ticking clock: once a second it wakes from poll,
 * changes one digit-sized patch (7 x 14 pixels) of its image and puts that patch to its window
 * with XPutImage, the way Mirevo sends a changed digit. No fonts, no toolkit, no drawing.
 * bench/compare-xclock measures it beside Mirevo and xclock as the floor of what such a clock
 * costs on the machine: the wake-up, the request and the X server's work for it. */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <stdio.h>

enum { W = 300, H = 100, DX = 150, DY = 40, DW = 7, DH = 14 };

static unsigned pixels[W * H];

int main(void) {
    Display* dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "floorclient: cannot open the display\n");
        return 1;
    }
    int screen = DefaultScreen(dpy);
    if (DefaultDepth(dpy, screen) != 24) {
        fprintf(stderr, "floorclient: needs a 24-bit screen\n");
        return 1;
    }
    Window win = XCreateSimpleWindow(dpy, RootWindow(dpy, screen), 0, 0, W, H, 0, 0, 0xc0c0c0);
    XStoreName(dpy, win, "floorclient");
    XSelectInput(dpy, win, ExposureMask | KeyPressMask | StructureNotifyMask);
    XMapWindow(dpy, win);
    GC gc = XCreateGC(dpy, win, 0, NULL);
    for (int i = 0; i < W * H; ++i)
        pixels[i] = 0xc0c0c0;
    XImage* image = XCreateImage(dpy, DefaultVisual(dpy, screen), 24, ZPixmap, 0, (char*)pixels,
                                 W, H, 32, 0);
    unsigned tick = 0;
    for (;;) {
        while (XPending(dpy) > 0) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == Expose && ev.xexpose.count == 0)
                XPutImage(dpy, win, gc, image, 0, 0, 0, 0, W, H);
        }
        struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
        if (poll(&p, 1, 1000) != 0) continue; /* input first; the tick comes on the timeout */
        unsigned color = ++tick & 1 ? 0x000080 : 0xc0c0c0;
        for (int y = DY; y < DY + DH; ++y)
            for (int x = DX; x < DX + DW; ++x)
                pixels[y * W + x] = color;
        XPutImage(dpy, win, gc, image, DX, DY, DX, DY, DW, DH);
        XFlush(dpy);
    }
}
