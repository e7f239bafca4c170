// The development realm's game road in one run, over real connections: the
// development login server (testdevaccount.h) answers the client API's
// request for a game server with the development game server's address
// (testdevgame.h); that server sends the map information once the
// connection is encrypted, the map's manifest after the client's ready
// message, the entry into the development map once the client has fetched
// it from the file server holding the development data set, and the world
// (the character, the other named player, the skill bar, control) after
// the entry.  The map load itself is played by a frame
// of the test's, as the game frame's handler would.  The map has ground:
// terrain of its hills with its ground texture (a dependency the map's
// download fetched), and a path plane to walk on from the spawn point.
//
// Runs in a process of its own: shutting the client API down takes the
// game protocol's message definitions with it.
#include <gtest/gtest.h>
#include <winsock2.h>
#include <windows.h>

#include <math.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/rtl/param.h"
#include "engine/agent/agent.h"
#include "engine/frame/frame.h"
#include "engine/frame/framereg.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapquery.h"
#include "engine/map/terrain/terrain.h"
#include "engine/model/zmet/zmet.h"
#include "net/filecli/fcapi.h"
#include "net/filecli/fcdep.h"
#include "net/filecli/fcsrv.h"
#include "net/gamelib/gcapi.h"
#include "qv/const/constmanifest.h"
#include "qv/download/dnapi.h"
#include "qv/char/cli/charcliattrib.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/char/cli/charcliskill.h"
#include "qv/const/constmission.h"
#include "qv/composite/composite.h"
#include "qv/const/constskill.h"
#include "qv/const/consttext.h"
#include "qv/item/cli/itemcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/map/gmmapctllocationtag.h"
#include "qv/ui/game/map/gmmaphelpers.h"
#include "qv/ui/game/map/gmmapworld.h"
#include "qv/ui/game/map/gmmapview.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictlprogress.h"
#include "support/testdevaccount.h"
#include "support/testdevdata.h"
#include "support/testdevgame.h"
#include "support/testdevstage.h"
#include "support/testfilesrv.h"
#include "support/testmdlwriter.h"
#include "support/testsupport.h"
#include "tests/engine/frame/frametest.h"
#include "tests/net/gamelib/loginfixture.h"

namespace {

class DISABLED_QvDevGameRoadBody : public QvLoginFixture {
protected:
    static void SetUpTestSuite() {
        // The ready message reads the language preferences: their defaults
        // are enough, without the machine profile.
        ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 1);
        PrefInitialize();
    }
    void SetUp() override {
        QvLoginFixture::SetUp();
        m_serverPort = m_game.Port();       // the game connections' port

        // The file server holds the development data set (the map among it).
        unsigned port1 = 0, port2 = 0;
        TestFilePortPair(&port1, &port2);
        FcSrvSetPorts(port1, port2);
        m_files = new TestFileServer(2, {port1, port2});
        const TestDevDataSet set = TestDevDataBuild(TestUiDataBuild());
        ASSERT_FALSE(set.files.empty());
        TestDevDataServe(m_files, set, {});
        for (unsigned i = 0; i < FCSRV_HOSTS; ++i)
            FcSrvSetHostName(i, i ? L"" : m_files->Name(false).c_str());
        ASSERT_TRUE(m_archive.available());
        DownloadEnable(true);
        DownloadSetGameState(0);
        FileCliStart(m_archive.handle(), 0);
        m_fileClient = true;

        // The game frame's part: hears the road and loads the map it is given.
        m_root = FrameCreateRoot();
        m_script.name = "DevGame";
        m_script.logBroadcasts = false;
        m_script.handler = [this](const FrameMsgHdr* hdr, uintptr_t, uintptr_t param2, int*) {
            if (hdr->msgId == MISSION_UI_MAP_LOAD && param2) {
                const MissionMapLoadRecord* record = (const MissionMapLoadRecord*)param2;
                m_loadedPath = record->path;
                m_loadedMission = record->mission;
                m_loadedAt[0] = record->x;
                m_loadedAt[1] = record->y;
                *record->loaded = MapLoad(record->path, 0, nullptr, nullptr) ? 1 : 0;
                // The agents' world is the map's, as the game frame sets it.
                MapRect rect;
                MapGetRect(&rect);
                AgentSetWorldDims(AgentRect{rect.x0, rect.y0, rect.x1, rect.y1});
            }
            return true;
        };
        const unsigned frame = FrameCreate(m_root, 0, 0, TestProc, &m_script, nullptr);
        FrameRegisterMessage(frame, MISSION_UI_MAP_LOAD);

        // The development login server, sending the client to the game server.
        m_account.gamePort = (uint16_t)m_game.Port();
        m_account.roster = m_roster;
        m_portal.reset(new TestPortalServer(m_account));
        TestDevAccountServe(m_server.get(), m_portal.get(), m_account);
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
        m_portal.reset();
        delete m_files;
        for (unsigned i = 0; i < FCSRV_HOSTS; ++i)
            FcSrvSetHostName(i, nullptr);
        FcSrvSetPorts(FCSRV_PORT_DEFAULT, FCSRV_PORT_ALTERNATE);
    }
    template <class Cond>
    bool Run(Cond cond) {
        return RunUntil([&] {
            uint32_t bytes = 0;
            DownloadGetProgress(&bytes);
            return cond();
        }, 30000);
    }
    std::string Log() {
        LogSaw(L"");
        std::string text;
        for (const std::wstring& line : m_lines)
            text += std::string(line.begin(), line.end()) + "\n";
        return text;
    }

