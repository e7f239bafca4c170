// The party search window on the real party and character clients, the
// board arriving from the test game server and the requests going back.
// Board: categories in the order 1, 2, 0, 4, 3, an unknown category left
// out; in territory 2 with preference 43 clear another language stays
// hidden until a request passes; rows with requests first, then by key.
// Buttons by selection, standing and the party size limit; advertising
// sends nothing, only the category, or a post, and unchecking withdraws.
// Heroes by profession (0 left out, a later one at the end); henchmen
// marked by the own party's messages only.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctlview.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frameform.h"
#include "engine/frame/frametip.h"
#include "net/gamelib/gcapi.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charcliagentmsg.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclion.h"
#include "qv/const/constchar.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionobserve.h"
#include "qv/party/cli/partycli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/controls/gmctlselection.h"
#include "qv/ui/game/gmcontext.h"
#include "qv/ui/game/gmpartyutil.h"
#include "qv/ui/game/party/ptbattleguide.h"
#include "qv/ui/game/party/ptsearch.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlsmall.h"
#include "support/testuidata.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : unsigned {
    PSR_MISSION = 5,
    PSR_OWN_PARTY = 4,
    PSR_OTHER_PARTY = 7,
    PSR_LOCAL_PLAYER = 100,
    PSR_REGION = 1,
    PSR_DISTRICT = 3,
};

const uint32_t BATTLE_ICON_COLOURS[4] = {0xFFC02020u, 0xFF20C020u, 0xFF2020C0u, 0xFFC0C020u};

class QvUiGmPartySearch : public GmViewScreenTest {
protected:
    QvUiGmPartySearch() { m_stringsPerFile = 80000; }
    void BeforeWorld() override {
        std::vector<std::wstring> strings(80000);
        strings[1222] = L"%str1%%str2%";
        // The parties page's words, for its picture.
        const struct {
            unsigned id;
            const wchar_t* text;
        } words[] = {{47766, L"Leader"}, {47767, L"Size"}, {47768, L"District"}, {47769, L"Description"},
                     {52271, L"%num1%/%num2%"}, {52272, L"%num1%/%num2%"}, {52273, L"%num1%/%num2%"},
                     {52269, L"D%num1%"}, {52270, L"D%num1%"}, {57736, L"%str1%"}, {8, L"%str1%"},
                     {57784, L"Hard"}, {57785, L"Trade"}, {57884, L"%str1% %num1%"},
                     {57770, L"%str1% asks you"}, {57771, L"You asked %str1%"}, {57772, L"Both asked"},
                     {57778, L"Size %str1%"}, {57776, L"District %str1%"}, {57775, L"'%str1%'"},
                     {59807, L"Battle of %str1%"}, {59797, L"%str1% cup"}, {5003, L"Spring"}};
        for (const auto& w : words)
            strings[w.id] = w.text;
        SetStrings(0, strings);
        const std::wstring forms = m_dir.file(L"searchforms.txt");
        ASSERT_TRUE(TestLoadForms(forms, L"[GmView]\r\nDefSize=1024,768\r\n" + std::wstring(TestUiChatPartyForms()) + TestUiGroupHeaderForm()));
        // The request icons: incoming green, outgoing blue, both yellow.
        ASSERT_TRUE(TestWriteArt(PT_SEARCH_ART_REQUEST_ICONS, 128, 16, [](unsigned x, unsigned) {
            return x < 32 ? 0xFF20C040u : x < 64 ? 0xFF2060E0u : 0xFFE0C020u;
        }));
        // The battle guide's four row icons, a colour each.
        ASSERT_TRUE(TestWriteCellArt(PT_BATTLE_ART_ICONS, 128, 128, 64, 64,
                                     [](unsigned cell) { return BATTLE_ICON_COLOURS[cell & 3]; }));
    }
    void BeforeGame() override {
        GmContextCreate();
        m_record = *ConstMissionGet(0);
        m_record.partyMax = 8;
        m_record.type = 2;      // an outpost's district kind: party search allowed
        m_record.data9 = 0;
        ConstMissionSetTestRecord(PSR_MISSION, &m_record);
        MissionClientContext* mission = MissionCliGetContext();
        mission->missionId = PSR_MISSION;
        mission->mapKind = MISSION_MAP_OUTPOST;
        mission->playerId = PSR_LOCAL_PLAYER;
        mission->districtRegion = PSR_REGION;
        mission->districtNumber = PSR_DISTRICT;
        m_territory = GcGetTerritory();
        m_allLanguages = PrefGetFlag(PT_SEARCH_PREF_ALL_LANGUAGES);
        PrefSetFlag(PT_SEARCH_PREF_ALL_LANGUAGES, 0);
    }
    void AfterGame() override {
        if (m_window && FrameIsValid(m_window))
            FrameDestroy(m_window);
        PartyCliReset();
        CharCliGetContext()->heroPool.Clear();
        CharCliGetContext()->listedAgents.Clear();
        ConstMissionSetTestRecord(PSR_MISSION, nullptr);
        MsnTournClear(MissionCliGetContext());
        GcSetTerritoryValue(m_territory);
        PrefSetFlag(PT_SEARCH_PREF_ALL_LANGUAGES, m_allLanguages);
        GmContextDestroy();
    }
    void AfterWorld() override { FormResetAll(); }

