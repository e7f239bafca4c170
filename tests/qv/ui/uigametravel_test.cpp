// Travel orders and entering the world, against a test game server on
// 127.0.0.1 that receives what the client sends on its game connection.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <string.h>
#include <string>
#include <vector>

#include "base/rtl/param.h"
#include "net/const/gamerules.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/gcconn.h"
#include "net/gamelib/gcgame.h"
#include "net/gamelib/gcrouter.h"
#include "net/gamelib/gctrans.h"
#include "net/msg/msgchannel.h"
#include "net/msg/msgconn.h"
#include "net/msg/msgutil.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionsummary.h"
#include "qv/pref/prapi.h"
#include "qv/party/cli/partyclimsg.h"
#include "qv/ui/uigame.h"
#include "support/screentest.h"
#include "support/tcppeer.h"
#include "support/testloginsrv.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"

namespace {

// One message as the tests compare it: the message id first, then its fields, each widened to 32
// bits. Vectors of these compare with ==, so an expected list checks the contents, the count and
// the order at once.
typedef std::vector<uint32_t> Words;

// Its address, not its value, is what counts. RegisterOnce registers the receive table under this
// address and Open puts the same address in the server's MsgConnOptions, so the two must stay the
// same object.
const char s_travelServerOwner = 0;
const uint32_t kTerritoryNone = 0xFD;  // -3 as the wire's one byte
const uint32_t kLanguageNone = 0xFF;   // -1

// What the server received: the travel messages as words (the guild id of
// 184 as four words).
std::vector<Words> s_got;

// Receives each message already unpacked into words. The lengths differ by id: 184 is the id, four
// guild words and a value; 185 is the id, map, territory, district, language and value; 186 is the
// id and a value. For other ids the fields are dropped, so the marker that Sent() waits for is
// recorded as exactly {160}.
int ServerRecv(const void* msg, void*) {
    const uint32_t* m = (const uint32_t*)msg;
    switch (m[0]) {
        case 184: s_got.push_back({m[0], m[1], m[2], m[3], m[4], m[5]}); break;
        case 185: s_got.push_back({m[0], m[1], m[2], m[3], m[4], m[5]}); break;
        case 186: s_got.push_back({m[0], m[1]}); break;
        default: s_got.push_back({m[0]}); break;
    }
    return 1;
}
int ServerCallback(void*, unsigned) { return 1; }

// param is the address of Connection::peer, not the socket itself. The Connection therefore has to
// stay in place while the server's MsgConn exists.
void SendToSocket(void* param, const void* data, unsigned bytes) {
    send(*(SOCKET*)param, (const char*)data, (int)bytes, 0);
}

// The server receives every party message and the connection's own 9 and 11.
void RegisterOnce() {
    // The registration is made once per process, and the tables it passes are static so that they
    // outlive this call.
    static bool done = false;
    if (done)
        return;
    done = true;
    static const MsgFieldCmd kC9[] = {9};
    static const MsgFieldCmd kC11[] = {11, 0x404};
    static std::vector<MsgRecvDef> recv = {{kC9, 1, ServerRecv}, {kC11, 2, ServerRecv}};
    // The client's own send definitions serve as the server's receive definitions, so both ends
    // read a party message with the same field layout.
    for (unsigned i = 0; i < PARTY_CLI_SEND_MSGS; ++i)
        recv.push_back({PartyCliSendDefs[i].cmds, PartyCliSendDefs[i].count, ServerRecv});
    MsgChannelRegister(MSG_PROTOCOL_GAME, &s_travelServerOwner, nullptr, 0, recv.data(), (unsigned)recv.size());
}

// Set by PostedHandler when the transaction's result arrives. Open clears it before starting and
// waits for it as its last step.
bool s_answered;
const unsigned RESULT_CODE = 78;

void PostedHandler(const EventHdr& hdr, const void* data) {
    const EventPostedRecord* rec = (const EventPostedRecord*)data;
    // The size is tested first, so the record's code is not read from a shorter event. Posted
    // events with other codes are ignored.
    if (hdr.bytes >= sizeof(*rec) && rec->code == RESULT_CODE)
        s_answered = true;
}

// The transaction that opens the client's game connection. Connect reads addr, so Open fills it
// before starting the transaction; Complete posts RESULT_CODE, which PostedHandler turns into
// s_answered.
class GameTrans : public GcTransaction {
public:
    NetAddr addr = {};
    bool Connect() override {
        // Byte 0 is 1, byte 63 is set to 64 below, and the remaining bytes are zero.
        uint8_t record[GC_GAME_CONNECT_RECORD_BYTES] = {1};
        record[63] = 64;
        GcGameConnect(m_transId, &addr, sizeof(record), record);
        return true;
    }
    void Complete() override {
        uint32_t result[1] = {0};
        PostResult(RESULT_CODE, result, sizeof(result));
    }
};

// A client connected to the test game server, the player in a map.  The
// connection is made once for the suite.
struct Connection {
    TestListener listener;
    EventTestContext context;
    // The server's side of the connection: the accepted socket, and below it the MsgConn that
    // decodes what is read from that socket. Both stay unset if Open fails early, which the
    // destructor checks.
    SOCKET peer = INVALID_SOCKET;
    MsgConn* server = nullptr;
    MsgFlushQueue* flushQueue = nullptr;

