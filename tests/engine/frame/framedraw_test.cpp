// Frame drawing calls on a real device: a frame whose content layers hold a
// nine-slice panel and an art quad cut from art files the test writes, an
// icon blitted into an empty image list and a dashed outline, drawn by the
// render cache at one frame unit per pixel and read back.  The textured
// models are compared with the software reference rasterising the same
// geometry and sampling the art as the device samples it; the outline,
// drawn as lines, is checked dash by dash along its edges.
#include <gtest/gtest.h>

#include <stdio.h>
#include <memory>
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/frame/framecache.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "support/testbmp.h"
#include "support/testsupport.h"
#include "tests/engine/frame/frametest.h"
#include "tests/engine/gr/dx9/dx9proxytest.h"
#include "tests/engine/gr/dx9/dx9ref.h"
#include "tests/engine/gr/grtextest.h"

namespace {

const unsigned WIDTH = 1024, HEIGHT = 768;
const uint32_t CLEAR = 0xFF183048u;
enum : unsigned { V_U = 0, V_V = 1 };

// Art of the test: a colour per texel from its position, so a texture
// coordinate off by a texel shows.
uint32_t ArtTexel(unsigned x, unsigned y, unsigned w, unsigned h) {
    return 0xFF000000u | (x * 255 / (w - 1)) << 16 | (y * 255 / (h - 1)) << 8 | ((x ^ y) & 8 ? 0xC0 : 0x40);
}

std::vector<uint32_t> ArtTexels(unsigned w, unsigned h) {
    std::vector<uint32_t> t(w * h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            t[y * w + x] = ArtTexel(x, y, w, h);
    return t;
}

bool Near(uint32_t a, uint32_t b, int tolerance) {
    for (unsigned k = 0; k < 3; ++k) {
        int d = (int)((a >> (8 * k)) & 0xFF) - (int)((b >> (8 * k)) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return false;
    }
    return true;
}

}  // namespace

class FrameDrawDevice : public Dx9ProxyDeviceTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenDevice(WIDTH, HEIGHT));
        GrDeviceSetDefault(m_device);
        g_frameLog.clear();
        m_root = FrameCreateRoot();
        ASSERT_EQ(1u, m_root);
        FrameRectComputeRootSize(WIDTH, HEIGHT);
        ASSERT_EQ(1.0f, FrameGetPixelSize());
        Place(m_root, {0, 0, (float)WIDTH, (float)HEIGHT});
    }
    void TearDown() override {
        if (FrameIsValid(m_root))
            FrameDestroy(m_root);
        FrameReleasePendingIds();
        FrameContentShutdown();
        FrameFlushArtCache();
        for (void* h : m_handles)
            HandleClose(h);
        m_handles.clear();
        GrDeviceSetDefault(nullptr);
        Dx9ProxyDeviceTest::TearDown();
    }
    template <class H>
    H Keep(H h) {
        EXPECT_NE(nullptr, h);
        if (h)
            m_handles.push_back(h);
        return h;
    }
    static void Place(unsigned id, FrameRectF rect) {
        Frame* frame = FrameGetRecord(id);
        frame->m_rect.m_frameRect = rect;
        frame->m_rect.m_clientRect = rect;
        frame->m_rect.m_clipRect = rect;
    }
    // Writes an art file and loads it as the art cache will, waiting until
    // the device frames have read it.
    std::wstring Art(const wchar_t* name, unsigned w, unsigned h) {
        std::wstring path = m_dir.file(name);
        std::string data = GrTestBmp(w, h, ArtTexels(w, h));
        FILE* f = _wfopen(path.c_str(), L"wb");
        EXPECT_NE(nullptr, f);
        if (!f)
            return path;
        fwrite(data.data(), 1, data.size(), f);
        fclose(f);
        HGrTexture texture = Keep(GrTextureCreateFromFile(path.c_str(), FRAME_ART_TEXTURE_FLAGS));
        EXPECT_TRUE(WaitUntil([&] {
            GrDeviceEndFrame(m_device);
            return IGrTextureIsReady(IGrTextureFromHandle(texture));
        }));
        return path;
    }
    // Rebuilds the content, clears, lets the render cache draw and reads
    // the frame back.
    std::vector<uint32_t> Render() {
        FrameContentUpdate(0.0f);
        uint32_t clear = CLEAR;
        GrDeviceClear(m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH | DDI_CLEAR_STENCIL, &clear);
        FrameCacheDraw(0.0f);
        std::vector<uint32_t> pixels(WIDTH * HEIGHT, 0xDEADBEEF);
        EXPECT_TRUE(GrDeviceReadPixels(m_device, GR_FORMAT_ARGB_8888, Coord2u{WIDTH, HEIGHT}, pixels.data()));
        EXPECT_TRUE(GrDeviceEndFrame(m_device));
        return pixels;
    }
    // The model's triangles for the reference, placed at the frame's
    // origin (the screen's) under the render cache's orthographic
    // projection (view z 1, far 2).
    static void AddReference(RefTarget* target, HGrModel model, const RefTexture* texture) {
        GrModel* object = IGrModelResolve(model);
        unsigned count = 0, fvf = 0, used = 0;
        const void* data = nullptr;
        IGrGeosetGetVertexData(object->m_submodel[0].geosetId, &count, &data, &fvf);
        const float* v = static_cast<const float*>(data);
        const uint16_t* indices = nullptr;
        IGrGeosetGetIndexData(object->m_submodel[0].geosetId, &count, &indices, &used);
        RefMatrix proj = RefOrtho(0, 0, WIDTH, HEIGHT, 2);
        std::vector<RefVertex> vertices;
        for (unsigned i = 0; i < count; ++i) {
            const float* p = v + indices[i] * 5;
            RefVertex r = {};
            r.clip = RefTransform({p[0], p[1], 1.0, 1.0}, proj);
            r.v[V_U] = p[3];
            r.v[V_V] = p[4];
            vertices.push_back(r);
        }
        RefState state = RefFrameOp(7, 0);
        state.depthTest = false;
        state.depthWrite = false;
        target->Draw(vertices, state, [texture](const double* v) { return texture->Sample(v[V_U], v[V_V]); });
    }

    unsigned m_root = 0;
    std::vector<void*> m_handles;
    std::vector<std::unique_ptr<FrameScript>> m_scripts;
    TempDir m_dir;
};

