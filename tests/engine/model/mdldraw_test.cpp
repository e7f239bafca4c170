// The model clock and drawing: steps from seconds, the purge of unused data
// when the sum reaches 10 s, a clock that passes the signed 32-bit end
// without breaking a fade-in; detail levels by distance, the hide flags,
// the list a draw appends to (none without a list, none at alpha 0), and
// the fade-in that starts when the materials are seen ready.
#include "engine/model/mdldraw.h"

#include <math.h>

#include "base/rtl/rtltime.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grmodel.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdltex.h"
#include "tests/engine/model/mdltest.h"

namespace {

class MdlDraw : public MdlModelTest {
protected:
    void TearDown() override {
        const MathVec3 eye = {0, -10, 0}, look = {0, 1, 0};
        ModelViewSet(&eye, &look);
        MdlModelTest::TearDown();
    }
    static GrModel* Gr(const CModel* m) { return IGrModelResolve(m->m_grModel); }
    static void Eye(float distance) {
        const MathVec3 eye = {0, -distance, 0}, look = {0, 1, 0};
        ModelViewSet(&eye, &look);
    }
};

// Seconds whose step is exactly `units` (the conversion truncates a float
// product, so the plain quotient can fall one short).
float SecondsFor(int32_t units) {
    float s = (float)units / 100000.0f;
    while (ModelSecondsToUnits(s) < units)
        s = nextafterf(s, INFINITY);
    return s;
}

// Moves the clock close to `target` in steps of at most 1000 s.
void ClockTo(uint32_t target) {
    for (;;) {
        uint32_t left = target - ModelGetClock();
        if (left < 100000000u) {
            ModelSystemUpdate(SecondsFor((int32_t)left));
            return;
        }
        ModelSystemUpdate(1000.0f);
    }
}

} // namespace

TEST(MdlClock, StepsAreTruncatedSecondTimesHundredThousand) {
    struct {
        float seconds;
        int32_t units;
    } cases[] = {{0.0000099f, 0}, {0.25f, 25000}, {1.0f / 60.0f, 1666}, {-0.25f, -25000}, {1e9f, INT32_MAX}};
    for (auto& k : cases) {
        EXPECT_EQ(k.units, ModelSecondsToUnits(k.seconds)) << k.seconds;
        if (fabsf(k.seconds) > 1.0f)
            continue;
        uint32_t before = ModelGetClock();
        ModelSystemUpdate(k.seconds);
        EXPECT_EQ(k.units, ModelClockDiff(ModelGetClock(), before)) << k.seconds;
    }
}

// Unused data waits for the purge, which runs on the update whose sum first
// reaches 1000000 units.
TEST_F(MdlDraw, PurgeRunsWhenTheSumReachesTenSeconds) {
    ModelSystemUpdate(10.0f);                   // a purge: the sum starts at 0
    ModelSetKeepUnused(true);
    HModel h = Create(Drawable());
    std::wstring name = ModelResolve(h)->m_geom->m_name;
    HandleClose(h);
    TimeAdvance(MODEL_UNUSED_EXPIRY_MS + 1);
    ModelSystemUpdate(SecondsFor(999999));
    EXPECT_TRUE(ModelDataIsLoaded(MODEL_DATA_GEOMETRY, name.c_str()));
    ModelSystemUpdate(SecondsFor(1));
    EXPECT_FALSE(ModelDataIsLoaded(MODEL_DATA_GEOMETRY, name.c_str()));
}

