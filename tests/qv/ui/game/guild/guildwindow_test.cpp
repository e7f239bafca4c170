// The guild window on the real game view: the Game frame creates the game
// view, the window opens through its row of the window table, and the guild
// client is fed by the test game server, which also decodes the guild
// requests the window's transactions send.  The window stays empty until
// the guild data are complete; the navigation frame opens on the page chosen
// last; the travel button follows the map and the guild's status; requests
// go out with their transaction ids, local refusals end inside the call,
// results post their texts, and a result for a closed window's request is
// ignored by the next window.  The error texts by kind and code are a table.
#include <gtest/gtest.h>

#include <string.h>

#include <deque>
#include <string>
#include <vector>

#include "engine/agent/agentmsg.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/frame/frameform.h"
#include "engine/frame/frametext.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "engine/text/text.h"
#include "net/msg/msgconn.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charclion.h"
#include "qv/char/cli/charcliint.h"
#include "qv/comm/commcli.h"
#include "qv/const/constchar.h"
#include "qv/const/constmission.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/guild/cli/guildclimsg.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmcam.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmwalk.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/game/guild/guildcontext.h"
#include "qv/ui/game/guild/guildtransaction.h"
#include "qv/ui/game/guild/guildwindow.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uierror.h"
#include "qv/ui/uigame.h"
#include "support/screentest.h"
#include "support/testdevdata.h"
#include "support/testgamesrv.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"
#include "tests/qv/agentview/avmaptest.h"
#include "tests/qv/agentview/avtest.h"
#include "tests/qv/ui/codedrender.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : uint32_t {
    GUILD_TEST_START = 1000,
    GUILD_TEST_INDEX = 1,
    GUILD_TEST_STATUS = 45,
    GUILD_TEST_VALUE_A = 7,
    GUILD_TEST_VALUE_B = 5,
    GUILD_TEST_VALUE_C = 3,
    GUILD_TEST_VALUE_D = 2,
    GUILD_TEST_FACTION = 1,
    GUILD_TEST_POINTS = 1200,
    GUILD_TEST_LEADER = 5,
};
const uint8_t GUILD_TEST_KEY[16] = {0x47, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 0x55};

// What the probe heard: chat lines (channel, rendered text) and travel.
struct GuildTestHeard {
    std::vector<std::pair<unsigned, std::string>> chat;
    std::vector<unsigned> travel;
    std::vector<uint8_t> travelKey;
};
GuildTestHeard s_guildHeard;

