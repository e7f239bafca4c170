// The deck builder under the real game view, over the client's real game
// connection: the test game server gives the player's character and a
// hero their professions, attribute points, skill copies and bars; the
// account's unlocked skills are set in the account client.  Skills are
// picked from the generated skill table by their properties (title, the
// two flags heroes never list, an alternate version, flag 0x400000).
// Proved: opening from a hero's bar preselects the hero and every change
// of agent (and the close) is broadcast, the agent query is answered; the
// profession list's items, selection and enabled state by a table of
// cases, a choice asks the server and nothing more; the list's fill rules
// for the character, a hero, maps with alternates, sealed-deck maps and
// unknown agents (an empty list, never an assertion); the remembered
// selection; the two modes; drags by mouse from the list to the bar and
// from the bar onto the window; "deck_builder.bmp" in edit mode.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "base/rtl/bitarray.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "net/msg/msgconn.h"
#include "qv/account/cli/acctcli.h"
#include "qv/account/cli/acctcliint.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/char/cli/charclivalue.h"
#include "qv/char/cli/charcliskill.h"
#include "qv/comm/commcli.h"
#include "qv/const/constchar.h"
#include "qv/const/constmission.h"
#include "qv/const/constsealeddeck.h"
#include "qv/const/constskill.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/controls/gmctlskillcard.h"
#include "qv/ui/game/controls/gmctlskilllist.h"
#include "qv/ui/game/controls/gmctlskilllistgroup.h"
#include "qv/ui/game/gmcontext.h"
#include "qv/ui/game/gmdeckbuilder.h"
#include "qv/ui/game/gmdeckskills.h"
#include "qv/ui/game/gmposseroster.h"
#include "qv/ui/game/gmskillbar.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/uictlsmall.h"
#include "qv/ui/uigame.h"
#include "support/testsupport.h"
#include "support/testuidata.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : uint32_t {
    DECK_START = 1000,
    DECK_TEAM = 1,
    DECK_PLAYER = 3,
    DECK_SELF = 40,
    DECK_HERO = 2,
    DECK_HERO_AGENT = 60,
    DECK_STRANGER = 77,
    DECK_PARTY = 4,
    DECK_SELF_PRIMARY = 1,
    DECK_HERO_PRIMARY = 2,
    DECK_WINDOW_CODE = DLG_DECK_BUILDER + 18,
    DECK_MSG_SECONDARY = 72,
    DECK_MSG_BAR_SET = 0x63,
    DECK_TEST_MISSION = 5,
    DECK_PREF_WINDOW = 56,
};

// What the windows broadcast to the bars, and the chat's system lines.
std::vector<uint32_t> g_deckDarken;
std::vector<std::wstring> g_deckChat;
int DeckRecorderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->frameId) {
        switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            FrameRegisterMessage(hdr->frameId, GM_SKILL_BAR_UI_DARKEN);
            FrameRegisterMessage(hdr->frameId, COMM_MSG_CHAT_OUTPUT);
            break;
        case GM_SKILL_BAR_UI_DARKEN:
            g_deckDarken.push_back((uint32_t)param1);
            return 1;
        case COMM_MSG_CHAT_OUTPUT:
            if (const CommChatOutput* out = reinterpret_cast<const CommChatOutput*>(param1))
                if (out->commType == COMM_TYPE_SYSTEM)
                    g_deckChat.push_back(out->codedText);
            return 1;
        default:
            break;
        }
    }
    return FrameDefProc(hdr, param1, param2);
}

// The first skill of the table (from 1) that pred accepts; 0 when none.
uint32_t DeckFindSkill(const std::function<bool(const ConstSkill&)>& pred, uint32_t after = 0) {
    for (uint32_t s = after + 1; s < SKILLS; ++s)
        if (pred(*ConstSkillGet(s)))
            return s;
    return 0;
}

bool DeckPlain(const ConstSkill& k) {
    return k.title == SKILL_TITLE_NONE && !(k.flags & (0x80000u | 0x2000000u | 0x400000u | SKILL_FLAG_ELITE)) &&
           k.relatedSkill == SKILLS;
}

class QvUiGmDeckBuilder : public GmViewScreenTest {
protected:
    QvUiGmDeckBuilder() { m_stringsPerFile = 90000; }

