// Building renderer models: the placeholder for data that cannot be
// drawn; submodel order and materials; renderer geosets made once per file
// with shared handles for equal detail levels; texture-transform slots;
// lights; the user value; the looping sounds of the sequence-less sound
// emitters; slot changes that rebuild the material sets; composites whose
// combination does not run, and composites dressed anew, whose materials
// are the new combination's.
#include "engine/model/mdlbuild.h"

#include "base/rtl/handle.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmatint.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grtex.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlmtl.h"
#include "engine/model/mdltex.h"
#include "engine/sound/sound.h"
#include "tests/engine/gr/grddstest.h"
#include "tests/engine/model/mdltest.h"
#include "tests/support/testmdlwriter.h"

namespace {

// Fixture for tests that need a renderer: the base class's set-up comes first, then the device. A
// test body may therefore build renderer models from its first line, and it closes the handles it
// gets.
class MdlBuild : public MdlTest {
protected:
    void SetUp() override {
        MdlTest::SetUp();
        // A fatal assertion inside OpenDevice returns from OpenDevice only. The wrapper makes
        // SetUp return too, and gtest then skips the test body, so no model is built without a
        // device.
        ASSERT_NO_FATAL_FAILURE(OpenDevice());
    }
    // Writes the file image to disk and creates a model from it, giving back the handle, which the
    // caller closes. A null pos means the origin. Readiness is not checked here, because several
    // tests want a file that is refused.
    HModel Create(const TestMdlFile& file, unsigned flags = MODEL_CREATE_NO_IMPOSTOR, const MathVec3* pos = nullptr) {
        // A name of its own: the cache keeps a file's records by name.
        std::wstring name = L"model" + std::to_wstring(++m_files) + L".mdl";
        std::wstring path = WriteDisk(name.c_str(), file.Bytes());
        const MathVec3 origin = {0, 0, 0};
        return ModelCreate(path.c_str(), pos ? pos : &origin, flags, nullptr);
    }
    // The pointer is borrowed: callers use it only while the model's handle is open and never
    // close it.
    static GrModel* Gr(const CModel* m) { return IGrModelResolve(m->m_grModel); }
    // Raised before use, so the files are model1.mdl, model2.mdl and so on. A test may change its
    // TestMdlFile and call Create again without getting the first file's cached records.
    unsigned m_files = 0;
};

// One material of one layer. The flag 0x1 matters beside 0x4: MdlConvertLayerFlags turns the pair
// into 0x9, but 0x4 alone into 0.
TestMdlLayeredMtl Material(uint8_t texIndex = 0, uint8_t slot = MDLTEX_SLOT_ORDINARY) {
    TestMdlLayeredMtl mtl;
    TestMdlLayer l;
    l.flags = 0x1 | 0x4;
    l.texIndex = texIndex;
    l.slot = slot;
    mtl.layers.push_back(l);
    return mtl;
}

// A model of every submodel kind: two geosets (the second with its own
// level-1 list), a cloud, a lightning and a streak bound to group -1.
TestMdlFile Everything() {
    TestMdlFile f;
    f.textures = {TestMdlArchivePath(0x2001)};
    TestMdlGeometry& g = f.geometry;
    // Four materials, so that a submodel's material shows where it came from: geoset 0 takes
    // number 1, geoset 1 number 0, the cloud 2 and the lightning 3. The first two are crossed on
    // purpose of the check: equal numbers would hide a mix-up of geoset and material index.
    g.layered = {Material(), Material(), Material(), Material()};
    g.geosets.push_back(TestMdlGeoset::Triangle(1));
    TestMdlGeoset quad = TestMdlGeoset::Triangle(0);
    // The index list below names vertex 3, so positions, normals and texture coordinates all have
    // to grow to four entries together.
    quad.positions.resize(4);
    quad.normals.resize(4);
    quad.texcoords[0].resize(4);
    quad.indices = {0, 1, 2, 0, 2, 3};
    // One triangle against the two of the full list, so level 1 differs from level 0 and needs a
    // renderer geoset of its own. Geoset 0 has no such list and can share one for all levels.
    quad.lod1 = {0, 1, 2};
    g.geosets.push_back(quad);
    TestMdlCloud cloud;
    cloud.material = 2;
    const float lifetime[2] = {1, 2};
    // The field is a raw byte block, so the two floats are copied in as bytes; the same is done
    // below for the emitter and the streak emitter.
    memcpy(cloud.bytes52, lifetime, sizeof lifetime);
    TestMdlEmitter emitter;
    emitter.f24 = 0.1f;
    const float mass[2] = {1, 1};
    memcpy(emitter.params + 44, mass, sizeof mass);
    cloud.emitters.push_back(emitter);
    g.clouds.push_back(cloud);
    TestMdlLightning bolt;
    bolt.material = 3;
    // The number of segments. It must not be 0 here, since the renderer refuses such a bolt and
    // the whole model then falls back to the placeholder.
    bolt.word20 = 4;
    bolt.sources.resize(1);
    bolt.ends.resize(1);
    g.lightnings.push_back(bolt);
    TestMdlStreak streak;
    streak.word4 = 0;
    g.streaks.push_back(streak);
    TestMdlStreakEmitter trail;
    const float params[3] = {1, 0.1f, 1};
    memcpy(trail.params, params, sizeof params);
    g.streakEmitters.push_back(trail);
    TestMdlLight light;
    light.kind = 1;
    light.rgb[0] = 0x10;
    light.intensity = 2;
    g.lights.push_back(light);
    // Second in the list, after the directional light: the model's lights are looked up by the
    // same index, 0 for the directional one and 1 for this one with its range of 5 to 50.
    TestMdlLight omni;
    omni.kind = 2;
    omni.nearRange = 5;
    omni.farRange = 50;
    g.lights.push_back(omni);
    return f;
}

// An expanded cloth record: a triangle of two locked vertices and one free
// one, not reduced, three edges, one texture-coordinate set.
std::vector<uint8_t> ClothRecord(uint32_t material) {
    TestBytes b;
    // The record is a plain run of bytes without padding, so the order and width of every call
    // counts. The material index is the third word. The fixed part written by these two lines
    // takes 20 + 26 = 46 bytes.
    b.U32(1).U32(1).U32(material).U8(0x2).F32(1).U8(8).U8(0).U8(1);
    b.U16(3).U32(3).U32(2).U32(0).U16(0).U16(3).U16(0).U16(0).U32(0);
    b.U32(1);                                 // group matrix counts
    b.U32(0);                                 // group matrices
    b.U32(0).U32(0);                          // the locked vertices' groups
    // Each row is a position followed by one texture coordinate pair, 5 floats or 20 bytes a
    // vertex.
    const float v[3][5] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 0, 1, 0, 1}};
    for (auto& vertex : v)
        for (float f : vertex)
            b.F32(f);
    b.U16(0).U16(1).U16(2);
    b.U16(0).U16(1).U16(1).U16(2).U16(0).U16(2);
    // Rest lengths in the order of the edge pairs above: 0-1 is 1, 1-2 is the diagonal from (1, 0,
    // 0) to (0, 0, 1), about 1.4142, and 0-2 is 1. Moving a vertex means changing these as well.
    b.F32(1).F32(1.4142f).F32(1);
    return b.b;
}

} // namespace

