// The help viewer: Japanese line breaking, the mouse wheel and the scroll bar.
// Texts are CP932 (this file is compiled with a CP932 execution charset).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "testing/harness.h"
#include "user/help_file.h"
#include "user/input.h"
#include "win16.h"

namespace {

// The characters of a CP932 text.
std::vector<std::string> Chars(const std::string& s) {
    std::vector<std::string> out;
    for (size_t i = 0; i < s.size();) {
        size_t n = IsDBCSLeadByte((BYTE)s[i]) && i + 1 < s.size() ? 2 : 1;
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

bool In(const std::string& ch, const std::string& set) {
    for (const std::string& c : Chars(set))
        if (c == ch) return true;
    return false;
}

class HelpViewerTest : public harness::PlatformTest {
  protected:
    void Open(const std::string& text) {
        std::ofstream(harness::DriveC() + "/view.hlp", std::ios::binary) << text;
        ASSERT_TRUE(WinHelp(0, "c:\\view.hlp", HELP_CONTENTS, 0));
        harness::Pump();
        viewer_ = HelpViewerWindow();
        ASSERT_NE(viewer_, 0);
    }
    void Resize(int width, int height) {
        MoveWindow(viewer_, 0, 0, width, height, TRUE);
        harness::Pump();
    }
    HWND viewer_ = 0;
};

TEST_F(HelpViewerTest, LinesBreakByTheJapaneseRules) {
    const std::string para =
        "時計は「ちょっと」待ってね、と言いました。（小さな字）ャッと言って、「はい」。"
        "ポップアップは三十分ごと、または一時間ごと『ミレボ』に出ます。ゃゅょっァィゥ「あ」"
        "ーっと、ね。";
    Open("@topic contents\n@title 目次\n" + para + "\n");
    const std::string neverFirst = "、。，．）」』】〕〉》ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶー";
    const std::string neverLast = "「『（【〔〈《";
    int checked = 0;
    for (int width = 90; width <= 420; width += 3) {
        Resize(width, 300);
        std::vector<std::string> lines = HelpViewerLines();
        ASSERT_GE(lines.size(), 2u);
        std::string body;
        for (size_t i = 1; i < lines.size(); ++i) { // lines[0] is the title
            std::vector<std::string> chars = Chars(lines[i]);
            ASSERT_FALSE(chars.empty());
            EXPECT_FALSE(In(chars.front(), neverFirst)) << width << ": " << lines[i];
            EXPECT_FALSE(In(chars.back(), neverLast)) << width << ": " << lines[i];
            body += lines[i];
            ++checked;
        }
        EXPECT_EQ(body, para) << width; // nothing lost or doubled
    }
    EXPECT_GT(checked, 300);
}

class HelpViewerScrollTest : public HelpViewerTest {
  protected:
    void SetUp() override {
        HelpViewerTest::SetUp();
        std::string text = "@topic contents\n@title 目次\n";
        for (int i = 0; i < 60; ++i)
            text += "段落 " + std::to_string(i) + "\n\n";
        Open(text);
        Resize(300, 240);
    }
    // Screen point of the scroll bar at client height y.
    POINT Bar(int y) {
        RECT rc;
        GetClientRect(viewer_, &rc);
        return harness::ClientPoint(viewer_, rc.right - GetSystemMetrics(SM_CXVSCROLL) / 2, y);
    }
};

TEST_F(HelpViewerScrollTest, TheWheelScrollsThreeLinesANotch) {
    POINT p = harness::ClientPoint(viewer_, 100, 100);
    UserInputMouseWheel(-120, p.x, p.y); // towards the user: down the text
    harness::Pump();
    int notch = HelpViewerScroll();
    EXPECT_GT(notch, 30); // three lines of at least a dozen pixels
    // Half notches add up; a turn away from the user goes back up, never above the top.
    UserInputMouseWheel(-60, p.x, p.y);
    UserInputMouseWheel(-60, p.x, p.y);
    harness::Pump();
    EXPECT_EQ(HelpViewerScroll(), 2 * notch);
    UserInputMouseWheel(5 * 120, p.x, p.y);
    harness::Pump();
    EXPECT_EQ(HelpViewerScroll(), 0);
}

TEST_F(HelpViewerScrollTest, TheScrollBarShowsThePlaceAndItsThumbDrags) {
    RECT rc;
    GetClientRect(viewer_, &rc);
    int arrow = GetSystemMetrics(SM_CXVSCROLL);
    const int barTop = 28; // under the button bar
    const int trackTop = barTop + arrow, trackBottom = rc.bottom - arrow;
    // The thumb's outline on the screen, down the middle of the track: its first and last rows.
    auto thumbRows = [&]() {
        std::pair<int, int> rows{-1, -1};
        for (int y = trackTop; y < trackBottom; ++y) {
            POINT p = Bar(y);
            if (harness::ScreenPixel(p.x, p.y) != RGB(0, 0, 0)) continue;
            if (rows.first < 0) rows.first = y;
            rows.second = y;
        }
        return rows;
    };
    // At the top the thumb lies just under the up arrow; its length shows the part in view.
    auto rows = thumbRows();
    EXPECT_EQ(rows.first, trackTop);
    int length = rows.second - rows.first + 1;
    EXPECT_GT(length, arrow / 2);
    EXPECT_LT(length, (trackBottom - trackTop) / 2);
    POINT thumb = Bar(trackTop + length / 2);
    POINT low = Bar(trackBottom - 4);

    // Dragged to the bottom: the end of the text, and the thumb is drawn there.
    harness::Drag(thumb.x, thumb.y, thumb.x, rc.bottom + 200);
    int end = HelpViewerScroll();
    EXPECT_GT(end, 0);
    EXPECT_EQ(thumbRows().second, trackBottom - 1);
    UserInputMouseWheel(-120, thumb.x - 100, thumb.y);
    harness::Pump();
    EXPECT_EQ(HelpViewerScroll(), end) << "not beyond the end";

    // Halfway and back up to the top.
    POINT bottomThumb = Bar(trackBottom - length / 2);
    harness::Drag(bottomThumb.x, bottomThumb.y, bottomThumb.x, bottomThumb.y - (rc.bottom / 3));
    int middle = HelpViewerScroll();
    EXPECT_GT(middle, 0);
    EXPECT_LT(middle, end);
    harness::Drag(bottomThumb.x, bottomThumb.y - (rc.bottom / 3), bottomThumb.x, -100);
    EXPECT_EQ(HelpViewerScroll(), 0);

    // The track pages, the arrows scroll a line.
    harness::Click(low.x, low.y);
    harness::Pump();
    int page = HelpViewerScroll();
    EXPECT_GT(page, 100);
    POINT up = Bar(trackTop - arrow / 2);
    harness::Click(up.x, up.y);
    harness::Pump();
    EXPECT_LT(HelpViewerScroll(), page);
    EXPECT_GT(HelpViewerScroll(), page - 40);
}

} // namespace
