// Frame art models and the content drawing calls.
//
// The builders make one-submodel models over frame rectangles; the drawing
// calls snap the rectangle to the pixel grid, build the model and hand it to
// the content layer being rebuilt.  Art textures live in a cache keyed by
// the file name (case-insensitive): every lookup makes a new material on
// the cached texture, which the builder closes once the model holds its own
// reference.  The cache is flushed as a whole, at frame-system shutdown or
// on request.
#include "engine/frame/framemodel.h"

#include <math.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"

namespace {

// Turns frame rectangles into small textured models and places them in a frame's content layer. A
// drawing call finds its frame through DrawTarget, snaps a copy of the rectangle, lets a builder
// make the model and ends in AddToLayer, which settles who owns the result. The builders differ in
// vertices and material but meet in ModelFromGeometry. File art takes its textures from
// s_artCache, the one state shared between calls, and handles made on the way are closed once the
// object built on them holds its own reference.
enum : unsigned {
    FRAME_MODEL_FVF = GR_FVF_POSITION | GR_FVF_TEXCOORD0,   // 0x101
    ART_MATERIAL_FLAGS = 0x3E0,
    ART_SORT_OPAQUE_OPS = 13,          // texture operations from here sort as 12
    ART_SORT_LATE = 12,
    OUTLINE_TEX_OP = 7,
    OUTLINE_TEX_FLAGS = 0x400312,      // wireframe: the degenerate triangles draw as lines
    OUTLINE_SIZE = 32,
    WORLD_TRANSFORM = 2,
};

struct ArtEntry : THashTableNode<ArtEntry, CHashKeyStrI> {
    HGrTexture texture = nullptr;
};

THashTable<ArtEntry, CHashKeyStrI> s_artCache;

// One vertex of format 0x101.
struct Vertex {
    // The geoset is told this layout through FRAME_MODEL_FVF alone, so the position must stay
    // first and the texture pair second, with nothing between or after them.
    float x, y, z, u, v;
};

// Last step of the builders. The material stays the caller's to close, while the geoset made here
// is closed as soon as the model exists. A failed geoset leaves model null and ends in the same
// assertion as a failed model.
HGrModel ModelFromGeometry(unsigned vertexCount, Vertex* vertices, unsigned indexCount, uint16_t* indices,
                           HGrMaterial material) {
    HGrGeoset geoset = GrGeosetCreate(vertexCount, FRAME_MODEL_FVF, vertices, indexCount, indices, 0);
    HGrModel model = nullptr;
    if (geoset) {
        const void* geometry = geoset;
        model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        HandleClose(geoset);
    }
    if (!model) {
        AssertFail("model", __FILE__, __LINE__);
        return nullptr;
    }
    GrModelSetUserValue(model, FRAME_MODEL_TAG);
    GrModelSetFlags(model, FRAME_MODEL_FLAGS);
    return model;
}

// Inner edges and texture coordinates of one axis of a nine-slice.  t runs
// along the art from the low border's side (u for x; 1 - v for y).
void SliceAxis(float lo, float hi, float borderLo, float borderHi, unsigned artSize, float pos[4], float t[4]) {
    float size = (float)artSize;
    // Half a texel: the outer coordinates sit on the centres of the first and last texel, so
    // filtering does not blend in what lies beyond the art's edge.
    float half = 0.5f / size;
    pos[0] = lo;
    pos[3] = hi;
    // A rectangle may run backwards on an axis; the borders then step down from lo. With lo 100,
    // hi 0 and borders of 16 the inner edges are 84 and 16.
    bool mirrored = hi < lo;
    pos[1] = mirrored ? lo - borderLo : lo + borderLo;
    pos[2] = mirrored ? hi + borderHi : hi - borderHi;
    bool crossed = mirrored ? pos[1] < pos[2] : pos[1] > pos[2];
    t[0] = half;
    t[3] = 1.0f - half;
    // The borders do not fit, so both inner edges move to one point that shares the length in
    // proportion to the borders, and the middle slice gets no width. From 0 to 20 with borders of
    // 16, split is 10, and on 64-texel art t[1] is 0.15625 and t[2] 0.84375: the corners are cut,
    // not squeezed. Getting here means the borders add up to more than the length, so the divisor
    // is above zero.
    if (crossed) {
        float split = lo + (hi - lo) * borderLo / (borderLo + borderHi);
        pos[1] = pos[2] = split;
        t[1] = fabsf(split - lo) / size;
        t[2] = 1.0f - fabsf(hi - split) / size;
    } else {
        // The border fraction is squeezed into the range between the two half texels. For a border
        // of 16 on 64-texel art, 0.25 becomes 0.25 * 0.984375 + 0.0078125 = 0.25390625, and the
        // far edge 0.75 becomes 0.74609375.
        t[1] = (borderLo / size) * (1.0f - 2.0f * half) + half;
        t[2] = (1.0f - borderHi / size) * (1.0f - 2.0f * half) + half;
    }
}

// Adds a built model to a frame's layer: with out the layer takes its own
// reference and the caller keeps the model's, otherwise the layer takes it.
void AddToLayer(Frame* frame, HGrModel model, unsigned layer, HGrModel* out) {
    if (out)
        *out = nullptr;
    if (!model)
        return;
    // The store call takes no matrix, so the identity has to be loaded into the world slot first;
    // otherwise the model would keep whatever transform was there before.
    GrTransformLoadIdentity(WORLD_TRANSFORM);
    GrModelStoreWorldTransform(model, 0);
    if (!FrameContentAddModels(frame, 1, &model, layer, out == nullptr)) {
        HandleClose(model);
        return;
    }
    // Filled in after the layer has accepted the model, so a non-null result means that the model
    // is in the layer.
    if (out)
        *out = model;
}

// The frame of a drawing call, or null after the argument assertions.
Frame* DrawTarget(unsigned frameId, const FrameRectF* rect, unsigned layer) {
    if (!frameId) {
        AssertFail("frameId", __FILE__, __LINE__);
        return nullptr;
    }
    if (layer >= FRAME_CONTENT_LAYERS) {
        AssertFail("layer < FRAME_CONTENT_LAYERS", __FILE__, __LINE__);
        return nullptr;
    }
    if (!rect) {
        AssertFail("rect", __FILE__, __LINE__);
        return nullptr;
    }
    return FrameGetRecord(frameId);
}

// Art of 64 by 32 passes, while 48 by 32 and 32 by 64 fail. Zero is tested separately, so the
// outcome does not hang on how MathIsPow2 treats it; the sizes are later used as divisors.
bool CheckArt(const wchar_t* artFilename, const Coord2u& artDims) {
    if (!artDims.x || !MathIsPow2(artDims.x)) {
        AssertFail("MathIsPow2(artDims.x)", __FILE__, __LINE__);
        return false;
    }
    if (!artDims.y || !MathIsPow2(artDims.y)) {
        AssertFail("MathIsPow2(artDims.y)", __FILE__, __LINE__);
        return false;
    }
    if (artDims.x < artDims.y) {
        AssertFail("artDims.x >= artDims.y", __FILE__, __LINE__);
        return false;
    }
    if (!artFilename) {
        AssertFail("artFilename", __FILE__, __LINE__);
        return false;
    }
    return true;
}

}  // namespace

