// The back end's vertex and index buffers on a real Direct3D 9 device: how
// ranges are cut from shared and dedicated buffers, which locks discard, the
// per-geoset cache and what ends it (release record, orphaning wipe, idle
// buffers, reset), refused creations and locks (through the proxy), and
// triangles drawn from the ranges and read back.
#include <gtest/gtest.h>

#include <string.h>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/dx9/dx9buffer.h"
#include "engine/gr/dx9/dx9ddi.h"
#include "engine/gr/dx9/dx9fvf.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/dx9/dx9proxy.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grcombine.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grstage.h"
#include "engine/gr/grtest.h"
#include "engine/gr/grtrans.h"
#include "support/testsupport.h"
#include "tests/engine/gr/dx9/dx9proxytest.h"

using IDx9::DxBufferAlloc;

namespace {

const unsigned WIDTH = 160;
const unsigned HEIGHT = 120;

// Sixteen bytes with the colour last. The bytes go raw into GrGeosetCreate and into locked vertex
// ranges, so the field order must keep matching GR_FVF_POSITION | GR_FVF_DIFFUSE.
struct ColorVertex {
    float x, y, z;
    uint32_t argb;
};

// Tests call the back end's Dx9Buffer functions directly on m_context, while the proxy's counters
// in g_dx9Proxy show which Direct3D calls resulted. Geosets, materials and models made by the
// helpers are kept in the member lists until TearDown, so a test can work with plain ids.
class DxBuffer : public Dx9ProxyDeviceTest {
protected:
    // Calls GrTest::SetUp directly and then opens the device at this fixture's own size. If
    // OpenDevice fails fatally the macro returns here, and the test body does not run without a
    // device.
    void SetUp() override {
        GrTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenDevice(WIDTH, HEIGHT));
    }

    // Models are closed before the materials and geosets they were made from, and the base class's
    // teardown comes last, after every handle in the lists is closed.
    void TearDown() override {
        for (HGrModel model : m_models)
            HandleClose(model);
        for (HGrMaterial material : m_materials)
            HandleClose(material);
        for (HGrGeoset geoset : m_geosets)
            HandleClose(geoset);
        Dx9ProxyDeviceTest::TearDown();
    }

    // A quad of two triangles from (x0, y0) to (x1, y1) in clip space.
    unsigned Quad(float x0, float y0, float x1, float y1, uint32_t argb) {
        // Corners run (x0, y0), (x1, y0), (x0, y1), (x1, y1), so triangles 0-1-2 and 2-1-3 share
        // the diagonal 1-2 and fill the rectangle. Depth 0.5 lies inside the 0 to 1 clip range.
        ColorVertex v[4] = {{x0, y0, 0.5f, argb}, {x1, y0, 0.5f, argb}, {x0, y1, 0.5f, argb}, {x1, y1, 0.5f, argb}};
        uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
        HGrGeoset geoset = GrGeosetCreate(4, GR_FVF_POSITION | GR_FVF_DIFFUSE, v, 6, indices, 0);
        EXPECT_NE(nullptr, geoset);
        m_geosets.push_back(geoset);
        // The back end addresses geometry by id, so the id is returned; the handle stays in
        // m_geosets and keeps the geoset open.
        return GrIdObjectGetId(IGrGeosetResolve(geoset));
    }

    // Fills in by hand the record that a queued draw would carry. Fields not set here stay zero,
    // modelId among them, so a test that needs a model's transforms must add its id.
    GrDdiCmdDrawSubmodel Record(unsigned geosetId, unsigned materialFlags = 0) {
        GrDdiCmdDrawSubmodel record = {};
        record.hdr.type = DDI_CMD_DRAW_GEOSET;
        record.hdr.size = sizeof(record);
        record.geometryId = geosetId;
        record.materialFlags = materialFlags;
        return record;
    }

    // Gathers the out-parameters of the prepare calls. The two ranges belong to the back end,
    // which may free or orphan them at a frame end or reset, so they are not meant to be kept for
    // later draws.
    struct Prepared {
        unsigned pretransformed, fvf, vertexCount;
        DxBufferAlloc* vertex;
        DxBufferAlloc* index;
    };

    Prepared Prepare(unsigned geosetId, unsigned materialFlags = 0) {
        // Starts from zeros, so a range that the call does not supply reads as null.
        Prepared p = {};
        GrDdiCmdDrawSubmodel record = Record(geosetId, materialFlags);
        Dx9BufferPrepareGeoset(m_context, 0, &record, &p.pretransformed, &p.fvf, &p.vertex, &p.index,
                               &p.vertexCount);
        return p;
    }

