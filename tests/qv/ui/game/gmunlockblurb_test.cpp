// Unlock notices in a real frame queue: the display time from the decoded
// description (never under 6 s), the start only when both the queue's
// activation and the decoded description have come (whichever is last),
// the chat line at each start, the fade-out at the timer with the next
// notice following, a skill id beyond the table shown without an image
// (logged), a left double click taking a notice away at once, and a hero
// notice showing the figure composed from its model file.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/frame/framecontent.h"
#include "engine/text/text.h"
#include "qv/account/cli/acctcli.h"
#include "qv/char/cli/charclivalue.h"
#include "qv/comm/commcli.h"
#include "qv/const/constmission.h"
#include "qv/const/constskill.h"
#include "qv/ui/game/gmunlockblurb.h"
#include "qv/const/constchar.h"
#include "qv/ui/game/gmdoll.h"
#include "qv/ui/uiframequeue.h"
#include "support/screentest.h"
#include "support/testsupport.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

std::vector<unsigned> s_chatTypes;

int ChatProbeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == COMM_MSG_CHAT_OUTPUT) {
        if (const CommChatOutput* out = reinterpret_cast<const CommChatOutput*>(param1))
            s_chatTypes.push_back(out->commType);
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

const unsigned MISSION_A = 1, MISSION_B = 2, HERO = 1;
const unsigned HERO_TEXTURE = 0x7611, HERO_MODEL = 0x7612;

class QvUiGmUnlock : public ScreenTest {
protected:
    QvUiGmUnlock() {
        m_stringsPerFile = 60000;
        for (unsigned mission : {MISSION_A, MISSION_B})
            for (unsigned id : {ConstMissionGet(mission)->nameTextId, ConstMissionGet(mission)->descriptionTextId})
                if (id >= m_stringsPerFile)
                    m_stringsPerFile = id + 1;
        for (unsigned id : {ConstHeroGet(HERO)->textIds[0], ConstHeroGet(HERO)->textIds[1], 55786u})
            if (id >= m_stringsPerFile)
                m_stringsPerFile = id + 1;
    }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        const ConstMission* a = ConstMissionGet(MISSION_A);
        const ConstMission* b = ConstMissionGet(MISSION_B);
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[1154] = L"New item";
        strings[1155] = L"New mission";
        strings[1156] = L"New skill";
        strings[1157] = L"Item unlocked: %str1%";
        strings[1158] = L"Mission unlocked: %str1%";
        strings[1159] = L"Skill unlocked: %str1%";
        strings[a->nameTextId] = L"The Long Road";
        strings[a->descriptionTextId] = std::wstring(100, L'a');     // 8.5 s
        strings[b->nameTextId] = L"The Short Road";
        strings[b->descriptionTextId] = L"Brief.";                    // 6 s
        strings[50] = L"A shield";
        strings[55785] = L"New hero";
        strings[55786] = L"Hero unlocked: %str1%";
        strings[ConstHeroGet(HERO)->textIds[0]] = L"Tahlen";
        strings[ConstHeroGet(HERO)->textIds[1]] = L"A ranger of the northern marches.";
        SetStrings(0, strings);
        s_chatTypes.clear();
        const unsigned probe = Create("probe", ChatProbeProc, {0, 0, 1, 1});
        FrameRegisterMessage(probe, COMM_MSG_CHAT_OUTPUT);
        m_queue = Create("queue", UiFrameQueueProc, {300, 300, 700, 500}, UI_FRAME_QUEUE_STYLE_AUTO_DESTROY,
                         &m_queueParam);
        ASSERT_NE(0u, m_queue);
    }
    void TearDown() override {
        if (FrameIsValid(m_queue))
            FrameDestroy(m_queue);
        ScreenTest::TearDown();
    }
    unsigned Enqueue(uint32_t type, const void* data) {
        GmUnlock unlock = {type, data};
        return UiFrameQueueEnqueue(m_queue, 0, 0, GmUnlockBlurbProc, &unlock);
    }
    // Steps `seconds` of frame time in 50 ms steps.
    void Run(float seconds) {
        for (unsigned ms = 0; ms < (unsigned)(seconds * 1000.0f + 0.5f); ms += 50)
            Step(50);
    }

    // Seconds of 50 ms steps until cond holds (at most 30 s).
    float Seconds(const std::function<bool()>& cond) {
        unsigned ms = 0;
        while (!cond() && ms < 30000) {
            Step(50);
            ms += 50;
        }
        return ms / 1000.0f;
    }

    UiFrameQueueParam m_queueParam = {1};
    unsigned m_queue = 0;
};

}  // namespace

