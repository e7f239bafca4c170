// Graphics devices: modes and metrics, pending state, frames and the three
// command queues sent to the back end.
#include "engine/gr/grdev.h"
#include "base/os/win32/osstr.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/mem.h"
#include "base/rtl/prop.h"
#include "base/rtl/rtltime.h"
#include "base/rtl/str.h"
#include "engine/gr/dx9/dx9ddi.h"
#include "engine/gr/fnt/fntcolor.h"
#include "engine/gr/grint.h"
#include "engine/gr/grfvf.h"
#include "engine/gr/grdebug.h"
#include "engine/gr/grdyn.h"
#include "engine/gr/grfont.h"
#include "engine/gr/grgeo.h"
#include "engine/gr/grlight.h"
#include "engine/gr/grmat.h"
#include "engine/gr/grmatconst.h"
#include "engine/gr/grmodel.h"
#include "engine/gr/grperf.h"
#include "engine/gr/grrender.h"
#include "engine/gr/grtex.h"
#include "engine/gr/grtrans.h"
#include "engine/gr/img/imgblt.h"

namespace {

// Keeps the graphics devices and turns calls on them into records that a back end executes. A call
// resolves its handle, null meaning the default device, and typically appends a record to a byte
// queue; IGrDeviceFlushQueues hands the queues to the interface's execute function and empties
// them. Metrics, mode and title are stored in the device and raise bits in m_pendingState, which
// go out as an apply-state record when a sub-frame opens or a query needs them. The back end reads
// and corrects the stored values through the GrDdi callbacks, which find the device by id.
const unsigned GRDV_KEY = HandleKey("grdv");
const unsigned GR_QUEUE_CHUNK = 65536;
// Adapter-information flag of a reference (software) device.
const unsigned GR_ADAPTER_FLAG_REFERENCE = 0x40000;

// Borrowed, not counted: the first device created successfully is put here, and GrDeviceDestroy
// clears it when that device goes.
GrDevice* s_defaultDevice;
// Counts live device objects, including one whose creation is about to fail, since the constructor
// raises it and GrDeviceDestroy lowers it.
unsigned s_deviceCount;
int s_defaultInterface;
// Frame-time smoothing, shared by all devices.
float s_frameAverage;
// Time that has passed but has not yet been reported as smoothed time. Reported times plus this
// remainder add up to the real elapsed time, so the smoothed clock does not drift away.
float s_frameRemainder;

// Pending-state bit raised by setting each metric for the current mode.
const unsigned s_metricState[GR_METRICS] = {
    GR_STATE_COLOR_BITS,       // color bits
    GR_STATE_METRIC1,          // 1
    GR_STATE_DIALOG_MODE,      // dialog mode
    GR_STATE_FRAME_RATE,       // frame-rate cap
    GR_STATE_GAMMA,            // gamma
    GR_STATE_ANTIALIAS,        // antialias
    GR_STATE_WINDOW_POS,       // window x
    GR_STATE_WINDOW_POS,       // window y
    GR_STATE_REFRESH,          // refresh rate
    GR_STATE_SHADER_QUALITY,   // shader quality
    GR_STATE_SIZE,             // width
    GR_STATE_SIZE,             // height
    GR_STATE_QUALITY_HIGH,     // quality high
    GR_STATE_QUALITY_LOW,      // quality low
    GR_STATE_QUALITY_EXTRA,    // quality extra
    GR_STATE_REFRESH,          // vsync
    GR_STATE_WINDOW_FILL | GR_STATE_SIZE | GR_STATE_WINDOW_POS,   // window fill
    0, 0, 0, 0, 0, 0, 0, 0, 0, // reported by the back end
};

// The empty procedure of the callback table.
void GrDdiEmptyProc() {}

template <class F>
GrDdiProc DdiProc(F proc) {
    // The cast drops the signature, so the position in the table is all that identifies a
    // procedure. The back end has to cast it back to its exact type before the call, and a
    // reordered entry would still compile.
    return reinterpret_cast<GrDdiProc>(proc);
}

// Hands a buffer of records to the back end of an interface.
int IGrDeviceExecute(int interfaceId, unsigned deviceId, unsigned byteCount, const void* buffer) {
    switch (interfaceId) {
        case GR_INTERFACE_DX9:
            return Dx9DdiExecute(deviceId, byteCount, buffer);
        case GR_INTERFACE_UNAVAILABLE:
            return DdiUnavailable(deviceId, byteCount, buffer);
        default:
            AssertFail("No valid case for switch variable 'interfaceId'", __FILE__, __LINE__);
            return DDI_ERR_FAILED;
    }
}

// A handle's device object, type-checked; null handle gives null.
GrDevice* ResolveHandle(HGrDevice device) {
    GrIdObject* ptr = static_cast<GrIdObject*>(HandleGetObject(device, GRDV_KEY));
    if (!ptr) {
        AssertFail("ptr", __FILE__, __LINE__);
        return nullptr;
    }
    // The type tag is what makes the downcast below valid, because the handle lookup yields only
    // the common base of id objects.
    if (ptr->m_type != DDI_TYPE_DEVICE) {
        LogMsg(LOG_SEVERITY_WARNING, "Unexpected type on id object.  Expected %u, got %u.\n", DDI_TYPE_DEVICE,
               ptr->m_type);
        AssertFail("ptr->m_type == type", __FILE__, __LINE__);
        return nullptr;
    }
    return static_cast<GrDevice*>(ptr);
}

// Replaces a held texture reference.
void SwapReference(CIGrTexture** held, CIGrTexture* texture) {
    // The new reference is taken before the old one is dropped. When the same texture is set again
    // and this is its last reference, the other order would destroy it in between.
    if (texture)
        IGrTextureAddRef(texture);
    if (*held)
        IGrTextureRelease(*held);
    *held = texture;
}

template <class T>
T* AllocRecord(GrDevice* ptr, unsigned queue, unsigned type, unsigned extraBytes = 0) {
    // Goes through the device id rather than the pointer, so the device must still be registered
    // under its id. The result may be null.
    return IGrDeviceAllocRecord<T>(ptr->m_id, queue, type, extraBytes);
}

// Queues the pending state and flushes; the bits are cleared when the back
// end applied them, else they stay pending for the next opportunity.
bool SendPendingState(GrDevice* ptr) {
    // The record is appended behind whatever the render queue already holds, so earlier records
    // still run under the old state.
    GrDdiCmdApplyState* cmd = AllocRecord<GrDdiCmdApplyState>(ptr, GR_QUEUE_RENDER, DDI_CMD_APPLY_STATE);
    if (cmd)
        cmd->pendingState = ptr->m_pendingState;
    bool ok = IGrDeviceFlushQueues(ptr);
    if (ok)
        ptr->m_pendingState = 0;
    return ok;
}

// Before answering a state query: outside a frame (or always, with
// evenInFrame) pending state is applied first.
void SendPendingStateForQuery(GrDevice* ptr, bool evenInFrame) {
    // The back end may correct mode and metrics while it applies them, so applying first lets a
    // query return what is really in force. Inside a frame the stored values are returned as they
    // stand unless the caller asks for the flush.
    if ((evenInFrame || !ptr->m_inFrame) && ptr->m_pendingState)
        SendPendingState(ptr);
}

} // namespace

