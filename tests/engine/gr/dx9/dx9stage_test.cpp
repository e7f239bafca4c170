// Fixed-function stages on a real device through the proxy: the frame
// blend, alpha test and fog colour of each kind of frame op, the stage
// limit retry that spreads layers over more passes, materials the device
// cannot draw, texture-coordinate sources and sampler filters, and passes
// replayed without repeating unchanged states.
#include <gtest/gtest.h>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/dx9/dx9ddi.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/dx9/dx9proxy.h"
#include "engine/gr/dx9/dx9shader.h"
#include "engine/gr/grint.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grstage.h"
#include "engine/gr/grtex.h"
#include "engine/gr/img/imgfmt.h"
#include "tests/engine/gr/grtest.h"
#include "tests/engine/gr/dx9/dx9proxytest.h"

namespace {

class DxStage : public Dx9ProxyDeviceTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenDevice(64, 64));
        m_context->adapter.textureStages = 4;
        m_context->adapter.compatFlags = 0;
        std::vector<uint32_t> pixels(16, 0xFF808080);
        void* bits[] = {pixels.data()};
        m_texture = GrTextureCreate(bits, GR_FORMAT_ARGB_8888, Coord2u{4, 4}, 1, GR_TEXTURE_NO_MIPMAPS);
        ASSERT_NE(nullptr, m_texture);
    }

    void TearDown() override {
        for (HGrMaterial m : m_materials)
            HandleClose(m);
        if (m_texture)
            HandleClose(m_texture);
        Dx9ProxyDeviceTest::TearDown();
    }

    // A layer material whose every layer has the test texture.
    unsigned Layers(std::vector<unsigned> ops, std::vector<uint32_t> flags = {}, std::vector<int> arrays = {},
                    std::vector<int> transforms = {}, uint32_t materialFlags = 0) {
        flags.resize(ops.size());
        arrays.resize(ops.size());
        transforms.resize(ops.size());
        std::vector<HGrTexture> textures(ops.size(), m_texture);
        HGrMaterial m = GrMaterialCreate((unsigned)ops.size(), textures.data(), ops.data(), flags.data(),
                                         arrays.data(), transforms.data(), materialFlags, 0);
        EXPECT_NE(nullptr, m);
        if (!m)
            return DDI_INVALID_ID;
        m_materials.push_back(m);
        unsigned shaderId = 0, setId = 0, sort = 0;
        uint32_t shaderFlags = 0, matFlags = 0;
        IGrMaterialGetInfo(IGrMaterialResolve(m), &shaderId, &shaderFlags, &setId, &matFlags, &sort);
        return shaderId;
    }

    DWORD Render(D3DRENDERSTATETYPE state) {
        DWORD value = 0xDEAD;
        m_context->device->GetRenderState(state, &value);
        return value;
    }
    DWORD Sampler(unsigned sampler, D3DSAMPLERSTATETYPE state) {
        DWORD value = 0xDEAD;
        m_context->device->GetSamplerState(sampler, state, &value);
        return value;
    }
    DWORD Stage(unsigned stage, D3DTEXTURESTAGESTATETYPE state) {
        DWORD value = 0xDEAD;
        m_context->device->GetTextureStageState(stage, state, &value);
        return value;
    }
    unsigned Calls() {
        return g_dx9Proxy.calls[DX9P_SET_RENDER_STATE] + g_dx9Proxy.calls[DX9P_SET_SAMPLER_STATE] +
               g_dx9Proxy.calls[DX9P_SET_STAGE_STATE];
    }

    HGrTexture m_texture = nullptr;
    std::vector<HGrMaterial> m_materials;
};

}  // namespace