TEST_F(QvUiGmUnlock, DisplaySecondsFollowTheDescriptionNeverUnderSix) {
    const struct {
        unsigned chars;
        float seconds;
    } cases[] = {{0, 6.0f}, {66, 6.0f}, {67, 6.025f}, {100, 8.5f}};
    for (const auto& k : cases)
        EXPECT_NEAR(k.seconds, GmUnlockDisplaySeconds(std::wstring(k.chars, L'x').c_str()), 1e-4f) << k.chars;
}

// An item without a description starts at once and stays 6 s + 1 s; the
// chat receives its line at the start.
TEST_F(QvUiGmUnlock, ItemWithoutDescriptionStaysSixSecondsPlusTheFadeIn) {
    const std::wstring name = TextEncodeId(50);
    const AccountUiUnlockSet item = {3, name.c_str(), L"", 0};
    const unsigned notice = Enqueue(GM_UNLOCK_TYPE_ITEM, &item);
    ASSERT_NE(0u, notice);
    Step();
    EXPECT_EQ(notice, UiFrameQueueGetActive());
    ASSERT_EQ(1u, s_chatTypes.size());
    EXPECT_EQ((unsigned)COMM_TYPE_SYSTEM, s_chatTypes[0]);
    EXPECT_EQ((unsigned)GM_UNLOCK_TYPE_ITEM, FrameGetUserData(FrameGetChild(notice, GM_UNLOCK_CHILD_NAME)));
    EXPECT_NE(0u, FrameGetChild(notice, GM_UNLOCK_CHILD_ICON));
    Run(1.2f);
    EXPECT_NEAR(1.0f, FrameGetOpacity(notice), 1e-3f);
    const float shown = 1.216f + Seconds([&] { return UiFrameQueueGetActive() != notice; });
    EXPECT_NEAR(7.0f, shown, 0.11f);
    ASSERT_TRUE(FrameIsValid(notice));
    Run(0.2f);
    EXPECT_LT(FrameGetOpacity(notice), 1.0f);
    Run(1.0f);
    EXPECT_FALSE(FrameIsValid(notice));
    EXPECT_EQ(1u, s_chatTypes.size());
}

// Two mission notices: the second, whose description is decoded while the
// first is shown, waits hidden; it starts when the queue activates it (its
// chat line only then); the first stays 8.5 s + 1 s for its 100 characters.
TEST_F(QvUiGmUnlock, SecondNoticeWaitsAndStartsOnActivation) {
    const CharUiProgressBit a = {MISSION_A, 1}, b = {MISSION_B, 1};
    const unsigned first = Enqueue(GM_UNLOCK_TYPE_MISSION, &a);
    const unsigned second = Enqueue(GM_UNLOCK_TYPE_MISSION, &b);
    ASSERT_TRUE(first && second);
    EXPECT_NE(0u, FrameGetChild(first, GM_UNLOCK_CHILD_MISSION));
    // The first is active at once but waits for its decoded description.
    EXPECT_TRUE(StepUntil([&] { return s_chatTypes.size() == 1; }, 200, 50));
    EXPECT_EQ(first, UiFrameQueueGetActive());
    EXPECT_FALSE(FrameIsShown(second));
    // 100 characters: 8.5 s + 1 s; the second only then, with its line.
    const float firstShown = Seconds([&] { return UiFrameQueueGetActive() != first; });
    EXPECT_NEAR(9.5f, firstShown, 0.11f);
    EXPECT_EQ(second, UiFrameQueueGetActive());
    EXPECT_EQ(2u, s_chatTypes.size());
    EXPECT_TRUE(FrameIsShown(second));
    // Its 6 characters: 6 s + 1 s.
    const float secondShown = Seconds([&] { return UiFrameQueueGetActive() != second; });
    EXPECT_NEAR(7.0f, secondShown, 0.11f);
}

