// Traffic counters: per counter a ring of 8 slots of 512 ms, each holding the
// slot's start time and the cumulative bytes counted up to its end.
#include "net/msg/msgperf.h"

#include <stdint.h>
#include <stdlib.h>
#include <windows.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/rtltime.h"

namespace {

struct PerfSlot {
    volatile LONG time;     // ms rounded down to a multiple of 512
    volatile LONG bytes;    // cumulative bytes (wraps; used by difference)
    volatile LONG used;     // non-zero once the slot has carried a time
};

struct PerfTable {
    volatile LONG current;  // 0-7
    PerfSlot slots[MSGPERF_SLOTS];
};

}  // namespace

static PerfTable s_tables[MSGPERF_COUNTERS];
static CRITICAL_SECTION s_lock;
static volatile bool s_perfLockInitOf;

static void PerfLock() {
    if (s_perfLockInitOf)
        EnterCriticalSection(&s_lock);
}

static void PerfUnlock() {
    if (s_perfLockInitOf)
        LeaveCriticalSection(&s_lock);
}

static void PerfLockDestroy() {
    if (s_perfLockInitOf) {
        s_perfLockInitOf = false;
        DeleteCriticalSection(&s_lock);
    }
}

static int PerfLockInit() {
    InitializeCriticalSection(&s_lock);
    s_perfLockInitOf = true;
    atexit(PerfLockDestroy);
    return 1;
}
static const int s_perfLockInit = PerfLockInit();

static unsigned SlotTime() {
    return TimeGetMs() & ~(unsigned)(MSGPERF_SLOT_MS - 1);
}

void MsgPerfAdd(unsigned counter, unsigned bytes) {
    if (!(counter < MSGPERF_COUNTERS)) {
        AssertFail("counter < arrsize(s_tables)", __FILE__, __LINE__);
        return;
    }
    PerfTable* table = &s_tables[counter];
    const LONG t = (LONG)SlotTime();
    PerfSlot* slot = &table->slots[table->current];
    if (slot->time != t || !slot->used) {
        PerfLock();
        // Another thread may have moved on meanwhile.
        slot = &table->slots[table->current];
        if (slot->time != t || !slot->used) {
            const LONG next = (table->current + 1) % MSGPERF_SLOTS;
            PerfSlot* nextSlot = &table->slots[next];
            if (nextSlot->time != t || !nextSlot->used) {
                InterlockedExchange(&nextSlot->bytes, slot->bytes);
                nextSlot->time = t;
                nextSlot->used = 1;
            }
            table->current = next;
            slot = nextSlot;
        }
        PerfUnlock();
    }
    InterlockedExchangeAdd(&slot->bytes, (LONG)bytes);
}

unsigned MsgPerfGetRate(unsigned counter) {
    if (!(counter < MSGPERF_COUNTERS)) {
        AssertFail("counter < arrsize(s_tables)", __FILE__, __LINE__);
        return 0;
    }
    PerfTable* table = &s_tables[counter];
    const unsigned t = SlotTime();
    unsigned rate = 0;
    PerfLock();
    const unsigned current = (unsigned)table->current;
    const PerfSlot* now = &table->slots[current];
    // Oldest slot first: the first within 4096 ms gives the widest window.
    for (unsigned i = 1; i < MSGPERF_SLOTS; ++i) {
        const PerfSlot* slot = &table->slots[(current + i) % MSGPERF_SLOTS];
        if (!slot->used)
            continue;
        const unsigned age = t - (unsigned)slot->time;
        if (age > MSGPERF_SLOTS * MSGPERF_SLOT_MS)
            continue;
        if (age) {
            const uint32_t bytes = (uint32_t)now->bytes - (uint32_t)slot->bytes;
            rate = (unsigned)((uint64_t)bytes * 1000u / age);
        }
        break;
    }
    PerfUnlock();
    return rate;
}
