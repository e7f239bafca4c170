// Default key bindings.
//
// The default map binds every key that a player presses on its own to the
// action numbered CONST_KEY_FIRST + key code: Escape, Enter, Space, Tab, the
// cursor block (End to Up, 23-31), F1-F12 (32-43), the digits (48-57), the
// letters (65-90) and the numeric pad (91-105).  Modifiers (Alt, Ctrl,
// Shift), Caps Lock, Backspace, Delete and the codes without a key keep
// their own code: they are unbound until the player binds them on the key
// page.  So the highest default action is 128 + 105 = 233, inside the action
// range, and no two keys share an action.  One key breaks the rule: Print
// Screen (16) takes the screenshot action, whose own code (46) names no
// key, so that a player can take screenshots without binding a key first.
#include "qv/const/constkey.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/osinput.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"

namespace {

const unsigned KEY_PRINT_SCREEN_CODE = 16;
const uint32_t SCREENSHOT_ACTION = 174;

bool IsBoundByDefault(unsigned key) {
    return key == 9 || (key >= 20 && key <= 43) || (key >= 48 && key <= 57) ||
           (key >= 65 && key <= 105);
}

struct DefaultBindings {
    uint32_t map[CONST_KEY_CODES];
    DefaultBindings() {
        for (unsigned key = 0; key < CONST_KEY_CODES; ++key)
            map[key] = IsBoundByDefault(key) ? CONST_KEY_FIRST + key : key;
        map[KEY_PRINT_SCREEN_CODE] = SCREENSHOT_ACTION;
    }
};

const DefaultBindings s_defaultBindings;

}  // namespace

const uint32_t* ConstKeyGetDefaultBindings() { return s_defaultBindings.map; }

// ---- names ----
//
// Each key action (128..297) has a name text and a display text; each key
// code (0..116) a display text.  Actions of one numbered family (the
// skill-bar slots, the party targets, the hero panels, ...) share one text
// that carries the number; codes of one numbered family (F1-F12, the pad's
// digits, the mouse buttons) do the same.  The ids not fixed by the string
// files' first layout follow one rule, so each sits at a place of its own
// near the end of the string id space:
//   code display text      KEY_CODE_DISPLAY_BASE + code
//   action display text    KEY_DISPLAY_BASE + (action - 128)
//   action name text       KEY_NAME_BASE + (action - 128), from action 138
// where a family uses the id of its first member.  The names of actions
// 128..137 keep their early ids, and codes without a key (44-47, 58-64,
// 116) share one text.

namespace {

const unsigned STR_PLAIN = 8;            // "%str1%": the key's own character
const unsigned STR_NO_KEY = 80956;       // shared by the codes without a key
const unsigned STR_NO_TEXT = 100298;
const unsigned KEY_CODE_DISPLAY_BASE = 100400;
const unsigned KEY_DISPLAY_BASE = 100600;
const unsigned KEY_NAME_BASE = 100800;

const unsigned s_earlyNames[] = {1418, 1422, 1422, 1422, 1422, 1436, 1438, 1440, 1442, 1476};

// A family of actions sharing a numbered text: the number is
// key - first + 1; `second`, when not 0, is a second number.
struct ActionRange {
    unsigned first, last, second;
};

const ActionRange s_ranges[] = {
    {129, 132, 0}, {150, 157, 0}, {164, 171, 0}, {180, 181, 0}, {198, 201, 0},
    {229, 236, 1}, {237, 244, 2}, {245, 252, 3}, {262, 269, 4}, {270, 277, 5}, {278, 285, 6}, {286, 293, 7},
};

// The numbers carried by 198..201 start at 9: that family continues the
// numbering of an earlier one.
unsigned NumberBase(const ActionRange& r) {
    return r.first == 198 ? 189 : r.first - 1;
}

const ActionRange* RangeOf(unsigned key) {
    for (const ActionRange& r : s_ranges)
        if (key >= r.first && key <= r.last)
            return &r;
    return nullptr;
}

// The seven skill-bar families share one name and one display text.
unsigned FamilyFirst(unsigned key) {
    const ActionRange* r = RangeOf(key);
    if (!r)
        return key;
    return r->second ? s_ranges[5].first : r->first;
}

unsigned NameId(unsigned key) {
    if (key < CONST_KEY_FIRST + 10)
        return s_earlyNames[key - CONST_KEY_FIRST];
    return KEY_NAME_BASE + (FamilyFirst(key) - CONST_KEY_FIRST);
}

unsigned ActionDisplayId(unsigned key) {
    return KEY_DISPLAY_BASE + (FamilyFirst(key) - CONST_KEY_FIRST);
}

bool HasKey(unsigned code) {
    return code < CONST_KEY_CODES && !(code >= 44 && code <= 47) && !(code >= 58 && code <= 64) && code != 116;
}

// Families of key codes with a number: {first, last, number base}.
struct CodeRange {
    unsigned first, last, base;
};
const CodeRange s_codeRanges[] = {{32, 43, 31}, {95, 104, 95}, {107, 111, 106}};

// The action's text with the numbers of its family.
const wchar_t* ActionText(unsigned textId, unsigned key) {
    const ActionRange* r = RangeOf(key);
    if (!r)
        return TextEncodeId(textId);
    const unsigned number = key - NumberBase(*r);
    if (r->second)
        return TextEncodeIdArgs(textId, TEXT_PARAM_NUM1, number, TEXT_PARAM_NUM1 + 1, r->second, 0);
    return TextEncodeIdArgs(textId, TEXT_PARAM_NUM1, number, 0);
}

}  // namespace

unsigned ConstKeyGetNameTextId(unsigned key) {
    if (key < CONST_KEY_FIRST || key >= CONST_KEY_TERM)
        return STR_NO_TEXT;
    return NameId(key);
}

unsigned ConstKeyGetDisplayTextId(unsigned key) {
    if (key >= CONST_KEY_FIRST && key < CONST_KEY_TERM)
        return ActionDisplayId(key);
    if (!HasKey(key))
        return STR_NO_KEY;
    for (const CodeRange& r : s_codeRanges)
        if (key >= r.first && key <= r.last)
            return KEY_CODE_DISPLAY_BASE + r.first;
    return KEY_CODE_DISPLAY_BASE + key;
}

const wchar_t* ConstKeyGetName(unsigned key) {
    if (key < CONST_KEY_FIRST || key >= CONST_KEY_TERM) {
        AssertFail(key < CONST_KEY_FIRST ? "key >= CONST_KEY_FIRST" : "key < CONST_KEY_TERM", __FILE__, __LINE__);
        return TextEncodeId(STR_NO_TEXT);
    }
    return ActionText(NameId(key), key);
}

const wchar_t* ConstKeyGetDisplayName(unsigned key) {
    if (key >= CONST_KEY_FIRST && key < CONST_KEY_TERM)
        return ActionText(ActionDisplayId(key), key);
    const unsigned text = ConstKeyGetDisplayTextId(key);
    if (key >= CONST_KEY_CODES)
        return TextEncodeId(text);
    if (key < 91 || key > 106) {
        const unsigned ch = OsFindLocale(key);
        if (ch > 32 && ch != 127) {
            const wchar_t literal[2] = {(wchar_t)ch, 0};
            return TextEncodeIdArgs(STR_PLAIN, TEXT_PARAM_STR1, literal, 0);
        }
    }
    for (const CodeRange& r : s_codeRanges)
        if (key >= r.first && key <= r.last)
            return TextEncodeIdArgs(text, TEXT_PARAM_NUM1, key - r.base, 0);
    return TextEncodeId(text);
}
