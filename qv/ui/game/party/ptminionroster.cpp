// The minion roster window.
//
// The window holds a scrolling view whose page is the minion list; the list
// follows the party client's minion messages for its party and places each
// minion by its display flags: 0x4000 in list 2, else 0x100 in list 1, any
// other minion not at all.  A header heads each list, shown while its list
// has rows, and collapses it.  The list keeps one selection: selecting a
// row deselects the previous one (its row is told), and it reports layout
// changes through message 71 so the window refits.
//
// A minion's flags can change while it is listed, so a removal looks in
// both lists rather than trusting the flags it has now.
#include "qv/ui/game/party/ptminionroster.h"

#include <initializer_list>
#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/gmpartyframe.h"
#include "qv/ui/game/gmpartyutil.h"
#include "qv/ui/game/party/ptroster.h"
#include "qv/ui/game/party/ptteamagent.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uictlsmall.h"

namespace {

enum : unsigned {
    MINION_VIEW_STYLES = 0x20380,
    MINION_LIST_STYLES = 0x300,
    MINION_HEADER_STYLES = 0x2300,
    MINION_MOUSE_FLAGS = 0x11,
    // Index of the flag word in the display record, counted in 32-bit words.
    MINION_FLAG_WORD = 4,
    MINION_FLAG_LISTED = 0x100,
    MINION_FLAG_SPIRIT = 0x4000,
    MINION_FLAG_MARKED = 0x400,
    // Notification of the view to which the window reacts by asking whether the list has changed.
    MINION_NOTIFY_RELAID = 0x7FFFFFFF,
    // Style bits a row inherits from the list. The mask leaves out PT_MINION_LIST_STYLE_EMPTY
    // (0x8000) but lets PT_MINION_LIST_STYLE_MARKED (0x1000) through.
    MINION_ROW_MASK = 0x7FFF,
};

// The state of one list frame, allocated on create and deleted on destroy.
struct PtMinionList {
    unsigned frameId;
    uint32_t partyId;
    // Set by MinionMarkChanged and handed out through PtRosterAnswerQuery, which is how the window
    // learns that it has to refit.
    bool changed;
    // The single selected minion; a default PtSelection means that none is selected.
    PtSelection selection;
};

// Ties each list to its header and header text. MinionAdd picks an entry by index, 0 for minions
// and 1 for spirits, so the order must stay.
const struct {
    unsigned list, header, text;
} MINION_GROUPS[] = {
    {PT_MINION_LIST_CHILD_MINIONS, PT_MINION_LIST_CHILD_MINIONS_HEADER, PT_MINION_TEXT_MINIONS},
    {PT_MINION_LIST_CHILD_SPIRITS, PT_MINION_LIST_CHILD_SPIRITS_HEADER, PT_MINION_TEXT_SPIRITS},
};

// Has to follow each change that alters the list's height: a row added or removed, or a group
// opened or closed. The flag is set before the relayout, so it is already up when the window asks
// for it.
void MinionMarkChanged(PtMinionList* m) {
    m->changed = true;
    FrameInvalidateRect(m->frameId);
    FrameRelayout(m->frameId);
}

// An agent without a display record gets flags 0, which MinionAdd treats as not to be listed.
uint32_t MinionFlags(uint32_t agent) {
    const uint32_t* display = CharCliGetMonsterDisplay(agent);
    return display ? display[MINION_FLAG_WORD] : 0;
}

// Takes a record of {party id, pointer to the agent id}, either from the added message or built by
// MinionCreate. The steps run from cheap rejection to the actual insertion, so a minion that is
// filtered out or already listed leaves the layout untouched.
void MinionAdd(PtMinionList* m, const uintptr_t* record) {
    const uint32_t* agent = reinterpret_cast<const uint32_t*>(record[1]);
    if (!agent) {
        AssertFail("addMsg.teamAgent", __FILE__, __LINE__);
        return;
    }
    const uint32_t flags = MinionFlags(*agent);
    if (!(flags & (MINION_FLAG_LISTED | MINION_FLAG_SPIRIT)))
        return;
    // With the marked style a minion also needs flag 0x400: flags 0x100 are turned away, 0x500 are
    // listed.
    if (FrameTestStyles(m->frameId, PT_MINION_LIST_STYLE_MARKED) && !(flags & MINION_FLAG_MARKED))
        return;
    // The spirit flag wins when both are set, so 0x4100 goes into the spirit list.
    const auto& group = MINION_GROUPS[(flags & MINION_FLAG_SPIRIT) ? 1 : 0];
    const unsigned list = FrameGetChild(m->frameId, group.list);
    if (!list)
        return;
    if (CtlFrameListGetItemFrameId(list, *agent)) {
        LogMsg(LOG_SEVERITY_WARNING, "Party: minion list already lists %u", *agent);
        return;
    }
    // The agent id doubles as the item's code in the list; removal and selection find the row by
    // it. A new row also takes over the list's present enabled state, since MinionEnable reaches
    // only rows that exist when it runs.
    const unsigned style = FrameTestStyles(m->frameId, MINION_ROW_MASK);
    if (const unsigned row = CtlFrameListAddItem(list, style, *agent, PtTeamAgentRowProc, (void*)record))
        FrameEnable(row, FrameIsEnabled(m->frameId));
    FrameShow(FrameGetChild(m->frameId, group.header), 1);
    MinionMarkChanged(m);
}

// Does nothing for an agent in neither list, as happens with minions that MinionAdd had filtered
// out.
void MinionRemove(PtMinionList* m, uint32_t agent) {
    for (const auto& group : MINION_GROUPS) {
        const unsigned list = FrameGetChild(m->frameId, group.list);
        if (!list || !CtlFrameListGetItemFrameId(list, agent))
            continue;
        FrameSendMessage(list, CTL_FRAMELIST_MSG_REMOVE, agent, 0);
        // The header goes with the last row of its group. This test must come after the removal,
        // or the list would still hold the row.
        if (CtlFrameListIsEmpty(list))
            FrameShow(FrameGetChild(m->frameId, group.header), 0);
        // A selection must not outlive its row. The row itself is gone and needs no message, but
        // the parent is told that the selection is now empty.
        if (m->selection.memberType != MEMBER_TYPE_NONE && m->selection.id == agent) {
            m->selection = PtSelection{};
            FrameNotify(m->frameId, PT_ROSTER_NOTIFY_SELECTION, (uintptr_t)&m->selection, 0);
        }
        MinionMarkChanged(m);
        return;
    }
}

// Tells a row its selection; the row may be gone.
void MinionSendToRow(const PtMinionList* m, const PtSelection& s) {
    for (const auto& group : MINION_GROUPS)
        if (const unsigned list = FrameGetChild(m->frameId, group.list))
            if (const unsigned row = CtlFrameListGetItemFrameId(list, s.id)) {
                FrameSendMessage(row, PT_ROW_MSG_SELECTION, (uintptr_t)&s, 0);
                return;
            }
}

// Handles a row's report of being selected or deselected. If A is selected and B reports 1, A is
// told 0, B becomes the selection and the parent is notified. If B then reports 0, the selection
// becomes empty.
void MinionSelect(PtMinionList* m, const PtSelection& s) {
    // A deselection from a row that is not the current selection is stale and must not clear the
    // current one.
    const bool same = s.memberType == m->selection.memberType && s.id == m->selection.id;
    if (s.selected != 1 && !same)
        return;
    if (m->selection.memberType != MEMBER_TYPE_NONE && m->selection.selected == 1) {
        // Cleared before the row is told, so that a row reporting its deselection back from within
        // this call is not told a second time.
        m->selection.selected = 0;
        MinionSendToRow(m, m->selection);
    }
    m->selection = s.selected == 1 ? s : PtSelection{};
    FrameNotify(m->frameId, PT_ROSTER_NOTIFY_SELECTION, (uintptr_t)&m->selection, 0);
}

void MinionCreate(PtMinionList* m, const uint32_t* partyId) {
    m->partyId = partyId ? *partyId : 0;
    // With this style the frame stays bare: it has no lists, and since the messages are not
    // registered either, later minions do not reach it.
    if (FrameTestStyles(m->frameId, PT_MINION_LIST_STYLE_EMPTY))
        return;
    for (const auto& group : MINION_GROUPS) {
        const wchar_t* coded = TextEncodeId(group.text);
        // A group without its text gets neither header nor list, and MinionAdd then drops the
        // minions that belong to it.
        if (!coded) {
            AssertFail("codedHeaderText", __FILE__, __LINE__);
            continue;
        }
        FrameCreate(m->frameId, MINION_LIST_STYLES, group.list, CtlFrameListProc, nullptr, nullptr);
        if (const unsigned header = FrameCreate(m->frameId, MINION_HEADER_STYLES, group.header,
                                                UiCtlGroupHeaderProc, const_cast<wchar_t*>(coded), nullptr)) {
            // Headers start open but hidden; MinionAdd shows one with the first row of its group.
            FrameSendMessage(header, UI_CTL_GROUP_HEADER_MSG_SET_OPEN, 1, 0);
            FrameShow(header, 0);
        }
    }
    // The lists have to exist by now, because MinionAdd looks them up. Each minion already in the
    // party goes in through the same record shape as an added message, so filters and duplicate
    // check apply alike.
    for (unsigned n = 0, count = PartyCliGetTeamAgentCount(m->partyId); n < count; ++n) {
        const uint32_t* agent = PartyCliGetTeamAgent(m->partyId, n);
        if (!agent) {
            AssertFail("addMsg.teamAgent", __FILE__, __LINE__);
            continue;
        }
        const uintptr_t record[2] = {m->partyId, (uintptr_t)agent};
        MinionAdd(m, record);
    }
    FrameRegisterMessage(m->frameId, PT_MSG_MINION_ADDED);
    FrameRegisterMessage(m->frameId, PT_MSG_MINION_REMOVED);
}

// Top to bottom, each header directly above its list. MinionStack and MinionMeasure share this
// array, so the measured height matches the layout.
const unsigned MINION_STACK[] = {PT_MINION_LIST_CHILD_MINIONS_HEADER, PT_MINION_LIST_CHILD_MINIONS,
                                 PT_MINION_LIST_CHILD_SPIRITS_HEADER, PT_MINION_LIST_CHILD_SPIRITS};

void MinionStack(const PtMinionList* m, float width, float height) {
    FrameRectF rect = {0, 0, width, height};
    PtRosterStack(m->frameId, MINION_STACK, sizeof MINION_STACK / sizeof MINION_STACK[0], &rect);
}

void MinionMeasure(const PtMinionList* m, const FrameSizeQuery* q) {
    if (!q || !q->result)
        return;
    const float height =
        UiCtlGroupStackHeight(m->frameId, MINION_STACK, sizeof MINION_STACK / sizeof MINION_STACK[0], q->availWidth);
    *q->result = FrameSizeF{q->availWidth, height};
}

// Switches the frame, both lists and each row, since rows are enabled one by one.
void MinionEnable(const PtMinionList* m, bool enabled) {
    FrameSetMouseFlags(m->frameId, enabled ? (unsigned)MINION_MOUSE_FLAGS : 0u, enabled ? 0 : ~0u);
    for (const auto& group : MINION_GROUPS) {
        const unsigned list = FrameGetChild(m->frameId, group.list);
        if (!list)
            continue;
        FrameSetMouseFlags(list, enabled ? (unsigned)MINION_MOUSE_FLAGS : 0u, enabled ? 0 : ~0u);
        // Walks the rows by code. item is reset before each step, so a call that finds no further
        // row ends the loop, and the code is copied to at because the same call writes code.
        unsigned item = 0, code = 0;
        CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_FIRST, 0, &item, &code);
        while (item) {
            FrameEnable(item, enabled);
            const unsigned at = code;
            item = 0;
            CtlFrameListGetRelativeItem(list, CTL_FRAMELIST_REL_AFTER, at, &item, &code);
        }
    }
}