// The skill image asserts on ids beyond its table: such a notice shows
// without an image or name (logged) and for the shortest time.
TEST_F(QvUiGmUnlock, SkillBeyondTheTableShowsNoImage) {
    TestLogLines log;
    const uint32_t record[2] = {SKILLS, 0};
    const unsigned notice = Enqueue(GM_UNLOCK_TYPE_SKILL, record);
    ASSERT_NE(0u, notice);
    Step();
    EXPECT_TRUE(log.Saw(L"not in the skill table"));
    EXPECT_NE(0u, FrameGetChild(notice, GM_UNLOCK_CHILD_SKILL));
    EXPECT_EQ(0u, s_chatTypes.size());      // no name to post
    EXPECT_NEAR(7.0f, 0.016f + Seconds([&] { return UiFrameQueueGetActive() != notice; }), 0.11f);
}

// A single click does nothing; a left double click takes the notice away
// at once and the next one shows.
TEST_F(QvUiGmUnlock, LeftDoubleClickRemovesTheNotice) {
    const std::wstring name = TextEncodeId(50);
    const AccountUiUnlockSet item = {3, name.c_str(), L"", 0};
    const unsigned first = Enqueue(GM_UNLOCK_TYPE_ITEM, &item);
    const unsigned second = Enqueue(GM_UNLOCK_TYPE_ITEM, &item);
    ASSERT_TRUE(first && second);
    Run(1.2f);
    const FramePointF at = CentreOf(first);
    Click(at.x, at.y);
    Step();
    EXPECT_TRUE(FrameIsValid(first));
    MouseDownMsg(WM_RBUTTONDBLCLK, MK_RBUTTON, at.x, at.y);
    MouseUp(1, at.x, at.y);
    Step();
    EXPECT_TRUE(FrameIsValid(first));
    MouseDownMsg(WM_LBUTTONDBLCLK, MK_LBUTTON, at.x, at.y);
    MouseUp(0, at.x, at.y);
    Step();
    EXPECT_FALSE(FrameIsValid(first));
    EXPECT_EQ(second, UiFrameQueueGetActive());
}

// A hero notice composes the figure from the record's model file into its
// doll and starts like any other notice.
TEST_F(QvUiGmUnlock, HeroNoticeShowsTheFigure) {
    ASSERT_TRUE(TestWriteArt(HERO_TEXTURE, 8, 8, [](unsigned, unsigned) { return 0xFF80A0C0u; }));
    ASSERT_TRUE(TestMdlPutArchive(HERO_MODEL, 2, GmViewTestBoxModel(HERO_TEXTURE).Bytes()));
    const AccountUiFlagSet hero = {HERO, 0, HERO_MODEL, 0};
    const unsigned notice = Enqueue(GM_UNLOCK_TYPE_HERO, &hero);
    ASSERT_NE(0u, notice);
    const unsigned doll = FrameGetChild(notice, GM_UNLOCK_CHILD_DOLL);
    ASSERT_NE(0u, doll);
    GmDollCamera camera = {};
    EXPECT_TRUE(StepUntil([&] { return GmDollGetCamera(doll, &camera) && camera.hasModel; }, 200, 50));
    EXPECT_TRUE(StepUntil([&] { return s_chatTypes.size() == 1; }, 200, 50));
    EXPECT_EQ((unsigned)GM_UNLOCK_TYPE_HERO, FrameGetUserData(FrameGetChild(notice, GM_UNLOCK_CHILD_NAME)));
}
