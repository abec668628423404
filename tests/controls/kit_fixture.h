// A fixture for the kit's window tests: the headless platform with a manual clock, the kit's
// resources bound to the test instance, the kit initialised, and a plain parent window that
// records the commands its children post.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/controlkit.h"
#include "controls/kitstate.h"
#include "gdi/gdi_internal.h"
#include "kernel/resource.h"
#include "kit_resources.h"

namespace kit_test {

struct PostedCommand {
    WPARAM id;
    LPARAM lParam;
    std::string senderText; // the sending button's text when the parent handled the command
};

class KitTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // A top-level window of w x h client pixels that records WM_COMMAND and WM_LBUTTONDOWN.
    HWND Parent(int w, int h);
    HWND Custom(HWND parent, int style, LPCSTR text, int id, int x, int y, int w, int h);

    COLORREF Pixel(HWND window, int x, int y); // a client pixel as it is on the window now
    void Pump();                               // dispatches everything pending
    void Advance(int ms);                      // the manual clock moves on; timers fire

    // Real mouse input at client coordinates of `window`.
    void Down(HWND window, int x, int y);
    void Up(HWND window, int x, int y);
    void Move(HWND window, int x, int y);
    void Click(HWND window, int x, int y) {
        Down(window, x, y);
        Up(window, x, y);
        Pump();
    }
    std::string Text(HWND window);

  public:
    static std::vector<PostedCommand> commands; // recorded by every Parent window
    static int parentMouseDowns;

  protected:
    KitResources resources;
    std::string driveFolder; // the host folder of drive c:
    std::string profileHost; // the host path of AppState.suiteProfile
};

inline const COLORREF kFace = RGB(192, 192, 192);
inline const COLORREF kShadow = RGB(127, 127, 127);
inline const COLORREF kWhite = RGB(255, 255, 255);
inline const COLORREF kBlack = RGB(0, 0, 0);

} // namespace kit_test
