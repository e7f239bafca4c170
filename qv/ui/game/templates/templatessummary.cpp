// Template summary (templates.h): a title, the skill or equipment summary
// of one build, an error line when the template cannot be read, and the
// optional code button.  Fed a template id it loads the template itself
// (and follows 0x10000005 for it); fed a record directly it forgets the id.
// Whatever does not fit the summary's agent is wrapped as warning text.
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/text/text.h"
#include "qv/account/cli/accttemplate.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charcliprof.h"
#include "qv/const/constattrib.h"
#include "qv/const/constchar.h"
#include "qv/const/constsealeddeck.h"
#include "qv/const/constskill.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/controls/gmctlitemimage.h"
#include "qv/ui/game/controls/gmctlskimage.h"
#include "qv/ui/game/controls/gmtipskill.h"
#include "qv/ui/game/templates/templates.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    TSUM_CHILD_STYLES = 0x300,
    // The TIP variant is 0x300 plus 0x1000, the same bit as TSUM_SKILL_STYLE_TIP. That is how a
    // tip summary passes its tip mode down: the child procs test that bit on their own frame.
    TSUM_CHILD_STYLES_TIP = 0x1300,
    TSUM_TITLE_STYLES = 0x300,
    TSUM_TITLE_TEXT_STYLE = 7,
    TSUM_BUTTON_STYLES = 0x20300,
    TSUM_MARGINS_ROW = 0x114,
    TSUM_MARGINS_ICON = 0x94,
    TSUM_SKILL_STYLE_TIP = 0x1000,
    TSUM_MAP_FLAG_SUBSTITUTION = 0x40000,
    TSUM_MAP_WORD3_SUBSTITUTION = 4,
    TSUM_ITEM_KIND_PVP = 1,
    TSUM_ITEM_KIND_UNLOCK = 2,
    TSUM_EQUIP_COLUMNS = 7,
    TSUM_MOUSE_NONE = 0xFFFFFFFFu,
};
const float TSUM_GAP = 2.0f;
const float TSUM_TIP_ICON = 32.0f;
const float TSUM_EQUIP_TIP_MIN_WIDTH = 400.0f;
const float TSUM_ITEM_WIDTH = 29.25f;
const float TSUM_ITEM_HEIGHT = 36.0f;

// State of the outer summary, owned by its frame: created on FRAME_MSG_CREATE, deleted on
// FRAME_MSG_DESTROY. It holds its own copies of both records, and TSumRefresh hands the one that
// matches type to the child.
struct TSumState {
    unsigned frame;
    uint32_t agent;
    // Names the live child as well: the summary child has id type + 1, so this may change only in
    // TSumSetType, which swaps the child at the same time.
    unsigned type;
    AccountTemplateDataEquip equip;
    AccountTemplateDataSkill skill;
    // Nonzero means the records come from TemplatesLoad and are read again on each refresh. Zero
    // means they were copied in from a message, or the summary is empty.
    unsigned templateId;
    // Plain text that replaces the stored template name in the title. It goes through
    // TemplatesLiteral, while the coded title below is used as it stands and wins over both.
    std::wstring name;
    std::wstring title;         // set by message 70 (coded)
};

// State of the skill child. It keeps its own copy of the record so that a change of agent can
// rebuild the profession line without the parent sending the record again.
struct TSumSkillState {
    unsigned frame;
    uint32_t agent;
    // False until the first record arrives. The stored record starts out zeroed, so without this
    // flag a first record of all zeros would compare equal and the icons would never be set up.
    bool filled;
    AccountTemplateDataSkill skill;
};

// State of the equipment child, run the same way as the skill child: an agent, a record copy, and
// a flag that lets the first record through the equality test.
struct TSumEquipState {
    unsigned frame;
    uint32_t agent;
    bool filled;
    AccountTemplateDataEquip equip;
};

// hdr->param points at the frame's user slot and the state pointer sits in that slot. The result
// is null before the create handler has filled it and after destroy has cleared it, which is why
// the procs test s before use.
template <class T>
T* TSumGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<T*>(*hdr->param) : nullptr;
}

// Takes the result of FrameCreate directly, so a frame id of 0 from a failed create is skipped
// here and callers need no test of their own.
void TSumIgnoreMouse(unsigned frame, bool tip) {
    if (frame && tip)
        FrameSetMouseFlags(frame, 0, TSUM_MOUSE_NONE);
}

// ---- skill summary ----

bool TSumSubstitution() {
    // Either the map flag or the map word is enough to turn skill substitution on.
    return (MissionCliGetCurrentMapFlags() & TSUM_MAP_FLAG_SUBSTITUTION) ||
           MissionCliGetCurrentMapWord3() == TSUM_MAP_WORD3_SUBSTITUTION;
}

// Rank the record gives to the attribute of one skill, for the skill tip. If the record lists that
// attribute with value 12, the result is 12; a skill of 0, one out of range, or an attribute not
// in the record gives 0.
uint32_t TSumRankOf(const AccountTemplateDataSkill& data, uint32_t skill) {
    if (!skill || skill >= SKILLS)
        return 0;
    const unsigned attrib = ConstSkillGet(skill)->attribute;
    // The count comes from the record, so it is clamped to 0..ACCOUNT_TEMPLATE_ATTRIBS before it
    // bounds any array access.
    const int32_t count = std::min<int32_t>(std::max<int32_t>(data.attribCount, 0), ACCOUNT_TEMPLATE_ATTRIBS);
    for (int32_t i = 0; i < count; ++i)
        if ((unsigned)data.attrib[i] == attrib)
            return (uint32_t)data.attribValue[i];
    return 0;
}