    void BeforeWorld() override {
        m_start = DECK_START;
        m_ground = 0;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[3] = L"?";
        strings[8] = L"%str1%";
        strings[10] = L" (busy)";
        strings[11] = L"";
        strings[35886] = L"Skills and Attributes";
        strings[78942] = L"Skills";
        strings[51772] = L"%str1% - %str2%";
        strings[44160] = L"Skills of %str1%";
        strings[44161] = L"Secondary Profession:";
        strings[44162] = L"%str1%/%str2%";
        strings[43669] = L"Skills can be changed only in towns and outposts.";
        strings[43670] = L"No skills to place.";
        strings[57737] = L"Attributes (%num1% points, %num2%)";
        strings[58888] = L"Empty slot.";
        strings[58889] = L"%str1% %str2%";
        strings[78940] = L"Empty.";
        strings[78941] = L"Skills are fixed here.";
        strings[82871] = L"A sealed deck is in use.";
        for (unsigned p = 1; p < 11; ++p)
            strings[ConstCharGetProfessionName(p)] = L"Prof" + std::to_wstring(p);
        for (unsigned s = 1; s < SKILLS; ++s)
            if (ConstSkillGet(s)->nameTextId < strings.size() && strings[ConstSkillGet(s)->nameTextId].empty())
                strings[ConstSkillGet(s)->nameTextId] = L"Skill " + std::to_wstring(s);
        SetStrings(0, strings);
        ASSERT_TRUE(TestLoadForms(m_dir.file(L"deckforms.txt"),
                                  std::wstring(TestUiStyleWindowPlaces()) + TestUiStyleWindowForms()));
        ASSERT_TRUE(TestUiWriteDialogArt());
        g_deckDarken.clear();
        g_deckChat.clear();
    }
    void AfterWorld() override { FormResetAll(); }
    // Edit mode, and the window at a fixed place of the screen.
    void OnPrefs() override {
        PrefSetFlag(GM_DECK_PREF_FLAG_EDIT, 1);
        // Large icons grouped by profession: the groups start open (the
        // attribute groups open only where the character has points).
        PrefSetValue(PREF_VALUE_SKILL_LIST_VIEW_MODE, SKILL_LIST_VIEW_LARGE);
        PrefSetValue(PREF_VALUE_SKILL_LIST_SORT_METHOD, SKILL_LIST_SORT_PROFESSION);
        PrefWindow place = {PREF_WINDOW_PLACE_LEFT | PREF_WINDOW_PLACE_BOTTOM, 150, 20, 750, 740};
        PrefSetWindow(DECK_PREF_WINDOW, &place);
    }
    void SetUp() override {
        GmViewScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
        m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
        ASSERT_NE(0u, m_view);
        m_recorder = Create("recorder", DeckRecorderProc, {0, 0, 1, 1});
        MissionCliGetContext()->playerId = DECK_PLAYER;
        MissionCliGetContext()->mapKind = 0;
        MissionCliGetContext()->missionId = DECK_TEST_MISSION;
        Mission(0, 0);
        Deliver({0xF3, DECK_TEAM});
        EnterAgent(DECK_SELF, DECK_PLAYER, 0, 0, DECK_TEAM);
        Deliver({0x23, DECK_SELF, 1});
        // Names arrive coded: string 8 around the literal.
        const std::wstring name = TextEncodeIdArgs(8, (unsigned)TEXT_PARAM_STR1, L"Wanderer", 0u);
        DeliverRecord(PlayerRecord(DECK_PLAYER, DECK_SELF, name.c_str()));
        ASSERT_EQ(DECK_SELF, CharCliAgentGetControlled());
        Server([&] { m_server.SendProfessions(DECK_SELF, DECK_SELF_PRIMARY, 0); });
        Server([&] { m_server.SendProfessionBits(DECK_SELF, (1u << 2) | (1u << 3)); });
        Server([&] { m_server.SendAttribState(DECK_SELF, 7, 120); });
        Server([&] { m_server.SendSkillBar(DECK_SELF, {}); });
        Server([&] { m_server.SendHeroData(DECK_HERO, 10); });
        Server([&] { m_server.SendHeroActivate(DECK_HERO, DECK_HERO_AGENT); });
        ASSERT_NE(nullptr, CharCliFindHeroByAgent(DECK_HERO_AGENT));
        Server([&] { m_server.SendProfessions(DECK_HERO_AGENT, DECK_HERO_PRIMARY, 0); });
        PartyCliBeginParty(DECK_PARTY);
        PartyCliAddMember(DECK_PARTY, DECK_PLAYER, 0);
        PartyCliAddHero(DECK_PARTY, DECK_PLAYER, DECK_HERO_AGENT, DECK_HERO, 0);
        PartyCliEndParty(DECK_PARTY);
        PartyCliSetOwnParty(DECK_PARTY, 1);
        if (!GmContextPeek()) {
            GmContextCreate();
            m_ownContext = true;
        }
        for (uint32_t& v : GmContextGet()->deckBuilderView)
            v = 0;
    }
    void TearDown() override {
        for (uint32_t s : m_unlocked)
            BitArrayClear(&AcctCliGetContext()->unlockedSkills, s);
        ConstMissionSetTestRecord(DECK_TEST_MISSION, nullptr);
        PartyCliReset();
        GmViewScreenTest::TearDown();
        if (m_ownContext)
            GmContextDestroy();
    }

