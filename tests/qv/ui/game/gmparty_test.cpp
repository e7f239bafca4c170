// The party window and the party utilities.
// The utilities: the start button by map type, the search order and its
// inverse, hero selection ids (round trip; parts of 0xFFFF or more refused
// without an assertion), party sizes and the map's party rules.
// The window on the real game view, opened by the party client's messages:
// its content, dialog style and title by situation (a table), the title
// following the own party's membership (size of limit) and not another
// party's, the fit never below 200 wide, the observe panel's party taking
// the title.  The screenshot "chat_party.bmp" shows the chat in state 1 and
// the party window in an outpost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/frame/frameform.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/chat/ctedit.h"
#include "qv/const/constmission.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/gmchatint.h"
#include "qv/ui/game/gmcontext.h"
#include "qv/ui/game/gmpartyframe.h"
#include "qv/ui/game/gmpartyutil.h"
#include "qv/ui/game/gmwindows.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictllook.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictleditbox.h"
#include "qv/ui/uigame.h"
#include "support/testuidata.h"
#include "tests/qv/ui/game/gmviewtest.h"

namespace {

enum : unsigned {
    PTT_MISSION = 5,
    PTT_OWN_PARTY = 4,
    PTT_OTHER_PARTY = 7,
    PTT_PARTY_CHANGED = 0x10000112,
    PTT_PARTY_OBSERVED = 0x10000129,
    PTT_PARTY_FLAG_OBSERVED = 0x100,
    PTT_VIEW_CHILD_PARTY = 89,
    PTT_VIEW_CHILD_CHAT = 12,
};

// A mission record of the test: its type, flags and party limit.
class PtTestMission {
public:
    PtTestMission(uint32_t type, uint32_t flags, uint32_t partyMax = 8) {
        m_record = *ConstMissionGet(0);
        m_record.type = type;
        m_record.flags = flags;
        m_record.partyMax = partyMax;
        ConstMissionSetTestRecord(PTT_MISSION, &m_record);
        m_saved = *MissionCliGetContext();
        MissionCliGetContext()->missionId = PTT_MISSION;
    }
    ~PtTestMission() {
        ConstMissionSetTestRecord(PTT_MISSION, nullptr);
        *MissionCliGetContext() = m_saved;
    }
    ConstMission m_record;
    MissionClientContext m_saved;
};

// The own party: players, heroes and henchmen.
void PtTestOwnParty(unsigned players, unsigned heroes, unsigned henchmen) {
    PartyCliBeginParty(PTT_OWN_PARTY);
    for (unsigned n = 0; n < players; ++n)
        PartyCliAddMember(PTT_OWN_PARTY, 100 + n, 0);
    for (unsigned n = 0; n < heroes; ++n)
        PartyCliAddHero(PTT_OWN_PARTY, 100, 200 + n, 0, 0);
    for (unsigned n = 0; n < henchmen; ++n)
        PartyCliAddHenchman(PTT_OWN_PARTY, 300 + n, L"Hench", 0, 0);
    PartyCliEndParty(PTT_OWN_PARTY);
    PartyCliSetOwnParty(PTT_OWN_PARTY, 1);
}

}  // namespace

TEST(QvUiGmPartyUtil, StartButtonByMapType) {
    struct Case {
        uint32_t type, flags;
        bool start;
    } cases[] = {
        {4, 0, true},   {15, 0, true},  {2, 0, false}, {3, 0, false},        {0, 0, true},
        {10, 0, false}, {11, 0, true},  {14, 0, false}, {4, 0x1000000, false}, {36, 0, true},   // 36 & 31 = 4
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.type) + " flags " + std::to_string(k.flags));
        PtTestMission mission(k.type, k.flags);
        EXPECT_EQ(k.start, PtMapHasStartButton());
    }
    PtTestMission noParties(4, PT_MAP_FLAG_NO_PARTIES);
    EXPECT_FALSE(PtMapAllowsParties());
    MissionCliGetContext()->mapKind = MISSION_MAP_OUTPOST;
    EXPECT_TRUE(PtIsBattleOutpost());
    MissionCliGetContext()->mapKind = MISSION_MAP_GAME;
    EXPECT_FALSE(PtIsBattleOutpost());
}

