// Path layer writer for tests (see testpathwriter.h).
#include "tests/support/testpathwriter.h"

#include <string.h>

#include <algorithm>
#include <map>

namespace {

void PathWrU8(std::vector<uint8_t>& out, uint8_t v) { out.push_back(v); }

void PathWrU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back((uint8_t)v);
    out.push_back((uint8_t)(v >> 8));
}

void PathWrU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back((uint8_t)(v >> (8 * i)));
}

void PathWrF32(std::vector<uint8_t>& out, float v) {
    uint32_t bits;
    memcpy(&bits, &v, 4);
    PathWrU32(out, bits);
}

// The sub-chunk being written, for the layer's edit hook.
const TestPathLayer* s_pathWrLayer = nullptr;
uint32_t s_pathWrPlane = TEST_PATH_NONE;

void PathWrChunk(std::vector<uint8_t>& out, uint8_t tag, std::vector<uint8_t> payload, uint32_t length) {
    if (s_pathWrLayer && s_pathWrLayer->edit)
        s_pathWrLayer->edit(s_pathWrPlane, tag, payload, length);
    out.push_back(tag);
    PathWrU32(out, length);
    out.insert(out.end(), payload.begin(), payload.end());
}

void PathWrChunk(std::vector<uint8_t>& out, uint8_t tag, const std::vector<uint8_t>& payload) {
    PathWrChunk(out, tag, payload, (uint32_t)payload.size());
}

// The point-location graph of one plane.
struct PathGraph {
    std::vector<float> points;          // x, y pairs
    std::vector<uint32_t> xNodes;       // p0, p1, child0, child1
    std::vector<uint32_t> yNodes;       // p, child0, child1
    std::vector<uint32_t> sinks;        // trapezoid per sink
    const TestPathPlane* plane;
    std::vector<float> ys;

    uint32_t Point(float x, float y) {
        points.push_back(x);
        points.push_back(y);
        return (uint32_t)(points.size() / 2 - 1);
    }
    std::vector<uint32_t> sinkOf;       // per trapezoid, TEST_PATH_NONE before its sink
    uint32_t Sink(uint32_t trap) {
        if (sinkOf.size() <= trap)
            sinkOf.resize(plane->traps.size(), TEST_PATH_NONE);
        if (sinkOf[trap] == TEST_PATH_NONE) {
            sinkOf[trap] = (uint32_t)sinks.size();
            sinks.push_back(trap);
        }
        return 0x80000000u | sinkOf[trap];
    }
    // An X node on the line from (x0, y0) to (x1, y1), y1 > y0: child 0 is
    // to the right of it.
    uint32_t XNode(float x0, float y0, float x1, float y1, uint32_t right, uint32_t left) {
        const uint32_t a = Point(x0, y0), b = Point(x1, y1);
        xNodes.insert(xNodes.end(), {a, b, right, left});
        return (uint32_t)(xNodes.size() / 4 - 1);
    }
    // Trapezoids sorted by x within one slab.
    uint32_t Slab(const std::vector<uint32_t>& traps, size_t from, size_t to) {
        if (from >= to)
            return TEST_PATH_NONE;
        const size_t mid = (from + to) / 2;
        const TestPathTrap& t = plane->traps[traps[mid]];
        const uint32_t rightOf = XNode(t.lowXR, t.lowY, t.upXR, t.upY, Slab(traps, mid + 1, to), Sink(traps[mid]));
        return XNode(t.lowXL, t.lowY, t.upXL, t.upY, rightOf, Slab(traps, from, mid));
    }
    // Slabs [from, to) between ys[from] .. ys[to].
    uint32_t Tree(size_t from, size_t to) {
        if (to - from == 1) {
            const float y0 = ys[from], y1 = ys[to];
            std::vector<uint32_t> in;
            for (uint32_t i = 0; i < plane->traps.size(); ++i) {
                const TestPathTrap& t = plane->traps[i];
                if (t.upY > t.lowY && t.lowY <= y0 && t.upY >= y1)
                    in.push_back(i);
            }
            std::sort(in.begin(), in.end(), [&](uint32_t a, uint32_t b) {
                const TestPathTrap &ta = plane->traps[a], &tb = plane->traps[b];
                return ta.lowXL + ta.upXL < tb.lowXL + tb.upXL;
            });
            return Slab(in, 0, in.size());
        }
        const size_t mid = (from + to) / 2;
        const uint32_t above = Tree(mid, to), below = Tree(from, mid);
        const uint32_t p = Point(0.0f, ys[mid]);
        // Y nodes compare y first, then x: at x = -1e30 every point of the
        // line goes above.
        points[p * 2] = -1e30f;
        yNodes.insert(yNodes.end(), {p, above, below});
        return 0x40000000u | (uint32_t)(yNodes.size() / 3 - 1);
    }
};

}  // namespace

