// Props on the game window's real device: a map of the archive whose props
// layer places two flat squares of one texture colour, drawn by MapRender
// as the game view draws the map, from a camera above looking down at the
// first square.  That square stands on the line from the camera to its
// target: after 1.5 seconds it fades at 2 per second to 0.2 (stepped at
// 0.25 s) while the square beyond the target stays opaque, and it comes
// back at 4 per second half a second after fading is switched off.  The
// picture is kept as "props.bmp" in the build folder and checked at
// points.  The same map shows the fog the environment sends (read from the
// device's fog stack) and the seven display modes.
#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/frame/frame.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grint.h"
#include "engine/gr/grtexint.h"
#include "engine/gr/grtrans.h"
#include "engine/map/environment/env.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/mapquery.h"
#include "engine/map/props/props.h"
#include "engine/map/terrain/terrain.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlload.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdltex.h"
#include "engine/services/postproc/postproc.h"
#include "engine/services/postproc/postprocmanager.h"
#include "engine/map/water/water.h"
#include "tests/support/screentest.h"
#include "tests/support/testbmp.h"
#include "tests/support/testloginsrv.h"
#include "tests/support/testmapwriter.h"
#include "tests/support/testmdlwriter.h"
#include "tests/support/testpathwriter.h"
#include "tests/support/testpropswriter.h"
#include "tests/support/testsupport.h"

