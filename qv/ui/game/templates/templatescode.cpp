// Template code window (templates.h): a build as its template code, with
// its summary, a name, and buttons to apply it to the controlled
// character, save it, or put a "[name;code]" link into the chat input.
//
// Opened for an agent it shows that agent's current build (for equipment
// once the item client answers with the inventory's equipment record);
// opened with a code (a chat link, a summary's code button) it decodes the
// code field on every change.  Every code reaches the records only through
// the account client's decoder: a code that does not decode leaves the
// summary empty and apply, save and link disabled.
#include <string.h>

#include <algorithm>
#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/const/constskill.h"
#include "qv/item/cli/itemcli.h"
#include "qv/party/cli/partycli.h"
#include "qv/ui/game/gmitemhelpers.h"
#include "qv/ui/game/templates/templates.h"
#include "qv/ui/uictlskin.h"

namespace {

// Runs one window around a TCodeState whose record is filled in one of three ways: read from an
// agent, taken from the item client's record, or decoded from the code field. TCodeShow goes from
// record to code text and TCodeParse from code text to record; both finish in TCodeButtons, which
// enables the buttons and wipes the records on failure. TCodeUpdateSummary then shows what is
// left, so it has to run after them. Link, save and apply read the stored record, not the text of
// the code field. TCodeArrange serves both measuring and placing, so the two cannot drift apart.
enum : unsigned {
    TCODE_BUTTON_STYLES = 0x20300,
    TCODE_LABEL_STYLES = 0x20300,
    TCODE_CODE_STYLES = 0x300,
    TCODE_NAME_STYLES = 0x20300,
    TCODE_SUMMARY_STYLES = 0x300,
    // Tags the decoded title request in TCodeShow, so that FRAME_MSG_DECODED_TEXT can tell its
    // answer from other decoded texts.
    TCODE_TITLE_SLOT = 5,
    // Used both as the edit control's limit and as the read limit in TCodeParse; the two must
    // agree or a long code would be cut when read.
    TCODE_CODE_CHARS = 1024,
};
// Fixed width of the name and code fields. Twice this value, 600, is also the widest the summary
// is measured at.
const float TCODE_FIELD_WIDTH = 300.0f;
const float TCODE_BUTTON_MIN = 100.0f;

// Per-window state, allocated in TCodeCreate and deleted on FRAME_MSG_DESTROY. Of the two records,
// the one selected by type is in use; the other stays zeroed.
struct TCodeState {
    unsigned frame;
    AccountTemplateDataEquip equip;
    AccountTemplateDataSkill skill;
    std::wstring agentName;     // coded
    // 0 when the window was opened with a code instead of for an agent; this selects the path in
    // TCodeCreate and the reaction to party changes.
    uint32_t agent;
    // Separate from decoded: a code that fails to decode leaves valid true and decoded false,
    // while an equipment window still waiting for its record has both false. The summary shows a
    // build when both are true.
    bool valid;                 // the record is complete (decoded or read from the agent)
    bool decoded;               // the record is a template: shown, applied, saved
    unsigned type;
};

// The frame keeps the state pointer in the slot hdr->param points to; the result is null before
// creation, so callers in the window procedure test it.
TCodeState* TCodeGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<TCodeState*>(*hdr->param) : nullptr;
}

unsigned TCodeChild(const TCodeState* s, unsigned child) { return FrameGetChild(s->frame, child); }

// Reads into a buffer with room for limit characters plus the terminator, then cuts it at the
// first null. A missing control reads as empty text, which callers treat like an empty field.
std::wstring TCodeEditText(unsigned edit, unsigned limit) {
    if (!edit)
        return std::wstring();
    std::wstring buffer(limit + 1, L'\0');
    CtlEditGetText(edit, limit + 1, &buffer[0]);
    buffer.resize(wcslen(buffer.c_str()));
    return buffer;
}

