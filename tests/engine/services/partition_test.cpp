// Spatial partition: grid shape and orientation, chunk rectangles at chunk
// borders and outside the world, and moves of objects checked against the
// invariant (one tag per chunk of the object's rectangle, and the chunk
// lists hold exactly those tags) after every step; the walker along
// segments and rays; polygons and grid coordinates.
#include "engine/services/partition.h"

#include <set>
#include <utility>
#include <vector>

#include "support/testsupport.h"

namespace {

struct Obj {
    int id;
    IPartition::Entry entry;
};

typedef std::set<std::pair<unsigned, unsigned>> Cells;

class MdlPartition : public testing::Test {
protected:
    void SetUp() override {
        m_part.m_tagOffset = (uint32_t)LINK_OFFSET(Obj, entry);
        // 3072 x 3072 units, chunks of 8 tiles (768 units): 4 x 4.
        m_part.Create({0.0f, 0.0f, 3072.0f, 3072.0f}, 8);
    }

    // The cells whose chunk lists hold the object, checked against its own
    // tag list and rectangle.
    Cells CellsOf(Obj* obj) {
        Cells fromChunks;
        for (unsigned row = 0; row < m_part.m_dims[1]; ++row)
            for (unsigned col = 0; col < m_part.m_dims[0]; ++col) {
                TList<IPartition::Tag>& tags = m_part.m_chunks[row * m_part.m_dims[0] + col].m_tags;
                for (IPartition::Tag* tag = tags.Head(); tag; tag = tags.Next(tag)) {
                    EXPECT_EQ(tag->m_x, col);
                    EXPECT_EQ(tag->m_y, row);
                    if (tag->m_object == obj) {
                        EXPECT_TRUE(fromChunks.insert({col, row}).second) << "two tags in one chunk";
                    }
                }
            }
        Cells fromEntry;
        for (IPartition::Tag* tag = obj->entry.m_tags.Head(); tag; tag = obj->entry.m_tags.Next(tag))
            fromEntry.insert({tag->m_x, tag->m_y});
        EXPECT_EQ(fromChunks, fromEntry);
        Cells fromRect;
        const uint8_t* r = obj->entry.m_chunkRect;
        for (unsigned y = r[1]; y < r[3]; ++y)
            for (unsigned x = r[0]; x < r[2]; ++x)
                fromRect.insert({x, y});
        EXPECT_EQ(fromChunks, fromRect);
        return fromChunks;
    }

    static Cells Columns(unsigned x0, unsigned x1, unsigned y0, unsigned y1) {
        Cells cells;
        for (unsigned y = y0; y < y1; ++y)
            for (unsigned x = x0; x < x1; ++x)
                cells.insert({x, y});
        return cells;
    }

    // The rectangle of columns x0..x1-1, rows y0..y1-1, inset by a unit.
    static PartitionRect Cover(unsigned x0, unsigned x1, unsigned y0, unsigned y1) {
        return {x0 * 768.0f + 1, 3072.0f - y1 * 768.0f + 1, x1 * 768.0f - 1, 3072.0f - y0 * 768.0f - 1};
    }

