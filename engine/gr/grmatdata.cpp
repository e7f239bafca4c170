// Material-file materials.
//
// A material over a material file shares the file's bytes ("program
// data") with every material opened with the same name: one record per
// name, hashed case-sensitively and compared without case.  Creation opens
// the file and tries one step without waiting; every frame end advances the
// pending loads; a read of the bytes before they arrived waits for them.
// A file that cannot be opened drops its record (an archive file fails
// silently, a disk file logs), so a later creation tries again.  Embedded
// material data from models, maps and terrain are de-duplicated by content
// and resolved at once.
//
// Resolution reads "GRMT" the first time anyone asks: the sort order, the
// shader flags, and the checks of the caller's textures and texture
// transforms against what the file expects.  A material that does not fit
// stays a valid handle that answers "not valid".  The "GRSN" layers are
// packed into passes on demand; their transform and texture indices are
// checked against the material's tables.
#include "base/os/win32/hashmix.h"
#include "base/rtl/handle.h"
#include "base/rtl/list.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmatfile.h"
#include "engine/gr/grmatint.h"

// ---------------------------------------------------------------------------
// Material files
//
// One record per file name (hashed case-sensitively, compared without
// case), shared by every material opened with that name; pending records
// are on a list that the frame step walks.

class CMatFileKey {
public:
    typedef const wchar_t* Lookup;
    CMatFileKey() : m_name(nullptr) {}
    ~CMatFileKey() { MemFree(m_name); }
    CMatFileKey(const CMatFileKey&) = delete;
    CMatFileKey& operator=(const CMatFileKey&) = delete;
    bool Equals(const wchar_t* key) const { return !StrCmpI(m_name, key); }
    static unsigned Hash(const wchar_t* key) { return StrHash(key); }
    unsigned KeyHash() const { return Hash(m_name); }
    wchar_t* m_name;
};

class GrMatFileRecord : public THashTableNode<GrMatFileRecord, CMatFileKey> {
public:
    GrMatFileRecord() : m_file(nullptr), m_data(nullptr), m_openFailed(false) {}
    ~GrMatFileRecord() {
        if (m_file)
            HandleClose(m_file);
    }
    bool IsPending() const { return m_pendingLink.IsLinked(); }

    TLink<GrMatFileRecord> m_pendingLink;
    HFile m_file;
    GrProgramData* m_data;            // the program data it fills (not a reference)
    bool m_openFailed;
};

namespace {

struct MatFiles {
    MatFiles() : pending(LINK_OFFSET(GrMatFileRecord, m_pendingLink)) {}
    ~MatFiles() {
        ASSERT(!table.Head());
    }
    THashTable<GrMatFileRecord, CMatFileKey> table;
    TList<GrMatFileRecord> pending;
};

MatFiles& Files() {
    static MatFiles s_files;
    return s_files;
}

// Stores the file's bytes in the program data when they are a material
// file; logs and stores nothing otherwise.
void StoreFileBytes(GrMatFileRecord* record, const void* data, unsigned bytes) {
    unsigned check = ZmatCheckHeader(data, bytes);
    if (check != ZMAT_HEADER_OK) {
        LogMsg(LOG_SEVERITY_WARNING, "Failed to load material from '%S': %s",
               record->m_data->m_name ? record->m_data->m_name : L"", ZmatHeaderMessage(check));
        return;
    }
    TArray<uint8_t>& key = record->m_data->m_key;
    key.Truncate(0);
    uint8_t* at = key.Grow(bytes);
    if (at)
        MemCopy(at, data, bytes);
}

// One load step.  True when the record is done (loaded or failed: nothing
// more will come); false while the data are on their way.
bool LoadStep(GrMatFileRecord* record, bool block) {
    if (!record->IsPending())
        return true;
    MatFiles& files = Files();
    if (!record->m_file) {
        unsigned error = 0;
        record->m_file = FileOpen(record->m_name, FILE_OPEN_READ, &error);
        if (!record->m_file) {
            record->m_openFailed = true;
            files.pending.Unlink(record);
            if (!ExtractArchiveFileId(record->m_name, nullptr))
                LogMsgW(LOG_SEVERITY_WARNING, L"Material '%s' file not found", record->m_name);
            return true;
        }
        files.pending.Unlink(record);
        files.pending.LinkTail(record);
    }
    if (!block && !FileIsLoaded(record->m_file))
        return false;
    unsigned bytes = 0;
    const void* data = FileReadLock(record->m_file, &bytes);
    StoreFileBytes(record, data, data ? bytes : 0);
    if (data)
        FileReadRelease(record->m_file, data);
    HandleClose(record->m_file);
    record->m_file = nullptr;
    files.pending.Unlink(record);
    return true;
}

} // namespace

