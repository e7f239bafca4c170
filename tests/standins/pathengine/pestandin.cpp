// Stand-in for the outside path library in tests: the engine behind export
// ordinal 1 (no name), with the interface slots the map calls.
//
// Its mesh format "tok": "TOK1", u32 polygon count, then per polygon u32
// vertex count n (3 to 64), f32 height and n vertices {i32 x, i32 y},
// convex and counter-clockwise.  Edges that no other polygon shares
// (reversed) are walls.  A point is on the mesh inside or on a polygon
// (its cell is the polygon's index).  Collisions are the first wall a
// segment crosses outward (the agent is taken as a point); shortest paths
// run over the visibility graph of the start, the goal and the walls'
// corners, and begin at the start position.  Errors, a damaged mesh among
// them, go to the caller's error handler.
//
// Built twice: the second copy exports its entry at ordinal 2, so it has
// no ordinal 1.
#include <math.h>
#include <stdint.h>
#include <string.h>

#include <vector>

#include "engine/map/pathengine/peinterface.h"

// Answers point, height, collision and path queries on a small polygon mesh through the virtual
// slots of an outside library. The engine checks and loads a mesh from a buffer, which yields
// polygons and the walls around them, and owns meshes and shapes until it is destroyed. Queries
// work on those two lists with integer cross products, so side tests are exact. The two preprocess
// calls only set flags, but a query made before its own one sends a warning to the handler.
// Collisions and paths are separate heap objects that the caller must destroy.
#define PE_STUB(n) \
    void unused##n() override {}

