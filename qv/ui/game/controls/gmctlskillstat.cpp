// Skill stat control.  The icons are one class-wide image list of the stat
// art, built when the procedure is first used and released with the frame
// system.  The control keeps its {skill, kind} in its class slot; the tool
// tip keeps its own copy through the factory tip.
#include "qv/ui/game/controls/gmctlskillstat.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctltext.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametip.h"
#include "engine/frame/framefont.h"
#include "engine/text/text.h"
#include "qv/const/constskill.h"
#include "qv/ui/game/controls/gmskill.h"
#include "qv/ui/uitip.h"

namespace {

// The art sheet of 128 x 32 holds 8 x 2 cells of 16 x 16, so 16 places, of which GM_STAT_IMAGES
// declares the first 11. The image numbers in GM_STAT_KINDS must stay below that count.
enum : unsigned {
    GM_STAT_TEXT_NONE = 3,
    GM_STAT_TEXT_NUMBER = 4,
    GM_STAT_TEXT_ONE_UNIT = 5,
    GM_STAT_TEXT_PERCENT = 858,
    GM_STAT_IMAGES = 11,
    GM_STAT_IMAGE_SIZE = 16,
    GM_STAT_ART_WIDTH = 128,
    GM_STAT_ART_HEIGHT = 32,
    GM_STAT_LIST_FORMAT = 19,
    GM_STAT_LIST_TEX_OP = 7,
    GM_STAT_LIST_TEX_FLAGS = 18,
    GM_STAT_CHILD_STYLES = 0x300,
    GM_STAT_TEXT_STYLES = 0x88300,
    GM_STAT_TEXT_STYLE = 1,
    GM_STAT_PLACE_FLAGS = FRAME_MARGINS_TAKE_WIDTH | FRAME_MARGINS_RIGHT | FRAME_MARGINS_CENTER,   // 138
};
const float GM_STAT_TOP_INSET = 4.0f;

// Image and tool-tip string of each kind.
struct GmStatKindInfo {
    unsigned image;
    unsigned tipText;
};
// Indexed directly by stat kind, so the row order must follow the GM_CTL_SKILL_STAT_ enum: kind 3
// (energy) reads {1, 907}, image 1 and tip string 907. Rows 0, 8 and 9 use string 3, the same as
// GM_STAT_TEXT_NONE. A new kind needs a row here as well as a higher GM_CTL_SKILL_STAT_TYPES.
const GmStatKindInfo GM_STAT_KINDS[GM_CTL_SKILL_STAT_TYPES] = {
    {8, 3}, {4, 905}, {5, 906}, {1, 907}, {7, 73188}, {2, 910}, {3, 908}, {0, 909}, {6, 3}, {10, 3},
};

// One list shared by the controls of this class. It may be null when the list could not be made;
// the icon child is then created without an image.
HFrameImageList s_iconImageList;

// The base must stay the first member: the factory receives a pointer to it and casts that back to
// the whole record. FrameSetTip is given sizeof the full struct, so the two ids travel with it.
struct GmStatTipParam {
    UiTipCreateParam base;
    uint32_t skillId;
    uint32_t kind;
};

// The tip holds the ids by value and encodes its text when asked, so it does not depend on the
// control's state record still being alive.
class CGmStatTip final : public IUiTipContent {
public:
    CGmStatTip(unsigned skill, unsigned kind) : m_skill(skill), m_kind(kind) {}
    // The object frees itself, so it must come from new, as in GmStatTipFactory, and must not be
    // touched after this call.
    void Delete(unsigned) override { delete this; }
    const wchar_t* Text() override { return GmCtlSkillStatGetTipText(m_skill, m_kind); }
    bool Message(const FrameMsgHdr*, uintptr_t, int*) override { return false; }
    void WatchedMessages(TArray<unsigned>*) override {}

private:
    unsigned m_skill;
    unsigned m_kind;
};

IUiTipContent* GmStatTipFactory(const UiTipCreateParam* param) {
    const GmStatTipParam* p = reinterpret_cast<const GmStatTipParam*>(param);
    return new CGmStatTip(p->skillId, p->kind);
}

// Wraps a plain number as coded text, so it can stand alone or be nested as the coded argument of
// another string, as the percent stats do.
const wchar_t* GmStatNumber(unsigned value) {
    return TextEncodeIdArgs(GM_STAT_TEXT_NUMBER, TEXT_PARAM_NUM1, value, 0);
}

// Fills the class slot, then builds the icon, the text and the tip from the stored record. Both
// checks come before the allocation, so a refused create leaves the slot as it was.
void GmStatCreate(const FrameMsgHdr* hdr, const GmCtlSkillStatCreate* create) {
    if (*hdr->param) {
        AssertFail("!obj", __FILE__, __LINE__);
        return;
    }
    if (!create) {
        AssertFail("msg.createParam", __FILE__, __LINE__);
        return;
    }
    // The control owns this heap copy through its slot; FRAME_MSG_DESTROY deletes it.
    GmCtlSkillStatCreate* state = new GmCtlSkillStatCreate(*create);
    // An unknown kind is corrected in the stored record before anything reads it, so image, text
    // and tip agree: a kind of 12 becomes 0 for all three.
    if (state->kind >= GM_CTL_SKILL_STAT_TYPES) {
        LogMsg(LOG_SEVERITY_WARNING, "GmCtlSkillStatProc: stat kind %u refused; shown as kind 0", state->kind);
        state->kind = GM_CTL_SKILL_STAT_NONE_A;
    }
    *hdr->param = state;
    const unsigned id = hdr->frameId;
    CtlImageListImage image = {s_iconImageList, (intptr_t)GmCtlSkillStatGetImage(state->kind)};
    FrameCreate(id, GM_STAT_CHILD_STYLES, GM_CTL_SKILL_STAT_CHILD_ICON, CtlImageListProc,
                s_iconImageList ? &image : nullptr, nullptr);
    const unsigned text = FrameCreate(id, GM_STAT_TEXT_STYLES, GM_CTL_SKILL_STAT_CHILD_TEXT, CtlTextProc,
                                      (void*)GmCtlSkillStatGetText(state->skillId, state->kind), nullptr);
    if (text)
        FrameSetTextStyle(text, GM_STAT_TEXT_STYLE);
    GmStatTipParam tip = {{GmStatTipFactory}, state->skillId, state->kind};
    FrameSetTip(id, 0, UiTipFactoryProc, &tip, sizeof(tip));
}

// Both children are placed in the same rect with the same flags, the icon first and then the text.
// The order matters, as the rect is handed on by pointer from one call to the next.
void GmStatLayout(unsigned frameId, const FrameClientChangedRecord* record) {
    if (!record)
        return;
    FrameRectF rect = {0, 0, record->clientWidth, record->clientHeight};
    FrameMarginsParams params = {};
    if (unsigned icon = FrameGetChild(frameId, GM_CTL_SKILL_STAT_CHILD_ICON))
        FrameSetMargins(icon, GM_STAT_PLACE_FLAGS, &rect, &params);
    // The inset is applied after the icon is placed, so it moves the top edge for the text alone.
    FrameMarginsOffset(GM_STAT_TOP_INSET, FRAME_MARGINS_TOP, &rect);
    FrameMarginsParams textParams = {};
    if (unsigned text = FrameGetChild(frameId, GM_CTL_SKILL_STAT_CHILD_TEXT))
        FrameSetMargins(text, GM_STAT_PLACE_FLAGS, &rect, &textParams);
}

// The children stand side by side, so widths add up and the greater height counts: a 16 x 16 icon
// and a 20 x 12 text give 36 x 16. A child that does not exist adds nothing.
void GmStatSize(unsigned frameId, const FrameSizeQuery* query) {
    if (!query || !query->result)
        return;
    FrameSizeF size = {0, 0};
    for (unsigned child = GM_CTL_SKILL_STAT_CHILD_ICON; child <= GM_CTL_SKILL_STAT_CHILD_TEXT; ++child) {
        const unsigned id = FrameGetChild(frameId, child);
        if (!id)
            continue;
        const FrameSizeF zero = {0, 0};
        const FrameSizeF natural = FrameCalcDims(id, &zero);
        size.w += natural.w;
        if (natural.h > size.h)
            size.h = natural.h;
    }
    *query->result = size;
}

}  // namespace

