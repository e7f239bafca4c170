// The automated tournament window over the real mission client, fed by the
// test game server's tournament messages (373-383) over the game
// connection: the list in start order (ties by id) with the first
// selected, choosing a tournament (the player's instance, a remembered
// one, one equal to the count not reused), the instance selector, the
// party view's categories and paired rows, the order and collapse
// preferences, the 0x10000186 / 0x10000188 broadcasts and the 5 s request
// timer; "tournaments.bmp".
#include <gtest/gtest.h>

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "base/rtl/array.h"
#include "base/rtl/rtltime.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/frameform.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionclimsg.h"
#include "qv/mission/cli/missionobserve.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/autotourn/atncontext.h"
#include "qv/ui/game/autotourn/atnmain.h"
#include "qv/ui/game/autotourn/atnviewparties.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictldropmenu.h"
#include "qv/ui/uictlsmall.h"
#include "support/screentest.h"
#include "tests/engine/event/eventtest.h"
#include "support/testgamesrv.h"
#include "support/testsupport.h"

namespace {

typedef TestGameServer::Tournament Tournament;
typedef TestGameServer::TournParty Party;

enum : uint32_t { CUP = 7, BRAWL = 3, OPEN = 5 };

unsigned Atns_shownBroadcasts[2];

int AtnShownProbeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == ATN_MSG_SHOWN) {
        ++Atns_shownBroadcasts[param1 ? 1 : 0];
        return 1;
    }
    return FrameDefProc(hdr, param1, param2);
}

unsigned& AtnSeen() {
    static unsigned seen;
    return seen;
}
int AtnCountHook(const void*, void*) {
    ++AtnSeen();
    return 1;
}

// Seconds since 2001 of a day in March 2027 (the second time's month).
uint32_t AtnMarchAfterNow() {
    SYSTEMTIME st = {};
    st.wYear = 2027;
    st.wMonth = 3;
    st.wDay = 15;
    st.wHour = 12;
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    const uint64_t at = ((uint64_t)ft.dwHighDateTime << 32) | ft.dwLowDateTime;
    const uint64_t seconds = (at - TimeSecondsToFileTime(0)) / 10000000ull;
    return (uint32_t)(seconds - TimeGetSeconds());
}

Party AtnMakeParty(const wchar_t* name, uint32_t opponent, uint32_t number, uint32_t status = 1, uint32_t flag = 1) {
    Party p;
    p.name = name;
    p.opponent = opponent;
    p.number = number;
    p.statusCode = status;
    p.flag = flag;
    for (unsigned i = 0; i < 6; ++i) {
        p.a[i] = i + 1;
        p.b[i] = 10 + i;
    }
    return p;
}

