// Faction frontier overlay: control points, field, border tracing and the
// ribbon models (see gmmapfrontier.h for the design).
#include "qv/ui/game/map/gmmapfrontier.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/hashmix.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "qv/const/constmission.h"
#include "qv/ui/game/map/gmmaphelpers.h"

namespace {

// Indexed by faction side, as AddFaction and FindFaction are, so the order of the entries decides
// which side wears which texture.
const unsigned FRONTIER_TEXTURE_FILES[MAP_FRONTIER_SIDES] = {265588, 265590};
// Serves both as the length of the offset in FrontierOffset and as the fallback width in
// BuildRibbon. The two uses have to agree, or the texture would stretch where the offsets cancel.
const float FRONTIER_RIBBON_WIDTH = 32.0f;
// A whole number, so subtracting it from u leaves the fractional part, and with it the place
// within the texture, as it was.
const float FRONTIER_U_WRAP = 1000.0f;

// Both hash tables are filled and searched with this hash. Add and Find must use the same one, or
// a stored record would not be found again.
unsigned FrontierHash(unsigned key) {
    return HashMixBytes(0, &key, sizeof(key));
}

// The faction's ribbon material: two stages (the texture, then the vertex
// colour's alpha), or one layer when the device refuses that.
HGrMaterial FrontierCreateMaterial(HGrTexture texture, MapFrontierMaterialKind* kind) {
    const unsigned bufferOp = 7, stageCount = 2;
    const uint32_t stageValues[2] = {35, 8};
    const HGrTexture textures[2] = {texture, nullptr};
    const unsigned colorOps[2] = {0, 16}, alphaOps[2] = {13, 13};
    const uint32_t stageFlags[2] = {256, 0};
    const int coordSets[2] = {0, -1};
    HGrMaterial material = GrMaterialCreateMultiPass(1, &bufferOp, &stageCount, stageCount, stageValues, textures,
                                                     colorOps, alphaOps, stageFlags, coordSets, nullptr, 0x10003E0, 0);
    // Without a default device there is nothing to ask, so a two-stage material that could be
    // created is accepted as it is.
    if (material && (!GrDeviceHasDefault() || GrDeviceValidateMaterial(nullptr, material))) {
        *kind = MAP_FRONTIER_MATERIAL_TWO_STAGE;
        return material;
    }
    // Reached with a refused material or with null when creation itself failed. The handle is
    // given up before the variable is reused for the one-layer attempt.
    HandleCloseSafe(material);
    LogMsg(LOG_SEVERITY_NOTE, "Frontier: the device refused the two-stage material; one layer instead");
    const unsigned texOp = 7;
    const uint32_t layerFlags = 322;
    material = GrMaterialCreate(1, &texture, &texOp, &layerFlags, nullptr, nullptr, 0x3E0, 0);
    *kind = material ? MAP_FRONTIER_MATERIAL_ONE_LAYER : MAP_FRONTIER_MATERIAL_NONE;
    return material;
}

// Maps the other side's influence to vertex alpha. Between the thresholds it ramps linearly: with
// 0.17 and 0.18, an influence of 0.175 gives about 127. The two early returns also cover low equal
// to high, so the division below never sees a zero range.
uint8_t FrontierAlpha(float other, float low, float high) {
    if (other <= low)
        return 0;
    if (other >= high)
        return 255;
    float a = floorf(255.0f * (other - low) / (high - low));
    return (uint8_t)(a < 0 ? 0 : a > 255 ? 255 : a);
}

// The ribbon's offset at a node: 32 units against the normalised gradient.
void FrontierOffset(const MapFrontierCrossing& n, float* ox, float* oy) {
    // The stored vector points the way the field falls (see the signs in SampleField), so its
    // negative leads to the faction's own side. Only the direction counts here, because the length
    // is divided out.
    float len = sqrtf(n.dx * n.dx + n.dy * n.dy);
    // Without a usable direction the offset is zero and the ribbon narrows to the border at this
    // node. The negated comparison catches NaN as well.
    if (!(len > 0.0f) || !isfinite(len)) {
        *ox = *oy = 0.0f;
        return;
    }
    *ox = -FRONTIER_RIBBON_WIDTH * n.dx / len;
    *oy = -FRONTIER_RIBBON_WIDTH * n.dy / len;
}

// Marching-squares linking state.
struct FrontierRowEntry {
    // Holds the sample of the row below until the current row reaches this column, then the
    // current one. One row of entries is therefore enough for the whole grid.
    MapFrontierSample sample;
    uint32_t right;    // right crossing handed on (the next cell's K)
    uint32_t top;      // top crossing handed on (L of the cell above)
};

// Builds the chains inside the trace's node array. Nodes are named by index, not by pointer,
// because Make grows the array and may move it; a reference from N must not be kept across a call
// of Make.
class CFrontierLinker {
public:
    explicit CFrontierLinker(MapFrontierTrace* trace) : m_trace(trace) {}

