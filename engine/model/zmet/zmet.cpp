// Model effects file: reading, the check of its tables and the conversion
// of its layer values.
//
// The file arrives with the data archive (or from a tool's disk path) and
// every table is reached through self-relative offsets, so nothing of it is
// trusted: before a header is handed out, every offset the material code
// will follow is checked to land inside the bytes read with room for its
// count of entries (counts times sizes in 64 bits), every name to end
// inside them, every texture type and texture index to name an entry that
// exists, every coordinate source to be one the conversion knows.  A file
// that fails is refused as a whole, so the caller drops the table instead
// of meeting a bad index while a model is built.
//
// The conversion then runs once over the accepted file.  Layer arrays may
// be shared between effect records; each word is converted once however
// many records point at it (a word that two records would read as
// different kinds of value is refused by the check).
#include "engine/model/zmet/zmet.h"

#include <stdlib.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grmat.h"
#include "engine/model/intern.h"

uint32_t ModelEffectsWord(const void* p) {
    uint32_t v;
    memcpy(&v, p, 4);
    return v;
}

const uint8_t* ModelEffectsRel(const void* word) {
    return (const uint8_t*)word + (int32_t)ModelEffectsWord(word);
}

// ---- the check ------------------------------------------------------------------------------

namespace {

// Kinds of layer words the conversion rewrites; a word's first byte is
// marked with its kind | WORD_START, the other three with its kind.
enum : uint8_t {
    WORD_STAGE = 1,
    WORD_FLAGS = 2,
    WORD_TEXCOORD = 3,
    WORD_START = 0x80,
};

struct ZmetCheck {
    const uint8_t* base;
    uint64_t size;
    const char* why = nullptr;
    TArray<uint8_t> marks;

    uint32_t Word(uint64_t at) const { return ModelEffectsWord(base + at); }

    bool Fail(const char* reason) {
        if (!why)
            why = reason;
        return false;
    }
    bool Within(uint64_t at, uint64_t bytes) const { return at <= size && bytes <= size - at; }
    // Follows the offset stored at wordAt to an array of count entries of
    // elementBytes each; *target receives its position.
    bool Rel(uint64_t wordAt, uint64_t count, uint64_t elementBytes, uint64_t* target, const char* what) {
        if (!Within(wordAt, 4))
            return Fail(what);
        int64_t to = (int64_t)wordAt + (int32_t)Word(wordAt);
        if (to < 0 || !Within((uint64_t)to, count * elementBytes))
            return Fail(what);
        *target = (uint64_t)to;
        return true;
    }
    // The same for a table of count entries; an empty table is never read,
    // so its offset may hold anything.
    bool Table(uint64_t wordAt, uint64_t count, uint64_t elementBytes, uint64_t* target, const char* what) {
        *target = 0;
        return !count || Rel(wordAt, count, elementBytes, target, what);
    }
    bool WideName(uint64_t at, const char* what) {
        for (; Within(at, 2); at += 2)
            if (!base[at] && !base[at + 1])
                return true;
        return Fail(what);
    }
    bool NarrowName(uint64_t at, const char* what) {
        for (; at < size; ++at)
            if (!base[at])
                return true;
        return Fail(what);
    }
    // A name reached through the offset stored at wordAt.
    bool RelWideName(uint64_t wordAt, const char* what) {
        uint64_t at;
        return Rel(wordAt, 0, 1, &at, what) && WideName(at, what);
    }
    bool Mark(uint64_t at, uint8_t kind) {
        const uint8_t want[4] = {(uint8_t)(kind | WORD_START), kind, kind, kind};
        uint8_t* m = marks.Ptr() + at;
        for (int i = 0; i < 4; ++i)
            if (m[i] && m[i] != want[i])
                return Fail("layer arrays overlap");
        memcpy(m, want, 4);
        return true;
    }