    // Runs the client's posted events between checks, so it suits conditions that the client's own
    // handlers bring about. The condition is tested before the timeout and thus at least once. The
    // timeout counts sleeps of 2 ms, not the clock: 10000 means 5000 sleeps, which can take longer
    // than ten seconds.
    template <class Cond>
    bool RunUntil(Cond cond, unsigned timeoutMs = 10000) {
        for (unsigned waited = 0;; waited += 2) {
            EventContextRunPosted(context.Get(), false);
            if (cond())
                return true;
            if (waited >= timeoutMs)
                return false;
            Sleep(2);
        }
    }

    // Feeds socket bytes to the server's MsgConn, whose handlers fill s_got. The condition is
    // tested between reads, not between messages: one read may deliver several messages before it
    // is looked at again. A closed socket, a receive timeout or a message the connection rejects
    // ends it with false.
    template <class Cond>
    bool ServerReadUntil(Cond cond) {
        char buffer[2048];
        while (!cond()) {
            int n = recv(peer, buffer, (int)sizeof(buffer), 0);
            if (n <= 0)
                return false;
            if (!MsgConnReceive(server, buffer, (unsigned)n, nullptr))
                return false;
        }
        return true;
    }

    bool Open() {
        RegisterOnce();
        s_answered = false;
        // The connection's own messages (GcGameInit) are not registered:
        // nothing here sends them, and taking them out again would drop the
        // channel the client modules registered with.
        GcServices services = {};
        // The client API reaches the game connection through these three entries; the rest of the
        // record stays zero. They are set before the transaction starts.
        services.gameService = GcGameService;
        services.gameGetStatus = GcGameGetStatus;
        services.gameClose = GcGameConnPoll;
        GcSetServices(&services);
        GcTransactionStartup(context.Get());
        EventSetHandler(EVENT_POSTED, PostedHandler, 1);
        flushQueue = MsgFlushQueueCreate(16);
        GcGameSetFlushQueue(flushQueue);
        GcConnInit(listener.port);
        GcRouterInit();

        GameTrans* t = new GameTrans;
        if (!NetAddrParse(&t->addr, L"127.0.0.1", 6112))
            return false;
        // The address has to be parsed and the transaction initialised before the pump starts it.
        // The pump in turn comes before Accept, because this one thread plays both ends and would
        // otherwise wait for a client that was never told to connect.
        GcTransactionInit(t, 0xC0000010, GC_PROTOCOL_GAME);
        GcTransactionPump();
        peer = listener.Accept();
        if (peer == INVALID_SOCKET)
            return false;
        // Without a receive timeout a message that never comes would block the test for good; with
        // it, recv fails after five seconds and ServerReadUntil returns false.
        DWORD timeout = 5000;
        setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, (const char*)&timeout, sizeof(timeout));
        // The connect record precedes the message stream. It is taken off the socket here, at its
        // exact length, so that the server's MsgConn starts at the first byte of the stream.
        if (TestReadPeer(peer, GC_GAME_CONNECT_RECORD_BYTES).size() != GC_GAME_CONNECT_RECORD_BYTES)
            return false;
        if (!RunUntil([] { return GcGetGameConn() != nullptr; }))
            return false;
        unsigned blockBytes = 0;
        const void* block = MsgGetKeyExchangeBlock(&blockBytes);
        MsgConnOptions options = {&s_travelServerOwner, sizeof(kTestServerSecret), kTestServerSecret,
                                  SendToSocket, &peer};
        server = MsgConnCreateEx(nullptr, MSG_PROTOCOL_GAME, ServerCallback, blockBytes, block, 0, nullptr,
                                 &options);
        if (!server)
            return false;
        // The handshake needs both sides in turn: first the server reads the client's bytes until
        // its end is encrypted, then the client's events run until the transaction's result is
        // posted.
        if (!ServerReadUntil([this] { return server->mode == MSGCONN_MODE_ENCRYPTED; }))
            return false;
        return RunUntil([] { return s_answered; });
    }

