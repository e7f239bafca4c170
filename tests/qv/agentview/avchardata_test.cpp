// Character data: the stat arithmetic, the table setters and their
// messages, the health bar's geometry, and a view's presented copy (its
// setters, stat effects, death and resurrection).
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <vector>

#include "engine/frame/frame.h"
#include "engine/frame/frameint.h"
#include "engine/map/map.h"
#include "qv/agentview/avcharanim.h"
#include "qv/agentview/avchardata.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avtrigger.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/pref/prapi.h"
#include "support/testsupport.h"
#include "tests/engine/event/eventtest.h"
#include "tests/support/testloginsrv.h"
#include "tests/qv/agentview/avtest.h"

namespace {

struct CharDataHeard {
    unsigned msgId;
    std::vector<uint32_t> words;
};
std::vector<CharDataHeard> s_charDataHeard;

int CharDataRecorder(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t) {
    const uint32_t* words = (const uint32_t*)param1;
    switch (hdr->msgId) {
    case AV_UI_CHAR_STATUS:
    case AV_UI_CHAR_PROFESSIONS:
        s_charDataHeard.push_back({hdr->msgId, {words[0], words[1], words[2]}});
        return 1;
    case AV_UI_CHAR_LEVEL:
        s_charDataHeard.push_back({hdr->msgId, {words[0], words[1]}});
        return 1;
    }
    return 0;
}

class QvAvCharData : public ::testing::Test {
protected:
    void SetUp() override {
        s_charDataHeard.clear();
        m_root = FrameCreateRoot();
        const unsigned recorder = FrameCreate(m_root, 0, 0, CharDataRecorder, nullptr, L"CharDataRecorder");
        for (unsigned msg : {AV_UI_CHAR_STATUS, AV_UI_CHAR_PROFESSIONS, AV_UI_CHAR_LEVEL})
            FrameRegisterMessage(recorder, msg);
    }
    void TearDown() override {
        CharDataClearAll();
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        s_charDataHeard.clear();
    }
    TestDefaultArchive m_archive;       // the bar's files, for the views
    EventTestContext m_context;
    unsigned m_root = 0;
};

}  // namespace

TEST_F(QvAvCharData, ClampAddKeepsFractionsWithinRange) {
    struct Case {
        float c, d, result, change;
    };
    const Case cases[] = {
        {0.3f, -0.5f, 0.0f, -0.3f},     // floor 0 while above 0
        {0.0f, -0.5f, 0.0f, 0.0f},
        {0.9f, 0.5f, 1.0f, 0.1f},       // ceiling 1
        {-0.25f, -0.5f, -0.25f, 0.0f},  // below 0 it does not sink further
        {-0.25f, 0.5f, 0.25f, 0.5f},
    };
    for (const Case& k : cases) {
        float change = 9.0f;
        EXPECT_FLOAT_EQ(k.result, StatClampAdd(k.c, k.d, &change)) << k.c << " + " << k.d;
        EXPECT_NEAR(k.change, change, 1e-6f) << k.c << " + " << k.d;
    }
    // Adding to the shown value starts from the lower of value and shown.
    IAgentView::CCharData::Stat stat = {0.0f, 0.0f, 0.4f, 0.9f, 100};
    EXPECT_NEAR(-0.3f, StatAddShown(&stat, -0.3f), 1e-6f);
    EXPECT_NEAR(0.1f, stat.shown, 1e-6f);
    // Advancing moves both by their rates, shown rate on shown.
    stat = {0.5f, -1.0f, 0.4f, 0.9f, 100};
    StatAdvance(&stat, 0.5f);
    EXPECT_FLOAT_EQ(0.65f, stat.value);
    EXPECT_FLOAT_EQ(0.4f, stat.shown);
}

