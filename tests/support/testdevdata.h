// The development data set: what a file server must hold for a whole start
// of the client on a developer's machine or in a test.
//
// Its content is the interface data a start reads (testuidata.h), the
// pre-game stage with its sound and music, and the character figures with
// the composite data naming them (testdevstage.h).  Each of those files
// keeps its archive file id, under which the start opens it, and that id
// is its base id too: no other id names its data, so an id the set lacks
// reads as missing.  The start-up download asks for the base ids of the
// start-up manifest; the set's files with such ids (art the game view opens
// by them) come that way, and the first of them names every other file of
// the set as a need, so the start fetches them all.  The dependency table
// (file id TEST_DEV_DEP_FILE) holds one record per file.
//
// For the game it holds the development map (TEST_DEV_MAP_FILE, the map
// file of the development mission by the constant tables' rule 0x30000 +
// mission), which is no start-up file: its base id is TEST_DEV_MAP_BASE,
// named by the map's manifest when the game server sends the client there
// (testdevgame.h); the map's ground texture (TEST_DEV_GROUND_FILE), which
// the map's record in the dependency table names, so that the map's
// download fetches it first; and the icons of the development character's
// skills.
//
// The development map (TestDevDataMapFile, Stripped like every map a file
// server keeps) covers -3072 .. 3072 on both axes: 64 x 64 terrain tiles of
// 96 units, tile vertex (i, j) at x = -3072 + 96 i, y = -3072 + 96 j.  Its
// ground is gentle hills (TestDevDataGroundHeight): with
//   k(i, j) = round(3 sin(2 pi i / 32) + 3 cos(2 pi j / 32))
// the vertex lies at z = -16 (8 + k), so between 32 and 224 units above
// height 0 (z grows downward; the default water at 0 stays under the
// ground), in steps of 16 (the Stripped altitude code is exact on those)
// and never more than one step between neighbouring vertices: every
// triangle is walkable.  The one tile texture is the ground texture, a
// 256 x 256 texel pattern: grass-green noise (a hash per texel picks one of
// four tones) on a checker of 64-texel squares of two slightly different
// greens, so that movement over the ground shows.  The path layer starts
// at the spots where the game server puts the two players (testdevgame.h),
// the whole ground is one walkable plane, and its stored checksum is the
// one the client's bloat of the map makes (the path data are in step).
//
// Its environment layer (TestDevDataEnvironment) is one map-wide record:
// a sky whose colour ramp (TEST_DEV_SKY_FILE, 16 x 64 texels) runs from
// TEST_DEV_SKY_ZENITH at the top row (the dome's crown) to
// TEST_DEV_SKY_HORIZON at the bottom row (its rim), no clouds, no upper
// layer and no sun sprite; the fog takes the horizon's colour (so the far
// ground melts into the sky) from 2000 to 6000 units, well past the
// ground under the camera; the light, the sun's angle (45 degrees) and
// the water are the client's defaults for a map without the layer.
//
// Its props are a ring of twelve standing stones (TEST_DEV_PROP_MODEL,
// testdevstage.h) TEST_DEV_PROP_RING units from the arrival point, one
// every 30 degrees from the +x axis, so some stand in view whichever way
// the camera looks; each stands on the lowest of the four ground vertices
// around its spot, sunk 16 units.  The map's record in the dependency
// table names the ramp, the stone model and its textures beside the
// ground texture, so the map's download fetches them first.
//
// On disk (tools/devdata: DevData.exe writes it, DevFileSrv.exe serves it)
// the set is a folder with "deps.bin", the dependency table, and one file
// "%08x.bin" per file id holding its bytes.
#pragma once
#include <stdint.h>

#include <map>
#include <string>
#include <vector>

#include "support/testuidata.h"

class TestFileServer;

enum : uint32_t {
    TEST_DEV_DEP_FILE = 0x1003,
    TEST_DEV_SERVER_VALUE = 7,      // value A of the server info
};