    IPartition m_part;
};

TEST_F(MdlPartition, ChunkSizesOutsideTwoToThirtyTwoAreRefused) {
    struct {
        unsigned tiles;
        const char* assertion;
    } cases[] = {
        {1, "chunkTilesXy >= MAP_VIS_TILES_PER_BIT_XY"},
        {3, "MathIsPow2(chunkTilesXy)"},
        {64, "chunkTilesXy < (1 << (MAP_VIS_TILES_PER_BIT_XY_LOG2 + MAP_VIS_MIP_LEVELS))"},
        {2, nullptr},
        {32, nullptr},
    };
    for (auto& k : cases) {
        AssertCapture capture;
        IPartition part;
        part.Create({0.0f, 0.0f, 6144.0f, 6144.0f}, k.tiles);
        if (k.assertion) {
            EXPECT_TRUE(capture.saw(k.assertion)) << k.tiles;
            EXPECT_FALSE(part.IsCreated()) << k.tiles;
        } else {
            EXPECT_EQ(capture.count(), 0u) << k.tiles;
            EXPECT_EQ(part.m_dims[0], 6144u / (k.tiles * 96)) << k.tiles;
        }
    }
}

// The world rectangle comes from a map file: a grid past 255 chunks a side
// is logged and gets no chunks; queries over it find nothing.
TEST_F(MdlPartition, GridPastTheTagsLimitIsLoggedAndEmpty) {
    AssertCapture capture;
    TestLogLines log;
    IPartition part;
    part.Create({0.0f, 0.0f, 256.0f * 16 * 96, 1536.0f}, 16);
    EXPECT_EQ(0u, capture.count());
    EXPECT_TRUE(log.Saw(L"Partition of 256 x 1 chunks refused"));
    EXPECT_EQ(0u, part.m_dims[0]);
    EXPECT_EQ(0u, part.m_dims[1]);
}

TEST_F(MdlPartition, GridRunsFromTheTopOfTheWorld) {
    ASSERT_EQ(m_part.m_dims[0], 4u);
    ASSERT_EQ(m_part.m_dims[1], 4u);
    const PartitionRect& first = m_part.m_chunks[0].m_rect;
    EXPECT_EQ(first.x0, 0.0f);
    EXPECT_EQ(first.x1, 768.0f);
    EXPECT_EQ(first.y0, 2304.0f);
    EXPECT_EQ(first.y1, 3072.0f);
    const PartitionRect& last = m_part.m_chunks[15].m_rect;
    EXPECT_EQ(last.x0, 2304.0f);
    EXPECT_EQ(last.y0, 0.0f);
}

TEST_F(MdlPartition, ChunkRectangles) {
    struct {
        PartitionRect rect;
        PartitionChunkRect want;
    } cases[] = {
        {{0, 0, 768, 3072}, {0, 0, 1, 4}},          // an edge on a border takes the chunk beginning there
        {{767, 2305, 769, 2306}, {0, 0, 2, 1}},
        {{-500, -500, 10000, 10000}, {0, 0, 4, 4}}, // clipped to the world
        {{4000, 0, 5000, 100}, {0, 0, 0, 0}},       // outside
        {{100, 100, 100, 900}, {0, 0, 0, 0}},       // zero width
    };
    for (auto& k : cases) {
        PartitionChunkRect got = m_part.GetChunkRect(k.rect);
        EXPECT_EQ(got.x0, k.want.x0);
        EXPECT_EQ(got.y0, k.want.y0);
        EXPECT_EQ(got.x1, k.want.x1);
        EXPECT_EQ(got.y1, k.want.y1);
    }
}

TEST_F(MdlPartition, QueriesListOnlyNonEmptyChunksAndForgetEarlierResults) {
    Obj a = {1, {}};
    m_part.Insert(&a, Cover(1, 3, 1, 2));
    m_part.ForEachInRect({0, 0, 4, 4});
    ASSERT_EQ(m_part.m_result.Count(), 2u);
    EXPECT_EQ(m_part.m_result[0], &m_part.m_chunks[1 * 4 + 1]);
    EXPECT_EQ(m_part.m_result[1], &m_part.m_chunks[1 * 4 + 2]);
    m_part.ForEachInRect(m_part.GetChunkRect({5000, 5000, 6000, 6000}));
    EXPECT_EQ(m_part.m_result.Count(), 0u);
    m_part.Remove(&a);
}

TEST_F(MdlPartition, MovesKeepOneTagPerChunkOfTheRectangle) {
    Obj a = {1, {}}, b = {2, {}};
    m_part.Insert(&b, Cover(0, 4, 0, 4));                    // a neighbour in every chunk
    struct {
        PartitionRect rect;
        Cells want;
    } steps[] = {
        {Cover(0, 4, 1, 2), Columns(0, 4, 1, 2)},
        {Cover(1, 3, 1, 2), Columns(1, 3, 1, 2)},              // shrinks on both sides
        {Cover(0, 4, 0, 3), Columns(0, 4, 0, 3)},              // grows on both sides and rows
        {Cover(1, 4, 1, 4), Columns(1, 4, 1, 4)},              // slides
        {Cover(3, 4, 3, 4), Columns(3, 4, 3, 4)},              // inside the old one
        {Cover(0, 1, 0, 1), Columns(0, 1, 0, 1)},              // disjoint
        {{-900, 100, -800, 200}, Cells()},                     // outside: removed
        {Cover(2, 3, 2, 3), Columns(2, 3, 2, 3)},
    };
    for (unsigned i = 0; i < sizeof(steps) / sizeof(steps[0]); ++i) {
        m_part.Insert(&a, steps[i].rect);
        EXPECT_EQ(CellsOf(&a), steps[i].want) << "step " << i;
        EXPECT_EQ(CellsOf(&b), Columns(0, 4, 0, 4)) << "step " << i;
    }

    // The same rectangle again relinks nothing.
    IPartition::Tag* tag = a.entry.m_tags.Head();
    m_part.Insert(&a, Cover(2, 3, 2, 3));
    EXPECT_EQ(a.entry.m_tags.Head(), tag);

    // A circle of radius 0 covers nothing: the object leaves its chunks and
    // its entry reads empty again.
    a.entry.m_queryMark[0] = 7;
    m_part.InsertCircle(&a, 1000.0f, 1000.0f, 0.0f);
    EXPECT_TRUE(CellsOf(&a).empty());
    EXPECT_EQ(a.entry.m_queryMark[0], 0xFFFFFFFFu);
    EXPECT_EQ(a.entry.m_queryMark[1], 0xFFFFFFFFu);

    m_part.Remove(&b);
    EXPECT_TRUE(CellsOf(&b).empty());
}

TEST_F(MdlPartition, ClearAndRecreateEmptyEveryObjectsEntry) {
    Obj a = {1, {}};
    m_part.Insert(&a, Cover(0, 2, 0, 2));
    m_part.Clear();
    EXPECT_TRUE(a.entry.m_tags.IsEmpty());
    EXPECT_EQ(a.entry.m_chunkRect[2], 0u);
    m_part.ForEachInRect({0, 0, 4, 4});
    EXPECT_EQ(m_part.m_result.Count(), 0u);

    m_part.Insert(&a, Cover(0, 2, 0, 2));
    m_part.Create({0.0f, 0.0f, 1536.0f, 1536.0f}, 8);
    EXPECT_TRUE(a.entry.m_tags.IsEmpty());
    EXPECT_EQ(m_part.m_dims[0], 2u);
    m_part.Insert(&a, {769.0f, 769.0f, 1535.0f, 1535.0f});
    EXPECT_EQ(CellsOf(&a), Columns(1, 2, 0, 1));
    m_part.Clear();
}

TEST_F(MdlPartition, SlidingRelinksOnlyTheStripsLeftAndEntered) {
    Obj a = {1, {}}, b = {2, {}};
    m_part.Insert(&a, Cover(0, 2, 1, 2));
    m_part.Insert(&b, Cover(1, 3, 1, 2));
    m_part.Insert(&a, Cover(1, 3, 1, 2));                    // one column to the right
    EXPECT_EQ(CellsOf(&a), Columns(1, 3, 1, 2));
    // The shared chunk keeps a's tag ahead of b's; the entered one has it last.
    auto order = [&](unsigned column) {
        std::vector<int> ids;
        TList<IPartition::Tag>& tags = m_part.m_chunks[1 * 4 + column].m_tags;
        for (IPartition::Tag* tag = tags.Head(); tag; tag = tags.Next(tag))
            ids.push_back(static_cast<Obj*>(tag->m_object)->id);
        return ids;
    };
    EXPECT_EQ(order(1), (std::vector<int>{1, 2}));
    EXPECT_EQ(order(2), (std::vector<int>{2, 1}));
    EXPECT_TRUE(order(0).empty());
    m_part.Clear();
}

// The cells a walk visits, as (column, row).
typedef std::vector<std::pair<unsigned, unsigned>> Path;

Path Walk(PartitionWalker& walker, bool started) {
    Path path;
    for (bool more = started; more && path.size() < 64; more = walker.Next())
        path.push_back({walker.m_cell[0], walker.m_cell[1]});
    return path;
}

TEST(MdlPartitionWalker, SegmentsAndRays) {
    const PartitionRect world = {0.0f, 0.0f, 3072.0f, 3072.0f};
    const unsigned cells[2] = {4, 4};
    PartitionWalker walker;
    walker.Init(world, cells);
    EXPECT_EQ(walker.m_cellSize[0], 768.0f);

    // Within one cell: that cell only, with its world rectangle.
    ASSERT_TRUE(walker.InitSegment({100, 3000}, {200, 2900}));
    PartitionRect cell = walker.GetCell();
    EXPECT_EQ(cell.x0, 0.0f);
    EXPECT_EQ(cell.y0, 2304.0f);
    EXPECT_EQ(cell.x1, 768.0f);
    EXPECT_EQ(cell.y1, 3072.0f);
    EXPECT_EQ(Walk(walker, true), (Path{{0, 0}}));

    struct {
        MathVec2 from, to;
        Path want;
    } segments[] = {
        {{100, 2900}, {2000, 2900}, {{0, 0}, {1, 0}, {2, 0}}},
        {{2000, 100}, {2000, 1000}, {{2, 3}, {2, 2}}},
        {{-500, 1000}, {1000, 1000}, {{0, 2}, {1, 2}}},          // enters at the left border
        {{1000, 5000}, {1000, 2000}, {{1, 0}, {1, 1}}},          // enters at the top
        {{-500, -500}, {-100, 5000}, {}},                        // never reaches the world
        {{-500, -500}, {-500, -500}, {}},                        // a point outside
    };
    for (auto& k : segments) {
        bool started = walker.InitSegment(k.from, k.to);
        EXPECT_EQ(started, !k.want.empty()) << k.from.x << "," << k.from.y;
        EXPECT_EQ(Walk(walker, started), k.want) << k.from.x << "," << k.from.y;
    }

    struct {
        MathVec2 pos, dir;
        PartitionRect clip;
        Path want;
    } rays[] = {
        {{100, 2000}, {0, 1}, world, {{0, 1}, {0, 0}}},          // ends past row 0
        {{1000, 100}, {-1, 0}, world, {{1, 3}, {0, 3}}},         // ends past column 0
        {{100, 100}, {1, 0}, {0, 0, 1600, 800}, {{0, 3}, {1, 3}, {2, 3}}},
        {{100, 100}, {1, 0}, {1600, 0, 3072, 800}, {}},          // starts outside the clip
        // Through the corners: the vertical step first.
        {{384, 2688}, {1, -1}, world, {{0, 0}, {0, 1}, {1, 1}, {1, 2}, {2, 2}, {2, 3}, {3, 3}}},
    };
    for (auto& k : rays) {
        walker.Init(world, cells);
        bool started = walker.InitClipped(k.pos, k.dir, k.clip);
        EXPECT_EQ(Walk(walker, started), k.want) << k.pos.x << "," << k.pos.y;
    }
}

// A segment through the common corner of four cells, whose first step
// lands on the corner only to within rounding, still visits the diagonal
// cell (the walk ended there before).
TEST(MdlPartitionWalker, ThroughACornerToWithinRounding) {
    const PartitionRect world = {-3072.0f, -3072.0f, 3072.0f, 3072.0f};
    const unsigned cells[2] = {2, 2};
    PartitionWalker walker;
    walker.Init(world, cells);
    struct {
        MathVec2 from, to;
        Path want;
    } segments[] = {
        {{-2880, 2880}, {2880, -2880}, {{0, 0}, {0, 1}, {1, 1}}},
        {{-2000.5f, 2000.5f}, {1000.25f, -1000.25f}, {{0, 0}, {0, 1}, {1, 1}}},
        {{2880, 2880}, {-2880, -2880}, {{1, 0}, {1, 1}, {0, 1}}},
    };
    for (auto& k : segments) {
        const bool started = walker.InitSegment(k.from, k.to);
        EXPECT_EQ(Walk(walker, started), k.want) << k.from.x << "," << k.from.y;
    }
}

TEST(MdlPartitionGeometry, PolygonContainsPoint) {
    auto poly = [](std::initializer_list<MathVec2> points) {
        TArray<MathVec2> p;
        for (const MathVec2& v : points)
            p.Add(v);
        return p;
    };
    TArray<MathVec2> square = poly({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    TArray<MathVec2> clockwise = poly({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    TArray<MathVec2> dot = poly({{5, 5}});
    // World-sized: the cross products pass 2^31.
    TArray<MathVec2> big = poly({{0, 0}, {800000, 0}, {800000, 800000}, {0, 800000}});
    struct {
        const TArray<MathVec2>* polygon;
        MathVec2 point;
        bool inside;
    } cases[] = {
        {&square, {5, 5}, true},
        {&square, {9.95f, 5}, false},      // a cross product below 1 counts as 0
        {&square, {15, 5}, false},
        {&square, {5, -1}, false},
        {&clockwise, {5, 5}, true},
        {&clockwise, {15, 5}, false},
        {&dot, {5, 5}, false},
        {&big, {400000, 400000}, true},
        {&big, {900000, 400000}, false},
        {&big, {-100000, 400000}, false},
    };
    for (auto& k : cases)
        EXPECT_EQ(PolygonContainsPoint(k.point, *k.polygon), k.inside) << k.point.x << "," << k.point.y;

    AssertCapture capture;
    EXPECT_FALSE(PolygonContainsPoint({0, 0}, TArray<MathVec2>()));
    EXPECT_TRUE(capture.saw("index < m_count"));
}

TEST(MdlPartitionGeometry, PolygonCentreAndGridCoordinates) {
    TArray<MathVec2> box;
    for (MathVec2 v : {MathVec2{0, 0}, MathVec2{4, 0}, MathVec2{4, 2}, MathVec2{0, 2}})
        box.Add(v);
    MathVec2 centre;
    float radiusSquared = -1.0f;
    PolygonGetCenterRadius(box, &centre, &radiusSquared);
    EXPECT_EQ(centre.x, 2.0f);
    EXPECT_EQ(centre.y, 1.0f);
    EXPECT_EQ(radiusSquared, 5.0f);
    box.Truncate(1);
    PolygonGetCenterRadius(box, &centre, &radiusSquared);
    EXPECT_EQ(centre.x, 0.0f);
    EXPECT_EQ(radiusSquared, 0.0f);

    struct {
        PartitionGridRect rect;
        PartitionGridCell origin;
        unsigned level;
        PartitionGridRect want;
    } cases[] = {
        {{37, 50, 45, 60}, {1, 2}, 0, {213, 210, 221, 220}},
        {{37, 50, 45, 60}, {20, 2}, 0, {0, 210, 8, 220}},        // a negative corner becomes 0, the size stays
        {{37, 50, 45, 60}, {1, 2}, 4, {48, 60, 56, 70}},
        {{37, 50, 45, 60}, {1, 2}, 2, {(9 - 1 + 12) * 4 + 1, (12 - 2 + 12) * 4 + 2, 0, 0}},
    };
    cases[3].want.x1 = cases[3].want.x0 + 8;
    cases[3].want.y1 = cases[3].want.y0 + 10;
    for (auto& k : cases) {
        PartitionGridRect out;
        PartitionGridCoords(k.rect, k.origin, k.level, &out);
        EXPECT_EQ(out.x0, k.want.x0) << k.level;
        EXPECT_EQ(out.y0, k.want.y0) << k.level;
        EXPECT_EQ(out.x1, k.want.x1) << k.level;
        EXPECT_EQ(out.y1, k.want.y1) << k.level;
    }
}

// The visible chunks: the visibility rows cover a window whose first cell
// is the chunk (rowsX, rowsY), not the partition's first chunk; chunks
// outside the window are not visible whatever the bits say.
TEST_F(MdlPartition, CollectFrustumReadsTheVisibilityWindow) {
    Obj a{1, {}}, b{2, {}}, c{3, {}};
    m_part.InsertCircle(&a, 100, 3000, 10);     // chunk (0, 0)
    m_part.InsertCircle(&b, 900, 3000, 10);     // chunk (1, 0)
    m_part.InsertCircle(&c, 2700, 100, 10);     // chunk (3, 3)
    // Level 2: chunks of 8 tiles, rows of 100 cells in 4 words.
    std::vector<uint32_t> rows0(100 * 4, 0), rows1(100 * 4, 0);
    rows0[0] = 1;                               // cell (0, 0): chunk (1, 0)
    rows1[0] = 1;
    rows1[3 * 4] = 1u << 2;                     // cell (2, 3): chunk (3, 3)
    m_part.m_frustumLevel = 2;
    m_part.m_frustumRange = 3;
    m_part.CollectFrustum({1000, 2000}, rows0.data(), rows1.data(), 1, 0);
    std::vector<std::pair<unsigned, uint32_t>> got;
    for (IPartition::Chunk* chunk : m_part.m_result)
        got.push_back({(unsigned)(chunk - m_part.m_chunks.Ptr()), chunk->m_user});
    const std::vector<std::pair<unsigned, uint32_t>> want = {{1, 3}, {15, 2}};
    EXPECT_EQ(want, got);
    // A window of one chunk each way around (3, 3).
    m_part.m_frustumRange = 1;
    m_part.CollectFrustum({2700, 100}, rows0.data(), rows1.data(), 1, 0);
    ASSERT_EQ(1u, m_part.m_result.Count());
    EXPECT_EQ(&m_part.m_chunks[15], m_part.m_result[0]);
    m_part.Clear();
}

}  // namespace
