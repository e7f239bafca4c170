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

#include "qv/agentview/agentmsg.h"
#include "qv/const/consttime.h"
#include "base/rtl/rtltime.h"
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
#include "qv/ui/game/gmperson.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmwalk.h"
#include "qv/ui/game/gmwindows.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "engine/text/textcoded.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclimsg.h"
#include "qv/item/cli/itemname.h"
#include "qv/ui/game/guild/guildalliance.h"
#include "qv/ui/game/guild/guildcategory.h"
#include "qv/ui/game/guild/guildcontext.h"
#include "qv/ui/game/guild/guildhistory.h"
#include "qv/ui/game/guild/guildinvitationlist.h"
#include "qv/ui/game/guild/guildroster.h"
#include "qv/ui/uictldropmenu.h"
#include "qv/ui/uictlsmall.h"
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
    GUILD_TEST_EVENT_TEXT = 39000,
    GUILD_TEST_INVENTORY = 7,
    GUILD_TEST_MENU_ENABLED = 0xFF22CC22,
    GUILD_TEST_MENU_DISABLED = 0xFF2222CC,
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
    QvUiGameWalkGuild() { m_stringsPerFile = 40000; }

    void BeforeWorld() override {
        m_start = GUILD_TEST_START;
        m_ground = 0;
        m_world.m_syncTextures = false;
        s_guildHeard = GuildTestHeard();
        // The guild window context and the person notes' store (which the
        // member messages feed) come with the interface's context, which
        // these tests do not make.
        {
            AssertCapture capture;
            m_ownContext = GuildContextGet() == nullptr;
        }
        if (m_ownContext) {
            GuildContextCreate();
            PersonContextCreate();
        }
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
            // The pages.
            {18, L"Edit"}, {23, L"Submit"}, {24, L"Cancel"}, {25, L"Yes"}, {26, L"No"},
            {491, L"Away"}, {492, L"Busy"}, {493, L"Offline"}, {494, L"Online"},
            {504, L"Leading"}, {505, L"Allied"}, {506, L"Invited guilds"}, {507, L"Remove"}, {508, L"Travel"},
            {509, L"Cancel invitation"}, {517, L"Alliance invitations"}, {518, L"Visit"}, {519, L"%num1% h"},
            {520, L"%num1% min"}, {522, L"by %str1% %str2%"}, {523, L"Invite %str2% for %str1%?"},
            {528, L"Accept"}, {529, L"Decline"}, {530, L"Guest invitations"}, {565, L"Leave alliance"},
            {577, L"History"}, {578, L"Editing"}, {579, L"by %str1%"}, {580, L"Message of the day"},
            {612, L"Remove %str1%?"}, {1635, L"%num1% %str1% ago"}, {27727, L"Membership invitations"},
            {28231, L"%str1% short to invite %str2%"}, {31279, L"%str1%: %str2%"}, {33692, L"%str1% (%num1%)"},
            {34456, L"%num1% points"}, {35880, L"%str1% (%num1%/%num2%)"}, {35881, L"Invited"},
            {36692, L"Guests"}, {36696, L"Members"}, {36697, L"Leader"}, {36699, L"Officers"},
            {GUILD_TEST_EVENT_TEXT, L"Founded"}, {1630, L"%num4%"},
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
        // The member menu button's cells: 0 enabled, 2 disabled.
        ASSERT_TRUE(TestWriteCellArt(151338, 64, 32, 32, 16, [](unsigned cell) {
            return cell == 0 ? GUILD_TEST_MENU_ENABLED : cell == 2 ? GUILD_TEST_MENU_DISABLED : 0xFF000000u;
        }));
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
        // The character's inventory (the gold displays read it).
        ItemCliSetRecvHook(GmViewTestWorld::SeenHook);
        Deliver({327, GUILD_TEST_INVENTORY, 0});
    }

    void TearDown() override {
        for (unsigned m : m_replaced)
            ConstMissionSetTestRecord(m, nullptr);
        if (m_probe && FrameIsValid(m_probe))
            FrameDestroy(m_probe);
        GmViewScreenTest::TearDown();
    }
    void AfterWorld() override {
        ItemCliSetRecvHook(nullptr);
        GuildCliSetRecvHook(nullptr);
        GuildCliReset();
        FormResetAll();
        if (m_ownContext) {
            GuildContextDestroy();
            PersonContextDestroy();
        }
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

    // The window as a player meets it: the guild window has no place in
    // the development data's forms, so it is read once the game view has
    // given it one.
    unsigned OpenWindow() {
        const unsigned window = DialogShow(m_view, DLG_GUILD, true, nullptr);
        EXPECT_TRUE(WaitPlaced(window));
        return window;
    }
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
        SettleTexts();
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

    // The first frame of a class under a frame, depth first.
    static unsigned Find(unsigned root, FRAMEPROC proc) {
        for (unsigned c = FrameGetRelation(root, FRAME_REL_CHILD_FIRST, 0); c;
             c = FrameGetRelation(root, FRAME_REL_CHILD_NEXT, c)) {
            if (FrameHasClass(c, proc))
                return c;
            if (unsigned found = Find(c, proc))
                return found;
        }
        return 0;
    }
    // The item codes of a frame list (or of the view holding one), in order.
    static std::vector<unsigned> Codes(unsigned list) {
        std::vector<unsigned> codes;
        unsigned frame = 0, code = 0;
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &frame, &code);
        while (frame) {
            codes.push_back(code);
            const unsigned previous = code;
            frame = 0;
            CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, previous, &frame, &code);
        }
        return codes;
    }
    static std::wstring HeaderText(unsigned category) {
        return HeaderTextOf(FrameGetChild(category, GUILD_CATEGORY_CHILD_HEADER));
    }
    // The page of the navigation frame opened on `page`, the guild fed.
    unsigned OpenPage(unsigned page, FRAMEPROC proc) {
        GuildContextGet()->lastPage = page;
        const unsigned window = OpenWindow();
        FeedGuild(true);
        const unsigned nav = Nav(window);
        return nav ? Find(nav, proc) : 0;
    }
    // A member as message 298 brings it: rank, online status, minutes
    // offline (0: not known), title.
    void AddMember(const wchar_t* name, uint32_t rank, uint32_t online, uint32_t minutesOffline,
                   const wchar_t* title = L"") {
        TestRecord m(298);
        m.Text(20, name).Text(20, name).Text(20, L"Third").Text(64, title).U32(0).U32(minutesOffline);
        m.U32(0x01000A00).U32(online).U32(rank);
        DeliverRecord(m);
    }
    // Members updated: values (minutes offline, online status) or rank,
    // then named by message 301.
    void UpdateValues(const wchar_t* name, uint32_t minutesOffline, uint32_t online) {
        Deliver({303, minutesOffline, online});
        DeliverRecord(TestRecord(301).Text(20, name));
    }
    void UpdateRank(const wchar_t* name, uint32_t rank) {
        Deliver({304, rank});
        DeliverRecord(TestRecord(301).Text(20, name));
    }
    std::vector<std::wstring> MemberNames(unsigned category) {
        std::vector<std::wstring> names;
        for (unsigned code : Codes(FrameGetChild(category, GUILD_CATEGORY_CHILD_LIST))) {
            const GuildMember* m = GuildCliGetMember(code);
            names.push_back(m ? m->displayName : L"?");
        }
        return names;
    }
    // A guild of the guild table (message 291).
    void StoreGuild(uint32_t index, uint8_t keyByte, const wchar_t* name, const wchar_t* tag, uint32_t status) {
        uint8_t key[16] = {keyByte};
        TestRecord guild(291);
        guild.U32(index).Blob(16, key).Text(32, name).Text(6, tag).U32(status);
        for (uint32_t w : {1u, 2u, 3u, 4u, 5u, 6u, 7u})
            guild.U32(w);
        guild.U32(GUILD_TEST_FACTION).U32(100 * index).U32(0);
        DeliverRecord(guild);
    }
    void AllianceEntry(uint32_t index, uint8_t keyByte, uint32_t standing) {
        uint8_t key[16] = {keyByte};
        if (index == GUILD_TEST_INDEX)
            memcpy(key, GUILD_TEST_KEY, 16);
        TestRecord entry(281);
        entry.U32(index).Blob(16, key).U32(standing).U32(0x01000A00);
        DeliverRecord(entry);
    }
    void Invitation(const wchar_t* guild, uint8_t keyByte, uint32_t kind, uint32_t minutesElapsed) {
        uint8_t key[16] = {keyByte};
        TestRecord invite(294);
        invite.Blob(16, key).Text(32, guild).Text(6, L"TAG").Text(20, L"Cora").U32(minutesElapsed).U32(0).U32(kind);
        DeliverRecord(invite);
    }
    // The carried gold (the inventory made first).
    void CarryGold(uint32_t amount) {
        const uint32_t carried = ItemCliGetGold();
        if (amount > carried)
            Deliver({323, GUILD_TEST_INVENTORY, amount - carried});
        else if (amount < carried)
            Deliver({338, GUILD_TEST_INVENTORY, carried - amount});
    }
    static bool Near(uint32_t a, uint32_t b) {
        for (int shift : {0, 8, 16}) {
            const int d = (int)((a >> shift) & 0xFF) - (int)((b >> shift) & 0xFF);
            if (d < -9 || d > 9)
                return false;
        }
        return true;
    }
    // Whether any pixel of the middle half of a frame's rectangle has that
    // colour (within the steps of the glyphs' 4-bit channels).
    bool HasColour(const std::vector<uint32_t>& screen, unsigned frame, uint32_t colour) const {
        FrameRectF r = RectOf(frame);
        const float quarter = (r.y1 - r.y0) / 4;
        r.y0 += quarter;
        r.y1 -= quarter;
        const float sx = m_root.w / (float)m_width, sy = m_root.h / (float)m_height;
        for (float y = r.y0; y < r.y1; y += sy)
            for (float x = r.x0; x < r.x1; x += sx)
                if (Near(PixelAt(screen, x, y), colour))
                    return true;
        return false;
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

// ---- the pages ----

// A guest invitation's remaining time: whole hours rounded up from an hour
// on, else minutes; none after eight hours.
TEST(QvUiGameGuildInvitation, GuestTimeLeft) {
    const struct {
        uint32_t elapsed;
        unsigned hours, minutes;
    } cases[] = {{470, 0, 10}, {5, 8, 0}, {420, 1, 0}, {421, 0, 59}, {480, 0, 0}, {900, 0, 0}, {0, 8, 0}};
    for (const auto& k : cases) {
        unsigned hours = ~0u, minutes = ~0u;
        GuildInviteGuestTime(k.elapsed, &hours, &minutes);
        EXPECT_EQ(k.hours, hours) << k.elapsed;
        EXPECT_EQ(k.minutes, minutes) << k.elapsed;
    }
    const GuildInviteDef* alliance = GuildInviteGetDef(GUILD_INVITE_TYPE_ALLIANCE);
    ASSERT_NE(nullptr, alliance);
    EXPECT_EQ(1000u, alliance->goldCost);
    EXPECT_EQ(32u, alliance->maxChars);
    EXPECT_EQ(20u, GuildInviteGetDef(GUILD_INVITE_TYPE_GUEST)->maxChars);
    AssertCapture capture;
    EXPECT_EQ(nullptr, GuildInviteGetDef(3));
    EXPECT_TRUE(capture.saw("(unsigned)inviteType < arrsize(s_inviteDef)"));
}

// Without a guild: the membership invitations accept and decline through
// their transactions (the requests decoded); an accept that succeeded keeps
// Accept disabled, a failed decline frees the buttons again; a guest
// invitation counts down its time, refreshed every 30 seconds, and offers
// no Decline.
TEST_F(QvUiGameWalkGuild, InvitationListsAcceptDeclineAndCountDown) {
    const unsigned window = OpenWindow();
    Deliver({287});
    const unsigned content = Content(window);
    ASSERT_NE(0u, content);
    Invitation(L"Silver Owls", 1, GUILD_INVITE_TYPE_MEMBER, 0);
    Invitation(L"Gold Bears", 2, GUILD_INVITE_TYPE_MEMBER, 0);
    Invitation(L"Far Hall", 3, GUILD_INVITE_TYPE_GUEST, 419);
    const uint8_t owlKey[16] = {1}, bearKey[16] = {2}, hallKey[16] = {3};
    const unsigned owls = GuildCliFindInvite(owlKey, 2), bears = GuildCliFindInvite(bearKey, 2);
    const unsigned hall = GuildCliFindInvite(hallKey, 1);
    ASSERT_TRUE(owls && bears && hall);

    const unsigned members = FrameGetChild(content, GUILD_INCOMING_CHILD_INVITE_MEMBER);
    const unsigned list = FrameGetChild(members, GUILD_INVITE_LIST_CHILD_LIST);
    const unsigned accept = FrameGetChild(members, GUILD_INVITE_LIST_CHILD_ACCEPT);
    const unsigned decline = FrameGetChild(members, GUILD_INVITE_LIST_CHILD_DECLINE);
    EXPECT_EQ((std::vector<unsigned>{owls, bears}), Codes(list));
    Settle();
    EXPECT_TRUE(FrameIsShown(accept));
    EXPECT_TRUE(FrameIsShown(decline));
    // The first invitation comes selected.
    unsigned selected = 0;
    EXPECT_TRUE(CtlFrameListGetSelection(list, &selected));
    EXPECT_EQ(owls, selected);
    ASSERT_TRUE(FrameIsEnabled(accept));
    Click(accept);
    Step();
    ASSERT_TRUE(Sent(190, 1));
    const unsigned acceptId = m_server.Last(190).U32(4);
    EXPECT_NE(0u, acceptId);
    EXPECT_FALSE(FrameIsEnabled(accept));
    EXPECT_FALSE(FrameIsEnabled(decline)) << "its transaction is pending";
    Deliver({309, acceptId, 0});
    CtlFrameListSelectItem(list, bears);
    Step();
    EXPECT_FALSE(FrameIsEnabled(accept)) << "an accepted invitation keeps Accept disabled";
    ASSERT_TRUE(FrameIsEnabled(decline));
    Click(decline);
    Step();
    ASSERT_TRUE(Sent(191, 1));
    const unsigned declineId = m_server.Last(191).U32(4);
    EXPECT_FALSE(FrameIsEnabled(decline));
    Deliver({309, declineId, 12});
    EXPECT_TRUE(FrameIsEnabled(decline)) << "a failure frees the invitation's buttons";
    EXPECT_FALSE(TakeErrorText().empty());
    // The server drops the invitation: its entry goes.
    DeliverRecord(TestRecord(295).Blob(16, bearKey).U32(2));
    EXPECT_EQ((std::vector<unsigned>{owls}), Codes(list));

    // The guest invitation: 61 minutes left show as 2 hours; a minute
    // later, at the next refresh, 1 hour.
    const unsigned guests = FrameGetChild(content, GUILD_INCOMING_CHILD_INVITE_GUEST);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(guests, GUILD_INVITE_LIST_CHILD_DECLINE)));
    EXPECT_TRUE(FrameIsShown(FrameGetChild(guests, GUILD_INVITE_LIST_CHILD_ACCEPT)));
    const unsigned entry = CtlFrameListGetItemFrameId(FrameGetChild(guests, GUILD_INVITE_LIST_CHILD_LIST), hall);
    ASSERT_NE(0u, entry);
    const unsigned time = FrameGetChild(entry, GUILD_INVITE_CHILD_TIME);
    Settle();
    EXPECT_EQ(L"2 h", DisplayText(time, false));
    for (int i = 0; i < 3; ++i)
        Step(30000);
    Settle();
    EXPECT_EQ(L"1 h", DisplayText(time, false));

    // On a map that forbids hall travel the guest list offers no Accept.
    PutPlayerOn(101, 0, GUILD_MAP_KIND_NO_HALL_TRAVEL);
    SetRank(0);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(guests, GUILD_INVITE_LIST_CHILD_ACCEPT)));
}

