// Shared page frames on the game window: the status icon's latency image
// from the client API's latency history (249, 250 and 750 ms, and none),
// its download picture while the download manager is busy, never while
// the display is off; the tip's size texts;
// the clock by ClockMode, following a change at once, and its time of day
// in every time format; the page buttons' captions and styles, the logo's
// click and broadcast and the art of the logo and the top bar; the
// smoothing step.  Every art file is a fixture of its own colour.
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/os/win32/ostime.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/rtltime.h"
#include "base/compress/cmpapi.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/frametip.h"
#include "base/services/netaddr.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framemsg.h"
#include "engine/text/text.h"
#include "net/filecli/fcapi.h"
#include "net/gamelib/gcapi.h"
#include "qv/const/consttime.h"
#include "qv/download/dnapi.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/uipage.h"
#include "support/testbmp.h"
#include "support/screentest.h"
#include "support/testfilesrv.h"
#include "tests/base/os/win32/exe/faketime.h"
#include "tests/net/filecli/fcsrvfixture.h"
#include "tests/engine/gr/grtextest.h"

namespace {

struct PageArt {
    unsigned id, w, h, cw;
    uint32_t colour;    // of cell 0; cell i adds 0x30 * i to the red channel
};

const PageArt ARTS[] = {
    {UI_DNSTAT_ART_LATENCY, 64, 16, 16, 0xFF2060A0u},
    {UI_DNSTAT_ART_DOWNLOAD, 16, 16, 16, 0xFF40C040u},
    {UI_PAGE_ART_LOGO, 512, 128, 512, 0xFFA04080u},
    {UI_PAGE_ART_TOPBAR, 256, 8, 256, 0xFF8080F0u},
};

uint32_t CellColour(const PageArt& art, unsigned cell) {
    return art.colour + (0x300000u * cell);
}

uint32_t Colour(unsigned id, unsigned cell = 0) {
    for (const PageArt& art : ARTS)
        if (art.id == id)
            return CellColour(art, cell);
    ADD_FAILURE() << "no fixture for art " << id;
    return 0;
}

// The strings the frames show, by id.
const struct {
    unsigned id;
    const wchar_t* text;
} STRINGS[] = {
    {2, L"|"},
    {8, L"%str1%"},
    {24, L"Cancel"},
    {27, L"Back"},
    {28, L"Next"},
    {1632, L"AM"},
    {1633, L"PM"},
    {1634, L"%str1%:%str2% %str3%"},
    {33141, L"Logo"},
    {37736, L"Checkout"},
    {40542, L"Warning"},
    {47336, L"%num1% KB"},
    {47337, L"%num1%.%num2% MB"},
    {47338, L"Server %str1%"},
    {47339, L"Ping %num1% (%num2%)"},
    {47357, L"%num1% fps"},
    {100275, L"%str1%:%str2%"},
};

// Broadcasts of the logo, and the labels buttons draw.
unsigned s_logoBuilt;
std::wstring s_label;

int ListenProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == UI_MSG_PAGE_LOGO_BUILT)
        ++s_logoBuilt;
    return FrameDefProc(hdr, param1, param2);
}

int LabelProbeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == CTL_BTN_MSG_DRAW_LABEL && param1)
        if (const wchar_t* text = reinterpret_cast<const FrameTextRecord*>(param1)->text)
            s_label = text;
    return FrameDefProc(hdr, param1, param2);
}

void OnDecoded(void* param, const wchar_t* text) {
    *static_cast<std::wstring*>(param) = text ? text : L"";
}

}  // namespace

// For shared pictures of the game's controls: the status icon's, the
// logo's and the top bar's fixture art written into the default archive,
// and the colour of an art file's cell.
bool UiPageTestWriteArt() {
    for (const PageArt& art : ARTS)
        if (!TestWriteArt(art.id, art.w, art.h, [&](unsigned x, unsigned) { return CellColour(art, x / art.cw); }))
            return false;
    return true;
}

uint32_t UiPageTestArtColour(unsigned id, unsigned cell) {
    return Colour(id, cell);
}

