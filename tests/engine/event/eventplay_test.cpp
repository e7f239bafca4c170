// Record and replay across processes: one child records a live run (ticks on
// a driven clock, posted events, window input to a real window, an
// asynchronous job's signal, a timer), a second child replays the file and
// must produce the same handler trace.  Playback files that cannot be used
// end the program with their message in the crash log.
#include <windows.h>
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "base/os/win32/exe/exe.h"
#include "base/os/win32/exe/exetime.h"
#include "base/os/win32/osinput.h"
#include "base/rtl/file.h"
#include "engine/event/event.h"
#include "support/testsupport.h"

namespace {

// ---- the run that is recorded and replayed ----

const unsigned JOB_SIGNAL = 9;

volatile LONG64 s_playUs = 7000000000ll;
int PlayPerfCounter(uint64_t* value) {
    *value = (uint64_t)s_playUs;
    return 1;
}
int PlayPerfFrequency(uint64_t* value) {
    *value = 1000000;
    return 1;
}
unsigned PlayTickMs() {
    return (unsigned)(s_playUs / 1000);
}
const ExeTimeSource s_playSource = {PlayPerfCounter, PlayPerfFrequency, PlayTickMs};

std::vector<std::string> s_trace;
HWND s_window;
unsigned s_playFrames;
volatile LONG s_jobDone;
EventContext* s_context;

void TraceEvent(const EventHdr& hdr, const void* data) {
    char line[96];
    snprintf(line, sizeof(line), "T id=%u bytes=%u crc=%08x", hdr.id, hdr.bytes,
             hdr.bytes ? Crc32(0, data, hdr.bytes) : 0u);
    s_trace.push_back(line);
}

void OnTimer(const EventHdr& hdr, const void* data) {
    unsigned param;
    memcpy(&param, data, sizeof(param));
    char line[64];
    snprintf(line, sizeof(line), "T timer=%u frame=%u", param, s_playFrames);
    s_trace.push_back(line);
    (void)hdr;
}

DWORD WINAPI JobThread(void*) {
    Sleep(50);
    EventContextSignal(s_context, JOB_SIGNAL);
    InterlockedExchange(&s_jobDone, 1);
    return 0;
}

LRESULT CALLBACK InputWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (OsInputOnWindowMessage(window, message, wParam, lParam))
        return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

void OnPlayFrame(const EventHdr& hdr, const void*) {
    ++s_playFrames;
    InterlockedExchangeAdd64(&s_playUs, 40000);
    // Words of the period record: a replay that differs shows as event 7.
    EventPeriod* period = (EventPeriod*)hdr.extra;
    period->word0 = s_playFrames;
    period->word1 = s_playFrames * 3;
    bool live = !EventIsPlayback();
    if (s_playFrames == 2)
        EventPost(s_context, 0, 0x77, "payload!", 8);    // word 0: not taken during playback
    if (s_playFrames == 3 && live) {
        PostMessageW(s_window, WM_KEYDOWN, 'A', (LPARAM)(1 | (0x1E << 16)));
        PostMessageW(s_window, WM_CHAR, 'a', (LPARAM)(1 | (0x1E << 16)));
        PostMessageW(s_window, WM_KEYUP, 'A', (LPARAM)(1 | (0x1E << 16) | 0xC0000000u));
    }
    if (s_playFrames == 4) {
        HANDLE thread = CreateThread(nullptr, 0, JobThread, nullptr, 0, nullptr);
        CloseHandle(thread);
    }
    if (s_playFrames >= 12 && s_jobDone)
        EventQuit();        // nothing during playback, which ends with its recording
}

void OnPlayStart(const EventHdr& hdr, const void* data) {
    TraceEvent(hdr, data);
    s_context = EventContextGetActive();
    for (unsigned id = 0; id < EVENTS; ++id) {
        if (id != EVENT_TIMER && id != EVENT_START)
            EventSetHandler(id, TraceEvent, 1);
    }
    EventSetHandler(EVENT_FRAME, OnPlayFrame, 0);
    EventSetTimer(0.3f, OnTimer, 5);
    if (!EventIsPlayback()) {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = InputWindowProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"QvEventRecordWindow";
        RegisterClassW(&wc);
        s_window = CreateWindowExW(0, wc.lpszClassName, L"", WS_POPUP, 0, 0, 200, 100, nullptr, nullptr,
                                   wc.hInstance, nullptr);
    }
}

int PrintTrace() {
    for (auto& line : s_trace)
        printf("%s\n", line.c_str());
    return 0;
}

bool HasText(const ChildResult& result, const char* text) {
    return result.output.find(text) != std::string::npos;
}

std::vector<std::string> TraceLines(const std::string& output) {
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < output.size()) {
        size_t end = output.find('\n', pos);
        if (end == std::string::npos)
            end = output.size();
        std::string line = output.substr(pos, end - pos);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.compare(0, 2, "T ") == 0)
            lines.push_back(line);
        pos = end + 1;
    }
    return lines;
}

