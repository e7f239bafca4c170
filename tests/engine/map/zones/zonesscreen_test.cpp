// Groundcover on the game window's real device: a map of 2 x 2 chunks of
// red textured terrain whose zone covers it with level-0 blades (a yellow
// leaning square of one model file, packed into the cluster atlas), drawn
// by MapRender as the game view draws the map.  Seen from high above the
// eye, the clusters within the level-0 drawing radius (2208 units) show,
// drawn with the program's own swaying material, and none beyond it; seen
// from close by, two frames of another sway phase differ where the blades
// stand and not on the ground between them.  The wide picture is kept as
// "groundcover.bmp" in the build folder.
#include <gtest/gtest.h>

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grint.h"
#include "engine/gr/grtrans.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "engine/map/terrain/terrainint.h"
#include "engine/map/water/water.h"
#include "engine/map/zones/zonesint.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlload.h"
#include "engine/model/mdltex.h"
#include "tests/support/screentest.h"
#include "tests/support/testbmp.h"
#include "tests/support/testmapwriter.h"
#include "tests/support/testmdlwriter.h"
#include "tests/support/testsupport.h"
#include "tests/support/testterrainwriter.h"
#include "tests/support/testzoneswriter.h"

namespace {

const unsigned GC_SIDE = 256;
const unsigned GC_CLEAR = 0xFF303030u;

void GcWrite(const std::wstring& path, const std::vector<uint8_t>& bytes) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(nullptr, f);
    fwrite(bytes.data(), 1, bytes.size(), f);
    fclose(f);
}

// A DXT3 texture of one opaque RGB 565 colour.
std::vector<uint8_t> GcTexture(unsigned side, uint16_t colour) {
    return TestTerrainTileDds(side, side, [colour](unsigned, unsigned, uint8_t* b) {
        memset(b, 0xFF, 8);
        b[8] = b[10] = (uint8_t)colour;
        b[9] = b[11] = (uint8_t)(colour >> 8);
        memset(b + 12, 0, 4);
    });
}

// A blade: a square of 40 whose far edge rises 64 units, one layered
// material drawing its texture with op 7, culling off.
TestMdlFile GcBlade(const std::wstring& texture) {
    TestMdlFile f;
    f.textures = {texture};
    TestMdlLayeredMtl mtl;
    mtl.flags = 0x1;
    TestMdlLayer l;
    l.stageOp = 4;
    mtl.layers.push_back(l);
    f.geometry.layered = {mtl};
    TestMdlGeoset g = TestMdlGeoset::Square(20);
    g.positions[2].v[2] = g.positions[3].v[2] = -64;
    f.geometry.geosets = {g};
    return f;
}

