// Direct3D 9 back end: the Direct3D device of a device context, its creation,
// reset and recovery after loss, the application of the core's pending
// state, and the frame-level commands (clear, clip planes, fog, haze,
// viewport, render target, copy and read-back, end of frame with present
// and pacing, gamma, capability withdrawal, destruction).
#include <windows.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exe.h"
#include "base/os/win32/exe/exeguard.h"
#include "base/os/win32/exe/exetime.h"
#include "base/os/win32/osctf.h"
#include "base/os/win32/osinput.h"
#include "base/os/win32/osstr.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9int.h"
#include "engine/gr/dx9/dx9perf.h"
#include "engine/gr/dx9/dx9fvf.h"
#include "engine/gr/dx9/dx9shader.h"
#include "engine/gr/dx9/dx9shadergen.h"
#include "engine/gr/dx9/dx9tex.h"
#include "engine/gr/grint.h"
#include "engine/gr/grperf.h"

namespace {

// Set while the state is being applied or the device destroyed: the window
// messages that style and placement changes produce must not re-enter.
unsigned s_updating;
// Set only after the adapter identifier was read, so a failed read is tried again after the next
// successful CreateDevice. Once set it stays set for the process, and later devices add no second
// section.
bool s_crashSectionAdded;

// In order of preference; Dx9ResetDevice walks the table until a device comes up. Entry 0 is the
// one with stencil, so starting at index 1 is how COMPAT_WINDOWED_NO_STENCIL leaves it out.
const D3DFORMAT DEPTH_FORMATS[2] = {D3DFMT_D24S8, D3DFMT_D16};
// Indexed by the antialias level 0 to 4, which is not a sample count: level 3 gives 4 samples and
// level 4 gives 8. Dx9ResetDevice turns levels from 5 up into 0 before it indexes here.
const D3DMULTISAMPLE_TYPE SAMPLE_TYPES[5] = {D3DMULTISAMPLE_NONE, D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_3_SAMPLES,
                                             D3DMULTISAMPLE_4_SAMPLES, D3DMULTISAMPLE_8_SAMPLES};

// R8G8B8 counts as 32-bit although a pixel takes 3 bytes: the question is whether the format is of
// the true-colour class rather than the 16-bit one. Dithering, the default colour depth and the
// size estimate in EndFrame depend on the answer.
bool Is32Bit(D3DFORMAT format) {
    return format == D3DFMT_R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_X8R8G8B8;
}

// Formats not listed, D16 among them, count as 2 bytes. The result feeds the memory estimate of
// EndFrame and no allocation.
unsigned FormatBytes(D3DFORMAT format) {
    switch (format) {
        case D3DFMT_R8G8B8: return 3;
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8:
        case D3DFMT_D24S8:
        case D3DFMT_D24X8:
        case D3DFMT_D32: return 4;
        default: return 2;
    }
}

// Estimate from the surface description, one sample per pixel: 1024 x 768 in X8R8G8B8 gives
// 3,145,728 bytes. A surface that is not held, or cannot be described, counts as 0, so EndFrame
// can add the results without checks.
unsigned SurfaceBytes(IDirect3DSurface9* surface) {
    if (!surface)
        return 0;
    D3DSURFACE_DESC desc;
    if (FAILED(surface->GetDesc(&desc)))
        return 0;
    return desc.Width * desc.Height * FormatBytes(desc.Format);
}

// Takes the address so that the pointer becomes null with the release. The holders test these
// pointers for null to decide whether to fetch or create the surface again, and a second release
// does nothing.
void ReleaseSurface(IDirect3DSurface9** surface) {
    if (*surface) {
        (*surface)->Release();
        *surface = nullptr;
    }
}

// These values belong to the adapter and do not depend on the window mode, so they are stored
// under each mode and stay valid when the mode changes.
void ReportAllModes(Dx9Context* context, unsigned metric, unsigned value) {
    for (unsigned mode = 0; mode < GR_MODES; ++mode)
        GrDdiDeviceSetModeMetric(context->deviceId, mode, metric, value, 0);
}

// The stencil bit is not among the adapter's own capabilities: it depends on the depth format the
// last creation or reset ended up with. Hence the report is repeated after each successful
// Dx9ResetDevice, once context->stencil is up to date, and it covers the current mode only.
void ReportCaps(Dx9Context* context) {
    unsigned caps = context->adapter.caps | (context->stencil ? (unsigned)DX9_CAP_STENCIL : 0u);
    GrDdiDeviceSetModeMetric(context->deviceId, context->devMode, GR_METRIC_CAPS, caps, 0);
}

void AddCrashSection(Dx9Context* context) {
    if (s_crashSectionAdded)
        return;
    IDirect3D9* d3d = Dx9BindGet();
    D3DADAPTER_IDENTIFIER9 id = {};
    if (!d3d || FAILED(d3d->GetAdapterIdentifier(context->adapter.ordinal, 0, &id)))
        return;
    s_crashSectionAdded = true;
    id.Description[sizeof(id.Description) - 1] = 0;
    // The driver version packs four 16-bit parts into 64 bits, highest first. 0x0009000F000B0001,
    // for example, prints as 9.15.0011.0001.
    uint64_t version = (uint64_t)id.DriverVersion.QuadPart;
    char text[1024];
    // Video memory is rounded to the nearest megabyte by adding half of one first: 268,000,000
    // bytes print as 256 MB, where plain division would give 255. The sum is made in 64 bits so
    // that a value close to 4 GB does not wrap.
    snprintf(text, sizeof(text),
             "VendorId    = 0x%04x\r\nDeviceId    = 0x%04x\r\nVersion     = %u.%u.%04u.%04u\r\n"
             "Description = %s\r\nCompat      = 0x%08x\r\nVidMem      = %u MB\r\n",
             (unsigned)id.VendorId, (unsigned)id.DeviceId, (unsigned)(version >> 48) & 0xFFFF,
             (unsigned)(version >> 32) & 0xFFFF, (unsigned)(version >> 16) & 0xFFFF, (unsigned)version & 0xFFFF,
             id.Description, context->adapter.compatFlags,
             (unsigned)(((uint64_t)context->adapter.videoMemory + 524288) / 1048576));
    CrashTextSection("DirectX Device Info", text);
}

// One CreateDevice call, run under the processor-fault guard: a fault
// inside the driver counts as a failed attempt (the caller tries the next
// one) instead of ending the client.
struct CreateDeviceCall {
    IDirect3D9* d3d;
    Dx9Context* context;
    DWORD behaviour;
    D3DPRESENT_PARAMETERS* params;
    // This and hr are the results. CreateDevice reads them back only when the guard reports that
    // no fault occurred.
    IDirect3DDevice9* device;
    HRESULT hr;
};

// The guard runs a plain function with one pointer argument, so the arguments and results of the
// call travel in a CreateDeviceCall.
void CreateDeviceGuarded(void* arg) {
    CreateDeviceCall* c = static_cast<CreateDeviceCall*>(arg);
    c->hr = c->d3d->CreateDevice(c->context->adapter.ordinal, (D3DDEVTYPE)c->context->adapter.deviceType,
                                 c->context->devWindow, c->behaviour, c->params, &c->device);
}

// One attempt with one vertex-processing behaviour and one depth format. True means
// context->device is set and the adapter's metrics are reported; on false the context is unchanged
// and the caller may try another combination.
bool CreateDevice(Dx9Context* context, DWORD behaviour, D3DPRESENT_PARAMETERS* params) {
    IDirect3D9* d3d = Dx9BindGet();
    if (!d3d)
        return false;
    // Direct3D may write the values it settled on back into the structure. Working on a copy keeps
    // the caller's parameters as they were for the next attempt.
    D3DPRESENT_PARAMETERS attempt = *params;
    // Volatile makes the fields be read from memory after the guarded call, which changes them
    // through a pointer. The result starts as E_FAIL, so a call that did not complete does not
    // look like a success.
    volatile CreateDeviceCall call = {d3d, context, behaviour, &attempt, nullptr, E_FAIL};
    unsigned long code = 0;
    if (!ExeGuardRun(CreateDeviceGuarded, (void*)&call, &code)) {
        // Whatever the driver made is in an unknown state: forgotten.
        LogMsg(LOG_SEVERITY_WARNING, "CreateDevice (behaviour 0x%x): exception 0x%08lx caught in the driver",
               (unsigned)behaviour, code);
        return false;
    }
    IDirect3DDevice9* device = call.device;
    const HRESULT hr = call.hr;
    // A success code without a device counts as a failure too, since everything below relies on a
    // usable pointer.
    if (FAILED(hr) || !device) {
        LogMsgOnceA(1, __FILE__, __LINE__, "CreateDevice (behaviour 0x%x, depth %u) failed: 0x%08x\n",
                    (unsigned)behaviour, (unsigned)params->AutoDepthStencilFormat, (unsigned)hr);
        return false;
    }
    context->device = device;
    ReportAllModes(context, GR_METRIC_VIDEO_MEMORY, context->adapter.videoMemory);
    ReportAllModes(context, GR_METRIC_ADAPTER_CLASS_A, context->adapter.perfClassA);
    ReportAllModes(context, GR_METRIC_ADAPTER_CLASS_B, context->adapter.perfClassB);
    ReportAllModes(context, GR_METRIC_DEVICE_ID, context->adapter.deviceId);
    ReportAllModes(context, GR_METRIC_VENDOR_ID, context->adapter.vendorId);
    AddCrashSection(context);
    return true;
}

// Keeps the back buffer and its depth surface while they are not held.
void HoldBackBuffer(Dx9Context* context) {
    if (!context->backBuffer) {
        HRESULT hr = context->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &context->backBuffer);
        if (FAILED(hr))
            context->backBuffer = nullptr;
    }
    // Direct3D hands out the depth surface that is set at this moment, not a fixed one. That is
    // why Dx9SetRenderTarget calls this function before it sets another depth surface: the one
    // held here is what it puts back with the back buffer.
    if (!context->depthSurface) {
        if (FAILED(context->device->GetDepthStencilSurface(&context->depthSurface)))
            context->depthSurface = nullptr;
    }
}

