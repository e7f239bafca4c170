// Items shown alone: the stand-alone model of a composite item (lying on
// the ground, in a preview), fitted to the sex of the controlled
// character's composite, and the interface textures (icons) of items and
// model files.
//
// An icon is the interface image of a model file: archive stream 1 of the
// file with its mask in stream 12 (expanded out of the stored form when
// missing), or, for a model file on disk, the image inside chunk 4003.  A
// model without one shows the fallback icon; a composite item the icon of
// its geometry file.  A dyed icon is rebuilt: the image tinted through its
// mask over the plain image.
#include "qv/composite/compint.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/services/riff.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grtex.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdldecomp.h"
#include "engine/model/mdlquery.h"
#include "engine/model/mdltex.h"
#include "qv/const/constchar.h"
#include "qv/const/constitemcolor.h"

namespace {

// The fallback icon is a pair of separate texture files, each read at stream 0, while a model's
// own image and mask are two streams of one file.
enum : unsigned {
    ITEM_ICON_STREAM_IMAGE = 1,
    ITEM_ICON_STREAM_MASK = 12,
    ITEM_ICON_FALLBACK_IMAGE = 54560,
    ITEM_ICON_FALLBACK_MASK = 54561,
    ITEM_ICON_IMAGE_FLAGS = 0x70,
    ITEM_ICON_MASK_FLAGS = 2,
    ITEM_ICON_DYED_SIZE = 64,
    ITEM_ICON_CHUNK = 4003,
    ITEM_ICON_HEADER_BYTES = 16,
    ITEM_ICON_SMALL_FLAGS = 64,
    ITEM_ICON_BLIT_COPY = 0,
    ITEM_ICON_BLIT_ALPHA = 4,       // alpha only
    ITEM_ICON_BLIT_TINTED = 3,      // colour over, destination alpha kept
    ITEM_MODEL_FILE = 10,           // an item entry's own model file
    ITEM_MODEL_RESOLUTION = 1,
    ITEM_MODEL_SKELETON_FLAGS = 1,  // only the armour blit texture
    ITEM_MODEL_SKELETON_TYPE = 1,
};

// Index in a composite entry's file list where the files of a sex begin: 5 for sex 1, 0 for any
// other value. Geometry and skeleton entries are both indexed this way.
unsigned ItemSexFile(unsigned sex) {
    return sex == 1 ? 5u : 0u;
}

// Null and non-player composites count as sex 0. The IsPlayer test must come before the cast,
// since m_sex exists only in CICompositePlayer.
unsigned ItemCompositeSex(CIComposite* composite) {
    return composite && composite->IsPlayer() ? static_cast<CICompositePlayer*>(composite)->m_sex : 0u;
}

// Stands in where an item model cannot be built, so that callers get a model handle rather than
// null.
HModel ItemEmptyModel() {
    const MathVec3 origin = {0.0f, 0.0f, 0.0f};
    return ModelCreateBasic(L"", &origin);
}

HModel ItemModelOfFile(unsigned fileId) {
    wchar_t path[4];
    CompositeFilePath(fileId, path);
    const MathVec3 origin = {0.0f, 0.0f, 0.0f};
    return ModelCreateBasic(path, &origin);
}

HGrTexture ItemTextureOfFile(unsigned fileId, unsigned stream, unsigned flags) {
    wchar_t path[4];
    ArchiveFileIdStreamToPath(fileId, stream, path);
    return GrTextureCreateFromFile(path, flags);
}

// The image of chunk 4003 of a model file on disk: a header of four words
// {1, any, 1, image offset} and the image behind it.  Null when the file or
// its chunk holds none; a 4 x 4 stand-in when its bytes do not decode.
HGrTexture ItemIconFromDisk(const wchar_t* path, unsigned flags) {
    HFile file = FileOpen(path, FILE_OPEN_READ, nullptr);
    if (!file)
        return nullptr;
    HGrTexture texture = nullptr;
    unsigned bytes = 0;
    // The RIFF reader works in place on these locked bytes, so teardown runs in reverse order:
    // chunk, RIFF, file data, file. Releasing the data earlier would leave the reader on memory it
    // no longer holds.
    const void* data = FileReadLock(file, &bytes);
    if (data) {
        const unsigned type = RiffGetType(bytes, data);
        HRiff riff = (type == 2 || type == 5) ? RiffOpenData(RIFF_OPEN_IN_PLACE, bytes, data) : nullptr;
        if (riff) {
            unsigned size = 0;
            const uint8_t* chunk = (const uint8_t*)RiffChunkLockRead(riff, ITEM_ICON_CHUNK, &size);
            if (chunk) {
                // Stays zero when the chunk is shorter than 16 bytes, and the size test is
                // repeated below, so a short chunk ends in the damaged header branch.
                uint32_t header[4] = {};
                if (size >= ITEM_ICON_HEADER_BYTES)
                    memcpy(header, chunk, sizeof header);
                // The offset counts from the chunk start and must lie between 16 and size, which
                // keeps size - header[3] from wrapping. With size 100 an offset of 16 leaves 84
                // bytes to decode, while 120 is refused.
                if (size >= ITEM_ICON_HEADER_BYTES && header[0] == 1 && header[2] == 1 &&
                    header[3] >= ITEM_ICON_HEADER_BYTES && header[3] <= size) {
                    void** bits = nullptr;
                    unsigned format = 0, levels = 0;
                    Coord2u dims = {0, 0};
                    if (GrImageDecode(size - header[3], chunk + header[3], &bits, nullptr, &format, &dims, &levels)) {
                        // The transfer flag hands the decoded bits to the texture, so they are not
                        // freed here.
                        texture = GrTextureCreate(bits, format, dims, levels, flags | GR_TEXTURE_TRANSFER_OWNERSHIP);
                    } else {
                        LogMsg(LOG_SEVERITY_WARNING, "LoadModelUiImage(): '%S' has an interface image that does not "
                               "decode", path);
                        // Returning a texture here keeps LoadUiTexture from choosing the fallback
                        // icon; a damaged header leaves null and does lead to it.
                        texture = ModelCreateSmallTexture(ITEM_ICON_SMALL_FLAGS);
                    }
                } else {
                    LogMsg(LOG_SEVERITY_WARNING, "LoadModelUiImage(): '%S' has a damaged interface image header "
                           "(%u bytes, offset %u)", path, size, size >= ITEM_ICON_HEADER_BYTES ? header[3] : 0u);
                }
                RiffChunkUnlockRead(riff, ITEM_ICON_CHUNK);
            }
            HandleClose(riff);
        }
        FileReadRelease(file, data);
    }
    HandleClose(file);
    return texture;
}

// Every byte of the colour is 0xFF, so it is opaque white whatever the channel order.
HGrTexture ItemWhiteTexture() {
    const uint32_t white = 0xFFFFFFFF;
    return GrTextureCreateSolid(&white);
}

// Finds the icon's file, loads image and mask, puts in the fallback pair when there is no image,
// then dyes through the mask if the colour asks for it. The caller owns the texture returned.
HGrTexture LoadUiTexture(unsigned fileId, unsigned flags, unsigned colour, unsigned tint) {
    // With the composite flag the number passed in is a composite id. It is swapped for a geometry
    // file id here, because everything below expects a file id.
    if (flags & ITEM_FLAG_COMPOSITE) {
        const unsigned compositeId = fileId;
        fileId = CICompositePlayer::GetCompositeGeometry(compositeId, CompositeControlledPlayer());
        if (!fileId) {
            LogMsg(LOG_SEVERITY_WARNING, "LoadUiTexture(): Composite %u does not have geometry.", compositeId);
            return ItemWhiteTexture();
        }
    }
    HGrTexture image = nullptr, mask = nullptr;
    // File id 0 loads nothing and so ends at the fallback icon; CompositeLoadItemTexture relies on
    // this for unknown items.
    if (fileId) {
        wchar_t path[4];
        ArchiveFileIdToPath(fileId, path);
        LoadModelUiImage(path, &image, ITEM_ICON_IMAGE_FLAGS, &mask, ITEM_ICON_MASK_FLAGS);
    }
    if (!image && mask) {
        // A mask without its image (the image stream lost, say): nothing to
        // dye, the fallback icon stands in.
        LogMsg(LOG_SEVERITY_WARNING, "LoadUiTexture(): Model (fileId = 0x%x) has a ui mask without its image.",
               fileId);
        // Closed before the fallback branch below assigns its own mask, which would otherwise
        // overwrite this handle and lose the reference.
        HandleClose(mask);
        mask = nullptr;
    }
    // Image and mask are replaced together, so the fallback icon goes through the same dye steps
    // as an ordinary one.
    if (!image) {
        image = ItemTextureOfFile(ITEM_ICON_FALLBACK_IMAGE, 0, ITEM_ICON_IMAGE_FLAGS);
        mask = ItemTextureOfFile(ITEM_ICON_FALLBACK_MASK, 0, ITEM_ICON_IMAGE_FLAGS);
        LogMsg(LOG_SEVERITY_WARNING, "LoadUiTexture(): Model (fileId = 0x%x) missing ui texture.", fileId);
    }
    // Without a mask there is no telling which parts take the dye, so the image is returned
    // untinted whatever the colour.
    if (!mask)
        return image;
    HGrTexture result = image;
    if (!ConstItemColorIsIdentity(colour, flags)) {
        ConstColorTransform transform;
        ConstItemColorGetTransform(colour, flags, tint, &transform);
        // The tint goes on a copy because the plain image is still needed as the background of the
        // result.
        HGrTexture tinted = GrTextureDuplicate(image);
        CompositeColorTransform(transform).Apply(tinted);
        // Writes the mask into the tinted copy's alpha and leaves its colours alone. That alpha
        // then decides where the last blit lets the tint cover the plain image.
        GrTextureBlt(tinted, Coord2u{0, 0}, mask, ITEM_ICON_BLIT_ALPHA);
        // A dyed icon has this fixed size and format, while an undyed one is returned as it was
        // loaded.
        result = GrTextureCreateEmpty(GR_FORMAT_DXT3, Coord2u{ITEM_ICON_DYED_SIZE, ITEM_ICON_DYED_SIZE}, 0,
                                      ITEM_ICON_IMAGE_FLAGS);
        // The plain image must go down first: it supplies the undyed areas and also the final
        // alpha, which the tinted blit keeps.
        GrTextureBlt(result, Coord2u{0, 0}, image, ITEM_ICON_BLIT_COPY);
        // Closed only on this path, where result is a new texture. For an identity colour result
        // is the image itself and passes to the caller.
        HandleClose(image);
        GrTextureBlt(result, Coord2u{0, 0}, tinted, ITEM_ICON_BLIT_TINTED);
        HandleClose(tinted);
    }
    HandleClose(mask);
    return result;
}

}  // namespace

