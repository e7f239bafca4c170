// Terrain tables and chunk boxes (see terraintables.h).  The tables are
// computed by their rules in a static initialiser before any terrain
// exists; chunk boxes and the chain-node pool follow.
#include "engine/map/terrain/terraintables.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/services/space.h"

namespace {

// Children visiting orders, as the child positions 0 TL, 1 TR, 2 BL, 3 BR.
enum { TL = 0, TR = 1, BL = 2, BR = 3 };
// Consecutive entries in a row are children that share a side, so a walk never jumps diagonally.
// Each row must name all four children once, because BuildOrder links siblings straight from it.
const uint8_t kOrders[5][4] = {
    {TL, TR, BR, BL},
    {BL, TL, TR, BR},
    {TR, BR, BL, TL},
    {BL, BR, TR, TL},
    {TR, TL, BL, BR},
};
// The order of a child by its parent's order and its own position.
uint8_t ChildOrder(unsigned parentOrder, unsigned position) {
    // Columns: TL, TR, BR, BL children.
    static const uint8_t table[5][4] = {
        {1, 1, 2, 2},
        {1, 1, 4, 3},
        {3, 4, 2, 2},
        {2, 3, 3, 1},
        {4, 2, 1, 4},
    };
    // The lookup table lists BR before BL, while child positions count BL as 2 and BR as 3, so the
    // last two are swapped here. For parent order 1 and position 3 the column is 2 and the result
    // is 4.
    static const uint8_t column[4] = {0, 1, 3, 2};     // TL, TR, BL, BR -> column
    return table[parentOrder][column[position]];
}

struct TerrainTables {
    TerrainBoxEntry boxes[TERRAIN_BOXES];
    TerrainTriEntry tris[TERRAIN_TRIANGLES];
    uint16_t vertexPos[TERRAIN_TRI_VERTICES][2];
    // Indexed by y * 33 + x and holds the vertex number at that grid point, or 0xFFFF where no
    // triangle has a corner.
    uint32_t vertexMap[33 * 33];
    uint16_t firstChild[TERRAIN_SPLIT_BOXES];
    // Zero ends a sibling list. That is unambiguous because box 0 is the root and can be nobody's
    // sibling.
    uint16_t nextSibling[TERRAIN_BOXES];
    uint16_t pairs[TERRAIN_BOXES][2];
    float texCoords[33];

    // BuildPairs reads boxes, tris and vertexPos, so it has to run after the first two steps.
    // BuildOrder and BuildTexCoords depend on none of the others.
    TerrainTables() {
        BuildTriangles();
        BuildBoxes();
        BuildPairs();
        BuildOrder();
        BuildTexCoords();
    }

    // Level n holds the 2 << n triangles that start at index (2 << n) - 2: 0 and 1 are level 0, 2
    // to 5 level 1, 6 to 13 level 2.
    static unsigned TriLevel(unsigned t) {
        unsigned level = 0;
        while (t >= (2u << (level + 1)) - 2)
            ++level;
        return level;
    }

    // Numbers grid points in the order they are first asked for. Triangles that meet at a point
    // therefore share one vertex number, and changing the order of calls renumbers the vertices.
    unsigned VertexOf(unsigned x, unsigned y, unsigned* next) {
        uint32_t& entry = vertexMap[y * 33 + x];
        if (entry == 0xFFFF) {
            entry = *next;
            vertexPos[*next][0] = (uint16_t)x;
            vertexPos[*next][1] = (uint16_t)y;
            ++*next;
        }
        return entry;
    }

