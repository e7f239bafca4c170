// List control: a table of rows, one item per column.
//
// Each item holds a coded text (decoded for display through the frame
// system), optional image cells of the list's image list, an optional data
// block, a user value and two colour words.  Columns take fixed fractions
// of the usable width, set once at creation; a row is as high as its
// tallest item.  Rows stay in the order they were inserted or moved: the
// list never sorts.  It scrolls by whole rows with a scroll bar (child 0),
// keeps one selected row, tracks the item under the mouse, and reports
// clicks, activation, drags and hovering as notifications.  With
// CTL_LIST_STYLE_HEADER row 0 is a fixed header row that is never
// scrolled, selected, moved or deleted.  With CTL_LIST_STYLE_OWNER_DRAW the
// parent draws and measures the items (notifications 9 and 11).
//
// Metrics: before measuring and drawing the list asks itself with message
// 78 for a CtlListMetrics record (all zeros by default) that a derived
// class may fill.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

struct HFrameImageList__;
typedef HFrameImageList__* HFrameImageList;
struct HGrModel__;
typedef HGrModel__* HGrModel;
template <class T>
class TArray;

// Frame styles of the list (CTL_STYLE_TABSTOP 0x1000 as for every control).
enum : unsigned {
    CTL_LIST_STYLE_HEADER = 0x2000,         // row 0 is the header row given at creation
    CTL_LIST_STYLE_SCROLLBAR_LEFT = 0x4000, // the scroll bar sits at the left
    CTL_LIST_STYLE_NO_SELECTION = 0x8000,   // the selection never changes
    CTL_LIST_STYLE_ORIGIN_BOTTOM = 0x10000, // rows laid out from the bottom up (not with a header)
    CTL_LIST_STYLE_OWNER_DRAW = 0x20000,    // the parent draws and measures (notifications 9, 11)
    CTL_LIST_STYLE_SHOW_SCROLLBAR = 0x40000,// the scroll bar shows even when everything fits
};

// Special row indices.
enum : unsigned {
    CTL_LIST_INDEX_HEADER = 0,
    CTL_LIST_INDEX_NULL = 0xFFFFFFFFu,
};

// Child id of the scroll bar.
enum : unsigned { CTL_LIST_CHILD_SCROLL = 0 };

// Item flags (CtlListItem::flags).
enum : unsigned {
    CTL_LIST_ITEM_DISABLED = 0x1,           // the row cannot be selected; drawn in the disabled look
    CTL_LIST_ITEM_SINGLE_LINE = 0x2,        // one line, no wrapping
};

// Control messages of the list.
enum : unsigned {
    CTL_LIST_MSG_INSERT = 70,           // param1 CtlListItem[column count]
    CTL_LIST_MSG_CLEAR = 71,            // every row but the header
    CTL_LIST_MSG_DELETE = 72,           // param1 row, -1 = the selection
    CTL_LIST_MSG_FORGET_SIZES = 73,     // param1 &CtlListField, -1 in a place = all
    CTL_LIST_MSG_FIND = 74,             // param1 &CtlListItem; index word out
    CTL_LIST_MSG_HIT_TEST = 75,         // param1 &CtlListHitTest
    CTL_LIST_MSG_GET_ITEM = 76,         // param1 &CtlListItem, filled
    CTL_LIST_MSG_GET_COUNT = 77,        // param2 uint32_t*, header included
    CTL_LIST_MSG_METRICS = 78,          // param2 &CtlListMetrics, zeroed; sent to itself
    CTL_LIST_MSG_GET_FIRST_ROW = 79,    // param2 uint32_t*
    CTL_LIST_MSG_GET_SELECTION = 80,    // param2 uint32_t*
    CTL_LIST_MSG_ACTIVATE = 81,         // param1 &CtlListActivate; notification 10
    CTL_LIST_MSG_MOVE = 82,             // param1 &CtlListMove
    CTL_LIST_MSG_ACTIVATE_ALT = 83,     // param1 &CtlListActivate; notification 16
    CTL_LIST_MSG_SET_IMAGE_LIST = 84,   // param1 HFrameImageList or null
    CTL_LIST_MSG_SET_ITEM = 85,         // param1 &CtlListItem with row, column and mask
    CTL_LIST_MSG_SET_FIRST_ROW = 86,    // param1 row
    CTL_LIST_MSG_PUSH_SCROLL_CLASS = 87,// param1 FRAMEPROC
    CTL_LIST_MSG_SELECT = 88,           // param1 row or -1; no notification
    CTL_LIST_MSG_TEXT = 89,             // param1 &FrameTextSetRecord, sent to itself
    CTL_LIST_MSG_TEXT_DISABLED = 90,    // as 89 for a not selectable row
    CTL_LIST_MSG_TEXT_SELECTED = 91,    // as 89 for the selected row
};