// Returns 0 and leaves the output untouched for a format without a counterpart. The variants with
// unused alpha bits map to the same code as those with alpha, because the bit layout is the same.
int FormatToGr(D3DFORMAT format, unsigned* grFormat) {
    switch (format) {
        case D3DFMT_R8G8B8: *grFormat = GR_FORMAT_RGB_888; return 1;
        case D3DFMT_A8R8G8B8:
        case D3DFMT_X8R8G8B8: *grFormat = GR_FORMAT_ARGB_8888; return 1;
        case D3DFMT_R5G6B5: *grFormat = GR_FORMAT_RGB_565; return 1;
        case D3DFMT_X1R5G5B5:
        case D3DFMT_A1R5G5B5: *grFormat = GR_FORMAT_ARGB_1555; return 1;
        case D3DFMT_A4R4G4B4:
        case D3DFMT_X4R4G4B4: *grFormat = GR_FORMAT_ARGB_4444; return 1;
        default:
            AssertFail("No valid case for switch variable 'mode.Format'", __FILE__, __LINE__);
            return 0;
    }
}

// ---------------------------------------------------------------------------
// Frame-level commands
// ---------------------------------------------------------------------------

int Clear(Dx9Context* context, const GrDdiCmdClear* cmd) {
    // A missing device is an assertion only while the context is not marked lost. After a failed
    // creation both hold, and Dx9BeginScene below tries to create the device again.
    if (!context->device && !context->devLost) {
        AssertFail("context->device", __FILE__, __LINE__);
        return DDI_ERR_NO_DEVICE;
    }
    if (Dx9BeginScene(context))
        return DDI_ERR_DEVICE_LOST;
    DWORD flags = 0;
    // The compatibility flag adds a colour clear that was not asked for, but only while the back
    // buffer is the target; a texture target keeps its contents unless the command says otherwise.
    if ((cmd->flags & DDI_CLEAR_COLOR) ||
        (context->devRenderTarget == DDI_INVALID_ID && (context->adapter.compatFlags & COMPAT_CLEAR_BACK_BUFFER)))
        flags |= D3DCLEAR_TARGET;
    // Direct3D refuses the whole Clear call when depth or stencil is requested without a depth
    // surface. Dropping just those flags lets the colour clear still take place.
    if (cmd->flags & DDI_CLEAR_DEPTH) {
        ASSERT(!context->depthDisabled);
        if (!context->depthDisabled)
            flags |= D3DCLEAR_ZBUFFER;
    }
    if ((cmd->flags & DDI_CLEAR_STENCIL) && context->stencil) {
        ASSERT(!context->depthDisabled);
        if (!context->depthDisabled)
            flags |= D3DCLEAR_STENCIL;
    }
    if (flags) {
        // No rectangles are passed, so the clear covers the current viewport rather than the whole
        // target. Depth is cleared to 1.0, the far end of the range that Dx9ApplyViewport sets.
        HRESULT hr = context->device->Clear(0, nullptr, flags, cmd->color, 1.0f, 0);
        DX9_ASSERT_RESULT(hr);
    }
    return DDI_OK;
}

int ClipPlanes(Dx9Context* context, const GrDdiCmdClipPlanes* cmd) {
    if (!context->device) {
        AssertFail("context->device", __FILE__, __LINE__);
        return DDI_ERR_NO_DEVICE;
    }
    // The planes follow the fixed part of the record, so the record's size limits how many can be
    // read. A count of 10 in a record with room for 6 asserts and then keeps 6.
    unsigned room = (cmd->hdr.size - (unsigned)sizeof(GrDdiCmdClipPlanes)) / (unsigned)sizeof(Dx9Plane);
    unsigned count = cmd->count;
    if (count > room) {
        AssertFail("cmd.count <= planes in the record", __FILE__, __LINE__);
        count = room;
    }
    context->clipPlanes->Set(reinterpret_cast<const Dx9Plane*>(cmd->Planes()), count);
    // Outside a frame, or while the device is lost, the planes are only stored. Dx9ApplyState
    // sends the stored planes to the device when the clip-plane, size or reset bit is given.
    if (cmd->inFrame && !context->devLost)
        return Dx9ApplyClipPlanes(context);
    return DDI_OK;
}

void SetFog(Dx9Context* context, const GrDdiCmdFog* cmd) {
    // An end of 0 means no fog, and so does an end before the start. An end equal to the start is
    // accepted and gets an inverse range of 0 below instead of a division by zero. When fog goes
    // off, the old parameters stay but are not updated.
    context->fogEnabled = cmd->fogEnd != 0.0f && cmd->fogEnd >= cmd->fogStart;
    if (!context->fogEnabled)
        return;
    float range = cmd->fogEnd - cmd->fogStart;
    float inverse = range > 0.0f ? 1.0f / range : 0.0f;
    // With start 100 and end 500 the inverse is 0.0025 and the last parameter is 1.25. The last
    // parameter minus distance times inverse is then 1 at the start and 0 at the end, without a
    // division per vertex or pixel.
    context->fogParams[0] = cmd->fogStart;
    context->fogParams[1] = cmd->fogEnd;
    context->fogParams[2] = inverse;
    context->fogParams[3] = cmd->fogEnd * inverse;
    // The colour arrives as ARGB bytes, red in bits 16 to 23, and is scaled so that 255 becomes
    // 1.0. The alpha byte is ignored in the float form and kept in fogColorArgb.
    context->fogColor[0] = (float)((cmd->color >> 16) & 0xFF) / 255.0f;
    context->fogColor[1] = (float)((cmd->color >> 8) & 0xFF) / 255.0f;
    context->fogColor[2] = (float)(cmd->color & 0xFF) / 255.0f;
    context->fogColor[3] = 1.0f;
    context->fogColorArgb = cmd->color;
}

void SetHaze(Dx9Context* context, const GrDdiCmdHaze* cmd) {
    if (context->adapter.compatFlags & COMPAT_NO_HAZE)
        return;
    // The strict comparison keeps the range above zero for the divisions below. Near 1000 and far
    // 5000 give the parameters 1000, 0.000125, 0.00025 and 1.25.
    context->hazeEnabled = cmd->hazeFar > cmd->hazeNear;
    if (!context->hazeEnabled)
        return;
    float range = cmd->hazeFar - cmd->hazeNear;
    context->hazeParams[0] = cmd->hazeNear;
    context->hazeParams[1] = 1.0f / (2.0f * range);
    context->hazeParams[2] = 1.0f / range;
    context->hazeParams[3] = cmd->hazeFar / range;
}

int Viewport(Dx9Context* context, const GrDdiCmdViewport* cmd) {
    // Stored before any check, so a viewport sent outside a frame or while the device is lost is
    // not forgotten: the next Dx9ApplyViewport works from these values.
    context->viewport[0] = cmd->x0;
    context->viewport[1] = cmd->y0;
    context->viewport[2] = cmd->x1;
    context->viewport[3] = cmd->y1;
    if (!cmd->inFrame || context->devLost)
        return DDI_OK;
    if (!context->device) {
        AssertFail("context->device", __FILE__, __LINE__);
        return DDI_ERR_NO_DEVICE;
    }
    return Dx9ApplyViewport(context, false);
}