class MapZonesScreen : public SceneWindowTest {
protected:
    MapZonesScreen() : SceneWindowTest(GC_SIDE, GC_SIDE) {}
    void SetUp() override {
        SceneWindowTest::SetUp();
        if (HasFatalFailure())
            return;
        const std::wstring red = m_dir.file(L"red.dds"), yellow = m_dir.file(L"yellow.dds");
        const std::wstring blade = m_dir.file(L"blade.mdl"), bush = m_dir.file(L"bush.mdl");
        const std::wstring blue = m_dir.file(L"blue.dds");
        GcWrite(red, GcTexture(256, 0xF800));
        GcWrite(yellow, GcTexture(32, 0xFFE0));
        GcWrite(blue, GcTexture(32, 0x001F));
        // The blade names its texture beside it; so does the bush, a blue
        // square of 120 of the same shape, rising 150 units.
        GcWrite(blade, GcBlade(L"yellow.dds").Bytes());
        TestMdlFile bushFile = GcBlade(L"blue.dds");
        bushFile.geometry.geosets[0] = TestMdlGeoset::Square(60);
        bushFile.geometry.geosets[0].positions[2].v[2] = bushFile.geometry.geosets[0].positions[3].v[2] = -150;
        GcWrite(bush, bushFile.Bytes());

        TestTerrainBloated terrain;
        terrain.dims[0] = terrain.dims[1] = 64;
        terrain.tiles.assign(64 * 64, 0);
        terrain.intensity.assign(64 * 64, 255);
        // The zone: beyond the map on every side; level-0 blades in every
        // slot (pattern 4), the texture list naming the blade at 32 x 32.
        TestZonesData zones;
        TestZonesDef def;
        TestZonesLayer layer;
        layer.radius = 4;
        layer.models = {{blade, 1.0f, 0}};
        // Level-2 bushes (radius 25) in about one slot of three.
        TestZonesLayer bushes;
        bushes.radius = 25;
        bushes.density = 0.3f;
        bushes.models = {{bush, 1.0f, 0}};
        def.layers = {layer, bushes};
        zones.defs = {def};
        zones.textureNames = {0};
        zones.textureCodes = {4};
        TestZonesZone z;
        z.vertices = {{-1000, -1000}, {-1000, 7200}, {7200, 7200}, {7200, -1000}};
        zones.zones = {z};
        const std::vector<uint8_t> stripped = zones.Stripped();
        MapBloatState state = {};
        state.params.rect = {0, 0, 6144, 6144};
        TArray<uint8_t> bloated;
        ASSERT_TRUE(ZonesBloatData(&state, 0, (unsigned)stripped.size(), stripped.data(), &bloated));

        TestMapFile file = TestMapFile::Minimal(MAP_STAGE_BLOAT, L"gc.map", 2, 2, 0, 0);
        file.Add(MAP_LAYER_TERRAIN, MAP_STAGE_BLOAT, terrain.Bytes());
        file.Add(MAP_LAYER_TERRAIN, MAP_STAGE_BLOAT, TestMapDeps({red}), 1);
        file.Add(MAP_LAYER_ZONES, MAP_STAGE_BLOAT, std::vector<uint8_t>(bloated.begin(), bloated.end()));
        file.Add(MAP_LAYER_ZONES, MAP_STAGE_BLOAT, TestMapDeps({blade, bush}), 1);
        const std::wstring path = m_dir.file(L"gc.map");
        GcWrite(path, file.Bytes());
        ASSERT_TRUE(MapLoad(path.c_str(), 0, nullptr, nullptr));
        ASSERT_NE(nullptr, MapGetCurrent()->terrain);
        ASSERT_NE(nullptr, MapGetCurrent()->zones);
        // The picture is the groundcover's: no water (the default
        // environment's would lie at height 0).
        WaterDestroy(MapGetCurrent()->water);
        MapGetCurrent()->water = nullptr;
        TerrainSetBudget(MapGetCurrent()->terrain, 2);
    }
    void TearDown() override {
        MapClose();
        SceneWindowTest::TearDown();
        ModelDataPurgeAll();
        MdlTexShutdown();
    }
    void DrawScene() override {
        MapZonesScreen* t = this;
        GrDeviceClear(t->m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &GC_CLEAR);
        GrDeviceFlush(t->m_device);
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformSetPerspective(GR_TRANSFORM_PROJECTION, 1.0f, 40000.0f, 1.0f, GR_PERSPECTIVE_VERTICAL);
        const MathVec3 above = {t->m_eye.x, t->m_eye.y, t->m_height}, below = {t->m_eye.x, t->m_eye.y, 0};
        const MathVec3 north = {0, 1, 0};
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransformLookAt(GR_TRANSFORM_VIEW, &above, &below, &north);
        const MathVec3 target = {t->m_eye.x, t->m_eye.y + 100, -100}, up = {0, 0, -1};
        MathVec3 viewDir;
        // The model clock runs with the frame, as the game's does: the
        // bushes fade in over it once their texture has loaded.
        ModelSystemUpdate(0.016f);
        MapUpdate(0.016f, &t->m_eye, &target, &up, &viewDir);
        TArray<HGrModel> models;
        bool clear = false;
        uint32_t colour = 0;
        MapRender(0.016f, &models, nullptr, &clear, &colour);
        t->m_models.assign(models.begin(), models.end());
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    }
    void Picture(float height, float phase) {
        m_height = height;
        MapGetCurrent()->zones->map.swayPhase = phase;
        Step();
        m_readBack = true;
        Step();
        ASSERT_FALSE(m_readBack) << "the frame was not drawn";
    }
    // Waits for the terrain's chunks; the clusters made before the ground
    // had its light maps are made again by leaving and coming back.
    void GroundReady() {
        ITerrain* t = MapGetCurrent()->terrain;
        ASSERT_TRUE(StepUntil([&] {
            if (t->taskMgr.taskCount)
                return false;
            for (TerrainChunk* chunk : t->chunkMgr.grid)
                if (!chunk || !chunk->model)
                    return false;
            return true;
        }));
        const MathVec3 home = m_eye;
        m_eye = {home.x + 5000, home.y, home.z};
        Step();
        m_eye = home;
        Step();
        // The props' textures load over the frames after; each prop then
        // fades in to full opacity.
        IZones* zones = MapGetCurrent()->zones;
        ASSERT_TRUE(StepUntil([&] {
            for (const IZones::Prop* prop : zones->map.visibleProps[0]) {
                const CModel* m = ModelResolve(prop->model);
                if (m && (!(m->m_state2 & MODEL_STATE2_MTLS_READY) || (m->m_state2 & MODEL_STATE2_FADE_PENDING) ||
                          m->m_alpha != m->m_targetOpacity))
                    return false;
            }
            return true;
        })) << "the props' materials did not turn ready";
    }
    // The yellow pixels within 1200 units of the eye and beyond farther
    // than the level-0 radius, in the picture from high above.
    void BladesSeen(unsigned* nearBlades, unsigned* farBlades, float farther = 0.0f) const {
        const float unitsPerPixel = 8900.0f * tanf(0.5f) / (GC_SIDE / 2);
        *nearBlades = *farBlades = 0;
        for (unsigned y = 0; y < GC_SIDE; ++y)
            for (unsigned x = 0; x < GC_SIDE; ++x) {
                const float dx = ((float)x + 0.5f - GC_SIDE / 2) * unitsPerPixel;
                const float dy = ((float)y + 0.5f - GC_SIDE / 2) * unitsPerPixel;
                const float d = sqrtf(dx * dx + dy * dy);
                if (d < 1200.0f)
                    *nearBlades += Yellow(m_pixels[y * GC_SIDE + x]);
                else if (d > 2208.0f + farther + 2 * unitsPerPixel)
                    *farBlades += Yellow(m_pixels[y * GC_SIDE + x]);
            }
    }
    // A blade, lit or in the terrain's shadow.
    static bool Yellow(uint32_t p) { return (p >> 16 & 0xFF) > 150 && (p >> 8 & 0xFF) > 150 && (p & 0xFF) < 100; }
    static bool Blue(uint32_t p) { return (p >> 16 & 0xFF) < 100 && (p >> 8 & 0xFF) < 100 && (p & 0xFF) > 150; }
    static bool Dark(uint32_t p) { return (p >> 16 & 0xFF) < 60 && (p >> 8 & 0xFF) < 60; }
    TempDir m_dir;
    std::vector<HGrModel> m_models;
    MathVec3 m_eye = {3072, 3072, -400};
    float m_height = -9000;
};

}  // namespace

