// View: a scrolling window.  It holds one page frame inside a clipping
// content frame, an optional header above it and up to two scroll bars,
// sizes the page to its wanted size, shows the bars only when needed and
// moves the page as the bars move.
#pragma once
#include <stdint.h>
#include "engine/controls/ctlsend.h"
#include "engine/frame/frame.h"

// Frame styles of the view.
enum : unsigned {
    CTL_VIEW_STYLE_BOTTOM_ALIGN = 0x2000,
    CTL_VIEW_STYLE_RIGHT_ALIGN = 0x4000,
    CTL_VIEW_STYLE_SCROLL_ON_BOTTOM = 0x8000,
    CTL_VIEW_STYLE_SCROLL_ON_LEFT = 0x10000,
    CTL_VIEW_STYLE_SCROLL_ON_RIGHT = 0x20000,
    CTL_VIEW_STYLE_SCROLL_ON_TOP = 0x40000,
    CTL_VIEW_STYLE_SCROLL_ALWAYS = 0x80000,
};

// Child ids of the view frame (the page is child 0 of the content frame).
enum : unsigned {
    CTL_VIEW_CHILD_CONTENT = 0,
    CTL_VIEW_CHILD_HEADER = 1,
    CTL_VIEW_CHILD_HSCROLL = 2,
    CTL_VIEW_CHILD_VSCROLL = 3,
};

// Control messages of the view, numbered down from the top so that they
// never meet the messages of the page classes they are forwarded to.
enum : unsigned {
    CTL_VIEW_MSG_GET_HEADER = 0x7FFFFFFF,       // param2 = unsigned*
    CTL_VIEW_MSG_HSCROLL_INFO = 0x7FFFFFFE,     // param2 = CtlViewScrollInfo*
    CTL_VIEW_MSG_SCROLL_SKIN = 0x7FFFFFFD,      // param2 = FRAMEPROC*, left 0 for none
    CTL_VIEW_MSG_GET_PAGE = 0x7FFFFFFC,         // param2 = unsigned*
    CTL_VIEW_MSG_VSCROLL_INFO = 0x7FFFFFFB,     // param2 = CtlViewScrollInfo*
    CTL_VIEW_MSG_SHOW_SCROLL = 0x7FFFFFFA,      // param1 = bool
    CTL_VIEW_MSG_MAKE_VISIBLE = 0x7FFFFFF9,     // param1 = const FrameRectF* in page units
    CTL_VIEW_MSG_SET_HEADER = 0x7FFFFFF8,       // param1 = const CtlViewCreate*
    CTL_VIEW_MSG_SET_HPOS = 0x7FFFFFF7,         // param1 = position
    CTL_VIEW_MSG_SET_STEP = 0x7FFFFFF6,         // param1 = step in units
    CTL_VIEW_MSG_SET_PAGE = 0x7FFFFFF5,         // param1 = const CtlViewCreate*
    CTL_VIEW_MSG_SET_VPOS = 0x7FFFFFF4,         // param1 = position
    CTL_VIEW_MSG_SHOW_HEADER = 0x7FFFFFF3,      // param1 = bool
};

// Notification of the view after a layout that changed the page size;
// value 1 = const CtlViewChange*.
enum : unsigned { CTL_VIEW_NOTIFY_CHANGED = 0x7FFFFFFF };

// Create parameter of the view and record of messages 0x7FFFFFF8 and
// 0x7FFFFFF5: the frame to make.
struct CtlViewCreate {
    unsigned styles;
    FRAMEPROC proc;
    void* createParam;
};

// A bar's state; zeros without the bar.
struct CtlViewScrollInfo {
    int32_t size, min, max, pos;
};
static_assert(sizeof(CtlViewScrollInfo) == 16, "scroll info is 16 bytes");

struct CtlViewChange {
    float pageBefore[2];
    CtlViewScrollInfo hBefore, vBefore;
    float pageAfter[2];
    CtlViewScrollInfo hAfter, vAfter;
};

int CtlViewProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The view's operations; those of a shared shape are the shared senders.
inline unsigned CtlViewGetHeader(unsigned frameId) { return CtlGetValue7FFFFFFF(frameId); }
inline void CtlViewGetScrollInfo2(unsigned frameId, CtlViewScrollInfo* info) { CtlGetOut7FFFFFFE(frameId, info); }
inline unsigned CtlViewGetPage(unsigned frameId) { return CtlGetValue7FFFFFFC(frameId); }
inline void CtlViewGetScrollInfo3(unsigned frameId, CtlViewScrollInfo* info) { CtlGetOut7FFFFFFB(frameId, info); }
inline void CtlViewShowScrollBars(unsigned frameId, bool show) { CtlSetValue7FFFFFFA(frameId, show); }
inline void CtlViewMakeVisible(unsigned frameId, const FrameRectF* rect) {
    CtlSetValue7FFFFFF9(frameId, (uintptr_t)rect);
}
void CtlViewCreateHeader(unsigned frameId, unsigned styles, FRAMEPROC proc, void* createParam);
inline void CtlViewSetScrollValue2(unsigned frameId, int pos) { CtlSetValue7FFFFFF7(frameId, (uintptr_t)(intptr_t)pos); }
inline void CtlViewSetStep(unsigned frameId, unsigned step) { CtlSetValue7FFFFFF6(frameId, step); }
void CtlViewCreateContent(unsigned frameId, unsigned styles, FRAMEPROC proc, void* createParam);
inline void CtlViewSetScrollValue3(unsigned frameId, int pos) { CtlSetValue7FFFFFF4(frameId, (uintptr_t)(intptr_t)pos); }
inline void CtlViewShowHeader(unsigned frameId, bool show) { CtlSetValue7FFFFFF3(frameId, show); }
