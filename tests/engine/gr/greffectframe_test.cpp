// The four effects in one frame on the real device: a particle cloud, a
// lightning bolt, a streak and a cloth, each on a model of its own, drawn
// through GrDeviceRenderModels into a cleared frame that is read back.
// Every effect must change some pixels, and no pixel may change outside the
// screen rectangle of the vertices the effects write.  The frame is kept as
// "gr_effects.bmp" in the build folder for a person to look at.
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <string>
#include <vector>

#include "engine/gr/grcloth.h"
#include "engine/gr/grcloud.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grlightning.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grstage.h"
#include "engine/gr/grstreak.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "support/testbmp.h"
#include "tests/engine/gr/dx9/dx9proxytest.h"

namespace {

// Places four effects in separate parts of the view, works out on the CPU where each may draw, and
// holds the rendered pixels against that. SetUp opens the device and sets the camera, Wear turns a
// geometry into a model, and ScreenRect projects the geometry's vertices with the same camera. The
// current world transform is shared state, so it is set to the identity again before a model
// stores it. The effects must not advance between ScreenRect and the draw, or the rectangles would
// describe an older shape.
const unsigned WIDTH = 320, HEIGHT = 240;
// A pixel counts as drawn when its RGB differs from this, so an effect pixel of exactly this
// colour would pass for background.
const uint32_t CLEAR = 0xFF102040;

// Both ends belong to the rectangle, so two that share a single column overlap: x1 = 10 meets x0 =
// 10 but not x0 = 11.
struct PixelRect {
    int x0, y0, x1, y1;                         // inclusive
    bool Contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    bool Overlaps(const PixelRect& o) const { return x0 <= o.x1 && o.x0 <= x1 && y0 <= o.y1 && o.y0 <= y1; }
};

class GrEffectFrame : public Dx9ProxyDeviceTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        // The device must have the size that ScreenRect maps to and the read-back expects.
        OpenDevice(WIDTH, HEIGHT);
        for (unsigned t = 0; t < GR_TRANSFORMS; ++t)
            GrTransformLoadIdentity(t);
        GrTransformSetPerspective(GR_TRANSFORM_PROJECTION, 3.14159265f / 3, 100.0f, (float)WIDTH / HEIGHT,
                                  GR_PERSPECTIVE_VERTICAL);
        MathVec3 eye = {0, 0, -20}, target = {0, 0, 0}, up = {0, 1, 0};
        GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
        HGrTexture none = nullptr;
        unsigned op = GR_TEXOP_LOAD;
        m_material = GrMaterialCreate(1, &none, &op, nullptr, nullptr, nullptr, 0, 1);
    }
    void TearDown() override {
        // Models go first, then the effects and the material they were built from, the reverse of
        // the order of creation. The device is left to the base class at the end.
        for (HGrModel m : m_models)
            HandleClose(m);
        for (void* h : m_effects)
            HandleClose(h);
        if (m_material)
            HandleClose(m_material);
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        Dx9ProxyDeviceTest::TearDown();
    }
    // A model of one submodel, placed at the identity and bound to the camera.
    HGrModel Wear(const void* geometry) {
        HGrModel m = GrModelCreate(1, &geometry, &m_material, nullptr, nullptr);
        EXPECT_TRUE(m);
        if (!m)
            return nullptr;
        m_models.push_back(m);
        // The cloud's setup leaves a translation in the world transform. Without this reset the
        // model would store it and move the cloud, whose emitter is already placed, a second time.
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        GrModelBindTransform(m);
        GrModel* ptr = IGrModelResolve(m);
        // A model may count several world slots; each one is given the identity.
        for (unsigned w = 0; w < IGrCombinerGetWorldCount(&ptr->m_combiner); ++w)
            GrModelStoreWorldTransform(m, w);
        return m;
    }
    // The screen rectangle of what the geometry writes now, a pixel wider
    // on each side for the rasteriser's rounding.
    PixelRect ScreenRect(const void* handle) {
        GrGeometry* g = IGrGeometryResolve(handle);
        GrFrustum* frustum = GrTransformGetSnapshot();
        unsigned fvf = g->GetVertexFvf(), stride = GrFvfGetVertexSize(fvf);
        std::vector<uint8_t> vertices((size_t)g->GetVertexCount() * stride);
        std::vector<uint16_t> indices(g->GetIndexCount());
        GrMatrix world;
        // The same world matrix as the models get from Wear. Being the identity, it also makes
        // model and world positions equal, so the result does not hang on what pretransformed
        // reports.
        GrMatrixIdentity(&world);
        unsigned pretransformed = 0;
        g->OutputVertices(g->GetVertexCount(), vertices.data(), fvf, (unsigned)indices.size(), indices.data(), &world,
                          GrTransformSnapshotGetView(frustum), &pretransformed, 0);
        // Starts inside out, so the first vertex sets all four sides. With no vertices it would
        // stay that way and contain no pixel.
        PixelRect r = {1 << 30, 1 << 30, -(1 << 30), -(1 << 30)};
        const float(*p)[4] = frustum->m_projection.m;
        for (unsigned i = 0; i < g->GetVertexCount(); ++i) {
            MathVec3 v, e;
            // Relies on the position being the first three floats of the vertex, whatever else the
            // format holds.
            memcpy(&v, vertices.data() + (size_t)i * stride, sizeof(v));
            GrMatrixTransformPoint(&e, &frustum->m_view, &v);
            // Row 2 of the projection gives the divisor for x and y. The division presumes a
            // vertex in front of the eye, as the effects near z = 0 are.
            float w = p[2][0] * e.x + p[2][1] * e.y + p[2][2] * e.z + p[2][3];
            float x = (p[0][0] * e.x + p[0][1] * e.y + p[0][2] * e.z + p[0][3]) / w;
            float y = (p[1][0] * e.x + p[1][1] * e.y + p[1][2] * e.z + p[1][3]) / w;
            // Maps -1..1 to pixels, with y turned over because screen rows run downwards. For
            // example, x = 0.5 and y = 0.5 give column 240 and row 60, which widen to 239..241 and
            // 59..61.
            float sx = (x + 1) * 0.5f * WIDTH, sy = (1 - y) * 0.5f * HEIGHT;
            r.x0 = std::min(r.x0, (int)floorf(sx) - 1);
            r.y0 = std::min(r.y0, (int)floorf(sy) - 1);
            r.x1 = std::max(r.x1, (int)ceilf(sx) + 1);
            r.y1 = std::max(r.y1, (int)ceilf(sy) + 1);
        }
        return r;
    }

    HGrMaterial m_material = nullptr;
    std::vector<HGrModel> m_models;
    // Untyped, because the four effects have different handle types and are only closed through
    // this list.
    std::vector<void*> m_effects;
};

