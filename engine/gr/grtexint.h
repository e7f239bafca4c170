// Texture internals: the data objects behind texture objects, the file
// records of file textures and the nodes of the modification queue.
//
// A texture object (CIGrTexture, the object behind a handle) points at a
// data object.  Data of a non-modifiable texture has one shared texture
// object; modifiable data may have several owners, and the first
// modification through one of them copies the data for it (copy on write).
// A file texture's data is listed in the file table under (name, mip
// variant) until it is modified, so that every request of the same file
// shares one decode.
#pragma once
#include <stdint.h>
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/list.h"
#include "engine/gr/grid.h"
#include "engine/gr/grtex.h"

class CIGrTexture2dData;
class CIGrTextureCubeData;
class CIGrTextureMod;

// Base of the 2-D and cube texture data: an id object of type
// DDI_TYPE_TEXTURE.
class IGrTextureData : public GrIdObject {
public:
    IGrTextureData() : GrIdObject(DDI_TYPE_TEXTURE) {}
    virtual void AddOwner(CIGrTexture* texture, bool readOnly) = 0;
    virtual void RemoveOwner(CIGrTexture* texture) = 0;
    // Drops the bits after the back end uploaded a device-transfer texture.
    virtual void ReleaseBits() = 0;
    // New data with the same contents (copy on write), one reference.
    virtual IGrTextureData* Duplicate(unsigned flags) = 0;
    // Completes a pending load and every queued modification.
    virtual void Finish() = 0;
    virtual void GetDesc(Coord2u* dims, unsigned* levels, unsigned* flags) = 0;
    virtual unsigned GetFlags() const = 0;
    virtual unsigned GetFormat() = 0;
    virtual unsigned GetType() const = 0;
    virtual bool IsReady() const = 0;
    // True when the caller's texture object may change the data in place.
    virtual bool MakeUnique() = 0;
    virtual bool SaveFile(const wchar_t* path) = 0;
};

// The object behind a texture handle.
class CIGrTexture : public CRefObject {
public:
    explicit CIGrTexture(IGrTextureData* data, bool readOnly);
    ~CIGrTexture() override;

    IGrTextureData* m_data;
    GrTextureReleaseProc m_releaseCallback;
    void* m_releaseUserData;
};

// ---------------------------------------------------------------------------
// File records

struct GrTextureFileLookup {
    const wchar_t* name;
    unsigned variant;
};

// Key of the file table: the hash is case-sensitive, the comparison not, so
// names differing in case only are separate entries.
class CIGrTextureFileKey {
public:
    typedef GrTextureFileLookup Lookup;
    CIGrTextureFileKey() : m_name(nullptr), m_variant(0) {}
    bool Equals(const Lookup& key) const;
    static unsigned Hash(const Lookup& key);
    unsigned KeyHash() const;

    wchar_t* m_name;        // owned copy
    unsigned m_variant;     // 1 with mip maps, 0 without
};

// A file record of a 2-D texture (m_data) or of a cube texture (m_cubeData);
// each kind has its own table, load queue and frame counter.
class CIGrTextureFile : public THashTableNode<CIGrTextureFile, CIGrTextureFileKey> {
public:
    CIGrTextureFile(const wchar_t* name, unsigned variant, CIGrTexture2dData* data);
    CIGrTextureFile(const wchar_t* name, unsigned variant, CIGrTextureCubeData* data, unsigned frame);
    ~CIGrTextureFile();
    bool InLoadQueue() const { return m_loadLink.IsLinked(); }

    unsigned m_lastAttempt;         // frame of the last load attempt
    CIGrTexture2dData* m_data;
    CIGrTextureCubeData* m_cubeData;
    HFile m_file;                   // open while loading
    TLink<CIGrTextureFile> m_loadLink;
};

// ---------------------------------------------------------------------------
// 2-D texture data

class CIGrTexture2dData : public IGrTextureData {
public:
    explicit CIGrTexture2dData(unsigned flags);
    ~CIGrTexture2dData() override;

    void AddOwner(CIGrTexture* texture, bool readOnly) override;
    void RemoveOwner(CIGrTexture* texture) override;
    void ReleaseBits() override;
    IGrTextureData* Duplicate(unsigned flags) override;
    void Finish() override;
    void GetDesc(Coord2u* dims, unsigned* levels, unsigned* flags) override;
    unsigned GetFlags() const override { return m_flags; }
    unsigned GetFormat() override;
    unsigned GetType() const override { return DDI_TEXTURE_2D; }
    bool IsReady() const override { return m_ready && !m_modHead; }
    bool MakeUnique() override;
    bool SaveFile(const wchar_t* path) override;

    // The message of a dimension error ("Texture '%s' ..."), null when the
    // dimensions are fine.
    static const char* CheckDimsError(const Coord2u& dims);
    // The level count of a texture of these dims and flags.
    static unsigned CalcLevels(const Coord2u& dims, unsigned levels, unsigned flags);

    bool IsRenderTarget() const { return (m_flags & DDI_TEXTURE_RENDER_TARGET) != 0; }
    // Sets the bits (creation and completed loads); see grtex2d.cpp.
    void SetBits(void** bits, unsigned format, const Coord2u& dims, unsigned levelsProvided,
                 unsigned levelsRequested, bool transfer, bool* rejected);
    void MarkChanged();
    void AddDirtyRect(const Rect2u& rect);
    // The transparent placeholder after a failed load; the warning names
    // the file.
    void SetPlaceholder(const char* message, const wchar_t* name);
    // A valid device-transfer texture whose bits were dropped.
    bool NeedsReload() const;
    void Reload(bool now);
    void ReloadIfNeeded() {
        if (NeedsReload())
            Reload(true);
    }
    // A waiting load attempt when a file is still to be read; true when it
    // loaded something.
    bool CompletePendingLoad();
    // Runs the modification queue; unlimited ignores the frame's budget.
    void RunModifications(bool unlimited);

