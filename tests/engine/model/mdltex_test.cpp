// Model textures: ordinary textures opened once per geometry, slot textures
// as per-model duplicates with their own texture object (painting into one
// model's slot leaves the other's picture alone), companions, creation flag
// 0x1, out-of-range indices, the mip-tinted textures of texture mode 1
// (including an image whose stored chain is short), the art root of the
// effects textures and the texture switches.
#include "engine/model/mdltex.h"

#include <windows.h>

#include "base/rtl/handle.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grtex.h"
#include "engine/model/mdlapi.h"
#include "tests/engine/gr/grddstest.h"
#include "tests/engine/model/mdltest.h"
#include "tests/support/testmdlwriter.h"

namespace {

class MdlTex : public MdlTest {
protected:
    void TearDown() override {
        ModelEffectsLoad(0, nullptr);
        MdlTest::TearDown();
    }
    std::wstring WriteFile(const wchar_t* name, const std::string& bytes) {
        return WriteDisk(name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    // The geometry of a model file written to disk (one instance held).
    ModelGeometry* LoadGeometry(const wchar_t* name, const TestMdlFile& file) {
        std::wstring path = WriteDisk(name, file.Bytes());
        ModelGeometry* geom = nullptr;
        ModelLoad(path.c_str(), &geom, nullptr, nullptr);
        if (geom)
            ModelDataAddRef(geom);
        return geom;
    }
    // Level `level` of a texture as ARGB 8888 texels.
    static std::vector<uint32_t> Texels(HGrTexture tex, unsigned level, Coord2u* dims = nullptr) {
        unsigned id = IGrTextureGetId(IGrTextureFromHandle(tex));
        Coord2u top = {0, 0};
        unsigned levels = 0, flags = 0;
        DdiTextureGetDesc(id, &top, &levels, &flags);
        Coord2u d = {top.x >> level ? top.x >> level : 1, top.y >> level ? top.y >> level : 1};
        std::vector<uint32_t> out(d.x * d.y);
        DdiTextureBlt(id, out.data(), GR_FORMAT_ARGB_8888, d.x * 4, level);
        if (dims)
            *dims = d;
        return out;
    }
    static unsigned Levels(HGrTexture tex) {
        Coord2u dims;
        unsigned levels = 0, flags = 0;
        DdiTextureGetDesc(IGrTextureGetId(IGrTextureFromHandle(tex)), &dims, &levels, &flags);
        return levels;
    }
};

TestMdlLayer Layer(uint8_t texIndex, uint8_t slot) {
    TestMdlLayer l;
    l.flags = 0x1 | 0x4;
    l.texIndex = texIndex;
    l.slot = slot;
    return l;
}

// A triangle whose one material draws texture 0 as an ordinary texture and
// texture 1 in slot 0 with its companion (texture 2).
TestMdlFile SlotFile(std::vector<TestMdlLayer> layers, std::vector<std::wstring> textures) {
    TestMdlFile f;
    f.textures = textures;
    f.geometry.slotCodes = 1;
    TestMdlLayeredMtl mtl;
    mtl.layers = layers;
    f.geometry.layered.push_back(mtl);
    f.geometry.geosets.push_back(TestMdlGeoset::Triangle(0));
    return f;
}

// One DXT1 level of w x h texels whose every block is colours 0xFFFF,
// 0x0000 with all indices 0 (4-colour mode, white).
std::vector<uint8_t> WhiteDxt1Level(unsigned w, unsigned h) {
    unsigned blocks = ((w + 3) / 4) * ((h + 3) / 4);
    std::vector<uint8_t> level;
    for (unsigned b = 0; b < blocks; ++b)
        level.insert(level.end(), {0xFF, 0xFF, 0x00, 0x00, 0, 0, 0, 0});
    return level;
}

std::string WhiteDxt1(unsigned w, unsigned h, unsigned levels) {
    std::vector<GrTestDdsFace> faces(1);
    for (unsigned l = 0; l < levels; ++l)
        faces[0].levels.push_back(WhiteDxt1Level(w >> l ? w >> l : 1, h >> l ? h >> l : 1));
    return GrTestDds(w, h, true, false, faces);
}

} // namespace

TEST_F(MdlTex, SlotTexturesAreDuplicatesWithTheirOwnObject) {
    WriteFile(L"base.dds", GrTestDds(4, 4, false, false, {{{GrTestDdsLevel(4, 4, 0xFF0000FF)}}}));
    WriteFile(L"skin.dds", GrTestDds(4, 4, false, false, {{{GrTestDdsLevel(4, 4, 0xFFFF0000)}}}));
    WriteFile(L"skin2.dds", GrTestDds(4, 4, false, false, {{{GrTestDdsLevel(4, 4, 0xFF00FF00)}}}));
    TestMdlFile f = SlotFile({Layer(0, MDLTEX_SLOT_ORDINARY), Layer(1, 0 | MDLTEX_SLOT_COMPANION)},
                             {L"base.dds", L"skin.dds", L"skin2.dds"});
    ModelGeometry* geom = LoadGeometry(L"slots.mdl", f);
    ASSERT_TRUE(geom);

    HGrTexture a[MODEL_NUM_TEX_BLITIDS] = {}, b[MODEL_NUM_TEX_BLITIDS] = {};
    MdlTexLoadTextures(geom, false, a, 0);
    HGrTexture base = geom->m_baseTexs[0];
    MdlTexLoadTextures(geom, false, b, 0);
    // One ordinary texture for the file, opened once; the slot's texture
    // is not an ordinary texture.
    ASSERT_TRUE(base);
    EXPECT_EQ(geom->m_baseTexs[0], base);
    EXPECT_FALSE(geom->m_baseTexs[1]);
    ASSERT_TRUE(geom->m_fileBlitTexs[0]);
    ASSERT_TRUE(geom->m_fileBlitCompanions[0]);
    for (unsigned s = 1; s < MODEL_NUM_TEX_BLITIDS; ++s)
        EXPECT_FALSE(a[s] || b[s] || geom->m_fileBlitTexs[s]) << s;

    // Each model's slot is its own handle and its own texture object.
    ASSERT_TRUE(a[0] && b[0]);
    EXPECT_NE(a[0], b[0]);
    EXPECT_NE(IGrTextureFromHandle(a[0]), IGrTextureFromHandle(b[0]));
    EXPECT_NE(IGrTextureFromHandle(a[0]), IGrTextureFromHandle(geom->m_fileBlitTexs[0]));

    // Painting into one model's slot leaves the other's picture alone.
    const uint32_t green = 0xFF00FF00;
    HGrTexture paint = GrTextureCreateSolid(&green);
    GrTextureBlt(a[0], Coord2u{0, 0}, paint, 0);
    EXPECT_EQ(Texels(a[0], 0)[0], 0xFF00FF00u);
    EXPECT_EQ(Texels(b[0], 0)[0], 0xFFFF0000u);
    EXPECT_EQ(Texels(geom->m_fileBlitTexs[0], 0)[0], 0xFFFF0000u);
    EXPECT_EQ(Texels(geom->m_fileBlitCompanions[0], 0)[0], 0xFF00FF00u);
    HandleClose(paint);

    // A slot filled by the creator is kept.
    HGrTexture own = GrTextureCreateSolid(&green);
    HGrTexture c[MODEL_NUM_TEX_BLITIDS] = {own};
    MdlTexLoadTextures(geom, false, c, 0);
    EXPECT_EQ(c[0], own);

    for (unsigned s = 0; s < MODEL_NUM_TEX_BLITIDS; ++s) {
        HandleCloseSafe(a[s]);
        HandleCloseSafe(b[s]);
        HandleCloseSafe(c[s]);
    }
    ModelDataRelease(geom, true);
}

TEST_F(MdlTex, CreationFlag1LoadsNoFileSlotTexturesButSharesLoadedOnes) {
    TestMdlFile f = SlotFile({Layer(0, 0), Layer(1, 2)}, {L"a.dds", L"b.dds"});
    ModelGeometry* geom = LoadGeometry(L"flag1.mdl", f);
    ASSERT_TRUE(geom);

    // First model with flag 0x1: nothing loaded, the slots stay empty.
    HGrTexture first[MODEL_NUM_TEX_BLITIDS] = {};
    MdlTexLoadTextures(geom, false, first, MODEL_CREATE_NO_FILE_TEXTURES);
    EXPECT_FALSE(first[0] || first[2] || geom->m_fileBlitTexs[0] || geom->m_fileBlitTexs[2]);

    // A model without it loads both; a later model with flag 0x1 gets
    // duplicates of what is loaded.
    HGrTexture other[MODEL_NUM_TEX_BLITIDS] = {};
    MdlTexLoadTextures(geom, true, other, 0);
    EXPECT_TRUE(other[0] && other[2]);
    HGrTexture later[MODEL_NUM_TEX_BLITIDS] = {};
    MdlTexLoadTextures(geom, false, later, MODEL_CREATE_NO_FILE_TEXTURES);
    ASSERT_TRUE(later[0] && later[2]);
    EXPECT_NE(IGrTextureFromHandle(later[0]), IGrTextureFromHandle(other[0]));

    for (unsigned s = 0; s < MODEL_NUM_TEX_BLITIDS; ++s) {
        HandleCloseSafe(other[s]);
        HandleCloseSafe(later[s]);
    }
    ModelDataRelease(geom, true);
}

TEST_F(MdlTex, TextureIndexPastTheListLoadsNothing) {
    TestMdlFile f = SlotFile({Layer(127, MDLTEX_SLOT_ORDINARY), Layer(127, 1)}, {L"a.dds", L"b.dds", L"c.dds"});
    // The loader accepts an index past the list only on a layer that says so.
    for (TestMdlLayer& l : f.geometry.layered[0].layers)
        l.flags |= 0x10;
    ModelGeometry* geom = LoadGeometry(L"index127.mdl", f);
    ASSERT_TRUE(geom);
    HGrTexture slots[MODEL_NUM_TEX_BLITIDS] = {};
    MdlTexLoadTextures(geom, false, slots, 0);
    ASSERT_TRUE(geom->m_baseTexs);
    for (unsigned i = 0; i < 3; ++i)
        EXPECT_FALSE(geom->m_baseTexs[i]);
    EXPECT_FALSE(slots[1] || geom->m_fileBlitTexs[1]);
    ModelDataRelease(geom, true);
}

TEST_F(MdlTex, TextureWithoutAFileLoadsNothing) {
    // An archive model that names a disk texture keeps an empty name.
    TestMdlFile f = SlotFile({Layer(0, MDLTEX_SLOT_ORDINARY), Layer(1, 1)}, {L"", L""});
    ModelGeometry* geom = LoadGeometry(L"noname.mdl", f);
    ASSERT_TRUE(geom);
    AssertCapture asserts;
    HGrTexture slots[MODEL_NUM_TEX_BLITIDS] = {};
    MdlTexLoadTextures(geom, false, slots, 0);
    EXPECT_EQ(0u, asserts.count());
    ASSERT_TRUE(geom->m_baseTexs);
    EXPECT_FALSE(geom->m_baseTexs[0]);
    EXPECT_FALSE(slots[1] || geom->m_fileBlitTexs[1]);
    ModelDataRelease(geom, true);
}

TEST_F(MdlTex, MipTextureTintsEachLevel) {
    // 256 x 64: levels 1 red, 2 green, 3-5 blue; level 5 (8 x 2) has one of
    // its two blocks painted, level 6 (4 x 1) none; 7 levels in all.
    std::wstring path = WriteFile(L"tint.dds", WhiteDxt1(256, 64, 9));
    HGrTexture tex = MdlTexLoadMipTexture(nullptr, path.c_str());
    ASSERT_TRUE(tex);
    EXPECT_EQ(Levels(tex), 7u);
    const struct {
        unsigned level;
        unsigned texel;
        uint32_t argb;
    } cases[] = {
        {0, 0, 0xFFFFFFFF}, {1, 0, 0xFFFF0000}, {1, 127, 0xFFFF0000}, {2, 0, 0xFF00FF00},
        {3, 0, 0xFF0000FF}, {4, 0, 0xFF0000FF}, {5, 0, 0xFF0000FF}, {5, 4, 0xFFFFFFFF},
        {6, 0, 0xFFFFFFFF},
    };
    for (auto& k : cases)
        EXPECT_EQ(Texels(tex, k.level)[k.texel], k.argb) << "level " << k.level << " texel " << k.texel;
    HandleClose(tex);

    // A 3-colour block keeps its mode: the pair is stored swapped.
    std::vector<GrTestDdsFace> faces(1);
    faces[0].levels = {std::vector<uint8_t>(8 * 4, 0), std::vector<uint8_t>(8, 0), std::vector<uint8_t>(8, 0)};
    for (auto& level : faces[0].levels)
        for (size_t b = 0; b < level.size(); b += 8)
            level[b + 2] = level[b + 3] = 0xFF;        // first 0x0000 <= second 0xFFFF
    std::wstring three = WriteFile(L"three.dds", GrTestDds(8, 8, true, false, faces));
    tex = MdlTexLoadMipTexture(nullptr, three.c_str());
    // Level 1 (4 x 4, one block): index 0 is the first colour, now 0xF000
    // (a red just below full); in the order listed it would be full red.
    uint32_t texel = Texels(tex, 1)[0];
    EXPECT_EQ(texel & 0xFF00FFFFu, 0xFF000000u);
    EXPECT_GT((texel >> 16) & 0xFF, 0xE0u);
    EXPECT_LT((texel >> 16) & 0xFF, 0xFFu);
    HandleClose(tex);
}

TEST_F(MdlTex, MipTextureStopsAtTheStoredChainAndFallsBackToWhite) {
    // A chain of 3 stored levels: the texture ends there, painted.
    std::wstring shortChain = WriteFile(L"short.dds", WhiteDxt1(256, 64, 3));
    HGrTexture tex = MdlTexLoadMipTexture(nullptr, shortChain.c_str());
    EXPECT_EQ(Levels(tex), 3u);
    EXPECT_EQ(Texels(tex, 2)[0], 0xFF00FF00u);
    HandleClose(tex);

    // Fallbacks: white, the shared white texture's picture.
    std::wstring odd = WriteFile(L"odd.dds", WhiteDxt1(300, 256, 1));
    std::wstring argb = WriteFile(L"argb.dds", GrTestDds(4, 4, false, false, {{{GrTestDdsLevel(4, 4, 0xFF123456)}}}));
    TestLogLines log;
    const wchar_t* names[] = {odd.c_str(), argb.c_str(), L"missing.dds", L""};
    for (const wchar_t* name : names) {
        HGrTexture white = MdlTexLoadMipTexture(nullptr, name);
        ASSERT_TRUE(white) << name;
        EXPECT_EQ(Texels(white, 0)[0], 0xFFFFFFFFu) << name;
        HandleClose(white);
    }
    EXPECT_TRUE(log.Saw(L"MdlTex: Invalid texture dimensions for '"));
    EXPECT_TRUE(log.Saw(L"MdlTex: can't load texture 'missing.dds'"));
}

TEST_F(MdlTex, RelativeTextureNamesFollowTheModelFile) {
    // A disk model's relative name becomes a lower-cased full path; an
    // archive model's name and an absolute name stand as they are.
    WriteFile(L"rel.dds", GrTestDds(4, 4, false, false, {{{GrTestDdsLevel(4, 4, 0xFF445566)}}}));
    std::wstring model = m_dir.file(L"Some.mdl");
    HGrTexture tex = MdlTexLoadTexture(model.c_str(), L"REL.DDS", false, 0);
    ASSERT_TRUE(tex);
    EXPECT_EQ(Texels(tex, 0)[0], 0xFF445566u);
    HandleClose(tex);
}

TEST_F(MdlTex, EffectsTexturesAreRelativeToTheArtRoot) {
    TestZmetFile z;
    z.flags = 0;
    z.textureNames = {L"fx\\glow.dds"};
    z.colors = {0xFFFF0000};
    TestZmetEffect e;
    e.key = 5;
    z.effects.push_back(e);
    std::wstring path = WriteDisk(L"fx.zmet", z.Bytes());

    // Without the variable the art root is "C:\art\".
    SetEnvironmentVariableW(L"ArtRoot", nullptr);
    ModelEffectsLoad(0, path.c_str());
    ASSERT_TRUE(s_effectsByPath.header);
    EXPECT_STREQ(MdlTexGetArtRoot(), L"C:\\art\\");
    EXPECT_EQ(Texels(s_effectsByPath.colors[0], 0)[0], 0xFFFF0000u);

    // With it the textures are looked for there.
    CreateDirectoryW(m_dir.file(L"fx").c_str(), nullptr);
    WriteFile(L"fx\\glow.dds", GrTestDds(4, 4, false, false, {{{GrTestDdsLevel(4, 4, 0xFF778899)}}}));
    std::wstring root = m_dir.path() + L"\\";
    SetEnvironmentVariableW(L"ArtRoot", root.c_str());
    ModelEffectsLoad(0, path.c_str());
    SetEnvironmentVariableW(L"ArtRoot", nullptr);
    EXPECT_STREQ(MdlTexGetArtRoot(), root.c_str());
    ASSERT_TRUE(s_effectsByPath.textures && s_effectsByPath.textures[0]);
    EXPECT_EQ(Texels(s_effectsByPath.textures[0], 0)[0], 0xFF778899u);

    // A refused file leaves the table empty.
    std::wstring bad = WriteDisk(L"bad.zmet", {1, 2, 3});
    ModelEffectsLoad(0, bad.c_str());
    EXPECT_FALSE(s_effectsByPath.header);
    EXPECT_EQ(s_effectsByPath.data.Count(), 0u);
}

// The disk-path effects file may come from anywhere: a texture name that
// would leave the art root (a "..", an absolute path, a drive) is refused
// with a log line and its entry stays without a texture.
TEST_F(MdlTex, EffectsTexturesStayUnderTheArtRoot) {
    CreateDirectoryW(m_dir.file(L"art").c_str(), nullptr);
    CreateDirectoryW(m_dir.file(L"art\\fx").c_str(), nullptr);
    const std::string dds = GrTestDds(4, 4, false, false, {{{GrTestDdsLevel(4, 4, 0xFF112233)}}});
    WriteFile(L"art\\fx\\ok.dds", dds);
    WriteFile(L"outside.dds", dds);
    std::wstring outside = m_dir.file(L"outside.dds");
    TestZmetFile z;
    z.flags = 0;
    z.textureNames = {L"fx\\ok.dds", L"..\\outside.dds", L"fx\\..\\..\\outside.dds", L"fx/../../outside.dds",
                      outside, outside.substr(2), L"\\outside.dds", L"C:outside.dds", L"fx\\..\\fx\\ok.dds"};
    z.colors = {0xFFFF0000};
    TestZmetEffect e;
    e.key = 5;
    z.effects.push_back(e);
    std::wstring path = WriteDisk(L"fx.zmet", z.Bytes());
    TestLogLines log;
    SetEnvironmentVariableW(L"ArtRoot", m_dir.file(L"art\\").c_str());
    ModelEffectsLoad(0, path.c_str());
    SetEnvironmentVariableW(L"ArtRoot", nullptr);
    ASSERT_TRUE(s_effectsByPath.header && s_effectsByPath.textures);
    for (unsigned i = 0; i < z.textureNames.size(); ++i) {
        bool inside = i == 0 || i + 1 == z.textureNames.size();
        EXPECT_EQ(s_effectsByPath.textures[i] != nullptr, inside) << i;
        if (!inside) {
            EXPECT_TRUE(log.Saw((L"MdlTex: effects name '" + z.textureNames[i] + L"' is not under the art root")
                                    .c_str()))
                << i;
        }
    }
    EXPECT_EQ(Texels(s_effectsByPath.textures[0], 0)[0], 0xFF112233u);
}

TEST_F(MdlTex, SwitchesAndTheSmallTexture) {
    int32_t holds = MdlTexGetHoldSyncCount();
    ModelHoldSyncTextures(true);
    ModelHoldSyncTextures(true);
    ModelHoldSyncTextures(false);
    EXPECT_EQ(MdlTexGetHoldSyncCount(), holds + 1);
    ModelHoldSyncTextures(false);

    HGrTexture small = ModelCreateSmallTexture(0);
    ASSERT_TRUE(small);
    EXPECT_EQ(Levels(small), 3u);
    Coord2u dims;
    EXPECT_EQ(Texels(small, 2, &dims)[0], 0xFFFFFFFFu);
    HandleClose(small);
}