    void MakeOwnParty(unsigned henchmen = 0) {
        PartyCliBeginParty(PSR_OWN_PARTY);
        PartyCliAddMember(PSR_OWN_PARTY, PSR_LOCAL_PLAYER, 1);
        for (unsigned n = 0; n < henchmen; ++n)
            PartyCliAddHenchman(PSR_OWN_PARTY, 300 + n, L"Hench", 0, 0);
        PartyCliEndParty(PSR_OWN_PARTY);
        PartyCliSetOwnParty(PSR_OWN_PARTY, 1);
    }
    TestGameServer::SearchEntry Entry(uint32_t id, uint32_t category, uint32_t size = 1, uint32_t region = PSR_REGION,
                                      uint32_t key = 0, const wchar_t* description = L"") {
        return {id, PSR_DISTRICT, region, size, 0, category, 0, description, L"Leader", 1, 2, 20, key};
    }
    // Sends entries and waits until the client holds the last.
    void Board(const std::vector<TestGameServer::SearchEntry>& entries) {
        for (const auto& e : entries)
            m_server.SendSearchEntry(e);
        const uint32_t last = entries.back().id;
        ASSERT_TRUE(m_session->RunUntil([&] { return PartyCliGetSearchEntry(last) != nullptr; }));
    }
    void Own(uint32_t id) {
        m_server.SendSearchOwn(id);
        ASSERT_TRUE(m_session->RunUntil([&] { return PartyCliGetOwnSearchEntryId() == id; }));
    }
    unsigned Open(unsigned tab) {
        GmContextGet()->partySearchTab = tab;
        m_window = Create("Search", GmPartySearchProc, {100, 60, 900, 660});
        Step();
        return m_window;
    }
    unsigned Page(unsigned list) {
        unsigned frame = 0;
        FrameSendMessage(FrameGetChild(m_window, PT_SEARCH_CHILD_PAGES), CTL_PAGE_MSG_FRAME, list, (uintptr_t)&frame);
        return frame;
    }
    unsigned CategoryList(unsigned category) {
        const unsigned categories = FrameGetChild(Page(PT_SEARCH_LIST_PARTIES), PT_SEARCH_PARTIES_CHILD_CATEGORIES);
        return FrameGetChild(CtlFrameListGetItemFrameId(categories, category), PT_SEARCH_CATEGORY_CHILD_LIST);
    }
    // Codes of a frame list, shown ones only unless all.
    static std::vector<unsigned> Codes(unsigned list, bool all = false) {
        std::vector<unsigned> codes;
        unsigned item = 0, code = 0;
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &item, &code);
        while (item) {
            if (all || FrameIsShown(item))
                codes.push_back(code);
            const unsigned at = code;
            item = 0;
            CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, at, &item, &code);
        }
        return codes;
    }
    // Shown and enabled buttons as masks over the button bits.
    void Buttons(unsigned* shown, unsigned* enabled) {
        static const unsigned children[9] = {1, 2, 0, 3, 5, 6, 7, 8, 9};
        *shown = *enabled = 0;
        for (unsigned bit = 0; bit < 9; ++bit) {
            const unsigned button = FrameGetChild(m_window, children[bit]);
            if (FrameIsShown(button))
                *shown |= 1u << bit;
            if (FrameIsShown(button) && FrameIsEnabled(button))
                *enabled |= 1u << bit;
        }
    }
    void Click(unsigned child, unsigned notify = CTL_BTN_NOTIFY_CLICKED) {
        FrameNotify(FrameGetChild(m_window, child), notify, 0, 0);
    }
    unsigned Sent(unsigned msgId) {
        EXPECT_TRUE(m_session->SyncWithServer(m_server));
        return m_server.Count(msgId);
    }

    ConstMission m_record = {};
    unsigned m_territory = 0;
    unsigned m_allLanguages = 0;
    unsigned m_window = 0;
};

}  // namespace

// Categories in their order; an unknown category is left out; another
// language is hidden in territory 2 until a request arrives, which also
// puts the row first; the hidden count shows in nothing but the category.
TEST_F(QvUiGmPartySearch, BoardByCategoryFilterAndOrder) {
    GcSetTerritoryValue(2);
    MakeOwnParty();
    Board({Entry(1, 1, 1, PSR_REGION, 50), Entry(2, 1, 1, PSR_REGION, 10), Entry(3, 1, 1, 5, 5), Entry(4, 4),
           Entry(5, 7), Entry(6, 0)});
    Own(6);
    ASSERT_NE(0u, Open(PT_SEARCH_LIST_PARTIES));
    const unsigned categories = FrameGetChild(Page(PT_SEARCH_LIST_PARTIES), PT_SEARCH_PARTIES_CHILD_CATEGORIES);
    EXPECT_EQ((std::vector<unsigned>{1, 2, 0, 4, 3}), Codes(categories, true));
    EXPECT_EQ((std::vector<unsigned>{1, 0, 4}), Codes(categories));
    EXPECT_EQ((std::vector<unsigned>{2, 1}), Codes(CategoryList(1)));
    EXPECT_EQ((std::vector<unsigned>{3, 2, 1}), Codes(CategoryList(1), true));   // hidden, key 5
    for (unsigned category = 0; category < 5; ++category)
        EXPECT_EQ(0u, CtlFrameListGetItemFrameId(CategoryList(category), 5)) << category;

    // A request from the hidden party: shown, first, its icon bits set.
    m_server.SendSearchRequest(3, 6);
    ASSERT_TRUE(m_session->RunUntil([&] { return Codes(CategoryList(1)).size() == 3; }));
    EXPECT_EQ((std::vector<unsigned>{3, 2, 1}), Codes(CategoryList(1)));
    unsigned requests = 0;
    FrameSendMessage(CtlFrameListGetItemFrameId(CategoryList(1), 3), PT_SEARCH_ENTRY_MSG_REQUESTS, 0,
                     (uintptr_t)&requests);
    EXPECT_EQ(1u, requests);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(CtlFrameListGetItemFrameId(CategoryList(1), 3), PT_SEARCH_ENTRY_CHILD_ICON)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(CtlFrameListGetItemFrameId(CategoryList(1), 2), PT_SEARCH_ENTRY_CHILD_ICON)));
    // The request ends: hidden again.
    m_server.SendSearchRequestEnd(3, 6);
    ASSERT_TRUE(m_session->RunUntil([&] { return Codes(CategoryList(1)).size() == 2; }));

    // Preference 43 set from elsewhere: every language shows.
    PrefSetFlag(PT_SEARCH_PREF_ALL_LANGUAGES, 1);
    Step();
    EXPECT_EQ(3u, Codes(CategoryList(1)).size());

    // An entry moving category goes over in one step; a removed one goes.
    m_server.SendSearchType(4, 2, 0);
    m_server.SendSearchRemove(2);
    ASSERT_TRUE(m_session->RunUntil([&] { return !Codes(CategoryList(2)).empty(); }));
    ASSERT_TRUE(m_session->RunUntil([&] { return Codes(CategoryList(1)).size() == 2; }));
    EXPECT_EQ((std::vector<unsigned>{1, 2, 0}), Codes(categories));
}

