// Inventory window (inv.h).
//
// The window's own state is the open bag and the frame id; everything it
// shows comes from its children and the item client.
//
// Opening a bag (Select) destroys the page of the open bag and shows or
// creates the page of the new one, or, when the bag asked for is the open
// one or holds no bag, leaves no bag open.  A page made invisible during
// a drag is the exception: when a drag hovers over another bag on the bar,
// the page the drag started in must live until the drag ends (its slot is
// the drag's source), so it is only hidden; its notification at the end
// of the drag removes every page but the open one.
//
// Layout stacks the children from the bottom: the roster, a 2-unit gap,
// the divider, the equipment panel, a 5-unit gap, the bag bar and, when a
// bag is open, an 8-unit gap and its page, centred.
#include "qv/ui/game/inventory/inv.h"

#include <algorithm>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framenc.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/item/cli/itemcli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmposseroster.h"
#include "qv/ui/game/inventory/invbag.h"
#include "qv/ui/game/inventory/invbags.h"
#include "qv/ui/game/inventory/invequipment.h"
#include "qv/ui/game/inventory/invslot.h"
#include "qv/ui/uictlsmall.h"

namespace {

// GmInventoryProc receives the window's frame messages, keeps an InvRecord in the frame's
// parameter slot from create to destroy, and hands the work to the Inv helpers. Clicks, hovers,
// bag keys, UI messages and the stored preference all lead to InvSelect, the one place that opens
// a page. InvSelect toggles, so callers that must not close the open bag compare with openBag
// first, while others pass openBag on purpose to close it. InvStack serves both the size query and
// the placement. The bar, equipment and roster children must exist before InvSelect or
// InvShowAgent sends them messages.
enum : unsigned {
    INV_CHILD_STYLES = 0x300,
    INV_PAGE_STYLES = 0x300,
    INV_KEY_FLAGS = 4,
    // A page's child code is its bag slot, 0 to 4, so the fixed children need codes outside that
    // range.
    INV_BAG_PAGES = 5,
};

constexpr float GAP_ROSTER = 2.0f, GAP_BAR = 5.0f, GAP_PAGE = 8.0f;

struct InvRecord {
    // The open bag's slot, which is also its page's child code, or INV_BAG_NONE.
    unsigned openBag;
    unsigned frameId;
};

InvRecord* InvGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<InvRecord*>(*hdr->param) : nullptr;
}

unsigned InvChild(const InvRecord* w, unsigned code) {
    return FrameGetChild(w->frameId, code);
}

// The range test comes first, so INV_BAG_NONE or a stray slot number is answered with false before
// the item client is asked.
bool InvHasBag(unsigned bagSlot) {
    return bagSlot < ITEM_BAG_SLOTS && ItemCliHasLocalInventory() && ItemCliGetBagSlotItem(bagSlot) != 0;
}

// Asks the window's owner through a notification that carries the address of a local, so the
// answer has to be written before FrameNotify returns. With no answer the result stays 0, which
// callers take as not locked.
unsigned InvLockAnswer(const InvRecord* w) {
    unsigned lock = 0;
    FrameNotify(w->frameId, INV_NOTIFY_LOCK, 0, (uintptr_t)&lock);
    return lock;
}

void InvRelayout(InvRecord* w) {
    FrameInvalidateRect(w->frameId);
    FrameRelayout(w->frameId);
}

// Toggles: passing the open bag closes it, and passing an empty or invalid slot also ends with no
// bag open. Closing leaves the preference alone, so the bag opened last is still remembered.
void InvSelect(InvRecord* w, unsigned b) {
    if (w->openBag < INV_BAG_NONE)
        if (unsigned page = InvChild(w, w->openBag))
            FrameDestroy(page);
    const unsigned bar = InvChild(w, INV_CHILD_BAGS);
    // openBag still names the old bag here even though its page is gone; that is what lets a
    // repeated request be recognised as a close.
    if (b == w->openBag || !InvHasBag(b)) {
        w->openBag = INV_BAG_NONE;
        FrameSendMessage(bar, INV_BAGS_MSG_OPEN, INV_BAG_NONE, 0);
        InvRelayout(w);
        return;
    }
    // Set before the relayout and the page's creation, since InvStack finds the page to place
    // through openBag.
    w->openBag = b;
    FrameSendMessage(bar, INV_BAGS_MSG_OPEN, b, 0);
    InvRelayout(w);
    // The page can already exist when a drag left it hidden: dragging from bag 0 over bag 1 and
    // back to bag 0 shows the first page again instead of creating a second child with the same
    // code.
    if (unsigned page = InvChild(w, b))
        FrameShow(page, 1);
    else if (!FrameCreate(w->frameId, INV_PAGE_STYLES, b, GmInvBagProc, (void*)(uintptr_t)b, nullptr))
        LogMsg(LOG_SEVERITY_WARNING, "GmInventory: the page of bag slot %u was not created", b);
    // Once more with the page: a window sized by its contents grows by it.
    InvRelayout(w);
    FrameNotify(w->frameId, INV_NOTIFY_OPENED, b, 0);
    // Stored one higher than the slot, because 0 means that nothing is stored: bag 2 is saved as
    // 3.
    PrefSetValue(INV_PREF_OPEN_BAG, b + 1);
}

