// Parsing expanded model chunks 4000 and 4001: a small valid geometry and
// skeleton, each rule of the format broken on purpose (one case each, with
// the load code it must give), and every truncation of the valid chunks,
// which must give a load code without an assertion.
#include <gtest/gtest.h>
#include <string.h>
#include <functional>
#include <vector>
#include "base/rtl/handle.h"
#include "base/rtl/prop.h"
#include "engine/model/intern.h"
#include "tests/support/testmdlwriter.h"
#include "tests/support/testsupport.h"

namespace {

// Little-endian bytes written by hand, independent of the engine's records.
struct Bytes {
    std::vector<uint8_t> b;
    // Keeps the low 8 bits of v and drops the rest, so u16 can pass its whole value on. Returning
    // the object itself lets the calls chain in the order of the file's bytes.
    Bytes& u8(unsigned v) {
        b.push_back((uint8_t)v);
        return *this;
    }
    // Low byte first: 0x1234 becomes 34 12. Bits above the sixteenth are lost in u8, so a value
    // that is too large is cut without notice.
    Bytes& u16(unsigned v) { return u8(v).u8(v >> 8); }
    Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
    // Copies the bit pattern instead of converting the number, then writes it as u32 does: 1.0f is
    // 0x3F800000 and becomes 00 00 80 3F. memcpy avoids reading a float through an integer
    // pointer.
    Bytes& f32(float f) {
        uint32_t v;
        memcpy(&v, &f, 4);
        return u32(v);
    }
    Bytes& zeros(size_t n) {
        b.insert(b.end(), n, 0);
        return *this;
    }
    // The argument must be another object, since a vector may not insert a range of its own
    // elements into itself.
    Bytes& append(const Bytes& o) {
        b.insert(b.end(), o.b.begin(), o.b.end());
        return *this;
    }
    size_t size() const { return b.size(); }
};

// A geometry of one layered material (one layer) and one triangle geoset,
// with optional extras; the fields are what the cases break.
struct Geo {
    uint32_t version = 38;
    uint32_t flags = 0x8;
    uint32_t classFlags = 0;
    // layered material
    uint8_t pixelShader = 0, mtlLayerCount = 1, headerLayerCount = 1;
    uint16_t layerFlags = 0;
    // Signed here but written as one byte, so -1 goes out as 0xFF. The refusal cases put the lower
    // limit at -3: that loads, -4 does not.
    int8_t texSource = 0;
    uint32_t texKey = 0;
    // Must stay below the number of texture names given to ParsedGeo, which is 1 by default, so 0
    // is the one valid index. Layer flag 0x10 lifts the check.
    uint8_t texIndex = 0;
    // binary material (count 1 when binary is set)
    bool binary = false;
    // binConstCount goes into the material's own record, headerConstCount into the chunk header
    // and the length of the arrays. They are two fields so that a case can make them disagree
    // while the arrays stay well formed.
    uint8_t binConstCount = 1, headerConstCount = 1, mtlFileIndex = 0;
    // geoset
    uint16_t geoMtl = 0;
    // The geoset has three vertices, so 2 is the highest index that passes and 3 the first that is
    // refused.
    uint16_t lastIndex = 2;
    uint32_t groupCount = 1, matrixCount = 1, matrixIndex = 0;
    // extras
    bool light = false;
    bool lightAnim = false;
    // Counted from 1. With the single light of this geometry 1 is valid, while 0 and 2 are both
    // refused.
    uint32_t animLight = 1;
    float animTime = 0.5f;
    bool collision = false;
    uint16_t collisionIndex = 2;
    bool mesh2 = false;
    bool cloud = false;
    uint32_t cloudEmitters = 1, cloudMtl = 0, headerEmitters = 1;
    // -1 attaches the cloud to the root and anything lower is refused. The cast to uint32_t in
    // Build writes it as 0xFFFFFFFF.
    int32_t cloudGroup = -1;
    bool streak = false;
    // Group 2 makes the parsed geometry count three groups, 0 to 2, although the geoset itself has
    // one.
    int32_t streakGroup = 2;
    unsigned extraBytes = 0;

