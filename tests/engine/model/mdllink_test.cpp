// Links and opacity: the link flags and what each gives the child, one
// reference per link (a child outlives its closed handle until unlinked), a
// second parent refused, a transient link of a child that is not ready
// refused before the child is listed, opacity passed to inheriting children
// only, and the material sets switched when the alpha leaves or reaches 255.
#include "engine/model/mdlapi.h"

#include <math.h>

#include "engine/gr/grmat.h"
#include "engine/gr/grmodel.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlmtl.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdltex.h"
#include "tests/engine/model/mdltest.h"

namespace {

class MdlLink : public MdlModelTest {
protected:
    static GrMaterial* SubmodelMaterial(const CModel* m) {
        return IGrModelResolve(m->m_grModel)->m_submodel[0].material;
    }
    static TArray<CModel*>* Children(const CModel* m, unsigned point) { return m->m_attach[point].children; }
};

} // namespace

TEST_F(MdlLink, FlagsReferencesAndUnlink) {
    HModel parent = Create(Drawable({7, 9}));
    CModel* p = ModelResolve(parent);
    ASSERT_TRUE(p->m_state & MODEL_STATE_READY);

    struct {
        unsigned linkFlags;
        uint32_t childState;    // of the bits below
    } cases[] = {
        {0, MODEL_STATE_INHERIT_OPACITY | MODEL_STATE_PARENT_SKELETON},
        {MODEL_LINK_TRANSIENT | MODEL_LINK_NO_OPACITY, MODEL_STATE_TRANSIENT | MODEL_STATE_PARENT_SKELETON},
        {MODEL_LINK_DRAW_INACTIVE | MODEL_LINK_NO_ANIMATION, MODEL_STATE_INHERIT_OPACITY | MODEL_STATE_DRAW_INACTIVE},
        {MODEL_LINK_WORLD | MODEL_LINK_NO_OPACITY | MODEL_LINK_NO_ANIMATION, MODEL_STATE_WORLD_ATTACHED},
    };
    const uint32_t bits = MODEL_STATE_INHERIT_OPACITY | MODEL_STATE_PARENT_SKELETON | MODEL_STATE_TRANSIENT |
                          MODEL_STATE_DRAW_INACTIVE | MODEL_STATE_WORLD_ATTACHED;
    for (auto& k : cases) {
        unsigned models = ModelGetCount();
        HModel child = Create(Drawable());
        CModel* c = ModelResolve(child);
        p->m_state &= ~MODEL_STATE_CHANGED;
        ModelLink(parent, child, 9, k.linkFlags);
        EXPECT_EQ(k.childState | MODEL_STATE_LINKED, c->m_state & (bits | MODEL_STATE_LINKED)) << k.linkFlags;
        EXPECT_TRUE(p->m_state & MODEL_STATE_CHANGED);
        EXPECT_EQ(1u, p->m_linkedChildCount);
        ASSERT_EQ(1u, Children(p, 1)->Count());
        EXPECT_EQ(2, c->m_refCount);

        HandleClose(child);                     // the link keeps it
        EXPECT_EQ(models + 1, ModelGetCount());
        EXPECT_EQ(1, c->m_refCount);
        ModelUnlinkChild(p, 7, c);              // not at that point: nothing
        EXPECT_EQ(1u, p->m_linkedChildCount);
        ModelUnlinkChild(p, 9, c);
        EXPECT_EQ(0u, p->m_linkedChildCount);
        EXPECT_EQ(0u, Children(p, 1)->Count());
        EXPECT_EQ(models, ModelGetCount());     // destroyed with the last reference
    }

    // An unknown key does nothing.
    HModel child = Create(Drawable());
    ModelLink(parent, child, 1234, 0);
    EXPECT_FALSE(ModelResolve(child)->m_state & MODEL_STATE_LINKED);
    EXPECT_EQ(1, ModelResolve(child)->m_refCount);

    // A child keeps its link when its parent goes first: the parent's
    // destruction drops the link's reference.
    ModelLink(parent, child, 7, 0);
    HandleClose(parent);
    EXPECT_FALSE(ModelResolve(child)->m_state & MODEL_STATE_LINKED);
    EXPECT_EQ(1, ModelResolve(child)->m_refCount);
    HandleClose(child);
}