    // Adds an unlinked node between samples a and b, where t is the fraction of the way from a to
    // b. Gradient and influence are interpolated with the same t, so the ribbon's direction and
    // alpha fit the crossing point. A failed growth returns no node, which the caller treats as no
    // crossing.
    uint32_t Make(float x, float y, const MapFrontierSample& a, const MapFrontierSample& b, float t) {
        MapFrontierCrossing* c = m_trace->nodes.Grow(1);
        if (!c)
            return MAP_FRONTIER_NO_NODE;
        c->prev = c->next = MAP_FRONTIER_NO_NODE;
        c->x = x;
        c->y = y;
        c->dx = a.dx + t * (b.dx - a.dx);
        c->dy = a.dy + t * (b.dy - a.dy);
        c->other = a.other + t * (b.other - a.other);
        return m_trace->nodes.Count() - 1;
    }
    MapFrontierCrossing& N(uint32_t i) { return m_trace->nodes[i]; }
    // The first node must be a tail and the second a head; other links would be overwritten and
    // their chains cut.
    void Link(uint32_t first, uint32_t second) {
        N(first).next = second;
        N(second).prev = first;
    }
    // A recorded node may lie anywhere in its chain, and a chain may be recorded many times.
    // TraceBorder reduces the list to one entry per chain at the end.
    void Record(uint32_t node) { *m_trace->chains.Grow(1) = node; }

    // Joins the free ends L (bottom) and K (left) of one cell.
    void Join(uint32_t l, uint32_t k) {
        // When l and k are the two ends of the same chain, this link or the next closes it into a
        // ring. The reversing branches below cannot meet that case, since one chain has only one
        // tail and one head.
        if (N(l).IsTail() && N(k).IsHead()) {
            Link(l, k);
        } else if (N(l).IsHead() && N(k).IsTail()) {
            Link(k, l);
        } else if (N(l).IsTail()) {
            // Both tails: L's chain follows K's, reversed.
            uint32_t placed = k;
            // With chains k0, k and l0, l the result runs k0, k, l, l0. Each step turns one node
            // of L's chain around and hangs it behind the last one placed.
            for (uint32_t n = l; n != MAP_FRONTIER_NO_NODE;) {
                // Read before prev is overwritten below, otherwise the rest of L's chain would be
                // lost.
                uint32_t older = N(n).prev;
                N(n).next = MAP_FRONTIER_NO_NODE;
                N(n).prev = placed;
                N(placed).next = n;
                placed = n;
                n = older;
            }
        } else {
            // Both heads: L's chain precedes K's, reversed.
            uint32_t placed = k;
            // With chains k, k1 and l, l1 the result runs l1, l, k, k1. This mirrors the branch
            // above, walking next instead of prev.
            for (uint32_t n = l; n != MAP_FRONTIER_NO_NODE;) {
                uint32_t later = N(n).next;
                N(n).prev = MAP_FRONTIER_NO_NODE;
                N(n).next = placed;
                N(placed).prev = n;
                placed = n;
                n = later;
            }
        }
    }

private:
    MapFrontierTrace* m_trace;
};

}  // namespace

// ---- lifetime ----

CMapFrontier::CMapFrontier() {}

CMapFrontier::~CMapFrontier() {
    Destroy();
}

