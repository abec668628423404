// Process entry: the platform's options come off the command line (as X toolkits take theirs),
// the kernel and a display start, and the program's WinMain runs with the rest. Every word that
// starts with "--" before a lone "--" is the platform's; one it does not know is a usage error.
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <string>
#include <sys/mman.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "display/display.h"
#include "display/headless/headless_display.h"
#include "display/x11/x11_display.h"
#include "kernel/codec.h"
#include "kernel/kernel_internal.h"
#include "user/input.h"
#include "user/sound.h"
#include "user/wnd.h"
#include "win16.h"
#include "kernel/resource.h"
#include "gdi/gdi_internal.h"
#include "gdi/font_internal.h"

namespace {

const char kUsage[] =
    "Usage: %s [platform options] [program arguments]\n" // the module's file name
    "Platform options:\n"
    "  --display NAME   the X display to use (default: $DISPLAY)\n"
    "  --scale N        show every pixel as N x N screen pixels (1 to 8); without it the\n"
    "                   first that is set of MIREVO_SCALE, GDK_SCALE, the desktop's window\n"
    "                   scale (XSETTINGS Gdk/WindowScalingFactor), Xft.dpi in the X resources\n"
    "                   (in steps of 96, rounded down: 192 is 2, 144 is 1) and the density of\n"
    "                   the pointer's monitor (2 above about 200 dots per inch)\n"
    "  --headless       run without a screen, in memory\n"
    "  --snapshot FILE  with --headless: write a PNG of the screen when the program ends\n"
    "                   (and every few seconds when MIREVO_SNAPSHOT is set)\n"
    "  --iconic         start minimised\n"
    "  --desktop        start in the Windows directory (C:\\WINDOWS), as the desktop entries do\n"
    "  --help           show this text\n"
    "  --version        show the version\n"
    "  --               the words after it are the program's, whatever they look like\n";

// Exit statuses of the entry itself; the program's own are 0, 255 and 9999 (15 in 8 bits).
constexpr int kExitNoDisplay = 1;
constexpr int kExitUsage = 2;
constexpr int kExitNoSnapshot = 3;

struct Options {
    std::string displayName;
    int scale = 0; // 0: the display decides from the desktop's settings
    bool headless = false;
    std::string snapshot;
    bool iconic = false;
    bool desktop = false;
    std::vector<std::string> programArguments;
};

// A second request while the first is still being served: the user means it.
void OnSignal(int sig) {
    if (g_userTerminateSignal) {
        signal(sig, SIG_DFL);
        raise(sig);
        return;
    }
    g_userTerminateSignal = 1;
}

// First thing: a termination request at any point of start-up is kept until the first wait of a
// message loop serves it as the end of the session (the X11 display later takes the signals
// over). The signals are unblocked too, in case whoever started the process had them blocked.
void TakeTerminationSignals() {
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    sa.sa_flags = SA_RESTART;
    sigemptyset(&sa.sa_mask);
    sigset_t set;
    sigemptyset(&set);
    for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(sig, &sa, nullptr);
        sigaddset(&set, sig);
    }
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    // A warning to a standard error whose reader is gone is lost, not the end of the clock. The
    // X connection's loss still shows: its writes then fail, and Xlib reports the server gone.
    signal(SIGPIPE, SIG_IGN);
}

[[noreturn]] void UsageError(const char* format, ...) {
    std::fprintf(stderr, "%s: ", KernelModuleFileName());
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputs("\n", stderr);
    std::fprintf(stderr, kUsage, KernelModuleFileName());
    std::exit(kExitUsage);
}

