// The program's identity: its module name (the main window's class, the names of its profile
// and help file) and its version. The build reads the version from here too.
#pragma once

#define MODULE_NAME "Mirevo"
#define PROGRAM_VERSION "7.23"