int RenderTarget(Dx9Context* context, const GrDdiCmdRenderTarget* cmd) {
    if (!context->device)
        return DDI_ERR_NO_DEVICE;
    if (context->devLost)
        return DDI_ERR_DEVICE_LOST;
    return Dx9SetRenderTarget(context, cmd->textureId, cmd->useDepthBuffer != 0);
}

int CopyBackBuffer(Dx9Context* context, const GrDdiCmdCopyBackBuffer* cmd) {
    if (!context->device)
        return DDI_ERR_NO_DEVICE;
    if (context->devLost)
        return DDI_ERR_DEVICE_LOST;
    // The copy is made outside a scene. The next drawing command opens a new one through
    // Dx9BeginScene.
    Dx9EndScene(context);
    ASSERT(context->devRenderTarget == DDI_INVALID_ID);
    unsigned format = 0, dims[2] = {0, 0};
    IDirect3DSurface9* surface = nullptr;
    // The surface comes back with a reference that this function owns, so each path below has to
    // release it. Without a surface the texture code's own result is passed on.
    int result = Dx9TextureGetSurface(context, cmd->textureId, false, true, &format, dims, &surface);
    if (!surface)
        return result;
    IDirect3DSurface9* backBuffer = nullptr;
    HRESULT hr = context->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    if (FAILED(hr) || !backBuffer) {
        surface->Release();
        return hr == D3DERR_DEVICELOST ? DDI_ERR_DEVICE_LOST : DDI_ERR_FAILED;
    }
    D3DSURFACE_DESC from, to;
    backBuffer->GetDesc(&from);
    surface->GetDesc(&to);
    // The answer when the sizes differ: the copy does not scale, so only a texture of exactly the
    // back buffer's size is filled.
    result = DDI_ERR_UNAVAILABLE;
    if (from.Width == to.Width && from.Height == to.Height) {
        hr = context->device->StretchRect(backBuffer, nullptr, surface, nullptr, D3DTEXF_NONE);
        if (hr == D3DERR_DEVICELOST) {
            result = DDI_ERR_DEVICE_LOST;
        } else if (FAILED(hr)) {
            LogMsg(2, "Failed to copy %u to %u.\n", (unsigned)from.Format, (unsigned)to.Format);
            DX9_ASSERT_RESULT(hr);
            result = DDI_OK;
        } else {
            result = DDI_OK;
        }
    }
    backBuffer->Release();
    surface->Release();
    return result;
}

// Reads a render-target texture through its system-memory copy.
int ReadBackTexture(Dx9Context* context, const GrDdiCmdReadBack* cmd) {
    // Returns through the surface's own size and format, not those of the command: cmd->proc
    // receives both sides and does the conversion into the caller's buffer.
    unsigned format = 0, dims[2] = {0, 0};
    IDirect3DSurface9* surface = nullptr;
    int result = Dx9TextureGetSurface(context, context->devRenderTarget, true, true, &format, dims, &surface);
    if (!surface)
        return result;
    if (dims[0] && dims[1]) {
        D3DLOCKED_RECT locked;
        if (SUCCEEDED(surface->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
            cmd->proc(cmd->bits, cmd->format, cmd->width, cmd->height, (unsigned)locked.Pitch, format, dims[0],
                      dims[1], locked.pBits);
            HRESULT hr = surface->UnlockRect();
            DX9_ASSERT_RESULT(hr);
        } else {
            // The receiver is called even when the lock fails, with pitch 0 and null bits, so it
            // has to check the source pointer before reading. ReadBack keeps the same convention.
            cmd->proc(cmd->bits, cmd->format, cmd->width, cmd->height, 0, format, dims[0], dims[1], nullptr);
        }
    }
    surface->Release();
    return DDI_OK;
}

int ReadBack(Dx9Context* context, const GrDdiCmdReadBack* cmd) {
    if (!context->device)
        return DDI_ERR_NO_DEVICE;
    if (context->devLost)
        return DDI_ERR_DEVICE_LOST;
    // The scene is closed and the performance display drawn before any pixels are read, the same
    // order EndFrame uses before presenting.
    Dx9EndScene(context);
    Dx9PerfDisplayDraw(context);
    if (context->devRenderTarget != DDI_INVALID_ID)
        return ReadBackTexture(context, cmd);
    // The size is 0 until Dx9ApplyState has completed a reset, and again after a failed one. There
    // is nothing to read then, and cmd->proc is not called.
    if (!context->bbWidth || !context->bbHeight)
        return DDI_OK;

    IDirect3DDevice9* device = context->device;
    IDirect3DSurface9* backBuffer = nullptr;
    HRESULT hr = device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer);
    if (FAILED(hr) || !backBuffer)
        return hr == D3DERR_DEVICELOST ? DDI_ERR_DEVICE_LOST : DDI_ERR_FAILED;
    D3DSURFACE_DESC desc;
    backBuffer->GetDesc(&desc);
    unsigned sourceFormat = 0;
    if (!FormatToGr(desc.Format, &sourceFormat)) {
        backBuffer->Release();
        return DDI_ERR_FAILED;
    }

    // The system-memory surface is kept between calls, since creating one per read-back is costly.
    // GetRenderTargetData needs a destination of the same size and format as its source, so a
    // difference in any of the three drops the old surface.
    if (context->readBack && (context->readBackWidth != desc.Width || context->readBackHeight != desc.Height ||
                              context->readBackFormat != desc.Format))
        ReleaseSurface(&context->readBack);
    if (!context->readBack) {
        hr = device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM,
                                                 &context->readBack, nullptr);
        if (FAILED(hr)) {
            if (hr == D3DERR_INVALIDCALL)
                LogMsg(2, "(%u, %u, %u)\n", desc.Width, desc.Height, (unsigned)desc.Format);
            context->readBack = nullptr;
            backBuffer->Release();
            return hr == D3DERR_DEVICELOST ? DDI_ERR_DEVICE_LOST : DDI_ERR_FAILED;
        }
        // Recorded only after the creation succeeded, so these values describe the surface now
        // held and can be compared on the next call.
        context->readBackWidth = desc.Width;
        context->readBackHeight = desc.Height;
        context->readBackFormat = desc.Format;
    }

    IDirect3DSurface9* source = backBuffer;
    IDirect3DSurface9* resolve = nullptr;
    // GetRenderTargetData cannot read a multisampled surface. StretchRect into a single-sampled
    // target of the same size averages the samples first, and that target becomes the source.
    if (desc.MultiSampleType != D3DMULTISAMPLE_NONE) {
        hr = device->CreateRenderTarget(desc.Width, desc.Height, desc.Format, D3DMULTISAMPLE_NONE, 0, FALSE,
                                        &resolve, nullptr);
        if (FAILED(hr)) {
            // One more try after managed resources have been evicted from video memory, which may
            // leave enough room for the temporary target.
            device->EvictManagedResources();
            hr = device->CreateRenderTarget(desc.Width, desc.Height, desc.Format, D3DMULTISAMPLE_NONE, 0, FALSE,
                                            &resolve, nullptr);
        }
        // A failed resolve is logged and does not end the read-back here: source still points at
        // the back buffer, and the result of GetRenderTargetData decides the answer.
        if (FAILED(hr)) {
            LogMsg(2, "Unable to create temp resolving surface for anti-aliased back buffer. (%u, %u) %u 0x%08x",
                   desc.Width, desc.Height, (unsigned)desc.Format, (unsigned)hr);
            resolve = nullptr;
        } else if (FAILED(hr = device->StretchRect(backBuffer, nullptr, resolve, nullptr, D3DTEXF_NONE))) {
            LogMsg(2, "StretchRect to resolve surface failed. (%u, %u) %u 0x%08x", desc.Width, desc.Height,
                   (unsigned)desc.Format, (unsigned)hr);
        } else {
            source = resolve;
        }
    }
    hr = device->GetRenderTargetData(source, context->readBack);
    // Both surfaces are released before the result is examined, so the early returns below need no
    // clean-up. A back buffer reference left behind would make a later Reset fail.
    if (resolve)
        resolve->Release();
    backBuffer->Release();
    if (hr == D3DERR_DEVICELOST)
        return DDI_ERR_DEVICE_LOST;
    if (hr == D3DERR_NOTAVAILABLE)
        return DDI_ERR_UNAVAILABLE;
    if (FAILED(hr))
        return DDI_ERR_FAILED;

    D3DLOCKED_RECT locked;
    if (SUCCEEDED(context->readBack->LockRect(&locked, nullptr, D3DLOCK_READONLY))) {
        cmd->proc(cmd->bits, cmd->format, cmd->width, cmd->height, (unsigned)locked.Pitch, sourceFormat, desc.Width,
                  desc.Height, locked.pBits);
        hr = context->readBack->UnlockRect();
        DX9_ASSERT_RESULT(hr);
    } else {
        cmd->proc(cmd->bits, cmd->format, cmd->width, cmd->height, 0, sourceFormat, desc.Width, desc.Height,
                  nullptr);
    }
    return DDI_OK;
}

