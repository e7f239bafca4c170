// Fixture writers for model files and model effects files.
//
// Written from the file layouts alone and sharing no code with
// engine/model: the container bytes ("ffvo", the type byte, chunks {id,
// size, bytes}) and every packed record are put down here byte by byte, so
// that a fault in the readers shows as a difference instead of being
// repeated on both sides.
//
// A test describes a small model (geosets, materials, lights, clouds, ...
// and a skeleton of bones, sequences, cylinders, attachments, ...), takes
// its bytes (the expanded file of stream 2, the collision file of stream
// 11) and puts them into a disk file or into a stream of the default
// archive.  Counts in the headers are derived from the content; the few
// overrides exist to build broken files on purpose.  For anything else a
// test patches the bytes it gets back (TestMdlChunkOffset finds a chunk).
//
// The effects-file writer ("ZMET" version 1) lays out the header, the key
// and effect tables, the binary effect entries, names and tables, and
// resolves every self-relative offset itself.
#pragma once
#include <stdint.h>

#include <map>
#include <string>
#include <vector>

// ---- little-endian bytes ----------------------------------------------------------------

struct TestBytes {
    std::vector<uint8_t> b;
    size_t Size() const { return b.size(); }
    TestBytes& U8(uint32_t v);
    TestBytes& U16(uint32_t v);
    TestBytes& U32(uint32_t v);
    TestBytes& I32(int32_t v) { return U32((uint32_t)v); }
    TestBytes& F32(float v);
    TestBytes& Vec(const float v[3]) { return F32(v[0]).F32(v[1]).F32(v[2]); }
    TestBytes& Raw(const void* data, size_t bytes);
    TestBytes& Raw(const std::vector<uint8_t>& data) { return Raw(data.data(), data.size()); }
    TestBytes& Zeros(size_t bytes);
    TestBytes& WideZ(const std::wstring& text);     // UTF-16, then a 16-bit zero
    TestBytes& NarrowZ(const std::string& text);    // 8-bit, then a zero byte
    void PutU32(size_t offset, uint32_t v);         // overwrite in place
};

struct TestVec3 { float v[3] = {0, 0, 0}; };

// ---- geometry (chunk 4000) ---------------------------------------------------------------

struct TestMdlLight {
    uint8_t kind = 0;                           // 1 directional, else omni
    uint8_t rgb[3] = {255, 255, 255};
    float intensity = 1, nearRange = 0, farRange = 0;
    float pos[3] = {0, 0, 0};
};

struct TestMdlLightAnim {
    uint32_t light = 1;                          // light number, from 1
    uint32_t word4 = 0;
    std::vector<float> colorTimes;              // float seconds
    std::vector<uint32_t> colors;               // 0xRRGGBB, written as 3 bytes R, G, B
    std::vector<float> intensityTimes, intensities;
    std::vector<float> nearTimes, nears;
    std::vector<float> farTimes, fars;
};

struct TestMdlLayer {
    uint16_t flags = 0;
    int8_t texcoordSource = 0;
    uint32_t transformKey = 0;
    uint8_t stageOp = 0;
    uint8_t texIndex = 0;                       // bits 0-6 index list 4005, bit 7 cube
    uint8_t slot = 0;                           // written when slotCodes is non-zero
};

struct TestMdlLayeredMtl {
    uint8_t flags = 0, sortCode = 0;
    uint32_t value = 0;
    uint8_t pixelShader = 0;
    std::vector<TestMdlLayer> layers;
};

struct TestMdlBinTexture { uint16_t flags = 0; uint8_t texIndex = 0; uint8_t slot = 0; };
struct TestMdlBinConst { uint32_t kind = 0, second = 0; std::string name; };
struct TestMdlBinaryMtl {
    uint8_t flags = 0, fileIndex = 0;           // fileIndex into list 4013
    uint32_t value = 0;
    std::vector<TestMdlBinTexture> textures;
    std::vector<TestMdlBinConst> constants;
    std::vector<std::pair<uint32_t, uint32_t>> transforms;
};

struct TestMdlGeoset {
    uint16_t material = 0;
    uint16_t flags = 0;
    std::vector<uint16_t> indices;              // detail level 0
    // Levels 1 and 2: empty means the count of the level before (and its
    // list); a list is written only when its count differs.
    std::vector<uint16_t> lod1, lod2;
    std::vector<TestVec3> positions;            // V = positions.size()
    std::vector<TestVec3> normals;              // empty: no normal part
    std::vector<TestVec3> tangents, bitangents;
    std::vector<std::vector<std::pair<float, float>>> texcoords;    // per set, V pairs
    std::vector<uint32_t> groupOfVertex;        // non-empty: group index part
    std::vector<uint32_t> groupMatrixCounts = {1};  // G entries
    std::vector<uint32_t> groupMatrices = {0};      // K entries
    std::vector<std::vector<uint8_t>> locked;   // R records of 12 bytes
    uint32_t formatOverride = 0;                // non-zero: written instead of the derived word
    uint32_t storedLevelFlags = 0;              // stored form only: 0x2, 0x4 leave out detail level 1, 2

