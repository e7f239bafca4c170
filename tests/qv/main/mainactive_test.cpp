// The client's activation handlers on a real game window: focus moving to
// another window and back arrives as events 27 and 36, the application's
// activation as event 0, which counts only while the default device is in
// full screen; each tick re-applies the frame-rate cap of the state.
#include <windows.h>

#include "base/rtl/handle.h"
#include "base/rtl/param.h"
#include "engine/event/event.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/grdev.h"
#include "qv/main/maincli.h"
#include "qv/pref/prapi.h"
#include "support/screentest.h"
#include "tests/engine/gr/dx9/dx9proxy.h"

namespace {

// The game window's device is made through the Direct3D proxy, so that a
// switch to full screen can be made to fail before it reaches the display.
class QvMainActive : public ScreenTest {
protected:
    void SetUp() override {
        Dx9ProxyClear();
        m_previousCreate = Dx9BindSetCreateProc(Dx9ProxyCreate);
        m_foreignDeactivation = true;       // the activation is what these tests are about
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        PrefInitialize();
        m_fpsLimit = PrefGetEnum(PREF_ENUM_FPS_LIMIT);
        PrefSetEnum(PREF_ENUM_FPS_LIMIT, 0);
        ParamSetValue(PARAM_VALUE_FPS, 0);
        GrDeviceSetDefault(m_device);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_VSYNC, 0);
        EventSetHandler(EVENT_APP_ACTIVE, MainCliOnFullscreenActivate, 0);
        EventSetHandler(EVENT_FOCUS_GAINED, MainCliOnActivate, 0);
        EventSetHandler(EVENT_FOCUS_LOST, MainCliOnDeactivate, 0);
        EventSetHandler(EVENT_TICK, MainCliOnTick, 0);
        // Another top-level window of this thread to give the focus to.
        m_other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 700, 0, 200, 100,
                                  nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        ASSERT_NE(nullptr, m_other);
    }
    void TearDown() override {
        if (m_other)
            DestroyWindow(m_other);
        EventRemoveHandler(EVENT_APP_ACTIVE, MainCliOnFullscreenActivate);
        EventRemoveHandler(EVENT_FOCUS_GAINED, MainCliOnActivate);
        EventRemoveHandler(EVENT_FOCUS_LOST, MainCliOnDeactivate);
        EventRemoveHandler(EVENT_TICK, MainCliOnTick);
        PrefSetEnum(PREF_ENUM_FPS_LIMIT, m_fpsLimit);
        EventSetFrameRateLimit(0);
        ScreenTest::TearDown();
        Dx9ProxyClear();
        Dx9BindSetCreateProc(m_previousCreate);
    }

    // Focus to the game window or away from it, as the user's click would
    // move it, then frames until the client's state follows.
    bool Activate(bool on) {
        SetForegroundWindow(on ? m_window : m_other);
        SetFocus(on ? m_window : m_other);
        return StepUntil([&] { return MainCliIsActive() == on; }, 40);
    }

    HWND m_other = nullptr;
    int m_fpsLimit = 0;
    Dx9CreateProc m_previousCreate = nullptr;
};

}  // namespace

TEST_F(QvMainActive, FocusChangesSetTheStateAndTheFrameRateCap) {
    ASSERT_TRUE(Activate(true));
    ASSERT_TRUE(Activate(false));
    EXPECT_EQ(60u, EventGetFrameRateLimit()) << "the background cap";
    ASSERT_TRUE(Activate(true));
    EXPECT_EQ(400u, EventGetFrameRateLimit()) << "no background cap";

    // Every tick puts the cap of the state back.
    EventSetFrameRateLimit(123);
    Step();
    EXPECT_EQ(400u, EventGetFrameRateLimit());
    ASSERT_TRUE(Activate(false));
    EventSetFrameRateLimit(123);
    Step();
    EXPECT_EQ(60u, EventGetFrameRateLimit());
}

TEST_F(QvMainActive, ApplicationActivationCountsOnlyInFullScreen) {
    // Windowed: the window's WM_ACTIVATEAPP leaves the state alone.
    ASSERT_TRUE(Activate(true));
    SendMessageW(m_window, WM_ACTIVATEAPP, FALSE, 0);
    Step();
    Step();
    EXPECT_TRUE(MainCliIsActive());

    // The device in full screen (a switch the display never sees: the
    // device cannot be reset or made again): the same message deactivates,
    // and the application's return activates again.
    Dx9ProxyFail(DX9P_RESET, D3DERR_NOTAVAILABLE, 1000);
    Dx9ProxyFail(DX9P_CREATE_DEVICE, D3DERR_NOTAVAILABLE, 1000);
    GrDeviceSetModeMetric(m_device, GR_MODE_FULLSCREEN, GR_METRIC_VSYNC, 0);
    GrDeviceSetMode(m_device, GR_MODE_FULLSCREEN);
    ASSERT_EQ((unsigned)GR_MODE_FULLSCREEN, GrDeviceGetMode(nullptr));
    SendMessageW(m_window, WM_ACTIVATEAPP, FALSE, 0);
    Step();
    EXPECT_FALSE(MainCliIsActive());
    EXPECT_EQ(60u, EventGetFrameRateLimit());
    // The application's return.
    SendMessageW(m_window, WM_ACTIVATEAPP, TRUE, 0);
    EXPECT_TRUE(StepUntil([&] { return MainCliIsActive(); }, 10));
    Dx9ProxyClear();
    GrDeviceSetMode(m_device, GR_MODE_WINDOWED);
    EXPECT_TRUE(GrDeviceValidate(m_device));
}
