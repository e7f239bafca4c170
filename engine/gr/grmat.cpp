// Materials.
//
// A material is three shared parts, each de-duplicated in a table of its
// own so that equal descriptions share one object:
//   - the texture set: the textures in order (device id type 0; its id is
//     the material id of the draw records);
//   - the shader: the description of the passes, of one of four kinds
//     (layers packed into stages, explicit multi-pass stages, program
//     passes, material-file data), with the shader flags derived from it
//     (device id type 7; the back end asks it for one pass at a time);
//   - the material record: texture set, shader, the caller's flags and the
//     sort order.
// Every table compares a record's description byte for byte: each part
// writes the fields that make it equal into a key, and the key's HashMix
// is the hash.
//
// Materials over material files and embedded material data (their loads
// and their resolution against the file's parameters) are in grmatdata.cpp;
// they share the tables and the record code here.
//
// Everything runs on the thread of the interactive context; the tables
// have no locks, reference counts are atomic.
#include "engine/gr/grmat.h"
#include "base/os/win32/hashmix.h"
#include "base/rtl/handle.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "engine/gr/grint.h"
#include "engine/gr/grmatconst.h"
#include "engine/gr/grmatfile.h"
#include "engine/gr/grmatint.h"

namespace {

// A handle is created and looked up with the same key, so material and program handles are
// resolved separately, each under its own key.
const unsigned GRMT_KEY = HandleKey("grmt");
const unsigned GRMP_KEY = HandleKey("grmp");

// Layer flag 0x40000 (alpha cut-out) means something only for these ops.
bool CutoutOp(unsigned op) {
    return op == 1 || op == 2 || op == 4 || op == 5 || op == 7 || op == 8;
}

} // namespace

// The tables are built at the first call, so code that runs during static initialisation can use
// them whatever the order of the source files. They are shared by the material kinds.
GrMatTableSet& GrMatTables() {
    static GrMatTableSet s_tables;
    return s_tables;
}

// ---------------------------------------------------------------------------
// Keys

bool CGrMatKey::Equals(const GrMatKeyBytes& key) const {
    // The lengths are compared first, so MemCmp never reads past the shorter key. Two empty keys
    // are equal without their pointers being touched.
    return key.count == m_key.Count() && (!key.count || !MemCmp(key.bytes, m_key.Ptr(), key.count));
}

// For a key that no record owns yet. It must give the same value as KeyHash for the same bytes, or
// a record added under one would not be found under the other.
unsigned CGrMatKey::Hash(const GrMatKeyBytes& key) {
    return HashMix(key.bytes, key.count);
}

unsigned CGrMatKey::KeyHash() const {
    return HashMix(m_key.Ptr(), m_key.Count());
}

// ---------------------------------------------------------------------------
// Texture sets

GrTextureSet::GrTextureSet()
    : GrIdObject(DDI_TYPE_MATERIAL_TEXTURES), m_changeCount(0), m_cubeMask(0), m_allLoaded(false) {}

// Gives back the references that GrMatTextureSetFind took, one for each entry, so a texture listed
// twice is released twice.
GrTextureSet::~GrTextureSet() {
    for (CIGrTexture* texture : m_textures)
        IGrTextureRelease(texture);
    m_textures.Clear();
}

// Returns the texture ids in set order from a cache. The cache is refilled when its length differs
// from the set's or when the global texture change count has moved since the last fill. The
// pointer belongs to the set, and a later call may refill the array, so callers should not keep
// it.
const unsigned* GrTextureSet::Ids() {
    unsigned change = IGrTextureGetChangeCount();
    if (m_ids.Count() != m_textures.Count() || change != m_changeCount) {
        m_ids.Truncate(0);
        if (unsigned* ids = m_ids.Grow(m_textures.Count()))
            for (unsigned i = 0; i < m_textures.Count(); ++i)
                ids[i] = IGrTextureGetId(m_textures.Ptr()[i]);
        m_changeCount = change;
    }
    return m_ids.Ptr();
}

// The set of the given texture objects (null entries skipped), with one
// added reference; null when a handle does not resolve.
GrTextureSet* GrMatTextureSetFind(unsigned count, CIGrTexture* const* textures) {
    GrMatTableSet& tables = GrMatTables();
    // The key is the texture pointers themselves, in order. The set holds a reference to its
    // textures, so an address in its key cannot pass to another texture while the set lives.
    // Because nulls are skipped, {A, null, B} and {A, B} give the same set, and the order matters:
    // {B, A} is a different one.
    TArray<uint8_t> key;
    GrMatKeyWriter w{&key};
    for (unsigned i = 0; i < count; ++i)
        if (textures[i])
            w.Value(textures[i]);
    unsigned hash = CGrMatKey::Hash(GrMatKeyOf(key));
    if (GrTextureSet* set = tables.textureSets.Find(hash, GrMatKeyOf(key))) {
        set->AddRef();
        return set;
    }
    GrTextureSet* set = new GrTextureSet;
    set->AddRef();
    // The key moves into the record, which the table compares with later. The local key must not
    // be read after this; the hash needed for the add was taken before.
    set->m_key = static_cast<TArray<uint8_t>&&>(key);
    for (unsigned i = 0; i < count; ++i) {
        if (!textures[i])
            continue;
        CIGrTexture** slot = set->m_textures.Grow(1);
        if (!slot)
            break;
        IGrTextureAddRef(textures[i]);
        *slot = textures[i];
        // The bit is the texture's position in the set, not in the input: for {A, null, C} with C
        // a cube map, Count() is 2 and bit 1 is set. The mask by 31 keeps the shift within the
        // word.
        if (IGrTextureGetType(textures[i]) == DDI_TEXTURE_CUBE)
            set->m_cubeMask |= 1u << ((set->m_textures.Count() - 1) & 31);
    }
    tables.textureSets.Add(set, hash);
    return set;
}

// Resolves texture handles; false after the assertion when one does not.
bool GrMatResolveTextures(unsigned count, const HGrTexture* handles, TArray<CIGrTexture*>* out) {
    // The slots start as null and stay aligned with the handles, so a null handle, or no handle
    // array at all, leaves a null entry that means "no texture here" and is not a failure. A count
    // of 0 succeeds.
    CIGrTexture** slots = out->GrowZero(count);
    if (count && !slots)
        return false;
    for (unsigned i = 0; i < count; ++i) {
        if (!handles || !handles[i])
            continue;
        slots[i] = IGrTextureFromHandle(handles[i]);
        // Only a handle that is given but does not resolve fails. The creation functions call this
        // before they allocate a shader, so they can simply return.
        if (!slots[i])
            return false;
    }
    return true;
}


// ---------------------------------------------------------------------------
// Shaders

GrShader::GrShader(unsigned kind)
    : GrIdObject(DDI_TYPE_MATERIAL), m_kind(kind), m_shaderFlags(0), m_texArrayRange(0), m_texTransformRange(0) {}

GrShader::~GrShader() {}

