// Card pictures of the creation pages (see crcard.h).
#include "qv/ui/game/charcreate/crcard.h"

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/frame/framemodel.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtex.h"

namespace {

const float CR_CARD_DIM_BRIGHTNESS = 0.3f;
const float CR_CARD_DIM_CONTRAST = 0.8f;

enum : unsigned {
    CR_CARD_TEX_OP = 3,
    CR_CARD_LAYER_FLAGS = 0x300,
    CR_CARD_MATERIAL_FLAGS = 384,
    CR_CARD_SORT = 15,
};

}  // namespace

HGrMaterial CrCardMaterial(unsigned fileId, bool dimmed) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(fileId, path);
    // A dimmed picture is changed in place, so it gets a texture of its own.
    HGrTexture texture = GrTextureCreateFromFile(path, FRAME_ART_TEXTURE_FLAGS | (dimmed ? (unsigned)GR_TEXTURE_ENABLE_MODIFICATION : 0u));
    if (!texture)
        return nullptr;
    if (dimmed)
        GrTextureAdjustColors(texture, CR_CARD_DIM_BRIGHTNESS, CR_CARD_DIM_CONTRAST, 0.0f, 1.0f, 1.0f);
    const unsigned op = CR_CARD_TEX_OP;
    const uint32_t layerFlags = CR_CARD_LAYER_FLAGS;
    const int texArray = 0;
    const int texTransform = 0;
    HGrMaterial material =
        GrMaterialCreate(1, &texture, &op, &layerFlags, &texArray, &texTransform, CR_CARD_MATERIAL_FLAGS, CR_CARD_SORT);
    HandleClose(texture);
    return material;
}
