// The chat window of the game view.
//
// The window is one frame with six children: the state button, the message
// and whisper-name lines, the filter bar, the log and the tab bar.  Its
// object (GmChat) holds the display state and the selected tab, and
// GmChatSetState is the one place that changes either: it shows and hides
// the children, applies the state's form, swaps the class that decides
// whether the panel behind the chat is drawn and takes the mouse, tells the
// log, the state button and the tab bar, sets the input line's hint and
// limit and remembers the state and tab in the preferences.
//
// The tab bar is rebuilt whenever the player's guild membership changes:
// the guild tabs are disabled outside a guild, the tabs that make no sense
// for an observer are disabled while observing, and a selected tab that
// became disabled gives way to the first enabled one.
//
// Keys: the six tab hot keys (with Shift) and the command key are
// registered on the chat frame.  A hot key that acts registers the frame
// for all keys so that the character the same key press makes lands here
// and is dropped instead of being typed into the line just focused; the
// registration goes with that character, with the key's release (a key
// that makes no character must not eat the next one) and with the frame.
//
// The unsent message and the whisper name live in the chat client's
// edit-line store, so a window built again (every heads-up rebuild) shows
// what the player was typing.
#include "qv/ui/game/gmchat.h"

#include <new>
#include <string.h>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/osinput.h"
#include "base/rtl/array.h"
#include "base/rtl/log.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctleditac.h"
#include "engine/controls/ctlpage.h"
#include "engine/controls/ctlsend.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framelayout.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/text/text.h"
#include "qv/chat/ctchatlog.h"
#include "qv/chat/ctedit.h"
#include "qv/comm/commcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmchatinput.h"
#include "qv/ui/game/gmchatint.h"
#include "qv/ui/game/gmchatlog.h"
#include "qv/ui/uictlskin.h"

// ---- tables ----

const GmChatTab GM_CHAT_TABS[CHAT_TABS] = {
    {0, GM_CHAT_TAB_NOT_OBSERVING, 722, GM_CHAT_TEXT_NONE, 0x31, 3, L'!'},
    {2, GM_CHAT_TAB_GUILD, 723, GM_CHAT_TEXT_NONE, 0x32, 9, L'@'},
    {3, 0, 725, 724, 0x33, 11, L'#'},
    {4, GM_CHAT_TAB_NOT_OBSERVING, 726, GM_CHAT_TEXT_NONE, 0x34, 12, L'$'},
    {1, GM_CHAT_TAB_GUILD, 16194, GM_CHAT_TEXT_NONE, 0x35, 0, L'%'},
    {5, 0, 727, GM_CHAT_TEXT_NONE, 3, 14, L'"'},
};

// The row index is the comm type, so rows must keep their order: GmChatFilterChannel returns the
// index itself. The third column is the filter button, 0 to 5, or -1 for a channel that cannot be
// hidden from the bar. Row 11 has tab 3 and button 2; row 14 has a tab and a designator but no
// button.
const GmChatChannel GM_CHAT_CHANNELS[COMM_TYPES] = {
    {1, L'%', 4, 27504, 27504, 0xFFE0E0E0, 0xFFFFC060},
    {-1, 0, -1, 0, 0, 0xFFE0E0E0, 0xFF60A0FF},
    {-1, 0, -1, 0, 0, 0xFFC0D0FF, 0xFFC0D0FF},
    {0, L'!', 0, 718, 718, 0xFFFFFFFF, 0xFFFFFF80},
    {-1, 0, -1, 0, 0, 0xFFB0B0B0, 0xFFCCCCCC},
    {-1, 0, -1, 0, 0, 0xFF50FFDF, 0xFF50FFDF},
    {-1, 0, 5, 716, 716, 0xFFFFFFFF, 0xFFFFFFFF},
    {-1, 0, -1, 0, 0, 0xFFCCCCCC, 0xFFCCCCCC},
    {-1, 0, -1, 0, 0, 0xFF50FFDF, 0xFFCCCCCC},
    {2, L'@', 1, 717, 717, 0xFFE0E0E0, 0xFF00FF60},
    {-1, 0, -1, 0, 0, 0xFF80FF80, 0xFF80FF80},
    {3, L'#', 2, 720, 719, 0xFFE0E0E0, 0xFF80C0FF},
    {4, L'$', 3, 721, 721, 0xFFFFC4C0, 0xFFFFC0C4},
    {-1, 0, -1, 0, 0, 0xFFFF9020, 0xFFFF9020},
    {5, L'"', -1, 0, 0, 0xFFE0E0E0, 0xFF80C0FF},
};

namespace {

enum : unsigned {
    GM_CHAT_EDIT_MESSAGE_STYLES = 0x2020000,
    GM_CHAT_EDIT_NAME_STYLES = 0x492E000,
    GM_CHAT_STATE_BUTTON_STYLES = 0x10000,
    GM_CHAT_FILTER_BUTTON_STYLES = CTL_BTN_STYLE_CHECK,
    GM_CHAT_FILTER_LAYOUT_FLAGS = 0x94,
    GM_CHAT_FILTER_LAYOUT_INPUT = 0x9,
    GM_CHAT_NAME_BUFFER = 64,
    GM_CHAT_LINE_BUFFER = 256,
};

// Null until GmChatCreate has stored the object and again after FRAME_MSG_DESTROY, so message
// handlers test the result before they use it.
GmChat* GmChatOf(const FrameMsgHdr* hdr) {
    return hdr->param ? static_cast<GmChat*>(*hdr->param) : nullptr;
}

bool GmChatObserving() {
    return MissionCliIsObserver() != 0;
}

// A missing line counts as empty: with edit 0 nothing is sent and the result is 0. Callers can
// therefore pass the result of GmChatChild without a check.
unsigned GmChatEditLength(unsigned edit) {
    uint32_t length = 0;
    if (edit)
        FrameSendMessage(edit, CTL_EDIT_MSG_GET_LENGTH, 0, (uintptr_t)&length);
    return length;
}

// Puts the caret after the last character.
void GmChatCaretToEnd(unsigned edit) {
    // Both ends of the selection get the text length, which selects nothing and leaves just a
    // caret. For "/" the pair is {1, 1}, so typing goes on after the slash.
    const unsigned length = GmChatEditLength(edit);
    const CtlPairArg caret = {length, length};
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_SELECTION, (uintptr_t)&caret, 0);
}