TEST_F(MdlLink, SecondParentAndTransientChildThatIsNotReadyAreRefused) {
    HModel a = Create(Drawable({7}));
    HModel b = Create(Drawable({7}));
    HModel child = Create(Drawable());
    ModelLink(a, child, 7, 0);
    MdlLogLines log;
    ModelLink(b, child, 7, 0);
    EXPECT_TRUE(log.saw(L"already linked"));
    EXPECT_EQ(0u, ModelResolve(b)->m_linkedChildCount);
    EXPECT_EQ(2, ModelResolve(child)->m_refCount);

    // A file that cannot be built gives a model that is not ready.
    const std::wstring missing = m_dir.file(L"missing.mdl");
    const MathVec3 origin = {0, 0, 0};
    HModel broken = ModelCreate(missing.c_str(), &origin, MODEL_CREATE_NO_IMPOSTOR, nullptr);
    CModel* c = ModelResolve(broken);
    ASSERT_FALSE(c->m_state & MODEL_STATE_READY);
    {
        AssertCapture capture;
        ModelLink(b, broken, 7, MODEL_LINK_TRANSIENT);
        EXPECT_EQ(0u, capture.count());
    }
    EXPECT_TRUE(log.saw(L"invalid model file cannot be linked"));
    EXPECT_FALSE(c->m_state & (MODEL_STATE_LINKED | MODEL_STATE_TRANSIENT));
    EXPECT_EQ(0u, ModelResolve(b)->m_linkedChildCount);
    EXPECT_EQ(1, c->m_refCount);
    ModelUnlink(b, broken, 7);                  // nothing to undo
    EXPECT_EQ(1, c->m_refCount);
    // As an ordinary child it links.
    ModelLink(b, broken, 7, 0);
    EXPECT_EQ(1u, ModelResolve(b)->m_linkedChildCount);

    HandleClose(broken);
    HandleClose(child);
    HandleClose(a);
    HandleClose(b);
}

// Target opacity reaches the children that inherit it, and again theirs;
// the same value again touches nothing.
TEST_F(MdlLink, OpacityPassesToInheritingChildren) {
    HModel parent = Create(Drawable({7}));
    HModel inherits = Create(Drawable({8}));
    HModel grandchild = Create(Drawable());
    HModel own = Create(Drawable());
    ModelLink(parent, inherits, 7, 0);
    ModelLink(inherits, grandchild, 8, 0);
    ModelLink(parent, own, 7, MODEL_LINK_NO_OPACITY);
    CModel* p = ModelResolve(parent);

    ModelSetOpacity(parent, 100);
    EXPECT_EQ(100u, p->m_targetOpacity);
    EXPECT_EQ(MODEL_STATE_CHANGED | MODEL_STATE_COLORS_DIRTY,
              p->m_state & (MODEL_STATE_CHANGED | MODEL_STATE_COLORS_DIRTY));
    EXPECT_EQ(100u, ModelResolve(inherits)->m_targetOpacity);
    EXPECT_EQ(100u, ModelResolve(grandchild)->m_targetOpacity);
    EXPECT_EQ(255u, ModelResolve(own)->m_targetOpacity);

    ModelResolve(inherits)->m_targetOpacity = 50;
    ModelSetOpacity(parent, 100);               // unchanged: the children are not touched
    EXPECT_EQ(50u, ModelResolve(inherits)->m_targetOpacity);

    // A child linked later takes the parent's value at once.
    HModel late = Create(Drawable());
    ModelLink(parent, late, 7, 0);
    EXPECT_EQ(100u, ModelResolve(late)->m_targetOpacity);

    for (HModel h : {late, own, grandchild, inherits, parent})
        HandleClose(h);
}

