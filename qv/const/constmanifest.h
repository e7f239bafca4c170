// Download manifests: the base ids the client fetches before it starts
// (manifest 0) and the two sets it prefetches afterwards (1 and 2), and the
// id of this program's own program file on the file servers.
#pragma once
#include <stdint.h>

enum : unsigned {
    CONST_MANIFESTS = 3,
    CONST_MANIFEST_STARTUP = 0,
    CONST_MANIFEST_PREFETCH = 1,
    CONST_MANIFEST_PREFETCH_LOW = 2,
};

// The ascending base ids of a manifest and their count; null (count 0)
// with an assertion for a manifest out of range.
const uint32_t* ConstManifestGet(unsigned manifest, unsigned* count);
// The program file id this program was built as.
uint32_t ConstManifestGetDefault();

// Manifest lookup records, sorted by key.
struct ConstManifestRecord {
    uint32_t key;
    uint32_t values[4];
};
// The next record of the key (cursor 0 to start), or null.
const ConstManifestRecord* ConstManifestFind(uint32_t key, unsigned* cursor);

struct ConstManifestList {
    uint32_t count;
    const uint32_t* ids;
};
