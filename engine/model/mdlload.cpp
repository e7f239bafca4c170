// Model file loading and the model data cache, and the parsers of the
// expanded chunks.
//
// A model file is a chunk container, addressed by an archive pseudo-path or,
// for tools and tests, by a disk path.  The archive keeps several streams
// under one file id: the stored form the maker ships (stream 0), the
// expanded working form every loader reads (stream 2) and the collision
// file the map code reads (stream 11).  The loader only ever parses the
// expanded form; when an archive file has only its stored form, or its
// expanded skeleton fails its checks, the stored form is expanded again
// (MdlBloat writes streams 2 and 11) and stream 2 is opened afresh, so the
// new bytes are the ones parsed.
//
// What a file yields is two records: the geometry (what is drawn) and the
// skeleton (how it moves, how large it is, how far it is seen).  Both are
// cached by kind and file name, the name compared without ASCII letter case,
// so every model of one file shares one copy.  A record is created empty
// by the first load that asks for it and parsed in the same call; a parse
// that fails leaves it cached and empty (a skeleton without sequences is
// invalid), and later loads find it without reading the file again until
// the record is destroyed.
//
// Models hold instances of the records.  When the last instance goes the
// record waits on s_unused, oldest first, for MODEL_UNUSED_EXPIRY_MS: a
// model of the same file made meanwhile takes it back without a reload, and
// ModelDataPurge destroys those whose time has passed.  When the last model
// of all is destroyed and unused data is not kept (ModelSetKeepUnused), the
// whole of s_unused goes at once.
//
// Model files arrive by download: their names are data.  The names an
// archive model lists (textures, sounds, spawned models, material files,
// lineage) must be archive pseudo-paths; any other name is logged and
// dropped, so a downloaded file cannot make the client open a disk file.
// Disk models (tools, tests) name files relative to their own folder.
//
// Everything here belongs to the thread that steps the game's event
// context; nothing is locked.
//
// Parsing: chunk 4000 into a ModelGeometry, chunk 4001 into a
// ModelSkeleton, and the name-list chunks beside them.
//
// A model file arrives by download, so nothing in it is trusted: every
// block is measured against the bytes left before it is read (counts times
// sizes in 64 bits), every index that later code follows (materials,
// vertices, groups, lights, sequences, name lists, bones) is checked here,
// and a file that breaks a rule is refused with the load code of the block
// where the rule broke.  The parsed arrays are copies in the records' own
// heap blocks; the file data is released by the loader after the parse.
#include <math.h>
#include <string.h>
#include <algorithm>
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grmat.h"
#include "engine/model/intern.h"
#include "engine/model/mdlmtl.h"
#include "engine/model/mdlfvf.h"
#include "engine/model/mdlload.h"
#include "engine/model/mdlbuild.h"
#include "engine/model/mdltex.h"
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/ospath.h"
#include "base/rtl/path.h"
#include "base/rtl/rtltime.h"
#include "base/rtl/str.h"
#include "base/services/riff.h"
#include "engine/model/mdldecomp.h"

// Frees the parsed arrays through m_blocks, where MdlDataAlloc noted them, so pointers into those
// arrays need no freeing of their own. m_auxData is not in that list and is freed separately. The
// destructors of ModelGeometry and ModelSkeleton run before this one and can still read the
// blocks.
ModelFileData::~ModelFileData() {
    for (unsigned i = 0; i < m_blocks.Count(); ++i)
        FREE(m_blocks[i]);
    m_blocks.Clear();
    FREE(m_auxData);
}

// Allocates a zero-filled array that the record owns until FreeBlocks or its destructor. Null
// means either an empty request or a failure, so callers test the count as well when zero is
// allowed.
void* MdlDataAlloc(ModelFileData* rec, uint64_t count, uint64_t size) {
    if (!count || !size)
        return nullptr;
    // The division keeps the test free of overflow: count * size could wrap in 64 bits, while
    // count > MAX_ALLOC / size cannot. The product computed below is therefore at most MAX_ALLOC.
    if (count > (uint64_t)MAX_ALLOC / size)
        return nullptr;
    void* block = MemTryAlloc((size_t)(count * size), MEM_FLAG_ZERO);
    if (block)
        rec->m_blocks.Add(block);
    return block;
}

// Empties the record without destroying it: the cache fields and m_auxData stay. Every pointer
// into the blocks dangles afterwards, so the two ClearArrays functions reset those pointers right
// after the call.
static void FreeBlocks(ModelFileData* rec) {
    for (unsigned i = 0; i < rec->m_blocks.Count(); ++i)
        FREE(rec->m_blocks[i]);
    rec->m_blocks.Clear();
}

// The clear below leaves m_blocks empty, so the base destructor that follows finds no blocks left
// and frees just m_auxData.
ModelGeometry::~ModelGeometry() {
    MdlMtlsDestroyGeometry(this);
    ModelGeometryClearArrays(this);
}

// Returns a geometry to its empty state while it keeps its name, kind and instance count, so the
// cached record stays usable. A field added to the parsed part must be reset here too, or it
// survives a failed parse with a pointer into freed memory.
void ModelGeometryClearArrays(ModelGeometry* geom) {
    // This runs first, while the arrays and counts are still in place.
    ModelBuildReleaseGeometry(geom);
    // The collision geosets are handles that live outside the blocks, so they are closed before
    // FreeBlocks takes away the array that holds them. ModelGeometryParse sets m_collisionCount
    // before it reads the meshes, so after a parse that broke off the later entries are zeroed and
    // hold null handles.
    for (unsigned i = 0; i < geom->m_collisionCount; ++i)
        HandleCloseSafe(geom->m_collisions[i].geoset);
    FreeBlocks(geom);
    geom->m_geometryFlags = 0;
    geom->m_skelSignature = geom->m_visSignature = geom->m_classFlags = geom->m_sectionFlags = 0;
    geom->m_lodError[0] = geom->m_lodError[1] = 0;
    geom->m_groupCount = 0;
    geom->m_texFileCount = geom->m_mtlFileCount = 0;
    geom->m_texFiles = geom->m_mtlFiles = nullptr;
    geom->m_lightCount = geom->m_lightAnimCount = 0;
    geom->m_lights = nullptr;
    geom->m_lightAnims = nullptr;
    geom->m_layeredMtls = MdlLayeredMtls{};
    geom->m_binaryMtls = MdlBinaryMtls{};
    geom->m_cloths = MdlCloths{};
    geom->m_lightningCount = geom->m_lightningSourceCount = geom->m_lightningEndCount = 0;
    geom->m_lightnings = nullptr;
    geom->m_lightningSources = nullptr;
    geom->m_lightningEnds = nullptr;
    geom->m_geosetCount = geom->m_collisionCount = geom->m_streakCount = geom->m_streakEmitterCount = 0;
    geom->m_geosets = nullptr;
    geom->m_collisions = nullptr;
    geom->m_streaks = nullptr;
    geom->m_streakEmitters = nullptr;
    geom->m_visActionCount = 0;
    geom->m_visActions = nullptr;
    geom->m_sClouds = MdlParticles{};
}

// Frees and resets the parsed part of a skeleton. The lineage array is one of the blocks, so the
// references held through it must be released before this call; ModelSkeletonClear does so with
// ReleaseSkeletonLinks.
void ModelSkeletonClearArrays(ModelSkeleton* skel) {
    FreeBlocks(skel);
    // Everything parsed lives in the blocks just freed: reset the parsed
    // fields to those of a fresh record (the cache fields stay).
    skel->m_skeletonFlags = 0;
    // These defaults stand until SetCylinders replaces them. With them the draw-distance rule in
    // ModelSkeletonParse sees a size of 72 (2 * 36 against 72), and ApplyImpostorRule sees a
    // height of 72 - 0.
    for (auto& c : skel->boundingCylinders) {
        c[0] = 36.0f;
        c[1] = 72.0f;
        c[2] = 0.0f;
    }
    skel->m_drawDistance = 0;
    skel->m_skelSignature = skel->m_visSignature = skel->m_classFlags = skel->m_sectionFlags = 0;
    skel->m_fileKey = 0;
    skel->m_fileScale = 0;
    skel->m_soundFileCount = skel->m_spawnFileCount = skel->m_lineageCount = 0;
    skel->m_soundFiles = skel->m_spawnFiles = skel->m_lineageNames = nullptr;
    skel->m_lineage = nullptr;
    skel->m_parent = nullptr;
    skel->m_attachmentCount = skel->m_boneCount = skel->m_visTrackCount = skel->m_eventCount = 0;
    skel->m_attachments = nullptr;
    skel->m_boneWord = 0;
    skel->m_bones = nullptr;
    skel->m_visTracks = nullptr;
    skel->m_eventTimes = nullptr;
    skel->m_eventKinds = nullptr;
    skel->m_sequenceCount = skel->m_deformerCount = skel->m_soundEventCount = skel->m_keyedSoundCount = 0;
    skel->m_sequences = nullptr;
    skel->m_deformers = nullptr;
    skel->m_soundEventSequences = nullptr;
    skel->m_soundEvents = nullptr;
    skel->m_keyedSounds = nullptr;
    skel->m_texAnimCount = 0;
    skel->m_texAnimWord = 0;
    skel->m_texAnims = nullptr;
    skel->m_colorTracks = skel->m_color2Tracks = skel->m_floatTracks = skel->m_byteTracks = skel->m_vec4Tracks =
        MdlTracks{};
    skel->m_spawnCount = 0;
    skel->m_spawnTimes = nullptr;
    skel->m_spawnKinds = nullptr;
    skel->m_spawnIndexes = nullptr;
}

// ---- material conversions ----
uint32_t MdlConvertLayerFlags(uint32_t stored) {
    // Bits with no row here are dropped. Later checks use the converted values: stored 0x10
    // becomes 0x200000, which TexIndexValid tests, and stored 0x40 becomes 0x800, which
    // ParseLayeredMtls tests for projected layers.
    static const struct {
        uint32_t from, to;
    } map[] = {
        {0x1, 0x1},          {0x2, 0x2},         {0x4, 0x8},       {0x8, 0x20},       {0x800, 0x10},
        {0x1000, 0x40},      {0x20, 0x40000},    {0x40, 0x800},    {0x80, 0x80},      {0x100, 0x100},
        {0x200, 0x200},      {0x400, 0x400},     {0x2000, 0x4000}, {0x4000, 0x8000},  {0x10, 0x200000},
        {0x8000, 0x20000},   {0x10000, 0x80000},
    };
    uint32_t flags = 0;
    for (auto& m : map)
        if (stored & m.from)
            flags |= m.to;
    // A pair set whole cancels itself.
    static const uint32_t pairs[] = {0x1 | 0x2, 0x8 | 0x20, 0x10 | 0x40};
    // The pairs are tested on converted bits and before the source/destination test, because a
    // cancelled pair can leave a blend half finished. Stored 0xD converts to 0x1 | 0x8 | 0x20; the
    // pair 0x28 cancels, 0x1 stays without a destination, and the test below clears it, giving 0.
    // Stored 0x9 converts to 0x21 and passes whole.
    for (uint32_t pair : pairs)
        if ((flags & pair) == pair)
            flags &= ~pair;
    // The blend bits only mean something as a source and a destination part.
    if (!((flags & 0x3) && (flags & 0x78)))
        flags &= ~0x7Bu;
    return flags;
}

// Table lookup for a layer's stored operation code; a code past the end of the table gives 0 and
// does not refuse the file.
uint8_t MdlConvertStageOp(uint8_t code) {
    static const uint8_t ops[] = {0, 3, 4, 5, 7, 8, 13, 14, 1, 2, 9, 10, 6};
    return code < sizeof ops ? ops[code] : 0;
}

// Table lookup for a material's stored sort code, with 0 for codes past the table. The result is
// not final for materials used by particle clouds: ParseParticles turns 0 and 11 into 15.
uint8_t MdlConvertSortCode(uint8_t code) {
    static const uint8_t sorts[] = {0, 1, 2, 3, 4, 5, 5, 5, 11, 11, 15};
    return code < sizeof sorts ? sorts[code] : 0;
}

// Bits 0x2 and 0x4 are read together as one choice, so the test for both must come first; each
// combination yields a single output bit. For example, f = 0xF gives 0x80 | 0x40000 | 0x40 =
// 0x400C0.
static uint32_t ConvertMtlFlags(uint8_t f) {
    uint32_t flags = 0;
    if (f & 0x1)
        flags |= 0x80;
    if ((f & 0x6) == 0x6)
        flags |= 0x40000;
    else if (f & 0x2)
        flags |= 0x20000;
    else if (f & 0x4)
        flags |= 0x80000;
    if (f & 0x8)
        flags |= 0x40;
    return flags;
}

// Fills the part of flags2 that comes from the file, so f = 0x32 gives 0xE. Other code adds to the
// same word later: ParseLayeredMtls sets 0x1 for certain blends, and ParseParticles sets 0x8 for
// cloud materials.
static uint32_t ConvertMtlFlags2(uint8_t f) {
    uint32_t flags = 0;
    if (f & 0x2)
        flags |= 0x2;
    if (f & 0x10)
        flags |= 0x4;
    if (f & 0x20)
        flags |= 0x8;
    return flags;
}

