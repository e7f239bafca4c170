// Frame system start-up, per-frame update and drawing.
#include "engine/frame/framesys.h"

#include <stdio.h>
#include <windows.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/event/event.h"
#include "engine/frame/framecache.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framereg.h"
#include "engine/frame/framerel.h"
#include "engine/frame/frametimer.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grimage.h"

// Runs the frame system from a table of event handlers that start-up binds and shutdown unbinds.
// Each tick event turns elapsed milliseconds into a smoothed step in s_step, and the frame event
// after it reads that step to advance timers, lay out, draw and optionally save the picture.
// Screen-size events switch s_rendering; while it is off, frame events still broadcast the step
// and run timers, but only add up time in s_pendingRender. FrameInitialize must come first,
// because drawing, capture and the input-state handler all use the device reference it stores.
enum : unsigned { CAPTURE_WIDTH = 640, CAPTURE_HEIGHT = 480 };

static bool s_initialized;
static HGrDevice s_device;

// Step state (seconds, kept as 32-bit floats after every operation).
static float s_step;
// The unsmoothed length of the last tick. Timers run on this value, while drawing runs on s_step.
static float s_rawStep;
// Running mean of tick lengths, seeded at 0.03 so the first ticks have something to be smoothed
// against.
static float s_average = 0.03f;
// Real time not yet handed out as steps. It can be negative when the steps have run ahead of the
// clock.
static float s_remainder;

static bool s_rendering;
// Time gathered by frame events while s_rendering is off, spent by the first frame that is drawn
// again.
static float s_pendingRender;
// Set by a new screen size and consumed by the next drawn frame, which clears the device once
// before drawing.
static bool s_clearPending;

// Both images exist together or not at all, and a non-null s_captureBits is what the rest of the
// code tests to know that capturing is on. This one receives the device's pixels; s_bufferBits
// holds the RGB copy that is saved.
static void** s_captureBits;
static void** s_bufferBits;
static unsigned s_captureNumber;

// Starts at 0, which counts as shown, so a single hide (-1) is enough to hide the interface.
static int s_sysShowCount;
static int s_fontScaleStep;

// Handlers in the order they are registered.
struct FrameHandlerEntry {
    unsigned id;
    EventHandler handler;
};
// Start-up and shutdown both walk this table, so a handler added here is registered and removed
// without further code. One function may serve several ids.
static const FrameHandlerEntry s_handlers[] = {
    {EVENT_TICK, FrameOnTick},
    {EVENT_FRAME, FrameOnFrame},
    {EVENT_CHAR, FrameKeyOnChar},
    {EVENT_MOUSE_LOOK, FrameOnCursorVisible},
    {EVENT_IME_CLOSE_CANDIDATES, FrameKeyOnImeEvent},
    {EVENT_IME_CANDIDATES, FrameKeyOnImeEvent},
    {EVENT_IME_OPEN_CANDIDATES, FrameKeyOnImeEvent},
    {EVENT_IME_CHAR, FrameKeyOnImeChar},
    {EVENT_IME_STATE, FrameOnInputState},
    {EVENT_IME_READING, FrameKeyOnImeEvent},
    {EVENT_IME_READING_END, FrameKeyOnImeEvent},
    {EVENT_IME_SELECTION, FrameKeyOnImeEvent},
    {EVENT_IME_COMPOSITION, FrameKeyOnImeEvent},
    {EVENT_KEY_DOWN, FrameKeyOnKeyDown},
    {EVENT_KEY_UP, FrameKeyOnKeyUp},
    {EVENT_BUTTON_DOWN, FrameMouseOnButtonDown},
    {EVENT_MOUSE_LEAVE, FrameMouseOnLeave},
    {EVENT_MOUSE_MOVE, FrameMouseOnMove},
    {EVENT_MOUSE_DELTA, FrameMouseOnDelta},
    {EVENT_BUTTON_UP, FrameMouseOnButtonUp},
    {EVENT_WHEEL, FrameMouseOnWheel},
    {EVENT_POSTED, FrameOnPostedEvent},
    {EVENT_SCREEN_SIZE, FrameOnScreenSize},
};