class QvUiGmAutoTourn : public ScreenTest {
protected:
    QvUiGmAutoTourn() { m_stringsPerFile = 100300; }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<std::wstring> strings(m_stringsPerFile);
        const std::pair<unsigned, const wchar_t*> texts[] = {
            {4, L"%num1%"}, {8, L"%str1%"}, {27, L"Back"}, {40, L"Close"}, {2654, L"%str1% [%str2%]"},
            {5001, L"Spring Cup"}, {5002, L"Harvest Brawl"}, {5003, L"Midnight Open"},
            {5100, L"%str1%: %str2% %str3%"}, {10660, L"Thunder"}, {10666, L"Crown"}, {10690, L"Cup"},
            {39732, L"Wolves"}, {41564, L"Iron"}, {88057, L"%str1% of %str2% %str3%"},
            {59773, L"Automated tournaments"}, {59774, L"View"}, {61756, L"%str1% (%str2%)"},
            {65453, L"Taking part"}, {63120, L"Tournaments"}, {63452, L"Entrants: %num1%"},
            {69946, L"Tickets: %num1%"}, {59856, L"Duels, best of %num1% (%num2%)"},
            {61748, L"Teams of %num1%, %num2% rounds"}, {62465, L"%str1%"}, {59861, L"Starts %str1%"},
            {73510, L"Round play"}, {59860, L"Scheduled"}, {59858, L"Sign-up"}, {73505, L"In play"},
            {63059, L"Instance %num1%"}, {63060, L"Instance %num1% (yours)"}, {63454, L"Sign-up %num1%"},
            {64053, L"List"}, {64051, L"Matches"}, {64054, L"Listed plainly"}, {64052, L"Listed as matches"},
            {59851, L"#"}, {59849, L"Team"}, {59850, L"Party"}, {59853, L"Score"}, {59852, L"Record"},
            {61754, L"Status"}, {73507, L"Matches in play"}, {73509, L"Still open"}, {73508, L"Finished"},
            {61757, L"%str1% (%num1%)"}, {64873, L"%str1%"}, {63455, L"-"}, {59857, L"%num1%-%num2%-%num3%"},
            {59855, L"%num1%.%str1%"}, {61760, L"Waiting"}, {61761, L"Playing"}, {63121, L"Bye"},
            {61758, L"No sign-ups yet"}, {61759, L"No parties"},
        };
        for (const auto& t : texts)
            strings[t.first] = t.second;
        SetStrings(0, strings);
        // The game-UI context's own tournament context when one exists,
        // else one of the test's, gone with it (a later suite's game-UI
        // context makes its own).
        if (!AtnContextExists()) {
            AtnContextCreate();
            m_madeContext = true;
        }
        AtnContextReset();
        if (!PrefIsInitialized())
            PrefInitialize();
        PrefSetValue(ATN_PREF_PARTY_SORT, ATN_ORDER_MATCHES);
        PrefSetFlag(0, 0);
        PrefSetFlag(1, 0);
        MsnTournClear(MissionCliGetContext());
        MissionCliSetRecvHook(AtnCountHook);
        m_session = new TestGameSession(m_context->Get(), m_server.Port());
        ASSERT_TRUE(m_session->Connect(m_server));
        Atns_shownBroadcasts[0] = Atns_shownBroadcasts[1] = 0;
        const unsigned probe = Create("probe", AtnShownProbeProc, {0, 0, 1, 1});
        FrameRegisterMessage(probe, ATN_MSG_SHOWN);
        Tournament cup;
        cup.id = CUP;
        cup.type = 1;
        cup.nameText = 5001;
        cup.nameFormat = 5100;
        cup.secondAfter = AtnMarchAfterNow();
        cup.period = 0;
        cup.limit = 8;
        cup.instances = 3;
        cup.tickets = 2;
        cup.count = 16;
        cup.numbers[0] = 4;
        cup.numbers[1] = 3;
        Tournament open = cup;
        open.id = OPEN;
        open.type = 0;
        open.nameText = 5003;
        open.nameFormat = 100298;
        open.elapsed = 5000;
        open.period = 2;
        open.progress = 4;
        open.instances = 2;
        open.count = 0;
        Tournament brawl = open;
        brawl.id = BRAWL;
        brawl.nameText = 5002;
        Msn([&] {
            m_server.SendTournBatchBegin();
            m_server.SendTournament(cup);
            m_server.SendTournament(open);
            m_server.SendTournament(brawl);
            m_server.SendTournEntry(CUP, 2, 1, L"Ardent Few");
            m_server.SendTournBatchEnd();
        }, 6);
    }
    void TearDown() override {
        if (m_window && FrameIsValid(m_window))
            FrameDestroy(m_window);
        delete m_session;
        m_session = nullptr;
        MissionCliSetRecvHook(nullptr);
        MsnTournClear(MissionCliGetContext());
        if (m_madeContext)
            AtnContextDestroy();
        m_madeContext = false;
        PrefShutdown();
        FormResetAll();
        ScreenTest::TearDown();
    }
    // Mission client messages, waited for until the client has handled n.
    void Msn(const std::function<void()>& send, unsigned n = 1) {
        const unsigned seen = AtnSeen();
        send();
        ASSERT_TRUE(m_session->RunUntil([&] { return AtnSeen() >= seen + n; }));
    }
    void Open() {
        m_window = Create("AutoTourn", GmAutoTournProc, {100, 60, 900, 700});
        ASSERT_NE(0u, m_window);
        Step();
        Step();
    }
    unsigned Child(std::initializer_list<unsigned> path) const {
        unsigned frame = m_window;
        for (unsigned child : path)
            frame = frame ? FrameGetChild(frame, child) : 0;
        return frame;
    }
    unsigned Entries() const { return Child({ATN_CHILD_LIST_PANEL, ATN_PANEL_CHILD_LIST, ATN_LIST_CHILD_LIST}); }
    unsigned View() const { return Child({ATN_CHILD_PARTIES}); }
    unsigned PartyView() const { return Child({ATN_CHILD_PARTIES, ATN_VIEW_CHILD_LIST, ATN_PLIST_CHILD_VIEW}); }
    std::vector<unsigned> ListOrder() const {
        std::vector<unsigned> codes;
        unsigned frame = 0, code = 0;
        CtlFrameListGetRelativeItem(Entries(), CTL_FRAMELIST_REL_FIRST, 0, &frame, &code);
        while (frame) {
            codes.push_back(code);
            const unsigned at = code;
            frame = 0;
            CtlFrameListGetRelativeItem(Entries(), CTL_FRAMELIST_REL_AFTER, at, &frame, &code);
        }
        return codes;
    }
    // The (party name, row kind) pairs of a category, in order.
    std::vector<std::pair<std::wstring, unsigned>> Rows(unsigned category) const {
        std::vector<std::pair<std::wstring, unsigned>> rows;
        const unsigned item = CtlFrameListGetItemFrameId(PartyView(), category);
        const unsigned list = item ? FrameGetChild(item, ATN_CAT_CHILD_LIST) : 0;
        for (unsigned code = 0;; ++code) {
            const unsigned row = list ? CtlFrameListGetItemFrameId(list, code) : 0;
            if (!row)
                break;
            rows.push_back({TextOf(FrameGetChild(row, ATN_ROW_CHILD_NAME)), AtnPartyRowKind(row)});
        }
        return rows;
    }
    void Sync() { ASSERT_TRUE(m_session->SyncWithServer(m_server)); }
    // The instances message 158 asked for, in order, since the last call.
    std::vector<std::pair<uint32_t, uint32_t>> Requests() {
        Sync();
        std::vector<std::pair<uint32_t, uint32_t>> asked;
        for (const TestLoginMsg& m : m_server.Messages())
            if (m.id == 158)
                asked.push_back({m.U32(4), m.U32(8)});
        m_server.ClearMessages();
        return asked;
    }
    void ShowParties(uint32_t t, uint32_t instance, const std::vector<Party>& parties) {
        Msn([&] { m_server.SendTournParties(t, instance, parties); }, (unsigned)parties.size() + 1);
        Step();
    }

    TestGameServer m_server;
    TestGameSession* m_session = nullptr;
    unsigned m_window = 0;
    bool m_madeContext = false;   // the tournament context is the test's own
};