    // Also cleans up after an Open that stopped halfway, hence the two checks. The server's
    // MsgConn goes before the socket it sends through, and the flush queue is detached from the
    // game connection before it is destroyed.
    ~Connection() {
        if (server)
            MsgConnFree(server, 0, 0);
        if (peer != INVALID_SOCKET)
            closesocket(peer);
        GcRouterCloseAll();
        GcConnShutdown();
        GcRouterShutdown();
        GcConnWaitIdle();
        GcTransactionShutdown();
        EventRemoveHandler(EVENT_POSTED, PostedHandler);
        GcSetServices(nullptr);
        GcGameSetFlushQueue(nullptr);
        MsgFlushQueueDestroy(flushQueue);
    }
};

class QvUiGameTravel : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The preferred district of a map reads the preferences: their
        // defaults are enough, without the machine profile.
        const unsigned reset = ParamGetFlag(PARAM_FLAG_PREFRESETLOCAL);
        ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 1);
        PrefInitialize();
        // The flag is needed just while PrefInitialize runs; its earlier value is put back for the
        // other tests of the process.
        ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, reset);
        s_conn = new Connection;
        // The result is kept rather than asserted here, so that SetUp fails each test of the suite
        // when there is no connection.
        s_connected = s_conn->Open();
    }
    static void TearDownTestSuite() {
        delete s_conn;
        s_conn = nullptr;
    }
    // Puts the player in the state in which orders go out over the game connection: connected,
    // with no other flags. Tests change these shared values, so each one starts by setting them
    // again, with the record of received messages emptied.
    void SetUp() override {
        ASSERT_TRUE(s_connected);
        s_got.clear();
        MissionCliGetContext()->playerFlags = PLAYER_FLAG_CONNECTED;
        MissionCliGetContext()->flags = 0;
        ParamSetFlag(UI_PARAM_FLAG_RESET_MAP, 0);
        ParamSetValue(UI_PARAM_VALUE_MAP, 0);
    }
    void TearDown() override {
        ParamSetFlag(UI_PARAM_FLAG_RESET_MAP, 0);
        ParamSetValue(UI_PARAM_VALUE_MAP, 0);
    }

    // Flushes the client's game connection, then sends a marker (party
    // message 160) and reads until it arrives: everything before it is
    // what the action sent.
    std::vector<Words> Sent() {
        const uint32_t marker[1] = {160};
        // The marker travels on the same connection after the action's messages, so its arrival
        // proves that nothing earlier is still on the way. This is how a test can tell that an
        // action sent nothing without waiting for a timeout.
        MsgConnSendPacked(GcGetGameConn(), sizeof(marker), marker);
        MsgConnFlush(GcGetGameConn());
        EXPECT_TRUE(s_conn->ServerReadUntil([] { return !s_got.empty() && s_got.back() == Words{160}; }));
        // Drops the marker: {185, ...} followed by {160} returns just the 185. The check for an
        // empty record keeps the end iterator in range when the read failed.
        std::vector<Words> got(s_got.begin(), s_got.end() - (s_got.empty() ? 0 : 1));
        s_got.clear();
        return got;
    }

    static Connection* s_conn;
    static bool s_connected;
};
Connection* QvUiGameTravel::s_conn;
bool QvUiGameTravel::s_connected;

