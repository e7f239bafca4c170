// Chunk triangulation and stitching (see terraintri.h).  Each leaf box is a
// binary tree of right triangles whose bits live in the chunk box's
// triangle map; a leaf is refined along its sides as far as the area
// across is finer, and every split also splits its base neighbour, so no
// triangle vertex lies on another triangle's side.  Splits that reach
// another box of the chunk become box requests; splits that reach the
// adjacent chunk go on the edge list of that side and ask it to stitch.
#include "engine/map/terrain/terraintri.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "engine/map/terrain/terrainint.h"

namespace {

// The static lists are the four s_oldEdges, one per side. They never pass through
// TerrainEdgeListInit and are counted in advance.
enum : unsigned { EDGE_BLOCK_NODES = 32, STATIC_EDGE_LISTS = 4 };

// Nodes are allocated 32 at a time. A block is never freed on its own, as its nodes may be spread
// over several lists; next only serves to find all blocks at the end.
struct EdgeBlock {
    EdgeBlock* next;
    TerrainEdgeNode nodes[EDGE_BLOCK_NODES];
};

// The node store shared by the edge lists of all chunks. users counts the lists that may hold
// nodes, and the blocks are freed once only the static lists are left. This and the other static
// work arrays have no locking, so triangulation and stitching must not run concurrently.
struct EdgePool {
    TerrainEdgeNode* freeList = nullptr;
    EdgeBlock* blocks = nullptr;
    unsigned users = STATIC_EDGE_LISTS;     // the four static lists
    unsigned blockCount = 0;

    // Every list must be empty by now, as nodes still linked would point into freed memory. The
    // free list is reset for the same reason: its nodes lie in these blocks.
    void FreeBlocks() {
        while (blocks) {
            EdgeBlock* next = blocks->next;
            FREE(blocks);
            blocks = next;
        }
        freeList = nullptr;
        blockCount = 0;
    }
    ~EdgePool() { FreeBlocks(); }
};
EdgePool s_edgePool;

// A chunk's previous splits during its triangulation, and the box requests
// of the chunk being worked on.
TerrainEdgeList s_oldEdges[4];
// Asks for the leaf holding box to be split along the side edge, down to the scale of box.
// TerrainQueueNeighbourSplit adds these and RunRequests works them off.
struct BoxRequest {
    uint32_t box, edge;
};
TArray<BoxRequest> s_requests;

// The node's box and next are left over from earlier use; the caller must set both.
TerrainEdgeNode* NodeAlloc() {
    if (!s_edgePool.freeList) {
        EdgeBlock* block = static_cast<EdgeBlock*>(ALLOC(sizeof(EdgeBlock), 0));
        block->next = s_edgePool.blocks;
        s_edgePool.blocks = block;
        ++s_edgePool.blockCount;
        for (unsigned i = 0; i < EDGE_BLOCK_NODES; ++i) {
            block->nodes[i].next = s_edgePool.freeList;
            s_edgePool.freeList = &block->nodes[i];
        }
    }
    TerrainEdgeNode* node = s_edgePool.freeList;
    s_edgePool.freeList = node->next;
    return node;
}

}  // namespace

// Meant for a list not in use: nodes it held would be dropped without going back to the pool. Each
// call needs one matching TerrainEdgeListDestroy, or the blocks stay allocated.
void TerrainEdgeListInit(TerrainEdgeList* list) {
    list->m_count = 0;
    list->head = nullptr;
    ++s_edgePool.users;
}

// The nodes return to the pool's free list and can be reused at once; no memory is freed here.
void TerrainEdgeListClear(TerrainEdgeList* list) {
    while (TerrainEdgeNode* node = list->head) {
        list->head = node->next;
        node->next = s_edgePool.freeList;
        s_edgePool.freeList = node;
    }
    list->m_count = 0;
}