TestPathTrap TestPathRect(float x0, float y0, float x1, float y1) {
    TestPathTrap t;
    t.upY = y1;
    t.lowY = y0;
    t.upXL = t.lowXL = x0;
    t.upXR = t.lowXR = x1;
    return t;
}

bool TestPathInside(const TestPathTrap& t, float x, float y) {
    if (!(t.lowY < y && y < t.upY))
        return false;
    // x of each side at this y, by linear interpolation in double.
    const double f = ((double)y - t.lowY) / ((double)t.upY - t.lowY);
    const double left = t.lowXL + f * ((double)t.upXL - t.lowXL);
    const double right = t.lowXR + f * ((double)t.upXR - t.lowXR);
    return x >= left && x <= right;
}

std::vector<uint32_t> TestPathNeighbours(const TestPathPlane& plane) {
    const size_t n = plane.traps.size();
    std::vector<uint32_t> out(n * 4, TEST_PATH_NONE);
    // Candidates by the height of their edges.
    std::map<float, std::vector<uint32_t>> byEdge;
    for (size_t j = 0; j < n; ++j) {
        byEdge[plane.traps[j].lowY].push_back((uint32_t)j);
        if (plane.traps[j].upY != plane.traps[j].lowY)
            byEdge[plane.traps[j].upY].push_back((uint32_t)j);
    }
    for (size_t i = 0; i < n; ++i) {
        const TestPathTrap& t = plane.traps[i];
        std::vector<std::pair<float, uint32_t>> up, down;
        std::vector<uint32_t> candidates = byEdge[t.upY];
        if (t.lowY != t.upY)
            candidates.insert(candidates.end(), byEdge[t.lowY].begin(), byEdge[t.lowY].end());
        for (uint32_t j : candidates) {
            const TestPathTrap& u = plane.traps[j];
            if (j == i)
                continue;
            if (u.lowY == t.upY && std::min(t.upXR, u.lowXR) > std::max(t.upXL, u.lowXL))
                up.push_back({u.lowXL, (uint32_t)j});
            if (u.upY == t.lowY && std::min(t.lowXR, u.upXR) > std::max(t.lowXL, u.upXL))
                down.push_back({u.upXL, (uint32_t)j});
        }
        std::sort(up.begin(), up.end());
        std::sort(down.begin(), down.end());
        for (size_t k = 0; k < up.size() && k < 2; ++k)
            out[i * 4 + k] = up[k].second;
        for (size_t k = 0; k < down.size() && k < 2; ++k)
            out[i * 4 + 2 + k] = down[k].second;
    }
    return out;
}

std::vector<uint8_t> TestPathRawPlane::Bytes() const {
    std::vector<uint8_t> out, b;
    const size_t portalCount = portalFlags.size();
    for (size_t c : {anchors.size() / 2, points.size() / 2, traps.size(), xNodes.size() / 4, yNodes.size() / 3,
                     sinks.size(), portalCount, portalTraps.size()})
        PathWrU32(b, (uint32_t)c);
    PathWrChunk(out, 0, b);
    b.clear();
    for (float f : anchors)
        PathWrF32(b, f);
    PathWrChunk(out, 11, b, (uint32_t)(anchors.size() / 2 * 16));
    b.clear();
    for (float f : points)
        PathWrF32(b, f);
    PathWrChunk(out, 1, b);
    b.clear();
    for (const TestPathRawTrap& t : traps) {
        for (uint32_t v : {t.above0, t.above1, t.below0, t.below1})
            PathWrU32(b, v);
        PathWrU16(b, t.portalLeft);
        PathWrU16(b, t.portalRight);
        for (float f : {t.upY, t.lowY, t.upXL, t.upXR, t.lowXL, t.lowXR})
            PathWrF32(b, f);
    }
    PathWrChunk(out, 2, b);
    PathWrChunk(out, 3, {rootType});
    for (const std::vector<uint32_t>* list : {&xNodes, &yNodes, &sinks, &portalTraps}) {
        b.clear();
        for (uint32_t v : *list)
            PathWrU32(b, v);
        static const uint8_t TAGS[4] = {4, 5, 6, 10};
        PathWrChunk(out, TAGS[list == &xNodes ? 0 : list == &yNodes ? 1 : list == &sinks ? 2 : 3], b);
    }
    b.clear();
    for (size_t i = 0; i < portalCount; ++i) {
        for (int k = 0; k < 4; ++k)
            PathWrU16(b, portals[i * 4 + k]);
        PathWrU8(b, portalFlags[i]);
    }
    PathWrChunk(out, 9, b);
    return out;
}

