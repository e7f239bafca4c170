// Clock ("StClock"): a one-line text that shows the local time of day
// (ClockMode 1) or the game server's (ClockMode 2, split as UTC) in the
// user's time format, read again every second.  Any other mode hides the
// text.  A change of the mode restarts the timer with no delay, so the
// clock follows it at once.
#include "qv/ui/uipage.h"

#include "base/os/win32/ossysteminfo.h"
#include "base/rtl/rtltime.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framemouse.h"
#include "qv/const/consttime.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"

namespace {

enum : unsigned {
    TIMER_CLOCK = 1,
    TEXT_STYLES = 0xA4000,
    TEXT_STYLE = 11,
    TEXT_VALUE = 24,
};

const float TIMER_SECONDS = 1.0f;

void Update(unsigned frameId) {
    FrameSetTimer(frameId, TIMER_CLOCK, TIMER_SECONDS);
    const unsigned text = FrameGetChild(frameId, UI_CLOCK_CHILD_TEXT);
    if (!text)
        return;
    const unsigned mode = PrefGetValue(PREF_VALUE_CLOCK_MODE);
    uint64_t time;
    unsigned flags = OsGetTimeFormatFlags();
    if (mode == UI_CLOCK_MODE_LOCAL) {
        time = TimeGetFileTime();
    } else if (mode == UI_CLOCK_MODE_SERVER) {
        time = MissionCliGetServerTime();
        flags |= CONST_TIME_UTC;
    } else {
        FrameShow(text, 0);
        return;
    }
    CtlTextSetCodedText(text, ConstTimeFormatClockTime(time, flags));
    FrameShow(text, 1);
}

}  // namespace

int UiClockProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const int result = FrameDefProc(hdr, param1, param2);
        if (unsigned text = FrameCreate(hdr->frameId, TEXT_STYLES | FRAME_STYLE_FILL_PARENT, UI_CLOCK_CHILD_TEXT,
                                        CtlTextProc, nullptr, nullptr)) {
            FrameSetTextStyle(text, TEXT_STYLE);
            CtlSetValue75(text, TEXT_VALUE);
            FrameSetMouseFlags(text, 0, 0xFFFFFFFFu);
        }
        FrameSetMouseFlags(hdr->frameId, 0, 0xFFFFFFFFu);
        FrameRegisterMessage(hdr->frameId, PREF_MSG_VALUE_CHANGED);
        FrameRegisterMessage(hdr->frameId, FRAME_MSG_TICK);
        FrameSetTimer(hdr->frameId, TIMER_CLOCK, TIMER_SECONDS);
        return result;
    }
    case FRAME_MSG_DESTROY:
        FrameUnregisterMessage(hdr->frameId, PREF_MSG_VALUE_CHANGED);
        FrameUnregisterMessage(hdr->frameId, FRAME_MSG_TICK);
        FrameKillTimer(hdr->frameId, TIMER_CLOCK);
        break;
    case FRAME_MSG_TIMER: {
        const FrameTimerRecord* timer = reinterpret_cast<const FrameTimerRecord*>(param1);
        if (timer && timer->code == TIMER_CLOCK) {
            Update(hdr->frameId);
            return 0;
        }
        break;
    }
    case PREF_MSG_VALUE_CHANGED:
        if (param1 == PREF_VALUE_CLOCK_MODE)
            FrameSetTimer(hdr->frameId, TIMER_CLOCK, 0);
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
