// Device textures and render targets on a real Direct3D 9 device: each way
// a format is chosen, drawn from the test and read back; rectangle updates;
// bindings that send nothing when unchanged; the level-of-detail manager;
// render targets drawn into, read back, copied into, resized while current
// and brought back first, under their ids, after a reset; the hardware
// cursor.  Faults Direct3D does not produce here come through the proxy.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/dx9/dx9ddi.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/dx9/dx9proxy.h"
#include "engine/gr/dx9/dx9shader.h"
#include "engine/gr/dx9/dx9tex.h"
#include "engine/gr/grint.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtexint.h"
#include "engine/gr/grtest.h"
#include "tests/engine/gr/dx9/dx9proxytest.h"

namespace {

const unsigned TEX_WIDTH = 128;    // a power of two: the copy test's target has its size
const unsigned TEX_HEIGHT = 128;

class DxTexture : public Dx9ProxyDeviceTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenDevice(TEX_WIDTH, TEX_HEIGHT));
    }

    void TearDown() override {
        for (HGrTexture texture : m_textures)
            HandleClose(texture);
        Dx9ProxyDeviceTest::TearDown();
    }

    void SetSize(unsigned width, unsigned height) {
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, width);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, height);
    }

    HGrTexture Keep(HGrTexture texture) {
        EXPECT_NE(nullptr, texture);
        m_textures.push_back(texture);
        return texture;
    }

    // A texture of one colour word per pixel of the format's size, with a
    // full mip chain unless levels is 1.
    HGrTexture Solid(unsigned format, unsigned side, const void* pixel, unsigned pixelBytes, unsigned flags,
                     unsigned levels = 1) {
        std::vector<std::vector<uint8_t>> store;
        std::vector<void*> table;
        for (unsigned level = 0; level < levels; ++level) {
            unsigned edge = side >> level ? side >> level : 1;
            store.emplace_back(edge * edge * pixelBytes);
            for (unsigned i = 0; i < edge * edge; ++i)
                memcpy(&store.back()[i * pixelBytes], pixel, pixelBytes);
        }
        for (auto& level : store)
            table.push_back(level.data());
        return Keep(GrTextureCreate(table.data(), format, Coord2u{side, side}, levels, flags));
    }

    static unsigned Id(HGrTexture texture) { return IGrTextureGetId(IGrTextureFromHandle(texture)); }

    // Clears the back buffer to black and draws the texture over the
    // rectangle (pixels) with the default states, point sampled.
    void Draw(unsigned id, float x0, float y0, float x1, float y1) {
        IDirect3DDevice9* device = m_context->device;
        ASSERT_EQ(DDI_OK, Dx9BeginScene(m_context));
        device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF000000, 1.0f, 0);
        Dx9TextureBind(m_context, 1, &id, 1.0f);
        struct Vertex {
            float x, y, z, w, u, v;
        } quad[4] = {{x0 - 0.5f, y0 - 0.5f, 0.5f, 1, 0, 0},
                     {x1 - 0.5f, y0 - 0.5f, 0.5f, 1, 1, 0},
                     {x0 - 0.5f, y1 - 0.5f, 0.5f, 1, 0, 1},
                     {x1 - 0.5f, y1 - 0.5f, 0.5f, 1, 1, 1}};
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        device->SetFVF(D3DFVF_XYZRHW | D3DFVF_TEX1);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        Dx9ShaderSetRenderState(m_context, D3DRS_CULLMODE, D3DCULL_NONE);
        EXPECT_EQ(D3D_OK, device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(Vertex)));
    }

    // Reads the current target (back buffer or render-target texture).
    std::vector<uint32_t> Read(unsigned width = TEX_WIDTH, unsigned height = TEX_HEIGHT) {
        std::vector<uint32_t> pixels(width * height, 0xDEADBEEF);
        EXPECT_TRUE(GrDeviceReadPixels(m_device, GR_FORMAT_ARGB_8888, Coord2u{width, height}, pixels.data()));
        return pixels;
    }

    static uint32_t Rgb(const std::vector<uint32_t>& pixels, unsigned width, unsigned x, unsigned y) {
        return pixels[y * width + x] & 0xFFFFFF;
    }

    template <typename T>
    int Send(unsigned type, T record) {
        record.hdr.size = sizeof(T);
        record.hdr.type = type;
        return Dx9DdiExecute(IGrDeviceResolve(m_device)->m_id, sizeof(T), &record);
    }

    int SetTarget(unsigned id, bool depth) {
        GrDdiCmdRenderTarget cmd = {};
        cmd.textureId = id;
        cmd.useDepthBuffer = depth ? 1 : 0;
        return Send(DDI_CMD_RENDER_TARGET, cmd);
    }

    D3DFORMAT DeviceFormat(unsigned id) {
        Dx9Texture* texture = Dx9TextureGet(m_context, id);
        if (!texture || !texture->m_texture)
            return D3DFMT_UNKNOWN;
        D3DSURFACE_DESC desc;
        static_cast<IDirect3DTexture9*>(texture->m_texture)->GetLevelDesc(0, &desc);
        return desc.Format;
    }

    std::vector<HGrTexture> m_textures;
};

}  // namespace

