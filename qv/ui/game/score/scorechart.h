// Score chart: the in-game window "ScoreChart" (window row 41) with the
// history graph of one team score per team of the match, a drop list of the
// score types and a horizontal scroll bar.
#pragma once
#include <stdint.h>

#include <string>
#include <vector>

#include "engine/frame/frame.h"

enum : unsigned {
    CHAR_SCORES_TEAM = 3,
    SCORE_CHART_CHILD_HISTORY = 0,
    SCORE_CHART_CHILD_DROPLIST = 1,
    SCORE_CHART_CHILD_SCROLLBAR = 2,
    SCORE_CHART_MSG_SERIES = 70,        // window and graph: param1 series index, param2 enabled flag
    SCORE_HISTORY_MSG_TYPE = 71,        // graph: param1 score type
    SCORE_HISTORY_MSG_SCROLL = 72,      // graph: param1 scroll position
    SCORE_HISTORY_NOTIFY_WIDTH = 6,     // graph: param1 the width needed beyond the visible width
    SCORE_CHART_FONT_FILE = 111770,
    SCORE_CHART_FONT_FIRST = 40,        // '(' .. '>'
    SCORE_CHART_FONT_TERM = 63,
    SCORE_CHART_LABEL_STEP = 32,
};

// Samples are drawn 32/15 units apart (one every 2 s of the match).
const float SCORE_HISTORY_SPACING = 32.0f / 15.0f;

struct ScoreHistoryVertex {
    float x, y, z;
    float u, v;
};

// The first sample in view at a scroll position (the samples' own spacing).
unsigned ScoreHistoryFirstSample(unsigned scroll);
// The width the data needs beyond a visible width (0 when it fits).
unsigned ScoreHistoryNeededWidth(unsigned samples, float width);
// Vertex and index counts of a series' band.
void ScoreHistoryLineCounts(unsigned samples, unsigned first, float width, unsigned* vertices, unsigned* indices);
// The band of a series: 3 units thick around the line through the samples
// (0-255 values over the plot band from y = 12 to y = height), mitred on
// its inner side where the slope changes by the spacing or more.  Returns
// false when the counts do not come out exact (nothing is written then).
bool ScoreHistoryBuildLine(const uint32_t* samples, unsigned count, unsigned first, float width, float height,
                           std::vector<ScoreHistoryVertex>* vertices, std::vector<uint16_t>* indices);
// The label of a time in seconds: "mm:ss" below an hour, "h:mm:ss" from it.
std::wstring ScoreHistoryLabel(unsigned seconds);
// The scroll bar's answer to the graph's needed width n: the new range
// maximum and, while the view follows the newest samples, the new
// position (within the range).  False when the range stays.
bool ScoreChartFollow(unsigned n, int oldMax, int position, int* newMax, int* newPosition);

int GmScoreChartProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
int ScoreHistoryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);
