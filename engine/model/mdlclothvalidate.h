// Cloth mesh check: a triangle list is fit for simulation when every
// locked vertex is in it and every edge can be reached from a locked
// vertex along edges; a part of the mesh that hangs from nothing would fall
// away.
#pragma once
#include <stdint.h>

// True when the list (vertex numbers below vertexCount, three per
// triangle) passes.  The first unreachable edge is logged "Cloth edge (%u,
// %u) is not connected to a locked vertex."; no locked vertex, no
// triangles, a count that is not a multiple of 3 or a vertex number out of
// range also fail.
bool MdlClothValidate(unsigned vertexCount, unsigned indexCount, const uint16_t* indices, unsigned lockCount);
