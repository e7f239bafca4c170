// List control.
//
// Rows live in m_rows, each an array of item pointers, one per column.  An
// item keeps its coded text and, once the frame system has decoded it
// (message 54 under the item's decode id), the display text behind it; an
// item still waiting measures {0, 3} and draws as a thin black bar, and a
// search never matches it.  Decode ids come from one counter shared with
// the drop lists, so an answer finds its item whatever list it is in.
//
// Measuring is lazy and cached per item (the measured bit): a row is
// measured when it is laid out or counted, every item of the row against
// its column's share of the usable width, and the row takes the height of
// its tallest item.  A change of the usable width, of the text style or of
// an item's content forgets the cached sizes.
//
// Scrolling is by whole rows.  m_firstRow counts the rows after the header
// (the header, when there is one, is always shown); the scroll bar's range
// and position count the same way.  The visible count (header included) is
// counted by the last draw and by any query that needs it before a draw.
//
// Drawing rebuilds the list's content layers from the items each time: the
// models of an item are made at its place in the list (images and text on
// layer 6, the selection highlight on layer 4).  With owner draw the parent
// makes them through notification 9 and measures through notification 11.
//
// This file holds the procedure, creation, input and the control messages;
// ctllistdraw.cpp measures, scrolls and draws, ctllistrows.cpp changes the
// rows and the selection.
#include "engine/controls/ctllist.h"

#include <float.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctllistint.h"
#include "engine/controls/ctlscroll.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framesys.h"

using namespace CtlListImpl;

// The counter starts at zero and is bumped before it is read, so the first id handed out is 1.
static uint32_t s_decodeId;

// The second increment runs only on wrap-around: after 0xFFFFFFFF the first one gives 0, and the
// next id is 1 again.
uint32_t CtlListNextDecodeId() {
    // 0 is never handed out: it is the slot of plain frame decodes.
    if (++s_decodeId == 0)
        ++s_decodeId;
    return s_decodeId;
}

namespace CtlListImpl {

// The constant false lets a message handler write return Fail(...) and answer 0 for a refused
// message. Create ignores the result and carries on with a repaired value instead.
bool Fail(const char* what) {
    AssertFail(what, __FILE__, __LINE__);
    return false;
}

// The list asks its own frame, so a class derived from it can answer before CtlListProc does. The
// record is zeroed first because the list's own handler leaves it untouched: without a derived
// answer all borders and spacings are 0 and there is no scroll class.
CtlListMetrics Metrics(ListState* s) {
    CtlListMetrics m = {};
    FrameSendMessage(s->frameId, CTL_LIST_MSG_METRICS, 0, reinterpret_cast<uintptr_t>(&m));
    return m;
}

void Redraw(ListState* s) {
    FrameInvalidate(s->frameId);
}

void Relayout(ListState* s) {
    FrameRelayout(s->frameId);
    FrameInvalidateRect(s->frameId);
    FrameInvalidate(s->frameId);
}

}  // namespace CtlListImpl

namespace {

// Null means the frame has no list state: either the slot is missing, or it is empty before
// creation and after destruction. CtlListProc then falls back to the default procedure.
ListState* ListStateOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<ListState*>(*hdr->param) : nullptr;
}

// ---- creation ----

