// Cloud layers (see envcloud.h).
//
// The disc is 56144 units across, the unit of the texture drift; its alpha
// falls towards the rim.  Stage 0 draws the cloud texture, scaled by the
// record's cloudScale and shifted by the drift and the camera; stage 1, with
// an alpha texture, maps the map rectangle onto that texture so the clouds
// thin out above terrain that reaches the layer.
#include "engine/map/environment/envcloud.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/map/environment/env.h"
#include "engine/map/terrain/terrain.h"

namespace {

const float ENV_CLOUD_TWO_PI = 6.2831855f;
const unsigned ENV_CLOUD_FVF = GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD0;

// A key is either ENV_KEY_GLOBAL or an index into envArray. An index past the array also gives the
// map-wide settings, so callers always get a valid pointer.
const EnvSettings* EnvCloudSettingsOf(const Environment* env, uint32_t key) {
    if (key == ENV_KEY_GLOBAL || key >= env->envArray.Count())
        return &env->envGlobal.settings;
    return &env->envArray[key]->settings;
}

// Smallest power of two not below v. Both 0 and 1 give 1, which EnvCloudMakeAlpha halves to 0 and
// then takes as no texture.
unsigned EnvCloudPow2(unsigned v) {
    unsigned p = 1;
    while (p < v)
        p <<= 1;
    return p;
}

// Returns a new DXT5 texture with its mip chain, or null when the terrain is too small or an
// allocation fails. The caller owns the handle. Colour is white throughout, and alpha alone
// carries the thinning.
HGrTexture EnvCloudMakeAlpha(ITerrain* terrain, float height, float fade) {
    uint32_t rect[4];
    TerrainGetVertexRect(rect, terrain);
    const unsigned vx = rect[2], vy = rect[3];
    // Half the rounded-up vertex count: 97 vertices give 128 / 2 = 64 texels. The result is always
    // below the vertex count, so there are between one and two vertices to a texel.
    const Coord2u dims = {EnvCloudPow2(vx) / 2, EnvCloudPow2(vy) / 2};
    if (!dims.x || !dims.y)
        return nullptr;
    void** bits = GrImageAlloc(GR_FORMAT_ARGB_8888, dims, 0, nullptr);
    if (!bits)
        return nullptr;
    // The fade band ends at the cloud height itself. With height 1600 and fade 0.25 the band is
    // 800 and starts at 800, so terrain at 1200 gets alpha 0.5 and terrain at 1600 gets 0.
    const float band = 2.0f * fade * height, low = height - band;
    uint32_t* texels = static_cast<uint32_t*>(bits[0]);
    for (unsigned j = 0; j < dims.y; ++j)
        for (unsigned i = 0; i < dims.x; ++i) {
            // Spreads the texels evenly over the vertices, with a 64-bit product so that it can't
            // overflow. For 97 vertices and 64 texels the last texel samples vertex 95, so x + 1
            // is still a vertex.
            const uint32_t x = (uint32_t)((uint64_t)i * vx / dims.x), y = (uint32_t)((uint64_t)j * vy / dims.y);
            const uint32_t at[4] = {x, y, x + 1, y + 1};
            TerrainCursor cursor;
            const float* h = TerrainCursorNext(TerrainCursorInit(&cursor, terrain, at));
            // Heights are stored with up as negative z, hence the sign change. A spot without a
            // height counts as altitude 0.
            const float altitude = h ? -*h : 0.0f;
            float alpha = 1.0f;
            if (altitude > low) {
                alpha = 1.0f - (altitude - low) / band;
                // Terrain above the cloud height would give a negative alpha. The negated test
                // also turns a value that is not a number into 0.
                if (!(alpha > 0.0f))
                    alpha = 0.0f;
            }
            texels[j * dims.x + i] = (uint32_t)lroundf(alpha * 255.0f) << 24 | 0x00FFFFFFu;
        }
    const unsigned levels = GrImageCalcLevelCount(dims);
    // The mips are built on the uncompressed texels, and the whole chain is then converted to DXT5
    // in one blit. The ARGB copy is only a work buffer and is freed on every path.
    GrImageBuildMips(bits, nullptr, GR_FORMAT_ARGB_8888, dims, 1, levels, 0.0f);
    void** compressed = GrImageAlloc(GR_FORMAT_DXT5, dims, levels, nullptr);
    HGrTexture texture = nullptr;
    if (compressed) {
        GrImageBlt(compressed, nullptr, GR_FORMAT_DXT5, bits, nullptr, GR_FORMAT_ARGB_8888, dims, levels, 0);
        texture = GrTextureCreate(compressed, GR_FORMAT_DXT5, dims, levels, 1);
        // The compressed image is freed here only when the texture could not be made. Otherwise it
        // is left to the texture.
        if (!texture)
            GrImageFree(compressed);
    }
    GrImageFree(bits);
    return texture;
}

// Gives a record's cloud height an alpha texture if it needs one. Records that leave clouds to the
// map-wide record, name no texture or have no fade are passed over. EnvCloudMakeAlpha therefore
// never sees a fade of 0.
void EnvCloudOffer(EnvCloudState* clouds, ITerrain* terrain, const EnvRecord* rec) {
    const EnvSettings& s = rec->settings;
    if (!(rec->flags & ENV_OVERRIDE_CLOUDS) || !s.cloudTexture || s.cloudFade == 0.0f)
        return;
    // One texture serves each height, so when two records share a height the fade of the first one
    // offered shapes it for both.
    for (unsigned k = 0; k < ENV_CLOUD_ALPHA_TEXTURES; ++k)
        if (clouds->alphaTextures[k] && clouds->alphaHeights[k] == s.cloudHeight)
            return;
    for (unsigned k = 0; k < ENV_CLOUD_ALPHA_TEXTURES; ++k)
        if (!clouds->alphaTextures[k]) {
            // If the build fails, the slot keeps a null texture and so still counts as free for
            // the next record offered.
            clouds->alphaTextures[k] = EnvCloudMakeAlpha(terrain, s.cloudHeight, s.cloudFade);
            clouds->alphaHeights[k] = s.cloudHeight;
            return;
        }
    LogMsg(LOG_SEVERITY_NOTE, "Maps can have a maximum of %d cloud alpha textures.", (int)ENV_CLOUD_ALPHA_TEXTURES);
}

// Builds the one-pass material for a layer. The arrays run in parallel, one entry per stage, and
// the last stage has no texture and no transform (-1). Transform indices 0 and 1 are the slots
// EnvCloudRender fills with the drift and the map mapping, so the two must change together.
HGrMaterial EnvCloudMaterial(HGrTexture cloud, HGrTexture alpha) {
    const unsigned bufferOp = 7;
    if (alpha) {
        const unsigned stages = 3;
        const uint32_t words[3] = {0x23, 0x3, 0x8};
        const HGrTexture textures[3] = {cloud, alpha, nullptr};
        const unsigned colorOps[3] = {0xD, 0xD, 0x10}, alphaOps[3] = {0xD, 0xD, 0xD};
        const uint32_t flags[3] = {0xE00, 0x980, 0};
        const int further[3] = {0, 0, 0}, transforms[3] = {0, 1, -1};
        return GrMaterialCreateMultiPass(1, &bufferOp, &stages, stages, words, textures, colorOps, alphaOps, flags,
                                         further, transforms, 0xC0, 8);
    }
    const unsigned stages = 2;
    const uint32_t words[2] = {0x23, 0x8};
    const HGrTexture textures[2] = {cloud, nullptr};
    const unsigned colorOps[2] = {0xD, 0x10}, alphaOps[2] = {0xD, 0xD};
    const uint32_t flags[2] = {0xE00, 0};
    const int further[2] = {0, 0}, transforms[2] = {0, -1};
    return GrMaterialCreateMultiPass(1, &bufferOp, &stages, stages, words, textures, colorOps, alphaOps, flags, further,
                                     transforms, 0xC0, 8);
}

// A null material is refused. Without a default device there is nothing to validate against, and
// any material that was created passes.
bool EnvCloudAccepted(HGrMaterial material) {
    return material && (!GrDeviceHasDefault() || GrDeviceValidateMaterial(nullptr, material));
}

// Makes the models anew for the current selection. Model i belongs to selection entry i, and a
// layer whose texture, material or geometry fails keeps a null model, which EnvCloudRender skips.
void EnvCloudRebuild(EnvCloudState* clouds) {
    // The disc has the same shape for every layer and map, so it is built once and shared by all
    // models until EnvCloudDestroy. If creation fails, the next rebuild tries again.
    if (!clouds->disc) {
        static EnvSkyVertex vertices[ENV_CLOUD_VERTICES];
        static uint16_t indices[ENV_CLOUD_TRIANGLES * 3];
        const unsigned n = EnvCloudDiscBuild(vertices, indices);
        clouds->disc = GrGeosetCreate(ENV_CLOUD_VERTICES, ENV_CLOUD_FVF, vertices, n, indices, 0);
    }
    // The old models are set aside and closed only at the end, so whatever they hold outlasts the
    // creation of their replacements.
    HGrModel old[ENV_CLOUD_LAYERS];
    for (unsigned i = 0; i < ENV_CLOUD_LAYERS; ++i) {
        old[i] = clouds->models[i];
        clouds->models[i] = nullptr;
        clouds->hasAlpha[i] = 0;
    }
    const Environment* env = clouds->environment;
    for (unsigned i = 0; i < clouds->m_selectArray.Count() && i < ENV_CLOUD_LAYERS; ++i) {
        const EnvSettings* s = EnvCloudSettingsOf(env, clouds->m_selectArray[i].key);
        if (!s->cloudTexture)
            continue;
        HGrTexture cloud = GrTextureCreateFromFile(s->cloudTexture, 0);
        if (!cloud)
            continue;
        HGrTexture alpha = nullptr;
        // Exact float comparison works here because alphaHeights holds a plain copy of a record's
        // cloudHeight.
        for (unsigned k = 0; k < ENV_CLOUD_ALPHA_TEXTURES; ++k)
            if (clouds->alphaTextures[k] && clouds->alphaHeights[k] == s->cloudHeight) {
                alpha = clouds->alphaTextures[k];
                break;
            }
        HGrMaterial material = nullptr;
        if (alpha) {
            material = EnvCloudMaterial(cloud, alpha);
            // hasAlpha is set only for an accepted two-texture material. If the device refuses it,
            // the layer falls back to the plain cloud material below instead of vanishing.
            if (EnvCloudAccepted(material)) {
                clouds->hasAlpha[i] = 1;
            } else {
                HandleCloseSafe(material);
                material = nullptr;
            }
        }
        if (!material) {
            material = EnvCloudMaterial(cloud, nullptr);
            if (!EnvCloudAccepted(material)) {
                HandleCloseSafe(material);
                material = nullptr;
            }
        }
        if (material && clouds->disc) {
            const void* geometry = clouds->disc;
            clouds->models[i] = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
            if (clouds->models[i])
                GrModelSetFlags(clouds->models[i], 4);
        }
        // The local references to material and cloud texture end here whether or not a model was
        // made. The alpha texture is not closed, since it belongs to the clouds state.
        HandleCloseSafe(material);
        HandleClose(cloud);
    }
    for (HGrModel m : old)
        HandleCloseSafe(m);
}

}  // namespace