// Buttons by selection and standing; the request, accept, decline and
// withdraw messages; the size limit disables without hiding.
TEST_F(QvUiGmPartySearch, ButtonsFollowSelectionAndLimit) {
    MakeOwnParty();
    Board({Entry(1, 1, 7), Entry(2, 1, 8), Entry(3, 2, 1)});
    ASSERT_NE(0u, Open(PT_SEARCH_LIST_PARTIES));
    unsigned shown = 0, enabled = 0;
    CtlFrameListSelectItem(CategoryList(1), 2);
    Buttons(&shown, &enabled);
    EXPECT_EQ((unsigned)(PT_SEARCH_BTN_REQUEST | PT_SEARCH_BTN_WHISPER | PT_SEARCH_BTN_REPORT), shown);
    EXPECT_EQ((unsigned)(PT_SEARCH_BTN_WHISPER | PT_SEARCH_BTN_REPORT), enabled);   // 1 + 8 over 8
    CtlFrameListSelectItem(CategoryList(1), 1);
    Buttons(&shown, &enabled);
    EXPECT_EQ(shown, enabled);                                                      // 1 + 7 is the limit
    // Without an own entry the request posts with the party as target.
    Click(PT_SEARCH_CHILD_REQUEST);
    ASSERT_EQ(1u, Sent(178));
    EXPECT_EQ(1u, m_server.Last(178).U32(72));
    EXPECT_EQ(0u, Sent(180));

    Board({Entry(9, 1, 1, PSR_REGION, 0, L"Hi")});
    Own(9);
    Click(PT_SEARCH_CHILD_REQUEST);
    ASSERT_EQ(1u, Sent(180));
    EXPECT_EQ(1u, m_server.Last(180).U32(4));
    // An incoming request: accept and decline; an outgoing one: withdraw.
    m_server.SendSearchRequest(1, 9);
    ASSERT_TRUE(m_session->RunUntil([&] { return FrameIsShown(FrameGetChild(m_window, PT_SEARCH_CHILD_ACCEPT)); }));
    Buttons(&shown, &enabled);
    EXPECT_EQ((unsigned)(PT_SEARCH_BTN_ACCEPT | PT_SEARCH_BTN_DECLINE | PT_SEARCH_BTN_WHISPER | PT_SEARCH_BTN_REPORT),
              shown);
    Click(PT_SEARCH_CHILD_DECLINE);
    ASSERT_EQ(1u, Sent(181));
    CtlFrameListSelectItem(CategoryList(2), 3);
    m_server.SendSearchRequest(9, 3);
    ASSERT_TRUE(m_session->RunUntil([&] { return FrameIsShown(FrameGetChild(m_window, PT_SEARCH_CHILD_WITHDRAW)); }));
    Click(PT_SEARCH_CHILD_WITHDRAW);
    ASSERT_EQ(2u, Sent(181));
    EXPECT_EQ(3u, m_server.Last(181).U32(4));
    // The own entry: whisper disabled, no report.
    CtlFrameListSelectItem(CategoryList(1), 9);
    Buttons(&shown, &enabled);
    EXPECT_EQ((unsigned)PT_SEARCH_BTN_WHISPER, shown);
    EXPECT_EQ(0u, enabled);
}