    // Draws prepared ranges as the draw code does: select, then draw from
    // the ranges' first elements.
    void Draw(const Prepared& p) {
        // A failed ASSERT leaves only this method; the caller carries on.
        ASSERT_NE(nullptr, p.vertex);
        ASSERT_NE(nullptr, p.index);
        ASSERT_EQ(DDI_OK, Dx9BeginScene(m_context));
        IDirect3DDevice9* device = m_context->device;
        // With identity matrices the clip space positions of the vertices reach the rasteriser
        // unchanged.
        D3DMATRIX identity = {};
        identity._11 = identity._22 = identity._33 = identity._44 = 1.0f;
        device->SetTransform(D3DTS_WORLD, &identity);
        device->SetTransform(D3DTS_VIEW, &identity);
        device->SetTransform(D3DTS_PROJECTION, &identity);
        device->SetRenderState(D3DRS_LIGHTING, FALSE);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_ZENABLE, FALSE);
        // Fixed function from here on: no shaders, no texture, colour and alpha straight from the
        // vertex, no blending or alpha test. A pixel read back therefore equals the vertex colour
        // exactly.
        device->SetVertexShader(nullptr);
        device->SetPixelShader(nullptr);
        device->SetTexture(0, nullptr);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
        device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
        device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
        device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
        device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
        D3DVIEWPORT9 viewport = {0, 0, WIDTH, HEIGHT, 0.0f, 1.0f};
        device->SetViewport(&viewport);
        Dx9FvfSet(m_context, p.fvf);
        // The selection is recorded in drawState, which lets a second draw from the same buffer
        // skip the device call; the reset test counts on this.
        ASSERT_TRUE(Dx9BufferSelectVertices(m_context, &m_context->drawState, p.vertex));
        ASSERT_TRUE(Dx9BufferSelectIndices(m_context, &m_context->drawState, p.index));
        // The geoset's indices count from 0, but its vertices may start anywhere in a shared
        // buffer, so the range's first vertex is passed as the base vertex. The index range gives
        // the start index and the count: 6 indices make 2 triangles.
        unsigned firstVertex, vertices, firstIndex, indices;
        Dx9BufferGetRange(p.vertex, &firstVertex, &vertices);
        Dx9BufferGetRange(p.index, &firstIndex, &indices);
        EXPECT_EQ(D3D_OK, device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, (INT)firstVertex, 0, p.vertexCount,
                                                       firstIndex, indices / 3));
    }

    // Clears, lets draw() draw, reads back and ends the frame.  The clear is
    // made here directly: a core clear would be queued behind the draws.
    template <class F>
    std::vector<uint32_t> Frame(F draw) {
        // The scene is opened before the clear because opening it may reset a lost device, which
        // would throw away anything cleared earlier.
        if (Dx9BeginScene(m_context) == DDI_OK)
            m_context->device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xFF000000, 1.0f, 0);
        draw();
        // The fill value shows up as 0xADBEEF through Rgb, unlike any colour the tests expect, so
        // pixels that were never read back cannot pass. Reading comes before the frame end, which
        // presents.
        std::vector<uint32_t> pixels(WIDTH * HEIGHT, 0xDEADBEEF);
        Coord2u size = {WIDTH, HEIGHT};
        EXPECT_TRUE(GrDeviceReadPixels(m_device, GR_FORMAT_ARGB_8888, size, pixels.data()));
        EXPECT_TRUE(GrDeviceEndFrame(m_device));
        return pixels;
    }

    static uint32_t Rgb(const std::vector<uint32_t>& pixels, unsigned x, unsigned y) {
        // Rows run downward from the top and the alpha byte is dropped before comparing.
        return pixels[y * WIDTH + x] & 0xFFFFFF;
    }

    // A model of one submodel drawing geometry, placed by identity transforms.
    unsigned ModelOf(const void* geometry) {
        // One stage without a texture is enough, since only the model's transforms matter to these
        // tests. The geometry may be a geoset or a dynaset handle, hence the untyped pointer.
        HGrTexture none = nullptr;
        unsigned op = GR_TEXOP_LOAD, flags = 0;
        HGrMaterial material = GrMaterialCreate(1, &none, &op, &flags, nullptr, nullptr, 0, 1);
        EXPECT_NE(nullptr, material);
        m_materials.push_back(material);
        HGrModel model = GrModelCreate(1, &geometry, &material, nullptr, nullptr);
        EXPECT_NE(nullptr, model);
        if (!model)
            return 0;
        m_models.push_back(model);
        // The identity transforms must be loaded before the model is bound and its world matrices
        // stored, because those calls take no matrix of their own.
        GrTransformLoadIdentity(GR_TRANSFORM_VIEW);
        GrTransformLoadIdentity(GR_TRANSFORM_WORLD);
        GrModelBindTransform(model);
        GrModel* ptr = IGrModelResolve(model);
        // The combiner tells how many world matrices the model has; each slot is stored, so none
        // is left unset when a draw looks it up.
        for (unsigned w = 0; w < IGrCombinerGetWorldCount(&ptr->m_combiner); ++w)
            GrModelStoreWorldTransform(model, w);
        return GrIdObjectGetId(ptr);
    }

    // Sends the release command straight to the driver interface. Only the back end's cache for
    // the id is dropped; the geoset's handle stays open, so the same id can be prepared again.
    int Release(unsigned geosetId) {
        GrDdiCmdReleaseId cmd = {};
        cmd.hdr.size = sizeof(cmd);
        cmd.hdr.type = DDI_CMD_RELEASE_ID;
        cmd.type = DDI_TYPE_GEOSET;
        cmd.id = geosetId;
        return Dx9DdiExecute(IGrDeviceResolve(m_device)->m_id, sizeof(cmd), &cmd);
    }

    unsigned Buffers() {
        Dx9BufferStats stats;
        Dx9BufferGetStats(m_context, &stats);
        return stats.buffers;
    }

    std::vector<HGrGeoset> m_geosets;
    std::vector<HGrMaterial> m_materials;
    std::vector<HGrModel> m_models;
};

}  // namespace

