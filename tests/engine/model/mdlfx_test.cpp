// Animation-driven effects: sound and spawn events of the windows a slot
// step passes, the sound list and sound variables, cloud time gathering,
// visibility tracks acting on changes only, and malformed files (a model
// that spawns itself, a chain coming back, visibility actions of unknown
// types or out of range) met with log lines, never an assertion or a
// runaway recursion; the push of a cloth, refused for a weight of 0.
// Submodel colours and material constants from their tracks, the cloth
// detail switch, lightning and streaks following attachment points, and
// light animations, with records naming what the file does not have.
#include "engine/model/mdlfx.h"

#include <math.h>
#include <string.h>

#include "engine/gr/grlightning.h"
#include "engine/gr/grmatconst.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grstreak.h"
#include "engine/model/mdlanim.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlmtl.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdlseq.h"
#include "engine/model/mdlspawn.h"
#include "engine/sound/sound.h"
#include "tests/engine/gr/zmatwriter.h"
#include "tests/engine/model/mdltest.h"

namespace {

class MdlFx : public MdlModelTest {
protected:
    void TearDown() override {
        for (HModel h : m_models)
            HandleClose(h);
        m_models.clear();
        MdlModelTest::TearDown();
    }
    CModel* Make(const TestMdlFile& f, unsigned flags = MODEL_CREATE_NO_IMPOSTOR) {
        HModel h = Create(f, flags);
        m_models.push_back(h);
        return ModelResolve(h);
    }
    CModel* MakeNamed(const wchar_t* name, const TestMdlFile& f) {
        std::wstring path = WriteDisk(name, f.Bytes());
        const MathVec3 origin = {0, 0, 0};
        HModel h = ModelCreate(path.c_str(), &origin, MODEL_CREATE_NO_IMPOSTOR, nullptr);
        m_models.push_back(h);
        return ModelResolve(h);
    }
    static unsigned Children(const CModel* m) {
        return m->m_attach && m->m_attach[0].children ? m->m_attach[0].children->Count() : 0;
    }
    // A drawable child of file key 7 and a parent with a point of key 7.
    TestMdlFile SpawningParent() {
        TestMdlFile child = Drawable();
        child.skeleton.fileKey = 7;
        WriteDisk(L"child.mdl", child.Bytes());
        TestMdlFile parent = Drawable({7});
        parent.spawnFiles = {L"child.mdl"};
        return parent;
    }
    std::vector<HModel> m_models;
};

TEST_F(MdlFx, SpawnEventFiresOnceInItsWindow) {
    TestMdlFile parent = SpawningParent();
    TestMdlSpawn spawn;
    spawn.time = 500;
    parent.skeleton.spawns = {spawn};
    // Creation flag 0x4 silences sounds, not spawns.
    CModel* m = Make(parent, MODEL_CREATE_NO_IMPOSTOR | MODEL_CREATE_NO_SOUNDS);
    ASSERT_TRUE(m && m->m_attach);
    ModelPlaySequence(m_models[0], 0, MODEL_SEQ_NO_CROSSFADE);
    struct { int32_t step; unsigned children; } steps[] = {{400, 0}, {200, 1}, {200, 1}};
    for (auto& s : steps) {
        ModelSeqAdvance(m, s.step);
        EXPECT_EQ(s.children, Children(m)) << "after step " << s.step << " to " << m->m_seqA.time;
    }
    ASSERT_EQ(1u, Children(m));
    CModel* spawned = (*m->m_attach[0].children)[0];
    EXPECT_TRUE(spawned->m_state & MODEL_STATE_TRANSIENT);
}

TEST_F(MdlFx, SoundEventsPlayInTableOrderAndFollowTheModel) {
    TestMdlFile f = Drawable();
    f.sounds = {L"first.wav", L"second.wav", L"late.wav"};
    TestMdlSoundEvent a, b, late;
    a.time = b.time = 300;
    a.sound = 0;
    b.sound = 1;
    b.x = 10;
    b.volume = 2;
    late.time = 900;
    late.sound = 2;
    f.skeleton.soundEvents = {a, b, late};
    CModel* m = Make(f);
    ASSERT_TRUE(m && m->m_skel);
    ModelSetSoundVariable(m_models[0], 5, 9);
    const MathVec3 at = {100, 200, 300};
    ModelSetPositionOnly(m_models[0], &at);
    ModelPlaySequence(m_models[0], 0, MODEL_SEQ_NO_CROSSFADE);
    unsigned before = SoundGetRequestCount();
    ModelSeqAdvance(m, 500);

    ASSERT_EQ(2u, m->m_eventSounds.Count());
    EXPECT_TRUE(m->m_state & MODEL_STATE_SOUNDS_PLAYING);
    const SoundRequest* first = SoundGetRequest(m->m_eventSounds[0].sound);
    const SoundRequest* second = SoundGetRequest(m->m_eventSounds[1].sound);
    ASSERT_TRUE(first && second);
    EXPECT_NE(std::wstring::npos, first->file.find(L"first.wav"));
    EXPECT_NE(std::wstring::npos, second->file.find(L"second.wav"));
    EXPECT_EQ((unsigned)MODEL_EVENT_SOUND_FLAGS, first->flags & 0xFFFF & ~0x1400u);
    EXPECT_FLOAT_EQ(2.0f, second->distance);
    EXPECT_FLOAT_EQ(300.0f, second->position[2]);
    EXPECT_FLOAT_EQ(200.0f, first->position[1]);
    ASSERT_EQ(1u, second->script.size());
    EXPECT_EQ(5u, second->script[0].key);
    EXPECT_EQ(9, second->script[0].value);

    // A variable set again to its value is not passed on; a change is.
    ModelSetSoundVariable(m_models[0], 5, 9);
    EXPECT_EQ(1u, SoundGetRequest(m->m_eventSounds[0].sound)->script.size());
    ModelSetSoundVariable(m_models[0], 2, 1);
    EXPECT_EQ(2u, SoundGetRequest(m->m_eventSounds[0].sound)->script.size());
    ASSERT_EQ(2u, m->m_soundVars.Count());
    EXPECT_EQ(2u, m->m_soundVars[0].key);

    // Stopped sounds are dropped by the list update (the output plays
    // nothing yet, so every sound has finished).
    SoundStop(m->m_eventSounds[0].sound, 0);
    MdlFxUpdateSounds(m);
    EXPECT_EQ(0u, m->m_eventSounds.Count());
    EXPECT_FALSE(m->m_state & MODEL_STATE_SOUNDS_PLAYING);
    EXPECT_EQ(before, SoundGetRequestCount());
}

TEST_F(MdlFx, NoSoundsFlagSilencesEvents) {
    TestMdlFile f = Drawable();
    f.sounds = {L"a.wav"};
    TestMdlSoundEvent a;
    a.time = 100;
    f.skeleton.soundEvents = {a};
    CModel* m = Make(f, MODEL_CREATE_NO_IMPOSTOR | MODEL_CREATE_NO_SOUNDS);
    ModelPlaySequence(m_models[0], 0, MODEL_SEQ_NO_CROSSFADE);
    ModelSeqAdvance(m, 500);
    EXPECT_EQ(0u, m->m_eventSounds.Count());
}

TEST_F(MdlFx, SelfSpawningModelsAreRefused) {
    AssertCapture asserts;
    MdlLogLines log;
    // A model whose permanent spawn names itself, and a chain a -> b -> a.
    TestMdlFile self = Drawable({7});
    self.skeleton.fileKey = 7;
    self.spawnFiles = {L"self.mdl"};
    TestMdlSpawn permanent;
    permanent.time = 0x7FFFFFFF;
    self.skeleton.spawns = {permanent};
    TestMdlFile b = self;
    b.spawnFiles = {L"a.mdl"};
    WriteDisk(L"b.mdl", b.Bytes());
    TestMdlFile a = self;
    a.spawnFiles = {L"b.mdl"};

    unsigned before = ModelGetCount();
    CModel* s = MakeNamed(L"self.mdl", self);
    ASSERT_TRUE(s);
    EXPECT_EQ(0u, Children(s));
    EXPECT_EQ(before + 1, ModelGetCount());
    CModel* chain = MakeNamed(L"a.mdl", a);
    ASSERT_TRUE(chain);
    EXPECT_EQ(1u, Children(chain));
    EXPECT_EQ(before + 3, ModelGetCount());
    EXPECT_TRUE(log.saw(L"refused"));

    // The same at time 0 of every loop of a sequence.
    self.skeleton.spawns[0].time = 0;
    self.spawnFiles = {L"looped.mdl"};
    CModel* looped = MakeNamed(L"looped.mdl", self);
    ASSERT_TRUE(looped);
    ModelPlaySequence(m_models.back(), 0, MODEL_SEQ_NO_CROSSFADE);
    ModelSeqAdvance(looped, 100);
    EXPECT_EQ(0u, Children(looped));
    EXPECT_EQ(0u, asserts.count());
}

TEST_F(MdlFx, CloudsGatherTimeAndVisibilityActsOnChanges) {
    AssertCapture asserts;
    MdlLogLines log;
    TestMdlFile f = Drawable({7});
    TestMdlCloud cloud;
    const float lifetime[2] = {1, 2};
    memcpy(cloud.bytes52, lifetime, sizeof lifetime);
    cloud.emitters.push_back(TestMdlEmitter());
    f.geometry.clouds = {cloud};
    TestMdlVisTrack vis;
    vis.times = {0, 50000};
    vis.offValue = 1;
    f.skeleton.visTracks = {vis};
    // Track 0 switches the cloud and the point; then actions that name
    // nothing or are of no known type.
    f.geometry.visibilityActions = {{{2, 0}, {3, 0}, {9, 0}, {2, 5}, {1, 0}, {0, 99}, {3, 4}, {4, 0}}};
    CModel* m = Make(f);
    ASSERT_TRUE(m);
    ASSERT_TRUE(m->m_clouds);
    ASSERT_TRUE(m->m_state & MODEL_STATE_READY);

    // Clouds stepped by 300 twice are advanced once, with 600 units.
    EXPECT_TRUE(MdlFxClouds(m, 300));
    EXPECT_EQ(300, m->m_cloudTime);
    MdlFxClouds(m, 300);
    EXPECT_EQ(0, m->m_cloudTime);

    ModelPlaySequence(m_models[0], 0, MODEL_SEQ_NO_CROSSFADE);
    ModelSeqAdvance(m, 10000);
    MdlFxVisibility(m);                     // key 0: on, as it started
    EXPECT_EQ(1u, m->m_clouds[0].value);
    EXPECT_EQ(1u, m->m_attach[0].on);
    EXPECT_FALSE(log.saw(L"unknown type"));
    ModelSeqAdvance(m, 50000);
    MdlFxVisibility(m);                     // key 1: off value, turns off
    EXPECT_EQ(0u, m->m_visibility & 1);
    EXPECT_EQ(0u, m->m_clouds[0].value);
    EXPECT_EQ(0u, m->m_attach[0].on);
    EXPECT_TRUE(log.saw(L"visibility action of unknown type"));
    EXPECT_TRUE(log.saw(L"visibility action names no cloud"));
    EXPECT_TRUE(log.saw(L"visibility action names no cloth"));
    EXPECT_EQ(0u, asserts.count());
}

TEST(MdlFxCloth, GravityAndWindOverTheWeight) {
    struct {
        float weight;
        MathVec3 wind;
        bool ok;
        MathVec3 force;
    } cases[] = {
        {2, {0, 0, 0}, true, {0, 0, 1960}},
        {2, {10, -20, 30}, true, {5, -10, 1975}},
        {0.5f, {1, 0, 0}, true, {2, 0, 490}},
        {0, {1, 0, 0}, false, {}},          // would divide by zero
        {-1, {0, 0, 0}, false, {}},
    };
    for (auto& c : cases) {
        MathVec3 force = {};
        ASSERT_EQ(c.ok, MdlFxClothForce(c.weight, &c.wind, &force)) << c.weight;
        if (!c.ok)
            continue;
        EXPECT_FLOAT_EQ(c.force.x, force.x) << c.weight;
        EXPECT_FLOAT_EQ(c.force.y, force.y) << c.weight;
        EXPECT_FLOAT_EQ(c.force.z, force.z) << c.weight;
    }
}

// A track of two keys at 0 and 100000 (one second) of valueBytes each.
TestMdlTrack Track(uint32_t key, const std::vector<uint8_t>& values) {
    TestMdlTrack t;
    t.word0 = key;
    t.times = {0, 100000};
    t.values = values;
    return t;
}
std::vector<uint8_t> Floats(std::initializer_list<float> v) {
    TestBytes b;
    for (float f : v)
        b.F32(f);
    return b.b;
}

TEST_F(MdlFx, SubmodelColoursFollowTheirTrackOrTheFixedColour) {
    TestMdlFile f = Drawable();
    // Material 0 runs a colour track on the main sequence (file flag 0x10);
    // material 1 has none.
    TestMdlLayeredMtl tracked = f.geometry.layered[0];
    tracked.flags = 0x10;
    tracked.value = 0x77;
    f.geometry.layered = {tracked, f.geometry.layered[0]};
    f.geometry.geosets = {TestMdlGeoset::Triangle(0), TestMdlGeoset::Triangle(1)};
    // Stored as little-endian ARGB: red 200 -> 0, alpha 255 -> 55.
    f.skeleton.colorTracks = {Track(0x77, {0, 0, 200, 255, 0, 0, 0, 55})};
    CModel* m = Make(f);
    ASSERT_TRUE(m && (m->m_state & MODEL_STATE_COLOR_TRACKS));
    GrModel* gr = IGrModelResolve(m->m_grModel);
    ModelPlaySequence(m_models[0], 0, MODEL_SEQ_NO_CROSSFADE);
    ModelSeqAdvance(m, 50000);
    m->m_alpha = 255;
    m->m_state |= MODEL_STATE_COLORS_DIRTY;
    MdlFxSubmodelColors(m);
    EXPECT_EQ(0x9B640000u, gr->m_submodel[0].color);
    EXPECT_EQ(0xFF66667Fu, gr->m_submodel[1].color);     // (0.4, 0.4, 0.5)
    EXPECT_FALSE(m->m_state & MODEL_STATE_COLORS_DIRTY);

    // Half opacity scales the track's alpha; the fixed colour waits for the
    // next change.
    m->m_alpha = 128;
    MdlFxSubmodelColors(m);
    EXPECT_EQ(0x4D640000u, gr->m_submodel[0].color);
    EXPECT_EQ(0xFF66667Fu, gr->m_submodel[1].color);
}

TEST_F(MdlFx, MaterialConstantsFollowTheirTracks) {
    WriteDisk(L"glow.zmat", ZmatFile({ZmatGrmtChunk(ZmatGrmt()), ZmatGrsnChunk({{0, 0, 0xFFFFFFFF, 0, 0}})}));
    TestMdlFile f;
    f.materials = {L"glow.zmat"};
    TestMdlBinaryMtl bin;
    TestMdlBinConst fl, by, rgba, none;
    fl.kind = 0x2 | 0x1;                 // float track, main sequence time
    fl.second = 0x55;
    fl.name = "mdlFxFloat";
    by.kind = 0x6 | 0x1;                 // byte track
    by.second = 0x56;
    by.name = "mdlFxByte";
    rgba.kind = 0x4 | 0x1;               // colour track
    rgba.second = 0x57;
    rgba.name = "mdlFxColor";
    none.kind = 0x1;                     // four floats, no such track
    none.second = 0x99;
    none.name = "mdlFxNone";
    bin.constants = {fl, by, rgba, none};
    f.geometry.binary = {bin};
    f.geometry.geosets = {TestMdlGeoset::Triangle(0)};
    f.skeleton.floatTracks = {Track(0x55, Floats({0, 10}))};
    f.skeleton.byteTracks = {Track(0x56, {0, 255})};
    f.skeleton.colorTracks = {Track(0x57, {0, 0, 255, 255, 255, 0, 0, 255})};
    CModel* m = Make(f);
    ASSERT_TRUE(m && (m->m_state & MODEL_STATE_BINARY_MATERIALS));
    m->m_alpha = 255;
    ModelPlaySequence(m_models[0], 0, MODEL_SEQ_NO_CROSSFADE);
    ModelSeqAdvance(m, 25000);
    MdlFxMaterialConstants(m);
    const TArray<GrSubmodelConstant>& c = IGrModelResolve(m->m_grModel)->m_submodel[0].constants;
    struct {
        const char* name;
        float value[4];
    } expected[] = {
        {"mdlFxFloat", {2.5f, 2.5f, 2.5f, 2.5f}},
        {"mdlFxByte", {63 / 255.0f, 63 / 255.0f, 63 / 255.0f, 63 / 255.0f}},
        {"mdlFxColor", {191 / 255.0f, 0, 63 / 255.0f, 1}},
        {"mdlFxNone", {0, 0, 0, 0}},
    };
    for (auto& e : expected) {
        unsigned index = GrMatConstFind(e.name);
        const GrSubmodelConstant* found = nullptr;
        for (const GrSubmodelConstant& k : c)
            if (k.index == index)
                found = &k;
        ASSERT_TRUE(found) << e.name;
        for (int i = 0; i < 4; ++i)
            EXPECT_NEAR(e.value[i], found->value[i], 1e-5f) << e.name << " " << i;
    }
}

// An expanded cloth record: a triangle of two locked vertices and one free
// one, not reduced.
std::vector<uint8_t> ClothRecord() {
    TestBytes b;
    b.U32(1).U32(1).U32(0).U8(0x2).F32(1).U8(8).U8(0).U8(1);
    b.U16(3).U32(3).U32(2).U32(0).U16(0).U16(3).U16(0).U16(0).U32(0);
    b.U32(1).U32(0).U32(0).U32(0);
    const float v[3][5] = {{0, 0, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 0, 1, 0, 1}};
    for (auto& vertex : v)
        for (float x : vertex)
            b.F32(x);
    b.U16(0).U16(1).U16(2);
    b.U16(0).U16(1).U16(1).U16(2).U16(0).U16(2);
    b.F32(1).F32(1.4142f).F32(1);
    return b.b;
}

TEST_F(MdlFx, ClothDetailFollowsTheDetailLevelOfSelectingDraws) {
    TestMdlFile f = Drawable();
    f.geometry.hasCloth = true;
    f.geometry.clothCount = 1;
    f.geometry.clothBytes = ClothRecord();
    CModel* m = Make(f);
    ASSERT_TRUE(m && m->m_iCloths && m->m_iCloths[0]);
    struct {
        unsigned level;
        bool selecting, distant;
    } steps[] = {{1, true, false}, {2, true, true}, {1, false, true}, {4, true, true}, {1, true, false}};
    for (auto& s : steps) {
        m->m_state2 = (m->m_state2 & ~MODEL_STATE2_LEVEL_MASK) | s.level;
        MdlFxCloth(m, 100, s.selecting);
        EXPECT_EQ(s.distant, (m->m_state2 & MODEL_STATE2_CLOTH_FAR) != 0) << s.level << " " << s.selecting;
    }
}

TEST_F(MdlFx, LightningAndStreaksFollowTheAttachmentPoints) {
    AssertCapture asserts;
    MdlLogLines log;
    TestMdlFile f = Drawable({1, 2});
    f.skeleton.attachments[0].pos[0] = 10;
    f.skeleton.attachments[1].pos[1] = 20;
    TestMdlLightning bolt;
    bolt.word20 = 4;
    bolt.sources.resize(2);
    bolt.sources[0].word0 = 0;
    bolt.sources[1].word0 = 9;           // no such point
    bolt.ends.resize(1);
    bolt.ends[0].word0 = 1;
    f.geometry.lightnings = {bolt};
    f.geometry.streaks = {TestMdlStreak()};
    TestMdlStreakEmitter trail, stray;
    const float params[3] = {1, 0.1f, 1};
    memcpy(trail.params, params, sizeof params);
    uint32_t points[2] = {0, 1};
    memcpy(trail.middle, points, sizeof points);
    const float dirs[6] = {0, 0, 5, 0, 0, 5};
    memcpy(trail.middle + MODEL_STREAK_BODY_DIRECTIONS, dirs, sizeof dirs);
    trail.colorKey = 0x31;
    trail.flags = 0x8;                   // colour on the main sequence
    stray = trail;
    points[1] = 7;                       // no such point
    memcpy(stray.middle, points, sizeof points);
    f.geometry.streakEmitters = {trail, stray};
    f.skeleton.colorTracks = {Track(0x31, {0, 255, 0, 255, 0, 255, 0, 255})};
    CModel* m = Make(f);
    ASSERT_TRUE(m && m->m_lightnings && m->m_lightnings[0] && m->m_streaks && m->m_streaks[0]);
    m->m_alpha = 255;
    ModelPlaySequence(m_models[0], 0, MODEL_SEQ_NO_CROSSFADE);
    ModelSeqAdvance(m, 1000);
    ASSERT_TRUE(ModelPose(m, 0, 0));
    m->m_attach[1].on = 0;
    // The pose turned the streak emitter's directions into world space.
    float state[MODEL_STREAK_STATE_WORDS];
    memcpy(state, m->m_streaks + 1, sizeof state);
    EXPECT_NEAR(5, sqrtf(state[1] * state[1] + state[2] * state[2] + state[3] * state[3]), 1e-4f);

    MdlFxLightning(m, 1000);
    GrLightning* l = IGrLightningResolve(m->m_lightnings[0]);
    ASSERT_EQ(2u, l->m_sources.Count());
    EXPECT_FLOAT_EQ(m->m_attach[0].position.x, l->m_sources[0].point.x);
    EXPECT_FLOAT_EQ(m->m_attach[1].position.y, l->m_targets[0].point.y);
    EXPECT_TRUE(log.saw(L"lightning source names no attachment point"));

    MdlFxStreaks(m, 1000);
    GrStreak* s = IGrStreakResolve(m->m_streaks[0]);
    ASSERT_EQ(2u, s->m_emitters.Count());
    EXPECT_EQ(0xFF00FF00u, s->m_emitters[0]->color);
    EXPECT_TRUE(log.saw(L"streak emitter names no attachment point"));
    EXPECT_EQ(0u, asserts.count());
}

TEST_F(MdlFx, LightAnimationsNamingNoLightAreSkipped) {
    AssertCapture asserts;
    MdlLogLines log;
    TestMdlFile f = Drawable();
    TestMdlLight light;
    light.farRange = 100;
    f.geometry.lights = {light};
    TestMdlLightAnim anim;
    anim.colorTimes = {0, 1};
    anim.colors = {0x000000, 0xFF8040};
    anim.intensityTimes = {0, 1};
    anim.intensities = {1, 3};
    f.geometry.lightAnims = {anim};
    CModel* m = Make(f);
    ASSERT_TRUE(m && m->m_lights && m->m_lights[0] && m->m_geom->m_lightAnimCount == 1);
    ModelPlaySequence(m_models[0], 0, MODEL_SEQ_NO_CROSSFADE);
    ModelSeqAdvance(m, 50000);
    MdlFxLightAnims(m);
    // Light numbers count from 1 and stop at the light count.
    MdlLightAnim& a = m->m_geom->m_lightAnims[0];
    for (uint32_t number : {0u, 2u}) {
        a.light = number;
        MdlFxLightAnims(m);
    }
    a.light = 1;
    EXPECT_TRUE(log.saw(L"light animation names no light (0)"));
    EXPECT_TRUE(log.saw(L"light animation names no light (2)"));
    EXPECT_EQ(0u, asserts.count());
}

} // namespace
