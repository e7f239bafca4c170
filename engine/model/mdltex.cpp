// Model textures and blit-texture slots.
//
// A model file names its textures in one list; the layers of its materials
// index that list.  Ordinary textures are opened once per geometry
// (m_baseTexs) and shared by every model of the file.  A layer may instead
// name one of six blit-texture slots: the file's texture for the slot is
// still opened once per geometry (m_fileBlitTexs, with its companion, the
// next list entry, in m_fileBlitCompanions), but each model draws with its
// own duplicate of it.  A duplicate of a modifiable texture has a texture
// object of its own over the shared data, so a subsystem that paints into
// one model's slot (skins, team colours, emblems) never changes another
// model's picture.  Creators may hand in slot textures of their own; the
// file's texture only fills the slots they leave empty.
//
// Texture mode 1 draws every texture with its mip levels painted red, green
// and blue (m_mipTexs, made for the whole list at once).  The two effects
// tables (by archive id and by disk path) bring the textures and colours of
// the texture effects; names of the disk-path table are relative to the art
// root.  The renderer opens every texture lazily: a handle exists before its
// file is read, and a file that cannot be read is the renderer's concern.
#include "engine/model/mdltex.h"

#include <string.h>
#include <windows.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/ospath.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtex.h"
#include "engine/model/intern.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlmtl.h"
#include "engine/model/zmet/zmet.h"

ModelEffects s_effectsById;
ModelEffects s_effectsByPath;

namespace {

int32_t s_holdSyncTextures;
uint32_t s_materialVariant;
wchar_t s_artRoot[MDLTEX_ART_ROOT_CHARS];

const wchar_t DEFAULT_ART_ROOT[] = L"C:\\art\\";

// RGB 565 colour pairs of the tinted levels: level 1, level 2, level 3 and
// smaller.
const uint16_t MIP_TINTS[3][2] = {{0xF800, 0xF000}, {0x07E0, 0x07D0}, {0x001F, 0x001E}};

bool IsArchivePath(const wchar_t* path) {
    return ExtractArchiveFileId(path, nullptr) != 0;
}

// The file name a texture of the model file is opened by.
void ResolveTextureName(const wchar_t* modelFileName, const wchar_t* texName, wchar_t* out) {
    StrCopy(out, texName, PATH_CHARS);
    if (!modelFileName || IsArchivePath(modelFileName))
        return;
    wchar_t folder[PATH_CHARS];
    PathRemoveFilename(folder, modelFileName, PATH_CHARS);
    if (!folder[0] || !PathIsRelative(texName))
        return;
    wchar_t joined[PATH_CHARS];
    PathAppend(joined, folder, texName, PATH_CHARS);
    if (!PathFromString(out, joined, PATH_CHARS))
        StrCopy(out, joined, PATH_CHARS);
    StrLowerInPlace(out, PATH_CHARS);
}

HGrTexture WhiteFallback() {
    if (!MdlTexIsInitialized())
        MdlTexInitialize();
    return static_cast<HGrTexture>(HandleDuplicate(MdlTexGetSharedTexture(MDLTEX_SHARED_WHITE)));
}

void PutWord16(uint8_t* p, uint16_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}

uint16_t GetWord16(const uint8_t* p) {
    return (uint16_t)(p[0] | (p[1] << 8));
}

// Paints the colour pairs of one level's first blocks.
void TintLevel(uint8_t* bits, unsigned format, unsigned blocks, const uint16_t pair[2]) {
    unsigned blockBytes = format == GR_FORMAT_DXT1 ? 8 : 16;
    for (unsigned b = 0; b < blocks; ++b) {
        uint8_t* block = bits + (size_t)b * blockBytes;
        if (format == GR_FORMAT_DXT1) {
            // Keep each block's mode: a 3-colour block (first <= second)
            // gets the pair swapped.
            bool fourColour = GetWord16(block) > GetWord16(block + 2);
            PutWord16(block, fourColour ? pair[0] : pair[1]);
            PutWord16(block + 2, fourColour ? pair[1] : pair[0]);
        } else {
            PutWord16(block + 8, pair[0]);
            PutWord16(block + 10, pair[1]);
        }
    }
}

// The slot textures the layers need.  texIndex and slotCode are the
// layer's bytes; flags are the layer's texture creation flags.
void LoadLayerTexture(ModelGeometry* geom, uint8_t texIndex, uint8_t slotCode, unsigned flags, bool flag80,
                      HGrTexture* slots, unsigned modelFlags) {
    unsigned index = texIndex & MDLTEX_INDEX_MASK;
    bool cube = (texIndex & MDLTEX_INDEX_CUBE) != 0;
    if (index >= geom->m_texFileCount)
        return;                           // drawn with the dark-red texture
    unsigned slot = slotCode & MDLTEX_SLOT_MASK;
    if (slot >= MODEL_NUM_TEX_BLITIDS) {
        if (slot == MDLTEX_SLOT_ORDINARY && !geom->m_baseTexs[index])
            geom->m_baseTexs[index] = MdlTexLoadTexture(geom->m_name, geom->m_texFiles[index], cube, flags);
        return;
    }
    if (slots[slot])
        return;
    unsigned slotFlags = flags;
    if (!cube)
        slotFlags |= MDLTEX_CREATE_MODIFIABLE;
    if (flag80)
        slotFlags |= MDLTEX_CREATE_MODEL_FLAG_80;
    if (!geom->m_fileBlitTexs[slot] && !(modelFlags & MODEL_CREATE_NO_FILE_TEXTURES)) {
        geom->m_fileBlitTexs[slot] = MdlTexLoadTexture(geom->m_name, geom->m_texFiles[index], cube, slotFlags);
        if ((slotCode & MDLTEX_SLOT_COMPANION) && !geom->m_fileBlitCompanions[slot] &&
            index + 1 < geom->m_texFileCount)
            geom->m_fileBlitCompanions[slot] =
                MdlTexLoadTexture(geom->m_name, geom->m_texFiles[index + 1], cube, 0);
    }
    // Nothing loaded for the slot (creation flag 0x1): it stays empty.
    if (geom->m_fileBlitTexs[slot])
        slots[slot] = GrTextureDuplicate(geom->m_fileBlitTexs[slot]);
}

// The model's effect key: its four effect bytes, little-endian.
int32_t TexEffectKey(const CModel* model) {
    const uint8_t* e = model->m_texEffects;
    return (int32_t)((uint32_t)e[0] | ((uint32_t)e[1] << 8) | ((uint32_t)e[2] << 16) | ((uint32_t)e[3] << 24));
}

void CloseAll(HGrTexture* texs, unsigned count) {
    for (unsigned i = 0; i < count; ++i) {
        HandleCloseSafe(texs[i]);
        texs[i] = nullptr;
    }
}

} // namespace

