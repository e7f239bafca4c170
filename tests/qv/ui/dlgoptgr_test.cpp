// Graphics options: the gamma slider's conversions, the resolution list
// built from the adapter's modes, the presets, and the display page on the
// real device (a window-style change applies without confirmation; the
// interface scale list by screen size and drags; the quitting double
// failure in a child process, the device refused through the Direct3D
// proxy and the alert answered as a user would).
#include <math.h>
#include <stdio.h>

#include <atomic>
#include <thread>
#include <vector>

#include "base/rtl/param.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctlslider.h"
#include "engine/event/event.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framesys.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/grdev.h"
#include "engine/map/map.h"
#include "qv/agentview/avapi.h"
#include "qv/pref/prapi.h"
#include "qv/ui/dialog/dlgoptgr.h"
#include "support/screentest.h"
#include "tests/engine/event/eventtest.h"
#include "tests/engine/gr/dx9/dx9proxy.h"

TEST(QvUiOptGr, GammaConversions) {
    struct {
        unsigned gamma;
        int slider;
    } reads[] = {
        {0, 166},           // 0 counts as gamma 1.0
        {65536, 166},
        {32768, 0},
        {131072, 500},
        {229376, 1000},
        {65404, 165},       // auto-detect's 166 reads back one lower
    };
    for (auto& c : reads)
        EXPECT_EQ(c.slider, UiOptGammaToSlider(c.gamma)) << c.gamma;
    struct {
        int slider;
        unsigned gamma;
    } writes[] = {
        {500, 131072}, {0, 32768}, {1000, 229376}, {166, 65404},
    };
    for (auto& c : writes)
        EXPECT_EQ(c.gamma, UiOptGammaFromSlider(c.slider)) << c.slider;
}

namespace {

struct Mode {
    unsigned width, height, bits, rate;
};
std::vector<Mode> s_modes;

bool EnumModes(unsigned index, unsigned* width, unsigned* height, unsigned* bits, unsigned* rate) {
    if (index >= s_modes.size())
        return false;
    *width = s_modes[index].width;
    *height = s_modes[index].height;
    *bits = s_modes[index].bits;
    *rate = s_modes[index].rate;
    return true;
}

}  // namespace

TEST(QvUiOptGr, EntriesFromDisplayModes) {
    s_modes = {
        {1280, 1024, 32, 75}, {1024, 768, 32, 75}, {800, 600, 16, 60}, {1024, 768, 32, 60},
        {1280, 720, 32, 60},  {640, 480, 32, 60},  {1024, 768, 32, 60}, {1280, 1024, 32, 60},
        {1600, 599, 32, 60},  {799, 900, 32, 60},  {1024, 768, 24, 85}, {1024, 768, 23, 100},
    };
    std::vector<UiOptModeEntry> entries;
    std::vector<uint32_t> rates;
    UiOptGraphicsBuildEntries(EnumModes, &entries, &rates);
    ASSERT_EQ(6u, entries.size());
    for (unsigned k = 0; k < 3; ++k) {
        EXPECT_EQ((uint32_t)GR_MODE_WINDOWED, entries[k].mode);
        EXPECT_EQ(k, entries[k].windowStyle);
        ASSERT_EQ(1u, entries[k].refreshCount);
        EXPECT_EQ(0u, rates[entries[k].refreshFirst]);
    }
    struct {
        unsigned width, height;
        std::vector<uint32_t> rates;
    } expected[] = {
        {1024, 768, {0, 60, 75, 85}},
        {1280, 720, {0, 60}},
        {1280, 1024, {0, 60, 75}},
    };
    for (unsigned k = 0; k < 3; ++k) {
        const UiOptModeEntry& e = entries[3 + k];
        EXPECT_EQ((uint32_t)GR_MODE_FULLSCREEN, e.mode);
        EXPECT_EQ(expected[k].width, e.width);
        EXPECT_EQ(expected[k].height, e.height);
        std::vector<uint32_t> run(rates.begin() + e.refreshFirst, rates.begin() + e.refreshFirst + e.refreshCount);
        EXPECT_EQ(expected[k].rates, run) << k;
    }

    // An adapter without a usable mode keeps the windowed entries.
    s_modes = {{640, 480, 32, 60}};
    UiOptGraphicsBuildEntries(EnumModes, &entries, &rates);
    EXPECT_EQ(3u, entries.size());
}