    // A message of the server's, waited for until the client handled it.
    void Server(const std::function<void()>& send) { DeliverSent(send); }
    void Unlock(uint32_t skill) {
        BitArraySet(&AcctCliGetContext()->unlockedSkills, skill);
        m_unlocked.push_back(skill);
    }
    // The test mission's record with a data word and flags.
    void Mission(uint32_t data0, uint32_t flags, uint32_t type = 0) {
        m_missionRecord = *ConstMissionGet(DECK_TEST_MISSION);
        m_missionRecord.data0 = data0;
        m_missionRecord.flags = flags;
        m_missionRecord.type = type;
        ConstMissionSetTestRecord(DECK_TEST_MISSION, &m_missionRecord);
    }
    // The window as the skill bars open it (0x1000018D {agent}).
    void Open(uint32_t agent) {
        FrameBroadcastMessage(GM_SKILL_BAR_UI_OPEN_DECK_BUILDER, agent, 0);
        Step();
        m_deck = FrameGetChild(m_view, DECK_WINDOW_CODE);
        ASSERT_NE(0u, m_deck);
        Step();
        Step();
    }
    void Close() {
        FrameBroadcastMessage(GM_SKILL_BAR_UI_OPEN_DECK_BUILDER, 0, 0);
        Step();
        EXPECT_EQ(0u, FrameGetChild(m_view, DECK_WINDOW_CODE));
        m_deck = 0;
    }
    unsigned Child(unsigned code) const { return FrameGetChild(m_deck, code); }
    unsigned Area() const { return Child(GM_DECK_CHILD_SKILLS); }
    unsigned List() const { return FrameGetChild(Area(), GM_DECK_SKILLS_CHILD_LIST); }
    unsigned Bar() const { return FrameGetChild(Area(), GM_DECK_SKILLS_CHILD_BAR); }
    unsigned Professions() const { return Child(GM_DECK_CHILD_PROFESSIONS); }
    uint32_t Copies(uint32_t skill) const {
        uint32_t count = 0;
        FrameSendMessage(List(), GM_CTL_SKILL_LIST_MSG_GET_COPY_COUNT, skill, (uintptr_t)&count);
        return count;
    }
    bool Empty() const {
        bool empty = false;
        FrameSendMessage(List(), GM_CTL_SKILL_LIST_MSG_IS_EMPTY, 0, (uintptr_t)&empty);
        return empty;
    }
    uint32_t Selected() const {
        GmSkillListEntry entry = {};
        FrameSendMessage(List(), GM_CTL_SKILL_LIST_MSG_GET_SELECTION, 0, (uintptr_t)&entry);
        return entry.skillId;
    }
    uint32_t RosterAgent() const {
        uint32_t agent = 0;
        FrameSendMessage(Child(GM_DECK_CHILD_ROSTER), POSSE_MSG_GET_SELECTED, (uintptr_t)&agent, 0);
        return agent;
    }
    std::vector<uint32_t> ProfessionItems() const {
        std::vector<uint32_t> items;
        uint32_t count = 0;
        FrameSendMessage(Professions(), CTL_DROPLIST_MSG_GET_COUNT, (uintptr_t)&count, 0);
        for (uint32_t i = 0; i < count; ++i)
            items.push_back(CtlDropListGetItemData(Professions(), i));
        return items;
    }
    uint32_t ProfessionSelection() const {
        uint32_t index = CTL_DROPLIST_INDEX_NULL;
        FrameSendMessage(Professions(), CTL_DROPLIST_MSG_GET_SELECTION, (uintptr_t)&index, 0);
        return index;
    }
    // The frame of a listed skill's first copy, in whichever group it is.
    unsigned EntryOf(uint32_t skill) const {
        const unsigned groups = CtlViewGetPage(FrameGetChild(List(), GM_CTL_SKILL_LIST_CHILD_GROUPS));
        unsigned item = 0, code = 0;
        CtlFrameListGetRelativeItem(groups, CTL_FRAMELIST_REL_FIRST, 0, &item, &code);
        while (item) {
            if (unsigned e = CtlFrameListGetItemFrameId(FrameGetChild(item, GM_CTL_SKILL_GROUP_CHILD_ENTRIES), skill))
                return e;
            item = 0;
            CtlFrameListGetRelativeItem(groups, CTL_FRAMELIST_REL_AFTER, code, &item, &code);
        }
        return 0;
    }
    // The centre of the part of a list entry that the list's view shows.
    FramePointF VisibleCentre(unsigned entry) const {
        const FrameRectF e = RectOf(entry);
        const FrameRectF v = RectOf(FrameGetChild(List(), GM_CTL_SKILL_LIST_CHILD_GROUPS));
        const FrameRectF r = {std::max(e.x0, v.x0), std::max(e.y0, v.y0), std::min(e.x1, v.x1), std::min(e.y1, v.y1)};
        return FramePointF{(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
    }
    // What the client sent of an id since the last call for it.
    std::vector<TestLoginMsg> Sent(unsigned msgId) {
        EXPECT_TRUE(m_session->SyncWithServer(m_server));
        std::vector<TestLoginMsg> out;
        const std::vector<TestLoginMsg> all = m_server.Messages();
        for (size_t i = m_read; i < all.size(); ++i)
            if (all[i].id == msgId)
                out.push_back(all[i]);
        return out;
    }
    void Forget() {
        EXPECT_TRUE(m_session->SyncWithServer(m_server));
        m_read = m_server.Messages().size();
    }
    void DragByMouse(FramePointF from, FramePointF to) {
        MouseMove(from.x, from.y);
        Step();
        MouseDown(0, from.x, from.y);
        Step();
        for (int i = 1; i <= 4; ++i) {
            MouseMove(from.x + (to.x - from.x) * i / 4, from.y + (to.y - from.y) * i / 4);
            Step();
        }
        MouseUp(0, to.x, to.y);
        Step();
        Step();
    }

    unsigned m_recorder = 0;
    unsigned m_deck = 0;
    bool m_ownContext = false;
    std::vector<uint32_t> m_unlocked;
    ConstMission m_missionRecord = {};
    size_t m_read = 0;
};

}  // namespace

// Opened from a hero's bar the window shows the hero; each change of agent
// and the close reach the bars, and the agent query is answered.
TEST_F(QvUiGmDeckBuilder, OpensForTheHeroAndTellsTheBars) {
    Open(DECK_HERO_AGENT);
    EXPECT_EQ(DECK_HERO_AGENT, RosterAgent());
    ASSERT_FALSE(g_deckDarken.empty());
    EXPECT_EQ(DECK_HERO_AGENT, g_deckDarken.back());
    uint32_t asked = 0;
    FrameBroadcastMessage(GM_SKILL_BAR_UI_DARKEN_QUERY, 0, (uintptr_t)&asked);
    EXPECT_EQ(DECK_HERO_AGENT, asked);
    // The title names the hero after the window's own (the shown text).
    const std::wstring title = FrameGetTitle(m_deck) ? FrameGetTitle(m_deck) : L"";
    EXPECT_EQ(L"Skills and Attributes - ", title.substr(0, 24));
    // The roster's pick moves the window to the character.
    FrameSendMessage(Child(GM_DECK_CHILD_ROSTER), POSSE_MSG_SELECT, DECK_SELF, 0);
    FrameNotify(Child(GM_DECK_CHILD_ROSTER), POSSE_NOTIFY_SELECTED, DECK_SELF, 0);
    Step();
    EXPECT_EQ(DECK_SELF, g_deckDarken.back());
    FrameBroadcastMessage(GM_SKILL_BAR_UI_DARKEN_QUERY, 0, (uintptr_t)&asked);
    EXPECT_EQ(DECK_SELF, asked);
    Close();
    EXPECT_EQ(0u, g_deckDarken.back());
    // Without a parameter the roster's own selection is shown.
    g_deckDarken.clear();
    FrameBroadcastMessage(GM_SKILL_BAR_UI_OPEN_DECK_BUILDER, 0, 0);
    Step();
    m_deck = FrameGetChild(m_view, DECK_WINDOW_CODE);
    ASSERT_NE(0u, m_deck);
    EXPECT_NE(0u, RosterAgent());
    EXPECT_EQ(RosterAgent(), g_deckDarken.back());
}

// The attribute panel: shown under preference 11 (which clears the unspent
// points reminder, flag 49), its heading the free points and the second
// figure of the agent, following the server; the header's toggle is the
// preference.
TEST_F(QvUiGmDeckBuilder, AttributePanel) {
    auto heading = [&]() { return HeaderTextOf(FrameGetChild(Child(GM_DECK_CHILD_ATTRIBS), GM_DECK_ATTRIB_CHILD_HEADER)); };
    PrefSetFlag(GM_DECK_PREF_FLAG_ATTRIBS, 0);
    PrefSetFlag(GM_DECK_PREF_FLAG_POINTS_REMINDER, 1);
    Open(DECK_SELF);
    const unsigned panel = Child(GM_DECK_CHILD_ATTRIBS);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(panel, GM_DECK_ATTRIB_CHILD_LIST)));
    EXPECT_EQ(0u, PrefGetFlag(GM_DECK_PREF_FLAG_POINTS_REMINDER));     // the panel is shown
    ASSERT_TRUE(StepUntil([&] { return !heading().empty(); }));
    EXPECT_EQ(L"Attributes (7 points, 120)", heading());
    Server([&] { m_server.SendAttribPoints(DECK_SELF, 3); });
    ASSERT_TRUE(StepUntil([&] { return heading() == L"Attributes (3 points, 120)"; })) << heading();
    // The header opened: the preference, then the list.
    FrameNotify(FrameGetChild(panel, GM_DECK_ATTRIB_CHILD_HEADER), UI_CTL_GROUP_HEADER_NOTIFY_OPEN, 1, 0);
    Step();
    EXPECT_EQ(1u, PrefGetFlag(GM_DECK_PREF_FLAG_ATTRIBS));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(panel, GM_DECK_ATTRIB_CHILD_LIST)));
    Close();
    // A hero without an attribute state yet: heading "?", no assertion.
    Open(DECK_HERO_AGENT);
    ASSERT_TRUE(StepUntil([&] { return heading() == L"?"; })) << heading();
    Close();
}

