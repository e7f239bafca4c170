// 2-D textures: the data object, creation, file loading spread over frames,
// owners and copy on write, and the change tracking behind the back end's
// updates.
//
// Loading.  GrTextureCreateFromFile looks the (name, mip variant) up in the
// file table; a new entry gets a data object, a file record in the table and
// in the load queue, and one first attempt that opens the file without
// waiting for its data.  From then on the frame step retries each queued
// record at most once every 10 frames and stops after 64 KiB of decoded file
// data per frame; whoever needs the bits earlier (the back end's GetDesc, an
// alpha sample, Finish) completes the load at once.  A disk file that cannot
// be opened gives the transparent placeholder right away; an archive file
// that is not there yet is retried until it arrives.
//
// Changes.  A whole change (new bits, a level removed, a blit into a texture
// that had no bits) releases the texture on every device that made it, so
// the back end re-creates it from GetDesc.  A partial change adds a dirty
// rectangle; rectangles merge per texture and go out as update records when
// the device queues are flushed.  A whole change suppresses rectangles.
//
// Device-transfer textures drop their bits once the back end uploaded them
// and read their file again whenever the bits are needed.
#include "engine/gr/grtex.h"
#include <stdio.h>
#include <windows.h>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grtexint.h"
#include "engine/gr/img/imgcalc.h"
#include "engine/gr/img/imgmem.h"
#include "engine/gr/img/imgmip.h"

