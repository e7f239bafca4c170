// Draw batches on a real device through the proxy: runs drawn pass by pass
// with the depth function and bias of each pass, the colour-write mask of
// each pass kind, fog left off when the device has none, state sent only on
// change, items reordered by vertex buffer inside a reorder group, empty
// batches, a lost device and a driver error that asks for a reset.  One
// textured, vertex-coloured quad is drawn through the renderer's own road
// and read back.
#include <gtest/gtest.h>

#include <string.h>
#include <vector>

#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/osinput.h"
#include "base/rtl/handle.h"
#include "engine/gr/dx9/dx9ddi.h"
#include "engine/gr/dx9/dx9draw.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/dx9/dx9proxy.h"
#include "engine/gr/dx9/dx9shader.h"
#include "engine/gr/grcombine.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grint.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grstage.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/gr/img/imgfmt.h"
#include "tests/engine/gr/dx9/dx9proxytest.h"
#include "tests/engine/gr/grtest.h"

namespace {

const unsigned VIEW_SIZE = 64;

struct DrawVertex {
    float x, y, z;
    uint32_t argb;
};

struct MaterialInfo {
    unsigned shaderId;
    uint32_t shaderFlags;
    unsigned setId;
};

// A draw batch written record by record, as the core writes one.
class BatchWriter {
public:
    BatchWriter() {
        GrDdiCmdDrawBatch header = {};
        header.hdr.size = sizeof(header);
        header.hdr.type = DDI_CMD_DRAW_BATCH;
        Append(&header, sizeof(header));
    }
    void Shader(const MaterialInfo& m) {
        GrDdiCmdDrawShader r = {};
        r.hdr.size = sizeof(r);
        r.hdr.type = DDI_CMD_DRAW_SHADER;
        r.shaderId = m.shaderId;
        r.shaderFlags = m.shaderFlags;
        Append(&r, sizeof(r));
    }
    void Material(const MaterialInfo& m) {
        GrDdiCmdDrawMaterial r = {};
        r.hdr.size = sizeof(r);
        r.hdr.type = DDI_CMD_DRAW_MATERIAL;
        r.materialId = m.setId;
        Append(&r, sizeof(r));
    }
    void Draw(unsigned modelId, unsigned geosetId, unsigned frustumId, unsigned reorderGroup,
              uint32_t materialFlags = 0) {
        GrDdiCmdDrawSubmodel r = {};
        r.hdr.size = sizeof(r);
        r.hdr.type = DDI_CMD_DRAW_GEOSET;
        r.modelId = modelId;
        r.geometryId = geosetId;
        r.frustumId = frustumId;
        r.materialFlags = materialFlags;
        r.color = 0xFFFFFFFF;
        r.reorderGroup = reorderGroup;
        Append(&r, sizeof(r));
    }
    const GrDdiCmdDrawBatch* Get() {
        GrDdiCmdDrawBatch* header = reinterpret_cast<GrDdiCmdDrawBatch*>(m_words.data());
        header->batchBytes = m_bytes;
        return header;
    }

private:
    void Append(const void* record, unsigned bytes) {
        m_words.resize((m_bytes + bytes + 7) / 8);
        memcpy(reinterpret_cast<uint8_t*>(m_words.data()) + m_bytes, record, bytes);
        m_bytes += bytes;
    }
    std::vector<uint64_t> m_words;   // 8-byte aligned, as queued records are
    unsigned m_bytes = 0;
};

class DxDraw : public Dx9ProxyDeviceTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenDevice(VIEW_SIZE, VIEW_SIZE));
        std::vector<uint32_t> pixels(16, 0xFF808080);
        void* bits[] = {pixels.data()};
        m_texture = GrTextureCreate(bits, GR_FORMAT_ARGB_8888, Coord2u{4, 4}, 1, GR_TEXTURE_NO_MIPMAPS);
        ASSERT_NE(nullptr, m_texture);
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        m_frustumId = GrIdObjectGetId(GrTransformGetSnapshot());
    }

    void TearDown() override {
        if (m_context)
            m_context->devLost = 0;
        for (HGrModel model : m_models)
            HandleClose(model);
        for (HGrMaterial m : m_materials)
            HandleClose(m);
        for (HGrGeoset g : m_geosets)
            HandleClose(g);
        if (m_texture)
            HandleClose(m_texture);
        Dx9ProxyDeviceTest::TearDown();
    }

    // A layer material whose every layer has the test texture.
    MaterialInfo Layers(std::vector<unsigned> ops, std::vector<uint32_t> flags = {}, uint32_t materialFlags = 0) {
        flags.resize(ops.size());
        std::vector<int> arrays(ops.size()), transforms(ops.size());
        std::vector<HGrTexture> textures(ops.size(), m_texture);
        HGrMaterial m = GrMaterialCreate((unsigned)ops.size(), textures.data(), ops.data(), flags.data(),
                                         arrays.data(), transforms.data(), materialFlags, 0);
        EXPECT_NE(nullptr, m);
        MaterialInfo info = {};
        if (!m)
            return info;
        m_materials.push_back(m);
        unsigned sort = 0;
        uint32_t matFlags = 0;
        IGrMaterialGetInfo(IGrMaterialResolve(m), &info.shaderId, &info.shaderFlags, &info.setId, &matFlags, &sort);
        return info;
    }

    // A geoset of vertexCount coloured vertices (all inside the view) and
    // triangles triangles over the first three.
    unsigned Geoset(unsigned vertexCount, unsigned triangles) {
        std::vector<DrawVertex> v(vertexCount, DrawVertex{0.0f, 0.0f, 0.5f, 0xFFFFFFFF});
        v[1].x = 0.5f;
        v[2].y = 0.5f;
        std::vector<uint16_t> indices(3 * triangles);
        for (unsigned i = 0; i < indices.size(); ++i)
            indices[i] = (uint16_t)(i % 3);
        HGrGeoset g = GrGeosetCreate(vertexCount, GR_FVF_POSITION | GR_FVF_DIFFUSE, v.data(),
                                     (unsigned)indices.size(), indices.data(), 0);
        EXPECT_NE(nullptr, g);
        if (!g)
            return 0;
        m_geosets.push_back(g);
        return GrIdObjectGetId(IGrGeosetResolve(g));
    }

    // A model of one submodel placed by identity transforms.
    HGrModel Model(HGrGeoset geoset, HGrMaterial material) {
        const void* geometry = geoset;
        HGrModel model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        EXPECT_NE(nullptr, model);
        if (!model)
            return nullptr;
        m_models.push_back(model);
        GrModelBindTransform(model);
        GrModel* ptr = IGrModelResolve(model);
        for (unsigned w = 0; w < IGrCombinerGetWorldCount(&ptr->m_combiner); ++w)
            GrModelStoreWorldTransform(model, w);
        return model;
    }
    unsigned ModelId() {
        if (m_models.empty()) {
            HGrTexture none = nullptr;
            unsigned op = GR_TEXOP_LOAD;
            uint32_t flags = 0;
            HGrMaterial material = GrMaterialCreate(1, &none, &op, &flags, nullptr, nullptr, 0, 1);
            EXPECT_NE(nullptr, material);
            m_materials.push_back(material);
            Model(m_geosets.at(0), material);
        }
        return GrIdObjectGetId(IGrModelResolve(m_models.at(0)));
    }

    int Run(BatchWriter& batch) { return Dx9DrawBatch(m_context, batch.Get()); }

    HGrTexture m_texture = nullptr;
    unsigned m_frustumId = 0;
    std::vector<HGrMaterial> m_materials;
    std::vector<HGrGeoset> m_geosets;
    std::vector<HGrModel> m_models;
};

}  // namespace

