// Lightning: sources with timers, the target choice, midpoint subdivision,
// flicker and the ribbons the back end draws.
//
// Data flow.  GrLightningAdvance ages the bolts (removing the dead ones and
// putting their point buffers on the free list), counts the flicker down
// (reshaping every bolt when it runs out) and runs the sources' timers from
// the highest index down, each firing as many strikes as whole intervals
// have passed.  A strike picks one of the enabled targets its mask allows
// with one draw, places both ends by the end shapes and shapes the bolt.
// OutputVertices only reads: it turns each bolt into a ribbon of
// 2 numSegments + 2 vertices facing the eye and 6 numSegments indices.
#include "engine/gr/grlightning.h"
#include <math.h>
#include <stdlib.h>
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/log.h"

namespace {

const float LIGHTNING_TWO_PI = 6.2831853f;

float Rand() {
    return (float)rand();
}

MathVec3 LightningSub(const MathVec3& a, const MathVec3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

MathVec3 LightningAdd(const MathVec3& a, const MathVec3& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

MathVec3 LightningScale(const MathVec3& a, float s) {
    return {a.x * s, a.y * s, a.z * s};
}

MathVec3 LightningCross(const MathVec3& a, const MathVec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The low k bits (all of them from 32 on).
uint32_t LowMask(unsigned k) {
    return k >= 32 ? 0xFFFFFFFFu : (1u << k) - 1u;
}

// Ranges come from model files: one whose minimum lies above its maximum
// is logged and taken at its minimum.
GrRange RangeOf(float min, float max) {
    GrRange range = {min, 0.0f};
    if (min <= max)
        GrRangeFromMinMax(&range, min, max);
    else
        LogMsg(LOG_SEVERITY_WARNING, "Lightning range %g to %g is reversed; %g is used.\n", (double)min, (double)max,
               (double)min);
    return range;
}

GrRange RangeOf(const float minMax[2]) {
    return minMax ? RangeOf(minMax[0], minMax[1]) : GrRange{0.0f, 0.0f};
}

// End shapes come from model files: an unknown one is logged and taken as
// the sphere, which is what the strike would fall back to.
unsigned CheckShape(unsigned shape) {
    if (shape <= GR_LIGHTNING_END_SPHERE)
        return shape;
    LogMsg(LOG_SEVERITY_WARNING, "Lightning end shape %u is unknown; a sphere is used.\n", shape);
    return GR_LIGHTNING_END_SPHERE;
}

float ClampInterval(float interval) {
    // Also catches NaN, which would otherwise never fire or never stop.
    return interval >= 0.01f ? interval : 0.01f;
}

// A bolt end around point, d pointing towards the other end.
MathVec3 EndPoint(unsigned shape, const GrRange& range, const MathVec3& point, const MathVec3& d) {
    MathVec3 offset;
    switch (shape) {
    case GR_LIGHTNING_END_RING: {
        float theta = LIGHTNING_TWO_PI * Rand() / 32767.0f;
        float r = GrRangeRandom(&range);
        offset = {r * cosf(theta), r * sinf(theta), 0.0f};
        break;
    }
    case GR_LIGHTNING_END_HEMISPHERE:
        GrRangeRandomHemisphere(&offset, &range, &d);
        break;
    default:
        AssertFail("No valid case for switch variable 'ep.shape'", __FILE__, __LINE__);
        [[fallthrough]];
    case GR_LIGHTNING_END_SPHERE:
        GrRangeRandomVector(&offset, &range);
        break;
    }
    return LightningAdd(point, offset);
}

// Midpoint displacement between pairs a and b (b - a pairs apart): each
// midpoint is drawn before the two halves it splits, the left half first.
void Subdivide(float* pairs, unsigned a, unsigned b, unsigned numSegments, float jitter) {
    unsigned m = b - a;
    while (m > 1) {
        unsigned mid = a + m / 2;
        float r1 = Rand();
        float r2 = Rand();
        float amplitude = (float)m / (float)numSegments * jitter;
        pairs[2 * mid] = (r2 * 2.0f / 32767.0f - 1.0f) * amplitude + (pairs[2 * a] + pairs[2 * b]) * 0.5f;
        pairs[2 * mid + 1] = (r1 * 2.0f / 32767.0f - 1.0f) * amplitude + (pairs[2 * a + 1] + pairs[2 * b + 1]) * 0.5f;
        Subdivide(pairs, a, mid, numSegments, jitter);
        a = mid;
        m = b - a;
    }
}

void Reshape(GrLightning* l, LightningBolt* bolt) {
    unsigned last = l->m_params.numSegments + 1;
    bolt->points[0] = bolt->points[1] = 0.0f;
    bolt->points[2 * last] = bolt->points[2 * last + 1] = 0.0f;
    Subdivide(bolt->points, 0, last, l->m_params.numSegments, l->m_params.jitter);
    bolt->phase = Rand() / 32767.0f;
}

void Strike(GrLightning* l, unsigned sourceIndex, uint32_t targetSet) {
    if (!targetSet)
        return;
    const LightningSource& source = l->m_sources[sourceIndex];
    uint32_t candidates = source.targetMask & targetSet;
    // No target this source may hit is enabled: nothing to choose among.
    if (!candidates)
        return;
    unsigned c = (unsigned)__builtin_popcount(candidates);
    unsigned r = (unsigned)rand() % c;
    uint32_t bits = candidates;
    for (unsigned k = 0; k < r; ++k)
        bits &= bits - 1;
    unsigned index = MathLowBitPos(bits);
    ASSERT_MSG((1u << index) & candidates, "(1 << index) & origBits");
    const LightningTarget& target = l->m_targets[index];

    float* points;
    if (l->m_freePoints.Count()) {
        points = l->m_freePoints.Pop();
    } else {
        points = static_cast<float*>(ALLOC(((size_t)l->m_params.numSegments + 2) * 2 * sizeof(float), 0));
        if (!points)
            return;
    }
    LightningBolt bolt;
    MathVec3 d = LightningSub(target.point, source.point);
    bolt.end = EndPoint(target.shape, target.range, target.point, LightningScale(d, -1.0f));
    bolt.age = 0.0f;
    bolt.target = index;
    bolt.lifetime = GrRangeRandom(&l->m_lifetime);
    bolt.start = EndPoint(source.shape, source.range, source.point, d);
    bolt.source = sourceIndex;
    bolt.points = points;
    bolt.phase = 0.0f;
    if (l->m_bolts.Add(bolt) == 0xFFFFFFFFu) {
        l->m_freePoints.Add(points);
        return;
    }
    Reshape(l, &l->m_bolts.Top());
}

}  // namespace

// ---------------------------------------------------------------------------
// The object

GrLightning::GrLightning(unsigned transformIndex, const LightningParams& params)
    : GrGeometry(transformIndex),
      m_bolts(5),
      m_colors(16),
      m_flickerCountdown(1.0f / params.flickerRate),
      m_freePoints(64),
      m_params(params),
      m_rampRate(0.0f),
      m_sources(7),
      m_targets(10),
      m_flickerOffset(0.0f) {
    m_colors.Add(0xFFFFFFFFu);
    m_lifetime = RangeOf(params.lifetimeMin, params.lifetimeMax);
}

GrLightning::~GrLightning() {
    for (const LightningBolt& bolt : m_bolts)
        FREE(bolt.points);
    for (float* points : m_freePoints)
        FREE(points);
}

unsigned GrLightning::DrawnBolts() {
    uint64_t perBolt = (uint64_t)m_params.numSegments * 2 + 2;
    uint64_t wanted = m_bolts.Count() * perBolt;
    if (wanted <= GR_BATCH_MAX_VERTICES)
        return m_bolts.Count();
    LogBatchCut("Lightning", wanted);
    return (unsigned)(GR_BATCH_MAX_VERTICES / perBolt);
}

unsigned GrLightning::GetVertexCount() {
    return DrawnBolts() * (m_params.numSegments * 2 + 2);
}

unsigned GrLightning::GetIndexCount() {
    return DrawnBolts() * ((m_params.numSegments - 1) * 6 + 6);
}

void GrLightning::OutputVertices(unsigned vertexCount, void* vertices, unsigned fvf, unsigned indexCount,
                                 uint16_t* indices, const GrMatrix* matrices, const GrMatrix* view,
                                 unsigned* pretransformed, unsigned materialFlags) {
    *pretransformed = 0;
    const unsigned n = m_params.numSegments;
    const unsigned drawn = DrawnBolts();
    // The back end reserved room for the counts it was told; anything else
    // would write past it.
    if (fvf != Vertex::Fvf) {
        AssertFail("vertexFvf == Vertex::Fvf", __FILE__, __LINE__);
        return;
    }
    if (vertexCount != drawn * (n * 2 + 2)) {
        AssertFail("vertexCount == m_bolts.Count() * (m_params.numSegments * 2 + 2)", __FILE__, __LINE__);
        return;
    }
    if (indexCount != drawn * ((n - 1) * 6 + 6)) {
        AssertFail("indexCount == m_bolts.Count() * ((m_params.numSegments - 1) * 6 + 6)", __FILE__, __LINE__);
        return;
    }

    if (!matrices || !view) {
        AssertFail("matrices && view", __FILE__, __LINE__);
        return;
    }
    // The eye in the geometry's own space.
    MathVec3 origin = {0.0f, 0.0f, 0.0f}, eyeWorld, eye;
    GrMatrixUntransformPoint(&eyeWorld, view, &origin);
    GrMatrixUntransformPoint(&eye, matrices, &eyeWorld);

    Vertex* pv = static_cast<Vertex*>(vertices);
    for (unsigned drawnBolt = 0; drawnBolt < drawn; ++drawnBolt) {
        const LightningBolt& bolt = m_bolts[drawnBolt];
        MathVec3 d = LightningSub(bolt.end, bolt.start);
        float length = sqrtf(d.x * d.x + d.y * d.y + d.z * d.z);
        // A bolt whose ends coincide has no direction: it is written
        // collapsed on its start point rather than as NaN.
        bool collapsed = !(length > 0.0f) || !isfinite(length);
        MathVec3 dir = collapsed ? MathVec3{0.0f, 0.0f, 0.0f} : LightningScale(d, 1.0f / length);
        if (collapsed)
            length = 0.0f;

        MathVec3 side = LightningCross(LightningSub(eye, bolt.start), dir);
        float side2 = side.x * side.x + side.y * side.y + side.z * side.z;
        if (side2 > 0.0f) {
            MathRsqrtEstimate(&side2);
            side = LightningScale(side, side2 * m_params.halfWidth);
        } else {
            side = {0.0f, 0.0f, 0.0f};            // the eye on the bolt's line: a ribbon seen edge on
        }
        MathVec3 across = {dir.y, -dir.x, 0.0f};
        MathVec3 up = LightningCross(dir, across);

        float u0 = m_flickerOffset;
        if (m_params.scrollRate != 0.0f)
            u0 += fmodf(-bolt.age, 1.0f / m_params.scrollRate) * m_params.scrollRate;
        if (m_params.flags & GR_LIGHTNING_BOLT_PHASE)
            u0 += bolt.phase;

        unsigned entry = MathRoundToUnsigned(bolt.age * m_rampRate);
        if (!(entry < m_colors.Count())) {
            AssertFail("index < m_colors.Count()", __FILE__, __LINE__);
            entry = m_colors.Count() - 1;
        }
        uint32_t color = m_colors[entry];
        if (materialFlags & 0x2000)
            color = (color >> 1) & 0x7F7F7F7Fu;

        float du = collapsed ? 0.0f : length / ((float)(n + 1) * m_params.textureLength);

        *pv++ = {bolt.start.x, bolt.start.y, bolt.start.z, color, u0, 0.5f};
        for (unsigned i = 1; i <= n; ++i) {
            float x = bolt.points[2 * i], y = bolt.points[2 * i + 1];
            MathVec3 p = LightningAdd(bolt.start, LightningScale(dir, length * (float)i / (float)(n + 1)));
            p = LightningAdd(p, LightningScale(LightningAdd(LightningScale(up, x), LightningScale(across, y)), length));
            float u = u0 + (float)i * du;
            MathVec3 a = LightningAdd(p, side), b = LightningSub(p, side);
            *pv++ = {a.x, a.y, a.z, color, u, 0.0f};
            *pv++ = {b.x, b.y, b.z, color, u, 1.0f};
        }
        MathVec3 end = collapsed ? bolt.start : bolt.end;
        *pv++ = {end.x, end.y, end.z, color, u0 + (float)(n + 1) * du, 0.5f};
    }
    ASSERT_MSG(pv == (Vertex*)vertices + vertexCount, "pv == (Vertex *)vertices + vertexCount");

    uint16_t* pi = indices;
    unsigned b0 = 0;
    for (unsigned bolt = 0; bolt < drawn; ++bolt, b0 += 2 * n + 2) {
        *pi++ = (uint16_t)b0, *pi++ = (uint16_t)(b0 + 2), *pi++ = (uint16_t)(b0 + 1);
        for (unsigned k = 0; k + 1 < n; ++k) {
            unsigned v = b0 + 2 * k;
            *pi++ = (uint16_t)(v + 1), *pi++ = (uint16_t)(v + 2), *pi++ = (uint16_t)(v + 3);
            *pi++ = (uint16_t)(v + 2), *pi++ = (uint16_t)(v + 4), *pi++ = (uint16_t)(v + 3);
        }
        *pi++ = (uint16_t)(b0 + 2 * n - 1), *pi++ = (uint16_t)(b0 + 2 * n), *pi++ = (uint16_t)(b0 + 2 * n + 1);
    }
    ASSERT_MSG(pi == indices + indexCount, "pi == indices + indexCount");
}

GrLightning* IGrLightningResolve(HGrLightning lightning) {
    GrGeometry* geometry = IGrGeometryResolve(lightning);
    if (!geometry)
        return nullptr;
    GrLightning* ptr = dynamic_cast<GrLightning*>(geometry);
    if (!ptr) {
        LogMsg(LOG_SEVERITY_WARNING, "Geometry handle is not lightning.\n");
        AssertFail("ptr", __FILE__, __LINE__);
    }
    return ptr;
}

// ---------------------------------------------------------------------------
// Interface

HGrLightning GrLightningCreate(unsigned transformIndex, const float lifetime[2], float flickerRate,
                               unsigned numSegments, float scrollRate, float textureLength, float halfWidth,
                               float jitter, unsigned flags) {
    // The ribbon has at least one interior point; with none its index
    // triples would not fit the list it announces.
    if (!numSegments) {
        AssertFail("numSegments >= 1", __FILE__, __LINE__);
        return nullptr;
    }
    LightningParams params;
    params.lifetimeMin = lifetime ? lifetime[0] : 0.0f;
    params.lifetimeMax = lifetime ? lifetime[1] : 0.0f;
    params.flags = flags;
    params.flickerRate = flickerRate;
    params.numSegments = numSegments;
    params.scrollRate = scrollRate;
    params.textureLength = textureLength;
    params.halfWidth = halfWidth;
    params.jitter = jitter;
    GrLightning* l = new GrLightning(transformIndex, params);
    l->AddRef();
    return static_cast<HGrLightning>(IGrGeometryMakeHandle(l, "HGrLightning"));
}

unsigned GrLightningAddSource(HGrLightning lightning, unsigned endShape, float interval, const float endRange[2],
                              const MathVec3* point, unsigned targetMask) {
    GrLightning* l = IGrLightningResolve(lightning);
    if (!l)
        return 0xFFFFFFFFu;
    LightningSource source;
    source.point = *point;
    source.shape = CheckShape(endShape);
    source.range = RangeOf(endRange);
    source.interval = ClampInterval(interval);
    source.timer = Rand() / 32767.0f * source.interval;
    source.targetMask = targetMask;
    return l->m_sources.Add(source);
}

unsigned GrLightningAddTarget(HGrLightning lightning, unsigned endShape, const float endRange[2],
                              const MathVec3* point) {
    GrLightning* l = IGrLightningResolve(lightning);
    if (!l)
        return 0xFFFFFFFFu;
    // Target masks have 32 bits; the model file decides how many come.
    if (l->m_targets.Count() >= GR_LIGHTNING_MAX_TARGETS) {
        LogMsg(LOG_SEVERITY_WARNING, "Lightning has %u targets already; no more can be added.\n",
               l->m_targets.Count());
        return 0xFFFFFFFFu;
    }
    LightningTarget target;
    target.point = *point;
    target.shape = CheckShape(endShape);
    target.range = RangeOf(endRange);
    return l->m_targets.Add(target);
}

void GrLightningSetSource(HGrLightning lightning, unsigned index, unsigned endShape, float interval,
                          const float endRange[2], const MathVec3* point, unsigned targetMask) {
    GrLightning* l = IGrLightningResolve(lightning);
    if (!l)
        return;
    if (!(index < l->m_sources.Count())) {
        AssertFail("index < m_sources.Count()", __FILE__, __LINE__);
        return;
    }
    LightningSource& source = l->m_sources[index];
    source.shape = CheckShape(endShape);
    source.range = RangeOf(endRange);
    // Clamped as when added: an interval of 0 would fire forever.
    source.interval = ClampInterval(interval);
    source.targetMask = targetMask;
    MathVec3 move = LightningSub(*point, source.point);
    source.point = *point;
    for (LightningBolt& bolt : l->m_bolts)
        if (bolt.source == index)
            bolt.start = LightningAdd(bolt.start, move);
}

void GrLightningSetTarget(HGrLightning lightning, unsigned index, unsigned endShape, const float endRange[2],
                          const MathVec3* point) {
    GrLightning* l = IGrLightningResolve(lightning);
    if (!l)
        return;
    if (!(index < l->m_targets.Count())) {
        AssertFail("index < m_targets.Count()", __FILE__, __LINE__);
        return;
    }
    LightningTarget& target = l->m_targets[index];
    target.shape = CheckShape(endShape);
    target.range = RangeOf(endRange);
    MathVec3 move = LightningSub(*point, target.point);
    target.point = *point;
    for (LightningBolt& bolt : l->m_bolts)
        if (bolt.target == index)
            bolt.end = LightningAdd(bolt.end, move);
}

void GrLightningSetColorRamp(HGrLightning lightning, unsigned keyCount, const float* times,
                             const uint32_t* colours) {
    GrLightning* l = IGrLightningResolve(lightning);
    if (!l)
        return;
    // The oldest a bolt gets: the top of the lifetime range as it was taken.
    float maxAge = l->m_lifetime.min + l->m_lifetime.size;
    GrColorRampResample(keyCount, times, colours, maxAge, 16, true, &l->m_colors, &l->m_rampRate);
    if (!l->m_colors.Count()) {
        l->m_colors.Add(0xFFFFFFFFu);
        l->m_rampRate = 0.0f;
    }
}

int GrLightningAdvance(HGrLightning lightning, float elapsed, unsigned sourceEnables, unsigned targetEnables) {
    GrLightning* l = IGrLightningResolve(lightning);
    if (!l)
        return 0;
    float dt = elapsed < 1.0f ? elapsed : 1.0f;
    uint32_t sources = sourceEnables & LowMask(l->m_sources.Count());

    // Age; the survivors make the bound.
    MathVec3 lo = {HUGE_VALF, HUGE_VALF, HUGE_VALF}, hi = {-HUGE_VALF, -HUGE_VALF, -HUGE_VALF};
    for (unsigned i = 0; i < l->m_bolts.Count();) {
        LightningBolt& bolt = l->m_bolts[i];
        bolt.age += dt;
        if (bolt.age > bolt.lifetime) {
            l->m_freePoints.Add(bolt.points);
            l->m_bolts.RemoveAt(i);
            continue;
        }
        const MathVec3* ends[2] = {&bolt.start, &bolt.end};
        for (const MathVec3* p : ends) {
            ASSERT_MSG(p->x != (float)HUGE_VAL, "position.x != (float)HUGE_VAL");
            lo.x = fminf(lo.x, p->x), lo.y = fminf(lo.y, p->y), lo.z = fminf(lo.z, p->z);
            hi.x = fmaxf(hi.x, p->x), hi.y = fmaxf(hi.y, p->y), hi.z = fmaxf(hi.z, p->z);
        }
        ++i;
    }
    if (l->m_bolts.Count())
        GrBoundSetBox(&l->m_bound, &lo, &hi);

    l->m_flickerCountdown -= dt;
    if (l->m_flickerCountdown <= 0.0f && l->m_params.flickerRate > 0.0f) {
        l->m_flickerOffset = Rand() * 2.0f / 32767.0f - 1.0f;
        l->m_flickerCountdown = 1.0f / l->m_params.flickerRate;
        for (LightningBolt& bolt : l->m_bolts)
            Reshape(l, &bolt);
    }

    uint32_t targets = targetEnables & LowMask(l->m_targets.Count());
    for (unsigned s = l->m_sources.Count() < 32 ? l->m_sources.Count() : 32; s-- > 0;) {
        if (!(sources & (1u << s)))
            continue;
        LightningSource& source = l->m_sources[s];
        source.timer += dt;
        while (source.timer > source.interval) {
            source.timer -= source.interval;
            Strike(l, s, targets);
        }
    }
    return l->m_bolts.Count() != 0;
}
