// The map cache of the agent-view layer.
#include "qv/agentview/avmap.h"

#include <stdlib.h>
#include <string.h>

#include "base/rtl/log.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "engine/map/terrain/terrain.h"
#include "qv/const/constmission.h"
#include "qv/mission/cli/missioncli.h"

namespace {

// AvMapInitialize writes this and the variables below; the accessors at the end of the file only
// read them.
MapRect s_rect;
uint32_t s_vertexRect[4];
// Both cursors are heap blocks owned here. After AvMapInitialize either both are set or both are
// null, so a reader that finds one can count on the other.
TerrainCursor* s_heightCursor;
TerrainCursor* s_tileCursor;
// Borrowed from the map: shutdown drops the pointer without freeing it.
const uint32_t* s_tileIds;
uint32_t s_tileIdCount;
uint32_t s_mapKind = 2;
const ConstMission* s_mission;

// free accepts null, so this also works before the first initialization and after only one
// allocation succeeded; nulling both makes a repeated call harmless.
void FreeCursors() {
    free(s_heightCursor);
    free(s_tileCursor);
    s_heightCursor = s_tileCursor = nullptr;
}

}  // namespace

void AvMapInitialize() {
    // A second initialization without a shutdown between would otherwise leak the previous pair.
    FreeCursors();
    MapGetRect(&s_rect);
    // Clears the previous map's vertices, which could otherwise remain when the terrain query
    // below fails.
    memset(s_vertexRect, 0, sizeof s_vertexRect);
    const float world[4] = {s_rect.x0, s_rect.y0, s_rect.x1, s_rect.y1};
    if (MapGetTerrainVertices(world, 1, s_vertexRect, nullptr, nullptr)) {
        s_tileCursor = (TerrainCursor*)calloc(1, sizeof(TerrainCursor));
        s_heightCursor = (TerrainCursor*)calloc(1, sizeof(TerrainCursor));
        // The null tests come first, so neither init call receives a null cursor.
        if (!s_tileCursor || !s_heightCursor || !MapTerrainRectCursorInit(s_tileCursor, s_vertexRect) ||
            !MapTerrainCursorInit(s_heightCursor, s_vertexRect)) {
            LogMsg(LOG_SEVERITY_WARNING, "AvMapInitialize: no terrain cursors");
            FreeCursors();
        }
    }
    s_tileIdCount = 0;
    s_tileIds = MapGetTerrainTileIds(&s_tileIdCount);
    s_mapKind = MissionCliGetMap();
    // The mission id comes from the server: one outside the table has no record.
    unsigned mission = MissionCliGetMissionId();
    s_mission = mission < MISSIONS ? ConstMissionGet(mission) : nullptr;
    if (!s_mission)
        LogMsg(LOG_SEVERITY_WARNING, "AvMapInitialize: mission %u has no record", mission);
}

void AvMapShutdown() {
    FreeCursors();
    s_tileIds = nullptr;
    s_tileIdCount = 0;
    s_mission = nullptr;
    s_mapKind = 2;
}

uint32_t AvMapGetKind() {
    return s_mapKind;
}

uint32_t AvMapGetMissionFlags() {
    return s_mission ? s_mission->flags : 0;
}

uint32_t AvMapGetMissionType() {
    return s_mission ? s_mission->data0 : 0;
}

MathVec3 AvMapPointOnPlane(float x, float y, uint32_t plane) {
    MapPoint point = {x, y, plane};
    return MathVec3{x, y, MapGetAltitude(&point, 0.0f)};
}

const MapRect& AvMapGetRect() {
    return s_rect;
}

const uint32_t* AvMapGetVertexRect() {
    return s_vertexRect;
}

TerrainCursor* AvMapGetHeightCursor() {
    return s_heightCursor;
}

TerrainCursor* AvMapGetTileCursor() {
    return s_tileCursor;
}

// A null count is accepted when the caller wants only the table.
const uint32_t* AvMapGetTileIds(uint32_t* count) {
    if (count)
        *count = s_tileIdCount;
    return s_tileIds;
}
