// Model system: records shared inside engine/model.
//
// ModelGeometry and ModelSkeleton are the parsed, read-only data of one
// model file, cached by (kind, file name) and shared by every model of that
// file.  The parsers fill them from the expanded chunks (4000 and its name
// lists; 4001 and its name lists) into in-memory arrays: every array is one
// heap block owned by the record and listed in its block list, so clearing
// a record frees exactly what its parse allocated; nothing points into the
// file data, which the loader releases after the parse.
#pragma once
#include <stdint.h>
#include "base/rtl/hashtable.h"
#include "base/rtl/list.h"
#include "base/rtl/str.h"
#include "base/services/riff.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grtex.h"
#include "engine/model/mdlchunk.h"

struct MdlMtls;
struct MdlOverlayGeometry;
struct HGrTexture__;
typedef HGrTexture__* HGrTexture;

// ---- load codes ----
// What a parse reports; 0 is success.  Logged as "Model: load failed on
// '%S' (%u)".
enum : unsigned {
    MODEL_LOAD_OK = 0,
    MODEL_LOAD_LINEAGE = 2,          // a lineage file has no sequences
    MODEL_LOAD_HEADER = 3,
    MODEL_LOAD_CHUNK_END = 4,        // the blocks do not end exactly at the chunk end
    MODEL_LOAD_VERSION = 6,
    MODEL_LOAD_SEQUENCES = 8,
    MODEL_LOAD_ATTACHMENTS = 9,
    MODEL_LOAD_MATERIALS = 11,
    MODEL_LOAD_BONES = 12,
    MODEL_LOAD_TEX_ANIMS = 13,
    MODEL_LOAD_GEOSETS = 14,         // also collision meshes
    MODEL_LOAD_PARTICLES = 15,
    MODEL_LOAD_COLOR2_TRACKS = 15,
    MODEL_LOAD_CLOTH = 16,
    MODEL_LOAD_VIS_TRACKS = 17,
    MODEL_LOAD_COLOR_TRACKS = 18,
    MODEL_LOAD_CYLINDERS = 19,
    MODEL_LOAD_LIGHTS = 20,          // also light animations
    MODEL_LOAD_EVENTS = 23,
    MODEL_LOAD_SOUNDS = 25,
    MODEL_LOAD_LIGHTNING = 27,
    MODEL_LOAD_VIS_ACTIONS = 28,
    MODEL_LOAD_STREAKS = 29,
    MODEL_LOAD_FLOAT_TRACKS = 30,
    MODEL_LOAD_BYTE_TRACKS = 31,
    MODEL_LOAD_VEC4_TRACKS = 32,
    MODEL_LOAD_DEFORMERS = 33,
    MODEL_LOAD_SPAWNS = 34,
};

// ---- record kinds and flags ----
enum : unsigned {
    MODEL_DATA_SKELETON = 0,
    MODEL_DATA_GEOMETRY = 1,

    MODEL_GEOMETRY_FLAG_ROOT_TRANSFORM = 0x1,
    MODEL_GEOMETRY_FLAG_EFFECTS = 0x2,
    MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM = 0x4,
    MODEL_GEOMETRY_FLAG_RESERVE_TEX_PROJECTION_TRANSFORM = 0x8,
    MODEL_GEOMETRY_FLAG_CLASS_1000 = 0x20,
    MODEL_GEOMETRY_FLAG_DISK_FILE = 0x40,

    MODEL_SKELETON_FLAG_IMPOSTOR = 0x1,
    MODEL_SKELETON_FLAG_ANIMATES = 0x2,
    MODEL_SKELETON_FLAG_COMPOSITED = 0x4,

    // Transform numbers (bone numbers of groups, streaks and clouds) stay
    // below this: the group count they raise sizes the model's transform
    // table, and bone counts are 32-bit only on paper.
    MDL_MAX_TRANSFORMS = 0x10000,
};

// ---- the cache record ----
struct ModelFileLookup {
    unsigned kind;
    const wchar_t* name;
};

class ModelFileKey {
public:
    typedef ModelFileLookup Lookup;
    ModelFileKey() : m_kind(0), m_name(L"") {}
    bool Equals(const Lookup& key) const { return m_kind == key.kind && !StrCmpI(m_name, key.name); }
    static unsigned Hash(const Lookup& key) { return StrHashI(key.name); }
    unsigned KeyHash() const { return StrHashI(m_name); }

    unsigned m_kind;          // MODEL_DATA_SKELETON or MODEL_DATA_GEOMETRY
    const wchar_t* m_name;    // UTF-16, stored behind the record
};