// ---- name lists ----
bool ModelReadNameList(ModelFileData* rec, HRiff riff, unsigned id, bool isArchive, unsigned* count,
                       wchar_t*** names) {
    *count = 0;
    *names = nullptr;
    // A missing chunk counts as an empty list and succeeds. False is returned just when the chunk
    // exists but cannot be read as a list; count is then still 0, so later index checks against it
    // refuse any reference.
    unsigned bytes = 0;
    const void* data = RiffChunkLockRead(riff, id, &bytes);
    if (!data)
        return true;
    unsigned n = 0;
    wchar_t** list = nullptr;
    bool ok = MdlNameListRead(data, bytes, &n, &list);
    RiffChunkUnlockRead(riff, id);
    if (!ok)
        return false;
    // The list becomes one of the record's blocks, so the names live as long as the parsed data
    // and are freed with it.
    if (list)
        rec->m_blocks.Add(list);
    // A downloaded model names only files of the archive: a disk path in
    // its lists could open any local file.  Such names are left empty.
    for (unsigned i = 0; isArchive && i < n; ++i)
        if (list[i][0] && !ExtractArchiveFileId(list[i], nullptr)) {
            // The entry keeps its place in the list and loses just its text. Indices in the
            // geometry and skeleton chunks count positions, so removing an entry would shift every
            // later name.
            wchar_t* printable = FileNameFromPath(rec->m_name);
            LogMsgW(LOG_SEVERITY_WARNING, L"Model: name %u of list %u of '%s' is not an archive file; skipped", i,
                    id, printable ? printable : L"");
            FREE(printable);
            list[i][0] = 0;
        }
    *count = n;
    *names = list;
    return true;
}