void IGrMaterialFileLoadPending() {
    MatFiles& files = Files();
    // Each record is stepped once; a step may move it to the end.
    TArray<GrMatFileRecord*> records;
    for (GrMatFileRecord* r = files.pending.Head(); r; r = files.pending.Next(r))
        if (GrMatFileRecord** slot = records.Grow(1))
            *slot = r;
    for (GrMatFileRecord* r : records)
        LoadStep(r, false);
}

// ---------------------------------------------------------------------------
// Program data

GrProgramData::GrProgramData() : m_file(nullptr), m_name(nullptr), m_masksRead(false), m_texUseMask() {}

GrProgramData::~GrProgramData() {
    if (m_file) {
        m_file->Unlink();
        m_file->m_pendingLink.Unlink();
        delete m_file;
    }
    MemFree(m_name);
}

const uint8_t* GrProgramData::Bytes(unsigned* count) {
    if (m_file)
        LoadStep(m_file, true);
    *count = m_key.Count();
    return m_key.Ptr();
}

namespace {

const uint32_t* TexUseMasks(GrProgramData* data) {
    if (!data->m_masksRead) {
        unsigned bytes;
        const uint8_t* at = data->Bytes(&bytes);
        ZmatParams params;
        if (ZmatReadParams(at, bytes, &params))
            MemCopy(data->m_texUseMask, params.texUseMask, sizeof(data->m_texUseMask));
        data->m_masksRead = true;
    }
    return data->m_texUseMask;
}

// The program data of a file name: shared when the name is known, else new
// with a pending record and one non-blocking step.
GrProgramData* ProgramDataFromFile(const wchar_t* name) {
    MatFiles& files = Files();
    if (GrMatFileRecord* record = files.table.Find(name)) {
        record->m_data->AddRef();
        return record->m_data;
    }
    GrProgramData* data = new GrProgramData;
    data->AddRef();
    data->m_name = FileNameFromPath(name);
    GrMatFileRecord* record = new GrMatFileRecord;
    record->m_name = StrDup(name);
    record->m_data = data;
    data->m_file = record;
    files.table.Add(record);
    files.pending.LinkTail(record);
    return data;
}

// Drops the file record of data whose file could not be opened.
void DropFailedRecord(GrProgramData* data) {
    GrMatFileRecord* record = data->m_file;
    if (record && record->m_openFailed) {
        data->m_file = nullptr;
        delete record;
    }
}

GrProgramData* ProgramDataFromMemory(const void* bytes, unsigned count) {
    GrMatTableSet& tables = GrMatTables();
    GrMatKeyBytes key = {static_cast<const uint8_t*>(bytes), count};
    unsigned hash = CGrMatKey::Hash(key);
    if (GrProgramData* data = tables.memoryData.Find(hash, key)) {
        data->AddRef();
        return data;
    }
    GrProgramData* data = new GrProgramData;
    data->AddRef();
    GrMatKeyWriter{&data->m_key}.Bytes(bytes, count);
    tables.memoryData.Add(data, hash);
    return data;
}

} // namespace


namespace {

// Shader flags of material-file shaders.
uint32_t FileShaderFlags(uint32_t materialFlags) {
    uint32_t flags = 0;
    if (materialFlags & 0x80)
        flags |= 0x10;
    if (materialFlags & 0x1)
        flags |= 0x2;
    if (materialFlags & 0x40)
        flags |= 0x100;
    if (materialFlags & 0x20)
        flags |= 0x80;
    if (materialFlags & 0x4000)
        flags |= 0x1000;
    return flags;
}

// ---- material-file shaders ----

class GrFileShader : public GrShader {
public:
    GrFileShader() : GrShader(GR_SHADER_FILE), m_data(nullptr) {}
    ~GrFileShader() override {
        if (m_data)
            m_data->Release();
    }
    bool GetPass(unsigned pass, unsigned* stageCount, GrStage* stages, bool* lastPass) override;
    uint32_t GetTextureUseMask(unsigned level) override { return level < 4 ? TexUseMasks(m_data)[level] : 0; }
    bool IsBinary() const override { return true; }

