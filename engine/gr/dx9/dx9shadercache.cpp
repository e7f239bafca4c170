// The shader cache of a device context.  Shader records of material files
// are kept once per content (tokens, register table and names compared, not
// only hashed) under small ids with counted references; their Direct3D
// objects are created on first use.  Vertex shaders are looked up by key:
// a registered program, or a generated one for a lighting word, a vertex
// format and texture-coordinate generation entries.  Each key's variant is
// made once and kept: generated variants until the cache goes, those of a
// registered program until the program's last reference.
//
// Before Direct3D sees a vertex program it is checked against what vs_1_1
// allows on Windows (Dx9ShaderCheckVs11); a program over the limits counts
// as refused, whatever the platform's runtime would accept.  A refused
// generated program is simplified (point lights, then directional lights,
// then fog) and made again; the variant stays under the key it was asked
// with.  A refused registered program leaves its variant without a shader:
// the draw skips it.  A registered program holding the fog step (see
// dx9shadergen.h) has one variant per haze mode, the step replaced by
// standard instructions before the check.
#include "engine/gr/dx9/dx9shadergen.h"

#include <stdlib.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/hashmix.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9shader.h"
#include "engine/gr/grmatconst.h"

namespace {

// Marks "no such thing" throughout: a record id that Add could not give, a material constant
// without an index, a register not yet found. Zero cannot serve, since it is a valid id and a
// valid register.
const unsigned NONE = 0xFFFFFFFF;

// A record copy with its offsets resolved and checked.
struct RecordView {
    // The pointers lead into the record that was viewed and own nothing, so a view must not
    // outlive that record's memory.
    const uint32_t* tokens;
    unsigned tokenCount;
    unsigned constantCount;
    const uint32_t* registers;
    // Filled for the first constantCount entries; View refuses a record with more than 256
    // constants, which keeps its loop inside this array.
    const char* names[256];
};

// Resolves a self-relative offset stored at byte at; false when count
// bytes from there do not lie inside the record.
bool Resolve(const uint8_t* base, size_t total, size_t at, size_t count, const uint8_t** out) {
    // The four bytes of the offset itself must lie in the record before they are read.
    if (at + 4 > total)
        return false;
    int32_t rel;
    memcpy(&rel, base + at, 4);
    // An offset counts from the field that holds it, not from the start of the record: a field at
    // byte 40 holding 24 leads to byte 64. A record can therefore be copied to another address
    // without patching. The sum is made in 64 bits so that a negative offset shows up as a
    // negative position instead of wrapping.
    long long pos = (long long)at + rel;
    if (pos < 0 || (unsigned long long)pos + count > total)
        return false;
    *out = base + pos;
    return true;
}

// Reads the header, then follows its offsets at bytes 12 (tokens), 20 (register words) and 24
// (name table), checking each range before handing out a pointer. Nothing is copied but the
// header. On false the view may be half filled and must not be used.
bool View(const uint8_t* base, size_t total, RecordView* v) {
    if (total < sizeof(Dx9ShaderRecord))
        return false;
    Dx9ShaderRecord h;
    memcpy(&h, base, sizeof(h));
    // Limiting tokenCount to a quarter of the record keeps the multiplication by 4 below from
    // overflowing. A program without tokens is refused here, so later code may read tokens[0].
    if (!h.tokenCount || h.tokenCount > total / 4 || h.constantCount > 256)
        return false;
    const uint8_t* p;
    if (!Resolve(base, total, 12, (size_t)h.tokenCount * 4, &p))
        return false;
    v->tokens = reinterpret_cast<const uint32_t*>(p);
    v->tokenCount = h.tokenCount;
    v->constantCount = h.constantCount;
    v->registers = nullptr;
    // A program without constants is valid; registers stays null, and hashing and comparing test
    // constantCount before they touch it.
    if (!h.constantCount)
        return true;
    if (!Resolve(base, total, 20, (size_t)h.constantCount * 4, &p))
        return false;
    v->registers = reinterpret_cast<const uint32_t*>(p);
    const uint8_t* table;
    if (!Resolve(base, total, 24, (size_t)h.constantCount * 4, &table))
        return false;
    for (unsigned i = 0; i < h.constantCount; ++i) {
        const uint8_t* name;
        // Each entry of the name table is a self-relative offset as well, counted from the entry's
        // own position. The memchr demands a terminator before the end of the record, which lets
        // later strlen and strcmp calls stop inside it.
        size_t at = (size_t)(table - base) + 4 * i;
        if (!Resolve(base, total, at, 1, &name) || !memchr(name, 0, total - (size_t)(name - base)))
            return false;
        v->names[i] = reinterpret_cast<const char*>(name);
    }
    return true;
}

// Hashes the same three things RecordsEqual compares, so equal records get equal hashes; the two
// functions have to change together.
unsigned RecordHash(const RecordView& v) {
    unsigned h = HashMixBytes(HASHMIX_START, v.tokens, v.tokenCount * 4);
    if (v.constantCount) {
        h = HashMixBytes(h, v.registers, v.constantCount * 4);
        // The terminator is hashed with the name to keep boundaries apart: "ab", "c" and "a", "bc"
        // feed different bytes.
        for (unsigned i = 0; i < v.constantCount; ++i)
            h = HashMixBytes(h, v.names[i], (unsigned)strlen(v.names[i]) + 1);
    }
    return h;
}

// The counts are compared first because the later steps use a's counts to read b as well.
bool RecordsEqual(const RecordView& a, const RecordView& b) {
    if (a.tokenCount != b.tokenCount || a.constantCount != b.constantCount)
        return false;
    if (memcmp(a.tokens, b.tokens, a.tokenCount * 4))
        return false;
    if (a.constantCount && memcmp(a.registers, b.registers, a.constantCount * 4))
        return false;
    for (unsigned i = 0; i < a.constantCount; ++i)
        if (strcmp(a.names[i], b.names[i]))
            return false;
    return true;
}

}  // namespace

struct Dx9VertexShaderVariant;

