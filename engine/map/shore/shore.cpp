// Shore lines (see shore.h): the layer's data, the strips, the window of
// cells and the wave animation.
#include "engine/map/shore/shore.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/map/mapvis.h"
#include "engine/map/services/mschunk.h"

namespace {

const float SHORE_CELL = 3072.0f;
const float SHORE_PI = 3.1415927f;
const unsigned SHORE_FVF = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD0;

struct ShoreReader {
    const uint8_t* at;
    const uint8_t* end;
    bool Take(void* dst, size_t n) {
        if ((size_t)(end - at) < n)
            return false;
        memcpy(dst, at, n);
        at += n;
        return true;
    }
};

void ShoreFreeChain(ShoreChain* c) {
    if (c->texture)
        MemFree(c->texture);
    delete c;
}

// Returns the cell to its empty state. Models are nulled after closing, so a cell can be released
// again, as ShoreMoveWindow does when it sweeps all cells after releasing the departing ones.
void ShoreReleaseCell(ShoreCell* cell) {
    for (HGrModel& m : cell->models) {
        HandleCloseSafe(m);
        m = nullptr;
    }
    cell->count = 0;
    cell->periods.Truncate(0);
}

// Walks a list of zero-terminated names that an empty name ends: with two names, index 1 gives the
// second and index 2 gives null. The result points into deps, so ShoreImport duplicates it.
const wchar_t* ShoreDep(const wchar_t* deps, uint32_t index) {
    if (!deps)
        return nullptr;
    const wchar_t* name = deps;
    for (uint32_t i = 0; *name; ++i, name += StrLen(name) + 1)
        if (i == index)
            return name;
    return nullptr;
}

void ShoreTextureDims(ShoreChain* c) {
    if (c->texDims[0] && c->texDims[1])
        return;
    Coord2u dims = {0, 0};
    if (c->texture && GrImageLoadFile(c->texture, nullptr, nullptr, nullptr, &dims, nullptr) && dims.x && dims.y) {
        c->texDims[0] = dims.x;
        c->texDims[1] = dims.y;
        return;
    }
    LogMsg(LOG_SEVERITY_WARNING, "Could not get texture dimensions for shore texture.\n");
    c->texDims[0] = c->texDims[1] = 128;
}

// Unit direction across the line at point k. It sums the left-hand perpendiculars (-dy, dx) of up
// to four segments around k without normalizing them, so longer segments weigh more; a run along
// +x gives (0, 1). An open chain uses only the segments that exist, and a loop of fewer than 8
// points takes just one on either side.
MathVec2 ShoreDirection(const ShoreChain* c, int k) {
    const int n = (int)c->points.Count();
    const int b = c->loop && n < 8 ? 1 : 2;
    MathVec2 sum = {0, 0};
    for (int s = k - b; s <= k + b - 1; ++s) {
        int i = s, j = s + 1;
        if (c->loop) {
            i = ((i % n) + n) % n;
            j = ((j % n) + n) % n;
        } else if (i < 0 || j >= n) {
            continue;
        }
        const MathVec2& p = c->points[i];
        const MathVec2& q = c->points[j];
        sum.x += -(q.y - p.y);
        sum.y += q.x - p.x;
    }
    MathVec2 out;
    MathNormalize2(&out, sum);
    return out;
}

// The multi-pass material: one stage, the chain texture times the vertex
// colour (colour and alpha), on the strip's texture transform, laid over
// the frame by its alpha.
HGrMaterial ShoreMultiPassMaterial(HGrTexture texture, unsigned slot) {
    const unsigned bufferOp = 7, stages = 1;
    const uint32_t word = 0x1 | 0x2 | 0x400 | 0x800;     // texture by diffuse, colour and alpha
    const unsigned colorOp = 13, alphaOp = 13;           // modulate
    const uint32_t flags = 0x2962;
    const int further = 0, transform = (int)slot;
    return GrMaterialCreateMultiPass(1, &bufferOp, &stages, 1, &word, &texture, &colorOp, &alphaOp, &flags,
                                     &further, &transform, 64, 6);
}

// Returns a material the caller must close, or null without a texture. materialState 1 means the
// multi-pass material is still to be validated, 2 that it was accepted and 0 that the
// fixed-function one is used. The answer holds for the whole shore, so later chains don't ask the
// device again.
HGrMaterial ShoreMaterial(IShore* shore, const ShoreChain* c, unsigned slot) {
    HGrTexture texture = c->texture ? GrTextureCreateFromFile(c->texture, 0) : nullptr;
    if (!texture)
        return nullptr;
    HGrMaterial material = nullptr;
    if (shore->materialState != 0) {
        material = ShoreMultiPassMaterial(texture, slot);
        if (shore->materialState == 1) {
            // Validated once; a refusal keeps the fixed-function material.
            const bool accepted = material && GrDeviceHasDefault() && GrDeviceValidateMaterial(nullptr, material);
            shore->materialState = accepted ? 2 : 0;
        }
        if (shore->materialState == 0) {
            HandleCloseSafe(material);
            material = nullptr;
        }
    }
    if (!material) {
        const unsigned op = 7;
        const uint32_t layerFlags = 0x2962;
        material = GrMaterialCreate(1, &texture, &op, &layerFlags, nullptr, nullptr, 64, 6);
    }
    HandleClose(texture);
    return material;
}

// Builds one submodel for each chain that leaves a strip in cell gx, gy. The cell must be empty on
// entry, since periods are appended. Geosets, materials and periods grow together, and a chain
// that fails adds to none of them, so index i means the same chain in all three and later in
// ShoreUpdate.
void ShoreBuildCell(IShore* shore, ShoreCell* cell, int gx, int gy) {
    const float x0 = shore->rect[0] + SHORE_CELL * gx, y0 = shore->rect[1] + SHORE_CELL * gy;
    const float x1 = x0 + SHORE_CELL, y1 = y0 + SHORE_CELL;
    TArray<const void*> geosets(4);
    TArray<HGrMaterial> materials(4);
    TArray<ShoreVertex> vertices(64);
    TArray<uint16_t> indices(96);
    for (ShoreChain* c : shore->chains) {
        if (!(c->bounds[0] < x1 && c->bounds[2] > x0 && c->bounds[1] < y1 && c->bounds[3] > y0))
            continue;
        ShoreTextureDims(c);
        if (!ShoreBuildStrip(c, x0, y0, c->texDims[0], c->texDims[1], &vertices, &indices))
            continue;
        HGrGeoset geoset =
            GrGeosetCreate(vertices.Count(), SHORE_FVF, vertices.Ptr(), indices.Count(), indices.Ptr(), 0);
        HGrMaterial material = geoset ? ShoreMaterial(shore, c, materials.Count()) : nullptr;
        if (!geoset || !material) {
            HandleCloseSafe(geoset);
            HandleCloseSafe(material);
            continue;
        }
        geosets.Add(geoset);
        materials.Add(material);
        // A frequency of 0.25 gives a period of 4; frequency 0 is stored as period 0, which
        // ShoreUpdate takes as a still wave.
        cell->periods.Add(c->frequency != 0.0f ? 1.0f / c->frequency : 0.0f);
    }
    cell->count = geosets.Count();
    if (cell->count) {
        cell->models[0] = GrModelCreate(cell->count, geosets.Ptr(), materials.Ptr(), nullptr, nullptr);
        cell->models[1] = cell->models[0] ? GrModelClone(cell->models[0]) : nullptr;
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        for (HGrModel m : cell->models)
            if (m)
                GrModelStoreWorldTransform(m, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
        if (!cell->models[0]) {
            cell->count = 0;
            cell->periods.Truncate(0);
        }
    }
    for (const void* g : geosets)
        HandleClose(const_cast<void*>(g));
    for (HGrMaterial m : materials)
        HandleClose(m);
}

bool ShoreInWindow(const int w[4], int x, int y) {
    return x >= w[0] && x < w[2] && y >= w[1] && y < w[3];
}

// Shifts the window of built cells to next, keeping the overlap and building the rest. Cells are
// stored row by row relative to the window's corner, so a kept cell can change slot: when the left
// edge goes from 3 to 4, x = 5 moves from column 2 to column 1. Going through s_moved keeps a
// shifted cell from overwriting one not yet moved.
void ShoreMoveWindow(IShore* shore, const int next[4]) {
    const int* old = shore->active;
    static ShoreCell s_moved[SHORE_GRID * SHORE_GRID];
    for (int y = old[1]; y < old[3]; ++y)
        for (int x = old[0]; x < old[2]; ++x) {
            ShoreCell& cell = shore->cells[(y - old[1]) * SHORE_GRID + (x - old[0])];
            if (!ShoreInWindow(next, x, y))
                ShoreReleaseCell(&cell);
        }
    // Kept cells move by the shift; their models are handed over, not rebuilt.
    for (int y = next[1]; y < next[3]; ++y)
        for (int x = next[0]; x < next[2]; ++x) {
            ShoreCell& to = s_moved[(y - next[1]) * SHORE_GRID + (x - next[0])];
            if (ShoreInWindow(old, x, y)) {
                ShoreCell& from = shore->cells[(y - old[1]) * SHORE_GRID + (x - old[0])];
                to.count = from.count;
                to.periods.Truncate(0);
                to.periods.Append(from.periods.Ptr(), from.periods.Count());
                to.models[0] = from.models[0];
                to.models[1] = from.models[1];
                // Handles have one owner at a time: cleared here, they survive the release of all
                // cells below.
                from.models[0] = from.models[1] = nullptr;
                from.count = 0;
                from.periods.Truncate(0);
            }
        }
    for (ShoreCell& cell : shore->cells)
        ShoreReleaseCell(&cell);
    for (int y = next[1]; y < next[3]; ++y)
        for (int x = next[0]; x < next[2]; ++x) {
            const unsigned slot = (y - next[1]) * SHORE_GRID + (x - next[0]);
            ShoreCell& to = shore->cells[slot];
            ShoreCell& from = s_moved[slot];
            if (ShoreInWindow(old, x, y)) {
                to.count = from.count;
                to.periods.Append(from.periods.Ptr(), from.periods.Count());
                to.models[0] = from.models[0];
                to.models[1] = from.models[1];
                from.models[0] = from.models[1] = nullptr;
                from.count = 0;
                from.periods.Truncate(0);
            } else {
                ShoreBuildCell(shore, &to, x, y);
            }
        }
    // Last, because old points at shore->active and the overlap tests above still need the former
    // window.
    memcpy(shore->active, next, sizeof(shore->active));
}

void ShoreInitRecord(IShore* shore, const MapParams* params) {
    const MapRect& r = params->rect;
    shore->rect[0] = r.x0, shore->rect[1] = r.y0, shore->rect[2] = r.x1, shore->rect[3] = r.y1;
    shore->gridDims[0] = (int)lroundf((r.x1 - r.x0) / SHORE_CELL);
    shore->gridDims[1] = (int)lroundf((r.y1 - r.y0) / SHORE_CELL);
    // Starts one map width and height outside the rect, so no clamped eye falls in the same cell
    // and the first ShoreUpdate builds the window.
    shore->camera = {r.x0 - (r.x1 - r.x0), r.y1 + (r.y1 - r.y0), 0.0f};
}

}  // namespace

// Opacity and travel of a wave at phase c in 0..1. In the first half alpha stays near 0.5 and
// climbs late to 0.9 while s rises from 0 to 1; in the second alpha fades to 0 and s falls back to
// about 0.71. The halves meet at c = 0.5 with 0.9 and 1; c = 0.75 gives about 0.64 and 0.92.
void ShorePhase(float c, float* alpha, float* s) {
    if (c < 0.5f) {
        *alpha = powf(2.0f * c, 8.0f) * 0.4f + 0.5f;
        *s = sinf(SHORE_PI * c);
    } else {
        *alpha = 0.9f * cosf(SHORE_PI * (c - 0.5f));
        *s = cosf(SHORE_PI * (c - 0.5f) / 2.0f);
    }
}

// Builds the part of the chain that belongs to the cell at x0, y0 as a band of quads, and returns
// false when nothing falls in it. A segment belongs to the cell that holds its first point; the
// cell's bounds are half-open, so a point on its upper edge is left to the neighbour.
bool ShoreBuildStrip(const ShoreChain* c, float x0, float y0, unsigned texWidth, unsigned texHeight,
                     TArray<ShoreVertex>* vertices, TArray<uint16_t>* indices) {
    vertices->Truncate(0);
    indices->Truncate(0);
    const unsigned n = c->points.Count();
    if (n < 2 || !texWidth || !texHeight)
        return false;
    const float L = (float)texHeight * 96.0f / 112.0f;
    const float z0 = c->height - 1.0f, zOut = z0 / 2.0f;
    const uint32_t A = (uint32_t)floorf(c->alpha * 255.0f);
    const uint32_t inner = A << 24 | 0xFFFFFFu, outer = 0x00FFFFFFu;
    const float x1 = x0 + SHORE_CELL, y1 = y0 + SHORE_CELL;
    const unsigned m = c->loop ? n : n - 1;
    float u = 0.0f;
    auto inside = [&](const MathVec2& p) { return x0 <= p.x && p.x < x1 && y0 <= p.y && p.y < y1; };
    // Adds the outer vertex, then the inner one, for point k; the index pattern below depends on
    // this order. Alpha is 0 along the outer edge and at both ends of an open chain, so the strip
    // fades out there.
    auto pair = [&](unsigned k, float uu) {
        const MathVec2& p = c->points[k];
        const MathVec2 d = ShoreDirection(c, (int)k);
        const bool openEnd = !c->loop && (k == 0 || k == n - 1);
        vertices->Add({p.x + L * d.x, p.y + L * d.y, zOut, outer, uu, 1.0f});
        vertices->Add({p.x, p.y, z0, openEnd ? 0x00FFFFFFu : inner, uu, 0.0f});
    };
    for (unsigned k = 0; k < m; ++k) {
        const MathVec2& p = c->points[k];
        if (!inside(p))
            continue;
        const unsigned next = c->loop ? (k + 1) % n : k + 1;
        if (vertices->Count() + 4 > 0xFFFF)
            break;
        const uint16_t base = (uint16_t)vertices->Count();
        pair(k, u);
        const MathVec2& q = c->points[next];
        const float dx = q.x - p.x, dy = q.y - p.y;
        // u advances with the segment's length: 96 units on a texture 128 wide add 0.875. It grows
        // only over segments emitted here, so each cell's strip starts at 0.
        u += sqrtf(dx * dx + dy * dy) * 112.0f / (96.0f * (float)texWidth);
        // base and base + 1 are this point's outer and inner vertex, base + 2 and base + 3 the
        // next point's, which the next pass adds if that point is in the cell too.
        const uint16_t quad[6] = {base, (uint16_t)(base + 3), (uint16_t)(base + 1),
                                  base, (uint16_t)(base + 2), (uint16_t)(base + 3)};
        indices->Append(quad, 6);
        // At the last segment, or when the line leaves the cell, no later pass adds the second
        // pair, so it's added now. For a loop this repeats point 0 with the accumulated u, so the
        // texture doesn't run back to u = 0 across the closing quad.
        if (k == m - 1 || !inside(q))
            pair(next, u);
    }
    if (!vertices->Count())
        return false;
    ShoreVertex* v = vertices->Ptr();
    // At a tight bend the two outer points of a quad can cross over. The second triangle shows it:
    // with inner points at x = 0 and 10 and the outer ones in the same order, cross.z is negative;
    // with the outer ones exchanged it is positive, and the two vertices are swapped whole.
    // Neighbouring quads that share them change too.
    for (unsigned g = 0; g + 5 < indices->Count(); g += 6) {
        const uint16_t* t = indices->Ptr() + g;
        const ShoreVertex &a = v[t[3]], &b = v[t[4]], &e = v[t[5]];
        const MathVec3 e1 = {a.x - b.x, a.y - b.y, a.z - b.z}, e2 = {e.x - b.x, e.y - b.y, e.z - b.z};
        MathVec3 cross = {e2.y * e1.z - e2.z * e1.y, e2.z * e1.x - e2.x * e1.z, e2.x * e1.y - e2.y * e1.x};
        MathNormalize3InPlace(&cross);
        if (cross.z > 0.0f) {
            const ShoreVertex swap = v[t[3]];
            v[t[3]] = v[t[4]];
            v[t[4]] = swap;
        }
    }
    return true;
}

IShore* ShoreCreate(const MapParams* params) {
    IShore* shore = new IShore;
    ShoreInitRecord(shore, params);
    return shore;
}

// Reads signature, version and chain count, then for each chain the flags, height, alpha,
// frequency, point count, points and texture index, and last the end tag. A failure on the way
// destroys the partly filled shore and returns null.
IShore* ShoreImport(const MapParams* params, unsigned size, const uint8_t* data, const wchar_t* deps) {
    ASSERT_MSG(!size || data, "!bloatDataLength || bloatData");
    if (!data)
        return nullptr;
    ShoreReader r = {data, data + size};
    uint32_t signature = 0, version = 0, count = 0;
    if (!r.Take(&signature, 4) || !r.Take(&version, 4) || signature != SHORE_SIGNATURE || version != SHORE_VERSION ||
        !r.Take(&count, 4))
        return nullptr;
    IShore* shore = ShoreCreate(params);
    bool ok = true;
    for (uint32_t i = 0; ok && i < count; ++i) {
        ShoreChain* c = new ShoreChain;
        uint32_t flags = 0, points = 0, texture = 0;
        ok = r.Take(&flags, 4) && r.Take(&c->height, 4) && r.Take(&c->alpha, 4) && r.Take(&c->frequency, 4) &&
             r.Take(&points, 4);
        // Two points at least make a strip; the alpha is an opacity.
        ok = ok && c->alpha >= 0.0f && c->alpha <= 1.0f && points >= 2 && (size_t)(r.end - r.at) / 8 >= points;
        // The point count was checked by dividing the bytes left by 8, which can't overflow, so
        // the point reads below can't run short.
        if (ok) {
            c->loop = flags & 1;
            c->bounds[0] = c->bounds[1] = INFINITY;
            c->bounds[2] = c->bounds[3] = -INFINITY;
            for (uint32_t k = 0; k < points; ++k) {
                MathVec2 p = {0.0f, 0.0f};
                r.Take(&p.x, 4);
                r.Take(&p.y, 4);
                c->points.Add(p);
                c->bounds[0] = fminf(c->bounds[0], p.x);
                c->bounds[1] = fminf(c->bounds[1], p.y);
                c->bounds[2] = fmaxf(c->bounds[2], p.x);
                c->bounds[3] = fmaxf(c->bounds[3], p.y);
            }
            const wchar_t* name = nullptr;
            ok = r.Take(&texture, 4) && (name = ShoreDep(deps, texture)) != nullptr;
            if (ok)
                c->texture = StrDup(name);
        }
        // Added even when reading failed, so that ShoreDestroy frees it.
        shore->chains.Add(c);
    }
    if (ok)
        ok = MsChunkRead(MAP_STAGE_BLOAT, &r.at, r.end, MS_CHUNK_END_TAG, nullptr);
    if (!ok) {
        ShoreDestroy(shore);
        return nullptr;
    }
    return shore;
}

void ShoreDestroy(IShore* shore) {
    if (!shore)
        return;
    for (ShoreCell& cell : shore->cells)
        ShoreReleaseCell(&cell);
    for (ShoreChain* c : shore->chains)
        ShoreFreeChain(c);
    delete shore;
}

void ShoreUpdate(IShore* shore, float dt, float waterHeight, const MathVec3* eye) {
    ASSERT_MSG(shore, "shore");
    if (!shore)
        return;
    const float* r = shore->rect;
    const float x = fminf(fmaxf(eye->x, r[0]), r[2]), y = fminf(fmaxf(eye->y, r[1]), r[3]);
    const int cx = (int)floorf((x - r[0]) / SHORE_CELL), cy = (int)floorf((y - r[1]) / SHORE_CELL);
    const int px = (int)floorf((shore->camera.x - r[0]) / SHORE_CELL);
    const int py = (int)floorf((shore->camera.y - r[1]) / SHORE_CELL);
    if (cx != px || cy != py) {
        // Five cells back and five ahead, cut to the grid: on a map 16 cells wide cx = 2 gives
        // 0..7, while an eye on the far edge has cx = 16 and gives 11..16.
        int next[4] = {cx - 5, cy - 5, cx + 5, cy + 5};
        next[0] = next[0] < 0 ? 0 : next[0];
        next[1] = next[1] < 0 ? 0 : next[1];
        next[2] = next[2] > shore->gridDims[0] ? shore->gridDims[0] : next[2];
        next[3] = next[3] > shore->gridDims[1] ? shore->gridDims[1] : next[3];
        if (next[2] < next[0])
            next[2] = next[0];
        if (next[3] < next[1])
            next[3] = next[1];
        ShoreMoveWindow(shore, next);
    }
    // The clamped position is kept: the next call compares its cell with the new one, and
    // ShoreRender centres its visibility test on it.
    shore->camera = {x, y, eye->z};

    shore->time += dt;
    GrTransformPush(GR_TRANSFORM_WORLD);
    GrTransformPush(GR_TRANSFORM_TEXTURE);
    for (ShoreCell& cell : shore->cells) {
        if (!cell.models[0])
            continue;
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        const MathVec3 lift = {0.0f, 0.0f, fminf(0.0f, waterHeight)};
        GrTransformTranslate(GR_TRANSFORM_WORLD, &lift);
        for (HGrModel m : cell.models)
            if (m)
                GrModelStoreWorldTransform(m, 0);
        for (unsigned i = 0; i < cell.count && i < cell.periods.Count(); ++i) {
            const float T = cell.periods[i];
            // The two models run half a period apart: T = 4 at time 5 gives 0.25 and 0.75. Without
            // a period both stay at 0.5, where ShorePhase gives its highest alpha.
            float phases[2] = {0.5f, 0.5f};
            if (T != 0.0f) {
                const float a = shore->time / T, b = (shore->time + T / 2.0f) / T;
                phases[0] = a - floorf(a);
                phases[1] = b - floorf(b);
            }
            for (unsigned k = 0; k < 2; ++k) {
                if (!cell.models[k])
                    continue;
                float alpha, s;
                ShorePhase(phases[k], &alpha, &s);
                GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
                // As s goes from 0 to 1, v moves from -1 to 0.0625. The second model is also
                // shifted in u, so the two waves don't show the same stretch of texture.
                const MathVec3 shift = {k ? -0.65f : 0.0f, s * 1.0625f - 1.0f, 0.0f};
                GrTransformTranslate(GR_TRANSFORM_TEXTURE, &shift);
                GrModelStoreTextureTransform(cell.models[k], i);
                const float a255 = floorf(alpha * 255.0f);
                const uint32_t byte = a255 < 0.0f ? 0u : a255 > 255.0f ? 255u : (uint32_t)a255;
                const uint32_t colour = byte << 24 | (uint32_t)shore->colour[2] << 16 |
                                        (uint32_t)shore->colour[1] << 8 | shore->colour[0];
                GrModelSetSubmodelColor(cell.models[k], i, &colour);
            }
        }
    }
    GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
    GrTransformPop(GR_TRANSFORM_WORLD, 1);
}

// Sets the colour that ShoreUpdate combines with each wave's alpha. light[1] and light[3] carry
// the bits of floats that scale the packed colours light[0] and light[2]; only the first is
// weighted by lightDir's z. With a channel of 255 in both, scales of 0.5 and 0.25 and z = 1, the
// result is floor(191.25) = 191.
void ShoreSetLighting(IShore* shore, const uint32_t light[5], const MathVec3* lightDir) {
    if (!shore)
        return;
    float di, ai;
    memcpy(&di, &light[1], 4);
    memcpy(&ai, &light[3], 4);
    shore->lightDir = *lightDir;
    for (unsigned i = 0; i < 3; ++i) {
        const float d = (float)(light[0] >> (8 * i) & 0xFF) / 255.0f * di;
        const float a = (float)(light[2] >> (8 * i) & 0xFF) / 255.0f * ai;
        const float v = floorf(255.0f * (lightDir->z * d + a));
        shore->colour[i] = (uint8_t)(v < 0.0f ? 0.0f : v > 255.0f ? 255.0f : v);
    }
}

void ShoreRender(IShore* shore, TArray<HGrModel>* models) {
    ASSERT_MSG(shore, "shore");
    if (!shore)
        return;
    const float* r = shore->rect;
    // 96 * 32 is the cell size, so this is the camera's column; cy counts rows from the top edge
    // down, unlike the window's rows.
    const int cx = (int)floorf((shore->camera.x - r[0]) / 96.0f) >> 5;
    const int cy = (int)floorf((r[3] - shore->camera.y) / 96.0f) >> 5;
    const uint32_t* end = nullptr;
    const uint32_t* level = MapVisGetLevel(MAP_VIS_CONTENT, 4, &end);
    if (!level)
        return;
    const unsigned rowWords = ((MAP_CX >> 4) + 31) / 32;
    const int* w = shore->active;
    for (int j = w[3] - 1; j >= w[1]; --j)
        for (int i = w[0]; i < w[2]; ++i) {
            const ShoreCell& cell = shore->cells[(j - w[1]) * SHORE_GRID + (i - w[0])];
            if (!cell.models[0])
                continue;
            // j is flipped to count from the top like cy. The mask has the camera's cell at bit 12
            // of row 12, so a cell three columns to the left in the same row tests bit 9.
            const int dx = i - cx, dy = (shore->gridDims[1] - 1 - j) - cy;
            if (dx < -12 || dx > 12 || dy < -12 || dy > 12)
                continue;
            const uint32_t* row = level + (size_t)(12 + dy) * rowWords;
            if (row >= end || !(row[0] >> (12 + dx) & 1))
                continue;
            // No reference is taken here: the cell goes on owning its models, and a later window
            // move may close them.
            for (HGrModel m : cell.models)
                if (m)
                    models->Add(m);
        }
}