// ---- interface images ----

void LoadModelUiImage(const wchar_t* path, HGrTexture* image, unsigned imageFlags, HGrTexture* mask,
                      unsigned maskFlags) {
    // Both outputs are cleared before any return, so a caller can test them for null whatever
    // happens below. Either pointer may be null if that texture is not wanted.
    if (image)
        *image = nullptr;
    if (mask)
        *mask = nullptr;
    if (!path || !path[0])
        return;
    // A path that yields no archive file id is taken as a file on disk.
    const unsigned fileId = ExtractArchiveFileId(path, nullptr);
    if (fileId) {
        // Expansion is tried only when the image stream is missing; a missing mask alone does not
        // start it.
        const bool hasImage = ArchiveFileExists(nullptr, fileId, ITEM_ICON_STREAM_IMAGE);
        if (!hasImage && !IMdlDecompUnpackUiImpostor(fileId))
            return;
        // Tested again because the expansion may just have added the stream. Image and mask are
        // checked separately, so one can be set without the other.
        if (image && ArchiveFileExists(nullptr, fileId, ITEM_ICON_STREAM_IMAGE))
            *image = ItemTextureOfFile(fileId, ITEM_ICON_STREAM_IMAGE, imageFlags);
        if (mask && ArchiveFileExists(nullptr, fileId, ITEM_ICON_STREAM_MASK))
            *mask = ItemTextureOfFile(fileId, ITEM_ICON_STREAM_MASK, maskFlags);
        return;
    }
    // Only an image is read from disk. The mask stays null, and an icon without a mask is not
    // dyed.
    if (image)
        *image = ItemIconFromDisk(path, imageFlags);
}