TEST_F(QvAvCharData, NewMaximumKeepsTheMissingPoints) {
    struct Case {
        uint32_t maximum;
        float fraction, rate;
    };
    // 100 points at 0.5 (50 missing), rates 0.2 per second.
    const Case cases[] = {
        {150, 100.0f / 150.0f, 0.2f * 100.0f / 150.0f},
        {80, 30.0f / 80.0f, 0.2f * 100.0f / 80.0f},
        {40, -10.0f / 40.0f, 0.2f * 100.0f / 40.0f},
        {100, 0.5f, 0.2f},
    };
    for (const Case& k : cases) {
        IAgentView::CCharData::Stat stat = {0.2f, 0.2f, 0.5f, 0.5f, 100};
        StatSetMaximum(&stat, k.maximum);
        EXPECT_EQ(k.maximum, stat.maximum);
        EXPECT_NEAR(k.fraction, stat.value, 1e-5f) << k.maximum;
        EXPECT_NEAR(k.fraction, stat.shown, 1e-5f) << k.maximum;
        EXPECT_NEAR(k.rate, stat.valueRate, 1e-5f) << k.maximum;
        EXPECT_NEAR(k.rate, stat.shownRate, 1e-5f) << k.maximum;
    }
    // A full stat stays full when raised (the gain is limited to what is
    // missing); without an old maximum the fractions stay; 0 resets.
    IAgentView::CCharData::Stat stat = {0.0f, 0.0f, 1.0f, 1.0f, 100};
    StatSetMaximum(&stat, 150);
    EXPECT_FLOAT_EQ(1.0f, stat.value);
    stat = {0.0f, 0.0f, 0.3f, 0.3f, 0};
    StatSetMaximum(&stat, 200);
    EXPECT_FLOAT_EQ(0.3f, stat.value);
    EXPECT_EQ(200u, stat.maximum);
    stat = {0.4f, 0.4f, 0.3f, 0.3f, 200};
    StatSetMaximum(&stat, 0);
    EXPECT_EQ(0.0f, stat.valueRate);
    EXPECT_EQ(0.0f, stat.shownRate);
    EXPECT_EQ(1.0f, stat.value);
    EXPECT_EQ(1.0f, stat.shown);
    EXPECT_EQ(0u, stat.maximum);

    // Through the table: 40 points read as a fill of 0, not below.
    CharDataSetStatValue(5, AV_CHAR_STAT_HEALTH, 0.5f, 0.0f);
    CharDataSetStatShown(5, AV_CHAR_STAT_HEALTH, 0.5f);
    CharDataSetStatMaximum(5, AV_CHAR_STAT_HEALTH, 100);
    StatSetMaximum(&CharDataGet(5)->stats[AV_CHAR_STAT_HEALTH], 40);
    AvStatRecord read;
    CharDataGetStat(5, AV_CHAR_STAT_HEALTH, &read);
    EXPECT_EQ(0.0f, read.fraction);
    EXPECT_EQ(0.0f, read.value);
    EXPECT_EQ(40u, read.maximum);
}

