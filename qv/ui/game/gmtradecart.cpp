// Trade cart (gmtradecart.h).
//
// The cart keeps how many slots are used; the used slots are always the
// first ones, so taking an item out closes the gap by moving the later
// items down.  A player's addition raises notification 6 and stays marked
// until the owner confirms it (message 71) or refuses it (73, the last item
// out again).  A frozen cart (the exchange is running) gives nothing back,
// not even to a clear or to an item that changed.
//
// The slots are item pictures with a small controller of their own: they
// ask the cart (message 76) whether it is disabled, whether an item may
// come in, and to put an item in or take theirs out.  Items come in only by
// a drag from the player's bags 0-4 (drag kinds 5 and 6), never twice, not
// when they may not be traded (item flag 0x100) and not a bag in use.  A
// stack asks for the count in the stack split dialog, one dialog at a
// time; its answer is checked again, since the cart may have been disabled
// or the item put in meanwhile.
#include "qv/ui/game/gmtradecart.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/gr/grbuild.h"
#include "engine/text/text.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemname.h"
#include "qv/ui/game/controls/gmctlitemimage.h"
#include "qv/ui/game/gmitemsplit.h"
#include "qv/ui/uiicon.h"
#include "qv/ui/uictl.h"

namespace {

enum : unsigned {
    CART_FLAG_ADDED = 0x1,
    CART_FLAG_FROZEN = 0x2,
    CART_CAPTION_STYLES = 0x300,
    CART_CAPTION_LAYER = 21,
    CART_LIST_STYLES = 0x300,
    CART_SLOT_FLAGS = 0x20,
    CART_SLOT_FLAG_DROP = 0x800,
    CART_SLOT_FLAG_DRAGGED = 0x1000,
    CART_ITEM_FLAG_NO_TRADE = 0x100,
    // Callers preset the bag slot to this value before ItemCliGetBagOfItem and compare afterwards,
    // so any other value means the item is a bag in use.
    CART_NOT_A_BAG = 21,
    CART_CURSOR_ACCEPT = 9075,
    CART_CURSOR_REFUSE = 8957,
    CART_CURSOR_REFUSE_NAME = 89820,
    CART_DISABLED_COLOR = 0x80FFFFFF,
    CART_DISABLED_MATERIAL = 0x3E0,
    CART_DISABLED_LAYER = 8,
    CART_NAME_FLAGS = 0xFF,
    CART_DROP_OUTSIDE = 5,
    CART_SPLIT_STYLES = 0x30,
};

// The offset is half of the picture's size, 19.5 of 39 and 24 of 48.
constexpr float CART_DRAG_W = 39.0f, CART_DRAG_H = 48.0f, CART_DRAG_X = 19.5f, CART_DRAG_Y = 24.0f;
// A squared distance, the square of 3 units, so the move test needs no root. A move by (2, 2)
// gives 8 and starts nothing, one by (3, 0) gives 9 and starts the drag.
constexpr float CART_DRAG_START_SQ = 9.0f;

// The cart holds no copy of its items: item and count live in the slot frames and are asked for by
// message. Slots 0 to used - 1 are the filled ones, and used is also the index of the next free
// slot.
struct CartState {
    unsigned frameId;
    unsigned flags;
    unsigned used;
    bool disabled;
};

// Null until FRAME_MSG_CREATE has stored the state and again after FRAME_MSG_DESTROY has cleared
// it.
CartState* CartGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<CartState*>(*hdr->param) : nullptr;
}

unsigned CartList(const CartState* c) {
    return FrameGetChild(c->frameId, GM_TRADE_CART_CHILD_LIST);
}

// Gives 0 when the list does not exist or leaves the output untouched. The slot helpers below
// accept 0 and treat it as an empty slot, so callers can chain them without a check.
unsigned CartSlot(const CartState* c, unsigned index) {
    unsigned frame = 0;
    if (unsigned list = CartList(c))
        FrameSendMessage(list, CTL_FRAMELIST_MSG_ITEM_FRAME, index, (uintptr_t)&frame);
    return frame;
}

uint32_t CartSlotItem(unsigned slot) {
    unsigned item = 0;
    if (slot)
        FrameSendMessage(slot, GM_CTL_ITEM_MSG_GET_ITEM, 0, (uintptr_t)&item);
    return item;
}

uint32_t CartSlotQuantity(unsigned slot) {
    unsigned count = 0;
    if (slot)
        FrameSendMessage(slot, GM_CTL_ITEM_MSG_GET_COUNT, 0, (uintptr_t)&count);
    return count;
}

// Item 0 empties the slot. The count then becomes GM_CTL_ITEM_COUNT_NONE whatever quantity was
// passed, so no count of the former item stays behind.
void CartSlotSet(unsigned slot, uint32_t item, uint32_t quantity) {
    if (!slot)
        return;
    const GmCtlItemSet set = {0, item, GM_CTL_ITEM_TYPE_ITEM};
    FrameSendMessage(slot, GM_CTL_ITEM_MSG_SET_ITEM, (uintptr_t)&set, 0);
    FrameSendMessage(slot, GM_CTL_ITEM_MSG_SET_COUNT, item ? quantity : GM_CTL_ITEM_COUNT_NONE, 0);
}

