// Line of sight (the Sight layer, layer 17): the solid models of the map's
// props and groundcover as convex solids placed in the world, under a 2-D
// k-d tree over their placements.
//
// Bloated data: "THGS", version 2, then sub-chunks 0 (tree nodes: u32 child
// offsets, f32 split, u32 n, n placement indices; the root at 0, x splits
// at even depth), 1 (56-byte placements: u32 model offset, a 3 x 4 matrix
// from world to model space, u32 key), 2 (models: u32 n and n solid
// offsets; solids: u32 flags, u32 m and m planes {nx, ny, nz, d}, inside
// where n.p + d <= 0) and 255.  Solid flags: 0x1 counts only while the
// placement's state value is 1, 0x2 only while it is 2; 0x4 and 0x8 are
// the blocking kinds a query selects.
//
// The import checks every offset and count a query will follow: nodes,
// their placement indices and children (each child lies after its parent's
// record and no two nodes share bytes, so the tree has no cycles or shared
// branches), placements' models, models' solids and solids' planes.
#pragma once
#include <stdint.h>
#include "engine/map/mapdata.h"

ISight* SightCreate(const uint32_t layerWords[4], const MapParams* params);
ISight* SightImport(const uint32_t layerWords[4], const MapParams* params, unsigned size, const uint8_t* data);
void SightDestroy(ISight* sight);
// The Bloated layer from the Stripped header and end, built from the props
// and the groundcover (sightbuild.cpp); false (logged) when the Stripped
// data are not a header of version 2 followed by the end.
bool SightBloat(MapBloatState* state, uint32_t flags, unsigned size, const uint8_t* data, IProps* props, IZones* zones, MsProgress* progress, TArray<uint8_t>* dst);
// The payloads of sub-chunks 0 (tree), 1 (placements) and 2 (models) over
// the map rectangle.
struct MapRect;
void SightBuild(IProps* props, IZones* zones, const MapRect& rect, TArray<uint8_t>* treeBytes,
                TArray<uint8_t>* placementBytes, TArray<uint8_t>* modelBytes);
// True when a solid blocks from -> to; *inOutT (set to 1 first) becomes the
// fraction of the first blocking point.  flags: 0x4 and 0x8 select solid
// kinds (0 means 0x8).  radius > 0 thickens the segment.
bool SightQueryLine(ISight* sight, const MathVec3* from, const MathVec3* to, unsigned flags, float* inOutT, float radius);
// Sets the state value of the placement with this key (none: nothing).
void SightSetValue(ISight* sight, unsigned key, unsigned value);
