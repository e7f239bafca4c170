// Store catalogue rules: the catalogue span, the purchase rules that say
// how many units of a product an account may still put into the cart and
// why one more cannot be added, sale prices and list prices, the three
// price tables filled from the catalogue answer, and the products' art
// files.
//
// The rules read the account (both flag sets as granted and the feature
// counters) and the cart, nothing else: StoreCartGetBuyableCountFor and
// StoreCartGetAddBlockFor are pure functions of those; the plain forms
// read the account from the client API first.  A product without a rule
// can never be added (block 1).  Counts are unsigned throughout: a count
// in the cart above a product's maximum leaves nothing to buy rather than
// wrapping around.
//
// Art files are fetched through the download manager one at a time
// (flags 16) and kept open until the store frame goes; the first time a
// file is found loaded STORE_MSG_ART_LOADED tells the product tiles.
#include "qv/ui/store/storeshopcart.h"

#include <string.h>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "net/gamelib/gcaccount.h"
#include "net/gamelib/gcapi.h"
#include "qv/download/dnapi.h"
#include "qv/ui/store/storeapi.h"

namespace {

// ---- purchase rules ----

struct StoreRule {
    // The flag fields double as masks of what closes the product: in the general path, an account
    // that already holds one of these bits cannot buy it again.
    uint64_t flags;         // account flags granted
    uint64_t flagsEx;       // extended flags granted (low word | high word << 32)
    uint32_t feature;       // feature id of the counter
    uint32_t product;
};

// Widened before the shift, since shifting a 32-bit value by 32 is undefined.
constexpr uint64_t StoreFileExHigh(uint32_t high) { return (uint64_t)high << 32; }

// Rows are found by their product field, not by position. Products 20-26, 30 and 84-86 have no row
// and so can never be bought. Feature 0 marks a product governed by its flags rather than by a
// counter.
const StoreRule s_storeRules[] = {
    {0x1, 0, 0, 0}, {0x1, 0, 0, 1}, {0x1, 0, 0, 2}, {0x1, 0, 0, 3}, {0x1, 0, 0, 4}, {0x1, 0, 0, 5}, {0x1, 0, 0, 6},
    {0x2, 0, 0, 7}, {0x2, 0, 0, 8}, {0x2, 0, 0, 9}, {0x2, 0, 0, 10}, {0x2, 0, 0, 11}, {0x2, 0, 0, 12},
    {0x2, 0, 0, 13},
    {0x4, 0, 0, 14}, {0x4, 0, 0, 15},
    {0, 0x10000, 0, 16},
    {0, 0x20000, 0, 17},
    {0x1, 0x20000, 0, 18},
    {0, 0, 1, 19},
    {0, 0, 15, 27}, {0, 0, 17, 28}, {0, 0, 18, 29},
    {0x1, 0x3F80, 0, 31}, {0x1, 0x3F80, 0, 32}, {0x1, 0x3F80, 0, 33}, {0x1, 0x3F80, 0, 34}, {0x1, 0x3F80, 0, 35},
    {0x1, 0x3F80, 0, 36},
    {0, 0x3F80, 0, 37}, {0, 0x3F80, 0, 38}, {0, 0x3F80, 0, 39}, {0, 0x3F80, 0, 40}, {0, 0x3F80, 0, 41},
    {0, 0x3F80, 0, 42},
    {0x1, 0x3F80, 0, 43}, {0x1, 0x3F80, 0, 44}, {0x1, 0x3F80, 0, 45}, {0x1, 0x3F80, 0, 46}, {0x1, 0x3F80, 0, 47},
    {0x1, 0x3F80, 0, 48},
    {0, 0, 28, 49}, {0, 0, 29, 50}, {0, 0, 30, 51}, {0, 0, 31, 52}, {0, 0, 32, 53},
    {0, 0, 88, 54},
    {0, 0, 33, 55},
    {0, StoreFileExHigh(0x2), 0, 56},
    {0, 0, 87, 57},
    {0, 0, 91, 58}, {0, 0, 92, 59}, {0, 0, 89, 60}, {0, 0, 90, 61}, {0, 0, 93, 62},
    {0x7, 0, 0, 63},
    {0x1, 0x20000, 0, 64}, {0x2, 0x20000, 0, 65}, {0x4, 0x20000, 0, 66},
    {0x7, 0x20000, 0, 67},
    {0, 0, 98, 68}, {0, 0, 99, 69}, {0, 0, 101, 70}, {0, 0, 102, 71}, {0, 0, 103, 72}, {0, 0, 104, 73},
    {0, 0, 105, 74}, {0, 0, 106, 75}, {0, 0, 107, 76}, {0, 0, 108, 77}, {0, 0, 109, 78}, {0, 0, 110, 79},
    {0, 0, 112, 80}, {0, 0, 114, 81}, {0, 0, 115, 82}, {0, 0, 117, 83},
    {0, 0, 118, 87}, {0, 0, 119, 88}, {0, 0, 120, 89}, {0, 0, 121, 90}, {0, 0, 122, 91}, {0, 0, 123, 92},
    {0, 0, 124, 93}, {0, 0, 125, 94}, {0, 0, 126, 95},
    {0, 0, 129, 96}, {0, 0, 130, 97}, {0, 0, 131, 98}, {0, 0, 132, 99},
};
static_assert(sizeof(s_storeRules) / sizeof(s_storeRules[0]) == 89, "one rule for 89 products");

// Null means the product has no rule, which the caller turns into a buyable count of 0.
const StoreRule* StoreFileFindRule(unsigned product) {
    for (const StoreRule& rule : s_storeRules)
        if (rule.product == product)
            return &rule;
    return nullptr;
}

// Sets of components: the set product, its feature, its components and
// their features.
struct StoreSet {
    // The two part arrays run in parallel and only the first parts entries count; a two-part set
    // leaves the third at 0, which is also a valid product index, so loops must stop at parts.
    unsigned product;
    unsigned feature;
    unsigned parts;
    unsigned partProducts[3];
    unsigned partFeatures[3];
};
// The feature ids repeat those in s_storeRules, for example product 68 with feature 98 in both
// tables, and have to be kept in step with them.
const StoreSet s_storeSets[] = {
    {70, 101, 2, {68, 69}, {98, 99}},
    {73, 104, 2, {71, 72}, {102, 103}},
    {76, 107, 2, {74, 75}, {105, 106}},
    {79, 110, 2, {77, 78}, {108, 109}},
    {83, 117, 3, {80, 81, 82}, {112, 114, 115}},
    {92, 123, 2, {90, 91}, {121, 122}},
    {95, 126, 2, {93, 94}, {124, 125}},
    {98, 131, 2, {96, 97}, {129, 130}},
};

// Looks at the lowest three bits only: 0x5 gives 2, and 0x38 gives 0.
unsigned StoreFileBitCount3(uint64_t flags) {
    return ((flags & 1) ? 1u : 0u) + ((flags & 2) ? 1u : 0u) + ((flags & 4) ? 1u : 0u);
}

// The evaluation of one product against one account and cart.
struct StoreEval {
    // Both pointers are borrowed and must outlive the evaluation; nothing here changes the cart or
    // the account.
    const CStoreShopCart* cart;
    const StoreAccount* account;

