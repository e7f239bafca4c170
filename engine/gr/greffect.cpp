// Helpers the effect geometries share: scalar ranges, random draws and
// colour ramps.
#include "engine/gr/greffect.h"
#include <stdlib.h>
#include "base/os/win32/exe/errdump/ederror.h"

namespace {

float EffectRand() {
    return (float)rand();
}

}  // namespace

bool GrRangeFromMinMax(GrRange* range, float min, float max) {
    // The test is written as a negated <= so that a NaN bound also lands here. The range is still
    // filled, as the fixed value min, so a caller that ignores the result gets a constant.
    if (!(min <= max)) {
        AssertFail("range.min <= range.max", __FILE__, __LINE__);
        range->min = min;
        range->size = 0.0f;
        return false;
    }
    range->min = min;
    range->size = max - min;
    return true;
}

float GrRangeRandom(const GrRange* range) {
    if (range->size == 0.0f)
        return range->min;
    return range->min + EffectRand() * range->size / 32767.0f;
}

void GrRangeRandomVector(MathVec3* out, const GrRange* range) {
    float min = range->min, size = range->size;
    if (min == 0.0f && size == 0.0f) {
        *out = {0.0f, 0.0f, 0.0f};
        return;
    }
    // Each try draws three numbers and maps 0..32767 onto -size..size, so a size of 2 gives -2 for
    // a draw of 0 and +2 for 32767. Points in the corners of that cube are drawn again, so the
    // number of draws varies.
    if (min == 0.0f) {
        // Rejection keeps the points evenly spread over the whole ball.
        float scale = 2.0f * size / 32767.0f;
        float x, y, z;
        do {
            x = EffectRand() * scale - size;
            y = EffectRand() * scale - size;
            z = EffectRand() * scale - size;
        } while (x * x + y * y + z * z > size * size);
        *out = {x, y, z};
        return;
    }
    // The direction comes from points inside the unit ball. A zero length is drawn again because
    // the components are divided by it below.
    float x, y, z, length2;
    do {
        x = EffectRand() * 2.0f / 32767.0f - 1.0f;
        y = EffectRand() * 2.0f / 32767.0f - 1.0f;
        z = EffectRand() * 2.0f / 32767.0f - 1.0f;
        length2 = x * x + y * y + z * z;
    } while (length2 == 0.0f || length2 > 1.0f);
    float length = length2;
    MathSqrtEstimate(&length);
    // The length is drawn after the direction, and a size of 0 takes no draw for it.
    float scale = size == 0.0f ? min : GrRangeRandom(range);
    *out = {x / length * scale, y / length * scale, z / length * scale};
}

void GrRangeRandomHemisphere(MathVec3* out, const GrRange* range, const MathVec3* direction) {
    GrRangeRandomVector(out, range);
    // The sign of the dot product decides, so direction need not be normalised, and turning the
    // vector costs no further draw.
    if (out->x * direction->x + out->y * direction->y + out->z * direction->z < 0.0f)
        *out = {-out->x, -out->y, -out->z};
}

void GrColorRampResample(unsigned keyCount, const float* times, const uint32_t* colours, float maxAge,
                         unsigned limit, bool single, TArray<uint32_t>* table, float* rate) {
    table->Truncate(0);
    *rate = 0.0f;
    uint32_t first = keyCount ? colours[0] : 0;
    // Zero keys must leave here, since the walk reads times[0]. A lone key without single goes on
    // and fills a whole table with its colour.
    if ((keyCount < 2 && single) || !keyCount) {
        table->Add(first);
        return;
    }
    if (!limit)
        limit = 1;
    // An age that is not positive, or too long to count, still gives a
    // table of at least one and at most limit entries.
    float perSecond = maxAge * 60.0f;
    // For a maxAge of 0.5 and a limit of 256, perSecond is 30 and count 31. The rate becomes 30 /
    // 0.5 = 60 and the step 1/60, so the last entry falls on age 0.5. Comparing with limit first
    // keeps huge values away from the integer conversion.
    unsigned count;
    if (!(perSecond >= 0.0f))
        count = 1;
    else if (perSecond >= (float)limit)
        count = limit;
    else
        count = MathFloorToUnsigned(perSecond) + 1;
    if (count > 1)
        *rate = (float)(count - 1) / maxAge;
    float step = count > 1 ? 1.0f / *rate : 0.0f;

    uint32_t* out = table->Grow(count);
    if (!out)
        return;
    GrRampWalk(keyCount, times, colours, first, count, step, [out](unsigned k, uint32_t prev, uint32_t next, float w) {
        uint32_t colour = 0;
        // The four channels blend separately: 0 and 200 at w 0.25 give 50. As w stays within 0..1,
        // a channel cannot carry into its neighbour.
        for (unsigned shift = 0; shift < 32; shift += 8) {
            float a = (float)((prev >> shift) & 0xFF), b = (float)((next >> shift) & 0xFF);
            colour |= MathRoundToUnsigned(a * (1.0f - w) + b * w) << shift;
        }
        out[k] = colour;
    });
}
