// Particle clouds.
//
// Advancing first steps every particle by the elapsed time, from the last
// down to the first, so that a dead particle can be replaced by the last
// one (already stepped) at no cost.  Then each enabled emitter adds the
// particles its period asks for: they are born along a cubic Hermite path
// from where the emitter was at its last emission to where it is now, each
// at the point of the step when it was due, and aged at once by the time
// left in the step.  When a long step would give birth to particles that
// are already dead, the accumulated time is first cut to about the longest
// lifetime.  Velocity changes with constant acceleration over a step, so a
// particle moves by its averaged velocity (w + dv/2) t.
//
// Obstacle planes stop, bounce, slide or kill particles that cross them
// from front to back during a step.  Colour and scale are looked up in
// tables resampled at 60 entries per second of age.  Drawing never moves a
// particle, though it may sort them back to front for translucent
// materials.  Definitions come from model files: values that would divide
// by zero, loop without end or read past a table are refused with a log
// line where they are given.
#include "engine/gr/grcloud.h"
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grtrans.h"

namespace {

// Caps the scale table directly and is passed as the limit when the colour ramp is resampled. A
// longest age of 10 s would ask for 600 entries, gets 256, and the sampling rate drops to match.
const unsigned RAMP_LIMIT = 256;
const unsigned RESERVE_PER_EMITTER = 128;
// A box with a coordinate this large or larger, or infinite, is not used as a bound;
// GrCloudAdvance clears the bound instead.
const float BOUND_LIMIT = 1000000.0f;
// Largest float (4194303) that this code hands to MathRoundToUnsigned where a value comes from a
// file or grows with time. EmitterStep goes over to doubles above it, and the set-up calls refuse
// such values.
const float ROUND_LIMIT = (float)0x3FFFFF;
// Vertex layout asked of GrFvfConvertVertices: two MathVec3 per vertex, position first, which is
// how EmitterStep indexes the result.
const unsigned FVF_POSITION_NORMAL = 0x5;
const unsigned HALVE_COLOR = 0x2000;

MathVec3 CloudAdd(MathVec3 a, MathVec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
MathVec3 CloudSub(MathVec3 a, MathVec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
MathVec3 CloudScale(MathVec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
float CloudDot(MathVec3 a, MathVec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The callers divide by 32767, the RAND_MAX of the Windows C runtime, to get a fraction from 0 to
// 1 with both ends included.
float CloudRand() {
    return (float)rand();
}

// A range of {0, 0} switches its feature off. EmitterStep then skips the random draw altogether,
// so unset ranges also leave the rand() sequence alone.
bool RangeIsSet(const GrRange& r) {
    return r.min != 0.0f || r.size != 0.0f;
}

// A refused value: a log line naming the call and the check.
void Refuse(const char* call, const char* check) {
    LogMsg(LOG_SEVERITY_WARNING, "%s: refused, %s fails.\n", call, check);
}

// The range of a caller's {min, max}, refused (logged) when inverted.
bool ToRange(GrRange* out, const float* minMax, const char* call, const char* name) {
    // Written as a negated comparison so that a NaN at either end is refused along with an
    // inverted pair.
    if (!(minMax[0] <= minMax[1])) {
        LogMsg(LOG_SEVERITY_WARNING, "%s: refused, %s {%g, %g} is inverted.\n", call, name, (double)minMax[0],
               (double)minMax[1]);
        return false;
    }
    return GrRangeFromMinMax(out, minMax[0], minMax[1]);
}

// Entries of a ramp table for the longest age: 60 per second plus one, at
// most RAMP_LIMIT.
unsigned RampEntries(float maxAge) {
    // A longest age of 2 s gives 120 steps and so 121 entries, the extra one holding the value at
    // the very end. The negated test below sends a NaN to the single-entry case.
    float perSecond = maxAge * 60.0f;
    if (!(perSecond >= 0.0f))
        return 1;
    if (perSecond >= (float)RAMP_LIMIT)
        return RAMP_LIMIT;
    return MathFloorToUnsigned(perSecond) + 1;
}

// Gives null for a handle that does not resolve, and null with an assertion for a geometry of
// another kind. Every public call that takes a cloud goes through here before it touches one.
GrCloud* ResolveCloud(HGrCloud cloud) {
    GrGeometry* geometry = IGrGeometryResolve(cloud);
    if (!geometry)
        return nullptr;
    // Every effect shares the geometry key and id type; only a cloud may be
    // worked on as one.
    GrCloud* ptr = dynamic_cast<GrCloud*>(geometry);
    if (!ptr)
        AssertFail("ptr is HGrCloud", __FILE__, __LINE__);
    return ptr;
}

// Drops the reference that GrCloudSetEmitterModel took on the model. The pointer stays in
// m_emitterArray, so a caller that frees stored emitters must clear the array afterwards.
void FreeEmitter(CloudEmitter* emitter) {
    if (emitter->model)
        emitter->model->Release();
    delete emitter;
}

// Grows by single points. GrCloudAdvance starts it inverted, with min at +infinity and max at
// -infinity, so the first point sets both ends.
struct Box {
    MathVec3 min, max;
    void Extend(const MathVec3& p) {
        if (p.x < min.x) min.x = p.x;
        if (p.y < min.y) min.y = p.y;
        if (p.z < min.z) min.z = p.z;
        if (p.x > max.x) max.x = p.x;
        if (p.y > max.y) max.y = p.y;
        if (p.z > max.z) max.z = p.z;
    }
};

// ---- stepping ----

float PlaneValue(const CloudObstacle& o, const MathVec3& p) {
    // Positive in front of the plane, zero on it and negative behind. It is a true distance only
    // when the plane's normal has unit length.
    return o.plane[0] * p.x + o.plane[1] * p.y + o.plane[2] * p.z + o.plane[3];
}

// Removes the part of v along n, which is exact for a unit normal: v = (1, 0, -2) with n = (0, 0,
// 1) leaves (1, 0, 0).
MathVec3 WithoutNormal(const MathVec3& v, const MathVec3& n) {
    return CloudSub(v, CloudScale(n, CloudDot(n, v)));
}

// Tests a moved particle against the obstacles; false when it dies.
bool CloudCollide(const GrCloud* cloud, CloudParticle* p, MathVec3 q, MathVec3 w, float t) {
    for (const CloudObstacle& o : cloud->m_obstacleArray) {
        float s1 = PlaneValue(o, p->position);
        if (s1 > 0.0f)
            continue;
        float s0 = PlaneValue(o, q);
        if (!(s0 > 0.0f))
            continue;                           // only front-to-back crossings count
        if (o.type == GR_CLOUD_OBSTACLE_KILL)
            return false;
        if (o.type > GR_CLOUD_OBSTACLE_KILL)
            return false;                       // logged when the obstacles were set
        MathVec3 n = {o.plane[0], o.plane[1], o.plane[2]};
        // Fraction of the step at which the plane was reached. With s0 = 3 and s1 = -1, f is 0.75.
        // The divisor cannot be zero, because s0 is above 0 and s1 is not.
        float f = s0 / (s0 - s1);
        p->position = CloudAdd(CloudScale(q, 1.0f - f), CloudScale(p->position, f));
        // p->velocity is the velocity at the end of the step and w that at its start, so this
        // blend is the velocity at the moment of contact.
        p->velocity = CloudAdd(CloudScale(p->velocity, f), CloudScale(w, 1.0f - f));
        // The particle now lies on the plane, so this asks whether its velocity at contact already
        // points to the front. If so its normal part is dropped, and the reflection below then has
        // nothing left to turn round.
        if (PlaneValue(o, CloudAdd(p->position, p->velocity)) > 0.0f) {
            p->velocity = WithoutNormal(p->velocity, n);
            w = WithoutNormal(w, n);
            p->acceleration = WithoutNormal(p->acceleration, n);
        }
        if (o.type == GR_CLOUD_OBSTACLE_STOP) {
            // The acceleration has to go as well, or the next step would set the particle moving
            // again. It still ages and dies at its lifetime.
            p->acceleration = p->velocity = w = {0.0f, 0.0f, 0.0f};
            continue;
        }
        if (o.type == GR_CLOUD_OBSTACLE_BOUNCE) {
            // Mirrors the normal part: v = (1, 0, -2) on n = (0, 0, 1) has a dot product of -2, so
            // 4 n is added and the result is (1, 0, 2). w is mirrored too, because a later
            // obstacle blends with it.
            p->velocity = CloudSub(p->velocity, CloudScale(n, 2.0f * CloudDot(n, p->velocity)));
            w = CloudSub(w, CloudScale(n, 2.0f * CloudDot(n, w)));
        } else {
            // Sliding keeps only the motion along the plane; otherwise the
            // rest of the step would carry the particle through it.
            p->velocity = WithoutNormal(p->velocity, n);
            w = WithoutNormal(w, n);
            p->acceleration = WithoutNormal(p->acceleration, n);
        }
        // Friction is a fraction of the whole velocity, not just of the part along the plane: 0.25
        // keeps three quarters of the speed, after a bounce as well.
        p->velocity = CloudSub(p->velocity, CloudScale(p->velocity, o.friction));
        w = CloudSub(w, CloudScale(w, o.friction));
        // Spends what is left of the step at the new velocity. With t = 0.1 and f = 0.75 that is
        // 0.025 s.
        p->position = CloudAdd(p->position, CloudScale(p->velocity, t * (1.0f - f)));
    }
    return true;
}

// Steps particles last to first down to index first by t seconds; the dead
// are replaced by the last particle and the survivors extend the box.
void StepParticles(GrCloud* cloud, float t, unsigned first, Box* box) {
    TArray<CloudParticle>& particles = cloud->m_particleArray;
    // With first 0 the box restarts at particle 0's position before it moves. This also happens
    // when an emitter adds to an empty cloud and its particle lands at index 0; no other particle
    // is alive then, so no extent is lost.
    if (first == 0 && particles.Count())
        box->min = box->max = particles[0].position;
    const bool obstacles = cloud->m_obstacleArray.Count() != 0;
    // EmitterStep passes the index of the particle it has just added, which is the last one, so
    // that call steps the newborn alone.
    for (unsigned i = particles.Count(); i-- > first;) {
        CloudParticle* p = &particles[i];
        p->age += t;
        // A particle whose age equals its lifetime still lives through this step.
        bool alive = !(p->age > p->lifetime);
        if (alive) {
            MathVec3 q = p->position, w = p->velocity;
            // Drag acts on the velocity at the start of the step. With w = 10, no acceleration, a
            // drag of 0.5 and t = 0.1, dv is -0.5: the particle moves (10 - 0.25) * 0.1 = 0.975
            // and leaves with a velocity of 9.5.
            MathVec3 dv = CloudScale(CloudSub(p->acceleration, CloudScale(w, cloud->m_drag)), t);
            p->position = CloudAdd(p->position, CloudScale(CloudAdd(w, CloudScale(dv, 0.5f)), t));
            p->velocity = CloudAdd(p->velocity, dv);
            if (obstacles)
                alive = CloudCollide(cloud, p, q, w, t);
        }
        // The last particle moves into the gap and the array shrinks by one. Going downwards, the
        // one moved in has already been stepped and has extended the box, so index i needs no
        // second visit. The order of particles is not kept.
        if (!alive) {
            unsigned last = particles.Count() - 1;
            if (i != last)
                particles[i] = particles[last];
            particles.Truncate(last);
            continue;
        }
        box->Extend(p->position);
    }
}

// ---- emitting ----

// Hermite path from P0 with tangent T0 to P1 with tangent T1, per axis
// a u^3 + b u^2 + c u + d.
struct Path {
    // u runs from 0 at the start of the path to 1 at its end.
    MathVec3 a, b, c, d;
    void Set(MathVec3 p0, MathVec3 p1, MathVec3 t0, MathVec3 t1) {
        // The coefficients sum to p1 at u = 1, and the derivative there, 3a + 2b + c, comes to t1.
        // The tangents are per unit of u, so a velocity per second must be multiplied by the
        // step's duration before it is passed in.
        a = CloudAdd(CloudAdd(CloudSub(CloudScale(p0, 2.0f), CloudScale(p1, 2.0f)), t0), t1);
        b = CloudSub(CloudSub(CloudSub(CloudScale(p1, 3.0f), CloudScale(p0, 3.0f)), CloudScale(t0, 2.0f)), t1);
        c = t0;
        d = p0;
    }
    MathVec3 Point(float u) const {
        return CloudAdd(CloudScale(CloudAdd(CloudScale(CloudAdd(CloudScale(a, u), b), u), c), u), d);
    }
    // Derivative by u, not by time: divide by the step's duration to get a velocity.
    MathVec3 Tangent(float u) const {
        return CloudAdd(CloudScale(CloudAdd(CloudScale(a, 3.0f * u), CloudScale(b, 2.0f)), u), c);
    }
};

// The mesh particles of a model emitter start on: positions and normals of
// one submodel, placed by its combined transforms.  Empty when the drawn
// index lies outside the model or the submodel's geometry is dynamic: the
// particles then start on the path like any other shape's.
void ModelVertices(CloudEmitter* emitter, TArray<MathVec3>* out) {
    unsigned s = (unsigned)rand() % emitter->submodels.Count();
    GrModel* model = emitter->model;
    if (s >= model->m_submodel.Count())
        return;
    const GrSubmodel& sub = model->m_submodel[s];
    // Only a submodel with a static geoset that has data can supply vertices. Each early return
    // leaves out empty, which EmitterStep reads as no mesh.
    if (sub.geometry || !sub.geoset || !sub.geoset->m_data)
        return;
    const GrGeosetData* data = sub.geoset->m_data;
    unsigned count;
    const GrMatrix* matrices = IGrModelGetSubmodelTransforms(model, s, &count);
    if (!data->m_vertexCount || !matrices || !count)
        return;
    // Room for a position and a normal per vertex: vertex v has its position at 2 v and its normal
    // at 2 v + 1.
    if (!out->SetCount(2 * data->m_vertexCount))
        return;
    GrFvfConvertVertices(out->Ptr(), FVF_POSITION_NORMAL, data->m_vertex.Ptr(), data->m_vertexFvf,
                         data->m_vertexCount, matrices);
}

void EmitterStep(GrCloud* cloud, CloudEmitter* e, float dt, Box* box) {
    float acc = e->accumulator + dt;
    // Nothing is due yet. The previous position and velocity stay untouched, so the next path
    // starts where the emitter last emitted.
    if (acc < e->period) {
        e->accumulator = acc;
        return;
    }
    const GrMatrix& m = e->matrix;
    const MathVec3 C = {m.m[0][3], m.m[1][3], m.m[2][3]};
    // dt is not zero here, because GrCloudAdvance returns before emitting when no time has passed.
    const MathVec3 Vc = CloudScale(CloudSub(C, e->prevPosition), 1.0f / dt);
    const MathVec3 row0 = {m.m[0][0], m.m[0][1], m.m[0][2]};
    const MathVec3 row1 = {m.m[1][0], m.m[1][1], m.m[1][2]};

    // Fetched once per emitting step rather than per particle, so all particles born in this call
    // start on the same submodel in the same pose.
    TArray<MathVec3> mesh;                      // position, normal per vertex
    if (e->shape == GR_CLOUD_EMITTER_MODEL && e->model && e->submodels.Count())
        ModelVertices(e, &mesh);
    const unsigned meshVertices = mesh.Count() / 2;

    Path path;
    path.Set(e->prevPosition, C, CloudScale(e->prevVelocity, dt), CloudScale(Vc, dt));

    e->accumulator = acc;
    const float maxAge = cloud->m_lifetime.min + cloud->m_lifetime.size;
    // Whole periods are taken off, so the rhythm of emission is kept. With acc = 10, a longest age
    // of 2 and a period of 0.5, 16 periods go and acc becomes 2, leaving 4 births instead of 20.
    if (acc > maxAge) {
        // Particles due before the last lifetime would be dead already.
        float due = (acc - maxAge) / e->period;
        // Beyond the range MathRoundToUnsigned is used for, the same reduction is done in doubles.
        if (due <= ROUND_LIMIT)
            acc -= e->period * (float)MathRoundToUnsigned(due);
        else
            acc = (float)((double)acc - (double)e->period * nearbyint(((double)acc - maxAge) / e->period));
    }
    const bool setExtent = RangeIsSet(e->extent);
    // One birth per period. The loop ends because GrCloudAddEmitter accepts only a period above 0.
    while (acc >= e->period) {
        acc -= e->period;
        e->accumulator = acc;
        // acc is now the time between this birth and the end of the step. With dt = 1 and acc =
        // 0.25, the particle is born at u = 0.75 and then stepped by 0.25 s.
        float u = (dt - acc) / dt;

        CloudParticle p;
        p.position = path.Point(u);
        MathVec3 offset = {0.0f, 0.0f, 0.0f};
        switch (e->shape) {
            case GR_CLOUD_EMITTER_RING:
                if (setExtent) {
                    // A random angle and a radius drawn from the extent give a flat ring in the
                    // plane of row0 and row1, with the extent's min as the inner radius and its
                    // max as the outer. A min of 0 fills the disc.
                    float theta = 2.0f * 3.14159265f * CloudRand() / 32767.0f;
                    float r = GrRangeRandom(&e->extent);
                    offset = CloudAdd(CloudScale(row0, r * cosf(theta)), CloudScale(row1, r * sinf(theta)));
                }
                break;
            case GR_CLOUD_EMITTER_LINE:
                if (setExtent)
                    offset = CloudScale(row0, GrRangeRandom(&e->extent));
                break;
            case GR_CLOUD_EMITTER_MODEL:
                // A mesh vertex replaces the point on the path, and the extent adds an offset in
                // the hemisphere around that vertex's normal. Without mesh vertices the particle
                // keeps its point on the path.
                if (meshVertices) {
                    unsigned v = (unsigned)rand() % meshVertices;
                    p.position = mesh[2 * v];
                    if (setExtent)
                        GrRangeRandomHemisphere(&offset, &e->extent, &mesh[2 * v + 1]);
                }
                break;
            case GR_CLOUD_EMITTER_RECT:
                if (setExtent) {
                    // a and b lie between -1 and 1, so the extents below are half-widths. An
                    // extent of {2, 5} covers 10 units along row0 (from the max) and 4 along row1
                    // (from the min).
                    float a = 2.0f * (CloudRand() / 32767.0f - 0.5f);
                    float b = 2.0f * (CloudRand() / 32767.0f - 0.5f);
                    offset = CloudAdd(CloudScale(row0, (e->extent.min + e->extent.size) * a), CloudScale(row1, e->extent.min * b));
                }
                break;
            case GR_CLOUD_EMITTER_SPHERE:
                if (setExtent)
                    GrRangeRandomVector(&offset, &e->extent);
                break;
        }
        p.position = CloudAdd(p.position, offset);

        // The emitter's own velocity is used as given; its matrix does not turn it.
        p.velocity = e->velocity;
        // Dividing by dt turns the path's tangent into units per second. The random factor is the
        // share of the emitter's motion that the particle takes over: 0 none, 1 all of it.
        if (RangeIsSet(e->inherit))
            p.velocity = CloudAdd(p.velocity, CloudScale(path.Tangent(u), GrRangeRandom(&e->inherit) / dt));
        // Proportional to the offset, so particles born further out leave faster, and one born
        // without an offset gets nothing.
        if (RangeIsSet(e->radial))
            p.velocity = CloudAdd(p.velocity, CloudScale(offset, GrRangeRandom(&e->radial)));
        if (RangeIsSet(e->randomVelocity)) {
            MathVec3 random;
            GrRangeRandomVector(&random, &e->randomVelocity);
            p.velocity = CloudAdd(p.velocity, random);
        }
        // The divisor is above 0 because GrCloudAddEmitter refuses a mass range that starts at 0
        // or below.
        p.inverseMass = 1.0f / GrRangeRandom(&e->mass);
        p.age = 0.0f;
        p.lifetime = GrRangeRandom(&cloud->m_lifetime);
        // The force is divided by the mass, while the acceleration acts alike on every mass. The
        // sum is fixed at birth, and afterwards only an obstacle changes it.
        p.acceleration = CloudAdd(CloudScale(cloud->m_force, p.inverseMass), cloud->m_acceleration);
        // One of 16 starting turns, read when GR_CLOUD_ROTATED_QUADS is drawn.
        p.rotation = (uint32_t)rand() & 15;

        unsigned index = cloud->m_particleArray.Add(p);
        if (index == 0xFFFFFFFFu)
            break;                              // no memory: stop emitting this step
        // Ages and moves the newborn by the rest of the step, obstacles included. It may be
        // removed at once if its own lifetime is shorter than acc.
        StepParticles(cloud, acc, index, box);
    }
    e->prevPosition = C;
    e->prevVelocity = Vc;
}

// Storage for what the emitters keep alive in steady emission.
void ReserveParticles(GrCloud* cloud) {
    const float maxAge = cloud->m_lifetime.min + cloud->m_lifetime.size;
    unsigned needed = cloud->m_particleArray.Count();
    // A longest age of 2 s with a period of 0.5 s reserves 4 + 1 particles. An emitter counts for
    // at most RESERVE_PER_EMITTER; this only prepares storage and does not limit how many
    // particles may live.
    for (const CloudEmitter* e : cloud->m_emitterArray) {
        float q = maxAge / e->period;
        needed += q + 1.0f >= (float)RESERVE_PER_EMITTER ? RESERVE_PER_EMITTER : MathRoundToUnsigned(q) + 1;
    }
    cloud->m_particleArray.Reserve(needed);
}

// ---- drawing ----

uint32_t Halve(uint32_t colour) {
    // Halves all four bytes at once, alpha included. The mask clears the bit that each byte would
    // pass down to its neighbour: 0xFF804020 becomes 0x7F402010.
    return (colour >> 1) & 0x7F7F7F7F;
}

// Back to front along key: descending position . key.  Quicksort on the
// middle element with an explicit stack; the smaller part is always taken
// next, so 32 ranges are enough.
void SortParticles(TArray<CloudParticle>* particles, const MathVec3& key) {
    // The depths are computed once and swapped together with their particles. Without memory for
    // them the particles stay unsorted and are still drawn.
    unsigned n = particles->Count();
    TArray<float> depth;
    if (!depth.SetCount(n))
        return;
    CloudParticle* p = particles->Ptr();
    float* d = depth.Ptr();
    for (unsigned i = 0; i < n; ++i)
        d[i] = CloudDot(p[i].position, key);
    struct Span {
        int lo, hi;
    } stack[32];
    unsigned top = 0;
    stack[top++] = {0, (int)n - 1};
    while (top) {
        Span s = stack[--top];
        while (s.lo < s.hi) {
            // Depths {1, 3, 2} have the pivot 3: the first exchange gives {3, 1, 2} with i = 1 and
            // j = 0, and the range from 1 to 2 is then sorted into {3, 2, 1}. The pivot is held by
            // value, because its element may move.
            float pivot = d[s.lo + (s.hi - s.lo) / 2];
            int i = s.lo, j = s.hi;
            while (i <= j) {
                while (d[i] > pivot) ++i;
                while (d[j] < pivot) --j;
                if (i <= j) {
                    float td = d[i]; d[i] = d[j]; d[j] = td;
                    CloudParticle tp = p[i]; p[i] = p[j]; p[j] = tp;
                    ++i;
                    --j;
                }
            }
            // Push the larger part, go on with the smaller.
            if (j - s.lo < s.hi - i) {
                if (i < s.hi) stack[top++] = {i, s.hi};
                s.hi = j;
            } else {
                if (s.lo < j) stack[top++] = {s.lo, j};
                s.lo = i;
            }
        }
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// The object

GrCloud::GrCloud(unsigned transformIndex)
    : GrGeometry(transformIndex),
      m_advanced(0),
      m_force{0.0f, 0.0f, 0.0f},
      m_acceleration{0.0f, 0.0f, 0.0f},
      m_drag(0.0f),
      m_lifetime{0.0f, 0.0f},
      m_rebirthProbability(0),
      m_rebirthCloud(nullptr),
      m_flags(0),
      m_flipbook(nullptr),
      m_emitterArray(1),
      m_particleArray(4),
      m_particleSize(0.0f),
      m_rampRate(0.0f) {
    // The colour table must never be empty: OutputVertices takes its count minus one as the last
    // entry. A lone white entry with a ramp rate of 0 means no ramp.
    m_colorTable.Add(0xFFFFFFFFu);
}

GrCloud::~GrCloud() {
    for (CloudEmitter* e : m_emitterArray)
        FreeEmitter(e);
    m_emitterArray.Clear();
    if (m_rebirthCloud)
        m_rebirthCloud->Release();
    delete m_flipbook;
}

// GetVertexCount, GetIndexCount and OutputVertices all take their number from here, so they agree
// as long as the particles and flags do not change between the calls. The product is formed in 64
// bits so that a huge count cannot wrap round below the limit.
unsigned GrCloud::DrawnParticles() {
    unsigned perParticle = (m_flags & GR_CLOUD_QUAD_GEOMETRY) ? 4 : 3;
    uint64_t wanted = (uint64_t)perParticle * m_particleArray.Count();
    if (wanted <= GR_BATCH_MAX_VERTICES)
        return m_particleArray.Count();
    LogBatchCut("Particles", wanted);
    return GR_BATCH_MAX_VERTICES / perParticle;
}

unsigned GrCloud::GetVertexCount() {
    return ((m_flags & GR_CLOUD_QUAD_GEOMETRY) ? 4 : 3) * DrawnParticles();
}

// Triangles are written without indices; quads need six for each particle.
unsigned GrCloud::GetIndexCount() {
    return (m_flags & GR_CLOUD_QUAD_GEOMETRY) ? 6 * DrawnParticles() : 0;
}

void GrCloud::OutputVertices(unsigned vertexCount, void* vertices, unsigned fvf, unsigned indexCount,
                             uint16_t* indices, const GrMatrix* matrices, const GrMatrix* view,
                             unsigned* pretransformed, unsigned materialFlags) {
    const bool quads = (m_flags & GR_CLOUD_QUAD_GEOMETRY) != 0;
    unsigned count = DrawnParticles();
    // The back end reserved room for the counts it was told; anything else
    // would write past it.
    if (fvf != CloudVertex::Fvf) {
        AssertFail("vertexFvf == CloudVertex::Fvf", __FILE__, __LINE__);
        return;
    }
    if (vertexCount != (quads ? 4 : 3) * count) {
        AssertFail("vertexCount == ((m_flags & GR_CLOUD_QUAD_GEOMETRY) ? 4 * m_particleArray.Count() : 3 * "
                   "m_particleArray.Count())",
                   __FILE__, __LINE__);
        return;
    }
    if (indexCount != (quads ? 6 * count : 0)) {
        AssertFail("indexCount == ((m_flags & GR_CLOUD_QUAD_GEOMETRY) ? 6 * m_particleArray.Count() : 0)", __FILE__,
                   __LINE__);
        return;
    }
    *pretransformed = 1;
    // Only the first matrix is used. Positions are put through it here, so the vertices leave
    // already placed.
    const GrMatrix* W = matrices;
    const float(*w)[4] = W->m;

    if ((materialFlags & GR_CLOUD_SORT_FLAGS) && count >= 2) {
        const float* z = view->m[2];
        // The view's z row carried back through W. A particle's position times this key is its
        // depth in the view up to a constant, so the sort can work on untransformed positions.
        MathVec3 key = {w[0][0] * z[0] + w[1][0] * z[1] + w[2][0] * z[2],
                        w[0][1] * z[0] + w[1][1] * z[1] + w[2][1] * z[2],
                        w[0][2] * z[0] + w[1][2] * z[1] + w[2][2] * z[2]};
        SortParticles(&m_particleArray, key);
    }

    // The scale of W, estimated from its first row. The corners are built apart from W, so without
    // this factor a scaled model would keep particles of unscaled size.
    float s = w[0][0] * w[0][0] + w[0][1] * w[0][1] + w[0][2] * w[0][2];
    MathSqrtEstimate(&s);
    const bool scaled = m_scaleTable.Count() != 0;
    const unsigned lastEntry = m_colorTable.Count() - 1;
    CloudVertex* out = static_cast<CloudVertex*>(vertices);

    if (quads) {
        MathVec3 corners[4];
        // Without rotation all particles share the same corners. They are laid out in view space
        // and turned back by the view, so that the quads face the viewer.
        if (!(m_flags & GR_CLOUD_ROTATED_QUADS)) {
            static const float xy[4][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, -0.5f}, {-0.5f, -0.5f}};
            for (unsigned k = 0; k < 4; ++k) {
                MathVec3 v = {xy[k][0] * s, xy[k][1] * s, 0.0f};
                GrMatrixUntransformVector(&corners[k], view, &v);
            }
        }
        static const float plainUv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (unsigned j = 0; j < count; ++j) {
            const CloudParticle& p = m_particleArray[j];
            // Colour and scale tables share one rate, so a single entry serves both: at 60 per
            // second an age of 0.5 s reads entry 30. Ages past the table keep its last entry.
            unsigned entry = MathRoundToUnsigned(p.age * m_rampRate);
            if (entry > lastEntry)
                entry = lastEntry;
            MathVec3 P;
            GrMatrixTransformPoint(&P, W, &p.position);
            uint32_t colour = m_colorTable[entry];
            if (materialFlags & HALVE_COLOR)
                colour = Halve(colour);
            // With a scale table the entry is the full size; m_particleSize then holds only the
            // largest key, for the bound.
            float size = scaled ? m_scaleTable[entry < m_scaleTable.Count() ? entry : m_scaleTable.Count() - 1]
                                : m_particleSize;
            if (m_flags & GR_CLOUD_ROTATED_QUADS) {
                // Sixteen turns of a diamond of half-diagonal 0.5 s in the
                // world's x-y plane.
                static const unsigned steps[4] = {0, 4, 8, 12};
                for (unsigned k = 0; k < 4; ++k) {
                    // Corners lie four steps, a quarter turn, apart and one step is 22.5 degrees:
                    // rotation 1 puts them at 22.5, 112.5, 202.5 and 292.5 degrees.
                    unsigned r = (p.rotation + steps[k]) & 15;
                    float angle = (float)r * (3.14159265f / 8.0f);
                    corners[k] = {0.5f * cosf(angle) * s, -0.5f * sinf(angle) * s, 0.0f};
                }
            }
            const float(*uv)[2] = plainUv;
            float frameUv[4][2];
            if (m_flipbook) {
                unsigned frame = (MathRoundToUnsigned(m_flipbook->framesPerSecond * p.age) + m_flipbook->startCell) %
                                 m_flipbook->frameCount;
                memcpy(frameUv, m_flipbook->texCoords.Ptr() + 8 * frame, sizeof(frameUv));
                uv = frameUv;
            }
            for (unsigned k = 0; k < 4; ++k, ++out) {
                out->x = P.x + corners[k].x * size;
                out->y = P.y + corners[k].y * size;
                out->z = P.z + corners[k].z * size;
                out->color = colour;
                out->u = uv[k][0];
                out->v = uv[k][1];
            }
            uint16_t b = (uint16_t)(4 * j);
            // Two triangles, 0-1-3 and 3-1-2, with the same winding and the shared edge from
            // corner 1 to corner 3. The 16-bit indices rely on DrawnParticles having cut the
            // batch.
            const uint16_t quad[6] = {b, (uint16_t)(b + 1), (uint16_t)(b + 3), (uint16_t)(b + 3), (uint16_t)(b + 1),
                                      (uint16_t)(b + 2)};
            memcpy(indices + 6 * j, quad, sizeof(quad));
        }
        return;
    }

    // Without a scale table the size is multiplied in here, once, and the loop below uses a size
    // of 1.
    const float h = scaled ? s : s * m_particleSize;
    // One triangle stands in for a quad. With the coordinates of triUv, the texture's 0..1 square
    // covers x and y from -0.5 h to 0.5 h and just fits inside, so the picture has the size a quad
    // would give it. The rest of the triangle has coordinates outside 0..1.
    const MathVec3 shape[3] = {{0.0f, 1.5f * h, 0.0f}, {h, -0.5f * h, 0.0f}, {-h, -0.5f * h, 0.0f}};
    MathVec3 corners[3];
    for (unsigned k = 0; k < 3; ++k)
        GrMatrixUntransformVector(&corners[k], view, &shape[k]);
    static const float triUv[3][2] = {{0.5f, -1.0f}, {1.5f, 1.0f}, {-0.5f, 1.0f}};
    for (unsigned j = 0; j < count; ++j) {
        const CloudParticle& p = m_particleArray[j];
        unsigned entry = MathRoundToUnsigned(p.age * m_rampRate);
        if (entry > lastEntry)
            entry = lastEntry;
        MathVec3 P;
        GrMatrixTransformPoint(&P, W, &p.position);
        uint32_t colour = m_colorTable[entry];
        if (materialFlags & HALVE_COLOR)
            colour = Halve(colour);
        float size = scaled ? m_scaleTable[entry < m_scaleTable.Count() ? entry : m_scaleTable.Count() - 1] : 1.0f;
        for (unsigned k = 0; k < 3; ++k, ++out) {
            out->x = P.x + corners[k].x * size;
            out->y = P.y + corners[k].y * size;
            out->z = P.z + corners[k].z * size;
            out->color = colour;
            out->u = triUv[k][0];
            out->v = triUv[k][1];
        }
    }
}

// ---------------------------------------------------------------------------
// Creation and set-up

HGrCloud GrCloudCreate(unsigned transformIndex, float particleSize, const float force[3],
                       const float acceleration[3], float drag, const float lifetime[2], float rebirthProbability,
                       HGrCloud rebirthCloud, unsigned flags) {
    GrCloud* rebirth = nullptr;
    if (rebirthCloud && !(rebirth = ResolveCloud(rebirthCloud)))
        return nullptr;
    if (!rebirth && rebirthProbability != 0.0f) {
        Refuse("GrCloudCreate", "rebirthCloudPtr || !rebirthProbability");
        return nullptr;
    }
    // The probability is kept as a fraction of 32767.
    if (!(rebirthProbability >= 0.0f && rebirthProbability * 32767.0f <= ROUND_LIMIT)) {
        Refuse("GrCloudCreate", "0 <= rebirthProbability");
        return nullptr;
    }
    GrRange life;
    if (!ToRange(&life, lifetime, "GrCloudCreate", "particleLifetime"))
        return nullptr;
    // Together with the check for inverted ranges this keeps the longest age above 0 as well,
    // which GrCloudSetScaleRamp divides by.
    if (!(life.min > 0.0f)) {
        Refuse("GrCloudCreate", "particleLifetime.min > 0");
        return nullptr;
    }

    GrCloud* cloud = new GrCloud(transformIndex);
    cloud->AddRef();
    cloud->m_particleSize = particleSize;
    cloud->m_force = {force[0], force[1], force[2]};
    cloud->m_acceleration = {acceleration[0], acceleration[1], acceleration[2]};
    cloud->m_drag = drag;
    cloud->m_lifetime = life;
    cloud->m_rebirthProbability = rebirth ? MathRoundToUnsigned(rebirthProbability * 32767.0f) : 0;
    if (rebirth) {
        // The destructor releases this reference.
        rebirth->AddRef();
        cloud->m_rebirthCloud = rebirth;
    }
    cloud->m_flags = flags;
    // Rotation is drawn only on the quad path, so the flag brings quad geometry with it; the
    // vertex and index counts test that one flag.
    if (flags & GR_CLOUD_ROTATED_QUADS)
        cloud->m_flags |= GR_CLOUD_QUAD_GEOMETRY;
    return static_cast<HGrCloud>(IGrGeometryMakeHandle(cloud, "HGrCloud"));
}

unsigned GrCloudAddEmitter(HGrCloud cloud, unsigned shape, float period, const float extent[2],
                           const float velocity[3], const float inherit[2], const float radial[2],
                           const float randomVelocity[2], const float mass[2]) {
    static const char CALL[] = "GrCloudAddEmitter";
    GrCloud* ptr = ResolveCloud(cloud);
    if (!ptr)
        return 0xFFFFFFFFu;
    if (shape >= GR_CLOUD_EMITTER_SHAPES) {
        LogMsg(LOG_SEVERITY_WARNING, "%s: refused, unknown emitter shape %u.\n", CALL, shape);
        return 0xFFFFFFFFu;
    }
    // A period of 0 would keep the loop in EmitterStep from ending, and ReserveParticles divides
    // by it. A NaN is refused too.
    if (!(period > 0.0f)) {
        Refuse(CALL, "period > 0");
        return 0xFFFFFFFFu;
    }
    GrRange extentRange, inheritRange, radialRange, randomRange, massRange;
    if (!ToRange(&extentRange, extent, CALL, "extent") || !ToRange(&inheritRange, inherit, CALL, "inherit") ||
        !ToRange(&radialRange, radial, CALL, "radial") || !ToRange(&randomRange, randomVelocity, CALL, "velocity") ||
        !ToRange(&massRange, mass, CALL, "particleMass"))
        return 0xFFFFFFFFu;
    if (!(massRange.min > 0.0f)) {
        Refuse(CALL, "particleMass.min > 0");
        return 0xFFFFFFFFu;
    }

    CloudEmitter* emitter = new CloudEmitter;
    emitter->shape = shape;
    emitter->accumulator = period;              // the first advance emits
    emitter->period = period;
    emitter->extent = extentRange;
    emitter->velocity = {velocity[0], velocity[1], velocity[2]};
    emitter->inherit = inheritRange;
    emitter->radial = radialRange;
    emitter->randomVelocity = randomRange;
    emitter->mass = massRange;
    // Holds until GrCloudSetEmitterTransform is called. An emitter that advances without that call
    // emits from the origin.
    emitter->prevPosition = emitter->prevVelocity = {0.0f, 0.0f, 0.0f};
    emitter->model = nullptr;
    GrMatrixIdentity(&emitter->matrix);
    // The index is what callers pass back as the emitter and what selects its entry in the enables
    // of GrCloudAdvance. It stays valid until GrCloudStopEmitters clears the array.
    unsigned index = ptr->m_emitterArray.Count();
    if (ptr->m_emitterArray.Add(emitter) != index) {
        FreeEmitter(emitter);
        return 0xFFFFFFFFu;
    }
    ReserveParticles(ptr);
    return index;
}

void GrCloudSetEmitterModel(HGrCloud cloud, unsigned emitter, HGrModel model, unsigned submodelCount,
                            const unsigned* submodels) {
    static const char CALL[] = "GrCloudSetEmitterModel";
    GrCloud* ptr = ResolveCloud(cloud);
    if (!ptr)
        return;
    // A null model is allowed and takes the emitter's model away; a handle that does not resolve
    // is an error.
    GrModel* modelPtr = model ? IGrModelResolve(model) : nullptr;
    if (model && !modelPtr) {
        AssertFail("!model || modelPtr", __FILE__, __LINE__);
        return;
    }
    // The emitter index is the result of GrCloudAddEmitter, which refuses
    // what a model file may hold: its refusal reaches here as -1.
    if (emitter == 0xFFFFFFFFu) {
        Refuse(CALL, "emitter != (unsigned)-1");
        return;
    }
    if (!submodelCount || !submodels) {
        Refuse(CALL, "submodelCount && submodel");
        return;
    }
    if (emitter >= ptr->m_emitterArray.Count())
        return;
    CloudEmitter* e = ptr->m_emitterArray[emitter];
    // If the list cannot be stored it is left empty, and EmitterStep then starts the particles on
    // the path instead of on the mesh.
    if (!e->submodels.Set(submodels, submodelCount)) {
        e->submodels.Clear();
        return;
    }
    // The new reference is taken before the old one is dropped, so setting the same model again
    // cannot free it in between.
    if (modelPtr)
        modelPtr->AddRef();
    if (e->model)
        e->model->Release();
    e->model = modelPtr;
}

void GrCloudSetEmitterTransform(HGrCloud cloud, unsigned emitter) {
    GrCloud* ptr = ResolveCloud(cloud);
    if (!ptr || emitter >= ptr->m_emitterArray.Count())
        return;
    CloudEmitter* e = ptr->m_emitterArray[emitter];
    // Takes the world transform current at the time of the call, so it has to be called again
    // whenever the emitter moves, before the advance that should use it.
    e->matrix = *GrTransformGetMatrix(GR_TRANSFORM_WORLD);
    // Until the first advance the previous position follows along, so the first path does not
    // sweep from the origin to the emitter.
    if (!ptr->m_advanced)
        e->prevPosition = {e->matrix.m[0][3], e->matrix.m[1][3], e->matrix.m[2][3]};
}

void GrCloudSetFlipbook(HGrCloud cloud, unsigned across, unsigned down, unsigned startCell, unsigned frameCount,
                        float framesPerSecond) {
    static const char CALL[] = "GrCloudSetFlipbook";
    GrCloud* ptr = ResolveCloud(cloud);
    if (!ptr)
        return;
    // Cells are found by division, frames by a remainder and the frame of
    // an age by rounding: none may fail on a file's values.
    if (!across || !down || !frameCount) {
        Refuse(CALL, "cells across, cells down and frame count above 0");
        return;
    }
    const float maxAge = ptr->m_lifetime.min + ptr->m_lifetime.size;
    if (!(framesPerSecond >= 0.0f && framesPerSecond * maxAge <= ROUND_LIMIT)) {
        Refuse(CALL, "0 <= framesPerSecond");
        return;
    }
    // An existing flipbook is reused. A new one is attached only once its table has storage, so
    // drawing never meets a flipbook without a table.
    CloudFlipbook* book = ptr->m_flipbook;
    if (!book)
        book = new CloudFlipbook;
    if (!book->texCoords.SetCount(8 * frameCount)) {
        if (!ptr->m_flipbook)
            delete book;
        return;
    }
    ptr->m_flipbook = book;
    book->across = across;
    book->down = down;
    book->startCell = startCell;
    book->frameCount = frameCount;
    book->framesPerSecond = framesPerSecond;
    const float w = 1.0f / (float)across, h = 1.0f / (float)down;
    for (unsigned f = 0; f < frameCount; ++f) {
        unsigned c = startCell + f;
        // Cells are counted along the rows from the top left. With 4 across and 2 down, cell 5 is
        // column 1 of row 1: u runs from 0.25 to 0.5 and v from 0.5 to 1.
        float left = (float)(c % across) / (float)across, top = (float)(c / across) / (float)down;
        const float uv[8] = {left, top, left + w, top, left + w, top + h, left, top + h};
        memcpy(book->texCoords.Ptr() + 8 * f, uv, sizeof(uv));
    }
    // The flipbook is read only on the quad path; triangles would ignore it.
    ptr->m_flags |= GR_CLOUD_QUAD_GEOMETRY;
}

void GrCloudSetObstacles(HGrCloud cloud, unsigned count, const float (*planes)[4], const unsigned* types,
                         const float* friction) {
    GrCloud* ptr = ResolveCloud(cloud);
    if (!ptr)
        return;
    // Replaces the whole set. A count of 0 removes all obstacles, and so does a failed allocation.
    if (!ptr->m_obstacleArray.SetCount(count)) {
        ptr->m_obstacleArray.Truncate(0);
        return;
    }
    for (unsigned i = 0; i < count; ++i) {
        CloudObstacle& o = ptr->m_obstacleArray[i];
        memcpy(o.plane, planes[i], sizeof(o.plane));
        o.type = types[i];
        o.friction = friction[i];
        // Particles that meet an obstacle of unknown type are removed.
        if (o.type > GR_CLOUD_OBSTACLE_KILL)
            LogMsg(LOG_SEVERITY_WARNING, "GrCloudSetObstacles: obstacle %u has unknown type %u.\n", i, o.type);
    }
}

void GrCloudSetColorRamp(HGrCloud cloud, unsigned keyCount, const float* times, const uint32_t* colours) {
    GrCloud* ptr = ResolveCloud(cloud);
    if (!ptr)
        return;
    if (!keyCount) {
        Refuse("GrCloudSetColorRamp", "rampKeyCount");
        return;
    }
    if (!times || !colours) {
        AssertFail(!times ? "rampTime" : "rampColor", __FILE__, __LINE__);
        return;
    }
    GrColorRampResample(keyCount, times, colours, ptr->m_lifetime.min + ptr->m_lifetime.size, RAMP_LIMIT,
                        ptr->m_scaleTable.Count() == 0, &ptr->m_colorTable, &ptr->m_rampRate);
    // Keeps the table from being empty; the first colour then holds for every age.
    if (!ptr->m_colorTable.Count()) {
        ptr->m_colorTable.Add(colours[0]);     // no memory for the table
        ptr->m_rampRate = 0.0f;
    }
}

void GrCloudSetScaleRamp(HGrCloud cloud, unsigned keyCount, const float* times, const float* scales) {
    GrCloud* ptr = ResolveCloud(cloud);
    if (!ptr)
        return;
    if (!keyCount) {
        Refuse("GrCloudSetScaleRamp", "rampKeyCount");
        return;
    }
    if (!times || !scales) {
        AssertFail(!times ? "rampTime" : "rampScale", __FILE__, __LINE__);
        return;
    }
    // A single key is a constant size and needs no table. The colour table and its rate stay as
    // they are.
    if (keyCount < 2) {
        ptr->m_scaleTable.Clear();
        ptr->m_particleSize = scales[0];
        return;
    }
    const float maxAge = ptr->m_lifetime.min + ptr->m_lifetime.size;
    const unsigned n = RampEntries(maxAge);
    // n entries span n - 1 intervals. A longest age of 2 s gives 121 entries at 60 per second; 10
    // s gives 256 entries at 25.5 per second.
    const float rate = n > 1 ? (float)(n - 1) / maxAge : 0.0f;
    if (!ptr->m_scaleTable.SetCount(n))
        return;
    // Both tables are read with the same entry number, so they need the same length. A colour
    // table of another length is refilled with its first colour.
    if (ptr->m_colorTable.Count() != n) {
        uint32_t first = ptr->m_colorTable[0];
        if (!ptr->m_colorTable.SetCount(n)) {
            ptr->m_scaleTable.Clear();
            return;
        }
        for (unsigned k = 0; k < n; ++k)
            ptr->m_colorTable[k] = first;
    }
    ptr->m_rampRate = rate;

    const float step = n > 1 ? 1.0f / rate : 0.0f;
    float* table = &ptr->m_scaleTable[0];
    GrRampWalk(keyCount, times, scales, scales[0], n, step,
               [table](unsigned k, float prev, float next, float w) { table[k] = prev * (1.0f - w) + next * w; });
    // GrCloudAdvance widens the bound by this size, so it must cover the largest key.
    float largest = 0.0f;
    for (unsigned k = 0; k < keyCount; ++k)
        if (scales[k] > largest)
            largest = scales[k];
    ptr->m_particleSize = largest;
}

// ---------------------------------------------------------------------------
// Advancing

int GrCloudAdvance(HGrCloud cloud, float elapsed, const float* /*position*/, unsigned emitterCount,
                   const unsigned* enables) {
    GrCloud* ptr = ResolveCloud(cloud);
    if (!ptr)
        return 0;
    // Set even when no time passes. From here on GrCloudSetEmitterTransform leaves the previous
    // position alone.
    ptr->m_advanced = 1;
    g_grCounter[GR_COUNTER_PARTICLES] += ptr->m_particleArray.Count();
    // Also keeps a dt of 0 from EmitterStep, which divides by it. The bound stays as it was.
    if (elapsed == 0.0f)
        return ptr->m_particleArray.Count() != 0;

    const float inf = HUGE_VALF;
    Box box = {{inf, inf, inf}, {-inf, -inf, -inf}};
    // Existing particles are stepped before any are born: newborns are already stepped by their
    // own share of the time and must not get the full step as well.
    StepParticles(ptr, elapsed, 0, &box);
    unsigned emitters = ptr->m_emitterArray.Count();
    // Without enables no emitter runs, and emitters beyond emitterCount stay idle. An idle emitter
    // gathers no time either.
    if (!enables)
        emitterCount = 0;
    if (emitterCount < emitters)
        emitters = emitterCount;
    for (unsigned i = emitters; i-- > 0;)
        if (enables[i])
            EmitterStep(ptr, ptr->m_emitterArray[i], elapsed, &box);

    const float values[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
    bool inside = true;
    // Also fails when no particle was seen, as the box is then still infinite, so an empty cloud
    // ends with a cleared bound.
    for (float v : values)
        inside = inside && fabsf(v) < BOUND_LIMIT;
    if (inside) {
        // 1.5 times the size is the distance from a particle to the tip of its triangle, the
        // furthest corner of any shape drawn.
        float margin = 1.5f * ptr->m_particleSize;
        MathVec3 lo = {box.min.x - margin, box.min.y - margin, box.min.z - margin};
        MathVec3 hi = {box.max.x + margin, box.max.y + margin, box.max.z + margin};
        GrBoundSetBox(&ptr->m_bound, &lo, &hi);
    } else {
        GrBoundClear(&ptr->m_bound);
    }
    // Nonzero while particles are alive, so after GrCloudStopEmitters a caller can tell when the
    // cloud has run out.
    return ptr->m_particleArray.Count() != 0;
}

// Living particles are left to finish. The result is the time until the last of them reaches its
// lifetime, or 0 for an empty cloud; obstacles may end them sooner.
float GrCloudStopEmitters(HGrCloud cloud) {
    GrCloud* ptr = ResolveCloud(cloud);
    if (!ptr)
        return 0.0f;
    for (CloudEmitter* e : ptr->m_emitterArray)
        FreeEmitter(e);
    ptr->m_emitterArray.Clear();
    float longest = 0.0f;
    for (const CloudParticle& p : ptr->m_particleArray)
        if (p.lifetime - p.age > longest)
            longest = p.lifetime - p.age;
    return longest;
}
