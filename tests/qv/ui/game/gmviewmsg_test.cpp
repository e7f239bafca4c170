// The game view's UI messages, broadcast to the real game view under the
// Game frame (the player's character from the test game server): a table
// transcribed from the message list drives one case per message and checks
// its effect (the window row opened, the child made, the chat text posted,
// the request at the server, the preference, the camera mode), or the log
// line of a part that is not built yet.  The window rows open a test
// window (their own windows come later).  Beside the table: values from a
// server that must not reach a table or an assertion (effect kinds, hero
// modes, commanders, pets, friends, guild members, search entries, a
// second trade request while trading), the screen effect's targets, the
// hint box's style and places, the cinematic's hold on speech balloons,
// the credits roll taken once, and names cut before their brackets.
#include <gtest/gtest.h>

#include <math.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/dialog/dlgmsg.h"
#include "net/msg/msgconn.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlload.h"
#include "engine/services/postproc/postprocmanager.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/account/cli/acctcli.h"
#include "qv/agentview/agentmsg.h"
#include "qv/item/cli/itemcli.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charclichallenge.h"
#include "qv/char/cli/charclitextmsg.h"
#include "qv/comm/commcli.h"
#include "qv/friend/friendapi.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/agenttext/atbase.h"
#include "qv/ui/game/agenttext/atmonolog.h"
#include "qv/ui/game/gmagentdialogue.h"
#include "qv/ui/game/gmcam.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmcontext.h"
#include "qv/ui/game/gmviewmsg.h"
#include "qv/ui/game/gmwalk.h"
#include "qv/ui/game/gmperson.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/game/vendor/vnbag.h"
#include "qv/ui/uigame.h"
#include "support/screentest.h"
#include "support/testgamesrv.h"
#include "support/testsupport.h"
#include "tests/qv/agentview/avmaptest.h"
#include "tests/qv/agentview/avtest.h"
#include "tests/qv/char/cli/charclitest.h"
#include "tests/qv/ui/game/gmpromotiontest.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : uint32_t {
    GMM_AGENT = 5,
    GMM_PLAYER = 3,
    GMM_OTHER_AGENT = 7,
    GMM_OTHER_PLAYER = 4,
    GMM_TEAM = 0x6F776E74,
    GMM_START = 1000,
};

// ---- stand-ins ----

// The window rows: each opened window keeps its create parameter and the
// last class message 70 it was sent.
std::map<unsigned, uintptr_t> s_gmmCreated;     // row -> create parameter
std::map<unsigned, uintptr_t> s_gmmMsg70;       // row -> param1
std::vector<unsigned> s_gmmOtherMsgs;           // class messages other than 70

unsigned GmmRow(const FrameMsgHdr* hdr) {
    return FrameGetChildId(hdr->frameId) - GM_VIEW_CODE_FIRST_WINDOW;
}

int GmmWindowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        s_gmmCreated[GmmRow(hdr)] = param1 ? (uintptr_t) * reinterpret_cast<void* const*>(param1) : 0;
        break;
    case 70:
        s_gmmMsg70[GmmRow(hdr)] = param1;
        return 1;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            *query->result = {220, 160};
            return 1;
        }
        break;
    default:
        if (hdr->msgId >= FRAME_MSG_EX)
            s_gmmOtherMsgs.push_back(hdr->msgId);
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// What reached the chat: {channel, coded text}, and the chat lines.
struct GmmChat {
    unsigned channel;
    std::wstring text;
};
std::vector<GmmChat> s_gmmChat;
std::vector<CharUiCodedFromAgent> s_gmmLines;

int GmmListenerProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == COMM_MSG_CHAT_OUTPUT && param1) {
        const CommChatOutput* out = (const CommChatOutput*)param1;
        s_gmmChat.push_back({out->commType, out->codedText ? out->codedText : L""});
        return 0;
    }
    if (hdr->msgId == GM_VIEW_UI_CHAT_LINE && param1) {
        s_gmmLines.push_back(*(const CharUiCodedFromAgent*)param1);
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Whether a coded text is the text id's (with or without parameters).
bool GmmIsText(const std::wstring& coded, unsigned id) {
    std::wstring head = TextEncodeId(id);
    // The id's last word carries no "more" bit when parameters follow it.
    while (!head.empty() && head.back() < WORD_VALUE_BASE)
        head.pop_back();
    return coded.size() >= head.size() && coded.compare(0, head.size() - 1, head, 0, head.size() - 1) == 0;
}

class QvUiGameMsg : public GmViewScreenTest {
protected:
    void BeforeWorld() override {
        m_start = GMM_START;
        m_ground = 0;
        m_world.m_syncTextures = false;
    }
    void BeforeGame() override {
        for (unsigned row = 0; row < DLG_COUNT; ++row)
            DialogSetTestProc(row, GmmWindowProc);
        s_gmmCreated.clear();
        s_gmmMsg70.clear();
        s_gmmOtherMsgs.clear();
        s_gmmChat.clear();
        s_gmmLines.clear();
        GmContextCreate();      // the hero commanders follow the party
    }
    void SetUp() override {
        GmViewScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        m_listener = Create("Listener", GmmListenerProc, {0, 0, 1, 1});
        FrameRegisterMessage(m_listener, COMM_MSG_CHAT_OUTPUT);
        FrameRegisterMessage(m_listener, GM_VIEW_UI_CHAT_LINE);
        EnterCharacter(GMM_AGENT, GMM_PLAYER, L"Viewer", 0, 0);
        ASSERT_FALSE(HasFatalFailure());
        FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
        m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
        ASSERT_NE(0u, m_view);
        FrameBroadcastMessage(GM_VIEW_UI_CAMERA_AGENT, GMM_AGENT, 0);
        Step();
    }
    void AfterGame() override {
        for (unsigned row = 0; row < DLG_COUNT; ++row)
            DialogSetTestProc(row, nullptr);
        GmContextDestroy();
    }

    // A player's character (the first one is the controlled one).
    void EnterCharacter(uint32_t agent, uint32_t player, const wchar_t* name, float x, float y) {
        if (agent == GMM_AGENT)
            Deliver({0xF3, GMM_TEAM});
        EnterAgent(agent, player, x, y, GMM_TEAM);
        if (agent == GMM_AGENT)
            Deliver({0x23, agent, 1});
        DeliverRecord(PlayerRecord(player, agent, name));
        Step();
    }
    uintptr_t Send(unsigned msg, const void* param) {
        FrameBroadcastMessage(msg, (uintptr_t)param, 0);
        return 0;
    }
    unsigned Child(unsigned code) const { return FrameGetChild(m_view, code); }

    unsigned m_listener = 0;
};

}  // namespace

