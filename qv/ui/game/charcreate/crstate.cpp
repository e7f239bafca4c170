// The state bar of character creation (see crstate.h).
//
// One button per creation state, side by side and centred in the bar.  The
// current state's button carries its label on a plate; the others show a
// mark (a filled one for the states already passed).  A click on a button
// jumps to its state.  On every state or profession change the buttons are
// told the current state, the bar is laid out again and the pre-game scene
// gets the camera of the state.
#include "qv/ui/game/charcreate/crstate.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/ui/char/chpregame.h"
#include "qv/ui/game/charcreate/crcontext.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    CR_STATE_SOUND_CLICK = 175328,
    CR_STATE_CAMERA_OVERVIEW = 0,
    CR_STATE_CAMERA_BODY = 1,
    CR_STATE_CAMERA_FACE = 2,
    CR_STATE_CAMERA_WHOLE = 3,
};

const unsigned s_crStateLabels[CREATE_STATES] = {348, 349, 351, 346, 347, 350};
const float CR_STATE_MARK_WIDTH = 32.0f;
const float CR_STATE_LABEL_WIDTH = 160.0f;
const float CR_STATE_GAP = 4.0f;

class CCrState : public CUiCtl {
public:
    void OnCreate(uintptr_t param) override;
    void OnChildNotify(uintptr_t param) override;
    void OnResized(uintptr_t) override { Layout(); }
    bool OnClassMessage(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

private:
    void Update();
    void Layout();

    CharCreateContext* m_context = nullptr;
    bool m_shownLater = false;          // one of states 3, 4, 5 was shown
    unsigned m_labelled = CREATE_STATES;    // the button that carries its label
};

void CCrState::OnCreate(uintptr_t param) {
    m_context = param ? *reinterpret_cast<CharCreateContext* const*>(param) : nullptr;
    if (!m_context) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    const unsigned id = m_frameId;
    FrameRegisterMessage(id, CR_MSG_STATE);
    FrameRegisterMessage(id, CR_MSG_PROFESSION);
    Update();
}

void CCrState::OnChildNotify(uintptr_t param) {
    const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param);
    if (!n || !m_context || n->childId >= CREATE_STATES)
        return;
    const bool mouse = n->notifyId == FRAME_NOTIFY_MOUSE && n->param1 == 0;
    if (!mouse && n->notifyId != FRAME_NOTIFY_EX)
        return;
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(CR_STATE_SOUND_CLICK, path);
    UiPlaySound(path, false);
    m_context->SetState(n->childId);
}

void CCrState::Update() {
    const unsigned state = m_context->GetState();
    if (state >= CREATE_STATES)
        return;
    for (unsigned i = 0; i < CREATE_STATES; ++i) {
        unsigned button = FrameGetChild(m_frameId, i);
        if (button && i != state && i == m_labelled) {
            FrameDestroy(button);
            button = 0;
        }
        if (!button) {
            button = FrameCreate(m_frameId, 0, i, UiCtlBtnProc, nullptr, nullptr);
            if (button)
                FrameSetTextStyle(button, 8);
        }
        if (button && i == state && m_labelled != state)
            CtlBtnSetCodedText(button, TextEncodeId(s_crStateLabels[state]));
    }
    m_labelled = state;
    Layout();
    unsigned camera;
    if (state == CREATE_STATE_NAME)
        camera = CR_STATE_CAMERA_WHOLE;
    else if (state == CREATE_STATE_APPEARANCE)
        camera = CR_STATE_CAMERA_FACE;
    else if (state == CREATE_STATE_BODY)
        camera = CR_STATE_CAMERA_BODY;
    else
        camera = m_shownLater ? CR_STATE_CAMERA_WHOLE : CR_STATE_CAMERA_OVERVIEW;
    if (state >= CREATE_STATE_APPEARANCE)
        m_shownLater = true;
    if (unsigned scene = m_context->GetSceneFrame())
        FrameSendMessage(scene, PREGAME_MSG_CAMERA_STATE, camera, 0);
}

void CCrState::Layout() {
    if (!m_context)
        return;
    const unsigned state = m_context->GetState();
    const FrameSizeF bar = FrameGetSize(m_frameId);
    float widths[CREATE_STATES];
    float total = 0;
    for (unsigned i = 0; i < CREATE_STATES; ++i) {
        widths[i] = i == state ? CR_STATE_LABEL_WIDTH : CR_STATE_MARK_WIDTH;
        total += widths[i] + (i ? CR_STATE_GAP : 0);
    }
    float x = (bar.w - total) / 2;
    for (unsigned i = 0; i < CREATE_STATES; ++i) {
        if (unsigned button = FrameGetChild(m_frameId, i)) {
            FramePointF at = {x, (bar.h - CR_STATE_MARK_WIDTH) / 2};
            FrameSizeF size = {widths[i], CR_STATE_MARK_WIDTH};
            FrameSetPlacement(button, &at, &size);
        }
        x += widths[i] + CR_STATE_GAP;
    }
}

bool CCrState::OnClassMessage(const FrameMsgHdr* hdr, uintptr_t, uintptr_t) {
    if (!m_context)
        return false;
    if (hdr->msgId == CR_MSG_STATE || hdr->msgId == CR_MSG_PROFESSION) {
        Update();
        return true;
    }
    return false;
}

}  // namespace

int CrStateProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    return UiCtlInstance<CCrState>(hdr, param1, param2);
}
