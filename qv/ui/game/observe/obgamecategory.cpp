// The categories of observable games (obgamecategory.h) and the category
// items of the observer game list.
#include "qv/ui/game/observe/obgamecategory.h"

#include <algorithm>
#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "engine/controls/ctlframelist.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/const/constobserve.h"
#include "qv/mission/cli/missionobserve.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/observe/obgamelist.h"
#include "qv/ui/uictlsmall.h"

namespace {

// Sorts observable games into numbered categories, names them, and runs the frame that shows one
// category as a header over a list of game entries. A game comes in through OB_CAT_MSG_ADD and
// becomes a list item whose code is its game key, so later messages can name it by key alone.
// Presses and header toggles in the children arrive as FRAME_MSG_NOTIFY_CHILD and are translated
// into notifications to the owner. Whether the list child is shown is the open state itself:
// layout, size and key queries read it there.
enum : unsigned {
    OB_TEXT_SPECIAL_EVENTS = 2663,
    OB_TEXT_SUB_KIND = 2670,
    OB_TEXT_OTHER = 3,
    OB_TEXT_NONE = 100298,
};

// Indexed by kind. Slot 0 is not read, since ObGameGetCategory settles kind 0 by its sub-kind
// first; kind 2 gives category 3 and kind 9 gives 1. The number also sets the place in the game
// list, where lower categories come first.
const unsigned s_kindCategory[] = {0, 7, 3, 4, 5, 8, 9, 6, 2, 1};

}  // namespace

unsigned ObGameGetCategory(uint32_t kind, uint32_t subKind) {
    if (kind == 0)
        return ObGameIsSpecialEvent(subKind) ? 0u : subKind == 0 ? 10u : 12u;
    if (kind < sizeof(s_kindCategory) / sizeof(s_kindCategory[0]))
        return s_kindCategory[kind];
    return OB_CATEGORY_OTHER;
}

// Category 0 has one shared title, 10 to 12 are titled by the sub-kind and 1 to 9 by the kind, so
// category and kind must belong to the same game. A game of kind 2 is in category 3, yet the name
// looked up is that of kind 2.
const wchar_t* ObGameGetCategoryTitle(unsigned category, uint32_t kind, uint32_t subKind) {
    if (category == 0)
        return TextEncodeId(OB_TEXT_SPECIAL_EVENTS);
    if (category >= 10 && category <= 12) {
        const unsigned text = ConstObserveGetCategoryText(subKind);
        // When the sub-kind has no text of its own, the title falls back to a text that takes the
        // sub-kind as its number argument.
        if (text != OB_TEXT_NONE)
            return TextEncodeId(text);
        return TextEncodeIdArgs(OB_TEXT_SUB_KIND, (unsigned)TEXT_PARAM_NUM1, (unsigned)subKind, 0u);
    }
    if (category >= 1 && category <= 9 && kind < OBSERVE_CATEGORIES)
        return TextEncodeId(ConstObserveGetCategoryName(kind));
    return TextEncodeId(OB_TEXT_OTHER);
}

// ---- the category item of the game list ----
//
// A group header with the title over a selectable list of game entries
// ordered by ascending elapsed minutes.  Categories 0-8 remember their
// collapsed state in preference flags 27-35 (a set flag: collapsed).

namespace {

enum : unsigned {
    CAT_HEADER_STYLES = 0x300,
    CAT_LIST_STYLES = 0x300,
};

// Allocated in FRAME_MSG_CREATE, kept in the frame's param slot and deleted in FRAME_MSG_DESTROY.
struct ObCategory {
    unsigned frameId;
    unsigned category;
};

// Guards the flag arithmetic: category 9 would give flag 36, past the range kept for categories.
// Categories 9 and up therefore start expanded, and their toggles are not stored.
bool CatHasFlag(unsigned category) {
    return category <= OB_CATEGORY_PREF_LAST;
}

// Works on item frames: an entry keeps its game key as user data, and the game is looked up again
// for its minutes. Gives 1 when a has run longer than b, else 0, so 12 against 5 minutes gives 1
// and a tie gives 0. A key that is no longer in the observe table asserts and compares as equal.
int CatCompare(unsigned a, unsigned b) {
    const MsnObservedGame* ga = MissionCliFindObservedGame(FrameGetUserData(a));
    const MsnObservedGame* gb = MissionCliFindObservedGame(FrameGetUserData(b));
    if (!ga || !gb) {
        AssertFail(!ga ? "lhsGame" : "rhsGame", __FILE__, __LINE__);
        return 0;
    }
    return ObGameMinutes(ga) > ObGameMinutes(gb);
}

unsigned CatList(unsigned id) {
    return FrameGetChild(id, OB_CAT_CHILD_LIST);
}

// Appends to the caller's vector without clearing it, so one vector can gather the keys of several
// categories. A category whose state does not match the mode adds nothing.
void CatKeys(unsigned id, const ObCategory* c, uintptr_t mode, uintptr_t out) {
    std::vector<uint32_t>* keys = reinterpret_cast<std::vector<uint32_t>*>(out);
    if (!keys) {
        AssertFail("gameKeys", __FILE__, __LINE__);
        return;
    }
    const bool expanded = FrameIsShown(CatList(id));
    if ((mode == OB_KEYS_COLLAPSED && expanded) || (mode == OB_KEYS_EXPANDED && !expanded))
        return;
    (void)c;
    const unsigned list = CatList(id);
    unsigned frame = 0, code = 0;
    CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &frame, &code);
    while (frame) {
        keys->push_back(code);
        // Cleared before the step because the loop ends on a frame of 0; a call that finds no
        // further item and leaves the output alone must not repeat the last one.
        frame = 0;
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, code, &frame, &code);
    }
}

