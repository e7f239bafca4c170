// Selection: camera points and candidate scores.
#include "qv/agentview/avselect.h"

#include <math.h>

#include "base/rtl/log.h"

namespace {

MathVec3 s_eye;
MathVec3 s_target;
MathVec3 s_dir;         // eye to target, unit
MathVec2 s_dir2;        // its x, y part, unit

}  // namespace

void AgentViewSetCameraPoints(const MathVec3& eye, const MathVec3& target) {
    s_eye = eye;
    s_target = target;
    MathVec3 d = {target.x - eye.x, target.y - eye.y, target.z - eye.z};
    float len = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    s_dir = len > 0.0f ? MathVec3{d.x / len, d.y / len, d.z / len} : MathVec3{0.0f, 0.0f, 0.0f};
    float len2 = sqrtf(d.x * d.x + d.y * d.y);
    s_dir2 = len2 > 0.0f ? MathVec2{d.x / len2, d.y / len2} : MathVec2{0.0f, 0.0f};
}

MathVec2 AvSelectGetCameraDir() {
    return s_dir2;
}

MathVec3 AvSelectGetCameraEye() {
    return s_eye;
}

float AvSelectDistanceToEye(const MathVec3& p) {
    float dx = p.x - s_eye.x, dy = p.y - s_eye.y, dz = p.z - s_eye.z;
    return sqrtf(dx * dx + dy * dy + dz * dz);
}

float AvSelectCosine(float dx, float dy) {
    float d = sqrtf(dx * dx + dy * dy);
    if (d <= 0.0f)
        return 1.0f;
    return (dx * s_dir2.x + dy * s_dir2.y) / d;
}

float AvSelectScore(float d, float a) {
    if (!(d * d <= 1562500.0f))
        return 0.0f;
    float nearTerm = (168.0f - d) / 168.0f;
    float farTerm = (12499.997f - d) / 12499.997f;
    if (nearTerm < 0.0f)
        nearTerm = 0.0f;
    if (farTerm < 0.0f)
        farTerm = 0.0f;
    float facing = 0.0f;
    if (a > 0.5f) {
        float f = (a - 0.5f) * 2.0f;
        facing = f * f * f;
    }
    float inv = 1.0f - nearTerm;
    return ((1.0f - inv * inv) * 0.2f + nearTerm + (farTerm - nearTerm) * facing) / 1.2f;
}

float AvSelectStickinessFactor(float stickiness) {
    return stickiness <= 0.0f ? 1.0f : 1.0f + (stickiness / 0.2f) * 0.100000024f;
}

float AvSelectCycleScore(float angleDiff, float distance, float weight) {
    return angleDiff * 3.1830988f + distance + 750.0f * weight;
}

void AvSelectUpdate(float) {
    LogMsg(LOG_SEVERITY_WARNING, "AvSelectUpdate: not built");
}
