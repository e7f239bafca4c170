// Class chains of frames and message dispatch.
#pragma once
#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "engine/frame/frame.h"

struct Frame;
struct FrameRegNode;

// One class of a frame's chain.
struct FrameClass {
    FRAMEPROC proc;
    void* param;                // the class's data slot
    unsigned flags;
};

enum : unsigned { FRAME_CLASS_CHUNK = 21 };

// Message part of a frame: index 0 of m_classes is the class without base,
// the last index the most derived class.
class CFrameClassChain {
public:
    CFrameClassChain();
    ~CFrameClassChain();
    CFrameClassChain(const CFrameClassChain&) = delete;
    CFrameClassChain& operator=(const CFrameClassChain&) = delete;

    TArray<FrameClass> m_classes;
    unsigned m_childId;
    unsigned m_frameId;
    TList<FrameRegNode> m_registrations;    // global-message subscriptions
};

// Number of frames whose message part exists.
unsigned FrameClassFrameCount();
// Message part construction: counts the frame and allocates its id.
void FrameClassChainConstruct(Frame* frame, unsigned childId);
// Message part destruction: releases the id, deletes the subscriptions and
// frees the chain; the last frame releases every class procedure.
void FrameClassChainDestruct(Frame* frame);

// Builds the chain from the most derived procedure down through the class
// queries (registering new procedures); createParams receives each class's
// create parameter, index for index.
void FrameClassChainQuery(Frame* frame, FRAMEPROC proc, void* createParam, TArray<void*>* createParams);
// Makes the classes dispatchable and sends FRAME_MSG_CREATE from the base up.
void FrameClassChainCreate(Frame* frame, TArray<void*>* createParams);
// Sends FRAME_MSG_DESTROY from the most derived class down.
void FrameClassChainDestroyClasses(Frame* frame);

// Sends to the most derived dispatchable class without checking the id.
int FrameSendTop(Frame* frame, unsigned msgId, uintptr_t param1, uintptr_t param2);
// Sends a frame-system message (not FRAME_MSG_CREATE or FRAME_MSG_DESTROY)
// to the most derived dispatchable class; 0 when none.
int FrameSendInternal(Frame* frame, unsigned msgId, uintptr_t param1, uintptr_t param2);
// Raises a notification (message 47 to the frame, then 46 to its parent).
int FrameNotifyInternal(Frame* frame, unsigned notifyId, uintptr_t param1, uintptr_t param2);
// Calls a procedure with a header of frame 0 (messages 4, 5 and 6).
int FrameCallProcNoFrame(FRAMEPROC proc, unsigned msgId, uintptr_t param1, uintptr_t param2);
