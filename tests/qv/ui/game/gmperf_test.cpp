// The performance overlay and the colour flash on the real game view.  With
// the "perf" switch the view gets the overlay (code 7): its line of frame,
// traffic and server figures comes once a second, and each render feeds
// the sound graph with the sound statistics (the mute device plays a
// looping sound); the graph and the timer live from the first overlay to
// the last.  Without the switch there is no overlay, graph or timer.  The
// flash (message 0x1000001F) covers the view in its colour on content
// layer 8, starts at half opacity and is gone after a quarter second.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/param.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framerect.h"
#include "engine/gr/grperfgraph.h"
#include "engine/map/map.h"
#include "engine/sound/snddev.h"
#include "engine/sound/sndint.h"
#include "engine/sound/sound.h"
#include "net/gamelib/gcapi.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmperf.h"
#include "qv/ui/game/gmview.h"
#include "qv/ui/game/gmwindows.h"
#include "support/screentest.h"
#include "tests/engine/sound/sndfixture.h"

namespace {

class QvUiGamePerf : public ScreenTest {
protected:
    QvUiGamePerf() { m_stringsPerFile = 2048; }

    void SetUp() override {
        ScreenTest::SetUp();
        if (HasFatalFailure())
            return;
        std::vector<std::wstring> strings(m_stringsPerFile);
        strings[GM_PERF_TEXT_FIGURES] = L"%num1% ms %num2% fps %num3% B/s";
        strings[GM_PERF_TEXT_SERVER] = L"%str1% %str2%";
        SetStrings(0, strings);
        PrefInitialize();
        // The view steps the world of a map.
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
    }
    void TearDown() override {
        if (m_view && FrameIsValid(m_view))
            FrameDestroy(m_view);
        Step();
        ParamSetFlag(PARAM_FLAG_PERF, 0);
        GcSetServerTimeScale(0.0f);
        MapClose();
        ScreenTest::TearDown();
    }

    // The game view over the whole window, as the Game frame creates it.
    void MakeView() {
        m_view = Create("gameview", GmViewProc, {0, 0, (float)WIDTH, (float)HEIGHT});
        ASSERT_NE(0u, m_view);
        Step();
    }
    static const GrPerfGraph* Graph() {
        HGrPerfGraph graph = GmPerfGetGraph();
        return graph ? static_cast<const GrPerfGraph*>(HandleGetObject(graph, HandleKey("grpg"))) : nullptr;
    }

    unsigned m_view = 0;
};

bool GmPerfIsWhite(uint32_t p) {
    return (p >> 16 & 0xFF) > 180 && (p >> 8 & 0xFF) > 180 && (p & 0xFF) > 180;
}

}  // namespace

TEST_F(QvUiGamePerf, WithoutTheSwitchThereIsNoOverlay) {
    MakeView();
    EXPECT_EQ(0u, FrameGetChild(m_view, GM_VIEW_CODE_PERF));
    EXPECT_EQ(nullptr, GmPerfGetGraph());
}

