// The program's side of the contract: its entry point and its module definition.
//
// The module definition plays the part of the module's definition file: the module name, the
// exported procedures by name, the compiled resources and the version. The platform takes the
// program's identity (its name in file names, window classes, messages) from here. The platform
// uses the export table to record window classes by procedure name, so that a later instance
// (another process) can resolve them in its own table.
#pragma once

#include "base.h"

struct EXPORTENTRY {
    const char* name; // "WNDPROC", "TIMERPROC", ...
    FARPROC proc;
};
struct ResourceModule; // compiled resources, made at build time (win16/resources.h)
struct MODULEDEFINITION {
    const char* moduleName; // "Mirevo"
    const EXPORTENTRY* exports;
    int exportCount;
    const ResourceModule* resources;
    const char* version; // "7.23"; null when the module has none
};

// Defined by the program.
extern const MODULEDEFINITION g_moduleDefinition;
// Defined by the resource compiler from the program's resource scripts.
extern const ResourceModule g_programResources;
int WinMain(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand);