namespace {

const unsigned PW = 320, PH = 240;
const unsigned PROPS_CLEAR = 0xFF404040u;
const uint8_t PROPS_TEXEL[3] = {0x20, 0xC0, 0xF0};     // blue, green, red
const unsigned PROPS_MAP_ID = 0x7251, PROPS_MODEL_ID = 0x7252, PROPS_TEXTURE_ID = 0x7253;

const unsigned PROPS_SLOT_TEXTURE_ID = 0x7254;
const uint8_t PROPS_SLOT_TEXEL[3] = {0x30, 0x60, 0xE0};

// A flat square of 40 units in one texture colour, seen from both sides;
// its size record: radius 30, height 72 (it fades), base 0.  Layered: the
// square draws its texture through blit slot 2, and it has two collision
// layers: the whole square at its own level, and its half of x > 0 raised
// by 10 units.
TestMdlFile PropsScreenSquare(uint32_t classFlags, bool layered = false) {
    TestMdlFile f;
    f.geometry.classFlags = classFlags;
    f.textures = {TestMdlArchivePath(PROPS_TEXTURE_ID)};
    TestMdlLayeredMtl mtl;
    mtl.layers.push_back(TestMdlLayer());
    if (layered) {
        f.textures.push_back(TestMdlArchivePath(PROPS_SLOT_TEXTURE_ID));
        f.geometry.slotCodes = 1;
        mtl.layers[0].flags = 0x1 | 0x4;
        mtl.layers[0].texIndex = 1;
        mtl.layers[0].slot = 2;
        auto mesh = [](float x0, float x1, float z) {
            TestMdlMesh m;
            const float corners[4][2] = {{x0, -20}, {x1, -20}, {x1, 20}, {x0, 20}};
            m.positions.resize(4);
            for (unsigned i = 0; i < 4; ++i) {
                m.positions[i].v[0] = corners[i][0];
                m.positions[i].v[1] = corners[i][1];
                m.positions[i].v[2] = z;
            }
            m.indices = {0, 2, 1, 0, 3, 2};       // faces up (the ray tests meet front faces)
            return m;
        };
        f.geometry.collisionMeshes = {mesh(-20, 20, 0), mesh(0, 20, -10)};
    }
    f.geometry.layered = {mtl};
    f.geometry.geosets = {TestMdlGeoset::Square(20)};
    f.skeleton.cylinders = {TestMdlCylinder{0, 30, 72, 0}};
    f.skeleton.sequences[0].end = 100000000;   // 1000 s: no loop within a test
    return f;
}

bool PropsNear(uint32_t pixel, int r, int g, int b, int tolerance = 14) {
    const int dr = (int)((pixel >> 16) & 0xFF) - r, dg = (int)((pixel >> 8) & 0xFF) - g, db = (int)(pixel & 0xFF) - b;
    return abs(dr) <= tolerance && abs(dg) <= tolerance && abs(db) <= tolerance;
}

class MapPropsScreen : public SceneWindowTest {
protected:
    MapPropsScreen() : SceneWindowTest(PW, PH) {}
    void SetUp() override {
        SceneWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(m_archive.available());

        for (const auto& texture : {std::make_pair(PROPS_TEXTURE_ID, PROPS_TEXEL),
                                    std::make_pair(PROPS_SLOT_TEXTURE_ID, PROPS_SLOT_TEXEL)}) {
            std::vector<uint8_t> texels(8 * 8 * 3);
            for (size_t i = 0; i < texels.size(); i += 3)
                memcpy(&texels[i], texture.second, 3);
            const void* levels[1] = {texels.data()};
            TArray<uint8_t> bmp;
            ASSERT_EQ(1, GrImageSaveMemory(&bmp, "bmp", levels, nullptr, GR_FORMAT_RGB_888, Coord2u{8, 8}, 1));
            ASSERT_TRUE(TestMdlPutArchive(texture.first, 0, std::vector<uint8_t>(bmp.begin(), bmp.end())));
        }
        ASSERT_TRUE(TestMdlPutArchive(PROPS_MODEL_ID, 2, PropsScreenSquare(m_classFlags, m_layered).Bytes()));

        // The map: 2 x 2 chunks around the origin, three props of the
        // square scaled 8 (320 units): at the camera's target (flag 0x01),
        // beyond it (flag 0x80), and one always drawn far off (0x02).
        const std::wstring path = TestMdlArchivePath(PROPS_MAP_ID);
        TestMapFile map = TestMapFile::Minimal(MAP_STAGE_BLOAT, path.c_str());
        TestPropsLayer layer;
        TestPropBloated p;
        p.scale = 8;
        p.pos[2] = -101;
        p.flags = 0x01;
        layer.bloated.push_back(p);
        p.pos[1] = 500;
        p.flags = m_secondFlags;
        layer.bloated.push_back(p);
        p.pos[0] = p.pos[1] = 2800;
        p.flags = 0x02;
        layer.bloated.push_back(p);
        map.Add(MAP_LAYER_PROPS, MAP_STAGE_BLOAT, layer.BloatedBytes());
        map.Add(MAP_LAYER_PROPS, MAP_STAGE_BLOAT, TestMapDeps({TestMdlArchivePath(PROPS_MODEL_ID)}), 1);
        if (m_layered) {
            // Path planes on the props: 1 and 2 on the first prop's layers
            // 0 and 1, 3 on the second prop's layer 0.
            TestPathLayer path;
            path.planes.resize(4);
            path.planes[0].traps = {TestPathRect(-3000, -3000, 3000, 3000)};
            path.planes[1].traps = {TestPathRect(-160, -160, 160, 160)};
            path.planes[2].traps = {TestPathRect(0, -160, 160, 160)};
            path.planes[3].traps = {TestPathRect(-160, 340, 160, 660)};
            path.planeProps = {0, 0, 0, 1};
            map.Add(MAP_LAYER_PATH, MAP_STAGE_BLOAT, path.Bloated());
        }
        ASSERT_TRUE(TestMdlPutArchive(PROPS_MAP_ID, 1, map.Bytes()));
        ModelHoldSyncTextures(true);
        m_heldTextures = true;
        ASSERT_TRUE(MapLoad(path.c_str(), 0, nullptr, nullptr));
        ASSERT_NE(nullptr, MapGetCurrent()->props);
        ASSERT_EQ(3u, PropsGetCount(MapGetCurrent()->props));
        // The pictures show the props only: no terrain chunk is built, and
        // no water (the default environment's would lie at height 0).
        TerrainSetUpdating(MapGetCurrent()->terrain, false);
        WaterDestroy(MapGetCurrent()->water);
        MapGetCurrent()->water = nullptr;
    }
    void TearDown() override {
        MapClose();
        if (m_heldTextures)
            ModelHoldSyncTextures(false);
        SceneWindowTest::TearDown();
        ModelDataPurgeAll();
        MdlTexShutdown();
    }

