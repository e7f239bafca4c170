// Graphics devices at the level of their queues: which records the device
// operations write, with which fields, into which queue, and how pending
// state is kept.  The devices here have no back end behind them (their
// queues go to the absent interface), so queued records stay readable.
#include "engine/gr/grdev.h"

#include "base/rtl/handle.h"
#include "engine/gr/grperf.h"
#include "support/testsupport.h"
#include "engine/gr/grtexint.h"
#include "engine/gr/grtrans.h"
#include "tests/engine/gr/grtest.h"

namespace {

// Fixture for tests that read a device's queues directly. Device() prepares the device and its
// handle; the tests then call the public functions through the handle and look at m_device for the
// result.
class GrDeviceQueue : public GrTest {
protected:
    // A bare device with a handle, nothing pending and a frame open with
    // its drawing commands queued (so that nothing is flushed by itself).
    HGrDevice Device(bool drawing = true) {
        m_device = BareDevice();
        // Start from zero so that a test can compare the whole word with the bits its own calls
        // raise.
        m_device->m_pendingState = 0;
        if (drawing)
            m_device->m_inFrame = m_device->m_inSubFrame = 1;
        HGrDevice handle = static_cast<HGrDevice>(HandleCreate(m_device, "HGrDevice", HandleKey("grdv")));
        m_handles.push_back(handle);
        return handle;
    }
    void TearDown() override {
        // Handles are closed before the base teardown, the reverse of the order in which they were
        // set up.
        for (HGrDevice handle : m_handles)
            HandleClose(handle);
        GrTest::TearDown();
    }
    // The types in queue order. Comparing the whole list also catches an extra record or a wrong
    // order, which looking up one record would not.
    std::vector<unsigned> RenderTypes() { return GrRecordTypes(m_device, GR_QUEUE_RENDER); }

    GrDevice* m_device = nullptr;
    // Every handle Device() has made, kept for TearDown to close.
    std::vector<HGrDevice> m_handles;
};

} // namespace

TEST_F(GrDeviceQueue, StateRecordsCarryTheirFieldsAndTheInFrameWord) {
    HGrDevice device = Device();
    const unsigned red = 0xFFFF0000;
    GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &red);
    const float planes[2][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}};
    GrDeviceSetClipPlanes(device, 2, planes);
    const unsigned gray = 0xFF808080;
    GrDeviceSetFog(device, &gray, 10.0f, 100.0f);
    GrDeviceSetHaze(device, 50.0f, 500.0f);
    GrDeviceSetViewport(device, GrViewport{0.25f, 0.0f, 0.75f, 1.0f});
    EXPECT_EQ(RenderTypes(), (std::vector<unsigned>{DDI_CMD_CLEAR, DDI_CMD_CLIP_PLANES, DDI_CMD_FOG,
                                                    DDI_CMD_HAZE, DDI_CMD_VIEWPORT}));

    auto clear = GrFindRecord<GrDdiCmdClear>(m_device, GR_QUEUE_RENDER, DDI_CMD_CLEAR);
    // Two header words, then flags and colour: 4 words of 4 bytes.
    EXPECT_EQ(clear->hdr.size, 16u);
    EXPECT_EQ(clear->flags, 3u);
    EXPECT_EQ(clear->color, red);
    auto clip = GrFindRecord<GrDdiCmdClipPlanes>(m_device, GR_QUEUE_RENDER, DDI_CMD_CLIP_PLANES);
    // The header, inFrame and count take 16 bytes, and two planes of four floats add 2 * 16 = 32.
    EXPECT_EQ(clip->hdr.size, 16u + 32u);
    EXPECT_EQ(clip->inFrame, 1u);
    EXPECT_EQ(clip->count, 2u);
    // The planes lie flat behind the record, so index 7 is 1 * 4 + 3, the last float of the second
    // plane.
    EXPECT_EQ(clip->Planes()[7], 8.0f);
    auto fog = GrFindRecord<GrDdiCmdFog>(m_device, GR_QUEUE_RENDER, DDI_CMD_FOG);
    EXPECT_EQ(fog->hdr.size, 24u);
    EXPECT_EQ(fog->color, gray);
    EXPECT_EQ(fog->fogStart, 10.0f);
    EXPECT_EQ(fog->fogEnd, 100.0f);
    EXPECT_EQ(fog->inFrame, 1u);
    auto haze = GrFindRecord<GrDdiCmdHaze>(m_device, GR_QUEUE_RENDER, DDI_CMD_HAZE);
    EXPECT_EQ(haze->hazeNear, 50.0f);
    EXPECT_EQ(haze->hazeFar, 500.0f);
    EXPECT_EQ(haze->inFrame, 1u);
    auto viewport = GrFindRecord<GrDdiCmdViewport>(m_device, GR_QUEUE_RENDER, DDI_CMD_VIEWPORT);
    // Two header words, four floats and the in-frame word make 28 bytes; GrDdiRecordBytes turns
    // that into the size the record has in the queue.
    EXPECT_EQ(viewport->hdr.size, GrDdiRecordBytes(28));
    EXPECT_EQ(viewport->x0, 0.25f);
    EXPECT_EQ(viewport->x1, 0.75f);
    EXPECT_EQ(viewport->y1, 1.0f);
    EXPECT_EQ(viewport->inFrame, 1u);
    // Inside a frame nothing becomes pending.
    EXPECT_EQ(m_device->m_pendingState, 0u);
}

