// The guild faction adjustment page (vnguildadjustfaction.h).
//
// Everything the page shows follows from four facts, read again on every
// refresh: the character's points of the merchant's faction (stats 1 and
// 3), its lean (which of the two it holds more of), whether it is in a
// guild, and the guild's faction.  The player's name is read once; the
// confirmation box compares the typed text with it over 20 characters,
// case and all, and the donation button is enabled only while they match
// and nothing is issued.  A request is issued only when the character can
// send it (a dead one sends nothing and leaves the page free).
//
// The faction word comes from the server: a word other than 0 or 1 makes
// a page without an adjustment (logged), never an assertion.
#include "qv/ui/game/vendor/vnguildadjustfaction.h"

#include <algorithm>
#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliobj.h"
#include "qv/char/cli/charclipool.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/chat/ctchatlog.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/controls/gmctleditfocus.h"
#include "qv/ui/game/vendor/vnframe.h"
#include "qv/ui/uiart.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    FAC_TITLE_STYLES = 0x8300,
    FAC_TEXT_STYLES = 0x300,
    FAC_BOX_STYLES = 0x300,
    FAC_BUTTON_STYLES = 0x20300,
    FAC_EDIT_STYLES = 0x92E300,
    FAC_TEXT_DONATE = 1010,
    FAC_TEXT_CLOSE = 967,
    FAC_TEXT_PLACEHOLDER = 1009,
    FAC_FLAG_MATCH = 0x1,
    FAC_FLAG_ISSUED = 0x2,
    // Lies outside the faction numbers 0 and 1, so an even character never compares equal to a
    // real faction and has to be tested for by name.
    FAC_LEAN_EVEN = 4,
    FAC_UI_GUILD_A = 0x100000C9,
    FAC_UI_GUILD_B = 0x100000CA,
    FAC_UI_GUILD_C = 0x100000D2,
    // Messages 70 and 71 go from the page down to the confirmation box, and the notifications 6 to
    // 8 go from the box up to the page.
    FAC_BOX_MSG_MATCH = 70,
    FAC_BOX_MSG_PROMPT = 71,
    FAC_BOX_NOTIFY_MATCH = 6,
    FAC_BOX_NOTIFY_CONFIRMED = 7,
    FAC_BOX_NOTIFY_NAME = 8,
};
const float FAC_BUTTON_WIDTH = 120.0f;
const float FAC_BUTTON_HEIGHT = 24.0f;
const float FAC_GAP = 4.0f;

// The stat to read and the text ids for one faction; FacDescription picks one id from the second
// line of members.
struct FactionRow {
    unsigned stat, otherStat, title;
    unsigned moreThan4999, leansOther, upTo2499, otherFaction, from2500, noGuild;
    unsigned confirmHeader, confirmPrompt;
};
// Indexed by faction, and the values follow the order of the members. Faction 0 reads stat 1 and
// faction 1 reads stat 3, which matches the lean computed in FacRead.
const FactionRow s_factions[2] = {
    {1, 3, 1012, 1011, 1013, 1014, 1015, 1016, 1017, 1021, 1020},
    {3, 1, 1018, 31190, 31191, 31192, 31193, 31194, 31195, 1022, 1019},
};

const FactionRow* FacRow(unsigned faction) {
    // Null is how the rest of the code learns that a faction has no adjustment, and it also keeps
    // the server's word from indexing past the two rows.
    return faction < 2 ? &s_factions[faction] : nullptr;
}

// A snapshot taken afresh by each caller and not kept, so decisions always rest on the current
// stats and guild.
struct FacFacts {
    uint32_t points;
    unsigned lean;
    bool inGuild;
    uint32_t guildFaction, guildCount;
    const wchar_t* guildName;
};