    // Writes the body before the header because the header carries the byte size of the particle
    // block, known only once that block is built. The blocks of the body have no offsets of their
    // own, so their order here is the order in which the parser must meet them.
    Bytes Build() const {
        Bytes body;
        if (light)
            body.u8(1).u8(10).u8(20).u8(30).f32(1).f32(0).f32(100).f32(0).f32(0).f32(1);
        // Does not depend on light being set. With lightAnim alone the header tells of no light
        // but of one animation, which is the case that must give MODEL_LOAD_LIGHTS.
        if (lightAnim) {
            body.u32(animLight).u32(0).u32(1).u32(1).u32(0).u32(0);
            // The colour key takes 7 bytes, a time and three colour bytes, so the intensity key
            // and the fields behind it no longer start on multiples of 4.
            body.f32(animTime).u8(1).u8(2).u8(3);          // colour key
            body.f32(animTime).f32(0.75f);                 // intensity key
        }
        // layered table: record, flags, sources, keys, ops, texture indices
        body.u8(0).u8(8).u32(0).u8(pixelShader).u8(mtlLayerCount);
        // The table holds one array per property, not one record per layer, and headerLayerCount
        // sets the length of each. When a case raises mtlLayerCount to 2 the arrays still hold one
        // layer, so the disagreeing counts are the sole error and no later field shifts.
        for (int i = 0; i < headerLayerCount; ++i)
            body.u16(layerFlags);
        for (int i = 0; i < headerLayerCount; ++i)
            body.u8((uint8_t)texSource);
        for (int i = 0; i < headerLayerCount; ++i)
            body.u32(texKey);
        for (int i = 0; i < headerLayerCount; ++i)
            body.u8(1);
        for (int i = 0; i < headerLayerCount; ++i)
            body.u8(texIndex);
        if (binary) {
            // one material, one texture entry, headerConstCount constants,
            // one transform
            body.u8(0).u8(mtlFileIndex).u32(0).u8(1).u8(binConstCount).u8(1);
            body.u16(0).u8(0);
            for (int i = 0; i < headerConstCount; ++i)
                body.u32(1);
            for (int i = 0; i < headerConstCount; ++i)
                body.u32(2);
            // Names are zero-terminated and follow each other without padding. Constant 0 is the
            // three bytes 'c', '0', 0, which GeometryValid reads back as "c0".
            for (int i = 0; i < headerConstCount; ++i)
                body.u8('c').u8('0' + i).u8(0);
            body.u32(7).u32(0);
        }
        // geoset: position-only vertices (file word 1: stride 12), or with
        // group indices when there are several groups
        uint32_t fvf = groupCount > 1 ? 0x3 : 0x1;
        body.u16(geoMtl).u16(0).u32(3).u32(3).u32(3).u32(3).u32(fvf).u32(groupCount).u32(matrixCount).u32(0);
        // One list of three indices serves the four counts of 3 written above, because equal
        // counts share a list. Writing a list for each count would leave bytes that the parser
        // takes for vertices.
        body.u16(0).u16(1).u16(lastIndex);
        // Vertex v lies at x = v, so a test can tell from the value which vertex it read: at a
        // stride of 12 the float at byte 24 is 2.
        for (int v = 0; v < 3; ++v) {
            body.f32((float)v).f32(0).f32(0);
            if (fvf & 0x2)
                body.u32(0);
        }
        // Group 0 claims one matrix and further groups none, so the claims add up to 1 whatever
        // matrixCount says. Setting matrixCount to 2 therefore breaks the sum, while the index
        // list below still has the announced length.
        for (uint32_t g = 0; g < groupCount; ++g)
            body.u32(g == 0 ? 1 : 0);
        for (uint32_t k = 0; k < matrixCount; ++k)
            body.u32(matrixIndex + k);
        if (collision) {
            body.u32(3).u32(3).u16(0).u16(1).u16(collisionIndex);
            // Floats 3 and 7 are 1, the others 0, which gives the corners (0,0,0), (1,0,0) and
            // (0,1,0). GeometryValid checks positions[2][1], float 2 * 3 + 1 = 7.
            for (int i = 0; i < 9; ++i)
                body.f32((float)(i == 3 || i == 7));
        }
        // The parser has to step over this block by its own counts. A wrong step would show up in
        // the blocks behind it or at the end of the chunk, so a load code of 0 proves the right
        // length.
        if (mesh2) {
            body.u32(99).u32(3).u32(3).u16(0).u16(1).u16(2);
            for (int i = 0; i < 9; ++i)
                body.f32(0);
        }
        if (streak) {
            body.u32(0).u32(0).u32((uint32_t)streakGroup).u32(0);
            body.u32(1).u32(0).zeros(60).u32(0).u32(0).u32(0).u32(0);
        }
        unsigned particleBytes = 0;
        if (cloud) {
            // Built apart from the body so that its size can be measured for the header.
            Bytes p;
            p.u32(0).u32((uint32_t)cloudGroup).u32(cloudMtl).u32(0).f32(1).u32(0).f32(0).zeros(24).zeros(8);
            p.u32(0).u32(0).u32(0).u32(0).f32(0).u32(cloudEmitters).u32(0);
            // As many records as the header announces, not as many as the cloud claims. The
            // attachment values fall, 5, 4, 3 for three emitters, so that sorting has to move
            // them.
            for (unsigned e = 0; e < headerEmitters; ++e)
                p.u32(0).f32(0).f32(0).f32(0).u32(5 - e).u32(0).f32(0).zeros(52);
            particleBytes = (unsigned)p.size();
            body.append(p);
        }
        // Bytes that belong to no block. A parser that does not compare its end position with the
        // chunk size would accept them.
        body.zeros(extraBytes);

        Bytes h;
        // Each extra sets its own flag bit here, so a case switches on the bool alone and body and
        // header stay in step. A block without its bit would be read as the start of the next one.
        h.u32(version).u32(0).u32(flags | (light ? 0x2 : 0) | (lightAnim ? 0x40 : 0) | (mesh2 ? 0x400 : 0) |
                                    (cloud ? 0x4 : 0) | (streak ? 0x200 : 0));
        h.u32(0x1234).u32(0x5678).u32(0);
        h.u8(1).u8(binary ? 1 : 0).u16(binary ? headerConstCount : 0).u8(headerLayerCount).u8(binary ? 1 : 0);
        h.u16(binary ? 1 : 0).u32(0).u32(classFlags).f32(0).f32(0);
        h.u8(light ? 1 : 0).u8(streak ? 1 : 0).u8(streak ? 1 : 0).u8(0);
        h.u32(particleBytes).u32(cloud ? 1 : 0).u32(cloud ? headerEmitters : 0).u32(0);
        h.u32(1).u32(0).u16(collision ? 1 : 0).u16(mesh2 ? 1 : 0).u16(lightAnim ? 1 : 0).u16(0);
        // Guards the widths of the fields above: one wrong width would shift the whole body and
        // make unrelated cases fail. It is EXPECT because a fatal ASSERT needs a function that
        // returns void.
        EXPECT_EQ(84u, h.size());
        // append returns a reference to the local h; the return type is a value, so the bytes are
        // copied out before h is destroyed.
        return h.append(body);
    }
};

// A skeleton of one bone, one sequence and optional extras.
struct Skel {
    uint32_t version = 38;
    uint32_t flags = 0x2;
    // Pairs of a cylinder number and a base size r. Build writes r, 2r and 3r behind the number,
    // so {0, 10} becomes cylinder 0 with 10, 20, 30.
    std::vector<std::pair<uint32_t, float>> cylinders = {{0, 10.0f}};
    // 0 asks the parser to derive the distance from the cylinders; another value, such as the 123
    // of a later test, is taken as it stands.
    float drawDistance = 0;
    // The bits from 8 up count the attachments the bone owns: 1 << 8 claims one, 2 << 8 two. The
    // count must not exceed the attachments in the chunk.
    uint32_t boneFlags = 0;
    uint16_t rotKeys = 0;
    bool attachment = false;
    uint32_t attachmentBone = 0;
    // The lineage number 0 passes with an empty lineage list, 1 needs a listed file. The chunk has
    // no event marks, so an end of 1 is already past them.
    uint8_t seqLineage = 0, seqFirstEvent = 0, seqEndEvent = 0;
    bool sound = false;
    // soundIndex must be below the number of sound names given to ParsedSkel. soundSeq is 0 for
    // the one sequence; 0x10000 stands for no sequence and is accepted, 1 is refused.
    uint32_t soundIndex = 0, soundSeq = 0;
    bool spawn = false;
    uint32_t spawnIndex = 0;
    bool deformer = false;
    // Counted from 1, unlike attachmentBone, which counts from 0. With one bone, 1 is the single
    // valid value; 0 and 2 are refused.
    uint32_t deformerBone = 1;
    bool colorTrack = false;
    unsigned extraBytes = 0;