// Focus comes first and the caret second, so the caret position set here is the one that stays. An
// edit of 0 leaves the focus where it is.
void GmChatFocusEnd(unsigned edit) {
    if (!edit)
        return;
    FrameSetFocus(edit);
    GmChatCaretToEnd(edit);
}

// The whisper name's length counts against the message: the line sent is
// the designator, the name, a comma and the message.
void GmChatSetLimitFor(GmChat* chat, int tab) {
    // The tab is a parameter because GmChatSetState calls this before it stores the new tab in
    // m_tab; reading m_tab here would give the limit of the tab being left.
    const unsigned message = GmChatChild(chat, GM_CHAT_CHILD_EDIT_MESSAGE);
    if (!message)
        return;
    unsigned limit = GM_CHAT_MESSAGE_LIMIT;
    if (tab == (int)CHAT_TAB_WHISPER) {
        const unsigned name = GmChatEditLength(GmChatChild(chat, GM_CHAT_CHILD_EDIT_NAME));
        // The 1 taken off is for the comma. A name of 10 characters leaves GM_CHAT_MESSAGE_LIMIT -
        // 11. The comparison comes before the subtraction because the values are unsigned and
        // would wrap for a long name; such a name leaves a limit of 1.
        limit = name < GM_CHAT_MESSAGE_LIMIT - 1 ? GM_CHAT_MESSAGE_LIMIT - 1 - name : 1;
    }
    FrameSendMessage(message, CTL_EDIT_MSG_SET_MAX_CHARS, limit, 0);
}

// States 0 and 2: the panel behind the chat is not drawn and the chat frame
// itself takes no mouse input (its children still do).
int GmChatPassiveProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
    // Returning without FrameDefProc keeps the message from the panel class pushed below this one,
    // which is what leaves the panel undrawn.
    case FRAME_MSG_CONTENT:
        return 0;
    case FRAME_MSG_HIT_CLIENT:
    case FRAME_MSG_HIT_NONCLIENT:
        // The hit element is cleared in the caller's record, so the frame reports no hit of its
        // own. Both the record and its element pointer may be null.
        if (const FrameHitRecord* hit = reinterpret_cast<const FrameHitRecord*>(param1))
            if (hit->element)
                *hit->element = 0;
        return 0;
    default:
        return FrameDefProc(hdr, param1, param2);
    }
}

// State 1: the panel shows and takes the mouse.
int GmChatActiveProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Nothing is intercepted, so everything reaches the panel class below. The procedure exists so
    // that the swap slot in the class stack always has something to hold.
    return FrameDefProc(hdr, param1, param2);
}

// ---- filter bar ----

// The channel a filter button hides or shows.
unsigned GmChatFilterChannel(unsigned button) {
    // Searches the channel table for the row that names the button: button 0 gives type 3 and
    // button 4 gives type 0. COMM_TYPES means that no row claims the button, and callers must test
    // for it before indexing the table.
    for (unsigned type = 0; type < COMM_TYPES; ++type)
        if (GM_CHAT_CHANNELS[type].filterButton == (int)button)
            return type;
    return COMM_TYPES;
}

void GmChatFiltersCreate(unsigned bar) {
    // The counter is signed because the loop runs down past 0; an unsigned one would never end.
    for (int button = GM_CHAT_FILTER_BUTTONS - 1; button >= 0; --button) {
        const unsigned type = GmChatFilterChannel((unsigned)button);
        if (type >= COMM_TYPES)
            continue;
        const unsigned frame = FrameCreate(bar, GM_CHAT_FILTER_BUTTON_STYLES, (unsigned)button, UiCtlBtnProc,
                                           nullptr, nullptr);
        if (!frame)
            continue;
        const GmChatChannel& channel = GM_CHAT_CHANNELS[type];
        // The label is chosen once, when the bar is created. Only type 11 differs between the two:
        // 719 while observing and 720 otherwise, or the reverse, depending on the field order of
        // the channel row; the other buttons read the same in both cases.
        const unsigned label = GmChatObserving() ? channel.filterLabelObserving : channel.filterLabel;
        FrameSendMessage(frame, CTL_BTN_MSG_SET_CODED_TEXT, (uintptr_t)TextEncodeId(label), 0);
        // Checked means shown, the opposite of the stored hide flag. GmChatFiltersNotify inverts
        // in the same way, and the two must stay in step or a rebuilt bar would show the reverse
        // of what was chosen.
        FrameSendMessage(frame, CTL_BTN_MSG_SET_CHECKED, ChatIsCommTypeFiltered(type) ? 0 : 1, 0);
    }
}

// Six equal cells across the bar.
void GmChatFiltersLayout(unsigned bar, float width, float height) {
    // The width is divided by GM_CHAT_FILTER_BUTTONS whether or not every button exists, so a
    // missing button does not widen the others. A bar 300 wide gives cells 50 wide.
    FrameRectF margins = {0, 0, width, height};
    for (unsigned button = 0; button < GM_CHAT_FILTER_BUTTONS; ++button) {
        const unsigned frame = FrameGetChild(bar, button);
        if (!frame)
            continue;
        FrameMarginsParams params = {};
        params.inputMask = GM_CHAT_FILTER_LAYOUT_INPUT;
        params.width = width / GM_CHAT_FILTER_BUTTONS;
        params.height = height;
        FrameSetMargins(frame, GM_CHAT_FILTER_LAYOUT_FLAGS, &margins, &params);
    }
}

