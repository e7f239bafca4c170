// Texture effects.
//
// A model carries up to four effect ids (1-255) in m_texEffects, kept in
// descending order with empty slots (0) at the end; the four bytes read as
// a little-endian word are the model's effect key, and its normal material
// set is built for that key.  What a key does comes from the effects table
// the geometry uses (by archive id, or by disk path for a geometry loaded
// from a disk file):
//
//   - a layered material gets the key's effect layers appended to its own
//     (MdlTexFindLayerEffect, called by the set build);
//   - a binary material is replaced by the material file the table names for
//     (key, material file), with textures from the table or from the
//     material itself (MdlTexBuildBinaryEffect);
//   - the named constants of those entries are set per renderer submodel
//     (MdlTexApplyEffectConstants).
//
// The table was checked whole when it was read (engine/model/zmet), so its
// offsets stay inside its bytes; what depends on the model (a texture entry
// of the material, an animated constant number) is checked here, where it
// is used.
#include "engine/model/mdltexfx.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/ospath.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "engine/gr/grmatconst.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtrans.h"
#include "engine/model/intern.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlmtl.h"
#include "engine/model/mdltex.h"
#include "engine/model/zmet/zmet.h"

namespace {

const unsigned FX_PATH_CHARS = 260;
const unsigned MAX_LAYERS = MDLEXP_MAX_MTL_SHADERS;

// Index of the key in the sorted key table, or -1.
int FindKey(const ModelEffectsHeader* header, uint32_t key) {
    const uint8_t* keys = ModelEffectsRel(&header->relKeys);
    unsigned lo = 0, hi = header->keyCount;
    while (lo < hi) {
        unsigned mid = lo + (hi - lo) / 2;
        uint32_t k = ModelEffectsWord(keys + 4 * mid);
        if (k == key)
            return (int)mid;
        if (k < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

// The layered effect record of key index i.
const uint8_t* EffectRecord(const ModelEffectsHeader* header, unsigned i) {
    return ModelEffectsRel(ModelEffectsRel(&header->relLayered) + 4 * i);
}

// Word i of the array that the offset at rec + field points to.
uint32_t ArrayWord(const uint8_t* rec, unsigned field, unsigned i) {
    return ModelEffectsWord(ModelEffectsRel(rec + field) + 4 * i);
}

// A UTF-16 name of the table (any alignment) copied out; false when it does
// not fit.
bool CopyName(const uint8_t* at, wchar_t* out, unsigned chars) {
    for (unsigned n = 0; n < chars; ++n) {
        wchar_t c = (wchar_t)(at[2 * n] | (at[2 * n + 1] << 8));
        out[n] = c;
        if (!c)
            return true;
    }
    out[chars - 1] = 0;
    return false;
}

// Case-insensitive comparison of the name at a table position with name.
int CompareNameI(const uint8_t* at, const wchar_t* name, bool exact) {
    for (unsigned n = 0;; ++n) {
        wchar_t a = (wchar_t)(at[2 * n] | (at[2 * n + 1] << 8)), b = name[n];
        if (!exact) {
            if (a >= L'A' && a <= L'Z')
                a = (wchar_t)(a - L'A' + L'a');
            if (b >= L'A' && b <= L'Z')
                b = (wchar_t)(b - L'A' + L'a');
        }
        if (a != b)
            return a < b ? -1 : 1;
        if (!a)
            return 0;
    }
}

// The model's effect key: its four effect bytes, little-endian.
int32_t EffectKey(const CModel* model) {
    const uint8_t* e = model->m_texEffects;
    return (int32_t)((uint32_t)e[0] | ((uint32_t)e[1] << 8) | ((uint32_t)e[2] << 16) | ((uint32_t)e[3] << 24));
}

// Steps shared by adding and removing an effect: the normal set rebuilt for
// the model's key and its constants applied.
void RebuildNormalSet(CModel* model) {
    unsigned tracks = model->m_skel ? model->m_skel->m_texAnimCount : 0;
    MdlTexBuildMaterialSet(model->m_geom, EffectKey(model), model->m_blitTex, tracks, &model->m_mtls,
                           &model->m_state);
    MdlTexApplyEffectConstants(model, model->m_mtls);
}

bool CheckId(uint32_t id) {
    if (id <= 255)
        return true;
    AssertFail("id<=255", __FILE__, __LINE__);
    return false;
}

}  // namespace

// ---- effect list ----

void MdlTexAddEffect(CModel* model, uint32_t id) {
    if (!CheckId(id) || !model || !(model->m_state & MODEL_STATE_READY) || !model->m_geom)
        return;
    uint8_t* slots = model->m_texEffects;
    unsigned p = 0;
    while (p < 4 && slots[p] > id)
        ++p;
    if (p == 4 || slots[p] == id)
        return;
    for (unsigned i = 3; i > p; --i)
        slots[i] = slots[i - 1];
    slots[p] = (uint8_t)id;

    RebuildNormalSet(model);
    if (model->m_state & MDLMTL_SET_FLAG_EFFECT)
        MdlTexApplyParamColor(model);
    const unsigned geomFlags = model->m_geom->m_geometryFlags;
    if ((model->m_state & MDLMTL_SET_FLAG_800) && !(geomFlags & MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM) &&
        model->m_grModel) {
        // Clip space to texture space: a scale by (0.5, -0.5, 1) then a
        // translation by (0.5, 0.5, 0).  Loaded whole: the stack refuses a
        // negative scale factor.
        GrMatrix projection = {{{0.5f, 0, 0, 0.5f}, {0, -0.5f, 0, 0.5f}, {0, 0, 1, 0}}, 0};
        GrTransformLoadMatrix(GR_TRANSFORM_TEXTURE, &projection);
        unsigned slot = model->m_skel ? model->m_skel->m_texAnimCount : 0;
        if (geomFlags & MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM)
            ++slot;
        GrModelStoreTextureTransform(model->m_grModel, slot);
    }
    ModelApplyMaterials(model);
}

void MdlTexRemoveEffect(CModel* model, uint32_t id) {
    if (!CheckId(id) || !model || !(model->m_state & MODEL_STATE_READY) || !model->m_geom || !id)
        return;
    uint8_t* slots = model->m_texEffects;
    unsigned p = 0;
    while (p < 4 && slots[p] != id)
        ++p;
    if (p == 4)
        return;
    for (unsigned i = p; i < 3; ++i)
        slots[i] = slots[i + 1];
    slots[3] = 0;
    RebuildNormalSet(model);
    ModelApplyMaterials(model);
}

// ---- layered materials ----

bool MdlTexFindLayerEffect(ModelEffects* table, int32_t key, unsigned* layerCount, HGrTexture* textures,
                           unsigned* texOps, uint32_t* layerFlags, int* texArray, int* texValues,
                           unsigned transformTrackCount, uint32_t* setFlags, const void** entryOut) {
    if (entryOut)
        *entryOut = nullptr;
    if (!table) {
        AssertFail("effectTable", __FILE__, __LINE__);
        return false;
    }
    const ModelEffectsHeader* header = table->header;
    if (!header)
        return false;
    int k = FindKey(header, (uint32_t)key);
    if (k < 0)
        return false;
    const uint8_t* rec = EffectRecord(header, (unsigned)k);
    const uint32_t flags = ModelEffectsWord(rec + MODEL_EFFECTS_RECORD_FLAGS);
    const uint32_t layers = ModelEffectsWord(rec + MODEL_EFFECTS_RECORD_LAYERS);
    for (uint32_t i = 0; i < layers && *layerCount < MAX_LAYERS; ++i) {
        uint32_t type = ArrayWord(rec, MODEL_EFFECTS_RECORD_TYPES, i);
        uint32_t index = ArrayWord(rec, MODEL_EFFECTS_RECORD_INDICES, i);
        HGrTexture texture = nullptr;
        // The read refused indices past their tables; a table whose textures
        // were not made (or a count that changed) is still met here.
        switch (type) {
            case MODEL_EFFECTS_TEX_COLOR:
                if (index >= header->colorCount || !table->colors) {
                    LogMsg(LOG_SEVERITY_WARNING, "MdlTex: effect 0x%x names colour %u of %u", (unsigned)key, index,
                           header->colorCount);
                    return false;
                }
                texture = table->colors[index];
                break;
            case MODEL_EFFECTS_TEX_TEXTURE:
                if (index >= header->texCount || !table->textures) {
                    LogMsg(LOG_SEVERITY_WARNING, "MdlTex: effect 0x%x names texture %u of %u", (unsigned)key,
                           index, header->texCount);
                    return false;
                }
                texture = table->textures[index];
                break;
            case MODEL_EFFECTS_TEX_NONE:
                break;
            default:
                LogMsg(LOG_SEVERITY_WARNING, "MdlTex: effect 0x%x has texture type %u", (unsigned)key, type);
                return false;
        }
        unsigned n = (*layerCount)++;
        textures[n] = texture;
        texOps[n] = ArrayWord(rec, MODEL_EFFECTS_RECORD_STAGES, i);
        layerFlags[n] = ArrayWord(rec, MODEL_EFFECTS_RECORD_LAYER_FLAGS, i);
        texArray[n] = (int)ArrayWord(rec, MODEL_EFFECTS_RECORD_TEXCOORDS, i);
        texValues[n] = (flags & 0x2) ? (int)transformTrackCount : 0;
    }
    if (setFlags) {
        if (flags & 0x1)
            *setFlags |= MDLMTL_SET_FLAG_EFFECT;
        if (flags & 0x2)
            *setFlags |= MDLMTL_SET_FLAG_800;
    }
    if (entryOut)
        *entryOut = rec;
    return true;
}

// ---- binary materials ----

namespace {

// The material's path relative to the art root, lower-cased and without
// its leading ".\"; false when it lies outside the art root.
bool RelativeToArtRoot(const ModelGeometry* geom, const wchar_t* fileName, wchar_t* out) {
    wchar_t folder[FX_PATH_CHARS], joined[FX_PATH_CHARS], full[FX_PATH_CHARS], root[FX_PATH_CHARS];
    if (PathIsRelative(fileName)) {
        PathRemoveFilename(folder, geom->m_name, FX_PATH_CHARS);
        PathAppend(joined, folder, fileName, FX_PATH_CHARS);
    } else {
        StrCopy(joined, fileName, FX_PATH_CHARS);
    }
    if (!PathFromString(full, joined, FX_PATH_CHARS) || !PathFromString(root, MdlTexGetArtRoot(), FX_PATH_CHARS))
        return false;
    unsigned n = StrLen(root);
    while (n && (root[n - 1] == L'\\' || root[n - 1] == L'/'))
        --n;
    if (!n || StrCmpI(full, root, n) || (full[n] != L'\\' && full[n] != L'/') || !full[n + 1])
        return false;
    StrCopyLower(out, full + n + 1, FX_PATH_CHARS);
    return true;
}

// Position of the material's file in the table's sorted material list, or -1.
int FindMaterialById(const ModelEffectsHeader* header, uint32_t fileId) {
    const uint8_t* list = ModelEffectsRel(&header->relMaterials);
    unsigned lo = 0, hi = header->materialCount;
    while (lo < hi) {
        unsigned mid = lo + (hi - lo) / 2;
        uint32_t id = ModelEffectsWord(list + 4 * mid);
        if (id == fileId)
            return (int)mid;
        if (id < fileId)
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

int FindMaterialByName(const ModelEffectsHeader* header, const wchar_t* name) {
    const uint8_t* list = ModelEffectsRel(&header->relMaterials);
    unsigned lo = 0, hi = header->materialCount;
    while (lo < hi) {
        unsigned mid = lo + (hi - lo) / 2;
        int c = CompareNameI(ModelEffectsRel(list + 4 * mid), name, false);
        if (!c)
            return CompareNameI(ModelEffectsRel(list + 4 * mid), name, true) ? -1 : (int)mid;
        if (c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return -1;
}

HGrMaterial NoEffect() {
    HGrMaterial m = MdlTexGetSharedMaterial(MDLMTL_SHARED_NO_EFFECT);
    return m ? static_cast<HGrMaterial>(HandleDuplicate(m)) : nullptr;
}

}  // namespace

HGrMaterial MdlTexBuildBinaryEffect(ModelEffects* table, ModelGeometry* geom, const MdlBinaryMtl& mtl, int32_t key,
                                    unsigned ownCount, const HGrTexture* ownTextures, unsigned transformCount,
                                    const int* transforms, uint32_t flags, uint32_t* setFlags,
                                    const void** entryOut) {
    *entryOut = nullptr;
    const ModelEffectsHeader* header = table->header;
    int k = FindKey(header, (uint32_t)key);
    if (k < 0) {
        LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__, "no effect found for 0x%x", (unsigned)key);
        return NoEffect();
    }
    const uint8_t* block = ModelEffectsRel(ModelEffectsRel(&header->relBlocks) + 4 * (unsigned)k);
    const wchar_t* fileName = mtl.mtlFileIndex < geom->m_mtlFileCount ? geom->m_mtlFiles[mtl.mtlFileIndex] : nullptr;

    const uint8_t* entry = nullptr;
    wchar_t replacement[FX_PATH_CHARS];
    if (header->flags & MODEL_EFFECTS_FLAG_ARCHIVE_IDS) {
        uint32_t fileId = fileName ? ExtractArchiveFileId(fileName, nullptr) : 0;
        int m = fileId ? FindMaterialById(header, fileId) : -1;
        const uint8_t* e = m >= 0 ? block + MODEL_EFFECTS_ENTRY_BYTES * (unsigned)m : nullptr;
        uint32_t id = e ? ModelEffectsWord(e + MODEL_EFFECTS_ENTRY_MATERIAL) : 0;
        if (!id) {
            LogMsg(LOG_SEVERITY_NOTE, "binary material 0x%x lacks effect entry for for 0x%x", fileId, (unsigned)key);
            return NoEffect();
        }
        entry = e;
        ArchiveFileIdToPath(id, replacement);
    } else {
        wchar_t relative[FX_PATH_CHARS];
        if (!fileName || !RelativeToArtRoot(geom, fileName, relative)) {
            wchar_t* name = FileNameFromPath(geom->m_name);
            LogMsg(LOG_SEVERITY_NOTE, "unable to create effect key for model %S", name ? name : geom->m_name);
            MemFree(name);
            return NoEffect();
        }
        int m = FindMaterialByName(header, relative);
        const uint8_t* e = m >= 0 ? block + MODEL_EFFECTS_ENTRY_BYTES * (unsigned)m : nullptr;
        wchar_t name[FX_PATH_CHARS] = {0};
        if (e)
            CopyName(ModelEffectsRel(e + MODEL_EFFECTS_ENTRY_MATERIAL), name, FX_PATH_CHARS);
        if (!name[0]) {
            LogMsg(LOG_SEVERITY_NOTE, "binary material '%S' lacks effect entry for 0x%x", relative, (unsigned)key);
            return NoEffect();
        }
        entry = e;
        // The table's names are relative to the art root, as its textures are.
        if (!MdlTexJoinArtRoot(replacement, name))
            return NoEffect();
    }

    HGrTexture textures[256];
    const uint32_t texCount = ModelEffectsWord(entry + MODEL_EFFECTS_ENTRY_TEX_COUNT);
    unsigned count = 0;
    for (uint32_t i = 0; i < texCount && count < 256; ++i) {
        uint32_t kind = ArrayWord(entry, MODEL_EFFECTS_ENTRY_TEX_KINDS, i);
        uint32_t index = ArrayWord(entry, MODEL_EFFECTS_ENTRY_TEX_INDICES, i);
        HGrTexture t = nullptr;
        if (kind == MODEL_EFFECTS_ENTRY_TEX_TABLE && index < header->texCount && table->textures) {
            t = table->textures[index];
        } else if (kind == MODEL_EFFECTS_ENTRY_TEX_MATERIAL && index < ownCount) {
            t = ownTextures[index];
        } else {
            // A texture entry the material does not have: drawn dark red,
            // as a layer past the model's texture list is.
            LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__,
                        "MdlTex: effect 0x%x names texture %u of kind %u that '%S' lacks", (unsigned)key, index,
                        kind, geom->m_name);
            t = MdlTexGetSharedTexture(MDLTEX_SHARED_DARK_RED);
        }
        textures[count++] = t;
    }
    HGrMaterial material = MdlTexLoadMaterialFile(geom->m_name, replacement, count, textures, transformCount,
                                                  transforms, flags);
    if (!material) {
        LogMsg(LOG_SEVERITY_WARNING, "MdlTex: effect material of 0x%x for '%S' could not be made", (unsigned)key,
               geom->m_name);
        return NoEffect();
    }
    if (setFlags && (ModelEffectsWord(EffectRecord(header, (unsigned)k) + MODEL_EFFECTS_RECORD_FLAGS) & 0x1))
        *setFlags |= MDLMTL_SET_FLAG_EFFECT;
    *entryOut = entry;
    return material;
}

// ---- constants ----

void MdlTexApplyEffectConstants(CModel* model, MdlMtls* set) {
    if (!set || !model || !model->m_mtls) {
        AssertFail("iMtls&&m_iOpaqueMtls", __FILE__, __LINE__);
        return;
    }
    const ModelGeometry* geom = model->m_geom;
    const ModelEffectsHeader* header = set->effectsHeader;
    if (!model->m_grModel || !geom || !header)
        return;
    // Renderer submodels: geosets, clouds, cloths, lightnings, streaks.  Only
    // geosets and cloths draw with a material of the set.
    const unsigned clothStart = geom->m_geosetCount + geom->m_sClouds.cloudCount;
    const unsigned total = clothStart + geom->m_cloths.count;
    for (unsigned s = 0; s < total; ++s) {
        unsigned m;
        if (s < geom->m_geosetCount)
            m = geom->m_geosets[s].head.mtlIndex;
        else if (s >= clothStart && geom->m_clothMtls)
            m = geom->m_clothMtls[s - clothStart];
        else
            continue;
        if (m >= set->mtlCount || !set->effectEntries[m] || m < geom->m_layeredMtls.mtlCount)
            continue;
        const uint8_t* entry = static_cast<const uint8_t*>(set->effectEntries[m]);
        const uint32_t count = ModelEffectsWord(entry + MODEL_EFFECTS_ENTRY_CONST_COUNT);
        for (uint32_t c = 0; c < count; ++c) {
            if (ArrayWord(entry, MODEL_EFFECTS_ENTRY_CONST_KINDS, c) != MODEL_EFFECTS_CONST_NAMED)
                continue;
            uint32_t nameIndex = ArrayWord(entry, MODEL_EFFECTS_ENTRY_CONST_NAMES, c);
            uint32_t valueIndex = ArrayWord(entry, MODEL_EFFECTS_ENTRY_CONST_VALUES, c);
            const char* name =
                reinterpret_cast<const char*>(ModelEffectsRel(ModelEffectsRel(&header->relConstNames) + 4 * nameIndex));
            float value[4];
            memcpy(value, ModelEffectsRel(&header->relConstValues) + 16 * valueIndex, sizeof value);
            GrModelSetSubmodelConstant(model->m_grModel, s, GrMatConstFind(name), value);
        }
    }
}