// One case per message of the table: the effect that shows it was handled.
TEST_F(QvUiGameMsg, EveryMessageOfTheTableHasItsEffect) {
    const std::wstring coded = TextEncodeId(1);
    const wchar_t* const TEXT = coded.c_str();
    const uint32_t agentRecord[2] = {0, GMM_AGENT};
    const uint32_t words4[4] = {1, 2, 3, 4};
    const CharUiViewTexts scores = {1, L"", 2, L"", 0};
    const CharUiCompletion completion = {nullptr, 0, nullptr, 0, 0};
    const uint32_t zero4[4] = {0, 0, 0, 0};
    const uint32_t one = 1;
    const CharUiDialogEnd npcText = {1, GMM_AGENT, TEXT};
    const CharUiBitQuery skillPlace = {3, GMM_AGENT, 1};
    const CharUiNamedValue vote = {1, L"Vote"};
    const CommChatOutput error = {7, TEXT};
    const uint32_t heroRemoved[4] = {1, GMM_AGENT, MissionCliGetPlayerId(), 77};
    const uint32_t credits[1] = {1};
    const uint32_t templ0[2] = {0, 0};
    const uint32_t itemOnAgent[2] = {12, GMM_AGENT};
    const uint32_t search[1] = {99};
    const AccountUiUnlockSet unlockItem = {1, L"Item", nullptr, 0};

    enum Effect { ROW, CHILD, LOG, CHAT, CAMERA, PREF, FLAG };
    struct Case {
        unsigned msg;
        const void* param;
        Effect effect;
        unsigned value;             // row, child code, chat text id, camera mode, preference, view flag
        const wchar_t* log;         // LOG: the line
    };
    const Case cases[] = {
        {0x10000028, TEXT, ROW, DLG_ANNOUNCEMENT, nullptr},
        {0x10000029, nullptr, LOG, 0, nullptr},     // no record: nothing at all (below)
        {0x10000040, words4, ROW, DLG_INV_ACCOUNT, nullptr},
        {0x10000041, words4, ROW, DLG_AUTO_TOURN, nullptr},
        {0x10000042, words4, ROW, DLG_FEAT_BOARD, nullptr},
        {0x10000043, nullptr, ROW, DLG_HAIR_STYLE, nullptr},
        {0x10000044, nullptr, ROW, DLG_MERCENARY_ROSTER, nullptr},
        {0x10000052, words4, ROW, DLG_SKILL_CAPTURE, nullptr},
        {0x1000006D, &vote, ROW, DLG_VOTE, nullptr},
        {0x10000075, nullptr, CAMERA, GM_CAM_MODE_CINEMATIC, nullptr},
        {0x1000007E, &error, CHILD, GM_VIEW_CODE_ERROR_TEXT, nullptr},
        {0x1000008B, nullptr, CAMERA, GM_CAM_MODE_DEATH, nullptr},
        {0x10000097, credits, CHILD, GM_VIEW_CODE_CREDITS, nullptr},
        {0x100000A0, TEXT, CHILD, GM_VIEW_CODE_NOTIFY_TEXT, nullptr},
        {0x100000A3, &skillPlace, ROW, DLG_SKILL_PLACE, nullptr},
        {0x100000A4, &npcText, ROW, DLG_NPC_INTERACT, nullptr},
        {0x100000BC, words4, CHILD, GM_VIEW_CODE_UNLOCK_BLURB, nullptr},
        {0x100000BE, &unlockItem, CHILD, GM_VIEW_CODE_UNLOCK_BLURB, nullptr},
        {0x100000E1, words4, LOG, 0, nullptr},      // bag 2 placed: its preference flag below
        {0x100000F2, words4, LOG, 0, L"carries no book"},     // item 1 unknown: no window
        {0x10000107, nullptr, ROW, DLG_INV_UPGRADE, nullptr},
        {0x10000112, zero4, LOG, 0, nullptr},     // no hero of the player: the commanders stay empty
        {0x1000011D, heroRemoved, LOG, 0, L"hero 77 has no commander"},  // via 0x10000197
        {0x10000128, &one, PREF, 73, nullptr},
        {0x1000012D, nullptr, CHILD, GM_VIEW_CODE_REDIRECT, nullptr},
        {0x10000135, search, LOG, 0, L"party search entry 99 unknown"},
        {0x10000144, words4, CHILD, GM_VIEW_CODE_HINT_BOX, nullptr},
        {0x10000150, &completion, CHILD, GM_VIEW_CODE_COMPLETION, nullptr},
        {0x10000158, &scores, CHILD, GM_VIEW_CODE_SCORE_SUMMARY, nullptr},
        {0x10000187, words4, ROW, DLG_AUTO_TOURN, nullptr},
        {0x1000018D, nullptr, ROW, DLG_DECK_BUILDER, nullptr},
        {0x10000190, words4, ROW, DLG_DYE, nullptr},
        {0x10000196, nullptr, ROW, DLG_HELP_GUIDE, nullptr},
        {0x10000197, (const void*)77, LOG, 0, L"hero 77 has no commander"},
        {0x10000198, (const void*)77, LOG, 0, L"hero 77 has no commander"},
        {0x1000019D, itemOnAgent, LOG, 0, nullptr},   // used on the controlled character: message 55 below
        {0x100001A8, nullptr, ROW, DLG_PARTY_SEARCH, nullptr},
        {0x100001AD, agentRecord, LOG, 0, L"unknown, ignored"},
        {0x100001B4, (const void*)9, LOG, 0, L"template window 9 out of range"},
        {0x100001B6, templ0, ROW, DLG_TEMPLATES_LOAD_SKILL, nullptr},
        {0x100001B7, words4, ROW, DLG_TEMPLATES_MANAGE, nullptr},
        {0x100001B8, templ0, ROW, DLG_TEMPLATES_SAVE_SKILL, nullptr},
        {0x100001B9, templ0, ROW, DLG_TEMPLATES_CODE_SKILL, nullptr},
    };
    // A preference flag's change comes from the preferences as (flag, value).
    {
        const unsigned before = GmViewGetFlags() & GM_VIEW_FLAG_CLICK_ONLY_SELECTS;
        const unsigned saved = PrefGetFlag(21);
        PrefSetFlag(21, saved ? 0 : 1);
        Step();
        EXPECT_NE(before, GmViewGetFlags() & GM_VIEW_FLAG_CLICK_ONLY_SELECTS) << "preference flag 21";
        PrefSetFlag(21, saved);
        Step();
    }
    GmPromotionTestFeatures({80});      // the promotion window needs a feature
    const unsigned bagFlag = VnBagPrefFlag(2);
    const unsigned bagShown = PrefGetFlag(bagFlag);
    PrefSetFlag(bagFlag, 0);
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << "message 0x" << k.msg);
        if (k.effect == PREF)
            PrefSetWindowVisible(k.value, true);
        const unsigned flags = GmViewGetFlags();
        TestLogLines log;
        FrameBroadcastMessage(k.msg, (uintptr_t)k.param, 0);
        Step();
        switch (k.effect) {
        case ROW:
            EXPECT_NE(0u, DialogGetFrame(m_view, k.value));
            EXPECT_EQ(1u, s_gmmCreated.count(k.value));
            break;
        case CHILD: EXPECT_NE(0u, Child(k.value)); break;
        case LOG:
            if (k.log) {
                EXPECT_TRUE(log.Saw(k.log));
            }
            break;
        case CHAT: break;
        case CAMERA: EXPECT_NE(0u, GmCamGetModeValue(k.value)); break;
        case PREF: EXPECT_FALSE(PrefGetWindowVisible(k.value)); break;
        case FLAG: EXPECT_NE(flags & k.value, GmViewGetFlags() & k.value); break;
        }
    }
    EXPECT_EQ(1u, PrefGetFlag(bagFlag)) << "the placed bag shows in the inventory";
    PrefSetFlag(bagFlag, bagShown);
    GmPromotionTestFeatures({});
    // Rows that pass the message's record on: the vote record, the feat
    // board's second message, the auto-tournament's class message 70.
    EXPECT_EQ((uintptr_t)&vote, s_gmmCreated[DLG_VOTE]);
    EXPECT_EQ((uintptr_t)words4, s_gmmCreated[DLG_INV_ACCOUNT]);
    EXPECT_EQ((uintptr_t)words4, s_gmmMsg70[DLG_AUTO_TOURN]);
    EXPECT_EQ(GMM_AGENT, GmViewMsgGetNpcAgent());

    // The item used on the controlled character went to the server.
    EXPECT_TRUE(m_session->RunUntil([&] {
        MsgFlushQueueFlush(m_session->flushQueue);
        return m_server.Count(0x37) != 0;
    }));
    EXPECT_EQ(12u, m_server.Last(0x37).U32(4));

    // The ends of what the table started.
    FrameBroadcastMessage(0x10000079, 0, 0);
    FrameBroadcastMessage(0x1000008C, 0, 0);
    Step();
    EXPECT_EQ(0u, GmCamGetModeValue(GM_CAM_MODE_CINEMATIC));
    EXPECT_EQ(0u, GmCamGetModeValue(GM_CAM_MODE_DEATH));
    // The query messages answer into their second parameter.
    uint32_t answer = 7;
    FrameBroadcastMessage(GM_VIEW_UI_ACTIONS_SUPPRESSED, 0, (uintptr_t)&answer);
    EXPECT_EQ(0u, answer);
    answer = 7;
    FrameBroadcastMessage(GM_VIEW_UI_TEMPLATE_OPEN_QUERY, 3, (uintptr_t)&answer);
    EXPECT_EQ(1u, answer);      // index 3 is the skill template load window, opened above
    // 0x100000A2 is registered and does nothing.
    TestLogLines log;
    FrameBroadcastMessage(0x100000A2, 0, 0);
    EXPECT_FALSE(log.Saw(L"GmView"));
}

