// The guild tabard page (vnguildtabard.h).
//
// The page rebuilds its children whenever the player joins or leaves a
// guild: the empty layout explains, the full layout holds the doll, the
// three designers, the price and the buttons.  The design starts from the
// guild's current tabard (a record the designers cannot show is replaced by
// their default design) or is randomised; every designer change is
// collected into the design and shown on the doll.  Accept is enabled only
// for a design that differs from the current tabard, while nothing is
// pending; the request is pending only when it went out, and the answer of
// its service clears it.  An error text replaces the previous one under
// its own child id, so the help text (child 0) stays.
#include "qv/ui/game/vendor/vnguildtabard.h"

#include <string.h>

#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framefont.h"
#include "engine/text/text.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliobj.h"
#include "qv/item/cli/itemcli.h"
#include "qv/ui/game/gmagentdoll.h"
#include "qv/ui/game/gmgold.h"
#include "qv/ui/game/vendor/vnframe.h"
#include "qv/ui/game/vendor/vnguildtabarddesign.h"
#include "qv/ui/uictlskin.h"
#include "qv/ui/uierror.h"

namespace {

// The two HELP texts belong to the two layouts: TabBuildEmpty shows 1037, TabBuildFull shows 1027.
// The two POSE values are the ones the zoom button switches the doll between.
enum : unsigned {
    TAB_TEXT_EMPTY_HELP = 1037,
    TAB_TEXT_HELP = 1027,
    TAB_TEXT_ACCEPT = 35,
    TAB_TEXT_RANDOM = 34,
    TAB_TEXT_CANCEL = 967,
    TAB_EMPTY_HELP_STYLES = 0x40000,
    TAB_EMPTY_CANCEL_STYLES = 0x220000,
    TAB_FULL_STYLES = 0x20000,
    TAB_HELP_TEXT_STYLE = 8,
    TAB_POSE_ZOOMED = 6,
    TAB_POSE_PLAIN = 1,
};

// One record per page, allocated at FRAME_MSG_CREATE, kept in the frame's class data slot and
// deleted at FRAME_MSG_DESTROY. It outlives the children: TabRebuild replaces them and clears mode
// and design, while price stays as the service record gave it.
struct TabPage {
    unsigned frameId;
    uint32_t flags;         // bit 0: a request is pending
    uint32_t price;
    unsigned mode;
    // The working copy that the doll shows and Accept sends. The designers hold their own state,
    // so this is current only after TabCollect has run for each one that changed.
    GuildTabard design;
    // Tells what the next click on the zoom button does, not what the doll shows now: true means
    // the click zooms in.
    bool zoom;
};

// Null before FRAME_MSG_CREATE has stored a record and after FRAME_MSG_DESTROY, so the handlers
// test the result before using it.
TabPage* TabOf(const FrameMsgHdr* hdr) {
    return static_cast<TabPage*>(*hdr->param);
}

// Messages the full layout listens to. TabBuildFull registers this list and TabRebuild unregisters
// the same list, so an entry added here is covered on both sides.
const unsigned s_fullMessages[] = {VN_MSG_TRANSACTION_FAILED, VN_MSG_TRANSACTION_DONE, ITEM_UI_GOLD,
                                   VN_GUILD_UI_STATE, GUILD_UI_RESET};

// Needs a controlled character that is not dead. Without a character the pointer is null, and the
// status is not read.
bool TabCanSend() {
    const CharClientBase* character = CharCliGetContext()->playerControlledChar;
    return character && !(character->m_status & CHAR_STATUS_DEAD);
}

// The guild's current tabard, or null when it has none or it cannot be
// shown (logged).
const GuildTabard* TabCurrent() {
    // Index 0 means the player has no guild. The argument 0 in the tabard call below is a
    // different thing: it asks for the player's own guild.
    if (!GuildCliGetOwnGuildIndex())
        return nullptr;
    const GuildTabard* current = GuildCliGetGuildTabard(0);
    if (current && !VnGuildTabardIsValid(current)) {
        LogMsg(LOG_SEVERITY_WARNING, "VnGuildTabard: the guild's tabard is out of range; designing from scratch");
        return nullptr;
    }
    return current;
}

// Passes a pointer into the page record, so p->design must already hold the collected words when
// this is called.
void TabShowOnDoll(TabPage* p) {
    FrameSendMessage(FrameGetChild(p->frameId, VN_GUILD_TABARD_CHILD_DOLL), AGENT_DOLL_MSG_SET_TABARD,
                     (uintptr_t)p->design.words, 0);
}

// The one place that decides whether Accept can be pressed. Call it after a change to the design,
// the pending bit, the carried gold or the guild state.
void TabUpdateAccept(TabPage* p) {
    const unsigned accept = FrameGetChild(p->frameId, VN_GUILD_TABARD_CHILD_ACCEPT);
    // The empty layout has no Accept button, so callers need not check the page mode first.
    if (!accept)
        return;
    // Reads the raw record instead of calling TabCurrent. A guild tabard that cannot be shown thus
    // still takes part in the comparison, and a design made from scratch counts as different from
    // it.
    const GuildTabard* current = GuildCliGetOwnGuildIndex() ? GuildCliGetGuildTabard(0) : nullptr;
    // Compares all the words, including the style word that no designer edits. The pattern
    // designer copies that word from the current tabard, so it does not make an otherwise equal
    // design look new.
    const bool differs = !current || memcmp(current->words, p->design.words, sizeof(p->design.words)) != 0;
    const bool enable = !(p->flags & 1) && GuildCliGetOwnGuildIndex() != 0 && VnGoldCarried() >= p->price &&
                        GuildCliGetState() >= VN_GUILD_TABARD_STATE_MIN && differs;
    FrameEnable(accept, enable);
}

// The designer writes its own words into p->design and leaves the others alone, so the three can
// be collected one by one in any order.
void TabCollect(TabPage* p, unsigned child) {
    FrameSendMessage(FrameGetChild(p->frameId, child), VN_TABARD_MSG_WRITE, 0, (uintptr_t)&p->design);
}

// The designers do not notify the page when they randomise, so the page collects from them itself.
// The first loop also fixes the order of the random draws: six for the colours, one for the
// emblem, two for the pattern.
void TabRandomize(TabPage* p) {
    const unsigned designers[] = {VN_GUILD_TABARD_CHILD_COLOR, VN_GUILD_TABARD_CHILD_EMBLEM,
                                  VN_GUILD_TABARD_CHILD_PATTERN};
    for (unsigned c : designers)
        FrameSendMessage(FrameGetChild(p->frameId, c), VN_TABARD_MSG_RANDOMIZE, 0, 0);
    for (unsigned c : designers)
        TabCollect(p, c);
    TabShowOnDoll(p);
    TabUpdateAccept(p);
}

// Returns 0 when the frame could not be created; the caption is then skipped.
unsigned TabButton(unsigned page, unsigned styles, unsigned child, unsigned text, const wchar_t* name) {
    const unsigned b = FrameCreate(page, styles, child, UiCtlBtnProc, nullptr, name);
    if (b)
        CtlBtnSetCodedText(b, TextEncodeId(text));
    return b;
}

void TabBuildEmpty(TabPage* p) {
    p->mode = VN_GUILD_TABARD_MODE_EMPTY;
    FrameCreate(p->frameId, TAB_EMPTY_HELP_STYLES, VN_GUILD_TABARD_CHILD_HELP, CtlTextProc,
                const_cast<wchar_t*>(TextEncodeId(TAB_TEXT_EMPTY_HELP)), L"TxtHelp");
    TabButton(p->frameId, TAB_EMPTY_CANCEL_STYLES, VN_GUILD_TABARD_CHILD_CANCEL, TAB_TEXT_CANCEL, L"BtnCancel");
    // The empty layout waits just for the player to get a guild. The handler answers with
    // TabRebuild, which unregisters this message again.
    FrameRegisterMessage(p->frameId, GUILD_UI_OWN_SET);
    FrameApplyForm(p->frameId, L"VnGuildTabard-Empty");
}

// The order matters: the doll, the designers and the Accept button must exist before the design is
// shown, collected and compared at the end.
void TabBuildFull(TabPage* p) {
    const unsigned id = p->frameId;
    p->mode = VN_GUILD_TABARD_MODE_FULL;
    for (unsigned msg : s_fullMessages)
        FrameRegisterMessage(id, msg);
    const GuildTabard* current = TabCurrent();
    if (const unsigned help = FrameCreate(id, TAB_EMPTY_HELP_STYLES, VN_GUILD_TABARD_CHILD_HELP, CtlTextProc,
                                          const_cast<wchar_t*>(TextEncodeId(TAB_TEXT_HELP)), L"TxtHelp"))
        FrameSetTextStyle(help, TAB_HELP_TEXT_STYLE);
    if (const unsigned doll = FrameCreate(id, 0, VN_GUILD_TABARD_CHILD_DOLL, GmAgentDollProc, nullptr, L"Doll")) {
        FrameSetLayer(doll, -1);
        FrameSendMessage(doll, AGENT_DOLL_MSG_SET_AGENT, CharCliGetControlledAgent(), 0);
        // The plain pose matches the zoom flag's starting value of true, so the first click on the
        // zoom button picks the zoomed pose.
        const AgentDollPose pose = {TAB_POSE_PLAIN, 0};
        FrameSendMessage(doll, AGENT_DOLL_MSG_SET_POSE, (uintptr_t)&pose, 0);
    }
    if (const unsigned zoom = FrameCreate(id, TAB_FULL_STYLES, VN_GUILD_TABARD_CHILD_ZOOM, UiCtlBtnProc, nullptr,
                                          L"BtnZoom"))
        FramePushClass(zoom, VnArrowButtonProc, VN_ARROW_ZOOM);
    // A null pointer makes the designers start from their default design. The cast only fits the
    // parameter type of FrameCreate; the designers read the record as const.
    void* create = const_cast<GuildTabard*>(current);
    FrameCreate(id, 0, VN_GUILD_TABARD_CHILD_COLOR, VnGuildTabardColorProc, create, L"ColorPicker");
    FrameCreate(id, 0, VN_GUILD_TABARD_CHILD_PATTERN, VnGuildTabardPatternProc, create, L"PatternPicker");
    FrameCreate(id, 0, VN_GUILD_TABARD_CHILD_EMBLEM, VnGuildTabardEmblemProc, create, L"EmblemPicker");
    if (const unsigned gold = FrameCreate(id, TAB_FULL_STYLES, VN_GUILD_TABARD_CHILD_GOLD, GmGoldProc, nullptr,
                                          L"Gold"))
        FrameSendMessage(gold, GM_GOLD_MSG_SET_AMOUNT, p->price, 0);
    TabButton(id, TAB_FULL_STYLES, VN_GUILD_TABARD_CHILD_ACCEPT, TAB_TEXT_ACCEPT, L"BtnAccept");
    TabButton(id, TAB_FULL_STYLES, VN_GUILD_TABARD_CHILD_RANDOM, TAB_TEXT_RANDOM, L"BtnRandom");
    TabButton(id, TAB_FULL_STYLES, VN_GUILD_TABARD_CHILD_CANCEL, TAB_TEXT_CANCEL, L"BtnCancel");
    // Starting from the guild's own tabard leaves Accept disabled, because nothing differs yet.
    // Without a usable tabard the page starts from a random design, which also fills p->design
    // from the designers.
    if (current) {
        p->design = *current;
        TabShowOnDoll(p);
        TabUpdateAccept(p);
    } else {
        TabRandomize(p);
    }
    FrameApplyForm(id, L"VnGuildTabard-Full");
}

// Swaps one layout for the other. The old mode selects which messages to unregister, so it must be
// read before it is reset below.
void TabRebuild(TabPage* p, bool full) {
    FrameDestroyChildren(p->frameId);
    if (p->mode == VN_GUILD_TABARD_MODE_EMPTY)
        FrameUnregisterMessage(p->frameId, GUILD_UI_OWN_SET);
    else
        for (unsigned msg : s_fullMessages)
            FrameUnregisterMessage(p->frameId, msg);
    p->mode = VN_GUILD_TABARD_MODE_NONE;
    // The new layout must not inherit the old guild's design. TabBuildFull fills it again; the
    // empty layout leaves it zeroed.
    p->design = GuildTabard{};
    if (full)
        TabBuildFull(p);
    else
        TabBuildEmpty(p);
    FrameRelayout(p->frameId);
}

// Sends the purchase and sets the pending bit, which blocks a second request until a failed or
// done message for this service clears it.
void TabAccept(TabPage* p) {
    if (p->flags & 1)
        return;
    FrameEnable(FrameGetChild(p->frameId, VN_GUILD_TABARD_CHILD_ACCEPT), false);
    if (!TabCanSend()) {
        LogMsg(LOG_SEVERITY_WARNING, "VnGuildTabard: no living character; tabard not sent");
        // Nothing was sent and the pending bit is still clear, so this can enable the button again
        // that was disabled above.
        TabUpdateAccept(p);
        return;
    }
    CharCliSendGuildTabard(p->price, p->design.words);
    p->flags |= 1;
}

void TabNotify(const FrameMsgHdr* hdr, TabPage* p, const FrameNotifyRecord* n) {
    switch (n->childId) {
    case VN_GUILD_TABARD_CHILD_COLOR:
    case VN_GUILD_TABARD_CHILD_EMBLEM:
    case VN_GUILD_TABARD_CHILD_PATTERN:
        // Collect first, then show and compare: both later steps read p->design, not the designer.
        if (n->notifyId == VN_TABARD_NOTIFY_CHANGED) {
            TabCollect(p, n->childId);
            TabShowOnDoll(p);
            TabUpdateAccept(p);
        }
        break;
    case VN_GUILD_TABARD_CHILD_ZOOM:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            // Uses the flag before flipping it: true gives pose 6 and becomes false, and the next
            // click gives pose 1 and makes it true again.
            const AgentDollPose pose = {p->zoom ? (uint32_t)TAB_POSE_ZOOMED : (uint32_t)TAB_POSE_PLAIN, 0};
            FrameSendMessage(FrameGetChild(p->frameId, VN_GUILD_TABARD_CHILD_DOLL), AGENT_DOLL_MSG_SET_POSE,
                             (uintptr_t)&pose, 0);
            p->zoom = !p->zoom;
        }
        break;
    case VN_GUILD_TABARD_CHILD_ACCEPT:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            TabAccept(p);
        break;
    case VN_GUILD_TABARD_CHILD_RANDOM:
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            TabRandomize(p);
        break;
    case VN_GUILD_TABARD_CHILD_CANCEL:
        // The page does not close itself; it reports the exit to its parent, as it does after a
        // successful purchase.
        if (n->notifyId == CTL_BTN_NOTIFY_CLICKED)
            FrameNotify(hdr->frameId, VN_PAGE_NOTIFY_EXIT, 0, 0);
        break;
    default:
        break;
    }
}

}  // namespace

int VnGuildTabardProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    TabPage* p = TabOf(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE: {
        if (p) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        // param1 points to a slot that holds the create parameter, so the service record is
        // reached through two pointers.
        const VnServiceRecord* tabDesc = param1 ? *reinterpret_cast<const VnServiceRecord* const*>(param1) : nullptr;
        if (!tabDesc) {
            AssertFail("msg.createParam", __FILE__, __LINE__);
            break;
        }
        if (tabDesc->service != CHAR_TRANSACTION_GUILD_TABARD) {
            AssertFail("tabDesc->service == CHAR_TRANSACTION_GUILD_TABARD", __FILE__, __LINE__);
            break;
        }
        // The record goes into the slot before the children are built, so a message that reaches
        // the page during the build finds it. The record's value field is the price.
        p = new TabPage{hdr->frameId, 0, tabDesc->value, VN_GUILD_TABARD_MODE_NONE, {}, true};
        *hdr->param = p;
        if (GuildCliGetOwnGuildIndex() != 0)
            TabBuildFull(p);
        else
            TabBuildEmpty(p);
        break;
    }
    case FRAME_MSG_DESTROY:
        delete p;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (p)
                TabNotify(hdr, p, n);
        break;
    case GUILD_UI_OWN_SET:
        // The mode test makes a repeated message harmless: a page that is already full keeps the
        // design the player is working on.
        if (p && p->mode == VN_GUILD_TABARD_MODE_EMPTY)
            TabRebuild(p, true);
        return 0;
    case GUILD_UI_RESET:
        // Losing the guild discards the design and goes back to the explaining layout.
        if (p && p->mode == VN_GUILD_TABARD_MODE_FULL)
            TabRebuild(p, false);
        return 0;
    case VN_GUILD_UI_STATE:
        if (p && p->mode == VN_GUILD_TABARD_MODE_FULL)
            TabUpdateAccept(p);
        return 0;
    case ITEM_UI_GOLD:
        // No mode test is needed here, because TabUpdateAccept returns when there is no Accept
        // button.
        if (p)
            TabUpdateAccept(p);
        return 0;
    case VN_MSG_TRANSACTION_FAILED:
        if (const VnTransactionFailed* failed = reinterpret_cast<const VnTransactionFailed*>(param1))
            if (p && (p->flags & 1) && failed->kind == CHAR_TRANSACTION_GUILD_TABARD) {
                // Clear the bit before the update, since TabUpdateAccept keeps the button disabled
                // while it is set. The kind test above leaves failures of other services alone.
                p->flags &= ~1u;
                TabUpdateAccept(p);
                // The new text uses the same child id, so an earlier error has to be destroyed
                // first.
                if (const unsigned old = FrameGetChild(hdr->frameId, VN_GUILD_TABARD_CHILD_ERROR))
                    FrameDestroy(old);
                UiErrorCreateTextFrame(hdr->frameId, VN_GUILD_TABARD_CHILD_ERROR,
                                       TextEncodeId(VnTransactionErrorTextId(failed->kind, failed->code)), false,
                                       false);
            }
        return 0;
    case VN_MSG_TRANSACTION_DONE:
        if (const uint32_t* kind = reinterpret_cast<const uint32_t*>(param1))
            if (p && (p->flags & 1) && *kind == CHAR_TRANSACTION_GUILD_TABARD) {
                // Acts only on an answer to this page's own request: the pending bit must be set
                // and the kind must match. The page then asks to be closed.
                p->flags &= ~1u;
                FrameNotify(hdr->frameId, VN_PAGE_NOTIFY_EXIT, 0, 0);
            }
        return 0;
    case VN_GUILD_TABARD_MSG_STATE:
        if (VnGuildTabardState* s = reinterpret_cast<VnGuildTabardState*>(param2))
            if (p)
                *s = VnGuildTabardState{p->mode, (p->flags & 1) != 0, p->zoom, p->design};
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
