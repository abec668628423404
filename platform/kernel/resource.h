// The lookup of the modules' compiled resources (win16/resources.h). Names are kept in upper case;
// lookups ignore case. An integer id is given as MAKEINTRESOURCE(id) or as "#id".
#pragma once

#include "win16/base.h"
#include "win16/resources.h"

// The module whose resources an instance handle names. The platform binds the running program's
// module definition to its instance at start-up; tests bind modules of their own.
void ResBindModule(HINSTANCE instance, const ResourceModule* module);
const ResEntry* ResFind(HINSTANCE instance, int type, LPCSTR name);
const char* ResFindString(HINSTANCE instance, uint16_t id);
// The first resource of a type in the module (the program's icon for the desktop), null if none.
const ResEntry* ResFirstOfType(HINSTANCE instance, int type);
