// Loading screen on the real device, fed by the download tracker while the
// file client fetches a tracked set from a test file server on 127.0.0.2:
// the region picture of the map, the bar and the status line follow the
// tracker (never faster than every 100 ms, and only when the report
// changed), the game server's address appears once known, and the frame
// gives back the frame-rate cap and the tracker when it goes.  A stalled
// transfer is saved half-way as loading.bmp.  A second loading frame is
// refused.
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "base/compress/cmpapi.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/rtltime.h"
#include "base/services/netaddr.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/gr/grdev.h"
#include "net/filecli/fcapi.h"
#include "net/filecli/fcsrv.h"
#include "qv/const/constmission.h"
#include "qv/download/dnapi.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/loading/ldframe.h"
#include "support/screentest.h"
#include "support/testbmp.h"
#include "support/testfilesrv.h"
#include "tests/engine/gr/grtextest.h"
#include "tests/qv/agentview/avmaptest.h"

namespace {

const unsigned LDFRAME_MAP = 855;                   // region 24: picture 337357
const uint32_t PICTURE = 0xFF3080C0u;
const uint32_t TITLE = 0xFF602020u;
const unsigned DEP_FILE = 0x1003;
const unsigned FILES = 6;

// Noise, so the files do not shrink in transfer.
std::vector<uint8_t> Content(unsigned seed, unsigned bytes) {
    std::vector<uint8_t> v(bytes);
    uint32_t x = 0x9E3779B9u * (seed + 1);
    for (uint8_t& b : v) {
        x = x * 1664525u + 1013904223u;
        b = (uint8_t)(x >> 24);
    }
    return v;
}

std::vector<uint8_t> LdFrameWords(std::initializer_list<uint32_t> words) {
    std::vector<uint8_t> v;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i)
            v.push_back((uint8_t)(w >> (8 * i)));
    return v;
}

class QvUiLoading : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        std::vector<std::wstring> strings(700);
        strings[1] = L"";
        strings[8] = L"Server %str1%";
        strings[680] = L"Connecting";
        strings[681] = L"Downloading %num1% KB (%num2% KB/s)";
        strings[682] = L"Downloading %num1%.%num2% MB (%num3% KB/s)";
        strings[683] = L"Decompressing";
        strings[684] = L"Loading";
        strings[685] = L"Download failed";
        strings[686] = L"%num1% files left";
        SetStrings(0, strings);
        WriteArt(LdRegionPicture(ConstMissionGet(LDFRAME_MAP)->region), 64, 64, PICTURE);
        WriteArt(205453, 16, 16, TITLE);
        m_frameRate = GrDeviceGetModeMetric(nullptr, 2, GR_METRIC_FRAME_RATE_MAX);
    }
    void TearDown() override {
        if (m_frame && FrameIsValid(m_frame))
            FrameDestroy(m_frame);
        DownloadTrackReset();
        if (m_cliStarted)
            FileCliStop();
        if (m_cliArchive)
            HandleClose(m_cliArchive);
        for (unsigned i = 0; i < FCSRV_HOSTS; ++i)
            FcSrvSetHostName(i, nullptr);
        FcSrvSetPorts(FCSRV_PORT_DEFAULT, FCSRV_PORT_ALTERNATE);
        memset(MissionCliGetContext()->join.ticket, 0, sizeof(MissionCliGetContext()->join.ticket));
        ScreenTest::TearDown();
    }
    void WriteArt(unsigned id, unsigned w, unsigned h, uint32_t color) {
        std::string bmp = GrTestSolidBmp(w, h, color);
        HFile file = FileOpenDefaultArchive(id, FILE_OPEN_WRITE, nullptr);
        ASSERT_NE(file, nullptr);
        FileWrite(file, bmp.data(), (unsigned)bmp.size());
        HandleClose(file);
    }
    void Serve(TestFileServer& srv, unsigned fileId, const std::vector<uint8_t>& data) {
        std::vector<uint8_t> packed(data.size() + 64);
        unsigned bytes = (unsigned)packed.size();
        CmpCompress(packed.data(), &bytes, data.data(), (unsigned)data.size(), nullptr, 0, 0);
        packed.resize(bytes);
        uint8_t id[4] = {(uint8_t)fileId, (uint8_t)(fileId >> 8), (uint8_t)(fileId >> 16),
                         (uint8_t)(fileId >> 24)};
        srv.AddFile(fileId, packed, (uint32_t)data.size(),
                    Crc32(Crc32(0, data.data(), (unsigned)data.size()), id, 4));
    }
    // The loading frame over the whole dialog.
    unsigned Open(unsigned waiting) {
        m_param = LdFrameParam{LDFRAME_MAP, 1, waiting};
        m_frame = Create("loading", LdFrameProc, {0, 0, 1024, 768}, 0, &m_param);
        return m_frame;
    }
    // The coded text a line was last given (what the frame set, before the
    // text system decodes it).
    std::vector<wchar_t> Coded(unsigned childId) {
        TArray<wchar_t> words;
        FrameSendMessage(FrameGetChild(m_frame, childId), CTLTEXT_MSG_GET_STORED, 0, (uintptr_t)&words);
        return std::vector<wchar_t>(words.begin(), words.end());
    }
    std::wstring Line(unsigned childId) { return TextOf(FrameGetChild(m_frame, childId)); }
    unsigned Bar() { return CtlGetValueOrZero70(FrameGetChild(m_frame, LD_CHILD_PROGRESS)); }

    LdFrameParam m_param{};
    unsigned m_frame = 0;
    unsigned m_frameRate = 0;
    HArchive m_cliArchive = nullptr;
    bool m_cliStarted = false;
};

