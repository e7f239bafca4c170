// Map overlays on the current map's terrain: shapes at creation (radius
// raised to 1, rectangles to unit sides), the ground patch built on the
// first draw and kept while nothing changed, hidden overlays kept but not
// drawn, the alpha pulse, the layer-data rules, refused scales, and
// overlays that outlive their map or were made without one.
#include <gtest/gtest.h>

#include <math.h>

#include "base/rtl/handle.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapoverlay.h"
#include "tests/support/testsupport.h"

namespace {

class MapOverlays : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
        // The terrain's active chunks around the camera.
        for (int i = 0; i < 3; ++i) {
            const MathVec3 eye = {0, 0, -1500}, target = {100, 0, 0}, up = {0, 0, -1};
            MathVec3 dir;
            MapUpdate(0.016f, &eye, &target, &up, &dir);
        }
    }
    void TearDown() override { MapClose(); }
    static unsigned Draw(float dt, TArray<HGrModel>* out = nullptr) {
        TArray<HGrModel> models;
        MapOverlaysRender(&MapGetCurrent()->overlays, dt, out ? out : &models);
        return (out ? out : &models)->Count();
    }
    static void Place(HMapOverlay o, float x, float y) {
        const MapPoint p = {x, y, 0};
        const MathVec2 rotation = {0.0f, 1.0f};
        MapOverlayUpdate(o, &p, 0, &rotation);
    }
};

TEST_F(MapOverlays, ShapesAtCreation) {
    float radius = 0, e[4], uv[2];
    HMapOverlay round = MapOverlayCreate(0.3f, 0, nullptr, nullptr);
    MapOverlayGetShape(round, &radius, e, uv);
    EXPECT_EQ(1.0f, radius);
    EXPECT_EQ(-1.0f, e[0]);
    EXPECT_EQ(0.5f, uv[0]);
    const float thin[4] = {0, 0, 0.5f, 4};
    HMapOverlay rect = MapOverlayCreateRect(thin, 0, nullptr, nullptr);
    MapOverlayGetShape(rect, &radius, e, uv);
    EXPECT_EQ(1.0f, e[2]) << "x1 raised to x0 + 1";
    EXPECT_EQ(4.0f, e[3]);
    EXPECT_FLOAT_EQ(0.5f * sqrtf(17.0f), radius);
    EXPECT_EQ(1.0f, uv[0]);
    EXPECT_EQ(-0.25f, uv[1]);
    // Radius kept at least 1; a scale of 0 or less refused; above 1 asserted.
    MapOverlaySetRadius(rect, 0.0f);
    MapOverlayGetShape(rect, &radius, e, uv);
    EXPECT_EQ(1.0f, radius);
    AssertCapture asserts;
    MapOverlaySetScale(rect, 0.0f);
    MapOverlaySetScale(rect, -1.0f);
    MapOverlayGetShape(rect, &radius, e, uv);
    EXPECT_EQ(0.5f, uv[0]);
    MapOverlaySetScale(rect, 0.5f);
    MapOverlayGetShape(rect, &radius, e, uv);
    EXPECT_EQ(1.0f, uv[0]);
    MapOverlaySetScale(rect, 2.0f);
    EXPECT_TRUE(asserts.saw("scale <= 1.0f"));
    const float empty[4] = {0, 0, 0, 4};
    MapOverlaySetRect(rect, empty);
    EXPECT_TRUE(asserts.saw("!MathRectIsEmpty(rect)"));
    HandleClose(round);
    HandleClose(rect);
}

