// Controls: reusable interface elements built as classes of frames.
//
// A control is a frame procedure used as a frame class.  Its state record
// lives in the class data slot from frame message 9 (create) to 11
// (destroy).  Every engine control names CtlDefProc as its base class;
// CtlDefProc names the frame system's element procedure.  CtlDefDlgProc is
// pushed on dialog frames (or named as the base of a dialog class) and
// keeps the keyboard focus among the dialog's controls.
//
// Control messages are numbered from FRAME_MSG_EX (70) per class, so the
// same id means different things to different classes; a class passes an
// id it does not know down with FrameDefProc.  Inputs travel in param1,
// outputs through param2 (the getters of the CtlGetFirstOut family pass
// the result's address in param1).  Notifications are numbered from
// FRAME_NOTIFY_EX (6) per class and raised with FrameNotify.
//
// The public operations of controls are the message senders of
// ctlsend.h: one function per shape and message id, shared by every
// control whose operation has that shape and id.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Style bit common to all controls: the control takes the keyboard focus
// (a left click gives it the focus and the Tab walk stops on it).
enum : unsigned { CTL_STYLE_TABSTOP = 0x1000 };

// Flags of CtlFocusNext.
enum : unsigned {
    CTL_FOCUS_BACKWARD = 0x1,       // previous siblings, last children first
    CTL_FOCUS_SKIP_START = 0x2,     // the start frame's own subtree is not searched first
};

// Frame system key ids and modifiers the framework reads.
enum : unsigned {
    CTL_KEY_TAB = 22,
    CTL_MOD_ALT = 0x1,
    CTL_MOD_CTRL = 0x2,
    CTL_MOD_SHIFT = 0x4,
};

// Base class of every control.
int CtlDefProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Class of dialog frames: focus on activation, on a click and when the
// dialog itself receives the focus; enabling and disabling the tree.
int CtlDefDlgProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// Callback of the focus walk: non-zero accepts the frame and ends the walk.
typedef int (*CtlFocusProc)(unsigned frameId, uintptr_t user);

// Walks the frames after (or, backward, before) start in child order,
// children before their parent, wrapping at the nearest dialog
// (CtlDefDlgProc), offering every enabled, visible frame with the class
// CtlDefProc to the callback.  Returns non-zero when the walk stopped (the
// callback accepted a frame, or the walk came back to start), 0 otherwise.
int CtlFocusNext(unsigned startId, unsigned flags, CtlFocusProc callback, uintptr_t user);
// Searches frame's subtree depth first (children first, then the frame
// itself) for a frame the callback accepts; 1 at once when frame is stopId.
int CtlFocusSearch(unsigned frameId, unsigned stopId, unsigned flags, CtlFocusProc callback, uintptr_t user);
// The walk's usual callback: a frame with CTL_STYLE_TABSTOP takes the focus.
int CtlFocusTake(unsigned frameId, uintptr_t user);

// Enables or disables every descendant of frame, passing over the subtrees
// of children with frame style 0x20 (pop-ups keep their own state).
void CtlDlgEnableTree(unsigned frameId, bool enabled);