    void BuildTriangles() {
        for (uint32_t& v : vertexMap)
            v = 0xFFFF;
        unsigned next = 0;
        // These four calls fix the corner numbers 0 to 3 that the two root triangles below use
        // literally, so their order matters.
        VertexOf(0, 32, &next);
        VertexOf(0, 0, &next);
        VertexOf(32, 0, &next);
        VertexOf(32, 32, &next);
        // Vertex 0 of a triangle is its right-angled corner, and the hypotenuse runs from vertex 1
        // to vertex 2. The two roots share the diagonal from (32, 0) to (0, 32) and name each
        // other as base neighbour by hand, since the neighbour search starts at level 1.
        tris[0] = {{1, 2, 0}, 1, 1, 32};
        tris[1] = {{3, 0, 2}, 0, 1, 32};
        for (unsigned t = 2; t < TERRAIN_TRIANGLES; ++t) {
            // The children of triangle p are 2p + 2 and 2p + 3, so t / 2 - 1 gives the parent for
            // both. Parents have lower indices and are complete by the time they are read.
            const TerrainTriEntry& p = tris[t / 2 - 1];
            const unsigned a = p.vertex[0], b = p.vertex[1], c = p.vertex[2];
            const unsigned mx = (vertexPos[b][0] + vertexPos[c][0]) / 2u;
            const unsigned my = (vertexPos[b][1] + vertexPos[c][1]) / 2u;
            // The midpoint of the parent's hypotenuse becomes the right-angled corner of both
            // children, and the second child finds the vertex that the first one created.
            const unsigned m = VertexOf(mx, my, &next);
            const unsigned level = TriLevel(t);
            const bool first = (t & 1) == 0;            // 2p + 2
            const bool odd = (level & 1) != 0;
            TerrainTriEntry& e = tris[t];
            e.vertex[0] = (uint16_t)m;
            // Which half comes first alternates with the level, while both vertex orders keep the
            // parent's winding. Triangle 2 is the first child at odd level 1, so from root {1, 2,
            // 0} with midpoint 4 it becomes {4, 0, 1}, and triangle 3 becomes {4, 1, 2}.
            if (first == odd) {
                e.vertex[1] = (uint16_t)c;
                e.vertex[2] = (uint16_t)a;
            } else {
                e.vertex[1] = (uint16_t)a;
                e.vertex[2] = (uint16_t)b;
            }
            // Two levels of halving are needed to halve the square a triangle belongs to, so
            // levels 0 and 1 have size 32, levels 2 and 3 size 16.
            e.size = (uint8_t)(32 >> (level / 2));
        }
        ASSERT(next == TERRAIN_TRI_VERTICES);
        // Edge flags and base neighbours.
        for (unsigned t = 0; t < TERRAIN_TRIANGLES; ++t) {
            TerrainTriEntry& e = tris[t];
            e.edge = 0;
            // A side counts as an edge only if both its ends lie on the same outer line. Touching
            // the boundary with a single corner does not set the flag.
            for (unsigned s = 0; s < 3; ++s) {
                const uint16_t* p = vertexPos[e.vertex[s]];
                const uint16_t* q = vertexPos[e.vertex[(s + 1) % 3]];
                if ((p[0] == q[0] && (p[0] == 0 || p[0] == 32)) || (p[1] == q[1] && (p[1] == 0 || p[1] == 32)))
                    e.edge = 1;
            }
        }
        for (unsigned level = 1; level < 11; ++level) {
            const unsigned lo = (2u << level) - 2, hi = (2u << (level + 1)) - 2;
            for (unsigned t = lo; t < hi && t < TERRAIN_TRIANGLES; ++t) {
                const uint16_t* b = vertexPos[tris[t].vertex[1]];
                const uint16_t* c = vertexPos[tris[t].vertex[2]];
                // Triangle 2 has its hypotenuse on x = 0 from (0, 32) to (0, 0). Mirrored to x =
                // 32 it matches triangle 4, which becomes its base neighbour across the box
                // boundary.
                unsigned bx = b[0], by = b[1], cx = c[0], cy = c[1];
                // A hypotenuse on the box boundary meets the mirrored one of
                // the same-size box next to it.
                if (bx == cx && (bx == 0 || bx == 32))
                    bx = cx = 32 - bx;
                else if (by == cy && (by == 0 || by == 32))
                    by = cy = 32 - by;
                unsigned found = TERRAIN_TRIANGLES;
                for (unsigned u = lo; u < hi && u < TERRAIN_TRIANGLES; ++u) {
                    if (u == t)
                        continue;
                    const uint16_t* ub = vertexPos[tris[u].vertex[1]];
                    const uint16_t* uc = vertexPos[tris[u].vertex[2]];
                    // The two triangles may run along the shared hypotenuse in opposite
                    // directions, so both end orders are accepted.
                    if ((ub[0] == bx && ub[1] == by && uc[0] == cx && uc[1] == cy) ||
                        (ub[0] == cx && ub[1] == cy && uc[0] == bx && uc[1] == by)) {
                        found = u;
                        break;
                    }
                }
                ASSERT_MSG(found < TERRAIN_TRIANGLES, "No hypotenuse found\n");
                tris[t].baseNeighbor = (uint16_t)found;
            }
        }
    }

