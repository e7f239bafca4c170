// The performance display on a real Direct3D 9 device: its layout for the
// back buffer, the sweep of samples, graph selection and toggles from the
// device window's keys, and drawing before a read-back.
#include <gtest/gtest.h>
#include <math.h>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/dx9/dx9ddi.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/dx9/dx9perf.h"
#include "engine/gr/dx9/dx9proxy.h"
#include "engine/gr/grperfgraph.h"
#include "engine/gr/grtest.h"
#include "support/testsupport.h"
#include "tests/engine/gr/dx9/dx9proxytest.h"

namespace {

const unsigned PERF_WIDTH = 1024;
const unsigned PERF_HEIGHT = 768;

class DxPerf : public Dx9ProxyDeviceTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenDevice(PERF_WIDTH, PERF_HEIGHT));
    }

    void TearDown() override {
        for (GrPerfGraph* graph : m_graphs)
            graph->Release();
        Dx9ProxyDeviceTest::TearDown();
    }

    unsigned Id() const { return IGrDeviceResolve(m_device)->m_id; }

    Dx9PerfDisplay* Display() const { return m_context->perfDisplay; }

    Dx9PerfGraphView* View(unsigned graphId) const {
        Dx9PerfDisplay* display = Display();
        return display && graphId < display->views.Count() ? display->views[graphId] : nullptr;
    }

    // A graph of its own with the given range and toggles; its values go to
    // the back end straight away.
    GrPerfGraph* Graph(float minimum, float maximum, unsigned toggleCount = 0) {
        static const wchar_t* const names[] = {L"Upper", L"Lower"};
        static const unsigned colors[] = {0xFFFF0000, 0xFF00FF00};
        static const wchar_t* const toggles[] = {L"First", L"Second", L"Third"};
        float range[2] = {minimum, maximum};
        GrPerfGraph* graph = GrPerfGraphCreateInternal(L"Test", 2, names, colors, range, toggleCount, toggles);
        if (graph)
            m_graphs.push_back(graph);
        return graph;
    }

    int SendValues(unsigned graphId, const float* values) {
        GrDdiCmdPerfGraph cmd = {};
        cmd.hdr.size = sizeof(cmd);
        cmd.hdr.type = DDI_CMD_PERF_GRAPH;
        cmd.graphId = graphId;
        cmd.values = values;
        return Dx9DdiExecute(Id(), sizeof(cmd), &cmd);
    }

    int SendShow(unsigned show) {
        GrDdiCmdPerfDisplay cmd = {};
        cmd.hdr.size = sizeof(cmd);
        cmd.hdr.type = DDI_CMD_PERF_DISPLAY;
        cmd.show = show;
        return Dx9DdiExecute(Id(), sizeof(cmd), &cmd);
    }

    // The frame-time graph of the device, laid out by the frames that show it.
    Dx9PerfGraphView* ShowFrameGraph() {
        GrDeviceSetDebugMode(m_device, 1);
        for (int i = 0; i < 3; ++i) {
            unsigned black = 0xFF000000;
            GrDeviceClear(m_device, DDI_CLEAR_COLOR, &black);
            EXPECT_TRUE(GrDeviceEndFrame(m_device));
        }
        Dx9PerfDisplay* display = Display();
        return display && display->current ? View(display->current) : nullptr;
    }

    std::vector<GrPerfGraph*> m_graphs;
};

}  // namespace