TEST_F(QvAvCharData, TableSettersAndTheirMessages) {
    CharDataSetProfessions(7, 3, 5);
    CharDataSetLevel(7, 20);
    CharDataSetGuild(7, 300);
    CharDataSetPoseVariant(7, 2);
    const IAgentView::CCharData* data = CharDataFind(7);
    ASSERT_NE(nullptr, data);
    EXPECT_EQ(3u, CharDataGetProfession(7, 0));
    EXPECT_EQ(5u, CharDataGetProfession(7, 1));
    EXPECT_EQ(20u, CharDataGetLevel(7));
    EXPECT_EQ(300u, data->guild);
    ASSERT_EQ(2u, s_charDataHeard.size());
    EXPECT_EQ(AV_UI_CHAR_PROFESSIONS, s_charDataHeard[0].msgId);
    EXPECT_EQ((std::vector<uint32_t>{7, 3, 5}), s_charDataHeard[0].words);
    EXPECT_EQ(AV_UI_CHAR_LEVEL, s_charDataHeard[1].msgId);
    EXPECT_EQ((std::vector<uint32_t>{7, 20}), s_charDataHeard[1].words);

    // Shown-value changes: health skipped with flag 0x2, any stat with 0x1.
    CharDataSetStatShownRate(7, AV_CHAR_STAT_ENERGY, 0.5f);
    CharDataAddShownHealth(7, -0.25f, 0x2);
    CharDataAddShown(7, AV_CHAR_STAT_HEALTH, -0.5f, 0x1);
    EXPECT_EQ(1.0f, data->stats[AV_CHAR_STAT_HEALTH].shown);
    CharDataAddShownHealth(7, -0.25f, 0x1);
    CharDataAddShown(7, AV_CHAR_STAT_HEALTH, -0.5f, 0x2);
    EXPECT_FLOAT_EQ(0.25f, data->stats[AV_CHAR_STAT_HEALTH].shown);
    CharDataAddShownEnergy(7, AV_CHAR_STAT_ENERGY, -0.75f);
    EXPECT_FLOAT_EQ(0.25f, data->stats[AV_CHAR_STAT_ENERGY].shown);
    {
        AssertCapture asserts;
        CharDataAddShownEnergy(7, AV_CHAR_STAT_HEALTH, -0.1f);
        EXPECT_TRUE(asserts.saw("stat == AV_CHAR_STAT_ENERGY"));
        EXPECT_FLOAT_EQ(0.25f, data->stats[AV_CHAR_STAT_HEALTH].shown);
    }

    // Status: the first variant always tells every UI bit as changed; the
    // second only when a UI bit changed.  Death zeroes the shown values.
    s_charDataHeard.clear();
    CharDataChangeStatus(7, 0x1, true);             // not a UI bit
    EXPECT_TRUE(s_charDataHeard.empty());
    CharDataChangeStatus(7, 0x1 | CHAR_STATUS_DEAD, true);
    ASSERT_EQ(1u, s_charDataHeard.size());
    EXPECT_EQ((std::vector<uint32_t>{7, CHAR_STATUS_DEAD, CHAR_STATUS_DEAD}), s_charDataHeard[0].words);
    EXPECT_EQ(0.0f, data->stats[AV_CHAR_STAT_HEALTH].shown);
    EXPECT_EQ(0.0f, data->stats[AV_CHAR_STAT_ENERGY].shownRate);
    CharDataSetStatus(7, 0x2, true);
    ASSERT_EQ(2u, s_charDataHeard.size());
    EXPECT_EQ((std::vector<uint32_t>{7, 0x2, CHAR_STATUS_UI_BITS}), s_charDataHeard[1].words);
    CharDataSetStatus(7, 0x2, false);
    EXPECT_EQ(2u, s_charDataHeard.size());

    // A reset keeps only the pose variant; a stat past the two is refused.
    CharDataResetAgent(7);
    EXPECT_EQ(255u, data->level);
    EXPECT_EQ(2u, data->poseVariant);
    EXPECT_EQ(0u, data->status);
    TestLogLines log;
    CharDataSetStatShown(7, AV_CHAR_STATS, 0.5f);
    EXPECT_TRUE(log.Saw(L"CharDataSetStatShown(agent 7, stat 2): no such stat"));
}

TEST_F(QvAvCharData, HealthBarQuads) {
    // Quads as [start, end) of the 27-unit bar: the caps are 1/63 wide
    // (half the fill when the fill is below 2/63); the right cap's texture
    // starts at 1 - w, the others' where they stand.
    struct Case {
        float fill;
        unsigned style;
        float w;
    };
    const Case cases[] = {{1.0f, 0, 1.0f / 63.0f}, {0.5f, 1, 1.0f / 63.0f}, {0.01f, 0, 0.005f}, {0.0f, 0, 0.0f}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.fill);
        AvHealthBarVertex v[AV_HEALTH_BAR_VERTICES];
        AvHealthBarVertices(k.fill, k.style, v);
        const float starts[4] = {0.0f, k.w, k.fill - k.w, k.fill};
        const float ends[4] = {k.w, k.fill - k.w, k.fill, 1.0f};
        const float texStarts[4] = {0.0f, k.w, 1.0f - k.w, k.fill};
        const unsigned rows[4] = {2, 2, 2, 3};
        for (unsigned q = 0; q < 4; ++q) {
            const AvHealthBarVertex* c = v + q * 4;
            EXPECT_NEAR(starts[q] * 27.0f - 13.5f, c[0].y, 1e-4f) << q;
            EXPECT_NEAR(ends[q] * 27.0f - 13.5f, c[1].y, 1e-4f) << q;
            EXPECT_EQ(c[0].y, c[2].y);
            EXPECT_EQ(1.5f, c[0].z);
            EXPECT_EQ(-1.5f, c[2].z);
            EXPECT_EQ(0.0f, c[3].x);
            EXPECT_NEAR((texStarts[q] * 252.0f + 2.0f) / 256.0f, c[0].u0, 1e-6f) << q;
            EXPECT_NEAR(c[0].u0 + (ends[q] - starts[q]) * 252.0f / 256.0f, c[1].u0, 1e-6f) << q;
            EXPECT_NEAR((rows[q] * 32.0f + 2.0f) / 128.0f, c[0].v0, 1e-6f) << q;
            EXPECT_NEAR(c[0].v0 + 0.21875f, c[2].v0, 1e-6f) << q;
            EXPECT_NEAR((starts[q] * 252.0f + 2.0f) / 256.0f, c[0].u1, 1e-6f) << q;
            EXPECT_NEAR((k.style * 32.0f + 2.0f) / 128.0f, c[0].v1, 1e-6f) << q;
        }
    }
    // The full bar's left cap, in numbers.
    AvHealthBarVertex v[AV_HEALTH_BAR_VERTICES];
    AvHealthBarVertices(1.0f, 0, v);
    EXPECT_FLOAT_EQ(0.0078125f, v[0].u0);
    EXPECT_FLOAT_EQ(0.0234375f, v[1].u0);
    EXPECT_FLOAT_EQ(0.515625f, v[0].v0);
    EXPECT_FLOAT_EQ(0.734375f, v[2].v0);
    // A fill outside 0..1 (or not a number) draws as the nearest end.
    AvHealthBarVertex w[AV_HEALTH_BAR_VERTICES];
    AvHealthBarVertices(1.5f, 0, w);
    EXPECT_EQ(0, memcmp(v, w, sizeof(v)));
    AvHealthBarVertices(0.0f, 0, v);
    AvHealthBarVertices(NAN, 0, w);
    EXPECT_EQ(0, memcmp(v, w, sizeof(v)));
}