namespace {

// Keeps the pixels of 2-D textures and decides when they are loaded, changed, dropped and sent out
// again. A file request finds or makes a record; Tex2dLoadAttempt decodes the file and ends in
// SetBits or SetPlaceholder, which make the data ready, mark it changed and start queued
// modifications. The back end then calls GetDesc, which finishes outstanding work and rearms the
// change tracking. Texture objects own the data by reference count, and the data owns its file
// record. The table, the load queue and the dirty list are shared by all 2-D textures and have no
// locking.
const unsigned GR_TEXTURE_RETRY_FRAMES = 10;
const unsigned GR_TEXTURE_FRAME_BYTES = 0x10000;
const unsigned GR_CURSOR_SIDE = 32;

// The table finds a record by name and variant, and the queue holds the records still to be
// loaded. A record can be in one without the other: a loaded file has left the queue, and
// MakeUnique takes a pending one out of the table.
struct GrTextureFiles {
    THashTable<CIGrTextureFile, CIGrTextureFileKey> table;
    TList<CIGrTextureFile> loadQueue{LINK_OFFSET(CIGrTextureFile, m_loadLink)};
    unsigned frame = 0;
};

GrTextureFiles& Tex2dFiles() {
    static GrTextureFiles s_files;
    return s_files;
}

bool Tex2dIsPow2(unsigned v) {
    // Subtracting 1 flips the lowest set bit and those below it, so only a single-bit value gives
    // 0: 64 & 63 is 0, but 96 & 95 is 64. Zero is excluded by the first test.
    return v && !(v & (v - 1));
}

// Logs a texture warning with the file's name, or its archive id.
void LogTextureMessage(const char* message, const wchar_t* name) {
    // The message is the format string and takes this text as its one argument. A name that does
    // not fit the buffer is logged as an empty string.
    char text[300];
    unsigned fileId = name ? ExtractArchiveFileId(name, nullptr) : 0;
    if (fileId)
        snprintf(text, sizeof(text), "%#08x", fileId);
    else if (!name || !WideCharToMultiByte(CP_UTF8, 0, name, -1, text, (int)sizeof(text), nullptr, nullptr))
        text[0] = 0;
    LogMsg(LOG_SEVERITY_WARNING, message, text);
}

// One attempt at loading a record's file (see the file opening).  False
// only when the file cannot be opened and never will be.
bool Tex2dLoadAttempt(CIGrTextureFile* record, bool wait, unsigned* byteCounter) {
    // A record outside the queue has nothing to load. Callers therefore link the record before
    // they ask for an attempt.
    if (!record->InLoadQueue())
        return true;
    GrTextureFiles& files = Tex2dFiles();
    CIGrTexture2dData* data = record->m_data;
    const wchar_t* name = record->m_name;
    if (!record->m_file) {
        record->m_file = FileOpen(name, FILE_OPEN_READ, nullptr);
        if (!record->m_file) {
            // An archive file may still be downloaded: keep trying.
            if (ExtractArchiveFileId(name, nullptr))
                return true;
            // The record leaves the queue before the placeholder goes in, so that the load counts
            // as over when SetPlaceholder starts the queued modifications.
            record->m_loadLink.Unlink();
            data->SetPlaceholder("Texture '%s' file not found", name);
            return false;
        }
        record->m_loadLink.Unlink();
        files.loadQueue.LinkTail(record);
    }
    // The file stays open in the record, and a later attempt goes on from here without opening it
    // again.
    if (!wait && !FileIsLoaded(record->m_file))
        return true;

    unsigned bytes = 0;
    const void* fileData = FileReadLock(record->m_file, &bytes);
    // The size of the file is counted, not that of the decoded pixels, and it counts even when
    // decoding fails.
    if (byteCounter)
        *byteCounter += bytes;
    void** bits = nullptr;
    unsigned format = GR_FORMATS, levels = 0;
    Coord2u dims = {0, 0};
    bool decoded = fileData && GrImageDecode(bytes, fileData, &bits, nullptr, &format, &dims, &levels);
    // A file that is an image but too large to hold is told apart from data
    // that is none.
    const bool tooLarge =
        !decoded && fileData && GrImageDecode(bytes, fileData, nullptr, nullptr, nullptr, nullptr, nullptr);
    if (fileData)
        FileReadRelease(record->m_file, fileData);
    // The record is closed and out of the queue before the data changes. With m_file null, a later
    // Reload opens the file afresh.
    HandleClose(record->m_file);
    record->m_file = nullptr;
    record->m_loadLink.Unlink();

    if (!decoded || !bits) {
        GrImageFree(bits);
        data->SetPlaceholder(tooLarge ? "Texture '%s' too large to load" : "Texture '%s' format unrecognized", name);
        // A file that was found but cannot be used still returns true: the record stays in the
        // table, and later requests for the name share the placeholder instead of decoding the
        // file again.
        return true;
    }
    if (const char* error = CIGrTexture2dData::CheckDimsError(dims)) {
        GrImageFree(bits);
        data->SetPlaceholder(error, name);
        return true;
    }
    bool rejected = false;
    // The decoded block is handed over for good: SetBits either adopts it or frees it. A requested
    // level count of 0 asks for the full chain, or one level without mipmaps.
    data->SetBits(bits, format, dims, levels, 0, true, &rejected);
    return true;
}

bool CheckCreateArgs(unsigned format, const Coord2u& dims) {
    if (!(format < GR_FORMATS)) {
        AssertFail("format < GR_FORMATS", __FILE__, __LINE__);
        return false;
    }
    if (ImgFmtClassify(format) & IMG_FMT_PALETTED) {
        AssertFail("!(ImgFmtClassify(format) & IMG_FMT_PALETTED)", __FILE__, __LINE__);
        return false;
    }
    if (CIGrTexture2dData::CheckDimsError(dims)) {
        AssertFail("!CIGrTexture2dData::CheckDimsError(dims)", __FILE__, __LINE__);
        return false;
    }
    return true;
}

// Render targets take any size of at least one texel: the device sizes
// them to the back buffer (and its quarters), and whether it accepts
// sides that are not powers of two is its own capability, which the
// users of such targets ask first.
bool CheckRenderTargetArgs(unsigned format, const Coord2u& dims) {
    if (!(format < GR_FORMATS)) {
        AssertFail("format < GR_FORMATS", __FILE__, __LINE__);
        return false;
    }
    if (ImgFmtClassify(format) & IMG_FMT_PALETTED) {
        AssertFail("!(ImgFmtClassify(format) & IMG_FMT_PALETTED)", __FILE__, __LINE__);
        return false;
    }
    if (!dims.x || !dims.y) {
        AssertFail("dims.x && dims.y", __FILE__, __LINE__);
        return false;
    }
    return true;
}

// A texture object on new data without bits.
CIGrTexture* CreateEmpty(unsigned format, const Coord2u& dims, unsigned levels, unsigned flags) {
    // The data starts with a reference of this function's own, which is dropped once the texture
    // object owns the data. The caller receives the object with one reference.
    CIGrTexture2dData* data = new CIGrTexture2dData(flags);
    data->AddRef();
    bool rejected = false;
    data->SetBits(nullptr, format, dims, 0, levels, false, &rejected);
    // The data's own flags are tested, since its constructor may have changed the ones passed in.
    CIGrTexture* texture = new CIGrTexture(data, !(data->m_flags & GR_TEXTURE_ENABLE_MODIFICATION));
    texture->AddRef();
    data->Release();
    return texture;
}

HGrTexture Tex2dHandleOf(CIGrTexture* texture) {
    if (!texture)
        return nullptr;
    HGrTexture handle = IGrTextureCreateHandle(texture);
    // Consumes the caller's reference. The handle holds its own, and without a handle the object
    // is freed here.
    texture->Release();
    return handle;
}

CIGrTexture2dData* Data2d(HGrTexture texture) {
    CIGrTexture* ptr = IGrTextureFromHandle(texture);
    if (!ptr)
        return nullptr;
    if (ptr->m_data->GetType() != DDI_TEXTURE_2D) {
        AssertFail("IGrTextureGetType(texturePtr) == DDI_TEXTURE_2D", __FILE__, __LINE__);
        return nullptr;
    }
    // The pointer is borrowed from the texture object and no reference is added.
    return static_cast<CIGrTexture2dData*>(ptr->m_data);
}

} // namespace