std::vector<uint8_t> TestPathLayer::PlanesPayload() const {
    std::vector<uint8_t> out;
    if (!builtPlanes.empty()) {
        PathWrU32(out, (uint32_t)builtPlanes.size());
        for (const std::vector<uint8_t>& plane : builtPlanes)
            out.insert(out.end(), plane.begin(), plane.end());
        return out;
    }
    const TestPathLayer* before = s_pathWrLayer;
    PathWrU32(out, (uint32_t)planes.size());
    for (const TestPathPlane& plane : planes) {
        s_pathWrLayer = this;
        s_pathWrPlane = (uint32_t)(&plane - planes.data());
        PathGraph g;
        g.plane = &plane;
        for (const TestPathTrap& t : plane.traps) {
            g.ys.push_back(t.upY);
            g.ys.push_back(t.lowY);
        }
        std::sort(g.ys.begin(), g.ys.end());
        g.ys.erase(std::unique(g.ys.begin(), g.ys.end()), g.ys.end());
        uint32_t root = TEST_PATH_NONE;
        if (g.ys.size() >= 2) {
            root = g.Tree(0, g.ys.size() - 1);
            // Nothing above the highest edge or below the lowest.
            uint32_t p = g.Point(-1e30f, g.ys.back());
            g.yNodes.insert(g.yNodes.end(), {p, TEST_PATH_NONE, root});
            root = 0x40000000u | (uint32_t)(g.yNodes.size() / 3 - 1);
            p = g.Point(-1e30f, g.ys[0]);
            g.yNodes.insert(g.yNodes.end(), {p, root, TEST_PATH_NONE});
            root = 0x40000000u | (uint32_t)(g.yNodes.size() / 3 - 1);
        }
        uint8_t rootType = 2;
        if (root != TEST_PATH_NONE && root >= 0x40000000u && root < 0x80000000u) {
            // The root must be the first Y node: move it to the front.
            const uint32_t index = root & 0x3FFFFFFF;
            std::vector<uint32_t> moved(g.yNodes.begin() + index * 3, g.yNodes.begin() + index * 3 + 3);
            g.yNodes.erase(g.yNodes.begin() + index * 3, g.yNodes.begin() + index * 3 + 3);
            g.yNodes.insert(g.yNodes.begin(), moved.begin(), moved.end());
            auto fix = [&](uint32_t& ref) {
                if (ref >= 0x40000000u && ref < 0x80000000u) {
                    const uint32_t k = ref & 0x3FFFFFFF;
                    ref = 0x40000000u | (k == index ? 0 : k < index ? k + 1 : k);
                }
            };
            for (size_t i = 0; i < g.xNodes.size(); i += 4) {
                fix(g.xNodes[i + 2]);
                fix(g.xNodes[i + 3]);
            }
            for (size_t i = 0; i < g.yNodes.size(); i += 3) {
                fix(g.yNodes[i + 1]);
                fix(g.yNodes[i + 2]);
            }
            rootType = 1;
        }
        std::vector<uint32_t> portalTraps;
        std::vector<uint8_t> portals;
        for (const TestPathPortal& p : plane.portals) {
            PathWrU16(portals, (uint16_t)p.traps.size());
            PathWrU16(portals, (uint16_t)portalTraps.size());
            PathWrU16(portals, p.otherMap);
            PathWrU16(portals, p.pairId);
            PathWrU8(portals, p.flags);
            portalTraps.insert(portalTraps.end(), p.traps.begin(), p.traps.end());
        }
        const size_t anchorCount = plane.anchors.size() / 2;
        std::vector<uint8_t> counts;
        for (size_t c : {anchorCount, g.points.size() / 2, plane.traps.size(), g.xNodes.size() / 4,
                         g.yNodes.size() / 3, g.sinks.size(), plane.portals.size(), portalTraps.size()})
            PathWrU32(counts, (uint32_t)c);
        PathWrChunk(out, 0, counts);
        std::vector<uint8_t> anchors;
        for (float a : plane.anchors)
            PathWrF32(anchors, a);
        PathWrChunk(out, 11, anchors, (uint32_t)(16 * anchorCount));
        std::vector<uint8_t> points;
        for (float p : g.points)
            PathWrF32(points, p);
        PathWrChunk(out, 1, points);
        const std::vector<uint32_t> nb = TestPathNeighbours(plane);
        std::vector<uint8_t> traps;
        for (size_t i = 0; i < plane.traps.size(); ++i) {
            const TestPathTrap& t = plane.traps[i];
            for (int k = 0; k < 4; ++k)
                PathWrU32(traps, nb[i * 4 + k]);
            PathWrU16(traps, t.portalLeft);
            PathWrU16(traps, t.portalRight);
            for (float f : {t.upY, t.lowY, t.upXL, t.upXR, t.lowXL, t.lowXR})
                PathWrF32(traps, f);
        }
        PathWrChunk(out, 2, traps);
        PathWrChunk(out, 3, {rootType});
        std::vector<uint8_t> x, y, s, pt;
        for (uint32_t v : g.xNodes)
            PathWrU32(x, v);
        for (uint32_t v : g.yNodes)
            PathWrU32(y, v);
        for (uint32_t v : g.sinks)
            PathWrU32(s, v);
        for (uint32_t v : portalTraps)
            PathWrU32(pt, v);
        PathWrChunk(out, 4, x);
        PathWrChunk(out, 5, y);
        PathWrChunk(out, 6, s);
        PathWrChunk(out, 10, pt);
        PathWrChunk(out, 9, portals);
    }
    s_pathWrPlane = TEST_PATH_NONE;
    s_pathWrLayer = before;
    return out;
}

