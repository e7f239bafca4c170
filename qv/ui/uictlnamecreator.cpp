// Name creator and its rule lines.
//
// The creator keeps only its frame id, its creator type and the validity
// of the last check; everything else lives in its children.  The modes on
// offer come from the name rules' table for the home territory and sit in
// the drop list as item data.  Three moments drive it: creation, a new
// selection in the drop list (rule lines, hint and check again) and a text
// change of the edit (check again).  A check validates the typed name into
// a marked copy and hands the '#' marks to the edit, the failed flags to
// the status line and to each rule line.
//
// Rule flags name rule checks through a fixed table; the digit and
// foreign-character entry 0x30 matches when either of its bits is a rule
// of the mode (the Korean rules carry only 0x10).  Rule lines are made the
// first time their check is needed and afterwards only shown, hidden and
// moved to the end of the children, so the layout stacks them in the order
// of the table.
#include "qv/ui/uictlnamecreator.h"

#include <string.h>
#include <wchar.h>

#include <vector>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/file.h"
#include "base/rtl/handle.h"
#include "base/rtl/log.h"
#include "engine/controls/ctldroplist.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlimglist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framekey.h"
#include "engine/frame/frameimage.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/namerule.h"
#include "qv/ui/uictlskin.h"

namespace {

// NO_MODE is one past the last valid mode, so a single test against NAME_MODES covers both
// "nothing selected" and a bad value. CHILD_STYLES is part of the styles of every child created
// here. The tag's edit differs from the name's edit only by lacking CTL_EDIT_STYLE_CAPITALIZE.
enum : unsigned {
    CHILD_STYLES = 0x300,
    EDIT_STYLES_NAME = CTL_EDIT_STYLE_NUMERIC | CTL_EDIT_STYLE_MULTIWORD | CTL_EDIT_STYLE_ENABLE_IME |
                       CTL_EDIT_STYLE_CAPITALIZE | CTL_EDIT_STYLE_ALPHA | CHILD_STYLES,     // 0x92E300
    EDIT_STYLES_TAG = EDIT_STYLES_NAME & ~CTL_EDIT_STYLE_CAPITALIZE,                       // 0x922300
    RULE_TEXT_STYLES = CTLTEXT_STYLE_VCENTER | CHILD_STYLES,                               // 0x20300
    STACK_MARGINS = FRAME_MARGINS_TOP | FRAME_MARGINS_LEFT | FRAME_MARGINS_TAKE_HEIGHT,  // 0x114
    ROW_MARGINS = FRAME_MARGINS_TOP | FRAME_MARGINS_LEFT | FRAME_MARGINS_TAKE_WIDTH,
    NAME_CHARS = 32,
    TERRITORY_INDEXES = 7,
    NO_MODE = NAME_MODES,
    RULE_IMAGE_PASSED = 1,
    RULE_IMAGE_FAILED = 3,
    MARK_BLEND = 7,
};

// Strings.
enum : unsigned {
    // The rule strings come in pairs: the id listed is the text for a failed rule and the next id
    // the text for a passed one. STR_RULE_MAX 1179 thus also claims 1180. STR_RULE_NO_MODE stands
    // alone. Mode names are STR_MODE_FIRST plus the mode, so mode 2 is 1168.
    STR_RULE_NO_MODE = 3,
    STR_MODES_LABEL = 1165,
    STR_MODE_FIRST = 1166,
    STR_VACANT = 1171,
    STR_VALID = 1172,
    STR_TOO_LONG = 1173,
    STR_HINT_BEFORE_MODE_1 = 1174,     // + mode for modes 1 to 4
    STR_RULE_MAX = 1179,
    STR_RULE_MIN = 1181,
    STR_RULE_WORDS = 1191,
    STR_RULE_TAG_CHARACTERS = 1203,
    STR_RULE_SPACES = 1205,
    STR_RULE_CHS_NATIVE = 18430,
};

const float EDIT_MAX_WIDTH = 250.0f;
// Stands in for unlimited height while measuring.
const float MEASURE_HEIGHT = 100000.0f;

// Rule flags to rule checks, searched in this order.
struct RuleEntry {
    // May hold several bits; an entry applies when at least one of them is set for the mode.
    unsigned flags;
    // Added to UI_NAME_CREATOR_CHILD_RULE_FIRST, this gives the child id of the rule's line, so
    // two entries must not share a check.
    unsigned check;
};
// The order here is also the order of the lines on screen, since UpdateRuleLines walks the table
// and moves each line to the end in turn.
const RuleEntry RULE_TABLE[] = {
    {NAME_RULE_FLAG_MAXIMUM_CHARS, UI_NAME_RULE_CHECK_TOO_LONG},
    {NAME_RULE_FLAG_MINIMUM_CHARS, UI_NAME_RULE_CHECK_TOO_SHORT},
    {NAME_RULE_FLAG_NATIVE_CHARS, UI_NAME_RULE_CHECK_NATIVE},
    {NAME_RULE_FLAG_ENGLISH_WORDS, UI_NAME_RULE_CHECK_WORDS},
    {NAME_RULE_FLAG_NO_SPACES, UI_NAME_RULE_CHECK_SPACES},
    {NAME_RULE_FLAG_NO_FOREIGN_CHARS | NAME_RULE_FLAG_NO_DIGITS, UI_NAME_RULE_CHECK_CHARACTERS},
};

// First ids of failed and passed pairs, indexed by mode; the steps of two leave room for the
// passed text.
const unsigned RULE_CHARACTERS_STRINGS[NAME_MODES] = {1193, 1195, 1197, 1199, 1201};
// Rule check 3 per mode; the English rules have none.
const unsigned RULE_NATIVE_STRINGS[NAME_MODES] = {STR_RULE_CHS_NATIVE, 1185, 0, 1187, 1189};

// For a guild tag the mode has no influence: the default flags apply whatever is selected.
unsigned ModeRuleFlags(unsigned creatorType, unsigned nameMode) {
    return creatorType == UI_NAME_CREATOR_GUILD_TAG ? NameRuleGetDefaultFlags() : NameRuleGetFlags(nameMode);
}

// Each creator type has its own limits. On false the outputs are left untouched, so callers must
// not use them.
bool CharLimits(unsigned creatorType, unsigned nameMode, unsigned* minChars, unsigned* maxChars) {
    switch (creatorType) {
    case UI_NAME_CREATOR_CHARACTER:
        NameRuleGetCharLimitsA(nameMode, minChars, maxChars);
        return true;
    case UI_NAME_CREATOR_GUILD:
        NameRuleGetCharLimitsB(nameMode, minChars, maxChars);
        return true;
    case UI_NAME_CREATOR_GUILD_TAG:
        NameRuleGetCharLimitsC(nameMode, minChars, maxChars);
        return true;
    default:
        AssertFail("No valid case for switch variable 'm_creatorType'", __FILE__, __LINE__);
        return false;
    }
}

// ---- rule lines ----

struct NameRule {
    // The line's own frame, under which its image and text children are looked up.
    unsigned frameId;
    unsigned creatorType;
    unsigned rulesCheck;
    // Kept as exactly 0 or 1, which lets SET_PASSED compare it with the new value and skip
    // unchanged results.
    uint32_t passed;
    // NO_MODE until the creator sends the first SET_MODE.
    unsigned nameMode;
};

// One image list shared by all rule lines. It is created when the class is registered and closed
// when the class is released, so no single line owns it.
HFrameImageList sm_imageList;

// Fetches the line's object from the frame's slot. Null is possible, and callers test for it
// before use.
NameRule* RuleOf(const FrameMsgHdr* hdr) {
    NameRule* rule = hdr->param ? static_cast<NameRule*>(*hdr->param) : nullptr;
    if (!rule)
        AssertFail("ptr", __FILE__, __LINE__);
    return rule;
}

// The rule's text, or null for a mode and check that name none.
const wchar_t* RuleText(const NameRule* rule) {
    // This test comes before the table lookups below, because NO_MODE would index past their ends.
    if (rule->nameMode >= NAME_MODES)
        return TextEncodeId(STR_RULE_NO_MODE);
    // Offset into a pair of strings. A passed character rule in mode 2, for example, reads 1197 +
    // 1 = 1198.
    const unsigned f = rule->passed ? 1 : 0;
    unsigned minChars = 0, maxChars = 0;
    switch (rule->rulesCheck) {
    case UI_NAME_RULE_CHECK_TOO_LONG:
        if (!CharLimits(rule->creatorType, rule->nameMode, &minChars, &maxChars))
            return nullptr;
        return TextEncodeIdArgs(STR_RULE_MAX + f, TEXT_PARAM_NUM1, maxChars, 0);
    case UI_NAME_RULE_CHECK_TOO_SHORT:
        if (!CharLimits(rule->creatorType, rule->nameMode, &minChars, &maxChars))
            return nullptr;
        return TextEncodeIdArgs(STR_RULE_MIN + f, TEXT_PARAM_NUM1, minChars, 0);
    case UI_NAME_RULE_CHECK_CHARACTERS:
        // A guild tag has one character rule for all modes and so bypasses the table by mode.
        if (rule->creatorType == UI_NAME_CREATOR_GUILD_TAG)
            return TextEncodeId(STR_RULE_TAG_CHARACTERS + f);
        return TextEncodeId(RULE_CHARACTERS_STRINGS[rule->nameMode] + f);
    case UI_NAME_RULE_CHECK_NATIVE:
        // A zero entry marks a mode with no native-character text.
        if (!RULE_NATIVE_STRINGS[rule->nameMode]) {
            AssertFail("No valid case for switch variable 'nameMode'", __FILE__, __LINE__);
            return nullptr;
        }
        return TextEncodeId(RULE_NATIVE_STRINGS[rule->nameMode] + f);
    case UI_NAME_RULE_CHECK_WORDS:
        return TextEncodeId(STR_RULE_WORDS + f);
    case UI_NAME_RULE_CHECK_SPACES:
        return TextEncodeId(STR_RULE_SPACES + f);
    default:
        AssertFail("No valid case for switch variable 'm_rulesCheck'", __FILE__, __LINE__);
        return nullptr;
    }
}

void RuleUpdateText(const NameRule* rule) {
    const unsigned text = FrameGetChild(rule->frameId, UI_NAME_RULE_CHILD_TEXT);
    // When no text exists for the mode and check, the old text stays in place.
    const wchar_t* coded = RuleText(rule);
    if (text && coded)
        CtlTextSetCodedText(text, coded);
}

void RuleUpdateImage(const NameRule* rule) {
    if (unsigned image = FrameGetChild(rule->frameId, UI_NAME_RULE_CHILD_IMAGE))
        CtlImageListSetImage(image, sm_imageList, rule->passed ? RULE_IMAGE_PASSED : RULE_IMAGE_FAILED);
}

void RuleCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    // The slot must exist and still be empty; a filled one would mean a second object for the same
    // frame.
    if (!hdr->param || *hdr->param) {
        AssertFail("!*hdr.param", __FILE__, __LINE__);
        return;
    }
    // param1 points to the pointer handed to FrameCreate, hence the two steps to reach the record.
    // The values are copied below because the creator builds that record on its stack.
    const UiNameRuleCreate* create =
        param1 ? *reinterpret_cast<const UiNameRuleCreate* const*>(param1) : nullptr;
    if (!create) {
        AssertFail("createParam", __FILE__, __LINE__);
        return;
    }
    if (create->rulesCheck >= RULE_CHECKS) {
        AssertFail("m_rulesCheck < RULE_CHECKS", __FILE__, __LINE__);
        return;
    }
    if (create->creatorType >= NAME_CREATOR_TYPES) {
        AssertFail("m_creatorType < NAME_CREATOR_TYPES", __FILE__, __LINE__);
        return;
    }
    NameRule* rule = static_cast<NameRule*>(ALLOC(sizeof(NameRule), MEM_FLAG_ZERO));
    if (!rule)
        return;
    rule->frameId = hdr->frameId;
    rule->creatorType = create->creatorType;
    rule->rulesCheck = create->rulesCheck;
    // Starts as failed, in step with the failed mark given to the image child below. A first
    // SET_PASSED of 0 then finds nothing to change, and a first 1 updates both mark and text.
    rule->passed = 0;
    rule->nameMode = NO_MODE;
    *hdr->param = rule;
    CtlImageListImage image = {sm_imageList, RULE_IMAGE_FAILED};
    FrameCreate(hdr->frameId, CHILD_STYLES, UI_NAME_RULE_CHILD_IMAGE, CtlImageListProc, &image, nullptr);
    FrameCreate(hdr->frameId, RULE_TEXT_STYLES, UI_NAME_RULE_CHILD_TEXT, CtlTextProc, nullptr, nullptr);
    // The mode is still NO_MODE here, so this puts up the STR_RULE_NO_MODE text until SET_MODE
    // arrives.
    RuleUpdateText(rule);
}