typedef std::vector<std::pair<uint32_t, uint32_t>> Asked;

}  // namespace

// The list by start time (ties by id), the first selected, taking part
// marked; the window's broadcasts and its answer to the query.
TEST_F(QvUiGmAutoTourn, ListOrderSelectionAndBroadcasts) {
    Open();
    EXPECT_EQ(1u, Atns_shownBroadcasts[1]);
    uint32_t shown = 0;
    FrameBroadcastMessage(ATN_MSG_SHOWN_QUERY, 0, (uintptr_t)&shown);
    EXPECT_EQ(1u, shown);
    const MsnTournament* brawl = static_cast<const MsnTournament*>(MissionCliGetTourn(BRAWL));
    const MsnTournament* open = static_cast<const MsnTournament*>(MissionCliGetTourn(OPEN));
    ASSERT_TRUE(brawl && open);
    // Equal start times go by id (a second that ticked between the two
    // receipts orders them by start).
    const std::vector<unsigned> expected =
        brawl->startTime <= open->startTime ? std::vector<unsigned>{BRAWL, OPEN, CUP}
                                            : std::vector<unsigned>{OPEN, BRAWL, CUP};
    EXPECT_EQ(expected, ListOrder());
    CtlFrameListSelection selection = {0, 0};
    FrameSendMessage(Entries(), CTL_FRAMELIST_MSG_GET_SELECTION, 0, (uintptr_t)&selection);
    EXPECT_TRUE(selection.selected);
    EXPECT_EQ(expected[0], selection.code);
    EXPECT_TRUE(FrameIsEnabled(Child({ATN_CHILD_LIST_PANEL, ATN_PANEL_CHILD_VIEW})));
    EXPECT_NE(0u, FrameGetChild(CtlFrameListGetItemFrameId(Entries(), CUP), ATN_ENTRY_CHILD_TAKING_PART));
    EXPECT_EQ(0u, FrameGetChild(CtlFrameListGetItemFrameId(Entries(), OPEN), ATN_ENTRY_CHILD_TAKING_PART));
    // The March name of a type 1 tournament in the detail.
    FrameNotify(Entries(), CTL_FRAMELIST_NOTIFY_SELECTED, CUP, 0);
    Step();
    EXPECT_EQ(L"Thunder: Crown of Iron Wolves Cup",
              MlTextOf(Child({ATN_CHILD_LIST_PANEL, ATN_PANEL_CHILD_LIST, ATN_LIST_CHILD_DETAIL, ATN_DETAIL_CHILD_NAME})));
    // A tournament that leaves the table leaves the list.
    Msn([&] { m_server.SendTournRemove(OPEN); });
    Step();
    EXPECT_EQ(0u, CtlFrameListGetItemFrameId(Entries(), OPEN));
    FrameDestroy(m_window);
    m_window = 0;
    EXPECT_EQ(1u, Atns_shownBroadcasts[0]);
}

