// The redirect popup in the real game view: the server's offer (478)
// makes the game view create child 90 "DlgRedirect"; the party's leader
// (464 {1}) sees text 1224 and the button, whose two presses send game
// message 175 once (decoded on the server); a member who does not lead
// (464 {0}) sees text 1225 and no button.
#include "tests/qv/ui/game/vendor/vnpagetest.h"

#include "qv/party/cli/partycli.h"
#include "qv/ui/game/party/ptredirect.h"

namespace {

class QvUiPartyRedirect : public VnPageScreenTest {
protected:
    void MoreStrings(std::vector<std::wstring>& strings) override {
        strings[1224] = L"Your party may move on. Go now?";
        strings[1225] = L"Your party leader may move the party on.";
        strings[1226] = L"Go";
    }
    // A party message, waited for by its effect.
    void Party(const std::vector<uint32_t>& words, const std::function<bool()>& done) {
        m_server.SendWords(words);
        ASSERT_TRUE(m_session->RunUntil(done)) << "message " << words[0];
        Step();
    }
    static std::wstring Stored(unsigned text) {
        TArray<wchar_t> coded;
        FrameSendMessage(text, CTLTEXT_MSG_GET_STORED, 0, (uintptr_t)&coded);
        return coded.Count() ? std::wstring(coded.Ptr()) : std::wstring();
    }
};

}  // namespace

TEST_F(QvUiPartyRedirect, LeaderSendsOnceMemberSeesNoButton) {
    Party({464, 1}, [] { return PartyCliGetFlagBit7() != 0; });
    Party({478}, [&] { return FrameGetChild(m_view, GM_VIEW_CODE_REDIRECT) != 0; });
    const unsigned popup = FrameGetChild(m_view, GM_VIEW_CODE_REDIRECT);
    ASSERT_NE(0u, popup);
    const unsigned button = FrameGetChild(popup, PT_REDIRECT_CHILD_BUTTON);
    const unsigned text = FrameGetChild(popup, PT_REDIRECT_CHILD_TEXT);
    ASSERT_TRUE(button && text);
    EXPECT_TRUE(FrameIsShown(button));
    EXPECT_EQ(std::wstring(TextEncodeId(PT_REDIRECT_TEXT_LEADER)), Stored(text));
    FrameSendMessage(button, CTL_BTN_MSG_CLICK, 0, 0);
    FrameSendMessage(button, CTL_BTN_MSG_CLICK, 0, 0);
    ASSERT_TRUE(m_session->RunUntil([&] {
        MsgFlushQueueFlush(m_session->flushQueue);
        return m_server.Count(175) >= 1;
    }));
    Step();
    MsgFlushQueueFlush(m_session->flushQueue);
    EXPECT_EQ(1u, m_server.Count(175)) << "the second press finds the request pending";

    // Another offer replaces the popup; a member who does not lead.
    Party({464, 0}, [] { return PartyCliGetFlagBit7() == 0; });
    EXPECT_FALSE(FrameIsShown(button));
    EXPECT_EQ(std::wstring(TextEncodeId(PT_REDIRECT_TEXT_MEMBER)), Stored(text));
    Party({478}, [&] { return FrameGetChild(m_view, GM_VIEW_CODE_REDIRECT) != popup; });
    const unsigned again = FrameGetChild(m_view, GM_VIEW_CODE_REDIRECT);
    ASSERT_NE(0u, again);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(again, PT_REDIRECT_CHILD_BUTTON)));
    EXPECT_EQ(std::wstring(TextEncodeId(PT_REDIRECT_TEXT_MEMBER)), Stored(FrameGetChild(again, PT_REDIRECT_CHILD_TEXT)));
}