    static TestDevGameWorld SharedWorld(std::shared_ptr<TestDevRoster> roster) {
        TestDevGameWorld world;
        world.roster = std::move(roster);
        return world;
    }

    // The account's list, which both servers share as a realm's do.
    std::shared_ptr<TestDevRoster> m_roster = std::make_shared<TestDevRoster>();
    TestDevAccount m_account;
    std::unique_ptr<TestPortalServer> m_portal;
    TestDevGameServer m_game{SharedWorld(m_roster)};
    TestFileServer* m_files = nullptr;
    bool m_fileClient = false;
    unsigned m_root = 0;
    FrameScript m_script;
    std::wstring m_loadedPath;
    unsigned m_loadedMission = 0;
    float m_loadedAt[2] = {-1, -1};
};

std::wstring DevGameMapPath() {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(TEST_DEV_MAP_FILE, path);
    return path;
}

}  // namespace

TEST_F(DISABLED_QvDevGameRoadBody, PlayReachesTheDevelopmentMapAndItsWorld) {
    // A travel to no place in particular: the login server names the map's
    // game server (the plain transfer, game type 11, is the creation's).
    MissionCliRedirect(1, 0, GC_TERRITORY_CURRENT, 0, 0xFFFFFFFFu);
    // The login server named the game server; the game server spoke first.
    ASSERT_TRUE(Run([&] { return m_server->Has(41) || m_server->Has(37); })) << Log();
    ASSERT_TRUE(Run([&] { return m_game.Server().Has(153); })) << "no map information: " << Log();
    EXPECT_EQ((unsigned)TEST_DEV_MISSION, MissionCliGetMissionId());
    EXPECT_EQ((int)TEST_DEV_DISTRICT, MissionCliGetDistrictNumber());
    // The map's file comes from the file server; the entry follows.
    ASSERT_TRUE(Run([&] { return m_game.Server().Has(143); })) << "map files not fetched: " << Log();
    EXPECT_TRUE(ArchiveFileExists(m_archive.handle(), TEST_DEV_MAP_FILE, 0));
    ASSERT_TRUE(Run([&] { return !m_loadedPath.empty(); })) << "no map load: " << Log();
    EXPECT_EQ(DevGameMapPath(), m_loadedPath);
    EXPECT_EQ((unsigned)TEST_DEV_MISSION, m_loadedMission);
    EXPECT_EQ(0.0f, m_loadedAt[0]);
    EXPECT_EQ(0.0f, m_loadedAt[1]);
    EXPECT_TRUE(MapIsCreated());
    // The ground: the terrain answers at the spawn point with the height of
    // its tile vertex (32, 32), its one tile texture is the ground texture
    // (not the solid white put in for a file that is missing), and the
    // other player is a straight walk away on path data in step with the
    // stored checksum.
    ASSERT_NE(nullptr, MapGetCurrent());
    ITerrain* terrain = MapGetCurrent()->terrain;
    ASSERT_NE(nullptr, terrain);
    const MathCircle spawn = {TEST_DEV_SPAWN_X, TEST_DEV_SPAWN_Y, 1.0f};
    float altitude = 0;
    MathVec3 normal = {0, 0, 0};
    EXPECT_TRUE(TerrainQueryAltitude(terrain, &spawn, &altitude, &normal));
    EXPECT_NEAR(TestDevDataGroundHeight(32, 32), altitude, 1.0f);
    EXPECT_LT(normal.z, -0.9f);
    uint32_t tileCount = 0;
    const uint16_t* colours = TerrainGetTileColors(terrain, &tileCount);
    ASSERT_EQ(1u, tileCount);
    EXPECT_NE(0xFFFFu, colours[0]) << "the ground texture did not load: " << Log();
    const MapPoint from = {TEST_DEV_SPAWN_X, TEST_DEV_SPAWN_Y, 0}, to = {TEST_DEV_OTHER_X, TEST_DEV_OTHER_Y, 0};
    EXPECT_TRUE(MapIsPointPathable(&from));
    EXPECT_TRUE(MapPathIsDataInSync());
    EXPECT_NEAR(hypotf(TEST_DEV_OTHER_X - TEST_DEV_SPAWN_X, TEST_DEV_OTHER_Y - TEST_DEV_SPAWN_Y),
                MapFindPath(&from, &to, 2000.0f, false), 1.0f);
    EXPECT_STREQ(L"Aria Vell", MissionCliGetPlayerText());
    EXPECT_FALSE(m_game.Server().Has(147));
    // The world after the entry: both players with their agents, the
    // character's skill bar and control of it.
    EXPECT_EQ(1u, m_game.WorldsSent());
    ASSERT_TRUE(Run([&] { return CharCliGetContext()->playerControlledChar != nullptr; })) << Log();
    EXPECT_EQ((uint32_t)TEST_DEV_AGENT, CharCliGetContext()->playerControlledChar->m_agent);
    EXPECT_EQ((uint32_t)TEST_DEV_AGENT, CharCliGetPlayerAgentId(TEST_DEV_PLAYER_ID));
    // The attribute state came before control, as the game view needs it.
    EXPECT_TRUE(AttribHasState(TEST_DEV_AGENT));
    EXPECT_EQ((uint32_t)TEST_DEV_OTHER_AGENT, CharCliGetPlayerAgentId(TEST_DEV_OTHER_PLAYER_ID));
    EXPECT_STREQ(L"Tamsin Greave", CharCliGetPlayerAltName(TEST_DEV_OTHER_PLAYER_ID));
    // The opened maps are shown on the world map, each tag with art of
    // its own (no fallback square), in the development mission's world.
    ASSERT_TRUE(Run([&] {
        return GmMapGetMissionAccess(TestDevGameOpenedMaps().back(), nullptr) & GM_MAP_ACCESS_SHOW;
    })) << "the opened maps did not arrive: " << Log();
    for (uint32_t mission : TestDevGameOpenedMaps()) {
        EXPECT_TRUE(GmMapWorldTagWanted(mission, false, false)) << "mission " << mission;
        EXPECT_EQ(ConstMissionGet(TEST_DEV_MISSION)->world, ConstMissionGet(mission)->world) << "mission " << mission;
        TArray<GmMapImageToken> set;
        GmMapTagBuildImageSet(mission, false, false, &set);
        EXPECT_NE(0u, set.Count()) << "mission " << mission;
        for (const GmMapImageToken& token : set)
            EXPECT_EQ((uint32_t)IMAGE_TOKEN_TYPE_LIST_IMAGE, token.imageTokenType) << "mission " << mission;
    }
    const std::vector<uint32_t> skills = TestDevDataSkills();
    for (unsigned slot = 0; slot < 8; ++slot) {
        uint32_t skill = 0, copy = 0;
        CharCliGetSkillBarSlot(TEST_DEV_AGENT, slot, &skill, &copy);
        EXPECT_EQ(skills[slot], skill) << "slot " << slot;
    }
    // The character's equipment: each piece defined with the model the data
    // set holds (the hauberk by its composite id), lying in the equipment
    // bag at its slot and worn by the character's agent in that slot.
    struct {
        uint32_t item, type, fileId, flags;
        unsigned slot;
    } worn[] = {
        {TEST_DEV_EQUIP_GLAIVE, 36, TEST_DEV_FIGURE_GLAIVE, 0, 0},
        {TEST_DEV_EQUIP_SHIELD, 24, TEST_DEV_FIGURE_SHIELD, 0, 1},
        {TEST_DEV_EQUIP_HAUBERK, 7, TestDevFigureHauberkId(), ITEM_FLAG_COMPOSITE, 2},
    };
    ASSERT_TRUE(Run([&] { return CharCliGetCharProperty(TEST_DEV_AGENT, 2) != 0; })) << "not dressed: " << Log();
    const TestUiFiles figures = TestDevFigureFiles();
    for (const auto& w : worn) {
        SCOPED_TRACE(testing::Message() << "item " << w.item);
        ASSERT_TRUE(ItemCliValidate(w.item));
        const ItemCliData& data = ItemCliGetData(w.item);
        EXPECT_EQ(w.type, (uint32_t)data.type);
        EXPECT_EQ(w.fileId, data.fileId);
        EXPECT_EQ(w.flags, data.flags & ITEM_FLAG_COMPOSITE);
        EXPECT_EQ(w.slot, ItemCliGetTypeEquipSlot(data.type));
        EXPECT_EQ(w.item, ItemCliGetEquippedItem(TEST_DEV_INVENTORY, w.slot, nullptr));
        EXPECT_EQ(w.item, CharCliGetCharProperty(TEST_DEV_AGENT, w.slot));
        // A linked model is fetched on the item's word.
        if (!w.flags) {
            EXPECT_TRUE(figures.count(w.fileId));
            EXPECT_TRUE(Run([&] { return ArchiveFileExists(m_archive.handle(), w.fileId, 0); }))
                << "model not fetched: " << Log();
        }
    }
    // The hauberk's composite entry: an item composite of the character's
    // profession (the composites refuse one of another) naming geometry of
    // the data set for both sexes.
    const std::vector<uint8_t>& composites = figures.at(COMPOSITE_DATA_FILE_ID);
    ASSERT_TRUE(CompositeParseData(composites.data(), (unsigned)composites.size()));
    EXPECT_TRUE(CompositeIsItemComposite(TestDevFigureHauberkId()));
    EXPECT_TRUE(CompositeTestDataEntry(TestDevFigureHauberkId(), TEST_DEV_PROFESSION, 15));
    const CompositeDataEntry* entry = CompositeDataGetEntry(TestDevFigureHauberkId());
    ASSERT_NE(nullptr, entry);
    for (unsigned sex = 0; sex < 2; ++sex)
        EXPECT_TRUE(figures.count(entry->file[sex ? 5 : 0])) << "sex " << sex;
    CompositeParseData(nullptr, 0);
}