// A run of three items is drawn with pass 0, then again with pass 1: a
// later pass tests depth for equality unless it draws over pass 0 on
// purpose (wireframe), which also pulls it nearer by one depth step.
TEST_F(DxDraw, RunsDrawnPassByPass) {
    struct {
        unsigned stages;
        std::vector<unsigned> ops;
        std::vector<uint32_t> flags;
        DWORD zFunc1;
        DWORD bias1;
    } cases[] = {
        {2, {0, 4}, {}, D3DCMP_EQUAL, 0},
        {4, {0, 13}, {0, GR_TEXFLAG_WIREFRAME}, D3DCMP_LESSEQUAL, 0xB7800080},
    };
    unsigned geosets[3] = {Geoset(3, 1), Geoset(3, 2), Geoset(3, 3)};
    unsigned modelId = ModelId();
    for (auto& k : cases) {
        m_context->adapter.textureStages = k.stages;
        MaterialInfo m = Layers(k.ops, k.flags);
        ASSERT_EQ(2u, Dx9ShaderGetPassCount(m_context, m.shaderId));
        BatchWriter batch;
        batch.Shader(m);
        batch.Material(m);
        for (unsigned i = 0; i < 3; ++i)
            batch.Draw(modelId, geosets[i], m_frustumId, 1);
        Dx9ProxyClear();
        ASSERT_EQ(DDI_OK, Run(batch));
        ASSERT_EQ(6u, g_dx9Proxy.drawCount);
        for (unsigned i = 0; i < 6; ++i) {
            const Dx9ProxyDraw& d = g_dx9Proxy.draws[i];
            EXPECT_EQ(i % 3 + 1, d.primitives) << i;
            EXPECT_EQ(i < 3 ? (DWORD)D3DCMP_LESSEQUAL : k.zFunc1, d.zFunc) << i;
            EXPECT_EQ(i < 3 ? 0u : k.bias1, d.depthBias) << i;
        }
        // Set once per pass, not per item.
        EXPECT_LE(g_dx9Proxy.renderStates[D3DRS_ZFUNC], 2u);
        EXPECT_LE(g_dx9Proxy.renderStates[D3DRS_DEPTHBIAS], 2u);
    }
    EXPECT_TRUE(GrDeviceEndFrame(m_device));
}

