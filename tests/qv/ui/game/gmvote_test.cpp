// The vote window on the device with the client's real game connection to
// the test game server: each reason button stores its reason and shows its
// description, a refused leech reason falls back to reason 2, a stored
// reason the buttons never write is read as the last one (and never reaches
// the sender's assertion), Vote sends message 200 {name of 32, reason} as
// the server decodes it, Cancel sends nothing; and "vote.bmp".
#include <gtest/gtest.h>

#include <string>

#include "base/rtl/array.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frametip.h"
#include "net/msg/msgconn.h"
#include "qv/char/cli/charclitextmsg.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmvote.h"
#include "qv/ui/uictl.h"
#include "support/screentest.h"
#include "support/testgamesrv.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : unsigned { VOTE_MSG = 200 };

class QvUiGmVote : public ScreenTest {
protected:
    QvUiGmVote() { m_stringsPerFile = 84000; }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[24] = L"Cancel";
        strings[77606] = L"Vote";
        strings[77607] = L"Remove %str1% from the party?";
        const unsigned labels[GM_VOTE_REASONS][2] = {{77608, 77609}, {77610, 77611}, {77613, 77614},
                                                     {77615, 77616}, {77617, 77618}, {83740, 83741}};
        for (unsigned r = 0; r < GM_VOTE_REASONS; ++r) {
            strings[labels[r][0]] = L"Reason " + std::to_wstring(r);
            strings[labels[r][1]] = L"Why " + std::to_wstring(r);
        }
        strings[77612] = L"Not here";
        SetStrings(0, strings);
        PrefInitialize();
        m_net.Connect(m_context->Get(), 1000);
    }
    void TearDown() override {
        if (m_vote && FrameIsValid(m_vote))
            FrameDestroy(m_vote);
        m_net.Disconnect();
        ScreenTest::TearDown();
    }
    void Open(uint32_t leechAllowed, const wchar_t* name = L"Target Name") {
        const CharUiNamedValue record = {leechAllowed, name};
        m_vote = Create("Vote", GmVoteProc, {200, 150, 800, 650}, 0, (void*)&record);
        ASSERT_NE(0u, m_vote);
        Step();
        Step();
    }
    unsigned Child(unsigned id) { return FrameGetChild(m_vote, id); }
    // The reason whose button is checked (GM_VOTE_REASONS when none is).
    unsigned CheckedReason() {
        unsigned found = GM_VOTE_REASONS;
        for (unsigned r = 0; r < GM_VOTE_REASONS; ++r) {
            int checked = 0;
            FrameSendMessage(Child(GmVoteReasonToChild(r)), CTL_BTN_MSG_GET_CHECKED, 0, (uintptr_t)&checked);
            if (checked) {
                EXPECT_EQ(GM_VOTE_REASONS, found) << "two reasons checked";
                found = r;
            }
        }
        return found;
    }
    std::wstring Description() { return MlTextOf(Child(GM_VOTE_CHILD_DESCRIPTION)); }
    bool RunUntilSent(unsigned id) {
        return m_net.m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_net.m_session->flushQueue);
            return m_net.m_server.Has(id);
        });
    }

    GmViewTestWorld m_net;
    unsigned m_vote = 0;
};

}  // namespace

TEST_F(QvUiGmVote, EachReasonButtonStoresItsReasonAndShowsItsDescription) {
    PrefSetValue(PREF_VALUE_VOTE, 0);
    Open(1);
    struct {
        unsigned child, reason;
    } cases[] = {{0, 2}, {1, 1}, {2, 4}, {3, 0}, {4, 5}, {5, 3}};
    for (const auto& c : cases) {
        Click(Child(c.child));
        Step();
        EXPECT_EQ(c.reason, PrefGetValue(PREF_VALUE_VOTE)) << "child " << c.child;
        EXPECT_EQ(c.reason, CheckedReason()) << "child " << c.child;
        EXPECT_EQ(L"Why " + std::to_wstring(c.reason), Description()) << "child " << c.child;
    }
}