// Anything outside 1..CHAR_PROFESSIONS - 1, negatives included, falls back to the name of
// profession 0 instead of reaching the name lookup.
const wchar_t* TSumProfessionName(int32_t profession) {
    return TextEncodeId(ConstCharGetProfessionName(profession > 0 && profession < (int32_t)CHAR_PROFESSIONS
                                                       ? (unsigned)profession
                                                       : 0u));
}

// Rebuilds the profession line from the stored record and agent. It runs after a new record, after
// a change of agent, and when the profession bits of the agent change.
void TSumSkillProfessions(TSumSkillState* s) {
    const unsigned line = FrameGetChild(s->frame, TEMPLATES_SKILL_SUMMARY_CHILD_PROFESSIONS);
    if (!line)
        return;
    uint32_t flags = 0;
    // Without an agent there is nothing to compare against, so flags stays 0 and no name is
    // wrapped as a warning.
    if (s->agent) {
        // Only the flags shape the text. The boolean serves the consistency check: a build that
        // can be applied must not report error flags.
        const bool can = TemplatesSkillsCanApply(s->agent, s->skill, &flags);
        if (can && flags)
            AssertFail("!(canApply && canApplyErrorFlags)", __FILE__, __LINE__);
    }
    // Stays empty when the record has no primary profession; both branches below then put the
    // "none" text in its place.
    std::wstring primary;
    if (s->skill.profPrimary) {
        const wchar_t* p = TSumProfessionName(s->skill.profPrimary);
        primary = (flags & TEMPLATES_APPLY_PROFESSION) ? TemplatesWarningText(p) : p;
    }
    const wchar_t* text;
    // The two-part text is used only when the build really uses its secondary. Otherwise the line
    // is the primary alone, even if the record names a secondary.
    if (AcctTemplateUsesSecondary(s->skill)) {
        const wchar_t* sec = TSumProfessionName(s->skill.profSecondary);
        std::wstring secondary = (flags & TEMPLATES_APPLY_SECONDARY) ? TemplatesWarningText(sec) : sec;
        text = TextEncodeIdArgs(TEMPLATES_TEXT_PROFESSIONS, TEXT_PARAM_CODED1,
                                primary.empty() ? TextEncodeId(TEMPLATES_TEXT_NONE) : primary.c_str(),
                                TEXT_PARAM_CODED1 + 1, secondary.c_str(), 0);
    } else {
        text = primary.empty() ? TextEncodeId(TEMPLATES_TEXT_NONE) : primary.c_str();
    }
    CtlTextMlSetCodedText(line, text);
    // The new text may need a different height, so the rows below have to be placed again.
    // TSumSkillSet also counts on this call after it has shown or hidden the attribute line.
    FrameRelayout(s->frame);
}

void TSumSkillAttributes(TSumSkillState* s) {
    const unsigned line = FrameGetChild(s->frame, TEMPLATES_SKILL_SUMMARY_CHILD_ATTRIBS);
    if (!line)
        return;
    const int32_t count = std::min<int32_t>(std::max<int32_t>(s->skill.attribCount, 0), ACCOUNT_TEMPLATE_ATTRIBS);
    // Sorts indices and leaves the record alone, since attrib and attribValue are parallel arrays
    // and the stored record must stay byte for byte what TSumSkillSet compares against.
    std::vector<int32_t> order;
    for (int32_t i = 0; i < count; ++i)
        order.push_back(i);
    std::stable_sort(order.begin(), order.end(), [s](int32_t a, int32_t b) {
        return s->skill.attribValue[a] > s->skill.attribValue[b];
    });
    std::wstring text;
    // Walks the descending order from its end, so the lowest value is encoded first and each
    // higher one is joined on as the second argument. Values 9, 12, 3 sort to 12, 9, 3 and build
    // join(join(3, 9), 12). Equal values are taken in reverse record order.
    for (size_t k = order.size(); k-- > 0;) {
        const int32_t i = order[k];
        // An attribute id out of range is shown under the name of attribute 0, which keeps the
        // lookup within its table.
        const unsigned attrib = s->skill.attrib[i] >= 0 && s->skill.attrib[i] < (int32_t)CHAR_ATTRIBS
                                    ? (unsigned)s->skill.attrib[i]
                                    : 0u;
        const wchar_t* entry = TextEncodeIdArgs(TEMPLATES_TEXT_ATTRIB, TEXT_PARAM_NUM1, s->skill.attribValue[i],
                                                TEXT_PARAM_CODED1, TextEncodeId(ConstAttribGetNameTextId(attrib)), 0);
        if (text.empty())
            text = entry;
        else
            text = TextEncodeIdArgs(TEMPLATES_TEXT_JOIN, TEXT_PARAM_CODED1, text.c_str(), TEXT_PARAM_CODED1 + 1,
                                    entry, 0);
    }
    if (!text.empty())
        CtlTextMlSetCodedText(line, text.c_str());
    // Hidden when there are no attributes. Layout and size both test for this and then drop the
    // row together with its gap, so the two must keep the same rule.
    FrameShow(line, text.empty() ? 0 : 1);
}