    // Same scheme as Geo::Build: blocks in reading order, then a header whose counts follow from
    // the same switches.
    Bytes Build() const {
        Bytes body;
        for (auto& c : cylinders)
            body.u32(c.first).f32(c.second).f32(c.second * 2).f32(c.second * 3);
        if (attachment)
            body.u32(0xAA).f32(0).f32(0).f32(0).u32(attachmentBone).u32(0);
        body.f32(0).f32(0).f32(0).u32(boneFlags);
        body.u16(0).u16(rotKeys).u16(0);
        // The times of the keys come first as one array, then their values. Two keys give times 0
        // and 100, each with the value (0, 0, 0, 1).
        for (int k = 0; k < rotKeys; ++k)
            body.u32(100 * k);
        for (int k = 0; k < rotKeys; ++k)
            body.f32(0).f32(0).f32(0).f32(1);
        // sequence (23 bytes)
        body.u8(seqLineage).u32(1).u32(0).u32(1000).u8(seqFirstEvent).u8(seqEndEvent).u32(0).f32(0);
        if (deformer)
            body.u32(0).u32(1).u32(0).u32(1).u32(deformerBone);
        if (sound) {
            body.u32(soundSeq);
            body.u32(0).u32(soundIndex).f32(1).u16(0).u16(0).u16(0);
        }
        if (colorTrack)
            body.u32(0).u32(2).u32(0).u32(100).u32(0xFF0000FF).u32(0xFF00FF00);
        if (spawn)
            body.u32(0x7FFFFFFF).u32(0).u32(spawnIndex);
        body.zeros(extraBytes);

        Bytes h;
        h.u32(version).u32(0).u32(flags).u32(0x1234).u32(0x5678).u32((uint32_t)cylinders.size()).u32(1).u32(0);
        h.f32(drawDistance).u32(77).f32(0);
        h.u32(1).u32(0).u32(attachment ? 1 : 0).u32(0).u16(0).u16(spawn ? 1 : 0);
        h.u32(sound ? 1 : 0).u32(0).u32(0).u32(0).u16(colorTrack ? 1 : 0).u16(deformer ? 1 : 0);
        h.u8(0).u8(0).u8(0).u8(0);
        EXPECT_EQ(88u, h.size());
        return h.append(body);
    }
};

}  // namespace

// Collision meshes become renderer geosets, which are made on the
// interactive context.
class MdlParse : public testing::Test {
protected:
    void SetUp() override {
        m_prop = PropContextCreate(PROP_CREATE_INTERACTIVE);
        PropContextSet(m_prop);
    }
    // The context is taken off before it is destroyed, so a destroyed context is never the current
    // one. The parsed objects are locals of the tests and are gone by now, so their geosets are
    // released while the context still exists.
    void TearDown() override {
        PropContextSet(nullptr);
        PropContextDestroy(m_prop);
    }
    PropContext* m_prop = nullptr;
};

