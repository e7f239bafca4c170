// The party window's content in an outpost, on the real game view and the
// real party client, whose requests reach the test game server.
// The roster: what the server tells it is checked, not asserted (a player
// removed that is not listed, an invitation without a party, a selection
// whose row is missing), the header toggles mark the layout changed (the
// rows themselves are tested in ptrows_test.cpp).
// The party buttons: the remove button's rules and tips (a table), leave
// sends 170 and takes every hero out (34 with 38), search raises
// 0x100001A8, the mode buttons send 163; the assist button's icon.
// The formation: the start cases (a table: the mission list asked for and
// the button held until its answer, the confirmation below the wanted size
// and the two boxes' starts, the battle outpost's 160 and 161), invitations
// (a typed name, a player target, the one-second throttle and a new
// target), what hides while the player does not lead, and the join
// panel's answers held without a selected invitation.  The picture
// "party_formation.bmp" shows the window in an outpost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/agentview/avselect.h"
#include "qv/chat/ctedit.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/gmchatint.h"
#include "qv/ui/game/gmcontext.h"
#include "qv/ui/game/gmpartyframe.h"
#include "qv/ui/game/gmpartyutil.h"
#include "qv/ui/game/party/ptassistbutton.h"
#include "qv/ui/game/party/ptbuttons.h"
#include "qv/ui/game/party/ptformation.h"
#include "qv/ui/game/party/ptjoin.h"
#include "qv/ui/game/party/ptroster.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictleditbox.h"
#include "qv/ui/uictlsmall.h"
#include "qv/ui/uigame.h"
#include "support/testuidata.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : unsigned {
    PFT_MISSION = 5,
    PFT_OWN_PARTY = 4,
    PFT_OTHER_PARTY = 7,
    PFT_LOCAL_PLAYER = 100,
    PFT_PARTY_CHANGED = 0x10000112,
    PFT_VIEW_CHILD_PARTY = 89,
    PFT_PLAYER_AGENT = 40,
    PFT_PLAYER = 120,
};

// The mission of the test: type, flags, the wanted size (word 6), the
// party limit (word 7) and the player limit (word 9).
class PftMission {
public:
    PftMission(uint32_t type, uint32_t flags, uint32_t wanted = 0, uint32_t partyMax = 8, uint32_t players = 8) {
        m_record = *ConstMissionGet(0);
        m_record.type = type;
        m_record.flags = flags;
        m_record.data6 = wanted;
        m_record.partyMax = partyMax;
        m_record.data9 = players;
        m_record.data29[0] = 3;
        ConstMissionSetTestRecord(PFT_MISSION, &m_record);
        m_saved = *MissionCliGetContext();
        MissionCliGetContext()->missionId = PFT_MISSION;
        MissionCliGetContext()->mapKind = MISSION_MAP_OUTPOST;
    }
    ~PftMission() {
        ConstMissionSetTestRecord(PFT_MISSION, nullptr);
        *MissionCliGetContext() = m_saved;
    }
    ConstMission m_record;
    MissionClientContext m_saved;
};

// The global UI messages a probe frame heard.
std::vector<unsigned> s_pftHeard;
int PftProbeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId >= 0x10000000u)
        s_pftHeard.push_back(hdr->msgId);
    return FrameDefProc(hdr, param1, param2);
}

