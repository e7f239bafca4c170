// Spatial partition: grid shape and orientation, chunk rectangles at chunk
// borders and outside the world, and moves of objects checked against the
// invariant (one tag per chunk of the object's rectangle, and the chunk
// lists hold exactly those tags) after every step.
#include "engine/services/partition.h"

#include <set>
#include <utility>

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

}  // namespace