// Texts to chat: hero AI modes (a mode beyond the three texts refused),
// the NPC speech that goes to the chat log while its queue is hidden in
// the layout, the skill activity echo while a game master has it on.
TEST_F(QvUiGameMsg, TextsGoToTheirChannels) {
    ActiveHero hero = {};
    hero.hero = 3;
    hero.agent = GMM_AGENT;
    hero.aiMode = 2;
    Send(GM_VIEW_UI_HERO_AI_MODE, &hero);
    ASSERT_EQ(1u, s_gmmChat.size());
    EXPECT_EQ(11u, s_gmmChat[0].channel);
    EXPECT_TRUE(GmmIsText(s_gmmChat[0].text, 1643));
    EXPECT_NE(std::wstring::npos, s_gmmChat[0].text.find(TextEncodeId(56361)));
    {
        TestLogLines log;
        hero.aiMode = 3;
        Send(GM_VIEW_UI_HERO_AI_MODE, &hero);
        EXPECT_TRUE(log.Saw(L"hero AI mode 3 out of range"));
        EXPECT_EQ(1u, s_gmmChat.size());
    }

    // The NPC speech: queue 93 for kind 0, hidden in the layout: a chat line
    // of type 11 instead; shown: a dialogue balloon in the queue.
    const std::wstring coded = TextEncodeId(1);
    const CharUiNamedText speech = {GMM_AGENT, L"Speaker", coded.c_str(), 0, 0};
    {
        Send(GM_VIEW_UI_NPC_SPEECH, &speech);
        const unsigned queue = Child(GM_VIEW_CODE_NPC_DIALOGUE2);
        ASSERT_NE(0u, queue);
        const unsigned balloon = FrameGetRelation(queue, FRAME_REL_CHILD_FIRST, 0);
        ASSERT_NE(0u, balloon);
        EXPECT_TRUE(FrameHasClass(balloon, GmAgentDialogueProc));
        FrameDestroy(balloon);
        s_gmmLines.clear();
    }
    ControlSetShown(m_view, GM_VIEW_CODE_NPC_DIALOGUE2, false, SHOW_TYPE_LAYOUT);
    Send(GM_VIEW_UI_NPC_SPEECH, &speech);
    ASSERT_EQ(1u, s_gmmLines.size());
    EXPECT_EQ(11u, s_gmmLines[0].kind);
    EXPECT_EQ(GMM_AGENT, s_gmmLines[0].agent);
    EXPECT_EQ(speech.text, s_gmmLines[0].text);
    // ... which also puts a balloon over the speaker for 3 s.
    Step();
    EXPECT_NE(0u, Child(AGENT_TEXT_RANGE_BALLOON + GMM_AGENT));

    // The echo: unregistered until the command turns it on.
    s_gmmChat.clear();
    const uint32_t echo[2] = {GMM_AGENT, 1};
    Send(GM_VIEW_UI_SKILL_ECHO_FIRST, echo);
    EXPECT_TRUE(s_gmmChat.empty());
    FrameRegisterMessage(m_view, GM_VIEW_UI_SKILL_ECHO_FIRST);
    Send(GM_VIEW_UI_SKILL_ECHO_FIRST, echo);
    ASSERT_EQ(1u, s_gmmChat.size());
    EXPECT_EQ(5u, s_gmmChat[0].channel);
    {
        TestLogLines log;
        const uint32_t badSkill[2] = {GMM_AGENT, 0x1000000};
        Send(GM_VIEW_UI_SKILL_ECHO_FIRST, badSkill);
        EXPECT_TRUE(log.Saw(L"skill 16777216 out of range"));
        EXPECT_EQ(1u, s_gmmChat.size());
    }
}

