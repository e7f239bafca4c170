// The Game frame on the game window: its screens are real child frames,
// their notifications are raised with FrameNotify on those frames, the
// client modules' messages come by FrameBroadcastMessage, and time passes
// by the harness's steps.
#include <winsock2.h>
#include <windows.h>

#include <string.h>

#include "base/crypt/cptapi.h"
#include "base/os/win32/install/osinstall.h"
#include "base/rtl/param.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "engine/frame/framesys.h"
#include "engine/text/text.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcconn.h"
#include "net/gamelib/gcportal.h"
#include "qv/download/dnapi.h"
#include "qv/main/maincli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/account/actdlglogin.h"
#include "qv/ui/account/actfrlogin.h"
#include "qv/ui/char/chpregame.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uigame.h"
#include "qv/ui/uiinterfacestate.h"
#include "support/screentest.h"
#include "tests/engine/gr/grtextest.h"

namespace {

class QvUiGameFrame : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        PrefInitialize();
        // The login dialog reads the installed territory from the install key.
        InstallReset();
        InstallInit(nullptr, GUID{});
        MainCliStartRecord record = {};
        UiSetStartRecord(&record);
        MissionClientContext* mission = MissionCliGetContext();
        m_mission = *mission;
    }
    void TearDown() override {
        if (m_game && FrameIsValid(m_game))
            FrameDestroy(m_game);
        *MissionCliGetContext() = m_mission;
        GcPortalSetLibraryFolder(nullptr);
        InstallReset();
        ScreenTest::TearDown();
    }

    unsigned CreateGame() {
        m_game = Create("Game", UiGameProc, {0, 0, (float)WIDTH, (float)HEIGHT});
        return m_game;
    }
    unsigned Child(unsigned id) const { return FrameGetChild(m_game, id); }
    unsigned LoginDialog() const {
        unsigned pregame = Child(UI_GAME_CHILD_PREGAME);
        unsigned login = pregame ? FrameGetChild(pregame, PREGAME_CHILD_LOGIN) : 0;
        return login ? FrameGetChild(login, ACT_FR_LOGIN_CHILD_LOGIN) : 0;
    }
    static void Broadcast(unsigned msg, const void* record = nullptr) {
        FrameBroadcastMessage(msg, 0, (uintptr_t)record);
    }

    unsigned m_game = 0;
    MissionClientContext m_mission;
};

// A failed automatic login runs the client API from start to shut-down,
// which takes the game channel down with the messages the client modules
// registered at program start (the test program puts them back before the
// next test, tests/main.cpp): it runs with the whole starts.
// Its archive holds what the box shows, as the client's does: the strings
// (the error, the wrapper with the printed code and the button's label)
// and the dialog art.
class WholeStartErrorBox : public QvUiGameFrame {
protected:
    WholeStartErrorBox() { m_stringsPerFile = 2048; }
    static constexpr uint32_t BODY_COLOUR = 0xFF806040u;
};

// The Game frame's requests now reach the client API, which has no login
// server in these tests and refuses the look-up with its "dns" assertion;
// the number of assertions other than that one.
size_t UiGameOtherAsserts(const AssertCapture& asserts) {
    size_t n = 0;
    for (const AssertCapture::Entry& e : asserts.entries())
        if (e.expression.find("'dns'") == std::string::npos) {
            ++n;
            ADD_FAILURE_AT(e.path.c_str(), e.line) << "assertion: " << e.expression;
        }
    return n;
}

}  // namespace

