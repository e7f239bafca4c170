// Skill card.  The card's state (skill, flags, agent) lives in its class
// slot; its children are made once at creation and their contents are
// replaced when the skill, the flags or the agent change.  The stat
// children are the only ones made and destroyed with the skill.
#include "qv/ui/game/controls/gmctlskillcard.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framecursor.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/char/cli/charcliattrib.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charclivalue.h"
#include "qv/const/constskill.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/controls/gmctlskillstat.h"
#include "qv/ui/game/controls/gmctlskimage.h"
#include "qv/ui/game/controls/gmskill.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    GM_CARD_TEXT_EMPTY = 1,
    GM_CARD_TEXT_TAG_A = 903,
    GM_CARD_TEXT_TAG_B = 904,
    GM_CARD_DESC_STYLES = 0x20000,
    GM_CARD_NAME_STYLES = 0x80000,
    GM_CARD_TAG_STYLES = 0x88000,
    GM_CARD_NAME_TEXT_STYLE = 8,
    GM_CARD_TAG_TEXT_STYLE = 2,
    GM_CARD_DRAG_SIZE = 56,
};

const wchar_t GM_CARD_FORM_NO_TAG[] = L"GmCtlSkList-Description-NoTag";
const wchar_t GM_CARD_FORM_TAG[] = L"GmCtlSkList-Description-Tag";

// skillId is 0 or an id that GmSkillGetRecord has accepted. The functions below rely on this when
// they read through ConstSkillGet without a null test, so GmCardSetSkill should stay the only
// place that changes it. An agentId of 0 means no agent, and the description is then the general
// one.
struct GmCardState {
    unsigned frameId;
    uint32_t skillId;
    uint32_t flags;
    uint32_t agentId;
};

struct GmCardStatChild {
    unsigned child;
    const wchar_t* name;
};
// One table drives both the removal and the creation of the stat children, so the two cannot
// disagree about which exist. The names do not follow the child order: the cost child is
// SkillStat2 and the last child is SkillStat1.
const GmCardStatChild GM_CARD_STAT_CHILDREN[] = {
    {GM_CTL_SKILL_CARD_CHILD_STAT_COST, L"SkillStat2"},
    {GM_CTL_SKILL_CARD_CHILD_STAT_ACTIVATION, L"SkillStat3"},
    {GM_CTL_SKILL_CARD_CHILD_STAT_RECHARGE, L"SkillStat4"},
    {GM_CTL_SKILL_CARD_CHILD_STAT_OTHER, L"SkillStat1"},
};

GmCardState* GmCardGet(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<GmCardState*>(*hdr->param) : nullptr;
}

unsigned GmCardChild(const GmCardState* card, unsigned child) { return FrameGetChild(card->frameId, child); }

// Rewrites description, name and tag from the state alone, so it can be called after any change to
// it. The children must already exist.
void GmCardRedoDescription(const GmCardState* card) {
    const wchar_t* description;
    const wchar_t* name;
    if (!card->skillId) {
        description = TextEncodeId(GM_CARD_TEXT_EMPTY);
        name = TextEncodeId(GM_CARD_TEXT_EMPTY);
    } else {
        // With an agent the text is worked out for the rank at which that agent uses the skill;
        // the rank is looked up afresh on each call, which is why attribute and title changes only
        // need to call this function again.
        description = card->agentId ? GmSkillGetDescriptionAtRank(card->skillId,
                                                                   GmSkillGetRank(card->skillId, card->agentId))
                                    : GmSkillGetDescription(card->skillId);
        name = TextEncodeId(ConstSkillGet(card->skillId)->nameTextId);
    }
    // The view hands control messages on to its mark-up text.
    FrameSendMessage(GmCardChild(card, GM_CTL_SKILL_CARD_CHILD_DESC), CTL_TEXTML_MSG_SET_CODED_TEXT,
                     (uintptr_t)description, 0);
    CtlTextSetCodedText(GmCardChild(card, GM_CTL_SKILL_CARD_CHILD_NAME), name);
    const unsigned tag = GmCardChild(card, GM_CTL_SKILL_CARD_CHILD_TAG);
    if (card->flags & (GM_CTL_SKILL_CARD_FLAG_TAG_A | GM_CTL_SKILL_CARD_FLAG_TAG_B)) {
        // Tag A wins when both bits are set: flags 0x6 show string 903.
        CtlTextSetCodedText(tag, TextEncodeId((card->flags & GM_CTL_SKILL_CARD_FLAG_TAG_A) ? GM_CARD_TEXT_TAG_A
                                                                                             : GM_CARD_TEXT_TAG_B));
        FrameShow(tag, 1);
        // The two forms place the children with and without a tag, so the form has to change
        // together with the tag's visibility.
        FrameApplyForm(card->frameId, GM_CARD_FORM_TAG);
    } else {
        FrameShow(tag, 0);
        FrameApplyForm(card->frameId, GM_CARD_FORM_NO_TAG);
    }
}

