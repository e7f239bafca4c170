// The path planes' outline display on the game window's real device: the U
// corridor's walls stand as red bands (MapPathToggleDisplay, drawn by
// MapRender as the game view draws the map), seen from above at a slant;
// the test lays the route from room A to room B in blue and a walk that
// slides along A's upper wall into its corner in green on the ground.  The
// picture is kept as "path.bmp" in the build folder.
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/frame/frame.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"
#include "engine/map/map.h"
#include "engine/map/mapquery.h"
#include "engine/map/terrain/terrain.h"
#include "tests/engine/map/path/pathfixture.h"
#include "tests/support/screentest.h"
#include "tests/support/testbmp.h"

namespace {

const unsigned PW = 320, PH = 240;
const uint32_t PATH_CLEAR = 0xFF404040u;

class MapPathScreen : public SceneWindowTest {
protected:
    MapPathScreen() : SceneWindowTest(PW, PH) {}
    void SetUp() override {
        SceneWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        TestPathLayer layer;
        layer.planes = {PathFixU()};
        ASSERT_NE(nullptr, m_map.Load(layer));
        // The picture shows the path layer only: no terrain chunk is built.
        TerrainSetUpdating(MapGetCurrent()->terrain, false);
    }
    void TearDown() override {
        for (HGrModel m : m_overlay)
            HandleClose(m);
        m_overlay.clear();
        MapClose();
        SceneWindowTest::TearDown();
    }
    // A flat ribbon 60 units wide along the points, just above the ground.
    void AddRibbon(const std::vector<MapPoint>& points, uint32_t colour) {
        struct V {
            float x, y, z;
        };
        std::vector<V> vertices;
        std::vector<uint16_t> indices;
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const MapPoint &a = points[i], &b = points[i + 1];
            const float dx = b.x - a.x, dy = b.y - a.y, len = sqrtf(dx * dx + dy * dy);
            if (len == 0.0f)
                continue;
            const float nx = -dy / len * 40.0f, ny = dx / len * 40.0f;
            const float za = -MapGetAltitude(&a, 0) - 5.0f, zb = -MapGetAltitude(&b, 0) - 5.0f;
            const uint16_t base = (uint16_t)vertices.size();
            vertices.push_back({a.x + nx, a.y + ny, za});
            vertices.push_back({a.x - nx, a.y - ny, za});
            vertices.push_back({b.x - nx, b.y - ny, zb});
            vertices.push_back({b.x + nx, b.y + ny, zb});
            for (uint16_t k : {0, 1, 2, 0, 2, 3})
                indices.push_back((uint16_t)(base + k));
        }
        HGrGeoset geoset = GrGeosetCreate((unsigned)vertices.size(), GR_FVF_POSITION, vertices.data(),
                                          (unsigned)indices.size(), indices.data(), 0);
        ASSERT_NE(nullptr, geoset);
        HGrMaterial material = GrMaterialCreateSolidEx(&colour, GR_MATERIAL_DISABLE_CULLING, 0);
        const void* geometry = geoset;
        HGrModel model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        ASSERT_NE(nullptr, model);
        GrTransformPush(GR_TRANSFORM_WORLD);
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        GrModelStoreWorldTransform(model, 0);
        GrTransformPop(GR_TRANSFORM_WORLD, 1);
        m_overlay.push_back(model);
        HandleClose(geoset);
        HandleCloseSafe(material);
    }
    void DrawScene() override {
        MapPathScreen* t = this;
        GrDeviceClear(t->m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &PATH_CLEAR);
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformSetPerspective(GR_TRANSFORM_PROJECTION, 1.2f, 30000.0f, (float)PW / PH, GR_PERSPECTIVE_VERTICAL);
        const MathVec3 eye = {0, -1800, -3000}, target = {0, 1100, 0}, up = {0, 0, -1};
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
        MathVec3 viewDir;
        MapUpdate(0.016f, &eye, &target, &up, &viewDir);
        TArray<HGrModel> models;
        for (HGrModel m : t->m_overlay)
            models.Add(m);
        bool clear = false;
        uint32_t colour = 0;
        MapRender(0.016f, &models, nullptr, &clear, &colour);
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    }
    // Pixels of a colour family in a column range of the picture.
    unsigned Count(char family, unsigned x0, unsigned x1) const {
        unsigned n = 0;
        for (unsigned y = 0; y < PH; ++y)
            for (unsigned x = x0; x < x1; ++x) {
                const uint32_t p = m_pixels[y * PW + x];
                const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
                const int c = family == 'r' ? r : family == 'g' ? g : b;
                const int o1 = family == 'r' ? g : r, o2 = family == 'b' ? g : b;
                n += c > 120 && c > 2 * o1 && c > 2 * o2;
            }
        return n;
    }

    PathMapFixture m_map;
    std::vector<HGrModel> m_overlay;
};

TEST_F(MapPathScreen, OutlineRouteAndWalk) {
    IPath* path = MapGetCurrent()->path;
    MapPathToggleDisplay(0xFFFF0000);
    ASSERT_NE(nullptr, path->debugModel);
    // The route from room A to room B and a walk sliding into A's corner.
    const MapPoint a = {-1500, 1800, 0}, b = {1500, 1800, 0};
    PathPoint out[8];
    unsigned count = 0;
    PathFind(path, &a, &b, 100000, 8, &count, out);
    ASSERT_EQ(3u, count);
    std::vector<MapPoint> route = {a};
    for (unsigned i = 0; i < count; ++i)
        route.push_back(out[i].point);
    AddRibbon(route, 0xFF2040FF);
    const MapPoint from = {-1500, 1500, 0};
    const MathVec2 dir = {0.6f, 0.8f};
    PathWalk(path, &from, &dir, 1500, 0, 8, &count, out);
    ASSERT_EQ(2u, count);
    EXPECT_NEAR(-1125.0f, out[0].point.x, 0.01f);
    EXPECT_EQ(-1000.0f, out[1].point.x);
    EXPECT_EQ(2000.0f, out[1].point.y);
    std::vector<MapPoint> walk = {from};
    for (unsigned i = 0; i < count; ++i)
        walk.push_back(out[i].point);
    AddRibbon(walk, 0xFF20FF40);

    for (unsigned i = 0; i < 4; ++i)
        Step();
    m_readBack = true;
    Step();
    ASSERT_FALSE(m_readBack) << "the frame was not drawn";
    const std::string file = TestBmpPath("path.bmp");
    if (!file.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(file, m_pixels.data(), PW, PH));
    }
    // Walls on both sides of the corridor, the route across the middle,
    // the walk on the left only.
    EXPECT_GT(Count('r', 0, PW / 3), 100u);
    EXPECT_GT(Count('r', 2 * PW / 3, PW), 100u);
    EXPECT_GT(Count('b', PW / 3, 2 * PW / 3), 50u);
    EXPECT_GT(Count('g', 0, PW / 2), 20u);
    EXPECT_EQ(0u, Count('g', PW / 2 + 20, PW));
    // Off: nothing red is drawn any more.
    MapPathToggleDisplay(0xFFFF0000);
    EXPECT_EQ(nullptr, path->debugModel);
    m_readBack = true;
    Step();
    ASSERT_FALSE(m_readBack);
    EXPECT_EQ(0u, Count('r', 0, PW));
}

}  // namespace