// Looks up the skill's energy step in the table rather than using the stored byte as the cost. A
// skill without a record costs 0.
uint32_t GmCtlSkillStatGetEnergy(unsigned skill) {
    const ConstSkill* record = GmSkillGetRecord(skill, "GmCtlSkillStatGetEnergy");
    if (!record)
        return 0;
    // An energy step past the table costs nothing (logged) rather than
    // asserting in the table's accessor.
    if (record->energyIndex >= SKILL_ENERGY_STEPS) {
        LogMsg(LOG_SEVERITY_WARNING, "Skill %u: energy step %u past the table", skill, (unsigned)record->energyIndex);
        return 0;
    }
    return *ConstSkillGetEnergy(record->energyIndex);
}

// An out-of-range kind falls back to row 0, so the result is usable as an index into the image
// list.
unsigned GmCtlSkillStatGetImage(unsigned kind) {
    return kind < GM_CTL_SKILL_STAT_TYPES ? GM_STAT_KINDS[kind].image : GM_STAT_KINDS[0].image;
}

// Returns coded text for one stat. A skill without a record gives the same text as a kind that has
// no value.
const wchar_t* GmCtlSkillStatGetText(unsigned skill, unsigned kind) {
    const ConstSkill* record = GmSkillGetRecord(skill, "GmCtlSkillStatGetText");
    if (!record)
        return TextEncodeId(GM_STAT_TEXT_NONE);
    switch (kind) {
    case GM_CTL_SKILL_STAT_ADRENALINE:
        // Adrenaline is stored in points and shown in strikes of 25, rounded up: 80 gives (80 +
        // 24) / 25 = 4, 100 also gives 4, and 0 stays 0.
        return GmStatNumber((record->adrenaline + GM_CTL_SKILL_STAT_ADRENALINE_STRIKE - 1) /
                            GM_CTL_SKILL_STAT_ADRENALINE_STRIKE);
    case GM_CTL_SKILL_STAT_FIVE:
        // The value is the constant 5 for any skill that has a record; nothing is read from the
        // record.
        return TextEncodeIdArgs(GM_STAT_TEXT_PERCENT, TEXT_PARAM_CODED1, GmStatNumber(5), 0);
    case GM_CTL_SKILL_STAT_ENERGY:
        return GmStatNumber(GmCtlSkillStatGetEnergy(skill));
    case GM_CTL_SKILL_STAT_SACRIFICE:
        return TextEncodeIdArgs(GM_STAT_TEXT_PERCENT, TEXT_PARAM_CODED1, GmStatNumber(record->healthSacrifice), 0);
    case GM_CTL_SKILL_STAT_ACTIVATION:
        return GmSkillFormatQuarters(GmSkillGetActivationTime(skill));
    case GM_CTL_SKILL_STAT_RECHARGE:
        return GmStatNumber(record->recharge);
    case GM_CTL_SKILL_STAT_UPKEEP:
        // Upkeep is shown as a fixed 1, whatever the skill.
        return TextEncodeIdArgs(GM_STAT_TEXT_ONE_UNIT, TEXT_PARAM_NUM1, 1u, 0);
    case GM_CTL_SKILL_STAT_SECOND_COST:
        return GmStatNumber(record->secondCost);
    default:
        return TextEncodeId(GM_STAT_TEXT_NONE);
    }
}