// ---- switches ----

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

const wchar_t* MdlTexGetArtRoot() {
    return s_artRoot[0] ? s_artRoot : DEFAULT_ART_ROOT;
}

HGrTexture ModelCreateSmallTexture(unsigned flags) {
    // Two white colours and every index 2: white whatever the mode.
    static const uint8_t block[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xAA, 0xAA, 0xAA, 0xAA};
    void* levels[3] = {const_cast<uint8_t*>(block), const_cast<uint8_t*>(block), const_cast<uint8_t*>(block)};
    return GrTextureCreate(levels, GR_FORMAT_DXT1, Coord2u{4, 4}, 3, flags);
}

// ---- effects tables ----

void ModelEffectsLoad(unsigned fileId, const wchar_t* path) {
    ModelEffectsRelease(&s_effectsById);
    ModelEffectsRelease(&s_effectsByPath);
    if (fileId) {
        wchar_t pseudo[4];
        ArchiveFileIdToPath(fileId, pseudo);
        ModelEffectsInitialize(&s_effectsById, pseudo);
    }
    if (path)
        ModelEffectsInitialize(&s_effectsByPath, path);
}

// The disk-path effects file may come from anywhere, so its names are held
// to the art root: a refused texture entry stays without a texture.
bool MdlTexJoinArtRoot(wchar_t* path, const wchar_t* name) {
    bool ok = name[0] && name[0] != '\\' && name[0] != '/' && !StrChr(name, ':');
    wchar_t root[PATH_CHARS];
    if (ok) {
        wchar_t joined[PATH_CHARS];
        PathAppend(joined, s_artRoot, name, PATH_CHARS);
        ok = PathFromString(root, s_artRoot, PATH_CHARS) && PathFromString(path, joined, PATH_CHARS);
    }
    if (ok) {
        unsigned rootChars = StrLen(root);
        while (rootChars && (root[rootChars - 1] == '\\' || root[rootChars - 1] == '/'))
            --rootChars;
        ok = !StrCmpI(path, root, rootChars) && (path[rootChars] == '\\' || path[rootChars] == '/') &&
             path[rootChars + 1];
    }
    if (!ok)
        LogMsgW(LOG_SEVERITY_WARNING, L"MdlTex: effects name '%s' is not under the art root", name);
    return ok;
}