UiGameTravelRequest Request(unsigned kind, unsigned mapId, unsigned territory, unsigned district,
                            unsigned language, uint8_t guildFirst) {
    UiGameTravelRequest r;
    // Starts from the empty request, then overwrites the fields below; the tests compare whole
    // requests with memcmp.
    UiGameTravelInitEmpty(&r);
    // Zero means no guild. Otherwise the 16 bytes count up, so 0x41 gives 0x41 to 0x50, matching
    // GuildWords(0x41).
    for (unsigned i = 0; i < 16; ++i)
        r.guildId[i] = guildFirst ? (uint8_t)(guildFirst + i) : 0;
    r.kind = kind;
    r.mapId = mapId;
    r.territory = territory;
    r.district = district;
    r.language = language;
    return r;
}

// Words of a guild id whose bytes count up from first.
Words GuildWords(uint8_t first) {
    Words w;
    for (unsigned i = 0; i < 4; ++i) {
        uint32_t v = 0;
        // The lowest byte comes first: with first 0x41 the first word is 0x44434241 and the last
        // 0x504F4E4D. The cast makes a count past 255 wrap as it does in a byte array.
        for (unsigned b = 0; b < 4; ++b)
            v |= (uint32_t)(uint8_t)(first + 4 * i + b) << (8 * b);
        w.push_back(v);
    }
    return w;
}

Words Msg184(uint8_t first, uint32_t value) {
    Words w = {184};
    for (uint32_t v : GuildWords(first))
        w.push_back(v);
    w.push_back(value);
    return w;
}

// A packed summary: appearance, guild id (first byte, 0 = none), map.
std::vector<uint8_t> PackedSummary(uint8_t guildFirst, unsigned mapId) {
    uint32_t flat[MISSION_SUMMARY_FLAT_WORDS] = {};
    flat[0] = 0x00300000;
    flat[1] = 1;
    if (guildFirst) {
        const Words g = GuildWords(guildFirst);
        for (unsigned i = 0; i < 4; ++i)
            flat[2 + i] = g[i];
    }
    // Word 23 is the map, and words 2 to 5 above are the guild id. They stay zero for guildFirst
    // 0, which leaves the map to decide where a summary leads.
    flat[23] = mapId;
    flat[24] = 0x6E657762;
    TArray<uint8_t> out;
    MissionConvertRecordA(flat, &out);
    return std::vector<uint8_t>(out.begin(), out.end());
}

}  // namespace

