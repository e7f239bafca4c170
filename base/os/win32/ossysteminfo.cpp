// System information record.
#include "base/os/win32/ossysteminfo.h"

#include <windows.h>
#include <d3d8.h>
#include <ddraw.h>
#include <setupapi.h>
#include <winioctl.h>
#include <string.h>
#include <wchar.h>
#include <cpuid.h>
#include <x86intrin.h>

#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/exe/exetime.h"
#include "base/os/win32/osansi.h"
#include "base/rtl/log.h"

// Processor identification: vendor, signature and feature bits.
static void GetProcessorInfo(OsSystemInfo* info) {
#if defined(__i386__)
    // The identification instruction exists when the ID flag (bit 21) of the
    // flags register can be toggled.
    unsigned before, after;
    // Copies the flags to both outputs, flips bit 21 in the second, loads it and reads the flags
    // back. The last push and pop restore the original flags. If the bit did not change, the
    // processor has no CPUID and the record's processor fields stay zero.
    __asm__ volatile(
        "pushfl\n\t"
        "popl %0\n\t"
        "movl %0, %1\n\t"
        "xorl $0x200000, %1\n\t"
        "pushl %1\n\t"
        "popfl\n\t"
        "pushfl\n\t"
        "popl %1\n\t"
        "pushl %0\n\t"
        "popfl\n\t"
        : "=&r"(before), "=&r"(after)
        :
        : "cc");
    if (!((before ^ after) & 0x200000))
        return;
#endif
    unsigned eax, ebx, ecx, edx;
    __cpuid(0, eax, ebx, ecx, edx);
    unsigned maxLeaf = eax;
    // CPUID returns the vendor text in the order EBX, EDX, ECX: "Genu", "ineI", "ntel". The twelve
    // bytes carry no terminator, so the comparison below uses a fixed length.
    memcpy(info->processorVendor + 0, &ebx, 4);
    memcpy(info->processorVendor + 4, &edx, 4);
    memcpy(info->processorVendor + 8, &ecx, 4);
    if (maxLeaf < 1)
        return;

    __cpuid(1, eax, ebx, ecx, edx);
    unsigned features = edx, features2 = ecx;
    // The low 12 bits hold stepping, model and family, four bits each. A value of 0x000306A9 is
    // stored as 0x6A9, without the extended model and family.
    info->processorSignature = (uint16_t)(eax & 0xFFF);

    unsigned extFeatures = 0;
    __cpuid(0x80000000, eax, ebx, ecx, edx);
    // Leaf 0x80000000 reports the highest extended leaf. The feature leaf is read only when it is
    // covered; otherwise extFeatures stays 0 and the vendor-specific bit below is not set.
    if (eax >= 0x80000001) {
        __cpuid(0x80000001, eax, ebx, ecx, edx);
        extFeatures = edx;
    }

    unsigned bits = 0;
    if (!memcmp(info->processorVendor, "AuthenticAMD", 12) && (extFeatures & 0x80000000u))
        bits |= OS_CPU_FEATURE_AMD_EXT31;
    if (features & (1u << 15))
        bits |= OS_CPU_FEATURE_CMOV;
    if (features2 & (1u << 7))
        bits |= OS_CPU_FEATURE_ECX7;
    if (features & (1u << 28))
        bits |= OS_CPU_FEATURE_EDX28;
    if (features & (1u << 23))
        bits |= OS_CPU_FEATURE_MMX;
    if (features & (1u << 18))
        bits |= OS_CPU_FEATURE_EDX18;
    if (features & (1u << 25))
        bits |= OS_CPU_FEATURE_SSE;
    if (features & (1u << 26))
        bits |= OS_CPU_FEATURE_SSE2;
    if (features2 & 1u)
        bits |= OS_CPU_FEATURE_SSE3;
    if (features & (1u << 4))
        bits |= OS_CPU_FEATURE_TSC;
    info->processorFeatures = (uint16_t)bits;
}

