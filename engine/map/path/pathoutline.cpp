// The terrain's walkable outline: the walls of path plane 0.
//
// The terrain is cut into a grid of 96-unit cells with a border of one
// cell, each cell holding two triangles (T0 upper left, T1 lower right)
// classed by slope.  From every start point the walkable triangles are
// flooded, the edges between flooded and other triangles collected, traced
// into closed loops, simplified and appended as segments; at the end the
// segments are shuffled.  Every step is in f32 and in a fixed order, since
// the map file's path checksum was made by the same procedure.
#include "engine/map/path/pathinput.h"

#include <math.h>
#include <string.h>

#include <unordered_map>
#include <vector>

#include "base/rtl/log.h"
#include "base/rtl/random.h"
#include "engine/gr/grtrans.h"
#include "engine/services/partition.h"

namespace {

const float kCell = 96.0f;

// BLOCKED is never flooded; STEEP is flooded from a neighbour of similar slope. KEEP marks the
// cells of portals and start points, which simplified chords must not cross. NEAR_MARK covers the
// cells around them and tells Simplify when that crossing test is needed.
enum : uint32_t {
    TRI_BLOCKED = 0x1,
    TRI_STEEP = 0x2,
    TRI_FLOODED = 0x4,
    TRI_KEEP = 0x10,
    TRI_NEAR_MARK = 0x20,
};

// The slope is an angle in radians; cls combines the TRI_ flags.
struct OutlineTri {
    float slope;
    uint32_t cls;
};

// A directed edge between grid points, with y counting rows downwards and the flooded triangle tri
// on its right. The kind is its direction: 0 right, 1 left, 2 up, 3 down, 4 up along the diagonal,
// 5 down along it. live drops to false once a loop has used the edge.
struct OutlineEdge {
    int32_t x0, y0, x1, y1;
    unsigned kind;
    int32_t tri;
    bool live;
};

// A loop corner in world units, with the class flags of the flooded triangle whose edge produced
// it.
struct OutlineVertex {
    float x, y;
    uint32_t flags;
};

// The trace tables: per edge kind, the five candidates of the next edge.
const int kTraceMove[6][5][2] = {
    // {triangles, rows of triangles (times R)}
    {{0, 0}, {1, 0}, {2, 0}, {3, -1}, {2, -1}},
    {{0, 0}, {-1, 0}, {-2, 0}, {-3, 1}, {-2, 1}},
    {{0, 0}, {1, -1}, {0, -1}, {-1, -1}, {-2, 0}},
    {{0, 0}, {-1, 1}, {0, 1}, {1, 1}, {2, 0}},
    {{0, 0}, {1, 0}, {2, -1}, {1, -1}, {0, -1}},
    {{0, 0}, {-1, 0}, {-2, 1}, {-1, 1}, {0, 1}},
};
// The triangles around the edge's end point, in turning order. The first one not flooded ends the
// sweep, and the next edge separates it from the triangle kTraceMove names. For kind 0 on T0 of a
// cell: if T1 of that cell is not flooded, the next edge is T0's own diagonal, kind 5; otherwise
// T0 of the cell to the right is tested, and so on. All the trace tables must stay in step, entry
// by entry.
const int kTraceTest[6][5][2] = {
    {{1, 0}, {2, 0}, {3, -1}, {2, -1}, {1, -1}},
    {{-1, 0}, {-2, 0}, {-3, 1}, {-2, 1}, {-1, 1}},
    {{1, -1}, {0, -1}, {-1, -1}, {-2, 0}, {-1, 0}},
    {{-1, 1}, {0, 1}, {1, 1}, {2, 0}, {1, 0}},
    {{1, 0}, {2, -1}, {1, -1}, {0, -1}, {-1, 0}},
    {{-1, 0}, {-2, 1}, {-1, 1}, {0, 1}, {1, 0}},
};
const unsigned kTraceNext[6][5] = {
    {5, 3, 0, 4, 2}, {4, 2, 1, 5, 3}, {0, 4, 2, 1, 5}, {1, 5, 3, 0, 4}, {3, 0, 4, 2, 1}, {2, 1, 5, 3, 0},
};
// Step from the shared grid point to the next edge's end, in grid points; a positive y step goes
// down a row.
const int kTraceDx[6][5] = {
    {-1, 0, 1, 1, 0}, {1, 0, -1, -1, 0}, {1, 1, 0, -1, -1}, {-1, -1, 0, 1, 1}, {0, 1, 1, 0, -1}, {0, -1, -1, 0, 1},
};
const int kTraceDy[6][5] = {
    {1, 1, 0, -1, -1}, {-1, -1, 0, 1, 1}, {0, -1, -1, 0, 1}, {0, 1, 1, 0, -1}, {1, 0, -1, -1, 0}, {-1, 0, 1, 1, 0},
};

// Squared chord length limit and the running sum of distances.
const float kChordDist2 = 18496.0f;
const float kChordSum = 300.0f;
// Consecutive failed chords after which the search for a longer one stops.
const unsigned kChordRejections = 7;

// Holds the triangle grid and the edges of one outline. Run drives the steps in order: classes,
// marks, border, then flood, edge collection, tracing and simplification for each start point. An
// object serves one Run.
class Outline {
public:
    Outline(const PathOutlineInput& in) : m_in(in) {}

