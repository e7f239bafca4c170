// Model materials on the real device under Wine: the shared objects and the
// built-in pixel-shader materials made and validated, the set cache (hits,
// references, the set clock, a reused slot-texture handle value), the
// shader-material paths by device capability, the blended fallback chain,
// and the stand-in for a material that cannot be made.
#include <gtest/gtest.h>
#include <limits.h>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/dx9/dx9shader.h"
#include "engine/gr/grint.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtex.h"
#include "engine/model/intern.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlload.h"
#include "engine/model/mdlmtl.h"
#include "engine/model/mdlshaders.h"
#include "engine/model/mdltex.h"
#include "tests/engine/gr/dx9/dx9proxytest.h"
#include "tests/engine/gr/zmatwriter.h"
#include "tests/support/testsupport.h"

namespace {

class LogLines {
public:
    LogLines() : m_queue(LogQueueOpen(0)) {}
    ~LogLines() { LogQueueClose(m_queue); }
    bool Saw(const wchar_t* text) {
        int severity;
        while (const wchar_t* line = LogQueueRead(m_queue, &severity))
            m_lines.push_back(line);
        for (const std::wstring& line : m_lines)
            if (line.find(text) != std::wstring::npos)
                return true;
        return false;
    }

private:
    LogQueue* m_queue;
    std::vector<std::wstring> m_lines;
};

struct Pass {
    unsigned stages = 0;
    GrStage stage[8];
    unsigned last = 0;
};

class MdlMtl : public Dx9ProxyDeviceTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenDevice(64, 64));
        m_geom = ModelGeometryCreate(L"mtltest.mdl");
        const uint32_t colors[3] = {0xFF102030, 0xFF405060, 0xFF708090};
        for (unsigned i = 0; i < 3; ++i)
            m_base[i] = GrTextureCreateSolid(&colors[i]);
        m_geom->m_texFileCount = 3;
        m_geom->m_baseTexs = m_base;
    }

    void TearDown() override {
        for (MdlMtls** slot : {&m_setA, &m_setB}) {
            if (*slot)
                MdlMtlsRelease(m_geom, *slot);
            *slot = nullptr;
        }
        MdlMtlsPurgeAll();
        m_geom->m_baseTexs = nullptr;
        m_geom->m_texFileCount = 0;
        m_geom->m_layeredMtls = MdlLayeredMtls{};
        m_geom->m_binaryMtls = MdlBinaryMtls{};
        ModelDataDestroy(m_geom);
        MdlTexReleaseShared();
        for (HGrTexture t : m_base)
            HandleCloseSafe(t);
        for (HGrTexture t : m_slots)
            HandleCloseSafe(t);
        Dx9ProxyDeviceTest::TearDown();
    }

    // One layered material of the given layers (op, flags, texture index).
    void Layered(std::vector<MdlLayer> layers, uint8_t shaderId, uint8_t sortOrder = 2, uint32_t flags = 0) {
        m_layers = layers;
        m_mtl = MdlLayeredMtl{};
        m_mtl.flags = flags;
        m_mtl.sortOrder = sortOrder;
        m_mtl.pixelShaderId = shaderId;
        m_mtl.shaderCount = (uint8_t)layers.size();
        m_geom->m_layeredMtls.mtlCount = 1;
        m_geom->m_layeredMtls.mtls = &m_mtl;
        m_geom->m_layeredMtls.layerCount = (unsigned)layers.size();
        m_geom->m_layeredMtls.layers = m_layers.data();
    }
    static MdlLayer Layer(uint8_t op, uint32_t flags, uint8_t texIndex, uint8_t slot = MDLTEX_SLOT_ORDINARY) {
        MdlLayer l = {};
        l.texOp = op;
        l.flags = flags;
        l.texIndex = texIndex;
        l.slotCode = slot;
        return l;
    }

    MdlMtls* Build(MdlMtls** slot, int32_t key, const HGrTexture* slots = nullptr, uint32_t flags = 0) {
        HGrTexture none[MDLMTL_NUM_SLOTS] = {};
        uint32_t word = flags;
        MdlTexBuildMaterialSet(m_geom, key, slots ? slots : none, 0, slot, &word);
        return *slot;
    }

    static void Caps(Dx9Context* context, HGrDevice device, unsigned add, unsigned remove) {
        context->adapter.caps |= add;
        // Reporting the caps again is what a disable does.
        GrDeviceDisableCaps(device, DX9_CAP_VS_HW | remove);
    }

    static unsigned ShaderOf(HGrMaterial m, uint32_t* shaderFlags = nullptr, unsigned* sort = nullptr) {
        unsigned shaderId = 0, setId = 0, sortOrder = 0;
        uint32_t flags = 0, matFlags = 0;
        IGrMaterialGetInfo(IGrMaterialResolve(m), &shaderId, &flags, &setId, &matFlags, &sortOrder);
        if (shaderFlags)
            *shaderFlags = flags;
        if (sort)
            *sort = sortOrder;
        return shaderId;
    }
    static Pass PassOf(unsigned shaderId, unsigned pass) {
        Pass p;
        unsigned limits[GR_PASSES_MAX] = {8, 8, 8, 8, 8, 8, 8, 8};
        uint32_t flags = 0;
        GrDdiMaterialGetPass(shaderId, pass, limits, p.stage, &flags, &p.last);
        p.stages = limits[pass];
        return p;
    }

    ModelGeometry* m_geom = nullptr;
    HGrTexture m_base[3] = {};
    HGrTexture m_slots[MDLMTL_NUM_SLOTS] = {};
    MdlLayeredMtl m_mtl = {};
    std::vector<MdlLayer> m_layers;
    MdlMtls* m_setA = nullptr;
    MdlMtls* m_setB = nullptr;
};

}  // namespace