namespace {

// The default pass of a shader whose pass cannot be built: the diffuse
// colour loaded, and a terminator with frame op 0.
void DefaultPass(GrStage* stages) {
    // Writes two records, so the caller's buffer needs room for two whatever pass was asked for.
    const GrStage stage = {0x10, GR_TEXOP_LOAD, GR_TEXOP_KEEP, 0, -1, GR_STAGE_NO_TEXARRAY, -1, DDI_INVALID_ID,
                           DDI_INVALID_ID};
    // GR_TEXOPS as the alpha op marks a terminator; its colour op is then the op that blends the
    // pass into the frame. StageRanges tells terminators from stages by the same mark.
    const GrStage end = {0, GR_TEXOP_LOAD, GR_TEXOPS, 0, -1, GR_STAGE_NO_TEXARRAY, -1, DDI_INVALID_ID,
                         DDI_INVALID_ID};
    stages[0] = stage;
    stages[1] = end;
}

// Shader flags set by the caller's material flags (layer, multi-pass and
// program shaders).
uint32_t MaterialShaderFlags(uint32_t materialFlags, unsigned sortOrder) {
    // Translates the material bits one by one; the result goes into the shader, so materials with
    // different bits here can need different shaders. The sort order is the one the caller asked
    // for, because ResolveSortOrder needs the finished shader flags and runs later.
    uint32_t flags = 0;
    if (materialFlags & 0x1)
        flags |= 0x2;
    if (materialFlags & 0x8)
        flags |= 0x20;
    if (materialFlags & 0x10)
        flags |= 0x40;
    if (materialFlags & 0x20)
        flags |= 0x80;
    if (materialFlags & 0x40)
        flags |= 0x100;
    // Exactly one of the three culling flags comes out. Disabled culling wins over the stencil
    // case; otherwise a stencil decrement culls clockwise and anything else counter-clockwise.
    if (materialFlags & GR_MATERIAL_DISABLE_CULLING)
        flags |= GR_SHADERFLAG_NO_CULL;
    else
        flags |= (materialFlags & GR_MATERIAL_STENCIL_DECREMENT) ? GR_SHADERFLAG_CULL_CW : GR_SHADERFLAG_CULL_CCW;
    if (materialFlags & 0x400)
        flags |= 0x800;
    if (materialFlags & 0x8000)
        flags |= 0x8000;
    // Either bit brings the extra flag along: 0x400 alone gives 0x800 | 0x20000000, and both bits
    // give 0x800 | 0x8000 | 0x20000000.
    if (materialFlags & (0x400 | 0x8000))
        flags |= 0x20000000;
    // At most one of these four is set, in this order of precedence. ResolveSortOrder tests the
    // three stencil flags in the same order, so the default sort order matches the stencil flag
    // chosen here.
    if (materialFlags & GR_MATERIAL_STENCIL_INCREMENT)
        flags |= GR_SHADERFLAG_STENCIL_INCREMENT;
    else if (materialFlags & GR_MATERIAL_STENCIL_DECREMENT)
        flags |= GR_SHADERFLAG_STENCIL_DECREMENT;
    else if (materialFlags & GR_MATERIAL_STENCIL_TEST)
        flags |= GR_SHADERFLAG_STENCIL_TEST;
    else if (materialFlags & 0x10000)
        flags |= 0x10000;
    if (materialFlags & 0x800000)
        flags |= GR_SHADERFLAG_CONSTANT_COLOR;
    if (materialFlags & 0x1000000)
        flags |= GR_SHADERFLAG_LIT;
    if (sortOrder == 1)
        flags |= GR_SHADERFLAG_SORT_FIRST;
    return flags;
}


// ---- layer shaders ----

class GrLayerShader : public GrShader {
public:
    GrLayerShader() : GrShader(GR_SHADER_LAYER), m_layerCount(0) {}
    // The layers are packed into stages only when a pass is asked for; the shader stores just the
    // layers. False means that this pass cannot be built, and GrDdiMaterialGetPass then hands out
    // the default pass.
    bool GetPass(unsigned pass, unsigned* stageCount, GrStage* stages, bool* lastPass) override {
        if (!GrStageBuildPass(m_layerCount, m_op, m_texFlags, pass, stageCount, stages, lastPass))
            return false;
        // Must follow the build, since it works on the stages and the count that the build left in
        // stageCount[pass]. It adds the coordinate sets, transforms and texture indices, which the
        // build is not given.
        GrStageCompletePass(stages, stageCount[pass], m_texArray, m_texTransform, m_texIndex);
        return true;
    }
    // No texture is ruled out, whatever the shader quality.
    uint32_t GetTextureUseMask(unsigned) override { return 0xFFFFFFFFu; }

    // Only the first m_layerCount entries of the arrays are filled. IGrMaterialCreate refuses more
    // than 32 layers, which keeps its writes inside them.
    unsigned m_layerCount;
    unsigned m_op[32];
    uint32_t m_texFlags[32];
    int m_texArray[32];
    int m_texTransform[32];
    int m_texIndex[32];               // the layer's texture in the set, -1 none
};

// ---- multi-pass and program shaders: explicit stage records ----

class GrRecordShader : public GrShader {
public:
    explicit GrRecordShader(unsigned kind) : GrShader(kind) {}
    // The stage records name programs only by id, so these references are what keeps the ids
    // resolvable while the shader exists. The destructor also runs for a candidate that is dropped
    // as a duplicate or abandoned halfway.
    ~GrRecordShader() override {
        for (CRefObject* program : m_programs)
            program->Release();
        m_programs.Clear();
    }
    bool GetPass(unsigned pass, unsigned* stageCount, GrStage* stages, bool* lastPass) override {
        // stageCount is an array indexed by pass, so the pass is checked against GR_PASSES_MAX
        // before stageCount[pass] is touched. On entry that element is the room in stages, on
        // return the records written. When the result is false no output has been changed.
        if (pass >= m_passStart.Count() || pass >= GR_PASSES_MAX)
            return false;
        unsigned start = m_passStart.Ptr()[pass];
        unsigned count = m_passCount.Ptr()[pass];
        if (count > stageCount[pass])
            return false;
        // The count includes the terminator, so it is copied with the stages. With passes of 2 and
        // 1 stages the counts are 3 and 2 and the starts 0 and 3; pass 1 copies records 3 and 4.
        MemCopy(stages, m_stages.Ptr() + start, count * sizeof(GrStage));
        stageCount[pass] = count;
        *lastPass = pass + 1 == m_passStart.Count();
        return true;
    }
    uint32_t GetTextureUseMask(unsigned) override { return 0xFFFFFFFFu; }

