// Trapezoid map build (see pathbuild.h).
//
// Concepts.  The plane starts as one unbounded trapezoid whose sink node is
// the root of the point-location graph.  Walls are inserted in the order
// given (never shuffled: the bytes must match the stored checksum), each
// cut first by the path BSP against the walls before it.  Every piece
// between two cuts is inserted the textbook way: its upper end is located
// and the trapezoid there split by a Y node, likewise its lower end, and
// the trapezoids between are threaded upward and split by X nodes into a
// left and a right part, parts with the same side walls merging.  All work
// is in doubles with a y tolerance of 0.01; vertices are kept quantised to
// 0.01 (by truncation) in a set numbered in insertion order.
//
// After the insertions: flat trapezoids are taken out until a pass finds
// none, everything that no anchor reaches is pruned, portal sides are
// trimmed against the edges that earlier planes registered, portal runs
// are ordered, and the plane is numbered (trapezoids in creation order,
// nodes depth-first from the root) and written.
//
// Safety.  The walls come from map data, so no inconsistency they can
// cause ends in an assertion: a missing neighbour, a link to a trapezoid
// taken out, a point that locates nowhere, a walk that does not end, a
// portal side of 1024 trapezoids or more all end the plane with a log line
// and false.  Trapezoids taken out are marked; those of an insertion go
// back to their pool at its end unless a live neighbour still links to
// them, the others stay until the build ends, so a stale link is detected
// rather than followed into reused memory.  The piece array grows as needed (a
// plane of crossing outlines has more pieces than twice its walls).
#include "engine/map/path/pathbuild.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <new>

#include "base/os/win32/hashmix.h"
#include "base/rtl/blockpool.h"
#include "base/rtl/hashtable.h"
#include "base/rtl/log.h"
#include "engine/map/path/pathbsp.h"
#include "engine/map/services/mschunk.h"

namespace {

// Compared with <=, so heights that differ by exactly the tolerance still count as equal. Where
// two heights are this close, the tests below let x decide which point is the higher one.
const double BUILD_NEAR = 0.01;         // y tolerance
const double BUILD_INSET = 0.1;         // share of a piece's length when locating its ends
const double BUILD_QUANTUM = 0.01;
// A side must stay below this count; OrderSide fails the plane at 1024 itself.
const unsigned BUILD_PORTAL_SIDE_LIMIT = 1024;
// Marks a trapezoid side without a portal, so no portal may have this index. Both the given
// definitions and the copies that OrderPortals appends are kept below it.
const uint16_t BUILD_NO_PORTAL = 0xFFFF;
const uint8_t BUILD_PORTAL_CLOSED = 0x4;
const uint32_t BUILD_NONE = 0xFFFFFFFF;
// The values also index the BASE and lists arrays in Write, so they must stay 0, 1 and 2.
enum : uint32_t { BUILD_X = 0, BUILD_Y = 1, BUILD_SINK = 2 };
enum : unsigned { SIDE_LEFT = 0, SIDE_RIGHT = 1 };

inline bool Near(double a, double b) { return fabs(a - b) <= BUILD_NEAR; }

// A piece of one wall between two consecutive cuts.
struct BuildSub {
    // The code reads (x0, y0) as the upper end and (x1, y1) as the lower one, so dy is zero or
    // negative for a wall it can thread. portal is an index into m_defs, or -1 for a plain wall.
    double x0, y0, x1, y1, dx, dy;
    int16_t portal;
};

struct BuildNode;

// One cell of the plane under construction. Slot 0 of above and below is the left neighbour and
// slot 1 the right one; slot 1 may be filled only when slot 0 is, and LinkEnd fails the plane
// otherwise. Every trapezoid owns one sink node, made together with it.
struct BuildTrap {
    BuildTrap* above[2];
    BuildTrap* below[2];
    uint16_t portalLeft, portalRight;
    // The side walls, held by pointer: Merge compares the pointers, not the coordinates. Null
    // means an unbounded side, or a portal side that TrimPortals detached.
    const BuildSub* left;
    const BuildSub* right;
    double upXL, upXR, upX, upY;    // upper edge corners and the vertex giving its y
    double loXL, loXR, loX, loY;
    BuildNode* sink;
    // Position in the written trapezoid array. It is BUILD_NONE until Write numbers the list.
    uint32_t index;
    BuildTrap* prev;
    BuildTrap* next;
    // removed means out of the list although the memory may still be there; reached is set by
    // Flood; flat is worked out anew by each pass of RemoveFlat.
    uint8_t removed, reached, flat;
};

// A node of the point-location graph. A sink is turned into an X or Y node in place when its
// trapezoid is divided, so the nodes that point to it need no update. After merges several parents
// can share one child, which is why the walks need marks.
struct BuildNode {
    uint32_t type;
    uint32_t ref;                   // reference in the written graph, BUILD_NONE before
    // Equal to m_stamp when the current walk has been here. Raising m_stamp starts a new walk
    // without clearing the old marks.
    uint32_t stamp;                 // walk in which the node was seen last
    // dead has a meaning only once deadKnown is set.
    uint8_t removed, dead, deadKnown;
    const BuildSub* sub;            // X node
    double x, y;                    // Y node
    BuildNode* child[2];
    BuildTrap* trap;                // sink node
};

struct VertexPoint {
    double x, y;
};

// Compares both coordinates exactly and hashes their 16 bytes. That works because AddVertex and
// FindVertex put their input through the same Quantise first.
class VertexKey {
public:
    typedef VertexPoint Lookup;
    bool Equals(const VertexPoint& p) const { return m_x == p.x && m_y == p.y; }
    static unsigned Hash(const VertexPoint& p) {
        uint8_t bytes[16];
        memcpy(bytes, &p.x, 8);
        memcpy(bytes + 8, &p.y, 8);
        return HashMix(bytes, 16);
    }
    unsigned KeyHash() const { return Hash({m_x, m_y}); }
protected:
    double m_x = 0, m_y = 0;
};

struct BuildVertex : THashTableNode<BuildVertex, VertexKey> {
    void Set(double x, double y) {
        m_x = x;
        m_y = y;
    }
    double X() const { return m_x; }
    double Y() const { return m_y; }
    // Given by AddVertex from a running count; X and Y nodes are written with this number in place
    // of coordinates.
    uint32_t index;
};

// Links one trapezoid into the list of a portal side. The order in the list carries no meaning,
// since OrderSide sorts the trapezoids.
struct BuildTag {
    BuildTrap* trap;
    BuildTag* next;
};

// OrderPortals fills list, then OrderSide turns it into the run of count entries from first in
// m_portalTraps. A side without trapezoids keeps count 0.
struct BuildSide {
    uint32_t count, first;
    BuildTag* list;
};

// A portal while the plane is built. Once OrderPortals has run, at most one of the two sides holds
// trapezoids, and that is what lets Write store a single run for each portal.
struct BuildDef {
    uint16_t otherMap, pairId;
    uint8_t flags;
    BuildSide side[2];
};

// A trapezoid crossed by the piece being inserted, with the two parts that take its place.
struct BuildTriple {
    BuildTrap* orig;
    BuildTrap* part[2];     // left, right
};

}  // namespace

// The upper (ux, uy) and lower (lx, ly) end of a portal side as one plane built it. The key holds
// the pair id in the low 16 bits and the index of the registering plane in the high 16 bits.
struct PathBuildEdge : THashTableNode<PathBuildEdge, THashKeyVal<uint32_t>> {
    double ux, uy, lx, ly;
};

// Outlives the build of a single plane: OrderSide adds edges to it, and TrimPortals of a plane
// built later looks them up.
struct PathBuildEdgeTable {
    THashTable<PathBuildEdge, THashKeyVal<uint32_t>> table;
};

namespace {

// Splits the key into bytes by shifting, so the hash does not depend on the byte order of the
// machine.
unsigned EdgeHash(uint32_t key) {
    const uint8_t bytes[4] = {(uint8_t)key, (uint8_t)(key >> 8), (uint8_t)(key >> 16), (uint8_t)(key >> 24)};
    return HashMix(bytes, 4);
}

// Rounds towards zero onto the vertex grid: 1.239 becomes 1.23 and -1.239 becomes -1.23.
double Quantise(double v) { return trunc(v / BUILD_QUANTUM) * BUILD_QUANTUM; }

// Builds one plane and is then thrown away. Run drives the steps in a fixed order, and m_failed,
// once set, stays set, so a step that cannot return an error itself is still noticed by a later
// check.
class PlaneBuild {
public:
    PlaneBuild(unsigned stage, uint16_t mapIndex, PathBuildEdgeTable* edges)
        : m_stage(stage), m_mapIndex(mapIndex), m_edges(edges) {}
    ~PlaneBuild();

