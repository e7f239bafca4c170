/*
 * Takes a screenshot in two steps that share file-level state. UiScreenPrepare saves the current
 * detail settings, raises them and hides what should not be in the picture; UiScreenCapture,
 * called once a frame has been drawn that way, picks a file name, reads the back buffer, writes
 * the file and restores the saved state. s_waitComplete is set between the two steps and makes a
 * repeated prepare or an unprepared capture return early. UiScreenMakePath and UiScreenWriteFile
 * touch none of that state.
 */
#include "qv/ui/uiscreen.h"

#include <stdint.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/install/osinstall.h"
#include "base/os/win32/ospath.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "base/rtl/param.h"
#include "base/rtl/path.h"
#include "base/rtl/str.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grimage.h"
#include "engine/map/map.h"
#include "engine/model/mdldraw.h"
#include "engine/text/text.h"
#include "qv/agentview/avapi.h"
#include "qv/comm/commcli.h"

namespace {

const unsigned PATH_BUFFER_CHARS = 260;
const unsigned SHOT_NUMBERS = 1000;         // 001..999; 0 is never used
const unsigned TEXT_PARAM_LITERAL = 7;      // coded-string parameter: literal text

bool s_waitComplete;
// Set only when the prepare step itself hid the interface, so that the capture step does not show
// an interface it never hid.
bool s_interfaceHidden;
struct SavedSettings {
    unsigned reflections, shadows, textureLod, terrain;
};
// Valid only while s_waitComplete is set; a second save during that time would store the raised
// values as the user's own.
SavedSettings s_saved;

void SetTextureLod(unsigned value) {
    GrDeviceSetModeMetric(nullptr, GR_MODE_FULLSCREEN, GR_METRIC_QUALITY_LOW, value);
    GrDeviceSetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_QUALITY_LOW, value);
}

// The number in the three characters before a file name's extension: the
// digits up to the first other character (none: 0).  False when the name
// has fewer than three characters before its extension.
bool ShotNumber(const wchar_t* name, unsigned* number) {
    const wchar_t* dot = nullptr;
    for (const wchar_t* p = name; *p; ++p) {
        if (*p == L'.')
            dot = p;
    }
    if (!dot)
        dot = name + StrLen(name);
    if (dot - name < 3)
        return false;
    unsigned value = 0;
    // For "qv042.jpg" the loop reads 0, 4 and 2 and yields 42; for "qv12a.jpg" it stops at the a
    // and yields 12.
    for (const wchar_t* p = dot - 3; p < dot && *p >= L'0' && *p <= L'9'; ++p)
        value = value * 10 + (unsigned)(*p - L'0');
    *number = value;
    return true;
}

void PostCoded(const wchar_t* coded) {
    CommCliPostCodedText(COMM_TYPE_SYSTEM, coded);
}

}  // namespace

void UiScreenPrepare(bool keepInterface) {
    if (s_waitComplete)
        return;
    if (!keepInterface) {
        s_interfaceHidden = true;
        FrameShowInterface(false);
        AgentViewSelectionDisable();
    }
    FrameCursorSetVisible(false);
    ModelDisableImpostors(true);

    s_saved.reflections = MapGetPref(MAP_PREF_REFLECTIONS);
    s_saved.shadows = AgentViewGetPref(AGENT_VIEW_PREF_SHADOW);
    s_saved.textureLod = GrDeviceGetMetric(nullptr, GR_METRIC_QUALITY_LOW);
    s_saved.terrain = MapGetPref(MAP_PREF_TEX_QUALITY);

    MapSetPref(MAP_PREF_TEX_QUALITY, 3);
    MapSetPref(MAP_PREF_REFLECTIONS, 3);
    // Shadow detail is raised to at least 3 but never lowered: a saved 2 becomes 3, a saved 4
    // stays 4.
    AgentViewSetPref(AGENT_VIEW_PREF_SHADOW, s_saved.shadows > 3 ? s_saved.shadows : 3);
    SetTextureLod(0);
    MapApplyTerrainPrefs();
    s_waitComplete = true;
}

void UiScreenCapture() {
    if (!s_waitComplete) {
        AssertFail("s_waitComplete", __FILE__, __LINE__);
        return;
    }
    TextWordArray coded;
    wchar_t path[PATH_BUFFER_CHARS];
    if (!UiScreenMakePath(PATH_BUFFER_CHARS, path))
        PostCoded(TextEncodeIdToBuffer(&coded, UI_SCREEN_TEXT_FAILED));
    else if (UiScreenWriteFile(PATH_BUFFER_CHARS, path))
        PostCoded(TextEncodeIdArgsToBuffer(&coded, UI_SCREEN_TEXT_WRITTEN, TEXT_PARAM_LITERAL, path, 0));

    // Restoring runs whether or not a file was written, so a failed shot does not leave the raised
    // settings or the hidden interface behind.
    if (s_interfaceHidden) {
        s_interfaceHidden = false;
        FrameShowInterface(true);
        AgentViewSelectionEnable();
    }
    FrameCursorSetVisible(true);
    ModelDisableImpostors(false);
    MapSetPref(MAP_PREF_TEX_QUALITY, s_saved.terrain);
    MapSetPref(MAP_PREF_REFLECTIONS, s_saved.reflections);
    AgentViewSetPref(AGENT_VIEW_PREF_SHADOW, s_saved.shadows);
    SetTextureLod(s_saved.textureLod);
    MapApplyTerrainPrefs();
    s_waitComplete = false;
}