// The shared objects exist after the first build, in their order; a second
// initialisation is refused.  The assembled pixel shaders are accepted by
// the device, and each built-in material is validated and drawn by its
// pixel-shader technique.
TEST_F(MdlMtl, SharedObjectsAndShaderMaterialsOnTheDevice) {
    Layered({Layer(0, 0, 0)}, 0);
    Build(&m_setA, 0);
    ASSERT_TRUE(MdlTexIsInitialized());
    for (unsigned i = 0; i < MDLTEX_SHARED_TEXTURES; ++i)
        EXPECT_NE(nullptr, MdlTexGetSharedTexture(i)) << i;
    for (unsigned i = 0; i < MDLMTL_SHARED_MATERIALS; ++i)
        EXPECT_NE(nullptr, MdlTexGetSharedMaterial(i)) << i;
    ASSERT_NE(nullptr, MdlTexGetProgram());
    {
        AssertCapture capture;
        MdlTexInitialize();
        EXPECT_TRUE(capture.saw("!s_texInitialized"));
    }

    // The program: 26 tokens (104 bytes) without an end token, 12 names.
    ASSERT_EQ(26u, s_mtlProgramTokens_TOKENS);
    const std::pair<const uint32_t*, unsigned> streams[] = {
        {s_psOpaque, s_psOpaque_TOKENS}, {s_psOpaqueX2, s_psOpaqueX2_TOKENS}, {s_psBlend, s_psBlend_TOKENS},
        {s_psBlendX2, s_psBlendX2_TOKENS}, {s_psBlend3X2, s_psBlend3X2_TOKENS},
    };
    std::vector<uint32_t> program(s_mtlProgramTokens, s_mtlProgramTokens + 26);
    program.push_back(0x0000FFFF);
    IDirect3DPixelShader9* shader = nullptr;
    ASSERT_EQ(D3D_OK, m_context->device->CreatePixelShader(reinterpret_cast<const DWORD*>(program.data()), &shader));
    shader->Release();
    for (const auto& s : streams) {
        EXPECT_EQ(0x0000FFFFu, s.first[s.second - 1]);
        shader = nullptr;
        ASSERT_EQ(D3D_OK, m_context->device->CreatePixelShader(reinterpret_cast<const DWORD*>(s.first), &shader));
        shader->Release();
    }

    ASSERT_TRUE(GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & MDLMTL_CAPS_PS_11);
    m_context->shaderQuality = 3;
    for (unsigned which = 0; which < MDLMTL_DATA_COUNT; ++which) {
        unsigned bytes = 0;
        const void* data = MdlMtlGetData(which, &bytes);
        ASSERT_NE(nullptr, data);
        unsigned textures = which == MDLMTL_DATA_BLEND3_X2 ? 3 : 2;
        LogLines log;
        HGrMaterial m = GrMaterialCreateFromData(bytes, data, textures, m_base, 0, nullptr, 0);
        ASSERT_NE(nullptr, m) << which;
        EXPECT_TRUE(GrDeviceValidateMaterial(nullptr, m)) << which;
        unsigned shaderId = ShaderOf(m);
        EXPECT_NE(0u, GrDdiMaterialIsBinary(shaderId)) << which;
        Dx9ShaderBinary* binary = dynamic_cast<Dx9ShaderBinary*>(Dx9ShaderGet(m_context, shaderId));
        ASSERT_NE(nullptr, binary) << which;
        EXPECT_EQ(0u, binary->GetTechnique()) << which;
        EXPECT_FALSE(log.Saw(L"not managed")) << which;
        EXPECT_FALSE(log.Saw(L"refused")) << which;
        HandleClose(m);
    }
}

