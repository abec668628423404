// The main window "Mirevo": creation, the layout on every size change, the bookkeeping of its
// outer rectangle, its size limits, the default view and the question before closing.
//
// Client area, top to bottom: the 22-pixel band of the smart icon bar (when shown), then the
// face window inset by a patterned frame B pixels wide (face.cpp paints the frame).
#include "app/mainwnd.h"

#include "app/clocktimer.h"
#include "app/commands.h"
#include "app/face.h"
#include "app/smarticons.h"
#include "app/startup.h"
#include "app/timetext.h"
#include "base/program.h"
#include "fonts/clockfonts.h"
#include "resources/resource_ids.h"
#include "settings/catalogue.h"
#include "settings/directories.h"
#include "settings/messages.h"
#include "settings/strutil.h"

#define MAX_FONT_SIZE 500
#define FATAL_NO_TIMER 9999
#define FATAL_NO_FACE 9996

int16_t FrameWidth(void) {
    return AppState.frameSize != 0 ? AppState.frameSize : AppState.systemLineHeight;
}

// ---- Creation ---------------------------------------------------------------------------------

// Each component keeps its initial value when not set.
static void ReadTextColor(void) {
    LPCSTR suite = AppState.suiteProfile;
    AppState.textColorR =
        ReadDecimalSetting(SECTION_TEXT_COLOR, KEY_TEXT_RED, AppState.textColorR, suite);
    AppState.textColorG =
        ReadDecimalSetting(SECTION_TEXT_COLOR, KEY_TEXT_GREEN, AppState.textColorG, suite);
    AppState.textColorB =
        ReadDecimalSetting(SECTION_TEXT_COLOR, KEY_TEXT_BLUE, AppState.textColorB, suite);
}

// The view switches live in the own profile; one read as on gets its menu check mark.
static void ReadViewSwitch(HWND window, LPCSTR key, BOOL* flag, UINT command) {
    if (!ReadSwitchSetting(SECTION_DEFVIEW, key, SWITCH_ON, AppState.ownProfile)) return;
    *flag = 1;
    CheckMenuCommand(window, command, MF_CHECKED);
}

void OnCreateMain(HWND window) {
    ReadSuiteDirectories(AppState.suiteProfile);
    LoadClockFonts(window, AppState.suiteProfile, MAX_FONT_SIZE, SECTION_FONT);
    ScaleMinimumTrackSize();
    if (!StartClockTimer(window, OPEN_PERIOD_MS)) {
        ShutdownApplication(window, FATAL_NO_TIMER);
        return;
    }
    AppState.hScreenWnd =
        CreateWindow(ConcatText(MODULE_NAME, SCREEN_CLASS_SUFFIX), "", WS_CHILD | WS_VISIBLE, 0, 0,
                     0, 0, window, FACE_WINDOW_ID, AppState.hInstance, nullptr);
    if (!AppState.hScreenWnd) {
        ShutdownApplication(window, FATAL_NO_FACE);
        return;
    }
    if (AppState.smartIconsShown) CreateSmartIcons(window);
    // The first texts are built before the switches are read; the first WM_SIZE rebuilds them.
    UpdateFaceText(window);
    UpdateIconTexts(window);
    ReadTextColor();
    AppState.popupMinute = ReadPopupMinute(AppState.suiteProfile);
    ReadViewSwitch(window, KEY_TIME_ONLY, &AppState.timeOnly, CMD_TIME_ONLY);
    ReadViewSwitch(window, KEY_ICON_HIDE, &AppState.hideWhenIconic, CMD_ICON_HIDE);
    ReadViewSwitch(window, KEY_ICON_CAPTION, &AppState.captionWhenIconic, CMD_ICON_CAPTION);
    CheckMenuCommand(window, CMD_AUTO_POPUP, MF_CHECKED);
}

// ---- Size and position ------------------------------------------------------------------------

