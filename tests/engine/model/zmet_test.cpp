// Model effects file: the reader's acceptance rules, the refusal of files
// whose tables point outside the bytes read or name entries that do not
// exist, the one-time conversion of layer values (also where records share
// their layer arrays), and a seeded truncation and bit-flip loop that must
// end in a refusal or a header, never an assertion or a crash.
#include <gtest/gtest.h>
#include <string.h>

#include "base/rtl/mem.h"
#include "engine/model/zmet/zmet.h"
#include "tests/support/testloginsrv.h"
#include "tests/support/testmdlwriter.h"
#include "tests/support/testsupport.h"

namespace {

struct ZmetRead {
    TArray<uint8_t> data;
    ModelEffectsHeader* header = nullptr;
    bool ok = false;
};

void ReadBytes(const TempDir& dir, const std::vector<uint8_t>& bytes, ZmetRead* out) {
    std::wstring path = dir.file(L"fx.zmet");
    ASSERT_TRUE(TestMdlPutDisk(path, bytes));
    out->ok = ModelEffectsReadFile(path.c_str(), &out->data, &out->header);
}

uint32_t Word(const uint8_t* p) { return ModelEffectsWord(p); }

// The layer word of array `offset` of effect record i.
const uint8_t* LayerWord(const ModelEffectsHeader* h, unsigned record, unsigned offset, unsigned layer) {
    const uint8_t* rec = ModelEffectsRel(ModelEffectsRel(&h->relLayered) + 4 * record);
    return ModelEffectsRel(rec + offset) + 4 * layer;
}

}  // namespace

TEST(MdlEffects, ReadsAndConvertsOnce) {
    TempDir dir;
    ZmetRead r;
    ReadBytes(dir, TestZmetFile::Sample().Bytes(), &r);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ((void*)r.data.Ptr(), (void*)r.header);
    EXPECT_EQ(1u, r.header->keyCount);
    EXPECT_EQ(2u, r.header->materialCount);
    EXPECT_EQ(3u, Word(ModelEffectsRel(&r.header->relKeys)));

    ModelEffectsConvert(r.header);
    struct { unsigned layer; uint32_t stage, flags; int32_t source; } layers[] = {
        {0, 3, 0x9, -1},        // stage 1, flags 0x1 | 0x4
        {1, 6, 0x22, 0},        // stage 12, flags 0x2 | 0x8
        {2, 0, 0, -3},          // stage 13 reads as 0
    };
    for (auto& k : layers) {
        EXPECT_EQ(k.stage, Word(LayerWord(r.header, 0, MODEL_EFFECTS_RECORD_STAGES, k.layer))) << k.layer;
        EXPECT_EQ(k.flags, Word(LayerWord(r.header, 0, MODEL_EFFECTS_RECORD_LAYER_FLAGS, k.layer))) << k.layer;
        EXPECT_EQ(k.source, (int32_t)Word(LayerWord(r.header, 0, MODEL_EFFECTS_RECORD_TEXCOORDS, k.layer)));
    }
    // Types and indices are not converted.
    EXPECT_EQ(1u, Word(LayerWord(r.header, 0, MODEL_EFFECTS_RECORD_TYPES, 1)));
}

TEST(MdlEffects, SharedLayerArraysConvertOnce) {
    // Records 0 and 1 point at the same arrays: stage 1 must become 3, not
    // 3 and then 5; flags 0x5 must stay 0x9.
    TestZmetFile f = TestZmetFile::Sample();
    f.effects[0].layers.resize(1);
    TestZmetEffect second = f.effects[0];
    second.key = 4;
    f.effects.push_back(second);
    f.shareLayerArrays = true;
    TempDir dir;
    ZmetRead r;
    ReadBytes(dir, f.Bytes(), &r);
    ASSERT_TRUE(r.ok);
    ASSERT_EQ(LayerWord(r.header, 0, MODEL_EFFECTS_RECORD_STAGES, 0),
              LayerWord(r.header, 1, MODEL_EFFECTS_RECORD_STAGES, 0));
    ModelEffectsConvert(r.header);
    EXPECT_EQ(3u, Word(LayerWord(r.header, 1, MODEL_EFFECTS_RECORD_STAGES, 0)));
    EXPECT_EQ(0x9u, Word(LayerWord(r.header, 1, MODEL_EFFECTS_RECORD_LAYER_FLAGS, 0)));
}

