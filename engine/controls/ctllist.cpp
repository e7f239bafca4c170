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
#include "engine/controls/ctllist.h"

#include <float.h>
#include <string.h>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlscroll.h"
#include "engine/controls/ctltextstore.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/frame/frametext.h"
#include "engine/gr/grbuild.h"

static uint32_t s_decodeId;

uint32_t CtlListNextDecodeId() {
    // 0 is never handed out: it is the slot of plain frame decodes.
    if (++s_decodeId == 0)
        ++s_decodeId;
    return s_decodeId;
}

namespace {

enum : unsigned {
    ROW_CHUNK = 16,
    ITEM_CHUNK = 64,
    WIDTH_CHUNK = 64,
    NONE = 0xFFFFFFFFu,
    ITEM_MEASURED = 0x2,
    LAYER_SELECTION = 4,
    LAYER_ITEMS = FRAME_TEXT_LAYER,
    KEY_DOWN = 28,
    KEY_LEFT = 29,
    KEY_RIGHT = 30,
    KEY_UP = 31,
    BUTTON_LEFT = 0,
    BUTTON_RIGHT = 1,
    MOUSE_FLAGS = 36,
};

const float FIT_SLACK = 0.25f;
const float PAGE_SLACK = 0.00001f;
const uint32_t PENDING_BAR_COLOR = 0xFF000000u;

struct ListItem {
    float x, y, w, h;           // origin and size; h is the row height
    float rowStep;              // row height plus the row spacing (row 0: the height)
    unsigned state;
    uint32_t flags;
    uint32_t userValue;
    uint32_t color1, color2;
    uint32_t fieldMask;
    uint32_t decodeId;
    CCtlTextStore text;
    TArray<uint32_t> images;
    TArray<uint8_t> data;
};

typedef TArray<ListItem*> ListRow;

struct ListState {
    unsigned frameId = 0;
    FrameSizeF size = {0, 0};
    FrameSizeF dims = {0, 0};       // usable width and height
    HFrameImageList imageList = nullptr;
    unsigned pageSize = 1;
    unsigned firstRow = 0;          // rows after the header
    TArray<ListRow*> rows{ROW_CHUNK};
    float scrollReserve = 0;
    unsigned selection = NONE;
    unsigned hoverColumn = NONE, hoverRow = NONE;
    unsigned visibleCount = 0;      // header included; 0 = count again
    TArray<float> widths{WIDTH_CHUNK};
    bool owner = false;
    bool header = false;
    bool bottom = false;
};

bool Fail(const char* what) {
    AssertFail(what, __FILE__, __LINE__);
    return false;
}

ListState* State(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<ListState*>(*hdr->param) : nullptr;
}

CtlListMetrics Metrics(ListState* s) {
    CtlListMetrics m = {};
    FrameSendMessage(s->frameId, CTL_LIST_MSG_METRICS, 0, reinterpret_cast<uintptr_t>(&m));
    return m;
}

unsigned Count(const ListState* s) {
    return s->rows.Count();
}

unsigned Columns(const ListState* s) {
    return s->widths.Count();
}

unsigned HeaderRows(const ListState* s) {
    return s->header ? 1u : 0u;
}

bool IsItem(const ListState* s, unsigned row) {
    return row < Count(s);
}

ListItem* ItemAt(ListState* s, unsigned row, unsigned column) {
    if (row >= Count(s) || column >= s->rows[row]->Count())
        return nullptr;
    return (*s->rows[row])[column];
}

bool Selectable(ListState* s, unsigned row) {
    ListItem* first = ItemAt(s, row, 0);
    return first && !(first->flags & CTL_LIST_ITEM_DISABLED);
}

// For every message the column is taken as 0 when the list has one column.
unsigned ColumnOf(const ListState* s, unsigned column) {
    return Columns(s) == 1 ? 0 : column;
}

void Redraw(ListState* s) {
    FrameInvalidate(s->frameId);
}

void Relayout(ListState* s) {
    FrameRelayout(s->frameId);
    FrameInvalidateRect(s->frameId);
    FrameInvalidate(s->frameId);
}

// ---- items ----

void StartDecode(ListState* s, ListItem* item) {
    if (!item->text.HasCoded())
        return;
    item->decodeId = CtlListNextDecodeId();
    FrameDecodeText(s->frameId, item->text.Coded(), item->decodeId);
}

ListItem* NewItem(const CtlListItem& rec) {
    ListItem* item = new ListItem();
    item->fieldMask = rec.fieldMask;
    uint32_t imageCount = (rec.fieldMask & CtlListItem::FIELD_IMAGES) ? rec.imageCount : 0;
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

void FreeRow(ListRow* row) {
    for (ListItem* item : *row)
        delete item;
    delete row;
}

// ---- measuring ----

FrameSizeF MeasureItem(ListState* s, unsigned row, unsigned column, ListItem* item, float availW, float availH) {
    if (s->owner) {
        float size[2] = {0, 0};
        CtlListMeasureNotify n = {row, column, availW, availH, size};
        FrameNotify(s->frameId, CTL_LIST_NOTIFY_MEASURE_ITEM, reinterpret_cast<uintptr_t>(&n), 0);
        return FrameSizeF{size[0], size[1]};
    }
    const wchar_t* display = item->text.Display();
    if (!display)
        return FrameSizeF{0, 3};
    float font = FrameGetFontHeight(s->frameId);
    float indent = font * (float)item->images.Count();
    FrameRectF rect = {0, 0, availW - indent > 0 ? availW - indent : 0, availH};
    unsigned flags = (item->flags & CTL_LIST_ITEM_SINGLE_LINE) ? (unsigned)FRAME_TEXT_SINGLE_LINE : 0u;
    FrameSizeF size = {0, 0};
    if (*display)
        FrameMeasureText(s->frameId, display, ~0u, &rect, flags, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr, &size.w,
                         &size.h);
    size.w += indent;
    if (size.h < font)
        size.h = font;
    return size;
}

// Measures the row's unmeasured items; the row takes its tallest height.
void MeasureRow(ListState* s, unsigned row, const CtlListMetrics& m) {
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
    for (ListItem* item : *r) {
        item->h = height;
        item->rowStep = row == 0 ? height : height + m.rowSpacing;
    }
}

float RowHeight(ListState* s, unsigned row, const CtlListMetrics& m) {
    MeasureRow(s, row, m);
    ListRow* r = s->rows[row];
    return r->Count() ? (*r)[0]->h : 0.0f;
}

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

unsigned MaxFirstRow(const ListState* s) {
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
    CtlScrollRange range = {0, (int32_t)rowsBefore};
    if (s->header && rowsBefore)
        --range.max;
    FrameSendMessage(bar, CTL_SCROLL_MSG_SET_RANGE, reinterpret_cast<uintptr_t>(&range), 0);
}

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
    SendScrollPos(s);
}

// How many rows fit at the end of the list (the header's height first).
void UpdatePageSize(ListState* s) {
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
void PlaceVisible(ListState* s, const CtlListMetrics& m) {
    unsigned visible = VisibleCount(s);
    float left = m.leftBorder + ((FrameTestStyles(s->frameId, CTL_LIST_STYLE_SCROLLBAR_LEFT)) ? s->scrollReserve : 0);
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
    for (unsigned r = HeaderRows(s) + s->firstRow; row < visible && r < Count(s); ++r, ++row)
        place(r);
}

// Is the row among the rows the last count showed?
bool RowVisible(ListState* s, unsigned row) {
    unsigned visible = VisibleCount(s);
    if (s->header && row == 0)
        return visible > 0;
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
    s->dims.w = width - (m.leftBorder + m.rightBorder + m.columnSpacing * (float)Columns(s));
    s->dims.h = height - (m.topBorder + m.bottomBorder);
    if (s->dims.w < 0)
        s->dims.w = 0;
    if (s->dims.h < 0)
        s->dims.h = 0;
    if (s->dims.w != before.w || s->dims.h != before.h)
        ForgetAll(s);
    UpdatePageSize(s);
    unsigned bar = ScrollBar(s);
    bool show = FrameTestStyles(frameId, CTL_LIST_STYLE_SHOW_SCROLLBAR) != 0;
    if (bar && !show) {
        CtlScrollRange range = {0, 0};
        CtlScrollGetRange(bar, &range);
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
            ForgetAll(s);
            UpdatePageSize(s);
        }
    }
    s->visibleCount = 0;
    SetFirstRow(s, s->firstRow);
    Redraw(s);
}

// ---- drawing ----

void DrawPendingBar(ListState* s, ListItem* item, float width) {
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

void DrawItem(ListState* s, unsigned row, unsigned column, ListItem* item, bool selectedRow) {
    unsigned frameId = s->frameId;
    float width = s->widths[column] * s->dims.w;
    FrameRectF rect = {item->x, item->y, item->x + width, item->y + item->h};
    if (s->owner) {
        TArray<HGrModel> models(ITEM_CHUNK);
        CtlListDrawNotify n = {row, column, rect, width, s->dims.h, &models};
        FrameNotify(frameId, CTL_LIST_NOTIFY_DRAW_ITEM, reinterpret_cast<uintptr_t>(&n), 0);
        if (FrameIsValid(frameId) && models.Count())
            FrameSetContentModels(frameId, models.Count(), models.Ptr(), LAYER_ITEMS);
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
            FrameRectF cell = {rect.x0 + font * (float)i, rect.y1 - font, rect.x0 + font * (float)(i + 1), rect.y1};
            FrameAddContentModel(frameId, &cell, s->imageList, item->images[i], LAYER_ITEMS, nullptr);
        }
    }
    if (!*display)
        return;
    FrameRectF textRect = {rect.x0 + font * (float)item->images.Count(), rect.y0, rect.x1, rect.y1};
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
    if (highlight && s->selection != NONE && RowVisible(s, s->selection)) {
        ListItem* first = ItemAt(s, s->selection, 0);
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
    PlaceVisible(s, m);
    unsigned visible = VisibleCount(s);
    auto test = [&](unsigned row) {
        ListRow* r = s->rows[row];
        for (unsigned c = 0; c < r->Count(); ++c) {
            ListItem* item = (*r)[c];
            float w = s->widths[c] * s->dims.w;
            float top = item->y + item->h;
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

FramePointF ToParent(ListState* s, float x, float y) {
    FramePointF in = {x, y}, out = {x, y};
    unsigned parent = FrameGetParentId(s->frameId);
    if (parent)
        FrameMapPoint(&out, s->frameId, &in, parent);
    return out;
}

// ---- selection ----

// Selects a row (or -1); notify: the user or a key caused it, so
// notification 17 follows even when nothing changed.
void Select(ListState* s, unsigned row, bool notify) {
    if (FrameTestStyles(s->frameId, CTL_LIST_STYLE_NO_SELECTION))
        return;
    if (row != NONE && !IsItem(s, row)) {
        Fail("index == (unsigned)-1 || IsItem(index)");
        return;
    }
    if (row != s->selection) {
        if (row != NONE && !Selectable(s, row))
            row = NONE;
        s->selection = row;
        if (row != NONE) {
            unsigned first = HeaderRows(s) + s->firstRow;
            unsigned visible = VisibleCount(s);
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
    if (!recs) {
        Fail("msg");
        return;
    }
    unsigned before = Count(s);
    unsigned index = (recs[0].fieldMask & CtlListItem::FIELD_INDEX) ? recs[0].index : before;
    if (index > before)
        index = before;
    if (s->header && index == 0 && before)
        index = 1;      // the header stays first
    ListRow* row = new ListRow(ITEM_CHUNK);
    for (unsigned c = 0; c < Columns(s); ++c)
        row->Add(NewItem(recs[c]));
    ListRow** slot = s->rows.Grow(1);
    (void)slot;
    for (unsigned i = before; i > index; --i)
        s->rows[i] = s->rows[i - 1];
    s->rows[index] = row;
    if (s->selection != NONE && s->selection >= index)
        ++s->selection;
    for (ListItem* item : *row)
        StartDecode(s, item);
    if (!FrameIsValid(s->frameId))
        return;
    s->hoverColumn = s->hoverRow = NONE;
    s->visibleCount = 0;
    SendScrollRange(s, before);
    Relayout(s);
    if (s->bottom)
        SendScrollPos(s);
}

void FreeRowAt(ListState* s, unsigned row) {
    FrameNotify(s->frameId, CTL_LIST_NOTIFY_ROW_FREED, row, 0);
    FreeRow(s->rows[row]);
    s->rows.RemoveAt(row);
}

void Delete(ListState* s, unsigned row) {
    if (row == NONE)
        row = s->selection;
    if (s->header && row == CTL_LIST_INDEX_HEADER) {
        Fail("!FrameTestStyles(m_frame, CTL_LIST_STYLE_HEADER) || index != CTL_LIST_INDEX_HEADER");
        return;
    }
    if (!IsItem(s, row))
        return;
    FreeRowAt(s, row);
    if (!FrameIsValid(s->frameId))
        return;
    s->hoverColumn = s->hoverRow = NONE;
    s->visibleCount = 0;
    SetFirstRow(s, s->firstRow);
    if (s->selection != NONE && s->selection > row) {
        --s->selection;
    } else if (s->selection == row) {
        // The row now in its place (the one before it when the last row
        // went), then the rows before it, then the rows after it.
        s->selection = NONE;
        unsigned count = Count(s);
        unsigned start = row < count ? row : count ? count - 1 : NONE;
        unsigned found = NONE;
        if (start != NONE) {
            for (unsigned r = start + 1; r-- > 0;)
                if (Selectable(s, r)) {
                    found = r;
                    break;
                }
            for (unsigned r = start + 1; found == NONE && r < count; ++r)
                if (Selectable(s, r))
                    found = r;
        }
        s->selection = NONE;
        if (found != NONE)
            Select(s, found, false);
        FrameNotify(s->frameId, CTL_LIST_NOTIFY_SELECTED, s->selection, 0);
        if (!FrameIsValid(s->frameId))
            return;
    }
    s->visibleCount = 0;
    unsigned count = Count(s);
    SendScrollRange(s, count ? count - 1 : 0);
    Relayout(s);
}

void Clear(ListState* s) {
    unsigned keep = HeaderRows(s);
    while (Count(s) > keep) {
        FreeRowAt(s, Count(s) - 1);
        if (!FrameIsValid(s->frameId))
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
    ListRow* row = s->rows[src];
    if (src < dst) {
        for (unsigned i = src; i < dst; ++i)
            s->rows[i] = s->rows[i + 1];
    } else {
        for (unsigned i = src; i > dst; --i)
            s->rows[i] = s->rows[i - 1];
    }
    s->rows[dst] = row;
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

bool Matches(const ListItem* item, const CtlListItem& rec) {
    unsigned mask = rec.fieldMask;
    if (mask & CtlListItem::FIELD_TEXT) {
        if (!item->text.Display() || !item->text.Coded() || !rec.text || wcscmp(item->text.Coded(), rec.text) != 0)
            return false;
    }
    if ((mask & CtlListItem::FIELD_FLAGS) && item->flags != rec.flags)
        return false;
    if (mask & CtlListItem::FIELD_IMAGES) {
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
        if (item->text.SetCoded(rec->text))
            StartDecode(s, item);
        else
            item->decodeId = 0;
    }
    item->state &= ~ITEM_MEASURED;
    s->visibleCount = 0;
    Relayout(s);
}

void Forget(ListState* s, const CtlListField* field) {
    if (!field) {
        Fail("msg");
        return;
    }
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
    unsigned row = msg->row == NONE ? s->selection : msg->row;
    FramePointF p = ToParent(s, msg->x, msg->y);
    CtlListClickNotify n = {row, msg->unused, p.x, p.y};
    FrameNotify(s->frameId, notifyId, reinterpret_cast<uintptr_t>(&n), 0);
}

void TextArrived(ListState* s, const FrameDecodedText* decoded) {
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
            item->state &= ~ITEM_MEASURED;
            s->visibleCount = 0;
            Relayout(s);
            return;
        }
    }
}

void DecodeAll(ListState* s) {
    for (unsigned row = 0; row < Count(s); ++row)
        for (ListItem* item : *s->rows[row])
            if (item->text.Recode())
                StartDecode(s, item);
}

// ---- creation ----

void Create(ListState* s, const FrameMsgHdr* hdr, const CtlListCreate* create) {
    unsigned frameId = hdr->frameId;
    FrameSetMouseFlags(frameId, MOUSE_FLAGS, 0);
    FrameRegisterMessage(frameId, FRAME_MSG_LANGUAGE);
    unsigned bar = FrameCreate(frameId, FRAME_STYLE_QUEUE_PARENT, CTL_LIST_CHILD_SCROLL, CtlScrollProc, nullptr,
                               nullptr);
    FrameSetLayoutAnchor(frameId, CTL_LIST_CHILD_SCROLL,
                         (hdr->styles & CTL_LIST_STYLE_SCROLLBAR_LEFT) ? 0x900u : 0xA00u, -1);
    if (bar) {
        CtlScrollRange range = {0, 0};
        FrameSendMessage(bar, CTL_SCROLL_MSG_SET_RANGE, reinterpret_cast<uintptr_t>(&range), 0);
        FrameSendMessage(bar, CTL_SCROLL_MSG_SET_SIZE, 1, 0);
    }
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
    for (unsigned c = 0; c + 1 < columns; ++c) {
        float w = widths ? widths[c] : 0.0f;
        if (!(w > -FLT_EPSILON)) {
            Fail("colWidth > -FLT_EPSILON");
            w = 0;
        }
        if (!(w <= remaining)) {
            Fail("colWidth <= remainingWidth");
            w = remaining;
        }
        if (w < 0)
            w = 0;
        s->widths.Add(w);
        remaining -= w;
    }
    s->widths.Add(remaining > 0 ? remaining : 0.0f);
    if (s->header) {
        if (!create || !create->headerItems) {
            Fail("create->headerItems");
            s->header = false;
        } else {
            TArray<CtlListItem> items(ITEM_CHUNK);
            items.Set(create->headerItems, columns);
            for (CtlListItem& item : items) {
                item.fieldMask |= CtlListItem::FIELD_INDEX;
                item.index = 0;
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
    while (Count(s))
        FreeRowAt(s, Count(s) - 1);
}

// ---- input ----

void Key(ListState* s, const FrameKeyRecord* key) {
    unsigned count = Count(s);
    unsigned first = HeaderRows(s);
    unsigned row = s->selection;
    switch (key->key) {
    case KEY_DOWN:
    case KEY_RIGHT: {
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
    Select(s, row, true);
}

void Hover(ListState* s, float x, float y, bool inside) {
    unsigned row = NONE, column = NONE;
    if (inside)
        HitTest(s, x, y, &row, &column);
    if (row == s->hoverRow && column == s->hoverColumn)
        return;
    unsigned oldRow = s->hoverRow, oldColumn = s->hoverColumn;
    s->hoverRow = row;
    s->hoverColumn = column;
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
    if (!HitTest(s, mouse->x, mouse->y, &row, &column))
        return;
    ListItem* item = ItemAt(s, row, column);
    if (!item || !Selectable(s, row))
        return;
    unsigned frameId = s->frameId;
    Select(s, row, true);
    if (!FrameIsValid(frameId))
        return;
    FramePointF p = ToParent(s, mouse->x, mouse->y);
    if (mouse->button == BUTTON_LEFT && mouse->flag) {
        CtlListClickNotify n = {row, column, p.x, p.y};
        FrameNotify(frameId, CTL_LIST_NOTIFY_DOUBLE_CLICK, reinterpret_cast<uintptr_t>(&n), 0);
    } else if (mouse->button == BUTTON_LEFT && mouse->buttonState == 1u << BUTTON_LEFT) {
        float w = s->widths[column] * s->dims.w;
        CtlListPressNotify n = {row,       column,        item->userValue, p.x, p.y, mouse->x - item->x,
                                mouse->y - item->y, w, item->h, mouse->buttonState, mouse->modifiers};
        FrameNotify(frameId, CTL_LIST_NOTIFY_PRESS, reinterpret_cast<uintptr_t>(&n), 0);
    }
}

void Drag(ListState* s, unsigned notifyId, const FrameDragRecord* drag) {
    if (!drag)
        return;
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
    long long d = s->bottom ? -1 : 1;
    long long first = s->firstRow;
    long long visible = VisibleCount(s);
    switch (n->notifyId) {
    case CTL_SCROLL_NOTIFY_LINE_FWD: SetFirstRow(s, first + d); break;
    case CTL_SCROLL_NOTIFY_LINE_BACK: SetFirstRow(s, first - d); break;
    case CTL_SCROLL_NOTIFY_PAGE_FWD: SetFirstRow(s, first + d * (visible - 1)); break;
    case CTL_SCROLL_NOTIFY_PAGE_BACK: SetFirstRow(s, first - d * (visible + 1)); break;
    case CTL_SCROLL_NOTIFY_POS: {
        long long pos = (int32_t)(intptr_t)n->param1;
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
        s->imageList = list ? static_cast<HFrameImageList>(HandleDuplicate(list)) : nullptr;
        if (old)
            HandleClose(old);
        Redraw(s);
        return 1;
    }
    case CTL_LIST_MSG_SET_ITEM: Change(s, reinterpret_cast<const CtlListItem*>(param1)); return 1;
    case CTL_LIST_MSG_SET_FIRST_ROW:
        if ((unsigned)param1 >= Count(s))
            return Fail("index < m_rowArray.Count()");
        SetFirstRow(s, (long long)(unsigned)param1 - HeaderRows(s));
        return 1;
    case CTL_LIST_MSG_PUSH_SCROLL_CLASS:
        if (unsigned bar = ScrollBar(s))
            if (param1)
                FramePushClass(bar, reinterpret_cast<FRAMEPROC>(param1), 0);
        return 1;
    case CTL_LIST_MSG_SELECT: {
        unsigned row = (unsigned)param1;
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

int CtlListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1))
            query->baseProc = CtlDefProc;
        return 0;
    case FRAME_MSG_CREATE: {
        if (!hdr->param || *hdr->param)
            return Fail("!obj");
        ListState* s = new ListState();
        s->frameId = hdr->frameId;
        s->owner = (hdr->styles & CTL_LIST_STYLE_OWNER_DRAW) != 0;
        s->header = (hdr->styles & CTL_LIST_STYLE_HEADER) != 0;
        s->bottom = !s->header && (hdr->styles & CTL_LIST_STYLE_ORIGIN_BOTTOM) != 0;
        *hdr->param = s;
        int result = FrameDefProc(hdr, param1, param2);
        const CtlListCreate* create = param1 ? *reinterpret_cast<const CtlListCreate* const*>(param1) : nullptr;
        if (FrameIsValid(hdr->frameId))
            Create(s, hdr, create);
        return result;
    }
    default:
        break;
    }
    ListState* s = State(hdr);
    if (!s || !hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_DESTROY:
        Destroy(s);
        delete s;
        *hdr->param = nullptr;
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_CREATED: {
        CtlListMetrics m = Metrics(s);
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
        float cols = (float)(Columns(s) ? Columns(s) - 1 : 0);
        float usableW = query->availWidth - m.leftBorder - m.rightBorder - m.columnSpacing * cols;
        float usableH = query->availHeight - m.topBorder - m.bottomBorder;
        float widest = 0, height = 0;
        for (unsigned row = 0; row < Count(s); ++row) {
            ListRow* r = s->rows[row];
            float rowW = 0, rowH = 0;
            for (unsigned c = 0; c < r->Count(); ++c) {
                FrameSizeF size = MeasureItem(s, row, c, (*r)[c], s->widths[c] * usableW, usableH);
                if (!FrameIsValid(hdr->frameId))
                    return 1;
                rowW += size.w;
                if (size.h > rowH)
                    rowH = size.h;
            }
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
        if (!param1)
            Hover(s, 0, 0, false);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_MOUSE_MOVE: {
        const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1);
        if (mouse && !mouse->buttonState)
            Hover(s, mouse->x, mouse->y, true);
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_WHEEL: {
        const FrameMouseRecord* mouse = reinterpret_cast<const FrameMouseRecord*>(param1);
        if (!mouse)
            return FrameDefProc(hdr, param1, param2);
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
