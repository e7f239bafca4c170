// Straight walk: from a point along a unit direction for a distance,
// trapezoid by trapezoid, stopping at the first wall or sliding along the
// walls for what is left of the distance.
//
// The walker keeps the current trapezoid's four edges, numbered clockwise
// (0 upper, 1 right, 2 lower, 3 left) with the walkable inside to the right
// of every edge vector.  A walk leaves each trapezoid through the edge its
// ray meets farthest along (never the one it came in by), crosses into the
// neighbour whose opening holds the exit point, or through a portal into
// the pair's trapezoid on another plane, and meets a wall anywhere else.
// A slide follows the wall, and then the boundary of the walkable area, edge
// by edge, until the direction points away from it again, pushes into a
// corner, or the distance is used up.  Every loop has a limit: map data
// can hold cycles.
#include <math.h>
#include <string.h>

#include "base/rtl/log.h"
#include "engine/map/path/path.h"
#include "engine/map/path/pathint.h"

namespace {

typedef IPath::Trapezoid Trap;

const unsigned EDGES = 4;
// One past the last edge index, so a comparison with a real edge number fails. As the walker's
// exit edge it means that no crossing has happened yet and no edge is excluded as the way in.
const unsigned EDGE_NONE = 4;
const unsigned WALK_CROSSINGS = 500;
const unsigned SLIDE_BARRIERS = 500;
const unsigned SLIDES = 500;
const unsigned NEXT_EDGES = 20;         // the search examines one more than it says

// Shared by all the limits, so after one limit message the others stay silent until
// PathWalkResetLimitLog clears it.
bool s_limitLogged = false;

// The vector is the full edge, not a unit vector, so an intersection parameter from 0 to 1 covers
// the edge from its origin to its far end.
struct WalkEdge {
    MathVec2 origin, vector;
};

// A stretch of wall that is being slid along. Start to end runs clockwise round the trapezoid;
// slideBackward reverses the travel, so the slide then heads for start instead of end.
struct Barrier {
    uint32_t slideBackward;
    MathVec2 start, end, vector;
    unsigned edge;
    uint32_t map;
    const Trap* trapezoid;
};

// State handed back and forth between WalkRun and Slide. While a walk runs, edges must describe
// trapezoid, so a change of trapezoid needs a SetEdges call before the next intersection.
struct Walker {
    Barrier barrier;
    // Set to exactly 0 when the distance runs out inside a trapezoid or along a wall, which is why
    // the loops can test it with == 0.
    float remaining;
    MathVec2 dir;
    WalkEdge edges[EDGES];
    // Edge of the previous trapezoid that the last crossing went through; the current one was
    // entered by the opposite edge.
    unsigned exitEdge;
    uint32_t plane;
    IPath* path;
    PathPoint* begin;
    PathPoint* write;
    PathPoint* limit;
    // The start as the caller gave it, with startDir before any tilt. Both serve the log messages.
    MapPoint start;
    MathVec2 startDir;
    MathVec2 point;
    const Trap* trapezoid;
    MapRect rect;
};

// An estimate is enough here: the results are used for the sign of a dot product and for ranking
// edges, while distances moved come from sqrtf or the ray parameter.
float RsqrtEst(float v) {
    MathRsqrtEstimate(&v);
    return v;
}

void LogLimit(const Walker& w, int limit) {
    if (s_limitLogged || !PathLogAllowed())
        return;
    // Set after the permission test, so a message that was not allowed does not use up the single
    // report.
    s_limitLogged = true;
    LogMsg(LOG_SEVERITY_NOTE, "PathDir: map=%d (0x%x,0x%x,%d) (0x%08x,0x%08x)  value < %d", PathMissionId(),
           PathFloatBits(w.start.x), PathFloatBits(w.start.y), (int)w.start.plane, PathFloatBits(w.startDir.x),
           PathFloatBits(w.startDir.y), limit);
}

}  // namespace

void PathWalkResetLimitLog() {
    s_limitLogged = false;
}