// Takes the platform's options off the command line. Returns -1 to go on, or the exit status
// when the process is done (--help, --version).
int ParseOptions(int argc, char** argv, Options* o) {
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> std::string {
            size_t n = std::strlen(name);
            if (a.size() > n && a.compare(0, n, name) == 0 && a[n] == '=') return a.substr(n + 1);
            if (i + 1 >= argc) UsageError("%s needs a value", name);
            return argv[++i];
        };
        auto is = [&](const char* name) {
            size_t n = std::strlen(name);
            return a.compare(0, n, name) == 0 && (a.size() == n || a[n] == '=');
        };
        if (a == "--help") {
            std::printf(kUsage, KernelModuleFileName());
            return 0;
        } else if (a == "--version") {
            std::printf("%s %s\n", KernelModuleName(), KernelModuleVersion());
            return 0;
        } else if (is("--display")) {
            o->displayName = value("--display");
        } else if (is("--scale")) {
            o->scale = X11ScaleFromText(value("--scale").c_str());
            if (!o->scale) UsageError("--scale takes a whole number from 1 to 8");
        } else if (is("--snapshot")) {
            o->snapshot = value("--snapshot");
        } else if (a == "--headless") {
            o->headless = true;
        } else if (a == "--iconic") {
            o->iconic = true;
        } else if (a == "--desktop") {
            o->desktop = true;
        } else if (a == "--") {
            o->programArguments.insert(o->programArguments.end(), argv + i + 1, argv + argc);
            break;
        } else if (a.compare(0, 2, "--") == 0) {
            UsageError("unknown option %s", a.c_str());
        } else {
            o->programArguments.push_back(a);
        }
    }
    if (!o->snapshot.empty() && !o->headless) UsageError("--snapshot needs --headless");
    return -1;
}

// The desktop and autostart entries start the program in one fixed folder, so that its own
// profile is made there and found again, through the search path, from wherever it starts.
void StartInWindowsDirectory() {
    char dir[145];
    GetWindowsDirectory(dir, sizeof dir);
    if (DosChangeDirectory(dir) == 0)
        DosSelectDrive(std::toupper((unsigned char)dir[0]) - 'A');
    else
        std::fprintf(stderr, "%s: there is no %s to start in; starting in the current folder\n",
                     KernelModuleFileName(), dir);
}

// The headless display, or the X display; null with a message when the X display cannot be had.
DisplayBackend* StartDisplay(const Options& o) {
    if (o.headless) {
        HeadlessDisplay* headless = static_cast<HeadlessDisplay*>(CreateHeadlessDisplay(640, 480));
        if (!o.snapshot.empty())
            headless->SetSnapshot(o.snapshot, getenv("MIREVO_SNAPSHOT") ? 5000 : 0);
        return headless;
    }
    std::string error;
    const char* name = o.displayName.empty() ? nullptr : o.displayName.c_str();
    DisplayBackend* x = CreateX11Display(name, o.scale, &error);
    if (!x) {
        const char* shown = name ? name : getenv("DISPLAY");
        if (shown && !*shown) shown = nullptr;
        std::fprintf(stderr,
                     "%s: cannot open the X display %s%s%s\n"
                     "Set DISPLAY (or give --display NAME) to a running X server, or run with "
                     "--headless.\n",
                     KernelModuleFileName(), shown ? shown : "(DISPLAY is not set)",
                     error.empty() ? "" : ": ", error.c_str());
    }
    return x;
}

// Arguments arrive in the locale's encoding (UTF-8 here); the program reads CP932.
std::string ToCp932(const std::string& utf8) {
    std::string out;
    return codec::Utf8ToCp932(utf8, &out, codec::BadInput::Replace) ? out : utf8;
}

// The program's command line: its arguments joined by spaces, in CP932.
std::vector<char> ProgramCommandLine(const std::vector<std::string>& arguments) {
    std::string cmd;
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i) cmd += ' ';
        cmd += arguments[i];
    }
    cmd = ToCp932(cmd);
    std::vector<char> line(cmd.begin(), cmd.end());
    line.push_back('\0');
    return line;
}

// The desktop shows the program's first icon resource for its windows, as file managers do.
void ShowProgramIcon(HINSTANCE instance) {
    const ResEntry* e = ResFirstOfType(instance, RES_ICON);
    if (!e || !e->name) return;
    HICON icon = LoadIcon(instance, e->name);
    const IconImage* image = icon ? GdiIconImage(icon) : nullptr;
    if (!image) return;
    Surface mask(image->color.width, image->color.height, 0xFFFFFF);
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (!image->transparent[(size_t)y * mask.width + x]) mask.Row(y)[x] = 0;
    Display()->SetWindowIcon(0, image->color, &mask);
}