// May be called again for another world, since everything from the previous one is dropped first.
// For worlds other than 2 it leaves neutral parameters and neither factions nor points, so
// BuildModels adds nothing.
void CMapFrontier::Initialize(unsigned world) {
    Destroy();
    m_world = world;
    m_k = 1.0f;
    m_start = 0.0f;
    m_end = 1000.0f;
    m_bias = 0.0f;
    m_near = 1.0f;
    // The derived values must match the four falloff parameters set above. SetFalloff skips its
    // own recalculation when its arguments are close to the current ones, so they have to be right
    // from here on.
    m_endSq = m_end * m_end;
    m_slope = 1.0f / (m_end - m_start);
    m_slopeEnd = m_slope * m_end;
    m_cell = 100.0f;
    m_alphaLow = m_alphaHigh = 0.0f;
    if (world != MAP_FRONTIER_WORLD)
        return;
    for (unsigned side = 0; side < MAP_FRONTIER_SIDES; ++side) {
        MapFrontierFaction* faction = AddFaction(side);
        wchar_t path[3];
        ArchiveFileIdToPath(FRONTIER_TEXTURE_FILES[side], path);
        HGrTexture texture = GrTextureCreateFromFile(path, 0);
        faction->material = FrontierCreateMaterial(texture, &faction->materialKind);
        // Only the local handle is released; it is needed no longer once the material has been
        // made.
        HandleCloseSafe(texture);
        // BuildRibbon divides length by width, so at 0.5 and the full width of 32 the texture
        // repeats every 64 units of border.
        faction->textureScale = 0.5f;
    }
    // Scale 20 gives k = 0.05: influence is 0.5 at 20 units and 1/26, about 0.038, at 500, from
    // where it falls in a straight line to 0 at 1000.
    SetFalloff(20.0f, 500.0f, 1000.0f, 0.0f);
    SetCellSize(25.0f);
    // With this falloff a lone enemy point reaches 0.18 at about 91 units and 0.17 at about 98.
    // The ribbon is thus opaque close to enemy points and gone a few units further out.
    SetAlphaThresholds(0.17f, 0.18f);
    UpdateControlPoints();
}

// Both loops take the head again and again, so they end only because deleting a node removes it
// from its table. The world number and field parameters stay as they were; with no factions left,
// BuildModels finds nothing to build.
void CMapFrontier::Destroy() {
    while (MapFrontierFaction* faction = m_factions.Head()) {
        HandleCloseSafe(faction->material);
        HandleCloseSafe(faction->model);
        delete faction;
    }
    while (MapFrontierControlPoint* point = m_points.Head())
        delete point;
    m_factions.Destroy();
    m_points.Destroy();
}

// Returns null when the side has no record, as before Initialize, after Destroy or in a world
// without factions. Callers have to check.
MapFrontierFaction* CMapFrontier::FindFaction(unsigned side) const {
    return m_factions.Find(FrontierHash(side), side);
}

// Does not look for an existing record, so a side may be added only once between two calls of
// Destroy. A new record starts dirty and gets its model at the next BuildModels.
MapFrontierFaction* CMapFrontier::AddFaction(unsigned side) {
    if (!(side < MAP_FRONTIER_SIDES)) {
        AssertFail("side < MAP_FRONTIER_SIDES", __FILE__, __LINE__);
        return nullptr;
    }
    MapFrontierFaction* faction = new MapFrontierFaction;
    faction->SetValue(side);
    faction->side = side;
    m_factions.Add(faction, FrontierHash(side));
    return faction;
}

// Every change concerns both factions, because a point that counts as own for one side counts as
// other for the opposite side.
void CMapFrontier::MarkAllDirty() {
    for (MapFrontierFaction* f = m_factions.Head(); f; f = m_factions.Next(f))
        f->dirty = true;
}

// The texture handle stays the caller's; it is not closed here. The old model is kept until the
// next BuildModels replaces it. A side without a record is ignored.
void CMapFrontier::SetFactionTexture(unsigned side, HGrTexture texture) {
    MapFrontierFaction* faction = FindFaction(side);
    if (!faction)
        return;
    HandleCloseSafe(faction->material);
    faction->material = FrontierCreateMaterial(texture, &faction->materialKind);
    faction->dirty = true;
}

bool CMapFrontier::IsDirty(unsigned side) const {
    const MapFrontierFaction* faction = FindFaction(side);
    return faction && faction->dirty;
}

MapFrontierMaterialKind CMapFrontier::MaterialKind(unsigned side) const {
    const MapFrontierFaction* faction = FindFaction(side);
    return faction ? faction->materialKind : MAP_FRONTIER_MATERIAL_NONE;
}

// ---- parameters ----

void CMapFrontier::SetFalloff(float scale, float start, float end, float bias) {
    // The slope below divides by end minus start. Written as a negation, the test also turns away
    // NaN.
    if (!(start < end)) {
        AssertFail("falloffStartDistance < falloffEndDistance", __FILE__, __LINE__);
        return;
    }
    // This comes to 1 / scale, so scale is the distance at which a point's influence has dropped
    // to one half. The change test looks at k: going from scale 20 to 24 moves k from 0.05 to
    // about 0.042 and is ignored.
    float k = 0.5f / (scale * 0.5f);
    if (fabsf(k - m_k) > 0.01f || fabsf(start - m_start) > 0.01f || fabsf(end - m_end) > 0.01f ||
        fabsf(bias - m_bias) > 0.0001f) {
        m_k = k;
        m_start = start;
        m_end = end;
        m_bias = bias;
        // The influence where the curve hands over to the straight line. At d = start, slopeEnd -
        // slope * d gives exactly this value, so the field has no jump there, and at d = end it
        // gives 0.
        m_near = 1.0f / (k * start + 1.0f);
        // Lets SampleField drop distant points by squared distance, before taking a square root.
        m_endSq = end * end;
        m_slope = m_near / (end - start);
        m_slopeEnd = m_slope * end;
        MarkAllDirty();
    }
}

