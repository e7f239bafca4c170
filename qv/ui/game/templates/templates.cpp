// Build templates: the apply rules, applying, records from an agent or the
// item client, and the shared texts (templates.h).
//
// The checks answer flags rather than asserting: the windows show them as
// greyed items, disabled buttons and tip texts.  Applying re-checks and
// refuses with a log line, since a party or map change can arrive between
// the button's update and the click.  Everything the game server reported
// (professions, attribute ranks, skill ids, the item client's equipment
// record) is range-checked on the way into a record and then held to the
// same validity rules as a decoded code (AcctTemplate*IsValid), so the
// encoders never see a record they would assert on.
#include "qv/ui/game/templates/templates.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/comm/commcli.h"
#include "qv/account/cli/accttemplate.h"
#include "qv/char/cli/charcli.h"
#include "qv/char/cli/charcliattrib.h"
#include "qv/char/cli/charclicmd.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliobserver.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/char/cli/charcliprof.h"
#include "qv/char/cli/charcliquery.h"
#include "qv/char/cli/charcliskill.h"
#include "qv/const/constchar.h"
#include "qv/const/constitempvp.h"
#include "qv/const/constskill.h"
#include "qv/item/cli/itemcli.h"
#include "qv/item/cli/itemclireq.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/ui/game/gmitemhelpers.h"
#include "qv/ui/game/templates/templatesint.h"
#include "qv/ui/uictl.h"
#include "qv/ui/uictlskin.h"

namespace {

// The functions keep no state of their own: each works from its arguments and from what the client
// modules report at that moment. Each apply function first runs its matching check and then turns
// the record into requests, for skills as a fixed sequence and for equipment slot by slot. In the
// other direction, a record is filled from an agent or an inventory, or loaded by template id, and
// can then be turned into a code. The text and window helpers give the reasons for a refusal and
// the parts that show them, and the last functions build and compare template paths.
enum : unsigned {
    TEMPLATES_EQUIP_SLOTS = 9,
    TEMPLATES_SLOT_SKIPPED_FIRST = 7,       // slots 7 and 8 never belong to a template
    TEMPLATES_ITEM_FLAG_PVP = 0x10000000,
    TEMPLATES_UNLOCK_VALUE = 255,
    TEMPLATES_ATTRIB_RANK_MAX = 12,
};

uint32_t TemplatesPrimaryOf(uint32_t agent) { return CharCliGetPrimaryProfession(agent); }

bool TemplatesObserving() { return MissionCliIsObserver() != 0; }

// The profession a PvP item or upgrade belongs to, 11 for any; indices out
// of range (a record from a file or the server) count as any.
uint32_t TemplatesItemProfession(uint32_t pvpIndex) {
    return pvpIndex < ITEM_PVP_ITEM_COUNT ? ConstItemPvpGet(pvpIndex)->profession : TEMPLATES_PROFESSION_NONE;
}
uint32_t TemplatesUnlockProfession(uint32_t unlockId) {
    return unlockId < ITEM_PVP_UNLOCK_COUNT ? ConstItemPvpGetUnlock(unlockId)->profession
                                            : TEMPLATES_PROFESSION_NONE;
}

}  // namespace

// ---- checks ----

bool TemplatesSkillsCanApply(uint32_t agent, const AccountTemplateDataSkill& data, uint32_t* flags) {
    // The flags are the reasons, the return value is the verdict. Without an agent the result is
    // false with no flag set, so callers must not take zero flags for a yes.
    uint32_t local = 0;
    if (!flags)
        flags = &local;
    *flags = 0;
    if (!agent) {
        AssertFail("targetAgentId", __FILE__, __LINE__);
        return false;
    }
    // For an observer nothing else is checked; the map flag stands alone.
    if (TemplatesObserving()) {
        *flags = TEMPLATES_APPLY_MAP;
        return false;
    }
    // From here on the reasons add up, so one call can report map, profession and secondary
    // together.
    if (MissionCliGetMap() != 0)
        *flags |= TEMPLATES_APPLY_MAP;
    if (TemplatesPrimaryOf(agent) != (uint32_t)data.profPrimary)
        *flags |= TEMPLATES_APPLY_PROFESSION;
    // Only the controlled agent's unlocked professions are looked at. For another agent a
    // secondary profession raises no flag here.
    if (AcctTemplateUsesSecondary(data) && agent == CharCliGetControlledAgent()) {
        const uint32_t secondary = (uint32_t)data.profSecondary;
        const uint32_t unlocked = CharCliFindSkillEntry3(agent);
        // The range test comes first because a shift by 32 or more is undefined; the cast turns a
        // negative id into a large one, which it also catches. Secondary 5, for example, needs bit
        // 0x20.
        if (secondary >= 32 || !(unlocked & (1u << secondary)))
            *flags |= TEMPLATES_APPLY_SECONDARY;
    }
    return *flags == 0;
}

