/*
 * Checks the path helpers on whole results: tables of inputs run through each helper into one
 * output buffer, followed by overlapping arguments, short buffers and bad arguments. The program
 * directory is compared with the module path that Windows reports.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "base/os/win32/ospath.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "support/testsupport.h"

TEST(RtlPath, ComposedHelpers) {
    wchar_t out[MAX_PATH];
    // Exactly one backslash joins the parts, whichever side brought one, and forward slashes are
    // turned. An empty directory adds no separator, and the double backslash of a share stays.
    struct AppendCase {
        const wchar_t *dir, *file, *expected;
    } appends[] = {
        {L"C:\\dir", L"f.txt", L"C:\\dir\\f.txt"},
        {L"C:\\dir\\", L"\\f.txt", L"C:\\dir\\f.txt"},
        {L"rel/sub", L"x/y.z", L"rel\\sub\\x\\y.z"},
        {L"", L"f", L"f"},
        {L"\\\\srv\\share\\d", L"a", L"\\\\srv\\share\\d\\a"},
    };
    for (const AppendCase& c : appends) {
        PathAppend(out, c.dir, c.file, MAX_PATH);
        EXPECT_STREQ(c.expected, out) << c.dir << L" + " << c.file;
    }

    // An extension is looked for only behind the last separator, so the dot in "C:\a.d\b" does not
    // count, and "name.tar.gz" loses only ".gz". Removing the file name keeps the trailing
    // backslash.
    struct PartCase {
        const wchar_t *path, *fileName, *noExt, *noFile, *replaced, *defaulted;
    } parts[] = {
        {L"C:\\a\\b.txt", L"b.txt", L"C:\\a\\b", L"C:\\a\\", L"C:\\a\\b.dat", L"C:\\a\\b.txt"},
        {L"C:\\a.d\\b", L"b", L"C:\\a.d\\b", L"C:\\a.d\\", L"C:\\a.d\\b.dat", L"C:\\a.d\\b.dat"},
        {L"name.tar.gz", L"name.tar.gz", L"name.tar", L"", L"name.tar.dat", L"name.tar.gz"},
        {L"\\\\srv\\share\\f.x", L"f.x", L"\\\\srv\\share\\f", L"\\\\srv\\share\\", L"\\\\srv\\share\\f.dat",
         L"\\\\srv\\share\\f.x"},
    };
    for (const PartCase& c : parts) {
        PathGetFileName(out, c.path, MAX_PATH);
        EXPECT_STREQ(c.fileName, out) << c.path;
        PathRemoveExtension(out, c.path, MAX_PATH);
        EXPECT_STREQ(c.noExt, out) << c.path;
        PathRemoveFilename(out, c.path, MAX_PATH);
        EXPECT_STREQ(c.noFile, out) << c.path;
        PathReplaceExtension(out, c.path, L"dat", MAX_PATH);
        EXPECT_STREQ(c.replaced, out) << c.path;
        // The extension may be given with or without its dot.
        PathReplaceExtension(out, c.path, L".dat", MAX_PATH);
        EXPECT_STREQ(c.replaced, out) << c.path;
        PathDefaultExtension(out, c.path, L"dat", MAX_PATH);
        EXPECT_STREQ(c.defaulted, out) << c.path;
    }
}

TEST(RtlPath, DestinationMayBeASourceAndIsBounded) {
    wchar_t buf[MAX_PATH] = L"C:\\dir";
    // The destination may be either source, so the helper must not overwrite a part before it has
    // been read.
    PathAppend(buf, buf, L"file", MAX_PATH);
    EXPECT_STREQ(L"C:\\dir\\file", buf);
    StrCopy(buf, L"name", MAX_PATH);
    PathAppend(buf, L"C:\\d", buf, MAX_PATH);
    EXPECT_STREQ(L"C:\\d\\name", buf);
    StrCopy(buf, L"C:\\d\\f.txt", MAX_PATH);
    PathRemoveExtension(buf, buf, MAX_PATH);
    EXPECT_STREQ(L"C:\\d\\f", buf);

    wchar_t small[6];
    PathAppend(small, L"C:\\dir", L"file", 6);
    // Six characters hold five and the terminator; the joined path is cut there.
    EXPECT_STREQ(L"C:\\di", small);

    AssertCapture capture;
    // The extension is the one argument that must not be the destination.
    PathReplaceExtension(buf, L"x.y", buf, MAX_PATH);
    EXPECT_TRUE(capture.saw("dst != ext"));
    PathGetFileName(nullptr, L"x", MAX_PATH);
    EXPECT_TRUE(capture.saw("dst"));
    PathGetFileName(buf, nullptr, MAX_PATH);
    EXPECT_TRUE(capture.saw("src"));
    PathGetFileName(buf, L"x", 0);
    EXPECT_TRUE(capture.saw("dstChars"));
}

// The directory keeps its trailing backslash, so the module path is cut just behind its last one.
// Case is ignored in the comparison.
TEST(RtlPath, ProgramDir) {
    wchar_t dir[MAX_PATH], module[MAX_PATH];
    PathGetProgramDir(dir, MAX_PATH);
    GetModuleFileNameW(nullptr, module, MAX_PATH);
    *(wcsrchr(module, L'\\') + 1) = 0;
    EXPECT_EQ(0, StrCmpI(module, dir)) << dir;
}
