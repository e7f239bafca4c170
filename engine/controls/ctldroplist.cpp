// Drop list: items and their texts, the open list, keys and type-ahead,
// the mouse, sorting, and the field's own look.
//
// Items keep their coded text and, once the frame system has decoded it
// (frame message 54, matched by a decode id drawn from the counter the
// list control shares), the display text behind it.  A language change
// cuts every item back to its coded text and decodes it again under a new
// id, so an answer still on its way for the old id finds no item.
//
// Opening creates the list control as child 0 with the skin's class (or
// the default one) and a hover class on top, fills it with the items'
// coded texts and selects the selection; the list decodes its own copies.
// The drop list places it below the field on every rectangle change, or
// above the field when the bottom would leave the screen.  Closing
// destroys the child; the child's destruction notice raises notification
// 7, whoever closed it (the frame system closes an ephemeral pop-up on an
// outside click or Escape itself).
//
// Sorting is a quicksort over the item array with an explicit stack of
// pending ranges, the smaller side handled first so the stack never holds
// more than log2 of the item count.  An item whose text is not decoded is
// never reported to come after another, nor another after it, so it stays
// among its neighbours until its text arrives; every arrival sorts again.
#include "engine/controls/ctldroplist.h"

#include <wctype.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctllist.h"
#include "engine/controls/ctltextstore.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/gr/grbuild.h"