// The picture of the screen at the end, unless one was written as the main window went.
bool FinishSnapshot(HeadlessDisplay* headless, const std::string& path) {
    if (headless->SnapshotWritten()) return true;
    UserFlushDamage();
    if (headless->WriteSnapshotNow()) return true;
    std::fprintf(stderr, "%s: cannot write the snapshot %s: %s\n", KernelModuleFileName(),
                 path.c_str(), headless->SnapshotError().c_str());
    return false;
}

// Calls `line` with each line of a /proc file (without its newline), read a large block at a time:
// /proc/self/smaps runs to hundreds of kilobytes, and a line-by-line read with a scan of each
// line costs more than a clock's hour of ticks. A line longer than the block is skipped.
template <typename F> void ForEachProcLine(const char* path, F line) {
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    static char block[64 * 1024];
    size_t have = 0;
    bool skipping = false; // inside a line too long for the block
    for (;;) {
        ssize_t n = read(fd, block + have, sizeof block - have);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        have += static_cast<size_t>(n);
        char* p = block;
        char* end = block + have;
        while (char* nl = static_cast<char*>(std::memchr(p, '\n', static_cast<size_t>(end - p)))) {
            if (!skipping) line(p, nl);
            skipping = false;
            p = nl + 1;
        }
        if (p == block && have == sizeof block) { // no end of line in a whole block
            skipping = true;
            p = end;
        }
        have = static_cast<size_t>(end - p);
        std::memmove(block, p, have);
    }
    if (have > 0 && !skipping) line(block, block + have);
    close(fd);
}

// Reads a number in the given base at *p, moving past it; false when there is none.
bool TakeNumber(const char*& p, const char* end, int base, unsigned long long* out) {
    unsigned long long v = 0;
    const char* start = p;
    for (; p < end; ++p) {
        int d = *p >= '0' && *p <= '9' ? *p - '0' : *p >= 'a' && *p <= 'f' ? *p - 'a' + 10 : 99;
        if (d >= base) break;
        v = v * static_cast<unsigned>(base) + static_cast<unsigned>(d);
    }
    *out = v;
    return p != start;
}

bool TakeChar(const char*& p, const char* end, char c) {
    if (p == end || *p != c) return false;
    ++p;
    return true;
}

// A mapping's first line of /proc/self/smaps: "start-end perms offset major:minor inode ...".
// Sets *range and returns whether the mapping is private, unwritable and backed by a file.
__attribute__((noinline)) bool ParseMapping(const char* p, const char* end, unsigned long* start,
                                            unsigned long* stop, bool* code) {
    unsigned long long from, to, offset, major, minor, inode;
    char perms[4];
    if (!TakeNumber(p, end, 16, &from) || !TakeChar(p, end, '-') || !TakeNumber(p, end, 16, &to) ||
        !TakeChar(p, end, ' ') || end - p < 5)
        return false;
    std::memcpy(perms, p, 4);
    p += 4;
    if (!TakeChar(p, end, ' ') || !TakeNumber(p, end, 16, &offset) || !TakeChar(p, end, ' ') ||
        !TakeNumber(p, end, 16, &major) || !TakeChar(p, end, ':') ||
        !TakeNumber(p, end, 16, &minor) || !TakeChar(p, end, ' ') ||
        !TakeNumber(p, end, 10, &inode))
        return false;
    *start = static_cast<unsigned long>(from);
    *stop = static_cast<unsigned long>(to);
    *code = perms[2] == 'x';
    return perms[0] == 'r' && perms[1] == '-' && perms[3] == 'p' && inode != 0;
}

// Whether an "Anonymous:" line of /proc/self/smaps says 0 kB.
__attribute__((noinline)) bool NoAnonymousPages(const char* p, const char* end) {
    p += sizeof "Anonymous:" - 1;
    while (p < end && *p == ' ')
        ++p;
    unsigned long long kb;
    return TakeNumber(p, end, 10, &kb) && kb == 0;
}

