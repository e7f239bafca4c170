// UI start-up: the frame-rate limit follows the switch, the preference and
// the display's refresh; the device takes the preferred full-screen mode
// only when the adapter offers it at 24 bits, and otherwise 800 x 600; a
// device that cannot be made at all tries every common mode before giving
// up; and the driver check warns the always-warned adapters on every start,
// the others once, asking the user through the alert.
//
// The preference store starts once per process, so the cases run by
// GoogleTest in a child that starts it without reading a machine profile.
#include <gtest/gtest.h>

#include <math.h>
#include <wchar.h>

#include <atomic>
#include <memory>
#include <thread>

#include "base/os/win32/install/osinstall.h"
#include "base/rtl/param.h"
#include "base/rtl/prop.h"
#include "base/services/url.h"
#include "engine/event/event.h"
#include "engine/event/eventint.h"
#include "base/os/win32/osinput.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framesys.h"
#include "engine/map/map.h"
#include "engine/services/postproc/postprocmanager.h"
#include "qv/agentview/avapi.h"
#include "qv/const/constkey.h"
#include "qv/ui/game/gmcam.h"
#include "support/testuidata.h"
#include "support/teststrings.h"
#include "tests/engine/event/eventtest.h"
#include "qv/pref/prapi.h"
#include "qv/ui/uiapi.h"
#include "support/testsupport.h"
#include "tests/engine/gr/dx9/dx9proxytest.h"

// The test program's hook: an assertion fails the current case.
void TestFailingAssertHook(const char* expression, const char* path, int line);

namespace {

// Puts back the preferences and switches a test changes.
struct PrefKeep {
    unsigned values[5] = {PrefGetValue(PREF_VALUE_SCREEN_SIZE_X), PrefGetValue(PREF_VALUE_SCREEN_SIZE_Y),
                          PrefGetValue(PREF_VALUE_REFRESH), PrefGetValue(PREF_VALUE_WINDOW_SIZE_X),
                          PrefGetValue(PREF_VALUE_WINDOW_SIZE_Y)};
    unsigned lastDevice = PrefGetValue(PREF_VALUE_LAST_DEVICE);
    unsigned borderless = PrefGetValue(PREF_VALUE_SCREEN_BORDERLESS);
    unsigned windowed = PrefGetFlag(PREF_FLAG_WINDOWED);
    unsigned windowedFull = PrefGetFlag(PREF_FLAG_WINDOWED_FULLSCREEN);
    int fpsLimit = PrefGetEnum(PREF_ENUM_FPS_LIMIT);
    ~PrefKeep() {
        PrefSetValue(PREF_VALUE_SCREEN_SIZE_X, values[0]);
        PrefSetValue(PREF_VALUE_SCREEN_SIZE_Y, values[1]);
        PrefSetValue(PREF_VALUE_REFRESH, values[2]);
        PrefSetValue(PREF_VALUE_WINDOW_SIZE_X, values[3]);
        PrefSetValue(PREF_VALUE_WINDOW_SIZE_Y, values[4]);
        PrefSetValue(PREF_VALUE_LAST_DEVICE, lastDevice);
        PrefSetValue(PREF_VALUE_SCREEN_BORDERLESS, borderless);
        PrefSetFlag(PREF_FLAG_WINDOWED, windowed);
        PrefSetFlag(PREF_FLAG_WINDOWED_FULLSCREEN, windowedFull);
        PrefSetEnum(PREF_ENUM_FPS_LIMIT, fpsLimit);
        ParamSetValue(PARAM_VALUE_FPS, 0);
        EventSetFrameRateLimit(0);
    }
};

class DISABLED_QvUiStartBody : public Dx9ProxyDeviceTest {
protected:
    void TearDown() override {
        if (m_made)
            HandleClose(m_made);
        m_made = nullptr;
        Dx9ProxyDeviceTest::TearDown();
    }
    // UiCreateDevice through the proxy, windowed by the preference.
    // The proxy's state is set up by the caller after Dx9ProxyClear.
    bool Create(bool safeMode) {
        UseProxy();
        return UiCreateDevice(&m_made, safeMode);
    }
    void UseProxy() {
        if (!m_proxySet)
            m_previousCreate = Dx9BindSetCreateProc(Dx9ProxyCreate);
        else
            Dx9BindSetCreateProc(Dx9ProxyCreate);   // reloads the adapter list
        m_proxySet = true;
    }
    static void SetModes(std::initializer_list<D3DDISPLAYMODE> modes) {
        g_dx9Proxy.modeCount = 0;
        for (const D3DDISPLAYMODE& m : modes)
            g_dx9Proxy.modes[g_dx9Proxy.modeCount++] = m;
    }
    void Windowed() {
        PrefSetFlag(PREF_FLAG_WINDOWED, 1);
        PrefSetValue(PREF_VALUE_WINDOW_SIZE_X, 320);
        PrefSetValue(PREF_VALUE_WINDOW_SIZE_Y, 240);
    }
    unsigned FullMetric(unsigned metric) { return GrDeviceGetModeMetric(m_made, GR_MODE_FULLSCREEN, metric); }