// Key part of a program node. Lookups pass a RecordView of the caller's record, so a program can
// be searched for before its bytes are copied; the node side rebuilds a view from its own copy for
// each comparison.
struct Dx9ShaderDataKey {
    typedef const RecordView* Lookup;
    uint8_t* record = nullptr;       // the copy, size + 8 bytes
    size_t recordBytes = 0;
    bool Equals(const RecordView* key) const {
        RecordView own;
        return View(record, recordBytes, &own) && RecordsEqual(own, *key);
    }
    static unsigned Hash(const RecordView* key) { return RecordHash(*key); }
    unsigned KeyHash() const {
        RecordView own;
        return View(record, recordBytes, &own) ? RecordHash(own) : 0;
    }
};

// One distinct program, shared by all who added the same content. It owns the record copy, the
// pixel shader and, through the variants list, the vertex shaders made from it; DestroyData frees
// them.
struct Dx9ShaderData : THashTableNode<Dx9ShaderData, Dx9ShaderDataKey> {
    unsigned refCount = 0;
    // Index of this node in the cache's shaderData; handed out again after the last release.
    unsigned id = 0;
    unsigned isPixelShader = 0;
    // Pairs of slot code and register word, filled when the pixel shader is first requested.
    TArray<uint32_t> constants{64};              // pixel programs
    IDirect3DPixelShader9* pixelShader = nullptr;
    // Null for a pixel program. The list links variants through their programLink, while the same
    // variants also sit in the cache's variants table.
    TList<Dx9VertexShaderVariant>* variants = nullptr;   // vertex programs
    bool fogStep = false;            // a vertex program holding the fog step
};

// What a vertex shader variant is looked up by. For a registered program the fields other than
// vertexShaderId stay zero, apart from the haze bits of lighting when it holds the fog step, so
// that one variant serves whatever state the draw passes.
struct Dx9VsKey {
    typedef Dx9VsKey Lookup;
    uint32_t lighting = 0;
    uint32_t fvf = 0;
    uint32_t vertexShaderId = 0;
    uint32_t texGenCount = 0;
    uint32_t texGen[8] = {};
    bool Equals(const Dx9VsKey& k) const {
        if (lighting != k.lighting || fvf != k.fvf || vertexShaderId != k.vertexShaderId ||
            texGenCount != k.texGenCount)
            return false;
        // Entries past texGenCount are not compared, and Hash leaves them out too.
        for (unsigned i = 0; i < texGenCount; ++i)
            if (texGen[i] != k.texGen[i])
                return false;
        return true;
    }
    static unsigned Hash(const Dx9VsKey& k) {
        // Plain exclusive or, so order does not count: entries {1, 2} and {2, 1} collide. Equals
        // tells them apart.
        unsigned h = k.vertexShaderId ^ k.lighting ^ k.fvf;
        for (unsigned i = 0; i < k.texGenCount; ++i)
            h ^= k.texGen[i];
        return h;
    }
    unsigned KeyHash() const { return Hash(*this); }
};

// A vertex shader with the constants it wants loaded. It hangs in two structures at once, the
// cache's table and, for a registered program, that program's list; DestroyVariant takes it out of
// both.
struct Dx9VertexShaderVariant : THashTableNode<Dx9VertexShaderVariant, Dx9VsKey> {
    TArray<uint32_t> constants{64};
    // Null when the program was refused. The variant is kept all the same, so the refusal is
    // remembered and not worked out again at each draw.
    IDirect3DVertexShader9* shader = nullptr;
    TLink<Dx9VertexShaderVariant> programLink;
    // Differs from the key's lighting when a generated program had to be simplified; stays 0 for a
    // registered program.
    unsigned builtLighting = 0;      // the lighting word the program was made with
};

struct Dx9ShaderCache {
    // Scratch list for the program being generated or resolved. The next one overwrites it, so
    // nothing may hold on to its contents.
    TArray<uint32_t> tokens{64};
    // Borrowed: the cache neither adds a reference nor releases one, so the device has to outlast
    // its use here.
    IDirect3DDevice9* device = nullptr;
    THashTable<Dx9VertexShaderVariant, Dx9VsKey> variants;
    // Indexed by id. A released id leaves a null entry, which stays until freeIds hands the id out
    // again.
    TArray<Dx9ShaderData*> shaderData{64};
    TArray<uint32_t> freeIds{64};
    THashTable<Dx9ShaderData, Dx9ShaderDataKey> pixelTable;
    THashTable<Dx9ShaderData, Dx9ShaderDataKey> vertexTable;
    unsigned constRegisters = 96;
    // Written when a generated variant is made; a lookup that finds an existing variant leaves it
    // as it was.
    unsigned lastLighting = 0;
};

// Runs the token generator into the cache's scratch list. GetVertexShader empties that list and
// the constants before each call.
bool Dx9ShaderGenerate(Dx9ShaderCache* cache, TArray<uint32_t>* constants, unsigned lighting, unsigned fvf,
                       unsigned texGenCount, const unsigned* texGen, unsigned boneGroups) {
    return Dx9ShaderGenerateTokens(&cache->tokens, constants, lighting, fvf, texGenCount, texGen, boneGroups);
}

