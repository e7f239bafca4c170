// The zone set: zone polygons with their 2-D BSP trees and coverage grids,
// and the partition that finds the zones of a place.
//
// A zone's BSP tree holds its edges (split where they cross an earlier
// edge's line); the inside of the zone lies on the front (s > 0) side of
// each edge, so a walk from the root answers whether a point, a disk or a
// segment lies inside.  The edges are shuffled before insertion by a
// generator seeded with 0, so the same zone always gives the same tree.
//
// The coverage grid says per 192-unit cell whether the zone covers it
// wholly (3), partly (1) or not at all (0), 2 bits a cell, rows from the
// lowest y, four cells a byte from the high bits down; rows are a multiple
// of four cells wide.  A bloat computes it; the import stores where it
// lies and checks that it lies within the coverage bytes.  Population
// classifies a cell of any level against these codes before it tests
// single points.
#include "engine/map/zones/zonesint.h"

#include <math.h>
#include <stddef.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"

namespace {

// A directed segment in parametric form: its points are o + t * d for t from 0 to 1. Splitting at
// t therefore gives a first part with direction t * d and a second part that starts at the split
// point and carries the rest of d.
struct Piece {
    MathVec2 o, d;
};

// A piece still to be taken down the subtree that starts at node. The stack holds the second
// halves that arise when a line cuts a piece in two.
struct PieceWork {
    int32_t node;
    Piece piece;
};

// The process-wide work stack of the BSP build and the segment test.
TArray<PieceWork> s_pieceStack(32);

// Cross product of the edge direction and the offset to the point. The result is scaled by the
// edge length, so callers use its sign and not its size. For an edge at (0, 0) running (0, 1), the
// point (1, 0) gives 1: the front is to the right of the direction.
float SideOf(const IZones::BspNode& n, float px, float py) {
    return n.dy * (px - n.x) - n.dx * (py - n.y);
}

// Starts as a leaf on both sides, -1 meaning no child. Adding may move the node array, so callers
// keep indices across this call, not references.
int32_t NewNode(IZones* zones, const Piece& p) {
    IZones::BspNode node = {p.o.x, p.o.y, p.d.x, p.d.y, -1, -1};
    return (int32_t)zones->set.nodes.Add(node);
}

// Takes one edge down from an existing root and hangs it, whole or in parts, on free child places.
// The loop runs until the shared stack is empty, so the stack must hold nothing when this is
// called.
void InsertEdge(IZones* zones, int32_t root, const Piece& edge) {
    TArray<IZones::BspNode>& nodes = zones->set.nodes;
    s_pieceStack.Add({root, edge});
    while (s_pieceStack.Count()) {
        PieceWork work = s_pieceStack.Pop();
        int32_t at = work.node;
        const Piece piece = work.piece;
        for (;;) {
            // Copied by value because NewNode below can reallocate the array while n is still in
            // use.
            const IZones::BspNode n = nodes[at];
            const MathVec2 nodeOrigin = {n.x, n.y}, nodeDir = {n.dx, n.dy};
            float t = 0.0f;
            // t is measured along the piece against the node's whole line, not just its edge. The
            // margins at both ends keep a piece that merely touches the line, such as a neighbour
            // sharing a vertex (t near 0 or 1), from being cut into a sliver.
            if (MathIntersectLines2d(piece.o, piece.d, nodeOrigin, nodeDir, &t, nullptr) && t > 0.0001f &&
                t < 0.9999f) {
                const MathVec2 split = {piece.o.x + t * piece.d.x, piece.o.y + t * piece.d.y};
                const Piece first = {piece.o, {t * piece.d.x, t * piece.d.y}};
                const Piece second = {split, {piece.d.x - t * piece.d.x, piece.d.y - t * piece.d.y}};
                // The line separates the two halves, so the side of the start point tells which
                // half is which: a start behind the line makes the second half the front part.
                const bool startBack = SideOf(n, piece.o.x, piece.o.y) < 0.0f;
                const Piece& frontPart = startBack ? second : first;
                const Piece& backPart = startBack ? first : second;
                if (n.front == -1) {
                    // The index is taken first and stored in a separate statement, so that
                    // nodes[at] is looked up after the array may have moved.
                    const int32_t made = NewNode(zones, frontPart);
                    nodes[at].front = made;
                } else {
                    s_pieceStack.Add({n.front, frontPart});
                }
                if (nodes[at].back == -1) {
                    const int32_t made = NewNode(zones, backPart);
                    nodes[at].back = made;
                } else {
                    s_pieceStack.Add({nodes[at].back, backPart});
                }
                break;
            }
            // An uncut piece may have an end on the line, where the sign would be rounding noise,
            // so its midpoint decides. A piece lying along the line gives 0 and goes to the back.
            const float s = SideOf(n, piece.o.x + piece.d.x * 0.5f, piece.o.y + piece.d.y * 0.5f);
            const int32_t child = s <= 0.0f ? n.back : n.front;
            if (child == -1) {
                const int32_t made = NewNode(zones, piece);
                if (s <= 0.0f)
                    nodes[at].back = made;
                else
                    nodes[at].front = made;
                break;
            }
            at = child;
        }
    }
    s_pieceStack.Truncate(0);
}

// Needs the zone's vertices already stored. The first edge in the shuffled order becomes the root
// and stays whole; later ones may be split, so a tree can hold more nodes than the zone has edges.
void BuildTree(IZones* zones, IZones::Zone* zone) {
    const MathVec2* p = zones->set.vertices.Ptr() + zone->firstVertex;
    const unsigned v = zone->vertexCount;
    TArray<unsigned> order(v);
    ZoneBspEdgeOrder(v, &order);
    zone->bspRoot = -1;
    for (unsigned k = 0; k < v; ++k) {
        const unsigned i = order[k];
        // The last vertex joins back to vertex 0, which closes the polygon.
        const MathVec2 a = p[i], b = p[i + 1 < v ? i + 1 : 0];
        const Piece edge = {a, {b.x - a.x, b.y - a.y}};
        if (k == 0)
            zone->bspRoot = NewNode(zones, edge);
        else
            InsertEdge(zones, zone->bspRoot, edge);
    }
}

// Rounds down rather than towards zero, so that cells left of the origin get their own index: -10
// gives -1, where a plain cast would give 0 and merge it with cell 0.
int32_t FloorDiv(float v) {
    return (int32_t)floorf(v / (float)ZONE_COVERAGE_CELL);
}
// Gives the exclusive upper bound of a cell range: 192 gives 1 and 193 gives 2.
int32_t CeilDiv(float v) {
    return (int32_t)ceilf(v / (float)ZONE_COVERAGE_CELL);
}

// Appends the zone's grid to the shared coverage bytes and fills it by testing the sides of its
// cells against the BSP tree, so BuildTree must have run for the zone.
void ComputeCoverage(IZones* zones, IZones::Zone* zone) {
    const MathVec2* p = zones->set.vertices.Ptr() + zone->firstVertex;
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (unsigned i = 1; i < zone->vertexCount; ++i) {
        minX = fminf(minX, p[i].x);
        maxX = fmaxf(maxX, p[i].x);
        minY = fminf(minY, p[i].y);
        maxY = fmaxf(maxY, p[i].y);
    }
    // Clipping to the map keeps a zone that reaches far beyond it from taking grid space there.
    // Cells left out of the grid read as outside later.
    const MapRect& r = zones->map.rect;
    minX = fmaxf(minX, r.x0);
    minY = fmaxf(minY, r.y0);
    maxX = fminf(maxX, r.x1);
    maxY = fminf(maxY, r.y1);
    int32_t* c = zone->coverageRect;
    zone->coverageOffset = zones->set.coverage.Count();
    if (!(minX <= maxX && minY <= maxY)) {
        // Wholly off the map: an empty grid.
        c[0] = c[2] = FloorDiv(r.x0);
        c[1] = c[3] = FloorDiv(r.y0);
        return;
    }
    c[0] = FloorDiv(minX);
    c[1] = FloorDiv(minY);
    c[2] = CeilDiv(maxX);
    c[3] = CeilDiv(maxY);
    // Widens the grid to the right to a multiple of four cells, for example 5 to 8, so that rows
    // start on a byte boundary and w * h / 4 below has no remainder.
    c[2] = c[0] + ((c[2] - c[0] + 3) & ~3);
    const int32_t w = c[2] - c[0], h = c[3] - c[1];
    // The bytes must start at zero because the codes are merged in with OR. A grid of 8 by 3 cells
    // takes 6 bytes.
    uint8_t* bytes = zones->set.coverage.GrowZero((unsigned)(w * h / 4));
    (void)bytes;
    for (int32_t j = c[1]; j < c[3]; ++j)
        for (int32_t i = c[0]; i < c[2]; ++i) {
            const float X = (float)(192 * i), Y = (float)(192 * j);
            const float s = (float)ZONE_COVERAGE_CELL;
            // The four sides of the cell in the order bottom, top, left, right; the last two run
            // downwards from the top corners.
            const MathVec2 origins[4] = {{X, Y}, {X, Y + s}, {X, Y + s}, {X + s, Y + s}};
            const MathVec2 dirs[4] = {{s, 0.0f}, {s, 0.0f}, {0.0f, -s}, {0.0f, -s}};
            unsigned code = ZONE_COVER_OUTSIDE;
            bool allInside = true, decided = false;
            for (unsigned e = 0; e < 4 && !decided; ++e) {
                bool some = false, all = false;
                ZoneSegmentTest(zones, zone, origins[e], dirs[e], &some, &all);
                // A side that lies partly in the zone means the outline crosses it, so the cell is
                // settled and the remaining sides need no test.
                if (some && !all) {
                    code = ZONE_COVER_PARTLY;
                    decided = true;
                }
                allInside = allInside && all;
            }
            if (!decided) {
                // Here no side was mixed. If some side lies outside, the low corner decides
                // between partly and outside.
                if (allInside)
                    code = ZONE_COVER_INSIDE;
                else
                    code = ZonePointInside(zones, zone, {X, Y}) ? ZONE_COVER_PARTLY : ZONE_COVER_OUTSIDE;
            }
            // Row-major cell number within the grid. For k = 5 the code goes into byte 1 with a
            // shift of 4, so code 3 sets 0x30.
            const uint32_t k = (uint32_t)((j - c[1]) * w + (i - c[0]));
            zones->set.coverage[zone->coverageOffset + k / 4] |= (uint8_t)(code << (6 - 2 * (k % 4)));
        }
}

}  // namespace