// Vertex 0 is the centre and vertex i of ring r is 1 + r * 24 + i. The index count is 24 * 3 for
// the fan plus 6 * 23 * 6 for the bands, 900 in all. Both buffers must have room for the full
// counts.
unsigned EnvCloudDiscBuild(EnvSkyVertex* vertices, uint16_t* indices) {
    vertices[0] = {0, 0, 0, 0xFFFFFFFFu, 0, 0};
    for (unsigned r = 0; r < ENV_CLOUD_RINGS; ++r) {
        const float f = (float)r / 6.0f;
        // Alpha falls with the square of the distance: ring 3 has f = 0.5 and alpha 191, and the
        // rim has f = 1 and alpha 0, so the disc shows no hard edge.
        const uint32_t alpha = (uint32_t)lroundf((1.0f - f * f) * 255.0f);
        for (unsigned i = 0; i < ENV_CLOUD_RING_VERTICES; ++i) {
            // Dividing by 23 puts vertex 23 of a ring on the same spot as vertex 0. The bands can
            // therefore run over 23 quads without wrapping an index.
            const float a = ENV_CLOUD_TWO_PI * (float)i / 23.0f;
            EnvSkyVertex& v = vertices[1 + r * ENV_CLOUD_RING_VERTICES + i];
            v.x = cosf(a) * f * ENV_CLOUD_DISC_RADIUS;
            v.y = sinf(a) * f * ENV_CLOUD_DISC_RADIUS;
            v.z = 0.0f;
            v.diffuse = alpha << 24 | 0x00FFFFFFu;
            // Texture coordinates run from -0.5 to 0.5 across the disc, so one unit equals the
            // disc's diameter. EnvCloudRender relies on this when it turns camera positions into
            // shifts.
            v.u = 0.5f * f * cosf(a);
            v.v = 0.5f * f * sinf(a);
        }
    }
    unsigned n = 0;
    for (unsigned i = 0; i < 23; ++i) {
        indices[n++] = 0;
        indices[n++] = (uint16_t)(i + 1);
        indices[n++] = (uint16_t)(i + 2);
    }
    indices[n++] = 0;
    indices[n++] = 24;
    indices[n++] = 1;
    for (unsigned h = 0; h + 1 < ENV_CLOUD_RINGS; ++h) {
        // Ring h starts at vertex b + 1 and ring h + 1 at b + 25. Each pass adds the two triangles
        // of one quad between them.
        const unsigned b = 24 * h;
        for (unsigned i = 0; i < 23; ++i) {
            const uint16_t tri[6] = {(uint16_t)(b + i + 1), (uint16_t)(b + 25 + i + 1), (uint16_t)(b + i + 2),
                                     (uint16_t)(b + i + 1), (uint16_t)(b + 25 + i),     (uint16_t)(b + 25 + i + 1)};
            memcpy(indices + n, tri, sizeof(tri));
            n += 6;
        }
    }
    return n;
}