// Besides the flags it reports a profession the armour asks for, or 11 when no entry asks for one.
// Both outputs are optional and are set before the first return.
bool TemplatesEquipmentCanApply(uint32_t agent, const AccountTemplateDataEquip& data, uint32_t* flags,
                                uint32_t* profession) {
    uint32_t localFlags = 0, localProfession = 0;
    if (!flags)
        flags = &localFlags;
    if (!profession)
        profession = &localProfession;
    *flags = 0;
    *profession = TEMPLATES_PROFESSION_NONE;
    if (!agent) {
        AssertFail("targetAgentId", __FILE__, __LINE__);
        return false;
    }
    if (TemplatesObserving()) {
        *flags = TEMPLATES_APPLY_MAP;
        return false;
    }
    // This refusal sets no flag, so a caller sees it only in the return value.
    if (agent == CharCliGetControlledAgent() && !CharCliIsControlledFlag11())
        return false;
    if (MissionCliGetMap() != 0)
        *flags |= TEMPLATES_APPLY_MAP;
    const uint32_t primary = TemplatesPrimaryOf(agent);
    // The count comes from the record and is held to the array's size before it is used as a loop
    // bound.
    const unsigned count = data.itemCount < ACCOUNT_TEMPLATE_ITEMS ? data.itemCount : ACCOUNT_TEMPLATE_ITEMS;
    for (unsigned i = 0; i < count; ++i) {
        const AccountTemplateItem& item = data.item[i];
        // Only armour slots tie a template to a profession. The upper bound is tested before the
        // slot is used as a shift count.
        if (item.equipSlot < 2 || item.equipSlot >= TEMPLATES_EQUIP_SLOTS ||
            !GmItemEquipMaskHasArmor(1u << item.equipSlot))
            continue;
        // Holds either the one base item's profession or one for each upgrade.
        uint32_t found[ACCOUNT_TEMPLATE_UNLOCKS + 1];
        unsigned n = 0;
        // A base item decides alone; its upgrades are consulted only when the entry names no base
        // item.
        if (item.pvpItemIndex) {
            found[n++] = TemplatesItemProfession(item.pvpItemIndex);
        } else {
            const unsigned unlocks =
                item.unlockCount < ACCOUNT_TEMPLATE_UNLOCKS ? item.unlockCount : ACCOUNT_TEMPLATE_UNLOCKS;
            // Collected from last to first, and the loop below overwrites its result, so the first
            // upgrade with a profession wins. Upgrades of professions 4, 11 and 6 are collected as
            // 6, 11, 4 and report 4.
            for (unsigned j = unlocks; j-- > 0;)
                found[n++] = TemplatesUnlockProfession(item.unlockId[j]);
        }
        for (unsigned k = 0; k < n; ++k) {
            // 11 fits every agent, so it neither raises the flag nor replaces a profession already
            // found.
            if (found[k] == TEMPLATES_PROFESSION_NONE)
                continue;
            *profession = found[k];
            if (found[k] != primary)
                *flags |= TEMPLATES_APPLY_PROFESSION;
        }
    }
    return *flags == 0;
}

// ---- applying ----