HGrTexture CompositeLoadItemTexture(unsigned itemId) {
    if (!itemId) {
        AssertFail("itemId", __FILE__, __LINE__);
        return nullptr;
    }
    // A window may ask for an item the server has just taken away: it shows
    // the fallback icon.
    if (!ItemCliValidate(itemId)) {
        LogMsg(LOG_SEVERITY_WARNING, "CompositeLoadItemTexture: item %u is not known; fallback icon", itemId);
        // File id 0 leads to the fallback icon, zero flags keep it out of the composite lookup,
        // and the identity code asks for no dye.
        return LoadUiTexture(0, 0, ITEM_COLOR_CODE_IDENTITY, 0);
    }
    const ItemCliData& data = ItemCliGetData(itemId);
    return LoadUiTexture(data.fileId, data.flags, data.dyeColor, data.material);
}

// File id 0 is accepted without the composite flag and gives the fallback icon; with the flag it
// would be a composite id of 0, which the assert rejects.
HGrTexture CompositeLoadFileTexture(unsigned fileId, unsigned itemFlags) {
    ASSERT_MSG(fileId || !(itemFlags & ITEM_FLAG_COMPOSITE), "fileId || !(itemFlags & ITEM_FLAG_COMPOSITE)");
    return LoadUiTexture(fileId, itemFlags | ITEM_FLAG_CUSTOM_COLOR, 0, 0);
}