struct ModelFileData : THashTableNode<ModelFileData, ModelFileKey> {
    ModelFileData() {}
    virtual ~ModelFileData();
    ModelFileData(const ModelFileData&) = delete;
    ModelFileData& operator=(const ModelFileData&) = delete;

    long m_instanceCount = 0;     // holders of the record
    void* m_auxData = nullptr;    // a further heap block and its size
    unsigned m_auxBytes = 0;
    unsigned m_expiry = 0;        // TimeGetMs when an unused record is due
    TLink<ModelFileData> m_unusedLink;

    // Heap blocks of the parsed arrays (freed by the clear operations).
    TArray<void*> m_blocks;
};

// ---- parsed geometry (chunk 4000) ----
struct MdlLightAnim {
    uint32_t light, value;    // light number from 1
    uint32_t colorCount, intensityCount, nearCount, farCount;
    int32_t* colorTimes;      // model-clock units
    uint8_t (*colors)[3];
    int32_t* intensityTimes;
    float* intensities;
    int32_t* nearTimes;
    float* nears;
    int32_t* farTimes;
    float* fars;
};

struct MdlLayeredMtl {
    uint32_t flags;           // renderer material flags
    uint32_t flags2;          // second flags
    uint8_t fileFlags;
    uint8_t sortOrder;        // renderer sort group
    uint32_t value;
    uint32_t trackIndex;      // resolved by the build
    uint8_t pixelShaderId;
    uint8_t shaderCount;      // layers
    uint32_t firstLayer;
};

struct MdlLayer {
    uint8_t slotCode;
    uint32_t flags;           // renderer layer flags (MdlConvertLayerFlags)
    int8_t texCoordSource;
    uint32_t texTransformHash;
    uint32_t value;
    uint8_t texOp;            // renderer texture op (MdlConvertStageOp)
    uint8_t texIndex;         // bits 0-6 texture file list, bit 7 cube texture
};

struct MdlLayeredMtls {
    unsigned mtlCount;
    MdlLayeredMtl* mtls;
    unsigned layerCount;
    MdlLayer* layers;
    unsigned slotCodes;       // header word 0x20
};

struct MdlBinaryTex {
    uint32_t flags;           // renderer layer flags
    uint8_t texIndex;
    uint8_t slotCode;
};

struct MdlBinaryConst {
    uint32_t kind, value2;
    uint32_t constIndex;      // GrMatConstFind of the name, set by the build
    const char* name;
};

struct MdlTexTransform {
    uint32_t first, slot, second;
};

struct MdlBinaryMtl {
    uint32_t flags, flags2;
    uint8_t fileFlags;
    uint8_t mtlFileIndex;     // into the material file list (4013)
    uint32_t value;
    uint32_t trackIndex;
    uint8_t texCount, transformCount;
    uint32_t firstTex, firstConst, endConst, firstTransform;
};

struct MdlBinaryMtls {
    unsigned mtlCount;
    MdlBinaryMtl* mtls;
    unsigned texCount;
    MdlBinaryTex* texs;
    unsigned constCount;
    MdlBinaryConst* consts;
    unsigned transformCount;
    MdlTexTransform* transforms;
    unsigned slotCodes;
};

struct MdlCloths {
    unsigned bytes;           // expanded cloth bytes (read by the cloth code)
    unsigned count;
    uint8_t* data;
};

struct MdlClothForce {
    float weight;             // gravity 980 x weight, wind / weight
    uint32_t rigidness;       // relaxation passes, 1-31
};

struct MdlLightning {
    MdlLightningRecord rec;
    uint32_t firstSource, firstEnd;
};

struct MdlGeoset {
    MdlGeosetHead head;       // counts and the file vertex format word
    unsigned fvf;             // GR_FVF_ form of head.fileFvf
    unsigned stride;
    uint16_t* indices[3];     // per detail level; equal counts share a list
    uint8_t* vertices;        // vertexCount x stride, interleaved
    uint32_t* matrixCounts;   // groupCount
    uint32_t* matrixIndices;  // matrixIndexCount
    MdlLockedVertex* locked;  // lockedCount
};

struct MdlCollisionMesh {
    uint32_t indexCount, vertexCount;
    uint16_t* indices;
    float (*positions)[3];
    HGrGeoset geoset;         // positions only; closed when the geometry is cleared
};

typedef MdlStreakEmitterRecord MdlStreakEmitter;

struct MdlVisActionList {
    uint32_t count;
    MdlVisAction* actions;
};

struct MdlEmitter {
    MdlEmitterRecord rec;
    uint32_t cloudIndex;      // its cloud
    uint32_t indexInCloud;
};

struct MdlParticles {
    unsigned cloudCount;
    MdlCloudRecord* clouds;
    unsigned emitterCount;
    MdlEmitter* emitters;     // sorted by the low byte of the attachment index
    unsigned obstacleCount;
    MdlPlane* obPlanes;
    float* obDrags;
    uint32_t* obTypes;        // 0-3
};