// Searches the used slots only, so it relies on used being up to date. Item 0 must be kept out by
// the caller, because a slot without an item also reads as 0 and would match.
int CartFind(const CartState* c, uint32_t item) {
    for (unsigned i = 0; i < c->used; ++i)
        if (CartSlotItem(CartSlot(c, i)) == item)
            return (int)i;
    return -1;
}

// Rebuilds the whole line from the slots instead of editing it, so it has to run again after each
// change of an item, a count or used. Empty slots inside the used range are skipped, which matters
// while a removal has left a gap.
void CartCaption(const CartState* c) {
    const unsigned caption = FrameGetChild(c->frameId, GM_TRADE_CART_CHILD_CAPTION);
    if (!caption)
        return;
    TextWordArray text;
    TextEncodeIdToBuffer(&text, 1);
    bool first = true;
    for (unsigned i = 0; i < c->used; ++i) {
        const unsigned slot = CartSlot(c, i);
        const uint32_t item = CartSlotItem(slot);
        if (!item)
            continue;
        const uint32_t quantity = CartSlotQuantity(slot);
        const wchar_t* name = nullptr;
        // The name stays null for an item the item client does not know, and text 1 then stands in
        // for it, so the separators still match the number of items.
        if (ItemCliValidate(item))
            ItemCliGetItemName(item, CART_NAME_FLAGS, quantity, 0, &name, nullptr);
        if (!name)
            name = TextEncodeId(1);
        if (!first)
            TextAppendIdArgsToBuffer(&text, GM_TRADE_CART_TEXT_SEPARATOR, TEXT_PARAM_STR1, L". ", 0);
        first = false;
        if (quantity == 1)
            TextAppendIdArgsToBuffer(&text, GM_TRADE_CART_TEXT_SINGLE, TEXT_PARAM_CODED1, name, 0);
        else
            TextAppendCodedToBuffer(&text, name);
    }
    CtlTextMlSetCodedText(caption, text.Count() ? text.Ptr() : L"");
}

void CartAdd(CartState* c, uint32_t item, uint32_t quantity, bool player);

// Only asks the question; nothing enters the cart here. The answer arrives later as a child
// notification in GmTradeCartProc, which calls CartAdd with the chosen count.
void CartOpenSplit(CartState* c, uint32_t item) {
    // One stack dialog at a time: a new stack replaces the open question.
    if (unsigned old = FrameGetChild(c->frameId, GM_TRADE_CART_CHILD_SPLIT))
        FrameDestroy(old);
    const GmItemSplitCreate create = {item, TextEncodeId(GM_TRADE_CART_TEXT_SPLIT_BUTTON),
                                      TextEncodeId(GM_TRADE_CART_TEXT_SPLIT_PROMPT)};
    const unsigned dialog =
        FrameCreate(c->frameId, CART_SPLIT_STYLES, GM_TRADE_CART_CHILD_SPLIT, GmItemSplitProc, (void*)&create,
                    L"CartSplit");
    if (!dialog) {
        LogMsg(LOG_SEVERITY_WARNING, "GmTradeCart: the split dialog for item %u was not created", item);
        return;
    }
    FramePushClass(dialog, UiCtlDlgProc, 0);
}

// Puts an item into the first free slot. A quantity of 0 means "not chosen yet": a single item
// goes in with quantity 1, while a stack of 20 opens the split dialog and returns without adding.
// With player false the item comes from the owner, and neither the disabled state nor the
// duplicate check applies and no notification is sent.
void CartAdd(CartState* c, uint32_t item, uint32_t quantity, bool player) {
    if (player && c->disabled) {
        // The owner disabled the cart under a drop or an open dialog.
        LogMsg(LOG_SEVERITY_WARNING, "GmTradeCart: item %u not added, the cart is disabled", item);
        return;
    }
    // Tested before the count is looked up, so a full cart does not open a split dialog. It also
    // keeps used a valid slot index for the lines below.
    if (c->used >= GM_TRADE_CART_SLOTS)
        return;
    if (player && CartFind(c, item) >= 0) {
        LogMsg(LOG_SEVERITY_WARNING, "GmTradeCart: item %u is in the cart already", item);
        return;
    }
    if (quantity == 0) {
        quantity = ItemCliValidate(item) ? ItemCliGetItemQuantity(item) : 0;
        if (quantity > 1) {
            CartOpenSplit(c, item);
            return;
        }
        if (!quantity) {
            LogMsg(LOG_SEVERITY_WARNING, "GmTradeCart: item %u is not known, not added", item);
            return;
        }
    }
    if (player)
        c->flags |= CART_FLAG_ADDED;
    const unsigned slot = CartSlot(c, c->used);
    if (!slot) {
        AssertFail("slot", __FILE__, __LINE__);
        return;
    }
    // The slot is filled and used is raised before the owner is notified. An owner that refuses at
    // once makes the cart take out slot used - 1, which must already be the new item.
    CartSlotSet(slot, item, quantity);
    ++c->used;
    if (player)
        FrameNotify(c->frameId, GM_TRADE_CART_NOTIFY_ADDED, item, quantity);
    // Written after the notification, so the text also covers what the owner changed in answer to
    // it.
    CartCaption(c);
}

