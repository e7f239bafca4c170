// The party window's buttons.
//
// A party button is the game's push button with a label by type; it
// follows the party client's membership messages and applies two rules:
// the remove button (type 0) shows while the membership is not locked and
// is enabled for a selection the player may remove (a hero of the player's
// own, another player while the player leads, anything else while the
// player leads); the leave button (type 1) shows while the own party
// counts at least two players, heroes and henchmen and the membership is
// not locked.  Pressing acts by type: remove the selection, leave the party
// (and take every hero out), raise the game view's notice message or toggle
// party search.
//
// The mode group shows the party's mode with two toggle buttons and a
// label; pressing a toggle sends the mode (game message 163).  The invite
// button raises notification 9 when pressed; the invite panel does the
// rest.  Both draw from image lists shared per class.
#include "qv/ui/game/party/ptbuttons.h"

#include <new>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framemodel.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "qv/char/cli/charclibuff.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliint.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/gmpartyutil.h"
#include "qv/ui/game/party/ptroster.h"
#include "qv/ui/uictldropmenu.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uitip.h"

namespace {

// Docks a child in what is left of rect; a window sized smaller than its
// content leaves an empty rectangle rather than an inverted one.
void PtbDock(unsigned child, unsigned flags, FrameRectF* rect, FrameMarginsParams* params) {
    // The rectangle is the caller's and is changed in place, so later children dock in the
    // corrected one. Horizontally the right edge moves (10 to 4 becomes 10 to 10); vertically it
    // is y0 that moves onto y1.
    if (rect->x1 < rect->x0)
        rect->x1 = rect->x0;
    if (rect->y1 < rect->y0)
        rect->y0 = rect->y1;
    FrameSetMargins(child, flags, rect, params);
}


// PTB_TIP_NONE serves three ends: the tip value before one is set, the answer for a frame of
// another class, and the label for a type out of range. PTB_LAYER_HIGHLIGHT is a layer number, so
// content masks are tested with 1 shifted left by it, which is 32.
enum : unsigned {
    PTB_STYLE_ADD = 0x20000,
    PTB_SKIN_FLAGS = 3,
    PTB_TIP_NONE = 100298,
    PTB_TIP_LEAVE = 39942,
    PTB_TIP_NOTIFY = 79355,
    PTB_TIP_SEARCH = 52266,
    PTB_TIP_REMOVE = 1209,
    PTB_TIP_CANCEL_INVITE = 1211,
    PTB_TIP_NOT_OWN_HERO = 51805,
    PTB_TIP_NOT_LEADER = 51806,
    PTB_MSG_SEARCH_CLOSED = 0x100001A5,
    PTB_MSG_SEARCH_OPENED = 0x100001A7,
    PTB_MSG_LEADER = 0x10000120,
    PTB_MSG_LOCK = 0x10000128,
    PTB_TEXT_MODE_ON = 61769,
    PTB_TEXT_MODE_OFF = 64897,
    PTB_TEXT_INVITE_TIP = 68602,
    PTB_LAYER_HIGHLIGHT = 5,
    PTB_GROUP_FLAGS = 0x86,
};

// Indexed by button type, so the order must match the PARTY_BUTTON_ values. The remove button's
// label is the same text as its ordinary tip.
const unsigned PTB_LABELS[PARTY_BUTTON_TYPES] = {1209, 1212, 79358, 57810};
const float PTB_SMALL_SIZE = 24.0f;
const float PTB_INVITE_SIZE = 22.0f;

// Created with a braced list in this order, so moving or adding a field means changing the create
// step too.
struct PtPartyButton {
    unsigned frameId;
    bool pressed;
    // A copy of the last selection sent with PT_BUTTON_MSG_SELECTION. It is cleared after a
    // removal, so a second press cannot act on the same member again.
    PtSelection m_selection;
    // The text id of the tip now on the frame, compared in PtbUpdateTip so an unchanged tip is not
    // built again.
    unsigned tipText;
    // Checked against PARTY_BUTTON_TYPES before the record is made; it does not change afterwards.
    unsigned m_type;
};

// ---- shared ----

bool PtbLeads() {
    return PartyCliGetFlagBit7() != 0;
}

bool PtbLocked() {
    return PartyCliIsMembershipLocked() != 0;
}

// Party 0 stands for the player's own. Without one the count is 0, which hides the leave button
// just as being alone does.
unsigned PtbOwnPartyCount() {
    const PartyClient::Party* own = PartyCliLookup(0);
    return own ? own->members.Count() + own->heroes.Count() + own->henchmen.Count() : 0;
}

// The tip's data is handed over with its size in bytes, terminator included: an encoded text of 10
// characters is passed as 11 * sizeof(wchar_t). If the text cannot be encoded, the frame keeps the
// tip it had.
void PtbSetTextTip(unsigned frame, unsigned textId) {
    const wchar_t* text = TextEncodeId(textId);
    if (text)
        FrameSetTip(frame, 0, UiTipTextProc, text, (unsigned)((wcslen(text) + 1) * sizeof(wchar_t)));
}

// ---- party button ----

unsigned PtbTipFor(const PtPartyButton* b) {
    // Three types have one fixed tip. The remove button's tip says why it is disabled, and so
    // depends on the frame's enabled state as well as on the selection.
    switch (b->m_type) {
    case PARTY_BUTTON_LEAVE:
        return PTB_TIP_LEAVE;
    case PARTY_BUTTON_NOTIFY:
        return PTB_TIP_NOTIFY;
    case PARTY_BUTTON_SEARCH:
        return PTB_TIP_SEARCH;
    default:
        break;
    }
    const PtSelection& s = b->m_selection;
    // An enabled button needs no reason, just the right verb: an invitation is cancelled, anything
    // else is removed.
    if (FrameIsEnabled(b->frameId))
        return s.selected && s.memberType == MEMBER_TYPE_INVITE_OUT ? PTB_TIP_CANCEL_INVITE : PTB_TIP_REMOVE;
    // From here on the button is disabled. For a hero the reason given is ownership, whoever
    // leads.
    if (s.selected && s.memberType == MEMBER_TYPE_HERO)
        return PTB_TIP_NOT_OWN_HERO;
    // A leader who selected a player and still cannot remove them has selected themselves, so the
    // leadership reason would be wrong and the ordinary tip is used. With nothing selected the
    // result is the same.
    if (s.selected && !(s.memberType == MEMBER_TYPE_PLAYER && PtbLeads()))
        return PTB_TIP_NOT_LEADER;
    return PTB_TIP_REMOVE;
}

void PtbUpdateTip(PtPartyButton* b) {
    const unsigned tip = PtbTipFor(b);
    if (tip == b->tipText)
        return;
    b->tipText = tip;
    PtbSetTextTip(b->frameId, tip);
}

// Decides by member type. A hero needs to be the player's own, and leading does not matter;
// another player needs the player to lead; the remaining types need leadership alone.
bool PtbRemoveAllowed(const PtPartyButton* b) {
    const PtSelection& s = b->m_selection;
    if (!s.selected)
        return false;
    switch (s.memberType) {
    case MEMBER_TYPE_HERO: {
        unsigned player = 0;
        // A hero's selection id packs the owner and the hero together. Just the owner matters
        // here, so the second output is left null.
        PtDecodeHeroId(s.id, &player, nullptr);
        return player == MissionCliGetPlayerId();
    }
    case MEMBER_TYPE_PLAYER:
        return s.id != MissionCliGetPlayerId() && PtbLeads();
    default:
        return PtbLeads();
    }
}

// Does nothing for other types, so callers need not check the type. It is run when the selection,
// the leader or the lock changes, the three things its result depends on.
void PtbRuleRemove(PtPartyButton* b) {
    if (b->m_type != PARTY_BUTTON_REMOVE)
        return;
    const bool shown = !PtbLocked();
    FrameShow(b->frameId, shown);
    // Sent whether or not the visibility changed, after the change is in place, so whoever listens
    // can lay out again from the real state.
    FrameNotify(b->frameId, PT_BUTTON_NOTIFY_SHOWN, 0, 0);
    // Must come before the tip is updated, because the tip is chosen by whether the frame is
    // enabled.
    FrameEnable(b->frameId, shown && PtbRemoveAllowed(b));
    PtbUpdateTip(b);
}

void PtbRuleLeave(PtPartyButton* b) {
    if (b->m_type != PARTY_BUTTON_LEAVE)
        return;
    // A player with one hero counts 2 and sees the button; a player alone counts 1 and does not.
    FrameShow(b->frameId, PtbOwnPartyCount() >= 2 && !PtbLocked());
    FrameNotify(b->frameId, PT_BUTTON_NOTIFY_SHOWN, 0, 0);
    PtbUpdateTip(b);
}

// Checks the selection again rather than relying on the button's state, since PT_BUTTON_MSG_ACT
// reaches this without a press. Whatever the outcome, the selection is cleared at the end and the
// button disabled with it.
void PtbRemoveSelection(PtPartyButton* b) {
    const PtSelection& s = b->m_selection;
    if (!s.selected)
        return;
    switch (s.memberType) {
    case MEMBER_TYPE_HENCHMAN:
        if (s.id && PtbLeads())
            PartyCliSendKick(s.id);
        break;
    case MEMBER_TYPE_HERO: {
        unsigned player = 0, hero = 0;
        PtDecodeHeroId(s.id, &player, &hero);
        // Zero for either half means the id did not decode to a hero, and a hero of another player
        // is refused here as well.
        if (!player || !hero || player != MissionCliGetPlayerId()) {
            LogMsg(LOG_SEVERITY_WARNING, "Party: hero %u of player %u is not the player's to remove", hero, player);
            break;
        }
        // The second half of the id is an agent, while the removal wants the hero's own number, so
        // the hero record translates one into the other.
        if (const ActiveHero* charHero = CharCliFindHeroByAgent(hero))
            CharCliSendHeroRemove(charHero->hero);
        else
            LogMsg(LOG_SEVERITY_WARNING, "Party: no hero record for agent %u", hero);
        break;
    }
    case MEMBER_TYPE_INVITE_OUT:
        if (s.id)
            PartyCliWithdrawInvite(s.id);
        break;
    case MEMBER_TYPE_PLAYER:
        if (s.id)
            PartyCliSendRequestB(s.id);
        break;
    default:
        break;
    }
    // The reference s points into this field, so it reads as empty from here on; anything needed
    // from the old selection has to be used above.
    b->m_selection = PtSelection{};
    PtbRuleRemove(b);
}

// The one place where a button takes effect, reached by a mouse press or by PT_BUTTON_MSG_ACT. The
// notification goes out before the action, so a listener still sees the state as it was.
void PtbAct(PtPartyButton* b) {
    FrameNotify(b->frameId, PT_BUTTON_NOTIFY_PRESSED, 0, 0);
    switch (b->m_type) {
    case PARTY_BUTTON_REMOVE:
        PtbRemoveSelection(b);
        break;
    case PARTY_BUTTON_LEAVE:
        PartyCliRequestLeave();
        // Leaving the party does not cover the heroes, so they are taken out with a request of
        // their own.
        CharCliSendHeroRemove(CHAR_HERO_ALL);
        break;
    case PARTY_BUTTON_NOTIFY:
        FrameBroadcastMessage(PT_MSG_NOTIFY_BUTTON, 0, 0);
        break;
    case PARTY_BUTTON_SEARCH:
        FrameBroadcastMessage(PT_MSG_SEARCH_TOGGLE, 0, 0);
        break;
    default:
        break;
    }
}

void PtbCreate(PtPartyButton* b) {
    // No frame has this tip yet, so the first update always finds a difference and sets a real
    // one.
    b->tipText = PTB_TIP_NONE;
    // Each rule ignores buttons of another type. The plain tip update afterwards is for the two
    // types without a rule; for the others the tip is already right and it returns at once.
    PtbRuleRemove(b);
    PtbRuleLeave(b);
    PtbUpdateTip(b);
    const unsigned messages[] = {PTB_MSG_SEARCH_CLOSED,  PTB_MSG_SEARCH_OPENED, PT_MSG_HENCHMAN_ADDED,
                                 PT_MSG_HENCHMAN_REMOVED, PT_MSG_HERO_ADDED,    PT_MSG_HERO_REMOVED,
                                 PTB_MSG_LEADER,         PT_MSG_PLAYER_ADDED,   PT_MSG_PLAYER_REMOVED,
                                 PTB_MSG_LOCK};
    // These messages reach the frame through this registration, so a case for a new party message
    // in PtPartyButtonProc needs its id in the array too.
    for (unsigned id : messages)
        FrameRegisterMessage(b->frameId, id);
}

// A missing parameter means type 0, the remove button.
unsigned PtbTypeOf(const void* createParam) {
    return createParam ? *static_cast<const unsigned*>(createParam) : 0;
}

// ---- image lists ----

HFrameImageList s_modeImageList;
// Four separate lists for two classes: each class makes its own when registered and closes its own
// when released, so neither depends on the other being alive.
HFrameImageList s_modeHighlightImageList;
HFrameImageList s_inviteImageList;
HFrameImageList s_inviteHighlightImageList;

HFrameImageList PtbMakeList(const char* absent, HFrameImageList existing, unsigned format, unsigned texOp,
                            unsigned texFlags, Coord2u cell, Coord2u art, unsigned file, unsigned count) {
    // A list that is already there is kept and returned. Making a new one would overwrite the
    // handle at the caller and leave the old list open.
    if (existing) {
        AssertFail(absent, __FILE__, __LINE__);
        return existing;
    }
    wchar_t path[ARCHIVE_PATH_CHARS];
    ArchiveFileIdToPath(file, path);
    return FrameImageListCreate(format, texOp, texFlags, cell, art, path, count);
}

void PtbCloseList(HFrameImageList* list) {
    // Accepts a list that was never made. Clearing the handle lets the class be registered again
    // without tripping the check in PtbMakeList.
    if (*list)
        HandleClose(*list);
    *list = nullptr;
}

void PtbDrawImage(unsigned frame, const FrameContentRecord* record, HFrameImageList list, unsigned image,
                  unsigned layer) {
    // The list can be null if its creation failed; the button is then left undrawn but still
    // works.
    if (!list || !record)
        return;
    const FrameRectF rect = {0, 0, record->width, record->height};
    FrameAddContentModel(frame, &rect, list, image, layer, nullptr);
}

// True for button 0 alone, so presses of other mouse buttons have no effect here.
bool PtbHandleMouse(const FrameMsgHdr* hdr, uintptr_t param1) {
    const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1);
    (void)hdr;
    return m && m->button == 0;
}

