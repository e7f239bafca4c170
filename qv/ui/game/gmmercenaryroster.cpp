// Mercenary roster: the shared routines of the name-confirmation dialog.
#include "qv/ui/game/gmmercenaryroster.h"

#include <wchar.h>

#include "engine/controls/ctledit.h"
#include "engine/frame/framefont.h"
#include "net/gamelib/namerule.h"

namespace {

// Typed text longer than this never matches a name (names are at most 20
// characters; the margin leaves room for spaces the normalisation drops).
const unsigned GM_NAME_DIALOG_TYPED_MAX = 256;

float GmNameDialogHeight(unsigned frameId, float width) {
    if (!frameId)
        return 0;
    FrameSizeF limits = {width, 0};
    return FrameCalcDims(frameId, &limits).h;
}

float GmNameDialogWidth(unsigned frameId, float width) {
    if (!frameId)
        return 0;
    FrameSizeF limits = {width, 0};
    return FrameCalcDims(frameId, &limits).w;
}

bool GmNameDialogTypedMatches(unsigned edit, const wchar_t* expectedName) {
    if (!edit || !expectedName || !*expectedName)
        return false;
    uint32_t length = 0;
    FrameSendMessage(edit, CTL_EDIT_MSG_GET_LENGTH, 0, (uintptr_t)&length);
    if (length >= GM_NAME_DIALOG_TYPED_MAX)
        return false;
    wchar_t typed[GM_NAME_DIALOG_TYPED_MAX] = {};
    CtlEditGetText(edit, GM_NAME_DIALOG_TYPED_MAX, typed);
    GameNameNormalize(typed);
    return wcscmp(typed, expectedName) == 0;
}

}  // namespace

bool GmNameDialogNotify(unsigned dialog, const FrameNotifyRecord* n, const wchar_t* expectedName) {
    if (!n || n->notifyId != 6)
        return false;
    switch (n->childId) {
    case GM_NAME_DIALOG_CHILD_EDIT:
        if (unsigned accept = FrameGetChild(dialog, GM_NAME_DIALOG_CHILD_ACCEPT))
            FrameEnable(accept, GmNameDialogTypedMatches(FrameGetChild(dialog, GM_NAME_DIALOG_CHILD_EDIT),
                                                         expectedName));
        return true;
    case GM_NAME_DIALOG_CHILD_ACCEPT:
        FrameNotify(dialog, GM_NAME_DIALOG_NOTIFY_ACCEPTED, (uintptr_t)expectedName, 0);
        if (FrameIsValid(dialog))
            FrameDestroy(dialog);
        return true;
    case GM_NAME_DIALOG_CHILD_CANCEL:
        FrameNotify(dialog, GM_NAME_DIALOG_NOTIFY_CANCELLED, 0, 0);
        if (FrameIsValid(dialog))
            FrameDestroy(dialog);
        return true;
    default:
        return false;
    }
}

void GmNameDialogLayout(unsigned dialog, const FrameSizeQuery* query) {
    if (!query || !query->result)
        return;
    const float f = FrameGetFontHeight(dialog);
    const unsigned text = FrameGetChild(dialog, GM_NAME_DIALOG_CHILD_TEXT);
    const unsigned edit = FrameGetChild(dialog, GM_NAME_DIALOG_CHILD_EDIT);
    const float textWidth = GmNameDialogWidth(text, GM_NAME_DIALOG_TEXT_WIDTH);
    const float editWidth = GmNameDialogWidth(edit, GM_NAME_DIALOG_TEXT_WIDTH);
    float width = textWidth > editWidth ? textWidth : editWidth;
    if (width < GM_NAME_DIALOG_MIN_WIDTH)
        width = GM_NAME_DIALOG_MIN_WIDTH;
    const float accept = GmNameDialogHeight(FrameGetChild(dialog, GM_NAME_DIALOG_CHILD_ACCEPT),
                                            GM_NAME_DIALOG_BUTTON_WIDTH);
    const float cancel = GmNameDialogHeight(FrameGetChild(dialog, GM_NAME_DIALOG_CHILD_CANCEL),
                                            GM_NAME_DIALOG_BUTTON_WIDTH);
    const float height = GmNameDialogHeight(text, GM_NAME_DIALOG_TEXT_WIDTH) +
                         GmNameDialogHeight(edit, GM_NAME_DIALOG_TEXT_WIDTH) + 2 * f +
                         (accept > cancel ? accept : cancel);
    *query->result = {width, height};
}
