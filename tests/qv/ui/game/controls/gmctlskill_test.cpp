// The small skill controls on a frame tree without a device: the stat
// texts and tips of each kind, the card's stat children by skill (none
// without one, no recharge for 0x7FFFFFFF), its tag and its drag that only
// a parent's consent starts, the progress bar's range and fill timeline,
// the capture burst's opacity timeline and its end, the skill tool tip's
// children and text (hints, concise switch), and the focus-releasing edit.
// The frames stand on the screen harness's device, which the skill icons
// need.
#include <gtest/gtest.h>
#include <windows.h>

#include <math.h>

#include <string>
#include <vector>

#include "base/os/win32/osinput.h"
#include "engine/controls/ctlprogress.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framemsg.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/frame/frametip.h"
#include "qv/const/constkey.h"
#include "qv/const/constskill.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/controls/gmctleditfocus.h"
#include "qv/ui/game/controls/gmctlskillcapture.h"
#include "qv/ui/game/controls/gmctlskillcard.h"
#include "qv/ui/game/controls/gmctlskillprogress.h"
#include "qv/ui/game/controls/gmctlskillstat.h"
#include "qv/ui/game/controls/gmskill.h"
#include "qv/ui/game/controls/gmtipskill.h"
#include "support/screentest.h"
#include "support/testsupport.h"
#include "tests/qv/ui/codedrender.h"

namespace {

// The words a text control stores, rendered.
std::string GmCtlTestText(unsigned frameId) {
    TArray<wchar_t> words(64);
    FrameSendMessage(frameId, CTLTEXT_MSG_GET_STORED, 0, (uintptr_t)&words);
    return words.Count() ? Render(words.Ptr()) : std::string();
}

std::string GmCtlTestMlText(unsigned frameId) {
    TArray<wchar_t> words(64);
    FrameSendMessage(frameId, CTL_TEXTML_MSG_GET_CODED_TEXT, 0, (uintptr_t)&words);
    return words.Count() ? Render(words.Ptr()) : std::string();
}

// A parent that answers a card's drag questions.
struct GmCtlTestParent {
    bool allow = false;
    FrameSizeF size = {40, 30};
    std::vector<unsigned> asked;
};
GmCtlTestParent* s_gmCtlTestParent;

int GmCtlTestParentProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_NOTIFY_CHILD && s_gmCtlTestParent) {
        const FrameNotifyRecord* record = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (record->notifyId >= FRAME_NOTIFY_EX)
            s_gmCtlTestParent->asked.push_back(record->notifyId);
        if (record->notifyId == GM_CTL_SKILL_CARD_NOTIFY_DRAG_ALLOW)
            *reinterpret_cast<bool*>(record->param2) = s_gmCtlTestParent->allow;
        else if (record->notifyId == GM_CTL_SKILL_CARD_NOTIFY_DRAG_SIZE)
            *reinterpret_cast<FrameSizeF*>(record->param2) = s_gmCtlTestParent->size;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmCtlTestPlainProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return FrameDefProc(hdr, param1, param2);
}

class QvUiGmCtlSkill : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        PrefInitialize();
        m_concise = PrefGetFlag(GM_SKILL_PREF_FLAG_CONCISE);
        PrefSetFlag(GM_SKILL_PREF_FLAG_CONCISE, 0);
        m_root = m_dialog;
        s_gmCtlTestParent = &m_parent;
        m_savedRemap.resize(KEYS);
        FrameGetKeyRemapTable(KEYS, m_savedRemap.data());
    }
    void TearDown() override {
        s_gmCtlTestParent = nullptr;
        FrameSetKeyRemapTable(KEYS, m_savedRemap.data());
        PrefSetFlag(GM_SKILL_PREF_FLAG_CONCISE, m_concise);
        ScreenTest::TearDown();
    }
    // The stat kind a card's or tip's stat child shows, read back from its
    // text against the stat texts of the skill; -1 without the child.
    int StatKindOf(unsigned parent, unsigned child, unsigned skill) {
        const unsigned stat = FrameGetChild(parent, child);
        if (!stat)
            return -1;
        const std::string text = GmCtlTestText(FrameGetChild(stat, GM_CTL_SKILL_STAT_CHILD_TEXT));
        for (unsigned kind = 0; kind < GM_CTL_SKILL_STAT_TYPES; ++kind)
            if (text == Render(GmCtlSkillStatGetText(skill, kind)))
                return (int)kind;
        return 100;
    }
    unsigned m_root = 0;
    unsigned m_concise = 0;
    GmCtlTestParent m_parent;
    std::vector<unsigned> m_savedRemap;
};

}  // namespace