// Zeroing the record first leaves the count at 0 for a character without a guild, so the texts
// built from it need no special case.
FacFacts FacRead(const FactionRow& row) {
    FacFacts f = {};
    f.points = CharCliGetStat(row.stat);
    const uint32_t a = CharCliGetStat(1), b = CharCliGetStat(3);
    // Stat 1 above stat 3 gives 0, the reverse gives 1: with 6000 and 2000 the lean is 0, with
    // 3000 in both it is FAC_LEAN_EVEN.
    f.lean = a > b ? 0 : b > a ? 1u : (unsigned)FAC_LEAN_EVEN;
    const uint32_t guild = GuildCliGetOwnGuildIndex();
    f.inGuild = guild != 0;
    // Set before the guild is asked, so a character without a guild never matches faction 0
    // through the zeroed record.
    f.guildFaction = VN_FACTION_NONE;
    if (f.inGuild)
        GuildCliGetGuildFaction(guild, &f.guildFaction, &f.guildCount);
    const wchar_t* name = f.inGuild ? GuildCliGetGuildName(guild) : nullptr;
    // Kept non-null because the text arguments take it directly as a string.
    f.guildName = name ? name : L"";
    return f;
}

bool FacGuildOfFaction(const FacFacts& f, unsigned faction) {
    // An even character passes for either faction; the guild's own faction then decides.
    return f.inGuild && (f.lean == FAC_LEAN_EVEN || f.lean == faction) && f.guildFaction == faction;
}

bool FacCanAdjust(const FacFacts& f, unsigned faction) {
    // The title needs only the test above, while the box and the donation also need the points for
    // a full donation. A character short of points therefore still sees the title.
    return FacGuildOfFaction(f, faction) && f.points > VN_FACTION_POINTS - 1;
}

// The tests run from the most basic obstacle to the least, and the first that applies names the
// text. A character who leans the other way and has no guild is told about the lean.
unsigned FacDescription(const FactionRow& row, const FacFacts& f, unsigned faction) {
    if (f.lean != FAC_LEAN_EVEN && f.lean != faction)
        return row.leansOther;
    if (!f.inGuild)
        return row.noGuild;
    if (f.guildFaction != faction)
        return row.otherFaction;
    // The limits are inclusive from below: 2499 points give upTo2499, 2500 and 4999 give from2500,
    // and 5000 gives moreThan4999.
    return f.points > 4999 ? row.moreThan4999 : f.points > 2499 ? row.from2500 : row.upTo2499;
}

// State of one page frame, owned through the frame's param slot. The confirmation box keeps no
// copy of the name and asks the page for it.
struct FactionPage {
    unsigned frameId;
    std::wstring playerName;    // empty until decoded
    // Tells whether playerName has been set. Until then the box gets a null name and leaves its
    // match state alone.
    bool named;
    unsigned faction;
    // FAC_FLAG_MATCH follows the typed name and FAC_FLAG_ISSUED a running request. Together they
    // form the mask 3 that is tested before a donation.
    unsigned flags;
    VnPageTransaction transaction;
};

FactionPage* FacPageGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<FactionPage*>(*hdr->param) : nullptr;
}

// The parent is laid out again only on a real change, because FacPageLayout leaves hidden children
// out and closes the space they took.
void FacShowChanged(unsigned frame, bool show) {
    if (frame && (FrameIsShown(frame) != 0) != show) {
        FrameShow(frame, show);
        FrameRelayout(FrameGetParentId(frame));
    }
}

