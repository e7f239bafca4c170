// The observer game list (obgamelist.h).
//
// Child 0 is a scrolling view over a selectable frame list of category
// items (item code = category number, kept in ascending order); child 1 is
// the card.  A game goes to the category of its kind and sub-kind, which is
// created when missing and removed when its last game leaves.  The list's
// selection is one game key: an entry selected in a category selects that
// category item in the outer list (the previous category clears its own
// selection), shows the game on the card and is raised as notification 8.
// The card is hidden when half of the list's height is less than its own.
#include "qv/ui/game/observe/obgamelist.h"

#include <algorithm>

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framerect.h"
#include "qv/mission/cli/missionobserve.h"
#include "qv/ui/game/observe/obgamecategory.h"
#include "qv/ui/uictlskin.h"

namespace {

// Keeps observed games in category items and holds the one selected game key. Additions and
// removals come from the owner as messages and are handed down to the categories. Presses travel
// the other way, from entry to category to the outer frame list, and arrive here as an item
// notification with the category's record inside. A change of the selected key goes through
// ListSelect, which updates the stored key, then the card, then the owner.
enum : unsigned {
    LIST_VIEW_STYLES = 0x20000,
    LIST_CARD_STYLES = 0x300,
};

struct GameList {
    unsigned frameId;
    // Game key, 0 for none. ListRemove and OB_LIST_MSG_SELECT_FIRST compare against it to decide
    // whether the selection has to change.
    uint32_t selected;
};

// The child id of an item is its category number, so category 10 goes below category 2.
int ListCompare(unsigned a, unsigned b) {
    return FrameGetChildId(a) > FrameGetChildId(b) ? 1 : 0;
}

// Collects the items first and calls f afterwards, because ListRemove takes categories out from
// inside f; stepping on from a code that has just been removed would have no item to start from.
template <class F>
void ForEachCategory(unsigned list, F f) {
    const unsigned cats = ObGameListCategories(list);
    unsigned frame = 0, code = 0;
    CtlFrameListGetRelativeItem(cats, CTL_FRAMELIST_REL_FIRST, 0, &frame, &code);
    std::vector<std::pair<unsigned, unsigned>> items;
    while (frame) {
        items.push_back({frame, code});
        frame = 0;
        CtlFrameListGetRelativeItem(cats, CTL_FRAMELIST_REL_AFTER, code, &frame, &code);
    }
    for (const auto& item : items)
        f(item.first, item.second);
}

// withCategory is false when a game was selected inside a category, which has by then asked the
// outer list to select its item. With key 0 the outer selection is cleared instead and
// categoryCode is not used.
void ListSelect(GameList* l, uint32_t key, unsigned categoryCode, bool withCategory) {
    const unsigned cats = ObGameListCategories(l->frameId);
    if (withCategory) {
        if (key)
            CtlFrameListSelectItem(cats, categoryCode);
        else
            CtlFrameListClearSelection(cats);
    }
    l->selected = key;
    FrameSendMessage(FrameGetChild(l->frameId, OB_LIST_CHILD_CARD), OB_CARD_MSG_SHOW, key, 0);
    FrameNotify(l->frameId, OB_LIST_NOTIFY_SELECTED, key, 0);
}

// The first game of a category creates its item, and the title comes from that game's kind and
// sub-kind. Later games join the item without touching the title.
void ListAdd(GameList* l, const MsnObservedGame* game) {
    const unsigned cats = ObGameListCategories(l->frameId);
    const uint32_t kind = ObGameKind(game), sub = ObGameSubKind(game);
    const unsigned category = ObGameGetCategory(kind, sub);
    unsigned item = CtlFrameListGetItemFrameId(cats, category);
    if (!item) {
        ObCategoryCreate create = {category, ObGameGetCategoryTitle(category, kind, sub)};
        item = CtlFrameListAddItem(cats, 0, category, ObGameCategoryProc, &create);
        // Moves the new item from where it was added to its place by number.
        CtlFrameListSort(cats);
    }
    if (item)
        FrameSendMessage(item, OB_CAT_MSG_ADD, (uintptr_t)game, 0);
}

// The key goes to all categories because its own cannot be worked out: the game may have left the
// observe table, and its kind with it.
void ListRemove(GameList* l, uint32_t key) {
    const unsigned cats = ObGameListCategories(l->frameId);
    ForEachCategory(l->frameId, [&](unsigned frame, unsigned code) {
        FrameSendMessage(frame, OB_CAT_MSG_REMOVE, key, 0);
        uint32_t empty = 0;
        // Asked after the removal, so a category that has just lost its last game is taken out in
        // the same pass.
        FrameSendMessage(frame, OB_CAT_MSG_IS_EMPTY, 0, (uintptr_t)&empty);
        if (empty)
            FrameSendMessage(cats, CTL_FRAMELIST_MSG_REMOVE, code, 0);
    });
    // Key 0 would match an empty selection, hence the first test. The card and the owner then hear
    // of key 0.
    if (key && key == l->selected)
        ListSelect(l, 0, 0, true);
}

void ListLayout(unsigned id, float w, float h) {
    const unsigned card = FrameGetChild(id, OB_LIST_CHILD_CARD);
    float ch = 0;
    if (card) {
        const FrameSizeF limits = {w, 0};
        ch = FrameCalcDims(card, &limits).h;
        // With a card of 120, a height of 300 fits it: the card takes 0 to 120 and the view the
        // 180 above. At 200 the half is only 100, so the card is hidden and the view gets the full
        // 200.
        const bool fits = h / 2 >= ch;
        FrameShow(card, fits);
        if (fits) {
            const FramePointF at = {0, 0};
            const FrameSizeF size = {w, ch};
            FrameSetPlacementEx(card, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
        } else {
            ch = 0;
        }
    }
    if (const unsigned view = FrameGetChild(id, OB_LIST_CHILD_VIEW)) {
        const FramePointF at = {0, ch};
        const FrameSizeF size = {w, std::max(0.0f, h - ch)};
        FrameSetPlacementEx(view, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    }
}

}  // namespace

// The page of the view is the frame list that holds the category items; without a view the result
// is 0.
unsigned ObGameListCategories(unsigned list) {
    const unsigned view = FrameGetChild(list, OB_LIST_CHILD_VIEW);
    return view ? CtlViewGetPage(view) : 0;
}

int ObGameListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    GameList* l = static_cast<GameList*>(*hdr->param);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (l) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        l = new GameList{id, 0};
        *hdr->param = l;
        CtlViewCreate content = {0, CtlFrameListSelectableProc, nullptr};
        FrameCreate(id, LIST_VIEW_STYLES, OB_LIST_CHILD_VIEW, UiCtlViewProc, &content, L"Categories");
        // The frame list is created as the page of the view, so it can be reached only after the
        // call above.
        CtlFrameListSetSortFunc(ObGameListCategories(id), ListCompare);
        FrameCreate(id, LIST_CARD_STYLES, OB_LIST_CHILD_CARD, ObGameCardProc, nullptr, L"Card");
        break;
    }
    case FRAME_MSG_DESTROY:
        delete l;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // Lets through item notifications that carry a record; inner is then what the category
        // itself raised.
        if (!n || !l || n->childId != OB_LIST_CHILD_VIEW || n->notifyId != CTL_FRAMELIST_NOTIFY_ITEM || !n->param1)
            break;
        const FrameNotifyRecord* inner = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
        switch (inner->notifyId) {
        case OB_CAT_NOTIFY_DOUBLE:
            FrameNotify(id, OB_LIST_NOTIFY_DOUBLE, 0, 0);
            break;
        case OB_CAT_NOTIFY_EXPANDED:
            // The category has changed its height, so the items are laid out again before the
            // owner is told.
            FrameRelayout(ObGameListCategories(id));
            FrameNotify(id, OB_LIST_NOTIFY_EXPANDED, 0, 0);
            break;
        case OB_CAT_NOTIFY_REPLACE:
            FrameSendMessage(ObGameListCategories(id), CTL_FRAMELIST_MSG_REPLACE, FrameGetChildId(inner->frameId), 0);
            break;
        case OB_CAT_NOTIFY_SELECTED:
            // A key of 0 means the category has lost its selection, and only then is the outer
            // list told to clear its own.
            ListSelect(l, (uint32_t)inner->param1, FrameGetChildId(inner->frameId), inner->param1 == 0);
            break;
        default:
            break;
        }
        break;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (r->clientWidth > 0 && r->clientHeight > 0)
                ListLayout(id, r->clientWidth, r->clientHeight);
        break;
    case OB_LIST_MSG_ADD:
        if (l && param1)
            ListAdd(l, reinterpret_cast<const MsnObservedGame*>(param1));
        return 0;
    case OB_LIST_MSG_KEYS:
        // The categories append to one vector, so the keys come out by category and then by
        // minutes, not by value.
        ForEachCategory(id, [&](unsigned frame, unsigned) { FrameSendMessage(frame, OB_CAT_MSG_KEYS, param1, param2); });
        return 0;
    case OB_LIST_MSG_REMOVE:
        if (l)
            ListRemove(l, (uint32_t)param1);
        return 0;
    case OB_LIST_MSG_SELECT_FIRST: {
        uint32_t key = 0;
        unsigned category = 0;
        // Asks the categories in order until one yields a key; collapsed ones are asked as well.
        ForEachCategory(id, [&](unsigned frame, unsigned code) {
            if (key)
                return;
            FrameSendMessage(frame, OB_CAT_MSG_SELECT_FIRST, 0, (uintptr_t)&key);
            category = code;
        });
        // Selecting the entry may already have come up as a notification and gone through
        // ListSelect. The keys then agree, and the owner is not told twice.
        if (l && key && l->selected != key)
            ListSelect(l, key, category, true);
        if (uint32_t* out = reinterpret_cast<uint32_t*>(param2))
            *out = key;
        return 0;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
