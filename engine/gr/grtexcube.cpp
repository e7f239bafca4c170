// Cube textures: six square faces of one format, size and mip chain, for
// environment reflections.
//
// A cube texture shares the texture object, handles and id callbacks with
// the 2-D textures, but its data is simpler: it is never modified, never
// duplicated and keeps its bits after upload.  Files are DDS cube maps only
// and load as 2-D files do, lazily and a little every frame, through a file
// table, a load queue and a frame counter of their own: a request opens the
// file without waiting; the frame step retries each queued record at most
// once every 10 frames and decodes at most 64 KiB of file data per frame;
// the back end's GetDesc completes a load it needs now.  Whatever fails
// (no file, not a cube map, bad dimensions) leaves a transparent 4 x 4
// DXT1 cube and a warning naming the file.
#include "engine/gr/grtex.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/str.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grtexint.h"
#include "engine/gr/img/imgblt.h"
#include "engine/gr/img/imgcalc.h"
#include "engine/gr/img/imgmem.h"
#include "engine/gr/img/imgmip.h"

namespace {

const unsigned CUBE_FACES = 6;
const unsigned CUBE_RETRY_FRAMES = 10;
const unsigned CUBE_FRAME_BYTES = 0x10000;

// The transparent DXT1 block of a face without bits.
const uint8_t s_texCubeClearBlock[8] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The table holds cube records for sharing by name, while the queue holds just those whose load
// has not finished. Each attempt in the frame step moves a record to the tail, so the head is the
// one tried longest ago.
struct GrTextureCubeFiles {
    THashTable<CIGrTextureFile, CIGrTextureFileKey> table;
    TList<CIGrTextureFile> loadQueue{LINK_OFFSET(CIGrTextureFile, m_loadLink)};
    unsigned frame = 0;
    unsigned count = 0;             // live cube data objects
};

// A function-local static is built on first use, so the tables exist even if another file's static
// initialiser asks for a cube texture.
GrTextureCubeFiles& CubeFiles() {
    static GrTextureCubeFiles s_files;
    return s_files;
}

// Clearing the lowest set bit leaves zero only for a power of two: 64 & 63 is 0, but 96 & 95 is
// 64. Zero is ruled out first, since it would pass the bit test.
bool IsPow2(unsigned v) {
    return v && !(v & (v - 1));
}

// Fills levels from present up to wanted in each face. A present of 0 counts as 1, because the
// smaller levels need at least the top one as their source.
void GenerateFaces(void** const* faces, unsigned format, const Coord2u& dims, unsigned present, unsigned wanted) {
    if (present >= wanted)
        return;
    for (unsigned face = 0; face < CUBE_FACES; ++face)
        ImgMipGenerate(faces[face], format, dims, nullptr, present ? present : 1, wanted);
}

// One attempt at loading a record's cube file; false only when the file
// cannot be opened and never will be.
bool LoadAttempt(CIGrTextureFile* record, bool wait, unsigned* byteCounter) {
    // Leaving the queue marks a record as finished, whether it loaded or failed, so a later call
    // does nothing and reports success.
    if (!record->InLoadQueue())
        return true;
    GrTextureCubeFiles& files = CubeFiles();
    CIGrTextureCubeData* data = record->m_cubeData;
    const wchar_t* name = record->m_name;
    if (!record->m_file) {
        record->m_file = FileOpen(name, FILE_OPEN_READ, nullptr);
        if (!record->m_file) {
            // An archive file may still be downloaded: keep trying.
            if (ExtractArchiveFileId(name, nullptr))
                return true;
            record->m_loadLink.Unlink();
            data->SetPlaceholder("Cube texture '%s' file not found", name);
            return false;
        }
        record->m_loadLink.Unlink();
        files.loadQueue.LinkTail(record);
    }
    // With wait set the test is skipped and the read lock below is taken at once. Without it, a
    // file still being read stays open and queued for a later frame.
    if (!wait && !FileIsLoaded(record->m_file))
        return true;

    unsigned bytes = 0;
    const void* fileData = FileReadLock(record->m_file, &bytes);
    // Creation and GetDesc pass null here, so their loads are not charged to the frame's byte
    // budget.
    if (byteCounter)
        *byteCounter += bytes;
    void*** bits = nullptr;
    unsigned format = GR_FORMATS, levels = 0;
    Coord2u dims = {0, 0};
    const bool decoded = fileData && GrImageDecodeCube(bytes, fileData, &bits, &format, &dims, &levels);
    if (fileData)
        FileReadRelease(record->m_file, fileData);
    // The file is closed and the record leaves the queue before the result is judged, so a bad
    // file is not tried again. The record itself lives on, which keeps name usable in the messages
    // below.
    HandleClose(record->m_file);
    record->m_file = nullptr;
    record->m_loadLink.Unlink();

    // Faces must be square: the device's cube texture has one edge, and a
    // taller face would be written past it.
    if (!decoded || !bits || dims.x != dims.y) {
        GrImageFree(bits);
        data->SetPlaceholder("Cube texture '%s' format unrecognized", name);
        return true;
    }
    // The returned text doubles as the warning's format string, with the file name filling its %s.
    if (const char* error = CIGrTextureCubeData::CheckDimsError(dims)) {
        GrImageFree(bits);
        data->SetPlaceholder(error, name);
        return true;
    }
    // A block whose chain differs from the texture's is copied rather than
    // adopted; either way the decoded block is the texture's to free.
    bool rejected = false;
    // The requested level count is 0, which leaves the chain length to CalcLevels, the dimensions
    // and the flags. Since transfer is true, SetFaces takes over bits in every case and rejected
    // needs no handling here.
    data->SetFaces(bits, format, dims, levels, 0, true, &rejected);
    return true;
}

// Cube and 2-D textures share one id type, so the data's own type must be checked before the
// downcast. An unknown id gives null quietly; an id of another texture type also asserts.
CIGrTextureCubeData* LookupCube(unsigned id) {
    IGrTextureData* data = static_cast<IGrTextureData*>(GrIdLookup(DDI_TYPE_TEXTURE, id));
    if (!data)
        return nullptr;
    if (data->GetType() != DDI_TEXTURE_CUBE) {
        AssertFail("data.GetType() == DDI_TEXTURE_CUBE", __FILE__, __LINE__);
        return nullptr;
    }
    return static_cast<CIGrTextureCubeData*>(data);
}

// Uses up the reference the caller took on the texture. The handle is created before that
// reference is dropped, so the texture cannot die in between.
HGrTextureCube HandleOf(CIGrTexture* texture) {
    if (!texture)
        return nullptr;
    HGrTextureCube handle = reinterpret_cast<HGrTextureCube>(IGrTextureCreateHandle(texture));
    texture->Release();
    return handle;
}

} // namespace

