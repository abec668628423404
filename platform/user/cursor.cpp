// Cursors (the platform's stock shapes) and the beep.
#include "display/display.h"
#include "user/user_local.h"

namespace {
// The stock cursors by IDC number; a cursor handle is its index here plus one.
const int kCursorIds[] = {32512, 32513, 32514, 32515, 32516, 32640,
                          32641, 32642, 32643, 32644, 32645};
constexpr int kCursorCount = sizeof kCursorIds / sizeof kCursorIds[0];
} // namespace

int CursorIdFromHandle(HCURSOR c) {
    int i = (int)(uint16_t)c - 1;
    return i >= 0 && i < kCursorCount ? kCursorIds[i] : 0;
}

HCURSOR CursorFromId(int id) {
    for (int i = 0; i < kCursorCount; ++i)
        if (kCursorIds[i] == id) return HCURSOR(i + 1);
    return 0;
}

HCURSOR LoadCursor(HINSTANCE, LPCSTR name) {
    // The program's own cursors would come from its resources; it uses only stock shapes.
    if (!IS_INTRESOURCE(name)) return 0;
    return CursorFromId((int)(uintptr_t)name);
}

HCURSOR SetCursor(HCURSOR cursor) {
    UserState& u = U();
    HCURSOR old = u.cursor;
    u.cursor = cursor;
    int id = CursorIdFromHandle(cursor);
    if (id != u.cursorId) {
        u.cursorId = id;
        Display()->SetCursorShape(id);
    }
    return old;
}

int UserCurrentCursorId() {
    return U().cursorId;
}