// The secondary-profession list by a table of cases; a choice asks the
// server and the list follows only the server's answer.
TEST_F(QvUiGmDeckBuilder, ProfessionList) {
    struct {
        const char* name;
        uint32_t agent, primary, secondary, bits, mapKind;
        std::vector<uint32_t> items;
        uint32_t selected;
        bool enabled;
    } cases[] = {
        {"no secondary", DECK_SELF, 1, 0, (1u << 2) | (1u << 3) | (1u << 1), 0, {0, 2, 3}, 0, true},
        {"with secondary", DECK_SELF, 1, 3, (1u << 2) | (1u << 3), 0, {2, 3}, 1, true},
        {"explorable map", DECK_SELF, 1, 0, (1u << 2), 1, {0, 2}, 0, false},
        {"single item", DECK_SELF, 1, 0, 0, 0, {0}, 0, false},
        {"hero", DECK_HERO_AGENT, 2, 0, 0, 0, {0, 1, 3, 4, 5, 6, 7, 8, 9, 10}, 0, true},
        {"hero with secondary", DECK_HERO_AGENT, 2, 4, 0, 0, {1, 3, 4, 5, 6, 7, 8, 9, 10}, 2, true},
        // The server's own contradiction: no selection, no assertion.
        {"primary as secondary", DECK_SELF, 1, 1, (1u << 2), 0, {1, 2}, CTL_DROPLIST_INDEX_NULL, true},
    };
    for (auto& k : cases) {
        MissionCliGetContext()->mapKind = k.mapKind;
        Server([&] { m_server.SendProfessionBits(k.agent, k.bits); });
        Server([&] { m_server.SendProfessions(k.agent, k.primary, k.secondary); });
        Open(k.agent);
        EXPECT_EQ(k.items, ProfessionItems()) << k.name;
        EXPECT_EQ(k.selected, ProfessionSelection()) << k.name;
        EXPECT_EQ(k.enabled, FrameIsEnabled(Professions())) << k.name;
        Close();
    }
    MissionCliGetContext()->mapKind = 0;
    Server([&] { m_server.SendProfessionBits(DECK_SELF, (1u << 2) | (1u << 3)); });
    Server([&] { m_server.SendProfessions(DECK_SELF, 1, 0); });
    Open(DECK_SELF);
    Forget();
    FrameNotify(Professions(), CTL_DROPLIST_NOTIFY_SELECTED, 2, 0);
    Step();
    const std::vector<TestLoginMsg> asked = Sent(DECK_MSG_SECONDARY);
    ASSERT_EQ(1u, asked.size());
    EXPECT_EQ(DECK_SELF, TestGameServer::DecodeSecondaryProfession(asked[0]).agent);
    EXPECT_EQ(3u, TestGameServer::DecodeSecondaryProfession(asked[0]).profession);
    EXPECT_EQ((std::vector<uint32_t>{0, 2, 3}), ProfessionItems());
    Server([&] { m_server.SendProfessions(DECK_SELF, 1, 3); });
    Step();
    EXPECT_EQ((std::vector<uint32_t>{2, 3}), ProfessionItems());
    EXPECT_EQ(1u, ProfessionSelection());
}

