// The store catalogue.  The records are generated (constitemdata.cpp); at
// start-up an array of pointers to them is sorted by category with the
// catalogue's own quicksort (the order of records of one category follows
// from it, so it is not std::sort) and cut into categories.
#include "qv/const/conststore.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "qv/const/constdata.h"

namespace {

const ConstStoreItem* s_sorted[CONST_STORE_ITEMS];
// The categories in ascending category order, then the empty category.
ConstStoreCategory s_category[CONST_STORE_ITEMS + 1];
unsigned s_categories;   // including the empty one

void Swap(const ConstStoreItem** a, const ConstStoreItem** b) {
    const ConstStoreItem* t = *a;
    *a = *b;
    *b = t;
}

// Middle element as pivot, swapped to the front; partition from both ends;
// the smaller part first.
void QuickSort(const ConstStoreItem** a, int lo, int hi) {
    while (lo < hi) {
        Swap(&a[lo], &a[(lo + hi) / 2]);
        const unsigned pivot = a[lo]->category;
        int i = lo, j = hi + 1;
        for (;;) {
            do {
                ++i;
            } while (i <= hi && a[i]->category < pivot);
            do {
                --j;
            } while (a[j]->category > pivot);
            if (i >= j)
                break;
            Swap(&a[i], &a[j]);
        }
        Swap(&a[lo], &a[j]);
        if (j - lo < hi - j) {
            QuickSort(a, lo, j - 1);
            lo = j + 1;
        } else {
            QuickSort(a, j + 1, hi);
            hi = j - 1;
        }
    }
}

struct StoreStartup {
    StoreStartup() { ConstStoreSort(); }
};
const StoreStartup s_storeStartup;

}  // namespace

void ConstStoreSort() {
    for (unsigned i = 0; i < CONST_STORE_ITEMS; ++i)
        s_sorted[i] = &g_constStore[i];
    QuickSort(s_sorted, 0, CONST_STORE_ITEMS - 1);
    unsigned n = 0;
    for (unsigned i = 0; i < CONST_STORE_ITEMS;) {
        unsigned end = i + 1;
        while (end < CONST_STORE_ITEMS && s_sorted[end]->category == s_sorted[i]->category)
            ++end;
        s_category[n++] = {&s_sorted[i], s_sorted + end};
        i = end;
    }
    s_category[n++] = {nullptr, nullptr};
    s_categories = n;
}

const ConstStoreItem* ConstStoreGet(unsigned index) {
    if (!(index < CONST_STORE_ITEMS)) {
        AssertFail("index < arrsize(s_store)", __FILE__, __LINE__);
        index = 0;
    }
    return &g_constStore[index];
}

const ConstStoreCategory* ConstStoreGetCategory(unsigned category) {
    if (!(category < s_categories)) {
        AssertFail("category < s_categories", __FILE__, __LINE__);
        return &s_category[s_categories - 1];
    }
    return &s_category[category];
}

unsigned ConstStoreGetCategoryCount() { return s_categories - 1; }

unsigned ConstStoreGetTypeSpan(unsigned mode, unsigned itemType) {
    if (mode != 2)
        return 1;
    switch (itemType) {
        case 2: return 3;
        case 3: return 5;
        case 4: return 4;
        case 5: return 6;
        default: return 2;
    }
}
