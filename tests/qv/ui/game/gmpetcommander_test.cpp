// The pet commander window over the client's real game connection: the
// test game server enters the controlled character, a pet and a foe, and
// receives what the buttons send (23 AI mode, 24 the locked target); it
// also sends the pet (0xB3), its mode and target reports (0x62, 0x63) and
// its release (0xB4).
// Character views of the test's own carry the allegiances.
// the attack button locks onto the target and a second click
// releases the lock and sends the last reported mode again; mode reports
// are ignored while locked; a mode button clears the lock; the attack
// button is enabled only with a lock or an attackable target; the window
// announces itself open and answers the open query; 0x100001AB goes out on
// every destruction, the pet's removal included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framemsg.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/agentview/avview.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charclipet.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmagentcommander.h"
#include "qv/ui/game/gmcontext.h"
#include "qv/ui/game/gmherocommander.h"
#include "qv/ui/game/gmpetcommander.h"
#include "support/testsupport.h"
#include "tests/qv/agentview/avtest.h"
#include "tests/qv/char/cli/charclitest.h"

namespace {

class CmdTestView : public IAgentView::CCharView {
public:
    CmdTestView(unsigned agentId, unsigned allegiance, uint32_t playerId)
        : CCharView(agentId, 0x20000000u | 4000u, allegiance, playerId) {}
};

struct CmdHeard {
    unsigned msg;
    uint32_t value;
};
std::vector<CmdHeard> s_cmdHeard;

const unsigned CMD_HEARD[] = {GM_PET_COMMANDER_UI_CLOSED, GM_PET_COMMANDER_UI_OPENED, GM_AGENT_COMMANDER_UI_CLOSED,
                              GM_AGENT_COMMANDER_UI_OPENED};

int CmdRecorder(const FrameMsgHdr* hdr, uintptr_t p1, uintptr_t p2) {
    for (unsigned msg : CMD_HEARD)
        if (hdr->msgId == msg) {
            s_cmdHeard.push_back({msg, (uint32_t)p1});
            return 1;
        }
    if (hdr->msgId == GM_PET_COMMANDER_UI_NUMBER && p2) {
        *reinterpret_cast<uint32_t*>(p2) = 4;
        return 1;
    }
    return 0;
}

class QvUiGmPetCommander : public CharCliServerTest {
protected:
    enum : uint32_t {
        kSelf = 5, kPlayer = 3, kHero = 30, kHeroId = 7, kPet = 40, kFoe = 20, kFriend = 21, kItem = 900,
    };

    void SetUp() override {
        CharCliServerTest::SetUp();
        if (HasFatalFailure())
            return;
        s_cmdHeard.clear();
        PrefInitialize();
        AvTestResetSelection();
        AvSelectInitialize();
        GmContextCreate();
        ASSERT_NE(nullptr, ControlledChar(kSelf, kPlayer));
        MissionCliGetContext()->playerId = kPlayer;
        CharCliPlayerGrow(CharCliGetContext(), kPlayer, "test")->agentId = kSelf;
        for (uint32_t agent : {(uint32_t)kHero, (uint32_t)kPet, (uint32_t)kFoe, (uint32_t)kFriend})
            EnterChar(agent, CHAR_CLASS_PLAYER_BASE + 50 + agent);
        MapKind(1);
        AgentViewInitialize();
        CharViewSetAnchor(0, 0);
        CharViewTakeCritical();
        ASSERT_TRUE(ManagerRegisterView(new AvTestView(kSelf, AGENT_VIEW_TYPE_CHAR, {0, 0, 0})));
        AddChar(kHero, 1);
        AddChar(kPet, 1);
        AddChar(kFoe, 3);
        AddChar(kFriend, 1);
        const uint32_t values[5] = {};
        const uint32_t words[5] = {};
        HeroDataAdd(kHeroId, 10, values, 0, 0, words, words, L"Hero");
        HeroActivate(kHeroId, kHero, 0, 1);
        AddPet();
        CharPetInfo info = {};
        ASSERT_TRUE(CharCliLookupAgentRecord(kPet, &info));
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, CmdRecorder, nullptr, L"CmdRecorder");
        for (unsigned msg : CMD_HEARD)
            FrameRegisterMessage(recorder, msg);
        FrameRegisterMessage(recorder, GM_PET_COMMANDER_UI_NUMBER);
    }
    void TearDown() override {
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        PetRemoveQuiet(kPet);
        HeroDeactivateQuiet(kHero);
        ManagerRemoveAllViews();
        AgentViewShutdown();
        AvSelectShutdown();
        GmContextDestroy();
        PrefShutdown();
        MissionCliGetContext()->playerId = 0;
        s_cmdHeard.clear();
        CharCliServerTest::TearDown();
    }
    void AddChar(unsigned agent, unsigned allegiance) {
        CharCliPrepareAgentView(agent);
        ASSERT_TRUE(ManagerRegisterView(new CmdTestView(agent, allegiance, 0)));
    }
    // Message 415: the map kind (0 town, 1 game map).
    void MapKind(uint32_t kind) {
        TestRecord r(415);
        r.U32(kPlayer).U32(721).U32(kind).U32(1).U32(0).U32(0);
        m_server.Send(r);
        TeamToken(kTeam);       // a character message after it: handled in order
    }
    // The pet (0xB3 {agent, owner, name, values, AI mode 1}); names come
    // coded.
    void AddPet() {
        Handled([&] { m_server.SendPet(kPet, kSelf, TextEncodeId(9), 1); });
    }
    // Runs what makes the server send one character message and waits
    // until the client has handled it.
    template <class F>
    void Handled(F send) {
        const unsigned seen = Seen();
        send();
        ASSERT_TRUE(m_session->RunUntil([&] { return Seen() > seen; }));
    }
    void Target(uint32_t agent) { AgentViewSetManualTarget(agent); }

