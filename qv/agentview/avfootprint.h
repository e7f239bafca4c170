// Footprints and the trail grid.  Walking characters leave footprints on the
// terrain, kept per 3072-unit map chunk in a bounded ring of vertices; the
// controlled character marks the 1152-unit cells of the trail grid that the
// world map reads (AgentViewGetMinimapBuffer).
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"

struct HGrModel__;
typedef HGrModel__* HGrModel;
struct HGrDynaset__;
typedef HGrDynaset__* HGrDynaset;
struct MapPoint;

enum : unsigned {
    AV_FOOTPRINT_TEXTURE_NORMAL = 191423,     // atlas of the normal-mapped material
    AV_FOOTPRINT_TEXTURE_PLAIN = 87548,       // atlas of the plain material
    AV_FOOTPRINT_CHUNK_VERTICES = 512,
    AV_FOOTPRINT_CHUNKS = 256,
    AV_FOOTPRINT_FVF_NORMAL = 0x135,          // position, normal, tangent, bitangent, u v
    AV_FOOTPRINT_FVF_PLAIN = 0x101,           // position, u v
};

// The map chunk size and the trail grid's cell.
const float AV_FOOTPRINT_CHUNK_SIZE = 3072.0f;
const float AV_FOOTPRINT_TRAIL_CELL = 1152.0f;

void AvFootprintInitialize();
void AvFootprintShutdown();
// One footprint under a foot: the walker's map point, the foot position,
// its facing (x, y), the model's scale and the kind 0..3 (bit 0: the other
// foot, mirrored; kinds 0 and 1 take the right half of the atlas).
void AvFootprintAdd(const MapPoint& point, const MathVec3& foot, const MathVec2& facing, float scale, unsigned kind);
// A trail mark where the controlled character walks.
void AvFootprintMarkTrail(float x, float y);
// Appends the chunks of the 3 x 3 around the camera eye's chunk (and makes
// them the youngest).
void AvFootprintCollect(TArray<HGrModel>* models);
// x² + y² + z².
float PointLengthSquared(const MathVec3& point);

// The trail grid: width x height words, row by row (0 no mark, else
// 0x8000 | fy << 6 | fx, the mark in 63rds of its cell); null before
// initialisation.
const uint16_t* AvFootprintGetTrailGrid(unsigned* width, unsigned* height);

// ---- for tests ----
// True when the normal-mapped material is in use.
bool AvFootprintIsNormalMapped();
unsigned AvFootprintChunkCount();
// The chunk at chunk coordinates (cx, cy): its dynaset (vertices in the
// mode's format), render model, vertex and index counts and footprints.
struct AvFootprintChunkInfo {
    HGrDynaset dynaset;
    HGrModel model;
    unsigned vertexCount, indexCount, footprints;
    float zMin, zMax;
};
bool AvFootprintGetChunk(int cx, int cy, AvFootprintChunkInfo* out);