void TerrainEdgeListDestroy(TerrainEdgeList* list) {
    TerrainEdgeListClear(list);
    ASSERT(s_edgePool.users > STATIC_EDGE_LISTS);
    if (s_edgePool.users > STATIC_EDGE_LISTS)
        --s_edgePool.users;
    if (s_edgePool.users == STATIC_EDGE_LISTS) {
        // The last chunk list is gone. The static lists are emptied first, because their nodes lie
        // in the blocks about to be freed.
        for (TerrainEdgeList& old : s_oldEdges)
            TerrainEdgeListClear(&old);
        s_edgePool.FreeBlocks();
    }
}

void TerrainEdgeListPush(TerrainEdgeList* list, uint32_t box) {
    TerrainEdgeNode* node = NodeAlloc();
    node->box = box;
    node->next = list->head;
    list->head = node;
    ++list->m_count;
}

unsigned TerrainEdgePoolUsers() {
    return s_edgePool.users;
}

unsigned TerrainEdgePoolBlocks() {
    return s_edgePool.blockCount;
}

// Drops the work data between triangulations. The node blocks go only when no chunk list is left,
// since a live list may still have nodes in them.
void TerrainTriReleaseScratch() {
    for (TerrainEdgeList& old : s_oldEdges)
        TerrainEdgeListClear(&old);
    s_requests.Clear();
    if (s_edgePool.users == STATIC_EDGE_LISTS)
        s_edgePool.FreeBlocks();
}

// ---- triangle trees ----

namespace {

// Each code combines an orientation bit with a bit for the side, so that edge & EDGE_VERTICAL
// holds for left and right alike, while the full code still names one side.
enum : uint32_t {
    EDGE_VERTICAL = 0x10,
    EDGE_HORIZONTAL = 0x20,
    EDGE_LEFT = 0x11,
    EDGE_RIGHT = 0x12,
    EDGE_TOP = 0x24,
    EDGE_BOTTOM = 0x28,
    DIRECTIONS = 4,
};

// The edge code of the neighbour's side facing direction d.
const uint32_t kFacingEdge[DIRECTIONS] = {EDGE_RIGHT, EDGE_LEFT, EDGE_BOTTOM, EDGE_TOP};
// The side of a box that a created ancestor reaches across, by the box's
// position and the triangle's parity.
const uint32_t kNeighbourSide[8] = {EDGE_LEFT, EDGE_TOP, EDGE_TOP, EDGE_RIGHT, EDGE_BOTTOM, EDGE_LEFT, EDGE_RIGHT, EDGE_BOTTOM};

// Turns a code into the index used for neighbors, neighborOutside and edgeSplits. The value
// DIRECTIONS stands for no valid side, so callers can test it before indexing.
unsigned EdgeDirection(uint32_t edge) {
    switch (edge) {
        case EDGE_LEFT:
            return TERRAIN_SIDE_LEFT;
        case EDGE_RIGHT:
            return TERRAIN_SIDE_RIGHT;
        case EDGE_TOP:
            return TERRAIN_SIDE_UP;
        case EDGE_BOTTOM:
            return TERRAIN_SIDE_DOWN;
        default:
            return DIRECTIONS;
    }
}

// The triangle bits of one leaf box.
struct TriMap {
    // A set bit means the triangle exists. The tree is stored by index: 0 and 1 are the roots, and
    // triangle t has the children 2t + 2 and 2t + 3.
    uint8_t* bits;
    unsigned offset;
    unsigned finest;                    // first triangle of the finest level