// Operating-system version: the run-time version query of ntdll when it
// exists and succeeds, else the older version word.
static void GetOsVersion(OsSystemInfo* info) {
    typedef LONG(WINAPI * RtlGetVersionProc)(OSVERSIONINFOW*);
    HMODULE ntdll = GetModuleHandleW(L"ntdll");
    RtlGetVersionProc rtlGetVersion =
        ntdll ? (RtlGetVersionProc)(void*)GetProcAddress(ntdll, "RtlGetVersion") : nullptr;
    // This query gives the true version, whereas GetVersion may report an older one to a program
    // whose manifest does not name the running system. The module handle takes no reference, so
    // nothing is freed.
    if (rtlGetVersion) {
        OSVERSIONINFOW version = {};
        version.dwOSVersionInfoSize = sizeof(version);
        if (rtlGetVersion(&version) == 0) {
            info->osMajor = (uint8_t)version.dwMajorVersion;
            info->osMinor = (uint8_t)version.dwMinorVersion;
            return;
        }
    }
    DWORD word = GetVersion();
    // The low byte is the major and the next byte the minor version: low 16 bits of 0x0105 mean
    // 5.1.
    info->osMajor = (uint8_t)(word & 0xFF);
    info->osMinor = (uint8_t)((word >> 8) & 0xFF);
}

// Processor clock: counts time-stamp ticks over at least 100 ms of the
// millisecond tick at real-time priority.
static void MeasureProcessorClock(OsSystemInfo* info) {
    // Reads a bit stored by GetProcessorInfo, so that must run first. Without a time-stamp counter
    // the clock stays 0.
    if (!(info->processorFeatures & OS_CPU_FEATURE_TSC))
        return;
    HANDLE thread = GetCurrentThread();
    HANDLE process = GetCurrentProcess();
    int oldThreadPriority = GetThreadPriority(thread);
    DWORD oldClass = GetPriorityClass(process);
    // Raised so that other threads seldom interrupt the busy loops below, as lost time between
    // reading the two clocks would distort the result. Both loops spin without sleeping.
    SetThreadPriority(thread, THREAD_PRIORITY_TIME_CRITICAL);
    SetPriorityClass(process, REALTIME_PRIORITY_CLASS);

    unsigned start = ExeTimeGetMs();
    unsigned begin;
    // Waits for the millisecond count to change, so that the measurement starts at the edge of a
    // tick and not somewhere inside it.
    while ((begin = ExeTimeGetMs()) == start) {
    }
    uint64_t counterBegin = __rdtsc();
    unsigned elapsed;
    // The unsigned difference stays right when the counter wraps: from 0xFFFFFFF0 to 0x54 it is
    // 100. The loop ends with elapsed at 100 or more, so the division below cannot be by zero.
    while ((elapsed = ExeTimeGetMs() - begin) < 100) {
    }
    uint64_t counterEnd = __rdtsc();

    SetThreadPriority(thread, oldThreadPriority);
    // GetPriorityClass returns 0 on failure, and 0 is no class that could be set again.
    if (oldClass)
        SetPriorityClass(process, oldClass);
    // Ticks per millisecond divided by 1000 are MHz. The added term is a tenth of a MHz, which
    // lifts values just below a whole number: 299,995,000 ticks in 100 ms are 2999.95 MHz and give
    // 3000.
    uint64_t mhz = (counterEnd - counterBegin + 100ull * elapsed) / (1000ull * elapsed);
    info->processorMhz = (uint16_t)(mhz > 0xFFFF ? 0xFFFF : mhz);
}

// Rounds to the nearest megabyte by adding half of one before the shift, and caps the result to
// fit 16 bits: 1.5 MB gives 2, 1.4 MB gives 1, and 64 GB (65536 MB) gives 65535.
static uint16_t RoundMb(uint64_t bytes) {
    uint64_t mb = (bytes + 0x80000) >> 20;
    return (uint16_t)(mb > 0xFFFF ? 0xFFFF : mb);
}

static void GetConnectionState(OsSystemInfo* info) {
    typedef BOOL(WINAPI * ConnectedStateProc)(DWORD*, DWORD);
    HMODULE wininet = LoadLibraryW(L"wininet.dll");
    ConnectedStateProc query =
        wininet ? (ConnectedStateProc)(void*)GetProcAddress(wininet, "InternetGetConnectedState")
                : nullptr;
    if (!query) {
        info->state |= OS_SYSINFO_STATE_NO_CONN_QUERY;
    } else {
        DWORD flags = 0;
        // Bit 0 of the flags means a modem connection. It counts only when the query also reports
        // that a connection exists.
        if (query(&flags, 0) && (flags & 1))
            info->state |= OS_SYSINFO_STATE_MODEM;
    }
    if (wininet)
        FreeLibrary(wininet);
}

