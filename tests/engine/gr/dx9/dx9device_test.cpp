// The back end with a real Direct3D 9 device in a real window: creation,
// clearing, read-back, present, reset and recovery.  Failures that the
// platform's Direct3D does not produce on its own are injected through the
// proxy of dx9proxy.h, which the back end obtains through its creation hook.
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <vector>

#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/osctf.h"
#include "base/os/win32/osime.h"
#include "base/os/win32/osinput.h"
#include "base/rtl/handle.h"
#include "engine/gr/dx9/dx9ddi.h"
#include "engine/gr/dx9/dx9int.h"
#include "support/testbmp.h"
#include <imm.h>
#include "engine/gr/dx9/dx9proxy.h"
#include "engine/gr/grtest.h"
#include "support/testsupport.h"

namespace {

const unsigned DEVICE_WIDTH = 320;
const unsigned DEVICE_HEIGHT = 240;

IDirect3D9* WINAPI NoDirect3D(UINT) { return nullptr; }
// A Direct3DCreate9 whose driver faults.
IDirect3D9* WINAPI FaultingDirect3D(UINT) {
    volatile uintptr_t address = 0x40;
    *(volatile int*)address = 4;
    return nullptr;
}

class DxDevice : public GrTest {
protected:
    void SetUp() override {
        GrTest::SetUp();
        Dx9ProxyClear();
        m_previousCreate = Dx9BindSetCreateProc(Dx9ProxyCreate);
    }

    void TearDown() override {
        for (HGrDevice device : m_devices)
            HandleClose(device);
        m_devices.clear();
        Dx9BindSetCreateProc(m_previousCreate);
        DrainInput();
        // The last device window posts the quit of the message loop.
        MSG msg;
        while (PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        GrTest::TearDown();
    }

    // A windowed device of DEVICE_WIDTH x DEVICE_HEIGHT titled "Halcyra"; its Direct3D
    // device is made by the first validation.
    HGrDevice Create() {
        HGrDevice device = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
        if (!device)
            return nullptr;
        m_devices.push_back(device);
        GrDeviceSetMode(device, GR_MODE_WINDOWED);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, DEVICE_WIDTH);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, DEVICE_HEIGHT);
        GrDeviceSetTitle(device, L"Halcyra");
        return device;
    }

    void Close(HGrDevice device) {
        for (size_t i = 0; i < m_devices.size(); ++i) {
            if (m_devices[i] == device) {
                m_devices.erase(m_devices.begin() + i);
                HandleClose(device);
                return;
            }
        }
    }

    static unsigned Id(HGrDevice device) { return IGrDeviceResolve(device)->m_id; }
    static Dx9Context* Context(HGrDevice device) { return Dx9ContextGet(Id(device)); }

    template <typename T>
    static int Send(HGrDevice device, unsigned type, T record) {
        record.hdr.size = sizeof(T);
        record.hdr.type = type;
        return Dx9DdiExecute(Id(device), sizeof(T), &record);
    }

    // One frame: clear to color, read the back buffer, present.
    static std::vector<uint32_t> Frame(HGrDevice device, unsigned color) {
        GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &color);
        std::vector<uint32_t> pixels(DEVICE_WIDTH * DEVICE_HEIGHT, 0xDEADBEEF);
        Coord2u size = {DEVICE_WIDTH, DEVICE_HEIGHT};
        EXPECT_TRUE(GrDeviceReadPixels(device, GR_FORMAT_ARGB_8888, size, pixels.data()));
        EXPECT_TRUE(GrDeviceEndFrame(device));
        return pixels;
    }

    static uint32_t Rgb(const std::vector<uint32_t>& pixels, unsigned x, unsigned y) {
        return pixels[y * DEVICE_WIDTH + x] & 0xFFFFFF;
    }

    // Takes every buffered input message; returns their types.
    static std::vector<unsigned> DrainInput() {
        std::vector<unsigned> types;
        OsMsg msg = {};
        while (OsInputGetMessage(&msg)) {
            types.push_back(msg.type);
            if (msg.data)
                MemFree(msg.data);
            msg = {};
        }
        return types;
    }

    static bool Saw(const std::vector<unsigned>& types, unsigned type) {
        for (unsigned t : types)
            if (t == type)
                return true;
        return false;
    }

    std::vector<HGrDevice> m_devices;
    Dx9CreateProc m_previousCreate = nullptr;
};

}  // namespace

