// Frame records: the parts every frame is made of, and the id table.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/list.h"
#include "engine/frame/frame.h"
#include "engine/frame/framecache.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framemsg.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framerel.h"
#include "engine/frame/frametext.h"
#include "engine/frame/frametimer.h"
#include "engine/frame/frametip.h"

// State word: every change goes through Set so that the parts react.
class CFrameState {
public:
    CFrameState() : m_value(0) {}
    unsigned Get() const { return m_value; }
    bool Test(unsigned mask) const { return (m_value & mask) != 0; }
    // Stores without telling the parts (construction and tear-down).
    void Init(unsigned value) { m_value = value; }
    unsigned m_value;
};

// The frame record.  Parts are constructed in this order and torn down as
// FrameDestroy describes.
struct Frame {
    int m_cacheDepth;
    FrameContent m_content;
    FrameCursor* m_cursor;
    int m_ctlSpec;
    unsigned m_formHash;
    TLink<Frame> m_link;
    FrameKeys m_keys;
    TArray<void*> m_layout;
    FrameMouse m_mouse;
    CFrameClassChain m_classChain;
    FrameNonClient m_nonclient;
    FrameRectPart m_rect;
    CFrameRelation m_relation;
    CFrameState state;
    unsigned m_styles;
    int m_textStyle;
    IFrame::CTimer m_timers;
    FrameTip* m_tip;
    unsigned m_userData;

    Frame() : m_layout(FRAME_LAYOUT_CHUNK) {}
    unsigned Id() const { return m_classChain.m_frameId; }
    Frame* Parent() const {
        CFrameRelation* parent = m_relation.GetParent();
        return parent ? parent->m_frame : nullptr;
    }
};

// The record of a valid id, or null (never asserts).
Frame* FrameFind(unsigned frameId);
// The record of an id, asserting "Validate(id)" when it is not valid.
Frame* FrameGetRecord(unsigned frameId);
// As FrameGetRecord, asserting "frameId" first for id 0.
Frame* FrameLookup(unsigned frameId);
// Whether the id's entry is the mark of a frame destroyed since the last
// tick.
bool FrameIsDying(unsigned frameId);

// Id table.
unsigned FrameIdAlloc(Frame* frame);
void FrameIdRelease(unsigned frameId);
// Tick: ids of frames destroyed since the last tick become free.
void FrameReleasePendingIds();

// The root frame, built without procedure, messages or notifications (id 1).
unsigned FrameCreateRoot();
Frame* FrameGetRoot();

// State change: new = ((old & ~clear) | set) ^ toggle; the parts are told.
void FrameStateChange(Frame* frame, unsigned set, unsigned clear, unsigned toggle);
bool FrameStateIsVisible(const Frame* frame);
bool FrameStateIsEnabled(const Frame* frame);