namespace {

// TYPE_AHEAD_CHARS sizes both the typed prefix and the buffer an item text is read into for
// comparison. The buffer gives one place to the terminator, so at most 31 characters of an item
// take part.
enum : unsigned {
    ITEM_CHUNK = 8,
    TYPE_AHEAD_CHARS = 32,
    TYPE_AHEAD_TIMER = 0,
    LIST_STYLES = FRAME_STYLE_EPHEMERAL | FRAME_STYLE_POPUP | FRAME_STYLE_QUEUE_PARENT,    // 0x128
    SORT_STACK = 32,
};

// Key ids the drop list reads.
enum : unsigned {
    KEY_ALT = 0,
    KEY_CTRL = 1,
    KEY_SHIFT = 2,
    DROPLIST_KEY_ESCAPE = 9,
    DROPLIST_KEY_ENTER = 20,
    KEY_SPACE = 21,
    DROPLIST_KEY_DOWN = 28,
    DROPLIST_KEY_LEFT = 29,
    DROPLIST_KEY_RIGHT = 30,
    DROPLIST_KEY_UP = 31,
    DROPLIST_KEY_PAD_ENTER = 105,
    KEY_RIGHT_ALT = 114,
    KEY_RIGHT_CTRL = 115,
};

const uint32_t COLOR_FIELD = 0xFF202020u;
const uint32_t COLOR_BUTTON_OPEN = 0xFF8080FFu;
const uint32_t COLOR_BUTTON_CLOSED = 0xFF404040u;
const uint32_t COLOR_LIST_BACKGROUND = 0xFF000000u;
// The height limit handed to the list when it is measured, until CTL_DROPLIST_MSG_MAX_HEIGHT
// replaces it.
const float DEFAULT_MAX_HEIGHT = 2000.0f;
const float BUTTON_INSET = 16.0f;
// Delay passed to the timer set after a typed key; when it fires the prefix is emptied and the
// next key starts a new one.
const float TYPE_AHEAD_SECONDS = 1.0f;

// One entry, allocated on its own and owned by DropState::items. The array holds pointers, so
// sorting moves pointers and the item with its texts stays where it is.
struct DropItem {
    // Must equal the slot of an arriving decoded text; 0 until StartDecode first runs.
    uint32_t decodeId;
    uint32_t data;
    CCtlTextStore text;     // the coded text, then the display text
    bool enabled;
};

// State of one drop list, allocated on FRAME_MSG_CREATE, kept in the frame's parameter slot and
// freed on FRAME_MSG_DESTROY. Handlers outside can destroy the frame while a notification is being
// raised, so code that used this state before such a call must check FrameIsValid before using it
// again.
struct DropState {
    DropState() : items(ITEM_CHUNK) {}
    TArray<DropItem*> items;
    // Only the first typeAheadCount characters are meaningful; the rest is never initialised or
    // read.
    wchar_t typeAhead[TYPE_AHEAD_CHARS];
    unsigned typeAheadCount = 0;
    float maxHeight = DEFAULT_MAX_HEIGHT;
    // A position in items, or CTL_DROPLIST_INDEX_NULL for no selection.
    uint32_t selection = CTL_DROPLIST_INDEX_NULL;
    CtlDropListSortFunc sortFunc = nullptr;
};

// Null once FRAME_MSG_DESTROY has cleared the slot; CtlDropListProc then hands the message on to
// FrameDefProc without touching any state.
DropState* DropListState(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<DropState*>(*hdr->param) : nullptr;
}

unsigned List(unsigned frameId) { return FrameGetChild(frameId, CTL_LIST); }

// ---- items ----

void StartDecode(unsigned frameId, DropItem* item) {
    // The id is stored before the request goes out, so the answer matches even if it comes back
    // during the call. An item without coded text takes a new id too but asks for nothing.
    item->decodeId = CtlListNextDecodeId();
    if (const wchar_t* coded = item->text.Coded())
        FrameDecodeText(frameId, coded, item->decodeId);
}

// Builds the item completely before it enters the array. From a successful Add on the array owns
// it; if storing the text or growing the array fails, it is deleted here and the drop list stays
// as it was.
void DropListAddItem(unsigned frameId, DropState* st, const wchar_t* text, uint32_t data, bool enabled) {
    DropItem* item = new DropItem;
    item->decodeId = 0;
    item->data = data;
    item->enabled = enabled;
    if (!item->text.SetCoded(text) || st->items.Add(item) == 0xFFFFFFFFu) {
        LogMsg(LOG_SEVERITY_WARNING, "Drop list %u: no room for another item", frameId);
        delete item;
        return;
    }
    // Decoding starts last because TextArrived looks the item up in the array.
    StartDecode(frameId, item);
}

void FreeItems(DropState* st) {
    for (DropItem* item : st->items)
        delete item;
    st->items.Clear();
}

// -1 means the last item.
uint32_t ResolveIndex(const DropState* st, uint32_t index) {
    // With five items -1 becomes 4. With none it stays -1, so a caller still has to test the
    // result against the count before indexing.
    return index == CTL_DROPLIST_INDEX_NULL && st->items.Count() ? st->items.Count() - 1 : index;
}

// ---- sorting ----

bool DropListAfter(const DropState* st, const DropItem* a, const DropItem* b) {
    // A non-zero answer of the sort function means that the first text comes after the second; the
    // data values go along so that it can order by them too. While texts are missing the answers
    // form no consistent order, so Sort must not rely on them to end its scans.
    const wchar_t* ta = a->text.Display();
    const wchar_t* tb = b->text.Display();
    if (!ta || !tb)
        return false;
    return st->sortFunc(ta, a->data, tb, b->data) != 0;
}

void Swap(TArray<DropItem*>& items, unsigned i, unsigned j) {
    DropItem* t = items[i];
    items[i] = items[j];
    items[j] = t;
}

// Sorts the pointers in place by swapping, so whatever happens on the way the array holds the same
// items. Equal items may change places. A sort function must be set.
void Sort(DropState* st) {
    if (!st->sortFunc) {
        AssertFail("prop->sortFunc", __FILE__, __LINE__);
        return;
    }
    TArray<DropItem*>& items = st->items;
    // Besides saving work this keeps Count() - 1 below from wrapping around on an empty array.
    if (items.Count() < 2)
        return;
    struct Range {
        unsigned lo, hi;    // inclusive
    };
    // A range continues with at most half of its items while the other side waits here, so 1000
    // items leave at most 9 ranges waiting.
    Range stack[SORT_STACK];
    unsigned depth = 0;
    Range r = {0, items.Count() - 1};
    for (;;) {
        while (r.lo < r.hi) {
            // The middle item is the pivot and is parked at lo. Since each arriving text sorts
            // again, the array is often nearly in order, and taking the first item would then
            // split off one item at a time.
            Swap(items, r.lo, r.lo + (r.hi - r.lo) / 2);
            const DropItem* pivot = items[r.lo];
            unsigned i = r.lo + 1, j = r.hi;
            for (;;) {
                // Both scans are bounded by the indices, not by the pivot, so they end even if the
                // comparison contradicts itself. Each passes over items equal to the pivot: if all
                // are equal, i runs to hi + 1, j stays at hi and the right side becomes empty.
                while (i <= j && !DropListAfter(st, items[i], pivot))
                    ++i;
                while (j >= i && !DropListAfter(st, pivot, items[j]))
                    --j;
                if (i >= j)
                    break;
                Swap(items, i, j);
                ++i;
                --j;
            }
            // Everything from lo + 1 to j does not come after the pivot, so items[j] may go to lo
            // and the pivot to its final place j. Keys 3 1 2: the pivot 1 moves to the front (1 3
            // 2), j falls to 0 and the right side {1, 2} remains; there the pivot 3 trades places
            // with 2, giving 1 2 3.
            Swap(items, r.lo, j);
            // The smaller side first; the larger waits on the stack.
            Range left = {r.lo, j ? j - 1 : 0}, right = {j + 1, r.hi};
            // Emptiness is kept apart because the unsigned inclusive bounds cannot express it:
            // with j = 0 the left range reads {0, 0}, which looks like a range of one item.
            bool leftEmpty = j == r.lo, rightEmpty = j >= r.hi;
            unsigned leftSize = leftEmpty ? 0 : j - r.lo, rightSize = rightEmpty ? 0 : r.hi - j;
            Range smaller = leftSize <= rightSize ? left : right;
            Range larger = leftSize <= rightSize ? right : left;
            bool largerEmpty = leftSize <= rightSize ? rightEmpty : leftEmpty;
            bool smallerEmpty = leftSize <= rightSize ? leftEmpty : rightEmpty;
            // Only a range with items is pushed, so each one popped below is valid.
            if (!largerEmpty) {
                if (depth == SORT_STACK) {
                    AssertFail("stack < SORT_STACK", __FILE__, __LINE__);
                    return;
                }
                stack[depth++] = larger;
            }
            if (smallerEmpty)
                break;
            r = smaller;
        }
        if (!depth)
            return;
        r = stack[--depth];
    }
}

// ---- the open list ----

int ListDefaultProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // The class used when the placement query names none: it builds on CtlListProc and replaces
    // only the drawing of element 0 with a solid background.
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlListProc);
        return 0;
    case FRAME_MSG_DRAW_ELEMENT: {
        const FrameElementRecord* element = reinterpret_cast<const FrameElementRecord*>(param1);
        if (element && element->element == 0) {
            HGrMaterial material = GrMaterialCreateSolidEx(&COLOR_LIST_BACKGROUND, 0x3E0, 0);
            // Even without a material the element counts as drawn, so the base class does not
            // paint it instead.
            if (!material)
                return 1;
            FramePointF texSize = {1.0f, 1.0f}, texPos = {0.0f, 0.0f};
            FrameSetContentModel(hdr->frameId, &element->rect, material, &texSize, &texPos, element->layer,
                                 reinterpret_cast<HGrModel*>(element->model));
            // This function gives up its own handle as soon as the content model has been set.
            HandleClose(material);
            return 1;
        }
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The row under a point of the list, -1 for none.
uint32_t HitRow(unsigned list, float x, float y) {
    // The row starts as none, so a list that leaves the message unanswered reads as no hit. The
    // point is in the list's own coordinates.
    CtlListHitTest hit = {x, y, CTL_LIST_INDEX_NULL, CTL_LIST_INDEX_NULL};
    FrameSendMessage(list, CTL_LIST_MSG_HIT_TEST, reinterpret_cast<uintptr_t>(&hit), 0);
    return hit.row;
}

// Pushed on the open list: the row under a free-moving mouse is selected.
int ListHoverProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_MOUSE_MOVE && hdr->frameId) {
        const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1);
        // Moves with a button held are left to the field, which tracks the drag itself. Selecting
        // here only marks a row in the list; DropState::selection changes when Choose runs, so
        // closing without a choice keeps the old selection.
        if (mouse && !mouse->buttonState) {
            uint32_t row = HitRow(hdr->frameId, mouse->x, mouse->y);
            if (row != CTL_LIST_INDEX_NULL)
                FrameSendMessage(hdr->frameId, CTL_LIST_MSG_SELECT, row, 0);
        }
    }
    return FrameDefProc(hdr, param1, param2);
}

