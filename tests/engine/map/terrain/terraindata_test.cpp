// Terrain layer data: the bloat of Stripped data written by the test
// encoder and the import of its output (parameters, the round trip of
// altitudes, tiles, lists, variations and shadows), the refusals of both
// stages, and the damaged-data loop over both.
#include <gtest/gtest.h>

#include <math.h>
#include <algorithm>
#include <string.h>

#include <vector>

#include "engine/map/mapdata.h"
#include "engine/map/services/msprogress.h"
#include "engine/map/terrain/terrainint.h"
#include "tests/support/testfuzz.h"
#include "tests/support/testsupport.h"
#include "tests/support/testterrainwriter.h"

namespace {

// Two zeros: an empty string followed by a further terminator.
const wchar_t kDataNoDeps[2] = {0, 0};

// Writes x0, y0, x1, y1 for a map of the given size in tiles, at 96 units per tile. 32 tiles span
// 3072, so x runs from -1536 to 1536. The corner is off the origin and differs per axis, so that
// mixed-up axes show.
void DataRect(const uint32_t dims[2], float rect[4]) {
    rect[0] = -1536.0f;
    rect[1] = 2000.0f;
    rect[2] = rect[0] + 96.0f * dims[0];
    rect[3] = rect[1] + 96.0f * dims[1];
}

// Runs the bloat stage alone and returns its result. The output goes to out without the marker
// byte, on failure too, so callers must look at the result before they use the bytes.
bool DataBloat(const std::vector<uint8_t>& stripped, const float rect[4], std::vector<uint8_t>* out) {
    MapBloatState state = {};
    state.params.rect.x0 = rect[0];
    state.params.rect.y0 = rect[1];
    state.params.rect.x1 = rect[2];
    state.params.rect.y1 = rect[3];
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    TArray<uint8_t> dst;
    // The stage appends to its output and must not clear or overwrite what is there, even when it
    // fails; the check below depends on this byte.
    dst.Add(0xEE);                      // bytes before stay
    const bool ok = TerrainBloatData(&state, (unsigned)stripped.size(), stripped.data(), &progress, &dst);
    out->assign(dst.Ptr() + 1, dst.Ptr() + dst.Count());
    EXPECT_EQ(0xEE, dst[0]);
    return ok;
}

// Runs the import stage alone. Returns null if the data is refused; otherwise the caller owns the
// terrain and must pass it to TerrainDestroy, or the live counts compared in other tests no longer
// match.
ITerrain* DataImport(const std::vector<uint8_t>& bloated, const float rect[4], uint32_t flags = 0,
                     const wchar_t* deps = kDataNoDeps) {
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    return TerrainDataImport(rect, flags, (uint32_t)bloated.size(), bloated.data(), deps, &progress);
}

// Fields are packed without alignment, for example the view distance at offset 21, so the float is
// copied out and not read through a pointer.
float DataF32At(const std::vector<uint8_t>& b, size_t at) {
    float f;
    memcpy(&f, &b[at], 4);
    return f;
}

// Ground of generated shapes, heights differing by multiples of 16 within
// a group (so that they transform exactly).
std::vector<int32_t> DataGround(const uint32_t dims[2]) {
    std::vector<int32_t> h((size_t)dims[0] * dims[1]);
    for (uint32_t y = 0; y < dims[1]; ++y)
        for (uint32_t x = 0; x < dims[0]; ++x) {
            const int dx = (int)x - 20, dy = (int)y - 40;
            // The division by 16 comes before the factor 16, which keeps all steps multiples of
            // 16. At (20, 40) the height is -500 + 960 - 0 = 460.
            h[(size_t)y * dims[0] + x] = -500 + 16 * (int)(3 * x) - 16 * ((dx * dx - dy * dy) / 16);
        }
    return h;
}

}  // namespace