namespace {

wchar_t s_texName[] = L"\x0101\x0100";
// One entry, lent to both the texture and the material list. A higher count passed to ParsedGeo
// would announce names that are not in the array.
wchar_t* s_texNames[] = {s_texName};

struct ParsedGeo {
    ModelGeometry geom;
    unsigned code;
    // Fills in the name lists before parsing, because the parser checks texture and material file
    // indices against their counts. Tests mostly pass a temporary that dies when the constructor
    // returns, yet read vertices and names afterwards, so the geometry must not point into the
    // bytes.
    explicit ParsedGeo(const Bytes& bytes, unsigned textures = 1, unsigned mtlFiles = 1) {
        geom.m_texFileCount = textures;
        geom.m_texFiles = s_texNames;
        geom.m_mtlFileCount = mtlFiles;
        geom.m_mtlFiles = s_texNames;
        code = ModelGeometryParse(&geom, bytes.b.data(), (unsigned)bytes.size());
    }
};

struct ParsedSkel {
    ModelSkeleton skel;
    unsigned code;
    // The counts are enough for the index checks, no names are needed. The lineage list is empty
    // by default, which is why a sequence of lineage 1 is refused.
    explicit ParsedSkel(const Bytes& bytes, unsigned sounds = 1, unsigned spawns = 1, unsigned lineage = 0) {
        skel.m_soundFileCount = sounds;
        skel.m_spawnFileCount = spawns;
        skel.m_lineageCount = lineage;
        code = ModelSkeletonParse(&skel, bytes.b.data(), (unsigned)bytes.size());
    }
};

}  // namespace

TEST_F(MdlParse, GeometryValid) {
    Geo g;
    g.light = g.lightAnim = g.cloud = g.streak = g.collision = true;
    g.binary = true;
    g.classFlags = 0x1000;
    ParsedGeo p(g.Build());
    // Fatal on purpose: after a failed parse the arrays read below need not exist.
    ASSERT_EQ(0u, p.code);
    const ModelGeometry& m = p.geom;
    EXPECT_EQ(0x1234u, m.m_skelSignature);
    ASSERT_EQ(1u, m.m_geosetCount);
    const MdlGeoset& gs = m.m_geosets[0];
    EXPECT_EQ(12u, gs.stride);
    EXPECT_EQ(gs.indices[0], gs.indices[2]);     // equal counts share one list
    EXPECT_EQ(2, gs.indices[0][2]);
    float x;
    memcpy(&x, gs.vertices + 2 * 12, 4);
    EXPECT_EQ(2.0f, x);
    ASSERT_EQ(1u, m.m_collisionCount);
    EXPECT_NE(nullptr, m.m_collisions[0].geoset);
    EXPECT_EQ(1.0f, m.m_collisions[0].positions[2][1]);
    ASSERT_EQ(1u, m.m_lightAnimCount);
    EXPECT_EQ(50000, m.m_lightAnims[0].colorTimes[0]);     // 0.5 s in model-clock units
    EXPECT_EQ(3, m.m_lightAnims[0].colors[0][2]);
    EXPECT_EQ(0.75f, m.m_lightAnims[0].intensities[0]);
    EXPECT_EQ(1u, m.m_binaryMtls.constCount);
    EXPECT_STREQ("c0", m.m_binaryMtls.consts[0].name);
    // Streak on group 2, cloud on the root: groups 0..2 and the root flag.
    EXPECT_EQ(3u, m.m_groupCount);
    EXPECT_EQ(MODEL_GEOMETRY_FLAG_ROOT_TRANSFORM | MODEL_GEOMETRY_FLAG_EFFECTS |
                  MODEL_GEOMETRY_FLAG_RESERVE_TEX_IDENTITY_TRANSFORM | MODEL_GEOMETRY_FLAG_CLASS_1000,
              m.m_geometryFlags);
    // The cloud's layered material: particle bit, sort order 11 -> 15.
    EXPECT_EQ(15, m.m_layeredMtls.mtls[0].sortOrder);
    EXPECT_TRUE(m.m_layeredMtls.mtls[0].flags2 & 0x8);
}

TEST_F(MdlParse, EmittersSortedByAttachmentByte) {
    Geo g;
    g.cloud = true;
    g.cloudEmitters = g.headerEmitters = 3;
    ParsedGeo p(g.Build());
    ASSERT_EQ(0u, p.code);
    const MdlParticles& pc = p.geom.m_sClouds;
    ASSERT_EQ(3u, pc.emitterCount);
    // Written with attachment bytes 5, 4, 3: sorted they run 3, 4, 5 and
    // keep their index within the cloud.
    EXPECT_EQ(3u, pc.emitters[0].rec.attachment);
    EXPECT_EQ(2u, pc.emitters[0].indexInCloud);
    EXPECT_EQ(5u, pc.emitters[2].rec.attachment);
    EXPECT_EQ(0u, pc.emitters[2].indexInCloud);
}