TEST_F(QvUiGameFrame, StateIsAskedOfTheScreenThatExists) {
    EXPECT_EQ((unsigned)UI_STATE_NONE, UiGetState());
    AssertCapture noLoginServer;
    CreateGame();
    EXPECT_EQ((unsigned)UI_STATE_PREGAME_LOGIN, UiGetState());

    // Pre-game notifications open the account edit wizard and the store.
    unsigned pregame = Child(UI_GAME_CHILD_PREGAME);
    ASSERT_NE(0u, pregame);
    FrameNotify(pregame, 7, 0, 0);
    ASSERT_NE(0u, Child(UI_GAME_CHILD_ACCOUNT_EDIT));
    EXPECT_EQ((unsigned)UI_STATE_ACCOUNT_EDIT, UiGetState());
    FrameDestroy(Child(UI_GAME_CHILD_ACCOUNT_EDIT));
    EXPECT_EQ((unsigned)UI_STATE_PREGAME_LOGIN, UiGetState());

    const uint32_t storeRecord[3] = {1, 2, 3};
    FrameNotify(pregame, 10, (uintptr_t)storeRecord, 0);
    unsigned store = Child(UI_GAME_CHILD_STORE);
    ASSERT_NE(0u, store);
    EXPECT_EQ((unsigned)UI_STATE_STORE, UiGetState());
    EXPECT_FALSE(FrameIsShown(FrameGetChild(pregame, PREGAME_CHILD_LOGIN)));
    // The store's notification 6 shows the login again.
    FrameNotify(store, 6, 0, 0);
    EXPECT_TRUE(FrameIsShown(FrameGetChild(pregame, PREGAME_CHILD_LOGIN)));
    FrameDestroy(store);

    // Character creation counts before everything else.
    MissionClientContext* mission = MissionCliGetContext();
    (void)mission;
    FrameNotify(pregame, 14, 0, 0);           // a transfer from the pre-game starts
    EXPECT_NE(0u, Child(UI_GAME_CHILD_TRANSFER_WAIT));
    EXPECT_FALSE(FrameIsEnabled(pregame));
    FrameDestroy(Child(UI_GAME_CHILD_TRANSFER_WAIT));
    EXPECT_TRUE(FrameIsEnabled(pregame));
    EXPECT_EQ(0u, UiGameOtherAsserts(noLoginServer));
}

TEST_F(QvUiGameFrame, ScreenChangeReachesTheDownloadManagerOnTheSecondTick) {
    AssertCapture noLoginServer;        // the store's open request finds no login server
    DownloadSetGameState(4);
    CreateGame();
    EXPECT_EQ(4u, DownloadGetGameState());
    Step();
    EXPECT_EQ(4u, DownloadGetGameState());
    Step();
    EXPECT_EQ(1u, DownloadGetGameState());

    const uint32_t storeRecord[3] = {};
    FrameNotify(Child(UI_GAME_CHILD_PREGAME), 10, (uintptr_t)storeRecord, 0);
    Step();
    EXPECT_EQ(1u, DownloadGetGameState());
    Step();
    EXPECT_EQ(2u, DownloadGetGameState());
    Step();
    EXPECT_EQ(2u, DownloadGetGameState());
    FrameDestroy(m_game);               // the store's close request, under the capture
    m_game = 0;
}

