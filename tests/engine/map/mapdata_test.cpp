// Map loader and bloat: a minimal client map loads with flat terrain and
// empty layers; a missing or corrupt chunk is logged by layer, stage and
// kind and leaves nothing; Stripped maps become Bloated with their
// dependency lists rewritten; and no byte of a damaged file reaches an
// assertion.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/services/riff.h"
#include "engine/map/mapdata.h"
#include "engine/map/mappath.h"
#include "engine/map/mapvis.h"
#include "engine/map/props/props.h"
#include "engine/map/terrain/terrainint.h"
#include "tests/engine/gr/grddstest.h"
#include "tests/support/testfuzz.h"
#include "tests/support/testloginsrv.h"
#include "tests/support/testmapwriter.h"
#include "tests/support/testmdlwriter.h"
#include "tests/support/testsupport.h"

namespace {

// The expected log lines below spell this name out in full, so a change here has to be carried
// into each of them.
const wchar_t* const NAME = L"maps\\test.map";

// Wraps the bytes in a fresh progress record without a callback, so a test needs only the file
// image. A non-null result belongs to the caller, who releases it with MapDataUnload; a refused
// file gives null.
Map* Load(const std::vector<uint8_t>& bytes, unsigned type = MAP_TYPE_CLIENT, const wchar_t* name = NAME) {
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    return MapDataLoad(type, name, 0, (unsigned)bytes.size(), bytes.data(), &progress);
}

// Copies out the payload of one chunk so that it can be compared byte for byte. A chunk that is
// absent gives an empty vector, and so does one that is present with no data, so empty() alone
// cannot tell the two apart.
std::vector<uint8_t> Chunk(const std::vector<uint8_t>& file, uint32_t id) {
    uint32_t size = 0;
    long at = TestMdlChunkOffset(file, id, &size);
    if (at < 0)
        return {};
    return std::vector<uint8_t>(file.begin() + at, file.begin() + at + size);
}

TEST(MapLoader, MinimalClientMap) {
    AssertCapture asserts;
    // Three by two map chunks of 3072 units with 32 tiles a side: x runs from -3072 to -3072 + 3 *
    // 3072 = 6144, and the terrain is 3 * 32 = 96 by 2 * 32 = 64 tiles.
    TestMapFile file = TestMapFile::Minimal(MAP_STAGE_BLOAT, NAME, 3, 2);
    Map* map = Load(file.Bytes());
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(-3072.0f, map->params.rect.x0);
    EXPECT_EQ(6144.0f, map->params.rect.x1);
    EXPECT_EQ(0x33333333u, map->params.layerWords[2]);
    ASSERT_NE(nullptr, map->terrain);       // created flat from the parameters
    EXPECT_EQ(96u, map->terrain->dims[0]);
    EXPECT_EQ(64u, map->terrain->dims[1]);
    // The end of the range is exclusive and goes one past dims on both axes, so the walk takes in
    // the extra column and row: 97 * 65 = 6305 heights.
    const uint32_t all[4] = {0, 0, 97, 65};
    TerrainCursor cursor;
    TerrainCursorInit(&cursor, map->terrain, all);
    // Each height falls into exactly one bucket, and other must stay 0. The extra row gives 97
    // heights and the extra column 64 more, the shared corner counted once: 6144 + 161 = 6305.
    unsigned flat = 0, edge = 0, other = 0;
    while (const float* h = TerrainCursorNext(&cursor))
        (*h == TERRAIN_FLAT_HEIGHT ? flat : *h == 0.0f ? edge : other) += 1;
    EXPECT_EQ(96u * 64u, flat);             // the extra column and row hold 0 until data fills them
    EXPECT_EQ(97u + 64u, edge);
    EXPECT_EQ(0u, other);
    ASSERT_NE(nullptr, map->props);         // an empty layer
    EXPECT_EQ(0u, PropsGetCount(map->props));
    EXPECT_EQ(nullptr, map->visData);
    MapDataUnload(map);
    EXPECT_EQ(0u, asserts.count());
}

// Each case damages one thing in an otherwise loadable file, so the logged line can only come from
// that change. A trailing 1 passed to Add makes the chunk a layer's dependency list instead of its
// data. That is why terrain names without terrain data are reported against the data chunk, while
// bad water names are reported against the dependencies.
TEST(MapLoader, BadChunksAreNamedAndNothingRemains) {
    struct Case {
        const char* what;
        std::function<void(TestMapFile&)> change;
        const wchar_t* line;
    } cases[] = {
        {"no header", [](TestMapFile& f) { f.chunks.erase(f.chunks.begin()); },
         L"Map 'maps\\test.map' missing chunk 'Header Bloated Data'"},
        {"header version", [](TestMapFile& f) { f.chunks[0].second = TestMapHeader(2); },
         L"Map 'maps\\test.map' corrupt chunk 'Header Bloated Data'"},
        {"props data", [](TestMapFile& f) { f.Add(MAP_LAYER_PROPS, MAP_STAGE_BLOAT, {1, 2, 3}); },
         L"Map 'maps\\test.map' corrupt chunk 'Props Bloated Data'"},
        {"terrain names only",
         [](TestMapFile& f) { f.Add(MAP_LAYER_TERRAIN, MAP_STAGE_BLOAT, TestMapDeps({L"t.dds"}), 1); },
         L"Map 'maps\\test.map' corrupt chunk 'Terrain Bloated Data'"},
        {"water names", [](TestMapFile& f) { f.Add(MAP_LAYER_WATER, MAP_STAGE_BLOAT, {1, 2, 3, 4, 5, 6}, 1); },
         L"Map 'maps\\test.map' corrupt chunk 'Water Bloated Dependencies'"},
        {"mission data", [](TestMapFile& f) { f.Add(MAP_LAYER_MISSION, MAP_STAGE_BLOAT, {1}); },
         L"Map 'maps\\test.map' corrupt chunk 'Mission Bloated Data'"},
        {"riff type", [](TestMapFile& f) { f.riffType = 2; }, L"Map 'maps\\test.map' is not a valid riff type"},
    };
    // The captures and the file are built anew on each pass, so a line logged by an earlier case
    // cannot satisfy a later one.
    for (Case& k : cases) {
        AssertCapture asserts;
        TestLogLines log;
        TestMapFile file = TestMapFile::Minimal(MAP_STAGE_BLOAT, NAME);
        k.change(file);
        EXPECT_EQ(nullptr, Load(file.Bytes())) << k.what;
        EXPECT_TRUE(log.Saw(k.line)) << k.what;
        EXPECT_EQ(0u, asserts.count()) << k.what;
    }
}

// Unusable visibility data costs the map only its visData: the load still succeeds, unlike the
// damaged layers of the test before. The good stream is loaded first to show that the surrounding
// file is sound and that the stream alone decides the outcome.
TEST(MapLoader, VisDataThatCannotBeUsedLeavesTheMapWithout) {
    AssertCapture asserts;
    TestLogLines log;
    TestMapVisChunk chunk;
    chunk.present = true;
    chunk.stream = {0, 0, 254};                         // 1 + 1 + 254 = 256 cells
    TestMapFile file = TestMapFile::Minimal(MAP_STAGE_BLOAT, NAME, 1, 1, 0, 0);
    file.Add(MAP_LAYER_VISDATA, MAP_STAGE_BLOAT, TestMapVisData(100, 1, 1, {chunk}));
    Map* map = Load(file.Bytes());
    ASSERT_NE(nullptr, map);
    EXPECT_NE(nullptr, map->visData);
    MapDataUnload(map);

    const std::vector<uint8_t> streams[] = {{0, 0, 253}, {0, 0, 255}, {7}};   // 255 cells, 257, short
    for (const auto& stream : streams) {
        chunk.stream = stream;
        // The chunk is replaced in place, since another Add would leave the earlier VisData chunk
        // in the file as well.
        file.chunks.back().second = TestMapVisData(100, 1, 1, {chunk});
        map = Load(file.Bytes());
        ASSERT_NE(nullptr, map);
        EXPECT_EQ(nullptr, map->visData);
        MapDataUnload(map);
    }
    // An offset past the data.
    std::vector<uint8_t> vis = TestMapVisData(100, 1, 1, {chunk});
    vis[16] = 0xF0;
    file.chunks.back().second = vis;
    map = Load(file.Bytes());
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(nullptr, map->visData);
    MapDataUnload(map);
    EXPECT_TRUE(log.Saw(L"Map VisData unusable"));
    EXPECT_EQ(0u, asserts.count());
    MapVisResetCache();
}

// Header, params and visibility data must come through byte for byte under their Bloated ids,
// while the water list is written anew. The chunk indexes used below rely on the order of
// building: Minimal puts the header at 0 and the params at 1, then water lands at 2 and VisData at
// 3.
TEST(MapBloat, StrippedClientMapBecomesBloated) {
    AssertCapture asserts;
    TestMapFile file = TestMapFile::Minimal(MAP_STAGE_STRIP, NAME);
    file.Add(MAP_LAYER_WATER, MAP_STAGE_STRIP, TestMapDeps({L"water.dds", L"a"}, 0x76981124), 1);
    TestMapVisChunk chunk;
    file.Add(MAP_LAYER_VISDATA, MAP_STAGE_STRIP, TestMapVisData(100, 2, 2, {chunk}));
    const std::vector<uint8_t> stored = file.Bytes();
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    TArray<uint8_t> dst;
    // Called with a dependency name, the size of the out buffer in characters and the buffer
    // itself; the pointer it returns is the name that gets stored. The new name is built in the
    // buffer handed in, so it outlives the call: "a" becomes "new\a".
    auto rename = [](const wchar_t* name, unsigned chars, wchar_t* out, void*) -> const wchar_t* {
        swprintf(out, chars, L"new\\%ls", name);
        return out;
    };
    ASSERT_TRUE(MapDataBloat(NAME, (unsigned)stored.size(), stored.data(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT,
                             &progress, &dst, rename, nullptr));
    const std::vector<uint8_t> out(dst.begin(), dst.end());
    // A client map carries riff type 3 and a server map type 1, as the next test checks.
    EXPECT_EQ(3u, RiffGetType((unsigned)out.size(), out.data()));
    EXPECT_EQ(TestMapHeader(), Chunk(out, TestMapChunkId(MAP_LAYER_HEADER, 2)));
    EXPECT_EQ(file.chunks[1].second, Chunk(out, TestMapChunkId(MAP_LAYER_PARAMS, 2)));
    EXPECT_EQ(file.chunks[3].second, Chunk(out, TestMapChunkId(MAP_LAYER_VISDATA, 2)));
    // The stored list was written with an explicit second argument and the expected one uses the
    // default, so equality shows that the list was encoded again and not just copied with new
    // names.
    EXPECT_EQ(TestMapDeps({L"new\\water.dds", L"new\\a"}), Chunk(out, TestMapChunkId(MAP_LAYER_WATER, 2, 1)));
    // In these ids 1 is the Stripped stage and 2 the Bloated one; the old header must not travel
    // along beside the new one.
    EXPECT_TRUE(Chunk(out, TestMapChunkId(MAP_LAYER_HEADER, 1)).empty());
    EXPECT_EQ(0u, asserts.count());
}

// The first half bloats a server map and keeps its result in dst; the second half reuses that dst
// to show that a failed run leaves it as it was.
TEST(MapBloat, ServerMapsSkipPropAndTerrainNamesAndFailuresAreNamed) {
    AssertCapture asserts;
    TestLogLines log;
    TestMapFile file = TestMapFile::Minimal(MAP_STAGE_STRIP, NAME);
    file.riffType = 1;
    file.Add(MAP_LAYER_PROPS, MAP_STAGE_STRIP, TestMapDeps({L"p.mdl"}), 1);
    file.Add(MAP_LAYER_TERRAIN, MAP_STAGE_STRIP, TestMapDeps({L"t.dds"}), 1);
    std::vector<uint8_t> stored = file.Bytes();
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    TArray<uint8_t> dst;
    ASSERT_TRUE(MapDataBloat(NAME, (unsigned)stored.size(), stored.data(), MAP_TYPE_SERVER, MAP_STAGE_BLOAT,
                             &progress, &dst, nullptr, nullptr));
    std::vector<uint8_t> out(dst.begin(), dst.end());
    EXPECT_EQ(1u, RiffGetType((unsigned)out.size(), out.data()));
    EXPECT_TRUE(Chunk(out, TestMapChunkId(MAP_LAYER_PROPS, 2, 1)).empty());
    EXPECT_TRUE(Chunk(out, TestMapChunkId(MAP_LAYER_TERRAIN, 2, 1)).empty());
    // Finding the params shows that the two empty results above come from skipped lists and not
    // from an output that cannot be searched.
    EXPECT_FALSE(Chunk(out, TestMapChunkId(MAP_LAYER_PARAMS, 2)).empty());

    // A layer whose data cannot be expanded fails the run; dst is kept.
    file = TestMapFile::Minimal(MAP_STAGE_STRIP, NAME);
    // Three bytes are no valid props data. The failure is logged under the Stripped name because
    // bloating reads the source stage, where the loader would name the Bloated chunk.
    file.Add(MAP_LAYER_PROPS, MAP_STAGE_STRIP, {1, 2, 3});
    stored = file.Bytes();
    MsProgressInit(&progress, nullptr, nullptr);
    EXPECT_FALSE(MapDataBloat(NAME, (unsigned)stored.size(), stored.data(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT,
                              &progress, &dst, nullptr, nullptr));
    // out was copied from the successful server run, so an unchanged size means that the failed
    // run neither cleared dst nor added to it.
    EXPECT_EQ(out.size(), dst.Count());
    EXPECT_TRUE(log.Saw(L"Map 'maps\\test.map' corrupt chunk 'Props Stripped Data'"));
    file = TestMapFile::Minimal(MAP_STAGE_STRIP, NAME);
    file.chunks.erase(file.chunks.begin());
    stored = file.Bytes();
    EXPECT_FALSE(MapDataBloat(NAME, (unsigned)stored.size(), stored.data(), MAP_TYPE_CLIENT, MAP_STAGE_BLOAT,
                              &progress, &dst, nullptr, nullptr));
    EXPECT_TRUE(log.Saw(L"Map 'maps\\test.map' missing chunk 'Header Stripped Data'"));
    EXPECT_EQ(0u, asserts.count());
}

// Every reader of map bytes refuses damaged data by result: truncations and
// bit flips of small files, each read flush against a no-access page.
TEST(MapLoader, DamagedFilesAreRefusedByResult) {
    AssertCapture asserts;
    TestLogLines log;
    TestMapVisChunk chunk;
    chunk.present = true;
    chunk.base = 0;
    chunk.scale = -10;
    // Two equal bytes are followed by a repeat count: 5, 5, 3 makes 2 + 3 = 5 cells and 0, 0, 249
    // makes 2 + 249 = 251, together the 256 that a chunk needs.
    chunk.stream = {5, 5, 3, 0, 0, 249};
    TestMapFile file = TestMapFile::Minimal(MAP_STAGE_BLOAT, NAME, 1, 1, 0, 0);
    file.Add(MAP_LAYER_VISDATA, MAP_STAGE_BLOAT, TestMapVisData(100, 1, 1, {chunk}));
    const std::vector<uint8_t> visData = file.chunks.back().second;
    TestMapOccluder quad;
    quad.points = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0};
    file.Add(MAP_LAYER_OCCLUDERS, MAP_STAGE_BLOAT, TestMapOccluders({quad}));
    const uint32_t faces[6] = {0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030, 0xFF102030};
    TestMapCubeSample sample = {1, 2, 3, 1, GrTestDdsCube(4, faces)};
    file.Add(MAP_LAYER_CUBEMAP, MAP_STAGE_BLOAT, TestMapCubeMaps({sample}));
    // Visibility data, occluders and a cube map are all in the file, so the damage can reach their
    // readers as well as the walk over the chunks.
    const std::vector<uint8_t> bloated = file.Bytes();
    EXPECT_TRUE(ImgFuzzCases(bloated, 11, 300, [](const uint8_t* data, unsigned size) {
        MsProgress progress;
        MsProgressInit(&progress, nullptr, nullptr);
        if (!size)
            return;         // the file layer never hands over an empty file
        // Damage may leave a file that still loads, so either outcome is accepted; a map that does
        // load must also be complete enough to unload.
        if (Map* map = MapDataLoad(MAP_TYPE_CLIENT, NAME, 0, size, data, &progress))
            MapDataUnload(map);
    }));
    TestMapFile stripped = TestMapFile::Minimal(MAP_STAGE_STRIP, NAME, 1, 1, 0, 0);
    stripped.Add(MAP_LAYER_WATER, MAP_STAGE_STRIP, TestMapDeps({L"w.dds"}), 1);
    EXPECT_TRUE(ImgFuzzCases(stripped.Bytes(), 12, 200, [](const uint8_t* data, unsigned size) {
        MsProgress progress;
        MsProgressInit(&progress, nullptr, nullptr);
        TArray<uint8_t> dst;
        if (size)
            MapDataBloat(NAME, size, data, MAP_TYPE_CLIENT, MAP_STAGE_BLOAT, &progress, &dst, nullptr, nullptr);
    }));
    // Matches the one-chunk map that visData was made for. From here on the readers get their
    // chunk bytes directly, so every damaged byte falls on them and none is spent on the file's
    // framing.
    const MapParams params = {{0, 0, 3072, 3072}, 0, {}};
    EXPECT_TRUE(ImgFuzzCases(visData, 13, 200, [&](const uint8_t* data, unsigned size) {
        // The result is passed on unchecked, so MapVisDataFree must also accept what a refused
        // load returns.
        MapVisDataFree(MapVisDataLoad(&params, size, data));
    }));
    EXPECT_TRUE(ImgFuzzCases(TestMapDeps({L"a", L"bb"}), 14, 100, [](const uint8_t* data, unsigned size) {
        TArray<wchar_t> names;
        if (size)
            MapPath(size, data, &names);
    }));
    // These are the params bytes. MapHeaderCheck gets them too, although they are no header,
    // because it has to answer any input by its result.
    EXPECT_TRUE(ImgFuzzCases(file.chunks[1].second, 15, 200, [](const uint8_t* data, unsigned size) {
        MapParams read;
        MapParamsLoad(&read, NAME, size, data);
        MapHeaderCheck(size, data);
    }));
    EXPECT_EQ(0u, asserts.count());
    // The count alone would not say what fired, so each captured assertion is reported with its
    // expression and place.
    for (const auto& e : asserts.entries())
        ADD_FAILURE() << e.expression << " " << e.path << ":" << e.line;
    MapVisResetCache();
}

}  // namespace

namespace {

// Map files of the data archive: a working form that fails is re-bloated
// once from the stored form; a disk file never is.
struct MapArchive : public ::testing::Test {
    TestDefaultArchive m_archive;
    // Turns an archive file id into the short encoded path that MapOpen takes. The log shows such
    // a path as its id, 0x007351 for example, and not as these characters.
    static std::wstring PathOf(unsigned fileId) {
        wchar_t path[4];
        ArchiveFileIdToPath(fileId, path);
        return path;
    }
    // Saw only answers yes or no, and "re-bloated once" needs a number. Lines are counted, not
    // occurrences, so a line holding the text twice adds 1.
    static unsigned Count(TestLogLines& log, const wchar_t* text) {
        log.Saw(L"");
        unsigned n = 0;
        for (const std::wstring& line : log.lines)
            n += line.find(text) != std::wstring::npos;
        return n;
    }
};

TEST_F(MapArchive, FailedWorkingFormIsReBloatedOnce) {
    ASSERT_TRUE(m_archive.available());
    AssertCapture asserts;
    const unsigned id = 0x7351;
    const std::wstring path = PathOf(id);
    // Slot 0 holds the stored, Stripped form and slot 1 the working, Bloated one. Three bytes in
    // slot 1 cannot load, which forces MapOpen back to slot 0.
    ASSERT_TRUE(TestMdlPutArchive(id, 0, TestMapFile::Minimal(MAP_STAGE_STRIP, path.c_str()).Bytes()));
    ASSERT_TRUE(TestMdlPutArchive(id, 1, {1, 2, 3}));
    TestLogLines log;
    TArray<uint8_t> copy;
    Map* map = MapOpen(path.c_str(), MAP_TYPE_CLIENT, 0, &copy, nullptr);
    ASSERT_NE(nullptr, map);
    EXPECT_EQ(0x22222222u, map->params.layerWords[1]);
    // copy receives the bytes the map was really loaded from: a full client file, not the three
    // broken bytes.
    EXPECT_EQ(3u, RiffGetType(copy.Count(), copy.Ptr()));
    MapDataUnload(map);
    EXPECT_EQ(1u, Count(log, L"Map file '0x007351' failed to load.  Attempting to re-bloat."));

    // The stored form bloats, but the result does not load (Mission data
    // ask for a layer not built yet): no second re-bloat.
    TestMapFile stored = TestMapFile::Minimal(MAP_STAGE_STRIP, path.c_str());
    stored.Add(MAP_LAYER_MISSION, MAP_STAGE_STRIP, {1});
    ASSERT_TRUE(TestMdlPutArchive(id, 0, stored.Bytes()));
    // The first open may have replaced the working form with a good one, so it is broken again
    // before the second.
    ASSERT_TRUE(TestMdlPutArchive(id, 1, {1, 2, 3}));
    // A new capture, so that the counts below start from nothing and leave out the first open's
    // re-bloat.
    TestLogLines again;
    EXPECT_EQ(nullptr, MapOpen(path.c_str(), MAP_TYPE_CLIENT, 0, nullptr, nullptr));
    EXPECT_EQ(1u, Count(again, L"Attempting to re-bloat"));
    // The final failure begins with "Map '", while the line before a re-bloat begins with "Map
    // file '", so this count takes in only the former.
    EXPECT_EQ(1u, Count(again, L"Map '0x007351' failed to load"));

    // A disk file is never re-bloated.
    TempDir dir;
    const std::wstring disk = dir.file(L"broken.map");
    ASSERT_TRUE(TestMdlPutDisk(disk, {1, 2, 3}));
    TestLogLines diskLog;
    EXPECT_EQ(nullptr, MapOpen(disk.c_str(), MAP_TYPE_CLIENT, 0, nullptr, nullptr));
    EXPECT_EQ(0u, Count(diskLog, L"Attempting to re-bloat"));
    EXPECT_EQ(1u, Count(diskLog, L"failed to load"));
    EXPECT_EQ(0u, asserts.count());
}

}  // namespace

namespace {

// A bloat whose working form cannot be stored is a failure with its line,
// not a stored map: the default archive opened for reading only.  An empty
// file is no map.
TEST(MapStore, UnwritableArchiveAndEmptyFiles) {
    TempDir dir;
    const std::wstring path = dir.file(L"Qv.dat");
    const unsigned id = 0x7352;
    wchar_t pseudo[4];
    ArchiveFileIdToPath(id, pseudo);
    const std::vector<uint8_t> stored = TestMapFile::Minimal(MAP_STAGE_STRIP, pseudo).Bytes();
    HArchive archive = nullptr;
    {
        // Takes up any assertion from trying to create the archive, so that a build without the
        // format reaches the skip below instead of failing. The scope ends here to keep later
        // assertions visible.
        AssertCapture quiet;
        archive = ArchiveOpen(path.c_str(), FILE_OPEN_READ | FILE_OPEN_WRITE, nullptr, nullptr);
    }
    if (!archive)
        GTEST_SKIP() << "no archive format here";
    // The first open only brings the file into being; it is closed so that the next can open the
    // same file without write access.
    HandleClose(archive);
    archive = ArchiveOpen(path.c_str(), FILE_OPEN_READ, nullptr, nullptr);
    ASSERT_NE(nullptr, archive);
    // MapBloatFile is given an id and no archive handle, so it can reach this archive only as the
    // default one.
    FileSetDefaultArchive(archive);
    {
        AssertCapture asserts;
        TestLogLines log;
        EXPECT_FALSE(MapBloatFile(id, (unsigned)stored.size(), stored.data(), nullptr, nullptr, nullptr));
        EXPECT_TRUE(log.Saw(L"Map '0x007352' could not be"));
        // The only assertion is the file layer's own, on a write opened in
        // an archive opened for reading.
        for (const auto& e : asserts.entries())
            EXPECT_NE(std::string::npos, e.expression.find("source.m_flags")) << e.expression;
    }
    HandleClose(archive);

    AssertCapture asserts;
    const std::wstring empty = dir.file(L"empty.map");
    ASSERT_TRUE(TestMdlPutDisk(empty, {}));
    // The fuzz callbacks above return early on a size of 0, so the empty file is covered here:
    // MapOpen gives null for it without an assertion.
    EXPECT_EQ(nullptr, MapOpen(empty.c_str(), MAP_TYPE_CLIENT, 0, nullptr, nullptr));
    EXPECT_EQ(0u, asserts.count());
}

}  // namespace
