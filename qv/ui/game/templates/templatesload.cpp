// Template load window (templates.h): pick a stored template of one type
// and apply it to one agent (the controlled character or a hero).  The
// list greys what does not fit the agent, the summary shows the selected
// template, and the load button is enabled only when the template can be
// applied, its tip telling why not.  Loading applies, reports the outcome
// on the chat log and closes the window.  When the hero goes away the
// window stays, with a red warning line, and nothing can be loaded.
#include <string.h>

#include <algorithm>
#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "qv/account/cli/accttemplate.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/templates/templates.h"
#include "qv/ui/game/templates/templatesint.h"
#include "qv/ui/uitip.h"

namespace {

enum : unsigned {
    TLOAD_BUTTON_STYLES = 0x20100,
    TLOAD_SUMMARY_STYLES = 0x1100,
    TLOAD_LIST_STYLES = 0,
};
const float TLOAD_BUTTON_MIN = 100.0f;
const float TLOAD_LIST_MIN = 120.0f;

// One per window, allocated by TLoadCreate, kept in the frame's param slot and freed on
// FRAME_MSG_DESTROY. A type still at TEMPLATES_TYPE_NONE marks a window created with unusable
// data, and an agent of 0 means nothing can be loaded.
struct TLoadState {
    unsigned frame;
    unsigned type;
    uint32_t agent;
    // Copied at creation, so the warning line can still name the hero after agent has been set to
    // 0.
    std::wstring agentName;     // coded
};

// Null before TLoadCreate has filled the slot and again after destruction has cleared it, so the
// message cases test the result before using it.
TLoadState* TLoadGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<TLoadState*>(*hdr->param) : nullptr;
}

unsigned TLoadChild(const TLoadState* s, unsigned child) { return FrameGetChild(s->frame, child); }

TemplatesListSelection TLoadSelection(const TLoadState* s) {
    // These starting values are what the callers get when there is no list to fill them in.
    TemplatesListSelection sel = {0, 1};
    if (const unsigned list = TLoadChild(s, TEMPLATES_LOAD_CHILD_LIST))
        FrameSendMessage(list, TEMPLATES_LIST_MSG_GET_SELECTION, (uintptr_t)&sel, 0);
    return sel;
}

// Sole place that decides which of the load and open buttons is shown, whether load is enabled and
// what its tip says. It derives everything afresh from the list's selection and s->agent, so it
// must run again whenever the selection, the agent or the party changes.
void TLoadButtons(TLoadState* s) {
    const TemplatesListSelection sel = TLoadSelection(s);
    bool enable = false;
    std::wstring tip;
    const unsigned load = TLoadChild(s, TEMPLATES_LOAD_CHILD_LOAD);
    const unsigned open = TLoadChild(s, TEMPLATES_LOAD_CHILD_OPEN);
    if (sel.isTemplate) {
        // A template entry with id 0, or a window without an agent, falls through with enable
        // false and an empty tip: the load button is shown but disabled.
        if (sel.id && s->agent) {
            AccountTemplateDataSkill skill = {};
            AccountTemplateDataEquip equip = {};
            unsigned result = ACCOUNT_TEMPLATE_ERROR_NONE;
            // A template that cannot be read also leaves the button disabled without a tip; its
            // error code is turned into text only by TLoadLoad.
            if (TemplatesLoad(sel.id, &skill, &equip, &result)) {
                uint32_t flags = 0, profession = TEMPLATES_PROFESSION_NONE, primary = 0, secondary = 0;
                if (s->type == ACCOUNT_TEMPLATE_TYPE_EQUIP) {
                    enable = TemplatesEquipmentCanApply(s->agent, equip, &flags, &profession);
                    // The error text takes 0 for no profession, so TEMPLATES_PROFESSION_NONE, the
                    // starting value, must not be passed on as if it were a profession number.
                    primary = profession < TEMPLATES_PROFESSION_NONE ? profession : 0;
                } else {
                    enable = TemplatesSkillsCanApply(s->agent, skill, &flags);
                    primary = (uint32_t)skill.profPrimary;
                    secondary = (uint32_t)skill.profSecondary;
                }
                // Only the two profession flags produce a tip. A refusal for another reason
                // disables the button silently.
                if (!enable && (flags & (TEMPLATES_APPLY_PROFESSION | TEMPLATES_APPLY_SECONDARY)))
                    if (const wchar_t* text = TemplatesGetApplyErrorText(s->agent, flags, primary, secondary))
                        tip = text;
                if (s->type == ACCOUNT_TEMPLATE_TYPE_SKILL && PartyCliHasParty())
                    enable = false;
            }
        }
        FrameShow(load, 1);
        FrameShow(open, 0);
    } else {
        // Among entries that are no template, a nonzero id is a folder to open and id 0 is the way
        // up, so the same button changes its label between the two.
        if (open)
            CtlBtnSetCodedText(open, TextEncodeId(sel.id ? TEMPLATES_TEXT_OPEN_FOLDER : TEMPLATES_TEXT_UP));
        FrameShow(load, 0);
        FrameShow(open, 1);
    }
    if (load) {
        FrameEnable(load, enable ? 1 : 0);
        // Clearing matters as much as setting, or the reason for an earlier selection would stay
        // on the button. The size passed is in bytes and counts the terminating null: with the
        // two-byte wchar_t of Windows, a tip of 10 characters gives (10 + 1) * 2 = 22.
        if (tip.empty())
            FrameClearTip(load);
        else
            FrameSetTip(load, 0, UiTipTextProc, tip.c_str(), (unsigned)((tip.size() + 1) * sizeof(wchar_t)));
    }
    // TLoadLayout gives hidden buttons no place, so swapping load and open calls for a new layout.
    FrameRelayout(s->frame);
}

