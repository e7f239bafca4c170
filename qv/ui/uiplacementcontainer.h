// Placement container: a frame whose items (child frames) are placed inside
// it by its alignment flags, each centred on an axis unless a flag pins it
// to an edge.  The frame queue builds on it.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Messages of the placement container.
enum : unsigned {
    UI_PLACEMENT_MSG_ADD_ITEM = 70,      // param1 const UiPlacementItemParam*, param2 unsigned* item
    UI_PLACEMENT_MSG_DESTROY_ITEM = 71,  // param1 child id
    UI_PLACEMENT_MSG_GET_ITEM = 72,      // param1 child id, param2 unsigned* item (CtlGetKeyValue72)
};

// Style bits every item gets.
enum : unsigned { UI_PLACEMENT_ITEM_STYLES = 0x300 };

// Alignment flags of the container (the parent edges it lies nearest to):
// its items are pinned to those edges instead of centred.
enum : unsigned {
    UI_PLACEMENT_ALIGN_LEFT = 0x2,
    UI_PLACEMENT_ALIGN_BOTTOM = 0x4,
    UI_PLACEMENT_ALIGN_RIGHT = 0x8,
    UI_PLACEMENT_ALIGN_TOP = 0x10,
};

struct UiPlacementItemParam {
    unsigned styles;
    unsigned childId;
    FRAMEPROC proc;
    void* createParam;
};

int UiPlacementProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Creates an item of the container; 0 when it could not be made.
unsigned UiPlacementAddItem(unsigned frameId, unsigned styles, unsigned childId, FRAMEPROC proc, void* createParam);