// What start-up alone read of the program's and the libraries' files (the loader's relocations,
// fontconfig's configuration parse, the windows' creation) stays resident though nothing reads it
// again. Unwritten pages of read-only file mappings are clean copies of the files, so they are
// dropped once start-up is over (and again after other bursts of work, a dialog or a popup); the
// ticks read back the few they use. A mapping with a written (copied) page is left alone: dropping
// would undo the write. Read-only data is dropped only while the process has one thread, since a
// thread loading a library writes its relocations into pages that are read-only before and after.
void DropFilePages() {
    struct Range {
        unsigned long start, end;
        bool code;
    };
    std::vector<Range> clean;
    Range current{};
    bool candidate = false;
    // A mapping's first line starts with its address in lower-case hex; its fields are
    // capitalised names, of which only "Anonymous:" matters here. The few lines that matter are
    // parsed out of line, so that the look at each of the thousands of others stays short.
    ForEachProcLine("/proc/self/smaps", [&](const char* p, const char* end) {
        constexpr size_t kAnon = sizeof "Anonymous:" - 1;
        const char c = p < end ? *p : 0;
        if (c == 'A') {
            if (static_cast<size_t>(end - p) > kAnon && std::memcmp(p, "Anonymous:", kAnon) == 0) {
                if (candidate && NoAnonymousPages(p, end)) clean.push_back(current);
                candidate = false;
            }
        } else if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) {
            candidate = ParseMapping(p, end, &current.start, &current.end, &current.code);
        }
    });
    int threads = 0;
    ForEachProcLine("/proc/self/status", [&](const char* p, const char* end) {
        constexpr size_t kThreads = sizeof "Threads:" - 1;
        if (static_cast<size_t>(end - p) <= kThreads || std::memcmp(p, "Threads:", kThreads) != 0)
            return;
        p += kThreads;
        while (p < end && (*p == ' ' || *p == '\t'))
            ++p;
        unsigned long long n;
        if (TakeNumber(p, end, 10, &n)) threads = static_cast<int>(n);
    });
    for (const Range& r : clean)
        if (r.code || threads == 1)
            madvise(reinterpret_cast<void*>(r.start), r.end - r.start, MADV_DONTNEED);
}

long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Before a long sleep: the font pages read since the last one go, and the file pages once
// start-up is over and whenever a megabyte of pages came in since (the few a tick reads back
// after a drop are far fewer).
bool BeforeLongSleep() {
    constexpr long kBurst = 256; // pages
    static long faultsAfterDrop = -1;
    bool worked = FontTrimFiles();
    if (faultsAfterDrop < 0 || MinorFaults() - faultsAfterDrop >= kBurst) {
        DropFilePages();
        faultsAfterDrop = MinorFaults();
        worked = true;
    }
    return worked;
}

} // namespace

// A window's pixels come and go whole (a minimised window gives them back, the hourly popup takes
// them again): blocks of 128 KB and more get mappings of their own, so that freeing one returns it
// to the system. Left to itself the C library raises that limit after the first such free, and
// later surfaces then stay in the heap for good.
static void MapLargeBlocksApart() {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
}

int main(int argc, char** argv) {
    TakeTerminationSignals();
    MapLargeBlocksApart();
    KernelSetModule(&g_moduleDefinition);
    Options options;
    int done = ParseOptions(argc, argv, &options);
    if (done >= 0) return done;

    const char* displayName = options.headless              ? nullptr
                              : options.displayName.empty() ? getenv("DISPLAY")
                                                            : options.displayName.c_str();
    KernelStartInfo start = KernelStart(&g_moduleDefinition, argv[0], displayName);
    // A later instance started with the first waits for it to set up: its classes, its window.
    if (start.previousInstance) KernelAwaitFirstInstance(20000, &g_userTerminateSignal);
    UserConnectDisplay();
    g_userBeforeLongSleep = &BeforeLongSleep;
    if (options.desktop) StartInWindowsDirectory();
    DisplayBackend* display = StartDisplay(options);
    if (!display) {
        KernelShutdown();
        return kExitNoDisplay;
    }
    SetDisplay(display);
    if (!options.headless) UserUseDesktopSound(true); // on a desktop, beeps are its event sound
    ShowProgramIcon(start.instance);

    std::vector<char> cmdLine = ProgramCommandLine(options.programArguments);
    int show = options.iconic ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL;
    int code = WinMain(start.instance, start.previousInstance, cmdLine.data(), show) & 0xFF;

    if (options.headless && !options.snapshot.empty() &&
        !FinishSnapshot(static_cast<HeadlessDisplay*>(display), options.snapshot) && code == 0)
        code = kExitNoSnapshot;
    KernelShutdown();
    return code;
}
