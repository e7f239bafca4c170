// The party roster with its real rows, on the real party and character
// clients, whose requests reach the test game server.
// The roster: the first counted row raises 6 (1) and the last 6 (0);
// clearing three henchmen takes them off at once; invitation ends by kind;
// an invites-only roster moves its selection down, else up.
// Player rows: hero rows as agent + 4, renumbered when a hero leaves; an
// eighth hero and an agent whose code would wrap are refused; the assist
// button follows the calls (the next latest caller in the same message);
// the mark menu sends 183 only on a change.
// Henchman, minion and invitation rows: minions numbered after the heroes,
// the invitation's count, tip and press.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclipet.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/gmagentstatus.h"
#include "qv/ui/game/gmcontext.h"
#include "qv/ui/game/gmpartyutil.h"
#include "qv/ui/game/party/ptassistbutton.h"
#include "qv/ui/game/party/ptagentcommanderbtn.h"
#include "qv/ui/game/party/ptbuttons.h"
#include "qv/ui/game/party/ptminionroster.h"
#include "qv/ui/game/party/pthenchman.h"
#include "qv/ui/game/party/pthero.h"
#include "qv/ui/game/party/ptpartyentry.h"
#include "qv/ui/game/party/ptplayer.h"
#include "qv/ui/game/party/ptroster.h"
#include "qv/ui/game/party/ptteamagent.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictldropmenu.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uigame.h"
#include "support/testuidata.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : unsigned {
    PRT_MISSION = 5,
    PRT_OWN_PARTY = 4,
    PRT_OTHER_PARTY = 7,
    PRT_THIRD_PARTY = 9,
    PRT_LOCAL_PLAYER = 100,
    PRT_PARTY_CHANGED = 0x10000112,
};

class PrtMission {
public:
    explicit PrtMission(uint32_t mapKind) {
        m_record = *ConstMissionGet(0);
        m_record.partyMax = 8;
        ConstMissionSetTestRecord(PRT_MISSION, &m_record);
        m_saved = *MissionCliGetContext();
        MissionCliGetContext()->missionId = PRT_MISSION;
        MissionCliGetContext()->mapKind = mapKind;
        MissionCliGetContext()->playerId = PRT_LOCAL_PLAYER;
    }
    ~PrtMission() {
        ConstMissionSetTestRecord(PRT_MISSION, nullptr);
        *MissionCliGetContext() = m_saved;
    }
    ConstMission m_record;
    MissionClientContext m_saved;
};

// What the host of a roster heard: notifications 6 and 7.
struct PrtNote {
    unsigned id;
    uintptr_t value;
    PtSelection selection;
};
std::vector<PrtNote> s_prtNotes;
std::vector<unsigned> s_prtHeard;
std::vector<uint32_t> s_prtPerson;

int PrtHostProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_NOTIFY_CHILD) {
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            PrtNote note = {n->notifyId, n->param1, {}};
            if (n->notifyId == PT_ROSTER_NOTIFY_SELECTION && n->param1)
                note.selection = *reinterpret_cast<const PtSelection*>(n->param1);
            s_prtNotes.push_back(note);
        }
        return 0;
    }
    if (hdr->msgId >= 0x10000000u) {
        s_prtHeard.push_back(hdr->msgId);
        if (hdr->msgId == PT_INVITE_MSG_PERSON && param1) {
            const uint32_t* person = reinterpret_cast<const uint32_t*>(param1);
            s_prtPerson = {person[0], person[1]};
        }
    }
    return FrameDefProc(hdr, param1, param2);
}

std::wstring s_prtDecoded;
void PrtOnDecoded(void*, const wchar_t* text) {
    s_prtDecoded = text ? text : L"";
}

class QvUiGmPartyRows : public GmViewScreenTest {
protected:
    QvUiGmPartyRows() { m_stringsPerFile = 80000; }
    void BeforeWorld() override {
        std::vector<std::wstring> strings(80000);
        strings[2] = L"|";
        strings[3] = L"Someone";
        strings[4] = L"%num1%";
        strings[704] = L"?";
        strings[1221] = L"%num1%";
        strings[1222] = L"%str1%%str2%";
        strings[50540] = L"+%str1%%str2%";
        for (unsigned id : {51862u, 56559u, 65933u, 68603u, 50539u})
            strings[id] = L"T" + std::to_wstring(id);
        SetStrings(0, strings);
        const std::wstring forms = m_dir.file(L"rowforms.txt");
        ASSERT_TRUE(TestLoadForms(forms, L"[GmView]\r\nDefSize=1024,768\r\n" + std::wstring(TestUiChatPartyForms())));
        for (uint32_t id : {(uint32_t)PT_ART_INVITE_BUTTONS, (uint32_t)PT_ART_BUTTON_HIGHLIGHT,
                            (uint32_t)PT_ART_MARK_BACKGROUND, (uint32_t)PT_ASSIST_ART_ICONS,
                            (uint32_t)PT_COMMANDER_ART_BUTTON, (uint32_t)UI_DLG_ART_BODY_SIZE_BOTH,
                            (uint32_t)UI_DLG_ART_BODY_TITLED, (uint32_t)UI_DLG_ART_TITLE, (uint32_t)UI_DLG_ART_CLOSE,
                            (uint32_t)UI_ART_PANEL_4})
            ASSERT_TRUE(TestWriteArt(id, 64, 64, [id](unsigned x, unsigned y) {
                if (id == PT_COMMANDER_ART_BUTTON)
                    return 0xFFE0C020u;
                if (id == UI_DLG_ART_BODY_SIZE_BOTH || id == UI_DLG_ART_BODY_TITLED)
                    return 0xFF303848u;
                if (id == UI_ART_PANEL_4)
                    return 0xC0203040u;
                return ((x / 8 + y / 8) & 1) ? 0xFF8090A0u : 0xFF506080u;
            }));
    }
    void BeforeGame() override { GmContextCreate(); }
    void AfterGame() override {
        if (m_host)
            FrameDestroy(m_host);
        PartyCliReset();
        CharCliGetContext()->heroPool.Clear();
        for (uint32_t agent : m_pets)
            PetRemoveQuiet(agent);
        if (!m_pets.empty())
            CharCliGetContext()->npcDisplayArray.SetCount(m_displays);
        GmContextDestroy();
    }
    void AfterWorld() override { FormResetAll(); }