namespace {

void LogEdgeMismatch(const Walker& w) {
    if (!PathLogAllowed())
        return;
    LogMsg(LOG_SEVERITY_NOTE, "PathDir: map=%d (0x%x,0x%x,%d) (0x%08x,0x%08x)", PathMissionId(),
           PathFloatBits(w.start.x), PathFloatBits(w.start.y), (int)w.start.plane, PathFloatBits(w.startDir.x),
           PathFloatBits(w.startDir.y));
}

// Goes clockwise from the upper left corner. With an upper edge from 2 to 8 at y 10 and a lower
// edge from 0 to 10 at y 0, the edges are (2,10)+(6,0), (8,10)+(2,-10), (10,0)+(-10,0) and
// (0,0)+(2,10).
void SetEdges(Walker& w, const Trap* t) {
    const IPath::Edge& u = t->upperEdge;
    const IPath::Edge& l = t->lowerEdge;
    w.edges[0] = {{u.xLeft, u.y}, {u.xRight - u.xLeft, 0.0f}};
    w.edges[1] = {{u.xRight, u.y}, {l.xRight - u.xRight, l.y - u.y}};
    w.edges[2] = {{l.xRight, l.y}, {l.xLeft - l.xRight, 0.0f}};
    w.edges[3] = {{l.xLeft, l.y}, {u.xLeft - l.xLeft, u.y - l.y}};
}

// Appends the walker's point with its current plane and trapezoid, so callers set those two first.
// A repeat of the last x and y adds nothing; if the plane differs, it replaces the last entry, so
// a portal crossing at a point leaves one entry with the new plane.
void Write(Walker& w) {
    const PathPoint p = {{w.point.x, w.point.y, w.plane}, w.trapezoid};
    if (w.write > w.begin && w.write[-1].point.x == p.point.x && w.write[-1].point.y == p.point.y) {
        if (w.write[-1].point.plane != p.point.plane)
            w.write[-1] = p;
        return;
    }
    // A full array drops further points without stopping the walk, so the final count stays within
    // the caller's maximum.
    if (w.write < w.limit)
        *w.write++ = p;
}

// Returns null when the side has to be treated as a wall. The edge must be 1 or 3, since anything
// but 3 reads the right portal. The plane is checked before it indexes the map array.
const IPath::Portal* OpenPortal(const Walker& w, const Trap* t, unsigned edge, uint32_t plane) {
    const uint16_t index = edge == 3 ? t->portalLeft : t->portalRight;
    if (index == PATH_NO_PORTAL || plane >= w.path->staticData->mapCount)
        return nullptr;
    const IPath::PathMap& m = w.path->staticData->map[plane];
    if (index >= m.portalCount)
        return nullptr;
    const IPath::Portal& portal = m.portals[index];
    // An unpaired portal is a wall; the closing flag concerns only the
    // search.
    if (PathPlaneDisabled(w.path, portal.otherMap) || !portal.pair)
        return nullptr;
    return &portal;
}

// The wall from a to b on the given edge becomes the barrier.
void SetBarrier(Walker& w, MathVec2 a, MathVec2 b, unsigned edge) {
    Barrier& r = w.barrier;
    r.start = a;
    r.end = b;
    r.vector = {b.x - a.x, b.y - a.y};
    r.edge = edge;
    // Plane and trapezoid are taken from the walker, so this must run before the walker moves on
    // to another trapezoid.
    r.map = w.plane;
    r.trapezoid = w.trapezoid;
    const float k = RsqrtEst(r.vector.x * r.vector.x + r.vector.y * r.vector.y);
    // The sign of the direction along the wall picks the way to slide. For an upper wall from
    // (0,10) to (8,10) and direction (-0.6,0.8) the dot is -0.6, so the slide goes backward to
    // (0,10). A head-on hit, with dot 0, also goes backward.
    const float dot = r.vector.x * k * w.dir.x + r.vector.y * k * w.dir.y;
    r.slideBackward = dot <= 0.0f ? 1 : 0;
}

// One walk; false when it fails.  On success the remaining distance is 0 or
// a wall has become the barrier.
bool WalkRun(Walker& w) {
    for (unsigned crossings = 0;; ++crossings) {
        if (crossings > WALK_CROSSINGS) {
            LogLimit(w, (int)WALK_CROSSINGS);
            return false;
        }
        const Trap* t = w.trapezoid;
        // Neighbours meet on opposite edges: leaving by the right side (1) means entering by the
        // left (3), and leaving by the upper edge (0) means entering by the lower (2). Without
        // this exclusion the walk could turn back through the edge it stands on.
        const unsigned entry = w.exitEdge == EDGE_NONE ? EDGE_NONE : (w.exitEdge + 2) % EDGES;
        // A ray with a nonzero y direction can leave through just one of the two horizontal edges,
        // so three candidates suffice. PathDir tilts flat directions to guarantee this.
        const unsigned candidates[3] = {w.dir.y > 0.0f ? 0u : 2u, 3u, 1u};
        float sOf[3], tOf[3];
        bool parallel[3];
        unsigned ties[3], tieCount = 0;
        float bestT = -INFINITY;
        for (unsigned i = 0; i < 3; ++i) {
            const unsigned e = candidates[i];
            // sOf is the position along the edge, 0 to 1 within it, and tOf is the distance along
            // the ray, as the direction has unit length.
            parallel[i] = !MathIntersectLines2d(w.edges[e].origin, w.edges[e].vector, w.point, w.dir, &sOf[i], &tOf[i]);
            // The small margin on both ends keeps a ray through a corner from slipping between two
            // edges. Written as a negated range test, it also rejects NaN.
            if (e == entry || parallel[i] || !(sOf[i] >= -0.001f && sOf[i] <= 1.001f))
                continue;
            // Hits within 0.01 of the best count as a tie, which means the ray passes through or
            // very near a corner. With a best of 5.0, a hit at 5.005 ties and one at 5.02 replaces
            // it.
            if (tOf[i] > bestT + 0.01f) {
                bestT = tOf[i];
                ties[0] = i;
                tieCount = 1;
            } else if (tOf[i] >= bestT - 0.01f) {
                ties[tieCount++] = i;
            }
        }
        unsigned chosen = 3;
        // Rounding can leave the ray outside the margin of all the candidates. The edge missed by
        // the least then wins: s = -0.05 scores 0.05 and beats s = 1.2, which scores 0.2.
        if (!tieCount) {
            float bestScore = INFINITY;
            for (unsigned i = 0; i < 3; ++i) {
                if (candidates[i] == entry || parallel[i])
                    continue;
                const float s = sOf[i];
                const float score = s < -0.001f ? -s : s > 1.001f ? s - 1.0f : 0.0f;
                if (score < bestScore) {
                    bestScore = score;
                    chosen = i;
                }
            }
        } else if (tieCount == 1) {
            chosen = ties[0];
        } else {
            // Through a corner: the corner nearest the point decides.
            const float du = fabsf(w.point.y - t->upperEdge.y), dl = fabsf(w.point.y - t->lowerEdge.y);
            const IPath::Edge& ce = du < dl ? t->upperEdge : t->lowerEdge;
            const MathVec2 corner = {fabsf(w.point.x - ce.xLeft) < fabsf(w.point.x - ce.xRight) ? ce.xLeft : ce.xRight,
                                     ce.y};
            // A trapezoid without height has sides that lie along its horizontal edges, so they
            // are left out as exits.
            const bool flat = t->upperEdge.y == t->lowerEdge.y;
            float bestScore = -INFINITY;
            // Among the tied edges, the one that runs from the corner most nearly along the ray is
            // chosen. Edges are tried in number order and a later one must score strictly higher,
            // so equal scores keep the lower number.
            for (unsigned e = 0; e < EDGES; ++e) {
                unsigned k = 3;
                for (unsigned j = 0; j < tieCount; ++j)
                    if (candidates[ties[j]] == e)
                        k = ties[j];
                if (k == 3 || e == entry || (flat && (e == 1 || e == 3)))
                    continue;
                const WalkEdge& edge = w.edges[e];
                MathVec2 v = edge.vector;
                // The vector is turned to lead away from the corner. Edge (0,0)+(2,10) judged from
                // its far corner (2,10) becomes (-2,-10).
                if (!(fabsf(edge.origin.x - corner.x) < 0.01f && fabsf(edge.origin.y - corner.y) < 0.01f))
                    v = {-v.x, -v.y};
                const float r = RsqrtEst(v.x * v.x + v.y * v.y);
                const float score = v.x * r * w.dir.x + v.y * r * w.dir.y;
                if (score > bestScore) {
                    bestScore = score;
                    chosen = k;
                }
            }
        }
        // No usable edge was found, for instance when the rest are parallel to the ray or are the
        // way in. The run fails rather than guess.
        if (chosen == 3)
            return false;
        const unsigned exit = candidates[chosen];
        const float tt = tOf[chosen];

        // Exit point and length.
        MathVec2 at;
        float length;
        if (exit == 0 || exit == 2) {
            const IPath::Edge& e = exit == 0 ? t->upperEdge : t->lowerEdge;
            // y is copied from the edge instead of computed, so rounding errors do not build up
            // from one crossing to the next.
            at = {w.point.x + tt * w.dir.x, e.y};
            // An exit past the edge's end is pulled back to the corner and its length measured
            // again. From (0,0) along (0.6,0.8) to an edge at y 8 ending at x 5, the ray gives x 6
            // at length 10; clamping gives (5,8) and about 9.43.
            if (at.x < e.xLeft || at.x > e.xRight) {
                at.x = at.x < e.xLeft ? e.xLeft : e.xRight;
                const float dx = at.x - w.point.x, dy = at.y - w.point.y;
                length = sqrtf(dx * dx + dy * dy);
            } else {
                length = tt;
            }
        } else {
            at = {w.point.x + tt * w.dir.x, w.point.y + tt * w.dir.y};
            const float upX = exit == 1 ? t->upperEdge.xRight : t->upperEdge.xLeft;
            const float lowX = exit == 1 ? t->lowerEdge.xRight : t->lowerEdge.xLeft;
            // The same clamp for a side: an exit above or below the trapezoid snaps to the side's
            // upper or lower corner.
            if (at.y > t->upperEdge.y || at.y < t->lowerEdge.y) {
                at = at.y > t->upperEdge.y ? MathVec2{upX, t->upperEdge.y} : MathVec2{lowX, t->lowerEdge.y};
                const float dx = at.x - w.point.x, dy = at.y - w.point.y;
                length = sqrtf(dx * dx + dy * dy);
            } else {
                length = tt;
            }
        }
        // A point slightly past its exit edge gives a negative length, and subtracting that would
        // lengthen the walk.
        if (length < 0.0f)
            length = 0.0f;

        // Moving.
        if (length > w.remaining) {
            w.point.x += w.remaining * w.dir.x;
            w.point.y += w.remaining * w.dir.y;
            w.remaining = 0.0f;
        } else {
            w.point = at;
            w.remaining -= length;
        }
        // The end point is written only within the current rectangle widened by 1024 on each side.
        // Outside it the run still succeeds, but adds no end point.
        if (w.remaining == 0.0f) {
            const MapRect& r = w.rect;
            if (w.point.x >= r.x0 - 1024.0f && w.point.x < r.x1 + 1024.0f && w.point.y >= r.y0 - 1024.0f &&
                w.point.y < r.y1 + 1024.0f)
                Write(w);
            return true;
        }

        // Crossing the exit edge.
        const Trap* next = nullptr;
        if (exit == 0 || exit == 2) {
            const IPath::Edge& e = exit == 0 ? t->upperEdge : t->lowerEdge;
            const Trap* nb[2] = {exit == 0 ? t->upper[0] : t->lower[0], exit == 0 ? t->upper[1] : t->lower[1]};
            // Both slots may name the same neighbour, or just the second may be filled. Afterwards
            // a lone neighbour sits in slot 0, which the tests below rely on.
            if (nb[0] == nb[1])
                nb[1] = nullptr;
            if (!nb[0] && nb[1]) {
                nb[0] = nb[1];
                nb[1] = nullptr;
            }
            float oa[2], ob[2];
            for (unsigned i = 0; i < 2; ++i) {
                if (!nb[i])
                    continue;
                const IPath::Edge& f = exit == 0 ? nb[i]->lowerEdge : nb[i]->upperEdge;
                // The opening is the overlap of the two touching edges. An edge from 0 to 10
                // against a neighbour from 4 to 20 opens from 4 to 10; a walk arriving at x 2 then
                // meets a wall from 0 to 4.
                oa[i] = fmaxf(e.xLeft, f.xLeft);
                ob[i] = fminf(e.xRight, f.xRight);
                if (fabsf(e.y - f.y) >= 0.01f)
                    LogEdgeMismatch(w);
            }
            const float c = w.point.x;
            float wa = e.xLeft, wb = e.xRight;     // the wall part, when there is one
            if (nb[0] && nb[1]) {
                // These tests expect neighbour 0 to lie to the left of neighbour 1.
                if (c < oa[0]) {
                    wb = oa[0];
                } else if (c > ob[1]) {
                    wa = ob[1];
                } else if (c == ob[0] && c == oa[1]) {
                    next = w.dir.x > 0.0f ? nb[1] : nb[0];
                } else if (c <= ob[0]) {
                    next = nb[0];
                } else if (c >= oa[1]) {
                    next = nb[1];
                } else {
                    wa = ob[0];
                    wb = oa[1];
                }
            } else if (nb[0]) {
                if (c < oa[0])
                    wb = oa[0];
                else if (c > ob[0])
                    wa = ob[0];
                else
                    next = nb[0];
            }
            if (!next) {
                const MathVec2 a = {wa, e.y}, b = {wb, e.y};
                // The lower wall is passed right to left, so that the inside stays on the right of
                // the barrier's vector.
                if (exit == 0)
                    SetBarrier(w, a, b, 0);
                else
                    SetBarrier(w, b, a, 2);
                Write(w);
                return true;
            }
        } else {
            const IPath::Portal* portal = OpenPortal(w, t, exit, w.plane);
            if (portal) {
                const IPath::Portal* pair = portal->pair;
                // Takes the first trapezoid of the pair whose facing side spans the exit point, by
                // projecting the point onto that side. For a side from (0,10) to (0,0) and a point
                // at (0,4), u is 0.6.
                for (uint32_t i = 0; i < pair->trapezoidCount && !next; ++i) {
                    const Trap* p = pair->trapezoids[i];
                    // The facing side: the pair's right side from its upper
                    // end when leaving left, its left side from its lower end
                    // when leaving right.
                    const MathVec2 a = exit == 3 ? MathVec2{p->upperEdge.xRight, p->upperEdge.y}
                                                 : MathVec2{p->lowerEdge.xLeft, p->lowerEdge.y};
                    const MathVec2 b = exit == 3 ? MathVec2{p->lowerEdge.xRight, p->lowerEdge.y}
                                                 : MathVec2{p->upperEdge.xLeft, p->upperEdge.y};
                    const float dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
                    const float u = len2 != 0.0f ? ((w.point.x - a.x) * dx + (w.point.y - a.y) * dy) / len2 : 0.0f;
                    if (u >= -0.01f && u <= 1.01f)
                        next = p;
                }
                if (next) {
                    // Both are set before Write, so the recorded point already belongs to the
                    // other plane.
                    w.plane = pair->map;
                    w.trapezoid = next;
                    Write(w);
                }
            }
            if (!next) {
                const WalkEdge& e = w.edges[exit];
                SetBarrier(w, e.origin, {e.origin.x + e.vector.x, e.origin.y + e.vector.y}, exit);
                Write(w);
                return true;
            }
        }
        w.trapezoid = next;
        w.exitEdge = exit;
        SetEdges(w, next);
    }
}

// Whether the horizontal edge of t has a neighbour at index 0 or a length.
bool HasUpper(const Trap* t) { return t->upper[0] || t->upperEdge.xRight != t->upperEdge.xLeft; }
// Without a neighbour 0 or a length, the edge is a mere apex. NextBarrier then skips it and goes
// on with the opposite side, which starts at the same point.
bool HasLower(const Trap* t) { return t->lower[0] || t->lowerEdge.xRight != t->lowerEdge.xLeft; }

// The next barrier along the boundary from the current barrier's end;
// false when the search passes its limit.
bool NextBarrier(Walker& w, Barrier* out) {
    // Expects the walker's point to stand on the end the slide has just reached, because openings
    // and corners are compared with that point.
    const Barrier& cur = w.barrier;
    const bool backward = cur.slideBackward != 0;
    const Trap* t = cur.trapezoid;
    uint32_t plane = cur.map;
    unsigned edge;
    // Forward goes to the next edge clockwise and backward to the one before it, with an apex
    // skipped.
    switch (cur.edge) {
    case 0: edge = backward ? 3 : 1; break;
    case 2: edge = backward ? 1 : 3; break;
    case 1: edge = !backward ? (HasLower(t) ? 2 : 3) : (HasUpper(t) ? 0 : 3); break;
    case 3: edge = !backward ? (HasUpper(t) ? 0 : 1) : (HasLower(t) ? 2 : 1); break;
    default:
        AssertFail("No valid case for switch variable 'nextBarrier->edge'", __FILE__, __LINE__);
        return false;
    }
    const MathVec2 p = w.point;
    // The sliding direction is passed on unchanged. t and plane are captured by reference, so the
    // barrier names the trapezoid and plane the search has reached, not those it began with.
    auto result = [&](MathVec2 a, MathVec2 b, unsigned e) {
        *out = {cur.slideBackward, a, b, {b.x - a.x, b.y - a.y}, e, plane, t};
        return true;
    };
    for (unsigned examined = 0; examined <= NEXT_EDGES; ++examined) {
        if (edge == 0 || edge == 2) {
            const IPath::Edge& e = edge == 0 ? t->upperEdge : t->lowerEdge;
            const Trap* nb[2] = {edge == 0 ? t->upper[0] : t->lower[0], edge == 0 ? t->upper[1] : t->lower[1]};
            if (nb[0] == nb[1])
                nb[1] = nullptr;
            if (!nb[0] && nb[1]) {
                nb[0] = nb[1];
                nb[1] = nullptr;
            }
            const MathVec2 l = {e.xLeft, e.y}, r = {e.xRight, e.y};
            // Wall parts are oriented like the edge: left to right on the
            // upper edge, right to left on the lower one.
            auto wall = [&](float a, float b) {
                const MathVec2 from = {a, e.y}, to = {b, e.y};
                return edge == 0 ? result(from, to, 0) : result(to, from, 2);
            };
            if (!nb[0])
                return edge == 0 ? result(l, r, 0) : result(r, l, 2);
            // True when the travel goes toward larger x: forward on the upper edge or backward on
            // the lower one.
            const bool increasing = (edge == 0) != backward;
            const unsigned count = nb[1] ? 2 : 1;
            float oa[2], ob[2];
            for (unsigned i = 0; i < count; ++i) {
                const IPath::Edge& f = edge == 0 ? nb[i]->lowerEdge : nb[i]->upperEdge;
                oa[i] = fmaxf(e.xLeft, f.xLeft);
                ob[i] = fminf(e.xRight, f.xRight);
            }
            const float c = p.x;
            const unsigned lastIdx = count - 1;
            const Trap* enter = nullptr;
            if (c < oa[0])
                return wall(e.xLeft, oa[0]);
            if (c > ob[lastIdx])
                return wall(ob[lastIdx], e.xRight);
            // Exactly on the border of an opening, the direction of travel decides. With an edge
            // from 0 to 10 and an opening from 4 to 10, at x 4 a leftward slide gets the wall from
            // 0 to 4, while a rightward one enters the neighbour.
            if (!increasing && c == oa[0] && e.xLeft < oa[0])
                return wall(e.xLeft, oa[0]);
            if (increasing && c == ob[lastIdx] && ob[lastIdx] < e.xRight)
                return wall(ob[lastIdx], e.xRight);
            if (count == 2 && ob[0] < oa[1]) {
                if (c > ob[0] && c < oa[1])
                    return wall(ob[0], oa[1]);
                if (increasing && c == ob[0])
                    return wall(ob[0], oa[1]);
                if (!increasing && c == oa[1])
                    return wall(ob[0], oa[1]);
            }
            if (count == 2) {
                if (increasing)
                    enter = c >= oa[1] ? nb[1] : nb[0];
                else
                    enter = c <= ob[0] ? nb[0] : nb[1];
            } else {
                enter = nb[0];
            }
            t = enter;
            // Inside the neighbour the search turns to the edge that starts at the opening. Going
            // forward through an upper edge (0) gives 3, the left side of the trapezoid above.
            edge = backward ? (edge + 1) % EDGES : (edge + EDGES - 1) % EDGES;
            continue;
        }
        // A side.
        const MathVec2 up = edge == 1 ? MathVec2{t->upperEdge.xRight, t->upperEdge.y}
                                      : MathVec2{t->upperEdge.xLeft, t->upperEdge.y};
        const MathVec2 low = edge == 1 ? MathVec2{t->lowerEdge.xRight, t->lowerEdge.y}
                                       : MathVec2{t->lowerEdge.xLeft, t->lowerEdge.y};
        const bool atEnd = (fabsf(p.x - up.x) < 0.01f && fabsf(p.y - up.y) < 0.01f) ||
                           (fabsf(p.x - low.x) < 0.01f && fabsf(p.y - low.y) < 0.01f);
        // A side that does not touch the point is not the boundary here, so the search steps on to
        // the adjoining horizontal edge.
        if (!atEnd) {
            edge = backward ? (edge + 1) % EDGES : (edge + EDGES - 1) % EDGES;
            continue;
        }
        if (const IPath::Portal* portal = OpenPortal(w, t, edge, plane)) {
            const IPath::Portal* pair = portal->pair;
            // Picks how a trapezoid level with the point is treated: accepted at once, or taken as
            // a fallback when none has its lower edge strictly below. The first match in list
            // order wins, so the order of the pair's trapezoids matters.
            const bool atOrBelow = (edge == 3 && backward) || (edge == 1 && !backward);
            const Trap* found = nullptr;
            for (uint32_t i = 0; i < pair->trapezoidCount && !found; ++i) {
                const Trap* q = pair->trapezoids[i];
                if (atOrBelow ? q->lowerEdge.y <= p.y : q->lowerEdge.y < p.y)
                    found = q;
            }
            if (!found && !atOrBelow)
                for (uint32_t i = 0; i < pair->trapezoidCount; ++i)
                    if (pair->trapezoids[i]->lowerEdge.y == p.y)
                        found = pair->trapezoids[i];
            if (found) {
                // The edge number is kept, so the same side of the new trapezoid is examined next.
                // If it does not touch the point, the search moves on to a horizontal edge there.
                t = found;
                plane = pair->map;
                continue;
            }
        }
        return edge == 1 ? result(up, low, 1) : result(low, up, 3);
    }
    LogLimit(w, (int)NEXT_EDGES);
    return false;
}

// FAILED makes PathDir report an empty path, DONE means the distance is used up, and RESUME asks
// for another straight walk with what is left.
enum SlideEnd { SLIDE_FAILED, SLIDE_DONE, SLIDE_RESUME };

SlideEnd Slide(Walker& w) {
    unsigned zeroRun = 0;
    for (unsigned barriers = 0;; ++barriers) {
        if (barriers >= SLIDE_BARRIERS) {
            LogLimit(w, (int)SLIDE_BARRIERS);
            return SLIDE_FAILED;
        }
        Barrier& b = w.barrier;
        const MathVec2 target = b.slideBackward ? b.start : b.end;
        if (b.edge == 0 || b.edge == 2) {
            // On a horizontal wall x alone changes, so y stays exactly on the edge.
            const float dx = target.x - w.point.x, ad = fabsf(dx);
            if (w.remaining < ad) {
                w.point.x += dx < 0.0f ? -w.remaining : w.remaining;
                w.remaining = 0.0f;
            } else {
                w.point.x = target.x;
                w.remaining -= ad;
            }
        } else {
            const float dx = target.x - w.point.x, dy = target.y - w.point.y;
            const float d = sqrtf(dx * dx + dy * dy);
            if (w.remaining < d) {
                // Moves part of the way: from (0,0) toward (3,4) with 2 left, d is 5 and the point
                // becomes (1.2,1.6).
                w.point.x += dx / d * w.remaining;
                w.point.y += dy / d * w.remaining;
                w.remaining = 0.0f;
            } else {
                w.point = target;
                w.remaining -= d;
            }
        }
        if (w.remaining == 0.0f) {
            Write(w);
            return SLIDE_DONE;
        }
        Barrier next;
        // Barriers without length are stepped over. Each one becomes the current barrier so that
        // the search goes on from it, and zeroRun stops a cycle made up of nothing else.
        for (;;) {
            if (!NextBarrier(w, &next))
                return SLIDE_FAILED;
            if (next.start.x != next.end.x || next.start.y != next.end.y)
                break;
            if (!next.trapezoid) {
                Write(w);
                w.remaining = 0.0f;
                return SLIDE_DONE;
            }
            if (++zeroRun > SLIDE_BARRIERS) {
                LogLimit(w, (int)SLIDE_BARRIERS);
                return SLIDE_FAILED;
            }
            w.barrier = next;
        }
        zeroRun = 0;
        SlideEnd end = SLIDE_RESUME;
        bool ends = false;
        const float n2 = next.vector.x * next.vector.x + next.vector.y * next.vector.y;
        // A barrier shorter than 0.01 is followed without testing the direction against it.
        if (n2 >= 0.0001f) {
            const float len = sqrtf(n2);
            const MathVec2 n = {next.vector.x / len, next.vector.y / len};
            float dot = w.dir.x * n.x + w.dir.y * n.y;
            if (next.slideBackward)
                dot = -dot;
            // The inside is to the right of the wall's vector, so a negative cross product means
            // the direction leads inward. For an upper wall along (1,0) and direction (0.8,-0.6)
            // it is -0.6, and the walk resumes.
            if (w.dir.y * n.x - w.dir.x * n.y < 0.0f) {
                ends = true;                // the direction points away from the wall
            } else if (dot < 0.0f) {
                ends = true;                // a corner the direction pushes into
                end = SLIDE_DONE;
                // A change of plane ends the slide too, so that the new plane is recorded and the
                // walk starts again on it.
                w.remaining = 0.0f;
            } else if (next.map != w.barrier.map) {
                ends = true;
            }
        }
        if (ends) {
            w.plane = next.map;
            w.trapezoid = next.trapezoid;
            Write(w);
            // WalkRun reads the edges, so they must match the new trapezoid before it resumes.
            if (end == SLIDE_RESUME)
                SetEdges(w, w.trapezoid);
            return end;
        }
        // A point is needed where the boundary bends. After a wall (4,0), a next wall (2,0) gives
        // cross 0 and no point, while (1,-3) gives -12 and writes the corner.
        const float cross = b.vector.x * next.vector.y - b.vector.y * next.vector.x;
        if (cross != 0.0f) {
            w.plane = next.map;
            w.trapezoid = next.trapezoid;
            Write(w);
        }
        w.barrier = next;
    }
}

}  // namespace