// Every way a format is chosen: the texture's own, a fallback when the
// device lacks it, DXT3 for a DXT1 texture that relies on its one-bit alpha
// on an adapter that draws that wrongly, and the blank 4 x 4 texture when
// nothing fits.  Each is drawn and read back.
TEST_F(DxTexture, FormatFallbacksDrawn) {
    const uint32_t argb = 0xFF20C040;
    const uint8_t luminance = 0x80;
    // One DXT1 block: both end colours pure red (565), every index 0.
    const uint8_t dxt1[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    struct Case {
        const char* name;
        unsigned format;
        const void* pixel;
        unsigned pixelBytes;
        unsigned side;
        unsigned flags;
        unsigned clearFormat;     // taken from the device's texture mask
        unsigned compat;
        unsigned expectFormat;    // GR format chosen (GR_FORMATS: none)
        D3DFORMAT expectD3D;
        uint32_t expectRgb;       // drawn colour, or 1 for "not checked"
    } cases[] = {
        {"own format", GR_FORMAT_ARGB_8888, &argb, 4, 8, 0, GR_FORMATS, 0, GR_FORMAT_ARGB_8888, D3DFMT_A8R8G8B8,
         0x20C040},
        {"L 8 as AL 88", GR_FORMAT_L_8, &luminance, 1, 8, 0, GR_FORMAT_L_8, 0, GR_FORMAT_AL_88, D3DFMT_A8L8,
         0x808080},
        {"DXT1 alpha as DXT3", GR_FORMAT_DXT1, dxt1, 8, 4, GR_TEXTURE_DXT1_ALPHA, GR_FORMATS, COMPAT_NO_DXT1_ALPHA,
         GR_FORMAT_DXT3, D3DFMT_DXT3, 0xFF0000},
        {"nothing fits", GR_FORMAT_ARGB_8888, &argb, 4, 8, 0, 0xFF, 0, GR_FORMATS, D3DFMT_A4R4G4B4, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        unsigned savedMask = m_context->texFormatMask;
        unsigned savedCompat = m_context->adapter.compatFlags;
        if (k.clearFormat == 0xFF)
            m_context->texFormatMask = 0;
        else if (k.clearFormat < GR_FORMATS)
            m_context->texFormatMask &= ~(1u << k.clearFormat);
        m_context->adapter.compatFlags |= k.compat;
        HGrTexture texture;
        if (k.format == GR_FORMAT_DXT1)
            texture = Keep(GrTextureCreate((void* const*)&k.pixel, k.format, Coord2u{4, 4}, 1, k.flags));
        else
            texture = Solid(k.format, k.side, k.pixel, k.pixelBytes, k.flags);
        unsigned id = Id(texture);
        Draw(id, 20, 20, 100, 100);
        m_context->texFormatMask = savedMask;
        m_context->adapter.compatFlags = savedCompat;
        Dx9Texture* copy = Dx9TextureGet(m_context, id);
        ASSERT_NE(nullptr, copy);
        EXPECT_EQ(k.expectFormat, copy->m_format);
        EXPECT_EQ(k.expectD3D, DeviceFormat(id));
        EXPECT_EQ((unsigned)D3DPOOL_MANAGED, copy->m_pool);
        if (k.expectFormat == GR_FORMATS) {
            EXPECT_EQ(4u, copy->m_width);
        }
        std::vector<uint32_t> pixels = Read();
        if (k.expectRgb != 1) {
            EXPECT_EQ(k.expectRgb, Rgb(pixels, TEX_WIDTH, 60, 60));
        }
        EXPECT_EQ(0u, Rgb(pixels, TEX_WIDTH, 110, 60));   // outside the quad
        EXPECT_TRUE(GrDeviceEndFrame(m_device));
    }
}

// A rectangle record refills only that part of every level; binding the same
// id again sends nothing to the device, and a released id is bound anew.
TEST_F(DxTexture, RectangleUpdateAndBindings) {
    const uint32_t blue = 0xFF0000FF;
    HGrTexture texture = Solid(GR_FORMAT_ARGB_8888, 8, &blue, 4, GR_TEXTURE_ENABLE_MODIFICATION);
    unsigned id = Id(texture);
    Draw(id, 0, 0, 80, 80);
    EXPECT_EQ(0x0000FFu, Rgb(Read(), TEX_WIDTH, 60, 20));
    EXPECT_TRUE(GrDeviceEndFrame(m_device));

    // The core's bits change on the left half; the record names columns 0-3.
    CIGrTexture2dData* data = static_cast<CIGrTexture2dData*>(IGrTextureFromHandle(texture)->m_data);
    uint32_t* bits = static_cast<uint32_t*>(data->m_bits[0]);
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 4; ++x)
            bits[y * 8 + x] = 0xFFFF0000;
    GrDdiCmdTextureUpdate update = {};
    update.textureId = id;
    update.rect[0] = 0;
    update.rect[1] = 0;
    update.rect[2] = 4;
    update.rect[3] = 99;   // clipped to the height
    EXPECT_EQ(DDI_OK, Send(DDI_CMD_TEXTURE_UPDATE, update));

    unsigned setBefore = g_dx9Proxy.calls[DX9P_SET_TEXTURE];
    Draw(id, 0, 0, 80, 80);
    EXPECT_EQ(setBefore, g_dx9Proxy.calls[DX9P_SET_TEXTURE]);   // bound already
    std::vector<uint32_t> pixels = Read();
    EXPECT_EQ(0xFF0000u, Rgb(pixels, TEX_WIDTH, 20, 20));
    EXPECT_EQ(0x0000FFu, Rgb(pixels, TEX_WIDTH, 60, 20));
    EXPECT_TRUE(GrDeviceEndFrame(m_device));

    // Released and made again under the same id: the sampler gets the new
    // copy rather than keeping the old one it held.
    GrDdiCmdReleaseId release = {};
    release.type = DDI_TYPE_TEXTURE;
    release.id = id;
    EXPECT_EQ(DDI_OK, Send(DDI_CMD_RELEASE_ID, release));
    EXPECT_EQ(nullptr, Dx9TextureGet(m_context, id));
    Draw(id, 0, 0, 80, 80);
    EXPECT_EQ(setBefore + 2, g_dx9Proxy.calls[DX9P_SET_TEXTURE]);   // unbound at the release, bound anew
    EXPECT_EQ(0xFF0000u, Rgb(Read(), TEX_WIDTH, 20, 20));
    EXPECT_TRUE(GrDeviceEndFrame(m_device));
}

// Base LOD 2: a 256 x 256 chain starts at 64 x 64, a high-detail one at
// 128 x 128, and a 4 x 4 texture is left alone.  Over budget at most four
// textures are lowered in a frame; under budget one is restored a frame,
// and only after 601 frames without a reduction.
TEST_F(DxTexture, DetailLevels) {
    const uint32_t grey = 0xFF808080;
    m_context->texBaseLod = 0;
    Dx9TextureSetBaseLod(m_context, 2);
    unsigned plain = Id(Solid(GR_FORMAT_ARGB_8888, 256, &grey, 4, 0, 9));
    unsigned high = Id(Solid(GR_FORMAT_ARGB_8888, 256, &grey, 4, GR_TEXTURE_HIGH_DETAIL, 9));
    unsigned tiny = Id(Solid(GR_FORMAT_ARGB_8888, 4, &grey, 4, 0, 3));
    unsigned ids[3] = {plain, high, tiny};
    Dx9TextureBind(m_context, 3, ids, 1.0f);
    const struct {
        unsigned id, lod;
    } bound[] = {{plain, 2}, {high, 1}, {tiny, 0}};
    for (const auto& k : bound) {
        const Dx9Texture* texture = Dx9TextureGet(m_context, k.id);
        ASSERT_NE(nullptr, texture) << k.id;
        ASSERT_NE(nullptr, texture->m_texture) << k.id;
        EXPECT_EQ(k.lod, texture->m_texture->GetLOD()) << k.id;
    }
    Dx9TextureUnbindAll(m_context);

    Dx9TextureSetBaseLod(m_context, 0);
    std::vector<unsigned> many;
    for (unsigned i = 0; i < 6; ++i)
        many.push_back(Id(Solid(GR_FORMAT_ARGB_8888, 64, &grey, 4, 0, 7)));
    // Ids come back most recently freed first: after other tests the six
    // need not ascend, and the record spans the highest.
    const unsigned highest = *std::max_element(many.begin(), many.end());
    auto useAll = [&] {
        std::vector<uint32_t> words(highest / 32 + 1, 0);
        for (unsigned id : many)
            words[id / 32] |= 1u << (id % 32);
        std::vector<uint8_t> record(sizeof(GrDdiCmdUsedIds) + words.size() * 4);
        GrDdiCmdUsedIds* cmd = reinterpret_cast<GrDdiCmdUsedIds*>(record.data());
        cmd->hdr.size = (uint32_t)record.size();
        cmd->hdr.type = DDI_CMD_USED_IDS;
        cmd->count = (uint32_t)words.size();
        memcpy(cmd->Words(), words.data(), words.size() * 4);
        EXPECT_EQ(DDI_OK, Dx9DdiExecute(IGrDeviceResolve(m_device)->m_id, cmd->hdr.size, cmd));
    };
    auto lods = [&] {
        unsigned sum = 0;
        for (unsigned id : many)
            sum += Dx9TextureGet(m_context, id)->m_lod;
        return sum;
    };
    unsigned savedBudget = m_context->textureBudget;
    // One frame: the six textures used, then the frame-end work with the
    // given budget and bytes of other surfaces.
    auto frame = [&](unsigned budget, unsigned other) {
        ++m_context->frameCounter;
        m_context->texFrameBytes = 0;
        useAll();
        m_context->textureBudget = budget;
        Dx9TextureManageMemory(m_context, other);
    };
    const unsigned full = 6 * 21845;                 // 64 x 64 x 4 bytes x 4 / 3 each
    frame(100000, 100000 - 1000);                    // other surfaces reach 7/8: nothing
    // The first use made the six on the device; they stay for the test.
    for (unsigned id : many)
        ASSERT_NE(nullptr, Dx9TextureGet(m_context, id)) << id;
    EXPECT_EQ(0u, lods());
    EXPECT_EQ(21845u, Dx9TextureGet(m_context, many[0])->m_memorySize);
    frame(1024 * 1024, 100000);                      // within budget
    EXPECT_EQ(0u, lods());
    frame(100000 + full - 1000, 100000);             // one raise (-16384) brings it under
    EXPECT_EQ(1u, lods());
    frame(140000, 100000);                           // four more at most
    EXPECT_EQ(5u, lods());
    EXPECT_EQ(5u, m_context->texReducedCount);

    // Plenty of room: nothing until 601 frames have passed, then one a frame.
    for (unsigned n = 1; n <= 601; ++n) {
        frame(64 * 1024 * 1024, 1024 * 1024);
        ASSERT_EQ(n < 601 ? 5u : 4u, lods()) << n;
    }
    frame(64 * 1024 * 1024, 1024 * 1024);
    EXPECT_EQ(3u, lods());
    m_context->textureBudget = savedBudget;
}

// A render-target texture is drawn into, read back through its staging
// copy, filled from the back buffer and drawn from; the read-back errors
// Direct3D can answer map to the device results, a plain failure included.
TEST_F(DxTexture, RenderTargetsDrawReadAndCopy) {
    HGrTexture target = Keep(GrTextureCreateRenderTarget(Coord2u{64, 64}, false));
    unsigned id = Id(target);
    unsigned defaultBefore = g_dx9Proxy.pool[DX9P_CREATE_TEXTURE][D3DPOOL_DEFAULT];
    ASSERT_EQ(DDI_OK, SetTarget(id, true));
    EXPECT_EQ(defaultBefore + 1, g_dx9Proxy.pool[DX9P_CREATE_TEXTURE][D3DPOOL_DEFAULT]);
    EXPECT_EQ(id, m_context->devRenderTarget);
    ASSERT_EQ(DDI_OK, Dx9BeginScene(m_context));
    m_context->device->Clear(0, nullptr, D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER, 0xFF3060A0, 1.0f, 0);
    std::vector<uint32_t> pixels = Read(64, 64);
    EXPECT_EQ(0x3060A0u, Rgb(pixels, 64, 10, 50));

    struct Fault {
        HRESULT hr;
        int result;
    } faults[] = {{D3DERR_DEVICELOST, DDI_ERR_DEVICE_LOST},
                  {D3DERR_NOTAVAILABLE, DDI_ERR_UNAVAILABLE},
                  {D3DERR_DRIVERINTERNALERROR, DDI_ERR_DRIVER},
                  {E_FAIL, DDI_ERR_FAILED}};
    for (const Fault& f : faults) {
        Dx9ProxyFail(DX9P_GET_RENDER_TARGET_DATA, f.hr, 1);
        unsigned format = 0, dims[2];
        IDirect3DSurface9* surface = nullptr;
        EXPECT_EQ(f.result, Dx9TextureGetSurface(m_context, id, true, true, &format, dims, &surface)) << f.hr;
        EXPECT_EQ(nullptr, surface);
    }
    m_context->resetPending = 0;
    // Not a render target: unavailable.
    const uint32_t white = 0xFFFFFFFF;
    unsigned plainId = Id(Solid(GR_FORMAT_ARGB_8888, 8, &white, 4, 0));
    EXPECT_EQ(DDI_ERR_UNAVAILABLE, SetTarget(plainId, false));

    ASSERT_EQ(DDI_OK, SetTarget(DDI_INVALID_ID, true));
    Draw(id, 0, 0, 64, 64);
    EXPECT_EQ(0x3060A0u, Rgb(Read(), TEX_WIDTH, 30, 30));

    // The back buffer copied into a render target of its size.
    HGrTexture copy = Keep(GrTextureCreateRenderTarget(Coord2u{TEX_WIDTH, TEX_HEIGHT}, false));
    ASSERT_EQ(DDI_OK, Dx9BeginScene(m_context));
    m_context->device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF10E010, 1.0f, 0);
    EXPECT_TRUE(GrDeviceCopyToTexture(m_device, copy));
    GrDdiCmdCopyBackBuffer other = {};
    other.textureId = id;   // 64 x 64: not the back buffer's size
    EXPECT_EQ(DDI_ERR_UNAVAILABLE, Send(DDI_CMD_COPY_BACK_BUFFER, other));
    Draw(Id(copy), 0, 0, TEX_WIDTH, TEX_HEIGHT);
    EXPECT_EQ(0x10E010u, Rgb(Read(), TEX_WIDTH, 80, 60));
    EXPECT_TRUE(GrDeviceEndFrame(m_device));
}