// Swaps positions 0 to v - 2 among themselves; the modulus v - 1 leaves the closing edge v - 1 in
// last place. The generator, the seed and this exact swap order fix the tree's shape and where
// edges are split, so changing them changes the floats stored in the nodes.
void ZoneBspEdgeOrder(unsigned v, TArray<unsigned>* order) {
    order->Truncate(0);
    for (unsigned i = 0; i < v; ++i)
        order->Add(i);
    // Also keeps the modulus below from being zero when v is 1.
    if (v < 2)
        return;
    CRandomPm random;
    RandInit(&random, 0);
    for (unsigned i = 0; i + 1 < v; ++i) {
        const unsigned j = RandNext(&random) % (v - 1);
        const unsigned t = (*order)[i];
        (*order)[i] = (*order)[j];
        (*order)[j] = t;
    }
}

// Without full there is no partition: zones can still be added and tested singly, but
// ZoneSetInsert and ZoneSetGatherZones then do nothing.
void ZoneSetInit(IZones* zones, const MapRect& rect, bool full) {
    IZones::CZoneSet& s = zones->set;
    s.environment = nullptr;
    s.hasPartition = full;
    s.collecting = false;
    s.placementArray = nullptr;
    s.nonzeroRadiusOnly = false;
    s.collected.Init();
    s.terrain = nullptr;
    s.stamp = 0;
    if (full) {
        // Gives the partition the place of its entry inside a Zone, before it is created and
        // before a zone goes in.
        s.partition.m_tagOffset = (uint32_t)offsetof(IZones::Zone, entry);
        s.partition.Create({rect.x0, rect.y0, rect.x1, rect.y1}, 16);
    }
}

