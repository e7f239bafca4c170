// Skill tool tip.  The frame system makes the tip frame with a copy of the
// create record when the tip opens; the tip keeps its own copy beside its
// frame, builds its children once, and rewrites the description when the
// concise preference changes, or, for a description at the agent's own
// rank, when that agent's attribute or the skill's title changes.
//
// Layout: the name at the top left; the stats along the top from the right
// edge leftwards (recharge outermost), each at least 35 wide and allowed 4
// units above the top; the description below the taller of the two.
#include "qv/ui/game/controls/gmtipskill.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/char/cli/charcliattrib.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclivalue.h"
#include "qv/const/constkey.h"
#include "qv/const/constskill.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/controls/gmctlskillstat.h"
#include "qv/ui/game/controls/gmskill.h"
#include "qv/ui/uictl.h"

namespace {

// Runs the skill tip's frame: it creates the children, measures and places them, and rewrites the
// description when something it depends on changes. GmTipSkillProc routes the messages, and the
// state made on create hangs in the frame's param slot until destroy. Children are found by child
// id, and a stat's id is its kind, so a stat the skill lacks is simply an absent child that sizing
// and layout skip. Sizing and layout repeat the same arithmetic with the same constants and have
// to be changed together. The description comes from GmTipSkillGetText both at creation and on
// refresh, always from the saved record.
enum : unsigned {
    GM_TIP_TEXT_EMPTY = 1,
    GM_TIP_TEXT_LINE_BREAK = 7,
    GM_TIP_TEXT_HINT_DISABLE = 54515,
    GM_TIP_TEXT_HINT_ENABLE = 56680,
    GM_TIP_CHILD_STYLES = 0x300,
    GM_TIP_NAME_FLAGS = FRAME_MARGINS_TAKE_WIDTH | FRAME_MARGINS_TOP | FRAME_MARGINS_LEFT,    // 0x94
    GM_TIP_STAT_FLAGS = FRAME_MARGINS_TAKE_WIDTH | FRAME_MARGINS_TOP | FRAME_MARGINS_RIGHT,   // 0x98
    GM_TIP_DESC_FLAGS = FRAME_MARGINS_TOP | FRAME_MARGINS_LEFT,                              // 0x14
    GM_TIP_MARGINS_AT_LEAST_WIDTH = 0x4,
};
const float GM_TIP_STAT_MIN_WIDTH = 35.0f;
const float GM_TIP_STAT_RAISE = 4.0f;
const float GM_TIP_DESC_GAP = 5.0f;
const float GM_TIP_NAME_GAP = 2.0f;
// A tip whose top row is narrower than this may be widened by its description, up to about this
// width.
const float GM_TIP_NARROW = 200.0f;

// Stat kinds in the order they are created, and in the order they are
// laid out from the right edge.
const unsigned GM_TIP_STAT_CREATE_ORDER[] = {
    GM_CTL_SKILL_STAT_ADRENALINE, GM_CTL_SKILL_STAT_ENERGY,     GM_CTL_SKILL_STAT_SACRIFICE,
    GM_CTL_SKILL_STAT_SECOND_COST, GM_CTL_SKILL_STAT_RECHARGE,  GM_CTL_SKILL_STAT_ACTIVATION,
    GM_CTL_SKILL_STAT_UPKEEP,
};
const unsigned GM_TIP_STAT_LAYOUT_ORDER[] = {
    GM_CTL_SKILL_STAT_RECHARGE, GM_CTL_SKILL_STAT_ACTIVATION, GM_CTL_SKILL_STAT_ADRENALINE,
    GM_CTL_SKILL_STAT_ENERGY,   GM_CTL_SKILL_STAT_SECOND_COST, GM_CTL_SKILL_STAT_SACRIFICE,
    GM_CTL_SKILL_STAT_UPKEEP,
};

struct GmTipState {
    unsigned frameId;
    // The corrected copy: after GmTipCreate at most one hint flag is set, the power type is a
    // known one, and skillId 0 stands for a tip without a skill.
    TipSkillMsgCreate record;
};

// Gives null both when there is no slot and when the slot is empty, as it is after a refused
// create.
GmTipState* GmTipGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<GmTipState*>(*hdr->param) : nullptr;
}