// A character renamed at character select arrives in the game under its
// new name: the login server's list reaches the game server, which finds
// the character by the id the client names.
TEST_F(DISABLED_QvDevGameRoadBody, RenamedCharacterArrivesUnderItsNewName) {
    GcRenameCharacter(L"Aria Vell", L"Aria Stormvale");
    ASSERT_TRUE(Run([&] { return HasCode(GC_CODE_CHAR_RENAME); })) << Log();
    GcCharRenameResult renamed;
    memcpy(&renamed, CodesOf(GC_CODE_CHAR_RENAME)[0].data.data(), sizeof(renamed));
    ASSERT_EQ(0u, renamed.error);
    // Play: the login server names the character's id, which the game
    // frame hands the mission client (and its connection names it to the
    // game server); the name shown is the one the map entry brings.
    GcCharacterRequest11(L"Aria Stormvale");
    ASSERT_TRUE(Run([&] { return HasCode(GC_CODE_CHAR_SELECT); })) << Log();
    GcCharSelectResult selected;
    memcpy(&selected, CodesOf(GC_CODE_CHAR_SELECT)[0].data.data(), sizeof(selected));
    ASSERT_EQ(0u, selected.error);
    MissionCliSetTransferInfo(selected.charId);
    MissionCliRedirect(1, 0, GC_TERRITORY_CURRENT, 0, 0xFFFFFFFFu);
    ASSERT_TRUE(Run([&] { return !m_loadedPath.empty(); })) << "no map load: " << Log();
    EXPECT_STREQ(L"Aria Stormvale", MissionCliGetPlayerText());
}

