// Window classes registered the one way: a WNDCLASS filled from the arguments in this order.
#pragma once

#include "base/appstate.h"

// 0 on success; 1 when RegisterClass fails, after message 4 (a beep, MB_ICONHAND, no owner).
int16_t RegisterWindowClass(UINT style, WNDPROCPTR windowProc, int classExtra, int windowExtra,
                            HINSTANCE instance, HICON icon, HCURSOR cursor, HBRUSH background,
                            LPCSTR menuName, LPCSTR className);
