// Frame art models and the content drawing calls: the geometry and texture
// coordinates the builders give (art quads inset by half a texel, nine-slices
// and their crossing rule, dashed outlines and their stipple), the art
// cache, and how the drawing calls hand models to the content layers.
#include <math.h>
#include <functional>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grid.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtexint.h"
#include "framegrtest.h"
#include "tests/support/testsupport.h"

namespace {

// A flat copy of one submodel's vertex and index data. The accessors take a vertex number and
// stride over five floats, so vertex 2 has its u at v[13]; z is stored but has no accessor.
struct ModelGeometry {
    std::vector<float> v;            // x, y, z, u, v per vertex
    std::vector<uint16_t> indices;
    unsigned fvf = 0;
    unsigned Count() const { return (unsigned)v.size() / 5; }
    float X(unsigned i) const { return v[i * 5]; }
    float Y(unsigned i) const { return v[i * 5 + 1]; }
    float U(unsigned i) const { return v[i * 5 + 3]; }
    float V(unsigned i) const { return v[i * 5 + 4]; }
};

// Copies the first submodel's vertices and indices out of its geoset, so the result does not
// depend on the model staying open. The five-float stride is assumed, not derived from the fvf, so
// a model with a different vertex layout would be misread here. count is filled twice, first with
// vertices and then with indices, so each assign must come before the next query.
ModelGeometry Geometry(HGrModel model) {
    ModelGeometry g;
    GrModel* object = IGrModelResolve(model);
    unsigned count = 0, used = 0;
    const void* data = nullptr;
    IGrGeosetGetVertexData(object->m_submodel[0].geosetId, &count, &data, &g.fvf);
    const float* f = static_cast<const float*>(data);
    g.v.assign(f, f + count * 5);
    const uint16_t* indices = nullptr;
    IGrGeosetGetIndexData(object->m_submodel[0].geosetId, &count, &indices, &used);
    g.indices.assign(indices, indices + count);
    return g;
}

// Texture ids of a model's material, in layer order.
std::vector<unsigned> TextureIds(HGrModel model) {
    // The material leads to a texture set id, and the set leads to the texture ids. The other
    // outputs are only there to satisfy the call. The ids are copied, so two models can be
    // compared later, even after the art cache has been flushed.
    unsigned shaderId = 0, textureSetId = 0, sortOrder = 0;
    uint32_t shaderFlags = 0, materialFlags = 0;
    IGrMaterialGetInfo(IGrModelResolve(model)->m_submodel[0].material, &shaderId, &shaderFlags, &textureSetId,
                       &materialFlags, &sortOrder);
    unsigned count = 0;
    const unsigned* ids = nullptr;
    GrDdiMaterialGetTextures(textureSetId, &count, &ids);
    return std::vector<unsigned>(ids, ids + count);
}

// Tolerance for texture coordinates. Half a texel of a 64-texel texture is about 0.0078, so a
// missing or doubled inset is far outside it.
const float EPS = 1e-5f;

}  // namespace

class FrameModelTest : public FrameGrTest {
protected:
    // Closes the test's own handles first, then empties the art cache so that the next test starts
    // counting entries from zero, and leaves the base fixture's teardown for last.
    void TearDown() override {
        for (HGrModel model : m_models)
            HandleClose(model);
        m_models.clear();
        FrameFlushArtCache();
        FrameGrTest::TearDown();
    }
    // Takes over the handle until TearDown. A null model is recorded as a failure but still
    // returned, because a gtest ASSERT cannot be used in a function that returns a value; the
    // caller needs its own ASSERT before it resolves the model.
    HGrModel Keep(HGrModel model) {
        EXPECT_NE(nullptr, model);
        if (model)
            m_models.push_back(model);
        return model;
    }
    std::vector<HGrModel> m_models;
};

