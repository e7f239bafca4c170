// Graphics devices driven through the Direct3D 9 back end, for real: the
// device window, pending state applied by the back end, frames, read-back
// and the direct queries.
#include "engine/gr/grdev.h"

#include <vector>
#include "base/rtl/handle.h"
#include "engine/gr/grperf.h"
#include "support/testsupport.h"
#include "tests/engine/gr/grtest.h"

namespace {

// Drives the public device calls and then looks beneath them, resolving handles to GrDevice
// objects to read pending-state bits, stored metrics and queued records. The fixture records the
// handles its Create opens and closes the remaining ones in TearDown, so a test that stops at a
// failed ASSERT still gives up its devices. State set on a device stays pending until something
// applies it: a metric read outside a frame, a validate or the end of a frame. Counters and ids
// are process-wide, so the tests compare them with a value taken earlier or with the object's own
// field.
const unsigned DEVDX9_WIDTH = 160;
const unsigned DEVDX9_HEIGHT = 120;

class GrDeviceDx9 : public GrTest {
protected:
    void TearDown() override {
        for (HGrDevice device : m_devices)
            HandleClose(device);
        m_devices.clear();
        // Closing the devices can leave window messages posted to this thread. They are removed
        // without being dispatched, so none reaches the next test.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
        GrTest::TearDown();
    }

    HGrDevice Create(HGrDevice parent = nullptr) {
        HGrDevice device = GrDeviceCreate(GR_INTERFACE_DEFAULT, 0, parent);
        // A null handle goes back to the caller but is not recorded, so m_devices holds nothing
        // that TearDown could not close.
        if (device)
            m_devices.push_back(device);
        return device;
    }
    // A windowed device of DEVDX9_WIDTH x DEVDX9_HEIGHT.
    HGrDevice CreateWindowed() {
        HGrDevice device = Create();
        if (!device)
            return nullptr;
        GrDeviceSetMode(device, GR_MODE_WINDOWED);
        // The size is only stored here. The window takes it when the back end applies the pending
        // state, which is why m_pendingState is still non-zero after this returns.
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, DEVDX9_WIDTH);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, DEVDX9_HEIGHT);
        return device;
    }
    // Closes a device in mid-test. The handle leaves the list before it is closed, so TearDown
    // does not close it a second time; a handle that is not in the list is ignored. The loop must
    // end after the erase, which shifts the later elements.
    void Close(HGrDevice device) {
        for (size_t i = 0; i < m_devices.size(); ++i) {
            if (m_devices[i] == device) {
                m_devices.erase(m_devices.begin() + i);
                HandleClose(device);
                return;
            }
        }
    }

    std::vector<HGrDevice> m_devices;
};

} // namespace

TEST_F(GrDeviceDx9, TheFirstDeviceIsTheDefaultAndAnEmptyFrameAppliesItsState) {
    EXPECT_EQ(GrDeviceGetDefaultInterface(), (int)GR_INTERFACE_DX9);
    HGrDevice device = CreateWindowed();
    ASSERT_NE(device, nullptr);
    GrDevice* ptr = IGrDeviceResolve(device);
    EXPECT_TRUE(GrDeviceHasDefault());
    EXPECT_EQ(GrDeviceGetDefaultId(), ptr->m_id);
    // A null handle stands for the default device, so this answers for the device just created.
    EXPECT_EQ(GrDeviceGetInterface(nullptr), (int)GR_INTERFACE_DX9);
    EXPECT_NE(ptr->m_pendingState, 0u);

    unsigned frames = g_grCounter[GR_COUNTER_FRAMES];
    // The clock step must come back as the frame time: 16 here is 16.0f in the graph's first
    // value.
    TimeAdvance(16);
    // Nothing has been drawn or cleared, so ending the frame has to apply the pending state by
    // itself.
    EXPECT_TRUE(GrDeviceEndFrame(device));
    EXPECT_EQ(ptr->m_pendingState, 0u);
    EXPECT_EQ(g_grCounter[GR_COUNTER_FRAMES], frames + 1);
    EXPECT_EQ(ptr->m_frameTimeGraph->m_values[0], 16.0f);
    EXPECT_FALSE(ptr->InFrame());

    HWND window = GrDeviceGetWindow(device);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindow(window));
    RECT client = {};
    GetClientRect(window, &client);
    // The left and top of a client rectangle are always 0, so right and bottom are its width and
    // height.
    EXPECT_EQ((unsigned)client.right, DEVDX9_WIDTH);
    EXPECT_EQ((unsigned)client.bottom, DEVDX9_HEIGHT);
}