// Advertising: the same description and category sends nothing, another
// category only the category change, unchecking withdraws; a player who
// does not lead sees no advertise switch.
TEST_F(QvUiGmPartySearch, AdvertiseSendsOnlyWhatChanged) {
    MakeOwnParty();
    Board({Entry(9, 1, 1, PSR_REGION, 0, L"Hi")});
    Own(9);
    ASSERT_NE(0u, Open(PT_SEARCH_LIST_PARTIES));
    const unsigned advertise = FrameGetChild(m_window, PT_SEARCH_CHILD_ADVERTISE);
    ASSERT_TRUE(FrameIsShown(advertise));
    const unsigned description = FrameGetChild(m_window, PT_SEARCH_CHILD_DESCRIPTION);
    const unsigned edit = FrameGetChild(description, 0), drop = FrameGetChild(description, 1);
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (uintptr_t)L"Hi", 0);
    EXPECT_EQ(1u, CtlDropListGetItemData(drop, CtlDropListGetSelection(drop)));
    Click(PT_SEARCH_CHILD_ADVERTISE, CTL_BTN_NOTIFY_CHECKED);
    EXPECT_EQ(0u, Sent(178));
    EXPECT_EQ(0u, Sent(182));
    CtlDropListSetSelection(drop, 1);   // category 2
    FrameNotify(drop, CTL_DROPLIST_NOTIFY_SELECTED, 1, 0);
    ASSERT_EQ(1u, Sent(182));
    EXPECT_EQ(2u, m_server.Last(182).U32(4));
    EXPECT_EQ(0u, Sent(178));
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_TEXT, (uintptr_t)L"Other", 0);
    Click(PT_SEARCH_CHILD_ADVERTISE, CTL_BTN_NOTIFY_CHECKED);
    ASSERT_EQ(1u, Sent(178));
    EXPECT_EQ(2u, m_server.Last(178).U32(4));
    EXPECT_EQ(std::wstring(L"Other"), m_server.Last(178).Text(8));
    Click(PT_SEARCH_CHILD_ADVERTISE, CTL_BTN_NOTIFY_UNCHECKED);
    EXPECT_EQ(1u, Sent(179));

    // Not leading: no switch, no description.
    PartyCliSetOwnParty(PSR_OWN_PARTY, 0);
    FrameBroadcastMessage(0x10000120, 0, 0);
    EXPECT_FALSE(FrameIsShown(advertise));
    EXPECT_FALSE(FrameIsShown(description));
}

// Heroes by profession with profession 0 left out, a later hero at the
// end; the add and remove buttons by the hero's place; henchmen marked by
// the own party's messages only, all cleared at once.
TEST_F(QvUiGmPartySearch, HeroAndHenchmanLists) {
    const uint32_t equip[5] = {}, colors[5] = {};
    const unsigned professions[4] = {3, 1, 0, 2};
    for (unsigned n = 0; n < 4; ++n) {
        const uint32_t values[5] = {professions[n], 0, 0, 0, 0};
        HeroDataAdd(1 + n, 20, values, 0, 0, equip, colors, L"");
    }
    HeroActivate(2, 50, 0, 0);
    for (uint32_t agent : {300u, 301u, 305u})
        CharCliOnListedAgentAdd(agent);
    MakeOwnParty(2);
    ASSERT_NE(0u, Open(PT_SEARCH_LIST_HEROES));
    const unsigned heroes = FrameGetChild(Page(PT_SEARCH_LIST_HEROES), 0);
    EXPECT_EQ((std::vector<unsigned>{2, 4, 1}), Codes(heroes, true));
    auto flags = [](unsigned list, unsigned code) {
        unsigned f = 0;
        FrameSendMessage(CtlFrameListGetItemFrameId(list, code), PT_SEARCH_ENTRY_MSG_FLAGS, 0, (uintptr_t)&f);
        return f & PT_SEARCH_ENTRY_IN_PARTY;
    };
    EXPECT_EQ(1u, flags(heroes, 2));
    EXPECT_EQ(0u, flags(heroes, 1));
    const uint32_t values[5] = {0, 0, 0, 0, 0};
    HeroDataAdd(7, 20, values, 0, 0, equip, colors, L"Late");
    EXPECT_EQ((std::vector<unsigned>{2, 4, 1, 7}), Codes(heroes, true));

    unsigned shown = 0, enabled = 0;
    CtlFrameListSelectItem(heroes, 1);
    Buttons(&shown, &enabled);
    EXPECT_EQ((unsigned)(PT_SEARCH_BTN_HERO_ADD | PT_SEARCH_BTN_REMOVE), shown);
    EXPECT_EQ((unsigned)PT_SEARCH_BTN_HERO_ADD, enabled);
    Click(PT_SEARCH_CHILD_HERO_ADD);
    ASSERT_EQ(1u, Sent(33));
    CtlFrameListSelectItem(heroes, 2);
    Buttons(&shown, &enabled);
    EXPECT_EQ((unsigned)PT_SEARCH_BTN_REMOVE, enabled);
    // The entries' selection highlights follow the selection.
    auto highlighted = [](unsigned list, unsigned code) {
        const unsigned highlight =
            FrameGetChild(CtlFrameListGetItemFrameId(list, code), PT_SEARCH_MEMBER_CHILD_HIGHLIGHT);
        return highlight ? (FrameSendMessage(highlight, GM_CTL_SELECTION_MSG_GET_STATE, 0, 0) & 0x2) != 0 : false;
    };
    EXPECT_TRUE(highlighted(heroes, 2));
    EXPECT_FALSE(highlighted(heroes, 1));

    // The player picks the henchmen tab.
    FrameNotify(FrameGetChild(FrameGetChild(m_window, PT_SEARCH_CHILD_PAGES), ~(unsigned)PT_SEARCH_LIST_HENCHMEN),
                CTL_BTN_NOTIFY_CLICKED, 0, 0);
    EXPECT_EQ((unsigned)PT_SEARCH_LIST_HENCHMEN, GmContextGet()->partySearchTab);
    const unsigned henchmen = FrameGetChild(Page(PT_SEARCH_LIST_HENCHMEN), 0);
    EXPECT_EQ((std::vector<unsigned>{300, 301, 305}), Codes(henchmen, true));
    EXPECT_EQ(1u, flags(henchmen, 300));
    EXPECT_EQ(1u, flags(henchmen, 301));
    EXPECT_EQ(0u, flags(henchmen, 305));
    CtlFrameListSelectItem(henchmen, 305);
    Buttons(&shown, &enabled);
    EXPECT_EQ((unsigned)PT_SEARCH_BTN_HENCHMAN_ADD, enabled);
    Click(PT_SEARCH_CHILD_HENCHMAN_ADD);
    ASSERT_EQ(1u, Sent(167));
    EXPECT_EQ(305u, m_server.Last(167).U32(4));
    // Another party's henchman keeps the mark as it was.
    PartyCliBeginParty(PSR_OTHER_PARTY);
    PartyCliEndParty(PSR_OTHER_PARTY);
    PartyCliAddHenchman(PSR_OTHER_PARTY, 305, L"Hench", 0, 0);
    EXPECT_EQ(0u, flags(henchmen, 305));
    const uint32_t cleared[1] = {0};
    FrameBroadcastMessage(PT_MSG_HENCHMEN_CLEARED, (uintptr_t)cleared, 0);
    EXPECT_EQ(0u, flags(henchmen, 300));
    EXPECT_EQ(0u, flags(henchmen, 301));
    // A henchman no longer offered goes; an unknown one is only logged.
    uint32_t gone = 301, unknown = 999;
    FrameBroadcastMessage(CHAR_UI_LISTED_AGENT_REMOVED, (uintptr_t)&gone, 0);
    FrameBroadcastMessage(CHAR_UI_LISTED_AGENT_REMOVED, (uintptr_t)&unknown, 0);
    EXPECT_EQ((std::vector<unsigned>{300, 305}), Codes(henchmen, true));
}

