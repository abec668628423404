// The clock's one timer and the popup at the full and half hour.
//
// Open, the timer ticks every second and redraws the face; iconic, every minute, refreshing the
// icon or, on the first tick of a popup minute, beeping and opening the window for about four
// face updates (the countdown) before it minimises itself again.
#include "app/clocktimer.h"

#include "app/timetext.h"
#include "resources/resource_ids.h"
#include "settings/messages.h"

#define POPUP_OPEN_UPDATES 3 // face updates that keep a popped-up window open

void StopClockTimer(HWND mainWindow) {
    if (AppState.timerId == 0) return;
    KillTimer(mainWindow, CLOCK_TIMER_ID);
    AppState.timerId = 0;
}

UINT StartClockTimer(HWND mainWindow, UINT periodMs) {
    StopClockTimer(mainWindow);
    for (;;) {
        AppState.timerId = (int16_t)SetTimer(mainWindow, CLOCK_TIMER_ID, periodMs,
                                             (TIMERPROCPTR)AppState.timerProcInstance);
        if (AppState.timerId != 0) return (UINT)AppState.timerId;
        // Only Retry tries again: a box that cannot be shown (0) must not loop for ever.
        int answer = ShowMessage(mainWindow, MSG_NO_TIMER, 1, MB_RETRYCANCEL | MB_ICONQUESTION);
        if (answer != IDRETRY) return 0;
    }
}

BOOL StepPopupCountdown(HWND mainWindow) {
    if (AppState.popupCountdown <= 0) return FALSE;
    int16_t old = AppState.popupCountdown;
    AppState.popupCountdown = (int16_t)(old + 1);
    if (old <= POPUP_OPEN_UPDATES) return FALSE;
    AppState.popupCountdown = 0;
    UpdateIconTexts(mainWindow);
    CloseWindow(mainWindow);
    return TRUE;
}

static BOOL IsPopupMinute(BYTE minute) {
    return minute == 0 || minute == AppState.popupMinute;
}

// The key-down with code 0 wakes the system as a key would; no accelerator answers it.
static void MakePopup(HWND window) {
    PostMessage(window, WM_KEYDOWN, 0, 0);
    MessageBeep(0);
    UpdateFaceText(window);
    if (AppState.autoPopup) {
        ShowWindow(AppState.hMainWnd, SW_SHOWMINIMIZED); // a hidden clock shows as an icon first
        OpenIcon(window);
    }
    AppState.popupDone = 1;
    AppState.popupCountdown = 1;
}

WORD TIMERPROC(HWND window, UINT message, UINT timerId, DWORD systemTime) {
    if (!IsIconic(window)) {
        UpdateFaceText(window);
        return 0;
    }
    ClockTime time;
    ReadClockTime(&time);
    BOOL popupMinute = IsPopupMinute(time.minute);
    if (popupMinute && !AppState.popupDone) {
        MakePopup(window);
        return 0;
    }
    if (!popupMinute) AppState.popupDone = 0;
    UpdateIconTexts(window);
    return 0;
}
