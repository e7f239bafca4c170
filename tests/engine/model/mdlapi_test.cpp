// Model handles: a model of a missing file is still a handle, drawn as the
// placeholder and not ready; models of one file share its records; the
// records go to the unused list with the last model, and at once when
// unused data is not kept; composite characters get private skeletons that
// stay out of the cache.
#include "engine/model/mdlapi.h"

#include <math.h>

#include "base/rtl/rtltime.h"
#include "engine/gr/grbuild.h"
#include "tests/engine/model/mdltest.h"

namespace {

class MdlApi : public MdlTest {};

} // namespace

TEST_F(MdlApi, ModelOfAMissingFileIsAPlaceholder) {
    const std::wstring name = ArchiveName(0x6601);
    const MathVec3 pos = {1, 2, 3};
    HModel h = ModelCreate(name.c_str(), &pos, 0x10 | MODEL_CREATE_NO_IMPOSTOR, nullptr);
    ASSERT_TRUE(h);
    CModel* m = ModelResolve(h);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->m_state, 0x10u | 0x2u | 0x4020000u);          // not ready
    EXPECT_TRUE(m->m_grModel);                                 // the placeholder
    EXPECT_EQ(m->m_position.x, 1.0f);
    EXPECT_EQ(m->m_position.z, 3.0f);
    EXPECT_EQ(m->m_forward.y, 1.0f);
    EXPECT_EQ(m->m_up.z, -1.0f);
    EXPECT_EQ(m->m_scale, 1.0f);
    EXPECT_EQ(m->m_alpha, 255u);
    EXPECT_EQ(m->m_targetOpacity, 255u);
    EXPECT_EQ(m->m_visibility, 0xFFFFFFFFu);
    EXPECT_TRUE(isinf(m->m_drawDistanceSq));
    EXPECT_EQ(m->m_impostor, 0u);
    // Submodel colour (alpha, 255 x rgb, truncated) = 0xFF66667F.
    uint32_t color = m->m_alpha << 24 | (uint32_t)(255 * m->m_color[0]) << 16 | (uint32_t)(255 * m->m_color[1]) << 8 |
                     (uint32_t)(255 * m->m_color[2]);
    EXPECT_EQ(color, 0xFF66667Fu);
    EXPECT_EQ(m->m_geom->m_instanceCount, 1);
    EXPECT_EQ(m->m_skel->m_instanceCount, 1);

    // The handle's type and key.
    AssertCapture capture;
    EXPECT_EQ(HandleGetObject(h, HandleKey("grdv")), nullptr);
    EXPECT_EQ(capture.count(), 1u);
    capture.clear();
    EXPECT_EQ(ModelResolve(nullptr), nullptr);
    EXPECT_TRUE(capture.saw("iModel"));
    HandleClose(h);
}

TEST_F(MdlApi, ModelsShareTheirFilesRecords) {
    const std::wstring name = ArchiveName(0x6602);
    const std::wstring other = ArchiveName(0x6603);
    unsigned before = ModelGetCount();
    const MathVec3 pos = {0, 0, 0};
    HModel a = ModelCreateBasic(name.c_str(), &pos);
    HModel b = ModelCreateBasic(name.c_str(), &pos);
    HModel c = ModelCreateBasic(other.c_str(), &pos);
    CModel* ma = ModelResolve(a);
    CModel* mb = ModelResolve(b);
    EXPECT_EQ(ModelGetCount(), before + 3);
    EXPECT_EQ(ma->m_geom, mb->m_geom);
    EXPECT_EQ(ma->m_skel, mb->m_skel);
    EXPECT_EQ(ma->m_geom->m_instanceCount, 2);
    ModelGeometry* geom = ma->m_geom;

    // A duplicated handle is one more reference to the same model.
    HModel a2 = static_cast<HModel>(HandleDuplicate(a));
    HandleClose(a);
    EXPECT_EQ(ModelResolve(a2), ma);
    HandleClose(a2);
    EXPECT_EQ(geom->m_instanceCount, 1);

    // The last model of the file: its records wait, as unused data is kept.
    ModelSetKeepUnused(true);
    HandleClose(b);
    EXPECT_EQ(geom->m_instanceCount, 0);
    EXPECT_TRUE(ModelDataIsLoaded(MODEL_DATA_GEOMETRY, name.c_str()));
    TimeAdvance(1001);
    ModelDataPurge();
    EXPECT_FALSE(ModelDataIsLoaded(MODEL_DATA_GEOMETRY, name.c_str()));
    EXPECT_FALSE(ModelDataIsLoaded(MODEL_DATA_SKELETON, name.c_str()));

    // Not kept: the last model of all takes every unused record with it.
    ModelSetKeepUnused(false);
    HModel d = ModelCreateBasic(name.c_str(), &pos);
    HandleClose(d);
    EXPECT_TRUE(ModelDataIsLoaded(MODEL_DATA_GEOMETRY, name.c_str()));   // c still lives
    HandleClose(c);
    EXPECT_EQ(ModelGetCount(), before);
    if (!before) {
        EXPECT_FALSE(ModelDataIsLoaded(MODEL_DATA_GEOMETRY, name.c_str()));
        EXPECT_FALSE(ModelDataIsLoaded(MODEL_DATA_GEOMETRY, other.c_str()));
    }
}

