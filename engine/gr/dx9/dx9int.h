// Direct3D 9 back end: the device context and the functions its modules
// share (entry and dispatch, binding and adapters, device window, device
// life and frames).
#pragma once
#include <windows.h>
#include <d3d9.h>
#include <stdint.h>

#include "base/rtl/array.h"
#include "engine/gr/grddi.h"
#include "engine/gr/grdev.h"
#include "engine/gr/dx9/dx9buffer.h"
#include "engine/gr/dx9/dx9draw.h"
#include "engine/gr/dx9/dx9drawconst.h"

// ---------------------------------------------------------------------------
// Capability bits of an adapter (Dx9AdapterRecord::caps, reported as
// GR_METRIC_CAPS)
// ---------------------------------------------------------------------------
enum : unsigned {
    DX9_CAP_CUBE_MIPMAP = 0x1,
    DX9_CAP_ANISOTROPY_4 = 0x2,
    DX9_CAP_ANISOTROPY_8 = 0x4,
    DX9_CAP_ANISOTROPY_16 = 0x8,
    DX9_CAP_TRILINEAR = 0x10,
    DX9_CAP_GAMMA = 0x20,
    DX9_CAP_HAL = 0x40,
    DX9_CAP_HW_RASTER = 0x80,
    DX9_CAP_HW_TNL = 0x100,
    DX9_CAP_MSAA_2 = 0x400,
    DX9_CAP_MSAA_3 = 0x800,
    DX9_CAP_MSAA_4 = 0x1000,
    DX9_CAP_MSAA_8 = 0x2000,
    DX9_CAP_NONPOW2 = 0x4000,
    DX9_CAP_PS_11 = 0x8000,
    DX9_CAP_PS_14 = 0x10000,
    DX9_CAP_PS_20 = 0x20000,
    DX9_CAP_REF = 0x40000,
    DX9_CAP_RENDER_TARGET = 0x80000,        // some format can be a render-target texture
    DX9_CAP_RENDER_TARGET_ALPHA = 0x100000, // some format with alpha can
    DX9_CAP_STENCIL = 0x200000,
    DX9_CAP_VS_HW = 0x400000,
    DX9_CAP_VS = 0x800000,
    DX9_CAP_BASE = 0x2000000,
};

// Workaround bits (Dx9AdapterRecord::compatFlags), from the built-in tables.
enum : unsigned {
    COMPAT_CLIP_PLANE_IN_SHADER = 0x1,
    COMPAT_NO_SETCURSOR = 0x2,
    COMPAT_RT_MATCH_16BIT = 0x4,           // 16-bit render targets only on a 16-bit back buffer
    COMPAT_NO_HAZE = 0x8,
    COMPAT_NO_ANISOTROPY = 0x10,
    COMPAT_DISABLE_HARDWARE_VERTEX_PROCESSING = 0x40,
    COMPAT_LOCK_NO_FLAGS = 0x100,
    COMPAT_NO_MULTISAMPLE = 0x200,
    COMPAT_NO_PS11 = 0x800,
    COMPAT_NO_RENDER_TARGETS = 0x1000,
    COMPAT_NO_RESET_ON_APPLY = 0x2000,
    COMPAT_WINDOWED_NO_STENCIL = 0x4000,
    COMPAT_NO_32BIT_TEXTURES = 0x8000,     // no ARGB 8888, XRGB 8888 or RGB 888 textures
    COMPAT_NO_VS = 0x10000,
    COMPAT_SOFTWARE_SKINNING = 0x20000,
    COMPAT_CLEAR_BACK_BUFFER = 0x80000,
    COMPAT_NO_DXT1_ALPHA = 0x200000,       // DXT1 with one-bit alpha draws wrongly
    COMPAT_OLD_DRIVER = 0x400000,
    COMPAT_RT_DEPTH = 0x800000,
    COMPAT_FORCE_VS11 = 0x4000000,
    COMPAT_VIDMEM_16MB = 0x8000000,
    COMPAT_VIDMEM_64MB = 0x10000000,
};

// Device types of an adapter record.
enum : unsigned {
    DX9_DEVTYPE_HAL = 1,
    DX9_DEVTYPE_REF = 2,
};