void WriteBytes(const std::wstring& path, const std::string& bytes) {
    if (FILE* file = _wfopen(path.c_str(), L"wb")) {
        fwrite(bytes.data(), 1, bytes.size(), file);
        fclose(file);
    }
}

}  // namespace

CHILD_SCENARIO(EventRecordLiveRun) {
    if (argc < 1)
        return 2;
    ChildDismissCrashDialog();
    ExeTimeSetSource(&s_playSource);
    EventContextCreate(OnPlayStart, 3, "abc", argv[0]);
    ExeMainWait();
    ExeTimeSetSource(nullptr);
    return PrintTrace();
}

CHILD_SCENARIO(EventRecordReplay) {
    if (argc < 1)
        return 2;
    ChildDismissCrashDialog();
    ExeTimeSetSource(&s_playSource);
    EventContextCreatePlayback(OnPlayStart, argv[0]);
    ExeMainWait();
    ExeTimeSetSource(nullptr);
    return PrintTrace();
}

TEST(EventPlay, ReplayReproducesTheRecordedRun) {
    TempDir dir;
    std::wstring path = dir.file(L"live.rec");
    ChildOptions options;
    options.appFolder = dir.path().c_str();
    options.args = {path};
    ChildResult live = RunChild("EventRecordLiveRun", options);
    ASSERT_FALSE(live.timedOut) << live.output;
    ASSERT_EQ(live.exitCode, 0u) << live.output;
    std::vector<std::string> recorded = TraceLines(live.output);
    // The live run saw its start data, its post, the window input and the
    // timer.
    EXPECT_TRUE(HasText(live, "T id=4 bytes=19 ")) << live.output;
    EXPECT_TRUE(HasText(live, "T id=35 bytes=20 ")) << live.output;
    EXPECT_TRUE(HasText(live, "T id=25 bytes=12 ")) << live.output;
    EXPECT_TRUE(HasText(live, "T id=3 bytes=12 ")) << live.output;
    EXPECT_TRUE(HasText(live, "T id=26 bytes=12 ")) << live.output;
    EXPECT_TRUE(HasText(live, "T timer=5 frame=")) << live.output;
    EXPECT_TRUE(HasText(live, "T id=6 bytes=0 ")) << live.output;
    EXPECT_FALSE(HasText(live, "T id=7 ")) << live.output;

    ChildResult replay = RunChild("EventRecordReplay", options);
    ASSERT_FALSE(replay.timedOut) << replay.output;
    ASSERT_EQ(replay.exitCode, 0u) << replay.output;
    EXPECT_EQ(TraceLines(replay.output), recorded) << replay.output;
}

// A missing, short or other-build file ends the program, its message in the
// crash log.  The children run one after the other: each writes a minidump,
// and under Wine dumps side by side slow each other down far more than they
// gain (three at once took ten times as long as one alone).
TEST(EventPlay, UnusableFilesAreFatal) {
    struct Case {
        const char* name;
        const char* bytes;      // null: no file
        size_t size;
        const char* message;
    };
    const Case cases[] = {
        {"missing", nullptr, 0, "Failed to open playback file '%s'"},
        {"seven bytes", "rtve\xC4\x90\x00", 7, "Invalid playback file '%s'"},
        {"other build", "rtve\xC3\x90\x00\x00\x81\x10\x00\x00\x00", 13,
         "Incorrect build id for playback file '%s': found 37059, expected 37060"},
    };
    const size_t count = sizeof(cases) / sizeof(cases[0]);
    TempDir dirs[count];
    for (size_t i = 0; i < count; ++i) {
        std::wstring path = dirs[i].file(L"play.rec");
        if (cases[i].bytes)
            WriteBytes(path, std::string(cases[i].bytes, cases[i].size));
        ChildOptions options;
        options.appFolder = dirs[i].path().c_str();
        options.args = {path};
        // The scenario runs in the crash child program
        // (tests/crashchild/playscenarios.cpp), whose dump is cheaper.
        options.scenarioProgram = TEST_CRASH_CHILD;
        options.timeoutMs = TEST_CRASH_CHILD_TIMEOUT_MS;
        ChildResult result = RunChild("EventPlaybackOpen", options);
        const Case& k = cases[i];
        EXPECT_EQ(result.exitCode, 1u) << k.name << result.output;
        std::string narrow(path.begin(), path.end());
        char message[512];
        snprintf(message, sizeof(message), k.message, narrow.c_str());
        std::string log = TestReadFile(dirs[i].file(L"Orvellis.log"));
        EXPECT_NE(log.find(message), std::string::npos) << k.name << "\n" << log.substr(0, 600);
    }
}