    // The passes lie one after another: pass p is m_passCount[p] records from m_passStart[p], and
    // the last of them is its terminator. The two index arrays have one entry for each pass.
    TArray<GrStage> m_stages;
    TArray<unsigned> m_passStart;
    TArray<unsigned> m_passCount;
    TArray<CRefObject*> m_programs;   // references held by program shaders
};

// ---- sort orders ----

unsigned ResolveSortOrder(unsigned sortOrder, uint32_t materialFlags, uint32_t shaderFlags) {
    // Needs the final shader flags, since translucency decides both the default order and which
    // orders are allowed. An unsuitable order is replaced with a warning; it does not make the
    // creation fail.
    bool translucent = (shaderFlags & GR_SHADERFLAG_TRANSLUCENT) != 0;
    if (sortOrder == GR_SORT_DEFAULT) {
        if (materialFlags & GR_MATERIAL_STENCIL_INCREMENT)
            sortOrder = GR_SORT_STENCIL_INCREMENT;
        else if (materialFlags & GR_MATERIAL_STENCIL_DECREMENT)
            sortOrder = GR_SORT_STENCIL_DECREMENT;
        else if (materialFlags & GR_MATERIAL_STENCIL_TEST)
            sortOrder = GR_SORT_STENCIL_TEST;
        else
            sortOrder = translucent ? GR_SORT_TRANSLUCENT : GR_SORT_OPAQUE;
    }
    // Orders 1 to 3 are for opaque materials only, while 12 to 14 are open to both kinds. Once a
    // default has been replaced, a translucent material with order 2 becomes GR_SORT_TRANSLUCENT,
    // an opaque one with order 5 becomes GR_SORT_OPAQUE, and order 13 is kept for either.
    if (translucent && sortOrder >= 1 && sortOrder <= 3) {
        LogMsgW(LOG_SEVERITY_WARNING, L"Sort order %u not valid for translucent material", sortOrder);
        sortOrder = GR_SORT_TRANSLUCENT;
    } else if (!translucent && !(sortOrder >= 1 && sortOrder <= 3) && !(sortOrder >= 12 && sortOrder <= 14)) {
        LogMsgW(LOG_SEVERITY_WARNING, L"Sort order %u not valid for opaque material", sortOrder);
        sortOrder = GR_SORT_OPAQUE;
    }
    return sortOrder;
}

// A null handle and one that does not resolve end the same way, with the assertion and a null
// result, so callers still have to test for null.
GrMaterial* MatResolveHandle(HGrMaterial material) {
    GrMaterial* m = material ? static_cast<GrMaterial*>(HandleGetObject(material, GRMT_KEY)) : nullptr;
    if (!m)
        AssertFail("materialPtr", __FILE__, __LINE__);
    return m;
}

} // namespace

// ---------------------------------------------------------------------------
// Material records

GrMaterial::GrMaterial()
    : m_textureSet(nullptr), m_materialFlags(0), m_resolved(true), m_shader(nullptr), m_sortOrder(GR_SORT_OPAQUE),
      m_valid(true) {}

// Owns one reference each of the shader and the texture set. Both are null until someone fills
// them in, hence the tests.
GrMaterial::~GrMaterial() {
    if (m_shader)
        m_shader->Release();
    if (m_textureSet)
        m_textureSet->Release();
}

// ---------------------------------------------------------------------------
// Shared by the material kinds

GrShader* GrMatShaderFindOrAdd(GrShader* candidate) {
    // Takes over the candidate, whose key and flags must be complete, and returns the shader to
    // use, with one added reference. The caller must go on with the result only, because the
    // candidate may be gone. There is a table for each shader kind, so the kind need not be in the
    // key.
    THashTable<GrShader, CGrMatKey>& table = GrMatTables().shaders[candidate->m_kind];
    unsigned hash = candidate->KeyHash();
    if (GrShader* found = table.Find(hash, GrMatKeyOf(candidate->m_key))) {
        // The candidate has had no reference added yet, so it is deleted directly and not
        // released. For a record shader this also drops its program references.
        delete candidate;
        found->AddRef();
        return found;
    }
    candidate->AddRef();
    table.Add(candidate, hash);
    return candidate;
}

// Texture sets and shaders are de-duplicated before they get here, so comparing their addresses is
// enough to compare their contents. The key is emptied first, so it can be written again for a
// record that has changed.
void GrMatMaterialKey(GrMaterial* m, TArray<uint8_t>* key) {
    key->Truncate(0);
    GrMatKeyWriter w{key};
    w.Value(m->m_textureSet);
    w.Value(m->m_shader);
    w.Value(m->m_materialFlags);
    // For a shader from a material file the sort order plays no part in equality. A 0 is written
    // in its place so that the key keeps its layout.
    unsigned sort = m->m_shader->m_kind == GR_SHADER_FILE ? 0 : m->m_sortOrder;
    w.Value(sort);
}

// The sort order is not mixed in: materials that differ only in it share a hash and are told apart
// by the key. Any change here must reach the find and the add alike, or equal records would no
// longer meet.
unsigned GrMatMaterialHash(GrMaterial* m) {
    return m->m_textureSet->m_id ^ m->m_materialFlags ^ (unsigned)(uintptr_t)m->m_shader;
}

// The material of (set, shader, flags, sort order), found or added, with
// one added reference; takes over the caller's references of set and
// shader.
GrMaterial* GrMatMaterialFindOrAdd(GrTextureSet* set, GrShader* shader, uint32_t materialFlags, unsigned sortOrder,
                              bool resolved) {
    GrMatTableSet& tables = GrMatTables();
    // The record is built before the search, so that the key and hash of a new material and of a
    // stored one come from the same two functions.
    GrMaterial* m = new GrMaterial;
    m->m_textureSet = set;
    m->m_shader = shader;
    m->m_materialFlags = materialFlags;
    m->m_sortOrder = sortOrder;
    // Not part of the key: when an equal material already exists, its own state stands and this
    // argument has no effect.
    m->m_resolved = resolved;
    GrMatMaterialKey(m, &m->m_key);
    unsigned hash = GrMatMaterialHash(m);
    if (GrMaterial* found = tables.materials.Find(hash, GrMatKeyOf(m->m_key))) {
        delete m;                     // releases set and shader
        found->AddRef();
        return found;
    }
    m->AddRef();
    tables.materials.Add(m, hash);
    return m;
}

// Turns the caller's reference into a handle: the reference is released once the handle is made,
// and the caller must not use m afterwards. Null gives a null handle, so a failed creation can be
// passed straight in.
HGrMaterial GrMatMaterialHandle(GrMaterial* m) {
    if (!m)
        return nullptr;
    ASSERT(PropIsInteractive());
    HGrMaterial handle = static_cast<HGrMaterial>(HandleCreate(m, "HGrMaterial", GRMT_KEY));
    m->Release();
    return handle;
}

// ---------------------------------------------------------------------------
// Creation