void TemplatesSkillsApply(uint32_t agent, const AccountTemplateDataSkill& data) {
    // No flags are asked for, because a refusal here only goes to the log.
    if (!TemplatesSkillsCanApply(agent, data, nullptr) || TemplatesPrimaryOf(agent) != (uint32_t)data.profPrimary) {
        LogMsg(LOG_SEVERITY_WARNING, "TemplatesSkillsApply (agent %u): the template no longer fits, not applied",
               agent);
        return;
    }
    // Goes out before the attributes and skills, since those of the template may belong to the
    // secondary profession.
    if (AcctTemplateUsesSecondary(data))
        CharCliSendTemplateApply(agent, (uint32_t)data.profSecondary);
    uint32_t attribs[ACCOUNT_TEMPLATE_ATTRIBS], values[ACCOUNT_TEMPLATE_ATTRIBS];
    // A count that is negative or reaches the array size is treated as 0 rather than cut down, so
    // the attributes are sent as a whole or not at all. The request is made even with a count of
    // 0.
    const unsigned count = data.attribCount > 0 && data.attribCount < (int32_t)ACCOUNT_TEMPLATE_ATTRIBS
                               ? (unsigned)data.attribCount
                               : 0;
    for (unsigned i = 0; i < count; ++i) {
        attribs[i] = (uint32_t)data.attrib[i];
        values[i] = (uint32_t)data.attribValue[i];
    }
    AttribSendTemplate(agent, count, attribs, values);
    uint32_t skills[ACCOUNT_TEMPLATE_SKILLS];
    // Every slot is sent, empty ones as 0, so the position in the array stays the position in the
    // bar.
    for (unsigned i = 0; i < ACCOUNT_TEMPLATE_SKILLS; ++i)
        skills[i] = (uint32_t)data.skill[i];
    CharCliCheckSkillsForTemplate(agent, ACCOUNT_TEMPLATE_SKILLS, skills);
}

// Sends one request per entry. An entry that is refused or skipped does not stop the ones after
// it.
void TemplatesEquipmentApply(uint32_t agent, const AccountTemplateDataEquip& data) {
    if (!TemplatesEquipmentCanApply(agent, data, nullptr, nullptr)) {
        LogMsg(LOG_SEVERITY_WARNING, "TemplatesEquipmentApply (agent %u): the template no longer fits, not applied",
               agent);
        return;
    }
    const unsigned inventory = GmItemGetAgentInventory(agent);
    if (!inventory) {
        LogMsg(LOG_SEVERITY_WARNING, "TemplatesEquipmentApply (agent %u): the agent has no inventory", agent);
        return;
    }
    const bool controlled = agent == CharCliGetControlledAgent();
    const unsigned count = data.itemCount < ACCOUNT_TEMPLATE_ITEMS ? data.itemCount : ACCOUNT_TEMPLATE_ITEMS;
    for (unsigned i = 0; i < count; ++i) {
        const AccountTemplateItem& item = data.item[i];
        // The upgrade array is handed on together with its count, so a count above the array's
        // size would let the receiver read past its end.
        if (item.equipSlot >= TEMPLATES_EQUIP_SLOTS || item.unlockCount > ACCOUNT_TEMPLATE_UNLOCKS) {
            LogMsg(LOG_SEVERITY_WARNING, "TemplatesEquipmentApply: entry %u (slot %u, %u upgrades) refused", i,
                   item.equipSlot, item.unlockCount);
            continue;
        }
        const unsigned equipped = ItemCliGetEquippedItem(inventory, item.equipSlot, nullptr);
        // An ordinary item in the slot is left alone; only an empty slot or a PvP item may be
        // replaced.
        if (equipped && !(ItemCliGetData(equipped).flags & TEMPLATES_ITEM_FLAG_PVP))
            continue;
        // An entry without a base item means upgrades only. For the controlled agent they go onto
        // the PvP item already worn: index 0 with item 812 equipped sends 812, while an empty slot
        // sends nothing. For another agent the request goes out even with index 0.
        uint32_t index = item.pvpItemIndex;
        if (controlled && !index && equipped)
            index = ItemCliGetPvpItemIndex(equipped);
        if (!controlled || index)
            ItemCliSendPvpItemUnlock(inventory, index, item.unlockCount, item.unlockId, item.option,
                                     item.equipSlot, TEMPLATES_UNLOCK_VALUE);
    }
}