class QvUiOptGrPage : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        PrefInitialize();
    }
    void Select(unsigned list, unsigned index) {
        CtlDropListSetSelection(list, index);
        FrameNotify(list, CTL_DROPLIST_NOTIFY_SELECTED, index, 0);
        Step();
    }
};

TEST_F(QvUiOptGrPage, WindowStyleAppliesWithoutConfirmation) {
    unsigned page = Create("gr", UiOptGraphicsProc, FrameRectF{100, 100, 700, 600});
    ASSERT_NE(0u, page);
    Step();
    unsigned res = FrameGetChild(page, UI_OPTGR_CHILD_RESOLUTION);
    unsigned refresh = FrameGetChild(page, UI_OPTGR_CHILD_REFRESH);
    ASSERT_NE(0u, res);
    ASSERT_NE(0u, refresh);
    EXPECT_GE(CtlDropListGetCount(res), 3u);
    // The windowed, framed device shows the first entry, its one rate, the
    // refresh list disabled.
    EXPECT_EQ(0u, CtlDropListGetSelection(res));
    EXPECT_EQ(1u, CtlDropListGetCount(refresh));
    EXPECT_FALSE(FrameIsEnabled(refresh));
    EXPECT_NE(0u, CtlDropListGetCount(FrameGetChild(page, UI_OPTGR_CHILD_MULTISAMPLE)));

    for (unsigned style : {1u, 0u}) {
        Select(res, style);
        EXPECT_EQ(0u, FrameGetChild(page, UI_OPTGR_CHILD_TIMEOUT));
        EXPECT_EQ(0u, FrameGetChild(page, UI_OPTGR_CHILD_FAILED));
        EXPECT_EQ(style, GrDeviceGetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_WINDOW_FILL));
        EXPECT_EQ(style, PrefGetValue(PREF_VALUE_SCREEN_BORDERLESS));
        EXPECT_EQ((unsigned)GR_MODE_WINDOWED, GrDeviceGetMode(m_device));
    }
    FrameDestroy(page);
    Step();
}

TEST_F(QvUiOptGrPage, PresetsSetTheLiveSystems) {
    struct {
        int quality;
        unsigned terrain, reflections, shader, filter, shadows, lod, playerRes;
    } cases[] = {
        {3, 3, 3, 3, 1, 4, 0, 1},
        {0, 1, 0, 1, 0, 1, 1, 0},
        {1, 2, 1, 2, 0, 2, 0, 0},
        {2, 3, 2, 3, 0, 3, 0, 0},
    };
    for (auto& c : cases) {
        UiOptGraphicsSetPreset(c.quality);
        EXPECT_EQ(c.terrain, MapGetPref(MAP_PREF_TEX_QUALITY)) << c.quality;
        EXPECT_EQ(c.reflections, MapGetPref(MAP_PREF_REFLECTIONS)) << c.quality;
        EXPECT_EQ(c.shadows, AgentViewGetPref(AGENT_VIEW_PREF_SHADOW)) << c.quality;
        for (unsigned mode : {(unsigned)GR_MODE_WINDOWED, (unsigned)GR_MODE_FULLSCREEN}) {
            EXPECT_EQ(c.shader, GrDeviceGetModeMetric(m_device, mode, GR_METRIC_SHADER_QUALITY)) << c.quality;
            EXPECT_EQ(c.filter, GrDeviceGetModeMetric(m_device, mode, GR_METRIC_QUALITY_HIGH)) << c.quality;
            EXPECT_EQ(c.lod, GrDeviceGetModeMetric(m_device, mode, GR_METRIC_QUALITY_LOW)) << c.quality;
        }
        EXPECT_EQ((int)c.terrain, PrefGetEnum(PREF_ENUM_TERRAIN_QUALITY)) << c.quality;
        EXPECT_EQ((int)c.reflections, PrefGetEnum(PREF_ENUM_REFLECTIONS)) << c.quality;
        EXPECT_EQ((int)c.shader, PrefGetEnum(PREF_ENUM_SHADER_QUALITY)) << c.quality;
        EXPECT_EQ((int)c.shadows, PrefGetEnum(PREF_ENUM_SHADOW_QUALITY)) << c.quality;
        EXPECT_EQ(c.filter, PrefGetValue(PREF_VALUE_TEX_FILTER_MODE)) << c.quality;
        EXPECT_EQ(c.lod, PrefGetValue(PREF_VALUE_TEXTURE_LOD)) << c.quality;
        EXPECT_EQ(c.playerRes, PrefGetFlag(PREF_FLAG_PLAYER_RESOLUTION)) << c.quality;
    }

    // The page's slider shows 3 only while reflections are 3 and shadows 4.
    UiOptGraphicsSetPreset(3);
    unsigned page = Create("gr", UiOptGraphicsProc, FrameRectF{100, 100, 700, 600});
    ASSERT_NE(0u, page);
    Step();
    auto quality = [&] {
        int32_t value = -1;
        FrameSendMessage(FrameGetChild(page, UI_OPTGR_CHILD_QUALITY), CTL_SLIDER_MSG_GET_VALUE, (uintptr_t)&value, 0);
        return value;
    };
    EXPECT_EQ(3, quality());
    AgentViewSetPref(AGENT_VIEW_PREF_SHADOW, 3);
    FrameNotify(FrameGetChild(page, UI_OPTGR_CHILD_ADVANCED), CTL_DROPLIST_NOTIFY_SELECTED, 0, 0);
    EXPECT_EQ(2, quality());
    FrameDestroy(page);
    Step();
}