// Found again while held or within 1000000 units of its release; destroyed
// by the purge that reaches the age, and by a sum that goes negative.
TEST_F(MdlMtl, SetCacheReferencesAndClock) {
    Layered({Layer(0, 0, 0)}, 0);
    MdlMtls* set = Build(&m_setA, 0);
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(1u, set->refCount);
    EXPECT_EQ(set, Build(&m_setB, 0));
    EXPECT_EQ(2u, set->refCount);
    // The same slot asking again: the old reference goes, the new one comes.
    EXPECT_EQ(set, Build(&m_setA, 0));
    EXPECT_EQ(2u, set->refCount);
    // Other build flags make another set.
    MdlMtls* other = nullptr;
    EXPECT_NE(set, Build(&other, 0, nullptr, 0x20));
    MdlMtlsRelease(m_geom, other);

    MdlMtlsPurge(-INT_MAX);           // clock back to 0; the other set goes
    EXPECT_EQ(0, MdlMtlsGetClock());
    EXPECT_EQ(1u, m_geom->m_lMtls.Count());
    MdlMtlsRelease(m_geom, m_setA);
    MdlMtlsRelease(m_geom, m_setB);
    m_setA = m_setB = nullptr;
    EXPECT_EQ(1u, MdlMtlsGetUnusedCount());
    MdlMtlsPurge(999999);
    EXPECT_EQ(set, Build(&m_setA, 0));
    EXPECT_EQ(0u, MdlMtlsGetUnusedCount());
    MdlMtlsRelease(m_geom, m_setA);
    m_setA = nullptr;
    MdlMtlsPurge(999999);
    EXPECT_EQ(1u, MdlMtlsGetUnusedCount());
    MdlMtlsPurge(1);
    EXPECT_EQ(0u, MdlMtlsGetUnusedCount());
    EXPECT_EQ(0u, m_geom->m_lMtls.Count());

    // A negative sum destroys every unused set at once.
    Build(&m_setA, 0);
    MdlMtlsRelease(m_geom, m_setA);
    m_setA = nullptr;
    MdlMtlsPurge(-(MdlMtlsGetClock() + 1));
    EXPECT_EQ(0, MdlMtlsGetClock());
    EXPECT_EQ(0u, m_geom->m_lMtls.Count());

    // Past the end of the clock's range the sets still age: released just
    // before the end, kept for 10 s of the clock after it, then destroyed.
    MdlMtlsPurge(INT_MAX - 500000);
    Build(&m_setA, 0);
    MdlMtlsRelease(m_geom, m_setA);
    m_setA = nullptr;
    MdlMtlsPurge(999999);
    EXPECT_LT(MdlMtlsGetClock(), INT_MAX - 500000);
    EXPECT_EQ(1u, MdlMtlsGetUnusedCount());
    MdlMtlsPurge(1);
    EXPECT_EQ(0u, MdlMtlsGetUnusedCount());
    EXPECT_EQ(0u, m_geom->m_lMtls.Count());
    MdlMtlsPurge(-INT_MAX);
}