// Points the equipment panel at the agent and names it in the title. Agent 0 is passed on to the
// panel too, but leaves the plain title.
void InvShowAgent(InvRecord* w, uint32_t agent) {
    FrameSendMessage(InvChild(w, INV_CHILD_EQUIPMENT), INV_EQUIP_MSG_SET_AGENT, agent, 0);
    if (!agent) {
        FrameSetTitle(w->frameId, TextEncodeId(INV_TEXT_TITLE));
        return;
    }
    const wchar_t* name = CharCliGetAgentName(agent);
    FrameSetTitle(w->frameId, TextEncodeIdArgs(INV_TEXT_TITLE_AGENT, (unsigned)TEXT_PARAM_CODED1,
                                               TextEncodeId(INV_TEXT_TITLE), (unsigned)TEXT_PARAM_CODED1 + 1,
                                               name ? name : TextEncodeId(1), 0u));
}

void InvCreate(InvRecord* w) {
    w->openBag = INV_BAG_NONE;
    FrameSetMouseFlags(w->frameId, FRAME_MOUSE_DROP, 0);
    FrameCreate(w->frameId, INV_CHILD_STYLES, INV_CHILD_BAGS, GmInvBagsProc, nullptr, L"Bags");
    FrameCreate(w->frameId, INV_CHILD_STYLES, INV_CHILD_EQUIPMENT, GmInvEquipmentProc, nullptr, L"Equipment");
    FrameCreate(w->frameId, INV_CHILD_STYLES, INV_CHILD_DIVIDER, UiCtlSeparatorProc, nullptr, L"Divider");
    FrameCreate(w->frameId, INV_CHILD_STYLES, INV_CHILD_ROSTER, GmPosseRosterProc, nullptr, L"Roster");
    const unsigned v = PrefGetValue(INV_PREF_OPEN_BAG);
    const unsigned lock = InvLockAnswer(w);
    // A stored 3 opens slot 2. 0, INV_PREF_NONE and larger values open nothing by themselves, and
    // only values above INV_PREF_NONE are logged. A lock overrides even a valid preference and
    // opens bag 4, if there is one.
    if (v == 0 || v >= INV_PREF_NONE || lock) {
        if (v > INV_PREF_NONE)
            LogMsg(LOG_SEVERITY_WARNING, "GmInventory: preference %u holds %u, no bag slot; no bag opened",
                   (unsigned)INV_PREF_OPEN_BAG, v);
        if (lock && w->openBag != 4)
            InvSelect(w, 4);
    } else if (v - 1 != w->openBag) {
        InvSelect(w, v - 1);
    }
    // The roster's current selection is fetched by hand, because a selection made while the roster
    // was being created need not have reached the equipment panel and the title.
    uint32_t agent = 0;
    FrameSendMessage(InvChild(w, INV_CHILD_ROSTER), POSSE_MSG_GET_SELECTED, (uintptr_t)&agent, 0);
    InvShowAgent(w, agent);
    for (unsigned key = INV_KEY_BAG_FIRST; key <= INV_KEY_BAG_LAST; ++key)
        FrameRegisterKey(w->frameId, key, INV_KEY_FLAGS);
    FrameRegisterMessage(w->frameId, ITEM_UI_BAGS_SWAPPED);
    FrameRegisterMessage(w->frameId, ITEM_UI_BAG_REMOVED);
}

// A missing or hidden child measures 0 by 0, so it adds no height in InvStack, although the gaps
// next to it remain.
FrameSizeF InvPreferred(unsigned child, float width) {
    if (!child || !FrameIsShown(child))
        return FrameSizeF{0, 0};
    const FrameSizeF limits = {width, 4096.0f};
    return FrameCalcDims(child, &limits);
}