// The mark is a square one line high, the text beside it after half a
// line.
float RuleImageSide(unsigned frameId) {
    return FrameGetFontHeight(frameId);
}

// Image first, then text: both work on the same rectangle, and the text fills what the image and
// the gap leave. With a side of 16 the gap is 8. RuleMeasure counts the same side and gap, so
// change the two together.
void RuleLayout(unsigned frameId, const FrameClientChangedRecord* changed) {
    if (!changed)
        return;
    const float side = RuleImageSide(frameId);
    FrameRectF r = {0, 0, changed->clientWidth, changed->clientHeight};
    if (unsigned image = FrameGetChild(frameId, UI_NAME_RULE_CHILD_IMAGE)) {
        FrameMarginsParams p = {};
        p.inputMask = 0x1 | 0x8;
        // The mark never grows beyond the client area, whichever side is the shorter.
        p.width = side < r.x1 ? side : r.x1;
        p.height = side < r.y1 ? side : r.y1;
        FrameSetMargins(image, FRAME_MARGINS_LEFT | FRAME_MARGINS_CENTER | FRAME_MARGINS_TAKE_WIDTH, &r, &p);
        FrameMarginsOffset(side / 2, FRAME_MARGINS_LEFT, &r);
    }
    if (unsigned text = FrameGetChild(frameId, UI_NAME_RULE_CHILD_TEXT))
        FrameSetMargins(text, FRAME_MARGINS_LEFT | FRAME_MARGINS_FILL_HEIGHT, &r, nullptr);
}

