// The store's shared controls (storestart.cpp): the image button, the price
// text, the panel and hover classes, the framed label, the edit filter, the
// fly-to-cart animation and the store art material.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "engine/frame/framerect.h"

struct HGrMaterial__;
typedef HGrMaterial__* HGrMaterial;

// Image button styles: the image list of the button.
enum : unsigned {
    STORE_BTN_STYLE_LIST0 = 0x1000,
    STORE_BTN_STYLE_LIST1 = 0x2000,
    STORE_BTN_STYLE_LIST2 = 0x4000,
    STORE_BTN_STYLE_LIST3 = 0x8000,
    STORE_BTN_STYLE_LIST4 = 0x10000,
};

// Class messages.
enum : unsigned {
    STORE_BTN_MSG_CLICK = 70,
    STORE_BTN_MSG_PULSE = 71,           // 1 starts, 0 stops
    STORE_BTN_MSG_SET_PRESSED = 72,
    STORE_PRICE_MSG_SET = 78,           // param1: const StorePriceRecord*
};

// Create parameter of the fly-to-cart animation.
struct StoreFlyRecord {
    uint32_t fileId;
    float startX, startY, startWidth, startHeight;
    float endX, endY, endWidth, endHeight;
};

// Create parameter: the button's coded text.
int StoreImageBtnProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Create parameter: a StorePriceRecord (storeshopcart.h).
int StorePriceTextProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Pushed on a page or panel; class flag 1 chooses the second art.
int StorePanelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int StoreHoverProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Create parameter: 0 or 1 (the label's text).
int StoreFramedLabelProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int StoreEditFilterProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int StoreFlyToCartProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Where the animation stands at eased value a (0..1); the record's end size
// is the square already.
void StoreFlyToCartPlace(const StoreFlyRecord* record, float a, FramePointF* at, FrameSizeF* size);
HGrMaterial StoreArtMaterial(const wchar_t* fileName, bool tinted);

// ---- start page ----
enum : unsigned {
    STORE_START_CHILD_BANNER = 0,
    STORE_START_CHILD_PANEL = 1,
    STORE_START_CHILD_CATEGORIES = 2,   // scrolling view of the category columns
    STORE_START_CHILD_TITLE = 4,
};
// The featured-offer banner's kind by the store option flags and the
// account's extended flags.
unsigned StoreStartBannerKind(unsigned options, uint64_t flagsEx);
// The product the banner shows when clicked; STORE_PRODUCT_NONE for none.
unsigned StoreStartFeaturedProduct(unsigned options, uint64_t flagsEx);