int GuildTestProbe(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        FrameRegisterMessage(hdr->frameId, COMM_MSG_CHAT_OUTPUT);
        FrameRegisterMessage(hdr->frameId, GUILD_WIN_MSG_TRAVEL_HALL);
        FrameRegisterMessage(hdr->frameId, GUILD_WIN_MSG_LEAVE_HALL);
        break;
    case COMM_MSG_CHAT_OUTPUT:
        if (const CommChatOutput* out = reinterpret_cast<const CommChatOutput*>(param1))
            s_guildHeard.chat.push_back({out->commType, Render(out->codedText)});
        return 0;
    case GUILD_WIN_MSG_TRAVEL_HALL:
        s_guildHeard.travel.push_back(hdr->msgId);
        if (param1)
            s_guildHeard.travelKey.assign((const uint8_t*)param1, (const uint8_t*)param1 + 16);
        return 0;
    case GUILD_WIN_MSG_LEAVE_HALL:
        s_guildHeard.travel.push_back(hdr->msgId);
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

std::string GuildTestRender(const wchar_t* coded) {
    return Render(coded);
}

class QvUiGameWalkGuild : public GmViewScreenTest {
protected:
    QvUiGameWalkGuild() { m_stringsPerFile = 32768; }

    void BeforeWorld() override {
        m_start = GUILD_TEST_START;
        m_ground = 0;
        m_world.m_syncTextures = false;
        s_guildHeard = GuildTestHeard();
        // The guild window context comes with the interface's context,
        // which these tests do not make.
        {
            AssertCapture capture;
            m_ownContext = GuildContextGet() == nullptr;
        }
        if (m_ownContext)
            GuildContextCreate();
        std::vector<std::wstring> strings(m_stringsPerFile);
        const std::pair<unsigned, const wchar_t*> texts[] = {
            {GUILD_STR_NUMBER, L"#%num1%"},
            {8, L"%str1%"},
            {GUILD_STR_GUILD_NAME, L"%str1% [%str2%]"},
            {GUILD_STR_TRAVEL_HALL, L"Guild hall"},
            {GUILD_STR_LEAVE_HALL, L"Leave hall"},
            {GUILD_STR_CREATE_TITLE, L"Create a guild"},
            {GUILD_STR_CREATE, L"Speak to a guild registrar."},
            {GUILD_STR_PAGE_ALLIANCE, L"Alliance"},
            {GUILD_STR_PAGE_INVITATIONS, L"Invitations"},
            {GUILD_STR_PAGE_ROSTER, L"Roster"},
            {GUILD_STR_PAGE_STATUS, L"Status"},
            {GUILD_STR_NONE, L"none"},
            {GUILD_STR_STATUS_LINE, L"%num1%/%num2%/%num3% %str1% %str2% %str3%"},
            {1344, L"Guild"},
        };
        for (const auto& t : texts)
            strings[t.first] = t.second;
        m_kindText = UiGetConnectionKindText((int)GUILD_TEST_VALUE_D);
        m_factionText = ConstCharGetFactionName(GUILD_TEST_FACTION);
        if (m_kindText < strings.size())
            strings[m_kindText] = L"Kind";
        if (m_factionText < strings.size())
            strings[m_factionText] = L"Faction";
        SetStrings(0, strings);
        const std::wstring forms = m_dir.file(L"guildforms.txt");
        const std::wstring text = std::wstring(1, (wchar_t)0xFEFF) + TestDevDataGuildForms();
        FILE* f = _wfopen(forms.c_str(), L"wb");
        ASSERT_TRUE(f);
        fwrite(text.data(), sizeof(wchar_t), text.size(), f);
        fclose(f);
        FrameLoadFormFile(forms.c_str());
        // The development data set's art (the dialog body among it).
        for (const TestDevArt& art : TestDevDataMapArt()) {
            const uint32_t id = art.fileId;
            ASSERT_TRUE(TestWriteCellArt(id, art.width, art.height, art.cellWidth, art.cellHeight,
                                         [id](unsigned cell) { return TestDevDataArtColour(id, cell); }));
        }
        // The resizable titled window's body, title bar and close box.
        for (uint32_t id : {(uint32_t)UI_DLG_ART_BODY_SIZE_BOTH, (uint32_t)UI_DLG_ART_TITLE, (uint32_t)UI_DLG_ART_CLOSE})
            ASSERT_TRUE(TestWriteArt(id, 128, 128, [id](unsigned, unsigned) {
                return id == UI_DLG_ART_BODY_SIZE_BOTH ? 0xFF303848u : 0xFF506080u;
            }));
        // The guild client's messages count as handled too.
        GuildCliSetRecvHook(GmViewTestWorld::SeenHook);
    }
    void SetUp() override {
        GmViewScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
        m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
        ASSERT_NE(0u, m_view);
        m_probe = FrameCreate(m_game, FRAME_STYLE_HIDDEN, 900, GuildTestProbe, nullptr, L"GuildProbe");
        ASSERT_NE(0u, m_probe);
    }

    void TearDown() override {
        for (unsigned m : m_replaced)
            ConstMissionSetTestRecord(m, nullptr);
        if (m_probe && FrameIsValid(m_probe))
            FrameDestroy(m_probe);
        GmViewScreenTest::TearDown();
    }
    void AfterWorld() override {
        GuildCliSetRecvHook(nullptr);
        GuildCliReset();
        FormResetAll();
        if (m_ownContext)
            GuildContextDestroy();
    }

    // Runs until the server has decoded a further request of an id.
    bool Sent(unsigned msgId, unsigned count) {
        return m_session->RunUntil([&] {
            MsgFlushQueueFlush(m_session->flushQueue);
            return m_server.Count(msgId) >= count;
        });
    }

    // The own guild (index 1, a hall) with the player as its leader;
    // complete: message 287.
    void FeedGuild(bool complete) {
        TestRecord guild(292);
        guild.U32(GUILD_TEST_INDEX).Blob(16, GUILD_TEST_KEY).Text(32, L"Silver Owls").Text(6, L"OWL");
        guild.U32(GUILD_TEST_STATUS).U32(GUILD_TEST_VALUE_D);
        for (uint32_t w : {1u, 2u, 3u, 4u, 5u, 6u, 7u})
            guild.U32(w);
        guild.U32(GUILD_TEST_FACTION).U32(GUILD_TEST_POINTS).U32(GUILD_TEST_VALUE_A).U32(GUILD_TEST_VALUE_C);
        guild.U32(GUILD_TEST_VALUE_B).U32(0);
        DeliverRecord(guild);
        TestRecord own(283);
        own.U32(GUILD_TEST_INDEX).Blob(16, GUILD_TEST_KEY).U32(GUILD_TEST_LEADER);
        DeliverRecord(own);
        if (complete)
            Deliver({287});
    }
    void SetRank(uint32_t rank) { Deliver({288, rank}); }

    unsigned OpenWindow() { return DialogShow(m_view, DLG_GUILD, true, nullptr); }
    unsigned Content(unsigned window) const { return FrameGetChild(window, GUILD_WINDOW_CHILD_CONTENT); }
    unsigned Nav(unsigned window) const {
        const unsigned content = Content(window);
        return content && FrameHasClass(content, GuildNavProc) ? content : 0;
    }
    int CurrentPage(unsigned nav) const {
        int code = -1;
        FrameSendMessage(FrameGetChild(nav, GUILD_NAV_CHILD_PAGES), CTL_PAGE_MSG_CURRENT, 0, (uintptr_t)&code);
        return code;
    }
    void Settle() {
        StepUntil([] { return FrameTextPendingDecodes() == 0; });
        Step();
    }
    static std::wstring DisplayText(unsigned frame, bool markup) {
        TArray<wchar_t> text;
        FrameSendMessage(frame, markup ? (unsigned)CTL_TEXTML_MSG_GET_TEXT : (unsigned)CTLTEXT_MSG_GET_TEXT, 0,
                         (uintptr_t)&text);
        return text.Count() ? std::wstring(text.Ptr(), wcsnlen(text.Ptr(), text.Count())) : std::wstring();
    }
    // The error box of a failed request under the root, its coded text
    // rendered; the box is closed.  Empty when there is none.
    std::string TakeErrorText() {
        unsigned error = 0;
        for (unsigned child = FrameGetRelation(1, FRAME_REL_CHILD_FIRST, 0); child && !error;
             child = FrameGetRelation(1, FRAME_REL_CHILD_NEXT, child))
            if (FrameHasClass(child, UiErrorTextProc))
                error = child;
        if (!error)
            return std::string();
        const unsigned text = FrameGetChild(FrameGetChild(error, 0), DLG_MSG_CHILD_TEXT);
        TArray<wchar_t> coded;
        FrameSendMessage(text, CTL_TEXTML_MSG_GET_CODED_TEXT, 0, (uintptr_t)&coded);
        if (!coded.Count())
            FrameSendMessage(text, CTLTEXT_MSG_GET_STORED, 0, (uintptr_t)&coded);
        coded.Add(0);
        FrameDestroy(error);
        return Render(coded.Ptr());
    }
    // A mission record of a map type and world in place of mission m's;
    // the player is there.
    void PutPlayerOn(unsigned m, uint32_t type, uint32_t world) {
        m_records.push_back(*ConstMissionGet(m));
        m_records.back().type = type;
        m_records.back().world = world;
        m_replaced.push_back(m);
        ConstMissionSetTestRecord(m, &m_records.back());
        MissionCliGetContext()->missionId = m;
    }

    unsigned m_probe = 0;
    unsigned m_kindText = 0;
    unsigned m_factionText = 0;
    std::deque<ConstMission> m_records;     // stable addresses
    bool m_ownContext = false;
    std::vector<unsigned> m_replaced;
};

}  // namespace

