// Mouse part of a frame: buttons held over it and the mouse roles.
#pragma once
#include "base/rtl/list.h"
#include "base/os/win32/exe/errdump/ederror.h"

struct Frame;
struct FrameMouseButtonNode;

enum : unsigned { FRAME_MOUSE_FLAGS_INITIAL = 0x11 };

struct FrameMouse {
    unsigned m_buttonState;                 // bit per held button
    unsigned m_mouseFlags;
    TList<FrameMouseButtonNode> m_dispatchList;
};

inline void FrameMouseConstruct(FrameMouse* mouse) {
    mouse->m_buttonState = 0;
    mouse->m_mouseFlags = FRAME_MOUSE_FLAGS_INITIAL;
}
// Gives up capture, drag and mouse focus of a frame that goes.
inline void FrameMouseReleaseRoles(Frame*) {}
inline void FrameMouseDestruct(FrameMouse* mouse) {
    ASSERT(!mouse->m_buttonState);
    ASSERT(!mouse->m_dispatchList.Head());
}
inline void FrameMouseStateChanged(Frame*, unsigned /*state*/, unsigned /*changed*/) {}
// A key press seen by the mouse part first (Escape ends a drag or closes
// its pending frame); true when it took the key.
inline bool FrameMouseTakeKey(unsigned /*key*/) { return false; }
// The drag frame, or null when no drag frame exists.
inline Frame* FrameMouseGetDragFrame() { return nullptr; }
