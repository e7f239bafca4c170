// Expansion of downloaded files by type: types told from the first bytes,
// a real stored texture expanded whole and in slices, and the files that
// must not stop the download: broken textures are fetched again, chunk
// containers the client has no use for are stored as they came.
#include <gtest/gtest.h>

#include <string.h>
#include <string>
#include <vector>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/services/riff.h"
#include "engine/gr/grimage.h"
#include "engine/gr/img/imgfile.h"
#include "engine/map/mapdata.h"
#include "net/filecli/dnbloat.h"
#include "support/testloginsrv.h"
#include "support/testmapwriter.h"
#include "support/testmdlwriter.h"
#include "support/testsupport.h"

namespace {

std::vector<uint8_t> Riff(unsigned type) {
    std::vector<uint8_t> data = {'f', 'f', 'v', 'o', (uint8_t)type};
    // One chunk {id 7, 4 bytes}.
    const uint8_t chunk[] = {7, 0, 0, 0, 4, 0, 0, 0, 1, 2, 3, 4};
    data.insert(data.end(), chunk, chunk + sizeof(chunk));
    return data;
}

std::vector<uint8_t> Bytes(const char* text) { return std::vector<uint8_t>(text, text + strlen(text)); }

// A stored texture: one DXT1 level of 16 x 8 pixels in two colours.
std::vector<uint8_t> StoredTexture() {
    const Coord2u dims{16, 8};
    std::vector<uint32_t> argb(16 * 8);
    for (unsigned i = 0; i < argb.size(); ++i)
        argb[i] = (i % 16) < 8 ? 0xFF2060A0u : 0xFFC08020u;
    void** bits = GrImageAlloc(GR_FORMAT_DXT1, dims, 1, nullptr);
    const void* from[1] = {argb.data()};
    GrImageBlt(bits, nullptr, GR_FORMAT_DXT1, from, nullptr, GR_FORMAT_ARGB_8888, dims, 1, 0);
    TArray<uint8_t> out;
    EXPECT_NE(0, ImgZtexWrite(bits, nullptr, GR_FORMAT_DXT1, dims, 1, &out));
    GrImageFree(bits);
    return std::vector<uint8_t>(out.Ptr(), out.Ptr() + out.Count());
}

struct Result {
    bool error;
    std::vector<uint8_t> newData;
};

Result Bloat(const std::vector<uint8_t>& data, bool sliced) {
    Result r{};
    TArray<uint8_t> newData;
    DnBloatState* state = nullptr;
    DnBloatFile(0x4321, (unsigned)data.size(), data.data(), &r.error, &newData, sliced ? &state : nullptr);
    for (int i = 0; state && i < 1000; ++i)
        DnBloatFile(0x4321, (unsigned)data.size(), data.data(), &r.error, &newData, &state);
    EXPECT_EQ(state, nullptr);
    r.newData.assign(newData.Ptr(), newData.Ptr() + newData.Count());
    return r;
}

}  // namespace

TEST(QvDownloadBloat, TypesAndFlagsFromTheFirstBytes) {
    struct {
        std::vector<uint8_t> data;
        unsigned type;
        unsigned flags;
    } cases[] = {
        {Bytes("ZTE"), DNBLOAT_TYPE_NONE, 0},
        {Bytes("ZTEX...."), DNBLOAT_TYPE_TEXTURE, 0},
        {Bytes("ZTTX...."), DNBLOAT_TYPE_TERRAIN_TEXTURE, 0},
        {Bytes("text file"), DNBLOAT_TYPE_NONE, 0},
        {Riff(1), DNBLOAT_TYPE_SERVER_MAP, 0},
        {Riff(2), DNBLOAT_TYPE_MODEL, 0},
        {Riff(3), DNBLOAT_TYPE_MAP, DNBLOAT_FLAG_CLIENT_CONTEXT | DNBLOAT_FLAG_HEAVY},
        {Riff(4), DNBLOAT_TYPE_NONE, 0},
        {Riff(5), DNBLOAT_TYPE_MODEL_UI, 0},
        {Riff(6), DNBLOAT_TYPE_NONE, 0},
        {Riff(7), DNBLOAT_TYPE_NONE, 0},
        {Riff(8), DNBLOAT_TYPE_PLAIN_CONTAINER, 0},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(std::string(k.data.begin(), k.data.end()));
        EXPECT_EQ(DnBloatGetType((unsigned)k.data.size(), k.data.data()), k.type);
        EXPECT_EQ(DnBloatGetFlags((unsigned)k.data.size(), k.data.data()), k.flags);
    }
}

