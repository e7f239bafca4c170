// Spatial partition: the chunk grid, tags and rectangle queries.
//
// Tags come from a block pool, so placing an object allocates no heap memory
// per tag.  Insert keeps the invariant "an object has exactly one tag in each
// chunk of its rectangle" with as little relinking as it can: an object that
// slides relinks only the strips of chunks it left and entered.
#include "engine/services/partition.h"
#include <math.h>
#include <stdint.h>
#include <new>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/mathutil.h"

namespace {

const char* const TAG_POOL_NAME = "IPartition::Tag";

// Rounds to a 32-bit float (x87 keeps more otherwise).
float F32(float value) {
    // The volatile store forces the value out to 32 bits, so excess register precision is gone
    // before the caller multiplies, floors or compares it.
    volatile float rounded = value;
    return rounded;
}

// A comparison with NaN is false, so MaxF and MinF return b whenever either argument is NaN; the
// order of the arguments therefore matters.
float MaxF(float a, float b) { return a > b ? a : b; }
float MinF(float a, float b) { return a < b ? a : b; }
unsigned MaxU(unsigned a, unsigned b) { return a > b ? a : b; }
unsigned MinU(unsigned a, unsigned b) { return a < b ? a : b; }

// Touches only the rectangle and the marks. The tag list is the caller's business, so the entry is
// consistent only once its tags are freed as well.
void ResetEntry(IPartition::Entry* entry) {
    entry->m_chunkRect[0] = entry->m_chunkRect[1] = entry->m_chunkRect[2] = entry->m_chunkRect[3] = 0;
    entry->m_queryMark[0] = entry->m_queryMark[1] = 0xFFFFFFFFu;
}

// Uses <= rather than == because the overlap of two disjoint rectangles comes out inverted:
// columns 2..4 and 6..8 give a start of 6 and an end of 4.
bool RectEmpty(const uint8_t r[4]) {
    return r[2] <= r[0] || r[3] <= r[1];
}

}  // namespace

IPartition::Chunk::Chunk() : m_tags(LINK_OFFSET(Tag, m_chunkLink)), m_rect(), m_user(0) {}

IPartition::Entry::Entry() : m_tags(LINK_OFFSET(Tag, m_objectLink)), m_chunkRect(), m_queryMark() {
    // The initialiser list leaves the marks at 0, which could equal a real query number; the reset
    // turns them into 0xFFFFFFFF.
    ResetEntry(this);
}

IPartition::IPartition()
    : m_created(0), m_dims(), m_chunkSizeInv(0.0f), m_clamp(), m_worldRect(), m_chunks(), m_tagOffset(0),
      m_result(64) {
    BlockPoolInit(&m_tagPool);
}

IPartition::~IPartition() {
    PartitionDestruct();
}

void IPartition::PartitionDestruct() {
    m_result.Clear();
    // Every tag goes at once; the lists that still name them are unlinked
    // below without touching the freed blocks' neighbours one by one.
    for (unsigned i = m_chunks.Count(); i-- > 0;)
        m_chunks[i].m_tags.UnlinkAll();
    // The order matters: the chunk lists let go of their tags before the pool frees the blocks,
    // and the chunks are destroyed last, with empty lists.
    BlockPoolClear(&m_tagPool);
    DestroyChunks();
}

// The destructor calls pair with the placement new in Create. Tags must already be freed or
// unlinked, as both callers see to first.
void IPartition::DestroyChunks() {
    for (unsigned i = m_chunks.Count(); i-- > 0;)
        m_chunks[i].~Chunk();
    m_chunks.Clear();
}