TEST(MdlEffects, HeaderRules) {
    TempDir dir;
    std::vector<uint8_t> good = TestZmetFile::Sample().Bytes();
    const uint32_t length = (uint32_t)good.size();
    struct { const char* what; uint32_t at, value; size_t keep; bool ok; } cases[] = {
        {"size one below the length", 8, length - 1, 0, true},
        {"size equal to the length", 8, length, 0, false},
        {"version 2", 4, 2, 0, false},
        {"signature", 0, 0x5a4d4554, 0, false},         // "TEMZ"
        {"12 bytes", 8, 0, 12, false},
        {"13 bytes: no whole header", 8, 0, 13, false},
    };
    for (auto& k : cases) {
        std::vector<uint8_t> bytes = good;
        if (k.keep)
            bytes.resize(k.keep);
        if (k.at + 4 <= bytes.size())
            memcpy(&bytes[k.at], &k.value, 4);
        ZmetRead r;
        ReadBytes(dir, bytes, &r);
        EXPECT_EQ(k.ok, r.ok) << k.what;
        EXPECT_EQ(k.ok, r.header != nullptr) << k.what;
    }
    // A file that is not there.
    TArray<uint8_t> data;
    ModelEffectsHeader* header = (ModelEffectsHeader*)1;
    EXPECT_FALSE(ModelEffectsReadFile(dir.file(L"missing.zmet").c_str(), &data, &header));
    EXPECT_EQ(nullptr, header);
}

TEST(MdlEffects, RefusesBadTables) {
    struct Case {
        const char* what;
        void (*edit)(TestZmetFile& f);
    } cases[] = {
        {"texture type 3", [](TestZmetFile& f) { f.effects[0].layers[2].texType = 3; }},
        {"colour index = colour count", [](TestZmetFile& f) { f.effects[0].layers[0].texIndex = 1; }},
        {"texture index = texture count", [](TestZmetFile& f) { f.effects[0].layers[1].texIndex = 1; }},
        {"coordinate source -4", [](TestZmetFile& f) { f.effects[0].layers[0].texcoord = -4; }},
        {"entry texture kind 3", [](TestZmetFile& f) { f.effects[0].entries[0].textures[0].first = 3; }},
        {"entry texture index", [](TestZmetFile& f) { f.effects[0].entries[0].textures[0].second = 1; }},
        {"constant name index", [](TestZmetFile& f) { f.effects[0].entries[0].constants[0].nameIndex = 50; }},
        {"constant value index", [](TestZmetFile& f) { f.effects[0].entries[0].constants[0].value = 50; }},
        {"material list past the end", [](TestZmetFile& f) { f.materialIds.resize(400, 0x3003); }},
    };
    TempDir dir;
    TestLogLines log;
    for (auto& k : cases) {
        TestZmetFile f = TestZmetFile::Sample();
        k.edit(f);
        std::vector<uint8_t> bytes = f.Bytes();
        if (!strcmp(k.what, "material list past the end"))
            bytes.resize(bytes.size() - 400 * 4 + 8);   // the list runs past the bytes read
        ZmetRead r;
        ReadBytes(dir, bytes, &r);
        EXPECT_FALSE(r.ok) << k.what;
    }
    EXPECT_TRUE(log.Saw(L"ModelEffects: file '"));
    // An animated constant's value and an unnamed kind stay unchecked here:
    // the material that uses them checks them.
    TestZmetFile f = TestZmetFile::Sample();
    f.effects[0].entries[0].constants[1].value = 5000;
    f.effects[0].entries[0].constants[1].nameIndex = 5000;
    ZmetRead r;
    ReadBytes(dir, f.Bytes(), &r);
    EXPECT_TRUE(r.ok);
}

