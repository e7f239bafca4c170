// In-world texts of a view: posted only while selection is enabled, within
// 5000 units of the eye and at max opacity 2 or more; their records.
#include <gtest/gtest.h>

#include <vector>

#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/const/constskill.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"
#include "tests/qv/agentview/avtest.h"

namespace {

// Checks which in-world texts a view posts and what their records hold. A recorder frame registers
// for the three text messages and copies what reaches it into a shared list, which the tests read
// after calling the view's post methods. The fixture empties that list around each test and sets
// the eye that distances are measured from, so a view's x coordinate is its distance.
struct AvTextHeard {
    unsigned msgId;
    AvTextMessage text;
    AvSpeechMessage speech;
};
std::vector<AvTextHeard> s_avTextHeard;

int AvTextRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    // Both records start zeroed, so the one that does not belong to the message stays all zero.
    AvTextHeard heard = {hdr->msgId, {}, {}};
    // The message id decides which type param1 points to, so it has to be tested before the cast.
    if (hdr->msgId == AV_UI_TEXT_SPEECH)
        heard.speech = *(const AvSpeechMessage*)param1;
    else if (hdr->msgId == AV_UI_TEXT_NUMBER || hdr->msgId == AV_UI_TEXT_PLAIN)
        heard.text = *(const AvTextMessage*)param1;
    else
        return 0;
    s_avTextHeard.push_back(heard);
    return 1;
}

class QvAvText : public ::testing::Test {
protected:
    void SetUp() override {
        // Posting depends on the selection count, which an earlier test may have left unbalanced.
        AvTestResetSelection();
        s_avTextHeard.clear();
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, AvTextRecorder, nullptr, L"AvTextRecorder");
        FrameRegisterMessage(recorder, AV_UI_TEXT_SPEECH);
        FrameRegisterMessage(recorder, AV_UI_TEXT_NUMBER);
        FrameRegisterMessage(recorder, AV_UI_TEXT_PLAIN);
        AgentViewSetCameraPoints({0, 0, 0}, {1, 0, 0});
    }
    void TearDown() override {
        AgentViewSetCameraPoints({0, 0, 0}, {0, 0, 0});
        // A test may have set the hook to one of its own local variables, so it must not outlive
        // that test.
        AgentViewSetSelectHook(nullptr);
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        s_avTextHeard.clear();
    }
    EventTestContext m_context;
    unsigned m_root = 0;
};

}  // namespace

TEST_F(QvAvText, TextsAreDroppedWhenSuppressedFarOrInvisible) {
    // One unit inside the limit of 5000; the view is used without being registered with the
    // manager.
    AvTestView view(6, AGENT_VIEW_TYPE_CHAR, {4999, 0, 0});
    view.PostNumber(1, 2, 3);
    ASSERT_EQ(1u, s_avTextHeard.size());
    // Refers into the list, so it is valid only until the list is cleared below.
    const AvTextMessage& n = s_avTextHeard[0].text;
    EXPECT_EQ(AV_UI_TEXT_NUMBER, s_avTextHeard[0].msgId);
    // The arguments 1, 2, 3 arrive as a, b and c; the fields no argument fills are zero.
    EXPECT_EQ((std::vector<uint32_t>{6, 3, 0, 0, 0, 0, 0, 0, 2, 1}),
              (std::vector<uint32_t>{n.agentId, n.c, (uint32_t)n.text, n.word3, n.word4, n.word5, n.skillId, n.style,
                                     n.b, n.a}));
    s_avTextHeard.clear();
    // Beyond 5000 units of the eye, at max opacity 1, while suppressed.
    view.Place({5001, 0, 0}, 20, 100);
    // Each of the three posts breaks one condition while the other two hold, so a text that got
    // through would show which check failed.
    view.PostNumber(1, 2, 3);
    view.Place({100, 0, 0}, 20, 100);
    view.SetMaxOpacity(1);
    view.PostText(L"x", 1, 2, 3);
    view.SetMaxOpacity(2);
    AgentViewSelectionDisable();
    const uint32_t color = 0xFF102030u;
    view.PostSpeech(1, 77, &color, 4, 5);
    EXPECT_TRUE(s_avTextHeard.empty());
    AgentViewSelectionEnable();
    // The same call as the dropped one: only the selection state differs.
    view.PostSpeech(1, 77, &color, 4, 5);
    ASSERT_EQ(1u, s_avTextHeard.size());
    const AvSpeechMessage& s = s_avTextHeard[0].speech;
    EXPECT_EQ((std::vector<uint32_t>{6, 1, 77, color, 4, 5}),
              (std::vector<uint32_t>{s.agentId, s.kind, (uint32_t)s.text, s.color, s.a, s.b}));
    // Speech without a text asserts.
    AssertCapture capture;
    view.PostSpeech(1, 0, &color, 4, 5);
    EXPECT_TRUE(capture.saw("text"));
}

TEST_F(QvAvText, SkillNamesAndPlainTexts) {
    AvTestView view(6, AGENT_VIEW_TYPE_CHAR, {100, 0, 0});
    int hook;
    AgentViewSetSelectHook(&hook);
    view.PostSkillName(5, 1, 2, 3);
    view.PostText(L"t", 7, 8, 9);
    ASSERT_EQ(2u, s_avTextHeard.size());
    const AvTextMessage& k = s_avTextHeard[0].text;
    // Skill names travel under the number message and are told apart by skillId, here 5.
    EXPECT_EQ(AV_UI_TEXT_NUMBER, s_avTextHeard[0].msgId);
    EXPECT_NE(0u, k.text);                   // the skill's coded name
    EXPECT_EQ((std::vector<uint32_t>{6, 3, 0, 7, 0, 5, 2, 2, 1}),
              (std::vector<uint32_t>{k.agentId, k.c, k.word3, k.word4, k.word5, k.skillId, k.style, k.b, k.a}));
    const AvTextMessage& t = s_avTextHeard[1].text;
    EXPECT_EQ(AV_UI_TEXT_PLAIN, s_avTextHeard[1].msgId);
    // Here 7 and 8 land in word3 and word4, and 9 in c.
    EXPECT_EQ((std::vector<uint32_t>{6, 9, 7, 8, 0, 0, 0, 0, 0}),
              (std::vector<uint32_t>{t.agentId, t.c, t.word3, t.word4, t.word5, t.skillId, t.style, t.b, t.a}));
    // A skill id from past the table is logged and dropped.
    s_avTextHeard.clear();
    TestLogLines log;
    view.PostSkillName(SKILLS, 1, 2, 3);
    EXPECT_TRUE(s_avTextHeard.empty());
    EXPECT_TRUE(log.Saw(L"no such skill"));
}
