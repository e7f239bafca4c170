// Spatial partition: which objects touch a given part of the world.
//
// A grid of square chunks lies over a world rectangle; column 0 starts at
// the world's minimum x and row 0 lies at its maximum y.  Every object placed
// in the partition gets one tag per chunk its rectangle touches; each tag is
// linked both into its chunk's list and into the object's own entry, so
// moving or removing an object touches only its own tags, and an object that
// moves within the same chunks costs one comparison.  Queries collect the
// non-empty chunks of a rectangle into m_result; the owner walks their tag
// lists and marks each object with a query number of its own so that an
// object met in several chunks is taken once.
//
// Owners embed an IPartition::Entry in their objects at a fixed offset and
// set m_tagOffset to it before the first insertion.  Chunk rectangles are
// half-open: {x0, y0, x1, y1} names columns x0..x1-1 and rows y0..y1-1, and
// chunk indexes fit in a byte (fewer than 256 chunks each way).  A partition
// belongs to one owner and one thread.
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "base/rtl/blockpool.h"
#include "base/rtl/list.h"
#include "base/rtl/mathutil.h"

// A map tile in world units.
static const float WORLD_UNITS_PER_TILE = 96.0f;
enum : unsigned {
    MAP_VIS_TILES_PER_BIT_XY_LOG2 = 1,
    MAP_VIS_TILES_PER_BIT_XY = 1u << MAP_VIS_TILES_PER_BIT_XY_LOG2,
    MAP_VIS_MIP_LEVELS = 5,
};

// World rectangle, x0 <= x1 and y0 <= y1.
struct PartitionRect {
    float x0, y0, x1, y1;
};
// Rectangle of chunk indexes, half-open.
struct PartitionChunkRect {
    unsigned x0, y0, x1, y1;
};

class IPartition {
public:
    struct Tag;
    struct Chunk {
        Chunk();
        TList<Tag> m_tags;            // through Tag::m_chunkLink
        PartitionRect m_rect;
        uint32_t m_user;              // the owners' queries'; never read here
    };
    struct Tag {
        void* m_object;
        uint8_t m_x, m_y;             // column and row of the chunk
        TLink<Tag> m_objectLink;
        TLink<Tag> m_chunkLink;
    };
    // Embedded in every object the partition holds.
    struct Entry {
        Entry();
        TList<Tag> m_tags;            // through Tag::m_objectLink
        uint8_t m_chunkRect[4];       // x0, y0, x1, y1; all 0 when in no chunk
        uint32_t m_queryMark[2];      // the owners' query numbers; -1 when in no chunk
    };

    IPartition();
    ~IPartition();
    IPartition(const IPartition&) = delete;
    IPartition& operator=(const IPartition&) = delete;

    // Builds the grid: chunkTilesXy is 2, 4, 8, 16 or 32.  On a created
    // partition every tag is removed first.
    void Create(const PartitionRect& worldRect, unsigned chunkTilesXy);
    // Removes every tag; the grid stays.
    void Clear();
    // The destructor's body: frees the grid, the tags and the result.
    // Objects' entries are not touched (an owner whose objects outlive the
    // partition calls Clear first).
    void PartitionDestruct();
    bool IsCreated() const { return m_created != 0; }

    PartitionChunkRect GetChunkRect(const PartitionRect& worldRect) const;
    // Fills m_result with the non-empty chunks of the rectangle.
    void ForEachInRect(const PartitionChunkRect& chunkRect);
    // Places the object in every chunk the rectangle touches, moving it from
    // where it was; a rectangle outside the world removes it.
    void Insert(void* object, const PartitionRect& worldRect);
    void InsertCircle(void* object, float centreX, float centreY, float radius);
    void Remove(void* object);
    // The visible chunks around point: the chunks of the window of
    // m_frustumRange chunks each way around the point's chunk (chunk
    // columns and rows are tile columns and rows shifted right by
    // m_frustumLevel + 1) whose tag list is not empty and whose bit is set
    // in rows0 or rows1 go to m_result, their m_user set to 1 for rows0
    // plus 2 for rows1.  The rows are one level of the map's visibility
    // (((400 >> level) + 31) >> 5 words a row) over the window of
    // 400 >> level cells whose first cell is chunk (rowsX, rowsY); chunks
    // outside that window are not visible.
    void CollectFrustum(const MathVec2& point, const uint32_t* rows0, const uint32_t* rows1, int rowsX, int rowsY);

