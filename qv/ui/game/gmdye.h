// The dye window ("Dye", row 11 of the window table): up to four dyes in
// four slots and the item to colour on a preview of the controlled
// character; the dyes' colours combine into one mix word, a warning line
// tells why a mix cannot be applied and "Apply" sends the dye request.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    GM_DYE_CHILD_APPLY = 0,
    GM_DYE_CHILD_CANCEL = 1,
    GM_DYE_CHILD_SLOT_FIRST = 2,        // "Dye1" to "Dye4": children 2-5
    GM_DYE_CHILD_PREVIEW = 6,
    GM_DYE_CHILD_WARNING = 8,
    GM_DYE_SLOTS = 4,
    GM_DYE_WARNING_NONE = 1,            // the empty text
    GM_DYE_WARNING_NO_ITEM = 56451,
    GM_DYE_WARNING_NO_DYE = 56450,
    GM_DYE_WARNING_MIXED_KINDS = 56400, // a one-colour dye with a mixed one
    GM_DYE_WARNING_ONE_COLOUR = 56453,  // several dyes of one colour
    GM_DYE_WARNING_SAME = 56452,        // the item's present colours again
    GM_DYE_SOUND = 91632,
    GM_DYE_SLOT_MSG_EMPTY = 77,
    GM_DYE_SLOT_NOTIFY_CHANGED = 6,     // param1 the new dye (0 emptied)
    GM_DYE_PREVIEW_MSG_MIX = 84,        // param1 the mix word
    GM_DYE_PREVIEW_NOTIFY_ITEM = 8,     // param1 the new item (0 forgotten)
    GM_DYE_MSG_STATE = 90,              // window: param2 GmDyeState* (tests)
    GM_DYE_PREVIEW_MSG_BACKGROUND = 91, // preview: param2 uint32_t* the background ARGB (tests)
    GM_DYE_ITEM_TYPE_DYE = 10,
    GM_DYE_DRAG_KIND_ITEM = 5,          // an item of an inventory
    GM_DYE_DRAG_KIND_DYE = 2,           // a dye taken from a slot
};

// The create record of the window.
struct GmDyeCreate {
    uint32_t dyeItemId;     // into the first slot, or 0
    uint32_t itemId;        // onto the preview, or 0
};

struct GmDyeState {
    uint32_t mix;
    uint32_t dyes[GM_DYE_SLOTS];
    uint32_t itemId;
    unsigned warning;       // the text id shown
};

// 2-bit counters per colour of a colour word's nibbles (0 for 0).
uint32_t GmDyeColorHistogram(uint32_t colors);
// The mix of the dyes' colour words in slot order (0 for an empty slot),
// nibble by nibble, kept to 16 bits.
uint32_t GmDyeMix(const uint32_t colors[GM_DYE_SLOTS]);
// The warning text of a mix (GM_DYE_WARNING_NONE without one): the dyes'
// colour words in slot order, whether there is an item, whether it is
// dyed already and its colour word.
unsigned GmDyeWarning(const uint32_t colors[GM_DYE_SLOTS], bool hasItem, bool itemDyed, uint32_t itemColors);
// The background of a mix: its colours' dye colours averaged, opaque;
// 0xFF808080 for 0.  Nibbles that name no item colour (14 and 15) count
// as no colour.
uint32_t GmDyeMixBackground(uint32_t mix);
// Dresses a doll with the player's equipped items in use, slots 0-8 but
// skipSlot (slot 7 only with character context bit 0x20, slot 8 only with
// 0x80); the slots of emptySlots (bit per slot) get none.
void GmDyeDressDoll(unsigned doll, unsigned skipSlot, uint32_t emptySlots);
// The same from slot firstSlot, with the context bits that show slots 7
// and 8 given (the mercenary roster's preview reads its own).
void GmDyeDressDollFrom(unsigned doll, unsigned firstSlot, unsigned skipSlot, uint32_t emptySlots, uint32_t show7,
                        uint32_t show8);
// Whether an item may be dyed: not 0, not flagged 0x200, not a dye, held
// by the controlled character.
bool GmDyeCanUse(uint32_t itemId);

int GmDyeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmDyeSlotProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmDyePreviewProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