    // Sums the boxes of all coarser levels, 1 + 4 + 16 and so on, which gives starts of 0, 1, 5,
    // 21, 85 and 341.
    static unsigned LevelStart(unsigned level) { return ((1u << (2 * level)) - 1) / 3; }

    void BuildBoxes() {
        boxes[0] = {};
        boxes[0].size = 32;
        boxes[0].triBitOffset = 0;
        // Children of box b sit at 4b + 1 to 4b + 4. Going upwards guarantees that a box has its
        // size, position and bit offset before its children are derived from them.
        for (unsigned b = 0; b < TERRAIN_SPLIT_BOXES; ++b) {
            const unsigned s = boxes[b].size / 2u;
            for (unsigned k = 0; k < 4; ++k) {
                TerrainBoxEntry& c = boxes[4 * b + 1 + k];
                c = {};
                c.size = (uint16_t)s;
                // Bit 0 of k moves the child right and bit 1 moves it down, which matches the TL,
                // TR, BL, BR numbering.
                c.pos[0] = (uint16_t)(boxes[b].pos[0] + (k & 1 ? s : 0));
                c.pos[1] = (uint16_t)(boxes[b].pos[1] + (k & 2 ? s : 0));
                // A box of size s owns 4 * s * s triangle bits, and its children divide that range
                // without gaps. Under the root each child has 1024 bits, so the last one starts at
                // 3072.
                c.triBitOffset = (uint16_t)(boxes[b].triBitOffset + k * 4 * s * s);
            }
        }
        // Same-size neighbours through a position index per level.
        static uint16_t index[32][32];
        for (unsigned level = 0; level < 6; ++level) {
            const unsigned start = LevelStart(level), count = 1u << (2 * level);
            // The scratch index is reused for each level. This loop must finish before the
            // neighbour loop, which would otherwise read entries left from a coarser level.
            for (unsigned b = start; b < start + count; ++b)
                index[boxes[b].pos[1] / boxes[b].size][boxes[b].pos[0] / boxes[b].size] = (uint16_t)b;
            for (unsigned b = start; b < start + count; ++b) {
                TerrainBoxEntry& e = boxes[b];
                const int s = e.size, x = e.pos[0], y = e.pos[1];
                // Masking with 31 wraps across the boundary: x = 0 with size 8 gives 24, the box
                // at the far side. The root wraps onto itself. neighborOutside tells such a
                // wrapped neighbour from a real one, in the order left, right, smaller y, larger
                // y.
                const int nx[4] = {(x - s) & 31, (x + s) & 31, x, x};
                const int ny[4] = {y, y, (y - s) & 31, (y + s) & 31};
                for (unsigned d = 0; d < 4; ++d)
                    e.neighbor[d] = index[ny[d] / s][nx[d] / s];
                e.neighborOutside[0] = x - s < 0;
                e.neighborOutside[1] = x + s >= 32;
                e.neighborOutside[2] = y - s < 0;
                e.neighborOutside[3] = y + s >= 32;
                e.edgeMask = (uint8_t)((x == 0 ? 1 : 0) | (x + s == 32 ? 2 : 0) | (y == 0 ? 4 : 0) |
                                       (y + s == 32 ? 8 : 0));
            }
        }
    }

    // Pairs: the two triangles whose corners are all corners of the square
    // of relative box e; the one holding the square's left side first.
    void BuildPairs() {
        for (unsigned e = 0; e < TERRAIN_BOXES; ++e) {
            const unsigned s = boxes[e].size, x0 = boxes[e].pos[0], y0 = boxes[e].pos[1];
            // Only even levels hold triangles that are half of an upright square, which is why the
            // level advances by two per halving. Size 8 gives level 4, whose 32 triangles start at
            // index 30.
            const unsigned level = 2 * (5 - __builtin_ctz(s));      // size 32 -> 0, 16 -> 2 ...
            const unsigned lo = (2u << level) - 2;
            unsigned found[2], n = 0;
            for (unsigned t = lo; t < lo + (2u << level) && n < 2; ++t) {
                bool inside = true;
                for (unsigned v = 0; v < 3; ++v) {
                    const uint16_t* p = vertexPos[tris[t].vertex[v]];
                    inside &= (p[0] == x0 || p[0] == x0 + s) && (p[1] == y0 || p[1] == y0 + s);
                }
                if (inside)
                    found[n++] = t;
            }
            ASSERT(n == 2);
            // The first holds the left side: two corners with x == x0.
            unsigned left = 0;
            // Half a square has either two corners on the left side or just one, so checking the
            // first triangle found settles the order of both.
            for (unsigned v = 0; v < 3; ++v)
                left += vertexPos[tris[found[0]].vertex[v]][0] == x0;
            if (left == 2) {
                pairs[e][0] = (uint16_t)found[0];
                pairs[e][1] = (uint16_t)found[1];
            } else {
                pairs[e][0] = (uint16_t)found[1];
                pairs[e][1] = (uint16_t)found[0];
            }
        }
    }