// ---- geometry ----
namespace {

template <class T>
T* Alloc(ModelFileData* rec, uint64_t count) {
    // No constructor runs: the array is zeroed memory cast to T. T must therefore be a plain type
    // for which all zero bits are a valid empty value.
    return (T*)MdlDataAlloc(rec, count, sizeof(T));
}

// Reads count records of on-disk size recordBytes into a new array; null
// and the reader failed when they do not fit or memory is short.
template <class T>
T* ReadRecords(ModelFileData* rec, MdlReader& in, uint64_t count) {
    // The on-disk size of a record, MdlRecordBytes, is what gets measured, and it may differ from
    // sizeof(T). Checking the bytes first keeps a large count in a short file from causing a large
    // allocation. A zero count returns null without failing the reader, so callers that need
    // records test for null.
    if (!count || !in.Need(count, MdlRecordBytes<T>()))
        return nullptr;
    T* out = Alloc<T>(rec, count);
    if (!out) {
        in.Fail();
        return nullptr;
    }
    for (uint64_t i = 0; i < count; ++i)
        MdlRecordRead(in, &out[i]);
    return out;
}

// Like ReadRecords, but for plain numbers whose size in the file equals sizeof(T); get reads one
// of them. Null for a zero count is not a failure.
template <class T>
T* ReadArray(ModelFileData* rec, MdlReader& in, uint64_t count, T (*get)(MdlReader&)) {
    if (!count || !in.Need(count, sizeof(T)))
        return nullptr;
    T* out = Alloc<T>(rec, count);
    if (!out) {
        in.Fail();
        return nullptr;
    }
    for (uint64_t i = 0; i < count; ++i)
        out[i] = get(in);
    return out;
}

// Small free functions, because ReadArray takes a plain function pointer and a member function of
// MdlReader does not convert to one.
uint32_t GetU32(MdlReader& in) { return in.U32(); }
int32_t GetI32(MdlReader& in) { return (int32_t)in.U32(); }
uint16_t GetU16(MdlReader& in) { return in.U16(); }
float GetF32(MdlReader& in) { return in.F32(); }

// Reads count triples of floats, 12 bytes each. It follows the same convention as ReadArray: null
// for a zero count, and null with the reader failed when bytes or memory run short.
float (*ReadVectors(ModelFileData* rec, MdlReader& in, uint64_t count))[3] {
    if (!count || !in.Need(count, 12))
        return nullptr;
    float(*out)[3] = (float(*)[3])MdlDataAlloc(rec, count, 12);
    if (!out) {
        in.Fail();
        return nullptr;
    }
    for (uint64_t i = 0; i < count; ++i)
        for (int k = 0; k < 3; ++k)
            out[i][k] = in.F32();
    return out;
}

// Float seconds of a light animation's keys -> model-clock units.
int32_t SecondsToClock(float seconds) {
    // There are 100000 clock units to a second, so 1.5 seconds becomes 150000. Converting a float
    // outside the int32 range is undefined in C++, so both ends are clamped: 30000 seconds would
    // be 3000000000 units and becomes INT32_MAX.
    float units = seconds * 100000.0f;
    // Written as a negated comparison so that NaN lands here as well; units != units then tells
    // NaN, which becomes 0, from a value that is too low.
    if (!(units > -2147483648.0f))
        return units != units ? 0 : INT32_MIN;
    if (units >= 2147483648.0f)
        return INT32_MAX;
    return (int32_t)units;
}

// Light-animation key arrays: count float times, then count values.
bool ReadClockTimes(ModelFileData* rec, MdlReader& in, uint32_t count, int32_t** times) {
    *times = nullptr;
    // No keys is a valid state, left as a null array with success. Callers look at the count
    // before the pointer.
    if (!count)
        return true;
    if (!in.Need(count, 4))
        return false;
    *times = Alloc<int32_t>(rec, count);
    if (!*times)
        return false;
    for (uint32_t i = 0; i < count; ++i)
        (*times)[i] = SecondsToClock(in.F32());
    return in.Ok();
}

// Keeps m_groupCount at one more than the highest transform index seen: index 6 raises a count of
// 4 to 7. Index -1 stands for the root, which sets a flag and needs at least one group. Callers
// must refuse values below -1 and above the transform limit first, since -2 would turn into a huge
// unsigned count here.
void RaiseGroupCount(ModelGeometry* geom, int32_t transformIndex) {
    if (transformIndex == -1) {
        geom->m_geometryFlags |= MODEL_GEOMETRY_FLAG_ROOT_TRANSFORM;
        if (!geom->m_groupCount)
            geom->m_groupCount = 1;
    } else if ((unsigned)transformIndex + 1 > geom->m_groupCount) {
        geom->m_groupCount = (unsigned)transformIndex + 1;
    }
}

// Texture index byte: bits 0-6 name an entry of the texture file list
// unless the layer takes its texture from elsewhere (flag 0x200000).
bool TexIndexValid(const ModelGeometry* geom, uint8_t texIndex, uint32_t layerFlags) {
    // The mask drops bit 7 before the comparison: texIndex 0x85 names entry 5 and needs at least
    // six texture files. The check relies on the texture list having been read before the geometry
    // chunk.
    return (layerFlags & 0x200000) || (unsigned)(texIndex & 0x7F) < geom->m_texFileCount;
}

// Upper bound on the layer count of one layered material; a record above it refuses the file.
enum : unsigned { MAX_LAYERS_PER_MTL = 15 };

// Reads the layered materials, then their layers stored column by column: all flags, then all
// coordinate sources, and so on. Returns 0 or the load code. With no materials nothing is consumed
// and the layer count is not looked at.
unsigned ParseLayeredMtls(ModelGeometry* geom, MdlReader& in, const MdlGeometryHeader& h) {
    MdlLayeredMtls& t = geom->m_layeredMtls;
    unsigned m = h.layeredMtlCount, l = h.layerCount, s = h.slotCodes;
    if (!m)
        return 0;
    if (m > MDL_MAX_LAYERED_MTLS || l > MDL_MAX_LAYERS || s > MDL_MAX_SLOT_CODES)
        return MODEL_LOAD_MATERIALS;
    // Each material takes 8 bytes and each layer 9: 2 for flags, 1 coordinate source, 4 hash, 1
    // operation, 1 texture index. Slot codes add one byte per layer when present. Two materials
    // with three layers and slot codes need 16 + 27 + 3 = 46 bytes.
    if (!in.Need(1, (uint64_t)m * 8 + (uint64_t)l * 9 + (s ? l : 0)))
        return MODEL_LOAD_MATERIALS;
    t.mtls = Alloc<MdlLayeredMtl>(geom, m);
    t.layers = Alloc<MdlLayer>(geom, l);
    // MdlDataAlloc returns null for a zero count, so a null layer array is an error just when
    // layers were announced.
    if (!t.mtls || (l && !t.layers))
        return MODEL_LOAD_MATERIALS;
    t.mtlCount = m;
    t.layerCount = l;
    t.slotCodes = s;
    // The running sum gives each material its slice of the layer array: layer counts 2, 1, 3 give
    // firstLayer 0, 2, 3 and a sum of 6.
    unsigned layerSum = 0;
    for (unsigned i = 0; i < m; ++i) {
        MdlLayeredMtlRecord r;
        MdlRecordRead(in, &r);
        MdlLayeredMtl& mtl = t.mtls[i];
        mtl.fileFlags = r.flags;
        mtl.flags = ConvertMtlFlags(r.flags);
        mtl.flags2 = ConvertMtlFlags2(r.flags);
        mtl.sortOrder = MdlConvertSortCode(r.sortCode);
        mtl.value = r.value;
        mtl.pixelShaderId = r.pixelShaderId;
        mtl.shaderCount = r.layerCount;
        mtl.firstLayer = layerSum;
        // Pixel-shader id 8 names a material file, which only binary
        // materials carry.
        if (r.pixelShaderId == MDLEXP_PIXELSHADER_ZMAT || r.layerCount > MAX_LAYERS_PER_MTL)
            return MODEL_LOAD_MATERIALS;
        layerSum += r.layerCount;
    }
    // The sum must match exactly, which puts every slice inside the array and leaves no layer
    // without a material.
    if (layerSum != l)
        return MODEL_LOAD_MATERIALS;
    // The order of these loops is the order of the columns in the file; swapping two of them would
    // misread everything that follows.
    for (unsigned i = 0; i < l; ++i)
        t.layers[i].flags = MdlConvertLayerFlags(in.U16());
    for (unsigned i = 0; i < l; ++i)
        t.layers[i].texCoordSource = (int8_t)in.U8();
    for (unsigned i = 0; i < l; ++i)
        t.layers[i].texTransformHash = in.U32();
    for (unsigned i = 0; i < l; ++i)
        t.layers[i].texOp = MdlConvertStageOp(in.U8());
    for (unsigned i = 0; i < l; ++i)
        t.layers[i].texIndex = in.U8();
    // Without slot-code bytes every layer draws an ordinary texture.
    for (unsigned i = 0; i < l; ++i)
        t.layers[i].slotCode = s ? in.U8() : (uint8_t)MDLTEX_SLOT_ORDINARY;
    // The reader remembers a failure, so one test after the loops covers all of their reads.
    if (in.Failed())
        return MODEL_LOAD_MATERIALS;
    for (unsigned i = 0; i < l; ++i) {
        const MdlLayer& layer = t.layers[i];
        // Generated coordinates are -1 to -3; nothing below exists.
        if (layer.texCoordSource < -3 || !TexIndexValid(geom, layer.texIndex, layer.flags))
            return MODEL_LOAD_MATERIALS;
        // A generated coordinate source without flag 0x800 makes the layer a projected one. The
        // flag set below asks for a projection transform to be reserved.
        if (layer.texCoordSource < 0 && !(layer.flags & 0x800)) {
            // A projected layer gets its transform from the build; it
            // cannot also name a texture animation.
            if (layer.texTransformHash)
                return MODEL_LOAD_MATERIALS;
            geom->m_geometryFlags |= MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM;
        }
    }
    // Bit 0x1 of flags2 marks a material with at least one layer whose converted flags hold 0x20
    // or 0x40. It uses the flags after MdlConvertLayerFlags has cancelled pairs and unfinished
    // blends, not the stored ones.
    for (unsigned i = 0; i < m; ++i) {
        MdlLayeredMtl& mtl = t.mtls[i];
        for (unsigned k = 0; k < mtl.shaderCount; ++k)
            if (t.layers[mtl.firstLayer + k].flags & (0x20 | 0x40))
                mtl.flags2 |= 0x1;
    }
    return 0;
}

// Reads the binary materials and the textures, constants and texture transforms they share, again
// stored as columns. Returns 0 or the load code. The material file list must already be on the
// record, because each material's file index is checked against it.
unsigned ParseBinaryMtls(ModelGeometry* geom, MdlReader& in, const MdlGeometryHeader& h) {
    MdlBinaryMtls& t = geom->m_binaryMtls;
    unsigned b = h.binaryMtlCount, tex = h.binaryTexCount, c = h.binaryConstCount, x = h.binaryTransformCount;
    unsigned s = h.slotCodes;
    if (!b)
        return 0;
    if (b > MDL_MAX_BINARY_MTLS || c > MDL_MAX_BINARY_CONSTS || x > MDL_MAX_BINARY_TRANSFORMS ||
        s > MDL_MAX_SLOT_CODES)
        return MODEL_LOAD_MATERIALS;
    // A material takes 9 bytes, a texture 3 (flags and index) or 4 with a slot code, and a
    // transform 8. A constant takes at least 9: two 32-bit words and the zero that ends its name.
    // The names themselves may be longer and are measured one by one further down.
    if (!in.Need(1, (uint64_t)b * 9 + (uint64_t)tex * (s ? 4 : 3) + (uint64_t)c * 9 + (uint64_t)x * 8))
        return MODEL_LOAD_MATERIALS;
    t.mtls = Alloc<MdlBinaryMtl>(geom, b);
    t.texs = Alloc<MdlBinaryTex>(geom, tex);
    t.consts = Alloc<MdlBinaryConst>(geom, c);
    t.transforms = Alloc<MdlTexTransform>(geom, x);
    // Textures, constants and transforms may each be absent, and null is then the expected result.
    if (!t.mtls || (tex && !t.texs) || (c && !t.consts) || (x && !t.transforms))
        return MODEL_LOAD_MATERIALS;
    t.mtlCount = b;
    t.texCount = tex;
    t.constCount = c;
    t.transformCount = x;
    t.slotCodes = s;
    unsigned texSum = 0, constSum = 0, transformSum = 0;
    for (unsigned i = 0; i < b; ++i) {
        MdlBinaryMtlRecord r;
        MdlRecordRead(in, &r);
        MdlBinaryMtl& mtl = t.mtls[i];
        mtl.fileFlags = r.flags;
        mtl.flags = ConvertMtlFlags(r.flags);
        mtl.flags2 = ConvertMtlFlags2(r.flags);
        mtl.mtlFileIndex = r.mtlFileIndex;
        mtl.value = r.value;
        mtl.texCount = r.texCount;
        mtl.transformCount = r.transformCount;
        // Each material gets the position where its share of each array begins, taken from the
        // sums before its own counts are added. endConst is one past its last constant, so
        // firstConst equal to endConst means none.
        mtl.firstTex = texSum;
        mtl.firstConst = constSum;
        mtl.endConst = constSum + r.constCount;
        mtl.firstTransform = transformSum;
        texSum += r.texCount;
        constSum += r.constCount;
        transformSum += r.transformCount;
        if (r.mtlFileIndex >= geom->m_mtlFileCount)
            return MODEL_LOAD_MATERIALS;
    }
    // The materials' shares of the three arrays must lie inside them.
    if (constSum != c || texSum > tex || transformSum > x)
        return MODEL_LOAD_MATERIALS;
    // All entries are read, including any texture or transform past the materials' shares, because
    // the columns that follow start after the full count. The constants must be shared out
    // exactly.
    for (unsigned i = 0; i < tex; ++i)
        t.texs[i].flags = MdlConvertLayerFlags(in.U16());
    for (unsigned i = 0; i < tex; ++i)
        t.texs[i].texIndex = in.U8();
    for (unsigned i = 0; i < tex; ++i)
        t.texs[i].slotCode = s ? in.U8() : (uint8_t)MDLTEX_SLOT_ORDINARY;
    for (unsigned i = 0; i < c; ++i)
        t.consts[i].kind = in.U32();
    for (unsigned i = 0; i < c; ++i)
        t.consts[i].value2 = in.U32();
    // The names lie one after another, each ended by a zero byte. The search for that zero is
    // limited to the bytes left, and len counts the zero too, so a three-letter name copies 4
    // bytes into a block of its own.
    for (unsigned i = 0; i < c; ++i) {
        const uint8_t* start = in.Pos();
        size_t left = in.Left();
        const void* zero = left ? memchr(start, 0, left) : nullptr;
        if (!zero)
            return MODEL_LOAD_MATERIALS;
        size_t len = (const uint8_t*)zero - start + 1;
        char* name = Alloc<char>(geom, len);
        if (!name)
            return MODEL_LOAD_MATERIALS;
        in.Bytes(name, len);
        t.consts[i].name = name;
    }
    // A transform whose second word is 0 asks for an identity texture transform to be reserved.
    for (unsigned i = 0; i < x; ++i) {
        t.transforms[i].first = in.U32();
        t.transforms[i].second = in.U32();
        if (!t.transforms[i].second)
            geom->m_geometryFlags |= MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM;
    }
    if (in.Failed())
        return MODEL_LOAD_MATERIALS;
    // Every texture entry is checked, whether or not a material's share includes it.
    for (unsigned i = 0; i < tex; ++i)
        if (!TexIndexValid(geom, t.texs[i].texIndex, t.texs[i].flags))
            return MODEL_LOAD_MATERIALS;
    return 0;
}

// Reads one geoset: head, index lists for three detail levels, vertices, matrix counts, matrix
// indices and locked vertices. Returns 0 or MODEL_LOAD_GEOSETS. It also raises m_groupCount to
// cover the transforms the geoset uses.
unsigned ParseGeoset(ModelGeometry* geom, MdlReader& in, MdlGeoset* g, unsigned mtlTotal) {
    if (!in.Need(1, MdlRecordBytes<MdlGeosetHead>()))
        return MODEL_LOAD_GEOSETS;
    MdlRecordRead(in, &g->head);
    const MdlGeosetHead& h = g->head;
    if (!h.indexCount[0] || !h.vertexCount || !h.groupCount || !h.matrixIndexCount)
        return MODEL_LOAD_GEOSETS;
    // Material indices run over both lists, the layered materials first and the binary ones after
    // them; mtlTotal is the sum.
    if (h.mtlIndex >= mtlTotal)
        return MODEL_LOAD_GEOSETS;
    // The vertex format decides the stride, and the stride decides how many bytes the vertices
    // take. A format with no size is refused, since nothing after it could be located.
    g->fvf = ModelFvfFromFile(h.fileFvf);
    g->stride = GrFvfGetVertexSize(g->fvf);
    if (!g->stride)
        return MODEL_LOAD_GEOSETS;
    // A level with the same index count as the one before is not stored again and shares that
    // array. Counts 900, 900, 300 mean one list of 900 for levels 0 and 1 and a list of 300 for
    // level 2. Sharing is harmless on release, as arrays are freed through m_blocks and not
    // through these pointers.
    for (int level = 0; level < 3; ++level) {
        if (level && h.indexCount[level] == h.indexCount[level - 1]) {
            g->indices[level] = g->indices[level - 1];
            continue;
        }
        if (!h.indexCount[level])
            return MODEL_LOAD_GEOSETS;
        g->indices[level] = ReadArray<uint16_t>(geom, in, h.indexCount[level], GetU16);
        if (!g->indices[level])
            return MODEL_LOAD_GEOSETS;
        // Every index must name a vertex of this geoset. The vertices are not read yet, but the
        // head already gives their count.
        for (uint32_t i = 0; i < h.indexCount[level]; ++i)
            if (g->indices[level][i] >= h.vertexCount)
                return MODEL_LOAD_GEOSETS;
    }
    if (!in.Need(h.vertexCount, g->stride))
        return MODEL_LOAD_GEOSETS;
    g->vertices = Alloc<uint8_t>(geom, (uint64_t)h.vertexCount * g->stride);
    if (!g->vertices)
        return MODEL_LOAD_GEOSETS;
    // The vertices are copied as they stand in the file, in the layout that g->fvf describes.
    in.Bytes(g->vertices, (size_t)h.vertexCount * g->stride);
    g->matrixCounts = ReadArray<uint32_t>(geom, in, h.groupCount, GetU32);
    g->matrixIndices = ReadArray<uint32_t>(geom, in, h.matrixIndexCount, GetU32);
    if (!g->matrixCounts || !g->matrixIndices)
        return MODEL_LOAD_GEOSETS;
    if (h.lockedCount) {
        g->locked = ReadRecords<MdlLockedVertex>(geom, in, h.lockedCount);
        if (!g->locked)
            return MODEL_LOAD_GEOSETS;
    }
    // Each group's matrices are the next matrixCounts[g] entries of the
    // index list, and each vertex names its group.
    uint64_t matrixSum = 0;
    // Added up in 64 bits, so that 32-bit counts cannot wrap round to a matching total. Counts 1,
    // 2, 1 need a list of four matrix indices, split as entry 0, entries 1 and 2, and entry 3.
    for (uint32_t i = 0; i < h.groupCount; ++i)
        matrixSum += g->matrixCounts[i];
    if (matrixSum != h.matrixIndexCount)
        return MODEL_LOAD_GEOSETS;
    // The limit is tested before RaiseGroupCount, which trusts the index it is given.
    for (uint32_t i = 0; i < h.matrixIndexCount; ++i) {
        if (g->matrixIndices[i] >= MDL_MAX_TRANSFORMS)
            return MODEL_LOAD_GEOSETS;
        RaiseGroupCount(geom, (int32_t)g->matrixIndices[i]);
    }
    if (g->fvf & GR_FVF_GROUP) {
        // The group number follows the position in the vertex, so its offset is the size of a
        // vertex that has a position alone. Formats without GR_FVF_GROUP carry no such number and
        // skip the check.
        unsigned offset = GrFvfGetVertexSize(g->fvf & GR_FVF_POSITION);
        for (uint32_t v = 0; v < h.vertexCount; ++v)
            if (MdlGet32(g->vertices + (size_t)v * g->stride + offset) >= h.groupCount)
                return MODEL_LOAD_GEOSETS;
    }
    return 0;
}

// Reads the particle clouds, their emitters and their obstacles, and ties each emitter to its
// cloud. It also changes the materials the clouds use, so it must run after both material parsers.
unsigned ParseParticles(ModelGeometry* geom, MdlReader& in, const MdlGeometryHeader& h, unsigned mtlTotal) {
    if (!h.particleBytes)
        return 0;
    MdlParticles& p = geom->m_sClouds;
    uint64_t c = h.cloudCount, e = h.emitterCount, o = h.obstacleCount;
    // The section size must equal the sum of its parts: 88 bytes per cloud, 80 per emitter and 24
    // per obstacle, the last made up of a plane, a drag and a type. One cloud, two emitters and
    // one obstacle make 88 + 160 + 24 = 272. The counts are widened to 64 bits first, so the
    // products do not wrap.
    if (!c || !e || 88 * c + 80 * e + 24 * o != h.particleBytes || !in.Need(1, h.particleBytes))
        return MODEL_LOAD_PARTICLES;
    p.clouds = ReadRecords<MdlCloudRecord>(geom, in, c);
    // The file records are read into an array of their own and copied into p.emitters below, which
    // adds the cloud data. Both arrays stay in the record's blocks until it is cleared.
    MdlEmitterRecord* records = ReadRecords<MdlEmitterRecord>(geom, in, e);
    p.emitters = Alloc<MdlEmitter>(geom, e);
    if (!p.clouds || !records || !p.emitters)
        return MODEL_LOAD_PARTICLES;
    if (o) {
        p.obPlanes = ReadRecords<MdlPlane>(geom, in, o);
        p.obDrags = ReadArray<float>(geom, in, o, GetF32);
        p.obTypes = ReadArray<uint32_t>(geom, in, o, GetU32);
        if (!p.obPlanes || !p.obDrags || !p.obTypes)
            return MODEL_LOAD_PARTICLES;
        // An unknown obstacle type becomes 0 and does not refuse the file.
        for (uint64_t i = 0; i < o; ++i)
            if (p.obTypes[i] > 3)
                p.obTypes[i] = 0;
    }
    p.cloudCount = (unsigned)c;
    p.emitterCount = (unsigned)e;
    p.obstacleCount = (unsigned)o;
    // The emitters and the obstacles follow in cloud order; the clouds'
    // counts must stay within them.
    uint64_t emitter = 0, obstacles = 0;
    // Emitters are handed out in file order: clouds with 2 and 3 emitters get entries 0-1 and 2-4,
    // and entry 3 ends up with cloudIndex 1 and indexInCloud 1.
    for (uint32_t i = 0; i < c; ++i) {
        const MdlCloudRecord& cloud = p.clouds[i];
        if (cloud.transformIndex < -1 || cloud.transformIndex >= (int32_t)MDL_MAX_TRANSFORMS)
            return MODEL_LOAD_PARTICLES;
        if (cloud.mtlIndex >= mtlTotal)
            return MODEL_LOAD_PARTICLES;
        RaiseGroupCount(geom, cloud.transformIndex);
        obstacles += cloud.obstacleCount;
        // Tested before the inner loop, so that loop stays within the emitters that were read.
        if (emitter + cloud.emitterCount > e || obstacles > o)
            return MODEL_LOAD_PARTICLES;
        for (uint32_t k = 0; k < cloud.emitterCount; ++k, ++emitter) {
            p.emitters[emitter].rec = records[emitter];
            p.emitters[emitter].cloudIndex = i;
            p.emitters[emitter].indexInCloud = k;
        }
        // Cloud materials are drawn as particles.
        if (cloud.mtlIndex < geom->m_layeredMtls.mtlCount) {
            // The sort order is raised to 15 just from 0 and 11; any other value is kept. The
            // change is made on the material itself, so a geoset that uses the same material gets
            // it too.
            MdlLayeredMtl& mtl = geom->m_layeredMtls.mtls[cloud.mtlIndex];
            mtl.flags2 |= 0x8;
            if (mtl.sortOrder == 0 || mtl.sortOrder == 11)
                mtl.sortOrder = 15;
        } else {
            // Indices past the layered list continue in the binary one: with 3 layered materials,
            // index 4 is binary material 1.
            geom->m_binaryMtls.mtls[cloud.mtlIndex - geom->m_layeredMtls.mtlCount].flags2 |= 0x8;
        }
    }
    // Emitters no cloud counts keep no cloud; they are dropped.
    p.emitterCount = (unsigned)emitter;
    // Orders the emitters by the low byte of their attachment and keeps file order among equals.
    // After this an emitter's position says nothing about its cloud, which is why cloudIndex and
    // indexInCloud are filled in beforehand.
    std::stable_sort(p.emitters, p.emitters + p.emitterCount, [](const MdlEmitter& a, const MdlEmitter& b) {
        return (a.rec.attachment & 0xFF) < (b.rec.attachment & 0xFF);
    });
    return in.Failed() ? (unsigned)MODEL_LOAD_PARTICLES : 0u;
}

}  // namespace

