// Lights: the light records read back from a bare device's render queue
// (fields, slots in least-recently-used order, records sent again after a
// change or a flush), batches that run out of slots, which zones a
// submodel's lights come from (stand-alone, complemented by the global
// zone, no global zone, the default), and partitioned zones whose omni
// lights are found by position.
#include "engine/gr/grlight.h"

#include <algorithm>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grtrans.h"
#include "support/testsupport.h"
#include "tests/engine/gr/grtest.h"

namespace {

GrBound Bound(float x, float y, float z, float r) {
    GrBound b;
    b.m_center = {x, y, z};
    b.m_sphereRadius = r;
    b.m_boxExtent = {r, r, r};
    return b;
}

// A colour word whose red byte names the light.
uint32_t Red(unsigned red) {
    return red << 16;
}

class GrLights : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        m_device = BareDevice();
        GrLightsForgetSlots();
        GrLightsEndFrame();
    }
    void TearDown() override {
        for (HGrLight light : m_lights)
            HandleClose(light);
        for (HGrLightZone zone : m_zones)
            HandleClose(zone);
        GrLightZoneResetDefault();
        GrTest::TearDown();
    }

    HGrLight Light(unsigned type, unsigned red, HGrLightZone zone = nullptr) {
        uint32_t colour = Red(red);
        HGrLight light = zone ? GrLightCreateInZone(zone, type, &colour, 255.0f) : GrLightCreate(type, &colour, 255.0f);
        m_lights.push_back(light);
        return light;
    }
    HGrLightZone Zone(unsigned flags) {
        m_zones.push_back(GrLightZoneCreate(flags));
        return m_zones.back();
    }
    void CloseLight(HGrLight light) {
        m_lights.erase(std::find(m_lights.begin(), m_lights.end(), light));
        HandleClose(light);
    }

    std::vector<const GrDdiCmdLight*> Records() {
        std::vector<const GrDdiCmdLight*> records;
        for (const GrDdiCommand* cmd : GrRecords(m_device, GR_QUEUE_RENDER))
            if (cmd->type == DDI_CMD_LIGHT)
                records.push_back(reinterpret_cast<const GrDdiCmdLight*>(cmd));
        return records;
    }

    // The lights (by red byte, sorted) a submodel gets in a batch of its
    // own, with every slot forgotten first so that each one is sent.
    std::vector<unsigned> LightsOf(HGrLightZone zone, const GrBound& bound, unsigned omni = 1) {
        GrLightsForgetSlots();
        m_device->m_queue[GR_QUEUE_RENDER].Truncate(0);
        uint32_t submodel = 0, batch = 0;
        EXPECT_TRUE(GrLightsChoose(m_device->m_id, zone ? IGrLightZoneResolve(zone) : nullptr, &bound, omni,
                                   &submodel, &batch));
        std::vector<unsigned> reds;
        for (const GrDdiCmdLight* record : Records()) {
            reds.push_back((unsigned)(record->colorA[2] + 0.5f));
            EXPECT_TRUE(submodel & (1u << record->slot));
        }
        std::sort(reds.begin(), reds.end());
        return reds;
    }

    GrDevice* m_device = nullptr;
    std::vector<HGrLight> m_lights;
    std::vector<HGrLightZone> m_zones;
};

TEST_F(GrLights, RecordCarriesTheLightInBlueGreenRedOrder) {
    uint32_t colour = 0x00FF8000;                          // red 255, green 128, blue 0
    HGrLight light = GrLightCreate(GR_LIGHT_DIRECTIONAL, &colour, 1.0f);
    m_lights.push_back(light);
    uint32_t ambient = 0x00000040;
    GrLightSetAmbient(light, &ambient, 2.0f);
    MathVec3 dir = {0.0f, 0.0f, 2.0f};
    GrLightSetDirection(light, &dir, 0);

    GrBound b = Bound(0, 0, 0, 1);
    uint32_t submodel = 0, batch = 0;
    ASSERT_TRUE(GrLightsChoose(m_device->m_id, nullptr, &b, 1, &submodel, &batch));
    std::vector<const GrDdiCmdLight*> records = Records();
    ASSERT_EQ(records.size(), 1u);
    const GrDdiCmdLight* r = records[0];
    EXPECT_EQ(r->slot, 0u);
    EXPECT_EQ(r->lightType, GR_LIGHT_DIRECTIONAL);
    EXPECT_FLOAT_EQ(r->colorA[0], 0.0f);
    EXPECT_NEAR(r->colorA[1], 0.50196f, 1e-5f);
    EXPECT_FLOAT_EQ(r->colorA[2], 1.0f);
    EXPECT_NEAR(r->colorB[0], 128.0f / 255.0f, 1e-6f);
    EXPECT_EQ(r->colorB[2], 0.0f);
    EXPECT_NEAR(r->position[2], 1.0f, 1e-3f);
    EXPECT_EQ(r->position[0], 0.0f);
    EXPECT_EQ(r->lightNear, UNATTENUATING_NEAR_DIST);
    EXPECT_EQ(submodel, 1u);
    EXPECT_EQ(batch, 1u);

    AssertCapture capture;
    GrLightSetPosition(light, &dir, 0);
    EXPECT_TRUE(capture.saw("m_type != GR_LIGHT_DIRECTIONAL"));
    EXPECT_EQ(GrLightCreate(GR_LIGHTTYPES, &colour, 1.0f), nullptr);
    EXPECT_TRUE(capture.saw("type < GR_LIGHTTYPES"));
}