// The editor of alliance invitations (the leader's, in the invited
// category): 900 gold carried for a cost of 1000 shows the short-gold text
// with the 100 missing and sends nothing; with 1000 the confirmation box
// asks, and Yes sends the invitation and empties the edit.  An empty edit
// keeps the button disabled.
TEST_F(QvUiGameWalkGuild, InvitationEditorChecksGoldAndConfirms) {
    const unsigned page = OpenPage(GUILD_PAGE_ALLIANCE, GuildAllianceProc);
    ASSERT_NE(0u, page);
    const unsigned editor = Find(page, GuildInviteEditProc);
    ASSERT_NE(0u, editor);
    const unsigned edit = FrameGetChild(editor, GUILD_INVITE_EDIT_CHILD_EDIT);
    const unsigned button = FrameGetChild(editor, GUILD_INVITE_EDIT_CHILD_BUTTON);
    EXPECT_NE(0u, FrameGetChild(editor, GUILD_INVITE_EDIT_CHILD_GOLD));
    EXPECT_FALSE(FrameIsEnabled(button));
    CarryGold(900);
    Settle();
    Click(edit);
    Type(L"Far Hall");
    Step();
    ASSERT_TRUE(FrameIsEnabled(button));
    const unsigned sent = m_server.Count(189);
    Click(button);
    Step();
    const unsigned error = FrameGetChild(editor, GUILD_INVITE_EDIT_CHILD_ERROR);
    ASSERT_NE(0u, error);
    TArray<wchar_t> coded;
    const unsigned text = FrameGetChild(FrameGetChild(error, 0), DLG_MSG_CHILD_TEXT);
    FrameSendMessage(text, CTL_TEXTML_MSG_GET_CODED_TEXT, 0, (uintptr_t)&coded);
    if (!coded.Count())
        FrameSendMessage(text, CTLTEXT_MSG_GET_STORED, 0, (uintptr_t)&coded);
    coded.Add(0);
    EXPECT_EQ(Render(TextEncodeIdArgs(28231, (unsigned)TEXT_PARAM_CODED1, ItemCliFormatGold(100, 0),
                                      (unsigned)(TEXT_PARAM_STR1 + 1), L"Far Hall", 0u)),
              Render(coded.Ptr()));
    EXPECT_EQ(0u, FrameGetChild(editor, GUILD_INVITE_EDIT_CHILD_CONFIRM));
    FrameDestroy(error);

    CarryGold(1000);
    Click(button);
    Step();
    EXPECT_EQ(0u, FrameGetChild(editor, GUILD_INVITE_EDIT_CHILD_ERROR));
    const unsigned box = FrameGetChild(editor, GUILD_INVITE_EDIT_CHILD_CONFIRM);
    ASSERT_NE(0u, box);
    EXPECT_EQ(0x254030u, FrameTestStyles(box, 0x254030u));
    EXPECT_EQ(sent, m_server.Count(189)) << "nothing before the confirmation";
    Settle();
    Click(FrameGetChild(box, DLG_MSG_CHILD_BTN_6));
    Step();
    ASSERT_TRUE(Sent(189, sent + 1));
    EXPECT_EQ(L"Far Hall", m_server.Last(189).Text(8));
    wchar_t left[40] = {};
    CtlEditGetText(edit, 40, left);
    EXPECT_STREQ(L"", left);
    EXPECT_FALSE(FrameIsEnabled(button));
}

