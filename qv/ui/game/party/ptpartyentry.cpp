// The invitation row.
//
// The row names the other party by its first member (the leader) with the
// name and profession label, and shows the party's size with a tool tip of
// its members once it holds two or more (form "PartyEntry"; a party of one
// has form "PartyEntry-NoCount", no count and no tip).  It follows the
// party's membership messages, so the count, the tip and the leader's name
// keep up.  A left press selects the invitation (even when it is already
// selected) after telling the person notifications which player was
// clicked; targeting any member of the party selects it too.
#include "qv/ui/game/party/ptpartyentry.h"

#include <new>
#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "qv/agentview/avapi.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/controls/gmctlselection.h"
#include "qv/ui/game/gmagentdoll.h"
#include "qv/ui/game/gmpartyutil.h"
#include "qv/ui/game/party/ptroster.h"
#include "qv/ui/uitip.h"

namespace {

enum : unsigned {
    ENTRY_NAME_STYLES = 0x8000,
    ENTRY_COUNT_STYLES = 0x88000,
    ENTRY_TEXT_EMPTY = 1,
    ENTRY_TEXT_BREAK = 2,
    ENTRY_TEXT_NO_NAME = 704,
    ENTRY_TEXT_LINE = 1222,
    ENTRY_TEXT_HERO_LINE = 50540,
    ENTRY_PERSON_SHIFT = 3,
    ENTRY_PERSON_PLAIN = 6,
    ENTRY_MSG_EXTRA_COUNT = 0x10000130,
};

const wchar_t ENTRY_FORM[] = L"PartyEntry";
const wchar_t ENTRY_FORM_NO_COUNT[] = L"PartyEntry-NoCount";

// Only the ids are kept. Size, leader and members are fetched from the party client on each
// update, so no member pointer is held between messages.
struct PtInviteRow {
    unsigned frameId;
    uint32_t partyId;
};

// Type and party id together name a row. The same value goes out in EntrySelect and is matched in
// PT_ROW_MSG_SELECTION, so both must come from here.
uint32_t EntryRowType(const PtInviteRow* r) {
    return FrameTestStyles(r->frameId, PT_INVITE_ROW_INCOMING) ? MEMBER_TYPE_INVITE_IN : MEMBER_TYPE_INVITE_OUT;
}

void EntrySelect(const PtInviteRow* r) {
    // The record lives on the stack and is valid only during the notification. The row does not
    // recolour itself here; it waits for PT_ROW_MSG_SELECTION.
    const PtSelection s = {EntryRowType(r), 1, r->partyId};
    FrameNotify(r->frameId, PT_ROW_NOTIFY_SELECT, (uintptr_t)&s, 0);
}

// The membership messages of the tip and the row (0x10000130 only for the
// row's count).
const unsigned ENTRY_TIP_MESSAGES[] = {0x10000119, 0x1000011A, 0x1000011B, 0x1000011C,
                                        0x1000011D, 0x10000121, 0x10000126};

// ---- tool tip ----

struct EntryTipParam {
    // Must stay the first member: EntryTipFactory gets a pointer to the base and casts it back to
    // reach partyId.
    UiTipCreateParam base;
    uint32_t partyId;
};

// Holds the party id and builds the text anew on each Text call, so there is no stored copy to
// update when membership changes. EntryTipFactory allocates it with new, and its own Delete frees
// it.
class PtInviteTip final : public IUiTipContent {
public:
    explicit PtInviteTip(uint32_t partyId) : m_partyId(partyId) {}
    void Delete(unsigned) override { delete this; }
    const wchar_t* Text() override { return PtInviteTipText(m_partyId); }
    bool Message(const FrameMsgHdr* hdr, uintptr_t param, int*) override {
        const uint32_t* words = reinterpret_cast<const uint32_t*>(param);
        // Accepts a message only when its first word is this party's id. The message id is tested
        // before words is read, since other messages need not carry such a pointer in param.
        return PtIsPartyMessage(hdr->msgId) && hdr->msgId != ENTRY_MSG_EXTRA_COUNT && words &&
               words[0] == m_partyId;
    }
    void WatchedMessages(TArray<unsigned>* messages) override {
        for (unsigned id : ENTRY_TIP_MESSAGES)
            messages->Add(id);
    }

private:
    uint32_t m_partyId;
};

IUiTipContent* EntryTipFactory(const UiTipCreateParam* param) {
    return new (std::nothrow) PtInviteTip(reinterpret_cast<const EntryTipParam*>(param)->partyId);
}

const wchar_t* EntryNameOr704(const wchar_t* name) {
    return name && *name ? name : TextEncodeId(ENTRY_TEXT_NO_NAME);
}

// ---- row ----

void EntryCountUpdate(const PtInviteRow* r) {
    const unsigned n = PtGetPartySize(r->partyId);
    const unsigned count = FrameGetChild(r->frameId, PT_INVITE_CHILD_COUNT);
    // A party that shrinks from two to one comes through here too, so the tip and count set up
    // earlier are taken away again.
    if (n < 2) {
        FrameClearTip(r->frameId);
        FrameShow(count, 0);
        FrameApplyForm(r->frameId, ENTRY_FORM_NO_COUNT);
        return;
    }
    // An existing tip is left in place: its text is built from the party id, which does not change
    // during a row's life.
    if (!FrameHasTip(r->frameId)) {
        const EntryTipParam param = {{EntryTipFactory}, r->partyId};
        FrameSetTip(r->frameId, 0, UiTipFactoryProc, &param, sizeof(param));
    }
    FrameShow(count, 1);
    FrameSendMessage(count, CTLTEXT_MSG_SET_CODED_TEXT,
                     (uintptr_t)TextEncodeIdArgs(PT_INVITE_TEXT_COUNT, TEXT_PARAM_NUM1, n, 0), 0);
    FrameApplyForm(r->frameId, ENTRY_FORM);
}

void EntryNameLeader(const PtInviteRow* r) {
    // Member 0 is the leader. When the party has no such member, the name child keeps what it last
    // showed.
    if (const PartyMember* leader = PartyCliGetPartyMember(r->partyId, 0))
        FrameSendMessage(FrameGetChild(r->frameId, PT_INVITE_CHILD_NAME), GM_AGENT_NAME_MSG_PLAYER, leader->playerId,
                         0);
}

void EntryTargetCheck(const PtInviteRow* r, unsigned agent) {
    if (!agent)
        return;
    // Agents without a player id are ignored, so the row is selected through the party's players,
    // not through its heroes or henchmen.
    const uint32_t player = AgentViewGetPlayerId(agent);
    if (player && PartyCliFindPartyMember(r->partyId, player, nullptr))
        EntrySelect(r);
}

void EntrySetColor(const PtInviteRow* r, bool selected) {
    const uint32_t color = selected ? PT_INVITE_COLOR_SELECTED : PT_INVITE_COLOR_PLAIN;
    FrameSendMessage(FrameGetChild(r->frameId, PT_INVITE_CHILD_SELECTION), GM_CTL_SELECTION_MSG_SELECTED,
                     selected ? 1 : 0, 0);
    FrameSendMessage(FrameGetChild(r->frameId, PT_INVITE_CHILD_NAME), GM_AGENT_NAME_MSG_COLOR, color, 0);
    // The count gets the colour even while hidden for a party of one, so it is right when a second
    // member joins.
    FrameSendMessage(FrameGetChild(r->frameId, PT_INVITE_CHILD_COUNT), CTLTEXT_MSG_SET_COLOR, color, 0);
}

// The children come first, since the colour, count and name steps find them by child id. The
// target check covers a member targeted before the row existed; the registration after it covers
// later targets.
void EntryCreate(PtInviteRow* r) {
    if (const unsigned selection = FrameCreate(r->frameId, 0, PT_INVITE_CHILD_SELECTION, GmCtlSelectionProc,
                                               nullptr, L"Selection"))
        FrameSetLayer(selection, -1);
    FrameCreate(r->frameId, ENTRY_NAME_STYLES, PT_INVITE_CHILD_NAME, GmAgentNameProc, nullptr, L"NameProf");
    FrameCreate(r->frameId, ENTRY_COUNT_STYLES, PT_INVITE_CHILD_COUNT, CtlTextProc, nullptr, L"TxtCount");
    EntrySetColor(r, false);
    EntryCountUpdate(r);
    EntryNameLeader(r);
    EntryTargetCheck(r, AgentViewGetTarget());
    FrameRegisterMessage(r->frameId, PT_INVITE_MSG_TARGET);
    PtRegisterPartyMessages(r->frameId);
}

// Where the tip opens: away from the screen's nearer edge.
void EntryPlaceTip(const PtInviteRow* r) {
    const FrameSizeF size = FrameGetSize(r->frameId);
    const FramePointF centre = {size.w / 2, size.h / 2};
    FramePointF root = {};
    FrameMapPoint(&root, r->frameId, &centre, 0);
    // The row's centre, in root coordinates, is compared with the root's middle: with a root 1000
    // wide, 700 takes the first branch, while 300 or exactly 500 takes the second.
    if (root.x > FrameGetRootSize().w / 2)
        FrameSetTipPlacement(r->frameId, 10, 12, 0, 0);
    else
        FrameSetTipPlacement(r->frameId, 12, 10, 0, 0);
}

}  // namespace