void PtbAnswerSize(uintptr_t param1, float w, float h) {
    if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
        if (q->result)
            *q->result = FrameSizeF{w, h};
}

// The value is held as exactly 0 or 1: it is sent to the party client as the mode and also picks
// the half of the images to draw.
struct PtModeButton {
    unsigned frameId;
    unsigned value;
};

// Pressed is read when drawing, so each change to it is followed by an invalidation.
struct PtInviteButton {
    unsigned frameId;
    bool pressed;
};

}  // namespace

// A layer over the game's push button: the class query names UiCtlBtnProc as the base and hands it
// the label. The press cases break instead of returning, so the base sees the mouse as well and
// draws its pressed look.
int PtPartyButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    PtPartyButton* b = hdr->param ? static_cast<PtPartyButton*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        if (FrameClassQuery* query = reinterpret_cast<FrameClassQuery*>(param1)) {
            query->baseProc = UiCtlBtnProc;
            query->baseFlags = PTB_SKIN_FLAGS;
            if (query->styles)
                *query->styles |= PTB_STYLE_ADD;
            // The query comes with the same create parameter as the frame, so the label can be
            // chosen here before any record exists. A type out of range gets a stand-by text
            // instead of an index past the table; the create step then rejects it.
            const unsigned type = PtbTypeOf(query->createParam);
            query->baseCreateParam =
                const_cast<wchar_t*>(TextEncodeId(type < PARTY_BUTTON_TYPES ? PTB_LABELS[type] : PTB_TIP_NONE));
        }
        return 0;
    case FRAME_MSG_CREATE: {
        // A filled slot would mean a second create; going on would lose the first record.
        if (!hdr->param || *hdr->param) {
            AssertFail("!*hdr.param", __FILE__, __LINE__);
            return 0;
        }
        const unsigned type = PtbTypeOf(param1 ? *reinterpret_cast<void* const*>(param1) : nullptr);
        if (type >= PARTY_BUTTON_TYPES) {
            AssertFail("m_type < PARTY_BUTTON_TYPES", __FILE__, __LINE__);
            return 0;
        }
        b = new (std::nothrow) PtPartyButton{hdr->frameId, false, PtSelection{}, PTB_TIP_NONE, type};
        if (!b)
            return 0;
        *hdr->param = b;
        PtbCreate(b);
        return 0;
    }
    case FRAME_MSG_DESTROY:
        delete b;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case FRAME_MSG_BUTTON_DOWN:
        if (b && PtbHandleMouse(hdr, param1))
            b->pressed = true;
        break;
    case FRAME_MSG_BUTTON_UP:
        if (b && PtbHandleMouse(hdr, param1)) {
            const FrameMouseRecord* m = reinterpret_cast<const FrameMouseRecord*>(param1);
            // Acts if the pointer is still on the button at release, so dragging off it calls the
            // press back.
            if (m->over) {
                b->pressed = false;
                PtbAct(b);
            }
        }
        break;
    case PT_BUTTON_MSG_SELECTION:
        if (b) {
            // Without a selection record the old selection is kept and the rule is merely applied
            // again.
            if (const PtSelection* s = reinterpret_cast<const PtSelection*>(param1))
                b->m_selection = *s;
            PtbRuleRemove(b);
        }
        return 0;
    case PT_BUTTON_MSG_ACT:
        if (b)
            PtbAct(b);
        return 0;
    case PT_BUTTON_MSG_GET_TIP:
        if (unsigned* out = reinterpret_cast<unsigned*>(param2))
            *out = b ? b->tipText : (unsigned)PTB_TIP_NONE;
        return 0;
    case PT_MSG_HENCHMAN_ADDED:
    case PT_MSG_HENCHMAN_REMOVED:
    case PT_MSG_HERO_ADDED:
    case PT_MSG_HERO_REMOVED:
    case PT_MSG_PLAYER_ADDED:
    case PT_MSG_PLAYER_REMOVED:
        // A change of members alters the count, which the leave rule alone uses. A changed
        // selection arrives by its own message.
        if (b)
            PtbRuleLeave(b);
        return 0;
    case PTB_MSG_LEADER:
        if (b)
            PtbRuleRemove(b);
        return 0;
    case PTB_MSG_LOCK:
        if (b) {
            // The lock hides both buttons. Each rule skips the other's type, so calling both is
            // right for either.
            PtbRuleLeave(b);
            PtbRuleRemove(b);
        }
        return 0;
    case PTB_MSG_SEARCH_CLOSED:
    case PTB_MSG_SEARCH_OPENED:
        FrameInvalidateRect(hdr->frameId);
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