// Opened before the guild data: empty, also when the own guild is set;
// message 287 fills it with the navigation frame (name, status line, travel
// button) on the page kept in the context; a page chosen by its tab is kept
// for the next opening.  Screenshot "guild_window.bmp".
TEST_F(QvUiGameWalkGuild, EmptyUntilCompleteThenPagesOnTheLastChosen) {
    GuildContextGet()->lastPage = GUILD_PAGE_ALLIANCE;
    unsigned window = OpenWindow();
    ASSERT_NE(0u, window);
    EXPECT_EQ(0u, Content(window));
    FeedGuild(false);
    EXPECT_EQ(0u, Content(window));
    Deliver({287});
    unsigned nav = Nav(window);
    ASSERT_NE(0u, nav);
    EXPECT_EQ((int)GUILD_PAGE_ALLIANCE, CurrentPage(nav));
    Settle();
    EXPECT_EQ(L"Silver Owls [OWL]", DisplayText(FrameGetChild(nav, GUILD_NAV_CHILD_GUILD), false));
    EXPECT_EQ(L"3/1,200/7 Kind #5 Faction", DisplayText(FrameGetChild(nav, GUILD_NAV_CHILD_STATUS), true));
    const unsigned travel = FrameGetChild(nav, GUILD_NAV_CHILD_TRAVEL);
    EXPECT_TRUE(FrameIsShown(travel));
    FrameRectF rect = RectOf(window);
    EXPECT_GT(rect.x1 - rect.x0, 100.0f);
    SaveScreen(Screen(), "guild_window.bmp");

    // The status tab, clicked, is the page of the next opening.
    const unsigned pages = FrameGetChild(nav, GUILD_NAV_CHILD_PAGES);
    const unsigned statusTab = FrameGetChild(pages, ~(unsigned)GUILD_PAGE_STATUS);
    ASSERT_NE(0u, statusTab);
    Click(statusTab);
    Step();
    EXPECT_EQ((int)GUILD_PAGE_STATUS, CurrentPage(nav));
    EXPECT_EQ((uint32_t)GUILD_PAGE_STATUS, GuildContextGet()->lastPage);
    DialogShow(m_view, DLG_GUILD, false, nullptr);
    window = OpenWindow();
    ASSERT_NE(0u, Nav(window));
    EXPECT_EQ((int)GUILD_PAGE_STATUS, CurrentPage(Nav(window)));

    // Guild data cleared: empty again.
    GuildCliReset();
    EXPECT_EQ(0u, Content(window));
}

