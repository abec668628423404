// Accelerator tables: LoadAccelerators and TranslateAccelerator.
#include <vector>

#include "kernel/handles.h"
#include "kernel/resource.h"
#include "user/wnd.h"

// Copies accelerator resources into tables reached by handle, and turns matching key messages into
// WM_COMMAND for a window. LoadAccelerators fills a table and returns its handle;
// TranslateAccelerator looks that handle up, tests the entries in order and sends the command
// before it returns. Both work on the one store behind Tables().
bool MenuCommandUsable(HWND wnd, UINT command, bool* found);

namespace {

struct AccelTable {
    std::vector<ResAccel> entries;
};
HandleTable<AccelTable>& Tables() {
    static HandleTable<AccelTable> table;
    return table;
}

bool Down(int vk) {
    // The high bit means pressed and makes the SHORT negative; the toggle bit alone, 0x0001, stays
    // positive.
    return GetKeyState(vk) < 0;
}

bool Matches(const ResAccel& a, const MSG* msg) {
    if (a.flags & FVIRTKEY) {
        if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return false;
        if (msg->wParam != a.key) return false;
        // Modifiers must be exactly those of the entry
        return Down(VK_SHIFT) == ((a.flags & FSHIFT) != 0) &&
               Down(VK_CONTROL) == ((a.flags & FCONTROL) != 0) &&
               Down(VK_MENU) == ((a.flags & FALT) != 0);
    }
    if (msg->message != WM_CHAR && msg->message != WM_SYSCHAR) return false;
    if (msg->wParam != a.key) return false;
    // Shift and Ctrl are not compared here because they already shaped the character in wParam.
    return Down(VK_MENU) == ((a.flags & FALT) != 0);
}

} // namespace

HACCEL LoadAccelerators(HINSTANCE instance, LPCSTR name) {
    const ResEntry* e = ResFind(instance, RES_ACCELERATOR, name);
    if (!e || !e->data) return 0;
    auto table = std::make_unique<AccelTable>();
    const ResAccel* items = static_cast<const ResAccel*>(e->data);
    // The size counts entries, not bytes: 3 copies three whole ResAccel items.
    table->entries.assign(items, items + e->size);
    return HACCEL(Tables().Add(std::move(table)));
}

int TranslateAccelerator(HWND wnd, HACCEL accel, const MSG* msg) {
    // Every message of the loop comes here; only keys can be accelerators.
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN &&
                 msg->message != WM_CHAR && msg->message != WM_SYSCHAR))
        return 0;
    AccelTable* table = Tables().Get(accel);
    if (!table || !msg || !wnd || !IsWindow(wnd)) return 0;
    // The first match ends the search, so the earlier of two matching entries wins.
    for (const ResAccel& a : table->entries) {
        if (!Matches(a, msg)) continue;
        bool found = false;
        // The accelerator of a gray menu item does nothing, and the key goes no further.
        if (!MenuCommandUsable(wnd, a.command, &found)) return 1;
        if (found) SendMessage(wnd, WM_INITMENU, (WPARAM)GetMenu(wnd), 0);
        SendMessage(wnd, WM_COMMAND, a.command, MAKELONG(0, 1));
        return 1;
    }
    return 0;
}