unsigned IGrTextureCubeCount() {
    return CubeFiles().count;
}

// ---------------------------------------------------------------------------
// The data object

CIGrTextureCubeData::CIGrTextureCubeData(unsigned flags)
    : m_bits(nullptr),
      m_dims{0, 0},
      m_file(nullptr),
      m_flags(flags),
      m_format(GR_FORMATS),
      m_levels(0),
      m_ownerCount(0),
      m_readOnlyTexture(nullptr),
      m_ready(0),
      m_changed(0),
      m_valid(1) {
    // Ownership transfer concerns a single SetFaces call, which gets it as an argument, so it is
    // not kept as a lasting property.
    m_flags &= ~GR_TEXTURE_TRANSFER_OWNERSHIP;
    // The order matters: a render target or cursor first gains NO_MIPMAPS, and that in turn brings
    // FULL_DETAIL in the next test.
    if (m_flags & (DDI_TEXTURE_RENDER_TARGET | GR_TEXTURE_CURSOR))
        m_flags |= GR_TEXTURE_NO_MIPMAPS;
    if (m_flags & GR_TEXTURE_NO_MIPMAPS)
        m_flags |= GR_TEXTURE_FULL_DETAIL;
    ++CubeFiles().count;
}

CIGrTextureCubeData::~CIGrTextureCubeData() {
    GrImageFree(m_bits);
    m_bits = nullptr;
    // The data owns its file record once GrTextureCubeCreateFromFile has stored it here.
    delete m_file;
    GrTextureCubeFiles& files = CubeFiles();
    if (!files.count)
        AssertFail("s_textureCubeCount", __FILE__, __LINE__);
    else
        --files.count;
}