void CMapFrontier::SetCellSize(float cell) {
    if (fabsf(cell - m_cell) > 0.01f) {
        m_cell = cell;
        MarkAllDirty();
    }
}

// Thresholds change only the ribbon's alpha, not the border, but a single dirty flag covers both,
// so the border is traced again too.
void CMapFrontier::SetAlphaThresholds(float low, float high) {
    if (fabsf(low - m_alphaLow) > 0.01f || fabsf(high - m_alphaHigh) > 0.01f) {
        m_alphaLow = low;
        m_alphaHigh = high;
        MarkAllDirty();
    }
}

// ---- control points ----

void CMapFrontier::UpdateControlPoints() {
    // Only world 2 has faction sides: every other world's missions would
    // all be held by none.
    if (m_world != MAP_FRONTIER_WORLD)
        return;
    unsigned count = 0;
    const uint32_t* missions = ConstMissionGetWorldMissions(m_world, &count);
    for (unsigned i = 0; missions && i < count; ++i) {
        unsigned mission = missions[i];
        const ConstMission* record = ConstMissionGet(mission);
        // A zero coordinate is taken as having no place on the map, and the mission is passed
        // over.
        if (!record || !record->mapPosition[0] || !record->mapPosition[1])
            continue;
        // Ownership is read anew for each mission. Points that did not change leave the factions
        // clean, so a Reset without real changes costs no new trace.
        unsigned side = GmMapGetMissionFactionSide(mission);
        if (side == GM_MAP_FACTION_SIDE_NONE)
            RemoveControlPoint(mission);
        else
            SetControlPoint(mission, side, (float)record->mapPosition[0], -(float)record->mapPosition[1]);
    }
}

void CMapFrontier::SetControlPoint(unsigned mission, unsigned side, float x, float y) {
    MapFrontierControlPoint* point = m_points.Find(FrontierHash(mission), mission);
    if (point && point->side == side && fabsf(point->x - x) < 0.001f && fabsf(point->y - y) < 0.001f)
        return;
    if (!point) {
        point = new MapFrontierControlPoint;
        point->SetValue(mission);
        point->mission = mission;
        m_points.Add(point, FrontierHash(mission));
    }
    // Reached for a new point and for an existing one that changed hands or moved, so one mission
    // never has two points.
    point->side = side;
    point->x = x;
    point->y = y;
    MarkAllDirty();
}

void CMapFrontier::RemoveControlPoint(unsigned mission) {
    MapFrontierControlPoint* point = m_points.Find(FrontierHash(mission), mission);
    if (point) {
        delete point;
        MarkAllDirty();
    }
}

// ---- field ----

MapFrontierSample CMapFrontier::SampleField(unsigned side, float x, float y) const {
    // Influence is summed separately for side and for everyone else. With k = 0.05, an own point
    // at 20 units adds 0.5 and another side's at 60 adds 0.25; the value is 1/3 - 1/5, about 0.13,
    // before bias, so the place belongs to side.
    float sOwn = 0, sOther = 0, gOwnX = 0, gOwnY = 0, gOtherX = 0, gOtherY = 0;
    for (const MapFrontierControlPoint* c = m_points.Head(); c; c = m_points.Next(c)) {
        float cx = c->x - x, cy = c->y - y;
        float d2 = cx * cx + cy * cy;
        // Points at or past the end distance have no influence; the negated form skips a NaN
        // distance too.
        if (!(d2 < m_endSq))
            continue;
        float d = sqrtf(d2);
        float w, s;
        if (d >= m_start) {
            w = m_slopeEnd - m_slope * d;
            s = m_slope;
        } else {
            w = 1.0f / (m_k * d + 1.0f);
            // The steepness of 1 / (k d + 1) at d, which is k / (k d + 1) squared. At d = 20 with
            // k = 0.05 it is 0.0125.
            s = w * w * m_k;
        }
        // On the point itself the direction is undefined: no gradient there.
        float gx = 0, gy = 0;
        if (d > 0.0f) {
            // The sign makes this vector point away from the control point, the way its influence
            // falls. For a point 100 units to the right cx is 100 and gx is negative.
            // FrontierOffset relies on this and negates it.
            gx = -(s / d) * cx;
            gy = -(s / d) * cy;
        }
        if (c->side == side) {
            sOwn += w;
            gOwnX += gx;
            gOwnY += gy;
        } else {
            sOther += w;
            gOtherX += gx;
            gOtherY += gy;
        }
    }
    MapFrontierSample out;
    // Each bracket turns a sum from 0 upwards into a share below 1, so many points together cannot
    // push the value without limit. Where no point reaches, both are 0 and only the bias remains.
    out.value = (1.0f - 1.0f / (sOwn + 1.0f)) - (1.0f - 1.0f / (sOther + 1.0f)) - m_bias;
    out.dx = gOwnX / (sOwn + 1.0f) - gOtherX / (sOther + 1.0f);
    out.dy = gOwnY / (sOwn + 1.0f) - gOtherY / (sOther + 1.0f);
    // Handed on uncompressed, because the alpha thresholds are compared with the plain sum.
    out.other = sOther;
    return out;
}