// Opens the frame and, when none is open, a sub-frame (sending pending
// state on the way in).
void IGrDeviceBeginSubFrame(GrDevice* ptr) {
    // Set even when a sub-frame is already open. From here until GrDeviceEndFrame, state records
    // carry inFrame 1 and no longer raise pending bits.
    ptr->m_inFrame = 1;
    if (!ptr->m_inSubFrame) {
        // Pending state is sent in a flush of its own before any drawing of the sub-frame is
        // queued. If that fails, the sub-frame opens all the same and the bits wait for the next
        // one.
        if (ptr->m_pendingState)
            SendPendingState(ptr);
        ptr->m_inSubFrame = 1;
    }
}

namespace {

// Flushes and closes the sub-frame; the frame stays open.
bool EndSubFrame(GrDevice* ptr) {
    bool ok = IGrDeviceFlushQueues(ptr);
    // Cleared even when the flush failed, so the next drawing command opens a new sub-frame and
    // gets another chance to send pending state.
    ptr->m_inSubFrame = 0;
    return ok;
}

// Refuses operations that must not run while drawing commands are queued.
bool CheckNotInSubFrame(GrDevice* ptr) {
    // Tests only for an open sub-frame, not for empty queues: state records queued outside a frame
    // may still be waiting.
    if (ptr->InSubFrame()) {
        AssertFail("!ptr->InSubFrame()", __FILE__, __LINE__);
        return false;
    }
    return true;
}

// Makes the texture (null: none) the one held in *held, after the pending
// state went out and the queues were flushed, so that records already queued
// still see the old one.  False when the texture is not valid or a sub-frame
// is open; *texturePtr receives the texture's object.
bool HoldTextureForRender(GrDevice* ptr, HGrTexture texture, CIGrTexture** held, CIGrTexture** texturePtr,
                          bool finish) {
    *texturePtr = nullptr;
    // A null texture skips the sub-frame check, so a cursor or render target can be dropped in the
    // middle of drawing.
    if (texture) {
        *texturePtr = IGrTextureFromHandle(texture);
        if (!*texturePtr || !CheckNotInSubFrame(ptr))
            return false;
    }
    // Sends pending state even within a frame. The flush after it covers the case where no bit was
    // pending and nothing went out here.
    SendPendingStateForQuery(ptr, true);
    IGrDeviceFlushQueues(ptr);
    if (finish && *texturePtr)
        IGrTextureFinish(*texturePtr);
    // Comes last because the swap may drop the final reference to the old texture, which queued
    // records could still name until the flush.
    SwapReference(held, *texturePtr);
    return true;
}

// State records outside a frame also mark the state pending, so that the
// next apply-state record re-applies it.
unsigned InFrameWord(GrDevice* ptr, unsigned stateBit) {
    // Within a frame the record alone is enough. Outside one, the 0 in the record goes together
    // with the raised bit, so callers have to store the result in the record they are filling.
    if (ptr->m_inFrame)
        return 1;
    ptr->m_pendingState |= stateBit;
    return 0;
}

void QueueFog(GrDevice* ptr, uint32_t color, float fogStart, float fogEnd) {
    GrDdiCmdFog* cmd = AllocRecord<GrDdiCmdFog>(ptr, GR_QUEUE_RENDER, DDI_CMD_FOG);
    // Returning here also leaves the pending bit alone, as it is raised only while the record is
    // filled.
    if (!cmd)
        return;
    cmd->color = color;
    cmd->fogStart = fogStart;
    cmd->fogEnd = fogEnd;
    cmd->inFrame = InFrameWord(ptr, GR_STATE_FOG);
}

void QueueHaze(GrDevice* ptr, float hazeNear, float hazeFar) {
    GrDdiCmdHaze* cmd = AllocRecord<GrDdiCmdHaze>(ptr, GR_QUEUE_RENDER, DDI_CMD_HAZE);
    if (!cmd)
        return;
    cmd->hazeNear = hazeNear;
    cmd->hazeFar = hazeFar;
    // Haze shares the fog bit, so a change to either makes the back end re-apply them under the
    // same bit.
    cmd->inFrame = InFrameWord(ptr, GR_STATE_FOG);
}

// Conversion procedure of a read-back: copies the overlapping rectangle of
// the render target into the caller's pixels, or clears them when the back
// end could not read anything.
void ReadPixelsConvert(void* destBits, unsigned destFormat, unsigned destWidth, unsigned destHeight,
                       unsigned sourcePitch, unsigned sourceFormat, unsigned sourceWidth, unsigned sourceHeight,
                       const void* sourceBits) {
    // The caller's rows are tightly packed: 10 pixels of 24 bits make 10 * 24 / 8 = 30 bytes, with
    // no padding to a multiple of four.
    unsigned destPitch = destWidth * ImgFmtGetBitsPerPixel(destFormat) / 8;
    if (!sourceBits) {
        MemZero(destBits, (size_t)destPitch * destHeight);
        return;
    }
    // Reading a 640 x 480 target into an 800 x 600 buffer copies 640 x 480 pixels and leaves the
    // rest of the buffer as it was. Each side keeps its own pitch, so the rows still line up.
    Coord2u dims = {destWidth < sourceWidth ? destWidth : sourceWidth,
                    destHeight < sourceHeight ? destHeight : sourceHeight};
    if (!dims.x || !dims.y)
        return;
    void* destLevels[1] = {destBits};
    const void* sourceLevels[1] = {sourceBits};
    ImgBltLevels(destLevels, nullptr, destFormat, &destPitch, sourceLevels, nullptr, sourceFormat, &sourcePitch,
                 dims, 1, 0, nullptr);
}

} // namespace

// ---------------------------------------------------------------------------
// The callback table handed to the back end.

const GrDdiCallbacks g_grDdiCallbacks = {{
    DdiProc(&GrDdiMaterialGetTextures),
    DdiProc(&GrDdiEmptyProc),
    DdiProc(&GrDdiDeviceGetConstants),
    DdiProc(&GrDdiDeviceGetModeMetric),
    DdiProc(&GrDdiDeviceGetMode),
    DdiProc(&GrDdiDeviceGetParentWindow),
    DdiProc(&GrDdiDeviceGetTitle),
    DdiProc(&GrDdiDeviceSetModeMetric),
    DdiProc(&GrDdiDeviceSetMode),
    DdiProc(&GrDdiDeviceMarkChanged),
    DdiProc(&GrDdiGeometryGetVertexFvf),
    DdiProc(&GrDdiGeometryGetIndexCount),
    DdiProc(&GrDdiGeometryGetVertexCount),
    DdiProc(&GrDdiGeometryOutputVertices),
    DdiProc(&GrFvfPlaneDistances),
    DdiProc(&GrFvfConvertVertices),
    DdiProc(&IGrGeosetGetIndexData),
    DdiProc(&IGrGeosetGetVertexData),
    DdiProc(&GrDdiIdMarkCreated),
    DdiProc(&GrDdiModelGetValue),
    DdiProc(&GrPerfAddCounter),
    DdiProc(&GrDdiPerfGraphGetInfo),
    DdiProc(&GrDdiPerfGraphSetToggles),
    DdiProc(&GrDdiMaterialGetPass),
    DdiProc(&GrMatConstLookup),
    DdiProc(&GrMatConstGetName),
    DdiProc(&GrDdiMaterialGetShader),
    DdiProc(&GrDdiPixelProgramGetData),
    DdiProc(&GrDdiVertexProgramGetData),
    DdiProc(&GrDdiMaterialIsBinary),
    DdiProc(&DdiTextureReleaseBits),
    DdiProc(&DdiTextureBlt),
    DdiProc(&DdiTextureBltRect),
    DdiProc(&DdiTextureCubeBlt),
    DdiProc(&DdiTextureGetDesc),
    DdiProc(&DdiTextureGetFormat),
    DdiProc(&DdiTextureGetType),
    DdiProc(&DdiTextureIsValid),
    DdiProc(&GrDdiTransformGetMatrices),
    DdiProc(&GrDdiTransformGetDepthPlanes),
    DdiProc(&GrDdiModelGetSubmodelTransform),
    DdiProc(&GrDdiModelGetSubmodelMatrix4x4),
    DdiProc(&GrDdiModelGetBumpMatrices),
    DdiProc(&GrDdiModelGetTextureMatrices),
}};

