// Aggregate window (invaux.h).
//
// The controller (CInvAggregate) holds its frame id; the list is a frame
// list inside the game's scrolling view with this file's layout and size
// handlers.  Bag changes rebuild the list at once; a page that rebuilt
// itself (its bag changed size) asks for a rebuild through its
// notification, which runs on the window's next timer tick: the page that
// notifies is among those a rebuild destroys, so it must have returned
// first.
#include <new>

#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "qv/item/cli/itemcli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/inventory/invaux.h"
#include "qv/ui/game/inventory/invbag.h"
#include "qv/ui/uictlskin.h"

namespace {

// AGG_REBUILD_TIMER ties three places together: a page's notification sets it, the tick that
// handles it kills it, and destroy kills it in case a tick is still pending.
enum : unsigned {
    AGG_VIEW_STYLE = 0x20000,
    AGG_MOUSE_FLAGS = 8,
    AGG_DEF_W = 240,
    AGG_DEF_H = 200,
    AGG_EXTENT_W = 665,
    AGG_EXTENT_H = 765,
    AGG_REBUILD_TIMER = 1,
    AGG_BAG_CHANGED = 0x100000E6,       // a carried bag changed (not broadcast by the item client yet)
};

// GmInvBagHeight reports 1 for a page without a full row of its own, so in merged mode a height of
// 1 or less means the page adds nothing to the stack. The two values must stay in step.
constexpr float AGG_PAGE_GAP = 4.0f, AGG_EMPTY_PAGE = 1.0f;

struct CInvAggregate {
    unsigned frameId;
};

// Gives null before AggCreate has stored the record and again after destroy, so handlers test the
// result before using it.
CInvAggregate* AggOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<CInvAggregate*>(*hdr->param) : nullptr;
}

bool AggMerged() {
    return PrefGetFlag(INV_AGGREGATE_PREF_MERGED) != 0;
}

// Stacks the pages from the bottom on width; places them when asked.
float AggStack(const TArray<unsigned>* items, float width, bool place) {
    // The mode is read afresh on each pass. AggRebuild reads the same flag to pick the page
    // styles, and a change of the flag triggers a rebuild, which keeps spacing and styles in
    // agreement.
    const bool merged = AggMerged();
    float y = 0;
    bool any = false;
    for (unsigned i = 0; items && i < items->Count(); ++i) {
        const unsigned page = (*items)[i];
        // The width alone decides a page's height, because GmInvBagProc derives its columns and
        // rows from availWidth; the 0 height is no limit for it.
        const FrameSizeF limits = {width, 0};
        const FrameSizeF size = FrameCalcDims(page, &limits);
        // In merged mode all slots of such a page fit into the row its lower neighbour left open.
        // With 5 columns, a first bag of 8 slots leaves 2 places free, and a second bag of 2 slots
        // needs no row. The page still gets its place and full width, with no height, and y does
        // not advance.
        if (merged && size.h <= AGG_EMPTY_PAGE) {
            if (place) {
                const FramePointF at = {0, y};
                const FrameSizeF none = {width, 0};
                FrameSetPlacement(page, &at, &none);
            }
            continue;
        }
        if (place) {
            const FramePointF at = {0, y};
            const FrameSizeF own = {width, size.h};
            FrameSetPlacement(page, &at, &own);
        }
        y += size.h;
        // Merged pages must touch, or the rows of the continuous grid would lose their even pitch
        // at each bag border.
        if (!merged)
            y += AGG_PAGE_GAP;
        any = true;
    }
    // The loop adds a gap after each titled page, so the last one is taken back: pages of 100 and
    // 50 give 100 + 4 + 50 + 4 - 4 = 154.
    if (!merged && any)
        y -= AGG_PAGE_GAP;
    return y > 0 ? y : 0;
}

// Layout and measuring both go through AggStack, so the height reported to the view is the height
// the pages then take at the same width.
void AggListLayout(const TArray<unsigned>* items, const FrameClientChangedRecord* record) {
    if (record)
        AggStack(items, record->clientWidth, true);
}

void AggListMeasure(const TArray<unsigned>* items, const FrameSizeQuery* query) {
    if (!query || !query->result)
        return;
    *query->result = FrameSizeF{query->availWidth, AggStack(items, query->availWidth, false)};
}

// Clears the list and fills it again from the bags present now. Bag slots are added in rising
// order because a stacked page counts the slots of all lower bags to find where its first slot
// goes.
void AggRebuild(CInvAggregate* a) {
    const unsigned view = FrameGetChild(a->frameId, INV_AGGREGATE_CHILD_VIEW);
    if (!view)
        return;
    // The clear comes before the inventory test, so without a local inventory the list ends up
    // empty instead of showing old pages.
    FrameSendMessage(view, CTL_FRAMELIST_MSG_CLEAR, 0, 0);
    if (!ItemCliHasLocalInventory())
        return;
    const unsigned styles = AggMerged() ? INV_AGGREGATE_STYLE_MERGED : INV_AGGREGATE_STYLE_PAGES;
    // An unoccupied bag slot gets no page. The bag slot is passed twice: as the item's number in
    // the list, and as the create parameter that GmInvBagProc reads back.
    for (unsigned bagSlot = 0; bagSlot < INV_AGGREGATE_BAGS; ++bagSlot)
        if (ItemCliGetBagIdAtSlot((int)bagSlot))
            CtlFrameListAddItem(view, styles, bagSlot, GmInvBagProc, (void*)(uintptr_t)bagSlot);
}