int EndFrame(Dx9Context* context, const GrDdiCmdEndFrame* cmd) {
    if (!context->device) {
        // A device whose creation failed is lost until a retry succeeds.
        if (context->devLost)
            return DDI_ERR_DEVICE_LOST;
        AssertFail("context->device", __FILE__, __LINE__);
        return DDI_ERR_NO_DEVICE;
    }
    // Without a window there is nothing to present, and the per-frame bookkeeping below is skipped
    // as well.
    if (!context->devWindow)
        return DDI_OK;
    Dx9EndScene(context);
    Dx9PerfDisplayDraw(context);

    // Estimates the video memory of the screen itself: the display mode's image plus the surfaces
    // held. At 1920 x 1080 in 32 bits with a back buffer and D24S8 depth, both held and without
    // multisampling, that is 3 x 8,294,400 = 24,883,200 bytes. It has to be computed before the
    // two releases below, after which those surfaces would count as 0.
    unsigned total = context->modeWidth * context->modeHeight * (Is32Bit(context->modeFormat) ? 4 : 2);
    total += SurfaceBytes(context->backBuffer) + SurfaceBytes(context->depthSurface) + SurfaceBytes(context->rtDepth);
    GrPerfAddCounter(GR_COUNTER_VIDMEM_RESOURCES, context->frameBytes);
    GrPerfAddCounter(GR_COUNTER_VIDMEM_TOTAL, context->frameBytes + total);
    ReleaseSurface(&context->backBuffer);
    ReleaseSurface(&context->depthSurface);

    // A frame that is not presented is not paced either, but the bookkeeping after this block
    // still runs for it.
    if (!cmd->skipPresent) {
        HRESULT hr = context->device->Present(nullptr, nullptr, nullptr, nullptr);
        // Loss is only noted here. The next Dx9BeginScene sees the flag and tries the reset, so
        // the rest of this frame's bookkeeping completes first.
        if (hr == D3DERR_DEVICELOST) {
            context->devLost = 1;
        } else if (hr == D3DERR_DRIVERINTERNALERROR) {
            // The reset is requested through a window message at the end of this function, not in
            // the middle of the frame.
            context->resetPending = 1;
        } else if (FAILED(hr)) {
            LogMsgOnceA(2, __FILE__, __LINE__, "Present failed: 0x%08x\n", (unsigned)hr);
        }
        if (context->minFrameTime) {
            uint64_t now = ExeTimeGetFileTime();
            unsigned delay = Dx9PaceDelay(now, context->lastPresent, context->minFrameTime);
            if (delay)
                Sleep(delay);
            context->lastPresent = now;
        }
    }

    Dx9BufferEndFrame(context);
    Dx9TextureManageMemory(context, total);
    // Zero is left out when the counter wraps, matching its start at 1 in Dx9CreateContextDevice.
    if (++context->frameCounter == 0)
        context->frameCounter = 1;
    // Cleared only after the counters above have reported the value, so that the next frame adds
    // up from zero.
    context->frameBytes = 0;

    OsInputEndFrame(context->devWindow);

    if (context->resetPending) {
        // Cleared before the message goes out, so a new request raised while the message is
        // handled is not wiped afterwards.
        context->resetPending = 0;
        OsInputOnWindowMessage(context->devWindow, OS_WM_DRIVER_ERROR, 0, 0);
    }
    return DDI_OK;
}

int DisableCaps(Dx9Context* context, const GrDdiCmdDisableCaps* cmd) {
    const unsigned allowDisable = DX9_CAP_VS | DX9_CAP_VS_HW | DX9_CAP_PS_11;
    ASSERT(cmd->disabledDevCaps & allowDisable);
    unsigned mask = cmd->disabledDevCaps;
    // Hardware vertex shaders cannot remain when vertex shaders are withdrawn, so the first bit
    // pulls in the second.
    if (mask & DX9_CAP_VS)
        mask |= DX9_CAP_VS_HW;
    // Changes the context's own copy of the adapter description, so the withdrawal lasts as long
    // as the context. A later Dx9ResetDevice that creates a device reads it as well: without
    // DX9_CAP_VS it chooses software vertex processing.
    context->adapter.caps &= ~mask;
    ReportCaps(context);
    return DDI_OK;
}

int Description(Dx9Context* context, const GrDdiCmdGetDescription* cmd) {
    if (cmd->flag)
        *cmd->flag = (context->adapter.compatFlags & COMPAT_OLD_DRIVER) ? 0 : 1;
    // lstrcpynW counts the terminator, so at most 31 characters are copied; a buffer of 8 receives
    // 7 and the terminator.
    if (cmd->buffer && cmd->chars)
        lstrcpynW(cmd->buffer, context->adapter.vendorName, (int)(cmd->chars < 32 ? cmd->chars : 32));
    return DDI_OK;
}

int ApplySettings(Dx9Context* context) {
    if (!context->device) {
        AssertFail("context->device", __FILE__, __LINE__);
        return DDI_ERR_NO_DEVICE;
    }
    Dx9EndScene(context);
    // A device already lost is not reset here and the command still answers OK, because the next
    // Dx9BeginScene attempts the recovery anyway.
    if (!context->devLost && !(context->adapter.compatFlags & COMPAT_NO_RESET_ON_APPLY)) {
        if (!Dx9ResetDevice(context))
            return DDI_ERR_DEVICE_LOST;
    }
    return DDI_OK;
}

}  // namespace

// ---------------------------------------------------------------------------
// Shared operations
// ---------------------------------------------------------------------------

bool Dx9IsUpdating() { return s_updating != 0; }

// On false the output is left as it was. Callers rely on this: they preload a default, such as 3
// for the shader quality, and ignore the return value.
bool Dx9GetMetric(Dx9Context* context, unsigned metric, unsigned* value) {
    unsigned out = 0;
    if (!GrDdiDeviceGetModeMetric(context->deviceId, metric, &out))
        return false;
    *value = out;
    return true;
}

// The times are in units of 100 nanoseconds, so dividing by 10,000 gives milliseconds. With a
// minimum of 16 ms and 93,000 units elapsed, 9 ms have passed and the delay is 7. If the clock was
// set back, the unsigned difference becomes huge and the delay is 0 instead of a very long sleep.
unsigned Dx9PaceDelay(uint64_t now, uint64_t lastPresent, unsigned minFrameTime) {
    uint64_t elapsed = (now - lastPresent) / 10000;
    return elapsed < minFrameTime ? (unsigned)(minFrameTime - elapsed) : 0;
}

// Gamma is 16.16 fixed point, 65536 being 1.0, and 0 is taken as 1.0 so that the exponent stays
// finite. For 131072 the exponent is 0.5, and entry 64 becomes floor(0.50098 x 65535) = 32831. The
// three channels are the same.
void Dx9BuildGammaRamp(unsigned gamma, const D3DGAMMARAMP* current, D3DGAMMARAMP* ramp) {
    double g = gamma ? (double)gamma / 65536.0 : 1.0;
    for (unsigned i = 0; i < 256; ++i) {
        double v = floor(pow((double)i / 255.0, 1.0 / g) * 65535.0);
        WORD word = (WORD)(v < 0 ? 0 : v > 65535 ? 65535 : v);
        ramp->red[i] = ramp->green[i] = ramp->blue[i] = word;
    }
    // When the result equals the ramp already set, the last entry of each channel changes from
    // 65535 to 65534. The ramp handed over therefore differs from the current one, by an amount
    // too small to see.
    if (current && memcmp(current, ramp, sizeof(*ramp)) == 0) {
        ramp->red[255] ^= 1;
        ramp->green[255] ^= 1;
        ramp->blue[255] ^= 1;
    }
}

void Dx9ApplyGamma(Dx9Context* context) {
    unsigned gamma = 0;
    if (!context->device || !(context->adapter.caps & DX9_CAP_GAMMA) ||
        !Dx9GetMetric(context, GR_METRIC_GAMMA, &gamma))
        return;
    D3DGAMMARAMP current, ramp;
    context->device->GetGammaRamp(0, &current);
    Dx9BuildGammaRamp(gamma, &current, &ramp);
    context->device->SetGammaRamp(0, D3DSGR_NO_CALIBRATION, &ramp);
}