// A slot texture closed by its model and a new texture that takes over its
// handle value must not find the set built for the old one.
TEST_F(MdlMtl, ReusedSlotHandleValueDoesNotMatch) {
    Layered({Layer(0, 0, 0, 0)}, 0);
    const uint32_t red = 0xFFFF0000, blue = 0xFF0000FF;
    m_slots[0] = GrTextureCreateSolid(&red);
    MdlMtls* old = Build(&m_setA, 0, m_slots);
    ASSERT_NE(nullptr, old);
    MdlMtlsRelease(m_geom, m_setA);
    m_setA = nullptr;
    HGrTexture value = m_slots[0];
    HandleClose(m_slots[0]);
    m_slots[0] = nullptr;
    // Handles of another texture, until one is handed the freed record.
    HGrTexture blueTexture = GrTextureCreateSolid(&blue);
    for (int i = 0; i < 100000 && !m_slots[0]; ++i) {
        HGrTexture t = static_cast<HGrTexture>(HandleDuplicate(blueTexture));
        if (t == value)
            m_slots[0] = t;
        else
            HandleClose(t);
    }
    HandleClose(blueTexture);
    ASSERT_EQ(value, m_slots[0]);
    MdlMtls* fresh = Build(&m_setA, 0, m_slots);
    EXPECT_NE(old, fresh);
    EXPECT_EQ(2u, m_geom->m_lMtls.Count());
    // The set built for a slot draws that slot's texture.
    unsigned setId = 0, shaderId = 0, sort = 0;
    uint32_t f = 0, mf = 0;
    IGrMaterialGetInfo(IGrMaterialResolve(fresh->mtls[0]), &shaderId, &f, &setId, &mf, &sort);
    unsigned count = 0;
    const unsigned* ids = nullptr;
    GrDdiMaterialGetTextures(setId, &count, &ids);
    ASSERT_EQ(1u, count);
    EXPECT_EQ(IGrTextureGetId(IGrTextureFromHandle(m_slots[0])), ids[0]);
}

