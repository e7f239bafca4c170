// The root frame on the game window: the screenshot key prepares a shot and
// the frame after it is drawn writes it into "Screens".
#include <windows.h>

#include <string>
#include <vector>

#include "base/os/win32/install/osinstall.h"
#include "base/rtl/path.h"
#include "base/rtl/rtltime.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grdev.h"
#include "engine/controls/ctlbtn.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/event/event.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/agentview/avapi.h"
#include "qv/chat/ctchatlog.h"
#include "qv/comm/commcli.h"
#include "qv/const/consttime.h"
#include "net/gamelib/gcapi.h"
#include "qv/pref/prapi.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uicontext.h"
#include "qv/ui/uiroot.h"
#include "qv/ui/uiscreen.h"
#include "support/screentest.h"

namespace {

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

// Resizes the game window so that its client area is w x h, as a drag of
// its border would.
void SizeClient(HWND window, int w, int h) {
    RECT rect = {0, 0, w, h};
    AdjustWindowRectEx(&rect, (DWORD)GetWindowLongW(window, GWL_STYLE), FALSE,
                       (DWORD)GetWindowLongW(window, GWL_EXSTYLE));
    SetWindowPos(window, nullptr, 0, 0, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Puts back the preferences the size and screen tests change.
struct WindowPrefKeep {
    unsigned sizeX = PrefGetValue(PREF_VALUE_WINDOW_SIZE_X), sizeY = PrefGetValue(PREF_VALUE_WINDOW_SIZE_Y);
    unsigned borderless = PrefGetValue(PREF_VALUE_SCREEN_BORDERLESS);
    unsigned windowed = PrefGetFlag(PREF_FLAG_WINDOWED);
    int scale = PrefGetEnum(PREF_ENUM_UI_SCALE);
    ~WindowPrefKeep() {
        PrefSetValue(PREF_VALUE_WINDOW_SIZE_X, sizeX);
        PrefSetValue(PREF_VALUE_WINDOW_SIZE_Y, sizeY);
        PrefSetValue(PREF_VALUE_SCREEN_BORDERLESS, borderless);
        PrefSetFlag(PREF_FLAG_WINDOWED, windowed);
        PrefSetEnum(PREF_ENUM_UI_SCALE, scale);
    }
};

class QvUiRoot : public ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        PrefInitialize();
        RemoveShots();
    }
    void TearDown() override {
        RemoveShots();
        // The root hands the message boxes their icons from this test's
        // archive; they go with it.
        DlgMsgReleaseImageList(EventHdr(), nullptr);
        ScreenTest::TearDown();
    }
};

}  // namespace

TEST_F(QvUiRoot, ScreenshotKeyTakesTheShotAfterTheFrameIsDrawn) {
    // The frame key of the O key is mapped to the screenshot action.
    MapKey(SCAN_O, UI_ROOT_KEY_SCREENSHOT);

    unsigned root = Create("root", UiRootProc, {0, 0, (float)WIDTH, (float)HEIGHT});
    Step();
    ASSERT_EQ(0u, CountShots());
    KeyDown(SCAN_O);
    EXPECT_TRUE(StepUntil([] { return CountShots() == 1; }, 20));
    EXPECT_FALSE(UiScreenIsPrepared());
    KeyUp(SCAN_O);
    FrameDestroy(root);
    Step();
}