TEST(MapTerrainData, BloatParameters) {
    // Packed 8a 60 01 01 7f 34 12 80 c8: 64 x 64 tiles, view distance
    // 30720, angle code 127, colour 0x1234, ambient 128, diffuse 200.
    TestTerrainStripped s;
    s.dims[0] = s.dims[1] = 64;
    const std::vector<uint8_t> stripped = s.Bytes();
    const uint8_t packed[9] = {0x8a, 0x60, 0x01, 0x01, 0x7f, 0x34, 0x12, 0x80, 0xc8};
    // The first 8 bytes are the header and byte 8 is the parameter tag, so the packed parameters
    // start at 9.
    ASSERT_EQ(0, memcmp(packed, &stripped[9], 9));
    float rect[4];
    DataRect(s.dims, rect);
    std::vector<uint8_t> b;
    ASSERT_TRUE(DataBloat(stripped, rect, &b));
    ASSERT_GE(b.size(), 39u);
    EXPECT_EQ(0, memcmp(&stripped[0], &b[0], 8));
    EXPECT_EQ(0, b[8]);
    // A sub-chunk is a tag byte, a 4-byte size and its payload. 26 bytes of payload from offset 13
    // end at 39, the minimum size asserted above.
    EXPECT_EQ(26u, (unsigned)(b[9] | b[10] << 8));
    const size_t p = 13;
    EXPECT_EQ(64u, (unsigned)(b[p] | b[p + 1] << 8));
    EXPECT_EQ(64u, (unsigned)(b[p + 4] | b[p + 5] << 8));
    EXPECT_EQ(30720.0f, DataF32At(b, p + 8));
    // The angle code is a fraction of 254 of a quarter turn: 127 / 254 x pi / 2 = pi / 4.
    EXPECT_EQ(0.78539819f, DataF32At(b, p + 12));
    EXPECT_EQ(0x1234u, (unsigned)(b[p + 16] | b[p + 17] << 8));
    // Intensity codes map 0 to 255 onto 0 to 2: 128 x 2 / 255 = 1.0039 and 200 x 2 / 255 = 1.5686.
    EXPECT_EQ(1.0039216f, DataF32At(b, p + 18));
    EXPECT_EQ(1.5686275f, DataF32At(b, p + 22));

    ITerrain* t = DataImport(b, rect);
    ASSERT_TRUE(t);
    EXPECT_EQ(64u, t->dims[0]);
    // The grid counts chunks of 32 tiles, so 64 tiles make 2.
    EXPECT_EQ(2u, t->gridDims[1]);
    EXPECT_EQ(0.78539819f, t->texMgr.lightAngle);
    EXPECT_EQ(1.0039216f, t->texMgr.ambientIntensity);
    EXPECT_EQ(1.5686275f, t->texMgr.diffuseIntensity);
    // The 16-bit colour is repeated in both halves of the 32-bit value.
    EXPECT_EQ(0x12341234u, t->texMgr.shadowColor);
    EXPECT_EQ(rect[0], t->mapRect[0]);
    EXPECT_EQ(rect[3], t->mapRect[3]);
    TerrainDestroy(t);
}

TEST(MapTerrainData, AngleAndIntensityCodes) {
    // The ends of the code ranges. Angle 254 is exactly pi / 2, the largest the import takes; 255
    // lies above it, so the bloat succeeds and the import refuses its output. An intensity code of
    // 0 gives 0.01, not 0.
    struct {
        uint8_t angle, ambient, diffuse;
        bool imports;
        float wantAngle, wantAmbient, wantDiffuse;
    } cases[] = {
        {254, 255, 255, true, 1.5707964f, 2.0f, 2.0f},
        {255, 10, 10, false, 0, 0, 0},
        {0, 0, 0, true, 0.0f, 0.01f, 0.01f},
    };
    for (auto& k : cases) {
        TestTerrainStripped s;
        s.angleCode = k.angle;
        s.ambientCode = k.ambient;
        s.diffuseCode = k.diffuse;
        float rect[4];
        DataRect(s.dims, rect);
        std::vector<uint8_t> b;
        ASSERT_TRUE(DataBloat(s.Bytes(), rect, &b));
        ITerrain* t = DataImport(b, rect);
        EXPECT_EQ(k.imports, t != nullptr) << (int)k.angle;
        if (!t)
            continue;
        EXPECT_EQ(k.wantAngle, t->texMgr.lightAngle);
        EXPECT_EQ(k.wantAmbient, t->texMgr.ambientIntensity);
        EXPECT_EQ(k.wantDiffuse, t->texMgr.diffuseIntensity);
        TerrainDestroy(t);
    }
}