bool CMapFrontier::CalculateRasterBounds(MapFrontierRaster* raster) const {
    *raster = MapFrontierRaster();
    // No points is not a failure: the raster stays empty and TraceBorder returns true with an
    // empty trace.
    if (!m_points.Count())
        return true;
    float end = isnan(m_end) ? 1000.0f : m_end;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool first = true;
    for (const MapFrontierControlPoint* c = m_points.Head(); c; c = m_points.Next(c)) {
        if (isnan(c->x))
            AssertFail("!isnan(controlPoint->position.x)", __FILE__, __LINE__);
        if (isnan(c->y))
            AssertFail("!isnan(controlPoint->position.y)", __FILE__, __LINE__);
        if (first || c->x < x0)
            x0 = c->x;
        if (first || c->x > x1)
            x1 = c->x;
        if (first || c->y < y0)
            y0 = c->y;
        if (first || c->y > y1)
            y1 = c->y;
        first = false;
    }
    // Widening by the end distance puts the raster's edge where no point has influence any more,
    // so a border cannot be cut off by it.
    x0 -= end;
    y0 -= end;
    x1 += end;
    y1 += end;
    float width = x1 - x0, height = y1 - y0;
    raster->x0 = x0;
    raster->y0 = y0;
    raster->x1 = x1;
    raster->y1 = y1;
    if (isnan(width) || isnan(height)) {
        LogMsgW(0, L"NaN from CalculateRasterBounds: %g, %g, %g, %g, %g, %g", (double)x0, (double)x1, (double)y0,
                (double)y1, (double)width, (double)height);
        return false;
    }
    // A grid past the cap (or an unusable cell) is refused before any
    // conversion of its size to an integer.
    double columns = ceil((double)width / m_cell), rows = ceil((double)height / m_cell);
    // Worked out in double, so a huge product is compared before it could overflow an integer.
    // Points spanning 3000 by 2000 units, with end 1000 and cell 25, make 200 columns and 160
    // rows, or 32,000 samples.
    if (!(m_cell > 0.0f) || !isfinite(columns) || !isfinite(rows) || columns < 0 || rows < 0 ||
        columns * rows > (double)MAP_FRONTIER_MAX_SAMPLES) {
        return false;
    }
    raster->columns = (unsigned)columns;
    raster->rows = (unsigned)rows;
    return true;
}

// ---- border ----