void IGrTextureLogFileMessage(const char* message, const wchar_t* name) {
    LogTextureMessage(message, name);
}

// ---------------------------------------------------------------------------
// File records

bool CIGrTextureFileKey::Equals(const Lookup& key) const {
    // Names that differ only in case are the same file. Hash and KeyHash have to give equal values
    // for keys that are equal here, or Find misses the record.
    return m_variant == key.variant && !StrCmpI(m_name, key.name);
}

unsigned CIGrTextureFileKey::Hash(const Lookup& key) {
    return StrHash(key.name) ^ key.variant;
}

unsigned CIGrTextureFileKey::KeyHash() const {
    return StrHash(m_name ? m_name : L"") ^ m_variant;
}

// The record keeps a plain pointer to its data and no reference, as the data deletes the record.
// Starting m_lastAttempt at the current frame puts the first retry ten frames after creation.
CIGrTextureFile::CIGrTextureFile(const wchar_t* name, unsigned variant, CIGrTexture2dData* data)
    : m_lastAttempt(Tex2dFiles().frame), m_data(data), m_cubeData(nullptr), m_file(nullptr) {
    m_name = StrDup(name);
    m_variant = variant;
}

// Takes the frame from the caller instead of reading the 2-D counter.
CIGrTextureFile::CIGrTextureFile(const wchar_t* name, unsigned variant, CIGrTextureCubeData* data, unsigned frame)
    : m_lastAttempt(frame), m_data(nullptr), m_cubeData(data), m_file(nullptr) {
    m_name = StrDup(name);
    m_variant = variant;
}

CIGrTextureFile::~CIGrTextureFile() {
    if (m_file)
        HandleClose(m_file);
    // The back pointer is cleared only if it names this record; during the first load attempt it
    // has not been set yet.
    if (m_data && m_data->m_file == this)
        m_data->m_file = nullptr;
    if (m_cubeData && m_cubeData->m_file == this)
        m_cubeData->m_file = nullptr;
    // Leaves the load queue and then the table, so neither list keeps a pointer to the freed
    // record.
    m_loadLink.Unlink();
    Unlink();
    MemFree(m_name);
}

// ---------------------------------------------------------------------------
// The data object

CIGrTexture2dData::CIGrTexture2dData(unsigned flags)
    : m_bits(nullptr),
      m_dims{0, 0},
      m_dirty{0, 0, 0, 0},
      m_file(nullptr),
      m_flags(flags),
      m_format(GR_FORMATS),
      m_levels(0),
      m_ownerCount(0),
      m_readOnlyTexture(nullptr),
      m_ready(0),
      m_changed(0),
      m_valid(1),
      m_modHead(nullptr),
      m_modTail(nullptr) {
    // Transfer of ownership describes one call, not the texture. The implications below run in
    // order because each feeds the next: a cursor, 0x4, gains 0x20 and then 0x10 and ends as 0x34.
    m_flags &= ~GR_TEXTURE_TRANSFER_OWNERSHIP;
    if (m_flags & (DDI_TEXTURE_RENDER_TARGET | GR_TEXTURE_CURSOR))
        m_flags |= GR_TEXTURE_NO_MIPMAPS;
    if (m_flags & GR_TEXTURE_NO_MIPMAPS)
        m_flags |= GR_TEXTURE_FULL_DETAIL;
    if (m_flags & GR_TEXTURE_ENABLE_MODIFICATION)
        m_flags |= GR_TEXTURE_BLIT_SOURCE;
    ++IGrTextureModule().textureCount;
}

