// The redirect popup (ptredirect.h).  It follows the party client's leader
// flag (0x10000120) and asks the party client to accept; the party client
// sends game message 175 only while the offer stands and nothing is
// pending, so a second press sends nothing.
#include "qv/ui/game/party/ptredirect.h"

#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frameform.h"
#include "engine/text/text.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    REDIRECT_BUTTON_STYLES = 0x220000,
    REDIRECT_TEXT_STYLES = 0x24000,
};

void RedirectUpdate(unsigned id) {
    const bool leader = PartyCliGetFlagBit7() != 0;
    CtlTextSetCodedText(FrameGetChild(id, PT_REDIRECT_CHILD_TEXT),
                        TextEncodeId(leader ? PT_REDIRECT_TEXT_LEADER : PT_REDIRECT_TEXT_MEMBER));
    FrameShow(FrameGetChild(id, PT_REDIRECT_CHILD_BUTTON), leader);
    FrameShow(id, 1);
}

}  // namespace

int PtRedirectProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (const unsigned b = FrameCreate(id, REDIRECT_BUTTON_STYLES, PT_REDIRECT_CHILD_BUTTON, UiCtlBtnProc, nullptr,
                                           L"BtnRedirect"))
            CtlBtnSetCodedText(b, TextEncodeId(PT_REDIRECT_TEXT_BUTTON));
        FrameCreate(id, REDIRECT_TEXT_STYLES, PT_REDIRECT_CHILD_TEXT, CtlTextProc, nullptr, L"TxtRedirect");
        RedirectUpdate(id);
        FrameRegisterMessage(id, PT_UI_PARTY_LEADER);
        FrameApplyForm(id, L"PtRedirect");
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (n->childId == PT_REDIRECT_CHILD_BUTTON && n->notifyId == CTL_BTN_NOTIFY_CLICKED)
                PartyCliSendMsg175();
        break;
    case PT_UI_PARTY_LEADER:
        RedirectUpdate(id);
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