// ---- art cache ----

HGrMaterial FrameArtGetMaterial(const wchar_t* artFilename, unsigned texOp, unsigned flags) {
    if (!artFilename) {
        AssertFail("artFilename", __FILE__, __LINE__);
        return nullptr;
    }
    // The hash must ignore case just as the table's key comparison does, or two spellings of one
    // file name would land in different entries.
    unsigned hash = StrHashI(artFilename);
    ArtEntry* entry = s_artCache.Find(hash, artFilename);
    if (!entry) {
        HGrTexture texture = GrTextureCreateFromFile(artFilename, FRAME_ART_TEXTURE_FLAGS);
        // A failed load adds no entry, so the next call for the same name tries the file again.
        if (!texture) {
            AssertFail("texture", __FILE__, __LINE__);
            return nullptr;
        }
        entry = new ArtEntry;
        entry->SetString(artFilename);
        entry->texture = texture;
        s_artCache.Add(entry, hash);
    }
    if (!entry->texture) {
        AssertFail("ptr->texture", __FILE__, __LINE__);
        return nullptr;
    }
    // Flags of 0x180 become 0x192. With FRAME_ART_NO_DEFAULT_FLAGS set the value goes on
    // unchanged, that bit included.
    uint32_t texFlags = (flags & FRAME_ART_NO_DEFAULT_FLAGS) ? flags : flags | FRAME_ART_DEFAULT_FLAGS;
    // Operation 12 gives sort value 0, operation 13 gives 12.
    unsigned sort = texOp < ART_SORT_OPAQUE_OPS ? 0u : (unsigned)ART_SORT_LATE;
    return GrMaterialCreate(1, &entry->texture, &texOp, &texFlags, nullptr, nullptr, ART_MATERIAL_FLAGS, sort);
}

