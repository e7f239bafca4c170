// Character models in interface views: the idle pose a model takes for
// what it holds, played on real model files whose sequences carry the
// idle ids, and the slots an equipment array dresses.
#include <string>
#include <vector>

#include "engine/model/mdlchunk.h"
#include "engine/model/mdlseq.h"
#include "qv/composite/compint.h"
#include "qv/item/cli/itemcliint.h"
#include "qv/ui/uicharmodel.h"
#include "tests/engine/model/mdltest.h"

namespace {

const uint32_t GENERIC_IDLE = 0x33E46F23;

class QvUiCharModelPose : public MdlModelTest {
protected:
    // A drawable model whose sequences carry the given ids, in this order
    // (a model file keeps its sequences sorted by id).
    HModel WithSequences(const std::vector<uint32_t>& ids) {
        TestMdlFile f = Drawable();
        f.skeleton.sequences.clear();
        for (uint32_t id : ids) {
            TestMdlSequence s;
            s.id = id;
            f.skeleton.sequences.push_back(s);
        }
        HModel m = Create(f);
        EXPECT_NE(nullptr, m);
        if (m)
            m_models.push_back(m);
        return m;
    }
    static uint32_t Playing(HModel m) {
        const CModel* model = ModelResolve(m);
        return model && model->m_seqA.sequence ? model->m_seqA.sequence->id : 0;
    }
    static uint32_t PlayFlags(HModel m) {
        const CModel* model = ModelResolve(m);
        return model ? model->m_seqA.flags : 0;
    }
    void TearDown() override {
        for (HModel m : m_models)
            HandleClose(m);
        MdlModelTest::TearDown();
    }
    std::vector<HModel> m_models;
};

}  // namespace

TEST_F(QvUiCharModelPose, IdleSequenceIdsOfPoseLetters) {
    const std::pair<char, uint32_t> cases[] = {
        {'a', 0x8985FC25}, {'j', 0x8985FC2E}, {'k', 0x8985FC2E}, {'l', 0x8985FC2F},
        {'q', 0x8985FC34}, {'v', 0x8985FC34}, {'w', 0x8985FC39}, {'y', 0x8985FC3B}, {'z', 0x8985FC3A},
    };
    for (auto& c : cases)
        EXPECT_EQ(c.second, UiCharModelIdleSequenceId(c.first)) << c.first;
}

// Empty hands try u, s, t, h, b, c, r in turn, then the generic idle, then
// the model's first sequence.
TEST_F(QvUiCharModelPose, EmptyHandsPlayTheFirstIdleTheModelHas) {
    const uint32_t u = UiCharModelIdleSequenceId('u'), s = UiCharModelIdleSequenceId('s'),
                   c = UiCharModelIdleSequenceId('c'), a = UiCharModelIdleSequenceId('a');
    const struct {
        std::vector<uint32_t> ids;
        uint32_t expected;
    } cases[] = {
        {{0x1234, s, u}, u},                        // u comes before s in the order
        {{0x1234, GENERIC_IDLE, c}, c},             // any pose letter before the generic idle
        {{0x1234, GENERIC_IDLE, a}, GENERIC_IDLE},  // a is not tried for empty hands
        {{0x1234, a}, 0x1234},                      // nothing fits: sequence index 0
    };
    for (auto& t : cases) {
        HModel m = WithSequences(t.ids);
        ASSERT_NE(nullptr, m);
        UiCharModelPlayIdle(m, 0, true);
        EXPECT_EQ(t.expected, Playing(m)) << std::hex << t.expected;
    }
}