void Create(ListState* s, const FrameMsgHdr* hdr, const CtlListCreate* create) {
    unsigned frameId = hdr->frameId;
    FrameSetMouseFlags(frameId, MOUSE_FLAGS, 0);
    // Needed for the language message, on which CtlListProc has every item decoded again.
    FrameRegisterMessage(frameId, FRAME_MSG_LANGUAGE);
    unsigned bar = FrameCreate(frameId, FRAME_STYLE_QUEUE_PARENT, CTL_LIST_CHILD_SCROLL, CtlScrollProc, nullptr,
                               nullptr);
    FrameSetLayoutAnchor(frameId, CTL_LIST_CHILD_SCROLL,
                         (hdr->styles & CTL_LIST_STYLE_SCROLLBAR_LEFT) ? 0x900u : 0xA00u, -1);
    if (bar) {
        // The bar begins with an empty range and a size of 1; UpdatePageSize runs at the end, once
        // the columns and the header row exist.
        CtlScrollRange range = {0, 0};
        FrameSendMessage(bar, CTL_SCROLL_MSG_SET_RANGE, reinterpret_cast<uintptr_t>(&range), 0);
        FrameSendMessage(bar, CTL_SCROLL_MSG_SET_SIZE, 1, 0);
    }
    // Without a create record, or with one that asks for zero columns, the list has a single
    // column that takes the full width.
    float one = 1.0f;
    unsigned columns = 1;
    const float* widths = &one;
    if (create) {
        if (!create->columns) {
            Fail("create->columns");
        } else {
            columns = create->columns;
            widths = create->widths;
        }
    }
    float remaining = 1.0f;
    // Widths are fractions of the usable width. The loop stops before the last column, which takes
    // whatever is left, so the caller's last width is never read: three columns given {0.3, 0.5,
    // anything} become 0.3, 0.5 and 0.2. With no width array the leading columns get 0 and the
    // last gets 1.
    for (unsigned c = 0; c + 1 < columns; ++c) {
        float w = widths ? widths[c] : 0.0f;
        // Written as a negated comparison so that NaN fails it too and becomes 0.
        if (!(w > -FLT_EPSILON)) {
            Fail("colWidth > -FLT_EPSILON");
            w = 0;
        }
        // Keeps the sum of the fractions from passing 1: {0.7, 0.6, ...} is stored as 0.7, 0.3 and
        // 0 for the last column.
        if (!(w <= remaining)) {
            Fail("colWidth <= remainingWidth");
            w = remaining;
        }
        // Rounding noise between -FLT_EPSILON and 0 passes the check above and is flattened here
        // without an assert.
        if (w < 0)
            w = 0;
        s->widths.Add(w);
        remaining -= w;
    }
    s->widths.Add(remaining > 0 ? remaining : 0.0f);
    if (s->header) {
        // A header style without header items falls back to a list without a header. The origin
        // does not change with it: s->bottom was worked out while the header flag was still set,
        // so it stays false.
        if (!create || !create->headerItems) {
            Fail("create->headerItems");
            s->header = false;
        } else {
            // The create record is const, so the items are edited in a copy. headerItems must hold
            // one entry per column.
            TArray<CtlListItem> items(ITEM_CHUNK);
            items.Set(create->headerItems, columns);
            for (CtlListItem& item : items) {
                // Forces the header to row 0 whatever index the caller's items carry.
                item.fieldMask |= CtlListItem::FIELD_INDEX;
                item.index = 0;
                // The flags value counts only when its mask bit is set. Without the bit it may
                // hold anything, so it is overwritten instead of combined. Either way the header
                // items end up disabled.
                if (item.fieldMask & CtlListItem::FIELD_FLAGS) {
                    item.flags |= CTL_LIST_ITEM_DISABLED;
                } else {
                    item.flags = CTL_LIST_ITEM_DISABLED;
                    item.fieldMask |= CtlListItem::FIELD_FLAGS;
                }
            }
            Insert(s, items.Ptr());
        }
    }
    UpdatePageSize(s);
}

void Destroy(ListState* s) {
    if (s->imageList)
        HandleClose(s->imageList);
    s->imageList = nullptr;
    // Frees from the last row backwards. Count is tested first because Count - 1 would wrap on an
    // empty list. FreeRowAt may refuse a row, which ends the loop; the rows still in the array are
    // then freed directly below.
    while (Count(s) && FreeRowAt(s, Count(s) - 1)) {
    }
    for (ListRow* row : s->rows)
        FreeRow(row);
    s->rows.Clear();
}

// ---- input ----

