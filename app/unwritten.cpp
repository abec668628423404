// Placeholders for routines not written yet: each one reports itself and aborts.
// Weak, so the real definition wins wherever it exists. This file shrinks as the program grows
// and goes away when it is empty.
#include <cstdio>
#include <cstdlib>
#include "win16.h"
#include "settings/strutil.h"
#include "settings/profiles.h"
#include "settings/catalogue.h"
#include "settings/directories.h"
#include "settings/messages.h"
#include "fonts/clockfonts.h"
#include "fonts/fontdlg.h"
#include "dialogs/viewdlg.h"
#include "dialogs/aboutdlg.h"
#include "controls/controlkit.h"
#include "app/smarticons.h"
#include "app/startup.h"
#include "app/commands.h"
#include "app/timetext.h"

// Every routine below has the same body: it passes its own name to Unwritten, which prints it and
// aborts, so a call that reaches one stops at once and tells which routine was wanted. The
// definitions let the program link, because a weak symbol satisfies a reference yet gives way to
// an ordinary definition of the same function. They share no state and can be removed one at a
// time once an ordinary definition is linked in.
static void Unwritten(const char* name) {
    // Written to stderr, which is not fully buffered, because abort need not flush open streams
    // and a message held in a buffer could be lost.
    std::fprintf(stderr, "mirevo: %s is not written yet\n", name);
    // Ends the process abnormally without running destructors or atexit handlers, so nothing after
    // a call to Unwritten is executed.
    std::abort();
}

