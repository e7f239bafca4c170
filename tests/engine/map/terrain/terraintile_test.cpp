// Terrain texture tiles and tile files: a plain 256 x 256 DXT3 file of the
// archive rewritten once into its working form (the "zttx" image, the
// type-7 container with the sixteen corner pieces and the colour, the
// trailer {N, 0, tag}) and read back without a rewrite; pieces made of the
// texture's quadrants and their turned copies; blocks turned exactly;
// files that are not tiles, damaged working forms and files that cannot be
// rewritten giving the solid tile with its message; the tile lists (the
// solid list, names twice, names reused, too many names, the atlas slots).
#include <gtest/gtest.h>

#include <string.h>
#include <windows.h>

#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/services/riff.h"
#include "engine/gr/grimage.h"
#include "engine/map/mapdata.h"
#include "engine/map/terrain/terrainint.h"
#include "tests/support/testfuzz.h"
#include "tests/support/testloginsrv.h"
#include "tests/support/testmdlwriter.h"
#include "tests/support/testsupport.h"
#include "tests/support/testterrainwriter.h"

namespace {

// Opaque blocks whose colours follow the block's place, so that every
// quadrant of every level differs.
std::vector<uint8_t> TileFixture(unsigned side = 256, bool dxt1 = false) {
    return TestTerrainTileDds(side, side, [dxt1](unsigned bx, unsigned by, uint8_t* b) {
        uint8_t* c = b;
        if (!dxt1) {
            memset(b, 0xFF, 8);
            c = b + 8;
        }
        const uint16_t c0 = (uint16_t)((bx & 31) << 11 | (by & 63) << 5 | ((bx + by) & 31));
        const uint16_t c1 = (uint16_t)(0xFFFF - c0);
        c[0] = (uint8_t)c0;
        c[1] = (uint8_t)(c0 >> 8);
        c[2] = (uint8_t)c1;
        c[3] = (uint8_t)(c1 >> 8);
        c[4] = 0xE4;
        c[5] = 0x1B;
        c[6] = 0x00;
        c[7] = 0xFF;
    }, dxt1);
}

std::vector<uint8_t> TileBloated(const std::vector<uint8_t>& plain) {
    TArray<uint8_t> out;
    if (!TerrainTextureBloat(plain.data(), (unsigned)plain.size(), &out))
        return {};
    return std::vector<uint8_t>(out.Ptr(), out.Ptr() + out.Count());
}

uint32_t TileU32(const std::vector<uint8_t>& f, size_t at) {
    return (uint32_t)f[at] | (uint32_t)f[at + 1] << 8 | (uint32_t)f[at + 2] << 16 | (uint32_t)f[at + 3] << 24;
}

std::wstring TilePath(unsigned id) {
    wchar_t path[4];
    ArchiveFileIdToPath(id, path);
    return path;
}

std::vector<uint8_t> TileReadArchive(unsigned id) {
    HFile f = FileOpen(TilePath(id).c_str(), FILE_OPEN_READ, nullptr);
    if (!f)
        return {};
    unsigned bytes = 0;
    const uint8_t* data = static_cast<const uint8_t*>(FileReadLock(f, &bytes));
    std::vector<uint8_t> out(data, data + bytes);
    if (data)
        FileReadRelease(f, data);
    HandleClose(f);
    return out;
}

unsigned TileCount(TestLogLines& log, const wchar_t* text) {
    log.Saw(L"");
    unsigned n = 0;
    for (const std::wstring& line : log.lines)
        n += line.find(text) != std::wstring::npos;
    return n;
}

struct TileTerrain {
    ITerrain* t;
    TileTerrain() {
        const float rect[4] = {0, 0, 3072, 3072};
        t = TerrainCreate(rect, 0);
    }
    ~TileTerrain() { TerrainDestroy(t); }
};

const uint8_t* TileBlock(void* const* image, unsigned level, unsigned blocksPerRow, unsigned bx, unsigned by) {
    return static_cast<const uint8_t*>(image[level]) + 16 * (by * blocksPerRow + bx);
}

}  // namespace

