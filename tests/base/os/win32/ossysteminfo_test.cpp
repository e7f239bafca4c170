#include <gtest/gtest.h>
#include <windows.h>
#include <string.h>

#include "base/os/win32/ossysteminfo.h"
#include "base/os/win32/ostimeconv.h"
#include "support/testsupport.h"

namespace {

OsFileVersion V(unsigned short a, unsigned short b, unsigned short c, unsigned short d) {
    OsFileVersion v = {{a, b, c, d}};
    return v;
}

}  // namespace

TEST(OsSysInfo, RecordFromTheMachine) {
    OsSetSoundDeviceInfo("A sound device with a long description", "Driver text 2 too long", 3, 7, 5);
    OsSystemInfo info;
    memset(&info, 0xCC, sizeof(info));
    OsGetSystemInfo(&info);
    const uint8_t* raw = (const uint8_t*)&info;
    EXPECT_EQ(raw[0], 3);
    EXPECT_EQ(raw[1], 0);
    EXPECT_EQ(raw[2] | raw[3] << 8, 92);
    EXPECT_EQ(raw[5], 0);

    SYSTEM_INFO si;
    GetSystemInfo(&si);
    EXPECT_EQ(info.processorCount, (uint8_t)si.dwNumberOfProcessors);
    // Every x86-64 processor has the identification instruction, SSE2 and
    // a time-stamp counter.
    EXPECT_TRUE(info.processorFeatures & OS_CPU_FEATURE_SSE2);
    EXPECT_TRUE(info.processorFeatures & OS_CPU_FEATURE_TSC);
    EXPECT_NE(info.processorSignature, 0);
    EXPECT_NE(info.processorVendor[0], 0);
    EXPECT_GT(info.processorMhz, 100);
    EXPECT_GE(info.osMajor, 5);

    MEMORYSTATUSEX memory = {};
    memory.dwLength = sizeof(memory);
    GlobalMemoryStatusEx(&memory);
    EXPECT_EQ(info.memoryMb, (uint16_t)((memory.ullTotalPhys + 0x80000) >> 20 > 0xFFFF
                                            ? 0xFFFF
                                            : (memory.ullTotalPhys + 0x80000) >> 20));

    // The display adapter of the system's Direct3D and its graphics level.
    EXPECT_NE(info.adapterVendorId, 0u);
    OsFileVersion d3d9;
    EXPECT_EQ(info.graphicsLevel, OsGetFileVersion(L"d3d9.dll", &d3d9) ? 0x9020 : info.graphicsLevel);
    EXPECT_EQ(info.state & ~0xFu, 0u);

    EXPECT_STREQ(info.soundText1, "A sound device with a l");
    EXPECT_STREQ(info.soundText2, "Driver text 2 t");
    EXPECT_EQ(info.soundNumbers, 5u | 3u << 4 | 7u << 16);
    OsSetSoundDeviceInfo(nullptr, nullptr, 0, 0, 0);
}

TEST(OsSysInfo, GraphicsLevelFromVersions) {
    struct Case {
        bool d3d9;
        bool hasD3d8;
        OsFileVersion d3d8;
        bool hasDdraw;
        OsFileVersion ddraw;
        unsigned level;
    } cases[] = {
        {true, false, {}, false, {}, 0x9020},
        {false, true, V(4, 8, 1, 881), false, {}, 0x8120},
        {false, true, V(4, 8, 1, 901), false, {}, 0x8161},
        {false, true, V(4, 8, 1, 900), false, {}, 0x8120},
        {false, true, V(5, 1, 2600, 901), false, {}, 0x8161},
        {false, true, V(5, 1, 2600, 880), true, V(5, 1, 2258, 400), 0x8020},
        {false, true, V(4, 9, 0, 0), false, {}, 0x8161},      // later minor within 4
        {false, true, V(6, 0, 0, 0), false, {}, 0},            // another major never counts
        {false, false, {}, true, V(4, 8, 0, 399), 0},
        {false, false, {}, true, V(4, 8, 0, 400), 0x8020},
        {false, false, {}, false, {}, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(OsGraphicsLevel(c.d3d9, c.hasD3d8 ? &c.d3d8 : nullptr,
                                  c.hasDdraw ? &c.ddraw : nullptr),
                  c.level)
            << c.d3d8.part[0] << "." << c.d3d8.part[3];
    }
}

TEST(OsSysInfo, LanguageRegionAndTimeFormatTables) {
    struct {
        unsigned short langId;
        unsigned language;
    } languages[] = {
        {MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), 0},
        {MAKELANGID(LANG_KOREAN, SUBLANG_KOREAN), 1},
        {MAKELANGID(LANG_FRENCH, SUBLANG_FRENCH_CANADIAN), 2},
        {MAKELANGID(LANG_GERMAN, SUBLANG_GERMAN), 3},
        {MAKELANGID(LANG_ITALIAN, SUBLANG_ITALIAN), 4},
        {MAKELANGID(LANG_CATALAN, SUBLANG_DEFAULT), 5},
        {MAKELANGID(LANG_BASQUE, SUBLANG_DEFAULT), 5},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_HONGKONG), 6},
        {MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SINGAPORE), 7},
        {MAKELANGID(LANG_CHINESE, 6), 0},
        {MAKELANGID(LANG_JAPANESE, SUBLANG_DEFAULT), 8},
        {MAKELANGID(LANG_POLISH, SUBLANG_DEFAULT), 9},
        {MAKELANGID(LANG_RUSSIAN, SUBLANG_DEFAULT), 10},
    };
    for (const auto& c : languages)
        EXPECT_EQ(OsLanguageFromLangId(c.langId), c.language) << std::hex << c.langId;

    const unsigned pages[][2] = {{1252, 1}, {949, 2}, {950, 3}, {936, 4}, {932, 5},
                                 {1250, 6}, {1251, 7}, {437, 0}, {65001, 0}};
    for (const auto& p : pages)
        EXPECT_EQ(OsAnsiLanguageFromCodePage(p[0]), p[1]) << p[0];
    EXPECT_EQ(OsGetAnsiLanguage(), OsAnsiLanguageFromCodePage(GetACP()));
    EXPECT_EQ(OsGetUserLanguage(), OsLanguageFromLangId(GetUserDefaultLangID()));

    EXPECT_EQ(OsRatingRegionFromCountry(1), 0);
    EXPECT_EQ(OsRatingRegionFromCountry(2), 0);
    EXPECT_EQ(OsRatingRegionFromCountry(82), 1);
    EXPECT_EQ(OsRatingRegionFromCountry(49), -1);
    int region = OsGetRatingRegion();
    EXPECT_TRUE(region >= -1 && region <= 1);

    EXPECT_EQ(OsTimeFormatFlagsFromText(L"h:mm:ss tt"), 2u);
    EXPECT_EQ(OsTimeFormatFlagsFromText(L"hh:mm:ss tt"), 6u);
    EXPECT_EQ(OsTimeFormatFlagsFromText(L"HH:mm:ss"), 1u);
    EXPECT_EQ(OsTimeFormatFlagsFromText(L"H:mm tt"), 1u);
    EXPECT_EQ(OsTimeFormatFlagsFromText(L"mm:ss"), 0u);
    EXPECT_LE(OsGetTimeFormatFlags(), 7u);
}