CIGrTexture2dData::~CIGrTexture2dData() {
    // Freeing a modification takes it off this queue, which is what moves the loop on.
    while (m_modHead)
        IGrTextureModFree(m_modHead);
    GrImageFree(m_bits);
    m_bits = nullptr;
    // Removes the file's table entry as well, so the next request for the name loads it anew.
    delete m_file;
    GrTextureModule& module = IGrTextureModule();
    if (!module.textureCount)
        AssertFail("s_textureCount", __FILE__, __LINE__);
    else
        --module.textureCount;
    m_modLink.Unlink();
    m_dirtyLink.Unlink();
}

const char* CIGrTexture2dData::CheckDimsError(const Coord2u& dims) {
    // The result is a log format for the file name, or null for valid dimensions: 2 x 64 is too
    // small and 96 x 64 is not a power of two.
    if (dims.x < 4 || dims.y < 4)
        return "Texture '%s' dimensions too small";
    if (!Tex2dIsPow2(dims.x) || !Tex2dIsPow2(dims.y))
        return "Texture '%s' dimensions not a power of two";
    return nullptr;
}

unsigned CIGrTexture2dData::CalcLevels(const Coord2u& dims, unsigned levels, unsigned flags) {
    if (!dims.x || !dims.y)
        return 0;
    const unsigned chain = ImgCalcLevelCount(dims);
    // A requested count matters only with the force flag, and never exceeds the chain: with a
    // chain of 5, a request for 3 gives 3 and one for 9 gives 5. Zero falls through to the rules
    // below.
    if (levels && (flags & GR_TEXTURE_FORCE_MIP_LEVELS))
        return levels < chain ? levels : chain;
    if (flags & GR_TEXTURE_NO_MIPMAPS)
        return 1;
    return chain;
}

void CIGrTexture2dData::SetBits(void** bits, unsigned format, const Coord2u& dims, unsigned levelsProvided,
                                unsigned levelsRequested, bool transfer, bool* rejected) {
    *rejected = false;
    // Bits are set only on data that has none. A block handed over is freed on this path too,
    // because the caller has given it up.
    if (m_bits) {
        AssertFail("!m_bits", __FILE__, __LINE__);
        if (transfer)
            GrImageFree(bits);
        return;
    }
    if ((m_flags & GR_TEXTURE_CURSOR) && (dims.x != GR_CURSOR_SIDE || dims.y != GR_CURSOR_SIDE)) {
        LogMsg(LOG_SEVERITY_WARNING, "Cursor dimensions must be %ux%u", GR_CURSOR_SIDE, GR_CURSOR_SIDE);
        // The caller never keeps a buffer it handed over.
        if (transfer)
            GrImageFree(bits);
        return;
    }
    const unsigned levels = CalcLevels(dims, levelsRequested, m_flags);
    // The block is adopted only if its layout matches what this texture would allocate for itself;
    // otherwise its levels are copied and the block is freed further down.
    const bool adopted = transfer && bits && ImgMemValidate(bits, format, dims, levels, nullptr);
    m_format = format;
    m_dims = dims;
    m_levels = levels;
    if (adopted) {
        m_bits = bits;
    } else if (bits && !IsRenderTarget()) {
        m_bits = GrImageAlloc(format, dims, levels, nullptr);
        const unsigned copy = levelsProvided < levels ? levelsProvided : levels;
        for (unsigned i = 0; m_bits && i < copy; ++i)
            MemCopy(m_bits[i], bits[i], ImgCalcFormatLevelSize(format, dims, i));
        // Levels the caller did not provide are computed from those above. With 3 provided and 5
        // needed, levels 0 to 2 are copied and 3 and 4 generated.
        if (m_bits && copy < levels)
            ImgMipGenerate(m_bits, format, dims, nullptr, copy ? copy : 1, levels);
    }
    // This has to follow the copy above, which still reads from the block.
    if (transfer && bits && !adopted) {
        *rejected = true;
        GrImageFree(bits);
    }
    if (adopted && levelsProvided < levels)
        ImgMipGenerate(m_bits, format, dims, nullptr, levelsProvided ? levelsProvided : 1, levels);
    // Ready is set before the queued modifications start, since they work on the bits just stored.
    m_ready = 1;
    MarkChanged();
    if (m_modHead)
        RunModifications(false);
}

void CIGrTexture2dData::MarkChanged() {
    // The devices are released once; further whole changes cost nothing until GetDesc clears the
    // flag.
    if (m_changed)
        return;
    m_changed = 1;
    // The texture will be uploaded whole, so a waiting rectangle is dropped.
    m_dirtyLink.Unlink();
    GrIdReleaseDevices(DDI_TYPE_TEXTURE, m_id);
}