// ---- records ----

bool TemplatesSkillsFromAgent(uint32_t agent, AccountTemplateDataSkill* data) {
    if (!data) {
        AssertFail("skillData", __FILE__, __LINE__);
        return false;
    }
    // Clearing first starts the attribute count at 0 and leaves the unused entries as zeros.
    memset(data, 0, sizeof *data);
    data->profPrimary = (int32_t)TemplatesPrimaryOf(agent);
    data->profSecondary = (int32_t)CharCliGetSecondaryProfession(agent);
    // An agent without a secondary profession record reads "none" (11).
    if (data->profSecondary == (int32_t)TEMPLATES_PROFESSION_NONE)
        data->profSecondary = 0;
    // A refusal is only noted here, so that it takes the same exit as a failed validity check,
    // with a cleared record.
    bool refused = false;
    unsigned cursor = 0;
    // The cursor carries the position from call to call and must start at 0; a null entry ends the
    // list.
    while (const AttribEntry* entry = CharCliGetAttributes(agent, &cursor)) {
        // Attributes without a base rank take up no room in the template.
        if (entry->baseValue < 1)
            continue;
        // One array entry always stays free. This matches TemplatesSkillsApply, which accepts only
        // counts below the array size.
        if (data->attribCount + 1 >= (int32_t)ACCOUNT_TEMPLATE_ATTRIBS) {
            LogMsg(LOG_SEVERITY_WARNING, "TemplatesSkillsFromAgent (agent %u): more than %u ranked attributes",
                   agent, ACCOUNT_TEMPLATE_ATTRIBS - 1);
            refused = true;
            break;
        }
        data->attrib[data->attribCount] = (int32_t)entry->attribId;
        data->attribValue[data->attribCount] = entry->baseValue;
        ++data->attribCount;
    }
    for (unsigned key = ACCOUNT_TEMPLATE_SKILLS; key-- > 0;) {
        uint32_t skill = 0, copy = 0;
        CharCliGetSkillBarSlot(agent, key, &skill, &copy);
        // The id is checked before the table lookup. An alternate skill is stored as its related
        // one, unless that id is out of range; an unknown id is copied as it is and left to the
        // validity check.
        if (skill && skill < SKILLS) {
            const ConstSkill* record = ConstSkillGet(skill);
            if ((record->flags & TEMPLATES_SKILL_FLAG_ALTERNATE) && record->relatedSkill < SKILLS)
                skill = record->relatedSkill;
        }
        // Comes after the replacement above, so a related skill that yields this id is converted
        // as well.
        if (skill == TEMPLATES_SKILL_SEALED)
            skill = TEMPLATES_SKILL_SEALED_STORED;
        data->skill[key] = (int32_t)skill;
    }
    // Must run before the validity check, which is to judge the record in its final form.
    AcctTemplateClearUnusedSecondary(data);
    if (refused || !AcctTemplateSkillIsValid(*data)) {
        LogMsg(LOG_SEVERITY_WARNING, "TemplatesSkillsFromAgent (agent %u): the build is no valid template", agent);
        // After a failure the caller holds an all-zero record, not half a build.
        memset(data, 0, sizeof *data);
        return false;
    }
    return true;
}