// Reads the selection and the template again instead of relying on what TLoadButtons saw, then
// applies, reports and closes. With no template or no agent it returns early and the window stays
// open.
void TLoadLoad(TLoadState* s) {
    const TemplatesListSelection sel = TLoadSelection(s);
    if (!sel.isTemplate || !sel.id || !s->agent)
        return;
    const wchar_t* leaf = AcctCliGetTemplateName(sel.id);
    // A copy, so the chat line does not depend on the account code's pointer after the template
    // has been loaded and applied. A missing name becomes an empty one.
    const std::wstring name = leaf ? leaf : L"";
    AccountTemplateDataSkill skill = {};
    AccountTemplateDataEquip equip = {};
    unsigned result = ACCOUNT_TEMPLATE_ERROR_NONE;
    unsigned text;
    if (TemplatesLoad(sel.id, &skill, &equip, &result)) {
        if (s->type == ACCOUNT_TEMPLATE_TYPE_EQUIP)
            TemplatesEquipmentApply(s->agent, equip);
        else
            TemplatesSkillsApply(s->agent, skill);
        text = TEMPLATES_TEXT_LOADED;
    } else {
        // Data and file errors have their own texts; any other code ends up as the name error.
        text = result == ACCOUNT_TEMPLATE_ERROR_DATA   ? TEMPLATES_TEXT_LOAD_ERR_DATA
               : result == ACCOUNT_TEMPLATE_ERROR_FILE ? TEMPLATES_TEXT_LOAD_ERR_FILE
                                                       : TEMPLATES_TEXT_LOAD_ERR_NAME;
    }
    const wchar_t* typeText = TemplatesGetTypeText(ACCOUNT_TEMPLATE_STORE_LOCAL, s->type);
    // Key and value pairs ended by 0. The offset added to each key is the argument's position:
    // agent 0, type 1, name 2. The template name goes in as a plain string, the other two as coded
    // text.
    TemplatesPostChat(TextEncodeIdArgs(text, TEXT_PARAM_CODED1, s->agentName.c_str(), TEXT_PARAM_CODED1 + 1,
                                       typeText ? typeText : TextEncodeId(TEMPLATES_TEXT_NONE), TEXT_PARAM_STR1 + 2,
                                       name.c_str(), 0));
    // Must stay last, because destroying the frame leads to the FRAME_MSG_DESTROY case that
    // deletes s.
    FrameDestroy(s->frame);
}

void TLoadAgentGone(TLoadState* s) {
    // Cleared before TLoadButtons runs below, since that is what makes it disable loading. It also
    // makes a repeated hero gone message fall through the check in TemplatesLoadProc.
    s->agent = 0;
    TemplatesWarningLine(s->frame, TEMPLATES_LOAD_CHILD_WARNING,
                         TextEncodeIdArgs(TEMPLATES_TEXT_LOAD_AGENT_GONE, TEXT_PARAM_CODED1, s->agentName.c_str(), 0));
    // The list and the summary were each given the agent at creation, so each has to be told
    // separately that there is none now.
    if (const unsigned list = TLoadChild(s, TEMPLATES_LOAD_CHILD_LIST))
        FrameSendMessage(list, TEMPLATES_LIST_MSG_SET_AGENT, 0, 0);
    if (const unsigned summary = TLoadChild(s, TEMPLATES_LOAD_CHILD_SUMMARY))
        FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_SET_AGENT, 0, 0);
    TLoadButtons(s);
}

void TLoadCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    // param1 points at a pointer to the creation data, hence the double indirection.
    const TemplatesUiTypeAgent* c = param1 ? *reinterpret_cast<const TemplatesUiTypeAgent* const*>(param1) : nullptr;
    const unsigned frame = hdr->frameId;
    // The state is stored before the data is checked, so even a refused window has one. Its type
    // stays TEMPLATES_TYPE_NONE, which the child and party messages test for and ignore; it gets
    // no children and registers for no messages.
    TLoadState* s = new TLoadState{frame, TEMPLATES_TYPE_NONE, 0, {}};
    *hdr->param = s;
    if (!c || c->type >= ACCOUNT_TEMPLATE_TYPES || !c->agent) {
        LogMsg(LOG_SEVERITY_WARNING, "TemplatesLoad: created without a type and an agent");
        return;
    }
    s->type = c->type;
    s->agent = c->agent;
    const wchar_t* name = CharCliGetAgentName(s->agent);
    s->agentName = name ? name : TextEncodeId(TEMPLATES_TEXT_NONE);
    TemplatesButton(frame, TLOAD_BUTTON_STYLES, TEMPLATES_LOAD_CHILD_CLOSE, TEMPLATES_TEXT_CLOSE);
    TemplatesButton(frame, TLOAD_BUTTON_STYLES, TEMPLATES_LOAD_CHILD_LOAD, TEMPLATES_TEXT_APPLY);
    TemplatesButton(frame, TLOAD_BUTTON_STYLES, TEMPLATES_LOAD_CHILD_OPEN, TEMPLATES_TEXT_OPEN_FOLDER);
    TemplatesButton(frame, TLOAD_BUTTON_STYLES, TEMPLATES_LOAD_CHILD_REFRESH, TEMPLATES_TEXT_REFRESH);
    if (unsigned summary = FrameCreate(frame, TLOAD_SUMMARY_STYLES, TEMPLATES_LOAD_CHILD_SUMMARY,
                                       TemplatesSummaryProc, nullptr, L"Summary"))
        FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_SET_AGENT, s->agent, 0);
    if (unsigned list = FrameCreate(frame, TLOAD_LIST_STYLES, TEMPLATES_LOAD_CHILD_LIST, TemplatesListProc, nullptr,
                                    L"List")) {
        FrameSendMessage(list, TEMPLATES_LIST_MSG_SET_AGENT, s->agent, 0);
        FrameSendMessage(list, TEMPLATES_LIST_MSG_SET_TYPE, s->type, 0);
    }
    // Needs the buttons and the list to exist already, as it looks them up by child id.
    TLoadButtons(s);
    FrameRegisterMessage(frame, TEMPLATES_UI_HERO_GONE);
    FrameRegisterMessage(frame, TEMPLATES_UI_PARTY_CHANGED);
}

// Works from the bottom up: the button row, then the summary, then the list in what is left. Along
// the way it derives the window's minimum height from the measured parts.
void TLoadLayout(TLoadState* s, float w, float h) {
    FrameRectF r = {0, 0, w, h};
    float d = 0;
    for (unsigned child : {TEMPLATES_LOAD_CHILD_CLOSE, TEMPLATES_LOAD_CHILD_LOAD, TEMPLATES_LOAD_CHILD_OPEN}) {
        const unsigned b = TLoadChild(s, child);
        // Load and open are never shown together, so skipping the hidden one lets the other move
        // up in the row.
        if (!b || !FrameIsShown(b))
            continue;
        FrameMarginsParams p = {};
        p.inputMask = 0x2;
        p.width = TLOAD_BUTTON_MIN;
        FrameSetMargins(b, 0x89, &r, &p);
        // p.h is read back after the call; d ends up as the height of the tallest button.
        d = std::max(d, p.h);
    }
    if (const unsigned refresh = TLoadChild(s, TEMPLATES_LOAD_CHILD_REFRESH)) {
        FrameMarginsParams p = {};
        p.inputMask = 0x2;
        p.width = TLOAD_BUTTON_MIN;
        FrameSetMargins(refresh, 0x85, &r, &p);
        d = std::max(d, p.h);
    }
    // Starts again from the whole client area and takes the button row off once, so the summary
    // and list are not narrowed by the buttons placed above.
    r = {0, 0, w, h};
    FrameMarginsOffset(d + 1, FRAME_MARGINS_BOTTOM, &r);
    float f = 0;
    if (const unsigned summary = TLoadChild(s, TEMPLATES_LOAD_CHILD_SUMMARY)) {
        FrameMarginsParams p = {};
        FrameSetMargins(summary, 0x121, &r, &p);
        f = p.h;
    }
    FrameMarginsOffset(3, FRAME_MARGINS_BOTTOM, &r);
    // Adding 0.5 before the cast rounds to the nearest whole unit. With d = 24.6 and f = 80 the
    // sum is 24.6 + 120 + 1 + 80 + 3 + 0.5 = 229.1, giving 229.
    const FrameSizeI min = {0, (int)(d + TLOAD_LIST_MIN + 1 + f + 3 + 0.5f)};
    FrameSetMinSize(s->frame, &min);
    if (const unsigned list = TLoadChild(s, TEMPLATES_LOAD_CHILD_LIST)) {
        FrameMarginsParams p = {};
        FrameSetMargins(list, 0x60, &r, &p);
    }
    if (const unsigned warning = TLoadChild(s, TEMPLATES_LOAD_CHILD_WARNING)) {
        // Placed against the full client area and not against r, so the warning takes no room from
        // the other children.
        FrameRectF top = {0, 0, w, h};
        FrameMarginsParams p = {};
        FrameSetMargins(warning, 0x130, &top, &p);
    }
}

}  // namespace

