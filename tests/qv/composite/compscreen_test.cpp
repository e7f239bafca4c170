// A player composite of fixture parts on the game window: a skeleton whose
// bone slides on a looping sequence, body parts whose geometry shows the
// armour texture (one square) and the skin texture (another), a face, hair,
// an emblem painted from a team colour and a dyed item; each component's
// textures are solid colours of their own.  The composite is built by its
// update, drawn on Wine's Direct3D device at two times of the sequence and
// read back: each untinted component's colour lies at its rectangles of
// the armour texture and on screen, the dyed item's is tinted, the two
// frames differ.  They run in a child process (see the end).  Kept as "composite.bmp" (full resolution) and
// "composite_half.bmp" (half resolution: reduced files, halved
// rectangles).
#include <math.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grimage.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtrans.h"
#include "engine/model/mdlapi.h"
#include "engine/model/mdldraw.h"
#include "engine/model/mdlload.h"
#include "engine/model/mdlplace.h"
#include "engine/model/mdltex.h"
#include "qv/char/chardata.h"
#include "qv/composite/compint.h"
#include "qv/const/constcomposite.h"
#include "qv/const/constguild.h"
#include "qv/item/cli/itemcliint.h"
#include "support/testcompdata.h"
#include "tests/engine/gr/grtextest.h"
#include "tests/support/screentest.h"
#include "tests/support/testbmp.h"
#include "tests/support/testloginsrv.h"
#include "tests/support/testmdlwriter.h"

namespace {

const unsigned CS_W = 320, CS_H = 240;
const unsigned CS_CLEAR = 0xFF000000u;
enum : unsigned {
    CS_SKELETON = 0x7A00,
    CS_GEOMETRY = 0x7A10,        // + component; + 8 for the item
    CS_TEXTURE = 0x7B00,         // + 8 * component (+ 4 for the skin), each with its reduced file (+ 1)
    CS_ITEM_TEXTURE = 0x7C00,    // armour texture, its mask at + 2
    CS_ITEM_ID = 21,             // composite id of the dyed item
    CS_ITEM_DYE = 1234,
};

// Component colours (RGB).
const uint32_t s_csColour[COMPOSITE_COMPONENTS] = {0xE0E0E0, 0x808080, 0xC0C000, 0xFF0000,
                                                   0x00FF00, 0x0000FF, 0xFF00FF, 0x00FFFF};
const uint32_t CS_ITEM_COLOUR = 0xFF8000;

bool CsNear(uint32_t pixel, uint32_t rgb, int tolerance = 24) {
    for (unsigned shift = 0; shift < 24; shift += 8)
        if (abs((int)((pixel >> shift) & 0xFF) - (int)((rgb >> shift) & 0xFF)) > tolerance)
            return false;
    return true;
}

// A pixel of a texture's level 0 as ARGB.
uint32_t CsTexel(HGrTexture t, unsigned x, unsigned y) {
    CIGrTexture2dData* data = GrTestData(t);
    data->RunModifications(true);
    data->ReloadIfNeeded();
    if (!data->m_bits || x >= data->m_dims.x || y >= data->m_dims.y) {
        ADD_FAILURE() << "no bits to read at " << x << ", " << y;
        return 0;
    }
    void** argb = GrImageAlloc(GR_FORMAT_ARGB_8888, data->m_dims, 1, nullptr);
    GrImageBlt(argb, nullptr, GR_FORMAT_ARGB_8888, data->m_bits, nullptr, data->m_format, data->m_dims, 1, 0);
    const uint32_t pixel = static_cast<const uint32_t*>(argb[0])[y * data->m_dims.x + x];
    GrImageFree(argb);
    return pixel;
}

class DISABLED_QvCompositeScreenBody : public SceneWindowTest {
protected:
    DISABLED_QvCompositeScreenBody() : SceneWindowTest(CS_W, CS_H) {}
    void TearDown() override {
        HandleCloseSafe(m_model);
        HandleCloseSafe(m_composite);
        m_model = nullptr;
        m_composite = nullptr;
        CompositeUpdate();
        CompositeParseData(nullptr, 0);
        SceneWindowTest::TearDown();
        ModelDataPurgeAll();
        MdlTexShutdown();
    }

    std::vector<uint32_t> Frame(float seconds) {
        m_seconds = seconds;
        m_pixels.clear();
        m_readBack = true;
        Step();
        EXPECT_FALSE(m_readBack) << "the frame was not drawn";
        return m_pixels;
    }