// Takes the item of a slot out; false when nothing was taken.
bool CartTakeOut(CartState* c, unsigned index, bool notify) {
    // The freeze is enforced here, on the path shared by clear, refusal and removal, so none of
    // them can empty a slot while the exchange runs.
    if (c->flags & CART_FLAG_FROZEN)
        return false;
    // Empties just this slot and leaves a gap if later slots are filled. Callers therefore either
    // take the last item or close the gap themselves, as CartRemoveClosing does.
    const unsigned slot = CartSlot(c, index);
    const uint32_t item = CartSlotItem(slot);
    if (!item)
        return false;
    const uint32_t quantity = CartSlotQuantity(slot);
    CartSlotSet(slot, 0, 0);
    // The test keeps the unsigned count from wrapping below 0 when a slot is filled although used
    // is already 0.
    if (c->used)
        --c->used;
    if (notify)
        FrameNotify(c->frameId, GM_TRADE_CART_NOTIFY_REMOVED, item, quantity);
    CartCaption(c);
    return true;
}

// Takes one item out and keeps the others packed and in order. With A, B, C in slots 0 to 2,
// removing index 0 moves B to 0 and C to 1, empties slot 2 and leaves used at 2. The removal
// notification goes out before the move, so slot numbers are settled only when this returns.
void CartRemoveClosing(CartState* c, unsigned index) {
    if (c->flags & CART_FLAG_FROZEN)
        return;
    if (!CartTakeOut(c, index, true))
        return;
    // Slot i - 1 is empty at the start of each round, first by the removal and then by the
    // clearing at the end of the round before. The first empty slot ends the loop, since the used
    // slots have no other gap.
    for (unsigned i = index + 1; i < GM_TRADE_CART_SLOTS; ++i) {
        const unsigned from = CartSlot(c, i);
        const uint32_t item = CartSlotItem(from);
        if (!item)
            break;
        const uint32_t quantity = CartSlotQuantity(from);
        if (!quantity)
            AssertFail("stackCount", __FILE__, __LINE__);
        // Item and count were read beforehand and are written to the lower slot before the upper
        // one is emptied.
        CartSlotSet(CartSlot(c, i - 1), item, quantity);
        CartSlotSet(from, 0, 0);
    }
    // The caption written inside CartTakeOut was made with used already lowered but the gap still
    // open. In the example with A, B, C it covered slots 0 and 1 only and so lacked C; this one is
    // complete.
    CartCaption(c);
}

// Follows a change of an item from outside the cart. An item that has left, or has become a bag in
// use, is removed with the usual notification; otherwise it stays and its slot is redrawn.
void CartItemUpdate(CartState* c, uint32_t item, bool left) {
    const int index = item ? CartFind(c, item) : -1;
    if (index < 0)
        return;
    // The preset value counts as "no bag", so an item the item client does not know is only
    // redrawn here. An item that has left is not looked up at all.
    unsigned bagSlot = CART_NOT_A_BAG, count = 0;
    if (!left && ItemCliValidate(item))
        ItemCliGetBagOfItem(item, &bagSlot, &count);
    if (left || bagSlot != CART_NOT_A_BAG)
        CartRemoveClosing(c, (unsigned)index);
    else
        FrameInvalidate(CartSlot(c, (unsigned)index));
    // Needed even when the item stays, because its name is read afresh from the item client and
    // may differ now.
    CartCaption(c);
}

// The slots' way into the cart; results go back in the caller's record. A put leaves the answer
// alone, so a slot learns nothing from it about whether the item went in.
void CartRequest(CartState* c, GmTradeCartRequest* r) {
    switch (r->request) {
        case GM_TRADE_CART_REQUEST_DISABLED:
            r->answer = c->disabled;
            return;
        case GM_TRADE_CART_REQUEST_MAY_ADD:
            // Answers for duplicates only. The number of free slots is tested later, in CartAdd.
            r->answer = CartFind(c, r->value) < 0;
            return;
        case GM_TRADE_CART_REQUEST_PUT:
            if (c->disabled)
                return;
            // An item number asks to add, 0 asks to take out the item of the asking slot. An added
            // item goes to the first free slot, not to the one it was dropped on, which keeps the
            // used slots together.
            if (r->value)
                CartAdd(c, r->value, 0, true);
            else
                CartRemoveClosing(c, r->slot);
            return;
        default:
            return;
    }
}

