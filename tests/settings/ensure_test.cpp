// The own profile made on request: a whole copy of the suite profile, or nothing at all.
#include <sys/resource.h>

#include <csignal>
#include <set>

#include "settings/profiles.h"
#include "settings_fixture.h"

namespace {

// Checks how EnsureOwnProfile provides the program's own profile. It answers 1 at once if the file
// already has the marker section or is the source itself; otherwise it asks, and on a yes builds a
// copy of the source with the keys of an incomplete own profile carried over. A test plants the
// files, queues the answers in boxAnswers, calls Ensure, and then looks at the result, the boxes
// in shownBoxes and the files left in c:\tools. Each failure must answer 0 and leave the directory
// as it was.
std::string Bytes(size_t count) {
    std::string text = kMarker;
    // Each filler letter depends on its position, so a block that is lost, doubled or out of place
    // shows up in the comparison.
    while (text.size() < count)
        text += (char)('a' + text.size() % 26);
    text.resize(count);
    return text;
}

class EnsureOwnProfileTest : public SettingsTest {
  protected:
    void SetUp() override {
        SettingsTest::SetUp();
        StartInTools();
        lstrcpy(AppState.ownProfile, "c:\\tools\\Mirevo.ini");
    }
    int16_t Ensure(const char* source = "c:\\tools\\NuvWin.ini") {
        return EnsureOwnProfile(0, source);
    }
    // Names every file in c:\tools, each followed by a blank, so that a forgotten temporary file
    // makes the comparison fail. The set sorts them, because a directory iterator gives no fixed
    // order.
    std::string Leftovers() const {
        std::set<std::string> sorted;
        for (const auto& entry : fs::directory_iterator(Host("c:\\tools\\")))
            sorted.insert(entry.path().filename().string());
        std::string names;
        for (const std::string& name : sorted)
            names += name + " ";
        return names;
    }
};

TEST_F(EnsureOwnProfileTest, CompleteOwnProfileAsksNothing) {
    // The marker alone makes a profile complete; no source file exists here, and none is needed.
    Write("c:\\tools\\Mirevo.ini", kMarker);
    EXPECT_EQ(Ensure(), 1);
    EXPECT_TRUE(shownBoxes.empty());
}

TEST_F(EnsureOwnProfileTest, DeclinedWritesNothing) {
    Write("c:\\tools\\NuvWin.ini", Bytes(300));
    boxAnswers.push_back(IDNO);
    EXPECT_EQ(Ensure(), 0);
    ASSERT_EQ(shownBoxes.size(), 1u);
    EXPECT_EQ(shownBoxes[0].style, MB_ICONQUESTION | MB_YESNO);
    EXPECT_FALSE(Exists("c:\\tools\\Mirevo.ini"));
    EXPECT_EQ(Leftovers(), "NuvWin.ini ");
}

TEST_F(EnsureOwnProfileTest, CopiesWholeFilesOfEveryBlockLength) {
    // The sizes lie on, just below and between multiples of 256: 512 is two of them exactly, 255
    // is one byte short of one, and 1000 is 3 * 256 + 232.
    for (size_t size : {512u, 300u, 256u, 255u, 1000u}) {
        // The copy from the previous round has the marker, so if it stayed, Ensure would answer 1
        // without copying. In the first round there is nothing to remove, which is no error.
        fs::remove(Host("c:\\tools\\Mirevo.ini"));
        std::string source = Bytes(size);
        Write("c:\\tools\\NuvWin.ini", source);
        boxAnswers.push_back(IDYES);
        EXPECT_EQ(Ensure(), 1) << size;
        EXPECT_EQ(Read("c:\\tools\\Mirevo.ini"), source) << size;
        EXPECT_EQ(Leftovers(), "Mirevo.ini NuvWin.ini ") << size;
    }
}

TEST_F(EnsureOwnProfileTest, KeysOfAnIncompleteOwnProfileAreCarriedIntoTheCopy) {
    Write("c:\\tools\\NuvWin.ini", std::string(kMarker) +
                                       "[Nuv DefView]\r\nSMART=NO\r\nTimeOnry=no\r\n"
                                       "[Nuv Font]\r\nHEIGHT=20\r\n");
    // Without the marker section this file counts as incomplete. The keys cover the three cases:
    // TimeOnry is in both files, IconCap only here, SMART and HEIGHT only in the source.
    Write("c:\\tools\\Mirevo.ini", "[Nuv DefView]\r\nTimeOnry=yes\r\nIconCap=yes\r\n");
    boxAnswers.push_back(IDYES);
    EXPECT_EQ(Ensure(), 1);
    const char* own = AppState.ownProfile;
    char value[PATH_SIZE];
    EXPECT_TRUE(HasMarkerSection(own));
    GetPrivateProfileString("Nuv DefView", "TimeOnry", "", value, PATH_SIZE, own);
    EXPECT_STREQ(value, "yes"); // the user's switch wins over the suite's
    GetPrivateProfileString("Nuv DefView", "IconCap", "", value, PATH_SIZE, own);
    EXPECT_STREQ(value, "yes");
    GetPrivateProfileString("Nuv DefView", "SMART", "", value, PATH_SIZE, own);
    EXPECT_STREQ(value, "NO");
    GetPrivateProfileString("Nuv Font", "HEIGHT", "", value, PATH_SIZE, own);
    EXPECT_STREQ(value, "20");
    EXPECT_EQ(Leftovers(), "Mirevo.ini NuvWin.ini ");
}

// The two paths differ only in case and still count as one file. The file has no marker, so
// without this check the question would be asked.
TEST_F(EnsureOwnProfileTest, SameFileAnswersOneWithoutCopying) {
    std::string bytes = "[Nuv DefView]\r\nTimeOnry=yes\r\n";
    Write("c:\\tools\\Mirevo.ini", bytes);
    lstrcpy(AppState.ownProfile, "c:\\tools\\mirevo.ini");
    EXPECT_EQ(Ensure("c:\\TOOLS\\MIREVO.INI"), 1);
    EXPECT_TRUE(shownBoxes.empty());
    EXPECT_EQ(Read("c:\\tools\\Mirevo.ini"), bytes);
}

TEST_F(EnsureOwnProfileTest, UnreadableSourceIsMessageTen) {
    boxAnswers.push_back(IDYES);
    // The source is opened only after the question is answered, so box 0 is the question and box 1
    // the error.
    EXPECT_EQ(Ensure("c:\\tools\\missing.ini"), 0);
    ASSERT_EQ(shownBoxes.size(), 2u);
    EXPECT_EQ(shownBoxes[1].style, MB_ICONEXCLAMATION);
    EXPECT_NE(shownBoxes[1].text.find("c:\\tools\\missing.ini"), std::string::npos);
    EXPECT_EQ(Leftovers(), "");
}

TEST_F(EnsureOwnProfileTest, UncreatableTargetIsMessageElevenAndLeavesNothing) {
    Write("c:\\tools\\NuvWin.ini", Bytes(300));
    lstrcpy(AppState.ownProfile, "c:\\nowhere\\Mirevo.ini");
    boxAnswers.push_back(IDYES);
    EXPECT_EQ(Ensure(), 0);
    ASSERT_EQ(shownBoxes.size(), 2u);
    EXPECT_EQ(shownBoxes[1].style, MB_ICONEXCLAMATION);
    EXPECT_NE(shownBoxes[1].text.find("c:\\nowhere\\Mirevo.ini"), std::string::npos);
    // The missing directory is not created for the sake of the copy.
    EXPECT_FALSE(fs::exists(Host("c:\\nowhere")));
}

// A file size limit makes the host cut a write short, as a full disk would.
TEST_F(EnsureOwnProfileTest, AShortWriteIsMessageElevenAndLeavesNoPartialFile) {
    Write("c:\\tools\\NuvWin.ini", Bytes(600));
    Write("c:\\tools\\Mirevo.ini", "[Nuv DefView]\r\nTimeOnry=yes\r\n");
    std::string before = Read("c:\\tools\\Mirevo.ini");
    boxAnswers.push_back(IDYES);
    struct rlimit saved, limit;
    getrlimit(RLIMIT_FSIZE, &saved);
    limit = saved;
    // The copy needs at least 600 bytes, so it cannot be completed under a limit of 300. Only the
    // soft limit is lowered, which lets the process raise it again afterwards.
    limit.rlim_cur = 300;
    // By default SIGXFSZ ends the process; when it is ignored, the write fails with an error that
    // the program can handle.
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    setrlimit(RLIMIT_FSIZE, &limit);
    int16_t result = Ensure();
    // The limit is lifted before any expectation runs, since it applies to every file this process
    // writes, the test's own output included.
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, 0);
    ASSERT_EQ(shownBoxes.size(), 2u);
    EXPECT_EQ(shownBoxes[1].style, MB_ICONEXCLAMATION);
    EXPECT_EQ(Read("c:\\tools\\Mirevo.ini"), before); // the old own profile is untouched
    EXPECT_EQ(Leftovers(), "Mirevo.ini NuvWin.ini ");
}

