// The platform API: the Windows 3.1 services that the program calls, in their own vocabulary.
// This is the one header the program includes.
#pragma once

#include "win16/base.h"
#include "win16/kernel.h"
#include "win16/gdi.h"
#include "win16/user.h"
#include "win16/module.h"