TEST_F(DxBuffer, RangesAreCutFromSharedAndDedicatedBuffers) {
    // 100 bytes, then a 24-byte vertex: it starts at 120 and takes the gap.
    DxBufferAlloc* a = Dx9BufferAlloc(m_context, 1, 4, 25, 0);
    // Offsets are rounded up to a multiple of the stride, so that a range starts at a whole
    // vertex: the first multiple of 24 from 100 on is 120. The 20 skipped bytes count towards b,
    // giving 24 + 20 = 44.
    DxBufferAlloc* b = Dx9BufferAlloc(m_context, 1, 24, 1, 0);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(Dx9BufferOf(a), Dx9BufferOf(b));
    EXPECT_EQ(0u, a->offset);
    EXPECT_EQ(120u, b->offset);
    EXPECT_EQ(44u, b->size);
    EXPECT_EQ((uint32_t)DX9_BUFFER_SHARED_SIZE, Dx9BufferOf(a)->size);
    unsigned first, count;
    // First is 120 / 24 = 5. The count is 44 / 24 rounded down, so the gap bytes do not add a
    // vertex.
    Dx9BufferGetRange(b, &first, &count);
    EXPECT_EQ(5u, first);
    EXPECT_EQ(1u, count);

    // The dedicated threshold; kinds and lifetimes never share a buffer.
    struct {
        // Sizes are bytes: vertex cases use a stride of 1 to hit the threshold exactly, index
        // cases a stride of 2. The / 2 * 2 keeps the index case a whole number of indices.
        int isVertex;
        unsigned bytes;
        int dynamic;
        bool dedicated;
        bool sharesWithA;
    } cases[] = {
        {1, DX9_BUFFER_DEDICATED_FROM - 1, 0, false, true},
        {1, DX9_BUFFER_DEDICATED_FROM, 0, true, false},
        {0, DX9_BUFFER_DEDICATED_FROM / 2 * 2, 1, true, false},
        {0, 64, 1, false, false},
    };
    for (auto& k : cases) {
        DxBufferAlloc* r = Dx9BufferAlloc(m_context, k.isVertex, k.isVertex ? 1 : 2,
                                          k.isVertex ? k.bytes : k.bytes / 2, k.dynamic);
        ASSERT_NE(nullptr, r) << k.bytes;
        const IDx9::DxBuffer* buffer = Dx9BufferOf(r);
        EXPECT_EQ(k.dedicated ? k.bytes : (unsigned)DX9_BUFFER_SHARED_SIZE, buffer->size) << k.bytes;
        EXPECT_EQ(k.sharesWithA, Dx9BufferOf(a) == buffer) << k.bytes;
        EXPECT_EQ(k.isVertex != 0, buffer->vertex != nullptr);
        EXPECT_EQ((unsigned)k.dynamic, buffer->dynamic);
    }
    // The four are the shared static vertex buffer of a and b, a dedicated static vertex buffer, a
    // dedicated dynamic index buffer and a shared dynamic index buffer.
    EXPECT_EQ(4u, Buffers());
    EXPECT_EQ(2u, g_dx9Proxy.pool[DX9P_CREATE_VERTEX_BUFFER][D3DPOOL_DEFAULT]);
    EXPECT_EQ(2u, g_dx9Proxy.pool[DX9P_CREATE_INDEX_BUFFER][D3DPOOL_DEFAULT]);

    // Dynamic ranges go at frame end, and a dedicated buffer with its range.
    Dx9BufferEndFrame(m_context);
    // Only the dedicated dynamic index buffer goes. The shared dynamic one stays, although its
    // range is gone, to be filled again next frame.
    EXPECT_EQ(3u, Buffers());
    Dx9BufferStats stats;
    Dx9BufferGetStats(m_context, &stats);
    // The four static ranges are left: a, b and the two vertex cases of the table.
    EXPECT_EQ(4u, stats.ranges);
    EXPECT_EQ(0u, stats.pending);
}

