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
// ModelAddEffect and ModelRemoveEffect: a texture-effect id (1..255) put on
// or taken off the model; its materials are rebuilt for the new key.
void MdlTexAddEffect(CModel* model, uint32_t id);
void MdlTexRemoveEffect(CModel* model, uint32_t id);
