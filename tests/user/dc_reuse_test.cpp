// Window device contexts are kept and reused between GetDC and ReleaseDC, and each window's clip
// is kept between them: what a program sees of a DC must not show it.
#include "display/headless/headless_display.h"
#include "gdi/gdi_internal.h"
#include "user/user_fixture.h"

namespace {
// Each colour has one full channel and the others empty, so a pixel tells without doubt which fill
// reached it last.
const COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255), kGreen = RGB(0, 255, 0);

// FillRect takes the brush as an argument and does not leave it selected in the DC, so it can be
// deleted at once.
void Fill(HDC dc, RECT r, COLORREF c) {
    HBRUSH b = CreateSolidBrush(c);
    FillRect(dc, &r, b);
    DeleteObject(b);
}

// The rectangle is far larger than the windows used here. What gets painted is therefore decided
// by the clip of the DC alone.
void FillAll(HWND w, COLORREF c) {
    HDC dc = GetDC(w);
    Fill(dc, RECT{-1000, -1000, 1000, 1000}, c);
    ReleaseDC(w, dc);
}

// Takes a new DC for the question, so the box is the clip GetDC has just given, not one that a
// caller has narrowed.
RECT ClipBox(HWND w) {
    HDC dc = GetDC(w);
    RECT r{};
    GetClipBox(dc, &r);
    ReleaseDC(w, dc);
    return r;
}

// The text in what tells which of a test's several checks has failed.
void ExpectRect(const RECT& r, int l, int t, int rr, int b, const char* what) {
    EXPECT_EQ(r.left, l) << what;
    EXPECT_EQ(r.top, t) << what;
    EXPECT_EQ(r.right, rr) << what;
    EXPECT_EQ(r.bottom, b) << what;
}
} // namespace

TEST_F(UserTest, AWindowDcHasTheDefaultsAgainWhateverTheLastOneWasLeftWith) {
    HWND w = MakeMain();
    ShowWindow(w, SW_SHOWNORMAL);
    harness::Pump();
    HGDIOBJ blackPen = GetStockObject(BLACK_PEN), whiteBrush = GetStockObject(WHITE_BRUSH),
            systemFont = GetStockObject(SYSTEM_FONT);
    RECT client;
    GetClientRect(w, &client);
    // A round first checks the defaults and then leaves the DC changed. The first round sees the
    // window's DC as it comes, the next two see what GetDC gives after a DC was released in that
    // state.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        HDC dc = GetDC(w);
        ASSERT_NE(dc, HDC(0));
        EXPECT_EQ(GetBkColor(dc), RGB(255, 255, 255));
        EXPECT_EQ(GetTextColor(dc), RGB(0, 0, 0));
        EXPECT_EQ(GetBkMode(dc), OPAQUE);
        EXPECT_EQ(GetBrushOrg(dc), 0u);
        // MoveTo, SetROP2 and SetPolyFillMode return the former value, so one call checks the
        // default and changes it. A position left at 7, 8 would show here in the next round.
        EXPECT_EQ(MoveTo(dc, 7, 8), 0u);
        EXPECT_EQ(SetROP2(dc, R2_XORPEN), R2_COPYPEN);
        EXPECT_EQ(SetPolyFillMode(dc, WINDING), ALTERNATE);
        // From the second round on this would succeed if the two states saved at the end of the
        // round before were still there.
        EXPECT_FALSE(RestoreDC(dc, -1)) << "no state saved on a new DC";
        RECT box{};
        EXPECT_EQ(GetClipBox(dc, &box), SIMPLEREGION);
        ExpectRect(box, 0, 0, client.right, client.bottom, "the clip is the client area");
        // Leave everything changed, with saved states and a clip of its own.
        EXPECT_EQ((uint16_t)SelectObject(dc, GetStockObject(WHITE_PEN)), (uint16_t)blackPen);
        // Stock objects are compared by the low 16 bits of their handles.
        EXPECT_EQ((uint16_t)SelectObject(dc, GetStockObject(GRAY_BRUSH)), (uint16_t)whiteBrush);
        EXPECT_EQ((uint16_t)SelectObject(dc, GetStockObject(ANSI_FIXED_FONT)),
                  (uint16_t)systemFont);
        SetBkColor(dc, kRed);
        SetTextColor(dc, kBlue);
        SetBkMode(dc, TRANSPARENT);
        SetBrushOrg(dc, 3, 4);
        // The results 1 and 2 are the depth of saved states, so counting starts anew in each
        // round. The states are left unrestored on purpose for the release to clear.
        EXPECT_EQ(SaveDC(dc), 1);
        IntersectClipRect(dc, 5, 5, 10, 10);
        EXPECT_EQ(SaveDC(dc), 2);
        ExcludeClipRect(dc, 6, 6, 7, 7);
        ReleaseDC(w, dc);
    }
    // Two at once are two contexts.
    HDC a = GetDC(w), b = GetDC(w);
    // The first DC is still held, so the second GetDC must not hand out the same context. Changes
    // to a are then looked for in b.
    ASSERT_NE(a, b);
    SetBkColor(a, kRed);
    IntersectClipRect(a, 0, 0, 1, 1);
    EXPECT_EQ(GetBkColor(b), RGB(255, 255, 255));
    RECT box{};
    GetClipBox(b, &box);
    ExpectRect(box, 0, 0, client.right, client.bottom, "the other's clip");
    ReleaseDC(w, a);
    ReleaseDC(w, b);
}