TEST_F(MdlBuild, DataThatCannotBeDrawnGivesThePlaceholder) {
    // No sequences in the skeleton; a geometry without parts; a lightning
    // of no segments, which the renderer refuses.
    TestMdlFile noSeq;
    noSeq.textures = {L"t.dds"};
    noSeq.geometry.layered = {Material()};
    noSeq.geometry.geosets.push_back(TestMdlGeoset::Triangle(0));
    noSeq.skeleton.sequences.clear();
    TestMdlFile noParts;
    // Starts from a file that builds, so the segment count is the only reason for the refusal. One
    // refused part discards the whole model, its good geosets included.
    TestMdlFile badBolt = Everything();
    badBolt.geometry.lightnings[0].word20 = 0;
    const TestMdlFile* files[] = {&noSeq, &noParts, &badBolt};
    for (const TestMdlFile* file : files) {
        HModel h = Create(*file);
        CModel* m = ModelResolve(h);
        EXPECT_FALSE(ModelIsReady(h));
        // Fatal, because the next lines read through the renderer model. A model that is not ready
        // still has one.
        ASSERT_TRUE(m->m_grModel);
        EXPECT_EQ(Gr(m)->m_submodel.Count(), 1u);
        // The bad bolt comes after a valid cloud in its file, so this also shows that no effect or
        // material set of a half-made build stays on the model.
        EXPECT_FALSE(m->m_mtls || m->m_clouds || m->m_lightnings || m->m_streaks);
        // Radius 36, from -72 to 0.
        GrBound bound;
        IGrGeosetGetGroupBounds(Gr(m)->m_submodel[0].geoset, &bound);
        EXPECT_NEAR(bound.m_boxExtent.x, 36.0f, 0.01f);
        EXPECT_NEAR(bound.m_center.z, -36.0f, 0.01f);
        EXPECT_NEAR(bound.m_boxExtent.z, 36.0f, 0.01f);
        HandleClose(h);
    }
}

