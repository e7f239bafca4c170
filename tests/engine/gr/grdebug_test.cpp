// Debug drawing objects: which modes have one, the performance-display
// command every switch sends, the forced colour clear, and the entries a
// draw record's material values are replaced by.
#include "engine/gr/grdebug.h"

#include "base/rtl/handle.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmatint.h"
#include "engine/gr/img/imgdxt.h"
#include "tests/engine/gr/grtextest.h"

namespace {

// Fixture whose device is made the default one, so code that asks for the default device reaches
// the same object the tests inspect through m_device.
class GrDebug : public GrTextureTest {
protected:
    void SetUp() override {
        GrTextureTest::SetUp();
        GrDeviceSetDefault(m_handle);
    }
    void TearDown() override {
        // Mode 0 has no debug object, so the switch drops the materials of the last mode while the
        // texture fixture is still up.
        GrDeviceSetDebugMode(m_handle, 0);
        GrTextureTest::TearDown();
    }
    const GrDdiCmdPerfDisplay* Display() {
        return GrFindRecord<GrDdiCmdPerfDisplay>(m_device, GR_QUEUE_RESOURCE, DDI_CMD_PERF_DISPLAY);
    }
};

} // namespace

TEST_F(GrDebug, ModesMakeTheirObjectsAndSwitchThePerformanceDisplay) {
    // Mode 1 is the one case that shows the display, and mode 0 follows it directly so that show
    // is seen to go from 1 back to 0. Modes 2 and 3 have an object that also forces the clear.
    const struct {
        unsigned mode;
        bool object;
        unsigned entries;
        unsigned forceClear;
        unsigned show;
    } cases[] = {
        {1, false, 0, 0, 1}, {0, false, 0, 0, 0}, {2, true, 2, 1, 0},
        {3, true, 2, 1, 0},  {4, true, 2, 0, 0},  {5, true, 6, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.mode);
        GrDeviceSetDebugMode(m_handle, k.mode);
        EXPECT_EQ(GrDeviceGetDebugMode(m_handle), k.mode);
        GrDebugMaterialSet* object = m_device->m_debugObject;
        ASSERT_EQ(object != nullptr, k.object);
        ASSERT_NE(Display(), nullptr);
        EXPECT_EQ(Display()->show, k.show);
        if (!object)
            continue;
        EXPECT_EQ(object->m_entryCount, k.entries);
        EXPECT_EQ(object->m_forceClear, k.forceClear);
        for (unsigned i = 0; i < object->m_entryCount; ++i) {
            ASSERT_NE(object->m_entries[i].m_material, nullptr);
            // Entries come in pairs: 0x100 is set in both, and 0x80, the two-sided bit, only at
            // odd indices.
            EXPECT_EQ(object->m_entries[i].materialFlags & 0x180u, (i & 1) ? 0x180u : 0x100u) << i;
        }
    }
    // Mode 6 is the first value out of range. It is refused without touching the current mode,
    // which stays at 5 from the last case.
    AssertCapture capture;
    GrDeviceSetDebugMode(m_handle, 6);
    EXPECT_TRUE(capture.saw("debugMode < GR_DEBUGS"));
    EXPECT_EQ(GrDeviceGetDebugMode(m_handle), 5u);
}

TEST_F(GrDebug, ForcedClearsAndSubstitutedMaterials) {
    GrDeviceSetDebugMode(m_handle, 2);
    const unsigned grey = 0xFF102030;
    // The caller asks for flags 2 with grey. Mode 2 adds bit 1, giving 3, and puts its own colour
    // in place of the caller's.
    GrDeviceClear(m_handle, 2, &grey);
    auto clear = GrFindRecord<GrDdiCmdClear>(m_device, GR_QUEUE_RENDER, DDI_CMD_CLEAR);
    ASSERT_NE(clear, nullptr);
    EXPECT_EQ(clear->flags, 3u);
    EXPECT_EQ(clear->color, 0x00000080u);
    // Mode 4 has an object but its m_forceClear is 0, so flags and colour pass through unchanged.
    GrDeviceSetDebugMode(m_handle, 4);
    GrDeviceClear(m_handle, 2, &grey);
    clear = GrFindRecord<GrDdiCmdClear>(m_device, GR_QUEUE_RENDER, DDI_CMD_CLEAR);
    EXPECT_EQ(clear->flags, 2u);
    EXPECT_EQ(clear->color, grey);

    // Mode 5: pair by render class, second entry when two-sided.
    GrDeviceSetDebugMode(m_handle, 5);
    GrDebugMaterialSet* object = m_device->m_debugObject;
    ASSERT_NE(object, nullptr);
    // The entry is 2 * pair + side. With shader flag 0x4000000 and material flag 0x80 that is 2 *
    // 1 + 1 = 3; material flags 0xC0080 choose pair 2 even without the shader flag, 2 * 2 + 1 = 5.
    const struct {
        uint32_t shaderFlags, materialFlags;
        unsigned entry;
    } cases[] = {
        {0, 0, 0}, {0, 0x80, 1}, {0x4000000, 0, 2}, {0x4000000, 0x80, 3}, {0x4000000, 0x20000, 4}, {0, 0xC0080, 5},
    };
    for (const auto& k : cases) {
        unsigned shaderId = 0, textureSetId = 0;
        uint32_t shaderFlags = k.shaderFlags, materialFlags = k.materialFlags;
        // The flags go in to choose the entry and come out replaced by the entry's own, so they
        // are copied from the table for each case.
        GrDebugSubstitute(object, &shaderId, &shaderFlags, &textureSetId, &materialFlags);
        const GrDebugEntry& e = object->m_entries[k.entry];
        EXPECT_EQ(shaderId, e.shaderId) << k.entry;
        EXPECT_EQ(textureSetId, e.textureSetId) << k.entry;
        EXPECT_EQ(materialFlags, e.materialFlags) << k.entry;
    }
    // The fourth entry is red and two-sided.
    const GrDebugEntry& fourth = object->m_entries[3];
    EXPECT_EQ(fourth.materialFlags & 0x180u, 0x180u);
    GrTextureSet* set = fourth.m_material->m_textureSet;
    ASSERT_EQ(set->Count(), 1u);
    CIGrTexture2dData* data = static_cast<CIGrTexture2dData*>(set->m_textures[0]->m_data);
    EXPECT_EQ(data->m_format, (unsigned)GR_FORMAT_DXT1);
    EXPECT_EQ(data->m_levels, 1u);
    // A DXT1 block holds 4 x 4 pixels, hence 16 results. The first must decode to opaque red in
    // ARGB.
    uint32_t pixels[16];
    ImgDxtDecodeBlock(pixels, data->m_bits[0], 1, 0);
    EXPECT_EQ(pixels[0], 0xFFFF0000u);
}