// The roster: categories by rank with counts (none for the leader), the
// invited and guest categories for a leader even when empty; online
// members by name, then offline ones by time (3 hours before 5 hours
// before 2 days), the unknown time last; an update in place re-places the
// member and counts it without a new entry; a changed rank moves it; a
// collapsed category stays so in the next window.  Online and offline
// colours at the names' pixels: screenshot "guild_roster.bmp".
TEST_F(QvUiGameWalkGuild, RosterCategoriesOrderAndUpdates) {
    AddMember(L"Lea", 5, 1, 0);
    AddMember(L"Eve", 3, 0, 0);
    AddMember(L"Dee", 3, 0, 2880);
    AddMember(L"Bob", 3, 1, 0);
    AddMember(L"Gus", 3, 0, 300);
    AddMember(L"Cid", 3, 0, 180);
    AddMember(L"Ann", 3, 2, 0);
    AddMember(L"Ofi", 4, 0, 60);
    const unsigned roster = OpenPage(GUILD_PAGE_ROSTER, GuildRosterProc);
    ASSERT_NE(0u, roster);
    const unsigned view = FrameGetChild(FrameGetChild(roster, GUILD_ROSTER_CHILD_MEMBERS),
                                        GUILD_CATEGORY_LIST_CHILD_VIEW);
    EXPECT_EQ((std::vector<unsigned>{5, 4, 3, 1, 2}), Codes(view)) << "leader, officers, members, invited, guests";
    const unsigned members = CtlFrameListGetItemFrameId(view, 3);
    EXPECT_EQ((std::vector<std::wstring>{L"Ann", L"Bob", L"Cid", L"Gus", L"Dee", L"Eve"}), MemberNames(members));
    Settle();
    EXPECT_EQ(L"Members (2/6)", HeaderText(members));
    EXPECT_EQ(L"Leader", HeaderText(CtlFrameListGetItemFrameId(view, 5)));
    EXPECT_EQ(L"Invited", HeaderText(CtlFrameListGetItemFrameId(view, 1)));

    const GuildMember* eve = nullptr;
    unsigned cursor = 0;
    for (const GuildMember* m = GuildCliEnumMembers(&cursor); m; m = GuildCliEnumMembers(&cursor))
        if (!wcscmp(m->displayName, L"Eve"))
            eve = m;
    ASSERT_NE(nullptr, eve);
    const unsigned eveEntry = CtlFrameListGetItemFrameId(FrameGetChild(members, GUILD_CATEGORY_CHILD_LIST), eve->slot);
    ASSERT_NE(0u, eveEntry);
    UpdateValues(L"Eve", 0, 1);
    EXPECT_EQ((std::vector<std::wstring>{L"Ann", L"Bob", L"Eve", L"Cid", L"Gus", L"Dee"}), MemberNames(members));
    EXPECT_EQ(eveEntry, CtlFrameListGetItemFrameId(FrameGetChild(members, GUILD_CATEGORY_CHILD_LIST), eve->slot))
        << "updated in place";
    Settle();
    EXPECT_EQ(L"Members (3/6)", HeaderText(members));
    UpdateValues(L"Ann", 30, 0);
    EXPECT_EQ((std::vector<std::wstring>{L"Bob", L"Eve", L"Ann", L"Cid", L"Gus", L"Dee"}), MemberNames(members));
    UpdateRank(L"Cid", 4);
    const unsigned officers = CtlFrameListGetItemFrameId(view, 4);
    EXPECT_EQ((std::vector<std::wstring>{L"Ofi", L"Cid"}), MemberNames(officers)) << "an hour before 3 hours";
    Settle();
    EXPECT_EQ(L"Members (2/5)", HeaderText(members));
    EXPECT_EQ(L"Officers (0/2)", HeaderText(officers));

    // The colours: online names and statuses light, offline ones grey.
    const std::vector<uint32_t> screen = Screen();
    SaveScreen(screen, "guild_roster.bmp");
    const unsigned bobEntry = CtlFrameListGetItemFrameId(FrameGetChild(members, GUILD_CATEGORY_CHILD_LIST),
                                                         Codes(FrameGetChild(members, GUILD_CATEGORY_CHILD_LIST))[0]);
    const unsigned deeEntry = CtlFrameListGetItemFrameId(FrameGetChild(members, GUILD_CATEGORY_CHILD_LIST),
                                                         Codes(FrameGetChild(members, GUILD_CATEGORY_CHILD_LIST))[4]);
    EXPECT_TRUE(HasColour(screen, FrameGetChild(bobEntry, GUILD_MEMBER_CHILD_NAME), GUILD_MEMBER_COLOR_ONLINE));
    EXPECT_TRUE(HasColour(screen, FrameGetChild(deeEntry, GUILD_MEMBER_CHILD_NAME), GUILD_MEMBER_COLOR_OFFLINE));
    EXPECT_FALSE(HasColour(screen, FrameGetChild(deeEntry, GUILD_MEMBER_CHILD_NAME), GUILD_MEMBER_COLOR_ONLINE));

    // Collapsed: kept in the context, collapsed again in the next window.
    FrameNotify(FrameGetChild(members, GUILD_CATEGORY_CHILD_HEADER), UI_CTL_GROUP_HEADER_NOTIFY_OPEN, 0, 0);
    EXPECT_EQ(1u << 3, GuildContextGet()->collapsedMemberCategories);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(members, GUILD_CATEGORY_CHILD_LIST)));
    DialogShow(m_view, DLG_GUILD, false, nullptr);
    const unsigned again = Find(Nav(OpenWindow()), GuildRosterProc);
    ASSERT_NE(0u, again);
    const unsigned collapsed = CtlFrameListGetItemFrameId(
        FrameGetChild(FrameGetChild(again, GUILD_ROSTER_CHILD_MEMBERS), GUILD_CATEGORY_LIST_CHILD_VIEW), 3);
    ASSERT_NE(0u, collapsed);
    EXPECT_FALSE(FrameIsShown(FrameGetChild(collapsed, GUILD_CATEGORY_CHILD_LIST)));

    // A member leaves: the count drops; the last officer's leaving takes
    // the category with it.
    DeliverRecord(TestRecord(299).Text(20, L"Cid"));
    DeliverRecord(TestRecord(299).Text(20, L"Ofi"));
    const unsigned view2 = FrameGetChild(FrameGetChild(again, GUILD_ROSTER_CHILD_MEMBERS),
                                         GUILD_CATEGORY_LIST_CHILD_VIEW);
    EXPECT_EQ((std::vector<unsigned>{5, 3, 1, 2}), Codes(view2));
}