// The root fills the screen: a change of the window's size reaches it as
// message 51 (size into the preferences, title-bar buttons only on a
// borderless window) and a change of the back buffer as message 69 (UI
// scale, which small screens do without).
TEST_F(QvUiRoot, WindowSizeAndScreenChangesFollowTheWindow) {
    WindowPrefKeep keep;
    PrefSetEnum(PREF_ENUM_UI_SCALE, 1);
    PrefSetFlag(PREF_FLAG_WINDOWED, 0);
    unsigned root = FrameCreate(0, 0, 0, UiRootProc, nullptr, L"Root");
    FramePlacement fill = {FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM | FRAME_PLACE_RIGHT | FRAME_PLACE_TOP, {0, 0, 0, 0}};
    FrameSetRect(root, &fill);
    unsigned buttons[3];
    for (unsigned i = 0; i < 3; ++i)
        ASSERT_NE(0u, buttons[i] = FrameGetChild(root, UI_ROOT_CHILD_BTN_EXIT + i));
    auto sized = [](unsigned w, unsigned h) {
        return [w, h] {
            return PrefGetValue(PREF_VALUE_WINDOW_SIZE_X) == w && PrefGetValue(PREF_VALUE_WINDOW_SIZE_Y) == h;
        };
    };

    struct {
        int w, h;
        int scale;      // the frame system's scale afterwards
    } cases[] = {
        {900, 700, 1},
        {800, 600, -1},     // at most 800 wide: no scaling
        {1000, 600, -1},    // at most 600 high
        {1024, 768, 1},
    };
    for (auto& k : cases) {
        SizeClient(m_window, k.w, k.h);
        EXPECT_TRUE(StepUntil(sized(k.w, k.h), 40)) << k.w << " x " << k.h;
        EXPECT_TRUE(StepUntil([&] { return FrameGetFontScaleStep() == k.scale; }, 20)) << k.w << " x " << k.h;
        EXPECT_EQ(1u, PrefGetFlag(PREF_FLAG_WINDOWED));
        EXPECT_EQ(0u, PrefGetValue(PREF_VALUE_SCREEN_BORDERLESS));
        for (unsigned b : buttons)
            EXPECT_FALSE(FrameIsShown(b)) << "a framed window has its own title bar";
    }

    // Borderless over the whole monitor: the buttons show.
    GrDeviceSetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_WINDOW_FILL, 2);
    EXPECT_TRUE(StepUntil(sized(1280, 1024), 40));
    EXPECT_EQ(2u, PrefGetValue(PREF_VALUE_SCREEN_BORDERLESS));
    for (unsigned b : buttons)
        EXPECT_TRUE(FrameIsShown(b));

    // "BtnRestore" on a borderless window gives it its frame back, and the
    // buttons go with the next size.
    FrameNotify(buttons[1], CTL_BTN_NOTIFY_CLICKED, 0, 0);
    EXPECT_TRUE(StepUntil([&] { return !FrameIsShown(buttons[0]); }, 40));
    EXPECT_EQ(0u, GrDeviceGetModeMetric(m_device, GR_MODE_WINDOWED, GR_METRIC_WINDOW_FILL));
    EXPECT_EQ(0u, PrefGetValue(PREF_VALUE_SCREEN_BORDERLESS));
    FrameDestroy(root);
    Step();
}

// The root's children, and its global keys with the modifiers each needs:
// Shift with 41 switches the performance display, Ctrl+Shift with 72 hides
// the interface.
TEST_F(QvUiRoot, ChildrenAndGlobalKeys) {
    MapKey(SCAN_X, UI_ROOT_KEY_PERF);
    MapKey(SCAN_Q, UI_ROOT_KEY_HIDE_INTERFACE);
    // Under the test's dialog, which holds the keyboard.
    unsigned root = Create("root", UiRootProc, {0, 0, (float)WIDTH, (float)HEIGHT});
    ASSERT_NE(0u, root);
    const struct {
        unsigned child;
        const char* name;
    } children[] = {{UI_ROOT_CHILD_GAME, "Game"}, {UI_ROOT_CHILD_BTN_EXIT, "BtnExit"},
                    {UI_ROOT_CHILD_BTN_RESTORE, "BtnRestore"}, {UI_ROOT_CHILD_BTN_MIN, "BtnMin"}};
    for (const auto& c : children)
        EXPECT_NE(0u, FrameGetChild(root, c.child)) << c.name;
    Step();

    struct {
        unsigned scan, modifiers;
        unsigned debugMode;     // the device's afterwards
        bool interfaceShown;
    } presses[] = {
        {SCAN_X, 0, 0, true},                          // 41 without Shift: nothing
        {SCAN_X, SCREEN_SHIFT, 1, true},
        {SCAN_X, SCREEN_CTRL | SCREEN_SHIFT, 1, true},  // another mask: nothing
        {SCAN_X, SCREEN_SHIFT, 0, true},
        {SCAN_Q, SCREEN_SHIFT, 0, true},                // 72 needs Ctrl and Shift
        {SCAN_Q, SCREEN_CTRL | SCREEN_SHIFT, 0, false},
        {SCAN_Q, SCREEN_CTRL | SCREEN_SHIFT, 0, true},
    };
    for (const auto& p : presses) {
        Key(p.scan, p.modifiers);
        Step();
        EXPECT_EQ(p.debugMode, GrDeviceGetDebugMode(m_device)) << p.scan << " " << p.modifiers;
        EXPECT_EQ(p.interfaceShown, FrameIsInterfaceShown()) << p.scan << " " << p.modifiers;
        EXPECT_EQ(p.interfaceShown, ManagerSelectionEnabled()) << p.scan << " " << p.modifiers;
    }

    // Destroyed while hidden: the interface shows again.
    Key(SCAN_Q, SCREEN_CTRL | SCREEN_SHIFT);
    Step();
    EXPECT_FALSE(FrameIsInterfaceShown());
    FrameDestroy(root);
    Step();
    EXPECT_TRUE(FrameIsInterfaceShown());
    EXPECT_TRUE(ManagerSelectionEnabled());
    GrDeviceSetDebugMode(m_device, 0);
}