// Brings every child in line with the facts and the flags. It can be called at any time after the
// children exist, and each change of a flag must be followed by a call.
void FacRefresh(FactionPage* p) {
    const FactionRow* row = FacRow(p->faction);
    const unsigned id = p->frameId;
    // Without a row there are no texts to pick, so the parts that belong to an adjustment are
    // hidden; the Close button stays.
    if (!row) {
        FacShowChanged(FrameGetChild(id, VN_FACTION_CHILD_TITLE), false);
        FacShowChanged(FrameGetChild(id, VN_FACTION_CHILD_CONFIRM), false);
        FacShowChanged(FrameGetChild(id, VN_FACTION_CHILD_DONATE), false);
        return;
    }
    const FacFacts f = FacRead(*row);
    FacShowChanged(FrameGetChild(id, VN_FACTION_CHILD_TITLE), FacGuildOfFaction(f, p->faction));
    const unsigned text = FacDescription(*row, f, p->faction);
    // All descriptions get the same set of arguments, whichever text was chosen: the count, the
    // points, the price in points, the player's name and the guild's name.
    CtlTextMlSetCodedText(FrameGetChild(id, VN_FACTION_CHILD_DESCRIPTION),
                          TextEncodeIdArgs(text, TEXT_PARAM_NUM1, f.guildCount, TEXT_PARAM_NUM1 + 1, f.points,
                                           TEXT_PARAM_NUM1 + 2, (uint32_t)VN_FACTION_POINTS, TEXT_PARAM_STR1,
                                           p->playerName.c_str(), TEXT_PARAM_STR1 + 1, f.guildName, 0));
    const bool can = FacCanAdjust(f, p->faction);
    const unsigned box = FrameGetChild(id, VN_FACTION_CHILD_CONFIRM);
    FacShowChanged(box, can);
    if (box)
        FrameEnable(box, can && !(p->flags & FAC_FLAG_ISSUED));
    const unsigned donate = FrameGetChild(id, VN_FACTION_CHILD_DONATE);
    FacShowChanged(donate, can);
    if (donate)
        FrameEnable(donate, can && (p->flags & 3) == FAC_FLAG_MATCH);
}

bool FacCanSend() {
    const CharClientBase* character = CharCliGetContext()->playerControlledChar;
    return character && !(character->m_status & CHAR_STATUS_DEAD);
}

// Sends the donation after checking everything again with fresh facts, since points or guild may
// have changed after the button was enabled.
void FacDonate(FactionPage* p) {
    const FactionRow* row = FacRow(p->faction);
    if (!row || (p->flags & 3) != FAC_FLAG_MATCH || !FacCanAdjust(FacRead(*row), p->faction)) {
        LogMsg(LOG_SEVERITY_WARNING, "VnGuildAdjustFaction: no donation now");
        return;
    }
    if (!FacCanSend()) {
        LogMsg(LOG_SEVERITY_WARNING, "VnGuildAdjustFaction: no living character to donate");
        return;
    }
    // Flag and issued mark are set before the request is sent. The refresh reads the flag and
    // disables both the box and the button, which blocks a second donation until the answer comes.
    p->flags |= FAC_FLAG_ISSUED;
    p->transaction.MarkIssued();
    FacRefresh(p);
    CharCliSendGuildAdjust(0, p->faction, VN_FACTION_POINTS);
}

// Stores the player's name and brings page and box in line with it. The box must already exist,
// because its prompt and its match state are set from here.
void FacNamed(FactionPage* p, const wchar_t* decoded) {
    // Zeroed and one longer than the copied length, so the text is terminated even when the name
    // fills all the characters.
    wchar_t name[VN_FACTION_NAME_CHARS + 1] = {};
    ChatCopyUntilBracket(name, decoded ? decoded : L"", VN_FACTION_NAME_CHARS);
    p->playerName = name;
    p->named = true;
    FacRefresh(p);
    const unsigned box = FrameGetChild(p->frameId, VN_FACTION_CHILD_CONFIRM);
    // The prompt message comes before the match question: the box compares the typed text while
    // handling the prompt, and the match message only returns that stored result.
    FrameSendMessage(box, FAC_BOX_MSG_PROMPT, (uintptr_t)p->playerName.c_str(), 0);
    uint32_t match = 0;
    FrameSendMessage(box, FAC_BOX_MSG_MATCH, 0, (uintptr_t)&match);
    p->flags = match ? (p->flags | FAC_FLAG_MATCH) : (p->flags & ~FAC_FLAG_MATCH);
    // A second refresh is needed because the first ran before the match flag was known, and the
    // Donate button depends on it.
    FacRefresh(p);
}