namespace {

// Both links are undone before the delete, or the table and the program's list would keep pointing
// at freed memory.
void DestroyVariant(Dx9VertexShaderVariant* variant) {
    variant->Unlink();
    variant->programLink.Unlink();
    if (variant->shader)
        variant->shader->Release();
    delete variant;
}

void DestroyData(Dx9ShaderData* data) {
    // Leaves the table before the record is freed, because the node's key reads that record when
    // compared or hashed.
    data->Unlink();
    if (data->variants) {
        // DestroyVariant unlinks the head, so each turn shortens the list and the loop ends with
        // it empty.
        while (Dx9VertexShaderVariant* v = data->variants->Head())
            DestroyVariant(v);
        delete data->variants;
    }
    if (data->pixelShader)
        data->pixelShader->Release();
    FREE(data->record);
    delete data;
}

// Null for an id out of range and for one that has been released, so callers test a single result
// for both.
Dx9ShaderData* DataOf(Dx9ShaderCache* cache, unsigned id) {
    return id < cache->shaderData.Count() ? cache->shaderData[id] : nullptr;
}

// Insertion sort over pairs, moving the register word along with its slot code: (5, a), (2, b)
// becomes (2, b), (5, a). The strict comparison leaves pairs of equal code in their order.
void SortConstantPairs(TArray<uint32_t>* list) {
    uint32_t* p = list->Ptr();
    unsigned pairs = list->Count() / 2;
    for (unsigned i = 1; i < pairs; ++i) {
        uint32_t c = p[2 * i], r = p[2 * i + 1];
        unsigned j = i;
        for (; j > 0 && p[2 * (j - 1)] > c; --j) {
            p[2 * j] = p[2 * (j - 1)];
            p[2 * j + 1] = p[2 * (j - 1) + 1];
        }
        p[2 * j] = c;
        p[2 * j + 1] = r;
    }
}

// The constant list of a registered program, sorted by slot code.
void BuildRegisteredConstants(const RecordView& v, TArray<uint32_t>* out) {
    // Starting from empty lets the list be built again for the same program without doubling its
    // entries.
    out->SetCount(0);
    for (unsigned i = 0; i < v.constantCount; ++i) {
        uint32_t regWord;
        // The high half of the word is the number of registers, the low half the first register:
        // 0x00030004 means three registers from c4. It is fetched with memcpy since a record's
        // offsets need not be aligned.
        memcpy(&regWord, v.registers + i, 4);
        unsigned code = Dx9ShaderFindBuiltinConstant(v.names[i]);
        // Codes below VS_SLOTS are built-in constants. Material constants share the same number
        // range above them, so index 2 becomes VS_SLOTS + 2 and the two kinds cannot clash.
        if (code >= VS_SLOTS) {
            unsigned index = GrMatConstLookup(v.names[i], regWord >> 16);
            if (index == NONE) {
                LogMsg(2, "Shader constant %s has no index; it is not loaded.\n", v.names[i]);
                // The program is still used; the constant merely gets no entry, so its register is
                // not loaded from this list.
                continue;
            }
            code = VS_SLOTS + index;
        }
        out->Add(code);
        out->Add(regWord);
    }
    // Sorted by slot code (a shader names a handful of constants).
    SortConstantPairs(out);
}

// Checks and creates a vertex shader; null when refused.
IDirect3DVertexShader9* CreateVs(Dx9ShaderCache* cache, const uint32_t* tokens, unsigned count,
                                 unsigned relativeExtent) {
    Dx9Vs11Stats stats;
    // The check comes first, so a program over the limits never reaches the device. Both kinds of
    // refusal end in null, and the caller decides whether to simplify or give up.
    if (!Dx9ShaderCheckVs11(tokens, count, cache->constRegisters, relativeExtent, &stats))
        return nullptr;
    IDirect3DVertexShader9* shader = nullptr;
    HRESULT hr = cache->device->CreateVertexShader(reinterpret_cast<const DWORD*>(tokens), &shader);
    if (FAILED(hr)) {
        LogMsg(2, "CreateVertexShader refused a program of %u tokens, result 0x%x.\n", count, (unsigned)hr);
        return nullptr;
    }
    return shader;
}

}  // namespace

Dx9ShaderCache* Dx9ShaderCacheCreate(IDirect3DDevice9* device, unsigned constRegisters) {
    Dx9ShaderCache* cache = new Dx9ShaderCache;
    cache->device = device;
    // vs_1_1 guarantees 96 constant registers.
    cache->constRegisters = constRegisters >= 96 ? constRegisters : 96;
    cache->variants.Init();
    cache->pixelTable.Init();
    cache->vertexTable.Init();
    return cache;
}

void Dx9ShaderCacheDestroy(Dx9ShaderCache* cache) {
    if (!cache)
        return;
    // Goes through the table because generated variants are on no program's list and DestroyData
    // would not reach them. The programs' own lists are empty by the time their data is destroyed.
    while (Dx9VertexShaderVariant* v = cache->variants.Head())
        DestroyVariant(v);
    for (unsigned i = 0; i < cache->shaderData.Count(); ++i)
        if (cache->shaderData[i])
            DestroyData(cache->shaderData[i]);
    delete cache;
}

// Returns the id of the program with this content and adds a reference; adding the same content
// twice gives the same id twice and needs two releases. Returns NONE for a record that is empty or
// whose parts do not fit. The caller's record is copied and not needed afterwards.
unsigned Dx9ShaderCacheAdd(Dx9ShaderCache* cache, const Dx9ShaderRecord* shader) {
    if (!(shader && shader->tokenCount)) {
        AssertFail("shader && shader->tokenCount", __FILE__, __LINE__);
        return NONE;
    }
    // The size field does not count the record's first 8 bytes.
    size_t total = (size_t)shader->size + 8;
    RecordView view;
    if (!View(reinterpret_cast<const uint8_t*>(shader), total, &view)) {
        LogMsg(2, "Shader record of %u bytes: its tokens, registers or names lie outside it.\n", (unsigned)total);
        return NONE;
    }
    // The version token tells the kind: its high half is 0xFFFF for a pixel program, as in
    // ps_1_1's 0xFFFF0101, and 0xFFFE for a vertex program.
    bool pixel = (view.tokens[0] >> 16) == 0xFFFF;
    unsigned hash = RecordHash(view);
    THashTable<Dx9ShaderData, Dx9ShaderDataKey>& table = pixel ? cache->pixelTable : cache->vertexTable;
    Dx9ShaderData* data = table.Find(hash, &view);
    if (!data) {
        data = new Dx9ShaderData;
        // The offsets inside are relative to their own fields, so a plain copy of the bytes is a
        // valid record again.
        data->record = static_cast<uint8_t*>(ALLOCCOPY(shader, total, 0));
        data->recordBytes = total;
        data->isPixelShader = pixel;
        if (!pixel) {
            data->variants = new TList<Dx9VertexShaderVariant>(LINK_OFFSET(Dx9VertexShaderVariant, programLink));
            data->fogStep = Dx9ShaderHasFogStep(view.tokens, view.tokenCount);
        }
        // Released ids go first, which keeps shaderData from growing while programs come and go.
        // An id may thus mean another program once its last reference is gone.
        if (cache->freeIds.Count()) {
            data->id = cache->freeIds.Pop();
        } else {
            data->id = cache->shaderData.Count();
        }
        // Needed for a fresh id, which is one past the current end.
        cache->shaderData.GrowToIndex(data->id);
        cache->shaderData[data->id] = data;
        table.Add(data, hash);
    }
    ++data->refCount;
    return data->id;
}