// The minimum size grows with the system font (designed for a line height of 14).
void ScaleMinimumTrackSize(void) {
    AppState.minTrackWidth = (int16_t)(AppState.minTrackWidth * AppState.systemLineHeight / 14);
    AppState.minTrackHeight = (int16_t)(AppState.minTrackHeight * AppState.systemLineHeight / 14);
}

static void EnableSmartIconButton(UINT command, BOOL enable) {
    for (HWND button : AppState.smartIconButtons)
        if (button && (UINT)GetDlgCtrlID(button) == command) EnableWindow(button, enable);
}

// Default view and display settings make sense only for an open, not maximised window.
static void EnableViewCommands(HWND window, BOOL enable) {
    UINT flags = enable ? MF_ENABLED : MF_GRAYED;
    EnableMenuCommand(window, CMD_DEFAULT_VIEW, flags);
    EnableMenuCommand(window, CMD_VIEW_DIALOG, flags);
    EnableSmartIconButton(CMD_DEFAULT_VIEW, enable);
    EnableSmartIconButton(CMD_VIEW_DIALOG, enable);
}

static void LayOutFaceWindow(int16_t width, int16_t height) {
    if (!AppState.hScreenWnd) return;
    int b = FrameWidth();
    int band = AppState.smartIconsShown ? SMART_ICON_BAND : 0;
    int faceWidth = width - 2 * b;
    int faceHeight = height - 2 * b - band;
    MoveWindow(AppState.hScreenWnd, b, b + band, faceWidth > 0 ? faceWidth : 0,
               faceHeight > 0 ? faceHeight : 0, TRUE);
}

void OnSizeMain(HWND window, int16_t width, int16_t height) {
    if (AppState.fatalErrorPosted) return; // the clock was never set up: nothing to restart
    BOOL iconic = IsIconic(window);
    EnableViewCommands(window, !(iconic || IsZoomed(window)));
    LoadString(AppState.hInstance, iconic ? IDS_TITLE : IDS_OPEN_TITLE, AppState.captionText,
               PATH_SIZE);
    SetWindowText(window, AppState.captionText);
    TrackWindowSize(width, height);
    LayOutFaceWindow(width, height);
    if (iconic) {
        if (!StartClockTimer(window, ICONIC_PERIOD_MS))
            ShowMessage(window, MSG_TIMER_STOPPED, 0, MB_ICONASTERISK);
        UpdateIconTexts(window);
        AppState.popupCountdown = 0;
    } else {
        if (!StartClockTimer(window, OPEN_PERIOD_MS))
            ShowMessage(window, MSG_TIMER_STOPPED, 0, MB_ICONASTERISK);
        UpdateFaceText(window);
    }
}

// A window without a menu has one pixel less between its caption and client area.
static int MenuGap(void) {
    return AppState.menuHeight ? AppState.menuHeight : -1;
}

void TrackWindowSize(int16_t clientWidth, int16_t clientHeight) {
    AppState.windowWidth = (int16_t)(clientWidth + 2 * AppState.frameCx);
    AppState.windowHeight =
        (int16_t)(clientHeight + 2 * AppState.frameCy + AppState.captionHeight + MenuGap());
}

void TrackWindowPosition(int16_t clientX, int16_t clientY) {
    AppState.windowX = (int16_t)(clientX - AppState.frameCx);
    AppState.windowY = (int16_t)(clientY - AppState.frameCy - AppState.captionHeight - MenuGap());
}

// The maximised position keeps the window where it is when the maximised size fits there.
static int MaximisedOrigin(int current, int maxSize, int screen, int proposed) {
    if (current >= 0 && current + maxSize <= screen) return current;
    if (maxSize <= screen) return 0;
    return proposed;
}

