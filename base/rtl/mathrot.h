// Rotation of a 3-D vector about a unit axis.
#pragma once
#include "base/rtl/mathutil.h"

// *out = v rotated by angle radians about the unit axis (right-handed),
// through the rotation matrix of axis and angle.  out may equal v.
void MathVec3RotateAxis(MathVec3* out, const MathVec3& v, const MathVec3& axis, float angle);