namespace {

class QvUiPage : public ScreenTest {
protected:
    QvUiPage() { m_stringsPerFile = 100300; }
    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        PrefInitialize();   // the clock reads ClockMode; the store's defaults (once per process)
        ASSERT_TRUE(UiPageTestWriteArt());
        std::vector<std::wstring> strings(m_stringsPerFile);
        for (auto& s : STRINGS)
            strings[s.id] = s.text;
        SetStrings(0, strings);
        GcApiLatencyClear();
        UiDnStatEnable(true);
        // The download manager as the client runs it before the game
        // (earlier tests in the process may have left it otherwise).
        DownloadEnable(true);
        DownloadSetBatchMode(false);
        DownloadSetGameState(0);
        m_clockMode = PrefGetValue(PREF_VALUE_CLOCK_MODE);
        MouseMove(1000, 10);
    }
    void TearDown() override {
        PrefSetValue(PREF_VALUE_CLOCK_MODE, m_clockMode);
        MissionCliGetContext()->serverTimeOffset = 0;
        GcApiLatencyClear();
        UiDnStatEnable(true);
        DownloadCancelAll();
        DownloadTrackReset();
        FileCliReleaseContext();
        ScreenTest::TearDown();
    }
    std::wstring Decode(const wchar_t* coded) {
        std::wstring text = L"?";
        TextDecodeAsync(coded, OnDecoded, &text);
        // Decoded in the background: many frames on a busy machine.
        StepUntil([&] { return text != L"?"; });
        TextCancelDecode(OnDecoded, &text);
        return text;
    }
    // Steps until the pixel at (x, y) shows the colour.
    bool Shows(float x, float y, uint32_t colour) {
        return StepUntil([&] { return TestColourNear(PixelAt(Screen(), x, y), colour, 12); }, 30);
    }
    unsigned m_clockMode = 0;
};

}  // namespace

// A status icon, a clock, the logo, the top bar and the page buttons on
// the dialog, for a shared picture of the game's controls.
void UiPageTestBuildFrames(unsigned parent, float x, float y) {
    auto place = [&](FRAMEPROC proc, unsigned childId, float x0, float y0, float w, float h) {
        unsigned frame = FrameCreate(parent, 0, childId, proc, nullptr, nullptr);
        FramePointF pos = {x0, y0};
        FrameSizeF size = {w, h};
        FrameSetPlacement(frame, &pos, &size);
        return frame;
    };
    place(UiPageTopBarProc, 9101, x, y + 200, 512, 8);
    place(UiPageLogoProc, 9102, x, y + 64, 512, 128);
    place(UiDnStatProc, 9103, x, y + 24, 16, 16);
    place(UiClockProc, 9104, x + 40, y + 20, 120, 24);
    place(UiPageBtnPrevProc, 9105, x + 180, y + 16, 100, 32);
    place(UiPageBtnNextProc, 9106, x + 300, y + 16, 100, 32);
}

TEST_F(QvUiPage, LatencyImageFollowsTheClientApisHistory) {
    struct {
        std::vector<unsigned> samples;     // oldest first
        unsigned latencyClass;
    } cases[] = {
        {{249}, 0},
        {{250}, 1},
        {{900, 749}, 1},     // by the current sample, not the average
        {{750}, 2},
        {{}, UI_DNSTAT_LATENCY_NONE},
    };
    // The download picture would cover the image: the display is off.
    UiDnStatEnable(false);
    unsigned icon = Create("icon", UiDnStatProc, {100, 100, 116, 116});
    Step();
    FrameRectF r = RectOf(icon);
    EXPECT_NEAR(r.x1 - r.x0, 16.0f, 0.01f);
    for (auto& k : cases) {
        GcApiLatencyClear();
        for (unsigned ms : k.samples)
            GcApiLatencyAdd(ms);
        // The latency is read once a second.
        EXPECT_TRUE(StepUntil([&] { return UiDnStatGetLatencyClass(icon) == k.latencyClass; }, 10, 300))
            << k.latencyClass;
        const uint32_t expected = k.latencyClass < UI_DNSTAT_LATENCY_NONE
                                      ? Colour(UI_DNSTAT_ART_LATENCY, k.latencyClass)
                                      : CLEAR;
        EXPECT_TRUE(Shows(108, 108, expected)) << "image " << k.latencyClass;
    }
}