TEST_F(DxDevice, WindowClearReadBackAndPresent) {
    HGrDevice device = Create();
    ASSERT_NE(nullptr, device);
    ASSERT_TRUE(GrDeviceValidate(device));
    Dx9Context* context = Context(device);
    ASSERT_NE(nullptr, context);
    ASSERT_NE(nullptr, context->device);

    // The game window: its class, title and client size.
    // (Asked of the window itself: programs of other tests may have game
    // windows of the same class and title open.)
    char className[64] = "", title[64] = "";
    GetClassNameA(context->devWindow, className, sizeof(className));
    GetWindowTextA(context->devWindow, title, sizeof(title));
    EXPECT_STREQ("Orvellis_Dx_Window_Class", className);
    EXPECT_STREQ("Halcyra", title);
    EXPECT_EQ(context->devWindow, GrDeviceGetWindow(device));
    EXPECT_TRUE(IsWindowVisible(context->devWindow));
    RECT client;
    GetClientRect(context->devWindow, &client);
    EXPECT_EQ((LONG)DEVICE_WIDTH, client.right);
    EXPECT_EQ((LONG)DEVICE_HEIGHT, client.bottom);
    EXPECT_EQ(DEVICE_WIDTH, GrDeviceGetMetric(device, GR_METRIC_WIDTH));
    EXPECT_EQ(DEVICE_HEIGHT, GrDeviceGetMetric(device, GR_METRIC_HEIGHT));
    EXPECT_EQ(context->adapter.caps | (context->stencil ? (unsigned)DX9_CAP_STENCIL : 0u),
              GrDeviceGetMetric(device, GR_METRIC_CAPS));
    EXPECT_EQ(context->adapter.vendorId, GrDeviceGetMetric(device, GR_METRIC_VENDOR_ID));

    // A whole-target clear, then a clear of the lower left quarter through
    // the viewport (fractions counted upward from the bottom edge).
    const unsigned blue = 0xFF2050C0, amber = 0xFFE0A020;
    GrDeviceClear(device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH | DDI_CLEAR_STENCIL, &blue);
    GrDeviceSetViewport(device, GrViewport{0.0f, 0.0f, 0.5f, 0.5f});
    GrDeviceClear(device, DDI_CLEAR_COLOR, &amber);
    GrDeviceSetViewport(device, GrViewport{0.0f, 0.0f, 1.0f, 1.0f});
    std::vector<uint32_t> pixels(DEVICE_WIDTH * DEVICE_HEIGHT, 0xDEADBEEF);
    ASSERT_TRUE(GrDeviceReadPixels(device, GR_FORMAT_ARGB_8888, Coord2u{DEVICE_WIDTH, DEVICE_HEIGHT}, pixels.data()));
    ASSERT_TRUE(GrDeviceEndFrame(device));
    EXPECT_EQ(blue & 0xFFFFFF, Rgb(pixels, 5, 5));
    EXPECT_EQ(blue & 0xFFFFFF, Rgb(pixels, DEVICE_WIDTH - 5, DEVICE_HEIGHT - 5));
    EXPECT_EQ(amber & 0xFFFFFF, Rgb(pixels, 5, DEVICE_HEIGHT - 5));
    EXPECT_EQ(amber & 0xFFFFFF, Rgb(pixels, DEVICE_WIDTH / 2 - 1, DEVICE_HEIGHT / 2));
    EXPECT_EQ(blue & 0xFFFFFF, Rgb(pixels, DEVICE_WIDTH / 2, DEVICE_HEIGHT / 2 - 1));
    EXPECT_EQ(1u, g_dx9Proxy.calls[DX9P_PRESENT]);
    EXPECT_EQ(2u, context->frameCounter);

    // A picture of the presented frame for a person to look at.
    std::string path = TestBmpPath("dx9_window.bmp");
    if (!path.empty()) {
        EXPECT_TRUE(TestBmpWriteArgb(path, pixels.data(), DEVICE_WIDTH, DEVICE_HEIGHT)) << path;
    }

    // A second frame presents again; skipping present still counts the frame.
    std::vector<uint32_t> second = Frame(device, 0xFF00FF00);
    EXPECT_EQ(0x00FF00u, Rgb(second, DEVICE_WIDTH / 2, DEVICE_HEIGHT / 2));
    EXPECT_EQ(2u, g_dx9Proxy.calls[DX9P_PRESENT]);
    GrDdiCmdEndFrame skip = {};
    skip.skipPresent = 1;
    EXPECT_EQ(DDI_OK, Send(device, DDI_CMD_END_FRAME, skip));
    EXPECT_EQ(2u, g_dx9Proxy.calls[DX9P_PRESENT]);
    EXPECT_EQ(4u, context->frameCounter);
}

