// The root frame: its children, per-frame work, window size and position,
// UI scale, global keys, web links and the notice dialog.
#include "qv/ui/uiroot.h"

#include <initializer_list>
#include <string>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/os/win32/oswindow.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "base/services/url.h"
#include "engine/controls/ctlbtn.h"
#include "engine/dialog/dlgmsg.h"
#include "engine/event/event.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/frameform.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grdev.h"
#include "engine/gr/grperfgraph.h"
#include "engine/gr/img/imgfmt.h"
#include "engine/sound/sound.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/gamelib/gcapi.h"
#include "net/msg/msgperf.h"
#include "qv/agentview/avapi.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/chat/ctchatlog.h"
#include "qv/chat/ctedit.h"
#include "qv/comm/commcli.h"
#include "qv/download/dnapi.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/dialog/dlgoptgeneral.h"
#include "qv/const/consttime.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uicontext.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uigame.h"
#include "qv/mission/cli/missionclock.h"
#include "qv/ui/uilanguage.h"
#include "qv/ui/uiscreen.h"

namespace {

// Live root frames, which must be 0 or 1. UiRootProc raises it on creation and lowers it on
// destruction, and asserts when a second root appears or the count does not come back to 0.
unsigned s_count;
bool s_rootInterfaceHidden;
// The value of the last UI_MSG_NOTICE_SHOW until the player presses OK, which makes it 1;
// UI_MSG_NOTICE_ANSWER hands it out.
uint32_t s_noticeAnswer;

// Performance graphs, made the first time the display is switched on.
bool s_graphsMade;
// A handle can be null while s_graphsMade is true, because the ping and CPU graphs are made on
// conditions; test the handle, not the flag, before using one.
HGrPerfGraph s_netGraph;
HGrPerfGraph s_pingGraph;
HGrPerfGraph s_cpuGraph;

// Send-queue flush delay unless the game server names another (the
// mission client's named value).
const unsigned SEND_FLUSH_MS = 16;

// Two sets of modifier bits that must not be mixed: the MODS values match the modifiers of a key
// record, where Shift is 0x4, and the KEY values are flags for FrameRegisterKey, where Shift adds
// 32.
const unsigned MODS_ALL = 0x7;        // Alt 0x1, Ctrl 0x2, Shift 0x4
const unsigned MODS_SHIFT = 0x4;
const unsigned MODS_CTRL_SHIFT = 0x6;
const unsigned KEY_ANY = FRAME_KEY_PREFERRED | FRAME_KEY_ANY_MODS;                         // 5
const unsigned KEY_CTRL_SHIFT = FRAME_KEY_PREFERRED | FRAME_KEY_MOD_CTRL | FRAME_KEY_MOD_SHIFT;  // 41
const unsigned KEY_SHIFT = FRAME_KEY_PREFERRED | FRAME_KEY_MOD_SHIFT;                       // 33
const unsigned GR_DEBUG_PERF = 1;
const unsigned PLAYER_FLAG_PING_GRAPH = 0x8;
const unsigned ACCOUNT_TYPE_CPU_GRAPH = 1;
const float GRAPH_SECONDS = 1.0f;

// Art of the archive.
const unsigned ART_MSG_BOX_ICONS = 144535;
const unsigned ART_TITLE_BUTTONS = UI_ROOT_ART_TITLE_BUTTONS;
struct CursorArt {
    unsigned fileId;
    int hotX, hotY;
};
// The position in the table is the cursor kind that OnCreate passes on, so the order of the rows
// matters.
const CursorArt s_cursors[] = {
    {8957, 0, 0}, {134682, 8, 0}, {134688, 16, 16}, {134690, 16, 16}, {134692, 16, 16}, {134694, 16, 16},
};

// Turns a file id into a path for the length of one call. As a temporary argument it lives until
// the full expression ends; a pointer to its text must not be kept beyond that.
struct ArtPath {
    explicit ArtPath(unsigned fileId) { ArchiveFileIdToPath(fileId, text); }
    wchar_t text[ARCHIVE_PATH_CHARS];
};

const unsigned IMAGE_FORMAT = IMG_FMT_COLOR | IMG_FMT_ALPHA | IMG_FMT_ALPHA_MULTIBIT;
const unsigned IMAGE_BLEND = 7;

// Wanted only while no game view runs. The two start messages switch off the whole group,
// themselves included, and UI_MSG_GAME_VIEW_LEFT switches it on again.
const unsigned s_gameViewMsgs[] = {FRAME_MSG_TIME_STEP, UI_MSG_GAME_VIEW_STARTED, UI_MSG_GAME_VIEW_STARTED_2};
// These are registered once and not switched off with the game view. UI_MSG_GAME_VIEW_LEFT has to
// be here and not in the group above, or nothing would bring that group back after a game view.
const unsigned s_createMsgs[] = {UI_MSG_PLAYER_STATUS, UI_MSG_GAME_VIEW_LEFT, UI_MSG_RATING_START,
                                 UI_MSG_RATING_STOP, UI_MSG_NOTICE_SHOW, UI_MSG_NOTICE_ANSWER};
// Guild and party changes that change the chat edit line's name suggestions.
const unsigned s_chatEditRefreshMsgs[] = {0x100000C9, 0x100000CA, 0x100000D6, 0x100000D7,
                                          0x100000D8, 0x10000112, 0x10000121, 0x10000126};

// Switches the group as a whole. While it is off the root gets no time step, so none of the work
// in OnTimeStep is done from here.
void RegisterFrameWork(unsigned frameId, bool on) {
    for (unsigned msg : s_gameViewMsgs) {
        if (on)
            FrameRegisterMessage(frameId, msg);
        else
            FrameUnregisterMessage(frameId, msg);
    }
}

// Event 34: the game window moved; a framed window keeps its place.
void OnWindowMoved(const EventHdr&, const void*) {
    if (GrDeviceGetMode(nullptr) != GR_MODE_WINDOWED)
        return;
    PrefSetValue(PREF_VALUE_WINDOW_POS_X, GrDeviceGetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_WINDOW_X));
    PrefSetValue(PREF_VALUE_WINDOW_POS_Y, GrDeviceGetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_WINDOW_Y));
}

