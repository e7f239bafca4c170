// The item icon control: one item as an icon in a frame, with the frame's
// look following the control's state, the item's rarity colour on the
// frame, a stack count in digits, a key label and two optional marks.
// While the item's model file is not yet in the archive a small overlay
// (child 0, GmCtlItemFetchProc) shows that it is being fetched and fades
// away once the file arrives.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Item kinds.
enum : unsigned {
    GM_CTL_ITEM_TYPE_ITEM = 0,          // item client
    GM_CTL_ITEM_TYPE_PVP = 1,           // PvP item table
    GM_CTL_ITEM_TYPE_UNLOCK = 2,        // unlock table
    GM_CTL_ITEM_TYPES = 3,              // also: none
    ITEM_MODELS = 10,
    ITEM_STACK_SIZE_MAX = 250,
    GM_CTL_ITEM_COUNT_NONE = 0xFFFFFFFFu,
};

// Display flags (message 73).
enum : uint32_t {
    GM_CTL_ITEM_FLAG_NO_FRAME_A = 0x1,
    GM_CTL_ITEM_FLAG_NO_FRAME_B = 0x2,
    GM_CTL_ITEM_FLAG_PUSHED = 0x4,
    GM_CTL_ITEM_FLAG_DIMMED = 0x8,
    GM_CTL_ITEM_FLAG_COUNT = 0x20,
    GM_CTL_ITEM_FLAG_MARK_A = 0x40,
    GM_CTL_ITEM_FLAG_MARK_B = 0x80,
    GM_CTL_ITEM_FLAG_GENERIC_ICON = 0x200,
    GM_CTL_ITEM_FLAG_NO_TIP = 0x408,
    GM_CTL_ITEM_FLAG_HIGHLIGHT = 0x800,
    GM_CTL_ITEM_FLAG_ALT_FRAME = 0x1000,
};

// Control messages.
enum : unsigned {
    GM_CTL_ITEM_MSG_GET_ITEM = 70,      // param2 unsigned* out
    GM_CTL_ITEM_MSG_GET_COUNT = 71,     // param2 unsigned* out
    GM_CTL_ITEM_MSG_SET_COUNT = 72,     // param1 count (<= 250) or GM_CTL_ITEM_COUNT_NONE
    GM_CTL_ITEM_MSG_SET_FLAGS = 73,     // param1 display flags
    GM_CTL_ITEM_MSG_SET_KEY = 74,       // param1 key label code
    GM_CTL_ITEM_MSG_SET_ITEM = 75,      // param1 const GmCtlItemSet*
    GM_CTL_ITEM_MSG_SET_SIZE = 76,      // param1 const float[2] {w, h}
    GM_CTL_ITEM_CHILD_FETCH = 0,
    GM_CTL_ITEM_FETCH_NOTIFY_ARRIVED = 6,
};

// Create parameter (optional).
struct GmCtlItemCreate {
    uint32_t flags;
    uint32_t pvpIndex;
    uint32_t itemId;
    uint32_t kind;
};

// Message 75.
struct GmCtlItemSet {
    uint32_t pvpIndex;
    uint32_t itemId;
    uint32_t kind;
};

// Create parameter of the fetch overlay.
struct GmCtlItemFetchCreate {
    uint32_t itemId;
    uint32_t kind;
    uint32_t fileId;            // the model file waited for
};

int GmCtlItemImageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmCtlItemFetchProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// ---- rules (public for the tests) ----
// The key label cell (0-21) of a key code, or -1 for no label.
int GmCtlItemKeyCell(unsigned keyCode);
// The stack count digits, left to right (up to four); returns how many.
unsigned GmCtlItemCountDigits(unsigned count, unsigned digits[4]);
// The frame colour from an item flag word (rarity; preference 88 on).
uint32_t GmCtlItemRarityColor(uint32_t itemFlags);

// What the last content update drew, read by tests.
struct GmCtlItemDrawn {
    bool frameShown;
    unsigned frameCell;
    uint32_t frameColor;
    unsigned stateCell;
    bool iconShown;
    unsigned iconAlpha;
    int keyCell;                // -1 none
    unsigned digitCount;
    unsigned digits[4];
    unsigned mark;              // 0 none, 4 mark A, 5 mark B (model slot)
};
bool GmCtlItemGetDrawn(unsigned frameId, GmCtlItemDrawn* out);