// ---- battle guide ----

// Battles by sort code (type 10 first, as code 0; ties by id), types 8 and
// 9 left out; join rules per type (type 10 disabled, type 3 only with a
// typed name, which is remembered); the selection survives a new list;
// join sends 172 and closes; the close box sends 161.
TEST_F(QvUiGmPartySearch, BattleGuideOrderRulesAndJoin) {
    m_record.type = 4;
    ConstMissionSetTestRecord(PSR_MISSION, &m_record);
    MakeOwnParty();
    m_server.SendBattleSelectOpen();
    m_server.SendBattle(10, 0);
    m_server.SendBattle(11, 3);
    m_server.SendBattle(12, 10);
    m_server.SendBattle(13, 8);
    m_server.SendBattle(14, 0);
    ASSERT_TRUE(m_session->RunUntil([] { return PartyCliFindBattle(14) != nullptr; }));
    m_window = Create("Battle", GmPartyBattleProc, {100, 60, 700, 560});
    Step();
    const unsigned list = FrameGetChild(m_window, PT_BATTLE_CHILD_LIST);
    EXPECT_EQ((std::vector<unsigned>{12, 10, 14, 11}), Codes(list, true));
    const unsigned join = FrameGetChild(m_window, PT_BATTLE_CHILD_JOIN);
    const unsigned name = FrameGetChild(m_window, PT_BATTLE_CHILD_NAME);
    EXPECT_FALSE(FrameIsEnabled(join));         // nothing selected
    CtlFrameListSelectItem(list, 12);
    EXPECT_FALSE(FrameIsEnabled(join));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(m_window, PT_BATTLE_CHILD_INFO)));
    CtlFrameListSelectItem(list, 11);
    EXPECT_TRUE(FrameIsShown(name));
    EXPECT_FALSE(FrameIsEnabled(join));
    FrameSendMessage(name, CTL_EDIT_MSG_SET_TEXT, (uintptr_t)L"Red", 0);
    FrameNotify(name, CTL_EDIT_NOTIFY_CHANGED, 0, 0);
    EXPECT_TRUE(FrameIsEnabled(join));
    // A new list keeps the selection.
    m_server.SendBattle(16, 5);
    ASSERT_TRUE(m_session->RunUntil([&] { return CtlFrameListGetItemFrameId(list, 16) != 0; }));
    unsigned selected = 0;
    ASSERT_TRUE(CtlFrameListGetSelection(list, &selected));
    EXPECT_EQ(11u, selected);
    FrameNotify(join, CTL_BTN_NOTIFY_CLICKED, 0, 0);
    ASSERT_EQ(1u, Sent(172));
    EXPECT_EQ(11u, m_server.Last(172).U32(4));
    EXPECT_EQ(std::wstring(L"Red"), m_server.Last(172).Text(8));
    EXPECT_FALSE(FrameIsValid(m_window));

    // Reopened: the type and the name come back; the close box cancels.
    m_window = Create("Battle", GmPartyBattleProc, {100, 60, 700, 560});
    Step();
    ASSERT_TRUE(CtlFrameListGetSelection(FrameGetChild(m_window, PT_BATTLE_CHILD_LIST), &selected));
    EXPECT_EQ(11u, selected);
    wchar_t text[33] = {};
    FrameSendMessage(FrameGetChild(m_window, PT_BATTLE_CHILD_NAME), CTL_EDIT_MSG_GET_TEXT, 33, (uintptr_t)text);
    EXPECT_EQ(std::wstring(L"Red"), text);
    // The join is answered: the selection stands again.
    PartyCliGetContext()->client.flags = PARTY_FLAG_LEADER | PARTY_FLAG_BATTLE_SELECT;
    const unsigned cancels = Sent(161);
    FrameClose(m_window);
    Step();
    EXPECT_EQ(cancels + 1, Sent(161));
}

