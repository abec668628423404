// USER as the display sees it: the DisplayInput that USER hands to the display at start-up, which
// forwards to USER's input entry points (user/input.h) and answers the display's few questions.
#include "display/display.h"
#include "user/input.h"
#include "user/wnd.h"

namespace {

// Passes display events straight into USER: each event override calls one UserInput function with
// its arguments unchanged and in the same order. Two overrides run the other way and return an
// answer to the display, the window order and the desktop colour. The object holds no state of its
// own, so whatever an event changes lives behind the functions it calls. Events can arrive through
// it only after UserConnectDisplay has registered it.
class UserDisplayInput final : public DisplayInput {
  public:
    void MouseButton(int b, bool down, int x, int y, int mods) override {
        UserInputMouseButton(b, down, x, y, mods);
    }
    void MouseMove(int x, int y, int mods) override { UserInputMouseMove(x, y, mods); }
    void MouseWheel(int delta, int x, int y) override { UserInputMouseWheel(delta, x, y); }
    void Key(bool down, int vk, const char* ch, int mods) override {
        UserInputKey(down, vk, ch, mods);
    }
    void Modifiers(int mods) override { UserInputModifiers(mods); }
    void CloseRequest(HWND h) override { UserInputCloseRequest(h); }
    void MinimizeRequest(HWND h) override { UserInputMinimizeRequest(h); }
    void RestoreRequest(HWND h) override { UserInputRestoreRequest(h); }
    void Activate(HWND h, bool active) override { UserInputActivate(h, active); }
    void MoveRequest(HWND h, int x, int y) override { UserInputMoveRequest(h, x, y); }
    void SizeRequest(HWND h, RECT r) override { UserInputSizeRequest(h, r); }
    void MaximizeRequest(HWND h, bool maximized) override {
        UserInputMaximizeRequest(h, maximized);
    }
    void ScreenChanged() override { UserInputScreenChanged(); }
    void Visibility(HWND h, bool seen) override { UserInputVisibility(h, seen); }
    void EndSession() override { UserInputEndSession(); }
    std::vector<HWND> TopLevelOrder() override { return UserTopLevels(); }
    // Looked up on each call and not cached here, so a changed system colour shows at the next
    // query.
    COLORREF DesktopColor() override { return GetSysColor(COLOR_BACKGROUND); }
};

} // namespace

void UserConnectDisplay() {
    // Static because the display is given its address, which must stay valid after this function
    // returns; a repeated call registers the same object again.
    static UserDisplayInput input;
    SetDisplayInput(&input);
}