// Each row breaks one rule of a geometry that otherwise loads, and the code names the block that
// must refuse it. Rows with MODEL_LOAD_OK show where a rule ends, such as source -3 beside -4.
// Material 1 is past both tables because there is one layered and no binary material, leaving
// index 0.
TEST_F(MdlParse, GeometryRefusals) {
    struct {
        const char* what;
        std::function<void(Geo&)> change;
        unsigned code;
    } cases[] = {
        {"version 37", [](Geo& g) { g.version = 37; }, MODEL_LOAD_VERSION},
        {"one byte too many", [](Geo& g) { g.extraBytes = 1; }, MODEL_LOAD_CHUNK_END},
        {"second mesh list stepped over", [](Geo& g) { g.mesh2 = true; }, MODEL_LOAD_OK},
        {"tex-coord source -3", [](Geo& g) { g.texSource = -3; g.layerFlags = 0x40; }, MODEL_LOAD_OK},
        {"tex-coord source -4", [](Geo& g) { g.texSource = -4; }, MODEL_LOAD_MATERIALS},
        {"projected layer with a transform key", [](Geo& g) { g.texSource = -1; g.texKey = 5; },
         MODEL_LOAD_MATERIALS},
        {"pixel shader 8", [](Geo& g) { g.pixelShader = 8; }, MODEL_LOAD_MATERIALS},
        {"layer counts do not add up", [](Geo& g) { g.mtlLayerCount = 2; }, MODEL_LOAD_MATERIALS},
        {"texture index past the list", [](Geo& g) { g.texIndex = 1; }, MODEL_LOAD_MATERIALS},
        {"texture index ignored with flag 0x10", [](Geo& g) { g.texIndex = 9; g.layerFlags = 0x10; }, MODEL_LOAD_OK},
        {"constant counts do not add up", [](Geo& g) { g.binary = true; g.binConstCount = 2; },
         MODEL_LOAD_MATERIALS},
        {"material file index past the list", [](Geo& g) { g.binary = true; g.mtlFileIndex = 1; },
         MODEL_LOAD_MATERIALS},
        {"geoset material past both tables", [](Geo& g) { g.geoMtl = 1; }, MODEL_LOAD_GEOSETS},
        {"vertex index not below V", [](Geo& g) { g.lastIndex = 3; }, MODEL_LOAD_GEOSETS},
        {"collision index not below V", [](Geo& g) { g.collision = true; g.collisionIndex = 3; },
         MODEL_LOAD_GEOSETS},
        {"matrix counts do not add up", [](Geo& g) { g.matrixCount = 2; }, MODEL_LOAD_GEOSETS},
        {"matrix index out of range", [](Geo& g) { g.matrixIndex = 0x10000; }, MODEL_LOAD_GEOSETS},
        {"light animation of light 0", [](Geo& g) { g.light = g.lightAnim = true; g.animLight = 0; },
         MODEL_LOAD_LIGHTS},
        {"light animation of light 2", [](Geo& g) { g.light = g.lightAnim = true; g.animLight = 2; },
         MODEL_LOAD_LIGHTS},
        {"light animation without lights", [](Geo& g) { g.lightAnim = true; }, MODEL_LOAD_LIGHTS},
        {"huge light animation time", [](Geo& g) { g.light = g.lightAnim = true; g.animTime = 1e30f; },
         MODEL_LOAD_OK},
        {"cloud emitters past the count", [](Geo& g) { g.cloud = true; g.cloudEmitters = 2; },
         MODEL_LOAD_PARTICLES},
        {"cloud material past both tables", [](Geo& g) { g.cloud = true; g.cloudMtl = 1; }, MODEL_LOAD_PARTICLES},
        {"cloud group below -1", [](Geo& g) { g.cloud = true; g.cloudGroup = -2; }, MODEL_LOAD_PARTICLES},
        {"streak group below -1", [](Geo& g) { g.streak = true; g.streakGroup = -5; }, MODEL_LOAD_STREAKS},
    };
    for (auto& k : cases) {
        Geo g;
        k.change(g);
        // Must exist before the parse to catch its assertions. Damaged data has to be answered by
        // the load code alone.
        AssertCapture asserts;
        ParsedGeo p(g.Build());
        EXPECT_EQ(k.code, p.code) << k.what;
        EXPECT_EQ(0u, asserts.count()) << k.what;
    }
}

TEST_F(MdlParse, SkeletonValid) {
    Skel s;
    s.flags = 0x2 | 0x1;
    s.attachment = true;
    s.boneFlags = 1 << 8;     // the bone owns the one attachment point
    s.rotKeys = 2;
    s.sound = s.spawn = s.deformer = s.colorTrack = true;
    ParsedSkel p(s.Build());
    ASSERT_EQ(0u, p.code);
    const ModelSkeleton& m = p.skel;
    EXPECT_TRUE(m.IsValid());
    EXPECT_EQ(MODEL_SKELETON_FLAG_IMPOSTOR | MODEL_SKELETON_FLAG_ANIMATES | MODEL_SKELETON_FLAG_COMPOSITED,
              m.m_skeletonFlags);
    EXPECT_EQ(77u, m.m_fileKey);
    ASSERT_EQ(1u, m.m_boneCount);
    EXPECT_EQ(100, m.m_bones[0].rotTimes[1]);
    EXPECT_EQ(1.0f, m.m_bones[0].rotations[1][3]);
    EXPECT_EQ(1000, m.m_sequences[0].end);
    EXPECT_EQ(1u, m.m_colorTracks.count);
    // The second key 0xFF00FF00 is stored low byte first as 00 FF 00 FF. Index 4 skips the four
    // bytes of the first key, so 4 + 1 is its second byte, 0xFF.
    EXPECT_EQ(0xFF, m.m_colorTracks.tracks[0].values[4 + 1]);
    // Draw distance from cylinder 0 {10, 20, 30}: max(20, 20) x 5.2083335 / 0.767327 -> clamped to 3000.
    EXPECT_EQ(3000.0f, m.m_drawDistance);
}