// The picture: the parties page with two categories, a request pending.
TEST_F(QvUiGmPartySearch, ScreenshotPartySearch) {
    MakeOwnParty();
    Board({Entry(1, 1, 3, PSR_REGION, 1, L"Farming <b>run</b>"), Entry(2, 1, 2, PSR_REGION, 2, L"Hard mode"),
           Entry(3, 2, 4, PSR_REGION, 3, L"Trade")});
    Own(1);
    m_server.SendSearchRequest(2, 1);
    ASSERT_TRUE(m_session->RunUntil([] { return PartyCliSearchTest(2) != 0; }));
    ASSERT_NE(0u, Open(PT_SEARCH_LIST_PARTIES));
    for (int i = 0; i < 4; ++i)
        Step();
    const unsigned row = CtlFrameListGetItemFrameId(CategoryList(1), 1);
    ASSERT_NE(0u, row);
    EXPECT_TRUE(FrameIsVisible(row));
    EXPECT_TRUE(SaveScreen(Screen(), "party_search.bmp"));
}

// The parties page's header row names the entries' columns over them, and
// a board longer than the page scrolls in its view; a collapsed category
// gives its room back.
TEST_F(QvUiGmPartySearch, HeaderRowOverColumnsAndScrolling) {
    MakeOwnParty();
    std::vector<TestGameServer::SearchEntry> entries;
    for (uint32_t id = 1; id <= 40; ++id)
        entries.push_back(Entry(id, 1, 1, PSR_REGION, id));
    Board(entries);
    ASSERT_NE(0u, Open(PT_SEARCH_LIST_PARTIES));
    for (int i = 0; i < 4; ++i)
        Step();
    const unsigned page = Page(PT_SEARCH_LIST_PARTIES);
    const unsigned header = FrameGetChild(page, PT_SEARCH_PARTIES_CHILD_HEADER);
    const unsigned view = FrameGetChild(page, PT_SEARCH_PARTIES_CHILD_CATEGORIES);
    ASSERT_NE(0u, header);
    EXPECT_GE(RectOf(header).y0, RectOf(view).y1 - 0.5f) << "the header stands over the view";
    const unsigned row = CtlFrameListGetItemFrameId(CategoryList(1), 1);
    ASSERT_NE(0u, row);
    const unsigned rowChildren[4] = {PT_SEARCH_ENTRY_CHILD_LEADER, PT_SEARCH_ENTRY_CHILD_SIZE,
                                     PT_SEARCH_ENTRY_CHILD_DISTRICT, PT_SEARCH_ENTRY_CHILD_DESCRIPTION};
    for (unsigned n = 0; n < 4; ++n) {
        const FrameRectF title = RectOf(FrameGetChild(header, PT_SEARCH_HEADER_CHILD_LEADER + n));
        const FrameRectF column = RectOf(FrameGetChild(row, rowChildren[n]));
        EXPECT_NEAR(column.x0, title.x0, 1.0f) << n;
        if (n < 3) {
            EXPECT_NEAR(column.x1, title.x1, 1.0f) << n;
        }
    }
    CtlViewScrollInfo bar = {};
    CtlViewGetScrollInfo3(view, &bar);
    EXPECT_GT(bar.max - bar.min, 0) << "40 rows scroll";
    // Collapsed, the category's rows go and the bar with them.
    const unsigned category = CtlFrameListGetItemFrameId(view, 1);
    FrameNotify(FrameGetChild(category, PT_SEARCH_CATEGORY_CHILD_HEADER), UI_CTL_GROUP_HEADER_NOTIFY_OPEN, 0, 0);
    for (int i = 0; i < 4; ++i)
        Step();
    EXPECT_FALSE(FrameIsShown(CategoryList(1)));
    EXPECT_EQ(1u, PrefGetFlag(PtSearchCategoryPrefFlag(1)));
    CtlViewGetScrollInfo3(view, &bar);
    EXPECT_LE(bar.max - bar.min, 0);
    FrameNotify(FrameGetChild(category, PT_SEARCH_CATEGORY_CHILD_HEADER), UI_CTL_GROUP_HEADER_NOTIFY_OPEN, 1, 0);
    EXPECT_EQ(0u, PrefGetFlag(PtSearchCategoryPrefFlag(1)));
}

// Resting on an entry opens its tool tip, built by the entry's procedure:
// the leader, the request line naming who asked, then size, district and
// the description quoted; no request, no request line.
TEST_F(QvUiGmPartySearch, EntryToolTip) {
    MakeOwnParty();
    Board({Entry(1, 1, 3, PSR_REGION, 1, L"Farming"), Entry(2, 1, 2, PSR_REGION, 2, L"Hard <b>mode</b>"),
           Entry(3, 2, 4, PSR_REGION, 3, L"")});
    Own(1);
    m_server.SendSearchRequest(2, 1);
    ASSERT_TRUE(m_session->RunUntil([] { return PartyCliSearchTest(2) != 0; }));
    ASSERT_NE(0u, Open(PT_SEARCH_LIST_PARTIES));
    Step();
    auto tipOver = [&](unsigned row) {
        unsigned tip = 0;
        MouseMove(CentreOf(m_window).x, CentreOf(m_window).y);
        MouseMove(CentreOf(row).x, CentreOf(row).y);
        StepUntil([&] { return (tip = FrameGetChild(0, FRAME_TIP_CHILD_ID)) != 0; }, 40);
        return tip;
    };
    auto text = [](unsigned frame) { return TextOf(frame); };
    const unsigned row2 = CtlFrameListGetItemFrameId(CategoryList(1), 2);
    ASSERT_TRUE(FrameHasTip(row2));
    const unsigned tip = tipOver(row2);
    ASSERT_NE(0u, tip) << "no tip over the entry";
    const unsigned line = FrameGetChild(tip, 2);
    ASSERT_TRUE(StepUntil([&] { return !text(line).empty() && !text(FrameGetChild(tip, 5)).empty(); }));
    EXPECT_TRUE(FrameIsShown(line));
    EXPECT_EQ(L"Leader asks you", text(line));
    EXPECT_EQ(L"Size 2/8", text(FrameGetChild(tip, PT_SEARCH_ENTRY_CHILD_SIZE)));
    EXPECT_EQ(L"'Hard <b>mode</b>'", text(FrameGetChild(tip, PT_SEARCH_ENTRY_CHILD_DESCRIPTION)));
    EXPECT_EQ(0u, FrameGetChild(tip, PT_SEARCH_ENTRY_CHILD_ICON));
    const FrameRectF leader = RectOf(FrameGetChild(tip, PT_SEARCH_ENTRY_CHILD_LEADER));
    EXPECT_LE(leader.x1 - leader.x0, 400.5f);
    EXPECT_TRUE(SaveScreen(Screen(), "party_search_tip.bmp"));

    const unsigned other = tipOver(CtlFrameListGetItemFrameId(CategoryList(2), 3));
    ASSERT_NE(0u, other);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(other, 2)));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(other, PT_SEARCH_ENTRY_CHILD_DESCRIPTION)));
    MouseLeave();
}