unsigned PtPartyButtonGetTip(unsigned frameId) {
    // Message numbers have a meaning per class, so a frame of another class is not asked and the
    // answer is PTB_TIP_NONE.
    if (!FrameHasClass(frameId, PtPartyButtonProc))
        return PTB_TIP_NONE;
    unsigned tip = PTB_TIP_NONE;
    FrameSendMessage(frameId, PT_BUTTON_MSG_GET_TIP, 0, (uintptr_t)&tip);
    return tip;
}

int PtModeGroupProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned frame = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        // The buttons receive the addresses of these locals and copy the value into their records
        // on create, keeping no pointer to them.
        const unsigned on = 1, off = 0;
        FrameCreate(frame, 0x300, PT_MODE_GROUP_CHILD_ON, PtModeButtonProc, const_cast<unsigned*>(&on), nullptr);
        FrameCreate(frame, 0x300, PT_MODE_GROUP_CHILD_OFF, PtModeButtonProc, const_cast<unsigned*>(&off), nullptr);
        FrameCreate(frame, 0x300, PT_MODE_GROUP_CHILD_TEXT, CtlTextProc, nullptr, nullptr);
        return 0;
    }
    // Sent to the group when the mode may have changed. The toggles read the mode as they draw, so
    // they need no new value, just a redraw.
    case PT_MODE_GROUP_MSG_UPDATE: {
        if (const unsigned text = FrameGetChild(frame, PT_MODE_GROUP_CHILD_TEXT))
            CtlTextSetCodedText(text, TextEncodeId(PartyCliGetFlagBit4() ? PTB_TEXT_MODE_ON : PTB_TEXT_MODE_OFF));
        for (unsigned child : {(unsigned)PT_MODE_GROUP_CHILD_ON, (unsigned)PT_MODE_GROUP_CHILD_OFF})
            if (const unsigned button = FrameGetChild(frame, child))
                FrameInvalidateRect(button);
        // The two label texts can differ in width, so the children are docked again.
        FrameRelayout(frame);
        return 0;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* c = reinterpret_cast<const FrameClientChangedRecord*>(param1)) {
            FrameRectF rect = {0, 0, c->clientWidth, c->clientHeight};
            // Each docked child takes its share of the rectangle, so this order sets the
            // positions. The size query goes through the children in the same order, and the two
            // should stay alike.
            for (unsigned child : {(unsigned)PT_MODE_GROUP_CHILD_OFF, (unsigned)PT_MODE_GROUP_CHILD_ON,
                                   (unsigned)PT_MODE_GROUP_CHILD_TEXT})
                if (const unsigned f = FrameGetChild(frame, child))
                    PtbDock(f, PTB_GROUP_FLAGS, &rect, nullptr);
        }
        return 0;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (!q->result)
                return 0;
            float w = 0, h = 0;
            for (unsigned child : {(unsigned)PT_MODE_GROUP_CHILD_OFF, (unsigned)PT_MODE_GROUP_CHILD_ON,
                                   (unsigned)PT_MODE_GROUP_CHILD_TEXT})
                if (const unsigned f = FrameGetChild(frame, child)) {
                    // Each child is offered what the ones before it left. With 200 available and
                    // two toggles of 24, the label is measured against 152; the group then asks
                    // for 48 plus the label's width and for the greatest height.
                    const FrameSizeF limits = {q->availWidth - w, q->availHeight};
                    const FrameSizeF size = FrameCalcDims(f, &limits);
                    w += size.w;
                    if (size.h > h)
                        h = size.h;
                }
            *q->result = FrameSizeF{w, h};
        }
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int PtModeButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    PtModeButton* m = hdr->param ? static_cast<PtModeButton*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTERED:
        // Six images, three for each toggle, which bounds the index worked out in the content case
        // below.
        s_modeImageList = PtbMakeList("!sm_buttonImageList", s_modeImageList, 2, 7, 18, Coord2u{22, 22},
                                      Coord2u{128, 64}, PT_ART_MODE_BUTTONS, 6);
        s_modeHighlightImageList = PtbMakeList("!sm_highlightImageList", s_modeHighlightImageList, 21, 14, 0x100000,
                                               Coord2u{32, 32}, Coord2u{32, 32}, PT_ART_BUTTON_HIGHLIGHT, 1);
        return 0;
    case FRAME_MSG_CLASS_RELEASED:
        PtbCloseList(&s_modeImageList);
        PtbCloseList(&s_modeHighlightImageList);
        return 0;
    case FRAME_MSG_CREATE: {
        if (!hdr->param || *hdr->param) {
            AssertFail("!*hdr.param", __FILE__, __LINE__);
            return 0;
        }
        const unsigned* valueParam = param1 ? *reinterpret_cast<const unsigned* const*>(param1) : nullptr;
        const unsigned value = valueParam ? *valueParam : 0;
        // Any value other than 0 becomes 1.
        m = new (std::nothrow) PtModeButton{hdr->frameId, value ? 1u : 0u};
        if (!m)
            return 0;
        *hdr->param = m;
        PtbSetTextTip(m->frameId, m->value ? PTB_TEXT_MODE_ON : PTB_TEXT_MODE_OFF);
        FrameRegisterMessage(m->frameId, PTB_MSG_LOCK);
        return 0;
    }
    case FRAME_MSG_DESTROY:
        delete m;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case FRAME_MSG_CONTENT:
        if (m) {
            const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
            if (record && (record->layerMask & 1)) {
                // State 1 is the mode in force, 2 one the player cannot choose because they do not
                // lead or the party is locked, and 0 one they can. The mode in force is tested
                // first, so it looks chosen to everyone.
                unsigned state = 0;
                if ((PartyCliGetFlagBit4() != 0) == (m->value != 0))
                    state = 1;
                else if (!PtbLeads() || PtbLocked())
                    state = 2;
                // The toggle for mode 1 uses images 3 to 5, the other 0 to 2. With mode 1 in force
                // the first draws 4; the other draws 0 for a leader and 2 for a member.
                PtbDrawImage(m->frameId, record, s_modeImageList, (m->value ? 3 : 0) + state, 0);
            }
            if (record && (record->layerMask & (1u << PTB_LAYER_HIGHLIGHT)) && FrameIsMouseOver(m->frameId))
                PtbDrawImage(m->frameId, record, s_modeHighlightImageList, 0, PTB_LAYER_HIGHLIGHT);
        }
        break;
    case FRAME_MSG_BUTTON_DOWN:
        // The press sends a request and changes nothing locally. The picture follows the party
        // client's flag at the next draw, so a refused request leaves the toggle as it was.
        if (m && PtbHandleMouse(hdr, param1))
            PartyCliSendRequestA(m->value);
        return 0;
    case FRAME_MSG_MOUSE_OVER:
    // Hovering changes the highlight and the lock changes the state image; both are worked out
    // while drawing.
    case PTB_MSG_LOCK:
        FrameInvalidateRect(hdr->frameId);
        return 0;
    case FRAME_MSG_SIZE_QUERY:
        PtbAnswerSize(param1, PTB_SMALL_SIZE, PTB_SMALL_SIZE);
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// Keeps nothing but the pressed look and reports presses to its parent through
// PT_BUTTON_NOTIFY_PRESSED; it sends no party request itself.
int PtInviteButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    PtInviteButton* b = hdr->param ? static_cast<PtInviteButton*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTERED:
        s_inviteImageList = PtbMakeList("!sm_buttonImageList", s_inviteImageList, 2, 7, 18, Coord2u{22, 22},
                                        Coord2u{256, 64}, PT_ART_INVITE_BUTTONS, 21);
        s_inviteHighlightImageList =
            PtbMakeList("!sm_highlightImageList", s_inviteHighlightImageList, 21, 14, 0x100000, Coord2u{32, 32},
                        Coord2u{32, 32}, PT_ART_BUTTON_HIGHLIGHT, 1);
        return 0;
    case FRAME_MSG_CLASS_RELEASED:
        PtbCloseList(&s_inviteImageList);
        PtbCloseList(&s_inviteHighlightImageList);
        return 0;
    case FRAME_MSG_CREATE:
        if (!hdr->param || *hdr->param) {
            AssertFail("!*hdr.param", __FILE__, __LINE__);
            return 0;
        }
        b = new (std::nothrow) PtInviteButton{hdr->frameId, false};
        if (!b)
            return 0;
        *hdr->param = b;
        PtbSetTextTip(b->frameId, PTB_TEXT_INVITE_TIP);
        return 0;
    case FRAME_MSG_DESTROY:
        delete b;
        if (hdr->param)
            *hdr->param = nullptr;
        break;
    case FRAME_MSG_CONTENT:
        if (b) {
            const FrameContentRecord* record = reinterpret_cast<const FrameContentRecord*>(param1);
            const bool enabled = FrameIsEnabled(b->frameId);
            // From the 21 images of the shared art this button uses 6 at rest, 7 pressed and 8
            // disabled. Disabled is tested first and wins over pressed.
            if (record && (record->layerMask & 1))
                PtbDrawImage(b->frameId, record, s_inviteImageList, !enabled ? 8 : b->pressed ? 7 : 6, 0);
            // The highlight has a layer of its own and is left out on a disabled button, so that
            // one does not react to the pointer.
            if (record && (record->layerMask & (1u << PTB_LAYER_HIGHLIGHT)) && enabled &&
                FrameIsMouseOver(b->frameId))
                PtbDrawImage(b->frameId, record, s_inviteHighlightImageList, 0, PTB_LAYER_HIGHLIGHT);
        }
        break;
    case FRAME_MSG_BUTTON_DOWN:
        if (b && PtbHandleMouse(hdr, param1)) {
            b->pressed = true;
            FrameInvalidateRect(b->frameId);
        }
        return 0;
    case FRAME_MSG_BUTTON_UP:
        if (b && PtbHandleMouse(hdr, param1)) {
            b->pressed = false;
            FrameInvalidateRect(b->frameId);
            FrameNotify(b->frameId, PT_BUTTON_NOTIFY_PRESSED, 0, 0);
        }
        return 0;
    case PT_BUTTON_MSG_ACT:
        // Lets code press the button without a mouse; the parent gets the same notification as for
        // a real press.
        FrameNotify(hdr->frameId, PT_BUTTON_NOTIFY_PRESSED, 0, 0);
        return 0;
    case FRAME_MSG_MOUSE_OVER:
        FrameInvalidateRect(hdr->frameId);
        return 0;
    case FRAME_MSG_SIZE_QUERY:
        PtbAnswerSize(param1, PTB_INVITE_SIZE, PTB_INVITE_SIZE);
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- mark button ----