TEST(QvUiGmPartyUtil, SearchOrderAndTexts) {
    const unsigned order[] = {1, 2, 0, 4, 3, 5, 5};
    for (unsigned i = 0; i < 7; ++i)
        EXPECT_EQ(order[i], PtGetSearchOrder(i)) << i;
    EXPECT_EQ(5u, PtGetSearchOrder(0xFFFFFFFFu));
    EXPECT_EQ(4, PtFindSearchOrder(3));
    EXPECT_EQ(2, PtFindSearchOrder(0));
    EXPECT_EQ(-1, PtFindSearchOrder(7));
    EXPECT_EQ(-1, PtFindSearchOrder(5));
    EXPECT_EQ(57833u, PtGetSearchCategoryText(4));
    EXPECT_EQ(100298u, PtGetSearchCategoryText(5));
}

// Ids round-trip; a part of 0xFFFF or more makes no id (a server's ids do
// not assert).
TEST(QvUiGmPartyUtil, HeroIdsRoundTripAndRefuseLargeParts) {
    for (unsigned player : {1u, 77u, 0xFFFEu})
        for (unsigned hero : {0u, 5u, 0xFFFEu}) {
            const uint32_t id = PtEncodeHeroId(player, hero);
            unsigned p = 0, h = 0;
            PtDecodeHeroId(id, &p, &h);
            EXPECT_EQ(player, p);
            EXPECT_EQ(hero, h);
            PtDecodeHeroId(id, nullptr, &h);
            PtDecodeHeroId(id, &p, nullptr);
        }
    EXPECT_EQ((uint32_t)PT_HERO_ID_NONE, PtEncodeHeroId(0xFFFF, 5));
    EXPECT_EQ((uint32_t)PT_HERO_ID_NONE, PtEncodeHeroId(5, 0xFFFF));
    EXPECT_EQ((uint32_t)PT_HERO_ID_NONE, PtEncodeHeroId(0x10000, 0x10000));
}

TEST(QvUiGmPartyUtil, PartySizes) {
    PtTestOwnParty(2, 1, 3);
    EXPECT_EQ(6u, PtGetPartySize(0));
    EXPECT_EQ(3u, PtGetPartySizeNoHenchmen(0));
    EXPECT_EQ(6u, PtGetPartySize(PTT_OWN_PARTY));
    EXPECT_EQ(0u, PtGetPartySize(PTT_OTHER_PARTY));
    PartyCliReset();
    // An empty party has no leader: logged, no assertion.
    EXPECT_EQ(nullptr, PtGetLeaderName(PTT_OTHER_PARTY));
    PtTestMission mission(4, 0, 6);
    EXPECT_EQ(6u, PtGetMissionPartyLimit());
}

namespace {

class QvUiGmPartyWindow : public GmViewScreenTest {
protected:
    QvUiGmPartyWindow() { m_stringsPerFile = 52224; }

    void BeforeWorld() override {
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[3] = L"Someone";
        strings[1207] = L"Party";
        strings[52068] = L"Party %num1%/%num2%";
        for (unsigned id : {722u, 723u, 725u, 726u, 727u, 16194u, 716u, 717u, 718u, 720u, 721u, 27504u})
            strings[id] = L"T" + std::to_wstring(id);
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
                            (uint32_t)UI_ART_PAGE_TAB, (uint32_t)UI_ART_PAGE_TAB_CHECKED, (uint32_t)UI_ART_BTN_CHECK,
                            (uint32_t)UI_EDITBOX_ART_PLAIN})
            ASSERT_TRUE(TestWriteArt(id, 64, 64, [id](unsigned x, unsigned y) {
                if (id == UI_ART_PANEL_4)
                    return 0xC0203040u;
                if (id == UI_DLG_ART_BODY_SIZE_BOTH || id == UI_DLG_ART_BODY_TITLED)
                    return 0xFF303848u;
                return ((x / 8 + y / 8) & 1) ? 0xFF8090A0u : 0xFF506080u;
            }));
        ChatEditResetState(false);
    }
    void OnPrefs() override {
        PrefSetValue(GM_CHAT_PREF_VALUE_STATE, 1);
        PrefSetValue(GM_CHAT_PREF_VALUE_TAB, 0);
    }
    // The game-UI context (hero commanders follow the party).
    void BeforeGame() override { GmContextCreate(); }
    void AfterGame() override {
        PartyCliReset();
        GmContextDestroy();
    }
    void AfterWorld() override {
        ChatEditResetState(true);
        FormResetAll();
    }
    void OpenView() {
        FrameBroadcastMessage(UI_MSG_GAME_VIEW_CREATE, 0, 0);
        m_view = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW);
        ASSERT_NE(0u, m_view);
        Step();
    }
    unsigned Window() const { return FrameGetChild(m_view, PTT_VIEW_CHILD_PARTY); }
    std::wstring Title() const {
        const wchar_t* title = FrameGetTitle(Window());
        return title ? title : L"";
    }
    // Titles as the window shows them (decoded).
    static std::wstring SizeTitle(unsigned size, unsigned limit) {
        return L"Party " + std::to_wstring(size) + L"/" + std::to_wstring(limit);
    }
    // A click where a titled dialog's close box is.
    void ClickCloseBox() {
        const FrameRectF r = RectOf(Window());
        Click(r.x1 - 16, r.y1 - 10);
        Step();
    }
};

}  // namespace

