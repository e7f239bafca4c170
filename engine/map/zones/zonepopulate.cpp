// Groundcover population: which props stand in one cell of one level.
//
// The zones listed in the cell's partition chunk are classified against
// the cell; every layer of the cell's level of each zone that touches it
// becomes an entry, and the entries in order offer the cell's five slots to
// their props.  Each entry seeds the foundation's generator from the cell,
// the level and the zone's seed, so the same cell always draws the same
// numbers; a slot draws numbers only as far as it gets, and a finer prop
// is refused near a coarser one (the coarser levels are populated first).
//
// The random draws, the noise table and the float steps are part of the
// map data's contract: the placements with a radius become path obstacles
// whose bytes enter the path checksum stored in the map file, so every
// value here is computed in single precision in the order written, with
// the foundation's reciprocal square root where a vector is normalised.
//
// In collecting mode (ZonesGetPlacements) no models are made; each prop of
// levels 1 to 4 is appended as a placement, once per cell.
#include "engine/map/zones/zonesint.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/map/terrain/terrain.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlplace.h"

namespace {

// Lookups mask both indices with 15, so the noise repeats every 16 lattice steps: every 32 units
// of px or py at a factor of 0.5, every 128 at 0.125.
const float kNoiseTable[16][16] = {
    {0.0607f, 0.5044f, 0.0287f, 0.6449f, 0.9366f, 0.6452f, 0.6232f, 0.2550f, 0.4150f, 0.0197f, 0.2829f, 0.0151f,
     0.8296f, 0.4967f, 0.9001f, 0.3855f},
    {0.8260f, 0.8870f, 0.5059f, 0.0007f, 0.9588f, 0.4669f, 0.3176f, 0.8010f, 0.1507f, 0.7345f, 0.3134f, 0.9681f,
     0.4908f, 0.9051f, 0.4209f, 0.2831f},
    {0.8239f, 0.2238f, 0.6723f, 0.5786f, 0.1021f, 0.4450f, 0.9774f, 0.4402f, 0.0601f, 0.0001f, 0.8146f, 0.7065f,
     0.2339f, 0.0603f, 0.6804f, 0.0047f},
    {0.0504f, 0.7173f, 0.3066f, 0.2297f, 0.9792f, 0.3121f, 0.9130f, 0.7358f, 0.7350f, 0.0031f, 0.4273f, 0.8366f,
     0.6424f, 0.9750f, 0.7517f, 0.9394f},
    {0.4879f, 0.6982f, 0.5572f, 0.3746f, 0.9147f, 0.0665f, 0.0618f, 0.2859f, 0.6194f, 0.7753f, 0.0128f, 0.7540f,
     0.8851f, 0.6702f, 0.0463f, 0.1983f},
    {0.2238f, 0.2691f, 0.7770f, 0.0006f, 0.2358f, 0.3878f, 0.5813f, 0.1606f, 0.3750f, 0.1143f, 0.8891f, 0.9503f,
     0.8275f, 0.7313f, 0.2632f, 0.0203f},
    {0.4767f, 0.0162f, 0.1824f, 0.6397f, 0.6144f, 0.7920f, 0.5244f, 0.1978f, 0.2423f, 0.7357f, 0.9890f, 0.3080f,
     0.8184f, 0.1633f, 0.6970f, 0.7214f},
    {0.1232f, 0.6777f, 0.9814f, 0.0371f, 0.8081f, 0.5370f, 0.9423f, 0.4055f, 0.8440f, 0.8534f, 0.0535f, 0.1396f,
     0.3668f, 0.9520f, 0.1516f, 0.5431f},
    {0.7414f, 0.1613f, 0.3261f, 0.4239f, 0.9205f, 0.6285f, 0.9007f, 0.6115f, 0.3350f, 0.7022f, 0.8385f, 0.0352f,
     0.6659f, 0.4445f, 0.8046f, 0.5055f},
    {0.7220f, 0.8373f, 0.2951f, 0.1888f, 0.4123f, 0.0536f, 0.5965f, 0.0102f, 0.1659f, 0.7909f, 0.9141f, 0.7990f,
     0.5490f, 0.5227f, 0.2337f, 0.6504f},
    {0.0066f, 0.7916f, 0.1294f, 0.9731f, 0.0575f, 0.0015f, 0.3080f, 0.3616f, 0.6376f, 0.6362f, 0.6364f, 0.5782f,
     0.9566f, 0.6150f, 0.7316f, 0.5220f},
    {0.7208f, 0.3106f, 0.4354f, 0.5064f, 0.9113f, 0.8995f, 0.0416f, 0.9726f, 0.2059f, 0.1462f, 0.1052f, 0.7022f,
     0.7686f, 0.7614f, 0.0000f, 0.3824f},
    {0.9721f, 0.0099f, 0.3964f, 0.0032f, 0.4603f, 0.7563f, 0.7832f, 0.3205f, 0.6875f, 0.6340f, 0.7505f, 0.4118f,
     0.4060f, 0.5276f, 0.5136f, 0.0039f},
    {0.9432f, 0.4697f, 0.0839f, 0.5478f, 0.7322f, 0.0602f, 0.1588f, 0.0335f, 0.7617f, 0.7378f, 0.5673f, 0.5659f,
     0.6901f, 0.4698f, 0.0307f, 0.0386f},
    {0.8381f, 0.8615f, 0.2984f, 0.3056f, 0.7223f, 0.0037f, 0.4518f, 0.3850f, 0.4412f, 0.8482f, 0.4455f, 0.3593f,
     0.8469f, 0.3103f, 0.1348f, 0.7006f},
    {0.0170f, 0.7615f, 0.9713f, 0.8771f, 0.5563f, 0.0118f, 0.5173f, 0.7998f, 0.2819f, 0.9838f, 0.5867f, 0.9075f,
     0.8004f, 0.0873f, 0.6122f, 0.2420f},
};

// Slot positions as fractions of the cell from its lower corner.
const float kSlotX[SLOTS_PER_CHUNK] = {0.6f, 0.8f, 0.4f, 0.0f, 0.2f};
// Each of the five fractions occurs once in x and once in y, so no two slots share a column or a
// row. Slot 0 starts at 0.8 in y and slot 1 at 0.8 in x, so with a reach of 0.4 cells they can run
// over the upper and the right edge by 0.2.
const float kSlotY[SLOTS_PER_CHUNK] = {0.8f, 0.2f, 0.4f, 0.6f, 0.0f};

// Not unique: on one level, cell (0, 256) and cell (1, 0) give the same key. FindCollected
// therefore follows the chain and compares level and coordinates.
uint32_t CollectKey(unsigned level, int32_t cx, int32_t cy) {
    return (((uint32_t)level << 8) ^ (uint32_t)cx) << 8 ^ (uint32_t)cy;
}

IZones::CPlacementChunk* FindCollected(IZones* zones, unsigned level, int32_t cx, int32_t cy) {
    const uint32_t key = CollectKey(level, cx, cy);
    THashTable<IZones::CPlacementChunk, THashKeyVal<uint32_t>>& table = zones->set.collected;
    for (IZones::CPlacementChunk* c = table.Find(key, key); c; c = table.FindNext(c, key, key))
        if (c->level == level && c->cx == cx && c->cy == cy)
            return c;
    return nullptr;
}

// Normalises with the foundation's reciprocal square root; the zero vector
// stays zero.
MathVec3 FastNormalise(float x, float y, float z) {
    // The estimate replaces the squared length in place, so len2 is afterwards about 1 / length:
    // (3, 4, 0) has 25, which becomes about 0.2 and gives about (0.6, 0.8, 0). The negated test
    // sends NaN to the zero vector as well.
    float len2 = x * x + y * y + z * z;
    if (!(len2 > 0.0f))
        return {0.0f, 0.0f, 0.0f};
    MathRsqrtEstimate(&len2);
    return {x * len2, y * len2, z * len2};
}

MathVec3 Cross(const MathVec3& a, const MathVec3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// Climbs from the cell to its parent on each coarser level and compares distances with the props
// there. It sees only what those levels hold at the moment, so they must be populated before this
// level.
bool BlockedByCoarser(IZones* zones, float px, float py, float r, unsigned level, int32_t cx, int32_t cy) {
    for (unsigned i = level + 1; i < ZONE_LEVEL_COUNT; ++i) {
        // The low bits, taken before halving, tell which quarter of the parent the cell is in: 0
        // is lower left, 1 is lower right. This holds for negative cells: -3 has low bit 1 and
        // parent -2.
        const unsigned quadrant = (unsigned)(cx & 1) + 2 * (unsigned)(cy & 1);
        cx >>= 1;
        cy >>= 1;
        auto closeTo = [&](const IZones::Prop& p) {
            const float dx = px - p.position.x, dy = py - p.position.y;
            const float reach = r + p.layer->exclusion;
            return dx * dx + dy * dy < reach * reach;
        };
        unsigned count = 0;
        IZones::Prop* props = ZoneMapGetCellProps(zones, i, cx, cy, &count, nullptr);
        for (unsigned k = 0; k < count; ++k)
            if (closeTo(props[k]))
                return true;
        const int32_t* bounds = zones->map.levels[i].bounds;
        // Props of the parent's neighbours matter as well where their slots run over the edge.
        // Slot 0 of the cell below reaches into the lower right quarter, and slot 1 of the cell to
        // the left reaches into the lower left one. The comparisons with bounds keep the search on
        // the map.
        unsigned mask = 0;
        if (quadrant == 1 && cy > bounds[1]) {
            props = ZoneMapGetCellProps(zones, i, cx, cy - 1, &count, &mask);
            if (props && (mask & 1) && closeTo(props[0]))
                return true;
        } else if (quadrant == 0 && cx > bounds[0]) {
            props = ZoneMapGetCellProps(zones, i, cx - 1, cy, &count, &mask);
            const unsigned which = mask & 1 ? 1 : 0;
            if (props && (mask & 2) && which < count && closeTo(props[which]))
                return true;
        }
    }
    return false;
}

// Draws the angle first and then, above level 0 and only for a layer with a scale range, the size.
// Collecting draws the same numbers as normal population; otherwise later slots would come out
// differently in the two modes.
void CreateProp(IZones* zones, IZones::Prop* prop, float x, float y, MathVec3 normal, const IZones::Layer* layer,
                float h, unsigned k, bool lit, bool reported, CRandomPm* rng) {
    IZones::CZoneSet& set = zones->set;
    const uint32_t F = layer->flags[k];
    MathVec3 position = {x, y, h};
    if (!(F & ZONE_MODEL_AT_ZONE_HEIGHT)) {
        const MathCircle circle = {x, y, 0.0f};
        float z = 0.0f;
        TerrainQueryAltitude(set.terrain, &circle, &z, nullptr);
        position.z = z;
    }
    memset(prop, 0, sizeof(*prop));
    prop->position = position;
    prop->fadeTimer = 1.5f;
    prop->opacity = 1.0f;
    prop->mipLevel = (uint8_t)layer->level;
    prop->modelIndex = (uint8_t)k;
    prop->layer = layer;
    // The frame number starts at a value that differs from ordinary ones, so the first draw counts
    // as a new frame and advances the model.
    prop->lastFrame = 0xFFFFFFFFu;
    const wchar_t* name = layer->names[k];
    if (layer->level == 0) {
        const float a = RandObjNextFloat(rng) * 6.2831855f;
        ZoneOrientation(zones, x, y, a, F, normal, &prop->forward, &prop->up);
        prop->texture = layer->textures[k] ? layer->textures[k]->number : 0;
        // A level-0 prop ends here with a texture number and no model; it is drawn as part of its
        // cluster.
        return;
    }
    if (!set.collecting) {
        // The prop owns this handle until ZoneMapClearRect closes it.
        prop->model = ModelCreate(name, &position, lit ? 0x40 : 0, nullptr);
        ModelSetGrParam(prop->model, 8);
    }
    const float a = RandObjNextFloat(rng) * 6.2831855f;
    ZoneOrientation(zones, x, y, a, F, normal, &prop->forward, &prop->up);
    float scale = 1.0f;
    if (layer->scale != 0.0f) {
        const float q = RandObjNextFloat(rng);
        // For q from 0 to 1 the change runs from -scale to +scale, or from -scale to 0 with
        // ZONE_MODEL_SHRINK_ONLY. With scale 0.2 and q = 0.5 that is no change in the first case
        // and -0.1 in the second.
        const float t = F & ZONE_MODEL_SHRINK_ONLY ? layer->scale * (q - 1.0f) : layer->scale * (2.0f * q - 1.0f);
        // Rounds the size to steps of 0.004: 1.1 is 275 steps and 0.9 is 225.
        scale = (float)(int)lrintf((t + 1.0f) * 250.0f) * 0.004f;
    }
    // Needs the position, level, layer and model index set above, and the layer's draw distance
    // for k, which FillSlots stores before the call.
    ZonePropUpdateFade(zones, prop);
    if (!set.collecting) {
        ModelSetPositionUp(prop->model, &position, &prop->forward, &prop->up);
        ModelSetScale(prop->model, scale);
        ModelSetDrawDistance(prop->model, layer->drawDistances[k]);
        ModelSetOpacity(prop->model, (uint8_t)lrintf(prop->opacity * 255.0f));
        return;
    }
    // A cell can be populated again during one collection; its props are then built as before but
    // not reported a second time.
    if (reported || (F & ZONE_MODEL_NO_PLACEMENT))
        return;
    const IZones::ModelInfo* info = layer->models[k];
    // The reported radius is the model's own, scaled, and 0 if its info is missing. The layer's
    // radius, which governs spacing, plays no part in it.
    const float radius = scale * (info ? info->radius : 0.0f);
    if (set.nonzeroRadiusOnly && radius == 0.0f)
        return;
    IZones::Placement placement = {name, position, prop->forward, prop->up, radius, scale};
    set.placementArray->Add(placement);
}

// Slots are shared by all entries, so an earlier entry takes its slots first and later ones get
// what is left. The order of m_reusableLayerArray therefore decides what grows where.
void FillSlots(IZones* zones, unsigned level, int32_t cx, int32_t cy, const float rect[4]) {
    IZones::CZoneSet& set = zones->set;
    const float w = rect[2] - rect[0];
    bool taken[SLOTS_PER_CHUNK] = {false, false, false, false, false};
    IZones::Prop props[SLOTS_PER_CHUNK];
    unsigned count = 0;
    // Looked up before the marker is added at the end, so the first population of a cell reports
    // its placements and later ones stay silent.
    const bool reported = set.collecting && FindCollected(zones, level, cx, cy);
    for (const IZones::LayerEntry& entry : set.m_reusableLayerArray) {
        const IZones::Zone* zone = entry.zone;
        const IZones::Layer* layer = entry.layer;
        CRandomPm rng;
        // The seed depends on the zone but not on the layer, so two layers of one zone in the same
        // cell begin with the same sequence of numbers.
        RandInit(&rng, ZoneCellSeed(cx, cy, level, zone->seed));
        const float r = layer->radius;
        // The room left for shifting a disk of radius r inside a slot 0.4 cells wide. With w = 192
        // and r = 10 it is 56.8, and the centre lands between r and 0.4 * w - r from the slot's
        // corner.
        const float range = 0.4f * w - 2.0f * r;
        const int32_t px = cx ^ (int32_t)zone->seed, py = cy ^ (int32_t)zone->seed;
        for (unsigned i = 0; i < SLOTS_PER_CHUNK; ++i) {
            // A taken slot draws no numbers, so what earlier entries placed also changes the
            // numbers that the remaining slots of this entry receive.
            if (taken[i])
                continue;
            // v scales the layer's density. Patterns 1 to 3 take it from the cell's noise, so it
            // is equal for all five slots and a value above 1 leaves the whole cell bare for this
            // layer; pattern 0 draws a new one per slot.
            float v = 1.0f;
            switch (layer->pattern) {
            case 0:
                v = RandObjNextFloat(&rng);
                break;
            case 1:
                v = ZoneNoise(px, py, 0.5f) + ZoneNoise(px, py, 0.125f);
                break;
            case 2:
                v = 2.0f * ZoneNoise(px, py, 0.5f);
                break;
            case 3:
                v = 2.5f * ZoneNoise(px, py, 0.5f);
                break;
            case 4:
                v = 1.0f;
                break;
            default:
                AssertFail("No valid case for switch variable 'pattern'", __FILE__, __LINE__);
                // An unknown pattern ends the work on this cell, but the props placed so far are
                // still stored.
                goto store;
            }
            if (layer->pattern != 4 && v > 1.0f)
                continue;
            {
                const float q = RandObjNextFloat(&rng);
                // With density 0.5 and a noise of 0.3, pattern 2 gives v = 0.6, so the slot is
                // used when q is at most 0.3. A noise of 0.6 gives 1.2 and was already refused
                // above.
                if (layer->density * v < q)
                    continue;
            }
            float ox, oy;
            if (layer->pattern == 4) {
                // Pattern 4 uses a fixed offset and draws no numbers for it, which gives the same
                // arrangement in every cell.
                ox = oy = range;
            } else {
                ox = RandObjNextFloat(&rng) * range;
                oy = RandObjNextFloat(&rng) * range;
            }
            {
                const float x = rect[0] + w * kSlotX[i] + ox + r;
                const float y = rect[1] + w * kSlotY[i] + oy + r;
                if (entry.code == ZONE_COVER_PARTLY && !ZoneDiskInside(zones, zone, {x, y}, r))
                    continue;
                // The coarsest level has nothing above it to keep clear of.
                if (level < ZONE_LEVEL_COUNT - 1 && BlockedByCoarser(zones, x, y, r, level, cx, cy))
                    continue;
                // The weights act as ascending upper limits, and the first that reaches q wins:
                // with 0.3, 0.8 and 1.0, q = 0.5 picks model 1. If none reaches q, the last model
                // is used. ZonesPopulateCell passes on only layers with at least one model, so k
                // cannot wrap below zero.
                const float q = RandObjNextFloat(&rng);
                unsigned k = layer->modelCount - 1;
                for (unsigned m = 0; m < layer->modelCount; ++m)
                    if (layer->weights[m] >= q) {
                        k = m;
                        break;
                    }
                MathVec3 normal;
                const unsigned test = ZoneTerrainTest(zones, x, y, r, zone->height, layer->flags[k], &normal);
                if (test == 2)
                    continue;
                // Textures and models are looked up when a slot first needs them and then kept in
                // the layer, so later cells skip the search.
                if (level == 0) {
                    if (!layer->textures[k])
                        layer->textures[k] = ZoneTextureFind(zones, layer->names[k]);
                    // A level-0 model the texture list lacks cannot be drawn.
                    if (!layer->textures[k])
                        continue;
                } else if (!layer->models[k]) {
                    layer->models[k] = ZoneModelFind(zones, layer->names[k]);
                    const float d = layer->models[k]->drawDistance;
                    // Caps the model's distance at the layer's view distance; an infinite distance
                    // becomes the view distance.
                    layer->drawDistances[k] = d < layer->viewDistance ? d : layer->viewDistance;
                }
                CreateProp(zones, &props[count], x, y, normal, layer, zone->height, k, (test & 1) != 0, reported,
                           &rng);
                // Set only once every test has passed, so a slot this entry could not use stays
                // open to the next one. As each slot is taken once, count cannot exceed the size
                // of props.
                taken[i] = true;
                ++count;
            }
        }
    }
store:
    if (set.collecting && !reported) {
        // The marker is added even when no slot was filled, so that the cell counts as handled for
        // the rest of the collection.
        IZones::CPlacementChunk* c = new IZones::CPlacementChunk;
        c->level = level;
        c->cx = cx;
        c->cy = cy;
        c->SetValue(CollectKey(level, cx, cy));
        set.collected.Add(c);
    }
    if (count)
        ZoneMapStoreCell(zones, level, cx, cy, count, taken, props);
}

}  // namespace

float ZoneNoiseTableAt(unsigned y, unsigned x) {
    return kNoiseTable[y & 15][x & 15];
}

// Blends the four surrounding table values, first along x and then along y. For px = 5, py = 0 and
// f = 0.5, fx is 2.5, so the result is halfway between 0.0287 and 0.6449 in row 0: 0.3368. Using
// floor keeps tx and ty from going negative for negative cells.
float ZoneNoise(int32_t px, int32_t py, float f) {
    const float fx = f * (float)px, fy = f * (float)py;
    const float flx = floorf(fx), fly = floorf(fy);
    const int32_t ix = (int32_t)flx, iy = (int32_t)fly;
    const float tx = fx - flx, ty = fy - fly;
    const float a = kNoiseTable[iy & 15][ix & 15], b = kNoiseTable[iy & 15][(ix + 1) & 15];
    const float c = kNoiseTable[(iy + 1) & 15][ix & 15], d = kNoiseTable[(iy + 1) & 15][(ix + 1) & 15];
    const float top = a + tx * (b - a);
    const float bottom = c + tx * (d - c);
    return top + (bottom - top) * ty;
}

// Cell (1, 2) on level 3 with seed 4 gives 0x01203004. The fields overlap and the top bits fall
// away, so seeds are not unique: (0, 16) and (1, 0) agree, and cx repeats after 256 cells.
uint32_t ZoneCellSeed(int32_t cx, int32_t cy, unsigned level, uint8_t seed) {
    return (((((uint32_t)cx << 4) ^ (uint32_t)cy) << 8 ^ level) << 12) ^ seed;
}

// Returns 2 when the prop may not stand here, 1 when it may and the spot is fully lit, and 0
// otherwise. The normal is filled in only for the two slope flags and stays zero in other cases,
// which tells ZoneOrientation to fetch it.
unsigned ZoneTerrainTest(IZones* zones, float x, float y, float r, float h, uint32_t flags, MathVec3* normal) {
    *normal = {0.0f, 0.0f, 0.0f};
    const MapRect& m = zones->map.rect;
    if (!(x >= m.x0 && x < m.x1 && y >= m.y0 && y < m.y1))
        return 2;
    ITerrain* terrain = zones->set.terrain;
    if (!terrain)
        return 2;
    // The area is the disk's bounding square, extended by one 96-unit tile to the right and
    // downward and cut to the map. Counted from the left edge, x = 500 with r = 20 covers 480 to
    // 616, which is tile columns 5 and 6.
    const float xlow = x - r > m.x0 ? x - r : m.x0, xhigh = x + r + 96.0f < m.x1 ? x + r + 96.0f : m.x1;
    const float ylow = y - r - 96.0f > m.y0 ? y - r - 96.0f : m.y0, yhigh = y + r < m.y1 ? y + r : m.y1;
    const float c0 = floorf((xlow - m.x0) / 96.0f), c1 = ceilf((xhigh - m.x0) / 96.0f);
    const float r0 = floorf((m.y1 - yhigh) / 96.0f), r1 = ceilf((m.y1 - ylow) / 96.0f);
    uint32_t vertexRect[4];
    TerrainGetVertexRect(vertexRect, terrain);
    // Tiles are one fewer than vertices each way.
    const float tilesX = (float)(vertexRect[2] ? vertexRect[2] - 1 : 0);
    const float tilesY = (float)(vertexRect[3] ? vertexRect[3] - 1 : 0);
    // Limits are applied while the values are still floats, because converting a negative float to
    // unsigned is undefined.
    const uint32_t rect[4] = {(uint32_t)(c0 > 0.0f ? c0 : 0.0f), (uint32_t)(r0 > 0.0f ? r0 : 0.0f),
                              (uint32_t)(c1 < tilesX ? c1 : tilesX), (uint32_t)(r1 < tilesY ? r1 : tilesY)};
    if (rect[0] >= rect[2] || rect[1] >= rect[3])
        return 0;
    uint32_t attributeCount = 0;
    const uint32_t* attributes = TerrainGetTileIds(terrain, &attributeCount);
    TerrainCursor cursor;
    TerrainRectCursorInit(&cursor, terrain, rect);
    while (const uint8_t* id = TerrainRectCursorNext(&cursor)) {
        // A tile id beyond the attribute table: nothing grows on it.
        if (!attributes || *id >= attributeCount)
            return 2;
        const uint32_t a = attributes[*id];
        if (((a & 0x2) && !(flags & ZONE_MODEL_ANY_TILE)) || ((flags & ZONE_MODEL_TILE_40) && !(a & 0x40)))
            return 2;
    }
    // Every sampled point has to pass. With h = 100, ZONE_MODEL_FAR_BEYOND_HEIGHT needs values of
    // at least 220, the other two flags at least 100, and a model without any of them at most 84.
    if (!(flags & ZONE_MODEL_ANY_HEIGHT)) {
        TerrainCursorInit(&cursor, terrain, rect);
        while (const float* u = TerrainCursorNext(&cursor)) {
            if (flags & ZONE_MODEL_FAR_BEYOND_HEIGHT) {
                if (*u < h + 120.0f)
                    return 2;
            } else if (flags & (ZONE_MODEL_AT_ZONE_HEIGHT | ZONE_MODEL_BEYOND_HEIGHT)) {
                if (*u < h)
                    return 2;
            } else if (*u > h - 16.0f) {
                return 2;
            }
        }
    }
    if (flags & ZONE_MODEL_GENTLE) {
        TerrainQueryNormal(terrain, x, y, normal);
        // 2.9929 is 1.73 squared, so slopes up to about 30 degrees pass. Comparing squares avoids
        // a root and works for either sign of z and for a normal of any length.
        if (normal->z * normal->z < 2.9929001f * (normal->x * normal->x + normal->y * normal->y))
            return 2;
    } else if (flags & ZONE_MODEL_STEEP) {
        TerrainQueryNormal(terrain, x, y, normal);
        // 0.332929 is 0.577 squared, so only slopes of about 60 degrees or more pass.
        if (normal->z * normal->z > 0.332929f * (normal->x * normal->x + normal->y * normal->y))
            return 2;
    }
    // Disks larger than 76.8, or 0.8 of a tile, are never reported as lit, since only the one
    // point at the centre is asked about.
    if (r <= 76.8f && TerrainIsFullyLit(terrain, x, y))
        return 1;
    return 0;
}

void ZoneOrientation(IZones* zones, float x, float y, float a, uint32_t flags, MathVec3 n, MathVec3* forward,
                     MathVec3* up) {
    *forward = {cosf(a), sinf(a), 0.0f};
    *up = {0.0f, 0.0f, -1.0f};
    if (!(flags & (ZONE_MODEL_STEEP | ZONE_MODEL_ALIGN | ZONE_MODEL_LEAN)))
        return;
    // A zero z is taken as a sign that ZoneTerrainTest left the normal unset.
    if (n.z == 0.0f && zones->set.terrain)
        TerrainQueryNormal(zones->set.terrain, x, y, &n);
    if (flags & ZONE_MODEL_STEEP) {
        // On a steep slope the prop faces along the horizontal part of the normal and stays
        // upright; the angle a is not used, though the caller has already drawn it.
        if (n.x != 0.0f || n.y != 0.0f)
            *forward = FastNormalise(n.x, n.y, 0.0f);
        return;
    }
    // Leaning mixes 35 percent of the normal with 65 percent of straight up, which is -z here. A
    // normal of (0, 0, -1) gives exactly that back, so props on level ground stay upright.
    const MathVec3 m = flags & ZONE_MODEL_ALIGN ? n : FastNormalise(0.35f * n.x, 0.35f * n.y, 0.35f * n.z - 0.65f);
    const MathVec3 d = {cosf(a), sinf(a), 0.0f};
    const MathVec3 tc = Cross(m, d);
    const MathVec3 t = FastNormalise(tc.x, tc.y, tc.z);
    // Happens when m is parallel to the chosen direction; the upright default set at the top then
    // stays.
    if (t.x == 0.0f && t.y == 0.0f && t.z == 0.0f)
        return;
    const MathVec3 uc = Cross(t, m);
    // u, t and m are three perpendicular axes, and the results are read across them: the y parts
    // give forward, the z parts give up. With a = 0 and m = (0, 0, -1), u is (1, 0, 0) and t is
    // (0, -1, 0), so forward is (0, -1, 0) and up is (0, 0, -1).
    const MathVec3 u = FastNormalise(uc.x, uc.y, uc.z);
    *forward = {u.y, t.y, m.y};
    *up = {u.z, t.z, m.z};
}

void ZonesPopulateCell(IZones* zones, unsigned level, int32_t cx, int32_t cy) {
    IZones::CZoneSet& set = zones->set;
    ASSERT_MSG(!set.m_reusableZoneArray.Count(), "!m_reusableZoneArray.Count()");
    ASSERT_MSG(!set.m_reusableLayerArray.Count(), "!m_reusableLayerArray.Count()");
    // Both arrays are scratch space shared through the set, so a cell cannot be populated from
    // inside the population of another.
    set.m_reusableZoneArray.Truncate(0);
    set.m_reusableLayerArray.Truncate(0);
    if (!set.hasPartition || level >= ZONE_LEVEL_COUNT)
        return;
    const IZones::LevelWindow& lw = zones->map.levels[level];
    // A partition chunk is one level-4 cell, or 16 level-0 cells, wide. On level 2, a cell 13
    // columns from the left edge is in chunk 3. Rows count down from the top.
    const int32_t chunkX = (cx - lw.bounds[0]) >> (4 - level);
    const int32_t chunkY = (lw.bounds[3] - cy - 1) >> (4 - level);
    if (chunkX < 0 || chunkY < 0 || (unsigned)chunkX >= set.partition.m_dims[0] ||
        (unsigned)chunkY >= set.partition.m_dims[1])
        return;
    ZoneSetGatherZones(zones, {(unsigned)chunkX, (unsigned)chunkY, (unsigned)chunkX + 1, (unsigned)chunkY + 1});
    for (IZones::Zone* zone : set.m_reusableZoneArray) {
        if (!zone->def)
            continue;
        const unsigned code = ZoneClassifyCell(zones, zone, level, cx, cy);
        if (code == ZONE_COVER_OUTSIDE)
            continue;
        // Entries follow the order of the zones and, within a zone, of its layers, and this order
        // gives the earlier ones first choice of slots.
        for (const IZones::Layer& layer : zone->def->layers)
            // A layer without models places nothing.
            if (layer.level == level && layer.modelCount)
                set.m_reusableLayerArray.Add({zone, &layer, code});
    }
    if (set.m_reusableLayerArray.Count()) {
        const float s = (float)ZoneCellSize(level);
        const float rect[4] = {s * (float)cx, s * (float)cy, s * (float)cx + s, s * (float)cy + s};
        FillSlots(zones, level, cx, cy, rect);
    }
    set.m_reusableZoneArray.Truncate(0);
    set.m_reusableLayerArray.Truncate(0);
}

// The array is only borrowed and must stay alive until ZonesCollectEnd. Props stored in the map
// while collecting have no model, so ZoneMapRender passes over them.
void ZonesCollectBegin(IZones* zones, TArray<IZones::Placement>* array, bool nonzeroRadiusOnly) {
    zones->set.collecting = true;
    zones->set.placementArray = array;
    zones->set.nonzeroRadiusOnly = nonzeroRadiusOnly;
}

void ZonesCollectEnd(IZones* zones) {
    IZones::CZoneSet& set = zones->set;
    // The loop ends because deleting a marker also takes it out of the table, so Head moves on to
    // the next.
    while (IZones::CPlacementChunk* c = set.collected.Head())
        delete c;
    set.collecting = false;
    set.placementArray = nullptr;
    set.nonzeroRadiusOnly = false;
}
