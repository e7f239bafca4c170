// The root frame: per-frame work, window size and UI scale, screenshots.
#include "qv/ui/uiroot.h"

#include <initializer_list>

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framerect.h"
#include "engine/frame/framesys.h"
#include "engine/gr/grdev.h"
#include "engine/text/text.h"
#include "net/gamelib/gcapi.h"
#include "qv/download/dnapi.h"
#include "qv/pref/prapi.h"
#include "qv/ui/uiscreen.h"

namespace {

unsigned s_count;

// Send-queue flush delay while no game view runs; the mission client's
// "MsgQueueFlushMs" value overrides it once that client exists.
const unsigned SEND_FLUSH_MS = 16;

void RegisterFrameWork(unsigned frameId, bool on) {
    const unsigned msgs[] = {FRAME_MSG_TIME_STEP, UI_MSG_GAME_VIEW_STARTED, UI_MSG_GAME_VIEW_STARTED_2};
    for (unsigned msg : msgs) {
        if (on)
            FrameRegisterMessage(frameId, msg);
        else
            FrameUnregisterMessage(frameId, msg);
    }
}

void OnTimeStep(uintptr_t param1) {
    DownloadPump();
    const FrameTimeStepRecord* record = reinterpret_cast<const FrameTimeStepRecord*>(param1);
    const float seconds = record ? record->step : 0.0f;
    TextCacheUpdate((unsigned)(seconds * 1000.0f + 0.5f));
    TextReleaseFrameBuffers();
    GcSetSendFlushDelay(SEND_FLUSH_MS);
}

void OnResized(unsigned frameId) {
    const unsigned mode = GrDeviceGetMode(nullptr);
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
    PrefSetValue(full ? PREF_VALUE_SCREEN_SIZE_X : PREF_VALUE_WINDOW_SIZE_X, w);
    PrefSetValue(full ? PREF_VALUE_SCREEN_SIZE_Y : PREF_VALUE_WINDOW_SIZE_Y, h);
}

void OnScreenChanged() {
    const unsigned mode = GrDeviceGetMode(nullptr);
    const unsigned w = GrDeviceGetModeMetric(nullptr, mode, GR_METRIC_WIDTH);
    const unsigned h = GrDeviceGetModeMetric(nullptr, mode, GR_METRIC_HEIGHT);
    const int scale = (w <= 800 || h <= 600) ? -1 : PrefGetEnum(PREF_ENUM_UI_SCALE);
    if (scale != FrameGetFontScaleStep())
        FrameSetFontScale(scale);
}

}  // namespace

int UiRootProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_CREATE:
            if (s_count++)
                AssertFail("!s_count++", __FILE__, __LINE__);
            FrameRegisterKey(hdr->frameId, UI_ROOT_KEY_SCREENSHOT, 5);
            RegisterFrameWork(hdr->frameId, true);
            FrameRegisterMessage(hdr->frameId, UI_MSG_GAME_VIEW_LEFT);
            FrameRegisterMessage(hdr->frameId, FRAME_MSG_BUFFER_SIZE);
            break;
        case FRAME_MSG_DESTROY:
            if (!s_count || --s_count)
                AssertFail("!--s_count", __FILE__, __LINE__);
            break;
        case FRAME_MSG_TIME_STEP:
            OnTimeStep(param1);
            break;
        case UI_MSG_GAME_VIEW_STARTED:
        case UI_MSG_GAME_VIEW_STARTED_2:
            RegisterFrameWork(hdr->frameId, false);
            break;
        case UI_MSG_GAME_VIEW_LEFT:
            RegisterFrameWork(hdr->frameId, true);
            break;
        case FRAME_MSG_CLIENT_CHANGED:
            OnResized(hdr->frameId);
            break;
        case FRAME_MSG_BUFFER_SIZE:
            OnScreenChanged();
            break;
        case FRAME_MSG_KEY_DOWN: {
            const FrameKeyRecord* key = reinterpret_cast<const FrameKeyRecord*>(param1);
            if (key && key->key == UI_ROOT_KEY_SCREENSHOT) {
                // Shift takes the picture without the interface.
                UiScreenPrepare(!(key->modifiers & 0x4));
                FrameRegisterMessage(hdr->frameId, FRAME_MSG_AFTER_RENDER);
            }
            break;
        }
        case FRAME_MSG_AFTER_RENDER:
            FrameUnregisterMessage(hdr->frameId, FRAME_MSG_AFTER_RENDER);
            if (UiScreenIsPrepared())
                UiScreenCapture();
            break;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
