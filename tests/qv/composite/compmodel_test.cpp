// Composite models: the slot rules every composite shares (costumes, the
// same item twice, colours alone, links of an item type) on a composite
// that records its slot operations; the update pump and the caches' life;
// link models on real model files, scaled by the main model's height.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/mdlplace.h"
#include "qv/composite/compint.h"
#include "qv/item/cli/itemcliint.h"
#include "tests/engine/model/mdltest.h"

namespace {

// A composite of a player profession that records the operations its slot
// changes call, then does what the base class does.
class CompSlotRecorder : public CIComposite {
public:
    std::vector<std::string> ops;
    unsigned profession = 1;
    bool complete = true;
    unsigned GetProfession() override { return profession; }
    void ApplySlot(unsigned slot) override {
        ops.push_back("apply " + std::to_string(slot));
        CIComposite::ApplySlot(slot);
    }
    void ApplySlotColors(unsigned slot) override {
        ops.push_back("colors " + std::to_string(slot));
        CIComposite::ApplySlotColors(slot);
    }
    void RemoveSlot(unsigned slot) override {
        ops.push_back("remove " + std::to_string(slot));
        CIComposite::RemoveSlot(slot);
    }
    bool Update() override {
        CIComposite::Update();
        return complete;
    }
};

class QvCompositeSlots : public ::testing::Test {
protected:
    void SetUp() override {
        m_prop = PropContextCreate(PROP_CREATE_INTERACTIVE);
        PropContextSet(m_prop);
        m_composite = new CompSlotRecorder;
        m_handle = CompositeMakeHandle(m_composite);
    }
    void TearDown() override {
        if (m_handle)
            HandleClose(m_handle);
        CompositeUpdate();
        PropContextSet(nullptr);
        PropContextDestroy(m_prop);
    }
    // Defines an item in the item client.
    void CompSlotItem(uint32_t id, uint32_t fileId, unsigned type, unsigned colour = 57400, uint32_t flags = 0) {
        bool existed = false;
        ItemClient::ItemDefine(ItemCliGetContext(), id, fileId, type, 0, colour, 0, 0, flags, 1, &existed);
    }
    std::vector<std::string> TakeOps() {
        std::vector<std::string> ops;
        ops.swap(m_composite->ops);
        return ops;
    }
    PropContext* m_prop = nullptr;
    CompSlotRecorder* m_composite = nullptr;
    HComposite m_handle = nullptr;
};

typedef std::vector<std::string> CompOps;

}  // namespace

// A costume in slot 7 shows its parts in slots 5, 3, 6 and 2 in its own
// colour; taking it off gives the slots back their own items.
TEST_F(QvCompositeSlots, CostumeReappliesTheBodySlots) {
    // Body set 1: key 0xC00100 for the first profession; part k of
    // profession p is 0xC00100 + 0x10 (p - 1) + k.
    CompSlotItem(70, 0xC00100, 0, 1234, ITEM_FLAG_COMPOSITE);
    CompSlotItem(50, 0x500, 2);
    CompositeSetSlotItem(m_handle, 5, 50, 0);
    EXPECT_EQ((CompOps{"apply 5"}), TakeOps());

    CompositeSetSlotItem(m_handle, 7, 70, 0);
    EXPECT_EQ((CompOps{"apply 7", "remove 5", "apply 5", "apply 3", "apply 6", "apply 2"}), TakeOps());
    const struct {
        unsigned slot;
        uint32_t file;
    } parts[] = {{5, 0xC00100}, {3, 0xC00101}, {6, 0xC00102}, {2, 0xC00103}};
    for (const auto& p : parts) {
        EXPECT_EQ(p.file, m_composite->m_slotItemData[p.slot].fileId) << p.slot;
        EXPECT_EQ(p.file, m_composite->m_slotCostumeFileId[p.slot]) << p.slot;
        EXPECT_EQ(1234u, m_composite->m_slotItemData[p.slot].dyeColor) << p.slot;
        EXPECT_EQ((uint32_t)COMPOSITE_COSTUME_FLAGS,
                  m_composite->m_slotItemData[p.slot].flags & COMPOSITE_COSTUME_FLAGS)
            << p.slot;
    }
    EXPECT_EQ(50u, CompositeGetSlotItem(m_handle, 5));

    CompositeSetSlotItem(m_handle, 7, 0, 0);
    EXPECT_EQ((CompOps{"remove 7", "remove 5", "apply 5", "remove 3", "remove 6", "remove 2"}), TakeOps());
    EXPECT_EQ(0x500u, m_composite->m_slotItemData[5].fileId);
    EXPECT_EQ(0u, m_composite->m_slotItemData[3].fileId);
    EXPECT_EQ(0u, m_composite->m_slotCostumeFileId[5]);

    // A monster (profession 11) takes no costume parts.
    m_composite->profession = 11;
    CompositeSetSlotItem(m_handle, 7, 70, 0);
    EXPECT_EQ((CompOps{"apply 7"}), TakeOps());
}