// Opacity drops to 0 as the camera reaches the layer, hiding that the clouds are flat. At 250
// units away t is 0.5, so full opacity and weight give 0.25 * 255, rounded to 64. From 500 units
// on the distance no longer matters.
unsigned EnvCloudAlphaByte(float cameraAltitude, float cloudHeight, float opacity, float weight) {
    const float t = fminf(1.0f, fabsf(cameraAltitude - cloudHeight) / 500.0f);
    const float a = t * t * opacity * weight * 255.0f;
    // Written so that a value that is not a number gives 0 too.
    if (!(a > 0.0f))
        return 0;
    return a >= 255.0f ? 255u : (unsigned)lroundf(a);
}

// Weights for the same key add up in one entry, so each key occurs once in the selection and takes
// up one layer at most.
void EnvCloudAddWeight(EnvCloudState* clouds, uint32_t key, float weight) {
    for (EnvSelection& s : clouds->m_selectArray)
        if (s.key == key) {
            s.weight += weight;
            return;
        }
    clouds->m_selectArray.Add({key, weight});
}

// Divides each weight by total, which must not be 0. EnvCloudUpdate checks this before it calls.
void EnvCloudNormalise(EnvCloudState* clouds, float total) {
    const float scale = 1.0f / total;
    for (EnvSelection& s : clouds->m_selectArray)
        s.weight *= scale;
}