namespace {

std::vector<unsigned> s_urlMsgs;
int UrlProbeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId == UI_MSG_URL_OPENED || hdr->msgId == UI_MSG_URL_CONFIRMED)
        s_urlMsgs.push_back(hdr->msgId);
    return FrameDefProc(hdr, param1, param2);
}

}  // namespace

// Web links: the warning of the link's kind decides whether a box asks
// first.  The links here are ones the shell refuses ("file:"), so nothing
// is ever opened and nothing reports a link as opened.
TEST_F(QvUiRoot, WebLinksAskFirstWhereTheirWarningIsOn) {
    const unsigned generic = PrefGetFlag(PREF_FLAG_WARN_ON_URL_LAUNCH_GENERIC);
    const unsigned wiki = PrefGetFlag(PREF_FLAG_WARN_ON_URL_LAUNCH_WIKI);
    unsigned root = Create("root", UiRootProc, {0, 0, (float)WIDTH, (float)HEIGHT});
    unsigned probe = Create("urls", UrlProbeProc, {0, 0, 1, 1});
    FrameRegisterMessage(probe, UI_MSG_URL_OPENED);
    FrameRegisterMessage(probe, UI_MSG_URL_CONFIRMED);
    s_urlMsgs.clear();
    auto box = [root] { return FrameGetChild(root, UI_ROOT_CHILD_URL_WARNING); };

    // A wiki link with the wiki warning off goes at once, even with the
    // generic warning on.
    PrefSetFlag(PREF_FLAG_WARN_ON_URL_LAUNCH_GENERIC, 1);
    PrefSetFlag(PREF_FLAG_WARN_ON_URL_LAUNCH_WIKI, 0);
    UiOpenUrlText("file://wiki.example/notes.txt");
    Step();
    EXPECT_EQ(0u, box());

    // Another link asks; Cancel closes the box and keeps the warning.
    UiOpenUrlText("file://example/notes.txt");
    Step();
    ASSERT_NE(0u, box());
    Click(FrameGetChild(box(), DLG_MSG_CHILD_BTN_2));
    EXPECT_TRUE(StepUntil([&] { return box() == 0; }, 20));
    EXPECT_EQ(1u, PrefGetFlag(PREF_FLAG_WARN_ON_URL_LAUNCH_GENERIC));
    EXPECT_EQ(std::vector<unsigned>{UI_MSG_URL_CONFIRMED}, s_urlMsgs);

    // Ticking "don't ask again" and OK turns the generic warning off; the
    // refused link is still not opened.
    s_urlMsgs.clear();
    UiOpenUrlText("file://example/notes.txt");
    Step();
    ASSERT_NE(0u, box());
    Click(FrameGetChild(box(), DLG_MSG_CHILD_CHECK));
    Step();
    Click(FrameGetChild(box(), DLG_MSG_CHILD_BTN_5));
    EXPECT_TRUE(StepUntil([&] { return box() == 0; }, 20));
    EXPECT_EQ(0u, PrefGetFlag(PREF_FLAG_WARN_ON_URL_LAUNCH_GENERIC));
    EXPECT_EQ(0u, PrefGetFlag(PREF_FLAG_WARN_ON_URL_LAUNCH_WIKI));
    EXPECT_TRUE(s_urlMsgs.empty());

    FrameDestroy(probe);
    FrameDestroy(root);
    Step();
    PrefSetFlag(PREF_FLAG_WARN_ON_URL_LAUNCH_GENERIC, generic);
    PrefSetFlag(PREF_FLAG_WARN_ON_URL_LAUNCH_WIKI, wiki);
}

