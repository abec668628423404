// The font settings dialog, opened by commands 702 (window font) and 703 (icon font) and driven
// with keys and clicks.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>

#include "case_name.h"
#include "dialog_fixture.h"
#include "fonts/fontdlg.h"
#include "settings/messages.h"

namespace {

// The font dialog is driven by real keys and clicks, and the results are read from three places:
// its controls, the fonts in AppState and the clock's own profile. The expected faces and sizes
// come from the platform's own enumeration, so the tests do not depend on which fonts are
// installed beyond the ones they name. Input made in a step takes effect after that step returns,
// which is why actions and their checks sit in neighbouring steps. Saving for the first time
// raises a question about creating the own profile, so tests that save queue an answer before
// opening the dialog.
const char kSizeMessage[] = "フォントサイズは 6 から 500 までなの。\rもう一度、指定してね。";
const char kOwnProfile[] = "c:\\tools\\Mirevo.ini";
const char kGothic[] = "IPAゴシック";

// FACE and SIZE hold the current choice as text, FACES and SIZES are the lists beside them, and
// DEFAULT and SAVE are check boxes.
enum { FACE = 101, FACES = 102, SIZE = 103, SIZES = 104, DEFAULT = 105, SAVE = 106 };

// What the platform enumerates, as the dialog should show it.
int CollectFace(const LOGFONT* font, const TEXTMETRIC*, int, LPARAM data) {
    // Keeps Shift-JIS faces whose name does not start with an at-sign, the same choice the dialog
    // is expected to make. Collecting into a set drops repeats.
    if (font->lfCharSet == SHIFTJIS_CHARSET && font->lfFaceName[0] != '@')
        reinterpret_cast<std::set<std::string>*>(data)->insert(font->lfFaceName);
    // A nonzero result asks the enumeration to go on, so it is returned for rejected faces too.
    return 1;
}
int CollectSize(const LOGFONT* font, const TEXTMETRIC*, int, LPARAM data) {
    char text[16];
    // Four places with leading blanks, as in the dialog's list: 14 becomes "  14".
    snprintf(text, sizeof text, "%4d", font->lfHeight);
    reinterpret_cast<std::vector<std::string>*>(data)->push_back(text);
    return 1;
}
// With no face name given, EnumFonts reports the available faces, not the sizes of one.
std::set<std::string> JapaneseFaces() {
    std::set<std::string> faces;
    HDC dc = GetDC(0);
    EnumFonts(dc, nullptr, CollectFace, (LPARAM)&faces);
    ReleaseDC(0, dc);
    return faces;
}
// A vector keeps the platform's order and any repeats, so comparing it with the list checks the
// order as well.
std::vector<std::string> SizesOf(const char* face) {
    std::vector<std::string> sizes;
    HDC dc = GetDC(0);
    EnumFonts(dc, face, CollectSize, (LPARAM)&sizes);
    ReleaseDC(0, dc);
    return sizes;
}

class FontDialog : public DialogTest {
  protected:
    // The default "(none)" tells a key or file that is not there from a key with an empty value.
    std::string OwnValue(const char* key) {
        char value[PATH_SIZE];
        GetPrivateProfileString("Nuv Font", key, "(none)", value, sizeof value, kOwnProfile);
        return value;
    }
    // The dialog shown for the window font by DialogBox, as the menu does; what DialogBox returned.
    int RunFontDialog(const std::vector<std::function<void()>>& steps) {
        int result = 0;
        RunWith(
            [&] {
                // This call bypasses the menu command, so the target has to be set by hand before
                // the dialog opens.
                AppState.fontDialogTarget = 702;
                result = DialogBox(AppState.hInstance, "DLG_FONT", clock, FONTPROC);
            },
            steps);
        return result;
    }
    // The size refused: message 13 over the dialog, which stays open as it was.
    void ExpectRefused(const std::string& typed) {
        // The first check must stop the helper, because the lines after it read the first message
        // box.
        ASSERT_EQ(harness::MessageBoxes().size(), 1u) << typed;
        const auto& box = harness::MessageBoxes()[0];
        EXPECT_EQ(box.text, kSizeMessage);
        EXPECT_EQ(box.owner, dialog);
        EXPECT_EQ(box.style & MB_ICONMASK, (UINT)MB_ICONEXCLAMATION);
        EXPECT_EQ(harness::Beeps(), 1);
        EXPECT_TRUE(Open());
        // The refused text stays in the edit for the user to correct.
        EXPECT_EQ(Text(SIZE), typed);
    }
};

// What one of the two commands must show and where it must save: command 702 uses FACENAME and
// HEIGHT, 703 the same keys with a 1 at the end.
struct Target {
    int command;
    const char* face;
    int height;
    const char* caption;
    const char* faceKey;
    const char* heightKey;
};

class FontDialogTarget : public FontDialog, public ::testing::WithParamInterface<Target> {};

// The icon font is set apart from the window font so that each opening shows its own.
TEST_P(FontDialogTarget, OpensWithItsFontFacesAndSizes) {
    WriteSuiteProfile("[Nuv DefView]\r\nSMART=no\r\n[Nuv Font]\r\nFACENAME=System\r\nHEIGHT=16\r\n"
                      "FACENAME1=IPAゴシック\r\nHEIGHT1=12\r\n");
    const Target& t = GetParam();
    Run(t.command, {[&] {
            EXPECT_EQ(Text(0), t.caption);
            EXPECT_EQ(Text(FACE), t.face);
            char size[8];
            snprintf(size, sizeof size, "%4d", t.height);
            EXPECT_EQ(Text(SIZE), size);
            // Sorted without regard to case, Japanese faces only, each once
            std::vector<std::string> faces = ListItems(FACES);
            // Strictly less, so this proves the order and also that no face appears twice, even in
            // different case.
            for (size_t i = 1; i < faces.size(); ++i)
                EXPECT_LT(lstrcmpi(faces[i - 1].c_str(), faces[i].c_str()), 0);
            // The order was checked above; as sets the two sides show that no face is missing and
            // none is extra.
            EXPECT_EQ(std::set<std::string>(faces.begin(), faces.end()), JapaneseFaces());
            EXPECT_EQ(ListItems(SIZES), SizesOf(t.face));
            EXPECT_EQ(ListSelection(FACES), t.face);
            EXPECT_EQ(ListSelection(SIZES), size);
            EXPECT_FALSE(Checked(DEFAULT));
            EXPECT_FALSE(Checked(SAVE));
            std::string png =
                std::string(MIREVO_BINARY_DIR "/dialog-font-") + std::to_string(t.command) + ".png";
            EXPECT_TRUE(harness::SnapshotWindow(dialog, png.c_str()));
            // Leaving by Cancel lets the checks after the dialog show that opening alone changes
            // neither font.
            ClickItem(IDCANCEL);
        }});
    EXPECT_STREQ(AppState.faceFont.lfFaceName, "System") << "Cancel changes nothing";
    EXPECT_STREQ(AppState.iconFont.lfFaceName, kGothic);
}

// Save after the own-profile check: the suite profile copied, then the target's keys.
TEST_P(FontDialogTarget, SaveWritesTheKeysOnceTheOwnProfileExists) {
    const Target& t = GetParam();
    // The own profile does not exist yet, so saving asks whether to create it; this answer lets
    // the save go on.
    harness::AnswerMessageBoxes({IDYES});
    Run(t.command, {[&] {
            ClickListEntry(FACES, IndexOf(FACES, kGothic));
            TypeSize("18");
            ClickItem(SAVE);
            ClickItem(IDOK);
        }});
    ASSERT_EQ(harness::MessageBoxes().size(), 1u);
    EXPECT_EQ(harness::MessageBoxes()[0].text,
              "初期化ファイル c:\\tools\\Mirevo.ini が見つからないわ。\r新規作成していいかしら？");
    EXPECT_EQ(harness::MessageBoxes()[0].owner, dialog);
    std::string own = Slurp(kOwnProfile);
    // The section at the very start comes from the suite's profile. Finding it there shows that
    // the file was copied before the font keys were written.
    EXPECT_EQ(own.find("[Nuv Directory]"), 0u) << own;
    EXPECT_EQ(OwnValue(t.faceKey), kGothic);
    EXPECT_EQ(OwnValue(t.heightKey), "18");
    // The command decides which of the two fonts in AppState must have taken the new face.
    const LOGFONT& font = t.command == 703 ? AppState.iconFont : AppState.faceFont;
    EXPECT_STREQ(font.lfFaceName, kGothic);
}

INSTANTIATE_TEST_SUITE_P(
    , FontDialogTarget,
    ::testing::Values(Target{702, "System", 16, "フォント設定", "FACENAME", "HEIGHT"},
                      Target{703, "IPAゴシック", 12, "アイコンフォント設定", "FACENAME1",
                             "HEIGHT1"}),
    [](const auto& test) { return test.param.command == 702 ? "WindowFont" : "IconFont"; });

// The own-profile check says no (declined, or the suite profile cannot be copied): nothing is
// written, and the clock takes the new font all the same.
struct Refusal {
    const char* name;
    bool suiteProfile;
    std::vector<int> answers;
    const char* lastMessage;
};

class FontDialogNotSaved : public FontDialog, public ::testing::WithParamInterface<Refusal> {};

TEST_P(FontDialogNotSaved, FontAppliesNothingWritten) {
    const Refusal& r = GetParam();
    // With the source file gone, a yes to creating the own profile leads to a failed copy and a
    // second message.
    if (!r.suiteProfile) std::remove(Host("c:\\windows\\nuvwin.ini").c_str());
    // Declining takes one answer; the failed copy takes two, IDYES for the question and IDOK for
    // the error message.
    for (int answer : r.answers)
        harness::AnswerMessageBoxes({answer});
    Run(702, {[&] {
            ClickListEntry(FACES, IndexOf(FACES, kGothic));
            TypeSize("20");
            harness::Key('S', harness::kAlt);
            harness::Key(VK_RETURN);
        }});
    ASSERT_EQ(harness::MessageBoxes().size(), r.answers.size());
    // The prefix alone is compared, since the message may go on after the part listed in the case.
    EXPECT_EQ(harness::MessageBoxes().back().text.substr(0, strlen(r.lastMessage)), r.lastMessage);
    EXPECT_FALSE(std::ifstream(Host(kOwnProfile)).good());
    // The font is applied although saving was refused: the two outcomes are independent.
    EXPECT_STREQ(AppState.faceFont.lfFaceName, kGothic);
    EXPECT_EQ(AppState.faceFont.lfHeight, 20);
}

INSTANTIATE_TEST_SUITE_P(
    , FontDialogNotSaved,
    ::testing::Values(
        Refusal{
            "Declined", true, {IDNO}, "初期化ファイル c:\\tools\\Mirevo.ini が見つからないわ。"},
        Refusal{"CopyFails",
                false,
                {IDYES, IDOK},
                "初期化ファイル c:\\tools\\Mirevo.ini が作成できないわ。\r標準初期化ファイル"}),
    CaseName());

// saved is the text expected in the profile, which can differ from what was typed: "  14" is
// stored as "14".
struct SizeCase {
    const char* typed;
    const char* saved; // null: refused
};

class FontDialogSize : public FontDialog, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(FontDialogSize, AcceptedFrom6To500) {
    const SizeCase& c = GetParam();
    // One box appears either way. An accepted size meets the question about the own profile, a
    // refused one the size message.
    harness::AnswerMessageBoxes({c.saved ? IDYES : IDOK});
    std::vector<std::function<void()>> steps = {[&] {
        TypeSize(c.typed);
        harness::Key('S', harness::kAlt);
        harness::Key(VK_RETURN);
    }};
    // A refused size leaves the dialog open, so a second step checks it and closes it with Esc.
    // For an accepted size that step must not exist, because the dialog closes before it could run
    // and Run would fail.
    if (!c.saved)
        steps.push_back([&] {
            ExpectRefused(c.typed);
            harness::Key(VK_ESCAPE);
        });
    Run(702, steps);
    // A refused size must leave no trace in the profile, hence "(none)".
    EXPECT_EQ(OwnValue("HEIGHT"), c.saved ? c.saved : "(none)");
}

// 6 and 500 are the outermost accepted values, 5 and 501 the nearest refused ones.
INSTANTIATE_TEST_SUITE_P(, FontDialogSize,
                         ::testing::Values(SizeCase{"6", "6"}, SizeCase{"500", "500"},
                                           SizeCase{"  14", "14"}, SizeCase{"14", "14"},
                                           SizeCase{"5", nullptr}, SizeCase{"501", nullptr},
                                           SizeCase{"0", nullptr}, SizeCase{"abc", nullptr}));

TEST_F(FontDialog, DefaultAcceptsAnyTypedSizeAsSystem14) {
    // Starting from another face means that System can come from the Default box and not from the
    // earlier setting.
    WriteSuiteProfile("[Nuv DefView]\r\nSMART=no\r\n[Nuv Font]\r\nFACENAME=IPAゴシック\r\n");
    harness::AnswerMessageBoxes({IDYES});
    Run(702, {[&] {
            // 999 is outside the accepted range, so it would be refused if Default did not
            // override it.
            TypeSize("999");
            harness::Key('D', harness::kAlt);
            harness::Key('S', harness::kAlt);
            harness::Key(VK_RETURN);
        }});
    // A size message would have been a second box.
    EXPECT_EQ(harness::MessageBoxes().size(), 1u) << "only the own-profile question";
    EXPECT_EQ(OwnValue("FACENAME"), "System");
    EXPECT_EQ(OwnValue("HEIGHT"), "14");
    EXPECT_STREQ(AppState.faceFont.lfFaceName, "System");
}

TEST_F(FontDialog, ChoosingFromAListUnticksDefaultTypingDoesNot) {
    Run(702, {[&] {
                  ClickItem(DEFAULT);
                  TypeSize("12");
              },
              [&] {
                  EXPECT_TRUE(Checked(DEFAULT)) << "typing";
                  ClickListEntry(SIZES, 0);
              },
              [&] {
                  EXPECT_FALSE(Checked(DEFAULT)) << "a size chosen";
                  EXPECT_EQ(Text(SIZE), ListItems(SIZES)[0]) << "with its leading blanks";
                  // Ticked once more, so that the face chosen next has something to untick.
                  ClickItem(DEFAULT);
                  ClickListEntry(FACES, IndexOf(FACES, kGothic));
              },
              [&] {
                  EXPECT_FALSE(Checked(DEFAULT)) << "a face chosen";
                  EXPECT_EQ(Text(FACE), kGothic);
                  EXPECT_EQ(ListItems(SIZES), SizesOf(kGothic));
                  harness::Key(VK_ESCAPE);
              }});
    EXPECT_STREQ(AppState.faceFont.lfFaceName, "System") << "Esc is Cancel";
}

// The list entries carry leading blanks: "14" typed is not found among "  14" and the like.
TEST_F(FontDialog, TypedSizeIsNotFoundAgainAfterAnotherFace) {
    Run(702, {[&] {
                  TypeSize("14");
                  ClickListEntry(FACES, IndexOf(FACES, kGothic));
              },
              [&] {
                  // The edit holds "14" and the list "  14"; compared as text they differ, so
                  // refilling the sizes selects nothing.
                  EXPECT_EQ(ListSelection(SIZES), "");
                  EXPECT_EQ(Text(SIZE), "14");
                  // Picking the entry copies it with its blanks into the edit, and that form can
                  // be found again when the next face fills the list.
                  ClickListEntry(SIZES, IndexOf(SIZES, "  14"));
              },
              [&] { ClickListEntry(FACES, IndexOf(FACES, "System")); },
              [&] {
                  EXPECT_EQ(ListSelection(SIZES), "  14") << "the chosen form is found";
                  harness::Key(VK_ESCAPE);
              }});
}

// A double click is OK, with OK's size check.
TEST_F(FontDialog, DoubleClickIsOk) {
    harness::AnswerMessageBoxes({IDOK});
    int result = RunFontDialog({[&] {
                                    TypeSize("5");
                                    // The double click is on a face, yet the size is still
                                    // checked: 5 is refused and the dialog stays open.
                                    ClickListEntry(FACES, IndexOf(FACES, kGothic), true);
                                },
                                [&] {
                                    ExpectRefused("5");
                                    ClickListEntry(SIZES, IndexOf(SIZES, "  20"), true);
                                }});
    // DialogBox returns 1, the value of IDOK, just as it does when the button is used.
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(AppState.faceFont.lfFaceName, kGothic);
    EXPECT_EQ(AppState.faceFont.lfHeight, 20);
}

// Vertical-writing faces (an at-sign first) and faces of other character sets stay out.
TEST_F(FontDialog, FaceListTakesJapaneseHorizontalFacesOnly) {
    Run(702, {[&] {
            HWND list = Item(FACES);
            // Emptied so that the list holds nothing but what the four made-up fonts below add.
            SendMessage(list, LB_RESETCONTENT, 0, 0);
            struct {
                const char* face;
                BYTE charset;
            } fonts[] = {{"IPAゴシック", SHIFTJIS_CHARSET},
                         {"@IPAゴシック", SHIFTJIS_CHARSET},
                         {"Latin", ANSI_CHARSET},
                         {"Shinonome Gothic", SHIFTJIS_CHARSET}};
            for (const auto& f : fonts) {
                LOGFONT lf{};
                lstrcpy(lf.lfFaceName, f.face);
                lf.lfCharSet = f.charset;
                // The callback finds its list box in the low word of its last argument. It must
                // return 1 for rejected fonts too, or the enumeration would stop at the first of
                // them.
                EXPECT_EQ(FACENAMEPROC(&lf, nullptr, 0, MAKELONG(list, 0)), 1);
            }
            EXPECT_EQ(ListItems(FACES), (std::vector<std::string>{kGothic, "Shinonome Gothic"}));
            harness::Key(VK_ESCAPE);
        }});
}

// The typed size is saved; the clock then holds the height the face really has, which the next
// opening shows and finds in the list.
TEST_F(FontDialog, NextOpeningShowsTheRealisedHeight) {
    harness::AnswerMessageBoxes({IDYES});
    Run(702, {[&] {
            TypeSize("13");
            harness::Key('S', harness::kAlt);
            harness::Key(VK_RETURN);
        }});
    EXPECT_EQ(OwnValue("HEIGHT"), "13");
    // The face has no height of 13, so the font in use ends up at 12 or 14 while the profile keeps
    // the 13 that was typed. Which neighbour is chosen is left open.
    int realised = AppState.faceFont.lfHeight;
    EXPECT_TRUE(realised == 12 || realised == 14) << realised;
    char shown[8];
    // Formatted like the list entries, so that the same text serves for the edit and for the
    // selection.
    snprintf(shown, sizeof shown, "%4d", realised);
    Run(702, {[&] {
            EXPECT_EQ(Text(SIZE), shown);
            EXPECT_EQ(ListSelection(SIZES), shown);
            harness::Key(VK_ESCAPE);
        }});
}

TEST_F(FontDialog, FaceWithoutSizesStillTakesATypedSize) {
    // A face name the platform does not know, so neither list has anything to select.
    WriteSuiteProfile("[Nuv DefView]\r\nSMART=no\r\n[Nuv Font]\r\nFACENAME=Nowhere\r\n");
    int result = RunFontDialog({[&] {
        EXPECT_EQ(Text(FACE), "Nowhere");
        EXPECT_TRUE(ListItems(SIZES).empty());
        EXPECT_EQ(ListSelection(FACES), "");
        TypeSize("30");
        harness::Key(VK_RETURN);
    }});
    EXPECT_EQ(result, 1);
    EXPECT_STREQ(AppState.faceFont.lfFaceName, "Nowhere");
    // There is no size list to choose from, and the typed 30 is kept as it is.
    EXPECT_EQ(AppState.faceFont.lfHeight, 30);
}

// The keyboard alone: Tab in template order, arrows in the lists, Space on a box, Enter on the
// focused push button.
TEST_F(FontDialog, KeyboardWalk) {
    int result = RunFontDialog({[&] {
                                    // The focus starts on the size edit, and the Tabs below count
                                    // from there.
                                    EXPECT_EQ(GetFocus(), Item(SIZE));
                                    harness::Key(VK_TAB);
                                    harness::Key(VK_DOWN);
                                },
                                [&] {
                                    EXPECT_EQ(GetFocus(), Item(SIZES));
                                    EXPECT_EQ(Text(SIZE), "  16") << "the size after 14";
                                    harness::Key(VK_TAB);
                                    harness::Key(VK_UP);
                                },
                                [&] {
                                    EXPECT_EQ(GetFocus(), Item(FACES));
                                    // Needs at least one face sorted before System; with System
                                    // first in the list the index would be -1.
                                    std::string before =
                                        ListItems(FACES)[IndexOf(FACES, "System") - 1];
                                    EXPECT_EQ(Text(FACE), before) << "the face before System";
                                    // Moving by arrow key must refill the sizes just as a click on
                                    // a face does.
                                    EXPECT_EQ(ListItems(SIZES), SizesOf(before.c_str()));
                                    harness::Key(VK_TAB);
                                    harness::Key(VK_SPACE);
                                },
                                [&] {
                                    EXPECT_EQ(GetFocus(), Item(DEFAULT));
                                    EXPECT_TRUE(Checked(DEFAULT));
                                    // Three Tabs lead from the Default box to Cancel.
                                    for (int i = 0; i < 3; ++i)
                                        harness::Key(VK_TAB);
                                },
                                [&] {
                                    EXPECT_EQ(GetFocus(), Item(IDCANCEL));
                                    // Enter presses the push button that has the focus, so this is
                                    // Cancel and not the dialog's usual OK.
                                    harness::Key(VK_RETURN);
                                }});
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_STREQ(AppState.faceFont.lfFaceName, "System");
}

} // namespace