    // An id past the counters reads as 0, that is, not owned.
    unsigned Feat(unsigned id) const { return id < STORE_FEATURE_IDS ? account->features[id] : 0; }
    unsigned Cart(unsigned product) const { return StoreCartGetCount(cart, product); }
    bool InCart(unsigned product) const { return StoreCartFindProduct(cart, product) != (unsigned)-1; }
    bool Group(unsigned mask) const { return StoreCartHasGroup(cart, mask); }
    // The low six account flags; several rules test only the lowest three of them, which is a
    // narrower condition.
    unsigned B() const { return (unsigned)(account->flags & 0x3F); }
    // Satisfied by the account or by the cart, so a product that needs a base can be added
    // alongside the product that supplies it.
    bool Base() const { return B() != 0 || Group(STORE_GROUPS_ALL); }
    // A part of a set counts when owned or in the cart.
    bool Have(unsigned product, unsigned feature) const { return Feat(feature) != 0 || InCart(product); }
    static unsigned Upto(unsigned maximum, unsigned k, unsigned inCart) {
        return k + inCart < maximum ? maximum - k : 0;
    }
};

// The checks run from special to general: single products first, then flags, then the feature
// switch, then sets and parts, with the plain remainder last. Many early returns exist to keep a
// product away from a later general test, so their order matters. countCart only decides whether
// the product's own units are subtracted; the group and InCart tests look at the cart either way.
unsigned StoreFileBuyable(const StoreEval& ev, unsigned product, bool countCart) {
    const StoreRule* rule = StoreFileFindRule(product);
    if (!rule)
        return 0;
    const unsigned maximum = StoreGetProductMaxUnits(product);
    const unsigned inCart = countCart ? ev.Cart(product) : 0;
    // Compared before subtracting because the counts are unsigned: 3 in the cart against a maximum
    // of 1 must give 0, not a huge number.
    const unsigned remaining = maximum > inCart ? maximum - inCart : 0;
    const uint64_t F = ev.account->flags;
    const unsigned B = ev.B();
    const uint64_t X = ev.account->flagsEx;
    // Keeps only the extended bits that the rules use: 0x3F80, 0x10000 and 0x20000 in the low
    // word, and the two lowest bits of the high word.
    const uint32_t XL = (uint32_t)X & 0x33F80u;
    const uint32_t XH = (uint32_t)(X >> 32) & 0x3u;
    const uint32_t grants = (uint32_t)rule->flags;
    const uint32_t exLow = (uint32_t)rule->flagsEx;
    const uint32_t exHigh = (uint32_t)(rule->flagsEx >> 32);

    // Must come before the general flag test, which would refuse an account holding any of the
    // three flags. Here one is still allowed: flags 0x1 pass, flags 0x3 do not, and neither does a
    // base group in the cart.
    if (product == 63 || product == 67)
        return StoreFileBitCount3(F) <= 1 && !ev.Group(STORE_GROUPS_BASE) ? remaining : 0;
    // A flag counts as taken when the account has it or when something in the cart stands for it.
    if (((grants & 1) && ev.Group(STORE_GROUP_2)) || ((grants & 2) && ev.Group(STORE_GROUP_4)) ||
        ((grants & 4) && ev.Group(STORE_GROUP_8)) || (B & grants))
        return 0;
    // Returns ahead of the extended-flag test, so holding a bit of 0x3F80 does not close 31-36 as
    // it does 43-48.
    if (product >= 31 && product <= 36)
        return remaining;
    if (product == 57)
        return B != 0 && !ev.Group(STORE_GROUPS_BASE | STORE_GROUP_16) && ev.Feat(87) == 0 ? remaining : 0;
    // Product 64 pairs with group 2, 65 with group 4 and 66 with group 8. Returning here also
    // skips the extended-flag test, so an account that already holds 0x20000 can still buy these.
    if (product >= 64 && product <= 66) {
        static const unsigned groups[3] = {STORE_GROUP_2, STORE_GROUP_4, STORE_GROUP_8};
        if (ev.InCart(17) || ev.Group(groups[product - 64]) || ev.Feat(rule->feature))
            return 0;
        return remaining;
    }
    // One shared bit is enough to close the product, not the whole mask.
    if ((exLow & XL) || (exHigh & XH))
        return 0;
    // Only products 17 and 18 get this far with the 0x20000 bit. 18 brings its own base flag and
    // so excludes 17 and group 2; 17 brings none and needs a base in the account or in the cart.
    if (exLow & 0x20000) {
        if (grants & 0x7) {
            if (ev.InCart(17) || ((grants & 1) && ev.Group(STORE_GROUP_2)) ||
                ((grants & 2) && ev.Group(STORE_GROUP_4)) || ((grants & 4) && ev.Group(STORE_GROUP_8)))
                return 0;
        } else {
            if (ev.InCart(18) || ev.InCart(64) || ev.InCart(65) || ev.InCart(66) || ev.InCart(67))
                return 0;
            if ((B & 0x7) == 0 && !ev.Group(STORE_GROUPS_BASE))
                return 0;
        }
    } else if (exHigh & 0x2) {
        if ((B & 0x7) == 0 && !ev.Group(STORE_GROUPS_BASE))
            return 0;
    }
    // 43-48 grant flag 1 themselves and only clash with product 18. 37-42 grant no base flag, so
    // the account must already hold flag 1; having it in the cart is not enough.
    if (exLow & 0x3F80) {
        if (grants)
            return ev.InCart(18) ? 0 : remaining;
        return (F & 1) ? remaining : 0;
    }

    const unsigned t = rule->feature;
    const unsigned e = ev.Feat(t);
    // For products limited to a single unit whatever their maximum says. With countCart false
    // inCart is 0, so only the account's counter closes them.
    const unsigned one = e == 0 && inCart == 0 ? 1 : 0;
    switch (t) {
    case 1: {
        // Each base beyond the first, with 0x20000 counted as one more, brings two units that do
        // not use up the maximum. Flags 0x7 make owned 3 and freeUnits 4, so a counter of 6 leaves
        // k at 2.
        unsigned owned = StoreFileBitCount3(F) + ((X & 0x20000) ? 1 : 0);
        unsigned freeUnits = owned > 1 ? 2 * (owned - 1) : 0;
        unsigned k = e > freeUnits ? e - freeUnits : 0;
        if (B == 0 && !ev.Group(STORE_GROUPS_ALL))
            return 0;
        return StoreEval::Upto(maximum, k, inCart);
    }
    case 15:
    case 17:
    case 18:
        return one;
    // Stricter than 33: any one of features 15, 17 and 18 closes it before the shared test.
    case 28:
        if (ev.Feat(15) || ev.Feat(17) || ev.Feat(18))
            return 0;
        // as 33
        [[fallthrough]];
    case 33:
        if (B == 0 && !ev.Group(STORE_GROUPS_ALL) && !ev.InCart(54))
            return 0;
        return one;
    case 29:
    case 30:
    // The three arrays share the index t - 29: feature 30 is closed by feature 17 and needs flag
    // 0x10, group 4 or product 54 in the cart.
    case 31: {
        static const unsigned owned[3] = {15, 17, 18};
        static const unsigned flag[3] = {0x8, 0x10, 0x20};
        static const unsigned group[3] = {STORE_GROUP_2, STORE_GROUP_4, STORE_GROUP_8};
        const unsigned i = t - 29;
        if (ev.Feat(owned[i]))
            return 0;
        if (!(F & flag[i]) && !ev.Group(group[i]) && !ev.InCart(54))
            return 0;
        return one;
    }
    case 32:
        if (!((X >> 32) & 1) && !ev.Group(STORE_GROUP_16) && !ev.InCart(54))
            return 0;
        return one;
    case 88:
        // Product 54 closes only when everything it covers is owned, each pair through either of
        // its features. Features 15, 30, 18 and 32 together close it; without 32 it stays open.
        if ((ev.Feat(15) || ev.Feat(29)) && (ev.Feat(17) || ev.Feat(30)) && (ev.Feat(18) || ev.Feat(31)) &&
            ev.Feat(32))
            return 0;
        return one;
    case 89:
    case 90:
    case 91:
    case 92:
    case 93:
        if (!ev.Base())
            return 0;
        return StoreEval::Upto(maximum, e, inCart);
    case 118:
    case 119: {
        if (!ev.Base() || ev.Feat(120) || ev.InCart(89))
            return 0;
        // Products 87 and 88 draw on one shared total in which an 88 weighs three. One owned 88
        // and one 87 in the cart give n = 4, which still allows one more 88. The cart is counted
        // here even when countCart is false.
        unsigned n = ev.Cart(87) + ev.Feat(118) + 3 * (ev.Feat(119) + ev.Cart(88));
        if (t == 118)
            return n > 8 ? 0 : (maximum > n ? maximum - n : 0);
        return n >= 6 ? 0 : (n >= 3 ? 1 : 2);
    }
    case 120:
        if (!ev.Base())
            return 0;
        // Excludes 87 and 88 in both directions: owning any of the three, or having one in the
        // cart, closes product 89, just as 89 closes the other two.
        return !ev.Feat(118) && !ev.Feat(119) && !ev.Feat(120) && !ev.InCart(87) && !ev.InCart(88) &&
                       !ev.InCart(89)
                   ? 1
                   : 0;
    case 132: {
        if (!one || !ev.Base())
            return 0;
        // The products that overlap with 99: six parts and their three sets. One in the cart
        // closes 99, and the part and set branches below refuse in turn when 99 is there.
        static const unsigned parts[9] = {68, 69, 77, 78, 96, 97, 70, 79, 98};
        for (unsigned p : parts)
            if (ev.InCart(p))
                return 0;
        unsigned n = 0;
        static const unsigned singles[6] = {98, 99, 108, 109, 129, 130};
        static const unsigned doubles[3] = {101, 110, 131};
        for (unsigned f : singles)
            n += ev.Feat(f) ? 1 : 0;
        for (unsigned f : doubles)
            n += ev.Feat(f) ? 2 : 0;
        // A set weighs two and a part one. Features 101, 110 and 129 give 5 and leave 99 open;
        // 101, 110 and 131 give 6 and close it.
        return n <= 5 ? 1 : 0;
    }
    default:
        break;
    }
    // Sets and their components.
    for (const StoreSet& set : s_storeSets) {
        if (set.product == product) {
            if (!one || !ev.Base())
                return 0;
            // The three-part set stays open while at most one part is owned or in the cart.
            if (t == 117) {
                unsigned have = 0;
                for (unsigned i = 0; i < set.parts; ++i)
                    have += ev.Have(set.partProducts[i], set.partFeatures[i]) ? 1 : 0;
                return have <= 1 ? 1 : 0;
            }
            const bool h0 = ev.Have(set.partProducts[0], set.partFeatures[0]);
            const bool h1 = ev.Have(set.partProducts[1], set.partFeatures[1]);
            // These three sets stay open until both parts are there, while the other two-part sets
            // close at the first part. Feature 98 alone leaves product 70 open, but feature 102
            // alone closes product 73.
            if (t == 101 || t == 110 || t == 131) {
                if (ev.Feat(132) || ev.InCart(99))
                    return 0;
                return !h0 || !h1 ? 1 : 0;
            }
            return !h0 && !h1 ? 1 : 0;
        }
        for (unsigned i = 0; i < set.parts; ++i) {
            if (set.partProducts[i] != product)
                continue;
            // A set already owned or in the cart contains this part, so the part is closed.
            if (!one || !ev.Base() || ev.Have(set.product, set.feature))
                return 0;
            const bool sharedWith99 = product == 68 || product == 69 || product == 77 || product == 78 ||
                                      product == 96 || product == 97;
            if (sharedWith99 && (ev.Feat(132) || ev.InCart(99)))
                return 0;
            return 1;
        }
    }
    // Reached by products that passed the flag tests and have no counter rule of their own, such
    // as 0-16; only the maximum limits them.
    return remaining;
}

// Both ends are included.
bool StoreFileIn(unsigned product, unsigned first, unsigned last) { return product >= first && product <= last; }

// ---- price tables (table 1: store prices; 2 and 3: phone payment) ----

float s_storePrices[3][STORE_PRODUCTS][STORE_CURRENCIES];

// A product out of range yields zeros, which covers a cart without a phone product; table is not
// checked and must be 0 to 2.
void StoreFileCopyRow(unsigned table, unsigned product, float out[STORE_CURRENCIES]) {
    if (product >= STORE_PRODUCTS) {
        for (unsigned c = 0; c < STORE_CURRENCIES; ++c)
            out[c] = 0;
        return;
    }
    memcpy(out, s_storePrices[table][product], sizeof(float) * STORE_CURRENCIES);
}

// ---- art ----

struct StoreArtEntry {
    // An entry is kept once its file has been requested. file is null before a successful open and
    // again after an early release, so loaded, not file, tells whether the art is there.
    uint32_t fileId;
    HFile file;
    bool loaded;
};
TArray<StoreArtEntry> s_storeArt;

}  // namespace