std::vector<uint8_t> TestPathLayer::ObstaclesPayload() const {
    std::vector<uint8_t> out;
    PathWrU16(out, obstacleWidth);
    PathWrU16(out, obstacleHeight);
    size_t total = 0;
    for (const auto& cell : obstacleCells)
        total += cell.size();
    PathWrU16(out, (uint16_t)total);
    size_t first = 0;
    for (size_t i = 0; i < (size_t)obstacleWidth * obstacleHeight; ++i) {
        const size_t n = i < obstacleCells.size() ? obstacleCells[i].size() : 0;
        PathWrU8(out, (uint8_t)n);
        PathWrU16(out, (uint16_t)first);
        first += n;
    }
    for (const auto& cell : obstacleCells)
        for (const TestPathCircle& c : cell) {
            PathWrF32(out, c.x);
            PathWrF32(out, c.y);
            PathWrF32(out, c.radius);
        }
    return out;
}

std::vector<uint8_t> TestPathLayer::Bloated() const {
    std::vector<uint8_t> out;
    s_pathWrLayer = this;
    s_pathWrPlane = TEST_PATH_NONE;
    PathWrU32(out, 0xEEFE704C);
    PathWrU32(out, 12);
    PathWrU32(out, sequence);
    std::vector<uint8_t> starts7;
    PathWrU16(starts7, (uint16_t)(starts.size() / 2));
    for (float f : starts)
        PathWrF32(starts7, f);
    PathWrChunk(out, 7, starts7);
    PathWrChunk(out, 8, PlanesPayload());
    std::vector<uint8_t> props;
    std::vector<uint16_t> list = planeProps;
    if (list.empty())
        list.assign(builtPlanes.empty() ? planes.size() : builtPlanes.size(), 0);
    PathWrU16(props, (uint16_t)list.size());
    for (uint16_t p : list)
        PathWrU16(props, p);
    PathWrChunk(out, 12, props);
    PathWrChunk(out, 13, ObstaclesPayload());
    std::vector<uint8_t> sum;
    PathWrU32(sum, checksum);
    PathWrU8(sum, changed);
    PathWrChunk(out, 14, sum);
    PathWrChunk(out, 255, {});
    s_pathWrLayer = nullptr;
    if (edit) {
        uint32_t length = 0;
        edit(TEST_PATH_NONE, 0, out, length);   // tag 0 outside a plane: the whole layer
    }
    return out;
}

std::vector<uint8_t> TestPathLayer::Stripped() const {
    std::vector<uint8_t> out;
    PathWrU32(out, 0xEEFE704C);
    PathWrU8(out, 12);
    PathWrU32(out, sequence);
    PathWrU8(out, 7);
    PathWrU16(out, (uint16_t)(starts.size() / 2));
    for (float f : starts)
        PathWrF32(out, f);
    PathWrU8(out, 14);
    PathWrU32(out, checksum);
    PathWrU8(out, 0);
    PathWrU8(out, 255);
    return out;
}