// The colour-write mask of each kind of pass; a batch repeated with the
// same state makes no render-state call at all.
TEST_F(DxDraw, ColorWriteMaskAndStateOnlyOnChange) {
    struct {
        uint32_t materialFlags;
        DWORD mask;
    } cases[] = {{0, 15}, {0x8, 0}, {0x10, D3DCOLORWRITEENABLE_ALPHA}, {0, 15}};
    unsigned geoset = Geoset(3, 1);
    unsigned modelId = ModelId();
    for (auto& k : cases) {
        MaterialInfo m = Layers({0}, {}, k.materialFlags);
        BatchWriter batch;
        batch.Shader(m);
        batch.Material(m);
        batch.Draw(modelId, geoset, m_frustumId, 1);
        batch.Draw(modelId, geoset, m_frustumId, 2);
        Dx9ProxyClear();
        ASSERT_EQ(DDI_OK, Run(batch));
        ASSERT_EQ(2u, g_dx9Proxy.drawCount) << k.materialFlags;
        EXPECT_EQ(k.mask, g_dx9Proxy.draws[0].colorWrite) << k.materialFlags;
        EXPECT_LE(g_dx9Proxy.renderStates[D3DRS_COLORWRITEENABLE], 1u);

        Dx9ProxyClear();
        ASSERT_EQ(DDI_OK, Run(batch));
        EXPECT_EQ(2u, g_dx9Proxy.drawCount);
        EXPECT_EQ(0u, g_dx9Proxy.calls[DX9P_SET_RENDER_STATE]) << k.materialFlags;
        // Stream 0 bound once for both items, unbound at the batch's end.
        EXPECT_EQ(2u, g_dx9Proxy.calls[DX9P_SET_STREAM_SOURCE]) << k.materialFlags;
    }
    EXPECT_TRUE(GrDeviceEndFrame(m_device));
}

// Fog follows the item's material flags only while the device has fog.
TEST_F(DxDraw, FogOnlyWhereTheDeviceHasIt) {
    struct {
        unsigned fog;
        uint32_t materialFlags;
        DWORD enabled;
    } cases[] = {{0, 0, FALSE}, {1, 0, TRUE}, {1, 0x100, FALSE}, {0, 0, FALSE}};
    unsigned geoset = Geoset(3, 1);
    unsigned modelId = ModelId();
    MaterialInfo m = Layers({0});
    unsigned sets = 0;
    for (auto& k : cases) {
        m_context->fogEnabled = k.fog;
        BatchWriter batch;
        batch.Shader(m);
        batch.Material(m);
        batch.Draw(modelId, geoset, m_frustumId, 1, k.materialFlags);
        Dx9ProxyClear();
        ASSERT_EQ(DDI_OK, Run(batch));
        DWORD value = 0xDEAD;
        m_context->device->GetRenderState(D3DRS_FOGENABLE, &value);
        EXPECT_EQ(k.enabled, value) << k.fog << " " << k.materialFlags;
        sets += g_dx9Proxy.renderStates[D3DRS_FOGENABLE];
    }
    // Off from the start: the first and last cases send nothing.
    EXPECT_EQ(2u, sets);
    EXPECT_TRUE(GrDeviceEndFrame(m_device));
}