// The overlay's line (server load 0.1234 shown as "12.34%"), the graph
// "Sounds" with its five series and the sound statistics of a looping
// sound on the mute device; the picture shows the line in white.
TEST_F(QvUiGamePerf, OverlayShowsTheFiguresAndFeedsTheSoundGraph) {
    SoundSetDevicePref(SOUND_DEVICE_MUTE);
    SoundInitialize(1);
    ASSERT_EQ(MuteDevGet(), SoundGetDevice());
    TempDir dir;
    const std::wstring path = dir.file(L"loop.mp3");
    {
        const std::vector<uint8_t> mp3 = SndReadFixture(L"c16j40.mp3");
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        DWORD written = 0;
        WriteFile(file, mp3.data(), (DWORD)mp3.size(), &written, nullptr);
        CloseHandle(file);
    }
    HSound sound = SoundPlay(path.c_str(), 1 | SND_FLAG_LOOPING);
    ASSERT_NE(nullptr, sound);

    ParamSetFlag(PARAM_FLAG_PERF, 1);
    GcSetServerTimeScale(0.1234f);
    MakeView();
    const unsigned perf = FrameGetChild(m_view, GM_VIEW_CODE_PERF);
    ASSERT_NE(0u, perf);
    // The test archive has no forms: the overlay goes where the view's form
    // would put it.
    const FramePointF at = {20, 700};
    const FrameSizeF size = {600, 40};
    FrameSetPlacementEx(perf, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);

    ASSERT_TRUE(StepUntil([&] { return GmPerfGetDisplayText(perf) != nullptr; }, 120, 16));
    const std::wstring line = GmPerfGetDisplayText(perf);
    EXPECT_NE(std::wstring::npos, line.find(L" SrvCpu 12.34%")) << std::string(line.begin(), line.end());
    EXPECT_NE(std::wstring::npos, line.find(L" fps ")) << "the figures come first";

    const GrPerfGraph* graph = Graph();
    ASSERT_NE(nullptr, graph);
    EXPECT_STREQ(L"Sounds", graph->m_title);
    const wchar_t* names[GM_PERF_GRAPH_SERIES] = {L"Sounds", L"Streams", L"Scripts", L"Memory", L"Cache Misses"};
    const unsigned colours[GM_PERF_GRAPH_SERIES] = {0xFF00FF00u, 0xFFFFFF40u, 0xFF8080FFu, 0xFFFF0000u, 0xFFFF00FFu};
    ASSERT_EQ((unsigned)GM_PERF_GRAPH_SERIES, graph->m_seriesNames.Count());
    for (unsigned i = 0; i < GM_PERF_GRAPH_SERIES; ++i) {
        EXPECT_STREQ(names[i], graph->m_seriesNames[i]) << i;
        EXPECT_EQ(colours[i], graph->m_seriesColors[i]) << i;
    }
    EXPECT_EQ(0.0f, graph->m_range[0]);
    EXPECT_EQ(100.0f, graph->m_range[1]);
    // The render after the sound system's update carries its statistics.
    ASSERT_TRUE(StepUntil(
        [&] {
            SoundUpdate();
            return graph->m_values.Count() == GM_PERF_GRAPH_SERIES &&
                   graph->m_values[0] + graph->m_values[1] >= 1.0f;
        },
        120, 16));
    const float memory = (float)SoundGetStat(SOUND_STAT_CACHE_BYTES) / (1024.0f * 1024.0f);
    Step();
    EXPECT_NEAR(memory, graph->m_values[3], 0.01f) << "memory in units of 2^20 bytes";

    const std::vector<uint32_t> screen = Screen();
    EXPECT_TRUE(SaveScreen(screen, "perf_overlay.bmp"));
    unsigned white = 0;
    for (float y = 702; y < 738; y += 2)
        for (float x = 22; x < 400; x += 2)
            white += GmPerfIsWhite(PixelAt(screen, x, y)) ? 1 : 0;
    EXPECT_GT(white, 20u) << "the line is drawn in white";
    EXPECT_FALSE(GmPerfIsWhite(PixelAt(screen, 800, 400))) << "nothing over the rest of the view";

    // A second overlay shares the graph; the graph goes with the last one.
    const unsigned second = Create("perf2", GmPerfProc, {20, 600, 620, 640}, 0, nullptr, m_view, 300);
    ASSERT_NE(0u, second);
    EXPECT_EQ(graph, Graph());
    FrameDestroy(perf);
    Step();
    EXPECT_EQ(graph, Graph());
    ASSERT_TRUE(StepUntil([&] { return GmPerfGetDisplayText(second) != nullptr; }, 120, 16))
        << "the timer runs on for the remaining overlay";
    FrameDestroy(second);
    Step();
    EXPECT_EQ(nullptr, GmPerfGetGraph());

    HandleClose(sound);
    SoundShutdown();
    SoundSetDevicePref(SOUND_DEVICE_DEFAULT);
}

// A flash in its colour over the whole view on content layer 8, half
// opaque at first and destroyed after a quarter second; a second flash
// while the first fades takes its place.
TEST_F(QvUiGamePerf, ColourFlashFadesOutInAQuarterSecond) {
    MakeView();
    FrameBroadcastMessage(GM_VIEW_UI_FLASH, 0xFFFF0000u, 1);
    const unsigned flash = FrameGetChild(m_view, GM_VIEW_CODE_FLASH);
    ASSERT_NE(0u, flash);
    EXPECT_NEAR(0.5f, FrameGetOpacity(flash), 0.01f);
    Step(16);
    const std::vector<uint32_t> screen = Screen();
    const uint32_t p = PixelAt(screen, WIDTH / 2, HEIGHT / 2);
    EXPECT_GT((int)(p >> 16 & 0xFF), (int)(p >> 8 & 0xFF) + 40) << "red over the view: " << std::hex << p;

    FrameBroadcastMessage(GM_VIEW_UI_FLASH, 0xFF00FF00u, 1);
    const unsigned again = FrameGetChild(m_view, GM_VIEW_CODE_FLASH);
    ASSERT_NE(0u, again);
    EXPECT_FALSE(FrameIsValid(flash)) << "one flash at a time";
    for (unsigned i = 0; i < 20; ++i)
        Step(16);
    EXPECT_EQ(0u, FrameGetChild(m_view, GM_VIEW_CODE_FLASH)) << "gone after 0.25 s";
}