    HGrDevice m_made = nullptr;
    bool m_proxySet = false;
    PrefKeep m_keep;
};

// Button centres of AlertAsk.
const int YES_X = 258, NO_X = 342, OK_X = 300, BUTTON_Y = 178;

// Presses a button of the alert when it shows; *seen tells whether it did.
void PressAlert(int x, std::atomic<bool>* seen) {
    HWND window = TestWaitAlertWindow(500);
    *seen = window != nullptr;
    if (window)
        TestPostClick(window, x, BUTTON_Y);
}

}  // namespace

TEST_F(DISABLED_QvUiStartBody, FrameRateLimit) {
    OpenDevice(320, 240);
    GrDeviceSetDefault(m_device);
    struct {
        int fpsLimit;
        unsigned fpsSwitch, refresh, vsync, wanted, limit;
    } cases[] = {
        {0, 0, 60, 1, 0, 0},       // vertical sync holds the rate already
        {0, 0, 60, 0, 0, 400},
        {0, 10, 60, 0, 0, 15},     // the switch, then the clamp
        {1, 10, 60, 0, 0, 15},     // the switch wins over the preference
        {2, 0, 75, 1, 0, 60},      // below the refresh: vertical sync does not lift it
        {1, 0, 60, 0, 0, 30},      // not clamped
        {1, 0, 60, 0, 20, 20},     // a lower rate goes to the clamp
        {1, 0, 60, 0, 10, 15},
        {3, 0, 75, 0, 0, 75},
        {3, 0, 75, 1, 0, 0},
        {0, 0, 60, 1, 60, 0},      // the background rate under vertical sync
        {0, 0, 60, 0, 60, 60},
        {0, 0, 60, 0, 500, 400},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "FpsLimit " << k.fpsLimit << " fps " << k.fpsSwitch << " refresh "
                                        << k.refresh << " vsync " << k.vsync << " wanted " << k.wanted);
        PrefSetEnum(PREF_ENUM_FPS_LIMIT, k.fpsLimit);
        ParamSetValue(PARAM_VALUE_FPS, k.fpsSwitch);
        GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_VSYNC, k.vsync);
        GrDeviceGetMetric(m_device, GR_METRIC_VSYNC);   // sends the pending state
        // The display's refresh is the back end's report: written as it would.
        GrDevice* device = IGrDeviceResolve(m_device);
        device->m_metric[GR_MODE_WINDOWED][GR_METRIC_DESKTOP_REFRESH] = k.refresh;
        device->m_metricDefined[GR_MODE_WINDOWED] |= 1u << GR_METRIC_DESKTOP_REFRESH;
        UiSetFrameRateLimit(k.wanted);
        EXPECT_EQ(k.limit, EventGetFrameRateLimit());
    }
}