    bool Layered(const ModelEffectsHeader& h);
    bool Binary(const ModelEffectsHeader& h);
    bool Tables(const ModelEffectsHeader& h);
};

bool ZmetCheck::Layered(const ModelEffectsHeader& h) {
    uint64_t keys, table;
    if (!Table(0x14, h.keyCount, 4, &keys, "key table") || !Table(0x1c, h.keyCount, 4, &table, "effect table"))
        return false;
    for (uint64_t i = 0; i < h.keyCount; ++i) {
        uint64_t rec;
        if (!Rel(table + 4 * i, 1, MODEL_EFFECTS_RECORD_BYTES, &rec, "effect record"))
            return false;
        uint64_t layers = Word(rec + MODEL_EFFECTS_RECORD_LAYERS);
        uint64_t stages, types, indices, flags, sources;
        if (!Table(rec + MODEL_EFFECTS_RECORD_STAGES, layers, 4, &stages, "layer stage codes") ||
            !Table(rec + MODEL_EFFECTS_RECORD_TYPES, layers, 4, &types, "layer texture types") ||
            !Table(rec + MODEL_EFFECTS_RECORD_INDICES, layers, 4, &indices, "layer texture indices") ||
            !Table(rec + MODEL_EFFECTS_RECORD_LAYER_FLAGS, layers, 4, &flags, "layer flags") ||
            !Table(rec + MODEL_EFFECTS_RECORD_TEXCOORDS, layers, 4, &sources, "layer coordinate sources"))
            return false;
        for (uint64_t l = 0; l < layers; ++l) {
            uint32_t type = Word(types + 4 * l), index = Word(indices + 4 * l);
            if (type == MODEL_EFFECTS_TEX_COLOR && index >= h.colorCount)
                return Fail("layer colour index");
            if (type == MODEL_EFFECTS_TEX_TEXTURE && index >= h.texCount)
                return Fail("layer texture index");
            if (type > MODEL_EFFECTS_TEX_NONE)
                return Fail("layer texture type");
            if ((int32_t)Word(sources + 4 * l) < MODEL_EFFECTS_LOWEST_SOURCE)
                return Fail("layer coordinate source");
            if (!Mark(stages + 4 * l, WORD_STAGE) || !Mark(flags + 4 * l, WORD_FLAGS) ||
                !Mark(sources + 4 * l, WORD_TEXCOORD))
                return false;
        }
    }
    return true;
}

bool ZmetCheck::Binary(const ModelEffectsHeader& h) {
    const bool ids = (h.flags & MODEL_EFFECTS_FLAG_ARCHIVE_IDS) != 0;
    const uint64_t n = h.materialCount;
    uint64_t list, blocks;
    if (!Table(0x24, n, 4, &list, "material list") || !Table(0x28, h.keyCount, 4, &blocks, "entry blocks"))
        return false;
    if (!ids)
        for (uint64_t m = 0; m < n; ++m)
            if (!RelWideName(list + 4 * m, "material name"))
                return false;
    for (uint64_t i = 0; i < h.keyCount; ++i) {
        uint64_t block;
        if (!Table(blocks + 4 * i, n, MODEL_EFFECTS_ENTRY_BYTES, &block, "entry block"))
            return false;
        for (uint64_t m = 0; m < n; ++m) {
            uint64_t e = block + MODEL_EFFECTS_ENTRY_BYTES * m;
            if (!ids && !RelWideName(e + MODEL_EFFECTS_ENTRY_MATERIAL, "replacement material name"))
                return false;
            uint64_t texCount = Word(e + MODEL_EFFECTS_ENTRY_TEX_COUNT);
            uint64_t kinds, indices;
            if (!Table(e + MODEL_EFFECTS_ENTRY_TEX_KINDS, texCount, 4, &kinds, "entry texture kinds") ||
                !Table(e + MODEL_EFFECTS_ENTRY_TEX_INDICES, texCount, 4, &indices, "entry texture indices"))
                return false;
            for (uint64_t t = 0; t < texCount; ++t) {
                uint32_t kind = Word(kinds + 4 * t);
                if (kind == MODEL_EFFECTS_ENTRY_TEX_TABLE) {
                    if (Word(indices + 4 * t) >= h.texCount)
                        return Fail("entry texture index");
                } else if (kind != MODEL_EFFECTS_ENTRY_TEX_MATERIAL) {
                    return Fail("entry texture kind");
                }
            }
            uint64_t constCount = Word(e + MODEL_EFFECTS_ENTRY_CONST_COUNT);
            uint64_t names, ckinds, values;
            if (!Table(e + MODEL_EFFECTS_ENTRY_CONST_NAMES, constCount, 4, &names, "constant names") ||
                !Table(e + MODEL_EFFECTS_ENTRY_CONST_KINDS, constCount, 4, &ckinds, "constant kinds") ||
                !Table(e + MODEL_EFFECTS_ENTRY_CONST_VALUES, constCount, 4, &values, "constant values"))
                return false;
            for (uint64_t c = 0; c < constCount; ++c) {
                // Only named constants reach the two tables; the value of an
                // animated one is checked against the material that uses it.
                if (Word(ckinds + 4 * c) != MODEL_EFFECTS_CONST_NAMED)
                    continue;
                uint64_t nameTable, valueTable, nameIndex = Word(names + 4 * c), value = Word(values + 4 * c);
                uint64_t name;
                if (!Rel(0x30, nameIndex + 1, 4, &nameTable, "constant name table") ||
                    !Rel(nameTable + 4 * nameIndex, 0, 1, &name, "constant name") ||
                    !NarrowName(name, "constant name") ||
                    !Rel(0x48, value + 1, 16, &valueTable, "constant value"))
                    return false;
            }
        }
    }
    return true;
}

bool ZmetCheck::Tables(const ModelEffectsHeader& h) {
    uint64_t textures, colors;
    if (!Table(0x38, h.texCount, 4, &textures, "texture table") ||
        !Table(0x40, h.colorCount, 4, &colors, "colour table"))
        return false;
    if (!(h.flags & MODEL_EFFECTS_FLAG_ARCHIVE_IDS))
        for (uint64_t t = 0; t < h.texCount; ++t)
            if (!RelWideName(textures + 4 * t, "texture name"))
                return false;
    return true;
}

}  // namespace