// Notifications of the list.
enum : unsigned {
    CTL_LIST_NOTIFY_DOUBLE_CLICK = 6,   // &CtlListClickNotify
    CTL_LIST_NOTIFY_ROW_FREED = 7,      // value 1 = the row index
    CTL_LIST_NOTIFY_PRESS = 8,          // &CtlListPressNotify
    CTL_LIST_NOTIFY_DRAW_ITEM = 9,      // &CtlListDrawNotify (owner draw)
    CTL_LIST_NOTIFY_ACTIVATE = 10,      // &CtlListClickNotify
    CTL_LIST_NOTIFY_MEASURE_ITEM = 11,  // &CtlListMeasureNotify (owner draw)
    CTL_LIST_NOTIFY_DRAG_END = 12,      // &CtlListDragNotify
    CTL_LIST_NOTIFY_DRAG_MOVE = 13,
    CTL_LIST_NOTIFY_DROP = 14,
    CTL_LIST_NOTIFY_DRAG_OVER = 15,
    CTL_LIST_NOTIFY_ACTIVATE_ALT = 16,  // &CtlListClickNotify
    CTL_LIST_NOTIFY_SELECTED = 17,      // value 1 = the selection
    CTL_LIST_NOTIFY_HOVER_ENTER = 18,   // &CtlListHoverNotify
    CTL_LIST_NOTIFY_HOVER_LEAVE = 19,
};

// Standard element of the list: the selection highlight.
enum : unsigned { CTL_LIST_ELEMENT_SELECTION = 1 };

// The item record of messages 70, 74, 76 and 85 (thirteen words; the
// pointers widen with the platform).
struct CtlListItem {
    enum : unsigned {
        FIELD_DATA = 0x1,       // dataBytes and data
        FIELD_FLAGS = 0x2,
        FIELD_IMAGES = 0x4,     // imageCount and images
        FIELD_INDEX = 0x8,      // insertion at index
        FIELD_USER = 0x10,
        FIELD_TEXT = 0x20,
        FIELD_COLORS = 0x40,    // color1 and color2; drawn with FrameSetText in those colours
    };
    uint32_t fieldMask;
    uint32_t dataBytes;
    void* data;
    uint32_t flags;
    uint32_t imageCount;
    uint32_t* images;           // image cell indices
    uint32_t index;             // row, in and out
    uint32_t column;
    uint32_t userValue;
    uint32_t textChars;         // buffer size in characters when reading
    wchar_t* text;              // a coded string when writing, a buffer when reading
    uint32_t color1;
    uint32_t color2;
};

// Create parameter; null means one column of fraction 1.
struct CtlListCreate {
    uint32_t columns;               // non-zero
    const float* widths;            // columns - 1 fractions; the last column takes the rest
    const CtlListItem* headerItems; // one per column, with CTL_LIST_STYLE_HEADER
};

// Message 78: filled by a derived class.
struct CtlListMetrics {
    FRAMEPROC scrollClass;  // pushed on the scroll bar when creation ends, or null
    float leftBorder;
    float topBorder;
    float rightBorder;
    float bottomBorder;
    float rowSpacing;
    float columnSpacing;
};

// Message 73: an item, a row ({row, -1}), a column ({-1, column}) or all.
struct CtlListField {
    uint32_t row;
    uint32_t column;
};

// Message 75: the point in the list's coordinates; -1 for none.
struct CtlListHitTest {
    float x, y;
    uint32_t row;
    uint32_t column;
};

// Messages 81 and 83.
struct CtlListActivate {
    uint32_t row;           // -1 = the selection
    uint32_t unused;
    float x, y;             // in the list
};

// Message 82.
struct CtlListMove {
    uint32_t srcIndex;
    uint32_t dstIndex;
};

// Notifications 6, 10 and 16.
struct CtlListClickNotify {
    uint32_t row;
    uint32_t column;        // without meaning for 10 and 16
    float x, y;             // in the parent
};

// Notification 8.
struct CtlListPressNotify {
    uint32_t row;
    uint32_t column;
    uint32_t userValue;
    float x, y;             // in the parent
    float itemX, itemY;     // within the item
    float itemWidth, itemHeight;
    uint32_t buttonState;
    uint32_t modifiers;     // the mouse event's last word
};

// Notification 9 (owner draw): the parent adds the item's models.
struct CtlListDrawNotify {
    uint32_t row;
    uint32_t column;
    FrameRectF rect;
    float availWidth, availHeight;
    TArray<HGrModel>* models;
};

// Notification 11 (owner draw): the parent writes the size.
struct CtlListMeasureNotify {
    uint32_t row;
    uint32_t column;
    float availWidth, availHeight;
    float* size;            // two floats, preset 0
};

// Notifications 12-15.
struct CtlListDragNotify {
    uint32_t row;           // under the point, -1 for none
    uint32_t userValue;     // of the row's first item
    float x, y;             // in the parent
    float itemX, itemY;     // within the item
    const void* event;      // the FrameDragRecord
};

// Notifications 18 and 19.
struct CtlListHoverNotify {
    uint32_t row;
    uint32_t column;
    uint32_t userValue;
    float x, y;             // in the parent
    float itemX, itemY;     // within the item
};

int CtlListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The next text decode id.  Lists and drop lists draw from this one
// counter, so an id names one item across every list of the interface.
uint32_t CtlListNextDecodeId();