TEST_F(UserTest, AWindowDcFollowsMovesSizesAndChildrenBetweenGets) {
    // WS_CLIPCHILDREN takes the children's area out of the parent's clip, which is what the fills
    // below make visible.
    HWND w = MakeMain(40, 30, 200, 150, WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN);
    ShowWindow(w, SW_SHOWNORMAL);
    harness::Pump();
    RECT client;
    GetClientRect(w, &client);
    ExpectRect(ClipBox(w), 0, 0, client.right, client.bottom, "first");

    HWND child = MakeChild(w, 1, 20, 20, 30, 30);
    FillAll(child, kGreen);
    // The parent is painted after the child. Were the child not cut out, its pixel would now be
    // red.
    FillAll(w, kRed);
    EXPECT_EQ(harness::WindowPixel(child, 5, 5), kGreen) << "a new child is cut out";
    EXPECT_EQ(harness::WindowPixel(w, 10, 10), kRed);

    // FALSE asks for no repaint, so the pixels below come from the two fills alone.
    MoveWindow(child, 100, 60, 30, 30, FALSE);
    FillAll(child, kGreen);
    FillAll(w, kBlue);
    // The point 25, 25 lies in the child's former area from 20 to 50. A kept clip still excluding
    // that area would leave it unpainted.
    EXPECT_EQ(harness::WindowPixel(w, 25, 25), kBlue) << "where the child was";
    EXPECT_EQ(harness::WindowPixel(child, 5, 5), kGreen) << "where it is now";
    ExpectRect(ClipBox(child), 0, 0, 30, 30, "the child's own clip after its move");

    ShowWindow(child, SW_HIDE);
    FillAll(w, kRed);
    // The point 105, 65 is inside the hidden child's area, which starts at 100, 60.
    EXPECT_EQ(harness::WindowPixel(w, 105, 65), kRed) << "a hidden child cuts nothing";
    ShowWindow(child, SW_SHOW);
    FillAll(child, kGreen);
    FillAll(w, kBlue);
    EXPECT_EQ(harness::WindowPixel(child, 5, 5), kGreen) << "shown again, cut again";

    // The parent moves and grows: the child's DC goes with it, clipped to the new client area.
    MoveWindow(w, 10, 10, 140, 110, TRUE);
    harness::Pump();
    GetClientRect(w, &client);
    ExpectRect(ClipBox(w), 0, 0, client.right, client.bottom, "after the parent's move");
    RECT r = ClipBox(child);
    // The child starts at 100, 60 in the parent, so client.right - 100 of its width is left, but
    // no more than its own 30. With a client area 120 wide that would be 20.
    ExpectRect(r, 0, 0, std::min(30, (int)client.right - 100),
               std::min(30, (int)client.bottom - 60),
               "the child, cut by its parent's smaller client area");
    FillAll(child, kGreen);
    // The point 100, 60 of the parent is the child's 0, 0, so the child's fill shows there.
    EXPECT_EQ(harness::WindowPixel(w, 100, 60), kGreen);

    DestroyWindow(child);
    FillAll(w, kRed);
    EXPECT_EQ(harness::WindowPixel(w, 100, 60), kRed) << "a destroyed child cuts nothing";

    ShowWindow(w, SW_MINIMIZE);
    harness::Pump();
    GetClientRect(w, &client);
    // Minimizing and restoring change the client area without a MoveWindow call, and the kept clip
    // has to follow these changes too.
    ExpectRect(ClipBox(w), 0, 0, client.right, client.bottom, "iconic: the icon");
    ShowWindow(w, SW_RESTORE);
    harness::Pump();
    GetClientRect(w, &client);
    ExpectRect(ClipBox(w), 0, 0, client.right, client.bottom, "restored");
}