// Fills the record from the geometry chunk, section by section in file order, since no section has
// an offset of its own. The texture and material name lists must already be read. On failure it
// returns at once and leaves the record partly filled; the caller clears it.
unsigned ModelGeometryParse(ModelGeometry* geom, const void* data, unsigned bytes) {
    MdlReader in(data, bytes);
    MdlGeometryHeader h;
    if (!in.Need(1, MDL_GEOMETRY_HEADER_BYTES))
        return MODEL_LOAD_HEADER;
    MdlRecordRead(in, &h);
    if (h.version != MDL_FILE_VERSION)
        return MODEL_LOAD_VERSION;
    geom->m_sectionFlags = h.sectionFlags;
    geom->m_skelSignature = h.skelSignature;
    geom->m_visSignature = h.visSignature;
    geom->m_classFlags = h.classFlags;
    geom->m_lodError[0] = h.lodError1;
    geom->m_lodError[1] = h.lodError2;

    // Lights and their animations.
    if (h.lightCount) {
        geom->m_lights = ReadRecords<MdlLight>(geom, in, h.lightCount);
        if (!geom->m_lights)
            return MODEL_LOAD_LIGHTS;
        // The count is set after the array exists, so a parse that stops early does not leave a
        // light count with a null array.
        geom->m_lightCount = h.lightCount;
    }
    if (h.lightAnimCount) {
        // A first test against the smallest possible size, before the allocation. The heads are
        // tested again in the loop, because the keys between them have variable length.
        if (!in.Need(h.lightAnimCount, MdlRecordBytes<MdlLightAnimHead>()))
            return MODEL_LOAD_LIGHTS;
        geom->m_lightAnims = Alloc<MdlLightAnim>(geom, h.lightAnimCount);
        if (!geom->m_lightAnims)
            return MODEL_LOAD_LIGHTS;
        geom->m_lightAnimCount = h.lightAnimCount;
        for (unsigned i = 0; i < h.lightAnimCount; ++i) {
            MdlLightAnim& a = geom->m_lightAnims[i];
            MdlLightAnimHead head;
            if (!in.Need(1, MdlRecordBytes<MdlLightAnimHead>()))
                return MODEL_LOAD_LIGHTS;
            MdlRecordRead(in, &head);
            // Light numbers start at 1: with three lights, 1 to 3 are accepted and 0 is refused.
            if (!head.light || head.light > geom->m_lightCount)
                return MODEL_LOAD_LIGHTS;
            a.light = head.light;
            a.value = head.value;
            a.colorCount = head.colorCount;
            a.intensityCount = head.intensityCount;
            a.nearCount = head.nearCount;
            a.farCount = head.farCount;
            // A colour key takes 7 bytes, a 4-byte time and 3 colour bytes; the other keys take 8,
            // a time and a float. Ten colour keys, two intensity keys, no near key and one far key
            // need 70 + 24 = 94 bytes.
            if (!in.Need(1, 7ull * a.colorCount + 8ull * ((uint64_t)a.intensityCount + a.nearCount + a.farCount)))
                return MODEL_LOAD_LIGHTS;
            if (!ReadClockTimes(geom, in, a.colorCount, &a.colorTimes))
                return MODEL_LOAD_LIGHTS;
            if (a.colorCount) {
                a.colors = (uint8_t(*)[3])MdlDataAlloc(geom, a.colorCount, 3);
                if (!a.colors)
                    return MODEL_LOAD_LIGHTS;
                in.Bytes(a.colors, (size_t)a.colorCount * 3);
            }
            // The three float channels share one layout, all times and then all values, so one
            // loop reads them. The order of the rows is the order in the file.
            struct {
                uint32_t count;
                int32_t** times;
                float** values;
            } keys[] = {{a.intensityCount, &a.intensityTimes, &a.intensities},
                        {a.nearCount, &a.nearTimes, &a.nears},
                        {a.farCount, &a.farTimes, &a.fars}};
            for (auto& k : keys) {
                if (!ReadClockTimes(geom, in, k.count, k.times))
                    return MODEL_LOAD_LIGHTS;
                *k.values = ReadArray<float>(geom, in, k.count, GetF32);
                // A null value array is an error just when the channel has keys.
                if (k.count && !*k.values)
                    return MODEL_LOAD_LIGHTS;
            }
        }
    }

    unsigned code = ParseLayeredMtls(geom, in, h);
    if (!code)
        code = ParseBinaryMtls(geom, in, h);
    if (code)
        return code;
    // Taken after both parsers have succeeded. Geosets, lightnings and clouds check their material
    // index against this total.
    unsigned mtlTotal = geom->m_layeredMtls.mtlCount + geom->m_binaryMtls.mtlCount;

    // Cloth: kept as expanded for the cloth code.
    if (h.sectionFlags & MDL_GEO_FLAG_CLOTH) {
        // The block starts with its size and a count. The data is copied as it stands, without a
        // look inside. A count of zero is refused when the section flag is set, while a size of
        // zero is accepted and leaves data null.
        MdlCloths& cloth = geom->m_cloths;
        cloth.bytes = in.U32();
        cloth.count = in.U32();
        if (in.Failed() || !cloth.count || !in.Need(1, cloth.bytes))
            return MODEL_LOAD_CLOTH;
        if (cloth.bytes) {
            cloth.data = Alloc<uint8_t>(geom, cloth.bytes);
            if (!cloth.data)
                return MODEL_LOAD_CLOTH;
            in.Bytes(cloth.data, cloth.bytes);
        }
    }

    // Lightnings, then their source and end points grouped by record.
    if (h.sectionFlags & MDL_GEO_FLAG_LIGHTNING) {
        unsigned a = h.lightningCount;
        if (!a || !in.Need(a, MdlRecordBytes<MdlLightningRecord>()))
            return MODEL_LOAD_LIGHTNING;
        geom->m_lightnings = Alloc<MdlLightning>(geom, a);
        if (!geom->m_lightnings)
            return MODEL_LOAD_LIGHTNING;
        // Each record gets the start of its share of the two point lists, which follow after all
        // the records. The sums run in 64 bits; a total too large for the bytes left is refused by
        // ReadRecords, so in an accepted file the 32-bit copies are exact.
        uint64_t sources = 0, ends = 0;
        for (unsigned i = 0; i < a; ++i) {
            MdlLightning& l = geom->m_lightnings[i];
            MdlRecordRead(in, &l.rec);
            l.firstSource = (uint32_t)sources;
            l.firstEnd = (uint32_t)ends;
            sources += l.rec.sourceCount;
            ends += l.rec.endCount;
            // Written as a negated comparison so that a NaN at either end is refused together with
            // a reversed range.
            if (l.rec.mtlIndex >= mtlTotal || !(l.rec.range[0] <= l.rec.range[1]))
                return MODEL_LOAD_LIGHTNING;
        }
        geom->m_lightningCount = a;
        // The section needs at least one source and one end in total; a single record may still
        // have none.
        if (!sources || !ends)
            return MODEL_LOAD_LIGHTNING;
        geom->m_lightningSources = ReadRecords<MdlLightningSource>(geom, in, sources);
        geom->m_lightningEnds = ReadRecords<MdlLightningEnd>(geom, in, ends);
        if (!geom->m_lightningSources || !geom->m_lightningEnds)
            return MODEL_LOAD_LIGHTNING;
        geom->m_lightningSourceCount = (unsigned)sources;
        geom->m_lightningEndCount = (unsigned)ends;
        for (uint64_t i = 0; i < sources; ++i) {
            MdlLightningSource& s = geom->m_lightningSources[i];
            // An unknown kind falls back to 0, unlike a bad range, which refuses the file.
            if (s.kind > 2)
                s.kind = 0;
            if (!(s.range[0] <= s.range[1]))
                return MODEL_LOAD_LIGHTNING;
        }
        for (uint64_t i = 0; i < ends; ++i) {
            MdlLightningEnd& e = geom->m_lightningEnds[i];
            if (e.kind > 2)
                e.kind = 0;
            if (!(e.range[0] <= e.range[1]))
                return MODEL_LOAD_LIGHTNING;
        }
        // Lightnings need the root transform: this has the same effect as RaiseGroupCount with -1.
        geom->m_geometryFlags |= MODEL_GEOMETRY_FLAG_ROOT_TRANSFORM;
        if (!geom->m_groupCount)
            geom->m_groupCount = 1;
    }

    // Geosets.
    if (h.geosetCount) {
        // The byte test uses the heads alone as a lower bound; ParseGeoset measures each geoset's
        // arrays itself.
        if (h.geosetCount > MDL_MAX_GEOSETS || !in.Need(h.geosetCount, MdlRecordBytes<MdlGeosetHead>()))
            return MODEL_LOAD_GEOSETS;
        geom->m_geosets = Alloc<MdlGeoset>(geom, h.geosetCount);
        if (!geom->m_geosets)
            return MODEL_LOAD_GEOSETS;
        geom->m_geosetCount = h.geosetCount;
        for (unsigned i = 0; i < h.geosetCount; ++i)
            if ((code = ParseGeoset(geom, in, &geom->m_geosets[i], mtlTotal)) != 0)
                return code;
    }

    // Collision meshes.
    if (h.collisionCount) {
        // Each mesh begins with two 32-bit counts, hence 8 bytes as the least it can take.
        if (!in.Need(h.collisionCount, 8))
            return MODEL_LOAD_GEOSETS;
        geom->m_collisions = Alloc<MdlCollisionMesh>(geom, h.collisionCount);
        if (!geom->m_collisions)
            return MODEL_LOAD_GEOSETS;
        // Set before the loop on purpose to cover partly read lists: when a later mesh fails,
        // ModelGeometryClearArrays still closes the geosets created for the earlier ones.
        geom->m_collisionCount = h.collisionCount;
        for (unsigned i = 0; i < h.collisionCount; ++i) {
            MdlCollisionMesh& mesh = geom->m_collisions[i];
            mesh.indexCount = in.U32();
            mesh.vertexCount = in.U32();
            if (in.Failed() || !mesh.indexCount || !mesh.vertexCount)
                return MODEL_LOAD_GEOSETS;
            mesh.indices = ReadArray<uint16_t>(geom, in, mesh.indexCount, GetU16);
            mesh.positions = ReadVectors(geom, in, mesh.vertexCount);
            if (!mesh.indices || !mesh.positions)
                return MODEL_LOAD_GEOSETS;
            // The indices are checked before the mesh goes to the renderer.
            for (uint32_t k = 0; k < mesh.indexCount; ++k)
                if (mesh.indices[k] >= mesh.vertexCount)
                    return MODEL_LOAD_GEOSETS;
            // The renderer keeps its own copy of the mesh for ray tests.
            mesh.geoset = GrGeosetCreate(mesh.vertexCount, GR_FVF_POSITION, mesh.positions, mesh.indexCount,
                                         mesh.indices, 0);
            // The handle belongs to the mesh entry and is closed by ModelGeometryClearArrays.
            if (!mesh.geoset)
                return MODEL_LOAD_GEOSETS;
        }
    }

    // The second mesh list: nothing reads it, so it is stepped over.
    if (h.sectionFlags & MDL_GEO_FLAG_MESHES2) {
        // Each entry has three 32-bit words, then 2 bytes per index and 12 per vertex. With 6
        // indices and 4 vertices that is 12 + 12 + 48 = 72 bytes. The counts still have to be read
        // correctly, since the streaks start right after the last entry.
        for (unsigned i = 0; i < h.mesh2Count; ++i) {
            in.U32();
            uint32_t indexCount = in.U32();
            uint32_t vertexCount = in.U32();
            if (in.Failed() || !indexCount || !vertexCount || !in.Take(2ull * indexCount) ||
                !in.Take(12ull * vertexCount))
                return MODEL_LOAD_CHUNK_END;
        }
    }

    // Streaks and their emitters.
    if (h.streakCount || h.streakEmitterCount) {
        // Streaks and emitters come together or not at all, as an emitter names its streak and a
        // streak without emitters is refused.
        if (!h.streakCount || !h.streakEmitterCount || h.streakCount > MDL_MAX_STREAKS)
            return MODEL_LOAD_STREAKS;
        geom->m_streaks = ReadRecords<MdlStreakRecord>(geom, in, h.streakCount);
        geom->m_streakEmitters = ReadRecords<MdlStreakEmitter>(geom, in, h.streakEmitterCount);
        if (!geom->m_streaks || !geom->m_streakEmitters)
            return MODEL_LOAD_STREAKS;
        geom->m_streakCount = h.streakCount;
        geom->m_streakEmitterCount = h.streakEmitterCount;
        for (unsigned i = 0; i < h.streakCount; ++i) {
            int32_t t = geom->m_streaks[i].transformIndex;
            // -1 is the root transform; the range is settled here before RaiseGroupCount uses the
            // value.
            if (t < -1 || t >= (int32_t)MDL_MAX_TRANSFORMS)
                return MODEL_LOAD_STREAKS;
            RaiseGroupCount(geom, t);
        }
        for (unsigned i = 0; i < h.streakEmitterCount; ++i)
            if (geom->m_streakEmitters[i].streakIndex >= h.streakCount)
                return MODEL_LOAD_STREAKS;
    }

    // Visibility actions.
    if (h.visActionCount) {
        // Each list takes at least the 4 bytes of its own count.
        if (!in.Need(h.visActionCount, 4))
            return MODEL_LOAD_VIS_ACTIONS;
        geom->m_visActions = Alloc<MdlVisActionList>(geom, h.visActionCount);
        if (!geom->m_visActions)
            return MODEL_LOAD_VIS_ACTIONS;
        geom->m_visActionCount = h.visActionCount;
        for (unsigned i = 0; i < h.visActionCount; ++i) {
            MdlVisActionList& list = geom->m_visActions[i];
            list.count = in.U32();
            if (in.Failed())
                return MODEL_LOAD_VIS_ACTIONS;
            // An empty list is allowed and keeps a null pointer. A null result for a list that has
            // entries means they did not fit or memory ran out.
            if (list.count && !(list.actions = ReadRecords<MdlVisAction>(geom, in, list.count)))
                return MODEL_LOAD_VIS_ACTIONS;
        }
    }

    // The particles are the last section, and they need the materials and mtlTotal from above.
    if ((code = ParseParticles(geom, in, h, mtlTotal)) != 0)
        return code;

    // Bytes left over mean that the header's counts and the contents disagree, so the chunk is
    // refused even though every section parsed.
    if (!in.AtEnd())
        return MODEL_LOAD_CHUNK_END;

    // The flags below are added to those the sections have set already, such as the reserve flags
    // from the material parsers, so they must be combined and not assigned.
    if (geom->m_sClouds.cloudCount || geom->m_cloths.count || geom->m_lightningCount)
        geom->m_geometryFlags |= MODEL_GEOMETRY_FLAG_EFFECTS;
    if (h.classFlags & 0x8000)
        geom->m_geometryFlags |= MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM;
    if (h.classFlags & 0x10000)
        geom->m_geometryFlags |= MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM;
    if (h.classFlags & 0x1000)
        geom->m_geometryFlags |= MODEL_GEOMETRY_FLAG_CLASS_1000;
    return MODEL_LOAD_OK;
}

