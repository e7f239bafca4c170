// Path search: point location, a best-first search over trapezoids and
// string pulling through the corridor it finds.
//
// A search node is the point where the route enters a trapezoid; there is
// at most one per trapezoid, found through nodeOfTrapezoid by trapezoid id.
// The open list is a heap keyed by -(g + h), so its top is the smallest
// estimated total, and its sift rules settle ties.  Lengths use the
// table-based square-root estimate and divisions the reciprocal estimate
// where the route's shape depends on them, so a route is the same on every
// machine.  Only the nodes a search created are reset afterwards.
//
// The funnel walks the corridor of crossed edges from the start, keeping an
// apex and a left and a right side; when the sides cross, the apex moves to
// one of them and the stretch to it is written.  Plane changes through
// portals are remembered as crossing records and written where the
// straight stretch crosses them.
#include <math.h>
#include <string.h>

#include "base/rtl/log.h"
#include "engine/map/path/path.h"
#include "engine/map/path/pathint.h"

namespace {

// Both limits bound loops whose course depends on map data. The locators give up with null when
// theirs is reached, while the funnel keeps the points it has.
const unsigned LOCATE_PASSES = 50000;
const unsigned FUNNEL_PASSES = 3000;
// How far outside the trapezoids a point may lie and still be assigned to one.
const float BUFFER = 50.0f;
// Share of the current point, against that of the goal, in an entry point that cannot be taken
// from the straight line to the goal.
const float ENTRY_WEIGHT = 0.9f;

float SqrtEst(float v) {
    MathSqrtEstimate(&v);
    return v;
}

float RecipEst(float v) {
    MathRecipEstimate(&v);
    return v;
}

float FindRsqrtEst(float v) {
    MathRsqrtEstimate(&v);
    return v;
}

// The upper bound is applied last, so with a > b the result is b: 5 in the range 10 to 7 gives 7.
// A NaN fails both tests and is returned as it is.
float Clamp(float v, float a, float b) {
    if (v < a)
        v = a;
    if (v > b)
        v = b;
    return v;
}

float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }

const IPath::PathMap* PlaneOf(const IPath* path, unsigned plane) {
    return plane < path->staticData->mapCount ? &path->staticData->map[plane] : nullptr;
}

// Null children are pushed too; the locators drop them when they are popped.
void PushChild(IPath* path, const IPath::Node* child) { path->nodeStack.Add(child); }

}  // namespace

// Points on the upper or lower edge are outside, points on the sloping sides inside. Each side is
// tested by the sign of a cross product: for a box from (0, 0) to (10, 10) and x = 3 the left side
// gives 30 and the right one -70, so the point is in. The conditions are written so that a NaN
// coordinate gives false.
bool PathTrapezoidContains(const IPath::Trapezoid* t, float x, float y) {
    if (!(t->lowerEdge.y < y && y < t->upperEdge.y))
        return false;
    float ax = t->upperEdge.xLeft, ay = t->upperEdge.y, bx = t->lowerEdge.xLeft, by = t->lowerEdge.y;
    if (!((y - ay) * (bx - ax) - (by - ay) * (x - ax) >= 0.0f))
        return false;
    ax = t->upperEdge.xRight;
    bx = t->lowerEdge.xRight;
    return (y - ay) * (bx - ax) - (by - ay) * (x - ax) <= 0.0f;
}

// Walks the plane's graph from the root down to a sink node. A point exactly on a dividing line
// follows both children, so the stack can hold several open branches, and the first sink popped is
// the answer. Null means an unknown plane, a branch ending without a trapezoid, or the pass limit.
const IPath::Trapezoid* FindTrapezoid(IPath* path, const MapPoint& p) {
    const IPath::PathMap* m = PlaneOf(path, p.plane);
    if (!m)
        return nullptr;
    TArray<const IPath::Node*>& stack = path->nodeStack;
    stack.Clear();
    stack.Add(m->root);
    for (unsigned pass = 1;; ++pass) {
        if (!stack.Count())
            return nullptr;
        if (pass >= LOCATE_PASSES) {
            LogMsg(LOG_SEVERITY_NOTE, "Path: FindTrapezoid loop count exceeded");
            stack.Clear();
            return nullptr;
        }
        const IPath::Node* node = stack.Pop();
        if (!node)
            continue;
        if (node->type == IPath::SINK_NODE) {
            stack.Clear();
            return static_cast<const IPath::SinkNode*>(node)->trapezoid;
        }
        if (node->type == IPath::Y_NODE) {
            const IPath::YNode* y = static_cast<const IPath::YNode*>(node);
            bool c0, c1;
            // Points are ordered by height and, at equal height, by x. For a node at (10, 5), the
            // point (3, 5) goes to child 1 and (12, 5) to child 0, while (10, 5) itself goes to
            // both.
            if (p.y != y->y) {
                c0 = p.y > y->y;
                c1 = !c0;
            } else {
                c0 = p.x >= y->x;
                c1 = p.x <= y->x;
            }
            // The stack returns the last push first, so on a tie child 0 is followed first. At an
            // X node below it is child 1. Swapping the pushes would change which trapezoid a
            // border point belongs to.
            if (c1)
                PushChild(path, y->child[1]);
            if (c0)
                PushChild(path, y->child[0]);
        } else {
            const IPath::XNode* x = static_cast<const IPath::XNode*>(node);
            // Positive when the point lies left of the line's direction. For a line going straight
            // up from (0, 0) with dy 10, the point (4, 5) gives 0 - 40, so it is on the right and
            // goes to child 0.
            const float c = (p.y - x->y) * x->dx - (p.x - x->x) * x->dy;
            if (c <= 0.0f)
                PushChild(path, x->child[0]);
            if (c >= 0.0f)
                PushChild(path, x->child[1]);
        }
    }
}