// Drops one reference. The last one destroys the program with its Direct3D objects and, for a
// vertex program, its variants; constant lists handed out for it die then too.
void Dx9ShaderCacheRelease(Dx9ShaderCache* cache, unsigned id) {
    Dx9ShaderData* ptr = DataOf(cache, id);
    if (!ptr) {
        AssertFail("ptr", __FILE__, __LINE__);
        return;
    }
    if (--ptr->refCount)
        return;
    // The entry is cleared before the id is offered again, so that DataOf reports it as gone.
    cache->shaderData[id] = nullptr;
    cache->freeIds.Add(id);
    DestroyData(ptr);
}

// Creates the Direct3D object on the first request and returns it without adding a reference. When
// creation fails the result is null, though constants still points at the program's list, and the
// next request tries again.
IDirect3DPixelShader9* Dx9ShaderCacheGetPixelShader(Dx9ShaderCache* cache, unsigned pixelShaderId,
                                                    const TArray<uint32_t>** constants) {
    *constants = nullptr;
    if (!(pixelShaderId < cache->shaderData.Count())) {
        AssertFail("pixelShaderId < m_shaderData.Count()", __FILE__, __LINE__);
        return nullptr;
    }
    Dx9ShaderData* ptr = cache->shaderData[pixelShaderId];
    if (!ptr || ptr->id != pixelShaderId) {
        AssertFail("ptr->id == pixelShaderId", __FILE__, __LINE__);
        return nullptr;
    }
    if (!ptr->isPixelShader) {
        AssertFail("ptr->isPixelShader", __FILE__, __LINE__);
        return nullptr;
    }
    if (!ptr->pixelShader) {
        RecordView view;
        // The result needs no test: the same bytes passed View in Add before they were copied.
        View(ptr->record, ptr->recordBytes, &view);
        BuildRegisteredConstants(view, &ptr->constants);
        HRESULT hr = cache->device->CreatePixelShader(reinterpret_cast<const DWORD*>(view.tokens), &ptr->pixelShader);
        if (FAILED(hr)) {
            LogMsg(2, "CreatePixelShader refused shader %u, result 0x%x.\n", pixelShaderId, (unsigned)hr);
            ptr->pixelShader = nullptr;
        }
    }
    *constants = &ptr->constants;
    return ptr->pixelShader;
}