TEST_F(DISABLED_QvUiStartBody, ModeChoice) {
    struct {
        const char* name;
        unsigned width, height, refresh;
        bool safeMode;
        unsigned fullWidth, fullHeight, fullRefresh;
    } cases[] = {
        {"offered at its refresh", 1280, 1024, 75, false, 1280, 1024, 75},
        {"refresh not offered", 1280, 1024, 85, false, 1280, 1024, 0},
        {"offered only at 16 bits", 1024, 768, 60, false, 800, 600, 0},
        {"not offered", 1600, 1200, 60, false, 800, 600, 0},
        {"safe mode", 1280, 1024, 75, true, 800, 600, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Windowed();
        PrefSetValue(PREF_VALUE_SCREEN_SIZE_X, k.width);
        PrefSetValue(PREF_VALUE_SCREEN_SIZE_Y, k.height);
        PrefSetValue(PREF_VALUE_REFRESH, k.refresh);
        Dx9ProxyClear();
        SetModes({{1280, 1024, 60, D3DFMT_X8R8G8B8},
                  {1280, 1024, 75, D3DFMT_X8R8G8B8},
                  {1280, 1024, 60, D3DFMT_X8R8G8B8},
                  {1024, 768, 60, D3DFMT_R5G6B5},
                  {800, 600, 60, D3DFMT_X8R8G8B8}});
        ASSERT_TRUE(Create(k.safeMode));
        EXPECT_EQ(k.fullWidth, FullMetric(GR_METRIC_WIDTH));
        EXPECT_EQ(k.fullHeight, FullMetric(GR_METRIC_HEIGHT));
        EXPECT_EQ(k.fullRefresh, FullMetric(GR_METRIC_REFRESH_RATE));
        EXPECT_EQ(24u, FullMetric(GR_METRIC_COLOR_BITS));
        EXPECT_EQ(GR_MODE_WINDOWED, GrDeviceGetMode(m_made));
        HandleClose(m_made);
        m_made = nullptr;
    }
}

// The preference for a window over the whole monitor becomes the borderless
// setting 2 once; the window carries the game's title.
TEST_F(DISABLED_QvUiStartBody, WindowedOverTheWholeMonitor) {
    Windowed();
    PrefSetFlag(PREF_FLAG_WINDOWED_FULLSCREEN, 1);
    PrefSetValue(PREF_VALUE_SCREEN_BORDERLESS, 0);
    Dx9ProxyClear();
    ASSERT_TRUE(Create(false));
    EXPECT_EQ(2u, PrefGetValue(PREF_VALUE_SCREEN_BORDERLESS));
    EXPECT_EQ(0u, PrefGetFlag(PREF_FLAG_WINDOWED_FULLSCREEN));
    EXPECT_EQ(2u, GrDeviceGetModeMetric(m_made, GR_MODE_WINDOWED, GR_METRIC_WINDOW_FILL));
    wchar_t title[32] = {};
    GetWindowTextW(GrDeviceGetWindow(m_made), title, 32);
    EXPECT_STREQ(L"Halcyra", title);
}

// No device can be made: every common full-screen mode is tried, the last
// being 640 x 480 at 16 bits, and the handle is still handed back to close.
TEST_F(DISABLED_QvUiStartBody, FallBacksThenFailure) {
    Windowed();
    Dx9ProxyClear();
    Dx9ProxyFail(DX9P_CREATE_DEVICE, D3DERR_NOTAVAILABLE, 1000);
    EXPECT_FALSE(Create(false));
    ASSERT_NE(nullptr, m_made);
    EXPECT_EQ(GR_MODE_FULLSCREEN, GrDeviceGetMode(m_made));
    EXPECT_EQ(640u, FullMetric(GR_METRIC_WIDTH));
    EXPECT_EQ(480u, FullMetric(GR_METRIC_HEIGHT));
    EXPECT_EQ(16u, FullMetric(GR_METRIC_COLOR_BITS));
    EXPECT_EQ(0u, FullMetric(GR_METRIC_REFRESH_RATE));
    EXPECT_EQ(0u, FullMetric(GR_METRIC_ANTIALIAS));
}

// The driver table in the order of starts: LastDevice remembers each
// adapter asked about, so only the always-warned ranges warn twice.
TEST_F(DISABLED_QvUiStartBody, DriverWarningTable) {
    PrefSetValue(PREF_VALUE_LAST_DEVICE, 0x0020);
    struct {
        unsigned vendor, device;
        bool warned;
        unsigned lastDevice;
    } starts[] = {
        {0x10DE, 0x0020, true, 0x0020},    // always, even as the last device
        {0x10DE, 0x002D, true, 0x0020},
        {0x5333, 0x8D04, true, 0x0020},
        {0x5333, 0x8D05, true, 0x8D05},    // an unknown vendor: once
        {0x5333, 0x8D05, false, 0x8D05},
        {0x8086, 0x712A, true, 0x712A},
        {0x8086, 0x712A, false, 0x712A},
        {0x8086, 0x712B, false, 0x712B},
        {0x1002, 0x4C5A, true, 0x4C5A},
        {0x1002, 0x4C5B, false, 0x4C5B},
        {0x10DE, 0x0150, true, 0x0150},
        {0x10DE, 0x0160, false, 0x0160},
        {0x10DE, 0x002E, true, 0x0160},
    };
    for (const auto& k : starts) {
        SCOPED_TRACE(testing::Message() << std::hex << k.vendor << ":" << k.device);
        EXPECT_EQ(k.warned, UiDriverWarningDue(k.vendor, k.device));
        EXPECT_EQ(k.lastDevice, PrefGetValue(PREF_VALUE_LAST_DEVICE));
    }
}

// The warning is asked through the alert: Yes goes on with the device,
// No ends the start; a supported adapter is not asked about.
TEST_F(DISABLED_QvUiStartBody, DriverCheckAsksTheUser) {
    struct {
        const char* name;
        DWORD vendor, device;
        int press;         // 0: no alert expected
        bool goesOn;
        unsigned lastDevice;
    } cases[] = {
        {"declined", 0x5333, 0x8A26, NO_X, false, 0},
        {"confirmed", 0x5333, 0x8A26, YES_X, true, 0},
        {"supported", 0x10DE, 0x0400, 0, true, 0x0400},
    };
    PrefSetValue(PREF_VALUE_LAST_DEVICE, 0);
    UrlShellOpenProc previous = UrlSetShellOpen([](const wchar_t*) { return true; });
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        Windowed();
        Dx9ProxyClear();
        g_dx9Proxy.vendorId = k.vendor;
        g_dx9Proxy.deviceId = k.device;
        ASSERT_TRUE(Create(false));
        EXPECT_EQ(k.device, GrDeviceGetMetric(m_made, GR_METRIC_DEVICE_ID));
        EXPECT_EQ(k.vendor, GrDeviceGetMetric(m_made, GR_METRIC_VENDOR_ID));
        std::atomic<bool> seen(false);
        std::thread user;
        if (k.press)
            user = std::thread(PressAlert, k.press, &seen);
        EXPECT_EQ(k.goesOn, UiCheckDriver(m_made));
        if (k.press) {
            user.join();
            EXPECT_TRUE(seen);
        }
        EXPECT_EQ(nullptr, TestFindOwnWindow("Orvellis_Dialog_Class", "Halcyra"));
        EXPECT_EQ(k.lastDevice, PrefGetValue(PREF_VALUE_LAST_DEVICE));
        HandleClose(m_made);
        m_made = nullptr;
    }
    UrlSetShellOpen(previous);
}