// Replaces everything that depends on the skill: icon, stats, texts and scroll position. An
// unknown id is turned into 0 before the comparison, so on an empty card it changes nothing, and
// on a filled card it clears it.
void GmCardSetSkill(GmCardState* card, uint32_t skill) {
    // Skill ids of lists and dialogs come from server records.
    if (skill && !GmSkillGetRecord(skill, "GmCtlSkillCardProc"))
        skill = 0;
    // Setting the same skill again keeps the stat children and the reader's scroll position.
    if (skill == card->skillId)
        return;
    card->skillId = skill;
    const unsigned icon = GmCardChild(card, GM_CTL_SKILL_CARD_CHILD_ICON);
    FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, skill, 0);
    FrameSendMessage(icon, GM_CTL_SKILL_IMAGE_MSG_SHOW_TINT, !SkillIsUsableHere(skill), 0);
    // The old stats go before new ones are made, because the new ones take the same child numbers.
    // A skill without some stat has no such child, hence the test of each id.
    for (unsigned i = sizeof(GM_CARD_STAT_CHILDREN) / sizeof(GM_CARD_STAT_CHILDREN[0]); i-- > 0;)
        if (const unsigned stat = GmCardChild(card, GM_CARD_STAT_CHILDREN[i].child))
            FrameDestroy(stat);
    if (skill) {
        for (const GmCardStatChild& stat : GM_CARD_STAT_CHILDREN) {
            unsigned kind = 0;
            // A stat that does not apply gets no child at all. A skill with energy and recharge
            // but no activation time ends up with children 1 and 3 only, plus 4 if it has an
            // upkeep, a sacrifice or a second cost.
            if (!GmCtlSkillCardGetStatKind(skill, stat.child, &kind))
                continue;
            GmCtlSkillStatCreate create = {skill, kind};
            FrameCreate(card->frameId, 0, stat.child, GmCtlSkillStatProc, &create, stat.name);
        }
    }
    // Runs after the stats are in place, because it also applies the form that lays out the card.
    GmCardRedoDescription(card);
    // Otherwise a new description would open at the position to which the previous one had been
    // scrolled.
    CtlViewSetScrollValue3(GmCardChild(card, GM_CTL_SKILL_CARD_CHILD_DESC), 0);
}

void GmCardCreate(const FrameMsgHdr* hdr) {
    if (*hdr->param) {
        AssertFail("!obj", __FILE__, __LINE__);
        return;
    }
    // The card starts with no skill, no flags and no agent; the owner sends these later, in
    // whatever order it likes.
    GmCardState* card = new GmCardState{hdr->frameId, 0, 0, 0};
    *hdr->param = card;
    const unsigned id = hdr->frameId;
    const unsigned icon =
        FrameCreate(id, 0, GM_CTL_SKILL_CARD_CHILD_ICON, SkillImageProc, nullptr, L"ImgIcon");
    // With its mouse flags cleared the icon leaves the mouse to the card, whose button handler
    // starts the drag.
    if (icon)
        FrameSetMouseFlags(icon, 0, 0xFFFFFFFFu);
    CtlViewCreate page = {0, CtlTextMlProc, (void*)TextEncodeId(GM_CARD_TEXT_EMPTY)};
    FrameCreate(id, GM_CARD_DESC_STYLES, GM_CTL_SKILL_CARD_CHILD_DESC, UiCtlViewProc, &page, L"TxtDesc");
    if (unsigned name = FrameCreate(id, GM_CARD_NAME_STYLES, GM_CTL_SKILL_CARD_CHILD_NAME, CtlTextProc,
                                    (void*)TextEncodeId(GM_CARD_TEXT_EMPTY), L"TxtName"))
        FrameSetTextStyle(name, GM_CARD_NAME_TEXT_STYLE);
    if (unsigned tag = FrameCreate(id, GM_CARD_TAG_STYLES | FRAME_STYLE_HIDDEN, GM_CTL_SKILL_CARD_CHILD_TAG,
                                   CtlTextProc, nullptr, L"TxtTag")) {
        FrameSetTextStyle(tag, GM_CARD_TAG_TEXT_STYLE);
        FrameShow(tag, 0);
    }
    FrameRegisterMessage(id, CHAR_UI_ATTRIB_ENTRY);
    FrameRegisterMessage(id, CHAR_UI_TITLE);
    FrameRegisterMessage(id, PREF_MSG_FLAG_CHANGED);
    // Last, because it needs the children made above. With no skill yet it fills in the empty
    // text, hides the tag and applies the form without a tag.
    GmCardRedoDescription(card);
}