GrMaterial* IGrMaterialCreate(unsigned layerCount, const HGrTexture* textures, const unsigned* texOp,
                              const uint32_t* texFlags, const int* texArray, const int* texTransform,
                              uint32_t materialFlags, unsigned sortOrder) {
    // 32 is the size of the layer arrays in GrLayerShader. The ops are required; the textures,
    // flags, coordinate sets and transforms may be null, and the defaults are then no texture, 0,
    // set 0 and no transform.
    if (!layerCount || layerCount > 32 || !texOp) {
        AssertFail("layerCount && layerCount <= 32 && texOp", __FILE__, __LINE__);
        return nullptr;
    }
    if (!(sortOrder < GR_SORTS)) {
        AssertFail("sortOrder < GR_SORTS", __FILE__, __LINE__);
        return nullptr;
    }
    for (unsigned i = 0; i < layerCount; ++i) {
        // Effect ops cannot be used in layers; GrMaterialCreateMultiPass accepts ops all the way
        // up to GR_TEXOPS.
        if (!(texOp[i] < GR_TEXOP_FIRST_EFFECT)) {
            AssertFail("texOp[i] < GR_TEXOP_FIRST_EFFECT", __FILE__, __LINE__);
            return nullptr;
        }
    }
    // A load replaces what came before it.
    unsigned first = 0;
    // Searches from the top for the last load and drops the layers under it. For ops {LOAD, 4,
    // LOAD, 3} it stops at i = 2, so first is 2 and two layers remain. Layer 0 is not tested:
    // without a later load everything is kept, whatever op it starts with.
    for (unsigned i = layerCount - 1; i >= 1; --i) {
        if (texOp[i] == GR_TEXOP_LOAD) {
            first = i;
            break;
        }
    }
    unsigned count = layerCount - first;

    if (texFlags) {
        bool anyDxtl = false, anyConstant = false;
        for (unsigned i = first; i < layerCount; ++i) {
            uint32_t f = texFlags[i];
            uint32_t opArg = f & GR_TEXFLAG_OP_ARG_MASK;
            uint32_t color = f & GR_TEXFLAG_ARG_COLOR_MASK;
            uint32_t alpha = f & GR_TEXFLAG_ARG_ALPHA_MASK;
            // An argument op and its colour or alpha argument come only together, the identity
            // flag needs an argument op, and DXTL excludes one. The x & (x - 1) terms allow one
            // bit at most in each group: 0x8 & 0x7 is 0, but 0x18 & 0x17 leaves 0x10 and is
            // refused. Only the layers that are kept are checked.
            bool ok = (!(f & GR_TEXFLAG_TEXTURE_IDENTITY) || opArg) && (!opArg == !(color | alpha)) &&
                      !(opArg & (opArg - 1)) && !(color & (color - 1)) && !(alpha & (alpha - 1)) &&
                      !((f & GR_TEXFLAG_DXTL) && opArg);
            if (!ok) {
                AssertFail("texFlags", __FILE__, __LINE__);
                return nullptr;
            }
            anyDxtl |= (f & GR_TEXFLAG_DXTL) != 0;
            anyConstant |= (f & (GR_TEXFLAG_ARG_COLOR_CONSTANT | GR_TEXFLAG_ARG_ALPHA_CONSTANT)) != 0;
        }
        // Tested after the loop, since the two may come from different layers: DXTL in one and a
        // constant argument in another is refused as well.
        if (anyDxtl && anyConstant) {
            AssertFail("!(dxtl && constant)", __FILE__, __LINE__);
            return nullptr;
        }
    }

    TArray<CIGrTexture*> objects;
    // Covers the dropped layers too, so a bad handle under a load still fails the creation.
    if (!GrMatResolveTextures(layerCount, textures, &objects))
        return nullptr;

    GrLayerShader* shader = new GrLayerShader;
    shader->m_layerCount = count;
    int largestArray = -1, largestTransform = -1;
    int setIndex = 0;
    bool translucentLayer = false;
    uint32_t derived = 0;
    for (unsigned i = 0; i < count; ++i) {
        unsigned layer = first + i;
        unsigned op = texOp[layer];
        uint32_t f = texFlags ? texFlags[layer] : 0;
        int array = texArray ? texArray[layer] : 0;
        int transform = texTransform ? texTransform[layer] : 0;
        // The flags and indices are brought to one form before they go into the key, so that
        // settings without effect do not split equal shaders. Here it matters for translucency
        // too: a cut-out flag left on another op would stop its layer from counting as translucent
        // below.
        if (!CutoutOp(op))
            f &= ~GR_TEXFLAG_ALPHA_CUTOUT;
        if (array < 0)
            f |= DDI_TEXFLAG_PROCEDURAL_3D;
        else
            f &= ~GR_TEXFLAG_TEXCOORD_3D;
        // Without the transform flag the index given means nothing; -1 keeps it out of both the
        // key and the transform range.
        if (!(f & GR_TEXFLAG_TRANSFORM))
            transform = -1;
        shader->m_op[i] = op;
        shader->m_texFlags[i] = f;
        shader->m_texArray[i] = array;
        shader->m_texTransform[i] = transform;
        // Counts only layers with a texture, because the texture set leaves out the empty ones.
        // Textures {A, null, B} give the indices 0, -1, 1, which match the set {A, B}.
        shader->m_texIndex[i] = objects.Ptr()[layer] ? setIndex++ : -1;
        if (array > largestArray)
            largestArray = array;
        if (transform > largestTransform)
            largestTransform = transform;
        // Negative coordinate sets are generated, not read from the vertices, and they do not
        // raise the range. Of these, only -2 and -3 ask for the texgen flag.
        if (array == -2 || array == -3)
            derived |= GR_SHADERFLAG_TEXGEN;
        if (f & GR_TEXFLAG_DXTL)
            derived |= GR_SHADERFLAG_DXTL;
        if (f & 0x60)
            derived |= GR_SHADERFLAG_LIT;
        if (f & GR_TEXFLAG_WIREFRAME)
            derived |= GR_SHADERFLAG_WIREFRAME;
        // One layer without the cut-out flag is enough; a material whose layers are all cut out
        // stays opaque.
        if (!(f & GR_TEXFLAG_ALPHA_CUTOUT))
            translucentLayer = true;
    }
    // Has to wait for the loop above to finish, since even the last layer can set DXTL and so
    // suppress this. The caller's own flag 0x800000 still gives a constant colour.
    if (!(derived & GR_SHADERFLAG_DXTL))
        for (unsigned i = 0; i < count; ++i)
            if (shader->m_texFlags[i] & 0x18)
                derived |= GR_SHADERFLAG_CONSTANT_COLOR;
    // The op of the lowest kept layer is what meets the frame buffer. When it is not a load, the
    // material depends on what was drawn before it.
    unsigned frameOp = shader->m_op[0];
    unsigned lastOp = shader->m_op[count - 1];
    if (frameOp != GR_TEXOP_LOAD)
        derived |= GR_SHADERFLAG_BLEND_ONLY;
    // Ops {3} with no flags are translucent. Ops {1} are blend-only but opaque, because 1 is not
    // above 2, and {3, 1} are opaque because of their last op.
    bool translucent = frameOp > 2 && lastOp != 1 && lastOp != 2 && translucentLayer;
    if (translucent) {
        derived |= GR_SHADERFLAG_TRANSLUCENT;
        // The blend is standard when all layers repeat op 3 or all repeat op 13. {3, 3} qualifies;
        // {3, 13} and {4, 4} are custom.
        bool standard = frameOp == 3 || frameOp == 13;
        for (unsigned i = 1; i < count && standard; ++i)
            standard = shader->m_op[i] == frameOp;
        if (!standard)
            derived |= GR_SHADERFLAG_BLEND_CUSTOM;
    }
    // A range is the highest index plus one: sets {0, 2, -1} give 3, and negative indices alone
    // give 0. Gaps are accepted here.
    shader->m_texArrayRange = (unsigned)(largestArray + 1);
    shader->m_texTransformRange = (unsigned)(largestTransform + 1);
    uint32_t callerFlags = MaterialShaderFlags(materialFlags, sortOrder);
    shader->m_shaderFlags = callerFlags | derived;
    // The derived flags are not written, since they follow from the ops, layer flags and
    // coordinate sets that are. The count comes before the arrays and fixes their lengths, so two
    // different layer lists cannot run together into the same bytes.
    GrMatKeyWriter w{&shader->m_key};
    w.Value(callerFlags & GR_SHADERFLAG_CALLER_MASK);
    w.Value(count);
    w.Bytes(shader->m_op, count * sizeof(unsigned));
    w.Bytes(shader->m_texArray, count * sizeof(int));
    w.Bytes(shader->m_texTransform, count * sizeof(int));
    w.Bytes(shader->m_texFlags, count * sizeof(uint32_t));
    w.Bytes(shader->m_texIndex, count * sizeof(int));
    GrShader* found = GrMatShaderFindOrAdd(shader);

    // Given the kept layers only, so textures under a load are not held by the material. The start
    // must be the same first as in the loop that assigned m_texIndex, or the indices would point
    // at the wrong textures.
    GrTextureSet* set = GrMatTextureSetFind(count, objects.Ptr() + first);
    // These bits count only for custom blends. Clearing them otherwise lets materials that differ
    // in nothing else share one record.
    if (!(found->m_shaderFlags & GR_SHADERFLAG_BLEND_CUSTOM))
        materialFlags &= ~0xE0000u;
    unsigned sort = ResolveSortOrder(sortOrder, materialFlags, found->m_shaderFlags);
    return GrMatMaterialFindOrAdd(set, found, materialFlags, sort, true);
}

