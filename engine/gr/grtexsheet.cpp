// Texture sheets: interim entry points until the sheets are built.  Each
// logs and fails, so font pages find no sheet and text models are refused.
#include "engine/gr/grtexsheet.h"
#include "base/rtl/log.h"

CIGrTextureSheet* IGrTextureSheetCreate(const Coord2u&, unsigned, unsigned) {
    LogMsg(2, "IGrTextureSheetCreate: not built\n");
    return nullptr;
}

void IGrTextureSheetDestroy(CIGrTextureSheet*) {}

CIGrTexture* IGrTextureSheetAllocBits(CIGrTextureSheet*, const Coord2u&, void* const*, unsigned, const Coord2u&,
                                      unsigned, Rect2u*) {
    LogMsg(2, "IGrTextureSheetAllocBits: not built\n");
    return nullptr;
}
