// The equipment-colour page of creation state 4, child 5 "ItemColor" of the
// creation frame: one editor per armour slot (head, torso, legs, hands,
// feet) with the slot's item icon and a dye colour picker, and a label
// above each; the head editor also offers to show the headgear.  The
// editor last pointed at is bright, the others dim.  Create parameter: the
// CharCreateContext.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    CR_ITEMCOLOR_EDITORS = 5,               // editors 0..4 (context slots), labels 5..9
    CR_ITEMCOLOR_CHILD_LABEL_FIRST = 5,
    // Children of an editor.
    CR_ITEMCOLOR_EDIT_CHILD_SHOW_HEAD = 0,
    CR_ITEMCOLOR_EDIT_CHILD_ICON = 1,
    CR_ITEMCOLOR_EDIT_CHILD_COLORS = 2,
    // Editor messages.
    CR_ITEMCOLOR_EDIT_MSG_COLOR = 70,       // param1 dye colour id: selects it in the picker
    CR_ITEMCOLOR_EDIT_MSG_ITEM = 71,        // param1 item id (0 none): shows it in the icon
    CR_ITEMCOLOR_EDIT_MSG_RELAYOUT = 72,
    // Editor notifications to the page.
    CR_ITEMCOLOR_EDIT_NOTIFY_SHOW_HEAD = 6, // param1 1 checked, 0 cleared
    CR_ITEMCOLOR_EDIT_NOTIFY_PICKED = 7,    // param1 context slot, param2 colour index
    CR_ITEMCOLOR_SOUND_CHECK = 175330,
    CR_ITEMCOLOR_STR_SHOW_HEAD = 409,
};

int CrItemColorProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// A slot editor (create parameter: a CrItemColorEditParam).
class CharCreateContext;
struct CrItemColorEditParam {
    CharCreateContext* context;
    uint32_t slot;                          // context slot < EQUIPMENT_SLOTS
};
int CrItemColorEditProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The slot colours offered (ConstItemColorGetSlotColor up to its first 0);
// returns the count (at most max).
unsigned CrItemColorList(uint32_t* out, unsigned max);
