// Map overlays (see mapoverlay.h).
#include "engine/map/mapoverlay.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapquery.h"
#include "engine/map/path/path.h"
#include "engine/map/props/props.h"
#include "engine/map/terrain/terraindecal.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlquery.h"

namespace {

// Keeps textured ground patches that callers hold by handle. Creation copies the layer textures,
// builds one material and enters the overlay in the current map's set; the shape and placement
// setters record state and raise OVERLAY_REBUILD. MapOverlaysRender later lays the flagged patches
// through OverlayBuildGeometry, which takes triangles from the terrain or from a prop's model, and
// then has OverlayAnimate store a texture transform for each layer in the model. The set holds
// bare pointers and the overlay points back at it, so both sides must be undone together: by the
// destructor for one overlay, by MapOverlaysDestroy for the whole set.
const unsigned OVERLAY_KEY = HandleKey("ovrl");
// Indexed by MapOverlayLayerData::param. With these values an alpha pulse swings between full and
// half alpha every 2 seconds, a scale pulse between factors 1 and 1/0.9 twice a second, and a spin
// takes 8 seconds for a full turn.
const float OVERLAY_PARAM_DEFAULTS[MAP_OVERLAY_PARAMS] = {0.5f, 0.0f, 0.5f, 0.1f, 0.0f, 2.0f, 0.7853982f};
const unsigned OVERLAY_TEXFLAGS = 2432;             // the layer's state word
const unsigned OVERLAY_TEXFLAGS_CONSTANT = 2458;    // with layer flag 0x2
const float OVERLAY_TWO_PI = 6.2831853f;

enum : uint32_t {
    OVERLAY_ROUND = 0x1,
    OVERLAY_REBUILD = 0x2,
    OVERLAY_HIDDEN = 0x4,
};

struct MapOverlayLayer {
    // Holds a reference of the overlay's own, or null for a layer without a texture; the
    // destructor closes it.
    HGrTexture texture;
    unsigned flags;
    float params[MAP_OVERLAY_PARAMS];
};

}  // namespace

class MapOverlay final : public CRefObject {
public:
    ~MapOverlay() override;

    uint8_t colour[4] = {0xFF, 0xFF, 0xFF, 0xFF};   // R, G, B, A
    float rotation[2] = {0.0f, 1.0f};               // sin, cos
    uint32_t flags = 0;
    HGrGeoset geoset = nullptr;
    // Kept together with geoset between rebuilds: both go back into the geometry calls, which
    // report through their changed argument whether the patch is a new one.
    uint32_t geometryHash = 0;
    TArray<MapOverlayLayer> layers{4};
    HGrMaterial material = nullptr;
    HGrModel model = nullptr;
    MapPoint point = {0.0f, 0.0f, 0};
    uint32_t pointWord = 0;
    // For a rectangle this is half the diagonal, used where the ground is asked for by circle.
    float radius = 1.0f;
    float extents[4] = {0, 0, 0, 0};                // x0, y0, x1, y1 about the point
    // Texture lengths per map unit, before inverseScale; y is negative for a rectangle.
    float texScale[2] = {1.0f, 1.0f};
    float inverseScale = 1.0f;
    uint32_t modelColour = 0xFFFFFFFF;              // ARGB as last given to the model
    MapOverlaySet* set = nullptr;                   // null: orphaned
};

