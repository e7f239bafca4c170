// Three small windows of the game view's window table that complete the
// inventory:
// - "InvAuxiliary": the items waiting in bag slot 6, dragged out one by
//   one or taken all at once ("AcceptAll", request 122); it closes itself
//   when the last one leaves (invaux.cpp);
// - "InvUpgrade": an offer about an item, answered with exactly one of
//   request 136 (closed or cancelled) or 137 (accepted) (invupgrade.cpp);
// - "InvAggregate": the carried bags 0-3 in one scrolling list of bag
//   pages, titled pages or one continuous grid by flag preference 87
//   (invaggregate.cpp).
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "engine/frame/framerect.h"

enum : unsigned {
    // Auxiliary window.
    INV_AUX_BAG_SLOT = 6,
    INV_AUX_CHILD_ACCEPT_ALL = 0,       // slot i is child i + 1
    INV_AUX_CHILD_SLOT_FIRST = 1,
    INV_AUX_SLOT_FLAGS = 0x800,
    INV_AUX_COLUMNS = 4,
    INV_AUX_TEXT_ACCEPT_ALL = 803,
    INV_AUX_MSG_STATE = 80,             // param1 unsigned* out: the items still in the bag (tests)

    // Upgrade window; create parameter: four words {first item, not read,
    // offered item, fourth item}.
    INV_UPGRADE_CHILD_CANCEL = 0,
    INV_UPGRADE_CHILD_ACCEPT = 1,
    INV_UPGRADE_CHILD_MESSAGE = 2,
    INV_UPGRADE_CHILD_INFO = 3,
    INV_UPGRADE_CHILD_IMAGE = 4,
    INV_UPGRADE_CHILD_NAME = 5,
    INV_UPGRADE_TEXT_MESSAGE = 52391,   // %str1% the fourth item, %str2% the first
    INV_UPGRADE_TEXT_CANCEL = 24,
    INV_UPGRADE_TEXT_ACCEPT = 39909,

    // Aggregate window.
    INV_AGGREGATE_CHILD_VIEW = 0,
    INV_AGGREGATE_PREF_MERGED = 87,
    INV_AGGREGATE_STYLE_MERGED = 0x7000,
    INV_AGGREGATE_STYLE_PAGES = 0x2000,
    INV_AGGREGATE_BAGS = 4,             // bag slots 0-3
};

int GmInvAuxiliaryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmInvUpgradeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmInvAggregateProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The auxiliary window's slot rectangle for slot i in a window of height h
// (rows of four 41 apart, the first row at the top, each next 50 lower).
FramePointF GmInvAuxSlotPosition(unsigned slot, float height);