void OnMinMaxInfo(MINMAXINFO* info) {
    info->ptMaxSize.x = AppState.maxTrackWidth;
    info->ptMaxSize.y = AppState.maxTrackHeight;
    info->ptMaxPosition.x = MaximisedOrigin(AppState.windowX, AppState.maxTrackWidth,
                                            AppState.screenWidth, info->ptMaxPosition.x);
    info->ptMaxPosition.y = MaximisedOrigin(AppState.windowY, AppState.maxTrackHeight,
                                            AppState.screenHeight, info->ptMaxPosition.y);
    info->ptMinTrackSize.x = AppState.minTrackWidth;
    info->ptMinTrackSize.y = AppState.minTrackHeight;
    info->ptMaxTrackSize.x = AppState.maxTrackWidth;
    info->ptMaxTrackSize.y = AppState.maxTrackHeight;
}

// Pulls a saved extent that runs off the screen back onto it; one too large for the screen
// forgets the saved origin and takes the whole screen.
static void FitSavedExtent(int16_t* current, int16_t* savedOrigin, int16_t* savedExtent,
                           int16_t screen) {
    if (*savedExtent + *current <= screen) return;
    int origin = screen - *savedExtent;
    if (origin < 0) {
        *savedOrigin = NOT_SET;
        origin = 0;
    }
    *current = (int16_t)origin;
    *savedExtent = (int16_t)(screen - origin);
}

void ApplyDefaultView(HWND window) {
    if (AppState.windowX < 0) AppState.windowX = 0;
    if (AppState.windowY < 0) AppState.windowY = 0;
    FitSavedExtent(&AppState.windowX, &AppState.savedX, &AppState.savedWidth, AppState.screenWidth);
    FitSavedExtent(&AppState.windowY, &AppState.savedY, &AppState.savedHeight,
                   AppState.screenHeight);
    if (AppState.savedX == NOT_SET && AppState.savedY == NOT_SET &&
        AppState.savedWidth == NOT_SET && AppState.savedHeight == NOT_SET)
        return;
    if (AppState.savedX != NOT_SET) AppState.windowX = AppState.savedX;
    if (AppState.savedY != NOT_SET) AppState.windowY = AppState.savedY;
    if (AppState.savedWidth != NOT_SET) AppState.windowWidth = AppState.savedWidth;
    if (AppState.savedHeight != NOT_SET) AppState.windowHeight = AppState.savedHeight;
    MoveWindow(window, AppState.windowX, AppState.windowY, AppState.windowWidth,
               AppState.windowHeight, TRUE);
    SetScrollRange(AppState.hScreenWnd, SB_VERT, 0, 0, TRUE);
    SetScrollRange(AppState.hScreenWnd, SB_HORZ, 0, 0, TRUE);
}

// ---- Closing ------------------------------------------------------------------------------------

// Only the first instance asks; anything but Yes (also a box that could not be shown) keeps
// the clock running.
BOOL ConfirmClose(HWND window) {
    if (AppState.confirmOnClose != 1 || AppState.hPrevInstance != 0) return TRUE;
    MessageBeep(0);
    return ShowMessage(window, MSG_ABANDON_ME, 0, MB_YESNO | MB_ICONQUESTION) == IDYES;
}

// ---- The window procedure -----------------------------------------------------------------------

LRESULT WNDPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE: OnCreateMain(window); return 0;
    case WM_DESTROY: PostQuitMessage(ShutdownApplication(window, 0)); return 0;
    case WM_MOVE: TrackWindowPosition((int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)); return 0;
    case WM_SIZE: OnSizeMain(window, (int16_t)LOWORD(lParam), (int16_t)HIWORD(lParam)); return 0;
    case WM_SETFOCUS:
        if (AppState.hScreenWnd) SetFocus(AppState.hScreenWnd);
        return 0;
    case WM_PAINT:
        PaintMainWindow(window, AppState.smartIconsShown ? SMART_ICON_BAND : 0);
        return 0;
    case WM_CLOSE:
        if (!ConfirmClose(window)) return 0;
        return DefWindowProc(window, message, wParam, lParam);
    case WM_GETMINMAXINFO: OnMinMaxInfo((MINMAXINFO*)lParam); return 0;
    case WM_COMMAND: OnCommandMain(window, wParam); return 0;
    }
    return DefWindowProc(window, message, wParam, lParam);
}