// Content, dialog style and title by situation: observer mode shows the
// observe panel, a game map the roster's view, an outpost the formation
// panel; an outpost without parties is a 150 x 50 box with a title bar and
// the plain title.
TEST_F(QvUiGmPartyWindow, ContentBySituation) {
    struct Case {
        bool observing;
        uint32_t mapKind, flags;
        unsigned content;
        bool closes;
        bool sizeTitle;
    } cases[] = {
        {true, MISSION_MAP_GAME, 0, PT_FRAME_CHILD_OBSERVE, true, false},
        {false, MISSION_MAP_GAME, 0, PT_FRAME_CHILD_ROSTER_VIEW, true, false},
        {false, MISSION_MAP_OUTPOST, 0, PT_FRAME_CHILD_FORMATION, false, true},
        {false, MISSION_MAP_OUTPOST, PT_MAP_FLAG_NO_PARTIES, PT_FRAME_CHILD_FORMATION, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.observing) + " map " + std::to_string(k.mapKind) + " flags " +
                     std::to_string(k.flags));
        if (unsigned old = FrameGetChild(m_game, UI_GAME_CHILD_GAME_VIEW))
            FrameDestroy(old);
        PartyCliReset();
        PtTestMission mission(4, k.flags, 8);
        MissionCliGetContext()->mapKind = k.mapKind;
        MissionCliGetContext()->playerFlags = k.observing ? (uint32_t)PLAYER_FLAG_OBSERVER : 0u;
        OpenView();
        if (HasFatalFailure())
            return;
        EXPECT_EQ(0u, Window());
        PtTestOwnParty(3, 0, 0);
        if (k.observing) {
            PartyCliGetContext()->client.flags |= PTT_PARTY_FLAG_OBSERVED;
            FrameBroadcastMessage(PTT_PARTY_OBSERVED, 0, 0);
        } else {
            const uint32_t record[1] = {0};
            FrameBroadcastMessage(PTT_PARTY_CHANGED, (uintptr_t)record, 0);
        }
        Step();
        ASSERT_NE(0u, Window());
        EXPECT_TRUE(FrameHasClass(Window(), PtFrameProc));
        EXPECT_TRUE(FrameHasClass(Window(), UiCtlDlgProc));
        for (unsigned child : {PT_FRAME_CHILD_ROSTER_VIEW, PT_FRAME_CHILD_FORMATION, PT_FRAME_CHILD_OBSERVE})
            EXPECT_EQ(child == k.content, FrameGetChild(Window(), child) != 0) << child;
        EXPECT_EQ(k.sizeTitle ? SizeTitle(3, 8) : std::wstring(L"Party"), Title());
        const FrameRectF r = RectOf(Window());
        if (k.flags & PT_MAP_FLAG_NO_PARTIES) {
            const FrameSizeI def = FrameGetDefSize(Window());
            EXPECT_EQ(150, def.w);
            EXPECT_EQ(50, def.h);
        } else {
            EXPECT_GE(r.x1 - r.x0, 200.0f);
        }
        int placement = -1;
        FrameSendMessage(Window(), PT_FRAME_MSG_PLACEMENT, 0, (uintptr_t)&placement);
        if (k.content != PT_FRAME_CHILD_FORMATION) {
            EXPECT_EQ(k.observing ? 1 : 0, placement);
        }
        if (k.observing) {
            // The panel shows a party: the window keeps it and is named for it
            // (a party without a record is named by string 3).
            const unsigned observe = FrameGetChild(Window(), PT_FRAME_CHILD_OBSERVE);
            FrameNotify(observe, 6, PTT_OTHER_PARTY, 0);
            Step();
            EXPECT_EQ((unsigned)PTT_OTHER_PARTY, FrameGetUserData(observe));
            EXPECT_EQ(L"Someone", Title());
            // The observed party opened the map window: closed again, so that
            // it is not remembered open for the tests after.
            DialogShow(m_view, DLG_MAP_WINDOW, false, nullptr);
        }
        // Only outside outposts has the window a close box.
        if (!k.observing) {
            ClickCloseBox();
            EXPECT_EQ(k.closes, Window() == 0);
        }
    }
}