// Called ahead of drawing as often as needed: an open scene returns at once. This is also where
// recovery happens, because a lost device goes through Dx9ApplyState with the reset bit, which
// resets the device or creates it if there is none.
int Dx9BeginScene(Dx9Context* context) {
    if (context->inScene)
        return DDI_OK;
    if (context->devLost && !Dx9ApplyState(context, GR_STATE_RESET))
        return DDI_ERR_DEVICE_LOST;
    if (!context->device || FAILED(context->device->BeginScene()))
        return DDI_ERR_DEVICE_LOST;
    context->inScene = 1;
    return DDI_OK;
}

void Dx9EndScene(Dx9Context* context) {
    if (!context->inScene)
        return;
    // Cleared before the call, so a failing EndScene does not leave the context believing that a
    // scene is open.
    context->inScene = 0;
    if (context->device) {
        HRESULT hr = context->device->EndScene();
        DX9_ASSERT_RESULT(hr);
    }
}

// The back buffer, its depth surface and the render-target depth surface live in the default pool
// and block a reset. The read-back surface is in system memory and survives one, so it goes only
// when all is set.
void Dx9ReleaseSurfaces(Dx9Context* context, bool all) {
    ReleaseSurface(&context->backBuffer);
    ReleaseSurface(&context->depthSurface);
    ReleaseSurface(&context->rtDepth);
    context->rtDepthWidth = context->rtDepthHeight = 0;
    if (all)
        ReleaseSurface(&context->readBack);
}

// Releases what the device holds in video memory before a reset (and, with
// destroy, everything before the device goes): a reset fails while any
// default-pool resource is alive.
void Dx9ReleaseResources(Dx9Context* context, bool destroy) {
    Dx9DestroyCursor(context);
    Dx9BufferRelease(context);
    Dx9FvfReleaseDeclarations(context);
    if (!destroy && context->device && context->devRenderTarget != DDI_INVALID_ID) {
        // The device holds the target and its depth surface while they are
        // set; a reset fails while a default-pool resource lives.
        HoldBackBuffer(context);
        context->device->SetRenderTarget(0, context->backBuffer);
        context->device->SetDepthStencilSurface(context->depthSurface);
    }
    if (destroy)
        Dx9TextureDestroyAll(context);
    else
        Dx9TextureDeviceLost(context);
    if (destroy) {
        // Shader objects survive resets; only the device's end frees them.
        Dx9ShaderDestroyAll(context);
    }
    // The size is zeroed together with the pointer, so the next texture target that needs this
    // surface creates it at its own size instead of growing from stale values.
    ReleaseSurface(&context->rtDepth);
    context->rtDepthWidth = context->rtDepthHeight = 0;
    // For a plain reset the held back buffer and depth surface are released by Dx9ResetDevice,
    // just before it calls Reset.
    if (destroy)
        Dx9ReleaseSurfaces(context, true);
}

int Dx9SetRenderTarget(Dx9Context* context, unsigned textureId, bool useDepth) {
    IDirect3DDevice9* device = context->device;
    // Must come before the device's target and depth surface are changed, so that the surfaces to
    // go back to are in hand.
    HoldBackBuffer(context);
    if (textureId == DDI_INVALID_ID) {
        context->devRenderTarget = DDI_INVALID_ID;
        context->depthDisabled = 0;
        HRESULT hr = device->SetRenderTarget(0, context->backBuffer);
        if (hr == D3DERR_DRIVERINTERNALERROR) {
            context->resetPending = 1;
            return DDI_ERR_DRIVER;
        }
        DX9_ASSERT_RESULT(hr);
        hr = device->SetDepthStencilSurface(context->depthSurface);
        DX9_ASSERT_RESULT(hr);
        // Setting a render target makes Direct3D reset the viewport to the full target. The stored
        // fractions are applied again for the back buffer's size.
        Dx9ApplyViewport(context, false);
        return DDI_OK;
    }

    unsigned format = 0, dims[2] = {0, 0};
    IDirect3DSurface9* surface = nullptr;
    int result = Dx9TextureGetSurface(context, textureId, false, true, &format, dims, &surface);
    if (!surface)
        return result;
    IDirect3DSurface9* depth = nullptr;
    if (useDepth || (context->adapter.compatFlags & COMPAT_RT_DEPTH)) {
        D3DSURFACE_DESC bb = {};
        if (context->backBuffer)
            context->backBuffer->GetDesc(&bb);
        // Direct3D wants a depth surface at least as large as the target and with the same
        // multisampling. The back buffer's own depth surface therefore serves only when the
        // texture fits inside it and the back buffer is not multisampled; otherwise a separate one
        // is used.
        if (dims[0] > bb.Width || dims[1] > bb.Height || bb.MultiSampleType != D3DMULTISAMPLE_NONE) {
            if (!context->rtDepth || context->rtDepthWidth < dims[0] || context->rtDepthHeight < dims[1]) {
                // The surface grows per axis and does not shrink, so alternating targets do not
                // recreate it each time. Holding 512 x 1024 and needing 1024 x 512 gives 1024 x
                // 1024, which then serves both.
                unsigned width = context->rtDepthWidth > dims[0] ? context->rtDepthWidth : dims[0];
                unsigned height = context->rtDepthHeight > dims[1] ? context->rtDepthHeight : dims[1];
                // Released and zeroed before the new one is requested: the old memory becomes
                // available, and a failure leaves a consistent state without a surface.
                ReleaseSurface(&context->rtDepth);
                context->rtDepthWidth = context->rtDepthHeight = 0;
                device->EvictManagedResources();
                HRESULT hr = device->CreateDepthStencilSurface(width, height, context->depthFormat,
                                                               D3DMULTISAMPLE_NONE, 0, TRUE, &context->rtDepth,
                                                               nullptr);
                if (FAILED(hr)) {
                    context->rtDepth = nullptr;
                    surface->Release();
                    if (hr == D3DERR_OUTOFVIDEOMEMORY)
                        return DDI_ERR_OUT_OF_VIDEO_MEMORY;
                    DX9_ASSERT_RESULT(hr);
                    return DDI_ERR_FAILED;
                }
                context->rtDepthWidth = width;
                context->rtDepthHeight = height;
            }
            depth = context->rtDepth;
        } else {
            depth = context->depthSurface;
        }
    }
    HRESULT hr = device->SetRenderTarget(0, surface);
    // The device keeps its own reference to the target it has set, so ours can go right away,
    // whatever the result was.
    surface->Release();
    if (hr == D3DERR_DRIVERINTERNALERROR) {
        context->resetPending = 1;
        return DDI_ERR_DRIVER;
    }
    DX9_ASSERT_RESULT(hr);
    // Recorded once the device renders into it: a target that could not be
    // set leaves the previous one in place, and the viewport and read-back
    // keep following that one.
    context->devRenderTarget = textureId;
    // Follows what the command asked for, not whether a depth surface is set. With COMPAT_RT_DEPTH
    // a surface may be attached although depth was not requested, and Clear must still leave out
    // depth and stencil.
    context->depthDisabled = useDepth ? 0 : 1;
    context->rtUseDepth = useDepth ? 1 : 0;
    // A null surface detaches depth buffering, which is wanted when the target was requested
    // without depth.
    hr = device->SetDepthStencilSurface(depth);
    DX9_ASSERT_RESULT(hr);
    return DDI_OK;
}

int Dx9ApplyViewport(Dx9Context* context, bool fromState) {
    if (!context->device)
        return DDI_ERR_NO_DEVICE;
    unsigned width = context->bbWidth;
    unsigned height = context->bbHeight;
    unsigned dims[2];
    // The viewport is held as fractions, so the same values fit whichever target is current; only
    // the size they are scaled by changes.
    if (context->devRenderTarget != DDI_INVALID_ID && Dx9TextureGetDims(context, context->devRenderTarget, dims)) {
        width = dims[0];
        height = dims[1];
    }
    if ((int)width < 0 || (int)height < 0) {
        LogMsg(2, "rt 0x%x, width %u, height %u, bb width %u, bb height %u", context->devRenderTarget, width, height,
               context->bbWidth, context->bbHeight);
        ASSERT((int)width >= 0);
        ASSERT((int)height >= 0);
        return DDI_ERR_UNAVAILABLE;
    }
    float w = (float)width, h = (float)height;
    const float* v = context->viewport;
    // The fractions count upwards from the bottom, while Direct3D counts rows from the top, so the
    // upper edge gives Y. The fractions 0, 0.25, 0.5, 1 on 800 x 600 give X 0, Y 0, width 400 and
    // height 450. Edges are rounded rather than sizes, so neighbours share an edge: 801 pixels
    // split in the middle become 401 and 400.
    long x = lroundf(v[0] * w);
    long y = lroundf((1.0f - v[3]) * h);
    long right = lroundf(v[2] * w);
    long bottom = lroundf((1.0f - v[1]) * h);
    D3DVIEWPORT9 viewport;
    viewport.X = (DWORD)(x < 0 ? 0 : x);
    viewport.Y = (DWORD)(y < 0 ? 0 : y);
    viewport.Width = (DWORD)(right > x ? right - x : 0);
    viewport.Height = (DWORD)(bottom > y ? bottom - y : 0);
    viewport.MinZ = 0.0f;
    viewport.MaxZ = 1.0f;
    if (FAILED(context->device->SetViewport(&viewport)))
        return fromState ? DDI_ERR_UNAVAILABLE : DDI_OK;
    return DDI_OK;
}

