// The compass canvas: the party's drawings on the disc, pings and the
// command flags' icons.
//
// Everything is kept in world units and projected onto the disc each frame,
// so a drawing stays on the same ground while the compass turns and moves.
// The player's own strokes go to the party as knots of 96 world units,
// batched every 250 ms (the character client's path message); the party's
// drawings come back as UI messages and are replayed one knot every 25 ms.
// Points fade over five seconds.  Strokes are drawn as Catmull-Rom ribbons
// into one dynaset: a stroke of k knots takes 4k - 3 vertex pairs (a pair
// per knot and three between knots), so P points of S strokes make
// 8P - 6S vertices and 24 (P - S) indices; strokes that would pass 16-bit
// indices are left out of the frame.  A click without movement is a ping.
#include <math.h>
#include <string.h>

#include <algorithm>
#include <new>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"
#include "engine/sound/sound.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avmapflag.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/ui/game/compass/compassint.h"

namespace {

enum : unsigned {
    CANVAS_STROKE_LAYER = 4,
    CANVAS_PING_LAYER = 8,
    CANVAS_FLAG_LAYER = 8,
    CANVAS_PING_DOT_TEXTURE = 50468,
    CANVAS_PING_RING_TEXTURE = 49225,
    CANVAS_FVF = 0x109,
};
const uint32_t CANVAS_WHITE = 0xFFFFFFFFu;
const uint32_t CANVAS_RED = 0xFFFF0000u;
const uint32_t CANVAS_ROUTE_COLOUR = 0xFFFFFF20u;
const int32_t CANVAS_ROUTE = -1;
constexpr float CANVAS_RIBBON_HALF_WIDTH = 1.92f;
constexpr float CANVAS_WORLD_PER_UNIT = 4500.0f / 0.40625f;   // 11076.923

struct CanvasVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(CanvasVertex) == 24, "vertex format 0x109: 24 bytes");

uint64_t CanvasKey(int32_t player, int32_t strokeId) {
    return (uint64_t)(uint32_t)player << 32 | (uint32_t)strokeId;
}

CharKnot CanvasKnot(float x, float y) {
    return CharKnot{(int32_t)lroundf(x / COMPASS_KNOT_UNITS), (int32_t)lroundf(y / COMPASS_KNOT_UNITS)};
}

CompassStroke* CanvasFind(CompassCanvas* c, int32_t player, int32_t strokeId) {
    auto it = c->strokes.find(CanvasKey(player, strokeId));
    return it == c->strokes.end() ? nullptr : &it->second;
}

void CanvasDiscard(CompassCanvas* c, int32_t player, int32_t strokeId) {
    auto it = c->strokes.find(CanvasKey(player, strokeId));
    if (it == c->strokes.end())
        return;
    c->strokes.erase(it);
    if (player == 0)
        c->freeStrokeIds.push_back(strokeId);
}

float CanvasWidth(const FrameRectF& d) { return d.x1 - d.x0; }
float CanvasHeight(const FrameRectF& d) { return d.y1 - d.y0; }

// Moves a local point onto the stroke circle when it lies outside.
void CanvasCircleClamp(const CompassCanvas* c, float* x, float* y) {
    const float w = CanvasWidth(c->disc), h = CanvasHeight(c->disc);
    const float cx = w / 2, cy = h / 2, r = COMPASS_STROKE_RADIUS * w;
    const float dx = *x - cx, dy = *y - cy, d2 = dx * dx + dy * dy;
    if (d2 > r * r) {
        const float s = r / sqrtf(d2);
        *x = cx + dx * s;
        *y = cy + dy * s;
    }
}

// ---- pings ----

void CanvasReleasePing(CompassPing* p) {
    CompassReleaseModel(&p->dot);
    CompassReleaseModel(&p->ring);
    if (p->sound) {
        SoundStop(p->sound, 0);
        p->sound = nullptr;
    }
}

