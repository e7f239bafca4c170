// The shopping cart: entries in the order of adding (a removal moves the
// last entry into the freed place), at most one per product; the primary
// product among the campaign-like products of the priority list; the
// removal of products that depended on a removed one; the re-mapping of
// entries to the catalogue span of a new text language.  Every change is
// broadcast so the frame re-evaluates checkout and the pages redraw.
#include "qv/ui/store/storeshopcart.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "net/gamelib/gcaccount.h"
#include "qv/ui/store/storeapi.h"

namespace {

// Order is rank: the first product in this table that is in the cart becomes primary, whatever
// order they were added in. With 12 and 9 in the cart the primary is 9, and adding 14 makes it 14.
const unsigned s_cartPriority[] = {14, 7, 8, 9, 10, 11, 12, 31, 32, 33, 34, 35, 36};

// Products re-checked, in this order, after a removal.
const unsigned s_cartDependents[] = {87, 88, 89, 84, 80, 85, 81, 82, 86, 83, 74, 75, 76, 77, 78, 79, 73, 71, 72,
                                     70, 68, 69, 61, 58, 59, 60, 62, 19, 56, 17, 49, 50, 51, 52, 53, 55, 57};

bool StoreCartIsPrioritised(unsigned product) {
    for (unsigned p : s_cartPriority)
        if (p == product)
            return true;
    return false;
}

unsigned StoreCartFirstPrioritised(const CStoreShopCart* cart) {
    for (unsigned p : s_cartPriority)
        if (StoreCartFindProduct(cart, p) != (unsigned)-1)
            return p;
    return STORE_PRODUCT_NONE;
}

// Removes one entry, then calls itself for each dependent that the removal has left blocked. Each
// nested call takes an entry out, so the recursion ends, and each removed product gets its own
// message.
void StoreCartRemoveOne(CStoreShopCart* cart, unsigned product, const StoreAccount* account) {
    const unsigned index = StoreCartFindProduct(cart, product);
    if (index == (unsigned)-1) {
        AssertFail("index != (unsigned)-1", __FILE__, __LINE__);
        return;
    }
    const unsigned last = cart->entries.Count() - 1;
    // Removing index 1 from A, B, C, D gives A, D, C. An index obtained before a removal may
    // therefore name another product afterwards, or lie past the end.
    if (index != last)
        cart->entries[index] = cart->entries[last];
    cart->entries.Truncate(last);
    // Must follow the truncation, otherwise the search would find the product being removed and
    // pick it again.
    if (product == cart->primary)
        cart->primary = StoreCartFirstPrioritised(cart);
    FrameBroadcastMessage(STORE_MSG_CART_REMOVED, product, 0);
    for (unsigned dependent : s_cartDependents) {
        // Looked up afresh on every pass, because a nested call may already have taken out a
        // dependent further down the table; removing it twice would hit the assertion above.
        if (StoreCartFindProduct(cart, dependent) == (unsigned)-1)
            continue;
        const unsigned block = StoreCartGetAddBlockFor(cart, account, dependent);
        // Relies on the numeric order of the block codes: only those from STORE_BLOCK_NEEDS_BASE
        // to STORE_BLOCK_CART_FULL evict a dependent, and any other result leaves it in the cart.
        if (block >= STORE_BLOCK_NEEDS_BASE && block <= STORE_BLOCK_CART_FULL)
            StoreCartRemoveOne(cart, dependent, account);
    }
}

}  // namespace

void StoreCartAdd(CStoreShopCart* cart, unsigned product) {
    if (product >= STORE_PRODUCTS) {
        LogMsg(LOG_SEVERITY_WARNING, "Store: product %u is not in the catalogue", product);
        return;
    }
    const unsigned index = StoreCartFindProduct(cart, product);
    if (index != (unsigned)-1) {
        // The increment comes first, so the message carries the new count. The structure lives on
        // the stack, so a receiver must not keep the pointer.
        StoreCartCountChange change = {product, ++cart->entries[index].count};
        FrameBroadcastMessage(STORE_MSG_CART_COUNT, (uintptr_t)&change, 0);
        return;
    }
    cart->entries.Add(StoreCartEntry{ConstStoreGet(product), 1});
    if (StoreCartIsPrioritised(product)) {
        // The entry has to be in the cart by now, since the search only sees entries. With 9 as
        // primary, adding 12 keeps 9, while adding 7 switches to 7.
        cart->primary = cart->primary == STORE_PRODUCT_NONE ? product : StoreCartFirstPrioritised(cart);
    }
    FrameBroadcastMessage(STORE_MSG_CART_ADDED, product, 0);
}

// The account is read once and shared by the whole cascade of removals, so every dependent is
// judged against the same account data.
void StoreCartRemove(CStoreShopCart* cart, unsigned product) {
    StoreAccount account;
    StoreAccountRead(&account);
    StoreCartRemoveOne(cart, product, &account);
}

