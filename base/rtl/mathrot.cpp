// Rotation of a 3-D vector about a unit axis.
#include "base/rtl/mathrot.h"

#include <math.h>

void MathVec3RotateAxis(MathVec3* out, const MathVec3& v, const MathVec3& axis, float angle) {
    const float c = cosf(angle), s = sinf(angle), t = 1.0f - c;
    const float x = axis.x, y = axis.y, z = axis.z;
    // Rows of the rotation matrix of (axis, angle).
    const float m00 = t * x * x + c, m01 = t * x * y - s * z, m02 = t * x * z + s * y;
    const float m10 = t * x * y + s * z, m11 = t * y * y + c, m12 = t * y * z - s * x;
    const float m20 = t * x * z - s * y, m21 = t * y * z + s * x, m22 = t * z * z + c;
    const MathVec3 in = v;
    out->x = m00 * in.x + m01 * in.y + m02 * in.z;
    out->y = m10 * in.x + m11 * in.y + m12 * in.z;
    out->z = m20 * in.x + m21 * in.y + m22 * in.z;
}
