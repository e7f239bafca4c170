// Direct3D 9 back end: the run-time binding to Direct3D 9, the adapter list
// and the built-in tables of graphics chips and driver workarounds.
#include <windows.h>
#include <ole2.h>
#include <d3d9.h>
#include <ddraw.h>
#include <dxdiag.h>
#include <stdio.h>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeguard.h"
#include "base/os/win32/osstr.h"
#include "base/rtl/log.h"
#include "engine/gr/dx9/dx9int.h"

namespace {

const GUID DX9_CLSID_DXDIAG_PROVIDER = {0xA65B8071, 0x3BFE, 0x4213, {0x9A, 0x5B, 0x49, 0x1D, 0xA4, 0x46, 0x1C, 0xA7}};
const GUID DX9_IID_DXDIAG_PROVIDER = {0x9C6B4CB0, 0x23F8, 0x49CC, {0xA3, 0xED, 0x45, 0xA5, 0x50, 0x00, 0xA6, 0xD2}};
const GUID DX9_IID_DIRECTDRAW7 = {0x15e65ec0, 0x3b9c, 0x11d2, {0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b}};

// Passed to Direct3DCreate9, which returns null when the runtime does not support the requested
// version; BindLoadSteps then fails.
const UINT DX9_SDK_VERSION = 32;
const unsigned MEGABYTE = 1048576;

// ---------------------------------------------------------------------------
// Built-in tables
// ---------------------------------------------------------------------------

#define DRV(a, b, c, d) (((uint64_t)(a) << 48) | ((uint64_t)(b) << 32) | ((uint64_t)(c) << 16) | (uint64_t)(d))
// Driver versions are compared as single 64-bit numbers with the most significant part on top:
// DRV(6, 13, 10, 4072) is 0x0006000D000A0FE8. Integer order is therefore version order.
const uint64_t DRV_ANY_LOW = 0;
const uint64_t DRV_ANY_HIGH = ~(uint64_t)0;

// Both ends of the device range are inclusive. vendorClass is also the index into VENDOR_NAMES,
// and chipClass is the key into PERF_CLASS_TABLE, so a class must keep the same number in all the
// tables.
struct ChipRow {
    uint16_t vendorId;
    uint16_t firstDevice;
    uint16_t lastDevice;
    uint8_t vendorClass;
    uint8_t chipClass;
};

// Graphics chips by PCI ids.  Every row of a vendor names the vendor's
// class; the first row whose device range holds the device names its chip
// class.  Each vendor's rows cover the device-id ranges of its Direct3D 9
// era chip families, each family with a chip class of its own inside the
// vendor's range; a chip that no row names keeps chip class 0, so only the
// vendor-wide workarounds apply to it.
const ChipRow CHIP_TABLE[] = {
    {0x121A, 0x0001, 0x0009, 1, 1},      // 3dfx
    {0x3D3D, 0x0001, 0x000A, 2, 2},      // 3dlabs
    {0x3D3D, 0x0020, 0x0030, 2, 3},
    {0x1002, 0x4742, 0x4758, 3, 8},      // ati
    {0x1002, 0x4C42, 0x4C59, 3, 9},
    {0x1002, 0x5144, 0x5159, 3, 13},
    {0x1002, 0x514C, 0x514F, 3, 15},
    {0x1002, 0x4E44, 0x4E45, 3, 21},
    {0x1002, 0x4144, 0x4148, 3, 20},
    {0x1002, 0x5960, 0x5965, 3, 16},
    {0x1002, 0x5B60, 0x5B65, 3, 22},
    {0x1002, 0x7100, 0x71FF, 3, 25},
    {0x8086, 0x7121, 0x7125, 4, 26},     // intel
    {0x8086, 0x3577, 0x3577, 4, 27},
    {0x8086, 0x2562, 0x2562, 4, 28},
    {0x8086, 0x2572, 0x2572, 4, 29},
    {0x8086, 0x2582, 0x2582, 4, 30},
    {0x8086, 0x2592, 0x2592, 4, 31},
    {0x8086, 0x2772, 0x2776, 4, 32},
    {0x102B, 0x0520, 0x0527, 5, 33},     // matrox
    {0x102B, 0x2527, 0x2538, 5, 34},
    {0x10DE, 0x0020, 0x0020, 6, 39},     // nvidia
    {0x10DE, 0x0028, 0x002F, 6, 40},
    {0x10DE, 0x00A0, 0x00A0, 6, 41},
    {0x10DE, 0x0100, 0x0103, 6, 42},
    {0x10DE, 0x0110, 0x0113, 6, 43},
    {0x10DE, 0x0150, 0x0153, 6, 44},
    {0x10DE, 0x0170, 0x018F, 6, 45},
    {0x10DE, 0x0200, 0x0203, 6, 46},
    {0x10DE, 0x0250, 0x0283, 6, 47},
    {0x10DE, 0x0300, 0x030F, 6, 46},
    {0x10DE, 0x0310, 0x031F, 6, 48},
    {0x10DE, 0x0320, 0x033F, 6, 49},
    {0x10DE, 0x0040, 0x004F, 6, 50},
    {0x10DE, 0x00C0, 0x00CF, 6, 51},
    {0x10DE, 0x0090, 0x009F, 6, 52},
    {0x12D2, 0x0018, 0x0019, 6, 38},     // nvidia (sgs)
    {0x5333, 0x8811, 0x8A26, 7, 53},     // s3
    {0x1039, 0x0300, 0x6330, 8, 55},     // sis
    {0x1023, 0x8500, 0x9960, 9, 57},     // trident
};

// Indexed by vendorClass, so the order must follow the class numbers used in CHIP_TABLE, for
// example 3 for ati and 6 for nvidia.
const wchar_t* const VENDOR_NAMES[] = {
    L"", L"", L"3dlabs", L"ati", L"intel", L"matrox", L"nvidia", L"", L"sis", L"",
};

// A row applies only when all its conditions hold, with the driver version in lowest <= version <
// limit. The bits of every row that applies are combined, so row order does not matter.
struct WorkaroundRow {
    uint8_t vendorClass;     // 0: any
    uint8_t chipClass;       // 0: any
    uint8_t windowsClass;    // 0: any
    uint64_t lowest;         // driver version, inclusive
    uint64_t limit;          // driver version, exclusive
    uint32_t bits;
};

// Driver workarounds: only rows for faults that are known to need one; a
// new row goes in when a driver is found to need it.
const WorkaroundRow WORKAROUND_TABLE[] = {
    {6, 0, 0, DRV_ANY_LOW, DRV(6, 0, 0, 0), 0x4000},
    {6, 0, 0, DRV_ANY_LOW, DRV(6, 13, 10, 4072), 0x800000},
    {4, 30, 0, DRV_ANY_LOW, DRV_ANY_HIGH, 0x4000040},
    {4, 26, 0, DRV_ANY_LOW, DRV_ANY_HIGH, 0x8000000},
    {3, 0, 1, DRV(4, 14, 1, 512), DRV_ANY_HIGH, 0x10800},
    {0, 0, 1, DRV_ANY_LOW, DRV_ANY_HIGH, 0x10800},
    {6, 0, 6, DRV_ANY_LOW, DRV_ANY_HIGH, 0x2000},
    {3, 0, 0, DRV(4, 14, 10, 0), DRV(4, 14, 10, 9138), 0x400000},
};

// Found by chipClass, not by position. A chip class without a row keeps the value 2 for both
// classes, which Dx9CompatFromIdentity sets beforehand.
struct PerfClassRow {
    uint8_t chipClass;
    uint8_t classA;
    uint8_t classB;
};

const PerfClassRow PERF_CLASS_TABLE[] = {
    {13, 1, 0}, {14, 1, 0}, {15, 1, 0}, {16, 1, 1}, {17, 1, 1}, {19, 1, 1}, {20, 1, 1},
    {21, 1, 1}, {22, 1, 1}, {23, 1, 1}, {24, 1, 1}, {25, 2, 2}, {26, 0, 0}, {27, 0, 0},
    {28, 0, 0}, {29, 0, 0}, {30, 1, 1}, {31, 1, 1}, {32, 1, 1}, {38, 0, 0}, {39, 0, 0},
    {40, 0, 0}, {41, 0, 0}, {42, 0, 0}, {43, 1, 1}, {44, 1, 1}, {46, 1, 1}, {45, 0, 1},
    {47, 0, 1}, {48, 0, 1}, {49, 1, 1}, {50, 2, 2}, {51, 2, 2}, {52, 2, 2},
};
// The row count is pinned here, so adding or removing a row means changing this number as well.
static_assert(sizeof(PERF_CLASS_TABLE) / sizeof(PERF_CLASS_TABLE[0]) == 34, "34 chip classes");

// Quality levels of non-maskable multisampling by anti-aliasing level.
const uint32_t QUALITY_NVIDIA[5] = {0, 0, 1, 2, 2};
const uint32_t QUALITY_OTHER[5] = {0, 0, 0, 1, 1};

// ---------------------------------------------------------------------------
// Binding state
// ---------------------------------------------------------------------------

struct Binding {
    // A null library or d3d marks a loading step still to be done; BindLoadSteps fills in just
    // what is missing.
    HMODULE library = nullptr;
    IDirect3D9* d3d = nullptr;
    // Counts the holders registered through Dx9BindAddRef. It is separate from the COM reference
    // count of d3d, of which the binding owns one.
    unsigned m_refCount = 0;
    // The adapter numbers callers pass are indices into this list, not Direct3D ordinals:
    // EnumAddAdapter may skip an adapter, and each record keeps its own ordinal for calls into
    // d3d.
    TArray<Dx9AdapterRecord> adapters{4};
    // Unload leaves this and videoMemory alone, so the slow memory queries are not repeated when
    // the library is loaded again.
    bool videoMemoryKnown = false;
    unsigned videoMemory = 0;
    // Stands in for the library's Direct3DCreate9 when set; null means the exported function is
    // used.
    Dx9CreateProc createProc = nullptr;