TEST_F(MdlBuild, SubmodelsMaterialsAndGeosetsOncePerFile) {
    ASSERT_TRUE(m_archive.available());
    // Both models below are created from this one archive entry, which is what lets them share the
    // file's geometry.
    ASSERT_TRUE(TestMdlPutArchive(0x1234, 2, Everything().Bytes()));
    const MathVec3 origin = {0, 0, 0};
    HModel a = ModelCreate(ArchiveName(0x1234).c_str(), &origin, MODEL_CREATE_NO_IMPOSTOR, nullptr);
    HModel b = ModelCreate(ArchiveName(0x1234).c_str(), &origin, MODEL_CREATE_NO_IMPOSTOR, nullptr);
    CModel* ma = ModelResolve(a);
    CModel* mb = ModelResolve(b);
    ASSERT_TRUE(ModelIsReady(a));
    ModelGeometry* geom = ma->m_geom;

    // Submodels: geosets, cloud, lightning, streak.
    GrModel* gr = Gr(ma);
    ASSERT_EQ(gr->m_submodel.Count(), 5u);
    // The archive number 0x1234 sits in the low bits, under a top digit of F.
    EXPECT_EQ(gr->m_userValue, 0xF0001234u);
    // Material number by submodel: the two geosets in file order, then cloud, lightning and
    // streak. A new submodel kind in Everything() needs an entry here and a higher count above.
    const unsigned mtlOf[5] = {1, 0, 2, 3, 0};
    for (unsigned i = 0; i < 5; ++i) {
        // The model holds handles and the submodel a plain pointer, so the handle is resolved
        // before the two are compared.
        EXPECT_EQ(gr->m_submodel[i].material, IGrMaterialResolve(ma->m_mtls->mtls[mtlOf[i]])) << i;
        EXPECT_EQ(gr->m_submodel[i].color, 0xFF66667Fu) << i;
    }
    EXPECT_EQ(gr->m_submodel[0].geoset, IGrGeosetResolve(geom->m_grGeosets[0]));
    ASSERT_TRUE(ma->m_clouds && ma->m_lightnings && ma->m_streaks);
    EXPECT_EQ(static_cast<const void*>(gr->m_submodel[2].geometry), HandleGetObject(ma->m_clouds[0].cloud, HandleKey("grgm")));

    // Detail levels: geoset 0 has one renderer geoset behind three
    // handles; geoset 1's level 1 is a copy, its level 2 shares level 1.
    HGrGeoset* grs = geom->m_grGeosets;
    // The handles differ even where the object is the same, so each entry can be closed by itself.
    EXPECT_NE(grs[0], grs[2]);
    EXPECT_EQ(IGrGeosetResolve(grs[0]), IGrGeosetResolve(grs[2]));
    EXPECT_EQ(IGrGeosetResolve(grs[0]), IGrGeosetResolve(grs[4]));
    EXPECT_NE(IGrGeosetResolve(grs[1]), IGrGeosetResolve(grs[3]));
    EXPECT_EQ(IGrGeosetResolve(grs[3]), IGrGeosetResolve(grs[5]));
    // The second model shares them; its effects are its own.
    EXPECT_EQ(Gr(mb)->m_submodel[1].geoset, gr->m_submodel[1].geoset);
    EXPECT_NE(mb->m_clouds[0].cloud, ma->m_clouds[0].cloud);

    // Lights: a directional one, an omni one with its range.
    ASSERT_TRUE(ma->m_lights && ma->m_lights[0] && ma->m_lights[1]);
    HandleClose(a);
    HandleClose(b);
}

