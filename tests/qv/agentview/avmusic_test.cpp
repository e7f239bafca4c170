// Combat music over real character views and the sound interface on the
// mute device: the weighing (strength of the counted side, threat by
// distance and glow, levels never reported), the start and end rules, the
// music state and variables read back from the sound interface, the cue
// table, the scripts' callback and the tracked characters (four per
// category, expiry on the music clock, released outside states 1 and 3).
#include <gtest/gtest.h>

#include <vector>

#include "engine/map/map.h"
#include "engine/sound/sound.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avmusic.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constfx.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"
#include "tests/qv/agentview/avtest.h"
#include "tests/support/testloginsrv.h"

namespace {

// Sequences of categories 0 and 2 and one the music does not track.
const uint32_t AV_MUSIC_TEST_SEQ0 = 0x363540B9;
const uint32_t AV_MUSIC_TEST_SEQ2 = 0x43394F1D;
const uint32_t AV_MUSIC_TEST_UNTRACKED = 0x12345678;

class AvMusicTestView : public IAgentView::CCharView {
public:
    AvMusicTestView(unsigned agentId, unsigned allegiance, uint32_t playerId)
        : CCharView(agentId, playerId ? 0x30000000u | playerId : 0x20000000u | 4000u, allegiance, playerId) {}
    void Place(MathVec3 p) { m_position = p; }
};

class QvAvMusic : public ::testing::Test {
protected:
    void SetUp() override {
        AvTestResetSelection();
        PrefInitialize();
        SoundSetDevicePref(SOUND_DEVICE_MUTE);
        SoundInitialize(1);
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
        MissionCliGetContext()->mapKind = MISSION_MAP_GAME;
        AgentViewInitialize();
        AgentViewSetCameraPoints(MathVec3{0, 0, 0}, MathVec3{0, 100, 0});
    }
    void TearDown() override {
        while (m_alerts) {
            ManagerAlertRelease();
            --m_alerts;
        }
        AgentViewShutdown();
        MissionCliGetContext()->mapKind = 0;
        MapClose();
        SoundShutdown();
        SoundSetDevicePref(SOUND_DEVICE_DEFAULT);
    }

    // A character at distance x along +x from the eye (allegiance 1 a
    // friend, 3 a foe) of a level; counted and glowing by the flags.
    AvMusicTestView* Add(unsigned allegiance, unsigned level, float x, bool counted = false, bool glows = false,
                         uint32_t playerId = 0) {
        const unsigned agentId = ++m_nextAgent;
        CharCliPrepareAgentView(agentId);
        AvMusicTestView* view = new AvMusicTestView(agentId, allegiance, playerId);
        view->Place(MathVec3{x, 0, 0});
        view->m_dataVisible.level = (uint8_t)level;
        if (counted)
            view->m_charFlags |= CHAR_VIEW_FLAG_COUNTED;
        if (glows)
            view->m_charFlags |= CHAR_VIEW_FLAG_GLOW;
        EXPECT_TRUE(ManagerRegisterView(view));
        return view;
    }
    void Alert(bool on) {
        if (on && !m_alerts) {
            ManagerAlertAdd();
            m_alerts = 1;
        } else if (!on && m_alerts) {
            ManagerAlertRelease();
            m_alerts = 0;
        }
    }
    // The module and the music state back to calm, no views.
    void Restart() {
        ManagerRemoveAllViews();
        Alert(false);
        AvMusicShutdown();
        AvMusicInitialize();
        SoundSetMusicState(0, 0);
    }
    static AvMusicStatus Status() {
        AvMusicStatus s;
        AvMusicGetStatus(&s);
        return s;
    }

    TestDefaultArchive m_archive;
    EventTestContext m_context;
    unsigned m_nextAgent = 0;
    unsigned m_alerts = 0;
};

}  // namespace