CHILD_SCENARIO(QvDevGameRoadRun) {
    (void)argc;
    (void)argv;
    ChildDismissCrashDialog();
    return ChildRunDisabledSuites("DISABLED_QvDevGameRoadBody.PlayReachesTheDevelopmentMapAndItsWorld");
}

CHILD_SCENARIO(QvDevGameRoadRenameRun) {
    (void)argc;
    (void)argv;
    ChildDismissCrashDialog();
    return ChildRunDisabledSuites("DISABLED_QvDevGameRoadBody.RenamedCharacterArrivesUnderItsNewName");
}

TEST(QvDevGameRoad, PlayReachesTheDevelopmentMapAndItsWorld) {
    ExpectChildSuitesPassed("QvDevGameRoadRun", "[  PASSED  ] 1 test");
}

TEST(QvDevGameRoad, RenamedCharacterArrivesUnderItsNewName) {
    ExpectChildSuitesPassed("QvDevGameRoadRenameRun", "[  PASSED  ] 1 test");
}

namespace {

// The text of string id in the set's string files of language 0: the
// record's raw UTF-16 payload, walked from the file's first record; empty
// when the file or record is not there or is packed.
std::wstring DevStringText(const TestUiFiles& files, unsigned id) {
    const auto file = files.find(ConstTextGetFileIdNumber(0, id / 1024));
    if (file == files.end())
        return std::wstring();
    const std::vector<uint8_t>& d = file->second;
    size_t at = 0;
    for (unsigned index = 0; at + 6 <= d.size(); ++index) {
        const unsigned bytes = d[at] | d[at + 1] << 8;
        if (bytes < 6 || at + bytes > d.size())
            return std::wstring();
        if (index == id % 1024) {
            if (d[at + 4] != 16 || d[at + 2] || d[at + 3])
                return std::wstring();
            std::wstring text;
            for (size_t k = at + 6; k + 1 < at + bytes; k += 2)
                text += (wchar_t)(d[k] | d[k + 1] << 8);
            return text;
        }
        at += bytes;
    }
    return std::wstring();
}

}  // namespace