// Squared distance to the outline, 0 inside. The corners are listed in order around the shape, so
// each one and the next form a side, and the mask leads from the last corner back to the first.
float PathTrapezoidDistance2(const MapPoint& p, const IPath::Trapezoid* t) {
    if (PathTrapezoidContains(t, p.x, p.y))
        return 0.0f;
    const MathVec2 corners[4] = {{t->upperEdge.xLeft, t->upperEdge.y},
                                 {t->upperEdge.xRight, t->upperEdge.y},
                                 {t->lowerEdge.xRight, t->lowerEdge.y},
                                 {t->lowerEdge.xLeft, t->lowerEdge.y}};
    float best = INFINITY;
    for (unsigned i = 0; i < 4; ++i) {
        const MathVec2& a = corners[i];
        const MathVec2& b = corners[(i + 1) & 3];
        const float ex = b.x - a.x, ey = b.y - a.y;
        const float len2 = ex * ex + ey * ey;
        float qx = a.x, qy = a.y;
        if (len2 != 0.0f) {         // a point-sized side is its end
            // Position of the nearest point along the side, 0 at a and 1 at b. Outside that range
            // the nearer end is used.
            const float u = ((p.x - a.x) * ex + (p.y - a.y) * ey) * RecipEst(len2);
            if (u > 1.0f) {
                qx = b.x;
                qy = b.y;
            } else if (!(u < 0.0f)) {
                qx = a.x + u * ex;
                qy = a.y + u * ey;
            }
        }
        const float dx = p.x - qx, dy = p.y - qy;
        const float d2 = dx * dx + dy * dy;
        if (d2 < best)
            best = d2;
    }
    return best;
}

// Finds the trapezoid nearest to p within BUFFER, for points that may lie just off the walkable
// area. At a dividing line closer than BUFFER both children are searched, since the nearest
// trapezoid can be on the far side.
const IPath::Trapezoid* FindBufferTrapezoid(IPath* path, const MapPoint& p) {
    const IPath::PathMap* m = PlaneOf(path, p.plane);
    if (!m)
        return nullptr;
    // nodeCache is the set of visited nodes. It must be empty on entry, or nodes from an earlier
    // search would be skipped, so each exit after this point clears it.
    ASSERT_MSG(path->nodeCache.Count() == 0, "nodeCache.IsEmpty()");
    TArray<const IPath::Node*>& stack = path->nodeStack;
    stack.Clear();
    stack.Add(m->root);
    const IPath::Trapezoid* best = nullptr;
    float bestD2 = INFINITY;
    for (unsigned pass = 1; stack.Count(); ++pass) {
        if (pass >= LOCATE_PASSES) {
            LogMsg(LOG_SEVERITY_NOTE, "Path: FindBufferTrapezoid loop count exceeded");
            path->nodeCache.IdSetClear();
            stack.Clear();
            return nullptr;
        }
        const IPath::Node* node = stack.Pop();
        // Nodes can be reached through more than one parent, and with both children followed the
        // same part of the graph would otherwise be walked repeatedly.
        if (!node || path->nodeCache.IdSetContains(node->id))
            continue;
        path->nodeCache.IdSetAddMany(1, &node->id);
        if (node->type == IPath::Y_NODE) {
            const IPath::YNode* y = static_cast<const IPath::YNode*>(node);
            // With p 60 above the node only the upper child is searched, with p 30 above it both
            // are. At exactly BUFFER on either side both are searched too.
            const float d = p.y - y->y;
            if (d > BUFFER) {
                PushChild(path, y->child[0]);
            } else {
                PushChild(path, y->child[1]);
                if (d >= -BUFFER)
                    PushChild(path, y->child[0]);
            }
        } else if (node->type == IPath::X_NODE) {
            const IPath::XNode* x = static_cast<const IPath::XNode*>(node);
            const float d =
                ((p.y - x->y) * x->dx - (p.x - x->x) * x->dy) * FindRsqrtEst(x->dx * x->dx + x->dy * x->dy);
            if (d > BUFFER) {
                PushChild(path, x->child[1]);
            } else {
                PushChild(path, x->child[0]);
                if (d >= -BUFFER)
                    PushChild(path, x->child[1]);
            }
        } else {
            const IPath::Trapezoid* t = static_cast<const IPath::SinkNode*>(node)->trapezoid;
            const float s = PathTrapezoidDistance2(p, t);
            // No other trapezoid can be nearer than 0, so the search ends here.
            if (s == 0.0f) {
                path->nodeCache.IdSetClear();
                stack.Clear();
                return t;
            }
            // Both comparisons are strict: the first trapezoid found wins a tie, and one at a
            // squared distance of 2500, exactly 50 away, does not count.
            if (s < bestD2 && s < BUFFER * BUFFER) {
                best = t;
                bestD2 = s;
            }
        }
    }
    path->nodeCache.IdSetClear();
    return best;
}