bool CMapFrontier::TraceBorder(unsigned side, MapFrontierTrace* trace) const {
    // Cleared before anything can fail, so a false return leaves an empty trace and not the
    // previous one.
    trace->nodes.Clear();
    trace->chains.Clear();
    MapFrontierRaster raster;
    if (!CalculateRasterBounds(&raster))
        return false;
    unsigned columns = raster.columns, rows = raster.rows;
    if (!columns || !rows)
        return true;
    TArray<FrontierRowEntry> row;
    // One entry more than there are columns: entry 0 stands for the raster's left edge.
    if (!row.SetCount(columns + 1))
        return false;
    // Zero samples stand for the bottom and left edges. A product with 0 is never negative, so no
    // crossing arises between an edge and the first samples, whatever the bias.
    memset((void*)row.Ptr(), 0, (size_t)(columns + 1) * sizeof(FrontierRowEntry));
    for (FrontierRowEntry& e : row)
        e.right = e.top = MAP_FRONTIER_NO_NODE;
    CFrontierLinker link(trace);
    const float cell = m_cell;
    for (unsigned r = 1; r <= rows; ++r) {
        // Computed from the row number rather than added up, so rounding errors do not gather over
        // many rows.
        float y = raster.y0 + (float)r * cell;
        // Starts empty in each row, since the last cell of one row has no side in common with the
        // first cell of the next.
        uint32_t k = MAP_FRONTIER_NO_NODE;   // left crossing handed on within the row
        MapFrontierSample left = row[0].sample;
        for (unsigned j = 1; j <= columns; ++j) {
            float x = raster.x0 + (float)j * cell;
            FrontierRowEntry& e = row[j];
            MapFrontierSample here = SampleField(side, x, y);
            // The entry still holds the row below. Its sample and its top crossing must be read
            // before the end of the loop body overwrites them.
            MapFrontierSample below = e.sample;
            uint32_t l = e.top;
            uint32_t a = MAP_FRONTIER_NO_NODE, b = MAP_FRONTIER_NO_NODE;
            // Only a strict change of sign counts, so areas out of reach of all points, with value
            // 0 at zero bias, produce no border.
            if (below.value * here.value < 0) {
                // Linear interpolation to the zero: -0.1 below and 0.3 here give t = 0.25, a
                // quarter of the way up the edge. The signs differ, so the divisor cannot be 0.
                float t = -below.value / (here.value - below.value);
                a = link.Make(x, y - (1.0f - t) * cell, below, here, t);
            }
            if (left.value * here.value < 0) {
                float t = -left.value / (here.value - left.value);
                b = link.Make(x - (1.0f - t) * cell, y, left, here, t);
            }
            if (a != MAP_FRONTIER_NO_NODE && link.N(a).IsLinked())
                AssertFail("!rightIntercept || !rightIntercept->IsLinked()", __FILE__, __LINE__);
            if (b != MAP_FRONTIER_NO_NODE && link.N(b).IsLinked())
                AssertFail("!topIntercept || !topIntercept->IsLinked()", __FILE__, __LINE__);
            uint32_t handRight = MAP_FRONTIER_NO_NODE, handUp = MAP_FRONTIER_NO_NODE;
            bool hasL = l != MAP_FRONTIER_NO_NODE, hasK = k != MAP_FRONTIER_NO_NODE;
            if (hasL && hasK)
                link.Join(l, k);
            // Exactly one chain end enters the cell, so it is carried on to the right or top
            // crossing. If there is neither, the chain stops here.
            if (hasL != hasK) {
                uint32_t end = hasL ? l : k;
                uint32_t x2 = a != MAP_FRONTIER_NO_NODE ? a : b;
                if (x2 != MAP_FRONTIER_NO_NODE) {
                    // Chains grow at either end, so the free end may be a tail or a head, and the
                    // new node goes on the matching side.
                    if (link.N(end).IsTail())
                        link.Link(end, x2);
                    else
                        link.Link(x2, end);
                    if (x2 == a)
                        handRight = a;
                    else
                        handUp = b;
                    link.Record(x2);
                }
            } else if (a != MAP_FRONTIER_NO_NODE || b != MAP_FRONTIER_NO_NODE) {
                handRight = a;
                handUp = b;
                if (a != MAP_FRONTIER_NO_NODE && b != MAP_FRONTIER_NO_NODE)
                    link.Link(b, a);
                link.Record(b != MAP_FRONTIER_NO_NODE ? b : a);
            }
            e.sample = here;
            e.top = handUp;
            k = handRight;
            left = here;
        }
    }
    // Each listed node becomes its chain's canonical node; then each chain
    // is listed once.
    TArray<uint32_t>& chains = trace->chains;
    // Walks back from each entry. An open chain yields its head, whatever the head's index. In a
    // ring 3, 7, 5 the walk from 7 visits 3 and 5, then meets 7 again and yields 3, as it does
    // from the other two. The step limit bounds the walk by the number of nodes.
    for (uint32_t& entry : chains) {
        uint32_t n = entry, lowest = entry;
        for (unsigned steps = 0; steps <= trace->nodes.Count(); ++steps) {
            uint32_t p = trace->nodes[n].prev;
            if (p == MAP_FRONTIER_NO_NODE) {
                lowest = n;
                break;
            }
            if (p == entry)
                break;   // a ring: lowest already holds its lowest node
            n = p;
            if (n < lowest)
                lowest = n;
        }
        entry = lowest;
    }
    // Sort (insertion into place is enough for the few chains of a border
    // but the list may be long: a plain heap-free shell sort).
    unsigned count = chains.Count();
    // Sorting puts equal entries side by side, which the duplicate removal below depends on.
    for (unsigned gap = count / 2; gap > 0; gap /= 2)
        for (unsigned i = gap; i < count; ++i) {
            uint32_t v = chains[i];
            unsigned j = i;
            for (; j >= gap && chains[j - gap] > v; j -= gap)
                chains[j] = chains[j - gap];
            chains[j] = v;
        }
    // Keeps the first of each run of equal entries in place: 3, 3, 8 becomes 3, 8.
    unsigned unique = 0;
    for (unsigned i = 0; i < count; ++i)
        if (!unique || chains[unique - 1] != chains[i])
            chains[unique++] = chains[i];
    chains.Truncate(unique);
    return true;
}

