// Mission client records: one per mission (map) id below MISSIONS
// (MISSIONS itself means none); the chapters, the worlds with their lists of
// missions, the world-map tiles and the chapter texts.
#pragma once
#include <stdint.h>

enum : unsigned {
    MISSIONS = 877,
    MISSION_TYPE_INTERNATIONAL = 19,   // its districts lead to the international ones
    CHAPTERS = 6,
    WORLDS = 9,
    WORLD_MISSION_LISTS = 6,
    WORLD_MAP_WORLDS = 7,              // worlds with world-map tiles
};

struct ConstMission {
    uint32_t data0;              // 0..5
    uint32_t world;              // the list of world missions holding it
    uint32_t region;             // 1..26 picks the loading picture, else none
    uint32_t type;               // map type 0..21 (the district kind)
    uint32_t flags;
    uint32_t mapFileId;
    uint32_t data6;
    uint32_t partyMax;
    uint32_t partyMin;
    uint32_t data9;
    uint32_t data10[2];
    uint32_t levelMin;
    uint32_t levelMax;
    uint32_t data14;
    uint32_t relatedMission;     // MISSIONS = none
    uint32_t mapPosition[2];     // 0, 0 = none
    uint32_t mapRects[8];
    uint32_t thumbnailFileId;    // 0 = none
    uint32_t data29[2];
    uint32_t nameTextId;
    uint32_t descriptionTextId;
};
static_assert(sizeof(ConstMission) == 31 * 4, "mission record layout");

struct ConstMissionChapter {
    uint32_t missions[3];        // MISSIONS = none
    uint32_t worldCount;
    const uint32_t* worlds;
};

struct ConstWorldMissions {
    uint32_t count;
    const uint32_t* missions;
};

struct ConstWorld {
    uint32_t kind;               // 0..4
    uint32_t chunkCX, chunkCY;   // detail tiles
    uint32_t parchmentCX, parchmentCY;
    uint32_t tileSize;           // pixels
    uint32_t satelliteCX, satelliteCY;
    uint32_t offsetX, offsetY;
    uint32_t width, height;      // the world map in pixels
};

struct ConstWorldMapFiles {
    uint32_t count;
    const wchar_t* const* files; // pseudo-paths, row order
};

struct ConstWorldMapTile {
    unsigned x, y;
};

// The record of a mission; asserts the id and answers mission 0's record
// for an id out of range.
const ConstMission* ConstMissionGet(unsigned mission);
// Tests only: a record that ConstMissionGet answers in place of the
// table's (null puts the table's back).  The generated table has no
// faction data, ports or variant maps; tests of those give such records.
void ConstMissionSetTestRecord(unsigned mission, const ConstMission* record);
const ConstMissionChapter* ConstMissionGetChapter(unsigned index);
// The ascending mission ids of a world list and their count.
const uint32_t* ConstMissionGetWorldMissions(unsigned index, unsigned* count);
const ConstWorld* ConstWorldGet(unsigned index);
// The pseudo-path of a world-map tile; null for worlds 7 and 8 (no tiles).
const wchar_t* ConstWorldMapGetChunkFile(unsigned world, ConstWorldMapTile tile);
const wchar_t* ConstWorldMapGetParchmentFile(unsigned world, ConstWorldMapTile tile);
const wchar_t* ConstWorldMapGetSatelliteFile(unsigned world, ConstWorldMapTile tile);
unsigned ConstChapterGetTextId1(unsigned chapter);
unsigned ConstChapterGetTextId2(unsigned chapter);
unsigned ConstChapterGetTextId3(unsigned chapter);