// A checked button shows its channel: the hide flag is cleared.
void GmChatFiltersNotify(const FrameNotifyRecord* notify) {
    // Other button notifications are ignored; just a change of the check mark alters a preference.
    if (notify->notifyId != CTL_BTN_NOTIFY_CHECKED && notify->notifyId != CTL_BTN_NOTIFY_UNCHECKED)
        return;
    const unsigned type = GmChatFilterChannel(notify->childId);
    // PREF_FLAGS, the count of flags, doubles as "no flag" here. It covers both a button without a
    // channel and a channel without a preference, so one test below stops both before PrefSetFlag.
    const unsigned flag = type < COMM_TYPES ? ChatGetCommTypeFilterFlag(type) : (unsigned)PREF_FLAGS;
    if (flag == PREF_FLAGS) {
        AssertFail("PREF_FLAGS != prefFilterFlag", __FILE__, __LINE__);
        return;
    }
    // Unchecking button 2 finds type 11 and sets that channel's hide flag to 1; checking it again
    // sets the flag back to 0.
    PrefSetFlag(flag, notify->notifyId == CTL_BTN_NOTIFY_UNCHECKED ? 1 : 0);
}

// ---- keys ----

// The all-keys registration that takes the character of a hot key.
void GmChatSwallowNextChar(unsigned frame) {
    // Call this only after a key has been acted on. GmChatProc drops the next character that
    // reaches the frame and ends the registration with it, so a call without a key press behind it
    // could cost the player a typed character.
    FrameRegisterKeyAll(frame, GM_CHAT_KEY_FLAG_ALL);
}

// The tab keys and the command key are registered with different flags, because the tab keys need
// Shift and the command key does not share their registration. GmChatOnKey must know each key
// registered here.
void GmChatRegisterKeys(unsigned frame) {
    for (const GmChatTab& row : GM_CHAT_TABS) {
        unsigned key = row.hotKey;
        if (key >= KEYS) {
            AssertFail("KEYS != tabHotKey", __FILE__, __LINE__);
            key = KEYS;
        }
        FrameRegisterKey(frame, key, GM_CHAT_KEY_FLAG_TAB);
    }
    FrameRegisterKey(frame, CHAT_KEY_COMMAND, GM_CHAT_KEY_FLAG_COMMAND);
}

// Frame message 30 on the chat frame: true when the key was the window's.
bool GmChatOnKey(GmChat* chat, const FrameKeyRecord* key) {
    if (!key)
        return false;
    const int tab = GmChatTabOfHotKey(key->key);
    if (tab >= 0) {
        // The key of a disabled tab is still reported as handled, so it goes no further. The focus
        // has not moved, so no character has to be swallowed.
        if (!GmChatIsTabAvailable(chat, tab))
            return true;
        GmChatSelectTab(chat, tab);
        GmChatSwallowNextChar(chat->m_frameId);
        return true;
    }
    if (key->key != CHAT_KEY_COMMAND)
        return false;
    // Until GmChatCreate has set the first state, m_state is CHAT_STATES, which GmChatSetState
    // would reject with an assertion. The key is consumed without any effect.
    if (chat->m_state >= (int)CHAT_STATES)
        return true;
    // A collapsed window opens for typing; a window that is already open keeps its state, and in
    // both cases the tab stays the same.
    GmChatSetState(chat, chat->m_state == (int)CHAT_STATE_COLLAPSED ? (int)CHAT_STATE_TYPING : chat->m_state,
                   chat->m_tab);
    const unsigned message = GmChatChild(chat, GM_CHAT_CHILD_EDIT_MESSAGE);
    if (message) {
        // The slash replaces the whole message line. It is put in by hand, and the character from
        // the key press is swallowed below, since otherwise the line could end up with a second
        // one.
        CtlEditSetText(message, L"/");
        GmChatFocusEnd(message);
    }
    GmChatSwallowNextChar(chat->m_frameId);
    return true;
}

// ---- tabs ----

void GmChatBuildTabs(GmChat* chat) {
    const unsigned frame = chat->m_frameId;
    // CHAT_TABS stands for "no page". It stays in place when there is no old bar, and
    // GmChatIsTabAvailable then refuses it, so nothing is selected from it further down.
    int kept = (int)CHAT_TABS;
    bool shown = true;
    if (const unsigned old = GmChatChild(chat, GM_CHAT_CHILD_TABS)) {
        // The selected page and the visibility must be read before the old bar is destroyed. The
        // new bar takes the same child number, so the old one has to go first.
        FrameSendMessage(old, CTL_PAGE_MSG_CURRENT, 0, (uintptr_t)&kept);
        shown = FrameIsShown(old);
        FrameDestroy(old);
    }
    const unsigned tabs = FrameCreate(frame, 0, GM_CHAT_CHILD_TABS, GmChatPageProc, nullptr, L"Tabs");
    if (!tabs) {
        LogMsg(LOG_SEVERITY_WARNING, "Chat: the tab bar was not created");
        return;
    }
    FrameSetLayer(tabs, -1);
    // The base form is applied again because the tab bar is a new frame that has not been through
    // it yet.
    FrameApplyForm(frame, L"GmChat");
    const bool observing = GmChatObserving();
    for (const GmChatTab& row : GM_CHAT_TABS) {
        // GM_CHAT_TEXT_NONE in the observing title means that the normal title serves both cases.
        // Only the row of tab 3 has a second title, 724 instead of 725.
        const unsigned title = observing && row.titleObserving != GM_CHAT_TEXT_NONE ? row.titleObserving : row.title;
        const CtlPageItem item = {TextEncodeId(title), 0, row.pageCode, nullptr, nullptr};
        unsigned page = 0;
        FrameSendMessage(tabs, CTL_PAGE_MSG_ADD, (uintptr_t)&item, (uintptr_t)&page);
        // The two conditions are independent. An observer outside a guild loses tabs 0, 4, 2 and
        // 1; tabs 3 and 5 carry no flags and stay enabled for everyone.
        const bool disabled = ((row.flags & GM_CHAT_TAB_NOT_OBSERVING) && observing) ||
                              ((row.flags & GM_CHAT_TAB_GUILD) && !chat->m_inGuild);
        if (disabled)
            FrameSendMessage(tabs, CTL_PAGE_MSG_DISABLE, (uintptr_t)row.pageCode, 0);
    }
    if (GmChatIsTabAvailable(chat, kept))
        FrameSendMessage(tabs, CTL_PAGE_MSG_SELECT, (uintptr_t)kept, 0);
    FrameShow(tabs, shown ? 1 : 0);
    // During GmChatCreate the state is still CHAT_STATES and this part is skipped; the first
    // GmChatSetState call does the work instead.
    if (chat->m_state < (int)CHAT_STATES) {
        // The new bar draws for the state the window is in.
        FrameSendMessage(tabs, GM_CHAT_PAGE_MSG_STATE, (uintptr_t)chat->m_state, 0);
        // If the current tab was just disabled, a full GmChatSetState switches the input lines,
        // limit and preference too. If it is still good, that call would return at once because
        // nothing changed, so the new bar is told its page directly. Leaving a guild on tab 2
        // moves a player who is not observing to tab 0.
        const int tab = GmChatChooseTab(chat, chat->m_tab);
        if (tab != chat->m_tab)
            GmChatSetState(chat, chat->m_state, tab);
        else
            FrameSendMessage(tabs, CTL_PAGE_MSG_SELECT, (uintptr_t)tab, 0);
    }
}