class QvUiGmPartyFormation : public GmViewScreenTest {
protected:
    QvUiGmPartyFormation() { m_stringsPerFile = 80000; }
    void BeforeWorld() override {
        std::vector<std::wstring> strings(80000);
        strings[3] = L"Someone";
        strings[1207] = L"Party";
        strings[52068] = L"Party %num1%/%num2%";
        for (unsigned id : {25u, 26u, 31437u, 31436u, 1214u, 61767u, 61768u, 36701u, 1209u, 1212u, 79358u, 57810u,
                            1219u, 1220u, 51862u, 56559u, 704u, 61769u, 64897u, 68602u, 1211u, 51805u, 51806u,
                            39942u, 79355u, 52266u})
            strings[id] = L"T" + std::to_wstring(id);
        strings[31437] = L"Enter Mission";
        strings[1209] = L"Remove";
        strings[1212] = L"Leave";
        strings[57810] = L"Search";
        strings[1223] = L"Start with %num2% of %num1%?";
        SetStrings(0, strings);
        const std::wstring forms = m_dir.file(L"partyforms.txt");
        const std::wstring text = std::wstring(1, (wchar_t)0xFEFF) +
                                  L"[GmView]\r\nDefSize=1024,768\r\nChat=12,520,420,170,LB\r\n" +
                                  TestUiChatPartyForms();
        FILE* f = _wfopen(forms.c_str(), L"wb");
        ASSERT_TRUE(f);
        fwrite(text.data(), sizeof(wchar_t), text.size(), f);
        fclose(f);
        FrameLoadFormFile(forms.c_str());
        for (uint32_t id : {(uint32_t)UI_DLG_ART_BODY_SIZE_BOTH, (uint32_t)UI_DLG_ART_BODY_TITLED,
                            (uint32_t)UI_DLG_ART_TITLE, (uint32_t)UI_DLG_ART_CLOSE, (uint32_t)UI_ART_PANEL_4,
                            (uint32_t)UI_ART_PANEL, (uint32_t)UI_ART_BTN_CHECK, (uint32_t)UI_EDITBOX_ART_PLAIN,
                            (uint32_t)PT_ART_INVITE_BUTTONS, (uint32_t)PT_ART_MODE_BUTTONS,
                            (uint32_t)PT_ART_BUTTON_HIGHLIGHT, (uint32_t)PT_ASSIST_ART_ICONS})
            ASSERT_TRUE(TestWriteArt(id, 64, 64, [id](unsigned x, unsigned y) {
                if (id == UI_ART_PANEL_4 || id == UI_ART_PANEL)
                    return 0xC0203040u;
                if (id == UI_DLG_ART_BODY_SIZE_BOTH || id == UI_DLG_ART_BODY_TITLED)
                    return 0xFF303848u;
                if (id == PT_ART_INVITE_BUTTONS)
                    return 0xFF40C060u;
                return ((x / 8 + y / 8) & 1) ? 0xFF8090A0u : 0xFF506080u;
            }));
        ChatEditResetState(false);
    }
    void BeforeGame() override { GmContextCreate(); }
    void AfterGame() override {
        PartyCliReset();
        GmContextDestroy();
    }
    void AfterWorld() override {
        ChatEditResetState(true);
        FormResetAll();
    }

    // The own party (the local player and `others` more players), led by
    // the player when `leads`; the party window opened in the outpost.
    void OpenWindow(unsigned others = 0, bool leads = true, unsigned henchmen = 0) {
        MissionCliGetContext()->playerId = PFT_LOCAL_PLAYER;
        FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
        m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
        ASSERT_NE(0u, m_view);
        Step();
        PartyCliBeginParty(PFT_OWN_PARTY);
        PartyCliAddMember(PFT_OWN_PARTY, PFT_LOCAL_PLAYER, 0);
        for (unsigned n = 0; n < others; ++n)
            PartyCliAddMember(PFT_OWN_PARTY, PFT_LOCAL_PLAYER + 1 + n, 0);
        for (unsigned n = 0; n < henchmen; ++n)
            PartyCliAddHenchman(PFT_OWN_PARTY, 300 + n, L"Hench", 0, 0);
        PartyCliEndParty(PFT_OWN_PARTY);
        PartyCliSetOwnParty(PFT_OWN_PARTY, leads ? 1 : 0);
        const uint32_t record[1] = {0};
        FrameBroadcastMessage(PFT_PARTY_CHANGED, (uintptr_t)record, 0);
        Step();
        ASSERT_NE(0u, Window());
        ASSERT_NE(0u, Formation());
    }
    unsigned Window() const { return FrameGetChild(m_view, PFT_VIEW_CHILD_PARTY); }
    unsigned Formation() const { return FrameGetChild(Window(), PT_FRAME_CHILD_FORMATION); }
    unsigned Child(unsigned id) const { return FrameGetChild(Formation(), id); }
    unsigned InviteChild(unsigned id) const { return FrameGetChild(Child(PT_FORMATION_CHILD_INVITE), id); }
    // The roster inside the invite panel's view.
    unsigned Roster() const {
        unsigned page = 0;
        FrameSendMessage(InviteChild(PT_INVITE_CHILD_VIEW), CTL_VIEW_MSG_GET_PAGE, 0, (uintptr_t)&page);
        return page;
    }
    // Everything the client sent so far has reached the server.
    unsigned Sent(unsigned msgId) {
        EXPECT_TRUE(m_session->SyncWithServer(m_server));
        return m_server.Count(msgId);
    }
    void Confirm(unsigned box) { FrameNotify(Child(box), 11, 0, 0); }
};

}  // namespace