// One adapter: what Direct3D reports combined with the built-in tables.  The
// field order is fixed; the quality-table address is pointer-sized.
struct Dx9AdapterRecord {
    uint32_t ordinal;              // Direct3D adapter ordinal
    uint32_t compatFlags;          // COMPAT_*
    uint32_t deviceType;           // DX9_DEVTYPE_*
    uint32_t caps;                 // DX9_CAP_*
    uint32_t deviceId;             // PCI ids
    uint32_t vendorId;
    uint32_t clipPlanes;           // maximum user clip planes
    uint32_t vsConstants;          // 96..256, 0 without DX9_CAP_VS
    uint32_t vertexLimit;          // 128 with DX9_CAP_VS, else 0
    uint32_t nonMaskable;          // multisampling only as non-maskable
    const uint32_t* qualityTable;  // five quality levels by anti-aliasing level
    uint32_t perfClassA;           // 0..2
    uint32_t perfClassB;
    uint32_t psVersion;            // D3DPS_VERSION token
    uint32_t textureStages;
    wchar_t vendorName[32];        // empty for an unlisted vendor
    uint32_t vsVersion;            // D3DVS_VERSION token
    uint32_t videoMemory;          // bytes
};

enum : unsigned { DX9_LIGHT_SLOTS = 32 };

struct Dx9Plane {
    float v[4];
};

// ---------------------------------------------------------------------------
// Device context: one per device id, from the create-device record to the
// destroy-device record.
// ---------------------------------------------------------------------------
struct Dx9Context {
    unsigned deviceId;
    Dx9AdapterRecord adapter;
    IDirect3DDevice9* device;
    unsigned devLost;              // lost: a reset is due
    unsigned drawInBatch;
    unsigned resetPending;         // ask the game for new settings at frame end
    unsigned frameCounter;         // never 0
    unsigned inScene;
    HWND devWindow;
    unsigned devMode;              // GR_MODE_* last applied
    unsigned devRenderTarget;      // texture id, DDI_INVALID_ID: back buffer
    TArray<Dx9Plane>* clipPlanes;
    Dx9Light lights[DX9_LIGHT_SLOTS];  // by light slot, from the light records

    // Device window.
    unsigned desktopWidth, desktopHeight, desktopRefresh;
    D3DFORMAT desktopFormat;
    RECT workArea;
    RECT frameMargins;             // window rectangle minus client rectangle
    RECT clientRect;               // screen coordinates
    HMONITOR monitor;
    unsigned cursorTextureId;
    int cursorHotX, cursorHotY;
    HCURSOR cursor;
    STICKYKEYS savedStickyKeys;
    unsigned stickyKeysSaved;
    unsigned pendingFlags;         // state bits that arrived during an application

    // Device and frames.
    unsigned frameBytes;
    unsigned textureBudget;
    unsigned fogEnabled;
    float fogColor[4];
    unsigned fogColorArgb;
    float fogParams[4];            // start, end, 1 / (end - start), end / (end - start)
    unsigned hazeEnabled;
    float hazeParams[4];           // near, 1 / (2 (far - near)), 1 / (far - near), far / (far - near)
    float viewport[4];             // x0, y0, x1, y1; y upward
    unsigned depthDisabled;
    unsigned bbWidth, bbHeight;
    unsigned modeWidth, modeHeight, modeRefresh;
    D3DFORMAT modeFormat;
    D3DFORMAT bbFormat;
    D3DFORMAT depthFormat;
    D3DMULTISAMPLE_TYPE msType;
    unsigned msQuality;
    unsigned stencil;
    unsigned softwareVp;
    unsigned fullScreen;           // the device was last made full screen
    unsigned dialogMode;
    unsigned shaderQuality;
    unsigned extraQuality;
    unsigned boneLimit;
    unsigned frustumId;
    float frustumMatrix[16];
    unsigned frustumHasMatrix;
    IDirect3DSurface9* backBuffer;
    IDirect3DSurface9* depthSurface;
    IDirect3DSurface9* rtDepth;
    unsigned rtDepthWidth, rtDepthHeight;
    IDirect3DSurface9* readBack;
    unsigned readBackWidth, readBackHeight;
    D3DFORMAT readBackFormat;
    unsigned minFrameTime;         // ms
    uint64_t lastPresent;          // file time