TEST(MapTerrainTile, BlocksTurnExactly) {
    const uint8_t in[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xba, 0xdc, 0xfe,
                            0x00, 0xf8, 0x1f, 0x00, 0xe4, 0x1b, 0x00, 0xff};
    const uint8_t want[16] = {0xef, 0xcd, 0xab, 0x89, 0x67, 0x45, 0x23, 0x01,
                              0x00, 0xf8, 0x1f, 0x00, 0xff, 0x00, 0xe4, 0x1b};
    uint8_t out[16];
    TerrainTileRotateBlock(in, out);
    EXPECT_EQ(0, memcmp(want, out, 16));
}

// The working form's parts: pieces 12, 2, 5, 8 are the quadrants of level
// 2; piece 0 is quadrant 0 turned block by block; piece 15 (R2 under an
// opaque O2) is O2.  Its colour is chunk 2.
TEST(MapTerrainTile, BloatMakesThePiecesAndTheColour) {
    AssertCapture asserts;
    const std::vector<uint8_t> bloated = TileBloated(TileFixture());
    ASSERT_FALSE(bloated.empty());
    const size_t size = bloated.size();
    EXPECT_EQ(0x5A545458u, TileU32(bloated, size - 4));     // 58 54 54 5A
    EXPECT_EQ(0u, TileU32(bloated, size - 8));
    const uint32_t n = TileU32(bloated, size - 12);
    ASSERT_LT(n, size - 12);
    EXPECT_EQ(7u, RiffGetType((unsigned)(size - 12 - n), bloated.data() + n));
    EXPECT_TRUE(TerrainTextureIsBloated(bloated.data(), (unsigned)size));

    TerrainTile tile;
    ASSERT_TRUE(TerrainTileLoadData(&tile, bloated.data(), (unsigned)size));
    ASSERT_NE(nullptr, tile.hiImage);
    ASSERT_NE(nullptr, tile.loImage);
    // Level 2 of the high-detail image: 16 x 16 blocks, quadrants of 8 x 8.
    auto o = [&](unsigned q, unsigned bx, unsigned by) {
        return TileBlock(tile.hiImage, 2, 16, 8 * (q % 2) + bx, 8 * (q / 2) + by);
    };
    auto piece = [&](unsigned p, unsigned bx, unsigned by) {
        return static_cast<const uint8_t*>(tile.loImage[0]) + 16 * (64 * p + 8 * by + bx);
    };
    const unsigned plain[4] = {12, 2, 5, 8};
    for (unsigned by = 0; by < 8; ++by)
        for (unsigned bx = 0; bx < 8; ++bx) {
            for (unsigned q = 0; q < 4; ++q)
                ASSERT_EQ(0, memcmp(o(q, bx, by), piece(plain[q], bx, by), 16)) << q << " " << bx << "," << by;
            uint8_t turned[16];
            TerrainTileRotateBlock(o(0, 7 - bx, 7 - by), turned);
            ASSERT_EQ(0, memcmp(turned, piece(0, bx, by), 16)) << bx << "," << by;
            ASSERT_EQ(0, memcmp(o(2, bx, by), piece(15, bx, by), 16)) << bx << "," << by;
        }
    // Level 3: one block per piece, piece 12's the first block of O0 at level 5.
    EXPECT_EQ(0, memcmp(TileBlock(tile.hiImage, 5, 2, 0, 0), static_cast<const uint8_t*>(tile.loImage[3]) + 16 * 12,
                        16));

    // The colour: the 1 x 1 level's first texel (one colour here: the
    // level's own colour0 when its index is 0).
    const uint8_t* last = TileBlock(tile.hiImage, 8, 1, 0, 0) + 8;
    if ((last[4] & 3) == 0) {
        EXPECT_EQ((uint16_t)(last[0] | last[1] << 8), tile.color);
    }
    EXPECT_EQ(0u, asserts.count());
}

