// Gold display: shows an amount of gold as platinum (amount / 1000) and gold
// (amount % 1000), the character's carried gold or the account storage's
// gold, optionally red when the player cannot afford it, and lets the
// player drag carried or stored gold out of its icons.  Also the transfer
// limits between character and storage, and the icon control the gold
// editor shares.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

struct HFrameImageList__;
typedef HFrameImageList__* HFrameImageList;

enum : uint32_t {
    GM_GOLD_MAX_CARRIED = 100000,      // a character carries at most this
    GM_GOLD_MAX_STORED = 1000000,      // account storage holds at most this
    GM_GOLD_PER_PLATINUM = 1000,
};

// Gold display styles.
enum : unsigned {
    GM_GOLD_STYLE_LEFT = 0x1000,             // the row from the left edge (else from the right)
    GM_GOLD_STYLE_SHOW_PLATINUM = 0x2000,    // the platinum part also below 1000
    GM_GOLD_STYLE_NO_DRAG = 0x4000,          // icons are not drag sources
    GM_GOLD_STYLE_CARRIED = 0x8000,          // show and follow the carried gold
    GM_GOLD_STYLE_STORED = 0x10000,          // show and follow the storage gold
    GM_GOLD_STYLE_AFFORD = 0x20000,          // red when the carried gold is less
    GM_GOLD_STYLE_AFFORD_ACCOUNT = 0x40000,  // red when carried plus stored gold is less
    GM_GOLD_STYLE_UNIT = 0x80000,            // one number with a unit text
};

// Gold display class message and children.
enum : unsigned {
    GM_GOLD_MSG_SET_AMOUNT = 70,        // param1 amount
    GM_GOLD_CHILD_GOLD_ICON = 0,
    GM_GOLD_CHILD_PLATINUM_ICON = 1,
    GM_GOLD_CHILD_GOLD = 2,
    GM_GOLD_CHILD_PLATINUM = 3,
    GM_GOLD_CHILD_UNIT = 4,
    // Notification (to the display's parent): a drag from an icon ended,
    // param1 the drop result.
    GM_GOLD_NOTIFY_DRAG_END = 6,
};

// Gold icon styles and drag kinds.
enum : unsigned {
    GM_GOLD_ICON_STYLE_CARRIED = 0x1000,   // drags carried gold
    GM_GOLD_ICON_STYLE_STORED = 0x2000,    // drags stored gold
    GM_GOLD_DRAG_CARRIED = 3,
    GM_GOLD_DRAG_STORED = 4,
    GM_GOLD_ICON_SIZE = 32,
    GM_GOLD_IMAGE_GOLD = 1,
    GM_GOLD_IMAGE_PLATINUM = 0,
};

// Art, cursors and texts (archive file ids, text ids).
enum : unsigned {
    GM_GOLD_ART = 122674,                  // 64 x 32: platinum, gold
    GM_GOLD_CURSOR_GRAB = 134684,          // hot spot (7, 14)
    GM_GOLD_CURSOR_ACCEPT = 9075,
    GM_GOLD_CURSOR_REFUSE = 8957,
    GM_GOLD_CURSOR_REFUSE_NAME = 89820,
    GM_GOLD_TEXT_NUMBER = 4,
    GM_GOLD_TEXT_GOLD_TIP = 765,
    GM_GOLD_TEXT_PLATINUM_TIP = 766,
    GM_GOLD_TEXT_UNIT = 31685,
};

enum : uint32_t {
    GM_GOLD_COLOR = 0xFFFFEAB8,
    GM_GOLD_COLOR_SHORT = 0xFFFC423B,
};

// The icon's create record.
struct GmGoldIconCreate {
    unsigned imageIndex;
    HFrameImageList imageList;
};

// How much gold may go into storage now: 0 when storage holds more than
// 999,999; else the carried gold, at most what storage still takes.
uint32_t GmGoldGetMaxDeposit();
// How much gold may come out of storage now: 0 when the character carries
// more than 99,999; else the stored gold, at most what the character still
// carries.
uint32_t GmGoldGetMaxWithdraw();

// The icons' image list (file 122674, two 32 x 32 images); a new reference
// the caller closes, null (logged) when the art cannot be read.
HFrameImageList GmGoldCreateImageList();

int GmGoldProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int GmGoldIconProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