TEST_F(GrDeviceQueue, StateSetOutsideAFrameIsAlsoMarkedPending) {
    HGrDevice device = Device(false);
    const float plane[1][4] = {{0, 0, 1, 0}};
    const unsigned color = 0;
    // The setters take different arguments, so each case wraps its call in a lambda of one common
    // signature. The lambdas capture nothing, since they must convert to a plain function pointer;
    // device, plane and colour are passed in instead.
    struct Case {
        void (*set)(HGrDevice device, const float (*plane)[4], const unsigned* color);
        unsigned type;
        unsigned state;
    };
    // Fog and haze have records of their own but share one pending bit, GR_STATE_FOG.
    const Case cases[] = {
        {[](HGrDevice d, const float (*p)[4], const unsigned*) { GrDeviceSetClipPlanes(d, 1, p); },
         DDI_CMD_CLIP_PLANES, GR_STATE_CLIP_PLANES},
        {[](HGrDevice d, const float (*)[4], const unsigned* c) { GrDeviceSetFog(d, c, 1, 2); }, DDI_CMD_FOG,
         GR_STATE_FOG},
        {[](HGrDevice d, const float (*)[4], const unsigned*) { GrDeviceSetHaze(d, 1, 2); }, DDI_CMD_HAZE,
         GR_STATE_FOG},
        {[](HGrDevice d, const float (*)[4], const unsigned*) { GrDeviceSetViewport(d, GrViewport{0, 0, 1, 1}); },
         DDI_CMD_VIEWPORT, GR_STATE_VIEWPORT},
    };
    for (const Case& c : cases) {
        // Both the bits and the queue are emptied for each case. A bit left by the case before
        // would break the exact comparison, and an old record would break the count of one.
        m_device->m_pendingState = 0;
        m_device->m_queue[GR_QUEUE_RENDER].Truncate(0);
        c.set(device, plane, &color);
        EXPECT_EQ(m_device->m_pendingState, c.state) << c.type;
        auto records = GrRecords(m_device, GR_QUEUE_RENDER);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0]->type, c.type);
        // The in-frame word is the record's last word before any planes.
        const uint32_t* words = reinterpret_cast<const uint32_t*>(records[0]);
        // Counted in 32-bit words from the start of the record, after the two header words. Clip
        // planes have it first, at 2; haze has two floats before it, 2 + 2 = 4; fog a colour and
        // two floats, 2 + 3 = 5; the viewport four floats, 2 + 4 = 6.
        unsigned inFrameIndex = c.type == DDI_CMD_CLIP_PLANES ? 2 : c.type == DDI_CMD_FOG ? 5
                                : c.type == DDI_CMD_HAZE ? 4 : 6;
        EXPECT_EQ(words[inFrameIndex], 0u) << c.type;
    }
}