// ---- notifications ----

void GmChatOnTabsSelected(GmChat* chat, uintptr_t value) {
    const int page = (int)(intptr_t)value;
    if (page < 0 || page >= (int)CHAT_TABS) {
        AssertFail("pageCode < CHAT_TABS", __FILE__, __LINE__);
        return;
    }
    // A selection made while the window is being built must not set a state, since there is none
    // yet to keep.
    if (chat->m_state >= (int)CHAT_STATES)
        return;
    // Unlike GmChatSelectTab, this keeps the text in the message line. For a whisper without a
    // name the focus goes to the name line first, otherwise to the message.
    GmChatSetState(chat, chat->m_state, page);
    const unsigned name = GmChatChild(chat, GM_CHAT_CHILD_EDIT_NAME);
    if (page == (int)CHAT_TAB_WHISPER && !GmChatEditLength(name))
        FrameSetFocus(name);
    else
        FrameSetFocus(GmChatChild(chat, GM_CHAT_CHILD_EDIT_MESSAGE));
}

// The button opens the window to the filter state and closes it from either open state: 0 to 1, 1
// to 0 and 2 to 0. It never leads to the typing state, which comes from the keys, messages and
// whispers.
void GmChatOnStateButton(GmChat* chat) {
    switch (chat->m_state) {
    case CHAT_STATE_COLLAPSED:
        GmChatSetState(chat, CHAT_STATE_FILTERS, chat->m_tab);
        break;
    case CHAT_STATE_FILTERS:
    case CHAT_STATE_TYPING:
        GmChatSetState(chat, CHAT_STATE_COLLAPSED, chat->m_tab);
        break;
    default:
        AssertFail("No valid case for switch variable 'm_state'", __FILE__, __LINE__);
        break;
    }
}

// True ends the notification in GmChatProc, false passes it on to FrameDefProc. The log sends a
// name in param1, which starts a whisper to it; the two edit lines are handled by
// GmChatInputOnNotify.
bool GmChatOnNotify(GmChat* chat, const FrameNotifyRecord* notify) {
    if (!notify)
        return false;
    switch (notify->childId) {
    case GM_CHAT_CHILD_STATE_BUTTON:
        if (notify->notifyId != CTL_BTN_NOTIFY_CLICKED)
            return false;
        GmChatOnStateButton(chat);
        return true;
    case GM_CHAT_CHILD_LOG:
        if (notify->notifyId != FRAME_NOTIFY_EX)
            return false;
        GmChatStartWhisper(chat, reinterpret_cast<const wchar_t*>(notify->param1));
        return true;
    case GM_CHAT_CHILD_TABS:
        if (notify->notifyId != CTL_PAGE_NOTIFY_SELECTED)
            return false;
        GmChatOnTabsSelected(chat, notify->param1);
        return true;
    case GM_CHAT_CHILD_EDIT_MESSAGE:
    case GM_CHAT_CHILD_EDIT_NAME:
        return GmChatInputOnNotify(chat, notify);
    default:
        return false;
    }
}

// ---- life cycle ----

// Puts a stored fragment back into its line; true when there was text.
bool GmChatRestoreFragment(unsigned edit, bool message) {
    // The stored text and its focus flag are fetched together. An empty fragment returns false
    // before the flag is used, so a line without text does not get its focus back.
    TArray<wchar_t> text;
    unsigned hadFocus = 0;
    if (message)
        ChatEditGetMessage(&text, &hadFocus);
    else
        ChatEditGetWhisperName(&text, &hadFocus);
    if (!edit || !text.Count() || !text[0])
        return false;
    // The last element is overwritten to make sure the text ends. The array is expected to count
    // its terminator; without one the last character would be lost.
    text[text.Count() - 1] = 0;
    CtlEditSetText(edit, text.Ptr());
    if (hadFocus)
        GmChatFocusEnd(edit);
    return true;
}

