// Performance graphs.
#include "engine/gr/grperfgraph.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/prop.h"
#include "base/rtl/str.h"
#include "engine/gr/grint.h"

namespace {

// Graphs are built from checked arguments, with private copies of all strings, colours and values,
// and are handed out either as a counted reference or behind a handle. Setting values overwrites
// the graph's own array and queues a record that carries the graph id and a pointer to that array.
// The back-end callbacks go the other way: they find the graph by id, read its description through
// pointers into its storage, and write back the toggle state.
const unsigned GRPG_KEY = HandleKey("grpg");

void FreeStrings(TArray<wchar_t*>* strings) {
    for (wchar_t* str : *strings)
        MemFree(str);
    strings->Clear();
}

// On failure the copies already added stay in dest. GrPerfGraphCreateInternal relies on the
// graph's destructor to free them.
bool CopyStrings(TArray<wchar_t*>* dest, unsigned count, const wchar_t* const* source) {
    for (unsigned i = 0; i < count; ++i) {
        wchar_t* copy = StrDup(source[i]);
        // A string that was duplicated but not added has no owner yet, so it is freed here.
        if (!copy || dest->Add(copy) == 0xFFFFFFFFu) {
            MemFree(copy);
            return false;
        }
    }
    return true;
}

GrPerfGraph* ResolveGraph(HGrPerfGraph graph) {
    GrIdObject* ptr = static_cast<GrIdObject*>(HandleGetObject(graph, GRPG_KEY));
    if (!ptr) {
        AssertFail("ptr", __FILE__, __LINE__);
        return nullptr;
    }
    // Other kinds of object derive from GrIdObject too, so the type must match before the downcast
    // below.
    if (ptr->m_type != DDI_TYPE_PERF_GRAPH) {
        LogMsg(LOG_SEVERITY_WARNING, "Unexpected type on id object.  Expected %u, got %u.\n", DDI_TYPE_PERF_GRAPH,
               ptr->m_type);
        AssertFail("ptr->m_type == type", __FILE__, __LINE__);
        return nullptr;
    }
    return static_cast<GrPerfGraph*>(ptr);
}

} // namespace

GrPerfGraph::GrPerfGraph()
    : GrIdObject(DDI_TYPE_PERF_GRAPH), m_title(nullptr), m_range{0.0f, 0.0f}, m_toggleState(0xFFFFFFFFu) {}

// Also runs for a graph whose creation stopped halfway, when the title may be null and the lists
// partly filled.
GrPerfGraph::~GrPerfGraph() {
    MemFree(m_title);
    FreeStrings(&m_seriesNames);
    FreeStrings(&m_toggleNames);
}

GrPerfGraph* GrPerfGraphCreateInternal(const wchar_t* title, unsigned seriesCount,
                                       const wchar_t* const* seriesNames, const unsigned* seriesColors,
                                       const float range[2], unsigned toggleCount,
                                       const wchar_t* const* toggleNames) {
    if (!title) {
        AssertFail("title", __FILE__, __LINE__);
        return nullptr;
    }
    if (!seriesCount) {
        AssertFail("seriesCount", __FILE__, __LINE__);
        return nullptr;
    }
    // The scan stops at the first null name. All arguments are checked before anything is
    // allocated, so these early returns have nothing to undo.
    bool namesPresent = seriesNames != nullptr;
    for (unsigned i = 0; namesPresent && i < seriesCount; ++i)
        namesPresent = seriesNames[i] != nullptr;
    if (!namesPresent) {
        AssertFail("seriesName", __FILE__, __LINE__);
        return nullptr;
    }
    if (!seriesColors) {
        AssertFail("seriesColor", __FILE__, __LINE__);
        return nullptr;
    }
    // The limit equals the number of bits in m_toggleState.
    if (!(toggleCount <= GR_PERF_GRAPH_TOGGLES)) {
        AssertFail("toggleCount <= 32", __FILE__, __LINE__);
        return nullptr;
    }
    // A null toggleNames is accepted when toggleCount is 0.
    bool togglesPresent = !toggleCount || toggleNames;
    for (unsigned i = 0; togglesPresent && i < toggleCount; ++i)
        togglesPresent = toggleNames[i] != nullptr;
    if (!togglesPresent) {
        AssertFail("toggleName", __FILE__, __LINE__);
        return nullptr;
    }

    GrPerfGraph* graph = new GrPerfGraph;
    // This reference becomes the caller's on success. On failure the Release below gives it up.
    graph->AddRef();
    graph->m_title = StrDup(title);
    // The chain stops at the first failed copy. The last step makes one zeroed value per series,
    // so a graph has defined values before any are set.
    bool ok = graph->m_title && CopyStrings(&graph->m_seriesNames, seriesCount, seriesNames) &&
              graph->m_seriesColors.Set(seriesColors, seriesCount) &&
              CopyStrings(&graph->m_toggleNames, toggleCount, toggleNames) &&
              graph->m_values.GrowZero(seriesCount);
    if (!ok) {
        graph->Release();
        return nullptr;
    }
    // Without a range the constructor's {0, 0} stays.
    if (range) {
        graph->m_range[0] = range[0];
        graph->m_range[1] = range[1];
    }
    return graph;
}

