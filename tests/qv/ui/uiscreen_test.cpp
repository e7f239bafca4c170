// Screenshots: the numbering of the files in "Screens", and a shot of a real
// device taken between its preparation and the next frame, with the raised
// settings, the hidden cursor and interface, the chat line and the file
// formats.
#include <stdio.h>

#include <string>
#include <vector>

#include "base/os/win32/install/osinstall.h"
#include "base/rtl/param.h"
#include "base/rtl/path.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grint.h"
#include "engine/map/map.h"
#include "engine/model/mdldraw.h"
#include "engine/text/textcoded.h"
#include "qv/agentview/avapi.h"
#include "qv/comm/commcli.h"
#include "qv/ui/uiscreen.h"
#include "tests/engine/frame/frametest.h"
#include "tests/engine/gr/dx9/dx9proxytest.h"
#include "tests/support/testsupport.h"

namespace {

// The user folder is named after the installed game, which the last
// InstallInit named: the tests here name none while they run, so that the
// folder is the documents folder itself whatever test ran before.
struct ScreenInstallUnnamed {
    ScreenInstallUnnamed() {
        InstallReset();
        InstallInit(nullptr, GUID{});
    }
    ~ScreenInstallUnnamed() { InstallReset(); }
};

std::wstring UserScreensFolder() {
    wchar_t folder[MAX_PATH], screens[MAX_PATH];
    InstallGetUserDataPath(folder, MAX_PATH);
    PathAppend(screens, folder, L"Screens", MAX_PATH);
    return screens;
}

// The frame size a JPEG file declares in its first start-of-frame marker;
// false when the file is not a JPEG stream.
bool JpegSize(const std::wstring& path, unsigned* width, unsigned* height) {
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f)
        return false;
    std::vector<unsigned char> data(1 << 16);
    data.resize(fread(data.data(), 1, data.size(), f));
    fclose(f);
    if (data.size() < 4 || data[0] != 0xFF || data[1] != 0xD8)
        return false;
    for (size_t at = 2; at + 9 < data.size();) {
        if (data[at] != 0xFF)
            return false;
        unsigned marker = data[at + 1];
        unsigned length = data[at + 2] << 8 | data[at + 3];
        if (marker >= 0xC0 && marker <= 0xC3) {
            *height = data[at + 5] << 8 | data[at + 6];
            *width = data[at + 7] << 8 | data[at + 8];
            return true;
        }
        at += 2 + length;
    }
    return false;
}

// Empties the folder (files and folders one level deep) and removes it.
void RemoveScreens() {
    std::wstring dir = UserScreensFolder();
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((dir + L"\\*").c_str(), &found);
    if (find != INVALID_HANDLE_VALUE) {
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..")
                continue;
            std::wstring path = dir + L"\\" + name;
            SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveDirectoryW(path.c_str());
            else
                DeleteFileW(path.c_str());
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    RemoveDirectoryW(dir.c_str());
    DeleteFileW(dir.c_str());
}

void Touch(const std::wstring& path, DWORD attributes = FILE_ATTRIBUTE_NORMAL) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, attributes, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
}

std::wstring Leaf(const std::wstring& path) {
    return path.substr(path.find_last_of(L'\\') + 1);
}

TEST(QvScreenPath, NumbersFollowTheLargestAndFillGapsOnlyAtTheEnd) {
    struct Case {
        std::vector<const wchar_t*> files;
        const wchar_t* next;
    } cases[] = {
        {{}, L"qv001.jpg"},
        {{L"qv001.jpg", L"qv002.bmp", L"qv007.jpg"}, L"qv008.jpg"},
        {{L"qv999.jpg", L"qv001.jpg", L"qv002.jpg", L"qv003.bmp"}, L"qv004.jpg"},
        {{L"qvabc.jpg", L"qv0x9.jpg"}, L"qv001.jpg"},       // letters read as 0 (or up to them)
        {{L"qv012.txt", L"other.jpg"}, L"qv013.jpg"},       // any extension counts, other names do not
    };
    ScreenInstallUnnamed unnamed;
    for (const Case& k : cases) {
        RemoveScreens();
        CreateDirectoryW(UserScreensFolder().c_str(), nullptr);
        for (const wchar_t* name : k.files)
            Touch(UserScreensFolder() + L"\\" + name);
        wchar_t path[260];
        ASSERT_TRUE(UiScreenMakePath(260, path));
        EXPECT_EQ(UserScreensFolder() + L"\\" + k.next, path);
    }

    // A hidden file is not a screenshot; with the folder missing it is made.
    RemoveScreens();
    wchar_t path[260];
    ASSERT_TRUE(UiScreenMakePath(260, path));
    EXPECT_EQ(L"qv001.jpg", Leaf(path));
    Touch(UserScreensFolder() + L"\\qv050.jpg", FILE_ATTRIBUTE_HIDDEN);
    ASSERT_TRUE(UiScreenMakePath(260, path));
    EXPECT_EQ(L"qv001.jpg", Leaf(path));

    // Every number taken: no path.
    RemoveScreens();
    CreateDirectoryW(UserScreensFolder().c_str(), nullptr);
    for (unsigned n = 1; n <= 999; ++n) {
        wchar_t name[16];
        swprintf(name, 16, L"\\qv%03u.jpg", n);
        Touch(UserScreensFolder() + name);
    }
    EXPECT_FALSE(UiScreenMakePath(260, path));
    RemoveScreens();
}