// ---- the view's copy: setters, stat effects, death and resurrection ----

namespace {

class QvAvCharDataView : public QvAvCharData {
protected:
    void SetUp() override {
        QvAvCharData::SetUp();
        ASSERT_TRUE(MapLoad(L"(null)", 0, nullptr, nullptr));
        AvTestResetSelection();
        PrefInitialize();
        AgentViewInitialize();
        CharCliPrepareAgentView(9);
        m_view = new CCharView(9, 0x20000000u | 4000u, 3, 0);
        ASSERT_TRUE(ManagerRegisterView(m_view));
    }
    void TearDown() override {
        AgentViewShutdown();
        MapClose();
        QvAvCharData::TearDown();
    }
    static float Float(uint32_t u) {
        float f;
        memcpy(&f, &u, 4);
        return f;
    }
    CCharView* m_view = nullptr;
};

}  // namespace

TEST_F(QvAvCharDataView, RecordNowPresentedCopyWhenTheEffectPlays) {
    CCharView* view = m_view;
    ASSERT_NE(nullptr, view->m_data);
    view->m_data->stats[AV_CHAR_STAT_HEALTH].maximum = 100;
    view->m_dataVisible.stats[AV_CHAR_STAT_HEALTH].maximum = 100;

    // A blow: the record drops at once, the presented copy when it plays.
    IAgentView::EffectChar* hit = CharViewQueueHealthChange(view, 4, -0.3f, 0, 0);
    ASSERT_NE(nullptr, hit);
    EXPECT_EQ(2u, hit->code);
    EXPECT_NEAR(-0.3f, Float(hit->payload[2]), 1e-6f);
    EXPECT_FLOAT_EQ(0.7f, view->m_data->stats[AV_CHAR_STAT_HEALTH].shown);
    EXPECT_EQ(1.0f, view->m_dataVisible.stats[AV_CHAR_STAT_HEALTH].shown);
    // With flag 0x2 the record is left as it is.
    IAgentView::EffectChar* quiet = CharViewQueueHealthChange(view, 4, -0.3f, 0, 0x2);
    ASSERT_NE(nullptr, quiet);
    EXPECT_EQ(0.0f, Float(quiet->payload[2]));
    EXPECT_FLOAT_EQ(0.7f, view->m_data->stats[AV_CHAR_STAT_HEALTH].shown);

    // A new maximum keeps the missing points in both copies.
    IAgentView::EffectChar* max = CharViewQueueStatMaximum(view, AV_CHAR_STAT_HEALTH, 150);
    ASSERT_NE(nullptr, max);
    EXPECT_EQ(150u, view->m_data->stats[AV_CHAR_STAT_HEALTH].maximum);
    EXPECT_NEAR(120.0f / 150.0f, view->m_data->stats[AV_CHAR_STAT_HEALTH].shown, 1e-5f);
    EXPECT_EQ(100u, view->m_dataVisible.stats[AV_CHAR_STAT_HEALTH].maximum);
    CharViewPlayStatEffect(view, max);
    EXPECT_EQ(150u, view->m_dataVisible.stats[AV_CHAR_STAT_HEALTH].maximum);

    IAgentView::EffectChar* rate = CharViewQueueShownRate(view, AV_CHAR_STAT_ENERGY, -0.5f);
    IAgentView::EffectChar* value = CharViewQueueStatValue(view, AV_CHAR_STAT_ENERGY, 0.25f, 0.125f);
    IAgentView::EffectChar* energy = CharViewQueueEnergyShown(view, AV_CHAR_STAT_ENERGY, -0.5f);
    ASSERT_TRUE(rate && value && energy);
    EXPECT_EQ(-0.5f, view->m_data->stats[AV_CHAR_STAT_ENERGY].shownRate);
    EXPECT_EQ(0.25f, view->m_data->stats[AV_CHAR_STAT_ENERGY].value);
    EXPECT_EQ(0.0f, view->m_data->stats[AV_CHAR_STAT_ENERGY].shown);     // from min(0.25, 1)
    EXPECT_EQ(0.0f, view->m_dataVisible.stats[AV_CHAR_STAT_ENERGY].shownRate);
    for (IAgentView::EffectChar* e : {rate, value, energy})
        CharViewPlayStatEffect(view, e);
    EXPECT_EQ(-0.5f, view->m_dataVisible.stats[AV_CHAR_STAT_ENERGY].shownRate);
    EXPECT_EQ(0.125f, view->m_dataVisible.stats[AV_CHAR_STAT_ENERGY].valueRate);
    EXPECT_EQ(0.0f, view->m_dataVisible.stats[AV_CHAR_STAT_ENERGY].shown);

    // Stats past the two are refused with a log line; energy only for 16.
    TestLogLines log;
    EXPECT_EQ(nullptr, CharViewQueueStatValue(view, 2, 0.5f, 0.0f));
    EXPECT_TRUE(log.Saw(L"CharViewQueueStatValue(agent 9, stat 2): no such stat"));
    AssertCapture asserts;
    EXPECT_EQ(nullptr, CharViewQueueEnergyShown(view, AV_CHAR_STAT_HEALTH, 0.1f));
    EXPECT_TRUE(asserts.saw("stat == AV_CHAR_STAT_ENERGY"));

    // Setters without an effect change both copies and tell the interface.
    s_charDataHeard.clear();
    CharViewSetProfessions(view, 6, 2);
    CharViewSetLevel(view, 15, false);
    EXPECT_EQ(6u, CharViewGetProfession(view, 0));
    EXPECT_EQ(2u, CharViewGetProfession(view, 1));
    EXPECT_EQ(15u, view->m_dataVisible.level);
    EXPECT_EQ(15u, view->m_data->level);
    ASSERT_EQ(2u, s_charDataHeard.size());
    EXPECT_EQ((std::vector<uint32_t>{9, 6, 2}), s_charDataHeard[0].words);
    EXPECT_EQ((std::vector<uint32_t>{9, 15}), s_charDataHeard[1].words);
    CharViewSetLevel(view, 16, true);       // the copy waits for effect 6
    EXPECT_EQ(16u, view->m_data->level);
    EXPECT_EQ(15u, view->m_dataVisible.level);

    // Drawn: the bar alone; targeted, the wider style and the pointer.
    TArray<HGrModel> models;
    const MathVec3 head = {100.0f, 200.0f, -80.0f};
    CharViewDrawHealthBar(view, head, 0, &models);
    ASSERT_EQ(1u, models.Count());
    EXPECT_EQ(view->m_healthBar.bar, models.Ptr()[0]);
    EXPECT_EQ(0u, view->m_healthBar.style);
    CharViewDrawHealthBar(view, head, AV_FLAG_TARGETED, &models);
    ASSERT_EQ(3u, models.Count());
    EXPECT_EQ(view->m_healthBar.pointer, models.Ptr()[2]);
    EXPECT_EQ(1u, view->m_healthBar.style);
}

