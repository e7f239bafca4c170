// System information record.
#include "base/os/win32/ossysteminfo.h"

#include <windows.h>
#include <string.h>
#include <cpuid.h>

// Processor identification: vendor, signature and feature bits.
static void GetProcessorInfo(OsSystemInfo* info) {
#if defined(__i386__)
    // The identification instruction exists when the ID flag (bit 21) of the
    // flags register can be toggled.
    unsigned before, after;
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
    memcpy(info->processorVendor + 0, &ebx, 4);
    memcpy(info->processorVendor + 4, &edx, 4);
    memcpy(info->processorVendor + 8, &ecx, 4);
    if (maxLeaf < 1)
        return;

    __cpuid(1, eax, ebx, ecx, edx);
    unsigned features = edx, features2 = ecx;
    info->processorSignature = (uint16_t)(eax & 0xFFF);

    unsigned extFeatures = 0;
    __cpuid(0x80000000, eax, ebx, ecx, edx);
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
    info->osMajor = (uint8_t)(word & 0xFF);
    info->osMinor = (uint8_t)((word >> 8) & 0xFF);
}

void OsGetSystemInfo(OsSystemInfo* info) {
    memset(info, 0, sizeof(*info));
    info->version = OS_SYSINFO_VERSION;
    info->size = sizeof(OsSystemInfo);
    SYSTEM_INFO si;
    GetSystemInfo(&si);
    info->processorCount = (uint8_t)si.dwNumberOfProcessors;
    GetProcessorInfo(info);
    GetOsVersion(info);
}