namespace {

// Both images come from the art the invite button uses; 19 and 20 are the last two of its 21.
enum : unsigned {
    MARK_MSG_MEMBER_FLAGS = 0x10000127,     // {party, PartyMember*}
    MARK_FLAG = 0x2,
    MARK_IMAGE_SET = 19,
    MARK_IMAGE_CLEAR = 20,
    MARK_TEXT_SET = 65933,
    MARK_TEXT_CLEAR = 68603,
};

const float MARK_SIZE = 23.0f;

HFrameImageList s_markButtonImageList;
HFrameImageList s_markHighlightImageList;
HFrameImageList s_markBackgroundImageList;

// Finds the player's position in their own party first, then reads the member there. Not being in
// a party counts as not marked. The flag is one bit among others: flags of 6 mean marked, flags of
// 5 do not.
bool MarkIsSet() {
    unsigned position = 0;
    if (!PartyCliFindPartyMember(0, MissionCliGetPlayerId(), &position))
        return false;
    const PartyMember* member = PartyCliGetPartyMember(0, position);
    return member && (member->flags & MARK_FLAG);
}

// Draws one element of the menu button or of a menu item's icon; false
// when the element is not one of the mark's.
bool MarkDrawElement(unsigned frame, const FrameElementRecord* e) {
    HFrameImageList list = nullptr;
    unsigned image = 0;
    switch (e->element) {
    case UiCtlDropMenuButton::ELEMENT_OPEN_BACK:
    case UiCtlDropMenuButton::ELEMENT_CLOSED_BACK:
        // Only state 0 gets a background; for other states the element counts as handled with
        // nothing drawn.
        if (e->state != 0)
            return true;
        list = s_markBackgroundImageList;
        // Image 0 is disabled, 1 closed and 2 open. Disabled comes first, so an open button that
        // is disabled still draws 0.
        image = !FrameIsEnabled(frame) ? 0 : e->element == UiCtlDropMenuButton::ELEMENT_OPEN_BACK ? 2 : 1;
        break;
    case UiCtlDropMenuButton::ELEMENT_HIGHLIGHT:
        list = s_markHighlightImageList;
        break;
    case UiCtlDropMenuButton::ELEMENT_OPEN_VALUE:
    case UiCtlDropMenuButton::ELEMENT_CLOSED_VALUE:
        list = s_markButtonImageList;
        // State 0 shows the player's present mark, read at each draw. States 1 and 2 are fixed
        // pictures for set and clear and do not depend on it.
        if (e->state == 0) {
            const bool set = MarkIsSet();
            image = set ? MARK_IMAGE_SET : MARK_IMAGE_CLEAR;
            // The tip is refreshed here because a change of the mark ends in a redraw, so picture
            // and tip change together.
            PtbSetTextTip(frame, set ? MARK_TEXT_SET : MARK_TEXT_CLEAR);
        } else if (e->state == 1 || e->state == 2) {
            image = e->state == 1 ? MARK_IMAGE_SET : MARK_IMAGE_CLEAR;
        } else {
            AssertFail("offset != (unsigned)-1", __FILE__, __LINE__);
            return true;
        }
        break;
    default:
        return false;
    }
    // A missing list skips the drawing but still returns true, so the base does not put its own
    // look in place of the mark's.
    if (list)
        FrameAddContentModel(frame, &e->rect, list, image, e->layer, reinterpret_cast<HGrModel*>(e->model));
    return true;
}

}  // namespace

