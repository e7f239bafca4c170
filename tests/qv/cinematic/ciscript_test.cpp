// Parsed cinematic scripts: statements by sequence, position tokens,
// bindings and the string pool, from scripts of the test assembler.
#include <gtest/gtest.h>

#include <math.h>
#include <wchar.h>

#include <string>
#include <vector>

#include "base/rtl/log.h"
#include "engine/map/map.h"
#include "engine/map/mapdata.h"
#include "qv/cinematic/ciscript.h"
#include "support/testcinescript.h"
#include "support/testmapwriter.h"
#include "support/testsupport.h"
#include "support/testterrainwriter.h"

// Builds small binary scripts with TestCineScript, parses them in the CineScript constructor and
// checks what the object then answers. Parsing splits the input: ordinary codes become statements
// grouped by sequence, position codes become tokens found by number, and strings go to a pool
// addressed by offset. The height of a ground position is read from the loaded map during
// construction, so the map has to be loaded before the script is built and may be closed
// afterwards. Log and assert captures likewise have to be open before the constructor runs.
TEST(QvCineScript, StatementsAndSequences) {
    TestCineScript s;
    s.Head(10, 3, 100).U16(500);
    CineScript script(s.Size(), s.Data());
    ASSERT_EQ(1u, script.GetStatementCount());
    // Words 0 to 3 come from the head: code, group (0 without the group flag), sequence, and the
    // third head value divided by 1000, so 100 is stored as the float 0.1. The statement's own
    // arguments start at word 4.
    const CineStatement* st = script.GetStatement(0);
    EXPECT_EQ(10u, st->words[0].u);
    EXPECT_EQ(0u, st->words[1].u);
    EXPECT_EQ(3u, st->words[2].u);
    EXPECT_FLOAT_EQ(0.1f, st->words[3].f);
    EXPECT_EQ(500u, st->words[4].u);
    // The count is the highest sequence number plus one. A single statement in sequence 3 gives
    // four sequences; unused number 1 exists with count 0, while 4 is past the end and gives null.
    ASSERT_EQ(4u, script.GetSequenceCount());
    EXPECT_EQ(0u, script.GetSequence(3)->first);
    EXPECT_EQ(1u, script.GetSequence(3)->count);
    EXPECT_EQ(0u, script.GetSequence(1)->count);
    EXPECT_EQ(nullptr, script.GetSequence(4));

    // With the group flag the group byte follows the code.
    TestCineScript g(1);
    g.Head(10, 3, 100, 7).U16(500);
    EXPECT_EQ(s.Size() + 1, g.Size());
    CineScript grouped(g.Size(), g.Data());
    ASSERT_EQ(1u, grouped.GetStatementCount());
    EXPECT_EQ(7u, grouped.GetStatement(0)->words[1].u);
    EXPECT_EQ(500u, grouped.GetStatement(0)->words[4].u);

    // Runs: 0 0 1 1 1 2; a number in two runs describes the last.
    TestCineScript r;
    r.Head(28, 0, 0).Head(28, 0, 0).Head(28, 1, 0).Head(28, 1, 0).Head(28, 1, 0).Head(28, 2, 0);
    r.Head(28, 0, 0);
    CineScript runs(r.Size(), r.Data());
    ASSERT_EQ(3u, runs.GetSequenceCount());
    // The seven statements have indices 0 to 6. Sequence 0 first covers 0 and 1; statement 6 then
    // starts a new run and overwrites that record with first 6, count 1. Runs are not added
    // together.
    EXPECT_EQ(6u, runs.GetSequence(0)->first);
    EXPECT_EQ(1u, runs.GetSequence(0)->count);
    EXPECT_EQ(2u, runs.GetSequence(1)->first);
    EXPECT_EQ(3u, runs.GetSequence(1)->count);
    EXPECT_EQ(5u, runs.GetSequence(2)->first);
    EXPECT_EQ(1u, runs.GetSequence(2)->count);
}

TEST(QvCineScript, PoolTokensAndBindings) {
    TestCineScript s;
    s.Head(41, 0, 0).U32(9).Str(L"ab").Str(L"c");
    s.Position(4, -1200, 350, 77);
    s.Position(4, 1, 2, 3);          // replaces token 4
    CineScript script(s.Size(), s.Data());
    ASSERT_EQ(1u, script.GetStatementCount());
    // A string argument is stored as its pool offset in characters. "ab" and its terminator fill 0
    // to 2, so "c" starts at 3 and its terminator is at 4; offset 5 is the end of the pool and
    // gives null.
    EXPECT_EQ(0u, script.GetStatement(0)->words[5].u);
    EXPECT_EQ(3u, script.GetStatement(0)->words[6].u);
    EXPECT_EQ(std::wstring(L"ab"), script.GetPoolText(0));
    EXPECT_EQ(std::wstring(L"c"), script.GetPoolText(3));
    EXPECT_EQ(nullptr, script.GetPoolText(5));
    const CineToken* token = script.FindToken(4);
    ASSERT_NE(nullptr, token);
    EXPECT_EQ(1.0f, token->x);
    EXPECT_EQ(2.0f, token->y);
    EXPECT_EQ(3.0f, token->z);
    EXPECT_EQ(nullptr, script.FindToken(5));

    script.Bind(2, 100, L"Rurik");
    script.Bind(2, 101, L"Prince");
    ASSERT_NE(nullptr, script.FindBinding(2));
    EXPECT_EQ(101u, script.FindBinding(2)->agentId);
    EXPECT_EQ(std::wstring(L"Prince"), script.GetPoolText(script.FindBinding(2)->nameOffset));
    // Both bindings of number 2 are kept and counted, and the lookup returns the later one. A
    // repeated token, by contrast, is replaced.
    EXPECT_EQ(2u, script.GetBindingCount());
    EXPECT_EQ(nullptr, script.FindBinding(3));
}