// Five vertex buffers in one reorder group: the items of the first three
// buffers are drawn grouped by buffer, those of the fourth and fifth in
// arrival order; a new reorder group starts afresh.
TEST_F(DxDraw, ItemsGroupedByVertexBuffer) {
    // Each geoset is large enough for a buffer of its own; its triangle
    // count names it in the draw log.
    const unsigned vertices = DX9_BUFFER_DEDICATED_FROM / sizeof(DrawVertex) + 16;
    unsigned g[5];
    for (unsigned i = 0; i < 5; ++i)
        g[i] = Geoset(vertices, i + 1);
    unsigned modelId = ModelId();
    MaterialInfo m = Layers({0});
    BatchWriter batch;
    batch.Shader(m);
    batch.Material(m);
    for (unsigned round = 0; round < 2; ++round)
        for (unsigned i = 0; i < 5; ++i)
            batch.Draw(modelId, g[i], m_frustumId, 1);
    batch.Draw(modelId, g[4], m_frustumId, 2);
    batch.Draw(modelId, g[0], m_frustumId, 2);
    Dx9ProxyClear();
    ASSERT_EQ(DDI_OK, Run(batch));
    const unsigned expected[] = {1, 1, 2, 2, 3, 3, 4, 5, 4, 5, 5, 1};
    ASSERT_EQ(12u, g_dx9Proxy.drawCount);
    for (unsigned i = 0; i < 12; ++i)
        EXPECT_EQ(expected[i], g_dx9Proxy.draws[i].primitives) << i;
    EXPECT_TRUE(GrDeviceEndFrame(m_device));
}

// A batch of a header only, an item whose shader cannot draw, a lost device
// and a driver error.
TEST_F(DxDraw, EmptyLostAndFailingBatches) {
    unsigned geoset = Geoset(3, 1);
    unsigned modelId = ModelId();
    MaterialInfo m = Layers({0});

    BatchWriter empty;
    Dx9ProxyClear();
    EXPECT_EQ(DDI_OK, Run(empty));
    EXPECT_EQ(DDI_OK, Dx9DdiExecute(m_context->deviceId, sizeof(GrDdiCmdDrawBatch), empty.Get()));
    EXPECT_EQ(0u, g_dx9Proxy.calls[DX9P_DRAW]);

    BatchWriter batch;
    batch.Shader(m);
    batch.Material(m);
    batch.Draw(modelId, geoset, m_frustumId, 1);
    batch.Draw(modelId, geoset, m_frustumId, 2);

    // Lost inside the scene: nothing drawn.
    m_context->devLost = 1;
    EXPECT_EQ(DDI_ERR_DEVICE_LOST, Run(batch));
    EXPECT_EQ(0u, g_dx9Proxy.calls[DX9P_DRAW]);
    m_context->devLost = 0;

    // The driver fails the first draw: the batch stops there, later batches
    // draw nothing, and the frame end asks for the reset.
    Dx9ProxyFail(DX9P_DRAW, D3DERR_DRIVERINTERNALERROR, 1);
    EXPECT_EQ(DDI_ERR_DRIVER, Run(batch));
    EXPECT_EQ(1u, g_dx9Proxy.calls[DX9P_DRAW]);
    EXPECT_EQ(1u, m_context->resetPending);
    EXPECT_EQ(DDI_ERR_DRIVER, Run(batch));
    EXPECT_EQ(1u, g_dx9Proxy.calls[DX9P_DRAW]);
    EXPECT_EQ(DDI_OK, Run(empty));
    EXPECT_TRUE(GrDeviceEndFrame(m_device));
    EXPECT_EQ(0u, m_context->resetPending);
    bool driverError = false;
    OsMsg msg = {};
    while (OsInputGetMessage(&msg)) {
        driverError |= msg.type == OS_MSG_DRIVER_ERROR;
        if (msg.data)
            MemFree(msg.data);
        msg = {};
    }
    EXPECT_TRUE(driverError);

    // Next frame: drawn again, with the device left as a batch leaves it.
    Dx9ProxyClear();
    EXPECT_EQ(DDI_OK, Run(batch));
    EXPECT_EQ(2u, g_dx9Proxy.calls[DX9P_DRAW]);
    IDirect3DVertexBuffer9* stream = nullptr;
    UINT offset = 1, stride = 1;
    ASSERT_EQ(D3D_OK, m_context->device->GetStreamSource(0, &stream, &offset, &stride));
    EXPECT_EQ(nullptr, stream);
    IDirect3DVertexShader9* vs = nullptr;
    m_context->device->GetVertexShader(&vs);
    EXPECT_EQ(nullptr, vs);
    if (vs)
        vs->Release();
    EXPECT_EQ(0u, m_context->drawInBatch);
    EXPECT_TRUE(GrDeviceEndFrame(m_device));
}