void StoreCartSetCount(CStoreShopCart* cart, unsigned product, unsigned count) {
    const unsigned index = StoreCartFindProduct(cart, product);
    if (index == (unsigned)-1) {
        AssertFail("index != (unsigned)-1", __FILE__, __LINE__);
        return;
    }
    // A request for 5 when 3 are allowed stores and broadcasts 3. A count of zero is stored too:
    // the entry stays, and StoreCartCanCheckout then refuses the cart.
    const unsigned allowed = StoreCartGetBuyableCount(cart, product, false);
    if (count > allowed)
        count = allowed;
    cart->entries[index].count = count;
    StoreCartCountChange change = {product, count};
    FrameBroadcastMessage(STORE_MSG_CART_COUNT, (uintptr_t)&change, 0);
}

void StoreCartClear(CStoreShopCart* cart) {
    // These messages go out while the entries are still in place; the one with -1 follows once the
    // cart is empty. Dependents need no check, as everything goes.
    for (const StoreCartEntry& entry : cart->entries)
        FrameBroadcastMessage(STORE_MSG_CART_REMOVED, entry.record->index, 0);
    cart->entries.Clear();
    FrameBroadcastMessage(STORE_MSG_CART_REMOVED, (uintptr_t)-1, 0);
    if (cart->primary != STORE_PRODUCT_NONE) {
        cart->primary = STORE_PRODUCT_NONE;
        // The discount returns to 2 only if there was a primary product and StoreCartNotePurchase
        // has not marked the discount as used.
        if (!cart->discountUsed)
            cart->discount = 2;
    }
}

unsigned StoreCartGetCount(const CStoreShopCart* cart, unsigned product) {
    const unsigned index = StoreCartFindProduct(cart, product);
    return index == (unsigned)-1 ? 0 : cart->entries[index].count;
}

// Returns the position, or (unsigned)-1 when absent, which callers must test before indexing.
unsigned StoreCartFindProduct(const CStoreShopCart* cart, unsigned product) {
    for (unsigned i = 0; i < cart->entries.Count(); ++i)
        if (cart->entries[i].record->index == product)
            return i;
    return (unsigned)-1;
}

unsigned StoreCartTotalUnits(const CStoreShopCart* cart) {
    unsigned total = 0;
    for (const StoreCartEntry& entry : cart->entries)
        total += entry.count;
    return total;
}

bool StoreCartCanCheckout(const CStoreShopCart* cart) {
    if (!cart->entries.Count())
        return false;
    for (const StoreCartEntry& entry : cart->entries)
        if (!entry.count)
            return false;
    return true;
}

void StoreCartRemapSpan(CStoreShopCart* cart) {
    const unsigned span = StoreGetCurrentSpan();
    // The first entry speaks for the whole cart: if its span already matches, nothing is re-mapped
    // and no message is sent. An empty cart still reaches the final broadcast.
    if (cart->entries.Count() && cart->entries[0].record->data2 == span)
        return;
    for (StoreCartEntry& entry : cart->entries) {
        const unsigned oldProduct = entry.record->index;
        // The product code is what links the two records: the replacement must share it, sit in
        // the same category and belong to the new span.
        const unsigned code = StoreGetProductCode(oldProduct);
        if (entry.record->category >= ConstStoreGetCategoryCount())
            continue;
        const ConstStoreCategory* cat = ConstStoreGetCategory(entry.record->category);
        for (const ConstStoreItem* const* p = cat->first; p && p != cat->end; ++p) {
            const ConstStoreItem* record = *p;
            if (StoreGetProductCode(record->index) != code || !StoreIsInSpan(record, span))
                continue;
            // Only the record pointer changes, so count and position survive. An entry without a
            // match keeps its old record.
            entry.record = record;
            StoreCartReplacement replacement = {oldProduct, record->index};
            // The primary is held as a product index, so it has to follow its entry to the new
            // record.
            if (cart->primary == oldProduct)
                cart->primary = record->index;
            FrameBroadcastMessage(STORE_MSG_CART_REPLACED, (uintptr_t)&replacement, 0);
            break;
        }
    }
    FrameBroadcastMessage(STORE_MSG_CART_REMAPPED, 0, 0);
}

// Only ever sets the flag; an answer without a positive amount leaves an earlier mark standing.
void StoreCartNotePurchase(CStoreShopCart* cart, const GcStoreFigures* answer) {
    // Word 6 of the answer record (the third amount).
    if (answer->figures[2] > 0)
        cart->discountUsed = true;
}

void StoreCartSetPhoneProduct(CStoreShopCart* cart, unsigned product) {
    cart->phoneProduct = product;
    FrameBroadcastMessage(STORE_MSG_PAY_BY_PHONE, product, 0);
}

unsigned StoreCartGetPhoneProduct(const CStoreShopCart* cart) {
    return cart->phoneProduct;
}

unsigned StoreCartGetPhoneProductCode(const CStoreShopCart* cart) {
    return StoreGetProductCode(cart->phoneProduct);
}

void StoreShopCartSetContext(CStoreShopCart* cart, unsigned optionFlags) {
    cart->optionFlags = optionFlags;
}

// Yields the matching bits rather than 0 or 1: flags 6 with mask 4 give 4.
unsigned StoreCartTestOptions(const CStoreShopCart* cart, unsigned mask) {
    return cart->optionFlags & mask;
}