TEST(MapTerrainData, RoundTrip) {
    // Two by three chunks: with unequal sides a swap of rows and columns cannot cancel out, and
    // several chunks test the change from chunk order to row order.
    TestTerrainStripped s;
    s.dims[0] = 64;
    s.dims[1] = 96;
    const size_t n = 64 * 96;
    s.heights = DataGround(s.dims);
    s.tileTypes = {7, 8, 9};
    s.tileAttributes = {0x05, 0x06, 0x7F};
    for (size_t i = 0; i < n; ++i)
        s.tiles.push_back((uint8_t)(i * 5 / 7 % 3));
    // A quarter byte per tile, so 256 bytes per chunk.
    for (size_t i = 0; i < n / 4; ++i)
        s.variations.push_back((uint8_t)(i * 37));
    // One entry per chunk. Chunks 1 and 4 have data of different lengths and the others none, so
    // an import that loses its place between entries fails the checks below.
    s.shadowData.resize(6);
    s.shadowData[1] = {255, 18};
    s.shadowData[4] = {0, 255, 18, 1, 2, 3};
    s.shiny = true;
    float rect[4];
    DataRect(s.dims, rect);
    std::vector<uint8_t> b;
    ASSERT_TRUE(DataBloat(s.Bytes(), rect, &b));
    ITerrain* t = DataImport(b, rect);
    ASSERT_TRUE(t);

    uint32_t dims[2];
    TArray<float> alt;
    TerrainCopyAltitudes(t, dims, &alt);
    ASSERT_EQ(n, alt.Count());
    // The heights were given row by row and must come back in that order, although the stream
    // holds them chunk by chunk.
    for (size_t i = 0; i < n; ++i)
        ASSERT_EQ((float)s.heights[i], alt[(unsigned)i]) << i;
    // The extra column and row repeat the last ones.
    TerrainMap* map = &t->mapMgr;
    EXPECT_EQ(*TerrainHeightAt(&map->heights, 63, 5), *TerrainHeightAt(&map->heights, 64, 5));
    EXPECT_EQ(*TerrainHeightAt(&map->heights, 17, 95), *TerrainHeightAt(&map->heights, 17, 96));
    EXPECT_EQ(*TerrainHeightAt(&map->heights, 63, 95), *TerrainHeightAt(&map->heights, 64, 96));

    // Tiles were given chunk by chunk.
    const std::vector<uint8_t> tilesRowMajor = [&] {
        std::vector<uint8_t> v(n);
        size_t i = 0;
        for (uint32_t cy = 0; cy < 3; ++cy)
            for (uint32_t cx = 0; cx < 2; ++cx)
                for (uint32_t y = 0; y < 32; ++y)
                    for (uint32_t x = 0; x < 32; ++x)
                        v[(cy * 32 + y) * 64 + cx * 32 + x] = s.tiles[i++];
        return v;
    }();
    const uint32_t attributes[3] = {5, 6, 0x7F};
    // Steps of 7 and 3 do not divide the chunk size of 32, so the samples fall on varying places
    // within the chunks.
    for (uint32_t y = 0; y < 96; y += 7)
        for (uint32_t x = 0; x < 64; x += 3) {
            const uint32_t c[2] = {x, y};
            // The lookup returns the attribute of the tile's type, not the type id: a tile of
            // index 2 gives 0x7F, not 9.
            EXPECT_EQ(attributes[tilesRowMajor[y * 64 + x]], TerrainGetTileAt(t, c)) << x << "," << y;
        }
    EXPECT_EQ(3u, map->tileTypes.Count());
    EXPECT_EQ(9, map->tileTypes[2]);
    // Variations: 8 bytes per chunk row in the file, pitch 16 in memory.
    ASSERT_EQ(n / 4, map->tileVariations.Count());
    // Two chunks of 8 bytes lie side by side in a memory row of 16. File byte 2 x 256 + 3 x 8 + 5
    // = 541 is in chunk 2, the first of the second chunk row, and so goes to row 32 + 3 = 35.
    EXPECT_EQ(s.variations[8], map->tileVariations[16 * 1]);                       // chunk 0, row 1
    EXPECT_EQ(s.variations[256], map->tileVariations[8]);                          // chunk 1, row 0
    EXPECT_EQ(s.variations[2 * 256 + 3 * 8 + 5], map->tileVariations[16 * 35 + 5]);  // chunk (0, 1), row 3
    // Shadows: counts, bytes and blocks per chunk.
    EXPECT_EQ(0u, map->shadows[0].bytes);
    ASSERT_EQ(2u, map->shadows[1].bytes);
    EXPECT_EQ(18, map->shadows[1].data[1]);
    ASSERT_EQ(6u, map->shadows[4].bytes);
    EXPECT_EQ(3, map->shadows[4].data[5]);
    EXPECT_EQ(4, map->shadows[4].darkTiles[127]);
    // Shiny values from the optional sub-chunk (normal scale, height,
    // scale, strength).
    EXPECT_EQ(0.5f, t->texMgr.shinyStrength);
    EXPECT_EQ(4.0f, t->texMgr.shinyScale);
    EXPECT_EQ(2.0f, t->texMgr.shinyNormalScale);
    EXPECT_EQ(3.0f, t->texMgr.shinyHeight);
    TerrainDestroy(t);
}