namespace {

MapOverlay* OverlayGet(HMapOverlay handle) {
    return static_cast<MapOverlay*>(HandleGetObject(handle, OVERLAY_KEY));
}

// Alpha is an argument of its own because a pulse passes a reduced value without touching
// colour[3]. Colour bytes 10, 20, 30 (hex) with alpha 80 give 0x80102030.
uint32_t OverlayArgb(const MapOverlay* o, uint8_t alpha) {
    return (uint32_t)alpha << 24 | (uint32_t)o->colour[0] << 16 | (uint32_t)o->colour[1] << 8 | o->colour[2];
}

// The word is recorded even without a model, because OverlayBuildGeometry gives it to the next
// model it makes.
void OverlaySetModelColour(MapOverlay* o, uint32_t argb) {
    o->modelColour = argb;
    if (o->model)
        GrModelSetColor(o->model, &argb);
}

// Turns the layers into parallel arrays, one entry per stage, and replaces the material. It must
// run again after a layer's texture changes. Without layers the material is null, and
// OverlayBuildGeometry then makes no model.
void OverlayBuildMaterial(MapOverlay* o) {
    const unsigned n = o->layers.Count();
    TArray<HGrTexture> textures(4);
    TArray<unsigned> ops(4);
    TArray<uint32_t> texFlags(4);
    TArray<int> arrays(4), transforms(4);
    for (unsigned i = 0; i < n; ++i) {
        const MapOverlayLayer& layer = o->layers[i];
        textures.Add(layer.texture);
        ops.Add((layer.flags & MAP_OVERLAY_STAGE_FLAG) | 7);
        texFlags.Add(layer.flags & MAP_OVERLAY_CONSTANT_OP ? OVERLAY_TEXFLAGS_CONSTANT : OVERLAY_TEXFLAGS);
        arrays.Add(-1);
        // Stage i reads texture transform i, the same index under which OverlayAnimate stores that
        // layer's matrix.
        transforms.Add((int)i);
    }
    HandleCloseSafe(o->material);
    // Both faces: the ground patch's triangles come in either winding.
    o->material = n ? GrMaterialCreate(n, textures.Ptr(), ops.Ptr(), texFlags.Ptr(), arrays.Ptr(), transforms.Ptr(),
                                       GR_MATERIAL_DISABLE_CULLING, GR_SORT_DEFAULT)
                    : nullptr;
}

// Callers raise r to at least 1 first, so the division has a usable divisor. A radius of 50 gives
// extents of -50 to 50 and a texture scale of 0.01: the texture spans the diameter of 100 once.
void OverlaySetRound(MapOverlay* o, float r) {
    o->flags |= OVERLAY_ROUND | OVERLAY_REBUILD;
    o->radius = r;
    o->extents[0] = o->extents[1] = -r;
    o->extents[2] = o->extents[3] = r;
    o->texScale[0] = o->texScale[1] = 0.5f / r;
}

// A rectangle made valid: each side at least 1 (false for an empty one).
bool OverlaySetRectangle(MapOverlay* o, const float rect[4]) {
    // Written as a negated test so that a NaN side is refused too. The former shape and flags then
    // stay as they were.
    if (!(rect[0] < rect[2] && rect[1] < rect[3])) {
        AssertFail("!MathRectIsEmpty(rect)", __FILE__, __LINE__);
        return false;
    }
    float r[4] = {rect[0], rect[1], rect[2], rect[3]};
    // The far side moves and the near one stays: {0, 0, 0.4, 10} becomes {0, 0, 1, 10}. This also
    // bounds the divisors used for texScale below.
    if (!(r[2] >= r[0] + 1.0f))
        r[2] = r[0] + 1.0f;
    if (!(r[3] >= r[1] + 1.0f))
        r[3] = r[1] + 1.0f;
    o->flags = (o->flags & ~OVERLAY_ROUND) | OVERLAY_REBUILD;
    memcpy(o->extents, r, sizeof(r));
    const float w = r[2] - r[0], h = r[3] - r[1];
    // Sides of 30 and 40 give a radius of 25. On a prop's plane the patch is cut with this circle
    // and not with the rectangle.
    o->radius = 0.5f * sqrtf(w * w + h * h);
    o->texScale[0] = 1.0f / w;
    o->texScale[1] = -1.0f / h;
    return true;
}

// Makes an overlay without a shape; the caller must set one next, which also raises the
// OVERLAY_REBUILD that the first drawing needs. The pointer in out is for that step and carries no
// reference. An overlay made while no map is current joins no set, then or later.
HMapOverlay OverlayCreate(unsigned layerCount, const HGrTexture* textures, const unsigned* layerFlags,
                          MapOverlay** out) {
    MapOverlay* o = new MapOverlay();
    for (unsigned i = 0; i < layerCount; ++i) {
        MapOverlayLayer layer;
        // The overlay takes references of its own, so the caller still has to close the handles it
        // passed in.
        layer.texture = textures && textures[i] ? static_cast<HGrTexture>(HandleDuplicate(textures[i])) : nullptr;
        layer.flags = layerFlags ? layerFlags[i] : 0;
        memcpy(layer.params, OVERLAY_PARAM_DEFAULTS, sizeof(layer.params));
        o->layers.Add(layer);
    }
    // Comes after the loop because it reads the finished layer list.
    OverlayBuildMaterial(o);
    if (Map* map = MapGetCurrent()) {
        o->set = &map->overlays;
        o->set->list.Add(o);
    }
    *out = o;
    return static_cast<HMapOverlay>(HandleCreate(o, "HMapOverlay", OVERLAY_KEY));
}

// Searches the list from the front and removes the entry in place, which keeps the others in
// creation order. It does nothing for an overlay that belongs to no set.
void OverlayRemoveFromSet(MapOverlay* o) {
    if (!o->set)
        return;
    TArray<MapOverlay*>& list = o->set->list;
    for (unsigned i = 0; i < list.Count(); ++i) {
        if (list[i] == o) {
            list.RemoveAt(i);
            break;
        }
    }
    o->set = nullptr;
}

// The ground under the overlay; the model is remade when it changed.
void OverlayBuildGeometry(MapOverlay* o) {
    Map* map = MapGetCurrent();
    if (!map)
        return;
    // Stays 0 on the paths that ask for no geometry; the present model is then kept.
    int changed = 0;
    const float x = o->point.x, y = o->point.y;
    if (o->point.plane != 0) {
        unsigned propIndex = 0, layer = 0;
        if (!map->path || !map->props || !PathGetProp(map->path, o->point.plane, &propIndex, &layer))
            return;
        HModel model = PropsGetModel(map->props, propIndex);
        if (!model)
            return;                     // the prop's model is not here yet
        float altitude = 0.0f;
        // The model needs a full position, so the height under the point is looked up first. The
        // success flag is not used: altitude holds whatever height the query could give, or 0.
        MapQueryAltitude(&o->point, o->radius, &altitude, nullptr);
        const MathVec3 at = {x, y, altitude};
        // The path data number a prop's layers from 0 and the model call takes them one higher, so
        // layer 0 is asked for as 1.
        ModelGetLayerGeoset(model, &at, layer + 1, o->radius, &o->geoset, &o->geometryHash, &changed);
        // PropsGetModel's handle has to be closed here, once the geoset has been taken.
        HandleClose(model);
    } else if (!map->terrain) {
        return;
    } else if (o->flags & OVERLAY_ROUND) {
        // A circle looks the same at any angle, so the rotation plays no part in the shape here;
        // it turns the texture in OverlayAnimate.
        const MathCircle circle = {x, y, o->radius};
        TerrainGetChunkGeometry(map->terrain, &circle, &o->geoset, &o->geometryHash, &changed);
    } else {
        const float s = o->rotation[0], c = o->rotation[1];
        const float* e = o->extents;
        // The corners run around the rectangle, so neighbours in the array share a side.
        const float corners[4][2] = {{e[0], e[1]}, {e[0], e[3]}, {e[2], e[3]}, {e[2], e[1]}};
        MathVec2 q[4];
        // Turns each corner about the overlay's point and then moves it there. With sin 1 and cos
        // 0, the corner (2, 0) lands at the point plus (0, 2).
        for (int i = 0; i < 4; ++i)
            q[i] = {c * corners[i][0] - s * corners[i][1] + x, s * corners[i][0] + c * corners[i][1] + y};
        TerrainGetRectGeometry(map->terrain, q, &o->geoset, &o->geometryHash, &changed);
    }
    if (!changed)
        return;
    // The old model goes before the checks below, so an overlay that has lost its ground or its
    // material stops being drawn.
    HandleCloseSafe(o->model);
    o->model = nullptr;
    if (!o->geoset || !o->material)
        return;
    const void* geometry = o->geoset;
    o->model = GrModelCreate(1, &geometry, &o->material, nullptr, nullptr);
    if (!o->model)
        return;
    // The world transform is built on a pushed matrix and stored in the model, which leaves the
    // caller's matrix as it was after the pop.
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    // Up is negative z in the map, so this raises the patch half a unit above the ground whose
    // triangles it repeats.
    const MathVec3 lift = {0.0f, 0.0f, -0.5f};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &lift);
    GrModelStoreWorldTransform(o->model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
    // A colour set while there was no model reaches the new one here.
    GrModelSetColor(o->model, &o->modelColour);
}

// Needs a model, which MapOverlaysRender checks before the call. One pushed matrix serves all
// layers, and each layer starts again from identity so that nothing carries over from the one
// before.
void OverlayAnimate(MapOverlay* o, float t) {
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    for (unsigned i = 0; i < o->layers.Count(); ++i) {
        const MapOverlayLayer& layer = o->layers[i];
        const float* p = layer.params;
        if (layer.flags & MAP_OVERLAY_PULSE_ALPHA) {
            // The sine is shifted to 0..2 and halved through the division, so the factor runs from
            // 1 down to 1 - p[0]. With p[0] = 0.5 and a stored alpha of 200, the result moves
            // between 200 and 100.
            const float a = 1.0f - (sinf((t + p[1]) * OVERLAY_TWO_PI * p[2]) + 1.0f) * p[0] / 2.0f;
            // The colour belongs to the whole model, so with several pulsing layers the last one
            // decides. OverlayValidated therefore wants their pulse parameters equal.
            OverlaySetModelColour(o, OverlayArgb(o, (uint8_t)lrintf(o->colour[3] * a)));
        }
        float s = o->rotation[0], c = o->rotation[1];
        // A spinning layer replaces the overlay's rotation instead of adding to it; the other
        // layers keep following it.
        if (layer.flags & MAP_OVERLAY_SPIN) {
            s = sinf(t * p[6]);
            c = cosf(t * p[6]);
        }
        float u = o->inverseScale * o->texScale[0], v = o->inverseScale * o->texScale[1];
        if (layer.flags & MAP_OVERLAY_PULSE_SCALE) {
            // Runs from 1 to 1 / (1 - p[3]): with p[3] = 0.1 from 1 to about 1.11. A larger factor
            // spreads more of the texture over the same ground, so the image shrinks as k grows.
            const float k = 2.0f / (2.0f - (sinf((p[4] + t) * OVERLAY_TWO_PI * p[5]) + 1.0f) * p[3]);
            u *= k;
            v *= k;
        }
        GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
        const MathVec3 scale = {u, v, 1.0f}, centre = {0.5f, 0.5f, 0.0f};
        GrTransformScaleAbout(GR_TRANSFORM_TEXTURE, &scale, &centre);
        const float r0[4] = {c, -s, 0, 0}, r1[4] = {s, c, 0, 0}, r2[4] = {0, 0, 1, 0};
        GrTransformMultiplyBasis(GR_TRANSFORM_TEXTURE, r0, r1, r2);
        const float* e = o->extents;
        // Brings the middle of the extents to the origin. A point (100, 200) with extents {0, 0,
        // 40, 20} gives a move of (-120, -210).
        const MathVec3 move = {-o->point.x - e[0] - (e[2] - e[0]) / 2.0f, -o->point.y - e[1] - (e[3] - e[1]) / 2.0f,
                               0.0f};
        GrTransformTranslate(GR_TRANSFORM_TEXTURE, &move);
        // The stage's coordinates are generated from the view-space
        // position: back to the world first, or the patch would follow the
        // camera instead of its point.
        GrTransformMultiplyInverseView(GR_TRANSFORM_TEXTURE);
        GrModelStoreTextureTransform(o->model, i);
    }
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
}

// Checks just the parameters that a layer's flags put to use. The conditions are negated as a
// whole so that NaN fails them.
bool OverlayValidated(const MapOverlay* o) {
    const float* pulse = nullptr;
    for (const MapOverlayLayer& layer : o->layers) {
        const float* p = layer.params;
        if (layer.flags & MAP_OVERLAY_PULSE_ALPHA) {
            if (!(p[0] > 0.0f && p[0] <= 1.0f && p[2] >= 0.0f))
                return false;
            // Comparing with the previous pulsing layer is enough: if each equals the one before
            // it, all of them are equal.
            if (pulse && (pulse[0] != p[0] || pulse[1] != p[1] || pulse[2] != p[2]))
                return false;
            pulse = p;
        }
        if ((layer.flags & MAP_OVERLAY_PULSE_SCALE) && !(p[3] > 0.0f && p[3] <= 1.0f && p[5] >= 0.0f))
            return false;
    }
    return true;
}

}  // namespace