// ---- account and span ----

void StoreAccountRead(StoreAccount* account) {
    account->flags = GcGetAccountFlags(1);
    account->flagsEx = GcGetAccountFlagsEx(1);
    for (unsigned id = 0; id < STORE_FEATURE_IDS; ++id)
        account->features[id] = GcGetAccountFeature(id);
}

// Worked out on every call, so a change of territory or language takes effect at once.
unsigned StoreGetCurrentSpan() {
    return ConstStoreGetTypeSpan(GcGetHomeTerritory(), TextGetLanguage());
}

bool StoreIsInSpan(const ConstStoreItem* record, unsigned span) {
    // A data2 of 0 puts the item in every span; a null record is in none.
    return record && (record->data2 == 0 || record->data2 == span);
}

unsigned StoreGetProductMaxUnits(unsigned product) {
    return product < STORE_PRODUCTS ? ConstStoreGet(product)->bytes[0] : 0;
}

unsigned StoreGetProductGroups(unsigned product) {
    // Groups say what a product in the cart counts as, and a product can be in several: 64 gives
    // groups 2 and 16, 67 gives all four. They cannot be derived from s_storeRules: products 0-6
    // grant flag 1 but belong to no group.
    unsigned groups = 0;
    if (StoreFileIn(product, 31, 36) || product == 63 || product == 18 || product == 64 || product == 67)
        groups |= STORE_GROUP_2;
    if (StoreFileIn(product, 7, 12) || product == 63 || product == 65 || product == 67)
        groups |= STORE_GROUP_4;
    if (product == 14 || product == 63 || product == 66 || product == 67)
        groups |= STORE_GROUP_8;
    if (product == 17 || product == 18 || StoreFileIn(product, 64, 67))
        groups |= STORE_GROUP_16;
    return groups;
}