// Kind 0 at strength 1 and kind 1 at 0.5 (squared: 0.25) ease to their
// rows' targets; a kind past the table is refused; strength 0 fades out.
TEST_F(QvUiGameMsg, ScreenEffectTargets) {
    const bool wasOn = PostProcIsEnabled();
    if (!wasOn)
        PostProcInitialize();
    auto settle = [] {
        for (unsigned i = 0; i < 300; ++i)
            PostProcUpdate(0.02f);
        return PostProcGetOutputs();
    };
    const CharUiScaledValue kind0 = {0, 1.0f};
    Send(GM_VIEW_UI_SCREEN_EFFECT, &kind0);
    PostProcOutputs o = settle();
    EXPECT_NEAR(0.6f, o.pair[0], 0.01f);
    EXPECT_NEAR(1.01f, o.pair[1], 0.005f);
    EXPECT_NEAR(0.75f, o.tint[0], 0.01f);
    EXPECT_NEAR(0x5C / 255.0f, o.colour[1], 0.02f);
    EXPECT_NEAR(1.0f, o.colour[2], 0.02f);
    EXPECT_NEAR(0.015f, o.wave[0], 0.002f);
    EXPECT_NEAR(3.4f, o.wave[1], 0.01f);

    const CharUiScaledValue kind1 = {1, 0.5f};
    Send(GM_VIEW_UI_SCREEN_EFFECT, &kind1);
    o = settle();
    EXPECT_NEAR(0.2f, o.pair[0], 0.01f);
    EXPECT_NEAR(1.005f, o.pair[1], 0.003f);

    {
        TestLogLines log;
        const CharUiScaledValue kind9 = {9, 1.0f};
        Send(GM_VIEW_UI_SCREEN_EFFECT, &kind9);
        EXPECT_TRUE(log.Saw(L"screen effect kind 9 out of range"));
        o = settle();
        EXPECT_NEAR(0.2f, o.pair[0], 0.01f);
    }
    const CharUiScaledValue off = {1, 0.0f};
    Send(GM_VIEW_UI_SCREEN_EFFECT, &off);
    o = settle();
    EXPECT_NEAR(0.0f, o.fade, 0.01f);
    PostProcResetEffects();
    if (!wasOn)
        PostProcShutdown();
}

