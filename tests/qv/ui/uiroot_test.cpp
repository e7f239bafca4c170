// The root frame on the game window: the screenshot key prepares a shot and
// the frame after it is drawn writes it into "Screens".
#include <windows.h>

#include <string>

#include "base/os/win32/install/osinstall.h"
#include "base/rtl/path.h"
#include "engine/frame/framekey.h"
#include "qv/pref/prapi.h"
#include "qv/ui/uiroot.h"
#include "qv/ui/uiscreen.h"
#include "support/screentest.h"

namespace {

unsigned s_lastKey;
int KeyProbeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == FRAME_MSG_KEY_DOWN && param1)
        s_lastKey = reinterpret_cast<const FrameKeyRecord*>(param1)->key;
    return FrameDefProc(hdr, param1, param2);
}

std::wstring ScreensFolder() {
    wchar_t folder[MAX_PATH], screens[MAX_PATH];
    InstallGetUserDataPath(folder, MAX_PATH);
    PathAppend(screens, folder, L"Screens", MAX_PATH);
    return screens;
}

unsigned CountShots() {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((ScreensFolder() + L"\\qv*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return 0;
    unsigned n = 0;
    do
        ++n;
    while (FindNextFileW(find, &data));
    FindClose(find);
    return n;
}

void RemoveShots() {
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((ScreensFolder() + L"\\qv*.*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do
        DeleteFileW((ScreensFolder() + L"\\" + data.cFileName).c_str());
    while (FindNextFileW(find, &data));
    FindClose(find);
}

class QvUiRoot : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        PrefInitialize();
        RemoveShots();
    }
    void TearDown() override {
        RemoveShots();
        ScreenTest::TearDown();
    }
};

}  // namespace

TEST_F(QvUiRoot, ScreenshotKeyTakesTheShotAfterTheFrameIsDrawn) {
    // The frame key of the O key, found by pressing it, is mapped to the
    // screenshot action.
    unsigned probe = Create("probe", KeyProbeProc, {0, 0, 1, 1});
    FrameSetFocus(probe);
    Key(SCAN_O);
    Step();
    ASSERT_NE(0u, s_lastKey);
    FrameDestroy(probe);
    unsigned table[FRAME_KEY_NO_FOCUS];
    FrameGetKeyRemapTable(FRAME_KEY_NO_FOCUS, table);
    ASSERT_LT(s_lastKey, (unsigned)FRAME_KEY_NO_FOCUS);
    const unsigned mapped = table[s_lastKey];
    table[s_lastKey] = UI_ROOT_KEY_SCREENSHOT;
    FrameSetKeyRemapTable(FRAME_KEY_NO_FOCUS, table);

    unsigned root = Create("root", UiRootProc, {0, 0, (float)WIDTH, (float)HEIGHT});
    Step();
    ASSERT_EQ(0u, CountShots());
    KeyDown(SCAN_O);
    EXPECT_TRUE(StepUntil([] { return CountShots() == 1; }, 20));
    EXPECT_FALSE(UiScreenIsPrepared());
    KeyUp(SCAN_O);
    table[s_lastKey] = mapped;
    FrameSetKeyRemapTable(FRAME_KEY_NO_FOCUS, table);
    FrameDestroy(root);
    Step();
}