    // A party received whole: players 100.., heroes {owner, agent}, henchmen 300...
    void MakeParty(unsigned party, unsigned players, const std::vector<std::pair<unsigned, unsigned>>& heroes = {},
                   unsigned henchmen = 0, unsigned firstPlayer = PRT_LOCAL_PLAYER) {
        PartyCliBeginParty(party);
        for (unsigned n = 0; n < players; ++n)
            PartyCliAddMember(party, firstPlayer + n, 1);
        for (const auto& h : heroes)
            PartyCliAddHero(party, h.first, h.second, 1, 0);
        for (unsigned n = 0; n < henchmen; ++n)
            PartyCliAddHenchman(party, 300 + n, L"Hench", 0, 0);
        PartyCliEndParty(party);
    }
    void MakeOwnParty(unsigned players, const std::vector<std::pair<unsigned, unsigned>>& heroes = {},
                      unsigned henchmen = 0) {
        MakeParty(PRT_OWN_PARTY, players, heroes, henchmen);
        PartyCliSetOwnParty(PRT_OWN_PARTY, 1);
    }
    // A roster of a party (0 = own) with the styles, in a host that hears it.
    unsigned MakeRoster(uint32_t party, unsigned styles = 0) {
        if (!m_host)
            m_host = Create("Host", PrtHostProc, {20, 20, 1000, 700});
        m_party = party;
        s_prtNotes.clear();
        s_prtHeard.clear();
        const unsigned roster =
            FrameCreate(m_host, styles | 0x300, 1 + m_rosters, PtRosterProc, (void*)&m_party, nullptr);
        const FramePointF at = {10.0f + 250.0f * m_rosters++, 10};
        const FrameSizeF size = {240, 400};
        FrameSetPlacement(roster, &at, &size);
        Step();
        FrameRegisterMessage(m_host, PT_INVITE_MSG_PERSON);
        return roster;
    }
    static unsigned Row(unsigned roster, unsigned list, unsigned code) {
        const unsigned frame = FrameGetChild(roster, list);
        return frame ? CtlFrameListGetItemFrameId(frame, code) : 0;
    }
    std::vector<uintptr_t> Counts() const {
        std::vector<uintptr_t> counts;
        for (const PrtNote& n : s_prtNotes)
            if (n.id == PT_ROSTER_NOTIFY_COUNT)
                counts.push_back(n.value);
        return counts;
    }
    std::wstring Decode(const wchar_t* coded) {
        s_prtDecoded = L"<pending>";
        TextDecodeAsync(coded, PrtOnDecoded, nullptr);
        for (int n = 0; n < 50 && s_prtDecoded == L"<pending>"; ++n)
            Step();
        return s_prtDecoded;
    }
    unsigned Sent(unsigned msgId) {
        EXPECT_TRUE(m_session->SyncWithServer(m_server));
        return m_server.Count(msgId);
    }

    unsigned m_host = 0;
    unsigned m_rosters = 0;
    uint32_t m_party = 0;
    std::vector<uint32_t> m_pets;
    unsigned m_displays = 0;
};

}  // namespace

// ---- roster with rows ----