CtlDropListPlacement PlacementQuery(unsigned frameId) {
    // Zeroed first, because CtlDropListProc has no case for this message: if no class answers, the
    // list class stays null and the offsets stay 0. The answer may come from a skin class, so
    // callers check their frame again afterwards.
    CtlDropListPlacement placement = {};
    FrameSendMessage(frameId, CTL_DROPLIST_MSG_PLACEMENT, 0, reinterpret_cast<uintptr_t>(&placement));
    return placement;
}

// Creates, fills and shows the list; there must be none yet. It raises no notification itself: the
// key and mouse paths send CTL_DROPLIST_NOTIFY_OPENED afterwards, while CTL_DROPLIST_MSG_OPEN
// opens without one.
void Open(unsigned frameId, unsigned styles, DropState* st) {
    if (List(frameId)) {
        AssertFail("!FrameGetChild(frameId, CTL_LIST)", __FILE__, __LINE__);
        return;
    }
    CtlDropListPlacement placement = PlacementQuery(frameId);
    if (!FrameIsValid(frameId))
        return;
    FRAMEPROC listClass = placement.listClass ? placement.listClass : ListDefaultProc;
    unsigned list = FrameCreate(frameId, LIST_STYLES, CTL_LIST, listClass, nullptr, nullptr);
    if (!list) {
        LogMsg(LOG_SEVERITY_WARNING, "Drop list %u: cannot create the list", frameId);
        return;
    }
    FramePushClass(list, ListHoverProc, 0);
    unsigned flags = (styles & CTL_DROPLIST_STYLE_SINGLE_LINE) ? (unsigned)CTL_LIST_ITEM_SINGLE_LINE : 0u;
    // Rows go in in array order, so a row number of the list is also an index into items. HitRow,
    // Choose and the selection messages rely on this.
    for (const DropItem* item : st->items) {
        CtlListItem row = {};
        row.fieldMask = CtlListItem::FIELD_FLAGS | CtlListItem::FIELD_TEXT;
        row.flags = flags | (item->enabled ? 0u : (unsigned)CTL_LIST_ITEM_DISABLED);
        row.text = const_cast<wchar_t*>(item->text.Coded());
        // An item without coded text still gets its row, only without the text field, so that the
        // rows after it keep their numbers.
        if (!row.text)
            row.fieldMask &= ~CtlListItem::FIELD_TEXT;
        FrameSendMessage(list, CTL_LIST_MSG_INSERT, reinterpret_cast<uintptr_t>(&row), 0);
    }
    if (st->selection != CTL_DROPLIST_INDEX_NULL)
        FrameSendMessage(list, CTL_LIST_MSG_SELECT, st->selection, 0);
    // Only a tab-stop drop list takes the keyboard. Close and the child's destruction notice
    // release the keys under the same condition, so the three must change together.
    if (styles & CTL_STYLE_TABSTOP) {
        FrameRegisterKeyAll(frameId, 1);
        FrameSetFocus(frameId);
    }
    // The list has no position yet; Place gives it one when the client-changed message arrives.
    FrameInvalidateRect(frameId);
}