    bool Run(unsigned segmentCount, const PathSegment* segments, unsigned defCount, const PathPortalDef* defs,
             unsigned anchorCount, const PathAnchor* anchors, MsProgress* progress, TArray<uint8_t>* buffer);

private:
    bool Fail(const char* what);
    BuildTrap* NewTrap();
    BuildNode* NewNode(uint32_t type);
    void RemoveTrap(BuildTrap* t);
    BuildSub* NewSub(double x0, double y0, double x1, double y1, int16_t portal);
    void AddVertex(double x, double y);
    BuildVertex* FindVertex(double x, double y) const;
    double XAt(const BuildSub& s, double y);
    void Corners(BuildTrap* t);
    bool CrossesLower(const BuildSub& s, const BuildTrap* t);
    bool CrossesUpper(const BuildSub& s, const BuildTrap* t);
    bool ContainsUpperEnd(const BuildTrap* t, const BuildSub& s);
    BuildTrap* Locate(double x, double y);
    bool Split(BuildTrap* t, double x, double y, BuildTrap** upper, BuildTrap** lower);
    bool InsertSegment(const PathSegment& s);
    bool InsertSub(const BuildSub* sub, const BuildSub& clipped);
    bool LinkEnd(BuildTrap* t, BuildTrap* l, BuildTrap* r, bool lowerEnd);
    void Merge(BuildTrap* lower, BuildTrap* upper);
    bool RemoveFlat();
    bool Flood(unsigned anchorCount, const PathAnchor* anchors);
    bool TrimPortals();
    bool OrderPortals();
    bool OrderSide(BuildDef& def, unsigned side);
    bool Write(unsigned anchorCount, const PathAnchor* anchors, TArray<uint8_t>* buffer);
    // A missing neighbour passes as live; callers test for null on their own.
    bool LiveLink(const BuildTrap* t) const { return !t || !t->removed; }
    void ReleaseRemoved();