HGrMaterial GrMaterialCreate(unsigned layerCount, const HGrTexture* textures, const unsigned* texOp,
                             const uint32_t* texFlags, const int* texArray, const int* texTransform,
                             uint32_t materialFlags, unsigned sortOrder) {
    return GrMatMaterialHandle(
        IGrMaterialCreate(layerCount, textures, texOp, texFlags, texArray, texTransform, materialFlags, sortOrder));
}

namespace {

// Derives the flags of explicit-stage shaders, adds the shader and makes
// the material.
GrMaterial* RecordMaterial(GrRecordShader* shader, TArray<CIGrTexture*>& objects, uint32_t callerFlags,
                           uint32_t derived, uint32_t materialFlags, unsigned sortOrder) {
    // Takes over the shader, whose stages must be complete, with a terminator for each pass. As
    // with layers, the derived flags stay out of the key.
    shader->m_shaderFlags = callerFlags | derived;
    GrMatKeyWriter w{&shader->m_key};
    w.Value(callerFlags & GR_SHADERFLAG_CALLER_MASK);
    w.Value(shader->m_passCount.Count());
    w.Bytes(shader->m_passCount.Ptr(), shader->m_passCount.Count() * sizeof(unsigned));
    // The records go in whole, so terminators with their blend ops and program ids take part in
    // the comparison. The pass counts written before them tell where one pass ends and the next
    // begins.
    w.Bytes(shader->m_stages.Ptr(), shader->m_stages.Count() * sizeof(GrStage));
    GrShader* found = GrMatShaderFindOrAdd(shader);
    GrTextureSet* set = GrMatTextureSetFind(objects.Count(), objects.Ptr());
    if (!(found->m_shaderFlags & GR_SHADERFLAG_BLEND_CUSTOM))
        materialFlags &= ~0xE0000u;
    unsigned sort = ResolveSortOrder(sortOrder, materialFlags, found->m_shaderFlags);
    return GrMatMaterialFindOrAdd(set, found, materialFlags, sort, true);
}

// Texture-coordinate sets and transforms of stage records: the ranges, and
// for multi-pass materials the check that the sets used are 0 to range-1.
void StageRanges(GrRecordShader* shader, unsigned* arrayBits) {
    // Terminators and stages without a coordinate set are passed over, together with their
    // transforms. A stage with a generated (negative) set adds nothing to the set range, but its
    // transform still counts.
    int largestArray = -1, largestTransform = -1;
    *arrayBits = 0;
    for (const GrStage& s : shader->m_stages) {
        if (s.alphaOp == GR_TEXOPS || s.texArray == GR_STAGE_NO_TEXARRAY)
            continue;
        if (s.texArray >= 0) {
            if (s.texArray > largestArray)
                largestArray = s.texArray;
            // A set number of 32 or more has no bit in the word; it still counts in the range.
            if (s.texArray < 32)
                *arrayBits |= 1u << s.texArray;
        }
        if (s.texTransform > largestTransform)
            largestTransform = s.texTransform;
    }
    shader->m_texArrayRange = (unsigned)(largestArray + 1);
    shader->m_texTransformRange = (unsigned)(largestTransform + 1);
}

} // namespace

