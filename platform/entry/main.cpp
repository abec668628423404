// Process entry: the platform's options come off the command line (as X toolkits take theirs),
// the kernel and a display start, and the program's WinMain runs with the rest.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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
    "  --scale N        show every pixel as N x N screen pixels (1 to 8)\n"
    "  --headless       run without a screen, in memory\n"
    "  --snapshot FILE  with --headless: write a PNG of the screen when the program ends\n"
    "                   (and every few seconds when MIREVO_SNAPSHOT is set)\n"
    "  --help           show this text\n"
    "  --version        show the version\n";

void OnSignal(int) {
    g_userTerminateSignal = 1;
}

// Arguments arrive in the locale's encoding (UTF-8 here); the program reads CP932.
std::string ToCp932(const std::string& utf8) {
    std::string out;
    return codec::Utf8ToCp932(utf8, &out, codec::BadInput::Replace) ? out : utf8;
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

} // namespace

int main(int argc, char** argv) {
    KernelSetModule(&g_moduleDefinition);
    std::string displayName;
    int scale = 0; // 0: the display decides (MIREVO_SCALE, or 2 on a dense screen)
    bool headless = false;
    std::string snapshot;
    std::vector<std::string> rest;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&](const char* name) -> const char* {
            if (i + 1 >= argc) {
                std::fprintf(stderr, "%s: %s needs a value\n", KernelModuleFileName(), name);
                std::fprintf(stderr, kUsage, KernelModuleFileName());
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--help") {
            std::printf(kUsage, KernelModuleFileName());
            return 0;
        } else if (a == "--version") {
            std::printf("%s %s\n", KernelModuleName(), KernelModuleVersion());
            return 0;
        } else if (a == "--display") {
            displayName = value("--display");
        } else if (a.rfind("--display=", 0) == 0) {
            displayName = a.substr(10);
        } else if (a == "--scale" || a.rfind("--scale=", 0) == 0) {
            const char* v = a == "--scale" ? value("--scale") : argv[i] + 8;
            char* end = nullptr;
            long n = std::strtol(v, &end, 10);
            if (!end || *end || n < 1 || n > 8) {
                std::fprintf(stderr, "%s: --scale takes a whole number from 1 to 8\n",
                             KernelModuleFileName());
                return 2;
            }
            scale = (int)n;
        } else if (a == "--headless") {
            headless = true;
        } else if (a == "--snapshot") {
            snapshot = value("--snapshot");
        } else if (a == "--") {
            for (++i; i < argc; ++i)
                rest.push_back(argv[i]);
        } else {
            rest.push_back(a);
        }
    }

    KernelStartInfo start = KernelStart(&g_moduleDefinition, argv[0],
                                        headless              ? nullptr
                                        : displayName.empty() ? getenv("DISPLAY")
                                                              : displayName.c_str());
    UserConnectDisplay();
    g_userBeforeLongSleep = &FontTrimFiles; // font pages read since the last long sleep go

    HeadlessDisplay* headlessDisplay = nullptr;
    if (headless) {
        headlessDisplay = static_cast<HeadlessDisplay*>(CreateHeadlessDisplay(640, 480));
        if (!snapshot.empty())
            headlessDisplay->SetSnapshot(snapshot, getenv("MIREVO_SNAPSHOT") ? 5000 : 0);
        SetDisplay(headlessDisplay);
    } else {
        std::string error;
        DisplayBackend* x =
            CreateX11Display(displayName.empty() ? nullptr : displayName.c_str(), scale, &error);
        if (!x) {
            const char* shown = !displayName.empty() ? displayName.c_str() : getenv("DISPLAY");
            std::fprintf(stderr,
                         "%s: cannot open the X display %s%s%s\n"
                         "Set DISPLAY (or give --display NAME) to a running X server, or run with "
                         "--headless.\n",
                         KernelModuleFileName(), shown ? shown : "(DISPLAY is not set)",
                         error.empty() ? "" : ": ", error.c_str());
            KernelShutdown();
            return 1;
        }
        SetDisplay(x);
        UserUseDesktopSound(true); // on a desktop, beeps are its event sound
    }

    // The X11 display watches the signals itself (it must wake its poll); headless, the loop
    // looks at the flag before it waits.
    if (headless) {
        struct sigaction sa {};
        sa.sa_handler = OnSignal;
        sigemptyset(&sa.sa_mask);
        sigaction(SIGTERM, &sa, nullptr);
        sigaction(SIGINT, &sa, nullptr);
        sigaction(SIGHUP, &sa, nullptr);
    }
    ShowProgramIcon(start.instance);

    std::string cmd;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (i) cmd += ' ';
        cmd += rest[i];
    }
    cmd = ToCp932(cmd);
    std::vector<char> cmdLine(cmd.begin(), cmd.end());
    cmdLine.push_back('\0');

    int code = WinMain(start.instance, start.previousInstance, cmdLine.data(), SW_SHOWNORMAL);

    if (headlessDisplay && !snapshot.empty() && !headlessDisplay->SnapshotWritten()) {
        UserFlushDamage();
        if (!headlessDisplay->WriteSnapshotNow())
            std::fprintf(stderr, "%s: cannot write the snapshot %s\n", KernelModuleFileName(),
                         snapshot.c_str());
    }
    KernelShutdown();
    return code & 0xFF;
}
