// The road into a map in one run, over real connections: the client API
// welcomed by the test login server asks it for a game server (code 29),
// joins the test game server (code 30), hears the map information (415)
// and answers with the ready message (153), fetches the map's files named
// by the manifest (414 / 412 / 413) from the test file server and
// acknowledges them (143), loads the map the entry message names (426,
// the game view's load played by a frame of the test's), and keeps the
// transfer record once the map is ready (404).  A map that does not load
// loses its file and the server hears of it (147).
//
// Each case runs in a process of its own: shutting the client API down
// takes the game protocol's message definitions with it (see
// uidistrict_test.cpp).
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/param.h"
#include "base/rtl/rtltime.h"
#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framereg.h"
#include "engine/map/map.h"
#include "engine/map/services/mschunk.h"
#include "net/filecli/fcapi.h"
#include "net/filecli/fcsrv.h"
#include "qv/const/constmission.h"
#include "qv/download/dnapi.h"
#include "qv/pref/prapi.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/mission/cli/missionmanifest.h"
#include "support/testfilesrv.h"
#include "support/testgamesrv.h"
#include "support/testmapwriter.h"
#include "tests/engine/frame/frametest.h"
#include "tests/net/gamelib/loginfixture.h"

void TestFailingAssertHook(const char* expression, const char* path, int line);

namespace {

const unsigned ROAD_DEP_FILE = 0x1003;
const unsigned ROAD_MAP_FILE = 0x4000;      // in the manifest
const unsigned ROAD_MAP_BASE = 0x4001;      // its base id: the id maps are opened by
const unsigned ROAD_MISSING_FILE = 0x5000;  // named by the server, never served
const uint32_t ROAD_JOIN_VALUE = 0x11111111;
const uint32_t ROAD_VALUE_2 = 0x22222222;
const uint32_t ROAD_PLAYER_ID = 42;

// A mission that may be rejoined from the transfer record (map types 2, 14
// and 18), so that the record is kept.
unsigned RoadMission() {
    for (unsigned m = 1; m < MISSIONS; ++m) {
        const unsigned type = ConstMissionGet(m)->type;
        if (type == 2 || type == 14 || type == 18)
            return m;
    }
    return MISSIONS;
}

std::wstring RoadMapPath(unsigned fileId) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    return path;
}

// The bytes of a manifest phase: the count, the first id, then steps of one
// byte (difference - 1).
std::vector<uint8_t> RoadManifest(const std::vector<uint32_t>& ids) {
    std::vector<uint8_t> out = {(uint8_t)ids.size(), (uint8_t)(ids.size() >> 8)};
    for (int i = 0; i < 4; ++i)
        out.push_back((uint8_t)(ids[0] >> (8 * i)));
    for (size_t i = 1; i < ids.size(); ++i)
        out.push_back((uint8_t)(ids[i] - ids[i - 1] - 1));
    return out;
}

std::vector<uint8_t> RoadWords(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> out;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            out.push_back((uint8_t)(w >> (8 * i)));
    return out;
}

