// JPEG writer: the system's GDI+ encoder into a byte array; nothing when
// the image is not one level of XRGB 8888 or GDI+ is missing.
#include <gtest/gtest.h>
#include <windows.h>
#include <vector>

#include "engine/gr/grimage.h"
#include "engine/gr/img/imgfile.h"
#include "support/testsupport.h"

namespace {

// Every kind of call; 0 when each returns 0 and leaves the array empty.
int WriteAll(bool expectJpeg) {
    const uint32_t px[4] = {0xFF102030, 0xFF405060, 0xFF708090, 0xFFA0B0C0};
    const void* level[1] = {px};
    int faults = 0;
    TArray<uint8_t> out;
    const int one = ImgJpegWrite(level, nullptr, GR_FORMAT_XRGB_8888, Coord2u{1, 1}, 1, &out);
    const bool jpeg = one == 1 && out.Count() >= 4 && out[0] == 0xFF && out[1] == 0xD8 &&
                      out[out.Count() - 2] == 0xFF && out[out.Count() - 1] == 0xD9;
    if (expectJpeg ? !jpeg : (one != 0 || out.Count() != 0))
        ++faults;
    const struct {
        unsigned format;
        Coord2u dims;
        unsigned levels;
    } refused[] = {
        {GR_FORMAT_ARGB_8888, {2, 2}, 1},
        {GR_FORMAT_RGB_888, {1, 1}, 1},
        {GR_FORMAT_XRGB_8888, {2, 2}, 2},
        {GR_FORMAT_XRGB_8888, {0, 0}, 1},
    };
    for (const auto& r : refused) {
        out.Add(7);
        if (ImgJpegWrite(level, nullptr, r.format, r.dims, r.levels, &out) != 0 || out.Count() != 0)
            ++faults;
    }
    if (!expectJpeg && GrImageSaveMemory(&out, "a.jpg", level, nullptr, GR_FORMAT_XRGB_8888, Coord2u{2, 2}, 1) != 0)
        ++faults;
    return faults;
}

CHILD_SCENARIO(GrImgJpegNoGdiplus) {
    (void)argc;
    (void)argv;
    if (GetModuleHandleA("gdiplus.dll"))
        return 2;
    if (LoadLibraryA("gdiplus.dll"))
        return 3;   // the override did not take
    return WriteAll(false);
}

TEST(GrImgJpeg, WritesAJpegStreamThroughGdiplus) {
    AssertCapture capture;
    EXPECT_EQ(0, WriteAll(true));
    // A larger image through the renderer's writer table.
    std::vector<uint32_t> px(64 * 48);
    for (unsigned i = 0; i < px.size(); ++i)
        px[i] = 0xFF000000 | (i * 2654435761u >> 8);
    const void* level[1] = {px.data()};
    TArray<uint8_t> out;
    ASSERT_EQ(1, GrImageSaveMemory(&out, "shot.JPG", level, nullptr, GR_FORMAT_XRGB_8888, Coord2u{64, 48}, 1));
    ASSERT_GT(out.Count(), 100u);
    EXPECT_EQ(0xFF, out[0]);
    EXPECT_EQ(0xD8, out[1]);
    EXPECT_EQ(0xD9, out[out.Count() - 1]);
    EXPECT_EQ(0u, capture.count());
}

TEST(GrImgJpeg, EveryCallFailsWithoutGdiplus) {
    // The child's gdiplus.dll is disabled by Wine's load-order override for
    // this program, set for the child's start and removed afterwards (the
    // WINEDLLOVERRIDES variable is not taken over by a child started from a
    // Windows process).
    const char* key = "Software\\Wine\\AppDefaults\\QvTests.exe\\DllOverrides";
    HKEY h = nullptr;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_CURRENT_USER, key, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &h,
                                             nullptr));
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExA(h, "gdiplus", 0, REG_SZ, reinterpret_cast<const BYTE*>(""), 1));
    const ChildResult r = RunChild("GrImgJpegNoGdiplus");
    RegDeleteValueA(h, "gdiplus");
    RegCloseKey(h);
    EXPECT_EQ(0u, r.exitCode) << r.output;
}

} // namespace
