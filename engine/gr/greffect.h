// Helpers the effect geometries share: scalar ranges, random draws and
// colour ramps.
//
// Effects draw their random numbers from the run-time library's generator
// (rand, 0..32767); every draw advances it, so the number and order of the
// draws below are part of the behaviour: a caller that seeds the generator
// gets the same effect every time.  Colour ramps are resampled once into a
// table of evenly spaced ages that the effects look up at age x rate.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"

// A scalar range {min, size}.
struct GrRange {
    float min;
    float size;
};

// The range of a caller's {min, max}; false (with an assertion) when min is
// above max.
bool GrRangeFromMinMax(GrRange* range, float min, float max);
// min when the size is 0 (no draw); else min + rand() x size / 32767.
float GrRangeRandom(const GrRange* range);
// min 0, size 0: the zero vector.  min 0: a point inside the ball of radius
// size.  Otherwise a random direction times min (size 0) or times a random
// value of the range.
void GrRangeRandomVector(MathVec3* out, const GrRange* range);
// GrRangeRandomVector turned to the side of direction.
void GrRangeRandomHemisphere(MathVec3* out, const GrRange* range, const MathVec3* direction);

// Walks keyCount keys (values at ascending ages in seconds) at count ages
// 0, step, 2 step ...; emit(k, prev, next, w) receives for entry k the
// keys around its age and the weight of next (past the last key both are
// the last key).  first stands for the key before the first.
template <typename Value, typename Emit>
void GrRampWalk(unsigned keyCount, const float* times, const Value* values, Value first, unsigned count, float step,
                Emit emit) {
    float prevTime = 0.0f, nextTime = times[0];
    Value prevValue = first, nextValue = first;
    unsigned next = 0;
    float age = 0.0f;
    for (unsigned k = 0; k < count; ++k, age += step) {
        while (nextTime < age) {
            prevTime = nextTime;
            prevValue = nextValue;
            if (next + 1 >= keyCount)
                break;
            ++next;
            nextTime = times[next];
            nextValue = values[next];
        }
        float w;
        if (nextTime <= prevTime)
            w = 0.0f;
        else if (nextTime <= age)
            w = 1.0f;
        else
            w = (age - prevTime) / (nextTime - prevTime);
        emit(k, prevValue, nextValue, w);
    }
}

// Resamples keyCount colour keys (ARGB, at ascending ages in seconds) into
// min(floor(60 maxAge) + 1, limit) entries evenly spaced over 0..maxAge;
// *rate receives the entries per second.  With fewer than 2 keys and
// single set the table is the one entry colours[0] and the rate 0.
void GrColorRampResample(unsigned keyCount, const float* times, const uint32_t* colours, float maxAge,
                         unsigned limit, bool single, TArray<uint32_t>* table, float* rate);
