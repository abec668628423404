// AppState, the one global record of the program (see appstate.h), and the day names. Every
// routine reaches it by name; ResetAppState puts it back to the state of a fresh start.
#include "base/appstate.h"

// The state of a fresh start: every field zero or empty but these.
static AppStateRecord InitialAppState(void) {
    AppStateRecord state{};
    state.autoPopup = 1;
    state.popupMinute = 30;
    state.textColorB = 255;
    state.savedX = state.savedY = state.savedWidth = state.savedHeight = NOT_SET;
    state.windowX = state.windowY = state.windowWidth = state.windowHeight = NOT_SET;
    state.minTrackWidth = 80;
    state.minTrackHeight = 40;
    return state;
}

AppStateRecord AppState = InitialAppState();
const char dayNames[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};

void ResetAppState(void) {
    AppState = InitialAppState();
}