namespace {

// The best point so far with its squared distance. The functions below replace it only for a
// smaller distance, so on a tie the edge tested first wins.
struct Nearest {
    float x, y, d2;
};

void NearestOnHorizontal(const MapPoint& p, MathVec2 l, MathVec2 r, Nearest* best) {
    ASSERT_MSG(l.y == r.y, "left.y == right.y");
    ASSERT_MSG(r.x >= l.x, "right.x >= left.x");
    float x = l.x;
    // An edge without width keeps its left end, which avoids dividing by zero.
    if (r.x != l.x) {
        const float t = (p.x - l.x) / (r.x - l.x);
        // Past either end the corner itself is used, not a computed value that could be off by
        // rounding.
        x = t <= 0.0f ? l.x : t >= 1.0f ? r.x : l.x + t * (r.x - l.x);
    }
    const float dx = p.x - x, dy = p.y - l.y;
    const float d2 = dx * dx + dy * dy;
    if (d2 < best->d2)
        *best = {Clamp(x, l.x, r.x), l.y, d2};
}

void NearestOnSide(const MapPoint& p, MathVec2 a, MathVec2 b, Nearest* best) {
    float x = a.x, y = a.y;
    const float ex = b.x - a.x, ey = b.y - a.y;
    const float len2 = ex * ex + ey * ey;
    if (len2 != 0.0f) {
        // This uses a true division, unlike the estimate in PathTrapezoidDistance2, since the
        // point computed here becomes the goal of the route.
        const float u = ((p.x - a.x) * ex + (p.y - a.y) * ey) / len2;
        if (u >= 1.0f) {
            x = b.x;
            y = b.y;
        } else if (u > 0.0f) {
            x = a.x + u * ex;
            y = a.y + u * ey;
        }
    }
    const float dx = p.x - x, dy = p.y - y;
    const float d2 = dx * dx + dy * dy;
    // Rounding could carry y slightly past an end of the side, so it is brought back between the
    // two. The side may run either way, hence the minimum and maximum.
    if (d2 < best->d2)
        *best = {x, Clamp(y, fminf(a.y, b.y), fmaxf(a.y, b.y)), d2};
}

}  // namespace

// A goal inside a trapezoid is kept as it is. One outside is moved to the nearest point on the
// border of the trapezoid FindBufferTrapezoid returns, staying on its plane. With none in reach,
// the goal comes back unchanged with a null trapezoid.
const IPath::Trapezoid* PathLocateGoal(IPath* path, const MapPoint& p, PathPoint* out) {
    if (const IPath::Trapezoid* t = FindTrapezoid(path, p)) {
        *out = {p, t};
        return t;
    }
    const IPath::Trapezoid* t = FindBufferTrapezoid(path, p);
    if (!t) {
        *out = {p, nullptr};
        return nullptr;
    }
    Nearest best = {p.x, p.y, INFINITY};
    MathVec2 ul = {t->upperEdge.xLeft, t->upperEdge.y}, ur = {t->upperEdge.xRight, t->upperEdge.y};
    MathVec2 ll = {t->lowerEdge.xLeft, t->lowerEdge.y}, lr = {t->lowerEdge.xRight, t->lowerEdge.y};
    // The horizontal edges are tested with the true corners, so this has to come before the
    // corners are moved.
    NearestOnHorizontal(p, ul, ur, &best);
    NearestOnHorizontal(p, ll, lr, &best);
    // The sides from corners moved 0.01 inward, so a point nearest a side
    // does not land on a corner shared with a neighbour.
    if (ur.x - ul.x >= 0.02f) {
        ul.x += 0.01f;
        ur.x -= 0.01f;
    }
    if (lr.x - ll.x >= 0.02f) {
        ll.x += 0.01f;
        lr.x -= 0.01f;
    }
    NearestOnSide(p, ur, lr, &best);
    NearestOnSide(p, ul, ll, &best);
    *out = {{best.x, best.y, p.plane}, t};
    return t;
}

// ---- search ----