// ---- roster ----

// The server's messages are checked: a player removed that is not listed,
// an invitation without a party and another party's messages change
// nothing and assert nothing; the header toggles hide their list and mark
// the layout changed; a selection of a row that is not there is logged.
TEST_F(QvUiGmPartyFormation, RosterTakesWhatTheServerSaysSafely) {
    PftMission mission(1, 0);
    OpenWindow(1);
    if (HasFatalFailure())
        return;
    const unsigned roster = Roster();
    ASSERT_NE(0u, roster);
    EXPECT_TRUE(FrameHasClass(roster, PtRosterProc));
    // The lists of an outpost roster: players, henchmen, pets, minions and
    // outgoing invitations; headers hidden; no incoming list.
    for (unsigned child : {0u, 1u, 3u, 4u, 5u, 7u, 8u})
        EXPECT_NE(0u, FrameGetChild(roster, child)) << child;
    EXPECT_EQ(0u, FrameGetChild(roster, PT_ROSTER_CHILD_INVITES_IN));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(roster, PT_ROSTER_CHILD_PETS_HEADER)));
    int changed = 0;
    FrameSendMessage(roster, PT_ROSTER_MSG_CHANGED, 0, (uintptr_t)&changed);
    FrameSendMessage(roster, PT_ROSTER_MSG_CHANGED, 0, (uintptr_t)&changed);
    EXPECT_EQ(0, changed);

    const uint32_t gone[2] = {0, 999};
    FrameBroadcastMessage(PT_MSG_PLAYER_REMOVED, (uintptr_t)gone, 0);
    FrameBroadcastMessage(PT_MSG_HENCHMAN_REMOVED, (uintptr_t)gone, 0);
    const uint32_t noParty[2] = {0, 1};
    FrameBroadcastMessage(PT_INVITE_SENT, (uintptr_t)noParty, 0);
    const uint32_t ended[2] = {PFT_OTHER_PARTY, 3};
    FrameBroadcastMessage(PT_INVITE_ENDED, (uintptr_t)ended, 0);
    const uint32_t cleared[1] = {0};
    FrameBroadcastMessage(PT_MSG_HENCHMEN_CLEARED, (uintptr_t)cleared, 0);
    Step();
    FrameSendMessage(roster, PT_ROSTER_MSG_CHANGED, 0, (uintptr_t)&changed);
    EXPECT_EQ(1, changed);      // clearing the henchmen relays the lists

    // A row's selection whose row is not there: the selection is kept and
    // told, nothing asserts.
    PtSelection pick = {MEMBER_TYPE_PLAYER, 1, PFT_LOCAL_PLAYER + 1};
    const FrameNotifyRecord row = {0, PFT_LOCAL_PLAYER + 1, PT_ROW_NOTIFY_SELECT, (uintptr_t)&pick, 0};
    FrameNotify(FrameGetChild(roster, PT_ROSTER_CHILD_PLAYERS), CTL_FRAMELIST_NOTIFY_ITEM, (uintptr_t)&row, 0);
    PtSelection now = {};
    FrameSendMessage(roster, PT_ROSTER_MSG_GET_SELECTION, 0, (uintptr_t)&now);
    EXPECT_EQ((uint32_t)MEMBER_TYPE_PLAYER, now.memberType);
    EXPECT_EQ(PFT_LOCAL_PLAYER + 1u, now.id);
    // The same row with selected 0 deselects it.
    pick.selected = 0;
    FrameNotify(FrameGetChild(roster, PT_ROSTER_CHILD_PLAYERS), CTL_FRAMELIST_NOTIFY_ITEM, (uintptr_t)&row, 0);
    FrameSendMessage(roster, PT_ROSTER_MSG_GET_SELECTION, 0, (uintptr_t)&now);
    EXPECT_EQ((uint32_t)MEMBER_TYPE_NONE, now.memberType);

    // A header closed hides its list and marks the layout changed.
    FrameSendMessage(roster, PT_ROSTER_MSG_CHANGED, 0, (uintptr_t)&changed);
    FrameNotify(FrameGetChild(roster, PT_ROSTER_CHILD_MINIONS_HEADER), UI_CTL_GROUP_HEADER_NOTIFY_OPEN, 0, 0);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(roster, PT_ROSTER_CHILD_MINIONS)));
    FrameSendMessage(roster, PT_ROSTER_MSG_CHANGED, 0, (uintptr_t)&changed);
    EXPECT_EQ(1, changed);
    FrameSendMessage(roster, PT_ROSTER_MSG_CHANGED, 0, (uintptr_t)&changed);
    EXPECT_EQ(0, changed);
}

