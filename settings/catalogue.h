// The settings catalogue: the remembered default view read at start-up.
#pragma once

#include "app/appstate.h"

void ReadDefaultView(LPCSTR profile);
