// Frame drawing on a real device: a root of 1024 x 768 units drawn at one
// unit per pixel by the render cache, art files written by the test, the
// position-coloured art texels and the software reference of the textured
// models.
#pragma once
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

namespace framedev {

constexpr unsigned WIDTH = 1024, HEIGHT = 768;
constexpr uint32_t CLEAR = 0xFF183048u;
enum : unsigned { V_U = 0, V_V = 1 };

// Art of the test: a colour per texel from its position, so a texture
// coordinate off by a texel shows.
inline uint32_t ArtTexel(unsigned x, unsigned y, unsigned w, unsigned h) {
    return 0xFF000000u | (x * 255 / (w - 1)) << 16 | (y * 255 / (h - 1)) << 8 | ((x ^ y) & 8 ? 0xC0 : 0x40);
}

inline std::vector<uint32_t> ArtTexels(unsigned w, unsigned h) {
    std::vector<uint32_t> t(w * h);
    for (unsigned y = 0; y < h; ++y)
        for (unsigned x = 0; x < w; ++x)
            t[y * w + x] = ArtTexel(x, y, w, h);
    return t;
}

inline bool Near(uint32_t a, uint32_t b, int tolerance) {
    return TestColourNear(a, b, tolerance);
}

}  // namespace framedev

using namespace framedev;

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
    // projection (view z 1, far 2); a frame elsewhere gives its origin.
    static void AddReference(RefTarget* target, HGrModel model, const RefTexture* texture, double x = 0,
                             double y = 0) {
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
            r.clip = RefTransform({p[0] + x, p[1] + y, 1.0, 1.0}, proj);
            r.v[V_U] = p[3];
            r.v[V_V] = p[4];
            vertices.push_back(r);
        }
        RefState state = RefFrameOp(7, 0);
        state.depthTest = false;
        state.depthWrite = false;
        target->Draw(vertices, state, [texture](const double* v) { return texture->Sample(v[V_U], v[V_V]); });
    }

    // Checks a dashed outline of 4-unit dashes after 4-unit gaps, each edge
    // starting from its first corner: the bottom and top edges from the
    // left, the left and right from the bottom.  Lines on the unit grid may
    // fall on either neighbouring row; the ends of a dash depend on
    // filtering and are not checked.  Returns the places that are wrong.
    static unsigned DashErrors(const std::vector<uint32_t>& pixels, FrameRectF box, uint32_t colour) {
        auto lit = [&](int x, int y, bool horizontal) {
            for (int d = -1; d <= 0; ++d) {
                int px = horizontal ? x : x + d, py = horizontal ? y + d : y;
                if (Near(pixels[py * WIDTH + px], colour, 40))
                    return true;
            }
            return false;
        };
        int x0 = (int)box.x0, x1 = (int)box.x1, y0 = (int)box.y0, y1 = (int)box.y1;
        unsigned wrong = 0;
        for (int d = 1; d < x1 - x0 || d < y1 - y0; ++d) {
            if ((d & 3) == 0 || (d & 3) == 3)
                continue;
            bool expected = (d & 4) != 0;
            // Screen rows run downward: frame y0 is row HEIGHT - y0.
            if (d < x1 - x0)
                for (int row : {(int)HEIGHT - y0, (int)HEIGHT - y1})
                    if (lit(x0 + d, row, true) != expected && wrong++ < 8)
                        ADD_FAILURE() << "row " << row << " column " << x0 + d << " expected "
                                      << (expected ? "dash" : "gap");
            if (d < y1 - y0) {
                int row = (int)HEIGHT - y0 - d - 1;
                for (int column : {x0, x1})
                    if (lit(column, row, false) != expected && wrong++ < 8)
                        ADD_FAILURE() << "column " << column << " row " << row << " expected "
                                      << (expected ? "dash" : "gap");
            }
        }
        return wrong;
    }

    unsigned m_root = 0;
    std::vector<void*> m_handles;
    std::vector<std::unique_ptr<FrameScript>> m_scripts;
    TempDir m_dir;
};
