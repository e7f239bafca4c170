// Condition dots: image-list children that show and hide with the agent's
// view flags (0x10000009) and its combo state (0x1000000A).  A combo state
// with no image (4 or more: the server's word) hides the combo image and
// logs, so no value from the wire reaches an assertion.
#include "qv/ui/game/gmagentstatusdot.h"

#include <algorithm>
#include <new>

#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlimglist.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framerect.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avchardata.h"
#include "qv/agentview/avcharview.h"
#include "qv/agentview/avmanager.h"


namespace {

// One per dot frame: allocated on the create message, kept in the frame's parameter slot and
// deleted on destroy. An agent of 0 means none is set, and status and combo messages then change
// nothing.
struct DotState {
    unsigned frameId;
    unsigned agent;
};

// Both lists are shared by the frames of this class. They are made when the class is registered
// and closed when it is released, so children created in between can use the handles.
HFrameImageList s_dotImageList;
HFrameImageList s_comboImageList;

HFrameImageList DotImageList(unsigned file, unsigned format, Coord2u art, unsigned count) {
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(file, path);
    return FrameImageListCreate(format, 7, 18, Coord2u{GM_AGENT_DOT_SIDE, GM_AGENT_DOT_SIDE}, art, path, count);
}

// Clearing the handle makes a second close do nothing.
void DotClose(HFrameImageList* list) {
    if (*list)
        HandleClose(*list);
    *list = nullptr;
}

// Child 0 is the combo image, so dot n is child n + 1. A status of 0x802 shows dots 1 and 2, which
// are children 2 and 3, and hides the other two.
void DotShowStatus(DotState* s, uint32_t status) {
    for (unsigned dot = 0; dot < GM_AGENT_DOTS; ++dot)
        FrameShow(FrameGetChild(s->frameId, dot + 1), (status & GmAgentStatusDotFlag(dot)) ? 1 : 0);
    // The width reported to the size query depends on how many children are shown, so the parent
    // has to lay out again after a change.
    FrameRelayout(FrameGetParentId(s->frameId));
}

void DotShowCombo(DotState* s, unsigned comboState) {
    const unsigned combo = FrameGetChild(s->frameId, GM_AGENT_DOT_CHILD_COMBO);
    const int image = GmAgentStatusComboImage(comboState);
    // Without an image the list keeps its last one and the child is only hidden; -1 is never
    // passed on as an index.
    if (image >= 0)
        CtlImageListSetImage(combo, s_comboImageList, image);
    FrameShow(combo, image >= 0 ? 1 : 0);
    FrameRelayout(FrameGetParentId(s->frameId));
}

// Reads the current state from the view, since the messages only report later changes. With agent
// 0 or no view, both values are 0 and all five children are hidden.
void DotSetAgent(DotState* s, unsigned agent) {
    s->agent = agent;
    IAgentView* view = agent ? ManagerFindCharAgent(agent) : nullptr;
    DotShowStatus(s, view ? CharViewGetStatus(view) : 0);
    DotShowCombo(s, view ? CharViewGetStateByte(view) : 0);
}

// Shown dots from the right edge leftward in child order, squares of
// min(height, 16) centred vertically; returns the width they take.
float DotLayout(DotState* s, float width, float height, bool place) {
    // With width 100, height 20 and two children shown, side is 16: the first lands at x 84, the
    // second at x 68, both at y 2, and 32 is returned. Hidden children leave no gap.
    const float side = std::min(height, (float)GM_AGENT_DOT_SIDE);
    float used = 0;
    for (unsigned child = 0; child <= GM_AGENT_DOTS; ++child) {
        const unsigned id = FrameGetChild(s->frameId, child);
        if (!id || !FrameIsShown(id))
            continue;
        used += side;
        // The size query passes false to measure without moving anything.
        if (place) {
            const FramePointF at = {width - used, (height - side) / 2};
            const FrameSizeF size = {side, side};
            FrameSetPlacement(id, &at, &size);
        }
    }
    return used;
}

}  // namespace

