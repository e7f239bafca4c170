// Cube-map samples: DDS cubes read into cube textures, the nearest sample
// (earlier on ties), the grey default made once, kind 1 only served, a
// damaged image kept in place as a white cube with its log line, and
// damaged layers refused by result.
#include <string>
#include <vector>

#include "base/rtl/handle.h"
#include "engine/gr/grbuild.h"
#include "engine/gr/grtexint.h"
#include "engine/map/cubemap/cubemap.h"
#include "support/testfuzz.h"
#include "support/testmapwriter.h"
#include "support/testsupport.h"
#include "tests/engine/gr/grddstest.h"

namespace {

CIGrTextureCubeData* CubeMapData(HGrTextureCube c) {
    return static_cast<CIGrTextureCubeData*>(IGrTextureFromHandle(reinterpret_cast<HGrTexture>(c))->m_data);
}

// The first word of face 0, level 0: an ARGB pixel, or for a solid cube the
// first block's two 565 colours.
uint32_t CubeMapFirstWord(HGrTextureCube c) {
    return *static_cast<const uint32_t*>(CubeMapData(c)->m_bits[0][0]);
}

ICubeMap* CubeMapLayer(const std::vector<TestMapCubeSample>& samples) {
    const std::vector<uint8_t> data = TestMapCubeMaps(samples);
    return CubeMapImport((unsigned)data.size(), data.data(), L"");
}

std::string CubeMapImage(uint32_t argb) {
    const uint32_t colors[6] = {argb, argb, argb, argb, argb, argb};
    return GrTestDdsCube(4, colors);
}

}  // namespace

TEST(MapCubeMap, SamplesNearestAndMainTexture) {
    AssertCapture asserts;
    TestLogLines log;
    TestMapCubeSample a, b, c;
    a = {0, 0, 0, 1, CubeMapImage(0xFF112233)};
    b = {10, 0, 0, 0, CubeMapImage(0xFF445566)};
    c = {-10, 0, 0, 0, "not a cube"};
    ICubeMap* layer = CubeMapLayer({a, b, c});
    ASSERT_NE(nullptr, layer);
    ASSERT_EQ(3u, CubeMapGetCount(layer));
    EXPECT_TRUE(log.Saw(L"Failed to load cubeMap sample cube texture data."));

    const struct {
        MathVec3 point;
        uint32_t word;
    } cases[] = {
        {{1, 0, 0}, 0xFF112233u},   // nearest: a
        {{6, 0, 0}, 0xFF445566u},   // nearest: b
        {{5, 0, 0}, 0xFF112233u},   // a and b equally near: the earlier
        {{-9, 0, 0}, 0xFFFFFFFFu},  // c keeps its place with a white cube (565 white twice)
    };
    for (const auto& k : cases) {
        HGrTextureCube t = CubeMapFindNearest(layer, &k.point);
        ASSERT_NE(nullptr, t);
        EXPECT_EQ(k.word, CubeMapFirstWord(t)) << k.point.x;
    }
    EXPECT_EQ((unsigned)GR_FORMAT_ARGB_8888, CubeMapData(CubeMapFindNearest(layer, &cases[0].point))->m_format);

    // Kind 1 only, from the first sample when it is the main one.
    HGrTextureCube main = CubeMapGetTexture(layer, 1);
    ASSERT_NE(nullptr, main);
    EXPECT_EQ(CubeMapData(main), CubeMapData(CubeMapFindNearest(layer, &cases[0].point)));
    HandleClose(main);
    EXPECT_EQ(nullptr, CubeMapGetTexture(layer, 0));
    EXPECT_EQ(nullptr, CubeMapGetTexture(layer, 2));
    EXPECT_EQ(nullptr, CubeMapGetTexture(nullptr, 1));
    CubeMapDestroy(layer);

    b.flags = 1;
    ICubeMap* notMain = CubeMapLayer({b, a});
    ASSERT_NE(nullptr, notMain);
    HGrTextureCube first = CubeMapGetTexture(notMain, 1);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(0xFF445566u, CubeMapFirstWord(first));
    HandleClose(first);
    CubeMapDestroy(notMain);
    a.flags = 0;
    ICubeMap* noMain = CubeMapLayer({a});
    EXPECT_EQ(nullptr, CubeMapGetTexture(noMain, 1));
    CubeMapDestroy(noMain);
    EXPECT_EQ(0u, asserts.count());
}

// Without samples every lookup gets the one grey cube.
TEST(MapCubeMap, NoSampleGivesTheGreyCubeMadeOnce) {
    ICubeMap* layer = CubeMapCreate();
    const MathVec3 p = {1, 2, 3}, q = {-5000, 0, 100};
    HGrTextureCube grey = CubeMapFindNearest(layer, &p);
    ASSERT_NE(nullptr, grey);
    EXPECT_EQ(grey, CubeMapFindNearest(layer, &q));
    const uint32_t argb = 0xFF808080;
    HGrTextureCube reference = GrTextureCubeCreateSolid(&argb, 0);
    EXPECT_EQ(CubeMapFirstWord(reference), CubeMapFirstWord(grey));
    HandleClose(reference);
    EXPECT_EQ(nullptr, CubeMapGetTexture(layer, 1));
    CubeMapDestroy(layer);
}

TEST(MapCubeMap, DamagedLayersAreRefusedByResult) {
    AssertCapture asserts;
    TestMapCubeSample a = {1, 2, 3, 1, CubeMapImage(0xFF808080)};
    const std::vector<uint8_t> data = TestMapCubeMaps({a});
    for (const std::vector<uint8_t>& bad : {TestMapCubeMaps({a}, 0x45425544), TestMapCubeMaps({a}, 0x45425543, 1),
                                            std::vector<uint8_t>(data.begin(), data.end() - 1)})
        EXPECT_EQ(nullptr, CubeMapImport((unsigned)bad.size(), bad.data(), L""));
    EXPECT_TRUE(ImgFuzzCases(data, 19, 300, [](const uint8_t* bytes, unsigned size) {
        if (ICubeMap* l = CubeMapImport(size, bytes, L"")) {
            const MathVec3 p = {0, 0, 0};
            CubeMapFindNearest(l, &p);
            CubeMapDestroy(l);
        }
    }));
    EXPECT_EQ(0u, asserts.count());
}