// The stage arrays are flat: the stages of pass 0 come first, then those of pass 1, while bufferOp
// and stageCount have one entry for each pass. A pass becomes its stages plus a terminator with
// the frame blend. The textures, texture flags, coordinate sets and transforms may be null.
HGrMaterial GrMaterialCreateMultiPass(unsigned passCount, const unsigned* bufferOp, const unsigned* stageCount,
                                      unsigned stageTotalCount, const uint32_t* argFlags,
                                      const HGrTexture* textures, const unsigned* texColorOp,
                                      const unsigned* texAlphaOp, const uint32_t* texFlags, const int* texArray,
                                      const int* texTransform, uint32_t materialFlags, unsigned sortOrder) {
    if (!passCount || !bufferOp || !stageCount || !argFlags || !texColorOp || !texAlphaOp) {
        AssertFail("passCount && bufferOp && stageCount && argFlags && texColorOp && texAlphaOp", __FILE__, __LINE__);
        return nullptr;
    }
    if (!(sortOrder < GR_SORTS)) {
        AssertFail("sortOrder < GR_SORTS", __FILE__, __LINE__);
        return nullptr;
    }
    // The sum must match before the stage arrays are read, because the loops below index them by
    // the pass counts.
    unsigned total = 0;
    for (unsigned p = 0; p < passCount; ++p)
        total += stageCount[p];
    if (total != stageTotalCount) {
        AssertFail("stageTotalCount", __FILE__, __LINE__);
        return nullptr;
    }
    for (unsigned s = 0; s < stageTotalCount; ++s) {
        if (!(texColorOp[s] < GR_TEXOPS) || !(texAlphaOp[s] < GR_TEXOPS)) {
            AssertFail("texColorOp[i] < GR_TEXOPS && texAlphaOp[i] < GR_TEXOPS", __FILE__, __LINE__);
            return nullptr;
        }
    }
    TArray<CIGrTexture*> all;
    if (!GrMatResolveTextures(stageTotalCount, textures, &all))
        return nullptr;
    TArray<CIGrTexture*> objects;
    GrRecordShader* shader = new GrRecordShader(GR_SHADER_MULTI_PASS);
    // Maps a pass's frame op to the blend stored in its terminator. Ops 0 to 16 and 23 stay as
    // they are; 17, 18, 19, 20, 21 and 22 become 1, 2, 4, 5, 7 and 8. Ops from 24 on bypass the
    // table.
    static const unsigned s_blend[24] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15,
                                         16, 1, 2, 4, 5, 7, 8, 23};
    uint32_t derived = 0;
    bool opaque = false, translucent = false, standard = true;
    unsigned firstBlend = GR_TEXOPS;
    unsigned stage = 0;
    for (unsigned p = 0; p < passCount; ++p) {
        *shader->m_passStart.Grow(1) = shader->m_stages.Count();
        *shader->m_passCount.Grow(1) = stageCount[p] + 1;
        // Carried flags spread from the stage that sets them to the later stages of the same pass
        // and to its terminator, not to earlier stages. If stage 1 of three is wireframe, stages 1
        // and 2 and the terminator get the flag. The next pass starts from 0.
        uint32_t carried = 0;
        uint32_t lastAlphaFlags = 0;
        for (unsigned i = 0; i < stageCount[p]; ++i, ++stage) {
            GrStage* s = shader->m_stages.Grow(1);
            if (!s)
                break;
            uint32_t f = (texFlags ? texFlags[stage] : 0) | carried;
            int array = texArray ? texArray[stage] : 0;
            if (array < 0)
                f |= DDI_TEXFLAG_PROCEDURAL_3D;
            else
                f &= ~GR_TEXFLAG_TEXCOORD_3D;
            // The bump op counts in either channel. It marks the stage itself as well as the
            // shader.
            if (texColorOp[stage] == 23 || texAlphaOp[stage] == 23) {
                f |= GR_TEXFLAG_BUMP_OP;
                derived |= GR_SHADERFLAG_BUMP;
            }
            carried |= f & (GR_TEXFLAG_CARRY | GR_TEXFLAG_WIREFRAME);
            s->argFlags = argFlags[stage];
            s->colorOp = texColorOp[stage];
            s->alphaOp = texAlphaOp[stage];
            s->texFlags = f;
            // The layer number runs on through the passes and counts only stages with a texture,
            // to match the set made from objects. A texture used in two stages is entered twice
            // and has two numbers.
            CIGrTexture* texture = all.Ptr()[stage];
            if (texture) {
                s->texLayer = (int)objects.Count();
                *objects.Grow(1) = texture;
            } else {
                s->texLayer = -1;
            }
            s->texArray = array;
            s->texTransform = (f & GR_TEXFLAG_TRANSFORM) && texTransform ? texTransform[stage] : -1;
            s->pixelProgram = DDI_INVALID_ID;
            s->altProgram = DDI_INVALID_ID;
            if (s->argFlags & 0x30C)
                derived |= GR_SHADERFLAG_CONSTANT_COLOR;
            if (s->argFlags & 0xC30)
                derived |= GR_SHADERFLAG_LIT;
            if (f & GR_TEXFLAG_WIREFRAME)
                derived |= GR_SHADERFLAG_WIREFRAME;
            // A stage that keeps alpha leaves the value of the stage before it, so the last stage
            // that writes alpha decides whether the pass counts as cut out.
            if (s->alphaOp != GR_TEXOP_KEEP)
                lastAlphaFlags = f;
        }
        // The blend op is translated first, so that the tests below and the terminator see the
        // same value.
        unsigned blend = bufferOp[p] < 24 ? s_blend[bufferOp[p]] : bufferOp[p];
        GrStage* end = shader->m_stages.Grow(1);
        if (end)
            *end = GrStage{0x7FFFFFFF, blend, GR_TEXOPS, carried, -1, GR_STAGE_NO_TEXARRAY, -1, DDI_INVALID_ID,
                           DDI_INVALID_ID};
        if (firstBlend == GR_TEXOPS)
            firstBlend = blend;
        // Standard means that the passes all use one and the same blend, 3 or 13: {3, 3} is, while
        // {3, 13} and {4, 4} are not.
        if (blend != firstBlend || (blend != 3 && blend != 13))
            standard = false;
        // The first pass that settles the question decides for the material. Blends 1, 2 and 16
        // and passes cut out by alpha leave it open: {1, 3} is translucent through its second
        // pass, {0, 3} is opaque from its first. If no pass decides, the material counts as
        // opaque.
        if (!opaque && !translucent) {
            if (blend == 0)
                opaque = true;
            else if (blend != 1 && blend != 2 && blend != 16 && blend != 17 && blend != 18 &&
                     !(lastAlphaFlags & GR_TEXFLAG_ALPHA_CUTOUT))
                translucent = true;
        }
    }
    bool anyLoad = false;
    // The record just past a pass's stages is its terminator, whose colour op is the blend. One
    // pass that loads is enough here, whereas a layer shader looks only at its first op.
    for (unsigned p = 0; p < passCount; ++p)
        anyLoad |= shader->m_stages.Ptr()[shader->m_passStart.Ptr()[p] + stageCount[p]].colorOp == 0;
    if (!anyLoad)
        derived |= GR_SHADERFLAG_BLEND_ONLY;
    if (translucent) {
        derived |= GR_SHADERFLAG_TRANSLUCENT;
        if (!standard)
            derived |= GR_SHADERFLAG_BLEND_CUSTOM;
    }
    unsigned arrayBits;
    StageRanges(shader, &arrayBits);
    // The vertex coordinate sets must be used without gaps. Sets {0, 1, 1} give range 2 and bits
    // 3, which match; {0, 2} give range 3, so 7 is expected against bits 5, and the material is
    // refused. The shader has not been handed on yet, so it is deleted here.
    if ((1u << shader->m_texArrayRange) - 1 != arrayBits) {
        AssertFail("(1u << m_texArrayRange) - 1 == texArrayBits", __FILE__, __LINE__);
        delete shader;
        return nullptr;
    }
    return GrMatMaterialHandle(RecordMaterial(shader, objects, MaterialShaderFlags(materialFlags, sortOrder), derived,
                                         materialFlags, sortOrder));
}

// ---------------------------------------------------------------------------
// Material programs

