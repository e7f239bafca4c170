// Message box: a dialog made of the library's own controls.
//
// A box shows a message (a mark-up text page in a scrolling view), an
// optional icon, one to three push buttons chosen by its style word and an
// optional check box.  A choice is raised to the parent as a notification;
// then the box destroys itself unless DLG_MSG_STYLE_KEEP_OPEN leaves that
// to its owner.  The box keeps no state record: its state is its style
// word, its children and one image list shared by every box for the icons.
// The game gives it its look by deriving a class that answers the skin
// query (message 70) and by setting the labels.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

struct EventHdr;
struct HFrameImageList__;
typedef HFrameImageList__* HFrameImageList;

// Box styles (the frame's style word).
enum : unsigned {
    DLG_MSG_STYLE_BTN_CANCEL = 0x1000,  // with OK, or with YES and NO: button 2 for Escape
    DLG_MSG_STYLE_BTN_CHECK = 0x2000,   // a check box (child 3)
    DLG_MSG_STYLE_BTN_NO = 0x4000,      // with YES: the two-choice set (buttons 6 and 4)
    DLG_MSG_STYLE_BTN_OK = 0x8000,      // button 5
    DLG_MSG_STYLE_BTN_YES = 0x10000,    // with NO: the two-choice set
    DLG_MSG_STYLE_ICON_2 = 0x20000,     // icon: image 2 of the shared image list
    DLG_MSG_STYLE_ICON_1 = 0x40000,     // icon: image 1
    DLG_MSG_STYLE_ICON_0 = 0x80000,     // icon: image 0
    DLG_MSG_STYLE_ICON_MASK = 0xE0000,
    DLG_MSG_STYLE_KEEP_OPEN = 0x100000, // a choice is raised, the owner destroys the box
    DLG_MSG_STYLE_WIDE = 0x400000,      // the message wraps at 560 instead of 360
};

// Child ids.
enum : unsigned {
    DLG_MSG_CHILD_ICON = 0,
    DLG_MSG_CHILD_TEXT = 1,
    DLG_MSG_CHILD_BTN_2 = 2,            // the only button, or the Escape button
    DLG_MSG_CHILD_CHECK = 3,
    DLG_MSG_CHILD_BTN_4 = 4,            // "no" of the two-choice set
    DLG_MSG_CHILD_BTN_5 = 5,            // OK
    DLG_MSG_CHILD_BTN_6 = 6,            // "yes" of the two-choice set
};

// Messages of the box.
enum : unsigned {
    DLG_MSG_MSG_SKIN = 70,              // param2 &DlgMsgSkin, zeroed (sent to itself)
    DLG_MSG_MSG_GET_CHECKED = 71,       // param2 &uint32_t
    DLG_MSG_MSG_SET_TEXT = 72,          // param1 coded text
    DLG_MSG_MSG_LABEL_2 = 73,           // param1 coded text
    DLG_MSG_MSG_SET_CHECKED = 74,       // param1 value
    DLG_MSG_MSG_LABEL_CHECK = 75,       // param1 coded text
    DLG_MSG_MSG_LABEL_4 = 76,           // param1 coded text
    DLG_MSG_MSG_LABEL_5 = 77,           // param1 coded text
    DLG_MSG_MSG_LABEL_6 = 78,           // param1 coded text
    DLG_MSG_MSG_SET_ICON = 79,          // param1 &CtlImgImage
};

// Notifications of the box (value 2 always 0).
enum : unsigned {
    DLG_MSG_NOTIFY_LINK = 6,            // value 1: the anchor's value
    DLG_MSG_NOTIFY_BTN_2 = 7,
    DLG_MSG_NOTIFY_CHECK = 8,           // value 1: 1 checked, 0 unchecked; the box stays
    DLG_MSG_NOTIFY_BTN_4 = 9,
    DLG_MSG_NOTIFY_BTN_5 = 10,
    DLG_MSG_NOTIFY_BTN_6 = 11,
};

// Message 70: the classes a derived class wants pushed on the buttons (the
// check box included) and on the text view; 0 pushes nothing.
struct DlgMsgSkin {
    FRAMEPROC buttonClass;
    FRAMEPROC textClass;
};

// Frame procedure of the box; its base is CtlDefDlgProc.  Create
// parameter: the message as a coded text, or null.
int DlgMsgProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// Sets the label of one of the box's buttons (child 2 to 6, the check box
// being 3); nothing when the box has no such child.
void DlgMsgSetButtonText(unsigned frameId, unsigned childId, const wchar_t* codedText);
// Raises the choice to the parent, then destroys the box unless it keeps
// itself open or the parent destroyed it meanwhile.
void DlgMsgClose(unsigned frameId, unsigned notifyId, uintptr_t value);
// The image list whose images 0 to 2 the icons show; the box keeps a
// reference of its own until the next call or the quit event.
void DlgMsgSetImageList(HFrameImageList imageList);
// Handler of the quit event: lets the shared image list go.
void DlgMsgReleaseImageList(const EventHdr& hdr, const void* data);