// A uniform red tile: colour0 pure red, index 0 at texel 0, colour 0xF800.
TEST(MapTerrainTile, ColourOfTheSmallestLevel) {
    const std::vector<uint8_t> red = TestTerrainTileDds(256, 256, [](unsigned, unsigned, uint8_t* b) {
        memset(b, 0xFF, 8);
        const uint8_t c[8] = {0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
        memcpy(b + 8, c, 8);
    });
    const std::vector<uint8_t> bloated = TileBloated(red);
    ASSERT_FALSE(bloated.empty());
    TerrainTile tile;
    ASSERT_TRUE(TerrainTileLoadData(&tile, bloated.data(), (unsigned)bloated.size()));
    EXPECT_EQ(0xF800, tile.color);
}

namespace {

struct MapTerrainTileFiles : public ::testing::Test {
    TestDefaultArchive m_archive;
};

}  // namespace

// First use rewrites the archive file in place; the next load reads it.
TEST_F(MapTerrainTileFiles, RewrittenOnceOnTheArchive) {
    ASSERT_TRUE(m_archive.available());
    AssertCapture asserts;
    TestLogLines log;
    const unsigned id = 0x7411;
    const std::vector<uint8_t> plain = TileFixture();
    ASSERT_TRUE(TestMdlPutArchive(id, 0, plain));
    const std::wstring path = TilePath(id);
    const wchar_t* names[1] = {path.c_str()};
    uint16_t colour = 0;
    {
        TileTerrain h;
        TerrainSetTileTextures(h.t, 1, names);
        uint32_t count = 0;
        const uint16_t* colours = TerrainGetTileColors(h.t, &count);
        ASSERT_EQ(1u, count);
        colour = colours[0];
        EXPECT_NE(0xFFFF, colour);
    }
    EXPECT_EQ(1u, TileCount(log, L"Bloating terrain texture: '0x007411'"));
    const std::vector<uint8_t> rewritten = TileReadArchive(id);
    ASSERT_GT(rewritten.size(), 12u);
    const uint8_t tail[4] = {0x58, 0x54, 0x54, 0x5A};
    EXPECT_EQ(0, memcmp(tail, rewritten.data() + rewritten.size() - 4, 4));
    EXPECT_EQ(TileBloated(plain), rewritten);
    {
        TileTerrain h;
        TerrainSetTileTextures(h.t, 1, names);
        uint32_t count = 0;
        EXPECT_EQ(colour, TerrainGetTileColors(h.t, &count)[0]);
    }
    EXPECT_EQ(1u, TileCount(log, L"Bloating terrain texture"));
    EXPECT_EQ(rewritten, TileReadArchive(id));
    EXPECT_EQ(0u, TileCount(log, L"failed to load"));
    EXPECT_EQ(0u, asserts.count());
}

// Files that are not tiles and damaged working forms: the solid tile and
// its message, never an assertion.
TEST_F(MapTerrainTileFiles, BadFilesGiveTheSolidTile) {
    ASSERT_TRUE(m_archive.available());
    AssertCapture asserts;
    const std::vector<uint8_t> bloated = TileBloated(TileFixture());
    ASSERT_FALSE(bloated.empty());
    const size_t size = bloated.size();
    const uint32_t n = TileU32(bloated, size - 12);
    auto withN = [&](uint32_t value) {
        std::vector<uint8_t> f = bloated;
        for (unsigned i = 0; i < 4; ++i)
            f[size - 12 + i] = (uint8_t)(value >> (8 * i));
        return f;
    };
    // The container without its last byte (chunk 2 cut).
    std::vector<uint8_t> cut(bloated.begin(), bloated.end() - 13);
    const uint8_t trailer[12] = {(uint8_t)n, (uint8_t)(n >> 8), (uint8_t)(n >> 16), (uint8_t)(n >> 24), 0, 0, 0, 0,
                                 0x58, 0x54, 0x54, 0x5A};
    cut.insert(cut.end(), trailer, trailer + 12);
    // A working form around a 128 x 128 image: its leading image is not
    // 256 x 256.
    std::vector<uint8_t> small = bloated;
    {
        const std::vector<uint8_t> plain128 = TileFixture(128);
        void** bits = nullptr;
        unsigned format = 0, levels = 0;
        Coord2u dims{0, 0};
        ASSERT_TRUE(GrImageDecode((unsigned)plain128.size(), plain128.data(), &bits, nullptr, &format, &dims, &levels));
        GrImageBuildMips(bits, nullptr, format, dims, 1, 0, 0.0f);
        TArray<uint8_t> head;
        ASSERT_GT(GrImageSaveMemory(&head, "t.zttx", bits, nullptr, format, dims, 8), 0);
        GrImageFree(bits);
        small.assign(head.Ptr(), head.Ptr() + head.Count());
        small.insert(small.end(), bloated.begin() + n, bloated.end() - 12);
        const uint32_t m = head.Count();
        const uint8_t t2[12] = {(uint8_t)m, (uint8_t)(m >> 8), (uint8_t)(m >> 16), (uint8_t)(m >> 24), 0, 0, 0, 0,
                                0x58, 0x54, 0x54, 0x5A};
        small.insert(small.end(), t2, t2 + 12);
    }
    // Chunk 1 not a 128 x 128 image: the container of the 128 x 128 tile's
    // own working form is fine, so swap in a container whose chunk 1 holds
    // the plain 256 x 256 file.
    std::vector<uint8_t> wrongLow(bloated.begin(), bloated.begin() + n);
    {
        HRiff riff = RiffCreate(7);
        const std::vector<uint8_t> plain = TileFixture();
        TArray<uint8_t>* c1 = RiffChunkWriteBegin(riff, 1);
        c1->Append(plain.data(), (unsigned)plain.size());
        RiffChunkWriteEnd(riff, 1);
        TArray<uint8_t>* c2 = RiffChunkWriteBegin(riff, 2);
        const uint8_t colour[2] = {1, 2};
        c2->Append(colour, 2);
        RiffChunkWriteEnd(riff, 2);
        TArray<uint8_t> bytes;
        RiffWrite(riff, &bytes);
        HandleClose(riff);
        wrongLow.insert(wrongLow.end(), bytes.Ptr(), bytes.Ptr() + bytes.Count());
        wrongLow.insert(wrongLow.end(), bloated.end() - 12, bloated.end());
    }
    const struct {
        const char* what;
        std::vector<uint8_t> file;
    } cases[] = {
        {"512 x 512", TileFixture(512)},
        {"DXT1", TileFixture(256, true)},
        {"not an image", {1, 2, 3, 4, 5}},
        {"N beyond the trailer", withN((uint32_t)size - 11)},
        {"N far beyond", withN(0xFFFFFFF0u)},
        {"container does not fit", withN(n + 3)},
        {"chunk 2 cut", cut},
        {"leading image 128 x 128", small},
        {"chunk 1 not 128 x 128", wrongLow},
    };
    unsigned id = 0x7420;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        ++id;
        ASSERT_TRUE(TestMdlPutArchive(id, 0, k.file));
        TestLogLines log;
        const std::wstring path = TilePath(id);
        const wchar_t* names[1] = {path.c_str()};
        TileTerrain h;
        TerrainSetTileTextures(h.t, 1, names);
        EXPECT_EQ(0xFFFF, h.t->texMgr.tileList[0]->color);
        wchar_t message[128];
        swprintf(message, 128, L"Terrain texture '%#08x' failed to load.Solid texture substituted.", id);
        EXPECT_EQ(1u, TileCount(log, message));
        EXPECT_LE(TileCount(log, L"Bloating terrain texture"), 1u);
    }
    EXPECT_EQ(0u, asserts.count());
}

