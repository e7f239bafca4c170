// Interface textures of items: the icon image a model file carries in
// archive stream 1 of its file, with its mask in stream 12; a model without
// one shows the fallback icon.  A dyed icon is the image tinted through its
// mask.
//
// Not built yet: composite items (their model is the controlled
// character's composite geometry, which needs the composites), expanding
// the icon streams out of a model file, and dyeing (the dye transforms of
// the item colour table); each logs and answers with the icon it can make.
#include "qv/composite/composite.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grtex.h"
#include "qv/item/cli/itemcli.h"

namespace {

enum : unsigned {
    ICON_STREAM_IMAGE = 1,
    ICON_STREAM_MASK = 12,
    ICON_FALLBACK_IMAGE = 54560,
    ICON_FALLBACK_MASK = 54561,
    ICON_IMAGE_FLAGS = 0x70,
    ICON_MASK_FLAGS = 2,
    COLOUR_UNDYED = 57400,
};

HGrTexture TextureOfStream(unsigned fileId, unsigned stream, unsigned flags) {
    wchar_t path[4];
    ArchiveFileIdStreamToPath(fileId, stream, path);
    return GrTextureCreateFromFile(path, flags);
}

// The icon image and mask of a model file in the archive.
void LoadModelUiImage(unsigned fileId, HGrTexture* image, HGrTexture* mask) {
    *image = nullptr;
    *mask = nullptr;
    if (!fileId)
        return;
    if (!ArchiveFileExists(nullptr, fileId, ICON_STREAM_IMAGE)) {
        LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__,
                    "LoadModelUiImage: icons inside model files not built (file 0x%x)", fileId);
        return;
    }
    *image = TextureOfStream(fileId, ICON_STREAM_IMAGE, ICON_IMAGE_FLAGS);
    if (ArchiveFileExists(nullptr, fileId, ICON_STREAM_MASK))
        *mask = TextureOfStream(fileId, ICON_STREAM_MASK, ICON_MASK_FLAGS);
}

bool IsDyed(unsigned colour, unsigned flags) {
    return (flags & ITEM_FLAG_CUSTOM_COLOR) ? colour != 0 : colour != COLOUR_UNDYED;
}

HGrTexture LoadUiTexture(unsigned fileId, unsigned flags, unsigned colour, unsigned tint) {
    if (flags & ITEM_FLAG_COMPOSITE) {
        LogMsg(LOG_SEVERITY_WARNING, "LoadUiTexture(): Composite %u does not have geometry (composites not built).",
               fileId);
        const uint32_t white = 0xFFFFFFFF;
        return GrTextureCreateSolid(&white);
    }
    HGrTexture image, mask;
    LoadModelUiImage(fileId, &image, &mask);
    if (!image) {
        wchar_t path[4];
        ArchiveFileIdToPath(ICON_FALLBACK_IMAGE, path);
        image = GrTextureCreateFromFile(path, ICON_IMAGE_FLAGS);
        LogMsg(LOG_SEVERITY_WARNING, "LoadUiTexture(): Model (fileId = 0x%x) missing ui texture.", fileId);
    }
    if (!mask)
        return image;
    if (IsDyed(colour, flags))
        LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__,
                    "LoadUiTexture: dyed icons not built (colour %u, tint %u)", colour, tint);
    HandleClose(mask);
    return image;
}

}  // namespace

HGrTexture CompositeLoadItemTexture(unsigned itemId) {
    if (!itemId) {
        AssertFail("itemId", __FILE__, __LINE__);
        return nullptr;
    }
    // A window may ask for an item the server has just taken away: it shows
    // the fallback icon.
    if (!ItemCliValidate(itemId)) {
        LogMsg(LOG_SEVERITY_WARNING, "CompositeLoadItemTexture: item %u is not known; fallback icon", itemId);
        return LoadUiTexture(0, 0, COLOUR_UNDYED, 0);
    }
    const ItemCliData& data = ItemCliGetData(itemId);
    return LoadUiTexture(data.fileId, data.flags, data.dyeColor, data.material);
}

HGrTexture CompositeLoadFileTexture(unsigned fileId, unsigned itemFlags) {
    ASSERT_MSG(fileId || !(itemFlags & ITEM_FLAG_COMPOSITE), "fileId || !(itemFlags & ITEM_FLAG_COMPOSITE)");
    return LoadUiTexture(fileId, itemFlags | ITEM_FLAG_CUSTOM_COLOR, 0, 0);
}

HGrTexture CompositeLoadFileTextureSized(unsigned fileId, unsigned itemFlags, unsigned colour, unsigned tint) {
    ASSERT_MSG(fileId || !(itemFlags & ITEM_FLAG_COMPOSITE), "fileId || !(itemFlags & ITEM_FLAG_COMPOSITE)");
    return LoadUiTexture(fileId, itemFlags | ITEM_FLAG_CUSTOM_COLOR, colour, tint);
}