    // The file vertex format word of the parts present.
    uint32_t FormatWord() const;
    static TestMdlGeoset Triangle(uint16_t material = 0);   // one triangle, normals, one set
    // A square of side 2 half at z = 0 facing both ways (normals -z), its
    // one texture set spanning it.
    static TestMdlGeoset Square(float half);
};

struct TestMdlMesh {                             // collision mesh / second mesh list
    uint32_t value = 0;                         // second list only
    std::vector<uint16_t> indices;
    std::vector<TestVec3> positions;
};

struct TestMdlLightning {
    uint32_t flags = 0, material = 0;
    float rangeMin = 0, rangeMax = 1, f16 = 0;
    uint32_t word20 = 0;
    float f24[4] = {0, 0, 0, 0};
    struct Source { uint32_t word0 = 0, kind = 0; float f8 = 0, rangeMin = 0, rangeMax = 1; uint32_t word20 = 0; };
    struct End { uint32_t word0 = 0, kind = 0; float rangeMin = 0, rangeMax = 1; };
    std::vector<Source> sources;
    std::vector<End> ends;
};

struct TestMdlStreak { uint32_t word0 = 0, word4 = 0; int32_t transform = -1; uint32_t word12 = 0; };
struct TestMdlStreakEmitter {
    uint32_t flags = 0, streak = 0;
    uint8_t middle[60] = {};                    // bytes 8..67, not interpreted here
    uint32_t params[3] = {0, 0, 0};
    uint32_t colorKey = 0;
};

struct TestMdlEmitter {
    uint32_t bone = 0;
    float pos[3] = {0, 0, 0};
    uint32_t attachment = 0;
    uint32_t shape = 0;
    float f24 = 0;
    uint8_t params[52] = {};                    // bytes 28..79
};
struct TestMdlObstacle { float plane[4] = {0, 0, -1, 0}; float drag = 0; uint32_t type = 0; };
struct TestMdlCloud {
    uint32_t flags = 0;
    int32_t transform = -1;
    uint32_t material = 0;
    uint32_t scaleKey = 0;
    float scale = 1;
    uint32_t word20 = 0;
    float f24 = 0;
    float v28[3] = {0, 0, 0}, v40[3] = {0, 0, 0};
    uint8_t bytes52[8] = {};
    uint32_t cellsX = 0, cellsY = 0, firstCell = 0, cellCount = 0;
    float fps = 0;
    std::vector<TestMdlEmitter> emitters;       // the cloud's emitters
    std::vector<TestMdlObstacle> obstacles;     // the cloud's obstacles
    int64_t emitterCountOverride = -1;          // >= 0: written at 80 instead
};

struct TestMdlGeometry {
    uint32_t version = 38;
    uint32_t word4 = 0;
    uint32_t flags = 0;                         // extra section flag bits (0x1); the writer adds the rest
    uint32_t skeletonSig = 0x51E1, visibilitySig = 0x7151;
    uint32_t word14 = 0;
    uint32_t slotCodes = 0;                     // S
    uint32_t classFlags = 0;
    float lodError1 = 0, lodError2 = 0;

    std::vector<TestMdlLight> lights;
    std::vector<TestMdlLightAnim> lightAnims;
    std::vector<TestMdlLayeredMtl> layered;
    std::vector<TestMdlBinaryMtl> binary;
    bool hasCloth = false;                      // section 0x20 from the raw bytes below
    uint32_t clothCount = 0;
    std::vector<uint8_t> clothBytes;            // expanded cloth data, written as given
    std::vector<TestMdlLightning> lightnings;
    std::vector<TestMdlGeoset> geosets;
    std::vector<TestMdlMesh> collisionMeshes;
    std::vector<TestMdlMesh> secondMeshes;      // section 0x400
    bool secondMeshFlag = false;                // set 0x400 even with an empty list
    std::vector<TestMdlStreak> streaks;
    std::vector<TestMdlStreakEmitter> streakEmitters;
    std::vector<std::vector<std::pair<uint32_t, uint32_t>>> visibilityActions;
    std::vector<TestMdlCloud> clouds;
    std::vector<uint8_t> particleTail;          // bytes added inside the particle block