// Detail level by d^2 x 72 / size (the default cylinder gives size 72):
// 500 units away is level 2, 1250 is level 4; a full-detail hold or the
// model's full-detail flag keeps level 1.  Level 4 switches off the geosets
// flagged for it; each level puts its own geometry into the submodels.
TEST_F(MdlDraw, DetailLevelsByDistance) {
    TestMdlFile f = Drawable();
    TestMdlGeoset quad = TestMdlGeoset::Triangle(0);
    quad.positions.resize(4);
    quad.normals.resize(4);
    quad.texcoords[0].resize(4);
    quad.indices = {0, 1, 2, 0, 2, 3};
    quad.lod1 = {0, 1, 2};
    quad.flags = 0x1;
    f.geometry.geosets.push_back(quad);
    HModel h = Create(f);
    CModel* m = ModelResolve(h);
    ASSERT_TRUE(m->m_state & MODEL_STATE_READY);
    ASSERT_EQ(1u, m->m_state2 & MODEL_STATE2_LEVEL_MASK);
    const ModelGeometry* geom = m->m_geom;

    struct {
        float distance;
        int hold;
        uint32_t level;
    } cases[] = {{100, 0, 1}, {499, 0, 1}, {500, 0, 2}, {1249, 0, 2}, {1250, 0, 4}, {10000, 1, 1}, {10000, 0, 4}};
    for (auto& k : cases) {
        Eye(k.distance);
        if (k.hold)
            ModelForceFullDetail(true);
        ModelDraw(h, 0, nullptr, 0);
        if (k.hold)
            ModelForceFullDetail(false);
        EXPECT_EQ(k.level, m->m_state2 & MODEL_STATE2_LEVEL_MASK) << k.distance;
        unsigned index = k.level == 4 ? 2 : k.level - 1;
        GrModel* gr = Gr(m);
        EXPECT_EQ(IGrGeosetResolve(geom->m_grGeosets[index * 2 + 1]), gr->m_submodel[1].geoset) << k.distance;
        EXPECT_EQ(k.level == 4 ? 0u : 1u, gr->m_submodel[1].visible) << k.distance;
        EXPECT_EQ(1u, gr->m_submodel[0].visible) << k.distance;
    }
    // Draw flag 0x2: no selection at all.
    Eye(100);
    ModelDraw(h, 0, nullptr, MODEL_DRAW_NO_DETAIL);
    EXPECT_EQ(4u, m->m_state2 & MODEL_STATE2_LEVEL_MASK);
    HandleClose(h);

    HModel full = Create(f, MODEL_CREATE_NO_IMPOSTOR | MODEL_CREATE_FULL_DETAIL);
    Eye(10000);
    ModelDraw(full, 0, nullptr, 0);
    EXPECT_EQ(1u, ModelResolve(full)->m_state2 & MODEL_STATE2_LEVEL_MASK);
    HandleClose(full);
}

// What a draw appends: nothing without a list (and the changed bit stays);
// the model once updated, and again from its stored state; nothing with
// draw flag 0x8; nothing at alpha 0 without an overlay.  Flag 0x10 hides the
// geosets for one draw.
TEST_F(MdlDraw, RenderListAndHideFlags) {
    Eye(100);
    ModelHoldSyncTextures(true);
    TArray<HGrModel> list;
    // Without a list the sequence moves all the same.
    HModel moving = Create(Drawable());
    ModelDraw(moving, 0.1f, nullptr, 0);
    EXPECT_EQ(10000, ModelResolve(moving)->m_seqA.time);
    EXPECT_TRUE(ModelResolve(moving)->m_state & MODEL_STATE_CHANGED);
    HandleClose(moving);

    // A sequence that does not move: the model settles after one update.
    TestMdlFile still = Drawable();
    still.skeleton.sequences[0].end = 0;
    HModel h = Create(still);
    CModel* m = ModelResolve(h);
    ModelDraw(h, 0.1f, nullptr, 0);
    EXPECT_TRUE(m->m_state & MODEL_STATE_CHANGED);
    ModelDraw(h, 0, &list, 0);
    ASSERT_EQ(1u, list.Count());
    EXPECT_EQ(m->m_grModel, list[0]);
    EXPECT_FALSE(m->m_state & MODEL_STATE_CHANGED);
    EXPECT_TRUE(m->m_state & MODEL_STATE_POSED);
    ModelDraw(h, 0, &list, 0);                  // nothing changed: appended as it stands
    EXPECT_EQ(2u, list.Count());
    ModelDraw(h, 0, &list, MODEL_DRAW_NOT_LISTED);
    EXPECT_EQ(2u, list.Count());

    ModelDraw(h, 0, &list, MODEL_DRAW_HIDE_GEOSETS);
    EXPECT_EQ(0u, Gr(m)->m_submodel[0].visible);
    ModelDraw(h, 0, &list, 0);
    EXPECT_EQ(1u, Gr(m)->m_submodel[0].visible);

    list.Truncate(0);
    MdlSetFade(m, 0, MODEL_FADE_TARGET);
    ModelDraw(h, 0, &list, 0);
    EXPECT_EQ(0u, m->m_alpha);
    EXPECT_EQ(0u, list.Count());
    ModelHoldSyncTextures(false);
    HandleClose(h);
}