void Key(ListState* s, const FrameKeyRecord* key) {
    unsigned count = Count(s);
    unsigned first = HeaderRows(s);
    // Starts from the current selection, so when no selectable row lies in the chosen direction
    // the selection stays where it is.
    unsigned row = s->selection;
    switch (key->key) {
    case KEY_DOWN:
    case KEY_RIGHT: {
        // With nothing selected, moving down starts at the first row after the header. With 5
        // rows, a header and no selection it tries 1, 2, 3, 4; with row 2 selected it tries 3, 4.
        unsigned from = row == NONE ? first : row + 1;
        for (unsigned r = from; r < count; ++r)
            if (Selectable(s, r)) {
                row = r;
                break;
            }
        break;
    }
    case KEY_UP:
    case KEY_LEFT: {
        unsigned from = row == NONE ? count : row;
        // The test comes before the decrement, so the body sees from - 1 down to first and the
        // unsigned index is never used after wrapping, even when first is 0. With 5 rows, a header
        // and no selection it tries 4, 3, 2, 1.
        for (unsigned r = from; r-- > first;)
            if (Selectable(s, r)) {
                row = r;
                break;
            }
        break;
    }
    default:
        break;
    }
    // Reached for every key, not just the arrows; row is then the unchanged selection and may be
    // NONE.
    Select(s, row, true);
}

void Hover(ListState* s, float x, float y, bool inside) {
    unsigned row = NONE, column = NONE;
    if (inside)
        HitTest(s, x, y, &row, &column);
    // Moves within one item end here, so enter and leave are sent only when the row or column
    // changes.
    if (row == s->hoverRow && column == s->hoverColumn)
        return;
    // The new position is stored before anyone is notified, so a handler that causes another Hover
    // is compared with the new item. The leave notification uses the saved old pair.
    unsigned oldRow = s->hoverRow, oldColumn = s->hoverColumn;
    s->hoverRow = row;
    s->hoverColumn = column;
    // The item is looked up at the moment of sending, and nothing is sent when the lookup finds
    // none. The record gives the pointer both in the parent's coordinates and relative to the
    // item's corner.
    auto notify = [&](unsigned id, unsigned r, unsigned c) {
        ListItem* item = ItemAt(s, r, c);
        if (!item)
            return;
        FramePointF p = ToParent(s, x, y);
        CtlListHoverNotify n = {r, c, item->userValue, p.x, p.y, x - item->x, y - item->y};
        FrameNotify(s->frameId, id, reinterpret_cast<uintptr_t>(&n), 0);
    };
    if (oldRow != NONE)
        notify(CTL_LIST_NOTIFY_HOVER_LEAVE, oldRow, oldColumn);
    if (row != NONE && FrameIsValid(s->frameId))
        notify(CTL_LIST_NOTIFY_HOVER_ENTER, row, column);
}

void Press(ListState* s, const FrameMouseRecord* mouse) {
    unsigned row = NONE, column = NONE;
    // A press that misses the items, or hits a row that cannot be selected, changes nothing and
    // notifies nobody.
    if (!HitTest(s, mouse->x, mouse->y, &row, &column))
        return;
    ListItem* item = ItemAt(s, row, column);
    if (!item || !Selectable(s, row))
        return;
    // Copied out of the state because Select can run handlers that destroy the frame, and the
    // state is deleted along with it. The validity check must not read s.
    unsigned frameId = s->frameId;
    Select(s, row, true);
    if (!FrameIsValid(frameId))
        return;
    FramePointF p = ToParent(s, mouse->x, mouse->y);
    // The flagged click is tested first, so it sends the double-click notification in place of a
    // press. Other buttons only select here.
    if (mouse->button == BUTTON_LEFT && mouse->flag) {
        CtlListClickNotify n = {row, column, p.x, p.y};
        FrameNotify(frameId, CTL_LIST_NOTIFY_DOUBLE_CLICK, reinterpret_cast<uintptr_t>(&n), 0);
    } else if (mouse->button == BUTTON_LEFT && mouse->buttonState == 1u << BUTTON_LEFT) {
        // The column's fraction turned into a real width: 0.25 of a usable width of 200 is 50.
        float w = s->widths[column] * s->dims.w;
        CtlListPressNotify n = {row,       column,        item->userValue, p.x, p.y, mouse->x - item->x,
                                mouse->y - item->y, w, item->h, mouse->buttonState, mouse->modifiers};
        FrameNotify(frameId, CTL_LIST_NOTIFY_PRESS, reinterpret_cast<uintptr_t>(&n), 0);
    }
}

