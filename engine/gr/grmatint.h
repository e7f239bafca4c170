// Materials, internal: the shared parts of a material (texture sets,
// shaders of four kinds, program data of material files) and the material
// record, with the tables that de-duplicate them.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/hashtable.h"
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