MapOverlay::~MapOverlay() {
    // Done first, so that the set has no pointer left to an overlay that is being taken apart.
    OverlayRemoveFromSet(this);
    HandleCloseSafe(model);
    HandleCloseSafe(geoset);
    HandleCloseSafe(material);
    for (MapOverlayLayer& layer : layers)
        HandleCloseSafe(layer.texture);
}

// Advances the set's clock, lays the patches that need it, animates them and appends their models
// in creation order. The models are added without a new reference and stay the overlays' own.
void MapOverlaysRender(MapOverlaySet* set, float dt, TArray<HGrModel>* models) {
    set->time += dt;
    // The clock starts over once a frame finds the set empty, which keeps t small, where a float
    // still resolves single frames.
    if (!set->list.Count())
        set->time = 0.0;
    const float t = (float)set->time;
    for (unsigned i = 0; i < set->list.Count(); ++i) {
        MapOverlay* o = set->list[i];
        // An overlay skipped here keeps its OVERLAY_REBUILD flag, so a move or new shape given
        // while it was hidden takes effect when it is drawn again.
        if ((o->flags & OVERLAY_HIDDEN) || !o->colour[3])
            continue;
        if ((o->flags & OVERLAY_REBUILD) || set->rebuild) {
            o->flags &= ~OVERLAY_REBUILD;
            OverlayBuildGeometry(o);
        }
        if (o->model) {
            OverlayAnimate(o, t);
            models->Add(o->model);
        }
    }
    set->rebuild = false;
}