void IPartition::Create(const PartitionRect& worldRect, unsigned chunkTilesXy) {
    ASSERT(MathIsPow2(chunkTilesXy));
    ASSERT(chunkTilesXy >= MAP_VIS_TILES_PER_BIT_XY);
    // The bound is 1 << (1 + 5) = 64, so 32 is the largest power of two that passes.
    ASSERT(chunkTilesXy < (1 << (MAP_VIS_TILES_PER_BIT_XY_LOG2 + MAP_VIS_MIP_LEVELS)));
    // Repeats the asserted conditions and returns before any member changes, so a refused size
    // leaves the existing grid and its tags as they were.
    if (!MathIsPow2(chunkTilesXy) || chunkTilesXy < MAP_VIS_TILES_PER_BIT_XY ||
        chunkTilesXy >= (1u << (MAP_VIS_TILES_PER_BIT_XY_LOG2 + MAP_VIS_MIP_LEVELS)))
        return;
    float side = (float)chunkTilesXy * WORLD_UNITS_PER_TILE;
    // Must come before the grid changes, because Clear finds the tags through the old chunk lists.
    if (m_created)
        Clear();
    else
        m_created = 1;

    m_worldRect = worldRect;
    m_chunkSizeInv = 1.0f / side;
    float extentX = F32(worldRect.x1 - worldRect.x0), extentY = F32(worldRect.y1 - worldRect.y0);
    // A negative or NaN extent fails the comparison and gives no columns. With 8 tiles a chunk the
    // side is 768 units, so a world 7680 wide gets 10 columns.
    unsigned dimX = extentX >= 0.0f ? MathRoundToUnsigned(F32(extentX * m_chunkSizeInv)) : 0;
    unsigned dimY = extentY >= 0.0f ? MathRoundToUnsigned(F32(extentY * m_chunkSizeInv)) : 0;
    // The rectangle comes from a map file: a grid the tags cannot index
    // gets no chunks and a log line.
    if (dimX >= 256 || dimY >= 256) {
        // Insert keeps half-open ends in bytes: 255 columns give a largest end of 255, while an
        // end of 256 would be cut to 0 and read as empty.
        LogMsg(LOG_SEVERITY_WARNING, "Partition of %u x %u chunks refused: at most 255 a side.\n", dimX, dimY);
        dimX = dimY = 0;
    }
    m_dims[0] = dimX;
    m_dims[1] = dimY;
    m_clamp = {0, 0, dimX, dimY};

    // The chunks' lists link to themselves, so the array is rebuilt rather
    // than moved; the queries' words stay where their chunks stay.
    unsigned count = dimX * dimY;
    unsigned oldCount = m_chunks.Count();
    TArray<uint32_t> users;
    if (users.SetCount(oldCount))
        for (unsigned i = 0; i < oldCount; ++i)
            users[i] = m_chunks[i].m_user;
    DestroyChunks();
    // On a failed allocation the dimensions and the clamp go to zero, so the queries see an empty
    // grid instead of indexing chunks that do not exist.
    if (!m_chunks.SetAlloc(count) || !m_chunks.SetCount(count)) {
        m_dims[0] = m_dims[1] = 0;
        m_clamp = {0, 0, 0, 0};
        return;
    }
    for (unsigned i = 0; i < count; ++i)
        new (&m_chunks[i]) Chunk;
    // The words are carried over by array index, not by place in the world: when the grid goes
    // from 10 to 12 columns, index 10 changes from row 1, column 0 to row 0, column 10.
    for (unsigned i = 0; i < count && i < users.Count(); ++i)
        m_chunks[i].m_user = users[i];

    // Rows run downward from the maximum y, and each row takes the y0 of the one above as its y1,
    // so neighbours share the same edge value. With a top of 1536 and a side of 768, row 0 spans
    // 768 to 1536 and row 1 spans 0 to 768.
    float y1 = worldRect.y1;
    for (unsigned row = 0; row < dimY; ++row) {
        float y0 = y1 - side;
        float x0 = worldRect.x0;
        for (unsigned column = 0; column < dimX; ++column) {
            Chunk& chunk = m_chunks[row * dimX + column];
            chunk.m_rect = {x0, y0, x0 + side, y1};
            x0 = x0 + side;
        }
        y1 = y0;
    }
}

// The partition keeps no list of its objects, so they are reached through the tags in the chunks.
// An object in several chunks has its entry reset once per tag, which does no harm.
void IPartition::Clear() {
    if (!m_created)
        return;
    for (unsigned i = 0; i < m_chunks.Count(); ++i) {
        TList<Tag>& tags = m_chunks[i].m_tags;
        while (Tag* tag = tags.Head()) {
            // The entry has to be reset before the tag is freed, since the tag holds the only
            // pointer to the object here. Freeing then unlinks the tag, which moves Head on and
            // ends the loop.
            ResetEntry(GetEntry(tag->m_object));
            FreeTag(tag);
        }
    }
}

// The destructor has to run before the block goes back to the pool, while the neighbours in both
// lists still point at this tag.
void IPartition::FreeTag(Tag* tag) {
    tag->~Tag();                                // unlinks it from both lists
    BlockPoolFree(&m_tagPool, tag);
}