void CIGrTexture2dData::AddDirtyRect(const Rect2u& rect) {
    if (m_changed)
        return;
    // Being in the dirty list is what makes m_dirty valid. Outside it the values are left over
    // from an earlier flush, so they are overwritten rather than merged.
    if (!m_dirtyLink.IsLinked()) {
        m_dirty[0] = rect.x0;
        m_dirty[1] = rect.y0;
        m_dirty[2] = rect.x1;
        m_dirty[3] = rect.y1;
        IGrTextureModule().dirtyList.LinkTail(this);
        return;
    }
    // Grows the rectangle to the box around both: (0, 0, 8, 8) and (16, 4, 32, 12) become (0, 0,
    // 32, 12), including texels neither one touched.
    m_dirty[0] = rect.x0 < m_dirty[0] ? rect.x0 : m_dirty[0];
    m_dirty[1] = rect.y0 < m_dirty[1] ? rect.y0 : m_dirty[1];
    m_dirty[2] = rect.x1 > m_dirty[2] ? rect.x1 : m_dirty[2];
    m_dirty[3] = rect.y1 > m_dirty[3] ? rect.y1 : m_dirty[3];
}

void CIGrTexture2dData::SetPlaceholder(const char* message, const wchar_t* name) {
    LogTextureMessage(message, name);
    // Marks the bits as not coming from the file, so NeedsReload will not ask for it again.
    m_valid = 0;
    GrImageFree(m_bits);
    m_format = GR_FORMAT_DXT1;
    m_dims = Coord2u{4, 4};
    // The full chain of a 4 x 4 image is 4, 2 and 1, hence three levels.
    m_levels = (m_flags & GR_TEXTURE_NO_MIPMAPS) ? 1 : 3;
    m_bits = GrImageAlloc(GR_FORMAT_DXT1, m_dims, m_levels, nullptr);
    if (m_bits) {
        // Level 0 is a single DXT1 block of 8 bytes; the smaller levels are generated from it.
        MemSet(m_bits[0], 0xFF, 8);
        if (m_levels > 1)
            ImgMipGenerate(m_bits, GR_FORMAT_DXT1, m_dims, nullptr, 1, m_levels);
    }
    m_ready = 1;
    MarkChanged();
    if (m_modHead)
        RunModifications(false);
}

bool CIGrTexture2dData::NeedsReload() const {
    // Missing bits alone are no reason to read the file: a placeholder, a render target and a
    // texture that never had a file have nothing to fetch.
    return m_valid && !m_bits && (m_flags & DDI_TEXTURE_TRANSFER_DEVICE) && m_file && !IsRenderTarget();
}

void CIGrTexture2dData::Reload(bool now) {
    if (!m_file) {
        AssertFail("m_file", __FILE__, __LINE__);
        return;
    }
    m_ready = 0;
    CIGrTextureFile* record = m_file;
    // The record must be in the queue for the attempt below to do anything. Without now, the frame
    // step picks it up there.
    record->m_loadLink.Unlink();
    Tex2dFiles().loadQueue.LinkTail(record);
    if (now)
        Tex2dLoadAttempt(record, true, nullptr);
}

bool CIGrTexture2dData::CompletePendingLoad() {
    if (!m_file || !m_file->InLoadQueue())
        return false;
    const unsigned ready = m_ready;
    Tex2dLoadAttempt(m_file, true, nullptr);
    // True only if this call made the data ready. An archive file that cannot be opened yet gives
    // false and stays queued.
    return !ready && m_ready;
}

void CIGrTexture2dData::AddOwner(CIGrTexture* texture, bool readOnly) {
    // Only modifiable data may have several owners. Readers share a single texture object instead,
    // the one kept in m_readOnlyTexture.
    if (m_ownerCount && !(m_flags & GR_TEXTURE_ENABLE_MODIFICATION))
        AssertFail("!m_ownerCount", __FILE__, __LINE__);
    AddRef();
    ++m_ownerCount;
    if (readOnly) {
        if (m_readOnlyTexture)
            AssertFail("!m_readOnlyTexture", __FILE__, __LINE__);
        m_readOnlyTexture = texture;
    }
}

void CIGrTexture2dData::RemoveOwner(CIGrTexture* texture) {
    // Later file requests hand out this pointer, so it must not outlive the object.
    if (m_readOnlyTexture == texture)
        m_readOnlyTexture = nullptr;
    if (!m_ownerCount) {
        AssertFail("m_ownerCount", __FILE__, __LINE__);
    } else if (!--m_ownerCount) {
        // Queued work nobody can observe any more goes.
        while (CIGrTextureMod* node = m_modTail) {
            CIGrTexture2dData* target = node->m_linkTarget.data;
            if (target != this && !(target->m_modTail == node && !target->m_ownerCount))
                break;
            IGrTextureModFree(node);
        }
    }
    // Comes last, as it may free this object.
    Release();
}