// The list's fill rules: the character's copies, a hero's unlocked skills
// by profession and property, the alternate versions, an added unlock, a
// skill id past the table; an agent that is neither shows the empty note.
TEST_F(QvUiGmDeckBuilder, ListFillRules) {
    const uint32_t own = DeckFindSkill([](const ConstSkill& k) { return k.profession == DECK_SELF_PRIMARY && DeckPlain(k); });
    const uint32_t heroSkill =
        DeckFindSkill([](const ConstSkill& k) { return k.profession == DECK_HERO_PRIMARY && DeckPlain(k); });
    const uint32_t common = DeckFindSkill([](const ConstSkill& k) { return k.profession == 0 && DeckPlain(k); });
    const uint32_t title = DeckFindSkill([](const ConstSkill& k) {
        return k.title != SKILL_TITLE_NONE && !(k.flags & (0x80000u | 0x2000000u));
    });
    const uint32_t limit = DeckFindSkill([](const ConstSkill& k) {
        return k.profession == DECK_HERO_PRIMARY && k.title == SKILL_TITLE_NONE && (k.flags & 0x80000u);
    });
    const uint32_t unlisted = DeckFindSkill([](const ConstSkill& k) {
        return k.title == SKILL_TITLE_NONE && (k.flags & 0x2000000u) && !(k.flags & 0x80000u);
    });
    const uint32_t foreign = DeckFindSkill([](const ConstSkill& k) { return k.profession == 5 && DeckPlain(k); });
    ASSERT_TRUE(own && heroSkill && common && title && limit && unlisted && foreign);
    // The character: one entry per copy.
    Server([&] { m_server.SendSkillCopies(own, 2); });
    Server([&] { m_server.SendSkillCopies(common, 1); });
    Open(DECK_SELF);
    EXPECT_EQ(2u, Copies(own));
    EXPECT_EQ(1u, Copies(common));
    EXPECT_EQ(0u, FrameGetChild(Area(), GM_DECK_SKILLS_CHILD_EMPTY));
    // A copy the server adds while the window is open.
    Server([&] { m_server.SendSkillCopiesAdded(foreign, 1); });
    Step();
    EXPECT_EQ(1u, Copies(foreign));
    Close();
    // A hero: the unlocked skills of its professions, no title skills and
    // none of the two flags; ids past the table are skipped.
    for (uint32_t s : {heroSkill, common, title, limit, unlisted, foreign, (uint32_t)SKILLS + 10})
        Unlock(s);
    FrameBroadcastMessage(ACCT_UI_SKILLS_REPLACED, 0, 0);
    TestLogLines log;
    Open(DECK_HERO_AGENT);
    EXPECT_EQ(1u, Copies(heroSkill));
    EXPECT_EQ(1u, Copies(common));
    for (uint32_t s : {title, limit, unlisted, foreign, own})
        EXPECT_EQ(0u, Copies(s)) << s;
    EXPECT_TRUE(log.Saw(L"past the skill table"));
    // A skill unlocked while the window is open is added unfiltered.
    const uint32_t record[2] = {title, 0};
    FrameBroadcastMessage(ACCT_UI_SKILL_UNLOCKED, (uintptr_t)record, 0);
    Step();
    EXPECT_EQ(1u, Copies(title));
    // The hero dismissed while the window shows it: an empty list and the
    // note, never an assertion.
    FrameSendMessage(Area(), GM_DECK_SKILLS_MSG_SET_AGENT, DECK_STRANGER, 0);
    Step();
    EXPECT_TRUE(Empty());
    EXPECT_NE(0u, FrameGetChild(Area(), GM_DECK_SKILLS_CHILD_EMPTY));
    EXPECT_TRUE(log.Saw(L"neither the controlled character nor a hero"));
    Close();
}