    void BuildOrder() {
        static uint8_t order[TERRAIN_SPLIT_BOXES];
        order[0] = 0;
        // The last child of each parent is never assigned a sibling below, so it relies on this
        // zero to end its list.
        memset(nextSibling, 0, sizeof(nextSibling));
        for (unsigned b = 0; b < TERRAIN_SPLIT_BOXES; ++b) {
            const uint8_t* o = kOrders[order[b]];
            firstChild[b] = (uint16_t)(4 * b + 1 + o[0]);
            // The root uses order 0, so its children are visited as boxes 1, 2, 4, 3, and box 3
            // keeps a next sibling of 0.
            for (unsigned i = 0; i < 3; ++i)
                nextSibling[4 * b + 1 + o[i]] = (uint16_t)(4 * b + 1 + o[i + 1]);
            for (unsigned k = 0; k < 4; ++k) {
                const unsigned c = 4 * b + 1 + k;
                // Boxes of the finest level have no children and therefore need no visiting order.
                if (c < TERRAIN_SPLIT_BOXES)
                    order[c] = ChildOrder(order[b], k);
            }
        }
    }

    void BuildTexCoords() {
        // Spreads the coordinates evenly from 1/2048 to 2047/2048, with 0.5 at index 16. The last
        // entry is assigned directly, so it does not depend on rounding in the formula.
        for (unsigned i = 0; i < 32; ++i)
            texCoords[i] = 1.0f / 2048 + (float)i * (2047.0f / 2048 - 1.0f / 2048) / 32;
        texCoords[32] = 2047.0f / 2048;
    }
};

// The tables are built on the first call, so another static initialiser that asks for them early
// still gets complete ones.
const TerrainTables& Tables() {
    static const TerrainTables* s_tables = new TerrainTables();     // lives as long as the program
    return *s_tables;
}
// Built at start-up, before any terrain.
const TerrainTables& s_startTables = Tables();

// One allocation holds both maps: byte 0, then the box bits, then the triangle bits from
// TERRAIN_TRI_MAP_OFFSET. Freeing m_boxMap therefore also ends the life of triMap.
uint8_t* BoxMapAlloc() {
    uint8_t* map = static_cast<uint8_t*>(ALLOC(TERRAIN_BOX_MAP_BYTES, 0));
    memset(map, 0, TERRAIN_TRI_MAP_OFFSET);
    memset(map + TERRAIN_TRI_MAP_OFFSET, 0, TERRAIN_TRI_MAP_BYTES);
    map[0] = 255;
    return map;
}

// Returns the nodes to the pool and leaves an empty list. inlineLeaves keeps its old values, which
// count for nothing once listCount is 0.
void EmptyChain(TerrainChunkBox* box) {
    if (box->firstNode && box->m_allocator)
        ChainFree(box->m_allocator, box->firstNode);
    box->firstNode = 0;
    box->listCount = 0;
    box->fillNode = 0;
    box->fillPos = 0;
}

}  // namespace

const TerrainBoxEntry* TerrainBoxTable() {
    return Tables().boxes;
}

const TerrainTriEntry* TerrainTriTable() {
    return Tables().tris;
}

void TerrainTriVertex(unsigned vertex, unsigned* x, unsigned* y) {
    ASSERT(vertex < TERRAIN_TRI_VERTICES);
    if (vertex >= TERRAIN_TRI_VERTICES)
        vertex = 0;
    *x = Tables().vertexPos[vertex][0];
    *y = Tables().vertexPos[vertex][1];
}