// Places the slots in a row from the left. The rectangle is declared outside the loop because each
// placement takes its width off, so the next slot starts where the last one ended.
void CartLayoutItems(const TArray<unsigned>* items, const FrameClientChangedRecord* record) {
    if (!items || !record)
        return;
    FrameRectF rect = {0, 0, record->clientWidth, record->clientHeight};
    for (unsigned i = 0; i < items->Count(); ++i) {
        FrameMarginsParams params = {};
        params.inputMask = 0x9;
        params.width = GM_TRADE_CART_SLOT_W;
        params.height = GM_TRADE_CART_SLOT_H;
        FrameSetMargins((*items)[i], FRAME_MARGINS_LEFT | FRAME_MARGINS_TOP | FRAME_MARGINS_TAKE_WIDTH, &rect,
                        &params);
    }
}

// The size matching the row above: n slot widths by one slot height, and 0 by 0 for an empty list.
void CartMeasureItems(const TArray<unsigned>* items, const FrameSizeQuery* query) {
    if (!query || !query->result)
        return;
    const unsigned n = items ? items->Count() : 0;
    *query->result = FrameSizeF{GM_TRADE_CART_SLOT_W * (float)n, n ? GM_TRADE_CART_SLOT_H : 0.0f};
}

float CartHalfLine(unsigned frameId) {
    return FrameGetFontHeight(frameId) / 2.0f;
}

void CartCreate(CartState* c) {
    const unsigned id = c->frameId;
    if (unsigned caption =
            FrameCreate(id, CART_CAPTION_STYLES, GM_TRADE_CART_CHILD_CAPTION, CtlTextMlProc, nullptr, L"Caption"))
        FrameSetLayer(caption, CART_CAPTION_LAYER);
    const unsigned list = FrameCreate(id, CART_LIST_STYLES, GM_TRADE_CART_CHILD_LIST, CtlFrameListProc, nullptr,
                                      L"Slots");
    if (list) {
        // Both handlers are set before the first slot is added, so the list has the cart's
        // arrangement from the first slot on.
        FrameSendMessage(list, CTL_FRAMELIST_MSG_LAYOUT_HANDLER, (uintptr_t)CartLayoutItems, 0);
        FrameSendMessage(list, CTL_FRAMELIST_MSG_MEASURE_HANDLER, (uintptr_t)CartMeasureItems, 0);
        for (unsigned i = 0; i < GM_TRADE_CART_SLOTS; ++i) {
            // Slots start with item 0, that is empty. The flags here must equal the starting
            // displayFlags in GmTradeCartSlotProc, because a slot later sends its whole flag word.
            GmCtlItemCreate create = {CART_SLOT_FLAGS, 0, 0, GM_CTL_ITEM_TYPE_ITEM};
            CtlFrameListAdd add = {0, i, GmTradeCartSlotProc, &create};
            FrameSendMessage(list, CTL_FRAMELIST_MSG_ADD, (uintptr_t)&add, 0);
        }
    }
    CartCaption(c);
}

// Caption and list are cut from one rectangle in turn, so the order of the calls matters. The half
// lines above the caption, between the two and below the list are the 3 * half that CartSize adds
// to the height.
void CartLayout(const CartState* c, float w, float h) {
    const float half = CartHalfLine(c->frameId);
    FrameRectF rect = {0, 0, w, h};
    FrameMarginsOffset(half, 0x10 | 0x4 | 0x8 | 0x1, &rect);
    FrameMarginsParams params = {};
    if (unsigned caption = FrameGetChild(c->frameId, GM_TRADE_CART_CHILD_CAPTION))
        FrameSetMargins(caption, 0x130, &rect, &params);
    FrameMarginsOffset(half, FRAME_MARGINS_TOP, &rect);
    FrameMarginsParams listParams = {};
    if (unsigned list = CartList(c))
        FrameSetMargins(list, 0x30, &rect, &listParams);
}

// The width is that of all slots, filled or not, so adding items does not widen the cart. With a
// font height of 16, half is 8: the size is the list's width plus 16, and caption plus list height
// plus 24.
void CartSize(const CartState* c, const FrameSizeQuery* q) {
    if (!q || !q->result)
        return;
    const float half = CartHalfLine(c->frameId);
    FrameSizeF list = {GM_TRADE_CART_SLOT_W * GM_TRADE_CART_SLOTS, GM_TRADE_CART_SLOT_H};
    FrameSizeF caption = {0, 0};
    if (unsigned id = FrameGetChild(c->frameId, GM_TRADE_CART_CHILD_CAPTION)) {
        // The caption takes the lines its names need, at most three.
        const float most = 3.0f * FrameGetFontHeight(id);
        const FrameSizeF limits = {list.w, most};
        // The limit is passed to the measurement and then applied to its result as well, so the
        // height stays within three lines even if the measured text reports more.
        caption = FrameCalcDims(id, &limits);
        if (caption.h > most)
            caption.h = most;
    }
    *q->result = FrameSizeF{list.w + 2 * half, caption.h + list.h + 3 * half};
}

