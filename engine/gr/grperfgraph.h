// Performance graphs: named series of values drawn by the back end's
// performance display.  Every device has one, "Frame Time (ms)".
#pragma once
#include <stdint.h>
#include "base/rtl/array.h"
#include "engine/gr/grid.h"

struct HGrPerfGraph__;
typedef HGrPerfGraph__* HGrPerfGraph;

enum : unsigned { GR_PERF_GRAPH_TOGGLES = 32 };

class GrPerfGraph : public GrIdObject {
public:
    GrPerfGraph();
    ~GrPerfGraph() override;

    wchar_t* m_title;
    TArray<wchar_t*> m_seriesNames;
    TArray<unsigned> m_seriesColors;  // ARGB
    float m_range[2];
    TArray<wchar_t*> m_toggleNames;
    unsigned m_toggleState;           // all bits set at creation
    TArray<float> m_values;           // one per series
};

// range: {minimum, maximum}.  Null when an argument is missing or there are
// more than 32 toggles.
HGrPerfGraph GrPerfGraphCreate(const wchar_t* title, unsigned seriesCount, const wchar_t* const* seriesNames,
                               const unsigned* seriesColors, const float range[2], unsigned toggleCount,
                               const wchar_t* const* toggleNames);
// Copies one value per series and queues a graph record on the default
// device.
void GrPerfGraphSetValues(HGrPerfGraph graph, const float* values);

// The same for a graph object held directly (one reference for the caller).
GrPerfGraph* GrPerfGraphCreateInternal(const wchar_t* title, unsigned seriesCount,
                                       const wchar_t* const* seriesNames, const unsigned* seriesColors,
                                       const float range[2], unsigned toggleCount,
                                       const wchar_t* const* toggleNames);
void GrPerfGraphSetValuesInternal(GrPerfGraph* graph, const float* values);

// Back-end callbacks.  GetInfo writes 0 to seriesCount and toggleCount and
// nothing else when the id names no graph.
void GrDdiPerfGraphGetInfo(unsigned graphId, const wchar_t** title, unsigned* seriesCount,
                           const wchar_t* const** seriesNames, const unsigned** seriesColors, float range[2],
                           unsigned* toggleCount, const wchar_t* const** toggleNames, unsigned* toggleState);
void GrDdiPerfGraphSetToggles(unsigned graphId, unsigned state);