// ---- ribbon ----

void CMapFrontier::BuildRibbon(unsigned side, const MapFrontierTrace& trace, TArray<MapFrontierVertex>* vertices,
                               TArray<uint16_t>* indices) const {
    vertices->Clear();
    indices->Clear();
    const MapFrontierFaction* faction = FindFaction(side);
    float scale = faction ? faction->textureScale : 1.0f;
    for (uint32_t start : trace.chains) {
        if (start == MAP_FRONTIER_NO_NODE || !(start < trace.nodes.Count())) {
            AssertFail("*chainHeadPtr", __FILE__, __LINE__);
            continue;
        }
        float u = 0;
        bool inStrip = false;
        uint32_t prev = start;
        // An open chain ends at its tail. A ring ends after the segment that returns to start has
        // been emitted, so it has no gap.
        for (unsigned steps = 0; steps <= trace.nodes.Count(); ++steps) {
            const MapFrontierCrossing& p = trace.nodes[prev];
            uint32_t cur = p.next;
            if (cur == MAP_FRONTIER_NO_NODE)
                break;
            const MapFrontierCrossing& c = trace.nodes[cur];
            // The vertices already written carry the old u, so after wrapping, say from 1000.4 to
            // 0.4, the next quad needs a fresh first pair. Reusing the old pair would squeeze the
            // whole texture run into one segment.
            if (u > FRONTIER_U_WRAP) {
                u -= FRONTIER_U_WRAP;
                inStrip = false;
            } else if (u < -FRONTIER_U_WRAP) {
                u += FRONTIER_U_WRAP;
                inStrip = false;
            }
            float pox, poy, cox, coy;
            FrontierOffset(p, &pox, &poy);
            FrontierOffset(c, &cox, &coy);
            // Middle points, and the ribbon's width across the segment.
            float mx = (c.x + cox * 0.5f) - (p.x + pox * 0.5f);
            float my = (c.y + coy * 0.5f) - (p.y + poy * 0.5f);
            float wx = (pox + cox) * 0.5f, wy = (poy + coy) * 0.5f;
            float along = sqrtf(mx * mx + my * my);
            float across = sqrtf(wx * wx + wy * wy);
            // Where the offsets cancel (no gradient at either end, or
            // opposite ones) the width is taken as the ribbon's nominal one.
            if (!(across > 0.001f))
                across = FRONTIER_RIBBON_WIDTH;
            // Length is measured along the ribbon's middle line and divided by its width, which
            // keeps the texture's proportions. A segment of 25 units at width 32 and scale 0.5
            // advances u by about 0.39.
            float uNext = u + along / across * scale;
            uint8_t pa = FrontierAlpha(p.other, m_alphaLow, m_alphaHigh);
            uint8_t ca = FrontierAlpha(c.other, m_alphaLow, m_alphaHigh);
            // A fully transparent segment gets no quad, yet u and prev still move on below, so the
            // texture continues in step after the gap. With only one end transparent the quad is
            // drawn and fades out.
            if (!pa && !ca) {
                inStrip = false;
            } else if (vertices->Count() + 4 <= 0x10000u) {
                // Only the start of a strip writes the pair at p. Later quads share the pair the
                // previous one wrote for its far end.
                if (!inStrip) {
                    MapFrontierVertex* v = vertices->Grow(2);
                    if (!v)
                        return;
                    uint32_t color = (uint32_t)pa << 24 | 0xFFFFFF;
                    v[0] = {p.x + pox, p.y + poy, 0, color, u, 1};
                    v[1] = {p.x, p.y, 0, color, u, 0};
                }
                MapFrontierVertex* v = vertices->Grow(2);
                if (!v)
                    return;
                uint32_t color = (uint32_t)ca << 24 | 0xFFFFFF;
                // Each pair is the outer vertex with v = 1, then the border vertex with v = 0. The
                // index pattern below depends on this order.
                v[0] = {c.x + cox, c.y + coy, 0, color, uNext, 1};
                v[1] = {c.x, c.y, 0, color, uNext, 0};
                unsigned n = vertices->Count();
                if (n < 4) {
                    AssertFail("vertices.Count() >= 4", __FILE__, __LINE__);
                    return;
                }
                uint16_t* q = indices->Grow(6);
                if (!q)
                    return;
                // The last four vertices are outer p, border p, outer c and border c. The first
                // quad, with n = 4, gives triangles 0, 1, 2 and 2, 1, 3, which share the diagonal
                // and wind the same way.
                q[0] = (uint16_t)(n - 4);
                q[1] = (uint16_t)(n - 3);
                q[2] = (uint16_t)(n - 2);
                q[3] = (uint16_t)(n - 2);
                q[4] = (uint16_t)(n - 3);
                q[5] = (uint16_t)(n - 1);
                inStrip = true;
            } else {
                LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "Frontier: ribbon past 65536 vertices cut");
                return;
            }
            u = uNext;
            prev = cur;
            if (cur == start)
                break;   // a ring walked once around
        }
    }
}

