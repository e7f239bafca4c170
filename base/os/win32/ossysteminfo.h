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

// Fills the record.  Built so far: version, size, processor count, processor
// identification (vendor, signature, feature bits) and the operating-system
// version; the other fields stay 0.
void OsGetSystemInfo(OsSystemInfo* info);
