// The event engine's graphics-device hook, with a real device.
#include <gtest/gtest.h>

#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/osinput.h"
#include "base/rtl/handle.h"
#include "engine/event/eventint.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/dx9/dx9proxy.h"
#include "engine/gr/grtest.h"
#include "support/testsupport.h"

namespace {

class DxEventGrDevice : public GrTest {
protected:
    void TearDown() override {
        // Both hooks are process-wide, so they are cleared before the base teardown and cannot
        // reach the next test.
        EventSetCloseCallback(nullptr);
        Dx9BindSetCreateProc(nullptr);
        OsMsg msg = {};
        while (OsInputGetMessage(&msg)) {
            // A message taken from the input queue hands its data block to the caller, so the
            // drain frees it.
            if (msg.data)
                MemFree(msg.data);
            msg = {};
        }
        // The WM_QUIT filter removes just quit messages; one left on the thread would end a later
        // test's pump.
        MSG quit;
        while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        GrTest::TearDown();
    }

    // Returns a windowed 200 x 150 device, or null when creation fails. The caller owns the handle
    // and must close it.
    static HGrDevice Create() {
        HGrDevice device = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
        if (device) {
            GrDeviceSetMode(device, GR_MODE_WINDOWED);
            GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, 200);
            GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, 150);
        }
        return device;
    }
};

}  // namespace

TEST_F(DxEventGrDevice, KeepsItsHandleUntilTheContextCloses) {
    {
        AssertCapture capture;
        EventSetGrDevice(nullptr);
        EXPECT_TRUE(capture.saw("device"));
    }
    HGrDevice device = Create();
    ASSERT_NE(nullptr, device);
    // The id is read while the handle is open, because the later checks must find the context
    // without it.
    unsigned id = IGrDeviceResolve(device)->m_id;
    EventSetGrDevice(device);
    ASSERT_NE(nullptr, Dx9ContextGet(id));
    EXPECT_NE(nullptr, Dx9ContextGet(id)->device) << "validated: the Direct3D device exists";
    {
        AssertCapture capture;
        EventSetGrDevice(device);
        EXPECT_TRUE(capture.saw("!s_grDevice"));
    }

    // The caller's handle goes; the engine's keeps the device.
    HandleClose(device);
    EXPECT_NE(nullptr, Dx9ContextGet(id));

    // Destroying the OS/input context runs the close callback.
    EventCloseProc close = EventGetCloseCallback();
    ASSERT_NE(nullptr, close);
    close();
    EXPECT_EQ(nullptr, Dx9ContextGet(id));
    AssertCapture capture;
    // The first close cleared the engine's handle, so a second one asserts.
    close();
    EXPECT_TRUE(capture.saw("s_grDevice"));
}

TEST_F(DxEventGrDevice, ADeviceThatCannotRenderIsFatal) {
    Dx9ProxyClear();
    Dx9BindSetCreateProc(Dx9ProxyCreate);
    Dx9ProxyFail(DX9P_CREATE_DEVICE, D3DERR_NOTAVAILABLE, 1000);
    HGrDevice device = Create();
    // The refused Direct3D device does not show here: creating the Gr device still succeeds, and
    // the failure surfaces when EventSetGrDevice validates it.
    ASSERT_NE(nullptr, device);
    {
        AssertCapture capture;
        EventSetGrDevice(device);
        EXPECT_TRUE(capture.saw("Failed to validate Gr device"));
    }
    HandleClose(device);
    EventCloseProc close = EventGetCloseCallback();
    // The close callback is registered even though validation failed, and running it drops the
    // engine's handle.
    ASSERT_NE(nullptr, close);
    close();
}
