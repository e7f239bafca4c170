// Material shaders on a real device through the proxy: techniques of a
// material file chosen by shader quality and the device's shader versions,
// the fixed-function fallback, validation, the state a precompiled pass
// sets, the vertex shader set-up with its constants, releases of material
// ids and shaders rebuilt when the quality changes.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9ddi.h"
#include "engine/gr/dx9/dx9drawconst.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/dx9/dx9proxy.h"
#include "engine/gr/dx9/dx9shader.h"
#include "engine/gr/dx9/dx9shadergen.h"
#include "engine/gr/grint.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmatconst.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/gr/img/imgfmt.h"
#include "tests/engine/gr/dx9/dx9proxytest.h"
#include "tests/engine/gr/grtest.h"
#include "tests/engine/gr/zmatshaders.h"

namespace {

// vs_1_1: oPos = v0 * c0..c3 (grWorldViewProj); oD0 = c10 (a material
// constant).
const std::vector<uint32_t> VS11_CONSTANT_COLOR = {
    0xFFFE0101, 0x0000001F, 0x80000000, 0x900F0000,          // dcl_position v0
    0x00000014, 0xC00F0000, 0x90E40000, 0xA0E40000,          // m4x4 oPos, v0, c0
    0x00000001, 0xD00F0000, 0xA0E4000A,                      // mov oD0, c10
    0x0000FFFF};

const uint32_t PS_1_1 = 0xFFFF0101, PS_1_4 = 0xFFFF0104, PS_2_0 = 0xFFFF0200;

// The lines logged while it lives.
class LogWatch {
public:
    LogWatch() : m_queue(LogQueueOpen(0)) {}
    ~LogWatch() { LogQueueClose(m_queue); }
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

class DxShaderMat : public Dx9ProxyDeviceTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenDevice(64, 64));
        m_context->adapter.psVersion = PS_1_1;
        m_context->adapter.vsVersion = 0xFFFE0101;
        m_context->shaderQuality = 3;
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

    // The shader id of a material file with that "DX9S" chunk and one
    // texture; with layers it also has a one-layer fixed-function form.
    unsigned FileShader(const ZmatShadersDesc& desc, bool layers = true, unsigned transformCount = 0,
                        const int* transforms = nullptr) {
        ZmatGrmt params;
        params.texTransformRange = (uint8_t)transformCount;
        std::vector<std::vector<uint8_t>> chunks = {ZmatGrmtChunk(params)};
        if (layers)
            chunks.push_back(ZmatGrsnChunk({{0, 0, 0xFFFFFFFF, 0, 0}}));
        chunks.push_back(ZmatDx9sBuild(desc));
        std::vector<uint8_t> file = ZmatFile(chunks);
        HGrMaterial m = GrMaterialCreateFromData((unsigned)file.size(), file.data(), 1, &m_texture, transformCount,
                                                 transforms, 0);
        EXPECT_NE(nullptr, m);
        if (!m)
            return DDI_INVALID_ID;
        m_materials.push_back(m);
        unsigned shaderId = 0, setId = 0, sort = 0;
        uint32_t shaderFlags = 0, matFlags = 0;
        IGrMaterialGetInfo(IGrMaterialResolve(m), &shaderId, &shaderFlags, &setId, &matFlags, &sort);
        return shaderId;
    }

    // The technique the shader of an id draws with; -1 for fixed function.
    int Technique(unsigned shaderId) {
        Dx9ShaderBinary* binary = dynamic_cast<Dx9ShaderBinary*>(Dx9ShaderGet(m_context, shaderId));
        return binary ? (int)binary->GetTechnique() : -1;
    }

    int Validate(unsigned shaderId) {
        GrDdiCmdValidateMaterial record = {{sizeof(GrDdiCmdValidateMaterial), DDI_CMD_VALIDATE_MATERIAL}, shaderId};
        return Dx9ShaderValidate(m_context, &record);
    }

    DWORD Render(D3DRENDERSTATETYPE state) {
        DWORD value = 0xDEAD;
        m_context->device->GetRenderState(state, &value);
        return value;
    }

    unsigned StateCalls() {
        return g_dx9Proxy.calls[DX9P_SET_RENDER_STATE] + g_dx9Proxy.calls[DX9P_SET_SAMPLER_STATE] +
               g_dx9Proxy.calls[DX9P_SET_STAGE_STATE] + g_dx9Proxy.calls[DX9P_SET_PIXEL_SHADER];
    }