// Choosing a tournament shows the player's instance (else 1), remembers
// the choice, asks the client for it, and again every 5 s; the instance
// selector chooses another; a remembered instance equal to the count is
// not reused.
TEST_F(QvUiGmAutoTourn, ChoosingInstancesAndTheRequestTimer) {
    Open();
    Requests();
    FrameNotify(Child({ATN_CHILD_LIST_PANEL}), ATN_PANEL_NOTIFY_VIEW, CUP, 0);
    Step();
    EXPECT_TRUE(FrameIsShown(View()));
    EXPECT_FALSE(FrameIsShown(Child({ATN_CHILD_LIST_PANEL})));
    EXPECT_EQ(2u, AtnContextGetInstance(CUP));
    EXPECT_EQ((Asked{{CUP, 2}}), Requests());
    const unsigned selector = Child({ATN_CHILD_PARTIES, ATN_VIEW_CHILD_INSTANCES});
    EXPECT_EQ(3u, CtlDropListGetCount(selector));
    EXPECT_EQ(1u, CtlDropListGetSelection(selector));
    wchar_t item[64] = {};
    CtlDropListGetItemText(selector, 1, 64, item);
    EXPECT_EQ(std::wstring(L"Instance 2 (yours)"), std::wstring(item));
    // The timer asks every 5 s (no answer yet, so the client does not hold
    // the request back).
    for (int i = 0; i < 40; ++i)
        Step(100);
    EXPECT_TRUE(Requests().empty());
    for (int i = 0; i < 15; ++i)
        Step(100);
    EXPECT_EQ((Asked{{CUP, 2}}), Requests());
    // The selector: instance 3.
    FrameNotify(selector, CTL_DROPLIST_NOTIFY_SELECTED, 2, 0);
    Step();
    EXPECT_EQ(3u, AtnContextGetInstance(CUP));
    EXPECT_EQ((Asked{{CUP, 3}}), Requests());
    // Back to the list and in again: 3 equals the count, so the player's 2.
    FrameNotify(Child({ATN_CHILD_PARTIES, ATN_VIEW_CHILD_BACK}), CTL_BTN_NOTIFY_CLICKED, 0, 0);
    Step();
    EXPECT_TRUE(FrameIsShown(Child({ATN_CHILD_LIST_PANEL})));
    FrameNotify(Child({ATN_CHILD_LIST_PANEL}), ATN_PANEL_NOTIFY_VIEW, CUP, 0);
    Step();
    EXPECT_EQ(2u, AtnContextGetInstance(CUP));
    // Without an entry of the player: instance 1; opened directly, no back.
    const uint32_t brawl = BRAWL;
    FrameSendMessage(m_window, ATN_MSG_SHOW_TOURNAMENT, (uintptr_t)&brawl, 0);
    Step();
    EXPECT_EQ(1u, AtnContextGetInstance(BRAWL));
    EXPECT_FALSE(FrameIsShown(Child({ATN_CHILD_PARTIES, ATN_VIEW_CHILD_BACK})));
    Requests();
    // Its tournament gone, the directly opened view closes the window.
    Msn([&] {
        m_server.SendTournRemove(BRAWL);
    });
    Step();
    EXPECT_FALSE(FrameIsValid(m_window));
    m_window = 0;
}