TEST_F(QvUiGameFrame, EveryPlayRequestBecomesTheLastOne) {
    AssertCapture noLoginServer;
    CreateGame();
    struct Case {
        unsigned msg;
        uint32_t record[4];
        unsigned kind, map, territory, language, district;
    };
    const Case cases[] = {
        {UI_MSG_PLAY_TUTORIAL, {}, UI_TRAVEL_MAP, 549, UI_TRAVEL_TERRITORY_CURRENT, UI_TRAVEL_LANGUAGE_NONE, 0},
        {UI_MSG_PLAY_NO_TARGET, {}, UI_TRAVEL_NO_PLACE, 877, UI_TRAVEL_TERRITORY_CURRENT, UI_TRAVEL_LANGUAGE_NONE, 0},
        {UI_MSG_CHANGE_DISTRICT, {33, 2, 4, 7}, UI_TRAVEL_MAP, 33, 2, 4, 7},
    };
    for (const Case& c : cases) {
        Broadcast(c.msg, c.record);
        const UiGameTravelRequest* last = UiGameGetLastTravel();
        EXPECT_EQ(c.kind, last->kind) << std::hex << c.msg;
        EXPECT_EQ(c.map, last->mapId) << std::hex << c.msg;
        EXPECT_EQ(c.territory, last->territory) << std::hex << c.msg;
        EXPECT_EQ(c.language, last->language) << std::hex << c.msg;
        EXPECT_EQ(c.district, last->district) << std::hex << c.msg;
    }
    // By location: the message's record is the guild hall.
    const uint32_t hall[4] = {9, 8, 7, 6};
    Broadcast(UI_MSG_PLAY_LOCATION, hall);
    EXPECT_EQ((unsigned)UI_TRAVEL_GUILD_HALL, UiGameGetLastTravel()->kind);
    EXPECT_EQ(0, memcmp(hall, UiGameGetLastTravel()->guildId, sizeof(hall)));

    // No previous mission: nothing is played.
    MissionCliGetContext()->prevMissionId = 877;
    Broadcast(UI_MSG_PLAY_PREVIOUS);
    EXPECT_EQ((unsigned)UI_TRAVEL_GUILD_HALL, UiGameGetLastTravel()->kind);
    MissionCliGetContext()->prevMissionId = 12;
    Broadcast(UI_MSG_PLAY_PREVIOUS);
    EXPECT_EQ(12u, UiGameGetLastTravel()->mapId);

    // The retry dialog's "yes" plays the last request again.
    const uintptr_t retry[2] = {0, (uintptr_t)TextEncodeId(1)};
    FrameBroadcastMessage(UI_MSG_SHOW_DIALOG_RETRY, 0, (uintptr_t)retry);
    unsigned dialog = Child(UI_GAME_CHILD_DIALOG_RETRY);
    ASSERT_NE(0u, dialog);
    Broadcast(UI_MSG_PLAY_TUTORIAL);
    const uint32_t hall2[4] = {1, 1, 1, 1};
    UiGameTravelRequest other;
    UiGameTravelInitEmpty(&other);
    memcpy(other.guildId, hall2, sizeof(hall2));
    other.kind = UI_TRAVEL_GUILD_HALL;
    FrameNotify(dialog, 11, 0, 0);
    EXPECT_EQ(549u, UiGameGetLastTravel()->mapId);
    EXPECT_EQ((unsigned)UI_TRAVEL_MAP, UiGameGetLastTravel()->kind);
    EXPECT_EQ(0u, UiGameOtherAsserts(noLoginServer));
}

TEST_F(QvUiGameFrame, OutOfFlowServerMessagesAreLoggedAndIgnored) {
    CreateGame();
    AssertCapture asserts;
    // Character creation prepared without a transfer from the pre-game.
    Broadcast(UI_MSG_CHAR_CREATE_PREPARED);
    EXPECT_EQ(0u, Child(UI_GAME_CHILD_CHAR_CREATE));
    // With a transfer but not on the play-style page.
    FrameNotify(Child(UI_GAME_CHILD_PREGAME), 14, 0, 0);
    Broadcast(UI_MSG_CHAR_CREATE_PREPARED);
    EXPECT_EQ(0u, Child(UI_GAME_CHILD_CHAR_CREATE));
    EXPECT_EQ(0u, Child(UI_GAME_CHILD_TRANSFER_WAIT));

    // The agents start with no loading screen and a district language out
    // of range: the game view is still created, the district not kept.
    MissionClientContext* mission = MissionCliGetContext();
    mission->mapKind = MISSION_MAP_OUTPOST;
    mission->missionId = 0;
    mission->districtRegion = 25;
    const unsigned language = PrefGetValue(PREF_VALUE_DISTRICT_LAST_VISITED_LANGUAGE);
    Broadcast(UI_MSG_AGENT_INIT);
    EXPECT_NE(0u, Child(UI_GAME_CHILD_GAME_VIEW));
    EXPECT_EQ(0u, Child(UI_GAME_CHILD_PREGAME));
    EXPECT_EQ((unsigned)UI_STATE_GAME, UiGetState());
    EXPECT_EQ(language, PrefGetValue(PREF_VALUE_DISTRICT_LAST_VISITED_LANGUAGE));
    // A second start of the agents while the view exists.
    Broadcast(UI_MSG_AGENT_INIT);
    Broadcast(UI_MSG_GAME_VIEW_CREATE);
    EXPECT_NE(0u, Child(UI_GAME_CHILD_GAME_VIEW));
    EXPECT_EQ(0u, UiGameOtherAsserts(asserts));

    // Leaving sets the state 9 while the view exists.
    const uint32_t leave[2] = {1, 1};
    Broadcast(UI_MSG_LEAVE, leave);
    EXPECT_EQ((unsigned)UI_STATE_GAME_LEAVING, UiGetState());
    // Left the mission with code 0 (the transfer's request answered): back
    // to the pre-game, no error.
    mission->flags = 0;
    const uint32_t left[1] = {0};
    Broadcast(UI_MSG_MISSION_LEFT, left);
    EXPECT_EQ(0u, Child(UI_GAME_CHILD_GAME_VIEW));
    EXPECT_NE(0u, Child(UI_GAME_CHILD_PREGAME));
    EXPECT_EQ(0u, Child(UI_GAME_CHILD_ERROR_LEFT));
}