// Lists each player followed by the heroes that player owns, then the henchmen, as one coded text
// grown by appending. An empty party gives the bare starting text.
const wchar_t* PtInviteTipText(uint32_t partyId) {
    const wchar_t* text = TextEncodeId(ENTRY_TEXT_EMPTY);
    const unsigned players = PartyCliGetPartyMemberCount(partyId);
    const unsigned heroes = PartyCliGetPartyList3Count(partyId);
    const unsigned henchmen = PartyCliGetPartyList2Count(partyId);
    const unsigned total = players + heroes + henchmen;
    unsigned lines = 0;
    auto separate = [&]() {
        if (++lines < total)
            text = TextAppendId(text, ENTRY_TEXT_BREAK);
    };
    for (unsigned n = 0; n < players; ++n) {
        const PartyMember* player = PartyCliGetPartyMember(partyId, n);
        if (!player) {
            AssertFail("player", __FILE__, __LINE__);
            continue;
        }
        const std::wstring profession = GmAgentFormatProfession(CharCliGetPlayerAgentId(player->playerId), true);
        text = TextAppendIdArgs(text, ENTRY_TEXT_LINE, TEXT_PARAM_CODED1, profession.c_str(), TEXT_PARAM_CODED1 + 1,
                                EntryNameOr704(CharCliGetPlayerName(player->playerId)), 0);
        separate();
        // The hero list covers the whole party, so it is scanned once per player and filtered by
        // owner.
        for (unsigned h = 0; h < heroes; ++h) {
            const PartyHero* hero = PartyCliGetPartyList3Entry(partyId, h);
            if (!hero || hero->ownerPlayerId != player->playerId)
                continue;
            const std::wstring heroProfession = GmAgentFormatProfession(hero->agentId, true);
            text = TextAppendIdArgs(text, ENTRY_TEXT_HERO_LINE, TEXT_PARAM_CODED1, heroProfession.c_str(),
                                    TEXT_PARAM_CODED1 + 1, EntryNameOr704(CharCliGetAgentName(hero->agentId)), 0);
            separate();
        }
    }
    for (unsigned n = 0; n < henchmen; ++n) {
        const PartyHenchman* henchman = PartyCliGetPartyList2Entry(partyId, n);
        if (!henchman) {
            AssertFail("henchman", __FILE__, __LINE__);
            continue;
        }
        const std::wstring profession = GmAgentFormatProfession(henchman->agentId, true);
        // A henchman's own name goes in as a plain string parameter (STR1), while the fallback
        // text is already coded and needs the CODED1 kind.
        text = henchman->name[0]
                   ? TextAppendIdArgs(text, ENTRY_TEXT_LINE, TEXT_PARAM_CODED1, profession.c_str(),
                                      TEXT_PARAM_STR1 + 1, henchman->name, 0)
                   : TextAppendIdArgs(text, ENTRY_TEXT_LINE, TEXT_PARAM_CODED1, profession.c_str(),
                                      TEXT_PARAM_CODED1 + 1, TextEncodeId(ENTRY_TEXT_NO_NAME), 0);
        separate();
    }
    return text;
}

int PtInviteRowProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    PtInviteRow* r = hdr->param ? static_cast<PtInviteRow*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (!hdr->param || *hdr->param) {
            AssertFail("!*hdr.param", __FILE__, __LINE__);
            return 0;
        }
        // param1 points at the create parameter, which itself points at the party id, hence two
        // dereferences. The id is then copied into the row.
        const uint32_t* party = param1 ? *reinterpret_cast<const uint32_t* const*>(param1) : nullptr;
        if (!party) {
            AssertFail("msg.createParam", __FILE__, __LINE__);
            return 0;
        }
        r = new (std::nothrow) PtInviteRow{hdr->frameId, *party};
        if (!r)
            return 0;
        *hdr->param = r;
        // The row is stored in *hdr->param first, because EntryCreate can notify a selection, and
        // a selection message sent back meanwhile needs the row to take its colour.
        EntryCreate(r);
        return 0;
    }
    case FRAME_MSG_DESTROY:
        delete r;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case PT_ROW_MSG_SELECTION:
        // A message for another row is ignored, not taken as a deselect, so the old row needs its
        // own message with selected 0.
        if (const PtSelection* s = reinterpret_cast<const PtSelection*>(param1))
            if (r && s->id == r->partyId && s->memberType == EntryRowType(r))
                EntrySetColor(r, s->selected != 0);
        return 0;
    case FRAME_MSG_BUTTON_DOWN:
        if (const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1))
            if (r && m->button == 0) {
                // Without a leader the broadcast is skipped but the selection still goes out. Bit
                // 0 of flag picks 3 as the first word, otherwise 6.
                if (const PartyMember* leader = PartyCliGetPartyMember(r->partyId, 0)) {
                    const uint32_t person[2] = {(m->flag & 0x1) ? (uint32_t)ENTRY_PERSON_SHIFT
                                                                     : (uint32_t)ENTRY_PERSON_PLAIN,
                                                leader->playerId};
                    FrameBroadcastMessage(PT_INVITE_MSG_PERSON, (uintptr_t)person, 0);
                }
                EntrySelect(r);
            }
        return 0;
    case FRAME_MSG_MOUSE_OVER:
        FrameSendMessage(FrameGetChild(hdr->frameId, PT_INVITE_CHILD_SELECTION), GM_CTL_SELECTION_MSG_HOVER, param1,
                         0);
        break;
    case FRAME_MSG_PLACED:
        if (r)
            EntryPlaceTip(r);
        break;
    case PT_INVITE_MSG_TARGET:
        if (r)
            EntryTargetCheck(r, (unsigned)param1);
        return 0;
    default:
        // Party messages end here whichever party they name. A match refreshes the count and tip,
        // and only 0x10000126 also reads the leader again.
        if (r && PtIsPartyMessage(hdr->msgId)) {
            const uint32_t* words = reinterpret_cast<const uint32_t*>(param1);
            if (words && words[0] == r->partyId) {
                EntryCountUpdate(r);
                if (hdr->msgId == 0x10000126)
                    EntryNameLeader(r);
            }
            return 0;
        }
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