    std::vector<uint8_t> Chunk() const;         // the whole chunk 4000
};

// ---- skeleton (chunk 4001) ---------------------------------------------------------------

struct TestMdlCylinder { uint32_t slot = 0; float a = 36, b = 72, c = 0; };

struct TestMdlAttachment {
    uint32_t key = 0;
    float pos[3] = {0, 0, 0};
    uint32_t bone = 0;
    uint32_t visibilityTrack = 0;
};

struct TestMdlBone {
    float pivot[3] = {0, 0, 0};
    uint32_t flags = 0;                         // bits 8-12 are filled in from the attachments
    bool keepFlags = false;                     // true: flags written as given
    std::vector<uint32_t> tTimes;  std::vector<TestVec3> translations;
    std::vector<uint32_t> rTimes;
    std::vector<float> rotations;               // 4 floats (x, y, z, w) per rotation key
    std::vector<uint32_t> sTimes;  std::vector<TestVec3> scales;
};

struct TestMdlSequence {
    uint8_t lineage = 0;
    uint32_t id = 0;
    int32_t start = 0, end = 100000;
    uint8_t firstEvent = 0, endEvent = 0;
    int32_t loopStart = 0;
    float value = 0;
};

struct TestMdlVisTrack { uint32_t bit = 0, offValue = 0; std::vector<int32_t> times; };
struct TestMdlDeformer { uint32_t word0 = 0, sequenceId = 0, subKey = 0; std::vector<uint32_t> bones; };
struct TestMdlSoundEvent {
    uint32_t sequenceIndex = 0;
    int32_t time = 0;
    uint32_t sound = 0;
    float volume = 1;
    int16_t x = 0, y = 0, z = 0;
};
struct TestMdlKeyedSound { uint32_t sound = 0, word = 0, key = 0; };
struct TestMdlTexAnim {
    float base[3] = {0, 0, 0};
    uint32_t flags = 0, word = 0;
    std::vector<uint32_t> tTimes; std::vector<TestVec3> tValues;
    std::vector<uint32_t> sTimes; std::vector<TestVec3> sValues;
};
// A track of key times and values of valueBytes each (colour tracks 4,
// float 4, byte 1, four-float 16).
struct TestMdlTrack { uint32_t word0 = 0; std::vector<int32_t> times; std::vector<uint8_t> values; };
struct TestMdlSpawn { int32_t time = 0; uint32_t kind = 0, index = 0; };

struct TestMdlSkeleton {
    uint32_t version = 38;
    uint32_t word4 = 0;
    uint32_t flags = 0;                         // bits 0x1, 0x2, 0x4; the writer adds the section bits
    uint32_t skeletonSig = 0x51E1, visibilitySig = 0x7151;
    uint32_t classFlags = 0;
    float drawDistance = 0;
    uint32_t fileKey = 0;
    float fileScale = 0;

    std::vector<TestMdlCylinder> cylinders = {TestMdlCylinder()};
    std::vector<TestMdlAttachment> attachments;
    std::vector<TestMdlBone> bones = {TestMdlBone()};
    uint32_t boneWord2 = 0;                     // header 0x30
    std::vector<TestMdlVisTrack> visTracks;
    std::vector<uint32_t> eventTimes;
    std::vector<uint8_t> eventKinds;            // as many as eventTimes
    std::vector<TestMdlSequence> sequences = {TestMdlSequence()};
    std::vector<TestMdlDeformer> deformers;
    std::vector<TestMdlSoundEvent> soundEvents;
    std::vector<TestMdlKeyedSound> keyedSounds;
    std::vector<TestMdlTexAnim> texAnims;
    uint32_t texAnimWord2 = 0;                  // header 0x4c
    std::vector<TestMdlTrack> colorTracks, secondColorTracks, floatTracks, byteTracks, vec4Tracks;
    std::vector<TestMdlSpawn> spawns;

    std::vector<uint8_t> Chunk() const;         // the whole chunk 4001
};

// ---- whole files ---------------------------------------------------------------------------

struct TestMdlFile {
    uint8_t type = 2;
    bool hasGeometry = true, hasSkeleton = true;
    TestMdlGeometry geometry;
    TestMdlSkeleton skeleton;
    std::vector<std::wstring> textures, sounds, materials, spawnFiles; // 4005, 4006, 4013, 4014
    std::vector<std::wstring> lineage;          // 4008 (written when non-empty)
    std::vector<uint8_t> payload4009;           // written behind the value 1 when non-empty