// The return after Unwritten is never reached. It is there because Unwritten is not declared as
// non-returning, and {} gives a zero or null of whatever type the function returns, so the same
// text fits each non-void routine. PutNumber calls this formatter only when FormatPadded rejects
// the format or the value.
__attribute__((weak)) LPSTR FormatText1(LPCSTR format, LONG argument) { Unwritten("FormatText1"); return {}; }
__attribute__((weak)) LPSTR FormatText2(LPCSTR format, LONG first, LONG second) { Unwritten("FormatText2"); return {}; }
// Start-up depends on this one twice: InitInstance builds the help file's name with it, and
// RegisterClockClasses the second class name.
__attribute__((weak)) LPSTR ConcatText(LPCSTR first, LPCSTR second) { Unwritten("ConcatText"); return {}; }
__attribute__((weak)) LPSTR FormatNumber(LONG value, int16_t width) { Unwritten("FormatNumber"); return {}; }
__attribute__((weak)) LPSTR LeftText(LPCSTR text, int16_t length) { Unwritten("LeftText"); return {}; }
__attribute__((weak)) LPSTR RightText(LPCSTR text, int16_t length) { Unwritten("RightText"); return {}; }
__attribute__((weak)) int16_t FindLastChar(LPCSTR text, BYTE character) { Unwritten("FindLastChar"); return {}; }
// The parameter types must stay the same as in the declaration callers use. In C++ a different
// list makes a separate overload, and calls to the declared function would no longer be satisfied
// by this definition.
__attribute__((weak)) double ParseReal(LPCSTR text) { Unwritten("ParseReal"); return {}; }
__attribute__((weak)) LPSTR FormatFixed(double value, int16_t width, int16_t decimals) { Unwritten("FormatFixed"); return {}; }
__attribute__((weak)) LPSTR FormatHex(LONG value, int16_t width) { Unwritten("FormatHex"); return {}; }
__attribute__((weak)) LPSTR HexDump(const BYTE* bytes, int16_t count) { Unwritten("HexDump"); return {}; }
__attribute__((weak)) LPSTR MidText(LPCSTR text, int16_t start, int16_t length) { Unwritten("MidText"); return {}; }
__attribute__((weak)) int16_t FindChar(LPCSTR text, BYTE character) { Unwritten("FindChar"); return {}; }
__attribute__((weak)) int16_t FindText(LPCSTR text, LPCSTR part, int16_t start) { Unwritten("FindText"); return {}; }
__attribute__((weak)) LPSTR NextToken(LPCSTR text, int16_t mode) { Unwritten("NextToken"); return {}; }
__attribute__((weak)) LPSTR TrimText(LPCSTR text) { Unwritten("TrimText"); return {}; }
// InitInstance copies the returned text into AppState.suiteProfile straight away, so the path it
// goes on using is held in AppState.
__attribute__((weak)) LPSTR LocateProfiles(LPCSTR moduleName, LPCSTR directory) { Unwritten("LocateProfiles"); return {}; }
__attribute__((weak)) int16_t EnsureOwnProfile(HWND owner, LPCSTR sourceFile) { Unwritten("EnsureOwnProfile"); return {}; }
__attribute__((weak)) LONG ParseDecimal(LPCSTR text) { Unwritten("ParseDecimal"); return {}; }
// A void routine needs no return line; apart from that the pattern is the same.
__attribute__((weak)) void ReadDefaultView(LPCSTR profile) { Unwritten("ReadDefaultView"); }
// Takes only a buffer and no size, so the caller must supply one large enough; InitInstance passes
// AppState.startDirectory.
__attribute__((weak)) void GetStartDirectory(LPSTR buffer) { Unwritten("GetStartDirectory"); }
__attribute__((weak)) LPSTR NormalizeDirectory(LPSTR directory) { Unwritten("NormalizeDirectory"); return {}; }
__attribute__((weak)) int16_t ChangeToDirectory(LPCSTR path) { Unwritten("ChangeToDirectory"); return {}; }
__attribute__((weak)) void ReadSuiteDirectories(LPCSTR profile) { Unwritten("ReadSuiteDirectories"); }
// InitInstance can call this before any window exists, so an owner of 0 has to be accepted.
__attribute__((weak)) int ShowMessage(HWND owner, UINT stringId, int16_t beep, UINT style) { Unwritten("ShowMessage"); return {}; }
__attribute__((weak)) int ShowMessageArg(HWND owner, UINT stringId, LONG argument, int16_t beep, UINT style) { Unwritten("ShowMessageArg"); return {}; }
__attribute__((weak)) int ShowMessageArgs(HWND owner, UINT stringId, LPCSTR first, LPCSTR second, int16_t beep, UINT style) { Unwritten("ShowMessageArgs"); return {}; }
__attribute__((weak)) HCURSOR SetWaitCursor(int16_t mode) { Unwritten("SetWaitCursor"); return {}; }
// Called by InitInstance with the module name and ".hlp" joined, before the main window is
// created.
__attribute__((weak)) void LocateHelpFile(LPCSTR fileName) { Unwritten("LocateHelpFile"); }
__attribute__((weak)) int16_t ShowHelp(HWND owner, LPCSTR key) { Unwritten("ShowHelp"); return {}; }
// ShutdownApplication calls this after the control kit is released and before any fatal report.
__attribute__((weak)) void CloseHelp(HWND window) { Unwritten("CloseHelp"); }
__attribute__((weak)) void LoadClockFonts(HWND window, LPCSTR profile, int16_t maxSize, LPCSTR section) { Unwritten("LoadClockFonts"); }
__attribute__((weak)) void MeasureClockFonts(HWND window) { Unwritten("MeasureClockFonts"); }
__attribute__((weak)) void RefreshClockFonts(HWND faceWindow) { Unwritten("RefreshClockFonts"); }
// The first step of ShutdownApplication, so with this body in the program even a normal shut-down
// would end in an abort.
__attribute__((weak)) void RemovePrivateFont(void) { Unwritten("RemovePrivateFont"); }
// Windows calls a dialog procedure through a pointer, so the abort would come when the dialog gets
// its first message, not when its address is taken.
__attribute__((weak)) BOOL FONTPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) { Unwritten("FONTPROC"); return {}; }
__attribute__((weak)) int FACENAMEPROC(const LOGFONT* logFont, const TEXTMETRIC* metrics, int fontType, LPARAM data) { Unwritten("FACENAMEPROC"); return {}; }
__attribute__((weak)) int FONTSIZEPROC(const LOGFONT* logFont, const TEXTMETRIC* metrics, int fontType, LPARAM data) { Unwritten("FONTSIZEPROC"); return {}; }
__attribute__((weak)) void SetItemText(HWND dialog, int id, LPCSTR text) { Unwritten("SetItemText"); }
__attribute__((weak)) LPSTR GetItemText(HWND dialog, int id) { Unwritten("GetItemText"); return {}; }
__attribute__((weak)) LPSTR GetListSelectionText(HWND dialog, int id) { Unwritten("GetListSelectionText"); return {}; }
__attribute__((weak)) int16_t IsItemChecked(HWND dialog, int id) { Unwritten("IsItemChecked"); return {}; }
__attribute__((weak)) BOOL VIEWPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) { Unwritten("VIEWPROC"); return {}; }
__attribute__((weak)) void SetAboutTexts(LPCSTR version, LPCSTR copyright) { Unwritten("SetAboutTexts"); }
__attribute__((weak)) BOOL ABOUTPROC(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) { Unwritten("ABOUTPROC"); return {}; }
// InitApplication treats any nonzero result as failure and returns 0 without calling
// ReleaseControlKit, so a failed start has to leave nothing for that call to release.
__attribute__((weak)) int16_t InitControlKit(HINSTANCE instance, HINSTANCE previousInstance) { Unwritten("InitControlKit"); return {}; }
// Reached from two failure paths in InitApplication as well as from ShutdownApplication, so it may
// run when no main window was created.
__attribute__((weak)) void ReleaseControlKit(void) { Unwritten("ReleaseControlKit"); }
__attribute__((weak)) HBRUSH ControlKitCtlColor(HDC dc, LPARAM lParam) { Unwritten("ControlKitCtlColor"); return {}; }
__attribute__((weak)) void SetIconSlot(int16_t index, HICON icon) { Unwritten("SetIconSlot"); }
// A window procedure also receives messages during CreateWindow, so a control of this kind would
// abort while it is being created.
__attribute__((weak)) LRESULT NUVCUSTOMPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) { Unwritten("NUVCUSTOMPROC"); return {}; }
__attribute__((weak)) LRESULT NUVLOGOPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) { Unwritten("NUVLOGOPROC"); return {}; }
__attribute__((weak)) LRESULT NUVBARPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) { Unwritten("NUVBARPROC"); return {}; }
__attribute__((weak)) LRESULT NUVDLGPROC(HWND window, UINT message, WPARAM wParam, LPARAM lParam) { Unwritten("NUVDLGPROC"); return {}; }
__attribute__((weak)) void PaintCustomControl(HWND window, int16_t style) { Unwritten("PaintCustomControl"); }
__attribute__((weak)) void SetStateWord(HWND window, LPCSTR word, int16_t alwaysRepaint) { Unwritten("SetStateWord"); }
__attribute__((weak)) void DrawControlPicture(HWND window, HDC dc, HBITMAP* loaded, int16_t width, int16_t height) { Unwritten("DrawControlPicture"); }
__attribute__((weak)) void SetGaugeLevel(HWND window, int16_t level) { Unwritten("SetGaugeLevel"); }
// The ordinary definition in app/smarticons.cpp takes precedence when both are linked. If an
// ordinary definition sits in a static library, a linker may keep the weak one, since the name is
// already defined and nothing makes it fetch the library member.
__attribute__((weak)) int16_t CreateSmartIcons(HWND mainWindow) { Unwritten("CreateSmartIcons"); return {}; }
// This routine and the five after it are defined in app/startup.cpp; two ordinary definitions of
// one name would be a link error, which the weak attribute avoids.
__attribute__((weak)) HWND InitApplication(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, int showCommand, HACCEL* accelerators) { Unwritten("InitApplication"); return {}; }
__attribute__((weak)) int16_t InitInstance(HINSTANCE instance, HINSTANCE previousInstance, LPSTR commandLine, LPCSTR moduleName, int16_t hasMenu) { Unwritten("InitInstance"); return {}; }
__attribute__((weak)) int16_t RegisterWindowClass(UINT style, WNDPROCPTR windowProc, int classExtra, int windowExtra, HINSTANCE instance, HICON icon, HCURSOR cursor, HBRUSH background, LPCSTR menuName, LPCSTR className) { Unwritten("RegisterWindowClass"); return {}; }
__attribute__((weak)) int16_t ShutdownApplication(HWND mainWindow, int16_t code) { Unwritten("ShutdownApplication"); return {}; }
__attribute__((weak)) void AbortProgram(HWND mainWindow, int16_t code) { Unwritten("AbortProgram"); }
__attribute__((weak)) BOOL IsFatalErrorPosted(void) { Unwritten("IsFatalErrorPosted"); return {}; }
__attribute__((weak)) int16_t OnCommandMain(HWND mainWindow, WPARAM command) { Unwritten("OnCommandMain"); return {}; }
// CreateSmartIcons calls its neighbour CheckMenuCommand once all the buttons exist, so the bar's
// success path depends on that routine too.
__attribute__((weak)) void EnableMenuCommand(HWND window, UINT command, UINT flags) { Unwritten("EnableMenuCommand"); }
__attribute__((weak)) void CheckMenuCommand(HWND window, UINT command, UINT flags) { Unwritten("CheckMenuCommand"); }
// From here to the end the names are those of app/timetext.cpp. BuildFaceText has no entry here,
// so a program that calls it fails to link without that file instead of aborting at run time.
__attribute__((weak)) void ReadClockDate(ClockDate* date) { Unwritten("ReadClockDate"); }
__attribute__((weak)) void ReadClockTime(ClockTime* time) { Unwritten("ReadClockTime"); }
__attribute__((weak)) void FormatFaceText(const ClockDate* date, const ClockTime* time, BOOL timeOnly, LPSTR out30) { Unwritten("FormatFaceText"); }
__attribute__((weak)) void FormatIconCaption(const ClockDate* date, LPSTR out30) { Unwritten("FormatIconCaption"); }
__attribute__((weak)) void FormatIconLines(const ClockDate* date, const ClockTime* time, LPSTR line1, LPSTR line2) { Unwritten("FormatIconLines"); }
__attribute__((weak)) void UpdateFaceText(HWND mainWindow) { Unwritten("UpdateFaceText"); }
__attribute__((weak)) void UpdateIconTexts(HWND mainWindow) { Unwritten("UpdateIconTexts"); }