// A file that cannot be rewritten is read once and given up: the solid
// tile, the file unchanged.
TEST(MapTerrainTile, ReadOnlyFileIsNotRewritten) {
    AssertCapture asserts;
    TempDir dir;
    const std::wstring path = dir.file(L"tile.dds");
    const std::vector<uint8_t> plain = TileFixture();
    ASSERT_TRUE(TestMdlPutDisk(path, plain));
    // Held open for reading without write sharing: it opens for reading
    // only.
    HANDLE hold = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, hold);
    TestLogLines log;
    {
        TileTerrain h;
        const wchar_t* names[1] = {path.c_str()};
        TerrainSetTileTextures(h.t, 1, names);
        EXPECT_EQ(0xFFFF, h.t->texMgr.tileList[0]->color);
    }
    EXPECT_EQ(1u, TileCount(log, L"failed to load.Solid texture substituted."));
    HFile f = FileOpen(path.c_str(), FILE_OPEN_READ, nullptr);
    ASSERT_NE(nullptr, f);
    unsigned bytes = 0;
    const void* data = FileReadLock(f, &bytes);
    EXPECT_EQ(plain.size(), bytes);
    FileReadRelease(f, data);
    HandleClose(f);
    CloseHandle(hold);
    EXPECT_EQ(0u, asserts.count());
}