void OnCreate(unsigned frameId) {
    EventSetHandler(EVENT_WINDOW_MOVE, OnWindowMoved, 0);
    if (HFrameImageList icons = FrameImageListCreate(IMAGE_FORMAT, IMAGE_BLEND, 0, Coord2u{64, 64}, Coord2u{256, 64},
                                                     ArtPath(ART_MSG_BOX_ICONS).text, 3)) {
        DlgMsgSetImageList(icons);
        HandleClose(icons);
    }
    for (unsigned kind = 0; kind < sizeof(s_cursors) / sizeof(s_cursors[0]); ++kind)
        FrameSetSystemCursorArt(kind, ArtPath(s_cursors[kind].fileId).text, s_cursors[kind].hotX,
                                s_cursors[kind].hotY);
    // Screenshot and alternate language are registered for any modifiers, as OnKeyDown itself
    // looks at Shift for the picture; the other two ask for their own combination.
    FrameRegisterKey(frameId, UI_ROOT_KEY_SCREENSHOT, KEY_ANY);
    FrameRegisterKey(frameId, UI_ROOT_KEY_ALT_LANGUAGE, KEY_ANY);
    FrameRegisterKey(frameId, UI_ROOT_KEY_HIDE_INTERFACE, KEY_CTRL_SHIFT);
    FrameRegisterKey(frameId, UI_ROOT_KEY_PERF, KEY_SHIFT);
    RegisterFrameWork(frameId, true);
    for (unsigned msg : s_createMsgs)
        FrameRegisterMessage(frameId, msg);
    for (unsigned msg : s_chatEditRefreshMsgs)
        FrameRegisterMessage(frameId, msg);
    FrameRegisterMessage(frameId, FRAME_MSG_BUFFER_SIZE);
    FrameCreate(frameId, UI_ROOT_BTN_STYLE, UI_ROOT_CHILD_BTN_EXIT, UiRootButtonProc, nullptr, L"BtnExit");
    FrameCreate(frameId, UI_ROOT_BTN_STYLE | UI_ROOT_BTN_STYLE_RESTORE, UI_ROOT_CHILD_BTN_RESTORE, UiRootButtonProc,
                nullptr, L"BtnRestore");
    FrameCreate(frameId, UI_ROOT_BTN_STYLE | UI_ROOT_BTN_STYLE_MIN, UI_ROOT_CHILD_BTN_MIN, UiRootButtonProc, nullptr,
                L"BtnMin");
    if (unsigned game = FrameCreate(frameId, 0, UI_ROOT_CHILD_GAME, UiGameProc, nullptr, L"Game"))
        FrameSetLayer(game, -1);
    FramePushClass(frameId, UiOptionsRootProc, 0);
    // The form follows the children it is applied to. OnRatingTimer applies it again, because its
    // notice is created later.
    FrameApplyForm(frameId, L"UiRoot");
    FrameRegisterMessage(frameId, UI_MSG_OPEN_URL);
}

void OnGraphTimer(const EventHdr&, const void*);

// Brings the graphs back to the unmade state, so that the next switch-on makes them again. Kill
// the graph timer first: OnGraphTimer asserts when it finds no traffic graph.
void ReleaseGraphs() {
    for (HGrPerfGraph* graph : {&s_netGraph, &s_pingGraph, &s_cpuGraph}) {
        if (*graph)
            HandleClose(*graph);
        *graph = nullptr;
    }
    s_graphsMade = false;
}

void OnTimeStep(uintptr_t param1) {
    DownloadPump();
    const FrameTimeStepRecord* record = reinterpret_cast<const FrameTimeStepRecord*>(param1);
    const float seconds = record ? record->step : 0.0f;
    // Adding 0.5 rounds to the nearest millisecond, as the cast cuts off the fraction: 0.0168 s
    // gives 17.3 and so 17, not 16.
    TextCacheUpdate((unsigned)(seconds * 1000.0f + 0.5f));
    TextReleaseFrameBuffers();
    // Read anew at each step, so a value named by the server later on takes effect without a
    // restart.
    GcSetSendFlushDelay(MissionCliGetNamedValue("MsgQueueFlushMs", SEND_FLUSH_MS));
    SoundUpdate();
}

void OnResized(unsigned frameId) {
    const unsigned mode = GrDeviceGetMode(nullptr);
    // A window that fills the screen has no frame of its own, like full screen, so both show the
    // root's own title buttons.
    const unsigned borderless = GrDeviceGetModeMetric(nullptr, mode, GR_METRIC_WINDOW_FILL);
    const bool buttons = mode == GR_MODE_FULLSCREEN || borderless;
    for (unsigned child : {UI_ROOT_CHILD_BTN_EXIT, UI_ROOT_CHILD_BTN_RESTORE, UI_ROOT_CHILD_BTN_MIN})
        if (unsigned button = FrameGetChild(frameId, child))
            FrameShow(button, buttons);
    PrefSetFlag(PREF_FLAG_WINDOWED, mode == GR_MODE_WINDOWED);
    PrefSetValue(PREF_VALUE_SCREEN_BORDERLESS, borderless);
    const unsigned w = GrDeviceGetModeMetric(nullptr, mode, GR_METRIC_WIDTH);
    const unsigned h = GrDeviceGetModeMetric(nullptr, mode, GR_METRIC_HEIGHT);
    const bool full = mode == GR_MODE_FULLSCREEN;
    // The size goes to the pair that belongs to the mode, so a visit to full screen at 1920 x 1080
    // does not overwrite the size of the window.
    PrefSetValue(full ? PREF_VALUE_SCREEN_SIZE_X : PREF_VALUE_WINDOW_SIZE_X, w);
    PrefSetValue(full ? PREF_VALUE_SCREEN_SIZE_Y : PREF_VALUE_WINDOW_SIZE_Y, h);
}