// Positions count from the bottom edge. With h 140, a header of 20 and a list of 120, the header
// goes to y 120 and the list to y 0.
void CatLayout(unsigned id, float w, float h) {
    // A hidden or missing child counts 0, which drops a collapsed list out of the sums.
    auto height = [id](unsigned child, float width) {
        const unsigned f = FrameGetChild(id, child);
        if (!f || !FrameIsShown(f))
            return 0.0f;
        const FrameSizeF limits = {width, 0};
        return FrameCalcDims(f, &limits).h;
    };
    const float hh = height(OB_CAT_CHILD_HEADER, w), lh = height(OB_CAT_CHILD_LIST, w);
    const FramePointF hat = {0, h - hh};
    const FrameSizeF hs = {w, hh};
    FrameSetPlacementEx(FrameGetChild(id, OB_CAT_CHILD_HEADER), &hat, &hs, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    if (const unsigned list = CatList(id)) {
        const FramePointF lat = {0, h - hh - lh};
        const FrameSizeF ls = {w, lh};
        FrameSetPlacementEx(list, &lat, &ls, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    }
}

}  // namespace

int ObGameCategoryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    ObCategory* c = static_cast<ObCategory*>(*hdr->param);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (c) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        // param1 points at the create pointer, not at the record itself. Without a record the
        // category becomes OB_CATEGORY_NONE, which has no flag and so starts expanded.
        const ObCategoryCreate* create = param1 ? *reinterpret_cast<const ObCategoryCreate* const*>(param1) : nullptr;
        c = new ObCategory{id, create ? create->category : (unsigned)OB_CATEGORY_NONE};
        *hdr->param = c;
        FrameSetMouseFlags(id, 0, ~0u);
        // A set flag means collapsed, hence the negation; category 5 reads flag 32.
        const bool open = !(CatHasFlag(c->category) && PrefGetFlag(OB_CATEGORY_PREF_FLAG_FIRST + c->category));
        if (const unsigned header = FrameCreate(id, CAT_HEADER_STYLES, OB_CAT_CHILD_HEADER, UiCtlGroupHeaderProc,
                                                nullptr, L"Header")) {
            if (create && create->title)
                FrameSendMessage(header, UI_CTL_GROUP_HEADER_MSG_SET_NAME, (uintptr_t)create->title, 0);
            FrameSendMessage(header, UI_CTL_GROUP_HEADER_MSG_SET_OPEN, open ? 1 : 0, 0);
        }
        if (const unsigned list =
                FrameCreate(id, CAT_LIST_STYLES, OB_CAT_CHILD_LIST, CtlFrameListSelectableProc, nullptr, L"Games")) {
            FrameSetMouseFlags(list, 0, ~0u);
            CtlFrameListSetSortFunc(list, CatCompare);
            FrameShow(list, open);
        }
        break;
    }
    case FRAME_MSG_DESTROY:
        delete c;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!n || !c)
            break;
        if (n->childId == OB_CAT_CHILD_HEADER && n->notifyId == UI_CTL_GROUP_HEADER_NOTIFY_OPEN) {
            const bool open = n->param1 != 0;
            // Stored inverted: closing category 3 sets flag 30, opening it clears the flag.
            if (CatHasFlag(c->category))
                PrefSetFlag(OB_CATEGORY_PREF_FLAG_FIRST + c->category, open ? 0 : 1);
            // The list is shown or hidden before the owner is notified. The owner may answer by
            // asking for keys by state, and CatKeys takes the state from the list's visibility.
            FrameShow(CatList(id), open);
            FrameRelayout(id);
            FrameNotify(id, OB_CAT_NOTIFY_EXPANDED, 0, 0);
        } else if (n->childId == OB_CAT_CHILD_HEADER && n->notifyId == UI_CTL_GROUP_HEADER_NOTIFY_DECODED) {
            FrameNotify(id, OB_CAT_NOTIFY_REPLACE, 0, 0);
        } else if (n->childId == OB_CAT_CHILD_LIST) {
            // An item notification carries the entry's own record in param1, and code 8 there is a
            // double click. No key goes along, so the owner acts on the selection it already has.
            if (n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM && n->param1 &&
                reinterpret_cast<const FrameNotifyRecord*>(n->param1)->notifyId == 8) {
                FrameNotify(id, OB_CAT_NOTIFY_DOUBLE, 0, 0);
            } else if (n->notifyId == CTL_FRAMELIST_NOTIFY_SELECTED) {
                // Copied before the first notification. That one asks the outer list to select
                // this category's item, the second hands up the key; a handler may destroy this
                // frame in between, hence the check.
                const uint32_t key = (uint32_t)n->param1;
                FrameNotify(id, CTL_FRAMELIST_ITEM_NOTIFY_SELECT, 0, 0);
                if (FrameIsValid(id) && !FrameIsDestroying(id))
                    FrameNotify(id, OB_CAT_NOTIFY_SELECTED, key, 0);
            }
        }
        break;
    }
    case OB_CAT_MSG_DESELECT:
        CtlFrameListClearSelection(CatList(id));
        return 0;
    case OB_CAT_MSG_ADD:
        if (const MsnObservedGame* game = reinterpret_cast<const MsnObservedGame*>(param1)) {
            // The game key becomes the item code, and the game itself is the entry's create
            // parameter. The sort then moves the new item to its place by minutes.
            CtlFrameListAddItem(CatList(id), 0, game->gameKey, ObGameEntryProc, const_cast<MsnObservedGame*>(game));
            CtlFrameListSort(CatList(id));
            FrameRelayout(id);
        }
        return 0;
    case OB_CAT_MSG_KEYS:
        CatKeys(id, c, param1, param2);
        return 0;
    case OB_CAT_MSG_IS_EMPTY:
        if (uint32_t* isEmpty = reinterpret_cast<uint32_t*>(param2))
            *isEmpty = CtlFrameListIsEmpty(CatList(id)) ? 1 : 0;
        else
            AssertFail("isEmpty", __FILE__, __LINE__);
        return 0;
    case OB_CAT_MSG_TITLE:
        if (param2)
            FrameSendMessage(FrameGetChild(id, OB_CAT_CHILD_HEADER), UI_CTL_GROUP_HEADER_MSG_GET_NAME, 0, param2);
        else
            AssertFail("name", __FILE__, __LINE__);
        return 0;
    case OB_CAT_MSG_SELECTED:
        if (uint32_t* selectedGameKey = reinterpret_cast<uint32_t*>(param2)) {
            unsigned code = 0;
            *selectedGameKey = CtlFrameListGetSelection(CatList(id), &code) ? code : 0;
        } else {
            AssertFail("selectedGameKey", __FILE__, __LINE__);
        }
        return 0;
    case OB_CAT_MSG_REMOVE:
        // ObGameListProc sends the removal to all its categories, so one that does not hold the
        // key skips the work and keeps its layout.
        if (CtlFrameListGetItemFrameId(CatList(id), (unsigned)param1)) {
            FrameSendMessage(CatList(id), CTL_FRAMELIST_MSG_REMOVE, param1, 0);
            FrameRelayout(id);
        }
        return 0;
    // Takes the top entry, the one with the fewest minutes, even while the list is collapsed. An
    // empty list selects nothing and reports 0.
    case OB_CAT_MSG_SELECT_FIRST: {
        uint32_t* out = reinterpret_cast<uint32_t*>(param2);
        unsigned frame = 0, code = 0;
        CtlFrameListGetRelativeItem(CatList(id), CTL_FRAMELIST_REL_FIRST, 0, &frame, &code);
        if (frame)
            CtlFrameListSelectItem(CatList(id), code);
        if (out)
            *out = frame ? code : 0;
        return 0;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (r->clientWidth > 0 && r->clientHeight > 0)
                CatLayout(id, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                // Adds up what the visible children need at the offered width: a header of 20 and
                // a list of 120 make 140, or 20 when collapsed.
                float h = 0;
                for (unsigned child : {(unsigned)OB_CAT_CHILD_HEADER, (unsigned)OB_CAT_CHILD_LIST}) {
                    const unsigned f = FrameGetChild(id, child);
                    if (f && FrameIsShown(f)) {
                        const FrameSizeF limits = {q->availWidth, 0};
                        h += FrameCalcDims(f, &limits).h;
                    }
                }
                *q->result = FrameSizeF{q->availWidth, h};
                return 1;
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