namespace {

struct StandinPoint {
    int64_t x, y;
};

// Positive when b turns left of a, negative when it turns right, 0 when they are parallel: (1,0)
// with (0,1) gives 1. Mesh coordinates differ by up to 4,000,000, so the products reach 1.6e13 and
// need 64 bits.
int64_t StandinCross(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    return ax * by - ay * bx;
}

struct StandinPolygon {
    std::vector<StandinPoint> points;
    float height;
};

// Runs from a to b in its polygon's counter-clockwise order, so the mesh lies on the left and the
// outside on the right. CrossesOutward depends on this direction.
struct StandinWall {
    StandinPoint a, b;
};

// Has no content because queries ignore the agent's shape. Only its address is handed out, cast to
// PeShape*, so nothing may call a PeShape method through it.
class StandinShape {};

// Holds its own copy of the wall, so it stays usable whatever happens to the mesh.
class StandinCollision final : public PeCollisionInfo {
public:
    explicit StandinCollision(const StandinWall& wall) : m_wall(wall) {}
    void destroy(int) override { delete this; }
    PE_STUB(1)
    void getCollidingLine(int32_t out[4]) override {
        out[0] = (int32_t)m_wall.a.x;
        out[1] = (int32_t)m_wall.a.y;
        out[2] = (int32_t)m_wall.b.x;
        out[3] = (int32_t)m_wall.b.y;
    }

private:
    StandinWall m_wall;
};

// The mesh fills m_positions directly. The array handed out is the vector's own storage, so it is
// valid only until destroy.
class StandinPath final : public PePath {
public:
    void destroy(int) override { delete this; }
    PE_STUB(1)
    int size() override { return (int)m_positions.size(); }
    PE_STUB(3)
    PE_STUB(4)
    PePosition* positionArray() override { return m_positions.data(); }
    std::vector<PePosition> m_positions;
};

uint32_t StandinU32(const uint8_t* p) {
    uint32_t v;
    // Copied bytewise because the file data need not be aligned; the value is taken in the
    // machine's own byte order.
    memcpy(&v, p, 4);
    return v;
}

class StandinMesh final : public PeMesh {
public:
    // Does nothing on purpose: the engine keeps the mesh in m_meshes and deletes it in
    // deleteAllObjects, so deleting it here would free it twice.
    void destroy(int) override {}
    // The numbers are positions in the interface's order of virtual methods, counted from destroy
    // at 0, so positionFor3d is slot 18, heightAtPosition 30, firstCollision 63 and
    // findShortestPath 66. The override in PE_STUB stops the build when the interface has no such
    // slot.
    PE_STUB(1) PE_STUB(2) PE_STUB(3) PE_STUB(4) PE_STUB(5) PE_STUB(6) PE_STUB(7) PE_STUB(8) PE_STUB(9)
    PE_STUB(10) PE_STUB(11) PE_STUB(12) PE_STUB(13) PE_STUB(14) PE_STUB(15) PE_STUB(16) PE_STUB(17)
    void positionFor3d(PePosition* out, const PeVector3* point) override {
        out->x = point->x;
        out->y = point->y;
        // The height of the point plays no part; a point off the mesh keeps its x and y and gets
        // cell -1.
        out->cell = CellAt({point->x, point->y});
    }
    PE_STUB(19) PE_STUB(20) PE_STUB(21) PE_STUB(22) PE_STUB(23) PE_STUB(24) PE_STUB(25) PE_STUB(26)
    PE_STUB(27) PE_STUB(28) PE_STUB(29)
    float heightAtPosition(const PePosition* position) override {
        if (position->cell < 0 || (size_t)position->cell >= m_polygons.size())
            return 0.0f;
        return m_polygons[position->cell].height;
    }
    PE_STUB(31) PE_STUB(32) PE_STUB(33) PE_STUB(34) PE_STUB(35) PE_STUB(36) PE_STUB(37) PE_STUB(38)
    PE_STUB(39) PE_STUB(40) PE_STUB(41) PE_STUB(42) PE_STUB(43)
    void generateCollisionPreprocess(PeShape*, const char**) override { m_collisionReady = true; }
    void generatePathfindPreprocess(PeShape*, const char**) override { m_pathReady = true; }
    PE_STUB(46) PE_STUB(47) PE_STUB(48) PE_STUB(49) PE_STUB(50) PE_STUB(51) PE_STUB(52) PE_STUB(53)
    PE_STUB(54) PE_STUB(55) PE_STUB(56) PE_STUB(57) PE_STUB(58) PE_STUB(59) PE_STUB(60) PE_STUB(61)
    PE_STUB(62)
    PeCollisionInfo* firstCollision(PeShape*, void*, const PePosition* from, int32_t x, int32_t y,
                                    int32_t* outCell) override {
        // Only warns and then answers anyway, so the missing preprocess call shows in the handler
        // and not in the result.
        if (!m_collisionReady)
            Report("collision asked before its preprocess");
        const StandinPoint p = {from->x, from->y}, t = {x, y};
        const StandinWall* first = nullptr;
        // Fractions along the segment lie between 0 and 1, so 2.0 loses to any real hit. When two
        // walls are hit at the same fraction, as at a corner, the one earlier in m_walls wins.
        double best = 2.0;
        for (const StandinWall& w : m_walls) {
            double at;
            if (CrossesOutward(p, t, w, &at) && at < best) {
                best = at;
                first = &w;
            }
        }
        // Null as the result means the way is clear, and then outCell is the target's cell, which
        // can itself be -1; after a hit it is -1 as well.
        if (outCell)
            *outCell = first ? -1 : CellAt(t);
        return first ? new StandinCollision(*first) : nullptr;
    }
    PE_STUB(64) PE_STUB(65)
    PePath* findShortestPath(PeShape*, void*, const PePosition* start, const PePosition* goal) override {
        if (!m_pathReady)
            Report("path asked before its preprocess");
        if (start->cell < 0 || goal->cell < 0)
            return nullptr;
        // Node 0 is the start and node 1 the goal, which the search and the walk back rely on. For
        // the rest, the first corner of each wall is enough, since the next wall along the border
        // begins where this one ends.
        std::vector<StandinPoint> nodes = {{start->x, start->y}, {goal->x, goal->y}};
        for (const StandinWall& w : m_walls)
            nodes.push_back(w.a);
        const size_t n = nodes.size();
        std::vector<double> dist(n, 1e300);
        std::vector<int> previous(n, -1);
        std::vector<bool> done(n, false);
        dist[0] = 0;
        // Dijkstra's search with a linear scan for the nearest open node. It ends when the goal is
        // the nearest, as its distance can no longer shrink, or when no reached node is left. Each
        // Visible call walks all the walls, so large meshes get slow quickly.
        for (;;) {
            int u = -1;
            for (size_t i = 0; i < n; ++i)
                if (!done[i] && dist[i] < 1e300 && (u < 0 || dist[i] < dist[u]))
                    u = (int)i;
            if (u < 0 || u == 1)
                break;
            done[u] = true;
            for (size_t v = 0; v < n; ++v) {
                if (done[v] || !Visible(nodes[u], nodes[v]))
                    continue;
                const double d = dist[u] + hypot((double)(nodes[v].x - nodes[u].x), (double)(nodes[v].y - nodes[u].y));
                if (d < dist[v]) {
                    dist[v] = d;
                    previous[v] = u;
                }
            }
        }
        if (!done[1] && dist[1] >= 1e300)
            return nullptr;
        std::vector<int> order;
        // Follows previous back from the goal until the start's -1, inserting at the front to get
        // travel order. When start and goal are the same point, the path still has two equal
        // positions.
        for (int at = 1; at >= 0; at = previous[at])
            order.insert(order.begin(), at);
        StandinPath* path = new StandinPath();
        for (int i : order)
            path->m_positions.push_back({(int32_t)nodes[i].x, (int32_t)nodes[i].y, CellAt(nodes[i])});
        return path;
    }
    PE_STUB(67) PE_STUB(68) PE_STUB(69)
    PePath* generateCurvedPath(PeShape*, PePath* path, void*, void*, int32_t, int32_t steps, float,
                               float) override {
        // A copy with the midpoint of every leg inserted (steps > 0).
        if (!path || steps <= 0)
            return nullptr;
        StandinPath* curved = new StandinPath();
        const PePosition* p = path->positionArray();
        for (int i = 0; i < path->size(); ++i) {
            if (i) {
                // Adds in 64 bits so that two large coordinates cannot overflow; the division
                // drops the fraction, so 0 and 5 give 2. Three positions become five. The source
                // path is left untouched, and the caller destroys both.
                const StandinPoint mid = {((int64_t)p[i - 1].x + p[i].x) / 2, ((int64_t)p[i - 1].y + p[i].y) / 2};
                curved->m_positions.push_back({(int32_t)mid.x, (int32_t)mid.y, CellAt(mid)});
            }
            curved->m_positions.push_back(p[i]);
        }
        return curved;
    }