// The member order itself, times split by unit before count.
TEST(QvUiGameGuildRoster, MemberOrder) {
    auto member = [](const wchar_t* name, uint32_t online, uint32_t minutes) {
        GuildMember m = {};
        wcsncpy(m.displayName, name, GUILD_MEMBER_NAME_CHARS - 1);
        m.valueG = online;
        m.valueE = minutes;
        m.timeStamp = 1000;
        return m;
    };
    const GuildMember on1 = member(L"Bea", 1, 0), on2 = member(L"Abe", 3, 0);
    const GuildMember h3 = member(L"Zed", 0, 180), h5 = member(L"Amy", 0, 300), d2 = member(L"Al", 0, 2880);
    const GuildMember unknownA = member(L"Ann", 0, 0), unknownB = member(L"Bo", 0, 0);
    const struct {
        const GuildMember *a, *b;
        bool after;
    } cases[] = {
        {&on1, &on2, true},       {&on2, &on1, false},     {&h3, &on1, true},  {&on1, &h3, false},
        {&h3, &d2, false},        {&d2, &h3, true},        {&h5, &h3, true},   {&h3, &h5, false},
        {&unknownA, &d2, true},   {&d2, &unknownA, false}, {&unknownB, &unknownA, true},
    };
    for (const auto& k : cases)
        EXPECT_EQ(k.after, GuildMemberAfter(k.a, k.b, 1000)) << k.a->displayName << " / " << k.b->displayName;
}