// The tip, as the mouse on the icon opens it: frame rate, both latencies
// and the game server's address, each after two line breaks.
TEST_F(QvUiPage, TipShowsLatencyAndGameServer) {
    UiDnStatEnable(false);
    GcApiLatencyAdd(300);
    GcApiLatencyAdd(100);
    NetAddr server = {};
    ASSERT_TRUE(NetAddrParse(&server, L"127.0.0.9:6112", 0));
    memcpy(MissionCliGetContext()->join.ticket, &server, sizeof(server));
    unsigned icon = Create("icon", UiDnStatProc, {100, 100, 116, 116});
    Step();
    // The pointer rests on the icon until the tip has opened.
    unsigned tipText = 0;
    MouseMove(108, 108);
    StepUntil([&] {
        const unsigned tip = FrameGetChild(0, FRAME_TIP_CHILD_ID);
        tipText = tip ? FrameGetChild(tip, 0) : 0;
        return tipText != 0;
    }, 30);
    ASSERT_NE(tipText, 0u);
    TArray<wchar_t> coded;
    CtlTextMlGetCodedText(tipText, &coded);
    ASSERT_NE(coded.Count(), 0u);
    const std::wstring text = Decode(coded.Ptr());
    memset(MissionCliGetContext()->join.ticket, 0, sizeof(server));
    MouseMove(1000, 10);
    const size_t fps = text.find(L" fps||Ping 100 (200)||Server 127.0.0.9");
    EXPECT_NE(fps, std::wstring::npos) << std::string(text.begin(), text.end());
    EXPECT_EQ(text.substr(fps + 6 + 14 + 2 + 16), L"");
    (void)icon;
}

// Without a file server the download manager's requests stay pending, so
// it is busy from the first request on.
TEST_F(QvUiPage, DownloadPictureWhileBusyNeverWhileTheDisplayIsOff) {
    UiDnStatEnable(false);
    unsigned icon = Create("icon", UiDnStatProc, {100, 100, 116, 116});
    uint32_t base = 0x3000;
    ASSERT_NE(DownloadRequestFiles(1, &base, DOWNLOAD_FLAG_CANCELABLE), 0u);
    ASSERT_TRUE(DownloadIsBusy());
    for (int i = 0; i < 5; ++i) {
        Step(100);
        EXPECT_FALSE(UiDnStatIsDownloadShown(icon));
    }

    UiDnStatEnable(true);
    Step();
    EXPECT_TRUE(UiDnStatIsDownloadShown(icon));
    EXPECT_TRUE(Shows(108, 108, Colour(UI_DNSTAT_ART_DOWNLOAD)));
    // Still pending after three seconds: still shown.
    for (int i = 0; i < 4; ++i)
        Step(1000);
    EXPECT_TRUE(UiDnStatIsDownloadShown(icon));

    // Turning the display off hides it at the next tick.
    UiDnStatEnable(false);
    Step();
    EXPECT_FALSE(UiDnStatIsDownloadShown(icon));
    EXPECT_TRUE(Shows(108, 108, CLEAR));
}

TEST_F(QvUiPage, ProgressTextsInKilobytesAndMegabytes) {
    struct {
        uint32_t bytes;
        const wchar_t* text;
    } cases[] = {
        {1023, L"0 KB"}, {1024, L"1 KB"}, {1023999, L"999 KB"}, {1024000, L"1.0 MB"}, {1536000, L"1.5 MB"},
        {0xFFFFFFFFu, L"4,194.3 MB"},
    };
    for (auto& k : cases)
        EXPECT_EQ(Decode(UiDnStatEncodeProgress(k.bytes)), k.text) << k.bytes;
    EXPECT_EQ(UiDnStatEncodeProgress(0), nullptr);
}

