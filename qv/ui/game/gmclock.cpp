// Clock display.  The pie is a fan of up to five triangles around the
// rectangle's centre, one per entry of the corner table from the entry the
// swept angle lies in to the end: the first starts at the sweep point on
// the entry's side, each ends at the entry's corner (the last one at the
// top centre).  The corners' angles are those of a square; on another
// rectangle the side is still chosen by the angle alone, so the sweep point
// near a corner runs slightly off the true angle (kept: the pie stays
// closed and monotonic).
//
// A total of 0 or less, and a full turn, rebuild nothing: the test is made
// on the times themselves, never by comparing a NaN angle.  All clocks
// share one translucent black material, made with the first and released
// with the last.
#include "qv/ui/game/gmclock.h"

#include <math.h>
#include <stdint.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"

namespace {

const float GM_CLOCK_PI = 3.1415927f;
const unsigned GM_CLOCK_MATERIAL_FLAGS = 0x3E0;
const unsigned GM_CLOCK_MODEL_FLAGS = 6;

struct GmClockCorner {
    float endAngle;
    float edgeValue;
    unsigned side;
};

const GmClockCorner GM_CLOCK_TABLE[GM_CLOCK_CORNERS] = {
    {0.7853982f, 1.0f, 3},
    {2.3561945f, -1.0f, 2},
    {3.926991f, 1.0f, 1},
    {5.4977875f, -1.0f, 0},
    {6.2831855f, 0.0f, 3},
};

struct GmClockVertex {
    float x, y, z;
    uint32_t color;
    float u, v;
};
static_assert(sizeof(GmClockVertex) == 24, "vertex format 0x109");

unsigned s_count;
HGrMaterial s_material;

bool GmClockRectIsValid(const FrameRectF* r) {
    return r->x0 <= r->x1 && r->y0 <= r->y1;
}

void GmClockRebuild(GmClock* clock) {
    if (!clock->dynaset)
        return;
    // No time to show, or a full turn: keep the last triangles.
    if (!(clock->total > 0.0f) || !(clock->elapsed < clock->total))
        return;
    const float elapsed = clock->elapsed > 0.0f ? clock->elapsed : 0.0f;
    const float a = elapsed / clock->total * 2.0f * GM_CLOCK_PI;
    unsigned first = 0;
    while (first < GM_CLOCK_CORNERS && !(GM_CLOCK_TABLE[first].endAngle > a))
        ++first;
    if (first == GM_CLOCK_CORNERS)
        return;
    const unsigned triangles = GM_CLOCK_CORNERS - first;
    GmClockVertex* out = (GmClockVertex*)GrDynasetLockVertices(clock->dynaset, 3 * triangles);
    if (!out)
        return;
    const FrameRectF& r = clock->rect;
    const FramePointF centre = {(r.x0 + r.x1) * 0.5f, (r.y0 + r.y1) * 0.5f};
    FramePointF previous = GmClockEdgePoint(&r, GM_CLOCK_TABLE[first].side, tanf(a));
    for (unsigned i = first; i < GM_CLOCK_CORNERS; ++i) {
        const FramePointF corner = GmClockEdgePoint(&r, GM_CLOCK_TABLE[i].side, GM_CLOCK_TABLE[i].edgeValue);
        const FramePointF points[3] = {centre, previous, corner};
        for (const FramePointF& p : points)
            *out++ = {p.x, p.y, 0.0f, 0xFFFFFFFFu, 0.5f, 0.5f};
        previous = corner;
    }
    uint16_t indices[3 * GM_CLOCK_CORNERS];
    for (unsigned i = 0; i < 3 * triangles; ++i)
        indices[i] = (uint16_t)i;
    GrDynasetSetIndices(clock->dynaset, 3 * triangles, indices);
    const MathVec3 lo = {r.x0, r.y0, 0.0f};
    const MathVec3 hi = {r.x1, r.y1, 0.0f};
    GrDynasetUnlockVertices(clock->dynaset, &lo, &hi);
}

}  // namespace

FramePointF GmClockEdgePoint(const FrameRectF* rect, unsigned side, float t) {
    if (!GmClockRectIsValid(rect)) {
        AssertFail("MathRectIsValid(rect)", __FILE__, __LINE__);
        return {rect->x0, rect->y0};
    }
    const float cx = (rect->x0 + rect->x1) * 0.5f, cy = (rect->y0 + rect->y1) * 0.5f;
    const float hx = (rect->x1 - rect->x0) * 0.5f, hy = (rect->y1 - rect->y0) * 0.5f;
    switch (side) {
        case 0:
            return {rect->x0, cy - hx / t};
        case 1:
            return {cx - hy * t, rect->y0};
        case 2:
            return {rect->x1, cy + hx / t};
        case 3:
            return {cx + hy * t, rect->y1};
        default:
            AssertFail("No valid case for switch variable 'side'", __FILE__, __LINE__);
            return {cx, cy};
    }
}

void GmClockCreate(GmClock* clock, float total) {
    clock->elapsed = 0.0f;
    clock->rect = {0.0f, 0.0f, 0.0f, 0.0f};
    clock->total = total;
    clock->dynaset = GrDynasetCreate(GM_CLOCK_FVF, 0);
    if (!s_count++) {
        const uint32_t color = GM_CLOCK_COLOR;
        s_material = GrMaterialCreateSolidEx(&color, GM_CLOCK_MATERIAL_FLAGS, 0);
    }
}

void GmClockRelease(GmClock* clock) {
    if (clock->dynaset) {
        HandleClose(clock->dynaset);
        clock->dynaset = nullptr;
    }
    if (!s_count) {
        AssertFail("s_count", __FILE__, __LINE__);
        return;
    }
    if (!--s_count && s_material) {
        HandleClose(s_material);
        s_material = nullptr;
    }
}

HGrModel GmClockSetArea(GmClock* clock, const FrameRectF* rect) {
    clock->rect = *rect;
    GmClockRebuild(clock);
    if (!clock->dynaset || !s_material)
        return nullptr;
    const void* geometry = clock->dynaset;
    HGrModel model = GrModelCreate(1, &geometry, &s_material, nullptr, nullptr);
    if (!model)
        return nullptr;
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    GrModelStoreWorldTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    GrModelSetFlags(model, GM_CLOCK_MODEL_FLAGS);
    return model;
}

void GmClockSetTime(GmClock* clock, float elapsed, float total) {
    if (!(elapsed <= total))
        AssertFail("elapsedSeconds <= seconds", __FILE__, __LINE__);
    clock->elapsed = elapsed;
    clock->total = total;
    GmClockRebuild(clock);
}

bool GmClockAdvance(GmClock* clock, float dt) {
    const float next = clock->elapsed + dt;
    clock->elapsed = next < clock->total ? next : clock->total;
    GmClockRebuild(clock);
    return clock->total > clock->elapsed;
}

unsigned GmClockGetCount() {
    return s_count;
}