// Stacks the children from the bottom; places them when place is set.
// Returns the occupied size.
FrameSizeF InvStack(InvRecord* w, float width, bool place) {
    // The column is as wide as the widest of bar, equipment and divider. With preferred widths of
    // 200, 240 and 10 it is 240; when placing into a client width of 220 it is cut to 220, while a
    // measurement keeps 240.
    float column = 0;
    for (unsigned code : {(unsigned)INV_CHILD_BAGS, (unsigned)INV_CHILD_EQUIPMENT, (unsigned)INV_CHILD_DIVIDER})
        column = std::max(column, InvPreferred(InvChild(w, code), width).w);
    if (place)
        column = std::min(column, width);
    float y = 0, occupied = column;
    // Puts one child at the current height and moves y up by its measured height. With full set
    // the child takes the whole available width, but its height stays as measured. The occupied
    // width is taken before that stretching, so it reflects what the child asked for.
    auto put = [&](unsigned code, bool full, bool centred, float avail) {
        const unsigned child = InvChild(w, code);
        if (!child)
            return;
        FrameSizeF size = InvPreferred(child, avail);
        occupied = std::max(occupied, size.w);
        if (full)
            size.w = avail;
        if (place) {
            const FramePointF at = {centred ? std::max(0.0f, (avail - size.w) / 2) : 0.0f, y};
            FrameSetPlacement(child, &at, &size);
        }
        y += size.h;
    };
    // With heights of 100 for the roster, 4 for the divider, 200 for the equipment and 40 for the
    // bar, they start at 0, 102, 106 and 311. The bar ends at 351, and an open page starts at 359.
    put(INV_CHILD_ROSTER, false, place, place ? column : width);
    y += GAP_ROSTER;
    put(INV_CHILD_DIVIDER, true, false, column);
    put(INV_CHILD_EQUIPMENT, true, false, column);
    y += GAP_BAR;
    put(INV_CHILD_BAGS, true, false, column);
    if (w->openBag < INV_BAG_NONE && InvChild(w, w->openBag)) {
        y += GAP_PAGE;
        // The page gets the full width rather than the column's, so it can be wider than the
        // panels below it and then widens the occupied size.
        put(w->openBag, false, place, width);
    }
    return FrameSizeF{occupied, y};
}

void InvPageNotify(InvRecord* w, const FrameNotifyRecord* n) {
    if (n->notifyId == INV_BAG_NOTIFY_DRAG_ENDED) {
        // With no bag open, openBag matches none of the slots and every page goes.
        for (unsigned b = 0; b < INV_BAG_PAGES; ++b)
            if (b != w->openBag)
                if (unsigned page = InvChild(w, b))
                    FrameDestroy(page);
    } else if (n->notifyId == INV_BAG_NOTIFY_REBUILT) {
        InvRelayout(w);
    }
}

void InvBarNotify(InvRecord* w, const FrameNotifyRecord* n) {
    const unsigned b = (unsigned)n->param1;
    if (n->notifyId == INV_BAGS_NOTIFY_CLICK) {
        if (b != 4)
            FrameNotify(w->frameId, INV_NOTIFY_KEY_OPENED, 0, 0);
        // A click on the open bag closes it.
        InvSelect(w, b);
    } else if (n->notifyId == INV_BAGS_NOTIFY_HOVER) {
        // Hovering must never close a bag, so the open one is filtered out before InvSelect could
        // toggle it. Empty slots are dropped too, which keeps the current page in view.
        if (b == w->openBag || !InvHasBag(b) || InvLockAnswer(w))
            return;
        if (w->openBag < INV_BAG_NONE)
            if (unsigned page = InvChild(w, w->openBag))
                FrameShow(page, 0);
        // Cleared before InvSelect, which would otherwise destroy the page just hidden and with it
        // the source of the drag.
        w->openBag = INV_BAG_NONE;
        InvRelayout(w);
        InvSelect(w, b);
    }
}

void InvChildNotify(InvRecord* w, const FrameNotifyRecord* n) {
    if (n->childId < INV_BAG_PAGES) {
        InvPageNotify(w, n);
        return;
    }
    switch (n->childId) {
    case INV_CHILD_BAGS:
        InvBarNotify(w, n);
        break;
    case INV_CHILD_EQUIPMENT:
        if (n->notifyId == INV_EQUIP_NOTIFY_6)
            FrameNotify(w->frameId, INV_NOTIFY_EQUIP_6, 0, 0);
        else if (n->notifyId == INV_EQUIP_NOTIFY_7)
            FrameNotify(w->frameId, INV_NOTIFY_EQUIP_7, 0, 0);
        break;
    case INV_CHILD_ROSTER:
        if (n->notifyId == POSSE_NOTIFY_SELECTED)
            InvShowAgent(w, (uint32_t)n->param1);
        break;
    default:
        break;
    }
}