bool StoreCartHasGroup(const CStoreShopCart* cart, unsigned mask) {
    // Entries with a count of 0 do not contribute their groups.
    for (const StoreCartEntry& entry : cart->entries)
        if (entry.count && (StoreGetProductGroups(entry.record->index) & mask))
            return true;
    return false;
}

// ---- units and blocks ----

unsigned StoreCartGetBuyableCountFor(const CStoreShopCart* cart, const StoreAccount* account, unsigned product,
                                     bool countCart) {
    StoreEval ev = {cart, account};
    return StoreFileBuyable(ev, product, countCart);
}

unsigned StoreCartGetBuyableCount(const CStoreShopCart* cart, unsigned product, bool countCart) {
    // The whole account is read again on each call; to check many products, read it once and use
    // the For form.
    StoreAccount account;
    StoreAccountRead(&account);
    return StoreCartGetBuyableCountFor(cart, &account, product, countCart);
}

unsigned StoreCartGetAddBlockFor(const CStoreShopCart* cart, const StoreAccount* account, unsigned product) {
    // A full cart is reported first, even for a product that could not be bought anyway.
    if (StoreCartTotalUnits(cart) >= STORE_CART_UNITS_MAX)
        return STORE_BLOCK_CART_FULL;
    if (StoreCartGetBuyableCountFor(cart, account, product, true))
        return STORE_BLOCK_NONE;
    // From here on nothing can be bought, and the code only picks the reason. A missing
    // requirement is named when it is what stands in the way; if it is met, the cause lies
    // elsewhere and the answer is the general STORE_BLOCK_UNAVAILABLE.
    StoreEval ev = {cart, account};
    const unsigned B = ev.B();
    const unsigned XH = (unsigned)(account->flagsEx >> 32) & 0x3;
    const unsigned p = product;
    if (p == 19 || StoreFileIn(p, 58, 62) || StoreFileIn(p, 68, 83) || p == 87 || StoreFileIn(p, 90, 99))
        return ev.Base() ? STORE_BLOCK_UNAVAILABLE : STORE_BLOCK_NEEDS_BASE;
    // Narrower than Base(): an account with only flag 0x8 passes Base() but still needs a base for
    // these two.
    if (p == 17 || p == 56)
        return (B & 7) || ev.Group(STORE_GROUPS_BASE) ? STORE_BLOCK_UNAVAILABLE : STORE_BLOCK_NEEDS_BASE;
    if (p == 57)
        return (B & 7) || ev.Group(STORE_GROUPS_BASE | STORE_GROUP_16) ? STORE_BLOCK_UNAVAILABLE
                                                                       : STORE_BLOCK_NEEDS_BASE;
    if (StoreFileIn(p, 37, 42))
        return (B & 1) ? STORE_BLOCK_UNAVAILABLE : STORE_BLOCK_NEEDS_FLAG1;
    if (p == 49 || p == 55)
        return ev.Base() || ev.InCart(54) ? STORE_BLOCK_UNAVAILABLE : STORE_BLOCK_NEEDS_PRODUCT;
    // The same flags and groups as features 29-31 in StoreFileBuyable, indexed by p - 50; a change
    // there has to be repeated here, or the reason shown will not match the rule.
    if (StoreFileIn(p, 50, 52)) {
        static const unsigned flag[3] = {0x8, 0x10, 0x20};
        static const unsigned group[3] = {STORE_GROUP_2, STORE_GROUP_4, STORE_GROUP_8};
        const unsigned i = p - 50;
        return (B & flag[i]) || ev.Group(group[i]) || ev.InCart(54) ? STORE_BLOCK_UNAVAILABLE
                                                                     : STORE_BLOCK_NEEDS_PRODUCT;
    }
    if (p == 53)
        return (XH & 1) || ev.Group(STORE_GROUP_16) || ev.InCart(54) ? STORE_BLOCK_UNAVAILABLE
                                                                      : STORE_BLOCK_NEEDS_PRODUCT;
    return STORE_BLOCK_UNAVAILABLE;
}