TEST(MapTerrainData, AttributesLoseBit7) {
    // The data goes straight to the import, without the bloat stage, so that an attribute with bit
    // 7 set is sure to reach it.
    TestTerrainBloated d;
    d.tileTypes = {1, 2};
    d.tileAttributes = {0x85, 0x05};
    d.tiles.assign(1024, 0);
    // Index 33 is tile (1, 1) of the single chunk. Type 0 has 0x85, which loses 0x80 and becomes
    // 5, so both tiles must report the same value.
    d.tiles[33] = 1;
    float rect[4];
    DataRect(d.dims, rect);
    ITerrain* t = DataImport(d.Bytes(), rect);
    ASSERT_TRUE(t);
    const uint32_t c0[2] = {0, 0}, c1[2] = {1, 1};
    EXPECT_EQ(5u, TerrainGetTileAt(t, c0));
    EXPECT_EQ(5u, TerrainGetTileAt(t, c1));
    uint32_t count = 0;
    EXPECT_EQ(5u, TerrainGetTileIds(t, &count)[0]);
    EXPECT_EQ(2u, count);
    TerrainDestroy(t);
}

TEST(MapTerrainData, IntensityOfTheBloat) {
    // Level ground with the sun at code 127 (pi / 4): round(255 (1 -
    // (1 - 0.7071)^4)) = 253 everywhere; a slope facing the sun lighter
    // than one facing away.
    TestTerrainStripped s;
    s.dims[0] = 32;
    s.heights.assign(1024, 0);
    // Columns 0 to 15 stay level. From column 16 on the ground rises 64 per tile in the upper half
    // (y < 16) and falls 64 per tile in the lower one.
    for (uint32_t y = 0; y < 32; ++y)
        for (uint32_t x = 16; x < 32; ++x)
            s.heights[y * 32 + x] = 16 * (int)(x - 16) * (y < 16 ? 4 : -4);
    float rect[4];
    DataRect(s.dims, rect);
    std::vector<uint8_t> b;
    ASSERT_TRUE(DataBloat(s.Bytes(), rect, &b));
    ITerrain* t = DataImport(b, rect);
    ASSERT_TRUE(t);
    auto at = [&](uint32_t x, uint32_t y) {
        return *static_cast<uint8_t*>(TerrainBlockGridAt(&t->mapMgr.intensity, x, y));
    };
    EXPECT_EQ(253, at(3, 3));
    EXPECT_EQ(253, at(10, 30));
    // The two points lie on the opposite slopes, and the check asks for a difference, not for
    // exact values.
    EXPECT_NE(at(24, 8), at(24, 24));
    // Column 32 is the extra one, which repeats column 31 as it does for the heights.
    EXPECT_EQ(at(31, 31), at(32, 31));
    TerrainDestroy(t);
}

TEST(MapTerrainData, BloatWritesEmptyLists) {
    // A count-0 list is written as n = 0: both list sub-chunks reach the
    // import (which then refuses the tiles that name no type).
    TestTerrainStripped s;
    s.tileTypes = {};
    s.tileAttributes = {};
    float rect[4];
    DataRect(s.dims, rect);
    std::vector<uint8_t> b;
    ASSERT_TRUE(DataBloat(s.Bytes(), rect, &b));
    // Two whole sub-chunks in a row: tag 4 or 5, the size 1 in 4 bytes, and the count byte 0.
    const uint8_t lists[12] = {4, 1, 0, 0, 0, 0, 5, 1, 0, 0, 0, 0};
    EXPECT_NE(b.end(), std::search(b.begin(), b.end(), lists, lists + 12));
    // A refused import has to free what it had built so far; an unchanged live count shows that no
    // terrain is left.
    const unsigned before = TerrainLiveCount();
    EXPECT_EQ(nullptr, DataImport(b, rect));
    EXPECT_EQ(before, TerrainLiveCount());
}