namespace {

// Sends the context's planes to the device, transformed when a matrix is given and unchanged when
// it is null. The stored planes are not modified, so each new matrix starts from the originals.
int ApplyClipPlanesWith(Dx9Context* context, const float* matrix) {
    // On these adapters the device's own planes are left alone, and success is reported.
    if (context->adapter.compatFlags & COMPAT_CLIP_PLANE_IN_SHADER)
        return DDI_OK;
    unsigned count = context->clipPlanes->Count();
    if (count > 32)
        count = 32;
    for (unsigned i = 0; i < count; ++i) {
        const float* p = (*context->clipPlanes)[i].v;
        float plane[4];
        if (matrix) {
            // The plane is multiplied as a row vector with a 4 x 4 matrix stored row by row: each
            // component is the dot product of the plane and one column. The identity matrix
            // returns the plane unchanged.
            for (unsigned c = 0; c < 4; ++c)
                plane[c] = p[0] * matrix[c] + p[1] * matrix[4 + c] + p[2] * matrix[8 + c] + p[3] * matrix[12 + c];
        } else {
            memcpy(plane, p, sizeof(plane));
        }
        if (FAILED(context->device->SetClipPlane(i, plane)))
            return DDI_ERR_UNAVAILABLE;
    }
    // One bit per plane from bit 0: 3 planes give 7, and no planes give 0, which turns clipping
    // off. The case of 32 is separate because shifting a 32-bit value by 32 is undefined.
    DWORD enable = count >= 32 ? 0xFFFFFFFFu : ((1u << count) - 1);
    if (FAILED(context->device->SetRenderState(D3DRS_CLIPPLANEENABLE, enable)))
        return DDI_ERR_UNAVAILABLE;
    return DDI_OK;
}

}  // namespace

int Dx9ApplyClipPlanes(Dx9Context* context) {
    if (!context->device)
        return DDI_ERR_NO_DEVICE;
    // The device is about to receive the planes untransformed, so the remembered frustum no longer
    // describes what is set there and has to be forgotten.
    context->frustumId = DDI_INVALID_ID;
    context->frustumHasMatrix = 0;
    return ApplyClipPlanesWith(context, nullptr);
}

// Remembers which frustum the device's clip planes belong to and sends them. A null matrix is
// allowed only with DDI_INVALID_ID; the old matrix then stays in memory but frustumHasMatrix marks
// it as unused.
void Dx9SetFrustum(Dx9Context* context, const float* matrix, unsigned frustumId) {
    ASSERT(frustumId == DDI_INVALID_ID || matrix);
    context->frustumId = frustumId;
    context->frustumHasMatrix = matrix != nullptr;
    if (matrix)
        memcpy(context->frustumMatrix, matrix, sizeof(context->frustumMatrix));
    if (context->device)
        ApplyClipPlanesWith(context, matrix);
}

// ---------------------------------------------------------------------------
// Creation, reset and state
// ---------------------------------------------------------------------------

bool Dx9ResetDevice(Dx9Context* context) {
    // Has to precede any Reset, and also runs before a creation, when context->device is still
    // null.
    Dx9ReleaseResources(context, false);
    IDirect3D9* d3d = Dx9BindGet();
    if (!d3d) {
        AssertFail("d3d", __FILE__, __LINE__);
        context->devLost = 1;
        return false;
    }

    bool fullScreen = context->devMode == GR_MODE_FULLSCREEN;
    D3DFORMAT format = context->desktopFormat;
    unsigned refresh = 0;
    // In a window the back buffer takes the desktop's format. Full screen there are just two
    // choices: any depth above 16 becomes 32, so 24 turns into 32. The rounded value is written
    // back so that the core shows what is really used.
    if (fullScreen) {
        unsigned bits = Is32Bit(context->desktopFormat) ? 32 : 16;
        Dx9GetMetric(context, GR_METRIC_COLOR_BITS, &bits);
        bits = bits > 16 ? 32 : 16;
        GrDdiDeviceSetModeMetric(context->deviceId, context->devMode, GR_METRIC_COLOR_BITS, bits, 0);
        format = bits > 16 ? D3DFMT_X8R8G8B8 : D3DFMT_R5G6B5;
        Dx9GetMetric(context, GR_METRIC_REFRESH_RATE, &refresh);
    }

    UINT interval = D3DPRESENT_INTERVAL_DEFAULT;
    unsigned vsync;
    if (Dx9GetMetric(context, GR_METRIC_VSYNC, &vsync))
        interval = vsync ? D3DPRESENT_INTERVAL_ONE : D3DPRESENT_INTERVAL_IMMEDIATE;

    D3DMULTISAMPLE_TYPE msType = D3DMULTISAMPLE_NONE;
    DWORD msQuality = 0;
    if (!(context->adapter.compatFlags & COMPAT_NO_MULTISAMPLE)) {
        unsigned level = 0;
        Dx9GetMetric(context, GR_METRIC_ANTIALIAS, &level);
        if (level >= 5)
            level = 0;   // a level the adapter's table does not have
        if (level) {
            // Non-maskable multisampling has no sample count of its own; the level selects a
            // quality from the adapter's table instead, or quality 0 when there is no table.
            if (context->adapter.nonMaskable) {
                msType = D3DMULTISAMPLE_NONMASKABLE;
                msQuality = context->adapter.qualityTable ? context->adapter.qualityTable[level] : 0;
            } else {
                msType = SAMPLE_TYPES[level];
            }
        }
    }

    DWORD version = GetVersion();
    // The top bit of GetVersion marks the Windows 9x family and the low byte holds the major
    // version. Windows XP, 5.1, counts as old and Windows Vista, 6.0, does not. Only old systems
    // are asked for the dialog mode; elsewhere it stays off.
    bool oldSystem = (version & 0x80000000u) || LOBYTE(LOWORD(version)) <= 5;
    unsigned dialogMode = 0;
    if (oldSystem)
        Dx9GetMetric(context, GR_METRIC_DIALOG_MODE, &dialogMode);
    context->dialogMode = dialogMode != 0;
    // Full screen: the game draws the input methods' windows itself.
    ImeSetTsfUiVisible(fullScreen);

    D3DPRESENT_PARAMETERS params = {};
    params.BackBufferWidth = context->clientRect.right - context->clientRect.left;
    params.BackBufferHeight = context->clientRect.bottom - context->clientRect.top;
    // A collapsed client area gives 0 or less. For a windowed device Direct3D reads 0 as an
    // instruction to take the size from the window, so the value is raised to 1 instead.
    if ((int)params.BackBufferWidth < 1)
        params.BackBufferWidth = 1;
    if ((int)params.BackBufferHeight < 1)
        params.BackBufferHeight = 1;
    params.BackBufferFormat = format;
    params.BackBufferCount = 1;
    params.MultiSampleType = msType;
    params.MultiSampleQuality = msQuality;
    params.SwapEffect = D3DSWAPEFFECT_DISCARD;
    params.hDeviceWindow = context->devWindow;
    params.Windowed = fullScreen ? FALSE : TRUE;
    params.EnableAutoDepthStencil = TRUE;
    // SetDialogBoxMode, called below for full screen, works only with a lockable back buffer.
    params.Flags = context->dialogMode ? D3DPRESENTFLAG_LOCKABLE_BACKBUFFER : 0;
    // Must be 0 for a windowed device. Full screen, a metric that is missing also leaves 0, and
    // Direct3D then picks the rate.
    params.FullScreen_RefreshRateInHz = fullScreen ? refresh : 0;
    params.PresentationInterval = interval;

    unsigned firstDepth = (!fullScreen && (context->adapter.compatFlags & COMPAT_WINDOWED_NO_STENCIL)) ? 1 : 0;
    bool reset = context->device != nullptr;
    bool done = false;
    D3DFORMAT depth = D3DFMT_UNKNOWN;
    if (reset) {
        Dx9ReleaseSurfaces(context, false);
        for (unsigned i = firstDepth; i < 2 && !done; ++i) {
            params.AutoDepthStencilFormat = DEPTH_FORMATS[i];
            context->device->TestCooperativeLevel();
            // Reset may write to the structure as CreateDevice does, so the second depth format
            // starts from unmodified parameters.
            D3DPRESENT_PARAMETERS attempt = params;
            HRESULT hr = context->device->Reset(&attempt);
            if (SUCCEEDED(hr)) {
                done = true;
                depth = DEPTH_FORMATS[i];
            } else {
                LogMsgOnceA(1, __FILE__, __LINE__, "Reset (depth %u) failed: 0x%08x\n", (unsigned)DEPTH_FORMATS[i],
                            (unsigned)hr);
            }
        }
    } else {
        bool software = (context->adapter.compatFlags & COMPAT_DISABLE_HARDWARE_VERTEX_PROCESSING) ||
                        !(context->adapter.caps & DX9_CAP_VS);
        DWORD behaviour = software ? D3DCREATE_SOFTWARE_VERTEXPROCESSING : D3DCREATE_HARDWARE_VERTEXPROCESSING;
        // All behaviours are tried with one depth format before the next format. A hardware
        // adapter goes through D24S8 pure, D24S8 plain and D24S8 with software vertex processing,
        // and only then D16. Stencil is thus preferred over hardware vertex processing.
        for (unsigned i = firstDepth; i < 2 && !done; ++i) {
            params.AutoDepthStencilFormat = DEPTH_FORMATS[i];
            if (context->adapter.deviceType == DX9_DEVTYPE_HAL) {
                if (CreateDevice(context, behaviour | D3DCREATE_PUREDEVICE, &params) ||
                    CreateDevice(context, behaviour, &params)) {
                    done = true;
                    context->softwareVp = software;
                }
            }
            if (!done && CreateDevice(context, D3DCREATE_SOFTWARE_VERTEXPROCESSING, &params)) {
                done = true;
                context->softwareVp = 1;
            }
            if (done)
                depth = DEPTH_FORMATS[i];
        }
    }

    if (!done) {
        // The device stays lost; every later frame tries again.
        context->devLost = 1;
        LogMsgOnceA(2, __FILE__, __LINE__, "Direct3D device %s failed; retrying at the next frame\n",
                    reset ? "reset" : "creation");
        return false;
    }

    context->stencil = depth == D3DFMT_D24S8;
    context->devLost = 0;
    context->inScene = 0;
    context->fullScreen = fullScreen;
    IDirect3DDevice9* device = context->device;
    if (fullScreen)
        device->SetDialogBoxMode(context->dialogMode ? TRUE : FALSE);
    D3DDISPLAYMODE mode = {};
    HRESULT hr = device->GetDisplayMode(0, &mode);
    DX9_ASSERT_RESULT(hr);
    context->modeWidth = mode.Width;
    context->modeHeight = mode.Height;
    context->modeRefresh = mode.RefreshRate;
    context->modeFormat = mode.Format;
    context->bbFormat = format;
    context->depthFormat = depth;
    context->msType = msType;
    context->msQuality = msQuality;
    context->textureBudget = context->adapter.videoMemory;

    // A new or reset device has its default states, so everything that is set once and not per
    // draw is set again from here on.
    device->SetRenderState(D3DRS_NORMALIZENORMALS, (context->adapter.caps & DX9_CAP_HW_TNL) ? TRUE : FALSE);
    device->SetRenderState(D3DRS_DITHERENABLE, Is32Bit(format) ? FALSE : TRUE);
    device->SetRenderState(D3DRS_LOCALVIEWER, FALSE);
    D3DMATERIAL9 material = {};
    material.Diffuse = {1.0f, 1.0f, 1.0f, 1.0f};
    material.Ambient = {1.0f, 1.0f, 1.0f, 1.0f};
    device->SetMaterial(&material);
    Dx9ShaderResetStates(context);
    Dx9DrawResetState(context);
    Dx9TextureRecreate(context);
    Dx9ApplyGamma(context);
    ReportCaps(context);

    // Only a reset sends the message and marks the device changed; a first creation has nothing
    // that could be out of date.
    if (reset) {
        OsInputOnWindowMessage(context->devWindow, OS_WM_DEVICE_RESET, 0, 0);
        GrDdiDeviceMarkChanged(context->deviceId);
    }
    return true;
}

