// Each of the program's dialogs wears the raised bevel of NUVDLGPROC along its client edge while
// it is open, and the subclass is taken off again when it closes.
#include "clock_kit_fixture.h"

namespace {

class DialogBevel : public kit_test::ClockKitTest, public ::testing::WithParamInterface<int> {};

TEST_P(DialogBevel, RaisedEdgeWhileOpen) {
    const COLORREF white = RGB(255, 255, 255), shadow = RGB(127, 127, 127);
    WithDialog(GetParam(), [&](HWND dialog) {
        ASSERT_NE(AppState.bevelProcInstance, nullptr);
        EXPECT_EQ(GetWindowLong(dialog, GWL_WNDPROC), (LONG)AppState.bevelProcInstance);
        RECT r;
        GetClientRect(dialog, &r);
        int w = r.right, h = r.bottom;
        struct {
            int x, y;
            COLORREF color;
        } edge[] = {{0, h / 2, white},      {1, h / 2, white},      {w / 2, 0, white},
                    {w / 2, 1, white},      {w - 1, h / 2, shadow}, {w - 2, h / 2, shadow},
                    {w / 2, h - 1, shadow}, {w / 2, h - 2, shadow}, {w - 1, 0, white},
                    {0, h - 1, white},      {1, h - 1, shadow}};
        for (const auto& p : edge)
            EXPECT_EQ(harness::WindowPixel(dialog, p.x, p.y), p.color) << p.x << ", " << p.y;
        SendMessage(dialog, WM_COMMAND, IDCANCEL, 0);
    });
    EXPECT_EQ(AppState.bevelProcInstance, nullptr);
    EXPECT_EQ(AppState.bevelOldProc, nullptr);
}

INSTANTIATE_TEST_SUITE_P(, DialogBevel,
                         ::testing::Values(CMD_VIEW_DIALOG, CMD_FONT, CMD_ICON_FONT, CMD_ABOUT));

} // namespace
