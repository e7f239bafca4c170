// Performance counters and the per-frame snapshots they are read from.
#include "engine/gr/grperf.h"
#include <new>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/list.h"
#include "base/rtl/mem.h"
#include "base/rtl/rtltime.h"

// Callers add to running totals, and a finished frame copies the whole set into a time-stamped
// record. GrPerfEndFrame fixes the order: raise the frame counter, append the record, then drop
// records the window no longer needs. GrPerfGetCounter answers by unsigned subtraction between two
// records, or between the live totals and the newest record, so a wrapped counter still gives the
// right result while the true difference fits 32 bits. Dropped records go to a free list, which
// NewRecord tries before it allocates.
uint32_t g_grCounter[GR_COUNTERS];

namespace {

const unsigned PERF_WINDOW_MS = 1000;

struct GrPerfFrameRecord {
    TLink<GrPerfFrameRecord> link;
    uint32_t counter[GR_COUNTERS];
    unsigned timeMs;
};

// The frame list (oldest first; never empty) and the free list of
// released records, kept until exit.
class GrPerfModule {
public:
    GrPerfModule()
        : m_frameList(LINK_OFFSET(GrPerfFrameRecord, link)), m_freeList(LINK_OFFSET(GrPerfFrameRecord, link)) {
        // An all-zero record gives the first frame something to be subtracted from, and lets a
        // total be read straight from the newest record.
        GrPerfFrameRecord* start = NewRecord();
        if (start) {
            MemZero(start->counter, sizeof(start->counter));
            start->timeMs = TimeGetMs();
            m_frameList.Link(start);
        }
    }
    ~GrPerfModule() {
        FreeAll(&m_frameList);
        FreeAll(&m_freeList);
    }

    GrPerfFrameRecord* NewRecord() {
        GrPerfFrameRecord* record = m_freeList.Head();
        if (record) {
            record->link.Unlink();
            // A reused record still holds its old counters and time, so the caller must fill in
            // both.
            return record;
        }
        void* mem = ALLOC(sizeof(GrPerfFrameRecord), 0);
        return mem ? new (mem) GrPerfFrameRecord : nullptr;
    }

    TList<GrPerfFrameRecord> m_frameList;
    TList<GrPerfFrameRecord> m_freeList;

private:
    static void FreeAll(TList<GrPerfFrameRecord>* list) {
        // The loop ends because destroying a record also takes its link out of the list; Head then
        // yields the next one.
        while (GrPerfFrameRecord* record = list->Head()) {
            record->~GrPerfFrameRecord();
            MemFree(record);
        }
    }
};

GrPerfModule s_perf;

// Appends a snapshot of the live counters.
void GrPerfPushFrame() {
    GrPerfFrameRecord* tail = s_perf.m_frameList.Tail();
    ASSERT(!tail || g_grCounter[GR_COUNTER_FRAMES] == tail->counter[GR_COUNTER_FRAMES] + 1);
    unsigned now = TimeGetMs();
    GrPerfFrameRecord* record = s_perf.NewRecord();
    if (!record)
        return;
    MemCopy(record->counter, g_grCounter, sizeof(record->counter));
    record->timeMs = now;
    s_perf.m_frameList.Link(record);
}

// Drops the oldest snapshots while the one after it is old enough to start
// the window on its own.
void GrPerfTrim() {
    unsigned now = TimeGetMs();
    for (;;) {
        GrPerfFrameRecord* oldest = s_perf.m_frameList.Head();
        GrPerfFrameRecord* next = oldest ? s_perf.m_frameList.Next(oldest) : nullptr;
        // With records at 0, 400 and 1100 ms and now at 1450, the first is dropped because 1450 -
        // 400 is 1050; the second stays because 1450 - 1100 is 350. The unsigned difference also
        // holds across a wrap of the millisecond clock. The newest record has no next and is kept.
        if (!next || now - next->timeMs < PERF_WINDOW_MS)
            break;
        // Linking into the free list also moves the record out of the frame list, which is how the
        // loop advances.
        s_perf.m_freeList.Link(oldest);
    }
}

} // namespace

void GrPerfAddCounter(unsigned counter, unsigned value) {
    if (!((counter == GR_COUNTER_DRAW_CALLS) || (counter == GR_COUNTER_MATERIALS) ||
          (counter == GR_COUNTER_MATERIAL_PASSES) || (counter == GR_COUNTER_VERTICES_HARDWARE_TRANSFORM) ||
          (counter == GR_COUNTER_VERTICES_SOFTWARE_TRANSFORM) || (counter == GR_COUNTER_VIDMEM_RESOURCES) ||
          (counter == GR_COUNTER_VIDMEM_TOTAL)))
        AssertFail("(counter == GR_COUNTER_DRAW_CALLS) || (counter == GR_COUNTER_MATERIALS) || "
                   "(counter == GR_COUNTER_MATERIAL_PASSES) || (counter == GR_COUNTER_VERTICES_HARDWARE_TRANSFORM) "
                   "|| (counter == GR_COUNTER_VERTICES_SOFTWARE_TRANSFORM) || (counter == "
                   "GR_COUNTER_VIDMEM_RESOURCES) || (counter == GR_COUNTER_VIDMEM_TOTAL)",
                   __FILE__, __LINE__);
    if (counter < GR_COUNTERS)
        g_grCounter[counter] += value;
}

unsigned GrPerfGetCounter(unsigned counter, unsigned period) {
    if (!(counter < GR_COUNTERS)) {
        AssertFail("counter < GR_COUNTERS", __FILE__, __LINE__);
        return 0;
    }
    if (!(period < GR_PERIODS)) {
        AssertFail("period < GR_PERIODS", __FILE__, __LINE__);
        return 0;
    }
    const GrPerfFrameRecord* newest = s_perf.m_frameList.Tail();
    const GrPerfFrameRecord* oldest = s_perf.m_frameList.Head();
    if (!newest)
        return 0;
    switch (period) {
        case GR_PERIOD_FRAME_AVERAGE: {
            // With a single record, before the first frame has ended, this is 0 and must not reach
            // the division.
            unsigned frames = newest->counter[GR_COUNTER_FRAMES] - oldest->counter[GR_COUNTER_FRAMES];
            if (!frames) {
                AssertFail("frames", __FILE__, __LINE__);
                return 0;
            }
            // Adding half the divisor rounds to nearest: 10 draw calls over 4 frames give (10 + 2)
            // / 4 = 3.
            return (newest->counter[counter] - oldest->counter[counter] + frames / 2) / frames;
        }
        case GR_PERIOD_CURRENT_FRAME:
            return g_grCounter[counter] - newest->counter[counter];
        case GR_PERIOD_LAST_FRAME: {
            const GrPerfFrameRecord* prev = s_perf.m_frameList.Prev(newest);
            return prev ? newest->counter[counter] - prev->counter[counter] : 0;
        }
        case GR_PERIOD_WINDOW_TOTAL:
            return newest->counter[counter] - oldest->counter[counter];
        default:
            // Taken from the newest record, so work of the unfinished frame is not in the total.
            return newest->counter[counter];
    }
}

void GrPerfEndFrame() {
    ++g_grCounter[GR_COUNTER_FRAMES];
    GrPerfPushFrame();
    GrPerfTrim();
}

unsigned GrPerfGetFrameRecordCount() {
    return s_perf.m_frameList.Count();
}