void Drag(ListState* s, unsigned notifyId, const FrameDragRecord* drag) {
    if (!drag)
        return;
    // Unlike a press, a drag that is over no row is still reported, with row NONE and zero user
    // value and offsets. A row is identified by the user value of its first column, whichever
    // column the pointer is over.
    unsigned row = NONE, column = NONE;
    HitTest(s, drag->x, drag->y, &row, &column);
    ListItem* item = row != NONE ? ItemAt(s, row, column) : nullptr;
    ListItem* first = row != NONE ? ItemAt(s, row, 0) : nullptr;
    FramePointF p = ToParent(s, drag->x, drag->y);
    CtlListDragNotify n = {row, first ? first->userValue : 0, p.x, p.y, item ? drag->x - item->x : 0.0f,
                           item ? drag->y - item->y : 0.0f, drag};
    FrameNotify(s->frameId, notifyId, reinterpret_cast<uintptr_t>(&n), 0);
}

void ScrollNotify(ListState* s, const FrameNotifyRecord* n) {
    // When the rows start at the bottom, forward on the bar means a lower first row. The 64-bit
    // signed arithmetic lets a step go below zero without wrapping before SetFirstRow receives it.
    long long d = s->bottom ? -1 : 1;
    long long first = s->firstRow;
    long long visible = VisibleCount(s);
    switch (n->notifyId) {
    case CTL_SCROLL_NOTIFY_LINE_FWD: SetFirstRow(s, first + d); break;
    case CTL_SCROLL_NOTIFY_LINE_BACK: SetFirstRow(s, first - d); break;
    case CTL_SCROLL_NOTIFY_PAGE_FWD: SetFirstRow(s, first + d * (visible - 1)); break;
    case CTL_SCROLL_NOTIFY_PAGE_BACK: SetFirstRow(s, first - d * (visible + 1)); break;
    case CTL_SCROLL_NOTIFY_POS: {
        // Narrowing to a signed 32-bit value first keeps a negative position negative.
        long long pos = (int32_t)(intptr_t)n->param1;
        // A bottom-origin list counts from the other end: with 100 rows and 10 visible, position 0
        // gives first row 90 and position 90 gives 0.
        SetFirstRow(s, s->bottom ? (long long)Count(s) - visible - pos : pos);
        break;
    }
    default: break;
    }
}