    static ZmatTechniqueDesc Tech(const char* name, uint16_t minPs) {
        ZmatTechniqueDesc t;
        t.name = name;
        t.minPs = minPs;
        return t;
    }

    HGrTexture m_texture = nullptr;
    std::vector<HGrMaterial> m_materials;
};

}  // namespace

// The first technique the device runs whose letter the quality allows,
// else the last one it runs; quality 0 and techniques beyond the device
// leave fixed function.
TEST_F(DxShaderMat, TechniqueByQualityAndVersions) {
    struct {
        std::vector<ZmatTechniqueDesc> techniques;
        unsigned level;
        uint32_t psVersion;
        int expected;
    } cases[] = {
        {{Tech("high", 0x0101), Tech("medium", 0x0101), Tech("low", 0x0101)}, 3, PS_1_1, 0},
        {{Tech("high", 0x0101), Tech("medium", 0x0101), Tech("low", 0x0101)}, 2, PS_1_1, 1},
        {{Tech("high", 0x0101), Tech("medium", 0x0101), Tech("low", 0x0101)}, 1, PS_1_1, 2},
        {{Tech("high", 0x0101), Tech("medium", 0x0101), Tech("low", 0x0101)}, 0, PS_1_1, -1},
        {{Tech("high", 0x0200), Tech("medium", 0x0104)}, 3, PS_1_1, -1},
        {{Tech("high", 0x0200), Tech("medium", 0x0104)}, 3, PS_1_4, 1},
        {{Tech("high", 0x0200), Tech("medium", 0x0104)}, 3, PS_2_0, 0},
        {{Tech("high", 0x0200), Tech("medium", 0x0101)}, 1, PS_1_1, 1},
        {{Tech("medium", 0x0101), Tech("xtra", 0x0101), Tech("low", 0x0101)}, 1, PS_1_1, 1},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        auto& k = cases[i];
        ZmatShadersDesc desc;
        desc.techniques = k.techniques;
        unsigned id = FileShader(desc);
        Dx9ShaderRelease(m_context, id);
        m_context->shaderQuality = k.level;
        m_context->adapter.psVersion = k.psVersion;
        LogWatch log;
        EXPECT_EQ(k.expected, Technique(id)) << "case " << i;
        EXPECT_EQ(0, Validate(id)) << "case " << i;
        EXPECT_EQ(i == 8, log.Saw(L"Invalid shader technique name for")) << "case " << i;
    }
}

// Validate answers 7 for a material neither form can draw; a chunk that
// names a state the tables do not manage, or is damaged, is refused with a
// log line and the material is drawn with its layers.
TEST_F(DxShaderMat, ValidationAndFallback) {
    ZmatShadersDesc tooNew;
    tooNew.techniques = {Tech("high", 0x0200)};
    unsigned layered = FileShader(tooNew, true);
    EXPECT_EQ(DDI_OK, Validate(layered));
    Dx9ShaderRelease(m_context, layered);
    const unsigned stages = m_context->adapter.textureStages;
    m_context->adapter.textureStages = 0;      // no fixed-function pass fits
    EXPECT_EQ(DDI_ERR_UNAVAILABLE, Validate(layered));
    m_context->adapter.textureStages = stages;

    struct {
        const char* what;
        ZmatShadersDesc desc;
        bool valid;
    } cases[] = {
        {"managed states", ZmatShadersDesc(), true},
        {"z enable", ZmatShadersDesc(), false},
        {"address w", ZmatShadersDesc(), false},
        {"pixel shader past the table", ZmatShadersDesc(), false},
        {"vertex program as pixel shader", ZmatShadersDesc(), false},
    };
    cases[0].desc.techniques[0].passes[0].states = {0x08480000, 0, 2, 1, 1};   // blend one, cull none, blend on
    cases[0].desc.samplers[0].block = {0x4E6, 3, 3, 2, 2, 2, 4};
    cases[0].desc.techniques[0].passes[0].samplers = {0};
    cases[1].desc.techniques[0].passes[0].states = {0x80, 0, 0};               // D3DRS_ZENABLE
    cases[2].desc.samplers[0].block = {0x8, 1};                                // D3DSAMP_ADDRESSW
    cases[2].desc.techniques[0].passes[0].samplers = {0};
    cases[3].desc.techniques[0].passes[0].pixelShader = 1;
    cases[4].desc.shaders = {ZmatShaderDesc{VS11_CONSTANT_COLOR, {}}};
    for (auto& k : cases) {
        unsigned id = FileShader(k.desc);
        LogWatch log;
        EXPECT_EQ(k.valid ? 0 : -1, Technique(id)) << k.what;
        EXPECT_EQ(!k.valid, log.Saw(L"Invalid shader data for")) << k.what;
        EXPECT_EQ(DDI_OK, Validate(id)) << k.what;
    }
}