void CIGrTexture2dData::ReleaseBits() {
    // Each broken condition is reported before giving up. Bits may go only if the file can bring
    // them back and no blit or modification will need them in memory.
    bool ok = true;
    if (m_modHead) { AssertFail("!m_modHead", __FILE__, __LINE__); ok = false; }
    if (!(m_flags & DDI_TEXTURE_TRANSFER_DEVICE)) { AssertFail("m_flags & DDI_TEXTURE_TRANSFER_DEVICE", __FILE__, __LINE__); ok = false; }
    if (m_flags & GR_TEXTURE_BLIT_SOURCE) { AssertFail("!(m_flags & GR_TEXTURE_BLIT_SOURCE)", __FILE__, __LINE__); ok = false; }
    if (m_flags & GR_TEXTURE_ENABLE_MODIFICATION) { AssertFail("!(m_flags & GR_TEXTURE_ENABLE_MODIFICATION)", __FILE__, __LINE__); ok = false; }
    if (!m_file) { AssertFail("m_file", __FILE__, __LINE__); ok = false; }
    if (!ok)
        return;
    GrImageFree(m_bits);
    // Format, dimensions and level count stay, so only the pixels have to be read again.
    m_bits = nullptr;
}

IGrTextureData* CIGrTexture2dData::Duplicate(unsigned flags) {
    if (m_flags & DDI_TEXTURE_TRANSFER_DEVICE) {
        AssertFail("!(m_flags & DDI_TEXTURE_TRANSFER_DEVICE)", __FILE__, __LINE__);
        return nullptr;
    }
    // The copy gets no file record, so it could not reload bits it had dropped; device-transfer
    // data is refused above for that reason.
    CIGrTexture2dData* copy = new CIGrTexture2dData(flags);
    copy->AddRef();
    copy->m_valid = m_valid;
    if (m_ready && !m_modHead) {
        IGrTextureCopyData(copy, this);
    } else {
        // The source is still loading or has modifications waiting, so the copy is queued behind
        // them and will see their result.
        IGrTextureModAppend(IGrTextureModCreate(GR_TEXMOD_COPY, copy, this));
        copy->MarkChanged();
    }
    return copy;
}

void CIGrTexture2dData::Finish() {
    // Waits only for a file that is already open. One that could not be opened yet is left to the
    // frame step.
    if (m_file && m_file->m_file && !m_ready)
        Tex2dLoadAttempt(m_file, true, nullptr);
    if (m_modHead)
        RunModifications(true);
}

void CIGrTexture2dData::GetDesc(Coord2u* dims, unsigned* levels, unsigned* flags) {
    if (m_modHead || !m_ready) {
        CompletePendingLoad();
        RunModifications(true);
    }
    // The back end is about to read the current state, so the next whole change has to release the
    // devices again.
    m_changed = 0;
    ReloadIfNeeded();
    // Matches what DdiTextureBlt writes for a texture without bits. Render targets have no bits by
    // design and report their real size.
    if (!m_bits && !IsRenderTarget()) {
        *dims = Coord2u{4, 4};
        *levels = 1;
    } else {
        *dims = m_dims;
        *levels = m_levels;
    }
    *flags = m_flags;
}

unsigned CIGrTexture2dData::GetFormat() {
    // Does not complete a pending load, so until the first bits arrive the answer is DXT1. GetDesc
    // does complete it and belongs before this call.
    ReloadIfNeeded();
    if (!m_bits && !IsRenderTarget())
        return GR_FORMAT_DXT1;
    return m_format;
}

bool CIGrTexture2dData::MakeUnique() {
    // With other owners the caller has to duplicate the data first.
    if (m_ownerCount > 1)
        return false;
    if (m_file) {
        // Modified data must not be shared with later requests of the file.
        if (!m_file->InLoadQueue())
            delete m_file;
        else
            m_file->Unlink();
    }
    return true;
}

bool CIGrTexture2dData::SaveFile(const wchar_t* path) {
    Finish();
    ReloadIfNeeded();
    if (!m_bits)
        return false;
    return GrImageSaveFile(path, m_bits, nullptr, m_format, m_dims, m_levels);
}

// ---------------------------------------------------------------------------
// Creation

