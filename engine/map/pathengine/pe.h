// The PathEngine mesh (layer 22): a navigation mesh of the optional outside
// path library, which then answers the map's walks, routes and altitudes
// in place of its own path planes.
//
// The library is loaded at run time from the program's folder (never
// through the DLL search order); its export ordinal 1 gives the engine for
// the map's error handler, which logs "Path error (%s): %s".  Without the
// library or the export the layer loads with no mesh and the map keeps to
// its path planes.  The agent is a hexagon 20 units across.
#pragma once
#include <stdint.h>
#include "engine/map/mapdata.h"

IPathEngine* PeCreate();
// The layer with its mesh; null when the library refuses the mesh.  Size
// 0, or no library, give a layer without a mesh.
IPathEngine* PeLoad(unsigned size, const uint8_t* data);
void PeDestroy(IPathEngine* pathEngine);
// Loads the layer's mesh; one mesh per object (a second load is refused
// with a log line).  True with a mesh, or with nothing to load.
bool PeObjectLoadMesh(IPathEngine* pathEngine, unsigned size, const uint8_t* data);
bool PeHasMesh(IPathEngine* pathEngine);
// The altitude (the mesh height negated) under the point; false off the
// mesh (altitude 0).
bool PeGetAltitude(IPathEngine* pathEngine, const MapPoint* point, float* outAltitude);
// Walks from start by dir (its length the distance): straight to the end,
// or to the contact with a wall and then (without firstRunOnly) along it.
void PeWalk(IPathEngine* pathEngine, const MapPoint* start, const MathVec2* dir, unsigned firstRunOnly,
            unsigned maxCount, unsigned* outCount, PathPoint* outPath);
// The shortest route for the agent from start to goal, without the start
// itself; smooth asks the library for a curved copy.
void PeFindPath(IPathEngine* pathEngine, const MapPoint* start, const MapPoint* goal, unsigned smooth,
                float maxDistance, unsigned maxCount, unsigned* outCount, PathPoint* outPath);