unsigned StoreCartGetAddBlock(const CStoreShopCart* cart, unsigned product) {
    StoreAccount account;
    StoreAccountRead(&account);
    return StoreCartGetAddBlockFor(cart, &account, product);
}

// ---- sale prices ----

bool StoreCartIsOnSale(const CStoreShopCart* cart, unsigned product, bool strict) {
    // The order decides which single product gets the sale price in strict mode, so it is not just
    // a list of members.
    static const unsigned priority[] = {14, 7, 8, 9, 10, 11, 12, 31, 32, 33, 34, 35, 36};
    const unsigned options = cart->optionFlags;
    if (StoreFileIn(product, 7, 12) || product == 14 || StoreFileIn(product, 31, 36)) {
        // Option 0x10 puts all of these on sale and overrides the choice below; without it, 0x4 is
        // required.
        if (options & 0x10)
            return true;
        if (!(options & 0x4))
            return false;
        // Non-strict asks whether the product can be on sale at all; strict asks whether this one
        // gets the sale price given what is in the cart.
        if (!strict)
            return true;
        // With discount 2 the primary product itself is the reduced one, and while there is none,
        // each of them qualifies.
        if (cart->discount == 2)
            return product == cart->primary || cart->primary == STORE_PRODUCT_NONE;
        if (product == cart->primary)
            return false;
        // Otherwise the primary pays full price and the first other product found in the cart is
        // reduced. With primary 7 and 7, 8 and 14 in the cart, 14 is on sale and 8 is not.
        for (unsigned p : priority) {
            if (p != cart->primary && StoreCartFindProduct(cart, p) != (unsigned)-1)
                return p == product;
        }
        // No second product is in the cart yet, so any candidate would be the reduced one,
        // provided there is a primary.
        return cart->primary != STORE_PRODUCT_NONE;
    }
    if (product == 17 || product == 63)
        return (options & 0x10) != 0;
    if (product == 19)
        return (options & 0x2000) != 0;
    if (StoreFileIn(product, 49, 53) || product == 87)
        return (options & 0x800) != 0;
    if (product == 61)
        return (options & (0x8 | 0x2000)) != 0;
    if (product == 70 || product == 79 || product == 98)
        return (options & 0x1000) != 0;
    return false;
}

