// Streaks: ribbons that trail behind pairs of moving points.
//
// A streak holds emitters; each follows two points (the ribbon's edges) that
// its owner moves every frame.  Behind the points the emitter drops a
// segment every dropPeriod step units (seconds, or with
// GR_STREAK_BY_DISTANCE the distance the first point moved), placed on a
// curve through the last three positions so that a fast turn stays round;
// each segment drifts with the velocities it was dropped with and fades
// from 1 to 0 over lifeTime step units.  The newest segment, the tip, sits
// on the points themselves and is replaced at every move.  Segments live in
// a ring of ceil(lifeTime / dropPeriod) + 3 records per emitter.
//
// Points are in the geometry's own space: the back end applies the world
// matrix.  Streaks draw no random numbers.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"
#include "engine/gr/grdyn.h"

struct HGrStreak__;
typedef HGrStreak__* HGrStreak;

enum : unsigned {
    GR_STREAK_SOLID = 0x1,                // alpha does not fade
    GR_STREAK_FIXED_TEXTURE = 0x2,        // texture coordinates stay with the segments
    GR_STREAK_BY_DISTANCE = 0x4,          // the step unit is the distance moved, not time
};

struct StreakSegment {
    MathVec3 a;
    MathVec3 b;
    MathVec3 velocityA;
    MathVec3 velocityB;
    float fade;                           // 1 at birth, falling to 0
    float texturePosition;
};

struct StreakEmitter {
    uint32_t color;                       // ARGB; its alpha is a new segment's
    float dropAccumulator;                // step units since the last drop
    float dropPeriod;
    uint32_t firstMove;
    uint32_t flags;
    MathVec3 previousA, previousB;
    MathVec3 currentA, currentB;
    float lifeTime;
    MathVec3 boundMax, boundMin;
    unsigned capacity;
    unsigned count;
    StreakSegment* segments;              // ring of capacity records
    unsigned head;                        // the oldest
    float textureScale;
    float textureDistance;                // step units dropped so far
};

class GrStreak : public GrGeometry {
public:
    struct Vertex {
        enum : unsigned { Fvf = 0x109 };
        float x, y, z;
        uint32_t color;
        float u, v;
    };

    explicit GrStreak(unsigned transformIndex);
    ~GrStreak() override;

    unsigned GetVertexFvf() override { return Vertex::Fvf; }
    void OutputVertices(unsigned vertexCount, void* vertices, unsigned fvf, unsigned indexCount, uint16_t* indices,
                        const GrMatrix* matrices, const GrMatrix* view, unsigned* pretransformed,
                        unsigned materialFlags) override;
    unsigned GetIndexCount() override;
    unsigned GetVertexCount() override;
    // The segments of one emitter drawn, emitters taken in order while the
    // batch has room (*room vertices, reduced; 0 after the first cut).
    static unsigned DrawnSegments(const StreakEmitter* e, unsigned* room);

    TArray<StreakEmitter*> m_emitters;
    unsigned m_totalSegments;
};

HGrStreak GrStreakCreate(unsigned transformIndex);
// The new emitter's index, or 0xFFFFFFFF (logged) when lifeTime or
// dropPeriod is not above 0 or their ratio needs a ring too long to draw.
unsigned GrStreakAddEmitter(HGrStreak streak, float lifeTime, float dropPeriod, float textureScale, unsigned flags);
// step: seconds since the last move.
void GrStreakMoveEmitter(HGrStreak streak, unsigned emitter, float step, const MathVec3* pointA,
                         const MathVec3* velocityA, const MathVec3* pointB, const MathVec3* velocityB);
void GrStreakSetEmitterColor(HGrStreak streak, unsigned emitter, const uint32_t* colour);
// The bound becomes the box of every emitter's segments (cleared when no
// emitter has any).
void GrStreakUpdateBound(HGrStreak streak);

// The streak of a handle: null (logged and asserted) for another kind.
GrStreak* IGrStreakResolve(HGrStreak streak);