TEST_F(GrDeviceQueue, FogStackRestoresTheEntryBelowWhenPopped) {
    HGrDevice device = Device();
    const unsigned blue = 0xFF0000FF, green = 0xFF00FF00;
    // Fill the bottom entry with values that differ from those set after the push, so that the pop
    // shows which entry its records were taken from.
    GrDeviceSetFog(device, &blue, 1, 2);
    GrDeviceSetHaze(device, 3, 4);
    GrDevicePushFog(device);
    GrDeviceSetFog(device, &green, 5, 6);
    GrDeviceSetHaze(device, 7, 8);
    // Setting fog and haze after the push changes the top entry and adds none: the bottom entry
    // and the pushed one make two.
    EXPECT_EQ(m_device->m_fogStack.Count(), 2u);
    // Drop the records queued so far; what is found from here on was written by the pop alone.
    m_device->m_queue[GR_QUEUE_RENDER].Truncate(0);

    GrDevicePopFog(device);
    // A pop sends both records again, even though fog and haze are set by separate calls.
    EXPECT_EQ(RenderTypes(), (std::vector<unsigned>{DDI_CMD_FOG, DDI_CMD_HAZE}));
    auto fog = GrFindRecord<GrDdiCmdFog>(m_device, GR_QUEUE_RENDER, DDI_CMD_FOG);
    EXPECT_EQ(fog->color, blue);
    EXPECT_EQ(fog->fogStart, 1.0f);
    EXPECT_EQ(fog->fogEnd, 2.0f);
    auto haze = GrFindRecord<GrDdiCmdHaze>(m_device, GR_QUEUE_RENDER, DDI_CMD_HAZE);
    EXPECT_EQ(haze->hazeNear, 3.0f);
    EXPECT_EQ(haze->hazeFar, 4.0f);

    // Entry 0 is never popped.
    m_device->m_queue[GR_QUEUE_RENDER].Truncate(0);
    // With one entry left the pop asserts, keeps the entry and its colour, and queues nothing.
    AssertCapture capture;
    GrDevicePopFog(device);
    EXPECT_TRUE(capture.saw("m_count"));
    EXPECT_EQ(m_device->m_fogStack.Count(), 1u);
    EXPECT_EQ(m_device->m_fogStack[0].color, blue);
    EXPECT_TRUE(RenderTypes().empty());
}

TEST_F(GrDeviceQueue, ViewportOutsideTheUnitSquareAssertsButIsQueued) {
    HGrDevice device = Device();
    AssertCapture capture;
    // x0 is below 0, x1 above 1 and y1 = 0.25 below y0 = 0.5, while y0 itself is in range. Three
    // conditions fail and one holds, which shows that each is tested by itself and that a failure
    // does not stop the later ones.
    GrDeviceSetViewport(device, GrViewport{-0.5f, 0.5f, 1.5f, 0.25f});
    EXPECT_TRUE(capture.saw("viewport.x0 >= 0"));
    EXPECT_TRUE(capture.saw("viewport.y1 >= viewport.y0"));
    EXPECT_TRUE(capture.saw("viewport.x1 <= 1"));
    EXPECT_FALSE(capture.saw("viewport.y0 >= 0"));
    EXPECT_EQ(RenderTypes(), std::vector<unsigned>{DDI_CMD_VIEWPORT});
}

