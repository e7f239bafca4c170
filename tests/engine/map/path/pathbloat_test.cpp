// The path layer's bloat checksum: the rebuilt planes (sub-chunk 8) and
// obstacles (sub-chunk 13) are each summed by a CRC-32 from 0 and the two
// sums XORed; a stored checksum equal to that gives changed 0 and data in
// sync once loaded, one bit off gives changed 1 and data out of sync.  The
// CRC here is a bitwise one of the test's own, apart from the product's
// table-driven one.  The same through the whole bloat of an archive map.
#include <gtest/gtest.h>

#include <vector>

#include "base/rtl/file.h"
#include "engine/map/path/path.h"
#include "engine/map/services/mschunk.h"
#include "engine/map/services/msprogress.h"
#include "engine/map/props/props.h"
#include "engine/map/terrain/terrain.h"
#include "tests/engine/map/path/pathfixture.h"
#include "engine/map/mapquery.h"
#include "tests/support/testloginsrv.h"
#include "tests/support/testmdlwriter.h"
#include "tests/support/testpathwriter.h"
#include "tests/support/testpropswriter.h"
#include "tests/support/testsupport.h"
#include "tests/support/testterrainwriter.h"

namespace {

// CRC-32 (IEEE, reflected, polynomial 0xEDB88320) bit by bit.
uint32_t BloatSumCrc(const std::vector<uint8_t>& bytes) {
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = crc & 1 ? crc >> 1 ^ 0xEDB88320u : crc >> 1;
    }
    return ~crc;
}

struct BloatSumChunk {
    uint8_t tag;
    std::vector<uint8_t> payload;
};

// The sub-chunks of a Bloated path layer after its 12-byte header: tag,
// u32 length, payload.
std::vector<BloatSumChunk> BloatSumChunks(const std::vector<uint8_t>& layer) {
    std::vector<BloatSumChunk> out;
    size_t at = 12;
    while (at + 5 <= layer.size()) {
        const uint8_t tag = layer[at];
        const uint32_t length = (uint32_t)layer[at + 1] | (uint32_t)layer[at + 2] << 8 |
                                (uint32_t)layer[at + 3] << 16 | (uint32_t)layer[at + 4] << 24;
        at += 5;
        if (at + length > layer.size())
            break;
        out.push_back({tag, std::vector<uint8_t>(layer.begin() + at, layer.begin() + at + length)});
        at += length;
    }
    return out;
}

// One flat terrain chunk, one start point in its middle, a props layer
// without props, no collision or groundcover; the stored checksum as given.
bool BloatSumRun(uint32_t stored, std::vector<uint8_t>* out) {
    const float rect[4] = {0, 0, 1536, 1536};
    ITerrain* terrain = TerrainCreate(rect, 0);
    if (!terrain)
        return false;
    MapBloatState state = {};
    state.params.rect = {0, 0, 1536, 1536};
    TestPathLayer layer;
    layer.starts = {768.0f, 768.0f};
    layer.checksum = stored;
    const std::vector<uint8_t> stripped = layer.Stripped();
    IProps* props = PropsCreate(&state.params);
    TArray<uint8_t> dst;
    const bool ok = PathBloat(0, &state, 0, (unsigned)stripped.size(), stripped.data(), terrain, props, nullptr,
                              nullptr, nullptr, &dst);
    PropsDestroy(props);
    TerrainDestroy(terrain);
    out->assign(dst.begin(), dst.end());
    return ok;
}

}  // namespace

