// The attribute point list: one agent's attributes, each with its rank and
// a decrease and an increase button that spend or refund points through
// the character client.  The deck builder embeds it.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_ATTRIB_LIST_STYLE_NO_PANEL = 0x1000,
    GM_ATTRIB_LIST_MSG_SET_AGENT = 70,      // param1 agent
    GM_ATTRIB_LIST_CHILD_VIEW = 0,

    GM_ATTRIB_ITEM_CHILD_DEC = 0,           // "BtnDec"
    GM_ATTRIB_ITEM_CHILD_INC = 1,           // "BtnInc"
    GM_ATTRIB_ITEM_CHILD_LEVEL = 2,         // "Level"
    GM_ATTRIB_ITEM_CHILD_NAME = 3,          // "Name"
    GM_ATTRIB_BTN_CHILD_BUTTON = 0,
    GM_ATTRIB_LEVEL_CHILD_TEXT = 0,

    GM_ATTRIB_ART_BUTTONS = 109042,         // 128 x 64: 8 images of 32 x 32
};

// Rank colours: below the base rank, above it, equal.
enum : uint32_t {
    GM_ATTRIB_RANK_BELOW = 0xFFE65046u,
    GM_ATTRIB_RANK_ABOVE = 0xFF4BB3F6u,
    GM_ATTRIB_RANK_EQUAL = 0xFFF0F0F0u,
};

// The rank shown (the effective rank, 0 when negative) and its colour.
uint32_t GmAttribRankColor(int32_t base, int32_t effective);
// A button's image: art index (0 decrease, 1 increase) x 4 + state (3
// disabled, 2 pushed, 1 under the mouse or focused, else 0).
unsigned GmAttribBtnImage(unsigned art, bool disabled, bool pushed, bool hover);
// A button's label (message 79): its colour, and its offset in pixels
// from the centre of the 32 x 32 image square (x to the right, y up).
struct GmAttribBtnLabel {
    uint32_t color;
    float dx, dy;
};
enum : uint32_t {
    GM_ATTRIB_LABEL_DISABLED = 0xFFA0A0A0u,
    GM_ATTRIB_LABEL_HOVER = 0xFFFFF5DFu,    // under the mouse or with the focus
    GM_ATTRIB_LABEL_NORMAL = 0xFFF0F0F0u,
};
// The label of a button of art index art: hover is the mouse over it,
// focus the keyboard focus on it (the colour takes both, the offset only
// the mouse).
GmAttribBtnLabel GmAttribBtnLabelOf(unsigned art, bool disabled, bool pushed, bool hover, bool focus);
// The frame list inside the list's view.
unsigned GmAttribListGetList(unsigned listFrame);

int GmAttribListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmAttribListItemProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmAttribBtnDecProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmAttribBtnIncProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmAttribBtnArtProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmAttribLevelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
