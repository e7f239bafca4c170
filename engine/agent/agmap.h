// The spatial grid of an agent world: which agents cover which cells.
//
// The world is cut into CELL_SIZE squares; cell (x, y) spans
// [2048 x, 2048 (x + 1)).  The grid covers a rectangle of cells (signed
// bytes, x1 and y1 exclusive) and keeps, per link and cell, a bit array of
// the AgentIds covering it.  Link 0 holds each agent's reach (none for an
// invisible agent), link 1 its body; the contact tests ask one link over
// the cells of the other, so an agent looks only at its neighbours.
#pragma once
#include <stdint.h>
#include "base/rtl/bitarray.h"
#include "engine/agent/agent.h"

enum : unsigned {
    CELL_SIZE = 2048,
    AGENT_GRID_LINKS = 2,
};

struct AgentCellRect {
    int8_t x0, y0, x1, y1;
};

inline bool AgentCellRectEqual(const AgentCellRect& a, const AgentCellRect& b) {
    return a.x0 == b.x0 && a.y0 == b.y0 && a.x1 == b.x1 && a.y1 == b.y1;
}

class CAgentGrid {
public:
    CAgentGrid();
    ~CAgentGrid();
    CAgentGrid(const CAgentGrid&) = delete;
    CAgentGrid& operator=(const CAgentGrid&) = delete;

    // Stores the rectangle and sizes both links' cells (emptied).
    void SetDims(const AgentCellRect& rect);
    // Moves an agent's cells of a link from the stored rectangle to the new
    // one (clamped into the grid).  Returns 0 when nothing changed, else
    // stores the new rectangle and returns 1.
    int Move(unsigned link, uint32_t agentId, AgentCellRect* stored, const AgentCellRect& rect);
    // The ids covering any cell of the rectangle in that link: the result is
    // emptied, then every cell ORed in.
    TBitArray* Query(TBitArray* result, unsigned link, const AgentCellRect& rect) const;
    // Asserts that a point lies within the grid.
    void CheckPoint(const AgentPoint& point) const;
    // Clamps each coordinate into the grid rectangle.
    void Clamp(AgentCellRect* rect) const;

    unsigned CellCount() const { return m_cellCount; }
    const TBitArray* Cell(unsigned link, int x, int y) const;

    TBitArray* m_cells[AGENT_GRID_LINKS];
    AgentCellRect m_dims;
    unsigned m_cellCount;
};