// The member tool tip: a title that is a sound coded text shows; one that
// is not shows nothing.
TEST_F(QvUiGameWalkGuild, MemberTipShowsOnlySoundTitles) {
    const wchar_t* sound = TextEncodeId(GUILD_TEST_EVENT_TEXT);
    const wchar_t broken[] = {0x0001, 0xFFFF, 0};
    ASSERT_TRUE(TextValidateCoded(sound));
    ASSERT_FALSE(TextValidateCoded(broken));
    AddMember(L"Tia", 3, 1, 0, sound);
    AddMember(L"Rex", 3, 0, 90, broken);
    OpenPage(GUILD_PAGE_ROSTER, GuildRosterProc);
    unsigned cursor = 0;
    for (const GuildMember* m = GuildCliEnumMembers(&cursor); m; m = GuildCliEnumMembers(&cursor)) {
        const uint32_t id = m->slot;
        const uint32_t* param = &id;
        const unsigned tip = FrameCreate(m_game, 0, 950, GuildMemberTipProc, const_cast<uint32_t*>(param), nullptr);
        ASSERT_NE(0u, tip);
        const bool tia = !wcscmp(m->displayName, L"Tia");
        EXPECT_EQ(tia, FrameIsShown(FrameGetChild(tip, 4))) << "title of " << (tia ? "Tia" : "Rex");
        Settle();
        if (tia) {
            EXPECT_EQ(L"Founded", DisplayText(FrameGetChild(tip, 4), false));
        }
        FrameDestroy(tip);
    }
}

// The member tool tip writes its time again every 30 s of its own, and
// not in between: the member went offline a minute before arriving; the
// tip made 31 s later shows a minute, still a minute 29 s later (when two
// have passed), and two minutes once its 30 s are up; a further minute
// later it shows three (stepped time).
TEST_F(QvUiGameWalkGuild, MemberTipRefreshesEvery30Seconds) {
    AddMember(L"Rex", 3, 0, 1);
    ASSERT_NE(0u, OpenPage(GUILD_PAGE_ROSTER, GuildRosterProc));
    unsigned cursor = 0;
    const GuildMember* rex = GuildCliEnumMembers(&cursor);
    ASSERT_NE(nullptr, rex);
    const uint32_t id = rex->slot;
    const unsigned since = TimeGetMs() - rex->timeStamp;
    ASSERT_LT(since, 1000u) << "the member's time stamp is the stepped time";
    Step(31000 - since);
    const unsigned tip = FrameCreate(m_game, 0, 950, GuildMemberTipProc, const_cast<uint32_t*>(&id), nullptr);
    ASSERT_NE(0u, tip);
    auto shown = [&] {
        TArray<wchar_t> stored;
        FrameSendMessage(FrameGetChild(tip, 5), CTLTEXT_MSG_GET_STORED, 0, (uintptr_t)&stored);
        stored.Add(0);
        return Render(stored.Ptr());
    };
    auto minutes = [](unsigned n) { return Render(ConstTimeFormatElapsedSecs(60 * n)); };
    const std::string first = shown();
    EXPECT_NE(std::string::npos, first.find(minutes(1))) << first;
    Step(29000);
    EXPECT_EQ(first, shown()) << "no refresh before 30 s";
    Step(1500);
    EXPECT_NE(std::string::npos, shown().find(minutes(2))) << shown();
    Step(30000);
    EXPECT_NE(std::string::npos, shown().find(minutes(2))) << shown();
    Step(30000);
    EXPECT_NE(std::string::npos, shown().find(minutes(3))) << shown();
    FrameDestroy(tip);
}