void ZoneSetDestroy(IZones* zones) {
    IZones::CZoneSet& s = zones->set;
    if (zones->m_defArray.Count())
        ZoneDefsPurge(zones);
    // The reference taken in ZoneSetAddZone is given back, and the zone leaves the partition
    // before it is deleted because its partition entry lies inside the zone's own memory.
    for (IZones::Zone* zone : s.zones) {
        if (zone->def)
            ZoneDefRelease(zone->def);
        if (s.hasPartition)
            s.partition.Remove(zone);
        delete zone;
    }
    s.zones.Clear();
    s.m_reusableLayerArray.Clear();
    s.m_reusableZoneArray.Clear();
    s.vertices.Clear();
    s.nodes.Clear();
    // Collecting ends while the table of collected cells still exists; the table is destroyed
    // next.
    ZonesCollectEnd(zones);
    s.collected.Destroy();
    if (s.hasPartition)
        s.partition.PartitionDestruct();
    s.coverage.Clear();
}

// Stores the vertices, builds the tree, then computes or records the coverage; that order matters,
// since each step reads the result of the one before. The set owns the returned zone, and the zone
// holds a reference on def if there is one. The zone is not yet in the partition, which takes a
// separate ZoneSetInsert.
IZones::Zone* ZoneSetAddZone(IZones* zones, IZones::Def* def, unsigned v, const MathVec2* vertices, uint8_t seed,
                             float height, uint32_t coverageOffset, const int32_t coverageRect[4]) {
    if (v < 3)
        return nullptr;
    IZones::CZoneSet& s = zones->set;
    IZones::Zone* zone = new IZones::Zone;
    // Gathering raises the set's stamp from 0 before using it, so -1 marks a zone that no gather
    // has seen.
    zone->stamp = -1;
    zone->seed = seed;
    zone->height = height;
    zone->vertexCount = v;
    zone->firstVertex = s.vertices.Count();
    zone->def = nullptr;
    s.vertices.Append(vertices, v);
    BuildTree(zones, zone);
    // In this case coverageRect is not read. A stored location is taken as given here;
    // ZoneCoverageFits is the check for it, and ZoneCoverageCode relies on that check having
    // passed.
    if (coverageOffset == 0xFFFFFFFFu) {
        ComputeCoverage(zones, zone);
    } else {
        zone->coverageOffset = coverageOffset;
        for (int i = 0; i < 4; ++i)
            zone->coverageRect[i] = coverageRect[i];
    }
    if (def) {
        zone->def = def;
        ZoneDefAddRef(def);
    }
    s.zones.Add(zone);
    return zone;
}