TEST(MapTerrainData, ImportRefusals) {
    struct Case {
        const char* what;
        TestTerrainBloated data;
        // The size the rectangle is made for, kept apart from the dims in the data so that a case
        // can make them disagree.
        uint32_t rectDims[2];
        bool ok;
    };
    std::vector<Case> cases;
    // Starts from the encoder's default data and applies one edit, so that a refusal has one
    // cause. The edit is a plain function pointer, so the lambdas passed here cannot capture.
    auto add = [&](const char* what, bool ok, void (*edit)(TestTerrainBloated*), uint32_t rx = 32, uint32_t ry = 32) {
        Case c{what, TestTerrainBloated(), {rx, ry}, ok};
        edit(&c.data);
        cases.push_back(c);
    };
    add("plain", true, [](TestTerrainBloated*) {});
    add("no second tag 3", true, [](TestTerrainBloated* d) { d->shiny = false; });
    add("angle pi / 2", true, [](TestTerrainBloated* d) { d->angle = 1.5707964f; });
    // One float step above the accepted limit in the case before.
    add("angle above", false, [](TestTerrainBloated* d) { d->angle = 1.5707965f; });
    add("negative view", false, [](TestTerrainBloated* d) { d->viewDistance = -1; });
    // NaN compares false with both limits, so a range test that looks for values outside the range
    // would let it through.
    add("NaN angle", false, [](TestTerrainBloated* d) { d->angle = NAN; });
    add("no end tag", false, [](TestTerrainBloated* d) { d->end = false; });
    add("rectangle of 64 tiles", false, [](TestTerrainBloated*) {}, 64, 32);
    // In the dims cases the rectangle follows the dims, so that the dims themselves are refused
    // and not a mismatch with the rectangle.
    add("dims 32 x 33", false, [](TestTerrainBloated* d) { d->dims[1] = 33; }, 32, 33);
    add("dims 4096", false, [](TestTerrainBloated* d) { d->dims[0] = 4096; }, 4096, 32);
    add("dims 0", false, [](TestTerrainBloated* d) { d->dims[0] = 0; }, 0, 32);
    add("tile id past the types", false, [](TestTerrainBloated* d) { d->tiles.assign(1024, 0); d->tiles[700] = 1; });
    add("fewer attributes than types", false, [](TestTerrainBloated* d) { d->tileTypes = {1, 2}; d->tiles.assign(1024, 0); });
    add("shadow count past the sub-chunk", false,
        [](TestTerrainBloated* d) { d->shadowData = {std::vector<uint8_t>(3, 1)}; });
    for (auto& k : cases) {
        std::vector<uint8_t> bytes = k.data.Bytes();
        if (!strcmp(k.what, "shadow count past the sub-chunk")) {
            // n = 3 made 4099 in place: the count reaches past the data.
            const uint8_t find[6] = {7, 4 + 3 + 128, 0, 0, 0, 3};
            auto it = std::search(bytes.begin(), bytes.end(), find, find + 6);
            ASSERT_NE(bytes.end(), it);
            // The second byte of the little-endian count: 0x1003 is 4099.
            it[6] = 0x10;
        }
        float rect[4];
        DataRect(k.rectDims, rect);
        const unsigned before = TerrainLiveCount();
        ITerrain* t = DataImport(bytes, rect);
        EXPECT_EQ(k.ok, t != nullptr) << k.what;
        if (t)
            TerrainDestroy(t);
        EXPECT_EQ(before, TerrainLiveCount()) << k.what;
    }
}

TEST(MapTerrainData, BloatRefusals) {
    TestTerrainStripped s;
    float rect[4];
    DataRect(s.dims, rect);
    const std::vector<uint8_t> good = s.Bytes();
    std::vector<uint8_t> b;
    // The unedited data must pass first, or the refusals below would prove nothing.
    ASSERT_TRUE(DataBloat(good, rect, &b));
    struct {
        const char* what;
        size_t at;
        uint8_t value;
    } edits[] = {
        {"version", 4, 16},
        {"parameter tag", 8, 1},
        {"bits 6-7", 9, 0x4A},
        {"tile size", 10, 95},
        {"dims", 12, 1},
        {"heights tag", 18, 0},
    };
    for (auto& e : edits) {
        // A fresh copy for each edit, so that edits do not add up and hide one another.
        std::vector<uint8_t> bad = good;
        bad[e.at] = e.value;
        EXPECT_FALSE(DataBloat(bad, rect, &b)) << e.what;
    }
    // A rectangle the dims do not cover, a short height stream, no end tag.
    float wide[4] = {rect[0], rect[1], rect[2] + 96, rect[3]};
    EXPECT_FALSE(DataBloat(good, wide, &b));
    // 40 bytes end 21 bytes after the heights tag, within the height stream.
    EXPECT_FALSE(DataBloat(std::vector<uint8_t>(good.begin(), good.begin() + 40), rect, &b));
    // The end tag is the last byte, so this drops nothing else.
    EXPECT_FALSE(DataBloat(std::vector<uint8_t>(good.begin(), good.end() - 1), rect, &b));
}