// The weighing once a second: the counted side's levels (below 2 counts as
// 1), the foes' levels within 2400 (x 4 glowing, / 3 beyond 1200), and a
// level the server never reported (255) weighing nothing.
TEST_F(QvAvMusic, Weighing) {
    struct Char {
        unsigned allegiance, level;
        float x;
        bool counted, glows;
    };
    struct {
        const char* what;
        std::vector<Char> chars;
        unsigned strength, threat;
        bool glowing;
    } cases[] = {
        {"level 20 at 1200", {{3, 20, 1200, false, false}}, 1, 20, false},
        {"level 20 at 1500", {{3, 20, 1500, false, false}}, 1, 6, false},
        {"just inside 2400", {{3, 20, 2399, false, false}}, 1, 6, false},
        {"at 2400", {{3, 20, 2400, false, false}}, 1, 0, false},
        {"glowing beyond 1200", {{3, 20, 1500, false, true}}, 1, 26, true},
        {"glowing beyond 2400", {{3, 20, 2500, false, true}}, 1, 0, false},
        {"two counted friends", {{1, 10, 100, true, false}, {1, 12, 300, true, false}, {3, 11, 900, false, false}}, 22, 11, false},
        {"a level-1 side counts 1", {{1, 1, 100, true, false}, {3, 5, 900, false, false}}, 1, 5, false},
        {"friends not counted", {{1, 40, 100, false, false}, {3, 5, 900, false, false}}, 1, 5, false},
        {"levels never reported", {{1, 255, 100, true, false}, {3, 255, 900, false, false}, {3, 4, 900, false, false}}, 1, 4, false},
    };
    for (const auto& c : cases) {
        Restart();
        for (const Char& k : c.chars)
            Add(k.allegiance, k.level, k.x, k.counted, k.glows);
        AvMusicUpdate(0.5f);
        EXPECT_EQ(0.0f, Status().intensity) << c.what << ": no weighing before a second";
        AvMusicUpdate(0.5f);
        const AvMusicStatus s = Status();
        EXPECT_EQ(c.strength, s.strength) << c.what;
        EXPECT_EQ(c.threat, s.threat) << c.what;
        EXPECT_FLOAT_EQ((float)c.threat / c.strength, s.intensity) << c.what;
        EXPECT_EQ(c.glowing, s.glowingFoe) << c.what;
        AvMusicUpdate(0.25f);
        EXPECT_FALSE(Status().glowingFoe) << c.what << ": only in the weighing's frame";
    }

    // On a map of kind 0 there is no weighing and no intensity.
    Restart();
    Add(3, 20, 100);
    AgentViewShutdown();
    MissionCliGetContext()->mapKind = 0;
    AgentViewInitialize();
    Add(3, 20, 100);
    AvMusicUpdate(1.0f);
    EXPECT_EQ(0.0f, Status().intensity);
    EXPECT_EQ(0u, Status().threat);
}

// Combat music starts on an alert within 30 quiet seconds at an intensity
// of 0.5; it ends after 30 quiet seconds without an alert, or 5 at an
// intensity of 0.1 or less, alert or not.  The state and variables are read
// back from the sound interface.
TEST_F(QvAvMusic, StartAndEndRules) {
    struct {
        const char* what;
        bool combatBefore, alert;
        unsigned sideLevel, foeLevel;   // intensity foe / side (side 0: strength 1)
        float quiet;
        bool combat;
    } cases[] = {
        {"starts", false, true, 10, 5, 29.0f, true},
        {"not below half", false, true, 10, 4, 1.0f, false},
        {"not without an alert", false, false, 0, 20, 1.0f, false},
        {"not after 30 quiet seconds", false, true, 0, 20, 30.0f, false},
        {"goes on while quiet below 30", true, false, 0, 20, 29.5f, true},
        {"ends at 30 without an alert", true, false, 0, 20, 30.0f, false},
        {"an alert keeps it", true, true, 0, 20, 45.0f, true},
        {"faded, quiet below 5", true, true, 10, 1, 4.5f, true},
        {"faded, 5 quiet seconds", true, true, 10, 1, 5.0f, false},
        {"above a tenth it goes on", true, true, 10, 2, 5.0f, true},
    };
    for (const auto& c : cases) {
        Restart();
        AvMusicTestView* foe = Add(3, 20, 500);
        if (c.combatBefore) {
            Alert(true);
            AvMusicNoteCombat();
            AvMusicUpdate(1.0f);
            ASSERT_TRUE(Status().combat) << c.what;
            ASSERT_EQ(2, SoundGetMusicState()) << c.what;
        }
        foe->m_dataVisible.level = (uint8_t)c.foeLevel;
        if (c.sideLevel)
            Add(1, c.sideLevel, 100, true);
        Alert(c.alert);
        AvMusicNoteCombat();
        AvMusicUpdate(c.quiet);
        EXPECT_EQ(c.combat, Status().combat) << c.what;
        EXPECT_EQ(c.combat ? 2 : 0, SoundGetMusicState()) << c.what;
        EXPECT_EQ(c.combat ? 1 : 0, SoundGetVar(AV_MUSIC_VAR_COMBAT)) << c.what;
    }
}