void EnvCloudBuildAlphaTextures(EnvCloudState* clouds, ITerrain* terrain) {
    // The old textures go first, before the checks below, so a call without environment or terrain
    // simply leaves all slots empty.
    for (unsigned k = 0; k < ENV_CLOUD_ALPHA_TEXTURES; ++k) {
        HandleCloseSafe(clouds->alphaTextures[k]);
        clouds->alphaTextures[k] = nullptr;
        clouds->alphaHeights[k] = 0.0f;
    }
    const Environment* env = clouds->environment;
    if (!env || !terrain)
        return;
    // The map-wide record is offered first and the regions follow in array order. With more than
    // five distinct heights, the later ones go without an alpha texture.
    EnvCloudOffer(clouds, terrain, &env->envGlobal);
    for (const EnvRecord* rec : env->envArray)
        EnvCloudOffer(clouds, terrain, rec);
}

void EnvCloudUpdate(EnvCloudState* clouds, float dt, const MathVec3* wind) {
    TArray<EnvSelection>& sel = clouds->m_selectArray;
    const Environment* env = clouds->environment;
    if (!env || !sel.Count())
        return;
    // Sorting must come before the cut, which keeps just the first two entries.
    if (sel.Count() > 1)
        EnvSelectionSortHeavierFirst(sel.Ptr(), sel.Count());
    if (sel.Count() > ENV_CLOUD_LAYERS) {
        sel.Truncate(ENV_CLOUD_LAYERS);
        // The remaining weights are scaled back to a sum of 1: 0.5, 0.3 and 0.2 become 0.625 and
        // 0.375.
        const float total = sel[0].weight + sel[1].weight;
        if (total > 0.0f)
            EnvCloudNormalise(clouds, total);
    }
    uint32_t word = 0;
    bool same = sel.Count() == clouds->builtCount;
    for (unsigned i = 0; i < sel.Count(); ++i) {
        // The packed word has room for only 8 bits of each earlier key, so different selections
        // can share a word. The decision to rebuild rests on the full keys, compared position by
        // position; two layers that swap order count as a change, because models follow the order.
        word = word << 8 | sel[i].key;
        same = same && sel[i].key == clouds->builtKeys[i];
    }
    if (clouds->signature == -2 || !same) {
        EnvCloudRebuild(clouds);
        clouds->builtCount = sel.Count();
        for (unsigned i = 0; i < sel.Count(); ++i)
            clouds->builtKeys[i] = sel[i].key;
        // A word that happens to equal -2 is stored as 0, as it would otherwise force a rebuild on
        // every update.
        clouds->signature = (int32_t)word == -2 ? 0 : (int32_t)word;
    }
    float speed = 0.0f;
    for (const EnvSelection& e : sel)
        speed += e.weight * EnvCloudSettingsOf(env, e.key)->cloudSpeed;
    // Both layers share one drift, at the weighted mean of their speeds. A speed of 0.5 with dt 2
    // and a wind x of 1 moves the texture by 0.01.
    clouds->offsetU += speed * dt * wind->x * 0.01f;
    clouds->offsetV += speed * dt * wind->y * 0.01f;
}