TEST_F(QvUiOptGrPage, RevertGivesBackTheKeptMultisampling) {
    unsigned page = Create("gr", UiOptGraphicsProc, FrameRectF{100, 100, 700, 600});
    ASSERT_NE(0u, page);
    Step();
    unsigned ms = FrameGetChild(page, UI_OPTGR_CHILD_MULTISAMPLE);
    ASSERT_NE(0u, ms);
    if (CtlDropListGetCount(ms) < 2) {
        FrameDestroy(page);
        GTEST_SKIP() << "the device offers no multisampling";
    }
    // A multisample choice alone needs no confirmation and is kept.
    Select(ms, 1);
    ASSERT_EQ(0u, FrameGetChild(page, UI_OPTGR_CHILD_FAILED));
    unsigned value = CtlDropListGetItemData(ms, 1);
    EXPECT_EQ(value, GrDeviceGetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_ANTIALIAS));

    // A later revert (as the time-out box raises it) restores the kept
    // row, not the first one.
    unsigned box = Create("timeout", FrameDefProc, FrameRectF{0, 0, 10, 10}, 0, nullptr, page,
                          UI_OPTGR_CHILD_TIMEOUT);
    ASSERT_NE(0u, box);
    FrameNotify(box, 9, 0, 0);
    Step();
    EXPECT_EQ(1u, CtlDropListGetSelection(ms));
    EXPECT_EQ(value, GrDeviceGetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_ANTIALIAS));
    EXPECT_EQ((int)value, PrefGetEnum(PREF_ENUM_MULTI_SAMPLE));

    Select(ms, 0);
    FrameDestroy(page);
    Step();
}