// Returns null when the size is acceptable, otherwise a message with a %s for the file name. 2 x 2
// is too small and 96 x 96 is not a power of two. An 8 x 4 size passes, so callers test for
// squareness themselves.
const char* CIGrTextureCubeData::CheckDimsError(const Coord2u& dims) {
    if (dims.x < 4 || dims.y < 4)
        return "Cube texture '%s' dimensions too small";
    if (!IsPow2(dims.x) || !IsPow2(dims.y))
        return "Cube texture '%s' dimensions not a power of two";
    return nullptr;
}

// Sets the contents once; a second call asserts and leaves the first faces in place. With transfer
// set, bits belong to this object from the call on, whatever the outcome, and the caller must not
// free or use them again.
void CIGrTextureCubeData::SetFaces(void** const* bits, unsigned format, const Coord2u& dims,
                                   unsigned levelsProvided, unsigned levelsRequested, bool transfer,
                                   bool* rejected) {
    *rejected = false;
    if (m_bits) {
        AssertFail("!m_bits", __FILE__, __LINE__);
        if (transfer)
            GrImageFree(const_cast<void***>(bits));
        return;
    }
    const unsigned levels = CIGrTexture2dData::CalcLevels(dims, levelsRequested, m_flags);
    // A block is adopted only if it is laid out as a cube with exactly this many levels, since
    // later code indexes it by face and level up to m_levels.
    const bool adopted = transfer && bits && ImgMemValidateCube(bits, format, dims, levels);
    m_format = format;
    m_dims = dims;
    m_levels = levels;
    if (adopted) {
        m_bits = const_cast<void***>(bits);
        GenerateFaces(m_bits, format, dims, levelsProvided, levels);
    } else if (bits && !IsRenderTarget()) {
        m_bits = ImgMemAllocCube(format, dims, levels);
        // Copies only levels that both chains have, then builds the rest. With 1 level provided
        // and 7 wanted, level 0 is copied and levels 1 to 6 are generated; with 7 provided and 1
        // wanted, just level 0 is copied.
        const unsigned copy = levelsProvided < levels ? levelsProvided : levels;
        for (unsigned face = 0; m_bits && face < CUBE_FACES; ++face)
            for (unsigned i = 0; i < copy; ++i)
                MemCopy(m_bits[face][i], bits[face][i], ImgCalcFormatLevelSize(format, dims, i));
        // If the allocation failed, m_bits stays null and the readers below answer with the
        // transparent 4 x 4 face instead.
        if (m_bits)
            GenerateFaces(m_bits, format, dims, copy, levels);
    }
    if (transfer && bits && !adopted) {
        *rejected = true;
        GrImageFree(const_cast<void***>(bits));
    }
    m_ready = 1;
    MarkChanged();
}

void CIGrTextureCubeData::MarkChanged() {
    m_changed = 1;
    GrIdReleaseDevices(DDI_TYPE_TEXTURE, m_id);
}

void CIGrTextureCubeData::SetPlaceholder(const char* message, const wchar_t* name) {
    IGrTextureLogFileMessage(message, name);
    m_valid = 0;
    GrImageFree(m_bits);
    m_bits = nullptr;
    m_format = GR_FORMAT_DXT1;
    m_dims = Coord2u{4, 4};
    // A full chain for an edge of 4 is 4, 2 and 1, hence 3 levels.
    m_levels = (m_flags & GR_TEXTURE_NO_MIPMAPS) ? 1 : 3;
    if (!IsRenderTarget()) {
        m_bits = ImgMemAllocCube(GR_FORMAT_DXT1, m_dims, m_levels);
        if (m_bits) {
            // A 4 x 4 DXT1 level is a single 8-byte block, so one copy fills level 0 of a face.
            for (unsigned face = 0; face < CUBE_FACES; ++face)
                MemCopy(m_bits[face][0], s_texCubeClearBlock, sizeof(s_texCubeClearBlock));
            GenerateFaces(m_bits, GR_FORMAT_DXT1, m_dims, 1, m_levels);
        }
    }
    m_ready = 1;
    MarkChanged();
}