    // Accepts only data that fit the format to the last byte; the smallest mesh, one triangle,
    // takes 8 + 8 + 24 = 40 bytes. A refusal can leave polygons behind in m_polygons, so the mesh
    // must then be thrown away, as loadMeshFromBuffer does.
    bool Load(const uint8_t* data, uint32_t size) {
        if (!data || size < 8 || memcmp(data, "TOK1", 4) != 0)
            return false;
        const uint32_t count = StandinU32(data + 4);
        if (!count || count > 1024)
            return false;
        size_t at = 8;
        for (uint32_t i = 0; i < count; ++i) {
            if (size - at < 8)
                return false;
            const uint32_t n = StandinU32(data + at);
            StandinPolygon polygon;
            memcpy(&polygon.height, data + at + 4, 4);
            at += 8;
            // Dividing the remaining bytes by 8 avoids the overflow that n * 8 could have. at
            // never passes size, so the unsigned subtraction cannot wrap.
            if (n < 3 || n > 64 || (size - at) / 8 < n || !isfinite(polygon.height))
                return false;
            for (uint32_t k = 0; k < n; ++k, at += 8) {
                const int32_t x = (int32_t)StandinU32(data + at), y = (int32_t)StandinU32(data + at + 4);
                if (x < -2000000 || x > 2000000 || y < -2000000 || y > 2000000)
                    return false;
                polygon.points.push_back({x, y});
            }
            for (uint32_t k = 0; k < n; ++k) {
                const StandinPoint& a = polygon.points[k];
                const StandinPoint& b = polygon.points[(k + 1) % n];
                const StandinPoint& c = polygon.points[(k + 2) % n];
                // Each pair of neighbouring edges must turn strictly left, as (100,0) followed by
                // (0,100) does with 10000. A zero is refused too, which rules out repeated points
                // and three corners in a straight line.
                if (StandinCross(b.x - a.x, b.y - a.y, c.x - b.x, c.y - b.y) <= 0)
                    return false;       // not convex and counter-clockwise
            }
            m_polygons.push_back(polygon);
        }
        if (at != size)
            return false;
        // Walls can be found only once all polygons are loaded, because an edge may be shared with
        // a polygon that comes later in the data.
        for (size_t i = 0; i < m_polygons.size(); ++i) {
            const std::vector<StandinPoint>& pts = m_polygons[i].points;
            for (size_t k = 0; k < pts.size(); ++k) {
                const StandinWall w = {pts[k], pts[(k + 1) % pts.size()]};
                if (!Shared(i, w))
                    m_walls.push_back(w);
            }
        }
        return true;
    }