TEST_F(QvUiOptGrPage, QualityGammaAndAutoDetect) {
    GrDeviceSetModeMetric(m_device, GR_MODE_FULLSCREEN, GR_METRIC_GAMMA, 0);
    unsigned page = Create("quality", UiOptQualityProc, FrameRectF{100, 100, 700, 600});
    ASSERT_NE(0u, page);
    Step();
    unsigned slider = FrameGetChild(page, 21);
    ASSERT_NE(0u, slider);
    int32_t value = -1;
    FrameSendMessage(slider, CTL_SLIDER_MSG_GET_VALUE, (uintptr_t)&value, 0);
    EXPECT_EQ(166, value);      // gamma 0 reads as 1.0

    FrameSendMessage(slider, CTL_SLIDER_MSG_SET_VALUE, 500, 0);
    FrameNotify(slider, CTL_SLIDER_NOTIFY_CHANGED, 500, 0);
    Step();
    for (unsigned mode : {(unsigned)GR_MODE_WINDOWED, (unsigned)GR_MODE_FULLSCREEN})
        EXPECT_EQ(131072u, GrDeviceGetModeMetric(m_device, mode, GR_METRIC_GAMMA));
    EXPECT_EQ(131072u, PrefGetValue(PREF_VALUE_FULLSCREEN_GAMMA));

    // Recommended settings: gamma 166 stored as 65404, vertical sync on,
    // the no-LOD mode off.
    FrameNotify(FrameGetChild(page, 14), 6, 0, 0);
    Step();
    EXPECT_EQ(65404u, GrDeviceGetModeMetric(m_device, GR_MODE_FULLSCREEN, GR_METRIC_GAMMA));
    EXPECT_EQ(65404u, PrefGetValue(PREF_VALUE_FULLSCREEN_GAMMA));
    EXPECT_EQ(1u, GrDeviceGetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_VSYNC));
    EXPECT_EQ(1u, PrefGetFlag(PREF_FLAG_VERTICAL_SYNC));
    EXPECT_EQ(0u, PrefGetFlag(PREF_FLAG_NO_LOD));

    // A preset shows in the page's lists (shadows 4 on preset 3).
    UiOptGraphicsSetPreset(3);
    FrameSendMessage(page, UI_OPTGR_MSG_QUALITY_REREAD, 0, 0);
    unsigned shadows = FrameGetChild(page, 18);
    EXPECT_EQ(4u, CtlDropListGetItemData(shadows, CtlDropListGetSelection(shadows)));
    FrameDestroy(page);
    Step();
}

TEST_F(QvUiOptGrPage, ScaleListFollowsScreenSizeAndDrags) {
    // A scale other than automatic, so that the first row shows.
    const int saved = FrameGetFontScaleStep();
    const int scale = 1;
    FrameSetFontScale(scale);
    unsigned bufferW = 0, bufferH = 0;
    FrameRectGetBufferSize(&bufferW, &bufferH);
    unsigned page = Create("gr", UiOptGraphicsProc, FrameRectF{100, 100, 700, 600});
    ASSERT_NE(0u, page);
    Step();
    unsigned list = FrameGetChild(page, UI_OPTGR_CHILD_SCALE);
    ASSERT_NE(0u, list);
    ASSERT_EQ(4u, CtlDropListGetCount(list));
    auto selected = [&] {
        unsigned index = CtlDropListGetSelection(list);
        return index == CTL_DROPLIST_INDEX_NULL ? -100 : (int)CtlDropListGetItemData(list, index);
    };
    EXPECT_EQ(scale, selected());
    EXPECT_TRUE(FrameIsEnabled(list));

    // Each screen change (message 69) reads the list again: offered only
    // above 800 x 600 with no drag under way, else the first row, automatic.
    unsigned source = Create("source", FrameDefProc, FrameRectF{0, 0, 10, 10});
    struct {
        unsigned width, height;
        bool drag;
        bool enabled;
    } cases[] = {
        {801, 601, false, true},  {800, 768, false, false}, {1024, 600, false, false},
        {640, 480, false, false}, {1280, 720, true, false}, {1024, 768, false, true},
    };
    for (auto& c : cases) {
        if (c.drag)
            FrameDragStart(source, 0, 0, 1, nullptr, 0);
        EXPECT_EQ(c.drag ? 1u : 0u, FrameGetGlobalCounter());
        FrameRectComputeRootSize(c.width, c.height);
        EXPECT_EQ(c.enabled, FrameIsEnabled(list) != 0) << c.width << " x " << c.height << " drag " << c.drag;
        EXPECT_EQ(c.enabled ? scale : -1, selected()) << c.width << " x " << c.height << " drag " << c.drag;
        if (c.drag)
            FrameDragCancel();
    }
    EXPECT_EQ(0u, FrameGetGlobalCounter());

    // Choosing a row sets the scale and stores it.
    Select(list, 3);
    EXPECT_EQ(2, FrameGetFontScaleStep());
    EXPECT_EQ(2, PrefGetEnum(PREF_ENUM_UI_SCALE));
    // During a drag a choice changes nothing and the list shows the scale.
    FrameDragStart(source, 0, 0, 1, nullptr, 0);
    Select(list, 1);
    EXPECT_EQ(2, FrameGetFontScaleStep());
    EXPECT_EQ(2, selected());
    FrameDragCancel();

    FrameSetFontScale(saved);
    FrameRectComputeRootSize(bufferW, bufferH);
    FrameDestroy(page);
    Step();
}