// Looks up the regular price that belongs to a known sale price, for example 6.74 to 8.99 in
// currency 2. The comparison is exact, so the constants need their f suffix: as doubles they would
// not equal the stored floats. An unlisted price or currency gives 0.
float StoreCartGetListPrice(const CStoreShopCart* cart, float price) {
    switch (cart->currency) {
    case 0:
    case 1:
        if (price == 4.95f)
            return 9.95f;
        if (price == 4.99f || price == 7.49f)
            return 9.99f;
        return 0;
    case 2:
        return price == 4.49f || price == 6.74f ? 8.99f : 0;
    case 3:
        return price == 2.99f || price == 4.49f ? 5.99f : 0;
    default:
        return 0;
    }
}

void StoreCartGetPriceRecord(const CStoreShopCart* cart, unsigned product, bool strict, StorePriceRecord* out) {
    // A product that is not on sale leaves listPrice at 0.
    memset(out, 0, sizeof(*out));
    out->currency = cart->currency;
    StoreGetPriceRow(product, out->prices);
    if (!StoreCartIsOnSale(cart, product, strict))
        return;
    // Two kinds of sale: for these products the table holds the full price, which becomes the list
    // price while the prices are halved (50 becomes list 50, price 25). For the others the table
    // already holds the sale price and the list price is looked up.
    const bool halved = StoreFileIn(product, 7, 12) || product == 14 || product == 17 ||
                        StoreFileIn(product, 31, 36) || product == 63;
    // Keeps the index inside the row when the currency is out of range; listPrice is then set to
    // 0.
    const unsigned column = cart->currency < STORE_CURRENCIES ? cart->currency : 0;
    if (halved) {
        out->listPrice = cart->currency < STORE_CURRENCIES ? out->prices[column] : 0;
        StoreGetHalfPriceRow(product, out->prices);
    } else {
        out->listPrice = cart->currency < STORE_CURRENCIES ? StoreCartGetListPrice(cart, out->prices[column]) : 0;
    }
}

