// Blit textures of composites.  A tabard texture is the emblem blit
// texture: DXT5, 256 x 128 at full resolution and half that at half
// resolution, modifiable so that the design can be painted into it.
//
// Painting a design (shape, pattern, emblem and finish from the guild
// tables) is not built yet: the texture stays as it was made.
#include "qv/composite/composite.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/gr/grtex.h"

namespace {

const unsigned s_scaleR[] = {1, 2};
enum : unsigned { TABARD_WIDTH = 256, TABARD_HEIGHT = 128, TABARD_TEXTURE_FLAGS = 64 };

}  // namespace

HGrTexture CompositeCreateTabardTexture(unsigned resolution) {
    if (resolution >= sizeof(s_scaleR) / sizeof(s_scaleR[0])) {
        AssertFail("resolution < arrsize(s_scaleR)", __FILE__, __LINE__);
        return nullptr;
    }
    const Coord2u dims = {TABARD_WIDTH / s_scaleR[resolution], TABARD_HEIGHT / s_scaleR[resolution]};
    const unsigned flags = TABARD_TEXTURE_FLAGS | (resolution ? (unsigned)GR_TEXTURE_HIGH_DETAIL : 0u);
    return GrTextureCreateEmpty(GR_FORMAT_DXT5, dims, 0, flags);
}

void CompositeApplyTexture(HGrTexture texture, unsigned resolution, const uint32_t* tabard, unsigned teamColor) {
    (void)texture;
    LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__,
                "CompositeApplyTexture: tabard painting not built (resolution %u, design %s, team colour %u)",
                resolution, tabard ? "given" : "none", teamColor);
}