void CanvasPlaceModel(HGrModel model, float x, float y, float scale) {
    if (!model)
        return;
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    const MathVec3 at = {x, y, 0};
    GrTransformTranslate(GR_TRANSFORM_WORLD, &at);
    GrTransformScaleUniform(GR_TRANSFORM_WORLD, scale);
    GrModelStoreWorldTransform(model, 0);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

HGrModel CanvasPingRing(const CompassCanvas* c) {
    const float w = CanvasWidth(c->disc), h = CanvasHeight(c->disc);
    HGrMaterial material = CompassMaterial(CANVAS_PING_RING_TEXTURE, 16, 4, 2458, 992, 11, 0);
    if (!material)
        return nullptr;
    const MathVec3 centre = {w / 2, h / 2, 0};
    HGrModel ring = GrBuildDiscModel(&centre, COMPASS_DISC_RADIUS * fminf(w, h), 16, 1, material);
    HandleClose(material);
    if (ring) {
        GrModelSetFlags(ring, 6);
        CanvasPlaceModel(ring, 0, c->disc.y0, 1.0f);
    }
    return ring;
}

void CanvasUpdatePings(CompassCanvas* c, float dt) {
    const CompassDisc& d = c->view;
    bool removed = false;
    for (size_t i = 0; i < c->pings.size();) {
        CompassPing& p = c->pings[i];
        p.age += dt;
        const bool agentGone = p.follows && !AgentViewIsAgentValid(p.agent);
        if (p.age > COMPASS_PING_SECONDS || agentGone) {
            CanvasReleasePing(&p);
            c->pings.erase(c->pings.begin() + (ptrdiff_t)i);
            removed = true;
            continue;
        }
        if (p.follows) {
            MathVec3 at;
            AgentViewGetPosition(&at, p.agent);
            p.x = at.x;
            p.y = at.y;
        }
        const float phase = fmodf(p.age, 1.0f);
        const float fade = 1.0f - phase * phase;
        const uint32_t alpha = p.colour >> 24;
        if (p.ring) {
            const uint32_t ringColour = (p.colour & 0xFFFFFF) | (uint32_t)(alpha * fade) << 24;
            GrModelSetColor(p.ring, &ringColour);
            const float s = fmaxf(p.age > 1.0f ? phase * 0.4f : phase, 0.001f);
            const float factor = p.follows ? 2.0f : 1.0f;
            const float dx = p.x - d.cx, dy = p.y - d.cy;
            GrTransformPush(GR_TRANSFORM_TEXTURE);
            GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
            const MathVec3 half = {0.5f, 0.5f, 0}, back = {-0.5f, -0.5f, 0};
            const MathVec3 offset = {0.5f * (dy * d.rx - dx * d.ry) / 4500.0f,
                                     0.5f * (dy * d.ry + dx * d.rx) / 4500.0f, 0};
            GrTransformTranslate(GR_TRANSFORM_TEXTURE, &half);
            GrTransformScaleUniform(GR_TRANSFORM_TEXTURE, factor / s);
            GrTransformTranslate(GR_TRANSFORM_TEXTURE, &back);
            GrTransformTranslate(GR_TRANSFORM_TEXTURE, &offset);
            GrModelStoreTextureTransform(p.ring, 0);
            GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
        }
        if (p.dot) {
            const CompassProjection at = CompassProject(d, p.x, p.y, COMPASS_STROKE_RADIUS, true);
            CanvasPlaceModel(p.dot, at.x, at.y + c->disc.y0, 19.2f);
            const uint32_t dotAlpha = p.age > 2.0f ? (uint32_t)(alpha * fade) : alpha;
            const uint32_t dotColour = (p.colour & 0xFFFFFF) | dotAlpha << 24;
            GrModelSetColor(p.dot, &dotColour);
        }
        ++i;
    }
    if (removed)
        FrameInvalidate(c->frameId);
}

// ---- flag icons ----

void CanvasReleaseIcon(CompassFlagIcon* icon) {
    CompassReleaseModel(&icon->model);
}

HGrModel CanvasIconModel(const CompassCanvas* c, unsigned flag, bool onMarker) {
    if (!c->flagArt)
        return nullptr;
    const unsigned image = (flag < 4 ? flag : 1) + (onMarker ? 4 : 0);
    FramePointF texDims = {0, 0}, texPos = {0, 0};
    HGrMaterial material = FrameImageListGetImage(c->flagArt, image, &texDims, &texPos);
    if (!material)
        return nullptr;
    const FrameRectF rect = {-0.5f, -0.5f, 0.5f, 0.5f};
    const float pos[2] = {texPos.x, texPos.y};
    const float end[2] = {texPos.x + texDims.x, texPos.y + texDims.y};
    HGrModel model = FrameModelQuad(&rect, pos, end, material);
    HandleClose(material);
    if (model)
        GrModelSetFlags(model, 6);
    return model;
}

// Index of a flag: 0 for the party, else the hero's place in the list.
bool CanvasFlagIndex(uint32_t heroAgent, unsigned* index) {
    if (!heroAgent) {
        *index = 0;
        return true;
    }
    for (unsigned k = 0; k + 1 < COMPASS_FLAGS; ++k) {
        const ActiveHero* hero = CharCliEnumHeroes(k);
        if (!hero)
            break;
        if (hero->agent == heroAgent) {
            *index = k + 1;
            return true;
        }
    }
    return false;
}

void CanvasShowIcon(CompassCanvas* c, unsigned index, float x, float y, bool onMarker) {
    CompassFlagIcon& icon = c->flagIcons[index];
    if (icon.model && icon.onMarker != onMarker)
        CanvasReleaseIcon(&icon);
    if (!icon.model)
        icon.model = CanvasIconModel(c, index, onMarker);
    icon.onMarker = onMarker;
    icon.x = x;
    icon.y = y;
}

// ---- strokes ----

void CanvasAppend(CompassStroke* s, uint32_t stamp, float x, float y) {
    s->points.push_back(CompassStrokePoint{stamp, 0.0f, x, y});
}

// Writes one vertex pair; the tangent's sign follows the previous one.
void CanvasPair(CanvasVertex* v, float x, float y, float tx, float ty, float* prev, uint32_t colour, float tv) {
    const float len = sqrtf(tx * tx + ty * ty);
    if (len > 0) {
        tx /= len;
        ty /= len;
    } else {
        tx = prev[0];
        ty = prev[1];
    }
    if (tx * prev[0] + ty * prev[1] < 0) {
        tx = -tx;
        ty = -ty;
    }
    prev[0] = tx;
    prev[1] = ty;
    const float ox = -ty * CANVAS_RIBBON_HALF_WIDTH, oy = tx * CANVAS_RIBBON_HALF_WIDTH;
    v[0] = CanvasVertex{x - ox, y - oy, 0, colour, 0.0f, tv};
    v[1] = CanvasVertex{x + ox, y + oy, 0, colour, 0.5f, tv};
}

void CanvasBuildGeometry(CompassCanvas* c) {
    const size_t strokes = c->knotCounts.size();
    unsigned vertices = 0, indices = 0, fitting = 0;
    CompassStrokeCounts(c->knotCounts.data(), (unsigned)strokes, &vertices, &indices, &fitting);
    if (c->intensities.size() * 2 != c->projected.size()) {
        LogMsg(LOG_SEVERITY_WARNING, "Compass: stroke arrays out of step; nothing drawn");
        vertices = indices = fitting = 0;
    }
    c->vertexCount = vertices;
    c->indexCount = indices;
    if (!c->strokeDynaset)
        return;
    CanvasVertex* vb = vertices ? (CanvasVertex*)GrDynasetLockVertices(c->strokeDynaset, vertices) : nullptr;
    uint16_t* ib = indices ? GrDynasetLockIndices(c->strokeDynaset, indices) : nullptr;
    if ((vertices && !vb) || (indices && !ib)) {
        if (vb) {
            const MathVec3 zero = {0, 0, 0};
            GrDynasetUnlockVertices(c->strokeDynaset, &zero, &zero);
        }
        if (ib)
            GrDynasetUnlockIndices(c->strokeDynaset);
        c->vertexCount = c->indexCount = 0;
        GrDynasetSetIndices(c->strokeDynaset, 0, nullptr);
        return;
    }
    CanvasVertex* const vbTerm = vb + vertices;
    uint16_t* const ibTerm = ib + indices;
    unsigned n = 0;          // first vertex of the pair being written
    size_t first = 0;        // first point of the stroke
    for (size_t s = 0; s < fitting; ++s) {
        const unsigned k = c->knotCounts[s];
        const uint32_t colour = c->colours[s];
        const float* p = &c->projected[first * 2];
        const float* in = &c->intensities[first];
        float prev[2] = {0, 0};
        bool firstPair = true;
        auto emitIndices = [&]() {
            if (!firstPair) {
                const uint16_t m = (uint16_t)(n - 2);
                if (ib + 6 <= ibTerm) {
                    const uint16_t quad[6] = {m, (uint16_t)(m + 2), (uint16_t)(m + 1), (uint16_t)(m + 1),
                                              (uint16_t)(m + 2), (uint16_t)(m + 3)};
                    memcpy(ib, quad, sizeof(quad));
                    ib += 6;
                }
            }
            firstPair = false;
            n += 2;
        };
        for (unsigned i = 0; i < k; ++i) {
            const unsigned i0 = i ? i - 1 : i, i2 = i + 1 < k ? i + 1 : i;
            const unsigned i3 = i + 2 < k ? i + 2 : i2;
            float a[2], b[2], cc[2], d[2];
            for (unsigned ax = 0; ax < 2; ++ax) {
                const float p0 = p[i0 * 2 + ax], p1 = p[i * 2 + ax], p2 = p[i2 * 2 + ax], p3 = p[i3 * 2 + ax];
                a[ax] = (-p0 + 3 * p1 - 3 * p2 + p3) / 2;
                b[ax] = p0 - 2.5f * p1 + 2 * p2 - 0.5f * p3;
                cc[ax] = (p2 - p0) / 2;
                d[ax] = p1;
            }
            const uint32_t alpha = (uint32_t)floorf(in[i] * 255.0f);
            const uint32_t knotColour = (colour & 0xFFFFFF) | alpha << 24;
            const float tv = i == 0 ? 0.0f : (i + 1 == k ? 0.5f : 0.25f);
            if (vb + 2 > vbTerm)
                break;
            CanvasPair(vb, d[0], d[1], cc[0], cc[1], prev, knotColour, tv);
            vb += 2;
            emitIndices();
            if (i + 1 == k)
                break;
            for (float t : {0.25f, 0.5f, 0.75f}) {
                float x = ((a[0] * t + b[0]) * t + cc[0]) * t + d[0];
                float y = ((a[1] * t + b[1]) * t + cc[1]) * t + d[1];
                CanvasCircleClamp(c, &x, &y);
                const float tx = (3 * a[0] * t + 2 * b[0]) * t + cc[0];
                const float ty = (3 * a[1] * t + 2 * b[1]) * t + cc[1];
                if (vb + 2 > vbTerm)
                    break;
                CanvasPair(vb, x, y, tx, ty, prev, knotColour, 0.25f);
                vb += 2;
                emitIndices();
            }
        }
        first += k;
    }
    if (vertices) {
        const MathVec3 lo = {0, 0, 0}, hi = {256, 256, 256};
        GrDynasetUnlockVertices(c->strokeDynaset, &lo, &hi);
    }
    if (indices)
        GrDynasetUnlockIndices(c->strokeDynaset);
    else
        GrDynasetSetIndices(c->strokeDynaset, 0, nullptr);
    if (!vertices) {
        GrDynasetLockVertices(c->strokeDynaset, 0);
        const MathVec3 zero = {0, 0, 0};
        GrDynasetUnlockVertices(c->strokeDynaset, &zero, &zero);
    }
}

void CanvasUpdateStrokes(CompassCanvas* c, float dt, uint32_t now) {
    c->projected.clear();
    c->intensities.clear();
    c->colours.clear();
    c->knotCounts.clear();
    std::vector<uint64_t> empty;
    // Strokes are drawn in a fixed order (by key) so the picture does not
    // depend on the hash table's.
    std::vector<uint64_t> keys;
    keys.reserve(c->strokes.size());
    for (auto& entry : c->strokes)
        keys.push_back(entry.first);
    std::sort(keys.begin(), keys.end());
    for (uint64_t key : keys) {
        CompassStroke& s = c->strokes[key];
        for (CompassStrokePoint& p : s.points)
            p.age += dt;
        size_t expired = 0;
        while (expired < s.points.size() && s.points[expired].age > COMPASS_STROKE_SECONDS)
            ++expired;
        s.points.erase(s.points.begin(), s.points.begin() + (ptrdiff_t)expired);
        if (s.points.empty()) {
            empty.push_back(key);
            continue;
        }
        if (s.points.size() < 2)
            continue;
        for (const CompassStrokePoint& p : s.points) {
            const CompassProjection at = CompassProject(c->view, p.x, p.y, COMPASS_STROKE_RADIUS, true);
            c->projected.push_back(at.x);
            c->projected.push_back(at.y);
            float intensity;
            const int32_t ahead = (int32_t)(p.stamp - now);
            if (p.stamp && ahead > 0)
                intensity = 1.0f - (float)ahead / COMPASS_KNOT_MS;
            else
                intensity = 1.0f - (p.age / COMPASS_STROKE_SECONDS) * (p.age / COMPASS_STROKE_SECONDS);
            c->intensities.push_back(intensity < 0 ? 0.0f : intensity);
        }
        c->colours.push_back(s.colour);
        c->knotCounts.push_back((unsigned)s.points.size());
    }
    for (uint64_t key : empty) {
        const CompassStroke& s = c->strokes[key];
        const int32_t player = s.player, id = s.strokeId;
        if (c->drawing && player == 0 && id == c->currentStrokeId)
            c->drawing = false;
        CanvasDiscard(c, player, id);
    }
    CanvasBuildGeometry(c);
}

void CanvasSend(CompassCanvas* c, uint32_t now) {
    const uint32_t dtMs = c->updated ? now - c->lastUpdateMs : 0;
    c->lastUpdateMs = now;
    c->updated = true;
    if (c->sendCountdownMs > dtMs) {
        c->sendCountdownMs -= dtMs;
        return;
    }
    c->sendCountdownMs = COMPASS_SEND_MS - c->sendCountdownMs;
    if (c->sendQueue.empty())
        return;
    // One path message holds at most 16 knots: a longer batch (slow
    // frames) goes out in several.
    for (size_t at = 0; at < c->sendQueue.size(); at += COMPASS_MAX_DRAW_KNOTS) {
        const size_t left = c->sendQueue.size() - at;
        const unsigned count = (unsigned)(left < (size_t)COMPASS_MAX_DRAW_KNOTS ? left : (size_t)COMPASS_MAX_DRAW_KNOTS);
        CharCliSendPath((uint32_t)c->currentStrokeId, count, c->sendQueue.data() + at);
    }
    c->sendQueue.clear();
}

}  // namespace

