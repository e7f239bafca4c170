// Agent status bar.  The fill of a bar comes from the agent view's stat
// record (current and reachable fraction, maximum points, rate); the
// record is read on every tick, so the numbers here are recomputed often
// and must never trip the progress bar's own bounds check: a fraction that
// is not a number (a maximum of 0 on the server's side) or outside 0-1 is
// clamped, and the filled part never passes the reachable one.
#include "qv/ui/game/gmagentstatus.h"

#include <math.h>

#include "qv/agentview/avchardata.h"

namespace {

float StatusClamp01(float f) {
    if (!(f >= 0.0f))       // negative or not a number
        return 0.0f;
    return f > 1.0f ? 1.0f : f;
}

unsigned StatusRound(float v) {
    return v <= 0.0f ? 0u : (unsigned)floorf(v + 0.5f);
}

}  // namespace

GmAgentStatusFill GmAgentStatusFillBar(const AvStatRecord& record, bool compact, float arrowUnit, float minNumber,
                                       float scale) {
    GmAgentStatusFill out = {};
    const float reachable = StatusClamp01(record.value);
    const float current = StatusClamp01(record.fraction);
    const float f = current < reachable ? current : reachable;
    if (compact) {
        out.hasNumber = true;
        if (!(record.flags & AGENT_STATUS_RECORD_HIDE_NUMBER)) {
            const float points = f * (float)record.maximum;
            out.number = (unsigned)floorf((points > minNumber ? points : minNumber) + 0.001f);
        }
        const float arrows = arrowUnit > 0 && isfinite(record.rate) ? record.rate * (float)record.maximum / arrowUnit
                                                                    : 0.0f;
        out.arrows = (int)lroundf(arrows > 100.0f ? 100.0f : arrows < -100.0f ? -100.0f : arrows);
    }
    if (scale > 0) {
        out.fill = StatusRound(f * scale * AGENT_STATUS_PROGRESS_MAX);
        out.reachable = StatusRound(scale * AGENT_STATUS_PROGRESS_MAX);
    } else {
        out.fill = StatusRound(f * AGENT_STATUS_PROGRESS_MAX);
        out.reachable = StatusRound(reachable * AGENT_STATUS_PROGRESS_MAX);
    }
    if (out.fill > out.reachable)
        out.fill = out.reachable;
    return out;
}