    bool Run(TArray<PathSegment>* segments);

private:
    OutlineTri& Tri(int32_t index) { return m_tris[(unsigned)index]; }
    // Two entries per cell, row by row, T0 even and T1 odd. With m_w = 10, cell (3, 2) and t = 1
    // give 2 * 20 + 6 + 1 = 47. Flood relies on this parity.
    int32_t TriIndex(int32_t c, int32_t r, int t) const { return r * 2 * (int32_t)m_w + 2 * c + t; }
    void Classify(float za, float zb, float zc, const MathVec3& a, const MathVec3& b, const MathVec3& c,
                  OutlineTri* out) const;
    void Slopes();
    void Mark(int32_t c, int32_t r);
    void MarkSegment(const MathVec2& a, const MathVec2& b);
    void CellOf(float x, float y, int32_t* c, int32_t* r, float* fx, float* fy) const;
    void Flood(int32_t start);
    void CollectEdges();
    void AddEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, unsigned kind, int32_t tri);
    bool Trace(std::vector<OutlineVertex>* loop);
    bool ChordCrossesKeep(const OutlineVertex& p, const OutlineVertex& q) const;
    bool Simplify(const std::vector<OutlineVertex>& loop, std::vector<OutlineVertex>* out) const;
    void AppendSegments(const std::vector<OutlineVertex>& loop, TArray<PathSegment>* segments) const;
    // Packs the four grid coordinates in 16 bits each; the tile limit in Run keeps them in range,
    // so keys are unique. Direction counts: the reversed edge has another key.
    static uint64_t EdgeKey(int32_t x0, int32_t y0, int32_t x1, int32_t y1) {
        return (uint64_t)(uint16_t)x0 | (uint64_t)(uint16_t)y0 << 16 | (uint64_t)(uint16_t)x1 << 32 |
               (uint64_t)(uint16_t)y1 << 48;
    }

    const PathOutlineInput& m_in;
    unsigned m_w = 0, m_h = 0;
    float m_originX = 0, m_originY = 0;
    float m_steep = 0, m_blocked = 0, m_step = 0;
    std::vector<OutlineTri> m_tris;
    std::vector<OutlineEdge> m_edges;      // in creation order
    // No edge before this index is live. It moves forward only within a pass, as a used edge does
    // not become live again.
    size_t m_firstLive = 0;
    // Tells Run whether a false from Trace means a failure or just the end of the edges.
    bool m_traceFailed = false;
    // From EdgeKey to the index in m_edges, for edges not yet used by a loop.
    std::unordered_map<uint64_t, size_t> m_table;
};