namespace {

typedef IPath::PathNode PathNode;
typedef IPath::Trapezoid Trap;

struct Search {
    IPath* path;
    MathVec2 goal;
    float maxDistance;
};

// Estimates the way left from the trapezoid, not from the entry point: the distance from the goal
// to the nearer of the two horizontal edges. A trapezoid level with the goal gets 0.01 off, which
// puts it ahead of an otherwise equal one. For the goal (5, 5) and a box from (10, 0) to (20, 10),
// both edges are about 7.07 away and the result is about 7.06.
float Heuristic(const Trap* t, const MathVec2& g) {
    const float lx = Clamp(g.x, t->lowerEdge.xLeft, t->lowerEdge.xRight) - g.x, ly = t->lowerEdge.y - g.y;
    const float ux = Clamp(g.x, t->upperEdge.xLeft, t->upperEdge.xRight) - g.x, uy = t->upperEdge.y - g.y;
    float h = fminf(SqrtEst(lx * lx + ly * ly), SqrtEst(ux * ux + uy * uy));
    if (t->lowerEdge.y <= g.y && g.y <= t->upperEdge.y)
        h -= 0.01f;
    return h;
}

// Offers a way into t through n. The cost is that of n plus the straight distance between the two
// entry points.
void Push(Search& s, PathNode* n, const Trap* t, const PathPoint& entry) {
    IPath* path = s.path;
    const float ex = entry.point.x - n->entry.point.x, ey = entry.point.y - n->entry.point.y;
    const float g = n->g + SqrtEst(ex * ex + ey * ey);
    // Ways as long as maxDistance or longer are dropped here, so it limits how far the search
    // spreads. A cost that is NaN is dropped as well.
    if (!(g < s.maxDistance))
        return;
    const float priority = -(g + Heuristic(t, s.goal));
    // A reference to the table entry, so that assigning it below registers the new node for this
    // trapezoid.
    PathNode*& slot = path->nodeOfTrapezoid[t->id];
    PathNode* node = slot;
    if (!node) {
        node = new (BlockPoolAlloc(&path->nodePool, sizeof(PathNode), "IPath::PathNode")) PathNode();
        slot = node;
        path->createdNodes.Add(node);
    } else if (node->link.m_key > priority) {
        return;
    }
    // The node leaves the heap before its key changes, because the heap orders by that key. New
    // nodes take this path too, although they are not in the heap yet.
    path->open.PriQRemove(node);
    node->closed = 0;
    node->g = g;
    node->link.m_key = priority;
    node->parent = n;
    node->entry = entry;
    path->open.PriQInsert(node);
}

// A trapezoid without a node has not been reached and counts as open. Closed ones are skipped by
// both expand functions, so Push does not reopen a node.
bool IsClosed(IPath* path, const Trap* t) {
    const PathNode* node = path->nodeOfTrapezoid[t->id];
    return node && node->closed;
}

// Offers the neighbour t across a horizontal edge of the current trapezoid o. The two may overlap
// only partly: with the upper edge of o from 0 to 10 and the lower edge of t from 6 to 20, the
// passage a to b is 6 to 10.
void ExpandHorizontal(Search& s, PathNode* n, const Trap* t, bool upper) {
    if (!t || IsClosed(s.path, t))
        return;
    const Trap* o = n->entry.trapezoid ? static_cast<const Trap*>(n->entry.trapezoid) : nullptr;
    float a, b, y;
    if (upper) {
        a = fmaxf(o->upperEdge.xLeft, t->lowerEdge.xLeft);
        b = fminf(o->upperEdge.xRight, t->lowerEdge.xRight);
        y = t->lowerEdge.y;
    } else {
        a = fmaxf(o->lowerEdge.xLeft, t->upperEdge.xLeft);
        b = fminf(o->lowerEdge.xRight, t->upperEdge.xRight);
        y = t->upperEdge.y;
    }
    const MapPoint& P = n->entry.point;
    const MathVec2& G = s.goal;
    float x = 0.0f;
    bool onLine = false;
    if (P.y != G.y) {
        // u is where the straight line to the goal reaches the height of the edge. From (2, 0) to
        // (12, 10) the height 5 gives u = 0.5 and x = 7. A negative u means that the edge lies
        // away from the goal, where the line is of no use.
        const float u = (y - P.y) * RecipEst(G.y - P.y);
        if (u >= 0.0f) {
            x = Clamp(P.x + u * (G.x - P.x), a, b);
            onLine = true;
        }
    }
    // The entry stays close to the current x with a small pull toward the goal. With the passage 6
    // to 10, P.x = 2 and G.x = 12, it is 0.9 * 6 + 0.1 * 10 = 6.4.
    if (!onLine)
        x = ENTRY_WEIGHT * Clamp(P.x, a, b) + (1.0f - ENTRY_WEIGHT) * Clamp(G.x, a, b);
    Push(s, n, t, {{x, y, P.plane}, t});
}

// The stretch shared by side `left` (portalLeft) or right of o and the
// facing side of t: top is the lower of the two upper ends, bottom the
// higher of the two lower ends.
void PortalStretch(const Trap* o, const Trap* t, bool left, MathVec2* top, MathVec2* bottom) {
    // The left side of o faces the right side of t, and the other way round. If o spans heights 0
    // to 10 and t 4 to 20, the stretch runs from 10 down to 4. If t spans 12 to 20, bottom (12)
    // comes out above top (10), which is how ExpandPortal sees that they do not meet.
    const float oUp = left ? o->upperEdge.xLeft : o->upperEdge.xRight;
    const float oLow = left ? o->lowerEdge.xLeft : o->lowerEdge.xRight;
    const float tUp = left ? t->upperEdge.xRight : t->upperEdge.xLeft;
    const float tLow = left ? t->lowerEdge.xRight : t->lowerEdge.xLeft;
    *top = o->upperEdge.y < t->upperEdge.y ? MathVec2{oUp, o->upperEdge.y} : MathVec2{tUp, t->upperEdge.y};
    *bottom = t->lowerEdge.y >= o->lowerEdge.y ? MathVec2{tLow, t->lowerEdge.y} : MathVec2{oLow, o->lowerEdge.y};
}

// Offers the trapezoids on the far side of a portal. They are taken from the partner portal, which
// belongs to the other plane, so the entry gets the partner's plane.
void ExpandPortal(Search& s, PathNode* n, uint16_t index, bool left) {
    if (index == PATH_NO_PORTAL)
        return;
    IPath* path = s.path;
    const MapPoint& P = n->entry.point;
    const IPath::PathMap* m = PlaneOf(path, P.plane);
    if (!m || index >= m->portalCount)
        return;
    const IPath::Portal& portal = m->portals[index];
    // A portal that is closed, leads to a disabled plane or has no partner is no way through.
    // These states are looked up during each search, so nothing stored in the trapezoids has to
    // change with them.
    if ((portal.flags & PATH_PORTAL_CLOSED) || PathPlaneDisabled(path, portal.otherMap) || !portal.pair)
        return;
    const IPath::Portal* pair = portal.pair;
    const Trap* o = static_cast<const Trap*>(n->entry.trapezoid);
    const MathVec2& G = s.goal;
    for (uint32_t i = 0; i < pair->trapezoidCount; ++i) {
        const Trap* t = pair->trapezoids[i];
        if (IsClosed(path, t))
            continue;
        MathVec2 top, bottom;
        PortalStretch(o, t, left, &top, &bottom);
        if (bottom.y > top.y)
            continue;
        const MathVec2 d = {bottom.x - top.x, bottom.y - top.y};
        const MathVec2 from = {P.x, P.y}, toGoal = {G.x - P.x, G.y - P.y};
        float sp, u;
        float w;
        // sp is the position along the stretch, 0 at top and 1 at bottom, where the line toward
        // the goal crosses it. Values past the bottom are pulled back to it. A crossing above the
        // top, or no crossing at all, is handled by the projections below.
        if (MathIntersectLines2d(top, d, from, toGoal, &sp, &u) && sp >= 0.0f) {
            w = fminf(sp, 1.0f);
        } else {
            const float len2 = d.x * d.x + d.y * d.y;
            if (len2 == 0.0f) {
                w = 0.0f;           // a point-sized stretch
            } else {
                const float r = RecipEst(len2);
                // P and G are projected onto the stretch and mixed by ENTRY_WEIGHT. For a stretch
                // from (0, 10) to (0, 0), P at height 8 and G at height 0 give about 0.2 and 1, so
                // w is about 0.28 and the entry height about 7.2.
                const float sP = ((P.x - top.x) * d.x + (P.y - top.y) * d.y) * r;
                const float sG = ((G.x - top.x) * d.x + (G.y - top.y) * d.y) * r;
                w = ENTRY_WEIGHT * Clamp01(sP) + (1.0f - ENTRY_WEIGHT) * Clamp01(sG);
            }
        }
        Push(s, n, t, {{top.x + w * d.x, top.y + w * d.y, pair->map}, t});
    }
}

// ---- string pulling ----

struct FunnelPoint {
    float x, y;
    uint32_t plane;
    // The trapezoid entered at this point. When the point becomes the apex, the walk starts again
    // from there.
    const Trap* trapezoid;
    unsigned crossings;         // crossing records when the point was taken
    float vx, vy;               // from the apex
};

struct Funnel {
    IPath* path;
    FunnelPoint left, right, apex;
    // Plane of the trapezoid the walk is in. CorridorEdge changes it at a portal and MoveApex sets
    // it back to that of the new apex.
    uint32_t plane;
    // The last point handed to Emit, which is kept even when there was no room to write it.
    float lastX, lastY;
    uint32_t lastPlane;
    PathPoint* begin;
    PathPoint* write;
    PathPoint* limit;
};

// Positive when b lies counterclockwise of a, with near-parallel vectors counted as 0. A product
// between 0.01 and 1 may come from short vectors or a small angle, so the sine decides: (10, 0)
// and (20, 0.05) give 0.5, but a sine of 0.0025, and the result is 0. A zero vector also gives 0,
// which lets any candidate replace a side that is not set yet.
float Cross(float ax, float ay, float bx, float by) {
    if ((ax == 0.0f && ay == 0.0f) || (bx == 0.0f && by == 0.0f))
        return 0.0f;
    const float v = ax * by - ay * bx;
    if (-0.01f < v && v < 0.01f)
        return 0.0f;
    if (v <= -1.0f || v >= 1.0f)
        return v;
    const float la = sqrtf(ax * ax + ay * ay), lb = sqrtf(bx * bx + by * by);
    const float n = (ax / la) * (by / lb) - (ay / la) * (bx / lb);
    if (-0.01f < n && n < 0.01f)
        return 0.0f;
    return v;
}

void Emit(Funnel& f, float x, float y, uint32_t plane, const Trap* t) {
    if (x == f.lastX && y == f.lastY && plane == f.lastPlane)
        return;
    f.lastX = x;
    f.lastY = y;
    f.lastPlane = plane;
    // A second point at the same position, on another plane, replaces the one before it, so a
    // plane change on the spot takes one entry with the later plane.
    if (f.write > f.begin && f.write[-1].point.x == x && f.write[-1].point.y == y) {
        f.write[-1] = {{x, y, plane}, t};
        return;
    }
    // When the array is full further points are dropped while the walk goes on, so the count does
    // not exceed maxCount.
    if (f.write < f.limit)
        *f.write++ = {{x, y, plane}, t};
}

// Writes the crossings on the way from the apex to q, then q.
void EmitStretch(Funnel& f, const FunnelPoint& q) {
    TArray<IPath::Crossing>& crossings = f.path->crossings;
    const MathVec2 apex = {f.apex.x, f.apex.y}, toQ = {q.x - f.apex.x, q.y - f.apex.y};
    for (const IPath::Crossing& c : crossings) {
        float u = 0.0f, v;
        const MathVec2 origin = {c.x, c.y}, d = {c.dx, c.dy};
        // u is the position along the portal where the stretch from the apex to q crosses it. A
        // crossing without length, or one parallel to the stretch, uses the top end. Values up to
        // 0.01 past an end are left as they are; larger ones are moved to that end.
        if ((c.dx != 0.0f || c.dy != 0.0f) && MathIntersectLines2d(origin, d, apex, toQ, &u, &v)) {
            if (u < -0.01f)
                u = 0.0f;
            else if (u > 1.01f)
                u = 1.0f;
        } else {
            u = 0.0f;
        }
        Emit(f, c.x + u * c.dx, c.y + u * c.dy, c.plane, c.trapezoid);
    }
    Emit(f, q.x, q.y, q.plane, q.trapezoid);
    // The crossings up to q are now written, and keeping them would write them again with the next
    // stretch.
    crossings.Clear();
}

// Takes the point by value, since f.left and f.right are both overwritten here.
void MoveApex(Funnel& f, FunnelPoint point) {
    // Crossings recorded after this point was taken lie beyond the new apex. They are dropped
    // before the stretch is written and are recorded again as the walk repeats that part: with 3
    // records and a point taken at 1, one is written.
    f.path->crossings.Truncate(point.crossings);
    EmitStretch(f, point);
    point.crossings = 0;
    point.vx = point.vy = 0.0f;
    f.apex = point;
    f.left = point;
    f.right = point;
    f.plane = point.plane;
}

PathNode* NodeOf(IPath* path, const Trap* t) {
    return t ? path->nodeOfTrapezoid[t->id] : nullptr;
}

// The edge of the corridor from o into t; false when t is no neighbour.
bool CorridorEdge(Funnel& f, const Trap* o, const Trap* t, MathVec2* L, MathVec2* R) {
    // Left and right are as seen by someone walking the corridor. Going up, left is the smaller x.
    // Going down it is the larger: with the lower edge of o from 0 to 10 and the upper edge of t
    // from 4 to 20, L is at 10 and R at 4.
    if (t == o->upper[0] || t == o->upper[1]) {
        *L = {fmaxf(o->upperEdge.xLeft, t->lowerEdge.xLeft), o->upperEdge.y};
        *R = {fminf(o->upperEdge.xRight, t->lowerEdge.xRight), o->upperEdge.y};
        return true;
    }
    if (t == o->lower[0] || t == o->lower[1]) {
        *L = {fminf(o->lowerEdge.xRight, t->upperEdge.xRight), o->lowerEdge.y};
        *R = {fmaxf(o->lowerEdge.xLeft, t->upperEdge.xLeft), o->lowerEdge.y};
        return true;
    }
    // The portal index belongs to the plane the walk is on, so f.plane has to match o at this
    // point.
    const IPath::PathMap* m = PlaneOf(f.path, f.plane);
    if (!m)
        return false;
    for (int side = 0; side < 2; ++side) {
        const bool left = side == 1;     // portalRight first
        const uint16_t index = left ? o->portalLeft : o->portalRight;
        if (index == PATH_NO_PORTAL || index >= m->portalCount)
            continue;
        const IPath::Portal& portal = m->portals[index];
        const IPath::Portal* pair = portal.pair;
        if (!pair)
            continue;
        for (uint32_t i = 0; i < pair->trapezoidCount; ++i) {
            if (pair->trapezoids[i] != t)
                continue;
            MathVec2 top, bottom;
            PortalStretch(o, t, left, &top, &bottom);
            *L = left ? bottom : top;
            *R = left ? top : bottom;
            // The plane changes and the crossing is recorded before Pull builds its candidates, so
            // those carry the new plane and a crossing count that includes this portal.
            f.plane = portal.otherMap;
            f.path->crossings.Add({top.x, top.y, bottom.x - top.x, bottom.y - top.y, f.plane, t});
            return true;
        }
    }
    return false;
}

void Pull(IPath* path, PathNode* endNode, const PathPoint& goalPoint, const MapPoint& start, const MapPoint& goal,
          unsigned maxCount, unsigned* pathCount, PathPoint* pathArray) {
    // Reverse the chain so that parent leads toward the end node.
    PathNode* previous = nullptr;
    // The chain is turned round in place. Afterwards the start node comes first and the end node
    // has a null parent. The nodes are discarded at the end of PathFind, so the old direction is
    // not needed again.
    for (PathNode* node = endNode; node;) {
        PathNode* next = node->parent;
        node->parent = previous;
        previous = node;
        node = next;
    }
    PathNode* h = previous;
    Funnel f;
    f.path = path;
    const FunnelPoint first = {h->entry.point.x, h->entry.point.y, h->entry.point.plane,
                               static_cast<const Trap*>(h->entry.trapezoid), 0, 0.0f, 0.0f};
    // Apex and sides begin at the start point, which is not written to the result by itself. The
    // last position is set to infinity so that the first point written cannot pass for a repeat.
    f.apex = f.left = f.right = first;
    f.plane = first.plane;
    f.lastX = f.lastY = INFINITY;
    f.lastPlane = PATH_NONE;
    f.begin = f.write = pathArray;
    f.limit = pathArray + maxCount;
    path->crossings.Clear();
    const FunnelPoint G = {goalPoint.point.x, goalPoint.point.y, goalPoint.point.plane,
                           static_cast<const Trap*>(goalPoint.trapezoid), 0, 0.0f, 0.0f};
    for (unsigned pass = 0;; ++pass) {
        if (pass >= FUNNEL_PASSES) {
            // Map data can loop: the points so far are the result.
            if (PathLogAllowed())
                LogMsgOnceA(LOG_SEVERITY_NOTE, __FILE__, __LINE__,
                            "PathFind: map=%d (0x%x,0x%x,%d) (0x%08x,0x%08x,%d)", PathMissionId(),
                            PathFloatBits(start.x), PathFloatBits(start.y), (int)start.plane, PathFloatBits(goal.x),
                            PathFloatBits(goal.y), (int)goal.plane);
            break;
        }
        PathNode* m = h ? h->parent : nullptr;
        // The corridor is used up. If the goal lies outside the left or right side, the route has
        // to bend there first, and the walk resumes from that corner. Otherwise the goal is in
        // plain view of the apex and the last stretch is written.
        if (!h || !m || h == endNode) {
            const float gx = G.x - f.apex.x, gy = G.y - f.apex.y;
            FunnelPoint side;
            if (Cross(gx, gy, f.left.vx, f.left.vy) < 0.0f) {
                side = f.left;
            } else if (Cross(gx, gy, f.right.vx, f.right.vy) > 0.0f) {
                side = f.right;
            } else {
                EmitStretch(f, G);
                break;
            }
            MoveApex(f, side);
            h = NodeOf(path, side.trapezoid);
            continue;
        }
        const Trap* o = static_cast<const Trap*>(h->entry.trapezoid);
        const Trap* t = static_cast<const Trap*>(m->entry.trapezoid);
        MathVec2 L, R;
        if (!CorridorEdge(f, o, t, &L, &R)) {
            if (PathLogAllowed())
                LogMsg(LOG_SEVERITY_NOTE, "Next pathing trapezoid not found");
            break;
        }
        // Counted after CorridorEdge, so that MoveApex keeps the crossing of the edge on which the
        // new side lies.
        const unsigned crossings = path->crossings.Count();
        const FunnelPoint candL = {L.x, L.y, f.plane, t, crossings, L.x - f.apex.x, L.y - f.apex.y};
        const FunnelPoint candR = {R.x, R.y, f.plane, t, crossings, R.x - f.apex.x, R.y - f.apex.y};
        // A side moves only if the candidate narrows the funnel or lies on the same line; a wider
        // one keeps the old side. Right after an apex move the sides are zero vectors, so both
        // candidates are accepted.
        const bool leftChanged = Cross(candL.vx, candL.vy, f.left.vx, f.left.vy) >= 0.0f;
        const bool rightChanged = Cross(candR.vx, candR.vy, f.right.vx, f.right.vy) <= 0.0f;
        const FunnelPoint& newLeft = leftChanged ? candL : f.left;
        const FunnelPoint& newRight = rightChanged ? candR : f.right;
        // Without a left side from an earlier edge there is no funnel that could have closed, so
        // the first edge after an apex move cannot trigger another.
        const bool leftWasSet = f.left.vx != 0.0f || f.left.vy != 0.0f;
        if (leftWasSet && Cross(newLeft.vx, newLeft.vy, newRight.vx, newRight.vy) > 0.0f) {
            // The left side has swung over the right one, so the route must turn at the old right
            // corner, and the walk goes back to the trapezoid entered there. The next branch is
            // the mirror case.
            if (leftChanged && !rightChanged) {
                const FunnelPoint apex = f.right;
                MoveApex(f, apex);
                h = NodeOf(path, apex.trapezoid);
            } else if (rightChanged && !leftChanged) {
                const FunnelPoint apex = f.left;
                MoveApex(f, apex);
                h = NodeOf(path, apex.trapezoid);
            } else {
                const float rx = newRight.x - f.apex.x, ry = newRight.y - f.apex.y;
                const float lx = newLeft.x - f.apex.x, ly = newLeft.y - f.apex.y;
                // The nearer of the two new sides decides which old side becomes the apex, with a
                // tie going to the right.
                const FunnelPoint apex = rx * rx + ry * ry <= lx * lx + ly * ly ? f.right : f.left;
                MoveApex(f, apex);
            }
            continue;
        }
        f.left = newLeft;
        f.right = newRight;
        h = m;
    }
    path->crossings.Clear();
    *pathCount = (unsigned)(f.write - f.begin);
}

}  // namespace