// The notice dialog: a value shows it and is the answer until the player
// confirms, which answers 1 and leaves the game view.
TEST_F(QvUiRoot, NoticeDialogAnswers) {
    unsigned root = Create("root", UiRootProc, {0, 0, (float)WIDTH, (float)HEIGHT});
    auto answer = [] {
        uint32_t value = 99;
        FrameBroadcastMessage(UI_MSG_NOTICE_ANSWER, 0, (uintptr_t)&value);
        return value;
    };
    FrameBroadcastMessage(UI_MSG_NOTICE_SHOW, 0, 0);
    Step();
    EXPECT_EQ(0u, FrameGetChild(root, UI_ROOT_CHILD_NOTICE));
    EXPECT_EQ(0u, answer());

    FrameBroadcastMessage(UI_MSG_NOTICE_SHOW, 5, 0);
    Step();
    const unsigned box = FrameGetChild(root, UI_ROOT_CHILD_NOTICE);
    ASSERT_NE(0u, box);
    EXPECT_EQ(5u, answer());
    Click(FrameGetChild(box, DLG_MSG_CHILD_BTN_5));
    EXPECT_TRUE(StepUntil([&] { return FrameGetChild(root, UI_ROOT_CHILD_NOTICE) == 0; }, 20));
    EXPECT_EQ(1u, answer());
    FrameDestroy(root);
    Step();
}

// The root keeps the chat log: 0x10000050 with a non-zero word starts it and
// its line messages, lines of 0x1000007E and 0x1000007F are logged (channel
// 7 never), the sent-text history is cleared, and the root's end stops it.
TEST_F(QvUiRoot, ChatLinesReachTheChatLog) {
    unsigned root = Create("root", UiRootProc, {0, 0, (float)WIDTH, (float)HEIGHT});
    Step();
    CommSendChat(L"sent", 0);
    const uint32_t playing[2] = {1, 0};
    FrameBroadcastMessage(0x10000050, 0, (uintptr_t)playing);
    EXPECT_EQ(nullptr, CommCliGetHistoryText(0));
    const std::wstring notice = TextEncodeId(1925);
    CommCliPostCodedText(COMM_TYPE_LOGIN, notice.c_str());
    CommCliPostCodedText(COMM_TYPE_FRIEND, notice.c_str());
    const std::wstring sender = TextEncodeIdArgs(100, (unsigned)TEXT_PARAM_STR1, L"Ann", 0u);
    struct {
        uint32_t channel;
        const wchar_t* text;
        const wchar_t* sender;
        const wchar_t* prefix;
    } spoken = {3, notice.c_str(), sender.c_str(), nullptr};
    FrameBroadcastMessage(UI_MSG_CHAT_SPOKEN, (uintptr_t)&spoken, 0);

    unsigned position = 0, channel = 0;
    const wchar_t* first = ChatLogGetEntry(&position, &channel, nullptr);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(notice, first);
    EXPECT_EQ((unsigned)COMM_TYPE_LOGIN, channel);
    const wchar_t* second = ChatLogGetEntry(&position, &channel, nullptr);
    ASSERT_NE(nullptr, second);
    EXPECT_EQ(3u, channel);
    EXPECT_EQ(std::wstring(TextEncodeIdArgs(1643, (unsigned)TEXT_PARAM_CODED1, sender.c_str(),
                                            (unsigned)TEXT_PARAM_CODED1 + 1, notice.c_str(), 0u)),
              second);
    EXPECT_EQ(nullptr, ChatLogGetEntry(&position, &channel, nullptr));

    FrameDestroy(root);
    Step();
    position = 0;
    EXPECT_EQ(nullptr, ChatLogGetEntry(&position, &channel, nullptr));     // shut down with the root
}