unsigned FacButton(unsigned page, unsigned child, unsigned text, const wchar_t* name) {
    const unsigned button = FrameCreate(page, FAC_BUTTON_STYLES, child, UiCtlBtnProc, nullptr, name);
    if (button)
        CtlBtnSetCodedText(button, TextEncodeId(text));
    return button;
}

void FacPageCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    const VnServiceRecord* record = param1 ? *reinterpret_cast<const VnServiceRecord* const*>(param1) : nullptr;
    // Starts with no faction, so a page whose transaction does not begin has no row and cannot
    // donate.
    FactionPage* p = new FactionPage{hdr->frameId, L"", false, VN_FACTION_NONE, 0, {}};
    *hdr->param = p;
    const unsigned id = hdr->frameId;
    if (!p->transaction.Begin(id, record, CHAR_TRANSACTION_GUILD_ADJUST_FACTION, VN_FACTION_CHILD_ERROR, 0))
        return;
    p->faction = record->pair.a;
    const FactionRow* row = FacRow(p->faction);
    if (!row)
        LogMsg(LOG_SEVERITY_WARNING, "VnGuildAdjustFaction: faction %u from the server has no adjustment",
               p->faction);
    // The title text is set once here, as its numbers are constants; later only its visibility
    // changes.
    if (const unsigned title = FrameCreate(id, FAC_TITLE_STYLES, VN_FACTION_CHILD_TITLE, CtlTextProc, nullptr,
                                           L"TxtTitle")) {
        FrameSetTextStyle(title, 3);
        if (row)
            CtlTextSetCodedText(title, TextEncodeIdArgs(row->title, TEXT_PARAM_NUM1, (uint32_t)VN_FACTION_POINTS,
                                                        TEXT_PARAM_NUM1 + 1, (uint32_t)VN_FACTION_POINTS, 0));
    }
    if (const unsigned text = FrameCreate(id, FAC_TEXT_STYLES, VN_FACTION_CHILD_DESCRIPTION, CtlTextMlProc,
                                          nullptr, L"TxtDescription"))
        FrameSetMouseFlags(text, 0, 0xFFFFFFFFu);
    // A local copy whose address is the create parameter. FacBoxCreate reads the value during the
    // call, so the copy need not live longer.
    unsigned faction = p->faction;
    // The box exists only for a faction with a row; elsewhere its frame is looked up and tested
    // for 0.
    if (row)
        if (const unsigned box = FrameCreate(id, FAC_BOX_STYLES, VN_FACTION_CHILD_CONFIRM, VnGuildFactionConfirmProc,
                                             &faction, L"Confirm"))
            FramePushClass(box, UiArtInsetProc, 4);
    if (const unsigned donate = FacButton(id, VN_FACTION_CHILD_DONATE, FAC_TEXT_DONATE, L"BtnDonate"))
        FrameEnable(donate, false);
    FacButton(id, VN_FACTION_CHILD_CLOSE, FAC_TEXT_CLOSE, L"BtnClose");
    if (row) {
        // The player's name is plain text: it is taken as it stands.
        const wchar_t* name = CharCliGetPlayerName(MissionCliGetPlayerId());
        if (name)
            FacNamed(p, name);
        else
            LogMsg(LOG_SEVERITY_WARNING, "VnGuildAdjustFaction: the player has no name yet");
    }
    // Also covers the pages FacNamed did not refresh: those without a row or without a name.
    FacRefresh(p);
    // Registered last, so each of these messages finds the children in place when it triggers a
    // refresh.
    for (unsigned msg : {(unsigned)CHAR_UI_STAT_CHANGED, (unsigned)FAC_UI_GUILD_A, (unsigned)FAC_UI_GUILD_B,
                         (unsigned)FAC_UI_GUILD_C})
        FrameRegisterMessage(id, msg);
}