// Differs from CompositeLoadFileTexture only in taking a colour and tint. No size is passed: a
// dyed icon comes out 64 x 64, an undyed one as loaded.
HGrTexture CompositeLoadFileTextureSized(unsigned fileId, unsigned itemFlags, unsigned colour, unsigned tint) {
    ASSERT_MSG(fileId || !(itemFlags & ITEM_FLAG_COMPOSITE), "fileId || !(itemFlags & ITEM_FLAG_COMPOSITE)");
    return LoadUiTexture(fileId, itemFlags | ITEM_FLAG_CUSTOM_COLOR, colour, tint);
}

// The id is always a model file here, never a composite id, and 0 is refused with null instead of
// giving the fallback icon.
HGrTexture CompositeLoadTexture(unsigned fileId) {
    if (!fileId) {
        AssertFail("fileId", __FILE__, __LINE__);
        return nullptr;
    }
    return LoadUiTexture(fileId, ITEM_FLAG_CUSTOM_COLOR, 0, 0);
}

// ---- item models ----

unsigned CICompositePlayer::GetCompositeGeometry(unsigned id, CIComposite* composite) {
    // The id must pass both tests before the entry is fetched, since the entry pointer is used
    // below without a null check.
    if (!CompositeIsItemComposite(id) || CompositeDataGetType(id) >= COMPOSITE_TYPES) {
        LogMsg(LOG_SEVERITY_WARNING, "CICompositePlayer::GetCompositeGeometry(): Composite id %u is not an item.", id);
        return 0;
    }
    const CompositeDataEntry* entry = CompositeDataGetEntry(id);
    // An item with its own model file uses it for both sexes, ahead of the geometry files per sex.
    if (entry->file[ITEM_MODEL_FILE])
        return entry->file[ITEM_MODEL_FILE];
    const unsigned geometry = entry->file[ItemSexFile(ItemCompositeSex(composite))];
    if (!geometry)
        LogMsg(LOG_SEVERITY_WARNING,
               "CICompositePlayer::GetCompositeGeometry(): Composite id %u does not have a geometry file.", id);
    return geometry;
}