void FrameFlushArtCache() {
    // The head is read afresh on each pass and unlinked before it is deleted, so the table does
    // not point at freed memory. Materials already built hold their own texture references and
    // outlive the flush.
    while (ArtEntry* entry = s_artCache.Head()) {
        s_artCache.Unlink(entry);
        HandleClose(entry->texture);
        delete entry;
    }
}

unsigned FrameArtCacheCount() {
    return s_artCache.Count();
}

// ---- model builders ----

HGrModel FrameModelQuad(const FrameRectF* rect, const float texPos[2], const float texEnd[2], HGrMaterial material) {
    Vertex vertices[4] = {
        {rect->x0, rect->y0, 0.0f, texPos[0], texEnd[1]},   // bottom-left
        {rect->x1, rect->y0, 0.0f, texEnd[0], texEnd[1]},   // bottom-right
        {rect->x0, rect->y1, 0.0f, texPos[0], texPos[1]},   // top-left
        {rect->x1, rect->y1, 0.0f, texEnd[0], texPos[1]},   // top-right
    };
    // Both triangles run clockwise with y upwards: bottom-left, top-left, bottom-right, then
    // bottom-right, top-left, top-right.
    uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    return ModelFromGeometry(4, vertices, 6, indices, material);
}

HGrModel FrameModelArt(const FrameRectF* rect, const wchar_t* artFilename, const Coord2u& artDims,
                       const FramePointF& srcPos, const FramePointF& srcSize, unsigned texOp, unsigned flags) {
    HGrMaterial material = FrameArtGetMaterial(artFilename, texOp, flags | FRAME_ART_MODEL_FLAGS);
    if (!material)
        return nullptr;
    float w = (float)artDims.x, h = (float)artDims.y;
    // Source positions are in texels. On art 64 wide, a source at 16 with width 32 runs from 0.25
    // + 0.0078125 = 0.2578125 to 0.75 - 0.0078125 = 0.7421875, so texels next to the source area
    // do not bleed in.
    const float texPos[2] = {srcPos.x / w + 0.5f / w, srcPos.y / h + 0.5f / h};
    const float texEnd[2] = {(srcPos.x + srcSize.x) / w - 0.5f / w, (srcPos.y + srcSize.y) / h - 0.5f / h};
    HGrModel model = FrameModelQuad(rect, texPos, texEnd, material);
    HandleClose(material);
    return model;
}

HGrModel FrameModelNineSlice(const FrameRectF* rect, const FrameBordersF& borders, const wchar_t* artFilename,
                             const Coord2u& artDims, unsigned texOp, unsigned flags) {
    HGrMaterial material = FrameArtGetMaterial(artFilename, texOp, flags | FRAME_ART_MODEL_FLAGS);
    if (!material)
        return nullptr;
    float xs[4], us[4], ys[4], ts[4];
    SliceAxis(rect->x0, rect->x1, borders.left, borders.right, artDims.x, xs, us);
    // The vertical axis is sliced from the bottom, hence the bottom border as the low one; the
    // vertex loop turns the result over with 1 - ts.
    SliceAxis(rect->y0, rect->y1, borders.bottom, borders.top, artDims.y, ys, ts);
    // Rows from the bottom up; the art's bottom is v = 1.
    Vertex vertices[16];
    for (unsigned row = 0; row < 4; ++row)
        for (unsigned col = 0; col < 4; ++col)
            vertices[row * 4 + col] = {xs[col], ys[row], 0.0f, us[col], 1.0f - ts[row]};
    uint16_t indices[54];
    unsigned n = 0;
    // Nine cells of two triangles share the 16 vertices and fill the 54 indices. The centre cell,
    // row 1 and column 1, has bl 5, br 6, tl 9 and tr 10 and writes 5, 9, 6, 6, 9, 10.
    for (unsigned row = 0; row < 3; ++row) {
        for (unsigned col = 0; col < 3; ++col) {
            uint16_t bl = (uint16_t)(row * 4 + col), br = (uint16_t)(bl + 1);
            uint16_t tl = (uint16_t)(bl + 4), tr = (uint16_t)(bl + 5);
            const uint16_t quad[6] = {bl, tl, br, br, tl, tr};
            for (uint16_t index : quad)
                indices[n++] = index;
        }
    }
    HGrModel model = ModelFromGeometry(16, vertices, 54, indices, material);
    HandleClose(material);
    return model;
}