TEST_F(MdlBuild, ClothSubmodelsFollowTheGeosets) {
    TestMdlFile f;
    f.textures = {L"t.dds"};
    f.geometry.layered = {Material(), Material()};
    // The geosets all use material 0 and the cloth record names material 1, so a cloth submodel
    // that took over a geoset's material would show.
    for (unsigned i = 0; i < 3; ++i)
        f.geometry.geosets.push_back(TestMdlGeoset::Triangle(0));
    f.geometry.hasCloth = true;
    f.geometry.clothCount = 1;
    f.geometry.clothBytes = ClothRecord(1);
    HModel h = Create(f);
    CModel* m = ModelResolve(h);
    ASSERT_TRUE(ModelIsReady(h));
    GrModel* gr = Gr(m);
    // Three geosets and one cloth: the cloth lands at index 3, behind the last geoset.
    ASSERT_EQ(gr->m_submodel.Count(), 4u);
    ASSERT_TRUE(m->m_iCloths && m->m_iCloths[0]);
    EXPECT_EQ(static_cast<const void*>(gr->m_submodel[3].geometry), HandleGetObject(m->m_iCloths[0], HandleKey("grgm")));
    EXPECT_EQ(gr->m_submodel[3].material, IGrMaterialResolve(m->m_mtls->mtls[1]));

    // Texture mode 2 colours the three geosets and the cloth: (51, 255, 51).
    EXPECT_EQ(MdlTexSetTextureMode(m, 2), 1u);
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_EQ(gr->m_submodel[i].color, 0xFF33FF33u) << i;
    HandleClose(h);

    // A record cut short is refused: the placeholder.
    f.geometry.clothBytes.resize(60);
    h = Create(f);
    EXPECT_FALSE(ModelIsReady(h));
    HandleClose(h);
}

TEST_F(MdlBuild, TextureTransformSlotsFollowTheAnimations) {
    // The three animations take slots 0 to 2, so extra matrices start at 3. Class flag 0x8000 adds
    // an identity and 0x10000 a projection, in that order: with both they are at 3 and 4, while a
    // projection alone moves up to 3. Slot 0 can mean none, as it belongs to an animation.
    const struct {
        uint32_t classFlags;
        unsigned identityAt, projectionAt;      // 0: none
    } cases[] = {
        {0x8000 | 0x10000, 3, 4},
        {0x10000, 0, 3},
        {0x8000, 3, 0},
    };
    for (auto& k : cases) {
        TestMdlFile f;
        f.textures = {L"t.dds"};
        f.geometry.classFlags = k.classFlags;
        f.geometry.layered = {Material()};
        f.geometry.geosets.push_back(TestMdlGeoset::Triangle(0));
        f.skeleton.texAnims.resize(3);
        for (unsigned i = 0; i < 3; ++i)
            f.skeleton.texAnims[i].word = 0x100 + i;
        HModel h = Create(f);
        GrModel* gr = Gr(ModelResolve(h));
        ASSERT_TRUE(ModelIsReady(h));
        if (k.identityAt) {
            // Fatal, so that a missing slot ends the test instead of reading past the end of the
            // array.
            ASSERT_GT(gr->m_textureMatrix.Count(), k.identityAt);
            const GrMatrix& m = gr->m_textureMatrix[k.identityAt];
            EXPECT_EQ(m.m[0][0], 1.0f);
            EXPECT_EQ(m.m[1][1], 1.0f);
            EXPECT_EQ(m.m[0][3], 0.0f);
        }
        if (k.projectionAt) {
            ASSERT_GT(gr->m_textureMatrix.Count(), k.projectionAt);
            const GrMatrix& m = gr->m_textureMatrix[k.projectionAt];
            // Maps -1..1 to 0..1 with the second axis turned over: u = 0.5x + 0.5 and v = -0.5y +
            // 0.5. So x = -1 gives 0, x = 1 gives 1, and y = 1 gives v = 0.
            EXPECT_EQ(m.m[0][0], 0.5f);
            EXPECT_EQ(m.m[1][1], -0.5f);
            EXPECT_EQ(m.m[0][3], 0.5f);
            EXPECT_EQ(m.m[1][3], 0.5f);
        }
        // Three animation slots and at most two extra ones.
        EXPECT_LE(gr->m_textureMatrix.Count(), 5u);
        HandleClose(h);
    }
}