// Blit textures given at creation are the model's own handles.
TEST_F(MdlApi, BlitTexturesAreDuplicated) {
    const uint32_t red = 0xFFFF0000;
    HGrTexture tex = GrTextureCreateSolid(&red);
    ASSERT_TRUE(tex);
    HGrTexture slots[MODEL_NUM_TEX_BLITIDS] = {};
    slots[MODEL_TEX_BLITID_SKIN] = tex;
    slots[4] = tex;
    const MathVec3 pos = {0, 0, 0};
    HModel h = ModelCreate(ArchiveName(0x6604).c_str(), &pos, 0, slots);
    CModel* m = ModelResolve(h);
    EXPECT_TRUE(m->m_blitTex[0] && m->m_blitTex[4]);
    EXPECT_NE(m->m_blitTex[0], tex);
    EXPECT_FALSE(m->m_blitTex[1]);
    HandleClose(tex);
    HandleClose(h);
}

TEST_F(MdlApi, CompositeModelsGetPrivateSkeletons) {
    const std::wstring name = ArchiveName(0x6605);
    const MathVec3 pos = {0, 0, 0};
    HModel a = ModelCreateFromSkeleton(name.c_str(), &pos, 0, nullptr);
    HModel b = ModelCreateFromSkeleton(name.c_str(), &pos, 0, nullptr);
    CModel* ma = ModelResolve(a);
    CModel* mb = ModelResolve(b);
    ModelSkeleton* cached = static_cast<ModelSkeleton*>(ModelDataFind(MODEL_DATA_SKELETON, name.c_str()));
    ASSERT_TRUE(cached);
    EXPECT_NE(ma->m_skel, cached);
    EXPECT_NE(ma->m_skel, mb->m_skel);
    EXPECT_EQ(ma->m_skel->m_parent, cached);
    EXPECT_EQ(mb->m_skel->m_parent, cached);
    EXPECT_EQ(cached->m_instanceCount, 2);
    EXPECT_TRUE(ma->m_state & MODEL_CREATE_NO_IMPOSTOR);
    // Neither the copies nor the empty geometries are in the cache.
    EXPECT_EQ(ma->m_geom->m_name[0], 0);
    EXPECT_FALSE(ModelDataIsLoaded(MODEL_DATA_GEOMETRY, L""));
    EXPECT_FALSE(ModelDataIsLoaded(MODEL_DATA_GEOMETRY, name.c_str()));
    EXPECT_EQ(ModelDataFind(MODEL_DATA_SKELETON, name.c_str()), cached);

    ModelSetKeepUnused(true);
    HandleClose(a);
    // The copy waits unused and still holds the cached skeleton.
    EXPECT_EQ(cached->m_instanceCount, 2);
    TimeAdvance(1001);
    ModelDataPurge();
    EXPECT_EQ(cached->m_instanceCount, 1);
    EXPECT_TRUE(ModelDataIsLoaded(MODEL_DATA_SKELETON, name.c_str()));
    HandleClose(b);
    TimeAdvance(1001);
    ModelDataPurge();                  // the copy goes, and with it the hold
    TimeAdvance(1001);
    ModelDataPurge();                  // then the cached skeleton
    EXPECT_FALSE(ModelDataIsLoaded(MODEL_DATA_SKELETON, name.c_str()));
}