// Enters the zone under the bounding box of its vertices, which is not clipped to the map.
void ZoneSetInsert(IZones* zones, IZones::Zone* zone) {
    if (!zones->set.hasPartition)
        return;
    const MathVec2* p = zones->set.vertices.Ptr() + zone->firstVertex;
    PartitionRect r = {p[0].x, p[0].y, p[0].x, p[0].y};
    for (unsigned i = 1; i < zone->vertexCount; ++i) {
        r.x0 = fminf(r.x0, p[i].x);
        r.y0 = fminf(r.y0, p[i].y);
        r.x1 = fmaxf(r.x1, p[i].x);
        r.y1 = fmaxf(r.y1, p[i].y);
    }
    zones->set.partition.Insert(zone, r);
}

// Cuts the allocations down to what is in use. Zones refer to these arrays by index and offset, so
// they stay valid if the arrays move, but raw pointers into them do not.
void ZoneSetTrim(IZones* zones) {
    IZones::CZoneSet& s = zones->set;
    s.nodes.SetAlloc(s.nodes.Count());
    s.coverage.SetAlloc(s.coverage.Count());
    s.vertices.SetAlloc(s.vertices.Count());
}

bool ZoneCoverageFits(const IZones* zones, const IZones::Zone* zone) {
    const int32_t* c = zone->coverageRect;
    // The differences are taken in 64 bits because corners read from data may lie so far apart
    // that a 32-bit subtraction would wrap.
    const int64_t w = (int64_t)c[2] - c[0], h = (int64_t)c[3] - c[1];
    if (w < 0 || h < 0 || (w & 3))
        return false;
    // Ending exactly at the last byte is allowed: with 20 bytes stored, a grid of 8 by 3 cells (6
    // bytes) fits at offset 14 but not at 15.
    return (uint64_t)zone->coverageOffset + (uint64_t)(w * h / 4) <= (uint64_t)zones->set.coverage.Count();
}

// Reads back what ComputeCoverage packed, with the same cell number and shift. The range check
// comes first, so a cell off the grid touches no bytes.
unsigned ZoneCoverageCode(const IZones* zones, const IZones::Zone* zone, int32_t i, int32_t j) {
    const int32_t* c = zone->coverageRect;
    if (i < c[0] || i >= c[2] || j < c[1] || j >= c[3])
        return ZONE_COVER_OUTSIDE;
    const uint32_t k = (uint32_t)((j - c[1]) * (c[2] - c[0]) + (i - c[0]));
    return (zones->set.coverage[zone->coverageOffset + k / 4] >> (6 - 2 * (k % 4))) & 3;
}

