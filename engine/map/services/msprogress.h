// Progress of a long map operation (load, create, bloat).
//
// A record holds a stack of ranges within 0..1; a step pushes its share of
// the top range and pops it when done, which moves the position to the end
// of that share and reports it to the callback.  Layer owners push and pop
// sub-ranges inside their handlers.
#pragma once
#include "base/rtl/array.h"

// Progress of a long map operation: position in 0..1.
typedef void (*MapProgressCallback)(unsigned reserved, void* user, float position);

struct MsProgressRange {
    float start, end;
};

struct MsProgress {
    MapProgressCallback callback = nullptr;   // may be null
    void* user = nullptr;
    float current = 0.0f;
    float position = 0.0f;
    float lastReported = 0.0f;
    TArray<MsProgressRange> m_tasks{32};
};

// One range {0, 1}, position 0.
void MsProgressInit(MsProgress* progress, MapProgressCallback callback, void* user);
// Pushes cost (0..1) of the top range, starting at the position.
void MsProgressPush(MsProgress* progress, float cost);
// Ends the top range: the position moves to its end and is reported.
void MsProgressPop(MsProgress* progress);
// Reports the current value to the callback (when one is set).
void MsProgressReport(MsProgress* progress);