// Meant for queries: the result can go straight to ForEachInRect. A rectangle that only touches
// the world's border has no area after clipping and gives the empty rectangle.
PartitionChunkRect IPartition::GetChunkRect(const PartitionRect& r) const {
    const PartitionRect& w = m_worldRect;
    float x0 = MaxF(r.x0, w.x0), y0 = MaxF(r.y0, w.y0);
    float x1 = MinF(r.x1, w.x1), y1 = MinF(r.y1, w.y1);
    if (!(x0 < x1 && y0 < y1))                  // also a NaN edge
        return {0, 0, 0, 0};
    return ChunkRectOf({x0, y0, x1, y1}, true);
}

// The chunks of a rectangle already clipped to the world.  Queries round the
// differences to floats as well as the products; insertion rounds only the
// products.
PartitionChunkRect IPartition::ChunkRectOf(const PartitionRect& i, bool roundDifferences) const {
    const PartitionRect& w = m_worldRect;
    float inv = m_chunkSizeInv;
    // The y differences are measured down from the world's top, so the rectangle's upper edge y1
    // gives the first row and its lower edge y0 gives the end row.
    float dx0 = i.x0 - w.x0, dy0 = w.y1 - i.y1, dx1 = i.x1 - w.x0, dy1 = w.y1 - i.y0;
    if (roundDifferences) {
        dx0 = F32(dx0);
        dy0 = F32(dy0);
        dx1 = F32(dx1);
        dy1 = F32(dy1);
    }
    // Floor for the start and ceiling for the end make the range half-open: with a side of 768, x
    // from 700 to 800 gives columns 0 to 2, exclusive. The rounding matters at borders: 768 times
    // the float nearest 1/768 is a hair above 1, and without F32 the ceiling could yield 2 and
    // take in a chunk that is not touched.
    return {MathFloorToUnsigned(F32(dx0 * inv)), MathFloorToUnsigned(F32(dy0 * inv)),
            MathCeilToUnsigned(F32(dx1 * inv)), MathCeilToUnsigned(F32(dy1 * inv))};
}

void IPartition::ForEachInRect(const PartitionChunkRect& c) {
    ASSERT(m_created);
    // Emptied before the created check, so an early return does not leave the chunks of the
    // previous query behind.
    m_result.Truncate(0);
    if (!m_created)
        return;
    // Callers may pass indexes beyond the grid; clamping keeps the array index below valid. The
    // chunks come out in row order, and their pointers last only until Create rebuilds the array.
    unsigned x0 = MaxU(c.x0, m_clamp.x0), y0 = MaxU(c.y0, m_clamp.y0);
    unsigned x1 = MinU(c.x1, m_clamp.x1), y1 = MinU(c.y1, m_clamp.y1);
    if (x1 <= x0 || y1 <= y0)
        return;
    for (unsigned row = y0; row < y1; ++row)
        for (unsigned column = x0; column < x1; ++column) {
            Chunk* chunk = &m_chunks[row * m_dims[0] + column];
            if (!chunk->m_tags.IsEmpty())
                m_result.Add(chunk);
        }
}

// Does not look for existing tags, so the caller must pass chunks the object is not yet in;
// otherwise it would get two tags in one chunk.
void IPartition::AddTags(void* object, Entry* entry, const uint8_t r[4]) {
    for (unsigned row = r[1]; row < r[3]; ++row)
        for (unsigned column = r[0]; column < r[2]; ++column) {
            void* block = BlockPoolAlloc(&m_tagPool, sizeof(Tag), TAG_POOL_NAME);
            if (!block)
                return;                         // out of memory, reported by the heap
            Tag* tag = new (block) Tag;
            tag->m_object = object;
            tag->m_x = (uint8_t)column;
            tag->m_y = (uint8_t)row;
            entry->m_tags.LinkTail(tag);
            m_chunks[row * m_dims[0] + column].m_tags.LinkTail(tag);
        }
}

void IPartition::RemoveTagsInRect(Entry* entry, const uint8_t r[4]) {
    for (Tag* tag = entry->m_tags.Head(); tag;) {
        // Fetched first, because FreeTag unlinks the tag and gives its memory back.
        Tag* next = entry->m_tags.Next(tag);
        if (tag->m_x >= r[0] && tag->m_x < r[2] && tag->m_y >= r[1] && tag->m_y < r[3])
            FreeTag(tag);
        tag = next;
    }
    if (entry->m_tags.IsEmpty())
        ResetEntry(entry);
}