// A precompiled pass: its render-state block, cull mode, projected stage,
// sampler states, pixel shader and fog colour; replayed with no call; the
// sampler-to-texture map with layers past the material's textures binding
// none; texture transforms through the material's table.
TEST_F(DxShaderMat, PassStateAndBindings) {
    ZmatShadersDesc desc;
    desc.samplers = {{0, {0x6, D3DTADDRESS_CLAMP, D3DTADDRESS_CLAMP}}, {1, {}}, {-1, {}}};
    ZmatPassDesc pass0;
    pass0.states = {0x08000000, 0, TRUE};
    pass0.samplers = {0, 1, 2};
    pass0.coordFlags = {0x100, 1};
    pass0.coordTransforms = {0x101, 5};
    pass0.passFlags = 0x2 | 0x80;
    ZmatPassDesc pass1;
    pass1.passFlags = 0x200;
    desc.techniques[0].passes = {pass0, pass1};
    const int transforms[] = {7, 9};
    unsigned id = FileShader(desc, true, 2, transforms);
    m_context->fogEnabled = 1;
    m_context->fogColorArgb = 0xFF336699;

    Dx9PassState state;
    bool last = true;
    ASSERT_EQ(1, Dx9ShaderBeginPass(m_context, id, 0, &state, &last));
    EXPECT_FALSE(last);
    ASSERT_EQ(3u, state.samplerCount);
    EXPECT_EQ(0u, state.texLayers[0]);
    EXPECT_EQ((uint32_t)DX9_NO_LAYER, state.texLayers[1]);   // the material has one texture
    EXPECT_EQ((uint32_t)DX9_NO_LAYER, state.texLayers[2]);
    ASSERT_EQ(2u, state.texCoordCount);
    EXPECT_EQ(9u | 0x100, state.texTransforms[0]);
    EXPECT_EQ(0xFFFFFFFFu, state.texTransforms[1]);
    EXPECT_EQ((DWORD)TRUE, Render(D3DRS_ALPHABLENDENABLE));
    EXPECT_EQ((DWORD)D3DCULL_CW, Render(D3DRS_CULLMODE));
    EXPECT_EQ(0u, Render(D3DRS_FOGCOLOR));
    DWORD value = 0;
    m_context->device->GetSamplerState(0, D3DSAMP_ADDRESSU, &value);
    EXPECT_EQ((DWORD)D3DTADDRESS_CLAMP, value);
    m_context->device->GetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, &value);
    EXPECT_EQ((DWORD)D3DTTFF_PROJECTED, value);
    m_context->device->GetTextureStageState(1, D3DTSS_TEXTURETRANSFORMFLAGS, &value);
    EXPECT_EQ((DWORD)D3DTTFF_DISABLE, value);
    IDirect3DPixelShader9* shader = nullptr;
    ASSERT_EQ(D3D_OK, m_context->device->GetPixelShader(&shader));
    ASSERT_NE(nullptr, shader);
    shader->Release();

    unsigned calls = StateCalls();
    ASSERT_EQ(1, Dx9ShaderBeginPass(m_context, id, 0, &state, &last));
    EXPECT_EQ(calls, StateCalls());

    // Pass 1: no block and no cull bits, white fog; past the last pass none.
    ASSERT_EQ(1, Dx9ShaderBeginPass(m_context, id, 1, &state, &last));
    EXPECT_TRUE(last);
    EXPECT_EQ((DWORD)FALSE, Render(D3DRS_ALPHABLENDENABLE));
    EXPECT_EQ((DWORD)D3DCULL_NONE, Render(D3DRS_CULLMODE));
    EXPECT_EQ(0xFFFFFFFFu, Render(D3DRS_FOGCOLOR));
    EXPECT_EQ(0, Dx9ShaderBeginPass(m_context, id, 2, &state, &last));

    // With fog off the colour is left alone.
    m_context->fogEnabled = 0;
    ASSERT_EQ(1, Dx9ShaderBeginPass(m_context, id, 0, &state, &last));
    EXPECT_EQ(0xFFFFFFFFu, Render(D3DRS_FOGCOLOR));
}

