// The character model view on fixture composites: a skeleton whose
// sequences carry the idle group names (list 1's group twice), one body
// part of geometry, composite data of profession 1 for both sexes.
// Appearance changes in place and with a rebuild, the fade, the random
// start, the fallback of an empty list, the preview composite, the height
// range and the reference count.
#include <gtest/gtest.h>

#include <vector>

#include "engine/model/mdlapi.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdlseq.h"
#include "qv/char/chardata.h"
#include "qv/composite/compint.h"
#include "qv/ui/char/uicharmodelview.h"
#include "support/testcompdata.h"
#include "tests/engine/model/mdltest.h"

namespace {

enum : unsigned {
    CMV_SKELETON_FILE = 0x7600,
    CMV_PART_FILE = 0x7610,
};
const uint32_t CMV_IDLE = 0x8985FC38;
const uint32_t CMV_LIST3 = 0x7F6FAA22;

uint32_t CmvAppearance(unsigned sex, unsigned hairColor = 0, unsigned height = 0) {
    return CharDataAppearancePack(CHAR_SLOT_PROFESSION, 1) | CharDataAppearancePack(CHAR_SLOT_SEX, sex) |
           CharDataAppearancePack(CHAR_SLOT_HAIR_COLOR, hairColor) | CharDataAppearancePack(CHAR_SLOT_HEIGHT, height);
}

class QvUiCharModelView : public MdlModelTest {
protected:
    void SetUp() override {
        MdlModelTest::SetUp();
        TestCompositeDataWriter w;
        w.lists.resize(11 * 20);
        w.lists[1 * 20 + 2] = {1};      // skeleton (the view asks for type 2)
        // Body parts, faces and hair styles of both sexes: one entry each.
        const unsigned partTypes[] = {3, 4, 5, 6, 11, 10, 13, 12};
        for (unsigned i = 0; i < 8; ++i)
            w.lists[1 * 20 + partTypes[i]] = {(uint16_t)(2 + i)};
        w.Lists();
        w.Entry(0, {});
        const uint32_t skeleton = 1u << 22 | 1u << 18 | 0x1 | 0x20;
        w.Entry(skeleton, {CMV_SKELETON_FILE, CMV_SKELETON_FILE});
        for (uint32_t type : partTypes)
            w.Entry(type << 22 | 1u << 18 | 0x1 | 0x20, {CMV_PART_FILE, CMV_PART_FILE});
        ASSERT_TRUE(CompositeParseData(w.bytes.data(), (unsigned)w.bytes.size()));

        TestMdlFile skel;
        skel.hasGeometry = false;
        skel.skeleton.flags |= 0x1;
        skel.skeleton.sequences.clear();
        // Sorted by id, as model files keep them: list 1's group has two
        // records of different lengths.
        const struct {
            uint32_t id;
            int32_t end;
        } seqs[] = {{0x372E7A83, 100000}, {CMV_LIST3, 300000}, {CMV_IDLE, 200000}, {CMV_IDLE, 400000},
                    {0xC2420D5A, 100000}, {0xD0EB63A4, 100000}};
        for (const auto& s : seqs) {
            TestMdlSequence q;
            q.id = s.id;
            q.end = s.end;
            skel.skeleton.sequences.push_back(q);
        }
        WriteArchive(CMV_SKELETON_FILE, 2, skel.Bytes());
        TestMdlFile body;
        body.hasSkeleton = false;
        body.textures = {TestMdlArchivePath(0x2001)};
        TestMdlLayeredMtl mtl;
        mtl.layers.push_back(TestMdlLayer());
        body.geometry.layered = {mtl};
        TestMdlGeoset g = TestMdlGeoset::Triangle(0);
        g.groupOfVertex = {0, 0, 0};
        body.geometry.geosets = {g};
        WriteArchive(CMV_PART_FILE, 2, body.Bytes());
    }
    void TearDown() override {
        for (UiCharModel* m : m_views)
            m->Release();
        m_views.clear();
        CompositeUpdate();
        CompositeParseData(nullptr, 0);
        MdlModelTest::TearDown();
    }
    UiCharModel* View(uint32_t appearance) {
        UiCharModel* m = UiCharModelCreate();
        m->AddRef();
        m_views.push_back(m);
        UiCharModelSetAppearance(m, appearance);
        return m;
    }
    // One frame as a scene runs it: composites, the model clock, the view.
    // The fixture's blit textures never finish painting, so the built
    // model's materials are taken as ready: it is listed once built.
    static void Frame(UiCharModel* m, float seconds, TArray<HGrModel>* out) {
        CompositeUpdate();
        if (m->m_model && ModelIsReady(m->m_model))
            ModelResolve(m->m_model)->m_state2 |= MODEL_STATE2_MTLS_READY;
        ModelSystemUpdate(seconds);
        UiCharModelUpdate(m, seconds, out);
    }
    static uint32_t Playing(const UiCharModel* m) {
        const CModel* model = m->m_model ? ModelResolve(m->m_model) : nullptr;
        return model && model->m_seqA.sequence ? model->m_seqA.sequence->id : 0;
    }
    std::vector<UiCharModel*> m_views;
};

}  // namespace