void ModelEffectsInitialize(ModelEffects* table, const wchar_t* fileName) {
    ModelEffectsRelease(table);
    ModelEffectsHeader* header = nullptr;
    if (!ModelEffectsReadFile(fileName, &table->data, &header)) {
        wchar_t* name = FileNameFromPath(fileName);
        LogMsg(LOG_SEVERITY_WARNING, "ModelEffectsInitialize() failed on file '%S'", name ? name : fileName);
        MemFree(name);
        table->header = nullptr;
        table->data.SetCount(0);
        return;
    }
    ModelEffectsConvert(header);
    table->header = header;

    DWORD got = GetEnvironmentVariableW(L"ArtRoot", s_artRoot, MDLTEX_ART_ROOT_CHARS);
    if (!got || got >= MDLTEX_ART_ROOT_CHARS)
        StrCopy(s_artRoot, DEFAULT_ART_ROOT, MDLTEX_ART_ROOT_CHARS);

    unsigned texCount = header->texCount;
    if (texCount) {
        table->textures = static_cast<HGrTexture*>(MemAlloc(texCount * sizeof(HGrTexture), MEM_FLAG_ZERO, __FILE__, __LINE__));
        const uint8_t* list = ModelEffectsRel(&header->relTextures);
        bool ids = (header->flags & MODEL_EFFECTS_FLAG_ARCHIVE_IDS) != 0;
        for (unsigned i = 0; i < texCount; ++i) {
            wchar_t path[PATH_CHARS];
            if (ids) {
                ArchiveFileIdToPath(ModelEffectsWord(list + 4 * i), path);
            } else {
                // The name may sit at any alignment: copy it out.
                const uint8_t* at = ModelEffectsRel(list + 4 * i);
                wchar_t name[PATH_CHARS];
                unsigned n = 0;
                for (; n + 1 < PATH_CHARS; ++n) {
                    wchar_t c = (wchar_t)(at[2 * n] | (at[2 * n + 1] << 8));
                    if (!c)
                        break;
                    name[n] = c;
                }
                name[n] = 0;
                if (!MdlTexJoinArtRoot(path, name))
                    continue;
            }
            table->textures[i] = GrTextureCreateFromFile(path, 0);
        }
    }
    unsigned colorCount = header->colorCount;
    if (colorCount) {
        table->colors = static_cast<HGrTexture*>(MemAlloc(colorCount * sizeof(HGrTexture), MEM_FLAG_ZERO, __FILE__, __LINE__));
        const uint8_t* colors = ModelEffectsRel(&header->relColors);
        for (unsigned i = 0; i < colorCount; ++i) {
            uint32_t argb = ModelEffectsWord(colors + 4 * i);
            table->colors[i] = GrTextureCreateSolid(&argb);
        }
    }
}

void ModelEffectsRelease(ModelEffects* table) {
    if (table->header) {
        if (table->textures)
            CloseAll(table->textures, table->header->texCount);
        if (table->colors)
            CloseAll(table->colors, table->header->colorCount);
    }
    MemFree(table->textures);
    MemFree(table->colors);
    table->textures = table->colors = nullptr;
    table->header = nullptr;
    table->data.SetCount(0);
}

// ---- textures of a geometry ----

void MdlTexResolveName(const wchar_t* modelFileName, const wchar_t* name, wchar_t* out) {
    ResolveTextureName(modelFileName, name, out);
}

HGrTexture MdlTexLoadTexture(const wchar_t* modelFileName, const wchar_t* texName, bool cube, unsigned flags) {
    // A texture without a file (an archive model naming a disk file keeps an
    // empty name) loads nothing: the layer draws dark red.
    if (!texName || !texName[0]) {
        LogMsg(LOG_SEVERITY_WARNING, "model %S names a texture without a file", modelFileName ? modelFileName : L"");
        return nullptr;
    }
    wchar_t path[PATH_CHARS];
    ResolveTextureName(modelFileName, texName, path);
    if (cube)
        return reinterpret_cast<HGrTexture>(GrTextureCubeCreateFromFile(path, flags));
    return GrTextureCreateFromFile(path, flags);
}