TEST_F(DxDevice, FrameCapFogAndDescription) {
    HGrDevice device = Create();
    ASSERT_NE(nullptr, device);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_FRAME_RATE_MAX, 60);
    ASSERT_TRUE(GrDeviceValidate(device));
    Dx9Context* context = Context(device);
    EXPECT_EQ(16u, context->minFrameTime);

    const unsigned grey = 0xFF808040;
    GrDeviceSetFog(device, &grey, 10.0f, 110.0f);
    GrDeviceSetHaze(device, 5.0f, 4.0f);
    GrDeviceFlush(device);
    EXPECT_TRUE(context->fogEnabled);
    EXPECT_FLOAT_EQ(0.01f, context->fogParams[2]);
    EXPECT_FLOAT_EQ(1.1f, context->fogParams[3]);
    EXPECT_FLOAT_EQ(128.0f / 255.0f, context->fogColor[0]);
    EXPECT_FLOAT_EQ(64.0f / 255.0f, context->fogColor[2]);
    EXPECT_FALSE(context->hazeEnabled) << "far below near";
    GrDeviceEndFrame(device);

    uint32_t flag = 7;
    wchar_t vendor[32] = L"x";
    GrDdiCmdGetDescription description = {};
    description.flag = &flag;
    description.chars = 32;
    description.buffer = vendor;
    EXPECT_EQ(DDI_OK, Send(device, DDI_CMD_GET_DESCRIPTION, description));
    EXPECT_EQ((context->adapter.compatFlags & COMPAT_OLD_DRIVER) ? 0u : 1u, flag);
    EXPECT_STREQ(context->adapter.vendorName, vendor);

    // Withdrawing vertex shaders also withdraws their hardware bit.
    GrDeviceDisableCaps(device, DX9_CAP_VS);
    EXPECT_EQ(0u, GrDeviceGetMetric(device, GR_METRIC_CAPS) & (DX9_CAP_VS | DX9_CAP_VS_HW));
}

TEST_F(DxDevice, LostDeviceIsResetAtTheNextFrame) {
    HGrDevice device = Create();
    ASSERT_NE(nullptr, device);
    ASSERT_TRUE(GrDeviceValidate(device));
    Dx9Context* context = Context(device);
    unsigned resets = GrDeviceGetResetCount(device);
    DrainInput();

    // Present reports the loss; the core never sees it as a failure.
    Dx9ProxyFail(DX9P_PRESENT, D3DERR_DEVICELOST, 1);
    Frame(device, 0xFF0000FF);
    EXPECT_TRUE(context->devLost);
    EXPECT_EQ(0u, g_dx9Proxy.calls[DX9P_RESET]);

    // The next frame's first clear resets the device and draws again.
    std::vector<uint32_t> pixels = Frame(device, 0xFF00C000);
    EXPECT_FALSE(context->devLost);
    EXPECT_EQ(1u, g_dx9Proxy.calls[DX9P_RESET]);
    EXPECT_EQ(0x00C000u, Rgb(pixels, 10, 10));
    EXPECT_GT(GrDeviceGetResetCount(device), resets);
    EXPECT_TRUE(Saw(DrainInput(), OS_MSG_DEVICE_RESET));
    EXPECT_EQ(DEVICE_WIDTH, context->bbWidth);
}