// Derives the slope from the plane through the corners, then the class. With
// levelAboveZeroWalkable, a first corner at 0 or more makes the triangle walkable whatever its
// slope; the other two corners are not consulted for that.
void Outline::Classify(float za, float zb, float zc, const MathVec3& a, const MathVec3& b, const MathVec3& c,
                       OutlineTri* out) const {
    MathPlane plane;
    GrMathPlaneFromPoints(&plane, &a, &b, &c);
    float cosine = -plane.nz;
    // Rounding may push the value just past 1, where acosf returns NaN; a NaN slope would pass
    // both limits below and count as walkable.
    cosine = cosine > 1.0f ? 1.0f : (cosine < -1.0f ? -1.0f : cosine);
    out->slope = acosf(cosine);
    if (m_in.levelAboveZeroWalkable && za >= 0.0f)
        out->cls = 0;
    else if ((za > 40.0f && zb > 40.0f && zc > 40.0f) || out->slope > m_blocked)
        out->cls = TRI_BLOCKED;
    else if (out->slope > m_steep)
        out->cls = TRI_STEEP;
    else
        out->cls = 0;
}

// Grid cell (c, r) takes its altitudes from column c - 1 and row r - 1 because of the border. The
// corners are relative to the cell, since position does not affect slope.
void Outline::Slopes() {
    const unsigned tx = m_in.tilesX;
    // A cell needs the next column and row too, so the loops stop one short of the inner cells.
    // With 4 tiles across, m_w is 6 and c runs from 1 to 3, reading altitude columns 0 to 3.
    for (unsigned r = 1; r + 3 <= m_h; ++r)
        for (unsigned c = 1; c + 3 <= m_w; ++c) {
            const float* row0 = m_in.altitudes + (size_t)(r - 1) * tx;
            const float* row1 = row0 + tx;
            const float z00 = row0[c - 1], z10 = row0[c], z01 = row1[c - 1], z11 = row1[c];
            const MathVec3 p00 = {0, 0, z00}, p10 = {kCell, 0, z10}, p01 = {0, -kCell, z01},
                           p11 = {kCell, -kCell, z11};
            Classify(z00, z10, z01, p00, p10, p01, &Tri(TriIndex((int32_t)c, (int32_t)r, 0)));
            Classify(z10, z11, z01, p10, p11, p01, &Tri(TriIndex((int32_t)c, (int32_t)r, 1)));
        }
    // The last inner column and row have no altitudes of their own.
    for (unsigned r = 1; r + 3 <= m_h; ++r)
        for (int t = 0; t < 2; ++t)
            Tri(TriIndex((int32_t)m_w - 2, (int32_t)r, t)) = Tri(TriIndex((int32_t)m_w - 3, (int32_t)r, t));
    // Runs after the column copy and one column further, so the corner cell is filled from a
    // triangle that was itself just copied.
    for (unsigned c = 1; c + 2 <= m_w; ++c)
        for (int t = 0; t < 2; ++t)
            Tri(TriIndex((int32_t)c, (int32_t)m_h - 2, t)) = Tri(TriIndex((int32_t)c, (int32_t)m_h - 3, t));
}

// Adds NEAR_MARK to the 5 x 5 cells around the marked one, cut off at the grid's edge, and leaves
// their other flags alone.
void Outline::Mark(int32_t c, int32_t r) {
    for (int32_t rr = r - 2; rr <= r + 2; ++rr)
        for (int32_t cc = c - 2; cc <= c + 2; ++cc)
            if (rr >= 0 && cc >= 0 && rr < (int32_t)m_h && cc < (int32_t)m_w)
                for (int t = 0; t < 2; ++t)
                    Tri(TriIndex(cc, rr, t)).cls |= TRI_NEAR_MARK;
    // Assigned, not added: this removes BLOCKED and STEEP, so the flood can enter a portal or
    // start cell whatever its slope. The slope value itself stays.
    for (int t = 0; t < 2; ++t)
        Tri(TriIndex(c, r, t)).cls = TRI_KEEP | TRI_NEAR_MARK;
}

