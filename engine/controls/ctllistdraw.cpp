// List control: items, measuring, scrolling, the rectangle, drawing and
// hit testing.
//
// Sizes are cached per item (the measured bit) and rows take the height of
// their tallest item.  The visible count and the items' places follow from
// the first row and the usable height; they are counted again after
// anything that changes them (visibleCount 0).  Drawing rebuilds the
// content layers the frame system asks for from the items' places.
#include <string.h>

#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctllistint.h"
#include "engine/controls/ctlscroll.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/gr/grbuild.h"

namespace CtlListImpl {

// ---- items ----

void StartDecode(ListState* s, ListItem* item) {
    // An item without a coded text returns here before a decode id is drawn, so it uses up none of
    // the shared counter.
    if (!item->text.HasCoded())
        return;
    // The id goes into the item before the request is made. A cached answer can arrive while
    // FrameDecodeText is still running, and it could not be matched to the item if the id were
    // stored afterwards.
    item->decodeId = CtlListNextDecodeId();
    FrameDecodeText(s->frameId, item->text.Coded(), item->decodeId);
}

// Builds a heap item from a caller's record. A field is read only when its mask bit is set;
// otherwise the item keeps its default. The whole mask is kept as well, because DrawItem later
// tests FIELD_COLORS in it. The item is released with delete in FreeRow.
ListItem* NewItem(const CtlListItem& rec) {
    ListItem* item = new ListItem();
    item->fieldMask = rec.fieldMask;
    uint32_t imageCount = (rec.fieldMask & CtlListItem::FIELD_IMAGES) ? rec.imageCount : 0;
    // A count without a pointer is reported and then treated as zero, so the item is still
    // created, only without images. The data block below follows the same rule.
    if (imageCount && !rec.images) {
        Fail("!imageCount || images");
        imageCount = 0;
    }
    uint32_t dataBytes = (rec.fieldMask & CtlListItem::FIELD_DATA) ? rec.dataBytes : 0;
    if (dataBytes && !rec.data) {
        Fail("!dataBytes || data");
        dataBytes = 0;
    }
    if (imageCount)
        item->images.Set(rec.images, imageCount);
    if (dataBytes)
        item->data.Set(static_cast<const uint8_t*>(rec.data), dataBytes);
    if (rec.fieldMask & CtlListItem::FIELD_FLAGS)
        item->flags = rec.flags;
    if (rec.fieldMask & CtlListItem::FIELD_USER)
        item->userValue = rec.userValue;
    if (rec.fieldMask & CtlListItem::FIELD_COLORS) {
        item->color1 = rec.color1;
        item->color2 = rec.color2;
    }
    // Decoding starts once the item is in its row: an answer from the
    // cache comes back at once and must find it.
    if ((rec.fieldMask & CtlListItem::FIELD_TEXT) && rec.text)
        item->text.SetCoded(rec.text);
    return item;
}

// Frees the items and then the row itself. It neither takes the pointer out of the list's rows nor
// sends a notification; both are left to the caller.
void FreeRow(ListRow* row) {
    for (ListItem* item : *row)
        delete item;
    delete row;
}

// ---- measuring ----

FrameSizeF MeasureItem(ListState* s, unsigned row, unsigned column, ListItem* item, float availW, float availH) {
    // With owner draw the parent supplies the size. It is preset to zero, so a parent that writes
    // nothing gets an item of no width and no height.
    if (s->owner) {
        float size[2] = {0, 0};
        CtlListMeasureNotify n = {row, column, availW, availH, size};
        FrameNotify(s->frameId, CTL_LIST_NOTIFY_MEASURE_ITEM, reinterpret_cast<uintptr_t>(&n), 0);
        return FrameSizeF{size[0], size[1]};
    }
    const wchar_t* display = item->text.Display();
    // Without a display text the item gets a token height of 3, room for the thin bar that
    // DrawPendingBar draws. The measured bit has to be cleared once the text arrives, or the row
    // keeps this height.
    if (!display)
        return FrameSizeF{0, 3};
    float font = FrameGetFontHeight(s->frameId);
    // Each image cell is a square of the font height, placed before the text. With a font height
    // of 12 and three images the indent is 36, which leaves 164 of a 200 wide column for wrapping.
    // DrawItem uses the same indent, so the two must change together.
    float indent = font * (float)item->images.Count();
    FrameRectF rect = {0, 0, availW - indent > 0 ? availW - indent : 0, availH};
    unsigned flags = (item->flags & CTL_LIST_ITEM_SINGLE_LINE) ? (unsigned)FRAME_TEXT_SINGLE_LINE : 0u;
    FrameSizeF size = {0, 0};
    if (*display)
        FrameMeasureText(s->frameId, display, ~0u, &rect, flags, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr, &size.w,
                         &size.h);
    size.w += indent;
    // A blank or very low text still takes one full line, which also leaves room for the image
    // cells.
    if (size.h < font)
        size.h = font;
    return size;
}

// Measures the row's unmeasured items; the row takes its tallest height.
static void MeasureRow(ListState* s, unsigned row, const CtlListMetrics& m) {
    ListRow* r = s->rows[row];
    float height = 0;
    for (unsigned c = 0; c < r->Count(); ++c) {
        ListItem* item = (*r)[c];
        if (!(item->state & ITEM_MEASURED)) {
            FrameSizeF size = MeasureItem(s, row, c, item, s->widths[c] * s->dims.w, s->dims.h);
            if (!FrameIsValid(s->frameId))
                return;
            item->w = size.w;
            item->h = size.h;
            item->state |= ITEM_MEASURED;
        }
        if (item->h > height)
            height = item->h;
    }
    // From here on h holds the row's height, not the item's own, so that drawing and hit testing
    // work with one box height across the row.
    for (ListItem* item : *r) {
        item->h = height;
        // The step adds the spacing below the row, which HitTest uses to give that gap to the row
        // above it. Row 0 goes without it: a height of 20 with a spacing of 4 gives a step of 24,
        // but 20 for row 0.
        item->rowStep = row == 0 ? height : height + m.rowSpacing;
    }
}

// Measures on demand, so repeated calls cost little while the measured bits stand. After
// MeasureRow the items of a row share one height, so the first one speaks for all; a row without
// items has height 0.
float RowHeight(ListState* s, unsigned row, const CtlListMetrics& m) {
    MeasureRow(s, row, m);
    ListRow* r = s->rows[row];
    return r->Count() ? (*r)[0]->h : 0.0f;
}

// Only clears the measured bits of one column, or of the whole row with NONE. The visible count
// and the page size are not touched here, so a caller has to have them counted again.
void ForgetRow(ListState* s, unsigned row, unsigned column) {
    ListRow* r = s->rows[row];
    for (unsigned c = 0; c < r->Count(); ++c)
        if (column == NONE || c == column)
            (*r)[c]->state &= ~ITEM_MEASURED;
}

void ForgetAll(ListState* s) {
    for (unsigned row = 0; row < Count(s); ++row)
        ForgetRow(s, row, NONE);
}

// ---- scrolling ----

static unsigned MaxFirstRow(const ListState* s) {
    // firstRow counts scrollable rows, without the header. With 31 rows including a header and a
    // page of 10, the last allowed value is 31 - 10 - 1 = 20. The signed arithmetic lets a short
    // list go below zero and end up as 0.
    long long most = (long long)Count(s) - (long long)s->pageSize - (long long)HeaderRows(s);
    return most > 0 ? (unsigned)most : 0u;
}

unsigned ScrollBar(const ListState* s) {
    return FrameGetChild(s->frameId, CTL_LIST_CHILD_SCROLL);
}

void SendScrollPos(ListState* s) {
    unsigned bar = ScrollBar(s);
    if (!bar)
        return;
    long long pos = s->firstRow;
    // Laid out from the bottom, the list runs against the bar, so the position is mirrored. With
    // 30 rows and a page of 10, first row 0 is sent as 20 and first row 5 as 15.
    if (s->bottom) {
        pos = (long long)Count(s) - (long long)s->pageSize - (long long)s->firstRow;
        if (pos < 0)
            pos = 0;
    }
    FrameSendMessage(bar, CTL_SCROLL_MSG_SET_POS, (uintptr_t)(intptr_t)pos, 0);
}

void SendScrollRange(ListState* s, unsigned rowsBefore) {
    unsigned bar = ScrollBar(s);
    if (!bar)
        return;
    // The upper end is inclusive and leaves out the header, which does not scroll. A value of 30
    // with a header gives 0 to 29, which ApplySize reads as 30 rows.
    CtlScrollRange range = {0, (int32_t)rowsBefore};
    if (s->header && rowsBefore)
        --range.max;
    FrameSendMessage(bar, CTL_SCROLL_MSG_SET_RANGE, reinterpret_cast<uintptr_t>(&range), 0);
}

// Takes a signed row so that callers may step past either end: with a limit of 20, a request for
// 25 becomes 20 and one for -3 becomes 0.
void SetFirstRow(ListState* s, long long row) {
    long long most = MaxFirstRow(s);
    if (row > most)
        row = most;
    if (row < 0)
        row = 0;
    if ((unsigned)row != s->firstRow) {
        s->firstRow = (unsigned)row;
        s->visibleCount = 0;
        Redraw(s);
    }
    // Sent even when the row did not change, because the mirrored position also depends on the row
    // count and the page size.
    SendScrollPos(s);
}

// How many rows fit at the end of the list (the header's height first).
void UpdatePageSize(ListState* s) {
    // Counts upward from the last row, because rows differ in height and the page size decides how
    // far SetFirstRow may scroll. With a usable height of 100, a header of 20, rows of 20 and a
    // spacing of 2, the sum runs 20, 42, 64, 86 and the next row would make 108, so three rows fit
    // if the slack is below 8.
    CtlListMetrics m = Metrics(s);
    unsigned count = Count(s);
    unsigned first = HeaderRows(s);
    float used = 0;
    unsigned fit = 0;
    if (s->header && count)
        used = RowHeight(s, 0, m);
    for (unsigned row = count; row-- > first;) {
        float h = RowHeight(s, row, m) + (used > 0 ? m.rowSpacing : 0.0f);
        if (used + h > s->dims.h + PAGE_SLACK)
            break;
        used += h;
        ++fit;
    }
    // A row taller than the page still counts as one. A page of 0 would let the first row move
    // past the last row.
    if (fit < 1)
        fit = 1;
    if (fit != s->pageSize) {
        s->pageSize = fit;
        if (unsigned bar = ScrollBar(s))
            FrameSendMessage(bar, CTL_SCROLL_MSG_SET_SIZE, fit, 0);
    }
}

// Counts the rows shown from the first row, the header included.
unsigned VisibleCount(ListState* s) {
    // Zero means not yet counted. Whatever changes sizes, rows or the first row must reset it, or
    // the old count is returned.
    if (s->visibleCount)
        return s->visibleCount;
    CtlListMetrics m = Metrics(s);
    float limit = s->dims.h + FIT_SLACK;
    float used = 0;
    unsigned visible = 0;
    if (s->header && Count(s)) {
        used = RowHeight(s, 0, m);
        if (used > limit)
            return 0;
        visible = 1;
    }
    for (unsigned row = HeaderRows(s) + s->firstRow; row < Count(s); ++row) {
        float h = RowHeight(s, row, m) + (visible ? m.rowSpacing : 0.0f);
        // A row that fits only in part is not counted, and so is neither placed, drawn nor hit.
        if (used + h > limit)
            break;
        used += h;
        ++visible;
    }
    s->visibleCount = visible;
    return visible;
}

// Places the visible rows' items: x from the left border per column, rows
// from the top (from the bottom with ORIGIN_BOTTOM).
static void PlaceVisible(ListState* s, const CtlListMetrics& m) {
    unsigned visible = VisibleCount(s);
    float left = m.leftBorder + ((FrameTestStyles(s->frameId, CTL_LIST_STYLE_SCROLLBAR_LEFT)) ? s->scrollReserve : 0);
    // y grows upward and item->y is the lower edge of the row. With a height of 200, a top border
    // of 5, rows of 20 and a spacing of 2, the first row lies at 175 and the second at 153.
    float top = s->size.h - m.topBorder;
    float bottom = m.bottomBorder;
    unsigned placed = 0;
    auto place = [&](unsigned row) {
        float h = RowHeight(s, row, m);
        float gap = placed ? m.rowSpacing : 0.0f;
        float y0;
        if (s->bottom) {
            y0 = bottom + gap;
            bottom = y0 + h;
        } else {
            y0 = top - gap - h;
            top = y0;
        }
        float x = left;
        ListRow* r = s->rows[row];
        for (unsigned c = 0; c < r->Count(); ++c) {
            ListItem* item = (*r)[c];
            item->x = x;
            item->y = y0;
            x += m.columnSpacing + s->widths[c] * s->dims.w;
        }
        ++placed;
    };
    unsigned row = 0;
    if (s->header && visible) {
        place(0);
        row = 1;
    }
    // The header has already taken one of the visible places, so row starts at 1 here and the loop
    // fills only what remains.
    for (unsigned r = HeaderRows(s) + s->firstRow; row < visible && r < Count(s); ++r, ++row)
        place(r);
}

// Is the row among the rows the last count showed?
bool RowVisible(ListState* s, unsigned row) {
    unsigned visible = VisibleCount(s);
    if (s->header && row == 0)
        return visible > 0;
    // With a header, firstRow 5 and a visible count of 4, the rows on view are the header and rows
    // 6 to 8.
    unsigned first = HeaderRows(s) + s->firstRow;
    return row >= first && row < first + (visible - (s->header && visible ? 1 : 0));
}

// ---- the rectangle ----

void ApplySize(ListState* s, float width, float height) {
    unsigned frameId = s->frameId;
    s->size = FrameSizeF{width, height};
    CtlListMetrics m = Metrics(s);
    FrameSizeF before = s->dims;
    float font = FrameGetFontHeight(frameId);
    // One column spacing is taken off per column, the last one included. A width of 320 with
    // borders of 5 and 5 and two columns spaced by 5 leaves 300, so a fraction of 0.25 is 75 wide.
    s->dims.w = width - (m.leftBorder + m.rightBorder + m.columnSpacing * (float)Columns(s));
    s->dims.h = height - (m.topBorder + m.bottomBorder);
    if (s->dims.w < 0)
        s->dims.w = 0;
    if (s->dims.h < 0)
        s->dims.h = 0;
    if (s->dims.w != before.w || s->dims.h != before.h)
        ForgetAll(s);
    // This first pass measures without the scroll bar's width, since the page size is needed to
    // decide whether the bar shows at all.
    UpdatePageSize(s);
    unsigned bar = ScrollBar(s);
    bool show = FrameTestStyles(frameId, CTL_LIST_STYLE_SHOW_SCROLLBAR) != 0;
    if (bar && !show) {
        CtlScrollRange range = {0, 0};
        CtlScrollGetRange(bar, &range);
        // The range is inclusive, hence the 1. With a page of 10, a range of 0 to 9 fits and hides
        // the bar, while 0 to 10 shows it. The range comes from the bar itself, so it has to be up
        // to date before this call.
        show = (long long)s->pageSize < (long long)range.max - range.min + 1;
    }
    s->scrollReserve = 0;
    if (bar) {
        FrameShow(bar, show);
        if (show) {
            s->scrollReserve = FrameGetSize(bar).w + font / 4.0f;
            s->dims.w -= s->scrollReserve;
            if (s->dims.w < 0)
                s->dims.w = 0;
            // The narrower columns can wrap texts onto more lines, so the sizes from the first
            // pass no longer hold and the page is counted again.
            ForgetAll(s);
            UpdatePageSize(s);
        }
    }
    // Reset here because SetFirstRow resets it only when the row changes. Passing the current row
    // limits it to the new page size and sends the position to the bar.
    s->visibleCount = 0;
    SetFirstRow(s, s->firstRow);
    Redraw(s);
}

// ---- drawing ----

static void DrawPendingBar(ListState* s, ListItem* item, float width) {
    if (width <= 0)
        return;
    FrameRectF rect = {item->x, item->y, item->x + width, item->y + 1.0f};
    uint32_t color = PENDING_BAR_COLOR;
    HGrMaterial material = GrMaterialCreateSolidEx(&color, 0x3E0, 0);
    if (!material) {
        LogMsg(LOG_SEVERITY_WARNING, "List %u: cannot create the pending-text material", s->frameId);
        return;
    }
    FramePointF texSize = {1.0f, 1.0f}, texPos = {0.0f, 0.0f};
    FrameSetContentModel(s->frameId, &rect, material, &texSize, &texPos, LAYER_ITEMS, nullptr);
    HandleClose(material);
}

static void DrawItem(ListState* s, unsigned row, unsigned column, ListItem* item, bool selectedRow) {
    unsigned frameId = s->frameId;
    float width = s->widths[column] * s->dims.w;
    FrameRectF rect = {item->x, item->y, item->x + width, item->y + item->h};
    if (s->owner) {
        TArray<HGrModel> models(ITEM_CHUNK);
        CtlListDrawNotify n = {row, column, rect, width, s->dims.h, &models};
        // The handler may destroy the list, so from here on this branch uses only locals, frameId
        // among them.
        FrameNotify(frameId, CTL_LIST_NOTIFY_DRAW_ITEM, reinterpret_cast<uintptr_t>(&n), 0);
        if (FrameIsValid(frameId) && models.Count())
            FrameSetContentModels(frameId, models.Count(), models.Ptr(), LAYER_ITEMS);
        // The handles the parent put into the array are closed here in every case, even when the
        // frame is gone and the models were not used.
        for (HGrModel model : models)
            HandleClose(model);
        return;
    }
    const wchar_t* display = item->text.Display();
    if (!display) {
        DrawPendingBar(s, item, width);
        return;
    }
    float font = FrameGetFontHeight(frameId);
    if (s->imageList) {
        for (unsigned i = 0; i < item->images.Count(); ++i) {
            // Cells run from the left along the top edge of the row. With x0 10, y1 100 and a font
            // height of 12, the second cell covers x 22 to 34 and y 88 to 100.
            FrameRectF cell = {rect.x0 + font * (float)i, rect.y1 - font, rect.x0 + font * (float)(i + 1), rect.y1};
            FrameAddContentModel(frameId, &cell, s->imageList, item->images[i], LAYER_ITEMS, nullptr);
        }
    }
    if (!*display)
        return;
    // The text starts after the images even when no image list is set, matching the width it was
    // measured with.
    FrameRectF textRect = {rect.x0 + font * (float)item->images.Count(), rect.y0, rect.x1, rect.y1};
    // In a column narrower than its images the text rectangle shrinks to zero width instead of
    // turning inside out.
    if (textRect.x0 > textRect.x1)
        textRect.x0 = textRect.x1;
    unsigned flags = (item->flags & CTL_LIST_ITEM_SINGLE_LINE) ? (unsigned)FRAME_TEXT_SINGLE_LINE : 0u;
    if (item->fieldMask & CtlListItem::FIELD_COLORS) {
        // Own colours: the first for the row's normal look, the second
        // while it is selected.
        FrameSetText(frameId, display, ~0u, &textRect, flags, FRAME_TEXT_STYLE_DEFAULT, 0,
                     selectedRow ? item->color2 : item->color1, nullptr, nullptr, LAYER_ITEMS);
        return;
    }
    FrameTextSetRecord rec = {display, ~0u, &textRect, flags, 0, 0, nullptr, nullptr};
    // The list sends the text to itself, so a derived class can change each look. The disabled
    // look wins over the selected one.
    unsigned msg = !Selectable(s, row) ? CTL_LIST_MSG_TEXT_DISABLED
                 : selectedRow         ? CTL_LIST_MSG_TEXT_SELECTED
                                       : CTL_LIST_MSG_TEXT;
    FrameSendMessage(frameId, msg, reinterpret_cast<uintptr_t>(&rec), 0);
}

void Draw(ListState* s, unsigned layerMask) {
    unsigned frameId = s->frameId;
    if (!Count(s) || !Columns(s))
        return;
    bool items = (layerMask & (1u << LAYER_ITEMS)) != 0;
    bool highlight = (layerMask & (1u << LAYER_SELECTION)) != 0;
    CtlListMetrics m = Metrics(s);
    // The items' places have to be set before anything is drawn, as DrawItem and the highlight
    // both read them.
    PlaceVisible(s, m);
    unsigned visible = VisibleCount(s);
    unsigned shown = 0;
    auto drawRow = [&](unsigned row) {
        bool selected = row == s->selection;
        ListRow* r = s->rows[row];
        for (unsigned c = 0; c < r->Count() && FrameIsValid(frameId); ++c)
            DrawItem(s, row, c, (*r)[c], selected);
        ++shown;
    };
    if (items) {
        if (s->header && visible)
            drawRow(0);
        for (unsigned row = HeaderRows(s) + s->firstRow; shown < visible && row < Count(s); ++row)
            drawRow(row);
    }
    if (!FrameIsValid(frameId))
        return;
    // Only visible rows were just placed; a selection scrolled out of view still holds old
    // coordinates, so it gets no highlight.
    if (highlight && s->selection != NONE && RowVisible(s, s->selection)) {
        ListItem* first = ItemAt(s, s->selection, 0);
        // The highlight covers the gaps between columns but not the one after the last: 300 with
        // three columns spaced by 5 gives 310.
        float width = s->dims.w + m.columnSpacing * (float)(Columns(s) - 1);
        FrameRectF rect = {first->x, first->y, first->x + width, first->y + first->h};
        FrameDrawElement(frameId, CTL_LIST_ELEMENT_SELECTION, 0, &rect, LAYER_SELECTION, nullptr);
    }
}

// ---- hit testing ----

// The item under a point of the list's client area: the header first, then
// the visible rows.  Each item's box is its column's width wide and one
// row step high, down from the top of its row.
bool HitTest(ListState* s, float x, float y, unsigned* rowOut, unsigned* columnOut) {
    *rowOut = NONE;
    *columnOut = NONE;
    if (!Count(s) || !Columns(s))
        return false;
    CtlListMetrics m = Metrics(s);
    // Places the rows anew, since scrolling or a size change may have come after the last drawing.
    PlaceVisible(s, m);
    unsigned visible = VisibleCount(s);
    auto test = [&](unsigned row) {
        ListRow* r = s->rows[row];
        for (unsigned c = 0; c < r->Count(); ++c) {
            ListItem* item = (*r)[c];
            float w = s->widths[c] * s->dims.w;
            float top = item->y + item->h;
            // The left and top edges belong to the box, the right and bottom ones do not, so
            // neighbouring boxes never share a point. A row at y 153 with height 20 and step 22
            // takes points above 151 up to 173. The spacing between columns belongs to no item.
            if (x >= item->x && x < item->x + w && y <= top && y > top - item->rowStep - (row == 0 ? 0 : 0)) {
                *rowOut = row;
                *columnOut = c;
                return true;
            }
        }
        return false;
    };
    unsigned seen = 0;
    if (s->header && visible) {
        if (test(0))
            return true;
        ++seen;
    }
    for (unsigned row = HeaderRows(s) + s->firstRow; seen < visible && row < Count(s); ++row, ++seen)
        if (test(row))
            return true;
    return false;
}

// Notifications give their points in the parent's coordinates. Without a parent the point comes
// back unchanged.
FramePointF ToParent(ListState* s, float x, float y) {
    FramePointF in = {x, y}, out = {x, y};
    unsigned parent = FrameGetParentId(s->frameId);
    if (parent)
        FrameMapPoint(&out, s->frameId, &in, parent);
    return out;
}


}  // namespace CtlListImpl