// Clips the rectangle, turns it into chunk indexes and compares them with those stored in the
// entry. Equal indexes end the call with tags and query marks unchanged; otherwise either
// everything is placed anew or only the strips that differ are relinked.
void IPartition::Insert(void* object, const PartitionRect& r) {
    ASSERT(m_created);
    if (!m_created)
        return;
    Entry* e = GetEntry(object);
    const PartitionRect& w = m_worldRect;
    float x0 = MaxF(r.x0, w.x0), y0 = MaxF(r.y0, w.y0);
    float x1 = MinF(r.x1, w.x1), y1 = MinF(r.y1, w.y1);
    if (!(x0 < x1 && y0 < y1)) {                // outside the world, empty or not a number
        Remove(object);
        return;
    }
    PartitionChunkRect c = ChunkRectOf({x0, y0, x1, y1}, false);
    uint8_t n[4] = {(uint8_t)c.x0, (uint8_t)c.y0, (uint8_t)c.x1, (uint8_t)c.y1};
    uint8_t* o = e->m_chunkRect;
    if (n[0] == o[0] && n[1] == o[1] && n[2] == o[2] && n[3] == o[3])
        return;

    // The overlap of the old and new rectangles: the larger of the starts and the smaller of the
    // ends. Its chunks keep their tags when only strips are relinked.
    uint8_t in[4] = {(uint8_t)MaxU(o[0], n[0]), (uint8_t)MaxU(o[1], n[1]), (uint8_t)MinU(o[2], n[2]),
                     (uint8_t)MinU(o[3], n[3])};
    bool oldEmpty = RectEmpty(o);
    // The last condition holds when the old rectangle lies wholly inside the new one, so growing
    // from {2,2,4,4} to {2,2,5,4} frees 4 tags and adds 6.
    if (oldEmpty || RectEmpty(in) || (in[0] == o[0] && in[1] == o[1] && in[2] == o[2] && in[3] == o[3])) {
        // The old tags must go before AddTags, which would otherwise duplicate them. Remove also
        // resets the query marks, while the strip path keeps them.
        if (!oldEmpty)
            Remove(object);
        AddTags(object, e, n);
    } else {
        // The strips of a rectangle outside the overlap: whole columns left
        // and right of it, then rows above and below it within its columns.
        auto strips = [&](const uint8_t* outer, bool remove) {
            // The side strips take the full height and the other two only the columns of the
            // overlap, so no chunk is named twice. Moving {2,2,5,5} to {3,3,6,6} overlaps in
            // {3,3,5,5}: {2,2,3,5} and {3,2,5,3} lose 5 tags, {5,3,6,6} and {3,5,5,6} gain 5, and
            // 4 stay linked.
            uint8_t s[4][4] = {{outer[0], outer[1], in[0], outer[3]},
                               {in[2], outer[1], outer[2], outer[3]},
                               {in[0], outer[1], in[2], in[1]},
                               {in[0], in[3], in[2], outer[3]}};
            for (auto& strip : s) {
                if (RectEmpty(strip))
                    continue;
                if (remove)
                    RemoveTagsInRect(e, strip);
                else
                    AddTags(object, e, strip);
            }
        };
        strips(o, true);
        strips(n, false);
    }
    // Written last: o points into the entry, the strips are cut from its old values, and Remove
    // sets it to zero.
    o[0] = n[0];
    o[1] = n[1];
    o[2] = n[2];
    o[3] = n[3];
}

// Places the bounding square, so an object can hold tags in corner chunks the circle itself does
// not reach. A radius of 0 gives an empty rectangle, which removes the object.
void IPartition::InsertCircle(void* object, float centreX, float centreY, float radius) {
    Insert(object, {centreX - radius, centreY - radius, centreX + radius, centreY + radius});
}

void IPartition::Remove(void* object) {
    ASSERT(m_created);
    if (!m_created)
        return;
    Entry* e = GetEntry(object);
    ResetEntry(e);
    // Frees through the object's own list, so the cost depends on its tags and not on the grid. An
    // object without tags passes through unharmed.
    while (Tag* tag = e->m_tags.Head())
        FreeTag(tag);
}