// ---- skeleton ----
namespace {

// Key times (32-bit model-clock units) then count values of valueBytes.
bool ReadKeys(ModelFileData* rec, MdlReader& in, uint32_t count, unsigned valueBytes, int32_t** times,
              uint8_t** values) {
    *times = nullptr;
    *values = nullptr;
    // All times come first and then all values, which are copied raw with valueBytes each. No keys
    // means two null arrays and success.
    if (!count)
        return true;
    if (!in.Need(count, 4ull + valueBytes))
        return false;
    *times = ReadArray<int32_t>(rec, in, count, GetI32);
    *values = Alloc<uint8_t>(rec, (uint64_t)count * valueBytes);
    if (!*times || !*values)
        return false;
    in.Bytes(*values, (size_t)count * valueBytes);
    return in.Ok();
}

// As ReadKeys, but the values are float triples read one by one. A key takes 16 bytes, 4 for the
// time and 12 for the vector.
bool ReadVectorKeys(ModelFileData* rec, MdlReader& in, uint32_t count, int32_t** times, float (**vectors)[3]) {
    *times = nullptr;
    *vectors = nullptr;
    if (!count)
        return true;
    if (!in.Need(count, 16))
        return false;
    *times = ReadArray<int32_t>(rec, in, count, GetI32);
    *vectors = ReadVectors(rec, in, count);
    return *times && *vectors;
}

// Reads a set of tracks, each a value word, a key count and the keys. The caller gives the value
// size: 4 for the two colour sets and the floats, 1 for bytes, 16 for four-part vectors. A track
// without keys keeps just its value word.
bool ReadTracks(ModelFileData* rec, MdlReader& in, unsigned count, unsigned valueBytes, MdlTracks* out) {
    if (!count)
        return true;
    if (!in.Need(count, MdlRecordBytes<MdlTrackHead>()))
        return false;
    out->tracks = Alloc<MdlTrack>(rec, count);
    if (!out->tracks)
        return false;
    out->count = count;
    for (unsigned i = 0; i < count; ++i) {
        MdlTrack& t = out->tracks[i];
        t.value = in.U32();
        t.keyCount = in.U32();
        // Each track is measured again here, because the test above covers the heads alone.
        if (in.Failed() || !ReadKeys(rec, in, t.keyCount, valueBytes, &t.times, &t.values))
            return false;
    }
    return true;
}

// Bounding cylinders: slot j takes the next record when that record is for
// slot j, else the first record's values.
void SetCylinders(ModelSkeleton* skel, const MdlCylinder* records, unsigned count) {
    // With no records the record's default cylinders stay as they are.
    if (!count)
        return;
    unsigned next = 0;
    // Records are taken in order, so they must come sorted by slot to be found. With records for
    // slots 0 and 2, slot 0 takes the first, slot 1 repeats the first because the next one is for
    // slot 2, and slot 2 takes the second.
    for (unsigned j = 0; j < 3; ++j) {
        const MdlCylinder* from = &records[0];
        if (next < count && records[next].slot == j)
            from = &records[next++];
        memcpy(skel->boundingCylinders[j], from->values, sizeof from->values);
    }
}

}  // namespace

