// The settings catalogue's readers and writers: the rules that turn a profile value into the
// field it sets and back, and the remembered default view.
#include "settings/catalogue.h"

#include "settings/profiles.h"
#include "settings/strutil.h"

int16_t ReadDecimalSetting(LPCSTR section, LPCSTR key, int16_t defaultValue, LPCSTR file) {
    char value[PATH_SIZE];
    if (!ReadProfileValue(section, key, value, file)) return defaultValue;
    return (int16_t)ParseDecimal(value); // 16-bit fields keep the low 16 bits
}

BOOL ReadSwitchSetting(LPCSTR section, LPCSTR key, LPCSTR onText, LPCSTR file) {
    char value[PATH_SIZE];
    ReadProfileValue(section, key, value, file);
    return lstrcmpi(value, onText) == 0;
}

int16_t ReadPopupMinute(LPCSTR file) {
    return ReadDecimalSetting(SECTION_MIREVO, KEY_POPUP_MINUTES, 30, file) == 30 ? 30 : 60;
}

void ReadDefaultView(LPCSTR profile) {
    // Only "no" hides the bar; an absent key shows it.
    AppState.smartIconsShown =
        !ReadSwitchSetting(SECTION_DEFVIEW, KEY_SMART_ICONS, SWITCH_OFF, profile);
    AppState.savedX = ReadDecimalSetting(SECTION_DEFVIEW, KEY_SAVED_X, NOT_SET, profile);
    AppState.savedY = ReadDecimalSetting(SECTION_DEFVIEW, KEY_SAVED_Y, NOT_SET, profile);
    AppState.savedWidth = ReadDecimalSetting(SECTION_DEFVIEW, KEY_SAVED_WIDTH, NOT_SET, profile);
    AppState.savedHeight = ReadDecimalSetting(SECTION_DEFVIEW, KEY_SAVED_HEIGHT, NOT_SET, profile);
    AppState.windowX = AppState.savedX;
    AppState.windowY = AppState.savedY;
    AppState.windowWidth = AppState.savedWidth;
    AppState.windowHeight = AppState.savedHeight;
}

BOOL WriteDecimalSetting(HWND owner, LPCSTR section, LPCSTR key, int16_t value) {
    // A value that is not set stays in the file as "key=", which reads back as not set.
    return WriteOwnSetting(owner, section, key, value == NOT_SET ? "" : FormatNumber(value, 1));
}

BOOL WriteSwitchSetting(HWND owner, LPCSTR section, LPCSTR key, BOOL on, BOOL upperCase) {
    LPCSTR text =
        upperCase ? (on ? SWITCH_ON_UPPER : SWITCH_OFF_UPPER) : (on ? SWITCH_ON : SWITCH_OFF);
    return WriteOwnSetting(owner, section, key, text);
}