// A new dye of an item re-reads its data into every slot holding it; a
// costume's parts follow its colour.
TEST_F(QvCompositeSlots, RefreshItemRereadsTheSlots) {
    CompSlotItem(70, 0xC00100, 0, 1234, ITEM_FLAG_COMPOSITE);
    CompSlotItem(40, 0x400, 2);
    CompositeSetSlotItem(m_handle, 7, 70, 0);
    CompositeSetSlotItem(m_handle, 4, 40, 0);
    CompositeUpdate();
    TakeOps();
    CompSlotItem(70, 0xC00100, 0, 4321, ITEM_FLAG_COMPOSITE);
    CompositeRefreshItem(70);
    EXPECT_EQ((CompOps{"colors 5", "colors 3", "colors 6", "colors 2", "colors 7"}), TakeOps());
    EXPECT_EQ(4321u, m_composite->m_slotItemData[3].dyeColor);
    EXPECT_EQ(0xC00100u, m_composite->m_slotItemData[7].fileId);
    EXPECT_TRUE(CompositeIsPending(m_composite));
    CompSlotItem(40, 0x401, 2, 99);
    CompositeRefreshItem(40);
    EXPECT_EQ((CompOps{"colors 4"}), TakeOps());
    EXPECT_EQ(0x401u, m_composite->m_slotItemData[4].fileId);
    TestLogLines log;
    CompositeRefreshItem(41);
    EXPECT_TRUE(log.Saw(L"item 41 is not known"));
}

// The same item and colour twice marks nothing; another colour re-applies
// only the colours; an item of type 32 holds links 0 and 1.
TEST_F(QvCompositeSlots, ChangesOnlyMarkWhatChanged) {
    CompSlotItem(10, 0x900, 32);
    CompSlotItem(11, 0x901, 5);
    CompositeSetSlotItem(m_handle, 0, 10, 0);
    EXPECT_EQ((CompOps{"apply 0"}), TakeOps());
    EXPECT_EQ(0, m_composite->m_linkSlot[0]);
    EXPECT_EQ(0, m_composite->m_linkSlot[1]);
    EXPECT_EQ(0x3u, m_composite->m_linkInvalid);
    EXPECT_TRUE(CompositeIsPending(m_composite));
    CompositeUpdate();
    EXPECT_FALSE(CompositeIsPending(m_composite));
    EXPECT_EQ(0u, m_composite->m_linkInvalid);

    CompositeSetSlotItem(m_handle, 0, 10, 0);
    EXPECT_TRUE(TakeOps().empty());
    EXPECT_FALSE(CompositeIsPending(m_composite));

    CompositeSetSlotItem(m_handle, 0, 10, 777);
    EXPECT_EQ((CompOps{"colors 0"}), TakeOps());
    EXPECT_EQ(777u, m_composite->m_slotItemData[0].dyeColor);
    EXPECT_TRUE(m_composite->m_slotItemData[0].flags & ITEM_FLAG_CUSTOM_COLOR);
    EXPECT_EQ(0x3u, m_composite->m_linkInvalid);
    CompositeUpdate();

    // Another item in the slot: the old one's links are freed first.
    CompositeSetSlotItem(m_handle, 0, 11, 0);
    EXPECT_EQ((CompOps{"remove 0", "apply 0"}), TakeOps());
    EXPECT_EQ(0, m_composite->m_linkSlot[0]);
    EXPECT_EQ(COMPOSITE_LINK_NONE, m_composite->m_linkSlot[1]);
    CompositeSetSlotItem(m_handle, 0, 0, 0);
    EXPECT_EQ(COMPOSITE_LINK_NONE, m_composite->m_linkSlot[0]);
    EXPECT_EQ(0u, CompositeGetSlotItem(m_handle, 0));

    // An item the item client no longer knows empties the slot.
    TestLogLines log;
    CompositeSetSlotItem(m_handle, 1, 99, 0);
    EXPECT_TRUE(log.Saw(L"item 99 is not known"));
    EXPECT_EQ(0u, CompositeGetSlotItem(m_handle, 1));

    AssertCapture asserts;
    CompositeSetSlotItem(m_handle, COMPOSITE_SLOTS, 10, 0);
    CompositeSetSlotItem(nullptr, 0, 10, 0);
    EXPECT_TRUE(asserts.saw("slot < arrsize(m_slotItemId)"));
    EXPECT_TRUE(asserts.saw("composite"));
}

