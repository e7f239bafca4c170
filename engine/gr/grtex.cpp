// Textures: interim entry points until the texture module lands.
#include "engine/gr/grtex.h"
#include "base/rtl/log.h"

namespace {
void NotBuilt(const char* name) {
    LogMsg(LOG_SEVERITY_WARNING, "%s: not built", name);
}
} // namespace

HGrTexture GrTextureCreate(void* const*, unsigned, const Coord2u&, unsigned, unsigned) { NotBuilt(__func__); return nullptr; }
HGrTexture GrTextureCreateEmpty(unsigned, const Coord2u&, unsigned, unsigned) { NotBuilt(__func__); return nullptr; }
HGrTexture GrTextureCreateRenderTarget(const Coord2u&, bool) { NotBuilt(__func__); return nullptr; }
HGrTexture GrTextureCreateRenderTargetFormat(const Coord2u&, unsigned, bool) { NotBuilt(__func__); return nullptr; }
void GrTextureSetRenderTargetSize(HGrTexture, const Coord2u&, unsigned) { NotBuilt(__func__); }
HGrTexture GrTextureCreateFromFile(const wchar_t*, unsigned) { NotBuilt(__func__); return nullptr; }
HGrTexture GrTextureDuplicate(HGrTexture) { NotBuilt(__func__); return nullptr; }
unsigned GrTextureSampleAlpha(HGrTexture, const Coord2f&, unsigned) { NotBuilt(__func__); return 255; }
void GrTextureSetModifyLimit(bool) { NotBuilt(__func__); }
void GrTextureAdjustColors(HGrTexture, float, float, float, float, float) { NotBuilt(__func__); }
void GrTextureBltTexture(HGrTexture, const Coord2u&, HGrTexture, const Rect2u&, unsigned, unsigned) { NotBuilt(__func__); }
void GrTextureBlt(HGrTexture, const Coord2u&, HGrTexture, unsigned) { NotBuilt(__func__); }
void GrTextureRemoveLevel(HGrTexture, bool) { NotBuilt(__func__); }
void GrTextureUnpack(HGrTexture, unsigned) { NotBuilt(__func__); }
CIGrTexture* IGrTextureFromHandle(HGrTexture) { NotBuilt(__func__); return nullptr; }
HGrTexture IGrTextureCreateHandle(CIGrTexture*) { NotBuilt(__func__); return nullptr; }
void IGrTextureAddRef(CIGrTexture*) { NotBuilt(__func__); }
void IGrTextureRelease(CIGrTexture*) { NotBuilt(__func__); }
CIGrTexture* IGrTextureCreate(void* const*, unsigned, const Coord2u&, unsigned, unsigned) { NotBuilt(__func__); return nullptr; }
CIGrTexture* IGrTextureCreateFromFile(const wchar_t*, unsigned) { NotBuilt(__func__); return nullptr; }
unsigned IGrTextureGetType(CIGrTexture*) { NotBuilt(__func__); return DDI_TEXTURE_2D; }
unsigned IGrTextureGetId(CIGrTexture*) { NotBuilt(__func__); return DDI_INVALID_ID; }
bool IGrTextureIsReady(CIGrTexture*) { NotBuilt(__func__); return false; }
void IGrTextureFinish(CIGrTexture*) { NotBuilt(__func__); }
void IGrTextureSetReleaseCallback(CIGrTexture*, GrTextureReleaseProc, void*) { NotBuilt(__func__); }
void IGrTextureMakeUnique(CIGrTexture*) { NotBuilt(__func__); }
unsigned IGrTextureGetCopyCount() { return 0; }
unsigned IGrTextureGetChangeCount() { return 0; }
void IGrTextureResetModifyCount() {}
void IGrTextureProcessFrame() {}
void IGrTextureFlushUpdates() {}
bool DdiTextureIsValid(unsigned) { NotBuilt(__func__); return false; }
unsigned DdiTextureGetType(unsigned) { NotBuilt(__func__); return DDI_TEXTURE_2D; }
void DdiTextureGetDesc(unsigned, Coord2u*, unsigned*, unsigned*) { NotBuilt(__func__); }
unsigned DdiTextureGetFormat(unsigned, unsigned, unsigned*, unsigned*) { NotBuilt(__func__); return 0; }
void DdiTextureReleaseBits(unsigned) { NotBuilt(__func__); }
void DdiTextureBlt(unsigned, void*, unsigned, unsigned, unsigned) { NotBuilt(__func__); }
void DdiTextureBltRect(unsigned, void* const*, unsigned, const unsigned*, const Coord2u&, const Coord2u&, const Rect2u&, unsigned) { NotBuilt(__func__); }