// Entering combat clears the glow and intensity variables; leaving it sets
// them from this frame's weighing; the states 1 and 3 the cues set are left
// alone by the combat flag.
TEST_F(QvAvMusic, VariablesAtTheTransitions) {
    SoundSetVar(AV_MUSIC_VAR_GLOWING_FOE, 7);
    SoundSetVar(AV_MUSIC_VAR_INTENSE, 7);
    AvMusicTestView* foe = Add(3, 20, 500, false, true);
    Alert(true);
    AvMusicNoteCombat();
    AvMusicUpdate(1.0f);
    EXPECT_EQ(2, SoundGetMusicState());
    EXPECT_EQ(0, SoundGetVar(AV_MUSIC_VAR_GLOWING_FOE));
    EXPECT_EQ(0, SoundGetVar(AV_MUSIC_VAR_INTENSE));

    // Ending in a frame with a weighing: the glow seen, intensity 80.
    Alert(false);
    AvMusicUpdate(30.0f);
    EXPECT_EQ(0, SoundGetMusicState());
    EXPECT_EQ(1, SoundGetVar(AV_MUSIC_VAR_GLOWING_FOE));
    EXPECT_EQ(1, SoundGetVar(AV_MUSIC_VAR_INTENSE));
    EXPECT_EQ(0, SoundGetVar(AV_MUSIC_VAR_COMBAT));

    // Ending in a frame without a weighing: no glow, though the foe glows
    // by then; the intensity of the last weighing.
    Restart();
    foe = Add(3, 20, 500);
    Alert(true);
    AvMusicNoteCombat();
    AvMusicUpdate(1.0f);
    ASSERT_TRUE(Status().combat);
    Alert(false);
    AvMusicUpdate(28.5f);       // weighed here, without the glow: quiet 29.5
    ASSERT_TRUE(Status().combat);
    foe->m_charFlags |= CHAR_VIEW_FLAG_GLOW;
    AvMusicUpdate(0.9f);        // quiet 30.4, no weighing in this frame
    EXPECT_FALSE(Status().combat);
    EXPECT_EQ(0, SoundGetMusicState());
    EXPECT_EQ(0, SoundGetVar(AV_MUSIC_VAR_GLOWING_FOE));
    EXPECT_EQ(1, SoundGetVar(AV_MUSIC_VAR_INTENSE));

    // Intensity 1.4 is not intense.
    Restart();
    Add(3, 14, 500, false, true);
    Add(1, 40, 100, true);
    Alert(true);
    AvMusicNoteCombat();
    AvMusicUpdate(1.0f);
    ASSERT_TRUE(Status().combat);
    EXPECT_FLOAT_EQ(1.4f, Status().intensity);
    Alert(false);
    AvMusicUpdate(30.0f);
    EXPECT_FALSE(Status().combat);
    EXPECT_EQ(1, SoundGetVar(AV_MUSIC_VAR_GLOWING_FOE));
    EXPECT_EQ(0, SoundGetVar(AV_MUSIC_VAR_INTENSE));

    // Wanted combat does not take over a state the cues set.
    Restart();
    Add(3, 20, 500);
    SoundSetMusicState(3, 0);
    Alert(true);
    AvMusicNoteCombat();
    AvMusicUpdate(1.0f);
    EXPECT_TRUE(Status().combat);
    EXPECT_EQ(3, SoundGetMusicState());
    EXPECT_EQ(1, SoundGetVar(AV_MUSIC_VAR_COMBAT));
}

// Cues 0..22 set the pair of the cue table; larger cues are ignored.  The
// scripts' callback lets combat go at an intensity of 0.2 or less, and is
// gone after the shutdown.
TEST_F(QvAvMusic, CuesAndTheCallback) {
    for (unsigned cue : {0u, 7u, 21u, 22u}) {
        uint32_t state = 99, value = 99;
        ConstSoundGetEffect(cue, &state, &value);
        AvMusicPlayCue(cue);
        EXPECT_EQ((int)state, SoundGetMusicState()) << cue;
        EXPECT_EQ((int)value, SoundGetMusicFlags()) << cue;
        EXPECT_EQ(cue < 22 ? 4u : 0u, state) << cue;
    }
    AvMusicPlayCue(5);
    TestLogLines log;
    AvMusicPlayCue(23);
    AvMusicPlayCue(0xFFFFFFFF);
    uint32_t state = 0, value = 0;
    ConstSoundGetEffect(5, &state, &value);
    EXPECT_EQ((int)state, SoundGetMusicState());
    EXPECT_EQ((int)value, SoundGetMusicFlags());
    EXPECT_TRUE(log.Saw(L"AvMusicPlayCue(23): no such cue; ignored"));

    struct {
        unsigned side, foe;             // intensity foe / side
        bool combat;
    } cases[] = {{10, 2, false}, {10, 3, true}};
    for (const auto& c : cases) {
        Restart();
        AvMusicTestView* foe = Add(3, 20, 500);
        Alert(true);
        AvMusicNoteCombat();
        AvMusicUpdate(1.0f);
        ASSERT_EQ(2, SoundGetMusicState());
        foe->m_dataVisible.level = (uint8_t)c.foe;
        Add(1, c.side, 100, true);
        AvMusicUpdate(1.0f);
        SoundInvokeCallback(AV_MUSIC_CALLBACK_KEY);
        EXPECT_EQ(c.combat, Status().combat) << c.foe;
        EXPECT_EQ(c.combat ? 2 : 0, SoundGetMusicState()) << c.foe;
    }
    // Without combat wanted nothing happens.
    Restart();
    SoundSetMusicState(2, 0);
    SoundInvokeCallback(AV_MUSIC_CALLBACK_KEY);
    EXPECT_EQ(2, SoundGetMusicState());

    // After the shutdown the key calls nothing.
    Restart();
    AvMusicTestView* foe = Add(3, 20, 500);
    Alert(true);
    AvMusicNoteCombat();
    AvMusicUpdate(1.0f);
    foe->m_dataVisible.level = 1;
    AvMusicUpdate(1.0f);
    ASSERT_TRUE(Status().combat);
    AvMusicShutdown();
    SoundInvokeCallback(AV_MUSIC_CALLBACK_KEY);
    EXPECT_TRUE(Status().combat);
    EXPECT_EQ(2, SoundGetMusicState());
    AvMusicInitialize();
}