// Battle rows carry their kind's icon (type 0 the second picture, 10 the
// third, tournaments the fourth).  A tournament battle asks first: the
// question names the tournament and nothing goes out until it is
// confirmed, which joins with an empty name and closes; a new battle list
// without the tournament's battle takes the question away.
TEST_F(QvUiGmPartySearch, BattleGuideIconsAndTournamentConfirmation) {
    enum : uint32_t { CUP = 9 };
    m_record.type = 4;
    ConstMissionSetTestRecord(PSR_MISSION, &m_record);
    MakeOwnParty();
    TestGameServer::Tournament cup;
    cup.id = CUP;
    cup.type = 1;
    cup.nameText = 5003;
    m_server.SendTournBatchBegin();
    m_server.SendTournament(cup);
    m_server.SendTournEntry(CUP, 1, 1, L"Ours");     // the party takes part: its battle is listed
    m_server.SendTournBatchEnd();
    m_server.SendBattleSelectOpen();
    m_server.SendBattle(20, 7, L"", 0, CUP);
    m_server.SendBattle(21, 0);
    m_server.SendBattle(22, 10);
    m_server.SendBattle(23, 2, L"Reds");
    ASSERT_TRUE(m_session->RunUntil(
        [] { return PartyCliFindBattle(22) != nullptr && MissionCliGetTournType(CUP) != 0; }));
    m_window = Create("Battle", GmPartyBattleProc, {100, 60, 700, 560});
    for (int i = 0; i < 4; ++i)
        Step();
    const unsigned list = FrameGetChild(m_window, PT_BATTLE_CHILD_LIST);
    const std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "battle_guide.bmp"));
    const struct {
        uint32_t battle;
        unsigned icon;
    } icons[] = {{20, 3}, {21, 1}, {22, 2}, {23, 0}};
    for (const auto& k : icons) {
        const unsigned icon = FrameGetChild(CtlFrameListGetItemFrameId(list, k.battle), PT_BATTLE_ROW_CHILD_ICON);
        ASSERT_NE(0u, icon) << k.battle;
        EXPECT_TRUE(FrameIsVisible(icon)) << k.battle;
        EXPECT_EQ(BATTLE_ICON_COLOURS[k.icon] & 0xFFFFFF, PixelAt(screen, CentreOf(icon).x, CentreOf(icon).y) & 0xFFFFFF)
            << k.battle;
    }
    // The battle's name and the tournament's name in the titles.
    auto title = [&](uint32_t battle) {
        return TextOf(FrameGetChild(CtlFrameListGetItemFrameId(list, battle), PT_BATTLE_ROW_CHILD_TITLE));
    };
    EXPECT_EQ(L"Battle of Reds", title(23));
    EXPECT_EQ(L"Spring cup", title(20));

    const unsigned join = FrameGetChild(m_window, PT_BATTLE_CHILD_JOIN);
    CtlFrameListSelectItem(list, 20);
    ASSERT_TRUE(FrameIsEnabled(join));
    FrameNotify(join, CTL_BTN_NOTIFY_CLICKED, 0, 0);
    unsigned box = FrameGetChild(m_window, PT_BATTLE_CHILD_CONFIRM);
    ASSERT_NE(0u, box);
    EXPECT_EQ((uintptr_t)CUP, FrameGetUserData(box));
    EXPECT_EQ(0u, Sent(172)) << "nothing goes out before the answer";
    // A second press replaces the question rather than stacking another.
    FrameNotify(join, CTL_BTN_NOTIFY_CLICKED, 0, 0);
    EXPECT_FALSE(FrameIsValid(box));
    box = FrameGetChild(m_window, PT_BATTLE_CHILD_CONFIRM);
    ASSERT_NE(0u, box);
    FrameNotify(box, DLG_MSG_NOTIFY_BTN_6, 0, 0);
    ASSERT_EQ(1u, Sent(172));
    EXPECT_EQ(20u, m_server.Last(172).U32(4));
    EXPECT_EQ(std::wstring(), m_server.Last(172).Text(8));
    EXPECT_FALSE(FrameIsValid(m_window));

    // Asked again; the battle goes before the answer: so does the question.
    m_window = Create("Battle", GmPartyBattleProc, {100, 60, 700, 560});
    Step();
    CtlFrameListSelectItem(FrameGetChild(m_window, PT_BATTLE_CHILD_LIST), 20);
    FrameNotify(FrameGetChild(m_window, PT_BATTLE_CHILD_JOIN), CTL_BTN_NOTIFY_CLICKED, 0, 0);
    box = FrameGetChild(m_window, PT_BATTLE_CHILD_CONFIRM);
    ASSERT_NE(0u, box);
    m_server.SendBattlesCleared();
    m_server.SendBattle(21, 0);
    ASSERT_TRUE(m_session->RunUntil([&] { return !FrameIsValid(box); }));
    EXPECT_TRUE(FrameIsValid(m_window));
    EXPECT_EQ(1u, Sent(172));
}