// Each owner holds one reference as well as one count. The read-only texture is remembered without
// a further reference, so that a later request for the same file can find and share it;
// RemoveOwner clears the pointer.
void CIGrTextureCubeData::AddOwner(CIGrTexture* texture, bool readOnly) {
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

void CIGrTextureCubeData::RemoveOwner(CIGrTexture* texture) {
    if (m_readOnlyTexture == texture)
        m_readOnlyTexture = nullptr;
    if (!m_ownerCount)
        AssertFail("m_ownerCount", __FILE__, __LINE__);
    else
        --m_ownerCount;
    // Release comes last because it may destroy this object.
    Release();
}

IGrTextureData* CIGrTextureCubeData::Duplicate(unsigned) {
    AssertFail("!\"Cube textures are never duplicated\"", __FILE__, __LINE__);
    return nullptr;
}

void CIGrTextureCubeData::GetDesc(Coord2u* dims, unsigned* levels, unsigned* flags) {
    if (!m_ready && m_file && m_file->m_file)
        LoadAttempt(m_file, true, nullptr);
    // Cleared after the load, since a load that completes sets the flag again through MarkChanged.
    m_changed = 0;
    if (!m_bits && !IsRenderTarget()) {
        *dims = Coord2u{4, 4};
        *levels = 1;
    } else {
        *dims = m_dims;
        *levels = m_levels;
    }
    *flags = m_flags;
}

// Does not start a load itself, so it answers DXT1 for as long as no bits have arrived.
unsigned CIGrTextureCubeData::GetFormat() {
    if (!m_bits && !IsRenderTarget())
        return GR_FORMAT_DXT1;
    return m_format;
}

// ---------------------------------------------------------------------------
// Creation

HGrTextureCube GrTextureCubeCreate(void** const* faces, unsigned format, const Coord2u& dims, unsigned levels,
                                   unsigned flags) {
    const char* failed = nullptr;
    if (!faces)
        failed = "bits";
    else if (!(format < GR_FORMATS))
        failed = "format < GR_FORMATS";
    else if (ImgFmtClassify(format) & IMG_FMT_PALETTED)
        failed = "!(ImgFmtClassify(format) & IMG_FMT_PALETTED)";
    else if (CIGrTextureCubeData::CheckDimsError(dims))
        failed = "!CIGrTextureCubeData::CheckDimsError(dims)";
    else if (dims.x != dims.y)
        failed = "dims.x == dims.y";
    else if (!levels)
        failed = "levels";
    else if (flags & GR_TEXTURE_ENABLE_MODIFICATION)
        failed = "!(flags & GR_TEXTURE_ENABLE_MODIFICATION)";
    // Nothing has been taken over at this point, so the caller still owns faces even if it asked
    // for a transfer.
    if (failed) {
        AssertFail(failed, __FILE__, __LINE__);
        return nullptr;
    }
    CIGrTextureCubeData* data = new CIGrTextureCubeData(flags);
    // This reference keeps the data alive until the texture is attached, and is dropped below.
    data->AddRef();
    bool rejected = false;
    data->SetFaces(faces, format, dims, levels, levels, (flags & GR_TEXTURE_TRANSFER_OWNERSHIP) != 0, &rejected);
    CIGrTexture* texture = new CIGrTexture(data, true);
    texture->AddRef();
    data->Release();
    return HandleOf(texture);
}

HGrTextureCube GrTextureCubeCreateFromFile(const wchar_t* name, unsigned flags) {
    const char* failed = nullptr;
    if (!name || !*name)
        failed = "filename";
    else if (flags & GR_TEXTURE_CURSOR)
        failed = "!(flags & GR_TEXTURE_CURSOR)";
    else if (flags & GR_TEXTURE_TRANSFER_OWNERSHIP)
        failed = "!(flags & GR_TEXTURE_TRANSFER_OWNERSHIP)";
    else if (flags & GR_TEXTURE_ENABLE_MODIFICATION)
        failed = "!(flags & GR_TEXTURE_ENABLE_MODIFICATION)";
    if (failed) {
        AssertFail(failed, __FILE__, __LINE__);
        return nullptr;
    }
    GrTextureCubeFiles& files = CubeFiles();
    // The variant separates requests with and without mipmaps, so one file can have two records,
    // each with its own chain length.
    const GrTextureFileLookup key = {name, (flags & GR_TEXTURE_NO_MIPMAPS) ? 0u : 1u};
    CIGrTextureFile* record = files.table.Find(key);
    CIGrTextureCubeData* data;
    bool isNew = false;
    if (record) {
        data = record->m_cubeData;
        data->m_flags |= flags;
        data->AddRef();
    } else {
        data = new CIGrTextureCubeData(flags);
        data->AddRef();
        record = new CIGrTextureFile(name, key.variant, data, files.frame);
        files.table.Add(record);
        // The record must be queued before LoadAttempt runs, because that returns at once for a
        // record outside the queue.
        files.loadQueue.LinkTail(record);
        isNew = true;
    }
    // Repeated requests for one file share a single texture while it lives. The pointer is null
    // for new data, or when the data has outlived its texture.
    CIGrTexture* texture = data->m_readOnlyTexture;
    if (!texture)
        texture = new CIGrTexture(data, true);
    texture->AddRef();
    if (isNew) {
        // False means the file can never be opened: the data already has its placeholder and needs
        // no record. In the other cases the data takes ownership, which also lets GetDesc finish
        // the load.
        if (!LoadAttempt(record, false, nullptr)) {
            delete record;
        } else if (data->m_file) {
            AssertFail("!m_file", __FILE__, __LINE__);
        } else {
            data->m_file = record;
        }
    }
    // Balances the AddRef made in either branch above.
    data->Release();
    return HandleOf(texture);
}

// ---------------------------------------------------------------------------
// Frame step and back-end callback

void IGrTextureCubeProcessFrame() {
    GrTextureCubeFiles& files = CubeFiles();
    ++files.frame;
    unsigned bytes = 0;
    while (CIGrTextureFile* record = files.loadQueue.Head()) {
        // The queue runs from oldest attempt to newest, so the first record that is too recent
        // ends the search. Unsigned subtraction keeps the age right when the counter wraps: frame
        // 3 less 0xFFFFFFFE is 5. A record just tried has age 0, which also ends the loop after
        // one pass.
        if (files.frame - record->m_lastAttempt < CUBE_RETRY_FRAMES)
            break;
        record->m_lastAttempt = files.frame;
        record->m_loadLink.Unlink();
        files.loadQueue.LinkTail(record);
        LoadAttempt(record, false, &bytes);
        // The budget is checked after each record, so the last file may overshoot it: two files of
        // 40 KiB both load, and the loop stops at 80 KiB.
        if (bytes >= CUBE_FRAME_BYTES)
            break;
    }
}

void DdiTextureCubeBlt(unsigned id, unsigned face, void* destBits, unsigned destFormat, unsigned destPitch,
                       unsigned level) {
    CIGrTextureCubeData* data = LookupCube(id);
    if (!data)
        return;
    if (data->IsRenderTarget()) {
        AssertFail("!(m_flags & DDI_TEXTURE_RENDER_TARGET)", __FILE__, __LINE__);
        return;
    }
    if (face >= CUBE_FACES) {
        AssertFail("face < 6", __FILE__, __LINE__);
        return;
    }
    void* dest[1] = {destBits};
    unsigned pitch[1] = {destPitch};
    if (data->m_bits && level >= data->m_levels)
        AssertFail("level < m_levels", __FILE__, __LINE__);
    // A missing level, or one beyond the chain, falls through to the transparent block, so the
    // destination is still written.
    if (data->m_bits && level < data->m_levels && data->m_bits[face][level]) {
        // Each level halves the edge, with a floor of 1: an edge of 64 is 8 at level 3, while an
        // edge of 4 would shift to 0 there and is raised to 1.
        Coord2u dims = {data->m_dims.x >> level, data->m_dims.y >> level};
        dims.x = dims.x ? dims.x : 1;
        dims.y = dims.y ? dims.y : 1;
        const void* source[1] = {data->m_bits[face][level]};
        ImgBltLevels(dest, nullptr, destFormat, pitch, source, nullptr, data->m_format, nullptr, dims, 1, 0,
                     nullptr);
        return;
    }
    // Gives edges 4, 2, 1 and then 1 for every further level. DXT1 stores whole 4 x 4 blocks, so
    // the same 8 bytes serve each of these sizes.
    const unsigned side = level < 2 ? 4u >> level : 1u;
    const Coord2u dims = {side, side};
    const void* source[1] = {s_texCubeClearBlock};
    ImgBltLevels(dest, nullptr, destFormat, pitch, source, nullptr, GR_FORMAT_DXT1, nullptr, dims, 1, 0, nullptr);
}
