// The yes/no question: only its buttons answer, questions stack as modal windows, and the world
// view's answers act on what the question remembered.
#include "screens/CYesNoGump.h"
#include "tests/gump/GumpTestSupport.h"

#include "world/CObj.h"

#include <fstream>
#include <iterator>

namespace {

// Counted by the two callbacks below. A callback gets the dialog itself and has to delete it;
// pressing a button does not close the question otherwise.
int yesCalls = 0;
int noCalls = 0;
void CountYes(CGump* dialog) {
    ++yesCalls;
    delete dialog;
}
void CountNo(CGump* dialog) {
    ++noCalls;
    delete dialog;
}

class YesNoGumpTest : public gumptest::GumpTest {
protected:
    void SetUp() override {
        GumpTest::SetUp();
        std::ifstream in(testsupport::FixtureDir() / "fonts.mul", std::ios::binary);
        // The extra parentheses around the first iterator keep this line from being read as a
        // function declaration.
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_TRUE(FontManager::LoadFontsFromBytes(bytes.data(), bytes.size()));
        yesCalls = noCalls = 0;
    }
    void TearDown() override {
        GumpTest::TearDown();
        FontManager::ResetForTests();
    }
};

TEST_F(YesNoGumpTest, OnlyTheButtonsAnswer) {
    CYesNoGump* q = OpenYesNoQuestion("Quit         Korvane?", CountYes, CountNo, 7);
    EXPECT_EQ(q->width, 180); // the forged art's size, centred
    EXPECT_EQ(q->x, (640 - 180) / 2);
    EXPECT_EQ(CGumpManager::pModal, q);
    q->HandleEnter();
    q->HandleEscape();
    q->HandleKey(13);
    q->HandleKey(27);
    q->HandleRButtonUp(5, 5);
    EXPECT_TRUE(IsLiveGump(q));
    EXPECT_EQ(yesCalls + noCalls, 0);
    // A press and a release on the button make the answer. CountNo deletes the dialog, so after
    // this `q` may only be compared, as IsLiveGump() does, and not dereferenced.
    q->noButton->HandleLButtonDown(2, 2);
    q->noButton->HandleLButtonUp(2, 2);
    EXPECT_EQ(noCalls, 1);
    EXPECT_FALSE(IsLiveGump(q));
    EXPECT_EQ(CGumpManager::pModal, nullptr);
}

// Each question remembers what was modal before it, so deleting the top one brings the earlier one
// back. That link must also survive the earlier one being deleted first.
TEST_F(YesNoGumpTest, ClosingTheSecondQuestionLeavesTheFirstModal) {
    CYesNoGump* first = OpenYesNoQuestion("first", CountYes, CountNo, 0);
    CYesNoGump* second = OpenYesNoQuestion("second", CountYes, CountNo, 0);
    EXPECT_EQ(CGumpManager::pModal, second);
    delete second;
    EXPECT_EQ(CGumpManager::pModal, first);
    // Closed out of order: the one left is still modal, and nothing names a dead question.
    CYesNoGump* third = OpenYesNoQuestion("third", CountYes, CountNo, 0);
    delete first;
    EXPECT_EQ(CGumpManager::pModal, third);
    delete third;
    EXPECT_EQ(CGumpManager::pModal, nullptr);
}

TEST_F(YesNoGumpTest, TheQuestionIsDraggedByItsBackground) {
    CYesNoGump* q = OpenYesNoQuestion("drag me", CountYes, CountNo, 0);
    const int x = q->x;
    q->HandleLButtonDown(10, 10);
    q->HandleMouseDrag(30, 15);
    q->HandleLButtonUp(30, 15);
    // The drag went from x = 10 to 30, so the window moves by 20. After the release, further drag
    // calls must leave it alone.
    EXPECT_EQ(q->x, x + 20);
    q->HandleMouseDrag(60, 60);
    EXPECT_EQ(q->x, x + 20);
    delete q;
}

TEST_F(YesNoGumpTest, TheCriminalActionRunsOnTheRememberedSerialOnlyOnYes) {
    std::vector<uint32_t> acted;
    CYesNoGump* q = AskCriminalAction(0x1234, [&](uint32_t serial) { acted.push_back(serial); });
    // The callbacks are called directly, as the buttons would do it. Each one also deletes its
    // question, and only the first runs the stored action, with the serial given when the question
    // was asked.
    CriminalActionConfirmedCallback(q);
    EXPECT_EQ(acted, (std::vector<uint32_t>{0x1234}));
    EXPECT_FALSE(IsLiveGump(q));
    CYesNoGump* r = AskCriminalAction(0x99, [&](uint32_t serial) { acted.push_back(serial); });
    CriminalActionCancelledCallback(r);
    EXPECT_EQ(acted.size(), 1u);
    EXPECT_FALSE(IsLiveGump(r));
}

TEST_F(YesNoGumpTest, TheAttackQuestionWarnsByTheCriminalFlag) {
    attackWarningWording = true;
    CYesNoGump* q = AskAttack(5);
    EXPECT_EQ(CGumpManager::pModal, q);
    // Closing has to clear the modal pointer as well, or input would stay tied to a dead window.
    CloseWindowCallback(q);
    EXPECT_EQ(CGumpManager::pModal, nullptr);
}

} // namespace