TEST_F(QvUiGameFrame, NotificationsOfOtherChildrenChangeNothing) {
    CreateGame();
    const uint32_t dialogText[1] = {0};
    (void)dialogText;
    FrameBroadcastMessage(UI_MSG_SHOW_DIALOG_OK, 0, (uintptr_t)TextEncodeId(1));
    unsigned ok = Child(UI_GAME_CHILD_DIALOG_OK);
    ASSERT_NE(0u, ok);
    unsigned pregame = Child(UI_GAME_CHILD_PREGAME);
    for (unsigned code : {6u, 7u, 8u, 11u, 14u})
        FrameNotify(ok, code, 0, 0);
    EXPECT_EQ(pregame, Child(UI_GAME_CHILD_PREGAME));
    EXPECT_EQ(ok, Child(UI_GAME_CHILD_DIALOG_OK));
    EXPECT_EQ((unsigned)UI_STATE_PREGAME_LOGIN, UiGetState());
}

TEST_F(QvUiGameFrame, AutomaticLoginRunsOnceAndWipesThePassword) {
    TempDir empty;
    GcPortalSetLibraryFolder(empty.path().c_str());
    MainCliStartRecord record = {};
    wcscpy(record.email, L"player@example.com");
    wcscpy(record.password, L"secret");
    wcscpy(record.securityCharacterName, L"Aria");
    UiSetStartRecord(&record);
    CreateGame();
    // The UI's copy of the password went with the login.
    EXPECT_EQ(0, UiGetStartRecord()->password[0]);
    // The login runs with the start record's account (the client API is
    // not started here: its result, no portal library, comes as it would
    // post it) and ends with its error box.
    unsigned dialog = LoginDialog();
    ASSERT_NE(0u, dialog);
    EXPECT_TRUE(FrameGetChild(dialog, ACT_DLG_LOGIN_CHILD_WAIT));
    {
        struct {
            EventPostedRecord posted;
            GcLoginResult result;
        } event = {};
        event.posted = {GC_CODE_LOGIN, 0, sizeof(GcLoginResult)};
        event.result.error = GC_LOGIN_ERROR_NO_LIBRARY;
        EventHdr hdr = {0, EVENT_POSTED, sizeof(event), nullptr, nullptr};
        FrameOnPostedEvent(hdr, &event);
    }
    EXPECT_TRUE(StepUntil([&] { return FrameGetChild(dialog, ACT_DLG_LOGIN_CHILD_ERROR) != 0; }, 50));
    EXPECT_FALSE(FrameIsEnabled(dialog));
    // OK on the box closes it and gives the login back.
    FrameNotify(FrameGetChild(dialog, ACT_DLG_LOGIN_CHILD_ERROR), 6, 0, 0);
    EXPECT_EQ(0u, FrameGetChild(dialog, ACT_DLG_LOGIN_CHILD_ERROR));
    EXPECT_TRUE(FrameIsEnabled(dialog));

    // A log out comes back to the login screen, not into the account.
    UiGameLogout(m_game);
    dialog = LoginDialog();
    ASSERT_NE(0u, dialog);
    Step();
    Step();
    EXPECT_EQ(0u, FrameGetChild(dialog, ACT_DLG_LOGIN_CHILD_ERROR));
    EXPECT_EQ(0u, FrameGetChild(dialog, ACT_DLG_LOGIN_CHILD_WAIT));
    EXPECT_TRUE(FrameIsEnabled(dialog));
}