// A two-layer shader material by capability: the program with 0x8000 and
// 0x200, the built-in pixel-shader material with 0x8000 alone, and without
// 0x8000 one pass of its second layer (stage word 0x603, ops 14 and 14).
TEST_F(MdlMtl, ShaderMaterialByCapability) {
    Layered({Layer(0, 0, 0), Layer(0, 0, 1)}, 1);
    m_context->shaderQuality = 3;

    // 0x8000 alone (what the back end reports): the opaque shader data.
    Build(&m_setA, 0);
    unsigned shaderId = ShaderOf(m_setA->mtls[0]);
    EXPECT_NE(0u, GrDdiMaterialIsBinary(shaderId));
    EXPECT_TRUE(GrDeviceValidateMaterial(nullptr, m_setA->mtls[0]));
    MdlMtlsRelease(m_geom, m_setA);
    m_setA = nullptr;
    MdlMtlsPurgeAll();

    // 0x200 as well, which this back end never reports: the shared program.
    Caps(m_context, m_device, MDLMTL_CAPS_PROGRAM, 0);
    ASSERT_EQ(MDLMTL_CAPS_PROGRAM | MDLMTL_CAPS_PS_11,
              GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & (MDLMTL_CAPS_PROGRAM | MDLMTL_CAPS_PS_11));
    Build(&m_setA, 0);
    uint32_t flags = 0;
    shaderId = ShaderOf(m_setA->mtls[0], &flags);
    EXPECT_EQ(0u, GrDdiMaterialIsBinary(shaderId));
    EXPECT_NE(0u, flags & GR_SHADERFLAG_PROGRAM);
    Pass p = PassOf(shaderId, 0);
    ASSERT_GE(p.stages, 1u);
    unsigned programId = p.stage[p.stages - 1].pixelProgram;
    ASSERT_NE(DDI_INVALID_ID, programId);
    unsigned bytes = 0, constants = 0;
    const void* data = nullptr;
    const char* const* names = nullptr;
    GrDdiPixelProgramGetData(programId, &bytes, &data, &constants, &names);
    EXPECT_EQ(104u, bytes);
    ASSERT_EQ(12u, constants);
    EXPECT_STREQ("grConstColor", names[0]);
    EXPECT_STREQ("grHalf", names[11]);
    MdlMtlsRelease(m_geom, m_setA);
    m_setA = nullptr;
    MdlMtlsPurgeAll();
    m_context->adapter.caps &= ~MDLMTL_CAPS_PROGRAM;

    // No pixel shaders: one pass of the second layer.
    Caps(m_context, m_device, 0, DX9_CAP_PS_11);
    ASSERT_EQ(0u, GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & MDLMTL_CAPS_PS_11);
    Build(&m_setA, 0);
    shaderId = ShaderOf(m_setA->mtls[0]);
    EXPECT_EQ(0u, GrDdiMaterialIsBinary(shaderId));
    p = PassOf(shaderId, 0);
    EXPECT_EQ(1u, p.last);             // the only pass
    ASSERT_EQ(2u, p.stages);           // the stage and the terminator
    EXPECT_EQ(0x603u, p.stage[0].argFlags);
    EXPECT_EQ(14u, p.stage[0].colorOp);
    EXPECT_EQ(14u, p.stage[0].alphaOp);
    unsigned setId = 0, sort = 0;
    uint32_t f = 0, mf = 0;
    IGrMaterialGetInfo(IGrMaterialResolve(m_setA->mtls[0]), &shaderId, &f, &setId, &mf, &sort);
    unsigned count = 0;
    const unsigned* ids = nullptr;
    GrDdiMaterialGetTextures(setId, &count, &ids);
    ASSERT_EQ(1u, count);
    EXPECT_EQ(IGrTextureGetId(IGrTextureFromHandle(m_base[1])), ids[0]);
    MdlMtlsRelease(m_geom, m_setA);
    m_setA = nullptr;
    MdlMtlsPurgeAll();

    // Three layers: the base pass of layer 1, then layer 2 over layer 1
    // blended by layer 2's op (3 drawn as 4).
    Layered({Layer(0, 0, 0), Layer(0, 0, 1), Layer(3, 0, 2)}, 1);
    Build(&m_setA, 0);
    shaderId = ShaderOf(m_setA->mtls[0]);
    p = PassOf(shaderId, 0);
    ASSERT_EQ(2u, p.stages);
    EXPECT_EQ(0xC03u, p.stage[0].argFlags);
    EXPECT_EQ(13u, p.stage[0].colorOp);
    EXPECT_EQ(0u, p.stage[1].colorOp);          // frame blend of the first pass
    Pass second = PassOf(shaderId, 1);
    ASSERT_EQ(3u, second.stages);
    EXPECT_EQ(1u, second.last);
    EXPECT_EQ(3u, second.stage[0].argFlags);
    EXPECT_EQ(16u, second.stage[0].alphaOp);
    EXPECT_EQ(2u, second.stage[1].argFlags);
    EXPECT_EQ(0x80000u, second.stage[1].texFlags & 0x80000);
    EXPECT_EQ(4u, second.stage[2].colorOp);     // frame blend: layer 2's op
}