// The set's string files name the development character's skills and the
// development missions (among them every map the character has opened) at
// the constant tables' text ids, in string files every language registers.
TEST(QvDevGameRoad, DataSetNamesTheSkillsAndMissions) {
    const TestUiFiles files = TestUiDataBuild();
    const std::vector<uint32_t> missions = TestDevDataMissions();
    for (uint32_t mission : TestDevGameOpenedMaps())
        EXPECT_NE(missions.end(), std::find(missions.begin(), missions.end(), mission)) << "mission " << mission;
    EXPECT_NE(missions.end(), std::find(missions.begin(), missions.end(), (uint32_t)TEST_DEV_MISSION));
    for (uint32_t skill : TestDevDataSkills()) {
        const ConstSkill* record = ConstSkillGet(skill);
        const std::wstring id = std::to_wstring(skill);
        EXPECT_EQ(L"Skill " + id, DevStringText(files, record->nameTextId));
        EXPECT_EQ(L"Skill " + id + L", in short.", DevStringText(files, record->conciseTextId));
        EXPECT_EQ(L"What skill " + id + L" does.", DevStringText(files, record->descriptionTextId));
    }
    for (uint32_t mission : missions) {
        const ConstMission* record = ConstMissionGet(mission);
        const std::wstring id = std::to_wstring(mission);
        EXPECT_EQ(L"Mission " + id, DevStringText(files, record->nameTextId));
        EXPECT_EQ(L"Where mission " + id + L" leads.", DevStringText(files, record->descriptionTextId));
    }
    // Without the game texts the ids read as the rest of their file.
    TestUiDataOptions plain;
    plain.gameTexts = false;
    EXPECT_NE(L"Skill " + std::to_wstring(TestDevDataSkills()[0]),
              DevStringText(TestUiDataBuild(plain), ConstSkillGet(TestDevDataSkills()[0])->nameTextId));
}