TEST_F(QvUiCharModelView, InitialStateAndListOnePlaying) {
    UiCharModel* m = View(CmvAppearance(0));
    ASSERT_NE(nullptr, m->m_composite);
    ASSERT_NE(nullptr, m->m_model);
    EXPECT_EQ(1, m->m_refCount);
    const uint32_t lists[UI_CHAR_MODEL_LISTS] = {0, CMV_IDLE, 0, CMV_LIST3, 0xC2420D5A, 0xD0EB63A4, 0x372E7A83};
    for (unsigned i = 0; i < UI_CHAR_MODEL_LISTS; ++i) {
        ASSERT_EQ(lists[i] ? 1u : 0u, m->m_sequence[i].Count()) << i;
        if (lists[i]) {
            EXPECT_EQ(lists[i], m->m_sequence[i][0]) << i;
        }
    }
    TArray<uint32_t> ids;
    ModelGetSequenceIds(m->m_model, &ids);
    EXPECT_EQ(6u, ids.Count());
    EXPECT_EQ(CMV_IDLE, Playing(m));
    EXPECT_TRUE(m->m_sequenceIndex == 2 || m->m_sequenceIndex == 3) << m->m_sequenceIndex;
    EXPECT_FLOAT_EQ(m->m_sequenceIndex == 2 ? 2.0f : 4.0f, m->m_duration);
    EXPECT_EQ(1.0f, m->m_opacity);
    EXPECT_EQ(1.0f, m->m_targetOpacity);
}

// Hair colour is taken in place: same composite, the animation runs on;
// a new sex rebuilds composite and model and restarts list 1 at time 0
// without a cross-fade.
TEST_F(QvUiCharModelView, AppearanceInPlaceOrRebuilt) {
    UiCharModel* m = View(CmvAppearance(0));
    TArray<HGrModel> out;
    UiCharModelUpdate(m, 0.3f, &out);
    const HComposite composite = m->m_composite;
    const HModel model = m->m_model;
    const uint32_t index = m->m_sequenceIndex;
    UiCharModelSetAppearance(m, CmvAppearance(0, 3));
    EXPECT_EQ(composite, m->m_composite);
    EXPECT_EQ(model, m->m_model);
    EXPECT_EQ(index, m->m_sequenceIndex);
    EXPECT_FLOAT_EQ(0.3f, m->m_time);
    EXPECT_EQ(CmvAppearance(0, 3), m->m_appearance);
    EXPECT_EQ(m->m_models.Count(), out.Count()) << "the collected models stay";
    out.Clear();    // the view owns the handles it lists

    UiCharModelSetAppearance(m, CmvAppearance(1, 3));
    EXPECT_NE(nullptr, m->m_composite);
    EXPECT_NE(composite, m->m_composite);
    ASSERT_NE(nullptr, m->m_model);
    EXPECT_EQ(0.0f, m->m_time);
    EXPECT_EQ(CMV_IDLE, Playing(m));
    EXPECT_TRUE(ModelResolve(m->m_model)->m_seqA.flags & MODEL_SEQ_NO_CROSSFADE);
    EXPECT_EQ(0u, m->m_models.Count()) << "the old model's list is released";
}