TEST_F(QvUiGameTravel, RequestsGoOutAsPartyMessagesWhileConnected) {
    struct Case {
        const char* name;
        UiGameTravelRequest request;
        unsigned value;
        std::vector<Words> sent;
    };
    // The value passed to UiGameTravel ends each message, as the 7 does in the first map row.
    // Territory 0xFFFFFFFD and language 0xFFFFFFFF go out as their low bytes, 0xFD and 0xFF. The
    // last three rows expect no message.
    const Case cases[] = {
        {"guild hall", Request(UI_TRAVEL_GUILD_HALL, 877, 0xFFFFFFFD, 0, 0xFFFFFFFF, 0x41), 0, {Msg184(0x41, 0)}},
        {"map", Request(UI_TRAVEL_MAP, 12, 2, 3, 4, 0), 7, {{185, 12, 2, 3, 4, 7}}},
        {"map, current territory, no language", Request(UI_TRAVEL_MAP, 300, 0xFFFFFFFD, 1, 0xFFFFFFFF, 0), 0,
         {{185, 300, kTerritoryNone, 1, kLanguageNone, 0}}},
        {"no place", Request(UI_TRAVEL_NO_PLACE, 877, 0xFFFFFFFD, 0, 0xFFFFFFFF, 0), 5, {{186, 5}}},
        {"none", Request(UI_TRAVEL_NONE, 12, 2, 3, 4, 0x41), 5, {}},
        {"unknown kind", Request(9, 12, 2, 3, 4, 0), 5, {}},
        {"map out of range", Request(UI_TRAVEL_MAP, 877, 2, 3, 4, 0), 5, {}},
    };
    for (const Case& c : cases) {
        UiGameTravel(0, &c.request, c.value);
        EXPECT_EQ(Sent(), c.sent) << c.name;
        // The request is remembered even when nothing was sent for it, as in the rows for no kind,
        // an unknown kind and map 877.
        EXPECT_EQ(memcmp(UiGameGetLastTravel(), &c.request, sizeof(c.request)), 0) << c.name;
    }
}

TEST_F(QvUiGameTravel, HeldBackOrNotInAMapGoesToTheMissionClient) {
    const UiGameTravelRequest request = Request(UI_TRAVEL_MAP, 12, 2, 3, 4, 0);
    // Each pair is the player flags and the context flags. Each fails for one reason: not
    // connected, connected but observing, and connected with a context flag set.
    const uint32_t states[][2] = {{0, 0}, {PLAYER_FLAG_CONNECTED | PLAYER_FLAG_OBSERVER, 0}, {PLAYER_FLAG_CONNECTED, 1}};
    // The mission client asks the client API, which has no login server
    // here and refuses the look-up with its "dns" assertion.
    AssertCapture noLoginServer;
    for (const auto& state : states) {
        MissionCliGetContext()->playerFlags = state[0];
        MissionCliGetContext()->flags = state[1];
        UiGameTravel(0, &request, 0);
        EXPECT_TRUE(Sent().empty()) << state[0] << " " << state[1];
    }
    // No assertion is required here, but one that is captured must be the expected look-up
    // failure.
    for (const AssertCapture::Entry& e : noLoginServer.entries())
        EXPECT_NE(std::string::npos, e.expression.find("'dns'")) << e.expression;
}

TEST_F(QvUiGameTravel, ReissuingTheLastRequestBeforeAnyTravelSendsNothing) {
    UiGameTravelRequest empty;
    UiGameTravelInitEmpty(&empty);
    // Makes the empty request the last one, so the result does not depend on which tests ran
    // before.
    UiGameTravel(0, &empty, 0);
    // A copy, because the record behind the pointer is replaced by the next UiGameTravel call.
    const UiGameTravelRequest last = *UiGameGetLastTravel();
    UiGameTravel(0, &last, 0);
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(UiGameGetLastTravel()->kind, (unsigned)UI_TRAVEL_NONE);
    EXPECT_EQ(UiGameGetLastTravel()->mapId, 877u);
    EXPECT_EQ(UiGameGetLastTravel()->territory, 0xFFFFFFFDu);
    EXPECT_EQ(UiGameGetLastTravel()->language, 0xFFFFFFFFu);
}

