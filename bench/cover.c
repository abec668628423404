/* A window over the whole screen, above every other (override-redirect), mapped until killed:
   what covers a clock in the unseen-clock benchmark. */
#include <X11/Xlib.h>
#include <stdio.h>

int main(void) {
    Display* dpy = XOpenDisplay(NULL);
    if (!dpy) return fprintf(stderr, "cover: no display\n"), 1;
    int s = DefaultScreen(dpy);
    XSetWindowAttributes a;
    a.override_redirect = True;
    a.background_pixel = BlackPixel(dpy, s);
    Window w = XCreateWindow(dpy, RootWindow(dpy, s), 0, 0, DisplayWidth(dpy, s),
                             DisplayHeight(dpy, s), 0, CopyFromParent, InputOutput, CopyFromParent,
                             CWOverrideRedirect | CWBackPixel, &a);
    XMapRaised(dpy, w);
    XSync(dpy, False);
    printf("%lu\n", (unsigned long)w);
    fflush(stdout);
    for (XEvent ev;;) XNextEvent(dpy, &ev);
}
