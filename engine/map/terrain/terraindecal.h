// Decal geometry of the terrain: the triangles under a circle or a rotated
// rectangle as a geoset of positions, for the map overlays.  Built chunks
// give the triangles of their current mesh (so a decal lies on what is
// drawn), chunks without a record their full-resolution tiles; only chunks
// of the update manager's active rectangle take part.
//
// The caller keeps the geoset and a hash of its vertices: an unchanged
// result keeps both (*changed 0); otherwise the old geoset is closed and
// replaced (*changed 1), by null when nothing lies under the shape (a
// radius of 0, a shape off the terrain or outside the active chunks).  A
// decal holds at most 16383 vertices (the 16-bit index list).
#pragma once
#include <stdint.h>
#include "base/rtl/mathutil.h"

struct ITerrain;
struct HGrGeoset__;
typedef HGrGeoset__* HGrGeoset;

enum : unsigned { TERRAIN_DECAL_MAX_VERTICES = 16383 };

void TerrainGetChunkGeometry(ITerrain* terrain, const MathCircle* circle, HGrGeoset* geoset, uint32_t* hash,
                             int* changed);
// corners: four points in order around the rectangle (clockwise with y up).
void TerrainGetRectGeometry(ITerrain* terrain, const MathVec2 corners[4], HGrGeoset* geoset, uint32_t* hash,
                            int* changed);