bool Dx9ApplyState(Dx9Context* context, unsigned bits) {
    if (!context->devWindow)
        return false;
    // Flags raised inside the back end since the last call join the requested ones and are
    // cleared, so each is acted on here once.
    bits |= context->pendingFlags;
    context->pendingFlags = 0;
    Dx9EndScene(context);
    ASSERT(!s_updating);
    // Each way out from here on has to clear this again, including the early return after a failed
    // reset; otherwise the next call asserts and Dx9IsUpdating keeps answering true.
    s_updating = 1;

    unsigned mode = context->devMode;
    unsigned coreMode;
    // The core's mode is taken only when it is in range. Otherwise the current mode stays and is
    // written back to the core.
    if (GrDdiDeviceGetMode(context->deviceId, &coreMode) && coreMode < GR_MODES)
        mode = coreMode;
    GrDdiDeviceSetMode(context->deviceId, mode, 0);
    // The count moves only on a change between hidden and shown. It matches the 1 that
    // Dx9CreateContextDevice added when it made the window and set the windowed mode.
    if (context->devMode == GR_MODE_HIDDEN && mode != GR_MODE_HIDDEN)
        Dx9VisibleWindowAdd(1);
    else if (context->devMode != GR_MODE_HIDDEN && mode == GR_MODE_HIDDEN)
        Dx9VisibleWindowAdd(-1);
    context->devMode = mode;

    if (mode == GR_MODE_WINDOWED || (bits & (GR_STATE_RESET | GR_STATE_REFRESH)))
        Dx9QueryDesktop(context);

    // Shaders chose their techniques and samplers for the old quality.
    if (bits & GR_STATE_SHADER_QUALITY)
        Dx9ShaderDestroyAll(context);

    if (bits & GR_STATE_TITLE) {
        wchar_t title[256];
        StrAnsiToWide(title, GrDdiDeviceGetTitle(context->deviceId), 256);
        title[255] = 0;
        SetWindowTextW(context->devWindow, title);
    }

    if (bits & GR_STATE_FRAME_RATE) {
        unsigned fps = 0;
        Dx9GetMetric(context, GR_METRIC_FRAME_RATE_MAX, &fps);
        // Whole milliseconds: 60 frames per second give 16 and 144 give 6. A limit of 0, or one
        // above 1000, gives 0, which EndFrame takes as no limit.
        context->minFrameTime = fps ? 1000 / fps : 0;
    }

    const unsigned resetBits = GR_STATE_COLOR_BITS | GR_STATE_METRIC1 | GR_STATE_DIALOG_MODE | GR_STATE_RESET |
                               GR_STATE_ANTIALIAS | GR_STATE_RESERVED | GR_STATE_REFRESH | GR_STATE_SIZE;
    // A minimised window has no useful client size, so the reset is put off. The other branch then
    // runs, and a lost device stays lost, so the result is false.
    if ((bits & resetBits) && !IsIconic(context->devWindow)) {
        ASSERT(context->devWindow);
        ASSERT(IsWindow(context->devWindow));
        Dx9SetWindowStyle(context);
        // The client rectangle must be settled before Dx9ResetDevice, which takes the back buffer
        // size from it.
        Dx9ComputeWindowRect(context, bits);
        bool ready = Dx9ResetDevice(context);
        if (!ready) {
            // The requested size stays as it is, so that the retry asks for
            // it again (reporting 0 here would make the next back buffer
            // 1 x 1).
            ASSERT(context->devLost);
            context->bbWidth = context->bbHeight = 0;
            s_updating = 0;
            return false;
        }
        // The size is read back from the device instead of being assumed from the request, and
        // this actual size is what the core is told and what Dx9ApplyViewport scales by.
        context->bbWidth = context->bbHeight = 0;
        IDirect3DSurface9* backBuffer = nullptr;
        if (SUCCEEDED(context->device->GetBackBuffer(0, 0, D3DBACKBUFFER_TYPE_MONO, &backBuffer)) && backBuffer) {
            D3DSURFACE_DESC desc;
            if (SUCCEEDED(backBuffer->GetDesc(&desc))) {
                context->bbWidth = desc.Width;
                context->bbHeight = desc.Height;
            }
            backBuffer->Release();
        }
        GrDdiDeviceSetModeMetric(context->deviceId, mode, GR_METRIC_WIDTH, context->bbWidth, 0);
        GrDdiDeviceSetModeMetric(context->deviceId, mode, GR_METRIC_HEIGHT, context->bbHeight, 0);
        Dx9PlaceWindow(context);
        ShowWindow(context->devWindow, mode == GR_MODE_HIDDEN ? SW_HIDE : SW_SHOW);
    } else {
        if (bits & GR_STATE_WINDOW_POS) {
            Dx9ComputeWindowRect(context, bits);
            Dx9PlaceWindow(context);
        }
        // The shaders were destroyed above. In the other branch Dx9ResetDevice has already
        // restored the shader states; without a reset it is done here.
        if ((bits & GR_STATE_SHADER_QUALITY) && context->device && !context->devLost)
            Dx9ShaderResetStates(context);
    }

    // Each of these settings has its own trigger but is also renewed on a size change or reset,
    // since the device does not keep it. The viewport depends on the back buffer size read above,
    // so it cannot be applied earlier.
    if (context->device && !context->devLost) {
        if (bits & (GR_STATE_SIZE | GR_STATE_RESET | GR_STATE_CLIP_PLANES))
            Dx9ApplyClipPlanes(context);
        if (bits & (GR_STATE_SIZE | GR_STATE_RESET))
            Dx9BuildCursor(context);
        if (bits & (GR_STATE_SIZE | GR_STATE_RESET | GR_STATE_GAMMA))
            Dx9ApplyGamma(context);
        if (bits & (GR_STATE_SIZE | GR_STATE_RESET | GR_STATE_VIEWPORT))
            Dx9ApplyViewport(context, true);
    }

    if (bits & (GR_STATE_QUALITY_HIGH | GR_STATE_QUALITY_EXTRA)) {
        unsigned extra = 0;
        Dx9GetMetric(context, GR_METRIC_QUALITY_EXTRA, &extra);
        // Needs both the setting and the adapter's trilinear capability. The shaders are then
        // destroyed so that they are built again under the new value.
        context->extraQuality = extra && (context->adapter.caps & DX9_CAP_TRILINEAR);
        Dx9ShaderDestroyAll(context);
        if (context->device && !context->devLost)
            Dx9ShaderResetStates(context);
    }
    if (bits & GR_STATE_SHADER_QUALITY) {
        unsigned quality = 3;
        Dx9GetMetric(context, GR_METRIC_SHADER_QUALITY, &quality);
        context->shaderQuality = quality;
    }
    if (bits & GR_STATE_QUALITY_LOW) {
        unsigned low = 0;
        Dx9GetMetric(context, GR_METRIC_QUALITY_LOW, &low);
        Dx9TextureSetBaseLod(context, low);
    }

    s_updating = 0;
    // A device that is still lost (a failed reset, or one put off while the
    // window is minimised) is not ready: the caller keeps its state pending
    // and asks again.
    return context->device && !context->devLost;
}

