// The observe panel (gmpartyobserve.h).  Showing a party rebuilds the
// roster view for it and tells the party window (notification 6), which
// tints and titles itself after the party; the panel also keeps the party
// id as its user data for the window's first look.
#include "qv/ui/game/gmpartyobserve.h"

#include <algorithm>

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framerect.h"
#include "qv/ui/game/party/ptobservebutton.h"
#include "qv/ui/game/party/ptroster.h"
#include "qv/ui/uictlskin.h"

namespace {

// Shows one observed party at a time and keeps its roster view in step with the switch above it.
// The party comes from the switch on creation, from a choice the user makes there, or from a
// select message, and all three end in ShowParty. That function replaces the view, records the id
// and notifies the parent. Layout and size queries share Measure, so the height the panel asks for
// is the height it later divides up.
enum : unsigned {
    OBSERVE_SWITCH_STYLES = 0x300,
    OBSERVE_VIEW_STYLES = 0x20300,
    OBSERVE_ROSTER_STYLES = 0x300,
};
const float OBSERVE_GAP = 8.0f;

// A missing frame measures 0, so callers can pass the result of FrameGetChild straight in.
float Measure(unsigned frame, float w) {
    if (!frame)
        return 0.0f;
    const FrameSizeF limits = {w, 0};
    return FrameCalcDims(frame, &limits).h;
}

void ShowParty(unsigned id, uint32_t party) {
    if (!party) {
        AssertFail("partyId", __FILE__, __LINE__);
        return;
    }
    // The new view takes the same child code, so the old one has to go first.
    if (const unsigned old = FrameGetChild(id, PT_OBSERVE_CHILD_VIEW))
        FrameDestroy(old);
    uint32_t partyId = party;
    // The roster gets the address of a local, good only until ShowParty returns, so the page must
    // read the id while it is being created.
    CtlViewCreate content = {OBSERVE_ROSTER_STYLES, PtRosterProc, &partyId};
    FrameCreate(id, OBSERVE_VIEW_STYLES, PT_OBSERVE_CHILD_VIEW, UiCtlViewProc, &content, L"Roster");
    // Stored before the notification below, so a parent that looks at the user data while handling
    // it finds the new party.
    FrameSetUserData(id, party);
    FrameRelayout(id);
    FrameNotify(id, PT_OBSERVE_NOTIFY_SHOWN, party, 0);
}

}  // namespace

int PtObserveProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    const unsigned id = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        const unsigned sw = FrameCreate(id, OBSERVE_SWITCH_STYLES, PT_OBSERVE_CHILD_SWITCH, PtObserveSwitchProc, nullptr,
                                        L"Switch");
        uint32_t party = 0;
        if (sw)
            FrameSendMessage(sw, PT_OBSERVE_SWITCH_MSG_CURRENT, 0, (uintptr_t)&party);
        // A game map without teams yet has no party to show.
        if (party)
            ShowParty(id, party);
        break;
    }
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!n)
            break;
        if (n->childId == PT_OBSERVE_CHILD_SWITCH) {
            if (n->notifyId == PT_OBSERVE_SWITCH_NOTIFY_CHOSEN)
                ShowParty(id, (uint32_t)n->param1);
            else if (n->notifyId == PT_OBSERVE_SWITCH_NOTIFY_LIST)
                FrameNotify(id, PT_OBSERVE_NOTIFY_LIST, n->param1, 0);
        } else if (n->childId == PT_OBSERVE_CHILD_VIEW && n->notifyId == CTL_VIEW_NOTIFY_CHANGED) {
            // The view's answer to message 71 decides: only a non-zero reply is passed up as a
            // spawn notification.
            if (FrameSendMessage(FrameGetChild(id, PT_OBSERVE_CHILD_VIEW), 71, 0, 0))
                FrameNotify(id, PT_OBSERVE_NOTIFY_SPAWN, 0, 0);
        }
        break;
    }
    case PT_OBSERVE_MSG_HEIGHT:
        // Without a view the reply is height 0, not an untouched variable.
        if (float* out = reinterpret_cast<float*>(param2)) {
            const unsigned view = FrameGetChild(id, PT_OBSERVE_CHILD_VIEW);
            const FrameRectF r = view ? FrameGetRect(view) : FrameRectF{0, 0, 0, 0};
            *out = r.y1 - r.y0;
        }
        return 0;
    case PT_OBSERVE_MSG_SELECT: {
        const unsigned sw = FrameGetChild(id, PT_OBSERVE_CHILD_SWITCH);
        FrameSendMessage(sw, PT_OBSERVE_SWITCH_MSG_SELECT, param1, 0);
        uint32_t party = 0;
        // The party is read back from the switch instead of taken from param1, so the roster
        // follows what the switch really holds; 0 leaves the present view alone.
        FrameSendMessage(sw, PT_OBSERVE_SWITCH_MSG_CURRENT, 0, (uintptr_t)&party);
        if (party)
            ShowParty(id, party);
        return 0;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (r->clientWidth > 0 && r->clientHeight > 0) {
                const unsigned sw = FrameGetChild(id, PT_OBSERVE_CHILD_SWITCH);
                const float sh = Measure(sw, r->clientWidth);
                if (sw) {
                    // Positions count from the bottom edge. With a client height of 300 and a
                    // switch 40 high, the switch sits at 260 and the view fills 0 to 252, leaving
                    // the gap of 8 between them.
                    const FramePointF at = {0, r->clientHeight - sh};
                    const FrameSizeF size = {r->clientWidth, sh};
                    FrameSetPlacementEx(sw, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
                }
                if (const unsigned view = FrameGetChild(id, PT_OBSERVE_CHILD_VIEW)) {
                    const FramePointF at = {0, 0};
                    // Clamped at 0, since a client lower than the switch plus the gap would give a
                    // negative height.
                    const FrameSizeF size = {r->clientWidth, std::max(0.0f, r->clientHeight - sh - OBSERVE_GAP)};
                    FrameSetPlacementEx(view, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
                }
            }
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                // Width is taken as offered and the heights are added up: switch 40, gap 8 and
                // view 200 give 248. The gap counts even while there is no view.
                const float w = q->availWidth;
                *q->result = FrameSizeF{w, Measure(FrameGetChild(id, PT_OBSERVE_CHILD_SWITCH), w) + OBSERVE_GAP +
                                               Measure(FrameGetChild(id, PT_OBSERVE_CHILD_VIEW), w)};
                return 1;
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