// Either bitmap may be null and then contributes nothing. Chunks that are not collected keep an
// older m_user, so it has meaning only for the chunks in m_result.
void IPartition::CollectFrustum(const MathVec2& point, const uint32_t* rows0, const uint32_t* rows1, int rowsX,
                                int rowsY) {
    ASSERT_MSG(IsCreated(), "this->IsCreated()");
    m_result.Truncate(0);
    if (!m_created || !m_dims[0] || !m_dims[1])
        return;
    const PartitionRect& w = m_worldRect;
    // Clamped into the rectangle (a point that is not a number takes its
    // corner).
    float x = point.x >= w.x0 ? point.x : w.x0;
    float y = point.y >= w.y0 ? point.y : w.y0;
    // Staying one unit short of the right edge keeps the tile inside the grid: in a world 7680
    // wide, x is at most 7679 and gives tile 79, not 80.
    x = x <= w.x1 - 1.0f ? x : w.x1 - 1.0f;
    y = y <= w.y1 - 1.0f ? y : w.y1 - 1.0f;
    const unsigned tileX = (unsigned)floorf((x - w.x0) / WORLD_UNITS_PER_TILE);
    const unsigned tileY = (unsigned)floorf((w.y1 - y) / WORLD_UNITS_PER_TILE);
    // Turns tiles into chunks, so the level must match the chunk size given to Create: level 3
    // shifts by 4, which is 16 tiles a chunk, and tile 79 falls in chunk 4.
    const unsigned shift = m_frustumLevel + 1;
    const unsigned cx = tileX >> shift, cy = tileY >> shift;
    const unsigned range = m_frustumRange;
    // Unsigned subtraction would wrap near the left or top border, so the start stops at 0.
    unsigned x0 = cx > range ? cx - range : 0, y0 = cy > range ? cy - range : 0;
    // These ends are exclusive: a range of 2 around chunk 4 covers columns 2 to 5, and a range of
    // 0 covers nothing.
    unsigned x1 = cx + range, y1 = cy + range;
    x0 = MaxU(x0, m_clamp.x0);
    y0 = MaxU(y0, m_clamp.y0);
    x1 = MinU(MinU(x1, m_dims[0]), m_clamp.x1);
    y1 = MinU(MinU(y1, m_dims[1]), m_clamp.y1);
    const int cells = (int)(400u >> m_frustumLevel);
    const unsigned words = ((400u >> m_frustumLevel) + 31) >> 5;
    for (unsigned row = y0; row < y1; ++row)
        for (unsigned column = x0; column < x1; ++column) {
            Chunk* chunk = &m_chunks[row * m_dims[0] + column];
            if (chunk->m_tags.IsEmpty())
                continue;
            // Signed, because a chunk can lie left of or above the bitmap's window; negative
            // values must be rejected before the casts below.
            const int vx = (int)column - rowsX, vy = (int)row - rowsY;
            if (vx < 0 || vy < 0 || vx >= cells || vy >= cells)
                continue;
            // At level 3 a row has 50 cells in 2 words, so vx 37 and vy 4 select word 9, bit 5.
            const unsigned word = (unsigned)vy * words + (unsigned)vx / 32, bit = (unsigned)vx % 32;
            const uint32_t mark = (rows0 && (rows0[word] >> bit & 1) ? 1u : 0u) |
                                  (rows1 && (rows1[word] >> bit & 1) ? 2u : 0u);
            if (!mark)
                continue;
            chunk->m_user = mark;
            m_result.Add(chunk);
        }
}

// --- Walker -----------------------------------------------------------------

void PartitionWalker::Init(const PartitionRect& worldRect, const unsigned cellCount[2]) {
    // InitClipped sets this flag and InitSegment leaves it alone, so a segment walk after a
    // clipped one stays clipped unless Init runs in between.
    m_clipped = 0;
    m_clipCells = {0, 0, 0, 0};
    m_remaining = 0.0f;
    m_worldRect = worldRect;
    m_cellCount[0] = cellCount[0];
    m_cellCount[1] = cellCount[1];
    m_pos = {0.0f, 0.0f};
    m_dir = {0.0f, 0.0f};
    m_cell[0] = m_cell[1] = 0;
    m_cellSize[0] = (worldRect.x1 - worldRect.x0) / (float)cellCount[0];
    m_cellSize[1] = (worldRect.y1 - worldRect.y0) / (float)cellCount[1];
    SetCellEdges(worldRect);
}

