// The spatial grid of an agent world (see agmap.h).  A cell's bit array
// grows as agents with higher ids enter it and drops its trailing zero words
// as they leave, so an empty cell holds no words.
#include "engine/agent/agmap.h"

#include "base/os/win32/exe/errdump/ederror.h"

// Until SetDims runs there are no cells: Query gives an empty result and Move only records the
// clamped rectangle.
CAgentGrid::CAgentGrid() : m_dims{0, 0, 0, 0}, m_cellCount(0) {
    m_cells[0] = m_cells[1] = nullptr;
}

CAgentGrid::~CAgentGrid() {
    for (TBitArray*& cells : m_cells) {
        delete[] cells;
        cells = nullptr;
    }
}

// Every bit is dropped here, but the agents' stored rectangles are not touched. Move compares
// against those, so an agent whose stored rectangle equals its new one is not entered again.
void CAgentGrid::SetDims(const AgentCellRect& rect) {
    m_dims = rect;
    // An empty or inverted rectangle counts as 0 wide or high, which leaves both cell pointers
    // null.
    const int w = rect.x1 > rect.x0 ? rect.x1 - rect.x0 : 0;
    const int h = rect.y1 > rect.y0 ? rect.y1 - rect.y0 : 0;
    m_cellCount = (unsigned)(w * h);
    for (TBitArray*& cells : m_cells) {
        delete[] cells;
        cells = m_cellCount ? new TBitArray[m_cellCount] : nullptr;
    }
}

void CAgentGrid::Clamp(AgentCellRect* rect) const {
    ASSERT(rect->x1 >= rect->x0);
    ASSERT(rect->y1 >= rect->y0);
    auto clamp = [](int8_t v, int8_t lo, int8_t hi) -> int8_t { return v < lo ? lo : v > hi ? hi : v; };
    // A rectangle wholly outside collapses to an empty one: in a grid with x from 0 to 10, 12..14
    // becomes 10..10 and covers no cell.
    rect->x0 = clamp(rect->x0, m_dims.x0, m_dims.x1);
    rect->x1 = clamp(rect->x1, m_dims.x0, m_dims.x1);
    rect->y0 = clamp(rect->y0, m_dims.y0, m_dims.y1);
    rect->y1 = clamp(rect->y1, m_dims.y0, m_dims.y1);
    ASSERT(rect->x1 >= rect->x0);
    ASSERT(rect->y1 >= rect->y0);
}

const TBitArray* CAgentGrid::Cell(unsigned link, int x, int y) const {
    if (link >= AGENT_GRID_LINKS || !m_cells[link] || x < m_dims.x0 || x >= m_dims.x1 || y < m_dims.y0 ||
        y >= m_dims.y1)
        return nullptr;
    // Rows are counted from the grid's corner because coordinates can be negative: with x from -2
    // to 3 and y from -1 to 4, cell (0, 1) is at (1 + 1) * 5 + (0 + 2) = 12.
    return &m_cells[link][(y - m_dims.y0) * (m_dims.x1 - m_dims.x0) + (x - m_dims.x0)];
}

int CAgentGrid::Move(unsigned link, uint32_t agentId, AgentCellRect* stored, const AgentCellRect& rect) {
    if (link >= AGENT_GRID_LINKS) {
        AssertFail("link < LINKS", __FILE__, __LINE__);
        return 0;
    }
    AgentCellRect next = rect;
    Clamp(&next);
    // Compared after clamping, so movement beyond the edge changes no bits while the clamped cells
    // stay the same.
    if (AgentCellRectEqual(next, *stored))
        return 0;
    ASSERT(next.x1 >= next.x0);
    ASSERT(next.y1 >= next.y0);
    ASSERT(next.x0 >= m_dims.x0 && next.y0 >= m_dims.y0 && next.x1 <= m_dims.x1 && next.y1 <= m_dims.y1);
    const int width = m_dims.x1 - m_dims.x0;
    TBitArray* cells = m_cells[link];
    if (cells) {
        // A stored rectangle from before a change of the grid may reach
        // outside it: only cells inside are touched.
        AgentCellRect old = *stored;
        if (old.x1 > old.x0 && old.y1 > old.y0) {
            Clamp(&old);
            for (int y = old.y0; y < old.y1; ++y)
                for (int x = old.x0; x < old.x1; ++x)
                    BitArrayClear(&cells[(y - m_dims.y0) * width + (x - m_dims.x0)], agentId);
        }
        // Set only after the old cells are cleared; the other way round, cells shared by both
        // rectangles would lose the agent.
        for (int y = next.y0; y < next.y1; ++y)
            for (int x = next.x0; x < next.x1; ++x)
                BitArraySet(&cells[(y - m_dims.y0) * width + (x - m_dims.x0)], agentId);
    }
    *stored = next;
    return 1;
}

TBitArray* CAgentGrid::Query(TBitArray* result, unsigned link, const AgentCellRect& rect) const {
    result->Truncate(0);
    if (link >= AGENT_GRID_LINKS) {
        AssertFail("link < LINKS", __FILE__, __LINE__);
        return result;
    }
    AgentCellRect r = rect;
    Clamp(&r);
    const TBitArray* cells = m_cells[link];
    if (!cells)
        return result;
    const int width = m_dims.x1 - m_dims.x0;
    for (int y = r.y0; y < r.y1; ++y)
        for (int x = r.x0; x < r.x1; ++x)
            BitArrayOr(result, cells[(y - m_dims.y0) * width + (x - m_dims.x0)]);
    return result;
}

void CAgentGrid::CheckPoint(const AgentPoint& point) const {
    // CELL_SIZE is unsigned, so without the float cast a negative bound would wrap to a huge
    // positive product. The upper edges are inclusive: x = 6144 passes when x1 is 3.
    ASSERT_MSG(point.x >= m_dims.x0 * (float)CELL_SIZE, "point.position.x >= m_dims.x0 * CELL_SIZE");
    ASSERT_MSG(point.x <= m_dims.x1 * (float)CELL_SIZE, "point.position.x <= m_dims.x1 * CELL_SIZE");
    ASSERT_MSG(point.y >= m_dims.y0 * (float)CELL_SIZE, "point.position.y >= m_dims.y0 * CELL_SIZE");
    ASSERT_MSG(point.y <= m_dims.y1 * (float)CELL_SIZE, "point.position.y <= m_dims.y1 * CELL_SIZE");
}
