// Lightning: bolts that zigzag from sources to targets.
//
// A lightning object holds sources and targets (points the model system
// moves every frame to the nodes they follow) and the live bolts between
// them.  Each source fires on its own timer at one of the enabled targets
// that its mask allows; a bolt lives for a random time from the lifetime
// range, and its shape (a midpoint subdivision of numSegments interior
// points, displaced across the bolt) is drawn anew at every flicker.  Drawn,
// a bolt is a flat ribbon through those points that faces the eye, coloured
// from a table resampled from the colour ramp by bolt age, its texture
// scrolling along it.
//
// Every random number comes from the run-time generator, in the order the
// advance makes its strikes and reshapes: a caller that seeds the generator
// on the advancing thread gets the same bolts every time.  Points are in the
// geometry's own space: the back end applies the world matrix.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/mathutil.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/greffect.h"

struct HGrLightning__;
typedef HGrLightning__* HGrLightning;

enum : unsigned {
    GR_LIGHTNING_BOLT_PHASE = 0x1,        // each bolt's own random offset along its texture
};

// Where a bolt ends around a source or target point.
enum : unsigned {
    GR_LIGHTNING_END_RING = 0,            // a circle of random radius in the xy plane
    GR_LIGHTNING_END_HEMISPHERE = 1,      // the half ball turned towards the other end
    GR_LIGHTNING_END_SPHERE = 2,          // the ball (or sphere) of the range
};

enum : unsigned { GR_LIGHTNING_MAX_TARGETS = 32 };

struct LightningSource {
    MathVec3 point;
    unsigned shape;
    GrRange range;
    float timer;                          // seconds since the last bolt
    float interval;                       // seconds between bolts, at least 0.01
    uint32_t targetMask;                  // bit i: target i may be hit
};

struct LightningTarget {
    MathVec3 point;
    unsigned shape;
    GrRange range;
};

struct LightningBolt {
    MathVec3 start;
    MathVec3 end;
    float age;
    float lifetime;
    float* points;                        // numSegments + 2 displacement pairs, the ends (0, 0)
    float phase;                          // 0..1
    unsigned source;
    unsigned target;
};

struct LightningParams {
    float lifetimeMin;
    float lifetimeMax;
    uint32_t flags;
    float flickerRate;                    // reshapes per second, 0: never
    unsigned numSegments;                 // interior points of a bolt, at least 1
    float scrollRate;                     // texture repeats per second
    float textureLength;                  // bolt length per texture repeat
    float halfWidth;
    float jitter;
};

class GrLightning : public GrGeometry {
public:
    // The vertices: position, ARGB colour, u, v.
    struct Vertex {
        enum : unsigned { Fvf = 0x109 };
        float x, y, z;
        uint32_t color;
        float u, v;
    };

    GrLightning(unsigned transformIndex, const LightningParams& params);
    ~GrLightning() override;

    unsigned GetVertexFvf() override { return Vertex::Fvf; }
    void OutputVertices(unsigned vertexCount, void* vertices, unsigned fvf, unsigned indexCount, uint16_t* indices,
                        const GrMatrix* matrices, const GrMatrix* view, unsigned* pretransformed,
                        unsigned materialFlags) override;
    unsigned GetIndexCount() override;
    unsigned GetVertexCount() override;
    // The bolts drawn: the first ones, as many as fit one batch.
    unsigned DrawnBolts();

    TArray<LightningBolt> m_bolts;
    TArray<uint32_t> m_colors;            // the resampled colour table
    float m_flickerCountdown;
    TArray<float*> m_freePoints;          // released point buffers, reused first
    LightningParams m_params;
    GrRange m_lifetime;
    float m_rampRate;                     // table entries per second of age
    TArray<LightningSource> m_sources;
    TArray<LightningTarget> m_targets;
    float m_flickerOffset;                // -1..1, added to every bolt's texture offset
};

// lifetime: {min, max} seconds.  numSegments 0 is refused (null).
HGrLightning GrLightningCreate(unsigned transformIndex, const float lifetime[2], float flickerRate,
                               unsigned numSegments, float scrollRate, float textureLength, float halfWidth,
                               float jitter, unsigned flags);
// The new source's index; intervals below 0.01 s are raised to it.
unsigned GrLightningAddSource(HGrLightning lightning, unsigned endShape, float interval, const float endRange[2],
                              const MathVec3* point, unsigned targetMask);
// The new target's index, 0xFFFFFFFF (logged) past 32 targets.
unsigned GrLightningAddTarget(HGrLightning lightning, unsigned endShape, const float endRange[2],
                              const MathVec3* point);
// Moving a source drags the start of its live bolts along.
void GrLightningSetSource(HGrLightning lightning, unsigned index, unsigned endShape, float interval,
                          const float endRange[2], const MathVec3* point, unsigned targetMask);
// Moving a target drags the end of the live bolts that hit it along.
void GrLightningSetTarget(HGrLightning lightning, unsigned index, unsigned endShape, const float endRange[2],
                          const MathVec3* point);
void GrLightningSetColorRamp(HGrLightning lightning, unsigned keyCount, const float* times,
                             const uint32_t* colours);
// Ages, flickers and fires; non-zero while bolts exist.  Steps over 1 s
// count as 1 s; sources and targets beyond bit 31 cannot be enabled.
int GrLightningAdvance(HGrLightning lightning, float elapsed, unsigned sourceEnables, unsigned targetEnables);

// The lightning of a handle: null (logged and asserted) for another kind.
GrLightning* IGrLightningResolve(HGrLightning lightning);