// Stacks the visible parts downwards from the top edge and puts the two buttons on the bottom
// edge.
void FacPageLayout(unsigned page, float w, float h) {
    auto place = [](unsigned child, float x, float y, float cw, float ch) {
        const FramePointF at = {x, y};
        const FrameSizeF size = {std::max(0.0f, cw), std::max(0.0f, ch)};
        FrameSetPlacementEx(child, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
    };
    float top = h;
    const FrameSizeF limits = {w, 0};
    for (unsigned code : {(unsigned)VN_FACTION_CHILD_TITLE, (unsigned)VN_FACTION_CHILD_DESCRIPTION,
                          (unsigned)VN_FACTION_CHILD_CONFIRM}) {
        const unsigned child = FrameGetChild(page, code);
        // Hidden parts take no space, so the description moves up when the title is not shown.
        if (!child || !FrameIsShown(child))
            continue;
        // The box gets at least 80, the texts at least 16. With h = 300, a title of 16 lies at
        // 284, a description of 60 at 280 - 60 = 220, and the box at 216 - 80 = 136.
        const float ch = std::max(code == VN_FACTION_CHILD_CONFIRM ? 80.0f : 16.0f, FrameCalcDims(child, &limits).h);
        place(child, 0, top - ch, w, ch);
        top -= ch + FAC_GAP;
    }
    if (const unsigned close = FrameGetChild(page, VN_FACTION_CHILD_CLOSE))
        place(close, w - FAC_BUTTON_WIDTH, 0, FAC_BUTTON_WIDTH, FAC_BUTTON_HEIGHT);
    if (const unsigned donate = FrameGetChild(page, VN_FACTION_CHILD_DONATE))
        place(donate, w - 2 * FAC_BUTTON_WIDTH - FAC_GAP, 0, FAC_BUTTON_WIDTH, FAC_BUTTON_HEIGHT);
}

// ---- the confirmation box ----

struct ConfirmBox {
    // The box keeps only its frame and faction; whether the typed name matches is stored as user
    // data on the edit frame.
    unsigned frameId;
    unsigned faction;
};

// An empty name never matches, otherwise an empty edit field would count as a confirmation.
bool FacTypedMatches(unsigned box, const wchar_t* name) {
    wchar_t typed[VN_FACTION_NAME_CHARS + 1] = {};
    // The capacity passed equals the size of the buffer, which includes the place for the
    // terminator.
    CtlEditGetText(FrameGetChild(box, VN_FACTION_CONFIRM_CHILD_EDIT), VN_FACTION_NAME_CHARS + 1, typed);
    return name && name[0] && !StrCmp(typed, name, VN_FACTION_NAME_CHARS);
}

void FacBoxCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    // The parameter is the address of the pointer given at creation, hence the double dereference.
    // A missing one leaves the box without a faction, and then header and prompt stay empty.
    const unsigned* faction = param1 ? *reinterpret_cast<const unsigned* const*>(param1) : nullptr;
    ConfirmBox* b = new ConfirmBox{hdr->frameId, faction ? *faction : (unsigned)VN_FACTION_NONE};
    *hdr->param = b;
    const FactionRow* row = FacRow(b->faction);
    if (const unsigned header = FrameCreate(hdr->frameId, FAC_TEXT_STYLES, VN_FACTION_CONFIRM_CHILD_HEADER,
                                            CtlTextMlProc, nullptr, nullptr)) {
        FrameSetMouseFlags(header, 0, 0xFFFFFFFFu);
        FrameSetTextStyle(header, 8);
        if (row)
            CtlTextMlSetCodedText(header, TextEncodeId(row->confirmHeader));
    }
    if (const unsigned prompt = FrameCreate(hdr->frameId, FAC_TEXT_STYLES, VN_FACTION_CONFIRM_CHILD_PROMPT,
                                            CtlTextMlProc, nullptr, nullptr))
        FrameSetMouseFlags(prompt, 0, 0xFFFFFFFFu);
    if (const unsigned edit = FrameCreate(hdr->frameId, FAC_EDIT_STYLES, VN_FACTION_CONFIRM_CHILD_EDIT,
                                          GmCtlEditReleaseFocusProc, nullptr, L"EditName")) {
        FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, VN_FACTION_NAME_CHARS + 1, 0);
        FrameSendMessage(edit, CTL_EDIT_MSG_SET_PLACEHOLDER, (uintptr_t)TextEncodeId(FAC_TEXT_PLACEHOLDER), 0);
        // The user data holds the last match result, 0 or 1. It starts at 0 because nothing has
        // been typed.
        FrameSetUserData(edit, 0);
    }
}