TEST_F(FrameModelTest, ArtQuadIsInsetByHalfATexelAndTagged) {
    FrameRectF rect = {10, 20, 26, 36};
    HGrModel model = Keep(FrameModelArt(&rect, L"art\\icons.bmp", {128, 64}, {32, 0}, {16, 16}, 7, 0));
    ASSERT_NE(nullptr, model);
    GrModel* object = IGrModelResolve(model);
    EXPECT_EQ((unsigned)FRAME_MODEL_TAG, object->m_userValue);
    EXPECT_EQ(6u, object->m_flags);
    EXPECT_EQ(1u, object->m_submodel.Count());
    ModelGeometry g = Geometry(model);
    EXPECT_EQ(0x101u, g.fvf);
    ASSERT_EQ(4u, g.Count());
    // The two triangles share the diagonal from vertex 1 to vertex 2 and both run clockwise with y
    // pointing up. The nine-slice test checks its winding against this same direction.
    EXPECT_EQ((std::vector<uint16_t>{0, 2, 1, 1, 2, 3}), g.indices);
    // Bottom-left, bottom-right, top-left, top-right; the top takes the
    // smaller v.
    const float uL = 32.5f / 128, uR = 47.5f / 128, vT = 0.5f / 64, vB = 15.5f / 64;
    // Each row is x, y, u, v. The art cell spans texels 32 to 48 of 128 across and 0 to 16 of 64
    // down, and each side moves in by half a texel: u runs from 32.5/128 to 47.5/128, v from
    // 0.5/64 to 15.5/64.
    const float expect[4][4] = {{10, 20, uL, vB}, {26, 20, uR, vB}, {10, 36, uL, vT}, {26, 36, uR, vT}};
    for (unsigned i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(expect[i][0], g.X(i)) << i;
        EXPECT_FLOAT_EQ(expect[i][1], g.Y(i)) << i;
        EXPECT_NEAR(expect[i][2], g.U(i), EPS) << i;
        EXPECT_NEAR(expect[i][3], g.V(i), EPS) << i;
    }
}

TEST_F(FrameModelTest, NineSliceEdgesAndTheCrossingRule) {
    // b is the border width in units and texels, h half a texel of the 64-texel art. An uncrossed
    // inner edge maps b/64 into the range h to 1 - h: 0.3333 * 0.9844 + 0.0078 is about 0.3359. A
    // crossed edge skips that mapping and takes the plain 15/64 = 0.2344, where the mapping would
    // have given about 0.2385.
    const float b = 21.33f, h = 0.5f / 64;
    struct Case {
        const char* name;
        FrameRectF rect;
        float xs[4];
        float us[4];
    } cases[] = {
        // Wide enough: corners at one unit per texel.
        {"wide", {0, 0, 100, 100}, {0, b, 100 - b, 100}, {h, (b / 64) * (1 - 2 * h) + h, (1 - b / 64) * (1 - 2 * h) + h, 1 - h}},
        // 30 units: the inner edges cross and meet at the middle; the left
        // half shows the left 15 texels.
        {"crossed", {0, 0, 30, 100}, {0, 15, 15, 30}, {h, 15.0f / 64, 1 - 15.0f / 64, 1 - h}},
        // Mirrored (x1 < x0): the borders go the other way.
        {"mirrored", {100, 0, 0, 100}, {100, 100 - b, b, 0}, {h, (b / 64) * (1 - 2 * h) + h, (1 - b / 64) * (1 - 2 * h) + h, 1 - h}},
        {"mirrored crossed", {30, 0, 0, 100}, {30, 15, 15, 0}, {h, 15.0f / 64, 1 - 15.0f / 64, 1 - h}},
    };
    for (const Case& k : cases) {
        HGrModel model = Keep(FrameModelNineSlice(&k.rect, {b, b, b, b}, L"art\\panel.bmp", {64, 64}, 7, 0));
        ASSERT_NE(nullptr, model) << k.name;
        ModelGeometry g = Geometry(model);
        // A grid of four by four vertices, stored row by row from the bottom, makes nine quads of
        // six indices each. Vertices 0 to 3 are therefore the columns, and vertices 0, 4, 8 and 12
        // start the rows.
        ASSERT_EQ(16u, g.Count()) << k.name;
        ASSERT_EQ(54u, g.indices.size()) << k.name;
        for (unsigned col = 0; col < 4; ++col) {
            EXPECT_NEAR(k.xs[col], g.X(col), 1e-3f) << k.name << " column " << col;
            EXPECT_NEAR(k.us[col], g.U(col), EPS) << k.name << " column " << col;
        }
        // Rows from the bottom: the bottom row samples near v = 1.
        EXPECT_NEAR(1 - h, g.V(0), EPS) << k.name;
        EXPECT_NEAR(h, g.V(12), EPS) << k.name;
        // Every case is 100 units high, so the rows never cross and this inner edge stays at b.
        // Its v is one minus the column formula, about 0.6641, because v falls as y rises.
        EXPECT_NEAR(b, g.Y(4), 1e-3f) << k.name;
        EXPECT_NEAR(1 - ((b / 64) * (1 - 2 * h) + h), g.V(4), EPS) << k.name;
        // Every triangle of the nine quads is wound like the plain quad's.
        for (unsigned t = 0; t < 18; ++t) {
            unsigned a = g.indices[t * 3], c = g.indices[t * 3 + 1], d = g.indices[t * 3 + 2];
            float cross = (g.X(c) - g.X(a)) * (g.Y(d) - g.Y(a)) - (g.Y(c) - g.Y(a)) * (g.X(d) - g.X(a));
            bool mirrored = k.rect.x1 < k.rect.x0;
            // In the crossed cases both inner columns lie at x = 15, so the middle quads have no
            // area and no winding to check. Elsewhere a plain rectangle gives a negative cross
            // product, and mirroring x turns it positive.
            if (cross != 0) {
                EXPECT_EQ(mirrored, cross > 0) << k.name << " triangle " << t;
            }
        }
    }
}

