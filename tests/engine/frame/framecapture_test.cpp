// Screen capture during playback: one child records a live run of the frame
// system on a real window and device; a second child replays it with a
// "Capture" folder in its current directory, so that every rendered frame is
// written as Capture\00000000.bmp, 00000001.bmp ...  Each child prints the
// checksum of every frame it read back as message 68 found it; the files
// must hold exactly those pixels, at 640 x 480 in 24 bits, and the last one
// the reference picture of the scene.
#include <windows.h>
#include <gtest/gtest.h>

#include <stdio.h>

#include <string>
#include <vector>

#include "base/os/win32/exe/exe.h"
#include "base/os/win32/exe/exetime.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/event/event.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grdev.h"
#include "support/testbmp.h"
#include "support/testsupport.h"
#include "tests/engine/frame/framedraw.h"

namespace {

// A driven clock: every frame event moves it 100 ms on.
volatile LONG64 s_fakeUs = 9000000000ll;
int FakePerfCounter(uint64_t* value) {
    *value = (uint64_t)s_fakeUs;
    return 1;
}
int FakePerfFrequency(uint64_t* value) {
    *value = 1000000;
    return 1;
}
unsigned FakeTickMs() {
    return (unsigned)(s_fakeUs / 1000);
}
const ExeTimeSource s_fakeSource = {FakePerfCounter, FakePerfFrequency, FakeTickMs};

const unsigned RENDERED_FRAMES = 5;

HGrDevice s_device;
FrameDrawScene s_scene;
unsigned s_rendered;

uint32_t RgbCrc(const std::vector<uint32_t>& pixels) {
    std::vector<uint32_t> rgb(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i)
        rgb[i] = pixels[i] & 0xFFFFFF;
    return Crc32(0, rgb.data(), (unsigned)(rgb.size() * 4));
}

// Clears where the world would be drawn (message 67) and reads every
// rendered frame back before the device frame ends (68).
int ProbeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->frameId && hdr->msgId == FRAME_MSG_RENDER) {
        uint32_t clear = FRAME_DRAW_CLEAR;
        GrDeviceClear(s_device, 0x7, &clear);
    }
    if (hdr->frameId && hdr->msgId == FRAME_MSG_AFTER_RENDER) {
        std::vector<uint32_t> pixels(FRAME_DRAW_WIDTH * FRAME_DRAW_HEIGHT);
        bool read = GrDeviceReadPixels(s_device, GR_FORMAT_ARGB_8888, Coord2u{FRAME_DRAW_WIDTH, FRAME_DRAW_HEIGHT},
                                       pixels.data());
        printf("F %u %08x %d\n", s_rendered, RgbCrc(pixels), read ? 1 : 0);
        ++s_rendered;
        if (s_rendered >= RENDERED_FRAMES)
            EventQuit();        // nothing during playback, which ends with its recording
    }
    return FrameDefProc(hdr, param1, param2);
}

void OnFrame(const EventHdr&, const void*) {
    InterlockedExchangeAdd64(&s_fakeUs, 100000);
}

void OnQuit(const EventHdr&, const void*) {
    printf("capturing %d\n", FrameIsCapturing() ? 1 : 0);
    FrameShutdown();
    if (s_device)
        HandleClose(s_device);
    s_device = nullptr;
}

void OnStart(const EventHdr&, const void*) {
    s_device = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
    if (!s_device) {
        printf("no device\n");
        EventQuit();
        return;
    }
    GrDeviceSetMode(s_device, GR_MODE_WINDOWED);
    GrDeviceSetModeMetric(s_device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, FRAME_DRAW_WIDTH);
    GrDeviceSetModeMetric(s_device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, FRAME_DRAW_HEIGHT);
    EventSetHandler(EVENT_FRAME, OnFrame, 1);
    EventSetHandler(EVENT_QUIT, OnQuit, 0);
    FrameInitialize(s_device);
    printf("capturing %d\n", FrameIsCapturing() ? 1 : 0);
    printf("mode %u %u x %u\n", GrDeviceGetMode(s_device),
           GrDeviceGetModeMetric(s_device, GR_MODE_HIDDEN, GR_METRIC_WIDTH),
           GrDeviceGetModeMetric(s_device, GR_MODE_HIDDEN, GR_METRIC_HEIGHT));
    s_scene = FrameDrawDescribe();
    FrameDrawBuildScene(&s_scene);
    unsigned probe = FrameCreate(0, 0, 0, ProbeProc, nullptr, nullptr);
    FrameRegisterMessage(probe, FRAME_MSG_RENDER);
    FrameRegisterMessage(probe, FRAME_MSG_AFTER_RENDER);
}