// The set is one flat array of characters, and its count is passed along with it. A null set
// leaves the old candidates in place, while an empty one replaces them with an empty string and a
// count of 0.
void GmChatSetCandidates(unsigned name, const TArray<wchar_t>* set) {
    if (!name || !set)
        return;
    const CtlEditAcCandidates candidates = {set->Count() ? const_cast<TArray<wchar_t>*>(set)->Ptr() : L"", 0,
                                            set->Count()};
    FrameSendMessage(name, CTL_EDITAC_MSG_SET_CANDIDATES, (uintptr_t)&candidates, 0);
}

void GmChatCreate(const FrameMsgHdr* hdr) {
    if (*hdr->param) {
        AssertFail("!obj", __FILE__, __LINE__);
        return;
    }
    const unsigned frame = hdr->frameId;
    // CHAT_STATES and CHAT_TABS mark a window without a state or tab. They differ from every real
    // value, so the first GmChatSetState call cannot return early as unchanged, and it sees that
    // there is no former tab to compare for the preference.
    GmChat* chat = new (std::nothrow) GmChat{frame, false, (int)CHAT_STATES, (int)CHAT_TABS, 0, 0, true};
    if (!chat)
        return;
    *hdr->param = chat;

    // 1. The children and the base form.
    FrameCreate(frame, GM_CHAT_STATE_BUTTON_STYLES, GM_CHAT_CHILD_STATE_BUTTON, GmChatStateButtonProc, nullptr,
                L"BtnStateSwitch");
    const unsigned message =
        FrameCreate(frame, GM_CHAT_EDIT_MESSAGE_STYLES, GM_CHAT_CHILD_EDIT_MESSAGE, UiCtlEditProc, nullptr,
                    L"EditMessage");
    const unsigned name = FrameCreate(frame, GM_CHAT_EDIT_NAME_STYLES, GM_CHAT_CHILD_EDIT_NAME,
                                      UiCtlAutoCompleteEditProc, nullptr, L"EditName");
    FrameCreate(frame, 0, GM_CHAT_CHILD_FILTERS, GmChatFiltersProc, nullptr, L"Filters");
    // The log starts hidden and is shown by the first GmChatSetState call, which then leaves it
    // visible in each state.
    if (const unsigned log = FrameCreate(frame, 0, GM_CHAT_CHILD_LOG, GmChatLogProc, nullptr, L"Log")) {
        FrameSetLayer(log, -1);
        FrameShow(log, 0);
    }
    FrameApplyForm(frame, L"GmChat");

    // 2. The input line on both lines.
    if (message)
        FramePushClass(message, GmChatInputProc, 0);
    // The name line has a fixed limit, set once here. The message limit depends on the tab and the
    // name and is set by GmChatSetLimitFor.
    if (name) {
        FramePushClass(name, GmChatInputProc, 0);
        FrameSendMessage(name, CTL_EDIT_MSG_SET_MAX_CHARS, GM_CHAT_NAME_LIMIT, 0);
        FrameSendMessage(name, CTL_EDIT_MSG_SET_PLACEHOLDER, (uintptr_t)TextEncodeId(GM_CHAT_TEXT_HINT_NAME), 0);
    }

    // 3. What the player was typing when the last window went.  Before the
    // chat starts (or after it stopped) the store holds nothing to read.
    if (ChatEditHasFragments()) {
        // This must come before the tab is chosen in step 5, which looks at the length of the
        // name. A stored name wins; without one the line falls back to the last name whispered to,
        // if there is one.
        GmChatRestoreFragment(message, true);
        if (!GmChatRestoreFragment(name, false) && name)
            if (const wchar_t* last = ChatEditGetLastWhisperName())
                CtlEditSetText(name, last);
    } else {
        LogMsg(LOG_SEVERITY_WARNING, "Chat: the edit-line store is not started; the lines start empty");
    }

    // 4. The tab bar, the panel and the class that follows the state.
    GmChatBuildTabs(chat);
    // The panel goes in first and the state's class on top of it, so that the passive class can
    // hold messages back from the panel. The index is kept for FrameReplaceClass, so it must be
    // set before the first GmChatSetState call.
    FramePushClass(frame, UiCtlPanelProc, UI_CTL_PANEL_LOOK_4);
    chat->m_swapIndex = FramePushClass(frame, GmChatActiveProc, 0);

    // 5. The remembered state and tab.
    unsigned state = PrefGetValue(GM_CHAT_PREF_VALUE_STATE);
    // A stored value out of range falls back to the collapsed state, since GmChatSetState would
    // assert and leave the window without any state.
    if (state >= CHAT_STATES)
        state = CHAT_STATE_COLLAPSED;
    unsigned tab = PrefGetValue(GM_CHAT_PREF_VALUE_TAB);
    // The whisper tab is not restored without a name to whisper to; tab 0 is tried instead.
    if (tab == CHAT_TAB_WHISPER && !GmChatEditLength(name))
        tab = 0;
    // GmChatChooseTab asks the tab bar which pages are enabled, so it works only after
    // GmChatBuildTabs. A remembered guild tab gives way here when the player has no guild.
    const int chosen = GmChatChooseTab(chat, tab < CHAT_TABS ? (int)tab : 0);
    // With the hint flag set, an outpost opens the line for typing even if it was left collapsed,
    // because the hint is the placeholder of the message line and that line is hidden while
    // collapsed.
    if (state == CHAT_STATE_COLLAPSED && MissionCliGetMap() == MISSION_MAP_OUTPOST &&
        PrefGetFlag(GM_CHAT_PREF_FLAG_OUTPOST_HINT))
        state = CHAT_STATE_TYPING;
    GmChatSetState(chat, (int)state, chosen);

    // 6. Completion names, keys and the messages followed.
    TArray<wchar_t> names;
    // The list is filled once here; later CHAT_EDIT_MSG_SUGGESTIONS messages replace it through
    // the same function.
    ChatEditGetEncodedTexts(&names);
    GmChatSetCandidates(name, &names);
    GmChatRegisterKeys(frame);
    // The four messages registered here are answered in GmChatOnClassMessage; a new one needs both
    // a registration and a case there.
    FrameRegisterMessage(frame, CHAT_EDIT_MSG_SUGGESTIONS);
    FrameRegisterMessage(frame, GM_CHAT_UI_GUILD_JOINED);
    FrameRegisterMessage(frame, GM_CHAT_UI_GUILD_LEFT);
    FrameRegisterMessage(frame, GM_CHAT_UI_INSERT_TEXT);
}

