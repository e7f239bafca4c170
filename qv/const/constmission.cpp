// Mission client records, chapters, worlds and world-map tiles.  The tables
// are generated (constmissiondata.cpp).
#include "qv/const/constmission.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "qv/const/constdata.h"

namespace {

// Gives checked access to the generated mission, chapter, world and tile tables. An index out of
// range asserts; the record, list and chapter text getters then go on with entry 0, while the tile
// getters answer null. The three tile getters differ in their table and grid size and share
// TileFile for the checks and the lookup. The only state that changes is the array of test
// records, which ConstMissionGet consults before the generated table.
struct TileAxes {
    const char* x;
    const char* y;
};

const wchar_t* TileFile(const ConstWorldMapFiles* table, unsigned world, ConstWorldMapTile tile, uint32_t cx,
                        uint32_t cy, TileAxes axes) {
    if (!(world < WORLDS)) {
        AssertFail("world < WORLDS", __FILE__, __LINE__);
        return nullptr;
    }
    // A valid world without tiles is no error, so there is no assertion; the return also keeps
    // such a world from indexing the table.
    if (world >= WORLD_MAP_WORLDS)
        return nullptr;
    if (!(tile.x < cx)) {
        // The caller passes the text of its own condition, so the assertion names the kind of tile
        // although the check is shared.
        AssertFail(axes.x, __FILE__, __LINE__);
        return nullptr;
    }
    if (!(tile.y < cy)) {
        AssertFail(axes.y, __FILE__, __LINE__);
        return nullptr;
    }
    const ConstWorldMapFiles& files = table[world];
    // Row order: with cx 4, tile (1, 2) is entry 2 * 4 + 1 = 9. Without the check of x, tile (4,
    // 0) would silently answer the first tile of the next row.
    const unsigned offset = tile.y * cx + tile.x;
    // The grid size and the file list come from different tables, so the offset is also held
    // against the list's own count.
    if (!(offset < files.count)) {
        AssertFail("offset < files.count", __FILE__, __LINE__);
        return nullptr;
    }
    return files.files[offset];
}

unsigned ChapterText(const uint32_t* table, unsigned chapter) {
    if (!(chapter < CHAPTERS)) {
        AssertFail("chapter < CHAPTERS", __FILE__, __LINE__);
        chapter = 0;
    }
    return table[chapter];
}

}  // namespace

// Records tests put in place of the table's (null: the table's own).
static const ConstMission* s_missionTestRecords[CONST_ARRSIZE(g_constMission)];

const ConstMission* ConstMissionGet(unsigned mission) {
    if (!(mission < CONST_ARRSIZE(g_constMission))) {
        AssertFail("index < arrsize(s_missionClientData)", __FILE__, __LINE__);
        mission = 0;
    }
    // This runs after the fallback, so an id out of range gets mission 0's test record when one is
    // set.
    if (const ConstMission* record = s_missionTestRecords[mission])
        return record;
    return &g_constMission[mission];
}

// Keeps the pointer and not a copy, so the record must live until it is replaced or removed with
// null. An id out of range is ignored without an assertion.
void ConstMissionSetTestRecord(unsigned mission, const ConstMission* record) {
    if (mission < CONST_ARRSIZE(g_constMission))
        s_missionTestRecords[mission] = record;
}

const ConstMissionChapter* ConstMissionGetChapter(unsigned index) {
    if (!(index < CONST_ARRSIZE(g_constMissionChapter))) {
        AssertFail("index < arrsize(s_missionChapterData)", __FILE__, __LINE__);
        index = 0;
    }
    return &g_constMissionChapter[index];
}

const uint32_t* ConstMissionGetWorldMissions(unsigned index, unsigned* count) {
    if (!(index < CONST_ARRSIZE(g_constWorldMissions))) {
        AssertFail("index < arrsize(s_worldMissions)", __FILE__, __LINE__);
        index = 0;
    }
    // The count is optional; after an index out of range it is the count of list 0, matching the
    // list returned.
    if (count)
        *count = g_constWorldMissions[index].count;
    return g_constWorldMissions[index].missions;
}

const ConstWorld* ConstWorldGet(unsigned index) {
    if (!(index < CONST_ARRSIZE(g_constWorld))) {
        AssertFail("index < arrsize(s_worldData)", __FILE__, __LINE__);
        index = 0;
    }
    return &g_constWorld[index];
}

const wchar_t* ConstWorldMapGetChunkFile(unsigned world, ConstWorldMapTile tile) {
    // World 0 only stands in so that a grid size can be read; TileFile gets the unchanged world
    // number, asserts it and answers null.
    const ConstWorld* w = world < WORLDS ? &g_constWorld[world] : &g_constWorld[0];
    return TileFile(g_constWorldMapChunks, world, tile, w->chunkCX, w->chunkCY,
                    {"chunk.x < worldData.chunkCX", "chunk.y < worldData.chunkCY"});
}

const wchar_t* ConstWorldMapGetParchmentFile(unsigned world, ConstWorldMapTile tile) {
    const ConstWorld* w = world < WORLDS ? &g_constWorld[world] : &g_constWorld[0];
    return TileFile(g_constWorldMapParchment, world, tile, w->parchmentCX, w->parchmentCY,
                    {"parchment.x < worldData.parchmentCX", "parchment.y < worldData.parchmentCY"});
}

const wchar_t* ConstWorldMapGetSatelliteFile(unsigned world, ConstWorldMapTile tile) {
    const ConstWorld* w = world < WORLDS ? &g_constWorld[world] : &g_constWorld[0];
    return TileFile(g_constWorldMapSatellite, world, tile, w->satelliteCX, w->satelliteCY,
                    {"satellite.x < worldData.satelliteCX", "satellite.y < worldData.satelliteCY"});
}

unsigned ConstChapterGetTextId1(unsigned chapter) { return ChapterText(g_constChapterText1, chapter); }
unsigned ConstChapterGetTextId2(unsigned chapter) { return ChapterText(g_constChapterText2, chapter); }
unsigned ConstChapterGetTextId3(unsigned chapter) { return ChapterText(g_constChapterText3, chapter); }