void TSumSkillSet(TSumSkillState* s, const AccountTemplateDataSkill& record) {
    // The compare is bytewise over the whole record. An unchanged record leaves icons, tips and
    // text alone, which matters because the parent sends message 71 on every refresh.
    if (s->filled && !memcmp(&s->skill, &record, sizeof record))
        return;
    s->filled = true;
    s->skill = record;
    const bool tip = FrameTestStyles(s->frame, TSUM_SKILL_STYLE_TIP) != 0;
    const bool substitution = TSumSubstitution();
    const bool sealed = ConstMapIsSealedDeck(MissionCliGetMissionId());
    // Counts down to 0 with an unsigned key: the test reads the old value and then decrements, so
    // the body sees the last slot first and slot 0 last.
    for (unsigned key = ACCOUNT_TEMPLATE_SKILLS; key-- > 0;) {
        // Zero, negative and too large ids all become 0, the empty slot. That makes the later
        // ConstSkillGet calls valid.
        uint32_t skill = record.skill[key] > 0 && record.skill[key] < (int32_t)SKILLS ? (uint32_t)record.skill[key] : 0;
        if (substitution && skill) {
            const ConstSkill* r = ConstSkillGet(skill);
            // A skill already marked as the alternate is left alone, or it would be swapped back
            // to its partner. The range test keeps a bad relatedSkill from replacing a valid id.
            if (!(r->flags & TEMPLATES_SKILL_FLAG_ALTERNATE) && r->relatedSkill < SKILLS)
                skill = r->relatedSkill;
            // Runs after the swap above, so it tests the id that is about to be shown. It is
            // reached only when substitution is on.
            if (sealed && skill == TEMPLATES_SKILL_SEALED_STORED)
                skill = TEMPLATES_SKILL_SEALED;
        }
        const unsigned icon = FrameGetChild(s->frame, key);
        if (!icon)
            continue;
        // Sent for 0 too, so that a slot filled by the previous record is emptied.
        FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, skill, 0);
        // A summary that is itself a tip gives its icons no tips of their own.
        if (tip)
            continue;
        // The tip shows the substituted skill, and the rank is looked up through that skill's
        // attribute in the record. An empty slot must drop the tip left by an earlier record.
        if (skill) {
            const TipSkillMsgCreate create = {skill, 0, TipSkillMsgCreate::POWER_GIVEN_RANK, 0,
                                              TSumRankOf(record, skill)};
            FrameSetTip(icon, 0, GmTipSkillProc, &create, sizeof create);
        } else {
            FrameClearTip(icon);
        }
    }
    // Attributes come first because the profession step ends in a relayout, which then also picks
    // up the attribute line being shown or hidden.
    TSumSkillAttributes(s);
    TSumSkillProfessions(s);
}

// Places the professions, the attributes if shown, then the icon row, all from the one rectangle r
// that shrinks from the top. The order and the gaps have to match TSumSkillSize, or the height
// asked for will not fit the content.
void TSumSkillLayout(TSumSkillState* s, float w, float h) {
    FrameRectF r = {0, 0, w, h};
    FrameMarginsParams p = {};
    if (const unsigned line = FrameGetChild(s->frame, TEMPLATES_SKILL_SUMMARY_CHILD_PROFESSIONS))
        FrameSetMargins(line, TSUM_MARGINS_ROW, &r, &p);
    const unsigned attribs = FrameGetChild(s->frame, TEMPLATES_SKILL_SUMMARY_CHILD_ATTRIBS);
    if (attribs && FrameIsShown(attribs)) {
        FrameMarginsOffset(TSUM_GAP, FRAME_MARGINS_TOP, &r);
        p = {};
        FrameSetMargins(attribs, TSUM_MARGINS_ROW, &r, &p);
    }
    FrameMarginsOffset(TSUM_GAP, FRAME_MARGINS_TOP, &r);
    // Icons are square and share the width evenly: with eight slots, a width of 256 gives icons of
    // 32.
    const float e = w / ACCOUNT_TEMPLATE_SKILLS;
    // The icon children use their slot number as child id, starting at 0.
    for (unsigned key = 0; key < ACCOUNT_TEMPLATE_SKILLS; ++key)
        if (const unsigned icon = FrameGetChild(s->frame, key)) {
            p = {};
            p.inputMask = 0x9;
            p.width = e, p.height = e;
            FrameSetMargins(icon, TSUM_MARGINS_ICON, &r, &p);
        }
}

// A missing or hidden frame counts as height 0, so callers can add up rows without testing each
// one.
float TSumHeightAt(unsigned frame, float w) {
    if (!frame || !FrameIsShown(frame))
        return 0;
    const FrameSizeF limits = {w, 0};
    return FrameCalcDims(frame, &limits).h;
}
float TSumWidthAt(unsigned frame, float w) {
    if (!frame || !FrameIsShown(frame))
        return 0;
    const FrameSizeF limits = {w, 0};
    return FrameCalcDims(frame, &limits).w;
}

// In tip mode icons have the fixed size 32, so the row is 8 * 32 = 256 wide. Text is measured at
// no more than that: an offered width of 200 wraps the text at 200, yet the result is still 256
// wide because the icons need it.
FrameSizeF TSumSkillSize(TSumSkillState* s, float w) {
    const bool tip = FrameTestStyles(s->frame, TSUM_SKILL_STYLE_TIP) != 0;
    const float g = tip ? TSUM_TIP_ICON : w / ACCOUNT_TEMPLATE_SKILLS;
    w = std::min(w, 8 * g);
    float h = TSumHeightAt(FrameGetChild(s->frame, TEMPLATES_SKILL_SUMMARY_CHILD_PROFESSIONS), w);
    const unsigned attribs = FrameGetChild(s->frame, TEMPLATES_SKILL_SUMMARY_CHILD_ATTRIBS);
    if (attribs && FrameIsShown(attribs))
        h += TSUM_GAP + TSumHeightAt(attribs, w);
    // The gap above the icons is added whether or not the attribute line is shown, just as the
    // layout does.
    h += TSUM_GAP + g;
    return {std::max(w, 8 * g), h};
}

