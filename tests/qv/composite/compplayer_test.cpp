// Player composites on fixture parts: a skeleton file, base parts and
// composite items as small model files in the archive, named by composite
// data written by the test.  Substitution of missing assets, the height
// scale, appearance changes, the hood and hat visibility rules, refused
// items and the summary.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/model/mdlplace.h"
#include "qv/char/chardata.h"
#include "qv/composite/compint.h"
#include "qv/item/cli/itemcliint.h"
#include "support/testcompdata.h"
#include "tests/engine/model/mdltest.h"

namespace {

enum : unsigned {
    PLAYER_SKELETON_FILE = 0x7500,
    PLAYER_PART_FILE = 0x7510,      // + component: each part's geometry
    PLAYER_ITEM_FILE = 0x7520,
};

const uint32_t PLAYER_ATTACH_KEYS[] = {0x0932B878, 0x5F19EA9B, 0x00009A20, 0x002AE38F};

uint32_t PlayerAppearance(unsigned profession, unsigned race, unsigned sex, unsigned height = 0,
                          unsigned hairColor = 0, unsigned face = 0) {
    return CharDataAppearancePack(CHAR_SLOT_PROFESSION, profession) | CharDataAppearancePack(CHAR_SLOT_RACE, race) |
           CharDataAppearancePack(CHAR_SLOT_SEX, sex) | CharDataAppearancePack(CHAR_SLOT_HEIGHT, height) |
           CharDataAppearancePack(CHAR_SLOT_HAIR_COLOR, hairColor) | CharDataAppearancePack(CHAR_SLOT_FACE, face);
}

class QvCompositePlayer : public MdlModelTest {
protected:
    void TearDown() override {
        for (HComposite c : m_composites)
            HandleClose(c);
        m_composites.clear();
        CompositeUpdate();
        CompositeParseData(nullptr, 0);
        MdlModelTest::TearDown();
    }

    // Composite data of one race for profession 1: a skeleton (with a file
    // for sex 1 only when bothSexes), a face, a hair style, the four body
    // parts, an emblem, and items: id 10 a type-16 item (component 4) of
    // profession 1, 11 the same of profession 2, 12 a development item,
    // 13 a type-1 composite (no component), 14-17 items of types 14, 15,
    // 18 and 17 (components 6, 3, 5, 2).
    void PlayerData(bool bothSexes) {
        TestCompositeDataWriter w;
        w.lists.resize(11 * 20);
        auto list = [&](unsigned type) -> std::vector<uint16_t>& { return w.lists[1 * 20 + type]; };
        list(1) = {1};
        list(11) = {2};
        list(10) = {2};
        list(13) = {3};
        list(12) = {3};
        list(3) = {4};
        list(5) = {5};
        list(6) = {6};
        list(4) = {7};
        list(9) = {8};
        w.Lists();
        w.Entry(0, {});
        auto header = [](unsigned type, unsigned profession, uint32_t bits) {
            return (uint32_t)type << 22 | (uint32_t)profession << 18 | bits;
        };
        if (bothSexes)
            w.Entry(header(1, 1, 0x1 | 0x20), {PLAYER_SKELETON_FILE, PLAYER_SKELETON_FILE});
        else
            w.Entry(header(1, 1, 0x1), {PLAYER_SKELETON_FILE});
        const unsigned baseTypes[] = {11, 13, 3, 5, 6, 4, 9};   // ids 2-8
        for (unsigned i = 0; i < 7; ++i)
            w.Entry(header(baseTypes[i], 1, 0x1 | 0x20), {PLAYER_PART_FILE + i, PLAYER_PART_FILE + i});
        w.Entry(header(3, 1, 0), {});                                         // 9, unused
        w.Entry(header(16, 1, 0x1), {PLAYER_ITEM_FILE});                      // 10
        w.Entry(header(16, 2, 0x1), {PLAYER_ITEM_FILE});                      // 11
        w.Entry(header(16, 1, 0x1 | COMPOSITE_HEADER_DEVELOPMENT), {PLAYER_ITEM_FILE});  // 12
        w.Entry(header(1, 1, 0x1), {PLAYER_ITEM_FILE});                       // 13
        const unsigned itemTypes[] = {14, 15, 18, 17};                        // 14-17
        for (unsigned i = 0; i < 4; ++i)
            w.Entry(header(itemTypes[i], 1, 0x1), {PLAYER_ITEM_FILE + 1 + i});
        ASSERT_TRUE(CompositeParseData(w.bytes.data(), (unsigned)w.bytes.size()));
        PlayerFiles();
    }