// No device at all: the user is told (and presses OK), the start ends,
// and the UI's copy of the start record keeps the password only until
// shut-down.
TEST_F(DISABLED_QvUiStartBody, NoDeviceTellsTheUserAndShutDownWipesThePassword) {
    Windowed();
    Dx9ProxyClear();
    Dx9ProxyFail(DX9P_CREATE_DEVICE, D3DERR_NOTAVAILABLE, 1000);
    UseProxy();
    MainCliStartRecord record = {};
    wcscpy(record.password, L"hunter2");
    record.volMaster = 77;
    UrlShellOpenProc previous = UrlSetShellOpen([](const wchar_t*) { return true; });
    std::atomic<bool> seen(false);
    std::thread user(PressAlert, OK_X, &seen);
    EXPECT_FALSE(UiStartup(&record));
    user.join();
    UrlSetShellOpen(previous);
    EXPECT_TRUE(seen);
    EXPECT_EQ(nullptr, TestFindOwnWindow("Orvellis_Dialog_Class", "Halcyra"));
    EXPECT_EQ(77u, UiGetStartRecord()->volMaster);
    EXPECT_STREQ(L"hunter2", UiGetStartRecord()->password);
    UiShutdown();
    const MainCliStartRecord* kept = UiGetStartRecord();
    for (wchar_t c : kept->password)
        EXPECT_EQ(0, c);
    EXPECT_EQ(77u, kept->volMaster);
}