// A full fade takes 0.25 s; at opacity 0 nothing is animated or reported
// but the time goes on; the fade back reports again.
TEST_F(QvUiCharModelView, FadeStopsDrawingButNotTime) {
    UiCharModel* m = View(CmvAppearance(0));
    Frame(m, 0.5f, nullptr);
    m->m_time = 0;
    m->m_targetOpacity = 0;
    TArray<HGrModel> out;
    Frame(m, 0.1f, &out);
    EXPECT_NEAR(0.6f, m->m_opacity, 1e-6f);
    EXPECT_EQ(153u, ModelResolve(m->m_model)->m_targetOpacity);
    EXPECT_EQ(m->m_models.Count(), out.Count());
    EXPECT_NE(0u, out.Count());
    out.Clear();
    const int32_t posedAt = ModelResolve(m->m_model)->m_seqA.time;
    Frame(m, 0.2f, &out);
    EXPECT_EQ(0.0f, m->m_opacity) << "never past the target";
    EXPECT_EQ(posedAt, ModelResolve(m->m_model)->m_seqA.time) << "not animated";
    EXPECT_EQ(0u, out.Count());
    EXPECT_EQ(0u, m->m_models.Count());
    EXPECT_NEAR(0.3f, m->m_time, 1e-6f);
    m->m_targetOpacity = 1;
    Frame(m, 1.0f, &out);
    EXPECT_EQ(1.0f, m->m_opacity);
    EXPECT_NE(0u, out.Count());
}

// The random start lands within the first half of the sequence, once.
TEST_F(QvUiCharModelView, RandomStartOnce) {
    UiCharModel* m = View(CmvAppearance(0));
    for (int i = 0; i < 8; ++i) {
        UiCharModelRandomizeStart(m);
        UiCharModelUpdate(m, 0.05f, nullptr);
        EXPECT_EQ(0u, m->m_flags & UI_CHAR_MODEL_FLAG_RANDOM_START);
        EXPECT_GE(m->m_time, 0.0f);
        EXPECT_LE(m->m_time, 0.49f * m->m_duration + 1e-5f);
        const float t = m->m_time;
        UiCharModelUpdate(m, 0.05f, nullptr);
        EXPECT_NEAR(t + 0.05f, m->m_time, 1e-5f);
    }
}

// An emptied list plays list 1's first group; a list of a group the model
// lacks plays sequence 0.
TEST_F(QvUiCharModelView, SequenceLists) {
    UiCharModel* m = View(CmvAppearance(0));
    UiCharModelPlaySequence(m, 3, 0);
    EXPECT_EQ(CMV_LIST3, Playing(m));
    EXPECT_FLOAT_EQ(3.0f, m->m_duration);
    UiCharModelSetSequenceList(m, 3, 0, nullptr);
    UiCharModelPlaySequence(m, 3, 0);
    EXPECT_EQ(CMV_IDLE, Playing(m));
    const uint32_t missing[] = {0x12345678};
    UiCharModelSetSequenceList(m, 0, 1, missing);
    UiCharModelPlaySequence(m, 0, 0);
    EXPECT_EQ(0u, m->m_sequenceIndex);
    EXPECT_EQ(0.0f, m->m_time);
    AssertCapture asserts;
    UiCharModelSetSequenceList(m, UI_CHAR_MODEL_LISTS, 1, missing);
    EXPECT_EQ(1u, asserts.count());
}