    void DrawScene() override {
        GrDeviceClear(m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &CS_CLEAR);
        if (!m_model)
            return;
        GrTransformPush(GR_TRANSFORM_PROJECTION);
        GrTransformPush(GR_TRANSFORM_VIEW);
        GrTransformSetPerspective(GR_TRANSFORM_PROJECTION, 3.14159265f / 3, 1000.0f, (float)CS_W / CS_H,
                                  GR_PERSPECTIVE_VERTICAL);
        const MathVec3 eye = {0, 0, -100}, target = {0, 0, 0}, up = {0, 1, 0}, look = {0, 0.001f, 1};
        GrTransformLookAt(GR_TRANSFORM_VIEW, &eye, &target, &up);
        ModelViewSet(&eye, &look);
        CompositeUpdate();
        ModelSystemUpdate(m_seconds);
        TArray<HGrModel> list;
        ModelDraw(m_model, m_seconds, &list, 0);
        if (list.Count()) {
            GrModelBindTransforms(list.Count(), list.Ptr());
            GrDeviceRenderModels(m_device, list.Count(), list.Ptr(), 0);
        }
        GrTransformPop(GR_TRANSFORM_VIEW, 1);
        GrTransformPop(GR_TRANSFORM_PROJECTION, 1);
    }

    static void Save(const std::vector<uint32_t>& pixels, const char* name) {
        std::string path = TestBmpPath(name);
        if (path.empty() || pixels.size() != CS_W * CS_H)
            return;
        std::vector<uint8_t> bgr(CS_W * CS_H * 3);
        for (size_t i = 0; i < pixels.size(); ++i) {
            bgr[3 * i] = (uint8_t)pixels[i];
            bgr[3 * i + 1] = (uint8_t)(pixels[i] >> 8);
            bgr[3 * i + 2] = (uint8_t)(pixels[i] >> 16);
        }
        const void* levels[1] = {bgr.data()};
        std::wstring wide(path.begin(), path.end());
        EXPECT_TRUE(GrImageSaveFile(wide.c_str(), levels, nullptr, GR_FORMAT_RGB_888, Coord2u{CS_W, CS_H}, 1))
            << name;
    }

    // A solid texture file and its reduced companion (file + 1) for a
    // component's bounds in a blit texture.
    static void CsTextureFiles(unsigned file, const Rect2u& bounds, uint32_t rgb) {
        const unsigned w = bounds.x1 - bounds.x0, h = bounds.y1 - bounds.y0;
        const unsigned hw = bounds.x1 / 2 - bounds.x0 / 2, hh = bounds.y1 / 2 - bounds.y0 / 2;
        const std::string full = GrTestSolidBmp(w, h, 0xFF000000u | rgb);
        const std::string half = GrTestSolidBmp(hw ? hw : 1, hh ? hh : 1, 0xFF000000u | rgb);
        TestMdlPutArchive(file, 0, std::vector<uint8_t>(full.begin(), full.end()));
        TestMdlPutArchive(file + 1, 0, std::vector<uint8_t>(half.begin(), half.end()));
    }

    // A part: a square of 36 units at x showing the blit slot (0 skin, 1
    // armour), or a small triangle far off for parts not shown.
    static TestMdlFile CsPart(int slot, float x) {
        TestMdlFile part;
        part.hasSkeleton = false;
        part.textures = {TestMdlArchivePath(0x2001)};
        TestMdlLayeredMtl mtl;
        TestMdlLayer layer;
        layer.slot = (uint8_t)(slot < 0 ? 6 : slot);
        mtl.layers.push_back(layer);
        part.geometry.layered = {mtl};
        part.geometry.slotCodes = 1;
        TestMdlGeoset g = slot < 0 ? TestMdlGeoset::Triangle(0) : TestMdlGeoset::Square(18);
        for (TestVec3& p : g.positions)
            p.v[0] += slot < 0 ? 500.0f : x;
        g.groupOfVertex.assign(g.positions.size(), 0);
        part.geometry.geosets = {g};
        return part;
    }