// Each frame op's blend factors, alpha test and fog colour on the device.
TEST_F(DxStage, FrameBlendAlphaTestAndFog) {
    struct {
        std::vector<unsigned> ops;
        uint32_t flags;
        DWORD blend, src, dest, test, func, ref, fog;
    } cases[] = {
        {{0}, 0, FALSE, D3DBLEND_ONE, D3DBLEND_ZERO, FALSE, D3DCMP_ALWAYS, 0, 0xFF336699},
        {{3}, 0, TRUE, D3DBLEND_ONE, D3DBLEND_ONE, FALSE, D3DCMP_ALWAYS, 0, 0x00000000},
        {{13}, 0, TRUE, D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, FALSE, D3DCMP_ALWAYS, 0, 0xFFFFFFFF},
        {{14}, 0, TRUE, D3DBLEND_DESTCOLOR, D3DBLEND_SRCCOLOR, FALSE, D3DCMP_ALWAYS, 0, 0xFF7F7F7F},
        {{2}, 0, TRUE, D3DBLEND_ONE, D3DBLEND_ZERO, TRUE, D3DCMP_LESSEQUAL, 127, 0xFF336699},
        {{7}, 0, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, TRUE, D3DCMP_GREATEREQUAL, 1, 0xFF336699},
        {{7}, GR_TEXFLAG_ALPHA_CUTOUT, TRUE, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, TRUE, D3DCMP_GREATEREQUAL,
         192, 0xFF336699},
        {{5}, 0, TRUE, D3DBLEND_ONE, D3DBLEND_SRCALPHA, TRUE, D3DCMP_GREATEREQUAL, 0, 0x00000000},
        {{8}, 0, TRUE, D3DBLEND_INVSRCALPHA, D3DBLEND_SRCALPHA, TRUE, D3DCMP_LESSEQUAL, 254, 0xFF336699},
    };
    m_context->fogEnabled = 1;
    m_context->fogColorArgb = 0xFF336699;
    for (auto& k : cases) {
        Dx9ShaderStage shader(m_context, Layers(k.ops, {k.flags}));
        ASSERT_TRUE(shader.IsValid()) << k.ops[0];
        ASSERT_EQ(1, shader.BeginPass(0, nullptr));
        EXPECT_EQ(k.blend, Render(D3DRS_ALPHABLENDENABLE)) << k.ops[0];
        EXPECT_EQ(k.src, Render(D3DRS_SRCBLEND)) << k.ops[0];
        EXPECT_EQ(k.dest, Render(D3DRS_DESTBLEND)) << k.ops[0];
        EXPECT_EQ(k.test, Render(D3DRS_ALPHATESTENABLE)) << k.ops[0];
        EXPECT_EQ(k.func, Render(D3DRS_ALPHAFUNC)) << k.ops[0];
        EXPECT_EQ(k.ref, Render(D3DRS_ALPHAREF)) << k.ops[0];
        EXPECT_EQ(k.fog, Render(D3DRS_FOGCOLOR))  << k.ops[0];
        EXPECT_EQ((DWORD)D3DSTENCILOP_REPLACE, Render(D3DRS_STENCILPASS)) << k.ops[0];
    }

    // The same colour again costs no call (white is a value like any other); with fog off the colour goes
    // back to its default and fog stays disabled.
    Dx9ShaderStage multiply(m_context, Layers({13}));
    ASSERT_EQ(1, multiply.BeginPass(0, nullptr));
    unsigned calls = g_dx9Proxy.calls[DX9P_SET_RENDER_STATE];
    ASSERT_EQ(1, multiply.BeginPass(0, nullptr));
    EXPECT_EQ(calls, g_dx9Proxy.calls[DX9P_SET_RENDER_STATE]);
    m_context->fogEnabled = 0;
    ASSERT_EQ(1, multiply.BeginPass(0, nullptr));
    EXPECT_EQ(0u, Render(D3DRS_FOGCOLOR));
    EXPECT_EQ((DWORD)FALSE, Render(D3DRS_FOGENABLE));
}

