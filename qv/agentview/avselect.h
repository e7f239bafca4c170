// Selection, targeting and picking: the camera points the views fade and
// pick by, and the scores by which the automatic target and the target
// cycling rank candidates.
//
// Present so far: the camera points and the two scores.  The targets, the
// rings, the per-frame re-selection, picking and cycling come with the rest
// of the selection.
#pragma once
#include "base/rtl/mathutil.h"

enum : unsigned {
    SELECT_ART = 3,
};

// Stores the camera's eye and target and the unit vectors from eye to
// target (in 3-D and in x, y; zero when eye and target meet).
void AgentViewSetCameraPoints(const MathVec3& eye, const MathVec3& target);
MathVec2 AvSelectGetCameraDir();
MathVec3 AvSelectGetCameraEye();
float AvSelectDistanceToEye(const MathVec3& point);

// Score of an automatic-target candidate at (x, y) distance d from the
// reference point whose direction makes cosine a with the camera's
// direction (0 when nothing is scored).
float AvSelectScore(float distance, float cosine);
// The cosine of the candidate at (dx, dy) from the reference point with the
// camera's x, y direction; a candidate on the reference point counts as
// straight ahead (1).
float AvSelectCosine(float dx, float dy);
// The factor by which the current automatic target is favoured while the
// stickiness (seconds) lasts.
float AvSelectStickinessFactor(float stickiness);
// Cycling score of a candidate (angle difference in [0, pi], x, y distance,
// weight of its TestFlags); above 4500 the candidate is rejected.
float AvSelectCycleScore(float angleDiff, float distance, float weight);
static const float AV_SELECT_CYCLE_LIMIT = 4500.0f;

// The per-frame selection timer (re-selection every second frame).  Not
// built yet: logs "not built".
void AvSelectUpdate(float elapsed);