bool UiScreenIsPrepared() {
    return s_waitComplete;
}

bool UiScreenMakePath(unsigned pathChars, wchar_t* path) {
    wchar_t folder[PATH_BUFFER_CHARS];
    InstallGetUserDataPath(folder, PATH_BUFFER_CHARS);
    if (!folder[0])
        return false;
    PathAppend(path, folder, L"Screens", pathChars);
    if (PathCreateDirectory(path, PATH_CREATE_PARENTS) != PATH_CREATE_OK) {
        LogMsgW(2, L"Screenshot folder '%s' could not be created", path);
        return false;
    }

    wchar_t pattern[PATH_BUFFER_CHARS];
    // The pattern leaves the extension open, so JPEG and BMP shots share one number sequence.
    PathAppend(pattern, path, L"qv???.???", PATH_BUFFER_CHARS);
    TArray<PathFindEntry> files;
    PathFindFiles(&files, pattern, PATH_FIND_FILES);
    bool used[SHOT_NUMBERS] = {};
    unsigned largest = 0;
    for (unsigned i = 0; i < files.Count(); ++i) {
        unsigned number = 0;
        if (!ShotNumber(PathFindFilename(files[i].path), &number))
            continue;
        if (number > largest)
            largest = number;
        if (number < SHOT_NUMBERS)
            used[number] = true;
    }

    // Numbers continue after the largest one and leave gaps alone: with 1, 2 and 41 on disk the
    // next is 42. Once 999 exists, the search turns to the lowest free number: with 1, 2 and 999
    // it is 3. next stays 0 when 1 to 999 are all taken.
    unsigned next = largest + 1;
    if (next >= SHOT_NUMBERS) {
        next = 0;
        for (unsigned n = 1; n < SHOT_NUMBERS && !next; ++n) {
            if (!used[n])
                next = n;
        }
        if (!next)
            return false;
    }
    wchar_t name[16];
    StrPrintf(name, 16, L"qv%03u.jpg", next);
    wchar_t full[PATH_BUFFER_CHARS];
    PathAppend(full, path, name, PATH_BUFFER_CHARS);
    StrCopy(path, full, pathChars);
    return true;
}

bool UiScreenWriteFile(unsigned pathChars, wchar_t* path) {
    Coord2u dims = {GrDeviceGetMetric(nullptr, GR_METRIC_WIDTH), GrDeviceGetMetric(nullptr, GR_METRIC_HEIGHT)};
    if (!dims.x || !dims.y)
        return false;
    void** srcBits = GrImageAlloc(GR_FORMAT_ARGB_8888, dims, 1, nullptr);
    ASSERT(srcBits);
    if (!srcBits)
        return false;
    ASSERT(srcBits[0]);
    if (!srcBits[0] || !GrDeviceReadPixels(nullptr, GR_FORMAT_ARGB_8888, dims, srcBits[0])) {
        LogMsgW(2, L"Screenshot: the back buffer could not be read");
        GrImageFree(srcBits);
        return false;
    }
    // With the BMP switch the JPEG save is not attempted. The pixels were read as ARGB but are
    // passed as XRGB, the same layout with the top byte unused, so the back buffer's alpha does
    // not count as transparency.
    if (!ParamGetFlag(PARAM_FLAG_BMP) && GrImageSaveFile(path, srcBits, nullptr, GR_FORMAT_XRGB_8888, dims, 1)) {
        GrImageFree(srcBits);
        return true;
    }

    wchar_t bmpPath[PATH_BUFFER_CHARS];
    PathReplaceExtension(bmpPath, path, L".bmp", PATH_BUFFER_CHARS);
    // The caller's buffer gets the new extension, so the chat line in UiScreenCapture names the
    // file actually written.
    StrCopy(path, bmpPath, pathChars);
    void** dstBits = GrImageAlloc(GR_FORMAT_RGB_888, dims, 1, nullptr);
    ASSERT(dstBits);
    bool written = false;
    if (dstBits) {
        ASSERT(dstBits[0]);
        GrImageBlt(dstBits, nullptr, GR_FORMAT_RGB_888, srcBits, nullptr, GR_FORMAT_ARGB_8888, dims, 1, 0);
        written = GrImageSaveFile(path, dstBits, nullptr, GR_FORMAT_RGB_888, dims, 1);
        GrImageFree(dstBits);
    }
    GrImageFree(srcBits);
    if (!written)
        LogMsgW(2, L"Screenshot: '%s' could not be written", path);
    return written;
}