// Fills the record from the skeleton chunk, in fifteen sections read in file order. The sound,
// lineage and spawn lists must already be on the record, because indices are checked against their
// counts. A nonzero return leaves the record partly filled for the caller to clear.
unsigned ModelSkeletonParse(ModelSkeleton* skel, const void* data, unsigned bytes) {
    MdlReader in(data, bytes);
    MdlSkeletonHeader h;
    if (!in.Need(1, MDL_SKELETON_HEADER_BYTES))
        return MODEL_LOAD_HEADER;
    MdlRecordRead(in, &h);
    if (h.version != MDL_FILE_VERSION)
        return MODEL_LOAD_VERSION;
    skel->m_sectionFlags = h.sectionFlags;
    skel->m_skelSignature = h.skelSignature;
    skel->m_visSignature = h.visSignature;
    skel->m_classFlags = h.classFlags;
    skel->m_fileKey = h.fileKey;
    skel->m_fileScale = h.fileScale;

    // 1 bounding cylinders
    if (h.cylinderCount) {
        if (!in.Need(h.cylinderCount, MdlRecordBytes<MdlCylinder>()))
            return MODEL_LOAD_CYLINDERS;
        MdlCylinder* cyl = ReadRecords<MdlCylinder>(skel, in, h.cylinderCount);
        if (!cyl)
            return MODEL_LOAD_CYLINDERS;
        // The cylinders become the model's bounds and detail metric: a NaN or
        // an infinity would pass every bound test that follows.
        for (uint32_t i = 0; i < h.cylinderCount; ++i)
            for (float v : cyl[i].values)
                if (!isfinite(v))
                    return MODEL_LOAD_CYLINDERS;
        SetCylinders(skel, cyl, h.cylinderCount);
    }

    // 2 attachment points
    if (h.attachmentCount) {
        skel->m_attachments = ReadRecords<MdlAttachment>(skel, in, h.attachmentCount);
        if (!skel->m_attachments)
            return MODEL_LOAD_ATTACHMENTS;
        skel->m_attachmentCount = h.attachmentCount;
        // Compared with the header's bone count, since m_boneCount is not set until the bones are
        // read.
        for (unsigned i = 0; i < h.attachmentCount; ++i)
            if (skel->m_attachments[i].bone >= h.boneCount)
                return MODEL_LOAD_ATTACHMENTS;
    }

    // 3 bones: the heads, then one key block per bone
    if (!h.boneCount || !in.Need(h.boneCount, MdlRecordBytes<MdlBoneHead>() + 6))
        return MODEL_LOAD_BONES;
    // A skeleton needs at least one bone, which the animation test at the end relies on when it
    // reads bone 0. The 6 extra bytes per bone are the three 16-bit key counts that start its key
    // block.
    skel->m_bones = Alloc<MdlBone>(skel, h.boneCount);
    if (!skel->m_bones)
        return MODEL_LOAD_BONES;
    skel->m_boneCount = h.boneCount;
    skel->m_boneWord = h.boneWord;
    uint64_t attached = 0;
    for (unsigned i = 0; i < h.boneCount; ++i) {
        MdlRecordRead(in, &skel->m_bones[i].head);
        // Bits 8 to 12 hold a count from 0 to 31: flags 0x0300 means three attachment points. The
        // shares are added up here so that later code can walk the bones and take each one's next
        // points without running past the list.
        attached += (skel->m_bones[i].head.flags >> 8) & 0x1F;
    }
    // Each bone owns the next (flags bits 8-12) attachment points.
    if (attached > skel->m_attachmentCount)
        return MODEL_LOAD_BONES;
    for (unsigned i = 0; i < h.boneCount; ++i) {
        MdlBone& b = skel->m_bones[i];
        // The key block holds three 16-bit counts, followed by the translation, rotation and scale
        // keys. Any of them may be empty and then leaves null arrays.
        b.transCount = in.U16();
        b.rotCount = in.U16();
        b.scaleCount = in.U16();
        if (in.Failed() || !ReadVectorKeys(skel, in, b.transCount, &b.transTimes, &b.translations))
            return MODEL_LOAD_BONES;
        if (b.rotCount) {
            // A rotation key is 20 bytes: a 4-byte time and four floats. As with the other keys,
            // all times precede all values.
            if (!in.Need(b.rotCount, 20))
                return MODEL_LOAD_BONES;
            b.rotTimes = ReadArray<int32_t>(skel, in, b.rotCount, GetI32);
            b.rotations = (float(*)[4])MdlDataAlloc(skel, b.rotCount, 16);
            if (!b.rotTimes || !b.rotations)
                return MODEL_LOAD_BONES;
            for (unsigned k = 0; k < b.rotCount; ++k)
                for (int c = 0; c < 4; ++c)
                    b.rotations[k][c] = in.F32();
        }
        if (!ReadVectorKeys(skel, in, b.scaleCount, &b.scaleTimes, &b.scales))
            return MODEL_LOAD_BONES;
    }

    // 4 visibility tracks
    if (h.visTrackCount) {
        if (!in.Need(h.visTrackCount, MdlRecordBytes<MdlVisTrackHead>()))
            return MODEL_LOAD_VIS_TRACKS;
        skel->m_visTracks = Alloc<MdlVisTrack>(skel, h.visTrackCount);
        if (!skel->m_visTracks)
            return MODEL_LOAD_VIS_TRACKS;
        skel->m_visTrackCount = h.visTrackCount;
        // Each head is followed directly by its key times. There are no values beside them, and a
        // track without keys keeps a null array.
        for (unsigned i = 0; i < h.visTrackCount; ++i) {
            MdlVisTrack& t = skel->m_visTracks[i];
            MdlRecordRead(in, &t.head);
            if (in.Failed())
                return MODEL_LOAD_VIS_TRACKS;
            if (t.head.keyCount && !(t.times = ReadArray<int32_t>(skel, in, t.head.keyCount, GetI32)))
                return MODEL_LOAD_VIS_TRACKS;
        }
    }

    // 5 event marks, their times held as seconds
    if (h.eventCount) {
        // Each mark takes 5 bytes, a 4-byte time and a kind byte, stored as two columns.
        if (!in.Need(h.eventCount, 5))
            return MODEL_LOAD_EVENTS;
        skel->m_eventTimes = Alloc<float>(skel, h.eventCount);
        skel->m_eventKinds = Alloc<uint8_t>(skel, h.eventCount);
        if (!skel->m_eventTimes || !skel->m_eventKinds)
            return MODEL_LOAD_EVENTS;
        skel->m_eventCount = h.eventCount;
        // Model-clock units become seconds here, so a stored 150000 is held as 1.5. The cast
        // through int32_t keeps negative times negative.
        for (unsigned i = 0; i < h.eventCount; ++i)
            skel->m_eventTimes[i] = (float)(int32_t)in.U32() * 0.00001f;
        in.Bytes(skel->m_eventKinds, h.eventCount);
    }

    // 6 sequences
    if (!h.sequenceCount)
        return MODEL_LOAD_SEQUENCES;
    // At least one sequence is required; the zero count was refused just above.
    skel->m_sequences = ReadRecords<MdlSequence>(skel, in, h.sequenceCount);
    if (!skel->m_sequences)
        return MODEL_LOAD_SEQUENCES;
    skel->m_sequenceCount = h.sequenceCount;
    for (unsigned i = 0; i < h.sequenceCount; ++i) {
        // Lineage numbers start at 1, so with two lineage files 0, 1 and 2 pass and 3 is refused;
        // 0 names none of the files. endEvent is one past the last event, so firstEvent equal to
        // endEvent is an empty slice. The event marks must be parsed before this test.
        const MdlSequence& s = skel->m_sequences[i];
        // Lineage index k names the k-th file of the lineage list; the
        // events are a slice of the event marks.
        if (s.lineage > skel->m_lineageCount || s.firstEvent > s.endEvent || s.endEvent > skel->m_eventCount)
            return MODEL_LOAD_SEQUENCES;
    }

    // 7 deformers
    if (h.deformerCount) {
        if (!in.Need(h.deformerCount, MdlRecordBytes<MdlDeformerHead>()))
            return MODEL_LOAD_DEFORMERS;
        skel->m_deformers = Alloc<MdlDeformer>(skel, h.deformerCount);
        if (!skel->m_deformers)
            return MODEL_LOAD_DEFORMERS;
        skel->m_deformerCount = h.deformerCount;
        for (unsigned i = 0; i < h.deformerCount; ++i) {
            MdlDeformer& d = skel->m_deformers[i];
            MdlRecordRead(in, &d.head);
            if (in.Failed())
                return MODEL_LOAD_DEFORMERS;
            if (d.head.boneCount && !(d.bones = ReadArray<uint32_t>(skel, in, d.head.boneCount, GetU32)))
                return MODEL_LOAD_DEFORMERS;
            // Bone numbers start at 1 here, unlike the bone index of an attachment point: with 4
            // bones, 1 to 4 are accepted and 0 is refused.
            for (uint32_t k = 0; k < d.head.boneCount; ++k)
                if (!d.bones[k] || d.bones[k] > h.boneCount)
                    return MODEL_LOAD_DEFORMERS;
        }
    }

    // 8 sound events and keyed sounds
    if (h.soundEventCount) {
        // Each event takes a 32-bit sequence number plus a sound record, stored as two columns.
        if (!in.Need(h.soundEventCount, 4ull + MdlRecordBytes<MdlSoundEvent>()))
            return MODEL_LOAD_SOUNDS;
        skel->m_soundEventSequences = ReadArray<uint32_t>(skel, in, h.soundEventCount, GetU32);
        skel->m_soundEvents = ReadRecords<MdlSoundEvent>(skel, in, h.soundEventCount);
        if (!skel->m_soundEventSequences || !skel->m_soundEvents)
            return MODEL_LOAD_SOUNDS;
        skel->m_soundEventCount = h.soundEventCount;
        for (unsigned i = 0; i < h.soundEventCount; ++i) {
            // 0x10000 is accepted as a sequence number although it may lie outside the sequence
            // list, so code that uses it as an index must test for it first.
            uint32_t seq = skel->m_soundEventSequences[i];
            if ((seq >= skel->m_sequenceCount && seq != 0x10000) ||
                skel->m_soundEvents[i].soundIndex >= skel->m_soundFileCount)
                return MODEL_LOAD_SOUNDS;
        }
    }
    if (h.keyedSoundCount) {
        skel->m_keyedSounds = ReadRecords<MdlKeyedSound>(skel, in, h.keyedSoundCount);
        if (!skel->m_keyedSounds)
            return MODEL_LOAD_SOUNDS;
        skel->m_keyedSoundCount = h.keyedSoundCount;
        // Keyed sounds follow the same rule as the events: the sound must be in the sound file
        // list.
        for (unsigned i = 0; i < h.keyedSoundCount; ++i)
            if (skel->m_keyedSounds[i].soundIndex >= skel->m_soundFileCount)
                return MODEL_LOAD_SOUNDS;
    }

    // 9 texture animations: the heads, then one key block each
    if (h.texAnimCount) {
        // The 4 extra bytes are the two 16-bit key counts that start each animation's key block.
        // All heads come first and the blocks follow in the same order.
        if (!in.Need(h.texAnimCount, MdlRecordBytes<MdlTexAnimHead>() + 4))
            return MODEL_LOAD_TEX_ANIMS;
        skel->m_texAnims = Alloc<MdlTexAnim>(skel, h.texAnimCount);
        if (!skel->m_texAnims)
            return MODEL_LOAD_TEX_ANIMS;
        skel->m_texAnimCount = h.texAnimCount;
        skel->m_texAnimWord = h.texAnimWord;
        for (unsigned i = 0; i < h.texAnimCount; ++i)
            MdlRecordRead(in, &skel->m_texAnims[i].head);
        for (unsigned i = 0; i < h.texAnimCount; ++i) {
            MdlTexAnim& a = skel->m_texAnims[i];
            a.transCount = in.U16();
            a.scaleCount = in.U16();
            if (in.Failed() || !ReadVectorKeys(skel, in, a.transCount, &a.transTimes, &a.translations) ||
                !ReadVectorKeys(skel, in, a.scaleCount, &a.scaleTimes, &a.scales))
                return MODEL_LOAD_TEX_ANIMS;
        }
    }

    // 10-14 key tracks
    if (!ReadTracks(skel, in, h.colorTrackCount, 4, &skel->m_colorTracks))
        return MODEL_LOAD_COLOR_TRACKS;
    // The sets follow one another without gaps, so the order of these calls and the value sizes
    // must match the file. Each set has its own load code, which tells from the log which one
    // broke.
    if (!ReadTracks(skel, in, h.color2TrackCount, 4, &skel->m_color2Tracks))
        return MODEL_LOAD_COLOR2_TRACKS;
    if (!ReadTracks(skel, in, h.floatTrackCount, 4, &skel->m_floatTracks))
        return MODEL_LOAD_FLOAT_TRACKS;
    if (!ReadTracks(skel, in, h.byteTrackCount, 1, &skel->m_byteTracks))
        return MODEL_LOAD_BYTE_TRACKS;
    if (!ReadTracks(skel, in, h.vec4TrackCount, 16, &skel->m_vec4Tracks))
        return MODEL_LOAD_VEC4_TRACKS;

    // 15 spawn events
    if (h.spawnCount) {
        // A spawn takes 12 bytes: a time, a kind and an index. The times form a column of their
        // own, while kinds and indexes alternate.
        if (!in.Need(h.spawnCount, 12))
            return MODEL_LOAD_SPAWNS;
        skel->m_spawnTimes = ReadArray<int32_t>(skel, in, h.spawnCount, GetI32);
        skel->m_spawnKinds = Alloc<uint32_t>(skel, h.spawnCount);
        skel->m_spawnIndexes = Alloc<uint32_t>(skel, h.spawnCount);
        if (!skel->m_spawnTimes || !skel->m_spawnKinds || !skel->m_spawnIndexes)
            return MODEL_LOAD_SPAWNS;
        skel->m_spawnCount = h.spawnCount;
        for (unsigned i = 0; i < h.spawnCount; ++i) {
            skel->m_spawnKinds[i] = in.U32();
            // The index is tied to the spawn file list just for kind 0; for other kinds it is
            // stored unchecked, so a user must look at the kind first.
            skel->m_spawnIndexes[i] = in.U32();
            // Kind 0 spawns the model file its index names.
            if (!skel->m_spawnKinds[i] && skel->m_spawnIndexes[i] >= skel->m_spawnFileCount)
                return MODEL_LOAD_SPAWNS;
        }
    }

    // As for the geometry, the sections must use up the chunk exactly.
    if (!in.AtEnd())
        return MODEL_LOAD_CHUNK_END;

    // This flag is provisional: ApplyImpostorRule may take it away once the geometry is known.
    if (h.sectionFlags & MDL_SKEL_FLAG_IMPOSTOR_MASK)
        skel->m_skeletonFlags |= MODEL_SKELETON_FLAG_IMPOSTOR;
    if (h.sectionFlags & MDL_SKEL_FLAG_COMPOSITED)
        skel->m_skeletonFlags |= MODEL_SKELETON_FLAG_COMPOSITED;
    // A single still pose with nothing keyed does not animate.
    skel->m_skeletonFlags |= MODEL_SKELETON_FLAG_ANIMATES;
    // The flag is set first and removed just for the narrow case below: one sequence, one bone
    // without keys, the top bit of boneWord clear, and no visibility tracks, texture animations or
    // tracks of the first colour set. A single rotation key is enough to keep it.
    const MdlBone& first = skel->m_bones[0];
    if (h.sequenceCount == 1 && h.boneCount == 1 && !first.transCount && !first.rotCount && !first.scaleCount &&
        h.boneWord < 0x80000000u && !h.visTrackCount && !h.texAnimCount && !h.colorTrackCount)
        skel->m_skeletonFlags &= ~MODEL_SKELETON_FLAG_ANIMATES;

    skel->m_drawDistance = h.drawDistance;
    // Negated so that a NaN distance is replaced along with zero and negative ones.
    if (!(h.drawDistance > 0.0f)) {
        const float* c0 = skel->boundingCylinders[0];
        // The larger of twice the first value and the second value of cylinder 0 serves as the
        // size. The default cylinder gives 72 and a distance of about 489, which is raised to
        // 3000; a size of 1000 gives about 6788 and is kept; anything beyond 16000 is cut to it.
        float size = 2.0f * c0[0] > c0[1] ? 2.0f * c0[0] : c0[1];
        float d = size * 5.2083335f / 0.767327f;
        skel->m_drawDistance = d >= 3000.0f ? (d <= 16000.0f ? d : 16000.0f) : 3000.0f;
    }
    return MODEL_LOAD_OK;
}

// ======== loading and the cache ========

namespace {

enum : unsigned {
    // ReadCheckedChunk compares this with the first four bytes of the geometry and skeleton chunks
    // before it calls a parser.
    MODEL_FILE_VERSION = 38,

    STREAM_STORED = 0,
    LOAD_STREAM_EXPANDED = 2,
    STREAM_COLLISION = 11,

    // The order of reading matters more than the ids: the name lists go before the geometry or
    // skeleton chunk of the same file, because the parsers check their indices against the list
    // counts.
    CHUNK_GEOMETRY = 4000,
    CHUNK_SKELETON = 4001,
    CHUNK_TEXTURE_FILES = 4005,
    CHUNK_SOUND_FILES = 4006,
    CHUNK_LINEAGE = 4008,
    CHUNK_MATERIAL_FILES = 4013,
    CHUNK_SPAWN_FILES = 4014,