    bool Test(unsigned t) const {
        const unsigned b = offset + t;
        return (bits[b >> 3] >> (b & 7)) & 1;
    }
    void Set(unsigned t) {
        const unsigned b = offset + t;
        bits[b >> 3] |= (uint8_t)(1u << (b & 7));
    }
    // A triangle counts as split when either child exists. The test against finest must come
    // first: the children of a finest triangle would lie beyond this leaf's bits, in those of
    // another leaf.
    bool IsTriSplit(unsigned t) const { return t < finest && (Test(2 * t + 2) || Test(2 * t + 3)); }
};

TriMap LeafMap(TerrainChunk* chunk, unsigned leaf) {
    const TerrainBoxEntry& e = TerrainBoxTable()[leaf];
    // All leaves share the bit array of the chunk's box 0 and differ in their offset. A leaf of
    // size 2 has 4 * 4 - 2 = 14 triangles in levels of 2, 4 and 8, so its finest level starts at 2
    // * 4 - 2 = 6.
    return {chunk->boxes[0].triMap, e.triBitOffset, 2u * e.size * e.size - 2};
}

// Only for t >= 2: triangles 4 and 5 give 1, while the roots 0 and 1 have no parent and would wrap
// around.
unsigned TriParent(unsigned t) {
    return t / 2 - 1;
}

// Splits triangle t; the outputs are optional.  Returns the number of
// children on the box's boundary (edgeChild: the last of them), 2 without
// edgeChild, 0 without firstChild either.
unsigned TerrainTriSplit(TriMap* map, unsigned t, unsigned* firstChild, unsigned* edgeChild, bool* ancestorSplit) {
    if (ancestorSplit)
        *ancestorSplit = false;
    if (t < map->finest)
        ASSERT_MSG(!map->IsTriSplit(t), "!triMap.IsTriSplit(triIndex)");
    if (t <= 1) {
        map->Set(t);
    } else if (!map->Test(t)) {
        // Triangle t does not exist yet, so its nearest existing ancestor is split first. With
        // just the roots present and t = 4, p is 1: bits 4 and 5 are set here, then 10 and 11
        // below. The caller is told, because that ancestor's split can affect the box on its other
        // side.
        unsigned p = TriParent(t);
        while (p > 1 && !map->Test(p))
            p = TriParent(p);
        ASSERT_MSG(p > 1 || map->Test(p), "success");
        map->Set(2 * p + 2);
        map->Set(2 * p + 3);
        if (ancestorSplit)
            *ancestorSplit = true;
    }
    map->Set(2 * t + 2);
    map->Set(2 * t + 3);
    if (!firstChild)
        return 0;
    *firstChild = 2 * t + 2;
    if (!edgeChild)
        return 2;
    const TerrainTriEntry* tris = TerrainTriTable();
    unsigned count = 0;
    // Only children on the box's boundary count. When both are, edgeChild is merely the second, so
    // the caller must choose by the side it works on.
    for (unsigned c = 2 * t + 2; c <= 2 * t + 3; ++c)
        if (tris[c].edge) {
            ++count;
            *edgeChild = c;
        }
    return count;
}

// One step down a side of the leaf: triangle has a leg or its long side there, and box is the
// sub-box of matching scale whose neighbour across edge decides whether to go finer.
struct TriEntry {
    uint32_t triangle, box, edge;
};
// A leaf's side work: at most 31 entries a side (1 + 2 + 4 + 8 + 16).
TriEntry s_entries[4 * 32];
// The box path of a forced edge split.
unsigned s_path[8];

struct TriContext {
    const uint32_t* gridDims;
    TArray<TerrainStitch>* stitchList;
};

// Whether the chunk lies on the terrain's border on side d.
bool OnBorder(const TerrainChunk* chunk, const uint32_t* gridDims, unsigned d) {
    switch (d) {
        case TERRAIN_SIDE_LEFT:
            return chunk->coord[0] == 0;
        case TERRAIN_SIDE_RIGHT:
            return chunk->coord[0] + 1 == gridDims[0];
        case TERRAIN_SIDE_UP:
            return chunk->coord[1] == 0;
        default:
            return chunk->coord[1] + 1 == gridDims[1];
    }
}

void TerrainQueueNeighbourSplit(TerrainChunk* chunk, unsigned box, unsigned triangle, const TriContext& ctx) {
    // box - 1 modulo 4 is the position among its siblings. Box 1 with an even triangle gives index
    // 0, the left side; with an odd one, index 1, the top.
    const uint32_t edge = kNeighbourSide[((box - 1) & 3) * 2 + (triangle & 1)];
    const unsigned d = EdgeDirection(edge);
    const TerrainBoxEntry& e = TerrainBoxTable()[box];
    const unsigned other = e.neighbor[d];
    if (!e.neighborOutside[d]) {
        // Inside the chunk the request waits in s_requests until all leaves are triangulated. None
        // is needed if the box across is split itself, as its leaves are finer already.
        if (!TerrainChunkBoxIsSplit(&chunk->boxes[0], other))
            s_requests.Add({other, kFacingEdge[d]});
        return;
    }
    if (OnBorder(chunk, ctx.gridDims, d))
        return;
    // The split is recorded even when the adjacent chunk is not built, so that it can be sent
    // later. The box number is the one used in that chunk, not in this one.
    TerrainEdgeListPush(&chunk->edgeSplits[d], other);
    TerrainChunk* n = chunk->neighbors[d];
    if (n && ChunkIsBuilt(n)) {
        // d ^ 1 is the opposite side, the one the neighbour sees this chunk on. The bit lets the
        // neighbour ask for these splits again after its own triangulation.
        n->edgeRequests |= (uint8_t)(1u << (d ^ 1));
        // At most one stitch entry per side is pending: the bit is set with the entry and cleared
        // by TerrainChunkStitchEdge, which sends the whole list at once.
        if (!(chunk->m_splitsToBeSent & (1u << d))) {
            chunk->m_splitsToBeSent |= (uint8_t)(1u << d);
            ctx.stitchList->Add({chunk->coord[0], chunk->coord[1], d});
        }
    }
}

void TerrainBoxTriangulate(TerrainChunk* chunk, unsigned leaf, const TriContext& ctx) {
    const TerrainBoxEntry* boxes = TerrainBoxTable();
    const TerrainTriEntry* tris = TerrainTriTable();
    const unsigned size = boxes[leaf].size;
    TriMap map = LeafMap(chunk, leaf);
    const unsigned bitCount = 4 * size * size - 2;
    // Only this leaf's bits may be cleared, as others can share its bytes. A leaf of size 1 may
    // start in the middle of a byte and owns just the upper half. A leaf of size 4 has 62 bits:
    // seven full bytes are zeroed, then the low six bits of the eighth.
    if (map.offset % 8) {
        ASSERT_MSG(map.offset % 8 == 4, "m_bitOffset % 8 == 4");
        ASSERT_MSG(bitCount == 2, "nodeCount == 2");
        map.bits[map.offset >> 3] &= (uint8_t)~(0xFu << 4);
    } else {
        const unsigned bytes = (bitCount + 7) / 8;
        const unsigned full = bitCount / 8;
        memset(map.bits + map.offset / 8, 0, full);
        if (bytes > full)
            map.bits[map.offset / 8 + full] &= (uint8_t)~((1u << (bitCount % 8)) - 1);
    }
    // The two halves of the leaf always exist. A leaf of size 1 ends here, as it has no finer
    // level.
    map.Set(0);
    map.Set(1);
    if (size == 1)
        return;

    unsigned head = 0, tail = 0;
    // Triangle 0 has the left and top sides of the leaf, triangle 1 the right and bottom. The
    // queue then follows each side from coarse to fine.
    s_entries[tail++] = {0, leaf, EDGE_LEFT};
    s_entries[tail++] = {0, leaf, EDGE_TOP};
    s_entries[tail++] = {1, leaf, EDGE_RIGHT};
    s_entries[tail++] = {1, leaf, EDGE_BOTTOM};
    while (head < tail) {
        const TriEntry entry = s_entries[head++];
        const unsigned d = EdgeDirection(entry.edge);
        ASSERT_MSG(d < DIRECTIONS, "Unknown edge type.");
        if (d >= DIRECTIONS)
            continue;
        const TerrainBoxEntry& b = boxes[entry.box];
        const TerrainChunk* owner = chunk;
        if (b.neighborOutside[d]) {
            // On the terrain's border or beside a missing chunk there is nothing to match, so that
            // side is not refined.
            if (OnBorder(chunk, ctx.gridDims, d) || !chunk->neighbors[d])
                continue;
            owner = chunk->neighbors[d];
        }
        const unsigned across = b.neighbor[d];
        // The side is fine enough unless the box across is split. Stopping here also ends the
        // descent, since the finer entries are only queued below.
        if (across >= TERRAIN_SPLIT_BOXES || !TerrainChunkBoxIsSplit(&owner->boxes[0], across))
            continue;

        const unsigned t = entry.triangle;
        unsigned firstChild = 2 * t + 2, edgeChild = 0, count = 0;
        // The triangle may have been split already, by the entry for its other side or as a base
        // neighbour. Its boundary children are then looked up again without another split.
        if (map.IsTriSplit(t)) {
            for (unsigned c = 2 * t + 2; c <= 2 * t + 3; ++c)
                if (tris[c].edge) {
                    ++count;
                    edgeChild = c;
                }
        } else {
            count = TerrainTriSplit(&map, t, &firstChild, &edgeChild, nullptr);
            const unsigned n = tris[t].baseNeighbor;
            // The split put a vertex in the middle of the long side, which the base neighbour
            // shares, so that one must be split as well.
            if (!map.IsTriSplit(n)) {
                bool ancestor = false;
                TerrainTriSplit(&map, n, nullptr, nullptr, &ancestor);
                if (ancestor)
                    TerrainQueueNeighbourSplit(chunk, entry.box, t, ctx);
            }
        }
        unsigned c = edgeChild;
        // A root triangle has both children on the boundary: the first belongs to its vertical
        // side, the second to its horizontal one.
        if (count == 2)
            c = (entry.edge & EDGE_VERTICAL) ? firstChild : firstChild + 1;
        // The first split only halves the diagonal. The child has the box's side as its long side,
        // so splitting the child is what puts a vertex in the middle of that side.
        if (!map.IsTriSplit(c))
            TerrainTriSplit(&map, c, nullptr, nullptr, nullptr);
        // The sub-boxes would have size 1, which cannot be split, so nothing across can be finer.
        if (b.size == 2)
            continue;
        const unsigned bb = entry.box;
        unsigned q0, q1;
        switch (entry.edge) {
            case EDGE_LEFT:
                q0 = 4 * bb + 3;
                q1 = 4 * bb + 1;
                break;
            case EDGE_RIGHT:
                q0 = 4 * bb + 2;
                q1 = 4 * bb + 4;
                break;
            case EDGE_TOP:
                q0 = 4 * bb + 1;
                q1 = 4 * bb + 2;
                break;
            default:
                q0 = 4 * bb + 4;
                q1 = 4 * bb + 3;
                break;
        }
        if (tail + 2 > sizeof(s_entries) / sizeof(s_entries[0]))
            continue;
        // The children of c each cover half the side, and q0 and q1 are the sub-boxes at those
        // halves in the same order. From leaf 0, triangle 0 and the left side, c is 2, which
        // queues triangle 6 in box 3 and triangle 7 in box 1.
        s_entries[tail++] = {2 * c + 2, q0, entry.edge};
        s_entries[tail++] = {2 * c + 3, q1, entry.edge};
    }
}

// Makes the leaf that holds box split its side `edge` down to box's scale.
void TerrainChunkForceEdge(TerrainChunk* chunk, unsigned box, uint32_t edge, const TriContext& ctx) {
    const unsigned leaf = TerrainChunkBoxContaining(&chunk->boxes[0], box);
    // Nothing to do if the leaf is box itself, or if the selection is split further at that place.
    if (leaf == box || TerrainChunkBoxIsSplit(&chunk->boxes[0], leaf))
        return;
    ASSERT_MSG(leaf < box, "leafBoxIndex < boxIndex");
    const unsigned p = (box - 1) / 4;
    unsigned steps = 0;
    // Collects the child positions from the parent of box up to the leaf; the loop below replays
    // them downwards as if the leaf were box 0. For box 30 in leaf 1, p is 7, the third child of
    // box 1, so one step of 2 is stored and e becomes 3.
    for (unsigned q = p; q != leaf && q > 0; q = (q - 1) / 4) {
        ASSERT_MSG(steps < CHUNK_SIZE_LOG2, "pathPtr - s_path < CHUNK_SIZE_LOG2");
        if (steps >= CHUNK_SIZE_LOG2)
            return;
        s_path[steps++] = (q - 1) & 3;
    }
    unsigned e = 0;
    while (steps)
        e = e * 4 + s_path[--steps] + 1;
    unsigned pair[2];
    TerrainBoxPair(e, pair);
    const bool rising = p == leaf || (p & 2) != 0;      // bottom-left to top-right diagonal
    unsigned t;
    // The diagonal decides which sides a triangle touches: with a rising one pair[0] lies at the
    // left and top, with a falling one at the left and bottom.
    if (rising)
        t = (edge == EDGE_LEFT || edge == EDGE_TOP) ? pair[0] : pair[1];
    else
        t = (edge == EDGE_LEFT || edge == EDGE_BOTTOM) ? pair[0] : pair[1];

    TriMap map = LeafMap(chunk, leaf);
    // From 6 on a triangle has a grandparent. If that is not split, the coarser scale is forced
    // first by the same steps for p, so that the parent of t exists. s_path is shared with this
    // inner call, which is why e had to be computed before it. The map sees the new bits, as both
    // calls work on the same array.
    if (t > 5 && !map.IsTriSplit(TriParent(TriParent(t))))
        TerrainChunkForceEdge(chunk, p, edge, ctx);
    if (!map.IsTriSplit(t)) {
        unsigned first = 0;
        bool ancestor = false;
        TerrainTriSplit(&map, t, &first, nullptr, &ancestor);
        const unsigned n = TerrainTriTable()[t].baseNeighbor;
        if (!map.IsTriSplit(n)) {
            TerrainTriSplit(&map, n, nullptr, nullptr, &ancestor);
            if (ancestor)
                TerrainQueueNeighbourSplit(chunk, p, t, ctx);
        }
    }
    // As in TerrainBoxTriangulate, the child whose long side is the wanted side is split too,
    // which puts the vertex on the side itself. The order of the children swaps with the diagonal.
    const unsigned c0 = 2 * t + 2;
    unsigned c;
    if (rising)
        c = (edge & EDGE_HORIZONTAL) ? c0 + 1 : c0;
    else
        c = (edge & EDGE_VERTICAL) ? c0 + 1 : c0;
    if (!map.IsTriSplit(c))
        TerrainTriSplit(&map, c, nullptr, nullptr, nullptr);
}

// The box requests in order; the array may grow while they are worked on.
void RunRequests(TerrainChunk* chunk, const TriContext& ctx) {
    for (unsigned i = 0; i < s_requests.Count(); ++i) {
        // Copied, not referenced: the call can add requests, and growing the array may move its
        // elements.
        const BoxRequest r = s_requests[i];
        TerrainChunkForceEdge(chunk, r.box, r.edge, ctx);
    }
}

bool ListHolds(const TerrainEdgeList* list, uint32_t box) {
    for (const TerrainEdgeNode* n = list->head; n; n = n->next)
        if (n->box == box)
            return true;
    return false;
}

}  // namespace