TEST_F(DxPerf, LayoutFor1024x768AndDrawnBeforeReadBack) {
    Dx9PerfGraphView* view = ShowFrameGraph();
    ASSERT_NE(nullptr, view);
    EXPECT_EQ(1u, Display()->shown);
    EXPECT_EQ(PERF_WIDTH, view->width);
    EXPECT_EQ(PERF_HEIGHT, view->height);
    EXPECT_EQ(4.0f, view->left);
    EXPECT_EQ(836.0f, view->right);
    EXPECT_EQ(154.0f, view->top);
    EXPECT_EQ(614.0f, view->bottom);

    // Rings of 416 samples two pixels apart from x = 4; the sweep has
    // started, its samples inside the graph.
    ASSERT_EQ(2u, view->seriesCount);
    for (unsigned s = 0; s < 2; ++s) {
        const TArray<Dx9PerfLineVertex>& ring = view->rings[s];
        ASSERT_EQ(416u, ring.Count());
        EXPECT_EQ(4.0f, ring[0].x);
        EXPECT_EQ(4.0f + 2 * 415, ring[415].x);
        EXPECT_EQ(view->seriesColors[s], ring[7].color);
        for (const Dx9PerfLineVertex& v : ring) {
            EXPECT_GE(v.y, 154.0f);
            EXPECT_LE(v.y, 614.0f);
        }
    }
    EXPECT_GE(view->writePos, 1u);

    // Outline, nine grid lines, the legend box (no toggles).
    ASSERT_EQ(8u + 18u + 8u, view->lines.Count());
    EXPECT_EQ(0xFFFFFFFFu, view->lines[0].color);
    for (unsigned i = 1; i <= 9; ++i) {
        const Dx9PerfLineVertex* grid = &view->lines[8 + 2 * (i - 1)];
        EXPECT_EQ(0xFF7F7F7Fu, grid[0].color);
        EXPECT_EQ(5.0f, grid[0].x);
        EXPECT_EQ(836.0f, grid[1].x);
        EXPECT_FLOAT_EQ(154.0f + 46.0f * i, grid[0].y);
    }
    const Dx9PerfLineVertex* legend = &view->lines[26];
    EXPECT_EQ(900.0f, legend[0].x);   // 1024 - 124
    EXPECT_EQ(154.0f, legend[0].y);
    EXPECT_EQ(1020.0f, legend[1].x);
    EXPECT_EQ(154.0f + 32.0f, legend[3].y);

    // Value labels right of the graph, the maximum on top; two legend rows
    // in their series colours; the title above the graph.
    ASSERT_EQ(60u, view->labelQuads.Count());
    EXPECT_EQ(837.0f - 0.5f, view->labelQuads[0].x);
    EXPECT_EQ(146.0f - 0.5f, view->labelQuads[0].y);
    EXPECT_EQ(floorf(154.0f + 46.0f * 9) - 8.0f - 0.5f, view->labelQuads[54].y);
    ASSERT_EQ(12u, view->seriesQuads.Count());
    EXPECT_EQ(view->seriesColors[1], view->seriesQuads[6].color);
    EXPECT_EQ(154.0f + 16.0f - 0.5f, view->seriesQuads[6].y);
    ASSERT_EQ(12u, view->captionQuads.Count());
    EXPECT_EQ(138.0f - 0.5f, view->captionQuads[0].y);
    EXPECT_NE(nullptr, view->labelTexture);
    EXPECT_NE(nullptr, view->captionTexture);

    // A read-back sees the display over a black frame: the outline's top
    // edge and a grid line lit, the space between them not.
    unsigned black = 0xFF000000;
    GrDeviceClear(m_device, DDI_CLEAR_COLOR, &black);
    std::vector<uint32_t> pixels(PERF_WIDTH * PERF_HEIGHT, 0xDEADBEEF);
    ASSERT_TRUE(GrDeviceReadPixels(m_device, GR_FORMAT_ARGB_8888, Coord2u{PERF_WIDTH, PERF_HEIGHT}, pixels.data()));
    EXPECT_TRUE(GrDeviceEndFrame(m_device));
    auto lit = [&](unsigned x, unsigned y0, unsigned y1, uint32_t rgb) {
        for (unsigned y = y0; y <= y1; ++y)
            if ((pixels[y * PERF_WIDTH + x] & 0xFFFFFF) == rgb)
                return true;
        return false;
    };
    EXPECT_TRUE(lit(400, 153, 155, 0xFFFFFF));
    EXPECT_TRUE(lit(400, 199, 201, 0x7F7F7F));
    EXPECT_EQ(0u, pixels[175 * PERF_WIDTH + 400] & 0xFFFFFF);
    EXPECT_EQ(0u, pixels[100 * PERF_WIDTH + 400] & 0xFFFFFF);

    // Hidden, the display draws nothing more.
    EXPECT_EQ(DDI_OK, SendShow(0));
    EXPECT_EQ(0u, Display()->shown);
    GrDeviceClear(m_device, DDI_CLEAR_COLOR, &black);
    ASSERT_TRUE(GrDeviceReadPixels(m_device, GR_FORMAT_ARGB_8888, Coord2u{PERF_WIDTH, PERF_HEIGHT}, pixels.data()));
    EXPECT_TRUE(GrDeviceEndFrame(m_device));
    EXPECT_FALSE(lit(400, 153, 155, 0xFFFFFF));
}