    PeErrorHandler* m_handler = nullptr;

private:
    void Report(const char* message) {
        if (m_handler)
            m_handler->report("Warning", message);
    }

    bool Shared(size_t self, const StandinWall& w) const {
        for (size_t i = 0; i < m_polygons.size(); ++i) {
            if (i == self)
                continue;
            const std::vector<StandinPoint>& pts = m_polygons[i].points;
            for (size_t k = 0; k < pts.size(); ++k) {
                const StandinPoint& a = pts[k];
                const StandinPoint& b = pts[(k + 1) % pts.size()];
                // Two counter-clockwise neighbours run along their common edge in opposite
                // directions: (100,0) to (100,100) in the left square is (100,100) to (100,0) in
                // the right one. Both ends must match exactly, so edges that overlap only in part
                // remain walls.
                if (a.x == w.b.x && a.y == w.b.y && b.x == w.a.x && b.y == w.a.y)
                    return true;
            }
        }
        return false;
    }

    int32_t CellAt(const StandinPoint& p) const {
        for (size_t i = 0; i < m_polygons.size(); ++i) {
            const std::vector<StandinPoint>& pts = m_polygons[i].points;
            bool inside = true;
            for (size_t k = 0; k < pts.size() && inside; ++k) {
                const StandinPoint& a = pts[k];
                const StandinPoint& b = pts[(k + 1) % pts.size()];
                // Inside means on the left of every edge or on it. A point on an edge shared by
                // two polygons belongs to both, and the lower index is returned.
                inside = StandinCross(b.x - a.x, b.y - a.y, p.x - a.x, p.y - a.y) >= 0;
            }
            if (inside)
                return (int32_t)i;
        }
        return -1;
    }

    // Whether p -> t leaves the mesh through wall w (moving to its right,
    // the outside); *at is the fraction along p -> t.
    static bool CrossesOutward(const StandinPoint& p, const StandinPoint& t, const StandinWall& w, double* at) {
        const int64_t mx = t.x - p.x, my = t.y - p.y;
        const int64_t ex = w.b.x - w.a.x, ey = w.b.y - w.a.y;
        const int64_t denom = StandinCross(mx, my, ex, ey);     // m x e > 0: outward
        // Movement inward or along the wall does not count, so an agent standing on a wall can
        // slide along it or walk back in.
        if (denom <= 0)
            return false;
        const int64_t ax = w.a.x - p.x, ay = w.a.y - p.y;
        const int64_t tn = StandinCross(ax, ay, ex, ey);
        const int64_t un = StandinCross(ax, ay, mx, my);
        // tn and un are the positions along the movement and along the wall, scaled by denom, so
        // the range tests stay in exact integers and include the ends. From (50,50) to (150,50)
        // against the wall (100,0) to (100,100), denom is 10000 and tn and un are both 5000, so
        // the hit is at 0.5.
        if (tn < 0 || tn > denom || un < 0 || un > denom)
            return false;
        *at = (double)tn / (double)denom;
        return true;
    }