uint32_t GmAgentStatusDotFlag(unsigned dot) {
    // The order ties each flag to its picture, because dot n draws image n. The four flags
    // together equal GM_AGENT_DOT_STATUS_MASK; a flag outside that mask would not trigger an
    // update when it changes.
    static const uint32_t flags[GM_AGENT_DOTS] = {0x80, 0x2, 0x800, 0x8000};
    return dot < GM_AGENT_DOTS ? flags[dot] : 0;
}

int GmAgentStatusComboImage(unsigned comboState) {
    if (comboState == 0)
        return -1;
    if (comboState >= GM_AGENT_DOT_COMBO_STATES) {
        LogMsg(LOG_SEVERITY_WARNING, "GmAgentStatusDot: combo state %u has no image", comboState);
        return -1;
    }
    // States 1 to 3 map to images 0 to 2.
    return (int)comboState - 1;
}

int GmAgentStatusDotProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    DotState* s = hdr->param ? static_cast<DotState*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTERED:
        s_dotImageList = DotImageList(GM_AGENT_DOT_ART, 2, Coord2u{32, 32}, GM_AGENT_DOTS);
        s_comboImageList = DotImageList(GM_AGENT_DOT_COMBO_ART, 15, Coord2u{32, 32}, 3);
        break;
    case FRAME_MSG_CLASS_RELEASED:
        DotClose(&s_dotImageList);
        DotClose(&s_comboImageList);
        break;
    case FRAME_MSG_CREATE: {
        if (!hdr->param)
            break;
        s = new (std::nothrow) DotState();
        // Without a state object the slot stays null, and the handlers below test s before using
        // it.
        if (!s)
            break;
        *hdr->param = s;
        s->frameId = hdr->frameId;
        FrameRegisterMessage(hdr->frameId, AV_UI_CHAR_STATUS);
        FrameRegisterMessage(hdr->frameId, AV_UI_CHAR_COMBO);
        for (unsigned child = 0; child <= GM_AGENT_DOTS; ++child) {
            CtlImageListImage image = {child == GM_AGENT_DOT_CHILD_COMBO ? s_comboImageList : s_dotImageList,
                                             child == GM_AGENT_DOT_CHILD_COMBO ? 0 : (intptr_t)child - 1};
            const unsigned id = FrameCreate(hdr->frameId, 0, child, CtlImageListProc, &image,
                                            child == GM_AGENT_DOT_CHILD_COMBO ? L"Combo" : L"Dot");
            // Children stay hidden until an agent is set or a message shows them.
            FrameShow(id, 0);
        }
        break;
    }
    case FRAME_MSG_DESTROY:
        delete s;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (s && r->clientWidth > 0 && r->clientHeight > 0)
                DotLayout(s, r->clientWidth, r->clientHeight, true);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (s && query->result) {
                *query->result = {DotLayout(s, query->availWidth, query->availHeight, false), query->availHeight};
                return 1;
            }
        break;
    case GM_AGENT_DOT_MSG_SET_AGENT:
        if (s)
            DotSetAgent(s, (unsigned)param1);
        return 1;
    case AV_UI_CHAR_STATUS:
        // A change that touches none of the dots' flags is skipped, which avoids a needless
        // relayout of the parent.
        if (const AvCharStatusMessage* m = reinterpret_cast<const AvCharStatusMessage*>(param1))
            if (s && s->agent && m->agentId == s->agent && (m->changed & GM_AGENT_DOT_STATUS_MASK))
                DotShowStatus(s, m->status);
        return 1;
    case AV_UI_CHAR_COMBO:
        // Here param1 is an agent id and param2 its combo state. Unlike the status message, one
        // naming another agent is not ignored: it counts as state 0 and hides the combo image.
        if (s && s->agent)
            DotShowCombo(s, param1 == s->agent ? (unsigned)param2 : 0);
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