// Tracked characters: only in music states 1 and 3, for the table's
// sequences within 1800 of the eye; four per category, a fifth pushes out
// the oldest; one agent in one category; 12 s on the music clock, which
// stands still in other states; all released outside states 1 and 3.
TEST_F(QvAvMusic, TrackedCharacters) {
    const MathVec3 inRange = {1000, 0, 0}, outOfRange = {1801, 0, 0};
    AvMusicTrackCharacter(1, inRange, AV_MUSIC_TEST_SEQ0);
    EXPECT_EQ(0u, Status().counts[0]) << "state 0";
    SoundSetMusicState(1, 0);
    AvMusicTrackCharacter(1, outOfRange, AV_MUSIC_TEST_SEQ0);
    AvMusicTrackCharacter(1, inRange, AV_MUSIC_TEST_UNTRACKED);
    EXPECT_EQ(0u, Status().counts[0]);
    EXPECT_EQ(-1, AvMusicSequenceCategory(AV_MUSIC_TEST_UNTRACKED));
    EXPECT_EQ(2, AvMusicSequenceCategory(0x31939CBB));

    for (unsigned agent = 1; agent <= 5; ++agent) {
        AvMusicTrackCharacter(agent, inRange, AV_MUSIC_TEST_SEQ0);
        AvMusicUpdate(1.0f);
    }
    unsigned agents[8] = {};
    ASSERT_EQ(4u, AvMusicGetTracked(0, agents, 8));
    EXPECT_EQ(2u, agents[0]) << "the oldest pushed out";
    EXPECT_EQ(5u, agents[3]);
    EXPECT_EQ((unsigned)AV_MUSIC_TRACKED - 4, Status().freeRecords);

    // Agent 3 again, in category 2: it leaves category 0.
    AvMusicTrackCharacter(3, inRange, AV_MUSIC_TEST_SEQ2);
    EXPECT_EQ(3u, Status().counts[0]);
    ASSERT_EQ(1u, AvMusicGetTracked(2, agents, 8));
    EXPECT_EQ(3u, agents[0]);
    AvMusicUntrackCharacter(4);
    AvMusicUntrackCharacter(77);
    ASSERT_EQ(2u, AvMusicGetTracked(0, agents, 8));
    EXPECT_EQ(2u, agents[0]);
    EXPECT_EQ(5u, agents[1]);

    // Music clock 5: agent 2 expires at 13 (tracked at clock 1), agent 5 at
    // 16, agent 3 at 17.  State 3 keeps the clock running; state 0 stops it.
    EXPECT_FLOAT_EQ(5.0f, Status().musicClock);
    SoundSetMusicState(3, 0);
    AvMusicUpdate(7.75f);
    EXPECT_EQ(2u, Status().counts[0]);
    AvMusicUpdate(0.25f);
    EXPECT_EQ(1u, Status().counts[0]) << "agent 2 expired at 13";
    AvMusicUpdate(4.0f);
    EXPECT_EQ(0u, Status().counts[0]);
    EXPECT_EQ(0u, Status().counts[2]);
    EXPECT_EQ((unsigned)AV_MUSIC_TRACKED, Status().freeRecords);

    AvMusicTrackCharacter(9, inRange, AV_MUSIC_TEST_SEQ2);
    EXPECT_EQ(1u, Status().counts[2]);
    SoundSetMusicState(0, 0);
    const float clock = Status().musicClock;
    AvMusicUpdate(0.1f);
    EXPECT_EQ(0u, Status().counts[2]) << "released in state 0";
    EXPECT_EQ(clock, Status().musicClock);
}