    // Writes the skeleton and one triangle part file per geometry id.
    void PlayerFiles() {
        TestMdlFile skel;
        skel.hasGeometry = false;
        skel.skeleton.flags |= 0x1;
        for (uint32_t key : PLAYER_ATTACH_KEYS) {
            TestMdlAttachment a;
            a.key = key;
            skel.skeleton.attachments.push_back(a);
        }
        WriteArchive(PLAYER_SKELETON_FILE, 2, skel.Bytes());
        for (unsigned file = PLAYER_PART_FILE; file < PLAYER_ITEM_FILE + 5; ++file) {
            TestMdlFile part;
            part.hasSkeleton = false;
            part.textures = {TestMdlArchivePath(0x2001)};
            TestMdlLayeredMtl mtl;
            mtl.layers.push_back(TestMdlLayer());
            part.geometry.layered = {mtl};
            TestMdlGeoset g = TestMdlGeoset::Triangle(0);
            g.groupOfVertex = {0, 0, 0};
            part.geometry.geosets = {g};
            WriteArchive(file, 2, part.Bytes());
        }
    }

    HComposite Create(uint32_t appearance, HModel* model = nullptr, float* scale = nullptr) {
        const float at[3] = {0, 0, 0};
        HComposite c = CompositePlayerCreate(0, 0, appearance, at, model, scale);
        if (c)
            m_composites.push_back(c);
        return c;
    }
    static CICompositePlayer* Player(HComposite c) { return CompositeResolvePlayer(c, false); }
    void Item(uint32_t id, uint32_t compositeId, unsigned colour = 57400, unsigned tint = 0,
              uint32_t flags = ITEM_FLAG_COMPOSITE) {
        bool existed = false;
        ItemClient::ItemDefine(ItemCliGetContext(), id, compositeId, 0, tint, colour, 0, 0, flags, 1, &existed);
    }

    std::vector<HComposite> m_composites;
};

}  // namespace