    Entry* GetEntry(void* object) const {
        return reinterpret_cast<Entry*>(static_cast<uint8_t*>(object) + m_tagOffset);
    }

    uint32_t m_created;
    unsigned m_dims[2];
    float m_chunkSizeInv;
    PartitionChunkRect m_clamp;
    PartitionRect m_worldRect;
    TArray<Chunk> m_chunks;           // row-major
    CBlockPool m_tagPool;
    uint32_t m_tagOffset;
    TArray<Chunk*> m_result;
    unsigned m_frustumRange = 0;      // chunks each way (CollectFrustum)
    unsigned m_frustumLevel = 3;      // the visibility level of a chunk

private:
    PartitionChunkRect ChunkRectOf(const PartitionRect& clipped, bool roundDifferences) const;
    void AddTags(void* object, Entry* entry, const uint8_t rect[4]);
    void RemoveTagsInRect(Entry* entry, const uint8_t rect[4]);
    void FreeTag(Tag* tag);
    void DestroyChunks();
};

// Steps from cell to cell of a grid laid over a world rectangle, along a
// segment or along a ray limited to the cells of a clip rectangle.  Cells are
// oriented like the partition's chunks: columns from the world's minimum x,
// rows from its maximum y.  Init once per grid, then InitSegment or
// InitClipped; while they (and then Next) return true, m_cell names a cell on
// the way.  A ray through a cell corner takes the vertical step first.
class PartitionWalker {
public:
    struct Edge {
        MathVec2 origin;
        MathVec2 vector;
    };
    enum { EDGE_TOP, EDGE_BOTTOM, EDGE_LEFT, EDGE_RIGHT };

    void Init(const PartitionRect& worldRect, const unsigned cellCount[2]);
    bool InitSegment(const MathVec2& from, const MathVec2& to);
    // dir is expected to be a unit vector; the walk has no end of its own.
    bool InitClipped(const MathVec2& pos, const MathVec2& dir, const PartitionRect& clipRect);
    bool Next();
    PartitionRect GetCell() const;

    uint32_t m_clipped;
    PartitionChunkRect m_clipCells;
    float m_remaining;
    unsigned m_cellCount[2];
    PartitionRect m_worldRect;
    MathVec2 m_pos;
    MathVec2 m_dir;
    unsigned m_cell[2];
    Edge m_edges[4];                  // top, bottom, left, right
    float m_cellSize[2];

private:
    bool Start();
    void SetCellEdges(const PartitionRect& cell);
    bool CrossEdge(const Edge& edge);
    bool InClip() const;
};

// Non-zero winding test; every edge's cross product is truncated to a whole
// number before its sign counts, so a point closer to an edge than that
// lies outside it.  The polygon holds at least one point.
bool PolygonContainsPoint(const MathVec2& point, const TArray<MathVec2>& polygon);
// The mean of the points and the largest squared distance of a point from it.
void PolygonGetCenterRadius(const TArray<MathVec2>& polygon, MathVec2* centre, float* radiusSquared);

struct PartitionGridRect {
    int x0, y0, x1, y1;
};
struct PartitionGridCell {
    int x, y;
};
// A rectangle of level-0 cells relative to the block grid cell origin at mip
// level (0 to MAP_VIS_MIP_LEVELS - 1): the minimum corner moves, the size
// stays.
void PartitionGridCoords(const PartitionGridRect& rect, const PartitionGridCell& origin, unsigned level,
                         PartitionGridRect* out);
