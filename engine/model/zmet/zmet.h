// Model effects file ("ZMET", version 1): the texture effects that game code
// puts on models, keyed by a model's combination of effect ids.  For each
// key the file holds a layered effect (material layers to add) and, per
// binary material the file knows, an entry naming a replacement material
// file, its textures and constants.
//
// The file is read whole into memory, checked once and converted in place;
// the material code then reads its tables through the header.  Every
// offset of the file is signed and counted from the address of the 32-bit
// word that holds it (ModelEffectsRel).  Words may stand at any byte
// position, so they are read with ModelEffectsWord.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"

enum : uint32_t {
    MODEL_EFFECTS_SIGNATURE = 'Z' | ('M' << 8) | ('E' << 16) | ((uint32_t)'T' << 24),
    MODEL_EFFECTS_VERSION = 1,
    MODEL_EFFECTS_FLAG_ARCHIVE_IDS = 0x1,   // files named by archive ids, else by relative paths

    // Texture types of effect layers.
    MODEL_EFFECTS_TEX_COLOR = 0,            // index into the colour table
    MODEL_EFFECTS_TEX_TEXTURE = 1,          // index into the texture table
    MODEL_EFFECTS_TEX_NONE = 2,

    // Texture kinds of binary effect entries.
    MODEL_EFFECTS_ENTRY_TEX_TABLE = 1,      // a texture of the effects file
    MODEL_EFFECTS_ENTRY_TEX_MATERIAL = 2,   // the material's own texture entry

    // Constant kinds of binary effect entries.
    MODEL_EFFECTS_CONST_NAMED = 3,          // value: index into the constant-value table
    MODEL_EFFECTS_CONST_ANIMATED = 4,       // value: the material's animated constant
};

// File header; the words named rel... hold self-relative offsets.
struct ModelEffectsHeader {
    uint32_t signature;
    uint32_t version;
    uint32_t size;              // below the file's byte count
    uint32_t flags;
    uint32_t keyCount;          // E
    int32_t relKeys;            // E keys, ascending
    uint32_t unused18;
    int32_t relLayered;         // E offsets of layered effect records
    uint32_t materialCount;     // N
    int32_t relMaterials;       // N archive ids, or offsets of UTF-16 names
    int32_t relBlocks;          // E offsets of blocks of N binary effect entries
    uint32_t unused2c;
    int32_t relConstNames;      // offsets of 8-bit names
    uint32_t texCount;
    int32_t relTextures;        // archive ids, or offsets of UTF-16 names
    uint32_t colorCount;
    int32_t relColors;          // ARGB
    uint32_t unused44;
    int32_t relConstValues;     // 4 floats each
};
static_assert(sizeof(ModelEffectsHeader) == 0x4c, "effects file header");

// Layered effect record (0x1c bytes): flags, layer count L, then offsets of
// L stage codes, L texture types, L texture indices, L layer flag words and
// L texture-coordinate sources.
// Texture-coordinate sources: set numbers from 0, generated sources -1 to
// -3; nothing lower exists.
enum : int32_t { MODEL_EFFECTS_LOWEST_SOURCE = -3 };

enum : unsigned {
    MODEL_EFFECTS_RECORD_FLAGS = 0x00,
    MODEL_EFFECTS_RECORD_LAYERS = 0x04,
    MODEL_EFFECTS_RECORD_STAGES = 0x08,
    MODEL_EFFECTS_RECORD_TYPES = 0x0c,
    MODEL_EFFECTS_RECORD_INDICES = 0x10,
    MODEL_EFFECTS_RECORD_LAYER_FLAGS = 0x14,
    MODEL_EFFECTS_RECORD_TEXCOORDS = 0x18,
    MODEL_EFFECTS_RECORD_BYTES = 0x1c,

    // Binary effect entry (32 bytes).
    MODEL_EFFECTS_ENTRY_MATERIAL = 0x00,    // archive id (0 none), or offset of a UTF-16 name
    MODEL_EFFECTS_ENTRY_TEX_COUNT = 0x04,
    MODEL_EFFECTS_ENTRY_TEX_KINDS = 0x08,
    MODEL_EFFECTS_ENTRY_TEX_INDICES = 0x0c,
    MODEL_EFFECTS_ENTRY_CONST_COUNT = 0x10,
    MODEL_EFFECTS_ENTRY_CONST_NAMES = 0x14,
    MODEL_EFFECTS_ENTRY_CONST_KINDS = 0x18,
    MODEL_EFFECTS_ENTRY_CONST_VALUES = 0x1c,
    MODEL_EFFECTS_ENTRY_BYTES = 0x20,
};

// The 32-bit word at p (any alignment).
uint32_t ModelEffectsWord(const void* p);
// The address that the self-relative offset stored at word points to.
const uint8_t* ModelEffectsRel(const void* word);

// Reads the whole file at path (archive pseudo-path or disk path) into
// data, which must be empty.  Accepted (true, *header = the array's first byte) when it
// has a header, signature and version, a size word below its byte count,
// and every offset, count, index and texture type of its tables lies
// within the bytes read; otherwise false (refused files are logged).  The
// header is valid until data changes.
bool ModelEffectsReadFile(const wchar_t* path, TArray<uint8_t>* data, ModelEffectsHeader** header);

// Converts the layer values of every layered effect in place: stage codes
// to texture ops, layer flag words to renderer layer flags, coordinate
// sources through the source table.  A word that several records share is
// converted once.  Call it once, right after ModelEffectsReadFile accepted
// the file.
void ModelEffectsConvert(ModelEffectsHeader* header);
