// Page control: a tab control.  Every page is a child frame with a code of
// 0 or more; its tab is a button child of the control with the code
// ~pagecode, so tab codes are negative.  One page is shown at a time; the
// tabs lie in a row above the pages that squeezes or wraps.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Frame styles of the page control.
enum : unsigned {
    CTL_PAGE_STYLE_HIDE_SINGLE_TAB = 0x2000,   // no tab row while there is at most one tab
    CTL_PAGE_STYLE_CURRENT_HEIGHT = 0x8000,    // the size follows the current page's height
    CTL_PAGE_STYLE_CURRENT_WIDTH = 0x10000,    // the size follows the current page's width
    CTL_PAGE_STYLE_WRAP = 0x20000,             // tabs wrap into further rows instead of shrinking
};

// Control messages of the page control.
enum : unsigned {
    CTL_PAGE_MSG_ADD = 70,          // param1 = const CtlPageItem*, param2 = unsigned* page frame
    CTL_PAGE_MSG_DISABLE = 71,      // param1 = page code
    CTL_PAGE_MSG_ENABLE = 72,       // param1 = page code
    CTL_PAGE_MSG_CURRENT = 73,      // param2 = int* code
    CTL_PAGE_MSG_FRAME = 74,        // param1 = page code, param2 = unsigned* frame
    CTL_PAGE_MSG_PAGE_CODE = 75,    // param1 = tab code, param2 = int* page code
    CTL_PAGE_MSG_ENABLED = 76,      // param1 = page code, param2 = unsigned* enabled
    CTL_PAGE_MSG_SELECT = 77,       // param1 = page code
    CTL_PAGE_MSG_METRICS = 78,      // param1 = single-tab flag, param2 = CtlPageMetrics*
};

// Notifications of the page control.
enum : unsigned {
    CTL_PAGE_NOTIFY_SELECTED = 6,   // value 1 = the page code
    CTL_PAGE_NOTIFY_PAGE = 7,       // value 1 = const CtlPageNotify*
};

struct CtlPageItem {
    const wchar_t* tabText;     // coded text of the tab
    unsigned styles;            // styles of the page frame
    int code;                   // page code, 0 or more
    FRAMEPROC proc;             // page procedure
    void* createParam;
};

// Message 78: looks of the tabs and pages; a skin answers it.
struct CtlPageMetrics {
    FRAMEPROC pageProc;         // class pushed on every page, or null
    FRAMEPROC tabProc;          // class pushed on every tab button, or null
    float rowStart;             // x of the first tab
    float tabGap;               // between tabs
    float pageGap;              // between the tab row and the page
    float rowHeight;
    float minTabWidth;
};

// Notification 7: a page's own notification relayed.
struct CtlPageNotify {
    int pageCode;
    unsigned notifyId;
    uintptr_t param1;
};

inline bool IsBtnCode(int code) {
    return code < 0;
}

int CtlPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// Adds a page; returns its frame.
unsigned CtlPageAdd(unsigned frameId, const CtlPageItem* item);
void CtlPageEnable(unsigned frameId, int pageCode);