// Counted rows: the first raises 6 (1), the last removed 6 (0); three
// henchmen cleared at once take all three off (a party of henchmen only
// reaches 0 in that one step).
TEST_F(QvUiGmPartyRows, RosterCountsRealRows) {
    PrtMission mission(MISSION_MAP_GAME);
    MakeOwnParty(1);
    MakeParty(PRT_OTHER_PARTY, 0, {}, 3);
    const unsigned roster = MakeRoster(PRT_OTHER_PARTY);
    ASSERT_NE(0u, roster);
    for (unsigned agent : {300u, 301u, 302u})
        EXPECT_TRUE(FrameHasClass(Row(roster, PT_ROSTER_CHILD_HENCHMEN, agent), PtHenchmanRowProc)) << agent;
    EXPECT_EQ(std::vector<uintptr_t>{1}, Counts());
    const uint32_t cleared[1] = {PRT_OTHER_PARTY};
    FrameBroadcastMessage(PT_MSG_HENCHMEN_CLEARED, (uintptr_t)cleared, 0);
    EXPECT_EQ((std::vector<uintptr_t>{1, 0}), Counts());
    EXPECT_EQ(0u, Row(roster, PT_ROSTER_CHILD_HENCHMEN, 300));

    // A player joining and leaving.
    PartyCliAddMember(PRT_OTHER_PARTY, 150, 1);
    EXPECT_TRUE(FrameHasClass(Row(roster, PT_ROSTER_CHILD_PLAYERS, 150), PtPlayerRowProc));
    PartyCliRemoveMember(PRT_OTHER_PARTY, 150);
    EXPECT_EQ((std::vector<uintptr_t>{1, 0, 1, 0}), Counts());
    EXPECT_EQ(0u, Row(roster, PT_ROSTER_CHILD_PLAYERS, 150));
}

// Invitations end by kind: 2 an incoming, 3 an outgoing, 4 nothing.  In an
// invites-only roster the selection moves to the next row, else the one
// above, else is zeroed.
TEST_F(QvUiGmPartyRows, InvitationsEndAndSelectionMoves) {
    PrtMission mission(MISSION_MAP_OUTPOST);
    MakeOwnParty(1);
    for (unsigned party : {(unsigned)PRT_OTHER_PARTY, (unsigned)PRT_THIRD_PARTY, 11u})
        MakeParty(party, 1, {}, 0, 200 + party);
    const unsigned all = MakeRoster(0);
    const unsigned invites = MakeRoster(0, ROSTER_STYLE_INCOMING_INVITES_ONLY);
    for (unsigned party : {(unsigned)PRT_OTHER_PARTY, (unsigned)PRT_THIRD_PARTY, 11u})
        FrameBroadcastMessage(PT_INVITE_RECEIVED, (uintptr_t)&party, 0);
    const uint32_t other = PRT_OTHER_PARTY;
    FrameBroadcastMessage(PT_INVITE_SENT, (uintptr_t)&other, 0);
    Step();
    const unsigned in = Row(invites, PT_ROSTER_CHILD_INVITES_IN, PRT_THIRD_PARTY);
    ASSERT_NE(0u, in);
    EXPECT_TRUE(FrameHasClass(in, PtInviteRowProc));
    EXPECT_NE(0u, Row(all, PT_ROSTER_CHILD_INVITES_OUT, PRT_OTHER_PARTY));
    PtSelection s = {};
    FrameSendMessage(invites, PT_ROSTER_MSG_GET_SELECTION, 0, (uintptr_t)&s);
    EXPECT_EQ((uint32_t)MEMBER_TYPE_INVITE_IN, s.memberType);
    EXPECT_EQ((uint32_t)PRT_OTHER_PARTY, s.id);     // the first arrival

    // Select the middle one by a click on its row, then end it: the next.
    Click(in);
    FrameSendMessage(invites, PT_ROSTER_MSG_GET_SELECTION, 0, (uintptr_t)&s);
    EXPECT_EQ((uint32_t)PRT_THIRD_PARTY, s.id);
    // After each end: whether the party is still listed in and out, and
    // the invites-only roster's selection.
    const struct {
        uint32_t party, kind;
        bool in, out;
        uint32_t selected;
    } cases[] = {
        {PRT_OTHER_PARTY, 4, true, true, PRT_THIRD_PARTY},
        {PRT_THIRD_PARTY, 2, false, false, 11},
        {PRT_OTHER_PARTY, 3, true, false, 11},
        {11, 0, false, false, PRT_OTHER_PARTY},
        {PRT_OTHER_PARTY, 2, false, false, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.party) + " kind " + std::to_string(k.kind));
        const uint32_t ended[2] = {k.party, k.kind};
        FrameBroadcastMessage(PT_INVITE_ENDED, (uintptr_t)ended, 0);
        EXPECT_EQ(k.in, Row(invites, PT_ROSTER_CHILD_INVITES_IN, k.party) != 0);
        EXPECT_EQ(k.out, Row(all, PT_ROSTER_CHILD_INVITES_OUT, k.party) != 0);
        FrameSendMessage(invites, PT_ROSTER_MSG_GET_SELECTION, 0, (uintptr_t)&s);
        EXPECT_EQ(k.selected, s.id);
    }
}

// ---- player and hero rows ----