// Builds all children once; later records only change their content. The attribute line starts
// hidden, since there are no attributes to show before the first record.
void TSumSkillCreate(const FrameMsgHdr* hdr) {
    TSumSkillState* s = new TSumSkillState{hdr->frameId, 0, false, {}};
    *hdr->param = s;
    const bool tip = FrameTestStyles(hdr->frameId, TSUM_SKILL_STYLE_TIP) != 0;
    for (unsigned key = 0; key < ACCOUNT_TEMPLATE_SKILLS; ++key)
        TSumIgnoreMouse(FrameCreate(hdr->frameId, TSUM_CHILD_STYLES, key, SkillImageProc, nullptr, nullptr), tip);
    if (unsigned attribs = FrameCreate(hdr->frameId, TSUM_CHILD_STYLES, TEMPLATES_SKILL_SUMMARY_CHILD_ATTRIBS,
                                       CtlTextMlProc, nullptr, nullptr)) {
        FrameShow(attribs, 0);
        TSumIgnoreMouse(attribs, tip);
    }
    TSumIgnoreMouse(FrameCreate(hdr->frameId, TSUM_CHILD_STYLES, TEMPLATES_SKILL_SUMMARY_CHILD_PROFESSIONS,
                                CtlTextMlProc, nullptr, nullptr),
                    tip);
    if (tip)
        FrameSetMouseFlags(hdr->frameId, 0, TSUM_MOUSE_NONE);
    // Needed so that a profession change of the agent reaches the proc, which then renews the
    // warning marks.
    FrameRegisterMessage(hdr->frameId, TEMPLATES_UI_PROFESSION_BITS);
}

// ---- equipment summary ----

void TSumEquipProfession(TSumEquipState* s) {
    const unsigned line = FrameGetChild(s->frame, TEMPLATES_EQUIP_SUMMARY_CHILD_PROFESSION);
    if (!line)
        return;
    // With no agent set, the equipment is judged against the controlled agent. The skill summary
    // has no such fallback.
    const uint32_t agent = s->agent ? s->agent : CharCliGetControlledAgent();
    uint32_t flags = 0, profession = TEMPLATES_PROFESSION_NONE;
    if (agent)
        TemplatesEquipmentCanApply(agent, s->equip, &flags, &profession);
    // No agent, or no profession reported for this equipment, leaves the value out of range; the
    // line is then hidden and no name is looked up.
    if (profession >= CHAR_PROFESSIONS) {
        FrameShow(line, 0);
        return;
    }
    const wchar_t* name = TextEncodeId(ConstCharGetProfessionName(profession));
    CtlTextMlSetCodedText(line, (flags & TEMPLATES_APPLY_PROFESSION) ? TemplatesWarningText(name) : name);
    FrameShow(line, 1);
}

// An item takes up a column only if it has an item index and a slot below 7. TSumEquipSet applies
// the same test to decide which icons to show.
bool TSumEquipColumn(const AccountTemplateItem& item) {
    return item.pvpItemIndex && item.equipSlot < 7;
}

void TSumEquipSet(TSumEquipState* s, const AccountTemplateDataEquip& record) {
    if (s->filled && !memcmp(&s->equip, &record, sizeof record))
        return;
    s->filled = true;
    s->equip = record;
    TSumEquipProfession(s);
    const unsigned count = std::min<unsigned>(record.itemCount, ACCOUNT_TEMPLATE_ITEMS);
    // Goes over all columns, including those past the item count, so that icons left from a longer
    // previous record get hidden.
    for (unsigned j = 0; j < TSUM_EQUIP_COLUMNS; ++j) {
        const AccountTemplateItem& item = record.item[j];
        const bool used = j < count && item.equipSlot < 7;
        const bool shown = used && item.pvpItemIndex;
        for (unsigned k = 0; k <= ACCOUNT_TEMPLATE_UNLOCKS; ++k) {
            // Child id is column + 1 + 10 * row: row 0 is the item, rows from 1 on are its
            // unlocks. Column 2, row 1 gives 13. Ids stay distinct because column + 1 never
            // exceeds 7.
            const unsigned child = FrameGetChild(s->frame, j + 1 + 10 * k);
            if (!child)
                continue;
            bool show = false;
            if (shown && k == 0) {
                const GmCtlItemSet set = {item.option, item.pvpItemIndex, TSUM_ITEM_KIND_PVP};
                FrameSendMessage(child, GM_CTL_ITEM_MSG_SET_ITEM, (uintptr_t)&set, 0);
                // Unlock rows start at 1 while unlockId starts at 0, hence k - 1. The loop bound
                // keeps k within ACCOUNT_TEMPLATE_UNLOCKS even if unlockCount is larger.
                show = true;
            } else if (shown && k <= item.unlockCount) {
                const GmCtlItemSet set = {0, item.unlockId[k - 1], TSUM_ITEM_KIND_UNLOCK};
                FrameSendMessage(child, GM_CTL_ITEM_MSG_SET_ITEM, (uintptr_t)&set, 0);
                show = true;
            }
            // Set in both directions every time; layout and size rely on visibility to know what
            // is in use.
            FrameShow(child, show ? 1 : 0);
        }
    }
    FrameRelayout(s->frame);
}

