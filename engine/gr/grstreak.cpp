// Streaks: the emitters' segment rings, their moves and the ribbons the back
// end draws.
//
// Data flow.  GrStreakMoveEmitter takes the previous move's tip away, ages
// the segments (the oldest go once the next one would fade out), drops the
// segments that fell due during the step along the curve from the current
// to the new points, and puts a new tip on the new points.  OutputVertices
// only reads: two vertices per segment, oldest first, and two triangles for
// each gap between neighbours of one emitter.
#include "engine/gr/grstreak.h"
#include <math.h>
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/log.h"

namespace {

// Longest ring an emitter may have: its vertices must stay reachable by
// 16-bit indices.
const float MAX_RING = 32765.0f;

MathVec3 StreakSub(const MathVec3& a, const MathVec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

MathVec3 AddScaled(const MathVec3& a, const MathVec3& b, float s) {
    return {a.x + b.x * s, a.y + b.y * s, a.z + b.z * s};
}

void Extend(StreakEmitter* e, const MathVec3& p) {
    e->boundMin.x = fminf(e->boundMin.x, p.x), e->boundMin.y = fminf(e->boundMin.y, p.y);
    e->boundMin.z = fminf(e->boundMin.z, p.z);
    e->boundMax.x = fmaxf(e->boundMax.x, p.x), e->boundMax.y = fmaxf(e->boundMax.y, p.y);
    e->boundMax.z = fmaxf(e->boundMax.z, p.z);
}

void ResetBound(StreakEmitter* e) {
    e->boundMax = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
    e->boundMin = {HUGE_VALF, HUGE_VALF, HUGE_VALF};
}

// From p1 (t = 0) to p2 (t = 1), leaving p1 in the direction p0 -> p2.
MathVec3 Curve(float t, const MathVec3& p0, const MathVec3& p1, const MathVec3& p2) {
    float a = 0.75f * t * t - 0.25f * t * t * t;
    float w0 = a - t * 0.5f, w1 = 1.0f - 2.0f * a, w2 = a + t * 0.5f;
    return {p0.x * w0 + p1.x * w1 + p2.x * w2, p0.y * w0 + p1.y * w1 + p2.y * w2, p0.z * w0 + p1.z * w1 + p2.z * w2};
}

// Nearest whole number of periods; a jump far beyond the table range of the
// integer conversion (a teleport in distance mode) still rounds.
float RoundPeriods(float x) {
    return x <= (float)0x003FFFFF ? (float)MathRoundToUnsigned(x) : rintf(x);
}

StreakSegment* StreakAppend(StreakEmitter* e) {
    // The catch-up keeps the ring within its capacity; should rounding ever
    // bring one segment more, the oldest makes room rather than the ring
    // wrapping over it.
    if (e->count == e->capacity) {
        e->head = (e->head + 1) % e->capacity;
        --e->count;
    }
    StreakSegment* s = &e->segments[(e->head + e->count) % e->capacity];
    ++e->count;
    return s;
}

void Move(StreakEmitter* e, float dt, const MathVec3& pa, const MathVec3& va, const MathVec3& pb,
          const MathVec3& vb) {
    ResetBound(e);
    if (e->firstMove) {
        e->firstMove = 0;
        e->previousA = e->currentA = pa;
        e->previousB = e->currentB = pb;
    }
    if (e->count > 1)
        --e->count;                                   // the last move's tip
    if (e->flags & GR_STREAK_BY_DISTANCE) {
        MathVec3 d = StreakSub(pa, e->currentA);
        dt = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
    }

    // Age, oldest first; a segment goes when the one after it is about to
    // fade out (fades grow towards the tip, so only the oldest go).
    float f = dt / e->lifeTime;
    for (unsigned i = 0; i < e->count;) {
        StreakSegment* s = &e->segments[(e->head + i) % e->capacity];
        bool last = i + 1 == e->count;
        if (!last && e->segments[(e->head + i + 1) % e->capacity].fade < f && i == 0) {
            e->head = (e->head + 1) % e->capacity;
            --e->count;
            continue;
        }
        s->fade = s->fade > f ? s->fade - f : 0.0f;
        s->a = AddScaled(s->a, s->velocityA, dt);
        s->b = AddScaled(s->b, s->velocityB, dt);
        Extend(e, s->a);
        Extend(e, s->b);
        ++i;
    }

    float acc = e->dropAccumulator + dt;
    if (acc > e->lifeTime)                            // skip what would have faded already
        acc -= e->dropPeriod * RoundPeriods((acc - e->lifeTime) / e->dropPeriod);
    e->dropAccumulator = acc;
    while (e->dropAccumulator >= e->dropPeriod) {
        e->textureDistance += e->dropPeriod;
        e->dropAccumulator -= e->dropPeriod;
        acc = e->dropAccumulator;
        float t = (dt - acc) / dt;
        StreakSegment* s = StreakAppend(e);
        s->a = Curve(t, e->previousA, e->currentA, pa);
        s->b = Curve(t, e->previousB, e->currentB, pb);
        s->velocityA = va;
        s->velocityB = vb;
        s->fade = 1.0f - acc / e->lifeTime;
        s->texturePosition = e->textureDistance;
        s->a = AddScaled(s->a, va, acc);              // it has moved for the rest of the step
        s->b = AddScaled(s->b, vb, acc);
    }

    e->previousA = e->currentA;
    e->currentA = pa;
    e->previousB = e->currentB;
    e->currentB = pb;

    StreakSegment* tip = StreakAppend(e);
    tip->a = pa;
    tip->b = pb;
    tip->velocityA = va;
    tip->velocityB = vb;
    tip->fade = 1.0f;
    tip->texturePosition = e->textureDistance + e->dropAccumulator;
    Extend(e, pa);
    Extend(e, pb);
}

}  // namespace

// ---------------------------------------------------------------------------
// The object

GrStreak::GrStreak(unsigned transformIndex) : GrGeometry(transformIndex), m_emitters(64), m_totalSegments(0) {}

GrStreak::~GrStreak() {
    for (StreakEmitter* e : m_emitters) {
        FREE(e->segments);
        FREE(e);
    }
}

unsigned GrStreak::DrawnSegments(const StreakEmitter* e, unsigned* room) {
    unsigned n = e->count;
    if (2 * (uint64_t)n <= *room) {
        *room -= 2 * n;
        return n;
    }
    n = *room / 2;
    *room = 0;
    return n < 2 ? 0 : n;       // a strip needs two segments to show
}

unsigned GrStreak::GetVertexCount() {
    if (2 * (uint64_t)m_totalSegments <= GR_BATCH_MAX_VERTICES)
        return 2 * m_totalSegments;
    LogBatchCut("Streaks", 2 * (uint64_t)m_totalSegments);
    unsigned room = GR_BATCH_MAX_VERTICES, count = 0;
    for (const StreakEmitter* e : m_emitters)
        count += 2 * DrawnSegments(e, &room);
    return count;
}

unsigned GrStreak::GetIndexCount() {
    unsigned room = GR_BATCH_MAX_VERTICES, count = 0;
    for (const StreakEmitter* e : m_emitters)
        if (unsigned n = DrawnSegments(e, &room))
            count += 6 * (n - 1);
    return count;
}

void GrStreak::OutputVertices(unsigned vertexCount, void* vertices, unsigned fvf, unsigned indexCount,
                              uint16_t* indices, const GrMatrix*, const GrMatrix*, unsigned* pretransformed,
                              unsigned materialFlags) {
    *pretransformed = 0;
    if (vertexCount != GetVertexCount()) {
        AssertFail("vertexCount == m_totalSegments * 2", __FILE__, __LINE__);
        return;
    }
    if (fvf != Vertex::Fvf) {
        AssertFail("vertexFvf == Vertex::Fvf", __FILE__, __LINE__);
        return;
    }
    if (indexCount != GetIndexCount()) {
        AssertFail("indexCount == GetIndexCount()", __FILE__, __LINE__);
        return;
    }
    Vertex* pv = static_cast<Vertex*>(vertices);
    Vertex* pvTerm = pv + vertexCount;
    unsigned room = GR_BATCH_MAX_VERTICES;
    for (const StreakEmitter* e : m_emitters) {
        uint32_t alpha0 = e->color >> 24;
        float tip = e->textureDistance + e->dropAccumulator;
        unsigned drawn = DrawnSegments(e, &room);
        for (unsigned i = 0; i < drawn; ++i) {
            const StreakSegment& s = e->segments[(e->head + i) % e->capacity];
            float fade = s.fade > 0.0f ? s.fade : 0.0f;
            uint32_t alpha = (e->flags & GR_STREAK_SOLID) ? 255u : MathFloorToUnsigned(fade * (float)alpha0);
            uint32_t color = (e->color & 0x00FFFFFFu) | (alpha << 24);
            if (materialFlags & 0x2000)
                color = (color >> 1) & 0x7F7F7F7Fu;
            float u = (e->flags & GR_STREAK_FIXED_TEXTURE)
                          ? s.texturePosition / e->lifeTime * e->textureScale
                          : (s.texturePosition - tip) / e->lifeTime * e->textureScale + 1.0f;
            *pv++ = {s.a.x, s.a.y, s.a.z, color, u, 0.0f};
            *pv++ = {s.b.x, s.b.y, s.b.z, color, u, 1.0f};
        }
    }
    ASSERT_MSG(pv == pvTerm, "pv == pvTerm");

    uint16_t* pi = indices;
    uint16_t* piTerm = indices + indexCount;
    unsigned v = 0;
    room = GR_BATCH_MAX_VERTICES;
    for (const StreakEmitter* e : m_emitters) {
        // An emitter that never moved has no vertices: the next one starts
        // where this one would have.
        unsigned drawn = DrawnSegments(e, &room);
        if (!drawn)
            continue;
        for (unsigned gap = 0; gap + 1 < drawn; ++gap, v += 2) {
            *pi++ = (uint16_t)v, *pi++ = (uint16_t)(v + 2), *pi++ = (uint16_t)(v + 3);
            *pi++ = (uint16_t)v, *pi++ = (uint16_t)(v + 3), *pi++ = (uint16_t)(v + 1);
        }
        v += 2;
    }
    ASSERT_MSG(pi == piTerm, "pi == piTerm");
}

GrStreak* IGrStreakResolve(HGrStreak streak) {
    GrGeometry* geometry = IGrGeometryResolve(streak);
    if (!geometry)
        return nullptr;
    GrStreak* ptr = dynamic_cast<GrStreak*>(geometry);
    if (!ptr) {
        LogMsg(LOG_SEVERITY_WARNING, "Geometry handle is not a streak.\n");
        AssertFail("ptr", __FILE__, __LINE__);
    }
    return ptr;
}

// ---------------------------------------------------------------------------
// Interface

HGrStreak GrStreakCreate(unsigned transformIndex) {
    GrStreak* s = new GrStreak(transformIndex);
    s->AddRef();
    return static_cast<HGrStreak>(IGrGeometryMakeHandle(s, "HGrStreak"));
}

unsigned GrStreakAddEmitter(HGrStreak streak, float lifeTime, float dropPeriod, float textureScale, unsigned flags) {
    GrStreak* s = IGrStreakResolve(streak);
    if (!s)
        return 0xFFFFFFFFu;
    // The figures come from model files: refused with a log line.
    if (!(dropPeriod > 0.0f) || !(lifeTime > 0.0f)) {
        LogMsg(LOG_SEVERITY_WARNING, "Streak emitter refused: life %g and drop period %g must be above 0.\n",
               (double)lifeTime, (double)dropPeriod);
        return 0xFFFFFFFFu;
    }
    float ratio = lifeTime / dropPeriod;
    if (!(ratio <= MAX_RING)) {
        LogMsg(LOG_SEVERITY_WARNING, "Streak emitter refused: life %g over drop period %g needs too many segments.\n",
               (double)lifeTime, (double)dropPeriod);
        return 0xFFFFFFFFu;
    }
    unsigned capacity = MathCeilToUnsigned(ratio) + 3;
    StreakEmitter* e = static_cast<StreakEmitter*>(ALLOC(sizeof(StreakEmitter), MEM_FLAG_ZERO));
    StreakSegment* ring = static_cast<StreakSegment*>(ALLOC(capacity * sizeof(StreakSegment), MEM_FLAG_ZERO));
    if (!e || !ring) {
        FREE(e);
        FREE(ring);
        return 0xFFFFFFFFu;
    }
    e->color = 0xFFFFFFFFu;
    e->dropAccumulator = 0.0f;
    e->dropPeriod = dropPeriod;
    e->firstMove = 1;
    e->flags = flags;
    e->lifeTime = lifeTime;
    ResetBound(e);
    e->capacity = capacity;
    e->count = 0;
    e->segments = ring;
    e->head = 0;
    e->textureScale = textureScale;
    e->textureDistance = 0.0f;
    unsigned index = s->m_emitters.Add(e);
    if (index == 0xFFFFFFFFu) {
        FREE(ring);
        FREE(e);
    }
    return index;
}

void GrStreakMoveEmitter(HGrStreak streak, unsigned emitter, float step, const MathVec3* pointA,
                         const MathVec3* velocityA, const MathVec3* pointB, const MathVec3* velocityB) {
    GrStreak* s = IGrStreakResolve(streak);
    if (!s)
        return;
    if (!(emitter < s->m_emitters.Count())) {
        AssertFail("emitter < m_emitters.Count()", __FILE__, __LINE__);
        return;
    }
    StreakEmitter* e = s->m_emitters[emitter];
    unsigned before = e->count;
    Move(e, step, *pointA, *velocityA, *pointB, *velocityB);
    s->m_totalSegments = s->m_totalSegments - before + e->count;
}

void GrStreakSetEmitterColor(HGrStreak streak, unsigned emitter, const uint32_t* colour) {
    GrStreak* s = IGrStreakResolve(streak);
    if (!s)
        return;
    if (!(emitter < s->m_emitters.Count())) {
        AssertFail("emitter < m_emitters.Count()", __FILE__, __LINE__);
        return;
    }
    s->m_emitters[emitter]->color = *colour;
}

void GrStreakUpdateBound(HGrStreak streak) {
    GrStreak* s = IGrStreakResolve(streak);
    if (!s)
        return;
    MathVec3 lo = {HUGE_VALF, HUGE_VALF, HUGE_VALF}, hi = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
    for (const StreakEmitter* e : s->m_emitters) {
        lo.x = fminf(lo.x, e->boundMin.x), lo.y = fminf(lo.y, e->boundMin.y), lo.z = fminf(lo.z, e->boundMin.z);
        hi.x = fmaxf(hi.x, e->boundMax.x), hi.y = fmaxf(hi.y, e->boundMax.y), hi.z = fmaxf(hi.z, e->boundMax.z);
    }
    // No segment anywhere: no bound.
    if (lo.x > hi.x)
        GrBoundClear(&s->m_bound);
    else
        GrBoundSetBox(&s->m_bound, &lo, &hi);
}