// In a map with alternate versions (mission flag 0x40000 or word 3 = 4) a
// skill with flag 0x400000 is listed as itself; a skill with an alternate
// and without the flag as the alternate (the generated table may hold
// none such); in a map of mission type 5 the list holds the bar.
TEST_F(QvUiGmDeckBuilder, AlternatesAndMissionType5) {
    const uint32_t swapped =
        DeckFindSkill([](const ConstSkill& k) { return k.relatedSkill < SKILLS && !(k.flags & 0x400000u); });
    const uint32_t keeps =
        DeckFindSkill([](const ConstSkill& k) { return k.relatedSkill < SKILLS && (k.flags & 0x400000u); });
    const uint32_t plain = DeckFindSkill([](const ConstSkill& k) { return k.profession == DECK_SELF_PRIMARY && DeckPlain(k); });
    ASSERT_TRUE(keeps && plain);
    Server([&] { m_server.SendSkillCopies(keeps, 1); });
    if (swapped)
        Server([&] { m_server.SendSkillCopies(swapped, 1); });
    EXPECT_EQ(keeps, GmDeckSkillAlternate(keeps));
    struct {
        uint32_t flags, type;
    } maps[] = {{0x40000, 0}, {0, 4}};
    for (auto& m : maps) {
        Mission(0, m.flags, m.type);
        Open(DECK_SELF);
        EXPECT_EQ(1u, Copies(keeps)) << m.flags;
        EXPECT_EQ(0u, Copies(ConstSkillGet(keeps)->relatedSkill)) << m.flags;
        if (swapped) {
            EXPECT_EQ(1u, Copies(ConstSkillGet(swapped)->relatedSkill)) << m.flags;
            EXPECT_EQ(0u, Copies(swapped)) << m.flags;
        }
        Close();
    }
    // Mission type 5: only the skill area, title 78942, the bar's skills.
    Mission(5, 0);
    Server([&] { m_server.SendSkillBar(DECK_SELF, {plain, 0, 0, 0, 0, 0, 0, 0}); });
    Open(DECK_SELF);
    EXPECT_TRUE(FrameIsShown(Area()));
    for (unsigned c : {GM_DECK_CHILD_ATTRIBS, GM_DECK_CHILD_PROFESSIONS, GM_DECK_CHILD_ROSTER,
                       GM_DECK_CHILD_TEMPLATES})
        EXPECT_FALSE(FrameIsShown(Child(c))) << c;
    EXPECT_EQ(std::wstring(L"Skills"), std::wstring(FrameGetTitle(m_deck) ? FrameGetTitle(m_deck) : L""));
    EXPECT_EQ(1u, Copies(plain));
    EXPECT_EQ(0u, Copies(keeps));
    Close();
}

// A sealed-deck map with a seed lists the seeded pool cut to the
// character's professions, and says so in the chat; the server's seed
// (0x10000061) rebuilds it with count 20; the list's menu without the
// profession filter.
TEST_F(QvUiGmDeckBuilder, SealedDeckPools) {
    MissionCliGetContext()->missionId = 796;
    PrefSetValue(PREF_VALUE_SEALED_SEED, 1234);
    PrefSetValue(PREF_VALUE_SEALED_COUNT, 5);
    auto expected = [](uint32_t seed, uint32_t count, bool all) {
        std::vector<uint32_t> pool;
        ConstSealedDeckBuild(&pool, seed, count, SEALED_DECK_ALL, false);
        std::vector<uint32_t> out;
        for (uint32_t s : pool) {
            if (!s || s >= SKILLS)
                continue;
            const ConstSkill* k = ConstSkillGet(s);
            if ((!all || pool.size() > 1000) && k->profession != 0 && k->profession != DECK_SELF_PRIMARY)
                continue;
            out.push_back(s);
        }
        return out;
    };
    auto check = [&](const std::vector<uint32_t>& skills, const char* what) {
        ASSERT_FALSE(skills.empty()) << what;
        for (uint32_t s : skills)
            EXPECT_LE(1u, Copies(s)) << what << " " << s;
    };
    Open(DECK_SELF);
    check(expected(1234, 5, false), "preferences");
    ASSERT_FALSE(g_deckChat.empty());
    EXPECT_EQ(std::wstring(TextEncodeId(GM_DECK_TEXT_SEALED_SEED)), g_deckChat.back());
    FrameBroadcastMessage(CHAR_UI_SKILL_TEMPLATE, 99, 0);
    Step();
    check(expected(99, 20, false), "server seed");
    const uint32_t foreign = [&] {
        for (uint32_t s : expected(99, 20, true))
            if (ConstSkillGet(s)->profession != 0 && ConstSkillGet(s)->profession != DECK_SELF_PRIMARY)
                return s;
        return 0u;
    }();
    ASSERT_NE(0u, foreign);
    EXPECT_EQ(0u, Copies(foreign));
    GmSkillListSealedDeckMsg all = {99, 20, {1, 1, 1, 1, 1}, 1};
    FrameBroadcastMessage(GM_SKILL_LIST_UI_SEALED_DECK, (uintptr_t)&all, 0);
    Step();
    EXPECT_EQ(1u, Copies(foreign));
    Close();
    // The other sealed-deck maps read the preferences too; a map next to
    // them does not (the character's copies, here none: the empty note).
    for (uint32_t mission : {823u, 836u, 822u}) {
        MissionCliGetContext()->missionId = mission;
        g_deckChat.clear();
        Open(DECK_SELF);
        const bool sealed = mission != 822;
        EXPECT_EQ(sealed, !g_deckChat.empty()) << mission;
        EXPECT_EQ(!sealed, Empty()) << mission;
        if (sealed)
            check(expected(1234, 5, false), "other sealed map");
        Close();
    }
    PrefSetValue(PREF_VALUE_SEALED_SEED, 0);
    PrefSetValue(PREF_VALUE_SEALED_COUNT, 0);
}