void OnScreenChanged() {
    const unsigned mode = GrDeviceGetMode(nullptr);
    const unsigned w = GrDeviceGetModeMetric(nullptr, mode, GR_METRIC_WIDTH);
    const unsigned h = GrDeviceGetModeMetric(nullptr, mode, GR_METRIC_HEIGHT);
    // One small side is enough to force the step -1 over the player's choice: 1280 x 600 gets -1,
    // 1280 x 720 gets the preference.
    const int scale = (w <= 800 || h <= 600) ? -1 : PrefGetEnum(PREF_ENUM_UI_SCALE);
    if (scale != FrameGetFontScaleStep())
        FrameSetFontScale(scale);
}

// The graph timer: one sample a second.
void OnGraphTimer(const EventHdr&, const void*) {
    // Returning here also ends the sampling, since the timer is set again only at the end of the
    // function.
    if (!s_netGraph) {
        AssertFail("s_netGraph", __FILE__, __LINE__);
        return;
    }
    // Received before sent: the order has to match the labels In and Out in MakeGraphs.
    const float traffic[2] = {(float)MsgPerfGetRate(MSGPERF_RECV), (float)MsgPerfGetRate(MSGPERF_SEND)};
    GrPerfGraphSetValues(s_netGraph, traffic);
    if (s_pingGraph) {
        unsigned current = 0, average = 0;
        GcGetLatency(&current, &average);
        const float ping[2] = {(float)current, (float)average};
        GrPerfGraphSetValues(s_pingGraph, ping);
    }
    EventSetTimer(GRAPH_SECONDS, OnGraphTimer, 0);
}

// Decides once which graphs exist. The player flags and the account type are looked at only here,
// so a change of either shows after the graphs have been released and made again.
void MakeGraphs() {
    static const wchar_t* const kTraffic[] = {L"In", L"Out"};
    static const unsigned kTrafficColors[] = {0xFF00FF00u, 0xFFFF0000u};
    static const float kTrafficRange[2] = {0.0f, 2000.0f};
    s_netGraph = GrPerfGraphCreate(L"Network Traffic", 2, kTraffic, kTrafficColors, kTrafficRange, 0, nullptr);
    if (MissionCliGetContext()->playerFlags & PLAYER_FLAG_PING_GRAPH) {
        static const wchar_t* const kPing[] = {L"Current", L"Average"};
        static const float kPingRange[2] = {0.0f, 1000.0f};
        s_pingGraph = GrPerfGraphCreate(L"Ping (ms)", 2, kPing, kTrafficColors, kPingRange, 0, nullptr);
    }
    if (GcGetAccountType() == ACCOUNT_TYPE_CPU_GRAPH) {
        // The server's context load is not reported to this client yet;
        // the graph shows nothing until it is.
        static const wchar_t* const kCpu[] = {L"Last CPU"};
        static const unsigned kCpuColor[] = {0xFFFFFF00u};
        static const float kCpuRange[2] = {0.0f, 100.0f};
        s_cpuGraph = GrPerfGraphCreate(L"Srv Context Cpu", 1, kCpu, kCpuColor, kCpuRange, 0, nullptr);
    }
    s_graphsMade = true;
    // Called directly for the first sample at once; the call also sets the timer for the samples
    // that follow.
    OnGraphTimer(EventHdr(), nullptr);
}

// Anything other than the performance mode counts as off, so another debug mode is replaced by it.
// Switching off changes the mode only: graphs and timer stay, and the samples go on until the root
// is destroyed.
void TogglePerformanceDisplay() {
    const bool on = GrDeviceGetDebugMode(nullptr) != GR_DEBUG_PERF;
    GrDeviceSetDebugMode(nullptr, on ? GR_DEBUG_PERF : 0);
    if (on && !s_graphsMade)
        MakeGraphs();
}

// Hiding the interface also keeps the selection and target markers out of
// the picture until it shows again.
void ToggleInterface() {
    // The flag flips first and both calls follow it, so calling this twice restores the state;
    // UiRootProc relies on that when the root is destroyed while the interface is hidden.
    s_rootInterfaceHidden = !s_rootInterfaceHidden;
    FrameShowInterface(!s_rootInterfaceHidden);
    if (s_rootInterfaceHidden)
        AgentViewSelectionDisable();
    else
        AgentViewSelectionEnable();
}

