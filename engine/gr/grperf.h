// Performance counters.
//
// The renderer counts what it does in GR_COUNTERS module-wide counters that
// only grow (wrapping as u32) and keeps a history of per-frame snapshots:
// every snapshot of the last 1000 ms plus the newest one older than that.
// Periods are differences of snapshots.  Used on the rendering thread only.
#pragma once
#include <stdint.h>

enum : unsigned {
    GR_COUNTER_RENDER_CALLS = 0,
    GR_COUNTER_TRANSFORMS = 1,
    GR_COUNTER_DRAW_CALLS = 2,
    GR_COUNTER_FONT_SHEETS = 3,
    GR_COUNTER_FRAMES = 4,
    GR_COUNTER_LIGHTS = 5,
    GR_COUNTER_MATERIALS = 6,
    GR_COUNTER_MATERIAL_PASSES = 7,
    GR_COUNTER_MODELS = 8,
    GR_COUNTER_PARTICLES = 9,
    GR_COUNTER_SUBMODELS = 10,
    GR_COUNTER_SUBMODELS_QUEUED = 11,
    GR_COUNTER_TRIANGLES = 12,
    GR_COUNTER_VERTICES = 13,
    GR_COUNTER_VERTICES_HARDWARE_TRANSFORM = 14,
    GR_COUNTER_VERTICES_SOFTWARE_TRANSFORM = 15,
    GR_COUNTER_VIDMEM_RESOURCES = 16,
    GR_COUNTER_VIDMEM_TOTAL = 17,
    GR_COUNTERS = 18,
};

enum : unsigned {
    GR_PERIOD_FRAME_AVERAGE = 0,      // average per frame over the window
    GR_PERIOD_CURRENT_FRAME = 1,      // the unfinished frame so far
    GR_PERIOD_LAST_FRAME = 2,         // the last finished frame
    GR_PERIOD_WINDOW_TOTAL = 3,       // total over the window
    GR_PERIOD_TOTAL = 4,              // total since start
    GR_PERIODS = 5,
};

// The live counters; the owners in the core add to them directly.
extern uint32_t g_grCounter[GR_COUNTERS];

// The back end's way in (callback slot): only the counters the back end
// owns may be added this way.
void GrPerfAddCounter(unsigned counter, unsigned value);
unsigned GrPerfGetCounter(unsigned counter, unsigned period);
// Once per frame end of a device.
void GrPerfEndFrame();
// Number of snapshots in the window (at least 1).
unsigned GrPerfGetFrameRecordCount();
