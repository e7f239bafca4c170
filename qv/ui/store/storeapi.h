// The in-game store as the shell and the store's pages see it.
//
// The store frame is child 4 of the Game frame, created with style 64 and a
// StoreOpenRequest; its notification 6 returns to the pre-game.  It owns
// every store page as a child (child code = row of its page table), keeps
// the state graph of which page set shows, the shared shopping cart
// (storeshopcart.h) and the conversation with the login server's shop.
// Pages talk to it with notifications and with the store-local broadcasts
// below; it talks to them with class messages 70 and up.
#pragma once
#include <stdint.h>

#include "engine/frame/frame.h"

enum : unsigned {
    STORE_NOTIFY_DONE = 6,
};

// Create parameter of the store frame: the opening argument (sent with
// every store-open request) and the store option flags (the cart keeps
// them; they choose the featured offer and the sale rules).
struct StoreOpenRequest {
    uint32_t openArgument;
    uint32_t optionFlags;
    uint32_t reserved;
};
static_assert(sizeof(StoreOpenRequest) == 12, "open request: three words");

// States of the store frame (one set of pages each).  7 names no state.
enum : unsigned {
    STORE_STATE_CHECKOUT = 0,
    STORE_STATE_CONFIRM = 1,
    STORE_STATE_CREATE_LOGIN = 2,
    STORE_STATE_CREATE_NEW = 3,
    STORE_STATE_LINK_CHOOSE = 4,
    STORE_STATE_LINK_LOGIN = 5,
    STORE_STATE_PHONE = 6,
    STORE_STATE_START_PAGE = 8,
    STORE_STATE_STORE_START = 9,
    STORE_STATE_STORE_LAST = 10,
    // The ready value of a next link: names no state, only enables the
    // page's forward button.
    STORE_STATE_COUNT = 11,
};

// Children of the store frame.
enum : unsigned {
    STORE_CHILD_BTN_CANCEL = 0,
    STORE_CHILD_BTN_NEXT = 1,
    STORE_CHILD_BTN_PREV = 2,
    STORE_CHILD_BTN_SHOP_PREV = 3,
    STORE_CHILD_CATEGORIES = 4,
    STORE_CHILD_CHECKOUT = 5,
    STORE_CHILD_CHECKOUT_NEXT = 6,
    STORE_CHILD_CONFIRM = 7,
    STORE_CHILD_CREATE_LOGIN = 8,
    STORE_CHILD_CREATE_NEW = 9,
    STORE_CHILD_NEW_NEXT = 10,
    STORE_CHILD_LINK_EXISTING = 11,
    STORE_CHILD_LOGIN_NEXT = 12,
    STORE_CHILD_LOGO = 13,
    STORE_CHILD_PHONE_PAYMENT = 14,
    STORE_CHILD_NAV_BAR = 16,
    STORE_CHILD_START_PAGE = 17,
    STORE_CHILD_STORE = 18,
    STORE_CHILD_TOP_BAR = 19,
    STORE_CHILD_WARNING = 20,
    STORE_CHILD_EMPTY_CART_QUESTION = 22,
    STORE_CHILD_PURCHASE_WAIT = 23,
    STORE_CHILD_ACCOUNT_WAIT = 24,
    STORE_CHILD_NET_WAIT = 25,
    STORE_CHILD_CHECKOUT_ENDED = 26,
    STORE_CHILD_ERROR_OPEN = 27,        // open, creation or sign-in failed
    STORE_CHILD_ERROR_CATALOGUE = 28,
    STORE_CHILD_ERROR_PURCHASE = 29,
    STORE_CHILD_ERROR_SERVICE = 30,     // open answered with error 11
    STORE_CHILD_ERROR_PHONE = 31,
};