TEST_F(QvUiLoading, FollowsTheTrackerAndIsSavedHalfWay) {
    unsigned port1 = 0, port2 = 0;
    TestFilePortPair(&port1, &port2);
    FcSrvSetPorts(port1, port2);
    for (unsigned i = 0; i < FCSRV_HOSTS; ++i)
        FcSrvSetHostName(i, L"");
    TestFileServer srv(2, {port1, port2});
    srv.SetInfo(7, DEP_FILE, 0x9001);
    // A dependency table without dependencies: base id 0x4n00, file 0x4n01.
    std::vector<uint32_t> deps;
    for (unsigned n = 0; n < FILES; ++n) {
        deps.push_back(0x4001 + 0x100 * n);
        deps.push_back(0x4000 + 0x100 * n);
        deps.push_back(0);
    }
    std::vector<uint8_t> depBytes = LdFrameWords({0});
    for (uint32_t w : deps) {
        std::vector<uint8_t> b = LdFrameWords({w});
        depBytes.insert(depBytes.end(), b.begin(), b.end());
    }
    Serve(srv, DEP_FILE, depBytes);
    for (unsigned n = 0; n < FILES; ++n)
        Serve(srv, 0x4001 + 0x100 * n, Content(n, 60000));
    // Slow enough to be seen half-way: small packets, each window late.
    srv.SetPayloadBytes(512);
    srv.SetReplyDelay(30);
    FcSrvSetHostName(0, srv.Name(false).c_str());
    unsigned error = 0;
    m_cliArchive = ArchiveOpen(m_dir.file(L"cli.dat").c_str(), FILE_OPEN_WRITE, &error, nullptr);
    ASSERT_NE(m_cliArchive, nullptr);
    DownloadEnable(true);
    DownloadSetGameState(0);
    FileCliStart(m_cliArchive, 0);
    m_cliStarted = true;

    ASSERT_TRUE(Open(1));
    EXPECT_TRUE(DownloadIsLoadingScreenActive());
    EXPECT_EQ(GrDeviceGetModeMetric(nullptr, 0, GR_METRIC_FRAME_RATE_MAX), 60u);
    EXPECT_EQ(GrDeviceGetModeMetric(nullptr, 2, GR_METRIC_FRAME_RATE_MAX), 60u);
    unsigned server = FrameGetChild(m_frame, LD_CHILD_SERVER);
    ASSERT_TRUE(server);
    Step();
    EXPECT_FALSE(FrameIsShown(server));

    std::vector<uint32_t> ids;
    for (unsigned n = 0; n < FILES; ++n)
        ids.push_back(0x4000 + 0x100 * n);
    EXPECT_TRUE(DownloadRequestFiles((unsigned)ids.size(), ids.data(), DOWNLOAD_FLAG_TRACK_READY));

    // Every change of the lines, by the context's clock.
    struct Change {
        unsigned ms, bar;
        std::vector<wchar_t> status;
    };
    std::vector<Change> changes = {{TimeGetMs(), Bar(), Coded(LD_CHILD_STATUS)}};
    auto watch = [&](const std::function<bool()>& until, unsigned frames) {
        for (unsigned i = 0; i < frames && !until(); ++i) {
            Step(20);
            TestSleepMs(2);
            std::vector<wchar_t> status = Coded(LD_CHILD_STATUS);
            if (changes.back().status != status || changes.back().bar != Bar())
                changes.push_back({TimeGetMs(), Bar(), status});
        }
        return until();
    };
    // Held at the first file's share, so the bar stays part-way whatever the
    // machine's speed.
    ASSERT_TRUE(watch([&] { return Bar() > 0; }, 1500)) << "bar at " << Bar();
    srv.SetStall(true);

    // The game server becomes known: its address shows and stays.
    NetAddr addr;
    ASSERT_TRUE(NetAddrParse(&addr, L"127.0.0.9:6112", 0));
    memcpy(MissionCliGetContext()->join.ticket, &addr, sizeof(addr));
    watch([&] { return false; }, 15);
    EXPECT_TRUE(FrameIsShown(server));
    EXPECT_EQ(TextOf(server), L"Server 127.0.0.9:6112");
    EXPECT_LT(Bar(), 100u);
    EXPECT_NE(Line(LD_CHILD_STATUS), L"Loading");
    EXPECT_NE(Line(LD_CHILD_STATUS), L"Connecting");

    // The region picture loads over the next frames.
    std::vector<uint32_t> screen;
    EXPECT_TRUE(StepUntil(
        [&] {
            screen = Screen();
            return TestColourNear(PixelAt(screen, 512, 300), PICTURE, 40);
        },
        100))
        << std::hex << PixelAt(screen, 512, 300);
    // The bar hangs below the top edge, filled on its left (the bar's own
    // look without a skin), empty on its right.
    float percent = (float)Bar();
    auto barX = [](float p) { return 102.4f + 8.192f * p; };
    EXPECT_TRUE(TestColourNear(PixelAt(screen, barX(percent - 5), 744), 0xFFFF00FFu, 40)) << percent;
    if (percent < 95) {
        EXPECT_TRUE(TestColourNear(PixelAt(screen, barX(percent + 5), 744), 0xFF800080u, 40)) << percent;
    }
    EXPECT_TRUE(SaveScreen(screen, "loading.bmp"));

    srv.SetStall(false);
    ASSERT_TRUE(watch([&] { return Line(LD_CHILD_STATUS) == L"Loading"; }, 1500)) << Line(LD_CHILD_STATUS);
    EXPECT_EQ(Bar(), 100u);
    EXPECT_EQ(Line(LD_CHILD_FILES), L"0 files left");
    for (size_t i = 1; i < changes.size(); ++i)
        EXPECT_GE(changes[i].ms - changes[i - 1].ms, (unsigned)LD_LINE_MIN_MS) << i;
    EXPECT_GE(changes.size(), 3u);

    // Fading stops the lines; destruction gives everything back.
    FrameSendMessage(m_frame, LD_FRAME_MSG_FADE_OUT, 0, 0);
    FrameDestroy(m_frame);
    m_frame = 0;
    EXPECT_FALSE(DownloadIsLoadingScreenActive());
    EXPECT_EQ(GrDeviceGetModeMetric(nullptr, 0, GR_METRIC_FRAME_RATE_MAX), m_frameRate);
    EXPECT_EQ(GrDeviceGetModeMetric(nullptr, 2, GR_METRIC_FRAME_RATE_MAX), m_frameRate);
}