// ---------------------------------------------------------------------------
// The device object

GrDevice::GrDevice()
    : GrIdObject(DDI_TYPE_DEVICE),
      m_debugObject(nullptr),
      m_debugMode(0),
      m_deviceChanged(0),
      m_fogStack(12),
      m_inFrame(0),
      m_inSubFrame(0),
      m_interfaceId(-1),
      m_constants(16),
      m_metric(),
      m_metricDefined(),
      m_mode(GR_MODE_NONE),
      m_parentWindow(nullptr),
      m_queue{TArray<uint8_t>(GR_QUEUE_CHUNK), TArray<uint8_t>(GR_QUEUE_CHUNK), TArray<uint8_t>(GR_QUEUE_CHUNK)},
      m_queueFlushing(GR_QUEUES),
      m_cursorTexture(nullptr),
      m_renderTarget(nullptr),
      m_resetCount(0),
      m_title(nullptr),
      m_pendingState(GR_STATE_ALL),
      m_lastFrameTime(TimeGetFileTime()),
      m_frameTimeGraph(nullptr) {
    // Shader quality is the only metric defined from the start, so that each mode has a usable
    // value before anyone sets one. A parent device's tables replace these in GrDeviceCreate.
    for (unsigned mode = 0; mode < GR_MODES; ++mode) {
        m_metric[mode][GR_METRIC_SHADER_QUALITY] = 3;
        m_metricDefined[mode] = 1u << GR_METRIC_SHADER_QUALITY;
    }
    ++s_deviceCount;
    // The bottom fog entry, all zero. GrDevicePopFog refuses to remove it, which is why the other
    // fog functions may use Top without testing for an empty stack.
    m_fogStack.GrowZero(1);
    static const wchar_t* const seriesNames[] = {L"Time", L"Smooth time"};
    static const unsigned seriesColors[] = {0xFF4040FF, 0xFFFFFF00};
    static const float range[2] = {0.0f, 100.0f};
    // The order of the two series must match the values array in GrDeviceEndFrame: raw time first,
    // then smoothed time, both in milliseconds.
    m_frameTimeGraph = GrPerfGraphCreateInternal(L"Frame Time (ms)", 2, seriesNames, seriesColors, range, 0, nullptr);
}

// The last reference is gone: the back end destroys its device, window and
// context, and the device lets go of what it holds.
static void GrDeviceDestroy(GrDevice* ptr) {
    // Done while the id is still registered, since the render queue is looked up by it.
    GrDeviceReleaseRenderQueue(ptr->m_id);
    GrFontEndFrame();
    // A device whose creation failed comes this way too, so the back end can be sent a destroy
    // record for a device it never finished making.
    AllocRecord<GrDdiCmdDestroyDevice>(ptr, GR_QUEUE_RENDER, DDI_CMD_DESTROY_DEVICE);
    // The last reference can be dropped from within a flush. Flushing again would then trip the
    // check in IGrDeviceFlushQueues, so it is skipped.
    if (ptr->m_queueFlushing == GR_QUEUES)
        IGrDeviceFlushQueues(ptr);
    // Has to follow the flush: allocating the record and the back end's callbacks both find the
    // device through this id. The textures below are likewise released only once the back end has
    // run the queued records.
    GrIdDeviceRelease(ptr->m_id);

    if (ptr->m_debugObject)
        ptr->m_debugObject->Release();
    ptr->m_debugObject = nullptr;
    SwapReference(&ptr->m_cursorTexture, nullptr);
    SwapReference(&ptr->m_renderTarget, nullptr);
    MemFree(ptr->m_title);
    ptr->m_title = nullptr;
    if (ptr->m_frameTimeGraph)
        ptr->m_frameTimeGraph->Release();
    ptr->m_frameTimeGraph = nullptr;

    // No other device takes over as default; calls with a null handle fail until one is set or
    // created.
    if (s_defaultDevice == ptr)
        s_defaultDevice = nullptr;
    // Transform snapshots and font ramps are shared by the devices, so they go only with the last
    // one.
    if (!--s_deviceCount) {
        GrTransformFreeSnapshots();
        FontRampPurge(1);
    }
}

GrDevice::~GrDevice() {
    // Called from the destructor body because the members, above all the queues the final flush
    // reads, are still alive there.
    GrDeviceDestroy(this);
}

// ---------------------------------------------------------------------------
// Internal access

GrDevice* IGrDeviceResolve(HGrDevice device) {
    // A bad handle gives null and does not fall back to the default device; only a null handle
    // means the default.
    if (device)
        return ResolveHandle(device);
    if (!s_defaultDevice)
        AssertFail("ptr", __FILE__, __LINE__);
    return s_defaultDevice;
}

GrDevice* IGrDeviceFromId(unsigned deviceId) {
    // Null when the id names no device, which callers have to test.
    return static_cast<GrDevice*>(GrIdLookup(DDI_TYPE_DEVICE, deviceId));
}

GrDevice* IGrDeviceGetDefault() {
    return s_defaultDevice;
}

unsigned IGrDeviceGetCount() {
    return s_deviceCount;
}

void* IGrDeviceAllocCommand(unsigned deviceId, unsigned queue, unsigned bytes) {
    if (!(queue < GR_QUEUES)) {
        AssertFail("type < GR_QUEUES", __FILE__, __LINE__);
        return nullptr;
    }
    GrDevice* ptr = IGrDeviceFromId(deviceId);
    if (!ptr)
        return nullptr;
    // The back end is reading the queue being flushed through a raw pointer, and growing it could
    // move the bytes, so the record goes to the next queue. With three queues, a record made while
    // queue 0 is sent lands in queue 1 and still goes out in this flush; one made during queue 2
    // wraps to queue 0 and waits for the next flush. When idle, m_queueFlushing is GR_QUEUES and
    // matches no queue.
    if (queue == ptr->m_queueFlushing)
        queue = (queue + 1) % GR_QUEUES;
    // A record is at least as big as its header, and the size is rounded by GrDdiRecordBytes, the
    // same rule used for records built on the stack.
    unsigned size = GrDdiRecordBytes(bytes < sizeof(GrDdiCommand) ? sizeof(GrDdiCommand) : bytes);
    // The bytes start as zero, so fields a caller does not set read as 0. Fill the record before
    // queuing another, as growth can move the storage.
    uint8_t* record = ptr->m_queue[queue].GrowZero(size);
    if (!record)
        return nullptr;
    // The size lets the back end step from one record to the next in the buffer.
    reinterpret_cast<GrDdiCommand*>(record)->size = size;
    return record;
}