// Every kind's text, image and tool tip, and one control's children.
TEST_F(QvUiGmCtlSkill, StatKinds) {
    struct {
        unsigned skill, kind;
        const char* text;
        const char* tip;
        unsigned image;
    } cases[] = {
        {3416, 0, "3", "3(10=3)", 8},
        {3416, 1, "4(1=4)", "905(10=4(1=4))", 4},               // 100 adrenaline: 4 strikes
        {3416, 2, "858(10=4(1=5))", "906(10=858(10=4(1=5)))", 5},
        {3417, 3, "4(1=5)", "907(10=4(1=5))", 1},               // energy step 5
        {3416, 4, "858(10=4(1=10))", "73188(10=858(10=4(1=10)))", 7},
        {3417, 5, "1 + 8(7='?')", "910(10=1 + 8(7='?'))", 2},   // a quarter second
        {3417, 6, "4(1=10)", "908(10=4(1=10))", 3},
        {3417, 7, "5(1=1)", "909(10=5(1=1))", 0},
        {3416, 8, "3", "3(10=3)", 6},
        {3416, 9, "4(1=3)", "3(10=4(1=3))", 10},
    };
    for (const auto& k : cases) {
        EXPECT_EQ(k.text, Render(GmCtlSkillStatGetText(k.skill, k.kind))) << k.kind;
        EXPECT_EQ(k.tip, Render(GmCtlSkillStatGetTipText(k.skill, k.kind))) << k.kind;
        EXPECT_EQ(k.image, GmCtlSkillStatGetImage(k.kind)) << k.kind;
    }
    GmCtlSkillStatCreate create = {3416, GM_CTL_SKILL_STAT_ADRENALINE};
    const unsigned stat = FrameCreate(m_root, 0, 1, GmCtlSkillStatProc, &create, nullptr);
    ASSERT_NE(0u, stat);
    EXPECT_NE(0u, FrameGetChild(stat, GM_CTL_SKILL_STAT_CHILD_ICON));
    EXPECT_EQ("4(1=4)", GmCtlTestText(FrameGetChild(stat, GM_CTL_SKILL_STAT_CHILD_TEXT)));
    EXPECT_TRUE(FrameHasTip(stat));
    // A kind past the table (a caller's mistake) shows kind 0, logged.
    TestLogLines log;
    GmCtlSkillStatCreate bad = {3416, 12};
    const unsigned other = FrameCreate(m_root, 0, 2, GmCtlSkillStatProc, &bad, nullptr);
    EXPECT_EQ("3", GmCtlTestText(FrameGetChild(other, GM_CTL_SKILL_STAT_CHILD_TEXT)));
    EXPECT_TRUE(log.Saw(L"stat kind 12 refused"));
}

