// The game's small controls: the divider line, the small button look, the
// hint panel, the bullet, the tip check box, the collapsible group header,
// the shy text, the animated selection outline and the stat line with its
// section band and plus button.
//
// Each is a frame procedure used as a frame class; windows create them with
// FrameCreate(parent, style, child id, procedure, create parameter, name),
// and the hint panel and the stat section band are pushed on top of a frame
// that already shows the content (FramePushClass).  Coordinates grow
// upwards and rectangles are {x0, y0, x1, y1}; insets are {left, bottom,
// right, top}.
#pragma once
#include <stddef.h>
#include <stdint.h>

#include "engine/frame/frame.h"
#include "qv/ui/uictl.h"

struct HGrModel__;
typedef HGrModel__* HGrModel;

// Art files of the small controls (archive file ids).
enum : unsigned {
    UI_ART_SEPARATOR_HEAVY = 294789,    // 32 x 16, nine-slice with borders {5, 0, 5, 0}
    UI_ART_SEPARATOR = 143760,          // 32 x 4, the top row
    UI_ART_SEPARATOR_ALT = 329728,      // 32 x 4, the top row
    UI_ART_MENU_BTN_PUSHED = 134698,    // 32 x 32
    UI_ART_MENU_BTN_HOVER = 134696,     // 32 x 32
    UI_ART_MENU_BTN_CHECK = 157942,     // 64 x 64, the mark at {32, 0} size {32, 32}
    UI_ART_HINT_CLOSE = 151818,         // 32 x 16: two 16 x 16 images
    UI_ART_HINT_CLOSE_WARNING = 151820, // 32 x 16: two 16 x 16 images
    UI_ART_HINT_BODY = 151817,          // 32 x 32
    UI_ART_HINT_BODY_WARNING = 151819,  // 32 x 32
    UI_ART_HINT_BODY_ALT = 344369,      // 32 x 32
    UI_ART_BULLET = 108147,             // 32 x 16: two 13 x 13 images
    UI_ART_SELECTION_RING = 164397,
    UI_ART_STAT_SECTION = 134732,       // 128 x 32
};

// ---- divider ----
// Frame styles.
enum : unsigned {
    UI_CTL_SEPARATOR_STYLE_ALT = 0x1000,      // the alternative thin art
    UI_CTL_SEPARATOR_STYLE_HEAVY = 0x2000,
    UI_CTL_SEPARATOR_STYLE_VERTICAL = 0x4000,
};
// Never takes the mouse, answers no class query and passes nothing on.
int UiCtlSeparatorProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// ---- small button look ----
// A skin on the game's button for small menu and paging buttons.
int UiCtlMenuBtnProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// ---- hint panel ----
// Class flags given to FramePushClass.  The warning look wins over the
// alternative one.
enum : unsigned {
    UI_CTL_HINT_CLOSABLE = 0x01,
    UI_CTL_HINT_WARNING = 0x02,
    UI_CTL_HINT_ALT = 0x04,
};
// The close box's non-client part (hit test and message 41).
enum : unsigned { UI_CTL_HINT_PART_CLOSE = 2 };
int UiCtlHintProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// ---- bullet ----
enum : unsigned {
    UI_CTL_BULLET_MSG_SET_STATE = 74,   // param1: 0 shows image 1, any other value image 0
};
int UiCtlBulletProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// ---- tip check box ----
// Create parameter: the coded label.  Child 0 is the check box; messages
// from 70 up go to it and its notifications above 5 are raised again from
// this frame.
enum : unsigned { UI_CTL_TIP_CHECK_CHILD_BOX = 0 };
int UiCtlTipCheckProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// ---- tip button ----
// A frame with the tool-tip look holding one game button (child 0) whose
// coded label is the create parameter; the button takes the frame's style
// bits above 0xFFF.  A click of the button is raised again from this frame
// as notification 6; messages from 70 up go to the button.
enum : unsigned {
    UI_CTL_TIP_BUTTON_CHILD_BUTTON = 0,
    UI_CTL_TIP_BUTTON_NOTIFY_CLICK = 6,
};
int UiCtlTipButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// ---- header text ----
// A text control (CtlTextProc, create parameter the coded text) in the
// header text style 8.
enum : unsigned { UI_CTL_HEADER_TEXT_STYLE = 8 };
int UiCtlHeaderTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// ---- group header ----
// Create parameter: a pointer to the coded group name.
enum : unsigned {
    UI_CTL_GROUP_HEADER_STYLE_FIXED = 0x1000,     // no check box, label disabled
    UI_CTL_GROUP_HEADER_STYLE_NO_MOUSE = 0x2000,  // the label ignores the mouse
};
enum : unsigned {
    UI_CTL_GROUP_HEADER_CHILD_CHECK = 0,    // "CheckOpen"
    UI_CTL_GROUP_HEADER_CHILD_NAME = 1,     // "TxtName"
};
enum : unsigned {
    UI_CTL_GROUP_HEADER_MSG_IS_OPEN = 70,       // param2 int*
    UI_CTL_GROUP_HEADER_MSG_GET_NAME = 71,      // param2 TArray<wchar_t>*: the display text
    UI_CTL_GROUP_HEADER_MSG_SET_OPEN = 72,      // param1 value; no notification
    UI_CTL_GROUP_HEADER_MSG_SET_NAME = 73,      // param1 coded text
};
enum : unsigned {
    UI_CTL_GROUP_HEADER_NOTIFY_OPEN = 6,        // value 1: 1 opened, 0 closed
    UI_CTL_GROUP_HEADER_NOTIFY_DECODED = 7,     // value 1: the decode slot
};