    // Data, skeleton, parts and textures of profession 1, race 0, sex 0.
    void CsFixture() {
        TestCompositeDataWriter w;
        w.lists.resize(11 * 20);
        auto list = [&](unsigned type) -> std::vector<uint16_t>& { return w.lists[1 * 20 + type]; };
        // ids: 1 skeleton, 2 face (11), 3 hair (13), 4 type 3, 5 type 5,
        // 6 type 6, 7 type 4, 8 emblem (9), 9 the head piece item (19).
        list(1) = {1};
        list(11) = {2};
        list(13) = {3};
        list(3) = {4};
        list(5) = {5};
        list(6) = {6};
        list(4) = {7};
        list(9) = {8};
        w.Lists();
        w.Entry(0, {});
        auto header = [](unsigned type, uint32_t bits) { return (uint32_t)type << 22 | 1u << 18 | bits; };
        w.Entry(header(1, 0x1), {CS_SKELETON});
        const struct {
            unsigned type, component;
        } bases[] = {{11, 0}, {13, 2}, {3, 3}, {5, 4}, {6, 5}, {4, 6}, {9, 7}};
        for (const auto& b : bases) {
            const unsigned tex = CS_TEXTURE + 8 * b.component;
            w.Entry(header(b.type, 0x1 | 0x2 | 0x8), {CS_GEOMETRY + b.component, tex, tex + 4});
        }
        for (unsigned id = 9; id < CS_ITEM_ID; ++id)
            w.Entry(0, {});
        // The dyed item: component 4 (type 16), armour texture with a mask.
        w.Entry(header(16, 0x1 | 0x2 | 0x4), {CS_GEOMETRY + 12, CS_ITEM_TEXTURE, CS_ITEM_TEXTURE + 2});
        ASSERT_TRUE(CompositeParseData(w.bytes.data(), (unsigned)w.bytes.size()));

        TestMdlFile skel;
        skel.hasGeometry = false;
        skel.skeleton.flags |= 0x1;
        TestMdlBone& bone = skel.skeleton.bones[0];
        bone.tTimes = {0, 50000, 100000};
        bone.translations.resize(3);
        bone.translations[1].v[1] = 20;
        TestMdlSequence loop;
        loop.id = 1;
        skel.skeleton.sequences = {loop};
        ASSERT_TRUE(TestMdlPutArchive(CS_SKELETON, 2, skel.Bytes()));
        // Component 3 shows the armour texture at the left, 5 the skin
        // texture at the right; the others and the item lie out of view.
        for (unsigned c = 0; c < COMPOSITE_COMPONENTS; ++c) {
            const int slot = c == 3 ? 1 : c == 5 ? 0 : -1;
            ASSERT_TRUE(TestMdlPutArchive(CS_GEOMETRY + c, 2, CsPart(slot, c == 3 ? -20.0f : 20.0f).Bytes()));
        }
        ASSERT_TRUE(TestMdlPutArchive(CS_GEOMETRY + 12, 2, CsPart(-1, 0).Bytes()));
        for (unsigned c = 0; c < COMPOSITE_COMPONENTS; ++c) {
            const unsigned tex = CS_TEXTURE + 8 * c;
            const Rect2u armour = CompositeBlitBounds(1, 0, COMPOSITE_BLIT_ARMOR, c);
            if (armour.x0 < armour.x1)
                CsTextureFiles(tex, armour, s_csColour[c]);
            const Rect2u skin = CompositeBlitBounds(1, 0, COMPOSITE_BLIT_SKIN, c);
            if (skin.x0 < skin.x1)
                CsTextureFiles(tex + 4, skin, s_csColour[c]);
        }
        const Rect2u item = CompositeBlitBounds(1, 0, COMPOSITE_BLIT_ARMOR, 4);
        CsTextureFiles(CS_ITEM_TEXTURE, item, CS_ITEM_COLOUR);
        CsTextureFiles(CS_ITEM_TEXTURE + 2, item, 0xFFFFFF);    // the mask: dye everywhere
        // The tabard base of shape 0, for the team colour.
        const std::string base = GrTestSolidBmp(256, 128, 0xFFFFFFFF);
        const unsigned baseFile = ConstGuildPatternGetFileIds(0)->fileIds[0];
        TestMdlPutArchive(baseFile, 0, std::vector<uint8_t>(base.begin(), base.end()));
    }

