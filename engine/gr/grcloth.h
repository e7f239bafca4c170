// Cloth: a mesh of point masses hanging from a model's bones.
//
// A cloth keeps its particles in world space.  The first m_numLockedVerts
// vertices are locked: each follows the transform of its vertex group (one
// of the submodel's combined transforms), the others are stepped by Verlet
// integration under an acceleration (gravity plus wind over the mass, plus
// the air drag of the root's own motion), kept at their rest distances by
// relaxation and pushed out of cylinders, planes and spheres that follow the
// bones.  The simulation runs on a fixed step of 1/30 s, at most one step
// per advance; drawing interpolates between the last two steps and brings
// the result to where the model is drawn now.
//
// Levels of detail: level 0 is the mesh as created; a reduced level 1 may
// be added, whose vertices are the first ones of level 0.  Switching down
// rebuilds the extra level-0 vertices from the weights of three level-1
// vertices each.
//
// The data comes from model files: counts, constraint pairs, mesh indices,
// level weights, vertex groups and colliders are checked at the call that
// brings them, and a call with data out of range is refused with a log line
// and changes nothing.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/mathutil.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grmodel.h"

struct HGrCloth__;
typedef HGrCloth__* HGrCloth;

enum : unsigned {
    GR_CLOTH_DOUBLE_SIDED = 0x1,          // a second copy with reversed normals and triangles
    GR_CLOTH_NORMALIZE = 0x2,             // normals normalised after each step
    GR_CLOTH_SOFT_LOCK = 0x4,             // free vertices drawn towards their skinned rest position
};

enum : unsigned {
    GR_CLOTH_COLLIDER_CYLINDER = 0,       // from the position along the direction
    GR_CLOTH_COLLIDER_PLANE = 1,          // through the position, the direction its normal
    GR_CLOTH_COLLIDER_SPHERE = 2,
};

struct ClothConstraint {
    uint32_t i, j;                        // particles of the level
    float restLength;
};

struct ClothCollider {
    unsigned type;
    unsigned transformIndex;              // which of the submodel's transforms moves it
    MathVec3 position;
    MathVec3 direction;
    float radius;
};

struct ClothLodWeight {
    float w0, w1, w2;
    uint16_t i0, i1, i2;                  // level-1 particles
};

// The particles of one level.
struct ClothParticleSet {
    unsigned GetPositionCount() const { return count; }

    MathVec3* current = nullptr;
    MathVec3* previous = nullptr;
    unsigned count = 0;
    TArray<ClothConstraint> constraints;
    TArray<MathVec3> lockedLocal;         // group space, one per locked vertex
    TArray<MathVec3> lockedWorld;
};

// Writes output vertices (position, normal, n texture pairs) from separate
// arrays.  One writer exists for each n = 1..4 and negate 0 (normals
// copied) or 1 (normals negated), registered under the key n, or n << 1
// when negated.
class ClothVertexWriter : public THashTableNode<ClothVertexWriter, THashKeyVal<unsigned>> {
public:
    ClothVertexWriter(unsigned n, unsigned negate);
    virtual ~ClothVertexWriter();
    virtual void Write(void* dest, const MathVec3* positions, const MathVec3* normals, const float* texCoords,
                       unsigned count) const = 0;

    unsigned m_n;
    unsigned m_negate;
};

// The registered writer of (n, negate), or null.
const ClothVertexWriter* IGrClothFindWriter(unsigned n, unsigned negate);

class GrCloth : public GrGeometry {
public:
    GrCloth(unsigned groupCount, const unsigned* groupTransformCounts, unsigned transformIndexCount,
            const unsigned* transformIndexes);
    ~GrCloth() override;

    unsigned GetUserValue() override { return m_userValue; }
    unsigned GetVertexFvf() override { return m_fvf; }
    void OutputVertices(unsigned vertexCount, void* vertices, unsigned fvf, unsigned indexCount, uint16_t* indices,
                        const GrMatrix* matrices, const GrMatrix* view, unsigned* pretransformed,
                        unsigned materialFlags) override;
    unsigned GetIndexCount() override;
    unsigned GetVertexCount() override;

    ClothParticleSet m_cps[2];
    unsigned m_userValue;
    unsigned m_doubleSided;
    unsigned m_placementPending;
    unsigned m_flags;
    unsigned m_fvf;
    TArray<uint16_t> m_ib[2];
    GrMatrix m_root;                      // the root group's transform at the last step
    GrMatrix m_rootPrev;                  // and at the step before
    float m_scale;                        // by which the rest lengths have been multiplied
    unsigned m_lodLevel;
    float m_stepTimer;                    // seconds until the next step
    TArray<MathVec3> m_normals;
    TArray<MathVec3> m_normalsPrev;
    unsigned m_numLockedVerts;
    unsigned m_numLodLevels;
    TArray<ClothCollider> m_colliders;
    unsigned m_vertexSize;
    TArray<float> m_texCoords;            // n (u, v) pairs per vertex
    unsigned m_texSets;
    TArray<ClothLodWeight> m_lodWeights;  // per level-0 vertex from the level-1 count on
    unsigned m_vertexCount[2];
    TArray<uint32_t> m_vertGroups;
    TArray<MathVec3> m_restPositions;     // group space, as created
    TArray<float> m_softLock;             // per free vertex, 0..1
};

// vertices: per vertex a position (3 floats) and texSets (u, v) pairs.
// vertexGroups: one per locked vertex (per vertex with GR_CLOTH_SOFT_LOCK),
// null for all 0.  Null (logged) when the data is out of range.
HGrCloth GrClothCreate(unsigned texSets, unsigned vertexCount, const float* vertices, unsigned indexCount,
                       const uint16_t* indices, unsigned lockedCount, const uint32_t* vertexGroups,
                       unsigned groupCount, const unsigned* groupTransformCounts, unsigned transformIndexCount,
                       const unsigned* transformIndexes, unsigned flags);
// pairs: count (i, j) pairs.  False (logged) when refused.
bool GrClothSetConstraints(HGrCloth cloth, unsigned level, unsigned count, const uint16_t* pairs,
                           const float* restLengths);
// weights and weightIndexes: one triple per level-0 vertex from vertexCount on.
bool GrClothSetLod1Mesh(HGrCloth cloth, unsigned vertexCount, unsigned indexCount, const uint16_t* indices,
                        const float* weights, const uint16_t* weightIndexes);
bool GrClothAddCollider(HGrCloth cloth, unsigned type, unsigned transformIndex, const MathVec3* position,
                        const MathVec3* direction, float radius);
// One weight per free vertex of level 0.
bool GrClothSetVertexWeights(HGrCloth cloth, unsigned count, const float* weights);
void GrClothSetLod(HGrCloth cloth, unsigned level);
// iterations: relaxation passes; acceleration: wind over the mass plus
// gravity; inertia: the mass.
void GrClothAdvance(HGrCloth cloth, float elapsed, unsigned iterations, HGrModel model, unsigned submodel,
                    const MathVec3* acceleration, float inertia);
// 0: no cloth advances or draws.
void GrClothSetGlobalValue(unsigned value);

// The cloth of a handle: null (logged and asserted) for another kind.
GrCloth* IGrClothResolve(HGrCloth cloth);