TEST(MapTerrainData, DamagedData) {
    TestTerrainStripped s;
    s.heights = DataGround(s.dims);
    s.shadowData = {{255, 18, 0, 1}};
    s.shiny = true;
    float rect[4];
    DataRect(s.dims, rect);
    const std::vector<uint8_t> stripped = s.Bytes();
    // Damaged input may pass or fail, so neither result is checked here. The import runs on
    // whatever the bloat accepts, and a terrain it returns is destroyed at once.
    EXPECT_TRUE(ImgFuzzCases(stripped, 5, 300, [&](const uint8_t* data, unsigned size) {
        MapBloatState state = {};
        state.params.rect.x0 = rect[0];
        state.params.rect.y0 = rect[1];
        state.params.rect.x1 = rect[2];
        state.params.rect.y1 = rect[3];
        MsProgress progress;
        MsProgressInit(&progress, nullptr, nullptr);
        TArray<uint8_t> dst;
        if (TerrainBloatData(&state, size, data, &progress, &dst) && dst.Count()) {
            ITerrain* t = TerrainDataImport(rect, 0, dst.Count(), dst.Ptr(), kDataNoDeps, &progress);
            if (t)
                TerrainDestroy(t);
        }
    }));
    std::vector<uint8_t> bloated;
    ASSERT_TRUE(DataBloat(stripped, rect, &bloated));
    // Sized for the whole data once; the loop then places a shorter or longer prefix in it for
    // each import.
    ImgFuzzGuard guard(bloated.size());
    ASSERT_TRUE(guard.Ok());
    const unsigned before = TerrainLiveCount();
    // Tries each length up to 64, where the header and parameters lie, then steps of 37 to keep
    // the loop short. The full size is never reached, so the end tag is missing and each import
    // must refuse.
    for (size_t n = 0; n < bloated.size(); n += n < 64 ? 1 : 37) {
        MsProgress progress;
        MsProgressInit(&progress, nullptr, nullptr);
        ITerrain* t = TerrainDataImport(rect, 0, (uint32_t)n, guard.Place(bloated.data(), n), kDataNoDeps, &progress);
        EXPECT_EQ(nullptr, t) << n;
        if (t)
            TerrainDestroy(t);
    }
    EXPECT_TRUE(ImgFuzzHeapsSound());
    // Covers the loop of cut data: the count was taken before it, and refused imports must leave
    // nothing alive.
    EXPECT_EQ(before, TerrainLiveCount());
}

// The Terrain row's bloat handler bloats and imports its output; output
// that its own import refuses fails the bloat instead of being stored.
TEST(MapTerrainData, TerrainRowBloat) {
    // Code 100 is below the limit of 254 and imports; 255 bloats to an angle above pi / 2, which
    // the import refuses.
    for (uint8_t angle : {100, 255}) {
        TestTerrainStripped s;
        s.angleCode = angle;
        const std::vector<uint8_t> stripped = s.Bytes();
        MapBloatState state = {};
        // Writes four floats from x0 on, so this needs x0, y0, x1 and y1 to follow one another in
        // the struct in that order.
        DataRect(s.dims, &state.params.rect.x0);
        MsProgress progress;
        MsProgressInit(&progress, nullptr, nullptr);
        TArray<uint8_t> dst;
        const wchar_t deps[2] = {0, 0};
        // Row 2 of the table is the Terrain row; a change in the order of the rows has to be
        // followed here.
        const int ok = s_chunkInfo[2].bloat(MAP_STAGE_BLOAT, MAP_TYPE_CLIENT, (unsigned)stripped.size(),
                                            stripped.data(), deps, &state, &progress, &dst);
        EXPECT_EQ(angle != 255 ? 1 : 0, ok) << (int)angle;
        // On success the handler leaves the imported terrain in the state, and the test then has
        // to destroy it. After a refusal the pointer must still be null.
        EXPECT_EQ(angle != 255, state.terrain != nullptr);
        if (state.terrain)
            TerrainDestroy(state.terrain);
    }
}