void TerrainChunkTriangulate(TerrainChunk* chunk, const uint32_t gridDims[2], TArray<TerrainCoord>* triangulateList,
                             TArray<TerrainStitch>* stitchList) {
    ASSERT_MSG(chunk->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION), "FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION)");
    const TriContext ctx = {gridDims, stitchList};
    // The leaf list must exist before the loop below and before TerrainChunkBoxContaining is asked
    // about this selection.
    TerrainChunkBoxBuildLeaves(&chunk->boxes[0]);
    for (unsigned d = 0; d < DIRECTIONS; ++d) {
        ASSERT_MSG(!s_oldEdges[d].m_count, "!m_count");
        TerrainEdgeListClear(&s_oldEdges[d]);
        // The nodes move to the static list. The chunk's list is then reset by hand, since
        // TerrainEdgeListClear would return nodes to the pool that s_oldEdges now holds.
        s_oldEdges[d] = chunk->edgeSplits[d];
        chunk->edgeSplits[d].m_count = 0;
        chunk->edgeSplits[d].head = nullptr;
        if (TerrainChunk* n = chunk->neighbors[d])
            n->edgeRequests &= (uint8_t)~(1u << (d ^ 1));
    }
    // A full resolution chunk gets no triangle trees and leaves its edge lists empty, so earlier
    // splits count as gone in the comparison below.
    if (!chunk->FlagTest(CHUNK_FLAG_FULL_RES)) {
        s_requests.SetCount(0);
        for (unsigned i = 0; i < chunk->boxes[0].listCount; ++i)
            TerrainBoxTriangulate(chunk, TerrainChunkBoxLeaf(&chunk->boxes[0], i), ctx);
        // Must wait for all leaves: each one clears its bits when it is triangulated, so a split
        // forced earlier would be wiped out.
        RunRequests(chunk, ctx);
    }
    for (unsigned d = 0; d < DIRECTIONS; ++d) {
        TerrainChunk* n = chunk->neighbors[d];
        if (n && ChunkIsBuilt(n) && !n->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION)) {
            // Forcing can only add splits to a neighbour. When an earlier request is no longer
            // made, the neighbour must therefore be triangulated anew to lose it; additional
            // requests are handled by stitching. A shorter list settles the question without a
            // search.
            bool gone = s_oldEdges[d].m_count > chunk->edgeSplits[d].m_count;
            for (const TerrainEdgeNode* node = s_oldEdges[d].head; node && !gone; node = node->next)
                gone = !ListHolds(&chunk->edgeSplits[d], node->box);
            if (gone) {
                // The flag is set together with the list entry, and the test above skips flagged
                // chunks, so a neighbour is not added twice.
                n->flags |= CHUNK_FLAG_AWAITING_TRIANGULATION;
                triangulateList->Add({n->coord[0], n->coord[1]});
            }
        }
        TerrainEdgeListClear(&s_oldEdges[d]);
    }
    chunk->flags &= ~(CHUNK_FLAG_AWAITING_TRIANGULATION | CHUNK_FLAG_UNTRIANGULATED);
    // The chunk is switched to the new selection before the leaves of the other one are released.
    chunk->currentBoxes = &chunk->boxes[0];
    TerrainChunkBoxFreeLeaves(&chunk->boxes[1]);
}