// ---- price tables ----

void StoreGetPriceRow(unsigned product, float out[STORE_CURRENCIES]) {
    StoreFileCopyRow(0, product, out);
}

void StoreGetHalfPriceRow(unsigned product, float out[STORE_CURRENCIES]) {
    StoreFileCopyRow(0, product, out);
    // Halves every currency without rounding, so 9.99 gives about 4.995.
    for (unsigned c = 0; c < STORE_CURRENCIES; ++c)
        out[c] /= 2;
}

void StoreCartGetPhoneRow2(const CStoreShopCart* cart, float out[STORE_CURRENCIES]) {
    StoreFileCopyRow(1, cart->phoneProduct, out);
}

void StoreCartGetPhoneRow3(const CStoreShopCart* cart, float out[STORE_CURRENCIES]) {
    StoreFileCopyRow(2, cart->phoneProduct, out);
}

bool StoreCartSetCatalogue(CStoreShopCart* cart, const GcStoreCatalogue* catalogue) {
    // The record's own bounds are the hard limit; the server's nominal 78
    // items are only a note.
    const unsigned currency = catalogue->field3;
    const unsigned discount = catalogue->field2;
    const unsigned items = catalogue->itemCount;
    // Everything is checked before anything is written, so a refused catalogue leaves the cart and
    // the price tables as they were.
    if (currency >= STORE_CURRENCIES || discount >= STORE_DISCOUNTS || items > GC_STORE_CATALOGUE_ITEMS) {
        LogMsg(LOG_SEVERITY_WARNING, "Store: catalogue refused (currency %u, discount %u, %u items)", currency,
               discount, items);
        return false;
    }
    if (items > STORE_CATALOGUE_ITEMS_EXPECTED)
        LogMsg(LOG_SEVERITY_NOTE, "Store: catalogue of %u items (more than %u)", items,
               (unsigned)STORE_CATALOGUE_ITEMS_EXPECTED);
    cart->currency = currency;
    // Products missing from the new catalogue end up with a store price of 0 rather than an old
    // one.
    memset(s_storePrices[0], 0, sizeof(s_storePrices[0]));
    // vectors 0, 1, 2 are price tables 1, 3, 2.
    static const unsigned table[3] = {0, 2, 1};
    for (unsigned i = 0; i < items; ++i) {
        const unsigned code = catalogue->itemValue[i];
        // The search goes on after a match, so products sharing a code all get the price; a code
        // that no product has is ignored.
        for (unsigned j = 0; j < STORE_PRODUCTS; ++j) {
            if (StoreGetProductCode(j) != code)
                continue;
            for (unsigned v = 0; v < 3; ++v)
                for (unsigned c = 0; c < STORE_CURRENCIES; ++c)
                    s_storePrices[table[v]][j][c] = catalogue->vectors[v][c][i];
        }
    }
    cart->discount = discount;
    return true;
}