// A player without a guild: the guest invitations, the creation texts and
// the membership invitations.
TEST_F(QvUiGameWalkGuild, WithoutAGuild) {
    const unsigned window = OpenWindow();
    Deliver({287});
    const unsigned content = Content(window);
    ASSERT_NE(0u, content);
    EXPECT_TRUE(FrameHasClass(content, GuildIncomingProc));
    EXPECT_NE(0u, FrameGetChild(content, GUILD_INCOMING_CHILD_INVITE_GUEST));
    EXPECT_NE(0u, FrameGetChild(content, GUILD_INCOMING_CHILD_INVITE_MEMBER));
    const unsigned title = FrameGetChild(content, GUILD_INCOMING_CHILD_CREATE_TITLE);
    ASSERT_NE(0u, title);
    Settle();
    EXPECT_EQ(L"Create a guild", DisplayText(title, false));
    EXPECT_NE(0u, FrameGetChild(content, GUILD_INCOMING_CHILD_CREATE));
}

// Travel: to the own guild's hall with its identifier, once; out of the
// hall from inside it; hidden on a map that forbids it and below status 40.
TEST_F(QvUiGameWalkGuild, TravelButtonFollowsTheMapAndTheStatus) {
    // The probe hears the travel; the Game frame, without a login here,
    // does not carry it out.
    FrameUnregisterMessage(m_game, GUILD_WIN_MSG_TRAVEL_HALL);
    FrameUnregisterMessage(m_game, GUILD_WIN_MSG_LEAVE_HALL);
    unsigned window = OpenWindow();
    FeedGuild(true);
    unsigned travel = FrameGetChild(Nav(window), GUILD_NAV_CHILD_TRAVEL);
    ASSERT_NE(0u, travel);
    Settle();
    Click(travel);
    Step();
    ASSERT_EQ(std::vector<unsigned>{GUILD_WIN_MSG_TRAVEL_HALL}, s_guildHeard.travel);
    EXPECT_EQ(std::vector<uint8_t>(GUILD_TEST_KEY, GUILD_TEST_KEY + 16), s_guildHeard.travelKey);
    EXPECT_FALSE(FrameIsEnabled(travel));

    // Status 30 for the own guild: no hall, no button.
    Deliver({297, GUILD_TEST_INDEX, 30});
    EXPECT_FALSE(FrameIsShown(travel));

    // In the guild hall (map type 4): the button leaves it.
    PutPlayerOn(100, GUILD_HALL_MAP_TYPE, 2);
    Deliver({297, GUILD_TEST_INDEX, GUILD_TEST_STATUS});
    GuildCliReset();
    FeedGuild(true);
    travel = FrameGetChild(Nav(window), GUILD_NAV_CHILD_TRAVEL);
    ASSERT_NE(0u, travel);
    EXPECT_TRUE(FrameIsShown(travel));
    Settle();
    s_guildHeard.travel.clear();
    Click(travel);
    Step();
    EXPECT_EQ(std::vector<unsigned>{GUILD_WIN_MSG_LEAVE_HALL}, s_guildHeard.travel);

    // A map of world 1 forbids hall travel.
    PutPlayerOn(101, 0, GUILD_MAP_KIND_NO_HALL_TRAVEL);
    Deliver({311});
    EXPECT_FALSE(FrameIsShown(FrameGetChild(Nav(window), GUILD_NAV_CHILD_TRAVEL)));
}

