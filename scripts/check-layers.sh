#!/bin/sh
# The include rule of the layers: each layer includes only its own headers and the public headers
# of the layers below it (kernel < gdi < display < user < entry, testing); the program includes
# only win16.h. Prints every include across the rule and fails when there is one.
cd "$(dirname "$0")/.." || exit 2

# Public headers of each layer (what the layers above may include); the rest are the layer's own.
KERNEL='kernel/(kernel_internal|clock|handles|resource|faults|codec)\.h'
GDI='gdi/(gdi_internal|surface|region|font_internal|lane_bounds)\.h'
DISPLAY='display/(display|headless/headless_display|x11/x11_display)\.h'
USER='user/(wnd|input|sound)\.h'
API='win16(/[a-z]+)?\.h'

check() { # folder, allowed-pattern
    grep -rnE '^#include "' "$1" --include='*.cpp' --include='*.h' --include='*.inc' |
        grep -vE "#include \"($2)\"" | grep -vE '#include "[^/"]+"'
}
out=$( {
    check platform/kernel "$API|kernel/[a-z_]+\.h"
    check platform/gdi "$API|$KERNEL|gdi/[a-z_]+\.h"
    check platform/display "$API|$KERNEL|$GDI|display/[a-z_/0-9]+\.h"
    check platform/user "$API|$KERNEL|$GDI|display/display\.h|user/[a-z_]+\.h"
    check platform/entry "$API|$KERNEL|$GDI|$DISPLAY|$USER"
    check platform/testing "$API|$KERNEL|$GDI|$DISPLAY|$USER|testing/[a-z_]+\.h"
    for d in app settings fonts dialogs controls; do
        check "$d" "$API|(app|settings|fonts|dialogs|controls|resources)/[A-Za-z_0-9]+\.h"
    done
} )
[ -z "$out" ] && exit 0
echo "Includes across the layer rule (platform/README.md):"
echo "$out"
exit 1