std::vector<std::string> Lines(const std::string& output, const char* prefix) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < output.size()) {
        size_t end = output.find('\n', pos);
        if (end == std::string::npos)
            end = output.size();
        std::string line = output.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, strlen(prefix), prefix) == 0)
            lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

}  // namespace

// argv: record file, "live" or "replay", the current directory to use.
CHILD_SCENARIO(FrameCaptureRun) {
    if (argc < 3)
        return 2;
    ChildDismissCrashDialog();
    SetCurrentDirectoryW(argv[2]);
    ExeTimeSetSource(&s_fakeSource);
    if (wcscmp(argv[1], L"live") == 0)
        EventContextCreate(OnStart, 0, nullptr, argv[0]);
    else
        EventContextCreatePlayback(OnStart, argv[0]);
    ExeMainWait();
    ExeTimeSetSource(nullptr);
    return 0;
}

TEST(DxFrameCapture, PlaybackWritesEveryRenderedFrame) {
    TempDir dir;
    std::wstring record = dir.file(L"frames.rec");
    ChildOptions options;
    options.appFolder = dir.path().c_str();
    options.args = {record, L"live", dir.path()};
    ChildResult live = RunChild("FrameCaptureRun", options);
    ASSERT_FALSE(live.timedOut) << live.output;
    ASSERT_EQ(0u, live.exitCode) << live.output;
    std::vector<std::string> liveFrames = Lines(live.output, "F ");
    ASSERT_EQ(RENDERED_FRAMES, liveFrames.size()) << live.output;
    EXPECT_EQ(std::vector<std::string>(2, "capturing 0"), Lines(live.output, "capturing ")) << live.output;
    EXPECT_EQ(1u, Lines(live.output, "mode 2 ").size()) << "the live run stays windowed\n" << live.output;

    std::wstring capture = dir.file(L"Capture");
    ASSERT_TRUE(CreateDirectoryW(capture.c_str(), nullptr));
    options.args = {record, L"replay", dir.path()};
    ChildResult replay = RunChild("FrameCaptureRun", options);
    ASSERT_FALSE(replay.timedOut) << replay.output;
    ASSERT_EQ(0u, replay.exitCode) << replay.output;
    EXPECT_EQ(std::vector<std::string>(2, "capturing 1"), Lines(replay.output, "capturing ")) << replay.output;
    // The capture draws into the hidden mode at 640 x 480.
    EXPECT_EQ(std::vector<std::string>{"mode 1 640 x 480"}, Lines(replay.output, "mode ")) << replay.output;
    std::vector<std::string> frames = Lines(replay.output, "F ");
    ASSERT_EQ(RENDERED_FRAMES, frames.size()) << replay.output;

    RefTarget reference = FrameDrawReference(FrameDrawDescribe());
    for (unsigned n = 0; n <= frames.size(); ++n) {
        wchar_t name[32];
        _snwprintf(name, 32, L"Capture\\%08u.bmp", n);
        std::wstring path = dir.file(name);
        std::string narrow(path.begin(), path.end());
        std::vector<uint32_t> pixels;
        unsigned width = 0, height = 0;
        bool read = TestBmpRead(narrow, &pixels, &width, &height);
        if (n == frames.size()) {
            EXPECT_FALSE(read) << "one file per rendered frame: " << narrow;
            break;
        }
        ASSERT_TRUE(read) << narrow;
        EXPECT_EQ(FRAME_DRAW_WIDTH, width);
        EXPECT_EQ(FRAME_DRAW_HEIGHT, height);
        char line[64];
        snprintf(line, sizeof(line), "F %u %08x 1", n, RgbCrc(pixels));
        EXPECT_EQ(frames[n], line) << narrow;
        if (n + 1 == frames.size()) {
            RefComparison c = RefCompare(reference, pixels.data());
            EXPECT_TRUE(c.Passed()) << c.Describe();
        }
    }
}