void Outline::MarkSegment(const MathVec2& a, const MathVec2& b) {
    PartitionWalker walker;
    const unsigned cells[2] = {m_w, m_h};
    walker.Init({m_originX, m_originY - kCell * (float)m_h, m_originX + kCell * (float)m_w, m_originY}, cells);
    if (!walker.InitSegment(a, b))
        return;
    do {
        if (walker.m_cell[0] < m_w && walker.m_cell[1] < m_h)
            Mark((int32_t)walker.m_cell[0], (int32_t)walker.m_cell[1]);
    } while (walker.Next());
}

// The cell of a point clamped into the grid, with the fractions within it.
void Outline::CellOf(float x, float y, int32_t* c, int32_t* r, float* fx, float* fy) const {
    // Clamping puts points outside the grid on its edge. A point 216 units right of the origin
    // gives qx = 2.25: column 2, fraction 0.25.
    const float right = m_originX + kCell * (float)m_w, bottom = m_originY - kCell * (float)m_h;
    x = x < m_originX ? m_originX : (x > right ? right : x);
    y = y > m_originY ? m_originY : (y < bottom ? bottom : y);
    const float qx = (x - m_originX) / kCell, qy = (m_originY - y) / kCell;
    const float cx = floorf(qx), cy = floorf(qy);
    *c = (int32_t)cx;
    *r = (int32_t)cy;
    *fx = qx - cx;
    *fy = qy - cy;
    // A point exactly on the right or bottom edge yields an index one past the last cell.
    if (*c >= (int32_t)m_w)
        *c = (int32_t)m_w - 1;
    if (*r >= (int32_t)m_h)
        *r = (int32_t)m_h - 1;
}

// Breadth-first from one triangle. A blocked start floods nothing; a steep start is accepted.
void Outline::Flood(int32_t start) {
    if (Tri(start).cls & TRI_BLOCKED)
        return;
    std::vector<int32_t> queue(1, start);
    const int32_t R = 2 * (int32_t)m_w;
    for (size_t head = 0; head < queue.size(); ++head) {
        const int32_t t = queue[head];
        OutlineTri& tri = Tri(t);
        // The flag is set when a triangle is taken out, not when it is queued, so one can be
        // queued more than once.
        if (tri.cls & TRI_FLOODED)
            continue;
        tri.cls |= TRI_FLOODED;
        // T0 borders T1 of the left cell, of its own cell and of the cell above; T1 borders T0 of
        // its own cell, of the right cell and of the cell below. With R = 20, triangle 46 has the
        // neighbours 45, 47 and 27.
        const int32_t across = (t & 1) ? t + R - 1 : t - R + 1;
        const int32_t next[3] = {t - 1, t + 1, across};
        for (int32_t n : next) {
            // The border is blocked, so an inner triangle's neighbours lie
            // in the grid; the check keeps a stray one out.
            if (n < 0 || (size_t)n >= m_tris.size())
                continue;
            const OutlineTri& o = Tri(n);
            if (o.cls & (TRI_BLOCKED | TRI_FLOODED))
                continue;
            // The slope is compared with the triangle the flood comes from, so a steep one refused
            // from one side may be entered from another. With the step 0.2618, a slope of 0.60 is
            // refused from 0.30 but entered from 0.40. Gentle triangles are entered without this
            // test.
            if ((o.cls & TRI_STEEP) && fabsf(o.slope - tri.slope) >= m_step)
                continue;
            queue.push_back(n);
        }
    }
}

void Outline::AddEdge(int32_t x0, int32_t y0, int32_t x1, int32_t y1, unsigned kind, int32_t tri) {
    // The size before the push is the index the new edge will have.
    m_table[EdgeKey(x0, y0, x1, y1)] = m_edges.size();
    m_edges.push_back({x0, y0, x1, y1, kind, tri, true});
}