// ---- disc geometry ----

void CompassScreenToWorldAt(const FrameRectF& disc, float x, float y, float ax, float ay, float rx, float ry,
                            float out[2]) {
    const float u = x / CanvasWidth(disc) - 0.5f;
    const float v = (y - disc.y0) / CanvasHeight(disc) - 0.5f;
    out[0] = ax + (ry * u + rx * v) * CANVAS_WORLD_PER_UNIT;
    out[1] = ay + (v * ry - rx * u) * CANVAS_WORLD_PER_UNIT;
}

void CompassScreenToWorld(const CompassDisc& view, float x, float y, float out[2]) {
    CompassScreenToWorldAt(view.rect, x, y, view.cx, view.cy, view.rx, view.ry, out);
}

bool CompassIsInsideDisc(const FrameRectF& disc, float x, float y) {
    const float u = x / CanvasWidth(disc) - 0.5f;
    const float v = (y - disc.y0) / CanvasHeight(disc) - 0.5f;
    return u * u + v * v < COMPASS_AGENT_RADIUS2;
}

void CompassStrokeCounts(const unsigned* knots, unsigned strokes, unsigned* vertices, unsigned* indices,
                         unsigned* fitting) {
    unsigned v = 0, i = 0, n = 0;
    for (; n < strokes; ++n) {
        const unsigned k = knots[n];
        if (k < 2)
            break;
        const uint64_t more = 8ull * k - 6;
        if (v + more > COMPASS_STROKE_MAX_VERTICES)
            break;
        v += (unsigned)more;
        i += 24 * (k - 1);
    }
    *vertices = v;
    *indices = i;
    *fitting = n;
}

