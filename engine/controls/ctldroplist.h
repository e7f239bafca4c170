// Drop list: the closed combo box of the interface.
//
// A field shows the selected item; opened, a list control (child 0) below
// the field, or above it where the screen ends, offers every item to be
// chosen with the mouse or the keys.  Items carry a coded text, decoded for
// display, and a 32-bit data value; a caller's compare function keeps them
// sorted.  With CTL_STYLE_TABSTOP an open list takes the focus and every
// key, and letters typed within a second of each other select the first
// item that begins with them.
#pragma once
#include <stdint.h>
#include <string.h>

#include "engine/controls/ctlsend.h"
#include "engine/frame/frame.h"

// Frame styles (CTL_STYLE_TABSTOP 0x1000 as for every control).
enum : unsigned {
    CTL_DROPLIST_STYLE_SINGLE_LINE = 0x2000,    // the open list shows each item on one line
};

enum : unsigned { CTL_DROPLIST_INDEX_NULL = 0xFFFFFFFFu };

// Child id of the open list.
enum : unsigned { CTL_LIST = 0 };

// Messages of the drop list.
enum : unsigned {
    CTL_DROPLIST_MSG_ADD = 70,              // param1 &CtlDropListAdd
    CTL_DROPLIST_MSG_ADD_DISABLED = 71,     // param1 &CtlDropListAdd
    CTL_DROPLIST_MSG_CLEAR = 72,
    CTL_DROPLIST_MSG_CLOSE = 73,            // CtlSend73
    CTL_DROPLIST_MSG_GET_COUNT = 74,        // param1 uint32_t* (CtlGetFirstOut74)
    CTL_DROPLIST_MSG_PLACEMENT = 75,        // param2 &CtlDropListPlacement, zeroed (sent to itself)
    CTL_DROPLIST_MSG_GET_SELECTION = 76,    // param1 uint32_t* (CtlGetFirstOut76)
    CTL_DROPLIST_MSG_GET_TEXT = 77,         // param1 &CtlDropListText
    CTL_DROPLIST_MSG_GET_DATA = 78,         // param1 &CtlDropListData
    CTL_DROPLIST_MSG_OPEN = 79,             // CtlSend79
    CTL_DROPLIST_MSG_MAX_HEIGHT = 80,       // param1 -> float (CtlSendArgs80)
    CTL_DROPLIST_MSG_SELECT = 81,           // param1 index, -1 = the last item (CtlSetValue81)
    CTL_DROPLIST_MSG_SORT_FUNC = 82,        // param1 CtlDropListSortFunc or null (CtlSetValue82)
    CTL_DROPLIST_MSG_SET_DATA = 83,         // param1 &CtlPairArg {index, -1 = the last; data} (CtlSetPair83)
    CTL_DROPLIST_MSG_DRAW_TEXT = 84,        // param1 &FrameTextRecord (sent to itself)
};

// Notifications of the drop list.
enum : unsigned {
    CTL_DROPLIST_NOTIFY_SELECTED = 6,       // by the user; value 1 = the new index
    CTL_DROPLIST_NOTIFY_CLOSED = 7,
    CTL_DROPLIST_NOTIFY_OPENED = 8,         // by a click or a key
};

// Standard element of the field.
enum : unsigned { CTL_DROPLIST_ELEMENT_FIELD = 0 };

// Messages 70 and 71.
struct CtlDropListAdd {
    const wchar_t* text;        // coded text
    uint32_t data;
};

// Message 75: a skin names the open list's class and where it goes.
struct CtlDropListPlacement {
    FRAMEPROC listClass;        // null: the default class
    float xOffset;              // of the list's left edge from the field's
    float widthChange;          // added to the field's width less xOffset
    float yOffsetBelow;         // of the list's top from the field's bottom
    float yOffsetAbove;         // of the list's bottom from the field's top
};

// Message 77: the display text, empty while not decoded, always terminated.
struct CtlDropListText {
    uint32_t index;
    uint32_t chars;             // buffer size in characters
    wchar_t* buffer;
};

// Message 78.
struct CtlDropListData {
    uint32_t index;
    uint32_t data;              // out
};

// Compare function: non-zero when item A must come after item B.  Items
// whose text is not decoded yet are never compared.
typedef int (*CtlDropListSortFunc)(const wchar_t* textA, uint32_t dataA, const wchar_t* textB, uint32_t dataB);

int CtlDropListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

void CtlDropListAddItem(unsigned frameId, const wchar_t* text, uint32_t data);
void CtlDropListAddDisabledItem(unsigned frameId, const wchar_t* text, uint32_t data);
void CtlDropListGetItemText(unsigned frameId, unsigned index, unsigned chars, wchar_t* buffer);
uint32_t CtlDropListGetItemData(unsigned frameId, unsigned index);
// True while the list is open (asserts "frameId").
bool CtlDropListHasList(unsigned frameId);

inline void CtlDropListClose(unsigned frameId) { CtlSend73(frameId); }
inline uint32_t CtlDropListGetCount(unsigned frameId) { return CtlGetFirstOut74(frameId); }
inline uint32_t CtlDropListGetSelection(unsigned frameId) { return CtlGetFirstOut76(frameId); }
inline void CtlDropListOpen(unsigned frameId) { CtlSend79(frameId); }
// The float travels in the first argument word.
inline void CtlDropListSetMaxHeight(unsigned frameId, float height) {
    uintptr_t word = 0;
    memcpy(&word, &height, sizeof(height));
    CtlSendArgs80(frameId, word);
}
inline void CtlDropListSetSelection(unsigned frameId, unsigned index) { CtlSetValue81(frameId, index); }
inline void CtlDropListSetSortFunc(unsigned frameId, CtlDropListSortFunc func) {
    CtlSetValue82(frameId, reinterpret_cast<uintptr_t>(func));
}
inline void CtlDropListSetItemData(unsigned frameId, unsigned index, uint32_t data) {
    CtlSetPair83(frameId, index, data);
}