HGrPerfGraph GrPerfGraphCreate(const wchar_t* title, unsigned seriesCount, const wchar_t* const* seriesNames,
                               const unsigned* seriesColors, const float range[2], unsigned toggleCount,
                               const wchar_t* const* toggleNames) {
    GrPerfGraph* graph = GrPerfGraphCreateInternal(title, seriesCount, seriesNames, seriesColors, range,
                                                   toggleCount, toggleNames);
    if (!graph)
        return nullptr;
    ASSERT(PropIsInteractive());
    HGrPerfGraph handle = static_cast<HGrPerfGraph>(HandleCreate(graph, "HGrPerfGraph", GRPG_KEY));
    graph->Release();                       // the handle holds it now
    return handle;
}

void GrPerfGraphSetValuesInternal(GrPerfGraph* graph, const float* values) {
    if (!graph || !values)
        return;
    // The length comes from the graph, so values must hold at least one float for each series
    // given at creation. The copy is made even when there is no default device to queue a record
    // on.
    MemCopy(graph->m_values.Ptr(), values, graph->m_values.Bytes());
    GrDevice* device = IGrDeviceGetDefault();
    if (!device)
        return;
    GrDdiCmdPerfGraph* cmd = IGrDeviceAllocRecord<GrDdiCmdPerfGraph>(device->m_id, GR_QUEUE_RENDER,
                                                                     DDI_CMD_PERF_GRAPH);
    if (!cmd)
        return;
    cmd->graphId = graph->m_id;
    // The record points at the graph's array instead of holding a copy. The graph must therefore
    // outlive the record, and a later call made before the record is read changes what it shows.
    cmd->values = graph->m_values.Ptr();
}

void GrPerfGraphSetValues(HGrPerfGraph graph, const float* values) {
    GrPerfGraphSetValuesInternal(ResolveGraph(graph), values);
}

void GrDdiPerfGraphGetInfo(unsigned graphId, const wchar_t** title, unsigned* seriesCount,
                           const wchar_t* const** seriesNames, const unsigned** seriesColors, float range[2],
                           unsigned* toggleCount, const wchar_t* const** toggleNames, unsigned* toggleState) {
    // The id is tested before the lookup, so an unknown one takes the quiet path below without an
    // assertion here.
    GrIdManager* manager = GrIdGetManager(DDI_TYPE_PERF_GRAPH);
    GrIdObject* object = GrIdManagerIsValid(manager, graphId) ? GrIdManagerLookup(manager, graphId) : nullptr;
    if (!object || object->m_type != DDI_TYPE_PERF_GRAPH) {
        if (seriesCount)
            *seriesCount = 0;
        if (toggleCount)
            *toggleCount = 0;
        return;
    }
    // The strings and arrays handed out stay the graph's property and are valid only as long as it
    // lives. Any output the caller does not want may be null.
    const GrPerfGraph* graph = static_cast<const GrPerfGraph*>(object);
    if (title)
        *title = graph->m_title;
    if (seriesCount)
        *seriesCount = graph->m_seriesNames.Count();
    if (seriesNames)
        *seriesNames = graph->m_seriesNames.Ptr();
    if (seriesColors)
        *seriesColors = graph->m_seriesColors.Ptr();
    if (range) {
        range[0] = graph->m_range[0];
        range[1] = graph->m_range[1];
    }
    if (toggleCount)
        *toggleCount = graph->m_toggleNames.Count();
    if (toggleNames)
        *toggleNames = graph->m_toggleNames.Ptr();
    if (toggleState)
        *toggleState = graph->m_toggleState;
}

// Replaces the whole state word, so the caller must pass the bits it wants kept as well. An id
// that finds no object is ignored.
void GrDdiPerfGraphSetToggles(unsigned graphId, unsigned state) {
    GrIdObject* object = GrIdLookup(DDI_TYPE_PERF_GRAPH, graphId);
    if (object)
        static_cast<GrPerfGraph*>(object)->m_toggleState = state;
}
