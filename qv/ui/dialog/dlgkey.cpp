// Key-binding page.
//
// The page edits a working copy of the key map (one entry per key code:
// the action the key triggers, or the key's own code while it is unbound).
// Two more tables stand beside it: the map as it was when the page opened,
// which undo returns to, and the default map.  Every button that changes
// the working table stores it in the preferences at once, so the stored map
// is the bound one at every moment; closing the page loses nothing.
//
// The player picks an action in the action list, presses a key in the
// capture field, and binds it: a key bound to another action moves (a key
// triggers one action only).  Key 116 has no physical key and is never
// bound.  The capture field is a game edit box that takes key presses
// instead of characters; Escape, Enter, Tab and Backspace act as usual
// once a key is captured, so Escape still closes the Options window.
#include "qv/ui/dialog/dlgkey.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlframelist.h"
#include "engine/controls/ctllist.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextsel.h"
#include "engine/controls/ctlview.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/const/constkey.h"
#include "qv/pref/prapi.h"
#include "qv/ui/uictllook.h"
#include "qv/ui/uictlskin.h"

namespace {

enum : unsigned {
    KEY_STR_HEADING = 38703,
    STR_ACTION_LABEL = 167,
    STR_KEYS_LABEL = 169,
    STR_BINDING_LABEL = 168,
    STR_BIND = 20,
    STR_UNBIND = 21,
    STR_DEFAULTS = 41930,
    STR_UNDO = 41982,
    // Shown in place of a binding while no key is captured.
    STR_NO_KEY = 1,
    // Takes the coded name of the bound action, or STR_UNBOUND, as its parameter.
    STR_BINDING = 164,
    STR_UNBOUND = 165,
    KEY_HEADING_STYLE = 8,
    ACTION_LIST_STYLE = CTL_VIEW_STYLE_SCROLL_ON_RIGHT,
    NAME_STYLE = 262400,
    KEY_NEVER_BOUND = 116,
    KEY_ESCAPE = 9,
    KEY_BACKSPACE = 18,
    KEY_ENTER = 20,
    KEY_TAB = 22,
    // The function keys have consecutive codes, 32 to 43, and RegisterCaptureKeys loops from the
    // first to the last.
    KEY_F1 = 32,
    KEY_F12 = 43,
};
const uint32_t LABEL_COLOR = 0xFFFFEAB8;
// As the largest unsigned value it fails each "key < CONST_KEY_CODES" test, so the range checks
// also cover the case of no key.
const unsigned NO_KEY = (unsigned)-1;

// Indexed by key code. An entry from CONST_KEY_FIRST up to, but not including, CONST_KEY_TERM is
// an action; an unbound key holds its own index.
unsigned s_keyKeys[CONST_KEY_CODES];      // working table
// Filled once in KeyCreate and not changed by binding or storing, so undo goes back to the same
// state however often it is used.
unsigned s_undo[CONST_KEY_CODES];      // as the page opened
// Key held in the capture field, or NO_KEY. It is the key that Bind acts on, not the one selected
// in the key list.
unsigned s_currKey = NO_KEY;
unsigned s_action = CONST_KEY_FIRST;   // selected action
unsigned s_keyInstance;

unsigned KeyChild(unsigned page, unsigned childId) {
    return FrameGetChild(page, childId);
}

// The action list is the page of a scrolling view (child 2): 170 actions
// never fit the page, and the view clips them to its rectangle.
unsigned ActionList(unsigned page) {
    const unsigned view = KeyChild(page, UI_OPT_KEYS_CHILD_ACTIONS);
    return view ? CtlViewGetPage(view) : 0;
}

void SetCoded(unsigned page, unsigned childId, const wchar_t* coded) {
    if (unsigned child = KeyChild(page, childId))
        FrameSendMessage(child, CTLTEXT_MSG_SET_CODED_TEXT, (uintptr_t)coded, 0);
}

// A missing child is skipped, so the update functions need not check which controls were created.
void KeyEnable(unsigned page, unsigned childId, bool enable) {
    if (unsigned child = KeyChild(page, childId))
        FrameEnable(child, enable ? 1 : 0);
}

// Compared entry by entry against the constant table. The result decides whether the Defaults
// button is enabled.
bool DiffersFromDefaults() {
    const uint32_t* defaults = ConstKeyGetDefaultBindings();
    for (unsigned k = 0; k < CONST_KEY_CODES; ++k)
        if (s_keyKeys[k] != defaults[k])
            return true;
    return false;
}

// A byte comparison is enough, since both arrays have the same element type and length and
// unsigned elements have no padding between them.
bool DiffersFromUndo() {
    return memcmp(s_keyKeys, s_undo, sizeof(s_keyKeys)) != 0;
}

// Writes the complete table to the preferences. Bind, Unbind and Replace each call it last, once
// the working table is final.
void Store() {
    PrefSetKeyMap(CONST_KEY_CODES, s_keyKeys);
}

// Rebuilds the list of keys bound to the selected action by scanning the working table in key-code
// order. It has to run again whenever s_action or the table changes.
void FillKeyList(unsigned page) {
    // Clearing the list drops its selection, so there is nothing to unbind until a row is selected
    // again. This comes before the early return and so holds even without a list.
    KeyEnable(page, UI_OPT_KEYS_CHILD_UNBIND, false);
    unsigned list = KeyChild(page, UI_OPT_KEYS_CHILD_KEYS);
    if (!list)
        return;
    FrameSendMessage(list, CTL_LIST_MSG_CLEAR, 0, 0);
    for (unsigned k = 0; k < CONST_KEY_CODES; ++k) {
        if (s_keyKeys[k] != s_action)
            continue;
        CtlListItem item = {};
        item.fieldMask = CtlListItem::FIELD_TEXT | CtlListItem::FIELD_USER;
        item.text = const_cast<wchar_t*>(ConstKeyGetDisplayName(k));
        // The row carries its key code, which is how Unbind gets from a selected row back to a
        // table entry; the row number says nothing about the key.
        item.userValue = k;
        FrameSendMessage(list, CTL_LIST_MSG_INSERT, (uintptr_t)&item, 0);
    }
}

// Makes the given key the current one and brings the Bind button and binding text in line with it.
// With compare set it also updates Defaults and Undo; callers pass false when the table hasn't
// changed, as when another key is captured.
void UpdateForKey(unsigned page, unsigned key, bool compare) {
    s_currKey = key;
    if (compare) {
        KeyEnable(page, UI_OPT_KEYS_CHILD_DEFAULTS, DiffersFromDefaults());
        KeyEnable(page, UI_OPT_KEYS_CHILD_UNDO, DiffersFromUndo());
    }
    // The range check must come first, because the last test indexes the table and NO_KEY would
    // read far outside it. A key that already triggers the selected action can't be bound again.
    bool bindable = key < CONST_KEY_CODES && key != KEY_NEVER_BOUND && s_keyKeys[key] != s_action;
    KeyEnable(page, UI_OPT_KEYS_CHILD_BIND, bindable);
    const wchar_t* binding;
    // Three cases: no key captured, a key whose entry lies outside the action range and so is
    // unbound, and a key whose entry names an action.
    if (key >= CONST_KEY_CODES)
        binding = TextEncodeId(STR_NO_KEY);
    else if (s_keyKeys[key] < CONST_KEY_FIRST || s_keyKeys[key] >= CONST_KEY_TERM)
        binding = TextEncodeIdArgs(STR_BINDING, TEXT_PARAM_CODED1, TextEncodeId(STR_UNBOUND), 0);
    else
        binding = TextEncodeIdArgs(STR_BINDING, TEXT_PARAM_CODED1, ConstKeyGetDisplayName(s_keyKeys[key]), 0);
    SetCoded(page, UI_OPT_KEYS_CHILD_BINDING, binding);
}

// Declared early because Bind clears the field through ClearCapture, while the definition sits
// with the capture code further down.
void ClearField(unsigned field);

void ClearCapture(unsigned page) {
    if (unsigned capture = KeyChild(page, UI_OPT_KEYS_CHILD_CAPTURE))
        ClearField(capture);
}

// Ignores numbers outside the action range. The captured key is kept, so the player may press the
// key first and choose the action afterwards.
void SelectAction(unsigned page, unsigned action) {
    if (action < CONST_KEY_FIRST || action >= CONST_KEY_TERM)
        return;
    s_action = action;
    SetCoded(page, UI_OPT_KEYS_CHILD_ACTION_NAME, ConstKeyGetName(action));
    FillKeyList(page);
    // The key is the same but s_action isn't, so whether it can be bound has to be worked out
    // again.
    UpdateForKey(page, s_currKey, false);
}

void Bind(unsigned page) {
    if (s_currKey >= CONST_KEY_CODES) {
        AssertFail("s_currKey < arrsize(s_keys)", __FILE__, __LINE__);
        return;
    }
    // The button is disabled for key 116; a stray click must still not bind it.
    if (s_currKey == KEY_NEVER_BOUND)
        return;
    // This one assignment also moves a key: its entry held the former action and now holds the new
    // one, so no separate unbinding is needed. Other keys of the selected action keep their
    // entries, so an action can have several keys.
    s_keyKeys[s_currKey] = s_action;
    // Rebuilt rather than appended so the list stays in key-code order.
    FillKeyList(page);
    ClearCapture(page);
    // ClearCapture empties the field but doesn't send UI_KEY_CAPTURE_NOTIFY, so the current key is
    // reset here. This must follow the table write, which still needs s_currKey.
    UpdateForKey(page, NO_KEY, true);
    Store();
}

// Works on the row selected in the key list, independent of the captured key. The row starts as -1
// and stays so if the list is missing, so one test covers both a missing list and no selection.
void Unbind(unsigned page) {
    unsigned list = KeyChild(page, UI_OPT_KEYS_CHILD_KEYS);
    uint32_t row = (uint32_t)-1;
    if (list)
        FrameSendMessage(list, CTL_LIST_MSG_GET_SELECTION, 0, (uintptr_t)&row);
    if (row == (uint32_t)-1) {
        AssertFail("item.index != CTL_LIST_INDEX_NULL", __FILE__, __LINE__);
        return;
    }
    CtlListItem item = {};
    item.fieldMask = CtlListItem::FIELD_USER;
    item.index = row;
    FrameSendMessage(list, CTL_LIST_MSG_GET_ITEM, (uintptr_t)&item, 0);
    // The value is used as an index for writing, so it is checked against the table size first.
    if (item.userValue >= CONST_KEY_CODES) {
        AssertFail("(unsigned)item.param < arrsize(s_keys)", __FILE__, __LINE__);
        return;
    }
    // An entry equal to its own index marks the key as unbound: key 50 gets the value 50.
    s_keyKeys[item.userValue] = item.userValue;
    // Removing one row keeps the others in key-code order, so the list needn't be rebuilt as it is
    // in Bind.
    FrameSendMessage(list, CTL_LIST_MSG_DELETE, row, 0);
    KeyEnable(page, UI_OPT_KEYS_CHILD_UNBIND, false);
    // The captured key stays. If it is the one just unbound, its binding text changes to unbound
    // and it can be bound to the selected action again.
    UpdateForKey(page, s_currKey, true);
    Store();
}

// Copies in a complete table, which must have CONST_KEY_CODES entries; it serves both Defaults and
// Undo. The selected action and captured key stay, but their list, text and buttons are refreshed
// because any entry may have changed.
void Replace(unsigned page, const unsigned* table) {
    for (unsigned k = 0; k < CONST_KEY_CODES; ++k)
        s_keyKeys[k] = table[k];
    FillKeyList(page);
    UpdateForKey(page, s_currKey, true);
    Store();
}

// A string id of 0 leaves the text empty for a later SetCoded, and a colour of 0 leaves the
// control's own colour.
unsigned KeyCreateText(unsigned page, unsigned childId, unsigned styles, unsigned stringId, uint32_t color) {
    unsigned text = FrameCreate(page, styles, childId, CtlTextProc, nullptr, nullptr);
    if (text && stringId)
        FrameSendMessage(text, CTLTEXT_MSG_SET_CODED_TEXT, (uintptr_t)TextEncodeId(stringId), 0);
    if (text && color)
        FrameSendMessage(text, CTLTEXT_MSG_SET_COLOR, color, 0);
    return text;
}

void KeyCreateButton(unsigned page, unsigned childId, unsigned stringId) {
    if (unsigned button = FrameCreate(page, 0, childId, UiCtlBtnProc, nullptr, nullptr))
        FrameSendMessage(button, CTL_BTN_MSG_SET_CODED_TEXT, (uintptr_t)TextEncodeId(stringId), 0);
}

// Loads the tables first, then creates the children, and updates their contents last, since the
// update functions skip children that don't exist yet.
void KeyCreate(unsigned page) {
    const unsigned* stored = PrefGetKeyMap();
    // Without a stored map the defaults are used. Both tables get the same value, so the page
    // opens with nothing to undo and the Undo button can be disabled below without a comparison.
    for (unsigned k = 0; k < CONST_KEY_CODES; ++k)
        s_keyKeys[k] = s_undo[k] = stored ? stored[k] : ConstKeyGetDefaultBindings()[k];
    s_currKey = NO_KEY;
    s_action = CONST_KEY_FIRST;

    if (unsigned heading = KeyCreateText(page, UI_OPT_KEYS_CHILD_HEADING, 0, KEY_STR_HEADING, 0))
        FrameSendMessage(heading, CTLTEXT_MSG_SET_STYLE, KEY_HEADING_STYLE, 0);
    KeyCreateText(page, 1, 0, STR_ACTION_LABEL, LABEL_COLOR);
    CtlViewCreate content = {0, CtlFrameListSelectableProc, nullptr};
    FrameCreate(page, ACTION_LIST_STYLE, UI_OPT_KEYS_CHILD_ACTIONS, UiCtlViewProc, &content, nullptr);
    if (unsigned actions = ActionList(page)) {
        for (unsigned action = CONST_KEY_FIRST; action < CONST_KEY_TERM; ++action) {
            // The item's code is the action number itself, which is what SelectAction receives
            // when the list reports a selection.
            unsigned item = CtlFrameListAddItem(actions, 0, action, UiCtlTextSelectableProc, nullptr);
            if (item)
                FrameSendMessage(item, CTL_TEXTSEL_MSG_SET_CODED_TEXT, (uintptr_t)ConstKeyGetDisplayName(action), 0);
        }
    }
    KeyCreateText(page, UI_OPT_KEYS_CHILD_ACTION_NAME, NAME_STYLE, 0, 0);
    KeyCreateText(page, 4, 0, STR_KEYS_LABEL, LABEL_COLOR);
    FrameCreate(page, 0, UI_OPT_KEYS_CHILD_KEYS, UiCtlListProc, nullptr, nullptr);
    KeyCreateText(page, 6, 0, STR_BINDING_LABEL, LABEL_COLOR);
    KeyCreateText(page, UI_OPT_KEYS_CHILD_BINDING, NAME_STYLE, 0, LABEL_COLOR);
    FrameCreate(page, CTL_STYLE_TABSTOP, UI_OPT_KEYS_CHILD_CAPTURE, UiKeyCaptureProc, nullptr, nullptr);
    KeyCreateButton(page, UI_OPT_KEYS_CHILD_BIND, STR_BIND);
    KeyCreateButton(page, UI_OPT_KEYS_CHILD_UNBIND, STR_UNBIND);
    KeyCreateButton(page, UI_OPT_KEYS_CHILD_DEFAULTS, STR_DEFAULTS);
    KeyCreateButton(page, UI_OPT_KEYS_CHILD_UNDO, STR_UNDO);
    KeyEnable(page, UI_OPT_KEYS_CHILD_UNDO, false);

    // Marks the first action in the list. SelectAction is then called directly, so the right
    // column is filled whether or not marking the item sends a notification.
    if (unsigned actions = ActionList(page))
        CtlFrameListSelectItem(actions, CONST_KEY_FIRST);
    SelectAction(page, CONST_KEY_FIRST);
    UpdateForKey(page, NO_KEY, false);
    // A stored map may already differ from the defaults when the page opens, so this button needs
    // a real comparison.
    KeyEnable(page, UI_OPT_KEYS_CHILD_DEFAULTS, DiffersFromDefaults());
}

// Two columns: the action list on the left; labels, the key list, the
// capture field and the buttons on the right.
void KeyLayout(unsigned page, const FrameClientChangedRecord* rec) {
    if (!rec)
        return;
    const float w = rec->clientWidth, h = rec->clientHeight, row = 24.0f, gap = 8.0f;
    // Splits the width with a gap on each side of the middle: a width of 400 gives a left column
    // of 192 and a right column of 192 starting at 208.
    const float left = w * 0.5f - gap, right = w * 0.5f + gap, rw = w - right;
    auto place = [&](unsigned childId, float x, float top, float width, float height) {
        if (unsigned child = KeyChild(page, childId)) {
            // Callers give distances from the top, while placement counts from the bottom.
            // Negative sizes, possible in a very small page, become 0 in the next step.
            FramePointF at = {x, h - top - height};
            FrameSizeF size = {width > 0 ? width : 0, height > 0 ? height : 0};
            FrameSetPlacementEx(child, &at, &size, FRAME_PLACE_LEFT | FRAME_PLACE_BOTTOM);
        }
    };
    place(UI_OPT_KEYS_CHILD_HEADING, 0, 0, w, row);
    place(1, 0, row, left, row);
    place(UI_OPT_KEYS_CHILD_ACTIONS, 0, 2 * row, left, h - 2 * row);
    place(UI_OPT_KEYS_CHILD_ACTION_NAME, right, row, rw, row);
    place(4, right, 2 * row, rw, row);
    // The key list takes the height left after nine rows are set aside, but at least two rows. At
    // height 480 it gets 480 - 216 = 264 and ends at 336; the last buttons then end at 336 + 4 *
    // 24 + 8 + 24 = 464. At height 200 it gets 48.
    const float listH = h - 9 * row > 2 * row ? h - 9 * row : 2 * row;
    place(UI_OPT_KEYS_CHILD_KEYS, right, 3 * row, rw, listH);
    float y = 3 * row + listH;
    place(6, right, y, rw, row);
    place(UI_OPT_KEYS_CHILD_BINDING, right, y + row, rw, row);
    place(UI_OPT_KEYS_CHILD_CAPTURE, right, y + 2 * row, rw, row);
    // Each button pair shares the right column: the left one gives up the gap, so with a column of
    // 192 they are 88 and 96 wide with 8 between them.
    place(UI_OPT_KEYS_CHILD_BIND, right, y + 3 * row, rw * 0.5f - gap, row);
    place(UI_OPT_KEYS_CHILD_UNBIND, right + rw * 0.5f, y + 3 * row, rw * 0.5f, row);
    place(UI_OPT_KEYS_CHILD_DEFAULTS, right, y + 4 * row + gap, rw * 0.5f - gap, row);
    place(UI_OPT_KEYS_CHILD_UNDO, right + rw * 0.5f, y + 4 * row + gap, rw * 0.5f, row);
}

// Routes by child id first and notification second, since the numbers of different control types
// need not be distinct.
void KeyChildNotified(unsigned page, const FrameNotifyRecord& n) {
    switch (n.childId) {
    case UI_OPT_KEYS_CHILD_ACTIONS:
        if (n.notifyId == CTL_FRAMELIST_NOTIFY_SELECTED)
            SelectAction(page, (unsigned)n.param1);
        break;
    case UI_OPT_KEYS_CHILD_KEYS:
        if (n.notifyId == CTL_LIST_NOTIFY_SELECTED)
            KeyEnable(page, UI_OPT_KEYS_CHILD_UNBIND, (uint32_t)n.param1 != (uint32_t)-1);
        break;
    case UI_OPT_KEYS_CHILD_CAPTURE:
        if (n.notifyId == UI_KEY_CAPTURE_NOTIFY)
            UpdateForKey(page, (unsigned)n.param1, false);
        break;
    case UI_OPT_KEYS_CHILD_BIND:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICKED)
            Bind(page);
        break;
    case UI_OPT_KEYS_CHILD_UNBIND:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICKED)
            Unbind(page);
        break;
    case UI_OPT_KEYS_CHILD_DEFAULTS:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICKED)
            Replace(page, ConstKeyGetDefaultBindings());
        break;
    case UI_OPT_KEYS_CHILD_UNDO:
        if (n.notifyId == CTL_BTN_NOTIFY_CLICKED)
            Replace(page, s_undo);
        break;
    default:
        break;
    }
}