// Hero rows are children agent + 4 in the order the heroes came; the
// second of three leaving renumbers the third (slot 1).  Another player's
// hero makes no row here; an eighth hero and an agent whose code wraps
// onto the row's own children are left out; a selected hero leaving
// deselects it.
TEST_F(QvUiGmPartyRows, HeroRowsBySlot) {
    PrtMission mission(MISSION_MAP_GAME);
    MakeOwnParty(2, {{PRT_LOCAL_PLAYER, 50}, {PRT_LOCAL_PLAYER, 51}, {PRT_LOCAL_PLAYER, 52}});
    const unsigned roster = MakeRoster(0);
    const unsigned row = Row(roster, PT_ROSTER_CHILD_PLAYERS, PRT_LOCAL_PLAYER);
    ASSERT_NE(0u, row);
    for (unsigned agent : {50u, 51u, 52u})
        EXPECT_TRUE(FrameHasClass(FrameGetChild(row, agent + 4), PtHeroRowProc)) << agent;
    const unsigned third = FrameGetChild(row, 56);
    int slot = -1;
    FrameSendMessage(third, PT_HERO_MSG_GET_SLOT, 0, (uintptr_t)&slot);
    EXPECT_EQ(2, slot);
    // Own heroes carry the commander button; the other player's row has none.
    EXPECT_NE(0u, FrameGetChild(third, PT_HERO_CHILD_COMMANDER));
    EXPECT_EQ(0u, FrameGetChild(Row(roster, PT_ROSTER_CHILD_PLAYERS, PRT_LOCAL_PLAYER + 1), 54));

    // Select hero 51, then it leaves: deselected, the third moves up.
    const PtSelection pick = {MEMBER_TYPE_HERO, 1, PtEncodeHeroId(PRT_LOCAL_PLAYER, 51)};
    FrameNotify(FrameGetChild(FrameGetChild(row, 55), PT_HERO_CHILD_STATUS), 6, 1, 0);
    PtSelection s = {};
    FrameSendMessage(roster, PT_ROSTER_MSG_GET_SELECTION, 0, (uintptr_t)&s);
    EXPECT_EQ(pick.id, s.id);
    const uint32_t removed[4] = {0, 51, 0, 1};
    FrameBroadcastMessage(0x1000011D, (uintptr_t)removed, 0);
    EXPECT_EQ(0u, FrameGetChild(row, 55));
    FrameSendMessage(third, PT_HERO_MSG_GET_SLOT, 0, (uintptr_t)&slot);
    EXPECT_EQ(1, slot);
    uint32_t hero = 0;
    FrameSendMessage(row, PT_PLAYER_MSG_GET_HERO, 1, (uintptr_t)&hero);
    EXPECT_EQ(52u, hero);
    FrameSendMessage(row, PT_PLAYER_MSG_GET_HERO, 2, (uintptr_t)&hero);
    EXPECT_EQ(0u, hero);
    FrameSendMessage(roster, PT_ROSTER_MSG_GET_SELECTION, 0, (uintptr_t)&s);
    EXPECT_EQ((uint32_t)MEMBER_TYPE_NONE, s.memberType);

    // A hero of the other player makes no row here; fill up to seven, the
    // eighth is left out; an agent that would wrap is refused.
    PartyCliAddHero(PRT_OWN_PARTY, PRT_LOCAL_PLAYER + 1, 60, 1, 0);
    EXPECT_EQ(0u, FrameGetChild(row, 64));
    for (unsigned agent = 70; agent < 75; ++agent)
        PartyCliAddHero(PRT_OWN_PARTY, PRT_LOCAL_PLAYER, agent, 1, 0);
    FrameSendMessage(row, PT_PLAYER_MSG_GET_HERO, 6, (uintptr_t)&hero);
    EXPECT_EQ(74u, hero);
    PartyCliAddHero(PRT_OWN_PARTY, PRT_LOCAL_PLAYER, 80, 1, 0);
    EXPECT_EQ(0u, FrameGetChild(row, 84));
    const uint32_t gone[4] = {0, 70, 0, 1};
    FrameBroadcastMessage(0x1000011D, (uintptr_t)gone, 0);
    PartyHero wrapping = {0xFFFFFFFEu, PRT_LOCAL_PLAYER, 1, 0, 0, 0};
    const uintptr_t added[2] = {0, (uintptr_t)&wrapping};
    FrameBroadcastMessage(0x1000011C, (uintptr_t)added, 0);
    FrameSendMessage(row, PT_PLAYER_MSG_GET_HERO, 6, (uintptr_t)&hero);
    EXPECT_EQ(0u, hero);
    EXPECT_TRUE(FrameHasClass(FrameGetChild(row, PT_PLAYER_CHILD_STATUS), PtAgentStatusProc));
}

// The assist button shows while its player has a call and is drawn as the
// latest for the most recent one; when the latest caller clears the call
// the next latest caller's row becomes the latest in the same message.
TEST_F(QvUiGmPartyRows, AssistFollowsCalls) {
    PrtMission mission(MISSION_MAP_GAME);
    MakeOwnParty(3);
    const unsigned roster = MakeRoster(0);
    auto assist = [&](unsigned player) {
        return FrameGetChild(Row(roster, PT_ROSTER_CHILD_PLAYERS, player), PT_PLAYER_CHILD_ASSIST);
    };
    for (unsigned p : {100u, 101u, 102u})
        EXPECT_FALSE(FrameIsShown(assist(p))) << p;
    PartyCliUpdateMemberList(101, 900);
    PartyCliUpdateMemberList(102, 901);
    EXPECT_TRUE(FrameIsShown(assist(101)));
    EXPECT_TRUE(FrameIsShown(assist(102)));
    EXPECT_FALSE(FrameIsShown(assist(100)));
    EXPECT_EQ(0u, PtAssistButtonGetImage(assist(101)) & 2);
    EXPECT_EQ(2u, PtAssistButtonGetImage(assist(102)) & 2);
    PartyCliUpdateMemberList(102, 0);
    EXPECT_FALSE(FrameIsShown(assist(102)));
    EXPECT_EQ(2u, PtAssistButtonGetImage(assist(101)) & 2);
    // A row made while a call stands starts with its button shown.
    const unsigned again = MakeRoster(0);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(Row(again, PT_ROSTER_CHILD_PLAYERS, 101), PT_PLAYER_CHILD_ASSIST)));
}