HGrTexture MdlTexLoadMipTexture(const wchar_t* modelFileName, const wchar_t* texName) {
    if (!texName || !texName[0])
        return WhiteFallback();
    wchar_t path[PATH_CHARS];
    ResolveTextureName(modelFileName, texName, path);

    void** bits = nullptr;
    unsigned format = 0, levels = 0;
    Coord2u dims = {0, 0};
    if (!GrImageLoadFile(path, &bits, nullptr, &format, &dims, &levels)) {
        wchar_t* name = FileNameFromPath(path);
        LogMsg(LOG_SEVERITY_WARNING, "MdlTex: can't load texture '%S'", name ? name : path);
        MemFree(name);
        return WhiteFallback();
    }
    bool pow2 = dims.x && dims.y && !(dims.x & (dims.x - 1)) && !(dims.y & (dims.y - 1));
    if (!pow2) {
        wchar_t* name = FileNameFromPath(path);
        LogMsg(LOG_SEVERITY_WARNING, "MdlTex: Invalid texture dimensions for '%S'", name ? name : path);
        MemFree(name);
        GrImageFree(bits);
        return WhiteFallback();
    }
    if (format != GR_FORMAT_DXT1 && format != GR_FORMAT_DXT3 && format != GR_FORMAT_DXT5) {
        GrImageFree(bits);
        return WhiteFallback();
    }

    // Levels beyond the stored chain hold no picture: the tint, and the
    // texture, end at the image's last level.
    unsigned level = 1;
    for (;; ++level) {
        unsigned w = dims.x >> level, h = dims.y >> level;
        if (!w || !h || level >= levels)
            break;
        unsigned tint = level < 3 ? level - 1 : 2;
        TintLevel(static_cast<uint8_t*>(bits[level]), format, (w * h) / 16, MIP_TINTS[tint]);
    }
    // The texture has exactly the levels painted: the renderer would
    // otherwise complete the chain with levels of its own.
    return GrTextureCreate(bits, format, dims, level, GR_TEXTURE_TRANSFER_OWNERSHIP | GR_TEXTURE_FORCE_MIP_LEVELS);
}

HGrTexture* MdlTexGetMipTextures(ModelGeometry* geom) {
    if (!geom->m_mipTexs && geom->m_texFileCount) {
        geom->m_mipTexs = static_cast<HGrTexture*>(MdlDataAlloc(geom, geom->m_texFileCount, sizeof(HGrTexture)));
        if (geom->m_mipTexs)
            for (unsigned i = 0; i < geom->m_texFileCount; ++i)
                geom->m_mipTexs[i] = MdlTexLoadMipTexture(geom->m_name, geom->m_texFiles[i]);
    }
    return geom->m_mipTexs;
}

void MdlTexLoadTextures(ModelGeometry* geom, bool flag80, HGrTexture* slots, unsigned modelFlags) {
    if (!geom->m_texFileCount)
        return;
    if (!geom->m_baseTexs) {
        geom->m_baseTexs = static_cast<HGrTexture*>(MdlDataAlloc(geom, geom->m_texFileCount, sizeof(HGrTexture)));
        if (!geom->m_baseTexs) {
            LogMsg(LOG_SEVERITY_WARNING, "MdlTex: no memory for %u textures", geom->m_texFileCount);
            return;
        }
    }
    const MdlLayeredMtls& layered = geom->m_layeredMtls;
    for (unsigned m = 0; m < layered.mtlCount; ++m) {
        const MdlLayeredMtl& mtl = layered.mtls[m];
        unsigned flags = 0;
        if (mtl.flags2 & MDLTEX_MTL_FLAG2_TEX_20)
            flags = MDLTEX_CREATE_MTL_FLAG_20;
        for (unsigned l = 0; l < mtl.shaderCount; ++l) {
            unsigned at = mtl.firstLayer + l;
            if (at >= layered.layerCount)
                break;
            const MdlLayer& layer = layered.layers[at];
            LoadLayerTexture(geom, layer.texIndex, layer.slotCode, flags, flag80, slots, modelFlags);
        }
    }
    const MdlBinaryMtls& binary = geom->m_binaryMtls;
    for (unsigned t = 0; t < binary.texCount; ++t)
        LoadLayerTexture(geom, binary.texs[t].texIndex, binary.texs[t].slotCode, 0, flag80, slots, modelFlags);
}