// A drop-down menu button with its own pictures: the base class supplies the behaviour, and this
// procedure answers the draw-element message and the size. It keeps no record, as the mark is read
// from the party client when needed.
int PtMemberMarkButtonProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        FrameAnswerClassQuery(param1, UiCtlDropMenuButtonProc);
        return 0;
    case FRAME_MSG_CLASS_REGISTERED:
        // The highlight and button art are also used by the invite button, but the handles are
        // this class's own, to be closed on its release.
        s_markHighlightImageList = PtbMakeList("!sm_highlightImageList", s_markHighlightImageList, 21, 14, 0x100000,
                                               Coord2u{32, 32}, Coord2u{32, 32}, PT_ART_BUTTON_HIGHLIGHT, 1);
        s_markButtonImageList = PtbMakeList("!sm_buttonImageList", s_markButtonImageList, 2, 7, 18, Coord2u{22, 22},
                                            Coord2u{256, 64}, PT_ART_INVITE_BUTTONS, 21);
        s_markBackgroundImageList =
            PtbMakeList("!sm_backgroundImageList", s_markBackgroundImageList, 19, 7, 18, Coord2u{24, 24},
                        Coord2u{64, 64}, PT_ART_MARK_BACKGROUND, 3);
        return 0;
    case FRAME_MSG_CLASS_RELEASED:
        PtbCloseList(&s_markHighlightImageList);
        PtbCloseList(&s_markButtonImageList);
        PtbCloseList(&s_markBackgroundImageList);
        return 0;
    case FRAME_MSG_CREATE: {
        // The base creates its part first and its result is passed on; returning 0 straight away,
        // as the other buttons do, would skip the base's own set-up.
        const int result = FrameDefProc(hdr, param1, param2);
        FrameRegisterMessage(hdr->frameId, MARK_MSG_MEMBER_FLAGS);
        return result;
    }
    case MARK_MSG_MEMBER_FLAGS: {
        const uintptr_t* record = reinterpret_cast<const uintptr_t*>(param1);
        const PartyMember* member = record ? reinterpret_cast<const PartyMember*>(record[1]) : nullptr;
        // The message comes for any member whose flags change; this button shows the player's own
        // mark, so others cause no redraw.
        if (member && member->playerId == MissionCliGetPlayerId())
            FrameInvalidateRect(hdr->frameId);
        return 0;
    }
    case FRAME_MSG_DRAW_ELEMENT:
        if (const FrameElementRecord* e = reinterpret_cast<const FrameElementRecord*>(param1))
            if (MarkDrawElement(hdr->frameId, e))
                return 1;
        break;
    case FRAME_MSG_SIZE_QUERY:
        PtbAnswerSize(param1, MARK_SIZE, MARK_SIZE);
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