int OnControlMessage(ListState* s, const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case CTL_LIST_MSG_INSERT: Insert(s, reinterpret_cast<const CtlListItem*>(param1)); return 1;
    case CTL_LIST_MSG_CLEAR: Clear(s); return 1;
    case CTL_LIST_MSG_DELETE: Delete(s, (unsigned)param1); return 1;
    case CTL_LIST_MSG_FORGET_SIZES: Forget(s, reinterpret_cast<const CtlListField*>(param1)); return 1;
    case CTL_LIST_MSG_FIND: Find(s, reinterpret_cast<CtlListItem*>(param1)); return 1;
    case CTL_LIST_MSG_HIT_TEST: {
        CtlListHitTest* hit = reinterpret_cast<CtlListHitTest*>(param1);
        if (!hit)
            return Fail("msg");
        // The answer is written into the caller's own record. The message returns 1 for a miss as
        // well, so callers must look at the row, not at the result.
        HitTest(s, hit->x, hit->y, &hit->row, &hit->column);
        return 1;
    }
    case CTL_LIST_MSG_GET_ITEM: Read(s, reinterpret_cast<CtlListItem*>(param1)); return 1;
    case CTL_LIST_MSG_GET_COUNT:
        if (param2)
            *reinterpret_cast<uint32_t*>(param2) = Count(s);
        return 1;
    case CTL_LIST_MSG_METRICS: return 0;    // a derived class fills the record
    case CTL_LIST_MSG_GET_FIRST_ROW:
        if (param2)
            *reinterpret_cast<uint32_t*>(param2) = s->firstRow;
        return 1;
    case CTL_LIST_MSG_GET_SELECTION:
        if (param2)
            *reinterpret_cast<uint32_t*>(param2) = s->selection;
        return 1;
    case CTL_LIST_MSG_ACTIVATE:
        Activate(s, reinterpret_cast<const CtlListActivate*>(param1), CTL_LIST_NOTIFY_ACTIVATE);
        return 1;
    case CTL_LIST_MSG_MOVE: Move(s, reinterpret_cast<const CtlListMove*>(param1)); return 1;
    case CTL_LIST_MSG_ACTIVATE_ALT:
        Activate(s, reinterpret_cast<const CtlListActivate*>(param1), CTL_LIST_NOTIFY_ACTIVATE_ALT);
        return 1;
    case CTL_LIST_MSG_SET_IMAGE_LIST: {
        HFrameImageList list = reinterpret_cast<HFrameImageList>(param1);
        HFrameImageList old = s->imageList;
        // The list holds its own duplicate, so the caller keeps ownership of the handle it passed.
        // The old handle is closed only after the duplication, which keeps setting the same handle
        // again valid. Zero removes the image list.
        s->imageList = list ? static_cast<HFrameImageList>(HandleDuplicate(list)) : nullptr;
        if (old)
            HandleClose(old);
        Redraw(s);
        return 1;
    }
    case CTL_LIST_MSG_SET_ITEM: Change(s, reinterpret_cast<const CtlListItem*>(param1)); return 1;
    case CTL_LIST_MSG_SET_FIRST_ROW:
        // The index counts the header row, and on an empty list every index fails.
        if ((unsigned)param1 >= Count(s))
            return Fail("index < m_rowArray.Count()");
        // Converts to the count after the header: with a header, index 5 becomes first row 4 and
        // index 0 becomes -1, hence the signed type.
        SetFirstRow(s, (long long)(unsigned)param1 - HeaderRows(s));
        return 1;
    case CTL_LIST_MSG_PUSH_SCROLL_CLASS:
        if (unsigned bar = ScrollBar(s))
            if (param1)
                FramePushClass(bar, reinterpret_cast<FRAMEPROC>(param1), 0);
        return 1;
    case CTL_LIST_MSG_SELECT: {
        unsigned row = (unsigned)param1;
        // NONE is accepted and clears the selection; any other value must name an existing item
        // row.
        if (row != NONE && !IsItem(s, row))
            return Fail("index == (unsigned)-1 || IsItem(index)");
        Select(s, row, false);
        return 1;
    }
    case CTL_LIST_MSG_TEXT:
    case CTL_LIST_MSG_TEXT_DISABLED:
    case CTL_LIST_MSG_TEXT_SELECTED:
        if (param1)
            FrameSetTextParams(s->frameId, reinterpret_cast<const FrameTextSetRecord*>(param1));
        return 1;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

}  // namespace