TEST_F(MapOverlays, PatchKeptHiddenAndPulsed) {
    AssertCapture asserts;
    const unsigned flags[2] = {0, MAP_OVERLAY_PULSE_ALPHA};
    HMapOverlay o = MapOverlayCreate(150.0f, 2, nullptr, flags);
    Place(o, 100, -200);
    EXPECT_EQ(1u, Draw(0.0f));
    HGrModel model = MapOverlayGetModel(o);
    ASSERT_NE(nullptr, model);
    // Amplitude 0.5 at 0.5 Hz: at t = 0 the alpha is 255 x 0.75.
    EXPECT_EQ(191u, MapOverlayGetModelColor(o) >> 24);
    EXPECT_EQ(0xFFFFFFu, MapOverlayGetModelColor(o) & 0xFFFFFF);
    Draw(0.5f);
    EXPECT_EQ(128u, MapOverlayGetModelColor(o) >> 24) << "t = 0.5: half";

    // The camera moved: laid again, the same ground keeps the model.
    MapOverlaysInvalidate(&MapGetCurrent()->overlays);
    Draw(0.016f);
    EXPECT_EQ(model, MapOverlayGetModel(o));
    // Moved: a new patch.
    Place(o, 700, -200);
    Draw(0.016f);
    EXPECT_NE(nullptr, MapOverlayGetModel(o));

    // Hidden: kept, not drawn; shown again without a rebuild.
    model = MapOverlayGetModel(o);
    MapOverlayHide(o);
    EXPECT_EQ(0u, Draw(0.016f));
    MapOverlayShow(o);
    EXPECT_EQ(1u, Draw(0.016f));
    EXPECT_EQ(model, MapOverlayGetModel(o));
    // Alpha 0 is not drawn.
    MapOverlaySetAlpha(o, 0);
    EXPECT_EQ(0u, Draw(0.016f));
    MapOverlaySetColor(o, 0x80102030u);
    EXPECT_EQ(1u, Draw(0.0f));
    EXPECT_EQ(0x302010u, MapOverlayGetModelColor(o) & 0xFFFFFF);
    EXPECT_EQ(0u, asserts.count());

    // Layer data: two alpha pulses must agree.
    const unsigned both[2] = {MAP_OVERLAY_PULSE_ALPHA, MAP_OVERLAY_PULSE_ALPHA};
    HMapOverlay two = MapOverlayCreate(50.0f, 2, nullptr, both);
    const MapOverlayLayerData agree[2] = {{0, 0, 0.6f}, {1, 0, 0.6f}};
    MapOverlaySetLayerData(two, 2, agree);
    EXPECT_EQ(0u, asserts.count());
    const MapOverlayLayerData differ[1] = {{1, 0, 0.5f}};
    MapOverlaySetLayerData(two, 1, differ);
    EXPECT_TRUE(asserts.saw("validated"));
    asserts.clear();
    const MapOverlayLayerData bad[2] = {{2, 0, 0.5f}, {0, MAP_OVERLAY_PARAMS, 1.0f}};
    MapOverlaySetLayerData(two, 2, bad);
    EXPECT_TRUE(asserts.saw("ptr->layerIndex < m_layerArray.Count()"));
    EXPECT_TRUE(asserts.saw("ptr->param < MAP_OVERLAY_PARAMS"));
    HandleClose(two);
    HandleClose(o);
}

TEST_F(MapOverlays, RectangleOnTheTerrain) {
    const float rect[4] = {-200, -50, 200, 50};
    HMapOverlay o = MapOverlayCreateRect(rect, 1, nullptr, nullptr);
    const MapPoint p = {-500, 300, 0};
    const MathVec2 turned = {0.5f, 0.8660254f};
    MapOverlayUpdate(o, &p, 7, &turned);
    EXPECT_EQ(1u, Draw(0.016f));
    EXPECT_NE(nullptr, MapOverlayGetModel(o));
    // Far off the map: no patch, no model.
    const MapPoint away = {90000, 0, 0};
    MapOverlayUpdate(o, &away, 7, &turned);
    EXPECT_EQ(0u, Draw(0.016f));
    EXPECT_EQ(nullptr, MapOverlayGetModel(o));
    HandleClose(o);
}

TEST_F(MapOverlays, OverlaysOutliveTheirMap) {
    AssertCapture asserts;
    HMapOverlay kept = MapOverlayCreate(100.0f, 0, nullptr, nullptr);
    Place(kept, 0, 0);
    Draw(0.016f);
    MapClose();
    // The agent views' handles stay usable across the map change.
    MapOverlayHide(kept);
    Place(kept, 50, 50);
    HMapOverlay early = MapOverlayCreate(100.0f, 0, nullptr, nullptr);     // no current map
    ASSERT_NE(nullptr, early);
    ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
    MapOverlayShow(kept);
    EXPECT_EQ(0u, Draw(0.016f)) << "neither belongs to the new map";
    HandleClose(kept);
    HandleClose(early);
    EXPECT_EQ(0u, asserts.count());
}

}  // namespace
