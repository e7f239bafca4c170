// Character delete dialog.  Its class data slot holds a heap copy of the
// character's name; the name-confirmation routines of the mercenary roster
// handle its notifications and size query.
#include "qv/ui/char/uichardelete.h"

#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/ui/char/uichardialog.h"
#include "qv/ui/char/uicharname.h"
#include "qv/ui/uictlskin.h"

namespace {

// Builds the dialog on create, keeps its own copy of the name in the frame's data slot until
// destroy, and lays out the children whenever the client area changes. Notifications go to
// GmNameDialogNotify together with the stored name, so the slot must be filled before the player
// can act. Sizes are asked of GmNameDialogLayout, while placement is done by CharDeleteLayout.
enum : unsigned {
    CHAR_DELETE_TEXT_STYLES = 0x300,
    CHAR_DELETE_EDIT_STYLES = 0x2C300,
    CHAR_DELETE_DELETE_STYLES = 0x24300,
    CHAR_DELETE_CANCEL_STYLES = 0x22300,
    CHAR_DELETE_TEXT_STYLE = 8,
    CHAR_DELETE_NAME_CHARS = 64,
};

// Null when the frame has no data slot; the slot itself also holds null once destroy has released
// the copy.
const wchar_t* CharDeleteName(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<const wchar_t*>(*hdr->param) : nullptr;
}

void CharDeleteCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    const unsigned id = hdr->frameId;
    // The parameter points to a name pointer, not to the characters, hence the extra dereference.
    const wchar_t* given = param1 ? *reinterpret_cast<const wchar_t* const*>(param1) : nullptr;
    wchar_t name[CHAR_DELETE_NAME_CHARS];
    UiCharNameCopy(name, CHAR_DELETE_NAME_CHARS, given, CHAR_DELETE_NAME_CHARS);
    if (!given)
        LogMsg(LOG_SEVERITY_WARNING, "UiCharDelete: no character name");
    // The local buffer ends with this call, but later notifications still read the name, so the
    // slot gets a heap copy. The destroy message frees it.
    if (hdr->param)
        *hdr->param = StrDup(name);
    if (unsigned text = FrameCreate(id, CHAR_DELETE_TEXT_STYLES, UI_CHAR_DELETE_CHILD_TEXT, CtlTextProc, nullptr,
                                    nullptr))
        CtlTextSetCodedText(text, TextEncodeIdArgs(UI_CHAR_DELETE_STR_TEXT, TEXT_PARAM_STR1, name, 0));
    const unsigned edit =
        FrameCreate(id, CHAR_DELETE_EDIT_STYLES, UI_CHAR_DELETE_CHILD_EDIT, UiCtlEditProc, nullptr, nullptr);
    if (unsigned del = FrameCreate(id, CHAR_DELETE_DELETE_STYLES, UI_CHAR_DELETE_CHILD_DELETE, UiCtlBtnProc,
                                   nullptr, nullptr)) {
        CtlBtnSetCodedText(del, TextEncodeId(UI_CHAR_DELETE_STR_DELETE));
        // Nothing has been typed yet, so Delete starts disabled.
        FrameEnable(del, false);
    }
    if (unsigned cancel = FrameCreate(id, CHAR_DELETE_CANCEL_STYLES, UI_CHAR_DELETE_CHILD_CANCEL, UiCtlBtnProc,
                                      nullptr, nullptr))
        CtlBtnSetCodedText(cancel, TextEncodeId(UI_CHAR_DELETE_STR_CANCEL));
    // Focus goes to the edit so that the player can type the name without clicking first.
    if (edit)
        FrameSetFocus(edit);
    FrameSetTextStyle(id, CHAR_DELETE_TEXT_STYLE);
}

// The message on top, the edit one font height below it; the buttons side
// by side from the right along the bottom, each at least 120 wide.
void CharDeleteLayout(unsigned id, const FrameClientChangedRecord* record) {
    if (!record || record->clientWidth <= 0 || record->clientHeight <= 0)
        return;
    const float f = FrameGetFontHeight(id);
    const float w = record->clientWidth;
    // y counts up from the bottom edge, so rows are stacked by lowering it. With a height of 200,
    // a font height of 16 and a message 40 high, the message sits at 160, y drops to 144, and an
    // edit 20 high sits at 124.
    float y = record->clientHeight;
    const unsigned text = FrameGetChild(id, UI_CHAR_DELETE_CHILD_TEXT);
    float h = UiCharDialogChildHeight(text, w);
    UiCharDialogPlace(text, 0, y - h, w, h);
    y -= h + f;
    const unsigned edit = FrameGetChild(id, UI_CHAR_DELETE_CHILD_EDIT);
    h = UiCharDialogChildHeight(edit, w);
    UiCharDialogPlace(edit, 0, y - h, w, h);
    const unsigned del = FrameGetChild(id, UI_CHAR_DELETE_CHILD_DELETE);
    const unsigned cancel = FrameGetChild(id, UI_CHAR_DELETE_CHILD_CANCEL);
    // Each height is measured at the width the button will really get, since a caption's height
    // can depend on it.
    const float hd = UiCharDialogChildHeight(del, GM_NAME_DIALOG_BUTTON_WIDTH);
    const float hc = UiCharDialogChildHeight(cancel, GM_NAME_DIALOG_BUTTON_WIDTH);
    const float bw = GM_NAME_DIALOG_BUTTON_WIDTH;
    // Cancel takes the right corner and Delete the place to its left: with a width of 400 and
    // buttons of 120, they start at 280 and 160.
    UiCharDialogPlace(cancel, w - bw, 0, bw, hc);
    UiCharDialogPlace(del, w - 2 * bw, 0, bw, hd);
}

}  // namespace

int UiCharDeleteProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, CtlDefDlgProc);
        return 0;
    case FRAME_MSG_CREATE:
        CharDeleteCreate(hdr, param1);
        break;
    case FRAME_MSG_DESTROY:
        // The slot is cleared after the free so that a later message cannot read or free the old
        // copy again.
        if (hdr->param && *hdr->param) {
            MemFree(*hdr->param);
            *hdr->param = nullptr;
        }
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        // Only a notification the shared routine reports as handled stops here; others go on to
        // FrameDefProc.
        if (GmNameDialogNotify(hdr->frameId, reinterpret_cast<const FrameNotifyRecord*>(param1),
                               CharDeleteName(hdr)))
            return 0;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        CharDeleteLayout(hdr->frameId, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        return 0;
    case FRAME_MSG_SIZE_QUERY:
        GmNameDialogLayout(hdr->frameId, reinterpret_cast<const FrameSizeQuery*>(param1));
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