// The record is used without a null test, so the skill must be a valid id; GmTipCreate calls this
// only after GmSkillGetRecord has accepted it.
bool GmTipHasStat(unsigned skill, unsigned kind) {
    const ConstSkill* record = ConstSkillGet(skill);
    switch (kind) {
    case GM_CTL_SKILL_STAT_ADRENALINE:
        return record->adrenaline != 0;
    case GM_CTL_SKILL_STAT_ENERGY:
        return GmCtlSkillStatGetEnergy(skill) != 0;
    case GM_CTL_SKILL_STAT_SACRIFICE:
        return record->healthSacrifice != 0;
    case GM_CTL_SKILL_STAT_SECOND_COST:
        // The cost value alone is not enough: without the flag the stat is not shown.
        return record->secondCost != 0 && (record->flags & SKILL_FLAG_SECOND_COST);
    case GM_CTL_SKILL_STAT_RECHARGE:
        // Besides 0, one reserved value also means that there is no recharge to show.
        return record->recharge != 0 && record->recharge != GM_CTL_SKILL_STAT_NO_RECHARGE;
    case GM_CTL_SKILL_STAT_ACTIVATION:
        return record->activation != 0.0f;
    case GM_CTL_SKILL_STAT_UPKEEP:
        return record->valuePair1[0] == GM_CTL_SKILL_STAT_ENERGY_UPKEEP;
    default:
        return false;
    }
}

void GmTipRefresh(const GmTipState* tip) {
    // The text is rebuilt from the saved record and handed over at once, since it lives in the
    // text system's frame buffers.
    CtlTextMlSetCodedText(FrameGetChild(tip->frameId, GM_TIP_SKILL_CHILD_DESCRIPTION), GmTipSkillGetText(&tip->record));
}

unsigned GmTipCreateText(unsigned frameId, unsigned child, const wchar_t* text, uint32_t color) {
    const unsigned id = FrameCreate(frameId, GM_TIP_CHILD_STYLES, child, CtlTextMlProc, (void*)text, nullptr);
    if (id) {
        FrameSetMouseFlags(id, 0, 0xFFFFFFFFu);
        FrameSendMessage(id, CTL_TEXTML_MSG_TEXT_COLOR, color, 0);
    }
    return id;
}