// The whole interface start on the data a start reads after the download:
// fonts defined and drawable from their glyph pages, text styles with
// their tags and colours, the default key map, the screen form, and the
// start record's preferences in the modules; shut-down lets go of the
// sound window and the interface.  A missing form file or glyph page is a
// log line, never an assertion: both come from the data archive.
class DISABLED_QvUiStartData : public DISABLED_QvUiStartBody {
protected:
    // The languages read the territory from the installation's registry
    // key (only read: whatever it holds, some text language is chosen).
    void SetUp() override {
        DISABLED_QvUiStartBody::SetUp();
        static const char* const texts[INSTR_COUNT] = {"Halcyra"};
        InstallReset();
        InstallInit(texts, GUID{0x51A2B3C5, 0x1111, 0x2222, {0x33, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x78}});
        // The client's context on this thread, which also takes the
        // window's input, as the client's does.
        EventOsResetInput();
        m_context.reset(new EventTestContext);
        (*m_context)->m_flags |= CONTEXT_FLAG_OS;
    }
    // Starts the interface on an archive holding the fixture files.
    bool Start(const TestUiDataOptions& options, const MainCliStartRecord& record) {
        EXPECT_TRUE(m_strings.Open(m_dir.file(L"ui.dat")));
        EXPECT_TRUE(TestUiDataWrite(m_strings.Archive(), TestUiDataBuild(options)));
        Windowed();
        Dx9ProxyClear();
        g_dx9Proxy.vendorId = 0x10DE;   // an adapter the driver check lets pass
        g_dx9Proxy.deviceId = 0x0400;
        UseProxy();
        return UiStartup(&record);
    }
    void TearDown() override {
        if (FrameIsInitialized())
            UiShutdown();
        // The event engine's hold on the game window's device, as at the
        // end of a run.
        FrameContentShutdown();
        FrameReleasePendingIds();
        if (EventCloseProc close = EventGetCloseCallback()) {
            EventSetCloseCallback(nullptr);
            close();
        }
        MSG quit;
        while (PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) {
        }
        FrameFontResetDefinitions();
        FormResetAll();
        // The default archive is the process's: closed outside the context.
        PropContext* context = PropContextGet();
        PropContextSet(nullptr);
        m_strings.Close();
        PropContextSet(context);
        InstallReset();
        // Not an OS/input context any more: destroying it must not end the
        // run of every context.
        (*m_context)->m_flags &= ~CONTEXT_FLAG_OS;
        m_context.reset();
        EventOsResetInput();
        PropContextSet(m_prop);
        DISABLED_QvUiStartBody::TearDown();
    }
    // A frame given the screen form: its design size.
    FormPair ScreenFormSize() {
        unsigned frame = FrameCreate(0, 0, 0, FrameDefProc, nullptr, L"FormProbe");
        FrameApplyForm(frame, L"SCREEN");
        FormPair size = FormGetDefSize(FrameGetRecord(frame));
        FrameDestroy(frame);
        return size;
    }