    GrProgramData* m_data;            // one reference
    TArray<int> m_texTransform;       // the caller's texture-transform table
};

bool GrFileShader::GetPass(unsigned pass, unsigned* stageCount, GrStage* stages, bool* lastPass) {
    unsigned bytes;
    const uint8_t* data = m_data->Bytes(&bytes);
    ZmatLayers layers;
    if (!ZmatReadLayers(data, bytes, &layers))
        return false;
    if (!GrStageBuildPass(layers.layerCount, layers.op, layers.texFlags, pass, stageCount, stages, lastPass))
        return false;
    // Transform indices and texture layers name entries of the material's
    // tables; one outside them gives no transform or no texture.  A valid
    // material holds at least the textures its parameters expect.
    ZmatParams params;
    unsigned textureCount = ZmatReadParams(data, bytes, &params) ? params.textureCount : 0;
    int texTransform[ZMAT_LAYERS_MAX];
    int texIndex[ZMAT_LAYERS_MAX];
    unsigned transformCount = m_texTransform.Count();
    for (unsigned i = 0; i < layers.layerCount; ++i) {
        texTransform[i] = -1;
        if (layers.texTransform[i] != 0xFFFFFFFFu) {
            unsigned index = layers.texTransform[i] & 0xFF;
            if (index < transformCount)
                texTransform[i] = m_texTransform.Ptr()[index];
            else
                LogMsgOnceA(0, __FILE__, __LINE__, "Material layer %u transform index %u outside %u transforms.",
                            i, index, transformCount);
        }
        texIndex[i] = layers.texLayer[i];
        if (texIndex[i] < -1 || texIndex[i] >= (int)textureCount) {
            LogMsgOnceA(0, __FILE__, __LINE__, "Material layer %u texture %d outside %u textures.", i, texIndex[i],
                        textureCount);
            texIndex[i] = -1;
        }
    }
    GrStageCompletePass(stages, stageCount[pass], layers.texArray, texTransform, texIndex);
    return true;
}

GrShader* FileShaderFind(GrProgramData* data, unsigned transformCount, const int* transforms, uint32_t flags) {
    GrFileShader* shader = new GrFileShader;
    shader->m_shaderFlags = flags;
    data->AddRef();
    shader->m_data = data;
    if (int* slots = shader->m_texTransform.Grow(transformCount))
        MemCopy(slots, transforms, transformCount * sizeof(int));
    GrMatKeyWriter w{&shader->m_key};
    w.Value(flags & GR_SHADERFLAG_CALLER_MASK);
    w.Value(flags);
    w.Value(data);
    w.Bytes(transforms, transformCount * sizeof(int));
    return GrMatShaderFindOrAdd(shader);
}


} // namespace

// ---- resolution of material-file materials ----

void GrMatResolveFile(GrMaterial* m) {
    if (m->m_resolved)
        return;
    m->m_resolved = true;
    GrFileShader* shader = static_cast<GrFileShader*>(m->m_shader);
    GrProgramData* data = shader->m_data;
    unsigned bytes;
    const uint8_t* at = data->Bytes(&bytes);
    ZmatParams params;
    if (!ZmatReadParams(at, bytes, &params)) {
        m->m_valid = false;
        return;
    }
    const wchar_t* name = data->m_name ? data->m_name : L"(embedded)";
    unsigned count = m->m_textureSet->Count();
    if (count != params.textureCount) {
        LogMsgOnceA(0, __FILE__, __LINE__, "Material expected %u textures but got %u.", params.textureCount, count);
        if (count < params.textureCount) {
            m->m_valid = false;
            return;
        }
    }
    if (m->m_textureSet->m_cubeMask != params.cubeMask) {
        if (data->m_name)
            LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__,
                        "Material '%S' texture types 0x%x don't match collage 0x%x!", name,
                        m->m_textureSet->m_cubeMask, params.cubeMask);
        else
            LogMsgOnceA(LOG_SEVERITY_WARNING, __FILE__, __LINE__,
                        "Embedded material texture types 0x%x don't match collage 0x%x!", m->m_textureSet->m_cubeMask,
                        params.cubeMask);
    }
    unsigned transforms = shader->m_texTransform.Count();
    if (transforms != params.texTransformRange) {
        LogMsgOnceA(0, __FILE__, __LINE__, "Material %S expected %u texture transform indices but got %u.", name,
                    params.texTransformRange, transforms);
        if (transforms < params.texTransformRange) {
            m->m_valid = false;
            return;
        }
    }
    m->m_sortOrder = params.sortOrder;
    uint32_t flags = FileShaderFlags(m->m_materialFlags) | params.shaderFlags;
    if (flags != shader->m_shaderFlags) {
        GrShader* resolved = FileShaderFind(data, transforms, shader->m_texTransform.Ptr(), flags);
        resolved->m_texArrayRange = params.texArrayRange;
        resolved->m_texTransformRange = params.texTransformRange;
        // The record's key names its shader: take it out of the table while
        // it changes, and back under the new key.
        GrMatTableSet& tables = GrMatTables();
        tables.materials.Unlink(m);
        m->m_shader->Release();
        m->m_shader = resolved;
        GrMatMaterialKey(m, &m->m_key);
        tables.materials.Add(m, GrMatMaterialHash(m));
    } else {
        shader->m_texArrayRange = params.texArrayRange;
        shader->m_texTransformRange = params.texTransformRange;
    }
}