class DISABLED_QvMissionMainRoadBody : public QvLoginFixture {
protected:
    static void SetUpTestSuite() {
        // The ready message reads the language preferences: their defaults
        // are enough, without the machine profile.
        ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 1);
        PrefInitialize();
    }
    void SetUp() override {
        QvLoginFixture::SetUp();
        m_mission = RoadMission();
        ASSERT_LT(m_mission, (unsigned)MISSIONS);
        m_serverPort = m_game.Port();

        // The file server: the dependency table and the map file as the
        // servers keep it (stripped), to be opened under its base id's
        // pseudo-path once the download has bloated it.
        unsigned port1 = 0, port2 = 0;
        TestFilePortPair(&port1, &port2);
        FcSrvSetPorts(port1, port2);
        m_files = new TestFileServer(2, {port1, port2});
        m_files->SetInfo(7, ROAD_DEP_FILE, 0x9001);
        m_files->Serve(ROAD_DEP_FILE, RoadWords({0, ROAD_MAP_BASE, ROAD_MAP_FILE, 0}));
        const std::wstring mapPath = RoadMapPath(ROAD_MAP_BASE);
        m_files->Serve(ROAD_MAP_BASE, TestMapFile::Minimal(MAP_STAGE_STRIP, mapPath.c_str()).Bytes());
        for (unsigned i = 0; i < FCSRV_HOSTS; ++i)
            FcSrvSetHostName(i, i ? L"" : m_files->Name(false).c_str());
        ASSERT_TRUE(m_archive.available());
        DownloadEnable(true);
        DownloadSetGameState(0);
        FileCliStart(m_archive.handle(), 0);
        m_fileClient = true;

        // The game view's part: a frame that hears the road's reports and
        // loads the map it is given.
        m_root = FrameCreateRoot();
        m_script.name = "Road";
        m_script.logBroadcasts = false;
        m_script.handler = [this](const FrameMsgHdr* hdr, uintptr_t, uintptr_t param2, int*) {
            m_heard.push_back(hdr->msgId);
            if (hdr->msgId == MISSION_UI_MAP_LOAD && param2) {
                const MissionMapLoadRecord* record = (const MissionMapLoadRecord*)param2;
                m_loadedPath = record->path;
                m_loadedMission = record->mission;
                TestLogLines log;
                const bool loaded = MapLoad(record->path, 0, nullptr, nullptr) && !log.Saw(L"failed to load");
                *record->loaded = loaded ? 1 : 0;
            }
            return true;
        };
        const unsigned frame = FrameCreate(m_root, 0, 0, TestProc, &m_script, nullptr);
        for (unsigned id : {0x1000010Fu, 0x10000110u, (unsigned)MISSION_UI_MAP_LOAD})
            FrameRegisterMessage(frame, id);

        // The login server's game-server answer: the join value, the
        // mission, the test game server's address, value 2.
        const uint32_t mission = m_mission;
        const uint32_t portWord = 2u | (uint32_t)htons((u_short)m_game.Port()) << 16;
        m_server->On(41, [mission, portWord](TestLoginServer& s, const TestLoginMsg& m) {
            s.SendWords({9, m.U32(4), ROAD_JOIN_VALUE, mission, portWord, 0x0100007F, 0, 0, 0, 0, ROAD_VALUE_2});
        });
        StartWelcomed();
        MissionCliStart();
    }
    void TearDown() override {
        MissionCliStop();
        MapClose();
        if (m_root) {
            FrameDestroy(m_root);
            FrameReleasePendingIds();
        }
        if (m_fileClient) {
            DownloadTrackReset();
            FileCliStop();
        }
        QvLoginFixture::TearDown();
        delete m_files;
        for (unsigned i = 0; i < FCSRV_HOSTS; ++i)
            FcSrvSetHostName(i, nullptr);
        FcSrvSetPorts(FCSRV_PORT_DEFAULT, FCSRV_PORT_ALTERNATE);
    }

    // Steps the client (its posted events, the download manager's progress)
    // until cond holds.
    template <class Cond>
    bool Run(Cond cond) {
        return RunUntil([&] {
            uint32_t bytes = 0;
            DownloadGetProgress(&bytes);
            return cond();
        }, 20000);
    }
    // The log so far, for a failure's message.
    std::string Log() {
        LogSaw(L"");
        std::string text;
        for (const std::wstring& line : m_lines)
            text += std::string(line.begin(), line.end()) + "\n";
        return text;
    }
    bool Heard(unsigned id) const {
        for (unsigned h : m_heard)
            if (h == id)
                return true;
        return false;
    }
    // The connection and the map information up to the ready message.
    void Connect() {
        MissionCliBeginTransfer(nullptr);
        // Connected on both sides: the server speaks only once it has the
        // client's key.
        ASSERT_TRUE(Run([&] { return MissionCliIsFlag2Set() != 0 && m_game.Encrypted() > 0; })) << "not connected";
        EXPECT_TRUE(Heard(0x1000010F));
        EXPECT_TRUE(Heard(0x10000110));
        MissionClientContext* c = MissionCliGetContext();
        EXPECT_EQ(ROAD_JOIN_VALUE, c->join.value);
        EXPECT_EQ(m_mission, c->join.mission);
        EXPECT_EQ(1u, c->join.rejoinable);
        EXPECT_EQ(ROAD_VALUE_2, c->join.value2);
        EXPECT_FALSE(m_game.Has(153));      // not before the map information
        m_game.Send(TestRecord(415).U32(ROAD_PLAYER_ID).U32(m_mission).U32(MISSION_MAP_OUTPOST).U32(3).U32(0)
                        .U32(0));
        ASSERT_TRUE(Run([&] { return m_game.Has(153); })) << Log();
        EXPECT_EQ(ROAD_PLAYER_ID, MissionCliGetPlayerId());
        EXPECT_EQ(m_mission, MissionCliGetMissionId());
        EXPECT_EQ(3, MissionCliGetDistrictNumber());
    }
    // The map entry message naming a map file.
    void Enter(unsigned fileId) {
        const uint64_t serverTime = TimeGetFileTime() + 10000000ull * 60;
        float x = 100.0f, y = -50.0f;
        uint32_t xBits, yBits;
        memcpy(&xBits, &x, 4);
        memcpy(&yBits, &y, 4);
        m_game.Send(TestRecord(426).U32(ROAD_PLAYER_ID).U32(m_mission).U32(MISSION_MAP_OUTPOST).U32(3).U32(0)
                        .U32(0).U32(fileId).U32(xBits).U32(yBits).U32(0).U32(64).U32(0).Text(20, L"Aria")
                        .Blob(8, &serverTime));
    }
    bool RecordWritten(MissionTransferRecord* record) {
        HFile file = FileOpenDefaultArchive(MISSION_TRANSFER_RECORD_FILE_ID, FILE_OPEN_READ, nullptr);
        if (!file)
            return false;
        unsigned bytes = 0;
        const void* data = FileReadLock(file, &bytes);
        bool valid = data && MissionTransferRecordUnpack(data, bytes, TimeGetMinutes(), record);
        if (data)
            FileReadRelease(file, data);
        HandleClose(file);
        return valid;
    }

    TestGameServer m_game;
    TestFileServer* m_files = nullptr;
    bool m_fileClient = false;
    unsigned m_mission = MISSIONS;
    unsigned m_root = 0;
    FrameScript m_script;
    std::vector<unsigned> m_heard;
    std::wstring m_loadedPath;
    unsigned m_loadedMission = 0;
};

}  // namespace

