// Skeletal pose and the events the animation fires.
//
// The pose walks the bones of the model's skeleton in depth-first order on
// the world transform stack, starting from the model's placement: each
// bone climbs back up by its pop count, applies its keyed translation,
// rotation and scale (blended with slot B or the deformers by weight), and
// stores its matrix into the renderer model for skinning.  Attachment
// points, linked children, particle emitters, streak emitters and bone
// lights are placed on the way; texture-transform animations go to the
// texture transform stack.
#pragma once
#include <stdint.h>

#include "engine/model/mdlapi.h"

struct MdlSequence;

// ---- key tracks ----
// Index lo and fraction f for time t on n strictly increasing key times:
// the value is v[lo] + f (v[lo+1] - v[lo]).  Before the first key f is 0
// at lo 0; past the last, lo is n - 2 and f 1.  A single key is a
// constant (lo 0, f 0, and no second key read); where two neighbouring
// keys share a time the earlier value holds.  Returns lo.
unsigned MdlKeyFind(const int32_t* times, unsigned n, int32_t t, float* fraction);
// Vector track value at t (n >= 1).
void MdlKeyVec3(const int32_t* times, const float (*values)[3], unsigned n, int32_t t, float out[3]);
// Rotation track value at t (n >= 1).
void MdlKeyQuat(const int32_t* times, const float (*values)[4], unsigned n, int32_t t, float out[4]);
// Normalised linear blend of two quaternions along the shorter arc.
void MdlNlerp(const float q0[4], const float q1[4], float x, float out[4]);
// The 3 x 4 basis of a rotation (x, y, z, w) and a translation.
void MdlQuatRows(const float q[4], const float t[3], float rows[3][4]);

// ---- the pose ----
// Poses the model with blend weight (0: slot A alone) on the world and
// texture transform stacks; clock is the model clock, which drives the
// texture animations that run on it.  The stack stands as it did at the
// start when it returns.  False, logged, when the sequences cannot be
// posed from (a skeleton missing or shorter than the model's).
bool ModelPose(CModel* model, float weight, uint32_t clock);

// ---- events fired by the animation ----
// Sound events of the sequence with times, relative to its start, in
// [a, b).  (Spawn events: ModelFireSpawnEvents, engine/model/mdlspawn.h.)
void ModelFireSoundEvents(CModel* model, const MdlSequence* seq, int32_t a, int32_t b);