TEST_F(DxPerf, ValuesSweepClampedAndRestartWhenRingsShrink) {
    ASSERT_EQ(DDI_OK, SendShow(1));
    GrPerfGraph* graph = Graph(0.0f, 100.0f);
    ASSERT_NE(nullptr, graph);
    const float first[2] = {50.0f, 50.0f};
    ASSERT_EQ(DDI_OK, SendValues(graph->m_id, first));
    Dx9PerfGraphView* view = View(graph->m_id);
    ASSERT_NE(nullptr, view);
    // Before the first layout the rings are empty: values wait for them.
    EXPECT_EQ(0u, view->writePos);
    Dx9PerfGraphViewLayout(view, m_context->device, PERF_WIDTH, PERF_HEIGHT);

    struct {
        float value;
        float y;
    } const cases[] = {
        {-5.0f, 614.0f}, {0.0f, 614.0f}, {50.0f, 384.0f}, {100.0f, 154.0f}, {150.0f, 154.0f},
    };
    for (unsigned i = 0; i < sizeof(cases) / sizeof(cases[0]); ++i) {
        const float values[2] = {cases[i].value, 100.0f - cases[i].value};
        ASSERT_EQ(DDI_OK, SendValues(graph->m_id, values));
        EXPECT_FLOAT_EQ(cases[i].y, view->rings[0][i].y) << cases[i].value;
        EXPECT_FLOAT_EQ(4.0f + 2 * i, view->rings[0][i].x);
    }
    EXPECT_FLOAT_EQ(154.0f, view->rings[1][0].y);   // 105 above the top
    EXPECT_EQ(5u, view->writePos);

    // The sweep wraps at the ring's end.
    view->writePos = 415;
    ASSERT_EQ(DDI_OK, SendValues(graph->m_id, first));
    EXPECT_EQ(0u, view->writePos);
    EXPECT_FLOAT_EQ(384.0f, view->rings[0][415].y);

    // A narrower back buffer gives shorter rings; a sweep past their end
    // starts again from the left instead of stopping.
    view->writePos = 400;
    Dx9PerfGraphViewLayout(view, m_context->device, 640, 480);
    ASSERT_EQ(224u, view->rings[0].Count());
    EXPECT_EQ(0u, view->writePos);
    ASSERT_EQ(DDI_OK, SendValues(graph->m_id, first));
    EXPECT_EQ(1u, view->writePos);
    EXPECT_FLOAT_EQ(96.0f + 144.0f, view->rings[0][0].y);   // top 96, height 288

    // A graph without series makes no view; values for an unknown id none.
    EXPECT_EQ(DDI_OK, SendValues(0x7FFFF, first));
    EXPECT_EQ(nullptr, View(0x7FFFF));
}

TEST(DxPerfLabels, WholeNumbersOrTwoDecimals) {
    struct {
        float minimum, maximum;
        unsigned i;
        const wchar_t* text;
    } const cases[] = {
        {0.0f, 100.0f, 1, L"10"}, {0.0f, 100.0f, 10, L"100"}, {0.0f, 1.0f, 1, L"0.10"},
        {0.0f, 1.0f, 10, L"1.00"}, {20.0f, 40.0f, 5, L"30"},  {0.0f, 5.0f, 3, L"1.50"},
    };
    for (const auto& c : cases) {
        wchar_t text[32];
        Dx9PerfLabelText(c.minimum, c.maximum, c.i, text, 32);
        EXPECT_STREQ(c.text, text) << c.minimum << ".." << c.maximum << " #" << c.i;
    }
}