TEST_F(MapZonesScreen, ClustersWithinTheirRadiusSwayInTheWind) {
    ASSERT_NO_FATAL_FAILURE(GroundReady());
    IZones* zones = MapGetCurrent()->zones;
    ASSERT_NE(nullptr, zones->map.atlas);
    unsigned built = 0, multitextured = 0;
    for (const IZones::Cluster& c : zones->map.clusters) {
        built += c.model ? 1 : 0;
        multitextured += c.model && (c.flags & CLUSTER_FLAG_MULTITEXTURED) ? 1 : 0;
    }
    EXPECT_GT(built, 100u);
    EXPECT_EQ(built, multitextured);

    // High above: the clusters drawn are those within the level-0 drawing
    // radius (2208 units at detail 1), faded over its last 768 units.
    Picture(-9000, 0);
    std::string path = TestBmpPath("groundcover.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, m_pixels.data(), GC_SIDE, GC_SIDE));
    }
    unsigned drawn = 0;
    for (const IZones::Cluster* c : zones->map.visibleClusters[0]) {
        const float dx = c->x - m_eye.x, dy = c->y - m_eye.y;
        const float d = sqrtf(dx * dx + dy * dy);
        const bool listed = std::find(m_models.begin(), m_models.end(), c->model) != m_models.end();
        EXPECT_EQ(d <= 2208.0f, c->alpha > 0) << c->x << "," << c->y;
        EXPECT_EQ(c->alpha > 0, listed) << c->x << "," << c->y;
        if (d <= 1440.0f) {
            EXPECT_EQ(255, c->alpha);
        }
        drawn += listed ? 1 : 0;
    }
    EXPECT_GT(drawn, 50u);
    // In the picture: blades near the eye, none beyond the radius (8900
    // units from the ground with a field of 1 radian: 38 units a pixel).
    unsigned nearBlades = 0, farBlades = 0;
    BladesSeen(&nearBlades, &farBlades);
    EXPECT_GT(nearBlades, 500u);
    EXPECT_EQ(0u, farBlades);
    // The level-2 bushes, within their radius of 7296 over the whole view:
    // listed and seen, whatever model time earlier frames left behind.
    const unsigned bushesListed = zones->map.visibleProps[0].Count();
    unsigned bushPixels = 0;
    for (uint32_t p : m_pixels)
        bushPixels += Blue(p);
    EXPECT_GT(bushesListed, 20u);
    EXPECT_GT(bushPixels, 4 * bushesListed);

    // Close by: another sway phase moves the blades' tips, not the ground.
    Picture(-1000, 0);
    const std::vector<uint32_t> first = m_pixels;
    Picture(-1000, 3.1415927f);
    unsigned moved = 0, groundMoved = 0;
    for (unsigned i = 0; i < GC_SIDE * GC_SIDE; ++i) {
        if (first[i] == m_pixels[i])
            continue;
        ++moved;
        // A pixel that changed shows a blade in one of the two frames.
        groundMoved += !Yellow(first[i]) && !Yellow(m_pixels[i]) && !Dark(first[i]) && !Dark(m_pixels[i]) ? 1 : 0;
    }
    EXPECT_GT(moved, 200u);
    EXPECT_LT(groundMoved, moved / 4 + 1);

    // The sway: the phase advances by time step times wind, modulo a turn.
    zones->map.swayPhase = 6.0f;
    ZoneClustersAdvance(zones, 0.5f, 2.0f);
    EXPECT_FLOAT_EQ(7.0f - 6.2831855f, zones->map.swayPhase);
}