    void** m_bits;
    Coord2u m_dims;
    unsigned m_dirty[4];            // x0, y0, x1, y1
    CIGrTextureFile* m_file;
    unsigned m_flags;
    unsigned m_format;
    unsigned m_levels;
    unsigned m_ownerCount;
    CIGrTexture* m_readOnlyTexture;
    unsigned m_ready;
    unsigned m_changed;
    unsigned m_valid;
    CIGrTextureMod* m_modHead;
    CIGrTextureMod* m_modTail;
    TLink<CIGrTexture2dData> m_modLink;     // textures with queued modifications
    TLink<CIGrTexture2dData> m_dirtyLink;   // textures with a dirty rectangle
};

// ---------------------------------------------------------------------------
// Cube texture data: six square faces of one format, size and chain; never
// modified, duplicated or dropped after upload.

class CIGrTextureCubeData : public IGrTextureData {
public:
    explicit CIGrTextureCubeData(unsigned flags);
    ~CIGrTextureCubeData() override;

    void AddOwner(CIGrTexture* texture, bool readOnly) override;
    void RemoveOwner(CIGrTexture* texture) override;
    void ReleaseBits() override {}
    IGrTextureData* Duplicate(unsigned flags) override;
    void Finish() override {}
    void GetDesc(Coord2u* dims, unsigned* levels, unsigned* flags) override;
    unsigned GetFlags() const override { return m_flags; }
    unsigned GetFormat() override;
    unsigned GetType() const override { return DDI_TEXTURE_CUBE; }
    bool IsReady() const override { return m_ready != 0; }
    bool MakeUnique() override { return false; }
    bool SaveFile(const wchar_t*) override { return false; }

    // The message of a dimension error ("Cube texture '%s' ..."), null when
    // the dimensions are fine.
    static const char* CheckDimsError(const Coord2u& dims);
    bool IsRenderTarget() const { return (m_flags & DDI_TEXTURE_RENDER_TARGET) != 0; }
    // Sets the faces (creation and completed loads); see grtexcube.cpp.
    void SetFaces(void** const* bits, unsigned format, const Coord2u& dims, unsigned levelsProvided,
                  unsigned levelsRequested, bool transfer, bool* rejected);
    void MarkChanged();
    // The transparent placeholder after a failed load.
    void SetPlaceholder(const char* message, const wchar_t* name);

    void*** m_bits;                 // cube block: six face level tables
    Coord2u m_dims;
    CIGrTextureFile* m_file;
    unsigned m_flags;
    unsigned m_format;
    unsigned m_levels;
    unsigned m_ownerCount;
    CIGrTexture* m_readOnlyTexture;
    unsigned m_ready;
    unsigned m_changed;
    unsigned m_valid;
};

// Logs a texture warning (message with one %s) naming the file, or its
// archive id.
void IGrTextureLogFileMessage(const char* message, const wchar_t* name);
// Live cube data objects.
unsigned IGrTextureCubeCount();

// ---------------------------------------------------------------------------
// Modification queue

enum : unsigned {
    GR_TEXMOD_ADJUST = 1,
    GR_TEXMOD_BLT = 3,
    GR_TEXMOD_COPY = 4,
    GR_TEXMOD_REMOVE_LEVEL = 7,
    GR_TEXMOD_UNPACK = 8,
};

struct GrTextureModLink {
    CIGrTexture2dData* data;
    CIGrTextureMod* prev;
    CIGrTextureMod* next;
};

class CIGrTextureMod {
public:
    // The node's link in the queue of data (its target or its source).
    GrTextureModLink* LinkOf(CIGrTexture2dData* data) {
        return m_linkTarget.data == data ? &m_linkTarget : &m_linkSource;
    }

    CIGrTexture2dData* m_source;    // one reference; null for single-texture kinds
    GrTextureModLink m_linkSource;
    GrTextureModLink m_linkTarget;
    unsigned m_modType;
    union {
        struct {
            float brightness, contrast, hue, saturation, luminance;
        } adjust;
        struct {
            Coord2u destPos;
            Rect2u sourceRect;
            unsigned levelOffset;
            unsigned bltFlags;
        } blt;
        unsigned markChanged;
        unsigned unpackKey;
    } m_args;
};

// Module state shared by the texture files.
struct GrTextureModule {
    TList<CIGrTexture2dData> modList{LINK_OFFSET(CIGrTexture2dData, m_modLink)};
    TList<CIGrTexture2dData> dirtyList{LINK_OFFSET(CIGrTexture2dData, m_dirtyLink)};
    unsigned modCount = 0;
    unsigned modLimit = GR_TEXTURE_MODIFY_LIMIT;
    unsigned copyCount = 0;
    unsigned changeCount = 0;
    unsigned textureCount = 0;
};
GrTextureModule& IGrTextureModule();

// grtexmod.cpp
CIGrTextureMod* IGrTextureModCreate(unsigned type, CIGrTexture2dData* target, CIGrTexture2dData* source);
// Appends the node to the queues of its target and source.
void IGrTextureModAppend(CIGrTextureMod* node);
// Takes the node out of both queues, releases its source and frees it.
void IGrTextureModFree(CIGrTextureMod* node);
// Applies a modification to its target now.
void IGrTextureModApply(CIGrTextureMod* node);
// The modification queues' frame step.
void IGrTextureModProcessFrame();
// Copies source into dest (copy on write; also a queued copy).
void IGrTextureCopyData(CIGrTexture2dData* dest, CIGrTexture2dData* source);