// Hint box: kind 0 a modal box (style 816) in the middle, the
// others style 800 at (25, h - 198), where they show; a box replaces the
// one before.  The box is the promotion window, which needs one of the
// account features it announces.
TEST_F(QvUiGameMsg, HintBoxStyleAndPlace) {
    GmPromotionTestFeatures({80});
    const uint32_t text[3] = {0, 0, 0};
    Send(GM_VIEW_UI_HINT_BOX_FIRST, text);
    Step();
    unsigned box = Child(GM_VIEW_CODE_HINT_BOX);
    ASSERT_NE(0u, box);
    EXPECT_EQ(816u, FrameTestStyles(box, 0xFFFF));
    FrameSizeF size = {0, 0};
    FrameGetViewport(m_view, nullptr, &size, nullptr, nullptr);
    // Placed at the centre of a 350 x 128 box; the frame system centres a
    // modal box by its own size: either way its centre is the view's.
    const FrameRectF view = RectOf(m_view);
    const FrameRectF at = RectOf(box);
    EXPECT_NEAR(size.w / 2, (at.x0 + at.x1) / 2 - view.x0, 0.5f);
    EXPECT_NEAR(size.h / 2, (at.y0 + at.y1) / 2 - view.y0, 0.5f);

    Send(GM_VIEW_UI_HINT_BOX_FIRST + 2, text);
    Step();
    EXPECT_FALSE(FrameIsValid(box));
    box = Child(GM_VIEW_CODE_HINT_BOX);
    ASSERT_NE(0u, box);
    EXPECT_EQ(800u, FrameTestStyles(box, 0xFFFF));
    // Not modal, so its place is where it shows.
    EXPECT_NEAR(25, RectOf(box).x0 - view.x0, 0.5f);
    EXPECT_NEAR(size.h - 198, RectOf(box).y0 - view.y0, 0.5f);
    GmPromotionTestFeatures({});
}

// A cinematic holds the speech balloons back (0x10000017 unregistered)
// and hides the heads-up codes; its end brings both back.
TEST_F(QvUiGameMsg, CinematicHoldsBalloons) {
    const std::wstring coded = TextEncodeId(1);
    const AtMonologRecord balloon = {GMM_AGENT, coded.c_str(), 0, 0};
    Send(0x10000075, nullptr);
    Send(AGENT_TEXT_MSG_BALLOON_CREATE, &balloon);
    Step();
    EXPECT_EQ(0u, Child(AGENT_TEXT_RANGE_BALLOON + GMM_AGENT));
    EXPECT_NE(0u, ControlGetMask(m_view, GM_VIEW_CODE_SKILL_BAR) & (1u << SHOW_TYPE_CINEMATIC));
    Send(0x10000079, nullptr);
    Send(AGENT_TEXT_MSG_BALLOON_CREATE, &balloon);
    Step();
    EXPECT_NE(0u, Child(AGENT_TEXT_RANGE_BALLOON + GMM_AGENT));
    EXPECT_EQ(0u, ControlGetMask(m_view, GM_VIEW_CODE_SKILL_BAR) & (1u << SHOW_TYPE_CINEMATIC));
}

// One credits roll at a time.
TEST_F(QvUiGameMsg, SecondCreditsMessageIsIgnored) {
    const uint32_t chapter[1] = {1};
    Send(GM_VIEW_UI_CREDITS, chapter);
    const unsigned roll = Child(GM_VIEW_CODE_CREDITS);
    ASSERT_NE(0u, roll);
    Send(GM_VIEW_UI_CREDITS, chapter);
    EXPECT_EQ(roll, Child(GM_VIEW_CODE_CREDITS));
}