namespace {

// One vertex or pixel program, shared by the handles and shaders that use it. The table compares
// m_key, which holds the code, kind and names together; m_bytes keeps the code alone, so that it
// can be handed to the device as one block.
class GrMaterialProgram : public GrIdObject, public THashTableNode<GrMaterialProgram, CGrMatKey> {
public:
    explicit GrMaterialProgram(unsigned type) : GrIdObject(type) {}
    ~GrMaterialProgram() override {
        for (char* name : m_names)
            MemFree(name);
        m_names.Clear();
    }
    TArray<uint8_t> m_bytes;
    // The strings are copies owned by the program and freed in its destructor.
    TArray<char*> m_names;            // constant names in register order
};

// Both kinds share this table; the kind byte in the key keeps a vertex and a pixel program with
// equal bytes apart.
THashTable<GrMaterialProgram, CGrMatKey>& Programs() {
    static THashTable<GrMaterialProgram, CGrMatKey> s_programs;
    return s_programs;
}

GrMaterialProgram* ResolveProgram(HGrMaterialProgram program) {
    GrMaterialProgram* p =
        program ? static_cast<GrMaterialProgram*>(HandleGetObject(program, GRMP_KEY)) : nullptr;
    if (!p)
        AssertFail("programPtr", __FILE__, __LINE__);
    return p;
}

// The outputs are optional, and an unknown id gives zero counts and null pointers. The data and
// names are not copied: they point into the program and last only as long as it does. The type is
// part of the lookup, so an id is searched for only among programs of the kind asked for.
void ProgramGetData(unsigned type, unsigned programId, unsigned* bytes, const void** data, unsigned* constantCount,
                    const char* const** constantNames) {
    GrMaterialProgram* p = static_cast<GrMaterialProgram*>(GrIdLookup(type, programId));
    if (bytes)
        *bytes = p ? p->m_bytes.Count() : 0;
    if (data)
        *data = p ? p->m_bytes.Ptr() : nullptr;
    if (constantCount)
        *constantCount = p ? p->m_names.Count() : 0;
    if (constantNames)
        *constantNames = p ? p->m_names.Ptr() : nullptr;
}

} // namespace

HGrMaterialProgram GrMaterialProgramCreate(unsigned isVertex, unsigned size, const void* data,
                                           unsigned constantCount, const char* const* constantNames) {
    if (!data || !size || (constantCount && !constantNames)) {
        AssertFail("data && size", __FILE__, __LINE__);
        return nullptr;
    }
    // Programs are equal by kind, bytes and constant names.
    TArray<uint8_t> key;
    GrMatKeyWriter w{&key};
    w.Bytes(data, size);
    uint8_t kind = isVertex ? 1 : 0;
    w.Value(kind);
    // The closing zero goes in with the name, so that names cannot run together: {"ab", "c"} and
    // {"a", "bc"} would otherwise give the same key.
    for (unsigned i = 0; i < constantCount; ++i)
        w.Bytes(constantNames[i], StrLenA(constantNames[i]) + 1);
    unsigned hash = CGrMatKey::Hash(GrMatKeyOf(key));
    GrMaterialProgram* p = Programs().Find(hash, GrMatKeyOf(key));
    if (!p) {
        p = new GrMaterialProgram(isVertex ? DDI_TYPE_VERTEX_PROGRAM : DDI_TYPE_PIXEL_PROGRAM);
        // Past this point the key belongs to the program; the hash for the add was taken above.
        p->m_key = static_cast<TArray<uint8_t>&&>(key);
        // The code and the names are copied, so the caller's buffers are not needed after the
        // call.
        GrMatKeyWriter{&p->m_bytes}.Bytes(data, size);
        for (unsigned i = 0; i < constantCount; ++i)
            *p->m_names.Grow(1) = StrDupA(constantNames[i]);
        Programs().Add(p, hash);
    }
    ASSERT(PropIsInteractive());
    return static_cast<HGrMaterialProgram>(HandleCreate(p, "HGrMaterialProgram", GRMP_KEY));
}

// Builds a record shader whose pass terminators carry the program ids. The texture arrays are flat
// and run on through the passes, as in GrMaterialCreateMultiPass. altProgram may be null, and so
// may single entries of it, for passes without an alternative.
HGrMaterial GrMaterialCreateProgram(unsigned passCount, const HGrMaterialProgram* pixelProgram,
                                    const HGrMaterialProgram* altProgram, const unsigned* textureCount,
                                    const HGrTexture* textures, const uint32_t* texFlags, const int* texArray,
                                    const int* texTransform, const unsigned* frameBlend, uint32_t materialFlags,
                                    unsigned sortOrder) {
    if (!passCount || !pixelProgram || !textureCount || !frameBlend) {
        AssertFail("passCount && pixelProgram && textureCount && frameBlend", __FILE__, __LINE__);
        return nullptr;
    }
    if (!(sortOrder < GR_SORTS)) {
        AssertFail("sortOrder < GR_SORTS", __FILE__, __LINE__);
        return nullptr;
    }
    unsigned total = 0;
    for (unsigned p = 0; p < passCount; ++p) {
        if (!(frameBlend[p] < GR_TEXOPS)) {
            AssertFail("frameBlend[i] < GR_TEXOPS", __FILE__, __LINE__);
            return nullptr;
        }
        total += textureCount[p];
    }
    TArray<CIGrTexture*> objects;
    if (!GrMatResolveTextures(total, textures, &objects))
        return nullptr;
    GrRecordShader* shader = new GrRecordShader(GR_SHADER_PROGRAM);
    uint32_t derived = GR_SHADERFLAG_PROGRAM | (altProgram ? (uint32_t)GR_SHADERFLAG_PROGRAM_ALT : 0u);
    unsigned stage = 0;
    for (unsigned p = 0; p < passCount; ++p) {
        GrMaterialProgram* pixel = ResolveProgram(pixelProgram[p]);
        GrMaterialProgram* alt = altProgram && altProgram[p] ? ResolveProgram(altProgram[p]) : nullptr;
        // A missing alternative is fine, but one that is given and does not resolve fails the
        // creation. Deleting the shader also releases the programs that earlier passes had already
        // added.
        if (!pixel || (altProgram && altProgram[p] && !alt)) {
            delete shader;
            return nullptr;
        }
        GrMaterialProgram* held[2] = {pixel, alt};
        for (GrMaterialProgram* program : held) {
            if (program) {
                // The reference is taken before the id goes into a stage record and is given back
                // by the shader's destructor.
                program->AddRef();
                *shader->m_programs.Grow(1) = program;
            }
        }
        *shader->m_passStart.Grow(1) = shader->m_stages.Count();
        *shader->m_passCount.Grow(1) = textureCount[p] + 1;
        // The ops are the same for all texture stages, as the combining is left to the program.
        // The layer number is the running stage number, so it does not start again at 0 in the
        // next pass.
        for (unsigned i = 0; i < textureCount[p]; ++i, ++stage) {
            uint32_t f = texFlags ? texFlags[stage] : 0;
            int array = texArray ? texArray[stage] : 0;
            if (array < 0)
                f |= DDI_TEXFLAG_PROCEDURAL_3D;
            if (f & GR_TEXFLAG_BUMP_OP)
                derived |= GR_SHADERFLAG_BUMP;
            int transform = (f & GR_TEXFLAG_TRANSFORM) && texTransform ? texTransform[stage] : -1;
            *shader->m_stages.Grow(1) = GrStage{0x3, GR_TEXOP_LOAD, GR_TEXOP_KEEP, f, (int)stage, array, transform,
                                               DDI_INVALID_ID, DDI_INVALID_ID};
        }
        *shader->m_stages.Grow(1) = GrStage{0, frameBlend[p], GR_TEXOPS, 0, -1, GR_STAGE_NO_TEXARRAY, -1, pixel->m_id,
                                           alt ? alt->m_id : DDI_INVALID_ID};
    }
    // The first pass alone decides translucency, by a blend above 2. The other passes can only
    // make the blend custom, and unlike in multi-pass materials a mix of 3 and 13 is not custom.
    if (frameBlend[0] > 2) {
        derived |= GR_SHADERFLAG_TRANSLUCENT;
        for (unsigned p = 0; p < passCount; ++p)
            if (frameBlend[p] != 3 && frameBlend[p] != 13)
                derived |= GR_SHADERFLAG_BLEND_CUSTOM;
    }
    // Only the ranges are wanted here: program passes may leave gaps between the coordinate sets
    // they use.
    unsigned arrayBits;
    StageRanges(shader, &arrayBits);
    // Program shaders take only the caller's bits of the caller mask.
    uint32_t callerFlags = MaterialShaderFlags(materialFlags, sortOrder) & GR_SHADERFLAG_CALLER_MASK;
    return GrMatMaterialHandle(RecordMaterial(shader, objects, callerFlags, derived, materialFlags, sortOrder));
}