// Puts the value text into the string of its kind, so the tip repeats the number the control
// shows. The kind is checked here too, since the function is public.
const wchar_t* GmCtlSkillStatGetTipText(unsigned skill, unsigned kind) {
    const unsigned tip = kind < GM_CTL_SKILL_STAT_TYPES ? GM_STAT_KINDS[kind].tipText : GM_STAT_TEXT_NONE;
    return TextEncodeIdArgs(tip, TEXT_PARAM_CODED1, GmCtlSkillStatGetText(skill, kind), 0);
}

// Class messages manage the shared image list, frame messages the single control. Except for the
// size query, which returns 1 at once, the cases go on to FrameDefProc.
int GmCtlSkillStatProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTERED:
        // An existing list is kept; overwriting the handle would lose the only reference to it.
        if (s_iconImageList) {
            AssertFail("!s_iconImageList", __FILE__, __LINE__);
            break;
        }
        {
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(GM_CTL_SKILL_STAT_ART, path);
            s_iconImageList = FrameImageListCreate(GM_STAT_LIST_FORMAT, GM_STAT_LIST_TEX_OP, GM_STAT_LIST_TEX_FLAGS,
                                                   Coord2u{GM_STAT_IMAGE_SIZE, GM_STAT_IMAGE_SIZE},
                                                   Coord2u{GM_STAT_ART_WIDTH, GM_STAT_ART_HEIGHT}, path,
                                                   GM_STAT_IMAGES);
        }
        break;
    case FRAME_MSG_CLASS_RELEASED:
        if (!s_iconImageList) {
            AssertFail("s_iconImageList", __FILE__, __LINE__);
            break;
        }
        HandleClose(s_iconImageList);
        // Cleared so that a later registration passes the check above and builds the list again.
        s_iconImageList = nullptr;
        break;
    case FRAME_MSG_CREATE:
        // The message carries a pointer to the create pointer, hence the double indirection; a
        // null param1 is passed on as a null record, which GmStatCreate refuses.
        GmStatCreate(hdr, param1 ? *reinterpret_cast<const GmCtlSkillStatCreate* const*>(param1) : nullptr);
        break;
    case FRAME_MSG_DESTROY:
        delete static_cast<GmCtlSkillStatCreate*>(*hdr->param);
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        GmStatLayout(hdr->frameId, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        break;
    case FRAME_MSG_SIZE_QUERY:
        GmStatSize(hdr->frameId, reinterpret_cast<const FrameSizeQuery*>(param1));
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
