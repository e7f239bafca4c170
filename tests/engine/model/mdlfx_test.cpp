// Animation-driven effects: sound and spawn events of the windows a slot
// step passes, the sound list and sound variables, cloud time gathering,
// visibility tracks acting on changes only, and malformed files (a model
// that spawns itself, a chain coming back, visibility actions of unknown
// types or out of range) met with log lines, never an assertion or a
// runaway recursion; the push of a cloth, refused for a weight of 0.
#include "engine/model/mdlfx.h"

#include <string.h>

#include "engine/model/mdlplace.h"
#include "engine/model/mdlseq.h"
#include "engine/model/mdlspawn.h"
#include "engine/sound/sound.h"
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
    unsigned before = SoundGetInstanceCount();
    ModelSeqAdvance(m, 500);

    ASSERT_EQ(2u, m->m_eventSounds.Count());
    EXPECT_TRUE(m->m_state & MODEL_STATE_SOUNDS_PLAYING);
    const SoundInstance* first = SoundGetInstance(m->m_eventSounds[0].sound);
    const SoundInstance* second = SoundGetInstance(m->m_eventSounds[1].sound);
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
    EXPECT_EQ(1u, SoundGetInstance(m->m_eventSounds[0].sound)->script.size());
    ModelSetSoundVariable(m_models[0], 2, 1);
    EXPECT_EQ(2u, SoundGetInstance(m->m_eventSounds[0].sound)->script.size());
    ASSERT_EQ(2u, m->m_soundVars.Count());
    EXPECT_EQ(2u, m->m_soundVars[0].key);

    // Stopped sounds are dropped by the list update (the output plays
    // nothing yet, so every sound has finished).
    SoundStop(m->m_eventSounds[0].sound, 0);
    MdlFxUpdateSounds(m);
    EXPECT_EQ(0u, m->m_eventSounds.Count());
    EXPECT_FALSE(m->m_state & MODEL_STATE_SOUNDS_PLAYING);
    EXPECT_EQ(before, SoundGetInstanceCount());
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

} // namespace