enum : uint32_t {
    // A town-type mission of the first world (type = mission % 22 = 0).
    TEST_DEV_MISSION = 22,
    TEST_DEV_MAP_FILE = 0x30000 + TEST_DEV_MISSION,
    // The archive links a file to the range base..file: the map's base id
    // lies just below its own.
    TEST_DEV_MAP_BASE = TEST_DEV_MAP_FILE - 1,
    // The ground texture: ids past the last mission's map file and below
    // the missions' thumbnails, which no other file of the set has; its
    // base id just below its own, as the map's.
    TEST_DEV_GROUND_FILE = 0x30401,
    TEST_DEV_GROUND_BASE = TEST_DEV_GROUND_FILE - 1,
    // The sky's colour ramp (each of the map's further files is its own
    // base, as the interface files are).
    TEST_DEV_SKY_FILE = 0x30403,
    TEST_DEV_DISTRICT = 1,
    TEST_DEV_PROFESSION = 5,        // the first character's (Aria Vell)
};

// Where the game server puts the development character and the other
// named player (testdevgame.h): the path layer's start points.
constexpr float TEST_DEV_SPAWN_X = 0.0f, TEST_DEV_SPAWN_Y = 0.0f;
constexpr float TEST_DEV_OTHER_X = 300.0f, TEST_DEV_OTHER_Y = 200.0f;
// The sky ramp's two ends (0xRRGGBB) and the standing stones' ring.
constexpr uint32_t TEST_DEV_SKY_ZENITH = 0x2858B0, TEST_DEV_SKY_HORIZON = 0xA8C8E8;
constexpr float TEST_DEV_PROP_RING = 700.0f;
// The world map's parchment (0xRRGGBB; its grain adds up to 3 to each
// channel).
constexpr uint32_t TEST_DEV_PARCHMENT = 0xD8C090;
// The tool tips' body colour (0xAARRGGBB) in the set's tip art.
constexpr uint32_t TEST_DEV_TIP_BODY = 0xF0283040u;
// The scroll bars' thumb (inside its dark rim), as the whole starts find it.
constexpr uint32_t TEST_DEV_SCROLL_THUMB = 0xFFD0A040u;
// The look of what the world shows.  The model effects file
// (TestDevDataLookFiles) holds the hover highlight (texture effect 5: the
// figure under the pointer, the merchant or the other player one deals
// with) and the hit flash (effect 8), each one layer that adds a grey
// (0xRRGGBB) over the figure's own colours, the spent body (effect 3),
// multiplied by TEST_DEV_SPENT_GREY, the tint of a team or glow (effect
// 10), and each set of those together.  The world
// map's character arrow is white inside a dark edge, pointing up (the map
// turns it to the heading), transparent around it.
constexpr uint32_t TEST_DEV_HOVER_GREY = 0x303030, TEST_DEV_FLASH_GREY = 0x606060, TEST_DEV_SPENT_GREY = 0x707070;
// The heads-up status bars' fills (ARGB): health red, energy blue, each
// with a lighter top edge.  The quest marker is gold inside a dark edge.
constexpr uint32_t TEST_DEV_HEALTH_FILL = 0xFFC02828u, TEST_DEV_ENERGY_FILL = 0xFF2850C8u;
constexpr uint32_t TEST_DEV_QUEST_FILL = 0xFFF0C040u, TEST_DEV_QUEST_EDGE = 0xFF402808u;
constexpr uint32_t TEST_DEV_MAP_ARROW_FILL = 0xFFFFFF, TEST_DEV_MAP_ARROW_EDGE = 0x202020;

struct TestDevFile {
    uint32_t fileId = 0;
    uint32_t baseId = 0;
    std::vector<uint8_t> data;
    std::vector<uint32_t> deps;     // base ids of the files it needs
};

struct TestDevDataSet {
    std::vector<uint8_t> depTable;
    std::vector<TestDevFile> files;
};

// The look files above by archive file id: the model effects file (in
// place of the interface data's) and the map's arrow.
std::map<unsigned, std::vector<uint8_t>> TestDevDataLookFiles();
// Whether a texel (x, y) of the 32 x 32 arrow is inside it; *edge says it
// lies on its rim.
bool TestDevDataArrowTexel(unsigned x, unsigned y, bool* edge);