    // Whether the segment a -> b stays on the mesh: it crosses no wall
    // strictly inside both, and its midpoint is on the mesh.
    bool Visible(const StandinPoint& a, const StandinPoint& b) const {
        for (const StandinWall& w : m_walls) {
            const int64_t d1 = StandinCross(b.x - a.x, b.y - a.y, w.a.x - a.x, w.a.y - a.y);
            const int64_t d2 = StandinCross(b.x - a.x, b.y - a.y, w.b.x - a.x, w.b.y - a.y);
            const int64_t d3 = StandinCross(w.b.x - w.a.x, w.b.y - w.a.y, a.x - w.a.x, a.y - w.a.y);
            const int64_t d4 = StandinCross(w.b.x - w.a.x, w.b.y - w.a.y, b.x - w.a.x, b.y - w.a.y);
            // Strict signs let a segment touch a corner or run along a wall, which is needed
            // because the path nodes are corners themselves.
            if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0)))
                return false;
        }
        // Catches a segment that crosses no wall strictly yet lies outside. In an L-shaped mesh
        // with its inner corner at (100,100), the line from (200,100) to (100,200) only touches
        // corners, but its midpoint (150,150) is in the cut-out.
        return CellAt({(a.x + b.x) / 2, (a.y + b.y) / 2}) >= 0;
    }

    std::vector<StandinPolygon> m_polygons;
    std::vector<StandinWall> m_walls;
    bool m_collisionReady = false, m_pathReady = false;
};

class StandinEngine final : public PeEngine {
public:
    explicit StandinEngine(PeErrorHandler* handler) : m_handler(handler) {}
    // Ends in delete this, so the engine, its meshes and its shapes are all gone after either
    // call, and only one of the two may be made.
    void destroy(int) override { deleteAllObjects(); }
    PE_STUB(1) PE_STUB(2) PE_STUB(3) PE_STUB(4) PE_STUB(5) PE_STUB(6) PE_STUB(7)
    PeShape* newShape(int32_t vertexCount, const int32_t* coordinates) override {
        // The coordinates are only checked for being present. The handler is used without a test
        // because PeStandinGetEngine makes no engine without one.
        if (vertexCount < 3 || !coordinates) {
            m_handler->report("Error", "a shape needs three vertices");
            return nullptr;
        }
        m_shapes.push_back(new StandinShape());
        return reinterpret_cast<PeShape*>(m_shapes.back());
    }
    PeMesh* loadMeshFromBuffer(const char* format, const char* data, uint32_t size, const char**) override {
        if (!format || strcmp(format, "tok") != 0) {
            m_handler->report("Error", "unknown mesh format");
            return nullptr;
        }
        StandinMesh* mesh = new StandinMesh();
        mesh->m_handler = m_handler;
        // The mesh joins m_meshes only after a successful load, so a damaged one is deleted once,
        // here, and deleteAllObjects does not meet it again.
        if (!mesh->Load(reinterpret_cast<const uint8_t*>(data), size)) {
            delete mesh;
            m_handler->report("Error", "the tok data are damaged");
            return nullptr;
        }
        m_meshes.push_back(mesh);
        return mesh;
    }
    PE_STUB(10) PE_STUB(11) PE_STUB(12) PE_STUB(13) PE_STUB(14) PE_STUB(15) PE_STUB(16) PE_STUB(17)
    // Everything the engine made, and the engine itself.
    void deleteAllObjects() override {
        for (StandinMesh* mesh : m_meshes)
            delete mesh;
        for (StandinShape* shape : m_shapes)
            delete shape;
        delete this;
    }

private:
    PeErrorHandler* m_handler;
    std::vector<StandinMesh*> m_meshes;
    std::vector<StandinShape*> m_shapes;
};

}  // namespace

// The handler is borrowed and must outlive the engine and its meshes, which keep the pointer. The
// caller ends the engine through destroy or deleteAllObjects.
extern "C" PeEngine* __cdecl PeStandinGetEngine(PeErrorHandler* handler) {
    return handler ? new StandinEngine(handler) : nullptr;
}