// ---- capture field ----

void RegisterCaptureKeys(unsigned field, bool on) {
    // The keys are registered while the field has the focus and released when it loses it. Both
    // branches must name the same keys with the same flags, or a registration would be left
    // behind.
    if (on) {
        FrameRegisterKey(field, KEY_ESCAPE, FRAME_KEY_PREFERRED);
        for (unsigned k = KEY_F1; k <= KEY_F12; ++k)
            FrameRegisterKey(field, k, FRAME_KEY_ANY_MODS);
    } else {
        FrameUnregisterKey(field, KEY_ESCAPE, FRAME_KEY_PREFERRED);
        for (unsigned k = KEY_F1; k <= KEY_F12; ++k)
            FrameUnregisterKey(field, k, FRAME_KEY_ANY_MODS);
    }
}

// The key name is decoded after the key press; whether the field holds a
// key is known at once.
unsigned s_holdingField;

// Receives the decoded name, possibly after the field was emptied, another field took over or the
// frame was destroyed; the test drops the text in those cases. The parameter is the frame id
// itself rather than a pointer to memory, so nothing has to be freed.
void ShowKeyName(void* param, const wchar_t* text) {
    unsigned field = (unsigned)(uintptr_t)param;
    if (field == s_holdingField && FrameIsValid(field))
        FrameSendMessage(field, CTL_EDIT_MSG_SET_TEXT, (uintptr_t)(text ? text : L""), 0);
}

