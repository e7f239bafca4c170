// Materials, internal: the shared parts of a material (texture sets,
// shaders of four kinds, program data of material files) and the material
// record, with the tables that de-duplicate them.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/mem.h"
#include "engine/gr/grid.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grtex.h"

// Key of the tables that compare a record's description byte for byte.
struct GrMatKeyBytes {
    const uint8_t* bytes;
    unsigned count;
};
class CGrMatKey {
public:
    typedef GrMatKeyBytes Lookup;
    bool Equals(const GrMatKeyBytes& key) const;
    static unsigned Hash(const GrMatKeyBytes& key);
    unsigned KeyHash() const;
    TArray<uint8_t> m_key;
};

// The textures of a material (device id type 0).
class GrTextureSet : public GrIdObject, public THashTableNode<GrTextureSet, CGrMatKey> {
public:
    GrTextureSet();
    ~GrTextureSet() override;
    unsigned Count() const { return m_textures.Count(); }
    // Refreshes the device ids when textures changed their data.
    const unsigned* Ids();

    TArray<CIGrTexture*> m_textures;  // one reference each
    TArray<unsigned> m_ids;
    unsigned m_changeCount;
    unsigned m_cubeMask;
    bool m_allLoaded;
};

enum : unsigned {
    GR_SHADER_LAYER = 0,
    GR_SHADER_MULTI_PASS = 1,
    GR_SHADER_PROGRAM = 2,
    GR_SHADER_FILE = 3,
    GR_SHADER_KINDS = 4,
};

// A shader (device id type 7): the passes of a material.
class GrShader : public GrIdObject, public THashTableNode<GrShader, CGrMatKey> {
public:
    explicit GrShader(unsigned kind);
    ~GrShader() override;
    virtual bool GetPass(unsigned pass, unsigned* stageCount, GrStage* stages, bool* lastPass) = 0;
    virtual uint32_t GetTextureUseMask(unsigned level) = 0;
    virtual bool IsBinary() const { return false; }

    unsigned m_kind;
    uint32_t m_shaderFlags;
    unsigned m_texArrayRange;
    unsigned m_texTransformRange;
};

class GrMatFileRecord;

// The bytes of a material file or of embedded material data.  Data from
// memory are de-duplicated by content; data of a file are shared by every
// material opened with its name.
class GrProgramData : public CRefObject, public THashTableNode<GrProgramData, CGrMatKey> {
public:
    GrProgramData();
    ~GrProgramData() override;
    // The bytes, after a blocking load step of a file still pending.
    const uint8_t* Bytes(unsigned* count);

    GrMatFileRecord* m_file;          // null for data or once the file failed
    wchar_t* m_name;                  // printable file name, null for data
    bool m_masksRead;
    uint32_t m_texUseMask[4];
};

class GrMaterial : public CRefObject, public THashTableNode<GrMaterial, CGrMatKey> {
public:
    GrMaterial();
    ~GrMaterial() override;

    GrTextureSet* m_textureSet;
    uint32_t m_materialFlags;
    bool m_resolved;
    GrShader* m_shader;
    unsigned m_sortOrder;
    bool m_valid;
};

// ---- shared by the material modules (grmat.cpp, grmatdata.cpp) ----

// Appends a record's compared fields to its key.
struct GrMatKeyWriter {
    TArray<uint8_t>* key;
    void Bytes(const void* data, size_t count) {
        if (!count)
            return;
        uint8_t* at = key->Grow((unsigned)count);
        if (at)
            MemCopy(at, data, count);
    }
    template <class T>
    void Value(const T& value) {
        Bytes(&value, sizeof(value));
    }
};

inline GrMatKeyBytes GrMatKeyOf(const TArray<uint8_t>& key) {
    return GrMatKeyBytes{key.Ptr(), key.Count()};
}

struct GrMatTableSet {
    THashTable<GrTextureSet, CGrMatKey> textureSets;
    THashTable<GrShader, CGrMatKey> shaders[GR_SHADER_KINDS];
    THashTable<GrMaterial, CGrMatKey> materials;
    THashTable<GrProgramData, CGrMatKey> memoryData;
};
GrMatTableSet& GrMatTables();

// The set of the given texture objects (null entries skipped), with one
// added reference.
GrTextureSet* GrMatTextureSetFind(unsigned count, CIGrTexture* const* textures);
// Resolves texture handles (null entries stay null); false after the
// assertion when one does not resolve.
bool GrMatResolveTextures(unsigned count, const HGrTexture* handles, TArray<CIGrTexture*>* out);
// An equal shader of the candidate's kind (the candidate is deleted) or the
// candidate, added; with one added reference.
GrShader* GrMatShaderFindOrAdd(GrShader* candidate);
void GrMatMaterialKey(GrMaterial* m, TArray<uint8_t>* key);
unsigned GrMatMaterialHash(GrMaterial* m);
// The material of (set, shader, flags, sort order), found or added, with
// one added reference; takes over the caller's references of both parts.
GrMaterial* GrMatMaterialFindOrAdd(GrTextureSet* set, GrShader* shader, uint32_t materialFlags, unsigned sortOrder,
                                   bool resolved);
// A handle on the material, dropping the caller's reference; null for null.
HGrMaterial GrMatMaterialHandle(GrMaterial* m);
// Applies a material-file material's parameters when not done yet.
void GrMatResolveFile(GrMaterial* m);
