// The store catalogue: CONST_STORE_ITEMS records and their categories.
#pragma once
#include <stdint.h>

enum : unsigned { CONST_STORE_ITEMS = 100 };

struct ConstStoreItem {
    uint32_t index;
    uint8_t category;
    uint8_t bytes[3];
    uint32_t data2;
    uint32_t textId1;
    uint32_t textId2;
    uint32_t data5;
    uint32_t textId3;
    uint32_t pictureFileId;
    uint32_t data8;
    uint32_t value;
    uint32_t fileId;
};

// A category: {first, end} of its store-item pointers.
struct ConstStoreCategory {
    const ConstStoreItem* const* first;
    const ConstStoreItem* const* end;
};

const ConstStoreItem* ConstStoreGet(unsigned index);
// The category (below ConstStoreGetCategoryCount; the one past the last is
// the empty category).
const ConstStoreCategory* ConstStoreGetCategory(unsigned category);
unsigned ConstStoreGetCategoryCount();
unsigned ConstStoreGetTypeSpan(unsigned mode, unsigned itemType);
// Sorts the store records into categories (run once at start-up).
void ConstStoreSort();