// Adds the mark and the gap to the text's size. With a side of 16 and 200 available, the text may
// use 200 - 16 - 8 = 176; if it then needs 100 by 14, the result is 124 by 16.
void RuleMeasure(unsigned frameId, const FrameSizeQuery* query) {
    if (!query || !query->result)
        return;
    const float side = RuleImageSide(frameId);
    const float gap = side / 2;
    FrameSizeF text = {0, 0};
    if (unsigned child = FrameGetChild(frameId, UI_NAME_RULE_CHILD_TEXT)) {
        // Clamped at 0, so a width smaller than mark and gap does not turn negative. An available
        // height of 0 or less is read as no limit.
        FrameSizeF limits = {query->availWidth > side + gap ? query->availWidth - side - gap : 0,
                             query->availHeight > 0 ? query->availHeight : MEASURE_HEIGHT};
        text = FrameCalcDims(child, &limits);
    }
    *query->result = {side + gap + text.w, text.h > side ? text.h : side};
}

// ---- name creator ----

struct NameCreator {
    unsigned frameId;
    unsigned creatorType;
    // Result of the last Check, which IS_VALID hands out without checking again.
    uint32_t nameIsValid;
};

// Gets the creator from the frame's slot, or null when the slot is absent or empty.
NameCreator* CreatorOf(const FrameMsgHdr* hdr) {
    NameCreator* creator = hdr->param ? static_cast<NameCreator*>(*hdr->param) : nullptr;
    if (!creator)
        AssertFail("ptr", __FILE__, __LINE__);
    return creator;
}

