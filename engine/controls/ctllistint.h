// List control internals shared by its files: the item, row and list
// records and the operations the procedure (ctllist.cpp), the measuring,
// scrolling and drawing (ctllistdraw.cpp) and the row operations
// (ctllistrows.cpp) call on one another.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "engine/controls/ctllist.h"
#include "engine/controls/ctltextstore.h"
#include "engine/frame/frame.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"

namespace CtlListImpl {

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

constexpr float FIT_SLACK = 0.25f;
constexpr float PAGE_SLACK = 0.00001f;
constexpr uint32_t PENDING_BAR_COLOR = 0xFF000000u;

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

inline unsigned Count(const ListState* s) { return s->rows.Count(); }
inline unsigned Columns(const ListState* s) { return s->widths.Count(); }
inline unsigned HeaderRows(const ListState* s) { return s->header ? 1u : 0u; }
inline bool IsItem(const ListState* s, unsigned row) { return row < Count(s); }
inline ListItem* ItemAt(ListState* s, unsigned row, unsigned column) {
    if (row >= Count(s) || column >= s->rows[row]->Count())
        return nullptr;
    return (*s->rows[row])[column];
}
// A row can be selected unless its first item says otherwise.
inline bool Selectable(ListState* s, unsigned row) {
    ListItem* first = ItemAt(s, row, 0);
    return first && !(first->flags & CTL_LIST_ITEM_DISABLED);
}
// For every message the column is taken as 0 when the list has one column.
inline unsigned ColumnOf(const ListState* s, unsigned column) { return Columns(s) == 1 ? 0 : column; }

// ---- ctllist.cpp ----
bool Fail(const char* what);
CtlListMetrics Metrics(ListState* s);
void Redraw(ListState* s);
void Relayout(ListState* s);

// ---- ctllistdraw.cpp ----
void StartDecode(ListState* s, ListItem* item);
ListItem* NewItem(const CtlListItem& rec);
void FreeRow(ListRow* row);
FrameSizeF MeasureItem(ListState* s, unsigned row, unsigned column, ListItem* item, float availW, float availH);
float RowHeight(ListState* s, unsigned row, const CtlListMetrics& m);
void ForgetRow(ListState* s, unsigned row, unsigned column);
void ForgetAll(ListState* s);
unsigned ScrollBar(const ListState* s);
void SendScrollPos(ListState* s);
void SendScrollRange(ListState* s, unsigned rowsBefore);
void SetFirstRow(ListState* s, long long row);
void UpdatePageSize(ListState* s);
unsigned VisibleCount(ListState* s);
bool RowVisible(ListState* s, unsigned row);
void ApplySize(ListState* s, float width, float height);
void Draw(ListState* s, unsigned layerMask);
bool HitTest(ListState* s, float x, float y, unsigned* rowOut, unsigned* columnOut);
FramePointF ToParent(ListState* s, float x, float y);

// ---- ctllistrows.cpp ----
void Select(ListState* s, unsigned row, bool notify);
void Insert(ListState* s, const CtlListItem* recs);
bool FreeRowAt(ListState* s, unsigned row);
void Delete(ListState* s, unsigned row);
void Clear(ListState* s);
void Move(ListState* s, const CtlListMove* msg);
void Find(ListState* s, CtlListItem* rec);
void Read(ListState* s, CtlListItem* rec);
void Change(ListState* s, const CtlListItem* rec);
void Forget(ListState* s, const CtlListField* field);
void Activate(ListState* s, const CtlListActivate* msg, unsigned notifyId);
void TextArrived(ListState* s, const FrameDecodedText* decoded);
void DecodeAll(ListState* s);

}  // namespace CtlListImpl