TEST_F(DxBuffer, FirstLockOfAFrameDiscardsLaterOnesDoNotOverwrite) {
    // The second round shows that the frame end rewinds the buffer: the first range is at offset 0
    // again, and no new buffer is created.
    for (unsigned frame = 0; frame < 2; ++frame) {
        DxBufferAlloc* a = Dx9BufferAlloc(m_context, 1, 16, 10, 1);
        DxBufferAlloc* b = Dx9BufferAlloc(m_context, 1, 16, 10, 1);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(Dx9BufferOf(a), Dx9BufferOf(b));
        EXPECT_EQ(0u, a->offset) << "frame " << frame;
        EXPECT_EQ(160u, b->offset);
        ASSERT_NE(nullptr, Dx9BufferLock(m_context, a));
        Dx9BufferUnlock(a);
        // Discarding hands out fresh memory while the device may still read last frame's. It may
        // happen only on the frame's first lock, as a second discard would lose what a has just
        // written; b is locked with the promise not to touch bytes in use.
        EXPECT_EQ((DWORD)(D3DLOCK_DISCARD | D3DLOCK_NOSYSLOCK), g_dx9Proxy.lastLockFlags);
        ASSERT_NE(nullptr, Dx9BufferLock(m_context, b));
        Dx9BufferUnlock(b);
        EXPECT_EQ((DWORD)(D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK), g_dx9Proxy.lastLockFlags);
        Dx9BufferEndFrame(m_context);
    }
    // One discard for each of the two frames, both on the single buffer created in the first.
    EXPECT_EQ(2u, g_dx9Proxy.discardLocks);
    EXPECT_EQ(1u, g_dx9Proxy.calls[DX9P_CREATE_VERTEX_BUFFER]);

    // A static buffer never discards; the workaround flag locks with none.
    DxBufferAlloc* s = Dx9BufferAlloc(m_context, 1, 16, 1, 0);
    ASSERT_NE(nullptr, Dx9BufferLock(m_context, s));
    Dx9BufferUnlock(s);
    EXPECT_EQ((DWORD)(D3DLOCK_NOOVERWRITE | D3DLOCK_NOSYSLOCK), g_dx9Proxy.lastLockFlags);
    // The flag is looked up at each lock, so it takes effect on a buffer that already exists.
    m_context->adapter.compatFlags |= COMPAT_LOCK_NO_FLAGS;
    ASSERT_NE(nullptr, Dx9BufferLock(m_context, s));
    Dx9BufferUnlock(s);
    EXPECT_EQ(0u, g_dx9Proxy.lastLockFlags);
}

TEST_F(DxBuffer, RefusedCreationsAndLocks) {
    // Default pool refused twice (the second after eviction): system memory.
    Dx9ProxyFail(DX9P_CREATE_VERTEX_BUFFER, D3DERR_OUTOFVIDEOMEMORY, 2);
    DxBufferAlloc* a = Dx9BufferAlloc(m_context, 1, 16, 4, 0);
    ASSERT_NE(nullptr, a);
    // The proxy counts refused attempts too: two tries in the default pool, then one in system
    // memory that succeeds.
    EXPECT_EQ(2u, g_dx9Proxy.pool[DX9P_CREATE_VERTEX_BUFFER][D3DPOOL_DEFAULT]);
    EXPECT_EQ(1u, g_dx9Proxy.pool[DX9P_CREATE_VERTEX_BUFFER][D3DPOOL_SYSTEMMEM]);

    // A driver-internal error ends the tries at once and asks for a reset.
    Dx9ProxyFail(DX9P_CREATE_INDEX_BUFFER, D3DERR_DRIVERINTERNALERROR, 3);
    // Three failures are armed but one call is made, which shows that neither the second
    // default-pool try nor the system memory fallback follows this error.
    EXPECT_EQ(nullptr, Dx9BufferAlloc(m_context, 0, 2, 3, 0));
    EXPECT_EQ(1u, g_dx9Proxy.calls[DX9P_CREATE_INDEX_BUFFER]);
    EXPECT_TRUE(m_context->resetPending);
    // The reset request and the failures still armed must go before the next part, which needs
    // working index buffer creation and no reset in between.
    m_context->resetPending = 0;
    Dx9ProxyClear();

    // A geoset whose locks fail gets no ranges and nothing is cached; the
    // next draw converts it.
    unsigned id = Quad(-1, -1, 1, 1, 0xFF00FF00);
    // Two failures cover one whole conversion, a lock for the vertices and one for the indices, so
    // the second Prepare below meets none.
    Dx9ProxyFail(DX9P_LOCK_BUFFER, D3DERR_INVALIDCALL, 2);
    Prepared p = Prepare(id);
    EXPECT_EQ(nullptr, p.vertex);
    EXPECT_EQ(nullptr, p.index);
    DxBufferAlloc *cachedVertex, *cachedIndex;
    Dx9BufferGetCached(m_context, id, &cachedVertex, &cachedIndex);
    EXPECT_EQ(nullptr, cachedVertex);
    EXPECT_EQ(nullptr, cachedIndex);
    p = Prepare(id);
    EXPECT_NE(nullptr, p.vertex);
    EXPECT_NE(nullptr, p.index);
    Dx9BufferGetCached(m_context, id, &cachedVertex, &cachedIndex);
    EXPECT_EQ(p.vertex, cachedVertex);
    EXPECT_EQ(p.index, cachedIndex);
}