// The working form's reader against truncations and bit flips (sampled:
// the file is large), each flush against a no-access page.
TEST(MapTerrainTile, DamagedWorkingFormsAreRefusedByResult) {
    AssertCapture asserts;
    const std::vector<uint8_t> bloated = TileBloated(TileFixture());
    ASSERT_FALSE(bloated.empty());
    ImgFuzzGuard guard(bloated.size());
    ASSERT_TRUE(guard.Ok());
    const uint32_t n = TileU32(bloated, bloated.size() - 12);
    std::vector<size_t> cuts = {0, 1, 11, 12, 13, n, n + 1, n + 9, bloated.size() / 2};
    for (size_t k = 0; k < 40; ++k)
        cuts.push_back(bloated.size() - k);
    for (size_t cut : cuts) {
        TerrainTile tile;
        TerrainTileLoadData(&tile, guard.Place(bloated.data(), cut), (unsigned)cut);
    }
    uint32_t seed = 77;
    std::vector<uint8_t> copy = bloated;
    for (unsigned i = 0; i < 150; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // Flips in the container and the trailer, where the reader's own
        // checks are.
        const size_t at = n + (seed >> 8) % (bloated.size() - n);
        copy[at] ^= (uint8_t)(1u << (seed & 7));
        TerrainTile tile;
        TerrainTileLoadData(&tile, guard.Place(copy.data(), copy.size()), (unsigned)copy.size());
        copy[at] = bloated[at];
        ASSERT_TRUE(ImgFuzzHeapsSound());
    }
    EXPECT_EQ(0u, asserts.count());
}

