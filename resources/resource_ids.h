// The numbers of the program's resources: menu commands, dialog controls and strings. The C++
// sources and the resource scripts include this one file (rc16 reads comments, `#pragma once`
// and `#define NAME number`, nothing else).
#pragma once

// ---- Commands: menu items, accelerators, smart icon buttons ------------------------------------
#define CMD_EXIT 199
#define CMD_DEFAULT_VIEW 301
#define CMD_SMART_ICONS 302
#define CMD_TIME_ONLY 303
#define CMD_ICON_CAPTION 304
#define CMD_ICON_HIDE 305
#define CMD_AUTO_POPUP 306
#define CMD_VIEW_DIALOG 701
#define CMD_FONT 702
#define CMD_ICON_FONT 703
#define CMD_HELP_CONTENTS 901
#define CMD_HELP_HISTORY 903
#define CMD_ABOUT 999

// ---- Dialog controls ---------------------------------------------------------------------------
#define ID_STATIC (-1) // frames, strips and labels that send nothing
#define ID_HELP 9998   // the Help button of every dialog
#define ID_LOGO 9999   // the logo of every dialog

// The font settings dialog (DLG_FONT)
#define ID_FONT_FACE 101
#define ID_FONT_FACE_LIST 102
#define ID_FONT_SIZE 103
#define ID_FONT_SIZE_LIST 104
#define ID_FONT_DEFAULT 105
#define ID_FONT_SAVE 106

// The display settings dialog (DLG_VIEW)
#define ID_VIEW_POSITION 101
#define ID_VIEW_SIZE 102
#define ID_VIEW_SMART 103
#define ID_VIEW_DEFAULT 104
#define ID_VIEW_SAVE 105

// The About dialog (DLG_ABOUT)
#define ID_ABOUT_VERSION 999
#define ID_ABOUT_COPYRIGHT 998

// ---- Strings: blocks of sixteen, each opened by its heading text --------------------------------
#define IDS_SYSTEM_HEADING 1
#define IDS_TITLE 2      // the program title: caption at start-up and while iconic
#define IDS_OPEN_TITLE 3 // the caption while the window is open
#define MSG_CANNOT_MOVE 4
#define MSG_NO_TIMER 5
#define MSG_TOO_MANY_FRAMES 6
#define MSG_CANNOT_OPEN 7
#define MSG_NO_MEMORY 8
#define MSG_CREATE_PROFILE 9
#define MSG_SOURCE_UNREADABLE 10
#define MSG_CANNOT_CREATE 11
#define MSG_CANNOT_WRITE 12
#define MSG_FONT_SIZE 13
#define MSG_CALLBACK_FAILED 14
#define MSG_BAD_RESOURCE 15
#define IDS_SYSTEM_HEADING_2 16
#define MSG_ONE_DROP_FILE 26
#define MSG_TIMER_STOPPED 27
#define MSG_NOT_ENHANCED 28
#define MSG_CONTINUE 29
#define MSG_ABNORMAL_END 30
#define MSG_ABANDON_ME 31
#define IDS_FILE_HEADING 48
#define MSG_NO_HELP_FILE 58
#define MSG_NO_HELP_VIEWER 59
#define MSG_NO_HELP_KEY 60
#define IDS_DIALOG_HEADING 96
#define IDS_FONT_TITLE 100
#define IDS_ICON_FONT_TITLE 101