    // Size in characters of the buffers that hold a resolved lineage path.
    LOAD_PATH_CHARS = 260,
};

// Low-detail index total and part count below which a model is not worth
// an impostor; bounding cylinders flatter than this never get one either.
const unsigned IMPOSTOR_MIN_LOW_DETAIL_INDICES = 300;
const unsigned IMPOSTOR_MIN_PARTS = 2;
const float IMPOSTOR_MIN_HEIGHT = 2.0f;

// Finds records by kind and file name, so the geometry and the skeleton of one file are two
// entries. FindOrCreate is where records are added.
THashTable<ModelFileData, ModelFileKey> s_cache;
// Holds records whose last instance was released. A record fresh from ModelLoad has no instances
// either but is not on this list until it has been referenced and released once, so a purge does
// not touch it.
TList<ModelFileData> s_unused(LINK_OFFSET(ModelFileData, m_unusedLink));
bool s_keepUnused;

// ---- printable names and logs ----

void LogFileNotOpened(const wchar_t* format, const wchar_t* fileName, unsigned error) {
    // The format must take a string and then an unsigned number. FileNameFromPath may give null,
    // which is logged as an empty name; otherwise the text is a copy to free here.
    wchar_t* printable = FileNameFromPath(fileName);
    LogMsgW(LOG_SEVERITY_WARNING, format, printable ? printable : L"", error);
    MemFree(printable);
}

// As LogFileNotOpened, but for formats that take the name alone.
void LogName(int severity, const wchar_t* format, const wchar_t* fileName) {
    wchar_t* printable = FileNameFromPath(fileName);
    LogMsgW(severity, format, printable ? printable : L"");
    MemFree(printable);
}

// ---- opening ----

void BloatStored(unsigned fileId) {
    // Expands the stored form of an archive file again. It reports nothing: with no stored form or
    // an empty one it simply returns, and the caller learns the outcome by opening the stream it
    // wants.
    HFile stored = FileOpenInArchive(nullptr, fileId, STREAM_STORED, FILE_OPEN_READ, nullptr);
    if (!stored)
        return;
    unsigned size = 0;
    const void* data = FileReadLock(stored, &size);
    if (size)
        MdlBloat(fileId, size, data, nullptr);
    // The lock goes before the handle, since the data belongs to the open file.
    FileReadRelease(stored, data);
    HandleClose(stored);
}

// The expanded file, expanding the stored form once when stream 2 is
// missing (unless quiet).  error receives the last open's code.
HFile OpenExpanded(const wchar_t* fileName, bool expand, unsigned* error) {
    *error = 0;
    // An id of 0 means the name is a disk path, which is opened as it is; expand has no effect
    // there.
    unsigned fileId = ExtractArchiveFileId(fileName, nullptr);
    if (!fileId)
        return FileOpen(fileName, FILE_OPEN_READ, error);
    HFile file = FileOpenInArchive(nullptr, fileId, LOAD_STREAM_EXPANDED, FILE_OPEN_READ, error);
    if (file || !expand)
        return file;
    // Opened just to learn whether there is a stored form, so that error describes this open when
    // there is none. The handle is closed before BloatStored opens the same stream for itself.
    HFile stored = FileOpenInArchive(nullptr, fileId, STREAM_STORED, FILE_OPEN_READ, error);
    if (!stored)
        return nullptr;
    HandleClose(stored);
    BloatStored(fileId);
    return FileOpenInArchive(nullptr, fileId, LOAD_STREAM_EXPANDED, FILE_OPEN_READ, error);
}

// Tells archive pseudo-paths from disk paths by whether a file id can be read from the name.
bool IsArchiveName(const wchar_t* name) {
    return ExtractArchiveFileId(name, nullptr) != 0;
}

// ---- records ----

template <class T>
T* CreateRecord(unsigned kind, const wchar_t* fileName) {
    // A null name is stored as an empty string, so m_name is not null.
    if (!fileName)
        fileName = L"";
    unsigned nameBytes = StrBytes(fileName);
    // Record and name share one block, the name directly behind the record. One MemFree releases
    // both, and m_name must not be freed on its own.
    void* block = MemAlloc(sizeof(T) + nameBytes, 2, __FILE__, __LINE__);
    T* record = new (block) T;
    wchar_t* name = reinterpret_cast<wchar_t*>(static_cast<uint8_t*>(block) + sizeof(T));
    memcpy(name, fileName, nameBytes);
    record->m_kind = kind;
    record->m_name = name;
    return record;
}

ModelFileData* FindOrCreate(unsigned kind, const wchar_t* fileName, bool* created) {
    *created = false;
    // A record that is already cached is returned with created false, even when its parse failed
    // earlier. The caller parses just what was created, which is how a bad file is kept from being
    // read on every load.
    if (ModelFileData* found = ModelDataFind(kind, fileName))
        return found;
    ModelFileData* record = kind == MODEL_DATA_GEOMETRY
                                ? static_cast<ModelFileData*>(ModelGeometryCreate(fileName))
                                : static_cast<ModelFileData*>(ModelSkeletonCreate(fileName));
    // Added after CreateRecord has set the kind and the name, as these are the key.
    s_cache.Add(record);
    *created = true;
    return record;
}

// ---- reading the file ----

unsigned ReadCheckedChunk(HRiff riff, unsigned chunkId, bool* present,
                          unsigned (*parse)(void* record, const void* data, unsigned bytes), void* record) {
    // Runs a parser over one chunk after checking its version. A missing chunk returns 0 like a
    // success, and the record then stays as it was.
    unsigned bytes = 0;
    const void* data = RiffChunkLockRead(riff, chunkId, &bytes);
    *present = data != nullptr;
    if (!data)
        return 0;
    // A chunk of fewer than 4 bytes keeps version 0 and is refused as a wrong version, so the
    // parser is not called for it.
    uint32_t version = 0;
    if (bytes >= 4)
        memcpy(&version, data, 4);
    unsigned code = version == MODEL_FILE_VERSION ? parse(record, data, bytes) : MODEL_LOAD_VERSION;
    // The parsers copy what they keep, so the chunk can be unlocked before the record is used.
    RiffChunkUnlockRead(riff, chunkId);
    return code;
}

// Adapters that give both parsers the signature ReadCheckedChunk expects. The void pointer must
// have been made from exactly this record type, since the cast back is not checked.
unsigned ParseGeometry(void* record, const void* data, unsigned bytes) {
    return ModelGeometryParse(static_cast<ModelGeometry*>(record), data, bytes);
}

unsigned ParseSkeleton(void* record, const void* data, unsigned bytes) {
    return ModelSkeletonParse(static_cast<ModelSkeleton*>(record), data, bytes);
}

void SetDefaultCylinders(ModelSkeleton* skel) {
    for (auto& c : skel->boundingCylinders) {
        c[0] = 36.0f;
        c[1] = 72.0f;
        c[2] = 0.0f;
    }
}

// Resolves the lineage name of a disk model against the model's folder.
// False when the name cannot be used.
bool ResolveLineageName(const wchar_t* fileName, const wchar_t* name, wchar_t* out) {
    if (!name[0])
        return false;                            // dropped while reading
    // An archive name is used as it is. For an archive model this is the one useful case, because
    // its other names were blanked while the list was read.
    if (IsArchiveName(name)) {
        StrCopy(out, name, LOAD_PATH_CHARS);
        return true;
    }
    // A disk model may name its lineage relative to its own folder; an absolute disk path is
    // refused.
    if (!PathIsRelative(name))
        return false;
    wchar_t folder[LOAD_PATH_CHARS];
    PathRemoveFilename(folder, fileName, LOAD_PATH_CHARS);
    // A model name without a folder part leaves nothing to join, so the lineage name is used
    // alone.
    if (!folder[0]) {
        StrCopy(out, name, LOAD_PATH_CHARS);
        return true;
    }
    return PathGetFullPathFrom(out, name, LOAD_PATH_CHARS, folder);
}

// Skeletons whose lineage files are being loaded, outermost first.  A
// lineage file loads its own lineage in turn, so a chain of files recurses
// once per file: it may run no deeper than the lineage indices reach, and
// a file that names one of the skeletons still loading would close a loop.
const unsigned LINEAGE_MAX_DEPTH = 255;
// A stack of the skeletons whose lineage loop is running; the first s_lineageDepth entries are in
// use.
ModelSkeleton* s_lineageLoading[LINEAGE_MAX_DEPTH];
unsigned s_lineageDepth;
// Lineage records that failed while a chain loads.  They stay cached, and
// so fail at once when another level (or a level's retry after rebloating)
// names them again, until the outermost load ends: a chain with one bad
// file then costs one load per file, not two to the power of its depth.
TArray<ModelSkeleton*> s_lineageFailed;

// A record is listed once even when several levels report it, because DestroyFailedLineage
// destroys each entry and a second one would point to freed memory.
void DeferLineageDestroy(ModelSkeleton* lineage) {
    for (ModelSkeleton* s : s_lineageFailed)
        if (s == lineage)
            return;
    s_lineageFailed.Add(lineage);
}

// Runs when the outermost chain is done. A record that has gained an instance meanwhile is left
// alone; the others leave the cache, so a later load reads their files afresh.
void DestroyFailedLineage() {
    for (ModelSkeleton* s : s_lineageFailed)
        if (!s->m_instanceCount)
            ModelDataDestroy(s);
    s_lineageFailed.SetCount(0);
}

// Compares record addresses, which is enough because the cache gives one record per file name.
bool LineageIsLoading(const ModelSkeleton* skel) {
    for (unsigned i = 0; i < s_lineageDepth; ++i)
        if (s_lineageLoading[i] == skel)
            return true;
    return false;
}

// Reads the name lists, parses the skeleton chunk and loads the lineage files. A nonzero return
// means the record has been cleared, and ModelLoad then expands the file again and makes a second
// attempt.
unsigned ModelSkeletonReadFile(ModelSkeleton* skel, const wchar_t* fileName, HRiff riff) {
    bool archive = IsArchiveName(fileName);
    ModelReadNameList(skel, riff, CHUNK_SOUND_FILES, archive, &skel->m_soundFileCount, &skel->m_soundFiles);
    ModelReadNameList(skel, riff, CHUNK_LINEAGE, archive, &skel->m_lineageCount, &skel->m_lineageNames);
    ModelReadNameList(skel, riff, CHUNK_SPAWN_FILES, archive, &skel->m_spawnFileCount, &skel->m_spawnFiles);
    if (skel->m_lineageCount) {
        // The array is one of the record's blocks and starts out as nulls. ReleaseSkeletonLinks
        // skips nulls, so the record can be cleared at any point while the loop below is still
        // filling it.
        skel->m_lineage = static_cast<ModelSkeleton**>(MdlDataAlloc(skel, skel->m_lineageCount, sizeof(ModelSkeleton*)));
        if (!skel->m_lineage)
            skel->m_lineageCount = 0;
    }

    bool present;
    unsigned code = ReadCheckedChunk(riff, CHUNK_SKELETON, &present, ParseSkeleton, skel);
    if (code) {
        ModelLogLoadFailure(fileName, code);
        ModelSkeletonClear(skel);
        SetDefaultCylinders(skel);
        return code;
    }

    if (!skel->m_lineageCount)
        return 0;
    // Tested before the push, so the stack array is not overrun. The record is cleared because a
    // skeleton without its lineage is treated as failed.
    if (s_lineageDepth >= LINEAGE_MAX_DEPTH) {
        LogName(LOG_SEVERITY_WARNING, L"Model: lineage chain deeper than 255 files at '%s'", fileName);
        ModelLogLoadFailure(fileName, MODEL_LOAD_LINEAGE);
        ModelSkeletonClear(skel);
        return MODEL_LOAD_CHUNK_END;
    }
    // Pushed after the skeleton itself has parsed. A file that names itself finds its own cached
    // record, which ModelLoad returns without parsing, and LineageIsLoading then recognises it
    // here.
    s_lineageLoading[s_lineageDepth++] = skel;
    code = 0;
    for (unsigned i = 0; i < skel->m_lineageCount; ++i) {
        wchar_t path[LOAD_PATH_CHARS];
        ModelSkeleton* lineage = nullptr;
        // Asks for the skeleton alone. For a file not yet cached this recurses into
        // ModelSkeletonReadFile and loads that file's own lineage in turn; lineage stays null when
        // the name could not be resolved.
        if (ResolveLineageName(fileName, skel->m_lineageNames[i], path))
            ModelLoad(path, nullptr, &lineage, nullptr);
        bool loops = lineage && LineageIsLoading(lineage);
        if (loops)
            LogName(LOG_SEVERITY_WARNING, L"Model: lineage of '%s' loops back to a file being loaded", fileName);
        if (!lineage || loops || !lineage->IsValid()) {
            ModelLogLoadFailure(fileName, MODEL_LOAD_LINEAGE);
            // The failed record goes at once, unless a model still holds it
            // (or it is still being loaded further up).
            if (lineage && !loops && !lineage->m_instanceCount)
                DeferLineageDestroy(lineage);
            skel->m_lineage[i] = nullptr;
            // This releases the lineage skeletons taken in earlier rounds and frees the array
            // being filled, so the loop has to end here.
            ModelSkeletonClear(skel);
            code = MODEL_LOAD_CHUNK_END;
            break;
        }
        // The array entry and the reference go together: each entry that is not null stands for
        // one instance, which ReleaseSkeletonLinks gives back.
        skel->m_lineage[i] = lineage;
        ModelDataAddRef(lineage);
    }
    // Failures above leave the loop by break and not by return, so each push is matched by this
    // pop. At depth 0 no chain is running and the failed records can go.
    if (!--s_lineageDepth)
        DestroyFailedLineage();
    return code;
}

// Removes the impostor flag from models that are too simple or too flat. It needs the geosets as
// well as the cylinders, so ModelLoad calls it when one call has parsed both records.
void ApplyImpostorRule(ModelGeometry* geom, ModelSkeleton* skel) {
    if (!geom->m_geosets || !(skel->m_skeletonFlags & MODEL_SKELETON_FLAG_IMPOSTOR))
        return;
    unsigned parts = geom->m_sClouds.cloudCount + geom->m_cloths.count + geom->m_lightningCount +
                     geom->m_streakCount + geom->m_geosetCount;
    // Adds up the index counts of detail level 2, the last of the three levels, in 64 bits.
    uint64_t lowDetail = 0;
    for (unsigned i = 0; i < geom->m_geosetCount; ++i)
        lowDetail += geom->m_geosets[i].head.indexCount[2];
    // The height is the distance between the second and third cylinder values, in whichever order
    // they come.
    float height = skel->boundingCylinders[0][1] - skel->boundingCylinders[0][2];
    if (height < 0)
        height = -height;
    // Both simplicity limits must be missed, but flatness alone is enough. One geoset with 240
    // low-detail indices loses the flag; two geosets with 100 each keep it, as they are two parts;
    // a height of 1.5 loses it whatever the rest.
    if ((lowDetail < IMPOSTOR_MIN_LOW_DETAIL_INDICES && parts < IMPOSTOR_MIN_PARTS) || height < IMPOSTOR_MIN_HEIGHT)
        skel->m_skeletonFlags &= ~MODEL_SKELETON_FLAG_IMPOSTOR;
}

} // namespace

// ---- cache ----

ModelFileData* ModelDataFind(unsigned kind, const wchar_t* fileName) {
    // A pure lookup: it neither loads the file nor takes a reference, and a record on s_unused
    // stays there until ModelDataAddRef.
    if (!fileName)
        return nullptr;
    ModelFileLookup key = {kind, fileName};
    return s_cache.Find(key);
}

bool ModelDataIsLoaded(unsigned kind, const wchar_t* fileName) {
    // True means that a record exists in the cache. It may be the empty record of a file that
    // failed to parse.
    return ModelDataFind(kind, fileName) != nullptr;
}

