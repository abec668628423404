// The zone watch: inotify on the folders of the zone file and of what it links to, each with the
// names that matter in it, so that a replaced, rewritten or relinked zone is seen at once.
#include "kernel/zone_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <map>
#include <set>

namespace zone_watch {
namespace {

int g_fd = -1;
std::map<int, std::set<std::string>> g_names; // watch descriptor -> names in its folder

void Split(const std::string& path, std::string* dir, std::string* name) {
    size_t slash = path.rfind('/');
    *dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

void Watch(const std::string& path) {
    std::string dir, name;
    Split(path, &dir, &name);
    if (name.empty()) return;
    const uint32_t kEvents = IN_CREATE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_CLOSE_WRITE |
                             IN_ATTRIB | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
    int wd = inotify_add_watch(g_fd, dir.c_str(), kEvents);
    if (wd >= 0) g_names[wd].insert(name);
}

} // namespace

std::string ZoneFile() {
    const char* tz = std::getenv("TZ");
    if (!tz) return "/etc/localtime";
    if (*tz == ':') ++tz;
    if (!*tz) return "";
    std::string path = tz;
    if (path[0] != '/') {
        const char* dir = std::getenv("TZDIR");
        path = std::string(dir && *dir ? dir : "/usr/share/zoneinfo") + "/" + path;
        // A name that is no file is a rule (JST-9), which never changes.
        struct stat st;
        if (stat(path.c_str(), &st) != 0) return "";
    }
    return path;
}

void Start() {
    if (g_fd >= 0) close(g_fd);
    g_fd = -1;
    g_names.clear();
    std::string file = ZoneFile();
    if (file.empty()) return;
    g_fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (g_fd < 0) return;
    Watch(file);
    struct stat st;
    char target[PATH_MAX];
    if (lstat(file.c_str(), &st) == 0 && S_ISLNK(st.st_mode) && realpath(file.c_str(), target))
        Watch(target);
    if (g_names.empty()) {
        close(g_fd);
        g_fd = -1;
    }
}

int Fd() {
    return g_fd;
}

bool TakeChanges() {
    if (g_fd < 0) return false;
    bool changed = false;
    alignas(inotify_event) char buf[4096];
    for (;;) {
        ssize_t n = read(g_fd, buf, sizeof buf);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buf + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            if (e->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
                changed = true; // lost track: look again
                continue;
            }
            auto it = g_names.find(e->wd);
            if (it != g_names.end() && e->len && it->second.count(e->name)) changed = true;
        }
    }
    if (changed) Start();
    return changed;
}

} // namespace zone_watch