// Messages 70-75 and the global messages; true when handled.
bool GmChatOnClassMessage(GmChat* chat, unsigned msgId, uintptr_t param1, uintptr_t param2) {
    switch (msgId) {
    case GM_CHAT_MSG_COLLAPSE:
        GmChatSetState(chat, CHAT_STATE_COLLAPSED, chat->m_tab);
        return true;
    case GM_CHAT_MSG_FOCUS_INPUT: {
        const unsigned name = GmChatChild(chat, GM_CHAT_CHILD_EDIT_NAME);
        const unsigned message = GmChatChild(chat, GM_CHAT_CHILD_EDIT_MESSAGE);
        // The name is preferred only while it is empty and can take the focus; otherwise the
        // message line gets it. If neither can, the focus stays and the message still counts as
        // handled.
        if (name && FrameCanTakeFocus(name) && !GmChatEditLength(name))
            FrameSetFocus(name);
        else if (message && FrameCanTakeFocus(message))
            FrameSetFocus(message);
        return true;
    }
    case GM_CHAT_MSG_IS_COLLAPSED:
        // The answer is written through param2, which may be null; the return value only says that
        // the message was handled.
        if (int* out = reinterpret_cast<int*>(param2))
            *out = chat->m_state == (int)CHAT_STATE_COLLAPSED ? 1 : 0;
        return true;
    case GM_CHAT_MSG_OPEN:
    case GM_CHAT_MSG_OPEN_TYPING:
        // Both messages act on a collapsed window only. An open one keeps its state, so asking for
        // the typing state does not close the filter bar.
        if (chat->m_state == (int)CHAT_STATE_COLLAPSED)
            GmChatSetState(chat, msgId == GM_CHAT_MSG_OPEN ? CHAT_STATE_FILTERS : CHAT_STATE_TYPING, chat->m_tab);
        return true;
    case GM_CHAT_MSG_WHISPER:
        GmChatStartWhisper(chat, reinterpret_cast<const wchar_t*>(param1));
        return true;
    case CHAT_EDIT_MSG_SUGGESTIONS:
        GmChatSetCandidates(GmChatChild(chat, GM_CHAT_CHILD_EDIT_NAME),
                            reinterpret_cast<const TArray<wchar_t>*>(param1));
        return true;
    case GM_CHAT_UI_GUILD_JOINED:
    case GM_CHAT_UI_GUILD_LEFT:
        // The flag has to change before the rebuild, because GmChatBuildTabs reads it to decide
        // which guild tabs to disable.
        chat->m_inGuild = msgId == GM_CHAT_UI_GUILD_JOINED;
        GmChatBuildTabs(chat);
        return true;
    case GM_CHAT_UI_INSERT_TEXT:
        GmChatInsertText(chat, reinterpret_cast<const wchar_t*>(param1));
        return true;
    default:
        return false;
    }
}

}  // namespace

// ---- the filter bar's procedure ----

int GmChatFiltersProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        // The buttons are created before the message goes on to FrameDefProc. Layout is left to
        // FRAME_MSG_CLIENT_CHANGED, which brings the size.
        GmChatFiltersCreate(hdr->frameId);
        break;
    case FRAME_MSG_CLIENT_CHANGED:
        if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
            GmChatFiltersLayout(hdr->frameId, r->clientWidth, r->clientHeight);
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1)) {
            GmChatFiltersNotify(n);
            return 0;
        }
        break;
    default:
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- operations ----

unsigned GmChatChild(const GmChat* chat, unsigned child) {
    // Children are looked up on each call instead of being kept in the object, so a rebuilt tab
    // bar is found without any update. A null chat or a missing child gives 0.
    return chat ? FrameGetChild(chat->m_frameId, child) : 0;
}

// The table is not in page-code order: code 1 sits at index 4. Rows must therefore be searched by
// code, never indexed with it; an unknown code gives null.
const GmChatTab* GmChatTabRow(int tab) {
    for (const GmChatTab& row : GM_CHAT_TABS)
        if (row.pageCode == tab)
            return &row;
    return nullptr;
}

// Returns the page code, not the row index: key 0x35 gives tab 1. The result is -1 for a key that
// belongs to no tab, which GmChatOnKey uses to go on to the command key.
int GmChatTabOfHotKey(unsigned key) {
    for (const GmChatTab& row : GM_CHAT_TABS)
        if (row.hotKey == key)
            return row.pageCode;
    return -1;
}

bool GmChatIsTabAvailable(const GmChat* chat, int tab) {
    if (tab < 0 || tab >= (int)CHAT_TABS)
        return false;
    const unsigned tabs = GmChatChild(chat, GM_CHAT_CHILD_TABS);
    // Both answers start at 0, so a missing bar or a message that goes unanswered counts as not
    // available. The page must exist before its enabled state is asked for.
    unsigned page = 0, enabled = 0;
    if (tabs)
        FrameSendMessage(tabs, CTL_PAGE_MSG_FRAME, (uintptr_t)tab, (uintptr_t)&page);
    if (!page)
        return false;
    FrameSendMessage(tabs, CTL_PAGE_MSG_ENABLED, (uintptr_t)tab, (uintptr_t)&enabled);
    return enabled != 0;
}