// Recomputes which buttons are usable. Save needs a valid template, link also needs a name, and
// apply also needs the controlled character to accept the build. With ok false both records are
// zeroed, so no build from an earlier code stays behind.
void TCodeButtons(TCodeState* s, bool ok) {
    bool can = false;
    if (ok) {
        const uint32_t controlled = CharCliGetControlledAgent();
        if (controlled) {
            // A skill build is also refused while the character has a party, which is why the
            // window follows TEMPLATES_UI_PARTY_CHANGED. Equipment has no such condition.
            if (s->type == ACCOUNT_TEMPLATE_TYPE_SKILL)
                can = TemplatesSkillsCanApply(controlled, s->skill, nullptr) && !PartyCliHasParty();
            else
                can = TemplatesEquipmentCanApply(controlled, s->equip, nullptr, nullptr);
        }
    }
    const bool named = !TCodeEditText(TCodeChild(s, TEMPLATES_CODE_CHILD_NAME), TEMPLATES_PATH_CHARS).empty();
    FrameEnable(TCodeChild(s, TEMPLATES_CODE_CHILD_APPLY), ok && can);
    FrameEnable(TCodeChild(s, TEMPLATES_CODE_CHILD_SAVE), ok);
    FrameEnable(TCodeChild(s, TEMPLATES_CODE_CHILD_LINK), ok && named);
    if (!ok) {
        memset(&s->equip, 0, sizeof s->equip);
        memset(&s->skill, 0, sizeof s->skill);
    }
}

void TCodeUpdateSummary(TCodeState* s) {
    const unsigned summary = TCodeChild(s, TEMPLATES_CODE_CHILD_SUMMARY);
    if (!summary)
        return;
    // The title names the agent the build came from; a window opened with a code has no agent and
    // gets its heading through SET_NAME in TCodeCreate. The name is still coded text, hence the
    // coded parameter.
    if (s->agent && !s->agentName.empty())
        FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_SET_TITLE,
                         (uintptr_t)TextEncodeIdArgs(s->type == ACCOUNT_TEMPLATE_TYPE_SKILL
                                                         ? TEMPLATES_TEXT_TITLE_SKILLS_OF
                                                         : TEMPLATES_TEXT_TITLE_EQUIP_OF,
                                                     TEXT_PARAM_CODED1, s->agentName.c_str(), 0),
                         0);
    if (s->valid && s->decoded) {
        if (s->type == ACCOUNT_TEMPLATE_TYPE_SKILL)
            FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_SET_SKILL, (uintptr_t)&s->skill, 0);
        else
            FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_SET_EQUIP, (uintptr_t)&s->equip, 0);
    } else {
        // Template id 0 stands for no template, so a build shown earlier does not remain after a
        // code fails to decode.
        FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_SET_TEMPLATE, 0, 0);
    }
    // The summary's height depends on what it shows, and the rows below are placed from that
    // height.
    FrameRelayout(s->frame);
}

// Turns a record read from an agent into the text of the code field. Here decoded means that the
// record could be encoded; when it could not, the code is unusable and TCodeButtons clears the
// records and disables the buttons.
void TCodeShow(TCodeState* s) {
    std::wstring code;
    s->decoded = TemplatesToCode(s->type, s->skill, s->equip, &code);
    CtlEditSetText(TCodeChild(s, TEMPLATES_CODE_CHILD_CODE), code.c_str());
    // A default name is proposed just for the player's own controlled character. The text comes
    // back through FRAME_MSG_DECODED_TEXT, which writes it into the name field.
    if (s->agent && s->agent == CharCliGetControlledAgent() && !s->agentName.empty())
        FrameDecodeText(s->frame,
                        TextEncodeIdArgs(s->type == ACCOUNT_TEMPLATE_TYPE_SKILL ? TEMPLATES_TEXT_CODE_TITLE_SKILLS
                                                                                : TEMPLATES_TEXT_CODE_TITLE_EQUIP,
                                         TEXT_PARAM_CODED1, s->agentName.c_str(), 0),
                        TCODE_TITLE_SLOT);
    TCodeButtons(s, s->decoded);
}

// Rebuilds the record from the code field. The buttons are updated before the summary because a
// failed decode wipes the record there, and decoded has to be set before either of them runs.
void TCodeParse(TCodeState* s) {
    const std::wstring code = TCodeEditText(TCodeChild(s, TEMPLATES_CODE_CHILD_CODE), TCODE_CODE_CHARS);
    unsigned result = ACCOUNT_TEMPLATE_ERROR_NONE;
    // The two decoders write to different records, so the window's type decides how the same text
    // is read.
    const int ok = s->type == ACCOUNT_TEMPLATE_TYPE_SKILL ? AcctTemplateDecodeSkill(code.c_str(), &s->skill, &result)
                                                          : AcctTemplateDecodeEquip(code.c_str(), &s->equip, &result);
    s->decoded = ok != 0;
    TCodeButtons(s, s->decoded);
    s->valid = true;
    TCodeUpdateSummary(s);
}