// Requests through the transactions: the server decodes them with their
// ids; a success posts its text to channel 10, a failure shows its error
// text; a completed record's place takes the last record; a local refusal
// ends inside the call (0, no record, its error at once); a result of a
// closed window's request completes nothing in the next window.
TEST_F(QvUiGameWalkGuild, RequestsResultsAndRefusals) {
    unsigned window = OpenWindow();
    FeedGuild(true);
    ASSERT_NE(0u, Nav(window));
    const unsigned promote = GuildTransactionStart(TRANSACTION_PROMOTE, (uintptr_t)L"Ann", L"Ann");
    const unsigned kick = GuildTransactionStart(TRANSACTION_KICK_MEMBER, (uintptr_t)L"Bob", L"Bob");
    const unsigned remove = GuildTransactionStart(TRANSACTION_REMOVE_GUILD, 4, L"Other Guild");
    ASSERT_NE(0u, promote);
    ASSERT_NE(0u, kick);
    ASSERT_NE(0u, remove);
    EXPECT_EQ(3u, GuildTransactionPendingCount());
    ASSERT_TRUE(Sent(197, 1));
    ASSERT_TRUE(Sent(194, 1));
    ASSERT_TRUE(Sent(193, 1));
    EXPECT_EQ(promote, m_server.Last(197).U32(4));
    EXPECT_EQ(L"Ann", m_server.Last(197).Text(8));
    EXPECT_EQ(kick, m_server.Last(194).U32(4));
    EXPECT_EQ(L"Bob", m_server.Last(194).Text(8));
    EXPECT_EQ(remove, m_server.Last(193).U32(4));
    EXPECT_EQ(4u, m_server.Last(193).U32(8));

    // The first record completes: the last one takes its place.
    Deliver({309, promote, 0});
    ASSERT_EQ(1u, s_guildHeard.chat.size());
    EXPECT_EQ((unsigned)COMM_TYPE_SYSTEM, s_guildHeard.chat[0].first);
    EXPECT_EQ(GuildTestRender(TextEncodeIdArgs(1851, (unsigned)TEXT_PARAM_STR1, L"Ann", 0u)),
              s_guildHeard.chat[0].second);
    ASSERT_EQ(2u, GuildTransactionPendingCount());
    EXPECT_EQ(remove, GuildTransactionPendingAt(0)->id);
    EXPECT_EQ(kick, GuildTransactionPendingAt(1)->id);
    Deliver({309, remove, 13});
    EXPECT_EQ(GuildTestRender(TextEncodeIdArgs(28239, (unsigned)TEXT_PARAM_STR1, L"Other Guild", 0u)),
              TakeErrorText());
    EXPECT_EQ(1u, GuildTransactionPendingCount());
    EXPECT_EQ(kick, GuildTransactionPendingAt(0)->id);

    // Rank 3: demoting is refused inside the call, no request goes out.
    SetRank(3);
    const unsigned demoteCount = m_server.Count(187);
    EXPECT_EQ(0u, GuildTransactionStart(TRANSACTION_DEMOTE, (uintptr_t)L"Bob", L"Bob"));
    EXPECT_EQ(1u, GuildTransactionPendingCount());
    EXPECT_EQ(GuildTestRender(TextEncodeIdArgs(619, (unsigned)TEXT_PARAM_STR1, L"Bob", 0u)), TakeErrorText());
    // An invitation index without an invitation: code 17.
    EXPECT_EQ(0u, GuildTransactionStart(TRANSACTION_ACCEPT_MEMBERSHIP, 9, L"Nobody's"));
    EXPECT_EQ(GuildTestRender(TextEncodeIdArgs(1835, (unsigned)TEXT_PARAM_STR1, L"Nobody's", 0u)), TakeErrorText());
    // A membership accepted: its text (and its sound).
    TestRecord invite(294);
    invite.Blob(16, GUILD_TEST_KEY).Text(32, L"Silver Owls").Text(6, L"OWL").Text(20, L"Cora").U32(0).U32(0).U32(2);
    DeliverRecord(invite);
    const unsigned slot = GuildCliFindInvite(GUILD_TEST_KEY, 2);
    ASSERT_NE(0u, slot);
    const unsigned accept = GuildTransactionStart(TRANSACTION_ACCEPT_MEMBERSHIP, slot, L"Silver Owls");
    ASSERT_NE(0u, accept);
    ASSERT_TRUE(Sent(190, 1));
    EXPECT_EQ(accept, m_server.Last(190).U32(4));
    // (The game view also tells of the invitation on the chat.)
    const size_t heard = s_guildHeard.chat.size();
    Deliver({309, accept, 0});
    ASSERT_EQ(heard + 1, s_guildHeard.chat.size());
    EXPECT_EQ(GuildTestRender(TextEncodeIdArgs(1845, (unsigned)TEXT_PARAM_STR1, L"Silver Owls", 0u)),
              s_guildHeard.chat.back().second);

    // A code without a text of its own: the generic text names the kind
    // and the code.
    TestRecord guest(294);
    guest.Blob(16, GUILD_TEST_KEY).Text(32, L"Far Hall").Text(6, L"FAR").Text(20, L"Cora").U32(0).U32(0).U32(1);
    DeliverRecord(guest);
    const unsigned guestSlot = GuildCliFindInvite(GUILD_TEST_KEY, 1);
    ASSERT_NE(0u, guestSlot);
    const unsigned visit = GuildTransactionStart(TRANSACTION_ACCEPT_INVITE, guestSlot, L"Far Hall");
    ASSERT_NE(0u, visit);
    ASSERT_TRUE(Sent(190, 2));
    Deliver({309, visit, 12});
    EXPECT_EQ(GuildTestRender(TextEncodeIdArgs(GUILD_TRANSACTION_STR_GENERIC, (unsigned)TEXT_PARAM_CODED1,
                                               TextEncodeId(593), (unsigned)(TEXT_PARAM_STR1 + 1), L"Far Hall",
                                               (unsigned)TEXT_PARAM_NUM1, 12u, 0u)),
              TakeErrorText());

    // The window closes with the kick pending; the next window's ids go on
    // from the same counter, and the late result completes nothing.
    DialogShow(m_view, DLG_GUILD, false, nullptr);
    window = OpenWindow();
    ASSERT_NE(0u, Nav(window));
    SetRank(GUILD_TEST_LEADER);
    const unsigned next = GuildTransactionStart(TRANSACTION_KICK_MEMBER, (uintptr_t)L"Dan", L"Dan");
    EXPECT_GT(next, accept);
    const size_t heardBefore = s_guildHeard.chat.size();
    Deliver({309, kick, 0});
    EXPECT_EQ(heardBefore, s_guildHeard.chat.size()) << "the late result says nothing";
    EXPECT_EQ(1u, GuildTransactionPendingCount());
    EXPECT_EQ(demoteCount, m_server.Count(187));
}