ModelGeometry* ModelGeometryCreate(const wchar_t* fileName) {
    // The new record is empty and not yet in s_cache; FindOrCreate adds it.
    return CreateRecord<ModelGeometry>(MODEL_DATA_GEOMETRY, fileName);
}

ModelSkeleton* ModelSkeletonCreate(const wchar_t* fileName) {
    return CreateRecord<ModelSkeleton>(MODEL_DATA_SKELETON, fileName);
}

// The counterpart of CreateRecord: the record was built by placement new in a MemAlloc block, so
// it is destroyed by an explicit destructor call and MemFree, and delete would not fit. The purge
// loops count on the destruction taking the record off s_unused.
void ModelDataDestroy(ModelFileData* node) {
    if (!node)
        return;
    node->~ModelFileData();
    MemFree(node);
}

void ModelDataAddRef(ModelFileData* node) {
    if (!node) {
        AssertFail("node", __FILE__, __LINE__);
        return;
    }
    // Takes the record back from the waiting list if it was there, so a purge cannot destroy a
    // record that is in use.
    s_unused.Unlink(node);
    ++node->m_instanceCount;
}

// Gives back one instance. With destroyNow the last release destroys the record at once; otherwise
// it starts waiting on s_unused. A release without a matching reference is reported and ignored,
// as the count would wrap.
void ModelDataRelease(ModelFileData* node, bool destroyNow) {
    if (!node || !node->m_instanceCount) {
        AssertFail("node->m_instanceCount", __FILE__, __LINE__);
        return;
    }
    if (--node->m_instanceCount)
        return;
    ASSERT(!node->m_unusedLink.IsLinked());
    if (destroyNow) {
        ModelDataDestroy(node);
        return;
    }
    // Every record waits the same time and joins at the tail, so the list stays sorted by expiry
    // and ModelDataPurge may stop at the first record that is not due.
    node->m_expiry = TimeGetMs() + MODEL_UNUSED_EXPIRY_MS;
    s_unused.LinkTail(node);
}

void ModelDataPurge() {
    unsigned now = TimeGetMs();
    while (ModelFileData* node = s_unused.Head()) {
        // The signed difference keeps working when the millisecond clock wraps: with now = 5 and
        // an expiry of 0xFFFFFFF0 the difference is 21, so the record is due. A plain comparison
        // would keep it.
        if ((int)(now - node->m_expiry) <= 0)
            break;
        // Destroying a skeleton can release its lineage skeletons onto the tail of this list. They
        // get a fresh expiry later than now, so they wait their turn and are not destroyed in this
        // pass.
        ModelDataDestroy(node);
    }
}

void ModelDataPurgeAll() {
    // The head is fetched anew each time, so lineage skeletons and parents that a destroyed record
    // releases onto the list are destroyed in the same loop.
    while (ModelFileData* node = s_unused.Head())
        ModelDataDestroy(node);
}

void ModelSetKeepUnused(bool on) {
    s_keepUnused = on;
}

bool ModelGetKeepUnused() {
    return s_keepUnused;
}

// The number logged is the load code of the section that failed.
void ModelLogLoadFailure(const wchar_t* fileName, unsigned code) {
    wchar_t* printable = FileNameFromPath(fileName);
    LogMsgW(LOG_SEVERITY_WARNING, L"Model: load failed on '%s' (%u)", printable ? printable : L"", code);
    MemFree(printable);
}

// ---- loading ----

HFile ModelOpenFile(const wchar_t* fileName, unsigned openFlags) {
    if (!fileName)
        return nullptr;
    // Opens the expanded form and gives the handle to the caller. MODEL_OPEN_NO_EXPAND turns the
    // call into a quiet probe: nothing is expanded, and a file that is not there is not logged.
    unsigned error = 0;
    HFile file = OpenExpanded(fileName, !(openFlags & MODEL_OPEN_NO_EXPAND), &error);
    if (!file && !(openFlags & MODEL_OPEN_NO_EXPAND))
        LogFileNotOpened(L"Model: file '%s' could not be opened (%u)", fileName, error);
    return file;
}

// Opens the collision stream of an archive model, expanding the stored form once when the stream
// is missing. A disk name is opened directly, so it must be the collision file itself. The caller
// owns the handle; error may be null.
HFile ModelOpenCollisionFile(const wchar_t* fileName, unsigned* error) {
    unsigned code = 0;
    HFile file = nullptr;
    if (fileName) {
        unsigned fileId = ExtractArchiveFileId(fileName, nullptr);
        if (!fileId) {
            file = FileOpen(fileName, FILE_OPEN_READ, &code);
        } else {
            file = FileOpenInArchive(nullptr, fileId, STREAM_COLLISION, FILE_OPEN_READ, &code);
            if (!file) {
                // When the stored form is missing too, code keeps the error of this open and not
                // that of the collision stream. The handle just proves that the stream exists and
                // is closed before BloatStored opens it.
                if (HFile stored = FileOpenInArchive(nullptr, fileId, STREAM_STORED, FILE_OPEN_READ, &code)) {
                    HandleClose(stored);
                    BloatStored(fileId);
                    file = FileOpenInArchive(nullptr, fileId, STREAM_COLLISION, FILE_OPEN_READ, &code);
                }
            }
        }
    } else {
        code = FILE_ERROR_BAD_ARGUMENT;
    }
    if (error)
        *error = code;
    if (!file)
        LogFileNotOpened(L"Model: collision data for model file '%s' could not be opened (%u)",
                         fileName ? fileName : L"", code);
    return file;
}

// Finds or creates the records asked for and parses those that are new; pass null for a kind that
// is not wanted. The records come back without a reference, so a caller that keeps one must call
// ModelDataAddRef. fileOut receives a handle, which the caller then owns, just when this call
// opened the file; when everything was cached it stays null.
void ModelLoad(const wchar_t* fileName, ModelGeometry** geomOut, ModelSkeleton** skelOut, HFile* fileOut) {
    if (fileOut)
        *fileOut = nullptr;
    if (!fileName) {
        AssertFail("fileName", __FILE__, __LINE__);
        return;
    }
    ModelGeometry* geom = nullptr;
    ModelSkeleton* skel = nullptr;
    bool parseGeom = false, parseSkel = false;
    // Records are handed out before the parse and stay cached if it fails, so the caller must look
    // at the record's contents to learn whether the load worked.
    if (geomOut) {
        geom = static_cast<ModelGeometry*>(FindOrCreate(MODEL_DATA_GEOMETRY, fileName, &parseGeom));
        *geomOut = geom;
    }
    if (skelOut) {
        skel = static_cast<ModelSkeleton*>(FindOrCreate(MODEL_DATA_SKELETON, fileName, &parseSkel));
        *skelOut = skel;
    }
    if (!parseGeom && !parseSkel)
        return;

    unsigned fileId = ExtractArchiveFileId(fileName, nullptr);
    unsigned error = 0;
    HFile file = OpenExpanded(fileName, true, &error);
    if (!file) {
        LogFileNotOpened(L"Model: file '%s' could not be opened (%u)", fileName, error);
        return;
    }

    unsigned size = 0;
    const void* data = FileReadLock(file, &size);
    HRiff riff = nullptr;
    unsigned type = RiffGetType(size, data);
    // The other types are not opened as containers. riff stays null, the parse steps below are
    // skipped, and the new records remain empty.
    if (type == 2 || type == 5)
        riff = RiffOpenData(RIFF_OPEN_IN_PLACE, size, data);
    if (!riff)
        LogName(LOG_SEVERITY_WARNING, L"Model: invalid model file '%s'", fileName);

    // The skeleton goes first because its failure can replace the file. The geometry is then
    // parsed from the new bytes, not from the ones that were rejected.
    if (riff && parseSkel && ModelSkeletonReadFile(skel, fileName, riff)) {
        LogName(LOG_SEVERITY_NOTE, L"Model: rebloating '%s'", fileName);
        ModelSkeletonClear(skel);
        // The container was opened in place and points into the locked data, so it is closed
        // before the lock is released. Both variables are nulled so that the cleanup at the end
        // does not release them twice.
        HandleClose(riff);
        riff = nullptr;
        FileReadRelease(file, data);
        data = nullptr;
        // A disk file has no stored form to expand; it is locked and parsed once more as it is.
        if (fileId) {
            BloatStored(fileId);
            // The expansion rewrote stream 2: read what it wrote, not the
            // bytes the old handle may still hold.
            if (HFile fresh = FileOpenInArchive(nullptr, fileId, LOAD_STREAM_EXPANDED, FILE_OPEN_READ, &error)) {
                HandleClose(file);
                file = fresh;
            }
        }
        // The bytes may come from a new handle, so the size and the type are determined again.
        data = FileReadLock(file, &size);
        type = RiffGetType(size, data);
        if (type == 2 || type == 5)
            riff = RiffOpenData(RIFF_OPEN_IN_PLACE, size, data);
        // There is one retry. If it fails as well, ModelSkeletonReadFile has already logged the
        // failure and cleared the record, so the result is not needed.
        if (riff)
            ModelSkeletonReadFile(skel, fileName, riff);
        else
            LogName(LOG_SEVERITY_WARNING, L"Model: invalid model file '%s'", fileName);
    }

    if (riff && parseGeom) {
        bool archive = fileId != 0;
        // The two name lists must be on the record before the chunk is parsed, since the material
        // parsers check texture and file indices against their counts.
        ModelReadNameList(geom, riff, CHUNK_TEXTURE_FILES, archive, &geom->m_texFileCount, &geom->m_texFiles);
        ModelReadNameList(geom, riff, CHUNK_MATERIAL_FILES, archive, &geom->m_mtlFileCount, &geom->m_mtlFiles);
        bool present;
        unsigned code = ReadCheckedChunk(riff, CHUNK_GEOMETRY, &present, ParseGeometry, geom);
        // A failed geometry is cleared and left empty; unlike a failed skeleton it does not lead
        // to a new expansion.
        if (code) {
            ModelLogLoadFailure(fileName, code);
            ModelGeometryClear(geom);
        }
        // Set after the parse and after a possible clear, because ModelGeometryClearArrays resets
        // all geometry flags.
        if (!fileId)
            geom->m_geometryFlags |= MODEL_GEOMETRY_FLAG_DISK_FILE;
    }

    // Skipped when one of the two records came from the cache. After a failed geometry parse the
    // call has no effect, as there are no geosets.
    if (riff && parseGeom && parseSkel)
        ApplyImpostorRule(geom, skel);
    if (riff)
        HandleClose(riff);
    // Released after the container that reads from it has been closed.
    if (data)
        FileReadRelease(file, data);
    if (fileOut)
        *fileOut = file;
    else
        HandleClose(file);
}

// ---- clearing ----

void ModelGeometryClear(ModelGeometry* geom) {
    ModelGeometryClearArrays(geom);
}

// Releases the lineage skeletons (unless the lineage array is the
// parent's) and the parent.
static void ReleaseSkeletonLinks(ModelSkeleton* skel) {
    ModelSkeleton* parent = skel->m_parent;
    // A skeleton that uses its parent's lineage array holds no references through it; the parent
    // does. Releasing them here as well would take away instances that were never counted.
    if (skel->m_lineage && (!parent || skel->m_lineage != parent->m_lineage)) {
        for (unsigned i = 0; i < skel->m_lineageCount; ++i)
            if (skel->m_lineage[i])
                ModelDataRelease(skel->m_lineage[i], false);
    }
    // The links are nulled before the parent is released, so a second call finds nothing to
    // release.
    skel->m_lineage = nullptr;
    skel->m_parent = nullptr;
    // The parent goes last, because its m_lineage was needed for the comparison above and this may
    // drop its last instance.
    if (parent)
        ModelDataRelease(parent, false);
}

void ModelSkeletonClear(ModelSkeleton* skel) {
    // The links come first: the lineage array lies in the blocks that the next call frees.
    ReleaseSkeletonLinks(skel);
    ModelSkeletonClearArrays(skel);
}

// The arrays go with the record's blocks; only the links need releasing.
ModelSkeleton::~ModelSkeleton() {
    // This body runs before the base destructor frees the blocks, so the lineage array can still
    // be read.
    ReleaseSkeletonLinks(this);
}

void ModelSkeletonCopyParsed(ModelSkeleton* dest, const ModelSkeleton* parent) {
    // Every parsed field from the flags word to the end of the record; the
    // copy keeps its own lineage array and parent link.
    ModelSkeleton** lineage = dest->m_lineage;
    ModelSkeleton* link = dest->m_parent;
    const uint8_t* from = reinterpret_cast<const uint8_t*>(&parent->m_skeletonFlags);
    const uint8_t* end = reinterpret_cast<const uint8_t*>(parent) + sizeof(ModelSkeleton);
    // Copies pointers and not arrays: the copy's sequences, bones and other arrays lie in the
    // parent's blocks, so the parent must stay alive as long as the copy uses them. The plain
    // memcpy relies on the parsed fields being declared together after m_skeletonFlags; a member
    // placed there that owns memory would end up with two owners.
    memcpy(&dest->m_skeletonFlags, from, (size_t)(end - from));
    dest->m_lineage = lineage;
    dest->m_parent = link;
}