// The alliance page: categories by standing (leader, allied, invited),
// guilds by name; the buttons follow the selection (the truth table's
// rows for the leader of the leading guild); one transaction at a time;
// an entry for a guild without a name shows its title without them.
// Screenshot "guild_alliance.bmp".
TEST_F(QvUiGameWalkGuild, AllianceCategoriesButtonsAndOneTransaction) {
    StoreGuild(2, 0x22, L"Blue Jays", L"JAY", 30);
    StoreGuild(3, 0x33, L"Amber Foxes", L"FOX", 45);
    StoreGuild(4, 0x44, L"Crimson Elk", L"ELK", 45);
    const unsigned page = OpenPage(GUILD_PAGE_ALLIANCE, GuildAllianceProc);
    ASSERT_NE(0u, page);
    AllianceEntry(GUILD_TEST_INDEX, 0, 3);
    AllianceEntry(2, 0x22, 2);
    AllianceEntry(3, 0x33, 2);
    AllianceEntry(4, 0x44, 1);
    ASSERT_TRUE(GuildCliIsLeader());
    const unsigned view = FrameGetChild(FrameGetChild(page, GUILD_ALLIANCE_CHILD_LIST), GUILD_CATEGORY_LIST_CHILD_VIEW);
    EXPECT_EQ((std::vector<unsigned>{3, 2, 1}), Codes(view));
    const unsigned allied = CtlFrameListGetItemFrameId(view, 2);
    EXPECT_EQ((std::vector<unsigned>{3, 2}), Codes(FrameGetChild(allied, GUILD_CATEGORY_CHILD_LIST)));
    Settle();
    EXPECT_EQ(L"Allied (2)", HeaderText(allied));
    SaveScreen(Screen(), "guild_alliance.bmp");

    auto select = [&](unsigned standing, unsigned guild) {
        const unsigned list = FrameGetChild(CtlFrameListGetItemFrameId(view, standing), GUILD_CATEGORY_CHILD_LIST);
        ASSERT_NE(0u, CtlFrameListGetItemFrameId(list, guild));
        CtlFrameListSelectItem(list, guild);
        Step();
    };
    auto state = [&](unsigned code) {
        const unsigned b = FrameGetChild(page, code);
        return !b ? std::string("-") : !FrameIsShown(b) ? std::string("hidden")
                                                        : FrameIsEnabled(b) ? "enabled" : "disabled";
    };
    // Own guild, leading the alliance: leaving shown but disabled.
    select(3, GUILD_TEST_INDEX);
    EXPECT_EQ("disabled", state(GUILD_ALLIANCE_CHILD_LEAVE));
    EXPECT_EQ("hidden", state(GUILD_ALLIANCE_CHILD_REMOVE));
    EXPECT_EQ("hidden", state(GUILD_ALLIANCE_CHILD_CANCEL));
    // An allied guild below status 40: removable, no travel.
    select(2, 2);
    EXPECT_EQ("enabled", state(GUILD_ALLIANCE_CHILD_REMOVE));
    EXPECT_EQ("hidden", state(GUILD_ALLIANCE_CHILD_LEAVE));
    EXPECT_EQ("disabled", state(GUILD_ALLIANCE_CHILD_TRAVEL));
    // An invited guild: its invitation can be cancelled, no travel.
    select(1, 4);
    EXPECT_EQ("enabled", state(GUILD_ALLIANCE_CHILD_CANCEL));
    EXPECT_EQ("hidden", state(GUILD_ALLIANCE_CHILD_REMOVE));
    EXPECT_EQ("disabled", state(GUILD_ALLIANCE_CHILD_TRAVEL));
    // An allied guild with a hall: travel; removing it asks, then sends;
    // while pending the buttons wait.
    select(2, 3);
    EXPECT_EQ("enabled", state(GUILD_ALLIANCE_CHILD_TRAVEL));
    Click(FrameGetChild(page, GUILD_ALLIANCE_CHILD_REMOVE));
    Step();
    const unsigned box = FrameGetChild(page, GUILD_ALLIANCE_CHILD_CONFIRM);
    ASSERT_NE(0u, box);
    Settle();
    Click(FrameGetChild(box, DLG_MSG_CHILD_BTN_6));
    Step();
    ASSERT_TRUE(Sent(193, 1));
    EXPECT_EQ(3u, m_server.Last(193).U32(8));
    const unsigned id = m_server.Last(193).U32(4);
    EXPECT_EQ("disabled", state(GUILD_ALLIANCE_CHILD_REMOVE));
    EXPECT_EQ("disabled", state(GUILD_ALLIANCE_CHILD_TRAVEL));
    Deliver({309, id, 13});
    TakeErrorText();
    EXPECT_EQ("enabled", state(GUILD_ALLIANCE_CHILD_REMOVE));

    // Crimson Elk joins: from invited to allied; the invited category stays
    // (the player leads the leading guild).
    AllianceEntry(4, 0x44, 2);
    EXPECT_EQ((std::vector<unsigned>{3, 2, 4}), Codes(FrameGetChild(allied, GUILD_CATEGORY_CHILD_LIST)));
    EXPECT_NE(0u, CtlFrameListGetItemFrameId(view, 1));

    // The first alliance invitation brings the invitation list; its last
    // one's leaving takes it away.
    EXPECT_EQ(0u, FrameGetChild(page, GUILD_ALLIANCE_CHILD_INVITES));
    Invitation(L"Grand Union", 0x55, GUILD_INVITE_TYPE_ALLIANCE, 0);
    EXPECT_NE(0u, FrameGetChild(page, GUILD_ALLIANCE_CHILD_INVITES));
    const uint8_t unionKey[16] = {0x55};
    DeliverRecord(TestRecord(295).Blob(16, unionKey).U32(0));
    EXPECT_EQ(0u, FrameGetChild(page, GUILD_ALLIANCE_CHILD_INVITES));

    // An entry of a guild without name and tag: the title alone.
    const GuildAllianceRecord nameless = {77, 0, 2, {7}};
    const GuildAllianceRecord* param = &nameless;
    const unsigned entry =
        FrameCreate(m_game, 0, 951, GuildAllianceMemberProc, const_cast<GuildAllianceRecord*>(param), nullptr);
    ASSERT_NE(0u, entry);
    TArray<wchar_t> stored;
    FrameSendMessage(FrameGetChild(entry, GUILD_ALLIANCE_MEMBER_CHILD_TITLE), CTLTEXT_MSG_GET_STORED, 0,
                     (uintptr_t)&stored);
    stored.Add(0);
    EXPECT_EQ(Render(TextEncodeId(GUILD_STR_GUILD_NAME)), Render(stored.Ptr()));
    FrameDestroy(entry);
}