    // Collision file (stream 11).
    std::vector<std::vector<uint8_t>> collisionRecords;    // 16 bytes each (4004)
    bool hasCollisionRecords = false;
    std::vector<std::pair<uint32_t, std::vector<std::vector<uint8_t>>>> planeSets;  // kind, planes (4011)

    // Chunks replaced (or added) by raw bytes, and bytes appended to a
    // chunk after it is written.
    std::map<uint32_t, std::vector<uint8_t>> rawChunks;
    std::map<uint32_t, std::vector<uint8_t>> extra;

    std::vector<uint8_t> Bytes() const;         // expanded file, stream 2
    std::vector<uint8_t> CollisionBytes() const;    // stream 11
    // Stored form (stream 0) of the name lists, the payload, the collision
    // records and the plane sets (chunks 3002-3004, 3006-3009), and of the
    // geometry (3000, TestMdlStoredGeometry) when hasGeometry; raw chunks
    // given for ids below 4000 are added as they stand.
    std::vector<uint8_t> StoredBytes() const;

    // A small model of every kind of content: a triangle geoset with a
    // layered material, a texture name, a light, a cloud with one emitter,
    // a skeleton of two bones, one attachment, two sequences, cylinders,
    // an event mark, a sound event, a spawn event and a visibility track.
    static TestMdlFile Sample();
};

// Chunk container of the given type with chunks in the given order
// (zero-size chunks are left out, as the container format requires).
std::vector<uint8_t> TestRiffBytes(uint8_t type, const std::vector<std::pair<uint32_t, std::vector<uint8_t>>>& chunks);
// The offset of chunk id's data inside container bytes, or -1.
long TestMdlChunkOffset(const std::vector<uint8_t>& file, uint32_t id, uint32_t* size = nullptr);
// A name list: 32-bit count, then the names, each UTF-16 and zero-ended.
std::vector<uint8_t> TestMdlNameList(const std::vector<std::wstring>& names);

// Codes of the stored form, encoded here on their own: key times in the
// delta-of-delta code (ascending values), one 16-bit value in the signed
// delta code relative to the value before.
std::vector<uint8_t> TestMdlDeltaDeltaTimes(const std::vector<uint32_t>& times);
std::vector<uint8_t> TestMdlSignedDelta(uint16_t value, uint16_t previous);

// A packed bone of a stored skeleton: rotations as three angle codes a key.
struct TestMdlStoredBone {
    float pivot[3] = {0, 0, 0};
    uint32_t flags = 0;
    std::vector<uint32_t> tTimes;  std::vector<TestVec3> translations;
    std::vector<uint32_t> rTimes;  std::vector<uint16_t> rCodes;     // 3 per key
    std::vector<uint32_t> sTimes;  std::vector<TestVec3> scales;
    std::vector<uint8_t> Bytes() const;
};

// The stored form (chunk 3001) of a skeleton given in its expanded form:
// the same content in the stored order, key times in the delta-of-delta
// code, rotations as three angle codes a key (rotationCodes[b] for bone b,
// 3 a rotation key; a bone without codes gets 32768, 32768, 32768 a key),
// sequences in 22 bytes, sound events named by sequence id and sub-index
// (an index of 0x10000 or more names no sequence), in 20-byte records or
// 21-byte ones when wideSoundEvents.  The expanded form's rotations and the
// order of its sound events are the expansion's to make.
struct TestMdlStoredSkeleton {
    TestMdlSkeleton skeleton;
    std::vector<std::vector<uint16_t>> rotationCodes;
    bool wideSoundEvents = false;
    std::vector<uint8_t> Chunk() const;
};

// The checksum a failed chunk's stored bytes get in the failure log.
uint32_t TestMdlFailureChecksum(const std::vector<uint8_t>& bytes);

// Puts bytes into stream `stream` of archive file fileId of the default
// archive (see TestDefaultArchive); true when written.
bool TestMdlPutArchive(unsigned fileId, unsigned stream, const std::vector<uint8_t>& bytes);
// Writes a disk file; true when written.
bool TestMdlPutDisk(const std::wstring& path, const std::vector<uint8_t>& bytes);
// The pseudo-path of an archive file id (optionally of a stream).
std::wstring TestMdlArchivePath(unsigned fileId, unsigned stream = 0);

// ---- stored geometry (chunk 3000) -----------------------------------------------------------