// Anisotropic filtering rewrites a sampler's filters unless its block asks
// for point filtering, no mip filter or more anisotropy than the device has.
TEST_F(DxShaderMat, AnisotropicSamplers) {
    GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_QUALITY_HIGH, 1);
    ASSERT_TRUE(GrDeviceValidate(m_device));
    m_context->adapter.caps = (m_context->adapter.caps & ~0xEu) | DX9_CAP_ANISOTROPY_8;
    struct {
        std::vector<uint32_t> block;
        std::vector<uint32_t> words;
    } cases[] = {
        {{0x6, 3, 3}, {0x4C6, 3, 3, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, 8}},
        {{}, {0x4C0, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, 8}},
        {{0x80, D3DTEXF_NONE}, {0x80, D3DTEXF_NONE}},
        {{0x40, D3DTEXF_POINT}, {0x40, D3DTEXF_POINT}},
        {{0x400, 16}, {0x400, 16}},
        {{0x400, 4}, {0x4C0, D3DTEXF_ANISOTROPIC, D3DTEXF_LINEAR, 8}},
    };
    for (size_t i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        ZmatShadersDesc desc;
        desc.samplers = {{0, cases[i].block}};
        desc.techniques[0].passes[0].samplers = {0};
        desc.techniques[0].name = "h" + std::to_string(i);
        Dx9ShaderBinary* binary = dynamic_cast<Dx9ShaderBinary*>(Dx9ShaderGet(m_context, FileShader(desc)));
        ASSERT_NE(nullptr, binary) << i;
        const uint32_t* words = binary->GetSamplerWords(0);
        ASSERT_EQ(1u, words[0]);
        std::vector<uint32_t> list(words + words[1], words + words[1] + cases[i].words.size());
        EXPECT_EQ(cases[i].words, list) << i;
    }
}

