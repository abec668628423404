// Lookup of the compiled resources bound to an instance.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>

#include "kernel/kernel_local.h"
#include "kernel/resource.h"

namespace {
// Keyed by the handle's numeric value. Only the pointer is stored, so a module must outlive its
// binding.
std::map<uint16_t, const ResourceModule*> g_modules;

const ResourceModule* ModuleOf(HINSTANCE instance) {
    auto it = g_modules.find(instance.value);
    return it == g_modules.end() ? nullptr : it->second;
}

// "#123" names the integer id 123; anything else is a name (-1).
long NumericName(const char* name) {
    if (name[0] != '#' || !name[1]) return -1;
    char* end;
    long v = std::strtol(name + 1, &end, 10);
    // Trailing characters or a value outside 0 to 65535 make the whole text an ordinary name:
    // "#12" gives 12, but "#12x" and "#65536" give -1.
    return (*end || v < 0 || v > 0xFFFF) ? -1 : v;
}
} // namespace

void ResBindModule(HINSTANCE instance, const ResourceModule* module) {
    // Binding an instance again replaces its module; a null module removes the binding.
    if (module)
        g_modules[instance.value] = module;
    else
        g_modules.erase(instance.value);
}

const ResEntry* ResFind(HINSTANCE instance, int type, LPCSTR name) {
    const ResourceModule* m = ModuleOf(instance);
    if (!m || !name) return nullptr;
    // The integer form must be tested first, because NumericName would read through it as an
    // address. MAKEINTRESOURCE(5) and "#5" both give 5.
    long id = IS_INTRESOURCE(name) ? static_cast<long>(reinterpret_cast<uintptr_t>(name))
                                   : NumericName(name);
    for (int i = 0; i < m->entryCount; ++i) {
        const ResEntry& e = m->entries[i];
        if (e.type != type) continue;
        if (id >= 0) {
            // An entry that has a name is never matched by its id. The first match in table order
            // wins.
            if (!e.name && e.id == id) return &e;
        } else if (e.name && lstrcmpi(e.name, name) == 0) {
            return &e;
        }
    }
    return nullptr;
}

const char* ResFindString(HINSTANCE instance, uint16_t id) {
    const ResourceModule* m = ModuleOf(instance);
    if (!m) return nullptr;
    for (int i = 0; i < m->stringCount; ++i)
        if (m->strings[i].id == id) return m->strings[i].text;
    return nullptr;
}

int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    const char* text = ResFindString(instance, id);
    // An unknown id still leaves the caller a terminated, empty buffer.
    if (!text) {
        buffer[0] = '\0';
        return 0;
    }
    // One byte is kept for the terminator: with size 5, "Welcome" is cut to "Welc" and 4 is
    // returned.
    size_t n = std::min(std::strlen(text), static_cast<size_t>(size - 1));
    std::memcpy(buffer, text, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

const ResEntry* ResFirstOfType(HINSTANCE instance, int type) {
    const ResourceModule* m = ModuleOf(instance);
    if (!m) return nullptr;
    for (int i = 0; i < m->entryCount; ++i)
        if (m->entries[i].type == type) return &m->entries[i];
    return nullptr;
}