// DVD drive: the CD-ROM device interfaces whose path names a DVD drive or
// whose device reports the DVD device type.
static void FindDvdDrive(OsSystemInfo* info) {
    typedef HDEVINFO(WINAPI * GetClassDevsProc)(const GUID*, PCWSTR, HWND, DWORD);
    typedef BOOL(WINAPI * EnumDeviceInfoProc)(HDEVINFO, DWORD, SP_DEVINFO_DATA*);
    typedef BOOL(WINAPI * EnumInterfacesProc)(HDEVINFO, SP_DEVINFO_DATA*, const GUID*, DWORD,
                                              SP_DEVICE_INTERFACE_DATA*);
    typedef BOOL(WINAPI * InterfaceDetailProc)(HDEVINFO, SP_DEVICE_INTERFACE_DATA*,
                                               SP_DEVICE_INTERFACE_DETAIL_DATA_W*, DWORD, DWORD*,
                                               SP_DEVINFO_DATA*);
    typedef BOOL(WINAPI * DestroyListProc)(HDEVINFO);
    static const GUID cdromClass = {0x4D36E965, 0xE325, 0x11CE,
                                    {0xBF, 0xC1, 0x08, 0x00, 0x2B, 0xE1, 0x03, 0x18}};
    static const GUID cdromInterface = {0x53F56308, 0xB6BF, 0x11D0,
                                        {0x94, 0xF2, 0x00, 0xA0, 0xC9, 0x1E, 0xFB, 0x8B}};

    HMODULE setupapi = LoadLibraryW(L"setupapi.dll");
    GetClassDevsProc getClassDevs = nullptr;
    EnumDeviceInfoProc enumDeviceInfo = nullptr;
    EnumInterfacesProc enumInterfaces = nullptr;
    InterfaceDetailProc interfaceDetail = nullptr;
    DestroyListProc destroyList = nullptr;
    if (setupapi) {
        getClassDevs = (GetClassDevsProc)(void*)GetProcAddress(setupapi, "SetupDiGetClassDevsW");
        enumDeviceInfo =
            (EnumDeviceInfoProc)(void*)GetProcAddress(setupapi, "SetupDiEnumDeviceInfo");
        enumInterfaces =
            (EnumInterfacesProc)(void*)GetProcAddress(setupapi, "SetupDiEnumDeviceInterfaces");
        interfaceDetail = (InterfaceDetailProc)(void*)GetProcAddress(
            setupapi, "SetupDiGetDeviceInterfaceDetailW");
        destroyList =
            (DestroyListProc)(void*)GetProcAddress(setupapi, "SetupDiDestroyDeviceInfoList");
    }
    // All five functions are needed, so one missing entry point ends the search. The state bit
    // lets a reader of the record tell "could not ask" from "no DVD drive".
    if (!getClassDevs || !enumDeviceInfo || !enumInterfaces || !interfaceDetail || !destroyList) {
        info->state |= OS_SYSINFO_STATE_NO_DRIVE_QUERY;
        if (setupapi)
            FreeLibrary(setupapi);
        return;
    }

    // The CD-ROM class devices that are present.
    unsigned devices = 0;
    HDEVINFO classSet = getClassDevs(&cdromClass, nullptr, nullptr, DIGCF_PRESENT);
    if (classSet != INVALID_HANDLE_VALUE) {
        SP_DEVINFO_DATA data = {};
        data.cbSize = sizeof(data);
        while (enumDeviceInfo(classSet, devices, &data))
            ++devices;
        destroyList(classSet);
    }

    bool dvd = false;
    HDEVINFO set =
        getClassDevs(&cdromInterface, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set != INVALID_HANDLE_VALUE) {
        SP_DEVICE_INTERFACE_DATA data = {};
        data.cbSize = sizeof(data);
        // The detail structure ends in a path of variable length. The union gives it room for a
        // DWORD and 520 characters, 1044 bytes in all.
        union {
            SP_DEVICE_INTERFACE_DETAIL_DATA_W detail;
            uint8_t bytes[sizeof(DWORD) + MAX_PATH * 2 * sizeof(wchar_t)];
        } detail;
        for (DWORD index = 0; !dvd && enumInterfaces(set, nullptr, &cdromInterface, index, &data);
             ++index) {
            memset(&detail, 0, sizeof(detail));
            // The API expects the size of the fixed structure here, not of the whole buffer; the
            // buffer size goes in as a separate argument. With another value the call fails.
            detail.detail.cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
            if (!interfaceDetail(set, &data, &detail.detail, sizeof(detail), nullptr, nullptr))
                continue;
            detail.bytes[sizeof(detail) - 1] = 0;
            detail.bytes[sizeof(detail) - 2] = 0;
            wchar_t lower[MAX_PATH * 2];
            wcsncpy(lower, detail.detail.DevicePath, MAX_PATH * 2 - 1);
            lower[MAX_PATH * 2 - 1] = 0;
            CharLowerW(lower);
            // The name is only a first guess. If the device can be opened and names its type, that
            // answer replaces the guess in either direction; otherwise the guess stands. The loop
            // stops after the first drive that ends up as a DVD drive.
            if (wcsstr(lower, L"dvd"))
                dvd = true;

            HANDLE device = CreateFileW(detail.detail.DevicePath, GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr);
            if (device == INVALID_HANDLE_VALUE)
                continue;
            union {
                GET_MEDIA_TYPES types;
                uint8_t bytes[2048];
            } media;
            DWORD returned = 0;
            // A drive that rejects the request leaves dvd as the name set it, and so does a
            // reported type other than the two tested.
            if (DeviceIoControl(device, IOCTL_STORAGE_GET_MEDIA_TYPES_EX, nullptr, 0, &media,
                                sizeof(media), &returned, nullptr)) {
                if (media.types.DeviceType == FILE_DEVICE_DVD)
                    dvd = true;
                else if (media.types.DeviceType == FILE_DEVICE_CD_ROM)
                    dvd = false;
            }
            CloseHandle(device);
        }
        destroyList(set);
    }
    (void)devices;
    if (dvd)
        info->state |= OS_SYSINFO_STATE_DVD;
    // Comes last because destroyList and the other pointers lead into this library.
    FreeLibrary(setupapi);
}