struct ModelGeometry : ModelFileData {
    ~ModelGeometry() override;

    unsigned m_geometryFlags = 0;
    uint32_t m_skelSignature = 0;
    uint32_t m_visSignature = 0;
    uint32_t m_classFlags = 0;
    uint32_t m_sectionFlags = 0;
    float m_lodError[2] = {0, 0};
    unsigned m_groupCount = 0;

    unsigned m_texFileCount = 0;      // chunk 4005
    wchar_t** m_texFiles = nullptr;
    unsigned m_mtlFileCount = 0;      // chunk 4013
    wchar_t** m_mtlFiles = nullptr;

    unsigned m_lightCount = 0;
    MdlLight* m_lights = nullptr;
    unsigned m_lightAnimCount = 0;
    MdlLightAnim* m_lightAnims = nullptr;
    MdlLayeredMtls m_layeredMtls = {};
    MdlBinaryMtls m_binaryMtls = {};
    MdlCloths m_cloths = {};
    unsigned m_lightningCount = 0;
    MdlLightning* m_lightnings = nullptr;
    unsigned m_lightningSourceCount = 0;
    MdlLightningSource* m_lightningSources = nullptr;
    unsigned m_lightningEndCount = 0;
    MdlLightningEnd* m_lightningEnds = nullptr;
    unsigned m_geosetCount = 0;
    MdlGeoset* m_geosets = nullptr;
    unsigned m_collisionCount = 0;
    MdlCollisionMesh* m_collisions = nullptr;
    unsigned m_streakCount = 0;
    MdlStreakRecord* m_streaks = nullptr;
    unsigned m_streakEmitterCount = 0;
    MdlStreakEmitter* m_streakEmitters = nullptr;
    unsigned m_visActionCount = 0;
    MdlVisActionList* m_visActions = nullptr;
    MdlParticles m_sClouds = {};
    // Material sets built for models of this geometry (engine/model/mdlmtl.h),
    // long-held ones first.
    TList<MdlMtls> m_lMtls;

    // ---- renderer objects of the file, made by the first build ----
    // The arrays are blocks of the record; the handles are closed when the
    // geometry is cleared (ModelBuildReleaseGeometry).
    bool m_keysResolved = false;               // material keys resolved against the skeleton
    HGrGeoset* m_grGeosets = nullptr;          // 3 x geosets: level 0s, level 1s, level 2s
    HGrTexture* m_baseTexs = nullptr;          // per texture list entry, null until a layer needs it
    HGrTexture m_fileBlitTexs[6] = {};         // per slot, the texture the file names for it
    HGrTexture m_fileBlitCompanions[6] = {};   // per slot, the next list entry
    HGrTexture* m_mipTexs = nullptr;           // texture mode 1, per list entry
    uint32_t* m_clothMtls = nullptr;           // per cloth, its material
    MdlClothForce* m_clothForces = nullptr;    // per cloth, its weight and rigidness
    MdlOverlayGeometry* m_overlay = nullptr;   // overlay geometry (engine/model/mdloverlay.h)
};

// ---- parsed skeleton (chunk 4001) ----
struct MdlBone {
    MdlBoneHead head;
    uint16_t transCount, rotCount, scaleCount;
    int32_t* transTimes;
    float (*translations)[3];
    int32_t* rotTimes;
    float (*rotations)[4];    // x, y, z, w
    int32_t* scaleTimes;
    float (*scales)[3];
};

struct MdlVisTrack {
    MdlVisTrackHead head;
    int32_t* times;
};

struct MdlDeformer {
    MdlDeformerHead head;
    uint32_t* bones;          // bone numbers from 1
};

struct MdlTexAnim {
    MdlTexAnimHead head;
    uint16_t transCount, scaleCount;
    int32_t* transTimes;
    float (*translations)[3];
    int32_t* scaleTimes;
    float (*scales)[3];
};

// A key track: value word, key count, times, then keyCount values of
// valueBytes each (4 colour, 4 float, 1 byte, 16 four-float).
struct MdlTrack {
    uint32_t value;
    uint32_t keyCount;
    int32_t* times;
    uint8_t* values;
};

struct MdlTracks {
    unsigned count;
    MdlTrack* tracks;
};

struct ModelSkeleton : ModelFileData {
    unsigned m_skeletonFlags = 0;
    float boundingCylinders[3][3] = {{36, 72, 0}, {36, 72, 0}, {36, 72, 0}};
    float m_drawDistance = 0;
    uint32_t m_skelSignature = 0;
    uint32_t m_visSignature = 0;
    uint32_t m_classFlags = 0;
    uint32_t m_sectionFlags = 0;
    uint32_t m_fileKey = 0;
    float m_fileScale = 0;