// ---- life cycle ----

CompassCanvas* CompassCanvasCreate(unsigned frameId, const FrameRectF& disc, HFrameImageList flagArt) {
    CompassCanvas* c = new (std::nothrow) CompassCanvas();
    if (!c)
        return nullptr;
    c->frameId = frameId;
    c->disc = disc;
    c->view.rect = disc;
    c->view.ry = 1;
    c->flagArt = flagArt ? (HFrameImageList)HandleDuplicate(flagArt) : nullptr;
    for (int32_t id = 7; id >= 0; --id)
        c->freeStrokeIds.push_back(id);
    c->strokeDynaset = GrDynasetCreate(CANVAS_FVF, 0);
    HGrMaterial material = CompassMaterial(COMPASS_STROKE_TEXTURE, 16, 4, 482, 992, 4, -1);
    if (c->strokeDynaset && material) {
        const void* geometry = c->strokeDynaset;
        c->strokeModel = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        if (c->strokeModel)
            GrModelSetFlags(c->strokeModel, 6);
    }
    HandleCloseSafe(material);
    CompassCanvasSetRect(c, disc);
    // Flags already placed show at once.
    for (unsigned f = 0; f < COMPASS_FLAGS; ++f) {
        float x, y;
        if (CompassFlagPosition(f, &x, &y))
            CanvasShowIcon(c, f, x, y, false);
    }
    return c;
}