const uint32_t* TerrainVertexMap() {
    return Tables().vertexMap;
}

unsigned TerrainBoxFirstChild(unsigned box) {
    ASSERT(box < TERRAIN_SPLIT_BOXES);
    return box < TERRAIN_SPLIT_BOXES ? Tables().firstChild[box] : 0;
}

unsigned TerrainBoxNextSibling(unsigned box) {
    ASSERT(box < TERRAIN_BOXES);
    return box < TERRAIN_BOXES ? Tables().nextSibling[box] : 0;
}

void TerrainBoxPair(unsigned e, unsigned pair[2]) {
    ASSERT(e < TERRAIN_BOXES);
    if (e >= TERRAIN_BOXES)
        e = 0;
    pair[0] = Tables().pairs[e][0];
    pair[1] = Tables().pairs[e][1];
}

const float* TerrainTexCoordTable() {
    return Tables().texCoords;
}

// ---- chain-node pool ----

void ChainPoolInit(TerrainChainPool* pool) {
    // Node indices held by chunk boxes lose their meaning here, so their chains have to be
    // released before the pool is reinitialised.
    pool->m_chunkBuffer.Clear();
    pool->m_chunkBuffer.GrowZero(1);        // index 0: none
    pool->freeHead = 0;
}

void ChainPoolFree(TerrainChainPool* pool) {
    pool->m_chunkBuffer.Clear();
    pool->freeHead = 0;
}

// Returns the first node of a chain long enough for leafCount leaves, or 0 for none. Nodes are put
// in front of the chain one at a time, taken from the free list before the buffer is grown.
unsigned ChainAlloc(TerrainChainPool* pool, unsigned leafCount) {
    unsigned head = 0;
    for (unsigned n = (leafCount + TERRAIN_CHAIN_LEAVES - 1) / TERRAIN_CHAIN_LEAVES; n; --n) {
        unsigned index = pool->freeHead;
        if (index) {
            pool->freeHead = pool->m_chunkBuffer[index].next;
        } else {
            if (!pool->m_chunkBuffer.Count())
                pool->m_chunkBuffer.GrowZero(1);
            ASSERT_MSG(pool->m_chunkBuffer.Count() < (1 << 16) - 1, "m_chunkBuffer.Count() < (1 << 16) - 1");
            // Links are 16 bits wide, which limits the node count. When the buffer cannot grow,
            // the nodes gathered so far are returned as a shorter chain, so callers must stop at a
            // zero link.
            if (pool->m_chunkBuffer.Count() >= (1 << 16) - 1 || !pool->m_chunkBuffer.GrowZero(1))
                break;
            index = pool->m_chunkBuffer.Count() - 1;
        }
        pool->m_chunkBuffer[index].next = (uint16_t)head;
        head = index;
    }
    return head;
}

void ChainFree(TerrainChainPool* pool, unsigned index) {
    while (index) {
        ASSERT_MSG(index < pool->m_chunkBuffer.Count(), "index < m_chunkBuffer.Count()");
        if (index >= pool->m_chunkBuffer.Count())
            return;
        TerrainChainNode& node = pool->m_chunkBuffer[index];
        // The link has to be read before it is overwritten, because the same field chains the free
        // list.
        const unsigned next = node.next;
        node.next = pool->freeHead;
        pool->freeHead = (uint16_t)index;
        index = next;
    }
}

// ---- chunk box ----

void TerrainChunkBoxInit(TerrainChunkBox* box) {
    // Wipes the whole struct without releasing anything, so it must not be used on a box that
    // already owns a map. The pool stays null until TerrainChunkBoxReset supplies one.
    memset(box, 0, sizeof(*box));
    box->leafCount = 1;
    box->m_boxMap = BoxMapAlloc();
    box->triMap = box->m_boxMap + TERRAIN_TRI_MAP_OFFSET;
    box->listCount = 1;
    box->inlineLeaves[0] = 0;
}

void TerrainChunkBoxDestroy(TerrainChunkBox* box) {
    EmptyChain(box);
    if (box->m_boxMap)
        MemFree(box->m_boxMap);
    box->m_boxMap = nullptr;
    box->triMap = nullptr;
}

