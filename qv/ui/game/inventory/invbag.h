// The bag page: the slots of one bag of the local inventory as a grid of
// item slots, five columns, slot 0 at the bottom left.  Used by the
// inventory window and the storage, auxiliary and aggregate windows.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    INV_BAG_STYLE_NO_TITLE = 0x1000,    // no title bar class
    INV_BAG_STYLE_WIDE = 0x2000,        // as many columns as the width holds
    INV_BAG_STYLE_STACKED = 0x4000,     // continues the bag below in one grid

    INV_BAG_MSG_MOVE_IN = 70,           // param1 item, param2 split flag
    INV_BAG_NOTIFY_DRAG_ENDED = 6,
    INV_BAG_NOTIFY_REBUILT = 7,
    INV_BAG_CHILD_SLOT_FIRST = 2,       // slot i is child i + 2
    INV_BAG_SLOT_FLAGS = 0xA05,
    INV_BAG_ANY_SLOT = 255,
    INV_BAG_UI_MOVE = 0x1000019E,       // {item, bag slot, slot or 255, split}
    INV_BAG_UI_USE_AGENT = 0x1000019C,  // {0, out agent}
    INV_BAG_UI_USE = 0x1000019D,        // {item, agent}
    INV_BAG_UI_TRADE_ADD = 0x10000102,
    INV_BAG_UI_TRADE_REMOVE = 0x10000103,
    INV_BAG_ART_TILE = 134698,
    INV_BAG_CONTENT_TILED = 0x20,
    INV_BAG_KEY_FIRST = 178,            // key control of bag slot 0
    INV_BAG_NAME_FLAGS = 2,
};

constexpr float INV_SLOT_W = 39.0f, INV_SLOT_H = 48.0f, INV_PITCH_X = 41.0f, INV_PITCH_Y = 50.0f;

// The grid of a page: columns, first-row offset and bottom margin for a
// style, bag slot and page width, and the page's size for a slot count.
struct GmInvBagGrid {
    unsigned columns;
    unsigned offset;
    float margin;
};
GmInvBagGrid GmInvBagGetGrid(unsigned styles, unsigned bagSlot, float width);
float GmInvBagWidth(const GmInvBagGrid& grid);
float GmInvBagHeight(const GmInvBagGrid& grid, unsigned styles, unsigned slotCount);
// The lower left corner of slot i in a page of height h (units from the
// page's lower left).
FramePointF GmInvBagSlotPosition(const GmInvBagGrid& grid, unsigned slot);

int GmInvBagProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The item ids the page shows, slot by slot (tests).
bool GmInvBagGetItems(unsigned frameId, uint32_t* out, unsigned max, unsigned* count);