// Height scale: profession 1 (base 1.05), sex 0, height fields 0, 8, 7.
TEST(QvCompositeHeight, SinglePrecisionScale) {
    const struct {
        unsigned sex, profession, field;
        float scale;
    } cases[] = {{0, 1, 0, 1.0553334f}, {0, 1, 8, 0.97f}, {0, 1, 7, 1.13f}, {1, 3, 8, 0.81f}, {0, 10, 0, 1.0053333f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(c.scale, CompositeComputeHeightScale(CharDataAppearancePack(CHAR_SLOT_HEIGHT, c.field), c.sex,
                                                             c.profession))
            << c.profession << " " << c.field;
    AssertCapture asserts;
    EXPECT_EQ(1.0f, CompositeComputeHeightScale(0, 0, 11));
    EXPECT_TRUE(asserts.saw("profession < arrsize(s_scaleBase)"));
}

// Without a skeleton for sex 1, race 1 and 2 are tried (through the data's
// fallback to race 0 they miss the same file), then sex 0 fits: logged
// once.  The first update combines the seven base geometries.
TEST_F(QvCompositePlayer, SubstitutesAndCombinesTheBaseParts) {
    ASSERT_NO_FATAL_FAILURE(PlayerData(false));
    TestLogLines log;
    HModel model = nullptr;
    float scale = 0;
    HComposite c = Create(PlayerAppearance(1, 0, 1, 8), &model, &scale);
    ASSERT_NE(nullptr, c);
    ASSERT_NE(nullptr, model);
    EXPECT_TRUE(log.Saw(L"Composite: Missing skeleton [race 0, sex 1, profession 1]"));
    EXPECT_TRUE(log.Saw(L"Composite: Substituting [race 0, sex 0, profession 1]"));
    unsigned substitutions = 0, missing = 0;
    for (const std::wstring& line : log.lines) {
        substitutions += line.find(L"Substituting") != std::wstring::npos;
        missing += line.find(L"Missing") != std::wstring::npos;
    }
    EXPECT_EQ(1u, substitutions);
    EXPECT_EQ(1u, missing);
    CICompositePlayer* p = Player(c);
    EXPECT_EQ(0u, p->m_sex);
    EXPECT_FLOAT_EQ(0.97f, scale);     // height field 8, sex 0 after substitution
    EXPECT_FLOAT_EQ(0.97f, ModelGetScale(model));

    EXPECT_TRUE(CompositeIsPending(p));
    CompositeUpdate();
    EXPECT_FALSE(CompositeIsPending(p));
    EXPECT_EQ(0u, p->m_dirtyGeometry);
    EXPECT_EQ(0u, p->m_dirtyTextures);
    EXPECT_TRUE(ModelIsReady(model));
    HandleClose(model);
}

// Nothing fits: a log line and the empty failure model, no assertion.
TEST_F(QvCompositePlayer, NoAssetsGiveTheFailureModel) {
    const std::vector<uint8_t> empty = TestCompositeDataEmpty();
    ASSERT_TRUE(CompositeParseData(empty.data(), (unsigned)empty.size()));
    TestLogLines log;
    AssertCapture asserts;
    HModel model = nullptr;
    HComposite c = Create(PlayerAppearance(1, 0, 0), &model);
    ASSERT_NE(nullptr, c);
    EXPECT_NE(nullptr, model);
    EXPECT_TRUE(log.Saw(L"Failed to find any composite assets"));
    EXPECT_EQ(0u, asserts.count());
    CompositeUpdate();
    if (model)
        HandleClose(model);

    // Appearance words a server may send with a race or profession past
    // the tables are read as 0.
    TestLogLines log2;
    Create(PlayerAppearance(13, 3, 0));
    EXPECT_TRUE(log2.Saw(L"has race 3; 0 used"));
    EXPECT_TRUE(log2.Saw(L"has profession 13; 0 used"));
    EXPECT_EQ(0u, asserts.count());
}

// A hair colour change re-blits face, head piece and hair without new
// geometry; a hair style change recombines; race, sex or profession
// changes ask for a new composite.
TEST_F(QvCompositePlayer, AppearanceChangesInPlace) {
    ASSERT_NO_FATAL_FAILURE(PlayerData(true));
    const uint32_t appearance = PlayerAppearance(1, 0, 0, 0);
    HComposite c = Create(appearance);
    CICompositePlayer* p = Player(c);
    CompositeUpdate();
    float scale = 0;
    EXPECT_EQ(1, CompositeSetAppearance(c, appearance, &scale));
    EXPECT_FALSE(CompositeIsPending(p));
    EXPECT_FLOAT_EQ(1.0553334f, scale);

    EXPECT_EQ(1, CompositeSetAppearance(c, appearance | CharDataAppearancePack(CHAR_SLOT_HAIR_COLOR, 1), &scale));
    EXPECT_EQ(0x5u, p->m_dirtyTextures & 0x7u);     // the update adds the head piece
    EXPECT_EQ(0u, p->m_dirtyGeometry);
    EXPECT_TRUE(CompositeIsPending(p));
    CompositeUpdate();

    EXPECT_EQ(1, CompositeSetAppearance(c, p->m_appearance | CharDataAppearancePack(CHAR_SLOT_HEIGHT, 7), &scale));
    EXPECT_FLOAT_EQ(1.13f, scale);
    EXPECT_EQ(0u, p->m_dirtyGeometry);

    const uint32_t kept = p->m_appearance;
    const uint32_t others[] = {kept ^ CharDataAppearancePack(CHAR_SLOT_RACE, 1),
                               kept ^ CharDataAppearancePack(CHAR_SLOT_SEX, 1),
                               kept ^ CharDataAppearancePack(CHAR_SLOT_PROFESSION, 3)};
    for (uint32_t other : others)
        EXPECT_EQ(0, CompositeSetAppearance(c, other, &scale));
    EXPECT_EQ(kept, p->m_appearance);

    AssertCapture asserts;
    EXPECT_EQ(0, CompositeSetAppearance(nullptr, kept, &scale));
    EXPECT_TRUE(asserts.saw("composite || s_controlledPlayer"));
}

// The hood (slot-7 file 2801) hides face, head piece and hair; without it
// a face-hiding hat in slot 8 hides the face alone.  Items that do not fit
// are refused with their log lines; the summary lists the composite items
// of slots 4, 2, 6, 3, 5 in that order.
TEST_F(QvCompositePlayer, VisibilityRefusalsAndSummary) {
    ASSERT_NO_FATAL_FAILURE(PlayerData(true));
    HComposite c = Create(PlayerAppearance(1, 0, 0));
    CICompositePlayer* p = Player(c);
    CompositeUpdate();

    Item(70, 2801);
    Item(80, 2784);
    CompositeSetSlotItem(c, 8, 80, 0);
    EXPECT_EQ(0xFFFEu, p->m_baseVisible);
    CompositeSetSlotItem(c, 7, 70, 0);
    EXPECT_EQ(0xFFF8u, p->m_baseVisible);
    EXPECT_EQ(0xFFF8u, p->m_itemVisible);
    CompositeUpdate();
    CompositeSetSlotItem(c, 7, 0, 0);
    EXPECT_EQ(0xFFFEu, p->m_baseVisible);   // the hat still hides the face
    CompositeSetSlotItem(c, 8, 0, 0);
    EXPECT_EQ(0xFFFFu, p->m_baseVisible);
    EXPECT_EQ(0xFFFFu, p->m_itemVisible);
    CompositeUpdate();

    const struct {
        unsigned id;
        const wchar_t* line;
    } refused[] = {
        {11, L"Composite item 11 is not compatible with character profession 1"},
        {12, L"Composite item 12 marked with DEV flag used in LIVE build"},
        {13, L"SetItem(): Undefined component for composite item 13."},
        {200, L"composite item 200 is not in the data"},
    };
    for (const auto& r : refused) {
        TestLogLines log;
        CompositeSetItem(c, r.id, 57400, 0);
        EXPECT_TRUE(log.Saw(r.line)) << r.id;
    }
    EXPECT_EQ(0u, p->m_componentItem[4].Id());

    // Items 14-17 and 10 dressed in slots 6, 3, 5, 2 and 4.
    const struct {
        unsigned slot, item, compositeId, colour, tint;
    } dressed[] = {{6, 31, 14, 100, 0}, {3, 32, 15, 57400, 0}, {5, 33, 16, 300, 7}, {2, 34, 17, 57400, 0},
                   {4, 35, 10, 500, 0}};
    for (const auto& d : dressed) {
        Item(d.item, d.compositeId, d.colour, d.tint);
        CompositeSetSlotItem(c, d.slot, d.item, 0);
    }
    EXPECT_EQ(10u, p->m_componentItem[4].Id());
    EXPECT_EQ(14u, p->m_componentItem[6].Id());
    CompositeUpdate();
    EXPECT_NE(255, p->m_componentClassIndex[4]);
    // A dye on slot 3 through the caller: custom colour, tint 43 in the
    // summary.
    CompositeSetSlotItem(c, 3, 32, 900);
    CompositeSummary s;
    ASSERT_EQ(1, CompositeGetSummary(c, &s));
    EXPECT_EQ(p->m_appearance, s.appearance);
    ASSERT_EQ(5u, s.count);
    EXPECT_EQ((std::vector<uint32_t>{10, 17, 14, 15, 16}), std::vector<uint32_t>(s.compositeId, s.compositeId + 5));
    EXPECT_EQ((std::vector<uint32_t>{500, 57400, 100, 900, 300}), std::vector<uint32_t>(s.color, s.color + 5));
    EXPECT_EQ((std::vector<uint32_t>{0, 0, 0, 43, 7}), std::vector<uint32_t>(s.tint, s.tint + 5));

    // Taking the hair item off empties component 2 and the head piece.
    CompositeSetSlotItem(c, 2, 0, 0);
    EXPECT_EQ(0u, p->m_componentItem[2].Id());
    EXPECT_TRUE(p->m_dirtyGeometry & 0x6);

    // The controlled character's composite answers for null.
    CompositeSetControlledPlayer(c);
    ASSERT_EQ(1, CompositeGetSummary(nullptr, &s));
    EXPECT_EQ(4u, s.count);
    CompositeSetControlledPlayer(nullptr);
}