// The whole check of an accepted header; the reason of a refusal, or null.
static const char* ModelEffectsCheck(const uint8_t* data, unsigned bytes) {
    ZmetCheck check;
    check.base = data;
    check.size = bytes;
    if (bytes < sizeof(ModelEffectsHeader))
        return "header";
    if (!check.marks.GrowZero(bytes))
        return "out of memory";
    ModelEffectsHeader h;
    memcpy(&h, data, sizeof(h));
    // Tables first: the layer check compares indices with their counts.
    if (!check.Tables(h) || !check.Layered(h) || !check.Binary(h))
        return check.why;
    return nullptr;
}

bool ModelEffectsReadFile(const wchar_t* path, TArray<uint8_t>* data, ModelEffectsHeader** header) {
    ASSERT_MSG(path, "filename");
    ASSERT_MSG(data, "dataBuffer");
    ASSERT_MSG(header, "data");
    if (!path || !data || !header)
        return false;
    *header = nullptr;

    HFile file = FileOpen(path, FILE_OPEN_READ | FILE_OPEN_READ_SHARED, nullptr);
    if (!file)
        return false;
    unsigned start = data->Count();
    unsigned bytes = 0;
    const void* content = FileReadLock(file, &bytes);
    bool appended = !content || !bytes || data->Append((const uint8_t*)content, bytes);
    if (content)
        FileReadRelease(file, content);
    HandleClose(file);
    if (!appended)
        return false;

    // The header is the array's first byte, as for a fresh array.
    const uint8_t* p = data->Ptr();
    unsigned count = data->Count();
    if (start || count <= 12 || ModelEffectsWord(p) != MODEL_EFFECTS_SIGNATURE ||
        ModelEffectsWord(p + 4) != MODEL_EFFECTS_VERSION || ModelEffectsWord(p + 8) >= count)
        return false;
    if (const char* why = ModelEffectsCheck(p, count)) {
        wchar_t* name = FileNameFromPath(path);
        LogMsg(LOG_SEVERITY_WARNING, "ModelEffects: file '%S' refused: bad %s", name ? name : path, why);
        MemFree(name);
        return false;
    }
    *header = (ModelEffectsHeader*)data->Ptr();
    return true;
}

// ---- conversion -----------------------------------------------------------------------------

namespace {
struct LayerWord {
    uint8_t* at;
    uint8_t kind;
};
}  // namespace

static int CompareLayerWords(const void* a, const void* b) {
    const uint8_t* x = ((const LayerWord*)a)->at;
    const uint8_t* y = ((const LayerWord*)b)->at;
    return x < y ? -1 : x > y ? 1 : 0;
}

void ModelEffectsConvert(ModelEffectsHeader* header) {
    if (!header)
        return;
    TArray<LayerWord> words(256);
    const uint8_t* table = ModelEffectsRel(&header->relLayered);
    for (uint32_t i = 0; i < header->keyCount; ++i) {
        const uint8_t* rec = ModelEffectsRel(table + 4 * i);
        uint32_t layers = ModelEffectsWord(rec + MODEL_EFFECTS_RECORD_LAYERS);
        if (!layers)
            continue;
        static const struct { unsigned offset; uint8_t kind; } s_arrays[] = {
            {MODEL_EFFECTS_RECORD_STAGES, WORD_STAGE},
            {MODEL_EFFECTS_RECORD_LAYER_FLAGS, WORD_FLAGS},
            {MODEL_EFFECTS_RECORD_TEXCOORDS, WORD_TEXCOORD},
        };
        for (const auto& array : s_arrays) {
            uint8_t* first = (uint8_t*)ModelEffectsRel(rec + array.offset);
            for (uint32_t l = 0; l < layers; ++l)
                words.Add(LayerWord{first + 4 * l, array.kind});
        }
    }
    if (words.Count())
        qsort(words.Ptr(), words.Count(), sizeof(LayerWord), CompareLayerWords);
    const uint8_t* last = nullptr;
    for (const LayerWord& w : words) {
        if (w.at == last)
            continue;       // shared by several records: converted already
        last = w.at;
        uint32_t value = ModelEffectsWord(w.at);
        if (w.kind == WORD_STAGE)
            value = value <= 0xFF ? MdlConvertStageOp((uint8_t)value) : 0;
        else if (w.kind == WORD_FLAGS)
            value = MdlConvertLayerFlags(value);
        // Coordinate sources: set numbers stay, and so do the generated
        // sources -1 to -3 (the check refused anything lower).
        memcpy(w.at, &value, 4);
    }
}