// The direction must have unit length, as ray parameters are used as distances. The count is
// cleared first and set at the very end, so a failure on the way reports an empty path even if
// points were already stored in the array.
void PathDir(IPath* path, const PathPoint& start, const MathVec2& dirIn, float distance, unsigned firstRunOnly,
             unsigned maxCount, unsigned* pathCount, PathPoint* pathArray) {
    *pathCount = 0;
    PathPoint located;
    const Trap* t = PathLocateGoal(path, start.point, &located);
    if (!t)
        return;
    MathVec2 dir = dirIn;
    // Tilts a nearly axis-parallel direction so that neither component is 0: (1,0) becomes about
    // (0.999999,0.001). A tiny negative y also becomes +0.001, and a zero direction walks left.
    if (fabsf(dir.y) < 0.001f)
        dir = {dir.x > 0.0f ? 0.9999989867210388f : -0.9999989867210388f, 0.001f};
    else if (fabsf(dir.x) < 0.001f)
        dir = {0.001f, dir.y > 0.0f ? 0.9999989867210388f : -0.9999989867210388f};
    Walker w;
    // The walker's fields are filled in one by one from here to SetEdges, so a new field needs its
    // own line.
    memset(&w.barrier, 0, sizeof(w.barrier));
    w.remaining = distance;
    w.dir = dir;
    w.exitEdge = EDGE_NONE;
    w.plane = start.point.plane;
    w.path = path;
    w.begin = w.write = pathArray;
    w.limit = pathArray + maxCount;
    w.start = start.point;
    w.startDir = dirIn;
    w.point = {located.point.x, located.point.y};
    w.trapezoid = t;
    w.rect = PathCurrentRect();
    SetEdges(w, t);
    if (!WalkRun(w))
        return;
    if (!firstRunOnly) {
        const Trap* beforeSlide = nullptr;
        for (unsigned slides = 0; w.remaining != 0.0f; ++slides) {
            // Back in the trapezoid where the previous slide began, another round would gain
            // nothing. The path found so far is kept, unlike at the limit below.
            if (w.trapezoid == beforeSlide)
                break;
            if (slides >= SLIDES) {
                LogLimit(w, (int)SLIDES);
                return;
            }
            beforeSlide = w.trapezoid;
            const SlideEnd end = Slide(w);
            if (end == SLIDE_FAILED)
                return;
            if (end == SLIDE_RESUME && w.remaining != 0.0f && !WalkRun(w))
                return;
        }
    }
    *pathCount = (unsigned)(w.write - w.begin);
}