// Starts a drag with button 0 from a card that holds a skill. The parent answers through the
// pointers in param2, and the drag goes ahead only if it sets allowed to true.
void GmCardDrag(const FrameMsgHdr* hdr, GmCardState* card, const FrameMouseRecord* mouse) {
    if (!mouse || !card->skillId || mouse->button != 0)
        return;
    const unsigned id = hdr->frameId;
    bool allowed = false;
    FrameNotify(id, GM_CTL_SKILL_CARD_NOTIFY_DRAG_ALLOW, 0, (uintptr_t)&allowed);
    // The parent may have destroyed the card while it answered.
    if (!allowed || !FrameIsValid(id))
        return;
    FrameSizeF size = {(float)GM_CARD_DRAG_SIZE, (float)GM_CARD_DRAG_SIZE};
    FrameNotify(id, GM_CTL_SKILL_CARD_NOTIFY_DRAG_SIZE, 0, (uintptr_t)&size);
    // The second question can end the card just like the first. Its state would then be deleted,
    // and the code below reads the skill and the agent from it.
    if (!FrameIsValid(id))
        return;
    // Half the size on each axis holds the image by its middle: the default 56 x 56 gives 28, 28.
    const unsigned dragFrame = FrameDragCreateFrame(0, SkillImageProc, nullptr, size.w, size.h, size.w / 2,
                                                    size.h / 2);
    FrameSendMessage(dragFrame, GM_CTL_SKILL_IMAGE_MSG_SET_SKILL, card->skillId, 0);
    const GmSkillDragData data = {card->skillId, card->agentId, GM_CTL_SKILL_DRAG_HOTKEY_NONE};
    FrameDragStart(id, mouse->button, 0, MOUSE_OP_DRAG_SKILL, &data, sizeof(data));
}

// A UI message: redo the description when it touches what it shows.
void GmCardUiMessage(const FrameMsgHdr* hdr, GmCardState* card, uintptr_t param1) {
    if (!card->skillId)
        return;
    const ConstSkill* record = ConstSkillGet(card->skillId);
    switch (hdr->msgId) {
    case CHAR_UI_ATTRIB_ENTRY: {
        const CharUiAttribEntry* entry = reinterpret_cast<const CharUiAttribEntry*>(param1);
        const uint32_t* attribute = entry ? reinterpret_cast<const uint32_t*>(entry->entry) : nullptr;
        // The first word of the entry is the attribute's id. Only a change to the card's own
        // agent, in the attribute this skill uses, can alter the numbers in the text.
        if (entry && attribute && entry->agent == card->agentId && *attribute == record->attribute)
            GmCardRedoDescription(card);
        break;
    }
    case CHAR_UI_TITLE:
        if (param1 == record->title)
            GmCardRedoDescription(card);
        break;
    case PREF_MSG_FLAG_CHANGED:
        if (param1 == GM_SKILL_PREF_FLAG_CONCISE)
            GmCardRedoDescription(card);
        break;
    default:
        break;
    }
}

}  // namespace

