// Progress of a long map operation (see msprogress.h).
#include "engine/map/services/msprogress.h"

void MsProgressInit(MsProgress* progress, MapProgressCallback callback, void* user) {
    progress->callback = callback;
    progress->user = user;
    progress->current = progress->position = progress->lastReported = 0.0f;
    progress->m_tasks.Clear();
    progress->m_tasks.Add({0.0f, 1.0f});
}

// A null record takes no part (callers without progress pass none).
void MsProgressPush(MsProgress* progress, float cost) {
    if (!progress)
        return;
    ASSERT(cost <= 1.0f);
    ASSERT(progress->m_tasks.Count());
    if (!progress->m_tasks.Count())
        return;
    // Copied before Add changes the array. Shares nest: at position 0.25 a cost of 0.5 under {0,
    // 1} gives {0.25, 0.75}, and a further 0.5 under that gives {0.25, 0.5}.
    const MsProgressRange top = progress->m_tasks.Top();
    progress->m_tasks.Add({progress->position, progress->position + (top.end - top.start) * cost});
}

void MsProgressPop(MsProgress* progress) {
    if (!progress)
        return;
    ASSERT(progress->m_tasks.Count() > 1);
    // The base range from MsProgressInit has to stay, since later pushes take their share of it.
    if (progress->m_tasks.Count() <= 1)
        return;
    // Jumps to the range's end even if nested steps covered less of it.
    progress->position = progress->current = progress->m_tasks.Pop().end;
    MsProgressReport(progress);
}

void MsProgressReport(MsProgress* progress) {
    if (!progress || !progress->callback)
        return;
    progress->lastReported = progress->current;
    progress->callback(0, progress->user, progress->current);
}
