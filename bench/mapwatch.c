/* Starts a client and reports when its first top-level window is mapped.
 *
 *   mapwatch [--iconify] [--log FILE] -- program args...
 *
 * Prints "PID MILLISECONDS WINDOW" on stdout: the client's process id, the time from just before
 * its exec to the MapNotify of its first window on the root, and that window. With --iconify it
 * then marks the window iconic the way a window manager does (WM_STATE = IconicState). The client
 * keeps running after mapwatch ends; the caller stops it. Its output goes to FILE (default
 * /dev/null), so that a caller reading ours is not held open by it. Built by bench/compare-xclock.
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static double NowMs(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

int main(int argc, char** argv) {
    int iconify = 0, i = 1;
    const char* log = "/dev/null";
    for (; i < argc && strcmp(argv[i], "--"); ++i)
        if (!strcmp(argv[i], "--iconify"))
            iconify = 1;
        else if (!strcmp(argv[i], "--log") && i + 1 < argc)
            log = argv[++i];
    if (i + 1 >= argc) {
        fprintf(stderr, "usage: mapwatch [--iconify] [--log FILE] -- program args...\n");
        return 2;
    }
    Display* dpy = XOpenDisplay(NULL);
    if (!dpy) {
        fprintf(stderr, "mapwatch: cannot open the display\n");
        return 1;
    }
    Window root = DefaultRootWindow(dpy);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);
    double start = NowMs();
    pid_t pid = fork();
    if (pid < 0) return 1;
    if (pid == 0) {
        close(ConnectionNumber(dpy));
        int fd = open(log, O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
            close(fd);
        }
        execvp(argv[i + 1], argv + i + 1);
        _exit(127);
    }
    for (;;) {
        /* Give up after 30 s rather than hang the run. */
        struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
        if (!XPending(dpy) && poll(&p, 1, 30000) <= 0) {
            fprintf(stderr, "mapwatch: no window was mapped in 30 s\n");
            printf("%d -1 0\n", (int)pid);
            return 1;
        }
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (ev.type != MapNotify || ev.xmap.event != root || ev.xmap.override_redirect) continue;
        double ms = NowMs() - start;
        printf("%d %.1f 0x%lx\n", (int)pid, ms, (unsigned long)ev.xmap.window);
        fflush(stdout);
        if (iconify) {
            Atom wmState = XInternAtom(dpy, "WM_STATE", False);
            long data[2] = {IconicState, None};
            XChangeProperty(dpy, ev.xmap.window, wmState, wmState, 32, PropModeReplace,
                            (unsigned char*)data, 2);
            XSync(dpy, False);
        }
        XCloseDisplay(dpy);
        return 0;
    }
}