TEST(QvUiInterfaceState, LinksFollowChangesAdvancesAndReturns) {
    UiInterfaceState graph;
    UiStateGraphInit(&graph, 4, 0);
    EXPECT_EQ(0u, graph.GetState());
    EXPECT_EQ((unsigned)UI_STATE_LINK_NONE, UiStateGetNext(&graph));
    UiStateSetNext(&graph, 1);
    EXPECT_EQ(1u, UiStateAdvance(&graph));
    EXPECT_EQ(0u, UiStateGetReturn(&graph));
    // A change keeps the way back and points the return page at the new one.
    EXPECT_TRUE(UiStateChange(&graph, 2));
    EXPECT_EQ(0u, UiStateGetReturn(&graph));
    UiStateSet(&graph, 0);
    EXPECT_EQ(2u, UiStateGetNext(&graph));
    // A change to the current page changes nothing.
    EXPECT_FALSE(UiStateChange(&graph, 0));
    EXPECT_EQ(0u, graph.GetState());
    UiStateSetNext(&graph, 3);
    UiStateAdvance(&graph);
    EXPECT_EQ(0u, UiStateReturn(&graph));

    AssertCapture asserts;
    UiStateSet(&graph, 4);
    EXPECT_TRUE(asserts.saw("ValidateState(newState)"));
    EXPECT_EQ(0u, graph.GetState());
    UiStateSetNext(&graph, 0);
    EXPECT_TRUE(asserts.saw("fromState != toState"));
    UiStateSetNextOf(&graph, 1, UI_STATE_LINK_NONE);
    UiStateSet(&graph, 1);
    asserts.clear();
    EXPECT_EQ(1u, UiStateAdvance(&graph));
    EXPECT_TRUE(asserts.saw("ValidateState(newState)"));
}