TEST_F(MdlBuild, EmitterSoundsOfSequencelessEmitters) {
    TestMdlFile f;
    f.geometry.layered = {Material()};
    f.geometry.geosets.push_back(TestMdlGeoset::Triangle(0));
    f.textures = {L"t.dds"};
    f.sounds = {L"timed.wav", L"hum.wav"};
    TestMdlSoundEvent timed;                      // belongs to sequence 0
    TestMdlSoundEvent hum;
    hum.sequenceIndex = 0x10000;                  // no sequence
    hum.sound = 1;
    hum.volume = 0.75f;
    hum.x = 10;
    hum.y = 20;
    hum.z = -5;
    // The timed event comes first, so the model's only emitter sound is event 1 of the file.
    // Taking the event's index for the sound's index would pick the wrong file name.
    f.skeleton.soundEvents = {timed, hum};

    // Taken before the model exists; the same count after the close shows that the looping request
    // ends with its model.
    unsigned before = SoundGetRequestCount();
    const MathVec3 pos = {100, 200, 300};
    HModel h = Create(f, MODEL_CREATE_NO_IMPOSTOR, &pos);
    CModel* m = ModelResolve(h);
    ASSERT_EQ(m->m_emitterSounds.Count(), 1u);
    EXPECT_TRUE(m->m_state & MODEL_STATE_SOUNDS_PLAYING);
    const SoundRequest* s = SoundGetRequest(m->m_emitterSounds[0].sound);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->file, m_dir.file(L"hum.wav"));
    // The mask checks that bits 0x1, 0x10 and 0x800 are all set and leaves the other flags open.
    EXPECT_EQ(s->flags & 0x811u, 0x811u);
    // With the default basis the local point is only moved.
    EXPECT_EQ(s->position[0], 110.0f);
    EXPECT_EQ(s->position[1], 220.0f);
    EXPECT_EQ(s->position[2], 295.0f);
    // The stored point stays local, 10 and not the world's 110, while the request holds the sum
    // with the model's position.
    EXPECT_EQ(m->m_emitterSounds[0].x, 10.0f);
    HandleClose(h);
    EXPECT_EQ(SoundGetRequestCount(), before);

    // Creation flag 0x4: no sounds.
    h = Create(f, MODEL_CREATE_NO_IMPOSTOR | MODEL_CREATE_NO_SOUNDS);
    EXPECT_EQ(ModelResolve(h)->m_emitterSounds.Count(), 0u);
    HandleClose(h);
}

TEST_F(MdlBuild, PermanentSpawnIsLinkedAtItsKey) {
    TestMdlFile child;
    child.textures = {L"t.dds"};
    child.geometry.layered = {Material()};
    child.geometry.geosets.push_back(TestMdlGeoset::Triangle(0));
    child.skeleton.fileKey = 7;
    // The parent names its child by file name alone, so the child needs a fixed name in the same
    // directory instead of one made by Create.
    WriteDisk(L"child.mdl", child.Bytes());

    TestMdlFile parent = child;
    // The parent began as a copy of the child, so its key is reset. Key 7 is then carried by the
    // child and matched by the attachment below, which is where the child gets linked.
    parent.skeleton.fileKey = 0;
    TestMdlAttachment point;
    point.key = 7;
    parent.skeleton.attachments = {point};
    parent.spawnFiles = {L"child.mdl"};
    // Only the spawn whose time is the largest signed 32-bit value yields a child at creation. The
    // one at time 100 adds none, hence the single child below.
    TestMdlSpawn early, permanent;
    early.time = 100;
    permanent.time = 0x7FFFFFFF;
    parent.skeleton.spawns = {early, permanent};

    unsigned before = ModelGetCount();
    HModel h = Create(parent);
    CModel* m = ModelResolve(h);
    ASSERT_TRUE(m->m_attach && m->m_attach[0].children);
    ASSERT_EQ(m->m_attach[0].children->Count(), 1u);
    CModel* spawned = (*m->m_attach[0].children)[0];
    EXPECT_TRUE(spawned->m_state & MODEL_STATE_LINKED);
    EXPECT_FALSE(spawned->m_state & MODEL_STATE_TRANSIENT);
    EXPECT_EQ(m->m_linkedChildCount, 1u);
    // The parent and its one child. Closing the parent's handle has to bring the count back by
    // both, as the test holds no handle to the child.
    EXPECT_EQ(ModelGetCount(), before + 2);
    HandleClose(h);
    EXPECT_EQ(ModelGetCount(), before);
}