TEST_F(GrDeviceDx9, MetricsReadOutsideAFrameAreTheOnesTheBackEndApplied) {
    HGrDevice device = Create();
    ASSERT_NE(device, nullptr);
    // A new device has no mode; the back end's first state application
    // chooses the windowed mode and reports what it made.
    EXPECT_EQ(GrDeviceGetMode(device), (unsigned)GR_MODE_WINDOWED);
    GrDevice* ptr = IGrDeviceResolve(device);
    EXPECT_EQ(ptr->m_pendingState, 0u);
    EXPECT_NE(GrDeviceGetMetric(device, GR_METRIC_WIDTH), 0u);

    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, DEVDX9_WIDTH);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, DEVDX9_HEIGHT);
    // Reading one metric applies everything pending: the width set before it goes out too, and no
    // state bit remains.
    EXPECT_EQ(GrDeviceGetMetric(device, GR_METRIC_HEIGHT), DEVDX9_HEIGHT);
    EXPECT_EQ(ptr->m_pendingState, 0u);
    EXPECT_EQ(GrDeviceGetMetric(device, GR_METRIC_TEXTURE_MAX_CX), 0u);

    // Inside a frame the stored value answers and nothing is sent.
    const unsigned black = 0;
    // The clear opens the frame and queues one record. From here on reads come from the stored
    // metrics, so the width reads 320 although the back end has not been given it.
    GrDeviceClear(device, DDI_CLEAR_COLOR, &black);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, DEVDX9_WIDTH * 2);
    EXPECT_EQ(GrDeviceGetMetric(device, GR_METRIC_WIDTH), DEVDX9_WIDTH * 2);
    EXPECT_EQ(ptr->m_pendingState, (unsigned)GR_STATE_SIZE);
    // The clear is still the only render record, which shows that the metric read queued nothing.
    EXPECT_EQ(GrRecordTypes(ptr, GR_QUEUE_RENDER), std::vector<unsigned>{DDI_CMD_CLEAR});
    EXPECT_TRUE(GrDeviceEndFrame(device));
    EXPECT_EQ(ptr->m_pendingState, (unsigned)GR_STATE_SIZE);   // sent with the next sub-frame
    EXPECT_TRUE(GrDeviceValidate(device));
    EXPECT_EQ(ptr->m_pendingState, 0u);
}

TEST_F(GrDeviceDx9, ReadPixelsReturnsTheClearedFrameInTheCallersFormat) {
    HGrDevice device = CreateWindowed();
    ASSERT_NE(device, nullptr);
    const unsigned color = 0xFF2080C0;
    GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &color);

    // The filler differs from the clear colour in its low 24 bits (345678 against 2080C0), so a
    // pixel left unwritten fails the comparison. Alpha is masked out of both sides.
    std::vector<uint32_t> argb(DEVDX9_WIDTH * DEVDX9_HEIGHT, 0x12345678);
    ASSERT_TRUE(GrDeviceReadPixels(device, GR_FORMAT_ARGB_8888, Coord2u{DEVDX9_WIDTH, DEVDX9_HEIGHT}, argb.data()));
    EXPECT_FALSE(IGrDeviceResolve(device)->InSubFrame());
    EXPECT_EQ(argb[0] & 0xFFFFFF, color & 0xFFFFFF);
    EXPECT_EQ(argb[DEVDX9_WIDTH * DEVDX9_HEIGHT - 1] & 0xFFFFFF, color & 0xFFFFFF);

    // A smaller buffer in another format gets the overlapping rectangle.
    std::vector<uint16_t> rgb565(8 * 4, 0);
    ASSERT_TRUE(GrDeviceReadPixels(device, GR_FORMAT_RGB_565, Coord2u{8, 4}, rgb565.data()));
    EXPECT_EQ(rgb565[0], ImgFmtConvertColor(GR_FORMAT_RGB_565, GR_FORMAT_ARGB_8888, color));
    // Element 31 is the last of the 8 x 4 buffer, so equality here shows that the copy reached its
    // far corner.
    EXPECT_EQ(rgb565[31], rgb565[0]);
    EXPECT_TRUE(GrDeviceEndFrame(device));

    AssertCapture capture;
    EXPECT_FALSE(GrDeviceReadPixels(device, GR_FORMAT_DXT1, Coord2u{8, 4}, rgb565.data()));
    // The capture matches the text of the failed assertion, so rewording that condition in the
    // engine breaks this line.
    EXPECT_TRUE(capture.saw("!(flags & IMG_FMT_COMPRESSED)"));
    EXPECT_FALSE(GrDeviceReadPixels(device, GR_FORMAT_ARGB_8888, Coord2u{8, 4}, nullptr));
    EXPECT_TRUE(capture.saw("bits"));
}