    TempDir m_dir;
    std::unique_ptr<EventTestContext> m_context;
    TestStringArchive m_strings;
};

TEST_F(DISABLED_QvUiStartData, StartsTheInterfaceAndShutsItDown) {
    unsigned fov = PrefGetValue(PREF_VALUE_CAMERA_FOV);
    unsigned speed = PrefGetValue(PREF_VALUE_CAMERA_ROTATION_SPEED);
    PrefSetValue(PREF_VALUE_CAMERA_FOV, 60);
    PrefSetValue(PREF_VALUE_CAMERA_ROTATION_SPEED, 40);
    int scale = PrefGetEnum(PREF_ENUM_UI_SCALE);
    PrefSetEnum(PREF_ENUM_UI_SCALE, 1);
    MainCliStartRecord record = {};
    record.volMaster = 50;
    record.volMusic = 25;
    record.volUi = 100;
    record.soundQuality = 7;   // beyond the last level
    record.soundEax = 1;
    record.soundGlobalFocus = 1;
    record.shadowQuality = 3;
    record.reflections = 2;
    record.textureLod = 2;
    record.postProcess = 1;
    TestLogLines log;
    ASSERT_TRUE(Start(TestUiDataOptions(), record));
    PrefSetValue(PREF_VALUE_CAMERA_FOV, fov);
    PrefSetValue(PREF_VALUE_CAMERA_ROTATION_SPEED, speed);
    PrefSetEnum(PREF_ENUM_UI_SCALE, scale);

    // The UI scale: step 1, whose body font is 18 pixels to step 0's 14.
    EXPECT_EQ(1, FrameGetFontScaleStep());
    EXPECT_FLOAT_EQ(18.0f / 14.0f, FrameGetFontScale());
    EXPECT_TRUE(FrameIsInterfaceShown());
    EXPECT_TRUE(ManagerSelectionEnabled());

    // Fonts and styles: style 9 is "BannerSub" on font 6 in (235, 215, 160).
    FrameTextStyle banner = FrameTextStyleGet(9);
    EXPECT_EQ(6u, banner.fontIndex);
    EXPECT_EQ(16u, banner.effects);
    EXPECT_EQ(0xFFEBD7A0u, banner.color);
    EXPECT_EQ(7, FrameTextFindFontTag(L"header1"));
    EXPECT_EQ(0xFF0F0F0Fu, FrameTextStyleGet(12).color);
    HGrFont font = nullptr;
    float height = 0;
    FrameFontGet(0, &font, &height, nullptr);
    ASSERT_NE(nullptr, font);
    EXPECT_GT(height, 0.0f);
    float width = 0;
    GrFontMeasureText(font, L"AB", 2, 1e9f, height, 0, nullptr, &width);
    EXPECT_GT(width, 0.0f);
    HandleClose(font);
    EXPECT_FALSE(log.Saw(L"Failed to load font range"));

    unsigned keys[CONST_KEY_CODES] = {};
    FrameGetKeyRemapTable(CONST_KEY_CODES, keys);
    EXPECT_EQ(0, memcmp(keys, ConstKeyGetDefaultBindings(), sizeof(keys)));
    FormPair screen = ScreenFormSize();
    EXPECT_EQ(1024, screen.x);
    EXPECT_EQ(768, screen.y);

    // The record's preferences.
    EXPECT_NEAR(60.0f * 3.1415927f / 180.0f, GmCamGetFov(), 1e-5f);
    EXPECT_FLOAT_EQ(0.4f, GmCamGetRotationSpeed());
    EXPECT_EQ(3u, AgentViewGetPref(AGENT_VIEW_PREF_SHADOW));
    EXPECT_EQ(2u, MapGetPref(MAP_PREF_REFLECTIONS));
    EXPECT_FLOAT_EQ(0.5f, SoundGetMasterVolume());
    EXPECT_NEAR(0.25f, SoundGetVolume(3), 1e-3f);
    EXPECT_NEAR(1.0f, SoundGetVolume(2), 1e-3f);
    EXPECT_EQ(4, SoundGetQuality());
    EXPECT_TRUE(SoundGetEaxEnabled());
    EXPECT_TRUE(SoundGetPlayInBackground());
    EXPECT_FALSE(SoundGetHardwareEnabled());
    EXPECT_TRUE(PostProcIsEnabled());    // asked for by the record; Wine's device supports it
    for (unsigned mode : {GR_MODE_WINDOWED, GR_MODE_FULLSCREEN})
        EXPECT_EQ(2u, GrDeviceGetModeMetric(nullptr, mode, GR_METRIC_QUALITY_LOW));
    EXPECT_EQ(GrDeviceGetWindow(nullptr), SoundGetWindow());
    EXPECT_NE(nullptr, SoundGetWindow());
    EXPECT_FALSE(log.Saw(L"cannot be loaded"));
    EXPECT_FALSE(log.Saw(L"Failed to load form file"));

    // The options dialog's values may be anything: the speed keeps its floor.
    for (float speed : {0.0f, -1.0f, NAN}) {
        GmCamSetRotationSpeed(speed);
        EXPECT_FLOAT_EQ(0.001f, GmCamGetRotationSpeed());
    }

    UiShutdown();
    EXPECT_EQ(nullptr, SoundGetWindow());
    EXPECT_FALSE(FrameIsInitialized());
}