// Trade: a request opens the trade window (with the inventory for the own
// request) and remembers the partner's second name cut before its bracket;
// a second request from the server while the window is open is logged and
// changes nothing; trading with an agent sends the request to the server.
TEST_F(QvUiGameMsg, TradeRequestsAndNames) {
    EnterCharacter(GMM_OTHER_AGENT, GMM_OTHER_PLAYER, L"Trader (Guest)", 100, 0);
    ASSERT_FALSE(HasFatalFailure());
    const uint32_t own[2] = {0, GMM_OTHER_PLAYER};
    Send(GM_VIEW_UI_TRADE_REQUEST, own);
    Step();
    const unsigned trade = DialogGetFrame(m_view, DLG_TRADE);
    ASSERT_NE(0u, trade);
    EXPECT_NE(0u, DialogGetFrame(m_view, DLG_INVENTORY));
    EXPECT_EQ((uintptr_t)own, s_gmmCreated[DLG_TRADE]);
    // The partner's name as a trade partner (kind 4), cut before "(".
    const wchar_t* alt = CharCliGetPlayerAltName(GMM_OTHER_PLAYER);
    ASSERT_NE(nullptr, alt);
    const std::wstring cut = std::wstring(alt).substr(0, std::wstring(alt).find(L'('));
    std::wstring remembered;
    unsigned cursor = 0;
    while (const FriendEntry* entry = FriendEnum(&cursor))
        if (entry->category == 4)
            remembered = entry->friendName;
    EXPECT_EQ(std::wstring::npos, remembered.find(L'('));
    EXPECT_FALSE(remembered.empty());
    EXPECT_EQ(0u, cut.find(remembered.substr(0, 6))) << "alt name " << std::string(cut.begin(), cut.end());
    {
        TestLogLines log;
        const uint32_t again[2] = {1, GMM_OTHER_PLAYER};
        Send(GM_VIEW_UI_TRADE_REQUEST, again);
        EXPECT_TRUE(log.Saw(L"while trading, ignored"));
        EXPECT_EQ(trade, DialogGetFrame(m_view, DLG_TRADE));
    }
    DialogShow(m_view, DLG_TRADE, false, nullptr);
    ASSERT_EQ(GMM_AGENT, CharCliGetControlledAgent());
    FrameBroadcastMessage(0x100001A0, GMM_OTHER_AGENT, 0);
    EXPECT_TRUE(m_session->RunUntil([&] {
        MsgFlushQueueFlush(m_session->flushQueue);
        return m_server.Count(0x50) != 0;
    }));
    {
        TestLogLines log;
        FrameBroadcastMessage(0x100001A0, 0x7FFFFF, 0);
        EXPECT_TRUE(log.Saw(L"has no view, ignored"));
    }
}

// A target change that moved the shown target makes it the hovered agent
// too; a target without a view is logged and leaves the hover alone.
TEST_F(QvUiGameMsg, ShownTargetBecomesTheHoveredAgent) {
    EnterCharacter(GMM_OTHER_AGENT, GMM_OTHER_PLAYER, L"Trader (Guest)", 100, 0);
    ASSERT_FALSE(HasFatalFailure());
    const uint32_t quiet[6] = {GMM_OTHER_AGENT, 0, 0, 0, 0, 0};
    FrameBroadcastMessage(0x10000020, (uintptr_t)quiet, 0);
    EXPECT_NE(GMM_OTHER_AGENT, AgentViewGetCursorAgent());
    const uint32_t moved[6] = {GMM_OTHER_AGENT, 1, 0, 0, 0, 0};
    FrameBroadcastMessage(0x10000020, (uintptr_t)moved, 0);
    EXPECT_EQ(GMM_OTHER_AGENT, AgentViewGetCursorAgent());
    TestLogLines log;
    const uint32_t unknown[6] = {0x7FFFFF, 1, 0, 0, 0, 0};
    FrameBroadcastMessage(0x10000020, (uintptr_t)unknown, 0);
    EXPECT_TRUE(log.Saw(L"has no view, not hovered"));
    EXPECT_EQ(GMM_OTHER_AGENT, AgentViewGetCursorAgent());
}