TEST_F(FrameModelTest, OutlineEdgesAndStipple) {
    FrameRectF rect = {10, 20, 74, 52};
    HGrModel model = Keep(FrameModelOutline(&rect, 0xFF00FF00u, 0xF0F0F0F0u));
    ASSERT_NE(nullptr, model);
    ModelGeometry g = Geometry(model);
    ASSERT_EQ(8u, g.Count());
    // Each edge is a triangle with its second corner repeated, so it has no area. The edges share
    // no vertices because a corner needs a different u on each: (74, 20) ends the bottom edge at u
    // = 2 and starts the right edge at u = 0.
    EXPECT_EQ((std::vector<uint16_t>{0, 1, 1, 2, 3, 3, 4, 5, 5, 6, 7, 7}), g.indices);
    // Bottom, top, left, right: u runs from the first corner, one period
    // per 32 units.
    const float expect[8][3] = {{10, 20, 0}, {74, 20, 2}, {10, 52, 0}, {74, 52, 2},
                                {10, 20, 0}, {10, 52, 1}, {74, 20, 0}, {74, 52, 1}};
    for (unsigned i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(expect[i][0], g.X(i)) << i;
        EXPECT_FLOAT_EQ(expect[i][1], g.Y(i)) << i;
        EXPECT_FLOAT_EQ(expect[i][2], g.U(i)) << i;
        EXPECT_FLOAT_EQ(0.0f, g.V(i)) << i;
    }
    // The stipple: every row is the pattern, bit i lighting texel i.
    std::vector<unsigned> ids = TextureIds(model);
    ASSERT_EQ(1u, ids.size());
    auto* data = static_cast<CIGrTexture2dData*>(GrIdLookup(DDI_TYPE_TEXTURE, ids[0]));
    ASSERT_NE(nullptr, data);
    ASSERT_EQ(32u, data->m_dims.x);
    ASSERT_EQ(32u, data->m_dims.y);
    const uint32_t* texels = static_cast<const uint32_t*>(data->m_bits[0]);
    // In 0xF0F0F0F0 the upper four bits of every byte are set, so bit i is set exactly when i & 4
    // is nonzero: texels 0 to 3 are zero, 4 to 7 carry the colour, and so on. Three sample rows
    // stand for all 32.
    for (unsigned row : {0u, 17u, 31u})
        for (unsigned i = 0; i < 32; ++i)
            EXPECT_EQ((i & 4) ? 0xFF00FF00u : 0u, texels[row * 32 + i]) << row << ", " << i;
}