TEST_F(DxBuffer, GeosetIsConvertedOncePerDeviceUntilItsIdIsReleased) {
    unsigned id = Quad(-1, -1, 1, 1, 0xFF00FF00);
    Prepared p = Prepare(id);
    ASSERT_TRUE(p.vertex && p.index);
    EXPECT_EQ(4u, p.vertexCount);
    EXPECT_EQ(Dx9FvfFromGrFvf(GR_FVF_POSITION | GR_FVF_DIFFUSE), p.fvf);
    EXPECT_EQ(0u, p.pretransformed);
    // A conversion has to lock buffers to write them, so an unchanged lock count proves that the
    // second Prepare came from the cache.
    unsigned locks = g_dx9Proxy.calls[DX9P_LOCK_BUFFER];
    Prepared again = Prepare(id);
    EXPECT_EQ(p.vertex, again.vertex);
    EXPECT_EQ(p.index, again.index);
    EXPECT_EQ(locks, g_dx9Proxy.calls[DX9P_LOCK_BUFFER]);

    // Command 28 type 4 drops the cache; the next draw converts again.
    EXPECT_EQ(DDI_OK, Release(id));
    DxBufferAlloc *cachedVertex, *cachedIndex;
    Dx9BufferGetCached(m_context, id, &cachedVertex, &cachedIndex);
    EXPECT_EQ(nullptr, cachedVertex);
    Dx9BufferEndFrame(m_context);
    Prepared rebuilt = Prepare(id);
    ASSERT_TRUE(rebuilt.vertex && rebuilt.index);
    // One lock writes the vertices and one the indices, so exactly one conversion has taken place
    // since the release.
    EXPECT_EQ(locks + 2, g_dx9Proxy.calls[DX9P_LOCK_BUFFER]);

    // A translucent geoset gets a fresh, sorted index range every frame
    // (no model here, so no depth planes: the lookups complain).
    AssertCapture asserts;
    // The record's modelId is 0, so the depth planes cannot be looked up and the captured
    // assertion is expected. Sorting changes only the order of indices: the cached vertex range is
    // used again, while the index range is a new dynamic one.
    Prepared sorted = Prepare(id, DX9_SORT_FARTHEST);
    EXPECT_TRUE(asserts.saw("ptr"));
    ASSERT_NE(nullptr, sorted.index);
    EXPECT_NE(rebuilt.index, sorted.index);
    EXPECT_EQ(rebuilt.vertex, sorted.vertex);
    Dx9BufferGetCached(m_context, id, &cachedVertex, &cachedIndex);
    EXPECT_EQ(nullptr, cachedIndex);
    EXPECT_TRUE(Dx9BufferOf(sorted.index)->dynamic);

    // A geoset without indices still gets an (empty) index range.
    ColorVertex point = {0, 0, 0.5f, 0xFFFFFFFF};
    HGrGeoset bare = GrGeosetCreate(1, GR_FVF_POSITION | GR_FVF_DIFFUSE, &point, 0, nullptr, 0);
    ASSERT_NE(nullptr, bare);
    m_geosets.push_back(bare);
    Prepared empty = Prepare(GrIdObjectGetId(IGrGeosetResolve(bare)));
    ASSERT_NE(nullptr, empty.index);
    // The count starts at 1 so that the 0 expected below must have been written by the call.
    unsigned first, count = 1;
    Dx9BufferGetRange(empty.index, &first, &count);
    EXPECT_EQ(0u, count);
}

TEST_F(DxBuffer, WipedAndIdleBuffersOrphanTheirRanges) {
    // Seven geosets of 32 KB fill a static buffer past 3/4; six are released.
    const unsigned vertexCount = DX9_BUFFER_SHARED_SIZE / 8 / sizeof(ColorVertex);
    std::vector<ColorVertex> v(vertexCount, ColorVertex{0, 0, 0.5f, 0xFFFFFFFF});
    uint16_t indices[3] = {0, 1, 2};
    std::vector<unsigned> ids;
    std::vector<Prepared> prepared;
    for (unsigned i = 0; i < 7; ++i) {
        HGrGeoset geoset = GrGeosetCreate(vertexCount, GR_FVF_POSITION | GR_FVF_DIFFUSE, v.data(), 3, indices, 0);
        ASSERT_NE(nullptr, geoset);
        m_geosets.push_back(geoset);
        ids.push_back(GrIdObjectGetId(IGrGeosetResolve(geoset)));
        prepared.push_back(Prepare(ids.back()));
        ASSERT_NE(nullptr, prepared.back().vertex);
        EXPECT_EQ(Dx9BufferOf(prepared[0].vertex), Dx9BufferOf(prepared.back().vertex));
    }
    for (unsigned i = 0; i < 6; ++i)
        Release(ids[i]);
    Dx9BufferEndFrame(m_context);

    // The survivor was orphaned by the wipe and is rebuilt at offset 0.
    EXPECT_EQ(nullptr, Dx9BufferOf(prepared[6].vertex));
    Prepared rebuilt = Prepare(ids[6]);
    ASSERT_NE(nullptr, rebuilt.vertex);
    EXPECT_EQ(0u, rebuilt.vertex->offset);
    EXPECT_EQ(prepared[6].index, rebuilt.index);   // its index buffer was not wiped

    // Buffers nobody draws from go after 600 frames; the cache notices.
    unsigned before = Buffers();
    EXPECT_GT(before, 0u);
    // After 599 frame ends without a draw the buffers must still be there. Two more are allowed,
    // 601 in all, so the check does not depend on how the frame of the last use is counted.
    for (unsigned frame = 0; frame < 599; ++frame)
        Dx9BufferEndFrame(m_context);
    EXPECT_EQ(before, Buffers());
    Dx9BufferEndFrame(m_context);
    Dx9BufferEndFrame(m_context);
    EXPECT_EQ(0u, Buffers());
    // The cache still knows the geoset, but its ranges have lost their buffers, so Prepare has to
    // convert it again.
    Prepared again = Prepare(ids[6]);
    EXPECT_TRUE(again.vertex && again.index);
}

