// Item details and product views (storedetails.cpp): the details page that
// shows one product with its price, the reason it cannot be added and its
// add button; the product list view of the Store page with its header and
// product tiles; and the featured-offer banner of the start page.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"
#include "engine/frame/framerect.h"

// Children of the details page.
enum : unsigned {
    STORE_DETAILS_CHILD_ADD = 0,
    STORE_DETAILS_CHILD_PHONE = 1,
    STORE_DETAILS_CHILD_PICTURE = 2,
    STORE_DETAILS_CHILD_REASON = 3,
    STORE_DETAILS_CHILD_PRICE = 4,
    STORE_DETAILS_CHILD_LABEL0 = 5,
    STORE_DETAILS_CHILD_LABEL1 = 6,
    STORE_DETAILS_CHILD_DESCRIPTION = 7,
    STORE_DETAILS_CHILD_SKILL_BUTTON = 8,
    STORE_DETAILS_CHILD_SKILL_LIST = 9,
};

// Class messages of the details page and the product tile.
enum : unsigned {
    STORE_DETAILS_MSG_SHOW = 70,        // param1: product
    STORE_TILE_MSG_GET_PRODUCT = 70,    // param2: unsigned* to fill
    STORE_TILE_MSG_SELECTED = 71,       // param1: the selected product
    STORE_LIST_HEADER_MSG_CATEGORY = 70,// param1: category, 2 for none
};

// Notification 6 of the details page when a unit goes into the cart: the
// art of the fly-to-cart animation and where the description stands
// (position in root units).
struct StoreDetailsAdded {
    uint32_t artFileId;
    FramePointF position;
    FrameSizeF size;
};

// Display kinds of a product record.
enum : unsigned {
    STORE_DISPLAY_KIND_TEXT = 0,
    STORE_DISPLAY_KIND_TEXT_LEFT = 1,
    STORE_DISPLAY_KIND_KEEP = 2,        // keeps what was shown
    STORE_DISPLAY_KIND_SKILLS = 3,
};

// Banner kinds 0-21.
enum : unsigned { STORE_BANNER_KINDS = 22 };

struct StoreBannerKindRow {
    uint32_t artFileId;                 // 0: none
    uint32_t titleTextId;               // 0: none
    uint32_t subtitleTextId;            // 0: none
    bool emphasis;                      // subtitle in text style 10
    bool gold;                          // subtitle colour 0xFFFFBA00
};
// The row of a banner kind; null past the last kind.
const StoreBannerKindRow* StoreBannerGetKind(unsigned kind);

// The text of why a product cannot be added (block from
// StoreCartGetAddBlock, not 0): a coded string.
const wchar_t* StoreDetailsReasonText(unsigned block, unsigned product);
// The text id of the product a block-4 product needs.
unsigned StoreDetailsNeededProductText(unsigned product);
// The URL opened by a description link (0: none).
unsigned StoreDetailsLinkUrl(unsigned product, unsigned link, unsigned territory);

int StoreDetailsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int StoreProductListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int StoreListHeaderProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Create parameter: the product index.
int StoreProductTileProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Create parameter: the banner kind.
int StoreBannerProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Whether the store lists a product as a tile: the store lists none.
bool StoreProductListAdmits(unsigned product);
