// The target frame.  On creation and whenever the targets change
// (0x10000020) the status bar takes the current target (the manual one,
// else the automatic one); bar, tip and clear button show while both a
// target and a manual target exist, and the bar fades in from 0.65 when it
// was already shown (a new target replacing an old one).  The clear button
// drops the manual target.
#include "qv/ui/game/gmagentselection.h"

#include <algorithm>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"

#include "engine/agent/agent.h"
#include "engine/controls/ctlbtn.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avmanager.h"
#include "qv/agentview/avmap.h"
#include "qv/agentview/avselect.h"
#include "qv/const/constfx.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/gmagentstatus.h"
#include "qv/ui/uictl.h"

namespace {

// Keeps three child frames in step with the player's target and offers a way to drop it.
// GmTargetProc builds the children, registers for the targets-changed message and refreshes once;
// later messages lead to the same refresh, which reads the targets afresh, so no target is stored
// here. The clear button does not touch the target itself: its click reaches the parent as a
// notification, the parent sets the manual target to 0, and the children are hidden at the next
// targets-changed message. The button's image list is shared state, set at class registration and
// closed at release.
enum : unsigned {
    TARGET_TIP_STYLE = 0x80,
    TARGET_CLEAR_STYLE = 0x100,
    TARGET_CLEAR_SIZE = 16,
    TARGET_INSET_X = 7,
    TARGET_INSET_Y = 9,
    TARGET_MAP_FLAG_HIDE_ENEMIES = 0x20000,
    TARGET_ALLEGIANCE_ALLY = 3,
};
HFrameImageList s_clearImageList;

const float TARGET_FADE_FROM = 0.65f;
const float TARGET_FADE_SECONDS = 0.25f;

void TargetRefresh(unsigned frame) {
    const unsigned manual = AgentViewGetManualTarget();
    const unsigned target = manual ? manual : AgentViewGetAutoTarget();
    const unsigned bar = FrameGetChild(frame, GM_TARGET_CHILD_BAR);
    const unsigned tip = FrameGetChild(frame, GM_TARGET_CHILD_TIP);
    const unsigned clear = FrameGetChild(frame, GM_TARGET_CHILD_CLEAR);
    FrameSendMessage(bar, AGENT_STATUS_MSG_SET_AGENT, target, 0);
    // With only an automatic target the bar is still given that agent, but all three children stay
    // hidden.
    const bool show = target && manual;
    if (show) {
        // This test has to come before the FrameShow calls below; after them the bar would count
        // as shown even on its first appearance, and would fade instead of starting at full
        // opacity.
        if (FrameIsShown(bar))
            FrameFadeOpacity(bar, TARGET_FADE_FROM, 1.0f, TARGET_FADE_SECONDS, 0);
        else
            FrameSetOpacity(bar, 1.0f);
        // The colour is passed by the address of this local, so the pointer is good only during
        // the send.
        const uint32_t color = GmTargetTipColor(target);
        FrameSendMessage(tip, UI_CTL_MSG_SET_BAND_COLOR, (uintptr_t)&color, 0);
    }
    FrameShow(bar, show ? 1 : 0);
    FrameShow(tip, show ? 1 : 0);
    FrameShow(clear, show ? 1 : 0);
}

// The tip fills the whole frame, and the bar and clear button share the area inside the insets. At
// 200 x 40 that area is 186 x 22: the button is 16 square at (177, 12), and the bar is 170 x 22 at
// (7, 9).
void TargetLayout(unsigned frame, float width, float height) {
    const float w = width - 2 * TARGET_INSET_X, h = height - 2 * TARGET_INSET_Y;
    if (w <= 0 || h <= 0)
        return;
    const FramePointF origin = {0, 0};
    const FrameSizeF whole = {width, height};
    FrameSetPlacement(FrameGetChild(frame, GM_TARGET_CHILD_TIP), &origin, &whole);
    // A low frame shrinks the button, which stays square and centred; its side also sets how much
    // width the bar gives up.
    const float side = std::min((float)TARGET_CLEAR_SIZE, h);
    const FramePointF clearAt = {TARGET_INSET_X + w - side, TARGET_INSET_Y + (h - side) / 2};
    const FrameSizeF clearSize = {side, side};
    FrameSetPlacement(FrameGetChild(frame, GM_TARGET_CHILD_CLEAR), &clearAt, &clearSize);
    const FramePointF barAt = {TARGET_INSET_X, TARGET_INSET_Y};
    const FrameSizeF barSize = {w > side ? w - side : 0, h};
    FrameSetPlacement(FrameGetChild(frame, GM_TARGET_CHILD_BAR), &barAt, &barSize);
}

void TargetCreate(unsigned frame) {
    FrameCreate(frame, GM_TARGET_BAR_STYLE, GM_TARGET_CHILD_BAR, GmAgentStatusProc, nullptr, L"Bar");
    const unsigned tip = FrameCreate(frame, TARGET_TIP_STYLE, GM_TARGET_CHILD_TIP, FrameDefProc, nullptr, L"Tip");
    FramePushClass(tip, UiCtlTipProc, 0);
    // The tip, like the target frame itself below, has its mouse flags cleared; the clear button
    // keeps its own because it has to be clicked.
    FrameSetMouseFlags(tip, 0, 0xFFFFFFFFu);
    const unsigned clear = FrameCreate(frame, TARGET_CLEAR_STYLE, GM_TARGET_CHILD_CLEAR, GmTargetClearProc, nullptr,
                                       L"Clear");
    FrameSetLayer(clear, 1);
    FrameSetMouseFlags(frame, 0, 0xFFFFFFFFu);
    FrameRegisterMessage(frame, AV_UI_TARGETS_CHANGED);
    TargetRefresh(frame);
}

}  // namespace