TEST_F(MdlBuild, TwoModelsOfOneFilePaintDifferentSlots) {
    std::vector<uint8_t> red;
    std::string dds = GrTestDds(4, 4, false, false, {{{GrTestDdsLevel(4, 4, 0xFFFF0000)}}});
    red.assign(dds.begin(), dds.end());
    WriteDisk(L"skin.dds", red);
    WriteDisk(L"team.dds", red);
    TestMdlFile f;
    f.textures = {L"skin.dds", L"team.dds"};
    f.geometry.slotCodes = 1;
    // Texture 0 is painted through slot 0 and texture 1 through slot 1, so each model has two slot
    // textures that can be changed apart from each other.
    f.geometry.layered = {Material(0, 0), Material(1, 1)};
    f.geometry.geosets = {TestMdlGeoset::Triangle(0), TestMdlGeoset::Triangle(1)};
    std::wstring path = WriteDisk(L"painted.mdl", f.Bytes());
    const MathVec3 origin = {0, 0, 0};
    HModel a = ModelCreate(path.c_str(), &origin, MODEL_CREATE_NO_IMPOSTOR, nullptr);
    HModel b = ModelCreate(path.c_str(), &origin, MODEL_CREATE_NO_IMPOSTOR, nullptr);
    CModel* ma = ModelResolve(a);
    CModel* mb = ModelResolve(b);
    ASSERT_TRUE(ma->m_blitTex[0] && ma->m_blitTex[1] && mb->m_blitTex[0] && mb->m_blitTex[1]);

    const uint32_t green = 0xFF00FF00, blue = 0xFF0000FF;
    HGrTexture g = GrTextureCreateSolid(&green), bl = GrTextureCreateSolid(&blue);
    // The modifications wait for the files' loads; both are done at once.
    GrTextureBlt(ma->m_blitTex[0], Coord2u{0, 0}, g, 0);
    GrTextureBlt(mb->m_blitTex[1], Coord2u{0, 0}, bl, 0);
    // The sources are closed before any texel is read, so a modification still waiting for its
    // load must not depend on these handles.
    HandleClose(g);
    HandleClose(bl);
    // Returns the first texel of level 0. Pending work is finished first, or the read could come
    // before the load and the paint. The buffer fits the 4 x 4 texture exactly: 16 texels, 4 * 4 =
    // 16 bytes a row.
    auto texel = [](HGrTexture tex) {
        IGrTextureFinish(IGrTextureFromHandle(tex));
        uint32_t out[16] = {};
        DdiTextureBlt(IGrTextureGetId(IGrTextureFromHandle(tex)), out, GR_FORMAT_ARGB_8888, 16, 0);
        return out[0];
    };
    // Each model painted one slot, and not the same one. The two slots still red show that a paint
    // reaches neither the other model nor the file's shared texture.
    EXPECT_EQ(texel(ma->m_blitTex[0]), 0xFF00FF00u);
    EXPECT_EQ(texel(ma->m_blitTex[1]), 0xFFFF0000u);
    EXPECT_EQ(texel(mb->m_blitTex[0]), 0xFFFF0000u);
    EXPECT_EQ(texel(mb->m_blitTex[1]), 0xFF0000FFu);
    HandleClose(a);
    HandleClose(b);
}

