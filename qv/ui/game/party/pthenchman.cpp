// The henchman row: the henchman's status bar filling the row; selecting
// the bar selects the henchman in the roster.
#include "qv/ui/game/party/pthenchman.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/gmagentstatus.h"
#include "qv/ui/game/gmpartyutil.h"
#include "qv/ui/game/party/ptplayer.h"
#include "qv/ui/game/party/ptroster.h"

namespace {

enum : unsigned { HENCHMAN_STYLES = 0x300, HENCHMAN_MOUSE_FLAGS = 0x11 };

// One is allocated for each row at creation and kept in the frame's param slot until destruction.
// The address of agentId is handed to the status bar, so the field is more than a private copy for
// comparisons.
struct PtHenchmanRow {
    unsigned frameId;
    uint32_t agentId;
};

}  // namespace

// Cases that return 0 end the message here, while those that break also pass it on to
// FrameDefProc.
int PtHenchmanRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    PtHenchmanRow* h = hdr->param ? static_cast<PtHenchmanRow*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (!hdr->param || *hdr->param) {
            AssertFail("!*hdr.param", __FILE__, __LINE__);
            return 0;
        }
        // param1 points to a slot that holds the record's address, hence the double indirection;
        // the henchman pointer is the record's second entry.
        const uintptr_t* record = param1 ? *reinterpret_cast<const uintptr_t* const*>(param1) : nullptr;
        if (!record) {
            AssertFail("msg.createParam", __FILE__, __LINE__);
            return 0;
        }
        const PartyHenchman* henchman = reinterpret_cast<const PartyHenchman*>(record[1]);
        if (!henchman) {
            AssertFail("uiMsg.henchman", __FILE__, __LINE__);
            return 0;
        }
        h = new (std::nothrow) PtHenchmanRow{hdr->frameId, henchman->agentId};
        // If allocation fails, the slot stays null and no bar is created, so later cases must test
        // h or the child before using them.
        if (!h)
            return 0;
        *hdr->param = h;
        // The bar gets child id 0, the id used by the lookups and the notification check below.
        const unsigned status = FrameCreate(h->frameId, PtGetRowStatusStyles(h->frameId) | HENCHMAN_STYLES, 0,
                                            PtAgentStatusProc, (void*)&h->agentId, L"Status");
        FrameEnable(status, FrameIsEnabled(h->frameId));
        return 0;
    }
    case FRAME_MSG_DESTROY:
        delete h;
        // Clearing the slot makes h null for any later message, instead of a dangling pointer.
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case PT_ROW_MSG_SELECTION:
        // Type and id must both match: a row for agent 12 ignores a henchman selection with id 15.
        // Deselection takes the same path, with selected as zero.
        if (const PtSelection* s = reinterpret_cast<const PtSelection*>(param1))
            if (h && s->memberType == MEMBER_TYPE_HENCHMAN && s->id == h->agentId)
                FrameSendMessage(FrameGetChild(h->frameId, 0), AGENT_STATUS_MSG_SELECTED, s->selected, 0);
        return 0;
    case FRAME_MSG_ENABLED:
        if (h) {
            FrameSetMouseFlags(h->frameId, param1 ? (unsigned)HENCHMAN_MOUSE_FLAGS : 0u, param1 ? 0 : ~0u);
            FrameEnable(FrameGetChild(h->frameId, 0), param1 != 0);
        }
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (h && n->childId == 0 && n->notifyId == AGENT_STATUS_NOTIFY_SELECTED) {
                // The selection lives on the stack, so a receiver must not keep its address after
                // FrameNotify returns.
                const PtSelection s = {MEMBER_TYPE_HENCHMAN, (uint32_t)n->param1, h->agentId};
                FrameNotify(h->frameId, PT_ROW_NOTIFY_SELECT, (uintptr_t)&s, 0);
                return 0;
            }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (const unsigned status = FrameGetChild(hdr->frameId, 0)) {
                FrameRectF rect = {0, 0, c->clientWidth, c->clientHeight};
                FrameSetMargins(status, FRAME_MARGINS_FILL_WIDTH | FRAME_MARGINS_FILL_HEIGHT, &rect, nullptr);
            }
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (q->result) {
                const unsigned status = FrameGetChild(hdr->frameId, 0);
                const FrameSizeF limits = {q->availWidth, 0};
                *q->result = FrameSizeF{q->availWidth, status ? FrameCalcDims(status, &limits).h : 0};
                return 0;
            }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