    // The pairs {f1, f2} of game messages 23 and 24 in the order sent, and
    // 25's agent, after everything the client sent since the last call.
    struct Sent {
        unsigned id;
        uint32_t f1, f2;
        bool operator==(const Sent& o) const { return id == o.id && f1 == o.f1 && f2 == o.f2; }
    };
    std::vector<Sent> SentSince(unsigned expected) {
        auto count = [&] {
            unsigned n = 0;
            for (const TestLoginMsg& m : m_server.Messages())
                n += m.id == 23 || m.id == 24 || m.id == 25;
            return n;
        };
        m_session->RunUntil(
            [&] {
                MsgFlushQueueFlush(m_session->flushQueue);
                return count() >= m_consumed + expected;
            },
            expected ? 10000 : 200);
        std::vector<Sent> out;
        unsigned index = 0;
        for (const TestLoginMsg& m : m_server.Messages()) {
            if (m.id != 23 && m.id != 24 && m.id != 25)
                continue;
            if (index++ < m_consumed)
                continue;
            out.push_back({m.id, m.U32(4), m.id == 25 ? 0u : m.U32(8)});
        }
        m_consumed = index;
        return out;
    }
    unsigned Heard(unsigned msg, uint32_t value) const {
        unsigned n = 0;
        for (const CmdHeard& h : s_cmdHeard)
            n += h.msg == msg && h.value == value;
        return n;
    }

    unsigned OpenPet() {
        CharPetInfo info = {};
        EXPECT_TRUE(CharCliLookupAgentRecord(kPet, &info));
        return FrameCreate(m_root, 0x20, 48, GmPetCommanderProc, &info, L"PetCommanderPlayer");
    }
    unsigned OpenAgent() {
        return FrameCreate(m_root, 0x20, 18, GmAgentCommanderProc, nullptr, L"AgentCommander0");
    }
    static void Click(unsigned frame) {
        FrameMouseRecord m = {};
        m.button = 0;
        m.over = 1;
        FrameSendTop(FrameGetRecord(frame), FRAME_MSG_BUTTON_DOWN, (uintptr_t)&m, 0);
    }
    static int AskWindow(unsigned button, unsigned notify, uintptr_t p1 = 0) {
        return FrameNotify(button, notify, p1, 0);
    }

    unsigned m_root = 0;
    unsigned m_consumed = 0;
};

}  // namespace