bool IGrDeviceFlushQueues(GrDevice* ptr) {
    // GR_QUEUES stands for no flush in progress. A nested flush is refused, because it would send
    // the buffer now being executed a second time.
    if (!(ptr->m_queueFlushing == GR_QUEUES)) {
        AssertFail("m_queueFlushing == GR_QUEUES", __FILE__, __LINE__);
        return false;
    }
    // These two come before the walk over the queues, so that any records they add are sent in
    // this same flush.
    GrIdSendUsed(ptr->m_id);
    IGrTextureFlushUpdates();

    bool ok = true;
    for (unsigned queue = 0; queue < GR_QUEUES; ++queue) {
        // Set before the queue is looked at, so that records the back end's callbacks add are
        // steered to another queue by IGrDeviceAllocCommand.
        ptr->m_queueFlushing = queue;
        TArray<uint8_t>& bytes = ptr->m_queue[queue];
        if (!bytes.Count())
            continue;
        int result = IGrDeviceExecute(ptr->m_interfaceId, ptr->m_id, bytes.Count(), bytes.Ptr());
        // Emptied whatever the result was: records that failed are not sent again.
        bytes.Truncate(0);
        ok = result == DDI_OK;
    }
    ptr->m_queueFlushing = GR_QUEUES;
    // The marks are cleared only after the records that rely on them have run.
    GrIdClearUsed(ptr->m_id);
    // The drawn models may change again.
    GrDeviceReleaseRenderQueue(ptr->m_id);
    // The light records went out: every light is sent again on its next use.
    GrLightsForgetSlots();
    return ok;
}

// Sends the queues without touching the frame flags or applying pending state, unlike
// GrDeviceFlush, which opens and closes a sub-frame.
bool GrDeviceFlushQueues(HGrDevice device) {
    GrDevice* ptr = IGrDeviceResolve(device);
    return ptr && IGrDeviceFlushQueues(ptr);
}

unsigned IGrDeviceGetShaderQuality(unsigned deviceId) {
    GrDevice* ptr = IGrDeviceFromId(deviceId);
    // A missing device, a device without a mode and an undefined metric all give 3, the same value
    // the constructor stores.
    if (!ptr || ptr->m_mode >= GR_MODES)
        return 3;
    if (!(ptr->m_metricDefined[ptr->m_mode] & (1u << GR_METRIC_SHADER_QUALITY)))
        return 3;
    return ptr->m_metric[ptr->m_mode][GR_METRIC_SHADER_QUALITY];
}

// ---------------------------------------------------------------------------
// Creation and identity

HGrDevice GrDeviceCreate(int interfaceId, unsigned adapter, HGrDevice parentDevice) {
    GrDevice* parent = nullptr;
    if (parentDevice) {
        parent = ResolveHandle(parentDevice);
        if (!parent)
            return nullptr;
    }

    // The constructor registers no handle yet; until HandleCreate below, the reference taken next
    // is what keeps the device alive.
    GrDevice* ptr = new GrDevice;
    ptr->AddRef();                          // the creator's reference until the handle holds one
    if (interfaceId == GR_INTERFACE_DEFAULT)
        interfaceId = GrDeviceGetDefaultInterface();
    ptr->m_interfaceId = interfaceId;

    // Copied before the create record is flushed, because the back end can read mode, metrics and
    // title through the callbacks during that flush. Fog, constants and debug mode are not
    // inherited.
    if (parent) {
        MemCopy(ptr->m_metric, parent->m_metric, sizeof(ptr->m_metric));
        MemCopy(ptr->m_metricDefined, parent->m_metricDefined, sizeof(ptr->m_metricDefined));
        ptr->m_mode = parent->m_mode;
        ASSERT(!ptr->m_title);
        if (parent->m_title)
            ptr->m_title = StrDupA(parent->m_title);
    }

    GrDdiCmdCreateDevice* cmd = AllocRecord<GrDdiCmdCreateDevice>(ptr, GR_QUEUE_RENDER, DDI_CMD_CREATE_DEVICE);
    if (cmd) {
        cmd->adapter = adapter;
        // The record carries the address of the table, which is a global constant and so outlives
        // the device.
        cmd->callbacks = &g_grDdiCallbacks;
    }
    if (!cmd || !IGrDeviceFlushQueues(ptr)) {
        // Drops the only reference, so the destructor runs and cleans up what was made so far.
        ptr->Release();
        return nullptr;
    }

    // Only after the back end accepted the device, so a failed one never becomes the default.
    if (!s_defaultDevice)
        s_defaultDevice = ptr;
    ASSERT(PropIsInteractive());
    HGrDevice handle = static_cast<HGrDevice>(HandleCreate(ptr, "HGrDevice", GRDV_KEY));
    // Must come after HandleCreate; released earlier, the count would reach zero and destroy the
    // device.
    ptr->Release();
    return handle;
}

int GrDeviceGetDefaultInterface() {
    // A nonzero choice is kept, so the candidates are probed once and later calls return the same
    // interface.
    if (s_defaultInterface)
        return s_defaultInterface;
    static const int candidates[] = {GR_INTERFACE_UNAVAILABLE, GR_INTERFACE_DX9};
    int chosen = GR_INTERFACE_DX9;
    for (int candidate : candidates) {
        // Reset for each candidate, so that flags reported by one do not count against the next.
        uint32_t flags = 0;
        GrDdiCmdAdapterInfo cmd = {};
        cmd.hdr.size = GrDdiRecordBytes(sizeof(cmd));
        cmd.hdr.type = DDI_CMD_ADAPTER_INFO;
        cmd.adapter = 0;
        cmd.flags = &flags;
        // Sent directly with device id 0, since no device or queue exists at this point. A
        // candidate is taken when it answers for adapter 0 and is not a reference device; if none
        // passes, the preset choice stands.
        if (IGrDeviceExecute(candidate, 0, cmd.hdr.size, &cmd) == DDI_OK && !(flags & GR_ADAPTER_FLAG_REFERENCE)) {
            chosen = candidate;
            break;
        }
    }
    s_defaultInterface = chosen;
    return chosen;
}

bool GrDeviceHasDefault() {
    return s_defaultDevice != nullptr;
}

void GrDeviceSetDefault(HGrDevice device) {
    // A null handle resolves to the current default, so passing it leaves the default as it is.
    GrDevice* ptr = IGrDeviceResolve(device);
    if (ptr)
        s_defaultDevice = ptr;
}

unsigned GrDeviceGetDefaultId() {
    return s_defaultDevice ? s_defaultDevice->m_id : DDI_INVALID_ID;
}

int GrDeviceGetInterface(HGrDevice device) {
    GrDevice* ptr = IGrDeviceResolve(device);
    return ptr ? ptr->m_interfaceId : GR_INTERFACE_NONE;
}

// ---------------------------------------------------------------------------
// Modes and metrics

void GrDeviceSetMode(HGrDevice device, unsigned mode) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr)
        return;
    if (!(mode < GR_MODES)) {
        AssertFail("mode < GR_MODES", __FILE__, __LINE__);
        return;
    }
    // Setting the mode already in force costs nothing. A real change marks all state, because each
    // mode has its own row of metrics; nothing is sent until a sub-frame opens or a query asks.
    if (ptr->m_mode != mode) {
        ptr->m_mode = mode;
        ptr->m_pendingState = GR_STATE_ALL;
    }
}

