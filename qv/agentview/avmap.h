// The agent-view layer's cache of the current map: its rectangle, the
// terrain vertex rectangle with two cursors over it and the tile ids (the
// footprints read them), the map kind and the current mission's record.
// Filled when the layer starts, forgotten when it stops.
#pragma once
#include <stdint.h>

#include "base/rtl/mathutil.h"
#include "engine/map/mapparams.h"

struct TerrainCursor;

void AvMapInitialize();
void AvMapShutdown();

// The map kind of the mission client; 2 before the first initialization
// and after shutdown.
uint32_t AvMapGetKind();
// Words 4 and 0 of the current mission's record (0 without one).
uint32_t AvMapGetMissionFlags();
uint32_t AvMapGetMissionType();
// The point (x, y) with z the map's altitude there.
MathVec3 AvMapPointOnPlane(float x, float y, uint32_t plane);

const MapRect& AvMapGetRect();
// The terrain vertex rectangle of the map rectangle (all 0 without terrain).
const uint32_t* AvMapGetVertexRect();
// The cursors over the vertex heights and over the tile ids (null without
// terrain), and the tile-id table.
TerrainCursor* AvMapGetHeightCursor();
TerrainCursor* AvMapGetTileCursor();
const uint32_t* AvMapGetTileIds(uint32_t* count);