// The four origins are the four corners of the cell. Next can therefore move the whole cell by
// shifting the origins, and GetCell reads the rectangle back from them.
void PartitionWalker::SetCellEdges(const PartitionRect& c) {
    float width = m_cellSize[0], height = m_cellSize[1];
    m_edges[EDGE_TOP] = {{c.x0, c.y1}, {width, 0.0f}};
    m_edges[EDGE_BOTTOM] = {{c.x1, c.y0}, {-width, 0.0f}};
    m_edges[EDGE_LEFT] = {{c.x0, c.y0}, {0.0f, height}};
    m_edges[EDGE_RIGHT] = {{c.x1, c.y1}, {0.0f, -height}};
}

// Also rejects a column or row that wrapped below 0: it becomes 0xFFFFFFFF, above the largest end
// CellIndex can give.
bool PartitionWalker::InClip() const {
    return m_cell[0] >= m_clipCells.x0 && m_cell[0] < m_clipCells.x1 && m_cell[1] >= m_clipCells.y0 &&
           m_cell[1] < m_clipCells.y1;
}

bool PartitionWalker::Start() {
    const PartitionRect& w = m_worldRect;
    // A grid without cells (or a world without area) has nothing to visit.
    if (!m_cellCount[0] || !m_cellCount[1] || !(m_cellSize[0] > 0.0f) || !(m_cellSize[1] > 0.0f))
        return false;
    if (!(m_pos.x >= w.x0 && m_pos.x < w.x1 && m_pos.y >= w.y0 && m_pos.y < w.y1)) {
        if (m_dir.x == 0.0f && m_dir.y == 0.0f)
            return false;
        // Enter at the nearest crossing of the world's border.
        float ww = w.x1 - w.x0, wh = w.y1 - w.y0;
        const Edge border[4] = {{{w.x0, w.y1}, {ww, 0.0f}},      // top
                                {{w.x1, w.y0}, {-ww, 0.0f}},     // bottom
                                {{w.x1, w.y1}, {0.0f, -wh}},     // right
                                {{w.x0, w.y0}, {0.0f, wh}}};     // left
        // Starting from the remaining length rejects a border that lies beyond the segment's end.
        // As the direction is a unit vector, t is a distance and can be taken off m_remaining.
        float best = m_remaining;
        bool hit = false;
        for (const Edge& edge : border) {
            float s, t;
            if (!MathIntersectLines2d(edge.origin, edge.vector, m_pos, m_dir, &s, &t))
                continue;
            if (s >= 0.0f && s <= 1.0f && t >= 0.0f && t <= best) {
                best = t;
                hit = true;
            }
        }
        if (!hit)
            return false;
        m_remaining -= best;
        m_pos.x += best * m_dir.x;
        m_pos.y += best * m_dir.y;
    }
    // Rounding at the border crossing can leave the position slightly outside, so it is clamped
    // before the cell is derived.
    float x = fminf(fmaxf(m_pos.x, w.x0), w.x1);
    float y = fmaxf(fminf(m_pos.y, w.y1), w.y0);
    float cx = floorf((x - w.x0) / m_cellSize[0]);
    float cy = floorf((w.y1 - y) / m_cellSize[1]);
    // Limited before the cast, since converting an out-of-range float to unsigned is undefined.
    // With 4 cells over 0 to 400, x = 400 gives 4 and is held to cell 3.
    m_cell[0] = cx > 0.0f ? (cx < (float)(m_cellCount[0] - 1) ? (unsigned)cx : m_cellCount[0] - 1) : 0;
    m_cell[1] = cy > 0.0f ? (cy < (float)(m_cellCount[1] - 1) ? (unsigned)cy : m_cellCount[1] - 1) : 0;
    // The ray is not advanced to the clip rectangle; a walk whose first cell lies outside it ends
    // here.
    if (m_clipped && !InClip())
        return false;
    PartitionRect cell;
    cell.x0 = w.x0 + (float)m_cell[0] * m_cellSize[0];
    cell.x1 = cell.x0 + m_cellSize[0];
    cell.y1 = w.y1 - (float)m_cell[1] * m_cellSize[1];
    cell.y0 = cell.y1 - m_cellSize[1];
    SetCellEdges(cell);
    return true;
}

bool PartitionWalker::InitSegment(const MathVec2& from, const MathVec2& to) {
    float dx = to.x - from.x, dy = to.y - from.y;
    float length = 0.0f;
    m_dir = {0.0f, 0.0f};
    // A segment of zero length keeps a zero direction, which avoids a division by zero: Start
    // still accepts its cell if the point is inside the world, and Next then returns false.
    if (dx != 0.0f || dy != 0.0f) {
        length = sqrtf(dx * dx + dy * dy);
        m_dir = {dx / length, dy / length};
    }
    m_pos = from;
    m_remaining = length;
    return Start();
}