// The root size (and the grid step) from the current back-buffer size.
static void RecomputeRootSize() {
    unsigned width = 0, height = 0;
    FrameRectGetBufferSize(&width, &height);
    // Without a buffer size the layout still needs a usable root, so it falls back to the same
    // 1024 by 768 that start-up uses.
    if (!width || !height) {
        width = 1024;
        height = 768;
    }
    FrameRectComputeRootSize(width, height);
}

static bool CaptureFolderExists() {
    DWORD attributes = GetFileAttributesW(L"Capture");
    // The failure value has every bit set, the directory bit included, so it must be ruled out
    // before that bit is tested.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

static void CaptureFree() {
    GrImageFree(s_captureBits);
    GrImageFree(s_bufferBits);
    s_captureBits = nullptr;
    s_bufferBits = nullptr;
}

// Needs s_device to be set already. The hidden mode gets its size before it is switched on, and
// that size matches the images, so a read fills them exactly.
static void CaptureStart() {
    GrDeviceSetModeMetric(s_device, GR_MODE_HIDDEN, GR_METRIC_WIDTH, CAPTURE_WIDTH);
    GrDeviceSetModeMetric(s_device, GR_MODE_HIDDEN, GR_METRIC_HEIGHT, CAPTURE_HEIGHT);
    GrDeviceSetMode(s_device, GR_MODE_HIDDEN);
    ASSERT(!s_captureBits);
    ASSERT(!s_bufferBits);
    if (s_captureBits || s_bufferBits)
        return;
    Coord2u dims{CAPTURE_WIDTH, CAPTURE_HEIGHT};
    s_captureBits = GrImageAlloc(GR_FORMAT_ARGB_8888, dims, 1, nullptr);
    s_bufferBits = GrImageAlloc(GR_FORMAT_RGB_888, dims, 1, nullptr);
    s_captureNumber = 0;
}

static void CaptureWrite() {
    wchar_t path[MAX_PATH];
    _snwprintf(path, MAX_PATH, L"Capture\\%08u.bmp", s_captureNumber);
    // _snwprintf leaves the buffer unterminated when the text is cut off, so the last element is
    // set by hand.
    path[MAX_PATH - 1] = 0;
    // Counted before the read, so a frame that fails leaves a gap in the file numbers and later
    // files keep their frame's position. The first file is 00000000.bmp.
    ++s_captureNumber;
    Coord2u dims{CAPTURE_WIDTH, CAPTURE_HEIGHT};
    if (!GrDeviceReadPixels(s_device, GR_FORMAT_ARGB_8888, dims, s_captureBits[0])) {
        LogMsgW(2, L"Capture: the back buffer could not be read for '%s'", path);
        return;
    }
    // The device is read as 32-bit ARGB and converted here, because the saved file is written from
    // the 24-bit image.
    GrImageBlt(s_bufferBits, nullptr, GR_FORMAT_RGB_888, s_captureBits, nullptr, GR_FORMAT_ARGB_8888, dims, 1, 0);
    if (!GrImageSaveFile(path, s_bufferBits, nullptr, GR_FORMAT_RGB_888, dims, 1))
        LogMsgW(2, L"Capture: '%s' could not be written", path);
}

void FrameInitialize(HGrDevice__* device) {
    if (s_initialized) {
        AssertFail("!s_initialized", __FILE__, __LINE__);
        return;
    }
    if (!device) {
        AssertFail("device", __FILE__, __LINE__);
        return;
    }
    // A reference of the frame system's own: the device outlives its window
    // (closed by the player) until the frame system shuts down.
    s_device = static_cast<HGrDevice>(HandleDuplicate(device));
    // Capturing needs both an event playback and an existing Capture folder, looked up relative to
    // the current directory.
    if (EventIsPlayback()) {
        ShowCursor(FALSE);
        if (CaptureFolderExists())
            CaptureStart();
    }
    EventSetGrDevice(device);
    for (const FrameHandlerEntry& entry : s_handlers)
        EventSetHandler(entry.id, entry.handler, 0);

    // Zeroed beforehand so that a size that is not filled in takes the fallback branch: the root
    // still gets 1024 by 768, but drawing waits for a screen-size event.
    EventScreenSize size{0, 0};
    EventOsGetScreenSize(&size);
    if (size.width && size.height) {
        FrameRectComputeRootSize(size.width, size.height);
        s_rendering = true;
    } else {
        FrameRectComputeRootSize(1024, 768);
        s_rendering = false;
    }
    // Comes after the root size has been computed and the handlers are in place.
    FrameCreateRoot();
    s_initialized = true;
}

// The frames go first, while the fonts, cached art, handlers and device they may use still exist.
// The device reference is closed last, inside FrameSystemReset.
void FrameShutdown() {
    if (!s_initialized)
        return;
    if (Frame* root = FrameRelationRoot())
        FrameDestroy(root->Id());
    FrameMouseReset();
    // The images exist only while capturing; an ordinary run has none.
    if (s_captureBits) {
        ASSERT(s_bufferBits);
        CaptureFree();
    }
    FrameFontFlush();
    FrameFlushArtCache();
    for (const FrameHandlerEntry& entry : s_handlers)
        EventRemoveHandler(entry.id, entry.handler);
    s_initialized = false;
    FrameSystemReset();
}

void FrameSystemReset() {
    // Closes the reference duplicated at start-up; clearing the pointer afterwards lets this run
    // twice without closing it again.
    if (s_device)
        HandleClose(s_device);
    s_device = nullptr;
    s_sysShowCount = 0;
    s_rendering = false;
    s_pendingRender = 0.0f;
    s_clearPending = false;
    s_step = s_rawStep = 0.0f;
    s_average = 0.03f;
    s_remainder = 0.0f;
}

bool FrameIsInitialized() {
    return s_initialized;
}

// Calls nest: after two hides the count is -2 and two shows are needed to bring the interface
// back. The cache is told only when the count crosses between -1 and 0, so the other calls cost
// nothing.
void FrameShowInterface(bool show) {
    bool wasShown = s_sysShowCount >= 0;
    s_sysShowCount += show ? 1 : -1;
    if (wasShown != (s_sysShowCount >= 0)) {
        FrameCacheSetInterfaceHidden(s_sysShowCount < 0);
        FrameCacheInvalidateOrder();
    }
}

bool FrameIsInterfaceShown() {
    return s_sysShowCount >= 0;
}

// With use 0 the fonts change, so the root size and every layout are redone before the broadcast,
// and handlers already see the new metrics. With use 3 the fonts stay and the record's flag is 1.
void FrameSetLanguage(unsigned language, unsigned use) {
    if (!(use & 1)) {
        FrameFontSetLanguage((int)language);
        RecomputeRootSize();
        FrameRectRelayoutAll();
    }
    FrameNonClientLanguageChanged();
    FrameLanguageRecord record{language, (use >> 1) & 1};
    FrameBroadcastInternal(FRAME_MSG_LANGUAGE, (uintptr_t)&record, 0);
}

void FrameSetFontScale(int scaleStep) {
    // The lowest accepted step is -9; a refused value leaves the stored step and the fonts as they
    // were.
    if (scaleStep <= -10) {
        AssertFail("step > -10", __FILE__, __LINE__);
        return;
    }
    s_fontScaleStep = scaleStep;
    FrameFontSetScale(scaleStep);
    RecomputeRootSize();
    FrameRectRelayoutAll();
}

int FrameGetFontScaleStep() {
    return s_fontScaleStep;
}

bool FrameIsFontScaleAuto() {
    return false;
}

float FrameGetTimeStep() {
    return s_step;
}

float FrameGetRawTimeStep() {
    return s_rawStep;
}

bool FrameIsRendering() {
    return s_rendering;
}

bool FrameIsCapturing() {
    return s_captureBits != nullptr;
}

// Smooths the tick so that steps plus s_remainder always add up to the real time, apart from
// rounding. From the fresh state a 50 ms tick moves the average from 0.03 to 0.0325, gives a step
// of 0.0325 and carries 0.0175; a second one gives 0.036875 and carries 0.030625, and the two
// steps plus the carry make 0.1.
void FrameOnTick(const EventHdr& hdr, const void* data) {
    // Records can come from a recording: a wrong size is logged, not fatal.
    if (hdr.bytes != sizeof(unsigned) || !data) {
        LogMsg(2, "FrameOnTick: record of %u bytes ignored", hdr.bytes);
        return;
    }
    // The volatile locals force each intermediate result to be stored as a 32-bit float, so wider
    // registers cannot change the outcome.
    volatile float raw = (float)*(const unsigned*)data / 1000.0f;
    volatile float step;
    if (raw < 0.25f) {
        volatile float delta = raw - s_average;
        volatile float scaled = delta * 0.125f;
        s_average = s_average + scaled;
        volatile float carried = s_remainder * 0.125f;
        step = s_average + carried;
        volatile float left = raw - step;
        s_remainder = s_remainder + left;
    } else {
        // A tick of a quarter second or more is a stall: it is passed on at once with the carried
        // time and kept out of the average, which would otherwise stay inflated for many ticks.
        step = raw + s_remainder;
        s_remainder = 0.0f;
    }
    s_rawStep = raw;
    s_step = step;
    // A negative carry can cancel a short tick. Nothing is broadcast then, and the frame event
    // checks the same value and skips its work too.
    if (s_step <= 0.0f)
        return;
    FrameReleasePendingIds();
    FrameTimeStepRecord record{s_step, s_rawStep, nullptr};
    FrameBroadcastInternal(FRAME_MSG_TICK, (uintptr_t)&record, 0);
}

void FrameOnFrame(const EventHdr& hdr, const void* data) {
    if (s_step <= 0.0f)
        return;
    // The period may come in the header's extra pointer or as the record itself; the header wins
    // when both are present.
    void* period = hdr.extra ? hdr.extra : const_cast<void*>(data);
    if (!period) {
        AssertFail("param", __FILE__, __LINE__);
        return;
    }
    FrameTimeStepRecord stepRecord{s_step, s_rawStep, period};
    FrameBroadcastInternal(FRAME_MSG_TIME_STEP, (uintptr_t)&stepRecord, 0);
    FrameTimersUpdate(s_rawStep);
    if (!s_rendering) {
        s_pendingRender += s_step;
        return;
    }
    float render = s_step;
    // After a pause the gathered time is used as the elapsed time. For example, 90 undrawn steps
    // of 0.03 give 2.7, which the clamp below cuts to 1.0 so animations do not leap.
    if (s_pendingRender != 0.0f) {
        render = s_pendingRender;
        s_pendingRender = 0.0f;
    }
    // Written as a negated comparison so that a NaN is caught as well as a negative value.
    if (!(render >= 0.0f)) {
        AssertFail("renderElapsed >= 0", __FILE__, __LINE__);
        render = 0.0f;
    }
    if (render >= 1.0f)
        render = 1.0f;

    // Layout runs before the mouse update and the render message, so both work with this frame's
    // rectangles.
    FrameRectLayoutPass();
    FrameMouseUpdate();
    GrDeviceValidate(s_device);
    FrameRenderRecord renderRecord{render};
    FrameBroadcastInternal(FRAME_MSG_RENDER, (uintptr_t)&renderRecord, 0);
    FrameContentUpdate(render);
    FrameCursorUpdate(render);
    if (s_clearPending) {
        unsigned color = 0;
        GrDeviceClear(s_device, 2, &color);
        s_clearPending = false;
    }
    FrameCacheDraw(render);
    FrameCursorDraw(render);
    // Taken after the frames and the cursor are drawn and before GrDeviceEndFrame, while the
    // finished picture is still there to be read.
    if (s_captureBits)
        CaptureWrite();
    FrameBroadcastInternal(FRAME_MSG_AFTER_RENDER, 0, 0);
    GrDeviceEndFrame(s_device);
}

void FrameOnCursorVisible(const EventHdr& hdr, const void* data) {
    if (hdr.bytes != sizeof(unsigned) || !data) {
        LogMsg(2, "FrameOnCursorVisible: record of %u bytes ignored", hdr.bytes);
        return;
    }
    FrameCursorSetVisible(*(const unsigned*)data != 0);
}

void FrameOnInputState(const EventHdr& hdr, const void* data) {
    if (hdr.bytes != sizeof(EventImeStateRecord) || !data) {
        LogMsg(2, "FrameOnInputState: record of %u bytes ignored", hdr.bytes);
        return;
    }
    const EventImeStateRecord* record = (const EventImeStateRecord*)data;
    if (record->language == 3 && record->source == 0 &&
        GrDeviceGetModeMetric(s_device, GR_MODE_FULLSCREEN, GR_METRIC_DIALOG_MODE) == 0) {
        GrDeviceSetModeMetric(s_device, GR_MODE_FULLSCREEN, GR_METRIC_DIALOG_MODE, 1);
        GrDeviceSetModeMetric(s_device, GR_MODE_FULLSCREEN, GR_METRIC_ANTIALIAS, 0);
    }
    // Read before FrameKeyOnInputState handles the record, since afterwards the previous value
    // could no longer be compared.
    unsigned oldState = FrameKeyGetImeValue();
    FrameKeyOnInputState(hdr, data);
    if (oldState != record->language) {
        FrameImeChangeRecord change{oldState, record->language};
        FrameBroadcastInternal(FRAME_MSG_IME_STATE, (uintptr_t)&change, 0);
    }
}

void FrameOnPostedEvent(const EventHdr& hdr, const void* data) {
    if (hdr.bytes < sizeof(EventPostedRecord) || !data) {
        LogMsg(2, "FrameOnPostedEvent: record of %u bytes dropped", hdr.bytes);
        return;
    }
    const EventPostedRecord* posted = (const EventPostedRecord*)data;
    // The size check above guarantees that this subtraction cannot wrap around. The payload
    // follows the record directly, so its claimed length may not exceed the bytes left after it.
    if (posted->bytes > hdr.bytes - sizeof(EventPostedRecord)) {
        LogMsg(2, "FrameOnPostedEvent: code %u claims %u bytes of %u", posted->code, posted->bytes,
               hdr.bytes);
        return;
    }
    // The data pointer leads into the event's own record and is not a copy, so receivers should
    // take what they need during the broadcast.
    FramePostedRecord record{posted->code, posted->word, posted->bytes, posted + 1};
    FrameBroadcastInternal(FRAME_MSG_CLIENT_EVENT, (uintptr_t)&record, 0);
}

void FrameOnScreenSize(const EventHdr& hdr, const void* data) {
    if (hdr.bytes != sizeof(EventScreenSize) || !data) {
        LogMsg(2, "FrameOnScreenSize: record of %u bytes ignored", hdr.bytes);
        return;
    }
    const EventScreenSize* size = (const EventScreenSize*)data;
    bool on = size->width && size->height && (float)size->width / (float)size->height > 0.0f;
    // Starts the count of undrawn time at zero when drawing stops. Repeated empty sizes do not
    // reset it, because s_rendering is already off by then.
    if (s_rendering && !on)
        s_pendingRender = 0.0f;
    s_rendering = on;
    if (on) {
        FrameRectComputeRootSize(size->width, size->height);
        FrameRectRelayoutAll();
        FrameCursorDeviceReset();
        s_clearPending = true;
    }
}