// Shots of a 320 x 240 device.
class QvScreenDevice : public Dx9ProxyDeviceTest {
protected:
    enum : unsigned { WIDTH = 320, HEIGHT = 240 };

    void SetUp() override {
        RemoveScreens();
        Dx9ProxyDeviceTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(OpenDevice(WIDTH, HEIGHT));
        GrDeviceSetDefault(m_device);
        g_frameLog.clear();
        m_root = FrameCreateRoot();
        m_script.name = "chat";
        m_script.logBroadcasts = false;
        m_script.handler = [this](const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t, int*) {
            if (hdr->msgId == COMM_MSG_CHAT_OUTPUT) {
                const CommChatOutput* out = reinterpret_cast<const CommChatOutput*>(param1);
                m_chat.push_back({out->commType, out->codedText});
            }
            return false;
        };
        m_listener = FrameCreate(m_root, 0, 0, TestProc, &m_script, nullptr);
        FrameRegisterMessage(m_listener, COMM_MSG_CHAT_OUTPUT);
    }
    void TearDown() override {
        ParamSetFlag(PARAM_FLAG_BMP, 0);
        FrameDestroy(m_root);
        FrameReleasePendingIds();
        GrDeviceEndFrame(m_device);
        GrDeviceSetDefault(nullptr);
        Dx9ProxyDeviceTest::TearDown();
        RemoveScreens();
    }
    // The frame as the shot will see it: cleared, the cursor updated.
    void Frame() {
        uint32_t clear = 0xFF2080C0u;
        GrDeviceClear(m_device, DDI_CLEAR_COLOR | DDI_CLEAR_DEPTH, &clear);
        FrameCursorUpdate(0.0f);
    }
    CIGrTexture* DeviceCursor() { return IGrDeviceResolve(m_device)->m_cursorTexture; }
    // The literal parameter of a chat line, its mark-up escapes undone (""
    // when it has none).
    static std::wstring WrittenPath(const std::wstring& coded) {
        size_t at = coded.find((wchar_t)(WORD_VALUE_BASE + TEXT_PARAM_STR1));
        if (at == std::wstring::npos)
            return L"";
        std::wstring text;
        for (size_t i = at + 1; i < coded.size() && coded[i] != (wchar_t)TERM_INTERMEDIATE; ++i) {
            if (coded[i] == L'\\' && i + 1 < coded.size())
                ++i;
            text += coded[i];
        }
        return text;
    }
    // The string ids of a chat line.
    static std::vector<unsigned> Ids(const std::wstring& coded) {
        TArray<unsigned> ids;
        CParser::CollectIds(coded.c_str(), coded.c_str() + coded.size() + 1, &ids);
        return std::vector<unsigned>(ids.Ptr(), ids.Ptr() + ids.Count());
    }

    unsigned m_root = 0, m_listener = 0;
    FrameScript m_script;
    std::vector<std::pair<unsigned, std::wstring>> m_chat;
    ScreenInstallUnnamed m_unnamed;
};

TEST_F(QvScreenDevice, ShotRaisesDetailHidesCursorAndRestoresEverything) {
    MapSetPref(MAP_PREF_TEX_QUALITY, 1);
    MapSetPref(MAP_PREF_REFLECTIONS, 0);
    AgentViewSetPref(AGENT_VIEW_PREF_SHADOW, 4);
    GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_QUALITY_LOW, 2);
    GrDeviceSetModeMetric(m_device, GR_MODE_FULLSCREEN, GR_METRIC_QUALITY_LOW, 2);
    int impostorHolds = ModelGetImpostorHolds();
    Frame();
    ASSERT_NE(nullptr, DeviceCursor());
    GrDeviceEndFrame(m_device);

    // Without Shift the interface stays; a second press changes nothing.
    UiScreenPrepare(true);
    UiScreenPrepare(false);
    EXPECT_TRUE(UiScreenIsPrepared());
    EXPECT_TRUE(FrameIsInterfaceShown());
    EXPECT_TRUE(ManagerSelectionEnabled());
    EXPECT_EQ(impostorHolds + 1, ModelGetImpostorHolds());
    EXPECT_EQ(3u, MapGetPref(MAP_PREF_TEX_QUALITY));
    EXPECT_EQ(3u, MapGetPref(MAP_PREF_REFLECTIONS));
    EXPECT_EQ(4u, AgentViewGetPref(AGENT_VIEW_PREF_SHADOW));       // already above 3
    EXPECT_EQ(0u, GrDeviceGetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_QUALITY_LOW));
    EXPECT_EQ(0u, GrDeviceGetModeMetric(m_device, GR_MODE_FULLSCREEN, GR_METRIC_QUALITY_LOW));
    Frame();
    EXPECT_EQ(nullptr, DeviceCursor());

    UiScreenCapture();
    GrDeviceEndFrame(m_device);
    EXPECT_FALSE(UiScreenIsPrepared());
    EXPECT_EQ(impostorHolds, ModelGetImpostorHolds());
    EXPECT_EQ(1u, MapGetPref(MAP_PREF_TEX_QUALITY));
    EXPECT_EQ(0u, MapGetPref(MAP_PREF_REFLECTIONS));
    EXPECT_EQ(4u, AgentViewGetPref(AGENT_VIEW_PREF_SHADOW));
    EXPECT_EQ(2u, GrDeviceGetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_QUALITY_LOW));
    EXPECT_EQ(2u, GrDeviceGetModeMetric(m_device, GR_MODE_FULLSCREEN, GR_METRIC_QUALITY_LOW));
    FrameCursorUpdate(0.0f);
    EXPECT_NE(nullptr, DeviceCursor());
    GrDeviceEndFrame(m_device);

    // One system line naming the JPEG written, which shows the frame.
    ASSERT_EQ(1u, m_chat.size());
    EXPECT_EQ((unsigned)COMM_TYPE_SYSTEM, m_chat[0].first);
    EXPECT_EQ(std::vector<unsigned>{UI_SCREEN_TEXT_WRITTEN}, Ids(m_chat[0].second));
    std::wstring path = WrittenPath(m_chat[0].second);
    EXPECT_EQ(UserScreensFolder() + L"\\qv001.jpg", path);
    unsigned width = 0, height = 0;
    ASSERT_TRUE(JpegSize(path, &width, &height));
    EXPECT_EQ((unsigned)WIDTH, width);
    EXPECT_EQ((unsigned)HEIGHT, height);
}