TEST_F(MdlBuild, SetBlitTextureGivesAFreshDuplicateAndRebuildsTheSets) {
    // A file of no bytes is enough: this test compares handles, textures and materials and reads
    // no texel.
    WriteDisk(L"skin.dds", {});
    TestMdlFile f;
    f.textures = {L"skin.dds"};
    f.geometry.slotCodes = 1;
    f.geometry.layered = {Material(0, 0)};
    f.geometry.geosets.push_back(TestMdlGeoset::Triangle(0));
    HModel h = Create(f);
    CModel* m = ModelResolve(h);
    HGrTexture first = m->m_blitTex[0];
    ASSERT_TRUE(first);
    MdlMtls* set = m->m_mtls;
    ASSERT_TRUE(set && m->m_mtlsBlended);

    // A texture of the caller's: the slot takes a handle of its own.
    const uint32_t green = 0xFF00FF00;
    HGrTexture mine = GrTextureCreateSolid(&green);
    ModelSetBlitTexture(h, 0, mine);
    EXPECT_NE(m->m_blitTex[0], mine);
    EXPECT_EQ(IGrTextureFromHandle(m->m_blitTex[0]), IGrTextureFromHandle(mine));
    // The slot must live on after this, since it holds a handle of its own to the same texture.
    HandleClose(mine);
    EXPECT_TRUE(m->m_mtls && m->m_mtlsBlended);

    // No texture: a fresh duplicate of the file's slot texture.
    ModelSetBlitTexture(h, 0, nullptr);
    ASSERT_TRUE(m->m_blitTex[0]);
    EXPECT_NE(IGrTextureFromHandle(m->m_blitTex[0]), IGrTextureFromHandle(m->m_geom->m_fileBlitTexs[0]));
    EXPECT_TRUE(m->m_mtls && m->m_mtlsBlended);
    // The submodel has to follow the rebuilt set; a pointer kept from the set before the change
    // would name a material the model no longer uses.
    EXPECT_EQ(Gr(m)->m_submodel[0].material, IGrMaterialResolve(m->m_mtls->mtls[0]));

    HGrTexture current = nullptr, companion = nullptr;
    ModelGetBlitTexture(h, 0, &current, &companion);
    EXPECT_EQ(IGrTextureFromHandle(current), IGrTextureFromHandle(m->m_blitTex[0]));
    EXPECT_FALSE(companion);
    // The getter hands out a handle that the caller must close. The companion is null here, so
    // there is nothing more to close.
    HandleClose(current);

    AssertCapture capture;
    // The first index out of range. The capture declared above records the failed assertion for
    // the check that follows.
    ModelSetBlitTexture(h, MODEL_NUM_TEX_BLITIDS, nullptr);
    EXPECT_TRUE(capture.saw("blitTexId<MODEL_NUM_TEX_BLITIDS"));
    HandleClose(h);
}

TEST_F(MdlBuild, CompositeWithoutACombinationKeepsThePlaceholder) {
    TestMdlFile skel = Everything();
    // The skeleton file brings no geometry, so the model cannot be ready until ModelSetGeometry
    // has combined some items.
    skel.hasGeometry = false;
    skel.skeleton.flags |= 0x1;    // composited
    TestMdlFile item = Everything();
    // A default file has a geometry without parts, as in the placeholder test, so this item has
    // nothing to add.
    TestMdlFile empty;
    empty.hasSkeleton = false;
    std::wstring skelPath = WriteDisk(L"char.mdl", skel.Bytes());
    std::wstring itemPath = WriteDisk(L"item.mdl", item.Bytes());
    std::wstring emptyPath = WriteDisk(L"empty.mdl", empty.Bytes());
    const MathVec3 origin = {0, 0, 0};
    HModel h = ModelCreateFromSkeleton(skelPath.c_str(), &origin, 0, nullptr);
    CModel* m = ModelResolve(h);
    EXPECT_FALSE(ModelIsReady(h));
    const wchar_t* names[] = {itemPath.c_str(), emptyPath.c_str()};
    // Filled with 7 so that the zeros expected below must have been written by the call, for both
    // items and not just the empty one.
    uint32_t classFlags[2] = {7, 7};
    ModelSetGeometry(m, 2, names, classFlags);
    EXPECT_FALSE(ModelIsReady(h));
    ASSERT_TRUE(m->m_grModel);
    EXPECT_EQ(Gr(m)->m_submodel.Count(), 1u);
    EXPECT_EQ(classFlags[0], 0u);
    EXPECT_EQ(classFlags[1], 0u);
    // The change is flagged even though the combination did not run and the placeholder stays.
    EXPECT_TRUE(m->m_state & MODEL_STATE_CHANGED);
    HandleClose(h);
}