TEST_F(DxBuffer, StaticAndDynamicRangesDrawAndSurviveAReset) {
    // Clip x from -1 to 0 covers pixel columns 0 to 79 of 160, so column 20 tests this quad and
    // column 140 the dynamic one.
    unsigned left = Quad(-1, -1, 0, 1, 0xFF00FF00);
    auto draw = [&]() {
        // The scene first: opening it may reset a lost device, which takes
        // every range with it.
        ASSERT_EQ(DDI_OK, Dx9BeginScene(m_context));
        // The geoset is prepared anew on every draw instead of keeping its ranges, since a frame
        // end or a reset may have taken them.
        Draw(Prepare(left));
        // The right half from a per-frame range, written as dynamic geometry would.
        DxBufferAlloc* vertex = Dx9BufferAlloc(m_context, 1, sizeof(ColorVertex), 4, 1);
        DxBufferAlloc* index = Dx9BufferAlloc(m_context, 0, 2, 6, 1);
        ASSERT_TRUE(vertex && index);
        // The allocation is given only a stride and a count, so the vertex format must be stored
        // by whoever writes the range.
        vertex->fvf = Dx9FvfFromGrFvf(GR_FVF_POSITION | GR_FVF_DIFFUSE);
        ColorVertex v[4] = {{0, -1, 0.5f, 0xFFFF0000}, {1, -1, 0.5f, 0xFFFF0000},
                            {0, 1, 0.5f, 0xFFFF0000}, {1, 1, 0.5f, 0xFFFF0000}};
        uint16_t i[6] = {0, 1, 2, 2, 1, 3};
        memcpy(Dx9BufferLock(m_context, vertex), v, sizeof(v));
        Dx9BufferUnlock(vertex);
        memcpy(Dx9BufferLock(m_context, index), i, sizeof(i));
        Dx9BufferUnlock(index);
        Prepared p = {0, vertex->fvf, 4, vertex, index};
        Draw(p);
    };
    for (unsigned frame = 0; frame < 2; ++frame) {
        std::vector<uint32_t> pixels = Frame(draw);
        EXPECT_EQ(0x00FF00u, Rgb(pixels, 20, 60)) << frame;
        EXPECT_EQ(0xFF0000u, Rgb(pixels, 140, 60)) << frame;
    }
    // Stream and indices were set again only when they changed.
    unsigned streams = g_dx9Proxy.calls[DX9P_SET_STREAM_SOURCE];
    ASSERT_EQ(DDI_OK, Dx9BeginScene(m_context));
    Draw(Prepare(left));
    Draw(Prepare(left));
    EXPECT_EQ(streams + 1, g_dx9Proxy.calls[DX9P_SET_STREAM_SOURCE]);
    GrDeviceEndFrame(m_device);

    // A reset (new settings, then a loss at present): every default-pool
    // buffer was let go first, and the next frames rebuild and draw.
    EXPECT_EQ(DDI_OK, GrDeviceApplySettings(m_device));
    EXPECT_EQ(1u, g_dx9Proxy.calls[DX9P_RESET]);
    // Direct3D 9 refuses a reset while default-pool resources are alive, so the proxy must count
    // none at that moment.
    EXPECT_EQ(0u, g_dx9Proxy.heldAtReset);
    EXPECT_FALSE(m_context->devLost);
    // The whole allocator is dropped with its buffers; the next frame's allocations have to set it
    // up again.
    EXPECT_EQ(nullptr, m_context->bufferAllocator);
    std::vector<uint32_t> pixels = Frame(draw);
    EXPECT_EQ(0x00FF00u, Rgb(pixels, 20, 60));
    EXPECT_EQ(0xFF0000u, Rgb(pixels, 140, 60));

    Dx9ProxyFail(DX9P_PRESENT, D3DERR_DEVICELOST, 1);
    // This frame still draws, and the loss shows only when it is presented at the end. The next
    // Frame resets the device as it opens its scene, before clearing, so its pixels are complete.
    Frame(draw);
    EXPECT_TRUE(m_context->devLost);
    pixels = Frame(draw);
    EXPECT_EQ(2u, g_dx9Proxy.calls[DX9P_RESET]);
    EXPECT_EQ(0u, g_dx9Proxy.heldAtReset);
    EXPECT_EQ(0x00FF00u, Rgb(pixels, 20, 60));
    EXPECT_EQ(0xFF0000u, Rgb(pixels, 140, 60));
}