// Returns the shader and constant list for the requested state, making the variant on the first
// request. A null shader means the draw has nothing to use. The list belongs to the variant and
// lives as long as it does.
IDirect3DVertexShader9* Dx9ShaderCacheGetVertexShader(Dx9ShaderCache* cache, const TArray<uint32_t>** constants,
                                                      unsigned vertexShaderId, unsigned lighting, unsigned fvf,
                                                      unsigned texGenCount, const unsigned* texGen,
                                                      unsigned boneGroups) {
    Dx9VsKey key;
    if (texGenCount > VS_TEXGEN_MAX) {
        AssertFail("texGenCount < arrsize(key.texGen)", __FILE__, __LINE__);
        // Entries past the limit are dropped, for the key and for the generator alike.
        texGenCount = VS_TEXGEN_MAX;
    }
    key.vertexShaderId = vertexShaderId;
    // A registered program ignores lighting, vertex format and texture-coordinate generation.
    // Leaving those fields zero keeps it from getting a separate copy for each state it is drawn
    // in.
    if (vertexShaderId == DX9_GENERATED_SHADER) {
        key.lighting = lighting;
        key.fvf = fvf;
        key.texGenCount = texGenCount;
        for (unsigned i = 0; i < texGenCount; ++i)
            key.texGen[i] = texGen[i];
    }
    Dx9ShaderData* program = vertexShaderId != DX9_GENERATED_SHADER ? DataOf(cache, vertexShaderId) : nullptr;
    // A program with the fog step has one variant per haze mode.
    if (program && program->fogStep)
        key.lighting = lighting & VS_HAZE_MASK;
    unsigned hash = Dx9VsKey::Hash(key);
    // A hit may carry a null shader, which is how a refused program stays refused without another
    // attempt.
    if (Dx9VertexShaderVariant* found = cache->variants.Find(hash, key)) {
        *constants = &found->constants;
        return found->shader;
    }

    Dx9VertexShaderVariant* variant = nullptr;
    if (vertexShaderId != DX9_GENERATED_SHADER) {
        Dx9ShaderData* data = DataOf(cache, vertexShaderId);
        if (!data) {
            AssertFail("data", __FILE__, __LINE__);
            *constants = nullptr;
            return nullptr;
        }
        if (data->isPixelShader) {
            AssertFail("!vsData->isPixelShader", __FILE__, __LINE__);
            *constants = nullptr;
            return nullptr;
        }
        if (data->id != vertexShaderId)
            AssertFail("data->id == vertexShaderId", __FILE__, __LINE__);
        variant = new Dx9VertexShaderVariant;
        // The key goes in before the variant joins the table, and the variant joins before its
        // shader exists, so that a refusal is recorded under the key as well.
        static_cast<Dx9VsKey&>(*variant) = key;
        cache->variants.Add(variant, hash);
        // Puts the variant on the program's list, which is how the last release finds it.
        data->variants->LinkTail(variant);
        RecordView view;
        View(data->record, data->recordBytes, &view);
        // Has to come before the fog step is resolved: that step reuses registers bound here,
        // keeps clear of the others and appends its own.
        BuildRegisteredConstants(view, &variant->constants);
        // The program comes from a material file: one that vs_1_1 refuses
        // leaves the variant without a shader instead of ending the game.
        if (data->fogStep) {
            if (Dx9ShaderResolveFogStep(view.tokens, view.tokenCount, (key.lighting & VS_HAZE_MASK) >> VS_HAZE_SHIFT,
                                        cache->constRegisters, &variant->constants, &cache->tokens))
                variant->shader = CreateVs(cache, cache->tokens.Ptr(), cache->tokens.Count(), 0);
        } else {
            variant->shader = CreateVs(cache, view.tokens, view.tokenCount, 0);
        }
        if (!variant->shader)
            LogMsg(2, "Vertex program %u was refused; what uses it is not drawn.\n", vertexShaderId);
    } else {
        variant = new Dx9VertexShaderVariant;
        static_cast<Dx9VsKey&>(*variant) = key;
        cache->variants.Add(variant, hash);
        // Zero groups counts as one; otherwise groups - 1 below would wrap around.
        unsigned groups = boneGroups ? boneGroups : 1;
        bool skinned = (fvf & VS_FVF_POSITION_MASK) == VS_FVF_SKINNED;
        unsigned used = lighting;
        for (;;) {
            // Each attempt starts from empty lists, so nothing of the refused program is left in
            // the next one.
            cache->tokens.SetCount(0);
            variant->constants.SetCount(0);
            bool made = Dx9ShaderGenerate(cache, &variant->constants, used, fvf, texGenCount, texGen, boneGroups);
            // Address-relative reads can go past the register written in the token, by three
            // registers for each group after the first: with 4 groups the check allows for 9 more.
            if (made)
                variant->shader = CreateVs(cache, cache->tokens.Ptr(), cache->tokens.Count(),
                                           skinned ? 3 * (groups - 1) : 0);
            if (variant->shader)
                break;
            LogMsg(2, "Failed to create vertex shader, reducing complexity.\n");
            // Takes one light away per failed attempt, point lights before directional ones. With
            // two point lights and one directional light the tries are 2+1, 1+1, 0+1 and 0+0
            // before the haze is touched. The mask tests keep the subtraction from borrowing out
            // of a field already at zero.
            if (used & VS_LIGHT_POINT_MASK) {
                used -= 1u << VS_LIGHT_POINT_SHIFT;
            } else if (used & VS_LIGHT_DIR_MASK) {
                used -= 1;
            } else if ((used & VS_HAZE_MASK) == (2u << VS_HAZE_SHIFT)) {
                // No lights are left and the haze is already at mode 2, so there is nothing more
                // to drop. The variant remains, with no shader and an empty list.
                variant->constants.SetCount(0);
                break;
            } else {
                used = (used & ~0x7Fu) | 0x80u;
            }
        }
        // The variant still answers to the word it was asked with; this keeps the word that was
        // really built.
        variant->builtLighting = used;
        cache->lastLighting = used;
    }
    *constants = &variant->constants;
    return variant->shader;
}

unsigned Dx9ShaderCacheVariantCount(const Dx9ShaderCache* cache) { return cache->variants.Count(); }

// Counts distinct programs, not references to them.
unsigned Dx9ShaderCacheRecordCount(const Dx9ShaderCache* cache) {
    return cache->pixelTable.Count() + cache->vertexTable.Count();
}

unsigned Dx9ShaderCacheLastLighting(const Dx9ShaderCache* cache) { return cache->lastLighting; }

// ---- vs_1_1 structure ----

namespace {

// Instruction slots of a vs_1_1 opcode; 0 for one that vs_1_1 lacks.
unsigned Vs11Slots(unsigned op) {
    switch (op) {
    case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12:
    case 13: case 16: case 17: case 78: case 79:
        return 1;
    case 14: case 15: return 10;      // exp, log
    case 19: return 3;                // frc
    case 20: return 4;                // m4x4
    case 21: return 3;                // m4x3
    case 22: return 4;                // m3x4
    case 23: return 3;                // m3x3
    case 24: return 2;                // m3x2
    default: return 0;
    }
}

}  // namespace

