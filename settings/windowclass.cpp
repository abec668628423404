// The registration of a window class, shared by start-up (the clock's two classes) and the control
// kit (its three): below both, beside the message it shows when the registration fails.
#include "settings/windowclass.h"

#include "resources/resource_ids.h"
#include "settings/messages.h"

int16_t RegisterWindowClass(UINT style, WNDPROCPTR windowProc, int classExtra, int windowExtra,
                            HINSTANCE instance, HICON icon, HCURSOR cursor, HBRUSH background,
                            LPCSTR menuName, LPCSTR className) {
    WNDCLASS windowClass;
    windowClass.style = style;
    windowClass.lpfnWndProc = windowProc;
    windowClass.cbClsExtra = classExtra;
    windowClass.cbWndExtra = windowExtra;
    windowClass.hInstance = instance;
    windowClass.hIcon = icon;
    windowClass.hCursor = cursor;
    windowClass.hbrBackground = background;
    windowClass.lpszMenuName = menuName;
    windowClass.lpszClassName = className;
    if (RegisterClass(&windowClass)) return 0;
    ShowMessage(0, MSG_CANNOT_MOVE, 1, MB_ICONHAND);
    return 1;
}
