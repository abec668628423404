// The settings catalogue: the name of every profile section and key the program reads or writes,
// the forms of their values, the readers and writers that apply the catalogue's rules, and the
// remembered default view read at start-up. Every profile access of the program goes through here.
#pragma once

#include "base/appstate.h"

// ---- Sections and keys (the letters as written) ------------------------------------------------
// The suite's directories; the section itself marks a complete settings file.
#define SECTION_DIRECTORY "Nuv Directory"
#define SUITE_DIRECTORY_KEYS                                                                       \
    { "PGM", "RES", "FIL", "SAV", "TMP", "DAT", "GRP", "DOC" }
#define SECTION_CURDIR "Nuv CurDir"
#define KEY_DEFAULT_DIRECTORY "DEFDIR"
#define SECTION_TEXT_COLOR "NUV TEXT COLOR"
#define KEY_TEXT_RED "R"
#define KEY_TEXT_GREEN "G"
#define KEY_TEXT_BLUE "B"
#define SECTION_MIREVO "NUV MIREVO"
#define KEY_POPUP_MINUTES "MN"
#define SECTION_FONT "Nuv Font"
#define KEY_PRIVATE_FONT "NUVFON"
#define KEY_FACE_NAME "FACENAME"
#define KEY_FACE_HEIGHT "HEIGHT"
#define KEY_ICON_FACE_NAME "FACENAME1"
#define KEY_ICON_FACE_HEIGHT "HEIGHT1"
#define SECTION_FRAME "NUV FRAME"
#define KEY_FRAME_SIZE "size"
#define SECTION_DEFVIEW "Nuv DefView"
#define KEY_SMART_ICONS "SMART"
#define KEY_SAVED_X "XS"
#define KEY_SAVED_Y "YS"
#define KEY_SAVED_WIDTH "XP"
#define KEY_SAVED_HEIGHT "YP"
#define KEY_TIME_ONLY "TimeOnry" // read from the own profile only, as the two below
#define KEY_ICON_HIDE "IconHide"
#define KEY_ICON_CAPTION "IconCap"

// ---- Values ------------------------------------------------------------------------------------
// Switches are read without regard to case and written in lower or upper case as listed.
#define SWITCH_ON "yes"
#define SWITCH_OFF "no"
#define SWITCH_ON_UPPER "YES"
#define SWITCH_OFF_UPPER "NO"

// A decimal setting: its low 16 bits when set, else defaultValue.
int16_t ReadDecimalSetting(LPCSTR section, LPCSTR key, int16_t defaultValue, LPCSTR file);
// 1 when the setting equals onText without regard to case.
BOOL ReadSwitchSetting(LPCSTR section, LPCSTR key, LPCSTR onText, LPCSTR file);
// The popup period of "NUV MIREVO" MN: 30 when absent or 30, 60 for every other value.
int16_t ReadPopupMinute(LPCSTR file);
void ReadDefaultView(LPCSTR profile);

// Writes to the own profile (WriteOwnSetting): a decimal as plain digits, NOT_SET as the empty
// text; a switch as "yes"/"no", or as "YES"/"NO" when upperCase.
BOOL WriteDecimalSetting(HWND owner, LPCSTR section, LPCSTR key, int16_t value);
BOOL WriteSwitchSetting(HWND owner, LPCSTR section, LPCSTR key, BOOL on, BOOL upperCase);