TEST_F(FrameDrawDevice, ArtNineSliceImageListIconAndOutline) {
    std::wstring panel = Art(L"panel.bmp", 64, 64);
    std::wstring icons = Art(L"icons.bmp", 128, 64);

    // An empty list of 32 x 32 icons; icon 0 is blitted from a texture of
    // the test, which makes the list's first page.
    HFrameImageList list = Keep(FrameImageListCreateFromTexture(GR_FORMAT_ARGB_8888, 7, 0x12, {32, 32}, 0));
    ASSERT_NE(nullptr, list);
    ASSERT_EQ(0u, FrameImageListAllocImage(list));
    std::vector<uint32_t> source = ArtTexels(64, 64);
    void* bits[1] = {source.data()};
    HGrTexture sourceTexture = Keep(GrTextureCreate(bits, GR_FORMAT_ARGB_8888, {64, 64}, 1,
                                                    GR_TEXTURE_ENABLE_MODIFICATION));
    FrameImageListDraw(list, 0, sourceTexture, {16, 8}, 0, 0);
    // The blit into the new page runs with the next device frame.
    GrDeviceEndFrame(m_device);

    m_scripts.emplace_back(new FrameScript);
    FrameScript* script = m_scripts.back().get();
    script->name = "W";
    script->logBroadcasts = false;
    HGrModel models[3] = {};
    script->handler = [&](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t, int*) {
        if (hdr->msgId != FRAME_MSG_CONTENT)
            return false;
        const FrameContentRecord* rec = reinterpret_cast<const FrameContentRecord*>(param1);
        if (rec->layerMask & 1u << 1) {
            FrameRectF body = {40, 300, 340, 700};
            FrameSetContentArtRect(hdr->frameId, &body, {16, 12, 20, 24}, panel.c_str(), {64, 64}, 7, 0, 1,
                                   &models[0]);
            // Twice the size of its 16 x 16 source, so that filtering
            // between the texels shows.
            FrameRectF quad = {400, 500, 432, 532};
            FrameSetContentArt(hdr->frameId, &quad, icons.c_str(), {128, 64}, {32, 16}, {16, 16}, 7, 0, 1,
                               &models[1]);
        }
        if (rec->layerMask & 1u << 2) {
            FrameRectF icon = {400, 400, 432, 432};
            FrameAddContentModel(hdr->frameId, &icon, list, 0, 2, &models[2]);
        }
        if (rec->layerMask & 1u << 3) {
            FrameRectF box = {600, 100, 728, 164};
            FrameOutlineRecord outline = {hdr->frameId, &box, 0xFFFFFF00u, 0xF0F0F0F0u, 3, nullptr};
            FrameAddContentModelEx(&outline);
        }
        return true;
    };
    unsigned w = FrameCreate(0, 0, 0, TestProc, script, nullptr);
    ASSERT_NE(0u, w);
    Place(w, {0, 0, (float)WIDTH, (float)HEIGHT});

    std::vector<uint32_t> pixels = Render();
    for (HGrModel model : models)
        ASSERT_NE(nullptr, model);
    EXPECT_EQ(2u, FrameArtCacheCount());

    RefTexture panelRef, iconsRef, pageRef;
    panelRef.width = panelRef.height = 64;
    panelRef.texels = ArtTexels(64, 64);
    iconsRef.width = 128;
    iconsRef.height = 64;
    iconsRef.texels = ArtTexels(128, 64);
    pageRef.width = pageRef.height = 32;
    for (unsigned y = 0; y < 32; ++y)
        for (unsigned x = 0; x < 32; ++x)
            pageRef.texels.push_back(source[(8 + y) * 64 + 16 + x]);
    for (RefTexture* t : {&panelRef, &iconsRef, &pageRef})
        t->clampU = t->clampV = true;
    RefTarget reference(WIDTH, HEIGHT, CLEAR);
    AddReference(&reference, models[0], &panelRef);
    AddReference(&reference, models[1], &iconsRef);
    AddReference(&reference, models[2], &pageRef);
    for (HGrModel model : models)
        HandleClose(model);

    // The outline is no triangle of the reference: take its pixels out of
    // the comparison and check them apart.
    std::vector<uint32_t> compared = pixels;
    for (unsigned y = 600; y <= 670; ++y)
        for (unsigned x = 598; x <= 730; ++x)
            compared[y * WIDTH + x] = reference.pixels[y * WIDTH + x];
    RefComparison c = RefCompare(reference, compared.data());
    EXPECT_TRUE(c.Passed()) << c.Describe();
    EXPECT_GT(c.referenceCovered, 100000u);

    // Dashes of 4 units after gaps of 4 from each edge's first corner: the
    // bottom and top edges from the left, the left and right from the
    // bottom.  Lines on the unit grid may fall on either neighbouring row.
    auto lit = [&](int x, int y, bool horizontal) {
        for (int d = -1; d <= 0; ++d) {
            int px = horizontal ? x : x + d, py = horizontal ? y + d : y;
            if (Near(pixels[py * WIDTH + px], 0xFFFFFF00u, 40))
                return true;
        }
        return false;
    };
    unsigned wrong = 0;
    for (unsigned d = 1; d < 128; ++d) {
        if ((d & 3) == 0 || (d & 3) == 3)
            continue;   // the ends of a dash depend on filtering
        bool expected = (d & 4) != 0;
        int x = 600 + (int)d;
        // Screen rows run downward: frame y 100 is row 668.
        for (int row : {HEIGHT - 100, HEIGHT - 164})
            if (lit(x, row, true) != expected && wrong++ < 8)
                ADD_FAILURE() << "row " << row << " column " << x << " expected " << (expected ? "dash" : "gap");
        if (d < 64) {
            int row = HEIGHT - 100 - (int)d - 1;
            for (int column : {600, 728})
                if (lit(column, row, false) != expected && wrong++ < 8)
                    ADD_FAILURE() << "column " << column << " row " << row << " expected "
                                  << (expected ? "dash" : "gap");
        }
    }
    EXPECT_EQ(0u, wrong);

    std::string path = TestBmpPath("frame_draw.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, pixels.data(), WIDTH, HEIGHT)) << path;
        EXPECT_TRUE(TestBmpWriteArgb(TestBmpPath("frame_draw_ref.bmp"), reference.pixels.data(), WIDTH, HEIGHT));
    }
}
