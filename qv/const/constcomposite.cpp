// Composite texture tables.  The tables are generated (constcolordata.cpp).
#include "qv/const/constcomposite.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "qv/const/constdata.h"

// Finds the blits of one component by way of an offset table, since all blits lie in one shared
// array. The indexes are checked one by one before use, and a refused index gives null with a
// count of 0. The returned pointer leads into the shared array and is good for count records only.
const ConstCompositeBlit* ConstCompositeGetBlits(unsigned profession, unsigned sex, unsigned blitId,
                                                 unsigned component, unsigned* count) {
    if (!count) {
        AssertFail("count", __FILE__, __LINE__);
        return nullptr;
    }
    *count = 0;
    if (!(profession < CHAR_PROFESSIONS)) {
        AssertFail("profession < CHAR_PROFESSIONS", __FILE__, __LINE__);
        return nullptr;
    }
    if (!(sex < CHAR_APPEARANCE_SEXES)) {
        AssertFail("sex < CHAR_APPEARANCE_SEXES", __FILE__, __LINE__);
        return nullptr;
    }
    if (!(blitId < MODEL_NUM_TEX_BLITIDS)) {
        AssertFail("blitId < MODEL_NUM_TEX_BLITIDS", __FILE__, __LINE__);
        return nullptr;
    }
    if (!(component < COMPOSITE_COMPONENTS)) {
        AssertFail("component < COMPOSITE_COMPONENTS", __FILE__, __LINE__);
        return nullptr;
    }
    // Each offset also ends the component before it, so the row needs one entry more than there
    // are components; component 7 reads firsts[8]. Offsets 10 and 13 mean three blits from record
    // 10, and equal offsets mean none, with a pointer that is still not null.
    const uint16_t* firsts = g_constCompositeFirst[profession][sex][blitId];
    *count = firsts[component + 1] - firsts[component];
    return g_constCompositeBlit + firsts[component];
}

unsigned ConstCompositeGetComponent(unsigned type) {
    if (!(type < CONST_ARRSIZE(g_constCompositeComponent))) {
        AssertFail("type < arrsize(s_components)", __FILE__, __LINE__);
        type = 0;
    }
    return g_constCompositeComponent[type];
}

const ConstCompositeDims* ConstCompositeGetDims(unsigned blitId) {
    // Unlike the blit lookup, a bad id falls back to entry 0, so the result is never null.
    if (!(blitId < CONST_ARRSIZE(g_constCompositeDims))) {
        AssertFail("blitId < arrsize(s_dims)", __FILE__, __LINE__);
        blitId = 0;
    }
    return &g_constCompositeDims[blitId];
}

unsigned ConstCompositeGetFormat(unsigned blitId) {
    if (!(blitId < CONST_ARRSIZE(g_constCompositeFormat))) {
        AssertFail("blitId < arrsize(s_format)", __FILE__, __LINE__);
        blitId = 0;
    }
    return g_constCompositeFormat[blitId];
}