TEST_F(QvUiPage, TimeOfDayInEveryFormat) {
    // 2026-03-01 in UTC; hours and minutes added.
    const uint64_t day = 134168832000000000ull;
    auto at = [&](unsigned h, unsigned m) { return day + (h * 3600ull + m * 60ull) * 10000000ull; };
    struct {
        unsigned h, m, flags;
        const wchar_t* text;
    } cases[] = {
        {12, 0, CONST_TIME_AMPM, L"12:00 PM"},
        {0, 0, CONST_TIME_AMPM, L"12:00 AM"},
        {9, 5, CONST_TIME_AMPM, L"9:05 AM"},
        {21, 30, CONST_TIME_AMPM | CONST_TIME_LEADING_ZERO, L"09:30 PM"},
        {21, 30, 0, L"9:30"},
        {13, 5, CONST_TIME_24H, L"13:05"},
        {0, 7, CONST_TIME_24H, L"0:07"},
        {9, 5, CONST_TIME_24H | CONST_TIME_LEADING_ZERO, L"09:05"},
    };
    for (auto& k : cases)
        EXPECT_EQ(Decode(ConstTimeFormatClockTime(at(k.h, k.m), k.flags | CONST_TIME_UTC)), k.text)
            << k.h << ":" << k.m << " flags " << k.flags;

    // Local time unless asked for UTC.
    OsTimeDesc local;
    OsFileTimeToLocalDesc(at(13, 5), &local);
    wchar_t expected[16];
    swprintf(expected, 16, L"%u:%02u", local.hour, local.minute);
    EXPECT_EQ(Decode(ConstTimeFormatClockTime(at(13, 5), CONST_TIME_24H)), expected);

    // Both forms at once is the caller's mistake: 24-hour time.
    AssertCapture capture;
    EXPECT_EQ(Decode(ConstTimeFormatClockTime(at(13, 5), CONST_TIME_24H | CONST_TIME_AMPM | CONST_TIME_UTC)),
              L"13:05");
    EXPECT_TRUE(capture.saw("!showAmPm || !use24"));
}

TEST_F(QvUiPage, ClockFollowsItsModeAtOnce) {
    PrefSetValue(PREF_VALUE_CLOCK_MODE, 0);
    unsigned clock = Create("clock", UiClockProc, {100, 100, 300, 124});
    unsigned text = FrameGetChild(clock, UI_CLOCK_CHILD_TEXT);
    ASSERT_NE(text, 0u);
    Step(1100);
    Step();
    EXPECT_FALSE(FrameIsShown(text));

    auto expect = [&](uint64_t time, bool utc) {
        OsTimeDesc desc;
        if (utc)
            OsFileTimeToDesc(time, &desc);
        else
            OsFileTimeToLocalDesc(time, &desc);
        return desc;
    };
    auto shows = [&](const OsTimeDesc& desc) {
        std::wstring shown = TextOf(text);
        const size_t colon = shown.find(L':');
        if (colon == std::wstring::npos)
            return false;
        // The hour in whichever form the machine's format asks for.
        unsigned hour = (unsigned)wcstoul(shown.c_str(), nullptr, 10);
        unsigned minute = (unsigned)wcstoul(shown.c_str() + colon + 1, nullptr, 10);
        return minute == desc.minute && (hour == desc.hour || hour == (desc.hour % 12 ? desc.hour % 12 : 12));
    };

    // Mode 1 shows the local time within a few frames, well before the
    // second is up.
    PrefSetValue(PREF_VALUE_CLOCK_MODE, UI_CLOCK_MODE_LOCAL);
    Step();
    Step();
    EXPECT_TRUE(FrameIsShown(text));
    EXPECT_TRUE(StepUntil([&] { return shows(expect(TimeGetFileTime(), false)); }, 20));

    // Mode 2: the game server's time, as UTC.
    MissionCliGetContext()->serverTimeOffset = 95 * 60 * 10000000ll;
    PrefSetValue(PREF_VALUE_CLOCK_MODE, UI_CLOCK_MODE_SERVER);
    EXPECT_TRUE(StepUntil([&] { return shows(expect(MissionCliGetServerTime(), true)); }, 20));

    PrefSetValue(PREF_VALUE_CLOCK_MODE, 0);
    Step();
    Step();
    EXPECT_FALSE(FrameIsShown(text));
}

