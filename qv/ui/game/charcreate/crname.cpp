// The name page of character creation (see crname.h).
//
// A label over the game's name-entry control.  Every change of the name
// plays the name sound and hands the control's verdict to the context,
// whose ready rule enables Create.  The creation frame reads the name
// through the page (message 70, passed on to the control).
#include "qv/ui/game/charcreate/crname.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/ui/game/charcreate/crcontext.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlnamecreator.h"
#include "qv/ui/uictlskin.h"

namespace {

// Message 70 is the page's own number for reading the name; the creation frame sends it and the
// page translates it for the control.
enum : unsigned {
    CR_NAME_CHILD_LABEL = 0,
    CR_NAME_CHILD_CREATOR = 1,
    CR_NAME_STR_LABEL = 359,
    CR_NAME_CHILD_STYLES = 768,
    CR_NAME_SOUND = 175334,
    CR_NAME_LABEL_COLOR = 0xFFFFEAB8u,
    CR_NAME_MSG_READ = 70,
};

const float CR_NAME_GAP = 4.0f;

// Holds no copy of the name. The text stays in the name-entry control; the page lays it out,
// passes on its verdict and forwards read requests to it.
class CCrName : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnChildNotify(uintptr_t param) override;
    void OnResized(uintptr_t param) override;
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    // Borrowed, and null if the create parameter was missing; checked before use in OnChildNotify.
    CharCreateContext* m_context = nullptr;
};

void CCrName::OnCreate(uintptr_t param) {
    // The parameter points to a cell that holds the context pointer, so it is read through once.
    m_context = param ? *reinterpret_cast<CharCreateContext* const*>(param) : nullptr;
    if (!m_context)
        AssertFail("msg.createParam", __FILE__, __LINE__);
    const unsigned id = m_frameId;
    if (unsigned label = FrameCreate(id, CR_NAME_CHILD_STYLES, CR_NAME_CHILD_LABEL, CtlTextProc, nullptr, nullptr)) {
        CtlTextSetCodedText(label, TextEncodeId(CR_NAME_STR_LABEL));
        FrameSetTextStyle(label, 7);
        FrameSendMessage(label, CTLTEXT_MSG_SET_COLOR, CR_NAME_LABEL_COLOR, 0);
    }
    // The create parameter is a plain number cast to a pointer, not an address. The control gets
    // the focus so that the player can type at once.
    if (unsigned creator = FrameCreate(id, CR_NAME_CHILD_STYLES, CR_NAME_CHILD_CREATOR, UiCtlNameCreatorProc,
                                       (void*)(uintptr_t)UI_NAME_CREATOR_CHARACTER, nullptr))
        FrameSetFocus(creator);
}

void CCrName::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n || n->childId != CR_NAME_CHILD_CREATOR || n->notifyId != UI_NAME_CREATOR_NOTIFY_CHECKED)
        return;
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(CR_NAME_SOUND, path);
    UiPlaySound(path, false);
    // Starts at 0, so a control that gives no answer counts as an invalid name.
    uint32_t valid = 0;
    FrameSendMessage(FrameGetChild(m_frameId, CR_NAME_CHILD_CREATOR), UI_NAME_CREATOR_MSG_IS_VALID, 0,
                     (uintptr_t)&valid);
    if (m_context)
        m_context->SetNameValid(valid != 0);
}

// Stacks label and control as one centred column. In a client of 300 by 100, with a label of 120
// by 20 and a control of 200 by 30, the width is 200 and x is 50; the label sits at y 80, 76 units
// remain below the gap, and the control goes to y 46.
void CCrName::OnResized(uintptr_t param) {
    const FrameClientChangedRecord* client = reinterpret_cast<const FrameClientChangedRecord*>(param);
    if (!client)
        return;
    const unsigned label = FrameGetChild(m_frameId, CR_NAME_CHILD_LABEL);
    const unsigned creator = FrameGetChild(m_frameId, CR_NAME_CHILD_CREATOR);
    if (!label || !creator)
        return;
    const FrameSizeF limits = {client->clientWidth, client->clientHeight};
    const FrameSizeF labelSize = FrameCalcDims(label, &limits);
    const FrameSizeF creatorSize = FrameCalcDims(creator, &limits);
    // Both get the wider of the two widths; a sum that is zero or too wide for the client falls
    // back to the client's width.
    float width = labelSize.w > creatorSize.w ? labelSize.w : creatorSize.w;
    if (width > client->clientWidth || width <= 0)
        width = client->clientWidth;
    // Frame units run upwards: the label at the top, the control below it.
    const float x = (client->clientWidth - width) / 2;
    const float top = client->clientHeight;
    FramePointF at = {x, top - labelSize.h};
    FrameSizeF size = {width, labelSize.h};
    FrameSetPlacement(label, &at, &size);
    float rest = top - labelSize.h - CR_NAME_GAP;
    if (rest < 0)
        rest = 0;
    // The control keeps its own height when that fits; a height of 0 or one that is too large is
    // replaced by all the space left.
    const float height = creatorSize.h > 0 && creatorSize.h < rest ? creatorSize.h : rest;
    at = {x, rest - height};
    size = {width, height};
    FrameSetPlacement(creator, &at, &size);
}

bool CCrName::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (hdr->msgId != CR_NAME_MSG_READ)
        return false;
    // Both parameters go on unchanged, so the control writes directly into the caller's buffer.
    FrameSendMessage(FrameGetChild(m_frameId, CR_NAME_CHILD_CREATOR), UI_NAME_CREATOR_MSG_GET_NAME, param1, param2);
    return true;
}

}  // namespace

int CrNameProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Answered before UiCtlInstance, so the query needs no page object.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, UiCtlPanelProc);
        return 0;
    }
    return UiCtlInstance<CCrName>(hdr, param1, param2);
}