// In an outpost: the own party's changes retitle (3 of 8, then 4 of 8) and
// refit; another party's change refits without retitling; the fitted window
// keeps at least 200 wide.  The observe panel's party names the window.
TEST_F(QvUiGmPartyWindow, TitleFollowsTheOwnParty) {
    PtTestMission mission(4, 0, 8);
    MissionCliGetContext()->mapKind = MISSION_MAP_OUTPOST;
    OpenView();
    PtTestOwnParty(3, 0, 0);
    const uint32_t record[1] = {0};
    FrameBroadcastMessage(PTT_PARTY_CHANGED, (uintptr_t)record, 0);
    Step();
    ASSERT_NE(0u, Window());
    EXPECT_EQ(SizeTitle(3, 8), Title());
    PartyCliAddHero(PTT_OWN_PARTY, 100, 250, 0, 0);      // message 0x1000011C {0, ...}
    Step();
    EXPECT_EQ(SizeTitle(4, 8), Title());
    // Another party's henchman: the window refits but keeps its title.
    FrameSetTitle(Window(), TextEncodeId(PT_FRAME_TEXT_TITLE));
    const FrameSizeI none = {0, 0};
    FrameSetDefSize(Window(), &none);
    const uint32_t other[2] = {PTT_OTHER_PARTY, 0};
    FrameBroadcastMessage(PT_MSG_HENCHMAN_ADDED, (uintptr_t)other, 0);
    Step();
    EXPECT_EQ(L"Party", Title());
    EXPECT_EQ(200, FrameGetDefSize(Window()).w);
    FrameSetWidth(Window(), 120);
    FrameBroadcastMessage(PT_MSG_EXTRA_COUNT, (uintptr_t)other, 0);
    Step();
    EXPECT_GE(RectOf(Window()).x1 - RectOf(Window()).x0, 200.0f);
}

// The screenshot: the chat open with filters and the party window in an
// outpost, over the world.
TEST_F(QvUiGmPartyWindow, ScreenshotChatAndPartyInOutpost) {
    PtTestMission mission(4, 0, 8);
    MissionCliGetContext()->mapKind = MISSION_MAP_OUTPOST;
    OpenView();
    PtTestOwnParty(2, 1, 0);
    const uint32_t record[1] = {0};
    FrameBroadcastMessage(PTT_PARTY_CHANGED, (uintptr_t)record, 0);
    Step();
    ASSERT_NE(0u, Window());
    const unsigned chat = FrameGetChild(m_view, PTT_VIEW_CHILD_CHAT);
    ASSERT_NE(0u, chat);
    ASSERT_TRUE(FrameIsShown(FrameGetChild(chat, GM_CHAT_CHILD_FILTERS)));
    for (int i = 0; i < 4; ++i)
        Step();
    const std::vector<uint32_t> screen = Screen();
    // The party window's body and the chat's tab bar are drawn.
    const FrameRectF party = RectOf(Window());
    EXPECT_EQ(0xFF303848u, PixelAt(screen, (party.x0 + party.x1) / 2, party.y0 + 20) | 0xFF000000u);
    EXPECT_TRUE(SaveScreen(screen, "chat_party.bmp"));
}