TEST_F(MdlBuild, CompositeCombinesItsItems) {
    TestMdlFile skel = Everything();
    skel.hasGeometry = false;
    skel.skeleton.flags |= 0x1;    // composited
    std::wstring itemPaths[2];
    for (int i = 0; i < 2; ++i) {
        TestMdlFile item;
        item.hasSkeleton = false;
        item.textures = {TestMdlArchivePath(0x2001)};
        TestMdlLayeredMtl mtl;
        mtl.layers.push_back(TestMdlLayer());
        item.geometry.layered = {mtl};
        TestMdlGeoset g = TestMdlGeoset::Triangle(0);
        // Puts all three vertices into group 0.
        g.groupOfVertex = {0, 0, 0};
        item.geometry.geosets = {g};
        itemPaths[i] = WriteDisk(i ? L"boots.mdl" : L"shirt.mdl", item.Bytes());
    }
    std::wstring skelPath = WriteDisk(L"char.mdl", skel.Bytes());
    const MathVec3 origin = {0, 0, 0};
    HModel h = ModelCreateFromSkeleton(skelPath.c_str(), &origin, 0, nullptr);
    CModel* m = ModelResolve(h);
    const wchar_t* names[] = {itemPaths[0].c_str(), itemPaths[1].c_str()};
    uint32_t classFlags[2] = {7, 7};
    ModelSetGeometry(m, 2, names, classFlags);
    EXPECT_TRUE(ModelIsReady(h));
    ASSERT_TRUE(m->m_grModel);
    // Both items use the same texture and like materials, so their geosets merge into one: 3 + 3 =
    // 6 vertices, drawn as a single submodel.
    EXPECT_EQ(1u, m->m_geom->m_geosetCount);
    EXPECT_EQ(6u, m->m_geom->m_geosets[0].head.vertexCount);
    EXPECT_EQ(1u, Gr(m)->m_submodel.Count());
    HandleClose(h);
}

// A composite dressed anew (a figure of one session, then of the next):
// the new combination's materials are made from its own sections, not
// taken over from the set the old combination left unused on the geometry.
TEST_F(MdlBuild, CompositeRecombinedGetsItsOwnMaterials) {
    TestMdlFile skel = Everything();
    skel.hasGeometry = false;
    skel.skeleton.flags |= 0x1;    // composited
    // Items made here differ in texture alone, so two combinations have the same counts of geosets
    // and materials and nothing but the material tells them apart.
    auto item = [&](const wchar_t* name, uint32_t texture) {
        TestMdlFile f;
        f.hasSkeleton = false;
        f.textures = {TestMdlArchivePath(texture)};
        TestMdlLayeredMtl mtl;
        mtl.layers.push_back(TestMdlLayer());
        f.geometry.layered = {mtl};
        TestMdlGeoset g = TestMdlGeoset::Triangle(0);
        g.groupOfVertex = {0, 0, 0};
        f.geometry.geosets = {g};
        return WriteDisk(name, f.Bytes());
    };
    const std::wstring tunic = item(L"tunic.mdl", 0x2001), hauberk = item(L"hauberk.mdl", 0x2002);
    const MathVec3 origin = {0, 0, 0};
    HModel h = ModelCreateFromSkeleton(WriteDisk(L"char.mdl", skel.Bytes()).c_str(), &origin, 0, nullptr);
    CModel* m = ModelResolve(h);
    // The last step goes back to the first item, which covers a return to a combination worn
    // before.
    const std::wstring* combinations[] = {&tunic, &hauberk, &tunic};
    // Null on the first pass, where the comparison holds trivially. Later it is compared as an
    // address and never read through, as its material may be gone by then.
    const GrMaterial* before = nullptr;
    for (const std::wstring* body : combinations) {
        const wchar_t* names[] = {body->c_str()};
        uint32_t classFlags[1] = {7};
        ModelSetGeometry(m, 1, names, classFlags);
        ASSERT_TRUE(ModelIsReady(h));
        ASSERT_TRUE(m->m_mtls && m->m_mtls->mtlCount == 1);
        const GrMaterial* material = IGrMaterialResolve(m->m_mtls->mtls[0]);
        ASSERT_TRUE(material && material->m_textureSet && material->m_textureSet->Count() == 1);
        EXPECT_NE(before, material) << std::string(body->begin(), body->end()) << " wears the last combination's material";
        // A new set alone is not enough: the submodel must also draw with it.
        EXPECT_EQ(Gr(m)->m_submodel[0].material, material);
        before = material;
    }
    HandleClose(h);
}