TEST_F(GrEffectFrame, FourEffectsDrawInsideTheirRectangles) {
    ASSERT_TRUE(m_material);
    // A fixed seed repeats the random draws, so the shapes and their rectangles are the same from
    // run to run.
    srand(17);
    const MathVec3 zero = {0, 0, 0};
    const float none2[2] = {0, 0};

    // Upper left: a cloud of quads around (-7, 5, 0).
    const float life[2] = {10, 10}, ball[2] = {0, 1.5f}, mass[2] = {1, 1};
    HGrCloud cloud = GrCloudCreate(0, 0.8f, &zero.x, &zero.x, 0, life, 0, nullptr, GR_CLOUD_QUAD_GEOMETRY);
    ASSERT_TRUE(cloud);
    m_effects.push_back(cloud);
    ASSERT_EQ(GrCloudAddEmitter(cloud, GR_CLOUD_EMITTER_SPHERE, 0.05f, ball, &zero.x, none2, none2, none2, mass), 0u);
    MathVec3 cloudAt = {-7, 5, 0};
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, &cloudAt);
    // The emitter takes its place from the current world transform. The offset therefore lives in
    // the particles, and the model itself can stay at the identity.
    GrCloudSetEmitterTransform(cloud, 0);
    const unsigned on = 1;
    GrCloudAdvance(cloud, 0.5f, &zero.x, 1, &on);

    // Upper right: a bolt from (3, 3, 0) to (11, 8, 0).
    const float boltLife[2] = {10, 10};
    HGrLightning bolt = GrLightningCreate(0, boltLife, 0, 6, 0, 4, 0.4f, 0.6f, 0);
    ASSERT_TRUE(bolt);
    m_effects.push_back(bolt);
    MathVec3 from = {3, 3, 0}, to = {11, 8, 0};
    GrLightningAddSource(bolt, GR_LIGHTNING_END_SPHERE, 0.25f, none2, &from, 1);
    GrLightningAddTarget(bolt, GR_LIGHTNING_END_SPHERE, none2, &to);
    // Both ends are added before the one advance, so that a bolt has somewhere to start and to
    // finish.
    GrLightningAdvance(bolt, 0.3f, 1, 1);

    // Lower left: a streak dragged from x = -11 to -5 between y = -5 and -7
    // (edges in this order face the camera).
    HGrStreak streak = GrStreakCreate(0);
    ASSERT_TRUE(streak);
    m_effects.push_back(streak);
    ASSERT_EQ(GrStreakAddEmitter(streak, 1.0f, 0.1f, 1.0f, GR_STREAK_SOLID), 0u);
    // Nine positions 0.75 apart: step 0 is at x = -11 and step 8 at -11 + 6 = -5.
    for (unsigned step = 0; step <= 8; ++step) {
        MathVec3 a = {-11.0f + 0.75f * step, -5, 0}, b = {-11.0f + 0.75f * step, -7, 0};
        GrStreakMoveEmitter(streak, 0, 0.05f, &a, &zero, &b, &zero);
    }
    // Brought up to date after the last move and before Wear stores the model's transform, since
    // the model's bound follows the geometry's at that point.
    GrStreakUpdateBound(streak);

    // Lower right: a 4 x 4 cloth hung from its top row at y = -3.
    std::vector<float> cv;
    std::vector<uint16_t> ci, pairs;
    std::vector<float> rest;
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c)
            cv.insert(cv.end(), {4.0f + 1.5f * c, -3.0f - 1.5f * r, 0.0f, c / 3.0f, r / 3.0f});
    for (unsigned r = 0; r < 4; ++r)
        for (unsigned c = 0; c < 4; ++c) {
            // Vertices run row by row, so a + 1 is the neighbour to the right and a + 4 the one
            // below. The tests on c and r keep both inside the grid.
            uint16_t a = (uint16_t)(4 * r + c);
            if (c < 3)
                pairs.insert(pairs.end(), {a, (uint16_t)(a + 1)}), rest.push_back(1.5f);
            if (r < 3)
                pairs.insert(pairs.end(), {a, (uint16_t)(a + 4)}), rest.push_back(1.5f);
            // Two triangles per cell, sharing the diagonal from a + 1 to a + 4. The first cell
            // gives 0, 1, 4 and 1, 5, 4; nine cells make 54 indices.
            if (r < 3 && c < 3)
                ci.insert(ci.end(), {a, (uint16_t)(a + 1), (uint16_t)(a + 4), (uint16_t)(a + 1), (uint16_t)(a + 5),
                                     (uint16_t)(a + 4)});
        }
    HGrCloth cloth = GrClothCreate(1, 16, cv.data(), (unsigned)ci.size(), ci.data(), 4, nullptr, 1, nullptr, 0,
                                   nullptr, 0);
    ASSERT_TRUE(cloth);
    m_effects.push_back(cloth);
    // The count is of pairs, which is the number of rest lengths and half the number of indices in
    // pairs.
    ASSERT_TRUE(GrClothSetConstraints(cloth, 0, (unsigned)rest.size(), pairs.data(), rest.data()));

    // The cloth needs its model before it can advance, so the models are made first. Their order
    // matches names, handles and rects below.
    HGrModel models[4] = {Wear(cloud), Wear(bolt), Wear(streak), Wear(cloth)};
    const MathVec3 gravity = {0, -10, 0};
    for (unsigned step = 0; step < 4; ++step)
        GrClothAdvance(cloth, 1.0f / 30, 4, models[3], 0, &gravity, 1.0f);
    // Stored again, so that the model's bound follows the hanging cloth.
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    GrModelStoreWorldTransform(models[3], 0);

    const char* names[4] = {"cloud", "bolt", "streak", "cloth"};
    void* handles[4] = {cloud, bolt, streak, cloth};
    PixelRect rects[4];
    for (unsigned k = 0; k < 4; ++k) {
        GrGeometry* g = IGrGeometryResolve(handles[k]);
        // Checked before the projection, because an effect without vertices would have an
        // inside-out rectangle.
        ASSERT_GT(g->GetVertexCount(), 0u) << names[k];
        rects[k] = ScreenRect(handles[k]);
        EXPECT_GE(rects[k].x0, 0) << names[k];
        EXPECT_GE(rects[k].y0, 0) << names[k];
        EXPECT_LT(rects[k].x1, (int)WIDTH) << names[k];
        EXPECT_LT(rects[k].y1, (int)HEIGHT) << names[k];
        // Compares each pair once. As no two rectangles meet, a changed pixel can be credited to
        // one effect at most.
        for (unsigned j = 0; j < k; ++j)
            EXPECT_FALSE(rects[k].Overlaps(rects[j])) << names[k] << " " << names[j];
    }

    GrDeviceClear(m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &CLEAR);
    GrDeviceRenderModels(m_device, 4, models, 0);
    // The filler is not the clear colour, so pixels that the read-back failed to write would show
    // up as changed.
    std::vector<uint32_t> pixels(WIDTH * HEIGHT, 0xDEADBEEF);
    ASSERT_TRUE(GrDeviceReadPixels(m_device, GR_FORMAT_ARGB_8888, Coord2u{WIDTH, HEIGHT}, pixels.data()));
    ASSERT_TRUE(GrDeviceEndFrame(m_device));
    // Written before the pixels are judged, so that a failing frame can be looked at too. An empty
    // path skips the picture.
    std::string path = TestBmpPath("gr_effects.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, pixels.data(), WIDTH, HEIGHT)) << path;
    }

    unsigned changed[4] = {};
    unsigned outside = 0;
    for (unsigned y = 0; y < HEIGHT; ++y)
        for (unsigned x = 0; x < WIDTH; ++x) {
            if ((pixels[y * WIDTH + x] & 0xFFFFFF) == (CLEAR & 0xFFFFFF))
                continue;
            bool inside = false;
            for (unsigned k = 0; k < 4; ++k)
                if (rects[k].Contains((int)x, (int)y)) {
                    ++changed[k];
                    inside = true;
                }
            // Every stray pixel is counted, but only the first five are reported one by one, to
            // keep a badly wrong frame from flooding the log.
            if (!inside && ++outside <= 5)
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") changed outside every effect";
        }
    EXPECT_EQ(outside, 0u);
    for (unsigned k = 0; k < 4; ++k)
        EXPECT_GT(changed[k], 0u) << names[k] << " drew nothing";
}

}  // namespace