unsigned GrDeviceGetMode(HGrDevice device) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr)
        return GR_MODE_NONE;
    // The back end may switch the mode while applying it, so outside a frame the answer can differ
    // from the mode last set.
    SendPendingStateForQuery(ptr, false);
    return ptr->m_mode;
}

void GrDeviceSetModeMetric(HGrDevice device, unsigned mode, unsigned metric, unsigned value) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr)
        return;
    if (!(mode < GR_MODES)) {
        AssertFail("mode < GR_MODES", __FILE__, __LINE__);
        return;
    }
    if (!(metric < GR_METRICS)) {
        AssertFail("metric < GR_METRICS", __FILE__, __LINE__);
        return;
    }
    // The largest texture sizes cannot be set from this side; the back end can write them through
    // GrDdiDeviceSetModeMetric, which has no such check.
    if (!(metric != GR_METRIC_TEXTURE_MAX_CX)) {
        AssertFail("metric != GR_METRIC_TEXTURE_MAX_CX", __FILE__, __LINE__);
        return;
    }
    if (!(metric != GR_METRIC_TEXTURE_MAX_CY)) {
        AssertFail("metric != GR_METRIC_TEXTURE_MAX_CY", __FILE__, __LINE__);
        return;
    }
    ptr->m_metric[mode][metric] = value;
    // One bit for each metric in a 32-bit word, so there can be no more than 32 metrics.
    ptr->m_metricDefined[mode] |= 1u << metric;
    // A metric of another mode is just stored. Switching to that mode later raises all bits, so
    // the value is applied then.
    if (mode == ptr->m_mode)
        ptr->m_pendingState |= s_metricState[metric];
}

unsigned GrDeviceGetModeMetric(HGrDevice device, unsigned mode, unsigned metric) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr)
        return 0;
    if (!(mode < GR_MODES)) {
        AssertFail("mode < GR_MODES", __FILE__, __LINE__);
        return 0;
    }
    if (!(metric < GR_METRICS)) {
        AssertFail("metric < GR_METRICS", __FILE__, __LINE__);
        return 0;
    }
    SendPendingStateForQuery(ptr, false);
    // An undefined metric reads as 0, the same as one set to 0; GrDdiDeviceGetModeMetric tells the
    // two apart.
    return (ptr->m_metricDefined[mode] & (1u << metric)) ? ptr->m_metric[mode][metric] : 0;
}

unsigned GrDeviceGetMetric(HGrDevice device, unsigned metric) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr)
        return 0;
    if (!(metric < GR_METRICS)) {
        AssertFail("metric < GR_METRICS", __FILE__, __LINE__);
        return 0;
    }
    SendPendingStateForQuery(ptr, false);
    unsigned mode = ptr->m_mode;
    // Without a mode there is no row to read, so the answer is 0 with no assertion.
    if (mode >= GR_MODES || !(ptr->m_metricDefined[mode] & (1u << metric)))
        return 0;
    return ptr->m_metric[mode][metric];
}

bool GrDeviceValidate(HGrDevice device) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr || !CheckNotInSubFrame(ptr))
        return false;
    // With nothing pending, this succeeds without contacting the back end. After a failure the
    // bits remain, so the call can simply be repeated.
    if (!ptr->m_pendingState)
        return true;
    return SendPendingState(ptr);
}

int GrDeviceApplySettings(HGrDevice device) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr)
        return DDI_ERR_NO_DEVICE;
    // Queued records go out first, so they run before the settings change.
    IGrDeviceFlushQueues(ptr);
    GrDdiCmdApplySettings cmd;
    cmd.hdr.size = GrDdiRecordBytes(sizeof(cmd));
    cmd.hdr.type = DDI_CMD_APPLY_SETTINGS;
    // Executed directly rather than queued, because the caller wants the back end's own result
    // code and a flush returns only a bool.
    int result = IGrDeviceExecute(ptr->m_interfaceId, ptr->m_id, cmd.hdr.size, &cmd);
    // Counted whether or not the call succeeded.
    ++ptr->m_resetCount;
    return result;
}

unsigned GrDeviceGetResetCount(HGrDevice device) {
    GrDevice* ptr = IGrDeviceResolve(device);
    return ptr ? ptr->m_resetCount : 0;
}

bool GrDeviceDisableCaps(HGrDevice device, unsigned mask) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr)
        return false;
    GrDdiCmdDisableCaps* cmd = AllocRecord<GrDdiCmdDisableCaps>(ptr, GR_QUEUE_RENDER, DDI_CMD_DISABLE_CAPS);
    if (cmd)
        cmd->disabledDevCaps = mask;
    return IGrDeviceFlushQueues(ptr);
}

bool GrDeviceGetAdapterInfo(int interfaceId, unsigned adapter, unsigned descriptionChars, wchar_t* description,
                            unsigned* flags, unsigned* videoMemory) {
    // The outputs are preset so that a failed query leaves an empty string and zeros.
    if (description && descriptionChars)
        description[0] = 0;
    if (flags)
        *flags = 0;
    if (videoMemory)
        *videoMemory = 0;
    if (interfaceId == GR_INTERFACE_DEFAULT)
        interfaceId = GrDeviceGetDefaultInterface();
    GrDdiCmdAdapterInfo cmd = {};
    cmd.hdr.size = GrDdiRecordBytes(sizeof(cmd));
    cmd.hdr.type = DDI_CMD_ADAPTER_INFO;
    cmd.adapter = adapter;
    // Pointer and length are made to agree: a null description with 64 characters, or a buffer
    // with 0 characters, both reach the back end as null and 0.
    cmd.descriptionChars = description ? descriptionChars : 0;
    cmd.description = descriptionChars ? description : nullptr;
    cmd.flags = flags;
    cmd.videoMemory = videoMemory;
    return IGrDeviceExecute(interfaceId, 0, cmd.hdr.size, &cmd) == DDI_OK;
}

bool GrDeviceGetDisplayMode(int interfaceId, unsigned adapter, unsigned modeIndex, unsigned* width,
                            unsigned* height, unsigned* colorBits, unsigned* refreshRate) {
    if (!width) {
        AssertFail("width", __FILE__, __LINE__);
        return false;
    }
    if (!height) {
        AssertFail("height", __FILE__, __LINE__);
        return false;
    }
    if (!refreshRate) {
        AssertFail("refreshRate", __FILE__, __LINE__);
        return false;
    }
    if (!colorBits) {
        AssertFail("colorBits", __FILE__, __LINE__);
        return false;
    }
    *width = *height = *colorBits = *refreshRate = 0;
    // The four outputs are already zero here, so a failed query leaves no old sizes behind.
    if (interfaceId == GR_INTERFACE_DEFAULT)
        interfaceId = GrDeviceGetDefaultInterface();
    GrDdiCmdDisplayMode cmd = {};
    cmd.hdr.size = GrDdiRecordBytes(sizeof(cmd));
    cmd.hdr.type = DDI_CMD_DISPLAY_MODE;
    cmd.adapter = adapter;
    cmd.modeIndex = modeIndex;
    cmd.width = width;
    cmd.height = height;
    cmd.colorBits = colorBits;
    cmd.refreshRate = refreshRate;
    return IGrDeviceExecute(interfaceId, 0, cmd.hdr.size, &cmd) == DDI_OK;
}

// ---------------------------------------------------------------------------
// Frames

