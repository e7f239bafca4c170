// Path module internals shared by its files.
#pragma once
#include <stdint.h>
#include "engine/map/path/path.h"

// A path object without planes for the guid.
IPath* PathNewObject(const uint32_t guid[4]);
// Sizes the per-plane and per-trapezoid search arrays to the loaded data.
void PathSizeState(IPath* path);
void PathFreeStaticData(IPath::StaticData* data);
// Whether a plane index names a plane that is switched off.
inline bool PathPlaneDisabled(const IPath* path, unsigned plane) {
    return plane < path->mapFlags.Count() && (path->mapFlags.Ptr()[plane] & PATH_PLANE_DISABLED);
}
// The path module's diagnostic lines are left out while the event context
// plays back a recording.
bool PathLogAllowed();
// The current map's rectangle and mission id (an unbounded rectangle and 0
// without a current map).
MapRect PathCurrentRect();
int PathMissionId();
// Float bits for the diagnostic lines.
uint32_t PathFloatBits(float value);