// The selected mode (NO_MODE when the list has none).
unsigned SelectedMode(const NameCreator* creator) {
    // Reads the mode from the list each time instead of keeping a copy, so list and checks cannot
    // disagree. This works for a hidden list too, which matters when only one mode is offered.
    const unsigned list = FrameGetChild(creator->frameId, UI_NAME_CREATOR_CHILD_MODES);
    if (!list)
        return NO_MODE;
    const uint32_t index = CtlDropListGetSelection(list);
    if (index == CTL_DROPLIST_INDEX_NULL)
        return NO_MODE;
    // The index is a position in the list; the mode is the number stored with that item. Use the
    // item data, as a territory's table may list modes in another order.
    const unsigned mode = CtlDropListGetItemData(list, index);
    if (mode >= NAME_MODES) {
        AssertFail("nameMode < NAME_MODES", __FILE__, __LINE__);
        return NO_MODE;
    }
    return mode;
}

// Hides every rule line, then brings back those the mode needs. It has to run before Check for a
// newly selected mode, because Check expects a line for each rule of that mode.
void UpdateRuleLines(const NameCreator* creator) {
    const unsigned frameId = creator->frameId;
    for (unsigned childId = UI_NAME_CREATOR_CHILD_RULE_FIRST; childId < CHILD_RULES_CHECK_TERM; ++childId)
        if (unsigned line = FrameGetChild(frameId, childId))
            FrameShow(line, 0);
    const unsigned mode = SelectedMode(creator);
    if (mode < NAME_MODES) {
        const unsigned flags = ModeRuleFlags(creator->creatorType, mode);
        for (const RuleEntry& entry : RULE_TABLE) {
            // One common bit is enough. For the 0x30 entry, a mode carrying only 0x10 still gets
            // the line.
            if (!(flags & entry.flags))
                continue;
            const unsigned childId = UI_NAME_CREATOR_CHILD_RULE_FIRST + entry.check;
            unsigned line = FrameGetChild(frameId, childId);
            if (line) {
                FrameShow(line, 1);
                // Done for every reused line in table order, so the visible lines end up in that
                // order even when some existed long before others.
                FrameSetSiblingOrder(line, 1, 0);
            } else {
                UiNameRuleCreate create = {entry.check, creator->creatorType};
                line = FrameCreate(frameId, CHILD_STYLES, childId, UiCtlNameRuleProc, &create, nullptr);
            }
            if (line)
                FrameSendMessage(line, UI_NAME_RULE_MSG_SET_MODE, mode, 0);
        }
    }
    // Needed even when no mode is selected, since hidden lines give up their space.
    FrameRelayout(frameId);
}

void UpdateHint(const NameCreator* creator) {
    const unsigned hint = FrameGetChild(creator->frameId, UI_NAME_CREATOR_CHILD_HINT);
    if (!hint)
        return;
    const unsigned mode = SelectedMode(creator);
    // Mode 0, no mode and guild tags have no hint. For the others the text id is 1174 + mode, so
    // mode 1 reads 1175 and mode 4 reads 1178.
    const bool show = creator->creatorType != UI_NAME_CREATOR_GUILD_TAG && mode >= 1 && mode < NAME_MODES;
    if (show)
        CtlTextSetCodedText(hint, TextEncodeId(STR_HINT_BEFORE_MODE_1 + mode));
    // Both sides are bool, so the frame is laid out again only when the hint appears or
    // disappears.
    if (show != FrameIsShown(hint)) {
        FrameShow(hint, show);
        FrameRelayout(creator->frameId);
    }
}

