// Frame timers: one-shot timers in frame time.
#pragma once
#include "base/rtl/list.h"

struct Frame;

namespace IFrame {

class CTimer {
public:
    struct Node {
        unsigned code;
        float period;           // +infinity: an iteration marker
        float elapsed;
        TLink<Node> link;
    };

    CTimer();
    ~CTimer();
    CTimer(const CTimer&) = delete;
    CTimer& operator=(const CTimer&) = delete;

    bool Set(unsigned code, float seconds);
    void Kill(unsigned code);
    void Clear();

    Frame* m_frame;             // null for the update's marker
    TLink<CTimer> m_link;       // in the list of frames with timers
    TList<Node> m_list;         // newest first
};

}  // namespace IFrame

// Advances every frame timer by the raw frame step (once per frame event).
void FrameTimersUpdate(float seconds);