// The status page: a member (rank 3) sees no edit buttons; promoted, the
// buttons appear; an update arriving while editing is not shown, Cancel
// shows it; Submit sends request 198 with id 0; a demotion below 4 ends
// the editing.  The history lists events as text 31279, newest first;
// an event text that is not a sound coded text is not shown.
TEST_F(QvUiGameWalkGuild, StatusPageMessageOfTheDayAndHistory) {
    DeliverRecord(TestRecord(290).U32(0x01000A00).Text(64, TextEncodeId(GUILD_TEST_EVENT_TEXT)));
    const wchar_t broken[] = {0x0001, 0xFFFF, 0};
    DeliverRecord(TestRecord(290).U32(0x01000A01).Text(64, broken));
    DeliverRecord(TestRecord(306).Text(256, L"Welcome").Text(20, L"Lea"));
    GuildContextGet()->lastPage = GUILD_PAGE_STATUS;
    const unsigned window = OpenWindow();
    FeedGuild(false);
    SetRank(3);
    Deliver({287});
    const unsigned motd = Find(Nav(window), GuildMotdProc);
    const unsigned history = Find(Nav(window), GuildHistoryProc);
    ASSERT_TRUE(motd && history);
    const unsigned edit = FrameGetChild(motd, GUILD_MOTD_CHILD_MESSAGE);
    auto text = [edit] {
        wchar_t buffer[300] = {};
        CtlEditGetText(edit, 300, buffer);
        return std::wstring(buffer);
    };
    EXPECT_EQ(L"Welcome", text());
    EXPECT_FALSE(FrameIsShown(FrameGetChild(motd, GUILD_MOTD_CHILD_EDIT)));
    Settle();
    EXPECT_EQ(L"by Lea", DisplayText(FrameGetChild(motd, GUILD_MOTD_CHILD_AUTHOR), false));

    // History: one event shown, the broken one not.
    const unsigned events = FrameGetChild(history, GUILD_HISTORY_CHILD_EVENTS);
    const std::vector<unsigned> items = Codes(events);
    ASSERT_EQ(1u, items.size());
    EXPECT_EQ(L"1,907: Founded", DisplayText(CtlFrameListGetItemFrameId(events, items[0]), false));
    DeliverRecord(TestRecord(290).U32(0x01000A02).Text(64, TextEncodeId(GUILD_TEST_EVENT_TEXT)));
    EXPECT_EQ(2u, Codes(events).size());
    EXPECT_EQ(items[0] + 1, Codes(events)[0]) << "newest first";

    // Promoted: the buttons.
    SetRank(4);
    const unsigned editBtn = FrameGetChild(motd, GUILD_MOTD_CHILD_EDIT);
    const unsigned submit = FrameGetChild(motd, GUILD_MOTD_CHILD_SUBMIT);
    const unsigned cancel = FrameGetChild(motd, GUILD_MOTD_CHILD_CANCEL);
    EXPECT_TRUE(FrameIsShown(editBtn));
    EXPECT_TRUE(FrameIsEnabled(editBtn));
    EXPECT_FALSE(FrameIsEnabled(submit));
    Settle();
    Click(editBtn);
    Step();
    EXPECT_TRUE(FrameIsEnabled(cancel));
    DeliverRecord(TestRecord(306).Text(256, L"Changed").Text(20, L"Lea"));
    EXPECT_EQ(L"Welcome", text()) << "not shown while editing";
    Click(cancel);
    Step();
    EXPECT_EQ(L"Changed", text());
    EXPECT_TRUE(FrameIsEnabled(editBtn));

    Click(editBtn);
    Step();
    CtlEditSetText(edit, L"Raid at eight");
    Click(submit);
    Step();
    ASSERT_TRUE(Sent(198, 1));
    EXPECT_EQ(0u, m_server.Last(198).U32(4)) << "sent with transaction id 0";
    EXPECT_EQ(L"Raid at eight", m_server.Last(198).Text(8));
    EXPECT_FALSE(FrameIsEnabled(cancel));
    EXPECT_EQ(L"Raid at eight", text());

    // Demoted while editing: the editing ends, the stored message shows.
    Click(editBtn);
    Step();
    CtlEditSetText(edit, L"half typed");
    SetRank(3);
    EXPECT_FALSE(FrameIsEnabled(cancel));
    EXPECT_FALSE(FrameIsShown(editBtn));
    EXPECT_EQ(L"Changed", text());
}