HGrModel FrameModelOutline(const FrameRectF* rect, uint32_t color, uint32_t pattern) {
    // Every row of the stipple is the pattern: texel i lit when bit i is.
    uint32_t texels[OUTLINE_SIZE * OUTLINE_SIZE];
    // Unlit texels are 0, alpha included. A pattern of 0x0000FFFF lights texels 0 to 15 and leaves
    // 16 to 31 clear.
    for (unsigned i = 0; i < OUTLINE_SIZE; ++i)
        texels[i] = (pattern >> i & 1) ? color : 0;
    for (unsigned row = 1; row < OUTLINE_SIZE; ++row)
        memcpy(&texels[row * OUTLINE_SIZE], texels, OUTLINE_SIZE * sizeof(uint32_t));
    void* bits = texels;
    HGrTexture texture = GrTextureCreate(&bits, GR_FORMAT_ARGB_8888, {OUTLINE_SIZE, OUTLINE_SIZE}, 1,
                                         FRAME_ART_TEXTURE_FLAGS);
    if (!texture) {
        LogMsg(LOG_SEVERITY_WARNING, "Frame outline: cannot create the stipple texture");
        return nullptr;
    }
    unsigned texOp = OUTLINE_TEX_OP;
    uint32_t texFlags = OUTLINE_TEX_FLAGS;
    HGrMaterial material = GrMaterialCreate(1, &texture, &texOp, &texFlags, nullptr, nullptr, ART_MATERIAL_FLAGS, 0);
    // The material holds the texture from here on; closing before the null test covers the failure
    // path too.
    HandleClose(texture);
    if (!material) {
        LogMsg(LOG_SEVERITY_WARNING, "Frame outline: cannot create the material");
        return nullptr;
    }
    float x0 = rect->x0, y0 = rect->y0, x1 = rect->x1, y1 = rect->y1;
    // One pass over the texture covers 32 units, so an edge of 100 units ends at 3.125 and the
    // dashes keep their length whatever the size of the rectangle.
    float uw = (x1 - x0) / OUTLINE_SIZE, uh = (y1 - y0) / OUTLINE_SIZE;
    // Corners are not shared between edges, because u has to start at 0 and run along each edge
    // separately.
    Vertex vertices[8] = {
        {x0, y0, 0.0f, 0.0f, 0.0f}, {x1, y0, 0.0f, uw, 0.0f},   // bottom
        {x0, y1, 0.0f, 0.0f, 0.0f}, {x1, y1, 0.0f, uw, 0.0f},   // top
        {x0, y0, 0.0f, 0.0f, 0.0f}, {x0, y1, 0.0f, uh, 0.0f},   // left
        {x1, y0, 0.0f, 0.0f, 0.0f}, {x1, y1, 0.0f, uh, 0.0f},   // right
    };
    // Repeating the last index makes a triangle with no area, which the wireframe flag draws as a
    // single edge.
    uint16_t indices[12] = {0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 7};
    HGrModel model = ModelFromGeometry(8, vertices, 12, indices, material);
    HandleClose(material);
    return model;
}

// ---- content drawing calls ----

void FrameAddContentModel(unsigned frameId, const FrameRectF* rect, HFrameImageList imageList,
                          unsigned imageIndex, unsigned layer, HGrModel* out) {
    // Cleared before the checks, so an early return leaves the caller with null and not an old
    // handle.
    if (out)
        *out = nullptr;
    Frame* frame = DrawTarget(frameId, rect, layer);
    if (!frame)
        return;
    FramePointF texDims = {0, 0}, texPos = {0, 0};
    HGrMaterial material = FrameImageListGetImage(imageList, imageIndex, &texDims, &texPos);
    if (!material) {
        AssertFail("material", __FILE__, __LINE__);
        return;
    }
    FrameRectF snapped = *rect;
    FrameSnapRectToPixel(&snapped);
    const float pos[2] = {texPos.x, texPos.y}, end[2] = {texPos.x + texDims.x, texPos.y + texDims.y};
    HGrModel model = FrameModelQuad(&snapped, pos, end, material);
    // The image list handed out a reference for this call; the model has its own by now.
    HandleClose(material);
    AddToLayer(frame, model, layer, out);
}