static void GetDisplayAdapter(OsSystemInfo* info) {
    typedef IDirect3D8*(WINAPI * CreateProc)(UINT);
    HMODULE d3d8 = LoadLibraryW(L"d3d8.dll");
    if (!d3d8)
        return;
    CreateProc create = (CreateProc)(void*)GetProcAddress(d3d8, "Direct3DCreate8");
    IDirect3D8* d3d = create ? create(120) : nullptr;
    if (d3d) {
        D3DADAPTER_IDENTIFIER8 id;
        memset(&id, 0, sizeof(id));
        if (SUCCEEDED(d3d->GetAdapterIdentifier(0, 0, &id))) {
            info->adapterVendorId = id.VendorId;
            info->adapterDeviceId = id.DeviceId;
            // The low word of LowPart is the last of the four version numbers, so a driver a.b.c.d
            // is recorded as d.
            info->driverVersion = id.DriverVersion.LowPart & 0xFFFF;
        }
        // The object's code lives in d3d8.dll, so it must be released before the library is
        // unloaded.
        d3d->Release();
    }
    FreeLibrary(d3d8);
}

static void GetVideoMemory(OsSystemInfo* info) {
    typedef HRESULT(WINAPI * CreateProc)(GUID*, IDirectDraw**, IUnknown*);
    static const GUID iidDirectDraw7 = {0x15e65ec0, 0x3b9c, 0x11d2,
                                        {0xb9, 0x2f, 0x00, 0x60, 0x97, 0x97, 0xea, 0x5b}};
    HMODULE ddraw = LoadLibraryW(L"ddraw.dll");
    if (!ddraw)
        return;
    CreateProc create = (CreateProc)(void*)GetProcAddress(ddraw, "DirectDrawCreate");
    IDirectDraw* dd = nullptr;
    if (create && SUCCEEDED(create(nullptr, &dd, nullptr)) && dd) {
        IDirectDraw7* dd7 = nullptr;
        if (SUCCEEDED(dd->QueryInterface(iidDirectDraw7, (void**)&dd7)) && dd7) {
            DDSCAPS2 caps;
            memset(&caps, 0, sizeof(caps));
            // Asks for memory local to the display card that 3D devices can use, which leaves out
            // system memory reached over the bus.
            caps.dwCaps = DDSCAPS_3DDEVICE | DDSCAPS_LOCALVIDMEM;
            DWORD total = 0, free = 0;
            // The total is recorded, not the free part, so the figure does not depend on what
            // other programs use at the moment. If the call fails the field stays 0.
            if (SUCCEEDED(dd7->GetAvailableVidMem(&caps, &total, &free)))
                info->videoMemoryMb = RoundMb(total);
            dd7->Release();
        }
        dd->Release();
    }
    FreeLibrary(ddraw);
}