TEST_F(GrDeviceQueue, MetricsArePerModeAndRaiseTheirBitOnlyForTheCurrentMode) {
    HGrDevice device = Device();
    // The device starts without a mode, so the first call is a change and raises every state bit.
    // Setting the same mode again is no change and raises none.
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    EXPECT_EQ(m_device->m_pendingState, (unsigned)GR_STATE_ALL);
    m_device->m_pendingState = 0;
    GrDeviceSetMode(device, GR_MODE_WINDOWED);
    EXPECT_EQ(m_device->m_pendingState, 0u);

    // A metric of a mode that is not current is stored for later and leaves the pending bits
    // alone.
    GrDeviceSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_WIDTH, 1024);
    EXPECT_EQ(m_device->m_pendingState, 0u);
    EXPECT_EQ(GrDeviceGetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_WIDTH), 1024u);
    // A metric that was not set reads as 0, except the shader quality, which starts at 3.
    EXPECT_EQ(GrDeviceGetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH), 0u);
    EXPECT_EQ(GrDeviceGetModeMetric(device, GR_MODE_HIDDEN, GR_METRIC_SHADER_QUALITY), 3u);

    struct Case {
        unsigned metric;
        unsigned state;
    };
    // Each metric is paired with the bits it raises in the current mode. The window fill raises
    // three bits at once, and the video memory raises none although its value is stored like the
    // others.
    const Case cases[] = {
        {GR_METRIC_COLOR_BITS, GR_STATE_COLOR_BITS},  {GR_METRIC_1, GR_STATE_METRIC1},
        {GR_METRIC_GAMMA, GR_STATE_GAMMA},            {GR_METRIC_ANTIALIAS, GR_STATE_ANTIALIAS},
        {GR_METRIC_WINDOW_Y, GR_STATE_WINDOW_POS},    {GR_METRIC_VSYNC, GR_STATE_REFRESH},
        {GR_METRIC_HEIGHT, GR_STATE_SIZE},            {GR_METRIC_QUALITY_EXTRA, GR_STATE_QUALITY_EXTRA},
        {GR_METRIC_WINDOW_FILL, 0x82400},             {GR_METRIC_VIDEO_MEMORY, 0},
    };
    for (const Case& c : cases) {
        m_device->m_pendingState = 0;
        // The value 7 differs from what each metric held before, so every call is a real change.
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, c.metric, 7);
        EXPECT_EQ(m_device->m_pendingState, c.state) << c.metric;
        EXPECT_EQ(GrDeviceGetMetric(device, c.metric), 7u) << c.metric;
    }

    // Switching to the prepared mode marks everything.
    m_device->m_pendingState = 0;
    // The width stored for full screen earlier comes into force with the switch: GrDeviceGetMetric
    // reads the current mode, which gives 1024 now.
    GrDeviceSetMode(device, GR_MODE_FULLSCREEN);
    EXPECT_EQ(m_device->m_pendingState, (unsigned)GR_STATE_ALL);
    EXPECT_EQ(GrDeviceGetMetric(device, GR_METRIC_WIDTH), 1024u);
}

TEST_F(GrDeviceQueue, InvalidModesAndMetricsAssertAndStoreNothing) {
    HGrDevice device = Device();
    AssertCapture capture;
    // The two texture limits are refused by name although they are valid indices; the mode and
    // metric counts further down are refused as the first values out of range.
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_TEXTURE_MAX_CX, 4096);
    EXPECT_TRUE(capture.saw("metric != GR_METRIC_TEXTURE_MAX_CX"));
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_TEXTURE_MAX_CY, 4096);
    EXPECT_TRUE(capture.saw("metric != GR_METRIC_TEXTURE_MAX_CY"));
    GrDeviceSetModeMetric(device, GR_MODES, GR_METRIC_WIDTH, 1);
    EXPECT_TRUE(capture.saw("mode < GR_MODES"));
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRICS, 1);
    EXPECT_TRUE(capture.saw("metric < GR_METRICS"));
    // One bit per metric that has a value. Only the shader quality, which is there from the start,
    // may be set, so none of the refused calls has stored anything.
    EXPECT_EQ(m_device->m_metricDefined[GR_MODE_WINDOWED], 1u << GR_METRIC_SHADER_QUALITY);
    EXPECT_EQ(GrDeviceGetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_TEXTURE_MAX_CX), 0u);
    EXPECT_EQ(GrDeviceGetModeMetric(device, GR_MODES, GR_METRIC_WIDTH), 0u);
    // An invalid mode leaves the device without a mode instead of selecting something nearby.
    GrDeviceSetMode(device, GR_MODES);
    EXPECT_EQ(m_device->m_mode, (unsigned)GR_MODE_NONE);
    GrDeviceSetDebugMode(device, GR_DEBUGS);
    EXPECT_TRUE(capture.saw("debugMode < GR_DEBUGS"));
    EXPECT_EQ(GrDeviceGetDebugMode(device), 0u);
    // No texture means the back buffer, and that is accepted only together with the depth buffer,
    // so null with false is the one refused pair.
    GrDeviceSetRenderTarget(device, nullptr, false);
    EXPECT_TRUE(capture.saw("texture || useDepthBuffer"));
    EXPECT_TRUE(RenderTypes().empty());
    EXPECT_EQ(m_device->m_pendingState, 0u);
}