// Files that stay as they came: no new data, no error; a server map or a
// container of an unknown type only leaves a log line.  (Model files,
// types 2 and 5, expand into their archive's streams as they arrive: the
// model tests cover that expansion.)
TEST(QvDownloadBloat, FilesStoredAsTheyCame) {
    struct {
        std::vector<uint8_t> data;
        const wchar_t* log;
    } cases[] = {
        {Bytes("plain data"), nullptr},
        {Riff(8), nullptr},
        {Bytes("ZTTX tile"), nullptr},
        {Riff(1), L"file 0x4321 is a server map, stored unexpanded"},
        {Riff(6), L"file 0x4321: invalid riff type 6, stored unexpanded"},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(std::string(k.data.begin(), k.data.end()));
        AssertCapture capture;
        TestLogLines log;
        for (bool sliced : {false, true}) {
            Result r = Bloat(k.data, sliced);
            EXPECT_FALSE(r.error);
            EXPECT_TRUE(r.newData.empty());
        }
        if (k.log) {
            EXPECT_TRUE(log.Saw(k.log));
        }
        EXPECT_EQ(capture.count(), 0u);
    }
}

// A downloaded Stripped map is expanded at once and lands, Bloated, in
// stream 1 of its file; a map that cannot be expanded is an error.
TEST(QvDownloadBloat, MapsLandBloatedInStreamOne) {
    TestDefaultArchive archive;
    ASSERT_TRUE(archive.available());
    wchar_t path[4];
    ArchiveFileIdToPath(0x4321, path);
    const std::vector<uint8_t> stored = TestMapFile::Minimal(1, path).Bytes();
    ASSERT_TRUE(TestMdlPutArchive(0x4321, 0, stored));
    AssertCapture capture;
    Result r = Bloat(stored, true);
    EXPECT_FALSE(r.error);
    HFile file = FileOpenInArchive(nullptr, 0x4321, 1, FILE_OPEN_READ, nullptr);
    ASSERT_NE(nullptr, file);
    unsigned bytes = 0;
    const void* data = FileReadLock(file, &bytes);
    EXPECT_EQ(3u, RiffGetType(bytes, data));
    FileReadRelease(file, data);
    HandleClose(file);
    TestLogLines log;
    Map* map = MapOpen(path, MAP_TYPE_CLIENT, 0, nullptr, nullptr);
    EXPECT_NE(nullptr, map);
    EXPECT_FALSE(log.Saw(L"Attempting to re-bloat"));
    if (map)
        MapDataUnload(map);
    r = Bloat(Riff(3), false);
    EXPECT_TRUE(r.error);
    EXPECT_EQ(capture.count(), 0u);
}

TEST(QvDownloadBloat, TextureExpandsBehindItsStoredBytes) {
    const std::vector<uint8_t> stored = StoredTexture();
    Result whole = Bloat(stored, false);
    Result sliced = Bloat(stored, true);
    EXPECT_FALSE(whole.error);
    EXPECT_FALSE(sliced.error);
    ASSERT_GT(whole.newData.size(), stored.size());
    EXPECT_EQ(0, memcmp(whole.newData.data(), stored.data(), stored.size()));
    EXPECT_EQ(whole.newData, sliced.newData);
}

// A texture that does not decode, or whose expanded form would not begin
// with what the server sent, is an error: the file is fetched again.
TEST(QvDownloadBloat, BrokenTexturesAreErrors) {
    std::vector<uint8_t> trailing = StoredTexture();
    trailing.insert(trailing.end(), {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // One 4 x 4 DXT1 level of one red block, stored raw (level flags 0):
    // the writer stores a uniform block in its shorter form, so the
    // expanded file does not begin with these bytes.
    const std::vector<uint8_t> raw = {'Z', 'T', 'E', 'X', 'D', 'X', 'T', '1', 4, 0, 4, 0,
                                      16, 0, 0, 0, 0, 0, 0, 0, 0x00, 0xF8, 0x00, 0xF8, 0, 0, 0, 0};
    struct {
        std::vector<uint8_t> data;
        const wchar_t* log;
    } cases[] = {
        {Bytes("ZTEX!"), L"file 0x4321 type 1 could not be expanded"},
        {trailing, L"file 0x4321 type 1 could not be expanded"},
        {raw, L"Bloating mismatch 0x4321 type 1"},
    };
    for (auto& k : cases) {
        for (bool sliced : {false, true}) {
            SCOPED_TRACE(sliced);
            AssertCapture capture;
            TestLogLines log;
            Result r = Bloat(k.data, sliced);
            EXPECT_TRUE(r.error);
            EXPECT_TRUE(r.newData.empty());
            EXPECT_TRUE(log.Saw(k.log));
        }
    }
}