// Reads the fixed version block of a file's version resource. The output is zeroed first, so on
// false it holds 0.0.0.0. The GetGraphicsLevel calls pass bare names, which leaves finding the
// file to the system's search.
bool OsGetFileVersion(const wchar_t* file, OsFileVersion* version) {
    memset(version, 0, sizeof(*version));
    DWORD handle = 0;
    DWORD bytes = GetFileVersionInfoSizeW(file, &handle);
    if (!bytes)
        return false;
    void* block = ALLOC(bytes, 0);
    if (!block)
        return false;
    bool found = false;
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedBytes = 0;
    if (GetFileVersionInfoW(file, 0, bytes, block) &&
        VerQueryValueW(block, L"\\", (void**)&fixed, &fixedBytes) && fixed &&
        fixedBytes >= sizeof(VS_FIXEDFILEINFO)) {
        // Each 32-bit half packs two numbers. For 5.3.2600.5512 they are 0x00050003 and
        // 0x0A281588. fixed points into block, so these reads must come before FREE.
        version->part[0] = HIWORD(fixed->dwFileVersionMS);
        version->part[1] = LOWORD(fixed->dwFileVersionMS);
        version->part[2] = HIWORD(fixed->dwFileVersionLS);
        version->part[3] = LOWORD(fixed->dwFileVersionLS);
        found = true;
    }
    FREE(block);
    return found;
}

// Same major version, then (minor, build, revision) at least the given ones.
static bool VersionAtLeast(const OsFileVersion* v, unsigned major, unsigned minor, unsigned build,
                           unsigned revision) {
    if (!v || v->part[0] != major)
        return false;
    const unsigned want[3] = {minor, build, revision};
    for (unsigned i = 0; i < 3; ++i) {
        if (v->part[i + 1] != want[i])
            return v->part[i + 1] > want[i];
    }
    return true;
}

// Tests from the highest level down, and the first match wins. The 901 test must precede the 881
// test, since a version that passes the former passes the latter too. Major versions 4 and 5 need
// separate thresholds because VersionAtLeast accepts only an equal major. A null version fails its
// tests.
unsigned OsGraphicsLevel(bool hasD3d9, const OsFileVersion* d3d8, const OsFileVersion* ddraw) {
    if (hasD3d9)
        return OS_GRAPHICS_LEVEL_D3D9;
    if (VersionAtLeast(d3d8, 4, 8, 1, 901) || VersionAtLeast(d3d8, 5, 1, 2600, 901))
        return OS_GRAPHICS_LEVEL_D3D8_901;
    if (VersionAtLeast(d3d8, 4, 8, 1, 881) || VersionAtLeast(d3d8, 5, 1, 2600, 881))
        return OS_GRAPHICS_LEVEL_D3D8;
    if (VersionAtLeast(ddraw, 4, 8, 0, 400) || VersionAtLeast(ddraw, 5, 1, 2258, 400))
        return OS_GRAPHICS_LEVEL_DDRAW;
    return OS_GRAPHICS_LEVEL_NONE;
}

static unsigned GetGraphicsLevel() {
    OsFileVersion d3d9, d3d8, ddraw;
    bool hasD3d9 = OsGetFileVersion(L"d3d9.dll", &d3d9);
    // The older libraries are examined only when d3d9.dll has no readable version. Null stands for
    // a library whose version was not read.
    bool hasD3d8 = !hasD3d9 && OsGetFileVersion(L"d3d8.dll", &d3d8);
    bool hasDdraw = !hasD3d9 && OsGetFileVersion(L"ddraw.dll", &ddraw);
    return OsGraphicsLevel(hasD3d9, hasD3d8 ? &d3d8 : nullptr, hasDdraw ? &ddraw : nullptr);
}