TEST_F(GrDeviceQueue, SynchronousOperationsAreRefusedWhileDrawing) {
    HGrDevice device = Device();
    AssertCapture capture;
    // Device() has left a sub-frame open, so each of the three calls asserts once and returns its
    // failure value, null or false, without queueing a record.
    EXPECT_EQ(GrDeviceGetWindow(device), nullptr);
    EXPECT_FALSE(GrDeviceImeCommand(device, DDI_IME_ENABLE, 0, 0));
    EXPECT_FALSE(GrDeviceValidate(device));
    EXPECT_EQ(capture.count(), 3u);
    EXPECT_TRUE(capture.saw("!ptr->InSubFrame()"));
    EXPECT_TRUE(RenderTypes().empty());
}

TEST_F(GrDeviceQueue, RecordsAskedForTheQueueBeingSentGoToTheNext) {
    Device();
    unsigned id = m_device->m_id;
    for (unsigned flushing = 0; flushing < GR_QUEUES; ++flushing) {
        // Set by hand to stand in for a flush that is sending this queue. A record added to it now
        // would change the queue while it is being sent.
        m_device->m_queueFlushing = flushing;
        void* record = IGrDeviceAllocCommand(id, flushing, 12);
        ASSERT_NE(record, nullptr);
        // The queue after the last one is queue 0, so the choice wraps round.
        unsigned next = (flushing + 1) % GR_QUEUES;
        EXPECT_EQ(GrRecords(m_device, next).size(), 1u) << flushing;
        // The pointer returned is the start of the record, header included, and the header already
        // holds the size made from the 12 bytes asked for.
        EXPECT_EQ(reinterpret_cast<GrDdiCommand*>(record)->size, GrDdiRecordBytes(12));
        m_device->m_queue[next].Truncate(0);
    }
    // Nested flushing is refused.
    m_device->m_queueFlushing = 1;
    AssertCapture capture;
    EXPECT_FALSE(IGrDeviceFlushQueues(m_device));
    EXPECT_TRUE(capture.saw("m_queueFlushing == GR_QUEUES"));
    // Back to idle before the next check, so that the assertion seen there comes from the queue
    // type alone.
    m_device->m_queueFlushing = GR_QUEUES;
    IGrDeviceAllocCommand(id, GR_QUEUES, 8);
    EXPECT_TRUE(capture.saw("type < GR_QUEUES"));
}

TEST_F(GrDeviceQueue, AFlushSendsEveryQueueAndReportsTheLastResult) {
    Device();
    const unsigned ids[] = {5};
    // An id marked as used gives the flush something to send besides the render record.
    GrIdMarkUsed(m_device->m_id, 1, ids, 1, 0);
    IGrDeviceAllocCommand(m_device->m_id, GR_QUEUE_RENDER, 12);
    // The absent interface refuses everything.
    EXPECT_FALSE(IGrDeviceFlushQueues(m_device));
    for (unsigned queue = 0; queue < GR_QUEUES; ++queue)
        EXPECT_EQ(m_device->m_queue[queue].Count(), 0u) << queue;
    EXPECT_EQ(GrIdGetUsedCount(m_device->m_id), 0u);
    // The idle value must come back after a failed flush too, or every later flush would be
    // refused as nested.
    EXPECT_EQ(m_device->m_queueFlushing, (unsigned)GR_QUEUES);

    // Nothing to send is success.
    m_device->m_queue[GR_QUEUE_RESOURCE].Clear();
    GrIdDeviceRelease(m_device->m_id);
    EXPECT_TRUE(IGrDeviceFlushQueues(m_device));

    // An interface number without a case of its own asserts in the switch, and the flush fails.
    m_device->m_interfaceId = 7;
    IGrDeviceAllocCommand(m_device->m_id, GR_QUEUE_RENDER, 12);
    AssertCapture capture;
    EXPECT_FALSE(IGrDeviceFlushQueues(m_device));
    EXPECT_TRUE(capture.saw("No valid case for switch variable 'interfaceId'"));
    // Put the known interface back so that the teardown does not run into the same assertion.
    m_device->m_interfaceId = GR_INTERFACE_UNAVAILABLE;
}