// Store-local broadcasts (FrameBroadcastMessage).
enum : unsigned {
    STORE_MSG_CART_ADDED = 0x20000000,          // product
    STORE_MSG_CATEGORY_SHOWN = 0x20000001,      // category
    STORE_MSG_PURCHASE_DONE = 0x20000002,       // success flag
    STORE_MSG_CLOSE_CART_LIST = 0x20000003,
    STORE_MSG_GET_CART = 0x20000004,            // param2: CStoreShopCart** to fill
    STORE_MSG_GET_CATEGORY = 0x20000005,        // param2: unsigned* to fill
    STORE_MSG_ART_LOADED = 0x20000006,          // file id
    STORE_MSG_SHOW_PRODUCT = 0x20000007,        // product
    STORE_MSG_PAY_BY_PHONE = 0x20000008,        // product
    STORE_MSG_PHONE_SENDING = 0x20000009,
    STORE_MSG_CART_REMOVED = 0x2000000A,        // product, or -1 after a whole clear
    STORE_MSG_CART_COUNT = 0x2000000B,          // param1: const StoreCartCountChange*
    STORE_MSG_SHOW_CATEGORY = 0x2000000C,       // category
    STORE_MSG_CART_REPLACED = 0x2000000E,       // param1: const StoreCartReplacement*
    STORE_MSG_CART_REMAPPED = 0x2000000F,
    STORE_MSG_LINK_APPLIED = 0x20000010,
};

// Class messages of the pages (meaning by page; see store.cpp).
enum : unsigned {
    STORE_PAGE_MSG_70 = 70,
    STORE_PAGE_MSG_71 = 71,
    STORE_PAGE_MSG_72 = 72,
    STORE_PAGE_MSG_73 = 73,
};

// Broadcast records: receivers copy what they need during the call.
struct StoreCartCountChange {
    uint32_t product;
    uint32_t count;
};
struct StoreCartReplacement {
    uint32_t oldProduct;
    uint32_t newProduct;
};

enum : unsigned {
    STORE_ORDER_ENTRIES = 100,
    STORE_SIGN_IN_CHARS = 52,           // name in 0-35, password in 36-51
    STORE_SIGN_IN_NAME_CHARS = 36,
    STORE_SIGN_IN_PASSWORD_CHARS = 16,
};

// The order record the Checkout page fills for a card purchase.
struct StoreOrderRecord {
    uint32_t entryCount;
    uint32_t productCodes[STORE_ORDER_ENTRIES];
    uint32_t counts[STORE_ORDER_ENTRIES];
    uint32_t paymentKind;
    wchar_t securityCode[6];
    uint32_t issueNumber;
    uint32_t startMonth;
    uint32_t startYear;
    wchar_t holderName[64];
    wchar_t address[64];
    wchar_t city[28];
    wchar_t stateCode[3];
    wchar_t otherState[28];
    wchar_t countryCode[3];
    wchar_t otherCountry[28];
    wchar_t cardNumber[64];
    wchar_t postalCode[12];
    wchar_t expiry[64];
    wchar_t kind12Field1[64];
    wchar_t kind12Field2[64];
    wchar_t kind12Field3[10];
};

// The store account record CreateNew and CreateLogin fill for a creation.
struct StoreAccountRecord {
    uint32_t birthYear;
    uint32_t birthMonth;
    uint32_t birthDay;
    uint32_t optionChecked;
    wchar_t accountName[36];
    wchar_t password[16];
    wchar_t text5[256];
    wchar_t text6[32];
    wchar_t name1[28];
    wchar_t name2[28];
    wchar_t address1[32];
    wchar_t address2[32];
    wchar_t city[28];
    wchar_t stateCode[32];
    wchar_t otherState[32];
    wchar_t countryCode[28];
    wchar_t otherCountry[28];
    wchar_t postalCode[12];
    wchar_t telephone[20];
    wchar_t furtherName[64];
    uint32_t checkChecked;
};

// ---- the store frame (store.cpp) ----
int StoreFrameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// ---- shared controls (storestart.cpp) ----
// The store's click sound.
void StorePlaySound();

// ---- pages ----
int StoreStartPageProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);      // storestart.cpp
int StoreStoreProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);          // storebrowse.cpp
int StoreCategoriesProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);     // storebrowse.cpp
int StoreNavBarProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);         // storebrowse.cpp
int StoreCheckoutProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);       // storecheckout.cpp
int StoreConfirmProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);        // storeconfirm.cpp
int StoreCreateNewProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);      // storecreate.cpp
int StoreCreateLoginProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);    // storecreate.cpp
int StoreLinkExistingProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);  // storelink.cpp
int StorePhonePaymentProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);   // storephone.cpp