// Returns true only for a record that passed the validity rules; each failure after the pointer
// check leaves the output zeroed.
bool TemplatesEquipmentFromRecord(unsigned inventoryId, AccountTemplateDataEquip* data) {
    if (!data) {
        AssertFail("equipData", __FILE__, __LINE__);
        return false;
    }
    memset(data, 0, sizeof *data);
    ItemCliEquipSpec equipment = {};
    if (!ItemCliGetInventoryExtra(inventoryId, &equipment)) {
        LogMsg(LOG_SEVERITY_WARNING, "TemplatesEquipmentFromRecord (inventory %u): the record is not filled",
               inventoryId);
        return false;
    }
    // The reported count is limited to the entries the local copy can hold.
    const unsigned entries = equipment.count < ITEM_EQUIP_SPEC_ENTRIES ? equipment.count : ITEM_EQUIP_SPEC_ENTRIES;
    bool refused = false;
    for (unsigned i = 0; i < entries; ++i) {
        const uint32_t* e = equipment.entries[i];
        // Slots 7 and 8 never belong to a template; a slot past them is
        // copied, so the validity rules refuse the record.
        if (e[0] == TEMPLATES_SLOT_SKIPPED_FIRST || e[0] == TEMPLATES_SLOT_SKIPPED_FIRST + 1)
            continue;
        // One entry too many refuses the whole record, since cutting it short would yield a
        // template that lacks a piece.
        if (data->itemCount >= ACCOUNT_TEMPLATE_ITEMS) {
            refused = true;
            break;
        }
        // An entry is read as slot, base item, upgrade count, upgrade ids from e[3] on, and the
        // option at e[6].
        AccountTemplateItem& item = data->item[data->itemCount++];
        item.equipSlot = e[0];
        item.pvpItemIndex = e[1];
        item.unlockCount = e[2];
        // All ids are copied whatever the count says; a count that is too large is caught by the
        // validity check below.
        for (unsigned j = 0; j < ACCOUNT_TEMPLATE_UNLOCKS; ++j)
            item.unlockId[j] = e[3 + j];
        item.option = e[6];
    }
    if (refused || !AcctTemplateEquipIsValid(*data)) {
        LogMsg(LOG_SEVERITY_WARNING, "TemplatesEquipmentFromRecord (inventory %u): the equipment is no valid template",
               inventoryId);
        memset(data, 0, sizeof *data);
        return false;
    }
    return true;
}

// ---- texts ----

const wchar_t* TemplatesLiteral(const wchar_t* text) {
    // Wraps plain text as a coded text, so it can go wherever coded texts are expected. Null
    // counts as empty, and the final 0 ends the argument list.
    return TextEncodeIdArgs(TEMPLATES_TEXT_LITERAL, TEXT_PARAM_STR1, text ? text : L"", 0);
}

const wchar_t* TemplatesWarningText(const wchar_t* codedText) {
    // Starts a new text with the opening tag, joins the coded text on and closes the tag. The tags
    // go in as literals because they are plain strings, while the text between them is already
    // coded.
    const wchar_t* text = TextAppendIdArgs(nullptr, TEMPLATES_TEXT_LITERAL, TEXT_PARAM_STR1, L"<c=@Warning>", 0);
    text = TextConcatCoded(text, codedText);
    return TextAppendIdArgs(text, TEMPLATES_TEXT_LITERAL, TEXT_PARAM_STR1, L"</c>", 0);
}

// Gives the text for one reason, the profession before the secondary. The map flag has no text
// here, so a caller has to deal with it before calling.
const wchar_t* TemplatesGetApplyErrorText(uint32_t agent, uint32_t flags, uint32_t primary, uint32_t secondary) {
    // Both ids are checked whichever flag is set, because they are used to look up profession
    // names.
    if (primary >= CHAR_PROFESSIONS || secondary >= CHAR_PROFESSIONS) {
        LogMsg(LOG_SEVERITY_WARNING, "TemplatesGetApplyErrorText: professions %u, %u out of range", primary,
               secondary);
        return nullptr;
    }
    if (flags & TEMPLATES_APPLY_PROFESSION) {
        if (!agent) {
            AssertFail("targetAgentId", __FILE__, __LINE__);
            return nullptr;
        }
        uint32_t own = TemplatesPrimaryOf(agent);
        // The agent's own profession comes from the client and not from the caller, so an unknown
        // value falls back to 0 instead of failing the call.
        if (own >= CHAR_PROFESSIONS)
            own = 0;
        const wchar_t* name = CharCliGetAgentName(agent);
        // The parameters are, in order, the template's profession, the agent's own and the agent's
        // name.
        return TextEncodeIdArgs(TEMPLATES_TEXT_PROFESSION_MISMATCH, TEXT_PARAM_CODED1,
                                TextEncodeId(ConstCharGetProfessionName(primary)), TEXT_PARAM_CODED1 + 1,
                                TextEncodeId(ConstCharGetProfessionName(own)), TEXT_PARAM_CODED1 + 2,
                                name ? name : TextEncodeId(TEMPLATES_TEXT_NONE), 0);
    }
    if (flags & TEMPLATES_APPLY_SECONDARY) {
        // TemplatesSkillsCanApply sets this flag only for the controlled agent, so any other
        // agent, or a secondary of 0, means the arguments do not belong together.
        if (CharCliGetControlledAgent() != agent || !secondary) {
            AssertFail(!secondary ? "CHAR_PROFESSION_NONE != templateSecondaryProfession"
                                  : "CharCliAgentGetControlled() == targetAgentId",
                       __FILE__, __LINE__);
            return nullptr;
        }
        return TextEncodeIdArgs(TEMPLATES_TEXT_SECONDARY_LOCKED, TEXT_PARAM_CODED1,
                                TextEncodeId(ConstCharGetProfessionName(secondary)), 0);
    }
    // Reached with no flags or with the map flag alone.
    AssertFail("codedError", __FILE__, __LINE__);
    return nullptr;
}

