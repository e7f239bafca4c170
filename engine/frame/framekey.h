// Keyboard part of a frame: key registrations and the keyboard roles.
#pragma once
#include "base/rtl/list.h"

struct Frame;
struct FrameKeyNode;

struct FrameKeys {
    TList<FrameKeyNode> m_keyList;
    TList<FrameKeyNode> m_allKeyList;
};

// Gives up the keyboard focus and the modal roles of a frame that goes.
inline void FrameKeyReleaseRoles(Frame*) {}
inline void FrameKeyStateChanged(Frame*, unsigned /*state*/, unsigned /*changed*/) {}