// Validates the edit's text and spreads the result to the edit, the status line, the rule lines
// and nameIsValid. notify tells whether the parent hears of it; creation passes false, later
// changes pass true.
void Check(NameCreator* creator, bool notify) {
    const unsigned frameId = creator->frameId;
    const unsigned edit = FrameGetChild(frameId, UI_NAME_CREATOR_CHILD_EDIT);
    const unsigned mode = SelectedMode(creator);
    if (!edit || mode >= NAME_MODES) {
        // Without an edit or a mode there is nothing to check against, so the name counts as not
        // valid. The parent is still told.
        creator->nameIsValid = 0;
        if (notify)
            FrameNotify(frameId, UI_NAME_CREATOR_NOTIFY_CHECKED, 0, 0);
        return;
    }
    // Room for 32 characters and the terminator. Both buffers start zeroed and have the same size,
    // which is the size given to the validators.
    wchar_t name[NAME_CHARS + 1] = {};
    CtlEditGetText(edit, NAME_CHARS + 1, name);
    wchar_t copy[NAME_CHARS + 1] = {};
    unsigned failed = 0, vacant = 0;
    switch (creator->creatorType) {
    case UI_NAME_CREATOR_CHARACTER:
        NameValidate(copy, name, NAME_CHARS + 1, (int)mode, &failed, &vacant);
        break;
    case UI_NAME_CREATOR_GUILD:
        NameValidateB(copy, name, NAME_CHARS + 1, (int)mode, &failed, &vacant);
        break;
    default:
        NameValidateC(copy, name, NAME_CHARS + 1, (int)mode, &failed, &vacant);
        break;
    }
    // Guarantees an end for wcslen below.
    copy[NAME_CHARS] = 0;

    // Marks for every character the edit holds: the copy's '#', and
    // whatever lies beyond the copy's end.
    uint32_t length = 0;
    // Asks for the full length, which may exceed what the name buffer holds.
    FrameSendMessage(edit, CTL_EDIT_MSG_GET_LENGTH, 0, reinterpret_cast<uintptr_t>(&length));
    const size_t copyLength = wcslen(copy);
    // One mark per character in the edit. If it holds 40 characters and the copy ends after 32,
    // positions 0 to 31 follow the copy and 32 to 39 are all marked. An empty edit sends a count
    // of 0.
    std::vector<uint32_t> marks(length);
    for (uint32_t i = 0; i < length; ++i)
        marks[i] = i < copyLength ? (copy[i] == L'#' ? 1 : 0) : 1;
    CtlEditMarks editMarks = {length, marks.data()};
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_MARKS, reinterpret_cast<uintptr_t>(&editMarks), 0);

    if (unsigned status = FrameGetChild(frameId, UI_NAME_CREATOR_CHILD_STATUS)) {
        // Too long takes precedence over a vacant count, and the valid text is used when neither
        // applies.
        const wchar_t* text = (failed & NAME_RULE_FLAG_MAXIMUM_CHARS)
                                  ? TextEncodeId(STR_TOO_LONG)
                              : vacant ? TextEncodeIdArgs(STR_VACANT, TEXT_PARAM_NUM1, vacant, 0)
                                       : TextEncodeId(STR_VALID);
        CtlTextMlSetCodedText(status, text);
    }

    const unsigned flags = ModeRuleFlags(creator->creatorType, mode);
    for (const RuleEntry& entry : RULE_TABLE) {
        // Only bits that are rules of this mode can fail its line. With the 0x30 entry and a mode
        // that has just 0x10, a failed 0x20 leaves the line passed.
        const unsigned ruleFlags = flags & entry.flags;
        if (!ruleFlags)
            continue;
        const unsigned line = FrameGetChild(frameId, UI_NAME_CREATOR_CHILD_RULE_FIRST + entry.check);
        // UpdateRuleLines has to have made the line for this mode; if creating it gave no frame,
        // the rule is skipped and the others are still updated.
        if (!line) {
            AssertFail("childFrameId", __FILE__, __LINE__);
            continue;
        }
        FrameSendMessage(line, UI_NAME_RULE_MSG_SET_PASSED, (failed & ruleFlags) ? 0 : 1, 0);
    }
    // Any failed flag makes the name invalid, including one that has no rule line. It is stored
    // before the notification, so a parent that asks IS_VALID in reply gets the new result.
    creator->nameIsValid = failed ? 0 : 1;
    if (notify)
        FrameNotify(frameId, UI_NAME_CREATOR_NOTIFY_CHECKED, 0, 0);
}