// Overrides the drawing and the size of a standard button. Cases that break still reach
// CtlBtnProc, which supplies the pushed state and the click notification that GmTargetProc waits
// for.
int GmTargetClearProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTERED: {
        wchar_t path[ARCHIVE_PATH_CHARS];
        ArchiveFileIdToPath(GM_TARGET_CLEAR_ART, path);
        s_clearImageList = FrameImageListCreate(0, 7, 18, Coord2u{TARGET_CLEAR_SIZE, TARGET_CLEAR_SIZE},
                                                Coord2u{64, TARGET_CLEAR_SIZE}, path, 3);
        break;
    }
    case FRAME_MSG_CLASS_RELEASED:
        if (s_clearImageList)
            HandleClose(s_clearImageList);
        s_clearImageList = nullptr;
        break;
    case FRAME_MSG_CONTENT:
        if (const FrameContentRecord* r = reinterpret_cast<const FrameContentRecord*>(param1)) {
            if ((r->layerMask & 1) && s_clearImageList)
                FrameAddContentModel(hdr->frameId, &r->frameRect, s_clearImageList, GmTargetClearImage(hdr->frameId),
                                     0, nullptr);
            // Answering 1 even when nothing was added keeps CtlBtnProc from handling the content
            // message as well.
            return 1;
        }
        break;
    case FRAME_MSG_MOUSE_OVER:
        // The image index depends on the mouse being over the button, so the content must be built
        // again when that changes.
        FrameInvalidate(hdr->frameId);
        break;
    case FRAME_MSG_CLIENT_INSETS:
        if (param2)
            *reinterpret_cast<FrameRectF*>(param2) = FrameRectF{0, 0, 0, 0};
        return 1;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (query->result) {
                *query->result = {(float)TARGET_CLEAR_SIZE, (float)TARGET_CLEAR_SIZE};
                return 1;
            }
        break;
    default:
        break;
    }
    return CtlBtnProc(hdr, param1, param2);
}

unsigned GmTargetClearImage(unsigned button) {
    // Starts at 0 so that a button that leaves the message unanswered counts as not pushed.
    int pushed = 0;
    FrameSendMessage(button, CTL_BTN_MSG_GET_PUSHED, 0, (uintptr_t)&pushed);
    return pushed ? 2 : FrameIsMouseOver(button) ? 1 : 0;
}

// Each test that fails returns 0, which stands for no colour. Otherwise the name colour keeps its
// RGB and has its alpha replaced: 0xFF33CC66 becomes 0x8033CC66.
uint32_t GmTargetTipColor(unsigned target) {
    if (!target || MissionCliGetContext()->mapKind == 0 || !ManagerFindCharAgent(target))
        return 0;
    if ((AvMapGetMissionFlags() & TARGET_MAP_FLAG_HIDE_ENEMIES) &&
        AgentViewGetAllegiance(target) != TARGET_ALLEGIANCE_ALLY)
        return 0;
    // An agent of no team (the none codes: scenery, props) gets no colour.
    if (ConstIsNoneCode(AgentGetTeamToken(target)))
        return 0;
    return (AgentViewGetNameColor(target, 0) & 0x00FFFFFFu) | ((uint32_t)GM_TARGET_TIP_ALPHA << 24);
}

int GmTargetProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        TargetCreate(hdr->frameId);
        break;
    case AV_UI_TARGETS_CHANGED:
        TargetRefresh(hdr->frameId);
        return 1;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            TargetLayout(hdr->frameId, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            // Takes the full width and a fifth of it as height, capped by the height on offer: 300
            // x 100 gives 300 x 60, while 300 x 40 stays 300 x 40.
            if (query->result) {
                *query->result = FrameSizeF{query->availWidth, std::min(0.2f * query->availWidth, query->availHeight)};
                return 1;
            }
        }
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            if (n->childId == GM_TARGET_CHILD_CLEAR && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
                AgentViewSetManualTarget(0);
                return 1;
            }
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
