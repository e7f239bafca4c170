// Direct3D 9 back end: the entry, the device contexts and the dispatch of
// command records by type.
#include "engine/gr/dx9/dx9ddi.h"

#include <new>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/osinput.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/dx9/dx9perf.h"
#include "engine/gr/dx9/dx9shader.h"
#include "engine/gr/dx9/dx9tex.h"

namespace {

// The thread that drives the back end; 0 while unclaimed.
unsigned s_threadId;
// Device contexts by device id; null where a device id has none.
TArray<Dx9Context*> s_contexts(16);
// Copy of the core's table of entry points, refreshed by every create-device
// record.  Kept, never called through: the back end calls the core directly.
GrDdiCallbacks s_callbacks;

// Drops empty entries from the end of the context array and releases the
// thread claim when no context remains.
void TrimContexts() {
    unsigned count = s_contexts.Count();
    while (count && !s_contexts[count - 1])
        --count;
    s_contexts.Truncate(count);
    if (!count)
        s_threadId = 0;
}

}  // namespace

void Dx9ContextCreate(Dx9Context* context) {
    void* planes = ALLOC(sizeof(TArray<Dx9Plane>), 0);
    context->clipPlanes = new (planes) TArray<Dx9Plane>(16);
    Dx9DrawResetConstants(context);
}

void Dx9ContextDestroy(Dx9Context* context) {
    Dx9ShaderDestroyAll(context);
    Dx9BufferRelease(context);
    if (context->clipPlanes) {
        context->clipPlanes->~TArray<Dx9Plane>();
        FREE(context->clipPlanes);
        context->clipPlanes = nullptr;
    }
}

Dx9Context* Dx9ContextGet(unsigned deviceId) {
    return deviceId < s_contexts.Count() ? s_contexts[deviceId] : nullptr;
}

unsigned Dx9DdiGetThreadId() { return s_threadId; }

int DdiUnavailable(unsigned, unsigned, const void*) { return DDI_ERR_UNAVAILABLE; }

int Dx9DdiDispatch(unsigned deviceId, Dx9Context* context, const GrDdiCommand* record, unsigned* advance) {
    *advance = record->size;
    switch (record->type) {
        case DDI_CMD_DESTROY_WINDOW:
        case DDI_CMD_CURSOR:
        case DDI_CMD_GET_WINDOW:
        case DDI_CMD_IME:
            return Dx9WindowCommand(context, record);

        case DDI_CMD_CLEAR:
        case DDI_CMD_CLIP_PLANES:
        case DDI_CMD_COPY_BACK_BUFFER:
        case DDI_CMD_DISABLE_CAPS:
        case DDI_CMD_GET_DESCRIPTION:
        case DDI_CMD_FOG:
        case DDI_CMD_HAZE:
        case DDI_CMD_APPLY_SETTINGS:
        case DDI_CMD_END_FRAME:
        case DDI_CMD_READ_BACK:
        case DDI_CMD_APPLY_STATE:
        case DDI_CMD_RENDER_TARGET:
        case DDI_CMD_VIEWPORT:
            return Dx9DeviceCommand(context, record);

        case DDI_CMD_PERF_DISPLAY:
            return Dx9PerfDisplayCommand(context, reinterpret_cast<const GrDdiCmdPerfDisplay*>(record));

        case DDI_CMD_DESTROY_DEVICE: {
            int result = DDI_ERR_NO_DEVICE;
            if (context) {
                result = Dx9DestroyDevice(context);
                Dx9ContextDestroy(context);
                FREE(context);
                s_contexts[deviceId] = nullptr;
            }
            TrimContexts();
            return result;
        }

        case DDI_CMD_CREATE_DEVICE: {
            const GrDdiCmdCreateDevice* cmd = reinterpret_cast<const GrDdiCmdCreateDevice*>(record);
            if (cmd->callbacks)
                memcpy(&s_callbacks, cmd->callbacks, sizeof(s_callbacks));
            if (context) {
                // A second create for a live id would lose the first
                // context's window and device.
                ASSERT_MSG(false, "!context");
                return DDI_ERR_FAILED;
            }
            context = static_cast<Dx9Context*>(ALLOC(sizeof(Dx9Context), MEM_FLAG_ZERO));
            Dx9ContextCreate(context);
            s_contexts[deviceId] = context;
            context->deviceId = deviceId;
            return Dx9CreateContextDevice(context, cmd);
        }

        case DDI_CMD_DRAW_BATCH: {
            const GrDdiCmdDrawBatch* cmd = reinterpret_cast<const GrDdiCmdDrawBatch*>(record);
            *advance = cmd->batchBytes;
            // Like the other drawing records, an id without a context
            // answers 4.
            if (!context)
                return DDI_ERR_NO_DEVICE;
            return Dx9DrawBatch(context, cmd);
        }

        case DDI_CMD_DRAW_MATERIAL:
        case DDI_CMD_DRAW_GEOMETRY:
        case DDI_CMD_DRAW_GEOSET:
            AssertFail("Encountered draw command outside of draw batch", __FILE__, __LINE__);
            return DDI_OK;

        case DDI_CMD_ADAPTER_INFO: {
            int result = Dx9AdapterInfo(reinterpret_cast<const GrDdiCmdAdapterInfo*>(record));
            TrimContexts();
            return result;
        }

        case DDI_CMD_DISPLAY_MODE:
            return Dx9DisplayMode(reinterpret_cast<const GrDdiCmdDisplayMode*>(record));

        case DDI_CMD_RELEASE_ID: {
            const GrDdiCmdReleaseId* cmd = reinterpret_cast<const GrDdiCmdReleaseId*>(record);
            switch (cmd->type) {
                case DDI_TYPE_GEOSET:
                    if (context) {
                        Dx9BufferReleaseGeosetIndices(context, cmd->id);
                        Dx9BufferReleaseGeosetVertices(context, cmd->id);
                    }
                    break;
                case DDI_TYPE_PERF_GRAPH:
                    Dx9PerfGraphRelease(context, cmd->id);
                    break;
                case DDI_TYPE_MATERIAL:
                    if (context)
                        Dx9ShaderRelease(context, cmd->id);
                    break;
                case DDI_TYPE_TEXTURE:
                    if (context)
                        Dx9TextureRelease(context, cmd->id);
                    break;
                default:
                    AssertFail("No valid case for switch variable 'cmd.type'", __FILE__, __LINE__);
                    break;
            }
            return DDI_OK;
        }

        case DDI_CMD_LIGHT: {
            if (!context)
                return DDI_OK;
            Dx9DrawSetLight(context, reinterpret_cast<const GrDdiCmdLight*>(record));
            return DDI_OK;
        }

        case DDI_CMD_PERF_GRAPH:
            return Dx9PerfGraphValues(context, reinterpret_cast<const GrDdiCmdPerfGraph*>(record));

        case DDI_CMD_VALIDATE_MATERIAL:
            if (!context || !context->device)
                return DDI_ERR_NO_DEVICE;
            if (context->devLost)
                return DDI_ERR_DEVICE_LOST;
            return Dx9ShaderValidate(context, reinterpret_cast<const GrDdiCmdValidateMaterial*>(record));

        case DDI_CMD_USED_IDS:
            // A lost device makes nothing until it is reset.
            if (!context || !context->device || context->devLost)
                return DDI_OK;
            return Dx9TextureMarkUsed(context, reinterpret_cast<const GrDdiCmdUsedIds*>(record));

        case DDI_CMD_TEXTURE_UPDATE: {
            const GrDdiCmdTextureUpdate* cmd = reinterpret_cast<const GrDdiCmdTextureUpdate*>(record);
            if (!context)
                return DDI_OK;
            // While lost the copy goes: its next use makes it from the
            // core's current bits.
            if (context->devLost)
                Dx9TextureRelease(context, cmd->textureId);
            else
                Dx9TextureUpdate(context, cmd);
            return DDI_OK;
        }

        default:
            return DDI_ERR_FAILED;
    }
}