TEST(MdlMtlFlags, BuildFlagsAndBlendSortOrder) {
    struct {
        uint32_t model, build;
    } flags[] = {{0, 0x2}, {0x20, 0}, {0x40, 0x1002}, {0x80, 0x102}, {0x100, 0x802}, {0x1E0, 0x1900}};
    for (auto& k : flags)
        EXPECT_EQ(k.build, MdlMtlBuildFlags(k.model)) << std::hex << k.model;
    ModelHoldSyncTextures(true);
    EXPECT_EQ(0u, MdlMtlBuildFlags(0));
    ModelHoldSyncTextures(false);

    struct {
        unsigned sort, op, result;
    } orders[] = {{11, 0, 15}, {2, 1, 15}, {2, 2, 15}, {2, 7, 15}, {2, 8, 15}, {2, 0, 11}, {15, 3, 11}};
    for (auto& k : orders)
        EXPECT_EQ(k.result, MdlTexBlendSortOrder(k.sort, k.op)) << k.sort << " " << k.op;
}

// The blended chain: a material that neither a program nor the one-pass
// multi-pass form takes (second op 5) gets the two-stage pass of its
// layers, second first; a plain one-layer material takes the multi-pass
// form; every set of key 1 carries set flag 0x20000000.
TEST_F(MdlMtl, BlendedChainInOrder) {
    struct {
        std::vector<MdlLayer> layers;
        uint32_t firstWord;
        unsigned stages;
        unsigned sort;
    } cases[] = {
        {{Layer(0, 0, 0), Layer(5, 0x22, 1)}, 0xC03, 3, 11},
        {{Layer(0, 0, 0)}, 0x201 + 0x20, 2, 11},
        {{Layer(1, 0, 0)}, 0x201 + 0x2, 2, 15},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        Layered(cases[i].layers, 0);
        uint32_t word = 0;
        HGrTexture none[MDLMTL_NUM_SLOTS] = {};
        MdlTexBuildMaterialSet(m_geom, MDLMTL_KEY_BLENDED, none, 0, &m_setA, &word);
        ASSERT_NE(nullptr, m_setA);
        EXPECT_EQ(MDLMTL_SET_FLAG_BLENDED, word) << i;
        unsigned sort = 0;
        unsigned shaderId = ShaderOf(m_setA->mtls[0], nullptr, &sort);
        Pass p = PassOf(shaderId, 0);
        EXPECT_EQ(cases[i].stages, p.stages) << i;
        EXPECT_EQ(cases[i].firstWord, p.stage[0].argFlags) << i;
        EXPECT_EQ(cases[i].sort, sort) << i;
        if (i == 0) {
            // The second layer's texture first.
            unsigned setId = 0, id = 0;
            uint32_t f = 0, mf = 0;
            IGrMaterialGetInfo(IGrMaterialResolve(m_setA->mtls[0]), &id, &f, &setId, &mf, &sort);
            unsigned count = 0;
            const unsigned* ids = nullptr;
            GrDdiMaterialGetTextures(setId, &count, &ids);
            ASSERT_LT((unsigned)p.stage[0].texLayer, count);
            EXPECT_EQ(IGrTextureGetId(IGrTextureFromHandle(m_base[1])), ids[p.stage[0].texLayer]);
            EXPECT_EQ(9u, p.stage[1].argFlags);
            EXPECT_EQ(19u, p.stage[1].colorOp);
        }
        EXPECT_TRUE(GrDeviceValidateMaterial(nullptr, m_setA->mtls[0])) << i;
        MdlMtlsRelease(m_geom, m_setA);
        m_setA = nullptr;
        MdlMtlsPurgeAll();
    }
}