TEST_F(GrDeviceDx9, ASecondDeviceCopiesOnlyItsParent) {
    HGrDevice first = CreateWindowed();
    ASSERT_NE(first, nullptr);
    GrDeviceSetTitle(first, L"First");
    // Set for the mode that is not in use, to show that a child takes over the metrics of both
    // modes.
    GrDeviceSetModeMetric(first, GR_MODE_FULLSCREEN, GR_METRIC_REFRESH_RATE, 75);

    HGrDevice plain = Create();
    ASSERT_NE(plain, nullptr);
    GrDevice* plainPtr = IGrDeviceResolve(plain);
    EXPECT_EQ(plainPtr->m_mode, (unsigned)GR_MODE_NONE);
    EXPECT_EQ(plainPtr->m_title, nullptr);
    // The mask is compared whole: any second bit would mean that a setting of the first device had
    // leaked into a device created without a parent.
    EXPECT_EQ(plainPtr->m_metricDefined[GR_MODE_FULLSCREEN], 1u << GR_METRIC_SHADER_QUALITY);

    HGrDevice child = Create(first);
    ASSERT_NE(child, nullptr);
    GrDevice* childPtr = IGrDeviceResolve(child);
    EXPECT_EQ(childPtr->m_mode, (unsigned)GR_MODE_WINDOWED);
    EXPECT_STREQ(childPtr->m_title, "First");
    // Equal text at different addresses: the child has a title of its own, which does not depend
    // on the parent staying open.
    EXPECT_NE(childPtr->m_title, IGrDeviceResolve(first)->m_title);
    EXPECT_EQ(childPtr->m_metric[GR_MODE_FULLSCREEN][GR_METRIC_REFRESH_RATE], 75u);
    EXPECT_EQ(childPtr->m_metric[GR_MODE_WINDOWED][GR_METRIC_WIDTH], DEVDX9_WIDTH);

    // The default device stays the first one; closing it leaves none.
    EXPECT_EQ(GrDeviceGetDefaultId(), IGrDeviceResolve(first)->m_id);
    GrDeviceSetDefault(child);
    EXPECT_EQ(GrDeviceGetDefaultId(), childPtr->m_id);
    // The default goes back to the first device so that closing it removes the default. The two
    // other devices stay open, and neither is promoted.
    GrDeviceSetDefault(first);
    unsigned count = IGrDeviceGetCount();
    Close(first);
    EXPECT_EQ(IGrDeviceGetCount(), count - 1);
    EXPECT_FALSE(GrDeviceHasDefault());
    EXPECT_EQ(GrDeviceGetDefaultId(), DDI_INVALID_ID);
    // With no default left, a null handle resolves to nothing: the calls assert and answer with
    // their NONE values, while the child still works through its own handle.
    AssertCapture capture;
    EXPECT_EQ(GrDeviceGetMode(nullptr), (unsigned)GR_MODE_NONE);
    EXPECT_EQ(GrDeviceGetInterface(nullptr), (int)GR_INTERFACE_NONE);
    EXPECT_TRUE(capture.saw("ptr"));
    EXPECT_EQ(GrDeviceGetMode(child), (unsigned)GR_MODE_WINDOWED);
}