// Walks the tokens once, stopping at the first fault, and gathers slots, temporaries and constants
// on the way. Being a single pass, it wants an input register declared before the instruction that
// reads it. stats may be null and is filled on refusal too, with the counts up to the fault.
bool Dx9ShaderCheckVs11(const uint32_t* tokens, unsigned count, unsigned constRegisters, unsigned relativeExtent,
                        Dx9Vs11Stats* stats) {
    Dx9Vs11Stats s = {0, 0, 0};
    const char* fault = nullptr;
    unsigned declared = 0;     // input registers
    bool ended = false;
    if (!count || (tokens[0] != 0xFFFE0101 && tokens[0] != 0xFFFE0100))
        fault = "not a vs_1_1 program";
    unsigned i = 1;
    while (!fault && i < count) {
        uint32_t tok = tokens[i];
        if (tok == 0x0000FFFF) {
            ended = true;
            break;
        }
        // Bits 16 to 30 give the comment's length without its own token, so 0x0003FFFE moves on by
        // 4. A length past the end stops the loop and shows up as a missing end token.
        if ((tok & 0xFFFF) == 0xFFFE) {               // comment
            i += 1 + ((tok >> 16) & 0x7FFF);
            continue;
        }
        unsigned op = tok & 0xFFFF;
        if (tok & 0x80000000) {
            fault = "a parameter where an instruction belongs";
            break;
        }
        // Three tokens: the instruction, the usage and the register, whose type field must be 1,
        // an input. Declaring v3 sets bit 3 of declared. Declarations take no instruction slot.
        if (op == 31) {                                // dcl
            if (i + 2 >= count || (tokens[i + 2] & 0x70000000) != 0x10000000 || (tokens[i + 2] & 0x7FF) >= 16) {
                fault = "a declaration of no input register";
                break;
            }
            declared |= 1u << (tokens[i + 2] & 0xF);
            i += 3;
            continue;
        }
        // Skipped as a unit of six, because its last four tokens are raw floats: -1.0 is
        // 0xBF800000 and would pass for a parameter. It costs no slot but does count towards the
        // constants.
        if (op == 81) {                                // def
            if (i + 5 >= count || (tokens[i + 1] & 0x70000000) != 0x20000000) {
                fault = "a definition of no constant register";
                break;
            }
            unsigned reg = tokens[i + 1] & 0x7FF;
            if (reg >= constRegisters) {
                fault = "a constant register beyond the adapter's count";
                break;
            }
            if (reg + 1 > s.maxConst)
                s.maxConst = reg + 1;
            i += 6;
            continue;
        }
        unsigned slots = Vs11Slots(op);
        if (!slots) {
            fault = "an instruction that vs_1_1 lacks";
            break;
        }
        s.slots += slots;
        // The one constant and the one input register this instruction has read so far; vs_1_1
        // allows no second of either.
        unsigned constRead = NONE, inputRead = NONE;
        unsigned param = 0;
        // Parameters have the top bit set, so the first token without it starts the next
        // instruction. Parameter 0 is the destination, the rest are sources.
        for (++i; i < count && (tokens[i] & 0x80000000); ++i, ++param) {
            uint32_t p = tokens[i];
            // The register type is split in the token: its low three bits at 28 to 30, its high
            // two at 11 and 12. 0x90E40001 gives type 1, register 1, which is v1.
            unsigned type = ((p >> 28) & 7) | ((p >> 8) & 0x18);
            unsigned reg = p & 0x7FF;
            bool source = param > 0;
            switch (type) {
            case 0:
                if (reg >= 12)
                    fault = "more than 12 temporaries";
                else if (reg + 1 > s.temps)
                    s.temps = reg + 1;
                break;
            case 1:
                if (reg >= 16 || (source && !(declared & (1u << reg))))
                    fault = "an input register read without a declaration";
                else if (source && inputRead != NONE && inputRead != reg)
                    fault = "two input registers read by one instruction";
                else if (source)
                    inputRead = reg;
                break;
            case 2: {
                // A matrix instruction reads consecutive rows from its
                // constant operand.
                unsigned rows = (op >= 20 && op <= 24) ? slots : 1;
                // The highest register the operand can touch: m4x3 from c10 reads c10 to c12, and
                // with a relative extent of 9 the top is c21.
                unsigned top = reg + rows - 1 + ((p & 0x2000) ? relativeExtent : 0);
                // A constant register as destination is a fault too. Reading one register twice
                // with different swizzles passes; the comparison includes the relative bit 0x2000,
                // so c5 and c[a0 + 5] count as two.
                if (!source || top >= constRegisters)
                    fault = "a constant register beyond the adapter's count";
                else if (constRead != NONE && constRead != (p & 0x27FF))
                    fault = "two constant registers read by one instruction";
                else
                    constRead = p & 0x27FF;
                if (top + 1 > s.maxConst)
                    s.maxConst = top + 1;
                break;
            }
            case 3:
                if (reg != 0)
                    fault = "an address register other than a0";
                break;
            case 4:
                if (source || reg > 2)
                    fault = "a rasteriser output misused";
                break;
            case 5:
                if (source || reg > 1)
                    fault = "a colour output misused";
                break;
            case 6:
                if (source || reg > 7)
                    fault = "a texture-coordinate output misused";
                break;
            default:
                fault = "a register type that vs_1_1 lacks";
                break;
            }
            // The breaks above leave just the switch; this one ends the parameter loop, and the
            // outer loop then stops on fault.
            if (fault)
                break;
        }
        if (!fault && param == 0)
            fault = "an instruction without operands";
    }
    // Direct3D is given the tokens without their count and reads up to the end token, so one must
    // lie within count.
    if (!fault && !ended)
        fault = "no end token";
    // Tested on the sum, with macros at their full cost: 30 m4x4 and 8 single-slot instructions
    // make exactly 128 and pass.
    if (!fault && s.slots > 128)
        fault = "more than 128 instruction slots";
    if (stats)
        *stats = s;
    if (fault) {
        LogMsg(2, "Vertex program refused: %s (%u slots, %u temporaries, %u constants).\n", fault, s.slots, s.temps,
               s.maxConst);
        return false;
    }
    return true;
}

// ---- the fog step ----