// The party view: paired rows in category 1 (state 1), the unpaired last,
// status 5 on both sides alone; order 1 lists plainly and is stored; in
// state 2 category 1 leaves out parties whose flag is 0 and category 2
// lists all; collapsing stores preference flag 0.
TEST_F(QvUiGmAutoTourn, PartyCategoriesRowsOrderAndCollapse) {
    Open();
    FrameNotify(Child({ATN_CHILD_LIST_PANEL}), ATN_PANEL_NOTIFY_VIEW, CUP, 0);
    Step();
    EXPECT_TRUE(FrameIsShown(Child({ATN_CHILD_PARTIES, ATN_VIEW_CHILD_LIST, ATN_PLIST_CHILD_EMPTY})));
    ShowParties(CUP, 2,
                {AtnMakeParty(L"Ann", 1, 1), AtnMakeParty(L"Bo", 0, 2), AtnMakeParty(L"Cyd", 0xFFFF, 0),
                 AtnMakeParty(L"Dee", 4, 4), AtnMakeParty(L"Eve", 3, 5), AtnMakeParty(L"Fay", 6, 6, 5),
                 AtnMakeParty(L"Gus", 5, 7, 5)});
    typedef std::vector<std::pair<std::wstring, unsigned>> R;
    EXPECT_EQ((R{{L"Ann", 0}, {L"Bo", 1}, {L"Dee", 2}, {L"Eve", 3}, {L"Cyd", 4}, {L"Fay", 4}, {L"Gus", 4}}),
              Rows(1));
    EXPECT_EQ(0u, CtlFrameListGetItemFrameId(PartyView(), 2));
    // State 1 with instances: the order button is shown, its art loaded.
    EXPECT_TRUE(FrameIsShown(Child({ATN_CHILD_PARTIES, ATN_VIEW_CHILD_ORDER})));
    EXPECT_TRUE(AtnOrderArtLoaded());
    const unsigned ann = CtlFrameListGetItemFrameId(
        FrameGetChild(CtlFrameListGetItemFrameId(PartyView(), 1), ATN_CAT_CHILD_LIST), 0);
    EXPECT_EQ(L"23-11-12", TextOf(FrameGetChild(ann, ATN_ROW_CHILD_VALUES)));     // set B in state 1
    EXPECT_EQ(L"15.014", TextOf(FrameGetChild(ann, ATN_ROW_CHILD_SCORE)));        // the fifth as %03u
    EXPECT_EQ(L"Waiting", TextOf(FrameGetChild(ann, ATN_ROW_CHILD_STATUS)));
    // Order 1: plain, stored, its tip.
    FrameNotify(Child({ATN_CHILD_PARTIES, ATN_VIEW_CHILD_ORDER}), UI_DROPMENU_NOTIFY_CHOSEN, ATN_ORDER_PLAIN, 0);
    Step();
    EXPECT_EQ((unsigned)ATN_ORDER_PLAIN, PrefGetValue(ATN_PREF_PARTY_SORT));
    EXPECT_TRUE(FrameHasTip(Child({ATN_CHILD_PARTIES, ATN_VIEW_CHILD_ORDER})));
    EXPECT_EQ((R{{L"Ann", 4}, {L"Bo", 4}, {L"Cyd", 4}, {L"Dee", 4}, {L"Eve", 4}, {L"Fay", 4}, {L"Gus", 4}}),
              Rows(1));
    FrameNotify(Child({ATN_CHILD_PARTIES, ATN_VIEW_CHILD_ORDER}), UI_DROPMENU_NOTIFY_CHOSEN, ATN_ORDER_MATCHES, 0);
    Step();
    // Collapse category 1.
    const unsigned category = CtlFrameListGetItemFrameId(PartyView(), 1);
    FrameNotify(FrameGetChild(category, ATN_CAT_CHILD_HEADER), UI_CTL_GROUP_HEADER_NOTIFY_OPEN, 0, 0);
    Step();
    EXPECT_EQ(1u, PrefGetFlag(0));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(category, ATN_CAT_CHILD_LIST)));
    FrameNotify(FrameGetChild(category, ATN_CAT_CHILD_HEADER), UI_CTL_GROUP_HEADER_NOTIFY_OPEN, 1, 0);
    Step();
    EXPECT_EQ(0u, PrefGetFlag(0));
    // State 2 (progress below the limit): Bo's flag 0 leaves category 1
    // (a party that has one stays beside its opponent there).
    Tournament cup;
    cup.id = CUP;
    cup.type = 1;
    cup.nameText = 5001;
    cup.limit = 8;
    cup.progress = 3;
    cup.instances = 3;
    Msn([&] { m_server.SendTournament(cup, true); });
    ShowParties(CUP, 2,
                {AtnMakeParty(L"Ann", 0xFFFF, 1), AtnMakeParty(L"Bo", 0xFFFF, 2, 1, 0),
                 AtnMakeParty(L"Cyd", 0xFFFF, 3)});
    EXPECT_EQ((R{{L"Ann", 4}, {L"Cyd", 4}}), Rows(1));
    EXPECT_EQ((R{{L"Ann", 4}, {L"Bo", 4}, {L"Cyd", 4}}), Rows(2));
    // Sign-up (period 1, state 0): one plain category without heading, no
    // order button, the instances as sign-up texts.
    cup.period = 1;
    Msn([&] { m_server.SendTournament(cup, true); });
    ShowParties(CUP, 2, {AtnMakeParty(L"Ann", 0xFFFF, 1)});
    EXPECT_EQ((R{{L"Ann", 4}}), Rows(0));
    EXPECT_FALSE(FrameIsShown(FrameGetChild(CtlFrameListGetItemFrameId(PartyView(), 0), ATN_CAT_CHILD_HEADER)));
    EXPECT_FALSE(FrameIsShown(Child({ATN_CHILD_PARTIES, ATN_VIEW_CHILD_ORDER})));
    wchar_t item[64] = {};
    CtlDropListGetItemText(Child({ATN_CHILD_PARTIES, ATN_VIEW_CHILD_INSTANCES}), 1, 64, item);
    EXPECT_EQ(std::wstring(L"Sign-up 2"), std::wstring(item));
    // No parties: the list gives way to the sign-up text.
    ShowParties(CUP, 2, {});
    EXPECT_FALSE(FrameIsShown(PartyView()));
    EXPECT_EQ(L"No sign-ups yet", MlTextOf(Child({ATN_CHILD_PARTIES, ATN_VIEW_CHILD_LIST, ATN_PLIST_CHILD_EMPTY})));
}