// The selection is remembered per character; the modes follow preference
// flag 12 and an overview row's link switches to editing.
TEST_F(QvUiGmDeckBuilder, RememberedSelectionAndModes) {
    const uint32_t a = DeckFindSkill([](const ConstSkill& k) { return k.profession == DECK_SELF_PRIMARY && DeckPlain(k); });
    const uint32_t b = DeckFindSkill([](const ConstSkill& k) { return k.profession == DECK_SELF_PRIMARY && DeckPlain(k); }, a);
    ASSERT_TRUE(a && b);
    Server([&] { m_server.SendSkillCopies(a, 1); });
    Server([&] { m_server.SendSkillCopies(b, 1); });
    Open(DECK_SELF);
    FrameSendMessage(List(), GM_CTL_SKILL_LIST_MSG_SELECT, b, 0);
    Close();
    EXPECT_EQ(b, GmContextGet()->deckBuilderView[0]);
    Open(DECK_SELF);
    EXPECT_EQ(b, Selected());
    // Overview: the view and the button only.
    PrefSetFlag(GM_DECK_PREF_FLAG_EDIT, 0);
    Step();
    EXPECT_TRUE(FrameIsShown(FrameGetChild(Area(), GM_DECK_SKILLS_CHILD_OVERVIEW)));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(Area(), GM_DECK_SKILLS_CHILD_MODE)));
    EXPECT_FALSE(FrameIsShown(List()));
    EXPECT_FALSE(FrameIsShown(Bar()));
    EXPECT_EQ(1u, CtlGetValue72(FrameGetChild(Area(), GM_DECK_SKILLS_CHILD_MODE)));
    const unsigned page = CtlViewGetPage(FrameGetChild(Area(), GM_DECK_SKILLS_CHILD_OVERVIEW));
    ASSERT_NE(0u, page);
    FrameNotify(FrameGetChild(page, GM_DECK_OVERVIEW_CHILD_TEXT + 3), 7, 1, 0);
    Step();
    EXPECT_EQ(1u, PrefGetFlag(GM_DECK_PREF_FLAG_EDIT));
    EXPECT_TRUE(FrameIsShown(List()));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(Area(), GM_DECK_SKILLS_CHILD_OVERVIEW)));
    Close();
}