// The mark menu of the own row in an outpost: item 1 sets the mark, item 2
// clears it, each only when it changes something (183 on the wire).
TEST_F(QvUiGmPartyRows, MarkMenuSendsOnlyChanges) {
    PrtMission mission(MISSION_MAP_OUTPOST);
    MakeOwnParty(2);
    const unsigned roster = MakeRoster(0);
    const unsigned own = Row(roster, PT_ROSTER_CHILD_PLAYERS, PRT_LOCAL_PLAYER);
    const unsigned menu = FrameGetChild(own, PT_PLAYER_CHILD_MARK_MENU);
    ASSERT_NE(0u, menu);
    EXPECT_EQ(0u, FrameGetChild(Row(roster, PT_ROSTER_CHILD_PLAYERS, PRT_LOCAL_PLAYER + 1),
                                PT_PLAYER_CHILD_MARK_MENU));
    struct {
        unsigned item;
        bool markBefore;
        unsigned sent;
    } cases[] = {{1, false, 1}, {1, true, 1}, {2, true, 2}, {2, false, 2}};
    for (const auto& k : cases) {
        SCOPED_TRACE(std::to_string(k.item) + " " + std::to_string(k.markBefore));
        PartyClient::Party* p = PartyCliLookup(0);
        ASSERT_NE(nullptr, p);
        if (k.markBefore)
            p->members.Ptr()[0].flags |= 2;
        else
            p->members.Ptr()[0].flags &= ~2u;
        FrameNotify(menu, UI_DROPMENU_NOTIFY_CHOSEN, k.item, 0);
        EXPECT_EQ(k.sent, Sent(183));
    }
}

// ---- henchman, minion and invitation rows ----

// With three heroes the first commanded minion is number 4; a minion that
// gains its commander record tells the roster, which moves it to the pets.
TEST_F(QvUiGmPartyRows, MinionsNumberedAfterHeroes) {
    PrtMission mission(MISSION_MAP_GAME);
    MakeOwnParty(1);
    const uint32_t values[5] = {}, equip[5] = {}, colors[5] = {};
    for (unsigned n = 0; n < 3; ++n) {
        HeroDataAdd(20 + n, 10, values, 0, 0, equip, colors, L"Hero");
        HeroActivate(20 + n, 50 + n, 0, 0);
    }
    ASSERT_EQ(3u, CharCliGetHeroCount());
    PetAdd(600, PRT_LOCAL_PLAYER, L"Pet", 0, 0, 0);
    m_pets = {600, 601};
    // The minions' display records (a class without a record: flags 0).
    m_displays = CharCliGetContext()->npcDisplayArray.Count();
    for (uint32_t agent : m_pets)
        CharCliGetContext()->npcDisplayArray.Add({agent, 0, 0x20000000u | 0x7000u});
    const unsigned roster = MakeRoster(0);
    PartyCliAddTeamAgent(0, 600);
    PartyCliAddTeamAgent(0, 601);
    const unsigned pet = Row(roster, PT_ROSTER_CHILD_PETS, 600);
    ASSERT_NE(0u, pet);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(pet, PT_TEAM_AGENT_CHILD_COMMANDER)));
    unsigned number = 0;
    FrameBroadcastMessage(PT_TEAM_AGENT_MSG_GET_NUMBER, 600, (uintptr_t)&number);
    EXPECT_EQ(4u, number);
    const unsigned plain = Row(roster, PT_ROSTER_CHILD_MINIONS, 601);
    ASSERT_NE(0u, plain);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(plain, PT_TEAM_AGENT_CHILD_COMMANDER)));
    PetAdd(601, PRT_LOCAL_PLAYER, L"Pet", 0, 0, 0);
    EXPECT_EQ(0u, Row(roster, PT_ROSTER_CHILD_MINIONS, 601));
    EXPECT_NE(0u, Row(roster, PT_ROSTER_CHILD_PETS, 601));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(roster, PT_ROSTER_CHILD_MINIONS_HEADER)));
}