int GmChatChooseTab(const GmChat* chat, int tab) {
    if (GmChatIsTabAvailable(chat, tab))
        return tab;
    // The search goes by page code, not by the order of the table. For an observer outside a
    // guild, codes 0, 1 and 2 are disabled and the result is 3. The assertion is reached when
    // there is no tab bar, and tab 0 is returned then.
    for (int first = 0; first < (int)CHAT_TABS; ++first)
        if (GmChatIsTabAvailable(chat, first))
            return first;
    AssertFail("chosenTab != CHAT_TABS", __FILE__, __LINE__);
    return 0;
}

void GmChatUpdateMessageLimit(GmChat* chat) {
    // Uses the tab already stored, so it suits a change in the name's length; GmChatSetState
    // passes its new tab to GmChatSetLimitFor itself.
    if (chat)
        GmChatSetLimitFor(chat, chat->m_tab);
}

void GmChatSetState(GmChat* chat, int state, int tab) {
    // A call that changes nothing returns here, so callers need not compare first. It also means
    // that a rebuilt child is not brought up to date by repeating the current state and tab.
    if (!chat || (state == chat->m_state && tab == chat->m_tab))
        return;
    // The switch and the tab check below only fill local variables. A bad state or tab returns
    // before any frame is touched, so the window and the stored state still agree.
    bool filters = false, tabs = false;
    FRAMEPROC proc = nullptr;
    switch (state) {
    case CHAT_STATE_COLLAPSED:
        proc = GmChatPassiveProc;
        break;
    case CHAT_STATE_FILTERS:
        filters = tabs = true;
        proc = GmChatActiveProc;
        break;
    case CHAT_STATE_TYPING:
        tabs = true;
        proc = GmChatPassiveProc;
        break;
    default:
        AssertFail("No valid case for switch variable 'state'", __FILE__, __LINE__);
        return;
    }
    // The input lines follow the tab.
    bool message = false, name = false;
    const wchar_t* form = L"";
    unsigned hint = GM_CHAT_TEXT_NONE;
    // While collapsed both lines stay hidden and the form name is empty. The tab is not checked in
    // that case but is stored all the same, so reopening returns to it.
    if (state != (int)CHAT_STATE_COLLAPSED) {
        if (tab >= 0 && tab < (int)CHAT_TAB_WHISPER) {
            message = true;
            form = L"GmChat-MessageOnly";
            if (MissionCliGetMap() == MISSION_MAP_OUTPOST && PrefGetFlag(GM_CHAT_PREF_FLAG_OUTPOST_HINT))
                hint = GM_CHAT_TEXT_HINT_OUTPOST;
        } else if (tab == (int)CHAT_TAB_WHISPER) {
            message = name = true;
            form = L"GmChat-NameAndMessage";
            hint = GM_CHAT_TEXT_HINT_WHISPER;
        } else {
            AssertFail("No valid case for switch variable 'tab'", __FILE__, __LINE__);
            return;
        }
    }
    const unsigned frame = chat->m_frameId;
    const unsigned messageFrame = GmChatChild(chat, GM_CHAT_CHILD_EDIT_MESSAGE);
    const unsigned tabsFrame = GmChatChild(chat, GM_CHAT_CHILD_TABS);
    const unsigned log = GmChatChild(chat, GM_CHAT_CHILD_LOG);
    if (const unsigned f = GmChatChild(chat, GM_CHAT_CHILD_FILTERS))
        FrameShow(f, filters ? 1 : 0);
    if (tabsFrame)
        FrameShow(tabsFrame, tabs ? 1 : 0);
    if (messageFrame)
        FrameShow(messageFrame, message ? 1 : 0);
    if (const unsigned n = GmChatChild(chat, GM_CHAT_CHILD_EDIT_NAME))
        FrameShow(n, name ? 1 : 0);
    if (log) {
        FrameShow(log, 1);
        // The log is active in the filter state alone, the same state in which the panel takes the
        // mouse.
        FrameSendMessage(log, GM_CHAT_LOG_MSG_ACTIVE, state == (int)CHAT_STATE_FILTERS ? 1 : 0, 0);
    }
    FrameApplyForm(frame, form);
    // Replaces the class in the slot pushed by GmChatCreate instead of pushing another, so the
    // stack does not grow with each change of state.
    FrameReplaceClass(frame, chat->m_swapIndex, proc, 0);
    FrameInvalidate(frame);
    FrameInvalidateRect(frame);
    if (const unsigned button = GmChatChild(chat, GM_CHAT_CHILD_STATE_BUTTON))
        FrameSendMessage(button, GM_CHAT_STATE_BTN_MSG_STATE, (uintptr_t)state, 0);
    if (tabsFrame)
        FrameSendMessage(tabsFrame, GM_CHAT_PAGE_MSG_STATE, (uintptr_t)state, 0);
    if (messageFrame) {
        // The placeholder is sent every time, with null for no hint, because the hint of the
        // previous tab would otherwise stay in the line.
        FrameSendMessage(messageFrame, CTL_EDIT_MSG_SET_PLACEHOLDER,
                         (uintptr_t)(hint == GM_CHAT_TEXT_NONE ? nullptr : TextEncodeId(hint)), 0);
        FrameSendMessage(messageFrame, GM_CHAT_INPUT_MSG_REDRAW, 0, 0);
    }
    GmChatSetLimitFor(chat, tab);
    GmChatUpdateTextCheck(chat, tab);
    // From here to the end m_state and m_tab still hold the old values, which these comparisons
    // need; they must be stored last. Going from state 1, tab 0 to state 1, tab 3 selects the page
    // and writes the tab preference but not the state.
    if (tab != chat->m_tab && tabsFrame)
        FrameSendMessage(tabsFrame, CTL_PAGE_MSG_SELECT, (uintptr_t)tab, 0);
    if (state != (int)CHAT_STATES && state != chat->m_state)
        PrefSetValue(GM_CHAT_PREF_VALUE_STATE, (unsigned)state);
    // The first tab of a new window is not written back. It may be a substitute for a disabled
    // one, and the player's remembered choice survives that.
    if (tab != chat->m_tab && chat->m_tab != (int)CHAT_TABS)
        PrefSetValue(GM_CHAT_PREF_VALUE_TAB, (unsigned)tab);
    chat->m_state = state;
    chat->m_tab = tab;
}