TEST_F(DxPerf, TabSelectsGraphsAndAltFlipsToggles) {
    Dx9PerfGraphView* frame = ShowFrameGraph();
    ASSERT_NE(nullptr, frame);
    Dx9PerfDisplay* display = Display();
    HWND window = m_context->devWindow;
    unsigned frameId = display->current;

    // One graph: Tab keeps it.
    SendMessageW(window, WM_CHAR, '\t', 0);
    EXPECT_EQ(frameId, display->current);

    GrPerfGraph* graph = Graph(0.0f, 10.0f, 3);
    ASSERT_NE(nullptr, graph);
    const float values[2] = {1.0f, 2.0f};
    ASSERT_EQ(DDI_OK, SendValues(graph->m_id, values));
    Dx9PerfGraphView* view = View(graph->m_id);
    ASSERT_NE(nullptr, view);
    EXPECT_NE(nullptr, view->toggleTexture);

    // Tab and Shift+Tab walk both ways and wrap.
    SendMessageW(window, WM_CHAR, '\t', 0);
    unsigned second = display->current;
    EXPECT_NE(frameId, second);
    SendMessageW(window, WM_CHAR, '\t', 0);
    EXPECT_EQ(frameId, display->current);
    Dx9PerfSelectGraph(display, false);
    EXPECT_EQ(second, display->current);
    EXPECT_EQ(graph->m_id, second);

    // Alt with a digit or letter flips a bit and tells the core; 'w' names
    // bit 0 again, 'v' bit 31.
    unsigned start = graph->m_toggleState;
    struct {
        wchar_t key;
        unsigned bit;
    } const keys[] = {{'1', 1}, {'w', 0}, {'v', 31}, {'a', 10}};
    for (const auto& k : keys) {
        unsigned before = view->toggleState;
        SendMessageW(window, WM_SYSCHAR, k.key, 0);
        EXPECT_EQ(before ^ (1u << k.bit), view->toggleState) << (char)k.key;
        EXPECT_EQ(view->toggleState, graph->m_toggleState);
        EXPECT_EQ(1u, view->relayout);
    }
    SendMessageW(window, WM_SYSCHAR, '!', 0);
    EXPECT_EQ(start ^ 0x80000403u, graph->m_toggleState);

    // The next frame lays the toggles out: a check box per toggle, marks
    // for the set ones, names white when set and grey when not.
    EXPECT_TRUE(GrDeviceEndFrame(m_device));
    EXPECT_EQ(0u, view->relayout);
    ASSERT_EQ(18u, view->toggleQuads.Count());
    for (unsigned i = 0; i < 3; ++i) {
        bool on = (view->toggleState >> i) & 1;
        EXPECT_EQ(on ? 0xFFFFFFFFu : 0xFFC0C0C0u, view->toggleQuads[6 * i].color) << i;
        EXPECT_EQ(900.0f + 20.0f - 0.5f, view->toggleQuads[6 * i].x);
    }
    unsigned set = 0;
    for (unsigned i = 0; i < 3; ++i)
        set += (view->toggleState >> i) & 1;
    EXPECT_EQ(34u + 8u + 3 * 8u + set * 4u, view->lines.Count());
    EXPECT_EQ(18u, view->captionQuads.Count());

    // Releasing the shown graph selects the other one.
    GrDdiCmdReleaseId release = {};
    release.hdr.size = sizeof(release);
    release.hdr.type = DDI_CMD_RELEASE_ID;
    release.type = DDI_TYPE_PERF_GRAPH;
    release.id = graph->m_id;
    ASSERT_EQ(DDI_OK, Dx9DdiExecute(Id(), sizeof(release), &release));
    EXPECT_EQ(nullptr, View(graph->m_id));
    EXPECT_EQ(frameId, display->current);
}

TEST_F(DxPerf, DisplayCommandWithoutDeviceOrLost) {
    GrDdiCmdPerfDisplay cmd = {};
    cmd.hdr.size = sizeof(cmd);
    cmd.hdr.type = DDI_CMD_PERF_DISPLAY;
    cmd.show = 1;
    unsigned advance = 0;
    m_context->devLost = 1;
    EXPECT_EQ(DDI_ERR_DEVICE_LOST, Dx9DdiDispatch(Id(), m_context, &cmd.hdr, &advance));
    EXPECT_EQ(nullptr, Display());
    m_context->devLost = 0;
    cmd.show = 0;
    EXPECT_EQ(DDI_OK, Dx9DdiDispatch(Id(), m_context, &cmd.hdr, &advance));
    EXPECT_EQ(nullptr, Display());

    AssertCapture asserts;
    cmd.show = 1;
    EXPECT_EQ(DDI_ERR_NO_DEVICE, Dx9DdiDispatch(Id(), nullptr, &cmd.hdr, &advance));
    EXPECT_TRUE(asserts.saw("context->device"));
}
