// Model textures and blit-texture slots.
//
// Not built yet beyond what the material sets read: the two effects tables
// exist but are never loaded, the hold-sync counter and the material variant
// are kept, and no texture of a geometry is loaded here.  The texture-effect
// lookup finds no effect.
#include "engine/model/mdltex.h"

#include "base/rtl/log.h"
#include "engine/model/mdlmtl.h"

ModelEffects s_effectsById;
ModelEffects s_effectsByPath;

namespace {
int32_t s_holdSyncTextures;
uint32_t s_materialVariant;
}  // namespace

void ModelHoldSyncTextures(bool hold) {
    s_holdSyncTextures += hold ? 1 : -1;
}

int32_t MdlTexGetHoldSyncCount() {
    return s_holdSyncTextures;
}

uint32_t ModelGetMaterialVariant() {
    return s_materialVariant;
}

void ModelSetMaterialVariant(uint32_t value) {
    if (value == s_materialVariant)
        return;
    MdlMtlsPurgeAll();
    s_materialVariant = value;
}

HGrTexture* MdlTexGetMipTextures(ModelGeometry*) {
    LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "MdlTexGetMipTextures: not built");
    return nullptr;
}

bool MdlTexFindLayerEffect(ModelEffects*, int32_t, unsigned*, HGrTexture*, unsigned*, uint32_t*, int*, int*, unsigned,
                           uint32_t*, const void**) {
    return false;
}

void MdlTexShutdown() {
    MdlTexReleaseShared();
    MdlMtlsPurgeAll();
}