// Covers the slots of a disabled cart with a layer of its own. It acts only in a content pass
// whose mask includes that layer, here bit 8 or 0x100.
void CartContent(const CartState* c, const FrameContentRecord* record) {
    if (!record || !(record->layerMask & (1u << CART_DISABLED_LAYER)) || !c->disabled)
        return;
    const unsigned list = CartList(c);
    if (!list)
        return;
    // The slot area below the caption, in the cart's own units: from the
    // cart's bottom edge to the top of the slot list (its placement within
    // the cart; a frame's clip rectangle would reach past the cart).
    FramePointF listPos = {0, 0};
    FrameSizeF listSize = {0, 0};
    FrameGetViewport(list, &listPos, &listSize, nullptr, nullptr);
    // Positions grow upwards, so the list's top edge is its position plus its height. In a cart
    // from 0 to 100 with the list at 8 and 48 high, the covered area runs from 0 to 56. The top is
    // cut at the cart's edge, and nothing is drawn when no height is left.
    float top = listPos.y + listSize.h;
    if (top > record->frameRect.y1)
        top = record->frameRect.y1;
    if (top <= record->frameRect.y0)
        return;
    const FrameRectF area = {record->frameRect.x0, record->frameRect.y0, record->frameRect.x1, top};
    const uint32_t colour = CART_DISABLED_COLOR;
    if (HGrMaterial solid = GrMaterialCreateSolidEx(&colour, CART_DISABLED_MATERIAL, 0)) {
        const FramePointF texSize = {1, 1}, texPos = {0, 0};
        FrameSetContentModel(c->frameId, &area, solid, &texSize, &texPos, CART_DISABLED_LAYER, nullptr);
        // The handle is created anew in each such pass, so it must be closed here or every repaint
        // of a disabled cart would leave one open.
        HandleClose(solid);
    }
}

// Returns 1 for a message handled here, which keeps it from FrameDefProc, and 0 for one to pass
// on.
int CartMessage(CartState* c, const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case GM_TRADE_CART_MSG_ADD:
            // The owner's way to fill the cart. It works on a disabled cart too, so a read-only
            // cart can still show items.
            CartAdd(c, (uint32_t)param1, (uint32_t)param2, false);
            return 1;
        case GM_TRADE_CART_MSG_CONFIRM:
            if (c->used)
                c->flags &= ~CART_FLAG_ADDED;
            return 1;
        case GM_TRADE_CART_MSG_CLEAR:
            // Going from the last slot to the first leaves no gap at any step, so the items need
            // no moving and each notification finds the rest packed.
            for (unsigned i = GM_TRADE_CART_SLOTS; i-- > 0;)
                CartTakeOut(c, i, true);
            // Used is counted again from the slots because a frozen cart has kept its items. Three
            // items in a frozen cart bring it back to 3; otherwise it ends at 0.
            c->used = 0;
            for (unsigned i = 0; i < GM_TRADE_CART_SLOTS; ++i)
                if (CartSlotItem(CartSlot(c, i)))
                    c->used = i + 1;
            return 1;
        case GM_TRADE_CART_MSG_REFUSE:
            // CartAdd appends, so the item to refuse is the last one and its removal leaves no
            // gap. No removal notification is sent for it.
            if (c->used)
                CartTakeOut(c, c->used - 1, false);
            c->flags &= ~CART_FLAG_ADDED;
            return 1;
        case GM_TRADE_CART_MSG_DISABLE:
            c->disabled = param1 != 0;
            // The cover over the slots is drawn from the disabled state, so the cart must be
            // repainted for it to appear or vanish.
            FrameInvalidate(c->frameId);
            return 1;
        case GM_TRADE_CART_MSG_FREEZE:
            if (param1)
                c->flags |= CART_FLAG_FROZEN;
            else
                c->flags &= ~CART_FLAG_FROZEN;
            return 1;
        case GM_TRADE_CART_MSG_SLOT_REQUEST:
            if (GmTradeCartRequest* r = reinterpret_cast<GmTradeCartRequest*>(param1))
                CartRequest(c, r);
            return 1;
        case GM_TRADE_CART_MSG_GET_ITEM:
            if (uint32_t* out = reinterpret_cast<uint32_t*>(param2)) {
                // The full-width index is tested before it is narrowed to unsigned, so a large
                // value cannot wrap into a valid slot. Outside the range both output words become
                // 0; param2 must have room for two.
                const unsigned slot = param1 < GM_TRADE_CART_SLOTS ? CartSlot(c, (unsigned)param1) : 0;
                out[0] = CartSlotItem(slot);
                out[1] = out[0] ? CartSlotQuantity(slot) : 0;
            }
            return 1;
        // The item number travels differently in the next three messages: here as param1 itself,
        // for a change in the first word param1 points to, and for a removal in the second word.
        case UI_MSG_ITEM_ICON_DROPPED:
            CartItemUpdate(c, (uint32_t)param1, false);
            return 1;
        case ITEM_UI_ITEM_CHANGED:
            if (const uint32_t* w = reinterpret_cast<const uint32_t*>(param1))
                CartItemUpdate(c, w[0], false);
            return 1;
        case ITEM_UI_ITEM_REMOVED:
            if (const uint32_t* w = reinterpret_cast<const uint32_t*>(param1))
                CartItemUpdate(c, w[1], true);
            return 1;
        default:
            return 0;
    }
}