// The stored form of a geometry: the 48-byte header, each section behind
// its count, and every geoset packed (unit vectors in 4 bytes, texture
// coordinates as run-length coded integer parts and 16-bit fractions,
// group vertex counts).  Normals must be given; the detail lists lod1 and
// lod2 are not stored (the expansion computes them), and the cloth bytes
// are written as the stored cloth records they are.
std::vector<uint8_t> TestMdlStoredGeometry(const TestMdlGeometry& geometry);
// The geometry as its stored form reads back: unit vectors and texture
// coordinates replaced by what their codes give, the group index part
// written when the header asks for it or there is more than one group.
TestMdlGeometry TestMdlStoredRoundTrip(const TestMdlGeometry& geometry);
// The codes of one unit vector and of one texture coordinate.
void TestMdlPackUnitVector(const float v[3], uint16_t* x, uint16_t* y);
void TestMdlUnpackUnitVector(uint16_t x, uint16_t y, float out[3]);
void TestMdlTexCoordParts(float u, int16_t* whole, uint16_t* frac);
float TestMdlTexCoordFromParts(int16_t whole, uint16_t frac);

// ---- model effects files ("ZMET" version 1) ----------------------------------------------------

struct TestZmetLayer {
    uint32_t stage = 0;
    uint32_t texType = 2;                       // 0 colour, 1 texture, 2 none
    uint32_t texIndex = 0;
    uint32_t flags = 0;
    int32_t texcoord = 0;
};

struct TestZmetEntry {                          // binary effect entry
    uint32_t materialId = 0;                    // archive-id files
    std::wstring materialName;                  // name files (empty = none)
    std::vector<std::pair<uint32_t, uint32_t>> textures;    // kind, index
    struct Const { uint32_t nameIndex = 0, kind = 3, value = 0; };
    std::vector<Const> constants;
};

struct TestZmetEffect {
    uint32_t key = 0;
    uint32_t flags = 0;
    std::vector<TestZmetLayer> layers;
    std::vector<TestZmetEntry> entries;         // one per material of the list (missing ones are empty)
};

struct TestZmetFile {
    uint32_t version = 1;
    uint32_t flags = 1;                         // bit 0: files named by archive ids
    std::vector<TestZmetEffect> effects;        // written in this order
    std::vector<uint32_t> materialIds;          // flag bit 0 set
    std::vector<std::wstring> materialNames;    // flag bit 0 clear
    std::vector<std::string> constNames;
    std::vector<uint32_t> textureIds;
    std::vector<std::wstring> textureNames;
    std::vector<uint32_t> colors;               // ARGB
    std::vector<std::vector<float>> constValues; // 4 floats each
    int64_t sizeOverride = -1;                  // >= 0: written as the size field
    bool shareLayerArrays = false;              // effects 0 and 1 share effect 0's layer arrays

    std::vector<uint8_t> Bytes() const;
    // One effect with a layer of each texture type, two materials, a
    // constant: every table of the file in use.
    static TestZmetFile Sample();
};

enum : unsigned { TEST_ZMET_HEADER_BYTES = 0x4c };

// ---- stored cloth records (section 0x20 of chunk 3000) ------------------------------------

struct TestMdlStoredCloth {
    std::vector<uint32_t> groupCounts = {1};
    std::vector<uint32_t> matrixNumbers = {0};
    uint32_t material = 0;
    uint8_t flags = 0;
    float weight = 1;
    uint8_t rigidness = 8;
    uint8_t bend = 0;
    uint8_t texSets = 0;
    uint16_t lockCount = 0;
    std::vector<TestVec3> positions;            // vertex k: position, then texSets pairs (k, k + 0.5)
    std::vector<uint16_t> indices;
    std::vector<uint32_t> vertexGroups;         // empty: zeros for every vertex that has a group
    struct Shape { uint32_t matrix = 0, type = 2; float point[3] = {0, 0, 0}, dir[3] = {0, 0, 1}, radius = 1; };
    std::vector<Shape> shapes;
    struct SoftLock { uint16_t vertex = 0; uint8_t weight = 0; };
    std::vector<SoftLock> softLocks;
    int64_t vertexCountOverride = -1;           // >= 0: written as the vertex count
    int64_t indexCountOverride = -1;            // >= 0: written as the index count

    // The 31-byte head and its blocks.
    std::vector<uint8_t> Bytes() const;
};

// ---- expanded cloth records (section 0x20 of chunk 4000) ----------------------------------

// A cloth kept whole (flag 0x2): one triangle of two locked vertices (0, 1)
// and a free one (2), one texture-coordinate set, the two constraints with
// a free end; one sphere shape per entry of shapeMatrices, which moves
// with that group of the cloth.
struct TestMdlExpandedCloth {
    std::vector<uint32_t> groupCounts = {1};
    std::vector<uint32_t> matrixNumbers = {0};
    uint32_t material = 0;
    std::vector<uint32_t> shapeMatrices;

    std::vector<uint8_t> Bytes() const;
};
