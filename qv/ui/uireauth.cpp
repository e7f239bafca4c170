// Re-authentication frame.
//
// The button disables itself while the credentials dialog (child 2) is
// open, so only one dialog is ever made; a cancelled dialog gives the
// button back.  The text takes the upper middle of the frame and the
// button sits centred a quarter of the way up.
#include "qv/ui/uireauth.h"

#include "engine/controls/ctltext.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uierror.h"

namespace {

enum : unsigned {
    BUTTON_STYLES = 3293184,
    BUTTON_STRING = 485,
    REAUTH_TEXT_STYLES = 147456,
    TEXT_STRING = 484,
    NOTIFY_BUTTON_CLICKED = 6,
};

void ReauthPlace(unsigned child, float x, float y, float w, float h) {
    FramePointF pos = {x, y};
    FrameSizeF size = {w, h};
    FrameSetPlacement(child, &pos, &size);
}

// Takes the children by id and skips one that is not there. y grows upwards here: in a 400 x 200
// client the text gets x 50, y 90 and 300 x 100, and a button measuring 100 x 30 gets x 150, y 35,
// so its top at 65 stays below the text.
void ReauthLayout(unsigned frameId, float w, float h) {
    if (unsigned text = FrameGetChild(frameId, UI_REAUTH_CHILD_TEXT))
        ReauthPlace(text, 0.125f * w, 0.45f * h, 0.75f * w, 0.5f * h);
    if (unsigned button = FrameGetChild(frameId, UI_REAUTH_CHILD_BUTTON)) {
        FrameSizeF limits = {w, h};
        FrameSizeF size = FrameCalcDims(button, &limits);
        ReauthPlace(button, (w - size.w) * 0.5f, 0.25f * h - size.h * 0.5f, size.w, size.h);
    }
}

void ReauthOnNotify(unsigned frameId, const FrameNotifyRecord* rec) {
    if (rec->childId == UI_REAUTH_CHILD_BUTTON && rec->notifyId == NOTIFY_BUTTON_CLICKED) {
        // A second click that still arrives while the dialog exists ends here, before anything is
        // made under an id already taken.
        if (FrameGetChild(frameId, UI_REAUTH_CHILD_DIALOG))
            return;
        // rec->frameId is the button itself, since it raised the notification; in the branch below
        // it is the dialog's, so there the button has to be found by its id.
        FrameEnable(rec->frameId, 0);
        UiErrorCreateAuthFrame(frameId, UI_REAUTH_CHILD_DIALOG);
    } else if (rec->childId == UI_REAUTH_CHILD_DIALOG && rec->notifyId == UI_ERROR_NOTIFY_DISMISSED) {
        if (unsigned button = FrameGetChild(frameId, UI_REAUTH_CHILD_BUTTON))
            FrameEnable(button, 1);
    }
}

}  // namespace

int UiReauthProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    unsigned frameId = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // The coded strings travel as create parameters, so the children need no text message
        // afterwards.
        FrameCreate(frameId, BUTTON_STYLES, UI_REAUTH_CHILD_BUTTON, UiCtlBtnProc, (void*)TextEncodeId(BUTTON_STRING),
                    nullptr);
        FrameCreate(frameId, REAUTH_TEXT_STYLES, UI_REAUTH_CHILD_TEXT, CtlTextProc, (void*)TextEncodeId(TEXT_STRING),
                    nullptr);
        break;
    case FRAME_MSG_CLIENT_CHANGED: {
        const FrameClientChangedRecord* rec = reinterpret_cast<const FrameClientChangedRecord*>(param1);
        // A message without a record leaves the children where they are.
        if (rec)
            ReauthLayout(frameId, rec->clientWidth, rec->clientHeight);
        break;
    }
    case FRAME_MSG_NOTIFY_CHILD:
        if (param1)
            ReauthOnNotify(frameId, reinterpret_cast<const FrameNotifyRecord*>(param1));
        break;
    default:
        break;
    }
    // Handled messages go on to the default procedure as well; no case returns early.
    return FrameDefProc(hdr, param1, param2);
}