// Cylinders without a record are filled from those that have one. With 0 and 2 given, 1 copies its
// lower neighbour 0 and gives 1, 1, 3; with 2 alone, the lower ones take its 5; with none, 36
// stands in for all three.
TEST_F(MdlParse, SkeletonCylindersAndStillPose) {
    struct {
        std::vector<std::pair<uint32_t, float>> records;
        float want[3];
    } cases[] = {
        {{{2, 5.0f}}, {5, 5, 5}},
        {{{0, 1.0f}, {2, 3.0f}}, {1, 1, 3}},
        {{{0, 1.0f}, {1, 2.0f}, {2, 3.0f}}, {1, 2, 3}},
        {{}, {36, 36, 36}},
    };
    for (auto& k : cases) {
        Skel s;
        s.cylinders = k.records;
        ParsedSkel p(s.Build());
        ASSERT_EQ(0u, p.code);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(k.want[j], p.skel.boundingCylinders[j][0]) << j;
        // One sequence, one bone without keys, nothing keyed: no animation.
        EXPECT_FALSE(p.skel.m_skeletonFlags & MODEL_SKELETON_FLAG_ANIMATES);
    }
    Skel big;
    // The other end of the clamp: the cylinder is {2000, 4000, 6000}, and 4000 x 5.2083335 /
    // 0.767327 is about 27150, cut to 16000.
    big.cylinders = {{0, 2000.0f}};
    big.drawDistance = 0;
    ParsedSkel p(big.Build());
    EXPECT_EQ(16000.0f, p.skel.m_drawDistance);
    // A distance from the file is not clamped: 123 stays although a derived one would be raised to
    // 3000.
    big.drawDistance = 123.0f;
    ParsedSkel q(big.Build());
    EXPECT_EQ(123.0f, q.skel.m_drawDistance);
}

// The limits follow from the default skeleton: one bone, one sequence, no event marks, one sound
// name and one spawn name. Each index in the table is the first one past its list, apart from
// deformer bone 0, which lies below a list counted from 1.
TEST_F(MdlParse, SkeletonRefusals) {
    struct {
        const char* what;
        std::function<void(Skel&)> change;
        unsigned code;
    } cases[] = {
        {"version 37", [](Skel& s) { s.version = 37; }, MODEL_LOAD_VERSION},
        {"one byte too many", [](Skel& s) { s.extraBytes = 1; }, MODEL_LOAD_CHUNK_END},
        {"attachment on a missing bone", [](Skel& s) { s.attachment = true; s.attachmentBone = 1; },
         MODEL_LOAD_ATTACHMENTS},
        {"bone claims more attachments than exist", [](Skel& s) { s.boneFlags = 2 << 8; }, MODEL_LOAD_BONES},
        {"sequence of a lineage file not listed", [](Skel& s) { s.seqLineage = 1; }, MODEL_LOAD_SEQUENCES},
        {"sequence events past the marks", [](Skel& s) { s.seqEndEvent = 1; }, MODEL_LOAD_SEQUENCES},
        {"deformer bone 0", [](Skel& s) { s.deformer = true; s.deformerBone = 0; }, MODEL_LOAD_DEFORMERS},
        {"deformer bone past the bones", [](Skel& s) { s.deformer = true; s.deformerBone = 2; },
         MODEL_LOAD_DEFORMERS},
        {"sound past the sound list", [](Skel& s) { s.sound = true; s.soundIndex = 1; }, MODEL_LOAD_SOUNDS},
        {"sound of a missing sequence", [](Skel& s) { s.sound = true; s.soundSeq = 1; }, MODEL_LOAD_SOUNDS},
        {"sound without sequence", [](Skel& s) { s.sound = true; s.soundSeq = 0x10000; }, MODEL_LOAD_OK},
        {"spawn past the spawn list", [](Skel& s) { s.spawn = true; s.spawnIndex = 1; }, MODEL_LOAD_SPAWNS},
    };
    for (auto& k : cases) {
        Skel s;
        k.change(s);
        AssertCapture asserts;
        ParsedSkel p(s.Build());
        EXPECT_EQ(k.code, p.code) << k.what;
        EXPECT_EQ(0u, asserts.count()) << k.what;
    }
}

