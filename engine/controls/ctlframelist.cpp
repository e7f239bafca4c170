// Frame list and selectable frame list.
//
// The list keeps no item table of its own: the items are its children and
// their child order is the list order, so moving an item is a change of
// sibling order.  Sorting only ever moves items with FrameSetSiblingOrder
// and compares with the caller's handler; the full sort is a bottom-up
// merge sort done in place on the child list, which keeps equal items in
// their order.  Layout and measuring see the items through an array built
// for the call (every item with KEEP_HIDDEN, else the shown ones).
#include "engine/controls/ctlframelist.h"

#include "base/rtl/array.h"
#include "engine/controls/ctl.h"

namespace {

// Messages drive the whole list. The operations at the end pack their arguments on the stack and
// send them; CtlFrameListProc owns a FrameListState for the list and hands messages from
// FRAME_MSG_EX up to FrameListMessage. CtlFrameListSelectableProc is a class on top of it that
// adds a single selection, kept in a SelectableState, and passes the rest down through
// FrameDefProc. It settles the selection before a clear, remove or hide goes down, while the item
// still exists, but after an add, once the item is there. Callers name items by child id, and a
// frame being destroyed counts as absent.
struct FrameListState {
    unsigned frameId;
    // Null means the built-in top-to-bottom stacking in Layout; a handler replaces it completely.
    CtlFrameListLayoutFunc layoutHandler;
    CtlFrameListMeasureFunc measureHandler;
    // Nonzero means the first item must come after the second. It has to answer 0 for a tie,
    // because every move in the sorting code is triggered by a nonzero answer. Null leaves the
    // order to the callers.
    CtlFrameListSortFunc sortHandler;
};

struct SelectableState {
    unsigned frameId;
    // Kept apart from selectedCode because 0 can be a real child id, so the code alone cannot say
    // that nothing is selected.
    uint32_t selected;
    uint32_t selectedCode;
};

enum : unsigned { ITEM_ARRAY_CHUNK = 64, ITEM_ARRAY_ROOM = 50 };

// Returns false so that a check can report and leave in one statement; in the message handlers
// that becomes result 0, against 1 for a handled message. The file and line reported are those of
// this helper, so the text passed in is what tells the checks apart.
bool FrameListFail(const char* what) {
    AssertFail(what, __FILE__, __LINE__);
    return false;
}

// ---- items ----

bool IsLive(unsigned frameId) {
    // The order matters: 0 is ruled out first, and only a valid id is asked whether it is being
    // destroyed.
    return frameId && FrameIsValid(frameId) && !FrameIsDestroying(frameId);
}

// A frame under destruction can still be linked among the children, so the walks step over it
// instead of handing out an item that is about to vanish.
unsigned FirstItem(unsigned list) {
    unsigned item = FrameGetRelation(list, FRAME_REL_CHILD_FIRST, 0);
    while (item && !IsLive(item))
        item = FrameGetRelation(list, FRAME_REL_CHILD_NEXT, item);
    return item;
}

unsigned LastItem(unsigned list) {
    unsigned item = FrameGetRelation(list, FRAME_REL_CHILD_LAST, 0);
    while (item && !IsLive(item))
        item = FrameGetRelation(list, FRAME_REL_CHILD_PREV, item);
    return item;
}

// Steps at least once, so the result is never the starting item unless the sibling chain itself
// leads back to it; 0 marks the end of the list.
unsigned NextItem(unsigned list, unsigned item) {
    do
        item = FrameGetRelation(list, FRAME_REL_CHILD_NEXT, item);
    while (item && !IsLive(item));
    return item;
}

unsigned PrevItem(unsigned list, unsigned item) {
    do
        item = FrameGetRelation(list, FRAME_REL_CHILD_PREV, item);
    while (item && !IsLive(item));
    return item;
}

// Turns a caller's code into a frame, or 0 when no live child has it. Callers must test for 0
// before using the result.
unsigned ItemOf(unsigned list, unsigned code) {
    unsigned item = FrameGetChild(list, code);
    return IsLive(item) ? item : 0;
}

void CollectItems(unsigned list, unsigned styles, TArray<unsigned>* items) {
    items->Reserve(ITEM_ARRAY_ROOM);
    for (unsigned item = FirstItem(list); item; item = NextItem(list, item)) {
        // With KEEP_HIDDEN a hidden item stays in the array and so keeps its space in both layout
        // and measuring; without it the following items close the gap.
        if ((styles & CTL_FRAMELIST_STYLE_KEEP_HIDDEN) || FrameIsShown(item))
            items->Add(item);
    }
}

// The item by relation to a sibling (code ignored for 2 and 3).
bool Relative(unsigned list, unsigned relation, unsigned code, bool shownOnly, unsigned* found) {
    *found = 0;
    unsigned item = 0;
    switch (relation) {
    case CTL_FRAMELIST_REL_AFTER:
    case CTL_FRAMELIST_REL_BEFORE: {
        // The sibling itself may be hidden even when only shown items are wanted; it is just the
        // starting point, and the loop below skips hidden items beyond it.
        unsigned sibling = ItemOf(list, code);
        if (!sibling)
            return FrameListFail("siblingFrameId");
        item = relation == CTL_FRAMELIST_REL_AFTER ? NextItem(list, sibling) : PrevItem(list, sibling);
        while (shownOnly && item && !FrameIsShown(item))
            item = relation == CTL_FRAMELIST_REL_AFTER ? NextItem(list, item) : PrevItem(list, item);
        break;
    }
    case CTL_FRAMELIST_REL_FIRST:
        item = FirstItem(list);
        while (shownOnly && item && !FrameIsShown(item))
            item = NextItem(list, item);
        break;
    case CTL_FRAMELIST_REL_LAST:
        item = LastItem(list);
        while (shownOnly && item && !FrameIsShown(item))
            item = PrevItem(list, item);
        break;
    default:
        return FrameListFail("No valid case for switch variable 'msg.relation'");
    }
    *found = item;
    return true;
}

// ---- order ----

bool After(const FrameListState* s, unsigned a, unsigned b) {
    return s->sortHandler(a, b) != 0;
}

// The second argument of FrameSetSiblingOrder picks the side: 1 puts the item in front of the
// sibling, 0 behind it. With sibling 0 the same values mean the end and the start of the list, as
// the MOVE message uses them.
void MoveBefore(unsigned item, unsigned sibling) {
    FrameSetSiblingOrder(item, 1, sibling);
}

void MoveAfter(unsigned item, unsigned sibling) {
    FrameSetSiblingOrder(item, 0, sibling);
}

// Moves one item to its sorted place; true when it moved.
bool Replace(FrameListState* s, unsigned item) {
    if (!item)
        return FrameListFail("itemFrameId");
    if (!s->sortHandler)
        return FrameListFail("m_sortHandler");
    unsigned list = s->frameId;
    // Assumes that the other items are already in order, so a walk in one direction that stops at
    // the first item not out of order finds the place. In 1, 9, 4, 6 with item 9, both 4 and 6
    // must come before it, last ends as 6 and the result is 1, 4, 6, 9.
    unsigned next = NextItem(list, item);
    if (next && After(s, item, next)) {
        unsigned last = next;
        // Only the target is remembered during the walk and the item moves once at the end, so the
        // siblings being walked keep their order meanwhile.
        for (unsigned n = NextItem(list, next); n && After(s, item, n); n = NextItem(list, n))
            last = n;
        MoveAfter(item, last);
        return true;
    }
    // Reached only when the item need not move forward. A tie stops this walk too, so an item
    // equal to its predecessor stays behind it.
    unsigned prev = PrevItem(list, item);
    if (prev && After(s, prev, item)) {
        unsigned first = prev;
        for (unsigned p = PrevItem(list, prev); p && After(s, p, item); p = PrevItem(list, p))
            first = p;
        MoveBefore(item, first);
        return true;
    }
    return false;
}

// Bottom-up merge sort of the children in place: runs of width 1, 2, 4, ...
// are merged pairwise by moving an item of the right run in front of the
// left run's current item when that one must come after it.
bool FullSort(FrameListState* s) {
    if (!s->sortHandler)
        return FrameListFail("m_sortHandler");
    unsigned list = s->frameId;
    bool moved = false;
    // Stops after a pass that found at most one run, which also covers an empty list. For 3, 1, 2,
    // width 1 gives 1, 3, 2, width 2 moves 2 in front of 3 for 1, 2, 3, and width 4 sees a single
    // run and ends the loop.
    for (unsigned width = 1;; width *= 2) {
        unsigned runs = 0;
        unsigned left = FirstItem(list);
        while (left) {
            ++runs;
            // The right run starts width items after left.
            unsigned right = left;
            for (unsigned i = 0; i < width && right; ++i)
                right = NextItem(list, right);
            // A left run without a partner is already sorted and stays where it is; it was counted
            // above, so a later, wider pass still merges it.
            if (!right)
                break;
            ++runs;
            unsigned leftCount = width, rightCount = width;
            // The item that follows the right run, where the next pair starts.
            unsigned end = right;
            // Found before merging starts, because the moves below change what follows each item.
            // It is 0 when the right run reaches the end of the list, possibly with fewer than
            // width items.
            for (unsigned i = 0; i < width && end; ++i)
                end = NextItem(list, end);
            // The counts mark the ends of the runs, since items moved in front of left no longer
            // show where a run began. The test against end covers a short right run, where
            // rightCount would not reach 0 in time.
            while (leftCount && rightCount && right != end) {
                if (After(s, left, right)) {
                    unsigned take = right;
                    // The successor must be read before the move; afterwards the item following
                    // take would be left, not the rest of the right run.
                    right = NextItem(list, right);
                    MoveBefore(take, left);
                    moved = true;
                    --rightCount;
                } else {
                    // On a tie the left item is kept in front, which is what makes the sort
                    // stable.
                    left = NextItem(list, left);
                    --leftCount;
                }
            }
            left = end;
        }
        if (runs <= 1)
            break;
    }
    return moved;
}

// ---- layout and size ----

void Layout(FrameListState* s, const FrameMsgHdr* hdr, const FrameClientChangedRecord* record) {
    TArray<unsigned> items(ITEM_ARRAY_CHUNK);
    CollectItems(s->frameId, hdr->styles, &items);
    // The handler gets an array that lives only for this call, so it must not keep the pointer.
    if (s->layoutHandler) {
        s->layoutHandler(&items, record);
        return;
    }
    float width = record->clientWidth;
    // y grows upwards: the stack starts at the top edge, and each height is subtracted before
    // placing. With a client height of 100 and items 20 and 30 high, the first goes to y = 80 and
    // the second to y = 50.
    float y = record->clientHeight;
    for (unsigned item : items) {
        FrameSizeF limits = {width, 0.0f};
        float h = FrameCalcDims(item, &limits).h;
        y -= h;
        FramePointF at = {0.0f, y};
        FrameSizeF size = {width, h};
        FrameSetPlacement(item, &at, &size);
    }
}

void Measure(FrameListState* s, const FrameMsgHdr* hdr, const FrameSizeQuery* query) {
    TArray<unsigned> items(ITEM_ARRAY_CHUNK);
    CollectItems(s->frameId, hdr->styles, &items);
    if (s->measureHandler) {
        s->measureHandler(&items, query);
        return;
    }
    FrameSizeF result = {0.0f, 0.0f};
    for (unsigned item : items) {
        // Each item is measured with the same limits as in Layout, the available width and height
        // 0, so the total matches the stack when the list is given that width.
        FrameSizeF limits = {query->availWidth, 0.0f};
        FrameSizeF size = FrameCalcDims(item, &limits);
        if (size.w > result.w)
            result.w = size.w;
        result.h += size.h;
    }
    // Normally the list claims all the width offered; with NATURAL_WIDTH it takes its widest item.
    // Items of 40 by 20 and 70 by 30 with 200 available give 200 by 50, or 70 by 50 with the
    // style.
    if (!(hdr->styles & CTL_FRAMELIST_STYLE_NATURAL_WIDTH))
        result.w = query->availWidth;
    *query->result = result;
}

// ---- messages ----

unsigned AddItem(FrameListState* s, const CtlFrameListAdd* add) {
    unsigned list = s->frameId;
    // CTL_FRAMELIST_ITEM_STYLES is added to whatever the caller asks for, so every item carries
    // the styles the list relies on for its relayout.
    unsigned item = FrameCreate(list, add->styles | CTL_FRAMELIST_ITEM_STYLES, add->code, add->proc,
                                add->createParam, nullptr);
    // The item's own creation may already have ended it. The id is then passed back as it came and
    // no sorting is attempted.
    if (!item || !IsLive(item))
        return item;
    // A new row changes the stack even where nothing moves: the item's
    // parent styles re-lay out the list and whatever holds it.
    FrameRelayout(item);
    if (!s->sortHandler)
        return item;
    unsigned first = FirstItem(list);
    unsigned last = LastItem(list);     // the new item, unless its class moved it
    // The ends are tried before the step-by-step walk, which saves comparisons for an item that
    // belongs at the front. A tie with the first item puts the new one in front of it, whereas a
    // tie met later in Replace leaves the new one behind.
    if (first && first != item && !After(s, item, first)) {
        MoveBefore(item, first);
        FrameInvalidateRect(list);
    } else if (last && last != item && !After(s, last, item)) {
        MoveAfter(item, last);
        FrameInvalidateRect(list);
    } else if (Replace(s, item)) {
        FrameInvalidateRect(list);
    }
    return item;
}

int FrameListMessage(FrameListState* s, const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    unsigned list = s->frameId;
    switch (hdr->msgId) {
    case CTL_FRAMELIST_MSG_CLEAR:
        // Asks for the last item afresh after each destruction instead of stepping from a frame
        // that is gone, so items that disappear along with another do no harm.
        for (unsigned item = LastItem(list); item; item = LastItem(list))
            FrameDestroy(item);
        return 1;
    case CTL_FRAMELIST_MSG_ADD: {
        const CtlFrameListAdd* add = reinterpret_cast<const CtlFrameListAdd*>(param1);
        if (!add)
            return FrameListFail("msg");
        unsigned item = AddItem(s, add);
        if (param2)
            *reinterpret_cast<unsigned*>(param2) = item;
        return 1;
    }
    case CTL_FRAMELIST_MSG_REMOVE: {
        unsigned item = ItemOf(list, (unsigned)param1);
        if (!item)
            return FrameListFail("itemFrameId");
        FrameDestroy(item);
        return 1;
    }
    case CTL_FRAMELIST_MSG_RELATIVE:
    case CTL_FRAMELIST_MSG_RELATIVE_SHOWN: {
        const CtlFrameListRelative* msg = reinterpret_cast<const CtlFrameListRelative*>(param1);
        if (!msg)
            return FrameListFail("msg");
        unsigned found = 0;
        // The result of Relative is not used: a failed lookup leaves found at 0, the outputs are
        // still written and the message still counts as handled.
        Relative(list, msg->relation, msg->code, hdr->msgId == CTL_FRAMELIST_MSG_RELATIVE_SHOWN, &found);
        if (msg->frameOut)
            *msg->frameOut = found;
        // A code of 0 can mean either no item or an item with child id 0; only the frame output
        // tells the two apart.
        if (msg->codeOut)
            *msg->codeOut = found ? FrameGetChildId(found) : 0;
        return 1;
    }
    // Unlike the other lookups, a missing item is a normal answer here: 0 is written and nothing
    // is asserted, so this message can be used to test whether a code exists.
    case CTL_FRAMELIST_MSG_ITEM_FRAME:
        if (!param2)
            return FrameListFail("itemFrameId");
        *reinterpret_cast<unsigned*>(param2) = ItemOf(list, (unsigned)param1);
        return 1;
    // The output is written only on success, so a caller that may ask for an absent item has to
    // initialise the rectangle.
    case CTL_FRAMELIST_MSG_ITEM_RECT: {
        FrameRectF* rect = reinterpret_cast<FrameRectF*>(param2);
        if (!rect)
            return FrameListFail("itemRect");
        unsigned item = ItemOf(list, (unsigned)param1);
        if (!item)
            return FrameListFail("itemFrameId");
        // The item's place within the list's client area, then into the
        // root's: scrolling the list inside a view moves the result.
        FramePointF local = {0.0f, 0.0f};
        FrameSizeF size = {0.0f, 0.0f};
        FrameGetViewport(item, &local, &size, nullptr, nullptr);
        FramePointF root = {0.0f, 0.0f};
        FrameMapPoint(&root, list, &local, 0);
        *rect = FrameRectF{root.x, root.y, root.x + size.w, root.y + size.h};
        return 1;
    }
    case CTL_FRAMELIST_MSG_IS_EMPTY:
        if (!param2)
            return FrameListFail("isEmpty");
        *reinterpret_cast<uint32_t*>(param2) = FirstItem(list) == 0;
        return 1;
    case CTL_FRAMELIST_MSG_IS_SHOWN: {
        if (!param2)
            return FrameListFail("isShown");
        unsigned item = ItemOf(list, (unsigned)param1);
        if (!item)
            return FrameListFail("itemFrameId");
        *reinterpret_cast<uint32_t*>(param2) = FrameIsShown(item);
        return 1;
    }
    // The sort handler is not consulted: the item stays where it is put until a later sort or
    // replace moves it.
    case CTL_FRAMELIST_MSG_MOVE: {
        const CtlFrameListMove* msg = reinterpret_cast<const CtlFrameListMove*>(param1);
        if (!msg)
            return FrameListFail("msg");
        unsigned item = ItemOf(list, msg->code);
        if (!item)
            return FrameListFail("itemFrameId");
        switch (msg->relation) {
        case CTL_FRAMELIST_REL_AFTER:
        case CTL_FRAMELIST_REL_BEFORE: {
            unsigned sibling = ItemOf(list, msg->siblingCode);
            if (!sibling)
                return FrameListFail("siblingFrameId");
            if (msg->relation == CTL_FRAMELIST_REL_AFTER)
                MoveAfter(item, sibling);
            else
                MoveBefore(item, sibling);
            break;
        }
        case CTL_FRAMELIST_REL_FIRST:
            // A sibling of 0 turns "behind" into the first place and, in the next case, "in front
            // of" into the last.
            FrameSetSiblingOrder(item, 0, 0);
            break;
        case CTL_FRAMELIST_REL_LAST:
            FrameSetSiblingOrder(item, 1, 0);
            break;
        default:
            return FrameListFail("No valid case for switch variable 'msg.relation'");
        }
        FrameInvalidateRect(list);
        return 1;
    }
    case CTL_FRAMELIST_MSG_SORT:
        // Sorting without a handler is accepted and does nothing; the test here keeps FullSort
        // from asserting.
        if (s->sortHandler && FullSort(s))
            FrameInvalidateRect(list);
        return 1;
    case CTL_FRAMELIST_MSG_REPLACE: {
        // An unknown code gives 0, which Replace reports itself; the message still returns 1.
        unsigned item = ItemOf(list, (unsigned)param1);
        if (Replace(s, item))
            FrameInvalidateRect(list);
        return 1;
    }
    case CTL_FRAMELIST_MSG_LAYOUT_HANDLER: {
        CtlFrameListLayoutFunc func = reinterpret_cast<CtlFrameListLayoutFunc>(param1);
        if (func != s->layoutHandler) {
            s->layoutHandler = func;
            FrameInvalidateRect(list);
        }
        return 1;
    }
    case CTL_FRAMELIST_MSG_MEASURE_HANDLER: {
        CtlFrameListMeasureFunc func = reinterpret_cast<CtlFrameListMeasureFunc>(param1);
        if (func != s->measureHandler) {
            s->measureHandler = func;
            // A measure handler changes the size the list asks for, so its holder has to lay out
            // again; the layout handler above only rearranges the inside and gets by with an
            // invalidation.
            FrameRelayout(list);
        }
        return 1;
    }
    case CTL_FRAMELIST_MSG_SORT_HANDLER: {
        CtlFrameListSortFunc func = reinterpret_cast<CtlFrameListSortFunc>(param1);
        if (func != s->sortHandler) {
            s->sortHandler = func;
            // A new handler sorts the existing items at once, so that AddItem and Replace can
            // count on an ordered list. Clearing the handler leaves the current order alone.
            if (func && FullSort(s))
                FrameInvalidateRect(list);
        }
        return 1;
    }
    case CTL_FRAMELIST_MSG_SHOW: {
        const CtlPairArg* pair = reinterpret_cast<const CtlPairArg*>(param1);
        if (!pair)
            return FrameListFail("msg");
        unsigned item = ItemOf(list, (unsigned)pair->a);
        if (!item)
            return FrameListFail("itemFrameId");
        // The state before and after is compared because showing an already shown item must not
        // cause a relayout. The item is checked for validity again since the answers to FrameShow
        // may destroy it, and with KEEP_HIDDEN the space taken does not change at all.
        bool was = FrameIsShown(item);
        FrameShow(item, pair->b != 0);
        if (!(hdr->styles & CTL_FRAMELIST_STYLE_KEEP_HIDDEN) && FrameIsValid(item) &&
            was != FrameIsShown(item)) {
            FrameRelayout(list);
            FrameInvalidateRect(list);
        }
        return 1;
    }
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

FrameListState* FrameListStateOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<FrameListState*>(*hdr->param) : nullptr;
}

// ---- selectable list ----

void Deselect(SelectableState* s) {
    // Does nothing without a selection, so callers need not check and no empty notification goes
    // out.
    if (!s->selected)
        return;
    uint32_t old = s->selectedCode;
    // The state is cleared before anything is sent, so code that asks for the selection while
    // answering finds none. The old code is kept aside because both messages below still need it.
    s->selected = 0;
    s->selectedCode = 0;
    if (unsigned item = ItemOf(s->frameId, old))
        FrameSendMessage(item, CTL_FRAMELIST_ITEM_MSG_DESELECTED, 0, 0);
    // Sent even when the item itself can no longer be found, so the parent always learns that the
    // selection ended.
    FrameNotify(s->frameId, CTL_FRAMELIST_NOTIFY_DESELECTED, old, 0);
}

void Select(SelectableState* s, unsigned code) {
    // Choosing the selected item again is silent: no deselection and no second notification.
    if (s->selected && s->selectedCode == code)
        return;
    unsigned item = ItemOf(s->frameId, code);
    if (!item) {
        FrameListFail("itemFrameId");
        return;
    }
    if (!FrameIsShown(item)) {
        FrameListFail("FrameIsShown(itemFrameId)");
        return;
    }
    // Copied because the state may be freed during Deselect; the checks below must not read it
    // before the list is known to be alive.
    unsigned list = s->frameId;
    Deselect(s);
    // The answers to the deselection may have destroyed the list, or
    // removed or hidden this item.
    if (!FrameIsValid(list) || FrameIsDestroying(list))
        return;
    item = ItemOf(list, code);
    if (!item || !FrameIsShown(item))
        return;
    // Set before the item and the parent are told, so both already see the new selection when they
    // ask.
    s->selected = 1;
    s->selectedCode = code;
    FrameSendMessage(item, CTL_FRAMELIST_ITEM_MSG_SELECTED, 0, 0);
    FrameNotify(s->frameId, CTL_FRAMELIST_NOTIFY_SELECTED, code, 0);
}

// The selected item goes away or is hidden: with KEEP_SELECTION the next
// shown item after it, else the nearest shown item before it, takes the
// selection; otherwise it is cleared.
void MoveSelectionAway(SelectableState* s, unsigned styles) {
    if (!s->selected)
        return;
    unsigned list = s->frameId;
    // Must run while the item is still in the list, since the search starts from its place. With
    // shown items 3, 4, 5 and 4 selected, the selection goes to 5; with 5 selected, it goes back
    // to 4.
    unsigned item = ItemOf(list, s->selectedCode);
    unsigned target = 0;
    if (item && (styles & CTL_FRAMELIST_STYLE_KEEP_SELECTION)) {
        for (target = NextItem(list, item); target && !FrameIsShown(target); target = NextItem(list, target)) {
        }
        if (!target) {
            for (target = PrevItem(list, item); target && !FrameIsShown(target);
                 target = PrevItem(list, target)) {
            }
        }
    }
    // Select clears the old selection itself, so the parent hears of the deselection first and
    // then of the new choice.
    if (target)
        Select(s, FrameGetChildId(target));
    else
        Deselect(s);
}

}  // namespace

int CtlFrameListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // An occupied slot means that state already exists; creation is refused rather than
        // overwriting and leaking it.
        if (!hdr->param || *hdr->param)
            return FrameListFail("!*hdr.param");
        FrameListState* s = new FrameListState();
        s->frameId = hdr->frameId;
        *hdr->param = s;
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_DESTROY:
        // The slot is emptied before the default handling, so a message arriving during the rest
        // of the destruction finds no state and takes the default path below.
        delete FrameListStateOf(hdr);
        if (hdr->param)
            *hdr->param = nullptr;
        return FrameDefProc(hdr, param1, param2);
    default:
        break;
    }
    FrameListState* s = FrameListStateOf(hdr);
    if (!s || !hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* record = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // Custom notifications of an item go on to the list's parent wrapped as
        // CTL_FRAMELIST_NOTIFY_ITEM. The parent gets a pointer to a local copy of the record,
        // valid only during the call.
        if (record && record->notifyId >= FRAME_NOTIFY_EX) {
            FrameNotifyRecord copy = *record;
            FrameNotify(s->frameId, CTL_FRAMELIST_NOTIFY_ITEM, reinterpret_cast<uintptr_t>(&copy), 0);
            return 1;
        }
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_CLIENT_CHANGED: {
        // The default handling comes first, then the items are placed; its result is what the
        // sender gets back.
        int result = FrameDefProc(hdr, param1, param2);
        if (param1)
            Layout(s, hdr, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        return result;
    }
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (!query || !query->result)
            return FrameDefProc(hdr, param1, param2);
        Measure(s, hdr, query);
        return 1;
    }
    default:
        if (hdr->msgId >= FRAME_MSG_EX)
            return FrameListMessage(s, hdr, param1, param2);
        return FrameDefProc(hdr, param1, param2);
    }
}

int CtlFrameListSelectableProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        // Makes the plain list the base class, so FrameDefProc in this procedure reaches
        // CtlFrameListProc for everything not handled here.
        reinterpret_cast<FrameClassQuery*>(param1)->baseProc = CtlFrameListProc;
        return 0;
    case FRAME_MSG_CREATE: {
        if (!hdr->param || *hdr->param)
            return FrameListFail("!*hdr.param");
        SelectableState* s = new SelectableState();
        s->frameId = hdr->frameId;
        *hdr->param = s;
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_DESTROY:
        delete static_cast<SelectableState*>(hdr->param ? *hdr->param : nullptr);
        if (hdr->param)
            *hdr->param = nullptr;
        return FrameDefProc(hdr, param1, param2);
    default:
        break;
    }
    SelectableState* s = hdr->param ? static_cast<SelectableState*>(*hdr->param) : nullptr;
    if (!s || !hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    unsigned list = s->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* record = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // Both item notifications handled here end at this level; they do not reach the base and
        // so are not forwarded to the parent as item notifications.
        if (record && record->notifyId == CTL_FRAMELIST_ITEM_NOTIFY_SELECT) {
            // Accepts the request only when the sender really is the live child with that id;
            // otherwise it is dropped without an assertion.
            if (ItemOf(list, record->childId) == record->frameId)
                Select(s, record->childId);
            return 1;
        }
        if (record && record->notifyId == CTL_FRAMELIST_ITEM_NOTIFY_RELEASE) {
            if (s->selected && s->selectedCode == record->childId)
                MoveSelectionAway(s, hdr->styles);
            return 1;
        }
        return FrameDefProc(hdr, param1, param2);
    }
    case CTL_FRAMELIST_MSG_CLEAR:
        // Comes before the base destroys the items, so the selected one can still receive its
        // deselection message.
        Deselect(s);
        return FrameDefProc(hdr, param1, param2);
    case CTL_FRAMELIST_MSG_ADD: {
        // The base adds the item first. SELECT_FIRST then acts only if it is the sole item and
        // shown: adding a second item to a list without a selection selects nothing.
        int result = FrameDefProc(hdr, param1, param2);
        if ((hdr->styles & CTL_FRAMELIST_STYLE_SELECT_FIRST) && !s->selected) {
            unsigned first = FirstItem(list);
            if (first && !NextItem(list, first) && FrameIsShown(first))
                Select(s, FrameGetChildId(first));
        }
        return result;
    }
    case CTL_FRAMELIST_MSG_REMOVE:
        // The item is still present here, which gives the search for a successor its starting
        // point; only then does the base destroy it.
        if (s->selected && s->selectedCode == (unsigned)param1)
            MoveSelectionAway(s, hdr->styles);
        return FrameDefProc(hdr, param1, param2);
    case CTL_FRAMELIST_MSG_SHOW: {
        const CtlPairArg* pair = reinterpret_cast<const CtlPairArg*>(param1);
        // Only hiding the selected item matters. Its replacement is chosen before the base hides
        // it, while showing an item leaves the selection as it is.
        if (pair && !pair->b && s->selected && s->selectedCode == (unsigned)pair->a)
            MoveSelectionAway(s, hdr->styles);
        return FrameDefProc(hdr, param1, param2);
    }
    case CTL_FRAMELIST_MSG_CLEAR_SELECTION:
        Deselect(s);
        return 1;
    case CTL_FRAMELIST_MSG_GET_SELECTION: {
        CtlFrameListSelection* out = reinterpret_cast<CtlFrameListSelection*>(param2);
        if (!out)
            return FrameListFail("selection");
        out->selected = s->selected;
        out->code = s->selectedCode;
        return 1;
    }
    case CTL_FRAMELIST_MSG_SELECT:
        Select(s, (unsigned)param1);
        return 1;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