void GmTipCreate(const FrameMsgHdr* hdr, const TipSkillMsgCreate* create) {
    // A filled slot means that create already ran; going on would overwrite the pointer and leak
    // the first state.
    if (*hdr->param) {
        AssertFail("!obj", __FILE__, __LINE__);
        return;
    }
    if (!create) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    // Id 0 is refused and leaves the slot empty, while an id past the table, handled further down,
    // still yields a tip with empty texts.
    if (!create->skillId) {
        AssertFail("m_skillId", __FILE__, __LINE__);
        return;
    }
    GmTipState* tip = new GmTipState{hdr->frameId, *create};
    // The corrections below go into the tip's copy; the caller's record is const and stays as it
    // was.
    TipSkillMsgCreate& record = tip->record;
    if ((record.m_tipSkillFlags & TipSkillMsgCreate::FLAG_SHOW_DISABLE_AI_HINT) &&
        (record.m_tipSkillFlags & TipSkillMsgCreate::FLAG_SHOW_ENABLE_AI_HINT)) {
        AssertFail("!(m_tipSkillFlags & TipSkillMsgCreate::FLAG_SHOW_ENABLE_AI_HINT)", __FILE__, __LINE__);
        // The disable hint wins, which matches the choice GmTipSkillGetText makes when both flags
        // are set.
        record.m_tipSkillFlags &= ~(uint32_t)TipSkillMsgCreate::FLAG_SHOW_ENABLE_AI_HINT;
    }
    // Relies on POWER_GIVEN_RANK being the highest power type; a new one added after it would be
    // turned into the general description.
    if (record.m_powerType > TipSkillMsgCreate::POWER_GIVEN_RANK) {
        AssertFail("No valid case for switch variable 'm_powerType'", __FILE__, __LINE__);
        record.m_powerType = TipSkillMsgCreate::POWER_GENERAL;
    }
    // The skill id comes from a window's server record: an id past the
    // table is a tip without a skill.
    if (!GmSkillGetRecord(record.skillId, "GmTipSkillProc"))
        record.skillId = 0;
    *hdr->param = tip;
    // The slot is already filled here, so a message that reaches the tip while its children are
    // being made finds its state.
    const unsigned id = hdr->frameId;
    if (record.skillId) {
        for (unsigned kind : GM_TIP_STAT_CREATE_ORDER) {
            if (!GmTipHasStat(record.skillId, kind))
                continue;
            // The kind goes in twice: in the record it tells the stat what to show, and as the
            // child id below it lets layout and sizing find the frame.
            GmCtlSkillStatCreate stat = {record.skillId, kind};
            if (unsigned child = FrameCreate(id, GM_TIP_CHILD_STYLES, kind, GmCtlSkillStatProc, &stat, nullptr))
                FrameSetMouseFlags(child, 0, 0xFFFFFFFFu);
        }
    }
    // A tip without a skill still gets both text children, with the empty text.
    const wchar_t* name = TextEncodeId(record.skillId ? ConstSkillGet(record.skillId)->nameTextId : GM_TIP_TEXT_EMPTY);
    GmTipCreateText(id, GM_TIP_SKILL_CHILD_NAME, name, GM_TIP_SKILL_NAME_COLOR);
    GmTipCreateText(id, GM_TIP_SKILL_CHILD_DESCRIPTION, GmTipSkillGetText(&record), GM_TIP_SKILL_TEXT_COLOR);
    // Only a description at the agent's own rank depends on the agent.
    if (record.m_powerType == TipSkillMsgCreate::POWER_AGENT_RANK) {
        FrameRegisterMessage(id, CHAR_UI_ATTRIB_ENTRY);
        FrameRegisterMessage(id, CHAR_UI_TITLE);
    }
    // Registered for every power type, because the general and given-rank descriptions also follow
    // the concise preference.
    FrameRegisterMessage(id, PREF_MSG_FLAG_CHANGED);
}

void GmTipUiMessage(const FrameMsgHdr* hdr, const GmTipState* tip, uintptr_t param1) {
    const TipSkillMsgCreate& record = tip->record;
    // Without a skill the text stays empty whatever changes, and there is no record to compare
    // with.
    if (!record.skillId)
        return;
    const ConstSkill* skill = ConstSkillGet(record.skillId);
    switch (hdr->msgId) {
    case CHAR_UI_ATTRIB_ENTRY: {
        const CharUiAttribEntry* entry = reinterpret_cast<const CharUiAttribEntry*>(param1);
        // The entry must belong to the tip's agent and to the attribute of this skill; other
        // attribute changes cannot alter the numbers shown.
        if (record.m_powerType == TipSkillMsgCreate::POWER_AGENT_RANK && entry && entry->entry &&
            entry->agent == record.agentId && entry->entry->attribId == skill->attribute)
            GmTipRefresh(tip);
        break;
    }
    case CHAR_UI_TITLE:
        // The message is matched by title id alone, with no agent to compare.
        if (record.m_powerType == TipSkillMsgCreate::POWER_AGENT_RANK && param1 == skill->title)
            GmTipRefresh(tip);
        break;
    case PREF_MSG_FLAG_CHANGED:
        if (param1 == GM_SKILL_PREF_FLAG_CONCISE)
            GmTipRefresh(tip);
        break;
    default:
        break;
    }
}

