// The settings catalogue's readers: the remembered default view, and the rules that turn a
// profile value into the field it sets.
#include "settings/catalogue.h"

#include "settings/profiles.h"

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
    return ReadDecimalSetting(SECTION_MIREVO, "MN", 30, file) == 30 ? 30 : 60;
}

void ReadDefaultView(LPCSTR profile) {
    // Only "no" hides the bar; an absent key shows it.
    AppState.smartIconsShown = !ReadSwitchSetting(SECTION_DEFVIEW, "SMART", "no", profile);
    AppState.savedX = ReadDecimalSetting(SECTION_DEFVIEW, "XS", NOT_REMEMBERED, profile);
    AppState.savedY = ReadDecimalSetting(SECTION_DEFVIEW, "YS", NOT_REMEMBERED, profile);
    AppState.savedWidth = ReadDecimalSetting(SECTION_DEFVIEW, "XP", NOT_REMEMBERED, profile);
    AppState.savedHeight = ReadDecimalSetting(SECTION_DEFVIEW, "YP", NOT_REMEMBERED, profile);
    AppState.windowX = AppState.savedX;
    AppState.windowY = AppState.savedY;
    AppState.windowWidth = AppState.savedWidth;
    AppState.windowHeight = AppState.savedHeight;
}