// ---- operations ----

unsigned CtlFrameListAddItem(unsigned frameId, unsigned styles, unsigned code, FRAMEPROC proc, void* createParam) {
    // The argument block lives on this stack frame, which suffices because the answer is read
    // right after the send. The result stays 0 if nothing fills it in.
    CtlFrameListAdd add = {styles, code, proc, createParam};
    unsigned item = 0;
    FrameSendMessage(frameId, CTL_FRAMELIST_MSG_ADD, reinterpret_cast<uintptr_t>(&add),
                     reinterpret_cast<uintptr_t>(&item));
    return item;
}

// Either output pointer may be null, as the handler tests each one; with no item found, those
// given receive 0.
static void GetRelative(unsigned frameId, unsigned msgId, unsigned relation, unsigned code, unsigned* itemFrame,
                        unsigned* itemCode) {
    CtlFrameListRelative msg = {relation, code, itemFrame, itemCode};
    FrameSendMessage(frameId, msgId, reinterpret_cast<uintptr_t>(&msg), 0);
}

void CtlFrameListGetRelativeItem(unsigned frameId, unsigned relation, unsigned code, unsigned* itemFrame,
                                 unsigned* itemCode) {
    GetRelative(frameId, CTL_FRAMELIST_MSG_RELATIVE, relation, code, itemFrame, itemCode);
}