// Stat children by skill, name, description and tag; none without a skill.
TEST_F(QvUiGmCtlSkill, CardShowsTheSkill) {
    const unsigned card = FrameCreate(m_root, 0, 1, GmCtlSkillCardProc, nullptr, nullptr);
    ASSERT_NE(0u, card);
    const unsigned name = FrameGetChild(card, GM_CTL_SKILL_CARD_CHILD_NAME);
    const unsigned desc = FrameGetChild(card, GM_CTL_SKILL_CARD_CHILD_DESC);
    const unsigned tag = FrameGetChild(card, GM_CTL_SKILL_CARD_CHILD_TAG);
    struct {
        unsigned skill;
        int cost, activation, recharge, other;
    } cases[] = {
        {3416, 1, 5, -1, 4},    // adrenaline, 2 s, recharge 0x7FFFFFFF (none), sacrifice
        {3417, 3, 5, 6, 7},     // energy, a quarter second, 10 s, upkeep
        {3415, -1, -1, -1, -1}, // nothing to show
        {0, -1, -1, -1, -1},
    };
    for (const auto& k : cases) {
        FrameSendMessage(card, GM_CTL_SKILL_CARD_MSG_SET_SKILL, k.skill, 0);
        EXPECT_EQ(k.cost, StatKindOf(card, GM_CTL_SKILL_CARD_CHILD_STAT_COST, k.skill)) << k.skill;
        EXPECT_EQ(k.activation, StatKindOf(card, GM_CTL_SKILL_CARD_CHILD_STAT_ACTIVATION, k.skill)) << k.skill;
        EXPECT_EQ(k.recharge, StatKindOf(card, GM_CTL_SKILL_CARD_CHILD_STAT_RECHARGE, k.skill)) << k.skill;
        EXPECT_EQ(k.other, StatKindOf(card, GM_CTL_SKILL_CARD_CHILD_STAT_OTHER, k.skill)) << k.skill;
        if (k.skill) {
            EXPECT_EQ(std::to_string(ConstSkillGet(k.skill)->nameTextId), GmCtlTestText(name));
            EXPECT_EQ(Render(GmSkillGetDescription(k.skill)), GmCtlTestMlText(desc));
        } else {
            EXPECT_EQ("1", GmCtlTestText(name));
            EXPECT_EQ("1", GmCtlTestMlText(desc));
        }
    }
    // Both costs in one record: energy, logged.
    {
        TestLogLines log;
        FrameSendMessage(card, GM_CTL_SKILL_CARD_MSG_SET_SKILL, 3418, 0);
        EXPECT_EQ(3, StatKindOf(card, GM_CTL_SKILL_CARD_CHILD_STAT_COST, 3418));
        EXPECT_TRUE(log.Saw(L"skill 3418 costs energy and adrenaline"));
    }
    // Tags, and the concise switch redoing the description.
    EXPECT_FALSE(FrameIsShown(tag));
    FrameSendMessage(card, GM_CTL_SKILL_CARD_MSG_SET_FLAGS, GM_CTL_SKILL_CARD_FLAG_TAG_B, 0);
    EXPECT_TRUE(FrameIsShown(tag));
    EXPECT_EQ("904", GmCtlTestText(tag));
    FrameSendMessage(card, GM_CTL_SKILL_CARD_MSG_SET_FLAGS, GM_CTL_SKILL_CARD_FLAG_TAG_A | GM_CTL_SKILL_CARD_FLAG_TAG_B,
                     0);
    EXPECT_EQ("903", GmCtlTestText(tag));
    FrameSendMessage(card, GM_CTL_SKILL_CARD_MSG_SET_FLAGS, 0, 0);
    EXPECT_FALSE(FrameIsShown(tag));
    PrefSetFlag(GM_SKILL_PREF_FLAG_CONCISE, 1);
    EXPECT_EQ(Render(GmSkillGetDescriptionMode(3418, true)), GmCtlTestMlText(desc));
    // A skill id past the table (from a server's list) is no skill.
    TestLogLines log;
    FrameSendMessage(card, GM_CTL_SKILL_CARD_MSG_SET_SKILL, 3433, 0);
    EXPECT_EQ("1", GmCtlTestText(name));
    EXPECT_EQ(0u, FrameGetChild(card, GM_CTL_SKILL_CARD_CHILD_STAT_COST));
    EXPECT_TRUE(log.Saw(L"no skill 3433"));
}

// A press asks the parent (7, a flag that starts false), then lets it
// size the image (6); nothing is dragged unless the parent allows it.
TEST_F(QvUiGmCtlSkill, CardDragsOnlyWhenItsParentAllows) {
    const unsigned parent = FrameCreate(m_root, 0, 1, GmCtlTestParentProc, nullptr, nullptr);
    const unsigned card = FrameCreate(parent, 0, 1, GmCtlSkillCardProc, nullptr, nullptr);
    FrameMouseRecord press = {0, 0, 0.5f, 0.5f, 1, 1, 0};
    FrameSendTop(FrameGetRecord(card), FRAME_MSG_BUTTON_DOWN, (uintptr_t)&press, 0);
    EXPECT_TRUE(m_parent.asked.empty());                        // no skill: no drag
    FrameSendMessage(card, GM_CTL_SKILL_CARD_MSG_SET_SKILL, 3415, 0);
    FrameSendTop(FrameGetRecord(card), FRAME_MSG_BUTTON_DOWN, (uintptr_t)&press, 0);
    EXPECT_EQ((std::vector<unsigned>{7}), m_parent.asked);
    EXPECT_EQ(0u, FrameGetGlobalCounter());
    FrameMouseRecord right = press;
    right.button = 2;
    m_parent.allow = true;
    FrameSendTop(FrameGetRecord(card), FRAME_MSG_BUTTON_DOWN, (uintptr_t)&right, 0);
    EXPECT_EQ((std::vector<unsigned>{7}), m_parent.asked);      // only the first button
    FrameSendTop(FrameGetRecord(card), FRAME_MSG_BUTTON_DOWN, (uintptr_t)&press, 0);
    EXPECT_EQ((std::vector<unsigned>{7, 7, 6}), m_parent.asked);
    EXPECT_EQ(1u, FrameGetGlobalCounter());
    FrameDragCancel();
}

