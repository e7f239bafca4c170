// Agent status bar: an agent's health and energy as stat progress bars
// (uictlprogress.h), used by the heads-up, the commander windows, the
// party entries and the target frame.
//
// Built so far: the fill of one bar from an agent view's stat record.
#pragma once
#include <stdint.h>

struct AvStatRecord;

enum : unsigned {
    AGENT_STATUS_STYLE_SHOW_ENERGY = 0x10000,
    AGENT_STATUS_STYLE_SHOW_HEALTH = 0x20000,
    AGENT_STATUS_STYLE_COMPACT = 0x80000,
    AGENT_STATUS_PROGRESS_MAX = 2048,
    AGENT_STATUS_RECORD_HIDE_NUMBER = 0x10,
};

// What one bar is given (progress bar messages 72, 76, 81 and 82).
struct GmAgentStatusFill {
    unsigned fill;          // 0..2048
    unsigned reachable;     // 0..2048
    bool hasNumber;         // compact bars only
    unsigned number;
    int arrows;             // compact bars only
};

// The fill of a bar from a stat record: the fraction shown is the smaller
// of the current and the reachable fraction; compact bars show a number
// (at least `minNumber`, 0 when the record hides it) and the regeneration
// arrows (rate x maximum / arrowUnit, rounded); `scale` > 0 shrinks the
// bar (the reachable part then is the whole scaled bar).  Fractions that
// are not numbers or lie outside 0-1 are clamped first, so the bar never
// fills past its end.
GmAgentStatusFill GmAgentStatusFillBar(const AvStatRecord& record, bool compact, float arrowUnit, float minNumber,
                                       float scale);