void CompassCanvasSetRect(CompassCanvas* c, const FrameRectF& disc) {
    c->disc = disc;
    c->view.rect = disc;
    CanvasPlaceModel(c->strokeModel, 0, disc.y0, 1.0f);
    // Ring geometry depends on the disc's size: rebuild the rings.
    for (CompassPing& p : c->pings)
        if (p.ring) {
            CompassReleaseModel(&p.ring);
            p.ring = CanvasPingRing(c);
        }
}

void CompassCanvasDestroy(CompassCanvas* c) {
    if (!c)
        return;
    for (CompassPing& p : c->pings)
        CanvasReleasePing(&p);
    for (CompassFlagIcon& icon : c->flagIcons)
        CanvasReleaseIcon(&icon);
    CompassReleaseModel(&c->strokeModel);
    if (c->strokeDynaset)
        HandleClose(c->strokeDynaset);
    HandleCloseSafe(c->flagArt);
    delete c;
}

void CompassCanvasSetContent(CompassCanvas* c, unsigned frameId) {
    const unsigned rebuilding = FrameContentRebuildingLayers();
    if (c->strokeModel && (rebuilding & 1u << CANVAS_STROKE_LAYER))
        FrameSetContentModels(frameId, 1, &c->strokeModel, CANVAS_STROKE_LAYER);
    if (!(rebuilding & 1u << CANVAS_PING_LAYER))
        return;
    for (CompassPing& p : c->pings) {
        if (p.ring)
            FrameSetContentModels(frameId, 1, &p.ring, CANVAS_PING_LAYER);
        if (p.dot)
            FrameSetContentModels(frameId, 1, &p.dot, CANVAS_PING_LAYER);
    }
    for (CompassFlagIcon& icon : c->flagIcons)
        if (icon.model)
            FrameSetContentModels(frameId, 1, &icon.model, CANVAS_FLAG_LAYER);
}