    // Vertex declarations (dx9fvf.cpp) and shaders (dx9shadercache.cpp).
    struct Dx9FvfDeclCache* fvfDecls;
    struct Dx9ShaderCache* shaderCache;
    // Back-end shaders (dx9shadermat.cpp): by material shader id, grown
    // with nulls, and the list of all of them.
    class Dx9Shader** shaderArray;
    unsigned shaderArrayCount;
    class Dx9Shader* shaderList;

    // Textures (dx9tex.cpp).
    struct Dx9Texture** texArray;  // by texture id, grown with nulls
    unsigned texArrayCount;
    struct Dx9Texture* texHead;    // least recently used first
    struct Dx9Texture* texTail;
    unsigned texFormatMask;        // bit F: GR format F can be a texture
    unsigned texSupportedRenderTargets;
    unsigned texBaseLod;
    unsigned texReducedCount;      // textures whose LOD is above the base
    unsigned texLastReduction;     // frame of the last detail reduction
    unsigned texFrameBytes;        // bytes of the textures used this frame
    unsigned samplerCount;
    unsigned samplerIds[8];        // DDI_INVALID_ID: none
    unsigned rtUseDepth;           // the render-target texture has a depth surface

    // Shader state tables (dx9shader.cpp): a set mask bit means the device
    // holds the value beside it, else the state's default.
    uint32_t rsMask[2];
    uint32_t rsValues[64];
    uint32_t samplerMask[7];
    uint32_t samplerValues[7][32];
    uint32_t stageMask[7];
    uint32_t stageValues[7][32];
    float psConstants[8][4];       // the shader constants the device holds
    float vsConstants[53][4];
    uint64_t vsPending;            // cached vertex registers changed since last sent (bit per register)
    Dx9ConstState drawConst;       // the camera and lights of the draw constants (dx9drawconst.cpp)
    // Buffers (dx9buffer.cpp): the allocator and the per-geoset caches
    // indexed by geoset id.
    IDx9::DxBufferAllocator* bufferAllocator;
    struct Dx9GeosetVb* geosetVb;
    struct Dx9GeosetIb* geosetIb;
    unsigned geosetCacheCount;
    // Draw batches (dx9draw.cpp): what was last set on the device.
    Dx9DrawState drawState;
    uint32_t drawAmbient;          // D3DRS_AMBIENT as set last
    // Performance display (dx9perf.cpp); null until first shown.
    struct Dx9PerfDisplay* perfDisplay;
};

// ---------------------------------------------------------------------------
// Entry and dispatch (dx9ddi.cpp)
// ---------------------------------------------------------------------------
int Dx9DdiDispatch(unsigned deviceId, Dx9Context* context, const GrDdiCommand* record, unsigned* advance);
void Dx9ContextCreate(Dx9Context* context);
void Dx9ContextDestroy(Dx9Context* context);
// The context of a device id, null when none (tests).
Dx9Context* Dx9ContextGet(unsigned deviceId);
// The thread that drives the back end, 0 when unclaimed (tests).
unsigned Dx9DdiGetThreadId();

// ---------------------------------------------------------------------------
// Binding, adapters and compatibility (dx9bind.cpp)
// ---------------------------------------------------------------------------
IDirect3D9* Dx9BindGet();
bool Dx9BindAddRef();
void Dx9BindRelease();
unsigned Dx9BindGetRefCount();
// Copies adapter record index into out; false when there is no such adapter.
bool Dx9AdapterCopy(unsigned index, Dx9AdapterRecord* out);
unsigned Dx9AdapterCount();
int Dx9AdapterInfo(const GrDdiCmdAdapterInfo* cmd);
int Dx9DisplayMode(const GrDdiCmdDisplayMode* cmd);
void Dx9AssertResult(HRESULT result, const char* sourcePath, int line);
#define DX9_ASSERT_RESULT(hr) \
    (FAILED(hr) ? Dx9AssertResult((hr), __FILE__, __LINE__) : (void)0)

// The procedure through which the binding obtains IDirect3D9 (normally the
// library's "Direct3DCreate9").  A replacement is called instead, with the
// same SDK version, each time the binding is loaded; null restores the
// library's.  Returns the previous replacement.
typedef IDirect3D9*(WINAPI* Dx9CreateProc)(UINT sdkVersion);
Dx9CreateProc Dx9BindSetCreateProc(Dx9CreateProc proc);