void AggCreate(const FrameMsgHdr* hdr) {
    // When allocation fails the frame stays without a record, and later messages find null and
    // skip their work.
    CInvAggregate* a = new (std::nothrow) CInvAggregate{hdr->frameId};
    if (!a)
        return;
    *hdr->param = a;
    const unsigned id = hdr->frameId;
    FrameSetMouseFlags(id, AGG_MOUSE_FLAGS, 0);
    CtlViewCreate content = {0, CtlFrameListProc, nullptr};
    if (unsigned view = FrameCreate(id, AGG_VIEW_STYLE, INV_AGGREGATE_CHILD_VIEW, UiCtlViewProc, &content, L"Bags")) {
        // The handlers go to the list itself: the view takes them as its own.
        if (unsigned list = CtlViewGetPage(view)) {
            FrameSendMessage(list, CTL_FRAMELIST_MSG_LAYOUT_HANDLER, reinterpret_cast<uintptr_t>(&AggListLayout), 0);
            FrameSendMessage(list, CTL_FRAMELIST_MSG_MEASURE_HANDLER, reinterpret_cast<uintptr_t>(&AggListMeasure),
                             0);
        }
    }
    // Default size and extent are set whether or not the view could be created.
    const FrameSizeI defSize = {AGG_DEF_W, AGG_DEF_H};
    FrameSetDefSize(id, &defSize);
    const FrameSizeI extent = {AGG_EXTENT_W, AGG_EXTENT_H};
    FrameSetExtentA(id, &extent);
    // Each message registered here has its own case in GmInvAggregateProc; a new one needs both.
    for (unsigned m : {(unsigned)ITEM_UI_BAG_ADDED, (unsigned)ITEM_UI_BAGS_SWAPPED, (unsigned)ITEM_UI_BAG_REMOVED,
                       (unsigned)AGG_BAG_CHANGED, (unsigned)PREF_MSG_FLAG_CHANGED})
        FrameRegisterMessage(id, m);
    // The first fill comes after the handlers are installed, so the pages are laid out by AggStack
    // from the start.
    AggRebuild(a);
}

}  // namespace

int GmInvAggregateProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    CInvAggregate* a = AggOf(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // A create message for a frame that already has a record is ignored, so the record is not
        // leaked or replaced.
        if (!a)
            AggCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        // The timer goes first, and clearing the stored pointer below makes any later message see
        // no record.
        FrameKillTimer(hdr->frameId, AGG_REBUILD_TIMER);
        delete a;
        *hdr->param = nullptr;
        break;
    case ITEM_UI_BAG_ADDED:
    case ITEM_UI_BAGS_SWAPPED:
    case ITEM_UI_BAG_REMOVED:
    case AGG_BAG_CHANGED:
        if (a)
            AggRebuild(a);
        return 0;
    case PREF_MSG_FLAG_CHANGED:
        // {flag, value} as the two message words.
        if (a && (unsigned)param1 == INV_AGGREGATE_PREF_MERGED)
            AggRebuild(a);
        return 0;
    case FRAME_MSG_TIMER:
        if (const FrameTimerRecord* timer = reinterpret_cast<const FrameTimerRecord*>(param1);
            a && timer && timer->code == AGG_REBUILD_TIMER) {
            // Killing the timer before the rebuild makes it fire once per request instead of
            // repeating.
            FrameKillTimer(hdr->frameId, AGG_REBUILD_TIMER);
            AggRebuild(a);
            return 0;
        }
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!a || !n || n->childId != INV_AGGREGATE_CHILD_VIEW || n->notifyId != CTL_FRAMELIST_NOTIFY_ITEM)
            break;
        // The notification is nested: the outer record comes from the view, and its param1 points
        // at the record the page itself sent. Other page notifications are also consumed here,
        // without a rebuild.
        const FrameNotifyRecord* item = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
        if (item && item->notifyId == INV_BAG_NOTIFY_REBUILT)
            FrameSetTimer(hdr->frameId, AGG_REBUILD_TIMER, 0);
        return 1;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            const FramePointF at = {0, 0};
            const FrameSizeF size = {r->clientWidth, r->clientHeight};
            if (unsigned view = FrameGetChild(hdr->frameId, INV_AGGREGATE_CHILD_VIEW))
                FrameSetPlacement(view, &at, &size);
        }
        return 1;
    // The window asks for whatever size its view wants within the space on offer; without a view
    // or a result pointer the default handler answers.
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            const unsigned view = FrameGetChild(hdr->frameId, INV_AGGREGATE_CHILD_VIEW);
            if (!view || !q->result)
                break;
            const FrameSizeF limits = {q->availWidth, q->availHeight};
            *q->result = FrameCalcDims(view, &limits);
            return 1;
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