// ---------------------------------------------------------------------------
// Material-file materials

namespace {

GrMaterial* FileMaterial(GrProgramData* data, unsigned textureCount, const HGrTexture* textures,
                         unsigned texTransformCount, const int* texTransform, uint32_t materialFlags,
                         bool resolved) {
    if (materialFlags & GR_MATERIAL_FILE_INVALID_FLAGS) {
        AssertFail("!(materialFlags & invalidFlags)", __FILE__, __LINE__);
        materialFlags &= ~GR_MATERIAL_FILE_INVALID_FLAGS;
    }
    TArray<CIGrTexture*> objects;
    if (!GrMatResolveTextures(textureCount, textures, &objects) || (texTransformCount && !texTransform)) {
        data->Release();
        return nullptr;
    }
    GrShader* shader = FileShaderFind(data, texTransformCount, texTransform, FileShaderFlags(materialFlags));
    data->Release();
    GrTextureSet* set = GrMatTextureSetFind(objects.Count(), objects.Ptr());
    return GrMatMaterialFindOrAdd(set, shader, materialFlags, GR_SORT_OPAQUE, resolved);
}

} // namespace

HGrMaterial GrMaterialCreateFromFile(const wchar_t* filename, unsigned textureCount, const HGrTexture* textures,
                                     unsigned texTransformCount, const int* texTransform, uint32_t materialFlags) {
    if (!filename || !*filename) {
        AssertFail("filename", __FILE__, __LINE__);
        return nullptr;
    }
    GrProgramData* data = ProgramDataFromFile(filename);
    data->AddRef();
    GrMaterial* m = FileMaterial(data, textureCount, textures, texTransformCount, texTransform, materialFlags, false);
    HGrMaterial handle = GrMatMaterialHandle(m);
    // One step now, without waiting; a file that cannot be opened drops its
    // record, and its materials resolve as invalid.
    if (data->m_file)
        LoadStep(data->m_file, false);
    DropFailedRecord(data);
    data->Release();
    return handle;
}

HGrMaterial GrMaterialCreateFromData(unsigned bytes, const void* data, unsigned textureCount,
                                     const HGrTexture* textures, unsigned texTransformCount, const int* texTransform,
                                     uint32_t materialFlags) {
    if (!data && bytes) {
        AssertFail("data", __FILE__, __LINE__);
        return nullptr;
    }
    GrProgramData* programData = ProgramDataFromMemory(data, bytes);
    GrMaterial* m =
        FileMaterial(programData, textureCount, textures, texTransformCount, texTransform, materialFlags, false);
    if (m)
        GrMatResolveFile(m);
    return GrMatMaterialHandle(m);
}

wchar_t* FileNameFromPath(const wchar_t* path) {
    if (!path)
        return nullptr;
    if (unsigned id = ExtractArchiveFileId(path, nullptr)) {
        wchar_t* name = static_cast<wchar_t*>(MemAlloc(11 * sizeof(wchar_t), 0, __FILE__, __LINE__));
        StrPrintf(name, 11, L"%#08x", id);
        return name;
    }
    return StrDup(path);
}

const void* GrDdiMaterialGetShader(unsigned shaderId, uint32_t chunkId, uint32_t* shaderFlags,
                                   unsigned* texTransformCount, const int** texTransform) {
    GrShader* shader = static_cast<GrShader*>(GrIdLookup(DDI_TYPE_MATERIAL, shaderId));
    if (shaderFlags)
        *shaderFlags = shader ? shader->m_shaderFlags : 0;
    if (texTransformCount)
        *texTransformCount = 0;
    if (texTransform)
        *texTransform = nullptr;
    if (!shader || shader->m_kind != GR_SHADER_FILE)
        return nullptr;
    GrFileShader* file = static_cast<GrFileShader*>(shader);
    if (texTransformCount)
        *texTransformCount = file->m_texTransform.Count();
    if (texTransform)
        *texTransform = file->m_texTransform.Ptr();
    unsigned bytes;
    const uint8_t* data = file->m_data->Bytes(&bytes);
    return ZmatFindChunk(data, bytes, chunkId).base;
}
