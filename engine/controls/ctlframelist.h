// Frame list: a vertical list whose rows are whole frames.
//
// Each item is a child frame of any class, named by its child id (the item
// code) and created with frame styles | 0x300.  The items' order is the
// children's order; a caller's sort handler keeps it sorted (on adding, on
// re-placing one item, on a full sort), a caller's layout handler may place
// the items, else they stack from the top at the list's width.  Hidden
// items close their gap unless CTL_FRAMELIST_STYLE_KEEP_HIDDEN is set.
// Notifications of the items (6 and up) come out of the list as its
// notification 6 carrying a copy of the item's notification record.
//
// The selectable frame list adds one selected item: an item asks to be
// selected with its notification 7 and gives the selection up with its
// notification 6; items learn that they were selected (message 71) or
// deselected (message 70).  A selection never rests on a hidden or removed
// item.
#pragma once
#include <stdint.h>

#include "engine/controls/ctlsend.h"
#include "engine/frame/frame.h"
#include "engine/frame/framerect.h"

template <class T>
class TArray;

// Frame styles of the frame list.
enum : unsigned {
    CTL_FRAMELIST_STYLE_KEEP_HIDDEN = 0x2000,   // hidden items keep their place
    CTL_FRAMELIST_STYLE_NATURAL_WIDTH = 0x4000, // measures as wide as the widest item
    CTL_FRAMELIST_STYLE_KEEP_SELECTION = 0x8000,// a selection that goes moves to a neighbour
    CTL_FRAMELIST_STYLE_SELECT_FIRST = 0x10000, // the first item of an empty list is selected
};

// Item styles added to every item's frame styles.
enum : unsigned { CTL_FRAMELIST_ITEM_STYLES = 0x300 };

// Relations of messages 73, 74 and 79.
enum : unsigned {
    CTL_FRAMELIST_REL_AFTER = 0,
    CTL_FRAMELIST_REL_BEFORE = 1,
    CTL_FRAMELIST_REL_FIRST = 2,
    CTL_FRAMELIST_REL_LAST = 3,
};

// Control messages of the frame list.
enum : unsigned {
    CTL_FRAMELIST_MSG_CLEAR = 70,           // CtlSend70
    CTL_FRAMELIST_MSG_ADD = 71,             // param1 &CtlFrameListAdd, param2 unsigned* item frame
    CTL_FRAMELIST_MSG_REMOVE = 72,          // param1 item code
    CTL_FRAMELIST_MSG_RELATIVE = 73,        // param1 &CtlFrameListRelative
    CTL_FRAMELIST_MSG_RELATIVE_SHOWN = 74,  // param1 &CtlFrameListRelative
    CTL_FRAMELIST_MSG_ITEM_FRAME = 75,      // param1 code, param2 unsigned*
    CTL_FRAMELIST_MSG_ITEM_RECT = 76,       // param1 code, param2 FrameRectF* (root coordinates)
    CTL_FRAMELIST_MSG_IS_EMPTY = 77,        // param2 uint32_t*
    CTL_FRAMELIST_MSG_IS_SHOWN = 78,        // param1 code, param2 uint32_t*
    CTL_FRAMELIST_MSG_MOVE = 79,            // param1 &CtlFrameListMove
    CTL_FRAMELIST_MSG_SORT = 80,
    CTL_FRAMELIST_MSG_REPLACE = 81,         // param1 code
    CTL_FRAMELIST_MSG_LAYOUT_HANDLER = 82,  // param1 CtlFrameListLayoutFunc
    CTL_FRAMELIST_MSG_MEASURE_HANDLER = 83, // param1 CtlFrameListMeasureFunc
    CTL_FRAMELIST_MSG_SORT_HANDLER = 84,    // param1 CtlFrameListSortFunc
    CTL_FRAMELIST_MSG_SHOW = 85,            // param1 &CtlPairArg {code, show}
    // Selectable list.
    CTL_FRAMELIST_MSG_CLEAR_SELECTION = 86,
    CTL_FRAMELIST_MSG_GET_SELECTION = 87,   // param2 &CtlFrameListSelection
    CTL_FRAMELIST_MSG_SELECT = 88,          // param1 code
};