// Resizing the current render target releases its id: the new copy takes
// its place under the same id and stays the target.
TEST_F(DxTexture, ResizedCurrentTargetStaysBound) {
    HGrTexture target = Keep(GrTextureCreateRenderTarget(Coord2u{32, 32}, true));
    unsigned id = Id(target);
    ASSERT_EQ(DDI_OK, SetTarget(id, false));
    GrTextureSetRenderTargetSize(target, Coord2u{128, 64}, GR_FORMAT_ARGB_8888);
    EXPECT_TRUE(GrDevicePreloadTextures(m_device, 0, nullptr));   // flushes the release
    EXPECT_EQ(id, m_context->devRenderTarget);
    Dx9Texture* copy = Dx9TextureGet(m_context, id);
    ASSERT_NE(nullptr, copy);
    EXPECT_EQ(128u, copy->m_width);
    IDirect3DSurface9* bound = nullptr;
    ASSERT_EQ(D3D_OK, m_context->device->GetRenderTarget(0, &bound));
    D3DSURFACE_DESC desc;
    bound->GetDesc(&desc);
    bound->Release();
    EXPECT_EQ(128u, desc.Width);
    EXPECT_EQ(64u, desc.Height);
    ASSERT_EQ(DDI_OK, Dx9BeginScene(m_context));
    m_context->device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF804020, 1.0f, 0);
    EXPECT_EQ(0x804020u, Rgb(Read(128, 64), 128, 100, 50));
    ASSERT_EQ(DDI_OK, SetTarget(DDI_INVALID_ID, true));
    EXPECT_TRUE(GrDeviceEndFrame(m_device));
}