TEST_F(GrDeviceQueue, RefusedStateStaysPendingAndIsSentAgain) {
    HGrDevice device = Device(false);
    m_device->m_pendingState = GR_STATE_SIZE;
    // Validating tries to send the pending state. The absent interface refuses it, and the bit
    // must survive so that the size is not lost.
    EXPECT_FALSE(GrDeviceValidate(device));
    EXPECT_EQ(m_device->m_pendingState, (unsigned)GR_STATE_SIZE);
    // Opening a sub-frame tries again and keeps the bits when refused.
    const unsigned black = 0;
    // With no sub-frame open, the clear opens one first. The refused state does not prevent that,
    // and the clear is the only record in the queue afterwards.
    GrDeviceClear(device, DDI_CLEAR_COLOR, &black);
    EXPECT_EQ(m_device->m_pendingState, (unsigned)GR_STATE_SIZE);
    EXPECT_TRUE(m_device->InSubFrame());
    EXPECT_EQ(RenderTypes(), std::vector<unsigned>{DDI_CMD_CLEAR});
}

TEST_F(GrDeviceQueue, TitleConstantsAndCallbacks) {
    HGrDevice device = Device();
    // A device has a title before one is set. The setter takes wide text, while the back end reads
    // it as narrow text.
    EXPECT_STREQ(GrDdiDeviceGetTitle(m_device->m_id), "Untitled");
    GrDeviceSetTitle(device, L"Halcyra");
    EXPECT_STREQ(GrDdiDeviceGetTitle(m_device->m_id), "Halcyra");
    EXPECT_EQ(m_device->m_pendingState, (unsigned)GR_STATE_TITLE);

    const float v[4] = {1, 2, 3, 4};
    // Setting index 2 first makes the array three long; entries 0 and 1, which were skipped, must
    // read as zeros.
    GrDeviceSetConstant(device, 2, v);
    unsigned count = 0;
    const GrVector4* vectors = nullptr;
    GrDdiDeviceGetConstants(m_device->m_id, &count, &vectors);
    ASSERT_EQ(count, 3u);
    EXPECT_EQ(vectors[0].x, 0.0f);
    EXPECT_EQ(vectors[1].w, 0.0f);
    EXPECT_EQ(vectors[2].w, 4.0f);

    // The back end's view of the current mode.
    unsigned value = 0;
    {
        AssertCapture capture;
        // Without a mode there is no metric table to read, so this call asserts and returns 0.
        // Asking for the mode itself, just below, returns 0 quietly.
        EXPECT_EQ(GrDdiDeviceGetModeMetric(m_device->m_id, GR_METRIC_WIDTH, &value), 0u);
        EXPECT_TRUE(capture.saw("mode < GR_MODES"));
    }
    EXPECT_EQ(GrDdiDeviceGetMode(m_device->m_id, &value), 0u);
    EXPECT_EQ(IGrDeviceGetShaderQuality(m_device->m_id), 3u);
    // The last argument tells whether the change raises pending bits. With 0 the word still holds
    // only the title bit; the same call with 1 further down raises everything.
    GrDdiDeviceSetMode(m_device->m_id, GR_MODE_WINDOWED, 0);
    EXPECT_EQ(m_device->m_pendingState, (unsigned)GR_STATE_TITLE);
    EXPECT_EQ(GrDdiDeviceGetMode(m_device->m_id, &value), 1u);
    EXPECT_EQ(value, (unsigned)GR_MODE_WINDOWED);
    // The return value tells whether the metric has a value in the current mode: 1 for the shader
    // quality, which is there from the start, and 0 for the width, not set yet.
    EXPECT_EQ(GrDdiDeviceGetModeMetric(m_device->m_id, GR_METRIC_SHADER_QUALITY, &value), 1u);
    EXPECT_EQ(value, 3u);
    EXPECT_EQ(GrDdiDeviceGetModeMetric(m_device->m_id, GR_METRIC_WIDTH, &value), 0u);

    // Reported metrics raise nothing unless asked to.
    GrDdiDeviceSetModeMetric(m_device->m_id, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 640, 0);
    EXPECT_EQ(m_device->m_pendingState, (unsigned)GR_STATE_TITLE);
    GrDdiDeviceSetModeMetric(m_device->m_id, GR_MODE_WINDOWED, GR_METRIC_SHADER_QUALITY, 2, 1);
    EXPECT_EQ(m_device->m_pendingState, (unsigned)(GR_STATE_TITLE | GR_STATE_SHADER_QUALITY));
    EXPECT_EQ(IGrDeviceGetShaderQuality(m_device->m_id), 2u);
    GrDdiDeviceSetMode(m_device->m_id, GR_MODE_FULLSCREEN, 1);
    EXPECT_EQ(m_device->m_pendingState, (unsigned)GR_STATE_ALL);

    // Compared with the count before, so the test does not depend on resets made earlier.
    unsigned resets = GrDeviceGetResetCount(device);
    GrDdiDeviceMarkChanged(m_device->m_id);
    EXPECT_EQ(GrDeviceGetResetCount(device), resets + 1);
    EXPECT_EQ(m_device->m_deviceChanged, 1u);
}