// The question is open when another instance makes the own profile: under the lock the check
// looks again and takes that file as it is, never copying over it.
const char* kMadeMeanwhile = "[Nuv Directory]\r\nPGM=c:\\other\r\n[Nuv DefView]\r\nSMART=yes\r\n";
// Stands in for the user's answer and for the other instance at once: the file is complete on disk
// before IDYES is returned. It calls RecordMessageBox itself so that the question still appears in
// shownBoxes.
int AnswerAfterAnotherInstanceMadeIt(HWND owner, LPCSTR text, LPCSTR caption, UINT style) {
    std::string host;
    KernelDosToHost("c:\\tools\\Mirevo.ini", &host);
    std::ofstream(host, std::ios::binary) << kMadeMeanwhile;
    RecordMessageBox(owner, text, caption, style);
    return IDYES;
}

TEST_F(EnsureOwnProfileTest, AnOwnProfileMadeMeanwhileIsUsedAsItIs) {
    Write("c:\\tools\\NuvWin.ini", Bytes(300));
    // An incomplete own profile makes the first check fail, so that the question is asked and the
    // hook gets its chance to run.
    Write("c:\\tools\\Mirevo.ini", "[Nuv DefView]\r\nTimeOnry=yes\r\n");
    g_userMessageBoxHook = AnswerAfterAnotherInstanceMadeIt;
    EXPECT_EQ(Ensure(), 1);
    EXPECT_EQ(shownBoxes.size(), 1u); // the question only
    EXPECT_EQ(Read("c:\\tools\\Mirevo.ini"), kMadeMeanwhile);
    EXPECT_EQ(Leftovers(), "Mirevo.ini NuvWin.ini ");
}

// Links planted where a copy was once built, or at any name of the copy's form, are never
// written through.
TEST_F(EnsureOwnProfileTest, APlantedLinkIsNotWrittenThrough) {
    std::string source = Bytes(300);
    Write("c:\\tools\\NuvWin.ini", source);
    Write("c:\\victim.txt", "mine");
    fs::create_symlink(Host("c:\\victim.txt"), Host("c:\\tools\\Mirevo.$$$"));
    boxAnswers.push_back(IDYES);
    EXPECT_EQ(Ensure(), 1);
    EXPECT_EQ(Read("c:\\tools\\Mirevo.ini"), source);
    EXPECT_EQ(Read("c:\\victim.txt"), "mine");
    // The link itself is neither replaced nor removed.
    EXPECT_TRUE(fs::is_symlink(Host("c:\\tools\\Mirevo.$$$")));
}

} // namespace