TEST_F(UserTest, AReleasedDcStaysDeadAndASecondReleaseChangesNothing) {
    HWND w = MakeMain();
    ShowWindow(w, SW_SHOWNORMAL);
    harness::Pump();
    // Later counts are compared with this one, since DCs may be alive before the test takes its
    // own.
    int live = GdiLiveDcCount();
    HDC first = GetDC(w);
    EXPECT_EQ(ReleaseDC(w, first), 1);
    EXPECT_EQ(ReleaseDC(w, first), 0) << "released twice";
    EXPECT_EQ(GdiLiveDcCount(), live);
    HDC second = GetDC(w);
    ASSERT_NE(second, HDC(0));
    EXPECT_NE(second, first) << "a released handle is not handed out again at once";
    // 0x80000000 is what SetBkColor returns on failure, so the call has not reached the context
    // now used by second.
    EXPECT_EQ(SetBkColor(first, kRed), 0x80000000u) << "the old handle names nothing";
    EXPECT_EQ(SaveDC(first), 0);
    EXPECT_EQ(ReleaseDC(w, first), 0);
    EXPECT_EQ(GetBkColor(second), RGB(255, 255, 255)) << "the new DC is untouched by the old";
    // Taken while second is still held. If the repeated releases of first had made one context
    // available twice, second and third would share it, and the colour set here would show in
    // second.
    HDC third = GetDC(w);
    ASSERT_NE(third, second);
    SetBkColor(third, kBlue);
    EXPECT_EQ(GetBkColor(second), RGB(255, 255, 255));
    EXPECT_EQ(ReleaseDC(w, second), 1);
    EXPECT_EQ(ReleaseDC(w, third), 1);
    EXPECT_EQ(GdiLiveDcCount(), live);
    // Many gets and releases leave nothing behind and keep working.
    for (int i = 0; i < 200; ++i) {
        HDC dc = GetDC(w);
        // An assertion, not an expectation, so a failure ends the loop at its first round and does
        // not repeat the message.
        ASSERT_NE(dc, HDC(0)) << i;
        ASSERT_EQ(ReleaseDC(w, dc), 1) << i;
    }
    EXPECT_EQ(GdiLiveDcCount(), live);
}

TEST_F(UserTest, ADcOfADestroyedWindowDrawsNowhereAndTheNextWindowGetsAFreshOne) {
    HWND w = MakeMain();
    ShowWindow(w, SW_SHOWNORMAL);
    harness::Pump();
    int live = GdiLiveDcCount();
    HDC dc = GetDC(w);
    SetBkColor(dc, kRed);
    IntersectClipRect(dc, 0, 0, 2, 2);
    // The window is destroyed while its DC is still held, so the DC goes without a ReleaseDC; the
    // later call to it returns 0.
    DestroyWindow(w);
    EXPECT_EQ(GdiLiveDcCount(), live) << "its DC went with it";
    EXPECT_EQ(SetBkColor(dc, kBlue), 0x80000000u);
    Fill(dc, RECT{0, 0, 50, 50}, kBlue); // refused, harmlessly
    EXPECT_EQ(ReleaseDC(w, dc), 0);

    // Another place and size than the first window, so a clip or origin carried over from it would
    // show.
    HWND next = MakeMain(60, 50, 180, 120);
    ShowWindow(next, SW_SHOWNORMAL);
    harness::Pump();
    HDC fresh = GetDC(next);
    EXPECT_EQ(GetBkColor(fresh), RGB(255, 255, 255));
    RECT client, box{};
    GetClientRect(next, &client);
    GetClipBox(fresh, &box);
    ExpectRect(box, 0, 0, client.right, client.bottom, "the new window's clip");
    // The pixel read below at 5, 5 lies outside the 2 x 2 clip set on the old DC, so it would stay
    // unpainted if that clip had survived.
    Fill(fresh, RECT{0, 0, 10, 10}, kGreen);
    ReleaseDC(next, fresh);
    EXPECT_EQ(harness::WindowPixel(next, 5, 5), kGreen);
}

TEST_F(UserTest, WhatADcDrawsIsPresentedOnceAndAReusedDcBringsNoOldDamage) {
    HWND w = MakeMain(40, 30, 200, 150);
    ShowWindow(w, SW_SHOWNORMAL);
    harness::Pump();
    HeadlessDisplay* screen = harness::Screen();
    // The client area's corner in screen coordinates, needed because ScreenPixel is asked for
    // points of the screen.
    POINT o{0, 0};
    ClientToScreen(w, &o);

    // Taken after the first Pump, so the window's first painting is already in the count.
    long before = screen->PresentedPixels();
    HDC dc = GetDC(w);
    Fill(dc, RECT{10, 10, 20, 15}, kRed);
    ReleaseDC(w, dc);
    harness::Pump();
    // The width is 20 - 10 and the height 15 - 10. A second presentation of the same area would
    // give 100.
    EXPECT_EQ(screen->PresentedPixels() - before, 50) << "the 10 x 5 pixels drawn";
    EXPECT_EQ(harness::ScreenPixel(o.x + 12, o.y + 12), kRed);

    before = screen->PresentedPixels();
    dc = GetDC(w);
    ReleaseDC(w, dc);
    harness::Pump();
    // If the damage of the red fill were still kept with the DC, this release would present its 50
    // pixels again.
    EXPECT_EQ(screen->PresentedPixels(), before) << "nothing drawn, nothing presented";

    // Drawing outside the clip is no damage either.
    dc = GetDC(w);
    IntersectClipRect(dc, 0, 0, 5, 5);
    Fill(dc, RECT{50, 50, 60, 60}, kBlue);
    ReleaseDC(w, dc);
    harness::Pump();
    // Still the count from before the empty GetDC and ReleaseDC, so neither of the two steps has
    // presented a pixel.
    EXPECT_EQ(screen->PresentedPixels(), before);
    EXPECT_NE(harness::ScreenPixel(o.x + 55, o.y + 55), kBlue);
}