CIGrTexture* IGrTextureCreate(void* const* bits, unsigned format, const Coord2u& dims, unsigned levels,
                              unsigned flags) {
    if (!bits) {
        AssertFail("bits", __FILE__, __LINE__);
        return nullptr;
    }
    if (!CheckCreateArgs(format, dims))
        return nullptr;
    if (!levels) {
        AssertFail("levels", __FILE__, __LINE__);
        return nullptr;
    }
    CIGrTexture2dData* data = new CIGrTexture2dData(flags);
    data->AddRef();
    bool rejected = false;
    // The count is passed both as provided and as requested; without the force flag the request is
    // ignored and the chain is completed.
    data->SetBits(const_cast<void**>(bits), format, dims, levels, levels,
                  (flags & GR_TEXTURE_TRANSFER_OWNERSHIP) != 0, &rejected);
    CIGrTexture* texture = new CIGrTexture(data, !(data->m_flags & GR_TEXTURE_ENABLE_MODIFICATION));
    texture->AddRef();
    data->Release();
    return texture;
}

HGrTexture GrTextureCreate(void* const* bits, unsigned format, const Coord2u& dims, unsigned levels,
                           unsigned flags) {
    return Tex2dHandleOf(IGrTextureCreate(bits, format, dims, levels, flags));
}

HGrTexture GrTextureCreateEmpty(unsigned format, const Coord2u& dims, unsigned levels, unsigned flags) {
    if (!CheckCreateArgs(format, dims))
        return nullptr;
    // Without the force flag the count would be silently ignored, so it is refused.
    if (levels && !(flags & GR_TEXTURE_FORCE_MIP_LEVELS)) {
        AssertFail("!levels || (flags & GR_TEXTURE_FORCE_MIP_LEVELS)", __FILE__, __LINE__);
        return nullptr;
    }
    return Tex2dHandleOf(CreateEmpty(format, dims, levels, flags | GR_TEXTURE_ENABLE_MODIFICATION));
}

HGrTexture GrTextureCreateRenderTargetFormat(const Coord2u& dims, unsigned format, bool highPriority) {
    if (!CheckRenderTargetArgs(format, dims))
        return nullptr;
    // The data's constructor adds the no-mipmaps flag to a render target, which with the level
    // count of 0 below gives one level.
    unsigned flags = DDI_TEXTURE_RENDER_TARGET | GR_TEXTURE_FORCE_MIP_LEVELS | GR_TEXTURE_FULL_DETAIL;
    if (highPriority)
        flags |= GR_TEXTURE_HIGH_PRIORITY;
    return Tex2dHandleOf(CreateEmpty(format, dims, 0, flags));
}

HGrTexture GrTextureCreateRenderTarget(const Coord2u& dims, bool withAlpha) {
    return GrTextureCreateRenderTargetFormat(dims, withAlpha ? GR_FORMAT_ARGB_8888 : GR_FORMAT_XRGB_8888, false);
}

void GrTextureSetRenderTargetSize(HGrTexture texture, const Coord2u& dims, unsigned format) {
    CIGrTexture2dData* data = Data2d(texture);
    if (!data)
        return;
    if (!(data->GetFlags() & DDI_TEXTURE_RENDER_TARGET)) {
        AssertFail("data->GetFlags() & DDI_TEXTURE_RENDER_TARGET", __FILE__, __LINE__);
        return;
    }
    if (!CheckRenderTargetArgs(format, dims))
        return;
    data->m_dims = dims;
    data->m_format = format;
    // There are no pixels to replace, so releasing the devices is enough for a new size. The id
    // stays the same, and holders need not look it up again.
    GrIdReleaseDevices(DDI_TYPE_TEXTURE, data->m_id);
}