// An invitation from a party of one has no count and no tip; a second
// player brings the count "2" and the tip (player 1, that player's hero,
// player 2; separators between lines only).  A left press tells the person
// notifications (0x100000B2) first, then selects the row.
TEST_F(QvUiGmPartyRows, InvitationCountTipAndPress) {
    PrtMission mission(MISSION_MAP_OUTPOST);
    MakeOwnParty(1);
    MakeParty(PRT_OTHER_PARTY, 1, {}, 0, 200);
    const unsigned roster = MakeRoster(0);
    const uint32_t other = PRT_OTHER_PARTY;
    FrameBroadcastMessage(PT_INVITE_SENT, (uintptr_t)&other, 0);
    Step();
    const unsigned row = Row(roster, PT_ROSTER_CHILD_INVITES_OUT, PRT_OTHER_PARTY);
    ASSERT_NE(0u, row);
    const unsigned count = FrameGetChild(row, PT_INVITE_CHILD_COUNT);
    EXPECT_FALSE(FrameIsShown(count));
    EXPECT_FALSE(FrameHasTip(row));

    PartyCliAddHero(PRT_OTHER_PARTY, 200, 70, 1, 0);
    PartyCliAddMember(PRT_OTHER_PARTY, 201, 1);
    EXPECT_TRUE(FrameIsShown(count));
    EXPECT_TRUE(FrameHasTip(row));
    TArray<wchar_t> text;
    Step();
    FrameSendMessage(count, CTLTEXT_MSG_GET_TEXT, 0, (uintptr_t)&text);
    EXPECT_EQ(L"3", std::wstring(text.Ptr(), text.Count() && !text.Ptr()[text.Count() - 1] ? text.Count() - 1
                                                                                             : text.Count()));
    const std::wstring tip = Decode(PtInviteTipText(PRT_OTHER_PARTY));
    EXPECT_EQ(3, (int)std::count(tip.begin(), tip.end(), L'|') + 1) << std::string(tip.begin(), tip.end());
    EXPECT_NE(L'|', tip.empty() ? L'|' : tip.back());
    const size_t hero = tip.find(L'+');
    ASSERT_NE(std::wstring::npos, hero);
    EXPECT_LT(tip.find(L'|'), hero);                // player 1, then the hero
    EXPECT_LT(hero, tip.rfind(L'|'));               // then player 2

    s_prtHeard.clear();
    s_prtNotes.clear();
    s_prtPerson.clear();
    Click(row);
    ASSERT_FALSE(s_prtHeard.empty());
    EXPECT_EQ((unsigned)PT_INVITE_MSG_PERSON, s_prtHeard.front());
    EXPECT_EQ((std::vector<uint32_t>{6, 200}), s_prtPerson);
    PtSelection s = {};
    FrameSendMessage(roster, PT_ROSTER_MSG_GET_SELECTION, 0, (uintptr_t)&s);
    EXPECT_EQ((uint32_t)MEMBER_TYPE_INVITE_OUT, s.memberType);
    EXPECT_EQ((uint32_t)PRT_OTHER_PARTY, s.id);
    // Clicking it again keeps it selected.
    Click(row);
    FrameSendMessage(roster, PT_ROSTER_MSG_GET_SELECTION, 0, (uintptr_t)&s);
    EXPECT_EQ(1u, s.selected);
}

// The hero-add list of the own row in an outpost: the first item adds
// nothing, then the idle heroes of the pool by primary profession;
// choosing one sends 33 with its hero id.  It shows with one place left
// and 6 heroes of a pool of 10, and hides at 7 heroes even with room.
TEST_F(QvUiGmPartyRows, HeroAddListByPoolAndRoom) {
    PrtMission mission(MISSION_MAP_OUTPOST);
    const uint32_t equip[5] = {}, colors[5] = {};
    const unsigned professions[10] = {3, 1, 2, 3, 1, 4, 5, 6, 2, 1};
    for (unsigned n = 0; n < 10; ++n) {
        const uint32_t values[5] = {professions[n], 0, 0, 0, 0};
        HeroDataAdd(1 + n, 20, values, 0, 0, equip, colors, L"");
    }
    // Heroes 5-10 are in the party (active); 1-4 idle.
    std::vector<std::pair<unsigned, unsigned>> partyHeroes;
    for (unsigned n = 4; n < 10; ++n) {
        HeroActivate(1 + n, 50 + n, 0, 0);
        partyHeroes.push_back({PRT_LOCAL_PLAYER, 50 + n});
    }
    MakeOwnParty(1, partyHeroes);
    const unsigned roster = MakeRoster(0);
    const unsigned own = Row(roster, PT_ROSTER_CHILD_PLAYERS, PRT_LOCAL_PLAYER);
    const unsigned add = FrameGetChild(own, PT_PLAYER_CHILD_HERO_ADD);
    ASSERT_NE(0u, add);
    EXPECT_TRUE(FrameIsShown(add));     // 7 of 8, 6 heroes of 10
    const unsigned list = FrameGetChild(add, 0);
    ASSERT_EQ(5u, CtlDropListGetCount(list));
    // By profession, pool order within one: hero 2 (1), hero 3 (2), heroes 1 and 4 (3).
    std::vector<uint32_t> data;
    for (unsigned n = 0; n < 5; ++n)
        data.push_back(CtlDropListGetItemData(list, n));
    EXPECT_EQ((std::vector<uint32_t>{0, 2, 3, 1, 4}), data);
    FrameNotify(list, CTL_DROPLIST_NOTIFY_SELECTED, 0, 0);
    EXPECT_EQ(0u, Sent(33));
    FrameNotify(list, CTL_DROPLIST_NOTIFY_SELECTED, 2, 0);
    ASSERT_EQ(1u, Sent(33));
    EXPECT_EQ(3u, m_server.Last(33).U32(4));

    // Room for two more but a seventh hero: hidden.
    mission.m_record.partyMax = 10;
    ConstMissionSetTestRecord(PRT_MISSION, &mission.m_record);
    HeroActivate(1, 49, 0, 0);
    PartyCliAddHero(PRT_OWN_PARTY, PRT_LOCAL_PLAYER, 49, 1, 0);
    EXPECT_FALSE(FrameIsShown(add));
}