TEST_F(FrameModelTest, AnArtFileIsLoadedOnceAndFlushedAsAWhole) {
    FrameRectF rect = {0, 0, 16, 16};
    HGrModel a = Keep(FrameModelArt(&rect, L"Art\\Button.bmp", {64, 64}, {0, 0}, {16, 16}, 7, 0));
    HGrModel b = Keep(FrameModelNineSlice(&rect, {4, 4, 4, 4}, L"art\\button.BMP", {64, 64}, 7, 0));
    HGrModel c = Keep(FrameModelArt(&rect, L"art\\other.bmp", {64, 64}, {0, 0}, {16, 16}, 7, 0));
    ASSERT_TRUE(a && b && c);
    // The first two paths differ only in letter case and go through different builders, yet share
    // one entry; other.bmp is the second.
    EXPECT_EQ(2u, FrameArtCacheCount());
    EXPECT_EQ(TextureIds(a), TextureIds(b));
    EXPECT_NE(TextureIds(a), TextureIds(c));
    FrameFlushArtCache();
    EXPECT_EQ(0u, FrameArtCacheCount());
    // The models keep their textures; the next use loads the file again.
    EXPECT_EQ(1u, TextureIds(a).size());
    HGrModel d = Keep(FrameModelArt(&rect, L"art\\button.bmp", {64, 64}, {0, 0}, {16, 16}, 7, 0));
    ASSERT_NE(nullptr, d);
    // Only the file asked for again comes back into the cache. The flushed entry for other.bmp
    // stays out although model c is still open.
    EXPECT_EQ(1u, FrameArtCacheCount());
}

TEST_F(FrameModelTest, DrawingCallsSnapAndHandTheModelToTheLayer) {
    HGrModel returned = nullptr;
    unsigned a = Make("A");
    SetRect(a, {0, 0, 200, 200});
    Script("A")->handler = [&](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t, int*) {
        if (hdr->msgId != FRAME_MSG_CONTENT)
            return false;
        const FrameContentRecord* rec = reinterpret_cast<const FrameContentRecord*>(param1);
        // The update names the layers to rebuild as bits, and drawing is only accepted for those.
        // All the calls below draw on layer 1, so they wait for bit 1.
        if (rec->layerMask & 1u << 1) {
            FrameRectF r = {10.3f, 10.0f, 50.0f, 30.6f};
            FrameSetContentArt(hdr->frameId, &r, L"art\\icons.bmp", {128, 64}, {0, 0}, {16, 16}, 7, 0, 1, &returned);
            FrameRectF empty = {40, 10, 40, 30};
            // Starts as a non-null dummy, so the check proves that the call itself writes null for
            // a rectangle of zero width.
            HGrModel none = reinterpret_cast<HGrModel>(1);
            FrameSetContentArt(hdr->frameId, &empty, L"art\\icons.bmp", {128, 64}, {0, 0}, {16, 16}, 7, 0, 1, &none);
            EXPECT_EQ(nullptr, none);
            FrameRectF wide = {0, 0, 100, 100};
            FrameAddContentArt(hdr->frameId, &wide, L"art\\panel.bmp", {64, 64}, 7, 0, 1, nullptr);
            FrameOutlineRecord outline = {hdr->frameId, &r, 0xFFFFFFFFu, 0xFFFFFFFFu, 1, nullptr};
            FrameAddContentModelEx(&outline);
            // A quad with the caller's material: the caller still closes its handle.
            uint32_t white = 0xFFFFFFFFu;
            HGrMaterial material = GrMaterialCreateSolidEx(&white, 0x3E0, 0);
            // Size and position are given directly in texture coordinates and used without an
            // inset: u runs from 0.5 to 0.5 + 0.25 and v from 0.25 to 0.25 + 0.5.
            FramePointF texSize = {0.25f, 0.5f}, texPos = {0.5f, 0.25f};
            FrameSetContentModel(hdr->frameId, &r, material, &texSize, &texPos, 1, nullptr);
            HandleClose(material);
        }
        return true;
    };
    // Runs the handler above before returning, so the layer and the returned handle can be
    // examined from here on.
    FrameContentUpdate(0.0f);
    Frame* frame = FrameGetRecord(a);
    // The art quad, the nine-slice, the outline and the material quad, in call order; the empty
    // rectangle added nothing. The indices used below depend on this order.
    ASSERT_EQ(4u, frame->m_content.m_models[1].Count());
    ModelGeometry q = Geometry(frame->m_content.m_models[1][3]);
    EXPECT_FLOAT_EQ(0.5f, q.U(2));
    EXPECT_FLOAT_EQ(0.25f, q.V(2));
    EXPECT_FLOAT_EQ(0.75f, q.U(1));
    EXPECT_FLOAT_EQ(0.75f, q.V(1));
    // The layer holds a handle of its own to the caller's model; the caller
    // owns a reference besides the layer's.
    ASSERT_NE(nullptr, returned);
    ASSERT_EQ(IGrModelResolve(returned), IGrModelResolve(frame->m_content.m_models[1][0]));
    EXPECT_EQ(2, IGrModelResolve(returned)->m_refCount);
    // No output pointer was passed for this model, so the layer holds the only reference.
    EXPECT_EQ(1, IGrModelResolve(frame->m_content.m_models[1][1])->m_refCount);
    // Snapped up to the pixel grid (step 1 at 1024 x 768).
    ModelGeometry g = Geometry(returned);
    // 10.3 becomes 11 and 30.6 becomes 31, while 10.0 is already on the grid and stays.
    EXPECT_FLOAT_EQ(11.0f, g.X(0));
    EXPECT_FLOAT_EQ(10.0f, g.Y(0));
    EXPECT_FLOAT_EQ(31.0f, g.Y(3));
    // A third of the art on each side.
    ModelGeometry n = Geometry(frame->m_content.m_models[1][1]);
    EXPECT_NEAR(64.0f / 3, n.X(1), 1e-3f);
    EXPECT_NEAR(100.0f - 64.0f / 3, n.X(2), 1e-3f);
    // This handle never went through Keep, so TearDown would not close it.
    HandleClose(returned);

    // Outside a rebuild of the layer nothing is added.
    AssertCapture capture;
    FrameRectF r = {0, 0, 10, 10};
    HGrModel out = nullptr;
    FrameSetContentArt(a, &r, L"art\\icons.bmp", {128, 64}, {0, 0}, {16, 16}, 7, 0, 1, &out);
    EXPECT_EQ(nullptr, out);
    EXPECT_TRUE(capture.saw("s_layerInvalid & 1 << layer"));
    EXPECT_EQ(4u, frame->m_content.m_models[1].Count());
}

