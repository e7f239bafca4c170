// Texture effects: the four descending effect slots of a built model and
// its key, the effect layers a key appends to a layered material (at most
// 16 layers in all), and the binary-material path through both kinds of
// effects table with the log line of each miss.
#include "engine/model/mdltexfx.h"

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "engine/gr/grmatconst.h"
#include "engine/gr/grmodel.h"
#include "engine/model/mdlmtl.h"
#include "engine/model/mdltex.h"
#include "engine/model/zmet/zmet.h"
#include "tests/engine/gr/zmatwriter.h"
#include "tests/engine/model/mdltest.h"

namespace {

class MdlTexFx : public MdlModelTest {
protected:
    void TearDown() override {
        ModelEffectsLoad(0, nullptr);
        SetEnvironmentVariableW(L"ArtRoot", nullptr);
        MdlModelTest::TearDown();
    }
    static std::vector<uint8_t> Slots(HModel model) {
        const uint8_t* e = ModelResolve(model)->m_texEffects;
        return std::vector<uint8_t>(e, e + 4);
    }
};

TEST_F(MdlTexFx, SlotsStayDescendingAndFormTheKey) {
    struct {
        std::vector<uint8_t> start;
        bool add;
        uint32_t id;
        std::vector<uint8_t> want;
    } cases[] = {
        {{0, 0, 0, 0}, true, 3, {3, 0, 0, 0}},
        {{3, 0, 0, 0}, true, 9, {9, 3, 0, 0}},
        {{9, 3, 0, 0}, true, 5, {9, 5, 3, 0}},
        {{9, 5, 3, 0}, true, 5, {9, 5, 3, 0}},
        {{9, 7, 5, 3}, true, 1, {9, 7, 5, 3}},
        {{9, 7, 5, 3}, true, 6, {9, 7, 6, 5}},
        {{9, 7, 5, 3}, true, 200, {200, 9, 7, 5}},
        {{9, 7, 5, 3}, false, 7, {9, 5, 3, 0}},
        {{9, 7, 5, 3}, false, 3, {9, 7, 5, 0}},
        {{9, 7, 5, 3}, false, 4, {9, 7, 5, 3}},
        {{9, 0, 0, 0}, false, 0, {9, 0, 0, 0}},
    };
    HModel model = Create(Drawable());
    ASSERT_TRUE(ModelIsReady(model));
    CModel* m = ModelResolve(model);
    for (auto& k : cases) {
        memcpy(m->m_texEffects, k.start.data(), 4);
        if (k.add)
            ModelAddEffect(model, k.id);
        else
            ModelRemoveEffect(model, k.id);
        EXPECT_EQ(k.want, Slots(model)) << (k.add ? "add " : "remove ") << k.id;
        // A change rebuilds the normal set for the key the slots form.
        if (k.want != k.start) {
            EXPECT_EQ((int32_t)(k.want[0] | k.want[1] << 8 | k.want[2] << 16 | (uint32_t)k.want[3] << 24),
                      m->m_mtls->key);
        }
    }

    // Adding 3, 9, 5 from nothing gives the key 0x00030509.
    memset(m->m_texEffects, 0, 4);
    for (uint32_t id : {3u, 9u, 5u})
        ModelAddEffect(model, id);
    EXPECT_EQ(0x00030509, m->m_mtls->key);
    HandleClose(model);

    // A model that was never built records nothing.
    const MathVec3 origin = {0, 0, 0};
    HModel missing = ModelCreate(m_dir.file(L"absent.mdl").c_str(), &origin, MODEL_CREATE_NO_IMPOSTOR, nullptr);
    ASSERT_TRUE(missing);
    EXPECT_FALSE(ModelIsReady(missing));
    ModelAddEffect(missing, 4);
    EXPECT_EQ(std::vector<uint8_t>({0, 0, 0, 0}), Slots(missing));
    HandleClose(missing);
}

TEST_F(MdlTexFx, EffectLayersAreAppendedUpToSixteen) {
    TestZmetFile z;
    z.flags = 0;
    z.colors = {0xFFFF0000};
    TestZmetEffect e;
    e.key = 0x0307;
    e.flags = 0x3;
    TestZmetLayer colour;
    colour.texType = 0;
    colour.stage = 0;
    colour.texcoord = -1;
    e.layers = {colour, TestZmetLayer(), TestZmetLayer()};
    z.effects.push_back(e);
    ModelEffectsLoad(0, WriteDisk(L"layers.zmet", z.Bytes()).c_str());
    ASSERT_TRUE(s_effectsByPath.header);

    HGrTexture textures[16] = {};
    unsigned ops[16] = {}, count = 1;
    uint32_t flags[16] = {}, setFlags = 0;
    int coords[16] = {}, values[16] = {};
    const void* entry = nullptr;
    ASSERT_TRUE(MdlTexFindLayerEffect(&s_effectsByPath, 0x0307, &count, textures, ops, flags, coords, values, 4,
                                      &setFlags, &entry));
    EXPECT_EQ(4u, count);
    EXPECT_EQ(s_effectsByPath.colors[0], textures[1]);
    EXPECT_EQ(nullptr, textures[2]);
    EXPECT_EQ(-1, coords[1]);
    EXPECT_EQ(4, values[1]);            // flag bit 1: the texture-transform track count
    EXPECT_EQ(0x1800u, setFlags);
    EXPECT_NE(nullptr, entry);

    // A material of 14 layers takes two of the three.
    count = 14;
    ASSERT_TRUE(MdlTexFindLayerEffect(&s_effectsByPath, 0x0307, &count, textures, ops, flags, coords, values, 0,
                                      &setFlags, &entry));
    EXPECT_EQ(16u, count);

    // Only the very key is found; a table without a header finds nothing.
    count = 1;
    EXPECT_FALSE(MdlTexFindLayerEffect(&s_effectsByPath, 0x07, &count, textures, ops, flags, coords, values, 0,
                                       &setFlags, &entry));
    EXPECT_EQ(nullptr, entry);
    ModelEffects empty;
    EXPECT_FALSE(MdlTexFindLayerEffect(&empty, 0x0307, &count, textures, ops, flags, coords, values, 0, &setFlags,
                                       &entry));
    EXPECT_EQ(1u, count);
}

// An effect whose flags ask for the parameter colour and a projection
// transform: the set flags reach the model, its geoset takes the colour of
// texture parameter 0 and the texture transform after the skeleton's tracks
// holds the clip-to-texture projection.
TEST_F(MdlTexFx, EffectFlagsColourAndProjection) {
    TestZmetFile z;
    z.flags = 0;
    TestZmetEffect e;
    e.key = 0x0c;
    e.flags = 0x3;
    e.layers = {TestZmetLayer()};
    z.effects.push_back(e);
    ModelEffectsLoad(0, WriteDisk(L"flags.zmet", z.Bytes()).c_str());
    ASSERT_TRUE(s_effectsByPath.header);

    HModel model = Create(Drawable());
    ASSERT_TRUE(ModelIsReady(model));
    CModel* m = ModelResolve(model);
    const float red[4] = {1, 0, 0, 0};
    memcpy(m->m_texParams[0], red, sizeof red);
    ModelAddEffect(model, 0x0c);
    EXPECT_EQ(0x1800u, m->m_state & 0x1800);
    GrModel* gr = IGrModelResolve(m->m_grModel);
    ASSERT_TRUE(gr);
    EXPECT_EQ(0xFFFF0000u, gr->m_submodel[0].color);
    ASSERT_GE(gr->m_textureMatrix.Count(), 1u);
    EXPECT_EQ(0.5f, gr->m_textureMatrix[0].m[0][3]);
    EXPECT_EQ(-0.5f, gr->m_textureMatrix[0].m[1][1]);

    // Without the effect the set adds neither flag.
    ModelRemoveEffect(model, 0x0c);
    EXPECT_EQ(0u, m->m_state & 0x1800);
    HandleClose(model);
}

// A geometry of one binary material naming materialName, as a disk file
// (the path table) or an archive file (the id table).
class MdlTexFxBinary : public MdlTexFx {
protected:
    void SetUp() override {
        MdlTexFx::SetUp();
        m_zmat = ZmatFile({ZmatGrmtChunk(ZmatGrmt()), ZmatGrsnChunk({{0, 0, 0xFFFFFFFF, 0, 0}})});
    }
    void TearDown() override {
        if (m_geom) {
            if (m_set)
                MdlMtlsRelease(m_geom, m_set);
            MdlMtlsPurgeAll();
            m_geom->m_mtlFileCount = 0;
            m_geom->m_mtlFiles = nullptr;
            m_geom->m_binaryMtls = MdlBinaryMtls{};
            ModelDataDestroy(m_geom);
        }
        MdlTexFx::TearDown();
    }
    // The set built for key; its one material.
    HGrMaterial Build(const std::wstring& modelName, const wchar_t* materialName, bool disk, int32_t key) {
        if (m_geom) {
            if (m_set)
                MdlMtlsRelease(m_geom, m_set);
            m_set = nullptr;
            m_geom->m_mtlFileCount = 0;
            m_geom->m_binaryMtls = MdlBinaryMtls{};
            ModelDataDestroy(m_geom);
        }
        m_geom = ModelGeometryCreate(modelName.c_str());
        if (disk)
            m_geom->m_geometryFlags |= MODEL_GEOMETRY_FLAG_DISK_FILE;
        StrCopy(m_name, materialName, 64);
        m_names[0] = m_name;
        m_geom->m_mtlFileCount = 1;
        m_geom->m_mtlFiles = m_names;
        m_binary = MdlBinaryMtl{};
        m_geom->m_binaryMtls.mtlCount = 1;
        m_geom->m_binaryMtls.mtls = &m_binary;
        HGrTexture none[MDLMTL_NUM_SLOTS] = {};
        uint32_t word = 0;
        MdlTexBuildMaterialSet(m_geom, key, none, 0, &m_set, &word);
        return m_set ? m_set->mtls[0] : nullptr;
    }
    static bool IsNoEffect(HGrMaterial m) {
        return m && reinterpret_cast<HandleRec*>(m)->object ==
                        reinterpret_cast<HandleRec*>(MdlTexGetSharedMaterial(MDLMTL_SHARED_NO_EFFECT))->object;
    }

