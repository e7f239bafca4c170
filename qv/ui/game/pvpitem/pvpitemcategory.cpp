// The category table of PvP equipment (pvpitemcategory.h).
#include "qv/ui/game/pvpitem/pvpitemcategory.h"

#include "base/os/win32/exe/errdump/ederror.h"

namespace {

// Answers questions about a category from one constant table indexed by category number, so the
// row order is the numbering. Title, slot and assumed type go through CategoryOf, which asserts on
// a number past the table; the type test does its own range check and quietly answers false.
struct PvpCategory {
    unsigned title;
    unsigned slot;
    unsigned assumedType;
    unsigned typeCount;
    // Only the first typeCount entries count. The rest are zero-filled, so a scan of all five
    // would wrongly match item type 0.
    unsigned types[5];
};

const PvpCategory s_categories[PVP_ITEM_CATEGORIES] = {
    {54107, 0, 46, 5, {5, 15, 26, 32, 35}},
    {54108, 0, 46, 5, {2, 22, 27, 28, 36}},
    {50509, 1, 46, 3, {12, 24, 39}},
    {54109, 4, 16, 1, {16}},
    {54110, 2, 7, 1, {7}},
    {54111, 6, 13, 1, {13}},
    {54112, 3, 19, 1, {19}},
    {54113, 5, 4, 1, {4}},
};

const PvpCategory* CategoryOf(unsigned category) {
    if (category < PVP_ITEM_CATEGORIES)
        return &s_categories[category];
    AssertFail("0", __FILE__, __LINE__);
    return nullptr;
}

}  // namespace

unsigned PvpItemCategoryTitle(unsigned category) {
    const PvpCategory* c = CategoryOf(category);
    // The fallback serves callers when AssertFail returns.
    return c ? c->title : 100298u;
}

unsigned PvpItemCategorySlot(unsigned category) {
    const PvpCategory* c = CategoryOf(category);
    return c ? c->slot : (unsigned)PVP_ITEM_NO_SLOT;
}

bool PvpItemCategoryHasType(unsigned category, unsigned itemType) {
    if (category >= PVP_ITEM_CATEGORIES)
        return false;
    const PvpCategory& c = s_categories[category];
    for (unsigned i = 0; i < c.typeCount; ++i)
        if (c.types[i] == itemType)
            return true;
    return false;
}

unsigned PvpItemCategoryAssumedType(unsigned category) {
    const PvpCategory* c = CategoryOf(category);
    return c ? c->assumedType : (unsigned)PVP_ITEM_NO_TYPE;
}