TEST_F(FrameModelTest, DrawingCallArgumentsAreChecked) {
    unsigned a = Make("A");
    FrameRectF r = {0, 0, 10, 10};
    struct Case {
        // Text of the failed assertion that the call must raise. Each call breaks the one rule
        // named here, such as a width of 48, which is not a power of two.
        const char* expression;
        std::function<void(HGrModel*)> call;
    } cases[] = {
        {"frameId", [&](HGrModel* out) { FrameSetContentArt(0, &r, L"a.bmp", {64, 64}, {0, 0}, {1, 1}, 7, 0, 1, out); }},
        {"layer < FRAME_CONTENT_LAYERS", [&](HGrModel* out) { FrameSetContentArt(a, &r, L"a.bmp", {64, 64}, {0, 0}, {1, 1}, 7, 0, 10, out); }},
        {"MathIsPow2(artDims.x)", [&](HGrModel* out) { FrameSetContentArt(a, &r, L"a.bmp", {48, 32}, {0, 0}, {1, 1}, 7, 0, 1, out); }},
        {"MathIsPow2(artDims.y)", [&](HGrModel* out) { FrameAddContentArt(a, &r, L"a.bmp", {64, 24}, 7, 0, 1, out); }},
        {"artDims.x >= artDims.y", [&](HGrModel* out) { FrameSetContentArtRect(a, &r, {1, 1, 1, 1}, L"a.bmp", {32, 64}, 7, 0, 1, out); }},
        {"artFilename", [&](HGrModel* out) { FrameSetContentArt(a, &r, nullptr, {64, 64}, {0, 0}, {1, 1}, 7, 0, 1, out); }},
        {"frame", [&](HGrModel* out) { FrameOutlineRecord rec = {0, &r, 0, 0, 1, out}; FrameAddContentModelEx(&rec); }},
    };
    for (const Case& k : cases) {
        // A new capture for each case, so an assertion raised by an earlier call cannot satisfy
        // this one.
        AssertCapture capture;
        // The dummy value shows that a refused call still clears the caller's output instead of
        // leaving it untouched.
        HGrModel out = reinterpret_cast<HGrModel>(1);
        k.call(&out);
        EXPECT_TRUE(capture.saw(k.expression)) << k.expression;
        EXPECT_EQ(nullptr, out) << k.expression;
    }
    // The refusals come before any art is loaded, so not even the calls with a usable file name
    // leave a cache entry.
    EXPECT_EQ(0u, FrameArtCacheCount());
}