// ---- party buttons ----

// The remove button by selection and leadership: enabled state and tip.
TEST_F(QvUiGmPartyFormation, RemoveButtonRulesAndTips) {
    PftMission mission(1, 0);
    OpenWindow(1);
    if (HasFatalFailure())
        return;
    const unsigned remove = Child(PT_FORMATION_CHILD_REMOVE);
    ASSERT_NE(0u, remove);
    struct Case {
        uint32_t type, id;
        bool leads, enabled;
        unsigned tip;
    } cases[] = {
        {MEMBER_TYPE_HENCHMAN, 300, false, false, 51806},
        {MEMBER_TYPE_HENCHMAN, 300, true, true, 1209},
        {MEMBER_TYPE_PLAYER, PFT_LOCAL_PLAYER, true, false, 1209},
        {MEMBER_TYPE_PLAYER, PFT_LOCAL_PLAYER + 1, true, true, 1209},
        {MEMBER_TYPE_PLAYER, PFT_LOCAL_PLAYER + 1, false, false, 51806},
        {MEMBER_TYPE_HERO, (PFT_LOCAL_PLAYER << 16) | 5, false, true, 1209},
        {MEMBER_TYPE_HERO, ((PFT_LOCAL_PLAYER + 1) << 16) | 5, true, false, 51805},
        {MEMBER_TYPE_INVITE_OUT, PFT_OTHER_PARTY, true, true, 1211},
        {MEMBER_TYPE_NONE, 0, true, false, 1209},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.type) + " " + std::to_string(k.id) + " leads " + std::to_string(k.leads));
        if (k.leads)
            PartyCliGetContext()->client.flags |= PARTY_FLAG_LEADER;
        else
            PartyCliGetContext()->client.flags &= ~PARTY_FLAG_LEADER;
        const PtSelection s = {k.type, k.type != MEMBER_TYPE_NONE ? 1u : 0u, k.id};
        FrameSendMessage(remove, PT_BUTTON_MSG_SELECTION, (uintptr_t)&s, 0);
        EXPECT_TRUE(FrameIsShown(remove));
        EXPECT_EQ(k.enabled, FrameIsEnabled(remove));
        EXPECT_EQ(k.tip, PtPartyButtonGetTip(remove));
    }
    // A locked membership hides it.
    PartyCliTakeMembershipLock();
    const uint32_t locked[1] = {1};
    FrameBroadcastMessage(0x10000128, (uintptr_t)locked, 0);
    EXPECT_FALSE(FrameIsShown(remove));
    PartyCliReleaseMembershipLock();
}