// Which request entering the world makes, first rule first.  Mission i has
// map type i % 22 in the development tables: 21 is never travelled to.
TEST_F(QvUiGameTravel, EnteringTheWorldPicksTheFirstRuleThatApplies) {
    const uint8_t noGuild[16] = {};
    uint8_t guild[16];
    for (unsigned i = 0; i < 16; ++i)
        guild[i] = (uint8_t)(0x10 + i);
    struct Case {
        const char* name;
        unsigned explicitMap;
        const uint8_t* guildId;
        unsigned resetFlag, valueMap;
        std::vector<uint8_t> summary;
        Words sent;
    };
    // Each early row leaves the weaker choices in place to show which one wins: the explicit map
    // over the guild id, that over the reset flag, that over the map parameter, and that over the
    // summary. 877 stands for no map, and a null guild id behaves like a zero one. Maps 21 and 43
    // both have type 21 (43 % 22 = 21), so they end at map 0, as do the rows with no usable
    // summary.
    const Case cases[] = {
        {"explicit map", 12, guild, 1, 30, PackedSummary(0x51, 40), {185, 12, kTerritoryNone, 0, kLanguageNone, 0}},
        {"guild id with the choice", 877, guild, 1, 30, PackedSummary(0x51, 40), Msg184(0x10, 0)},
        {"flag 27", 877, noGuild, 1, 30, PackedSummary(0x51, 40), {185, 0, kTerritoryNone, 0, kLanguageNone, 0}},
        {"value 54", 877, noGuild, 0, 30, PackedSummary(0x51, 40), {185, 30, kTerritoryNone, 0, kLanguageNone, 0}},
        {"value 54 of 877 is ignored", 877, noGuild, 0, 877, PackedSummary(0x51, 40), Msg184(0x51, 0)},
        {"summary's guild hall", 877, nullptr, 0, 0, PackedSummary(0x51, 40), Msg184(0x51, 0)},
        {"summary's map of type 21", 877, noGuild, 0, 0, PackedSummary(0, 21),
         {185, 0, kTerritoryNone, 0, kLanguageNone, 0}},
        {"explicit map of type 21", 43, noGuild, 0, 0, {}, {185, 0, kTerritoryNone, 0, kLanguageNone, 0}},
        {"summary's map out of range", 877, noGuild, 0, 0, PackedSummary(0, 900),
         {185, 0, kTerritoryNone, 0, kLanguageNone, 0}},
        {"unreadable summary", 877, noGuild, 0, 0, {9, 9, 9}, {185, 0, kTerritoryNone, 0, kLanguageNone, 0}},
        {"no summary", 877, noGuild, 0, 0, {}, {185, 0, kTerritoryNone, 0, kLanguageNone, 0}},
    };
    for (const Case& c : cases) {
        // Both parameters keep their values between calls, so every row sets both, including those
        // that want them at zero.
        ParamSetFlag(UI_PARAM_FLAG_RESET_MAP, c.resetFlag);
        ParamSetValue(UI_PARAM_VALUE_MAP, c.valueMap);
        UiGameEnterWorld(0, c.explicitMap, c.guildId, 4, (unsigned)c.summary.size(),
                         c.summary.empty() ? nullptr : c.summary.data());
        // Compares with a list of one message, so a second order sent by the same call would fail
        // the row too.
        EXPECT_EQ(Sent(), std::vector<Words>{c.sent}) << c.name;
    }
}

// A summary naming a map in the open world (an 8-byte summary names map
// 0): the map goes out, in the preferred district where that shares a
// region with the home territory, else in the current one.
TEST_F(QvUiGameTravel, EnteringTheWorldFromTheSummarysMap) {
    struct Case {
        std::vector<uint8_t> summary;
        unsigned mapId;
    };
    const Case cases[] = {{PackedSummary(0, 40), 40}, {{1, 2, 3, 4, 5, 6, 7, 8}, 0}};
    for (const Case& c : cases) {
        UiGameEnterWorld(0, 877, nullptr, 1, (unsigned)c.summary.size(), c.summary.data());
        unsigned territory = 0, language = 0;
        // The expected district is worked out from the preferences and home territory in force,
        // not written down, so the test holds whichever branch they select.
        UiGetPreferredDistrict(c.mapId, &territory, &language);
        const bool preferred = DistrictRegionMatches(GcGetHomeTerritory(), territory);
        const Words expected = {185, c.mapId, preferred ? territory & 0xFF : kTerritoryNone, 0,
                                preferred ? language & 0xFF : kLanguageNone, 0};
        EXPECT_EQ(Sent(), std::vector<Words>{expected}) << c.mapId;
        EXPECT_EQ(UiGameGetReportedSummary()->mapId, c.mapId);
    }
    // Still the summary of the last case: its first four bytes, 1, 2, 3, 4, read lowest byte
    // first, give 0x04030201.
    EXPECT_EQ(UiGameGetReportedSummary()->appearance, 0x04030201u);
}