void CtlFrameListGetRelativeShownItem(unsigned frameId, unsigned relation, unsigned code, unsigned* itemFrame,
                                      unsigned* itemCode) {
    GetRelative(frameId, CTL_FRAMELIST_MSG_RELATIVE_SHOWN, relation, code, itemFrame, itemCode);
}

unsigned CtlFrameListGetItemFrameId(unsigned frameId, unsigned code) {
    unsigned item = 0;
    FrameSendMessage(frameId, CTL_FRAMELIST_MSG_ITEM_FRAME, code, reinterpret_cast<uintptr_t>(&item));
    return item;
}

void CtlFrameListGetItemRect(unsigned frameId, unsigned code, FrameRectF* rect) {
    if (!rect) {
        AssertFail("itemRect", __FILE__, __LINE__);
        return;
    }
    *rect = FrameRectF{0, 0, 0, 0};
    FrameSendMessage(frameId, CTL_FRAMELIST_MSG_ITEM_RECT, code, reinterpret_cast<uintptr_t>(rect));
}

// siblingCode counts only for the after and before relations; for first and last it is ignored.
void CtlFrameListMoveItem(unsigned frameId, unsigned code, unsigned relation, unsigned siblingCode) {
    CtlFrameListMove msg = {code, relation, siblingCode};
    FrameSendMessage(frameId, CTL_FRAMELIST_MSG_MOVE, reinterpret_cast<uintptr_t>(&msg), 0);
}

bool CtlFrameListGetSelection(unsigned frameId, unsigned* selectedCode) {
    if (!selectedCode) {
        AssertFail("selectedCode", __FILE__, __LINE__);
        return false;
    }
    // Preset to no selection, so a list that does not answer this message, such as the plain one,
    // yields false and code 0. Callers should test the return value, since 0 may also be the code
    // of a selected item.
    CtlFrameListSelection selection = {0, 0};
    FrameSendMessage(frameId, CTL_FRAMELIST_MSG_GET_SELECTION, 0, reinterpret_cast<uintptr_t>(&selection));
    *selectedCode = selection.code;
    return selection.selected != 0;
}