// ---------------------------------------------------------------------------
// Create and destroy
// ---------------------------------------------------------------------------

int Dx9CreateContextDevice(Dx9Context* context, const GrDdiCmdCreateDevice* cmd) {
    // Hidden until a window exists. If a step below fails, Dx9DestroyDevice later finds no window
    // and asserts exactly this mode.
    context->devMode = GR_MODE_HIDDEN;
    // The context arrives zero-filled, and 0 is not the marker for none, so the ids have to be set
    // to DDI_INVALID_ID by hand.
    context->devRenderTarget = DDI_INVALID_ID;
    context->cursorTextureId = DDI_INVALID_ID;
    context->frustumId = DDI_INVALID_ID;
    context->shaderQuality = 3;
    if (!Dx9BindAddRef())
        return DDI_ERR_NO_D3D;
    if (!Dx9AdapterCopy(cmd->adapter, &context->adapter))
        return DDI_ERR_NO_DEVICE;
    if (!Dx9CreateWindow(context))
        return DDI_ERR_NO_DEVICE;
    Dx9VisibleWindowAdd(1);
    context->frameCounter = 1;
    context->viewport[0] = context->viewport[1] = 0.0f;
    context->viewport[2] = context->viewport[3] = 1.0f;
    // No Direct3D device is made here. It comes with the first Dx9ApplyState that carries one of
    // the reset bits, which finds context->device null and takes the creation path of
    // Dx9ResetDevice.
    context->devMode = GR_MODE_WINDOWED;
    if (context->adapter.caps & DX9_CAP_VS)
        context->boneLimit = (context->adapter.vsConstants - 53) / 3;
    return DDI_OK;
}

int Dx9DestroyDevice(Dx9Context* context) {
    ASSERT(!s_updating);
    s_updating = 1;
    Dx9EndScene(context);
    // Everything made by the device is released while the device still exists; the reference to
    // the device itself goes afterwards.
    Dx9ReleaseResources(context, true);
    Dx9PerfDisplayDestroy(context);
    if (context->device) {
        context->device->Release();
        context->device = nullptr;
    }
    if (context->devWindow) {
        // DestroyWindow delivers its messages before it returns, and handling them is expected to
        // clear devWindow, which the assertion checks. The updating flag is still set at this
        // point to keep those messages from re-entering.
        DestroyWindow(context->devWindow);
        ASSERT(!context->devWindow);
    } else {
        ASSERT(context->devMode == GR_MODE_HIDDEN);
    }
    s_updating = 0;
    // Pairs with Dx9BindAddRef in Dx9CreateContextDevice and comes last, once the device is gone.
    Dx9BindRelease();
    return DDI_OK;
}

int Dx9DeviceCommand(Dx9Context* context, const GrDdiCommand* record) {
    // Handled ahead of the context check so that a missing Direct3D is reported as such even for
    // an id without a context.
    if (record->type == DDI_CMD_APPLY_STATE) {
        if (!Dx9BindGet()) {
            AssertFail("d3d", __FILE__, __LINE__);
            return DDI_ERR_NO_D3D;
        }
        if (!context)
            return DDI_ERR_NO_DEVICE;
        const GrDdiCmdApplyState* cmd = reinterpret_cast<const GrDdiCmdApplyState*>(record);
        if (Dx9ApplyState(context, cmd->pendingState))
            return DDI_OK;
        // With a window, false means the device is not ready, and the error makes the core keep
        // the state pending. Without a window there is nothing to apply the state to, so the
        // command counts as done.
        return context->devWindow ? DDI_ERR_STATE : DDI_OK;
    }
    if (!context) {
        // Commands of a device id without a context.
        return DDI_ERR_NO_DEVICE;
    }
    switch (record->type) {
        case DDI_CMD_CLEAR:
            return Clear(context, reinterpret_cast<const GrDdiCmdClear*>(record));
        case DDI_CMD_CLIP_PLANES:
            return ClipPlanes(context, reinterpret_cast<const GrDdiCmdClipPlanes*>(record));
        case DDI_CMD_COPY_BACK_BUFFER:
            return CopyBackBuffer(context, reinterpret_cast<const GrDdiCmdCopyBackBuffer*>(record));
        case DDI_CMD_DISABLE_CAPS:
            return DisableCaps(context, reinterpret_cast<const GrDdiCmdDisableCaps*>(record));
        case DDI_CMD_GET_DESCRIPTION:
            return Description(context, reinterpret_cast<const GrDdiCmdGetDescription*>(record));
        case DDI_CMD_FOG:
            SetFog(context, reinterpret_cast<const GrDdiCmdFog*>(record));
            return DDI_OK;
        case DDI_CMD_HAZE:
            SetHaze(context, reinterpret_cast<const GrDdiCmdHaze*>(record));
            return DDI_OK;
        case DDI_CMD_APPLY_SETTINGS:
            return ApplySettings(context);
        case DDI_CMD_END_FRAME:
            return EndFrame(context, reinterpret_cast<const GrDdiCmdEndFrame*>(record));
        case DDI_CMD_READ_BACK:
            return ReadBack(context, reinterpret_cast<const GrDdiCmdReadBack*>(record));
        case DDI_CMD_RENDER_TARGET:
            return RenderTarget(context, reinterpret_cast<const GrDdiCmdRenderTarget*>(record));
        case DDI_CMD_VIEWPORT:
            return Viewport(context, reinterpret_cast<const GrDdiCmdViewport*>(record));
        default:
            return DDI_ERR_FAILED;
    }
}