// The file client resolves a file's needs by base id and refuses a table
// with a base id twice: every file has an id of its own and a base id of
// its own at or below it, and every base id a record needs is one of the
// set's; the map needs its ground texture, sky ramp and props.
TEST(QvDevGameRoad, DataSetIdsApartAndNeedsPresent) {
    const TestDevDataSet set = TestDevDataBuild(TestUiDataBuild());
    ASSERT_FALSE(set.files.empty());
    std::set<uint32_t> fileIds, baseIds;
    for (const TestDevFile& f : set.files) {
        EXPECT_LE(f.baseId, f.fileId) << std::hex << f.fileId;
        EXPECT_TRUE(fileIds.insert(f.fileId).second) << std::hex << f.fileId;
        EXPECT_TRUE(baseIds.insert(f.baseId).second) << std::hex << f.baseId;
    }
    bool mapSeen = false;
    for (const TestDevFile& f : set.files) {
        mapSeen = mapSeen || (f.fileId == TEST_DEV_MAP_FILE &&
                              f.deps == std::vector<uint32_t>{TEST_DEV_GROUND_BASE, TEST_DEV_SKY_FILE,
                                                              TEST_DEV_PROP_MODEL, TEST_DEV_PROP_SHAFT_TEXTURE,
                                                              TEST_DEV_PROP_CAP_TEXTURE});
        for (uint32_t need : f.deps)
            EXPECT_EQ(1u, baseIds.count(need)) << std::hex << f.fileId << " needs " << need;
    }
    EXPECT_TRUE(mapSeen);
}