// A composite whose update is not complete stays listed; the last
// composite gone empties the caches; the controlled character's composite
// lives on through its reference.
TEST_F(QvCompositeSlots, UpdatePumpAndLifetimes) {
    const unsigned before = CompositeGetCount();
    m_composite->complete = false;
    m_composite->MarkForUpdate();
    m_composite->MarkForUpdate();
    EXPECT_EQ(1u, CompositeGetPendingCount());
    CompositeUpdate();
    EXPECT_TRUE(CompositeIsPending(m_composite));
    m_composite->complete = true;
    CompositeUpdate();
    EXPECT_FALSE(CompositeIsPending(m_composite));

    CompositeSetControlledPlayer(m_handle);
    HandleClose(m_handle);
    m_handle = nullptr;
    EXPECT_EQ(before, CompositeGetCount());
    CompositeSummary summary;
    EXPECT_EQ(0, CompositeGetSummary(nullptr, &summary));   // not a player composite
    CompositeReleaseAll();
    EXPECT_EQ(before - 1, CompositeGetCount());
    if (!CompositeGetCount()) {
        EXPECT_EQ(0u, CompositeCacheCount());
        EXPECT_EQ(0u, MonsterCacheCount());
    }
    EXPECT_EQ(0, CompositeGetSummary(nullptr, &summary));
    EXPECT_EQ(0u, summary.appearance);
}

namespace {

// Link models on real files in the archive.
class QvCompositeLinks : public MdlModelTest {
protected:
    void TearDown() override {
        CompositeUpdate();
        MdlModelTest::TearDown();
    }
    // A main model file of the given height (size record 0) and file scale,
    // with the four action points of the links.
    void CompMainFile(unsigned fileId, float height, float fileScale) {
        TestMdlFile f = Drawable({0x0932B878, 0x5F19EA9B, 0x00009A20, 0x002AE38F});
        f.skeleton.cylinders[0].b = height;
        f.skeleton.cylinders[0].c = 0;
        f.skeleton.fileScale = fileScale;
        WriteArchive(fileId, 2, f.Bytes());
    }
};

}  // namespace

TEST_F(QvCompositeLinks, LinkScaleFollowsTheMainModel) {
    const unsigned SWORD = 0x7100;
    WriteArchive(SWORD, 2, Drawable().Bytes());
    bool existed = false;
    ItemClient::ItemDefine(ItemCliGetContext(), 20, SWORD, 5, 0, 57400, 0, 0, 0, 1, &existed);
    const struct {
        float height, fileScale, linkScale;
    } cases[] = {{40, 0, 0.8f}, {60, 0, 1.0f}, {120, 0, 1.2f}, {90, 0, 1.0f}, {30, 1.1f, 1.1f}, {120, 1.1f, 1.1f}};
    unsigned file = 0x7200;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.height);
        CompMainFile(++file, c.height, c.fileScale);
        HModel main = nullptr;
        float scale = 0;
        const MathVec3 origin = {0, 0, 0};
        HComposite composite = CompositeCreateMonster(file, 0, &origin, &main, &scale);
        ASSERT_NE(nullptr, composite);
        EXPECT_EQ(1.0f, scale);
        CompositeSetSlotItem(composite, 0, 20, 0);
        EXPECT_EQ(nullptr, CompositeGetSlotModel(composite, 0));   // only marked
        CompositeUpdate();
        HModel link = CompositeGetSlotModel(composite, 0);
        ASSERT_NE(nullptr, link);
        EXPECT_NEAR(c.linkScale, ModelGetScale(link), 1e-5f);
        EXPECT_TRUE(ModelResolve(link)->m_state & MODEL_STATE_LINKED);
        EXPECT_EQ(nullptr, CompositeGetSlotModel(composite, 1));
        HandleClose(link);
        HandleClose(main);
        HandleClose(composite);
    }
}

// A dyed link item without an armour texture is shown undyed, with its
// log line; a link file not yet downloaded shows nothing.
TEST_F(QvCompositeLinks, DyedAndMissingLinkFiles) {
    const unsigned MAIN = 0x7300, CLUB = 0x7301, MISSING = 0x7302;
    CompMainFile(MAIN, 72, 0);
    WriteArchive(CLUB, 2, Drawable().Bytes());
    bool existed = false;
    ItemClient::ItemDefine(ItemCliGetContext(), 21, CLUB, 1, 0, 57400, 0, 0, 0, 1, &existed);
    ItemClient::ItemDefine(ItemCliGetContext(), 22, MISSING, 16, 0, 57400, 0, 0, 0, 1, &existed);
    const MathVec3 origin = {0, 0, 0};
    HComposite composite = CompositeCreateMonster(MAIN, 0, &origin, nullptr, nullptr);
    TestLogLines log;
    CompositeSetSlotItem(composite, 1, 21, 555);
    CompositeSetSlotItem(composite, 2, 22, 0);
    CompositeUpdate();
    EXPECT_TRUE(log.Saw(L"does not define an armor texture"));
    HModel club = CompositeGetSlotModel(composite, 1);
    EXPECT_NE(nullptr, club);
    if (club)
        HandleClose(club);
    EXPECT_EQ(nullptr, CompositeGetSlotModel(composite, 2));
    EXPECT_EQ(0u, CompositeGetSlotClassFlags(composite, 2));
    HandleClose(composite);
}