void ClearField(unsigned field) {
    // Cancelled by the same callback and parameter it was started with, so that a name still being
    // decoded can't reappear in the emptied field.
    TextCancelDecode(ShowKeyName, (void*)(uintptr_t)field);
    if (s_holdingField == field)
        s_holdingField = 0;
    FrameSendMessage(field, CTL_EDIT_MSG_SET_TEXT, (uintptr_t)L"", 0);
}

// Asks whether a key is held, not what the edit box contains: between the key press and the
// decoded name the box may still be empty or show the previous key.
bool FieldHasText(unsigned field) {
    return s_holdingField == field;
}

// Returns true when the key was taken.
bool CaptureKey(unsigned field, unsigned key) {
    // Reported as taken although nothing is captured, so the press goes no further and the current
    // key stays.
    if (key == KEY_NEVER_BOUND || key >= CONST_KEY_CODES)
        return true;
    const bool hasText = FieldHasText(field);
    // These keys can themselves be bound: the first Escape in an empty field is captured, and a
    // second one returns false and goes on to the default handling.
    if (hasText && (key == KEY_ESCAPE || key == KEY_ENTER || key == KEY_TAB))
        return false;
    // Likewise, Backspace is captured when the field is empty and clears it when it holds a key.
    // The notification tells the page to drop its current key too.
    if (hasText && key == KEY_BACKSPACE) {
        ClearField(field);
        FrameNotify(field, UI_KEY_CAPTURE_NOTIFY, (uintptr_t)NO_KEY, 0);
        return true;
    }
    // Stops the name of the previous key from arriving late and replacing the new one.
    TextCancelDecode(ShowKeyName, (void*)(uintptr_t)field);
    // Set before decoding starts, because ShowKeyName discards text for a field that isn't marked
    // as holding a key, even if it is called at once.
    s_holdingField = field;
    TextDecodeAsync(ConstKeyGetDisplayName(key), ShowKeyName, (void*)(uintptr_t)field);
    FrameNotify(field, UI_KEY_CAPTURE_NOTIFY, key, 0);
    return true;
}

}  // namespace

int UiOptKeysProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // The refused page is counted as well, and its destroy message takes that count back. This
        // matters because the tables and selection are module statics that two pages would share.
        if (s_keyInstance++) {
            AssertFail("!s_instance++", __FILE__, __LINE__);
            break;
        }
        KeyCreate(hdr->frameId);
        break;
    case FRAME_MSG_DESTROY:
        if (!s_keyInstance) {
            AssertFail("!--s_instance", __FILE__, __LINE__);
            break;
        }
        --s_keyInstance;
        // A key captured on this page doesn't carry over. The bindings need no saving here, as
        // each change was stored when it was made.
        s_currKey = NO_KEY;
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        KeyLayout(hdr->frameId, reinterpret_cast<const FrameClientChangedRecord*>(param1));
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
            KeyChildNotified(hdr->frameId, *n);
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int UiKeyCaptureProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    case FRAME_MSG_CLASS_QUERY:
        // Names the game's edit box as the base class, which the field relies on for showing its
        // text.
        FrameAnswerClassQuery(param1, UiCtlEditProc);
        return 0;
    case FRAME_MSG_KEY_FOCUS:
        // A nonzero parameter means the field gained the focus, zero that it lost it.
        RegisterCaptureKeys(hdr->frameId, param1 != 0);
        break;
    case FRAME_MSG_DESTROY:
        // A field destroyed while it has the focus still has its keys registered, so they are
        // released here.
        if (FrameGetFocus() == hdr->frameId)
            RegisterCaptureKeys(hdr->frameId, false);
        // Without this a pending decode would call back with the id of a destroyed frame.
        TextCancelDecode(ShowKeyName, (void*)(uintptr_t)hdr->frameId);
        if (s_holdingField == hdr->frameId)
            s_holdingField = 0;
        break;
    case FRAME_MSG_KEY_DOWN:
        // A key that was taken ends here; one that CaptureKey declines continues to FrameDefProc,
        // so a second Escape, Enter or Tab acts as usual.
        if (const FrameKeyRecord* key = reinterpret_cast<const FrameKeyRecord*>(param1))
            if (CaptureKey(hdr->frameId, key->key))
                return 1;
        break;
    case FRAME_MSG_CHAR:
        // The field shows key names, never typed characters.
        return 1;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}