void TSumEquipLayout(TSumEquipState* s, float w, float h) {
    FrameRectF r = {0, 0, w, h};
    FrameMarginsParams p = {};
    const unsigned line = FrameGetChild(s->frame, TEMPLATES_EQUIP_SUMMARY_CHILD_PROFESSION);
    if (line && FrameIsShown(line))
        FrameSetMargins(line, TSUM_MARGINS_ROW, &r, &p);
    // This gap is kept even when the profession line is hidden, and TSumEquipSize counts it in the
    // same way.
    FrameMarginsOffset(TSUM_GAP, FRAME_MARGINS_TOP, &r);
    const unsigned count = std::min<unsigned>(s->equip.itemCount, ACCOUNT_TEMPLATE_ITEMS);
    float x = 0;
    for (unsigned j = 0; j < count; ++j) {
        if (!TSumEquipColumn(s->equip.item[j]))
            continue;
        // Each column gets its own rectangle, so stacking its icons does not use up the space of
        // the next column.
        FrameRectF column = {r.x0 + x, r.y0, r.x0 + x + TSUM_ITEM_WIDTH, r.y1};
        for (unsigned k = 0; k <= ACCOUNT_TEMPLATE_UNLOCKS; ++k) {
            const unsigned child = FrameGetChild(s->frame, j + 1 + 10 * k);
            if (!child || !FrameIsShown(child))
                continue;
            p = {};
            p.inputMask = 0x9;
            p.width = TSUM_ITEM_WIDTH, p.height = TSUM_ITEM_HEIGHT;
            FrameSetMargins(child, TSUM_MARGINS_ROW, &column, &p);
        }
        // Advances only for columns really drawn, so there are no holes: if item 1 is skipped,
        // item 2 is placed at 29.25 and not at 58.5. The child ids still follow the item index.
        x += TSUM_ITEM_WIDTH;
    }
}

FrameSizeF TSumEquipSize(TSumEquipState* s, float w) {
    float width = 0, columnHeight = 0;
    const unsigned count = std::min<unsigned>(s->equip.itemCount, ACCOUNT_TEMPLATE_ITEMS);
    for (unsigned j = 0; j < count; ++j) {
        const AccountTemplateItem& item = s->equip.item[j];
        if (!item.pvpItemIndex)
            continue;
        width += TSUM_ITEM_HEIGHT;
        const unsigned unlocks = std::min<unsigned>(item.unlockCount, ACCOUNT_TEMPLATE_UNLOCKS);
        // The tallest column decides the height: an item with 2 unlocks needs 36 * 3 = 108.
        columnHeight = std::max(columnHeight, TSUM_ITEM_HEIGHT * (unlocks + 1));
    }
    const unsigned line = FrameGetChild(s->frame, TEMPLATES_EQUIP_SUMMARY_CHILD_PROFESSION);
    const float lineWidth = TSumWidthAt(line, w);
    return {std::max(width, lineWidth), TSumHeightAt(line, w) + columnHeight + TSUM_GAP};
}

void TSumEquipCreate(const FrameMsgHdr* hdr) {
    TSumEquipState* s = new TSumEquipState{hdr->frameId, 0, false, {}};
    *hdr->param = s;
    const bool tip = FrameTestStyles(hdr->frameId, TSUM_SKILL_STYLE_TIP) != 0;
    if (unsigned line = FrameCreate(hdr->frameId, TSUM_CHILD_STYLES, TEMPLATES_EQUIP_SUMMARY_CHILD_PROFESSION,
                                    CtlTextMlProc, nullptr, nullptr)) {
        FrameShow(line, 0);
        TSumIgnoreMouse(line, tip);
    }
    // Creates the whole grid hidden up front. TSumEquipSet then only fills and shows icons and
    // never creates any.
    for (unsigned j = 0; j < TSUM_EQUIP_COLUMNS; ++j)
        for (unsigned k = 0; k <= ACCOUNT_TEMPLATE_UNLOCKS; ++k)
            if (unsigned icon = FrameCreate(hdr->frameId, TSUM_CHILD_STYLES, j + 1 + 10 * k, GmCtlItemImageProc,
                                            nullptr, nullptr)) {
                FrameShow(icon, 0);
                TSumIgnoreMouse(icon, tip);
            }
    if (tip)
        FrameSetMouseFlags(hdr->frameId, 0, TSUM_MOUSE_NONE);
}

// ---- the summary ----