namespace {

// A cell index from a cell coordinate, negative ones (and NaN) as 0.
unsigned CellIndex(float value) {
    if (!(value > 0.0f))
        return 0;
    // The limit is the largest float below 2^32, so larger values and infinity are capped instead
    // of going through an undefined cast.
    return value < 4294967040.0f ? (unsigned)value : 0xFFFFFF00u;
}

}  // namespace

bool PartitionWalker::InitClipped(const MathVec2& pos, const MathVec2& dir, const PartitionRect& clip) {
    const PartitionRect& w = m_worldRect;
    m_clipped = 1;
    m_pos = pos;
    m_dir = dir;
    m_remaining = INFINITY;
    float width = m_cellSize[0], height = m_cellSize[1];
    // With cells 100 wide from x = 0, a clip from 150 to 300 gives columns 1 and 2. A clip beyond
    // the world gives a start at or past the end, so InClip accepts nothing.
    m_clipCells.x0 = CellIndex(floorf((fmaxf(clip.x0, w.x0) - w.x0) / width));
    m_clipCells.y0 = CellIndex(floorf((w.y1 - fminf(clip.y1, w.y1)) / height));
    m_clipCells.x1 = CellIndex(ceilf((fminf(clip.x1, w.x1) - w.x0) / width));
    m_clipCells.y1 = CellIndex(ceilf((w.y1 - fmaxf(clip.y0, w.y0)) / height));
    return Start();
}

// On success moves the position to the crossing and uses up the distance; on failure changes
// nothing, so Next can go on to try another edge.
bool PartitionWalker::CrossEdge(const Edge& edge) {
    float s, t;
    if (!MathIntersectLines2d(edge.origin, edge.vector, m_pos, m_dir, &s, &t))
        return false;
    // Through a cell corner the first step lands on the corner only to
    // within rounding, and the crossing of the other edge there can come
    // out a hair behind the position or beside the edge: it still counts.
    const float slack = 1e-4f * fmaxf(m_cellSize[0], m_cellSize[1]);
    if (!(s >= -1e-4f && s <= 1.0f + 1e-4f && t >= -slack && t <= m_remaining))
        return false;
    // A crossing slightly behind counts as being here, so the position does not step back and
    // m_remaining does not grow.
    if (t < 0.0f)
        t = 0.0f;
    m_pos.x += t * m_dir.x;
    m_pos.y += t * m_dir.y;
    m_remaining -= t;
    return true;
}

// Tests only the edges the direction faces and crosses at most one per call, since CrossEdge moves
// the position when it succeeds.
bool PartitionWalker::Next() {
    float width = m_cellSize[0], height = m_cellSize[1];
    if (m_dir.y > 0.0f && CrossEdge(m_edges[EDGE_TOP])) {
        m_cell[1] -= 1;                          // past row 0 it wraps above the count
        for (Edge& edge : m_edges)
            edge.origin.y += height;
    } else if (m_dir.y < 0.0f && CrossEdge(m_edges[EDGE_BOTTOM])) {
        m_cell[1] += 1;
        for (Edge& edge : m_edges)
            edge.origin.y -= height;
    } else if (m_dir.x > 0.0f && CrossEdge(m_edges[EDGE_RIGHT])) {
        m_cell[0] += 1;
        for (Edge& edge : m_edges)
            edge.origin.x += width;
    } else if (m_dir.x < 0.0f && CrossEdge(m_edges[EDGE_LEFT])) {
        m_cell[0] -= 1;
        for (Edge& edge : m_edges)
            edge.origin.x -= width;
    } else {
        // No facing edge lies within the remaining distance: the walk ends inside the current
        // cell, and m_cell still names it.
        return false;
    }
    // A false result here comes after the step, so m_cell may already lie outside the grid or the
    // clip.
    if (m_clipped)
        return InClip();
    return m_cell[0] < m_cellCount[0] && m_cell[1] < m_cellCount[1];
}

PartitionRect PartitionWalker::GetCell() const {
    return {m_edges[EDGE_LEFT].origin.x, m_edges[EDGE_BOTTOM].origin.y, m_edges[EDGE_RIGHT].origin.x,
            m_edges[EDGE_TOP].origin.y};
}