// A double click on a list's entry presses the list's main button: a hero
// is added, a party is asked (posting the own entry with it as target), a
// battle is joined.  The frame system reports the double click as the
// press's flag.
TEST_F(QvUiGmPartySearch, DoubleClicksPressTheMainButton) {
    auto doubleClick = [&](unsigned frame) {
        const FramePointF at = CentreOf(frame);
        MouseMove(at.x, at.y);
        GameWindowTest::Click(at.x, at.y);
        MouseDownMsg(WM_LBUTTONDBLCLK, MK_LBUTTON, at.x, at.y);
        MouseUpMsg(WM_LBUTTONUP, MK_LBUTTON, at.x, at.y);
    };
    const uint32_t equip[5] = {}, colors[5] = {}, values[5] = {2, 0, 0, 0, 0};
    HeroDataAdd(1, 20, values, 0, 0, equip, colors, L"");
    MakeOwnParty();
    Board({Entry(1, 1, 2), Entry(2, 1, 3)});
    ASSERT_NE(0u, Open(PT_SEARCH_LIST_HEROES));
    MouseMove(CentreOf(m_window).x, CentreOf(m_window).y);   // the pointer comes into the window
    const unsigned heroes = FrameGetChild(Page(PT_SEARCH_LIST_HEROES), 0);
    doubleClick(CtlFrameListGetItemFrameId(heroes, 1));
    ASSERT_EQ(1u, Sent(33));

    FrameNotify(FrameGetChild(FrameGetChild(m_window, PT_SEARCH_CHILD_PAGES), ~(unsigned)PT_SEARCH_LIST_PARTIES),
                CTL_BTN_NOTIFY_CLICKED, 0, 0);
    Step();
    doubleClick(CtlFrameListGetItemFrameId(CategoryList(1), 2));

    ASSERT_EQ(1u, Sent(178));
    EXPECT_EQ(2u, m_server.Last(178).U32(72));
    FrameDestroy(m_window);

    m_record.type = 4;
    ConstMissionSetTestRecord(PSR_MISSION, &m_record);
    m_server.SendBattleSelectOpen();
    m_server.SendBattle(30, 0);
    m_server.SendBattle(31, 10);
    ASSERT_TRUE(m_session->RunUntil([] { return PartyCliFindBattle(31) != nullptr; }));
    m_window = Create("Battle", GmPartyBattleProc, {100, 60, 700, 560});
    Step();
    const unsigned list = FrameGetChild(m_window, PT_BATTLE_CHILD_LIST);
    doubleClick(CtlFrameListGetItemFrameId(list, 31));     // type 10: join stays disabled
    EXPECT_EQ(0u, Sent(172));
    ASSERT_TRUE(FrameIsValid(m_window));
    doubleClick(CtlFrameListGetItemFrameId(list, 30));
    ASSERT_EQ(1u, Sent(172));
    EXPECT_EQ(30u, m_server.Last(172).U32(4));
    EXPECT_FALSE(FrameIsValid(m_window));
}

// Heroes from the server (0x73 {hero, level, primary, secondary, ...}):
// the two bytes after the level are the pool record's professions, by
// which the heroes page and the hero-add list order them; the page names
// the heroes and their professions from the tables.
TEST_F(QvUiGmPartySearch, HeroProfessionsFromTheServer) {
    const struct {
        uint32_t hero, primary, secondary;
    } heroes[] = {{4, 6, 2}, {5, 1, 3}, {6, 0, 0}, {7, 3, 0}};
    for (const auto& h : heroes)
        Deliver({0x73, h.hero, 15, h.primary, h.secondary, 0, 0, 0, 0});
    // Past the tables: a hero id is refused, professions are kept as none
    // (the page then leaves the hero out as it does hero 6).
    TestLogLines log;
    Deliver({0x73, HEROES, 15, 1, 2, 0, 0, 0, 0});
    Deliver({0x73, 8, 15, 200, 255, 0, 0, 0, 0});
    EXPECT_EQ(nullptr, CharCliFindHeroById(HEROES));
    ASSERT_NE(nullptr, CharCliFindHeroById(8));
    EXPECT_EQ(0u, CharCliFindHeroById(8)->values[HERO_VALUE_PRIMARY]);
    EXPECT_EQ(0u, CharCliFindHeroById(8)->values[HERO_VALUE_SECONDARY]);
    EXPECT_TRUE(log.Saw(L"HeroDataAdd (hero 38, level 15): not in the hero table"));
    EXPECT_TRUE(log.Saw(L"HeroDataAdd (hero 8): profession 200 past the table"));
    for (const auto& h : heroes) {
        const HeroData* data = CharCliFindHeroById(h.hero);
        ASSERT_NE(nullptr, data) << h.hero;
        EXPECT_EQ(h.primary, data->values[HERO_VALUE_PRIMARY]) << h.hero;
        EXPECT_EQ(h.secondary, data->values[HERO_VALUE_SECONDARY]) << h.hero;
    }
    ASSERT_NE(0u, Open(PT_SEARCH_LIST_HEROES));
    EXPECT_EQ((std::vector<unsigned>{5, 7, 4}), Codes(FrameGetChild(Page(PT_SEARCH_LIST_HEROES), 0), true));
}
