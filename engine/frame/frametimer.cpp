// Frame timers.
//
// Timers are one-shot and measured in frame time.  The update walks the
// frames that have timers, and each frame's timers, with marker nodes, so
// handlers of message 55 may set, kill or destroy anything meanwhile: a
// timer set during the update is linked in front of the marker and waits
// for the next update.
#include "engine/frame/frametimer.h"

#include <math.h>
#include <new>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/blockpool.h"
#include "engine/frame/frameint.h"

using IFrame::CTimer;

static CBlockPool s_timerPool;
// Frames with at least one timer, most recently set first.
static TList<CTimer> s_timerFrames(LINK_OFFSET(CTimer, m_link));

static bool IsMarker(const CTimer::Node* node) {
    return isinf(node->period) != 0;
}

static void TimerNodeFree(CTimer::Node* node) {
    node->link.Unlink();
    node->~Node();
    BlockPoolFree(&s_timerPool, node);
}

// Leaves the list of frames with timers when no timer is left.
static void LeaveWhenEmpty(CTimer* timers) {
    for (CTimer::Node* node = timers->m_list.Head(); node; node = timers->m_list.Next(node)) {
        if (!IsMarker(node))
            return;
    }
    timers->m_link.Unlink();
}

CTimer::CTimer() : m_frame(nullptr), m_list(LINK_OFFSET(Node, link)) {}

CTimer::~CTimer() {
    Clear();
}

bool CTimer::Set(unsigned code, float seconds) {
    if (!(seconds >= 0)) {
        AssertFail("seconds >= 0", __FILE__, __LINE__);
        return false;
    }
    if (!(seconds < (float)HUGE_VAL)) {
        AssertFail("seconds < (float)HUGE_VAL", __FILE__, __LINE__);
        return false;
    }
    void* mem = BlockPoolAlloc(&s_timerPool, sizeof(Node), __FILE__);
    if (!mem)
        return false;
    Node* node = new (mem) Node;
    node->code = code;
    node->period = seconds;
    node->elapsed = 0;
    m_list.LinkHead(node);
    s_timerFrames.LinkHead(this);
    return true;
}

void CTimer::Kill(unsigned code) {
    Node* node = m_list.Head();
    while (node) {
        Node* next = m_list.Next(node);
        if (!IsMarker(node) && node->code == code)
            TimerNodeFree(node);
        node = next;
    }
    LeaveWhenEmpty(this);
}

void CTimer::Clear() {
    // Markers of a running update are unlinked too: that ends the update
    // of this frame.
    while (Node* node = m_list.Head()) {
        if (IsMarker(node))
            node->link.Unlink();
        else
            TimerNodeFree(node);
    }
    m_link.Unlink();
}

// Advances one frame's timers; message 55 for every one that runs out.
static void AdvanceFrame(CTimer* timers, float seconds) {
    CTimer::Node marker;
    marker.code = 0;
    marker.period = (float)HUGE_VAL;
    marker.elapsed = 0;
    timers->m_list.LinkHead(&marker);
    while (CTimer::Node* node = timers->m_list.Next(&marker)) {
        timers->m_list.Link(&marker, LIST_LINK_AFTER, node);
        if (IsMarker(node))
            continue;
        node->elapsed += seconds;
        if (node->period > node->elapsed)
            continue;
        FrameTimerRecord record = {node->code, node->elapsed};
        TimerNodeFree(node);
        LeaveWhenEmpty(timers);
        FrameSendInternal(timers->m_frame, FRAME_MSG_TIMER, reinterpret_cast<uintptr_t>(&record), 0);
        if (!marker.link.IsLinked())
            return;                             // the frame's timers were cleared
    }
    marker.link.Unlink();
}

void FrameTimersUpdate(float seconds) {
    CTimer marker;
    s_timerFrames.LinkHead(&marker);
    while (CTimer* timers = s_timerFrames.Next(&marker)) {
        s_timerFrames.Link(&marker, LIST_LINK_AFTER, timers);
        if (timers->m_frame)
            AdvanceFrame(timers, seconds);
    }
}

void FrameSetTimer(unsigned frameId, unsigned code, float seconds) {
    if (!frameId) {
        AssertFail("frameId", __FILE__, __LINE__);
        return;
    }
    if (!(seconds >= 0)) {
        AssertFail("seconds >= 0", __FILE__, __LINE__);
        return;
    }
    if (!(seconds < (float)((double)((float)HUGE_VAL)))) {
        AssertFail("seconds < (float)((double)((float)(1e+300 * 1e+300)))", __FILE__, __LINE__);
        return;
    }
    Frame* frame = FrameGetRecord(frameId);
    if (frame)
        frame->m_timers.Set(code, seconds);
}

void FrameKillTimer(unsigned frameId, unsigned code) {
    Frame* frame = FrameLookup(frameId);
    if (frame)
        frame->m_timers.Kill(code);
}