void TSumSetType(TSumState* s, unsigned type) {
    if (type > ACCOUNT_TEMPLATE_TYPES) {
        AssertFail("templateType <= ACCOUNT_TEMPLATE_TYPES", __FILE__, __LINE__);
        return;
    }
    // The existing child stays when the type is unchanged; new content reaches it through message
    // 71 in TSumRefresh.
    if (type == s->type)
        return;
    // The old child must go before s->type is overwritten, because its id is derived from the old
    // type.
    if (s->type != TEMPLATES_TYPE_NONE) {
        if (const unsigned old = FrameGetChild(s->frame, s->type + 1))
            FrameDestroy(old);
    }
    const bool tip = FrameTestStyles(s->frame, TEMPLATES_SUMMARY_STYLE_TIP) != 0;
    if (type != TEMPLATES_TYPE_NONE)
        FrameCreate(s->frame, tip ? TSUM_CHILD_STYLES_TIP : TSUM_CHILD_STYLES, type + 1,
                    type == ACCOUNT_TEMPLATE_TYPE_SKILL ? TemplatesSkillSummaryProc : TemplatesEquipSummaryProc,
                    nullptr, nullptr);
    // The code button lives only while there is a summary to encode. It is kept across a switch
    // between skill and equipment.
    if (FrameTestStyles(s->frame, TEMPLATES_SUMMARY_STYLE_CODE_BUTTON)) {
        const unsigned button = FrameGetChild(s->frame, TEMPLATES_SUMMARY_CHILD_CODE);
        if (type == TEMPLATES_TYPE_NONE) {
            if (button)
                FrameDestroy(button);
        } else if (!button) {
            if (unsigned b = FrameCreate(s->frame, TSUM_BUTTON_STYLES, TEMPLATES_SUMMARY_CHILD_CODE, UiCtlBtnProc,
                                         nullptr, L"BtnCode"))
                CtlBtnSetCodedText(b, TextEncodeId(TEMPLATES_TEXT_CODE));
        }
    }
    s->type = type;
}

void TSumRefresh(TSumState* s) {
    std::wstring title;
    unsigned errorText = 0;
    // Only the id path loads and picks the type here. For a record fed directly, the caller must
    // have called TSumSetType first.
    if (s->templateId) {
        const wchar_t* name = AcctCliGetTemplateName(s->templateId);
        title = TemplatesLiteral(name ? name : L"");
        unsigned error = ACCOUNT_TEMPLATE_ERROR_NONE;
        // Loads straight into the stored records. On failure the type goes to none, so whatever
        // they then hold is not sent to a child.
        if (!TemplatesLoad(s->templateId, &s->skill, &s->equip, &error)) {
            errorText = error == ACCOUNT_TEMPLATE_ERROR_DATA   ? TEMPLATES_TEXT_ERR_DATA
                        : error == ACCOUNT_TEMPLATE_ERROR_FILE ? TEMPLATES_TEXT_ERR_FILE
                                                               : TEMPLATES_TEXT_ERR_NAME;
            TSumSetType(s, TEMPLATES_TYPE_NONE);
            if (const unsigned button = FrameGetChild(s->frame, TEMPLATES_SUMMARY_CHILD_CODE))
                FrameDestroy(button);
        } else {
            TSumSetType(s, AcctCliTemplateGetType(s->templateId));
        }
    }
    // The title sources are tried from weakest to strongest, each overwriting the last: template
    // name, then s->name, then the coded s->title.
    if (!s->name.empty())
        title = TemplatesLiteral(s->name.c_str());
    if (!s->title.empty())
        title = s->title;
    if (s->type != TEMPLATES_TYPE_NONE)
        if (const unsigned child = FrameGetChild(s->frame, s->type + 1)) {
            // The agent goes first so that the record sent next is checked against the right one.
            // A freshly made child starts with agent 0 and would otherwise build its profession
            // line for that.
            FrameSendMessage(child, 70, s->agent, 0);
            FrameSendMessage(child, 71,
                             s->type == ACCOUNT_TEMPLATE_TYPE_SKILL ? (uintptr_t)&s->skill : (uintptr_t)&s->equip, 0);
        }
    // The error and title frames exist only while they have text. TSumArrange gives every existing
    // row its gap, so an unused frame is destroyed and not just emptied.
    unsigned error = FrameGetChild(s->frame, TEMPLATES_SUMMARY_CHILD_ERROR);
    if (errorText) {
        if (!error)
            error = FrameCreate(s->frame, TSUM_TITLE_STYLES, TEMPLATES_SUMMARY_CHILD_ERROR, CtlTextMlProc, nullptr,
                                nullptr);
        if (error)
            CtlTextMlSetCodedText(error, TextEncodeId(errorText));
    } else if (error) {
        FrameDestroy(error);
    }
    unsigned titleFrame = FrameGetChild(s->frame, TEMPLATES_SUMMARY_CHILD_TITLE);
    if (!title.empty()) {
        if (!titleFrame) {
            titleFrame = FrameCreate(s->frame, TSUM_TITLE_STYLES, TEMPLATES_SUMMARY_CHILD_TITLE, CtlTextProc, nullptr,
                                     nullptr);
            if (titleFrame) {
                FrameSetTextStyle(titleFrame, TSUM_TITLE_TEXT_STYLE);
                CtlTextSetColor(titleFrame, TEMPLATES_COLOR_LABEL);
            }
        }
        if (titleFrame)
            CtlTextSetCodedText(titleFrame, title.c_str());
    } else if (titleFrame) {
        FrameDestroy(titleFrame);
    }
    FrameRelayout(s->frame);
}