// A ground position with no map loaded takes height 0 and logs, rather than
// failing an assertion on the server's data.
TEST(QvCineScript, GroundPositionWithoutTerrain) {
    // A map left loaded by an earlier test could supply a height and hide the case tested here.
    ASSERT_EQ(nullptr, MapGetCurrent());
    AssertCapture asserts;
    TestLogLines log;
    TestCineScript s;
    s.Ground(1, -1200, 350);
    CineScript script(s.Size(), s.Data());
    ASSERT_NE(nullptr, script.FindToken(1));
    EXPECT_EQ(-1200.0f, script.FindToken(1)->x);
    EXPECT_EQ(0.0f, script.FindToken(1)->z);
    EXPECT_EQ(0u, script.GetStatementCount());
    EXPECT_TRUE(log.Saw(L"not on the terrain"));
    EXPECT_EQ(0u, asserts.count());
}

// Code 9 takes its height from the terrain of the loaded map (a slope
// 300 - 20 i + 7 j over vertex (i, j), 96 units apart, from (-3072, 3072)
// down): the map's altitude, the lowest over a disc of radius 1, is the
// slope's value less its gradient.  Code 8 keeps its own height.
TEST(QvCineScript, GroundPositionOnAFixtureMap) {
    TempDir dir;
    const std::wstring file = dir.file(L"cine.map");
    TestMapFile map = TestMapFile::Minimal(MAP_STAGE_BLOAT, file.c_str(), 2, 2, -3072.0f, -3072.0f);
    TestTerrainBloated terrain;
    terrain.dims[0] = terrain.dims[1] = 64;
    std::vector<float> rows(64 * 64);
    for (int j = 0; j < 64; ++j)
        for (int i = 0; i < 64; ++i)
            rows[j * 64 + i] = 300.0f - 20.0f * i + 7.0f * j;
    // The rows are filled as j * 64 + i, but the terrain layer stores its heights in chunk order.
    terrain.heights = TestTerrainChunkOrder(terrain.dims, rows);
    map.Add(MAP_LAYER_TERRAIN, MAP_STAGE_BLOAT, TestMapDeps({L"ground.dds"}), 1);
    map.Add(MAP_LAYER_TERRAIN, MAP_STAGE_BLOAT, terrain.Bytes());
    ASSERT_TRUE(map.WriteTo(file));
    ASSERT_TRUE(MapLoad(file.c_str(), 0, nullptr, nullptr));
    TestCineScript s;
    s.Ground(1, -1200, 350).Position(2, -1200, 350, 77);
    CineScript script(s.Size(), s.Data());
    // The checks after the close show that the height was stored at parse time. Closing here also
    // keeps a failing ASSERT below from leaving the map loaded for later tests.
    MapClose();
    ASSERT_NE(nullptr, script.FindToken(1));
    // Rows run towards smaller y, hence 3072 - y. Here u = 1872 / 96 = 19.5 and v = 2722 / 96 =
    // 28.354, so the slope gives 108.479; less the gradient of 0.221 the expected height is about
    // 108.258.
    const float u = (-1200.0f + 3072.0f) / 96.0f, v = (3072.0f - 350.0f) / 96.0f;
    const float gradient = sqrtf(20.0f * 20.0f + 7.0f * 7.0f) / 96.0f;
    EXPECT_NEAR(300.0f - 20.0f * u + 7.0f * v - gradient, script.FindToken(1)->z, 0.02f);
    EXPECT_EQ(350.0f, script.FindToken(1)->y);
    EXPECT_EQ(77.0f, script.FindToken(2)->z);
    EXPECT_EQ(0u, script.GetStatementCount());
}

TEST(QvCineScript, CutAndUnknownStatementsKeepWhatCameBefore) {
    struct {
        const char* what;
        std::vector<uint8_t> bytes;
        unsigned statements;
    } cases[] = {
        {"empty", {}, 0},
        {"last statement lacks two bytes",
         [] {
             TestCineScript s;
             s.Head(10, 0, 0).U16(1).Head(12, 1, 0).U16(2).U8(3).Head(20, 1, 0).U16(1).U16(2).U16(3);
             std::vector<uint8_t> b = s.Bytes();
             // The cut removes the third 16-bit argument of code 20. That statement is dropped
             // whole, and the two complete ones before it stay.
             b.resize(b.size() - 2);
             return b;
         }(),
         2},
        {"undefined code", [] { TestCineScript s; s.Head(28, 0, 0).U8(2); return s.Bytes(); }(), 1},
        {"code 95", [] { TestCineScript s; s.Head(28, 0, 0).U8(95); return s.Bytes(); }(), 1},
    };
    // Code 28 takes no arguments, so in the last two cases the byte after its head is read as the
    // next code, and parsing stops there with one statement kept.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LogQueue* queue = LogQueueOpen(0);
        CineScript script((unsigned)c.bytes.size(), c.bytes.data());
        unsigned notes = 0;
        int severity;
        while (const wchar_t* line = LogQueueRead(queue, &severity))
            if (wcsstr(line, L"Invalid cinematic script received"))
                ++notes;
        LogQueueClose(queue);
        EXPECT_EQ(c.statements, script.GetStatementCount());
        // One note per bad script, however it fails; the empty script counts as bad too.
        EXPECT_EQ(1u, notes);
    }
}