TEST_F(DxBuffer, GroupedGeosetWithoutPaletteIsSkinnedEveryFrame) {
    // Position, group (one transform) and colour; a model places it.
    struct GroupVertex {
        float x, y, z;
        uint32_t group;
        uint32_t argb;
    } v[4] = {{-1, -1, 0.5f, 0, 0xFF0000FF}, {1, -1, 0.5f, 0, 0xFF0000FF},
              {-1, 1, 0.5f, 0, 0xFF0000FF}, {1, 1, 0.5f, 0, 0xFF0000FF}};
    uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    // One group with one transform, number 0, and all four vertices belong to group 0: the
    // simplest case of skinning.
    unsigned transforms[1] = {1}, list[1] = {0};
    HGrGeoset geoset = GrGeosetCreateGroups(4, GR_FVF_POSITION | GR_FVF_GROUP | GR_FVF_DIFFUSE, v, 6, indices, 1,
                                            transforms, 1, list, 0);
    ASSERT_NE(nullptr, geoset);
    m_geosets.push_back(geoset);
    unsigned modelId = ModelOf(geoset);
    const GrMatrix* placed = nullptr;
    GrDdiModelGetSubmodelTransform(modelId, 0, &placed);
    ASSERT_NE(nullptr, placed);
    EXPECT_EQ(1.0f, placed[0].m[0][0]);
    EXPECT_EQ(0.0f, placed[0].m[0][3]);

    // No vertex shaders: no matrix palette.
    m_context->adapter.caps &= ~DX9_CAP_VS;
    GrDdiCmdDrawSubmodel record = Record(GrIdObjectGetId(IGrGeosetResolve(geoset)));
    // The skinning takes its matrices from this model, so the record cannot go without it.
    record.modelId = modelId;
    for (unsigned frame = 0; frame < 2; ++frame) {
        Prepared p = {};
        // Read anew in each round: four more vertices in both frames show that the result of the
        // first was not reused.
        unsigned software = g_grCounter[GR_COUNTER_VERTICES_SOFTWARE_TRANSFORM];
        std::vector<uint32_t> pixels = Frame([&]() {
            Dx9BufferPrepareGeoset(m_context, 0, &record, &p.pretransformed, &p.fvf, &p.vertex, &p.index,
                                   &p.vertexCount);
            Draw(p);
        });
        EXPECT_EQ(1u, p.pretransformed);
        // The group number is used up by the transform, so the vertices handed to the device have
        // only position and colour.
        EXPECT_EQ(Dx9FvfFromGrFvf(GR_FVF_POSITION | GR_FVF_DIFFUSE), p.fvf);
        ASSERT_NE(nullptr, p.vertex);
        EXPECT_TRUE(Dx9BufferOf(p.vertex)->dynamic);
        EXPECT_EQ(0x0000FFu, Rgb(pixels, 80, 60)) << frame;
        EXPECT_EQ(software + 4, g_grCounter[GR_COUNTER_VERTICES_SOFTWARE_TRANSFORM]);
    }
    DxBufferAlloc *cachedVertex, *cachedIndex;
    Dx9BufferGetCached(m_context, record.geometryId, &cachedVertex, &cachedIndex);
    // Transformed vertices are good for one frame and stay out of the cache. The indices do not
    // depend on the transforms and are cached as usual.
    EXPECT_EQ(nullptr, cachedVertex);
    EXPECT_NE(nullptr, cachedIndex);
}

