// Spatial partition: the chunk grid, tags and rectangle queries.
//
// Tags come from a block pool, so placing an object allocates no heap memory
// per tag.  Insert keeps the invariant "an object has exactly one tag in each
// chunk of its rectangle" with as little relinking as it can: an object that
// slides relinks only the strips of chunks it left and entered.
#include "engine/services/partition.h"
#include <new>
#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/mathutil.h"

namespace {

const char* const TAG_POOL_NAME = "IPartition::Tag";

// Rounds to a 32-bit float (x87 keeps more otherwise).
float F32(float value) {
    volatile float rounded = value;
    return rounded;
}

float MaxF(float a, float b) { return a > b ? a : b; }
float MinF(float a, float b) { return a < b ? a : b; }
unsigned MaxU(unsigned a, unsigned b) { return a > b ? a : b; }
unsigned MinU(unsigned a, unsigned b) { return a < b ? a : b; }

void ResetEntry(IPartition::Entry* entry) {
    entry->m_chunkRect[0] = entry->m_chunkRect[1] = entry->m_chunkRect[2] = entry->m_chunkRect[3] = 0;
    entry->m_queryMark[0] = entry->m_queryMark[1] = 0xFFFFFFFFu;
}

bool RectEmpty(const uint8_t r[4]) {
    return r[2] <= r[0] || r[3] <= r[1];
}

}  // namespace

IPartition::Chunk::Chunk() : m_tags(LINK_OFFSET(Tag, m_chunkLink)), m_rect(), m_user(0) {}

IPartition::Entry::Entry() : m_tags(LINK_OFFSET(Tag, m_objectLink)), m_chunkRect(), m_queryMark() {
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
    BlockPoolClear(&m_tagPool);
    DestroyChunks();
}

void IPartition::DestroyChunks() {
    for (unsigned i = m_chunks.Count(); i-- > 0;)
        m_chunks[i].~Chunk();
    m_chunks.Clear();
}

void IPartition::Create(const PartitionRect& worldRect, unsigned chunkTilesXy) {
    ASSERT(MathIsPow2(chunkTilesXy));
    ASSERT(chunkTilesXy >= MAP_VIS_TILES_PER_BIT_XY);
    ASSERT(chunkTilesXy < (1 << (MAP_VIS_TILES_PER_BIT_XY_LOG2 + MAP_VIS_MIP_LEVELS)));
    if (!MathIsPow2(chunkTilesXy) || chunkTilesXy < MAP_VIS_TILES_PER_BIT_XY ||
        chunkTilesXy >= (1u << (MAP_VIS_TILES_PER_BIT_XY_LOG2 + MAP_VIS_MIP_LEVELS)))
        return;
    float side = (float)chunkTilesXy * WORLD_UNITS_PER_TILE;
    if (m_created)
        Clear();
    else
        m_created = 1;

    m_worldRect = worldRect;
    m_chunkSizeInv = 1.0f / side;
    float extentX = F32(worldRect.x1 - worldRect.x0), extentY = F32(worldRect.y1 - worldRect.y0);
    unsigned dimX = extentX >= 0.0f ? MathRoundToUnsigned(F32(extentX * m_chunkSizeInv)) : 0;
    unsigned dimY = extentY >= 0.0f ? MathRoundToUnsigned(F32(extentY * m_chunkSizeInv)) : 0;
    ASSERT(dimX < 256);
    ASSERT(dimY < 256);
    if (dimX >= 256 || dimY >= 256)
        dimX = dimY = 0;                        // a grid the tags cannot index: no chunks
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
    if (!m_chunks.SetAlloc(count) || !m_chunks.SetCount(count)) {
        m_dims[0] = m_dims[1] = 0;
        m_clamp = {0, 0, 0, 0};
        return;
    }
    for (unsigned i = 0; i < count; ++i)
        new (&m_chunks[i]) Chunk;
    for (unsigned i = 0; i < count && i < users.Count(); ++i)
        m_chunks[i].m_user = users[i];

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

void IPartition::Clear() {
    if (!m_created)
        return;
    for (unsigned i = 0; i < m_chunks.Count(); ++i) {
        TList<Tag>& tags = m_chunks[i].m_tags;
        while (Tag* tag = tags.Head()) {
            ResetEntry(GetEntry(tag->m_object));
            FreeTag(tag);
        }
    }
}

void IPartition::FreeTag(Tag* tag) {
    tag->~Tag();                                // unlinks it from both lists
    BlockPoolFree(&m_tagPool, tag);
}

PartitionChunkRect IPartition::GetChunkRect(const PartitionRect& r) const {
    const PartitionRect& w = m_worldRect;
    float x0 = MaxF(r.x0, w.x0), y0 = MaxF(r.y0, w.y0);
    float x1 = MinF(r.x1, w.x1), y1 = MinF(r.y1, w.y1);
    if (!(x0 < x1 && y0 < y1))                  // also a NaN edge
        return {0, 0, 0, 0};
    float inv = m_chunkSizeInv;
    return {MathFloorToUnsigned(F32(F32(x0 - w.x0) * inv)), MathFloorToUnsigned(F32(F32(w.y1 - y1) * inv)),
            MathCeilToUnsigned(F32(F32(x1 - w.x0) * inv)), MathCeilToUnsigned(F32(F32(w.y1 - y0) * inv))};
}

void IPartition::ForEachInRect(const PartitionChunkRect& c) {
    ASSERT(m_created);
    m_result.Truncate(0);
    if (!m_created)
        return;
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
        Tag* next = entry->m_tags.Next(tag);
        if (tag->m_x >= r[0] && tag->m_x < r[2] && tag->m_y >= r[1] && tag->m_y < r[3])
            FreeTag(tag);
        tag = next;
    }
    if (entry->m_tags.IsEmpty())
        ResetEntry(entry);
}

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
    PartitionChunkRect c = GetChunkRect({x0, y0, x1, y1});
    uint8_t n[4] = {(uint8_t)c.x0, (uint8_t)c.y0, (uint8_t)c.x1, (uint8_t)c.y1};
    uint8_t* o = e->m_chunkRect;
    if (n[0] == o[0] && n[1] == o[1] && n[2] == o[2] && n[3] == o[3])
        return;

    uint8_t in[4] = {(uint8_t)MaxU(o[0], n[0]), (uint8_t)MaxU(o[1], n[1]), (uint8_t)MinU(o[2], n[2]),
                     (uint8_t)MinU(o[3], n[3])};
    bool oldEmpty = RectEmpty(o);
    if (oldEmpty || RectEmpty(in) || (in[0] == o[0] && in[1] == o[1] && in[2] == o[2] && in[3] == o[3])) {
        if (!oldEmpty)
            Remove(object);
        AddTags(object, e, n);
    } else {
        // The strips of a rectangle outside the overlap: whole columns left
        // and right of it, then rows above and below it within its columns.
        auto strips = [&](const uint8_t* outer, bool remove) {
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
    o[0] = n[0];
    o[1] = n[1];
    o[2] = n[2];
    o[3] = n[3];
}

void IPartition::InsertCircle(void* object, float centreX, float centreY, float radius) {
    Insert(object, {centreX - radius, centreY - radius, centreX + radius, centreY + radius});
}

void IPartition::Remove(void* object) {
    ASSERT(m_created);
    if (!m_created)
        return;
    Entry* e = GetEntry(object);
    ResetEntry(e);
    while (Tag* tag = e->m_tags.Head())
        FreeTag(tag);
}
