// The program's resources are compiled from resources/*.rc at build time; until a build has the
// resource compiler, this empty module stands in (the compiled definition wins at link time).
#include "platform/kernel/resource.h"

extern const ResourceModule g_programResources;
__attribute__((weak)) extern const ResourceModule g_programResources = {nullptr, 0, nullptr, 0};