// Sound device description of the later records.
static struct {
    CRITICAL_SECTION lock;
    char text1[24];
    char text2[16];
    uint32_t numbers;
} s_sound;
// Creates the lock during static initialization and deletes it at exit, so the sound functions may
// be used only between those two points.
static struct SoundInit {
    SoundInit() { InitializeCriticalSection(&s_sound.lock); }
    ~SoundInit() { DeleteCriticalSection(&s_sound.lock); }
} s_soundInit;

void OsSetSoundDeviceInfo(const char* text1, const char* text2, unsigned a, unsigned b,
                          unsigned c) {
    EnterCriticalSection(&s_sound.lock);
    // Clearing both texts removes the rest of a longer earlier text. As strncpy gets one byte less
    // than the array, the last byte stays zero and the text is terminated.
    memset(s_sound.text1, 0, sizeof(s_sound.text1));
    memset(s_sound.text2, 0, sizeof(s_sound.text2));
    if (text1)
        strncpy(s_sound.text1, text1, sizeof(s_sound.text1) - 1);
    if (text2)
        strncpy(s_sound.text2, text2, sizeof(s_sound.text2) - 1);
    // Packs c from bit 0, a from bit 4 and b from bit 16. The values are not masked, so c must be
    // below 16 and a below 4096 to stay apart. For a = 2, b = 3, c = 1 the result is 0x30021.
    s_sound.numbers = c | a << 4 | b << 16;
    LeaveCriticalSection(&s_sound.lock);
}

void OsGetSystemInfo(OsSystemInfo* info) {
    // The helpers write only what they find out and add their bits to state with OR, so they rely
    // on a record that starts as zero.
    memset(info, 0, sizeof(*info));
    info->version = OS_SYSINFO_VERSION;
    info->size = sizeof(OsSystemInfo);
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    info->processorCount = (uint8_t)si.dwNumberOfProcessors;
    GetProcessorInfo(info);
    MeasureProcessorClock(info);
    GetOsVersion(info);

    MEMORYSTATUSEX memory = {};
    // GlobalMemoryStatusEx fails unless the structure carries its own size.
    memory.dwLength = sizeof(memory);
    if (GlobalMemoryStatusEx(&memory))
        info->memoryMb = RoundMb(memory.ullTotalPhys);

    GetConnectionState(info);
    FindDvdDrive(info);
    GetDisplayAdapter(info);
    GetVideoMemory(info);
    info->graphicsLevel = (uint16_t)GetGraphicsLevel();

    // Both texts and the numbers are copied under one lock, so they come from the same
    // OsSetSoundDeviceInfo call, or are zero before the first.
    EnterCriticalSection(&s_sound.lock);
    memcpy(info->soundText1, s_sound.text1, sizeof(info->soundText1));
    memcpy(info->soundText2, s_sound.text2, sizeof(info->soundText2));
    info->soundNumbers = s_sound.numbers;
    LeaveCriticalSection(&s_sound.lock);
}

// ---- memory, language and regional settings -------------------------------------

void OsGetMemoryStatus(OsMemoryStatus* status) {
    memset(status, 0, sizeof(*status));
    MEMORYSTATUSEX memory = {};
    memory.dwLength = sizeof(memory);
    if (!GlobalMemoryStatusEx(&memory))
        return;
    // The shift cuts off fractions, unlike RoundMb: 1.5 MB gives 1 here. After a failed query
    // every field stays 0.
    status->physicalTotalMb = (unsigned)(memory.ullTotalPhys >> 20);
    status->physicalFreeMb = (unsigned)(memory.ullAvailPhys >> 20);
    status->pageFileTotalMb = (unsigned)(memory.ullTotalPageFile >> 20);
    status->pageFileFreeMb = (unsigned)(memory.ullAvailPageFile >> 20);
    status->virtualTotalMb = (unsigned)(memory.ullTotalVirtual >> 20);
    status->virtualFreeMb = (unsigned)(memory.ullAvailVirtual >> 20);
    status->loadPercent = memory.dwMemoryLoad;
}

// These numbers are a separate scale from those of OsLanguageFromLangId: Korean (949) is 2 here
// and 1 there, Japanese (932) is 5 here and 8 there. An unlisted code page gives 0.
unsigned OsAnsiLanguageFromCodePage(unsigned codePage) {
    switch (codePage) {
        case 1252: return 1;
        case 949: return 2;
        case 950: return 3;
        case 936: return 4;
        case 932: return 5;
        case 1250: return 6;
        case 1251: return 7;
        default: return 0;
    }
}