CIGrTexture* IGrTextureCreateFromFile(const wchar_t* name, unsigned flags) {
    if (flags & GR_TEXTURE_TRANSFER_OWNERSHIP) {
        AssertFail("!(flags & GR_TEXTURE_TRANSFER_OWNERSHIP)", __FILE__, __LINE__);
        return nullptr;
    }
    if (!name || !*name) {
        AssertFail("name", __FILE__, __LINE__);
        return nullptr;
    }
    GrTextureFiles& files = Tex2dFiles();
    // A texture without mipmaps is variant 0 and one with them variant 1, so one file can have two
    // entries with separate data.
    const GrTextureFileLookup key = {name, (flags & GR_TEXTURE_NO_MIPMAPS) ? 0u : 1u};
    CIGrTextureFile* record = files.table.Find(key);
    CIGrTexture2dData* data;
    bool isNew = false;
    if (record) {
        data = record->m_data;
        if ((data->m_flags & DDI_TEXTURE_TRANSFER_DEVICE) &&
            (flags & (GR_TEXTURE_BLIT_SOURCE | GR_TEXTURE_ENABLE_MODIFICATION))) {
            // This request needs the bits in memory. If they were dropped, a reload is queued now,
            // because NeedsReload no longer applies once the flag below is cleared.
            if (data->m_valid && !data->m_bits && data->m_file)
                data->Reload(false);
            data->m_flags &= ~DDI_TEXTURE_TRANSFER_DEVICE;
        }
        data->m_flags |= flags;
        data->AddRef();
    } else {
        data = new CIGrTexture2dData(flags);
        data->AddRef();
        record = new CIGrTextureFile(name, key.variant, data);
        files.table.Add(record);
        // The record joins the queue before the first attempt, which ignores records outside it.
        files.loadQueue.LinkTail(record);
        isNew = true;
    }
    CIGrTexture* texture;
    // A request that modifies gets a texture object of its own; the others share the read-only
    // object while it lives.
    if ((flags & GR_TEXTURE_ENABLE_MODIFICATION) || !data->m_readOnlyTexture)
        texture = new CIGrTexture(data, !(flags & GR_TEXTURE_ENABLE_MODIFICATION));
    else
        texture = data->m_readOnlyTexture;
    texture->AddRef();
    if (isNew) {
        // False means the file was not found. The data keeps its placeholder but loses the record,
        // so the next request for the name tries the file again.
        if (!Tex2dLoadAttempt(record, false, nullptr)) {
            delete record;
        } else if (data->m_file) {
            AssertFail("!m_file", __FILE__, __LINE__);
        } else {
            data->m_file = record;
        }
    }
    data->Release();
    return texture;
}

HGrTexture GrTextureCreateFromFile(const wchar_t* name, unsigned flags) {
    return Tex2dHandleOf(IGrTextureCreateFromFile(name, flags));
}

// ---------------------------------------------------------------------------
// Alpha sampling

unsigned GrTextureSampleAlpha(HGrTexture texture, const Coord2f& point, unsigned level) {
    CIGrTexture2dData* data = Data2d(texture);
    if (!data)
        return 255;
    // Whatever stands between the caller and final pixels is settled first: dropped bits, a
    // pending load, then queued modifications. If there are still no bits, the result is 255,
    // fully opaque.
    data->ReloadIfNeeded();
    if (data->m_modHead || !data->m_ready) {
        data->CompletePendingLoad();
        data->RunModifications(true);
    }
    if (!data->m_bits || !data->m_levels)
        return 255;
    if (level >= data->m_levels)
        level = data->m_levels - 1;
    Coord2u dims = {data->m_dims.x >> level, data->m_dims.y >> level};
    dims.x = dims.x ? dims.x : 1;
    dims.y = dims.y ? dims.y : 1;
    return ImgSampleDxt5Alpha(data->m_bits[level], data->m_format, dims, point);
}

// ---------------------------------------------------------------------------
// Frame and flush steps

void IGrTextureResetModifyCount() {
    IGrTextureModule().modCount = 0;
}

void IGrTextureProcessFrame() {
    GrTextureFiles& files = Tex2dFiles();
    ++files.frame;
    unsigned bytes = 0;
    while (CIGrTextureFile* record = files.loadQueue.Head()) {
        // Records go to the tail when tried, so a head tried too recently ends the scan. A record
        // tried in frame 100 is due again in frame 110. The unsigned difference stays right when
        // the counter wraps.
        if (files.frame - record->m_lastAttempt < GR_TEXTURE_RETRY_FRAMES)
            break;
        record->m_lastAttempt = files.frame;
        // Requeued before the attempt, which takes the record out again once the load is over.
        record->m_loadLink.Unlink();
        files.loadQueue.LinkTail(record);
        Tex2dLoadAttempt(record, false, &bytes);
        // Tested after the attempt, so a file above the limit still gets loaded. With files of 40
        // KiB, two are read and the third waits for the next frame.
        if (bytes >= GR_TEXTURE_FRAME_BYTES)
            break;
    }
    // Runs after the loads, so modifications can use textures that became ready in this frame.
    IGrTextureModProcessFrame();
}

void IGrTextureFlushUpdates() {
    TList<CIGrTexture2dData>& list = IGrTextureModule().dirtyList;
    while (CIGrTexture2dData* data = list.Head()) {
        // Leaving the list also makes the next AddDirtyRect start a new rectangle.
        list.Unlink(data);
        GrIdSendTextureUpdate(data->m_id, data->m_dirty);
    }
}
