// Path BSP (see pathbsp.h).
//
// A node holds one stored wall and splits the plane by its supporting
// line: child 0 the side where the cross product is negative, child 1 the
// positive side.  A new wall s + t d goes down the tree; a node whose wall
// it crosses gives a cut (a new vertex when the crossing is inside both
// walls, none when it meets the node's endpoint), a collinear node gives
// cuts at its ends and a covered range; the wall then follows one child
// when both of its ends lie strictly on one side and both children
// otherwise.  The clipped wall is stored in every empty slot it reached.
// No tolerance is applied: the trapezoid map owns the tolerances.
#include "engine/map/path/pathbsp.h"

#include <math.h>

#include <algorithm>
#include <new>

namespace {

void BspMergeRange(PathBsp* bsp, double a, double b) {
    TArray<IPathBspRange>& r = bsp->ranges;
    unsigned i = 0;
    while (i < r.Count() && r[i].end < a)
        ++i;
    if (i == r.Count()) {
        r.Add({a, b});
        return;
    }
    if (r[i].start > b) {
        r.Add({0, 0});
        for (unsigned k = r.Count() - 1; k > i; --k)
            r[k] = r[k - 1];
        r[i] = {a, b};
        return;
    }
    r[i].start = std::min(a, r[i].start);
    r[i].end = std::max(r[i].end, b);
    unsigned next = i + 1;
    while (next < r.Count() && r[next].start <= r[i].end) {
        r[i].end = std::max(r[i].end, r[next].end);
        r.RemoveAt(next);
    }
}

IPathBspNode* BspNewNode(PathBsp* bsp, const PathSegment& s) {
    void* block = BlockPoolAlloc(&bsp->nodePool, sizeof(IPathBspNode), "PathBsp");
    if (!block)
        return nullptr;
    IPathBspNode* n = new (block) IPathBspNode;
    n->sx = s.x0;
    n->sy = s.y0;
    n->ex = s.x1;
    n->ey = s.y1;
    n->dx = s.dx;
    n->dy = s.dy;
    n->portal = s.portal != -1 ? 1 : 0;
    n->child[0] = n->child[1] = nullptr;
    return n;
}

// Follows one child, or notes its empty slot.
void BspFollow(PathBsp* bsp, IPathBspNode* n, int side) {
    if (n->child[side])
        bsp->stack.Add(n->child[side]);
    else
        bsp->slots.Add(&n->child[side]);
}

}  // namespace

PathBsp* PathBspCreate() { return new PathBsp; }

void PathBspDestroy(PathBsp* bsp) {
    if (!bsp)
        return;
    BlockPoolClear(&bsp->nodePool);
    delete bsp;
}

void PathBspInsert(PathBsp* bsp, const PathSegment& seg, PathSegment* clipped, TArray<PathBspCut>* cuts) {
    cuts->Clear();
    if (!bsp->root) {
        bsp->root = BspNewNode(bsp, seg);
        cuts->Add({0.0, 1});
        cuts->Add({1.0, 1});
        *clipped = seg;
        return;
    }
    const double sx = seg.x0, sy = seg.y0, dx = seg.dx, dy = seg.dy;
    const double ex = sx + dx, ey = sy + dy;
    bsp->ranges.Clear();
    bsp->slots.Clear();
    bsp->stack.Clear();
    TArray<PathBspCut>& c = bsp->cuts;
    c.Clear();
    c.Add({0.0, 1});
    c.Add({1.0, 1});
    bsp->stack.Add(bsp->root);
    while (bsp->stack.Count()) {
        IPathBspNode* n = bsp->stack.Pop();
        const double px = n->sx, py = n->sy, qx = n->ex, qy = n->ey, wx = n->dx, wy = n->dy;
        const double denom = dx * wy - dy * wx;
        bool sideTest = true;
        if (denom == 0.0) {
            if ((qx - sx) * dy == dx * (qy - sy)) {
                // Collinear: cuts at the node's ends and a covered range.
                if ((sx == px && sy == py) || (sx == qx && sy == qy))
                    c[0].isVertex = 0;
                if ((ex == px && ey == py) || (ex == qx && ey == qy))
                    c[1].isVertex = 0;
                double tp, tq;
                if (fabs(dx) <= fabs(dy)) {
                    tp = (py - sy) / dy;
                    tq = (qy - sy) / dy;
                } else {
                    tp = (px - sx) / dx;
                    tq = (qx - sx) / dx;
                }
                const double tmin = std::min(tp, tq), tmax = std::max(tp, tq);
                if (tmin > 0.0 && tmin < 1.0)
                    c.Add({tmin, 0});
                if (tmax > 0.0) {
                    if (tmax < 1.0)
                        c.Add({tmax, 0});
                    if (tmin < 1.0)
                        BspMergeRange(bsp, tmin, tmax);
                }
            }
        } else {
            const double t = ((sy - py) * wx - wy * (sx - px)) / denom;
            const double u = (dx * (sy - py) - dy * (sx - px)) / denom;
            if (t == 0.0 && (u == 0.0 || u == 1.0)) {
                c[0].isVertex = 0;
            } else if (t == 1.0 && (u == 0.0 || u == 1.0)) {
                c[1].isVertex = 0;
            } else if (t > 0.0 && t < 1.0) {
                if (u == 0.0 || u == 1.0)
                    c.Add({t, 0});
                else if (u > 0.0 && u < 1.0)
                    c.Add({t, 1});
                BspFollow(bsp, n, 0);
                BspFollow(bsp, n, 1);
                sideTest = false;
            }
        }
        if (!sideTest)
            continue;
        const double c1 = (sx - px) * wy - (sy - py) * wx;
        const double c2 = (ex - px) * wy - wx * (ey - py);
        if (c1 < 0.0 && c2 < 0.0) {
            BspFollow(bsp, n, 0);
        } else if (c1 > 0.0 && c2 > 0.0) {
            BspFollow(bsp, n, 1);
        } else {
            BspFollow(bsp, n, 0);
            BspFollow(bsp, n, 1);
        }
    }
    // Wholly on earlier walls: nothing to cut and nothing to store.
    unsigned first = 0;
    while (first < bsp->ranges.Count() && bsp->ranges[first].end < 0.0)
        ++first;
    if (first < bsp->ranges.Count() && bsp->ranges[first].end >= 1.0 && bsp->ranges[first].start <= 0.0)
        return;
    std::stable_sort(c.begin(), c.end(), [](const PathBspCut& a, const PathBspCut& b) { return a.t < b.t; });
    for (const PathBspCut& cut : c) {
        bool inside = false;
        for (const IPathBspRange& r : bsp->ranges)
            if (r.start < cut.t && cut.t < r.end) {
                inside = true;
                break;
            }
        if (inside)
            continue;
        if (cuts->Count() && cuts->Top().t == cut.t)
            cuts->Top().isVertex &= cut.isVertex;
        else
            cuts->Add(cut);
    }
    if (!cuts->Count())
        return;
    const double t0 = (*cuts)[0].t, t1 = cuts->Top().t;
    *clipped = seg;
    clipped->x0 = sx + t0 * dx;
    clipped->y0 = sy + t0 * dy;
    clipped->x1 = sx + t1 * dx;
    clipped->y1 = sy + t1 * dy;
    clipped->dx = clipped->x1 - clipped->x0;
    clipped->dy = clipped->y1 - clipped->y0;
    for (IPathBspNode** slot : bsp->slots)
        *slot = BspNewNode(bsp, *clipped);
}