// The item messages carry an inventory id, and only changes to the local inventory concern this
// window.
bool InvIsLocal(uint32_t inventory) {
    return ItemCliHasLocalInventory() && inventory == ItemCliGetLocalInventoryId();
}

// Returns true for messages that are used up here, even when they change nothing; the caller then
// skips the default procedure.
bool InvMessage(InvRecord* w, const FrameMsgHdr* hdr, uintptr_t param1) {
    const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
    switch (hdr->msgId) {
    // Switches an already open bag to bag 4, but does not open one when all are closed.
    case INV_MSG_OPEN_BAG_4:
        if (w->openBag != INV_BAG_NONE && w->openBag != 4)
            InvSelect(w, 4);
        return true;
    case INV_MSG_RESTORE: {
        const unsigned v = PrefGetValue(INV_PREF_OPEN_BAG);
        if (v && v < INV_PREF_NONE && v - 1 != w->openBag)
            InvSelect(w, v - 1);
        return true;
    }
    // Unlike the toggle below, asking for the bag that is already open leaves it open.
    case INV_MSG_OPEN:
        if (!InvLockAnswer(w) && param1 != w->openBag)
            InvSelect(w, (unsigned)param1);
        return true;
    case INV_MSG_TOGGLE:
        if (!InvLockAnswer(w))
            InvSelect(w, (unsigned)param1);
        return true;
    case INV_MSG_GET_OPEN:
        if (unsigned* out = reinterpret_cast<unsigned*>(param1))
            *out = w->openBag;
        return true;
    case ITEM_UI_BAGS_SWAPPED:
        // Words 1 and 2 are the two swapped slots. If either is the open bag, its page no longer
        // fits the slot, and passing the open bag to InvSelect closes it.
        if (words && InvIsLocal(words[0]) && (words[1] == w->openBag || words[2] == w->openBag))
            InvSelect(w, w->openBag);
        return true;
    case ITEM_UI_BAG_REMOVED:
        if (words && InvIsLocal(words[0]) && words[1] == w->openBag)
            InvSelect(w, w->openBag);
        return true;
    default:
        return false;
    }
}

}  // namespace

int GmInventoryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    InvRecord* w = InvGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (w) {
            AssertFail("!obj", __FILE__, __LINE__);
            return 0;
        }
        // The record goes into the slot before InvCreate runs, because notifications from the new
        // children come back through this procedure and are dropped while w is null.
        w = new InvRecord{INV_BAG_NONE, hdr->frameId};
        *hdr->param = w;
        InvCreate(w);
        break;
    case FRAME_MSG_DESTROY:
        // Clearing the slot as well makes later messages see a null record and fall through to the
        // default handling.
        delete w;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_KEY_DOWN:
        if (const FrameKeyRecord* key = reinterpret_cast<const FrameKeyRecord*>(param1)) {
            if (w && key->key >= INV_KEY_BAG_FIRST && key->key <= INV_KEY_BAG_LAST) {
                const unsigned b = key->key - INV_KEY_BAG_FIRST;
                // A key opens its bag but, unlike a click, does not close it when pressed again.
                // Bag keys are consumed even when the slot is empty.
                if (InvHasBag(b)) {
                    FrameNotify(w->frameId, INV_NOTIFY_KEY_OPENED, 0, 0);
                    if (b != w->openBag)
                        InvSelect(w, b);
                }
                return 0;
            }
        }
        break;
    case FRAME_MSG_DRAG_OVER:
        if (const FrameDragRecord* drag = reinterpret_cast<const FrameDragRecord*>(param1)) {
            // Only this kind of drag gets a drop result from the window; for others the result is
            // left untouched.
            if (drag->kind == INV_DRAG_GOLD_STORED)
                if (int* out = reinterpret_cast<int*>(drag->dropResult))
                    *out = INV_DROP_GOLD;
        }
        return 0;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (w && n->frameId != w->frameId)
                InvChildNotify(w, n);
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (w)
                InvStack(w, r->clientWidth, true);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (w && q->result) {
                *q->result = InvStack(w, q->availWidth > 0 ? q->availWidth : 4096.0f, false);
                return 0;
            }
        }
        break;
    default:
        if (w && hdr->msgId >= FRAME_MSG_EX && InvMessage(w, hdr, param1))
            return 0;
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

