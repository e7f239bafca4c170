// Global UI messages: subscriptions of frames to broadcast message ids.
#pragma once
#include <stdint.h>
#include "base/rtl/list.h"

class CFrameClassChain;

// A frame's subscription to one message id; it sits in the id's entry list
// and in the frame's own list.
struct FrameRegNode {
    CFrameClassChain* m_chain;
    unsigned m_id;
    TLink<FrameRegNode> m_entryLink;
    TLink<FrameRegNode> m_frameLink;
};

// Broadcast delivery without the check of the public function (the frame
// system's own messages below FRAME_MSG_EX).
void FrameBroadcastInternal(unsigned msgId, uintptr_t param1, uintptr_t param2);
// Unlinks and frees every subscription of a frame.
void FrameRegDestroyAll(CFrameClassChain* chain);