void MdlTexReleaseGeometry(ModelGeometry* geom) {
    if (geom->m_baseTexs)
        CloseAll(geom->m_baseTexs, geom->m_texFileCount);
    if (geom->m_mipTexs)
        CloseAll(geom->m_mipTexs, geom->m_texFileCount);
    CloseAll(geom->m_fileBlitTexs, MODEL_NUM_TEX_BLITIDS);
    CloseAll(geom->m_fileBlitCompanions, MODEL_NUM_TEX_BLITIDS);
    // The arrays are blocks of the geometry, freed with its other blocks.
    geom->m_baseTexs = nullptr;
    geom->m_mipTexs = nullptr;
}

// ---- blit-texture slots ----

void MdlTexSetBlitTexture(CModel* model, unsigned slot, HGrTexture texture) {
    if (slot >= MODEL_NUM_TEX_BLITIDS) {
        AssertFail("blitTexId<MODEL_NUM_TEX_BLITIDS", __FILE__, __LINE__);
        return;
    }
    ModelGeometry* geom = model->m_geom;
    MdlMtlsRelease(geom, model->m_mtls);
    MdlMtlsRelease(geom, model->m_mtlsBlended);
    model->m_mtls = model->m_mtlsBlended = nullptr;

    HandleCloseSafe(model->m_blitTex[slot]);
    model->m_blitTex[slot] = texture ? static_cast<HGrTexture>(HandleDuplicate(texture)) : nullptr;
    MdlTexLoadTextures(geom, (model->m_state & MODEL_CREATE_TEXTURE_FLAG_80) != 0, model->m_blitTex,
                       model->m_state);

    unsigned trackCount = model->m_skel ? model->m_skel->m_texAnimCount : 0;
    MdlTexBuildMaterialSet(geom, TexEffectKey(model), model->m_blitTex, trackCount, &model->m_mtls,
                           &model->m_state);
    uint32_t scratch = 0;
    MdlTexBuildMaterialSet(geom, 1, model->m_blitTex, trackCount, &model->m_mtlsBlended, &scratch);
    ModelApplyMaterials(model);
}

void ModelSetBlitTexture(HModel model, unsigned slot, HGrTexture texture) {
    MdlTexSetBlitTexture(ModelResolve(model), slot, texture);
}

void ModelGetBlitTexture(HModel handle, unsigned slot, HGrTexture* current, HGrTexture* companion) {
    CModel* model = ModelResolve(handle);
    if (slot >= MODEL_NUM_TEX_BLITIDS) {
        AssertFail("blitTexId < MODEL_NUM_TEX_BLITIDS", __FILE__, __LINE__);
        return;
    }
    if (current)
        *current = model->m_blitTex[slot] ? static_cast<HGrTexture>(HandleDuplicate(model->m_blitTex[slot])) : nullptr;
    if (companion)
        *companion = model->m_geom->m_fileBlitCompanions[slot]
                         ? static_cast<HGrTexture>(HandleDuplicate(model->m_geom->m_fileBlitCompanions[slot]))
                         : nullptr;
}

void ModelRestoreBlitTexture(HModel handle, unsigned slot) {
    CModel* model = ModelResolve(handle);
    if (slot >= MODEL_NUM_TEX_BLITIDS) {
        AssertFail("blitTexId < MODEL_NUM_TEX_BLITIDS", __FILE__, __LINE__);
        return;
    }
    if (model->m_blitTex[slot] && model->m_geom->m_fileBlitTexs[slot])
        GrTextureBlt(model->m_blitTex[slot], Coord2u{0, 0}, model->m_geom->m_fileBlitTexs[slot], 0);
}

// ---- shutdown ----

void MdlTexShutdown() {
    MdlTexReleaseShared();
    ModelEffectsRelease(&s_effectsById);
    ModelEffectsRelease(&s_effectsByPath);
    MdlMtlsPurgeAll();
}