    // Builds the composite at a resolution, draws two frames and checks
    // them and the armour texture.
    void CsRun(unsigned resolution, const char* picture) {
        ASSERT_TRUE(m_archive.available());
        ASSERT_NO_FATAL_FAILURE(CsFixture());
        bool existed = false;
        ItemClient::ItemDefine(ItemCliGetContext(), 77, CS_ITEM_ID, 0, 0, CS_ITEM_DYE, 0, 0,
                               ITEM_FLAG_COMPOSITE | ITEM_FLAG_CUSTOM_COLOR, 1, &existed);
        const uint32_t appearance = CharDataAppearancePack(CHAR_SLOT_PROFESSION, 1);
        const float at[3] = {0, 0, 0};
        ModelHoldSyncTextures(true);
        m_composite = CompositePlayerCreate(0, resolution, appearance, at, &m_model, nullptr);
        ASSERT_NE(nullptr, m_composite);
        ASSERT_NE(nullptr, m_model);
        ModelSetScale(m_model, 1.0f);
        const MathVec3 origin = {0, 0, 0}, forward = {0, 1, 0};
        ModelSetPosition(m_model, &origin, &forward);
        CompositeSetTeamColor(m_composite, 2);
        CompositeSetSlotItem(m_composite, 3, 77, 0);
        CompositeUpdate();
        CICompositePlayer* p = CompositeResolvePlayer(m_composite, false);
        ASSERT_EQ(CS_ITEM_ID, p->m_componentItem[4].Id());
        EXPECT_FALSE(CompositeIsPending(p));
        ASSERT_TRUE(ModelIsReady(m_model));

        // The armour texture: each component's colour at its rectangles;
        // the dyed item (over component 4) tinted.
        HGrTexture armour = nullptr, companion = nullptr;
        ModelGetBlitTexture(m_model, COMPOSITE_BLIT_ARMOR, &armour, &companion);
        ASSERT_NE(nullptr, armour);
        const unsigned s = resolution ? 2 : 1;
        EXPECT_EQ(512u / s, GrTestData(armour)->m_dims.x);
        unsigned checked = 0;
        for (unsigned c = 0; c < COMPOSITE_COMPONENTS; ++c) {
            unsigned count = 0;
            const ConstCompositeBlit* blits = ConstCompositeGetBlits(1, 0, COMPOSITE_BLIT_ARMOR, c, &count);
            for (unsigned i = 0; i < count; ++i) {
                const unsigned x = (blits[i].x + blits[i].width / 2) / s, y = (blits[i].y + blits[i].height / 2) / s;
                const uint32_t texel = CsTexel(armour, x, y);
                SCOPED_TRACE(testing::Message() << "component " << c << " rect " << i << " texel " << std::hex << texel);
                if (c == 4) {
                    EXPECT_FALSE(CsNear(texel, CS_ITEM_COLOUR, 8));
                    EXPECT_FALSE(CsNear(texel, s_csColour[4], 8));
                } else if (c == 0 || c == 2) {
                    EXPECT_FALSE(CsNear(texel, 0, 4));      // tinted by the hair colour
                } else if (c != 1 && c != 7) {
                    EXPECT_TRUE(CsNear(texel, s_csColour[c]));
                    ++checked;
                }
            }
        }
        EXPECT_GT(checked, 0u);

        // Frames of two seconds first: the model clock that earlier tests
        // left behind runs on until the fade-in is done, and the looping
        // sequence is back at its start.
        for (unsigned i = 0; i < 4; ++i)
            Frame(0.5f);
        std::vector<uint32_t> a = Frame(0);
        std::vector<uint32_t> b = Frame(0.25f);
        ModelHoldSyncTextures(false);
        ASSERT_EQ(CS_W * CS_H, a.size());
        ASSERT_EQ(CS_W * CS_H, b.size());
        Save(a, picture);
        unsigned differ = 0, lit = 0, component3 = 0;
        for (unsigned i = 0; i < CS_W * CS_H; ++i) {
            differ += (a[i] & 0xFFFFFF) != (b[i] & 0xFFFFFF);
            lit += (a[i] & 0xFFFFFF) != 0;
            component3 += CsNear(a[i], s_csColour[3]);
        }
        EXPECT_GT(lit, 1000u);
        EXPECT_GT(differ, 200u);
        EXPECT_GT(component3, 0u);
        HandleClose(armour);
        if (companion)
            HandleClose(companion);
    }

    TestDefaultArchive m_archive;
    HComposite m_composite = nullptr;
    HModel m_model = nullptr;
    float m_seconds = 0;
};

}  // namespace

TEST_F(DISABLED_QvCompositeScreenBody, FullResolution) {
    CsRun(0, "composite.bmp");
}

TEST_F(DISABLED_QvCompositeScreenBody, HalfResolution) {
    CsRun(1, "composite_half.bmp");
}

// The pictures above, run by GoogleTest in a child process of their own:
// after some of the interface's screen suites in this process the model
// drew nothing (state those suites leave behind; not found yet).
CHILD_SCENARIO(QvCompositeScreenRun) {
    (void)argc;
    (void)argv;
    ChildDismissCrashDialog();
    return ChildRunDisabledSuites("DISABLED_QvCompositeScreenBody.*");
}

TEST(QvCompositeScreen, Pictures) {
    ExpectChildSuitesPassed("QvCompositeScreenRun", "[  PASSED  ] 2 tests");
}