// Cases that break go on to FrameDefProc, those that return 0 end there.
int TemplatesLoadProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    TLoadState* s = TLoadGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (*hdr->param) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        TLoadCreate(hdr, param1);
        break;
    case FRAME_MSG_DESTROY:
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        if (!s || !n || s->type >= ACCOUNT_TEMPLATE_TYPES)
            break;
        const unsigned list = TLoadChild(s, TEMPLATES_LOAD_CHILD_LIST);
        const unsigned summary = TLoadChild(s, TEMPLATES_LOAD_CHILD_SUMMARY);
        switch (n->childId) {
        case TEMPLATES_LOAD_CHILD_CLOSE:
            if (n->notifyId == 6) {
                FrameDestroy(hdr->frameId);
                return 0;
            }
            break;
        case TEMPLATES_LOAD_CHILD_LOAD:
            if (n->notifyId == 6) {
                TLoadLoad(s);
                return 0;
            }
            break;
        case TEMPLATES_LOAD_CHILD_OPEN:
            if (n->notifyId == 6 && list) {
                FrameSendMessage(list, TEMPLATES_LIST_MSG_ENTER, 0, 0);
                // Entering a folder changes what is selected, so the button's label and visibility
                // are worked out again.
                TLoadButtons(s);
                return 0;
            }
            break;
        case TEMPLATES_LOAD_CHILD_REFRESH:
            if (n->notifyId == 6 && list) {
                FrameSendMessage(list, TEMPLATES_LIST_MSG_REBUILD, 0, 0);
                return 0;
            }
            break;
        case TEMPLATES_LOAD_CHILD_LIST:
            if (n->notifyId == TEMPLATES_LIST_NOTIFY_RELEASED) {
                TLoadButtons(s);
                if (summary)
                    FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_SET_TEMPLATE, 0, 0);
            } else if (n->notifyId == TEMPLATES_LIST_NOTIFY_ACTIVATED) {
                // Goes through the load button instead of calling TLoadLoad, so activating an
                // entry obeys the same shown and enabled state as pressing the button.
                if (const unsigned load = TLoadChild(s, TEMPLATES_LOAD_CHILD_LOAD))
                    if (FrameIsShown(load) && FrameIsEnabled(load))
                        FrameSendMessage(load, CTL_BTN_MSG_CLICK, 0, 0);
            } else if (n->notifyId == TEMPLATES_LIST_NOTIFY_SELECTED && n->param1) {
                // Copied first, because the record belongs to the sender and TLoadButtons sends
                // messages of its own before sel is used.
                const TemplatesListSelection sel = *reinterpret_cast<const TemplatesListSelection*>(n->param1);
                TLoadButtons(s);
                // Selecting a folder leaves the summary on the template it showed before.
                if (sel.isTemplate && summary && FrameIsValid(summary))
                    FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_SET_TEMPLATE, sel.id, 0);
            }
            return 0;
        default:
            break;
        }
        break;
    }
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (s)
                TLoadLayout(s, r->clientWidth, r->clientHeight);
        break;
    case TEMPLATES_UI_HERO_GONE:
        // The second 32-bit value of the message data is compared with the agent, so the loss of
        // some other hero is ignored.
        if (s && s->agent && param1 && reinterpret_cast<const uint32_t*>(param1)[1] == s->agent)
            TLoadAgentGone(s);
        return 0;
    case TEMPLATES_UI_PARTY_CHANGED:
        // The agent may already be 0 here; TLoadButtons then keeps loading disabled whatever the
        // party does.
        if (s && s->type < ACCOUNT_TEMPLATE_TYPES)
            TLoadButtons(s);
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