// A size change and a loss with managed and render-target textures bound
// and a cursor set: nothing of the default pool is left held at the reset,
// managed textures are kept, render targets come back first (high priority
// first, then larger) under their ids, and the cursor is rebuilt.
TEST_F(DxTexture, ResetBringsRenderTargetsBackFirst) {
    const uint32_t white = 0xFFFFFFFF;
    unsigned managed = Id(Solid(GR_FORMAT_ARGB_8888, 16, &white, 4, 0));
    unsigned small = Id(Keep(GrTextureCreateRenderTargetFormat(Coord2u{16, 16}, GR_FORMAT_ARGB_8888, true)));
    unsigned large = Id(Keep(GrTextureCreateRenderTarget(Coord2u{128, 128}, false)));
    HGrTexture cursor = Solid(GR_FORMAT_ARGB_8888, 32, &white, 4, GR_TEXTURE_CURSOR);
    const int hot[2] = {3, 4};
    GrDeviceSetCursor(m_device, cursor, hot);
    unsigned ids[3] = {managed, small, large};
    ASSERT_EQ(DDI_OK, Dx9BeginScene(m_context));
    Dx9TextureBind(m_context, 3, ids, 1.0f);
    ASSERT_TRUE(GrDeviceEndFrame(m_device));   // flushes the cursor record
    ASSERT_NE(nullptr, m_context->cursor);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(m_context->cursor, &info));
    EXPECT_EQ(3u, info.xHotspot);
    EXPECT_EQ(4u, info.yHotspot);
    DeleteObject(info.hbmMask);
    DeleteObject(info.hbmColor);
    IDirect3DBaseTexture9* managedCopy = Dx9TextureGet(m_context, managed)->m_texture;

    auto check = [&](const char* what) {
        SCOPED_TRACE(what);
        EXPECT_EQ(0u, g_dx9Proxy.heldAtReset);
        EXPECT_EQ(managedCopy, Dx9TextureGet(m_context, managed)->m_texture);
        for (unsigned id : {small, large}) {
            Dx9Texture* copy = Dx9TextureGet(m_context, id);
            ASSERT_NE(nullptr, copy);
            EXPECT_NE(nullptr, copy->m_texture);
            EXPECT_EQ(id, copy->m_textureId);
        }
        // Made again in order at the tail of the list.
        EXPECT_EQ(large, m_context->texTail->m_textureId);
        EXPECT_EQ(small, m_context->texTail->m_prev->m_textureId);
        EXPECT_NE(nullptr, m_context->cursor);
    };

    unsigned resets = g_dx9Proxy.calls[DX9P_RESET];
    SetSize(256, 128);
    ASSERT_TRUE(GrDeviceValidate(m_device));
    EXPECT_EQ(resets + 1, g_dx9Proxy.calls[DX9P_RESET]);
    check("resized");
    ASSERT_TRUE(GrDeviceEndFrame(m_device));   // the frame after a change is not presented

    Dx9ProxyFail(DX9P_PRESENT, D3DERR_DEVICELOST, 1);
    ASSERT_EQ(DDI_OK, Dx9BeginScene(m_context));
    Dx9TextureBind(m_context, 3, ids, 1.0f);
    ASSERT_TRUE(GrDeviceEndFrame(m_device));
    EXPECT_TRUE(m_context->devLost);
    ASSERT_EQ(DDI_OK, Dx9BeginScene(m_context));   // resets the device
    EXPECT_FALSE(m_context->devLost);
    EXPECT_EQ(resets + 2, g_dx9Proxy.calls[DX9P_RESET]);
    check("lost");
    ASSERT_TRUE(GrDeviceEndFrame(m_device));
}