// Title, gap, summary, half a font, error, half a font, code button: each
// against the top over the width.  Returns the height used.
float TSumArrange(TSumState* s, float w, float h, bool place) {
    FrameRectF r = {0, 0, w, h};
    const float half = FrameGetFontHeight(s->frame) / 2;
    float used = 0;
    // Handles one row and shares r and used with the calls below. A missing child adds neither
    // height nor gap.
    auto row = [&](unsigned child, float gapBefore) {
        const unsigned frame = FrameGetChild(s->frame, child);
        if (!frame)
            return;
        FrameMarginsOffset(gapBefore, FRAME_MARGINS_TOP, &r);
        used += gapBefore;
        // When placing, FrameSetMargins works on r and the row height is read back from p.h. When
        // measuring, no frame is touched, so r has to be moved down by hand.
        if (place) {
            FrameMarginsParams p = {};
            FrameSetMargins(frame, TSUM_MARGINS_ROW, &r, &p);
            used += p.h;
        } else {
            const float fh = TSumHeightAt(frame, w);
            FrameMarginsOffset(fh, FRAME_MARGINS_TOP, &r);
            used += fh;
        }
    };
    row(TEMPLATES_SUMMARY_CHILD_TITLE, 0);
    if (s->type != TEMPLATES_TYPE_NONE)
        row(s->type + 1, FrameGetChild(s->frame, TEMPLATES_SUMMARY_CHILD_TITLE) ? TSUM_GAP : 0);
    // The half font gap is added only if something stands above. With font height 16, a title of
    // 20, a summary of 100, no error and a button of 24, the total is 20 + 2 + 100 + 8 + 24 = 154.
    row(TEMPLATES_SUMMARY_CHILD_ERROR, used > 0 ? half : 0);
    row(TEMPLATES_SUMMARY_CHILD_CODE, used > 0 ? half : 0);
    return used;
}

void TSumCreate(const FrameMsgHdr* hdr) {
    // The two styles exclude each other: the tip style turns mouse handling off just below, while
    // the button depends on clicks.
    if (FrameTestStyles(hdr->frameId, TEMPLATES_SUMMARY_STYLE_TIP) &&
        FrameTestStyles(hdr->frameId, TEMPLATES_SUMMARY_STYLE_CODE_BUTTON))
        AssertFail("!FrameTestStyles(m_frameId, TEMPLATES_SUMMARY_STYLE_CODE_BUTTON)", __FILE__, __LINE__);
    TSumState* s = new TSumState{hdr->frameId, 0, TEMPLATES_TYPE_NONE, {}, {}, 0, {}, {}};
    *hdr->param = s;
    if (FrameTestStyles(hdr->frameId, TEMPLATES_SUMMARY_STYLE_TIP))
        FrameSetMouseFlags(hdr->frameId, 0, TSUM_MOUSE_NONE);
    // Every template change is then reported here; the proc filters out ids other than its own.
    FrameRegisterMessage(hdr->frameId, ACCT_UI_TEMPLATE_CHANGED);
}

void TSumCodeButton(TSumState* s) {
    if (s->type == TEMPLATES_TYPE_NONE) {
        AssertFail("ACCOUNT_TEMPLATE_TYPES != m_activeSummaryType", __FILE__, __LINE__);
        return;
    }
    std::wstring code;
    // If the build cannot be encoded, the click does nothing further.
    if (!TemplatesToCode(s->type, s->skill, s->equip, &code))
        return;
    TArray<wchar_t> title;
    // Takes the title as the control shows it, so the name sent along matches the screen whichever
    // source it came from.
    if (const unsigned t = FrameGetChild(s->frame, TEMPLATES_SUMMARY_CHILD_TITLE))
        CtlTextGetText(t, &title);
    std::wstring name = title.Count() ? std::wstring(title.Ptr()) : std::wstring();
    // Holds pointers to the local code and name, which die when this function returns. A receiver
    // that needs them later has to copy them during the broadcast.
    const TemplatesCodeCreate create = {0, s->type, &code, name.empty() ? nullptr : name.c_str()};
    FrameBroadcastMessage(TEMPLATES_UI_CODE, (uintptr_t)&create, 0);
}

}  // namespace

// Asks the frame through a private message that writes to the local variable. A frame of 0 or of
// another class leaves the preset TEMPLATES_TYPE_NONE as the answer.
unsigned TemplatesSummaryGetType(unsigned summaryFrame) {
    unsigned type = TEMPLATES_TYPE_NONE;
    if (summaryFrame && FrameHasClass(summaryFrame, TemplatesSummaryProc))
        FrameSendMessage(summaryFrame, FRAME_MSG_EX + 99, (uintptr_t)&type, 0);
    return type;
}

int TemplatesSummaryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    TSumState* s = TSumGet<TSumState>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (*hdr->param) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        TSumCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            if (s && n->childId == TEMPLATES_SUMMARY_CHILD_CODE && n->notifyId == CTL_BTN_NOTIFY_CLICKED) {
                TSumCodeButton(s);
                return 0;
            }
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        // Uses the same routine as the size query below, here with place set, so that measured and
        // placed rows cannot drift apart.
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (s)
                TSumArrange(s, r->clientWidth, r->clientHeight, true);
        break;
    case FRAME_MSG_SIZE_QUERY:
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (s && q->result) {
                float w = q->availWidth;
                // A tip shrinks to its child's width instead of taking all that is offered; 10000
                // stands in when no width is given. An equipment child 180 wide in 300 available
                // gives 180, then the minimum raises it to 400.
                if (FrameTestStyles(hdr->frameId, TEMPLATES_SUMMARY_STYLE_TIP) && s->type != TEMPLATES_TYPE_NONE) {
                    const unsigned child = FrameGetChild(hdr->frameId, s->type + 1);
                    const float c = TSumWidthAt(child, w > 0 ? w : 10000.0f);
                    w = w > 0 ? std::min(c, w) : c;
                    if (s->type == ACCOUNT_TEMPLATE_TYPE_EQUIP)
                        w = std::max(w, TSUM_EQUIP_TIP_MIN_WIDTH);
                }
                *q->result = {w, TSumArrange(s, w, 100000.0f, false)};
                return 1;
            }
        break;
    case TEMPLATES_SUMMARY_MSG_SET_TITLE:
        if (s) {
            const wchar_t* t = reinterpret_cast<const wchar_t*>(param1);
            if (!t) {
                s->title.clear();
            } else if (s->title == t) {
                return 0;
            } else {
                s->title = t;
            }
            TSumRefresh(s);
        }
        return 0;
    // Only stores the name. It shows up with the next refresh, so send it before the message that
    // sets the template, record or agent.
    case TEMPLATES_SUMMARY_MSG_SET_NAME:
        if (s)
            s->name = param1 ? reinterpret_cast<const wchar_t*>(param1) : L"";
        return 0;
    case TEMPLATES_SUMMARY_MSG_SET_AGENT:
        if (s && s->agent != (uint32_t)param1) {
            s->agent = (uint32_t)param1;
            TSumRefresh(s);
        }
        return 0;
    case TEMPLATES_SUMMARY_MSG_SET_EQUIP:
        if (s && param1) {
            s->equip = *reinterpret_cast<const AccountTemplateDataEquip*>(param1);
            // Dropping the id keeps later refreshes from loading a template over the record just
            // copied, and makes the change notice below ignore this summary.
            s->templateId = 0;
            // The type must be set before the refresh, which with id 0 does not choose one and
            // sends the record to whichever child exists.
            TSumSetType(s, ACCOUNT_TEMPLATE_TYPE_EQUIP);
            TSumRefresh(s);
        }
        return 0;
    case TEMPLATES_SUMMARY_MSG_SET_TEMPLATE:
        // 0 also empties a summary fed a record directly (its id is 0).
        if (s && (s->templateId != (unsigned)param1 || (!param1 && s->type != TEMPLATES_TYPE_NONE))) {
            s->templateId = (unsigned)param1;
            // TSumRefresh leaves the type alone when the id is 0, so the old child has to be
            // removed here.
            if (!s->templateId)
                TSumSetType(s, TEMPLATES_TYPE_NONE);
            TSumRefresh(s);
        }
        return 0;
    case TEMPLATES_SUMMARY_MSG_SET_SKILL:
        if (s && param1) {
            s->skill = *reinterpret_cast<const AccountTemplateDataSkill*>(param1);
            s->templateId = 0;
            TSumSetType(s, ACCOUNT_TEMPLATE_TYPE_SKILL);
            TSumRefresh(s);
        }
        return 0;
    case FRAME_MSG_EX + 99:
        if (s && param1)
            *reinterpret_cast<unsigned*>(param1) = s->type;
        return 0;
    case ACCT_UI_TEMPLATE_CHANGED:
        // The test for a nonzero id keeps a summary fed by a record from reacting to a notice that
        // carries 0.
        if (s && s->templateId && (unsigned)param1 == s->templateId)
            TSumRefresh(s);
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int TemplatesSkillSummaryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    TSumSkillState* s = TSumGet<TSumSkillState>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (*hdr->param) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        TSumSkillCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (s)
                TSumSkillLayout(s, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        // Without a usable width the query is answered for 8 * 32 = 256, the width of a row of
        // tip-sized icons.
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (s && q->result) {
                *q->result = TSumSkillSize(s, q->availWidth > 0 ? q->availWidth : 8 * TSUM_TIP_ICON);
                return 1;
            }
        break;
    case 70:
        // Only the profession line depends on the agent, so the icons and attributes stay as they
        // are.
        if (s && s->agent != (uint32_t)param1) {
            s->agent = (uint32_t)param1;
            TSumSkillProfessions(s);
        }
        return 0;
    case 71:
        if (s && param1)
            TSumSkillSet(s, *reinterpret_cast<const AccountTemplateDataSkill*>(param1));
        return 0;
    case TEMPLATES_UI_PROFESSION_BITS:
        // param1 points to the agent id here, unlike message 70, where it is the id itself.
        // Notices about other agents are ignored.
        if (s && param1 && s->agent && *reinterpret_cast<const uint32_t*>(param1) == s->agent)
            TSumSkillProfessions(s);
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int TemplatesEquipSummaryProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    TSumEquipState* s = TSumGet<TSumEquipState>(hdr);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        if (*hdr->param) {
            AssertFail("!obj", __FILE__, __LINE__);
            break;
        }
        TSumEquipCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        delete s;
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            if (s)
                TSumEquipLayout(s, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_SIZE_QUERY:
        // Without a usable width, 10000 is used as the limit, so the columns and the text decide
        // the size.
        if (const FrameSizeQuery* q = reinterpret_cast<const FrameSizeQuery*>(param1))
            if (s && q->result) {
                *q->result = TSumEquipSize(s, q->availWidth > 0 ? q->availWidth : 10000.0f);
                return 1;
            }
        break;
    case 70:
        if (s && s->agent != (uint32_t)param1) {
            s->agent = (uint32_t)param1;
            TSumEquipProfession(s);
        }
        return 0;
    case 71:
        // The record belongs to the sender; TSumEquipSet copies it, so the pointer is not needed
        // after this call.
        if (s && param1)
            TSumEquipSet(s, *reinterpret_cast<const AccountTemplateDataEquip*>(param1));
        return 0;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