TEST_F(QvUiOptGrPage, LayoutAndDeviceStateMessages) {
    unsigned page = Create("gr", UiOptGraphicsProc, FrameRectF{0, 0, 700, 740});
    ASSERT_NE(0u, page);
    Step();
    // The rows from the top: resolution, refresh, multisampling, scale, the
    // quality slider, then the quality page below them all.
    unsigned rows[] = {UI_OPTGR_CHILD_RESOLUTION, UI_OPTGR_CHILD_REFRESH, UI_OPTGR_CHILD_MULTISAMPLE,
                       UI_OPTGR_CHILD_SCALE, UI_OPTGR_CHILD_QUALITY};
    float above = RectOf(page).y1 + 1;
    for (unsigned child : rows) {
        FrameRectF r = RectOf(FrameGetChild(page, child));
        EXPECT_LT(r.y1, above) << child;
        EXPECT_GT(r.x1 - r.x0, 100.0f) << child;
        above = r.y0;
    }
    FrameRectF advanced = RectOf(FrameGetChild(page, UI_OPTGR_CHILD_ADVANCED));
    EXPECT_GT(advanced.y1 - advanced.y0, 200.0f);
    // The quality page lays out its own rows: the lists from the top, the
    // button last, all inside it.
    unsigned quality = FrameGetChild(page, UI_OPTGR_CHILD_ADVANCED);
    FrameRectF terrain = RectOf(FrameGetChild(quality, 15));
    FrameRectF button = RectOf(FrameGetChild(quality, 14));
    EXPECT_LT(button.y1, terrain.y0);
    EXPECT_GE(button.y0, advanced.y0);
    EXPECT_LE(terrain.y1, advanced.y1);
    EXPECT_GT(terrain.x1 - terrain.x0, 100.0f);
    // Each list's label sits on its row, left of it.
    FrameRectF label = RectOf(FrameGetChild(page, 1));
    FrameRectF res = RectOf(FrameGetChild(page, UI_OPTGR_CHILD_RESOLUTION));
    EXPECT_LE(label.x1, res.x0);
    EXPECT_FLOAT_EQ(label.y0, res.y0);
    // A label (a child below 8) that reports its size changed
    // (notification 4) has the page laid out again on the next timer.
    unsigned labelFrame = FrameGetChild(page, 1);
    FramePointF at = {0, 0};
    FrameSizeF size = {50, 10};
    FrameSetPlacement(labelFrame, &at, &size);
    Step();
    ASSERT_NE(label.y0, RectOf(labelFrame).y0);
    FrameRelayout(labelFrame);
    Step();
    Step();
    EXPECT_FLOAT_EQ(label.y0, RectOf(labelFrame).y0);
    EXPECT_FLOAT_EQ(label.x1, RectOf(labelFrame).x1);

    // Message 62 with the device's new state 3 (the full-screen device
    // dropped multisampling) reads the multisample row again; another state
    // leaves the list alone.
    unsigned ms = FrameGetChild(page, UI_OPTGR_CHILD_MULTISAMPLE);
    const unsigned ime = FrameKeyGetImeValue();
    auto inputState = [](unsigned language) {
        EventImeStateRecord record = {0, 0, language};
        EventHdr hdr = {};
        hdr.bytes = sizeof(record);
        FrameOnInputState(hdr, &record);
    };
    const unsigned current = CtlDropListGetSelection(ms);
    const unsigned msRows = CtlDropListGetCount(ms);
    if (msRows > 1) {
        const unsigned other = (current + 1) % msRows;
        CtlDropListSetSelection(ms, other);
        inputState(ime == 2 ? 4 : 2);
        EXPECT_EQ(other, CtlDropListGetSelection(ms));
        inputState(3);
        EXPECT_EQ(current, CtlDropListGetSelection(ms));
        EXPECT_TRUE(FrameIsEnabled(ms));
        inputState(ime);
        GrDeviceSetModeMetric(m_device, GR_MODE_FULLSCREEN, GR_METRIC_DIALOG_MODE, 0);
    }
    FrameDestroy(page);
    Step();
}