// The development map as the file servers keep it (stripped), its
// record naming the ground texture's base id.
TestDevFile TestDevDataMapFile();
// The development map's ground texture (a plain DDS file, DXT3).
TestDevFile TestDevDataGroundFile();
// The sky's colour ramp (a TGA file) and the map's environment layer
// (Stripped, as the map keeps it; it names the ramp as dependency 0).
TestDevFile TestDevDataSkyFile();
std::vector<uint8_t> TestDevDataEnvironment();
// The map and every file its record needs (ground texture, sky ramp, the
// stones' model and textures), the map last: what a test writes into an
// archive to load the map (its bloat reads the stones' model).
std::vector<TestDevFile> TestDevDataMapFiles();
// The altitude (z) of terrain vertex (i, j) of the development map.
float TestDevDataGroundHeight(unsigned i, unsigned j);
// The skills of the development character's bar (eight of its profession).
std::vector<uint32_t> TestDevDataSkills();
// The development missions: the development mission and its neighbours
// on its world's map, TEST_DEV_MISSION - 3 .. TEST_DEV_MISSION + 5 (the maps
// the character has opened, TestDevGameOpenedMaps, are among them).
std::vector<uint32_t> TestDevDataMissions();
// The set's wording of the development character's skills and of the
// development missions, by the constant tables' text ids: skill s reads
// "Skill <s>", its concise description "Skill <s>, in short." and its
// description "What skill <s> does."; mission m reads "Mission <m>", its
// description "Where mission <m> leads.".  The interface data's string files
// hold them (TestUiDataOptions::gameTexts).
std::map<unsigned, std::wstring> TestDevDataTexts();

// The map's location-tag art, the information window's tabard frame and
// its dialog body, each art file in a colour of its own: a sheet's cells (the list's images,
// row by row) alternate between that colour and a lighter one, so a hovered
// image shows apart.  The art's size and cell size follow the first image
// list that names it.
struct TestDevArt {
    uint32_t fileId;
    unsigned width, height, cellWidth, cellHeight;
};
std::vector<TestDevArt> TestDevDataMapArt();
uint32_t TestDevDataArtColour(uint32_t fileId, unsigned cell);
// The in-game store's art: every art file its pages and controls load
// (the product pictures aside), at the size its loader cuts it.  Cells:
// each cell (row by row) alternating between the file's colour and a
// lighter one (TestDevDataArtColour), so that a button's hovered and
// pressed images show apart.  Panel: a rim (4 texels, 2 in art under 64
// wide) in the lighter colour round a body of the file's colour at alpha
// TEST_DEV_STORE_PANEL_ALPHA, so the backdrop shows through the pages.
// Overlay: clear with a faint dark rim of 2 texels (it is stretched over
// the store's pages).
enum class TestDevArtKind { Cells, Panel, Overlay };
struct TestDevStoreArt {
    TestDevArt art;
    TestDevArtKind kind;
};
constexpr unsigned TEST_DEV_STORE_PANEL_ALPHA = 0xB0;
std::vector<TestDevStoreArt> TestDevDataStoreArt();
uint32_t TestDevDataStoreTexel(const TestDevStoreArt& art, unsigned x, unsigned y);
// The store's art, its five backdrop models with their textures and its
// click sound (testdevstage.h) by archive file id; part of the set.
TestUiFiles TestDevDataStoreFiles();
// The forms of the map information window ("GmMapInfo",
// "GmMapInfo-GuildHall", "GmMapInfo-UsingPortList"), profile text; the
// set's form file ends with them.
const wchar_t* TestDevDataMapInfoForms();
// The forms of the guild window ("GuildNav", "GuildInviteIncoming-Guilded",
// "GuildInviteIncoming-Unguilded"), profile text; the set's form file ends
// with them, after the map information window's.
const wchar_t* TestDevDataGuildForms();

// The set of files (by archive file id); an empty set when none of them
// has an id of the start-up manifest (the start would fetch none).
TestDevDataSet TestDevDataBuild(const TestUiFiles& files);
// The set written into folder (which exists); false when a file cannot be
// written.
bool TestDevDataWriteFolder(const std::wstring& folder, const TestDevDataSet& set);
// The set read back from a folder; false (and a line on stderr) when
// "deps.bin" or a file it names cannot be read or does not parse.
bool TestDevDataReadFolder(const std::wstring& folder, TestDevDataSet* set);

// Puts the set into server, block-compressed with the CRCs the client
// checks, with program (the client's program file, may be empty: none)
// under the program's own id, and sets the server info to that id and the
// table.
void TestDevDataServe(TestFileServer* server, const TestDevDataSet& set, const std::vector<uint8_t>& program);