// ---- slot ----

struct CartSlotState {
    // A slot keeps only the mouse gesture and its display flags; the item and count belong to the
    // item picture class beneath and are read by message.
    unsigned frameId;
    FramePointF press;
    unsigned bits;              // 1 pressed, 2 dragging
    uint32_t displayFlags;
};

enum : unsigned { CART_SLOT_PRESSED = 0x1, CART_SLOT_DRAGGING = 0x2 };

// The parent of a slot is the list and the list's parent is the cart. Another frame between them
// would send the requests to the wrong one.
unsigned SlotCart(unsigned slot) {
    return FrameGetParentId(FrameGetParentId(slot));
}

// The answer starts at 0, so a slot without a cart reads "not disabled" but also "may not add",
// and SlotAccepts still refuses the item.
uint32_t SlotAsk(unsigned slot, unsigned request, uint32_t value) {
    GmTradeCartRequest r = {FrameGetChildId(slot), request, value, 0};
    if (unsigned cart = SlotCart(slot))
        FrameSendMessage(cart, GM_TRADE_CART_MSG_SLOT_REQUEST, (uintptr_t)&r, 0);
    return r.answer;
}

// Clears before it sets, so a bit named in both ends up set. Starting from 0x20, the drag mark
// gives 0x1020, and clearing it returns to 0x20 without touching a drop mark.
void SlotFlags(CartSlotState* s, uint32_t set, uint32_t clear) {
    s->displayFlags = (s->displayFlags & ~clear) | set;
    FrameSendMessage(s->frameId, GM_CTL_ITEM_MSG_SET_FLAGS, s->displayFlags, 0);
}

// Shared by hovering and dropping, so both follow the same rules. An item dragged out of this cart
// is still in its slot during the drag, so the last question refuses it at the latest.
bool SlotAccepts(unsigned slot, const FrameDragRecord* drag) {
    if (!drag)
        return false;
    if (SlotAsk(slot, GM_TRADE_CART_REQUEST_DISABLED, 0))
        return false;
    // The drag's data pointer carries the item number itself, not an address, and must not be
    // dereferenced.
    const uint32_t item = (uint32_t)(uintptr_t)drag->data;
    if (drag->kind != GM_TRADE_CART_DRAG_ITEM && drag->kind != GM_TRADE_CART_DRAG_BAG_ITEM)
        return false;
    // The item must be known to the item client before its bag slot and, below, its data are read.
    if (!item || !ItemCliValidate(item) || !ItemCliIsIndexBelow5(ItemCliGetItemBagSlot(item)))
        return false;
    if (ItemCliGetData(item).flags & CART_ITEM_FLAG_NO_TRADE)
        return false;
    if (drag->kind == GM_TRADE_CART_DRAG_BAG_ITEM) {
        unsigned bagSlot = CART_NOT_A_BAG, count = 0;
        ItemCliGetBagOfItem(item, &bagSlot, &count);
        if (bagSlot != CART_NOT_A_BAG)
            return false;
    }
    return SlotAsk(slot, GM_TRADE_CART_REQUEST_MAY_ADD, item) != 0;
}

// A nonzero drop result selects the accept cursor; no record or a 0 selects the refusal one.
void SlotCursor(unsigned slot, const FrameDragRecord* drag) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    if (drag && drag->dropResult) {
        ArchiveFileIdToPath(CART_CURSOR_ACCEPT, path);
        FrameSetCursorFile(slot, path, 0, 0);
    } else {
        ArchiveFileIdToPath(CART_CURSOR_REFUSE, path);
        FrameSetCursorFile(slot, path, 0, 0);
        ArchiveFileIdToPath(CART_CURSOR_REFUSE_NAME, path);
        FrameSetCursorFileName(slot, path);
    }
}