// Also called with no list open, where only the key registration is dropped. Destroying the list
// leads to the closed notification, whose receiver may destroy this frame, so a caller that goes
// on with its state must check FrameIsValid first.
void Close(unsigned frameId, unsigned styles) {
    if (unsigned list = List(frameId))
        FrameDestroy(list);
    if (styles & CTL_STYLE_TABSTOP)
        FrameUnregisterKeyAll(frameId);
}

void Place(unsigned frameId, const DropState* st, const FrameRectF& rect) {
    unsigned list = List(frameId);
    if (!list)
        return;
    // Written as a negated test so that a rectangle with a NaN coordinate is refused too.
    if (!(rect.x0 <= rect.x1 && rect.y0 <= rect.y1)) {
        AssertFail("MathRectIsValid(rect)", __FILE__, __LINE__);
        return;
    }
    CtlDropListPlacement placement = PlacementQuery(frameId);
    // Answering the query may have closed the list.
    if (!FrameIsValid(list))
        return;
    FrameSizeF limits = {rect.x1 - rect.x0, st->maxHeight};
    FrameSizeF wanted = FrameCalcDims(list, &limits);
    // The width follows the field, not the rows: a field 200 wide with xOffset 4 and widthChange
    // -8 gives a list 188 wide. The height is what the list asked for under the limits.
    FrameSizeF size = {rect.x1 - rect.x0 - placement.xOffset + placement.widthChange, wanted.h};
    if (size.w < 0.0f)
        size.w = 0.0f;
    // y grows upwards, so y0 is the field's lower edge and the list's bottom lies its own height
    // below it. With y0 = 40, no offset and a height of 120 this gives -80.
    FramePointF at = {rect.x0 + placement.xOffset, rect.y0 + placement.yOffsetBelow - size.h};
    // The test is made in root coordinates, where the screen ends at 0. If the bottom falls below
    // that, the list's bottom goes to the field's upper edge instead.
    FramePointF onRoot = {0, 0};
    FrameMapPoint(&onRoot, frameId, &at, 0);
    if (onRoot.y < 0.0f)
        at.y = rect.y1 + placement.yOffsetAbove;
    FrameSetPlacementEx(list, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
}

// ---- selection ----

// A selection made by the user: stored, redrawn, raised, shown in the list.
void UserSelect(unsigned frameId, DropState* st, uint32_t index) {
    if (index == st->selection)
        return;
    // Stored before the notification, so a receiver that asks for the selection gets the new one.
    // The receiver may also destroy the frame and this state with it, hence the check before the
    // list is touched.
    st->selection = index;
    FrameInvalidate(frameId);
    FrameNotify(frameId, CTL_DROPLIST_NOTIFY_SELECTED, index, 0);
    if (!FrameIsValid(frameId))
        return;
    if (unsigned list = List(frameId))
        FrameSendMessage(list, CTL_LIST_MSG_SELECT, index, 0);
}

// A row of the list chosen (button release, activation): selected when it
// is one and differs, then the list closes.
void Choose(unsigned frameId, unsigned styles, DropState* st, uint32_t row) {
    // Whatever the row, the list closes at the end; choosing none or the current one closes it
    // without a selected notification.
    if (row != CTL_LIST_INDEX_NULL && row < st->items.Count() && row != st->selection) {
        UserSelect(frameId, st, row);
        if (!FrameIsValid(frameId))
            return;
    }
    Close(frameId, styles);
}

// ---- keys ----

bool TypeAhead(unsigned frameId, DropState* st, unsigned key) {
    // Apart from Space the key id itself is taken as the character; the comparison below ignores
    // case.
    wchar_t ch = key == KEY_SPACE ? L' ' : (wchar_t)key;
    // Further keys are dropped once the prefix is full. A full prefix of 32 characters matches no
    // item, since at most 31 are read from each.
    if (st->typeAheadCount < TYPE_AHEAD_CHARS)
        st->typeAhead[st->typeAheadCount++] = ch;
    // The first item that begins with the whole prefix wins. With Apple and Apricot, typing A
    // selects Apple, P keeps it and R moves on to Apricot. An item not decoded yet yields an empty
    // text and cannot match.
    for (unsigned i = 0; i < st->items.Count(); ++i) {
        wchar_t text[TYPE_AHEAD_CHARS] = {};
        CtlDropListGetItemText(frameId, i, TYPE_AHEAD_CHARS, text);
        unsigned k = 0;
        while (k < st->typeAheadCount && text[k] && towlower(text[k]) == towlower(st->typeAhead[k]))
            ++k;
        if (k == st->typeAheadCount) {
            UserSelect(frameId, st, i);
            // Leaving the loop here matters beyond speed: the notification may have destroyed the
            // frame, and the loop condition would read the freed state.
            break;
        }
    }
    if (FrameIsValid(frameId))
        FrameSetTimer(frameId, TYPE_AHEAD_TIMER, TYPE_AHEAD_SECONDS);
    // Consumed even when nothing matches, so a mistyped letter does not reach other handlers while
    // the list is open.
    return true;
}

// True when the key is consumed.
bool OnKey(unsigned frameId, unsigned styles, DropState* st, unsigned key) {
    bool open = List(frameId) != 0;
    unsigned count = st->items.Count();
    switch (key) {
    case DROPLIST_KEY_ESCAPE:
    case DROPLIST_KEY_ENTER:
    case DROPLIST_KEY_PAD_ENTER:
        // With the list closed these keys are left to others, for example to a button that Enter
        // or Escape clicks. With it open they only close it, because the arrow keys have already
        // committed each step through UserSelect.
        if (!open)
            return false;
        Close(frameId, styles);
        return true;
    case DROPLIST_KEY_DOWN:
    case DROPLIST_KEY_RIGHT:
        // Down and Right open a closed list without moving the selection; Up and Left below do
        // nothing to a closed one.
        if (!open) {
            Open(frameId, styles, st);
            if (FrameIsValid(frameId))
                FrameNotify(frameId, CTL_DROPLIST_NOTIFY_OPENED, 0, 0);
            return true;
        }
        // Without a selection Down starts at the first item and Up at the last. At the ends
        // nothing wraps: with three items and selection 2, Down changes nothing but is still
        // consumed.
        if (st->selection == CTL_DROPLIST_INDEX_NULL) {
            if (count)
                UserSelect(frameId, st, 0);
        } else if (st->selection + 1 < count) {
            UserSelect(frameId, st, st->selection + 1);
        }
        return true;
    case DROPLIST_KEY_UP:
    case DROPLIST_KEY_LEFT:
        if (!open)
            return false;
        if (st->selection == CTL_DROPLIST_INDEX_NULL) {
            if (count)
                UserSelect(frameId, st, count - 1);
        } else if (st->selection > 0) {
            UserSelect(frameId, st, st->selection - 1);
        }
        return true;
    // Modifier keys come before the letters they shift: they are no
    // characters of the typed prefix.
    case KEY_ALT:
    case KEY_CTRL:
    case KEY_SHIFT:
    case KEY_RIGHT_ALT:
    case KEY_RIGHT_CTRL:
        return false;
    default:
        // Typing searches only while the list is open and only in a tab-stop drop list.
        if (!(styles & CTL_STYLE_TABSTOP) || !open)
            return false;
        return TypeAhead(frameId, st, key);
    }
}

// ---- the field ----

void DrawSolid(unsigned frameId, FrameRectF rect, uint32_t color, unsigned layer, void** model) {
    // An empty rectangle is a normal case: DrawField passes one when the button takes up the whole
    // field.
    if (rect.x0 >= rect.x1 || rect.y0 >= rect.y1)
        return;
    HGrMaterial material = GrMaterialCreateSolidEx(&color, 0x3E0, 0);
    if (!material) {
        LogMsg(LOG_SEVERITY_WARNING, "Drop list %u: cannot create a field material", frameId);
        return;
    }
    FramePointF texSize = {1.0f, 1.0f}, texPos = {0.0f, 0.0f};
    FrameSetContentModel(frameId, &rect, material, &texSize, &texPos, layer, reinterpret_cast<HGrModel*>(model));
    HandleClose(material);
}

void DrawField(unsigned frameId, const FrameElementRecord* element) {
    const FrameRectF& r = element->rect;
    float side = r.y1 - r.y0;
    // The button is a square as wide as the field is high: a field 100 by 20 splits at 80. If the
    // field is narrower than high, the split stays at x0 and the button fills it.
    float split = r.x1 - side > r.x0 ? r.x1 - side : r.x0;
    DrawSolid(frameId, {r.x0, r.y0, split, r.y1}, COLOR_FIELD, element->layer, element->model);
    DrawSolid(frameId, {split, r.y0, r.x1, r.y1}, List(frameId) ? COLOR_BUTTON_OPEN : COLOR_BUTTON_CLOSED,
              element->layer, nullptr);
}

// Asks for one line of height and the width of the widest decoded text, but never less than a
// square of one line. With a line of 14 and texts 40 and 90 wide the result is 90 by 14. Undecoded
// items do not count; TextArrived requests a new layout when they get their text.
void DropListSizeQuery(unsigned frameId, const DropState* st, const FrameSizeQuery* query) {
    if (!query || !query->result)
        return;
    float line = FrameGetFontHeight(frameId);
    FrameSizeF size = {line, line};
    FrameRectF rect = {0, 0, query->availWidth, query->availHeight};
    for (const DropItem* item : st->items) {
        const wchar_t* text = item->text.Display();
        if (!text)
            continue;
        float w = 0, h = 0;
        FrameMeasureText(frameId, text, item->text.DisplayLength(), &rect, 0, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr,
                         &w, &h);
        if (w > size.w)
            size.w = w;
    }
    *query->result = size;
}

// The layout is asked for along with the redraw because a changed text or font can change the
// widest item.
void Refresh(unsigned frameId) {
    FrameInvalidate(frameId);
    FrameRelayout(frameId);
}

void Clear(unsigned frameId, unsigned styles, DropState* st) {
    // The list closes before the items go, so a receiver of the closed notification can still
    // query them. If it destroyed the frame, the state is gone and nothing more may be touched.
    Close(frameId, styles);
    if (!FrameIsValid(frameId))
        return;
    FreeItems(st);
    st->selection = CTL_DROPLIST_INDEX_NULL;
    Refresh(frameId);
}

// An answer whose id belongs to no item is ignored.
void TextArrived(unsigned frameId, DropState* st, const FrameDecodedText* decoded) {
    if (!decoded || !decoded->text)
        return;
    for (DropItem* item : st->items) {
        if (item->decodeId != decoded->slot || !item->text.HasCoded())
            continue;
        // An item takes one display text per decode; a second answer under the same id is refused
        // rather than appended.
        if (item->text.DisplayStart() != -1) {
            AssertFail("ptr->offset == (unsigned)-1", __FILE__, __LINE__);
            return;
        }
        // The text has to be stored before sorting, because the comparison reads it.
        item->text.Arrived(decoded->text);
        if (st->sortFunc)
            Sort(st);
        Refresh(frameId);
        // Must leave the loop after the first match: ids are drawn one per request, and Sort may
        // have rearranged the array being walked.
        return;
    }
}

// The block is a run of zero-terminated texts closed by an empty one: "One\0Two\0\0" gives two
// items with data 0, the first of them selected. A null block gives an empty drop list without a
// selection.
void CreateItems(unsigned frameId, DropState* st, const wchar_t* block) {
    for (const wchar_t* text = block; text && *text; text += wcslen(text) + 1)
        DropListAddItem(frameId, st, text, 0, true);
    st->selection = st->items.Count() ? 0u : (uint32_t)CTL_DROPLIST_INDEX_NULL;
}

}  // namespace