// The member menu by rank: the leader alone may disband, with a second
// member not (641); on a member the leader may whisper, promote, kick and
// pass the leadership, an officer not pass it; a kick is confirmed before
// its request (decoded with the member's name).  A member of rank 3 has no
// invited and guest categories; promoted, both appear empty with their
// notes and the invitation editor; an offline officer's menu is closed to
// an officer.
TEST_F(QvUiGameWalkGuild, RosterMenusAndCategoriesByRank) {
    MissionCliSetPlayerText(L"Lea");
    AddMember(L"Lea", 5, 1, 0);
    const unsigned roster = OpenPage(GUILD_PAGE_ROSTER, GuildRosterProc);
    ASSERT_NE(0u, roster);
    const unsigned view = FrameGetChild(FrameGetChild(roster, GUILD_ROSTER_CHILD_MEMBERS),
                                        GUILD_CATEGORY_LIST_CHILD_VIEW);
    auto entryOf = [&](const wchar_t* name) -> unsigned {
        unsigned cursor = 0;
        for (const GuildMember* m = GuildCliEnumMembers(&cursor); m; m = GuildCliEnumMembers(&cursor))
            if (!wcscmp(m->displayName, name))
                if (unsigned category = CtlFrameListGetItemFrameId(view, m->rank))
                    return CtlFrameListGetItemFrameId(FrameGetChild(category, GUILD_CATEGORY_CHILD_LIST), m->slot);
        return 0;
    };
    // The menu's entries as (action, enabled), opened as a click opens it.
    auto menuOf = [&](unsigned entry) {
        std::vector<std::pair<unsigned, bool>> items;
        const unsigned menu = FrameGetChild(entry, GUILD_MEMBER_CHILD_MENU);
        if (unsigned open = FrameGetChild(menu, CTL_LIST_ENTRIES))
            FrameDestroy(open);
        FrameNotify(FrameGetChild(menu, CTL_DROPMENU_BUTTON), UI_DROPMENU_BTN_NOTIFY_OPENED, 0, 0);
        const unsigned list = FrameGetChild(menu, CTL_LIST_ENTRIES);
        if (!list)
            return items;
        for (unsigned c = FrameGetRelation(list, FRAME_REL_CHILD_FIRST, 0); c;
             c = FrameGetRelation(list, FRAME_REL_CHILD_NEXT, c))
            if (FrameGetUserData(c))
                items.push_back({FrameGetUserData(c), FrameIsEnabled(c)});
        FrameDestroy(list);
        Step();     // the closed menu's button unlocks at the next time step
        return items;
    };
    typedef std::vector<std::pair<unsigned, bool>> Items;
    ASSERT_NE(0u, entryOf(L"Lea"));
    EXPECT_EQ((Items{{TRANSACTION_DISBAND, true}}), menuOf(entryOf(L"Lea")));
    AddMember(L"Bob", 3, 1, 0);
    EXPECT_EQ((Items{{TRANSACTION_DISBAND, false}}), menuOf(entryOf(L"Lea")));
    const unsigned bob = entryOf(L"Bob");
    ASSERT_NE(0u, bob);
    EXPECT_EQ((Items{{19, true}, {TRANSACTION_PROMOTE, true}, {TRANSACTION_KICK_MEMBER, true},
                     {TRANSACTION_PASS_LEADERSHIP, true}}),
              menuOf(bob));

    // Kick, confirmed.
    FrameNotify(FrameGetChild(bob, GUILD_MEMBER_CHILD_MENU), UI_DROPMENU_NOTIFY_CHOSEN, TRANSACTION_KICK_MEMBER, 0);
    const unsigned box = FrameGetChild(bob, GUILD_MEMBER_CHILD_CONFIRM);
    ASSERT_NE(0u, box);
    EXPECT_EQ(0x294030u, FrameTestStyles(box, 0x294030u));
    const unsigned kicks = m_server.Count(194);
    Settle();
    Click(FrameGetChild(box, DLG_MSG_CHILD_BTN_6));
    Step();
    ASSERT_TRUE(Sent(194, kicks + 1));
    EXPECT_EQ(L"Bob", m_server.Last(194).Text(8));

    // An officer: no passing of the leadership; an offline officer's menu
    // closed.
    SetRank(4);
    EXPECT_EQ((Items{{19, true}, {TRANSACTION_PROMOTE, true}, {TRANSACTION_KICK_MEMBER, true}}), menuOf(bob));
    AddMember(L"Ola", 4, 0, 60);
    EXPECT_FALSE(FrameIsEnabled(FrameGetChild(entryOf(L"Ola"), GUILD_MEMBER_CHILD_MENU)));
    EXPECT_TRUE(FrameIsEnabled(FrameGetChild(bob, GUILD_MEMBER_CHILD_MENU)));
    // The buttons draw the image list's cells by their state.
    Settle();
    const std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(HasColour(screen, FrameGetChild(bob, GUILD_MEMBER_CHILD_MENU), GUILD_TEST_MENU_ENABLED));
    EXPECT_TRUE(HasColour(screen, FrameGetChild(entryOf(L"Ola"), GUILD_MEMBER_CHILD_MENU), GUILD_TEST_MENU_DISABLED));

    // Rank 3: no invited and guest categories; 4 again: both, with the
    // membership editor in the invited one.
    SetRank(3);
    EXPECT_EQ(0u, CtlFrameListGetItemFrameId(view, 1));
    EXPECT_EQ(0u, CtlFrameListGetItemFrameId(view, 2));
    SetRank(4);
    const unsigned invited = CtlFrameListGetItemFrameId(view, 1);
    ASSERT_NE(0u, invited);
    EXPECT_NE(0u, CtlFrameListGetItemFrameId(view, 2));
    EXPECT_TRUE(FrameHasClass(FrameGetChild(invited, GUILD_CATEGORY_CHILD_EDITOR), GuildInviteEditProc));
    EXPECT_NE(0u, FrameGetChild(invited, GUILD_CATEGORY_CHILD_NOTE));

    // The times of offline members are refreshed every 60 seconds.
    AddMember(L"Zoe", 3, 0, 59);
    const unsigned zoe = FrameGetChild(entryOf(L"Zoe"), GUILD_MEMBER_CHILD_STATUS);
    Settle();
    const std::wstring before = DisplayText(zoe, false);
    EXPECT_EQ(L"59 ", before.substr(0, 3));
    Step(61000);
    Settle();
    EXPECT_EQ(L"1 ", DisplayText(zoe, false).substr(0, 2)) << "an hour now";

    // Server data the roster cannot place: logged and skipped.
    GuildMember odd = {};
    odd.rank = 9;
    odd.slot = 999;
    const unsigned list = FrameGetChild(roster, GUILD_ROSTER_CHILD_MEMBERS);
    {
        AssertCapture capture;
        FrameSendMessage(list, GUILD_MEMBER_LIST_MSG_UPDATE, (uintptr_t)&odd, 0);
        FrameSendMessage(list, GUILD_MEMBER_LIST_MSG_ADD, (uintptr_t)&odd, 0);
        FrameSendMessage(list, GUILD_MEMBER_LIST_MSG_REMOVE, 12345, 0);
        EXPECT_TRUE(capture.entries().empty());
    }
}