// The error texts of failed requests by (kind, code), the kinds' fallbacks
// included; a kind out of range asserts and starts nothing.
TEST(QvUiGameGuildTransaction, ErrorTextsByKindAndCode) {
    const struct {
        unsigned type, code, text;
    } cases[] = {
        {TRANSACTION_DEMOTE, 25, 619},
        {TRANSACTION_DEMOTE, 29, 621},
        {TRANSACTION_PASS_LEADERSHIP, 26, 623},
        {TRANSACTION_DISBAND, 10, 1852},
        {TRANSACTION_DISBAND, 42, 641},
        {TRANSACTION_DISBAND, 11, 641},
        {TRANSACTION_ACCEPT_INVITE, 3, 34372},
        {TRANSACTION_ACCEPT_INVITE, 11, GUILD_TRANSACTION_STR_CODE_11},
        {TRANSACTION_ACCEPT_INVITE, 12, GUILD_TRANSACTION_STR_GENERIC},
        {TRANSACTION_DECLINE_INVITE, 17, 642},
        {TRANSACTION_ACCEPT_MEMBERSHIP, 17, 1835},
        {TRANSACTION_DECLINE_MEMBERSHIP, 17, 1835},
        {TRANSACTION_DECLINE_MEMBERSHIP, 3, GUILD_TRANSACTION_STR_GENERIC},
        {TRANSACTION_INVITE_GUILD, 22, 31698},
        {TRANSACTION_INVITE_GUILD, 25, 632},
        {TRANSACTION_INVITE_GUEST, 12, 629},
        {TRANSACTION_INVITE_MEMBER, 26, 633},
        {TRANSACTION_REMOVE_GUEST, 19, 643},
        {TRANSACTION_KICK_MEMBER, 26, 635},
        {TRANSACTION_REMOVE_GUILD, 25, 28238},
        {TRANSACTION_LEAVE_ALLIANCE, 20, 28240},
        {TRANSACTION_LEAVE_GUILD, 20, 28241},
        {TRANSACTION_LEAVE_GUILD, 11, GUILD_TRANSACTION_STR_CODE_11},
        {TRANSACTION_PROMOTE, 29, 639},
        {TRANSACTION_CANCEL_GUILD_INVITE, 17, 1838},
        {TRANSACTION_CANCEL_MEMBER_INVITE, 25, 27929},
        {TRANSACTION_CANCEL_MEMBER_INVITE, 26, GUILD_TRANSACTION_STR_GENERIC},
    };
    for (const auto& k : cases)
        EXPECT_EQ(k.text, GuildTransactionErrorTextId(k.type, k.code)) << k.type << "/" << k.code;
    EXPECT_EQ(593u, GuildTransactionKindTextId(TRANSACTION_ACCEPT_INVITE));
    EXPECT_EQ(1845u, GuildTransactionSuccessTextId(TRANSACTION_ACCEPT_MEMBERSHIP));

    GuildTransactionMgrCreate();
    {
        AssertCapture capture;
        EXPECT_EQ(0u, GuildTransactionStart(TRANSACTIONS, 0, nullptr));
        EXPECT_EQ(0u, GuildTransactionStart(TRANSACTION_NONE, 0, nullptr));
        EXPECT_TRUE(capture.saw("type > TRANSACTION_NONE && type < TRANSACTIONS"));
        GuildTransactionMgrCreate();
        EXPECT_TRUE(capture.saw("!s_transactionMgr"));
    }
    EXPECT_EQ(0u, GuildTransactionPendingCount());
    GuildTransactionMgrDestroy();
}

// The context: created zeroed, reset zeroes it, a second creation and a
// reset without one assert.
TEST(QvUiGameGuildTransaction, ContextLifeCycle) {
    bool had;
    {
        AssertCapture capture;
        had = GuildContextGet() != nullptr;
    }
    GuildContextDestroy();
    {
        AssertCapture capture;
        GuildContextReset();
        EXPECT_EQ(nullptr, GuildContextGet());
        EXPECT_TRUE(capture.saw("s_context"));
    }
    GuildContextCreate();
    GuildContext* context = GuildContextGet();
    ASSERT_NE(nullptr, context);
    EXPECT_EQ(0u, context->lastPage);
    *context = {3, 5, 9};
    GuildContextReset();
    EXPECT_EQ(0u, context->lastPage + context->collapsedAllianceCategories + context->collapsedMemberCategories);
    {
        AssertCapture capture;
        GuildContextCreate();
        EXPECT_TRUE(capture.saw("!s_context"));
    }
    GuildContextDestroy();
    if (had)
        GuildContextCreate();
}