// Header, prompt and edit field are stacked from the top, each as high as its text needs at the
// box width.
void FacBoxLayout(unsigned box, float w, float h) {
    float top = h;
    const FrameSizeF limits = {w, 0};
    for (unsigned code : {(unsigned)VN_FACTION_CONFIRM_CHILD_HEADER, (unsigned)VN_FACTION_CONFIRM_CHILD_PROMPT,
                          (unsigned)VN_FACTION_CONFIRM_CHILD_EDIT}) {
        const unsigned child = FrameGetChild(box, code);
        if (!child)
            continue;
        const float ch = std::max(code == VN_FACTION_CONFIRM_CHILD_EDIT ? 22.0f : 14.0f,
                                  FrameCalcDims(child, &limits).h);
        // With h = 80 and the smallest heights the parts lie at 66, 48 and 22. When a long prompt
        // uses up the space, the edit field stops at the bottom edge rather than below the box.
        const FramePointF at = {0, std::max(0.0f, top - ch)};
        const FrameSizeF size = {w, ch};
        FrameSetPlacementEx(child, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
        top -= ch + FAC_GAP;
    }
}

}  // namespace

// Gives other code the text the page would show, from facts read at the call, without needing a
// page. The result is 0 for a faction without a row.
unsigned VnGuildFactionDescription(unsigned faction) {
    const FactionRow* row = FacRow(faction);
    return row ? FacDescription(*row, FacRead(*row), faction) : 0;
}

int VnGuildAdjustFactionProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    FactionPage* p = FacPageGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (*hdr->param) {
            // Reached when the slot is already filled; the existing page is kept.
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        FacPageCreate(hdr, param1);
        break;
    case FRAME_MSG_DESTROY:
        delete p;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (r->clientWidth > 0 && r->clientHeight > 0)
                FacPageLayout(hdr->frameId, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!n || !p)
            break;
        if (n->childId == VN_FACTION_CHILD_DONATE && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            FacDonate(p);
        } else if (n->childId == VN_FACTION_CHILD_CLOSE && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
            FrameNotify(hdr->frameId, VN_PAGE_NOTIFY_EXIT, 0, 0);
        } else if (n->childId == VN_FACTION_CHILD_CONFIRM) {
            if (n->notifyId == FAC_BOX_NOTIFY_MATCH) {
                // The box reports only changes of the match, so the flag keeps its value between
                // two notifications.
                p->flags = n->param1 ? (p->flags | FAC_FLAG_MATCH) : (p->flags & ~FAC_FLAG_MATCH);
                FacRefresh(p);
            } else if (n->notifyId == FAC_BOX_NOTIFY_CONFIRMED) {
                // Enter in the box takes the way of a click on Donate, so both end in FacDonate
                // and its checks.
                FrameSendMessage(FrameGetChild(hdr->frameId, VN_FACTION_CHILD_DONATE), CTL_BTN_MSG_CLICK, 0, 0);
            } else if (n->notifyId == FAC_BOX_NOTIFY_NAME && n->param2) {
                *reinterpret_cast<const wchar_t**>(n->param2) = p->named ? p->playerName.c_str() : nullptr;
            }
        }
        break;
    }
    case VN_MSG_TRANSACTION_FAILED:
    case VN_MSG_TRANSACTION_DONE:
        // Answers count only while a donation is running. Success and failure are treated alike:
        // the page becomes free again, and the refresh shows the points as they now stand.
        if (p && (p->flags & FAC_FLAG_ISSUED) &&
            p->transaction.OnMessage(hdr->msgId, param1) != VnPageTransaction::ANSWER_NONE) {
            p->flags &= ~FAC_FLAG_ISSUED;
            FacRefresh(p);
        }
        return 0;
    case CHAR_UI_STAT_CHANGED:
    case FAC_UI_GUILD_A:
    case FAC_UI_GUILD_B:
    case FAC_UI_GUILD_C:
        if (p)
            FacRefresh(p);
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int VnGuildFactionConfirmProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    ConfirmBox* b = hdr->param ? static_cast<ConfirmBox*>(*hdr->param) : nullptr;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        FacBoxCreate(hdr, param1);
        break;
    case FRAME_MSG_DESTROY:
        delete b;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_ENABLED:
        // Passes the state of the box on to the edit field, which is how the refresh stops typing
        // during a request.
        FrameEnable(FrameGetChild(hdr->frameId, VN_FACTION_CONFIRM_CHILD_EDIT), FrameIsEnabled(hdr->frameId));
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (r->clientWidth > 0 && r->clientHeight > 0)
                FacBoxLayout(hdr->frameId, r->clientWidth, r->clientHeight);
        break;
    // Returns the stored result without comparing again; the prompt message and the typing handler
    // keep it current.
    case FAC_BOX_MSG_MATCH:
        if (param2)
            *reinterpret_cast<uint32_t*>(param2) =
                FrameGetUserData(FrameGetChild(hdr->frameId, VN_FACTION_CONFIRM_CHILD_EDIT));
        return 1;
    case FAC_BOX_MSG_PROMPT: {
        const wchar_t* name = reinterpret_cast<const wchar_t*>(param1);
        const FactionRow* row = b ? FacRow(b->faction) : nullptr;
        // Without a name or a faction the prompt and the stored match stay as they were.
        if (!name || !row)
            return 1;
        const uint32_t guild = GuildCliGetOwnGuildIndex();
        const wchar_t* guildName = guild ? GuildCliGetGuildName(guild) : nullptr;
        CtlTextMlSetCodedText(FrameGetChild(hdr->frameId, VN_FACTION_CONFIRM_CHILD_PROMPT),
                              TextEncodeIdArgs(row->confirmPrompt, TEXT_PARAM_STR1, name, TEXT_PARAM_STR1 + 1,
                                               guildName ? guildName : L"", 0));
        // The match is computed anew because the name may arrive after text was typed. No
        // notification goes out here; the page asks with FAC_BOX_MSG_MATCH instead.
        FrameSetUserData(FrameGetChild(hdr->frameId, VN_FACTION_CONFIRM_CHILD_EDIT),
                         FacTypedMatches(hdr->frameId, name) ? 1 : 0);
        return 1;
    }
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!n || n->childId != VN_FACTION_CONFIRM_CHILD_EDIT)
            break;
        const unsigned edit = FrameGetChild(hdr->frameId, VN_FACTION_CONFIRM_CHILD_EDIT);
        if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
            const wchar_t* name = nullptr;
            // The page fills in the name before this call returns, so it can be used right after.
            // It stays null while the page has no name.
            FrameNotify(hdr->frameId, FAC_BOX_NOTIFY_NAME, 0, (uintptr_t)&name);
            if (name) {
                const unsigned match = FacTypedMatches(hdr->frameId, name) ? 1 : 0;
                // Only a change is reported, so typing on without reaching or leaving the match
                // causes no refresh of the page.
                if (match != FrameGetUserData(edit)) {
                    FrameSetUserData(edit, match);
                    FrameNotify(hdr->frameId, FAC_BOX_NOTIFY_MATCH, match, 0);
                }
            }
        } else if (n->notifyId == CTL_EDIT_NOTIFY_ENTER && FrameGetUserData(edit)) {
            // Enter without a match is ignored here, so the page hears of a confirmation only for
            // the right name.
            FrameNotify(hdr->frameId, FAC_BOX_NOTIFY_CONFIRMED, 0, 0);
        }
        break;
    }
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