void MapOverlaysInvalidate(MapOverlaySet* set) {
    set->rebuild = true;
}

void MapOverlaysDestroy(MapOverlaySet* set) {
    // Agent views may still hold overlays across a map change: they stay
    // with their handles, drawn by no set.
    while (set->list.Count()) {
        MapOverlay* o = set->list.Pop();
        // Without this the destructor of an overlay whose handle closes later would search a set
        // that may be gone with its map.
        o->set = nullptr;
    }
    set->rebuild = false;
    set->time = 0.0;
}

HMapOverlay MapOverlayCreate(float radius, unsigned layerCount, const HGrTexture* textures,
                             const unsigned* layerFlags) {
    MapOverlay* o = nullptr;
    HMapOverlay handle = OverlayCreate(layerCount, textures, layerFlags, &o);
    // The comparison also turns a NaN radius into 1.
    OverlaySetRound(o, radius > 1.0f ? radius : 1.0f);
    return handle;
}

HMapOverlay MapOverlayCreateRect(const float rect[4], unsigned layerCount, const HGrTexture* textures,
                                 const unsigned* layerFlags) {
    MapOverlay* o = nullptr;
    HMapOverlay handle = OverlayCreate(layerCount, textures, layerFlags, &o);
    // Stands in for a rectangle that OverlaySetRectangle refuses, so the returned handle has a
    // valid shape and its first rebuild flag in either case.
    const float unit[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    if (!OverlaySetRectangle(o, rect))
        OverlaySetRectangle(o, unit);
    return handle;
}

HGrTexture MapOverlayGetLayer(HMapOverlay handle, unsigned index) {
    MapOverlay* o = OverlayGet(handle);
    if (!o)
        return nullptr;
    if (!(index < o->layers.Count())) {
        AssertFail("index < m_count", __FILE__, __LINE__);
        return nullptr;
    }
    HGrTexture texture = o->layers[index].texture;
    // The caller has to close the returned handle. Null can mean an empty layer as well as a bad
    // handle or index.
    return texture ? static_cast<HGrTexture>(HandleDuplicate(texture)) : nullptr;
}

void MapOverlayHide(HMapOverlay handle) {
    if (MapOverlay* o = OverlayGet(handle))
        o->flags |= OVERLAY_HIDDEN;
}

void MapOverlayShow(HMapOverlay handle) {
    if (MapOverlay* o = OverlayGet(handle))
        o->flags &= ~OVERLAY_HIDDEN;
}

void MapOverlaySetColor(HMapOverlay handle, uint32_t rgba) {
    MapOverlay* o = OverlayGet(handle);
    if (!o)
        return;
    uint8_t bytes[4];
    // Taken in memory order: on a little-endian machine 0x80302010 gives R 10, G 20, B 30, A 80
    // (hex), which goes to the model as 0x80102030.
    memcpy(bytes, &rgba, 4);
    if (!memcmp(bytes, o->colour, 4))
        return;
    memcpy(o->colour, bytes, 4);
    OverlaySetModelColour(o, OverlayArgb(o, o->colour[3]));
}

void MapOverlaySetAlpha(HMapOverlay handle, uint8_t alpha) {
    MapOverlay* o = OverlayGet(handle);
    if (!o || o->colour[3] == alpha)
        return;
    o->colour[3] = alpha;
    OverlaySetModelColour(o, OverlayArgb(o, alpha));
}

// Records are applied one at a time; one with a bad index is reported and skipped, and those after
// it still count.
void MapOverlaySetLayerData(HMapOverlay handle, unsigned count, const MapOverlayLayerData* records) {
    MapOverlay* o = OverlayGet(handle);
    if (!o)
        return;
    for (unsigned i = 0; i < count; ++i) {
        const MapOverlayLayerData& r = records[i];
        if (!(r.layerIndex < o->layers.Count())) {
            AssertFail("ptr->layerIndex < m_layerArray.Count()", __FILE__, __LINE__);
            continue;
        }
        if (!(r.param < MAP_OVERLAY_PARAMS)) {
            AssertFail("ptr->param < MAP_OVERLAY_PARAMS", __FILE__, __LINE__);
            continue;
        }
        o->layers[r.layerIndex].params[r.param] = r.value;
    }
    // Checked once after the batch, because pulsing layers that must agree may differ while their
    // records are still being applied.
    if (!OverlayValidated(o))
        AssertFail("validated", __FILE__, __LINE__);
}

void MapOverlayUpdate(HMapOverlay handle, const MapPoint* point, uint32_t word, const MathVec2* rotation) {
    MapOverlay* o = OverlayGet(handle);
    if (!o)
        return;
    // An exact comparison, so repeating the same placement costs no rebuild.
    if (o->point.x == point->x && o->point.y == point->y && o->point.plane == point->plane &&
        o->rotation[0] == rotation->x && o->rotation[1] == rotation->y)
        return;
    o->point = *point;
    o->pointWord = word;
    o->rotation[0] = rotation->x;
    o->rotation[1] = rotation->y;
    o->flags |= OVERLAY_REBUILD;
}

void MapOverlaySetScale(HMapOverlay handle, float scale) {
    MapOverlay* o = OverlayGet(handle);
    if (!o)
        return;
    ASSERT_MSG(scale <= 1.0f, "scale <= 1.0f");
    if (!(scale > 0.0f && scale <= 1.0f))
        return;                         // no texture scale of 0 or less
    // Kept as the reciprocal because it multiplies texture coordinates: a scale of 0.5 gives 2,
    // and the image covers half its former length.
    o->inverseScale = 1.0f / scale;
    o->flags |= OVERLAY_REBUILD;
}

void MapOverlaySetRect(HMapOverlay handle, const float rect[4]) {
    // An empty rectangle leaves the present shape in place.
    if (MapOverlay* o = OverlayGet(handle))
        OverlaySetRectangle(o, rect);
}

void MapOverlaySetRadius(HMapOverlay handle, float radius) {
    // Makes a rectangular overlay round as well.
    if (MapOverlay* o = OverlayGet(handle))
        OverlaySetRound(o, radius > 1.0f ? radius : 1.0f);
}

void MapOverlaySetLayer(HMapOverlay handle, unsigned layerIndex, HGrTexture texture) {
    MapOverlay* o = OverlayGet(handle);
    if (!o)
        return;
    if (!(layerIndex < o->layers.Count())) {
        AssertFail("layerIndex < m_layerArray.Count()", __FILE__, __LINE__);
        return;
    }
    HGrTexture old = o->layers[layerIndex].texture;
    // The new reference is taken before the old one is closed, so setting the texture that the
    // layer already holds works.
    o->layers[layerIndex].texture = texture ? static_cast<HGrTexture>(HandleDuplicate(texture)) : nullptr;
    HandleCloseSafe(old);
    OverlayBuildMaterial(o);
    // The present model gets the new material directly, because OverlayBuildGeometry keeps a model
    // whose ground has not changed.
    if (o->model && o->material)
        GrModelSetMaterial(o->model, 0, o->material);
    o->flags |= OVERLAY_REBUILD;
}

HGrModel MapOverlayGetModel(HMapOverlay handle) {
    MapOverlay* o = OverlayGet(handle);
    return o ? o->model : nullptr;
}

uint32_t MapOverlayGetModelColor(HMapOverlay handle) {
    MapOverlay* o = OverlayGet(handle);
    return o ? o->modelColour : 0;
}

// The outputs are left untouched when the handle gives no overlay. The texture scale includes
// MapOverlaySetScale's factor but not a running pulse.
void MapOverlayGetShape(HMapOverlay handle, float* radius, float extents[4], float texScale[2]) {
    MapOverlay* o = OverlayGet(handle);
    if (!o)
        return;
    *radius = o->radius;
    memcpy(extents, o->extents, 4 * sizeof(float));
    texScale[0] = o->texScale[0] * o->inverseScale;
    texScale[1] = o->texScale[1] * o->inverseScale;
}