// Folding a group only shows or hides its list; the rows and the selection stay.
bool MinionOnNotify(PtMinionList* m, const FrameNotifyRecord* n) {
    if (!n)
        return false;
    for (const auto& group : MINION_GROUPS) {
        if (n->childId == group.header && n->notifyId == UI_CTL_GROUP_HEADER_NOTIFY_OPEN) {
            FrameShow(FrameGetChild(m->frameId, group.list), n->param1 ? 1 : 0);
            MinionMarkChanged(m);
            return true;
        }
        if (n->childId == group.list && n->notifyId == CTL_FRAMELIST_NOTIFY_ITEM) {
            // A row's notification arrives wrapped: the list's param1 points to the row's own
            // record, whose param1 in turn points to the selection. Other row notifications are
            // consumed without effect.
            const FrameNotifyRecord* row = reinterpret_cast<const FrameNotifyRecord*>(n->param1);
            if (row && row->notifyId == PT_ROW_NOTIFY_SELECT && row->param1)
                MinionSelect(m, *reinterpret_cast<const PtSelection*>(row->param1));
            return true;
        }
    }
    return false;
}

}  // namespace

int PtMinionListProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    PtMinionList* m = hdr->param ? static_cast<PtMinionList*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (!hdr->param || *hdr->param) {
            AssertFail("!*hdr.param", __FILE__, __LINE__);
            return 0;
        }
        m = new (std::nothrow) PtMinionList{hdr->frameId, 0, false, {}};
        if (!m)
            return 0;
        *hdr->param = m;
        MinionCreate(m, param1 ? *reinterpret_cast<const uint32_t* const*>(param1) : nullptr);
        return 0;
    case FRAME_MSG_DESTROY:
        delete m;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case PT_MSG_MINION_ADDED:
    case PT_MSG_MINION_REMOVED:
        if (const uintptr_t* record = reinterpret_cast<const uintptr_t*>(param1)) {
            const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
            // Both messages begin with the party id, and those of other parties are ignored. After
            // it an addition carries a pointer to the agent id, a removal the agent id itself.
            if (m && words[0] == m->partyId) {
                if (hdr->msgId == PT_MSG_MINION_ADDED)
                    MinionAdd(m, record);
                else
                    MinionRemove(m, words[1]);
            }
        }
        return 0;
    case FRAME_MSG_ENABLED:
        if (m)
            MinionEnable(m, param1 != 0);
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (m && MinionOnNotify(m, reinterpret_cast<const FrameNotifyRecord*>(param1)))
            return 0;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (m)
                MinionStack(m, c->clientWidth, c->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (m) {
            MinionMeasure(m, reinterpret_cast<const FrameSizeQuery*>(param1));
            return 0;
        }
        break;
    default:
        // Queries for the selection and the changed flag are answered by the shared roster helper;
        // a message it does not know goes on to FrameDefProc.
        if (PtRosterAnswerQuery(hdr->msgId, param2, m ? &m->selection : nullptr, m ? &m->changed : nullptr))
            return 0;
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int GmPartyMinionsProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // The null create parameter makes MinionCreate store party id 0.
        CtlViewCreate content = {0, PtMinionListProc, nullptr};
        FrameCreate(hdr->frameId, MINION_VIEW_STYLES, PT_MINIONS_CHILD_VIEW, UiCtlViewProc, &content, L"Minions");
        PtRegisterPartyMessages(hdr->frameId);
        PtFrameFit(hdr->frameId);
        break;
    }
    case FRAME_MSG_CLOSE_QUERY:
        // The window does not close itself; it passes the request to its parent and stops the
        // default handling.
        FrameNotify(hdr->frameId, PT_FRAME_NOTIFY_CLOSE, param2, 0);
        return 0;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (n->childId == PT_MINIONS_CHILD_VIEW && n->notifyId == MINION_NOTIFY_RELAID) {
                // The view may be laid out anew for other reasons, so the window asks first and
                // refits only when the list's contents changed. The answer starts at 0 in case
                // nobody replies.
                int changed = 0;
                FrameSendMessage(n->frameId, PT_ROSTER_MSG_CHANGED, 0, (uintptr_t)&changed);
                if (changed)
                    PtFrameFit(hdr->frameId);
                return 0;
            }
        break;
    case FRAME_MSG_SIZE_QUERY: {
        const unsigned view = FrameGetChild(hdr->frameId, PT_MINIONS_CHILD_VIEW);
        const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1);
        if (!view) {
            AssertFail("childFrame", __FILE__, __LINE__);
            break;
        }
        if (q && q->result) {
            // The window is as large as its view wants to be within the space offered.
            const FrameSizeF limits = {q->availWidth, q->availHeight};
            *q->result = FrameCalcDims(view, &limits);
            return 0;
        }
        break;
    }
    default:
        if (PtIsPartyMessage(hdr->msgId)) {
            PtFrameFit(hdr->frameId);
            return 0;
        }
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