// Leave hides with the player alone and shows again when a henchman joins;
// pressed it sends 170 and takes every hero out (34 with 38).  Search
// raises 0x100001A8; the mode button sends 163 with its value; the assist
// button's icon is latest x 2 + right side.
TEST_F(QvUiGmPartyFormation, LeaveSearchModeAndAssist) {
    PftMission mission(1, 0);
    OpenWindow(0);
    if (HasFatalFailure())
        return;
    const unsigned leave = Child(PT_FORMATION_CHILD_LEAVE);
    ASSERT_NE(0u, leave);
    EXPECT_FALSE(FrameIsShown(leave));
    PartyCliAddHenchman(PFT_OWN_PARTY, 301, L"Hench", 0, 0);
    EXPECT_TRUE(FrameIsShown(leave));
    FrameSendMessage(leave, PT_BUTTON_MSG_ACT, 0, 0);
    EXPECT_EQ(1u, Sent(170));
    ASSERT_EQ(1u, m_server.Count(34));
    EXPECT_EQ(38u, m_server.Last(34).U32(4));

    const unsigned probe = Create("Probe", PftProbeProc, {0, 0, 1, 1});
    FrameRegisterMessage(probe, PT_MSG_SEARCH_TOGGLE);
    s_pftHeard.clear();
    const unsigned search = PARTY_BUTTON_SEARCH;
    const unsigned button = FrameCreate(Formation(), 0x300, 40, PtPartyButtonProc, (void*)&search, nullptr);
    FrameSendMessage(button, PT_BUTTON_MSG_ACT, 0, 0);
    EXPECT_EQ(std::vector<unsigned>{PT_MSG_SEARCH_TOGGLE}, s_pftHeard);
    EXPECT_EQ(52266u, PtPartyButtonGetTip(button));
    // The toggle opened the party search window over the panel: close it.
    FrameSendMessage(button, PT_BUTTON_MSG_ACT, 0, 0);
    FrameDestroy(button);
    FrameDestroy(probe);

    const unsigned group = FrameCreate(Formation(), 0x300, 41, PtModeGroupProc, nullptr, nullptr);
    const unsigned on = FrameGetChild(group, PT_MODE_GROUP_CHILD_ON);
    ASSERT_NE(0u, on);
    ASSERT_TRUE(FrameHasClass(on, PtModeButtonProc));
    const FramePointF at = {20, 20};
    const FrameSizeF size = {120, 30};
    FrameSetPlacement(group, &at, &size);
    Step();
    Click(on);
    Step();
    EXPECT_EQ(1u, Sent(163));
    EXPECT_EQ(1u, m_server.Last(163).U32(4));
    EXPECT_EQ(1u, PartyCliGetFlagBit4());
    FrameDestroy(group);

    const unsigned assist = FrameCreate(Formation(), 0x300, 42, PtAssistButtonProc, nullptr, nullptr);
    struct Icon {
        bool latest, right;
        unsigned image;
    } icons[] = {{false, false, 0}, {false, true, 1}, {true, false, 2}, {true, true, 3}};
    for (const Icon& k : icons) {
        FrameSendMessage(assist, PT_ASSIST_MSG_SET_LATEST, k.latest, 0);
        FrameSendMessage(assist, PT_ASSIST_MSG_SET_RIGHT, k.right, 0);
        EXPECT_EQ(k.image, PtAssistButtonGetImage(assist));
    }
    FrameDestroy(assist);
}

// ---- formation ----