    // One frame of the game: the map updated and drawn for the camera,
    // every time step dt.
    void Frame(float dt, bool readBack = false) {
        m_dt = dt;
        m_readBack = readBack;
        Step();
        EXPECT_FALSE(m_readBack) << "the frame was not drawn";
    }

    void DrawScene() override {
        MapPropsScreen* t = this;
        GrDeviceClear(t->m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &PROPS_CLEAR);
        // Props make their models while the map draws: the renderer takes
        // new materials only between sub-frames.
        GrDeviceFlush(t->m_device);
        if (!MapIsCreated())
            return;
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformSetPerspective(GR_TRANSFORM_PROJECTION, 1.2f, 20000.0f, (float)PW / PH, GR_PERSPECTIVE_VERTICAL);
        const MathVec3 eye = t->m_eye, target = t->m_target, up = {0, 0, -1};
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        if (eye.x != target.x || eye.y != target.y || eye.z != target.z)
            GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
        MathVec3 viewDir;
        MapUpdate(t->m_dt, &eye, &target, &up, &viewDir);
        ModelViewSet(&eye, &viewDir);
        ModelSystemUpdate(t->m_dt);
        TArray<HGrModel> models;
        bool clear = false;
        uint32_t colour = 0;
        MapRender(t->m_dt, &models, nullptr, &clear, &colour);
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    }
    IProps::Prop* PropAt(unsigned i) { return MapGetCurrent()->props->propArray[i]; }