// Turns the cell into a rectangle of coverage cells, clips it to the zone's grid and combines the
// codes found there.
unsigned ZoneClassifyCell(const IZones* zones, const IZones::Zone* zone, unsigned level, int32_t cx, int32_t cy) {
    int32_t r[4];
    if (level >= 1) {
        // A cell of level 1 is one coverage cell wide and the width doubles per level: at level 3,
        // cx = 2 covers coverage cells 8 to 11.
        const int32_t n = 1 << (level - 1);
        r[0] = cx * n;
        r[1] = cy * n;
        r[2] = r[0] + n;
        r[3] = r[1] + n;
    } else {
        // A level-0 cell is half a coverage cell wide and takes the code of the one that contains
        // it. The shift rounds down, so cx = -1 falls in cell -1, where a division by 2 would give
        // 0.
        r[0] = cx >> 1;
        r[1] = cy >> 1;
        r[2] = r[0] + 1;
        r[3] = r[1] + 1;
    }
    const int32_t* c = zone->coverageRect;
    const int32_t x0 = r[0] > c[0] ? r[0] : c[0], y0 = r[1] > c[1] ? r[1] : c[1];
    const int32_t x1 = r[2] < c[2] ? r[2] : c[2], y1 = r[3] < c[3] ? r[3] : c[3];
    if (x0 >= x1 || y0 >= y1)
        return ZONE_COVER_OUTSIDE;
    bool anyInside = false;
    for (int32_t j = y0; j < y1; ++j)
        for (int32_t i = x0; i < x1; ++i) {
            const unsigned code = ZoneCoverageCode(zones, zone, i, j);
            // One partly covered cell is enough to send the caller to finer tests, so the scan
            // stops here.
            if (code == ZONE_COVER_PARTLY)
                return ZONE_COVER_PARTLY;
            anyInside = anyInside || code == ZONE_COVER_INSIDE;
        }
    if (!anyInside)
        return ZONE_COVER_OUTSIDE;
    // Part of the cell lies beyond the grid, which counts as outside. A level-2 cell of 2 by 2
    // with just two cells on the grid compares 2 with 4 and is partly covered.
    if ((x1 - x0) * (y1 - y0) < (r[2] - r[0]) * (r[3] - r[1]))
        return ZONE_COVER_PARTLY;
    return ZONE_COVER_INSIDE;
}

// Follows one path down the tree: running out of nodes on the front side means inside, on the back
// side outside. A point exactly on a node's line takes the back path. A zone without a tree (root
// -1) contains nothing.
bool ZonePointInside(const IZones* zones, const IZones::Zone* zone, const MathVec2& p) {
    const IZones::BspNode* nodes = zones->set.nodes.Ptr();
    int32_t at = zone->bspRoot;
    while (at >= 0) {
        const IZones::BspNode& n = nodes[at];
        if (SideOf(n, p.x, p.y) <= 0.0f) {
            if (n.back == -1)
                return false;
            at = n.back;
        } else {
            if (n.front == -1)
                return true;
            at = n.front;
        }
    }
    return false;
}

// Walks like ZonePointInside, but follows both sides where the disk reaches across a node's line,
// and all paths must end inside. With r = 0 no line counts as reached and the result is that of
// the point test. It uses the set's shared bspStack, so it must not be nested.
bool ZoneDiskInside(IZones* zones, const IZones::Zone* zone, const MathVec2& p, float r) {
    const IZones::BspNode* nodes = zones->set.nodes.Ptr();
    TArray<int32_t>& stack = zones->set.bspStack;
    stack.Truncate(0);
    stack.Add(zone->bspRoot);
    const float r2 = r * r;
    while (stack.Count()) {
        int32_t at = stack.Pop();
        for (;;) {
            const IZones::BspNode& n = nodes[at];
            // The foot of the perpendicular from the centre to the node's line. t is not limited
            // to 0..1, so the distance is to the whole line and not to the edge alone.
            const float t = ((p.x - n.x) * n.dx + (p.y - n.y) * n.dy) / (n.dx * n.dx + n.dy * n.dy);
            const float fx = n.x + t * n.dx - p.x, fy = n.y + t * n.dy - p.y;
            // A disk that just touches the line, at distance r, does not count as crossing it.
            if (fx * fx + fy * fy < r2) {
                if (n.front == -1 || n.back == -1) {
                    stack.Truncate(0);
                    return false;
                }
                stack.Add(n.front);
                stack.Add(n.back);
                break;
            }
            if (SideOf(n, p.x, p.y) <= 0.0f) {
                if (n.back == -1) {
                    stack.Truncate(0);
                    return false;
                }
                at = n.back;
            } else {
                // This path ends inside; the branches left on the stack must still be checked.
                if (n.front == -1)
                    break;
                at = n.front;
            }
        }
    }
    return true;
}