// A model drawn before its materials are ready waits; once they are, its
// alpha rises linearly to the target over 40000 units of model clock.  The
// clock here passes 0x7FFFFFFF in the middle of the fade.
TEST_F(MdlDraw, FadeInAfterMaterialsTurnReadyAcrossTheClockEnd) {
    Eye(100);
    HModel h = Create(Drawable());
    CModel* m = ModelResolve(h);
    TArray<HGrModel> list;
    MdlMtls* set = m->m_mtls;
    m->m_mtls = nullptr;                        // not ready yet
    ModelDraw(h, 0, &list, 0);
    m->m_mtls = set;
    EXPECT_TRUE(m->m_state2 & MODEL_STATE2_FADE_PENDING);
    EXPECT_FALSE(m->m_state2 & MODEL_STATE2_MTLS_READY);
    EXPECT_EQ(0u, list.Count());

    ClockTo(0x7FFFFFF0u - 20000);
    ModelHoldSyncTextures(true);
    uint32_t start = ModelGetClock();
    struct {
        int32_t at;
        uint32_t alpha;
    } cases[] = {{0, 0}, {10000, 63}, {20000, 127}, {39999, 254}, {40000, 255}, {50000, 255}};
    for (auto& k : cases) {
        ClockTo(start + (uint32_t)k.at);
        m->m_state |= MODEL_STATE_CHANGED;
        ModelDraw(h, 0, &list, 0);
        EXPECT_EQ(k.alpha, m->m_alpha) << k.at;
        if (k.at == 0) {
            EXPECT_EQ((int32_t)start, m->m_fadeInStart);
        }
    }
    EXPECT_FALSE(m->m_state2 & MODEL_STATE2_FADE_PENDING);
    EXPECT_GT(ModelGetClock(), 0x80000000u);
    ModelHoldSyncTextures(false);
    HandleClose(h);
}

// A parent's draw appends the models linked at its switched-on points, in
// both the updating and the stored path; draw flag 0x4 keeps children of
// class 0xf2 out; a transient child that stops moving is unlinked by the
// parent's update and leaves nothing in the list.
TEST_F(MdlDraw, ParentDrawsItsLinkedModels) {
    Eye(100);
    ModelHoldSyncTextures(true);
    TestMdlFile still = Drawable({7});
    still.skeleton.sequences[0].end = 0;
    TestMdlFile stillChild = Drawable();
    stillChild.skeleton.sequences[0].end = 0;
    TestMdlFile hiddenChild = stillChild;
    hiddenChild.skeleton.classFlags = 0x2;
    HModel parent = Create(still), child = Create(stillChild), hidden = Create(hiddenChild);
    ModelLink(parent, child, 7, MODEL_LINK_NO_ANIMATION);
    ModelLink(parent, hidden, 7, MODEL_LINK_NO_ANIMATION);
    CModel* p = ModelResolve(parent);
    CModel* c = ModelResolve(child);
    CModel* hc = ModelResolve(hidden);

    auto draw = [&](bool update, unsigned flags) {
        if (update)
            p->m_state |= MODEL_STATE_CHANGED;
        TArray<HGrModel> list;
        ModelDraw(parent, 0, &list, flags);
        std::vector<HGrModel> out(list.begin(), list.end());
        return out;
    };
    typedef std::vector<HGrModel> Models;
    EXPECT_EQ((Models{p->m_grModel, c->m_grModel, hc->m_grModel}), draw(true, 0));
    EXPECT_FALSE(p->m_state & MODEL_STATE_CHANGED);
    EXPECT_EQ((Models{p->m_grModel, c->m_grModel, hc->m_grModel}), draw(false, 0));
    EXPECT_EQ((Models{p->m_grModel, c->m_grModel}), draw(true, MODEL_DRAW_HIDE_CLOUDS));
    p->m_attach[0].on = 0;
    EXPECT_EQ((Models{p->m_grModel}), draw(true, 0));
    EXPECT_EQ((Models{p->m_grModel}), draw(false, 0));
    c->m_state |= MODEL_STATE_DRAW_INACTIVE;
    EXPECT_EQ((Models{p->m_grModel, c->m_grModel}), draw(true, 0));
    p->m_attach[0].on = 1;

    // A transient child plays the parent's sequence id once.
    HModel burst = Create(Drawable());
    ModelLink(parent, burst, 7, MODEL_LINK_TRANSIENT);
    CModel* b = ModelResolve(burst);
    HGrModel burstModel = b->m_grModel;
    HandleClose(burst);
    unsigned models = ModelGetCount();
    struct {
        float seconds;
        bool linked;
    } steps[] = {{0.5f, true}, {0.6f, true}, {0.1f, false}};
    for (auto& k : steps) {
        p->m_state |= MODEL_STATE_CHANGED;
        TArray<HGrModel> list;
        ModelDraw(parent, k.seconds, &list, 0);
        bool listed = false;
        for (HGrModel g : list)
            listed |= g == burstModel;
        EXPECT_EQ(k.linked, listed) << k.seconds;
        EXPECT_EQ(k.linked ? 3u : 2u, p->m_attach[0].children->Count()) << k.seconds;
    }
    EXPECT_EQ(models - 1, ModelGetCount());
    ModelHoldSyncTextures(false);
    for (HModel h : {hidden, child, parent})
        HandleClose(h);
}