namespace {

// A loopback port nobody listens on.
std::wstring RefusedAddress() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in addr = {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(s, (sockaddr*)&addr, sizeof(addr));
    int len = sizeof(addr);
    getsockname(s, (sockaddr*)&addr, &len);
    closesocket(s);
    return L"127.0.0.1:" + std::to_wstring(ntohs(addr.sin_port));
}

// The portal stand-in beside the tests, trusted by its SHA-256.
void TrustStandIn(const std::wstring& folder) {
    wchar_t program[MAX_PATH];
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring source(program);
    source = source.substr(0, source.rfind(L'\\') + 1) + L"RoRevodOrivoz.dll";
    std::wstring copy = folder + L"\\RoRevodOrivoz.dll";
    ASSERT_TRUE(CopyFileW(source.c_str(), copy.c_str(), FALSE));
    HANDLE file = CreateFileW(copy.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::vector<uint8_t> bytes(GetFileSize(file, nullptr));
    DWORD got = 0;
    ReadFile(file, bytes.data(), (DWORD)bytes.size(), &got, nullptr);
    CloseHandle(file);
    uint8_t digest[CRYPT_SHA256_DIGEST_BYTES];
    CryptHash(CRYPT_ALG_SHA256, digest, (unsigned)bytes.size(), bytes.data());
    std::wstring hex;
    for (uint8_t b : digest) {
        wchar_t two[3];
        swprintf(two, 3, L"%02X", b);
        hex += two;
    }
    GcPortalSetLibraryFolder(folder.c_str());
    GcPortalSetLibraryHash(hex.c_str());
    GcPortalSetLibraryHash(hex.c_str());
}

}  // namespace

TEST_F(WholeStartErrorBox, FailedAutomaticLoginShowsTheErrorBoxThatOkCloses) {
    // The portal accepts the login; the login server's address refuses it.
    TempDir portal;
    TrustStandIn(portal.path());
    SetEnvironmentVariableW(L"QV_PORTAL_STANDIN_ANSWER", L"1");
    GcSetAuthServer(RefusedAddress().c_str());
    ASSERT_TRUE(GcStartup(6112));
    ASSERT_TRUE(GcPortalIsLoaded());

    // The client's start record comes from its command line, which the
    // login dialog reads its account and character from.
    ParamSetString(PARAM_STRING_EMAIL, L"player@example.com");
    ParamSetString(PARAM_STRING_CHARACTER, L"Aria");
    MainCliStartRecord record = {};
    wcscpy(record.email, L"player@example.com");
    wcscpy(record.password, L"secret");
    wcscpy(record.securityCharacterName, L"Aria");
    UiSetStartRecord(&record);
    std::vector<std::wstring> strings(m_stringsPerFile);
    for (unsigned i = 0; i < strings.size(); ++i)
        strings[i] = L"Text " + std::to_wstring(i);
    strings[23] = L"OK";
    strings[1240] = L"%str1%\n\nError code: %str2%";
    strings[1253] = L"The login server could not be reached.";
    SetStrings(0, strings);
    // The dialog art the box stands on, one solid colour.
    const std::string body = GrTestSolidBmp(128, 128, BODY_COLOUR);
    HFile art = FileOpenDefaultArchive(UI_DLG_ART_BODY, FILE_OPEN_WRITE, nullptr);
    ASSERT_NE(nullptr, art);
    FileWrite(art, body.data(), (unsigned)body.size());
    HandleClose(art);
    CreateGame();
    unsigned dialog = LoginDialog();
    ASSERT_NE(0u, dialog);
    unsigned box = 0;
    EXPECT_TRUE(StepUntil([&] { return (box = FrameGetChild(dialog, ACT_DLG_LOGIN_CHILD_ERROR)) != 0; }, 1500));
    if (box) {
        // The screen with the box, for a person to look at.
        Step();
        std::vector<uint32_t> screen = Screen();
        SaveScreen(screen, "login_error.bmp");
        // The box shows over the screen around it: its text and, beside
        // the text, its dialog art.
        const uint32_t around = PixelAt(screen, 1, 1);
        const FrameRectF r = RectOf(FrameGetChild(box, 0));
        bool drawn = false;
        for (float y = r.y0 + 0.5f; y < r.y1 && !drawn; y += 1.0f)
            for (float x = r.x0 + 0.5f; x < r.x1 && !drawn; x += 1.0f)
                drawn = PixelAt(screen, x, y) != around && PixelAt(screen, x, y) != (BODY_COLOUR | 0xFF000000u);
        EXPECT_TRUE(drawn) << "no text of the error box was drawn";
        EXPECT_EQ(BODY_COLOUR, PixelAt(screen, r.x0 + 4, r.y0 + 4) | 0xFF000000u) << std::hex << around;
        // OK is the box's button 5, under the message.
        unsigned msgBox = FrameGetChild(box, 0);
        unsigned ok = msgBox ? FrameGetChild(msgBox, DLG_MSG_CHILD_BTN_5) : 0;
        ASSERT_NE(0u, ok);
        // One click (the entry has a display and a pointer of its own).
        Click(ok);
        EXPECT_TRUE(StepUntil([&] { return FrameGetChild(dialog, ACT_DLG_LOGIN_CHILD_ERROR) == 0; }, 50));
        EXPECT_TRUE(FrameIsEnabled(dialog));
    }
    SetEnvironmentVariableW(L"QV_PORTAL_STANDIN_ANSWER", nullptr);
    FrameDestroy(m_game);
    m_game = 0;
    GcShutdown();
    GcPortalSetLibraryHash(nullptr);
    GcSetAuthServer(L"");
    ParamSetFlag(PARAM_FLAG_FQDN, 0);       // the start turned it on
    ParamSetString(PARAM_STRING_EMAIL, L"");
    ParamSetString(PARAM_STRING_CHARACTER, L"");
}