// ---- minion roster window ----

// Minions by display flags: 0x100 in list 1, 0x4000 in list 2, neither
// not at all; a minion whose flags changed since it was added is still
// found when it goes; the last of a group hides its header; a new
// selection deselects the old row; the window is never below 200 x 50.
TEST_F(QvUiGmPartyRows, MinionRosterByFlags) {
    PrtMission mission(MISSION_MAP_GAME);
    MakeOwnParty(1);
    std::vector<MonsterClass>& classes = CharCliGetContext()->monsterClasses;
    const size_t savedClasses = classes.size();
    const uint32_t flagsOf[3] = {0x100, 0x4000, 0x8};
    const unsigned firstClass = (unsigned)classes.size();
    classes.resize(savedClasses + 3);
    for (unsigned n = 0; n < 3; ++n)
        classes[firstClass + n].record[4] = flagsOf[n];
    m_pets = {700, 701, 702, 703};
    m_displays = CharCliGetContext()->npcDisplayArray.Count();
    for (unsigned n = 0; n < 4; ++n)
        CharCliGetContext()->npcDisplayArray.Add({700 + n, 0, 0x20000000u | (firstClass + (n == 3 ? 0 : n))});

    const unsigned window = Create("Minions", GmPartyMinionsProc, {300, 100, 600, 400});
    const unsigned view = FrameGetChild(window, PT_MINIONS_CHILD_VIEW);
    ASSERT_NE(0u, view);
    unsigned list = 0;
    FrameSendMessage(view, CTL_VIEW_MSG_GET_PAGE, 0, (uintptr_t)&list);
    ASSERT_TRUE(FrameHasClass(list, PtMinionListProc));
    const FrameSizeI def = FrameGetDefSize(window);
    EXPECT_EQ(200, def.w);
    EXPECT_EQ(50, def.h);

    for (unsigned agent = 700; agent < 704; ++agent)
        PartyCliAddTeamAgent(0, agent);
    EXPECT_NE(0u, Row(list, PT_MINION_LIST_CHILD_MINIONS, 700));
    EXPECT_NE(0u, Row(list, PT_MINION_LIST_CHILD_MINIONS, 703));
    EXPECT_NE(0u, Row(list, PT_MINION_LIST_CHILD_SPIRITS, 701));
    EXPECT_EQ(0u, Row(list, PT_MINION_LIST_CHILD_MINIONS, 702));
    EXPECT_EQ(0u, Row(list, PT_MINION_LIST_CHILD_SPIRITS, 702));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(list, PT_MINION_LIST_CHILD_SPIRITS_HEADER)));

    // Selection: 700, then 703 deselects 700's bar.
    auto selected = [&](unsigned agent) {
        GmAgentStatusState state = {};
        FrameSendMessage(FrameGetChild(Row(list, PT_MINION_LIST_CHILD_MINIONS, agent), 0), AGENT_STATUS_MSG_STATE, 0,
                         (uintptr_t)&state);
        return (state.flags & AGENT_STATUS_FLAG_SELECTED) != 0;
    };
    for (unsigned agent : {700u, 703u}) {
        PtSelection pick = {MEMBER_TYPE_HENCHMAN, 1, agent};
        const FrameNotifyRecord row = {0, agent, PT_ROW_NOTIFY_SELECT, (uintptr_t)&pick, 0};
        FrameNotify(FrameGetChild(list, PT_MINION_LIST_CHILD_MINIONS), CTL_FRAMELIST_NOTIFY_ITEM, (uintptr_t)&row, 0);
        FrameSendMessage(FrameGetChild(Row(list, PT_MINION_LIST_CHILD_MINIONS, agent), 0), AGENT_STATUS_MSG_SELECTED,
                         1, 0);
    }
    PtSelection s = {};
    FrameSendMessage(list, PT_ROSTER_MSG_GET_SELECTION, 0, (uintptr_t)&s);
    EXPECT_EQ(703u, s.id);
    EXPECT_FALSE(selected(700));
    EXPECT_TRUE(selected(703));

    // The spirit's flags change to 0x100 before it goes: still removed.
    classes[firstClass + 1].record[4] = 0x100;
    PartyCliRemoveTeamAgent(0, 701);
    EXPECT_EQ(0u, Row(list, PT_MINION_LIST_CHILD_SPIRITS, 701));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(list, PT_MINION_LIST_CHILD_SPIRITS_HEADER)));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(list, PT_MINION_LIST_CHILD_MINIONS_HEADER)));
    for (unsigned agent : {700u, 703u, 702u})
        PartyCliRemoveTeamAgent(0, agent);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(list, PT_MINION_LIST_CHILD_MINIONS_HEADER)));
    Step();
    const FrameRectF r = RectOf(window);
    EXPECT_GE(r.x1 - r.x0, 200.0f);
    EXPECT_GE(r.y1 - r.y0, 50.0f);
    FrameDestroy(window);
    classes.resize(savedClasses);
}