// A render target Direct3D refuses once is made at the retry; refused
// twice it stays without surfaces and answers 8.  A used-texture record
// that claims more words than it holds is refused whole.
TEST_F(DxTexture, RefusedTargetsAndShortRecords) {
    unsigned once = Id(Keep(GrTextureCreateRenderTarget(Coord2u{32, 32}, false)));
    unsigned twice = Id(Keep(GrTextureCreateRenderTarget(Coord2u{32, 32}, false)));
    Dx9ProxyFail(DX9P_CREATE_TEXTURE, E_OUTOFMEMORY, 1);
    EXPECT_EQ(DDI_OK, SetTarget(once, false));
    EXPECT_NE(nullptr, Dx9TextureGet(m_context, once)->m_texture);
    Dx9ProxyFail(DX9P_CREATE_TEXTURE, E_OUTOFMEMORY, 2);
    EXPECT_EQ(DDI_ERR_OUT_OF_VIDEO_MEMORY, SetTarget(twice, false));
    EXPECT_EQ(nullptr, Dx9TextureGet(m_context, twice)->m_texture);
    EXPECT_EQ(once, m_context->devRenderTarget);
    EXPECT_EQ(DDI_OK, SetTarget(DDI_INVALID_ID, true));

    struct {
        GrDdiCmdUsedIds cmd;
        uint32_t word;
    } record = {};
    record.cmd.hdr.size = sizeof(record);
    record.cmd.hdr.type = DDI_CMD_USED_IDS;
    record.cmd.count = 1000;   // only one word follows
    record.word = 0xFFFFFFFF;
    EXPECT_EQ(DDI_ERR_FAILED, Dx9DdiExecute(IGrDeviceResolve(m_device)->m_id, sizeof(record), &record));
    EXPECT_EQ(nullptr, Dx9TextureGet(m_context, 31));
}