bool GrDeviceEndFrame(HGrDevice device) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr)
        return false;
    IGrTransformCheckFrameEnd();
    // Opens a sub-frame even when nothing was drawn, so pending state is applied and the end-frame
    // record has a frame to close.
    IGrDeviceBeginSubFrame(ptr);

    if (ptr->m_frameTimeGraph) {
        uint64_t now = TimeGetFileTime();
        // File times count units of 100 ns: a difference of 166667 is 16.67 ms. Going through a
        // signed type makes a clock set back give a small negative time and not a huge one.
        float elapsedMs = (float)(int64_t)(now - ptr->m_lastFrameTime) / 10000.0f;
        float seconds = elapsedMs / 1000.0f;
        float smoothed;
        // Up to a quarter second the time is smoothed. With average and remainder at 0, a 16 ms
        // frame moves the average to 2 ms, reports 2 ms and keeps 14 ms; the next one gives an
        // average of 3.75 ms, reports 3.75 + 14 / 8 = 5.5 ms and keeps 24.5 ms.
        if (seconds < 0.25f) {
            s_frameAverage = s_frameAverage + (seconds - s_frameAverage) * 0.125f;
            smoothed = s_frameAverage + s_frameRemainder * 0.125f;
            s_frameRemainder = s_frameRemainder + (seconds - smoothed);
        } else {
            // A long stall is reported at once together with all time still owed, and the average
            // is left alone so that one stall does not distort the frames after it.
            smoothed = seconds + s_frameRemainder;
            s_frameRemainder = 0.0f;
        }
        ptr->m_lastFrameTime = now;
        float values[2] = {elapsedMs, smoothed * 1000.0f};
        GrPerfGraphSetValuesInternal(ptr->m_frameTimeGraph, values);
    }

    // A change reported by GrDdiDeviceMarkChanged since the last frame end tells the back end to
    // skip presenting this frame.
    GrDdiCmdEndFrame* cmd = AllocRecord<GrDdiCmdEndFrame>(ptr, GR_QUEUE_RENDER, DDI_CMD_END_FRAME);
    if (cmd)
        cmd->skipPresent = ptr->m_deviceChanged;
    // Cleared before the flush, so that a change reported while this frame is being sent counts
    // for the next one.
    ptr->m_deviceChanged = 0;

    bool ok = EndSubFrame(ptr);
    // State set from here on is marked pending again and applied when the next frame opens.
    ptr->m_inFrame = 0;

    // The upkeep of fonts, lights, textures and material files waits until the frame's records
    // have been sent.
    GrFontEndFrame();
    GrLightsEndFrame();
    GrPerfEndFrame();
    IGrTextureResetModifyCount();
    IGrMaterialFileLoadPending();
    IGrTextureProcessFrame();
    IGrTextureCubeProcessFrame();
    FontRampPurge(0);
    return ok;
}

bool GrDeviceFlush(HGrDevice device) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr)
        return false;
    // Applies pending state if no sub-frame was open. The frame itself stays open afterwards and
    // ends only in GrDeviceEndFrame.
    IGrDeviceBeginSubFrame(ptr);
    return EndSubFrame(ptr);
}

// ---------------------------------------------------------------------------
// State commands

void GrDeviceClear(HGrDevice device, unsigned flags, const unsigned* color) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr)
        return;
    // Comes before the record is allocated, because opening a sub-frame may flush, and the clear
    // would then go out too early and its pointer be stale.
    IGrDeviceBeginSubFrame(ptr);
    GrDdiCmdClear* cmd = AllocRecord<GrDdiCmdClear>(ptr, GR_QUEUE_RENDER, DDI_CMD_CLEAR);
    if (!cmd)
        return;
    unsigned clearColor = color ? *color : 0;
    // Works on local copies, so the caller's colour is not changed. In debug modes 2 and 3, flags
    // 2 with a null colour become flags 3 and colour 0x00000080.
    GrDebugAdjustClear(ptr->m_debugObject, &flags, &clearColor);
    cmd->flags = flags;
    cmd->color = clearColor;
}

void GrDeviceSetClipPlanes(HGrDevice device, unsigned count, const float (*planes)[4]) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr)
        return;
    // Zero planes with a null pointer is a valid call and queues a record with count 0.
    if (count && !planes) {
        AssertFail("planes", __FILE__, __LINE__);
        return;
    }
    // Keeps header plus planes within 0x7FFFFFFF bytes. Without it, 0x10000000 planes of 16 bytes
    // would wrap to 0 in 32 bits, and the copy below would run past the record.
    if (count > (0x7FFFFFFFu - sizeof(GrDdiCmdClipPlanes)) / 16) {
        AssertFail("count", __FILE__, __LINE__);
        return;
    }
    GrDdiCmdClipPlanes* cmd =
        AllocRecord<GrDdiCmdClipPlanes>(ptr, GR_QUEUE_RENDER, DDI_CMD_CLIP_PLANES, count * 16);
    if (!cmd)
        return;
    cmd->inFrame = InFrameWord(ptr, GR_STATE_CLIP_PLANES);
    cmd->count = count;
    // The planes are copied behind the record, so the caller's array may go away as soon as this
    // returns.
    if (count)
        MemCopy(cmd->Planes(), planes, (size_t)count * 16);
}

void GrDeviceSetFog(HGrDevice device, const unsigned* color, float fogStart, float fogEnd) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr)
        return;
    uint32_t argb = color ? *color : 0;
    QueueFog(ptr, argb, fogStart, fogEnd);
    // The top of the stack mirrors what was queued last, so that GrDevicePopFog can restore it
    // later.
    GrFogEntry& top = ptr->m_fogStack.Top();
    top.color = argb;
    top.fogStart = fogStart;
    top.fogEnd = fogEnd;
}

void GrDeviceSetHaze(HGrDevice device, float hazeNear, float hazeFar) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr)
        return;
    QueueHaze(ptr, hazeNear, hazeFar);
    // Only the haze half of the entry changes; the fog values set earlier stay.
    GrFogEntry& top = ptr->m_fogStack.Top();
    top.hazeNear = hazeNear;
    top.hazeFar = hazeFar;
}

void GrDevicePushFog(HGrDevice device) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr)
        return;
    // Pushes a copy of the current entry. Nothing is queued, as the fog in force stays the same
    // until the next set or pop.
    ptr->m_fogStack.Add(ptr->m_fogStack.Top());
}

void GrDevicePopFog(HGrDevice device) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr)
        return;
    // The bottom entry has to stay, so a pop needs at least two.
    if (!(ptr->m_fogStack.Count() > 1)) {
        AssertFail("m_count", __FILE__, __LINE__);
        return;
    }
    ptr->m_fogStack.Pop();
    GrFogEntry top = ptr->m_fogStack.Top();
    // Fog and haze are both sent again, since either may have been changed after the push.
    QueueFog(ptr, top.color, top.fogStart, top.fogEnd);
    QueueHaze(ptr, top.hazeNear, top.hazeFar);
}

void GrDeviceSetViewport(HGrDevice device, const GrViewport& viewport) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr)
        return;
    // Both corners lie between 0 and 1 and are in order; equal edges are accepted.
    ASSERT(viewport.x0 >= 0);
    ASSERT(viewport.y0 >= 0);
    ASSERT(viewport.x1 >= viewport.x0);
    ASSERT(viewport.y1 >= viewport.y0);
    ASSERT(viewport.x1 <= 1);
    ASSERT(viewport.y1 <= 1);
    GrDdiCmdViewport* cmd = AllocRecord<GrDdiCmdViewport>(ptr, GR_QUEUE_RENDER, DDI_CMD_VIEWPORT);
    if (!cmd)
        return;
    cmd->x0 = viewport.x0;
    cmd->y0 = viewport.y0;
    cmd->x1 = viewport.x1;
    cmd->y1 = viewport.y1;
    cmd->inFrame = InFrameWord(ptr, GR_STATE_VIEWPORT);
}

