// List control: the selection and the row operations (insert, delete,
// clear, move, find, read, change, forget sizes, activation) and the
// arrival of decoded texts.
//
// Every notification to the parent may come back as a change of rows or
// the list's destruction, so an operation looks at the list again after
// raising one (FreeRowAt answers false when the list went).
#include <string.h>
#include <wchar.h>

#include "base/rtl/log.h"
#include "engine/controls/ctllistint.h"
#include "engine/controls/ctlscroll.h"

namespace CtlListImpl {

// ---- selection ----

// Selects a row (or -1); notify: the user or a key caused it, so
// notification 17 follows even when nothing changed.
void Select(ListState* s, unsigned row, bool notify) {
    // With this style set the call ends here, so neither the selection nor the notification
    // follows, even when notify is true.
    if (FrameTestStyles(s->frameId, CTL_LIST_STYLE_NO_SELECTION))
        return;
    if (row != NONE && !IsItem(s, row)) {
        Fail("index == (unsigned)-1 || IsItem(index)");
        return;
    }
    if (row != s->selection) {
        // Asking for a disabled row, or one without items, clears the selection instead of keeping
        // the old one.
        if (row != NONE && !Selectable(s, row))
            row = NONE;
        s->selection = row;
        if (row != NONE) {
            // firstRow leaves the header out while row counts it, hence the HeaderRows terms. With
            // a header, firstRow 0 and 5 visible rows, data rows 1 to 4 show. Selecting row 5 sets
            // the first row to 5 - 1 - 4 + 1 = 1, so rows 2 to 5 show and the selected row comes
            // last.
            unsigned first = HeaderRows(s) + s->firstRow;
            unsigned visible = VisibleCount(s);
            // The header takes one of the visible rows but does not scroll. If no data row fits,
            // dataVisible is 0 and the downward scroll below is skipped.
            unsigned dataVisible = visible - (s->header && visible ? 1 : 0);
            if (row < first)
                SetFirstRow(s, (long long)row - HeaderRows(s));
            else if (dataVisible && row >= first + dataVisible)
                SetFirstRow(s, (long long)row - HeaderRows(s) - dataVisible + 1);
        }
        Redraw(s);
    }
    if (notify)
        FrameNotify(s->frameId, CTL_LIST_NOTIFY_SELECTED, s->selection, 0);
}

// ---- rows ----

void Insert(ListState* s, const CtlListItem* recs) {
    // recs must hold one record per column, since the loop below reads recs[0] up to the last
    // column. The position comes from recs[0] alone.
    if (!recs) {
        Fail("msg");
        return;
    }
    unsigned before = Count(s);
    // Without an index field the row goes to the end, and an index past the end is cut back to the
    // end.
    unsigned index = (recs[0].fieldMask & CtlListItem::FIELD_INDEX) ? recs[0].index : before;
    if (index > before)
        index = before;
    // An empty list still accepts index 0, which is how the header row itself gets in.
    if (s->header && index == 0 && before)
        index = 1;      // the header stays first
    ListRow* row = new ListRow(ITEM_CHUNK);
    for (unsigned c = 0; c < Columns(s); ++c)
        row->Add(NewItem(recs[c]));
    // The row is built before the array grows, so on failure it is freed here and the list is left
    // as it was.
    if (!s->rows.Grow(1)) {
        LogMsg(LOG_SEVERITY_WARNING, "List %u: no room for another row", s->frameId);
        FreeRow(row);
        return;
    }
    // Works from the new last slot downwards so that no pointer is overwritten before it has been
    // copied. With 4 rows and index 1, slots 4, 3 and 2 are filled from 3, 2 and 1.
    for (unsigned i = before; i > index; --i)
        s->rows[i] = s->rows[i - 1];
    s->rows[index] = row;
    // The selection follows its row rather than its number, so no notification is needed.
    if (s->selection != NONE && s->selection >= index)
        ++s->selection;
    // The row is already in the list at this point, so TextArrived can find its items by their
    // decode ids.
    for (ListItem* item : *row)
        StartDecode(s, item);
    if (!FrameIsValid(s->frameId))
        return;
    // Hover and visible count were worked out for the old row positions. A visibleCount of 0 makes
    // the next user count again.
    s->hoverColumn = s->hoverRow = NONE;
    s->visibleCount = 0;
    SendScrollRange(s, before);
    Relayout(s);
    if (s->bottom)
        SendScrollPos(s);
}

// Raises notification 7, then frees the row.  The parent may answer by
// destroying the list (false: the state is gone) or by changing the rows,
// so the row is looked up again before it is freed.
bool FreeRowAt(ListState* s, unsigned row) {
    // The id is copied because s may no longer exist once the notification returns. The caller
    // must pass a row that is in range.
    unsigned frameId = s->frameId;
    ListRow* going = s->rows[row];
    FrameNotify(frameId, CTL_LIST_NOTIFY_ROW_FREED, row, 0);
    if (!FrameIsValid(frameId))
        return false;
    // Compares pointers, not indices, because the parent may have moved the row. If the row is not
    // found it has already been taken out, and nothing is freed a second time.
    for (unsigned i = 0; i < Count(s); ++i) {
        if (s->rows[i] == going) {
            FreeRow(going);
            s->rows.RemoveAt(i);
            break;
        }
    }
    return true;
}

// NONE means the selected row. If nothing is selected either, row stays NONE, fails the IsItem
// test and the call does nothing.
void Delete(ListState* s, unsigned row) {
    if (row == NONE)
        row = s->selection;
    if (s->header && row == CTL_LIST_INDEX_HEADER) {
        Fail("!FrameTestStyles(m_frame, CTL_LIST_STYLE_HEADER) || index != CTL_LIST_INDEX_HEADER");
        return;
    }
    if (!IsItem(s, row))
        return;
    if (!FreeRowAt(s, row))
        return;
    s->hoverColumn = s->hoverRow = NONE;
    s->visibleCount = 0;
    SetFirstRow(s, s->firstRow);
    // A selection below the deleted row moves up by one with its row; one above it keeps its
    // number.
    if (s->selection != NONE && s->selection > row) {
        --s->selection;
    } else if (s->selection == row) {
        // The row now in its place (the one before it when the last row
        // went), then the rows before it, then the rows after it.
        s->selection = NONE;
        unsigned count = Count(s);
        // Without a header, deleting row 2 of 5 leaves 4 rows and start 2, so rows 2, 1, 0 and
        // then 3 are tried. Deleting row 4 of 5 gives start 3.
        unsigned start = row < count ? row : count ? count - 1 : NONE;
        unsigned found = NONE;
        if (start != NONE) {
            // The decrement inside the test lets the unsigned counter visit row 0 and then stop
            // without wrapping.
            for (unsigned r = start + 1; r-- > 0;)
                if (Selectable(s, r)) {
                    found = r;
                    break;
                }
            for (unsigned r = start + 1; found == NONE && r < count; ++r)
                if (Selectable(s, r))
                    found = r;
        }
        // The selection has to be NONE before Select runs: the replacement often has the same
        // number as the deleted row, and Select would take that as no change and neither scroll
        // nor redraw.
        s->selection = NONE;
        if (found != NONE)
            Select(s, found, false);
        // Select was called with notify false, so this is the one place the change is reported. It
        // is also sent when no row could be selected.
        FrameNotify(s->frameId, CTL_LIST_NOTIFY_SELECTED, s->selection, 0);
        if (!FrameIsValid(s->frameId))
            return;
    }
    s->visibleCount = 0;
    unsigned count = Count(s);
    SendScrollRange(s, count ? count - 1 : 0);
    Relayout(s);
}

// Frees rows from the end, so the remaining ones need not shift, and keeps the header. Count is
// read again on each pass because the parent may change the rows during the notification. The
// selection is dropped without a notification of its own.
void Clear(ListState* s) {
    unsigned keep = HeaderRows(s);
    while (Count(s) > keep) {
        if (!FreeRowAt(s, Count(s) - 1))
            return;
    }
    s->selection = NONE;
    s->firstRow = 0;
    s->visibleCount = 0;
    s->hoverColumn = s->hoverRow = NONE;
    ForgetAll(s);
    FrameInvalidateRect(s->frameId);
    Relayout(s);
    if (unsigned bar = ScrollBar(s)) {
        CtlScrollRange range = {0, 0};
        FrameSendMessage(bar, CTL_SCROLL_MSG_SET_RANGE, reinterpret_cast<uintptr_t>(&range), 0);
    }
    UpdatePageSize(s);
}

// dstIndex is the position the row has afterwards. Moving row 0 of A B C D to 2 gives B C A D.
// Equal indices pass through both loops untouched and leave the order as it is.
void Move(ListState* s, const CtlListMove* msg) {
    if (!msg) {
        Fail("msg");
        return;
    }
    unsigned src = msg->srcIndex, dst = msg->dstIndex;
    if (!IsItem(s, src)) {
        Fail("IsItem(msg.srcIndex)");
        return;
    }
    if (!IsItem(s, dst)) {
        Fail("IsItem(msg.dstIndex)");
        return;
    }
    if (s->header && (src == 0 || dst == 0)) {
        Fail("!FrameTestStyles(m_frame, CTL_LIST_STYLE_HEADER) || index != CTL_LIST_INDEX_HEADER");
        return;
    }
    // The row pointer is held here because the shift overwrites its slot.
    ListRow* row = s->rows[src];
    if (src < dst) {
        for (unsigned i = src; i < dst; ++i)
            s->rows[i] = s->rows[i + 1];
    } else {
        for (unsigned i = src; i > dst; --i)
            s->rows[i] = s->rows[i - 1];
    }
    s->rows[dst] = row;
    // The selection stays on the same row. In the example above, a selection on A goes from 0 to
    // 2, one on C goes from 2 to 1, and one on D stays at 3.
    unsigned sel = s->selection;
    if (sel == src)
        s->selection = dst;
    else if (sel != NONE && src < dst && sel > src && sel <= dst)
        --s->selection;
    else if (sel != NONE && dst < src && sel >= dst && sel < src)
        ++s->selection;
    s->hoverColumn = s->hoverRow = NONE;
    s->visibleCount = 0;
    Redraw(s);
}

// Tests just the fields named in the mask, so an empty mask matches every item.
static bool Matches(const ListItem* item, const CtlListItem& rec) {
    unsigned mask = rec.fieldMask;
    if (mask & CtlListItem::FIELD_TEXT) {
        // The comparison uses the coded text, yet an item without a display text does not match at
        // all, so a text search can miss an item whose decoding is not finished.
        if (!item->text.Display() || !item->text.Coded() || !rec.text || wcscmp(item->text.Coded(), rec.text) != 0)
            return false;
    }
    if ((mask & CtlListItem::FIELD_FLAGS) && item->flags != rec.flags)
        return false;
    if (mask & CtlListItem::FIELD_IMAGES) {
        // Images, like the data below, match as a prefix: an item with images 5, 6, 7 matches a
        // record with 5, 6. A record asking for more than the item has fails.
        if (rec.imageCount > item->images.Count() || (rec.imageCount && !rec.images))
            return false;
        if (rec.imageCount && memcmp(item->images.Ptr(), rec.images, rec.imageCount * sizeof(uint32_t)) != 0)
            return false;
    }
    if (mask & CtlListItem::FIELD_DATA) {
        if (rec.dataBytes > item->data.Count() || (rec.dataBytes && !rec.data))
            return false;
        if (rec.dataBytes && memcmp(item->data.Ptr(), rec.data, rec.dataBytes) != 0)
            return false;
    }
    if ((mask & CtlListItem::FIELD_USER) && item->userValue != rec.userValue)
        return false;
    if ((mask & CtlListItem::FIELD_COLORS) && (item->color1 != rec.color1 || item->color2 != rec.color2))
        return false;
    return true;
}

void Find(ListState* s, CtlListItem* rec) {
    if (!rec) {
        Fail("msg");
        return;
    }
    unsigned column = ColumnOf(s, rec->column);
    // Set before the search so that both a bad column and an unsuccessful search leave NONE as the
    // answer. The loop starts after the header, which is therefore never returned.
    rec->index = NONE;
    if (column >= Columns(s)) {
        Fail("column < m_widths.Count()");
        return;
    }
    for (unsigned row = HeaderRows(s); row < Count(s); ++row) {
        ListItem* item = ItemAt(s, row, column);
        if (item && Matches(item, *rec)) {
            rec->index = row;
            return;
        }
    }
}

void Read(ListState* s, CtlListItem* rec) {
    if (!rec) {
        Fail("msg");
        return;
    }
    // When nothing is selected this stays NONE, ItemAt finds no item and the caller gets NONE back
    // in index.
    unsigned row = rec->index == NONE ? s->selection : rec->index;
    unsigned column = ColumnOf(s, rec->column);
    if (column >= Columns(s)) {
        Fail("colIndex < m_widths.Count()");
        return;
    }
    ListItem* item = ItemAt(s, row, column);
    if (!item) {
        rec->index = NONE;
        return;
    }
    rec->index = row;
    unsigned mask = rec->fieldMask;
    // textChars counts the terminator too. A buffer of 4 receives "Swo" from "Sword" plus the
    // closing zero. The test for a nonzero size also keeps textChars - 1 from wrapping.
    if ((mask & CtlListItem::FIELD_TEXT) && rec->text && rec->textChars) {
        const wchar_t* display = item->text.Display();
        if (!display)
            display = L"";
        size_t n = wcslen(display);
        if (n > rec->textChars - 1)
            n = rec->textChars - 1;
        memcpy(rec->text, display, n * sizeof(wchar_t));
        rec->text[n] = 0;
    }
    if (mask & CtlListItem::FIELD_FLAGS)
        rec->flags = item->flags;
    if (mask & CtlListItem::FIELD_IMAGES) {
        // The count is cut to what the item has even when no buffer is given, so a caller can pass
        // a large count and a null pointer to learn the size. The data bytes work the same way.
        if (rec->imageCount > item->images.Count())
            rec->imageCount = item->images.Count();
        if (rec->images && rec->imageCount)
            memcpy(rec->images, item->images.Ptr(), rec->imageCount * sizeof(uint32_t));
    }
    if (mask & CtlListItem::FIELD_DATA) {
        if (rec->dataBytes > item->data.Count())
            rec->dataBytes = item->data.Count();
        if (rec->data && rec->dataBytes)
            memcpy(rec->data, item->data.Ptr(), rec->dataBytes);
    }
    if (mask & CtlListItem::FIELD_USER)
        rec->userValue = item->userValue;
    if (mask & CtlListItem::FIELD_COLORS) {
        rec->color1 = item->color1;
        rec->color2 = item->color2;
    }
}

void Change(ListState* s, const CtlListItem* rec) {
    if (!rec) {
        Fail("msg");
        return;
    }
    unsigned column = ColumnOf(s, rec->column);
    // Unlike Read, this does not take NONE as the selected row; NONE is out of range and fails.
    if (rec->index >= Count(s)) {
        Fail("rowIndex < m_rowArray.Count()");
        return;
    }
    if (column >= Columns(s)) {
        Fail("colIndex < m_widths.Count()");
        return;
    }
    ListItem* item = ItemAt(s, rec->index, column);
    if (!item)
        return;
    unsigned mask = rec->fieldMask;
    // Both size checks come before the first write, so a refused change leaves the item untouched.
    // The arrays are not resized: a shorter record overwrites the front and keeps the rest.
    if ((mask & CtlListItem::FIELD_IMAGES) && (rec->imageCount > item->images.Count() || (rec->imageCount && !rec->images))) {
        Fail("msg.imageCount <= ptr->imageCount");
        return;
    }
    if ((mask & CtlListItem::FIELD_DATA) && (rec->dataBytes > item->data.Count() || (rec->dataBytes && !rec->data))) {
        Fail("msg.dataBytes <= ptr->dataBytes");
        return;
    }
    item->fieldMask = mask;
    if (mask & CtlListItem::FIELD_FLAGS)
        item->flags = rec->flags;
    if ((mask & CtlListItem::FIELD_IMAGES) && rec->imageCount)
        memcpy(item->images.Ptr(), rec->images, rec->imageCount * sizeof(uint32_t));
    if ((mask & CtlListItem::FIELD_DATA) && rec->dataBytes)
        memcpy(item->data.Ptr(), rec->data, rec->dataBytes);
    if (mask & CtlListItem::FIELD_USER)
        item->userValue = rec->userValue;
    if (mask & CtlListItem::FIELD_COLORS) {
        item->color1 = rec->color1;
        item->color2 = rec->color2;
    }
    if ((mask & CtlListItem::FIELD_TEXT) && rec->text) {
        // If no decoding is needed, the id is cleared so that an answer still under way for the
        // old text finds no item. TextArrived ignores slot 0, so 0 matches nothing.
        if (item->text.SetCoded(rec->text))
            StartDecode(s, item);
        else
            item->decodeId = 0;
    }
    // Any change may alter the item's size, so it is marked for measuring again before the layout
    // runs.
    item->state &= ~ITEM_MEASURED;
    s->visibleCount = 0;
    Relayout(s);
}

void Forget(ListState* s, const CtlListField* field) {
    if (!field) {
        Fail("msg");
        return;
    }
    // NONE is kept apart because ColumnOf would turn it into column 0 in a list with one column.
    unsigned column = field->column == NONE ? NONE : ColumnOf(s, field->column);
    if (field->row != NONE && field->row >= Count(s)) {
        Fail("field.row < m_rowArray.Count()");
        return;
    }
    if (column != NONE && column >= Columns(s)) {
        Fail("field.column < m_widths.Count()");
        return;
    }
    if (field->row == NONE) {
        for (unsigned row = 0; row < Count(s); ++row)
            ForgetRow(s, row, column);
    } else {
        ForgetRow(s, field->row, column);
    }
    s->visibleCount = 0;
    Redraw(s);
}

void Activate(ListState* s, const CtlListActivate* msg, unsigned notifyId) {
    if (!msg) {
        Fail("msg");
        return;
    }
    // The row is passed on without a range check, so the notification carries NONE if nothing is
    // selected.
    unsigned row = msg->row == NONE ? s->selection : msg->row;
    FramePointF p = ToParent(s, msg->x, msg->y);
    // The record lives on the stack; a receiver must copy what it wants to keep.
    CtlListClickNotify n = {row, msg->unused, p.x, p.y};
    FrameNotify(s->frameId, notifyId, reinterpret_cast<uintptr_t>(&n), 0);
}

void TextArrived(ListState* s, const FrameDecodedText* decoded) {
    // Slot 0 is refused because items without a pending decode carry id 0 and would otherwise
    // match.
    if (!decoded || !decoded->text || !decoded->slot)
        return;
    for (unsigned row = 0; row < Count(s); ++row) {
        ListRow* r = s->rows[row];
        for (ListItem* item : *r) {
            if (item->decodeId != decoded->slot)
                continue;
            // A second answer for the same id replaces the first.
            if (!item->text.Arrived(decoded->text))
                return;
            // The new text may have another size, so the old measurement cannot stay. The search
            // ends at the first item with this id.
            item->state &= ~ITEM_MEASURED;
            s->visibleCount = 0;
            Relayout(s);
            return;
        }
    }
}

// Goes over all rows, the header included, and starts a decode just for the items whose text asks
// for one.
void DecodeAll(ListState* s) {
    for (unsigned row = 0; row < Count(s); ++row)
        for (ListItem* item : *s->rows[row])
            if (item->text.Recode())
                StartDecode(s, item);
}


}  // namespace CtlListImpl