const wchar_t* TemplatesGetTypeText(unsigned store, unsigned type) {
    if (store != ACCOUNT_TEMPLATE_STORE_LOCAL) {
        AssertFail("store == ACCOUNT_TEMPLATE_STORE_LOCAL", __FILE__, __LINE__);
        return nullptr;
    }
    switch (type) {
    case ACCOUNT_TEMPLATE_TYPE_SKILL:
        return TextEncodeId(TEMPLATES_TEXT_TYPE_SKILLS);
    case ACCOUNT_TEMPLATE_TYPE_EQUIP:
        return TextEncodeId(TEMPLATES_TEXT_TYPE_EQUIP);
    default:
        AssertFail("No valid case for switch variable", __FILE__, __LINE__);
        return nullptr;
    }
}

bool TemplatesToCode(unsigned type, const AccountTemplateDataSkill& skill, const AccountTemplateDataEquip& equip,
                     std::wstring* code) {
    // Cleared first, so a refused record or an unknown type leaves an empty code. Only the record
    // that matches the type is looked at.
    code->clear();
    if (type == ACCOUNT_TEMPLATE_TYPE_SKILL) {
        if (!AcctTemplateSkillIsValid(skill)) {
            LogMsg(LOG_SEVERITY_WARNING, "TemplatesToCode: the skill record is no valid template");
            return false;
        }
        return AcctTemplateSkillToCode(skill, code);
    }
    if (type == ACCOUNT_TEMPLATE_TYPE_EQUIP) {
        if (!AcctTemplateEquipIsValid(equip)) {
            LogMsg(LOG_SEVERITY_WARNING, "TemplatesToCode: the equipment record is no valid template");
            return false;
        }
        return AcctTemplateEquipToCode(equip, code);
    }
    return false;
}

// Fills only the record that matches the stored type and leaves the other untouched, so the caller
// has to know the type as well. An unknown type returns 0 with the data error.
int TemplatesLoad(unsigned templateId, AccountTemplateDataSkill* skill, AccountTemplateDataEquip* equip,
                  unsigned* error) {
    const unsigned type = AcctCliTemplateGetType(templateId);
    if (type == ACCOUNT_TEMPLATE_TYPE_SKILL)
        return AcctCliLoadTemplate(templateId, skill, error);
    if (type == ACCOUNT_TEMPLATE_TYPE_EQUIP)
        return AcctCliTemplateLoadEquip(templateId, equip, error);
    if (error)
        *error = ACCOUNT_TEMPLATE_ERROR_DATA;
    return 0;
}

// ---- window parts (templatesint.h) ----


unsigned TemplatesButton(unsigned parent, unsigned styles, unsigned child, unsigned textId) {
    const unsigned id = FrameCreate(parent, styles, child, UiCtlBtnProc, nullptr, nullptr);
    if (id)
        CtlBtnSetCodedText(id, TextEncodeId(textId));
    return id;
}

