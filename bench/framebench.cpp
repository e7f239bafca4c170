// Interface drawing benchmark: the render cache of the frame system on a
// real device.  2,000 frames (50 windows in four layers, 39 children each)
// carry three element models each (layers 0, 4 and 5); every frame runs the
// frame system's drawing steps (layout pass, content update, the cache's
// draw) and ends the device frame.  Three cases:
//   unchanged  nothing changes: one pass over the compiled command list;
//   recompile  one frame's models are rebuilt every frame, so the command
//              list is compiled again from the kept draw order;
//   rebuild    the draw order is dropped every frame, so it is sorted again
//              and the command list compiled from it.
// Prints milliseconds per frame (whole frame and the cache's draw alone) and
// the renderer's render and draw calls per frame.  Not a test.
#include <windows.h>

#include <stdint.h>
#include <stdio.h>

#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/handle.h"
#include "base/rtl/prop.h"
#include "base/rtl/rtltime.h"
#include "engine/frame/framecache.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameint.h"
#include "engine/frame/framerect.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grperf.h"
#include "benchclock.h"

namespace {

const unsigned WIDTH = 1024, HEIGHT = 768;
const unsigned WINDOWS = 50, CHILDREN = 39;          // 50 + 50 x 39 = 2,000 frames
const unsigned FRAMES = 60, WARMUP = 5;              // device frames per case
const unsigned LAYERS[] = {0, 4, 5};

// Every frame draws one element quad into each of its three layers.
int BenchProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->frameId && hdr->msgId == FRAME_MSG_CONTENT) {
        const FrameContentRecord* rec = reinterpret_cast<const FrameContentRecord*>(param1);
        for (unsigned layer : LAYERS) {
            if (rec->layerMask & (1u << layer))
                FrameDrawElement(hdr->frameId, 0, 0, &rec->clientRect, layer, nullptr);
        }
        return 1;
    }
    if (hdr->msgId == FRAME_MSG_DRAW_ELEMENT)
        return FrameElementProc(hdr, param1, param2);
    return FrameDefProc(hdr, param1, param2);
}

unsigned Place(unsigned parent, float x, float y, float w, float h) {
    unsigned id = FrameCreate(parent, 0, 0, BenchProc, nullptr, nullptr);
    FramePointF at = {x, y};
    FrameSizeF size = {w, h};
    FrameSetPlacementEx(id, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    return id;
}

// The interface: a 10 x 5 grid of windows, each with a 13 x 3 grid of
// children; windows spread over layers 0-3 so the cache batches by layer.
std::vector<unsigned> Build() {
    std::vector<unsigned> frames;
    FrameSizeF root = FrameGetRootSize();
    float ww = root.w / 10, wh = root.h / 5;
    for (unsigned i = 0; i < WINDOWS; ++i) {
        unsigned window = Place(0, (float)(i % 10) * ww, (float)(i / 10) * wh, ww - 4, wh - 4);
        FrameSetLayer(window, (int)(i % 4));
        frames.push_back(window);
        float cw = (ww - 4) / 13, ch = (wh - 4) / 3;
        for (unsigned c = 0; c < CHILDREN; ++c)
            frames.push_back(Place(window, (float)(c % 13) * cw + 1, (float)(c / 13) * ch + 1, cw - 2, ch - 2));
    }
    return frames;
}

enum Case { UNCHANGED, RECOMPILE, REBUILD };

struct Figures {
    double msFrame, msDraw, renderCalls, drawCalls;
};

// One device frame as the frame system draws it.
double DrawFrame(HGrDevice device, float dt) {
    FrameRectLayoutPass();
    FrameContentUpdate(dt);
    double start = Now();
    FrameCacheDraw(dt);
    double draw = Now() - start;
    GrDeviceEndFrame(device);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    return draw;
}

Figures Run(HGrDevice device, const std::vector<unsigned>& frames, Case what) {
    Figures out = {};
    double start = 0, drawTime = 0;
    uint32_t render0 = 0, draws0 = 0;
    for (unsigned pass = 0; pass < WARMUP + FRAMES; ++pass) {
        if (pass == WARMUP) {
            start = Now();
            render0 = g_grCounter[GR_COUNTER_RENDER_CALLS];
            draws0 = g_grCounter[GR_COUNTER_DRAW_CALLS];
        }
        if (what == RECOMPILE)
            FrameInvalidateLayers(frames[(pass * 7) % frames.size()], 1u << 4);
        else if (what == REBUILD)
            FrameCacheInvalidateOrder();
        double draw = DrawFrame(device, 0.016f);
        if (pass >= WARMUP)
            drawTime += draw;
    }
    double elapsed = Now() - start;
    out.msFrame = elapsed * 1000.0 / FRAMES;
    out.msDraw = drawTime * 1000.0 / FRAMES;
    out.renderCalls = (double)(uint32_t)(g_grCounter[GR_COUNTER_RENDER_CALLS] - render0) / FRAMES;
    out.drawCalls = (double)(uint32_t)(g_grCounter[GR_COUNTER_DRAW_CALLS] - draws0) / FRAMES;
    return out;
}

void PrintAssert(const char* expression, const char* sourcePath, int line) {
    fprintf(stderr, "assertion failed: %s (%s:%d)\n", expression, sourcePath, line);
}

}  // namespace

int main() {
    AssertSetHook(PrintAssert);
    PropContext* prop = PropContextCreate(PROP_CREATE_INTERACTIVE);
    PropContextSet(prop);
    FILETIME now;
    GetSystemTimeAsFileTime(&now);
    TimeSetContextTime((uint64_t)now.dwHighDateTime << 32 | now.dwLowDateTime, GetTickCount());
    TimeEnableContextTime();

    HGrDevice device = GrDeviceCreate(GR_INTERFACE_DX9, 0, nullptr);
    if (device) {
        GrDeviceSetMode(device, GR_MODE_WINDOWED);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_WIDTH, WIDTH);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_HEIGHT, HEIGHT);
        GrDeviceSetModeMetric(device, GR_MODE_WINDOWED, GR_METRIC_VSYNC, 0);
    }
    if (!device || !GrDeviceValidate(device)) {
        printf("no device\n");
        return 1;
    }
    GrDeviceSetDefault(device);
    FrameRectComputeRootSize(WIDTH, HEIGHT);
    unsigned root = FrameCreateRoot();
    std::vector<unsigned> frames = Build();
    DrawFrame(device, 0.016f);
    unsigned commands = 0;
    FrameCacheGetCommands(&commands);

    printf("interface: %u frames x %u element models, %u cache commands, %u x %u back buffer\n",
           (unsigned)frames.size() + 1, (unsigned)(sizeof(LAYERS) / sizeof(LAYERS[0])), commands, WIDTH, HEIGHT);
    printf("%-10s %10s %10s %14s %12s\n", "case", "ms/frame", "ms draw", "render calls", "draw calls");
    const char* names[] = {"unchanged", "recompile", "rebuild"};
    for (Case what : {UNCHANGED, RECOMPILE, REBUILD}) {
        Figures f = Run(device, frames, what);
        printf("%-10s %10.3f %10.3f %14.1f %12.1f\n", names[what], f.msFrame, f.msDraw, f.renderCalls, f.drawCalls);
    }

    FrameDestroy(root);
    FrameReleasePendingIds();
    FrameContentShutdown();
    HandleClose(device);
    TimeDisableContextTime();
    PropContextSet(nullptr);
    PropContextDestroy(prop);
    return 0;
}