TEST_F(MdlParse, TruncatedAndFlippedChunks) {
    Geo g;
    g.light = g.lightAnim = g.cloud = g.streak = g.binary = g.mesh2 = g.collision = true;
    Skel s;
    s.attachment = true;
    s.boneFlags = 1 << 8;
    s.rotKeys = 2;
    s.sound = s.spawn = s.deformer = s.colorTrack = true;
    Bytes geo = g.Build(), skel = s.Build();
    // Spans the three loops below and is checked once at the end, so an assertion in any round
    // fails the test.
    AssertCapture asserts;
    // Stops one byte short of the full chunk, which is valid. Length 0 is included, so the parser
    // must also refuse an empty chunk.
    for (size_t n = 0; n < geo.size(); ++n) {
        Bytes cut;
        // Copies the first n bytes instead of passing a smaller size for the full buffer, so a
        // read past the cut leaves the data rather than finding the valid bytes that follow.
        cut.b.assign(geo.b.begin(), geo.b.begin() + n);
        ParsedGeo p(cut);
        EXPECT_NE(0u, p.code) << n;
    }
    for (size_t n = 0; n < skel.size(); ++n) {
        Bytes cut;
        cut.b.assign(skel.b.begin(), skel.b.begin() + n);
        ParsedSkel p(cut);
        EXPECT_NE(0u, p.code) << n;
    }
    // Single bit flips anywhere: a code or success, never a fault.
    uint32_t seed = 12345;
    for (int round = 0; round < 400; ++round) {
        // A fixed start value makes the same flips in each run, so a failure can be repeated. The
        // arithmetic wraps at 32 bits. The byte and the bit are taken from higher bits because the
        // lowest bits of such a generator repeat after a few steps.
        seed = seed * 1103515245 + 12345;
        // A new copy for each round, so that flips do not pile up: 200 rounds damage the geometry,
        // 200 the skeleton.
        Bytes flipped = (round & 1) ? skel : geo;
        size_t at = (seed >> 8) % flipped.size();
        flipped.b[at] ^= (uint8_t)(1 << ((seed >> 4) & 7));
        // No code is checked, since a flip inside a coordinate still leaves a valid chunk. The
        // object ends with its branch, so releasing a half-parsed model is exercised too.
        if (round & 1)
            ParsedSkel p(flipped);
        else
            ParsedGeo p(flipped);
    }
    EXPECT_EQ(0u, asserts.count());
}

TEST_F(MdlParse, NameListsOfArchiveModels) {
    // A container with a texture list of an archive name, a disk path and
    // an empty name, written as the file carries it.
    Bytes list;
    list.u32(3);
    for (const wchar_t* name : {L"\x0105\x0100", L"C:\\secret.txt", L""}) {
        for (const wchar_t* c = name; *c; ++c)
            list.u16(*c);
        // The terminator is written for the empty name as well, which is then just this one word.
        // The list comes to 4 + 6 + 28 + 2 = 40 bytes.
        list.u16(0);
    }
    Bytes file;
    // Five bytes of file head, then each chunk as its id, its size and its data.
    file.u8('f').u8('f').u8('v').u8('o').u8(2).u32(MDL_CHUNK_TEXTURES).u32((uint32_t)list.size()).append(list);
    file.u32(MDL_CHUNK_SOUNDS).u32(5).u32(9).u8(0);     // damaged: 9 names in 1 byte
    HRiff riff = RiffOpenData(RIFF_OPEN_IN_PLACE, (unsigned)file.size(), file.b.data());
    ASSERT_NE(nullptr, riff);

    struct {
        bool isArchive;
        const wchar_t* second;
    } cases[] = {{true, L""}, {false, L"C:\\secret.txt"}};
    for (auto& k : cases) {
        ModelGeometry geom;
        // One log per case, opened before the read, so that a line from the archive case cannot
        // satisfy the check of the other.
        TestLogLines log;
        unsigned count = 0;
        wchar_t** names = nullptr;
        ASSERT_TRUE(ModelReadNameList(&geom, riff, MDL_CHUNK_TEXTURES, k.isArchive, &count, &names));
        // A dropped path keeps its place as an empty name. Removing it would shift the names
        // behind it, and the texture indices of the materials would point at the wrong ones.
        ASSERT_EQ(3u, count);
        EXPECT_STREQ(L"\x0105\x0100", names[0]);
        EXPECT_STREQ(k.second, names[1]);     // a disk path is dropped from an archive model
        EXPECT_STREQ(L"", names[2]);
        EXPECT_EQ(k.isArchive, log.Saw(L"is not an archive file"));
        // A damaged list reads as nothing; a missing one as empty.
        EXPECT_FALSE(ModelReadNameList(&geom, riff, MDL_CHUNK_SOUNDS, k.isArchive, &count, &names));
        // count still held 3 from the read above, so this shows that a failed read resets it.
        EXPECT_EQ(0u, count);
        EXPECT_TRUE(ModelReadNameList(&geom, riff, MDL_CHUNK_SPAWNS, k.isArchive, &count, &names));
        EXPECT_EQ(0u, count);
    }
    HandleClose(riff);
}

