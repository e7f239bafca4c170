// Download manifests.
//
// The manifests are tables of base ids.  This build's data set numbers its
// files from 0x2000 upward (the ids below belong to the client's own files
// and the file client's tables) and deals them out in turn: base id
// 0x2000 + 3 i + m is the i-th id of manifest m.  Manifest 0 (the start-up
// files) holds 4711 ids, manifest 1 (prefetched at normal priority) 3659,
// manifest 2 (prefetched at low priority) 109; so the three are disjoint and
// each is ascending.
#include "qv/const/constmanifest.h"

#include "base/os/win32/exe/errdump/ederror.h"

namespace {

const uint32_t MANIFEST_FIRST_ID = 0x2000;
const unsigned s_counts[CONST_MANIFESTS] = {4711, 3659, 109};
const uint32_t PROGRAM_FILE_ID = 381229;

struct Manifests {
    uint32_t* ids[CONST_MANIFESTS];
    Manifests() {
        for (unsigned m = 0; m < CONST_MANIFESTS; ++m) {
            ids[m] = new uint32_t[s_counts[m]];
            for (unsigned i = 0; i < s_counts[m]; ++i)
                ids[m][i] = MANIFEST_FIRST_ID + 3 * i + m;
        }
    }
};

}  // namespace

const uint32_t* ConstManifestGet(unsigned manifest, unsigned* count) {
    if (!(manifest < CONST_MANIFESTS)) {
        AssertFail("manifest < CONST_MANIFESTS", __FILE__, __LINE__);
        *count = 0;
        return nullptr;
    }
    static const Manifests s_manifests;
    *count = s_counts[manifest];
    return s_manifests.ids[manifest];
}

uint32_t ConstManifestGetDefault() { return PROGRAM_FILE_ID; }