TEST_F(QvUiLoading, OnlyOneAtATimeAndRegionPictures) {
    ASSERT_TRUE(Open(0));
    AssertCapture capture;
    LdFrameParam second = {LDFRAME_MAP, 0, 0};
    unsigned again = Create("again", LdFrameProc, {0, 0, 100, 100}, 0, &second);
    EXPECT_TRUE(capture.saw("!count++"));
    EXPECT_EQ(capture.count(), 1u);
    FrameDestroy(again);
    EXPECT_EQ(capture.count(), 1u);
    EXPECT_TRUE(DownloadIsLoadingScreenActive());

    struct {
        unsigned region, picture;
    } cases[] = {{0, 134761}, {1, 134767}, {26, 369352}, {27, 134761}, {0xFFFFFFFF, 134761}};
    for (auto& k : cases)
        EXPECT_EQ(LdRegionPicture(k.region), k.picture) << k.region;
}

// A map that exists and a device that can: the picture is the map's
// snapshot from its loading camera (the green ground of a flat map fills
// the screen), not the region picture (blue); without a map, or for map
// 855, the region picture.  ("loading_snapshot.bmp")
TEST_F(QvUiLoading, SnapshotOfTheMapElseTheRegionPicture) {
    ASSERT_TRUE(GrDeviceGetMetric(nullptr, GR_METRIC_CAPS) & 0x80000) << "the device offers no snapshot";
    const unsigned mission = 1;
    WriteArt(LdRegionPicture(ConstMissionGet(mission)->region), 64, 64, PICTURE);
    auto centre = [&] {
        for (int i = 0; i < 3; ++i)
            Step();
        const std::vector<uint32_t> screen = Screen();
        return PixelAt(screen, 512, 300);
    };
    auto green = [](uint32_t p) {
        const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
        return g > 100 && g > r + 40 && g > b + 40;
    };
    // No map: the region picture.
    m_param = LdFrameParam{mission, 1, 0};
    m_frame = Create("loading", LdFrameProc, {0, 0, 1024, 768}, 0, &m_param);
    EXPECT_TRUE(TestColourNear(centre(), PICTURE, 40));
    FrameDestroy(m_frame);
    Step();

    AvTestMap map;
    map.m_groundColour = 0x07E0;
    ASSERT_TRUE(map.Load(AvTestMap::Flat));
    m_frame = Create("loading", LdFrameProc, {0, 0, 1024, 768}, 0, &m_param);
    const uint32_t shot = centre();
    SaveScreen(Screen(), "loading_snapshot.bmp");
    EXPECT_TRUE(green(shot)) << std::hex << shot;
    FrameDestroy(m_frame);
    Step();
    // Map 855 never gets the snapshot.
    m_param = LdFrameParam{LDFRAME_MAP, 1, 0};
    m_frame = Create("loading", LdFrameProc, {0, 0, 1024, 768}, 0, &m_param);
    EXPECT_TRUE(TestColourNear(centre(), PICTURE, 40));
}

}  // namespace