TEST_F(GrLights, SlotsAreKeptUntilTheLightChangesOrTheQueuesAreFlushed) {
    HGrLight a = Light(GR_LIGHT_OMNI, 1);
    Light(GR_LIGHT_OMNI, 2);
    GrBound b = Bound(0, 0, 0, 1);
    uint32_t submodel = 0, batch = 0;
    uint32_t before = g_grCounter[GR_COUNTER_LIGHTS];

    ASSERT_TRUE(GrLightsChoose(m_device->m_id, nullptr, &b, 1, &submodel, &batch));
    std::vector<const GrDdiCmdLight*> records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0]->slot, 0u);
    EXPECT_EQ(records[1]->slot, 1u);
    EXPECT_EQ(records[1]->lightType, GR_LIGHT_OMNI);
    EXPECT_EQ(submodel, 3u);

    // Unchanged lights keep their slots: nothing more is sent.
    ASSERT_TRUE(GrLightsChoose(m_device->m_id, nullptr, &b, 1, &submodel, &batch));
    EXPECT_EQ(Records().size(), 2u);
    EXPECT_EQ(submodel, 3u);

    // A light changed before the next batch is sent again before its next
    // use, in its old slot.
    uint32_t colour = Red(9);
    GrLightSetColor(a, &colour, 255.0f);
    batch = 0;
    ASSERT_TRUE(GrLightsChoose(m_device->m_id, nullptr, &b, 1, &submodel, &batch));
    records = Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[2]->slot, 0u);
    EXPECT_FLOAT_EQ(records[2]->colorA[2], 9.0f);

    // A flush forgets every slot: both are sent again.
    ASSERT_TRUE(IGrDeviceFlushQueues(m_device) || true);
    submodel = batch = 0;
    ASSERT_TRUE(GrLightsChoose(m_device->m_id, nullptr, &b, 1, &submodel, &batch));
    EXPECT_EQ(Records().size(), 2u);

    // The frame's largest count per submodel goes to the counter.
    GrLightsEndFrame();
    EXPECT_EQ(g_grCounter[GR_COUNTER_LIGHTS] - before, 2u);
}

TEST_F(GrLights, ABatchHoldsThirtyTwoLights) {
    std::vector<HGrLightZone> zones;
    for (unsigned i = 0; i < 33; ++i) {
        zones.push_back(Zone(GR_LIGHTZONE_STANDALONE));
        Light(GR_LIGHT_DIRECTIONAL, i, zones.back());
    }
    GrBound b = Bound(0, 0, 0, 1);
    uint32_t submodel = 0, batch = 0;
    for (unsigned i = 0; i < 32; ++i)
        ASSERT_TRUE(GrLightsChoose(m_device->m_id, IGrLightZoneResolve(zones[i]), &b, 1, &submodel, &batch)) << i;
    EXPECT_EQ(batch, 0xFFFFFFFFu);
    EXPECT_FALSE(GrLightsChoose(m_device->m_id, IGrLightZoneResolve(zones[32]), &b, 1, &submodel, &batch));

    // The next batch: the least recently used slot, 0, changes hands.
    batch = 0;
    ASSERT_TRUE(GrLightsChoose(m_device->m_id, IGrLightZoneResolve(zones[32]), &b, 1, &submodel, &batch));
    EXPECT_EQ(batch, 1u);
    EXPECT_EQ(Records().back()->slot, 0u);
    EXPECT_FLOAT_EQ(Records().back()->colorA[2], 32.0f);

    // One submodel reaching 33 lights: in a batch of its own it keeps 32;
    // in a batch that already has lights it asks for a new batch.
    HGrLightZone crowded = Zone(GR_LIGHTZONE_STANDALONE);
    for (unsigned i = 0; i < 33; ++i)
        Light(GR_LIGHT_DIRECTIONAL, 100 + i, crowded);
    batch = 1;
    EXPECT_FALSE(GrLightsChoose(m_device->m_id, IGrLightZoneResolve(crowded), &b, 1, &submodel, &batch));
    batch = 0;
    EXPECT_TRUE(GrLightsChoose(m_device->m_id, IGrLightZoneResolve(crowded), &b, 1, &submodel, &batch));
    EXPECT_EQ(submodel, 0xFFFFFFFFu);
}