void TerrainChunkBoxReset(TerrainChunkBox* box, TerrainChainPool* pool) {
    // Must come before the pool is replaced, since the old nodes belong to the old pool.
    EmptyChain(box);
    box->m_allocator = pool;
    box->leafCount = 1;
    box->checksum = 0;
    box->listCount = 1;
    box->inlineLeaves[0] = 0;
    if (!box->m_boxMap) {
        box->m_boxMap = BoxMapAlloc();
        box->triMap = box->m_boxMap + TERRAIN_TRI_MAP_OFFSET;
    }
    memset(box->m_boxMap, 0, TERRAIN_BOX_MAP_BYTES);
    box->m_boxMap[0] = 255;
}

void TerrainChunkBoxSplitAll(TerrainChunkBox* box) {
    memset(box->m_boxMap, 255, TERRAIN_TRI_MAP_OFFSET);
    memset(box->triMap, 255, TERRAIN_TRI_MAP_BYTES);
    // All 32 * 32 unit boxes are now leaves. The leaf list is not touched and has to be rebuilt
    // with TerrainChunkBoxBuildLeaves.
    box->leafCount = 1024;
    box->checksum = 0xFFFFFFFFu;
}

bool TerrainChunkBoxExists(const TerrainChunkBox* box, unsigned index) {
    if (index == 0)
        return true;
    if (index >= TERRAIN_BOXES)
        return false;
    // The root needs no bit, so box n uses bit n - 1, counted from byte 1. Box 10 is bit 9, which
    // is mask 2 in byte 2.
    const unsigned bit = index - 1;
    return (box->m_boxMap[1 + bit / 8] & (1u << (bit & 7))) != 0;
}

bool TerrainChunkBoxIsSplit(const TerrainChunkBox* box, unsigned index) {
    // Looking at the first child is enough, because a split sets the bits of all four children
    // together.
    return index < TERRAIN_SPLIT_BOXES && TerrainChunkBoxExists(box, 4 * index + 1);
}

// Expects an existing box that is not split yet, since leafCount grows on each accepted call. Only
// the maps' counters change; the leaf list stays as it was until it is rebuilt.
void TerrainChunkBoxSplit(TerrainChunkBox* box, unsigned index) {
    if (index > 0) {
        ASSERT_MSG(TerrainChunkBoxExists(box, index), "m_boxMap[offset] & mask");
        ASSERT_MSG(index < TERRAIN_SPLIT_BOXES, "index < (MathRaise4(CHUNK_SIZE_LOG2) - 1) / 3");
        if (!TerrainChunkBoxExists(box, index) || index >= TERRAIN_SPLIT_BOXES)
            return;
    }
    for (unsigned k = 0; k < 4; ++k) {
        // Child 4 * index + 1 + k has its bit one lower than its number. Splitting box 2 sets bits
        // 8 to 11, the low half of byte 2.
        const unsigned bit = 4 * index + k;
        box->m_boxMap[1 + bit / 8] |= (uint8_t)(1u << (bit & 7));
    }
    // One leaf gives way to four, a net gain of three. The new count also enters the checksum,
    // making it depend on the order of splits: root first adds 4, then box 2 adds 0x20005.
    box->leafCount += 3;
    box->checksum += (box->leafCount ^ index) | index << 16;
}

// Climbs to the parent until a box exists. Box 10 leads to 2 and then 0, and the root always ends
// the search.
unsigned TerrainChunkBoxContaining(const TerrainChunkBox* box, unsigned index) {
    while (index > 0 && !TerrainChunkBoxExists(box, index))
        index = (index - 1) / 4;
    return index;
}