void GrDeviceSetConstant(HGrDevice device, unsigned index, const float vector[4]) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr)
        return;
    if (!vector) {
        AssertFail("vector", __FILE__, __LINE__);
        return;
    }
    // No record is queued. The back end reads this array through GrDdiDeviceGetConstants, so a new
    // value counts from its next read and does not keep its place among queued draws.
    GrVector4* slot = ptr->m_constants.GrowToIndex(index);
    if (!slot)
        return;
    slot->x = vector[0];
    slot->y = vector[1];
    slot->z = vector[2];
    slot->w = vector[3];
}

void GrDeviceSetTitle(HGrDevice device, const wchar_t* title) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr)
        return;
    if (!title) {
        AssertFail("title", __FILE__, __LINE__);
        return;
    }
    // A UTF-16 unit takes at most three bytes in any narrow code page.
    unsigned bytes = StrLen(title) * 3 + 1;
    // The new string is built before the old one is freed, so a failed allocation keeps the old
    // title. A title of 5 units gets 5 * 3 + 1 = 16 bytes.
    char* ansi = static_cast<char*>(ALLOC(bytes, 0));
    if (!ansi)
        return;
    StrWideToAnsi(ansi, title, bytes);
    MemFree(ptr->m_title);
    ptr->m_title = ansi;
    // The title itself is not sent; the back end fetches it with GrDdiDeviceGetTitle.
    ptr->m_pendingState |= GR_STATE_TITLE;
}

void GrDeviceSetCursor(HGrDevice device, HGrTexture texture, const int hotSpot[2]) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr)
        return;
    CIGrTexture* texturePtr;
    // Asks for the texture to be finished before its id is queued. The reference in
    // m_cursorTexture keeps it alive for as long as it is the cursor.
    if (!HoldTextureForRender(ptr, texture, &ptr->m_cursorTexture, &texturePtr, true))
        return;
    GrDdiCmdCursor* cmd = AllocRecord<GrDdiCmdCursor>(ptr, GR_QUEUE_RENDER, DDI_CMD_CURSOR);
    if (!cmd)
        return;
    // A null texture is sent as the invalid id. The record is not flushed here and leaves with the
    // next flush.
    cmd->textureId = texturePtr ? IGrTextureGetId(texturePtr) : DDI_INVALID_ID;
    cmd->hotSpotX = hotSpot ? hotSpot[0] : 0;
    cmd->hotSpotY = hotSpot ? hotSpot[1] : 0;
}

void GrDeviceSetRenderTarget(HGrDevice device, HGrTexture texture, bool useDepthBuffer) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr)
        return;
    // With neither a texture nor the depth buffer there would be nothing to render to.
    if (!(texture || useDepthBuffer)) {
        AssertFail("texture || useDepthBuffer", __FILE__, __LINE__);
        return;
    }
    CIGrTexture* texturePtr;
    // Refuses a texture while a sub-frame is open, so one target cannot directly follow another
    // until that sub-frame has been closed.
    if (!HoldTextureForRender(ptr, texture, &ptr->m_renderTarget, &texturePtr, false))
        return;
    GrDdiCmdRenderTarget* cmd = AllocRecord<GrDdiCmdRenderTarget>(ptr, GR_QUEUE_RENDER, DDI_CMD_RENDER_TARGET);
    if (cmd) {
        cmd->textureId = texturePtr ? IGrTextureGetId(texturePtr) : DDI_INVALID_ID;
        cmd->useDepthBuffer = useDepthBuffer ? 1 : 0;
    }
    // With a texture, the sub-frame stays open for the drawing into it. Without one, it is closed
    // at once, so the target record and all drawing queued before it go out here.
    IGrDeviceBeginSubFrame(ptr);
    if (!texturePtr)
        EndSubFrame(ptr);
}

void GrDeviceSetDebugMode(HGrDevice device, unsigned debugMode) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr)
        return;
    if (!(debugMode < GR_DEBUGS)) {
        AssertFail("debugMode < GR_DEBUGS", __FILE__, __LINE__);
        return;
    }
    // The old set goes first. Setting the same mode again rebuilds its materials, and modes
    // without an object leave a null that the GrDebug functions accept.
    if (ptr->m_debugObject)
        ptr->m_debugObject->Release();
    ptr->m_debugObject = GrDebugCreate(debugMode);
    ptr->m_debugMode = debugMode;
}

unsigned GrDeviceGetDebugMode(HGrDevice device) {
    GrDevice* ptr = IGrDeviceResolve(device);
    return ptr ? ptr->m_debugMode : 0;
}

// ---------------------------------------------------------------------------
// Synchronous queries and operations

HWND GrDeviceGetWindow(HGrDevice device) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr || !CheckNotInSubFrame(ptr))
        return nullptr;
    // Applied even within a frame, so that the window reported is the one the pending settings
    // lead to.
    SendPendingStateForQuery(ptr, true);
    HWND window = nullptr;
    GrDdiCmdGetWindow* cmd = AllocRecord<GrDdiCmdGetWindow>(ptr, GR_QUEUE_RENDER, DDI_CMD_GET_WINDOW);
    // The record points at a local variable, so it has to be executed by the flush below before
    // this function returns.
    if (cmd)
        cmd->window = &window;
    IGrDeviceFlushQueues(ptr);
    return window;
}

bool GrDeviceCopyToTexture(HGrDevice device, HGrTexture texture) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr || !CheckNotInSubFrame(ptr))
        return false;
    CIGrTexture* texturePtr = IGrTextureFromHandle(texture);
    if (!texturePtr)
        return false;
    // Flushed right away, so that the copy takes the back buffer as it is now and not after later
    // drawing.
    GrDdiCmdCopyBackBuffer* cmd =
        AllocRecord<GrDdiCmdCopyBackBuffer>(ptr, GR_QUEUE_RENDER, DDI_CMD_COPY_BACK_BUFFER);
    if (cmd)
        cmd->textureId = IGrTextureGetId(texturePtr);
    return IGrDeviceFlushQueues(ptr);
}

bool GrDeviceImeCommand(HGrDevice device, unsigned command, unsigned a, unsigned b) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr || !CheckNotInSubFrame(ptr))
        return false;
    GrDdiCmdIme* cmd = AllocRecord<GrDdiCmdIme>(ptr, GR_QUEUE_RENDER, DDI_CMD_IME);
    if (cmd) {
        cmd->command = command;
        cmd->a = a;
        cmd->b = b;
    }
    return IGrDeviceFlushQueues(ptr);
}