// Works in two stages: class query, creation and destruction are handled before the state is
// fetched, everything else after it. Most cases break and still reach FrameDefProc at the end; 1
// means handled here, and 0 is returned early where the frame may have been destroyed by a
// handler, so that it is not used again.
int CtlDropListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    unsigned frameId = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlDefProc);
        return 0;
    case FRAME_MSG_CREATE: {
        DropState* st = new DropState;
        *hdr->param = st;
        // The creation parameter is the address of a pointer to the text block. The state is
        // already in the frame's slot by now, so a decoded text arriving from here on finds it.
        const wchar_t* block = param1 ? *reinterpret_cast<const wchar_t* const*>(param1) : nullptr;
        CreateItems(frameId, st, block);
        FrameRegisterMessage(frameId, FRAME_MSG_LANGUAGE);
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_DESTROY:
        if (DropState* st = DropListState(hdr)) {
            FreeItems(st);
            delete st;
            *hdr->param = nullptr;
        }
        return FrameDefProc(hdr, param1, param2);
    default:
        break;
    }

    DropState* st = DropListState(hdr);
    if (!st)
        return FrameDefProc(hdr, param1, param2);

    switch (hdr->msgId) {
    case FRAME_MSG_DRAW_ELEMENT: {
        const FrameElementRecord* element = reinterpret_cast<const FrameElementRecord*>(param1);
        if (element && element->element == CTL_DROPLIST_ELEMENT_FIELD) {
            DrawField(frameId, element);
            return 1;
        }
        break;
    }
    case FRAME_MSG_CONTENT: {
        const FrameContentRecord* rec = reinterpret_cast<const FrameContentRecord*>(param1);
        // The one comparison also covers no selection, since that value is the largest unsigned
        // number.
        if (!rec || st->selection >= st->items.Count())
            break;
        if (const wchar_t* text = st->items[st->selection]->text.Display()) {
            FrameRectF rect = {0, 0, rec->width, rec->height};
            // Sent to the drop list itself rather than drawn directly, so a class pushed above can
            // draw the text its own way; otherwise it ends in the CTL_DROPLIST_MSG_DRAW_TEXT case
            // below.
            FrameSendMessageText(frameId, CTL_DROPLIST_MSG_DRAW_TEXT, text, ~0u, &rect, 0, 0, 0, nullptr, nullptr);
        }
        break;
    }
    case FRAME_MSG_CLIENT_INSETS:
        // Keeps the content, and so the selected text, clear of the right edge where the button is
        // drawn.
        if (FrameRectF* insets = reinterpret_cast<FrameRectF*>(param2))
            *insets = {0, 0, BUTTON_INSET, 0};
        break;
    case FRAME_MSG_KEY_DOWN: {
        const FrameKeyRecord* key = reinterpret_cast<const FrameKeyRecord*>(param1);
        if (key && OnKey(frameId, hdr->styles, st, key->key))
            return 1;
        if (!FrameIsValid(frameId))
            return 0;
        break;
    }
    case FRAME_MSG_KEY_FOCUS:
        // Losing the keyboard focus closes the list.
        if (!param1) {
            Close(frameId, hdr->styles);
            FrameInvalidate(frameId);
        }
        break;
    case FRAME_MSG_BUTTON_DOWN: {
        const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1);
        if (!mouse || mouse->button != 0)
            break;
        // A press toggles the list. Together with the move and release cases below this allows one
        // gesture: press on the field, drag to a row, release to choose it.
        if (List(frameId)) {
            Close(frameId, hdr->styles);
        } else {
            Open(frameId, hdr->styles, st);
            if (FrameIsValid(frameId))
                FrameNotify(frameId, CTL_DROPLIST_NOTIFY_OPENED, 0, 0);
        }
        if (!FrameIsValid(frameId))
            return 0;
        break;
    }
    case FRAME_MSG_MOUSE_MOVE: {
        const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1);
        unsigned list = List(frameId);
        // While the left button is held the moves arrive at the field, so the point is mapped into
        // the list before it is tested. This only marks the row; the release commits it.
        if (mouse && list && (mouse->buttonState & 1)) {
            FramePointF at = {mouse->x, mouse->y}, inList = {0, 0};
            FrameMapPoint(&inList, frameId, &at, list);
            uint32_t row = HitRow(list, inList.x, inList.y);
            if (row != CTL_LIST_INDEX_NULL)
                FrameSendMessage(list, CTL_LIST_MSG_SELECT, row, 0);
        }
        break;
    }
    case FRAME_MSG_BUTTON_UP: {
        const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1);
        unsigned list = List(frameId);
        if (!mouse || mouse->button != 0 || !list)
            break;
        FramePointF at = {mouse->x, mouse->y}, inList = {0, 0};
        FrameMapPoint(&inList, frameId, &at, list);
        uint32_t row = HitRow(list, inList.x, inList.y);
        // The release of the click that opened the list, over the field:
        // the list stays open for a second click.
        if (row == CTL_LIST_INDEX_NULL && mouse->over)
            break;
        // A release that is over neither a row nor the field arrives here without a row and just
        // closes the list.
        Choose(frameId, hdr->styles, st, row);
        if (!FrameIsValid(frameId))
            return 0;
        break;
    }
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!n || n->childId != CTL_LIST)
            break;
        if (n->notifyId == FRAME_NOTIFY_CREATED) {
            // The button's colour depends on whether the list exists, so its creation and its
            // destruction both need a redraw.
            FrameInvalidate(frameId);
            FrameInvalidateRect(frameId);
        } else if (n->notifyId == FRAME_NOTIFY_DESTROYED) {
            // The frame system closes the pop-up itself on an outside click.
            if (hdr->styles & CTL_STYLE_TABSTOP)
                FrameUnregisterKeyAll(frameId);
            FrameNotify(frameId, CTL_DROPLIST_NOTIFY_CLOSED, 0, 0);
            if (!FrameIsValid(frameId))
                return 0;
            FrameInvalidate(frameId);
            FrameInvalidateRect(frameId);
        } else if (n->notifyId == CTL_LIST_NOTIFY_ACTIVATE || n->notifyId == CTL_LIST_NOTIFY_ACTIVATE_ALT) {
            const CtlListClickNotify* click = reinterpret_cast<const CtlListClickNotify*>(n->param1);
            // A notification without click data counts as no row, so the list closes and the
            // selection stays.
            Choose(frameId, hdr->styles, st, click ? click->row : CTL_LIST_INDEX_NULL);
            if (!FrameIsValid(frameId))
                return 0;
        }
        break;
    }
    case FRAME_MSG_SHOWN:
        if (!param1)
            Close(frameId, hdr->styles);
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* rec = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            Place(frameId, st, rec->frameRect);
        break;
    case FRAME_MSG_SIZE_QUERY:
        DropListSizeQuery(frameId, st, reinterpret_cast<const FrameSizeQuery*>(param1));
        break;
    case FRAME_MSG_TEXT_STYLE:
        Refresh(frameId);
        break;
    case FRAME_MSG_DECODED_TEXT:
        TextArrived(frameId, st, reinterpret_cast<const FrameDecodedText*>(param1));
        break;
    case FRAME_MSG_TIMER: {
        const FrameTimerRecord* timer = reinterpret_cast<const FrameTimerRecord*>(param1);
        // The whole prefix is dropped at once; the characters need no clearing because the count
        // alone marks them valid.
        if (timer && timer->code == TYPE_AHEAD_TIMER)
            st->typeAheadCount = 0;
        break;
    }
    case FRAME_MSG_LANGUAGE:
        for (DropItem* item : st->items)
            if (item->text.Recode())
                StartDecode(frameId, item);
        break;

    case CTL_DROPLIST_MSG_ADD:
    case CTL_DROPLIST_MSG_ADD_DISABLED: {
        const CtlDropListAdd* add = reinterpret_cast<const CtlDropListAdd*>(param1);
        if (!add || !add->text) {
            AssertFail("text", __FILE__, __LINE__);
            break;
        }
        DropListAddItem(frameId, st, add->text, add->data, hdr->msgId == CTL_DROPLIST_MSG_ADD);
        break;
    }
    case CTL_DROPLIST_MSG_CLEAR:
        Clear(frameId, hdr->styles, st);
        if (!FrameIsValid(frameId))
            return 0;
        break;
    case CTL_DROPLIST_MSG_CLOSE:
        Close(frameId, hdr->styles);
        if (!FrameIsValid(frameId))
            return 0;
        break;
    case CTL_DROPLIST_MSG_GET_COUNT:
        if (param1)
            *reinterpret_cast<uint32_t*>(param1) = st->items.Count();
        break;
    case CTL_DROPLIST_MSG_GET_SELECTION:
        if (param1)
            *reinterpret_cast<uint32_t*>(param1) = st->selection;
        break;
    case CTL_DROPLIST_MSG_GET_TEXT: {
        const CtlDropListText* msg = reinterpret_cast<const CtlDropListText*>(param1);
        if (!msg || !msg->buffer || !msg->chars)
            break;
        // Terminated first, so an index out of range or an undecoded item gives the caller an
        // empty text.
        msg->buffer[0] = 0;
        if (msg->index >= st->items.Count())
            break;
        const DropItem* item = st->items[msg->index];
        if (const wchar_t* text = item->text.Display()) {
            unsigned n = item->text.DisplayLength();
            // With room for 32 characters and a text of 40, 31 are copied and the terminator goes
            // to place 31. The zero check above keeps chars - 1 from wrapping.
            if (n > msg->chars - 1)
                n = msg->chars - 1;
            memcpy(msg->buffer, text, n * sizeof(wchar_t));
            msg->buffer[n] = 0;
        }
        break;
    }
    case CTL_DROPLIST_MSG_GET_DATA: {
        CtlDropListData* msg = reinterpret_cast<CtlDropListData*>(param1);
        if (!msg)
            break;
        if (!(msg->index < st->items.Count())) {
            AssertFail("msg->index < prop->items.Count()", __FILE__, __LINE__);
            break;
        }
        msg->data = st->items[msg->index]->data;
        break;
    }
    case CTL_DROPLIST_MSG_OPEN:
        // An open list is left alone here, because Open asserts that there is none.
        if (!List(frameId))
            Open(frameId, hdr->styles, st);
        if (!FrameIsValid(frameId))
            return 0;
        break;
    case CTL_DROPLIST_MSG_MAX_HEIGHT:
        if (param1) {
            memcpy(&st->maxHeight, reinterpret_cast<const void*>(param1), sizeof(float));
            // An open list has to be measured again under the new limit.
            if (List(frameId))
                FrameInvalidateRect(frameId);
        }
        break;
    case CTL_DROPLIST_MSG_SELECT: {
        // Here -1 selects the last item, and only on an empty drop list does it remain no
        // selection. Unlike UserSelect this path raises no notification: the program made the
        // change and not the user.
        uint32_t index = ResolveIndex(st, (uint32_t)param1);
        if (!(index == CTL_DROPLIST_INDEX_NULL || index < st->items.Count())) {
            AssertFail("selection == (unsigned)-1 || selection < prop->items.Count()", __FILE__, __LINE__);
            break;
        }
        if (index == st->selection)
            break;
        st->selection = index;
        FrameInvalidate(frameId);
        if (unsigned list = List(frameId))
            FrameSendMessage(list, CTL_LIST_MSG_SELECT, index, 0);
        break;
    }
    case CTL_DROPLIST_MSG_SORT_FUNC: {
        CtlDropListSortFunc func = reinterpret_cast<CtlDropListSortFunc>(param1);
        if (func == st->sortFunc)
            break;
        st->sortFunc = func;
        // Removing the function leaves the items in their present order; later arrivals then no
        // longer sort.
        if (func) {
            Sort(st);
            Refresh(frameId);
        }
        break;
    }
    case CTL_DROPLIST_MSG_SET_DATA: {
        const CtlPairArg* msg = reinterpret_cast<const CtlPairArg*>(param1);
        if (!msg)
            break;
        uint32_t index = (uint32_t)msg->a;
        if (!(index == CTL_DROPLIST_INDEX_NULL || index < st->items.Count())) {
            AssertFail("msg.index == (unsigned)-1 || msg.index < prop->items.Count()", __FILE__, __LINE__);
            break;
        }
        index = ResolveIndex(st, index);
        // Skips the one case the check above lets through, -1 on an empty drop list.
        if (index < st->items.Count())
            st->items[index]->data = (uint32_t)msg->b;
        break;
    }
    case CTL_DROPLIST_MSG_DRAW_TEXT: {
        const FrameTextRecord* text = reinterpret_cast<const FrameTextRecord*>(param1);
        if (!text || !text->text || !text->rect)
            break;
        FrameTextSetRecord record = {text->text, text->style, text->rect, (unsigned)text->value1, 0, 0, nullptr,
                                     nullptr};
        FrameSetTextParams(frameId, &record);
        return 1;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// The record lives on this stack frame and is passed by address, so it is valid only for the
// duration of the send.
void CtlDropListAddItem(unsigned frameId, const wchar_t* text, uint32_t data) {
    if (!text) {
        AssertFail("text", __FILE__, __LINE__);
        return;
    }
    CtlDropListAdd add = {text, data};
    FrameSendMessage(frameId, CTL_DROPLIST_MSG_ADD, reinterpret_cast<uintptr_t>(&add), 0);
}

void CtlDropListAddDisabledItem(unsigned frameId, const wchar_t* text, uint32_t data) {
    if (!text) {
        AssertFail("text", __FILE__, __LINE__);
        return;
    }
    CtlDropListAdd add = {text, data};
    FrameSendMessage(frameId, CTL_DROPLIST_MSG_ADD_DISABLED, reinterpret_cast<uintptr_t>(&add), 0);
}

// chars is the size of the buffer in characters, terminator included, not in bytes.
void CtlDropListGetItemText(unsigned frameId, unsigned index, unsigned chars, wchar_t* buffer) {
    if (!buffer) {
        AssertFail("buffer", __FILE__, __LINE__);
        return;
    }
    CtlDropListText msg = {index, chars, buffer};
    FrameSendMessage(frameId, CTL_DROPLIST_MSG_GET_TEXT, reinterpret_cast<uintptr_t>(&msg), 0);
}

uint32_t CtlDropListGetItemData(unsigned frameId, unsigned index) {
    // The data starts as 0, which is what the caller gets when the index is out of range.
    CtlDropListData msg = {index, 0};
    FrameSendMessage(frameId, CTL_DROPLIST_MSG_GET_DATA, reinterpret_cast<uintptr_t>(&msg), 0);
    return msg.data;
}

bool CtlDropListHasList(unsigned frameId) {
    if (!frameId) {
        AssertFail("frameId", __FILE__, __LINE__);
        return false;
    }
    return List(frameId) != 0;
}