TEST_F(GrLights, ZonesAskedForASubmodel) {
    HGrLightZone alone = Zone(GR_LIGHTZONE_STANDALONE), joined = Zone(0);
    Light(GR_LIGHT_DIRECTIONAL, 1, alone);
    Light(GR_LIGHT_OMNI, 2, joined);
    GrBound b = Bound(0, 0, 0, 1);

    // No global zone yet: a zone that is not stand-alone gives its own.
    EXPECT_EQ(LightsOf(joined, b), std::vector<unsigned>({2}));
    EXPECT_TRUE(LightsOf(nullptr, b).empty());

    HGrLight global = Light(GR_LIGHT_DIRECTIONAL, 3);
    struct {
        HGrLightZone zone;
        unsigned omni;
        std::vector<unsigned> want;
    } cases[] = {
        {alone, 1, {1}},
        {joined, 1, {2, 3}},
        {joined, 0, {3}},                                  // omni lights left out
        {nullptr, 1, {3}},                                 // the default: the global zone
    };
    for (auto& k : cases)
        EXPECT_EQ(LightsOf(k.zone, b, k.omni), k.want);

    GrLightZoneSetDefault(joined);
    EXPECT_EQ(LightsOf(nullptr, b), std::vector<unsigned>({2, 3}));
    GrLightZoneResetDefault();
    EXPECT_EQ(LightsOf(nullptr, b), std::vector<unsigned>({3}));

    // Disabled lights are in no list.
    GrLightDisable(global);
    EXPECT_EQ(LightsOf(joined, b), std::vector<unsigned>({2}));
    GrLightEnable(global);
    EXPECT_EQ(LightsOf(joined, b), std::vector<unsigned>({2, 3}));

    // The last light of the global zone takes the zone with it.
    CloseLight(global);
    EXPECT_EQ(LightsOf(joined, b), std::vector<unsigned>({2}));
    EXPECT_TRUE(LightsOf(nullptr, b).empty());
}

TEST_F(GrLights, PartitionedZoneFindsOmniLightsByPosition) {
    HGrLightZone zone = Zone(GR_LIGHTZONE_STANDALONE);
    GrLightZoneRect world = {0.0f, 0.0f, 3072.0f, 3072.0f};
    GrLightZoneUpdate(zone, &world, 8);
    Light(GR_LIGHT_DIRECTIONAL, 1, zone);
    HGrLight omni = Light(GR_LIGHT_OMNI, 2, zone);
    // On the corner of four chunks (placed there by the world transform):
    // found once.
    MathVec3 corner = {768.0f, 768.0f, 0.0f}, origin = {0.0f, 0.0f, 0.0f};
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    GrTransformTranslate(GR_TRANSFORM_WORLD, &corner);
    GrLightSetPosition(omni, &origin, 1);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    GrLightSetRange(omni, 10.0f, 50.0f);

    GrBound close = Bound(780.0f, 760.0f, 0.0f, 5.0f), distant = Bound(2500.0f, 2500.0f, 0.0f, 5.0f);
    EXPECT_EQ(LightsOf(zone, close), std::vector<unsigned>({1, 2}));
    EXPECT_EQ(LightsOf(zone, distant), std::vector<unsigned>({1}));
    EXPECT_EQ(LightsOf(zone, close, 0), std::vector<unsigned>({1}));

    // A new area keeps the lights the old one held.
    GrLightZoneRect larger = {-3072.0f, -3072.0f, 3072.0f, 3072.0f};
    GrLightZoneUpdate(zone, &larger, 16);
    EXPECT_EQ(LightsOf(zone, close), std::vector<unsigned>({1, 2}));
    EXPECT_EQ(LightsOf(zone, distant), std::vector<unsigned>({1}));

    // An infinite range moves the light back to the list: it reaches all.
    GrLightSetRange(omni, UNATTENUATING_NEAR_DIST, UNATTENUATING_NEAR_DIST);
    EXPECT_EQ(LightsOf(zone, distant), std::vector<unsigned>({1, 2}));
    GrLightSetRange(omni, 10.0f, 50.0f);
    EXPECT_EQ(LightsOf(zone, distant), std::vector<unsigned>({1}));
    GrLightDisable(omni);
    EXPECT_EQ(LightsOf(zone, close), std::vector<unsigned>({1}));
    GrLightEnable(omni);
    EXPECT_EQ(LightsOf(zone, close), std::vector<unsigned>({1, 2}));
}

}  // namespace