    unsigned m_soundFileCount = 0;    // chunk 4006
    wchar_t** m_soundFiles = nullptr;
    unsigned m_spawnFileCount = 0;    // chunk 4014
    wchar_t** m_spawnFiles = nullptr;
    unsigned m_lineageCount = 0;      // chunk 4008
    wchar_t** m_lineageNames = nullptr;
    ModelSkeleton** m_lineage = nullptr;
    ModelSkeleton* m_parent = nullptr;

    unsigned m_attachmentCount = 0;
    MdlAttachment* m_attachments = nullptr;
    unsigned m_boneCount = 0;
    uint32_t m_boneWord = 0;          // header word 0x30
    MdlBone* m_bones = nullptr;
    unsigned m_visTrackCount = 0;
    MdlVisTrack* m_visTracks = nullptr;
    unsigned m_eventCount = 0;
    float* m_eventTimes = nullptr;    // seconds
    uint8_t* m_eventKinds = nullptr;
    unsigned m_sequenceCount = 0;
    MdlSequence* m_sequences = nullptr;
    unsigned m_deformerCount = 0;
    MdlDeformer* m_deformers = nullptr;
    unsigned m_soundEventCount = 0;
    uint32_t* m_soundEventSequences = nullptr;
    MdlSoundEvent* m_soundEvents = nullptr;
    unsigned m_keyedSoundCount = 0;
    MdlKeyedSound* m_keyedSounds = nullptr;
    unsigned m_texAnimCount = 0;
    uint32_t m_texAnimWord = 0;
    MdlTexAnim* m_texAnims = nullptr;
    MdlTracks m_colorTracks = {};
    MdlTracks m_color2Tracks = {};
    MdlTracks m_floatTracks = {};
    MdlTracks m_byteTracks = {};
    MdlTracks m_vec4Tracks = {};
    unsigned m_spawnCount = 0;
    int32_t* m_spawnTimes = nullptr;
    uint32_t* m_spawnKinds = nullptr;
    uint32_t* m_spawnIndexes = nullptr;

    ~ModelSkeleton() override;      // releases the lineage and the parent
    bool IsValid() const { return m_sequenceCount != 0; }
};

// ---- parsing ----
// The parsers read one chunk's bytes (as locked from the open container)
// into an empty record and return a load code.  On failure the record may
// hold part of the parse: the caller clears it.  The name lists must be read
// first (ModelReadNameList): the parsers check indices against them.
unsigned ModelGeometryParse(ModelGeometry* geom, const void* data, unsigned bytes);
unsigned ModelSkeletonParse(ModelSkeleton* skel, const void* data, unsigned bytes);

// Reads name-list chunk id of the container into *count / *names (pointer
// table and strings in one block, owned by the record's block list).  For a
// model of the archive (isArchive), names that are no archive pseudo-path
// are logged and dropped from the list, keeping the others' positions as
// empty names.  False when the chunk is damaged (nothing read).
bool ModelReadNameList(ModelFileData* rec, HRiff riff, unsigned id, bool isArchive, unsigned* count,
                       wchar_t*** names);

// Frees every array the parse allocated and resets the parsed fields (the
// name, kind, instance count and links stay).  Lineage skeletons and the
// parent are released by the loader before this runs.
void ModelGeometryClearArrays(ModelGeometry* geom);
void ModelSkeletonClearArrays(ModelSkeleton* skel);

// Allocates a zero-filled array block of count x size bytes owned by rec;
// null (nothing allocated) when the heap cannot give it.
void* MdlDataAlloc(ModelFileData* rec, uint64_t count, uint64_t size);

// ---- loading ----
// Free what the record owns and reset its loaded state (the name, kind,
// count and links stay); a skeleton releases its lineage skeletons (unless
// the lineage array is its parent's) and its parent first.
void ModelGeometryClear(ModelGeometry* geom);
void ModelSkeletonClear(ModelSkeleton* skel);
// Copies the parsed fields of a cached skeleton into a private copy, which
// then shares the parent's arrays.
void ModelSkeletonCopyParsed(ModelSkeleton* dest, const ModelSkeleton* parent);

// ---- material conversions (shared with the effects file) ----
// Stored layer or texture flag word -> renderer layer flags.
uint32_t MdlConvertLayerFlags(uint32_t stored);
// Stored texture stage code -> renderer texture op (codes above 12 give 0).
uint8_t MdlConvertStageOp(uint8_t code);
// Stored layered-material sort code -> renderer sort group.
uint8_t MdlConvertSortCode(uint8_t code);