// Start by map and party: the message sent and whether the button waits.
TEST_F(QvUiGmPartyFormation, StartCases) {
    struct Case {
        const char* name;
        uint32_t type, flags, wanted;
        uint32_t partyFlags;
        unsigned confirmBox;    // 0: none asked
        unsigned msg;           // the message sent
        uint32_t value;         // its first field (0xFFFFFFFF: none checked)
    } cases[] = {
        {"enter", 1, 0, 0, 0, 0, 173, 1},
        {"mission list", 1, 0x100000, 0, 0, 0, 162, 0xFFFFFFFF},
        {"below the wanted size, confirmed", 1, 0x100, 4, 0, PT_FORMATION_CHILD_BOX_CONFIRM, 173, 1},
        {"battle start", 4, 0, 0, 0, 0, 160, 0xFFFFFFFF},
        {"battle cancel", 15, 0, 0, PARTY_FLAG_BATTLE_SELECT, 0, 161, 0xFFFFFFFF},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        if (unsigned old = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW))
            FrameDestroy(old);
        PartyCliReset();
        m_server.ClearMessages();
        PftMission mission(k.type, k.flags, k.wanted);
        OpenWindow(1);
        if (HasFatalFailure())
            return;
        PartyCliGetContext()->client.flags |= k.partyFlags;
        const unsigned start = Child(PT_FORMATION_CHILD_START);
        ASSERT_NE(0u, start);
        EXPECT_TRUE(FrameIsShown(start));
        EXPECT_TRUE(FrameIsEnabled(start));
        FrameNotify(start, CTL_BTN_NOTIFY_CLICKED, 0, 0);
        if (k.confirmBox) {
            ASSERT_NE(0u, Child(k.confirmBox));
            EXPECT_EQ(0u, Sent(k.msg));
            Confirm(k.confirmBox);
        }
        EXPECT_EQ(1u, Sent(k.msg));
        if (k.value != 0xFFFFFFFF) {
            EXPECT_EQ(k.value, m_server.Last(k.msg).U32(4));
        }
        // The request is under way: the button waits for the answer.
        EXPECT_FALSE(FrameIsEnabled(start));
        if (k.msg == 162) {
            TArray<uint32_t> list;
            FrameBroadcastMessage(0x1000012C, (uintptr_t)&list, 0);
            // The list is shown; the button waits for the selection window.
            EXPECT_FALSE(FrameIsEnabled(start));
            FrameSendMessage(Formation(), PT_FORMATION_MSG_SELECTION_OPEN, 0, 0);
        } else {
            const uintptr_t result[2] = {42, 0};
            FrameBroadcastMessage(0x10000117, (uintptr_t)result, 0);
        }
        EXPECT_TRUE(FrameIsEnabled(start));
    }
    // Box 10's confirmation starts with 0.
    PftMission mission(1, 0);
    PartyCliGetContext()->client.flags &=
        ~(PARTY_FLAG_BATTLE_PENDING | PARTY_FLAG_CANCEL_PENDING | PARTY_FLAG_ENTER_PENDING | PARTY_FLAG_BATTLE_SELECT);
    m_server.ClearMessages();
    const uintptr_t notice[3] = {42, 0, (uintptr_t)TextEncodeId(1207)};
    FrameBroadcastMessage(0x10000138, (uintptr_t)notice, 0);
    ASSERT_NE(0u, Child(PT_FORMATION_CHILD_BOX_NOTICE));
    Confirm(PT_FORMATION_CHILD_BOX_NOTICE);
    EXPECT_EQ(1u, Sent(173));
    EXPECT_EQ(0u, m_server.Last(173).U32(4));
}

// Invitations: a typed name wins (169); else the target player (168); two
// within a second send one, a new target one at once.
TEST_F(QvUiGmPartyFormation, InvitesByNameAndTarget) {
    PftMission mission(1, 0);
    OpenWindow(0);
    if (HasFatalFailure())
        return;
    const unsigned edit = InviteChild(PT_INVITE_CHILD_EDIT);
    const unsigned button = InviteChild(PT_INVITE_CHILD_BUTTON);
    ASSERT_NE(0u, edit);
    ASSERT_NE(0u, button);
    EXPECT_TRUE(FrameIsShown(button));
    EXPECT_FALSE(FrameIsEnabled(button));       // no name, no target
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (uintptr_t)L"Somebody Else", 0);
    FrameNotify(edit, CTL_EDIT_NOTIFY_CHANGED, 0, 0);
    EXPECT_TRUE(FrameIsEnabled(button));
    FrameSendMessage(button, PT_BUTTON_MSG_ACT, 0, 0);
    ASSERT_EQ(1u, Sent(169));
    EXPECT_EQ(L"Somebody Else", m_server.Last(169).Text(4));
    FrameNotify(edit, CTL_EDIT_NOTIFY_ESCAPE, 0, 0);

    // A player in the world as the target.
    EnterAgent(PFT_PLAYER_AGENT, PFT_PLAYER, 10, 10, 1);
    AgentViewSetManualTarget(PFT_PLAYER_AGENT);
    const AvTargetMessage target = {PFT_PLAYER_AGENT, 1, 0, 0, PFT_PLAYER_AGENT, 1};
    FrameBroadcastMessage(AV_UI_TARGETS_CHANGED, (uintptr_t)&target, 0);
    EXPECT_TRUE(FrameIsEnabled(button));
    FrameSendMessage(button, PT_BUTTON_MSG_ACT, 0, 0);
    FrameSendMessage(button, PT_BUTTON_MSG_ACT, 0, 0);
    ASSERT_EQ(1u, Sent(168));
    EXPECT_EQ((uint32_t)PFT_PLAYER, m_server.Last(168).U32(4));
    // A new target: at once.
    FrameBroadcastMessage(AV_UI_TARGETS_CHANGED, (uintptr_t)&target, 0);
    FrameSendMessage(button, PT_BUTTON_MSG_ACT, 0, 0);
    EXPECT_EQ(2u, Sent(168));
    // The same target after a second: again.
    FrameSendMessage(button, PT_BUTTON_MSG_ACT, 0, 0);
    EXPECT_EQ(2u, Sent(168));
    for (int i = 0; i < 70; ++i)
        Step(16);
    FrameSendMessage(button, PT_BUTTON_MSG_ACT, 0, 0);
    EXPECT_EQ(3u, Sent(168));
    AgentViewSetManualTarget(0);
}