// A pass is replayed with no state call when nothing changed; a second
// material sends only what differs; stencil, cull and wireframe from the
// shader flags and layers, the wireframe pass testing depth for equality.
TEST_F(DxStage, ReplaySendsOnlyChangesAndPassStates) {
    Dx9ShaderStage opaque(m_context, Layers({0, 13}));
    ASSERT_TRUE(opaque.IsValid());
    Dx9PassState state = {};
    ASSERT_EQ(1, opaque.BeginPass(0, &state));
    EXPECT_EQ(2u, state.samplerCount);
    EXPECT_EQ(0u, state.texLayers[0]);
    EXPECT_EQ(1u, state.texLayers[1]);
    EXPECT_EQ(nullptr, state.psConstants);
    EXPECT_EQ((DWORD)D3DTOP_MODULATE, Stage(1, D3DTSS_COLOROP));
    EXPECT_EQ((DWORD)D3DTEXF_LINEAR, Sampler(1, D3DSAMP_MAGFILTER));
    EXPECT_EQ((DWORD)D3DCULL_CCW, Render(D3DRS_CULLMODE));
    unsigned calls = Calls();
    ASSERT_EQ(1, opaque.BeginPass(0, nullptr));
    EXPECT_EQ(calls, Calls());

    // One layer: stage 1 and sampler 1 go back to their defaults.
    Dx9ShaderStage single(m_context, Layers({0}, {}, {}, {}, GR_MATERIAL_STENCIL_INCREMENT));
    ASSERT_EQ(1, single.BeginPass(0, nullptr));
    EXPECT_EQ((DWORD)D3DTOP_DISABLE, Stage(1, D3DTSS_COLOROP));
    EXPECT_EQ((DWORD)D3DTEXF_POINT, Sampler(1, D3DSAMP_MAGFILTER));
    EXPECT_EQ((DWORD)D3DSTENCILOP_INCRSAT, Render(D3DRS_STENCILPASS));
    EXPECT_GT(Calls(), calls);
    calls = Calls();
    ASSERT_EQ(1, single.BeginPass(0, nullptr));
    EXPECT_EQ(calls, Calls());

    // A wireframe layer is drawn in a pass of its own over pass 0.
    Dx9ShaderStage wire(m_context, Layers({0, 13}, {0, GR_TEXFLAG_WIREFRAME}));
    ASSERT_EQ(2u, wire.GetPassCount());
    ASSERT_EQ(1, wire.BeginPass(0, &state));
    EXPECT_EQ(0u, state.passFlags & DX9_PASSFLAG_DEPTH_EQUAL);
    EXPECT_EQ((DWORD)D3DFILL_SOLID, Render(D3DRS_FILLMODE));
    ASSERT_EQ(1, wire.BeginPass(1, &state));
    EXPECT_EQ((uint32_t)DX9_PASSFLAG_DEPTH_EQUAL, state.passFlags & DX9_PASSFLAG_DEPTH_EQUAL);
    EXPECT_EQ((DWORD)D3DFILL_WIREFRAME, Render(D3DRS_FILLMODE));
    EXPECT_EQ(0, wire.BeginPass(2, nullptr));
}

// On a device of two texture stages a pass starts at three records; a
// stage op without a fixed-function form makes the pass ask again with
// two, and the layers spread over more passes.  Materials the device
// cannot draw at any limit end up without passes.
TEST_F(DxStage, StageLimitRetryAndUndrawableMaterials) {
    m_context->adapter.textureStages = 2;
    Dx9ShaderStage fits(m_context, Layers({0, 13}));
    ASSERT_EQ(1u, fits.GetPassCount());
    unsigned stages = 0;
    ASSERT_NE(nullptr, fits.GetPassWords(0, &stages, nullptr));
    EXPECT_EQ(3u, stages);

    // Op 4 has no stage form: its layer becomes the frame op of pass 1.
    Dx9ShaderStage split(m_context, Layers({0, 4}));
    ASSERT_EQ(2u, split.GetPassCount());
    const uint32_t* words = split.GetPassWords(1, &stages, nullptr);
    ASSERT_NE(nullptr, words);
    EXPECT_EQ(2u, stages);
    EXPECT_EQ(4u, words[0]);

    // A bump stage on an adapter that cannot bump-map.
    const unsigned bufferOp[] = {0};
    const unsigned stageCount[] = {1};
    const uint32_t argFlags[] = {0x1 | 0x2};
    const unsigned colorOp[] = {23};
    const unsigned alphaOp[] = {16};
    HGrMaterial bump = GrMaterialCreateMultiPass(1, bufferOp, stageCount, 1, argFlags, nullptr, colorOp, alphaOp,
                                                 nullptr, nullptr, nullptr, 0, 0);
    ASSERT_NE(nullptr, bump);
    m_materials.push_back(bump);
    unsigned bumpId = 0, setId, sort;
    uint32_t flags, matFlags;
    IGrMaterialGetInfo(IGrMaterialResolve(bump), &bumpId, &flags, &setId, &matFlags, &sort);
    EXPECT_TRUE(Dx9ShaderStage(m_context, bumpId).IsValid());
    m_context->adapter.compatFlags = 0x400;
    EXPECT_FALSE(Dx9ShaderStage(m_context, bumpId).IsValid());
    m_context->adapter.compatFlags = 0;

    // A program material has no fixed-function form.
    const uint32_t tokens[] = {0xFFFF0101, 0x0000FFFF};
    HGrMaterialProgram program = GrMaterialProgramCreate(0, sizeof(tokens), tokens, 0, nullptr);
    ASSERT_TRUE(program);
    const unsigned textureCount[] = {0};
    const unsigned frameBlend[] = {3};
    HGrMaterial pm = GrMaterialCreateProgram(1, &program, nullptr, textureCount, nullptr, nullptr, nullptr, nullptr,
                                             frameBlend, 0, 0);
    ASSERT_NE(nullptr, pm);
    m_materials.push_back(pm);
    unsigned programId = 0;
    IGrMaterialGetInfo(IGrMaterialResolve(pm), &programId, &flags, &setId, &matFlags, &sort);
    Dx9ShaderStage programStage(m_context, programId);
    EXPECT_FALSE(programStage.IsValid());
    EXPECT_EQ(0, programStage.BeginPass(0, nullptr));
    Dx9PassVertexInfo info;
    EXPECT_FALSE(programStage.GetPassVertexInfo(0, &info));
    HandleClose(program);
}

