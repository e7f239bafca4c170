// Model textures and blit-texture slots: the texture handles of a
// geometry's texture files, the six blit-texture slots of a model, the
// mip-tinted textures of texture mode 1, the two effects tables and the
// switches the material code reads (hold-sync count, material variant, art
// root).  The materials built over these textures, and the objects shared by
// every model's materials, live in the material sets (engine/model/mdlmtl.h).
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"

struct ModelGeometry;
struct MdlMtls;
struct ModelEffectsHeader;
class CModel;
struct HModel__;
typedef HModel__* HModel;
struct HGrTexture__;
typedef HGrTexture__* HGrTexture;

enum : unsigned {
    // A layer's texture index byte: bits 0-6 index the texture list, bit 7
    // asks for a cube texture.
    MDLTEX_INDEX_MASK = 0x7F,
    MDLTEX_INDEX_CUBE = 0x80,
    // A layer's slot code: 0-5 a blit-texture slot, 6 an ordinary texture;
    // bit 0x20 asks for the slot's companion (the next list entry) as well.
    MDLTEX_SLOT_ORDINARY = 6,
    MDLTEX_SLOT_MASK = 0x1F,
    MDLTEX_SLOT_COMPANION = 0x20,

    // Texture creation flags passed to the renderer.
    MDLTEX_CREATE_MTL_FLAG_20 = 0x20,      // layered material second flag bit 0x8
    MDLTEX_CREATE_MODIFIABLE = 0x40,       // GR_TEXTURE_ENABLE_MODIFICATION
    MDLTEX_CREATE_MODEL_FLAG_80 = 0x80,    // model creation flag 0x80
    MDLTEX_MTL_FLAG2_TEX_20 = 0x8,         // layered material second flag word bit

    MDLTEX_ART_ROOT_CHARS = 260,
};

// An effects file held in memory: its bytes, its header once accepted (null
// otherwise), one texture per texture entry and one colour texture per
// colour entry.  Material sets built with a table point into its data.
struct ModelEffects {
    TArray<uint8_t> data;
    ModelEffectsHeader* header = nullptr;
    HGrTexture* textures = nullptr;
    HGrTexture* colors = nullptr;
};

// The two effects tables: loaded by archive file id, and by disk path.
extern ModelEffects s_effectsById;
extern ModelEffects s_effectsByPath;

// ---- switches read by the material code ----
// A hold while non-zero makes materials count as ready at once.
void ModelHoldSyncTextures(bool hold);
int32_t MdlTexGetHoldSyncCount();
uint32_t ModelGetMaterialVariant();
// Destroys every unused material set before it stores a changed value.
void ModelSetMaterialVariant(uint32_t value);
// The folder the disk-path effects file's names are relative to.
const wchar_t* MdlTexGetArtRoot();
// Joins a name of the disk-path effects file to the art root into path
// (260 characters).  False, with a log line, for a name that would leave
// the root: a drive, an absolute path, or a ".." that climbs out.
bool MdlTexJoinArtRoot(wchar_t* path, const wchar_t* name);

// A 4 x 4 white DXT1 texture of 3 levels (a placeholder of the UI loader).
HGrTexture ModelCreateSmallTexture(unsigned flags);

// ---- effects tables ----
// Releases both tables, then loads the one by archive id (fileId non-zero)
// and the one by path (path non-null).
void ModelEffectsLoad(unsigned fileId, const wchar_t* path);
// Reads, converts and opens the textures of one effects file; a refused
// file is logged and leaves the table empty.
void ModelEffectsInitialize(ModelEffects* table, const wchar_t* fileName);
void ModelEffectsRelease(ModelEffects* table);

// ---- geometry textures and slots ----
// The file name a name of the model file (a texture or material file) is
// opened by: relative names are taken from the model file's folder; out
// holds 260 characters.
void MdlTexResolveName(const wchar_t* modelFileName, const wchar_t* name, wchar_t* out);
// Resolves a texture name against the model file and opens it (lazily
// loaded by the renderer); null only when the renderer refuses the name.
// With cube the result is an HGrTextureCube cast to HGrTexture.
HGrTexture MdlTexLoadTexture(const wchar_t* modelFileName, const wchar_t* texName, bool cube, unsigned flags);
// The texture of texture mode 1: its mip levels painted red, green, blue;
// white when the image cannot be tinted.
HGrTexture MdlTexLoadMipTexture(const wchar_t* modelFileName, const wchar_t* texName);
// The mip-tinted textures of every list entry of the geometry, made at
// once on first use; null when the list is empty.
HGrTexture* MdlTexGetMipTextures(ModelGeometry* geom);
// Loads what the layers of the geometry need and fills the empty slots
// that a layer uses with duplicates of the file's slot textures.  flag80
// passes texture creation flag 0x80; modelFlags are the model's state
// flags (0x1: do not load slot textures the file names).
void MdlTexLoadTextures(ModelGeometry* geom, bool flag80, HGrTexture* slots, unsigned modelFlags);
// ModelSetBlitTexture: replaces a model's slot texture (null: a fresh
// duplicate of the file's) and rebuilds the model's material sets.
void MdlTexSetBlitTexture(CModel* model, unsigned slot, HGrTexture texture);
void ModelSetBlitTexture(HModel model, unsigned slot, HGrTexture texture);
// New handles of the model's slot texture and of the geometry's companion.
void ModelGetBlitTexture(HModel model, unsigned slot, HGrTexture* current, HGrTexture* companion);
// Copies the file's slot texture back into the model's slot texture.
void ModelRestoreBlitTexture(HModel model, unsigned slot);
// Closes the textures a geometry holds (called when it is cleared).
void MdlTexReleaseGeometry(ModelGeometry* geom);

// Drops the objects shared by every model's materials, both effects tables
// and every unused material set.
void MdlTexShutdown();
