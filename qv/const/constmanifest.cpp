// Download manifests and the manifest lookup.  The lists are generated
// (constitemdata.cpp).
#include "qv/const/constmanifest.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "qv/const/constdata.h"

// Serves the generated manifest lists by number and steps through the sorted lookup records of one
// key. To get every record of a key, call the find again with the same key and cursor until it
// answers null. The cursor is the only state kept between calls, so a search for another key has
// to start from 0.
const uint32_t* ConstManifestGet(unsigned manifest, unsigned* count) {
    switch (manifest) {
        case CONST_MANIFEST_STARTUP:
        case CONST_MANIFEST_PREFETCH:
        case CONST_MANIFEST_PREFETCH_LOW:
            *count = g_constManifest[manifest].count;
            return g_constManifest[manifest].ids;
        default:
            AssertFail("No valid case for switch variable 'manifest'", __FILE__, __LINE__);
            *count = 0;
            return nullptr;
    }
}

uint32_t ConstManifestGetDefault() { return g_constManifestDefault; }

const ConstManifestRecord* ConstManifestFind(uint32_t key, unsigned* cursor) {
    const unsigned n = CONST_ARRSIZE(g_constManifestLookup);
    // The cursor holds one past the position last answered.
    unsigned position = *cursor;
    // Lower bound, so equal keys are answered from their first record: with keys 3, 5, 5, 9, key 5
    // ends at position 1.
    if (!position) {
        unsigned lo = 0, hi = n;
        while (lo < hi) {
            const unsigned mid = (lo + hi) / 2;
            if (g_constManifestLookup[mid].key < key)
                lo = mid + 1;
            else
                hi = mid;
        }
        position = lo;
    }
    // The position equals n when the key is above the whole table or the cursor has passed the
    // last record, so it is tested before the read.
    if (position < n && g_constManifestLookup[position].key == key) {
        *cursor = position + 1;
        return &g_constManifestLookup[position];
    }
    *cursor = position;
    return nullptr;
}
