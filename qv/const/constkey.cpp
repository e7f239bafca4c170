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
#include "base/rtl/log.h"
#include "base/rtl/str.h"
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
// Interim: the key and action name texts are not built; each name is the
// number in a plain text (string 8), so the lists stay usable meanwhile.

namespace {

const unsigned STR_PLAIN = 8;

const wchar_t* NumberText(const char* who, unsigned value) {
    static bool s_logged;
    if (!s_logged) {
        s_logged = true;
        LogMsg(LOG_SEVERITY_WARNING, "%s: key name texts not built", who);
    }
    wchar_t text[16];
    StrPrintf(text, 16, L"%u", value);
    return TextEncodeIdArgs(STR_PLAIN, TEXT_PARAM_STR1, text, 0);
}

}  // namespace

const wchar_t* ConstKeyGetName(unsigned key) {
    if (key < CONST_KEY_FIRST || key >= CONST_KEY_TERM)
        AssertFail(key < CONST_KEY_FIRST ? "key >= CONST_KEY_FIRST" : "key < CONST_KEY_TERM", __FILE__, __LINE__);
    return NumberText("ConstKeyGetName", key);
}

const wchar_t* ConstKeyGetDisplayName(unsigned key) {
    return NumberText("ConstKeyGetDisplayName", key);
}
