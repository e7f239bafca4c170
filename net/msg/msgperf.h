// Traffic counters of all message connections: bytes received (counter 0)
// and sent (counter 1) in slots of 512 ms, for the network statistics.
#pragma once

enum : unsigned {
    MSGPERF_RECV = 0,
    MSGPERF_SEND = 1,
    MSGPERF_COUNTERS = 2,
    MSGPERF_SLOTS = 8,
    MSGPERF_SLOT_MS = 512,
    MSGPERF_OVERHEAD_BYTES = 52,    // counted per received block or sent buffer
};

// Adds bytes to a counter at the current time (TimeGetMs).  Thread-safe:
// moving to a new slot takes the counters' lock, the add itself is
// interlocked.
void MsgPerfAdd(unsigned counter, unsigned bytes);
// Bytes per second of a counter over the last (up to 4096) milliseconds;
// 0 when no older slot lies in that window.
unsigned MsgPerfGetRate(unsigned counter);