// ---- art ----

bool StoreArtRequest(unsigned fileId, bool release) {
    if (!fileId)
        return false;
    StoreArtEntry* entry = nullptr;
    for (StoreArtEntry& e : s_storeArt)
        if (e.fileId == fileId)
            entry = &e;
    // The download is requested once per file, when its entry is made; later calls only check
    // progress, so callers may ask repeatedly.
    if (!entry) {
        const uint32_t id = fileId;
        DownloadRequestFiles(1, &id, STORE_ART_DOWNLOAD_FLAGS);
        s_storeArt.Add(StoreArtEntry{fileId, nullptr, false});
        entry = &s_storeArt.Top();
    }
    // Tested before file because a released entry has a null file and would otherwise be opened
    // again.
    if (entry->loaded)
        return true;
    if (!entry->file) {
        entry->file = FileOpenDefaultArchive(fileId, FILE_OPEN_READ, nullptr);
        // The entry stays, so the next call tries to open the file again without a second download
        // request.
        if (!entry->file)
            return false;
    }
    if (!FileIsLoaded(entry->file))
        return false;
    // Set before the broadcast, so a receiver that asks for the same file gets true and does not
    // set off another broadcast.
    entry->loaded = true;
    if (release) {
        HandleClose(entry->file);
        entry->file = nullptr;
    }
    FrameBroadcastMessage(STORE_MSG_ART_LOADED, fileId, 0);
    return true;
}

void StoreArtRequestCategory(unsigned category) {
    if (category >= ConstStoreGetCategoryCount())
        return;
    const ConstStoreCategory* cat = ConstStoreGetCategory(category);
    const unsigned span = StoreGetCurrentSpan();
    // first and end bound a half-open range of item pointers; a null first is an empty category.
    for (const ConstStoreItem* const* p = cat->first; p && p != cat->end; ++p) {
        const ConstStoreItem* record = *p;
        if (!StoreIsInSpan(record, span))
            continue;
        // Ids of 0 are skipped by StoreArtRequest, and the files stay open because release is
        // false.
        const unsigned files[4] = {record->pictureFileId, record->data8, record->value, record->fileId};
        for (unsigned f : files)
            StoreArtRequest(f, false);
    }
}

void StoreArtReleaseAll() {
    for (StoreArtEntry& entry : s_storeArt)
        if (entry.file)
            HandleClose(entry.file);
    // Also forgets which files were loaded, so a later request starts over with a download and a
    // new broadcast.
    s_storeArt.Clear();
}

unsigned StoreArtCount() {
    // Counts the files requested, whether or not they have been loaded.
    return s_storeArt.Count();
}