void OnKeyDown(unsigned frameId, const FrameKeyRecord* key) {
    if (!key)
        return;
    // Compared for equality in the two cases below, so extra keys count: Ctrl+Shift is 6 and
    // matches, Ctrl+Shift+Alt is 7 and does not.
    const unsigned mods = key->modifiers & MODS_ALL;
    switch (key->key) {
        case UI_ROOT_KEY_PERF:
            if (mods == MODS_SHIFT)
                TogglePerformanceDisplay();
            break;
        case UI_ROOT_KEY_HIDE_INTERFACE:
            if (mods == MODS_CTRL_SHIFT)
                ToggleInterface();
            break;
        case UI_ROOT_KEY_SCREENSHOT:
            // Shift takes the picture without the interface.
            UiScreenPrepare(!(mods & MODS_SHIFT));
            // The picture is taken after the next rendering, not here, so that what
            // UiScreenPrepare set up can take effect first; FRAME_MSG_AFTER_RENDER is registered
            // for that one time.
            FrameRegisterMessage(frameId, FRAME_MSG_AFTER_RENDER);
            break;
        case UI_ROOT_KEY_ALT_LANGUAGE:
            // Lasts while the key is held; UiRootProc ends it on the key-up message.
            UiLanguageBeginAlternate();
            break;
        default:
            break;
    }
}

void OnTitleButton(unsigned childId) {
    switch (childId) {
        case UI_ROOT_CHILD_BTN_EXIT:
            EventQuit();
            break;
        case UI_ROOT_CHILD_BTN_RESTORE:
            // In windowed mode OnResized shows this button only when the window fills the screen,
            // so clearing that metric is enough to restore it; otherwise the mode itself has to
            // change.
            if (GrDeviceGetMode(nullptr) == GR_MODE_WINDOWED)
                GrDeviceSetModeMetric(nullptr, GR_MODE_WINDOWED, GR_METRIC_WINDOW_FILL, 0);
            else
                GrDeviceSetMode(nullptr, GR_MODE_WINDOWED);
            break;
        case UI_ROOT_CHILD_BTN_MIN:
            if (HWND window = GrDeviceGetWindow(nullptr))
                OsWindowMinimize(window);
            break;
        default:
            break;
    }
}

// A message box with the dialog class, as the root's child childId (an old
// one goes first).
unsigned RootCreateBox(unsigned frameId, unsigned childId, unsigned styles) {
    if (unsigned old = FrameGetChild(frameId, childId))
        FrameDestroy(old);
    unsigned box = FrameCreate(frameId, styles, childId, UiMsgBoxProc, nullptr, nullptr);
    if (box)
        FramePushClass(box, UiCtlDlgProc, 0);
    return box;
}

// The copy belongs to the warning box, which stays up after the message that brought the address.
// It is released by OnUrlWarning when the box goes, or by OnOpenUrl when a new link replaces it.
// The extra byte is the terminator; null comes back when there is no memory, and the box then
// opens nothing.
char* CopyUrl(const char* url) {
    const size_t bytes = strlen(url) + 1;
    char* copy = (char*)ALLOC(bytes, 0);
    if (copy)
        memcpy(copy, url, bytes);
    return copy;
}

void OnOpenUrl(unsigned frameId, const char* url) {
    if (!url) {
        AssertFail("url", __FILE__, __LINE__);
        return;
    }
    if (!url[0]) {
        AssertFail("url[0]", __FILE__, __LINE__);
        return;
    }
    const bool wiki = UiUrlIsWiki(url);
    // Wiki links and other links have a flag each; with the flag off the link opens without a
    // question, and a warning box already up is left as it is.
    if (!PrefGetFlag(wiki ? PREF_FLAG_WARN_ON_URL_LAUNCH_WIKI : PREF_FLAG_WARN_ON_URL_LAUNCH_GENERIC)) {
        UiRootOpenUrl(url);
        return;
    }
    if (unsigned old = FrameGetChild(frameId, UI_ROOT_CHILD_URL_WARNING)) {
        // Freed and cleared before RootCreateBox destroys the old box, so that its destroyed
        // notification finds 0 and does not free the same memory again.
        if (char* copy = (char*)(uintptr_t)FrameGetUserData(old)) {
            FrameSetUserData(old, 0);
            FREE(copy);
        }
    }
    const unsigned box = RootCreateBox(frameId, UI_ROOT_CHILD_URL_WARNING, 0x2B000);
    if (!box)
        return;
    FrameSetUserData(box, (unsigned)(uintptr_t)CopyUrl(url));
    FrameSendMessage(box, DLG_MSG_MSG_SET_CHECKED, 0, 0);
    const wchar_t* text = TextEncodeId(UI_ROOT_STR_URL_WARNING);
    if (wiki)
        text = TextAppendId(TextAppendId(text, UI_ROOT_STR_NEW_LINE), UI_ROOT_STR_URL_WIKI);
    FrameSendMessage(box, DLG_MSG_MSG_SET_TEXT, (uintptr_t)text, 0);
    FrameSendMessage(box, DLG_MSG_MSG_LABEL_CHECK, (uintptr_t)TextEncodeId(UI_ROOT_STR_URL_DONT_ASK), 0);
    // Label 5 is OK and label 2 Cancel, matching DLG_MSG_NOTIFY_BTN_5 and DLG_MSG_NOTIFY_BTN_2 in
    // OnUrlWarning; the notice box pairs them the same way.
    FrameSendMessage(box, DLG_MSG_MSG_LABEL_5, (uintptr_t)TextEncodeId(UI_ROOT_STR_OK), 0);
    FrameSendMessage(box, DLG_MSG_MSG_LABEL_2, (uintptr_t)TextEncodeId(UI_ROOT_STR_CANCEL), 0);
}