TEST_F(DxBuffer, DynamicGeometryIsWrittenForTheFrame) {
    const unsigned fvf = GR_FVF_POSITION | GR_FVF_DIFFUSE;
    HGrDynaset withIndices = GrDynasetCreate(fvf, 0);
    HGrDynaset without = GrDynasetCreate(fvf, 0);
    ASSERT_TRUE(withIndices && without);
    ColorVertex quad[4] = {{-1, -1, 0.5f, 0xFFFFFF00}, {1, -1, 0.5f, 0xFFFFFF00},
                           {-1, 1, 0.5f, 0xFFFFFF00}, {1, 1, 0.5f, 0xFFFFFF00}};
    MathVec3 lo = {-1, -1, 0}, hi = {1, 1, 1};
    // Both sets get the same vertices and bounds, so the indices are the only difference between
    // them.
    for (HGrDynaset d : {withIndices, without}) {
        memcpy(GrDynasetLockVertices(d, 4), quad, sizeof(quad));
        GrDynasetUnlockVertices(d, &lo, &hi);
    }
    const uint16_t tri[6] = {0, 1, 2, 2, 1, 3};
    GrDynasetSetIndices(withIndices, 6, tri);

    GrDdiCmdDrawSubmodel record = Record(IGrGeometryResolve(withIndices)->m_id);
    record.hdr.type = DDI_CMD_DRAW_GEOMETRY;
    record.modelId = ModelOf(withIndices);
    // The snapshot is taken after ModelOf has loaded the identity view and world transforms, so it
    // holds those.
    record.frustumId = GrIdObjectGetId(GrTransformGetSnapshot());
    std::vector<uint32_t> pixels = Frame([&]() {
        Prepared p = {};
        Dx9BufferPrepareGeometry(m_context, &record, &p.pretransformed, &p.fvf, &p.vertex, &p.index,
                                 &p.vertexCount);
        // A failure here leaves only the lambda; Frame still reads back and ends the frame, and
        // the colour check then fails too.
        ASSERT_TRUE(p.vertex && p.index);
        EXPECT_TRUE(Dx9BufferOf(p.vertex)->dynamic);
        EXPECT_EQ(4u, p.vertexCount);
        Draw(p);
    });
    EXPECT_EQ(0xFFFF00u, Rgb(pixels, 80, 60));

    // Without indices there is no index range; a refused lock gives nothing.
    GrDdiCmdDrawSubmodel bare = record;
    bare.geometryId = IGrGeometryResolve(without)->m_id;
    bare.modelId = ModelOf(without);
    Prepared p = {};
    Dx9BufferPrepareGeometry(m_context, &bare, &p.pretransformed, &p.fvf, &p.vertex, &p.index, &p.vertexCount);
    EXPECT_NE(nullptr, p.vertex);
    EXPECT_EQ(nullptr, p.index);
    // p still holds the vertex range of the call before, so the null afterwards shows that a
    // refused lock clears the output instead of leaving the old value.
    Dx9ProxyFail(DX9P_LOCK_BUFFER, D3DERR_INVALIDCALL, 1);
    Dx9BufferPrepareGeometry(m_context, &record, &p.pretransformed, &p.fvf, &p.vertex, &p.index, &p.vertexCount);
    EXPECT_EQ(nullptr, p.vertex);
    EXPECT_EQ(nullptr, p.index);
    // Dynasets are not in the lists that TearDown empties, so they are closed here.
    HandleClose(withIndices);
    HandleClose(without);
}

TEST_F(DxBuffer, TrianglesAreSortedFarthestFirst) {
    // Depth per vertex; three triangles.
    const float depths[6] = {1.0f, 5.0f, 3.0f, 4.0f, 2.0f, 0.5f};
    // The triangles have depths (1, 5, 3), (4, 2, 0.5) and (1, 2, 0.5). By largest depth or sum
    // they are already in descending order; by smallest depth the last two tie at 0.5 and are
    // expected to come out swapped, so equal keys need not keep their order.
    const uint16_t source[9] = {0, 1, 2, 3, 4, 5, 0, 4, 5};
    struct {
        unsigned func;
        uint16_t expect[9];
    } cases[] = {
        // Keys: farthest 5, 4, 2; nearest 1, 0.5, 0.5; sum 9, 6.5, 3.5.
        {DX9_SORT_FARTHEST, {0, 1, 2, 3, 4, 5, 0, 4, 5}},
        {DX9_SORT_NEAREST, {0, 1, 2, 0, 4, 5, 3, 4, 5}},
        {DX9_SORT_SUM, {0, 1, 2, 3, 4, 5, 0, 4, 5}},
    };
    for (auto& k : cases) {
        uint16_t indices[9];
        // The sort works in place, so every case needs its own copy of the source.
        memcpy(indices, source, sizeof(indices));
        Dx9BufferSortTriangles(indices, 9, depths, 6, k.func);
        EXPECT_EQ(0, memcmp(k.expect, indices, sizeof(indices))) << k.func;
    }
    // Reversed input comes out the same; three indices are left alone.
    uint16_t reversed[9] = {0, 4, 5, 3, 4, 5, 0, 1, 2};
    Dx9BufferSortTriangles(reversed, 9, depths, 6, DX9_SORT_FARTHEST);
    EXPECT_EQ(0, memcmp(source, reversed, sizeof(reversed)));
    // A single triangle has nothing to be sorted against; its corners must not be reordered
    // either.
    uint16_t one[3] = {2, 1, 0};
    Dx9BufferSortTriangles(one, 3, depths, 6, DX9_SORT_FARTHEST);
    EXPECT_EQ(2u, one[0]);
    // Out-of-range indices and NaN depths do not break the order.
    const float nan[2] = {0.0f / 0.0f, 1.0f};
    // The first triangle has only NaN depths, and the second has an index of 9 where there are
    // just two depths. The one with a usable depth must come first.
    uint16_t odd[6] = {0, 0, 0, 1, 9, 1};
    Dx9BufferSortTriangles(odd, 6, nan, 2, DX9_SORT_FARTHEST);
    EXPECT_EQ(1u, odd[0]);
}
