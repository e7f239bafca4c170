// Cloth: creation and levels of detail, the fixed-step simulation and the
// interpolated output.
//
// Data flow.  GrClothAdvance counts the step timer down and, once per 1/30 s
// at most, reads the submodel's combined transforms: the first step places
// the cloth on the model (group space to world space); a root that jumps
// more than 40 units carries the cloth along; then one Verlet step, the
// locked vertices' world positions, and `iterations` passes of constraint
// relaxation, colliders and pinning; the bound and the normals follow.
// OutputVertices only reads: it blends the last two steps by how far the
// timer has run and moves the result from the root of the last step to
// the root of the draw, locked vertices skinned directly.  Vertices are
// written by the registered writer of the cloth's texture-set count.
#include "engine/gr/grcloth.h"
#include <math.h>
#include <string.h>
#include <algorithm>
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/log.h"
#include "engine/gr/grfvf.h"

namespace {

const float STEP = 1.0f / 30.0f;
// Serves both as the smallest elapsed time, speed and scale change that count and as a guard added
// to or put in place of divisors.
const float TINY = 0.00000001f;

// The cloth switch of the whole program.
unsigned s_clothSwitch = 1;

// Output scratch shared by all cloths: grown to the largest cloth drawn.
TArray<MathVec3> s_positions;
TArray<MathVec3> s_normals;

MathVec3 Sub(const MathVec3& a, const MathVec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

MathVec3 Add(const MathVec3& a, const MathVec3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

MathVec3 Scale(const MathVec3& a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}

float ClothDot(const MathVec3& a, const MathVec3& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

MathVec3 Cross(const MathVec3& a, const MathVec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

MathVec3 Lerp(const MathVec3& a, const MathVec3& b, float f) {
    return {a.x + (b.x - a.x) * f, a.y + (b.y - a.y) * f, a.z + (b.z - a.z) * f};
}

MathVec3 Translation(const GrMatrix& m) {
    return {m.m[0][3], m.m[1][3], m.m[2][3]};
}

float FloatOfBits(uint32_t bits) {
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

uint32_t BitsOfFloat(float f) {
    uint32_t bits;
    memcpy(&bits, &f, sizeof bits);
    return bits;
}

// ---- writers ----

typedef THashTable<ClothVertexWriter, THashKeyVal<unsigned>> WriterTable;

// Set up before the writers below, which register themselves into it; torn
// down after them.
WriterTable s_writers;

// Keys are not unique: two sets unnegated and one set negated both give 2, and (4, 0) and (2, 1)
// both give 4. A lookup therefore has to compare the two values themselves as well.
unsigned WriterKey(unsigned n, unsigned negate) {
    return negate ? n << 1 : n;
}

// Writes interleaved vertices of 6 + 2N floats: position, normal, then N texture-coordinate pairs.
// That stride must agree with m_vertexSize, 24 + 8N bytes, since the back faces are placed by it.
// NEGATE turns the normals round for those faces.
template <unsigned N, unsigned NEGATE>
class ClothVertexWriterN : public ClothVertexWriter {
public:
    ClothVertexWriterN() : ClothVertexWriter(N, NEGATE) {}
    void Write(void* dest, const MathVec3* positions, const MathVec3* normals, const float* texCoords,
               unsigned count) const override {
        float* out = static_cast<float*>(dest);
        for (unsigned v = 0; v < count; ++v) {
            out[0] = positions[v].x, out[1] = positions[v].y, out[2] = positions[v].z;
            // Subtracting from 0 rather than negating keeps a zero component at +0 instead of -0.
            if (NEGATE)
                out[3] = 0.0f - normals[v].x, out[4] = 0.0f - normals[v].y, out[5] = 0.0f - normals[v].z;
            else
                out[3] = normals[v].x, out[4] = normals[v].y, out[5] = normals[v].z;
            memcpy(out + 6, texCoords + 2 * N * v, 2 * N * sizeof(float));
            out += 6 + 2 * N;
        }
    }
};

ClothVertexWriterN<1, 0> s_writer10;
ClothVertexWriterN<2, 0> s_writer20;
ClothVertexWriterN<3, 0> s_writer30;
ClothVertexWriterN<4, 0> s_writer40;
ClothVertexWriterN<1, 1> s_writer11;
ClothVertexWriterN<2, 1> s_writer21;
ClothVertexWriterN<3, 1> s_writer31;
ClothVertexWriterN<4, 1> s_writer41;

// ---- levels ----

void FreeLevel(ClothParticleSet* set) {
    FREE(set->current);
    FREE(set->previous);
    set->current = set->previous = nullptr;
    set->count = 0;
}

// Level l takes c positions (stride bytes apart) and k mesh indices; the
// double-sided copy of the triangles follows the indices.
bool SetUpLevel(GrCloth* cloth, unsigned l, unsigned c, const void* positions, size_t stride, unsigned k,
                const uint16_t* indices) {
    ClothParticleSet* set = &cloth->m_cps[l];
    // At least one element is requested, so that a null result means failure even for a level
    // without vertices. Both arrays are obtained before the old ones are freed, which leaves the
    // level's old particles in place if this fails.
    MathVec3* current = static_cast<MathVec3*>(ALLOC((size_t)(c ? c : 1) * sizeof(MathVec3), MEM_FLAG_ZERO));
    MathVec3* previous = static_cast<MathVec3*>(ALLOC((size_t)(c ? c : 1) * sizeof(MathVec3), MEM_FLAG_ZERO));
    TArray<uint16_t>* ib = &cloth->m_ib[l];
    if (!current || !previous || !ib->Set(indices, k)) {
        FREE(current);
        FREE(previous);
        return false;
    }
    // The back triangles use the second copy of the vertices and reversed winding: with c = 4,
    // triangle 0 1 2 becomes 6 5 4. Creation limits double-sided cloth to 0x8000 vertices, so the
    // largest shifted index, 0x7FFF + 0x8000, still fits 16 bits.
    if (cloth->m_doubleSided) {
        for (unsigned t = 0; t + 2 < k; t += 3) {
            uint16_t tri[3] = {(uint16_t)(indices[t + 2] + c), (uint16_t)(indices[t + 1] + c),
                               (uint16_t)(indices[t] + c)};
            ib->Append(tri, 3);
        }
    }
    FreeLevel(set);
    set->current = current;
    set->previous = previous;
    set->count = c;
    cloth->m_vertexCount[l] = c;
    const char* p = static_cast<const char*>(positions);
    for (unsigned v = 0; v < c; ++v)
        memcpy(&current[v], p + v * stride, sizeof(MathVec3));
    // Locked vertices are the first ones of a level. Their starting positions are kept apart
    // because the simulation overwrites current, while each step transforms these afresh into
    // lockedWorld.
    set->lockedLocal.Set(current, cloth->m_numLockedVerts);
    set->lockedWorld.Truncate(0);
    set->lockedWorld.GrowZero(cloth->m_numLockedVerts);
    // Equal arrays mean no velocity. The first advance also relies on previous still holding the
    // unplaced positions.
    memcpy(previous, current, (size_t)c * sizeof(MathVec3));
    return true;
}

// Everything downstream indexes with these values unchecked or nearly so, which is why the whole
// list is tested before anything is stored. A count of 0 passes, even with a null pointer.
bool CheckIndices(const char* what, unsigned k, const uint16_t* indices, unsigned c) {
    if (k % 3) {
        LogMsg(LOG_SEVERITY_WARNING, "Cloth %s refused: %u indices do not make whole triangles.\n", what, k);
        return false;
    }
    if (k && !indices) {
        LogMsg(LOG_SEVERITY_WARNING, "Cloth %s refused: no indices.\n", what);
        return false;
    }
    for (unsigned i = 0; i < k; ++i) {
        if (indices[i] >= c) {
            LogMsg(LOG_SEVERITY_WARNING, "Cloth %s refused: index %u names vertex %u of %u.\n", what, i,
                   (unsigned)indices[i], c);
            return false;
        }
    }
    return true;
}

// Covers both levels, not just the active one, so a change of level finds its constraints already
// at the current scale.
void MultiplyRestLengths(GrCloth* cloth, float factor) {
    for (ClothParticleSet& set : cloth->m_cps)
        for (ClothConstraint& c : set.constraints)
            c.restLength *= factor;
}

// ---- the step ----

void RelaxConstraints(ClothParticleSet* set) {
    // Each constraint moves its two ends equally, and in place, so later constraints see the
    // earlier corrections and the result depends on their order. Locked particles are moved too;
    // the pinning at the end of each pass puts them back.
    MathVec3* p = set->current;
    for (const ClothConstraint& c : set->constraints) {
        MathVec3 d = Sub(p[c.j], p[c.i]);
        float r = c.restLength;
        // This avoids a square root: (r * r + d * d) / 2r is one Newton step from r towards the
        // length of d, and its reciprocal is k. With rest length 2 and distance 4, s = 20, k = 0.2
        // and f = 0.1 * (5 - 2) = 0.3, so the distance falls to 1.6; further passes settle towards
        // 2. The estimates make real results differ slightly.
        float s = r * r + ClothDot(d, d);
        float invS = s, invTwoR = 2.0f * r;
        MathRecipEstimate(&invS);
        MathRecipEstimate(&invTwoR);
        float k = 2.0f * r * invS;
        // The cap weakens the correction of very short links, where 2r exceeds r * r + d * d.
        if (k > 1.0f)
            k = 1.0f;
        // A rest length of 0 pulls with weight 0: nothing moves (and the
        // reciprocal of 0 is not multiplied by it).
        if (!(k > 0.0f))
            continue;
        // Positive f draws the ends together when they are too far apart, negative f pushes them
        // away from each other.
        float f = 0.5f * k * (s * invTwoR - r);
        p[c.i] = Add(p[c.i], Scale(d, f));
        p[c.j] = Sub(p[c.j], Scale(d, f));
    }
}

// False for a collider type that cannot be: the advance stops there.
bool Collide(GrCloth* cloth, const ClothCollider& col, const GrMatrix* transforms) {
    ClothParticleSet* set = &cloth->m_cps[cloth->m_lodLevel];
    const GrMatrix* m = &transforms[col.transformIndex];
    MathVec3 centre, axis;
    GrMatrixTransformPoint(&centre, m, &col.position);
    GrMatrixTransformVector(&axis, m, &col.direction);
    // The estimate turns the squared length into its reciprocal root, so the scaling leaves an
    // axis of about unit length whatever scale the transform holds.
    float len = ClothDot(axis, axis);
    MathRsqrtEstimate(&len);
    axis = Scale(axis, len);
    // Under uneven scaling the largest factor is used, so the radius is never too small for any
    // axis.
    float rho = col.radius * GrMatrixGetMaxScale(m);
    float rho2 = rho * rho;
    // Locked vertices are skipped: the pinning that follows would overwrite any push.
    for (unsigned v = cloth->m_numLockedVerts; v < set->count; ++v) {
        MathVec3& p = set->current[v];
        switch (col.type) {
        case GR_CLOTH_COLLIDER_CYLINDER: {
            MathVec3 d = Sub(p, centre);
            float t = ClothDot(d, axis);
            // The cylinder starts at centre and runs without end along the axis; vertices behind
            // its start are left alone.
            if (t >= 0.0f) {
                MathVec3 w = Sub(d, Scale(axis, t));
                float w2 = ClothDot(w, w);
                // Only the part of d across the axis is rescaled, so the vertex keeps its place
                // along the cylinder. The length is approximated as for the sphere below.
                if (w2 < rho2)
                    p = Add(Add(centre, Scale(axis, t)), Scale(w, rho / ((w2 + rho2) / (2.0f * rho) + TINY)));
            }
            break;
        }
        case GR_CLOTH_COLLIDER_PLANE: {
            // The plane passes through centre and pushes towards the axis direction; the radius
            // plays no part. A vertex at 1 along the axis with the plane at 3 moves by 2.
            float pa = ClothDot(p, axis), ca = ClothDot(centre, axis);
            if (pa < ca)
                p = Add(p, Scale(axis, ca - pa));
            break;
        }
        case GR_CLOTH_COLLIDER_SPHERE: {
            MathVec3 d = Sub(p, centre);
            float d2 = ClothDot(d, d);
            // The divisor is a Newton estimate of the distance that is never below the true one,
            // so a vertex inside lands at or just under the surface. With radius 2 and distance 1
            // the divisor is 1.25 and the vertex goes to 1.6; the next pass takes it to about
            // 1.95. A vertex exactly at the centre has no direction to go and stays.
            if (d2 < rho2)
                p = Add(centre, Scale(d, rho / ((d2 + rho2) / (2.0f * rho) + TINY)));
            break;
        }
        default:
            AssertFail("No valid case for switch variable 'curr->type'", __FILE__, __LINE__);
            return false;
        }
    }
    return true;
}

// Sums the face normals of the active level into its vertices. It must run after the particles
// have their final positions for the step, and once per step, because each call moves the current
// normals into the previous slot that drawing blends from.
void ComputeNormals(GrCloth* cloth) {
    if (cloth->m_normals.Count() != cloth->m_normalsPrev.Count()) {
        AssertFail("a.Count() == b.Count()", __FILE__, __LINE__);
        return;
    }
    // The swap reuses the older array for the new normals, so nothing is allocated; both arrays
    // must therefore have the same length.
    cloth->m_normals.Swap(cloth->m_normalsPrev);
    const ClothParticleSet& set = cloth->m_cps[cloth->m_lodLevel];
    unsigned count = cloth->m_normals.Count();
    MathVec3* n = cloth->m_normals.Ptr();
    if (count)
        memset(n, 0, (size_t)count * sizeof(MathVec3));
    const TArray<uint16_t>& ib = cloth->m_ib[cloth->m_lodLevel];
    // The second half of a double-sided list is the reversed copy, and adding it would cancel the
    // front faces' normals.
    unsigned k = cloth->m_doubleSided ? ib.Count() / 2 : ib.Count();
    const MathVec3* p = set.current;
    for (unsigned t = 0; t + 2 < k; t += 3) {
        unsigned i0 = ib.Ptr()[t], i1 = ib.Ptr()[t + 1], i2 = ib.Ptr()[t + 2];
        if (i0 >= count || i1 >= count || i2 >= count)
            continue;
        // The cross product is left unnormalized, so each triangle counts in proportion to its
        // area.
        MathVec3 c = Cross(Sub(p[i1], p[i0]), Sub(p[i2], p[i0]));
        n[i0] = Add(n[i0], c), n[i1] = Add(n[i1], c), n[i2] = Add(n[i2], c);
    }
    if (cloth->m_flags & GR_CLOTH_NORMALIZE) {
        for (unsigned v = 0; v < count; ++v) {
            float s = ClothDot(n[v], n[v]);
            // A reciprocal square root from the bit pattern, refined once. For s = 4 the bits give
            // y0 = 0.5 and the refinement keeps 0.5; for s = 2 they give 0.75, refined to about
            // 0.706. For s = 0 the result is large but finite, so the normal of a vertex without
            // triangles stays zero rather than becoming NaN.
            float y0 = FloatOfBits((0xBE800000u - BitsOfFloat(s)) >> 1);
            float y = y0 * (1.47f - 0.47f * s * y0 * y0);
            n[v] = Scale(n[v], y);
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Writers

ClothVertexWriter::ClothVertexWriter(unsigned n, unsigned negate) : m_n(n), m_negate(negate) {
    // The writer links itself into the table as it is constructed, so defining a static instance
    // is all it takes to register a format.
    unsigned key = WriterKey(n, negate);
    SetValue(key);
    s_writers.Add(this, key);
}

ClothVertexWriter::~ClothVertexWriter() {
    // Takes the writer out of the table before its storage goes, so that no lookup can reach it.
    Unlink();
}

const ClothVertexWriter* IGrClothFindWriter(unsigned n, unsigned negate) {
    unsigned key = WriterKey(n, negate);
    // Walks all entries under the shared key and returns the one whose set count and negation both
    // match.
    for (const ClothVertexWriter* w = s_writers.Find(key, key); w; w = s_writers.FindNext(w, key, key))
        if (w->m_n == n && w->m_negate == negate)
            return w;
    return nullptr;
}

// ---------------------------------------------------------------------------
// The object

GrCloth::GrCloth(unsigned groupCount, const unsigned* groupTransformCounts, unsigned transformIndexCount,
                 const unsigned* transformIndexes)
    : GrGeometry(groupCount, groupTransformCounts, transformIndexCount, transformIndexes),
      m_userValue(0),
      m_doubleSided(0),
      m_placementPending(1),
      m_flags(0),
      m_fvf(0),
      m_scale(1.0f),
      m_lodLevel(0),
      m_stepTimer(0.0f),
      m_numLockedVerts(0),
      m_numLodLevels(1),
      m_colliders(7),
      m_vertexSize(0),
      m_texSets(0),
      m_vertexCount{0, 0} {
    m_ib[0] = TArray<uint16_t>(128);
    m_ib[1] = TArray<uint16_t>(128);
    // Until the first advance places the cloth, both roots are identity and the timer is 0, so
    // drawing shows the group-space positions moved by the first matrix alone.
    GrMatrixIdentity(&m_root);
    GrMatrixIdentity(&m_rootPrev);
}

GrCloth::~GrCloth() {
    FreeLevel(&m_cps[0]);
    FreeLevel(&m_cps[1]);
}

// Both counts drop to 0 while the switch is off, which is the case OutputVertices accepts without
// writing. A double-sided cloth counts its vertices twice, once per facing.
unsigned GrCloth::GetVertexCount() {
    if (!s_clothSwitch)
        return 0;
    return m_vertexCount[m_lodLevel] * (m_doubleSided ? 2 : 1);
}

unsigned GrCloth::GetIndexCount() {
    if (!s_clothSwitch)
        return 0;
    return m_ib[m_lodLevel].Count();
}

void GrCloth::OutputVertices(unsigned vertexCount, void* vertices, unsigned fvf, unsigned indexCount,
                             uint16_t* indices, const GrMatrix* matrices, const GrMatrix*, unsigned* pretransformed,
                             unsigned) {
    *pretransformed = 1;
    // Switched off, the cloth announced nothing and writes nothing.
    if (!s_clothSwitch && !vertexCount && !indexCount)
        return;
    unsigned verts = m_vertexCount[m_lodLevel];
    const ClothParticleSet& set = m_cps[m_lodLevel];
    // From here each check protects a write or read of fixed size: the writer ignores the caller's
    // format and counts, so a mismatch would run past a buffer or scramble the vertices.
    if (fvf != m_fvf) {
        AssertFail("vertexFvf == m_fvf", __FILE__, __LINE__);
        return;
    }
    if (indexCount != m_ib[m_lodLevel].Count()) {
        AssertFail("indexCount == m_ib[m_lodLevel].Count()", __FILE__, __LINE__);
        return;
    }
    if (vertexCount != verts * (m_doubleSided ? 2 : 1)) {
        AssertFail("vertexCount == GetVertexCount()", __FILE__, __LINE__);
        return;
    }
    if (verts > m_restPositions.Count()) {
        AssertFail("verts <= m_restPositions.Count()", __FILE__, __LINE__);
        return;
    }
    // Creation and GrClothSetLod size both normal arrays to the active level, and the loops below
    // index them by vertex.
    if (verts != m_normals.Count() || verts != m_normalsPrev.Count()) {
        AssertFail("verts == m_normals.Count() && verts == m_normalsPrev.Count()", __FILE__, __LINE__);
        return;
    }
    if (!matrices) {
        AssertFail("matrices", __FILE__, __LINE__);
        return;
    }
    const ClothVertexWriter* output = IGrClothFindWriter(m_texSets, 0);
    const ClothVertexWriter* outputBack = IGrClothFindWriter(m_texSets, 1);
    if (!output || !outputBack) {
        AssertFail("output", __FILE__, __LINE__);
        return;
    }
    if (!s_positions.Reserve(verts) || !s_normals.Reserve(verts))
        return;
    MathVec3* pos = s_positions.Ptr();
    MathVec3* nrm = s_normals.Ptr();

    // How far time has run from the last step towards the next one.
    float f = 1.0f - m_stepTimer / STEP;
    // The root is blended entry by entry with the same f as the particles. Right after an ordinary
    // step the timer is 1/30 and f is 0, which draws the step before; at 0.025 s left f is 0.25,
    // and at 0 the newest step is drawn in full.
    GrMatrix root;
    for (unsigned r = 0; r < 3; ++r)
        for (unsigned c = 0; c < 4; ++c)
            root.m[r][c] = m_rootPrev.m[r][c] + (m_root.m[r][c] - m_rootPrev.m[r][c]) * f;
    root.flags = m_rootPrev.flags | m_root.flags;
    GrMatrixInvert(&root);
    GrMatrix t;
    // Read from right to left: world space back into the blended root, then out through the matrix
    // of this draw. The cloth thus stays attached to the model even when the model has moved since
    // the last step.
    GrMatrixMultiply(&t, &matrices[0], &root);

    // These vertices come from the rest positions and the matrices of this draw, so the attached
    // edge does not lag with the simulation.
    unsigned locked = m_numLockedVerts < verts ? m_numLockedVerts : verts;
    for (unsigned v = 0; v < locked; ++v)
        GrMatrixTransformPoint(&pos[v], &matrices[m_vertGroups[v]], &m_restPositions[v]);
    // Soft locking needs every vertex's group and a weight per free vertex.
    bool soft = (m_flags & GR_CLOTH_SOFT_LOCK) && m_vertGroups.Count() >= verts &&
                m_softLock.Count() == m_cps[0].GetPositionCount() - m_numLockedVerts;
    for (unsigned v = locked; v < verts; ++v) {
        // Weight 0 keeps the simulated position and weight 1 the skinned one. Weights are stored
        // for free vertices only, hence the index less the locked count.
        MathVec3 p = Lerp(set.previous[v], set.current[v], f);
        GrMatrixTransformPoint(&pos[v], &t, &p);
        if (soft) {
            MathVec3 skinned;
            GrMatrixTransformPoint(&skinned, &matrices[m_vertGroups[v]], &m_restPositions[v]);
            pos[v] = Lerp(pos[v], skinned, m_softLock[v - m_numLockedVerts]);
        }
    }
    for (unsigned v = 0; v < verts; ++v) {
        // Only level 0 blends its normals; the coarser level shows those of the latest step.
        MathVec3 n = m_lodLevel == 0 ? Lerp(m_normalsPrev[v], m_normals[v], f) : m_normals[v];
        GrMatrixTransformVector(&nrm[v], &t, &n);
    }

    output->Write(vertices, pos, nrm, m_texCoords.Ptr(), verts);
    // The back copy follows directly after the front vertices, where the shifted indices of
    // SetUpLevel expect it.
    if (m_doubleSided)
        outputBack->Write(static_cast<char*>(vertices) + (size_t)verts * m_vertexSize, pos, nrm, m_texCoords.Ptr(),
                          verts);
    if (indexCount)
        memcpy(indices, m_ib[m_lodLevel].Ptr(), (size_t)indexCount * sizeof(uint16_t));
}

// Returns null both for a handle that does not resolve and for geometry of another kind; only the
// second is reported here.
GrCloth* IGrClothResolve(HGrCloth cloth) {
    GrGeometry* geometry = IGrGeometryResolve(cloth);
    if (!geometry)
        return nullptr;
    GrCloth* ptr = dynamic_cast<GrCloth*>(geometry);
    if (!ptr) {
        LogMsg(LOG_SEVERITY_WARNING, "Geometry handle is not cloth.\n");
        AssertFail("ptr", __FILE__, __LINE__);
    }
    return ptr;
}

// ---------------------------------------------------------------------------
// Creation and levels

HGrCloth GrClothCreate(unsigned texSets, unsigned vertexCount, const float* vertices, unsigned indexCount,
                       const uint16_t* indices, unsigned lockedCount, const uint32_t* vertexGroups,
                       unsigned groupCount, const unsigned* groupTransformCounts, unsigned transformIndexCount,
                       const unsigned* transformIndexes, unsigned flags) {
    if (texSets < 1 || texSets > 4) {
        LogMsg(LOG_SEVERITY_WARNING, "Cloth refused: %u texture-coordinate sets (1 to 4 are drawn).\n", texSets);
        return nullptr;
    }
    if (lockedCount > vertexCount || (vertexCount && !vertices)) {
        LogMsg(LOG_SEVERITY_WARNING, "Cloth refused: %u locked of %u vertices.\n", lockedCount, vertexCount);
        return nullptr;
    }
    // The back faces' indices follow the front ones' vertex count.
    if ((flags & GR_CLOTH_DOUBLE_SIDED) && vertexCount > 0x8000) {
        LogMsg(LOG_SEVERITY_WARNING, "Cloth refused: %u vertices cannot be drawn double-sided.\n", vertexCount);
        return nullptr;
    }
    if (!CheckIndices("mesh", indexCount, indices, vertexCount))
        return nullptr;
    unsigned groups = groupCount ? groupCount : 1;
    // Without soft locking only the locked vertices are skinned and need a group; with it every
    // vertex does.
    unsigned groupEntries = (flags & GR_CLOTH_SOFT_LOCK) ? vertexCount : lockedCount;
    // Groups may be omitted, in which case the entries made below stay 0 and all vertices follow
    // group 0.
    if (vertexGroups) {
        for (unsigned v = 0; v < groupEntries; ++v) {
            if (vertexGroups[v] >= groups) {
                LogMsg(LOG_SEVERITY_WARNING, "Cloth refused: vertex %u is in group %u of %u.\n", v, vertexGroups[v],
                       groups);
                return nullptr;
            }
        }
    }

    GrCloth* cloth = new GrCloth(groupCount, groupTransformCounts, transformIndexCount, transformIndexes);
    // This reference keeps the cloth alive while it is filled in; on failure the Release below
    // gives it up.
    cloth->AddRef();
    cloth->m_fvf = GR_FVF_POSITION | GR_FVF_NORMAL | GR_FVF_TEXCOORDS(texSets);
    cloth->m_vertexSize = 24 + 8 * texSets;
    cloth->m_texSets = texSets;
    cloth->m_flags = flags;
    cloth->m_doubleSided = flags & GR_CLOTH_DOUBLE_SIDED;
    cloth->m_numLockedVerts = lockedCount;
    // The input carries no normals, so it is 12 bytes shorter per vertex than the output: 20 bytes
    // against 32 for one texture set.
    size_t stride = 12 + 8 * (size_t)texSets;
    bool ok = cloth->m_restPositions.SetCount(vertexCount) && cloth->m_texCoords.SetCount(vertexCount * 2 * texSets) &&
              (!groupEntries || cloth->m_vertGroups.GrowZero(groupEntries));
    const char* p = reinterpret_cast<const char*>(vertices);
    if (ok) {
        for (unsigned v = 0; v < vertexCount; ++v) {
            memcpy(&cloth->m_restPositions[v], p + v * stride, sizeof(MathVec3));
            memcpy(&cloth->m_texCoords.Ptr()[v * 2 * texSets], p + v * stride + 12, 8 * (size_t)texSets);
        }
        if (vertexGroups && groupEntries)
            memcpy(cloth->m_vertGroups.Ptr(), vertexGroups, groupEntries * sizeof(uint32_t));
        // The particles are read straight from the interleaved input, by its stride, and begin in
        // group space.
        ok = (!vertexCount || (cloth->m_normals.GrowZero(vertexCount) && cloth->m_normalsPrev.GrowZero(vertexCount))) &&
             SetUpLevel(cloth, 0, vertexCount, vertices, stride, indexCount, indices);
    }
    if (!ok) {
        cloth->Release();
        return nullptr;
    }
    return static_cast<HGrCloth>(IGrGeometryMakeHandle(cloth, "HGrCloth"));
}

// Replaces the constraints of one level. Everything is checked first, so a refused call leaves the
// old ones standing. Lengths are stored as given, and the first advance multiplies those present
// by the root's scale. Level 1 takes constraints only once its mesh is set.
bool GrClothSetConstraints(HGrCloth cloth, unsigned level, unsigned count, const uint16_t* pairs,
                           const float* restLengths) {
    GrCloth* c = IGrClothResolve(cloth);
    if (!c)
        return false;
    if (level >= c->m_numLodLevels) {
        LogMsg(LOG_SEVERITY_WARNING, "Cloth constraints refused: level %u of %u.\n", level, c->m_numLodLevels);
        return false;
    }
    ClothParticleSet* set = &c->m_cps[level];
    if (count && (!pairs || !restLengths)) {
        LogMsg(LOG_SEVERITY_WARNING, "Cloth constraints refused: no pairs.\n");
        return false;
    }
    for (unsigned k = 0; k < count; ++k) {
        if (pairs[2 * k] >= set->count || pairs[2 * k + 1] >= set->count) {
            LogMsg(LOG_SEVERITY_WARNING, "Cloth constraints refused: pair %u (%u, %u) of %u particles.\n", k,
                   (unsigned)pairs[2 * k], (unsigned)pairs[2 * k + 1], set->count);
            return false;
        }
    }
    ClothConstraint* out = nullptr;
    set->constraints.Truncate(0);
    if (count && !(out = set->constraints.Grow(count)))
        return false;
    for (unsigned k = 0; k < count; ++k)
        out[k] = {pairs[2 * k], pairs[2 * k + 1], restLengths[k]};
    // Relaxation works in place and is sensitive to order, so sorting makes the result independent
    // of the order in which distinct pairs were passed.
    std::sort(set->constraints.begin(), set->constraints.end(), [](const ClothConstraint& a, const ClothConstraint& b) {
        return a.i != b.i ? a.i < b.i : a.j < b.j;
    });
    return true;
}

// Level 1 reuses the first vertexCount particles of level 0, so it must contain all locked ones
// and takes no positions of its own. Each vertex it leaves out is described by three weights and
// three level 1 vertices, used to rebuild it on the way back. It can be set once, and copies level
// 0's current positions, which are in group space only before the first advance.
bool GrClothSetLod1Mesh(HGrCloth cloth, unsigned vertexCount, unsigned indexCount, const uint16_t* indices,
                        const float* weights, const uint16_t* weightIndexes) {
    GrCloth* c = IGrClothResolve(cloth);
    if (!c)
        return false;
    unsigned c0 = c->m_cps[0].GetPositionCount();
    if (c->m_numLodLevels != 1 || vertexCount < c->m_numLockedVerts || vertexCount > c0) {
        LogMsg(LOG_SEVERITY_WARNING, "Cloth level 1 refused: %u vertices (level 0 has %u, %u locked, %u levels).\n",
               vertexCount, c0, c->m_numLockedVerts, c->m_numLodLevels);
        return false;
    }
    if (!CheckIndices("level 1", indexCount, indices, vertexCount))
        return false;
    // With 100 vertices at level 0 and 40 here, 60 entries follow; entry 0 rebuilds vertex 40, and
    // the arrays hold 180 values each.
    unsigned extra = c0 - vertexCount;
    if (extra && (!weights || !weightIndexes)) {
        LogMsg(LOG_SEVERITY_WARNING, "Cloth level 1 refused: no weights.\n");
        return false;
    }
    for (unsigned k = 0; k < 3 * extra; ++k) {
        if (weightIndexes[k] >= vertexCount) {
            LogMsg(LOG_SEVERITY_WARNING, "Cloth level 1 refused: weight of vertex %u names vertex %u of %u.\n",
                   vertexCount + k / 3, (unsigned)weightIndexes[k], vertexCount);
            return false;
        }
    }
    c->m_lodWeights.Truncate(0);
    ClothLodWeight* w = extra ? c->m_lodWeights.Grow(extra) : nullptr;
    if (extra && !w)
        return false;
    if (!SetUpLevel(c, 1, vertexCount, c->m_cps[0].current, sizeof(MathVec3), indexCount, indices))
        return false;
    for (unsigned k = 0; k < extra; ++k)
        w[k] = {weights[3 * k], weights[3 * k + 1], weights[3 * k + 2], weightIndexes[3 * k],
                weightIndexes[3 * k + 1], weightIndexes[3 * k + 2]};
    // The level becomes selectable last, after its particles, indices and weights are complete.
    c->m_numLodLevels = 2;
    return true;
}

// The transform index is held below the group count, and the advance refuses a submodel with fewer
// transforms, so Collide can index without a check. Position and direction are read for every type
// and must not be null.
bool GrClothAddCollider(HGrCloth cloth, unsigned type, unsigned transformIndex, const MathVec3* position,
                        const MathVec3* direction, float radius) {
    GrCloth* c = IGrClothResolve(cloth);
    if (!c)
        return false;
    if (type > GR_CLOTH_COLLIDER_SPHERE || transformIndex >= c->m_groupCount) {
        LogMsg(LOG_SEVERITY_WARNING, "Cloth collider refused: type %u on transform %u of %u.\n", type,
               transformIndex, c->m_groupCount);
        return false;
    }
    ClothCollider col = {type, transformIndex, *position, *direction, radius};
    return c->m_colliders.Add(col) != 0xFFFFFFFFu;
}

// Sets one weight per free vertex of level 0. Unless all vertices are locked, the cloth must have
// been created with the soft-lock flag, since only then does every vertex have a group.
bool GrClothSetVertexWeights(HGrCloth cloth, unsigned count, const float* weights) {
    GrCloth* c = IGrClothResolve(cloth);
    if (!c)
        return false;
    unsigned c0 = c->m_cps[0].GetPositionCount();
    // Soft locking skins every vertex: each needs its group.
    if (count != c0 - c->m_numLockedVerts || c->m_vertGroups.Count() < c0 || (count && !weights)) {
        LogMsg(LOG_SEVERITY_WARNING, "Cloth weights refused: %u for %u free vertices, %u with groups.\n", count,
               c0 - c->m_numLockedVerts, c->m_vertGroups.Count());
        return false;
    }
    if (!c->m_softLock.Set(weights, count))
        return false;
    c->m_flags |= GR_CLOTH_SOFT_LOCK;
    return true;
}

// Carries the moving state from one level to the other, so the cloth does not restart. A level
// above the last is clamped. The new level's normals stay zero until the next step computes them.
void GrClothSetLod(HGrCloth cloth, unsigned level) {
    GrCloth* c = IGrClothResolve(cloth);
    if (!c)
        return;
    if (level > c->m_numLodLevels - 1)
        level = c->m_numLodLevels - 1;
    if (level == c->m_lodLevel)
        return;
    ClothParticleSet* from = &c->m_cps[c->m_lodLevel];
    ClothParticleSet* to = &c->m_cps[level];
    c->m_stepTimer = 0.0f;                     // a step at the next advance
    unsigned count = c->m_vertexCount[level];
    c->m_normals.Truncate(0);
    c->m_normalsPrev.Truncate(0);
    if (!c->m_normals.GrowZero(count) || !c->m_normalsPrev.GrowZero(count))
        return;
    // The smaller level is a prefix of the larger, so the common particles copy across directly,
    // with both positions to keep their velocity.
    unsigned shared = from->count < to->count ? from->count : to->count;
    memcpy(to->current, from->current, (size_t)shared * sizeof(MathVec3));
    memcpy(to->previous, from->previous, (size_t)shared * sizeof(MathVec3));
    if (level == 0) {
        ASSERT_MSG(level == 0 && c->m_lodLevel == 1, "newLod == 0 && m_lodLevel == 1");
        const MathVec3* q = from->current;
        const MathVec3* qp = from->previous;
        // Each missing particle is a weighted sum of three coarse ones. Applying the same weights
        // to previous gives it a matching velocity.
        for (unsigned v = from->count; v < to->count; ++v) {
            const ClothLodWeight& w = c->m_lodWeights[v - from->count];
            to->current[v] = Add(Add(Scale(q[w.i0], w.w0), Scale(q[w.i1], w.w1)), Scale(q[w.i2], w.w2));
            to->previous[v] = Add(Add(Scale(qp[w.i0], w.w0), Scale(qp[w.i1], w.w1)), Scale(qp[w.i2], w.w2));
        }
    }
    c->m_lodLevel = level;
}

// ---------------------------------------------------------------------------
// The advance

void GrClothAdvance(HGrCloth cloth, float elapsed, unsigned iterations, HGrModel model, unsigned submodel,
                    const MathVec3* acceleration, float inertia) {
    GrCloth* c = IGrClothResolve(cloth);
    if (!c || !s_clothSwitch)
        return;
    // A zero elapsed time is ignored, except that a new cloth may be placed with it.
    if (elapsed < TINY && !c->m_placementPending)
        return;
    c->m_stepTimer -= elapsed;
    if (c->m_stepTimer > 0.0f)
        return;
    // One step at most: time beyond it is dropped.
    c->m_stepTimer += STEP;
    // With 0.01 s left and 0.02 s elapsed the timer goes to -0.01 and then to about 0.023. After a
    // long 0.1 s it would still be negative and is set to 0, so the next advance steps at once.
    if (c->m_stepTimer < 0.0f)
        c->m_stepTimer = 0.0f;
    // Only the drag below divides by this; the substitute avoids a division by zero.
    float mass = inertia == 0.0f ? TINY : inertia;

    GrModel* m = IGrModelResolve(model);
    if (!m)
        return;
    c->m_userValue = m->m_userValue;
    unsigned transformCount = 0;
    const GrMatrix* transforms = IGrModelGetSubmodelTransforms(m, submodel, &transformCount);
    // Groups, vertex groups and colliders were checked against the group
    // count: a submodel with fewer transforms is not this cloth's.
    if (!transforms || transformCount < c->m_groupCount) {
        AssertFail("index < m_count", __FILE__, __LINE__);
        return;
    }
    // The root is the transform of the first vertex's group, or transform 0 for a cloth without
    // groups.
    const GrMatrix& r = transforms[c->m_vertGroups.Count() ? c->m_vertGroups[0] : 0];
    ClothParticleSet* set = &c->m_cps[c->m_lodLevel];
    MathVec3* cur = set->current;
    MathVec3* prev = set->previous;
    bool jump = false;

    // Only the active level is placed. The other needs nothing, because GrClothSetLod overwrites
    // all its particles when switching.
    if (c->m_placementPending) {
        c->m_root = c->m_rootPrev = r;
        c->m_scale = GrMatrixGetMaxScale(&r);
        if (c->m_scale != 1.0f)
            MultiplyRestLengths(c, c->m_scale);
        for (unsigned v = 0; v < set->count; ++v) {
            GrMatrixTransformPoint(&cur[v], &r, &prev[v]);
            prev[v] = cur[v];
        }
        c->m_placementPending = 0;
        jump = true;
    }

    MathVec3 d = Sub(Translation(r), Translation(c->m_root));
    // Compares squared distances, 1600 being 40 * 40. Moving both positions by the same amount
    // shifts the cloth without adding velocity.
    if (ClothDot(d, d) > 1600.0f) {
        for (unsigned v = 0; v < set->count; ++v) {
            cur[v] = Add(cur[v], d);
            prev[v] = Add(prev[v], d);
        }
        jump = true;
    }
    // After a jump both roots are equal, so drawing does not sweep the root across the gap.
    c->m_rootPrev = jump ? r : c->m_root;
    c->m_root = r;

    float scale = GrMatrixGetMaxScale(&r);
    if (fabsf(scale - c->m_scale) > TINY) {
        // The lengths already contain the old scale, so only the ratio is applied: from 2 to 3
        // they grow by 1.5.
        MultiplyRestLengths(c, scale / c->m_scale);
        c->m_scale = scale;
    }

    // Air drag: the root's own motion over the step, as a wind against it.
    MathVec3 a = *acceleration;
    // Previous less current, so the vector points against the root's motion. Times 30 it is the
    // velocity over one step: a root that moved 0.1 along x with inertia 1 adds -3 to a.x. A jump
    // is no real motion and adds none.
    MathVec3 v = Sub(Translation(c->m_rootPrev), Translation(c->m_root));
    float speed = ClothDot(v, v);
    MathSqrtEstimate(&speed);
    if (speed > TINY && !jump)
        a = Add(a, Scale(v, 30.0f / mass));

    ASSERT_MSG(c->m_vertGroups.Count() >= c->m_numLockedVerts, "m_vertGroups.Count() >= m_numLockedVerts");
    const float h2 = STEP * STEP;
    // Verlet: the velocity is implied by the last two positions. The new position overwrites the
    // older one, which is no longer needed, and the exchange of pointers below then makes that
    // array current.
    for (unsigned p = 0; p < set->count; ++p)
        prev[p] = {2.0f * cur[p].x - prev[p].x + a.x * h2, 2.0f * cur[p].y - prev[p].y + a.y * h2,
                   2.0f * cur[p].z - prev[p].z + a.z * h2};
    set->current = prev;
    set->previous = cur;
    cur = set->current;
    prev = set->previous;

    unsigned locked = c->m_numLockedVerts < set->count ? c->m_numLockedVerts : set->count;
    // The targets are the same for all passes of a step, so they are computed once.
    for (unsigned k = 0; k < locked; ++k)
        GrMatrixTransformPoint(&set->lockedWorld[k], &transforms[c->m_vertGroups[k]], &set->lockedLocal[k]);

    // Pinning comes last in each pass so that the locked vertices end exactly on their targets,
    // whatever the constraints did. With 0 iterations nothing is relaxed, collided or pinned.
    for (unsigned pass = 0; pass < iterations; ++pass) {
        RelaxConstraints(set);
        for (const ClothCollider& col : c->m_colliders)
            if (!Collide(c, col, transforms))
                return;                          // the cloth keeps its partly relaxed positions
        for (unsigned k = 0; k < locked; ++k)
            cur[k] = set->lockedWorld[k];
    }
    // Equal positions remove the velocity that placement, a jump or the relaxation just done would
    // otherwise leave for the next step.
    if (jump)                                    // the cloth starts at rest
        memcpy(prev, cur, (size_t)set->count * sizeof(MathVec3));

    // The bound, in the root's space: the box of the world box's corners.
    if (set->count) {
        MathVec3 lo = cur[0], hi = cur[0];
        for (unsigned p = 1; p < set->count; ++p) {
            lo.x = fminf(lo.x, cur[p].x), lo.y = fminf(lo.y, cur[p].y), lo.z = fminf(lo.z, cur[p].z);
            hi.x = fmaxf(hi.x, cur[p].x), hi.y = fmaxf(hi.y, cur[p].y), hi.z = fmaxf(hi.z, cur[p].z);
        }
        MathVec3 blo = {HUGE_VALF, HUGE_VALF, HUGE_VALF}, bhi = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
        for (unsigned corner = 0; corner < 8; ++corner) {
            // The bits of corner choose low or high per axis: 5 takes high x, low y and high z.
            // The box around the eight transformed corners encloses every particle, though not
            // always tightly.
            MathVec3 w = {corner & 1 ? hi.x : lo.x, corner & 2 ? hi.y : lo.y, corner & 4 ? hi.z : lo.z}, l;
            GrMatrixUntransformPoint(&l, &c->m_root, &w);
            blo.x = fminf(blo.x, l.x), blo.y = fminf(blo.y, l.y), blo.z = fminf(blo.z, l.z);
            bhi.x = fmaxf(bhi.x, l.x), bhi.y = fmaxf(bhi.y, l.y), bhi.z = fmaxf(bhi.z, l.z);
        }
        GrBoundSetBox(&c->m_bound, &blo, &bhi);
    }

    ComputeNormals(c);
}

// Zero stops the advance and the output of every cloth at once; any other value turns them on. The
// particles are kept, so the simulation resumes from where it stood.
void GrClothSetGlobalValue(unsigned value) {
    s_clothSwitch = value;
}