unsigned OsGetAnsiLanguage() { return OsAnsiLanguageFromCodePage(GetACP()); }

// The primary language is the low 10 bits of the identifier and the sublanguage the 6 above. So
// 0x0412 has primary 0x12, Korean, and gives 1. A language not listed, such as English, gives 0.
unsigned OsLanguageFromLangId(unsigned short langId) {
    switch (PRIMARYLANGID(langId)) {
        case LANG_KOREAN: return 1;
        case LANG_FRENCH: return 2;
        case LANG_GERMAN: return 3;
        case LANG_ITALIAN: return 4;
        case LANG_SPANISH:
        case LANG_CATALAN:
        case LANG_BASQUE:
        case LANG_GALICIAN:
            return 5;
        case LANG_CHINESE:
            // Chinese is split by script: Taiwan, Hong Kong and Macau use traditional characters
            // (6), mainland China and Singapore simplified ones (7). 0x0404 has sublanguage 1 and
            // gives 6; 0x0804 has 2 and gives 7.
            switch (SUBLANGID(langId)) {
                case 1: case 3: case 5: return 6;
                case 2: case 4: return 7;
                default: return 0;
            }
        case LANG_JAPANESE: return 8;
        case LANG_POLISH: return 9;
        case LANG_RUSSIAN: return 10;
        default: return 0;
    }
}

unsigned OsGetUserLanguage() { return OsLanguageFromLangId(GetUserDefaultLangID()); }

// Takes the Windows country codes: 1 is the United States, 2 Canada and 82 South Korea. Since 0 is
// a real region, callers must test for -1 to detect an unknown one.
int OsRatingRegionFromCountry(unsigned country) {
    if (country == 1 || country == 2)
        return 0;
    if (country == 82)
        return 1;
    return -1;
}

int OsGetRatingRegion() {
    wchar_t text[16] = {};
    if (!GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY, text, 16))
        return -1;
    // The locale value arrives as decimal text. Text that is not a number parses as 0, which maps
    // to -1 like other unlisted countries.
    return OsRatingRegionFromCountry((unsigned)wcstoul(text, nullptr, 10));
}

// Reads a Windows time picture, where h is the 12-hour and H the 24-hour clock and t the AM/PM
// mark. "hh:mm:ss tt" gives leading zero and AM/PM, "H:mm:ss" gives 24-hour. An H takes precedence
// over a t.
unsigned OsTimeFormatFlagsFromText(const wchar_t* format) {
    unsigned flags = 0;
    if (!format)
        return 0;
    if (wcsstr(format, L"hh"))
        flags |= OS_TIME_FORMAT_LEADING_ZERO;
    if (wcschr(format, L'H'))
        flags |= OS_TIME_FORMAT_24H;
    else if (wcschr(format, L't'))
        flags |= OS_TIME_FORMAT_AMPM;
    return flags;
}

unsigned OsGetTimeFormatFlags() {
    wchar_t text[80] = {};
    if (!GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, text, 80))
        return 0;
    return OsTimeFormatFlagsFromText(text);
}

// ---- names, GUIDs and file access -------------------------------------------------

static void WidenName(const char* name, unsigned chars, wchar_t* dst) {
    // The conversion fails when the name and its terminator do not fit, and the result is then
    // empty, not cut: 8 characters need chars to be at least 9. The callers have ruled out chars
    // 0, which the last line depends on.
    if (!MultiByteToWideChar(CP_ACP, 0, name, -1, dst, (int)chars))
        dst[0] = 0;
    dst[chars - 1] = 0;
}

void OsGetComputerName(unsigned chars, wchar_t* dst) {
    if (!dst || !chars)
        return;
    dst[0] = 0;
    char name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // The size goes in as the buffer's capacity, terminator included. If the call fails, dst keeps
    // the empty string set above.
    DWORD size = sizeof(name);
    if (GetComputerNameA(name, &size))
        WidenName(name, chars, dst);
}

void OsGetUserName(unsigned chars, wchar_t* dst) {
    if (!dst || !chars)
        return;
    dst[0] = 0;
    char name[257] = {};
    DWORD size = sizeof(name);
    if (GetUserNameA(name, &size))
        WidenName(name, chars, dst);
}

