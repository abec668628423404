// Keysyms to the platform's virtual keys and to the CP932 bytes a key types.
#include <X11/keysym.h>

#include <cstring>
#include <string>

#include "display/x11/x11_display.h"
#include "kernel/codec.h"
#include "win16/user.h"

// Turns an X11 keysym into two independent answers: the virtual key it stands for and the CP932
// bytes it types. Letters, digits and function keys map by range arithmetic, the remaining keys by
// a switch, and 0 means no mapping. The byte side deals with control characters and half-width
// katakana first, then goes through Unicode to the codec. No state is kept, so calls may come in
// any order.
int X11KeysymToVirtualKey(unsigned long ks) {
    // Virtual keys for letters are the uppercase ASCII codes, so both cases fold together: XK_b
    // gives 'A' + 1, 'B'.
    if (ks >= XK_a && ks <= XK_z) return static_cast<int>('A' + (ks - XK_a));
    if (ks >= XK_A && ks <= XK_Z) return static_cast<int>(ks);
    if (ks >= XK_0 && ks <= XK_9) return static_cast<int>(ks);
    if (ks >= XK_F1 && ks <= XK_F12) return static_cast<int>(VK_F1 + (ks - XK_F1));
    // The keypad sends these digit keysyms with Num Lock on; otherwise it sends XK_KP_Home and the
    // like, which the switch maps to navigation keys.
    if (ks >= XK_KP_0 && ks <= XK_KP_9) return static_cast<int>(VK_NUMPAD0 + (ks - XK_KP_0));
    switch (ks) {
    case XK_BackSpace: return VK_BACK;
    case XK_Tab:
    // X usually reports Shift+Tab as this separate keysym.
    case XK_ISO_Left_Tab: return VK_TAB;
    case XK_Return:
    case XK_KP_Enter: return VK_RETURN;
    case XK_Escape: return VK_ESCAPE;
    case XK_space: return VK_SPACE;
    case XK_Delete:
    case XK_KP_Delete: return VK_DELETE;
    case XK_Insert:
    case XK_KP_Insert: return VK_INSERT;
    case XK_Home:
    case XK_KP_Home: return VK_HOME;
    case XK_End:
    case XK_KP_End: return VK_END;
    case XK_Prior:
    case XK_KP_Prior: return VK_PRIOR;
    case XK_Next:
    case XK_KP_Next: return VK_NEXT;
    case XK_Left:
    case XK_KP_Left: return VK_LEFT;
    case XK_Up:
    case XK_KP_Up: return VK_UP;
    case XK_Right:
    case XK_KP_Right: return VK_RIGHT;
    case XK_Down:
    case XK_KP_Down: return VK_DOWN;
    case XK_KP_Begin: return VK_CLEAR;
    case XK_Shift_L:
    case XK_Shift_R: return VK_SHIFT;
    case XK_Control_L:
    case XK_Control_R: return VK_CONTROL;
    case XK_Alt_L:
    case XK_Alt_R:
    case XK_Meta_L:
    case XK_Meta_R: return VK_MENU;
    case XK_Pause: return VK_PAUSE;
    case XK_Caps_Lock: return VK_CAPITAL;
    case XK_Num_Lock: return VK_NUMLOCK;
    case XK_Print: return VK_SNAPSHOT;
    case XK_Help: return VK_HELP;
    case XK_KP_Multiply: return VK_MULTIPLY;
    case XK_KP_Add: return VK_ADD;
    case XK_KP_Subtract: return VK_SUBTRACT;
    case XK_KP_Decimal: return VK_DECIMAL;
    case XK_KP_Divide: return VK_DIVIDE;
    // The US punctuation keys, as the platform numbers them.
    case XK_semicolon: return 0xBA;
    case XK_equal: return 0xBB;
    case XK_comma: return 0xBC;
    case XK_minus: return 0xBD;
    case XK_period: return 0xBE;
    case XK_slash: return 0xBF;
    case XK_grave: return 0xC0;
    case XK_bracketleft: return 0xDB;
    case XK_backslash: return 0xDC;
    case XK_bracketright: return 0xDD;
    case XK_apostrophe: return 0xDE;
    default: return 0;
    }
}

// Returns 0 for a keysym with no character, which the caller takes as typing nothing.
static unsigned long KeysymToUnicode(unsigned long ks) {
    if (ks >= 0x20 && ks <= 0x7E) return ks;
    if (ks >= 0xA0 && ks <= 0xFF) return ks; // Latin-1 keysyms are their code points
    // Keysyms outside the legacy sets carry their code point in the low 24 bits: 0x01003042 gives
    // U+3042.
    if ((ks & 0xFF000000UL) == 0x01000000UL) return ks & 0x00FFFFFFUL;
    if (ks >= XK_KP_0 && ks <= XK_KP_9) return '0' + (ks - XK_KP_0);
    switch (ks) {
    case XK_KP_Space: return ' ';
    case XK_KP_Multiply: return '*';
    case XK_KP_Add: return '+';
    case XK_KP_Subtract: return '-';
    case XK_KP_Decimal: return '.';
    case XK_KP_Divide: return '/';
    case XK_KP_Equal: return '=';
    default: return 0;
    }
}

// Returns false, with out empty, when the key types nothing; otherwise out holds one or two bytes
// and a terminating zero.
bool X11KeysymToCp932(unsigned long ks, char out[3]) {
    out[0] = out[1] = out[2] = 0;
    // Keys whose WM_CHAR is a control character on the platform.
    switch (ks) {
    // These keysyms lie at 0xFF00 and above, where KeysymToUnicode would return 0, so they must be
    // caught before it.
    case XK_BackSpace: out[0] = 0x08; return true;
    case XK_Tab: out[0] = 0x09; return true;
    case XK_Return:
    case XK_KP_Enter: out[0] = 0x0D; return true;
    case XK_Escape: out[0] = 0x1B; return true;
    default: break;
    }
    // Half-width katakana keysyms sit in the same order as their single CP932 bytes.
    if (ks >= 0x4A1 && ks <= 0x4DF) {
        // For example, 0x4B1 becomes 0xA1 + 0x10 = 0xB1.
        out[0] = static_cast<char>(0xA1 + (ks - 0x4A1));
        return true;
    }
    unsigned long cp = KeysymToUnicode(ks);
    if (cp == 0) return false;
    if (cp < 0x80) {
        out[0] = static_cast<char>(cp);
        return true;
    }
    // Anything else through the CP932 table; what it cannot hold types nothing.
    std::string bytes = codec::UnicodeToCp932(static_cast<uint32_t>(cp));
    // More than two bytes would overwrite the terminator or run past out.
    if (bytes.empty() || bytes.size() > 2) return false;
    std::memcpy(out, bytes.data(), bytes.size());
    return true;
}