// The bar's range is the start in milliseconds, filled at 1000 per second;
// times the bar cannot hold give an empty bar that does not run.
TEST_F(QvUiGmCtlSkill, ProgressRangeAndTimeline) {
    struct {
        float seconds;
        uint32_t range;
    } ranges[] = {
        {2.5f, 2500}, {0.0001f, 1}, {1.2345f, 1235}, {0.0f, 0}, {-1.0f, 0},
        {NAN, 0},     {INFINITY, 0}, {5e6f, 0xFFFFFFFFu},
    };
    for (const auto& k : ranges)
        EXPECT_EQ(k.range, GmCtlSkillProgressRange(k.seconds)) << k.seconds;
    EXPECT_TRUE(GmCtlSkillProgressIsWide(60, 50));
    EXPECT_FALSE(GmCtlSkillProgressIsWide(59, 50));
    EXPECT_FALSE(GmCtlSkillProgressIsWide(50, 50));

    const unsigned control = FrameCreate(m_root, 0, 1, GmCtlSkillProgressProc, nullptr, nullptr);
    const unsigned bar = FrameGetChild(control, GM_CTL_SKILL_PROGRESS_CHILD_BAR);
    ASSERT_NE(0u, bar);
    EXPECT_NE(0u, FrameGetChild(control, GM_CTL_SKILL_PROGRESS_CHILD_ICON));
    FrameSendMessage(control, GM_CTL_SKILL_PROGRESS_MSG_SET_SKILL, 3416, 0);
    uint32_t skill = 0;
    FrameSendMessage(control, GM_CTL_SKILL_PROGRESS_MSG_GET_SKILL, 0, (uintptr_t)&skill);
    EXPECT_EQ(3416u, skill);
    EXPECT_TRUE(FrameHasTip(FrameGetChild(control, GM_CTL_SKILL_PROGRESS_CHILD_ICON)));

    auto value = [&](unsigned msg) {
        unsigned out = 0;
        FrameSendMessage(bar, msg, 0, (uintptr_t)&out);
        return out;
    };
    auto tick = [&](float seconds) {
        FrameTimeStepRecord step = {seconds, seconds, nullptr};
        FrameSendTop(FrameGetRecord(bar), FRAME_MSG_TICK, (uintptr_t)&step, 0);
    };
    const float start = 2.5f;
    FrameSendMessage(control, GM_CTL_SKILL_PROGRESS_MSG_START, (uintptr_t)&start, 0);
    EXPECT_EQ(2500u, value(CTL_PROGRESS_MSG_GET_MAX));
    EXPECT_EQ(0u, value(CTL_PROGRESS_MSG_GET_CURR));
    tick(1.0f);
    EXPECT_EQ(1000u, value(CTL_PROGRESS_MSG_GET_CURR));
    tick(1.0f);
    EXPECT_EQ(2000u, value(CTL_PROGRESS_MSG_GET_CURR));
    tick(1.0f);
    EXPECT_EQ(2500u, value(CTL_PROGRESS_MSG_GET_CURR));         // full, and it stays
    // Message 71 fills the bar at once; a reset stops it.
    FrameSendMessage(control, GM_CTL_SKILL_PROGRESS_MSG_FLASH_FULL, 0, 0);
    EXPECT_EQ(1u, value(CTL_PROGRESS_MSG_GET_MAX));
    EXPECT_EQ(1u, value(CTL_PROGRESS_MSG_GET_CURR));
    EXPECT_NE(0u, FrameGetChild(control, GM_CTL_SKILL_PROGRESS_CHILD_FLASH_DONE));
    FrameSendMessage(control, GM_CTL_SKILL_PROGRESS_MSG_START, (uintptr_t)&start, 0);
    FrameSendMessage(control, GM_CTL_SKILL_PROGRESS_MSG_RESET, 0, 0);
    tick(1.0f);
    EXPECT_EQ(0u, value(CTL_PROGRESS_MSG_GET_CURR));
    EXPECT_NE(0u, FrameGetChild(control, GM_CTL_SKILL_PROGRESS_CHILD_FLASH_STOP));
    EXPECT_NE(0u, FrameGetChild(control, GM_CTL_SKILL_PROGRESS_CHILD_FLASH_GLOW));

    // A server's start that is not a positive finite time: empty, still.
    TestLogLines log;
    const float bad = NAN;
    FrameSendMessage(control, GM_CTL_SKILL_PROGRESS_MSG_START, (uintptr_t)&bad, 0);
    tick(1.0f);
    EXPECT_EQ(0u, value(CTL_PROGRESS_MSG_GET_CURR));
    EXPECT_TRUE(log.Saw(L"the bar stays empty"));
    // Without the icon style there is no icon and no flash.
    const unsigned bare =
        FrameCreate(m_root, GM_CTL_SKILL_PROGRESS_STYLE_NO_ICON, 2, GmCtlSkillProgressProc, nullptr, nullptr);
    FrameSendMessage(bare, GM_CTL_SKILL_PROGRESS_MSG_FLASH, 0, 0);
    EXPECT_EQ(0u, FrameGetChild(bare, GM_CTL_SKILL_PROGRESS_CHILD_ICON));
    EXPECT_EQ(0u, FrameGetChild(bare, GM_CTL_SKILL_PROGRESS_CHILD_FLASH_DONE));
}