bool OsCreateGuid(void* guid) {
    typedef HRESULT(WINAPI * CreateGuidProc)(GUID*);
    static HMODULE s_ole32;
    static CreateGuidProc s_createGuid;
    memset(guid, 0, sizeof(GUID));
    // The library stays loaded for the life of the process, because s_createGuid points into it. A
    // failed load is tried again on the next call.
    if (!s_ole32) {
        s_ole32 = LoadLibraryW(L"ole32.dll");
        if (s_ole32)
            s_createGuid = (CreateGuidProc)(void*)GetProcAddress(s_ole32, "CoCreateGuid");
    }
    if (!s_createGuid)
        return false;
    // The GUID is built in a local and copied bytewise, so the caller's buffer needs 16 bytes but
    // no alignment, and stays zero on failure.
    GUID result;
    if (FAILED(s_createGuid(&result)))
        return false;
    memcpy(guid, &result, sizeof(GUID));
    return true;
}

// Builds an access list with one entry each for users, administrators and the system account. The
// caller owns the result and must release it with LocalFree; null means that a step failed.
ACL* OsBuildFileAccessAcl() {
    SID_IDENTIFIER_AUTHORITY nt = SECURITY_NT_AUTHORITY;
    PSID users = nullptr, admins = nullptr, system = nullptr;
    ACL* acl = nullptr;
    bool ok = AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_USERS, 0, 0, 0, 0, 0, 0,
                                       &users) &&
              AllocateAndInitializeSid(&nt, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0, 0,
                                       0, &admins) &&
              AllocateAndInitializeSid(&nt, 1, SECURITY_LOCAL_SYSTEM_RID, 0, 0, 0, 0, 0, 0, 0, &system);
    if (ok) {
        PSID sids[3] = {users, admins, system};
        DWORD bytes = sizeof(ACL);
        // ACCESS_ALLOWED_ACE already contains the first DWORD of the SID, so that is subtracted
        // once per entry. With SIDs of 16, 16 and 12 bytes the list takes 8 + 24 + 24 + 20 = 76
        // bytes.
        for (PSID sid : sids)
            bytes += sizeof(ACCESS_ALLOWED_ACE) - sizeof(DWORD) + GetLengthSid(sid);
        acl = (ACL*)LocalAlloc(LPTR, bytes);
        // Users may read, write and delete the data; only administrators
        // and the system may change the access list or take the file over.
        const DWORD userRights = FILE_GENERIC_READ | FILE_GENERIC_WRITE | DELETE;
        ok = acl && InitializeAcl(acl, bytes, ACL_REVISION) &&
             AddAccessAllowedAce(acl, ACL_REVISION, userRights, users) &&
             AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, admins) &&
             AddAccessAllowedAce(acl, ACL_REVISION, FILE_ALL_ACCESS, system);
    }
    // The entries hold copies of the SIDs, so these can be freed on success too. After a partial
    // failure the ones not reached are still null and are skipped.
    PSID owned[3] = {users, admins, system};
    for (PSID sid : owned)
        if (sid)
            FreeSid(sid);
    if (!ok && acl) {
        LocalFree(acl);
        acl = nullptr;
    }
    return acl;
}

// Replaces the access list of path with the one from OsBuildFileAccessAcl, so earlier entries set
// on the file do not survive.
bool OsGrantFileAccess(const wchar_t* path) {
    if (!path)
        return false;
    if (g_osWin9x)
        return true;    // no file security on Windows 9x
    ACL* acl = OsBuildFileAccessAcl();
    SECURITY_DESCRIPTOR descriptor;
    // The descriptor stores only a pointer to acl, so the list must stay allocated until
    // SetFileSecurityW returns. The && chain stops at the first failure, and the warning below
    // logs the error for whichever step it was.
    bool ok = acl && InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION) &&
              SetSecurityDescriptorDacl(&descriptor, TRUE, acl, FALSE) &&
              SetFileSecurityW(path, DACL_SECURITY_INFORMATION, &descriptor);
    if (!ok)
        LogMsg(LOG_SEVERITY_WARNING, "OsGrantFileAccess: SetFileSecurity() failed %#x", (unsigned)GetLastError());
    if (acl)
        LocalFree(acl);
    return ok;
}
