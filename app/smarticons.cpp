// The smart icon bar: eight bitmap buttons (NuvCustom style 15) along the top of the main window,
// each posting its menu command when clicked.
#include "app/smarticons.h"

#include "app/commands.h"
#include "resources/resource_ids.h"

#define BUTTON_STYLE 15
#define BUTTON_WIDTH 24
#define BUTTON_HEIGHT 22
#define BUTTON_TOP (-1)
#define SAME_GROUP_STEP 23 // neighbours share their one-pixel edge
#define NEW_GROUP_STEP 32  // an 8-pixel gap between groups

struct SmartIcon {
    LPCSTR text; // names the button's bitmaps; only the part after the last "_" changes
    UINT command;
    int16_t group;
};

static const SmartIcon smartIconTable[SMART_ICON_COUNT] = {
    {"SI_EXIT_UP", CMD_EXIT, 1},          {"SI_DEFVIEW_UP", CMD_DEFAULT_VIEW, 2},
    {"SI_SMART_UP", CMD_SMART_ICONS, 2},  {"SI_VIEW_UP", CMD_VIEW_DIALOG, 3},
    {"SI_FONT_UP", CMD_FONT, 3},          {"SI_ICONFONT_UP", CMD_ICON_FONT, 3},
    {"SI_Help_UP", CMD_HELP_CONTENTS, 4}, {"SI_ABOUT_UP", CMD_ABOUT, 4},
};

int16_t CreateSmartIcons(HWND mainWindow) {
    int x = -(BUTTON_WIDTH + 1);
    int16_t group = smartIconTable[0].group;
    for (int i = 0; i < SMART_ICON_COUNT; i++) {
        const SmartIcon& icon = smartIconTable[i];
        x += icon.group == group ? SAME_GROUP_STEP : NEW_GROUP_STEP;
        group = icon.group;
        HWND button = CreateWindow("NuvCustom", icon.text, WS_CHILD | WS_VISIBLE | BUTTON_STYLE, x,
                                   BUTTON_TOP, BUTTON_WIDTH, BUTTON_HEIGHT, mainWindow,
                                   HMENU(icon.command), AppState.hInstance, nullptr);
        AppState.smartIconButtons[i] = button;
        if (button == 0) return 1; // the buttons made so far stay
    }
    CheckMenuCommand(mainWindow, CMD_SMART_ICONS, MF_CHECKED);
    AppState.smartIconsShown = 1;
    return 0;
}
