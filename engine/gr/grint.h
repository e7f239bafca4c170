// Renderer internals: the device object, its queues and the device
// callbacks of the back end.
#pragma once
#include <stdint.h>
#include <windows.h>
#include "base/rtl/array.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grid.h"
#include "engine/gr/grperfgraph.h"

class CIGrTexture;

// One entry of the fog and haze stack.
struct GrFogEntry {
    uint32_t color;                   // ARGB
    float fogStart;
    float fogEnd;
    float hazeFar;
    float hazeNear;
};

// One shader constant.
struct GrVector4 {
    float x, y, z, w;
};

class GrDebugMaterialSet;

class GrDevice : public GrIdObject {
public:
    GrDevice();
    ~GrDevice() override;

    bool InFrame() const { return m_inFrame != 0; }
    bool InSubFrame() const { return m_inSubFrame != 0; }

    GrDebugMaterialSet* m_debugObject; // debug-drawing object, null for none
    unsigned m_debugMode;             // < GR_DEBUGS
    unsigned m_deviceChanged;         // the back end reset its device; sent with the next end frame
    TArray<GrFogEntry> m_fogStack;    // never empty
    unsigned m_inFrame;
    unsigned m_inSubFrame;
    int m_interfaceId;
    TArray<GrVector4> m_constants;
    unsigned m_metric[GR_MODES][GR_METRICS];
    unsigned m_metricDefined[GR_MODES];
    unsigned m_mode;                  // GR_MODE_NONE until set
    HWND m_parentWindow;
    TArray<uint8_t> m_queue[GR_QUEUES];
    unsigned m_queueFlushing;         // GR_QUEUES when no flush runs
    CIGrTexture* m_cursorTexture;
    CIGrTexture* m_renderTarget;
    unsigned m_resetCount;
    char* m_title;
    unsigned m_pendingState;
    uint64_t m_lastFrameTime;         // file time of the previous frame end
    GrPerfGraph* m_frameTimeGraph;
};

// Resolves a device handle (null: the default device).  Asserts "ptr" and
// returns null when there is none.
GrDevice* IGrDeviceResolve(HGrDevice device);
// The device object of a device id (type-checked); null with a log line
// and an assertion when the id names nothing.
GrDevice* IGrDeviceFromId(unsigned deviceId);
// The default device object, or null.
GrDevice* IGrDeviceGetDefault();
// Number of live devices.
unsigned IGrDeviceGetCount();

// Appends a record of bytes (rounded up to GR_DDI_RECORD_ALIGN) to a queue
// of the device with that id and returns it with its size word written.  A
// record asked for the queue being flushed goes to the next queue.  Valid
// only until the next append to the same queue.  Null when the device id
// names no device.
void* IGrDeviceAllocCommand(unsigned deviceId, unsigned queue, unsigned bytes);
// Typed form: the record with its type written.
template <class T>
inline T* IGrDeviceAllocRecord(unsigned deviceId, unsigned queue, unsigned type, unsigned extraBytes = 0) {
    T* record = static_cast<T*>(IGrDeviceAllocCommand(deviceId, queue, (unsigned)sizeof(T) + extraBytes));
    if (record)
        record->hdr.type = type;
    return record;
}

// Opens the frame and, when none is open, a sub-frame (sending pending
// state on the way in).
void IGrDeviceBeginSubFrame(GrDevice* ptr);

// Sends the queues 0, 1, 2 to the back end; true when the last queue that
// held records succeeded (true when none held any).
bool GrDeviceFlushQueues(HGrDevice device);
bool IGrDeviceFlushQueues(GrDevice* ptr);

// Shader quality of the current mode, 3 when not defined.
unsigned IGrDeviceGetShaderQuality(unsigned deviceId);

// Back-end callbacks (by device id).
void GrDdiDeviceGetConstants(unsigned deviceId, unsigned* count, const GrVector4** vectors);
unsigned GrDdiDeviceGetModeMetric(unsigned deviceId, unsigned metric, unsigned* out);
unsigned GrDdiDeviceGetMode(unsigned deviceId, unsigned* out);
HWND GrDdiDeviceGetParentWindow(unsigned deviceId);
const char* GrDdiDeviceGetTitle(unsigned deviceId);
void GrDdiDeviceSetModeMetric(unsigned deviceId, unsigned mode, unsigned metric, unsigned value, unsigned raise);
void GrDdiDeviceSetMode(unsigned deviceId, unsigned mode, unsigned markAll);
void GrDdiDeviceMarkChanged(unsigned deviceId);