    unsigned m_stage;
    uint16_t m_mapIndex;
    PathBuildEdgeTable* m_edges;
    // Trapezoids, nodes, tags, pieces and vertices point to one another freely and are given back
    // together by the destructor, whatever step the build stopped at.
    CBlockPool m_trapPool, m_nodePool, m_tagPool, m_subPool, m_vertexPool;
    // The list is kept in creation order. Write numbers the trapezoids along it, so any change to
    // the order in which they are made changes the output.
    BuildTrap* m_head = nullptr;
    BuildTrap* m_tail = nullptr;
    unsigned m_trapCount = 0;       // live trapezoids
    unsigned m_nodeCount = 0;       // nodes ever made (bounds every walk)
    BuildNode* m_root = nullptr;
    THashTable<BuildVertex, VertexKey> m_vertices;
    unsigned m_vertexCount = 0;
    TArray<BuildDef> m_defs;
    // The runs of all portal sides one after another; each BuildSide names its own stretch.
    TArray<BuildTrap*> m_portalTraps;
    TArray<BuildTrap*>* m_created = nullptr;    // trapezoids made while trimming
    TArray<BuildTriple> m_triples;
    TArray<BuildTrap*> m_removed;           // taken out by the current insertion
    TArray<BuildNode*> m_walk;
    uint32_t m_stamp = 0;
    bool m_failed = false;
    PathBsp* m_bsp = nullptr;
    TArray<PathBspCut> m_cuts;
};

// The BSP is still there when an insertion failed and null after a full run; PathBspDestroy takes
// both. The vertex table goes before the pool its entries live in.
PlaneBuild::~PlaneBuild() {
    PathBspDestroy(m_bsp);
    m_vertices.Destroy();
    BlockPoolClear(&m_trapPool);
    BlockPoolClear(&m_nodePool);
    BlockPoolClear(&m_tagPool);
    BlockPoolClear(&m_subPool);
    BlockPoolClear(&m_vertexPool);
}

// Logs the first reason only, since later ones tend to follow from it. It returns false so that a
// step can end with "return Fail(...)".
bool PlaneBuild::Fail(const char* what) {
    if (!m_failed)
        LogMsg(LOG_SEVERITY_WARNING, "Path build: plane %u: %s", m_mapIndex, what);
    m_failed = true;
    return false;
}

// Makes a trapezoid with its sink and appends it to the list. Neighbours, walls and edges start
// out null or zero and are the caller's to fill in.
BuildTrap* PlaneBuild::NewTrap() {
    void* block = BlockPoolAlloc(&m_trapPool, sizeof(BuildTrap), "PathBuildTrap");
    BuildNode* sink = NewNode(BUILD_SINK);
    if (!block || !sink) {
        Fail("out of memory");
        return nullptr;
    }
    BuildTrap* t = new (block) BuildTrap();
    t->portalLeft = t->portalRight = BUILD_NO_PORTAL;
    t->index = BUILD_NONE;
    t->sink = sink;
    sink->trap = t;
    t->prev = m_tail;
    if (m_tail)
        m_tail->next = t;
    else
        m_head = t;
    m_tail = t;
    ++m_trapCount;
    // While TrimPortals runs, new trapezoids also join its work list, so the parts of a split are
    // examined in their turn.
    if (m_created)
        m_created->Add(t);
    return t;
}

// Returns null without a log line when memory runs out; NewTrap reports it. The count is not
// lowered when a node is freed, so it stays an upper limit for the length of a path through the
// graph.
BuildNode* PlaneBuild::NewNode(uint32_t type) {
    void* block = BlockPoolAlloc(&m_nodePool, sizeof(BuildNode), "PathBuildNode");
    if (!block)
        return nullptr;
    BuildNode* n = new (block) BuildNode();
    n->type = type;
    n->ref = BUILD_NONE;
    ++m_nodeCount;
    return n;
}

// Takes a trapezoid out of the list; its memory stays until the build ends.
void PlaneBuild::RemoveTrap(BuildTrap* t) {
    // A second call for the same trapezoid must not unlink it or lower the count again.
    if (t->removed)
        return;
    t->removed = 1;
    if (t->prev)
        t->prev->next = t->next;
    else
        m_head = t->next;
    if (t->next)
        t->next->prev = t->prev;
    else
        m_tail = t->prev;
    --m_trapCount;
    // Queued for ReleaseRemoved, which runs at the end of each inserted piece. What the later
    // steps take out stays in the queue until the build object goes.
    m_removed.Add(t);
}

// Returns the trapezoids the insertion took out to their pool, except any
// that a live neighbour still links to: those stay marked until the build
// ends, so the stale link is still detected if it is ever followed.
void PlaneBuild::ReleaseRemoved() {
    for (BuildTrap* t : m_removed) {
        bool linked = false;
        // Looks from the removed trapezoid to its own neighbours and asks whether a live one names
        // it in any of its four slots.
        for (BuildTrap* nb : {t->above[0], t->above[1], t->below[0], t->below[1]})
            if (nb && !nb->removed)
                for (BuildTrap* back : {nb->above[0], nb->above[1], nb->below[0], nb->below[1]})
                    linked = linked || back == t;
        if (linked)
            continue;
        // Only a sink marked removed is freed, as Merge does with the sink of the absorbed part.
        // The sink of a split or threaded trapezoid has become a Y or X node and is still part of
        // the graph.
        if (t->sink && t->sink->removed)
            BlockPoolFree(&m_nodePool, t->sink);
        BlockPoolFree(&m_trapPool, t);
    }
    m_removed.Clear();
}

// Makes a piece that side walls and X nodes point to until the build ends. The vector is taken
// from the two ends, so that it agrees with them after rounding.
BuildSub* PlaneBuild::NewSub(double x0, double y0, double x1, double y1, int16_t portal) {
    void* block = BlockPoolAlloc(&m_subPool, sizeof(BuildSub), "PathBuildSub");
    if (!block) {
        Fail("out of memory");
        return nullptr;
    }
    BuildSub* s = new (block) BuildSub{x0, y0, x1, y1, x1 - x0, y1 - y0, portal};
    return s;
}

// Adds the quantised point unless it is there already; the first insertion keeps its number. For
// example (2.004, 0) and (2.009, 0) both become (2.00, 0) and share one vertex. Having no result,
// it reports lack of memory through m_failed.
void PlaneBuild::AddVertex(double x, double y) {
    const VertexPoint q = {Quantise(x), Quantise(y)};
    const unsigned hash = VertexKey::Hash(q);
    if (m_vertices.Find(hash, q))
        return;
    void* block = BlockPoolAlloc(&m_vertexPool, sizeof(BuildVertex), "PathBuildVertex");
    if (!block) {
        Fail("out of memory");
        return;
    }
    BuildVertex* v = new (block) BuildVertex();
    v->Set(q.x, q.y);
    v->index = m_vertexCount++;
    m_vertices.Add(v, hash);
}

// Finds the vertex for an unrounded point by quantising it just as AddVertex does; null when no
// such vertex was added.
BuildVertex* PlaneBuild::FindVertex(double x, double y) const {
    const VertexPoint q = {Quantise(x), Quantise(y)};
    return m_vertices.Find(VertexKey::Hash(q), q);
}

// The x of a piece's line at height y. At the two ends it returns the stored x, so corners there
// match exactly with no rounding. Otherwise it interpolates: for a piece from (0, 10) to (4, 2), y
// = 6 gives (6 - 10) / -8 * 4 + 0 = 2. A horizontal piece has no single answer and fails the
// plane.
double PlaneBuild::XAt(const BuildSub& s, double y) {
    if (y == s.y0)
        return s.x0;
    if (y == s.y1)
        return s.x1;
    if (s.dy == 0.0) {
        Fail("segment.vector.y");
        return s.x0;
    }
    return (y - s.y0) / s.dy * s.dx + s.x0;
}

// Works out the four corner x from the side walls and the two edge heights, so it has to run after
// walls, upY and loY are set. A missing wall gives an infinite corner. A wall no taller than the
// tolerance takes the x of the edge vertices instead, as XAt would divide by a height near zero.
void PlaneBuild::Corners(BuildTrap* t) {
    if (!t->left) {
        t->upXL = t->loXL = -INFINITY;
    } else if (fabs(t->left->y1 - t->left->y0) <= BUILD_NEAR) {
        t->upXL = t->upX;
        t->loXL = t->loX;
    } else {
        t->upXL = XAt(*t->left, t->upY);
        t->loXL = XAt(*t->left, t->loY);
    }
    if (!t->right) {
        t->upXR = t->loXR = INFINITY;
    } else if (fabs(t->right->y1 - t->right->y0) <= BUILD_NEAR) {
        t->upXR = t->upX;
        t->loXR = t->loX;
    } else {
        t->upXR = XAt(*t->right, t->upY);
        t->loXR = XAt(*t->right, t->loY);
    }
}

// Whether a piece passes through the lower edge of t. Its upper end must lie above the edge and
// its lower end below it, and the x where it meets the edge must lie between the corners, give or
// take 0.01. A piece no taller than the tolerance crosses nothing.
bool PlaneBuild::CrossesLower(const BuildSub& s, const BuildTrap* t) {
    if (fabs(s.y1 - s.y0) <= BUILD_NEAR)
        return false;
    const double c = t->loY;
    // At nearly equal height the point with the greater x counts as the higher one, the order that
    // Locate uses at Y nodes. With the edge at y = 5 and loX = 3, a piece whose upper end is (4,
    // 5) starts above the edge, while one from (3, 5) does not.
    if (Near(c, s.y0) ? t->loX >= s.x0 : s.y0 < c)
        return false;
    if (Near(c, s.y1) ? t->loX <= s.x1 : c < s.y1)
        return false;
    const double x = XAt(s, c);
    return (x <= t->loXR || Near(x, t->loXR)) && (x >= t->loXL || Near(x, t->loXL));
}

// Both endpoint cases compare with the lower end's x, as the stored maps
// were made.
bool PlaneBuild::CrossesUpper(const BuildSub& s, const BuildTrap* t) {
    // The counterpart of CrossesLower for the upper edge, used by the two walks of InsertSub.
    if (fabs(s.y1 - s.y0) <= BUILD_NEAR)
        return false;
    const double c = t->upY;
    if (Near(c, s.y1) ? t->upX <= s.x1 : s.y0 < c)
        return false;
    if (Near(c, s.y0) ? t->upX >= s.x1 : c < s.y1)
        return false;
    const double x = XAt(s, c);
    return (x <= t->upXR || Near(x, t->upXR)) && (x >= t->upXL || Near(x, t->upXL));
}

// Whether the upper end of s lies in t: strictly below the upper edge, not below the lower one,
// and between the side walls. The cross products also accept a point on a wall, so an end on a
// shared wall belongs to both of its neighbours.
bool PlaneBuild::ContainsUpperEnd(const BuildTrap* t, const BuildSub& s) {
    if (!(s.y0 < t->upY))
        return false;
    if (Near(s.y0, t->loY) ? t->loX > s.x0 : s.y0 < t->loY)
        return false;
    if (const BuildSub* g = t->left)
        if (!((s.y0 - g->y0) * g->dx - (s.x0 - g->x0) * g->dy >= 0.0))
            return false;
    if (const BuildSub* h = t->right)
        if (!((s.y0 - h->y0) * h->dx - (s.x0 - h->x0) * h->dy <= 0.0))
            return false;
    return true;
}

// Goes down the graph from the root to the trapezoid holding a point. Child 0 is above at a Y node
// and left at an X node; a point on a wall's line goes left. Null without a failure means the
// point lies in a part that was cut away; a path longer than the number of nodes, or one that
// meets a removed node, sets m_failed as well.
BuildTrap* PlaneBuild::Locate(double x, double y) {
    BuildNode* n = m_root;
    for (unsigned steps = 0; n; ++steps) {
        if (steps > m_nodeCount || n->removed) {
            Fail("the point-location graph does not end");
            return nullptr;
        }
        if (n->type == BUILD_SINK)
            return n->trap && !n->trap->removed ? n->trap : nullptr;
        if (n->type == BUILD_Y) {
            n = (n->y < y || (n->y == y && n->x <= x)) ? n->child[0] : n->child[1];
        } else {
            const BuildSub* s = n->sub;
            const double c = (y - s->y0) * s->dx - (x - s->x0) * s->dy;
            n = c <= 0.0 ? n->child[0] : n->child[1];
        }
    }
    return nullptr;
}

// Divides t at height y into an upper and a lower part and gives t up. Both keep the side walls;
// the upper part inherits the neighbours above, the lower part those below, and the two become
// each other's only neighbour across the new edge.
bool PlaneBuild::Split(BuildTrap* t, double x, double y, BuildTrap** upperOut, BuildTrap** lowerOut) {
    BuildTrap* u = NewTrap();
    BuildTrap* d = NewTrap();
    if (!u || !d)
        return false;
    u->left = d->left = t->left;
    u->right = d->right = t->right;
    u->upX = t->upX;
    u->upY = t->upY;
    // The new vertex bounds both parts: it is the lower vertex of one and the upper vertex of the
    // other. These heights must be in place before Corners.
    u->loX = d->upX = x;
    u->loY = d->upY = y;
    d->loX = t->loX;
    d->loY = t->loY;
    Corners(u);
    Corners(d);
    u->above[0] = t->above[0];
    u->above[1] = t->above[1];
    u->below[0] = d;
    d->above[0] = u;
    d->below[0] = t->below[0];
    d->below[1] = t->below[1];
    // The neighbours' links back to t have to be moved to the new parts before t is removed, or
    // later walks would run into a removed trapezoid.
    for (BuildTrap* a : t->above)
        if (a)
            for (BuildTrap*& back : a->below)
                if (back == t)
                    back = u;
    for (BuildTrap* b : t->below)
        if (b)
            for (BuildTrap*& back : b->above)
                if (back == t)
                    back = d;
    // The sink of t becomes the Y node itself, so every path that led to t now leads to the two
    // parts.
    BuildNode* n = t->sink;
    n->type = BUILD_Y;
    n->trap = nullptr;
    n->x = x;
    n->y = y;
    n->child[0] = u->sink;
    n->child[1] = d->sink;
    RemoveTrap(t);
    *upperOut = u;
    *lowerOut = d;
    // Corners can fail inside XAt without returning it, hence the look at the flag.
    return !m_failed;
}

// Cuts one wall with the BSP and inserts its pieces one by one. No cuts means that earlier walls
// cover it completely, which is a success with nothing to do.
bool PlaneBuild::InsertSegment(const PathSegment& s) {
    PathSegment clippedSeg;
    PathBspInsert(m_bsp, s, &clippedSeg, &m_cuts);
    if (!m_cuts.Count())
        return true;
    const BuildSub clipped = {clippedSeg.x0, clippedSeg.y0, clippedSeg.x1,     clippedSeg.y1,
                              clippedSeg.dx, clippedSeg.dy, clippedSeg.portal};
    // The other cuts fall on ends of earlier walls, whose vertices were added with those walls.
    for (const PathBspCut& cut : m_cuts)
        if (cut.isVertex)
            AddVertex(s.x0 + cut.t * s.dx, s.y0 + cut.t * s.dy);
    // The cut parameters refer to the full wall s, so the pieces are computed from s and not from
    // the clipped wall. Cuts at 0, 0.4 and 1 give the pieces 0 to 0.4 and 0.4 to 1; a single cut
    // gives none.
    for (unsigned k = 0; k + 1 < m_cuts.Count(); ++k) {
        const double ta = m_cuts[k].t, tb = m_cuts[k + 1].t;
        const BuildSub* sub = NewSub(s.x0 + ta * s.dx, s.y0 + ta * s.dy, s.x0 + tb * s.dx, s.y0 + tb * s.dy, s.portal);
        if (!sub || !InsertSub(sub, clipped))
            return false;
    }
    return !m_failed;
}

// Adds one piece to the map: makes its two ends vertices of the map, collects the trapezoids
// between them from the bottom up, and replaces each by a left and a right part. sub becomes a
// side wall and is stored by pointer; clipped only guides the thread.
bool PlaneBuild::InsertSub(const BuildSub* sub, const BuildSub& clipped) {
    const BuildSub& s = *sub;
    // A walk visits a trapezoid once at most if the links are sound, so more steps than there are
    // trapezoids show a loop. The extra 2 leaves room for the one that splitting at the upper end
    // adds.
    const unsigned limit = m_trapCount + 2;
    // Upper end.
    BuildTrap* o = Locate(s.x0 + BUILD_INSET * s.dx, s.y0 + BUILD_INSET * s.dy);
    if (!o)
        return Fail("a segment's upper end lies outside the map");
    for (unsigned steps = 0;; ++steps) {
        if (steps > limit)
            return Fail("the walk to a segment's upper end does not end");
        BuildTrap* a0 = o->above[0];
        BuildTrap* a1 = o->above[1];
        if (!LiveLink(a0) || !LiveLink(a1))
            return Fail("a neighbour link names a removed trapezoid");
        // With two neighbours above, the order of the tests decides which one is taken: a crossed
        // lower edge first, then a crossed upper edge, then holding the upper end. Left goes
        // before right within each test.
        BuildTrap* v = nullptr;
        if (a0 && a1) {
            if (CrossesLower(s, a0))
                v = a0;
            else if (CrossesLower(s, a1))
                v = a1;
            else if (CrossesUpper(s, a0))
                v = a0;
            else if (CrossesUpper(s, a1))
                v = a1;
            else if (ContainsUpperEnd(a0, s))
                v = a0;
            else if (ContainsUpperEnd(a1, s))
                v = a1;
        } else if (a0) {
            if (CrossesUpper(s, a0) || CrossesLower(s, a0) || ContainsUpperEnd(a0, s))
                v = a0;
        }
        if (!v)
            break;
        // Climbs only while the next trapezoid starts below the piece's upper end, with x deciding
        // at nearly equal height. What is left in o is the trapezoid that the end falls in or
        // touches.
        if (!(Near(v->loY, s.y0) ? v->loX < s.x0 : v->loY < s.y0))
            break;
        o = v;
    }
    // When the end is exactly the upper vertex of o, the edge is already there and a second split
    // would make an empty layer. The comparison has no tolerance.
    if (!(s.x0 == o->upX && s.y0 == o->upY)) {
        BuildTrap *u, *d;
        if (!Split(o, s.x0, s.y0, &u, &d))
            return false;
    }
    // Lower end.
    BuildTrap* u = Locate(s.x1 - BUILD_INSET * s.dx, s.y1 - BUILD_INSET * s.dy);
    if (!u)
        return Fail("a segment's lower end lies outside the map");
    for (unsigned steps = 0;; ++steps) {
        if (steps > limit)
            return Fail("the walk to a segment's lower end does not end");
        BuildTrap* b0 = u->below[0];
        BuildTrap* b1 = u->below[1];
        if (!LiveLink(b0) || !LiveLink(b1))
            return Fail("a neighbour link names a removed trapezoid");
        BuildTrap* v = nullptr;
        if (b0 && b1) {
            if (CrossesUpper(s, b0))
                v = b0;
            else if (CrossesUpper(s, b1))
                v = b1;
            else if (CrossesLower(s, b0))
                v = b0;
            else if (CrossesLower(s, b1))
                v = b1;
            else if (ContainsUpperEnd(b0, s))
                v = b0;
            else if (ContainsUpperEnd(b1, s))
                v = b1;
        } else if (b0) {
            if (CrossesUpper(s, b0) || CrossesLower(s, b0) || ContainsUpperEnd(b0, s))
                v = b0;
        }
        if (!v)
            break;
        if (!(Near(v->upY, s.y1) ? v->upX > s.x1 : v->upY > s.y1))
            break;
        u = v;
    }
    if (!(s.x1 == u->loX && s.y1 == u->loY)) {
        BuildTrap *up, *down;
        if (!Split(u, s.x1, s.y1, &up, &down))
            return false;
        // The thread starts in the part above the new edge, whose lower vertex is the piece's
        // lower end.
        u = up;
    }
    // Thread upward from the lower end to the upper end.
    m_triples.Clear();
    // Read before the loop makes any parts, since those raise m_trapCount and would let a loop in
    // the links run on.
    const unsigned threadLimit = m_trapCount;
    for (BuildTrap* t = u;;) {
        if (t->removed)
            return Fail("a neighbour link names a removed trapezoid");
        if (m_triples.Count() > threadLimit)
            return Fail("a segment's thread does not end");
        // The parts are made here, bottom up and left before right, and that fixes their place in
        // the list and so their numbers in the output. They are filled in further down, once the
        // whole thread is known.
        BuildTriple triple = {t, {NewTrap(), NewTrap()}};
        if (!triple.part[0] || !triple.part[1])
            return false;
        m_triples.Add(triple);
        // The thread ends at the trapezoid whose upper edge passes through the piece's upper end.
        if (Near(t->upY, s.y0) && t->upX >= s.x0)
            break;
        if (!t->above[0])
            return Fail("trapezoid->above[0]");
        // The clipped wall is tested in place of the piece, as it reaches at least as far at both
        // ends. If it does not pass into the left neighbour, the right one is taken without a
        // test.
        BuildTrap* next = CrossesLower(clipped, t->above[0]) ? t->above[0] : t->above[1];
        if (!next)
            return Fail("a segment's thread ends before its upper end");
        t = next;
    }
    if (m_failed)
        return false;
    // Parts and their neighbours.
    const unsigned n = m_triples.Count();
    // Both parts take over the edges of the original, and the new piece becomes the wall between
    // them. Corners then narrows each part to its own side of the piece.
    for (unsigned i = 0; i < n; ++i) {
        BuildTriple& tr = m_triples[i];
        BuildTrap* l = tr.part[0];
        BuildTrap* r = tr.part[1];
        l->left = tr.orig->left;
        l->right = sub;
        r->left = sub;
        r->right = tr.orig->right;
        for (BuildTrap* p : tr.part) {
            p->upX = tr.orig->upX;
            p->upY = tr.orig->upY;
            p->loX = tr.orig->loX;
            p->loY = tr.orig->loY;
            Corners(p);
        }
    }
    // Joins the parts of consecutive levels, left to left and right to right. If the thread goes
    // on into the left neighbour above, the other one lies wholly to the right and goes to the
    // right part; if it goes on into the right neighbour, the left one goes to the left part. The
    // links downward from the next level are handled the same way.
    for (unsigned i = 0; i + 1 < n; ++i) {
        BuildTrap* ti = m_triples[i].orig;
        BuildTrap* tn = m_triples[i + 1].orig;
        BuildTrap* li = m_triples[i].part[0];
        BuildTrap* ri = m_triples[i].part[1];
        BuildTrap* ln = m_triples[i + 1].part[0];
        BuildTrap* rn = m_triples[i + 1].part[1];
        if (ti->above[0] == tn) {
            li->above[0] = ln;
            ri->above[0] = rn;
            ri->above[1] = ti->above[1];
            if (ti->above[1])
                ti->above[1]->below[0] = ri;
        } else {
            if (ti->above[1] != tn)
                return Fail("orig->above[1] == next.orig");
            li->above[0] = ti->above[0];
            li->above[1] = ln;
            ri->above[0] = rn;
            if (ti->above[0])
                ti->above[0]->below[0] = li;
        }
        if (tn->below[0] == ti) {
            ln->below[0] = li;
            rn->below[0] = ri;
            rn->below[1] = tn->below[1];
            if (tn->below[1])
                tn->below[1]->above[0] = rn;
        } else {
            if (tn->below[1] != ti)
                return Fail("orig->below[1] == prev.orig");
            ln->below[0] = tn->below[0];
            ln->below[1] = li;
            rn->below[0] = ri;
            if (tn->below[0])
                tn->below[0]->above[0] = ln;
        }
    }
    if (!LinkEnd(m_triples[0].orig, m_triples[0].part[0], m_triples[0].part[1], true) ||
        !LinkEnd(m_triples[n - 1].orig, m_triples[n - 1].part[0], m_triples[n - 1].part[1], false))
        return false;
    // X nodes in place of the threaded trapezoids' sinks; parts with the
    // same side walls merge.
    BuildTrap* cur[2] = {m_triples[0].part[0], m_triples[0].part[1]};
    for (unsigned i = 0; i < n; ++i) {
        BuildTriple& tr = m_triples[i];
        if (i > 0)
            for (unsigned k = 0; k < 2; ++k) {
                BuildTrap* p = tr.part[k];
                if (p->left == cur[k]->left && p->right == cur[k]->right)
                    Merge(cur[k], p);
                else
                    cur[k] = p;
            }
        BuildNode* node = tr.orig->sink;
        node->type = BUILD_X;
        node->trap = nullptr;
        node->sub = sub;
        // Taken from cur after merging, so X nodes of different levels may point to the same sink.
        node->child[0] = cur[0]->sink;
        node->child[1] = cur[1]->sink;
        RemoveTrap(tr.orig);
    }
    if (m_failed)
        return false;
    // Has to come last: the originals are read until the final X node is in place.
    ReleaseRemoved();
    return true;
}

// Links the parts l and r of t at one end of the thread to t's neighbours
// there (below for the lower end, above for the upper end).
bool PlaneBuild::LinkEnd(BuildTrap* t, BuildTrap* l, BuildTrap* r, bool lowerEnd) {
    BuildTrap** tn = lowerEnd ? t->below : t->above;
    BuildTrap** ln = lowerEnd ? l->below : l->above;
    BuildTrap** rn = lowerEnd ? r->below : r->above;
    // A part that narrows to no more than the tolerance at this end, because the piece meets the
    // side wall there, touches nobody across the edge and gets no neighbour.
    const bool wideL = lowerEnd ? fabs(l->loXL - l->loXR) > BUILD_NEAR : fabs(l->upXL - l->upXR) > BUILD_NEAR;
    const bool wideR = lowerEnd ? fabs(r->loXL - r->loXR) > BUILD_NEAR : fabs(r->upXL - r->upXR) > BUILD_NEAR;
    BuildTrap* n0 = tn[0];
    BuildTrap* n1 = tn[1];
    if (!LiveLink(n0) || !LiveLink(n1))
        return Fail("a neighbour link names a removed trapezoid");
    ln[0] = ln[1] = rn[0] = rn[1] = nullptr;
    if (!wideL && wideR) {
        rn[0] = n0;
        rn[1] = n1;
    } else if (wideL && wideR) {
        // With both parts open, two neighbours are shared out left and right, while a single
        // neighbour serves both.
        ln[0] = n0;
        rn[0] = n1 ? n1 : n0;
    } else if (wideL && !wideR) {
        ln[0] = n0;
        ln[1] = n1;
    }
    // With two neighbours across the edge, each has t alone on its facing side, so slot 0 is the
    // one to rewrite.
    if (n0 && n1) {
        for (unsigned k = 0; k < 2; ++k) {
            if (ln[k])
                (lowerEnd ? ln[k]->above : ln[k]->below)[0] = l;
            if (rn[k])
                (lowerEnd ? rn[k]->above : rn[k]->below)[0] = r;
        }
    } else if (n0) {
        // A single neighbour may itself face two trapezoids. Then t's entry passes to the part on
        // that side, and slot 1 moves down when slot 0 would be left empty, as code elsewhere
        // takes an empty slot 0 for no neighbour at all.
        BuildTrap** back = lowerEnd ? n0->above : n0->below;
        if (!back[0])
            return Fail(lowerEnd ? "below->above[0]" : "above->below[0]");
        if (back[1]) {
            if (back[0] == t) {
                if (wideL) {
                    back[0] = l;
                } else {
                    back[0] = back[1];
                    back[1] = nullptr;
                }
            } else {
                if (back[1] != t)
                    return Fail(lowerEnd ? "below->above[1] == orig" : "above->below[1] == orig");
                back[1] = wideR ? r : nullptr;
            }
        } else {
            if (back[0] != t)
                return Fail("a neighbour does not link back");
            // t was the only one facing the neighbour, so the open parts take its place, left one
            // first. With only the right part open, that part goes into slot 0.
            if (wideL) {
                back[0] = l;
                back[1] = wideR ? r : nullptr;
            } else {
                back[0] = wideR ? r : nullptr;
                back[1] = nullptr;
            }
        }
    } else if (n1) {
        return Fail("a second neighbour without a first");
    }
    return true;
}

// Extends lower up to the top of upper and takes upper out. Both must have the same side walls, so
// the lower corners and the walls stay as they are.
void PlaneBuild::Merge(BuildTrap* lower, BuildTrap* upper) {
    lower->above[0] = upper->above[0];
    lower->above[1] = upper->above[1];
    lower->upXL = upper->upXL;
    lower->upXR = upper->upXR;
    lower->upX = upper->upX;
    lower->upY = upper->upY;
    for (BuildTrap* a : upper->above)
        if (a)
            for (BuildTrap*& back : a->below)
                if (back == upper)
                    back = lower;
    // lower is left out because its links upward were replaced just above by those of upper.
    for (BuildTrap* b : upper->below)
        if (b && b != lower)
            for (BuildTrap*& back : b->above)
                if (back == upper)
                    back = lower;
    // No node points to this sink yet: InsertSub sets the X node's children after the merge. So it
    // can go back to the pool with its trapezoid.
    upper->sink->removed = 1;
    RemoveTrap(upper);
}

// Takes out the flat trapezoids (upper and lower y equal, one neighbour on
// each side, no portal) until a pass finds none.
bool PlaneBuild::RemoveFlat() {
    TArray<BuildTrap*> flat;
    for (;;) {
        flat.Clear();
        for (BuildTrap* t = m_head; t; t = t->next) {
            // The heights are compared exactly here; a thin trapezoid with any height at all is
            // kept.
            t->flat = t->upY == t->loY && !t->above[1] && !t->below[1] && !(t->left && t->left->portal != -1) &&
                      !(t->right && t->right->portal != -1);
            // The root has no parent that could be redirected, so its trapezoid stays even when
            // flat.
            if (t->flat && t->sink != m_root)
                flat.Add(t);
        }
        // Taking some out can leave another flat trapezoid with one neighbour where it had two,
        // which makes it a candidate for the next pass.
        if (!flat.Count())
            return true;
        ++m_stamp;
        m_walk.Clear();
        m_walk.Add(m_root);
        while (m_walk.Count()) {
            BuildNode* n = m_walk.Pop();
            if (n->stamp == m_stamp)
                continue;
            n->stamp = m_stamp;
            if (n->type == BUILD_SINK)
                continue;
            for (unsigned k = 0; k < 2; ++k) {
                BuildNode* c = n->child[k];
                // A flat child of a Y node is replaced by the nearest trapezoid beyond it that has
                // height: below for the upper child, above for the lower one. A point on that
                // height then still locates somewhere. Under an X node the slot simply becomes
                // empty.
                if (c && c->type == BUILD_SINK && c->trap && c->trap->flat && c != m_root) {
                    BuildNode* with = nullptr;
                    if (n->type == BUILD_Y) {
                        BuildTrap* t = c->trap;
                        for (unsigned steps = 0; t && t->flat; ++steps) {
                            if (steps > m_trapCount)
                                return Fail("a chain of flat trapezoids does not end");
                            t = k == 0 ? t->below[0] : t->above[0];
                        }
                        with = t ? t->sink : nullptr;
                    }
                    n->child[k] = c = with;
                }
                if (c)
                    m_walk.Add(c);
            }
        }
        for (BuildTrap* t : flat) {
            // The neighbours above and below are joined directly. If one of them is missing, the
            // freed slot is closed up so that slot 0 is filled first.
            BuildTrap* a = t->above[0];
            BuildTrap* b = t->below[0];
            if (a) {
                for (BuildTrap*& back : a->below)
                    if (back == t)
                        back = b;
                if (!a->below[0] && a->below[1]) {
                    a->below[0] = a->below[1];
                    a->below[1] = nullptr;
                }
            }
            if (b) {
                for (BuildTrap*& back : b->above)
                    if (back == t)
                        back = a;
                if (!b->above[0] && b->above[1]) {
                    b->above[0] = b->above[1];
                    b->above[1] = nullptr;
                }
            }
            t->sink->removed = 1;
            RemoveTrap(t);
        }
    }
}

// Keeps what the anchors reach through neighbour links; prunes the rest
// from the graph (the root stays whatever it is).
bool PlaneBuild::Flood(unsigned anchorCount, const PathAnchor* anchors) {
    TArray<BuildTrap*> stack;
    for (unsigned i = 0; i < anchorCount; ++i) {
        BuildTrap* t = Locate(anchors[i].x, anchors[i].y);
        // Locate returns null both for a point in no trapezoid and for a broken graph; the flag
        // tells them apart.
        if (m_failed)
            return false;
        if (!t || t->reached)
            continue;
        t->reached = 1;
        stack.Add(t);
        while (stack.Count()) {
            BuildTrap* c = stack.Pop();
            for (BuildTrap* nb : {c->above[0], c->above[1], c->below[0], c->below[1]}) {
                if (!nb || nb->reached)
                    continue;
                if (nb->removed)
                    return Fail("a neighbour link names a removed trapezoid");
                nb->reached = 1;
                stack.Add(nb);
            }
        }
    }
    // Dead marks, children before parents.
    ++m_stamp;
    m_walk.Clear();
    m_walk.Add(m_root);
    while (m_walk.Count()) {
        // The node stays on the stack until its children are settled. The first visit stamps it
        // and pushes them; when it is on top again, their marks are known and its own can be
        // formed.
        BuildNode* n = m_walk.Top();
        if (n->deadKnown) {
            m_walk.Pop();
            continue;
        }
        if (n->type == BUILD_SINK) {
            n->dead = !n->trap || !n->trap->reached;
            n->deadKnown = 1;
            m_walk.Pop();
            continue;
        }
        if (n->stamp != m_stamp) {
            n->stamp = m_stamp;     // children first
            if (m_walk.Count() > 2 * m_nodeCount + 2)
                return Fail("the point-location graph does not end");
            for (BuildNode* c : n->child)
                if (c && !c->deadKnown)
                    m_walk.Add(c);
            continue;
        }
        BuildNode* c0 = n->child[0];
        BuildNode* c1 = n->child[1];
        // The types differ when a child is missing. An X node treats an empty child as dead, so
        // one empty and one dead child make it dead. A Y node is dead only if it has two children
        // and both are dead.
        if (n->type == BUILD_Y)
            n->dead = c0 && c1 && c0->dead && c1->dead;
        else
            n->dead = (!c0 || c0->dead) && (!c1 || c1->dead);
        n->deadKnown = 1;
        m_walk.Pop();
    }
    // Cut the dead children.
    ++m_stamp;
    m_walk.Clear();
    m_walk.Add(m_root);
    while (m_walk.Count()) {
        BuildNode* n = m_walk.Pop();
        if (n->stamp == m_stamp)
            continue;
        n->stamp = m_stamp;
        if (n->type == BUILD_SINK)
            continue;
        // An emptied slot makes Locate return null for that ground. Walking on from the remaining
        // children alone keeps this to nodes still in use.
        for (BuildNode*& c : n->child) {
            if (c && c->dead)
                c = nullptr;
            if (c)
                m_walk.Add(c);
        }
    }
    for (BuildTrap* t = m_head; t;) {
        BuildTrap* next = t->next;
        if (!t->reached && t->sink != m_root) {
            t->sink->removed = 1;
            RemoveTrap(t);
        }
        t = next;
    }
    for (BuildTrap* t = m_head; t; t = t->next)
        for (BuildTrap* nb : {t->above[0], t->above[1], t->below[0], t->below[1]})
            if (nb && nb->removed)
                return Fail("a kept trapezoid links to a pruned one");
    return true;
}

// Trims the portal sides of a prop plane to the edges the partner planes
// registered.
bool PlaneBuild::TrimPortals() {
    TArray<BuildTrap*> work;
    for (BuildTrap* t = m_head; t; t = t->next)
        work.Add(t);
    m_created = &work;
    // Goes by index because Split adds to this list during the loop and the array may move.
    // m_created points to this local array, so it is reset on each way out.
    for (unsigned w = 0; w < work.Count(); ++w) {
        BuildTrap* t = work[w];
        if (t->removed)
            continue;
        for (unsigned side = 0; side < 2; ++side) {
            const BuildSub* seg = side == SIDE_LEFT ? t->left : t->right;
            if (!seg || seg->portal < 0)
                continue;
            const BuildDef& def = m_defs[(unsigned)seg->portal];
            // The partner registered the edge under its own plane index, which is otherMap seen
            // from here. Pair 5 with plane 2 gives the key 0x00020005.
            const uint32_t key = (uint32_t)def.pairId | (uint32_t)def.otherMap << 16;
            const PathBuildEdge* edge = m_edges ? m_edges->table.Find(EdgeHash(key), key) : nullptr;
            if (!edge)
                continue;
            // The shared stretch of the two sides. For a trapezoid from 0 to 10 and an edge from 3
            // to 7 it runs from 3 to 7: the trapezoid is split at 7 and at 3, and only the middle
            // part keeps its portal wall.
            const double top = std::min(t->upY, edge->uy);
            const double bottom = std::max(edge->ly, t->loY);
            // The two do not overlap at all, so this side gives up its wall and the portal with
            // it.
            if (top < bottom) {
                (side == SIDE_LEFT ? t->left : t->right) = nullptr;
                continue;
            }
            if (top != t->upY) {
                BuildTrap *u, *d;
                // The split makes a Y node, which Write stores by vertex number, so the point must
                // be in the vertex set.
                AddVertex(edge->ux, edge->uy);
                // The wall is detached after the split, when the corners are known. Were it null
                // before, Corners would give that side an infinite x, and Write refuses those.
                if (!Split(t, edge->ux, edge->uy, &u, &d)) {
                    m_created = nullptr;
                    return false;
                }
                (side == SIDE_LEFT ? u->left : u->right) = nullptr;
                if (u->below[1]) {
                    m_created = nullptr;
                    return Fail("!topTrapezoid->below[1]");
                }
                // Goes on with the part that still has the wall; the parts cut off are in the work
                // list already.
                t = d;
            }
            if (t->loY != bottom) {
                BuildTrap *u, *d;
                AddVertex(edge->lx, edge->ly);
                if (!Split(t, edge->lx, edge->ly, &u, &d)) {
                    m_created = nullptr;
                    return false;
                }
                (side == SIDE_LEFT ? d->left : d->right) = nullptr;
                if (u->below[1]) {
                    m_created = nullptr;
                    return Fail("!trapezoid->below[1]");
                }
                t = u;
            }
        }
    }
    m_created = nullptr;
    return !m_failed;
}

// Sorts the trapezoids on one side of a portal from top to bottom and stores them as a run. The
// caller makes sure that the list is not empty, since the first entry is taken unchecked.
bool PlaneBuild::OrderSide(BuildDef& def, unsigned side) {
    TArray<BuildTrap*> traps;
    for (BuildTag* tag = def.side[side].list; tag; tag = tag->next)
        traps.Add(tag->trap);
    std::stable_sort(traps.begin(), traps.end(), [](const BuildTrap* a, const BuildTrap* b) {
        return a->upY != b->upY ? a->upY > b->upY : a->upX > b->upX;
    });
    const unsigned first = m_portalTraps.Count();
    m_portalTraps.Add(traps[0]);
    // The run goes on while each trapezoid begins where the one before ends. Heights 10 to 6, 6 to
    // 2 and 1 to 0 give a run of two, as the gap from 2 to 1 ends it.
    for (unsigned k = 1; k < traps.Count() && Near(traps[k]->upY, traps[k - 1]->loY); ++k)
        m_portalTraps.Add(traps[k]);
    const unsigned count = m_portalTraps.Count() - first;
    // Both numbers are written as 16 bits, so the start of the run is limited too.
    if (count >= BUILD_PORTAL_SIDE_LIMIT || first > 0xFFFF) {
        LogMsg(LOG_SEVERITY_WARNING, "Path build: plane %u: a portal side of %u trapezoids", m_mapIndex, count);
        m_failed = true;
        return false;
    }
    def.side[side].count = count;
    def.side[side].first = first;
    // Leaves the two ends of the run for the partner plane to trim against. A portal within the
    // plane has no such partner.
    if (def.otherMap != m_mapIndex && m_edges) {
        const BuildTrap* top = m_portalTraps[first];
        const BuildTrap* last = m_portalTraps[first + count - 1];
        // Allocated singly and not from a pool of this build, because the edge must last beyond
        // it; PathBuildEdgeTableDestroy deletes it.
        void* block = new (std::nothrow) PathBuildEdge;
        if (!block)
            return Fail("out of memory");
        PathBuildEdge* edge = static_cast<PathBuildEdge*>(block);
        const uint32_t key = (uint32_t)def.pairId | (uint32_t)m_mapIndex << 16;
        edge->SetValue(key);
        edge->ux = side == SIDE_LEFT ? top->upXL : top->upXR;
        edge->uy = top->upY;
        edge->lx = side == SIDE_LEFT ? last->loXL : last->loXR;
        edge->ly = last->loY;
        m_edges->table.Add(edge, EdgeHash(key));
    }
    return true;
}

// Gives each trapezoid its portal numbers, gathers the trapezoids by portal and side, and has
// OrderSide make the runs. It must follow TrimPortals, which still changes walls and trapezoids.
bool PlaneBuild::OrderPortals() {
    for (BuildTrap* t = m_head; t; t = t->next) {
        t->portalLeft = t->left && t->left->portal != -1 ? (uint16_t)t->left->portal : BUILD_NO_PORTAL;
        t->portalRight = t->right && t->right->portal != -1 ? (uint16_t)t->right->portal : BUILD_NO_PORTAL;
        for (unsigned side = 0; side < 2; ++side) {
            const uint16_t p = side == SIDE_LEFT ? t->portalLeft : t->portalRight;
            if (p == BUILD_NO_PORTAL)
                continue;
            BuildTag* tag = static_cast<BuildTag*>(BlockPoolAlloc(&m_tagPool, sizeof(BuildTag), "PathBuildTag"));
            if (!tag)
                return Fail("out of memory");
            tag->trap = t;
            tag->next = m_defs[p].side[side].list;
            m_defs[p].side[side].list = tag;
        }
    }
    // The count is read anew each time round, so copies appended below are ordered as well. A copy
    // has a left side only and is not copied again.
    for (unsigned i = 0; i < m_defs.Count(); ++i) {
        const bool hasLeft = m_defs[i].side[SIDE_LEFT].list != nullptr;
        const bool hasRight = m_defs[i].side[SIDE_RIGHT].list != nullptr;
        if (hasLeft && hasRight) {
            // A portal to another plane has its second side on that plane, so finding both here
            // fails the build.
            if (m_defs[i].otherMap != m_mapIndex) {
                const BuildTrap* t = m_defs[i].side[SIDE_LEFT].list->trap;
                LogMsg(LOG_SEVERITY_WARNING, "Failure: Dual-sided portal singleton at (%f, %f)", t->upXL, t->upY);
                m_failed = true;
                return false;
            }
            // Both sides on this plane: the left side moves to a copy at the
            // end of the table; a portal drawn with one side only closes the
            // other one.
            const unsigned copyIndex = m_defs.Count();
            if (copyIndex >= BUILD_NO_PORTAL)
                return Fail("too many portals");
            // Copied before either list is cleared; the copy then keeps the left trapezoids, which
            // are told their new portal number, and the original keeps the right ones.
            BuildDef copy = m_defs[i];
            copy.side[SIDE_RIGHT].list = nullptr;
            m_defs[i].side[SIDE_LEFT].list = nullptr;
            for (BuildTag* tag = copy.side[SIDE_LEFT].list; tag; tag = tag->next)
                tag->trap->portalLeft = (uint16_t)copyIndex;
            const uint8_t sides = m_defs[i].flags & 0x3;
            if (sides == 0x1)
                copy.flags = BUILD_PORTAL_CLOSED;
            else if (sides == 0x2)
                m_defs[i].flags = BUILD_PORTAL_CLOSED;
            m_defs.Add(copy);
        }
        for (unsigned side = 0; side < 2; ++side)
            if (m_defs[i].side[side].list && !OrderSide(m_defs[i], side))
                return false;
    }
    return true;
}

// Writes the low byte first whatever the machine's own order; PutU32 does the same.
void BuildPutU16(TArray<uint8_t>* out, uint16_t v) {
    const uint8_t b[2] = {(uint8_t)v, (uint8_t)(v >> 8)};
    out->Append(b, 2);
}

void PutU32(TArray<uint8_t>* out, uint32_t v) {
    const uint8_t b[4] = {(uint8_t)v, (uint8_t)(v >> 8), (uint8_t)(v >> 16), (uint8_t)(v >> 24)};
    out->Append(b, 4);
}

// Copies the bits of the float unchanged, so the file holds exactly the value passed in.
void PutF32(TArray<uint8_t>* out, float v) {
    uint32_t bits;
    memcpy(&bits, &v, 4);
    PutU32(out, bits);
}

// Numbers what is left of the plane and appends it to buffer in chunks. The numbers must be
// complete before the first chunk, as trapezoids and nodes refer to ones written after them. A
// failure part of the way leaves the bytes appended so far in buffer.
bool PlaneBuild::Write(unsigned anchorCount, const PathAnchor* anchors, TArray<uint8_t>* buffer) {
    // Numbering: trapezoids in list order, nodes depth-first from the root.
    unsigned trapCount = 0;
    for (BuildTrap* t = m_head; t; t = t->next)
        t->index = trapCount++;
    TArray<BuildNode*> lists[3];
    m_walk.Clear();
    m_walk.Add(m_root);
    while (m_walk.Count()) {
        BuildNode* n = m_walk.Pop();
        if (n->ref != BUILD_NONE)
            continue;
        if (n->removed || (n->type == BUILD_SINK && (!n->trap || n->trap->removed)))
            return Fail("the graph names a removed trapezoid");
        static const uint32_t BASE[3] = {0, 0x40000000u, 0x80000000u};
        // The kind of node is held in the top bits and its place within the kind below them: the
        // third Y node gets 0x40000002. The number is given when the node is popped, so child 1
        // and what hangs from it come before child 0.
        n->ref = BASE[n->type] + lists[n->type].Count();
        lists[n->type].Add(n);
        if (n->type != BUILD_SINK) {
            if (n->child[0])
                m_walk.Add(n->child[0]);
            if (n->child[1])
                m_walk.Add(n->child[1]);
        }
    }
    const bool bloated = m_stage != MAP_STAGE_STRIP;
    auto end = [&](unsigned slot) {
        if (bloated)
            MsChunkEnd(m_stage, slot, buffer);
    };
    unsigned slot = 0;
    MsChunkWrite(m_stage, 0, 32, &slot, buffer);
    for (unsigned c : {anchorCount, m_vertexCount, trapCount, lists[0].Count(), lists[1].Count(), lists[2].Count(),
                       m_defs.Count(), m_portalTraps.Count()})
        PutU32(buffer, c);
    end(slot);
    // The length field says 16 bytes an anchor; 8 follow.
    MsChunkWrite(m_stage, 11, 16 * anchorCount, nullptr, buffer);
    for (unsigned i = 0; i < anchorCount; ++i) {
        PutF32(buffer, (float)anchors[i].x);
        PutF32(buffer, (float)anchors[i].y);
    }
    MsChunkWrite(m_stage, 1, 8 * m_vertexCount, &slot, buffer);
    // Nodes name a vertex by its index, so the table has to hand out the vertices in the order
    // they were added.
    for (BuildVertex* v = m_vertices.Head(); v; v = m_vertices.Next(v)) {
        PutF32(buffer, (float)v->X());
        PutF32(buffer, (float)v->Y());
    }
    end(slot);
    // 44 bytes each: four neighbour numbers (16), two portal numbers (4) and six floats (24).
    MsChunkWrite(m_stage, 2, 44 * trapCount, &slot, buffer);
    for (BuildTrap* t = m_head; t; t = t->next) {
        for (BuildTrap* nb : {t->above[0], t->above[1], t->below[0], t->below[1]}) {
            if (nb && nb->removed)
                return Fail("a kept trapezoid links to a removed one");
            PutU32(buffer, nb ? nb->index : BUILD_NONE);
        }
        BuildPutU16(buffer, t->portalLeft);
        BuildPutU16(buffer, t->portalRight);
        float upY = (float)t->upY, loY = (float)t->loY;
        const float upXL = (float)t->upXL, loXL = (float)t->loXL;
        float upXR = (float)t->upXR, loXR = (float)t->loXR;
        // Rounding to float can put a right corner slightly left of the left one, or the top under
        // the bottom; such an edge is closed to zero width or height.
        if (upXR < upXL)
            upXR = upXL;
        if (loXR < loXL)
            loXR = loXL;
        if (upY < loY)
            upY = loY;
        // An unbounded trapezoid that is still here has no size to store. This also ends a plane
        // without walls, whose single trapezoid is infinite.
        if (!isfinite(upY) || !isfinite(loY) || !isfinite(upXL) || !isfinite(upXR) || !isfinite(loXL) ||
            !isfinite(loXR)) {
            LogMsg(LOG_SEVERITY_WARNING, "Failure: Infinite trapezoid bounds");
            m_failed = true;
            return false;
        }
        for (float f : {upY, loY, upXL, upXR, loXL, loXR})
            PutF32(buffer, f);
    }
    end(slot);
    MsChunkWrite(m_stage, 3, 1, &slot, buffer);
    // The type is enough to find the root: it is numbered first, so it is entry 0 of its kind.
    const uint8_t rootType = (uint8_t)m_root->type;
    buffer->Append(&rootType, 1);
    end(slot);
    auto ref = [](const BuildNode* n) { return n ? n->ref : BUILD_NONE; };
    MsChunkWrite(m_stage, 4, 16 * lists[0].Count(), &slot, buffer);
    for (const BuildNode* n : lists[0]) {
        // Piece ends are looked up through the same rounding that stored them, so an end computed
        // a little differently still finds its vertex if it falls into the same 0.01 step.
        const BuildVertex* a = FindVertex(n->sub->x0, n->sub->y0);
        const BuildVertex* b = FindVertex(n->sub->x1, n->sub->y1);
        if (!a || !b)
            return Fail(!a ? "start" : "end");
        PutU32(buffer, a->index);
        PutU32(buffer, b->index);
        PutU32(buffer, ref(n->child[0]));
        PutU32(buffer, ref(n->child[1]));
    }
    end(slot);
    MsChunkWrite(m_stage, 5, 12 * lists[1].Count(), &slot, buffer);
    for (const BuildNode* n : lists[1]) {
        const BuildVertex* v = FindVertex(n->x, n->y);
        if (!v)
            return Fail("vertex");
        PutU32(buffer, v->index);
        PutU32(buffer, ref(n->child[0]));
        PutU32(buffer, ref(n->child[1]));
    }
    end(slot);
    MsChunkWrite(m_stage, 6, 4 * lists[2].Count(), &slot, buffer);
    for (const BuildNode* n : lists[2])
        PutU32(buffer, n->trap->index);
    end(slot);
    MsChunkWrite(m_stage, 10, 4 * m_portalTraps.Count(), &slot, buffer);
    for (const BuildTrap* t : m_portalTraps)
        PutU32(buffer, t->index);
    end(slot);
    MsChunkWrite(m_stage, 9, 9 * m_defs.Count(), &slot, buffer);
    for (const BuildDef& d : m_defs) {
        // Only one side can have a run by now, so the right one is written if it has entries and
        // the left one otherwise. A portal without trapezoids gets count 0 but keeps its place, as
        // trapezoids refer to portals by position.
        const BuildSide& s = d.side[SIDE_RIGHT].count ? d.side[SIDE_RIGHT] : d.side[SIDE_LEFT];
        BuildPutU16(buffer, (uint16_t)s.count);
        BuildPutU16(buffer, (uint16_t)s.first);
        BuildPutU16(buffer, d.otherMap);
        BuildPutU16(buffer, d.pairId);
        buffer->Append(&d.flags, 1);
    }
    end(slot);
    return true;
}

// Checks the input, inserts the walls, cleans up the map and writes it. The order matters: flat
// trapezoids go before flooding, trimming comes before the portal runs, and numbering waits until
// nothing changes any more.
bool PlaneBuild::Run(unsigned segmentCount, const PathSegment* segments, unsigned defCount,
                     const PathPortalDef* defs, unsigned anchorCount, const PathAnchor* anchors,
                     MsProgress* progress, TArray<uint8_t>* buffer) {
    // Inputs come from map data: anything the build cannot take is refused
    // here rather than met half-way.
    for (unsigned i = 0; i < segmentCount; ++i) {
        const PathSegment& s = segments[i];
        if (!isfinite(s.x0) || !isfinite(s.y0) || !isfinite(s.x1) || !isfinite(s.y1) || !isfinite(s.dx) ||
            !isfinite(s.dy))
            return Fail("a segment's coordinates are no numbers");
        // The number is used as an index into m_defs without a further check, so it has to be in
        // range from the start.
        if (s.portal != -1 && (s.portal < 0 || (unsigned)s.portal >= defCount))
            return Fail("a segment names a portal the plane does not define");
    }
    for (unsigned i = 0; i < anchorCount; ++i)
        if (!isfinite(anchors[i].x) || !isfinite(anchors[i].y))
            return Fail("an anchor's coordinates are no numbers");
    if (defCount >= BUILD_NO_PORTAL)
        return Fail("too many portals");
    for (unsigned i = 0; i < defCount; ++i) {
        BuildDef d = {};
        d.otherMap = defs[i].otherMap;
        d.pairId = defs[i].pairId;
        d.flags = defs[i].sides;
        m_defs.Add(d);
    }
    // The plane starts as one unbounded trapezoid.
    BuildTrap* first = NewTrap();
    if (!first)
        return false;
    // Infinite heights and missing walls make this trapezoid cover the plane, so any finite point
    // can be located from the beginning.
    first->upX = first->upY = INFINITY;
    first->loX = first->loY = -INFINITY;
    Corners(first);
    // Stays valid for the whole build, since the first split turns this very node into a Y node.
    m_root = first->sink;
    m_bsp = PathBspCreate();
    MsProgressPush(progress, 0.8f);
    const MsProgressRange range = progress && progress->m_tasks.Count() ? progress->m_tasks.Top()
                                                                         : MsProgressRange{0.0f, 0.0f};
    for (unsigned i = 0; i < segmentCount; ++i) {
        const PathSegment& s = segments[i];
        // A wall of length zero has no direction to cut or thread along and is passed over.
        if (!(s.dx == 0.0 && s.dy == 0.0) && !InsertSegment(s)) {
            MsProgressPop(progress);
            return false;
        }
        if (progress) {
            // Progress within the range pushed above: with a range from 0 to 0.8 and 4 walls, it
            // stands at 0.4 after the second one.
            progress->current = range.start + (range.end - range.start) * ((float)(i + 1) / (float)segmentCount);
            MsProgressReport(progress);
        }
    }
    MsProgressPop(progress);
    PathBspDestroy(m_bsp);
    // Set to null so that the destructor does not destroy it again.
    m_bsp = nullptr;
    MsProgressPush(progress, 0.1f);
    const bool kept = RemoveFlat() && Flood(anchorCount, anchors);
    MsProgressPop(progress);
    if (!kept)
        return false;
    MsProgressPush(progress, 0.1f);
    // Plane 0 is not trimmed. Each step runs only if the one before succeeded.
    bool ok = (m_mapIndex == 0 || TrimPortals()) && OrderPortals() && Write(anchorCount, anchors, buffer);
    MsProgressPop(progress);
    return ok && !m_failed;
}

}  // namespace

