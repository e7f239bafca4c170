// Texture effects.
//
// Not built yet: an effect key is looked up in the table, but its layers
// are never appended, so every material built for a key takes the
// no-effect material.
#include "engine/model/mdltexfx.h"

#include "base/rtl/log.h"
#include "engine/model/mdlmtl.h"
#include "engine/model/mdltex.h"
#include "engine/model/zmet/zmet.h"

namespace {

// Whether the sorted key table of the effects file holds the key.
bool HasKey(const ModelEffectsHeader* header, uint32_t key) {
    const uint8_t* keys = ModelEffectsRel(&header->relKeys);
    unsigned lo = 0, hi = header->keyCount;
    while (lo < hi) {
        unsigned mid = lo + (hi - lo) / 2;
        uint32_t k = ModelEffectsWord(keys + 4 * mid);
        if (k == key)
            return true;
        if (k < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return false;
}

} // namespace

bool MdlTexFindLayerEffect(ModelEffects* table, int32_t key, unsigned*, HGrTexture*, unsigned*, uint32_t*,
                           int*, int*, unsigned, uint32_t*, const void** entryOut) {
    if (entryOut)
        *entryOut = nullptr;
    if (!table || !table->header || !HasKey(table->header, (uint32_t)key))
        return false;
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "MdlTexFindLayerEffect: not built");
    return false;
}

void MdlTexAddEffect(CModel*, uint32_t) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "MdlTexAddEffect: not built");
}

void MdlTexRemoveEffect(CModel*, uint32_t) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "MdlTexRemoveEffect: not built");
}