// Also a start without the interface (noui): hidden, and no selection.
TEST_F(DISABLED_QvUiStartData, MissingFormAndGlyphPagesAreLogged) {
    ParamSetFlag(PARAM_FLAG_NOUI, 1);
    TestUiDataOptions options;
    options.form = false;
    options.fonts = false;
    MainCliStartRecord record = {};
    TestLogLines log;
    {
        AssertCapture asserts;
        ASSERT_TRUE(Start(options, record));
        HGrFont font = nullptr;
        float height = 0;
        FrameFontGet(0, &font, &height, nullptr);
        ASSERT_NE(nullptr, font);
        float width = -1;
        GrFontMeasureText(font, L"AB", 2, 1e9f, height, 0, nullptr, &width);
        HandleClose(font);
        EXPECT_EQ(0u, asserts.count());
    }
    EXPECT_TRUE(log.Saw(L"Failed to load form file"));
    EXPECT_TRUE(log.Saw(L"Failed to load font range"));
    EXPECT_EQ(0, ScreenFormSize().x);
    EXPECT_FALSE(FrameIsInterfaceShown());
    EXPECT_FALSE(ManagerSelectionEnabled());
    UiShutdown();
    ParamSetFlag(PARAM_FLAG_NOUI, 0);
    AgentViewSelectionEnable();
}

CHILD_SCENARIO(QvUiStartRun) {
    (void)argc;
    (void)argv;
    ChildDismissCrashDialog();
    ParamSetFlag(PARAM_FLAG_PREFRESETLOCAL, 1);
    UrlSetLanguage(0);   // as start-up does: the alerts' links need it
    PrefInitialize();
    return ChildRunDisabledSuites("DISABLED_QvUiStartBody.*:DISABLED_QvUiStartData.*");
}

TEST(QvUiStart, ModesFallBacksDriverCheckAndFrameRate) {
    ExpectChildSuitesPassed("QvUiStartRun", "[  PASSED  ] 9 tests");
}