int Dx9DdiExecute(unsigned deviceId, unsigned byteCount, const void* buffer) {
    unsigned threadId = GetCurrentThreadId();
    if (!s_threadId)
        s_threadId = threadId;
    else
        ASSERT(s_threadId == threadId);

    if (deviceId >= s_contexts.Count())
        s_contexts.GrowZero(deviceId + 1 - s_contexts.Count());
    Dx9Context* context = s_contexts[deviceId];

    unsigned precision = MathSetFpuPrecision(0);

    int result = DDI_OK;
    const uint8_t* at = static_cast<const uint8_t*>(buffer);
    unsigned remaining = byteCount;
    while (remaining >= sizeof(GrDdiCommand)) {
        const GrDdiCommand* record = reinterpret_cast<const GrDdiCommand*>(at);
        if (record->size < sizeof(GrDdiCommand) || record->size > remaining) {
            // A record that does not fit what is left cannot be read safely.
            AssertFail("cmd.size >= sizeof(GrDdiCommand) && cmd.size <= bytes", __FILE__, __LINE__);
            result = DDI_ERR_FAILED;
            break;
        }
        if (record->type == DDI_CMD_DRAW_BATCH &&
            (record->size < sizeof(GrDdiCmdDrawBatch) ||
             reinterpret_cast<const GrDdiCmdDrawBatch*>(record)->batchBytes > remaining)) {
            // Sub-records past the buffer cannot be read: the batch is not
            // drawn and the walk ends, as it always ends after a batch that
            // reaches the end.
            LogMsgOnceA(2, __FILE__, __LINE__, "Draw batch of %u bytes with %u left; not drawn.\n",
                        record->size < sizeof(GrDdiCmdDrawBatch)
                            ? record->size
                            : reinterpret_cast<const GrDdiCmdDrawBatch*>(record)->batchBytes,
                        remaining);
            break;
        }
        unsigned advance = 0;
        int recordResult = Dx9DdiDispatch(deviceId, context, record, &advance);
        if (recordResult == DDI_ERR_DEVICE_LOST || recordResult == DDI_ERR_DRIVER)
            recordResult = DDI_OK;
        result = recordResult;
        // A create or destroy record changes the context of this id.
        context = Dx9ContextGet(deviceId);
        if (!advance || advance >= remaining)
            break;
        at += advance;
        remaining -= advance;
    }

    MathSetFpuPrecision(precision);
    return result;
}
