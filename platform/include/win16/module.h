// The program's side of the contract: its entry point and its module definition.
//
// The module definition plays the part of the module's definition file: the module name and the
// exported procedures by name. The platform uses the export table to record window classes by
// procedure name, so that a later instance (another process) can resolve them in its own table.
#pragma once

#include "base.h"

struct EXPORTENTRY {
    const char* name; // "WNDPROC", "TIMERPROC", ...
    FARPROC proc;
};
struct ResourceModule; // compiled resources (platform/kernel/resource.h), made at build time
struct MODULEDEFINITION {
    const char* moduleName; // "Mirevo"
    const EXPORTENTRY* exports;
    int exportCount;
    const ResourceModule* resources;
};

// Defined by the program.
extern const MODULEDEFINITION g_moduleDefinition;
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);