// An id names one file's data or nothing: every file is stored under its
// own id as its base (the map and its ground under the base ids their
// manifest names, one below their own), so an id the set lacks reads as
// missing rather than as another file's bytes.  The start-up download,
// resolved by the file client's own table, fetches every other file of the
// set; a start-up id the set lacks resolves to nothing.  The game view's
// art with start-up ids (pointer, target ring, party icon, skill
// statistics) is in the set as its own files.
TEST(QvDevGameRoad, EachIdNamesItsOwnFileOrNothing) {
    const TestDevDataSet set = TestDevDataBuild(TestUiDataBuild());
    ASSERT_FALSE(set.files.empty());
    std::set<uint32_t> fileIds, named;
    for (const TestDevFile& f : set.files) {
        fileIds.insert(f.fileId);
        named.insert(f.baseId);
        if (f.fileId == TEST_DEV_MAP_FILE || f.fileId == TEST_DEV_GROUND_FILE)
            EXPECT_EQ(f.fileId - 1, f.baseId) << std::hex << f.fileId;
        else
            EXPECT_EQ(f.fileId, f.baseId) << std::hex << f.fileId;
    }
    for (uint32_t base : {(uint32_t)TEST_DEV_MAP_BASE, (uint32_t)TEST_DEV_GROUND_BASE})
        EXPECT_EQ(0u, fileIds.count(base)) << std::hex << base;
    for (uint32_t art : {8957u, 9089u, 9125u, 9131u})
        EXPECT_EQ(1u, fileIds.count(art)) << art;

    unsigned count = 0;
    const uint32_t* manifest = ConstManifestGet(CONST_MANIFEST_STARTUP, &count);
    FcDepClear();
    ASSERT_EQ((unsigned)FCDEP_OK, FcDepLoad((unsigned)set.depTable.size(),
                                           reinterpret_cast<const uint32_t*>(set.depTable.data())));
    TArray<FcDepPair> pairs;
    uint32_t absent = 0;
    for (unsigned i = 0; i < count; ++i) {
        pairs.Add(FcDepPair{0, manifest[i]});
        if (!absent && !fileIds.count(manifest[i]))
            absent = manifest[i];
    }
    FcDepScratch* scratch = nullptr;
    EXPECT_TRUE(FcDepResolve(&pairs, &scratch, false));
    std::set<uint32_t> fetched;
    for (const FcDepPair& p : pairs)
        fetched.insert(p.fileId);
    std::set<uint32_t> startup = fileIds;
    for (const TestDevFile& f : TestDevDataMapFiles())
        startup.erase(f.fileId);
    EXPECT_EQ(startup, fetched);
    ASSERT_NE(0u, absent);
    TArray<FcDepPair> missing;
    missing.Add(FcDepPair{0, absent});
    FcDepResolve(&missing, &scratch, false);
    EXPECT_EQ(0u, missing.Count()) << std::hex << absent;
    FcDepFree(scratch);
    FcDepClear();
}

