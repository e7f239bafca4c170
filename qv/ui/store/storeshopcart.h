// The store context shared by the store frame and every page: the cart
// (one entry per product, with a count), the currency and discount of the
// catalogue answer, the store option flags, the primary product that
// decides sale prices, the product chosen for a phone purchase and whether
// a purchase used the discount.  It lives inside the store frame's
// controller; a page asks for its address with STORE_MSG_GET_CART.
//
// The catalogue side (storefile.cpp): product codes, the three price
// tables, the purchase rules that say how many units an account may still
// buy, sale prices, price texts and the products' art files.  The rules are
// pure functions of the account (flags, extended flags, features) and the
// cart; the ...For forms take the account explicitly, the others read the
// client API's granted flag sets and features.
//
// Every change of the cart is broadcast (storeapi.h); the records of
// STORE_MSG_CART_COUNT and STORE_MSG_CART_REPLACED live only for the call.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "qv/const/conststore.h"

struct GcStoreCatalogue;
struct GcStoreFigures;

enum : unsigned {
    STORE_PRODUCTS = CONST_STORE_ITEMS,     // 100
    STORE_PRODUCT_NONE = 100,
    STORE_CURRENCIES = 4,                   // price columns
    STORE_DISCOUNTS = 4,
    STORE_CATALOGUE_ITEMS_EXPECTED = 78,    // what the server is meant to send
    STORE_CART_UNITS_MAX = 128,             // units at which nothing more is added
    STORE_FEATURE_IDS = 133,                // feature ids the rules read: 0-132
    STORE_CATEGORIES = 2,

    // Product groups (StoreCartHasGroup masks).
    STORE_GROUP_2 = 0x2,
    STORE_GROUP_4 = 0x4,
    STORE_GROUP_8 = 0x8,
    STORE_GROUP_16 = 0x10,
    STORE_GROUPS_BASE = 0xE,                // 2, 4 and 8
    STORE_GROUPS_ALL = 0xFFFFFFFFu,

    // Why a product cannot be added (StoreCartGetAddBlock).
    STORE_BLOCK_NONE = 0,
    STORE_BLOCK_UNAVAILABLE = 1,
    STORE_BLOCK_NEEDS_BASE = 2,
    STORE_BLOCK_NEEDS_FLAG1 = 3,
    STORE_BLOCK_NEEDS_PRODUCT = 4,
    STORE_BLOCK_CART_FULL = 5,

    STORE_ART_DOWNLOAD_FLAGS = 16,
};

struct StoreCartEntry {
    const ConstStoreItem* record;
    uint32_t count;
};

// What the purchase rules know of the account.
struct StoreAccount {
    uint64_t flags;                         // first flag set, as granted
    uint64_t flagsEx;                       // second flag set, as granted
    uint32_t features[STORE_FEATURE_IDS];   // feature id -> count or value
};
void StoreAccountRead(StoreAccount* account);

// A price to show: the four currency columns, the currency, a list price
// (0: none) shown struck through beside it.
struct StorePriceRecord {
    float prices[STORE_CURRENCIES];
    uint32_t currency;
    float listPrice;
};

class CStoreShopCart {
public:
    CStoreShopCart() : entries(32) {}
    CStoreShopCart(const CStoreShopCart&) = delete;
    CStoreShopCart& operator=(const CStoreShopCart&) = delete;

    TArray<StoreCartEntry> entries;
    uint32_t phoneProduct = STORE_PRODUCT_NONE;
    uint32_t currency = 0;
    uint32_t discount = 0;
    uint32_t optionFlags = 0;
    uint32_t primary = STORE_PRODUCT_NONE;
    bool discountUsed = false;
};

