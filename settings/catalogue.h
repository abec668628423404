// The settings catalogue: the remembered default view read at start-up, the names of every
// section, and the readers that apply the catalogue's rules to a value.
#pragma once

#include "app/appstate.h"

#define SECTION_DIRECTORY "Nuv Directory"
#define SECTION_CURDIR "Nuv CurDir"
#define SECTION_TEXT_COLOR "NUV TEXT COLOR"
#define SECTION_MIREVO "NUV MIREVO"
#define SECTION_FONT "Nuv Font"
#define SECTION_FRAME "NUV FRAME"
#define SECTION_DEFVIEW "Nuv DefView"

#define NOT_REMEMBERED (-32768) // a geometry value that is not set

void ReadDefaultView(LPCSTR profile);

// A decimal setting: its low 16 bits when set, else defaultValue.
int16_t ReadDecimalSetting(LPCSTR section, LPCSTR key, int16_t defaultValue, LPCSTR file);
// 1 when the setting equals onText without regard to case ("yes" for the view switches).
BOOL ReadSwitchSetting(LPCSTR section, LPCSTR key, LPCSTR onText, LPCSTR file);
// The popup period of "NUV MIREVO" MN: 30 when absent or 30, 60 for every other value.
int16_t ReadPopupMinute(LPCSTR file);
