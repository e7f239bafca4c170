// The static chunk tables checked against facts derived here from the
// boxes' and triangles' geometry (positions from the parent chain, areas,
// shared sides, tile adjacency), never by re-running the builders; chunk
// boxes (splits, leaf order, checksum, chains) and the chain-node pool.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <set>
#include <utility>
#include <vector>

#include "engine/map/terrain/terraintables.h"
#include "tests/support/testsupport.h"

namespace {

// Position and size of a box from its number alone.
void TablesBoxGeometry(unsigned box, unsigned* x, unsigned* y, unsigned* size) {
    // Boxes are numbered like a four-way heap: the children of b are 4b+1 to 4b+4, so (b - 1) / 4
    // is the parent and (b - 1) % 4 the quarter. Box 7 gives quarter 2 of box 1, which is quarter
    // 0 of box 0.
    std::vector<unsigned> path;
    for (unsigned b = box; b > 0; b = (b - 1) / 4)
        path.push_back((b - 1) % 4);
    unsigned s = 32, px = 0, py = 0;
    // The path was collected from the box upwards, so it is walked backwards from the root. Bit 0
    // of a quarter moves right, bit 1 moves down: box 7 ends at (0, 8) with size 8. Box 0 has an
    // empty path and stays the whole 32 x 32 chunk.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        s /= 2;
        px += (*it & 1) ? s : 0;
        py += (*it & 2) ? s : 0;
    }
    *x = px;
    *y = py;
    *size = s;
}

// Signed coordinates, since the tests subtract them and the differences may be negative.
struct TablesPoint {
    int x, y;
};

TablesPoint TablesVertex(unsigned v) {
    unsigned x, y;
    TerrainTriVertex(v, &x, &y);
    return {(int)x, (int)y};
}