TEST_F(GrDeviceQueue, FrameTimeSmoothingFollowsShortFramesAndBypassesLongOnes) {
    HGrDevice device = Device(false);
    // The graph holds two values for a frame: m_values[0] is the time as measured, m_values[1] the
    // smoothed one.
    GrPerfGraph* graph = m_device->m_frameTimeGraph;
    ASSERT_NE(graph, nullptr);
    // The counter is global and other tests advance it, so only the difference of two frames is
    // checked.
    unsigned frames = g_grCounter[GR_COUNTER_FRAMES];

    // A long frame drops what was carried: the next long one is taken as it is.
    TimeAdvance(400);
    GrDeviceEndFrame(device);
    EXPECT_EQ(graph->m_values[0], 400.0f);
    TimeAdvance(300);
    GrDeviceEndFrame(device);
    EXPECT_EQ(graph->m_values[0], 300.0f);
    EXPECT_EQ(graph->m_values[1], 300.0f);
    EXPECT_FALSE(m_device->InFrame());
    EXPECT_FALSE(m_device->InSubFrame());
    EXPECT_EQ(g_grCounter[GR_COUNTER_FRAMES], frames + 2);

    // 150 equal frames give the smoothed value time to come down from 300 to within 0.5 of 20.
    for (unsigned i = 0; i < 150; ++i) {
        TimeAdvance(20);
        GrDeviceEndFrame(device);
    }
    EXPECT_EQ(graph->m_values[0], 20.0f);
    EXPECT_NEAR(graph->m_values[1], 20.0f, 0.5f);

    // The first long frame after short ones may still carry a little of them, so the smoothed
    // value is only near 250. That frame drops the remainder, and the next one must give exactly
    // 300.
    TimeAdvance(250);
    GrDeviceEndFrame(device);
    EXPECT_EQ(graph->m_values[0], 250.0f);
    EXPECT_NEAR(graph->m_values[1], 250.0f, 0.5f);
    TimeAdvance(300);
    GrDeviceEndFrame(device);
    EXPECT_EQ(graph->m_values[1], 300.0f);
}