TEST_F(GrDeviceDx9, CursorDebugModeAndGraphRecordsWaitForTheNextFlush) {
    HGrDevice device = CreateWindowed();
    ASSERT_NE(device, nullptr);
    GrDevice* ptr = IGrDeviceResolve(device);
    // Applies the start-up state first, so that it is out of the way before the calls below queue
    // their records.
    ASSERT_TRUE(GrDeviceValidate(device));

    const int hotSpot[2] = {3, 4};
    GrDeviceSetCursor(device, nullptr, hotSpot);
    auto cursor = GrFindRecord<GrDdiCmdCursor>(ptr, GR_QUEUE_RENDER, DDI_CMD_CURSOR);
    ASSERT_NE(cursor, nullptr);
    // A null texture travels in the record as the invalid id.
    EXPECT_EQ(cursor->textureId, DDI_INVALID_ID);
    EXPECT_EQ(cursor->hotSpotX, 3);
    EXPECT_EQ(cursor->hotSpotY, 4);

    GrDeviceSetDebugMode(device, 1);
    // This record goes to the resource queue, unlike the cursor and graph records, which go to the
    // render queue.
    auto display = GrFindRecord<GrDdiCmdPerfDisplay>(ptr, GR_QUEUE_RESOURCE, DDI_CMD_PERF_DISPLAY);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->show, 1u);
    EXPECT_EQ(GrDeviceGetDebugMode(device), 1u);

    const wchar_t* series[] = {L"Value"};
    const unsigned colors[] = {0xFFFFFFFF};
    HGrPerfGraph graph = GrPerfGraphCreate(L"Graph", 1, series, colors, nullptr, 0, nullptr);
    ASSERT_NE(graph, nullptr);
    const float value = 42.0f;
    GrPerfGraphSetValues(graph, &value);
    auto graphRecord = GrFindRecord<GrDdiCmdPerfGraph>(ptr, GR_QUEUE_RENDER, DDI_CMD_PERF_GRAPH);
    ASSERT_NE(graphRecord, nullptr);
    EXPECT_EQ(graphRecord->graphId,
              static_cast<GrIdObject*>(HandleGetObject(graph, HandleKey("grpg")))->m_id);
    EXPECT_EQ(*graphRecord->values, 42.0f);

    EXPECT_TRUE(GrDeviceEndFrame(device));
    GrDeviceSetDebugMode(device, 0);
    // Looked up afresh, since the earlier pointer belongs to a frame that has ended. A show value
    // of 0 proves that a new record was queued.
    display = GrFindRecord<GrDdiCmdPerfDisplay>(ptr, GR_QUEUE_RESOURCE, DDI_CMD_PERF_DISPLAY);
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->show, 0u);
    EXPECT_TRUE(GrDeviceEndFrame(device));
    HandleClose(graph);
}

TEST_F(GrDeviceDx9, DirectQueriesAndSettings) {
    wchar_t description[128];
    unsigned flags = 0, memory = 0;
    EXPECT_TRUE(GrDeviceGetAdapterInfo(GR_INTERFACE_DEFAULT, 0, 128, description, &flags, &memory));
    EXPECT_NE(description[0], 0);
    // The outputs still hold the first call's results, so an empty description shows that a failed
    // query clears them.
    EXPECT_FALSE(GrDeviceGetAdapterInfo(GR_INTERFACE_UNAVAILABLE, 0, 128, description, &flags, &memory));
    EXPECT_EQ(description[0], 0);
    EXPECT_EQ(flags, 0u);

    unsigned width = 0, height = 0, bits = 0, refresh = 0;
    EXPECT_TRUE(GrDeviceGetDisplayMode(GR_INTERFACE_DEFAULT, 0, 0, &width, &height, &bits, &refresh));
    EXPECT_NE(width, 0u);
    EXPECT_FALSE(GrDeviceGetDisplayMode(GR_INTERFACE_DEFAULT, 0, 0xFFFFFF, &width, &height, &bits, &refresh));
    EXPECT_EQ(width, 0u);
    {
        AssertCapture capture;
        EXPECT_FALSE(GrDeviceGetDisplayMode(GR_INTERFACE_DEFAULT, 0, 0, &width, nullptr, &bits, &refresh));
        EXPECT_TRUE(capture.saw("height"));
    }

    HGrDevice device = CreateWindowed();
    ASSERT_NE(device, nullptr);
    ASSERT_TRUE(GrDeviceValidate(device));
    // Taken after the validate, so whatever start-up added to the count is already in the
    // baseline.
    unsigned resets = GrDeviceGetResetCount(device);
    EXPECT_EQ(GrDeviceApplySettings(device), DDI_OK);
    // The settings count once, and the back end's reset of its device once more.
    EXPECT_EQ(GrDeviceGetResetCount(device), resets + 2);
    EXPECT_TRUE(GrDeviceImeCommand(device, DDI_IME_CANCEL_COMPOSITION, 0, 0));
    EXPECT_TRUE(GrDeviceEndFrame(device));
}