TEST(OsSysInfo, MemoryNamesGuidsAndFileAccess) {
    OsMemoryStatus status;
    OsGetMemoryStatus(&status);
    EXPECT_GT(status.physicalTotalMb, 0u);
    EXPECT_LE(status.physicalFreeMb, status.physicalTotalMb);
    EXPECT_LE(status.virtualFreeMb, status.virtualTotalMb);
    EXPECT_LE(status.loadPercent, 100u);

    wchar_t computer[16], user[257];
    OsGetComputerName(16, computer);
    OsGetUserName(257, user);
    EXPECT_NE(computer[0], 0);
    EXPECT_NE(user[0], 0);
    wchar_t tiny[3];
    OsGetComputerName(3, tiny);
    EXPECT_LT(wcslen(tiny), 3u);

    uint8_t a[16], b[16], zero[16] = {};
    EXPECT_TRUE(OsCreateGuid(a));
    EXPECT_TRUE(OsCreateGuid(b));
    EXPECT_NE(memcmp(a, zero, 16), 0);
    EXPECT_NE(memcmp(a, b, 16), 0);

    TempDir dir;
    std::wstring path = dir.file(L"shared.dat");
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    EXPECT_TRUE(OsGrantFileAccess(path.c_str()));
}

TEST(OsTime, DescriptionsAndPackedDatesToFileTimes) {
    OsTimeDesc desc = {2001, 1, 1, 3, 0, 0, 0};
    SYSTEMTIME st = {2001, 1, 1, 1, 0, 0, 0, 0};
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    uint64_t expected = (uint64_t)ft.dwHighDateTime << 32 | ft.dwLowDateTime;
    EXPECT_EQ(OsTimeDescToFileTime(&desc), expected);
    EXPECT_EQ(expected, 126227808000000000ull);

    // Round trip through the split functions (the weekday is recomputed).
    OsTimeDesc back = {};
    OsTimeDesc later = {2024, 2, 29, 0, 23, 59, 58};
    OsFileTimeToDesc(OsTimeDescToFileTime(&later), &back);
    EXPECT_EQ(back.year, 2024u);
    EXPECT_EQ(back.month, 2u);
    EXPECT_EQ(back.day, 29u);
    EXPECT_EQ(back.weekday, 4u);    // a Thursday
    EXPECT_EQ(back.second, 58u);

    const OsTimeDesc invalid[] = {
        {2001, 13, 1, 0, 0, 0, 0}, {2001, 2, 29, 0, 0, 0, 0}, {2001, 1, 1, 0, 24, 0, 0},
        {2001, 1, 0, 0, 0, 0, 0},  {70000, 1, 1, 0, 0, 0, 0}, {1900, 2, 29, 0, 0, 0, 0},
        {2001, 4, 31, 0, 0, 0, 0}, {2001, 1, 1, 0, 0, 60, 0},
    };
    for (const OsTimeDesc& d : invalid)
        EXPECT_EQ(OsTimeDescToFileTime(&d), 0u) << d.year << "-" << d.month << "-" << d.day;

    EXPECT_EQ(OsPackedDateToFileTime(0), 94354848000000000ull);
    EXPECT_EQ(OsPackedDateToFileTime(0x00010001), 94354848000000000ull + 864000000000ull + 600000000ull);
    // 1900-01-01 is 109207 days after 1601-01-01.
    EXPECT_EQ(OsPackedDateToFileTime(0), 109207ull * 864000000000ull);
}