// The built-in tables, exposed for the adapter code and its tests.
// Windows version class of a system version number (GetVersion's low word).
unsigned Dx9WindowsVersionClass(unsigned version);
// Fills compatFlags, perfClassA/B and vendorName of record from the
// adapter's PCI ids and driver version.
void Dx9CompatFromIdentity(Dx9AdapterRecord* record, unsigned vendorId, unsigned deviceId,
                           uint64_t driverVersion, unsigned windowsClass);
// Capability and shader fields of a record from Direct3D's capabilities
// (steps after the compatibility bits are known); msaaProbe answers whether
// a sample type is accepted (quality levels out for non-maskable).
typedef bool (*Dx9MultisampleProbe)(void* user, D3DMULTISAMPLE_TYPE type, DWORD* qualityLevels);
void Dx9CapsFromD3D(Dx9AdapterRecord* record, const D3DCAPS9& caps, Dx9MultisampleProbe probe, void* user);
// Megabytes of a DxDiag memory text ("256.0 MB" gives 256).
unsigned Dx9ParseMegabytes(const wchar_t* text);

// ---------------------------------------------------------------------------
// Device window (dx9window.cpp)
// ---------------------------------------------------------------------------
bool Dx9CreateWindow(Dx9Context* context);
LRESULT CALLBACK Dx9WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void Dx9QueryDesktop(Dx9Context* context);
void Dx9ComputeWindowRect(Dx9Context* context, unsigned bits);
void Dx9PlaceWindow(Dx9Context* context);
void Dx9SetWindowStyle(Dx9Context* context);
void Dx9BuildCursor(Dx9Context* context);
void Dx9DestroyCursor(Dx9Context* context);
// Builds the cursor from 32 x 32 pixels: alpha (A 8, 32 bytes a row) and
// colour (32 or 16 bits per pixel).  Pixels with alpha below 128 are
// transparent.
HCURSOR Dx9CursorFromPixels(const uint8_t* alpha, void* color, unsigned colorBits, int hotX, int hotY);
int Dx9WindowCommand(Dx9Context* context, const GrDdiCommand* record);
HMONITOR Dx9MonitorFromWindow(HWND window, DWORD flags);
bool Dx9GetMonitorRects(HMONITOR monitor, RECT* monitorRect, RECT* workRect);
unsigned Dx9VisibleWindowCount();
void Dx9VisibleWindowAdd(int delta);
extern const char DX9_WINDOW_CLASS[];

// ---------------------------------------------------------------------------
// Device life and frames (dx9device.cpp)
// ---------------------------------------------------------------------------
int Dx9CreateContextDevice(Dx9Context* context, const GrDdiCmdCreateDevice* cmd);
int Dx9DeviceCommand(Dx9Context* context, const GrDdiCommand* record);
bool Dx9ApplyState(Dx9Context* context, unsigned bits);
bool Dx9ResetDevice(Dx9Context* context);
int Dx9BeginScene(Dx9Context* context);
void Dx9EndScene(Dx9Context* context);
void Dx9ReleaseSurfaces(Dx9Context* context, bool all);
void Dx9ReleaseResources(Dx9Context* context, bool destroy);
int Dx9ApplyViewport(Dx9Context* context, bool fromState);
// Makes a render-target texture (or the back buffer, DDI_INVALID_ID) the
// target; answers as the render-target command.
int Dx9SetRenderTarget(Dx9Context* context, unsigned textureId, bool useDepth);
int Dx9ApplyClipPlanes(Dx9Context* context);
void Dx9SetFrustum(Dx9Context* context, const float* matrix, unsigned frustumId);
void Dx9ApplyGamma(Dx9Context* context);
int Dx9DestroyDevice(Dx9Context* context);
// Reading a context metric of the current mode; false when undefined.
bool Dx9GetMetric(Dx9Context* context, unsigned metric, unsigned* value);
bool Dx9IsUpdating();
// Milliseconds to sleep after a present at file time now, given the
// previous paced present and the minimum frame time.
unsigned Dx9PaceDelay(uint64_t now, uint64_t lastPresent, unsigned minFrameTime);
// The gamma ramp for a gamma of g (16.16; 0 = 1.0) into ramp; when it equals
// current, the last entry of each channel is nudged so that the driver
// still takes it.
void Dx9BuildGammaRamp(unsigned gamma, const D3DGAMMARAMP* current, D3DGAMMARAMP* ramp);
