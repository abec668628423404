// The structures of a module's compiled resources, as the resource compiler (platform/tools/rc16)
// emits them into the program. The program only hands the whole to its module definition; the
// kernel looks resources up in it.
#pragma once

#include <cstddef>
#include <cstdint>

enum ResType { RES_STRING = 1, RES_MENU, RES_ACCELERATOR, RES_DIALOG, RES_BITMAP, RES_ICON };

struct ResString {
    uint16_t id;
    const char* text; // CP932, zero-terminated
};

// A menu in preorder: an item with MF_POPUP is followed by its children at depth + 1.
struct ResMenuItem {
    uint8_t depth;    // 0 for the menu bar's items
    uint16_t flags;   // MF_POPUP, MF_SEPARATOR, MF_GRAYED, MF_CHECKED, MF_HELP
    uint16_t id;      // command, 0 for pop-ups and separators
    const char* text; // CP932 with '&' mnemonics and '\t' before the accelerator text
};

struct ResAccel {
    uint8_t flags; // FVIRTKEY, FSHIFT, FCONTROL, FALT
    uint16_t key;  // virtual key with FVIRTKEY, else the character code
    uint16_t command;
};

struct ResDialogItem {
    const char* className; // "BUTTON", "STATIC", "EDIT", "LISTBOX" or a registered class
    int16_t id;
    const char* text;
    int16_t x, y, cx, cy; // dialog units
    uint32_t style;       // full window style, WS_CHILD included
};

struct ResDialog {
    uint32_t style;
    int16_t x, y, cx, cy; // dialog units
    const char* caption;
    const char* className; // null for the platform's dialog class
    const char* fontName;  // null: the system font
    int16_t fontSize;
    int itemCount;
    const ResDialogItem* items;
};

struct ResEntry {
    int type;         // ResType
    const char* name; // upper case, or null for an integer id
    uint16_t id;      // when name is null
    const void* data; // ResMenuItem[], ResAccel[], ResDialog, or the bytes of a BMP/ICO file
    size_t size;      // item count for menus and accelerators, byte count for files, 1 for dialogs
};

struct ResourceModule {
    const ResEntry* entries;
    int entryCount;
    const ResString* strings;
    int stringCount;
};