void EnvCloudRender(EnvCloudState* clouds, const MathVec3* cam, TArray<HGrModel>* models) {
    const Environment* env = clouds->environment;
    if (!env)
        return;
    const MapRect& r = env->rect;
    for (unsigned i = 0; i < clouds->m_selectArray.Count() && i < ENV_CLOUD_LAYERS; ++i) {
        const EnvSelection& e = clouds->m_selectArray[i];
        const EnvSettings* s = EnvCloudSettingsOf(env, e.key);
        HGrModel model = clouds->models[i];
        if (!s->cloudTexture || !model)
            continue;
        const float scale = s->cloudScale;
        GrTransformPush(GR_TRANSFORM_TEXTURE);
        GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
        // Adding the camera's position keeps the pattern fixed to the world while the disc's
        // centre stands for the camera. At scale 4 a camera move of 14036 units is a quarter of
        // the diameter and shifts the texture by exactly 1.
        const MathVec3 shift = {(clouds->offsetU + cam->x / ENV_CLOUD_DISC_DIAMETER) * scale,
                                (clouds->offsetV + cam->y / ENV_CLOUD_DISC_DIAMETER) * scale, 0.0f};
        const MathVec3 stretch = {scale, scale, 0.0f};
        GrTransformScaleTranslate(GR_TRANSFORM_TEXTURE, &stretch, &shift);
        GrModelStoreTextureTransform(model, 0);
        // An empty map rectangle would divide by zero, so slot 1 is left as it was.
        if (clouds->hasAlpha[i] && r.x1 > r.x0 && r.y1 > r.y0) {
            const float w = r.x1 - r.x0, h = r.y1 - r.y0;
            GrTransformLoadIdentity(GR_TRANSFORM_TEXTURE);
            // Maps disc coordinates onto the map rectangle, with v running against y. For a camera
            // in the middle of a map 112288 units wide, the disc's edge at u = 0.5 lands at 0.5 *
            // 0.5 + 0.5 = 0.75.
            const MathVec3 at = {(cam->x - r.x0) / w, 1.0f - (cam->y - r.y0) / h, 0.0f};
            const MathVec3 map = {ENV_CLOUD_DISC_DIAMETER / w, -ENV_CLOUD_DISC_DIAMETER / h, 0.0f};
            GrTransformScaleTranslate(GR_TRANSFORM_TEXTURE, &map, &at);
            GrModelStoreTextureTransform(model, 1);
        }
        GrTransformPop(GR_TRANSFORM_TEXTURE, 1);
        const unsigned alpha = EnvCloudAlphaByte(-cam->z, s->cloudHeight, s->cloudOpacity, e.weight);
        if (!alpha)
            return;
        const uint32_t colour = alpha << 24 | 0x00FFFFFFu;
        GrModelSetSubmodelColor(model, 0, &colour);
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        // Up is negative z, so a cloud height of 1600 places the disc at z = -1600.
        const MathVec3 lift = {0.0f, 0.0f, -s->cloudHeight};
        GrTransformTranslate(GR_TRANSFORM_WORLD, &lift);
        // The model takes the transform from the top of the stack, so it has to be stored before
        // the pop.
        GrModelStoreWorldTransform(model, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
        // The list receives the same handle that the clouds state owns, and no reference is added
        // here.
        models->Add(model);
    }
}

// Each handle is nulled after it is closed, so a second call finds nothing left to close.
void EnvCloudDestroy(EnvCloudState* clouds) {
    for (unsigned k = 0; k < ENV_CLOUD_ALPHA_TEXTURES; ++k) {
        HandleCloseSafe(clouds->alphaTextures[k]);
        clouds->alphaTextures[k] = nullptr;
    }
    for (HGrModel& m : clouds->models) {
        HandleCloseSafe(m);
        m = nullptr;
    }
    HandleCloseSafe(clouds->disc);
    clouds->disc = nullptr;
    clouds->m_selectArray.Truncate(0);
}