TEST_F(QvScreenDevice, ShiftHidesTheInterfaceAndTheSelection) {
    int shadow = (int)AgentViewGetPref(AGENT_VIEW_PREF_SHADOW);
    AgentViewSetPref(AGENT_VIEW_PREF_SHADOW, 1);
    UiScreenPrepare(false);
    EXPECT_FALSE(FrameIsInterfaceShown());
    EXPECT_FALSE(ManagerSelectionEnabled());
    EXPECT_EQ(3u, AgentViewGetPref(AGENT_VIEW_PREF_SHADOW));
    Frame();
    UiScreenCapture();
    EXPECT_TRUE(FrameIsInterfaceShown());
    EXPECT_TRUE(ManagerSelectionEnabled());
    EXPECT_EQ(1u, AgentViewGetPref(AGENT_VIEW_PREF_SHADOW));
    AgentViewSetPref(AGENT_VIEW_PREF_SHADOW, (unsigned)shadow);
}

// The "bmp" switch, and a JPEG that cannot be written (a folder stands
// where the file would go), both give a 24-bit BMP under the same number.
TEST_F(QvScreenDevice, BmpSwitchAndFailedJpegWriteBitmaps) {
    for (int round = 0; round < 2; ++round) {
        RemoveScreens();
        CreateDirectoryW(UserScreensFolder().c_str(), nullptr);
        if (round == 0)
            ParamSetFlag(PARAM_FLAG_BMP, 1);
        else
            ASSERT_TRUE(CreateDirectoryW((UserScreensFolder() + L"\\qv001.jpg").c_str(), nullptr));
        m_chat.clear();
        UiScreenPrepare(true);
        Frame();
        UiScreenCapture();
        GrDeviceEndFrame(m_device);
        ParamSetFlag(PARAM_FLAG_BMP, 0);
        ASSERT_EQ(1u, m_chat.size()) << round;
        std::wstring path = WrittenPath(m_chat[0].second);
        EXPECT_EQ(UserScreensFolder() + L"\\qv001.bmp", path) << round;
        FILE* f = _wfopen(path.c_str(), L"rb");
        ASSERT_NE(nullptr, f) << round;
        unsigned char header[54] = {};
        EXPECT_EQ(sizeof(header), fread(header, 1, sizeof(header), f));
        fclose(f);
        EXPECT_EQ('B', header[0]);
        EXPECT_EQ('M', header[1]);
        EXPECT_EQ(24, header[28] | header[29] << 8) << round;
    }
}

// No folder can be made (a file is in its place): the failure line, nothing
// written, everything restored.
TEST_F(QvScreenDevice, FolderThatCannotBeMadePostsTheFailure) {
    RemoveScreens();
    Touch(UserScreensFolder());
    UiScreenPrepare(false);
    UiScreenCapture();
    EXPECT_TRUE(FrameIsInterfaceShown());
    ASSERT_EQ(1u, m_chat.size());
    EXPECT_EQ(L"", WrittenPath(m_chat[0].second));
    EXPECT_EQ(std::vector<unsigned>{UI_SCREEN_TEXT_FAILED}, Ids(m_chat[0].second));
    DeleteFileW(UserScreensFolder().c_str());

    AssertCapture capture;
    UiScreenCapture();              // nothing prepared
    EXPECT_TRUE(capture.saw("s_waitComplete"));
}

}  // namespace
