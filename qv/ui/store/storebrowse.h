// The store's browsing pages (storebrowse.cpp): the product page "Store",
// the category tabs "Categories" and the cart bar "NavBar" with its
// drop-down cart list.  The cart list and its entries also serve the
// Checkout page, which creates the list in compact mode.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

// Children of the Store page.
enum : unsigned {
    STORE_PAGE_CHILD_LIST = 0,          // product list view (storedetails.h)
    STORE_PAGE_CHILD_VIEW1 = 1,         // scrolling views of the details pages
    STORE_PAGE_CHILD_VIEW2 = 2,
    STORE_PAGE_CHILD_FLY = 3,           // fly-to-cart animation
};

// Children of the category tabs: tab 0 shows category 1, tab 1 category 0.
enum : unsigned {
    STORE_CATEGORIES_CHILD_TAB0 = 0,
    STORE_CATEGORIES_CHILD_TAB1 = 1,
};

// Children of the cart bar.
enum : unsigned {
    STORE_NAVBAR_CHILD_CART = 0,        // opens and closes the cart list
    STORE_NAVBAR_CHILD_CHECKOUT = 1,
    STORE_NAVBAR_CHILD_LEAVE = 2,
    STORE_NAVBAR_CHILD_LIST = 3,
};

// Cart list: frame style of the compact form (Checkout page), children and
// notifications (the non-compact list only).
enum : unsigned {
    STORE_CART_LIST_STYLE_COMPACT = 0x1000,
    STORE_CART_LIST_CHILD_VIEW = 0,     // scrolling view holding a frame list of entries
    STORE_CART_LIST_CHILD_CHECKOUT = 1,
    STORE_CART_LIST_CHILD_CLOSE = 2,
    STORE_CART_LIST_NOTIFY_HAS_ENTRIES = 70,    // param1: 1 when the cart holds an entry
    STORE_CART_LIST_NOTIFY_CHECKOUT = 71,
    STORE_CART_LIST_NOTIFY_CLOSE = 72,
};

// Cart entry: children and class messages.
enum : unsigned {
    STORE_CART_ENTRY_CHILD_REMOVE = 0,
    STORE_CART_ENTRY_CHILD_COUNT = 1,   // labelled edit
    STORE_CART_ENTRY_CHILD_NAME = 2,
    STORE_CART_ENTRY_CHILD_PRICE = 3,
    STORE_CART_ENTRY_CHILD_DIVIDER = 4,
    STORE_CART_ENTRY_MSG_GET_PRODUCT = 70,      // param2: unsigned* to fill
    STORE_CART_ENTRY_MSG_SET_COUNT = 71,        // param1: the count
};

// Colours of a cart entry's name.
enum : uint32_t {
    STORE_CART_ENTRY_NAME_COLOUR = 0xFFF0F0F0u,
    STORE_CART_ENTRY_ZERO_COLOUR = 0xFFFF0000u,
};

// Create parameter: none; the list shows the cart it asks the store frame
// for (STORE_MSG_GET_CART).
int StoreCartListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// Create parameter: the product index.
int StoreCartEntryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
// The count typed into an entry: at most four characters, an unsigned
// decimal number; anything else (or nothing) reads as 0.
unsigned StoreCartEntryParseCount(const wchar_t* text);