// Opacity 0 at the start, 127 at 0.15 s, 255 from 0.3 to 2.7 s; after 3 s
// of render steps the burst is gone.
TEST_F(QvUiGmCtlSkill, CaptureBurstTimeline) {
    struct {
        float seconds;
        uint32_t alpha;
    } cases[] = {{0, 0}, {0.15f, 127}, {0.3f, 255}, {1.5f, 255}, {2.7f, 255}, {2.85f, 127}, {3.0f, 0}, {4.0f, 0}};
    for (const auto& k : cases)
        EXPECT_EQ(k.alpha, GmCtlSkillCaptureAlpha(k.seconds)) << k.seconds;
    const unsigned burst = FrameCreate(m_root, 0, 1, GmCtlSkillCaptureProc, nullptr, nullptr);
    ASSERT_NE(0u, burst);
    for (int i = 0; i < 29; ++i) {
        FrameRenderRecord step = {0.1f};
        FrameSendTop(FrameGetRecord(burst), FRAME_MSG_RENDER, (uintptr_t)&step, 0);
    }
    EXPECT_TRUE(FrameIsValid(burst));
    FrameRenderRecord last = {0.2f};
    FrameSendTop(FrameGetRecord(burst), FRAME_MSG_RENDER, (uintptr_t)&last, 0);
    FrameReleasePendingIds();
    EXPECT_FALSE(FrameIsValid(burst));
}