// One textured, vertex-coloured quad under an orthographic projection,
// drawn through the renderer's road and read back: it covers the pixels of
// its rectangle (y upward) and no others.
TEST_F(DxDraw, QuadThroughTheRoadLandsWhereExpected) {
    struct TexVertex {
        float x, y, z;
        uint32_t argb;
        float u, v;
    };
    const float x0 = 8, y0 = 40, x1 = 24, y1 = 56;
    TexVertex v[4] = {{x0, y0, 1, 0xFFFF0000, 0, 1},
                      {x1, y0, 1, 0xFFFF0000, 1, 1},
                      {x0, y1, 1, 0xFFFF0000, 0, 0},
                      {x1, y1, 1, 0xFFFF0000, 1, 0}};
    uint16_t indices[6] = {0, 2, 1, 1, 2, 3};
    HGrGeoset geoset = GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_DIFFUSE | GR_FVF_TEXCOORD0, v, 6, indices, 0);
    ASSERT_NE(nullptr, geoset);
    m_geosets.push_back(geoset);
    // A load layer: the texels replace the vertex colour.
    unsigned op = GR_TEXOP_LOAD;
    uint32_t flags = 0;
    int array = 0, transform = 0;
    HGrMaterial material = GrMaterialCreate(1, &m_texture, &op, &flags, &array, &transform,
                                            GR_MATERIAL_DISABLE_CULLING, 0);
    ASSERT_NE(nullptr, material);
    m_materials.push_back(material);

    GrTransformLoadIdentity(GR_TRANSFORM_PROJECTION);
    GrRect rect = {0, 0, (float)VIEW_SIZE, (float)VIEW_SIZE};
    GrTransformOrtho(GR_TRANSFORM_PROJECTION, &rect, 100.0f);
    GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
    GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
    HGrModel model = Model(geoset, material);
    ASSERT_NE(nullptr, model);

    const unsigned black = 0xFF000000;
    GrDeviceClear(m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &black);
    Dx9ProxyClear();
    GrDeviceRenderModels(m_device, 1, &model, 0);
    std::vector<uint32_t> pixels(VIEW_SIZE * VIEW_SIZE, 0xDEADBEEF);
    ASSERT_TRUE(GrDeviceReadPixels(m_device, GR_FORMAT_ARGB_8888, Coord2u{VIEW_SIZE, VIEW_SIZE}, pixels.data()));
    EXPECT_TRUE(GrDeviceEndFrame(m_device));
    EXPECT_EQ(1u, g_dx9Proxy.calls[DX9P_DRAW]);

    // Screen rows run downward: world y 40..56 covers rows 8..23.
    unsigned covered = 0, misplaced = 0;
    for (unsigned y = 0; y < VIEW_SIZE; ++y)
        for (unsigned x = 0; x < VIEW_SIZE; ++x) {
            uint32_t p = pixels[y * VIEW_SIZE + x] & 0xFFFFFF;
            bool inside = x >= 8 && x < 24 && y >= 8 && y < 24;
            if (inside && p != 0)
                ++covered;
            if (!inside && p != 0)
                ++misplaced;
        }
    EXPECT_EQ(16u * 16u, covered);
    EXPECT_EQ(0u, misplaced);
    // The grey texels, sampled through the material's texture list.
    uint32_t centre = pixels[16 * VIEW_SIZE + 16] & 0xFFFFFF;
    for (unsigned shift : {0u, 8u, 16u})
        EXPECT_NEAR((int)((centre >> shift) & 0xFF), 0x80, 2) << std::hex << centre;
}