class UiCtlGroupHeader : public CUiCtl {
public:
    void OnCreate(uintptr_t createParam) override;
    void OnChildNotify(uintptr_t record) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
};
int UiCtlGroupHeaderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// A group's header and content (or any column of children) stacked: the
// shown children among `children` placed from the top (`height`, the
// client height) down, each at width `width` and its own height; and the
// height they take at that width.
void UiCtlGroupStack(unsigned frameId, const unsigned* children, size_t count, float width, float height);
float UiCtlGroupStackHeight(unsigned frameId, const unsigned* children, size_t count, float width);

// ---- shy text ----
// A text that fades while the mouse is over a watched sibling.
enum : unsigned {
    UI_CTL_TEXT_SHY_MSG_WATCH = 78,     // param1: the sibling's child id (-1 none)
};
int UiCtlTextShyProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// ---- animated selection ----
enum : unsigned { UI_CTL_ANIM_SELECTION_STYLE_THIN = 0x1000 };   // thin and slow

struct UiCtlAnimSelectionRing {
    unsigned frameId;
    float offset;       // texture offset in [0, 1)
    float speed;        // texture lengths per second
    HGrModel model;
};
int UiCtlAnimSelectionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The ring of a selection frame (null when it has none); for tests and
// tools that look at the animation.
const UiCtlAnimSelectionRing* UiCtlAnimSelectionGetRing(unsigned frameId);

// ---- stat line ----
enum : unsigned {
    UI_CTL_STAT_CHILD_NAME = 0,
    UI_CTL_STAT_CHILD_VALUE = 1,
};
enum : unsigned {
    UI_CTL_STAT_MSG_SET_NAME = 70,      // param1 coded text
    UI_CTL_STAT_MSG_SET_VALUE = 71,     // param1 coded text
    UI_CTL_STAT_MSG_SET_NUMBER = 72,    // param1 signed number
};
enum : unsigned {
    UI_CTL_STAT_STRING_NUMBER = 4,      // a number >= 0
    UI_CTL_STAT_STRING_NEGATIVE = 5,    // a number < 0, its magnitude as argument
    UI_CTL_STAT_STRING_PLUS = 8,        // the plus button's label, literal argument "+"
};
int UiCtlStatProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlStatValueProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlStatValuePanelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlStatSectionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The title-bar class of bag pages: 20 units reserved at the top, where the
// frame's title (FrameSetTitle) shows on the left and its hot key
// (FrameSetHotkey) on the right.
int UiTitledPanelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int UiCtlStatPlusBtnProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