// --- Polygons and grid coordinates -------------------------------------------

namespace {

// The sign of a cross product after truncation toward zero.  World
// coordinates make products of up to about 6e11, so the whole number is
// held in 64 bits; anything beyond that range keeps its sign.
int TruncatedSign(float cross) {
    if (cross != cross)
        return 0;
    // The limit sits below the 64-bit maximum of about 9.22e18, beyond which the cast would be
    // undefined.
    if (cross >= 9.0e18f)
        return 1;
    if (cross <= -9.0e18f)
        return -1;
    int64_t whole = (int64_t)cross;
    return whole > 0 ? 1 : whole < 0 ? -1 : 0;
}

}  // namespace

bool PolygonContainsPoint(const MathVec2& p, const TArray<MathVec2>& polygon) {
    unsigned count = polygon.Count();
    if (!count) {
        AssertFail("index < m_count", __FILE__, __LINE__);
        return false;
    }
    int winding = 0;
    for (unsigned i = 0; i < count; ++i) {
        const MathVec2& a = polygon[i];
        const MathVec2& b = polygon[i + 1 < count ? i + 1 : 0];
        float cross = F32(F32((b.x - a.x) * (p.y - a.y)) - F32((p.x - a.x) * (b.y - a.y)));
        // The half-open height test counts a vertex shared by two rising edges once and skips
        // horizontal edges. In the square (0,0), (10,0), (10,10), (0,10), the point (5,5) has a
        // cross product of 50 against the rising right edge and against the falling left one; only
        // the rising edge accepts a positive sign, so the winding is 1.
        if (a.y <= p.y && p.y < b.y) {
            if (TruncatedSign(cross) > 0)
                ++winding;
        } else if (b.y <= p.y && p.y < a.y) {
            if (TruncatedSign(cross) < 0)
                --winding;
        }
    }
    return winding != 0;
}

void PolygonGetCenterRadius(const TArray<MathVec2>& polygon, MathVec2* centre, float* radiusSquared) {
    unsigned count = polygon.Count();
    MathVec2 c = {0.0f, 0.0f};
    float best = 0.0f;
    // An empty polygon skips the division by its count and yields a centre and radius of zero.
    // Either output pointer may be null.
    if (count) {
        for (const MathVec2& point : polygon) {
            c.x += point.x;
            c.y += point.y;
        }
        c.x /= (float)count;
        c.y /= (float)count;
        for (const MathVec2& point : polygon) {
            float dx = point.x - c.x, dy = point.y - c.y;
            float d = dx * dx + dy * dy;
            if (d > best)
                best = d;
        }
    }
    if (centre)
        *centre = c;
    if (radiusSquared)
        *radiusSquared = best;
}

void PartitionGridCoords(const PartitionGridRect& rect, const PartitionGridCell& origin, unsigned level,
                         PartitionGridRect* out) {
    ASSERT(level < MAP_VIS_MIP_LEVELS);
    if (level >= MAP_VIS_MIP_LEVELS) {
        *out = {0, 0, 0, 0};
        return;
    }
    // A block is 16 cells wide at level 0 and 1 cell at level 4; the mask picks out the position
    // within the block.
    unsigned shift = 4 - level;
    unsigned mask = (1u << shift) - 1;
    // Unsigned arithmetic wraps where the signed form would overflow; the
    // result reads back as the two's complement value.
    auto corner = [&](int value, int originCell) {
        // At level 0 with origin 1, value 37 is block 2, cell 5, and gives (2 - 1 + 12) * 16 + 5 =
        // 213. Negative values work too: the left shift drops the zero bits the right shift
        // brought in, so -1 with origin 0 gives 191.
        unsigned v = ((((unsigned)value >> shift) - (unsigned)originCell + 12u) << shift) + ((unsigned)value & mask);
        int result = (int)v;
        return result < 0 ? 0 : result;
    };
    out->x0 = corner(rect.x0, origin.x);
    out->y0 = corner(rect.y0, origin.y);
    // Adds the original width to the new corner, even when that corner was raised to 0. Since
    // out->x0 is already written, out must not be the same object as rect.
    out->x1 = (int)((unsigned)rect.x1 - (unsigned)rect.x0 + (unsigned)out->x0);
    out->y1 = (int)((unsigned)rect.y1 - (unsigned)rect.y0 + (unsigned)out->y0);
}