// Out-of-range texture indices draw dark red; a binary material whose file
// cannot be named is the white stand-in, logged, not a hole in the set.
TEST_F(MdlMtl, DarkRedAndStandIn) {
    Layered({Layer(0, 0, 127)}, 0);
    MdlBinaryMtl binary = {};
    binary.mtlFileIndex = 5;           // the file lists no material file
    m_geom->m_binaryMtls.mtlCount = 1;
    m_geom->m_binaryMtls.mtls = &binary;
    LogLines log;
    Build(&m_setA, 0);
    ASSERT_EQ(2u, m_setA->mtlCount);
    unsigned shaderId = 0, setId = 0, sort = 0;
    uint32_t f = 0, mf = 0;
    IGrMaterialGetInfo(IGrMaterialResolve(m_setA->mtls[0]), &shaderId, &f, &setId, &mf, &sort);
    unsigned count = 0;
    const unsigned* ids = nullptr;
    GrDdiMaterialGetTextures(setId, &count, &ids);
    ASSERT_EQ(1u, count);
    EXPECT_EQ(IGrTextureGetId(IGrTextureFromHandle(MdlTexGetSharedTexture(MDLTEX_SHARED_DARK_RED))), ids[0]);
    ASSERT_NE(nullptr, m_setA->mtls[1]);
    EXPECT_EQ(IGrMaterialResolve(MdlTexGetSharedMaterial(MDLMTL_SHARED_NO_EFFECT)),
              IGrMaterialResolve(m_setA->mtls[1]));
    EXPECT_TRUE(log.Saw(L"binary material 0 of 'mtltest.mdl' could not be made"));

    // Texture mode 2 gives every material the white material.
    Build(&m_setB, (int32_t)MDLMTL_KEY_COMPLEXITY);
    for (unsigned i = 0; i < 2; ++i)
        EXPECT_EQ(IGrMaterialResolve(MdlTexGetSharedMaterial(MDLMTL_SHARED_WHITE)),
                  IGrMaterialResolve(m_setB->mtls[i]));
}

TEST(MdlMtlColor, ComplexityColours) {
    struct {
        unsigned parts;
        uint32_t color;
    } cases[] = {
        {0, 0xFFFFFFFF}, {4, 0xFF33FF33}, {5, 0xFF00FF00}, {10, 0xFFFFFF00}, {15, 0xFFFF0000}, {20, 0xFFFF0000},
    };
    for (auto& k : cases)
        EXPECT_EQ(k.color, MdlTexComplexityColor(k.parts)) << k.parts;
}

// On a model: readiness waits for a set unless a sync hold is taken; the
// texture modes build their sets (mode 2 marks the model's colours), an
// unknown mode changes nothing, and a texture parameter past 3 is refused.
TEST_F(MdlMtl, TextureModesParamsAndReadiness) {
    TempDir dir;
    std::wstring path = dir.file(L"missing.mdl");
    HModel h = ModelCreate(path.c_str(), nullptr, 0, nullptr);
    ASSERT_NE(nullptr, h);
    CModel* m = ModelResolve(h);
    ASSERT_NE(nullptr, m->m_geom);
    EXPECT_FALSE(ModelMaterialsReady(h));
    ModelHoldSyncTextures(true);
    EXPECT_TRUE(ModelMaterialsReady(h));
    ModelHoldSyncTextures(false);

    EXPECT_EQ(1u, MdlTexSetTextureMode(m, 2));
    ASSERT_NE(nullptr, m->m_mtls);
    EXPECT_EQ((int32_t)MDLMTL_KEY_COMPLEXITY, m->m_mtls->key);
    EXPECT_EQ(2u, m->m_texMode);
    EXPECT_NE(0u, m->m_state & MDLMTL_SET_FLAG_EFFECT);
    EXPECT_EQ(0u, MdlTexSetTextureMode(m, 3));
    EXPECT_EQ(2u, m->m_texMode);
    EXPECT_EQ(1u, MdlTexSetTextureMode(m, 0));
    EXPECT_EQ(0, m->m_mtls->key);
    EXPECT_EQ(1u, m->m_mtls->refCount);
    EXPECT_TRUE(ModelMaterialsReady(h));

    const uint32_t value[4] = {1, 2, 3, 4};
    MdlTexSetTextureParam(m, 3, value);
    EXPECT_EQ(4u, m->m_texParams[3][3]);
    {
        AssertCapture capture;
        MdlTexSetTextureParam(m, 4, value);
        EXPECT_TRUE(capture.saw("No valid case for switch variable 'param'"));
    }
    HandleClose(h);
    MdlMtlsPurgeAll();
    ModelDataPurgeAll();
}