// ---- drawing ----

void CompassCanvasBeginStroke(CompassCanvas* c, float x, float y) {
    if (!c->sendQueue.empty())
        return;
    int32_t id;
    if (!c->freeStrokeIds.empty()) {
        id = c->freeStrokeIds.front();
        c->freeStrokeIds.pop_front();
    } else {
        id = c->nextStrokeId++;
    }
    float world[2];
    CompassScreenToWorld(c->view, x, y, world);
    CompassStroke& s = c->strokes[CanvasKey(0, id)];
    s = CompassStroke{0, id, CANVAS_WHITE, {}};
    CanvasAppend(&s, 0, world[0], world[1]);
    CanvasAppend(&s, 0, world[0], world[1]);
    c->lastPointMs = TimeGetMs();
    c->drawing = true;
    c->currentStrokeId = id;
}

void CompassCanvasExtendStroke(CompassCanvas* c, float x, float y) {
    if (!c->drawing)
        return;
    CompassStroke* s = CanvasFind(c, 0, c->currentStrokeId);
    if (!s || s->points.empty()) {
        c->drawing = false;
        return;
    }
    float world[2];
    CompassScreenToWorld(c->view, x, y, world);
    const uint32_t now = TimeGetMs();
    if (now - c->lastPointMs > COMPASS_KNOT_MS) {
        c->lastPointMs = now;
        if (c->sendQueue.empty() && s->points.size() == 2)
            c->sendQueue.push_back(CanvasKnot(s->points[0].x, s->points[0].y));
        CanvasAppend(s, 0, world[0], world[1]);
        c->sendQueue.push_back(CanvasKnot(world[0], world[1]));
    } else {
        s->points.back().x = world[0];
        s->points.back().y = world[1];
    }
}

