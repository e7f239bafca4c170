// System information: the 92-byte record sent to the login server and read
// by the crash report.
#pragma once
#include <stdint.h>

#pragma pack(push, 1)
struct OsSystemInfo {
    uint8_t version;             // 3
    uint8_t pad0;
    uint16_t size;               // 92
    uint8_t processorCount;      // low byte
    uint8_t pad1;
    uint16_t processorFeatures;  // OS_CPU_FEATURE_*
    uint16_t processorMhz;
    uint16_t processorSignature; // bits 8-11 family, 4-7 model, 0-3 stepping
    char processorVendor[12];    // not terminated
    uint8_t osMajor;
    uint8_t osMinor;
    uint16_t memoryMb;
    uint32_t state;
    uint32_t adapterDeviceId;
    uint32_t driverVersion;
    uint32_t adapterVendorId;
    uint16_t videoMemoryMb;
    uint16_t graphicsLevel;
    char soundText1[24];
    char soundText2[16];
    uint32_t soundNumbers;
};
#pragma pack(pop)
static_assert(sizeof(OsSystemInfo) == 92, "system information record is 92 bytes");

enum : unsigned {
    OS_SYSINFO_VERSION = 3,
    OS_CPU_FEATURE_AMD_EXT31 = 0x1,
    OS_CPU_FEATURE_CMOV = 0x2,
    OS_CPU_FEATURE_ECX7 = 0x4,
    OS_CPU_FEATURE_EDX28 = 0x8,
    OS_CPU_FEATURE_MMX = 0x10,
    OS_CPU_FEATURE_EDX18 = 0x20,
    OS_CPU_FEATURE_SSE = 0x40,
    OS_CPU_FEATURE_SSE2 = 0x80,
    OS_CPU_FEATURE_SSE3 = 0x100,
    OS_CPU_FEATURE_TSC = 0x200,
};

enum : unsigned {
    OS_SYSINFO_STATE_MODEM = 0x1,           // the connection-state query reported a modem
    OS_SYSINFO_STATE_NO_CONN_QUERY = 0x2,   // the connection state could not be queried
    OS_SYSINFO_STATE_DVD = 0x4,             // a DVD drive was found
    OS_SYSINFO_STATE_NO_DRIVE_QUERY = 0x8,  // the drives could not be queried
};

// Graphics library levels.
enum : unsigned {
    OS_GRAPHICS_LEVEL_NONE = 0,
    OS_GRAPHICS_LEVEL_DDRAW = 0x8020,
    OS_GRAPHICS_LEVEL_D3D8 = 0x8120,
    OS_GRAPHICS_LEVEL_D3D8_901 = 0x8161,
    OS_GRAPHICS_LEVEL_D3D9 = 0x9020,
};

// Fills the record from the machine.  Parts that cannot be measured stay 0
// (or set the state bit saying so).  Busy-waits about 100 ms at real-time
// priority to measure the processor clock.
void OsGetSystemInfo(OsSystemInfo* info);
// The sound device description later records carry (texts cut to 23 and 15
// characters); numbers packed as c | a << 4 | b << 16.
void OsSetSoundDeviceInfo(const char* text1, const char* text2, unsigned a, unsigned b,
                          unsigned c);

// A file version (major, minor, build, revision); all 0 when unknown.
struct OsFileVersion {
    unsigned short part[4];
};
// Graphics library level from the versions found: d3d9 present, then the
// versions of "d3d8.dll" and "ddraw.dll" (null when missing).
unsigned OsGraphicsLevel(bool hasD3d9, const OsFileVersion* d3d8, const OsFileVersion* ddraw);
// The version resource of a module file; false when it has none.
bool OsGetFileVersion(const wchar_t* file, OsFileVersion* version);

// Memory in MB (bytes >> 20) and the load in percent.
struct OsMemoryStatus {
    unsigned physicalTotalMb;
    unsigned physicalFreeMb;
    unsigned pageFileTotalMb;
    unsigned pageFileFreeMb;
    unsigned virtualTotalMb;
    unsigned virtualFreeMb;
    unsigned loadPercent;
};
void OsGetMemoryStatus(OsMemoryStatus* status);

// Code-page group of the system's narrow code page: 1252 -> 1, 949 -> 2,
// 950 -> 3, 936 -> 4, 932 -> 5, 1250 -> 6, 1251 -> 7, others 0.
unsigned OsGetAnsiLanguage();
unsigned OsAnsiLanguageFromCodePage(unsigned codePage);
// Language of the user's default locale in the order of the embedded texts:
// 0 English (and anything else), 1 Korean, 2 French, 3 German, 4 Italian,
// 5 Spanish, 6 traditional Chinese, 7 simplified Chinese, 8 Japanese,
// 9 Polish, 10 Russian.
unsigned OsGetUserLanguage();
unsigned OsLanguageFromLangId(unsigned short langId);
// The user's country code 1 or 2 -> 0, 82 -> 1, anything else -> -1.
int OsGetRatingRegion();
int OsRatingRegionFromCountry(unsigned country);
// Bits of the user's time format: 4 when it holds "hh"; then 1 when it holds
// 'H', else 2 when it holds 't'.
enum : unsigned {
    OS_TIME_FORMAT_24H = 0x1,
    OS_TIME_FORMAT_AMPM = 0x2,
    OS_TIME_FORMAT_LEADING_ZERO = 0x4,
};
unsigned OsGetTimeFormatFlags();
unsigned OsTimeFormatFlagsFromText(const wchar_t* format);

// The narrow computer and user names widened into dst (empty on failure).
void OsGetComputerName(unsigned chars, wchar_t* dst);
void OsGetUserName(unsigned chars, wchar_t* dst);

// A new GUID (16 bytes) from the COM library, loaded on first use and kept;
// zero and false when the library, the function or the call fails.
bool OsCreateGuid(void* guid);

// Windows NT family: lets every user read, write and delete the file; its
// access list and owner stay with the administrators and the system.
// Nothing on Windows 9x.  False when it failed.
bool OsGrantFileAccess(const wchar_t* path);
// The access list OsGrantFileAccess gives (free with LocalFree); null when
// it cannot be built.
struct _ACL;
_ACL* OsBuildFileAccessAcl();