// The name is placed first and takes its width from the rectangle, then each stat takes its own
// from the right, so the calls must keep this order.
void GmTipLayout(unsigned frameId, const FrameClientChangedRecord* size) {
    if (!size)
        return;
    const float w = size->clientWidth, h = size->clientHeight;
    FrameRectF rect = {0, 0, w, h};
    float nameH = 0;
    if (unsigned name = FrameGetChild(frameId, GM_TIP_SKILL_CHILD_NAME)) {
        FrameMarginsParams params = {};
        FrameSetMargins(name, GM_TIP_NAME_FLAGS, &rect, &params);
        // FrameSetMargins writes the height it used back into params.
        nameH = params.h > 0 ? params.h : 0;
    }
    // From here the rectangle starts at -4, for the stats only; the name has already been placed
    // at 0.
    FrameMarginsOffset(-GM_TIP_STAT_RAISE, FRAME_MARGINS_TOP, &rect);
    float statH = 0;
    for (unsigned kind : GM_TIP_STAT_LAYOUT_ORDER) {
        const unsigned stat = FrameGetChild(frameId, kind);
        if (!stat)
            continue;
        // Made anew for each stat, because the call overwrites it with results that must not
        // become the next stat's input.
        FrameMarginsParams params = {};
        params.inputMask = GM_TIP_MARGINS_AT_LEAST_WIDTH;
        params.width = GM_TIP_STAT_MIN_WIDTH;
        FrameSetMargins(stat, GM_TIP_STAT_FLAGS, &rect, &params);
        if (params.h > statH)
            statH = params.h;
    }
    // Turns the height into a bottom edge: a stat 20 high that starts at -4 ends at 16. With a
    // name 14 high the top row then ends at 16 and the description starts at 21.
    statH = statH - GM_TIP_STAT_RAISE > 0 ? statH - GM_TIP_STAT_RAISE : 0;
    const float top = nameH > statH ? nameH : statH;
    // A fresh rectangle gives the description the full width; the first one has lost width to the
    // name and stats and has its top raised.
    FrameRectF below = {0, 0, w, h};
    FrameMarginsOffset(top, FRAME_MARGINS_TOP, &below);
    FrameMarginsOffset(GM_TIP_DESC_GAP, FRAME_MARGINS_TOP, &below);
    if (unsigned description = FrameGetChild(frameId, GM_TIP_SKILL_CHILD_DESCRIPTION)) {
        FrameMarginsParams params = {};
        FrameSetMargins(description, GM_TIP_DESC_FLAGS, &below, &params);
    }
}

void GmTipSize(unsigned frameId, const FrameSizeQuery* query) {
    if (!query || !query->result)
        return;
    // A limit of 0 leaves that dimension free, so children report their natural size.
    const FrameSizeF unlimited = {0, 0};
    FrameSizeF name = {0, 0};
    if (unsigned id = FrameGetChild(frameId, GM_TIP_SKILL_CHILD_NAME))
        name = FrameCalcDims(id, &unlimited);
    float sumW = 0, statH = 0;
    // Depends on every stat kind being numbered below GM_TIP_SKILL_CHILD_STAT_TERM. The order is
    // of no importance here, as only a sum and a maximum are taken.
    for (unsigned kind = 0; kind < GM_TIP_SKILL_CHILD_STAT_TERM; ++kind) {
        const unsigned stat = FrameGetChild(frameId, kind);
        if (!stat)
            continue;
        const FrameSizeF natural = FrameCalcDims(stat, &unlimited);
        // Applies the minimum that layout enforces: natural widths of 20 and 50 count as 35 + 50 =
        // 85.
        sumW += natural.w > GM_TIP_STAT_MIN_WIDTH ? natural.w : GM_TIP_STAT_MIN_WIDTH;
        if (natural.h > statH)
            statH = natural.h;
    }
    statH = statH - GM_TIP_STAT_RAISE > 0 ? statH - GM_TIP_STAT_RAISE : 0;
    float w = name.w + GM_TIP_NAME_GAP + sumW;
    const unsigned description = FrameGetChild(frameId, GM_TIP_SKILL_CHILD_DESCRIPTION);
    // A name of 80 and two stats of 35 give 80 + 2 + 70 = 152, so the description is measured at a
    // limit of 200. If it needs 190 the tip becomes 190 wide; if it needs 120 the width stays 152.
    if (w < GM_TIP_NARROW && description) {
        const FrameSizeF narrow = {GM_TIP_NARROW, 0};
        const float descW = FrameCalcDims(description, &narrow).w;
        if (descW > w)
            w = descW;
    }
    float descH = 0;
    if (description) {
        // The height is measured only now that the width is final, since the line wrapping, and so
        // the height, depends on it.
        const FrameSizeF limits = {w, 0};
        descH = FrameCalcDims(description, &limits).h;
    }
    query->result->w = w;
    // Mirrors GmTipLayout: the taller of name and lowered stats, the gap, then the description.
    query->result->h = (name.h > statH ? name.h : statH) + GM_TIP_DESC_GAP + descH;
}

}  // namespace