bool GrDeviceValidateMaterial(HGrDevice device, HGrMaterial material) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr)
        return false;
    GrMaterial* materialPtr = IGrMaterialResolve(material);
    if (!materialPtr)
        return false;
    // A model whose file arrives while the frame is being drawn (a piece
    // linked to a figure in the interface's drawing) makes its materials
    // there: what is queued goes out first, as on a flush, and the next
    // drawing command opens a new sub-frame.
    if (ptr->InSubFrame())
        EndSubFrame(ptr);
    // A material without passes (one whose file or parameters do not fit)
    // has nothing for the back end to check.
    if (!IGrMaterialIsValid(materialPtr))
        return false;
    GrDdiCmdValidateMaterial* cmd =
        AllocRecord<GrDdiCmdValidateMaterial>(ptr, GR_QUEUE_RENDER, DDI_CMD_VALIDATE_MATERIAL);
    // The field is called materialId, but what it takes is the material's shader id.
    if (cmd)
        cmd->materialId = IGrMaterialGetShaderId(materialPtr);
    return IGrDeviceFlushQueues(ptr);
}

bool GrDevicePreloadTextures(HGrDevice device, unsigned count, const HGrTexture* textures) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr)
        return false;
    TArray<unsigned> ids;
    unsigned* slot = ids.Grow(count);
    // Growing by zero may give null, so null is a failure only when there is something to store.
    if (count && !slot)
        return false;
    for (unsigned i = 0; i < count; ++i) {
        CIGrTexture* texturePtr = IGrTextureFromHandle(textures[i]);
        // One bad handle ends the call before any texture has been marked.
        if (!texturePtr)
            return false;
        slot[i] = IGrTextureGetId(texturePtr);
    }
    // Marking the ids is enough to have them sent without a draw: the flush calls GrIdSendUsed
    // first and clears the marks at its end.
    GrIdMarkUsed(ptr->m_id, count, ids.Ptr(), 0xFFFFFFFFu, 0);
    return IGrDeviceFlushQueues(ptr);
}

bool GrDeviceReadPixels(HGrDevice device, unsigned format, const Coord2u& size, void* bits) {
    GrDevice* ptr = IGrDeviceResolve(device);
    if (!ptr)
        return false;
    if (!bits) {
        AssertFail("bits", __FILE__, __LINE__);
        return false;
    }
    if (!(format < GR_FORMATS)) {
        AssertFail("format < GR_FORMATS", __FILE__, __LINE__);
        return false;
    }
    unsigned flags = ImgFmtClassify(format);
    // ReadPixelsConvert works out the row size from bits per pixel, which does not fit formats
    // stored in blocks.
    if (flags & IMG_FMT_COMPRESSED) {
        AssertFail("!(flags & IMG_FMT_COMPRESSED)", __FILE__, __LINE__);
        return false;
    }
    // An open sub-frame is closed rather than refused, so the read-back sees what has been drawn
    // so far.
    if (ptr->m_inSubFrame)
        EndSubFrame(ptr);
    GrDdiCmdReadBack* cmd = AllocRecord<GrDdiCmdReadBack>(ptr, GR_QUEUE_RENDER, DDI_CMD_READ_BACK);
    if (cmd) {
        // The back end calls the procedure during the flush below, while the caller's buffer is
        // certain to exist. The buffer needs height rows of width * bits per pixel / 8 bytes.
        cmd->proc = &ReadPixelsConvert;
        cmd->format = format;
        cmd->width = size.x;
        cmd->height = size.y;
        cmd->bits = bits;
    }
    return IGrDeviceFlushQueues(ptr);
}

// ---------------------------------------------------------------------------
// Back-end callbacks

void GrDdiDeviceGetConstants(unsigned deviceId, unsigned* count, const GrVector4** vectors) {
    GrDevice* ptr = IGrDeviceFromId(deviceId);
    if (count)
        *count = ptr ? ptr->m_constants.Count() : 0;
    // Points into the device's own array and not at a copy, so it should not be kept across a
    // later GrDeviceSetConstant, which may grow the array.
    if (vectors)
        *vectors = ptr ? ptr->m_constants.Ptr() : nullptr;
}

unsigned GrDdiDeviceGetModeMetric(unsigned deviceId, unsigned metric, unsigned* out) {
    GrDevice* ptr = IGrDeviceFromId(deviceId);
    if (!ptr)
        return 0;
    unsigned mode = ptr->m_mode;
    if (!(mode < GR_MODES)) {
        AssertFail("mode < GR_MODES", __FILE__, __LINE__);
        return 0;
    }
    if (!(metric < GR_METRICS)) {
        AssertFail("metric < GR_METRICS", __FILE__, __LINE__);
        return 0;
    }
    // Returns 0 and leaves the output alone for an undefined metric, so a metric set to 0 can be
    // told from one never set.
    if (!(ptr->m_metricDefined[mode] & (1u << metric)))
        return 0;
    if (out)
        *out = ptr->m_metric[mode][metric];
    return 1;
}

unsigned GrDdiDeviceGetMode(unsigned deviceId, unsigned* out) {
    GrDevice* ptr = IGrDeviceFromId(deviceId);
    // Having no mode yet is an ordinary answer here and raises no assertion, unlike in
    // GrDdiDeviceGetModeMetric.
    if (!ptr || ptr->m_mode >= GR_MODES)
        return 0;
    if (out)
        *out = ptr->m_mode;
    return 1;
}

HWND GrDdiDeviceGetParentWindow(unsigned deviceId) {
    GrDevice* ptr = IGrDeviceFromId(deviceId);
    return ptr ? ptr->m_parentWindow : nullptr;
}

const char* GrDdiDeviceGetTitle(unsigned deviceId) {
    GrDevice* ptr = IGrDeviceFromId(deviceId);
    // Never null. The string belongs to the device and is freed by the next GrDeviceSetTitle.
    return ptr && ptr->m_title ? ptr->m_title : "Untitled";
}

void GrDdiDeviceSetModeMetric(unsigned deviceId, unsigned mode, unsigned metric, unsigned value, unsigned raise) {
    GrDevice* ptr = IGrDeviceFromId(deviceId);
    if (!ptr)
        return;
    if (!(mode < GR_MODES)) {
        AssertFail("mode < GR_MODES", __FILE__, __LINE__);
        return;
    }
    if (!(metric < GR_METRICS)) {
        AssertFail("metric < GR_METRICS", __FILE__, __LINE__);
        return;
    }
    ptr->m_metric[mode][metric] = value;
    ptr->m_metricDefined[mode] |= 1u << metric;
    // The back end chooses: with raise 0 it records a value it has already applied, such as a
    // width corrected to 1024, and queries simply see 1024; otherwise the state is marked to be
    // applied again.
    if (raise && mode == ptr->m_mode)
        ptr->m_pendingState |= s_metricState[metric];
}

void GrDdiDeviceSetMode(unsigned deviceId, unsigned mode, unsigned markAll) {
    GrDevice* ptr = IGrDeviceFromId(deviceId);
    if (!ptr)
        return;
    if (!(mode < GR_MODES)) {
        AssertFail("mode < GR_MODES", __FILE__, __LINE__);
        return;
    }
    if (ptr->m_mode != mode) {
        ptr->m_mode = mode;
        // Without markAll the back end only reports a mode it has switched to itself, and nothing
        // is sent back to it.
        if (markAll)
            ptr->m_pendingState = GR_STATE_ALL;
    }
}

void GrDdiDeviceMarkChanged(unsigned deviceId) {
    GrDevice* ptr = IGrDeviceFromId(deviceId);
    if (!ptr)
        return;
    // The count lets callers of GrDeviceGetResetCount notice the change, while the flag makes the
    // next end-frame record skip its present.
    ++ptr->m_resetCount;
    ptr->m_deviceChanged = 1;
}