// What the hands hold picks the pose: a model holding the poses a, w and y
// and the generic idle, and models holding fewer.  (The item table is not
// filled yet, so the held item is given by its type.)
TEST_F(QvUiCharModelPose, HeldItemTypePicksTheIdlePose) {
    const uint32_t A = 0x8985FC25, W = 0x8985FC39, Y = 0x8985FC3B, FIRST = 0x1000;
    HModel all = WithSequences({FIRST, GENERIC_IDLE, A, W, Y});
    HModel onlyY = WithSequences({FIRST, GENERIC_IDLE, Y});
    HModel onlyA = WithSequences({FIRST, A});
    HModel none = WithSequences({FIRST, 0x2000});
    ASSERT_TRUE(all && onlyY && onlyA && none);
    const struct {
        HModel model;
        unsigned type;
        bool loop;
        uint32_t expected;
    } cases[] = {
        {all, 36, true, A},                 // a first
        {all, 1, true, W},                  // w first (also 2, 12, 27)
        {all, 27, false, W},
        {all, 35, true, Y},                 // y first
        {all, 32, true, W},                 // d is missing, then s, then w
        {all, 5, true, W},                  // b and s are missing
        {all, 46, true, GENERIC_IDLE},      // empty hands try none of a, w, y
        {all, 0, false, GENERIC_IDLE},      // an unlisted type as empty hands
        {onlyY, 35, true, Y},
        {onlyY, 36, true, GENERIC_IDLE},    // no pose of the order: the generic idle
        {onlyA, 36, false, A},
        {onlyA, 1, true, FIRST},            // no pose, no generic idle: sequence index 0
        {none, 35, true, FIRST},
    };
    for (auto& t : cases) {
        UiCharModelPlayIdleOfType(t.model, t.type, t.loop);
        EXPECT_EQ(t.expected, Playing(t.model)) << "type " << t.type;
        EXPECT_EQ(t.loop ? 18u : 16u, PlayFlags(t.model)) << "type " << t.type;
    }
    // A model without sequences has nothing to play.
    AssertCapture asserts;
    HModel bare = WithSequences({});
    ASSERT_NE(nullptr, bare);
    UiCharModelPlayIdleOfType(bare, 36, true);
    EXPECT_EQ(0u, Playing(bare));
    EXPECT_EQ(0u, asserts.count());
}

// The item table is empty, so every item in an equipment array counts as
// none; what is asked of the composite shows in its log lines.
TEST_F(QvUiCharModelPose, EquipSlotsDressTheComposite) {
    const uint32_t items[COMPOSITE_SLOTS] = {11, 12, 13, 14, 15, 16, 17, 18, 19};
    const uint32_t dyes[COMPOSITE_SLOTS] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Items 13-19 are known (undyed); the hands' items 11 and 12 are not.
    for (uint32_t id = 13; id <= 19; ++id) {
        bool existed = false;
        ItemClient::ItemDefine(ItemCliGetContext(), id, 0x4000 + id, 0, 0, 57400, 0, 0, 0, 1, &existed);
    }
    HComposite composite = CompositeMakeHandle(new CICompositeMonster);
    const struct {
        unsigned slot, flags;
        const uint32_t* dyes;
        unsigned item, colour;
    } cases[] = {
        {4, 0, dyes, 15, 5},
        {4, UI_CHAR_MODEL_EQUIP_EMPTY_SLOT4, dyes, 0, 0},
        {7, 0, dyes, 18, 8},
        {7, UI_CHAR_MODEL_EQUIP_EMPTY_SLOT7, dyes, 0, 0},
        {8, UI_CHAR_MODEL_EQUIP_EMPTY_SLOT8, dyes, 0, 0},
        {3, 0, nullptr, 14, 57400},
        {1, 0, dyes, 0, 0},
    };
    HModel m = WithSequences({0x1234, UiCharModelIdleSequenceId('u')});
    ASSERT_NE(nullptr, m);
    for (auto& t : cases) {
        UiCharModelApplyEquipSlot(composite, m, items, t.dyes, t.slot, t.flags);
        EXPECT_EQ(t.item, CompositeGetSlotItem(composite, t.slot)) << t.slot;
        if (t.item) {
            EXPECT_EQ(t.colour, CompositeResolve(composite, false)->m_slotItemData[t.slot].dyeColor) << t.slot;
        }
    }
    EXPECT_EQ(0u, CompositeGetSlotItem(composite, 0));
    // The hands were applied: empty hands take their idle pose.
    EXPECT_EQ(UiCharModelIdleSequenceId('u'), Playing(m));
    HandleClose(composite);
    CompositeUpdate();
}