PathBuildEdgeTable* PathBuildEdgeTableCreate() {
    PathBuildEdgeTable* table = new PathBuildEdgeTable;
    table->table.Init();
    return table;
}

void PathBuildEdgeTableDestroy(PathBuildEdgeTable* table) {
    if (!table)
        return;
    // Each edge was allocated on its own, so it is unlinked and then deleted, until the table is
    // empty.
    while (PathBuildEdge* edge = table->table.Head()) {
        table->table.Unlink(edge);
        delete edge;
    }
    table->table.Destroy();
    delete table;
}

// Builds one plane and appends it to buffer. An array may be null only if its count is 0.
// edgeTable may be null too, in which case no sides are trimmed and none registered; to fit
// portals between planes, pass the same table for each of them. The build object lives on the
// stack, so its memory is gone on return, with or without success.
bool PathBuildMap(unsigned stage, uint16_t mapIndex, unsigned segmentCount, const PathSegment* segments,
                  unsigned portalDefCount, const PathPortalDef* portalDefs, unsigned anchorCount,
                  const PathAnchor* anchors, MsProgress* progress, PathBuildEdgeTable* edgeTable,
                  TArray<uint8_t>* buffer) {
    if ((segmentCount && !segments) || (portalDefCount && !portalDefs) || (anchorCount && !anchors) || !buffer)
        return false;
    PlaneBuild build(stage, mapIndex, edgeTable);
    return build.Run(segmentCount, segments, portalDefCount, portalDefs, anchorCount, anchors, progress, buffer);
}