// The preview composite follows the model through a rebuild and is given
// up when the last reference goes.
TEST_F(QvUiCharModelView, PreviewAndLastRelease) {
    UiCharModel* m = UiCharModelCreate();
    m->AddRef();
    UiCharModelSetAppearance(m, CmvAppearance(0));
    UiCharModelSetPreview(m);
    EXPECT_EQ(m, UiCharModelGetPreview());
    CompositeSummary summary;
    ASSERT_EQ(1, CompositeGetSummary(nullptr, &summary));
    EXPECT_EQ(CmvAppearance(0), summary.appearance);
    UiCharModelSetAppearance(m, CmvAppearance(1));
    ASSERT_EQ(1, CompositeGetSummary(nullptr, &summary));
    EXPECT_EQ(CmvAppearance(1), summary.appearance);
    m->AddRef();
    EXPECT_EQ(1, m->Release());
    EXPECT_EQ(m, UiCharModelGetPreview());
    EXPECT_EQ(0, m->Release());
    EXPECT_EQ(nullptr, UiCharModelGetPreview());
    EXPECT_EQ(0, CompositeGetSummary(nullptr, &summary));
}

// Heights: zeros until drawn; then the shortest and tallest look of the
// same figure, scaled from the drawn height, and the word unchanged.
TEST_F(QvUiCharModelView, HeightRange) {
    UiCharModel* m = View(CmvAppearance(0, 0, 2));
    float range[2] = {-1, -1}, height = -1;
    UiCharModelGetHeightRange(m, range, &height);
    EXPECT_EQ(0.0f, range[0]);
    EXPECT_EQ(0.0f, range[1]);
    EXPECT_EQ(0.0f, height);
    const float scale = UiCharModelGetScale(m);
    for (int i = 0; i < 2; ++i)
        Frame(m, 0.5f, nullptr);
    ASSERT_NE(0u, m->m_models.Count());
    UiCharModelGetHeightRange(m, range, &height);
    EXPECT_GT(height, 0.0f);
    EXPECT_LT(range[0], range[1]);
    EXPECT_NEAR(range[0] / range[1], CompositeComputeHeightScale(CmvAppearance(0, 0, 8), 0, 1) /
                                         CompositeComputeHeightScale(CmvAppearance(0, 0, 7), 0, 1),
                1e-5f);
    EXPECT_FLOAT_EQ(scale, UiCharModelGetScale(m)) << "the scale comes back";
    TArray<HGrModel> listed;
    UiCharModelCollectModels(m, &listed);
    EXPECT_EQ(m->m_models.Count(), listed.Count());
}

// Placement moves the model; without a model only the fields change.
TEST_F(QvUiCharModelView, PlacementAndNoModel) {
    UiCharModel* m = View(CmvAppearance(0));
    const MathVec3 at = {10, 20, -5}, facing = {1, 0, 0};
    UiCharModelSetPlacement(m, &at, &facing);
    const CModel* model = ModelResolve(m->m_model);
    EXPECT_EQ(10.0f, model->m_position.x);
    EXPECT_EQ(20.0f, model->m_position.y);
    EXPECT_EQ(1.0f, model->m_forward.x);
    m->m_highlight = 1;
    UiCharModelSetHighlight(m);
    EXPECT_TRUE(model->m_state & UI_CHAR_MODEL_HIGHLIGHT_FLAG);
    m->m_highlight = 0;
    UiCharModelSetHighlight(m);
    EXPECT_FALSE(model->m_state & UI_CHAR_MODEL_HIGHLIGHT_FLAG);

    UiCharModel* empty = UiCharModelCreate();
    empty->AddRef();
    m_views.push_back(empty);
    UiCharModelSetPlacement(empty, &at, &facing);
    UiCharModelUpdate(empty, 0.1f, nullptr);
    UiCharModelSetHighlight(empty);
    EXPECT_EQ(1.0f, UiCharModelGetScale(empty));
    float range[2], height;
    UiCharModelGetHeightRange(empty, range, &height);
    EXPECT_EQ(0.0f, height);
}