// Twice the signed area of a triangle.
int TablesArea2(TablesPoint a, TablesPoint b, TablesPoint c) {
    // Leaving out the division by two keeps the result an exact integer. The sign follows the
    // winding, so callers take abs().
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// The box is given the pool's address on reset and its chain nodes live there, so the pool is set
// up first and freed last.
struct MapTerrainBox : public ::testing::Test {
    TerrainChainPool pool;
    TerrainChunkBox box;
    void SetUp() override {
        ChainPoolInit(&pool);
        TerrainChunkBoxInit(&box);
        TerrainChunkBoxReset(&box, &pool);
    }
    void TearDown() override {
        TerrainChunkBoxDestroy(&box);
        ChainPoolFree(&pool);
    }
    // Reads the list as it was last built. After a reset that is the single leaf 0; after splits
    // the tests call TerrainChunkBoxBuildLeaves first.
    std::vector<unsigned> Leaves() {
        std::vector<unsigned> leaves;
        for (unsigned i = 0; i < box.listCount; ++i)
            leaves.push_back(TerrainChunkBoxLeaf(&box, i));
        return leaves;
    }
};

TEST(MapTerrainTables, BoxesByTheirGeometry) {
    const TerrainBoxEntry* boxes = TerrainBoxTable();
    for (unsigned b = 0; b < TERRAIN_BOXES; ++b) {
        unsigned x, y, s;
        TablesBoxGeometry(b, &x, &y, &s);
        const TerrainBoxEntry& e = boxes[b];
        ASSERT_EQ(s, e.size) << b;
        ASSERT_EQ(x, e.pos[0]) << b;
        ASSERT_EQ(y, e.pos[1]) << b;
        // Neighbours: the same size at the wrapped position beside it.
        const unsigned want[4][2] = {{(x - s) & 31, y}, {(x + s) & 31, y}, {x, (y - s) & 31}, {x, (y + s) & 31}};
        // Sides run left, right, top, bottom. The unsigned & 31 wraps at the chunk's border: x 0
        // with size 16 has its left neighbour at 16, and box 0 comes out as its own neighbour on
        // all four sides.
        for (unsigned d = 0; d < 4; ++d) {
            unsigned nx, ny, ns;
            TablesBoxGeometry(e.neighbor[d], &nx, &ny, &ns);
            ASSERT_EQ(s, ns) << b << " side " << d;
            ASSERT_EQ(want[d][0], nx) << b << " side " << d;
            ASSERT_EQ(want[d][1], ny) << b << " side " << d;
        }
        EXPECT_EQ(x == 0, e.neighborOutside[0] != 0);
        EXPECT_EQ(x + s == 32, e.neighborOutside[1] != 0);
        EXPECT_EQ(y == 0, e.neighborOutside[2] != 0);
        EXPECT_EQ(y + s == 32, e.neighborOutside[3] != 0);
        // Triangle bits: inside the 4094 bits, 4 mod 8 only for tiles.
        EXPECT_LE(e.triBitOffset + 4 * s * s - 2, 4094u) << b;
        // A box of size s covers 2s² smallest triangles, and with all coarser levels that makes 2
        // + 4 + ... + 2s² = 4s² - 2 bits: 4094 for the chunk, 2 for a tile. Sibling tiles lie 4
        // bits apart, so only they can start in the middle of a byte.
        if (e.triBitOffset % 8) {
            EXPECT_TRUE(e.triBitOffset % 8 == 4 && s == 1) << b;
        }
    }
    // Bit d is set when side d lies on the chunk's border, in the neighbours' order: box 1, top
    // left, has 1 + 4 = 5, and box 4, bottom right, has 2 + 8 = 10.
    const unsigned masks[5] = {15, 5, 6, 9, 10};
    // A first child starts at its parent's offset, so boxes 0, 1 and 5 all have 0.
    const unsigned offsets[7] = {0, 0, 1024, 2048, 3072, 0, 256};
    for (unsigned b = 0; b < 5; ++b)
        EXPECT_EQ(masks[b], boxes[b].edgeMask) << b;
    for (unsigned b = 0; b < 7; ++b)
        EXPECT_EQ(offsets[b], boxes[b].triBitOffset) << b;
    // Siblings' bit ranges never overlap.
    for (unsigned p = 0; p < TERRAIN_SPLIT_BOXES; ++p)
        for (unsigned k = 0; k < 3; ++k) {
            // Comparing consecutive siblings is enough, as the ranges then lie in rising order.
            // For p = 0, k = 0 the first range ends at 0 + 4 * 256 - 2 = 1022, below the next
            // start of 1024.
            const TerrainBoxEntry& c = boxes[4 * p + 1 + k];
            EXPECT_LE(c.triBitOffset + 4 * c.size * c.size - 2, boxes[4 * p + 2 + k].triBitOffset);
        }
}

TEST(MapTerrainTables, TrianglesSplitTheirParents) {
    const TerrainTriEntry* tris = TerrainTriTable();
    struct {
        unsigned vertex;
        TablesPoint at;
    } named[] = {{0, {0, 32}}, {1, {0, 0}},  {2, {32, 0}},  {3, {32, 32}}, {4, {16, 16}}, {5, {0, 16}},
                 {6, {16, 0}}, {7, {32, 16}}, {8, {16, 32}}, {9, {8, 24}},  {10, {8, 8}},  {1088, {1, 32}}};
    for (auto& k : named) {
        EXPECT_EQ(k.at.x, TablesVertex(k.vertex).x) << k.vertex;
        EXPECT_EQ(k.at.y, TablesVertex(k.vertex).y) << k.vertex;
    }
    const uint32_t* map = TerrainVertexMap();
    // The map is indexed by y * 33 + x, and only the low 16 bits of an entry are compared with the
    // vertex number.
    EXPECT_EQ(17u, map[8 * 33 + 16] & 0xFFFF);
    std::set<unsigned> seen;
    // The round trip from vertex to point and back fails if two vertices share a point; the 1089
    // distinct points are then the whole 33 x 33 grid.
    for (unsigned v = 0; v < TERRAIN_TRI_VERTICES; ++v) {
        const TablesPoint p = TablesVertex(v);
        EXPECT_EQ(v, map[p.y * 33 + p.x] & 0xFFFF);
        seen.insert((unsigned)(p.y * 33 + p.x));
    }
    EXPECT_EQ(1089u, seen.size());

    for (unsigned t = 0; t < TERRAIN_TRIANGLES; ++t) {
        // Vertex 0 is the apex with the right angle; vertices 1 and 2 are the ends of the
        // hypotenuse.
        const TablesPoint a = TablesVertex(tris[t].vertex[0]), b = TablesVertex(tris[t].vertex[1]),
                          c = TablesVertex(tris[t].vertex[2]);
        // A right angle at the apex, legs of equal length.
        const int abx = b.x - a.x, aby = b.y - a.y, acx = c.x - a.x, acy = c.y - a.y;
        ASSERT_EQ(0, abx * acx + aby * acy) << t;
        ASSERT_EQ(abx * abx + aby * aby, acx * acx + acy * acy) << t;
        const int area2 = abs(TablesArea2(a, b, c));
        if (t >= 2) {
            // Triangles 0 and 1 have no parent. From there on, each has two children: 2 and 3
            // belong to 0, 4 and 5 to 1, 6 and 7 to 2.
            const unsigned p = t / 2 - 1;
            const TablesPoint pb = TablesVertex(tris[p].vertex[1]), pc = TablesVertex(tris[p].vertex[2]);
            EXPECT_EQ((pb.x + pc.x) / 2, a.x) << t;      // apex at the parent's hypotenuse midpoint
            EXPECT_EQ((pb.y + pc.y) / 2, a.y) << t;
            const TablesPoint pa = TablesVertex(tris[p].vertex[0]);
            EXPECT_EQ(abs(TablesArea2(pa, pb, pc)), 2 * area2) << t;
        } else {
            // The two roots each cover half the chunk, so twice the area is 32 * 32.
            EXPECT_EQ(1024, area2);
        }
        // Size: the hypotenuse's extent on either axis... the legs for even
        // levels, the hypotenuse for odd ones.
        const int hx = abs(b.x - c.x), hy = abs(b.y - c.y);
        EXPECT_EQ((int)tris[t].size, hx > hy ? hx : hy) << t;
        // Base neighbours: same level, sharing the hypotenuse (mirrored
        // across the box side when it lies on one), and mutual.
        const unsigned n = tris[t].baseNeighbor;
        // Must hold before n is used as an index, hence ASSERT.
        ASSERT_LT(n, TERRAIN_TRIANGLES);
        EXPECT_EQ(t, tris[n].baseNeighbor) << t;
        const TablesPoint nb = TablesVertex(tris[n].vertex[1]), nc = TablesVertex(tris[n].vertex[2]);
        // Sets, because the two triangles may name the ends of the hypotenuse in opposite order.
        std::set<std::pair<int, int>> hyp = {{b.x, b.y}, {c.x, c.y}};
        std::set<std::pair<int, int>> other = {{nb.x, nb.y}, {nc.x, nc.y}};
        // A hypotenuse on the border has its partner at the opposite border of the same chunk: (0,
        // 0)-(0, 32) must match (32, 0)-(32, 32).
        if (b.x == c.x && (b.x == 0 || b.x == 32))
            hyp = {{32 - b.x, b.y}, {32 - c.x, c.y}};
        else if (b.y == c.y && (b.y == 0 || b.y == 32))
            hyp = {{b.x, 32 - b.y}, {c.x, 32 - c.y}};
        EXPECT_EQ(hyp, other) << t;
        // A whole side has to lie on the border; a single vertex touching it does not count.
        const bool onSide = (a.x == b.x && (a.x == 0 || a.x == 32)) || (a.y == b.y && (a.y == 0 || a.y == 32)) ||
                            (a.x == c.x && (a.x == 0 || a.x == 32)) || (a.y == c.y && (a.y == 0 || a.y == 32)) ||
                            (b.x == c.x && (b.x == 0 || b.x == 32)) || (b.y == c.y && (b.y == 0 || b.y == 32));
        EXPECT_EQ(onSide, tris[t].edge != 0) << t;
    }
    EXPECT_EQ(1u, tris[0].baseNeighbor);
}

TEST(MapTerrainTables, PairsCoverTheirSquares) {
    const unsigned first[5][2] = {{0, 1}, {7, 8}, {9, 10}, {6, 13}, {12, 11}};
    for (unsigned e = 0; e < 5; ++e) {
        unsigned pair[2];
        TerrainBoxPair(e, pair);
        EXPECT_EQ(first[e][0], pair[0]) << e;
        EXPECT_EQ(first[e][1], pair[1]) << e;
    }
    const TerrainTriEntry* tris = TerrainTriTable();
    for (unsigned e = 0; e < TERRAIN_BOXES; ++e) {
        unsigned x, y, s, pair[2];
        TablesBoxGeometry(e, &x, &y, &s);
        TerrainBoxPair(e, pair);
        int area2 = 0, leftCorners = 0;
        for (unsigned k = 0; k < 2; ++k)
            for (unsigned v = 0; v < 3; ++v) {
                const TablesPoint p = TablesVertex(tris[pair[k]].vertex[v]);
                ASSERT_TRUE((p.x == (int)x || p.x == (int)(x + s)) && (p.y == (int)y || p.y == (int)(y + s))) << e;
                // Half a square has either two corners on the left and one on the right or the
                // reverse, so counting the first triangle's left corners tells which half it is.
                leftCorners += k == 0 && p.x == (int)x;
            }
        for (unsigned k = 0; k < 2; ++k)
            area2 += abs(TablesArea2(TablesVertex(tris[pair[k]].vertex[0]), TablesVertex(tris[pair[k]].vertex[1]),
                                     TablesVertex(tris[pair[k]].vertex[2])));
        EXPECT_EQ((int)(2 * s * s), area2) << e;
        EXPECT_EQ(2, leftCorners) << e;     // the first holds the left side
    }
}

TEST(MapTerrainTables, TextureCoordinates) {
    const float* u = TerrainTexCoordTable();
    // The coordinates stop 1/2048 short of 0 and 1 at both ends.
    EXPECT_FLOAT_EQ(1.0f / 2048, u[0]);
    EXPECT_FLOAT_EQ(2047.0f / 2048, u[32]);
    for (unsigned i = 0; i < 32; ++i)
        EXPECT_LT(u[i], u[i + 1]);
}

TEST_F(MapTerrainBox, SplitsLeavesAndChecksum) {
    EXPECT_EQ(1u, box.leafCount);
    EXPECT_EQ(std::vector<unsigned>{0}, Leaves());
    TerrainChunkBoxSplit(&box, 0);
    TerrainChunkBoxBuildLeaves(&box);
    EXPECT_EQ(4u, box.leafCount);
    // The order goes round the square (top left, top right, bottom right, bottom left), so
    // consecutive leaves touch.
    EXPECT_EQ((std::vector<unsigned>{1, 2, 4, 3}), Leaves());
    // Tile 341 is the top-left one, below boxes 85, 21, 5 and 1. Box 1 is the leaf among these;
    // box 2 is a leaf itself.
    EXPECT_EQ(1u, TerrainChunkBoxContaining(&box, 341));
    EXPECT_EQ(2u, TerrainChunkBoxContaining(&box, 2));
    TerrainChunkBoxSplit(&box, 1);
    // Read before the leaves are rebuilt: splitting itself keeps the checksum up to date.
    EXPECT_EQ(0x1000Au, box.checksum);
    TerrainChunkBoxBuildLeaves(&box);
    // The top-left quarter's children enter from the bottom-left.
    EXPECT_EQ((std::vector<unsigned>{7, 5, 6, 8, 2, 4, 3}), Leaves());

    AssertCapture asserts;
    TerrainChunkBoxSplit(&box, 21);     // the child of box 5, which is not split
    EXPECT_TRUE(asserts.saw("m_boxMap[offset] & mask"));
    EXPECT_EQ(7u, box.leafCount);
    // Without this the next check could match a message left from the split above.
    asserts.clear();
    // With every parent split, the next call can fail only on its index: 341 = (1024 - 1) / 3 is
    // the first tile, one past the last box that can be split.
    TerrainChunkBoxSplitAll(&box);
    TerrainChunkBoxSplit(&box, 341);
    EXPECT_TRUE(asserts.saw("index < (MathRaise4(CHUNK_SIZE_LOG2) - 1) / 3"));
}

TEST_F(MapTerrainBox, FullSplitIsOneClosedPath) {
    TerrainChunkBoxSplitAll(&box);
    EXPECT_EQ(0xFFFFFFFFu, box.checksum);
    TerrainChunkBoxBuildLeaves(&box);
    const std::vector<unsigned> leaves = Leaves();
    ASSERT_EQ(1024u, leaves.size());
    // 1024 distinct numbers from 341 to 1364 leave no gap, so each tile occurs exactly once.
    std::set<unsigned> distinct(leaves.begin(), leaves.end());
    EXPECT_EQ(1024u, distinct.size());
    EXPECT_EQ(341u, *distinct.begin());
    EXPECT_EQ(1364u, *distinct.rbegin());
    auto tile = [](unsigned b) {
        unsigned x, y, s;
        TablesBoxGeometry(b, &x, &y, &s);
        return TablesPoint{(int)x, (int)y};
    };
    EXPECT_EQ(0, tile(leaves.front()).x);
    EXPECT_EQ(15, tile(leaves.front()).y);
    EXPECT_EQ(0, tile(leaves.back()).x);
    EXPECT_EQ(16, tile(leaves.back()).y);
    for (size_t i = 0; i < leaves.size(); ++i) {
        // The modulo compares the last leaf with the first as well, which closes the path.
        const TablesPoint a = tile(leaves[i]), b = tile(leaves[(i + 1) % leaves.size()]);
        // A distance of 1 means a shared side; tiles touching only at a corner would give 2.
        ASSERT_EQ(1, abs(a.x - b.x) + abs(a.y - b.y)) << i;
    }
    // Every box split one by one, parents first, gives the same leaves.
    TerrainChunkBox step;
    TerrainChunkBoxInit(&step);
    TerrainChunkBoxReset(&step, &pool);
    // Rising numbers put parents first, since (b - 1) / 4 is less than b.
    for (unsigned b = 0; b < TERRAIN_SPLIT_BOXES; ++b)
        TerrainChunkBoxSplit(&step, b);
    TerrainChunkBoxBuildLeaves(&step);
    EXPECT_EQ(1024u, step.leafCount);
    ASSERT_EQ(1024u, step.listCount);
    for (unsigned i = 0; i < 1024; ++i)
        ASSERT_EQ(leaves[i], TerrainChunkBoxLeaf(&step, i)) << i;
    TerrainChunkBoxDestroy(&step);
}

TEST_F(MapTerrainBox, ChainsHoldTheLeavesPastFour) {
    // 4 leaves inline; 7 and 19 one node; 22 two.
    struct {
        unsigned splits;
        unsigned nodes;
    } cases[] = {{1, 0}, {2, 1}, {6, 1}, {7, 2}};
    // Each split replaces one leaf by four, so k splits give 1 + 3k leaves. A node holds 16: 19
    // leaves put 15 in the chain and need one node, 22 put 18 there and need two.
    for (auto& k : cases) {
        TerrainChunkBoxReset(&box, &pool);
        for (unsigned b = 0; b < k.splits; ++b)
            TerrainChunkBoxSplit(&box, b);
        const unsigned before = pool.m_chunkBuffer.Count();
        TerrainChunkBoxBuildLeaves(&box);
        unsigned chain = 0;
        // Index 0 ends a chain, so entry 0 of the buffer never serves as a node.
        for (unsigned n = box.firstNode; n; n = pool.m_chunkBuffer[n].next)
            ++chain;
        EXPECT_EQ(k.nodes, chain) << k.splits;
        EXPECT_EQ(1 + 3 * k.splits, box.listCount);
        // At most, not exactly: nodes given back earlier are reused before the buffer grows.
        EXPECT_LE(pool.m_chunkBuffer.Count() - before, k.nodes);
        // The list reads back in order.
        std::vector<unsigned> leaves = Leaves();
        EXPECT_EQ(1 + 3 * k.splits, (unsigned)std::set<unsigned>(leaves.begin(), leaves.end()).size());
    }
    // The last node taken heads the chain; freed nodes come back first.
    TerrainChainPool fresh;
    ChainPoolInit(&fresh);
    const unsigned head = ChainAlloc(&fresh, 17);
    EXPECT_EQ(2u, head);
    EXPECT_EQ(1u, fresh.m_chunkBuffer[2].next);
    EXPECT_EQ(0u, fresh.m_chunkBuffer[1].next);
    EXPECT_EQ(0u, ChainAlloc(&fresh, 0));
    ChainFree(&fresh, head);
    // 32 entries fill exactly the two nodes just freed, so the count stays at 3: the unused entry
    // 0 and two nodes.
    EXPECT_EQ(2u, ChainAlloc(&fresh, 32));
    EXPECT_EQ(3u, fresh.m_chunkBuffer.Count());
    ChainPoolFree(&fresh);
}

TEST_F(MapTerrainBox, CopyMovesTheChain) {
    // Seven splits give 22 leaves, enough for the list to run on into chain nodes.
    for (unsigned b = 0; b < 7; ++b)
        TerrainChunkBoxSplit(&box, b);
    TerrainChunkBoxBuildLeaves(&box);
    const std::vector<unsigned> leaves = Leaves();
    TerrainChunkBox other;
    TerrainChunkBoxInit(&other);
    TerrainChunkBoxReset(&other, &pool);
    TerrainChunkBoxCopy(&other, &box);
    EXPECT_EQ(box.leafCount, other.leafCount);
    EXPECT_EQ(box.checksum, other.checksum);
    EXPECT_EQ(0, memcmp(box.m_boxMap, other.m_boxMap, TERRAIN_BOX_MAP_BYTES));
    // The source keeps its box map but loses its list, so the nodes have one owner and must not be
    // expected in both boxes.
    EXPECT_EQ(0u, box.firstNode);
    EXPECT_EQ(0u, box.listCount);
    ASSERT_EQ(leaves.size(), other.listCount);
    for (unsigned i = 0; i < other.listCount; ++i)
        EXPECT_EQ(leaves[i], TerrainChunkBoxLeaf(&other, i));
    AssertCapture asserts;
    TerrainChunkBoxMoveChain(&other, &other);
    EXPECT_TRUE(asserts.saw("rhs != this"));
    // Not covered by TearDown, and it has to go while the fixture's pool still exists.
    TerrainChunkBoxDestroy(&other);
}

}  // namespace