void GmChatSelectTab(GmChat* chat, int tab) {
    if (!GmChatIsTabAvailable(chat, tab))
        return;
    // The whisper tab needs a name as well, so GmChatStartWhisper takes over; null tells it to
    // keep or find the name itself.
    if (tab == (int)CHAT_TAB_WHISPER) {
        GmChatStartWhisper(chat, nullptr);
        return;
    }
    GmChatSetState(chat, chat->m_state == (int)CHAT_STATE_COLLAPSED ? (int)CHAT_STATE_TYPING : chat->m_state, tab);
    if (const unsigned message = GmChatChild(chat, GM_CHAT_CHILD_EDIT_MESSAGE)) {
        // Choosing a tab this way starts a fresh message, and whatever was in the line is dropped.
        CtlEditSetText(message, L"");
        FrameSetFocus(message);
    }
}

bool GmChatStartWhisper(GmChat* chat, const wchar_t* name) {
    // The check comes before any change, so a refused whisper leaves the state, the text and the
    // focus as they were.
    if (!GmChatIsTabAvailable(chat, CHAT_TAB_WHISPER))
        return false;
    GmChatSetState(chat, chat->m_state == (int)CHAT_STATE_COLLAPSED ? (int)CHAT_STATE_TYPING : chat->m_state,
                   CHAT_TAB_WHISPER);
    const unsigned message = GmChatChild(chat, GM_CHAT_CHILD_EDIT_MESSAGE);
    const unsigned nameFrame = GmChatChild(chat, GM_CHAT_CHILD_EDIT_NAME);
    if (message)
        CtlEditSetText(message, L"");
    bool focusName = false;
    // A given name replaces the one in the line, cut at the bracket and to the size of the buffer.
    // Without one, a name already present stays, then the last whispered name is used. Only when
    // there is none of these does the focus go to the name line instead of the message.
    if (name && *name) {
        wchar_t copy[GM_CHAT_NAME_BUFFER];
        ChatCopyUntilBracket(copy, name, GM_CHAT_NAME_BUFFER);
        if (nameFrame)
            CtlEditSetText(nameFrame, copy);
    } else if (!GmChatEditLength(nameFrame)) {
        if (const wchar_t* last = ChatEditGetLastWhisperName()) {
            if (nameFrame)
                CtlEditSetText(nameFrame, last);
        } else {
            focusName = true;
        }
    }
    // The name counts against the message.
    GmChatSetLimitFor(chat, CHAT_TAB_WHISPER);
    FrameSetFocus(focusName ? nameFrame : message);
    return true;
}

// ---- the chat frame ----

int GmChatProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    // Without a frame there is no object to work on, so the message goes straight to the default
    // procedure.
    if (!hdr->frameId)
        return FrameDefProc(hdr, param1, param2);
    switch (hdr->msgId) {
    case FRAME_MSG_CREATE:
        GmChatCreate(hdr);
        break;
    case FRAME_MSG_CHAR:
        // The character of a hot key that was just acted on.
        FrameUnregisterKeyAll(hdr->frameId);
        return 0;
    case FRAME_MSG_DESTROY:
        // The registration ends while the frame still exists. The object pointer is cleared after
        // the delete, so that GmChatOf gives null for messages that arrive later.
        FrameUnregisterKeyAll(hdr->frameId);
        delete GmChatOf(hdr);
        *hdr->param = nullptr;
        break;
    case FRAME_MSG_KEY_DOWN:
        if (GmChat* chat = GmChatOf(hdr))
            if (GmChatOnKey(chat, reinterpret_cast<const FrameKeyRecord*>(param1)))
                return 0;
        break;
    case FRAME_MSG_KEY_UP:
        // The release is passed on to FrameDefProc as well; only the registration ends here. When
        // the character came first, it has already ended it and this finds nothing left to do.
        FrameUnregisterKeyAll(hdr->frameId);
        break;
    case FRAME_MSG_NOTIFY_CHILD:
        if (GmChat* chat = GmChatOf(hdr))
            if (GmChatOnNotify(chat, reinterpret_cast<const FrameNotifyRecord*>(param1)))
                return 0;
        break;
    case FRAME_MSG_SIZE_QUERY:
        // The window asks for all the space on offer and returns 1 to say so; without a query
        // record the default procedure answers.
        if (const FrameSizeQuery* query = reinterpret_cast<const FrameSizeQuery*>(param1)) {
            if (query->result)
                *query->result = {query->availWidth, query->availHeight};
            return 1;
        }
        break;
    default:
        // Only numbers from FRAME_MSG_EX up are tried as messages of this class; any that
        // GmChatOnClassMessage does not know go on to FrameDefProc.
        if (hdr->msgId >= FRAME_MSG_EX)
            if (GmChat* chat = GmChatOf(hdr))
                if (GmChatOnClassMessage(chat, hdr->msgId, param1, param2))
                    return 0;
        break;
    }
    return FrameDefProc(hdr, param1, param2);
}

// ---- the announce key ----

bool ChatIsAnnounceKeyDown() {
    // An observer gets false whatever keys are held.
    if (MissionCliIsObserver())
        return false;
    unsigned enumIndex = 0, osKey = 0;
    // One game key can stand for several keys of the system. enumIndex carries the position from
    // one call to the next and must start at 0; the loop ends at the first key held down or when
    // there are no more to try.
    while (FrameTranslateOsKey(CHAT_KEY_ANNOUNCE, &enumIndex, &osKey))
        if (FrameIsKeyDown(osKey))
            return true;
    return false;
}