// The alpha switches material sets only when it leaves or reaches 255.
TEST_F(MdlLink, AlphaSwitchesMaterialSetsAt255) {
    HModel h = Create(Drawable());
    CModel* m = ModelResolve(h);
    ASSERT_TRUE(m->m_mtls && m->m_mtlsBlended);
    GrMaterial* normal = IGrMaterialResolve(m->m_mtls->mtls[0]);
    GrMaterial* blended = IGrMaterialResolve(m->m_mtlsBlended->mtls[0]);
    ASSERT_NE(normal, blended);
    EXPECT_EQ(normal, SubmodelMaterial(m));

    struct {
        uint32_t alpha;
        GrMaterial* before;     // put on the submodel first, to see whether it is replaced
        GrMaterial* after;
    } cases[] = {{254, normal, blended}, {253, normal, normal}, {255, blended, normal}, {255, blended, blended}};
    for (auto& k : cases) {
        GrModelSetMaterial(m->m_grModel, 0, k.before == normal ? m->m_mtls->mtls[0] : m->m_mtlsBlended->mtls[0]);
        ModelSetFadeRecursive(h, k.alpha, MODEL_FADE_ALPHA);
        EXPECT_EQ(k.alpha, m->m_alpha);
        EXPECT_EQ(k.after, SubmodelMaterial(m)) << k.alpha;
    }

    // Creation flag 0x1000: the normal set whatever the alpha.
    HModel opaque = Create(Drawable(), MODEL_CREATE_NO_IMPOSTOR | MODEL_CREATE_NO_BLENDED_MATERIALS);
    ModelSetFadeRecursive(opaque, 10, MODEL_FADE_ALPHA);
    EXPECT_EQ(IGrMaterialResolve(ModelResolve(opaque)->m_mtls->mtls[0]), SubmodelMaterial(ModelResolve(opaque)));
    HandleClose(opaque);
    HandleClose(h);
}

// Draw distance (only for files that allow impostors): 0 takes the file's,
// +infinity switches the impostor off; the renderer flags reach the model;
// texture mode 2 holds the normal material set, and leaving it keeps the
// hold.
TEST_F(MdlLink, DrawDistanceFlagsAndTextureMode) {
    TestMdlFile f = Drawable();
    f.skeleton.flags = 0x1;
    f.skeleton.drawDistance = 300;
    HModel h = Create(f);
    CModel* m = ModelResolve(h);
    m->m_skel->m_skeletonFlags |= MODEL_SKELETON_FLAG_IMPOSTOR;     // the load's size rule took it off
    struct {
        float distance;
        float squared;
    } cases[] = {{0, 90000}, {-5, -25}, {INFINITY, INFINITY}};
    for (auto& k : cases) {
        m->m_state |= MODEL_STATE_IMPOSTOR;
        m->m_state &= ~MODEL_STATE_CHANGED;
        ModelSetDrawDistance(h, k.distance);
        EXPECT_EQ(k.squared, m->m_drawDistanceSq) << k.distance;
        bool off = isinf(k.distance);
        EXPECT_EQ(off ? 0u : MODEL_STATE_IMPOSTOR, m->m_state & MODEL_STATE_IMPOSTOR) << k.distance;
        EXPECT_EQ(off, (m->m_state & MODEL_STATE_CHANGED) != 0) << k.distance;
    }
    HModel plain = Create(Drawable());
    ModelSetDrawDistance(plain, 10);
    EXPECT_TRUE(isinf(ModelResolve(plain)->m_drawDistanceSq));
    HandleClose(plain);

    ModelSetGrParam(h, 5);
    EXPECT_EQ(5u, IGrModelResolve(m->m_grModel)->m_flags);

    ModelSetTextureMode(h, 2);
    EXPECT_TRUE(m->m_state & MODEL_CREATE_NO_BLENDED_MATERIALS);
    ModelSetTextureMode(h, 0);
    EXPECT_EQ(0u, m->m_texMode);
    EXPECT_TRUE(m->m_state & MODEL_CREATE_NO_BLENDED_MATERIALS);
    HandleClose(h);
}