TEST_F(DxDevice, FailedResetStaysLostAndIsRetried) {
    HGrDevice device = Create();
    ASSERT_NE(nullptr, device);
    ASSERT_TRUE(GrDeviceValidate(device));
    Dx9Context* context = Context(device);

    Dx9ProxyFail(DX9P_PRESENT, D3DERR_DEVICELOST, 1);
    Frame(device, 0xFF0000FF);
    ASSERT_TRUE(context->devLost);

    // Both depth formats refused: the state is not applied, the device stays
    // lost, and the answer says so.
    Dx9ProxyFail(DX9P_RESET, D3DERR_DEVICELOST, 2);
    GrDdiCmdApplyState apply = {};
    apply.pendingState = GR_STATE_RESET;
    EXPECT_EQ(DDI_ERR_STATE, Send(device, DDI_CMD_APPLY_STATE, apply));
    EXPECT_TRUE(context->devLost);
    EXPECT_EQ(2u, g_dx9Proxy.calls[DX9P_RESET]);

    // A frame on the lost device is quiet, and a later one recovers.
    Dx9ProxyFail(DX9P_RESET, D3DERR_DEVICELOST, 2);
    unsigned red = 0xFFFF0000;
    GrDeviceClear(device, DDI_CLEAR_COLOR, &red);
    EXPECT_TRUE(GrDeviceEndFrame(device));
    EXPECT_TRUE(context->devLost);
    std::vector<uint32_t> pixels = Frame(device, 0xFF00C000);
    EXPECT_FALSE(context->devLost);
    EXPECT_EQ(0x00C000u, Rgb(pixels, 10, 10));
}

TEST_F(DxDevice, HeldSurfacesAreReleasedBeforeReset) {
    HGrDevice device = Create();
    ASSERT_NE(nullptr, device);
    ASSERT_TRUE(GrDeviceValidate(device));
    Dx9Context* context = Context(device);

    // Setting the back buffer as render target holds it and its depth
    // surface; a reset must let go of them first.
    GrDdiCmdRenderTarget target = {};
    target.textureId = DDI_INVALID_ID;
    target.useDepthBuffer = 1;
    EXPECT_EQ(DDI_OK, Send(device, DDI_CMD_RENDER_TARGET, target));
    ASSERT_NE(nullptr, context->backBuffer);
    EXPECT_EQ(DDI_OK, GrDeviceApplySettings(device));
    EXPECT_EQ(1u, g_dx9Proxy.calls[DX9P_RESET]);
    EXPECT_FALSE(context->devLost);
    EXPECT_EQ(nullptr, context->backBuffer);

    // A surface held behind the back end's back blocks the reset: the
    // device is left lost, not reported ready, and recovers once it is gone.
    IDirect3DSurface9* extra = nullptr;
    ASSERT_EQ(D3D_OK, context->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &extra));
    GrDeviceApplySettings(device);
    bool blocked = context->devLost != 0;
    extra->Release();
    if (blocked) {
        GrDdiCmdApplyState apply = {};
        apply.pendingState = GR_STATE_RESET;
        EXPECT_EQ(DDI_OK, Send(device, DDI_CMD_APPLY_STATE, apply));
        EXPECT_FALSE(context->devLost);
    }
    std::vector<uint32_t> pixels = Frame(device, 0xFF102030);
    EXPECT_EQ(0x102030u, Rgb(pixels, 100, 100));
}

TEST_F(DxDevice, DriverErrorAsksForNewSettingsAtFrameEnd) {
    HGrDevice device = Create();
    ASSERT_NE(nullptr, device);
    ASSERT_TRUE(GrDeviceValidate(device));
    Dx9Context* context = Context(device);
    DrainInput();

    Dx9ProxyFail(DX9P_SET_RENDER_TARGET, D3DERR_DRIVERINTERNALERROR, 1);
    GrDdiCmdRenderTarget target = {};
    target.textureId = DDI_INVALID_ID;
    EXPECT_EQ(DDI_OK, Send(device, DDI_CMD_RENDER_TARGET, target)) << "a driver error is not reported";
    EXPECT_TRUE(context->resetPending);
    EXPECT_FALSE(Saw(DrainInput(), OS_MSG_DRIVER_ERROR));

    Frame(device, 0xFF000000);
    EXPECT_FALSE(context->resetPending);
    EXPECT_TRUE(Saw(DrainInput(), OS_MSG_DRIVER_ERROR));
}