const wchar_t* GmTipSkillGetText(const TipSkillMsgCreate* record) {
    // Checks for itself, as it can be called with a record that never went through GmTipCreate; a
    // null record, id 0 or an unknown id all give the empty text.
    if (!record || !record->skillId || !GmSkillGetRecord(record->skillId, "GmTipSkillGetText"))
        return TextEncodeId(GM_TIP_TEXT_EMPTY);
    const wchar_t* text;
    switch (record->m_powerType) {
    case TipSkillMsgCreate::POWER_AGENT_RANK:
        // Without an agent the description is shown at rank 0 and no rank is looked up.
        text = GmSkillGetDescriptionAtRank(record->skillId,
                                           record->agentId ? GmSkillGetRank(record->skillId, record->agentId) : 0);
        break;
    case TipSkillMsgCreate::POWER_GIVEN_RANK:
        text = GmSkillGetDescriptionAtRank(record->skillId, record->rank);
        break;
    default:
        // Also takes any power type outside the known ones, so an uncorrected record still gets a
        // description.
        text = GmSkillGetDescription(record->skillId);
        break;
    }
    const uint32_t hint = record->m_tipSkillFlags &
                          (TipSkillMsgCreate::FLAG_SHOW_DISABLE_AI_HINT | TipSkillMsgCreate::FLAG_SHOW_ENABLE_AI_HINT);
    if (hint) {
        unsigned enumIndex = 0, key = 0;
        // When the key cannot be translated, the untranslated constant itself is used for the name
        // in the hint.
        if (!FrameTranslateOsKey(GM_TIP_SKILL_HINT_KEY, &enumIndex, &key))
            key = GM_TIP_SKILL_HINT_KEY;
        // The break belongs to the hint and is added only with it, so a plain description does not
        // end in an empty line.
        text = TextAppendId(text, GM_TIP_TEXT_LINE_BREAK);
        text = TextAppendIdArgs(text,
                                (hint & TipSkillMsgCreate::FLAG_SHOW_DISABLE_AI_HINT) ? GM_TIP_TEXT_HINT_DISABLE
                                                                                     : GM_TIP_TEXT_HINT_ENABLE,
                                TEXT_PARAM_CODED1, ConstKeyGetDisplayName(key), 0);
    }
    return text;
}

int GmTipSkillProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Answered before the frame id is tested, so the query works without a frame as well.
    if (hdr->msgId == FRAME_MSG_CLASS_QUERY) {
        FrameAnswerClassQuery(param1, UiCtlTipProc);
        return 0;
    }
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // param1 points to a pointer to the create record, hence the extra dereference; a null
        // param1 becomes a null record, which GmTipCreate refuses.
        GmTipCreate(hdr, param1 ? *reinterpret_cast<const TipSkillMsgCreate* const*>(param1) : nullptr);
        break;
    case FRAME_MSG_DESTROY:
        // After a refused create this deletes null, which does nothing. Emptying the slot
        // afterwards keeps later messages from reaching the freed state.
        delete GmTipGet(hdr);
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        GmTipLayout(hdr->frameId, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        break;
    case FRAME_MSG_SIZE_QUERY:
        GmTipSize(hdr->frameId, reinterpret_cast<const FrameSizeQuery*>(param1));
        // Returns without the default handler, as the answer is already in the query's result.
        return 1;
    case CHAR_UI_ATTRIB_ENTRY:
    case CHAR_UI_TITLE:
    case PREF_MSG_FLAG_CHANGED:
        // The tip is null after a refused create, and the message then goes only to the default
        // handler.
        if (const GmTipState* tip = GmTipGet(hdr))
            GmTipUiMessage(hdr, tip, param1);
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