    // Releases the object before freeing the library, because the code of its Release lives in
    // that library. All members end up empty, so calling it twice is harmless and the next
    // BindLoad starts from the beginning.
    void Unload() {
        adapters.Clear();
        if (d3d) {
            d3d->Release();
            d3d = nullptr;
        }
        if (library) {
            FreeLibrary(library);
            library = nullptr;
        }
    }

    ~Binding() {
        ASSERT(!m_refCount);
        Unload();
    }
};

// The binding is built on the first call, so it can be used from other static initialisers, and it
// is unloaded by its destructor at process exit.
Binding& B() {
    static Binding binding;
    return binding;
}

// ---------------------------------------------------------------------------
// Video memory
// ---------------------------------------------------------------------------

// The DxDiag query runs under the processor-fault guard (it reaches into
// the display driver): a fault logs and answers what was read so far.
struct DxDiagCall {
    unsigned bytes;
};

void VideoMemoryFromDxDiagGuarded(void* arg);

// Returns 0 when the query fails or faults before a size was read; AdapterVideoMemory takes that
// as unknown and asks DirectDraw instead.
unsigned VideoMemoryFromDxDiag() {
    DxDiagCall call = {0};
    unsigned long code = 0;
    if (!ExeGuardRun(VideoMemoryFromDxDiagGuarded, &call, &code))
        LogMsg(LOG_SEVERITY_WARNING, "Exception while retrieving local video memory from dxdiag. (0x%08lx)", code);
    return call.bytes;
}

void VideoMemoryFromDxDiagGuarded(void* arg) {
    // Volatile makes the store reach the caller's structure at once, so a size already read
    // survives a fault in the cleanup below.
    volatile unsigned& bytes = static_cast<DxDiagCall*>(arg)->bytes;
    // CoInitialize also succeeds when COM was already initialised on this thread, and each success
    // must be balanced by one CoUninitialize. If it fails because the thread uses another
    // threading model, COM is still usable but must not be uninitialised here, hence the test at
    // the end.
    HRESULT init = CoInitialize(nullptr);
    IDxDiagProvider* provider = nullptr;
    IDxDiagContainer* root = nullptr;
    IDxDiagContainer* devices = nullptr;
    IDxDiagContainer* first = nullptr;
    if (SUCCEEDED(CoCreateInstance(DX9_CLSID_DXDIAG_PROVIDER, nullptr, CLSCTX_INPROC_SERVER,
                                   DX9_IID_DXDIAG_PROVIDER, reinterpret_cast<void**>(&provider)))) {
        DXDIAG_INIT_PARAMS params = {};
        params.dwSize = sizeof(params);
        params.dwDxDiagHeaderVersion = 111;
        // Leaves out the driver signature checks, which can be slow and are not needed to read a
        // memory size.
        params.bAllowWHQLChecks = FALSE;
        // Each step needs the container from the one before: the root, then the list of display
        // devices, then its first entry, \"0\". The chain stops at the first failure and leaves
        // the later pointers null.
        if (SUCCEEDED(provider->Initialize(&params)) && SUCCEEDED(provider->GetRootContainer(&root)) &&
            SUCCEEDED(root->GetChildContainer(L"DxDiag_DisplayDevices", &devices)) &&
            SUCCEEDED(devices->GetChildContainer(L"0", &first))) {
            VARIANT value;
            VariantInit(&value);
            // The property is a text that starts with a number of megabytes. The type is checked
            // before bstrVal is read, since the variant could hold another kind of value.
            if (SUCCEEDED(first->GetProp(L"szDisplayMemoryEnglish", &value)) && value.vt == VT_BSTR &&
                value.bstrVal)
                bytes = Dx9ParseMegabytes(value.bstrVal) * MEGABYTE;
            // Frees the string that GetProp handed over, and is also valid on a variant that was
            // left empty.
            VariantClear(&value);
        }
    }
    // Only the pointers that were obtained are released, children before parents, and all of them
    // before COM is uninitialised.
    if (first)
        first->Release();
    if (devices)
        devices->Release();
    if (root)
        root->Release();
    if (provider)
        provider->Release();
    if (SUCCEEDED(init))
        CoUninitialize();
}

typedef HRESULT(WINAPI* DirectDrawCreateProc)(GUID*, LPDIRECTDRAW*, IUnknown*);

// The fallback when DxDiag gives no size. It returns the total local video memory in bytes, or 0
// if any step fails. Both interfaces must be released before the library that implements them is
// freed.
unsigned VideoMemoryFromDirectDraw() {
    HMODULE library = LoadLibraryA("ddraw.dll");
    if (!library)
        return 0;
    DWORD total = 0;
    DirectDrawCreateProc create = reinterpret_cast<DirectDrawCreateProc>(
        reinterpret_cast<void*>(GetProcAddress(library, "DirectDrawCreate")));
    IDirectDraw* draw = nullptr;
    if (create && SUCCEEDED(create(nullptr, &draw, nullptr)) && draw) {
        IDirectDraw7* draw7 = nullptr;
        if (SUCCEEDED(draw->QueryInterface(DX9_IID_DIRECTDRAW7, reinterpret_cast<void**>(&draw7))) && draw7) {
            DDSCAPS2 caps = {};
            caps.dwCaps = DDSCAPS_LOCALVIDMEM | DDSCAPS_3DDEVICE;
            DWORD free = 0;
            // The call reports both total and free memory; the free amount is discarded because it
            // changes with what else is running.
            if (FAILED(draw7->GetAvailableVidMem(&caps, &total, &free)))
                total = 0;
            draw7->Release();
        }
        draw->Release();
    }
    FreeLibrary(library);
    return total;
}

// The first call decides the size for the life of the process, and later calls return it whatever
// flags they pass. A workaround flag that fixes the size comes before any query, so on such a chip
// neither DxDiag nor DirectDraw is started; with both flags set, 16 MB wins.
unsigned AdapterVideoMemory(unsigned compatFlags) {
    Binding& b = B();
    if (!b.videoMemoryKnown) {
        unsigned bytes;
        if (compatFlags & COMPAT_VIDMEM_16MB)
            bytes = 16 * MEGABYTE;
        else if (compatFlags & COMPAT_VIDMEM_64MB)
            bytes = 64 * MEGABYTE;
        else {
            bytes = VideoMemoryFromDxDiag();
            if (!bytes)
                bytes = VideoMemoryFromDirectDraw();
        }
        b.videoMemory = bytes;
        b.videoMemoryKnown = true;
    }
    return b.videoMemory;
}

// ---------------------------------------------------------------------------
// Adapters
// ---------------------------------------------------------------------------

struct ProbeUser {
    // Borrowed without a reference; the structure lives on the stack of EnumAddAdapter and is used
    // only during its call to Dx9CapsFromD3D.
    IDirect3D9* d3d;
    UINT ordinal;
    D3DDEVTYPE type;
};

// Passed as a callback so that Dx9CapsFromD3D can work from plain caps without a Direct3D object.
// It asks about full-screen use (the FALSE argument) with a 32-bit X8R8G8B8 surface.
bool ProbeMultisample(void* user, D3DMULTISAMPLE_TYPE type, DWORD* qualityLevels) {
    ProbeUser* probe = static_cast<ProbeUser*>(user);
    return SUCCEEDED(probe->d3d->CheckDeviceMultiSampleType(probe->ordinal, probe->type, D3DFMT_X8R8G8B8, FALSE,
                                                            type, qualityLevels));
}

// Sets neutral values first, so a reference device or an adapter whose identifier cannot be read
// leaves with no workarounds and performance class 2. deviceType and ordinal must already be
// filled in.
void CompatApply(IDirect3D9* d3d, Dx9AdapterRecord* record) {
    record->compatFlags = 0;
    record->perfClassA = 2;
    record->perfClassB = 2;
    if (record->deviceType != DX9_DEVTYPE_HAL)
        return;
    D3DADAPTER_IDENTIFIER9 identifier = {};
    HRESULT hr = d3d->GetAdapterIdentifier(record->ordinal, 0, &identifier);
    DX9_ASSERT_RESULT(hr);
    if (FAILED(hr))
        return;
    Dx9CompatFromIdentity(record, identifier.VendorId, identifier.DeviceId,
                          (uint64_t)identifier.DriverVersion.QuadPart,
                          Dx9WindowsVersionClass(LOWORD(GetVersion())));
}

void EnumAddAdapter(IDirect3D9* d3d, UINT ordinal, D3DDEVTYPE type) {
    D3DCAPS9 caps = {};
    if (FAILED(d3d->GetDeviceCaps(ordinal, type, &caps)))
        return;
    // A HAL device is accepted only if it rasterises in hardware, and any other type only if it
    // does not; an adapter that fails this gets no record.
    bool hwRaster = (caps.DevCaps & D3DDEVCAPS_HWRASTERIZATION) != 0;
    if ((type == D3DDEVTYPE_HAL) != hwRaster)
        return;
    // The pointer refers to storage inside the array, so it must not be used after another record
    // is added.
    Dx9AdapterRecord* record = B().adapters.GrowZero(1);
    record->ordinal = ordinal;
    record->deviceType = type == D3DDEVTYPE_HAL ? DX9_DEVTYPE_HAL : DX9_DEVTYPE_REF;
    // This must come before the memory and caps steps: both read compatFlags, and Dx9CapsFromD3D
    // also reads vendorId.
    CompatApply(d3d, record);
    // Dx9CompatFromIdentity sets this flag for every adapter it identifies, so the test here
    // matters for one whose identity could not be read.
    if (!caps.MaxUserClipPlanes)
        record->compatFlags |= COMPAT_CLIP_PLANE_IN_SHADER;
    record->videoMemory = AdapterVideoMemory(record->compatFlags);
    ProbeUser probe = {d3d, ordinal, type};
    Dx9CapsFromD3D(record, caps, ProbeMultisample, &probe);
}

void EnumAdapters(IDirect3D9* d3d) {
    Binding& b = B();
    b.adapters.Clear();
    UINT count = d3d->GetAdapterCount();
    for (UINT ordinal = 0; ordinal < count; ++ordinal)
        EnumAddAdapter(d3d, ordinal, D3DDEVTYPE_HAL);
    b.adapters.SetAlloc(b.adapters.Count());
}

typedef IDirect3D9*(WINAPI* Direct3DCreate9Proc)(UINT);

bool BindLoadSteps();

void BindLoadGuarded(void* arg) {
    *static_cast<bool*>(arg) = BindLoadSteps();
}

// The loading steps run under the processor-fault guard (Direct3DCreate9
// and the adapter queries reach into the driver): a fault logs, forgets
// the library and the object without releasing them (their state is
// unknown) and fails, so that Direct3D counts as unavailable.
bool BindLoad() {
    volatile bool loaded = false;
    unsigned long code = 0;
    if (ExeGuardRun(BindLoadGuarded, (void*)&loaded, &code))
        return loaded;
    LogMsg(LOG_SEVERITY_WARNING, "Direct3D9 initialization exception caught (0x%08lx)", code);
    Binding& b = B();
    b.library = nullptr;
    b.d3d = nullptr;
    b.adapters.Clear();
    return false;
}

// Can be repeated: steps already done are skipped, and after a failure the next call resumes at
// the step that failed. Adapters are enumerated only when a new object is created, so the list
// always belongs to the current d3d.
bool BindLoadSteps() {
    Binding& b = B();
    if (!b.library) {
        b.library = LoadLibraryA("d3d9.dll");
        if (!b.library)
            return false;
    }
    if (!b.d3d) {
        // Even with a replacement procedure, d3d9.dll has been loaded by this point; only the
        // creation of the object is replaced.
        Dx9CreateProc create = b.createProc;
        if (!create)
            create = reinterpret_cast<Dx9CreateProc>(
                reinterpret_cast<void*>(GetProcAddress(b.library, "Direct3DCreate9")));
        if (!create)
            return false;
        b.d3d = create(DX9_SDK_VERSION);
        if (!b.d3d)
            return false;
        EnumAdapters(b.d3d);
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------
// Tables
// ---------------------------------------------------------------------------

unsigned Dx9WindowsVersionClass(unsigned version) {
    // The low byte is the major version and the high byte the minor one, as GetVersion returns
    // them: 0x0105 is 5.1 and gives class 5. Unlisted versions give 0, which matches only the
    // workaround rows that accept any Windows.
    switch (version & 0xFFFF) {
        case 0x0004: return 1;
        case 0x0A04: return 2;
        case 0x5A04: return 3;
        case 0x0005: return 4;
        case 0x0105: return 5;
        case 0x0006: return 6;
        default: return 0;
    }
}

// Maps an adapter's identity to workarounds, performance classes and vendor name without touching
// Direct3D. For example, vendor 0x8086 with device 0x2582 is vendor class 4, chip class 30; on
// Windows class 5 it collects 0x4000040 and gets performance classes 1 and 1.
void Dx9CompatFromIdentity(Dx9AdapterRecord* record, unsigned vendorId, unsigned deviceId, uint64_t driverVersion,
                           unsigned windowsClass) {
    record->deviceId = deviceId;
    record->vendorId = vendorId;
    unsigned vendorClass = 0;
    unsigned chipClass = 0;
    for (const ChipRow& row : CHIP_TABLE) {
        if (row.vendorId != vendorId)
            continue;
        // Set before the range test, so a known vendor's unlisted device still gets its vendor
        // class.
        vendorClass = row.vendorClass;
        if (deviceId >= row.firstDevice && deviceId <= row.lastDevice) {
            chipClass = row.chipClass;
            break;
        }
    }
    unsigned flags = 0;
    // There is no break, since several rows may apply. An nvidia driver 6.13.10.3000 on Windows
    // class 5 is past the limit of the first row but below that of the second, and so collects
    // only 0x800000.
    for (const WorkaroundRow& row : WORKAROUND_TABLE) {
        if (row.vendorClass && row.vendorClass != vendorClass)
            continue;
        if (row.chipClass && row.chipClass != chipClass)
            continue;
        if (row.windowsClass && row.windowsClass != windowsClass)
            continue;
        if (driverVersion < row.lowest || driverVersion >= row.limit)
            continue;
        flags |= row.bits;
    }
    record->compatFlags = flags | COMPAT_CLIP_PLANE_IN_SHADER;
    record->perfClassA = 2;
    record->perfClassB = 2;
    if (chipClass) {
        for (const PerfClassRow& row : PERF_CLASS_TABLE) {
            if (row.chipClass == chipClass) {
                record->perfClassA = row.classA;
                record->perfClassB = row.classB;
                break;
            }
        }
    }
    const wchar_t* name = vendorClass < sizeof(VENDOR_NAMES) / sizeof(VENDOR_NAMES[0]) ? VENDOR_NAMES[vendorClass] : L"";
    // Copies at most 31 characters and always writes a terminator.
    lstrcpynW(record->vendorName, name, 32);
}

// Turns the device caps into the renderer's capability bits, then lets the workarounds in
// compatFlags correct them. The record must come in zeroed, with deviceType, vendorId and
// compatFlags set; nonMaskable, for one, is only ever set here and never cleared. The order of the
// shader steps matters.
void Dx9CapsFromD3D(Dx9AdapterRecord* record, const D3DCAPS9& caps, Dx9MultisampleProbe probe, void* user) {
    record->clipPlanes = caps.MaxUserClipPlanes;
    record->psVersion = caps.PixelShaderVersion;
    record->vsVersion = caps.VertexShaderVersion;
    // A stage is usable only if it can be both blended and sampled, so the smaller limit counts.
    record->textureStages = caps.MaxTextureBlendStages < caps.MaxSimultaneousTextures ? caps.MaxTextureBlendStages
                                                                                      : caps.MaxSimultaneousTextures;
    unsigned bits = DX9_CAP_BASE;
    if (record->deviceType == DX9_DEVTYPE_HAL) {
        bits |= DX9_CAP_HAL;
        if (caps.DevCaps & D3DDEVCAPS_HWRASTERIZATION)
            bits |= DX9_CAP_HW_RASTER;
        if (caps.DevCaps & D3DDEVCAPS_HWTRANSFORMANDLIGHT)
            bits |= DX9_CAP_HW_TNL;
    } else {
        bits |= DX9_CAP_REF;
    }
    if (caps.Caps2 & D3DCAPS2_FULLSCREENGAMMA)
        bits |= DX9_CAP_GAMMA;
    // The bits add up: a maximum of 8 sets the bits for 4 and 8 but not the one for 16.
    if ((caps.TextureFilterCaps & D3DPTFILTERCAPS_MINFANISOTROPIC) && !(record->compatFlags & COMPAT_NO_ANISOTROPY)) {
        if (caps.MaxAnisotropy > 3)
            bits |= DX9_CAP_ANISOTROPY_4;
        if (caps.MaxAnisotropy > 7)
            bits |= DX9_CAP_ANISOTROPY_8;
        if (caps.MaxAnisotropy > 15)
            bits |= DX9_CAP_ANISOTROPY_16;
    }
    if (caps.TextureFilterCaps & D3DPTFILTERCAPS_MIPFLINEAR)
        bits |= DX9_CAP_TRILINEAR;
    if (caps.CubeTextureFilterCaps & D3DPTFILTERCAPS_MIPFPOINT)
        bits |= DX9_CAP_CUBE_MIPMAP;
    // Shader version numbers grow with the version and are 0 without support, so plain comparisons
    // work and a 2.0 device gets all three pixel shader bits.
    if (caps.PixelShaderVersion >= D3DPS_VERSION(1, 1))
        bits |= DX9_CAP_PS_11;
    if (caps.PixelShaderVersion >= D3DPS_VERSION(1, 4))
        bits |= DX9_CAP_PS_14;
    if (caps.PixelShaderVersion >= D3DPS_VERSION(2, 0))
        bits |= DX9_CAP_PS_20;
    if (caps.VertexShaderVersion > D3DVS_VERSION(1, 0))
        bits |= DX9_CAP_VS;
    // Without the POW2 cap any texture size is allowed; with it, the conditional cap still permits
    // other sizes under restrictions, and that counts as support here.
    if (!(caps.TextureCaps & D3DPTEXTURECAPS_POW2) || (caps.TextureCaps & D3DPTEXTURECAPS_NONPOW2CONDITIONAL))
        bits |= DX9_CAP_NONPOW2;

    if (record->compatFlags & COMPAT_FORCE_VS11) {
        // Forcing vertex shaders 1.1 reports them, and hardware transform, regardless of the
        // device's own caps. It therefore relies on the other flag being set along with it.
        ASSERT_MSG(record->compatFlags & COMPAT_DISABLE_HARDWARE_VERTEX_PROCESSING,
                   "device->compatFlags & COMPAT_DISABLE_HARDWARE_VERTEX_PROCESSING");
        record->vsVersion = D3DVS_VERSION(1, 1);
        bits |= DX9_CAP_VS | DX9_CAP_HW_TNL;
    }
    // Vertex shaders are kept only alongside pixel shaders 1.1, and this applies to forced ones
    // too. The test must run before COMPAT_NO_PS11 clears the pixel shader bit, so that this
    // workaround turns off pixel shaders without taking vertex shaders with it.
    if ((bits & DX9_CAP_VS) && !(bits & DX9_CAP_PS_11))
        bits &= ~DX9_CAP_VS;
    if (record->compatFlags & COMPAT_NO_PS11)
        bits &= ~DX9_CAP_PS_11;
    if (record->compatFlags & COMPAT_NO_VS)
        bits &= ~DX9_CAP_VS;

    if (bits & DX9_CAP_VS) {
        bits |= DX9_CAP_VS_HW;
        record->vertexLimit = 128;
        unsigned constants = caps.MaxVertexShaderConst;
        // Kept within 96 to 256. The lower bound also covers forced vertex shaders on a device
        // that reports no constants: 0 becomes 96.
        record->vsConstants = constants < 96 ? 96 : constants > 256 ? 256 : constants;
    } else {
        record->vertexLimit = 0;
        record->vsConstants = 0;
    }

    // Points at a static table, so copies of the record may share it and nobody frees it.
    record->qualityTable = record->vendorId == 0x10DE ? QUALITY_NVIDIA : QUALITY_OTHER;
    // A null probe is allowed and leaves every multisampling bit clear.
    if (!(record->compatFlags & COMPAT_NO_MULTISAMPLE) && probe) {
        static const D3DMULTISAMPLE_TYPE TYPES[4] = {D3DMULTISAMPLE_2_SAMPLES, D3DMULTISAMPLE_3_SAMPLES,
                                                     D3DMULTISAMPLE_4_SAMPLES, D3DMULTISAMPLE_8_SAMPLES};
        static const unsigned CAPS[4] = {DX9_CAP_MSAA_2, DX9_CAP_MSAA_3, DX9_CAP_MSAA_4, DX9_CAP_MSAA_8};
        for (unsigned i = 0; i < 4; ++i) {
            DWORD levels = 0;
            if (probe(user, TYPES[i], &levels))
                bits |= CAPS[i];
        }
        DWORD quality = 0;
        // Non-maskable multisampling is tried only when none of 2, 3 or 4 samples is available.
        // The number of quality levels then decides which sample bits are reported: 2 levels on
        // nvidia set the bits for 2, 3 and 4, while 1 level on another vendor sets those for 2 and
        // 4.
        if (!(bits & (DX9_CAP_MSAA_2 | DX9_CAP_MSAA_3 | DX9_CAP_MSAA_4)) &&
            probe(user, D3DMULTISAMPLE_NONMASKABLE, &quality)) {
            record->nonMaskable = 1;
            bits |= DX9_CAP_MSAA_2;
            if (record->vendorId == 0x10DE) {
                if (quality >= 1)
                    bits |= DX9_CAP_MSAA_3;
                if (quality >= 2)
                    bits |= DX9_CAP_MSAA_4;
            } else if (quality >= 1) {
                bits |= DX9_CAP_MSAA_4;
            }
        }
    }
    record->caps = bits;
}

// Reads the leading number and ignores what follows, so \"256.0 MB\" gives 256; null or text
// without a leading number gives 0. Base 0 also accepts hexadecimal and octal prefixes. The limit
// follows from the caller's multiplication: 4095 * 1048576 is 4293918720, which fits in 32 bits,
// whereas 4096 megabytes would wrap to 0.
unsigned Dx9ParseMegabytes(const wchar_t* text) {
    if (!text)
        return 0;
    unsigned long value = wcstoul(text, nullptr, 0);
    // The byte count is kept in 32 bits: larger memories read as the most
    // that fits rather than wrapping to a small or zero size.
    if (value > 4095)
        value = 4095;
    return (unsigned)value;
}

// ---------------------------------------------------------------------------
// Binding
// ---------------------------------------------------------------------------

IDirect3D9* Dx9BindGet() {
    if (!BindLoad())
        return nullptr;
    return B().d3d;
}

// The count goes up even when Direct3D is unavailable, so every call must be matched by a
// Dx9BindRelease whatever it returned.
bool Dx9BindAddRef() {
    bool available = BindLoad();
    ++B().m_refCount;
    return available;
}

// The last release unloads the object, the library and the adapter list; an unmatched release
// asserts and leaves the count at 0.
void Dx9BindRelease() {
    Binding& b = B();
    ASSERT(b.m_refCount);
    if (!b.m_refCount)
        return;
    if (--b.m_refCount == 0)
        b.Unload();
}

unsigned Dx9BindGetRefCount() { return B().m_refCount; }

// Returns the previous procedure so that a caller can put it back; null restores the library's
// own.
Dx9CreateProc Dx9BindSetCreateProc(Dx9CreateProc proc) {
    Binding& b = B();
    Dx9CreateProc previous = b.createProc;
    b.createProc = proc;
    // The object in hand came from the previous procedure: the next use
    // loads afresh, unless device contexts still hold it.
    if (!b.m_refCount)
        b.Unload();
    return previous;
}

// Does not load anything: until a successful load, and again after an unload, the list is empty
// and every index fails.
bool Dx9AdapterCopy(unsigned index, Dx9AdapterRecord* out) {
    Binding& b = B();
    if (index >= b.adapters.Count())
        return false;
    *out = b.adapters[index];
    return true;
}

unsigned Dx9AdapterCount() { return B().adapters.Count(); }

void Dx9AssertResult(HRESULT result, const char* sourcePath, int line) {
    char text[64];
    snprintf(text, sizeof(text), "!FAILED(result), result = 0x%x", (unsigned)result);
    AssertFail(text, sourcePath, line);
}

int Dx9AdapterInfo(const GrDdiCmdAdapterInfo* cmd) {
    // Must come before the list is looked at, because loading is what fills it.
    IDirect3D9* d3d = Dx9BindGet();
    if (!d3d)
        return DDI_ERR_NO_D3D;
    Binding& b = B();
    if (cmd->adapter >= b.adapters.Count())
        return DDI_ERR_NO_DEVICE;
    const Dx9AdapterRecord& record = b.adapters[cmd->adapter];
    D3DADAPTER_IDENTIFIER9 identifier = {};
    HRESULT hr = d3d->GetAdapterIdentifier(record.ordinal, 0, &identifier);
    DX9_ASSERT_RESULT(hr);
    // The buffer length must not be 0, or the terminator below would be written in front of the
    // buffer. If the identifier could not be read, an empty description is converted and the other
    // results are still delivered.
    if (cmd->description && cmd->descriptionChars) {
        identifier.Description[sizeof(identifier.Description) - 1] = 0;
        StrAnsiToWide(cmd->description, SUCCEEDED(hr) ? identifier.Description : "", cmd->descriptionChars);
        cmd->description[cmd->descriptionChars - 1] = 0;
    }
    if (cmd->flags)
        *cmd->flags = record.caps;
    if (cmd->videoMemory)
        *cmd->videoMemory = record.videoMemory;
    return DDI_OK;
}

int Dx9DisplayMode(const GrDdiCmdDisplayMode* cmd) {
    IDirect3D9* d3d = Dx9BindGet();
    if (!d3d)
        return DDI_ERR_NO_D3D;
    Binding& b = B();
    if (cmd->adapter >= b.adapters.Count())
        return DDI_ERR_NO_DEVICE;
    UINT ordinal = b.adapters[cmd->adapter].ordinal;
    // modeIndex counts only the X8R8G8B8 modes of this adapter, the same set EnumAdapterModes
    // walks below.
    if (cmd->modeIndex >= d3d->GetAdapterModeCount(ordinal, D3DFMT_X8R8G8B8))
        return DDI_ERR_NO_MODE;
    D3DDISPLAYMODE mode = {};
    HRESULT hr = d3d->EnumAdapterModes(ordinal, D3DFMT_X8R8G8B8, cmd->modeIndex, &mode);
    DX9_ASSERT_RESULT(hr);
    if (FAILED(hr))
        return DDI_ERR_NO_MODE;
    // Formats with eight bits per colour channel report 24, whether or not they carry a fourth
    // byte; anything else reports 16.
    bool bits24 = mode.Format == D3DFMT_R8G8B8 || mode.Format == D3DFMT_A8R8G8B8 || mode.Format == D3DFMT_X8R8G8B8;
    if (cmd->width)
        *cmd->width = mode.Width;
    if (cmd->height)
        *cmd->height = mode.Height;
    if (cmd->colorBits)
        *cmd->colorBits = bits24 ? 24 : 16;
    if (cmd->refreshRate)
        *cmd->refreshRate = mode.RefreshRate;
    return DDI_OK;
}