TEST_F(QvUiGmAutoTourn, Screenshot) {
    // The order button's art: a grey background and a gold icon.
    ASSERT_TRUE(TestWriteCellArt(293022, 64, 64, 24, 24, [](unsigned) { return 0xFF606870u; }));
    ASSERT_TRUE(TestWriteCellArt(293024, 128, 32, 24, 24, [](unsigned) { return 0xFFE0B020u; }));
    ASSERT_TRUE(TestWriteCellArt(152636, 32, 32, 32, 32, [](unsigned) { return 0x40FFFFFFu; }));
    // The group header's form: the open box at the left, the name beside.
    const FrameFormControl header[] = {
        {UI_CTL_GROUP_HEADER_CHILD_CHECK, 2, 2, 16, 16, CTL_SPEC_LEFT | CTL_SPEC_TOP, 16, 16},
        {UI_CTL_GROUP_HEADER_CHILD_NAME, 22, 0, 178, 20, CTL_SPEC_LEFT | CTL_SPEC_TOP | CTL_SPEC_RIGHT, 20, 20},
    };
    const int32_t headerSize[2] = {200, 20};
    FormRegister(L"UiCtlGroupHeader", headerSize, 2, header);
    Open();
    FramePushClass(m_window, UiCtlDlgProc, 0);
    FrameNotify(Child({ATN_CHILD_LIST_PANEL}), ATN_PANEL_NOTIFY_VIEW, CUP, 0);
    Step();
    ShowParties(CUP, 2,
                {AtnMakeParty(L"Ardent Few", 1, 1), AtnMakeParty(L"Blue Lanterns", 0, 2),
                 AtnMakeParty(L"Copper Crows", 3, 3), AtnMakeParty(L"Dawnwatch", 2, 4),
                 AtnMakeParty(L"Ember Oath", 0xFFFF, 0)});
    for (int i = 0; i < 10; ++i)
        Step();
    EXPECT_TRUE(SaveScreen(Screen(), "tournaments.bmp"));
}

// A click selects an entry (and its detail); a double click views it.
TEST_F(QvUiGmAutoTourn, DoubleClickViewsTheTournament) {
    Open();
    const unsigned cup = CtlFrameListGetItemFrameId(Entries(), CUP);
    ASSERT_NE(0u, cup);
    Click(cup);
    Step();
    CtlFrameListSelection selection = {0, 0};
    FrameSendMessage(Entries(), CTL_FRAMELIST_MSG_GET_SELECTION, 0, (uintptr_t)&selection);
    EXPECT_EQ((uint32_t)CUP, selection.code);
    const FramePointF at = CentreOf(cup);
    MouseDownMsg(WM_LBUTTONDBLCLK, MK_LBUTTON, at.x, at.y);
    MouseUp(0, at.x, at.y);
    EXPECT_TRUE(StepUntil([&] { return FrameIsShown(View()); }));
    EXPECT_EQ(2u, AtnContextGetInstance(CUP));
}