// The attack button: lock, release with the last reported mode, reports
// ignored while locked, a mode button clearing the lock.
TEST_F(QvUiGmPetCommander, PetAttackLocksAndReleases) {
    const unsigned window = OpenPet();
    ASSERT_NE(0u, window);
    const unsigned attack = FrameGetChild(window, 0), guard = FrameGetChild(window, 2);
    ASSERT_NE(0u, attack);
    ASSERT_NE(0u, guard);
    EXPECT_EQ(1, AskWindow(attack, GM_PET_COMMANDER_NOTIFY_MODE, 1)) << "the pet record's mode";
    EXPECT_FALSE(FrameIsEnabled(attack)) << "no target, no lock";

    Target(kFoe);
    EXPECT_TRUE(FrameIsEnabled(attack));
    EXPECT_TRUE(FrameHasTip(attack));
    FrameSendMessage(attack, GM_PET_COMMANDER_BUTTON_MSG_CLICK, 0, 0);
    EXPECT_EQ((std::vector<Sent>{{24, kPet, kFoe}, {23, kPet, 0}}), SentSince(2));
    EXPECT_EQ(0, AskWindow(attack, GM_PET_COMMANDER_NOTIFY_MODE, 1)) << "shown selected while locked";
    EXPECT_EQ(1, AskWindow(attack, GM_PET_COMMANDER_NOTIFY_MODE, 0));
    EXPECT_EQ((int)kFoe, AskWindow(attack, GM_PET_COMMANDER_NOTIFY_TARGET));

    // The server reports mode 2 while locked: not taken over.
    Handled([&] { m_server.SendAiMode(kPet, 2); });
    EXPECT_EQ(1, AskWindow(attack, GM_PET_COMMANDER_NOTIFY_MODE, 0));

    // Again with the same target: released, the last reported mode again.
    Click(attack);
    EXPECT_EQ((std::vector<Sent>{{24, kPet, 0}, {23, kPet, 1}}), SentSince(2));
    EXPECT_EQ(0, AskWindow(attack, GM_PET_COMMANDER_NOTIFY_TARGET));

    // Unlocked, a report is taken; a lock then cleared by mode 2.
    Handled([&] { m_server.SendAiMode(kPet, 2); });
    EXPECT_EQ(2, AskWindow(attack, GM_PET_COMMANDER_NOTIFY_MODE, 1));
    Click(attack);
    EXPECT_EQ((std::vector<Sent>{{24, kPet, kFoe}, {23, kPet, 0}}), SentSince(2));
    Click(guard);
    EXPECT_EQ((std::vector<Sent>{{24, kPet, 0}, {23, kPet, 2}}), SentSince(2));
    EXPECT_EQ(0, AskWindow(attack, GM_PET_COMMANDER_NOTIFY_TARGET));

    // A target that is not attackable leaves the button disabled; the
    // server's lock enables it.
    Target(kFriend);
    EXPECT_FALSE(FrameIsEnabled(attack));
    Handled([&] { m_server.SendLockedTarget(kPet, kFoe); });
    EXPECT_EQ((int)kFoe, AskWindow(attack, GM_PET_COMMANDER_NOTIFY_TARGET));
    Target(0);
    EXPECT_TRUE(FrameIsEnabled(attack));
}

// Open announcements, the open query, the title number, and 0x100001AB on
// every destruction (the pet's removal included).
TEST_F(QvUiGmPetCommander, PetWindowOpenQueryAndClosedOnEveryDestruction) {
    unsigned window = OpenPet();
    ASSERT_NE(0u, window);
    EXPECT_EQ(1u, Heard(GM_PET_COMMANDER_UI_OPENED, kPet));
    uint32_t open = 0;
    FrameBroadcastMessage(GM_PET_COMMANDER_UI_IS_OPEN, kPet, (uintptr_t)&open);
    EXPECT_EQ(1u, open);
    open = 0;
    FrameBroadcastMessage(GM_PET_COMMANDER_UI_IS_OPEN, kFoe, (uintptr_t)&open);
    EXPECT_EQ(0u, open);
    uint32_t pet = 0;
    FrameSendMessage(window, GM_PET_COMMANDER_MSG_PET, 0, (uintptr_t)&pet);
    EXPECT_EQ((uint32_t)kPet, pet);
    EXPECT_NE(nullptr, FrameGetTitle(window));

    // Another pet's removal changes nothing; this pet's destroys the window.
    const uint32_t other = kFoe;
    FrameBroadcastMessage(CHAR_UI_PET_REMOVE, other, 0);
    EXPECT_TRUE(FrameIsValid(window));
    Handled([&] { m_server.SendPetRelease(kPet); });
    FrameReleasePendingIds();
    EXPECT_FALSE(FrameIsValid(window));
    EXPECT_EQ(1u, Heard(GM_PET_COMMANDER_UI_CLOSED, kPet));

    AddPet();
    window = OpenPet();
    ASSERT_NE(0u, window);
    FrameDestroy(window);
    EXPECT_EQ(2u, Heard(GM_PET_COMMANDER_UI_CLOSED, kPet));
}