// ---- cart (storeshopcart.cpp) ----
void StoreCartAdd(CStoreShopCart* cart, unsigned product);
void StoreCartRemove(CStoreShopCart* cart, unsigned product);
void StoreCartSetCount(CStoreShopCart* cart, unsigned product, unsigned count);
void StoreCartClear(CStoreShopCart* cart);
unsigned StoreCartGetCount(const CStoreShopCart* cart, unsigned product);
// The entry's position, (unsigned)-1 when absent.
unsigned StoreCartFindProduct(const CStoreShopCart* cart, unsigned product);
unsigned StoreCartTotalUnits(const CStoreShopCart* cart);
// Checkout is possible: at least one entry and none of count 0.
bool StoreCartCanCheckout(const CStoreShopCart* cart);
void StoreCartRemapSpan(CStoreShopCart* cart);
// False (nothing taken, logged) for a currency or discount of 4 or more or
// more items than the record holds.
bool StoreCartSetCatalogue(CStoreShopCart* cart, const GcStoreCatalogue* catalogue);
void StoreCartNotePurchase(CStoreShopCart* cart, const GcStoreFigures* answer);
void StoreCartSetPhoneProduct(CStoreShopCart* cart, unsigned product);
unsigned StoreCartGetPhoneProduct(const CStoreShopCart* cart);
unsigned StoreCartGetPhoneProductCode(const CStoreShopCart* cart);
void StoreShopCartSetContext(CStoreShopCart* cart, unsigned optionFlags);
unsigned StoreCartTestOptions(const CStoreShopCart* cart, unsigned mask);

// ---- catalogue and rules (storefile.cpp) ----
// The span the player sees: home territory and text language.
unsigned StoreGetCurrentSpan();
bool StoreIsInSpan(const ConstStoreItem* record, unsigned span);
unsigned StoreGetProductMaxUnits(unsigned product);
// Group bits of a product (0 for none).
unsigned StoreGetProductGroups(unsigned product);
bool StoreCartHasGroup(const CStoreShopCart* cart, unsigned mask);
unsigned StoreCartGetBuyableCount(const CStoreShopCart* cart, unsigned product, bool countCart);
unsigned StoreCartGetBuyableCountFor(const CStoreShopCart* cart, const StoreAccount* account, unsigned product,
                                     bool countCart);
unsigned StoreCartGetAddBlock(const CStoreShopCart* cart, unsigned product);
unsigned StoreCartGetAddBlockFor(const CStoreShopCart* cart, const StoreAccount* account, unsigned product);
bool StoreCartIsOnSale(const CStoreShopCart* cart, unsigned product, bool strict);
float StoreCartGetListPrice(const CStoreShopCart* cart, float price);
// The price to show for a product: sale rules, halved prices, list price.
void StoreCartGetPriceRecord(const CStoreShopCart* cart, unsigned product, bool strict, StorePriceRecord* out);
void StoreCartGetPhoneRow2(const CStoreShopCart* cart, float out[STORE_CURRENCIES]);
void StoreCartGetPhoneRow3(const CStoreShopCart* cart, float out[STORE_CURRENCIES]);

// ---- product codes, price tables and texts (storestart.cpp, storefile.cpp) ----
unsigned StoreGetProductCode(unsigned product);
void StoreGetPriceRow(unsigned product, float out[STORE_CURRENCIES]);
void StoreGetHalfPriceRow(unsigned product, float out[STORE_CURRENCIES]);
// The coded price text of a value ("%.2f"; kind 2 with a decimal comma).
const wchar_t* StoreFormatPrice(unsigned kind, float value);
// The coded text of a price record; null (logged) for a currency of 4 or more.
const wchar_t* StoreFormatPriceText(const StorePriceRecord* record);

// ---- art (storefile.cpp) ----
// Makes sure an art file is requested and open; true when its data is
// loaded (broadcasting STORE_MSG_ART_LOADED the first time).
bool StoreArtRequest(unsigned fileId, bool release);
void StoreArtRequestCategory(unsigned category);
void StoreArtReleaseAll();
unsigned StoreArtCount();
