// Texture effects: the layers, materials and constants a model's effect key
// adds to its materials, read from the model effects tables.
#pragma once
#include <stdint.h>

struct ModelEffects;
struct HGrTexture__;
typedef HGrTexture__* HGrTexture;

// Appends the key's effect layers to the five per-layer arrays of a
// layered material (*layerCount layers so far, at most 16 in all); *setFlags
// and *entryOut receive what the effect adds to its set.  False when the
// table has no header or no entry for the key.
bool MdlTexFindLayerEffect(ModelEffects* table, int32_t key, unsigned* layerCount, HGrTexture* textures,
                           unsigned* texOps, uint32_t* layerFlags, int* texArray, int* texValues,
                           unsigned transformTrackCount, uint32_t* setFlags, const void** entryOut);

class CModel;
struct ModelGeometry;
struct MdlBinaryMtl;
struct MdlMtls;
struct HGrMaterial__;
typedef HGrMaterial__* HGrMaterial;

// The material a binary material becomes under a texture-effect key (the
// table has its header): the replacement material file the table names
// for (key, the material's file), given the entry's textures (kind 2 from
// ownTextures, the material's own), the material's transform slots and
// flags.  Without an entry the key's miss is logged and the white no-effect
// material returned.  *entryOut receives the entry used (or null);
// *setFlags gets 0x1000 when the key's effect asks for it.
HGrMaterial MdlTexBuildBinaryEffect(ModelEffects* table, ModelGeometry* geom, const MdlBinaryMtl& mtl, int32_t key,
                                    unsigned ownCount, const HGrTexture* ownTextures, unsigned transformCount,
                                    const int* transforms, uint32_t flags, uint32_t* setFlags,
                                    const void** entryOut);
// Sets the named constants of the set's effect entries on the model's
// renderer submodels.
void MdlTexApplyEffectConstants(CModel* model, MdlMtls* set);

// ModelAddEffect and ModelRemoveEffect: a texture-effect id (1..255) put on
// or taken off the model; its materials are rebuilt for the new key.
void MdlTexAddEffect(CModel* model, uint32_t id);
void MdlTexRemoveEffect(CModel* model, uint32_t id);