// Texture-coordinate sources of set indices and generated coordinates,
// with and without transforms; anisotropic filtering and the level bias.
TEST_F(DxStage, CoordinateSourcesAndSamplers) {
    Dx9ShaderStage shader(m_context, Layers({0, 13, 13}, {GR_TEXFLAG_TRANSFORM, GR_TEXFLAG_TEXCOORD_3D, 0},
                                            {1, -1, -2}, {0, 0, 0}));
    ASSERT_TRUE(shader.IsValid());
    Dx9PassVertexInfo info;
    ASSERT_TRUE(shader.GetPassVertexInfo(0, &info));
    EXPECT_EQ(-1, info.vertexShaderId);
    EXPECT_EQ(0u, info.vertexFlags);
    ASSERT_EQ(3u, info.texCoordCount);
    EXPECT_EQ(1u + 0x8000, info.texCoordSources[0]);
    EXPECT_EQ(0x2Cu + 0x100 + 0x200, info.texCoordSources[1]);
    EXPECT_EQ(0x2Bu + 0x200, info.texCoordSources[2]);
    Dx9PassState state;
    ASSERT_EQ(1, shader.BeginPass(0, &state));
    EXPECT_EQ((uint32_t)DX9_PASSFLAG_TEX_TRANSFORM, state.passFlags & DX9_PASSFLAG_TEX_TRANSFORM);
    EXPECT_EQ(0u, state.texTransforms[0]);
    EXPECT_EQ((DWORD)D3DTTFF_PROJECTED, Stage(1, D3DTSS_TEXTURETRANSFORMFLAGS));

    m_context->adapter.caps = (m_context->adapter.caps & ~DX9_CAP_ANISOTROPY_16) | DX9_CAP_ANISOTROPY_4 |
                              DX9_CAP_ANISOTROPY_8;
    Dx9ShaderStage sharp(m_context, Layers({0, 13}, {0x2000 | 0x8000 | 0x80, 0x4000 | 0x10000}));
    ASSERT_EQ(1, sharp.BeginPass(0, nullptr));
    EXPECT_EQ((DWORD)D3DTEXF_ANISOTROPIC, Sampler(0, D3DSAMP_MINFILTER));
    EXPECT_EQ(8u, Sampler(0, D3DSAMP_MAXANISOTROPY));
    EXPECT_EQ(0xBF000000u, Sampler(0, D3DSAMP_MIPMAPLODBIAS));
    EXPECT_EQ((DWORD)D3DTADDRESS_CLAMP, Sampler(0, D3DSAMP_ADDRESSU));
    EXPECT_EQ((DWORD)D3DTADDRESS_WRAP, Sampler(0, D3DSAMP_ADDRESSV));
    EXPECT_EQ((DWORD)D3DTEXF_LINEAR, Sampler(1, D3DSAMP_MINFILTER));
    EXPECT_EQ((DWORD)D3DTEXF_POINT, Sampler(1, D3DSAMP_MIPFILTER));
    EXPECT_EQ(0x3F000000u, Sampler(1, D3DSAMP_MIPMAPLODBIAS));

    // A generated source the vertex shader cannot make: no passes.
    EXPECT_FALSE(Dx9ShaderStage(m_context, Layers({0}, {}, {-5})).IsValid());
}
