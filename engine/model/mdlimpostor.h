// Impostors: distant models drawn as pictures of themselves, taken from a
// few angles and kept on shared texture sheets.
#pragma once
#include "base/rtl/mathutil.h"

struct ModelGeometry;
struct ModelSkeleton;

// An impostor for a model of the geometry and skeleton at position, facing
// forward with up; numAngles pictures around it; variant picks the impostor
// material.  Returns its id, 0 when there is none.
unsigned ImpostorCreate(ModelGeometry* geom, ModelSkeleton* skel, const MathVec3* position,
                        const MathVec3* forward, const MathVec3* up, unsigned numAngles, unsigned variant);
// The model moved: its impostor follows (nothing for id 0).
void ImpostorMove(unsigned impostorId, const MathVec3* position, const MathVec3* forward);
// Releases the id (nothing for id 0).
void ImpostorRelease(unsigned impostorId);

// The impostor sheets: created once the device exists, released at
// shut-down.  Not built yet (see mdlimpostor.cpp).
void ModelImpostorsRestore();
void ModelImpostorsReset();