// Tile lists: none gives the solid tile; a name twice is two tiles; a later
// list reuses tiles by name (any case); more than 63 names are refused;
// the atlas has count + 1 slots rounded to a power of two.
TEST(MapTerrainTile, TileLists) {
    AssertCapture asserts;
    TileTerrain h;
    TerrainTexMgr* tex = &h.t->texMgr;
    ASSERT_EQ(1u, tex->tileList.Count());
    EXPECT_EQ(0, wcscmp(L"SolidWhite", tex->tileList[0]->name));
    EXPECT_EQ(0xFFFF, tex->tileList[0]->color);
    EXPECT_EQ(2u, tex->atlas.m_tileDims[0]);
    EXPECT_EQ(1u, tex->atlas.m_tileDims[1]);
    EXPECT_EQ(0.5f, tex->tileList[0]->atlasPos[0]);     // slot 0 is the blank tile

    TestLogLines log;
    const wchar_t* twice[2] = {L"Z:\\no\\such\\tile.dds", L"Z:\\no\\such\\tile.dds"};
    TerrainSetTileTextures(h.t, 2, twice);
    ASSERT_EQ(2u, tex->tileList.Count());
    EXPECT_NE(tex->tileList[0], tex->tileList[1]);
    EXPECT_EQ(2u, TileCount(log, L"Terrain texture 'Z:\\no\\such\\tile.dds' failed to load."));
    TerrainTile* first = tex->tileList[0];
    const wchar_t* again[1] = {L"z:\\NO\\such\\TILE.dds"};
    TerrainSetTileTextures(h.t, 1, again);
    EXPECT_EQ(first, tex->tileList[0]);
    EXPECT_EQ(2u, TileCount(log, L"failed to load"));

    std::vector<std::wstring> names;
    for (unsigned i = 0; i < 64; ++i)
        names.push_back(L"Z:\\no\\such\\t" + std::to_wstring(i) + L".dds");
    std::vector<const wchar_t*> ptrs;
    for (const std::wstring& s : names)
        ptrs.push_back(s.c_str());
    TerrainSetTileTextures(h.t, 64, ptrs.data());
    EXPECT_TRUE(log.Saw(L"Terrain: 64 tile textures named, at most 63 are allowed; none used"));
    EXPECT_EQ(0, wcscmp(L"SolidWhite", tex->tileList[0]->name));
    TerrainSetTileTextures(h.t, 63, ptrs.data());
    EXPECT_EQ(63u, tex->tileList.Count());
    EXPECT_EQ(8u, tex->atlas.m_tileDims[0]);
    EXPECT_EQ(8u, tex->atlas.m_tileDims[1]);
    EXPECT_EQ(0.875f, tex->tileList[62]->atlasPos[0]);
    EXPECT_EQ(0.875f, tex->tileList[62]->atlasPos[1]);
    EXPECT_EQ(0u, asserts.count());
}

// Downloaded tile textures ("zttx" files of the full chain) are expanded
// by the same procedure, the file's bytes first, so that the download's
// check of the expansion holds; files in their working form stay as they
// are; others are refused with nothing written.
TEST(MapTerrainTile, DownloadedTexturesExpandBehindTheirBytes) {
    AssertCapture asserts;
    const std::vector<uint8_t> plain = TileFixture();
    void** bits = nullptr;
    unsigned format = 0, levels = 0;
    Coord2u dims{0, 0};
    ASSERT_TRUE(GrImageDecode((unsigned)plain.size(), plain.data(), &bits, nullptr, &format, &dims, &levels));
    GrImageBuildMips(bits, nullptr, format, dims, 1, 0, 0.0f);
    TArray<uint8_t> zttx;
    ASSERT_GT(GrImageSaveMemory(&zttx, "t.zttx", bits, nullptr, format, dims, 9), 0);
    GrImageFree(bits);
    ASSERT_EQ(0, memcmp(zttx.Ptr(), "ZTTX", 4));

    TArray<uint8_t> dst;
    ASSERT_TRUE(MapBloatTerrainTexture(zttx.Count(), zttx.Ptr(), &dst));
    ASSERT_GT(dst.Count(), zttx.Count() + 12);
    EXPECT_EQ(0, memcmp(dst.Ptr(), zttx.Ptr(), zttx.Count()));
    EXPECT_TRUE(TerrainTextureIsBloated(dst.Ptr(), dst.Count()));
    const std::vector<uint8_t> done(dst.Ptr(), dst.Ptr() + dst.Count());
    EXPECT_EQ(zttx.Count(), TileU32(done, done.size() - 12));

    EXPECT_TRUE(MapBloatTerrainTexture((unsigned)done.size(), done.data(), &dst));
    EXPECT_EQ(0u, dst.Count());
    const uint8_t junk[8] = {'Z', 'T', 'T', 'X', 1, 2, 3, 4};
    EXPECT_FALSE(MapBloatTerrainTexture(8, junk, &dst));
    EXPECT_EQ(0u, dst.Count());
    EXPECT_EQ(0u, asserts.count());
}