TEST_F(DISABLED_QvMissionMainRoadBody, FromTheGameServerRequestToTheMapAndItsTransferRecord) {
    ASSERT_NO_FATAL_FAILURE(Connect());

    // The manifest of the map being entered: its file comes from the file
    // server before the acknowledgement.
    const std::vector<uint8_t> files = RoadManifest({ROAD_MAP_FILE});
    m_game.Send(TestRecord(414).U32(1));
    m_game.Send(TestRecord(412).Var((unsigned)files.size(), 1024, files.data()));
    m_game.Send(TestRecord(414).U32(0));
    m_game.Send(TestRecord(413).U32(0).U32(m_mission).U32(7));
    ASSERT_TRUE(Run([&] { return m_game.Has(143); })) << Log();
    EXPECT_TRUE(ArchiveFileExists(m_archive.handle(), ROAD_MAP_FILE, 0));

    // The entry: the game view loads the map under its pseudo-path.
    Enter(ROAD_MAP_BASE);
    ASSERT_TRUE(Run([&] { return Heard(MISSION_UI_MAP_LOAD); }));
    EXPECT_EQ(RoadMapPath(ROAD_MAP_BASE), m_loadedPath);
    EXPECT_EQ(m_mission, m_loadedMission);
    EXPECT_TRUE(MapIsCreated());
    EXPECT_STREQ(L"Aria", MissionCliGetPlayerText());
    EXPECT_FALSE(m_game.Has(147));

    // Ready: the transfer record is written with the join it came by.
    m_game.Send(TestRecord(404));
    MissionTransferRecord record = {};
    ASSERT_TRUE(Run([&] { return RecordWritten(&record); }));
    EXPECT_EQ(ROAD_JOIN_VALUE, record.join.value);
    EXPECT_EQ(m_mission, record.join.mission);
    EXPECT_EQ(ROAD_VALUE_2, record.join.value2);
    EXPECT_EQ(0x7F, record.join.ticket[4]);
    EXPECT_TRUE(MissionCliGetContext()->flags & MISSION_FLAG_RECORD_KEPT);
    // Rewritten every 60 s while the player stays.
    ASSERT_TRUE(MissionCliDeleteTransferRecord());
    m_now += 59000;
    m_context.Step(m_now);
    EXPECT_FALSE(RecordWritten(&record));
    m_now += 2000;
    m_context.Step(m_now);
    EXPECT_TRUE(RecordWritten(&record));
}

TEST_F(DISABLED_QvMissionMainRoadBody, AMapThatDoesNotLoadIsReportedToTheServer) {
    ASSERT_NO_FATAL_FAILURE(Connect());
    Enter(ROAD_MISSING_FILE);
    ASSERT_TRUE(Run([&] { return m_game.Has(147); })) << Log();
    EXPECT_EQ(RoadMapPath(ROAD_MISSING_FILE), m_loadedPath);
    EXPECT_FALSE(m_game.Has(152));
}

// Each case above runs by GoogleTest in a child process of its own: the
// first one's shut-down unregisters the game protocol's tables.
CHILD_SCENARIO(QvMissionMainRoadRun) {
    (void)argc;
    (void)argv;
    ChildDismissCrashDialog();
    return ChildRunDisabledSuites("DISABLED_QvMissionMainRoadBody.FromTheGameServerRequest*");
}

CHILD_SCENARIO(QvMissionMainRoadFailedLoadRun) {
    (void)argc;
    (void)argv;
    ChildDismissCrashDialog();
    return ChildRunDisabledSuites("DISABLED_QvMissionMainRoadBody.AMapThatDoesNotLoad*");
}

TEST(QvMissionMainRoad, GameServerMapFilesMapAndTransferRecord) {
    ExpectChildSuitesPassed("QvMissionMainRoadRun", "[  PASSED  ] 1 test");
}

TEST(QvMissionMainRoad, AMapThatDoesNotLoadIsReported) {
    ExpectChildSuitesPassed("QvMissionMainRoadFailedLoadRun", "[  PASSED  ] 1 test");
}