    TestDefaultArchive m_archive;
    float m_dt = 0;
    MathVec3 m_eye = {0, -600, -1500}, m_target = {0, 0, -100};
    bool m_heldTextures = false;
    uint32_t m_classFlags = 0;
    bool m_layered = false;
    uint8_t m_secondFlags = 0x80;
};

// The same map with a model whose data flags exempt its props from fading.
class MapPropsScreenNoFade : public MapPropsScreen {
protected:
    MapPropsScreenNoFade() { m_classFlags = 0x40; }
};

TEST_F(MapPropsScreen, PropInTheCameraLineFades) {
    // Opacity after each step of 0.25 s: 1.5 s of delay, then 2 per second
    // down to 0.2, where it stays.
    const float fading[] = {1, 1, 1, 1, 1, 1, 0.5f, 0.2f, 0.2f};
    for (unsigned i = 0; i < sizeof(fading) / sizeof(fading[0]); ++i) {
        Frame(0.25f);
        ASSERT_NE(nullptr, PropAt(0)->model) << "made when first seen";
        EXPECT_FLOAT_EQ(fading[i], PropAt(0)->opacity) << "step " << i;
        EXPECT_EQ(1.0f, PropAt(1)->opacity) << "step " << i;
    }
    CModel* faded = ModelResolve(PropAt(0)->model);
    ASSERT_NE(nullptr, faded);
    EXPECT_EQ(51u, faded->m_targetOpacity);                // round(0.2 x 255)
    EXPECT_EQ(255u, ModelResolve(PropAt(1)->model)->m_targetOpacity);
    // The always-drawn prop: once in each list every frame.
    IProps* props = MapGetCurrent()->props;
    EXPECT_EQ(1, std::count(props->mainList.begin(), props->mainList.end(), PropAt(2)));
    EXPECT_EQ(1, std::count(props->secondList.begin(), props->secondList.end(), PropAt(2)));
    EXPECT_EQ(1, std::count(props->mainList.begin(), props->mainList.end(), PropAt(0)));
    // Now known: the model's size record.
    EXPECT_EQ(30.0f, PropAt(0)->modelData->radius);
    EXPECT_EQ(72.0f, PropAt(0)->modelData->height);
    EXPECT_STREQ(TestMdlArchivePath(PROPS_MODEL_ID).c_str(), PropsGetFileName(props, 0));

    Frame(0.25f, true);
    ASSERT_EQ(PW * PH, m_pixels.size());
    std::string path = TestBmpPath("props.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, m_pixels.data(), PW, PH));
    }
    // The centre of the picture (the target) shows the faded square: 0.2 of
    // the texel over the grey; straight above it, beyond a gap of grey, the
    // opaque square.
    const int grey = 0x40;
    auto blend = [&](uint8_t texel) { return (int)lroundf(0.2f * texel + 0.8f * grey); };
    const uint32_t centre = m_pixels[(PH / 2) * PW + PW / 2];
    EXPECT_TRUE(PropsNear(centre, blend(PROPS_TEXEL[2]), blend(PROPS_TEXEL[1]), blend(PROPS_TEXEL[0]))) << std::hex
                                                                                                      << centre;
    unsigned opaque = 0, gap = 0;
    for (unsigned y = 0; y < PH / 2; ++y) {
        const uint32_t p = m_pixels[y * PW + PW / 2];
        opaque += PropsNear(p, PROPS_TEXEL[2], PROPS_TEXEL[1], PROPS_TEXEL[0]);
        gap += PropsNear(p, grey, grey, grey, 2);
    }
    EXPECT_GT(opaque, 5u);
    EXPECT_GT(gap, 5u);

    // Fading off: half a second in the clear, then 4 per second back.
    MapDisableLayers();
    const float back[] = {0.2f, 0.2f, 1.0f};
    for (unsigned i = 0; i < 3; ++i) {
        Frame(0.25f);
        EXPECT_FLOAT_EQ(back[i], PropAt(0)->opacity) << "step " << i;
    }
    EXPECT_EQ(1.5f, PropAt(0)->fadeDelay);
    EXPECT_EQ(255u, ModelResolve(PropAt(0)->model)->m_targetOpacity);
    MapEnableLayers();
}

TEST_F(MapPropsScreen, FogSentWhenItChanges) {
    Frame(0.1f);
    GrDevice* device = IGrDeviceResolve(m_device);
    ASSERT_NE(nullptr, device);
    GrFogEntry& fog = device->m_fogStack.Top();
    EXPECT_EQ(0xFF608080u, fog.color);
    EXPECT_EQ(5000.0f, fog.fogStart);
    EXPECT_EQ(15000.0f, fog.fogEnd);
    EXPECT_EQ(1000.0f, fog.hazeNear);           // stored negative, sent negated
    EXPECT_EQ(1000.0f, fog.hazeFar);
    // Unchanged: not sent again.
    fog.fogEnd = 1;
    fog.hazeFar = 2;
    Frame(0.1f);
    EXPECT_EQ(1.0f, device->m_fogStack.Top().fogEnd);
    EXPECT_EQ(2.0f, device->m_fogStack.Top().hazeFar);
    // A new scale is.
    MapSetPref(MAP_PREF_FULL_DETAIL, 1);
    Frame(0.1f);
    EXPECT_EQ(23250.0f, device->m_fogStack.Top().fogEnd);
    EXPECT_EQ(30750.0f, EnvGetFogDistance(MapGetCurrent()->environment));
    MapSetPref(MAP_PREF_FULL_DETAIL, 0);
    Frame(0.1f);
    EXPECT_EQ(15000.0f, device->m_fogStack.Top().fogEnd);
    // The map's end switches fog and haze off.
    MapClose();
    const GrFogEntry& off = device->m_fogStack.Top();
    EXPECT_EQ(0u, off.color);
    EXPECT_EQ(0.0f, off.fogStart);
    EXPECT_EQ(0.0f, off.fogEnd);
    EXPECT_EQ(0.0f, off.hazeNear);
    EXPECT_EQ(0.0f, off.hazeFar);
}

TEST_F(MapPropsScreen, SevenDisplayModesReturnToTheNormalOne) {
    Frame(0.1f);
    ASSERT_NE(nullptr, PropAt(0)->model);
    ASSERT_NE(nullptr, PropAt(1)->model);
    // The first prop has flag 0x01, the second 0x80.
    struct {
        unsigned mode, first, second, texMode;
    } steps[] = {{0, 0, 2, 0}, {1, 1, 0, 0}, {2, 0, 0, 0}, {3, 9, 9, 0},
                 {4, 10, 10, 0}, {5, 0, 0, 2}, {6, 0, 0, 0}};
    for (const auto& k : steps) {
        MapPropsCycleDisplay();
        EXPECT_EQ(k.mode, MapGetCurrent()->props->visMode);
        CModel* a = ModelResolve(PropAt(0)->model);
        CModel* b = ModelResolve(PropAt(1)->model);
        EXPECT_EQ(k.first, a->m_overlayType) << "mode " << k.mode;
        EXPECT_EQ(k.second, b->m_overlayType) << "mode " << k.mode;
        EXPECT_EQ(k.texMode, a->m_texMode) << "mode " << k.mode;
        Frame(0.1f);
    }
}

// An eye on its target gives no direction: no prop is in a line of none,
// and nothing asserts frame after frame.
TEST_F(MapPropsScreen, EyeOnTargetFadesNothing) {
    m_eye = m_target = {0, 0, -101};
    for (unsigned i = 0; i < 10; ++i)
        Frame(0.25f);
    ASSERT_NE(nullptr, PropAt(0)->model);
    EXPECT_EQ(1.0f, PropAt(0)->opacity);
}

// Picking: the drawn prop that a ray meets within its cylinder; a ray
// shorter than 0.1 meets none.
TEST_F(MapPropsScreen, RayPicksTheDrawnProp) {
    Frame(0.1f);
    const MathVec3 origin = {0, 1200, -1000};
    MathVec3 dir = {0, -700, 899};
    const float length = sqrtf(700.0f * 700.0f + 899.0f * 899.0f);
    dir = {0, dir.y / length, dir.z / length};
    float t = 5000;
    unsigned index = 99;
    ASSERT_TRUE(MapPropsIntersectRay(&origin, &dir, &t, &index));
    EXPECT_EQ(1u, index);
    EXPECT_NEAR(length, t, 2.0f);
    float shortRay = 0.05f;
    EXPECT_FALSE(PropsIntersectCylinder(MapGetCurrent()->props, 1, &origin, &dir, &shortRay));
    // Straight down past every prop: none.
    const MathVec3 aside = {1500, -1500, -1000}, down = {0, 0, 1};
    t = 5000;
    EXPECT_FALSE(MapPropsIntersectRay(&aside, &down, &t, &index));
}

// The animation of the main list advances by the frame time times one of
// seven factors, by position from frameId mod 7 (frame 13: 1.03, then
// 1.00); a second drawing in the same frame advances nothing.
TEST_F(MapPropsScreen, AnimationStaggeredAcrossTheList) {
    Frame(0.25f);
    while (MapGetCurrent()->frameCount % 7 != 5)
        Frame(0.25f);
    IProps* props = MapGetCurrent()->props;
    const unsigned count = props->mainList.Count();
    ASSERT_EQ(3u, count);
    std::vector<int32_t> before;
    for (IProps::Prop* prop : props->mainList)
        before.push_back(ModelResolve(prop->model)->m_seqA.time);
    Frame(0.25f);
    const uint32_t frameId = MapGetCurrent()->frameCount;
    EXPECT_EQ(6u, frameId % 7);
    const float factors[7] = {1.00f, 1.04f, 1.01f, 1.05f, 1.02f, 1.06f, 1.03f};
    ASSERT_EQ(count, props->mainList.Count());
    for (unsigned j = 0; j < count; ++j) {
        const int32_t step = ModelResolve(props->mainList[j]->model)->m_seqA.time - before[j];
        EXPECT_NEAR(ModelSecondsToUnits(0.25f * factors[(frameId + j) % 7]), step, 1) << j;
    }
    // The reflection's drawing of the same frame.
    std::vector<int32_t> drawn;
    for (IProps::Prop* prop : props->secondList)
        drawn.push_back(ModelResolve(prop->model)->m_seqA.time);
    TArray<HGrModel> list;
    EXPECT_EQ(props->secondList.Count(), PropsRender(props, MAP_VIEW_REFLECTION, 0.25f, frameId, &list, nullptr));
    for (unsigned j = 0; j < drawn.size(); ++j)
        EXPECT_EQ(drawn[j], ModelResolve(props->secondList[j]->model)->m_seqA.time) << j;
}

// Props that never fade: a model with data flag 0x40, and a model no
// higher than 36 units.
TEST_F(MapPropsScreenNoFade, ModelDataFlagExemptsFromFading) {
    for (unsigned i = 0; i < 10; ++i)
        Frame(0.25f);
    EXPECT_TRUE(PropAt(0)->modelData->flags & PROP_MODEL_NO_FADE);
    EXPECT_EQ(1.0f, PropAt(0)->opacity);
}

TEST_F(MapPropsScreen, LowPropsNeverFade) {
    Frame(0.25f);
    PropAt(0)->modelData->height = 36;
    for (unsigned i = 0; i < 10; ++i)
        Frame(0.25f);
    EXPECT_EQ(1.0f, PropAt(0)->opacity);
}

// ---- collision layers, slot textures ----

// The map's three props with the layered square; the second prop also
// takes the cube map (0x20) and post-processing target 3 (0x40).
class MapPropsScreenLayers : public MapPropsScreen {
protected:
    MapPropsScreenLayers() {
        m_layered = true;
        m_secondFlags = 0x80 | 0x40 | 0x20;
    }
};

// Agents on a prop take their altitude from the prop's collision layer:
// path layer n is the model's layer n + 1.  The square stands at z -101
// scaled 8, so its raised half is at -181 for x from 0 to 160.
TEST_F(MapPropsScreenLayers, AltitudeOnTheCollisionLayers) {
    AssertCapture asserts;
    IProps* props = MapGetCurrent()->props;
    float altitude = 5;
    const MathVec3 onFirst = {-40, 0, 0};
    EXPECT_FALSE(PropsQueryAltitude(props, 0, 0, &onFirst, 1, &altitude)) << "no model before it is drawn";
    EXPECT_EQ(0.0f, altitude);
    Frame(0.1f);
    ASSERT_NE(nullptr, PropAt(0)->model);
    struct {
        const char* what;
        unsigned prop;
        MathVec3 point;
        unsigned layer;
        bool found;
        float altitude;
    } cases[] = {
        {"layer 0: the whole square", 0, {-40, 0, 0}, 0, true, -101},
        {"layer 0 under the raised half", 0, {40, 0, 0}, 0, true, -101},
        {"layer 1: the raised half", 0, {40, 0, 0}, 1, true, -181},
        {"layer 1 where it is not", 0, {-40, 0, 0}, 1, false, 0},
        {"no third layer", 0, {40, 0, 0}, 2, false, 0},
        {"beside the prop", 0, {400, 0, 0}, 0, false, 0},
        {"a point above the layer", 0, {40, 0, -3000}, 1, true, -181},
        {"the second prop", 1, {40, 520, 0}, 1, true, -181},
    };
    for (const auto& k : cases) {
        altitude = 5;
        EXPECT_EQ(k.found, PropsQueryAltitude(props, k.prop, k.layer, &k.point, 1, &altitude)) << k.what;
        EXPECT_NEAR(k.altitude, altitude, 0.01f) << k.what;
    }
    // Through the map: a point on a path plane of a prop stands on the
    // plane's prop layer; plane 0 is the map's created terrain, flat ground
    // at z -100, which also answers (without "found") off a prop's plane.
    ASSERT_NE(nullptr, MapGetCurrent()->path);
    struct {
        MapPoint point;
        bool found;
        float altitude;
    } points[] = {
        {{-40, 0, 0}, true, -100},        // the terrain
        {{-40, 0, 1}, true, -101},
        {{40, 0, 2}, true, -181},
        {{-40, 0, 2}, false, -100},       // off the raised half
        {{40, 520, 3}, true, -101},
    };
    for (const auto& k : points) {
        altitude = 5;
        MathVec3 normal = {};
        EXPECT_EQ(k.found, MapQueryAltitude(&k.point, 1, &altitude, &normal)) << "plane " << k.point.plane;
        EXPECT_NEAR(k.altitude, altitude, 0.01f) << "plane " << k.point.plane;
    }
    EXPECT_EQ(0u, asserts.count());
}

// The map's segment test against props: the props of the main list by
// their collision layers, within the caller's distance.
TEST_F(MapPropsScreenLayers, SegmentMeetsThePropsLayers) {
    AssertCapture asserts;
    IProps* props = MapGetCurrent()->props;
    Frame(0.1f);
    const MathVec3 down = {0, 0, 1};
    // Down the y axis and a little down: over the second prop's raised
    // half at y 500, then onto the first prop at y 0.
    const float slant = sqrtf(500.0f * 500.0f + 80.0f * 80.0f);
    const MathVec3 across = {0, -500 / slant, 80 / slant};
    struct {
        const char* what;
        MathVec3 origin, dir;
        float reach;
        bool hit;
        unsigned index, layer;
        float dist;
    } cases[] = {
        {"down onto the second prop", {-40, 500, -1000}, down, 25000, true, 1, 1, 899},
        {"down onto the first", {-40, 0, -2000}, down, 25000, true, 0, 1, 1899},
        {"too short", {-40, 0, -2000}, down, 1800, false, 0, 0, 1800},
        {"between the props", {0, 250, -1000}, down, 25000, false, 0, 0, 25000},
        {"the nearer of two props", {80, 700, -213}, across, 25000, true, 1, 2, 200 * slant / 500},
    };
    for (int order = 0; order < 2; ++order) {
        for (const auto& k : cases) {
            float t = k.reach;
            unsigned index = 9, layer = 9;
            EXPECT_EQ(k.hit, PropsIntersectSegment(props, &k.origin, &k.dir, &t, &index, &layer)) << k.what;
            EXPECT_EQ(k.index, index) << k.what << " order " << order;
            EXPECT_EQ(k.layer, layer) << k.what << " order " << order;
            EXPECT_NEAR(k.dist, t, 0.5f) << k.what << " order " << order;
        }
        // The nearest wins whatever the order of the list.
        std::reverse(props->mainList.begin(), props->mainList.end());
    }
    // Only drawn props count: the first one out of the list.
    props->mainList.Truncate(0);
    float t = 25000;
    unsigned index = 9, layer = 9;
    const MathVec3 above = {-40, 0, -2000};
    EXPECT_FALSE(PropsIntersectSegment(props, &above, &down, &t, &index, &layer));
    EXPECT_EQ(0u, asserts.count());
}

// The first level-0 texel of a texture as blue, green, red.
void PropsTexel(HGrTexture texture, uint8_t bgr[3]) {
    const CIGrTexture2dData* data = static_cast<CIGrTexture2dData*>(IGrTextureFromHandle(texture)->m_data);
    memcpy(bgr, data->m_bits[0], 3);
}

struct PropsPainterCall {
    unsigned count = 0;
    CIGrTexture* texture = nullptr;
    uint32_t parameter = 0;
    bool second = false;
} s_propsPainterCall;

void PropsScreenPainter(HGrTexture texture, uint32_t parameter, bool second) {
    ++s_propsPainterCall.count;
    s_propsPainterCall.texture = IGrTextureFromHandle(texture);
    s_propsPainterCall.parameter = parameter;
    s_propsPainterCall.second = second;
}

// A tint adjusts the prop's own slot-2 texture, restored from the file
// first, so tints do not pile up; a painter is called on the same texture.
TEST_F(MapPropsScreenLayers, TintsAndPaintersWorkOnTheSlotTexture) {
    AssertCapture asserts;
    IProps* props = MapGetCurrent()->props;
    const float grey[5] = {0, 1, 0, 0, 1};             // saturation 0
    PropsSetTint(props, 0, grey);                       // kept until the model exists
    // The second prop: a painter wins over a tint when the model is made.
    PropsSetTint(props, 1, grey);
    s_propsPainterCall = PropsPainterCall();
    PropsSetPainter(props, 1, 77, PropsScreenPainter);
    EXPECT_EQ(0u, s_propsPainterCall.count);
    Frame(0.1f);
    EXPECT_EQ(1u, s_propsPainterCall.count) << "painted when the model was made";
    ASSERT_NE(nullptr, PropAt(0)->model);
    HGrTexture first = nullptr, second = nullptr;
    ModelGetBlitTexture(PropAt(0)->model, 2, &first, nullptr);
    ModelGetBlitTexture(PropAt(1)->model, 2, &second, nullptr);
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    auto settled = [&]() {
        for (unsigned i = 0; i < 20; ++i) {
            const CIGrTexture2dData* a = static_cast<CIGrTexture2dData*>(IGrTextureFromHandle(first)->m_data);
            if (a->m_bits && a->m_bits[0] && !a->m_modHead)
                return true;
            Frame(0.1f);
        }
        return false;
    };
    ASSERT_TRUE(settled());
    uint8_t texel[3];
    PropsTexel(first, texel);
    EXPECT_TRUE(abs(texel[0] - texel[1]) <= 2 && abs(texel[1] - texel[2]) <= 2)
        << (int)texel[0] << " " << (int)texel[1] << " " << (int)texel[2];
    PropsTexel(second, texel);
    EXPECT_EQ(0, memcmp(texel, PROPS_SLOT_TEXEL, 3)) << "the painted prop is not tinted";

    const float none[5] = {0, 1, 0, 1, 1};
    PropsSetTint(props, 0, none);
    ASSERT_TRUE(settled());
    PropsTexel(first, texel);
    EXPECT_EQ(0, memcmp(texel, PROPS_SLOT_TEXEL, 3)) << (int)texel[0] << " " << (int)texel[1] << " "
                                                      << (int)texel[2];

    s_propsPainterCall = PropsPainterCall();
    PropsSetPainter(props, 1, 77, PropsScreenPainter);
    EXPECT_EQ(1u, s_propsPainterCall.count);
    EXPECT_EQ(77u, s_propsPainterCall.parameter);
    EXPECT_TRUE(s_propsPainterCall.second) << "the texture is slot 2";
    ASSERT_NE(nullptr, s_propsPainterCall.texture);
    EXPECT_EQ(IGrTextureFromHandle(second), s_propsPainterCall.texture);
    HandleClose(first);
    HandleClose(second);
    EXPECT_EQ(0u, asserts.count());
}

// Flag 0x40: slot 5 is post-processing target 3, also when the target
// changes after the model was made, and the prop's renderer models go to
// the screen list too.  Flag 0x20 asks for the nearest cube map: a map
// without samples answers with its grey cube.
TEST_F(MapPropsScreenLayers, ScreenPropsTakeTargetThree) {
    AssertCapture asserts;
    IProps* props = MapGetCurrent()->props;
    Frame(0.1f);
    CModel* screen = ModelResolve(PropAt(1)->model);
    CModel* plain = ModelResolve(PropAt(0)->model);
    ASSERT_NE(nullptr, screen);
    ASSERT_NE(nullptr, plain);
    EXPECT_EQ(nullptr, screen->m_blitTex[5]) << "no target yet";
    const MathVec3 anywhere = {0, 0, 0};
    ASSERT_NE(nullptr, screen->m_blitTex[4]) << "the grey cube";
    EXPECT_EQ(IGrTextureFromHandle(reinterpret_cast<HGrTexture>(MapGetCubeMap(&anywhere))),
              IGrTextureFromHandle(screen->m_blitTex[4]));
    PostProcInitialize();
    HGrTexture target = PostProcGetRenderTarget(3);
    if (target) {
        Frame(0.1f);
        ASSERT_NE(nullptr, screen->m_blitTex[5]);
        EXPECT_EQ(IGrTextureFromHandle(target), IGrTextureFromHandle(screen->m_blitTex[5]));
        EXPECT_EQ(nullptr, plain->m_blitTex[5]);
    } else {
        ADD_FAILURE() << "post-processing is not available on this device";
    }
    TArray<HGrModel> models, screenModels;
    PropsRender(props, MAP_VIEW_MAIN, 0.1f, MapGetCurrent()->frameCount + 1, &models, &screenModels);
    ASSERT_NE(0u, PropAt(1)->grCount);
    ASSERT_EQ(PropAt(1)->grCount, screenModels.Count());
    EXPECT_EQ(props->grModels[PropAt(1)->grIndex], screenModels[0]);
    EXPECT_GT(models.Count(), screenModels.Count());
    PostProcShutdown();
    Frame(0.1f);
    EXPECT_EQ(nullptr, screen->m_blitTex[5]) << "the target is gone";
    EXPECT_EQ(0u, asserts.count());
}

}  // namespace