TEST_F(DxDevice, CreationFallsBackToD16AndRetriesWhenRefused) {
    // The platform's adapter decides whether D24S8 is tried at all.
    HGrDevice device = Create();
    ASSERT_NE(nullptr, device);
    Dx9Context* context = Context(device);
    bool noStencilWindowed = (context->adapter.compatFlags & COMPAT_WINDOWED_NO_STENCIL) != 0;
    bool software = (context->adapter.compatFlags & COMPAT_DISABLE_HARDWARE_VERTEX_PROCESSING) ||
                    !(context->adapter.caps & DX9_CAP_VS);
    const unsigned attemptsPerFormat = 3;   // pure, plain, software alone

    // Every attempt refused (out of video memory): no device, lost, retried.
    Dx9ProxyFail(DX9P_CREATE_DEVICE, D3DERR_OUTOFVIDEOMEMORY, 1000);
    EXPECT_FALSE(GrDeviceValidate(device));
    EXPECT_EQ(nullptr, context->device);
    EXPECT_TRUE(context->devLost);
    EXPECT_EQ(noStencilWindowed ? attemptsPerFormat : 2 * attemptsPerFormat, g_dx9Proxy.calls[DX9P_CREATE_DEVICE]);
    // A frame without a device is quiet.
    unsigned black = 0xFF000000;
    GrDeviceClear(device, DDI_CLEAR_COLOR, &black);
    EXPECT_TRUE(GrDeviceEndFrame(device));
    EXPECT_EQ(nullptr, context->device);

    // D24S8 refused, D16 accepted: no stencil, and the metric says so.
    Dx9ProxyClear();
    if (!noStencilWindowed)
        Dx9ProxyFail(DX9P_CREATE_DEVICE, D3DERR_NOTAVAILABLE, attemptsPerFormat);
    EXPECT_TRUE(GrDeviceValidate(device));
    ASSERT_NE(nullptr, context->device);
    EXPECT_FALSE(context->devLost);
    EXPECT_EQ(D3DFMT_D16, context->depthFormat);
    EXPECT_EQ(D3DFMT_D16, g_dx9Proxy.lastDepthFormat);
    EXPECT_FALSE(context->stencil);
    EXPECT_EQ(0u, GrDeviceGetMetric(device, GR_METRIC_CAPS) & DX9_CAP_STENCIL);
    EXPECT_EQ((unsigned)(software ? D3DCREATE_SOFTWARE_VERTEXPROCESSING : D3DCREATE_HARDWARE_VERTEXPROCESSING) |
                  D3DCREATE_PUREDEVICE,
              g_dx9Proxy.lastBehaviour);
    // A stencil clear is skipped without a stencil.
    std::vector<uint32_t> pixels = Frame(device, 0xFF405060);
    EXPECT_EQ(0x405060u, Rgb(pixels, 1, 1));
}

TEST_F(DxDevice, NoDirect3D) {
    Dx9BindSetCreateProc(NoDirect3D);
    EXPECT_EQ(nullptr, GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr));
    unsigned flags = 0;
    EXPECT_FALSE(GrDeviceGetAdapterInfo(GR_INTERFACE_DX9, 0, 0, nullptr, &flags, nullptr));
    EXPECT_EQ(0u, Dx9BindGetRefCount());
}