TEST(MapPathBloat, StoredChecksumComparedWithTheRebuiltPlanesAndObstacles) {
    AssertCapture asserts;
    std::vector<uint8_t> first;
    ASSERT_TRUE(BloatSumRun(0, &first));
    const std::vector<BloatSumChunk> chunks = BloatSumChunks(first);
    std::vector<uint8_t> planes, obstacles;
    bool sawPlanes = false, sawObstacles = false;
    for (const BloatSumChunk& c : chunks) {
        if (c.tag == 8) {
            planes = c.payload;
            sawPlanes = true;
        } else if (c.tag == 13) {
            obstacles = c.payload;
            sawObstacles = true;
        }
    }
    ASSERT_TRUE(sawPlanes && sawObstacles);
    EXPECT_FALSE(planes.empty());
    const uint32_t sum = BloatSumCrc(planes) ^ BloatSumCrc(obstacles);

    struct Case {
        const char* what;
        uint32_t stored;
        uint8_t changed;
    } cases[] = {
        {"matching", sum, 0},
        {"lowest bit off", sum ^ 1u, 1},
        {"highest bit off", sum ^ 0x80000000u, 1},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(BloatSumRun(c.stored, &bytes)) << c.what;
        // The same build again: only the checksum sub-chunk can differ.
        ASSERT_EQ(first.size(), bytes.size()) << c.what;
        const std::vector<BloatSumChunk> again = BloatSumChunks(bytes);
        ASSERT_EQ(chunks.size(), again.size()) << c.what;
        for (size_t i = 0; i < chunks.size(); ++i) {
            if (chunks[i].tag == 14) {
                ASSERT_EQ(5u, again[i].payload.size()) << c.what;
                const std::vector<uint8_t>& p = again[i].payload;
                EXPECT_EQ(c.stored, (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24)
                    << c.what;
                EXPECT_EQ(c.changed, p[4]) << c.what;
            } else {
                EXPECT_EQ(chunks[i].payload, again[i].payload) << c.what << " sub-chunk " << (int)chunks[i].tag;
            }
        }
        IPath* path = PathLoadBytes(bytes);
        ASSERT_NE(nullptr, path) << c.what;
        EXPECT_EQ(c.changed == 0, PathIsDataInSync(path)) << c.what;
        PathDestroy(path);
    }
    EXPECT_EQ(0u, asserts.count());
    for (const auto& e : asserts.entries())
        ADD_FAILURE() << e.expression << " " << e.path << ":" << e.line;
}

namespace {

// A Stripped map of 2 x 2 chunks: flat terrain, a props layer without props,
// the path layer with one start point and the stored checksum, the sight
// header.
std::vector<uint8_t> BloatSumMap(const wchar_t* name, uint32_t stored) {
    TestMapFile file = TestMapFile::Minimal(MAP_STAGE_STRIP, name, 2, 2, 0, 0);
    TestTerrainStripped terrain;
    terrain.dims[0] = terrain.dims[1] = 64;
    file.Add(MAP_LAYER_TERRAIN, MAP_STAGE_STRIP, terrain.Bytes());
    file.Add(MAP_LAYER_TERRAIN, MAP_STAGE_STRIP, TestMapDeps({L"t.dds"}), 1);
    TestPropsLayer props;
    file.Add(MAP_LAYER_PROPS, MAP_STAGE_STRIP, props.StrippedBytes());
    file.Add(MAP_LAYER_PROPS, MAP_STAGE_STRIP, TestMapDeps({}), 1);
    TestPathLayer path;
    path.starts = {3072.0f, 3072.0f};
    path.checksum = stored;
    file.Add(MAP_LAYER_PATH, MAP_STAGE_STRIP, path.Stripped());
    const uint32_t sight[2] = {0x53474854, 2};
    std::vector<uint8_t> sightBytes(reinterpret_cast<const uint8_t*>(sight), reinterpret_cast<const uint8_t*>(sight) + 8);
    TArray<uint8_t> end;
    MsChunkWrite(MAP_STAGE_STRIP, MS_CHUNK_END_TAG, 0, nullptr, &end);
    sightBytes.insert(sightBytes.end(), end.begin(), end.end());
    file.Add(MAP_LAYER_SIGHT, MAP_STAGE_STRIP, sightBytes);
    return file.Bytes();
}

std::vector<uint8_t> BloatSumPathChunk(const TArray<uint8_t>& map) {
    const std::vector<uint8_t> bytes(map.begin(), map.end());
    uint32_t size = 0;
    const long at = TestMdlChunkOffset(bytes, TestMapChunkId(MAP_LAYER_PATH, MAP_STAGE_BLOAT), &size);
    if (at < 0)
        return {};
    return std::vector<uint8_t>(bytes.begin() + at, bytes.begin() + at + size);
}

}  // namespace

// The whole bloat of an archive map: stored through MapBloatStore, loaded
// from the archive; the path data are in sync when the stored checksum is
// the one the bloat rebuilds, and out of sync when it is one bit off.
TEST(MapPathBloat, ArchiveMapInSyncOnlyWithItsChecksum) {
    TestDefaultArchive archive;
    ASSERT_TRUE(archive.available());
    AssertCapture asserts;
    const unsigned id = 0x7361;
    wchar_t name[4];
    ArchiveFileIdToPath(id, name);
    std::vector<uint8_t> stored = BloatSumMap(name, 0);
    TArray<uint8_t> dst;
    MsProgress progress;
    MsProgressInit(&progress, nullptr, nullptr);
    ASSERT_TRUE(MapBloatStore(id, MAP_TYPE_CLIENT, (unsigned)stored.size(), stored.data(), &dst, &progress));
    const std::vector<uint8_t> layer = BloatSumPathChunk(dst);
    ASSERT_FALSE(layer.empty());
    uint32_t sum = 0;
    for (const BloatSumChunk& c : BloatSumChunks(layer))
        if (c.tag == 8 || c.tag == 13)
            sum ^= BloatSumCrc(c.payload);

    for (const uint32_t checksum : {sum, sum ^ 0x100u}) {
        stored = BloatSumMap(name, checksum);
        MsProgressInit(&progress, nullptr, nullptr);
        ASSERT_TRUE(MapBloatStore(id, MAP_TYPE_CLIENT, (unsigned)stored.size(), stored.data(), &dst, &progress));
        EXPECT_EQ(layer.size(), BloatSumPathChunk(dst).size());
        ASSERT_TRUE(MapLoad(name, 0, nullptr, nullptr)) << checksum;
        EXPECT_EQ(checksum == sum, MapPathIsDataInSync()) << checksum;
        MapClose();
    }
    EXPECT_EQ(0u, asserts.count());
    for (const auto& e : asserts.entries())
        ADD_FAILURE() << e.expression << " " << e.path << ":" << e.line;
}
