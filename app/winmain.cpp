#include "app/appstate.h"

AppStateRecord AppState;
const MODULEDEFINITION g_moduleDefinition = {"Mirevo", nullptr, 0, nullptr};

int WinMain(HINSTANCE, HINSTANCE, LPSTR, int) { return 0; }
void ResetAppState(void) { AppState = AppStateRecord{}; }
