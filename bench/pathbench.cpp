// Path search benchmark.  The test fixture writer lays a map of 32 x 32
// chunks: plane 0 is a brick wall of 224 rows of 224 bricks (every brick
// meets two above and two below), a fifth of them left out, and 40 prop
// planes bridge left-out bricks through portals on their sides - about
// 40,000 trapezoids.  10,000 seeded start and goal pairs go through
// PathFind (estimates, entry points toward the goal, string pulling) and
// through a plain A* over the same trapezoid graph (std::priority_queue,
// exact roots, edge midpoints, no string pulling).  Prints searches per
// second, trapezoids expanded and route length for both.  Not a test.
#include <windows.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>

#include <queue>
#include <vector>

#include "engine/map/path/path.h"
#include "tests/support/testpathwriter.h"
#include "benchclock.h"

namespace {

// The map is a square centred on the origin, from -49152 to 49152. A brick is 98304 / 224, about
// 438.86 units, both wide and high, so 224 rows fill the height exactly as 224 bricks fill the
// width.
const unsigned ROWS = 224, BRICKS = 224, PAIRS = 10000, BRIDGES = 40;
const float SIDE = 98304.0f, X0 = -49152.0f, Y0 = -49152.0f;
const float BRICK = SIDE / BRICKS;

// Linear congruential generator whose low 8 bits are dropped, since those repeat with short
// periods. Build and the choice of pairs in main share this one state, so an added or removed draw
// changes everything drawn after it.
uint32_t s_seed = 20261215;
uint32_t Rand() {
    s_seed = s_seed * 1664525u + 1013904223u;
    return s_seed >> 8;
}

// What Build hands back. Each index entry is a position in planes[0].traps, which is how a bridge
// finds the ground bricks beside its gap.
struct Layout {
    TestPathLayer layer;
    std::vector<std::vector<int>> index;    // per row and brick: trapezoid of plane 0, -1 when left out
    std::vector<std::pair<float, float>> rows;  // per row and brick slot: x0, x1 (same for all rows of a parity)
};

// Brick k of row r spans [x0, x1); odd rows start with a half brick.
void BrickSpan(unsigned r, unsigned k, float* x0, float* x1) {
    // In an odd row brick 0 covers X0 to X0 + 219.43, brick 1 runs on to X0 + 658.29, and brick
    // 224 is the closing half brick ending at the map's side.
    const float shift = (r & 1) ? BRICK / 2 : 0.0f;
    *x0 = k == 0 ? X0 : X0 + k * BRICK - shift;
    *x1 = (r & 1) && k == BRICKS ? X0 + SIDE : X0 + (k + 1) * BRICK - shift;
    // Keeps rounding in (k + 1) * BRICK from carrying the last brick past the map's side.
    if (*x1 > X0 + SIDE)
        *x1 = X0 + SIDE;
}

// An odd row holds 223 whole bricks and a half one at each end, 225 in all.
unsigned BricksInRow(unsigned r) { return (r & 1) ? BRICKS + 1 : BRICKS; }

void Build(Layout* out) {
    TestPathLayer& layer = out->layer;
    // Sized for all planes at once, because the references to ground and bridge below would dangle
    // if the vector grew while they were in use.
    layer.planes.resize(1 + BRIDGES);
    TestPathPlane& ground = layer.planes[0];
    out->index.assign(ROWS, std::vector<int>());
    for (unsigned r = 0; r < ROWS; ++r) {
        out->index[r].assign(BricksInRow(r), -1);
        for (unsigned k = 0; k < BricksInRow(r); ++k) {
            // Leaves out about one brick in five. Its index stays -1, which marks the gap for the
            // bridge pass.
            if (Rand() % 5 == 0)
                continue;
            float x0, x1;
            BrickSpan(r, k, &x0, &x1);
            // Must be read before the push, when the size equals the position the new trapezoid
            // will take.
            out->index[r][k] = (int)ground.traps.size();
            ground.traps.push_back(TestPathRect(x0, Y0 + r * BRICK, x1, Y0 + (r + 1) * BRICK));
        }
    }
    // Bridges over left-out bricks with walkable bricks on both sides.
    unsigned made = 0;
    layer.planeProps.assign(1 + BRIDGES, 0);
    for (unsigned r = 1; r < ROWS && made < BRIDGES; r += 5) {
        // Starts at 1 and stops one short of the end so that both neighbours exist. A brick
        // between two gaps can serve both bridges, using its right portal for one and its left for
        // the other.
        for (unsigned k = 1; k + 1 < BricksInRow(r) && made < BRIDGES; ++k) {
            if (out->index[r][k] != -1 || out->index[r][k - 1] == -1 || out->index[r][k + 1] == -1)
                continue;
            const unsigned plane = 1 + made;
            float x0, x1;
            BrickSpan(r, k, &x0, &x1);
            TestPathPlane& bridge = layer.planes[plane];
            bridge.traps = {TestPathRect(x0, Y0 + r * BRICK, x1, Y0 + (r + 1) * BRICK)};
            bridge.traps[0].portalLeft = 0;
            bridge.traps[0].portalRight = 1;
            // The second value is the plane on the far side, and the third is equal on both halves
            // of a joint: bridge 3 uses 3 on its left side and 1003 on its right, here and in the
            // ground portals below.
            bridge.portals = {{{0}, 0, (uint16_t)plane, 0}, {{0}, 0, (uint16_t)(1000 + plane), 0}};
            TestPathTrap& left = ground.traps[out->index[r][k - 1]];
            TestPathTrap& right = ground.traps[out->index[r][k + 1]];
            left.portalRight = (uint16_t)ground.portals.size();
            ground.portals.push_back({{(uint32_t)out->index[r][k - 1]}, (uint16_t)plane, (uint16_t)plane, 0});
            right.portalLeft = (uint16_t)ground.portals.size();
            ground.portals.push_back({{(uint32_t)out->index[r][k + 1]}, (uint16_t)plane, (uint16_t)(1000 + plane), 0});
            layer.planeProps[plane] = (uint16_t)(100 + made);
            ++made;
        }
    }
    // Drops the planes that got no bridge when fewer gaps than BRIDGES qualified.
    layer.planes.resize(1 + made);
    layer.planeProps.resize(1 + made);
}

// ---- the reference: plain A* over the trapezoid graph ----

struct RefEdge {
    const IPath::Trapezoid* to;
    float mx, my;               // midpoint of the shared stretch
};

// The count of expanded trapezoids includes the goal and is filled in for failed searches too;
// length stays 0 unless the goal was found.
struct RefResult {
    bool found;
    unsigned expanded;
    float length;
};

// Lists the trapezoids reachable from o: those above and below in the same plane, then those
// across its side portals. The two output vectors are filled in step, so planes[i] is the plane of
// out[i].
void RefNeighbours(const IPath* path, const IPath::Trapezoid* o, uint32_t plane, std::vector<RefEdge>* out,
                   std::vector<uint32_t>* planes) {
    out->clear();
    planes->clear();
    for (int i = 0; i < 2; ++i) {
        if (const IPath::Trapezoid* t = o->upper[i]) {
            // The shared stretch is the overlap of the touching edges: 0 to 438.86 against 219.43
            // to 658.29 leaves 219.43 to 438.86, crossed at its midpoint 329.14.
            const float a = fmaxf(o->upperEdge.xLeft, t->lowerEdge.xLeft), b = fminf(o->upperEdge.xRight, t->lowerEdge.xRight);
            out->push_back({t, (a + b) / 2, o->upperEdge.y});
            planes->push_back(plane);
        }
        if (const IPath::Trapezoid* t = o->lower[i]) {
            const float a = fmaxf(o->lowerEdge.xLeft, t->upperEdge.xLeft), b = fminf(o->lowerEdge.xRight, t->upperEdge.xRight);
            out->push_back({t, (a + b) / 2, o->lowerEdge.y});
            planes->push_back(plane);
        }
    }
    const IPath::PathMap& m = path->staticData->map[plane];
    for (uint16_t index : {o->portalLeft, o->portalRight}) {
        if (index == PATH_NO_PORTAL)
            continue;
        const IPath::Portal& portal = m.portals[index];
        if (!portal.pair)
            continue;
        // Tells the side by index, which relies on a trapezoid's left and right portals having
        // different indices, as Build gives them.
        const bool left = index == o->portalLeft;
        for (uint32_t i = 0; i < portal.pair->trapezoidCount; ++i) {
            const IPath::Trapezoid* t = portal.pair->trapezoids[i];
            // A portal may lead to several trapezoids, so only those whose height range meets that
            // of o count. The crossing takes its x from the lower edge, which is exact here
            // because bricks have vertical sides.
            const float top = fminf(o->upperEdge.y, t->upperEdge.y), bottom = fmaxf(o->lowerEdge.y, t->lowerEdge.y);
            if (bottom > top)
                continue;
            out->push_back({t, left ? o->lowerEdge.xLeft : o->lowerEdge.xRight, (top + bottom) / 2});
            planes->push_back(portal.pair->map);
        }
    }
}

// Runs A* with one entry point per trapezoid: best holds the route length to that point and px, py
// its place. The arrays belong to the caller, are indexed by trapezoid id and carry over between
// searches; touched lists the entries of best to restore.
RefResult RefSearch(const IPath* path, const IPath::Trapezoid* s, const IPath::Trapezoid* g, const MapPoint& start,
                    const MapPoint& goal, std::vector<float>& best, std::vector<float>& px, std::vector<float>& py,
                    std::vector<uint32_t>& planeOf, std::vector<uint32_t>& touched) {
    struct Item {
        float f;
        const IPath::Trapezoid* t;
        // std::priority_queue yields its largest item, so the comparison is reversed to bring out
        // the smallest estimate first.
        bool operator<(const Item& o) const { return f > o.f; }
    };
    // Resets only what the previous search reached, which spares a sweep over all trapezoids for
    // each pair.
    for (uint32_t id : touched)
        best[id] = INFINITY;
    touched.clear();
    std::priority_queue<Item> open;
    best[s->id] = 0;
    px[s->id] = start.x;
    py[s->id] = start.y;
    planeOf[s->id] = start.plane;
    touched.push_back(s->id);
    open.push({0, s});
    RefResult result = {false, 0, 0};
    std::vector<RefEdge> edges;
    std::vector<uint32_t> planes;
    while (!open.empty()) {
        const Item item = open.top();
        open.pop();
        const IPath::Trapezoid* o = item.t;
        const float g0 = best[o->id];
        const float h0 = sqrtf((goal.x - px[o->id]) * (goal.x - px[o->id]) + (goal.y - py[o->id]) * (goal.y - py[o->id]));
        // Improved trapezoids are queued again without removing the old item. If an item was
        // queued at 900 and the present estimate is 850, it is skipped here; the small margin
        // allows for rounding.
        if (item.f > g0 + h0 + 1e-3f)
            continue;           // a stale entry
        ++result.expanded;
        // The goal is accepted when taken from the queue, not when first seen, so a shorter way in
        // can still replace an earlier one. The last leg is the straight line h0; with start and
        // goal in one trapezoid it is the whole route.
        if (o == g) {
            result.found = true;
            result.length = g0 + h0;
            return result;
        }
        RefNeighbours(path, o, planeOf[o->id], &edges, &planes);
        for (size_t i = 0; i < edges.size(); ++i) {
            const RefEdge& e = edges[i];
            const float dx = e.mx - px[o->id], dy = e.my - py[o->id];
            const float g1 = g0 + sqrtf(dx * dx + dy * dy);
            if (g1 >= best[e.to->id])
                continue;
            // Has to come before best is written, since infinity is the sign that this trapezoid
            // is not yet in touched.
            if (best[e.to->id] == INFINITY)
                touched.push_back(e.to->id);
            best[e.to->id] = g1;
            px[e.to->id] = e.mx;
            py[e.to->id] = e.my;
            planeOf[e.to->id] = planes[i];
            const float hx = goal.x - e.mx, hy = goal.y - e.my;
            open.push({g1 + sqrtf(hx * hx + hy * hy), e.to});
        }
    }
    return result;
}

}  // namespace