TEST_F(GrDeviceQueue, CursorAndRenderTargetHoldTheirTexture) {
    HGrDevice device = Device(false);
    // A 32 x 32 texture: its object and the id records carry.
    std::vector<uint32_t> pixels(32 * 32, 0xFF00FF00);
    void* levels[1] = {pixels.data()};
    HGrTexture handle = GrTextureCreate(levels, GR_FORMAT_ARGB_8888, Coord2u{32, 32}, 1, GR_TEXTURE_NO_MIPMAPS);
    CIGrTexture* texture = IGrTextureFromHandle(handle);
    const unsigned textureId = IGrTextureGetId(texture);
    const int hotSpot[2] = {7, 9};

    GrDeviceSetCursor(device, handle, hotSpot);
    // One reference belongs to the handle and one to the device while the texture is its cursor.
    EXPECT_EQ(texture->m_refCount, 2);
    auto cursor = GrFindRecord<GrDdiCmdCursor>(m_device, GR_QUEUE_RENDER, DDI_CMD_CURSOR);
    ASSERT_NE(cursor, nullptr);
    EXPECT_EQ(cursor->textureId, textureId);
    EXPECT_EQ(cursor->hotSpotY, 9);
    // A null texture takes the cursor away: the device gives up its reference, and the record
    // carries the invalid id in place of a texture's.
    GrDeviceSetCursor(device, nullptr, hotSpot);
    EXPECT_EQ(texture->m_refCount, 1);
    cursor = GrFindRecord<GrDdiCmdCursor>(m_device, GR_QUEUE_RENDER, DDI_CMD_CURSOR);
    EXPECT_EQ(cursor->textureId, DDI_INVALID_ID);

    // Rendering into the texture is one sub-frame until the back buffer
    // returns.
    GrDeviceSetRenderTarget(device, handle, true);
    // The cursor calls opened no sub-frame, otherwise the render target would have been refused
    // here. The device now holds the texture as its target, which makes two references again.
    EXPECT_EQ(texture->m_refCount, 2);
    EXPECT_TRUE(m_device->InSubFrame());
    auto target = GrFindRecord<GrDdiCmdRenderTarget>(m_device, GR_QUEUE_RENDER, DDI_CMD_RENDER_TARGET);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->textureId, textureId);
    EXPECT_EQ(target->useDepthBuffer, 1u);
    {
        // Both calls are refused before they touch any reference, so the count stays at 2: the
        // handle and the current render target.
        AssertCapture capture;
        GrDeviceSetCursor(device, handle, hotSpot);
        GrDeviceSetRenderTarget(device, handle, false);
        EXPECT_EQ(capture.count(), 2u);
        EXPECT_TRUE(capture.saw("!ptr->InSubFrame()"));
        EXPECT_EQ(texture->m_refCount, 2);
    }
    // Going back to the back buffer ends the sub-frame and sends its records, which is why the
    // render queue is empty, but the frame itself stays open.
    GrDeviceSetRenderTarget(device, nullptr, true);
    EXPECT_EQ(texture->m_refCount, 1);
    EXPECT_TRUE(m_device->InFrame());
    EXPECT_FALSE(m_device->InSubFrame());
    EXPECT_TRUE(RenderTypes().empty());

    // Preloading marks every texture of the list, or none when one is bad.
    const HGrTexture list[2] = {handle, nullptr};
    {
        AssertCapture capture;
        EXPECT_FALSE(GrDevicePreloadTextures(device, 2, list));
        EXPECT_TRUE(capture.saw("texturePtr"));
    }
    GrIdSendUsed(m_device->m_id);
    EXPECT_EQ(GrFindRecord<GrDdiCmdUsedIds>(m_device, GR_QUEUE_RESOURCE, DDI_CMD_USED_IDS), nullptr);
    GrDevicePreloadTextures(device, 1, list);
    GrIdSendUsed(m_device->m_id);
    auto used = GrFindRecord<GrDdiCmdUsedIds>(m_device, GR_QUEUE_RESOURCE, DDI_CMD_USED_IDS);
    ASSERT_NE(used, nullptr);
    // The used ids go out as a bit array in 32-bit words, as long as the highest id needs. An id
    // of 40, for example, would lie in word 40 / 32 = 1, so two words are sent.
    EXPECT_EQ(used->count, textureId / 32 + 1);
    HandleClose(handle);
}

// A frame that ends with a push of the projection or the view stack left
// is reported (logged and asserted), so the caller that left it is found
// in the frame it did so; a balanced frame says nothing.
TEST_F(GrDeviceQueue, FrameEndAssertsTheProjectionAndViewStacksBalanced) {
    HGrDevice device = Device(false);
    for (unsigned transform : {(unsigned)GR_TRANSFORM_PROJECTION, (unsigned)GR_TRANSFORM_VIEW}) {
        SCOPED_TRACE(transform);
        {
            // The balanced frame runs first in each round; in the second round it also shows that
            // the pop at the end of the first has restored the balance.
            AssertCapture asserts;
            GrDeviceEndFrame(device);
            EXPECT_EQ(0u, asserts.count());
        }
        // One push that the frame's end will find still in place.
        GrTransformPush(transform);
        {
            AssertCapture asserts;
            TestLogLines log;
            GrDeviceEndFrame(device);
            EXPECT_TRUE(asserts.saw("projection and view stacks balanced at the frame's end"));
            EXPECT_TRUE(log.Saw(L"push(es) deep"));
        }
        // The frame's end reports the extra entry but does not remove it. The stacks are not tied
        // to this device, so the push must be undone here for the next round and for later tests.
        GrTransformPop(transform, 1);
    }
}
