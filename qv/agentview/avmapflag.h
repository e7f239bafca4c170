// Map flags: up to AV_FLAGS flag models that the compass of the game view
// plants on the ground at map points, shown as ghosts without end.
#pragma once
#include <stdint.h>

#include "engine/map/mapparams.h"

struct ViewGhost;

enum : unsigned {
    AV_FLAGS = 8,
};

// Plants flag model `flag` at the point on the ground there, replacing the
// flag's previous ghost; while selection is suppressed only the previous
// ghost goes.
void FlagSet(unsigned flag, const MapPoint& point);
// Removes the flag's ghost (nothing for a flag without one).
void FlagClear(unsigned flag);
// Frees the array (the ghosts go with the ghost module's shutdown).
void FlagShutdown();

// The archive file of a flag's model.
unsigned FlagModelFile(unsigned flag);
// The flag's ghost, or null (tests).
ViewGhost* FlagGetGhost(unsigned flag);