// Stats of the tip in their kinds (none for a skill without costs), the
// description by power type with the hero hints naming control 208's key,
// and the concise switch rewriting it.
TEST_F(QvUiGmCtlSkill, ToolTipChildrenAndText) {
    auto children = [&](unsigned tip) {
        std::vector<unsigned> kinds;
        for (unsigned kind = 0; kind < GM_TIP_SKILL_CHILD_STAT_TERM; ++kind)
            if (FrameGetChild(tip, kind))
                kinds.push_back(kind);
        return kinds;
    };
    TipSkillMsgCreate costs = {3416, 0, TipSkillMsgCreate::POWER_GENERAL, 0, 0};
    const unsigned tip = FrameCreate(m_root, 0, 1, GmTipSkillProc, &costs, nullptr);
    EXPECT_EQ((std::vector<unsigned>{1, 4, 5, 9}), children(tip));
    EXPECT_EQ(std::to_string(ConstSkillGet(3416)->nameTextId),
              GmCtlTestMlText(FrameGetChild(tip, GM_TIP_SKILL_CHILD_NAME)));
    const unsigned description = FrameGetChild(tip, GM_TIP_SKILL_CHILD_DESCRIPTION);
    EXPECT_EQ(Render(GmSkillGetDescription(3416)), GmCtlTestMlText(description));
    PrefSetFlag(GM_SKILL_PREF_FLAG_CONCISE, 1);
    EXPECT_EQ(Render(GmSkillGetDescriptionMode(3416, true)), GmCtlTestMlText(description));
    PrefSetFlag(GM_SKILL_PREF_FLAG_CONCISE, 0);
    TipSkillMsgCreate none = {3415, 0, TipSkillMsgCreate::POWER_GENERAL, 0, 0};
    const unsigned bare = FrameCreate(m_root, 0, 2, GmTipSkillProc, &none, nullptr);
    EXPECT_TRUE(children(bare).empty());
    TipSkillMsgCreate upkeep = {3417, 0, TipSkillMsgCreate::POWER_GENERAL, 0, 0};
    EXPECT_EQ((std::vector<unsigned>{3, 5, 6, 7}), children(FrameCreate(m_root, 0, 3, GmTipSkillProc, &upkeep, nullptr)));

    // Texts by power type and hint; the hint names the key bound to
    // control 208, or control 208 itself when none is.
    const std::string atRank15 = Render(GmSkillGetDescriptionAtRank(3414, 15));
    TipSkillMsgCreate given = {3414, 0, TipSkillMsgCreate::POWER_GIVEN_RANK, 0, 15};
    EXPECT_EQ(atRank15, Render(GmTipSkillGetText(&given)));
    TipSkillMsgCreate enable = {3414, TipSkillMsgCreate::FLAG_SHOW_ENABLE_AI_HINT, TipSkillMsgCreate::POWER_GENERAL,
                                0, 0};
    std::vector<unsigned> remap(m_savedRemap);
    for (unsigned& action : remap)
        if (action == GM_TIP_SKILL_HINT_KEY)
            action = 0;
    FrameSetKeyRemapTable(KEYS, remap.data());
    const std::string general = Render(GmSkillGetDescription(3414));
    EXPECT_EQ(general + " + 7 + 56680(10=" + Render(ConstKeyGetDisplayName(208)) + ")",
              Render(GmTipSkillGetText(&enable)));
    remap[30] = GM_TIP_SKILL_HINT_KEY;
    FrameSetKeyRemapTable(KEYS, remap.data());
    TipSkillMsgCreate disable = enable;
    disable.m_tipSkillFlags = TipSkillMsgCreate::FLAG_SHOW_DISABLE_AI_HINT;
    EXPECT_EQ(general + " + 7 + 54515(10=" + Render(ConstKeyGetDisplayName(30)) + ")",
              Render(GmTipSkillGetText(&disable)));
    // A record's skill id past the table: a tip without a skill.
    TestLogLines log;
    TipSkillMsgCreate beyond = {4000, 0, TipSkillMsgCreate::POWER_GENERAL, 0, 0};
    const unsigned empty = FrameCreate(m_root, 0, 4, GmTipSkillProc, &beyond, nullptr);
    EXPECT_EQ("1", GmCtlTestMlText(FrameGetChild(empty, GM_TIP_SKILL_CHILD_NAME)));
    EXPECT_TRUE(children(empty).empty());
    EXPECT_TRUE(log.Saw(L"no skill 4000"));
}

// Notifications 9, 10 and 11 of its own frame take the focus away unless
// the class flag of that notification is set.
TEST_F(QvUiGmCtlSkill, EditReleasesFocus) {
    const unsigned parent = FrameCreate(m_root, 0, 1, GmCtlTestPlainProc, nullptr, nullptr);
    const unsigned edit = FrameCreate(parent, 0, 1, GmCtlTestPlainProc, nullptr, nullptr);
    FramePushClass(edit, GmCtlEditReleaseFocusProc, GM_CTL_EDIT_KEEP_FOCUS_ON_10);
    struct {
        unsigned notification;
        bool kept;
    } cases[] = {{9, false}, {10, true}, {11, false}, {12, true}};
    for (const auto& k : cases) {
        FrameSetFocus(edit);
        ASSERT_EQ(edit, FrameGetFocus());
        FrameNotify(edit, k.notification, 0, 0);
        EXPECT_EQ(k.kept ? edit : 0u, FrameGetFocus()) << k.notification;
    }
}