// Splits the segment at the node lines it crosses and sorts the parts into leaves. Some and all
// both true means wholly inside, both false wholly outside, and some without all means mixed;
// ComputeCoverage reads the pair this way.
void ZoneSegmentTest(IZones* zones, const IZones::Zone* zone, const MathVec2& o, const MathVec2& d, bool* someInside,
                     bool* allInside) {
    *someInside = false;
    *allInside = true;
    const IZones::BspNode* nodes = zones->set.nodes.Ptr();
    // Works above whatever the shared stack already holds and stops at that height, leaving
    // earlier entries alone.
    const unsigned base = s_pieceStack.Count();
    s_pieceStack.Add({zone->bspRoot, {o, d}});
    while (s_pieceStack.Count() > base) {
        const PieceWork work = s_pieceStack.Pop();
        const IZones::BspNode& n = nodes[work.node];
        const Piece& piece = work.piece;
        const float s0 = SideOf(n, piece.o.x, piece.o.y);
        const float s1 = SideOf(n, piece.o.x + piece.d.x, piece.o.y + piece.d.y);
        Piece front = piece, back = piece;
        bool toFront = false, toBack = false;
        float t = 0.0f;
        const MathVec2 nodeOrigin = {n.x, n.y}, nodeDir = {n.dx, n.dy};
        // Strictly opposite signs are needed for a cut, which avoids parts of zero length. Take
        // the line x = 0 with its front to the right: a segment from x = -1 to 3 gives s0 = -1, s1
        // = 3 and t = 0.25, so the first quarter goes back and the rest front.
        if (((s0 < 0.0f && s1 > 0.0f) || (s0 > 0.0f && s1 < 0.0f)) &&
            MathIntersectLines2d(piece.o, piece.d, nodeOrigin, nodeDir, &t, nullptr)) {
            const MathVec2 split = {piece.o.x + t * piece.d.x, piece.o.y + t * piece.d.y};
            const Piece first = {piece.o, {t * piece.d.x, t * piece.d.y}};
            const Piece second = {split, {piece.d.x - t * piece.d.x, piece.d.y - t * piece.d.y}};
            front = s0 > 0.0f ? first : second;
            back = s0 > 0.0f ? second : first;
            // An uncut piece goes down whole on the side of its start point, where a start on the
            // line counts as back.
            toFront = toBack = true;
        } else if (s0 <= 0.0f) {
            toBack = true;
        } else {
            toFront = true;
        }
        // A missing front child is an inside leaf and a missing back child an outside one, as in
        // ZonePointInside.
        if (toFront) {
            if (n.front == -1)
                *someInside = true;
            else
                s_pieceStack.Add({n.front, front});
        }
        if (toBack) {
            if (n.back == -1)
                *allInside = false;
            else
                s_pieceStack.Add({n.back, back});
        }
    }
}

// Appends to m_reusableZoneArray without emptying it, so the caller decides when a new list
// begins. The order follows the partition's chunks and their tags.
void ZoneSetGatherZones(IZones* zones, const PartitionChunkRect& chunks) {
    IZones::CZoneSet& s = zones->set;
    if (!s.hasPartition)
        return;
    ++s.stamp;
    s.partition.ForEachInRect(chunks);
    for (IPartition::Chunk* chunk : s.partition.m_result)
        for (IPartition::Tag* tag = chunk->m_tags.Head(); tag; tag = chunk->m_tags.Next(tag)) {
            IZones::Zone* zone = static_cast<IZones::Zone*>(tag->m_object);
            // A zone that spans several chunks is met once in each of them. The stamp of this
            // gather marks it at the first meeting, so it enters the list once without a search.
            if (zone->stamp == s.stamp)
                continue;
            zone->stamp = s.stamp;
            s.m_reusableZoneArray.Add(zone);
        }
}