// The frame-rate list is the command line's while the fps switch gives a
// limit; the Direct3D back end is named on the page.
TEST_F(QvUiOptGrPage, QualityPageFpsSwitchAndBackEndName) {
    for (unsigned fps : {20u, 0u}) {
        ParamSetValue(PARAM_VALUE_FPS, fps);
        unsigned page = Create("quality", UiOptQualityProc, FrameRectF{100, 100, 700, 600});
        ASSERT_NE(0u, page);
        unsigned list = FrameGetChild(page, 20);
        ASSERT_NE(0u, list);
        EXPECT_EQ(fps == 0, FrameIsEnabled(list) != 0) << fps;
        EXPECT_EQ(4u, CtlDropListGetCount(list));
        EXPECT_NE(0u, FrameGetChild(page, 13));
        FrameDestroy(page);
        Step();
    }
}

// ---- the double failure, in a child process ----

namespace {

// Finds the alert window and clicks its OK button, as a user would.
void PressAlertOk(std::atomic<bool>* pressed) {
    HWND window = TestWaitAlertWindow(1000);
    if (!window)
        return;
    TestPostClick(window, 300, 178);
    for (int i = 0; i < 500 && IsWindow(window); ++i)
        Sleep(10);
    *pressed = !IsWindow(window);
}

bool s_quit;
void OnQuit(const EventHdr&, const void*) {
    s_quit = true;
}

}  // namespace

// The device made through the Direct3D proxy, so that its validation can be
// refused.
class DISABLED_QvUiOptGrFailBody : public QvUiOptGrPage {
protected:
    void SetUp() override {
        Dx9ProxyClear();
        m_previousCreate = Dx9BindSetCreateProc(Dx9ProxyCreate);
        QvUiOptGrPage::SetUp();
    }
    void TearDown() override {
        Dx9ProxyClear();
        QvUiOptGrPage::TearDown();
        Dx9BindSetCreateProc(m_previousCreate);
    }
    Dx9CreateProc m_previousCreate = nullptr;
};

TEST_F(DISABLED_QvUiOptGrFailBody, RevertThatFailsTooQuits) {
    unsigned page = Create("gr", UiOptGraphicsProc, FrameRectF{100, 100, 700, 600});
    ASSERT_NE(0u, page);
    Step();
    unsigned res = FrameGetChild(page, UI_OPTGR_CHILD_RESOLUTION);
    ASSERT_EQ(0u, CtlDropListGetSelection(res));
    EventSetHandler(EVENT_QUIT, OnQuit, 0);

    // The device can no longer be made: the new window style fails, and so
    // does the revert to the kept one.
    Dx9ProxyFail(DX9P_RESET, D3DERR_DEVICELOST, 100000);
    Dx9ProxyFail(DX9P_CREATE_DEVICE, D3DERR_NOTAVAILABLE, 100000);
    std::atomic<bool> pressed(false);
    std::thread user(PressAlertOk, &pressed);
    TestLogLines log;
    CtlDropListSetSelection(res, 1);
    FrameNotify(res, CTL_DROPLIST_NOTIFY_SELECTED, 1, 0);
    user.join();
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(log.Saw(L"the display cannot be restored"));
    EXPECT_EQ(0u, CtlDropListGetSelection(res));
    // The next step of the game's context is its last: it runs the quit.
    // The program ends here, as it would.
    EXPECT_FALSE(m_context->Step(m_now + 16));
    EXPECT_TRUE(s_quit);
    printf("%s\n", HasFailure() ? "quit path failed" : "quit path passed");
    fflush(stdout);
    fflush(stderr);
    TerminateProcess(GetCurrentProcess(), HasFailure() ? 1 : 0);
}

CHILD_SCENARIO(QvUiOptGrFailRun) {
    (void)argc;
    (void)argv;
    ChildDismissCrashDialog();
    return ChildRunDisabledSuites("DISABLED_QvUiOptGrFailBody.*");
}

TEST(QvUiOptGrFail, RevertThatFailsTooShowsTheAlertAndQuits) {
    ChildOptions options;
    options.timeoutMs = 60000;
    ChildResult result = RunChild("QvUiOptGrFailRun", options);
    ASSERT_FALSE(result.timedOut) << result.output;
    EXPECT_EQ(result.exitCode, 0u) << result.output;
    EXPECT_NE(result.output.find("quit path passed"), std::string::npos) << result.output;
}