namespace {

// Opcodes of the instructions that replace the step, and source swizzles. A swizzle holds two bits
// per component, x lowest: 0x55 repeats y four times, 0xE4 is x, y, z, w in order.
enum : uint32_t {
    FOG_OP_MOV = 1,
    FOG_OP_MAD = 4,
    FOG_OP_DP4 = 9,
    FOG_OP_MIN = 10,
    FOG_OP_MAX = 11,
    FOG_OP_DCL = 31,
    FOG_OP_DEF = 81,
    FOG_SWZ_X = 0x00,
    FOG_SWZ_Y = 0x55,
    FOG_SWZ_Z = 0xAA,
    FOG_SWZ_W = 0xFF,
    FOG_SWZ_XYZW = 0xE4,
};

// The mask has x as 1, y as 2, z as 4 and w as 8, so FogDst(0, 3, 1) is 0x80010003, r3.x. Just the
// three low type bits are placed, which covers the register types used here.
uint32_t FogDst(unsigned type, unsigned reg, unsigned mask) {
    return 0x80000000u | (type & 7) << 28 | mask << 16 | reg;
}
// FogSrc(2, 5, FOG_SWZ_XYZW) is 0xA0E40005, the whole of c5. negate sets the source modifier in
// bit 24.
uint32_t FogSrc(unsigned type, unsigned reg, unsigned swizzle, bool negate = false) {
    return 0x80000000u | (type & 7) << 28 | (negate ? 1u : 0u) << 24 | swizzle << 16 | reg;
}

// What the program uses, for placing the step's own registers.
struct FogScan {
    unsigned steps = 0;
    unsigned temps = 0;          // one past the highest temporary
    unsigned consts = 0;         // one past the highest constant register
    unsigned position = NONE;    // the declared position input
    // Set when a fog step, declaration or definition is cut off by the end of the tokens, or a
    // step's following words are not what they should be.
    bool damaged = false;
};

// Runs when a program is added, before the vs_1_1 check has seen it, so it tests lengths itself
// and makes no judgement on the instructions.
FogScan FogScanProgram(const uint32_t* tokens, unsigned count) {
    FogScan s;
    unsigned i = 1;
    while (i < count) {
        uint32_t tok = tokens[i];
        if (tok == 0x0000FFFF)
            break;
        if ((tok & 0xFFFF) == 0xFFFE) {
            i += 1 + ((tok >> 16) & 0x7FFF);
            continue;
        }
        unsigned op = tok & 0xFFFF;
        if (tok == DX9_FOG_STEP_TOKEN) {
            // A step is three tokens: the marker, a fixed word, and the destination parameter that
            // receives the fog factor.
            if (i + 2 >= count || tokens[i + 1] != DX9_FOG_STEP_WORD || !(tokens[i + 2] & 0x80000000u)) {
                s.damaged = true;
                break;
            }
            ++s.steps;
            i += 3;
            continue;
        }
        if (op == FOG_OP_DCL) {
            if (i + 2 >= count) {
                s.damaged = true;
                break;
            }
            // Usage 0 with usage index 0 is the vertex position; the fog step needs its register
            // to compute depth.
            if ((tokens[i + 1] & 0x1F) == 0 && ((tokens[i + 1] >> 16) & 0xF) == 0)
                s.position = tokens[i + 2] & 0xF;
            i += 3;
            continue;
        }
        if (op == FOG_OP_DEF) {
            if (i + 5 >= count) {
                s.damaged = true;
                break;
            }
            unsigned reg = tokens[i + 1] & 0x7FF;
            if (reg + 1 > s.consts)
                s.consts = reg + 1;
            i += 6;
            continue;
        }
        // Rows a matrix opcode reads from its constant, matching Vs11Slots: m4x4 from c4 reaches
        // c7, so consts becomes 8.
        unsigned rows = (op >= 20 && op <= 24) ? (op == 20 || op == 22 ? 4 : op == 24 ? 2 : 3) : 1;
        for (++i; i < count && (tokens[i] & 0x80000000u); ++i) {
            uint32_t p = tokens[i];
            unsigned type = ((p >> 28) & 7) | ((p >> 8) & 0x18);
            unsigned reg = p & 0x7FF;
            if (type == 0 && reg + 1 > s.temps)
                s.temps = reg + 1;
            if (type == 2 && reg + rows > s.consts)
                s.consts = reg + rows;
        }
    }
    return s;
}

// The register of a slot already bound with at least rows registers, or
// NONE.
unsigned FogBoundRegister(const TArray<uint32_t>* constants, unsigned slot, unsigned rows) {
    // A slot bound with more rows than asked for will do, one with fewer will not: a need for
    // three rows is met by 0x00040000, giving register 0.
    for (unsigned k = 0; k + 1 < constants->Count(); k += 2)
        if ((*constants)[k] == slot && ((*constants)[k + 1] >> 16) >= rows)
            return (*constants)[k + 1] & 0xFFFF;
    return NONE;
}


}  // namespace

// A damaged program also answers true. It is then sent through Dx9ShaderResolveFogStep, which
// refuses it, instead of going to the device as it stands.
bool Dx9ShaderHasFogStep(const uint32_t* tokens, unsigned count) {
    FogScan s = FogScanProgram(tokens, count);
    return s.steps || s.damaged;
}