void CompassCanvasEndStroke(CompassCanvas* c, float x, float y) {
    if (!c->drawing)
        return;
    c->drawing = false;
    CompassStroke* s = CanvasFind(c, 0, c->currentStrokeId);
    if (!s || s->points.empty())
        return;
    float world[2];
    CompassScreenToWorld(c->view, x, y, world);
    s->points.back().x = world[0];
    s->points.back().y = world[1];
    c->sendQueue.push_back(CanvasKnot(world[0], world[1]));
    if (s->points.size() <= 2 && c->sendQueue.size() == 1) {
        CompassCanvasAddPing(c, world[0], world[1], CANVAS_RED);
        CanvasDiscard(c, 0, c->currentStrokeId);
    }
}

void CompassCanvasAddRemoteStroke(CompassCanvas* c, int32_t player, int32_t strokeId, unsigned knotCount,
                                  const CharKnot* knots) {
    if (knotCount > COMPASS_MAX_DRAW_KNOTS || (knotCount && !knots)) {
        LogMsg(LOG_SEVERITY_WARNING, "Compass: a drawing of %u knots (at most %u) refused", knotCount,
               (unsigned)COMPASS_MAX_DRAW_KNOTS);
        return;
    }
    if (!knotCount)
        return;
    CompassStroke* s = CanvasFind(c, player, strokeId);
    if (!s && knotCount == 1) {
        CompassCanvasAddPing(c, knots[0].x * COMPASS_KNOT_UNITS, knots[0].y * COMPASS_KNOT_UNITS, CANVAS_RED);
        return;
    }
    if (!s) {
        s = &c->strokes[CanvasKey(player, strokeId)];
        *s = CompassStroke{player, strokeId, CANVAS_WHITE, {}};
    }
    const uint32_t now = TimeGetMs();
    for (unsigned k = 0; k < knotCount; ++k)
        CanvasAppend(s, now + COMPASS_KNOT_MS * (k + 1), knots[k].x * COMPASS_KNOT_UNITS,
                     knots[k].y * COMPASS_KNOT_UNITS);
}

void CompassCanvasSetRoute(CompassCanvas* c, unsigned knotCount, const CharKnot* knots) {
    c->strokes.erase(CanvasKey(CANVAS_ROUTE, CANVAS_ROUTE));
    if (!knotCount || !knots)
        return;
    CompassStroke& s = c->strokes[CanvasKey(CANVAS_ROUTE, CANVAS_ROUTE)];
    s = CompassStroke{CANVAS_ROUTE, CANVAS_ROUTE, CANVAS_ROUTE_COLOUR, {}};
    const uint32_t now = TimeGetMs();
    for (unsigned k = 0; k < knotCount; ++k)
        CanvasAppend(&s, now, knots[k].x * COMPASS_KNOT_UNITS, knots[k].y * COMPASS_KNOT_UNITS);
}

// ---- pings and flags ----