// Builds the children, fills the mode list and runs the three updates once. The lookups by child
// id in those updates rely on the children existing by then.
void NameCreatorCreate(const FrameMsgHdr* hdr, uintptr_t param1) {
    if (!hdr->param || *hdr->param) {
        AssertFail("!*hdr.param", __FILE__, __LINE__);
        return;
    }
    // The creator type is itself the create value, packed into a pointer, so param1 is followed
    // once and the result is read as a number. Without param1 the type is 0.
    const unsigned creatorType =
        param1 ? (unsigned)reinterpret_cast<uintptr_t>(*reinterpret_cast<void* const*>(param1)) : 0;
    if (creatorType >= NAME_CREATOR_TYPES) {
        AssertFail("m_creatorType < NAME_CREATOR_TYPES", __FILE__, __LINE__);
        return;
    }
    NameCreator* creator = static_cast<NameCreator*>(ALLOC(sizeof(NameCreator), MEM_FLAG_ZERO));
    if (!creator)
        return;
    const unsigned frameId = hdr->frameId;
    creator->frameId = frameId;
    creator->creatorType = creatorType;
    creator->nameIsValid = 0;
    *hdr->param = creator;

    // The slot is filled before the first child is made, as the NOTIFY_CHILD case handles child
    // notifications only once it finds the creator there.
    const unsigned list =
        FrameCreate(frameId, CHILD_STYLES, UI_NAME_CREATOR_CHILD_MODES, UiCtlDropListProc, nullptr, nullptr);
    const unsigned editStyles = creatorType == UI_NAME_CREATOR_GUILD_TAG ? EDIT_STYLES_TAG : EDIT_STYLES_NAME;
    FrameCreate(frameId, editStyles, UI_NAME_CREATOR_CHILD_EDIT, UiCtlEditProc, nullptr, nullptr);
    FrameCreate(frameId, CHILD_STYLES, UI_NAME_CREATOR_CHILD_HINT, CtlTextProc, nullptr, nullptr);
    const unsigned label =
        FrameCreate(frameId, CHILD_STYLES, UI_NAME_CREATOR_CHILD_MODES_LABEL, CtlTextProc, nullptr, nullptr);
    if (label)
        CtlTextSetCodedText(label, TextEncodeId(STR_MODES_LABEL));
    FrameCreate(frameId, CHILD_STYLES, UI_NAME_CREATOR_CHILD_STATUS, CtlTextMlProc, nullptr, nullptr);

    // Territories beyond the table count as the first.
    unsigned territory = GcGetHomeTerritory();
    // Keeps the value within 0 to 6; 7, for example, becomes 0.
    if (territory >= TERRITORY_INDEXES)
        territory = 0;
    unsigned modeCount = 0;
    const unsigned* modes = creatorType == UI_NAME_CREATOR_GUILD_TAG ? NameRuleGetModesB(territory, &modeCount)
                                                                    : NameRuleGetModesA(territory, &modeCount);
    ASSERT_MSG(modes, "nameModes");
    ASSERT_MSG(modeCount, "nameModeCount");
    if (list && modes) {
        // Stores the mode as item data next to its name. A table of {2, 0} gives the texts 1168
        // and 1166, and selecting index 0 then means mode 2.
        for (unsigned i = 0; i < modeCount; ++i)
            CtlDropListAddItem(list, TextEncodeId(STR_MODE_FIRST + modes[i]), modes[i]);
        if (modeCount)
            CtlDropListSetSelection(list, 0);
    }
    // A single mode leaves nothing to choose, so list and label are hidden. The selection made
    // above stays and still supplies the mode.
    if (modeCount == 1) {
        if (list)
            FrameShow(list, 0);
        if (label)
            FrameShow(label, 0);
    }
    // The hint starts hidden; UpdateHint shows it for the modes that have one.
    if (unsigned hint = FrameGetChild(frameId, UI_NAME_CREATOR_CHILD_HINT))
        FrameShow(hint, 0);
    // The order matters: Check looks for the rule lines that the first call makes. No notification
    // is raised while the frame is still being created.
    UpdateRuleLines(creator);
    UpdateHint(creator);
    Check(creator, false);
}

void NameCreatorOnChildNotify(NameCreator* creator, const FrameNotifyRecord* n) {
    if (!n)
        return;
    // A new mode changes which rules apply, so lines and hint are renewed before the check. A text
    // change leaves the rules alone and needs the check only.
    if (n->childId == UI_NAME_CREATOR_CHILD_MODES && n->notifyId == CTL_DROPLIST_NOTIFY_SELECTED) {
        UpdateRuleLines(creator);
        UpdateHint(creator);
        Check(creator, true);
    } else if (n->childId == UI_NAME_CREATOR_CHILD_EDIT && n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
        Check(creator, true);
    }
}

// Writes the child's id even when it returns false, with 0 for a child that does not exist.
bool ShownChild(unsigned frameId, unsigned childId, unsigned* child) {
    *child = FrameGetChild(frameId, childId);
    return *child && FrameIsShown(*child);
}