// Emits an edge wherever a flooded triangle meets one that is not, directed so that the flooded
// side is on the right; Trace can then follow edges end to start. The scan order, T0 then T1
// within each row, decides where loops begin and so the order of the segments. Border cells are
// skipped, which keeps the neighbour lookups inside the grid.
void Outline::CollectEdges() {
    auto flooded = [this](int32_t c, int32_t r, int t) { return (Tri(TriIndex(c, r, t)).cls & TRI_FLOODED) != 0; };
    for (int32_t r = 1; r + 1 < (int32_t)m_h; ++r) {
        for (int32_t c = 1; c + 1 < (int32_t)m_w; ++c) {
            if (!flooded(c, r, 0))
                continue;
            const int32_t t = TriIndex(c, r, 0);
            if (!flooded(c, r, 1))
                AddEdge(c + 1, r, c, r + 1, 5, t);
            if (!flooded(c - 1, r, 1))
                AddEdge(c, r + 1, c, r, 2, t);
            if (!flooded(c, r - 1, 1))
                AddEdge(c, r, c + 1, r, 0, t);
        }
        for (int32_t c = 1; c + 1 < (int32_t)m_w; ++c) {
            if (!flooded(c, r, 1))
                continue;
            const int32_t t = TriIndex(c, r, 1);
            if (!flooded(c + 1, r, 0))
                AddEdge(c + 1, r, c + 1, r + 1, 3, t);
            if (!flooded(c, r, 0))
                AddEdge(c, r + 1, c + 1, r, 4, t);
            if (!flooded(c, r + 1, 0))
                AddEdge(c + 1, r + 1, c, r + 1, 1, t);
        }
    }
}

// The next loop of the edge table in world coordinates, its last vertex
// repeating its first; false when the table is empty or an edge has no
// follower (logged: the flood left an edge the tables cannot continue).
bool Outline::Trace(std::vector<OutlineVertex>* loop) {
    loop->clear();
    while (m_firstLive < m_edges.size() && !m_edges[m_firstLive].live)
        ++m_firstLive;
    if (m_firstLive == m_edges.size())
        return false;
    // A copy, kept to recognise the closing of the loop.
    OutlineEdge first = m_edges[m_firstLive];
    m_edges[m_firstLive].live = false;
    m_table.erase(EdgeKey(first.x0, first.y0, first.x1, first.y1));
    auto world = [this](int32_t gx, int32_t gy, uint32_t flags) {
        return OutlineVertex{m_originX + kCell * (float)gx, m_originY - kCell * (float)gy, flags};
    };
    // The start point is pushed once here and each edge then adds its end, so the closed loop ends
    // on its first point.
    loop->push_back(world(first.x0, first.y0, Tri(first.tri).cls));
    const int32_t R = 2 * (int32_t)m_w;
    OutlineEdge cur = first;
    for (;;) {
        loop->push_back(world(cur.x1, cur.y1, Tri(cur.tri).cls));
        bool found = false;
        OutlineEdge next = {};
        // Sweeps the triangles around the end point; one outside the grid counts as not flooded.
        for (unsigned i = 0; i < 5; ++i) {
            const int32_t test = cur.tri + kTraceTest[cur.kind][i][0] + kTraceTest[cur.kind][i][1] * R;
            if (test >= 0 && (size_t)test < m_tris.size() && (Tri(test).cls & TRI_FLOODED))
                continue;
            next.kind = kTraceNext[cur.kind][i];
            next.tri = cur.tri + kTraceMove[cur.kind][i][0] + kTraceMove[cur.kind][i][1] * R;
            next.x0 = cur.x1;
            next.y0 = cur.y1;
            next.x1 = cur.x1 + kTraceDx[cur.kind][i];
            next.y1 = cur.y1 + kTraceDy[cur.kind][i];
            found = true;
            break;
        }
        if (!found) {
            LogMsg(LOG_SEVERITY_WARNING, "Path outline: no adjacent edge at grid point (%d, %d)", cur.x1, cur.y1);
            m_traceFailed = true;
            return false;
        }
        // Must come before the lookup: the first edge has already left the table, and searching
        // for it would report a failure.
        if (next.x0 == first.x0 && next.y0 == first.y0 && next.x1 == first.x1 && next.y1 == first.y1)
            return true;
        auto it = m_table.find(EdgeKey(next.x0, next.y0, next.x1, next.y1));
        if (it == m_table.end()) {
            LogMsg(LOG_SEVERITY_WARNING, "Path outline: the edge (%d, %d)-(%d, %d) is not in the table", next.x0,
                   next.y0, next.x1, next.y1);
            m_traceFailed = true;
            return false;
        }
        m_edges[it->second].live = false;
        next.tri = m_edges[it->second].tri;
        m_table.erase(it);
        cur = next;
    }
}