// Encodes the stored record anew for the chat link, after replacing certain skills. The link can
// therefore hold a different code from the one in the code field.
void TCodeLink(TCodeState* s) {
    std::wstring code;
    bool ok;
    if (s->type == ACCOUNT_TEMPLATE_TYPE_SKILL) {
        // The replacements work on a copy, so the shown summary and a later apply or save keep the
        // original skills.
        AccountTemplateDataSkill copy = s->skill;
        for (unsigned i = 0; i < ACCOUNT_TEMPLATE_SKILLS; ++i) {
            // Empty slots and ids outside the skill table are left alone; without this check
            // ConstSkillGet would be asked for an id that is not in the table.
            if (copy.skill[i] <= 0 || copy.skill[i] >= (int32_t)SKILLS)
                continue;
            const ConstSkill* r = ConstSkillGet((unsigned)copy.skill[i]);
            // A skill flagged as alternate is replaced by its related skill, provided that id lies
            // within the table.
            if ((r->flags & TEMPLATES_SKILL_FLAG_ALTERNATE) && r->relatedSkill < SKILLS)
                copy.skill[i] = (int32_t)r->relatedSkill;
            // Checked after the replacement above, so an alternate whose related skill is 3068
            // also ends up as 411.
            if (copy.skill[i] == (int32_t)TEMPLATES_SKILL_SEALED)
                copy.skill[i] = TEMPLATES_SKILL_SEALED_STORED;
        }
        ok = TemplatesToCode(s->type, copy, s->equip, &code);
    } else {
        ok = TemplatesToCode(s->type, s->skill, s->equip, &code);
    }
    const std::wstring name = TCodeEditText(TCodeChild(s, TEMPLATES_CODE_CHILD_NAME), TEMPLATES_PATH_CHARS);
    // An empty name or a record that cannot be encoded sends nothing, as the link format needs
    // both parts.
    if (!ok || name.empty())
        return;
    const std::wstring link = L"[" + name + L";" + code + L"]";
    // The text belongs to a local string that is gone when this function returns, so a receiver
    // must copy what it wants to keep.
    FrameBroadcastMessage(TEMPLATES_UI_CHAT_INSERT, (uintptr_t)link.c_str(), 0);
}

// Hands the build to the save window by broadcast. The record lives on the stack, and its union
// holds the member chosen by type, so receivers must check type before reading it.
void TCodeSave(TCodeState* s) {
    TemplatesSaveCreate record;
    memset(&record, 0, sizeof record);
    record.type = s->type;
    // Agent 0 tells the receiver that no agent is named and that the build is the one in the
    // record.
    record.agent = 0;
    if (s->type == ACCOUNT_TEMPLATE_TYPE_SKILL)
        record.skill = s->skill;
    else
        record.equip = s->equip;
    FrameBroadcastMessage(TEMPLATES_UI_SAVE, (uintptr_t)&record, 0);
}

void TCodeApply(TCodeState* s) {
    // The controlled agent is asked for again at the click, since it may have changed since the
    // buttons were last updated.
    const uint32_t controlled = CharCliGetControlledAgent();
    if (!controlled || !s->decoded)
        return;
    if (s->type == ACCOUNT_TEMPLATE_TYPE_SKILL)
        TemplatesSkillsApply(controlled, s->skill);
    else
        TemplatesEquipmentApply(controlled, s->equip);
}

// Creates a button or label and picks the text setter by its window procedure, because the two
// control kinds take coded text through different calls. Text id 0 leaves the control without a
// text.
unsigned TCodeCreateChild(unsigned frame, unsigned styles, unsigned child, FRAMEPROC proc, unsigned text) {
    const unsigned id = FrameCreate(frame, styles, child, proc, nullptr, nullptr);
    if (id && text) {
        if (proc == UiCtlBtnProc)
            CtlBtnSetCodedText(id, TextEncodeId(text));
        else
            CtlTextSetCodedText(id, TextEncodeId(text));
    }
    return id;
}

void TCodeCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    // The create parameter points to a pointer to the record, hence the double indirection.
    const TemplatesCodeCreate* c = param1 ? *reinterpret_cast<const TemplatesCodeCreate* const*>(param1) : nullptr;
    const unsigned frame = hdr->frameId;
    // The state is stored in the frame before any check, so that even a window refused below has a
    // state for FRAME_MSG_DESTROY to delete. Its type stays TEMPLATES_TYPE_NONE, which makes the
    // window procedure ignore child notifications.
    TCodeState* s = new TCodeState{frame, {}, {}, {}, 0, false, false, TEMPLATES_TYPE_NONE};
    *hdr->param = s;
    if (!c || c->type >= ACCOUNT_TEMPLATE_TYPES) {
        LogMsg(LOG_SEVERITY_WARNING, "TemplatesCode: created without a valid type");
        return;
    }
    s->type = c->type;
    s->agent = c->agent;
    if (s->agent) {
        const wchar_t* name = CharCliGetAgentName(s->agent);
        if (!name)
            AssertFail("sourceAgentCodedName", __FILE__, __LINE__);
        else
            s->agentName = name;
    }
    TCodeCreateChild(frame, TCODE_BUTTON_STYLES, TEMPLATES_CODE_CHILD_CLOSE, UiCtlBtnProc, TEMPLATES_TEXT_CLOSE);
    TCodeCreateChild(frame, TCODE_BUTTON_STYLES, TEMPLATES_CODE_CHILD_APPLY, UiCtlBtnProc, TEMPLATES_TEXT_APPLY);
    TCodeCreateChild(frame, TCODE_BUTTON_STYLES, TEMPLATES_CODE_CHILD_SAVE, UiCtlBtnProc, TEMPLATES_TEXT_SAVE);
    TCodeCreateChild(frame, TCODE_BUTTON_STYLES, TEMPLATES_CODE_CHILD_LINK, UiCtlBtnProc, TEMPLATES_TEXT_LINK);
    TCodeCreateChild(frame, TCODE_LABEL_STYLES, TEMPLATES_CODE_CHILD_CODE_LABEL, CtlTextProc, TEMPLATES_TEXT_CODE_LABEL);
    TCodeCreateChild(frame, TCODE_LABEL_STYLES, TEMPLATES_CODE_CHILD_NAME_LABEL, CtlTextProc, TEMPLATES_TEXT_NAME_LABEL);
    if (unsigned code = FrameCreate(frame, TCODE_CODE_STYLES, TEMPLATES_CODE_CHILD_CODE, UiCtlEditProc, nullptr,
                                    L"EditCode"))
        FrameSendMessage(code, CTL_EDIT_MSG_SET_MAX_CHARS, TCODE_CODE_CHARS, 0);
    if (unsigned name = FrameCreate(frame, TCODE_NAME_STYLES, TEMPLATES_CODE_CHILD_NAME, UiCtlEditProc, nullptr,
                                    L"EditName"))
        FrameSendMessage(name, CTL_EDIT_MSG_SET_MAX_CHARS, TEMPLATES_PATH_CHARS, 0);
    if (unsigned summary = FrameCreate(frame, TCODE_SUMMARY_STYLES, TEMPLATES_CODE_CHILD_SUMMARY, TemplatesSummaryProc,
                                       nullptr, L"Summary"))
        FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_SET_AGENT, s->agent, 0);
    if (s->agent) {
        if (s->type == ACCOUNT_TEMPLATE_TYPE_EQUIP) {
            const unsigned inventory = GmItemGetAgentInventory(s->agent);
            if (!inventory)
                LogMsg(LOG_SEVERITY_WARNING, "TemplatesCode: agent %u has no inventory", s->agent);
            else
                ItemCliResetInventoryExtra(inventory);
            // The equipment record is not here yet; the buttons stay disabled until
            // TCodeEquipArrived receives it.
            TCodeButtons(s, false);
        } else {
            // Skills can be read at once, unlike equipment, so the code is shown during creation.
            s->valid = TemplatesSkillsFromAgent(s->agent, &s->skill);
            if (s->valid)
                TCodeShow(s);
            else
                TCodeButtons(s, false);
        }
    } else {
        const unsigned summary = TCodeChild(s, TEMPLATES_CODE_CHILD_SUMMARY);
        if (summary)
            FrameSendMessage(summary, TEMPLATES_SUMMARY_MSG_SET_NAME, (uintptr_t)(c->name ? c->name : L""), 0);
        // The name is set before the code is parsed, because TCodeButtons reads the name field to
        // decide whether the link button is usable.
        CtlEditSetText(TCodeChild(s, TEMPLATES_CODE_CHILD_NAME), c->name ? c->name : L"");
        CtlEditSetText(TCodeChild(s, TEMPLATES_CODE_CHILD_CODE), c->code ? c->code->c_str() : L"");
        TCodeParse(s);
    }
    TCodeUpdateSummary(s);
    FrameRegisterMessage(frame, TEMPLATES_UI_EQUIP_RECORD);
    FrameRegisterMessage(frame, TEMPLATES_UI_PARTY_CHANGED);
}