// Notifications of the frame list.
enum : unsigned {
    CTL_FRAMELIST_NOTIFY_ITEM = 6,          // value 1 = const FrameNotifyRecord* (copy of the item's)
    CTL_FRAMELIST_NOTIFY_DESELECTED = 7,    // value 1 = the old code
    CTL_FRAMELIST_NOTIFY_SELECTED = 8,      // value 1 = the code
};

// Messages the selectable list sends to its items, and the item
// notifications it reads.
enum : unsigned {
    CTL_FRAMELIST_ITEM_MSG_DESELECTED = 70,
    CTL_FRAMELIST_ITEM_MSG_SELECTED = 71,
    CTL_FRAMELIST_ITEM_NOTIFY_RELEASE = 6,  // from the selected item: the selection moves away
    CTL_FRAMELIST_ITEM_NOTIFY_SELECT = 7,   // select me
};

// Handlers.  The item array holds every item with
// CTL_FRAMELIST_STYLE_KEEP_HIDDEN, else only the shown ones, in order.
// The sort handler returns non-zero when a must come after b.
typedef int (*CtlFrameListSortFunc)(unsigned itemA, unsigned itemB);
typedef void (*CtlFrameListLayoutFunc)(const TArray<unsigned>* items, const FrameClientChangedRecord* record);
typedef void (*CtlFrameListMeasureFunc)(const TArray<unsigned>* items, const FrameSizeQuery* query);

// Message 71.
struct CtlFrameListAdd {
    unsigned styles;
    unsigned code;
    FRAMEPROC proc;
    void* createParam;
};

// Messages 73 and 74: the item by relation to code (0 and code 0 when
// none); null result pointers are not written.
struct CtlFrameListRelative {
    unsigned relation;
    unsigned code;
    unsigned* frameOut;
    unsigned* codeOut;
};

// Message 79.
struct CtlFrameListMove {
    unsigned code;
    unsigned relation;
    unsigned siblingCode;
};

// Message 87.
struct CtlFrameListSelection {
    uint32_t selected;
    uint32_t code;
};

int CtlFrameListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int CtlFrameListSelectableProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// The frame list's operations; those of a shared shape are the shared senders.
unsigned CtlFrameListAddItem(unsigned frameId, unsigned styles, unsigned code, FRAMEPROC proc, void* createParam);
void CtlFrameListGetRelativeItem(unsigned frameId, unsigned relation, unsigned code, unsigned* itemFrame,
                                 unsigned* itemCode);
void CtlFrameListGetRelativeShownItem(unsigned frameId, unsigned relation, unsigned code, unsigned* itemFrame,
                                      unsigned* itemCode);
unsigned CtlFrameListGetItemFrameId(unsigned frameId, unsigned code);
void CtlFrameListGetItemRect(unsigned frameId, unsigned code, FrameRectF* rect);
inline bool CtlFrameListIsEmpty(unsigned frameId) { return CtlGetValue77(frameId) != 0; }
inline bool CtlFrameListIsItemShown(unsigned frameId, unsigned code) { return CtlGetKeyValue78(frameId, code) != 0; }
void CtlFrameListMoveItem(unsigned frameId, unsigned code, unsigned relation, unsigned siblingCode);
inline void CtlFrameListSort(unsigned frameId) { CtlSend80(frameId); }
inline void CtlFrameListSetMeasureHandler(unsigned frameId, CtlFrameListMeasureFunc func) {
    CtlSetValue83(frameId, reinterpret_cast<uintptr_t>(func));
}
inline void CtlFrameListSetSortFunc(unsigned frameId, CtlFrameListSortFunc func) {
    CtlSetValue84(frameId, reinterpret_cast<uintptr_t>(func));
}
inline void CtlFrameListShowItem(unsigned frameId, unsigned code, bool show) { CtlSetPair85(frameId, code, show); }
inline void CtlFrameListClearSelection(unsigned frameId) { CtlSend86(frameId); }
// Returns the selected flag and writes the code (asserts "selectedCode").
bool CtlFrameListGetSelection(unsigned frameId, unsigned* selectedCode);
inline void CtlFrameListSelectItem(unsigned frameId, unsigned code) { CtlSetValue88(frameId, code); }