// A window DC's clip of one rectangle with one of IntersectClipRect is met by a shorter way than
// a clip of several: both must leave the same pixels and report the same box, at every edge.
TEST_F(UserTest, AOneRectangleClipDrawsAsTheSameClipInSeveralRectangles) {
    const int W = 40, H = 30;
    // The bases lie inside the surface, reach beyond it, match it exactly or cross some of its
    // edges.
    const RECT bases[] = {
        {5, 4, 35, 26}, {-10, -10, 50, 40}, {0, 0, W, H}, {20, 2, 60, 12}, {-5, 10, 8, 45}};
    const POINT origins[] = {{0, 0}, {7, 5}, {-3, 2}};
    long drawn = 0;
    // Among these are a rectangle of no width, one outside the surface and one that ends at x = 0,
    // so empty results are compared too. With the first base and origin 0, 0, the third rectangle
    // leaves 5, 4 to 10, 10, which is 30 pixels.
    const RECT users[] = {{0, 0, 100, 100}, {-50, -50, 3, 3}, {2, 2, 10, 10},
                          {10, -5, 20, 50}, {-5, 10, 60, 15}, {30, 20, 80, 80},
                          {12, 12, 12, 20}, {70, 70, 90, 90}, {-20, 0, 0, 30}};
    for (const RECT& base : bases)
        for (const POINT& o : origins)
            for (const RECT& user : users) {
                SCOPED_TRACE(testing::Message()
                             << "base " << base.left << "," << base.top << "," << base.right << ","
                             << base.bottom << " origin " << o.x << "," << o.y << " user "
                             << user.left << "," << user.top << "," << user.right << ","
                             << user.bottom);
                // The same area as one rectangle and as three bands.
                Region one(base);
                Region bands;
                // The division drops the remainder, and the last band takes it up by ending at
                // base.bottom. A base from 4 to 26 gives a third of 7 and the bands 4 to 11, 11 to
                // 18 and 18 to 26.
                int third = (base.bottom - base.top) / 3;
                bands.Add(RECT{base.left, base.top, base.right, base.top + third});
                bands.Add(RECT{base.left, base.top + third, base.right, base.top + 2 * third});
                bands.Add(RECT{base.left, base.top + 2 * third, base.right, base.bottom});
                // Had the region joined the bands into one rectangle, both DCs would go the same
                // way and the comparison would tell nothing.
                ASSERT_EQ(bands.Rects().size(), 3u);
                // Both surfaces start with zero pixels, so a pixel that is not zero has been
                // drawn.
                Surface a(W, H, 0), b(W, H, 0);
                RECT boxes[2];
                int kinds[2];
                Surface* surfaces[2] = {&a, &b};
                const Region* clips[2] = {&one, &bands};
                for (int i = 0; i < 2; ++i) {
                    HDC dc = GdiCreateTargetDC(surfaces[i], o.x, o.y, *clips[i]);
                    ASSERT_NE(dc, HDC(0));
                    IntersectClipRect(dc, user.left, user.top, user.right, user.bottom);
                    kinds[i] = GetClipBox(dc, &boxes[i]);
                    // The rectangle covers the whole surface from each of the origins, so the clip
                    // alone limits what is drawn.
                    Fill(dc, RECT{-100, -100, 100, 100}, kRed);
                    GdiDeleteTargetDC(dc);
                }
                EXPECT_EQ(a.pixels, b.pixels);
                for (uint32_t p : a.pixels)
                    drawn += p != 0;
                // Just whether the clip is empty is compared, since one rectangle and several
                // bands may be reported as different kinds. The boxes are compared when there is
                // something in them.
                EXPECT_EQ(kinds[0] == NULLREGION, kinds[1] == NULLREGION);
                if (kinds[0] != NULLREGION)
                    ExpectRect(boxes[0], boxes[1].left, boxes[1].top, boxes[1].right,
                               boxes[1].bottom, "box");
            }
    // Without this the test would also pass if both ways drew nothing in all cases.
    EXPECT_GT(drawn, 0) << "some cases draw";
}