// The item use question by the item's data flags (no formula, use mode
// not 3): neither usable nor barred is refused with text 2516 on channel 7
// and command 127; barred from direct use opens the salvage window; barred and flagged 0x800000 asks first, and yes sends game
// message 128.  An unknown item is logged and ignored.
TEST_F(QvUiGameMsg, ItemUseQuestionByFlags) {
    m_server.SendItemDefine(501, 2, 0);
    m_server.SendItemDefine(502, 2, 0x10000);
    m_server.SendItemDefine(503, 2, 0x810000);
    ASSERT_TRUE(m_session->RunUntil([&] { return ItemCliValidate(503); }));
    auto sent = [&](uint32_t msg, unsigned count) {
        return m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Count(msg) >= count;
        });
    };
    s_gmmChat.clear();
    const uint32_t plain[5] = {501, 0, 0, 0, 0};
    FrameBroadcastMessage(0x100000FB, (uintptr_t)plain, 0);
    ASSERT_EQ(1u, s_gmmChat.size());
    EXPECT_EQ(7u, s_gmmChat[0].channel);
    EXPECT_TRUE(GmmIsText(s_gmmChat[0].text, 2516));
    EXPECT_TRUE(sent(127, 1));

    const uint32_t barred[5] = {502, 1, 2, 3, 4};
    FrameBroadcastMessage(0x100000FB, (uintptr_t)barred, 0);
    EXPECT_NE(0u, s_gmmCreated[DLG_SALVAGE]);
    EXPECT_EQ(0u, s_gmmCreated.count(DLG_INV_UPGRADE));

    const uint32_t bound[5] = {503, 0, 0, 0, 0};
    FrameBroadcastMessage(0x100000FB, (uintptr_t)bound, 0);
    const unsigned box = FrameGetChild(m_view, GM_VIEW_CODE_ITEM_USE_QUESTION2);
    ASSERT_NE(0u, box);
    EXPECT_EQ(503u, FrameGetUserData(box));
    FrameNotify(box, DLG_MSG_NOTIFY_BTN_6, 0, 0);
    EXPECT_TRUE(sent(128, 1));
    FrameDestroy(box);

    TestLogLines log;
    const uint32_t unknown[5] = {999, 0, 0, 0, 0};
    FrameBroadcastMessage(0x100000FB, (uintptr_t)unknown, 0);
    EXPECT_TRUE(log.Saw(L"that is not known, ignored"));
}

// Records the modules must carry, missing or unknown: logged and ignored.
TEST_F(QvUiGameMsg, MissingRecordsAreRefused) {
    struct {
        unsigned msg;
        const void* param;
        const wchar_t* line;
    } cases[] = {
        {0x10000089, nullptr, L"friend change without its record"},
        {0x100000D3, nullptr, L"guild notice without its record"},
        {0x100000D8, nullptr, L"guild member change without its record"},
        {0x1000011C, nullptr, L"hero added without its record"},
        {0x1000019D, nullptr, L"without item or agent"},
        {0x100001AA, nullptr, L"pet 0 unknown"},
        {0x100001AF, nullptr, L"pet 0 unknown"},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(::testing::Message() << std::hex << "message 0x" << k.msg);
        TestLogLines log;
        FrameBroadcastMessage(k.msg, (uintptr_t)k.param, 0);
        EXPECT_TRUE(log.Saw(k.line));
    }
    // A commander toggle for a hero without one does nothing.
    const size_t windows = s_gmmCreated.size();
    FrameBroadcastMessage(GM_VIEW_UI_COMMANDER_TOGGLED, 77, 0);
    EXPECT_EQ(windows, s_gmmCreated.size());
    // A friend who went offline is noted.
    FriendEntry entry = {};
    entry.category = 1;
    entry.status = 0;
    wcscpy(entry.friendName, L"Pal");
    wcscpy(entry.characterName, L"Ann");
    const FriendChange change = {&entry, 1, 1};
    PersonContextDestroy();     // a store of the test's own
    PersonContextCreate();
    Send(0x10000089, &change);
    PersonNotice notice = {};
    bool noted = false;
    for (unsigned i = 0; PersonGetNotice(i, &notice); ++i)
        noted |= !wcscmp(notice.characterName, L"Ann") && !wcscmp(notice.friendName, L"Pal");
    EXPECT_TRUE(noted);
    PersonContextDestroy();
}