// The vertex shader of a pass: generated for the key of its flags, fog and
// light counts (seven at most of each kind), or the file's program with its
// built-in registers reported and its material constants loaded from the
// draw record, else the device, once per change.
TEST_F(DxShaderMat, VertexSetupAndConstants) {
    ZmatShadersDesc generated;
    generated.techniques[0].passes[0].vertexFlags = 0x1;
    unsigned genId = FileShader(generated);
    uint32_t builtins[DX9_BUILTIN_CONSTANTS];
    const unsigned fvf = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_TEX1;
    m_context->fogEnabled = 0;
    ASSERT_TRUE(Dx9ShaderSetupVertex(m_context, genId, 0x800, 0, fvf, 9, 2, nullptr, 0, builtins));
    unsigned lighting = Dx9ShaderCacheLastLighting(m_context->shaderCache);
    EXPECT_EQ(7u, lighting & VS_LIGHT_DIR_MASK);
    EXPECT_EQ(2u, (lighting & VS_LIGHT_POINT_MASK) >> VS_LIGHT_POINT_SHIFT);
    EXPECT_EQ(2u, (lighting & VS_HAZE_MASK) >> VS_HAZE_SHIFT);
    EXPECT_EQ((unsigned)(VS_LIGHT_DIFFUSE | VS_LIGHT_WRAP), lighting & ~0xFFu);
    EXPECT_EQ(fvf, m_context->drawState.fvf);
    EXPECT_NE(nullptr, m_context->drawState.vertexShader);

    ZmatShadersDesc program;
    program.shaders.push_back(ZmatShaderDesc{
        VS11_CONSTANT_COLOR, {{"grWorldViewProj", 0 | 4u << 16}, {"dxShaderMatTint", 10 | 1u << 16}}});
    program.techniques[0].passes[0].vertexShader = 1;
    unsigned id = FileShader(program);
    ASSERT_EQ(0, Technique(id));
    unsigned tint = GrMatConstLookup("dxShaderMatTint", 1);

    // The draw record's value; the same again makes no call.
    GrSubmodelConstant overrides[] = {{tint, {1, 2, 3, 4}}};
    unsigned before = g_dx9Proxy.calls[DX9P_SET_VS_CONSTANT];
    ASSERT_TRUE(Dx9ShaderSetupVertex(m_context, id, 0, 0, D3DFVF_XYZ, 0, 0, overrides, 1, builtins));
    Dx9FlushVertexConstants(m_context);  // as before a draw
    EXPECT_EQ(before + 1, g_dx9Proxy.calls[DX9P_SET_VS_CONSTANT]);
    EXPECT_EQ(4.0f, m_context->vsConstants[10][3]);
    EXPECT_EQ(0u | 4u << 16, builtins[5]);
    EXPECT_EQ(0xFFFFFFFFu, builtins[3]);
    ASSERT_TRUE(Dx9ShaderSetupVertex(m_context, id, 0, 0, D3DFVF_XYZ, 0, 0, overrides, 1, builtins));
    Dx9FlushVertexConstants(m_context);
    EXPECT_EQ(before + 1, g_dx9Proxy.calls[DX9P_SET_VS_CONSTANT]);

    // Without one (or with only others), the device's constant.
    const float device[4] = {5, 6, 7, 8};
    GrDeviceSetConstant(m_device, tint, device);
    ASSERT_TRUE(Dx9ShaderSetupVertex(m_context, id, 0, 0, D3DFVF_XYZ, 0, 0, nullptr, 0, builtins));
    EXPECT_EQ(8.0f, m_context->vsConstants[10][3]);
    GrSubmodelConstant other[] = {{tint + 1, {9, 9, 9, 9}}};
    ASSERT_TRUE(Dx9ShaderSetupVertex(m_context, id, 0, 0, D3DFVF_XYZ, 0, 0, other, 1, builtins));
    EXPECT_EQ(8.0f, m_context->vsConstants[10][3]);

    // A pass the shader does not have sets nothing up.
    EXPECT_FALSE(Dx9ShaderSetupVertex(m_context, id, 0, 1, D3DFVF_XYZ, 0, 0, nullptr, 0, builtins));
}

// A released material id loses its back-end shader (a second release does
// nothing); shader-quality and filter-quality changes rebuild every shader
// with the new quality, a reset keeps them.
TEST_F(DxShaderMat, ReleaseAndRebuild) {
    ZmatShadersDesc desc;
    desc.techniques = {Tech("high", 0x0101), Tech("low", 0x0101)};
    unsigned id = FileShader(desc);
    Dx9Shader* first = Dx9ShaderGet(m_context, id);
    ASSERT_EQ(first, Dx9ShaderGet(m_context, id));
    EXPECT_EQ(0, Technique(id));

    GrDdiCmdReleaseId release = {{sizeof(GrDdiCmdReleaseId), DDI_CMD_RELEASE_ID}, DDI_TYPE_MATERIAL, id};
    unsigned advance = 0;
    EXPECT_EQ(DDI_OK, Dx9DdiDispatch(m_context->deviceId, m_context, &release.hdr, &advance));
    EXPECT_TRUE(id >= m_context->shaderArrayCount || !m_context->shaderArray[id]);
    EXPECT_EQ(DDI_OK, Dx9DdiDispatch(m_context->deviceId, m_context, &release.hdr, &advance));

    EXPECT_EQ(0, Technique(id));
    GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_SHADER_QUALITY, 1);
    ASSERT_TRUE(GrDeviceValidate(m_device));
    EXPECT_EQ(1u, m_context->shaderQuality);
    EXPECT_EQ(nullptr, m_context->shaderList);
    EXPECT_NE(nullptr, m_context->shaderCache);
    EXPECT_EQ(1, Technique(id));

    GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_QUALITY_EXTRA, 1);
    ASSERT_TRUE(GrDeviceValidate(m_device));
    EXPECT_EQ(nullptr, m_context->shaderList);
    EXPECT_NE(nullptr, m_context->shaderCache);

    Dx9Shader* kept = Dx9ShaderGet(m_context, id);
    ASSERT_TRUE(Dx9ApplyState(m_context, GR_STATE_RESET));
    EXPECT_EQ(kept, Dx9ShaderGet(m_context, id));
}