void FrameSetContentModel(unsigned frameId, const FrameRectF* rect, HGrMaterial material,
                          const FramePointF* texSize, const FramePointF* texPos, unsigned layer, HGrModel* out) {
    if (out)
        *out = nullptr;
    Frame* frame = DrawTarget(frameId, rect, layer);
    if (!frame)
        return;
    if (!material || !texSize || !texPos) {
        AssertFail(!material ? "material" : !texSize ? "texDims" : "texPos", __FILE__, __LINE__);
        return;
    }
    FrameRectF snapped = *rect;
    FrameSnapRectToPixel(&snapped);
    const float pos[2] = {texPos->x, texPos->y}, end[2] = {texPos->x + texSize->x, texPos->y + texSize->y};
    // The caller's material is not closed here, unlike in the calls that fetch one themselves.
    AddToLayer(frame, FrameModelQuad(&snapped, pos, end, material), layer, out);
}

void FrameSetContentArt(unsigned frameId, const FrameRectF* rect, const wchar_t* artFilename,
                        const Coord2u& artDims, const FramePointF& srcPos, const FramePointF& srcSize,
                        unsigned texOp, unsigned flags, unsigned layer, HGrModel* out) {
    if (out)
        *out = nullptr;
    Frame* frame = DrawTarget(frameId, rect, layer);
    if (!frame || !CheckArt(artFilename, artDims))
        return;
    // Tested on the rectangle as given, before snapping. An empty or reversed one is a normal case
    // and returns without an assertion.
    if (rect->x0 >= rect->x1 || rect->y0 >= rect->y1)
        return;
    FrameRectF snapped = *rect;
    FrameSnapRectToPixel(&snapped);
    HGrModel model = FrameModelArt(&snapped, artFilename, artDims, srcPos, srcSize, texOp, flags);
    if (!model) {
        AssertFail("grModel", __FILE__, __LINE__);
        return;
    }
    AddToLayer(frame, model, layer, out);
}

void FrameSetContentArtRect(unsigned frameId, const FrameRectF* rect, const FrameBordersF& borders,
                            const wchar_t* artFilename, const Coord2u& artDims, unsigned texOp, unsigned flags,
                            unsigned layer, HGrModel* out) {
    if (out)
        *out = nullptr;
    Frame* frame = DrawTarget(frameId, rect, layer);
    if (!frame || !CheckArt(artFilename, artDims))
        return;
    FrameRectF snapped = *rect;
    FrameSnapRectToPixel(&snapped);
    // There is no test for an empty rectangle on this path; SliceAxis copes with short and
    // reversed axes, and AddToLayer ignores a failed build.
    AddToLayer(frame, FrameModelNineSlice(&snapped, borders, artFilename, artDims, texOp, flags), layer, out);
}

void FrameAddContentArt(unsigned frameId, const FrameRectF* rect, const wchar_t* artFilename,
                        const Coord2u& artDims, unsigned texOp, unsigned flags, unsigned layer, HGrModel* out) {
    // Art of 64 by 32 gets side borders of about 21.33 and top and bottom borders of about 10.67.
    // The order is left, bottom, right, top.
    FrameBordersF borders = {artDims.x / 3.0f, artDims.y / 3.0f, artDims.x / 3.0f, artDims.y / 3.0f};
    FrameSetContentArtRect(frameId, rect, borders, artFilename, artDims, texOp, flags, layer, out);
}

void FrameAddContentModelEx(const FrameOutlineRecord* record) {
    if (!record) {
        AssertFail("record", __FILE__, __LINE__);
        return;
    }
    // Done before the frame id is checked, so a record without a frame still gets its out handle
    // cleared.
    if (record->out)
        *record->out = nullptr;
    if (!record->frameId) {
        AssertFail("frame", __FILE__, __LINE__);
        return;
    }
    Frame* frame = DrawTarget(record->frameId, record->rect, record->layer);
    if (!frame)
        return;
    FrameRectF snapped = *record->rect;
    FrameSnapRectToPixel(&snapped);
    AddToLayer(frame, FrameModelOutline(&snapped, record->color, record->pattern), record->layer, record->out);
}