// Not leading: the start button, the invite button and the name field
// hide; the join panel shows with an invitation and its buttons stay
// hidden for a player who does not lead.
TEST_F(QvUiGmPartyFormation, NotLeadingHidesStartAndInvite) {
    PftMission mission(1, 0);
    OpenWindow(1, false);
    if (HasFatalFailure())
        return;
    EXPECT_FALSE(FrameIsShown(Child(PT_FORMATION_CHILD_START)));
    EXPECT_FALSE(FrameIsShown(InviteChild(PT_INVITE_CHILD_BUTTON)));
    EXPECT_FALSE(FrameIsShown(InviteChild(PT_INVITE_CHILD_EDIT)));
    int placement = -1;
    FrameSendMessage(Window(), PT_FRAME_MSG_PLACEMENT, 0, (uintptr_t)&placement);
    EXPECT_EQ(2, placement);
    // The join panel waits hidden for an invitation; its answers are the
    // leader's.
    const unsigned join = Child(PT_FORMATION_CHILD_JOIN);
    ASSERT_NE(0u, join);
    EXPECT_FALSE(FrameIsShown(join));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(join, PT_JOIN_CHILD_ACCEPT)));
    // Leading again brings them back; the answers stay disabled with no
    // invitation selected, and pressing one sends nothing.
    PartyCliGetContext()->client.flags |= PARTY_FLAG_LEADER;
    FrameBroadcastMessage(0x10000120, 0, 0);
    EXPECT_TRUE(FrameIsShown(Child(PT_FORMATION_CHILD_START)));
    EXPECT_TRUE(FrameIsShown(InviteChild(PT_INVITE_CHILD_BUTTON)));
    EXPECT_TRUE(FrameIsShown(InviteChild(PT_INVITE_CHILD_EDIT)));
    for (unsigned child : {(unsigned)PT_JOIN_CHILD_ACCEPT, (unsigned)PT_JOIN_CHILD_DECLINE}) {
        const unsigned button = FrameGetChild(join, child);
        EXPECT_TRUE(FrameIsShown(button));
        EXPECT_FALSE(FrameIsEnabled(button));
        FrameNotify(button, CTL_BTN_NOTIFY_CLICKED, 0, 0);
    }
    EXPECT_EQ(0u, Sent(164));
    EXPECT_EQ(0u, m_server.Count(166));
}

// The picture: the outpost party window with its start button, invite
// panel and party buttons.
TEST_F(QvUiGmPartyFormation, ScreenshotPartyFormation) {
    PftMission mission(1, 0);
    OpenWindow(1, true, 1);
    if (HasFatalFailure())
        return;
    for (int i = 0; i < 4; ++i)
        Step();
    const std::vector<uint32_t> screen = Screen();
    const FrameRectF invite = RectOf(InviteChild(PT_INVITE_CHILD_BUTTON));
    EXPECT_GT(invite.x1 - invite.x0, 0.0f);
    EXPECT_TRUE(SaveScreen(screen, "party_formation.bmp"));
}