int main() {
    Layout layout;
    Build(&layout);
    const std::vector<uint8_t> bytes = layout.layer.Bloated();
    static const uint32_t guid[4] = {};
    IPath* path = PathLoad(guid, (unsigned)bytes.size(), bytes.data(), nullptr);
    if (!path) {
        printf("PathBench: the layer did not load\n");
        return 1;
    }
    printf("PathBench: %u planes, %u trapezoids, %u bytes of layer data\n", path->staticData->mapCount,
           path->staticData->totalTrapezoidCount, (unsigned)bytes.size());

    // Seeded pairs of points in walkable bricks of plane 0.
    const IPath::PathMap& ground = path->staticData->map[0];
    std::vector<MapPoint> starts, goals;
    for (unsigned i = 0; i < PAIRS; ++i) {
        // Draws the start, then the goal, from each pass. Trapezoids are picked evenly by number,
        // not by area, so half bricks come up as often as whole ones.
        for (std::vector<MapPoint>* list : {&starts, &goals}) {
            const IPath::Trapezoid& t = ground.trapezoids[Rand() % ground.trapezoidCount];
            // Fractions run from 1/1001 to 1000/1001, which keeps points off the brick edges,
            // where two trapezoids could both claim them.
            const float fx = (Rand() % 1000 + 1) / 1001.0f, fy = (Rand() % 1000 + 1) / 1001.0f;
            list->push_back({t.lowerEdge.xLeft + fx * (t.lowerEdge.xRight - t.lowerEdge.xLeft),
                             t.lowerEdge.y + fy * (t.upperEdge.y - t.lowerEdge.y), 0});
        }
    }

    // PathFind.
    std::vector<PathPoint> points(256);
    double expanded = 0, length = 0;
    unsigned found = 0;
    double t0 = Now();
    for (unsigned i = 0; i < PAIRS; ++i) {
        unsigned count = 0;
        PathFind(path, &starts[i], &goals[i], 1e9f, (unsigned)points.size(), &count, points.data());
        expanded += path->expanded;
        // Only a route whose last point equals the goal exactly counts as reached; others still
        // add to the time and the expanded total. The length is summed from the start point, and
        // that work falls inside the timed stretch.
        if (count && points[count - 1].point.x == goals[i].x && points[count - 1].point.y == goals[i].y) {
            ++found;
            MapPoint from = starts[i];
            for (unsigned k = 0; k < count; ++k) {
                const float dx = points[k].point.x - from.x, dy = points[k].point.y - from.y;
                length += sqrtf(dx * dx + dy * dy);
                from = points[k].point;
            }
        }
    }
    const double pathTime = Now() - t0;
    printf("PathFind:  %8.0f searches/s  %8.1f trapezoids expanded  route %8.1f  (%u of %u reached)\n",
           PAIRS / pathTime, expanded / PAIRS, found ? length / found : 0.0, found, PAIRS);

    // The reference.
    const unsigned total = path->staticData->totalTrapezoidCount;
    // The first search depends on best being infinite everywhere, because RefSearch restores only
    // entries listed in touched.
    std::vector<float> best(total, INFINITY), px(total), py(total);
    std::vector<uint32_t> planeOf(total), touched;
    double refExpanded = 0, refLength = 0;
    unsigned refFound = 0;
    t0 = Now();
    for (unsigned i = 0; i < PAIRS; ++i) {
        // Locating both ends is timed as well, since PathFind is also given bare points. A pair
        // with an end that is not found is skipped but still counts in the divisor PAIRS.
        const IPath::Trapezoid* s = FindTrapezoid(path, starts[i]);
        const IPath::Trapezoid* g = FindTrapezoid(path, goals[i]);
        if (!s || !g)
            continue;
        const RefResult r = RefSearch(path, s, g, starts[i], goals[i], best, px, py, planeOf, touched);
        refExpanded += r.expanded;
        if (r.found) {
            ++refFound;
            refLength += r.length;
        }
    }
    const double refTime = Now() - t0;
    printf("Reference: %8.0f searches/s  %8.1f trapezoids expanded  route %8.1f  (%u of %u reached)\n",
           PAIRS / refTime, refExpanded / PAIRS, refFound ? refLength / refFound : 0.0, refFound, PAIRS);
    // Both rates cover the same number of pairs, so their ratio reduces to the times: 4 s for the
    // reference against 5 s for PathFind gives 0.80.
    printf("PathFind runs at %.2f x the reference's rate (target: at least 0.5)\n", refTime / pathTime);
    PathDestroy(path);
    return 0;
}