// ---------------------------------------------------------------------------
// Queries

unsigned GrMaterialIsLoaded(HGrMaterial material) {
    // A handle that does not resolve asserts and counts as not loaded.
    GrMaterial* m = MatResolveHandle(material);
    return m ? IGrMaterialIsLoaded(m) : 0;
}

unsigned IGrMaterialIsLoaded(GrMaterial* m) {
    if (!m->m_valid)
        return 0;
    // Without the wait flag a material counts as loaded even while its textures are still on their
    // way; only an invalid one does not.
    if (!(m->m_materialFlags & GR_MATERIAL_WAIT_TEXTURES))
        return 1;
    if (!m->m_resolved)
        return 0;
    GrTextureSet* set = m->m_textureSet;
    // The answer is remembered in the set, so materials that share it skip the walk, and once true
    // it is not tested again. A set without textures is ready at once.
    if (!set->m_allLoaded) {
        for (CIGrTexture* texture : set->m_textures)
            if (!IGrTextureIsReady(texture))
                return 0;
        set->m_allLoaded = true;
    }
    return 1;
}

GrMaterial* IGrMaterialResolve(HGrMaterial material) {
    return MatResolveHandle(material);
}

void IGrMaterialAddRef(GrMaterial* material) {
    material->AddRef();
}

void IGrMaterialRelease(GrMaterial* material) {
    material->Release();
}

void IGrMaterialGetInfo(GrMaterial* m, unsigned* shaderId, uint32_t* shaderFlags, unsigned* textureSetId,
                        uint32_t* materialFlags, unsigned* sortOrder) {
    // Must come before the reads: a material over a file has to be resolved first, so that the
    // shader, set, flags and sort order belong together. The outputs are optional.
    GrMatResolveFile(m);
    if (shaderId)
        *shaderId = m->m_shader->m_id;
    if (shaderFlags)
        *shaderFlags = m->m_shader->m_shaderFlags;
    if (textureSetId)
        *textureSetId = m->m_textureSet->m_id;
    if (materialFlags)
        *materialFlags = m->m_materialFlags;
    if (sortOrder)
        *sortOrder = m->m_sortOrder;
}

unsigned IGrMaterialGetTexArrayRange(GrMaterial* m) {
    GrMatResolveFile(m);
    return m->m_shader->m_texArrayRange;
}

unsigned IGrMaterialGetTexTransformRange(GrMaterial* m) {
    GrMatResolveFile(m);
    return m->m_shader->m_texTransformRange;
}

bool IGrMaterialIsValid(GrMaterial* m) {
    // The flag is read after the resolve, so that a failure found there shows in the result.
    GrMatResolveFile(m);
    return m->m_valid;
}

unsigned IGrMaterialGetShaderId(GrMaterial* m) {
    GrMatResolveFile(m);
    return m->m_shader->m_id;
}

// Marks the set's textures as used on one device. The shader narrows them by quality through its
// mask, and Ids() refreshes the id list if textures have changed. It uses the shader and set the
// record has now, without resolving a file first.
void IGrMaterialMarkTexturesUsed(GrMaterial* m, unsigned deviceId, unsigned shaderQuality, int depth) {
    GrTextureSet* set = m->m_textureSet;
    if (!set->Count())
        return;
    uint32_t mask = m->m_shader->GetTextureUseMask(shaderQuality);
    GrIdMarkUsed(deviceId, set->Count(), set->Ids(), mask, depth);
}


// ---------------------------------------------------------------------------
// Device callbacks

void GrDdiMaterialGetTextures(unsigned textureSetId, unsigned* count, const unsigned** textureIds) {
    // An unknown id gives no textures. The id list is the set's own cache, so the caller must use
    // it before the set is asked again.
    GrTextureSet* set = static_cast<GrTextureSet*>(GrIdLookup(DDI_TYPE_MATERIAL_TEXTURES, textureSetId));
    if (count)
        *count = set ? set->Count() : 0;
    if (textureIds)
        *textureIds = set ? set->Ids() : nullptr;
}

// stageCount is indexed by pass and holds the room on entry and the count on return. When the pass
// cannot be had, the caller still gets something to draw: the default pass, marked as the last so
// that a loop over the passes ends. The return value is then 0, while *shaderFlags keeps the flags
// of the shader if there is one.
uint32_t GrDdiMaterialGetPass(unsigned shaderId, unsigned pass, unsigned* stageCount, GrStage* stages,
                              uint32_t* shaderFlags, unsigned* lastPass) {
    GrShader* shader = static_cast<GrShader*>(GrIdLookup(DDI_TYPE_MATERIAL, shaderId));
    uint32_t flags = shader ? shader->m_shaderFlags : 0;
    if (shaderFlags)
        *shaderFlags = flags;
    bool last = false;
    if (shader && pass < GR_PASSES_MAX && shader->GetPass(pass, stageCount, stages, &last)) {
        if (lastPass)
            *lastPass = last ? 1 : 0;
        return flags;
    }
    // Beyond the limit there is no element of stageCount to write, but the two default records are
    // still stored.
    if (pass < GR_PASSES_MAX)
        stageCount[pass] = 2;
    DefaultPass(stages);
    if (lastPass)
        *lastPass = 1;
    return 0;
}


unsigned GrDdiMaterialIsBinary(unsigned shaderId) {
    // An unknown id counts as not binary.
    GrShader* shader = static_cast<GrShader*>(GrIdLookup(DDI_TYPE_MATERIAL, shaderId));
    return shader && shader->IsBinary() ? 1 : 0;
}

// The pixel and vertex versions differ only in the id type they search, which keeps one kind's ids
// from being answered with the other's programs.
void GrDdiPixelProgramGetData(unsigned programId, unsigned* bytes, const void** data, unsigned* constantCount,
                              const char* const** constantNames) {
    ProgramGetData(DDI_TYPE_PIXEL_PROGRAM, programId, bytes, data, constantCount, constantNames);
}

void GrDdiVertexProgramGetData(unsigned programId, unsigned* bytes, const void** data, unsigned* constantCount,
                               const char* const** constantNames) {
    ProgramGetData(DDI_TYPE_VERTEX_PROGRAM, programId, bytes, data, constantCount, constantNames);
}