    std::vector<uint8_t> m_zmat;
    ModelGeometry* m_geom = nullptr;
    MdlMtls* m_set = nullptr;
    MdlBinaryMtl m_binary = {};
    wchar_t m_name[64];
    wchar_t* m_names[1] = {};
};

TEST_F(MdlTexFxBinary, ArchiveTableReplacesOrLogsTheMiss) {
    WriteArchive(0x5101, 0, m_zmat);
    WriteArchive(0x5102, 0, m_zmat);
    TestZmetFile z;
    z.flags = 1;
    z.materialIds = {0x5101, 0x5103};
    TestZmetEffect e;
    e.key = 0x0509;
    e.entries.resize(2);
    e.entries[0].materialId = 0x5102;
    z.effects.push_back(e);
    WriteArchive(0x5100, 0, z.Bytes());
    ModelEffectsLoad(0x5100, nullptr);
    ASSERT_TRUE(s_effectsById.header);

    std::wstring own = ArchiveName(0x5101), other = ArchiveName(0x5103), model = ArchiveName(0x5200);
    MdlLogLines log;
    HGrMaterial m = Build(model, own.c_str(), false, 0x0509);
    ASSERT_TRUE(m);
    EXPECT_FALSE(IsNoEffect(m));
    EXPECT_NE(nullptr, m_set->effectEntries[0]);

    EXPECT_TRUE(IsNoEffect(Build(model, other.c_str(), false, 0x0509)));
    EXPECT_TRUE(log.saw(L"binary material 0x5103 lacks effect entry for for 0x509"));
    EXPECT_EQ(nullptr, m_set->effectEntries[0]);

    EXPECT_TRUE(IsNoEffect(Build(model, own.c_str(), false, 0x0609)));
    EXPECT_TRUE(log.saw(L"no effect found for 0x609"));
}

TEST_F(MdlTexFxBinary, PathTableLooksUpTheNameBelowTheArtRoot) {
    CreateDirectoryW(m_dir.file(L"fx").c_str(), nullptr);
    WriteDisk(L"fx\\hot.zmat", m_zmat);
    WriteDisk(L"Glow.ZMAT", m_zmat);
    TestZmetFile z;
    z.flags = 0;
    z.materialNames = {L"glow.zmat", L"plain.zmat"};
    TestZmetEffect e;
    e.key = 0x0a;
    e.entries.resize(2);
    e.entries[0].materialName = L"fx\\hot.zmat";
    z.effects.push_back(e);
    std::wstring root = m_dir.path() + L"\\";
    SetEnvironmentVariableW(L"ArtRoot", root.c_str());
    ModelEffectsLoad(0, WriteDisk(L"fx.zmet", z.Bytes()).c_str());
    ASSERT_TRUE(s_effectsByPath.header);

    MdlLogLines log;
    std::wstring model = m_dir.file(L"Thing.mdl");
    HGrMaterial m = Build(model, L"Glow.ZMAT", true, 0x0a);
    ASSERT_TRUE(m);
    EXPECT_FALSE(IsNoEffect(m));

    EXPECT_TRUE(IsNoEffect(Build(model, L"plain.zmat", true, 0x0a)));
    EXPECT_TRUE(log.saw(L"binary material 'plain.zmat' lacks effect entry for 0xa"));

    // A model outside the art root has no key to look up.
    SetEnvironmentVariableW(L"ArtRoot", L"C:\\nowhere\\");
    ModelEffectsLoad(0, m_dir.file(L"fx.zmet").c_str());
    EXPECT_TRUE(IsNoEffect(Build(model, L"Glow.ZMAT", true, 0x0a)));
    EXPECT_TRUE(log.saw(L"unable to create effect key for model "));
}

// A model file whose one binary material names glow.zmat beside it; an
// effect replaces it and sets a named constant on the geoset.  Indices the
// entry gives past the material's textures and constants are met without an
// assertion.
TEST_F(MdlTexFxBinary, EffectConstantsReachTheSubmodel) {
    CreateDirectoryW(m_dir.file(L"fx").c_str(), nullptr);
    WriteDisk(L"fx\\hot.zmat", m_zmat);
    WriteDisk(L"glow.zmat", m_zmat);
    TestZmetFile z;
    z.flags = 0;
    z.materialNames = {L"glow.zmat"};
    z.constNames = {"mdlFxTint"};
    z.constValues = {{1, 2, 3, 4}};
    TestZmetEffect e;
    e.key = 0x0b;
    e.entries.resize(1);
    e.entries[0].materialName = L"fx\\hot.zmat";
    e.entries[0].textures = {{2, 5}};
    TestZmetEntry::Const named, animated;
    animated.kind = 4;
    animated.value = 7;
    e.entries[0].constants = {named, animated};
    z.effects.push_back(e);
    std::wstring root = m_dir.path() + L"\\";
    SetEnvironmentVariableW(L"ArtRoot", root.c_str());
    ModelEffectsLoad(0, WriteDisk(L"fx.zmet", z.Bytes()).c_str());
    ASSERT_TRUE(s_effectsByPath.header);

    TestMdlFile f;
    f.materials = {L"glow.zmat"};
    f.geometry.binary.push_back(TestMdlBinaryMtl());
    f.geometry.geosets.push_back(TestMdlGeoset::Triangle(0));
    HModel model = Create(f);
    ASSERT_TRUE(ModelIsReady(model));
    AssertCapture asserts;
    MdlLogLines log;
    ModelAddEffect(model, 0x0b);
    CModel* m = ModelResolve(model);
    ASSERT_EQ(0x0b, m->m_mtls->key);
    EXPECT_NE(nullptr, m->m_mtls->effectEntries[0]);
    EXPECT_EQ(0u, m->m_mtls->constEnd[0] - m->m_mtls->constStart[0]);   // constant 7 does not exist
    GrModel* gr = IGrModelResolve(m->m_grModel);
    ASSERT_TRUE(gr);
    const TArray<GrSubmodelConstant>& constants = gr->m_submodel[0].constants;
    ASSERT_EQ(1u, constants.Count());
    EXPECT_EQ(GrMatConstFind("mdlFxTint"), constants[0].index);
    EXPECT_EQ(3.0f, constants[0].value[2]);
    EXPECT_TRUE(log.saw(L"names texture 5 of kind 2"));
    EXPECT_EQ(0u, asserts.count());

    // Removing the effect keeps the constant and builds the plain set.
    ModelRemoveEffect(model, 0x0b);
    EXPECT_EQ(0, m->m_mtls->key);
    EXPECT_EQ(1u, gr->m_submodel[0].constants.Count());
    HandleClose(model);
}

}  // namespace