// The item stays in the cart during the drag and is only shown as dragged; FRAME_MSG_DRAG_END
// decides whether it is taken out. Without a picture at the pointer the drag still starts.
void SlotStartDrag(CartSlotState* s) {
    const uint32_t item = CartSlotItem(s->frameId);
    if (!item || FrameGetGlobalCounter())
        return;
    GmCtlItemCreate create = {CART_SLOT_FLAGS, 0, item, GM_CTL_ITEM_TYPE_ITEM};
    // A drag frame another source left behind would refuse this drag its own.
    FrameDragDestroyFrame();
    const unsigned ghost =
        FrameDragCreateFrame(0, GmCtlItemImageProc, &create, CART_DRAG_W, CART_DRAG_H, CART_DRAG_X, CART_DRAG_Y);
    // The count is sent separately because the create parameters carry the item but no count.
    if (ghost)
        FrameSendMessage(ghost, GM_CTL_ITEM_MSG_SET_COUNT, CartSlotQuantity(s->frameId), 0);
    FrameDragStart(s->frameId, 0, 0, GM_TRADE_CART_DRAG_SLOT, (void*)(uintptr_t)item, 0);
    SlotFlags(s, CART_SLOT_FLAG_DRAGGED, 0);
    // Without this bit each further mouse move with the button held would start the drag again.
    s->bits |= CART_SLOT_DRAGGING;
}

// Returns 1 when the slot has dealt with the message, and 0 to let the item picture class beneath
// see it as well.
int SlotHandle(CartSlotState* s, const FrameMsgHdr* hdr, uintptr_t param1) {
    const unsigned slot = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_BUTTON_DOWN: {
            const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1);
            if (!m || SlotAsk(slot, GM_TRADE_CART_REQUEST_DISABLED, 0) || m->button != 0)
                return 0;
            // With this flag bit set the press takes the item out at once and no drag is prepared.
            if (m->flag & 1) {
                SlotAsk(slot, GM_TRADE_CART_REQUEST_PUT, 0);
                return 1;
            }
            // A plain press only notes its position; the drag waits until the mouse has moved far
            // enough from it.
            s->press = {m->x, m->y};
            s->bits |= CART_SLOT_PRESSED;
            return 1;
        }
        case FRAME_MSG_MOUSE_MOVE: {
            const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1);
            if (!m || !(s->bits & CART_SLOT_PRESSED) || (s->bits & CART_SLOT_DRAGGING))
                return 0;
            const float dx = m->x - s->press.x, dy = m->y - s->press.y;
            if (dx * dx + dy * dy >= CART_DRAG_START_SQ && CartSlotItem(slot))
                SlotStartDrag(s);
            return 0;
        }
        case FRAME_MSG_DRAG_END: {
            const FrameDragRecord* drag = reinterpret_cast<const FrameDragRecord*>(param1);
            FrameCursorRefresh();
            FrameReleaseCursor(slot);
            FrameDragDestroyFrame();
            SlotFlags(s, 0, CART_SLOT_FLAG_DRAGGED);
            // The item is taken out when the drop result says outside or the drop hit nothing; any
            // other end leaves it in the cart. The slot's mark and bits are reset before the
            // request, since closing the gap may put the next item into this very slot.
            const bool outside = (drag && drag->dropResult == CART_DROP_OUTSIDE) || FrameDragDroppedOnNothing();
            s->bits &= ~(CART_SLOT_DRAGGING | CART_SLOT_PRESSED);
            if (outside)
                SlotAsk(slot, GM_TRADE_CART_REQUEST_PUT, 0);
            return 1;
        }
        case FRAME_MSG_DRAG_MOVE:
            SlotCursor(slot, reinterpret_cast<const FrameDragRecord*>(param1));
            return 1;
        case FRAME_MSG_DRAG_TARGET:
            // The drop mark depends only on the cart being enabled, not on the dragged item, which
            // SlotAccepts judges when it hovers or is dropped.
            if (param1 && !SlotAsk(slot, GM_TRADE_CART_REQUEST_DISABLED, 0))
                SlotFlags(s, CART_SLOT_FLAG_DROP, 0);
            else
                SlotFlags(s, 0, CART_SLOT_FLAG_DROP);
            return 1;
        case FRAME_MSG_DRAG_OVER: {
            const FrameDragRecord* drag = reinterpret_cast<const FrameDragRecord*>(param1);
            if (drag && SlotAccepts(slot, drag)) {
                // In this message the drop result holds the address of the answer to fill in,
                // whereas at the end of a drag it is compared as a plain value.
                if (int* answer = reinterpret_cast<int*>(drag->dropResult))
                    *answer = GM_TRADE_CART_DROP_ANSWER;
                return 1;
            }
            return 0;
        }
        case FRAME_MSG_DROP: {
            const FrameDragRecord* drag = reinterpret_cast<const FrameDragRecord*>(param1);
            // The conditions are tested again at the drop because the cart or the item may have
            // changed since the last hover.
            if (drag && SlotAccepts(slot, drag)) {
                const uint32_t item = (uint32_t)(uintptr_t)drag->data;
                // The request passes no count, so for a stack it opens the split dialog and the
                // slot can still be empty afterwards.
                if (item != CartSlotItem(slot) && item != (uint32_t)-1)
                    SlotAsk(slot, GM_TRADE_CART_REQUEST_PUT, item);
                SlotFlags(s, 0, CART_SLOT_FLAG_DROP);
                return 1;
            }
            return 0;
        }
        case FRAME_MSG_BUTTON_UP:
            s->bits &= ~(CART_SLOT_PRESSED | CART_SLOT_DRAGGING);
            return 0;
        case FRAME_MSG_SIZE_QUERY:
            if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
                // The slot answers with its fixed size and stops the message here, so the picture
                // class beneath does not get to answer it.
                if (q->result) {
                    *q->result = FrameSizeF{GM_TRADE_CART_SLOT_W, GM_TRADE_CART_SLOT_H};
                    return 1;
                }
            }
            return 0;
        default:
            return 0;
    }
}

}  // namespace

int GmTradeCartProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    CartState* c = CartGet(hdr);
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            // A second create must not replace the state, or the first one would leak.
            if (c) {
                AssertFail("!obj", __FILE__, __LINE__);
                return 0;
            }
            // A read-only cart is simply one that starts disabled; the disable message can change
            // that later.
            c = new (std::nothrow) CartState{hdr->frameId, 0, 0, (hdr->styles & GM_TRADE_CART_STYLE_READ_ONLY) != 0};
            if (!c)
                return 0;
            *hdr->param = c;
            FrameRegisterMessage(hdr->frameId, UI_MSG_ITEM_ICON_DROPPED);
            FrameRegisterMessage(hdr->frameId, ITEM_UI_ITEM_CHANGED);
            FrameRegisterMessage(hdr->frameId, ITEM_UI_ITEM_REMOVED);
            CartCreate(c);
            break;
        case FRAME_MSG_DESTROY:
            // Deleting a null state is harmless, and clearing the stored pointer makes later
            // messages take the paths without a cart.
            delete c;
            *hdr->param = nullptr;
            break;
        case FRAME_MSG_NOTIFY_CHILD: {
            const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
            // The answer carries the item in param1 and the count in param2. A count of 0 must not
            // reach CartAdd, which would read it as "not chosen yet" and open the dialog for the
            // stack again.
            if (c && n && n->childId == GM_TRADE_CART_CHILD_SPLIT && n->notifyId == GM_ITEM_SPLIT_NOTIFY_ANSWER) {
                // The cart may have been disabled or the item put in while
                // the question was open.
                if (!c->disabled && CartFind(c, (uint32_t)n->param1) < 0 && n->param2)
                    CartAdd(c, (uint32_t)n->param1, (uint32_t)n->param2, true);
                else
                    LogMsg(LOG_SEVERITY_WARNING, "GmTradeCart: the count for item %u came too late, not added",
                           (unsigned)n->param1);
                return 0;
            }
            break;
        }
        case FRAME_MSG_CLIENT_CHANGED:
            if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
                if (c)
                    CartLayout(c, r->clientWidth, r->clientHeight);
            break;
        case FRAME_MSG_SIZE_QUERY:
            if (c) {
                CartSize(c, reinterpret_cast<const FrameSizeQuery*>(param1));
                // Returns without FrameDefProc, so the size written by CartSize stands.
                return 0;
            }
            break;
        case FRAME_MSG_CONTENT:
            if (c)
                CartContent(c, reinterpret_cast<const FrameContentRecord*>(param1));
            break;
        default:
            // Only messages from FRAME_MSG_EX upwards are offered to CartMessage; those it does
            // not know go on to FrameDefProc.
            if (c && hdr->msgId >= FRAME_MSG_EX && CartMessage(c, hdr, param1, param2))
                return 0;
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmTradeCartSlotProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Answered before the tests for a frame and its state, so the query works without either. It
    // names the item picture as the base class and passes it the create parameters from CartCreate
    // unchanged.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        if (FrameClassQuery* q = reinterpret_cast<FrameClassQuery*>(param1)) {
            q->baseProc = GmCtlItemImageProc;
            q->baseCreateParam = q->createParam;
        }
        return 0;
    }
    if (!hdr->frameId || !hdr->param)
        return FrameDefProc(hdr, param1, param2);
    CartSlotState* s = static_cast<CartSlotState*>(*hdr->param);
    // If the allocation fails the state stays null. The slot then still works as an item picture,
    // but its messages skip SlotHandle, so it neither starts nor accepts a drag.
    if (hdr->msgId == FRAME_MSG_CREATE) {
        if (!s) {
            s = new (std::nothrow) CartSlotState{hdr->frameId, {0, 0}, 0, CART_SLOT_FLAGS};
            *hdr->param = s;
            // A slot is a drop target as well as a drag source.
            FrameSetMouseFlags(hdr->frameId, FRAME_MOUSE_DROP, 0);
        }
    } else if (hdr->msgId == FRAME_MSG_DESTROY) {
        delete s;
        *hdr->param = nullptr;
    } else if (s && SlotHandle(s, hdr, param1)) {
        return 0;
    }
    return FrameDefProc(hdr, param1, param2);
}