TEST_F(QvAvCharDataView, DeathAndResurrection) {
    CCharView* view = m_view;
    view->m_triggerBits |= CHAR_TRIGGER_BIT_WAIT;
    view->m_dataVisible.stats[AV_CHAR_STAT_HEALTH] = {0.0f, 0.5f, 0.4f, 0.4f, 100};

    // Effect 17: the record and the view's dead flag at once.
    ASSERT_NE(nullptr, CharViewQueueStatus(view, CHAR_STATUS_DEAD, 17));
    EXPECT_EQ(CHAR_STATUS_DEAD, view->m_data->status);
    EXPECT_EQ(0.0f, view->m_data->stats[AV_CHAR_STAT_HEALTH].shown);
    EXPECT_TRUE(view->IsDead());
    EXPECT_TRUE(view->Flags() & AV_FLAG_GROUND_ALIGNED);
    EXPECT_EQ(0u, view->m_dataVisible.status);

    // Playing it: the presented copy dies, the death waits for the next
    // service of the actions, the interface hears the UI bits.
    s_charDataHeard.clear();
    CharViewPlayStatus(view, CHAR_STATUS_DEAD | 0x1);
    EXPECT_EQ(CHAR_STATUS_DEAD | 0x1, view->m_dataVisible.status);
    EXPECT_EQ(0.0f, view->m_dataVisible.stats[AV_CHAR_STAT_HEALTH].shown);
    EXPECT_EQ(0.0f, view->m_dataVisible.stats[AV_CHAR_STAT_HEALTH].shownRate);
    EXPECT_TRUE(view->m_charFlags & CHAR_VIEW_FLAG_DEATH_PENDING);
    EXPECT_FALSE(view->m_triggerBits & CHAR_TRIGGER_BIT_WAIT);
    ASSERT_EQ(1u, s_charDataHeard.size());
    EXPECT_EQ((std::vector<uint32_t>{9, CHAR_STATUS_DEAD, CHAR_STATUS_DEAD}), s_charDataHeard[0].words);
    CharViewPlayStatus(view, CHAR_STATUS_DEAD | 0x1);   // unchanged: nothing
    EXPECT_EQ(1u, s_charDataHeard.size());
    AvStatRecord read;
    CharDataGetStat(9, AV_CHAR_STAT_HEALTH, &read);
    EXPECT_EQ(0.0f, read.fraction);

    // Effect 18 zeroes only a newly dead record and leaves the view's flag.
    view->m_data->stats[AV_CHAR_STAT_HEALTH].shown = 0.5f;
    ASSERT_NE(nullptr, CharViewQueueStatus(view, CHAR_STATUS_DEAD | 0x2, 18));
    EXPECT_EQ(0.5f, view->m_data->stats[AV_CHAR_STAT_HEALTH].shown);

    // Resurrection: flags cleared, animation 34; health left in the copy is
    // logged.
    view->m_dataVisible.stats[AV_CHAR_STAT_HEALTH].value = 0.5f;
    view->m_dataVisible.stats[AV_CHAR_STAT_HEALTH].shown = 0.5f;
    TestLogLines log;
    CharViewPlayStatus(view, 0x1);
    EXPECT_TRUE(log.Saw(L"Health non-zero on resurrect"));
    EXPECT_FALSE(view->IsDead());
    EXPECT_FALSE(view->m_charFlags & CHAR_VIEW_FLAG_DEATH_PENDING);
    EXPECT_FALSE(view->Flags() & AV_FLAG_GROUND_ALIGNED);
    EXPECT_EQ((unsigned)CHAR_ANIM_RESURRECT, view->m_animation);
    ASSERT_EQ(2u, s_charDataHeard.size());
    EXPECT_EQ((std::vector<uint32_t>{9, 0, CHAR_STATUS_DEAD}), s_charDataHeard[1].words);

    // The status animations follow their bits.
    CharViewPlayStatus(view, 0x1 | 0x2000);
    EXPECT_EQ(10u, view->m_animation);
    CharViewPlayStatus(view, 0x1 | 0x4000);
    EXPECT_EQ(8u, view->m_animation);           // 0x4000 on after 0x2000 off
    CharViewPlayStatus(view, 0x1);
    EXPECT_EQ(9u, view->m_animation);
}