unsigned TemplatesWarningLine(unsigned parent, unsigned child, const wchar_t* codedText) {
    // An existing line is returned as it is, and the given text is used only when the line is
    // created. To show another text the caller must set it or destroy the line first.
    if (const unsigned old = FrameGetChild(parent, child))
        return old;
    const unsigned line = FrameCreate(parent, 0x24080, child, CtlTextProc, nullptr, L"TxtWarning");
    if (!line)
        return 0;
    FramePushClass(line, UiCtlTipProc, 0);
    FrameSetMouseFlags(line, 0x11, 0);
    FrameSetLayer(line, 1);
    CtlTextSetColor(line, TEMPLATES_COLOR_WARNING);
    CtlTextSetCodedText(line, codedText);
    return line;
}

// Null is ignored, so a text function that returned null can be passed on without a check.
void TemplatesPostChat(const wchar_t* codedText) {
    if (codedText)
        CommCliPostCodedText(TEMPLATES_CHAT_CHANNEL, codedText);
}

std::wstring TemplatesEditText(unsigned edit, unsigned limit) {
    if (!edit)
        return std::wstring();
    // One character more than the limit leaves room for the terminating zero.
    std::wstring buffer(limit + 1, L'\0');
    CtlEditGetText(edit, limit + 1, &buffer[0]);
    // Cuts the string at the terminator. With a limit of 20 and 5 characters typed it shrinks from
    // 21 to 5; otherwise the zeros would count as text when it is joined or compared.
    buffer.resize(wcslen(buffer.c_str()));
    return buffer;
}

float TemplatesWidthAt(unsigned frame, float width) {
    // A missing or hidden frame takes no room, so layouts can add up widths without asking which
    // parts are shown.
    if (!frame || !FrameIsShown(frame))
        return 0;
    const FrameSizeF limits = {width, 0};
    return FrameCalcDims(frame, &limits).w;
}

float TemplatesHeightAt(unsigned frame, float width) {
    // The same rule for heights: a hidden line adds nothing to a column.
    if (!frame || !FrameIsShown(frame))
        return 0;
    const FrameSizeF limits = {width, 0};
    return FrameCalcDims(frame, &limits).h;
}

// Builds the path of a typed name under a store folder. Backslashes in the name are allowed and
// lead into subfolders, while colons and slashes are refused. No separator is inserted, so the
// folder must end with its own backslash. The output is empty whenever the result is false.
bool TemplatesJoinName(const wchar_t* folder, const wchar_t* name, std::wstring* out) {
    out->clear();
    if (!folder || !name || !*name || wcschr(name, L':') || wcschr(name, L'/'))
        return false;
    std::wstring typed = name;
    size_t start = 0;
    for (;;) {
        // Each part between backslashes is tested alone, so a name such as a\..\b is refused at
        // its second part.
        const size_t end = typed.find(L'\\', start);
        std::wstring part = typed.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        // The trimming serves only the test below, which then treats dots with spaces around them
        // as dots alone; the joined path keeps the name as typed. An empty part, as from two
        // backslashes in a row, is refused too.
        while (!part.empty() && (unsigned)part.back() <= 0x20)
            part.pop_back();
        while (!part.empty() && (unsigned)part.front() <= 0x20)
            part.erase(part.begin());
        // Dots alone ("." and ".." above all) name no file of their own.
        if (part.find_first_not_of(L'.') == std::wstring::npos)
            return false;
        if (end == std::wstring::npos)
            break;
        start = end + 1;
    }
    *out = TemplatesStorePath(folder) + typed;
    // The length must stay below the limit, which leaves one character for the terminator.
    if (out->size() >= TEMPLATES_PATH_CHARS) {
        out->clear();
        return false;
    }
    return true;
}

std::wstring TemplatesStorePath(const wchar_t* folder) {
    if (!folder)
        return std::wstring();
    while (*folder == L'\\')
        ++folder;
    return folder;
}

bool TemplatesDirectlyUnder(const wchar_t* name, const std::wstring& storeFolder) {
    if (!name || wcsncmp(name, storeFolder.c_str(), storeFolder.size()) != 0)
        return false;
    return !wcschr(name + storeFolder.size(), L'\\');
}