// Stacks the children from the top of a width x height area: the label and
// the mode list on one row, the edit, the status line, the hint and the
// rule lines.  Places them when asked; returns the size taken either way.
FrameSizeF Stack(unsigned frameId, float width, float height, bool place) {
    // The area still free; docking and gaps move its edges inwards as the children are stacked.
    FrameRectF r = {0, 0, width, height};
    FrameSizeF used = {0, 0};
    // Both branches report the child's size through p, so placing and measuring go through the
    // same arithmetic. The parameters are copied first, which leaves the caller's set unchanged.
    auto dock = [&](unsigned child, unsigned flags, FrameRectF* area, FrameMarginsParams* params) {
        FrameMarginsParams p = params ? *params : FrameMarginsParams{};
        if (place) {
            FrameSetMargins(child, flags, area, &p);
        } else {
            FrameSizeF occupied = {0, 0};
            FrameSetMarginsOccupied(child, flags, area, &occupied, &p);
        }
        return FrameSizeF{p.w, p.h};
    };
    // Moves the free area and the total together. Changing one without the other would make the
    // measured height differ from the laid-out one.
    auto gap = [&](float amount) {
        FrameMarginsOffset(amount, FRAME_MARGINS_TOP, &r);
        used.h += amount;
    };
    // Heights add up, while the width is that of the widest row.
    auto take = [&](FrameSizeF size) {
        used.h += size.h;
        if (size.w > used.w)
            used.w = size.w;
    };
    // All gaps are fractions of the font height, so the spacing scales with the font.
    const float x = FrameGetFontHeight(frameId);

    unsigned label = 0, list = 0;
    const bool labelShown = ShownChild(frameId, UI_NAME_CREATOR_CHILD_MODES_LABEL, &label);
    const bool listShown = ShownChild(frameId, UI_NAME_CREATOR_CHILD_MODES, &list);
    if (labelShown || listShown) {
        // The row is cut from a copy, so r itself has to be moved down by the row's height
        // afterwards.
        FrameRectF row = r;
        FrameSizeF rowSize = {0, 0};
        if (labelShown) {
            FrameSizeF s = dock(label, ROW_MARGINS, &row, nullptr);
            rowSize = {s.w, s.h};
            // The half-line gap is added only when both are visible. With a font height of 16, a
            // label 60 wide and a list 100 wide make a row of 60 + 8 + 100 = 168.
            if (listShown) {
                FrameMarginsOffset(x / 2, FRAME_MARGINS_LEFT, &row);
                rowSize.w += x / 2;
            }
        }
        if (listShown) {
            FrameSizeF s = dock(list, ROW_MARGINS, &row, nullptr);
            rowSize.w += s.w;
            // The taller of the two sets the row's height: 16 and 24 give 24, and the quarter-line
            // gap of 4 below brings the total to 28.
            if (s.h > rowSize.h)
                rowSize.h = s.h;
        }
        FrameMarginsOffset(rowSize.h, FRAME_MARGINS_TOP, &r);
        take(rowSize);
        gap(x / 4);
    }
    if (unsigned edit = FrameGetChild(frameId, UI_NAME_CREATOR_CHILD_EDIT)) {
        FrameMarginsParams p = {};
        p.inputMask = 0x1;
        // The edit takes the free width up to 250: an area of 400 gives 250, one of 180 gives 180.
        p.width = r.x1 - r.x0 < EDIT_MAX_WIDTH ? r.x1 - r.x0 : EDIT_MAX_WIDTH;
        take(dock(edit, STACK_MARGINS, &r, &p));
    }
    gap(x / 2);
    if (unsigned status = FrameGetChild(frameId, UI_NAME_CREATOR_CHILD_STATUS))
        take(dock(status, STACK_MARGINS, &r, nullptr));
    unsigned hint = 0;
    if (ShownChild(frameId, UI_NAME_CREATOR_CHILD_HINT, &hint)) {
        gap(x);
        take(dock(hint, STACK_MARGINS, &r, nullptr));
    }
    // Walks the children in sibling order, not by id. That is why UpdateRuleLines reorders them; a
    // loop over ids would ignore that order.
    for (unsigned child = FrameGetRelation(frameId, FRAME_REL_CHILD_FIRST, 0); child;
         child = FrameGetRelation(frameId, FRAME_REL_CHILD_NEXT, child)) {
        const unsigned childId = FrameGetChildId(child);
        // Skips the other children, which were stacked above, and the lines hidden for the current
        // mode.
        if (childId < UI_NAME_CREATOR_CHILD_RULE_FIRST || childId >= CHILD_RULES_CHECK_TERM || !FrameIsShown(child))
            continue;
        gap(x / 2);
        take(dock(child, STACK_MARGINS, &r, nullptr));
    }
    return used;
}

}  // namespace

int UiCtlNameRuleProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_REGISTERED:
        ASSERT_MSG(!sm_imageList, "!sm_imageList");
        if (!sm_imageList) {
            wchar_t path[ARCHIVE_PATH_CHARS];
            ArchiveFileIdToPath(UI_ART_NAME_RULE_MARKS, path);
            sm_imageList = FrameImageListCreate(IMG_FMT_COLOR | IMG_FMT_ALPHA | IMG_FMT_ALPHA_MULTIBIT, MARK_BLEND, 0,
                                                Coord2u{32, 32}, Coord2u{64, 64}, path, 4);
            // A failed load is only logged; the list stays null and the lines are still created
            // with it.
            if (!sm_imageList)
                LogMsg(LOG_SEVERITY_WARNING, "Name rules: no image list from art %u", UI_ART_NAME_RULE_MARKS);
        }
        return 0;
    case FRAME_MSG_CLASS_RELEASED:
        ASSERT_MSG(sm_imageList, "sm_imageList");
        if (sm_imageList)
            HandleClose(sm_imageList);
        // Cleared so that a later registration can create the list again.
        sm_imageList = nullptr;
        return 0;
    case FRAME_MSG_CREATE:
        // The object and its children exist before the default handling sees the message.
        RuleCreate(hdr, param1);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_DESTROY:
        // The slot is empty when creation was refused, so it is tested first. Clearing it after
        // the free keeps later messages from finding a dead object.
        if (hdr->param && *hdr->param) {
            FREE(*hdr->param);
            *hdr->param = nullptr;
        }
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_CLIENT_CHANGED:
        RuleLayout(hdr->frameId, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_SIZE_QUERY: {
        // The default handling goes first, so the measured size written afterwards is the one that
        // stands.
        int result = FrameDefProc(hdr, param1, param2);
        RuleMeasure(hdr->frameId, reinterpret_cast<const FrameSizeQuery*>(param1));
        return result;
    }
    case UI_NAME_RULE_MSG_SET_MODE:
        if (NameRule* rule = RuleOf(hdr)) {
            // NAME_MODES itself is allowed: it is NO_MODE and brings up the text for no mode.
            if (param1 > NAME_MODES) {
                AssertFail("nameMode <= NAME_MODES", __FILE__, __LINE__);
                return 0;
            }
            // Only the text depends on the mode. The passed state stays as it was until the next
            // check sends a new one.
            if (rule->nameMode != param1) {
                rule->nameMode = (unsigned)param1;
                RuleUpdateText(rule);
            }
        }
        return 1;
    case UI_NAME_RULE_MSG_SET_PASSED:
        if (NameRule* rule = RuleOf(hdr)) {
            // Reduced to 0 or 1 so that two different non-zero values do not count as a change.
            const uint32_t passed = param1 ? 1 : 0;
            if (rule->passed != passed) {
                rule->passed = passed;
                RuleUpdateImage(rule);
                // The text changes with the result as well, since failed and passed have separate
                // strings.
                RuleUpdateText(rule);
            }
        }
        return 1;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

int UiCtlNameCreatorProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned frameId = hdr->frameId;
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        NameCreatorCreate(hdr, param1);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_DESTROY:
        if (hdr->param && *hdr->param) {
            FREE(*hdr->param);
            *hdr->param = nullptr;
        }
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_ENABLED: {
        const int enable = FrameIsEnabled(frameId) ? 1 : 0;
        // Passes the frame's own state on to the fixed children and to the rule lines that exist;
        // ids without a child are skipped.
        for (unsigned childId = 0; childId < CHILD_RULES_CHECK_TERM; ++childId)
            if (unsigned child = FrameGetChild(frameId, childId))
                FrameEnable(child, enable);
        return FrameDefProc(hdr, param1, param2);
    }
    case FRAME_MSG_KEY_FOCUS:
        // A non-zero param1 hands the focus on to the edit, so focusing the creator lets the user
        // type at once.
        if (param1)
            if (unsigned edit = FrameGetChild(frameId, UI_NAME_CREATOR_CHILD_EDIT))
                FrameSetFocus(edit);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_NOTIFY_CHILD:
        // With no creator in the slot, the notification takes the default path.
        if (hdr->param && *hdr->param) {
            NameCreatorOnChildNotify(static_cast<NameCreator*>(*hdr->param), reinterpret_cast<const FrameNotifyRecord*>(param1));
            return 1;
        }
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* changed = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            Stack(frameId, changed->clientWidth, changed->clientHeight, true);
        return FrameDefProc(hdr, param1, param2);
    case FRAME_MSG_SIZE_QUERY: {
        int result = FrameDefProc(hdr, param1, param2);
        const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1);
        // The available height is ignored and MEASURE_HEIGHT used instead, so the answer is the
        // full height the children need at this width.
        if (query && query->result)
            *query->result = Stack(frameId, query->availWidth, MEASURE_HEIGHT, false);
        return result;
    }
    case UI_NAME_CREATOR_MSG_GET_NAME: {
        wchar_t* dest = reinterpret_cast<wchar_t*>(param2);
        ASSERT_MSG(dest, "dest");
        // param1 is the size of the buffer at param2. A size of 0 is refused, because even an
        // empty name needs room for its terminator.
        if (!CreatorOf(hdr) || !dest || !param1)
            return 0;
        // Leaves an empty string if there is no edit to ask.
        dest[0] = 0;
        if (unsigned edit = FrameGetChild(frameId, UI_NAME_CREATOR_CHILD_EDIT))
            CtlEditGetText(edit, (unsigned)param1, dest);
        return 1;
    }
    case UI_NAME_CREATOR_MSG_GET_LENGTH: {
        uint32_t* textLen = reinterpret_cast<uint32_t*>(param2);
        ASSERT_MSG(textLen, "textLen");
        if (!CreatorOf(hdr) || !textLen)
            return 0;
        *textLen = 0;
        // The edit writes straight into the caller's variable, which was set to 0 first in case
        // there is no edit.
        if (unsigned edit = FrameGetChild(frameId, UI_NAME_CREATOR_CHILD_EDIT))
            FrameSendMessage(edit, CTL_EDIT_MSG_GET_LENGTH, 0, reinterpret_cast<uintptr_t>(textLen));
        return 1;
    }
    case UI_NAME_CREATOR_MSG_IS_VALID: {
        uint32_t* nameIsValid = reinterpret_cast<uint32_t*>(param2);
        ASSERT_MSG(nameIsValid, "nameIsValid");
        const NameCreator* creator = CreatorOf(hdr);
        if (!creator || !nameIsValid)
            return 0;
        *nameIsValid = creator->nameIsValid;
        return 1;
    }
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}