// The play-time notice: 0x10000050 with a non-zero word arms root timer 1
// (300 s); a tick an hour after the last notice posts the time played on
// chat channel 2 (text 31477 after more than two hours), a tick sooner
// posts nothing, and 0x10000050 {0, 0} stops the timer.
TEST_F(QvUiRoot, PlayTimeNoticeEveryHourOnTheTimer) {
    UiContextCreate();
    UiContext* ui = UiContextGet();
    const unsigned now = TimeGetMinutes();
    ui->startMinute = now - 130;
    ui->lastNoticeMinute = now - 61;
    unsigned root = Create("root", UiRootProc, {0, 0, (float)WIDTH, (float)HEIGHT});
    Step();
    const uint32_t playing[2] = {0, 1};
    FrameBroadcastMessage(0x10000050, 0, (uintptr_t)playing);
    auto countPlayTimeLines = [] {
        unsigned position = 0, channel = 0, lines = 0;
        while (ChatLogGetEntry(&position, &channel, nullptr))
            lines += channel == 2 ? 1 : 0;
        return lines;
    };
    Step(299000);
    EXPECT_EQ(0u, countPlayTimeLines());
    Step(1500);
    ASSERT_EQ(1u, countPlayTimeLines());
    unsigned position = 0, channel = 0;
    const wchar_t* line = ChatLogGetEntry(&position, &channel, nullptr);
    ASSERT_NE(nullptr, line);
    const unsigned played = ui->lastNoticeMinute - ui->startMinute;
    EXPECT_GE(played, 130u);
    EXPECT_EQ(std::wstring(TextEncodeIdArgs(31477, (unsigned)TEXT_PARAM_CODED1,
                                            ConstTimeFormatElapsedSecs(played * 60), 0u)),
              line);

    Step(300500);                                       // re-armed, but not an hour later
    EXPECT_EQ(1u, countPlayTimeLines());
    ui->lastNoticeMinute -= 60;
    const uint32_t stopped[2] = {0, 0};
    FrameBroadcastMessage(0x10000050, 0, (uintptr_t)stopped);
    Step(300500);
    EXPECT_EQ(1u, countPlayTimeLines());

    FrameDestroy(root);
    Step();
    UiContextDestroy();
}

// The rating notice: 0x10000142 arms root timer 0 (due in a second); when
// due, in home territory 1 with preference flag 18 on, child 6
// "RatingKorea" fades in and goes after 3.5 s; the timer re-arms for an
// hour (the hours pass in steps of about 100 s).  The preference off or
// another territory shows nothing, and 0x10000143 stops the timer.
TEST_F(QvUiRoot, RatingNoticeEveryHourInTerritoryOne) {
    const unsigned savedFlag = PrefGetFlag(18);
    PrefSetFlag(18, 1);
    GcSetHomeTerritoryForTests(1);
    const unsigned root = Create("root", UiRootProc, {0, 0, (float)WIDTH, (float)HEIGHT});
    Step();
    auto notice = [&] { return FrameGetChild(root, UI_ROOT_CHILD_RATING); };
    FrameBroadcastMessage(UI_MSG_RATING_START, 0, 0);
    Step(500);
    EXPECT_EQ(0u, notice());
    Step(600);
    const unsigned shown = notice();
    ASSERT_NE(0u, shown);
    EXPECT_TRUE(FrameHasClass(shown, UiRatingProc));
    Step(3000);
    EXPECT_EQ(shown, notice()) << "shown for 3.5 s";
    Step(600);
    EXPECT_TRUE(StepUntil([&] { return notice() == 0; }, 60)) << "faded out and gone";

    struct {
        unsigned flag, territory;
        bool shown;
    } hours[] = {{1, 1, true}, {0, 1, false}, {1, 0, false}, {1, 1, true}};
    for (const auto& h : hours) {
        SCOPED_TRACE(h.territory * 10 + h.flag);
        PrefSetFlag(18, h.flag);
        GcSetHomeTerritoryForTests(h.territory);
        for (int i = 0; i < 36; ++i)
            Step(99800);
        EXPECT_EQ(0u, notice());
        Step(10000);
        EXPECT_EQ(h.shown, notice() != 0);
        StepUntil([&] { return notice() == 0; }, 600);
    }
    FrameBroadcastMessage(UI_MSG_RATING_STOP, 0, 0);
    for (int i = 0; i < 37; ++i)
        Step(99800);
    EXPECT_EQ(0u, notice());

    FrameDestroy(root);
    Step();
    GcSetHomeTerritoryForTests(0xFFFFFFFF);
    PrefSetFlag(18, savedFlag);
}