// Writes a copy of the program to out with each step replaced: one instruction in mode 2, two in
// mode 0, eight in mode 1, so a long program may pass the slot limit in one mode and not in
// another. False means no usable program. When registers or the position are lacking it falls back
// to mode 2 and still succeeds. out is emptied first, so tokens must not point into it.
bool Dx9ShaderResolveFogStep(const uint32_t* tokens, unsigned count, unsigned hazeMode, unsigned constRegisters,
                             TArray<uint32_t>* constants, TArray<uint32_t>* out) {
    out->SetCount(0);
    if (!count)
        return false;
    FogScan s = FogScanProgram(tokens, count);
    if (s.damaged) {
        LogMsg(2, "Vertex program with a fog step cut short; it is not used.\n");
        return false;
    }
    // Registers the constant list loads count as taken even where no instruction names them;
    // otherwise a load could overwrite one picked for the step.
    for (unsigned k = 0; k + 1 < constants->Count(); k += 2) {
        unsigned top = ((*constants)[k + 1] & 0xFFFF) + ((*constants)[k + 1] >> 16);
        if (top > s.consts)
            s.consts = top;
    }
    if (hazeMode > 2)
        hazeMode = 2;
    unsigned next = s.consts;
    // 1.0 in a definition of its own.
    const unsigned one = next++;
    // Even the fallback needs the register holding 1.0, so without it there is nothing to fall
    // back to.
    if (one >= constRegisters) {
        LogMsg(2, "Vertex program fog step: no constant register is free for it.\n");
        return false;
    }
    const char* why = nullptr;
    if (hazeMode != 2 && s.position == NONE)
        why = "the program declares no position";
    else if (hazeMode != 2 && s.temps + 2 > 12)
        why = "no temporary is free";
    unsigned worldView = NONE, params = NONE, height = NONE, world = NONE;
    TArray<uint32_t> added;
    if (!why && hazeMode != 2) {
        // Reuses a register already loaded for the slot, or reserves new ones and notes the pair
        // in added. If nothing is bound and next is 20, mode 1 takes c20 to c22 for the world-view
        // rows, c23, c24, and c25 to c27 for the world rows, ending with next at 28.
        auto bind = [&](unsigned slot, unsigned rows) {
            unsigned reg = FogBoundRegister(constants, slot, rows);
            if (reg == NONE) {
                reg = next;
                next += rows;
                added.Add(slot);
                added.Add(reg | rows << 16);
            }
            return reg;
        };
        worldView = bind(VS_SLOT_WORLD_VIEW, 3);
        params = bind(VS_SLOT_HAZE_PARAMS, 1);
        if (hazeMode == 1) {
            height = bind(VS_SLOT_HAZE_HEIGHT, 1);
            world = bind(VS_SLOT_WORLD, 3);
        }
        // next is one past the last register reserved, so being equal to the limit still fits.
        if (next > constRegisters)
            why = "its constants pass the adapter's registers";
    }
    if (why) {
        LogMsg(2, "Vertex program fog step: %s; the fog factor is 1.\n", why);
        hazeMode = 2;
    } else if (hazeMode != 2) {
        // The new pairs join the caller's list once it is certain that the step will use them; on
        // the fallback the list is left unchanged. It must then be sorted again, as the pairs were
        // put at the end.
        for (unsigned k = 0; k < added.Count(); ++k)
            constants->Add(added[k]);
        SortConstantPairs(constants);
    }

    // Two temporaries above those the program uses, so its own values survive the step. In mode 2
    // they are not used, and v may be NONE.
    const unsigned t = s.temps, u = s.temps + 1, v = s.position;
    out->Add(tokens[0]);
    float oneBits = 1.0f;
    uint32_t oneWord;
    memcpy(&oneWord, &oneBits, 4);
    // Placed straight after the version token, ahead of the instructions that read it. All four
    // components are 1.0.
    const uint32_t def[6] = {FOG_OP_DEF, FogDst(2, one, 0xF), oneWord, oneWord, oneWord, oneWord};
    out->Append(def, 6);
    unsigned i = 1;
    while (i < count) {
        uint32_t tok = tokens[i];
        if (tok != DX9_FOG_STEP_TOKEN) {
            // Everything else is copied as it stands, a whole instruction,
            // comment or declaration at a time, the end token too.
            unsigned n = 1;
            // Moving by whole units keeps a comment word or a definition's float from being taken
            // for the step's marker.
            if (tok == 0x0000FFFF)
                n = count - i;
            else if ((tok & 0xFFFF) == 0xFFFE)
                n = 1 + ((tok >> 16) & 0x7FFF);
            else if ((tok & 0xFFFF) == FOG_OP_DCL)
                n = 3;
            else if ((tok & 0xFFFF) == FOG_OP_DEF)
                n = 6;
            else
                while (i + n < count && (tokens[i + n] & 0x80000000u))
                    ++n;
            // A last unit longer than what remains is cut to the tokens there are.
            if (n > count - i)
                n = count - i;
            out->Append(tokens + i, n);
            i += n;
            continue;
        }
        // The step's own destination token, mask included, goes unchanged into the last
        // instruction of the replacement.
        const uint32_t dst = tokens[i + 2];
        i += 3;
        if (hazeMode == 2) {
            const uint32_t mov[3] = {FOG_OP_MOV, dst, FogSrc(2, one, FOG_SWZ_X)};
            out->Append(mov, 3);
            continue;
        }
        // Depth along the view: row 2 of the world-view rows.
        const uint32_t depth[4] = {FOG_OP_DP4, FogDst(0, t, 1), FogSrc(1, v, FOG_SWZ_XYZW),
                                   FogSrc(2, worldView + 2, FOG_SWZ_XYZW)};
        // Leaves the depth in x of the first temporary, where both remaining modes read it.
        out->Append(depth, 4);
        if (hazeMode == 0) {
            // params.w - params.z x depth
            const uint32_t mad[5] = {FOG_OP_MAD, dst, FogSrc(0, t, FOG_SWZ_X, true), FogSrc(2, params, FOG_SWZ_Z),
                                     FogSrc(2, params, FOG_SWZ_W)};
            // With params.z 0.01, params.w 1.2 and depth 50 the factor is 1.2 - 0.5 = 0.7. Both
            // params operands name the same register, as the rule of one constant register per
            // instruction demands.
            out->Append(mad, 5);
            continue;
        }
        // max(min(params.w - params.z x depth, height.w - height.z x world
        // z), 1 - height.y x depth)
        const uint32_t code[] = {
            FOG_OP_DP4, FogDst(0, t, 2), FogSrc(1, v, FOG_SWZ_XYZW), FogSrc(2, world + 2, FOG_SWZ_XYZW),
            FOG_OP_MAD, FogDst(0, u, 1), FogSrc(0, t, FOG_SWZ_X, true), FogSrc(2, params, FOG_SWZ_Z),
            FogSrc(2, params, FOG_SWZ_W),
            FOG_OP_MAD, FogDst(0, u, 2), FogSrc(0, t, FOG_SWZ_Y, true), FogSrc(2, height, FOG_SWZ_Z),
            FogSrc(2, height, FOG_SWZ_W),
            FOG_OP_MOV, FogDst(0, u, 4), FogSrc(2, one, FOG_SWZ_X),
            FOG_OP_MAD, FogDst(0, u, 4), FogSrc(0, t, FOG_SWZ_X, true), FogSrc(2, height, FOG_SWZ_Y),
            FogSrc(0, u, FOG_SWZ_Z),
            FOG_OP_MIN, FogDst(0, u, 1), FogSrc(0, u, FOG_SWZ_X), FogSrc(0, u, FOG_SWZ_Y),
            FOG_OP_MAX, dst, FogSrc(0, u, FOG_SWZ_X), FogSrc(0, u, FOG_SWZ_Z),
        };
        // The 1.0 is first moved to a temporary because one mad may not read both that constant
        // and height. Continuing with 0.7 from the params line, 0.3 from the height line and
        // height.y 0.01 at depth 50: min gives 0.3, the floor is 1 - 0.5 = 0.5, and max yields
        // 0.5.
        out->Append(code, sizeof(code) / sizeof(code[0]));
    }
    return true;
}