TEST_F(QvUiPage, PageButtonsWarningLogoAndTopBar) {
    struct {
        const char* name;
        FRAMEPROC proc;
        unsigned styles;
        const wchar_t* caption;
    } cases[] = {
        {"cancel", UiPageBtnCancelProc, CTL_BTN_STYLE_CANCEL | CTL_BTN_STYLE_NO_BOX, L"Cancel"},
        {"next", UiPageBtnNextProc, CTL_BTN_STYLE_DEFAULT | CTL_BTN_STYLE_NO_BOX, L"Next"},
        {"prev", UiPageBtnPrevProc, CTL_BTN_STYLE_CANCEL | CTL_BTN_STYLE_NO_BOX, L"Back"},
        {"checkout", UiPageBtnCheckoutProc, CTL_BTN_STYLE_DEFAULT | CTL_BTN_STYLE_NO_BOX, L"Checkout"},
    };
    for (auto& k : cases) {
        unsigned b = Create(k.name, k.proc, {100, 600, 300, 640});
        FramePushClass(b, LabelProbeProc, 0);
        EXPECT_EQ(FrameTestStyles(b, k.styles), k.styles) << k.name;
        s_label.clear();
        FrameInvalidate(b);
        EXPECT_TRUE(StepUntil([&] { return s_label == k.caption; }, 20)) << k.name;
        FrameDestroy(b);
    }
    // A caption of the form's own stays.
    unsigned own = Create("own", UiPageBtnNextProc, {100, 600, 300, 640}, 0, (void*)TextEncodeId(24));
    FramePushClass(own, LabelProbeProc, 0);
    s_label.clear();
    EXPECT_TRUE(StepUntil([&] { return s_label == L"Cancel"; }, 20));
    FrameDestroy(own);

    unsigned warning = Create("warning", UiPageWarningProc, {100, 550, 300, 570});
    EXPECT_TRUE(StepUntil([&] { return TextOf(warning) == L"Warning"; }, 20));

    // The logo: its art, a broadcast as it builds, notification 6 on a
    // left press only.
    unsigned listener = Create("listener", ListenProc, {0, 0, 1, 1});
    FrameRegisterMessage(listener, UI_MSG_PAGE_LOGO_BUILT);
    s_logoBuilt = 0;
    unsigned logo = Create("logo", UiPageLogoProc, {100, 300, 612, 428});
    unsigned topBar = Create("topbar", UiPageTopBarProc, {100, 450, 356, 458});
    EXPECT_TRUE(Shows(110, 310, Colour(UI_PAGE_ART_LOGO)));
    EXPECT_TRUE(Shows(300, 454, Colour(UI_PAGE_ART_TOPBAR)));
    EXPECT_GE(s_logoBuilt, 1u);
    EXPECT_EQ(TextOf(FrameGetChild(logo, UI_PAGE_LOGO_CHILD_TEXT)), L"Logo");
    Trace();
    MouseDown(1, 150, 320);
    MouseUp(1, 150, 320);
    EXPECT_EQ(Trace(), "");
    Click(150, 320);
    EXPECT_EQ(Trace(), "logo:6:0:0");
    (void)topBar;
}

TEST(QvUiSmoothDamp, StepIsCriticallyDamped) {
    // omega 2, x 1, k = 1 / (1 + 1 + 1/2 + 1/6) = 0.375.
    UiSmoothDamp damp = {1.0f, {1, 0, -2}, {0, 0, 0}, {0, 0, 0}};
    UiSmoothDampStep(&damp, 0.5f);
    const float current[3] = {0.75f, 0, -1.5f}, velocity[3] = {-0.75f, 0, 1.5f};
    for (unsigned i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(damp.current[i], current[i]) << i;
        EXPECT_FLOAT_EQ(damp.velocity[i], velocity[i]) << i;
    }
    // From rest it closes in without passing the target.
    UiSmoothDamp walk = {0.25f, {10, 10, 10}, {4, 4, 4}, {0, 0, 0}};
    for (int i = 0; i < 200; ++i) {
        UiSmoothDampStep(&walk, 1.0f / 60);
        ASSERT_GE(walk.current[0], 4.0f) << i;
    }
    EXPECT_NEAR(walk.current[0], 4.0f, 1e-3f);
}

TEST_F(QvUiPage, ScreenshotOfStatusIconAndClock) {
    PrefSetValue(PREF_VALUE_CLOCK_MODE, UI_CLOCK_MODE_LOCAL);
    GcApiLatencyAdd(120);
    UiPageTestBuildFrames(m_dialog, 100, 300);
    uint32_t base = 0x3000;
    DownloadRequestFiles(1, &base, DOWNLOAD_FLAG_CANCELABLE);
    Step(1100);
    std::vector<uint32_t> screen;
    EXPECT_TRUE(StepUntil([&] {
        screen = Screen();
        return TestColourNear(PixelAt(screen, 108, 332), Colour(UI_DNSTAT_ART_DOWNLOAD), 12) &&
               TestColourNear(PixelAt(screen, 110, 400), Colour(UI_PAGE_ART_LOGO), 12);
    }, 30));
    EXPECT_TRUE(SaveScreen(screen, "ctl_page.bmp"));
}