void OnUrlWarning(unsigned box, unsigned notifyId) {
    char* url = (char*)(uintptr_t)FrameGetUserData(box);
    switch (notifyId) {
        case FRAME_NOTIFY_DESTROYED:
            FrameSetUserData(box, 0);
            if (url)
                FREE(url);
            break;
        case DLG_MSG_NOTIFY_BTN_2:
            if (url)
                FrameBroadcastMessage(UI_MSG_URL_CONFIRMED, 0, (uintptr_t)url);
            break;
        case DLG_MSG_NOTIFY_BTN_5: {
            if (!url)
                break;
            // The tick counts only together with OK, and it silences just the kind of link that
            // was asked about. Starting at 0 means no change if the box writes no answer.
            uint32_t dontAsk = 0;
            FrameSendMessage(box, DLG_MSG_MSG_GET_CHECKED, 0, (uintptr_t)&dontAsk);
            if (dontAsk)
                PrefSetFlag(UiUrlIsWiki(url) ? PREF_FLAG_WARN_ON_URL_LAUNCH_WIKI : PREF_FLAG_WARN_ON_URL_LAUNCH_GENERIC,
                            0);
            // The address still belongs to the box here and is not freed; that follows when the
            // box is destroyed.
            UiRootOpenUrl(url);
            break;
        }
        default:
            break;
    }
}

void OnNoticeShow(unsigned frameId, uint32_t value) {
    // Stored before the test, so a value of 0 resets the answer without a box; it does not remove
    // a box that is already up.
    s_noticeAnswer = value;
    if (!value)
        return;
    const unsigned box = RootCreateBox(frameId, UI_ROOT_CHILD_NOTICE, 0x89000);
    if (!box)
        return;
    FrameSendMessage(box, DLG_MSG_MSG_SET_TEXT, (uintptr_t)TextEncodeId(UI_ROOT_STR_NOTICE), 0);
    FrameSendMessage(box, DLG_MSG_MSG_LABEL_5, (uintptr_t)TextEncodeId(UI_ROOT_STR_OK), 0);
    FrameSendMessage(box, DLG_MSG_MSG_LABEL_2, (uintptr_t)TextEncodeId(UI_ROOT_STR_CANCEL), 0);
}

void OnNotify(unsigned frameId, const FrameNotifyRecord* notify) {
    if (!notify)
        return;
    switch (notify->childId) {
        case UI_ROOT_CHILD_BTN_EXIT:
        case UI_ROOT_CHILD_BTN_RESTORE:
        case UI_ROOT_CHILD_BTN_MIN:
            if (notify->notifyId == CTL_BTN_NOTIFY_CLICKED)
                OnTitleButton(notify->childId);
            break;
        case UI_ROOT_CHILD_URL_WARNING:
            OnUrlWarning(notify->frameId, notify->notifyId);
            break;
        case UI_ROOT_CHILD_NOTICE:
            if (notify->notifyId == DLG_MSG_NOTIFY_BTN_5) {
                // Set before the broadcast, so that a receiver asking with UI_MSG_NOTICE_ANSWER
                // already reads 1. Cancel has no case here and leaves the value as it was.
                s_noticeAnswer = 1;
                const uint32_t leave[2] = {1, 1};
                FrameBroadcastMessage(UI_MSG_GAME_VIEW_LEFT, 0, (uintptr_t)leave);
            }
            break;
        default:
            (void)frameId;
            break;
    }
}

// Title-bar button images: 21 x 21 cells in 128 x 32 art, two per button
// (not pressed, pressed).
HFrameImageList s_buttonImages;
// Two images for each of three buttons. As an index it is one past the last image, and
// UiRootButtonProc uses it as the mark for no image chosen yet.
const unsigned BUTTON_IMAGES = 6;

unsigned ButtonImage(unsigned frameId, unsigned styles) {
    // Names the pressed image, the unpressed one being just before it: Exit 0 and 1, Restore 2 and
    // 3, Minimize 4 and 5. A Restore button at rest gives 3 - 1 = 2.
    unsigned image = (styles & UI_ROOT_BTN_STYLE_MIN) ? 5 : (styles & UI_ROOT_BTN_STYLE_RESTORE) ? 3 : 1;
    int pushed = 0;
    FrameSendMessage(frameId, CTL_BTN_MSG_GET_PUSHED, 0, (uintptr_t)&pushed);
    return pushed ? image : image - 1;
}

}  // namespace

// The common end of both ways to a link, straight from OnOpenUrl and after OK in the warning; the
// address is not freed here, so the caller keeps its ownership.
void UiRootOpenUrl(const char* url) {
    if (!url) {
        AssertFail("url", __FILE__, __LINE__);
        return;
    }
    if (!url[0]) {
        AssertFail("url[0]", __FILE__, __LINE__);
        return;
    }
    // A full-screen picture would cover the browser, so the window is put away first.
    if (GrDeviceGetMode(nullptr) == GR_MODE_FULLSCREEN)
        if (HWND window = GrDeviceGetWindow(nullptr))
            OsWindowMinimize(window);
    // Only links the shell may open are; a refused one is logged there and
    // not reported as opened.
    if (UrlOpenA(url))
        FrameBroadcastMessage(UI_MSG_URL_OPENED, 0, (uintptr_t)url);
}

int UiRootButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_QUERY:
            FrameAnswerClassQuery(param1, CtlBtnProc);
            return 0;
        case FRAME_MSG_CLASS_REGISTERED:
            // One list serves the three buttons; it is made if none exists and closed when the
            // class is released.
            if (!s_buttonImages)
                s_buttonImages = FrameImageListCreate(IMAGE_FORMAT, IMAGE_BLEND, 0, Coord2u{21, 21}, Coord2u{128, 32},
                                                      ArtPath(ART_TITLE_BUTTONS).text, BUTTON_IMAGES);
            break;
        case FRAME_MSG_CLASS_RELEASED:
            if (s_buttonImages) {
                HandleClose(s_buttonImages);
                s_buttonImages = nullptr;
            }
            break;
        case FRAME_MSG_CREATE:
            *hdr->param = (void*)(uintptr_t)BUTTON_IMAGES;
            // The mark stored above equals no image, so the first content message is sure to set
            // one. The default handling of the creation comes before the image list is sent, and
            // the return keeps it from running twice.
            FrameDefProc(hdr, param1, param2);
            FrameSendMessage(hdr->frameId, CTL_BTN_MSG_SET_IMAGE_LIST, (uintptr_t)s_buttonImages, 0);
            return 0;
        case FRAME_MSG_CONTENT: {
            const unsigned image = ButtonImage(hdr->frameId, hdr->styles);
            // The index is stored before the message goes out, so a content message raised in turn
            // finds nothing to change.
            if ((uintptr_t)*hdr->param != image) {
                *hdr->param = (void*)(uintptr_t)image;
                FrameSendMessage(hdr->frameId, CTL_BTN_MSG_SET_IMAGE_INDEX, image, 0);
            }
            break;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- chat log lines ----

// The records of the chat-line messages 0x1000007F-0x10000081 (the first
// parameter points at them); 0x1000007E carries a CommChatOutput.
struct UiRootSpokenLine {
    uint32_t channel;
    const wchar_t* text;
    const wchar_t* sender;      // coded
    const wchar_t* prefix;      // 0x10000080 only
};
// Carries an id instead of a sender; OnChatLine looks the name up and drops the line if there is
// none.
struct UiRootPlayerLine {
    uint32_t channel;
    const wchar_t* text;
    uint32_t playerId;
};

// The play-time notice: root timer 1, every 300 s; a notice an hour after
// the last one on chat channel 2, text 31476 (31477 after two hours).
const unsigned UI_ROOT_TIMER_PLAY_TIME = 1, UI_ROOT_PLAY_TIME_NOTICE_MINUTES = 60,
               UI_ROOT_PLAY_TIME_LONG_MINUTES = 120, UI_ROOT_PLAY_TIME_CHANNEL = 2,
               UI_ROOT_STR_PLAY_TIME = 31476, UI_ROOT_STR_PLAY_TIME_LONG = 31477;
// The notice is checked for every five minutes, so it can come up to about that much after the
// hour is full.
const float UI_ROOT_PLAY_TIME_SECONDS = 300.0f;
const unsigned UI_ROOT_TEXT_SPOKEN = 1643, UI_ROOT_TEXT_SPOKEN_OBSERVER = 1644, UI_ROOT_TEXT_PREFIXED = 2067;
const unsigned s_chatLineMsgs[] = {COMM_MSG_CHAT_OUTPUT, UI_MSG_CHAT_SPOKEN, UI_MSG_CHAT_SPOKEN_PREFIXED,
                                   UI_MSG_CHAT_PLAYER};

// The line of string stringId with the sender (a coded string, or a
// literal name) and the coded text.
void AddSpokenLine(uint32_t channel, bool literalSender, const wchar_t* sender, const wchar_t* text,
                   unsigned stringId) {
    if (!text || !sender || channel >= COMM_TYPES)
        return;
    // A player's name goes in as plain text, since its characters must not be read as codes; the
    // message text is coded in both cases and takes the second place.
    const unsigned senderType = literalSender ? (unsigned)TEXT_PARAM_STR1 : (unsigned)TEXT_PARAM_CODED1;
    ChatLogAddText(TextEncodeIdArgs(stringId, senderType, sender, (unsigned)TEXT_PARAM_CODED1 + 1, text, 0u), channel);
}

void OnChatLine(unsigned msgId, uintptr_t param1) {
    if (!param1)
        return;
    switch (msgId) {
        case COMM_MSG_CHAT_OUTPUT: {
            const CommChatOutput* out = reinterpret_cast<const CommChatOutput*>(param1);
            if (out->codedText)
                ChatLogAddText(out->codedText, out->commType);
            break;
        }
        case UI_MSG_CHAT_SPOKEN: {
            const UiRootSpokenLine* line = reinterpret_cast<const UiRootSpokenLine*>(param1);
            AddSpokenLine(line->channel, false, line->sender, line->text, UI_ROOT_TEXT_SPOKEN);
            break;
        }
        case UI_MSG_CHAT_SPOKEN_PREFIXED: {
            const UiRootSpokenLine* line = reinterpret_cast<const UiRootSpokenLine*>(param1);
            if (!line->sender)
                break;
            // Kept in a string of its own because the result of TextEncodeIdArgs lies in a shared
            // text buffer, and AddSpokenLine encodes another text while it still needs this one.
            std::wstring sender = line->sender;
            if (line->prefix && line->prefix[0])
                sender = TextEncodeIdArgs(UI_ROOT_TEXT_PREFIXED, (unsigned)TEXT_PARAM_STR1, line->sender,
                                          (unsigned)TEXT_PARAM_STR1 + 1, line->prefix, 0u);
            AddSpokenLine(line->channel, false, sender.c_str(), line->text, UI_ROOT_TEXT_SPOKEN);
            break;
        }
        case UI_MSG_CHAT_PLAYER: {
            const UiRootPlayerLine* line = reinterpret_cast<const UiRootPlayerLine*>(param1);
            const wchar_t* name = CharCliGetPlayerName(line->playerId);
            if (!name)
                break;
            // && binds before ?:, so both conditions are needed for the observer string; on
            // channel 11 a player who is no observer still gets 1643.
            const unsigned stringId = line->channel == 11 && MissionCliIsObserver() ? UI_ROOT_TEXT_SPOKEN_OBSERVER
                                                                                     : UI_ROOT_TEXT_SPOKEN;
            AddSpokenLine(line->channel, true, name, line->text, stringId);
            break;
        }
        default:
            break;
    }
}

// Global message 0x10000050 {a, b}: the chat history is cleared and the
// play-time timer stopped; a non-zero word starts the chat log, its line
// messages and the play-time timer.
void OnPlayerStatus(unsigned frameId, uintptr_t param2) {
    CommCliClearHistory();
    FrameKillTimer(frameId, UI_ROOT_TIMER_PLAY_TIME);
    const uint32_t* words = reinterpret_cast<const uint32_t*>(param2);
    // One non-zero word is enough: {0, 3} goes on, while {0, 0} or a missing record leaves the
    // history cleared and the timer stopped.
    if (!words || (!words[0] && !words[1]))
        return;
    // The log is set up before its messages are registered, so that the first line finds it ready.
    ChatInitialize();
    for (unsigned msg : s_chatLineMsgs)
        FrameRegisterMessage(frameId, msg);
    FrameSetTimer(frameId, UI_ROOT_TIMER_PLAY_TIME, UI_ROOT_PLAY_TIME_SECONDS);
}

// The age-rating notice: 0x10000142 starts root timer 0 (due in a second),
// 0x10000143 stops it; each time it is due it re-arms for an hour and, in
// home territory 1 with the rating preference on, shows "RatingKorea".
const unsigned UI_ROOT_TIMER_RATING = 0, UI_ROOT_RATING_TERRITORY = 1, UI_ROOT_PREF_FLAG_RATINGS = 18,
               UI_ROOT_RATING_STYLES = 32, UI_ROOT_RATING_ART = 106033, UI_ROOT_RATING_ART_W = 256,
               UI_ROOT_RATING_ART_H = 128, UI_ROOT_RATING_TEX_OP = 7, UI_ROOT_RATING_ART_FLAGS = 18,
               UI_RATING_TIMER = 0;
// The notice shows for about 3.75 s in all: the fade-in falls within the 3.5 s, and the fade-out
// of 0.25 s follows.
const float UI_ROOT_RATING_FIRST_SECONDS = 1.0f, UI_ROOT_RATING_SECONDS = 3600.0f, UI_ROOT_RATING_FADE = 0.25f,
            UI_RATING_SHOWN_SECONDS = 3.5f;

static void OnRatingTimer(unsigned frameId) {
    // Set first, so the hourly cycle goes on when the territory or preference does not match or
    // the notice cannot be made.
    FrameSetTimer(frameId, UI_ROOT_TIMER_RATING, UI_ROOT_RATING_SECONDS);
    if (GcGetHomeTerritory() != UI_ROOT_RATING_TERRITORY || !PrefGetFlag(UI_ROOT_PREF_FLAG_RATINGS))
        return;
    unsigned notice = FrameGetChild(frameId, UI_ROOT_CHILD_RATING);
    // A notice still on screen is used again instead of a second child with the same id.
    if (!notice) {
        notice = FrameCreate(frameId, UI_ROOT_RATING_STYLES, UI_ROOT_CHILD_RATING, UiRatingProc, nullptr,
                             L"RatingKorea");
        if (!notice) {
            LogMsg(LOG_SEVERITY_WARNING, "UiRoot: the rating notice was not created");
            return;
        }
    }
    FrameSetLayer(notice, 1);
    FrameFadeOpacity(notice, 0.0f, 1.0f, UI_ROOT_RATING_FADE, 0);
    FrameApplyForm(frameId, L"UiRoot");
}

// The play-time timer: an hour or more after the last notice, the time
// played goes to chat channel 2 (another text after two hours).
void OnPlayTimeTimer(unsigned frameId) {
    if (UiContext* ui = UiContextGet()) {
        const unsigned now = TimeGetMinutes();
        // With the last notice at minute 100, a check at 159 passes by and one at 160 posts.
        // Storing the current minute makes the next hour count from the notice itself, even a late
        // one.
        if (now - ui->lastNoticeMinute >= UI_ROOT_PLAY_TIME_NOTICE_MINUTES) {
            ui->lastNoticeMinute = now;
            const unsigned played = now - ui->startMinute;
            // Played time counts from startMinute, not from the last notice. 120 minutes still get
            // the normal text, 121 the long one.
            const unsigned stringId = played > UI_ROOT_PLAY_TIME_LONG_MINUTES ? UI_ROOT_STR_PLAY_TIME_LONG
                                                                              : UI_ROOT_STR_PLAY_TIME;
            const wchar_t* elapsed = ConstTimeFormatElapsedSecs(played * 60);
            CommCliPostCodedText(UI_ROOT_PLAY_TIME_CHANNEL,
                                 TextEncodeIdArgs(stringId, (unsigned)TEXT_PARAM_CODED1, elapsed, 0u));
        }
    }
    // Set again even without a context, so the checks take effect once there is one.
    FrameSetTimer(frameId, UI_ROOT_TIMER_PLAY_TIME, UI_ROOT_PLAY_TIME_SECONDS);
}

int UiRootProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            if (s_count++)
                AssertFail("!s_count++", __FILE__, __LINE__);
            OnCreate(hdr->frameId);
            break;
        case FRAME_MSG_DESTROY:
            // Testing for 0 first keeps the unsigned count from wrapping when a destroy comes
            // without a create.
            if (!s_count || --s_count)
                AssertFail("!--s_count", __FILE__, __LINE__);
            EventRemoveHandler(EVENT_WINDOW_MOVE, OnWindowMoved);
            if (s_graphsMade) {
                EventKillTimer(OnGraphTimer, 0);
                ReleaseGraphs();
            }
            // The hidden state is global and would outlast the root, leaving the interface and the
            // selection off.
            if (s_rootInterfaceHidden)
                ToggleInterface();
            ChatLogShutdown();
            break;
        case FRAME_MSG_TIME_STEP:
            OnTimeStep(param1);
            break;
        case FRAME_MSG_TIMER: {
            const FrameTimerRecord* timer = reinterpret_cast<const FrameTimerRecord*>(param1);
            // The code tells the root's two timers apart; UiRatingProc also uses code 0, but on
            // its own frame.
            if (timer && timer->code == UI_ROOT_TIMER_PLAY_TIME)
                OnPlayTimeTimer(hdr->frameId);
            else if (timer && timer->code == UI_ROOT_TIMER_RATING)
                OnRatingTimer(hdr->frameId);
            break;
        }
        case UI_MSG_RATING_START:
            // Killed first, so repeated start messages leave one timer that is due a second after
            // the last of them.
            FrameKillTimer(hdr->frameId, UI_ROOT_TIMER_RATING);
            FrameSetTimer(hdr->frameId, UI_ROOT_TIMER_RATING, UI_ROOT_RATING_FIRST_SECONDS);
            break;
        case UI_MSG_RATING_STOP:
            FrameKillTimer(hdr->frameId, UI_ROOT_TIMER_RATING);
            break;
        case UI_MSG_GAME_VIEW_STARTED:
        case UI_MSG_GAME_VIEW_STARTED_2:
            RegisterFrameWork(hdr->frameId, false);
            ChatLogSetEnabled();
            break;
        case UI_MSG_GAME_VIEW_LEFT:
            ChatLogStop();
            RegisterFrameWork(hdr->frameId, true);
            break;
        case UI_MSG_PLAYER_STATUS:
            OnPlayerStatus(hdr->frameId, param2);
            break;
        case COMM_MSG_CHAT_OUTPUT:
        case UI_MSG_CHAT_SPOKEN:
        case UI_MSG_CHAT_SPOKEN_PREFIXED:
        case UI_MSG_CHAT_PLAYER:
            OnChatLine(hdr->msgId, param1);
            break;
        case FRAME_MSG_CLIENT_CHANGED:
            OnResized(hdr->frameId);
            break;
        case FRAME_MSG_BUFFER_SIZE:
            OnScreenChanged();
            break;
        case FRAME_MSG_KEY_DOWN:
            OnKeyDown(hdr->frameId, reinterpret_cast<const FrameKeyRecord*>(param1));
            break;
        case FRAME_MSG_KEY_UP: {
            const FrameKeyRecord* key = reinterpret_cast<const FrameKeyRecord*>(param1);
            if (key && key->key == UI_ROOT_KEY_ALT_LANGUAGE)
                UiLanguageEndAlternate();
            break;
        }
        case FRAME_MSG_AFTER_RENDER:
            // Taken off at once, so one key press gives one picture; without this, later
            // renderings would keep coming here.
            FrameUnregisterMessage(hdr->frameId, FRAME_MSG_AFTER_RENDER);
            if (UiScreenIsPrepared())
                UiScreenCapture();
            break;
        case FRAME_MSG_NOTIFY_CHILD:
            OnNotify(hdr->frameId, reinterpret_cast<const FrameNotifyRecord*>(param1));
            break;
        case UI_MSG_OPEN_URL:
            OnOpenUrl(hdr->frameId, reinterpret_cast<const char*>(param1));
            break;
        // The same eight messages as in s_chatEditRefreshMsgs; one added to the table needs its
        // case here too.
        case 0x100000C9: case 0x100000CA: case 0x100000D6: case 0x100000D7: case 0x100000D8:
        case 0x10000112: case 0x10000121: case 0x10000126:
            ChatEditRefresh();
            break;
        case UI_MSG_NOTICE_SHOW:
            OnNoticeShow(hdr->frameId, (uint32_t)param1);
            break;
        case UI_MSG_NOTICE_ANSWER:
            // The asker passes the address of a uint32_t and reads the answer from it after the
            // send.
            if (param2)
                *reinterpret_cast<uint32_t*>(param2) = s_noticeAnswer;
            break;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int UiRatingProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE: {
            const int result = FrameDefProc(hdr, param1, param2);
            FrameSetTimer(hdr->frameId, UI_RATING_TIMER, UI_RATING_SHOWN_SECONDS);
            FrameSetMouseFlags(hdr->frameId, 0, ~0u);     // the notice takes no clicks
            return result;
        }
        case FRAME_MSG_CONTENT:
            if (const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1)) {
                // Content is set for layer bit 0 alone. The art's full 256 x 128 is mapped onto
                // the whole frame, so it stretches with the frame's size.
                if (record->layerMask & 1) {
                    const FrameRectF rect = {0, 0, record->width, record->height};
                    wchar_t art[ARCHIVE_PATH_CHARS];
                    ArchiveFileIdToPath(UI_ROOT_RATING_ART, art);
                    FrameSetContentArt(hdr->frameId, &rect, art, Coord2u{UI_ROOT_RATING_ART_W, UI_ROOT_RATING_ART_H},
                                       FramePointF{0, 0},
                                       FramePointF{(float)UI_ROOT_RATING_ART_W, (float)UI_ROOT_RATING_ART_H},
                                       UI_ROOT_RATING_TEX_OP, UI_ROOT_RATING_ART_FLAGS, 0, nullptr);
                }
            }
            break;
        case FRAME_MSG_TIMER:
            // Killed so that the fade-out starts once; FRAME_FADE_DESTROY then removes the frame
            // at its end, and the next notice is a new child.
            FrameKillTimer(hdr->frameId, UI_RATING_TIMER);
            FrameFadeOpacity(hdr->frameId, 1.0f, 0.0f, UI_ROOT_RATING_FADE, FRAME_FADE_DESTROY);
            return 0;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