// Creation and the class query are handled first because they must work without list state. The
// remaining messages need it. After any call that may run outside handlers, the frame is checked
// again before s is used, since destroying the frame deletes s.
int CtlListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlDefProc);
        return 0;
    case FRAME_MSG_CREATE: {
        // The object slot must exist and be empty, otherwise a second creation would overwrite a
        // live state.
        if (!hdr->param || *hdr->param)
            return Fail("!obj");
        ListState* s = new ListState();
        s->frameId = hdr->frameId;
        s->owner = (hdr->styles & CTL_LIST_STYLE_OWNER_DRAW) != 0;
        s->header = (hdr->styles & CTL_LIST_STYLE_HEADER) != 0;
        s->bottom = !s->header && (hdr->styles & CTL_LIST_STYLE_ORIGIN_BOTTOM) != 0;
        *hdr->param = s;
        int result = FrameDefProc(hdr, param1, param2);
        // param1 points to a pointer to the create record, and either of the two may be null. The
        // state is stored in the slot before the default procedure runs, so messages sent
        // meanwhile already find it.
        const CtlListCreate* create = param1 ? *reinterpret_cast<const CtlListCreate* const*>(param1) : nullptr;
        if (FrameIsValid(hdr->frameId))
            Create(s, hdr, create);
        return result;
    }
    default:
        break;
    }
    ListState* s = ListStateOf(hdr);
    if (!s || !hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        // The slot is emptied before the message is passed on, so anything arriving later takes
        // the default path above.
        Destroy(s);
        delete s;
        *hdr->param = nullptr;
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_CREATED: {
        CtlListMetrics m = Metrics(s);
        // With no scroll class in the metrics, the bar keeps plain CtlScrollProc behaviour.
        if (m.scrollClass)
            if (unsigned bar = ScrollBar(s))
                FramePushClass(bar, m.scrollClass, 0);
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_CONTENT: {
        int result = FrameDefProc(hdr, param1, param2);
        const FrameContentRecord* rec = reinterpret_cast<const FrameContentRecord*>(param1);
        // Drawn before its first rectangle change: take the size from here.
        if (rec && s->size.w == 0 && s->size.h == 0 && (rec->width > 0 || rec->height > 0))
            ApplySize(s, rec->width, rec->height);
        if (rec && FrameIsValid(hdr->frameId))
            Draw(s, rec->layerMask);
        return result;
    }
    case FRAME_MSG_CLIENT_CHANGED: {
        int result = FrameDefProc(hdr, param1, param2);
        if (const FrameClientChangedRecord* rec = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            ApplySize(s, rec->clientWidth, rec->clientHeight);
        return result;
    }
    case FRAME_MSG_SIZE_QUERY: {
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (!query || !query->result)
            return FrameDefProc(hdr, param1, param2);
        CtlListMetrics m = Metrics(s);
        // Gaps between columns, one fewer than the columns. Columns is unsigned, so zero is
        // handled apart to avoid wrapping.
        float cols = (float)(Columns(s) ? Columns(s) - 1 : 0);
        // With 220 available, borders of 5 and 5, and three columns spaced by 2, 206 is usable and
        // a column of 0.5 gets 103.
        float usableW = query->availWidth - m.leftBorder - m.rightBorder - m.columnSpacing * cols;
        float usableH = query->availHeight - m.topBorder - m.bottomBorder;
        float widest = 0, height = 0;
        for (unsigned row = 0; row < Count(s); ++row) {
            ListRow* r = s->rows[row];
            float rowW = 0, rowH = 0;
            for (unsigned c = 0; c < r->Count(); ++c) {
                // With owner draw, measuring calls out to the parent, which may destroy the frame.
                // The row and the state are gone then, so the query ends at once without filling
                // the result.
                FrameSizeF size = MeasureItem(s, row, c, (*r)[c], s->widths[c] * usableW, usableH);
                if (!FrameIsValid(hdr->frameId))
                    return 1;
                rowW += size.w;
                if (size.h > rowH)
                    rowH = size.h;
            }
            // Row spacing goes between rows, never before the first. Only whole rows count: for a
            // usable height of 50, rows of 20 and spacing 2, the heights add up to 20, then 42,
            // and a third row would make 64.
            float add = rowH + (row ? m.rowSpacing : 0.0f);
            if (height + add > usableH + PAGE_SLACK)
                break;
            height += add;
            if (rowW > widest)
                widest = rowW;
        }
        *query->result = FrameSizeF{widest + m.columnSpacing * cols + m.leftBorder + m.rightBorder,
                                    height + m.topBorder + m.bottomBorder};
        return 1;
    }
    case FRAME_MSG_TEXT_STYLE:
        // Item sizes and the visible count both depend on the text style, so both are dropped
        // before the redraw.
        ForgetAll(s);
        s->visibleCount = 0;
        FrameInvalidateRect(hdr->frameId);
        Redraw(s);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_DECODED_TEXT:
        TextArrived(s, reinterpret_cast<const FrameDecodedText*>(param1));
        return 1;
    case FRAME_MSG_LANGUAGE:
        DecodeAll(s);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_KEY_DOWN:
        if (const FrameKeyRecord* key = reinterpret_cast<const FrameKeyRecord*>(param1)) {
            Key(s, key);
            // Arrow keys are consumed even when the selection could not move. The state is not
            // touched after Key, because a selection handler may have destroyed the frame.
            if (key->key == KEY_DOWN || key->key == KEY_UP || key->key == KEY_LEFT || key->key == KEY_RIGHT)
                return 1;
        }
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_BUTTON_DOWN: {
        int result = FrameDefProc(hdr, param1, param2);
        if (const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1))
            if (FrameIsValid(hdr->frameId))
                Press(s, mouse);
        return result;
    }
    case FRAME_MSG_BUTTON_UP: {
        const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1);
        // Releasing the button acts on the existing selection, so nothing is activated while no
        // row is selected. It goes out as a message, not a direct call, which gives a class pushed
        // over the list the chance to handle it.
        if (mouse && s->selection != NONE && (mouse->button == BUTTON_LEFT || mouse->button == BUTTON_RIGHT)) {
            CtlListActivate msg = {NONE, 0, mouse->x, mouse->y};
            FrameSendMessage(hdr->frameId, mouse->button == BUTTON_LEFT ? CTL_LIST_MSG_ACTIVATE : CTL_LIST_MSG_ACTIVATE_ALT,
                             reinterpret_cast<uintptr_t>(&msg), 0);
            if (!FrameIsValid(hdr->frameId))
                return 1;
        }
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_MOUSE_OVER:
        // A zero parameter means the pointer has left, which clears the hover item and sends its
        // leave notification.
        if (!param1)
            Hover(s, 0, 0, false);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_MOUSE_MOVE: {
        const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1);
        // Hover does not change while a button is held, so pressing and dragging across rows sends
        // no enter or leave.
        if (mouse && !mouse->buttonState)
            Hover(s, mouse->x, mouse->y, true);
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_WHEEL: {
        const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1);
        if (!mouse)
            return FrameDefProc(hdr, param1, param2);
        // The button field carries the wheel's direction as a signed number. Only its sign
        // matters, so each message scrolls one row: -3 moves first row 7 to 8, and 2 moves it to
        // 6. A bottom origin reverses this.
        long long step = (int)mouse->button < 1 ? 1 : -1;
        if (s->bottom)
            step = -step;
        SetFirstRow(s, (long long)s->firstRow + step);
        return 1;
    }
    case FRAME_MSG_DRAG_END:
    case FRAME_MSG_DRAG_MOVE:
    case FRAME_MSG_DROP:
    case FRAME_MSG_DRAG_OVER: {
        unsigned id = hdr->msgId == FRAME_MSG_DRAG_END   ? CTL_LIST_NOTIFY_DRAG_END
                    : hdr->msgId == FRAME_MSG_DRAG_MOVE  ? CTL_LIST_NOTIFY_DRAG_MOVE
                    : hdr->msgId == FRAME_MSG_DROP       ? CTL_LIST_NOTIFY_DROP
                                                         : CTL_LIST_NOTIFY_DRAG_OVER;
        Drag(s, id, reinterpret_cast<const FrameDragRecord*>(param1));
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // Takes only the scroll bar's own notifications; the general frame notifications below
        // FRAME_NOTIFY_EX go to the default procedure.
        if (n && n->childId == CTL_LIST_CHILD_SCROLL && n->notifyId >= FRAME_NOTIFY_EX) {
            ScrollNotify(s, n);
            return 1;
        }
        return FrameDefProc(hdr, param1, param2);
    }
    default:
        if (hdr->msgId >= FRAME_MSG_EX)
            return OnControlMessage(s, hdr, param1, param2);
        return FrameDefProc(hdr, param1, param2);
    }
}
