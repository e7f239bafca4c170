// Particle clouds: point particles born by emitters, moved by force,
// acceleration and drag, stopped or turned by obstacle planes, and drawn as
// quads or triangles turned towards the viewer.
//
// The model system creates one cloud per cloud definition of a model file,
// sets its ramps, obstacles, flipbook and emitters, and then every frame
// places each emitter from the current world matrix
// (GrCloudSetEmitterTransform) and advances the cloud with the elapsed
// time.  Particles live in world coordinates; drawing multiplies them by
// the draw's world matrix and reports the vertices as pretransformed.
// Random numbers come from the run-time library's generator in a fixed
// order per particle, so a seeded generator gives the same cloud.
// Interactive thread only.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/greffect.h"
#include "engine/gr/grmodel.h"

struct HGrCloud__;
typedef HGrCloud__* HGrCloud;

enum : unsigned {
    GR_CLOUD_QUAD_GEOMETRY = 0x1,       // quads instead of triangles
    GR_CLOUD_ROTATED_QUADS = 0x2,       // each quad turned by one of 16 angles (implies quads)
};

// Emitter shapes.
enum : unsigned {
    GR_CLOUD_EMITTER_RING = 0,
    GR_CLOUD_EMITTER_LINE = 1,
    GR_CLOUD_EMITTER_MODEL = 2,
    GR_CLOUD_EMITTER_RECT = 3,
    GR_CLOUD_EMITTER_SPHERE = 4,
    GR_CLOUD_EMITTER_SHAPES = 5,
};

// Obstacle types.
enum : unsigned {
    GR_CLOUD_OBSTACLE_BOUNCE = 0,
    GR_CLOUD_OBSTACLE_SLIDE = 1,
    GR_CLOUD_OBSTACLE_STOP = 2,
    GR_CLOUD_OBSTACLE_KILL = 3,
};

// Material flags that ask for particles sorted back to front.
enum : unsigned { GR_CLOUD_SORT_FLAGS = 0x20000 | 0x40000 | 0x80000 };

struct CloudEmitter {
    unsigned shape;
    float accumulator;                  // seconds since the last particle
    float period;                       // seconds between particles
    GrRange extent;
    MathVec3 velocity;
    GrRange inherit;
    GrRange radial;
    GrRange randomVelocity;
    GrRange mass;
    MathVec3 prevPosition;
    MathVec3 prevVelocity;
    GrModel* model;                     // referenced, or null
    TArray<uint32_t> submodels;
    GrMatrix matrix;                    // world matrix of the last placement
};

struct CloudParticle {
    MathVec3 position;
    MathVec3 velocity;
    MathVec3 acceleration;              // fixed at birth
    float inverseMass;
    float age;
    float lifetime;
    uint32_t rotation;                  // 0..15
};

struct CloudObstacle {
    float plane[4];                     // unit normal and d; positive in front
    uint32_t type;
    float friction;
};

struct CloudFlipbook {
    unsigned across;
    unsigned down;
    unsigned startCell;
    unsigned frameCount;
    float framesPerSecond;
    TArray<float> texCoords;            // 4 (u, v) pairs per frame
};

struct CloudVertex {
    enum : unsigned { Fvf = 0x109 };
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(CloudVertex) == 24, "format 0x109 is 24 bytes");

class GrCloud : public GrGeometry {
public:
    explicit GrCloud(unsigned transformIndex);
    ~GrCloud() override;

    unsigned GetVertexFvf() override { return CloudVertex::Fvf; }
    void OutputVertices(unsigned vertexCount, void* vertices, unsigned fvf, unsigned indexCount, uint16_t* indices,
                        const GrMatrix* matrices, const GrMatrix* view, unsigned* pretransformed,
                        unsigned materialFlags) override;
    unsigned GetIndexCount() override;
    unsigned GetVertexCount() override;
    // The particles drawn: the first ones, as many as fit one batch.
    unsigned DrawnParticles();

    uint32_t m_advanced;
    MathVec3 m_force;
    MathVec3 m_acceleration;
    float m_drag;
    GrRange m_lifetime;
    uint32_t m_rebirthProbability;      // x 32767
    GrCloud* m_rebirthCloud;            // referenced, or null
    uint32_t m_flags;
    CloudFlipbook* m_flipbook;
    TArray<CloudEmitter*> m_emitterArray;
    TArray<CloudParticle> m_particleArray;
    TArray<CloudObstacle> m_obstacleArray;
    TArray<uint32_t> m_colorTable;
    TArray<float> m_scaleTable;
    float m_particleSize;
    float m_rampRate;                   // table entries per second of age
};

// Ranges are {min, max}.  None when the lifetime's minimum is not above 0,
// a range is inverted, or a rebirth probability comes without a cloud.
HGrCloud GrCloudCreate(unsigned transformIndex, float particleSize, const float force[3],
                       const float acceleration[3], float drag, const float lifetime[2], float rebirthProbability,
                       HGrCloud rebirthCloud, unsigned flags);
// The new emitter's index, or 0xFFFFFFFF when the shape is unknown, the
// period or the smallest mass is not above 0, or a range is inverted.
unsigned GrCloudAddEmitter(HGrCloud cloud, unsigned shape, float period, const float extent[2],
                           const float velocity[3], const float inherit[2], const float radial[2],
                           const float randomVelocity[2], const float mass[2]);
void GrCloudSetEmitterModel(HGrCloud cloud, unsigned emitter, HGrModel model, unsigned submodelCount,
                            const unsigned* submodels);
// The emitter takes the current world matrix.
void GrCloudSetEmitterTransform(HGrCloud cloud, unsigned emitter);
void GrCloudSetFlipbook(HGrCloud cloud, unsigned across, unsigned down, unsigned startCell, unsigned frameCount,
                        float framesPerSecond);
void GrCloudSetObstacles(HGrCloud cloud, unsigned count, const float (*planes)[4], const unsigned* types,
                         const float* friction);
void GrCloudSetColorRamp(HGrCloud cloud, unsigned keyCount, const float* times, const uint32_t* colours);
void GrCloudSetScaleRamp(HGrCloud cloud, unsigned keyCount, const float* times, const float* scales);
// Non-zero while particles exist.  position is not read.
int GrCloudAdvance(HGrCloud cloud, float elapsed, const float position[3], unsigned emitterCount,
                   const unsigned* enables);
// Removes every emitter; the particles live on.  Returns the longest life
// left to any particle (0 without particles).
float GrCloudStopEmitters(HGrCloud cloud);
// Closing the handle (HandleClose) drops a reference.