// A binary material's file is named relative to the model file's folder;
// the material is made from it with the set's textures and the flags the
// material loader adds while the variant is 0.
TEST_F(MdlMtl, BinaryMaterialFileBesideTheModel) {
    TempDir dir;
    std::vector<uint8_t> file = ZmatFile({ZmatGrmtChunk(ZmatGrmt()), ZmatGrsnChunk({{0, 0, 0xFFFFFFFF, 0, 0}})});
    std::wstring path = dir.file(L"glow.zmat");
    FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(nullptr, f);
    fwrite(file.data(), 1, file.size(), f);
    fclose(f);

    ModelGeometry* geom = ModelGeometryCreate(dir.file(L"Model.mdl").c_str());
    wchar_t name[] = L"Glow.ZMAT";
    wchar_t* names[] = {name};
    MdlBinaryTex tex = {0, 1, MDLTEX_SLOT_ORDINARY};
    MdlBinaryMtl binary = {};
    binary.texCount = 1;
    geom->m_mtlFileCount = 1;
    geom->m_mtlFiles = names;
    geom->m_texFileCount = 3;
    geom->m_baseTexs = m_base;
    geom->m_binaryMtls.mtlCount = 1;
    geom->m_binaryMtls.mtls = &binary;
    geom->m_binaryMtls.texCount = 1;
    geom->m_binaryMtls.texs = &tex;

    HGrTexture none[MDLMTL_NUM_SLOTS] = {};
    uint32_t word = 0;
    MdlMtls* set = nullptr;
    MdlTexBuildMaterialSet(geom, 0, none, 0, &set, &word);
    ASSERT_NE(nullptr, set);
    ASSERT_NE(nullptr, set->mtls[0]);
    for (int frame = 0; frame < 50 && !IGrMaterialIsValid(IGrMaterialResolve(set->mtls[0])); ++frame)
        GrDeviceEndFrame(m_device);
    EXPECT_TRUE(IGrMaterialIsValid(IGrMaterialResolve(set->mtls[0])));
    unsigned shaderId = 0, setId = 0, sort = 0;
    uint32_t shaderFlags = 0, materialFlags = 0;
    IGrMaterialGetInfo(IGrMaterialResolve(set->mtls[0]), &shaderId, &shaderFlags, &setId, &materialFlags, &sort);
    EXPECT_EQ(0x4002u, materialFlags & 0x4002);
    unsigned count = 0;
    const unsigned* ids = nullptr;
    GrDdiMaterialGetTextures(setId, &count, &ids);
    ASSERT_EQ(1u, count);
    EXPECT_EQ(IGrTextureGetId(IGrTextureFromHandle(m_base[1])), ids[0]);

    MdlMtlsRelease(geom, set);
    MdlMtlsPurgeAll();
    geom->m_mtlFileCount = geom->m_texFileCount = 0;
    geom->m_mtlFiles = nullptr;
    geom->m_baseTexs = nullptr;
    geom->m_binaryMtls = MdlBinaryMtls{};
    ModelDataDestroy(geom);
}
