// The item slot of the inventory windows: one item (or none) over a
// background image of its kind, a drag source for its item and a drop
// target that answers the drop query from the table below.  The owner (a
// bag page, the bag bar, the equipment panel, the storage panes) configures
// it by messages and hears what the player did through its notifications;
// the slot itself changes nothing in the item client.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    // Messages to the slot.
    INV_SLOT_MSG_USE = 77,              // param1 drag kind, param2 HGrTexture overlay (may be null)
    INV_SLOT_MSG_KIND = 78,             // param1 background image index
    INV_SLOT_MSG_CLASS = 79,            // param1 class mask
    INV_SLOT_MSG_FLAGS = 80,            // param1 slot flags
    INV_SLOT_MSG_KEY = 81,              // param1 key code (0 none)
    INV_SLOT_MSG_ITEM = 82,             // param1 item id (0 empty)
    INV_SLOT_MSG_MARK = 83,             // param1 0 or 1
    INV_SLOT_MSG_STATE = 84,            // param1 GmInvSlotState* out (owners and tests read it)

    // Notifications raised by the slot.
    INV_SLOT_NOTIFY_PAGE_DROP = 6,      // param1 the drag value (a book page record)
    INV_SLOT_NOTIFY_CLICK = 7,          // param1 const FramePointF* in the parent's units
    INV_SLOT_NOTIFY_DOUBLE_CLICK = 8,   // param1 const FramePointF*
    INV_SLOT_NOTIFY_HOVER = 9,          // param1 the slot's item
    INV_SLOT_NOTIFY_DROP = 10,          // param1 item, param2 split flag
    INV_SLOT_NOTIFY_CLASS_DROP = 11,    // param1 item
    INV_SLOT_NOTIFY_DRAG_ENDED = 12,

    // Slot flags.
    INV_SLOT_ACCEPT_EMPTY_BAG = 0x1,
    INV_SLOT_ACCEPT_FULL_BAG = 0x2,
    INV_SLOT_ACCEPT_ITEM = 0x4,
    INV_SLOT_PLAIN_LOOK = 0x8,
    INV_SLOT_EQUIP_SET = 0x20,
    INV_SLOT_IMAGE_80 = 0x40,
    INV_SLOT_IMAGE_100 = 0x80,
    INV_SLOT_LOCKED = 0x100,
    INV_SLOT_NO_EQUIPPED = 0x200,
    INV_SLOT_FORCE_HIGHLIGHT = 0x400,
    INV_SLOT_COUNT = 0x800,
    INV_SLOT_DRAGGED = 0x1000,

    // Drag kinds.
    INV_DRAG_PAGE = 1,
    INV_DRAG_GOLD = 3,
    INV_DRAG_GOLD_STORED = 4,
    INV_DRAG_ITEM = 5,
    INV_DRAG_BAG = 6,
    INV_DRAG_APPLY = 11,
    INV_DRAG_DYE = 12,
    INV_DRAG_KIT = 13,
    INV_DRAG_SALVAGE = 14,
    INV_DRAG_USE_21 = 15,

    // Drop results.
    INV_DROP_NONE = 0,
    INV_DROP_COMBINE = 2,
    INV_DROP_MOVE = 3,
    INV_DROP_TRASH = 4,
    INV_DROP_GOLD = 5,
    INV_DROP_CLASS = 6,
    INV_DROP_DYE = 7,
    INV_DROP_OPEN_BAG = 8,
    INV_DROP_SALVAGE_UPGRADE = 11,
    INV_DROP_SALVAGE = 12,
    INV_DROP_KIT = 13,

    // Background kinds (images of the shared list).
    INV_SLOT_KIND_BAG_0 = 10,
    INV_SLOT_KIND_BAG_2 = 11,
    INV_SLOT_KIND_BAG_1 = 12,
    INV_SLOT_KIND_OPEN = 13,
    INV_SLOT_KIND_NONE = 15,
    INV_SLOT_KIND_16 = 16,
    INV_SLOT_IMAGES = 20,

    // Art and sounds (archive file ids).
    INV_SLOT_ART_BACK_A = 157726,       // appearance slot 6 set
    INV_SLOT_ART_BACK_B = 157728,
    INV_SLOT_ART_CURSOR = 134684,
    INV_SLOT_CURSOR_ACCEPT = 9075,
    INV_SLOT_CURSOR_REFUSE = 8957,
    INV_SLOT_CURSOR_REFUSE_MARK = 89820,
    INV_SLOT_CURSOR_APPLY = 9085,
    INV_SLOT_CURSOR_SALVAGE = 111825,
    INV_SLOT_CURSOR_UPGRADE = 265534,
    INV_SOUND_DYE = 91632,
    INV_SOUND_KIT = 91622,

    INV_ITEM_TYPE_BAG = 3,
    INV_ITEM_FORMULA_NONE = 1498,
};

// The state a drop query reads: the slot's item, flags and class mask.
struct GmInvSlotInfo {
    uint32_t item;
    uint32_t flags;
    uint32_t classMask;
};

// The image flags (message 73 of the item image) for a slot's state.
uint32_t GmInvSlotImageFlags(uint32_t slotFlags, unsigned kind, uint32_t item, bool highlight, bool marked);
// The drop query's answer for a dragged item of a kind over the slot;
// *candidate the dragged item when the answer is a move (3), else 0.
unsigned GmInvSlotDropResult(const GmInvSlotInfo& slot, unsigned kind, uint32_t dragged, uint32_t* candidate);
// The bag slot a bag item provides (ITEM_BAG_SLOTS when it provides none)
// and how many items that bag holds.
unsigned GmInvBagItemSlot(uint32_t item, unsigned* itemCount);

int GmInvSlotProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// What a slot shows, read by its owner and by tests.
struct GmInvSlotState {
    uint32_t item;
    uint32_t flags;
    unsigned kind;
    bool highlight;
    bool marked;
    uint32_t imageFlags;
    uint32_t candidate;
};
bool GmInvSlotGetState(unsigned frameId, GmInvSlotState* out);
// Whether the shared background list exists (tests of its lifetime).
bool GmInvSlotHasBackground();