// A processor fault inside the driver never ends the client: in
// Direct3DCreate9 Direct3D counts as unavailable (and loads again later),
// in CreateDevice the attempt counts as failed and the next one is tried.
TEST_F(DxDevice, DriverFaultsAreFailures) {
    TestLogLines log;
    Dx9BindSetCreateProc(FaultingDirect3D);
    EXPECT_EQ(nullptr, GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr));
    EXPECT_TRUE(log.Saw(L"Direct3D9 initialization exception caught"));
    EXPECT_EQ(0u, Dx9BindGetRefCount());

    Dx9BindSetCreateProc(Dx9ProxyCreate);
    HGrDevice device = Create();
    ASSERT_NE(nullptr, device);
    g_dx9Proxy.faultingCreates = 1;
    const unsigned before = g_dx9Proxy.calls[DX9P_CREATE_DEVICE];
    EXPECT_TRUE(GrDeviceValidate(device));
    EXPECT_NE(nullptr, Context(device)->device);
    EXPECT_EQ(before + 2, g_dx9Proxy.calls[DX9P_CREATE_DEVICE]);
    EXPECT_TRUE(log.Saw(L"caught in the driver"));
}

TEST_F(DxDevice, AdapterQueriesAndTheThreadClaim) {
    wchar_t description[64] = L"";
    unsigned flags = 0, memory = 0;
    ASSERT_TRUE(GrDeviceGetAdapterInfo(GR_INTERFACE_DX9, 0, 64, description, &flags, &memory));
    EXPECT_TRUE(flags & DX9_CAP_BASE);
    EXPECT_TRUE(flags & DX9_CAP_HAL);
    EXPECT_NE(0, description[0]);
    EXPECT_FALSE(GrDeviceGetAdapterInfo(GR_INTERFACE_DX9, Dx9AdapterCount(), 0, nullptr, &flags, nullptr));
    unsigned width = 0, height = 0, bits = 0, rate = 0;
    EXPECT_TRUE(GrDeviceGetDisplayMode(GR_INTERFACE_DX9, 0, 0, &width, &height, &bits, &rate));
    EXPECT_NE(0u, width);
    EXPECT_EQ(24u, bits);
    EXPECT_FALSE(GrDeviceGetDisplayMode(GR_INTERFACE_DX9, 0, 100000, &width, &height, &bits, &rate));

    // Destroying one of two devices keeps the claim; the last releases it.
    HGrDevice first = Create();
    HGrDevice second = Create();
    ASSERT_NE(nullptr, first);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(GetCurrentThreadId(), Dx9DdiGetThreadId());
    EXPECT_EQ(2u, Dx9BindGetRefCount());
    Close(first);
    EXPECT_EQ(GetCurrentThreadId(), Dx9DdiGetThreadId());
    Close(second);
    EXPECT_EQ(0u, Dx9DdiGetThreadId());
    EXPECT_EQ(0u, Dx9BindGetRefCount());
}

TEST_F(DxDevice, WindowPlacementMovesAndClose) {
    HGrDevice device = Create();
    ASSERT_NE(nullptr, device);
    ASSERT_TRUE(GrDeviceValidate(device));
    Dx9Context* context = Context(device);
    HWND window = context->devWindow;

    // Far to the left: a strip as wide as the caption stays on the work area.
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WINDOW_X, (unsigned)-5000);
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WINDOW_Y, 40);
    ASSERT_TRUE(GrDeviceValidate(device));
    RECT work, monitor;
    Dx9GetMonitorRects(Dx9MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &monitor, &work);
    int x = (int)GrDeviceGetMetric(device, GR_METRIC_WINDOW_X);
    EXPECT_EQ(work.left + context->frameMargins.top - (int)DEVICE_WIDTH, x);
    RECT client;
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    EXPECT_EQ(x, client.left);
    EXPECT_GT(client.right, work.left);

    // Moving the window reports its client position and asks for placement.
    MoveWindow(window, 100, 120, DEVICE_WIDTH + context->frameMargins.left + context->frameMargins.right,
               DEVICE_HEIGHT + context->frameMargins.top + context->frameMargins.bottom, TRUE);
    EXPECT_TRUE(IGrDeviceResolve(device)->m_pendingState & GR_STATE_WINDOW_POS);
    EXPECT_EQ((unsigned)(100 + context->frameMargins.left), GrDeviceGetMetric(device, GR_METRIC_WINDOW_X));
    EXPECT_EQ((unsigned)(120 + context->frameMargins.top), GrDeviceGetMetric(device, GR_METRIC_WINDOW_Y));

    // Messages pumped on this thread reach the game's input through the
    // window procedure.
    DrainInput();
    PostMessageW(window, WM_CHAR, 'q', 0);
    unsigned quit = 0;
    while (OsPumpOneMessage(&quit) && !quit) {
    }
    EXPECT_EQ(0u, quit);
    EXPECT_TRUE(Saw(DrainInput(), OS_MSG_CHAR));

    // The close button goes to the game as input; the window stays until the
    // input is read.
    SendMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(window));
    DrainInput();
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(nullptr, context->devWindow);
    EXPECT_EQ((unsigned)GR_MODE_HIDDEN, context->devMode);
}