namespace {

// The status icon over the whole file client and a test file server on
// 127.0.0.2, on a clock the test moves.
class QvUiPageServer : public QvUiPage {
protected:
    void SetUp() override {
        QvUiPage::SetUp();
        if (HasFatalFailure())
            return;
        TestFilePortPair(&m_port1, &m_port2);
        FcSrvSetPorts(m_port1, m_port2);
        for (unsigned i = 0; i < FCSRV_HOSTS; ++i)
            FcSrvSetHostName(i, L"");
    }
    void TearDown() override {
        DownloadCancelAll();
        if (m_cliStarted)
            FileCliStop();
        if (m_cliArchive)
            HandleClose(m_cliArchive);
        for (unsigned i = 0; i < FCSRV_HOSTS; ++i)
            FcSrvSetHostName(i, nullptr);
        FcSrvSetPorts(FCSRV_PORT_DEFAULT, FCSRV_PORT_ALTERNATE);
        QvUiPage::TearDown();
    }
    void Serve(TestFileServer& srv, unsigned fileId, const std::vector<uint8_t>& data) {
        std::vector<uint8_t> packed(data.size() + 64);
        unsigned bytes = (unsigned)packed.size();
        CmpCompress(packed.data(), &bytes, data.data(), (unsigned)data.size(), nullptr, 0, 0);
        packed.resize(bytes);
        uint8_t id[4] = {(uint8_t)fileId, (uint8_t)(fileId >> 8), (uint8_t)(fileId >> 16), (uint8_t)(fileId >> 24)};
        srv.AddFile(fileId, packed, (uint32_t)data.size(),
                    Crc32(Crc32(0, data.data(), (unsigned)data.size()), id, 4));
    }
    // One frame of 250 ms with the file client's timers run.
    void Frame() {
        FakeTime::Run(5);
        Step(250);
        TestSleepMs(2);
    }

    FakeTime m_time{50000};
    unsigned m_port1 = 0, m_port2 = 0;
    TempDir m_cliDir;
    HArchive m_cliArchive = nullptr;
    bool m_cliStarted = false;
};

}  // namespace

TEST_F(QvUiPageServer, DownloadPictureGoesThreeSecondsAfterTheLastChange) {
    const unsigned DEP_FILE = 0x1003;
    TestFileServer srv(2, {m_port1, m_port2});
    srv.SetInfo(7, DEP_FILE, 0x5001);
    Serve(srv, DEP_FILE, WordBytes({0, 0x4001, 0x4000, 0}));
    Serve(srv, 0x4001, Bytes(60000, 3));
    FcSrvSetHostName(0, srv.Name(false).c_str());
    unsigned error = 0;
    m_cliArchive = ArchiveOpen(m_cliDir.file(L"cli.dat").c_str(), FILE_OPEN_WRITE, &error, nullptr);
    ASSERT_NE(m_cliArchive, nullptr);
    FileCliStart(m_cliArchive, 0);
    m_cliStarted = true;

    unsigned icon = Create("icon", UiDnStatProc, {100, 100, 116, 116});
    uint32_t id = 0x4000;
    // The data waits until a frame has seen the manager busy: a file that
    // came within the first frame (an idle machine's loopback) left no
    // busy frame to count.
    srv.SetStall(true);
    ASSERT_NE(DownloadRequestFiles(1, &id, DOWNLOAD_FLAG_HIGH_PRIORITY), 0u);
    Frame();
    EXPECT_TRUE(UiDnStatIsDownloadShown(icon));
    // While the file comes the picture shows; once the manager is idle it
    // stays for three seconds after the bytes last changed.
    unsigned idleMs = 0, frames = 0;
    for (; frames < 400 && UiDnStatIsDownloadShown(icon); ++frames) {
        const bool busy = DownloadIsBusy();
        Frame();
        if (busy)
            srv.SetStall(false);
        idleMs = busy ? 0 : idleMs + 250;
    }
    EXPECT_FALSE(UiDnStatIsDownloadShown(icon));
    EXPECT_FALSE(DownloadIsBusy());
    EXPECT_GE(idleMs, 2500u);
    EXPECT_LE(idleMs, 3750u);
    EXPECT_GT(frames, idleMs / 250) << "busy for a frame at least";
    HFile file = FileOpenInArchive(m_cliArchive, 0x4000, 0, FILE_OPEN_READ, &error);
    EXPECT_NE(file, nullptr) << "the file came";
    if (file)
        HandleClose(file);
}