void CompassCanvasAddPing(CompassCanvas* c, float x, float y, uint32_t colour) {
    if (c->pings.size() >= COMPASS_PINGS)
        return;
    CompassPing p;
    p.x = x;
    p.y = y;
    p.colour = colour;
    if (FrameIsVisible(c->frameId))
        p.sound = CompassPlaySound(COMPASS_PING_SOUND);
    HGrMaterial dotMaterial = CompassMaterial(CANVAS_PING_DOT_TEXTURE, 16, 4, 410, 992, 11, -1);
    p.dot = CompassRectModel(-0.5f, -0.5f, 0.5f, 0.5f, true, dotMaterial);
    HandleCloseSafe(dotMaterial);
    p.ring = CanvasPingRing(c);
    c->pings.push_back(p);
    FrameInvalidate(c->frameId);
}

void CompassCanvasAddAgentPing(CompassCanvas* c, uint32_t agent) {
    const size_t before = c->pings.size();
    MathVec3 at = {0, 0, 0};
    if (AgentViewIsAgentValid(agent))
        AgentViewGetPosition(&at, agent);
    CompassCanvasAddPing(c, at.x, at.y, CANVAS_RED);
    if (c->pings.size() > before) {
        c->pings.back().agent = agent;
        c->pings.back().follows = true;
    }
}

void CompassCanvasPlaceCurrentFlag(CompassCanvas* c, float x, float y, unsigned frameId) {
    int current = COMPASS_FLAG_NONE;
    FrameSendMessage(frameId, COMPASS_MSG_CURRENT_FLAG, (uintptr_t)&current, 0);
    if (current < 0 || current >= (int)COMPASS_FLAGS)
        return;
    if (!CompassIsInsideDisc(c->disc, x, y))
        return;
    float world[2];
    CompassScreenToWorld(c->view, x, y, world);
    CompassSendFlag((unsigned)current, world[0], world[1], 0);
}

void CompassCanvasClearFlag(unsigned frameId, unsigned flag) {
    for (unsigned f = 0; f < COMPASS_FLAGS; ++f) {
        if (flag != COMPASS_FLAG_NONE && f != flag)
            continue;
        bool placed = false;
        FrameSendMessage(frameId, COMPASS_MSG_FLAG_PLACED, f, (uintptr_t)&placed);
        if (placed)
            CompassSendFlag(f, INFINITY, INFINITY, 0);
    }
}

void CompassCanvasSetFlagIcon(CompassCanvas* c, uint32_t heroAgent, float x, float y, uint32_t plane,
                              bool onMarker) {
    unsigned index = 0;
    if (!CanvasFlagIndex(heroAgent, &index)) {
        LogMsg(LOG_SEVERITY_WARNING, "Compass: a flag of agent %u, which is no hero of the list; ignored",
               heroAgent);
        return;
    }
    // A flag on a plane is shown whatever its coordinates say.
    if ((CompassIsFinite(x) && CompassIsFinite(y)) || plane) {
        CanvasShowIcon(c, index, x, y, onMarker);
        CompassPlaySound(COMPASS_FLAG_SOUND);
        FlagSet(index, MapPoint{x, y, plane});
    } else {
        FlagClear(index);
        CanvasReleaseIcon(&c->flagIcons[index]);
    }
    FrameInvalidate(c->frameId);
}

// ---- per frame ----

void CompassCanvasUpdate(CompassCanvas* c, float cx, float cy, float rx, float ry, float dt) {
    c->view.rect = c->disc;
    c->view.cx = cx;
    c->view.cy = cy;
    c->view.rx = rx;
    c->view.ry = ry;
    const uint32_t now = TimeGetMs();
    CanvasSend(c, now);
    CanvasUpdateStrokes(c, dt, now);
    CanvasUpdatePings(c, dt);
    const float side = fminf(CanvasWidth(c->disc), CanvasHeight(c->disc));
    for (CompassFlagIcon& icon : c->flagIcons) {
        if (!icon.model)
            continue;
        const CompassProjection at = CompassProject(c->view, icon.x, icon.y, COMPASS_DISC_RADIUS, true);
        CanvasPlaceModel(icon.model, at.x, at.y + c->disc.y0, 32 * side / 256);
    }
}