TEST_F(DxDevice, FullScreenAndAltEnter) {
    HGrDevice device = Create();
    ASSERT_NE(nullptr, device);
    ASSERT_TRUE(GrDeviceValidate(device));
    Dx9Context* context = Context(device);

    // Alt+Enter switches a windowed device to full screen at the desktop's
    // size, with colour bits 24 taken as 32, and back again.
    GrDeviceSetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_COLOR_BITS, 24);
    SendMessageW(context->devWindow, WM_SYSCOMMAND, SC_KEYMENU, VK_RETURN);
    ASSERT_EQ((unsigned)GR_MODE_FULLSCREEN, context->devMode);
    EXPECT_FALSE(context->devLost);
    EXPECT_EQ(D3DFMT_X8R8G8B8, context->bbFormat);
    EXPECT_EQ(context->desktopWidth, context->bbWidth);
    EXPECT_EQ(32u, GrDeviceGetModeMetric(device, GR_MODE_FULLSCREEN, GR_METRIC_COLOR_BITS));
    std::vector<uint32_t> pixels(context->bbWidth * context->bbHeight);
    unsigned teal = 0xFF008080;
    GrDeviceClear(device, DDI_CLEAR_COLOR, &teal);
    ASSERT_TRUE(GrDeviceReadPixels(device, GR_FORMAT_ARGB_8888, Coord2u{context->bbWidth, context->bbHeight},
                                   pixels.data()));
    EXPECT_TRUE(GrDeviceEndFrame(device));
    EXPECT_EQ(0x008080u, pixels[10] & 0xFFFFFF);

    SendMessageW(context->devWindow, WM_SYSCOMMAND, SC_KEYMENU, VK_RETURN);
    EXPECT_EQ((unsigned)GR_MODE_WINDOWED, context->devMode);
    EXPECT_FALSE(context->devLost);
    std::vector<uint32_t> windowed = Frame(device, 0xFF800080);
    EXPECT_EQ(0x800080u, Rgb(windowed, 3, 3));
}

TEST_F(DxDevice, MultisampledBackBufferIsResolvedForReading) {
    HGrDevice device = Create();
    ASSERT_NE(nullptr, device);
    Dx9Context* context = Context(device);
    const unsigned levels[4] = {DX9_CAP_MSAA_2, DX9_CAP_MSAA_3, DX9_CAP_MSAA_4, DX9_CAP_MSAA_8};
    unsigned level = 0;
    for (unsigned i = 0; i < 4 && !level; ++i)
        if (context->adapter.caps & levels[i])
            level = i + 1;
    if (!level || (context->adapter.compatFlags & COMPAT_NO_MULTISAMPLE))
        GTEST_SKIP() << "the adapter offers no multisampling";
    GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_ANTIALIAS, level);
    ASSERT_TRUE(GrDeviceValidate(device));
    ASSERT_NE(D3DMULTISAMPLE_NONE, context->msType);

    unsigned before = g_dx9Proxy.calls[DX9P_CREATE_RENDER_TARGET];
    std::vector<uint32_t> pixels = Frame(device, 0xFF306090);
    EXPECT_EQ(0x306090u, Rgb(pixels, 7, 7));
    EXPECT_EQ(before + 1, g_dx9Proxy.calls[DX9P_CREATE_RENDER_TARGET]) << "one resolve surface";

    // No resolve surface even after evicting: the back buffer is read as it
    // is, which Direct3D refuses for a multisampled surface; nothing crashes.
    Dx9ProxyFail(DX9P_CREATE_RENDER_TARGET, D3DERR_OUTOFVIDEOMEMORY, 2);
    unsigned color = 0xFF000000;
    GrDeviceClear(device, DDI_CLEAR_COLOR, &color);
    GrDdiCmdReadBack read = {};
    std::vector<uint32_t> bits(DEVICE_WIDTH * DEVICE_HEIGHT, 0x12345678);
    read.proc = [](void* dest, unsigned, unsigned w, unsigned h, unsigned, unsigned, unsigned, unsigned,
                   const void* source) {
        if (!source)
            memset(dest, 0, (size_t)w * h * 4);
    };
    read.format = GR_FORMAT_ARGB_8888;
    read.width = DEVICE_WIDTH;
    read.height = DEVICE_HEIGHT;
    read.bits = bits.data();
    GrDeviceFlush(device);
    int result = Send(device, DDI_CMD_READ_BACK, read);
    EXPECT_EQ(before + 3, g_dx9Proxy.calls[DX9P_CREATE_RENDER_TARGET]);
    EXPECT_TRUE(result == DDI_OK || result == DDI_ERR_FAILED) << result;
    EXPECT_TRUE(GrDeviceEndFrame(device));
}