// Uses the item's own model file if it has one. Otherwise it puts the item's geometry over a
// skeleton matching its profession and sex, then paints the component's textures on it. Failed
// asserts give null, while bad or incomplete item data gives the empty model.
HModel CICompositePlayer::CreateItemModel(CIComposite* composite, unsigned itemId, const MathVec3* position) {
    if (!itemId) {
        AssertFail("itemId", __FILE__, __LINE__);
        return nullptr;
    }
    const ItemCliData& data = ItemCliGetData(itemId);
    // Without this flag the item's file id is not a composite id, and the lookups below would read
    // it wrongly.
    if (!(data.flags & ITEM_FLAG_COMPOSITE)) {
        AssertFail("ItemCliGetData(itemId).flags & ITEM_FLAG_COMPOSITE", __FILE__, __LINE__);
        return nullptr;
    }
    const unsigned id = data.fileId;
    // The id comes with the item's data from the server: one outside the
    // composite data is no item either.
    if (!CompositeIsItemComposite(id) || CompositeDataGetType(id) >= COMPOSITE_TYPES) {
        LogMsg(LOG_SEVERITY_WARNING, "CICompositePlayer::CreateItemModel(): Composite id %u is not an item.", id);
        return ItemEmptyModel();
    }
    const CompositeDataEntry* entry = CompositeDataGetEntry(id);
    if (entry->file[ITEM_MODEL_FILE])
        return ItemModelOfFile(entry->file[ITEM_MODEL_FILE]);

    unsigned sex = ItemCompositeSex(composite);
    unsigned geometry = entry->file[ItemSexFile(sex)];
    // Falls back to the other sex, and sex itself changes so that skeleton, textures and blit
    // areas all match the geometry found. For sex 0 with file[0] empty, sex becomes 1 and file[5]
    // is used for geometry and skeleton alike.
    if (!geometry) {
        sex ^= 1;
        geometry = entry->file[ItemSexFile(sex)];
    }
    if (!geometry) {
        LogMsg(LOG_SEVERITY_WARNING, "CICompositePlayer::CreateItemModel(): No geometry defined for composite id %u.",
               id);
        return ItemEmptyModel();
    }

    // The profession is a four-bit header field, so it can be 0 to 15. Values from
    // COMPOSITE_RACE_PROFESSIONS up skip both lookups below, leave skeletons null and end in the
    // empty model.
    const unsigned profession = (entry->header >> COMPOSITE_HEADER_PROFESSION_SHIFT) & 0xF;
    const unsigned chapter = profession < COMPOSITE_RACE_PROFESSIONS ? ConstCharGetProfessionChapter(profession) : 0;
    // Races count from 0 and chapters from 1, so chapter 3 gives race 2. Chapter 0 is held at race
    // 0, as subtracting would wrap the unsigned value.
    const unsigned race = chapter ? chapter - 1 : 0;
    unsigned count = 0;
    const uint16_t* skeletons = profession < COMPOSITE_RACE_PROFESSIONS
                                    ? CompositeDataGetFiles(ITEM_MODEL_SKELETON_TYPE, race, profession, &count)
                                    : nullptr;
    // The first skeleton listed for the race and profession is taken, and a null or empty list
    // gives 0.
    const unsigned skeleton = skeletons && count ? CompositeDataGetEntry(skeletons[0])->file[ItemSexFile(sex)] : 0;
    if (!skeleton) {
        LogMsg(LOG_SEVERITY_WARNING, "Composite: Failed to find skeleton for composite item %u", id);
        return ItemEmptyModel();
    }

    const float at[3] = {position ? position->x : 0.0f, position ? position->y : 0.0f,
                         position ? position->z : 0.0f};
    HModel model = CompositeCreateSkeletonModel(skeleton, ITEM_MODEL_RESOLUTION, at, ITEM_MODEL_SKELETON_FLAGS);
    if (!model)
        return ItemEmptyModel();
    wchar_t geometryPath[4];
    CompositeFilePath(geometry, geometryPath);
    const wchar_t* files[1] = {geometryPath};
    ModelSetGeometryFiles(model, 1, files, nullptr);

    CCompositeComponent component;
    // The component is a local used for a single blit, so no provisional result is asked for.
    component.SetId(id, sex, ITEM_MODEL_RESOLUTION, nullptr);
    if (!ConstItemColorIsIdentity(data.dyeColor, data.flags)) {
        ConstColorTransform transform;
        ConstItemColorGetTransform(data.dyeColor, data.flags, data.material, &transform);
        // Colours have to be set before Blit, which applies them while painting.
        component.SetColors(transform);
    }
    component.Blit(model, profession, sex, CompositeComponentOfType(CompositeDataGetType(id)), ITEM_MODEL_RESOLUTION);
    // The blit has copied the pixels into the model's own textures, so the component's references
    // can go.
    component.Clear();
    return model;
}

HModel CompositeCreateItemModel(unsigned itemId, const MathVec3* position) {
    if (!itemId) {
        AssertFail("itemId", __FILE__, __LINE__);
        return nullptr;
    }
    // The sex comes from the controlled character; with none, the composite is null and sex 0 is
    // used.
    return CICompositePlayer::CreateItemModel(CompositeControlledPlayer(), itemId, position);
}

// Gives 0 when the id is not an item or has no geometry for the controlled character's sex, so
// callers must check before using it as a file id.
unsigned CompositeGetItemGeometry(unsigned compositeId) {
    return CICompositePlayer::GetCompositeGeometry(compositeId, CompositeControlledPlayer());
}