// A child that asks for the edited agent while the window goes.
uint32_t g_deckAskedWhileClosing = 0xFFFFFFFFu;
int DeckAskOnDestroyProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->frameId && hdr->msgId == FRAME_MSG_DESTROY) {
        uint32_t agent = 0;
        FrameBroadcastMessage(GM_SKILL_BAR_UI_DARKEN_QUERY, 0, (uintptr_t)&agent);
        g_deckAskedWhileClosing = agent;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The overview rows: a bar skill's name and description, an empty slot's
// note; the agent query during the window's destruction stays unanswered
// (logged, never asserted).
TEST_F(QvUiGmDeckBuilder, OverviewRowsAndTheQueryWhileClosing) {
    const uint32_t a = DeckFindSkill([](const ConstSkill& k) { return k.profession == DECK_SELF_PRIMARY && DeckPlain(k); });
    ASSERT_NE(0u, a);
    Server([&] { m_server.SendSkillBar(DECK_SELF, {a}); });
    PrefSetFlag(GM_DECK_PREF_FLAG_EDIT, 0);
    Open(DECK_SELF);
    const unsigned page = CtlViewGetPage(FrameGetChild(Area(), GM_DECK_SKILLS_CHILD_OVERVIEW));
    ASSERT_NE(0u, page);
    auto row = [&](unsigned k) { return MlTextOf(FrameGetChild(page, GM_DECK_OVERVIEW_CHILD_TEXT + k)); };
    ASSERT_TRUE(StepUntil([&] { return !row(0).empty() && !row(1).empty(); }));
    EXPECT_NE(std::wstring::npos, row(0).find(L"Skill " + std::to_wstring(a))) << row(0);
    EXPECT_NE(std::wstring::npos, row(1).find(L"Empty slot.")) << row(1);
    // Asked while the window is destroyed: no answer.
    ASSERT_NE(0u, Create("asker", DeckAskOnDestroyProc, {0, 0, 1, 1}, 0, nullptr, m_deck, 99));
    TestLogLines log;
    g_deckAskedWhileClosing = 0xFFFFFFFFu;
    Close();
    EXPECT_EQ(0u, g_deckAskedWhileClosing);
    EXPECT_TRUE(log.Saw(L"not answered"));
    PrefSetFlag(GM_DECK_PREF_FLAG_EDIT, 1);
}

// Drags by mouse: a list skill onto the bar asks the server to place it;
// a bar skill let go over the window comes off the bar in a map of kind 0;
// outside such maps the bar is covered by the note and the list refuses.
TEST_F(QvUiGmDeckBuilder, DragsFromTheListAndOffTheBar) {
    const uint32_t a = DeckFindSkill([](const ConstSkill& k) { return k.profession == DECK_SELF_PRIMARY && DeckPlain(k); });
    ASSERT_NE(0u, a);
    Server([&] { m_server.SendSkillCopiesAdded(a, 1); });
    Open(DECK_SELF);
    for (int i = 0; i < 10; ++i)
        Step();
    ASSERT_NE(0u, EntryOf(a));
    Forget();
    DragByMouse(VisibleCentre(EntryOf(a)), CentreOf(FrameGetChild(Bar(), 3)));
    std::vector<TestLoginMsg> set = Sent(DECK_MSG_BAR_SET);
    ASSERT_EQ(1u, set.size());
    EXPECT_EQ(DECK_SELF, TestGameServer::DecodeHotKeySkill(set[0]).agent);
    EXPECT_EQ(3u, TestGameServer::DecodeHotKeySkill(set[0]).hotKey);
    EXPECT_EQ(a, TestGameServer::DecodeHotKeySkill(set[0]).skill);
    // The server puts it there; dragged onto the window's empty part it
    // leaves the bar.
    Server([&] { m_server.SendSkillBar(DECK_SELF, {0, 0, 0, a, 0, 0, 0, 0}); });
    Step();
    Forget();
    // The 3 units between the roster and the separator are the window's own.
    const FrameRectF separator = RectOf(Child(GM_DECK_CHILD_SEPARATOR));
    DragByMouse(CentreOf(FrameGetChild(Bar(), 3)), FramePointF{(separator.x0 + separator.x1) / 2, separator.y1 + 1.5f});
    set = Sent(DECK_MSG_BAR_SET);
    ASSERT_EQ(1u, set.size());
    EXPECT_EQ(3u, TestGameServer::DecodeHotKeySkill(set[0]).hotKey);
    EXPECT_EQ(0u, TestGameServer::DecodeHotKeySkill(set[0]).skill);
    Close();
    // An explorable map: the note over the bar, the list refuses drags.
    MissionCliGetContext()->mapKind = 1;
    Open(DECK_SELF);
    EXPECT_NE(0u, FrameGetChild(Area(), GM_DECK_SKILLS_CHILD_MAP_NOTE));
    bool allow = false;
    FrameNotify(List(), GM_CTL_SKILL_LIST_NOTIFY_DRAG_ALLOW, 0, (uintptr_t)&allow);
    EXPECT_FALSE(allow);
    Close();
    MissionCliGetContext()->mapKind = 0;
}

// Edit mode with the list above the bar: the children at their layout
// rectangles, and the picture.
TEST_F(QvUiGmDeckBuilder, Screenshot) {
    std::vector<uint32_t> skills;
    for (uint32_t s = 0, n = 0; n < 6; ++n) {
        s = DeckFindSkill([](const ConstSkill& k) { return k.profession == DECK_SELF_PRIMARY && DeckPlain(k); }, s);
        ASSERT_NE(0u, s);
        Server([&] { m_server.SendSkillCopies(s, 1); });
        skills.push_back(s);
    }
    Server([&] { m_server.SendSkillBar(DECK_SELF, {skills[0], skills[1], 0, skills[2]}); });
    // The detail rows, whose names show without the skills' art.
    PrefSetValue(PREF_VALUE_SKILL_LIST_VIEW_MODE, SKILL_LIST_VIEW_DETAIL);
    Open(DECK_SELF);
    for (int i = 0; i < 20; ++i)
        Step();
    const std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "deck_builder.bmp"));
    const FrameRectF area = RectOf(Area());
    const FrameRectF list = RectOf(List());
    const FrameRectF bar = RectOf(Bar());
    const FrameRectF mode = RectOf(FrameGetChild(Area(), GM_DECK_SKILLS_CHILD_MODE));
    const FrameRectF roster = RectOf(Child(GM_DECK_CHILD_ROSTER));
    const FrameRectF professions = RectOf(Professions());
    // Roster on top, the profession row below it, the skill area below.
    EXPECT_GT(roster.y0, professions.y1 - 0.5f);
    EXPECT_GE(professions.y0 + 0.5f, area.y1);
    // The bar along the area's bottom, centred; the button over it; the
    // list above, 2 units up, over the whole width.
    EXPECT_NEAR(area.y0, bar.y0, 0.5f);
    EXPECT_NEAR((area.x0 + area.x1) / 2, (bar.x0 + bar.x1) / 2, 0.5f);
    EXPECT_NEAR(bar.y1, mode.y0, 0.5f);
    EXPECT_NEAR((bar.x0 + bar.x1) / 2, (mode.x0 + mode.x1) / 2, 0.5f);
    EXPECT_NEAR(bar.y1 + 2, list.y0, 0.5f);
    EXPECT_NEAR(area.x0, list.x0, 0.5f);
    EXPECT_NEAR(area.x1, list.x1, 0.5f);
    EXPECT_NEAR(area.y1, list.y1, 0.5f);
}