// Triangulating a chunk cleared the splits its neighbours had forced on it. For each side with a
// request bit, the neighbour there is put on the stitch list to send its splits again, unless it
// is already waiting to do so.
void TerrainChunkPostStitch(TerrainChunk* chunk, TArray<TerrainStitch>* stitchList) {
    for (unsigned i = 0; i < DIRECTIONS; ++i) {
        if (!(chunk->edgeRequests & (1u << i)))
            continue;
        TerrainChunk* n = chunk->neighbors[i];
        if (n && ChunkIsBuilt(n) && !(n->m_splitsToBeSent & (1u << (i ^ 1)))) {
            n->m_splitsToBeSent |= (uint8_t)(1u << (i ^ 1));
            stitchList->Add({n->coord[0], n->coord[1], i ^ 1});
        }
    }
}

void TerrainChunkStitchEdge(TerrainChunk* chunk, const uint32_t gridDims[2], TerrainChunk* neighbour,
                            unsigned direction, TArray<TerrainStitch>* stitchList) {
    ASSERT_MSG(direction < DIRECTIONS, "direction < DIRECTIONS");
    if (direction >= DIRECTIONS || !neighbour)
        return;
    const TriContext ctx = {gridDims, stitchList};
    // Cleared before the early return below, so that a later request can queue this side again
    // even if nothing is sent now.
    chunk->m_splitsToBeSent &= (uint8_t)~(1u << direction);
    // A neighbour whose (new) selection is not triangulated yet has no
    // triangles to split: its triangulation asks for the splits again
    // (its edgeRequests bit for this chunk stays set).
    if (neighbour->FlagTest(CHUNK_FLAG_AWAITING_TRIANGULATION | CHUNK_FLAG_UNTRIANGULATED))
        return;
    s_requests.SetCount(0);
    // Forcing adds to the neighbour's lists, so the list being walked does not change. Splits
    // already present cost little, since the triangle map is tested before each one.
    for (const TerrainEdgeNode* node = chunk->edgeSplits[direction].head; node; node = node->next)
        TerrainChunkForceEdge(neighbour, node->box, kFacingEdge[direction], ctx);
    // The forced splits may reach further boxes of the neighbour, handled here, or other chunks,
    // which go on stitchList for a later call.
    RunRequests(neighbour, ctx);
}
