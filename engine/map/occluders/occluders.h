// Occluder planes (the Occluders layer, layer 21): flat quads placed by the
// map's authors that hide what lies behind them.  Each frame the map hands
// the vertices of the planes near the eye to the renderer's culling; the
// planes themselves are not drawn in this build.
//
// Layer data (sub-chunk headers of the Stripped form): u32 signature
// 0x46554342, u32 version 1; sub-chunk 0: u16 plane count, per plane a
// byte vertex count n, u32 tag and n points {x, y, z}; sub-chunk 255.
// Planes the renderer cannot take (not four points) are skipped with a log
// line.  The planes are kept in a tree of centre balls, rebuilt on the
// first query after a change.
#pragma once
#include <stdint.h>
#include "engine/map/mapdata.h"

enum : unsigned {
    OCCLUDERS_SIGNATURE = 0x46554342,
    OCCLUDERS_VERSION = 1,
};

// The query radius around the viewpoint, world units.
constexpr float OCCLUDERS_QUERY_RADIUS = 20000.0f;

IOccluders* OccludersCreate();
// Null (the partial layer destroyed) for data that do not read.
IOccluders* OccludersImport(unsigned size, const uint8_t* data, const wchar_t* deps);
void OccludersDestroy(IOccluders* occluders);
// Adds a plane (the layer's readers and tests); false for a plane the
// renderer cannot take (not four points).
bool OccludersAddPlane(IOccluders* occluders, uint32_t tag, unsigned count, const MathVec3* points);
unsigned OccluderGetCount(const IOccluders* occluders);
// Adds nothing: the planes are not drawn in this build.
void OccludersRender(IOccluders* occluders, TArray<HGrModel>* models);
// Appends the vertices of every plane whose centre lies within the query
// radius of the eye (inclusive), plane after plane; returns the number of
// planes appended.
unsigned OccludersCollectVisible(IOccluders* occluders, const MathVec3* eye, TArray<MathVec3>* vertices);
// Drawing the planes is a development aid this build does not have: the
// request is answered with a log line.
void OccludersLogDevOnly();
