// Non-client elements: the part's address keys the frame's entry in the
// non-client table.
#pragma once
#include "base/rtl/log.h"
#include "engine/event/event.h"

struct Frame;

struct FrameNonClient {};

inline void FrameNonClientDestruct(Frame*) {}

// Title bars, edges and close buttons are not built yet: the presses, moves
// and releases the mouse part hands the non-client focus are dropped.
inline void FrameNonClientPress(Frame*, const EventMouseRecord&, unsigned /*element*/) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "frame non-client tracking: not built");
}
inline void FrameNonClientMove(Frame*, const EventMouseRecord&, unsigned /*element*/) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "frame non-client tracking: not built");
}
inline void FrameNonClientRelease(Frame*, const EventMouseRecord&, unsigned /*element*/) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "frame non-client tracking: not built");
}
// Ends the tracking of the frame that stops being the non-client focus.
inline void FrameNonClientEnd(Frame*) {}
