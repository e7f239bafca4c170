// Key actions: their names, the display texts of key codes and actions, and
// the default key bindings.  The tables are generated (consttextdata.cpp).
#include "qv/const/constkey.h"

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/osinput.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/const/constdata.h"

namespace {

// Turns a key number into a text. Numbers below CONST_KEY_CODES are key codes, those from
// CONST_KEY_FIRST up to CONST_KEY_TERM are actions, and the rest get a fallback text. An action's
// text takes a number if the action lies in a key range. A key code shows its layout character if
// it has a visible one, else a numbered text, else its plain text.
const unsigned STR_PLAIN = 8;            // "%str1%": the key's own character
const unsigned STR_NO_TEXT = 100298;
const unsigned LAYOUT_FIRST_UNPRINTED = 91;   // codes 91..106 (the pad) never
const unsigned LAYOUT_LAST_UNPRINTED = 106;   // show a layout character

// The first range that holds the key wins; null means that the text takes no number.
const ConstKeyRange* RangeOf(unsigned key) {
    for (const ConstKeyRange& r : g_constKeyRange) {
        if (key >= r.first && key <= r.last)
            return &r;
    }
    return nullptr;
}

// The action's text with the numbers of its family.
const wchar_t* ActionText(unsigned textId, unsigned key) {
    const ConstKeyRange* r = RangeOf(key);
    if (!r)
        return TextEncodeId(textId);
    const unsigned number = key - r->base;
    // The arguments are pairs of parameter id and value, closed by a 0. The second number goes
    // under the next parameter id.
    if (r->second)
        return TextEncodeIdArgs(textId, TEXT_PARAM_NUM1, number, TEXT_PARAM_NUM1 + 1, r->second, 0);
    return TextEncodeIdArgs(textId, TEXT_PARAM_NUM1, number, 0);
}

bool IsAction(unsigned key) {
    return key >= CONST_KEY_FIRST && key < CONST_KEY_TERM;
}

}  // namespace

const uint32_t* ConstKeyGetDefaultBindings() { return g_constKeyDefaultBindings; }

unsigned ConstKeyGetNameTextId(unsigned key) {
    return IsAction(key) ? g_constKeyInfo[key - CONST_KEY_FIRST].nameTextId : STR_NO_TEXT;
}

unsigned ConstKeyGetDisplayTextId(unsigned key) {
    if (IsAction(key))
        return g_constKeyInfo[key - CONST_KEY_FIRST].displayTextId;
    if (key < CONST_KEY_CODES)
        return g_constKeyCodeDisplay[key];
    return g_constKeyNoKeyText;
}

const wchar_t* ConstKeyGetName(unsigned key) {
    if (!IsAction(key)) {
        // IsAction tests both bounds at once, so the message has to pick the one that was broken.
        AssertFail(key < CONST_KEY_FIRST ? "key >= CONST_KEY_FIRST" : "key < CONST_KEY_TERM", __FILE__, __LINE__);
        return TextEncodeId(STR_NO_TEXT);
    }
    return ActionText(g_constKeyInfo[key - CONST_KEY_FIRST].nameTextId, key);
}

const wchar_t* ConstKeyGetDisplayName(unsigned key) {
    if (IsAction(key))
        return ActionText(g_constKeyInfo[key - CONST_KEY_FIRST].displayTextId, key);
    // For a key past the codes this gives the no-key text, which is encoded at once, so
    // OsFindLocale is asked about real key codes only.
    const unsigned text = ConstKeyGetDisplayTextId(key);
    if (key >= CONST_KEY_CODES)
        return TextEncodeId(text);
    if (key < LAYOUT_FIRST_UNPRINTED || key > LAYOUT_LAST_UNPRINTED) {
        const unsigned ch = OsFindLocale(key);
        // Control characters, the space (32) and delete (127) show nothing visible, so their keys
        // go on to the texts below.
        if (ch > 32 && ch != 127) {
            const wchar_t literal[2] = {(wchar_t)ch, 0};
            return TextEncodeIdArgs(STR_PLAIN, TEXT_PARAM_STR1, literal, 0);
        }
    }
    // Keys that belong to a numbered group share one text and differ in the number: with base 50,
    // key 53 shows 3.
    for (const ConstKeyRange& r : g_constKeyCodeRange) {
        if (key >= r.first && key <= r.last)
            return TextEncodeIdArgs(text, TEXT_PARAM_NUM1, key - r.base, 0);
    }
    return TextEncodeId(text);
}
