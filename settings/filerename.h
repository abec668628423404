// Renaming a file over another, for the own profile's copy-then-rename.
// STOPGAP: the kernel has no rename call yet. When it offers `DosRenameFile` in kernel.h, this
// header and settings/filerename.cpp go away and the kernel's definition is used.
#pragma once

#include "win16.h"

// Renames the DOS path from to the DOS path to, replacing an existing file. 1 on success.
BOOL DosRenameFile(LPCSTR from, LPCSTR to);
