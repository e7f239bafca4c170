// Grid line culling: which cells of a ground grid lie under the view.
//
// The current frustum record is projected straight down onto the x-y plane
// and outlined by at most GR_CULL_MAX_LINES half-planes, taken from the
// frustum edges that form its silhouette seen from above.  For each row of
// a regular grid the caller learns the range of cell columns the outline
// covers, and overall the cell rectangle of the frustum's bounding box.
// The third coordinate only tells which edges form the outline.  Nothing is
// kept between calls; the result follows the frustum current at the call.
#pragma once
#include "base/rtl/mathutil.h"

enum : unsigned { GR_CULL_MAX_LINES = 5 };

// A ground line a x + b y + c = 0 with (a, b) a unit vector; a point lies
// inside when a x + b y + c <= 0.
struct GrCullLine {
    float a, b, c;
};

// A frustum edge between two planes (0 left, 1 bottom, 2 right, 3 top,
// 4 far) from one frustum point to another (0 the eye, 1-4 the far
// corners), with the other points of each plane's face that the edge is
// measured against when that plane stands vertical.
struct GrCullEdge {
    unsigned planeA, planeB;
    unsigned from, to;
    unsigned altA[2];
    unsigned altB[2];
};

// The eight edges of a frustum, in the order the outline is built.
extern const GrCullEdge g_grCullEdges[8];

// Per row r of [horzLineRange[0], horzLineRange[1]) the pair {first column,
// end column} of the covered cells at horzLineData[2 (r - min)], (0, 0) for
// a row the outline misses; overallBounds receives {first column, first
// row, end column, end row}.  Either output may be null (not both, and the
// rows only with an empty range).  Cells are signed.
void GrCullGridLines(const float gridStep[2], const int horzLineRange[2], int* horzLineData, int* overallBounds);

// Appends the ground line of one frustum edge when it is part of the
// outline seen from above and not already present.
void GrCullAddSilhouetteLine(unsigned* lineCount, GrCullLine* lines, const MathPlane* planes, const MathVec3* points,
                             const GrCullEdge* edge);