// Caps 0x200, which this back end never reports, take the clusters to the
// program material: made and validated once; the back end cannot run
// program materials, so the validation fails, the zone map does not try
// again, and every cluster gets the one-layer material and still draws.
TEST_F(MapZonesScreen, ProgramMaterialRefusedFallsBackToOneLayer) {
    Dx9Context* context = Dx9ContextGet(IGrDeviceResolve(m_device)->m_id);
    ASSERT_NE(nullptr, context);
    const unsigned reported = GrDeviceGetMetric(nullptr, GR_METRIC_CAPS);
    ASSERT_EQ(0x808000u, reported & 0x808000u);
    ASSERT_EQ(0u, reported & 0x200u);
    // The adapter's caps too: the device reports them again when it is
    // reset.
    struct CapsBack {
        Dx9Context* context;
        unsigned reported, adapter;
        ~CapsBack() {
            context->adapter.caps = adapter;
            GrDdiDeviceSetModeMetric(context->deviceId, context->devMode, GR_METRIC_CAPS, reported, 0);
        }
    } back = {context, reported, context->adapter.caps};
    context->adapter.caps |= 0x200u;
    GrDdiDeviceSetModeMetric(context->deviceId, context->devMode, GR_METRIC_CAPS, reported | 0x200u, 0);
    ASSERT_EQ(reported | 0x200u, GrDeviceGetMetric(nullptr, GR_METRIC_CAPS));

    ASSERT_NO_FATAL_FAILURE(GroundReady());
    IZones* zones = MapGetCurrent()->zones;
    EXPECT_EQ(0u, zones->map.materialState);
    unsigned built = 0, multitextured = 0;
    for (const IZones::Cluster& c : zones->map.clusters) {
        built += c.model ? 1 : 0;
        multitextured += c.model && (c.flags & CLUSTER_FLAG_MULTITEXTURED) ? 1 : 0;
    }
    EXPECT_GT(built, 100u);
    EXPECT_EQ(0u, multitextured);
    Picture(-9000, 0);
    std::string path = TestBmpPath("groundcover_onelayer.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, m_pixels.data(), GC_SIDE, GC_SIDE));
    }
    // No cluster beyond the radius is drawn; the one-layer material does
    // not show the fade, so the blades of a cluster just inside it reach
    // half a block's diagonal (272 units) beyond.
    unsigned nearBlades = 0, farBlades = 0;
    BladesSeen(&nearBlades, &farBlades, 272.0f);
    EXPECT_GT(nearBlades, 500u);
    EXPECT_EQ(0u, farBlades);
}