void PathFind(IPath* path, const MapPoint* start, const MapPoint* goal, float maxDistance, unsigned maxCount,
              unsigned* pathCount, PathPoint* pathArray) {
    ASSERT_MSG(maxCount, "maxCount");
    ASSERT_MSG(pathCount, "pathCount");
    ASSERT_MSG(pathArray, "pathArray");
    if (!pathCount || !pathArray)
        return;
    *pathCount = 0;
    if (!maxCount || !path || !start || !goal)
        return;
    // The start may lie slightly outside, but its point is not moved; it is only assigned to the
    // trapezoid. Returns up to here have created no nodes, so they need no cleanup.
    const Trap* s = FindBufferTrapezoid(path, *start);
    if (!s)
        return;
    PathPoint goalPoint;
    // g is null for a goal with no trapezoid in reach. The search then runs until the open list is
    // empty, and one of the fallbacks below supplies the route.
    const Trap* g = PathLocateGoal(path, *goal, &goalPoint);
    // A trapezoid is convex, so within one the straight line to the goal is the whole route.
    if (g == s) {
        pathArray[0] = goalPoint;
        *pathCount = 1;
        return;
    }
    Search search = {path, {goalPoint.point.x, goalPoint.point.y}, maxDistance};
    PathNode* first = new (BlockPoolAlloc(&path->nodePool, sizeof(PathNode), "IPath::PathNode")) PathNode();
    first->closed = 0;
    first->g = 0.0f;
    first->link.m_key = 0.0f;
    first->parent = nullptr;
    first->entry = {*start, s};
    path->nodeOfTrapezoid[s->id] = first;
    path->createdNodes.Add(first);
    path->open.PriQInsert(first);
    const Trap* best = nullptr;
    uint32_t bestPlane = 0;
    float bestD2 = INFINITY;
    PathNode* reached = nullptr;
    path->expanded = 0;
    while (PathNode* n = path->open.PriQPop()) {
        n->closed = 1;
        ++path->expanded;
        const Trap* o = static_cast<const Trap*>(n->entry.trapezoid);
        // The goal is tested when its node is taken from the list, not when it is pushed, so a
        // shorter way found in between can still replace its entry.
        if (o == g) {
            reached = n;
            break;
        }
        // Remembers the expanded trapezoid nearest to the goal for the fallback below; the first
        // one wins a tie.
        const float d = PathTrapezoidDistance2(goalPoint.point, o);
        if (d < bestD2) {
            bestD2 = d;
            best = o;
            bestPlane = n->entry.point.plane;
        }
        // The order of these calls affects the route, because Push lets a later offer with an
        // equal key win.
        ExpandHorizontal(search, n, o->upper[0], true);
        ExpandHorizontal(search, n, o->upper[1], true);
        ExpandHorizontal(search, n, o->lower[0], false);
        ExpandHorizontal(search, n, o->lower[1], false);
        ExpandPortal(search, n, o->portalLeft, true);
        ExpandPortal(search, n, o->portalRight, false);
    }
    if (reached) {
        // The first fallback covers a goal that lies, by its coordinates, inside a trapezoid the
        // search did reach, for instance on another plane over the same ground. The route then
        // ends on the plane of that trapezoid.
        Pull(path, reached, goalPoint, *start, *goal, maxCount, pathCount, pathArray);
    } else if (best && PathTrapezoidContains(best, goalPoint.point.x, goalPoint.point.y)) {
        const PathPoint end = {{goalPoint.point.x, goalPoint.point.y, bestPlane}, best};
        Pull(path, path->nodeOfTrapezoid[best->id], end, *start, *goal, maxCount, pathCount, pathArray);
    } else if (!isnan(start->x) && !isnan(start->y)) {
        const float dx = goal->x - start->x, dy = goal->y - start->y;
        // r is the estimated reciprocal of the distance, so the direction has a length of about 1:
        // an offset of (30, 40) gives 0.02 and (0.6, 0.8).
        const float r = FindRsqrtEst(dx * dx + dy * dy);
        const PathPoint from = {*start, nullptr};
        PathDir(path, from, {dx * r, dy * r}, maxDistance, 1, maxCount, pathCount, pathArray);
    }
    // Only the nodes this search created are reset.
    path->open.PriQClear();
    for (PathNode* node : path->createdNodes) {
        // A node's entry names the trapezoid whose slot it sits in, which Push keeps true when it
        // replaces an entry. If they differed, a slot would go on pointing to a freed node in the
        // next search.
        path->nodeOfTrapezoid[static_cast<const Trap*>(node->entry.trapezoid)->id] = nullptr;
        // The nodes were constructed in pool memory, so the destructor is called by hand before
        // the block goes back to the pool.
        node->~PathNode();
        BlockPoolFree(&path->nodePool, node);
    }
    path->createdNodes.Clear();
}