// The heads-up art the game view draws from the set: the health and energy
// bars' looks (the skins the status bar sends: 5 health, 3 energy) fill
// their columns 0-4 in their colour under a lighter top row and are clear
// past them; the quest marker's halves (its place mark and its rim pointer)
// are gold with a dark edge inside a clear ground, neither a plain square.
// The model effects file has a key for each texture effect the road makes
// (3 the spent body, 5 hover, 8 hit flash, 10 the tint) and for each set of
// them, the tint's with flag 0x1 (the texture parameter's colour laid on).
TEST(QvDevGameRoad, DataSetHoldsTheHeadsUpLooksAndEffects) {
    const TestDevDataSet set = TestDevDataBuild(TestUiDataBuild());
    auto find = [&set](uint32_t id) -> const std::vector<uint8_t>* {
        for (const TestDevFile& f : set.files)
            if (f.fileId == id)
                return &f.data;
        return nullptr;
    };
    // A texel of a true-colour picture written top row first, ARGB.
    auto texel = [](const std::vector<uint8_t>& tga, unsigned x, unsigned y) {
        const unsigned w = tga[12] | tga[13] << 8;
        const size_t at = 18 + 4 * ((size_t)y * w + x);
        return (uint32_t)tga[at + 3] << 24 | tga[at + 2] << 16 | tga[at + 1] << 8 | tga[at];
    };
    const struct {
        uint32_t id;
        unsigned x, y;
        uint32_t argb;
        bool lighter;       // an opaque colour lighter than argb's
    } texels[] = {
        {UI_ART_PROGRESS_STAT_FILL_FIRST + 5, 2, 8, TEST_DEV_HEALTH_FILL, false},
        {UI_ART_PROGRESS_STAT_FILL_FIRST + 5, 2, 0, TEST_DEV_HEALTH_FILL, true},
        {UI_ART_PROGRESS_STAT_FILL_FIRST + 5, 10, 8, 0, false},
        {UI_ART_PROGRESS_STAT_FILL_FIRST + 3, 4, 15, TEST_DEV_ENERGY_FILL, false},
        {UI_ART_PROGRESS_STAT_FILL_FIRST + 3, 4, 1, TEST_DEV_ENERGY_FILL, true},
        {UI_ART_PROGRESS_STAT_FILL_FIRST + 3, 5, 8, 0, false},
        {MAP_VIEW_FILE_MARKERS, 16, 16, TEST_DEV_QUEST_FILL, false},
        {MAP_VIEW_FILE_MARKERS, 16, 3, TEST_DEV_QUEST_EDGE, false},
        {MAP_VIEW_FILE_MARKERS, 1, 1, 0, false},
        {MAP_VIEW_FILE_MARKERS, 48, 16, TEST_DEV_QUEST_FILL, false},
        {MAP_VIEW_FILE_MARKERS, 48, 2, TEST_DEV_QUEST_EDGE, false},
        {MAP_VIEW_FILE_MARKERS, 33, 2, 0, false},
    };
    for (const auto& c : texels) {
        const std::vector<uint8_t>* tga = find(c.id);
        ASSERT_NE(nullptr, tga) << c.id;
        const uint32_t got = texel(*tga, c.x, c.y);
        if (c.lighter)
            EXPECT_TRUE(got >> 24 == 0xFF && (got & 0xFF) > (c.argb & 0xFF) &&
                        (got >> 8 & 0xFF) > (c.argb >> 8 & 0xFF) && (got >> 16 & 0xFF) > (c.argb >> 16 & 0xFF))
                << c.id << " at " << c.x << ", " << c.y << ": " << std::hex << got;
        else
            EXPECT_EQ(c.argb, got) << c.id << " at " << c.x << ", " << c.y;
    }

    const std::vector<uint8_t>* bytes = find(UI_MODEL_EFFECTS_FILE);
    ASSERT_NE(nullptr, bytes);
    TempDir dir;
    const std::wstring path = dir.file(L"fx.zmet");
    ASSERT_TRUE(TestMdlPutDisk(path, *bytes));
    TArray<uint8_t> data;
    ModelEffectsHeader* header = nullptr;
    ASSERT_TRUE(ModelEffectsReadFile(path.c_str(), &data, &header));
    std::map<uint32_t, uint32_t> flagsByKey;
    const uint8_t* keys = ModelEffectsRel(&header->relKeys);
    for (unsigned i = 0; i < header->keyCount; ++i) {
        const uint8_t* rec = ModelEffectsRel(ModelEffectsRel(&header->relLayered) + 4 * i);
        flagsByKey[ModelEffectsWord(keys + 4 * i)] = ModelEffectsWord(rec + MODEL_EFFECTS_RECORD_FLAGS);
        if (i)
            EXPECT_LT(ModelEffectsWord(keys + 4 * (i - 1)), ModelEffectsWord(keys + 4 * i)) << i;
    }
    const struct {
        uint32_t key, flags;
    } wanted[] = {{1, 0},       {3, 0},        {5, 0},        {8, 0},         {10, 1},        {0x0305, 0},
                  {0x0508, 0},  {0x030508, 0}, {0x030A, 1},   {0x050A, 1},    {0x080A, 1},    {0x05080A, 1},
                  {0x03050A, 1}, {0x03080A, 1}, {0x0308, 0},  {0x0305080A, 1}};
    for (const auto& w : wanted) {
        ASSERT_EQ(1u, flagsByKey.count(w.key)) << std::hex << w.key;
        EXPECT_EQ(w.flags, flagsByKey[w.key]) << std::hex << w.key;
    }
    EXPECT_EQ(sizeof(wanted) / sizeof(wanted[0]), flagsByKey.size());
}