namespace {

// The state tables on the same real device.
class DxShaderState : public DxTexture {
protected:
    DWORD Render(D3DRENDERSTATETYPE state) {
        DWORD value = 0xDEAD;
        m_context->device->GetRenderState(state, &value);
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
};

}  // namespace

// A block sets what it lists; the next block's omissions go back to their
// defaults; a repeated block or list makes no device call; a list {0}
// clears a stage; the reset after a device reset puts the defaults back.
TEST_F(DxShaderState, ListsTrackAndRestoreDefaults) {
    const uint32_t blend[] = {0x08180000, 0, D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, TRUE};
    Dx9ShaderSetRenderStates(m_context, 5, blend);
    EXPECT_EQ((DWORD)D3DBLEND_SRCALPHA, Render(D3DRS_SRCBLEND));
    EXPECT_EQ((DWORD)TRUE, Render(D3DRS_ALPHABLENDENABLE));
    unsigned calls = Calls();
    Dx9ShaderSetRenderStates(m_context, 5, blend);
    EXPECT_EQ(calls, Calls());

    // Only the cull mode now, plus the source blend at its default: the
    // others go back; the listed default is sent once and stays tracked.
    const uint32_t cull[] = {(1u << D3DRS_CULLMODE) | (1u << D3DRS_SRCBLEND), 0, D3DBLEND_ONE, D3DCULL_NONE};
    Dx9ShaderSetRenderStates(m_context, 4, cull);
    EXPECT_EQ((DWORD)D3DBLEND_ONE, Render(D3DRS_SRCBLEND));
    EXPECT_EQ((DWORD)D3DBLEND_ZERO, Render(D3DRS_DESTBLEND));
    EXPECT_EQ((DWORD)FALSE, Render(D3DRS_ALPHABLENDENABLE));
    EXPECT_EQ((DWORD)D3DCULL_NONE, Render(D3DRS_CULLMODE));
    EXPECT_EQ(calls + 4, Calls());   // dest blend, blending, source blend, cull
    EXPECT_EQ(cull[0], m_context->rsMask[0]);

    // Single states: a default value untracks, an equal value is free.
    calls = Calls();
    Dx9ShaderSetRenderState(m_context, D3DRS_CULLMODE, D3DCULL_NONE);
    EXPECT_EQ(calls, Calls());
    Dx9ShaderSetRenderState(m_context, D3DRS_CULLMODE, D3DCULL_CCW);
    EXPECT_EQ(0u, m_context->rsMask[0] & (1u << D3DRS_CULLMODE));

    const uint32_t stage1[] = {0x1E, D3DTOP_ADD, D3DTA_DIFFUSE, D3DTA_TEXTURE, D3DTOP_SELECTARG2};
    Dx9ShaderSetStageStates(m_context, 1, 5, stage1);
    EXPECT_EQ((DWORD)D3DTOP_ADD, Stage(1, D3DTSS_COLOROP));
    const uint32_t none[] = {0};
    Dx9ShaderSetStageStates(m_context, 1, 1, none);
    EXPECT_EQ((DWORD)D3DTOP_DISABLE, Stage(1, D3DTSS_COLOROP));
    EXPECT_EQ((DWORD)D3DTA_TEXTURE, Stage(1, D3DTSS_COLORARG1));
    EXPECT_EQ(0u, m_context->stageMask[1]);

    const uint32_t linear[] = {0x60, D3DTEXF_LINEAR, D3DTEXF_LINEAR};
    Dx9ShaderSetSamplerStates(m_context, 2, 3, linear);
    Dx9ShaderSetRenderStates(m_context, 5, blend);
    SetSize(256, 128);
    ASSERT_TRUE(GrDeviceValidate(m_device));   // reset: the tables start over
    EXPECT_EQ(0u, m_context->rsMask[0] | m_context->rsMask[1] | m_context->samplerMask[2]);
    EXPECT_EQ((DWORD)FALSE, Render(D3DRS_ALPHABLENDENABLE));
    DWORD filter = 0;
    m_context->device->GetSamplerState(2, D3DSAMP_MINFILTER, &filter);
    EXPECT_EQ((DWORD)D3DTEXF_POINT, filter);
    EXPECT_NE(nullptr, m_context->shaderCache);

    // Defaults by index, the coordinate index of a stage being its number.
    EXPECT_EQ(3u, Dx9ShaderGetStageStateDefault(3, D3DTSS_TEXCOORDINDEX));
    EXPECT_EQ((unsigned)D3DTOP_MODULATE, Dx9ShaderGetStageStateDefault(0, D3DTSS_COLOROP));
    EXPECT_EQ(1u, Dx9ShaderGetSamplerStateDefault(D3DSAMP_MAXANISOTROPY));
}