TEST(MdlEffects, RefusesBadOffsetsAndCounts) {
    TempDir dir;
    std::vector<uint8_t> good = TestZmetFile::Sample().Bytes();
    const uint8_t* base = good.data();
    const size_t table = 0x1c + (int32_t)Word(base + 0x1c);
    const size_t rec = table + (int32_t)Word(base + table);
    const size_t blocks = 0x28 + (int32_t)Word(base + 0x28);
    const size_t entry = blocks + (int32_t)Word(base + blocks);
    struct { const char* what; size_t at; uint32_t value; } cases[] = {
        {"key table before the file", 0x14, 0x80000000u},
        {"key table past the end", 0x14, (uint32_t)good.size()},
        {"key count", 0x10, 0x40000000u},
        {"texture count", 0x34, 0xFFFFFFFFu},
        {"colour count", 0x3c, 0x10000000u},
        {"layer count", rec + 4, 0x3FFFFFFFu},
        {"layer array past the end", rec + 8, (uint32_t)good.size()},
        {"entry texture count", entry + 4, 0xFFFFFFFFu},
        {"entry constant count", entry + 0x10, 0x80000000u},
        {"material count", 0x20, 0x08000000u},
    };
    for (auto& k : cases) {
        std::vector<uint8_t> bytes = good;
        memcpy(&bytes[k.at], &k.value, 4);
        ZmetRead r;
        ReadBytes(dir, bytes, &r);
        EXPECT_FALSE(r.ok) << k.what;
    }
    // An empty table is never read: its offset may point anywhere.
    TestZmetFile f = TestZmetFile::Sample();
    f.colors.clear();
    f.effects[0].layers.erase(f.effects[0].layers.begin());
    std::vector<uint8_t> bytes = f.Bytes();
    const uint32_t wild = 0x7FFFFFF0;
    memcpy(&bytes[0x40], &wild, 4);
    ZmetRead r;
    ReadBytes(dir, bytes, &r);
    EXPECT_TRUE(r.ok);
}

TEST(MdlEffects, NamedFilesAndArchive) {
    // Files named by relative paths: every name must end inside the file.
    TestZmetFile f = TestZmetFile::Sample();
    f.flags = 0;
    f.materialNames = {L"fx\\a.zmat", L"fx\\b.zmat"};
    f.textureNames = {L"fx\\glow.dds"};
    f.effects[0].entries[0].materialName = L"fx\\c.zmat";
    std::vector<uint8_t> bytes = f.Bytes();
    TempDir dir;
    ZmetRead r;
    ReadBytes(dir, bytes, &r);
    ASSERT_TRUE(r.ok);
    const uint8_t* name = ModelEffectsRel(ModelEffectsRel(&r.header->relTextures));
    EXPECT_EQ(L'f', name[0] | (name[1] << 8));
    // The last name loses its terminator.
    std::vector<uint8_t> cut = bytes;
    cut.resize(cut.size() - 2);
    ZmetRead bad;
    ReadBytes(dir, cut, &bad);
    EXPECT_FALSE(bad.ok);

    // The same file from the data archive.
    TestDefaultArchive archive;
    if (!archive.available())
        return;
    ASSERT_TRUE(TestMdlPutArchive(0x4321, 0, bytes));
    TArray<uint8_t> data;
    ModelEffectsHeader* header = nullptr;
    EXPECT_TRUE(ModelEffectsReadFile(TestMdlArchivePath(0x4321).c_str(), &data, &header));
    EXPECT_EQ(data.Count(), bytes.size());
}

TEST(MdlEffects, TruncatedAndFlippedFiles) {
    std::vector<uint8_t> good = TestZmetFile::Sample().Bytes();
    TempDir dir;
    AssertCapture asserts;
    unsigned accepted = 0;
    for (size_t keep = 0; keep < good.size(); ++keep) {
        std::vector<uint8_t> bytes(good.begin(), good.begin() + keep);
        // The size word follows the cut, so the deeper checks are reached.
        if (keep >= 12) {
            uint32_t size = (uint32_t)keep - 1;
            memcpy(&bytes[8], &size, 4);
        }
        ZmetRead r;
        ReadBytes(dir, bytes, &r);
        if (r.ok) {
            ++accepted;
            ModelEffectsConvert(r.header);
        }
    }
    uint32_t seed = 12345;
    for (int round = 0; round < 120; ++round) {
        std::vector<uint8_t> bytes = good;
        for (int flips = 0; flips < 1 + round % 3; ++flips) {
            seed = seed * 1664525u + 1013904223u;
            size_t bit = (seed >> 8) % (bytes.size() * 8);
            if (bit / 8 >= 12)                 // keep signature, version and size
                bytes[bit / 8] ^= (uint8_t)(1u << (bit % 8));
        }
        ZmetRead r;
        ReadBytes(dir, bytes, &r);
        if (r.ok)
            ModelEffectsConvert(r.header);
    }
    EXPECT_EQ(0u, asserts.count());
    EXPECT_EQ(0u, accepted);      // no cut of this file holds every table
}