// ---- picture ----

// The party window on a game map: the player's row with its two heroes
// (commander buttons), the other player, a henchman and a pet with its
// commander button.  The picture is "party_roster.bmp".
TEST_F(QvUiGmPartyRows, ScreenshotRosterOnGameMap) {
    PrtMission mission(MISSION_MAP_GAME);
    FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
    m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
    ASSERT_NE(0u, m_view);
    Step();
    const uint32_t values[5] = {}, equip[5] = {}, colors[5] = {};
    HeroDataAdd(20, 10, values, 0, 0, equip, colors, L"");
    HeroActivate(20, 50, 0, 0);
    PetAdd(600, PRT_LOCAL_PLAYER, L"Pet", 0, 0, 0);
    m_pets = {600};
    m_displays = CharCliGetContext()->npcDisplayArray.Count();
    CharCliGetContext()->npcDisplayArray.Add({600, 0, 0x20000000u | 0x7000u});
    MakeOwnParty(2, {{PRT_LOCAL_PLAYER, 50}, {PRT_LOCAL_PLAYER, 51}}, 1);
    const uint32_t record[1] = {0};
    FrameBroadcastMessage(PRT_PARTY_CHANGED, (uintptr_t)record, 0);
    Step();
    PartyCliAddTeamAgent(0, 600);
    const unsigned window = FrameGetChild(m_view, 89);
    ASSERT_NE(0u, window);
    for (int i = 0; i < 6; ++i)
        Step();
    unsigned roster = 0;
    FrameSendMessage(FrameGetChild(window, 0), CTL_VIEW_MSG_GET_PAGE, 0, (uintptr_t)&roster);
    ASSERT_TRUE(FrameHasClass(roster, PtRosterProc));
    const unsigned own = Row(roster, PT_ROSTER_CHILD_PLAYERS, PRT_LOCAL_PLAYER);
    const unsigned button = FrameGetChild(FrameGetChild(own, 54), PT_HERO_CHILD_COMMANDER);
    ASSERT_NE(0u, button);
    EXPECT_NE(0u, Row(roster, PT_ROSTER_CHILD_HENCHMEN, 300));
    EXPECT_NE(0u, Row(roster, PT_ROSTER_CHILD_PETS, 600));
    const std::vector<uint32_t> screen = Screen();
    // The commander button draws its art (solid in the picture's colour).
    const FramePointF centre = CentreOf(button);
    EXPECT_EQ(0xFFE0C020u, PixelAt(screen, centre.x - 6, centre.y - 6) | 0xFF000000u);
    EXPECT_TRUE(SaveScreen(screen, "party_roster.bmp"));
}

// The real road: heroes joining and leaving come from the test game server
// through the party client; the third hero is renumbered when the second
// leaves, and a hero of another player makes no row in this one.
TEST_F(QvUiGmPartyRows, HeroesFromTheServer) {
    PrtMission mission(MISSION_MAP_GAME);
    MakeOwnParty(2);
    const unsigned roster = MakeRoster(0);
    const unsigned row = Row(roster, PT_ROSTER_CHILD_PLAYERS, PRT_LOCAL_PLAYER);
    ASSERT_NE(0u, row);
    for (unsigned agent : {50u, 51u, 52u})
        m_server.SendPartyHero(PRT_OWN_PARTY, PRT_LOCAL_PLAYER, agent, agent - 40);
    m_server.SendPartyHero(PRT_OWN_PARTY, PRT_LOCAL_PLAYER + 1, 60, 30);
    ASSERT_TRUE(m_session->RunUntil([&] { return FrameGetChild(row, 56) != 0; }));
    EXPECT_EQ(0u, FrameGetChild(row, 64));
    int slot = -1;
    FrameSendMessage(FrameGetChild(row, 56), PT_HERO_MSG_GET_SLOT, 0, (uintptr_t)&slot);
    EXPECT_EQ(2, slot);
    m_server.SendPartyHeroRemove(PRT_OWN_PARTY, 51);
    ASSERT_TRUE(m_session->RunUntil([&] { return FrameGetChild(row, 55) == 0; }));
    FrameSendMessage(FrameGetChild(row, 56), PT_HERO_MSG_GET_SLOT, 0, (uintptr_t)&slot);
    EXPECT_EQ(1, slot);
    // A player joins through the server: a row of its own.
    m_server.SendPartyMember(PRT_OWN_PARTY, 150, 1);
    ASSERT_TRUE(m_session->RunUntil([&] { return Row(roster, PT_ROSTER_CHILD_PLAYERS, 150) != 0; }));
}