TEST_F(QvUiGmVote, RefusedLeechReasonFallsBackToReasonTwo) {
    PrefSetValue(PREF_VALUE_VOTE, GM_VOTE_REASON_LEECH);
    Open(0);
    EXPECT_FALSE(FrameIsEnabled(Child(GmVoteReasonToChild(GM_VOTE_REASON_LEECH))));
    EXPECT_TRUE(FrameHasTip(Child(GmVoteReasonToChild(GM_VOTE_REASON_LEECH))));
    EXPECT_EQ(2u, CheckedReason());
    EXPECT_EQ(L"Why 2", Description());
    Click(Child(GmVoteReasonToChild(GM_VOTE_REASON_LEECH)));     // disabled: nothing changes
    Step();
    EXPECT_EQ((unsigned)GM_VOTE_REASON_LEECH, PrefGetValue(PREF_VALUE_VOTE));
}

TEST_F(QvUiGmVote, VoteSendsNameAndReasonAndCloses) {
    PrefSetValue(PREF_VALUE_VOTE, 1);
    Open(1, L"A Name Much Longer Than Thirty-Two Characters");
    Click(Child(GmVoteReasonToChild(4)));
    Step();
    Click(Child(GM_VOTE_CHILD_VOTE));
    Step();
    EXPECT_FALSE(FrameIsValid(m_vote));
    ASSERT_TRUE(RunUntilSent(VOTE_MSG));
    const TestLoginMsg sent = m_net.m_server.Last(VOTE_MSG);
    EXPECT_EQ(std::wstring(L"A Name Much Longer Than Thirty-"), sent.Text(4));   // 31 and the terminator
    EXPECT_EQ(4u, sent.U32(4 + 2 * GM_VOTE_NAME_CHARS));
    EXPECT_EQ(1u, m_net.m_server.Count(VOTE_MSG));
}

// A stored value above 5 (another client, an edited file) would reach the
// sender's assertion as 6; the window reads it as reason 5 throughout.
TEST_F(QvUiGmVote, StoredReasonOutOfRangeIsReadAsTheLastReason) {
    PrefSetValue(PREF_VALUE_VOTE, 9);
    Open(1);
    EXPECT_EQ(5u, CheckedReason());
    EXPECT_EQ(L"Why 5", Description());
    Click(Child(GM_VOTE_CHILD_VOTE));
    Step();
    ASSERT_TRUE(RunUntilSent(VOTE_MSG));
    EXPECT_EQ(5u, m_net.m_server.Last(VOTE_MSG).U32(4 + 2 * GM_VOTE_NAME_CHARS));
}

TEST_F(QvUiGmVote, CancelSendsNothingAndKeepsTheChosenReason) {
    PrefSetValue(PREF_VALUE_VOTE, 0);
    Open(1);
    Click(Child(GmVoteReasonToChild(5)));
    Step();
    Click(Child(GM_VOTE_CHILD_CANCEL));
    Step();
    EXPECT_FALSE(FrameIsValid(m_vote));
    EXPECT_EQ(5u, PrefGetValue(PREF_VALUE_VOTE));
    for (int i = 0; i < 5; ++i) {
        MsgFlushQueueFlush(m_net.m_session->flushQueue);
        Step();
    }
    EXPECT_FALSE(m_net.m_server.Has(VOTE_MSG));
}

// A record without a name opens a window that cannot send.
TEST_F(QvUiGmVote, MissingNameOpensWithVoteDisabled) {
    Open(1, nullptr);
    EXPECT_FALSE(FrameIsEnabled(Child(GM_VOTE_CHILD_VOTE)));
    Click(Child(GM_VOTE_CHILD_VOTE));
    Step();
    EXPECT_TRUE(FrameIsValid(m_vote));
}

TEST_F(QvUiGmVote, Screenshot) {
    PrefSetValue(PREF_VALUE_VOTE, 1);
    Open(0, L"Aren Fallow");
    FramePushClass(m_vote, UiCtlDlgProc, 0);
    Step();
    const std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "vote.bmp"));
}