// Whether a chord passes through a cell of a portal or start point. Either triangle's flag
// decides, as Mark sets both.
bool Outline::ChordCrossesKeep(const OutlineVertex& p, const OutlineVertex& q) const {
    PartitionWalker walker;
    const unsigned cells[2] = {m_w, m_h};
    walker.Init({m_originX, m_originY - kCell * (float)m_h, m_originX + kCell * (float)m_w, m_originY}, cells);
    if (!walker.InitSegment({p.x, p.y}, {q.x, q.y}))
        return false;
    do {
        if (walker.m_cell[0] >= m_w || walker.m_cell[1] >= m_h)
            break;
        const size_t t = (size_t)walker.m_cell[1] * 2 * m_w + 2 * walker.m_cell[0];
        if ((m_tris[t].cls | m_tris[t + 1].cls) & TRI_KEEP)
            return true;
    } while (walker.Next());
    return false;
}

// Positive when b lies left of the line from o through a, 0 when the three are in line.
float OutlineCross(const OutlineVertex& o, const OutlineVertex& a, const OutlineVertex& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Shortens a closed loop in three passes, which must run in this order because moved spike corners
// can fall on their neighbours. False means that too few vertices remain: with the first repeated
// at the end, a triangle has four.
bool Outline::Simplify(const std::vector<OutlineVertex>& loop, std::vector<OutlineVertex>* out) const {
    out->clear();
    const size_t n = loop.size();
    if (n <= 3)
        return false;
    // 1. Chords.
    out->push_back(loop[0]);
    size_t p = 0;
    while (p + 1 < n) {
        const OutlineVertex& P = loop[p];
        // The next vertex is the fallback, so every round advances. A longer chord replaces it
        // even after a few failures in between.
        size_t accepted = p + 1;
        unsigned rejections = 0;
        for (size_t q = p + 2; q < n && rejections < kChordRejections; ++q) {
            const OutlineVertex& Q = loop[q];
            const float ex = Q.x - P.x, ey = Q.y - P.y;
            float recip = ex * ex + ey * ey;
            // An estimate of the reciprocal, not a division. The accepted chords depend on its
            // exact value, so an exact division could change the outline.
            MathRecipEstimate(&recip);
            float sum = 0.0f;
            bool ok = true;
            for (size_t v = p + 1; v < q && ok; ++v) {
                const OutlineVertex& V = loop[v];
                const float vx = V.x - P.x, vy = V.y - P.y;
                // A vertex right of the chord lies towards the flooded side, so the chord would
                // take in ground that was not flooded. Accepted chords can only cut flooded ground
                // off.
                if (ex * vy - ey * vx < 0.0f) {
                    ok = false;
                    break;
                }
                float t = (vx * ex + vy * ey) * recip;
                // Limits the foot point to the chord, so the distance is to the segment and not to
                // its endless line.
                t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
                const float dx = vx - t * ex, dy = vy - t * ey;
                const float d2 = dx * dx + dy * dy;
                sum += sqrtf(d2);
                // A single vertex may lie up to 136 units off, and all of them together 300: three
                // at 96 units sum to 288 and pass, a fourth makes 384 and fails. The grid walk
                // comes last, for vertices near a mark alone, as it costs the most.
                if (d2 > kChordDist2 || sum > kChordSum)
                    ok = false;
                else if ((V.flags & TRI_NEAR_MARK) && ChordCrossesKeep(P, Q))
                    ok = false;
            }
            if (ok) {
                accepted = q;
                rejections = 0;
            } else {
                ++rejections;
            }
        }
        const OutlineVertex& next = loop[accepted];
        const size_t m = out->size();
        // A vertex exactly in line with the last two replaces the last one, so straight runs end
        // up as one segment.
        if (m >= 2 && OutlineCross((*out)[m - 2], (*out)[m - 1], next) == 0.0f)
            (*out)[m - 1] = next;
        else
            out->push_back(next);
        p = accepted;
    }
    // 2. Spikes.
    std::vector<OutlineVertex>& d = *out;
    if (d.size() > 3)
        for (size_t i = 1; i + 1 < d.size(); ++i) {
            // Changed in place, so the next corner already sees the moved position as its A.
            OutlineVertex& W = d[i];
            const OutlineVertex& A = d[i - 1];
            const OutlineVertex& B = i + 2 == d.size() ? d[0] : d[i + 1];
            const float ax = A.x - W.x, ay = A.y - W.y, bx = B.x - W.x, by = B.y - W.y;
            const float dot = ax * bx + ay * by;
            // An angle of 90 degrees or more is no spike. A positive product also means that
            // neither side has length 0, so the division below is defined.
            if (!(dot > 0.0f))
                continue;
            const float a2 = ax * ax + ay * ay, b2 = bx * bx + by * by;
            // The squared cosine of the corner's angle. Above 0.75 the angle is under 30 degrees
            // and is always cut; above about 0.5, under 45 degrees, it is cut if one side is at
            // most 136 units long.
            const float c = dot * dot / (a2 * b2);
            if (c > 0.75f || (c > 0.4999999701976776f && (a2 <= kChordDist2 || b2 <= kChordDist2))) {
                // Moves the corner to the foot of the shorter side's end on the longer side. For W
                // (0, 0), A (300, 0) and B (100, 50): dot = 30000, c = 0.8, and W becomes (100,
                // 0). The result is rounded to whole units.
                if (b2 < a2) {
                    W.x = rintf(W.x + dot / a2 * ax);
                    W.y = rintf(W.y + dot / a2 * ay);
                } else {
                    W.x = rintf(W.x + dot / b2 * bx);
                    W.y = rintf(W.y + dot / b2 * by);
                }
            }
        }
    // 3. Repeats merged.
    size_t kept = 0;
    // Compares with the last vertex kept, so runs of equal positions shrink to one. kept never
    // passes i, which allows working in place.
    for (size_t i = 0; i < d.size(); ++i)
        if (!kept || d[i].x != d[kept - 1].x || d[i].y != d[kept - 1].y)
            d[kept++] = d[i];
    d.resize(kept);
    return d.size() > 3;
}

void Outline::AppendSegments(const std::vector<OutlineVertex>& loop, TArray<PathSegment>* segments) const {
    for (size_t i = 0; i + 1 < loop.size(); ++i) {
        const OutlineVertex &a = loop[i], &b = loop[i + 1];
        // The end with the larger y comes first, on equal y the one with the larger x, so dy is
        // never positive. From (0, 96) to (96, 96) the segment starts at (96, 96) with dx = -96.
        // The loop's direction is lost here.
        const bool bFirst = b.y > a.y || (b.y == a.y && b.x >= a.x);
        const OutlineVertex& s = bFirst ? b : a;
        const OutlineVertex& e = bFirst ? a : b;
        PathSegment seg;
        seg.x0 = s.x;
        seg.y0 = s.y;
        seg.x1 = e.x;
        seg.y1 = e.y;
        // Subtracted in double, so the difference is not rounded to float.
        seg.dx = (double)e.x - (double)s.x;
        seg.dy = (double)e.y - (double)s.y;
        seg.map = 0;
        seg.portal = -1;
        segments->Add(seg);
    }
}

// The steps depend on their order: marks overwrite the classes from Slopes, and the border is
// written after the marks so that none of them opens it. On false, loops finished before the
// failure may already be in segments.
bool Outline::Run(TArray<PathSegment>* segments) {
    // At least two tiles a side are needed to form one cell. The upper limit keeps grid
    // coordinates within the 16 bits of EdgeKey and triangle indices within int32_t: 30002 * 30002
    // * 2 is about 1.8 billion.
    if (m_in.tilesX < 2 || m_in.tilesY < 2 || m_in.tilesX > 30000 || m_in.tilesY > 30000 || !m_in.altitudes) {
        LogMsg(LOG_SEVERITY_WARNING, "Path outline: a terrain of %u x %u tiles cannot be outlined", m_in.tilesX,
               m_in.tilesY);
        return false;
    }
    m_w = m_in.tilesX + 2;
    m_h = m_in.tilesY + 2;
    m_originX = m_in.x0 - kCell;
    m_originY = m_in.y1 + kCell;
    // Radians: 30, 35 and 15 degrees for content levels up to 1, else 40, 45 and 10.
    if (m_in.contentLevel <= 1) {
        m_steep = 0.5235988f;
        m_blocked = 0.6108653f;
        m_step = 0.2617994f;
    } else {
        m_steep = 0.69813174f;
        m_blocked = 0.7853982f;
        m_step = 0.17453294f;
    }
    m_tris.assign((size_t)m_w * m_h * 2, OutlineTri{0.0f, 0});
    Slopes();
    // Marks: portal segments, then start points.
    unsigned pairs = m_in.portalPointCount / 2;
    if (m_in.portalPointCount % 2)
        LogMsg(LOG_SEVERITY_NOTE, "Path outline: %u portal points, the last one dropped", m_in.portalPointCount);
    for (unsigned i = 0; i < pairs; ++i)
        MarkSegment(m_in.portalPoints[2 * i], m_in.portalPoints[2 * i + 1]);
    for (unsigned i = 0; i < m_in.startCount; ++i) {
        int32_t c, r;
        float fx, fy;
        CellOf(m_in.starts[i].x, m_in.starts[i].y, &c, &r, &fx, &fy);
        Mark(c, r);
    }
    // Border.
    for (unsigned r = 0; r < m_h; ++r)
        for (unsigned c = 0; c < m_w; ++c)
            if (!r || !c || r + 1 == m_h || c + 1 == m_w)
                for (int t = 0; t < 2; ++t)
                    Tri(TriIndex((int32_t)c, (int32_t)r, t)) = {1.5707964f, TRI_BLOCKED};
    // Segments already in the array keep their places; the shuffle starts after them.
    const size_t before = segments->Count();
    std::vector<OutlineVertex> loop, simple;
    for (unsigned i = 0; i < m_in.startCount; ++i) {
        int32_t c, r;
        float fx, fy;
        CellOf(m_in.starts[i].x, m_in.starts[i].y, &c, &r, &fx, &fy);
        // The cell's diagonal runs from upper right to lower left, where fx + fy is 1. Fractions
        // 0.7 and 0.5 sum to 1.2 and pick T1; a point on the diagonal belongs to T0.
        Flood(TriIndex(c, r, fx + fy > 1.0f ? 1 : 0));
        // Edges and table start afresh for each start point, but the flooded flags stay, so each
        // pass outlines everything flooded so far.
        m_edges.clear();
        m_table.clear();
        m_firstLive = 0;
        CollectEdges();
        // A loop too small after simplification is dropped and tracing goes on.
        while (Trace(&loop))
            if (Simplify(loop, &simple))
                AppendSegments(simple, segments);
        if (m_traceFailed)
            return false;                  // logged
    }
    PathShuffleSegments(segments->Ptr() + before, segments->Count() - (unsigned)before);
    return true;
}

}  // namespace

// The generator is seeded with 0 on every call, so equal counts give the same permutation.
void PathShuffleSegments(PathSegment* segments, unsigned n) {
    CRandomPm rng;
    RandInit(&rng, 0);
    for (unsigned i = n; i-- > 0;) {
        // Drawn from all n positions, not just those up to i. Narrowing the range would give
        // another order, and the order must be reproducible. With n = 0 the loop does not run, so
        // there is no division by 0.
        const unsigned j = RandNext(&rng) % n;
        const PathSegment t = segments[i];
        segments[i] = segments[j];
        segments[j] = t;
    }
}

bool PathTerrainOutline(const PathOutlineInput& in, TArray<PathSegment>* segments) {
    Outline outline(in);
    return outline.Run(segments);
}