// Away from a game server the order goes to the mission client, with the
// Game frame waiting in a network-wait box and its screens disabled until
// the mission client's answer; a map of no game type has nowhere to go and
// ends the wait at once.
class QvUiGameTravelWait : public ScreenTest {};

TEST_F(QvUiGameTravelWait, AnOrderTakenWaitsAndAMapOfNoGameTypeEndsTheWait) {
    unsigned game = Create("game", FrameDefProc, {0, 0, 400, 300});
    unsigned screens[3];
    // The screens are created under the child ids of the Game frame's own screens, which is how
    // UiGameTravel can find them beneath this plain frame.
    const unsigned ids[3] = {UI_GAME_CHILD_CHAR_CREATE, UI_GAME_CHILD_PREGAME, UI_GAME_CHILD_GAME_VIEW};
    for (unsigned i = 0; i < 3; ++i)
        screens[i] = Create("screen", FrameDefProc, {0, 0, 10, 10}, 0, nullptr, game, ids[i]);
    // Not connected, so the orders take the mission client's path and not the game connection.
    MissionCliGetContext()->playerFlags = 0;
    // Finds the first mission that has no game type for either value of the second argument.
    // MISSIONS doubles as "not found yet", and the assertion below stops the test if the tables
    // hold no such mission.
    unsigned noType = MISSIONS;
    for (unsigned m = 0; m < MISSIONS && noType == MISSIONS; ++m)
        if (MissionCliGetGameType(m, 0) == GAME_TYPES && MissionCliGetGameType(m, 1) == GAME_TYPES)
            noType = m;
    ASSERT_LT(noType, (unsigned)MISSIONS);
    AssertCapture noLoginServer;    // as above
    struct Case {
        UiGameTravelRequest request;
        bool waits;
    };
    const Case cases[] = {{Request(UI_TRAVEL_GUILD_HALL, 877, 0xFFFFFFFD, 0, 0xFFFFFFFF, 1), true},
                          {Request(UI_TRAVEL_NO_PLACE, 877, 0xFFFFFFFD, 0, 0xFFFFFFFF, 0), true},
                          {Request(UI_TRAVEL_MAP, noType, 2, 3, 4, 0), false}};
    for (const Case& c : cases) {
        UiGameTravel(game, &c.request, 0);
        Step();
        EXPECT_EQ(c.waits, FrameGetChild(game, UI_GAME_CHILD_PLAY_WAIT) != 0) << c.request.kind;
        for (unsigned screen : screens)
            EXPECT_EQ(!c.waits, FrameIsEnabled(screen)) << c.request.kind;
        EXPECT_EQ(UiGameGetLastTravel()->kind, c.request.kind);
        // Returns the frame to its starting state. A wait box or disabled screen left by one row
        // would otherwise be taken for the result of the next, and the last row expects neither.
        if (unsigned wait = FrameGetChild(game, UI_GAME_CHILD_PLAY_WAIT))
            FrameDestroy(wait);
        for (unsigned screen : screens)
            FrameEnable(screen, 1);
    }
    for (const AssertCapture::Entry& e : noLoginServer.entries())
        EXPECT_NE(std::string::npos, e.expression.find("'dns'")) << e.expression;
    FrameDestroy(game);
    Step();
}
