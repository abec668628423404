// AppState: the one global record of the program's run-time state.
//
// Every program-wide variable lives here, in fixed-size byte buffers (no heap), one record per
// running instance. Reach it one way, by name: `AppState.timerId`, `AppState.faceFont`. Each field
// is written by the routines named in its comment and read by anyone. Fields used inside one other
// subsystem only (font resource state, help state, suite directories, the kit's private state)
// live with that subsystem, not here.
#pragma once

#include "win16.h"

#define PATH_SIZE 145    // every profile value, caption and path buffer
#define MESSAGE_SIZE 256 // message texts and the string utilities' results
#define COMMAND_LINE_SIZE 128
#define SMART_ICON_COUNT 8
#define NOT_SET ((int16_t)-32768) // a remembered geometry value that is not set

struct AppStateRecord {
    // Instance and windows
    HINSTANCE hInstance;
    HINSTANCE hPrevInstance;
    char commandLine[COMMAND_LINE_SIZE];
    HWND hMainWnd;
    HWND hScreenWnd;             // the face window
    char captionText[PATH_SIZE]; // main window title, caption of every message box
    BOOL confirmOnClose;
    BOOL fatalErrorPosted;

    // Profile files and directories (full DOS paths)
    char suiteProfile[PATH_SIZE];
    char ownProfile[PATH_SIZE];
    char startDirectory[PATH_SIZE]; // with a trailing backslash

    // Window geometry (pixels, screen coordinates); -32768 means "not set"
    int16_t frameCx, frameCy;
    int16_t captionHeight;
    int16_t menuHeight;
    int16_t screenWidth, screenHeight;
    int16_t minTrackWidth, minTrackHeight;
    int16_t maxTrackWidth, maxTrackHeight;
    int16_t savedX, savedY, savedWidth, savedHeight;
    int16_t windowX, windowY, windowWidth, windowHeight;

    // View switches and popup state
    BOOL smartIconsShown;
    HWND smartIconButtons[SMART_ICON_COUNT];
    BOOL timeOnly;
    BOOL captionWhenIconic;
    BOOL hideWhenIconic;
    BOOL autoPopup;      // starts at 1
    int16_t popupMinute; // 30 or 60, starts at 30
    BOOL popupDone;
    int16_t popupCountdown;
    int16_t textColorR, textColorG, textColorB; // start at 0, 0, 255

    // Timer
    FARPROC timerProcInstance;
    int16_t timerId;

    // Clock texts
    char faceText[30];
    char iconCaptionText[30];
    char iconLine1[10];
    char iconLine2[10];

    // Shared with other subsystems
    LOGFONT faceFont;
    LOGFONT iconFont;
    int16_t systemCharWidth;
    int16_t systemLineHeight;
    int16_t fontDialogTarget; // 702 face font, 703 icon font
    int16_t frameSize;        // 0: systemLineHeight is used instead
    HBITMAP grayPatternBitmap;
    HBRUSH grayPatternBrush;
    FARPROC bevelOldProc;
    FARPROC bevelProcInstance;
    int16_t viewDialogBand;
    FARPROC dialogProcInstance;
    char scratchText[MESSAGE_SIZE];
};

extern AppStateRecord AppState;
extern const char dayNames[7][4]; // "Sun" ... "Sat", index 0 = Sunday

// Puts every field back to its initial value (start of the program, and between tests). The other
// subsystems' own state has its own reset (ResetStringUtilities, ResetMessageState...).
void ResetAppState(void);