// Completes an equipment window opened for an agent. The message can concern another agent's
// inventory, so the id is compared with this agent's. A refused record leaves valid false, and a
// later one can still complete the window.
void TCodeEquipArrived(TCodeState* s, unsigned inventory) {
    if (s->valid || !s->agent || s->type != ACCOUNT_TEMPLATE_TYPE_EQUIP)
        return;
    if (inventory != GmItemGetAgentInventory(s->agent))
        return;
    s->valid = TemplatesEquipmentFromRecord(inventory, &s->equip);
    if (s->valid)
        TCodeShow(s);
    TCodeUpdateSummary(s);
}

// Preferred height of a control when its width is limited to w; a missing control counts as 0, so
// it takes no space of its own.
float TCodeHeightAt(unsigned frame, float w) {
    if (!frame)
        return 0;
    const FrameSizeF limits = {w, 0};
    return FrameCalcDims(frame, &limits).h;
}
float TCodeWidthAt(unsigned frame, float w) {
    if (!frame)
        return 0;
    const FrameSizeF limits = {w, 0};
    return FrameCalcDims(frame, &limits).w;
}

// Lays the window out in {0, 0, w, h}, or only measures it; the size used.
FrameSizeF TCodeArrange(TCodeState* s, float w, float h, bool place) {
    // Half the font height is the gap between elements, so spacing grows with the font. With a
    // font height of 16 the gap is 8.
    const float e = FrameGetFontHeight(s->frame) / 2;
    FrameRectF r = {0, 0, w, h};
    float width = 0, height = 0;
    const unsigned summary = TCodeChild(s, TEMPLATES_CODE_CHILD_SUMMARY);
    const float sh = TCodeHeightAt(summary, std::min(w, TCODE_FIELD_WIDTH * 2));
    if (summary) {
        if (place) {
            FrameMarginsParams p = {};
            FrameSetMargins(summary, 0x112, &r, &p);
        } else {
            FrameMarginsOffset(sh, FRAME_MARGINS_TOP, &r);
        }
        width = std::max(width, TCodeWidthAt(summary, std::min(w, TCODE_FIELD_WIDTH * 2)));
        height += sh;
    }
    FrameMarginsOffset(e, FRAME_MARGINS_TOP, &r);
    height += e;
    const unsigned rows[2][2] = {{TEMPLATES_CODE_CHILD_NAME_LABEL, TEMPLATES_CODE_CHILD_NAME},
                                 {TEMPLATES_CODE_CHILD_CODE_LABEL, TEMPLATES_CODE_CHILD_CODE}};
    for (const auto& row : rows) {
        const unsigned label = TCodeChild(s, row[0]), field = TCodeChild(s, row[1]);
        const float rh = std::max(TCodeHeightAt(label, w), TCodeHeightAt(field, TCODE_FIELD_WIDTH));
        const float lw = TCodeWidthAt(label, w);
        if (place) {
            // Placing the label and the field narrows r. The saved copy restores the full width
            // for the next row, and y1 is then lowered by exactly one row height.
            const FrameRectF saved = r;
            FrameMarginsParams p = {};
            p.inputMask = 0x8;
            p.height = rh;
            if (label)
                FrameSetMargins(label, 0x94, &r, &p);
            FrameMarginsOffset(e, FRAME_MARGINS_LEFT, &r);
            p = {};
            p.inputMask = 0x1;
            p.width = TCODE_FIELD_WIDTH;
            if (field)
                FrameSetMargins(field, 0x114, &r, &p);
            r.x0 = saved.x0, r.x1 = saved.x1;
            r.y1 = saved.y1 - rh;
        } else {
            FrameMarginsOffset(rh, FRAME_MARGINS_TOP, &r);
        }
        FrameMarginsOffset(e, FRAME_MARGINS_TOP, &r);
        // With a label 60 wide and a gap of 8, a row needs 60 + 8 + 300 = 368.
        width = std::max(width, lw + e + TCODE_FIELD_WIDTH);
        height += rh + e;
    }
    const unsigned buttons[4] = {TEMPLATES_CODE_CHILD_CLOSE, TEMPLATES_CODE_CHILD_SAVE, TEMPLATES_CODE_CHILD_APPLY,
                                 TEMPLATES_CODE_CHILD_LINK};
    float bw = 0, bh = 0;
    for (unsigned i = 0; i < 4; ++i) {
        const unsigned b = TCodeChild(s, buttons[i]);
        if (!b)
            continue;
        const float thisW = std::max(TCodeWidthAt(b, w), TCODE_BUTTON_MIN);
        const float thisH = TCodeHeightAt(b, thisW);
        if (place) {
            FrameMarginsParams p = {};
            p.inputMask = 0x1 | 0x8;
            p.width = thisW;
            p.height = thisH;
            FrameSetMargins(b, i < 3 ? 0x98 : 0x118, &r, &p);
            FrameMarginsOffset(e, FRAME_MARGINS_RIGHT, &r);
        }
        // Gaps go between buttons, not before the first: four buttons at the minimum of 100 with a
        // gap of 8 need 424, which is wider than the 368 of the row example.
        bw += thisW + (i ? e : 0);
        bh = std::max(bh, thisH);
    }
    width = std::max(width, bw);
    // With a gap of 8, a summary of 200, rows of 20 and buttons of 24, the height is 200 + 8 + 2 *
    // (20 + 8) + 24 + 8 = 296.
    height += bh + e;
    return {width, height};
}

}  // namespace

int TemplatesCodeProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    TCodeState* s = TCodeGet(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // A second create on the same frame would overwrite the pointer and leak the first state.
        if (*hdr->param) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        TCodeCreate(hdr, param1);
        break;
    case FRAME_MSG_DESTROY:
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD: {
        const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
        // The type check keeps a window that was created without a valid type from acting on
        // notifications.
        if (!s || !n || n->notifyId != 6 || s->type >= ACCOUNT_TEMPLATE_TYPES)
            break;
        switch (n->childId) {
        case TEMPLATES_CODE_CHILD_CLOSE:
            // Destroying the frame can delete the state, so the code returns at once without
            // touching s again.
            FrameDestroy(hdr->frameId);
            return 0;
        case TEMPLATES_CODE_CHILD_APPLY:
            TCodeApply(s);
            return 0;
        case TEMPLATES_CODE_CHILD_SAVE:
            TCodeSave(s);
            return 0;
        case TEMPLATES_CODE_CHILD_LINK:
            TCodeLink(s);
            return 0;
        // A changed name runs the parse too, because TCodeButtons has to recheck the name for the
        // link button.
        case TEMPLATES_CODE_CHILD_CODE:
        case TEMPLATES_CODE_CHILD_NAME:
            TCodeParse(s);
            return 0;
        default:
            break;
        }
        break;
    }
    case FRAME_MSG_DECODED_TEXT:
        if (const FrameDecodedText* d = reinterpret_cast<const FrameDecodedText*>(param1))
            if (s && d->slot == TCODE_TITLE_SLOT && d->text)
                CtlEditSetText(TCodeChild(s, TEMPLATES_CODE_CHILD_NAME), d->text);
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (s)
                TCodeArrange(s, r->clientWidth, r->clientHeight, true);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (s && q->result) {
                *q->result = TCodeArrange(s, q->availWidth > 0 ? q->availWidth : 10000.0f, 100000.0f, false);
                return 1;
            }
        break;
    case TEMPLATES_UI_EQUIP_RECORD:
        if (s && param1)
            TCodeEquipArrived(s, *reinterpret_cast<const uint32_t*>(param1));
        return 0;
    case TEMPLATES_UI_PARTY_CHANGED:
        // A window still waiting for its record has nothing to recheck. One opened for an agent
        // rechecks its stored record, while one opened with a code decodes the field again.
        if (s && s->valid) {
            if (s->agent)
                TCodeButtons(s, s->decoded);
            else
                TCodeParse(s);
        }
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