void TerrainChunkBoxBuildLeaves(TerrainChunkBox* box) {
    // Sizes are in bytes: room for 1365 box numbers of 32 bits on the stack and 1024 leaves of 16
    // bits.
    uint32_t* stack = static_cast<uint32_t*>(SpaceAlloc(5460, false));
    uint16_t* leaves = static_cast<uint16_t*>(SpaceAlloc(2048, false));
    unsigned depth = 0, count = 0;
    stack[depth++] = 0;
    while (depth) {
        const unsigned b = stack[--depth];
        if (b < TERRAIN_SPLIT_BOXES && TerrainChunkBoxIsSplit(box, b)) {
            // Pushed in reverse so the first child in order comes off first.
            unsigned order[4], n = 0;
            for (unsigned c = TerrainBoxFirstChild(b); c && n < 4; c = TerrainBoxNextSibling(c))
                order[n++] = c;
            while (n)
                stack[depth++] = order[--n];
        } else if (count < 1024) {
            leaves[count++] = (uint16_t)b;
        }
    }
    // The old chain goes back first so that its nodes can be reused for the new one. It also
    // zeroes listCount, so the new count must be stored afterwards.
    EmptyChain(box);
    box->listCount = (uint16_t)count;
    for (unsigned i = 0; i < count && i < TERRAIN_INLINE_LEAVES; ++i)
        box->inlineLeaves[i] = leaves[i];
    // Leaves beyond the inline ones are stored only when there is a pool. TerrainChunkBoxLeaf
    // answers 0 for an entry whose node is absent.
    if (count > TERRAIN_INLINE_LEAVES && box->m_allocator) {
        box->firstNode = (uint16_t)ChainAlloc(box->m_allocator, count - TERRAIN_INLINE_LEAVES);
        unsigned node = box->firstNode, pos = 0;
        for (unsigned i = TERRAIN_INLINE_LEAVES; i < count && node; ++i) {
            if (pos == TERRAIN_CHAIN_LEAVES) {
                node = box->m_allocator->m_chunkBuffer[node].next;
                pos = 0;
                if (!node)
                    break;
            }
            box->m_allocator->m_chunkBuffer[node].values[pos++] = leaves[i];
            // After the loop these two name the last node written and the number of slots used in
            // it.
            box->fillNode = (uint16_t)node;
            box->fillPos = (uint16_t)pos;
        }
    }
    SpaceFree(leaves);
    SpaceFree(stack);
}

unsigned TerrainChunkBoxLeaf(const TerrainChunkBox* box, unsigned i) {
    ASSERT(i < box->listCount);
    if (i < TERRAIN_INLINE_LEAVES)
        return box->inlineLeaves[i];
    i -= TERRAIN_INLINE_LEAVES;
    unsigned node = box->firstNode;
    // Skips whole nodes, so the cost of a lookup grows with i. Reading the leaves in sequence this
    // way walks the chain again each time.
    while (node && i >= TERRAIN_CHAIN_LEAVES) {
        node = box->m_allocator->m_chunkBuffer[node].next;
        i -= TERRAIN_CHAIN_LEAVES;
    }
    return node ? box->m_allocator->m_chunkBuffer[node].values[i] : 0;
}

void TerrainChunkBoxMoveChain(TerrainChunkBox* box, TerrainChunkBox* rhs) {
    ASSERT_MSG(rhs != box, "rhs != this");
    if (rhs == box)
        return;
    // The box gives up its own nodes before it takes over those of rhs. No node is copied, and
    // since firstNode is an index into the pool, both boxes must use the same one.
    EmptyChain(box);
    ASSERT_MSG(rhs->m_allocator == box->m_allocator, "rhs->m_allocator == m_allocator");
    memcpy(box->inlineLeaves, rhs->inlineLeaves, sizeof(box->inlineLeaves));
    box->firstNode = rhs->firstNode;
    box->listCount = rhs->listCount;
    box->fillNode = rhs->fillNode;
    box->fillPos = rhs->fillPos;
    // Clearing rhs leaves a single owner for the chain, otherwise both boxes would later free the
    // same nodes.
    rhs->firstNode = 0;
    rhs->listCount = 0;
    rhs->fillNode = 0;
    rhs->fillPos = 0;
}

void TerrainChunkBoxFreeLeaves(TerrainChunkBox* box) {
    // The box map, leafCount and checksum survive, so TerrainChunkBoxBuildLeaves can recreate the
    // list later.
    EmptyChain(box);
}

void TerrainChunkBoxCopy(TerrainChunkBox* box, TerrainChunkBox* rhs) {
    ASSERT_MSG(rhs != box, "rhs != this");
    if (rhs == box)
        return;
    box->leafCount = rhs->leafCount;
    // Both boxes need their maps allocated already. The maps are duplicated but the leaf list is
    // moved, so rhs keeps its splits and ends with an empty list.
    memcpy(box->m_boxMap, rhs->m_boxMap, TERRAIN_BOX_MAP_BYTES);
    box->checksum = rhs->checksum;
    TerrainChunkBoxMoveChain(box, rhs);
}