// Decides both whether a stat child exists and what it shows. Callers must test the result before
// using kind, because the activation and recharge cases write it even when they return false.
bool GmCtlSkillCardGetStatKind(unsigned skill, unsigned child, unsigned* kind) {
    const ConstSkill* record = GmSkillGetRecord(skill, "GmCtlSkillCardGetStatKind");
    if (!record || !skill)
        return false;
    const uint32_t energy = GmCtlSkillStatGetEnergy(skill);
    const bool upkeep = record->valuePair1[0] == GM_CTL_SKILL_STAT_ENERGY_UPKEEP;
    switch (child) {
    case GM_CTL_SKILL_CARD_CHILD_STAT_COST:
        // A record with both costs shows its energy (logged): the table is
        // not checked elsewhere, and ids reach the card from the server.
        if (energy && record->adrenaline)
            LogMsg(LOG_SEVERITY_WARNING, "Skill card: skill %u costs energy and adrenaline; energy shown", skill);
        if (energy)
            *kind = GM_CTL_SKILL_STAT_ENERGY;
        else if (record->adrenaline)
            *kind = GM_CTL_SKILL_STAT_ADRENALINE;
        else
            return false;
        return true;
    case GM_CTL_SKILL_CARD_CHILD_STAT_ACTIVATION:
        *kind = GM_CTL_SKILL_STAT_ACTIVATION;
        return record->activation != 0.0f;
    case GM_CTL_SKILL_CARD_CHILD_STAT_RECHARGE:
        *kind = GM_CTL_SKILL_STAT_RECHARGE;
        // Two values mean that there is nothing to show: zero and the special no-recharge marker.
        return record->recharge != 0 && record->recharge != GM_CTL_SKILL_STAT_NO_RECHARGE;
    case GM_CTL_SKILL_CARD_CHILD_STAT_OTHER:
        // One child serves three costs, taken in the order upkeep, sacrifice, second cost. The
        // second cost counts only when the record has both an amount and the flag for it.
        if (upkeep) {
            if (record->healthSacrifice)
                LogMsg(LOG_SEVERITY_WARNING, "Skill card: skill %u has an energy upkeep and a sacrifice; upkeep shown",
                       skill);
            *kind = GM_CTL_SKILL_STAT_UPKEEP;
        } else if (record->healthSacrifice) {
            *kind = GM_CTL_SKILL_STAT_SACRIFICE;
        } else if (record->secondCost && (record->flags & SKILL_FLAG_SECOND_COST)) {
            *kind = GM_CTL_SKILL_STAT_SECOND_COST;
        } else {
            return false;
        }
        return true;
    default:
        return false;
    }
}

int GmCtlSkillCardProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        GmCardCreate(hdr);
        break;
    case FRAME_MSG_DESTROY:
        // Deleting a null pointer does nothing, so a card whose creation failed needs no test
        // here. Clearing the slot makes later messages find no state.
        delete GmCardGet(hdr);
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_BUTTON_DOWN:
        if (GmCardState* card = GmCardGet(hdr))
            GmCardDrag(hdr, card, reinterpret_cast<const FrameMouseRecord*>(param1));
        break;
    case FRAME_MSG_DRAG_END:
        // The icon that followed the cursor goes with the drag (left behind
        // it would stay on screen and refuse the next drag its own).
        FrameDragDestroyFrame();
        FrameCursorRefresh();
        break;
    case CHAR_UI_ATTRIB_ENTRY:
    case CHAR_UI_TITLE:
    case PREF_MSG_FLAG_CHANGED:
        if (GmCardState* card = GmCardGet(hdr))
            GmCardUiMessage(hdr, card, param1);
        break;
    case GM_CTL_SKILL_CARD_MSG_SET_AGENT:
        if (GmCardState* card = GmCardGet(hdr)) {
            // The agent is stored even on an empty card, so it does not matter whether the agent
            // or the skill arrives first.
            if (card->agentId != param1) {
                card->agentId = (uint32_t)param1;
                if (card->skillId)
                    GmCardRedoDescription(card);
            }
        }
        return 1;
    case GM_CTL_SKILL_CARD_MSG_SET_FLAGS:
        if (GmCardState* card = GmCardGet(hdr)) {
            // The XOR leaves just the bits that differ, so only the affected parts are redone.
            // Going from 0x2 to 0x5 gives 0x7: the icon changes its saturation and the tag changes
            // from A to B. Going from 0x2 to 0x3 gives 0x1 and leaves the texts alone.
            const uint32_t changed = card->flags ^ (uint32_t)param1;
            card->flags = (uint32_t)param1;
            if (changed & GM_CTL_SKILL_CARD_FLAG_DESATURATE)
                FrameSendMessage(GmCardChild(card, GM_CTL_SKILL_CARD_CHILD_ICON), GM_CTL_SKILL_IMAGE_MSG_SET_DESATURATED,
                                 (param1 & GM_CTL_SKILL_CARD_FLAG_DESATURATE) != 0, 0);
            if (changed & (GM_CTL_SKILL_CARD_FLAG_TAG_A | GM_CTL_SKILL_CARD_FLAG_TAG_B))
                GmCardRedoDescription(card);
        }
        return 1;
    case GM_CTL_SKILL_CARD_MSG_SET_SKILL:
        if (GmCardState* card = GmCardGet(hdr))
            GmCardSetSkill(card, (uint32_t)param1);
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