// The shared fixture writer's files, read the way the loader reads them:
// name lists first, then the two chunks.
namespace {

struct ParsedFile {
    ModelGeometry geom;
    ModelSkeleton skel;
    // 99 remains if the container does not open or the chunk is not found, so a parse that never
    // ran cannot pass for the expected 0.
    unsigned geomCode = 99, skelCode = 99;
    explicit ParsedFile(const std::vector<uint8_t>& bytes) {
        HRiff riff = RiffOpenData(RIFF_OPEN_IN_PLACE, (unsigned)bytes.size(), bytes.data());
        EXPECT_NE(nullptr, riff);
        // A fatal ASSERT cannot be used in a constructor, so the failure is recorded and the
        // object left with its start codes.
        if (!riff)
            return;
        EXPECT_TRUE(ModelReadNameList(&geom, riff, MDL_CHUNK_TEXTURES, true, &geom.m_texFileCount, &geom.m_texFiles));
        EXPECT_TRUE(
            ModelReadNameList(&geom, riff, MDL_CHUNK_MATERIALS, true, &geom.m_mtlFileCount, &geom.m_mtlFiles));
        EXPECT_TRUE(
            ModelReadNameList(&skel, riff, MDL_CHUNK_SOUNDS, true, &skel.m_soundFileCount, &skel.m_soundFiles));
        EXPECT_TRUE(
            ModelReadNameList(&skel, riff, MDL_CHUNK_SPAWNS, true, &skel.m_spawnFileCount, &skel.m_spawnFiles));
        EXPECT_TRUE(
            ModelReadNameList(&skel, riff, MDL_CHUNK_LINEAGE, true, &skel.m_lineageCount, &skel.m_lineageNames));
        unsigned size = 0;
        if (const void* data = RiffChunkLockRead(riff, MDL_CHUNK_GEOMETRY, &size)) {
            geomCode = ModelGeometryParse(&geom, data, size);
            RiffChunkUnlockRead(riff, MDL_CHUNK_GEOMETRY);
        }
        // Parsed whatever the geometry gave, so a case can expect an error in one chunk and 0 in
        // the other.
        if (const void* data = RiffChunkLockRead(riff, MDL_CHUNK_SKELETON, &size)) {
            skelCode = ModelSkeletonParse(&skel, data, size);
            RiffChunkUnlockRead(riff, MDL_CHUNK_SKELETON);
        }
        // Closed before a test looks at geom and skel, so neither may still refer to the
        // container's bytes.
        HandleClose(riff);
    }
};

}  // namespace

TEST_F(MdlParse, WriterFixtures) {
    {
        ParsedFile p(TestMdlFile::Sample().Bytes());
        ASSERT_EQ(0u, p.geomCode);
        ASSERT_EQ(0u, p.skelCode);
        EXPECT_EQ(1u, p.geom.m_geosetCount);
        EXPECT_EQ(1u, p.geom.m_sClouds.cloudCount);
        EXPECT_EQ(2u, p.skel.m_boneCount);
        EXPECT_EQ(2u, p.skel.m_sequenceCount);
        EXPECT_EQ(20.0f, p.skel.boundingCylinders[1][0]);
        EXPECT_EQ(0.5f, p.skel.m_eventTimes[0]);
        EXPECT_TRUE(p.skel.m_skeletonFlags & MODEL_SKELETON_FLAG_ANIMATES);
    }
    struct {
        const char* what;
        std::function<void(TestMdlFile&)> change;
        unsigned geomCode, skelCode;
    } cases[] = {
        {"second mesh list with a record", [](TestMdlFile& f) {
             TestMdlMesh mesh;
             // The mesh is valid in itself, three indices below three positions, so the case tests
             // the presence of a record and not its content.
             mesh.indices = {0, 1, 2};
             mesh.positions.resize(3);
             f.geometry.secondMeshes.push_back(mesh);
         }, 0, 0},
        {"geometry version 37", [](TestMdlFile& f) { f.geometry.version = 37; }, MODEL_LOAD_VERSION, 0},
        {"skeleton version 37", [](TestMdlFile& f) { f.skeleton.version = 37; }, 0, MODEL_LOAD_VERSION},
        {"geometry one byte too long", [](TestMdlFile& f) { f.extra[MDL_CHUNK_GEOMETRY] = {0}; },
         MODEL_LOAD_CHUNK_END, 0},
        {"skeleton one byte too long", [](TestMdlFile& f) { f.extra[MDL_CHUNK_SKELETON] = {0}; }, 0,
         MODEL_LOAD_CHUNK_END},
        {"cloud claims two emitters", [](TestMdlFile& f) { f.geometry.clouds[0].emitterCountOverride = 2; },
         MODEL_LOAD_PARTICLES, 0},
        {"vertex index 3 of 3", [](TestMdlFile& f) { f.geometry.geosets[0].indices[1] = 3; }, MODEL_LOAD_GEOSETS, 0},
        {"texture name a disk path", [](TestMdlFile& f) { f.textures = {L"C:\\x.dds"}; }, 0, 0},
        {"no texture list", [](TestMdlFile& f) { f.textures.clear(); }, MODEL_LOAD_MATERIALS, 0},
        {"no sound list", [](TestMdlFile& f) { f.sounds.clear(); }, 0, MODEL_LOAD_SOUNDS},
        {"no spawn list", [](TestMdlFile& f) { f.spawnFiles.clear(); }, 0, MODEL_LOAD_SPAWNS},
        {"no sequences", [](TestMdlFile& f) { f.skeleton.sequences.clear(); }, 0, MODEL_LOAD_SEQUENCES},
        {"no bones", [](TestMdlFile& f) {
             f.skeleton.bones.clear();
             // An attachment left behind would sit on a bone that is gone, which gives
             // MODEL_LOAD_ATTACHMENTS instead of the bone error wanted here.
             f.skeleton.attachments.clear();
         }, 0, MODEL_LOAD_BONES},
    };
    for (auto& k : cases) {
        TestMdlFile f = TestMdlFile::Sample();
        k.change(f);
        AssertCapture asserts;
        ParsedFile p(f.Bytes());
        // Both codes are compared in each case, so damage to one chunk must not change the result
        // of the other.
        EXPECT_EQ(k.geomCode, p.geomCode) << k.what;
        EXPECT_EQ(k.skelCode, p.skelCode) << k.what;
        EXPECT_EQ(0u, asserts.count()) << k.what;
    }
}