// ---- models ----

HGrModel CMapFrontier::BuildFactionModel(MapFrontierFaction* faction) {
    // A clean faction returns its kept model, which is null if the last trace gave no ribbon. The
    // handle remains the faction's.
    if (!faction->dirty)
        return faction->model;
    HandleCloseSafe(faction->model);
    // Cleared at once, so that a build which yields nothing further down leaves null and not a
    // closed handle.
    faction->model = nullptr;
    MapFrontierTrace trace;
    // A refused raster leaves the trace empty, so the steps below produce no indices and no model.
    // The warning is given once in the life of this object; Initialize does not reset the flag.
    if (!TraceBorder(faction->side, &trace)) {
        if (!m_badGridLogged)
            LogMsg(LOG_SEVERITY_WARNING, "Frontier: the raster is NaN or past %u samples; no ribbon",
                   (unsigned)MAP_FRONTIER_MAX_SAMPLES);
        m_badGridLogged = true;
    }
    TArray<MapFrontierVertex> vertices;
    TArray<uint16_t> indices;
    BuildRibbon(faction->side, trace, &vertices, &indices);
    if (indices.Count()) {
        // Neither kind of material could be made, so the ribbon gets a random plain colour with
        // alpha 0x80. It is kept for later builds, while materialKind still says none.
        if (!faction->material) {
            uint32_t color = (RandUnsigned() & 0xFFFFFF) | 0x80000000u;
            faction->material = GrMaterialCreateSolidEx(&color, 0, 0);
        }
        HGrGeoset geoset = GrGeosetCreate(vertices.Count(), MAP_FRONTIER_FVF, vertices.Ptr(), indices.Count(),
                                          indices.Ptr(), 0);
        if (geoset) {
            const void* geometry = geoset;
            faction->model = GrModelCreate(1, &geometry, &faction->material, nullptr, nullptr);
            HandleClose(geoset);
            if (faction->model) {
                // The vertices are already in map units, so the model is stored with an identity
                // world transform. Push and pop keep the caller's transform intact.
                GrTransformPush(GR_TRANSFORM_WORLD);
                GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
                GrModelStoreWorldTransform(faction->model, 0);
                GrTransformPop(GR_TRANSFORM_WORLD, 1);
            }
        }
    }
    // Cleared even when no model came out, so a failed build is not repeated on every call but
    // waits for the next change.
    faction->dirty = false;
    return faction->model;
}

void CMapFrontier::BuildModels(TArray<HGrModel>* frontierModels) {
    if (!frontierModels) {
        AssertFail("frontierModels", __FILE__, __LINE__);
        return;
    }
    if (frontierModels->Count()) {
        AssertFail("!frontierModels->Count()", __FILE__, __LINE__);
        return;
    }
    if (m_world != MAP_FRONTIER_WORLD)
        return;
    for (unsigned side = 0; side < MAP_FRONTIER_SIDES; ++side) {
        MapFrontierFaction* faction = FindFaction(side);
        if (!faction)
            continue;
        HGrModel model = BuildFactionModel(faction);
        // The caller receives a handle of its own to close, while the faction keeps the original
        // for later calls. A side without a ribbon is left out, so an entry's position does not
        // tell its side.
        if (model)
            *frontierModels->Grow(1) = (HGrModel)HandleDuplicate(model);
    }
}

// Updates only the points; the models follow at the next BuildModels, and only if something
// changed.
void CMapFrontier::Reset() {
    UpdateControlPoints();
}