// Command 11: the input-method operations act on the text services' focus
// while they are active, and on the device window's real input context
// once a move to an imm32 method has handed input to imm32.
TEST_F(DxDevice, ImeCommandEnablesAndDisablesTheWindowContext) {
    HGrDevice device = Create();
    ASSERT_NE(nullptr, device);
    ASSERT_TRUE(GrDeviceValidate(device));
    HWND window = Context(device)->devWindow;
    ASSERT_TRUE(window);
    CtfInfo tsf;
    // The move to imm32 outlives the test: a later test's edit control, on
    // imm32 and the Korean method, took a composition while its input
    // method was closed.  The guard gives the thread its keyboard layout
    // back at the end and tells the window, as the system would.
    struct ImeBack {
        HWND window = nullptr;
        HKL layout = GetKeyboardLayout(0);
        ~ImeBack() {
            const bool moved = GetKeyboardLayout(0) != layout;
            if (moved)
                ActivateKeyboardLayout(layout, 0);
            if (!window)
                return;
            SendMessageW(window, WM_INPUTLANGCHANGE, 0, (LPARAM)layout);
            OsMsg msg = {};
            while (OsInputGetMessage(&msg)) {
                if (msg.data)
                    MemFree(msg.data);
                msg = {};
            }
            EXPECT_EQ(layout, GetKeyboardLayout(0));
            EXPECT_TRUE(ImeTextServicesActive());
        }
    } back;
    if (ImeTextServicesActive()) {
        back.window = window;
        ASSERT_TRUE(GrDeviceImeCommand(device, DDI_IME_ENABLE, 0, 0));
        CtfGetInfo(&tsf);
        EXPECT_TRUE(tsf.enabled);
        ASSERT_TRUE(GrDeviceImeCommand(device, DDI_IME_DISABLE, 0, 0));
        CtfGetInfo(&tsf);
        EXPECT_FALSE(tsf.enabled);
        SendMessageW(window, WM_INPUTLANGCHANGE, 0, (LPARAM)0xE0010412u);
        OsMsg msg = {};
        while (OsInputGetMessage(&msg)) {
            if (msg.data)
                MemFree(msg.data);
            msg = {};
        }
        ASSERT_FALSE(ImeTextServicesActive());
    }
    // Input-method text starts switched off: the window has no context.
    EXPECT_EQ(nullptr, ImmGetContext(window));
    ASSERT_TRUE(GrDeviceImeCommand(device, DDI_IME_ENABLE, 0, 0));
    HIMC context = ImmGetContext(window);
    EXPECT_NE(nullptr, context);
    ImmReleaseContext(window, context);
    ASSERT_TRUE(GrDeviceImeCommand(device, DDI_IME_DISABLE, 0, 0));
    EXPECT_EQ(nullptr, ImmGetContext(window));
}
