// Account login control.  The control reads its fields only when asked
// (message 1070, completeness 1073); it keeps no copy of them.  The account
// edit shows the account-domain suffix of the login territory as a child
// label placed right after the typed text, and the account it reports is
// the typed text followed by that suffix.  The password edit takes at most
// as many characters as the credentials record holds, so what was typed is
// what is sent.
#include "qv/ui/account/actctlloginlegacy.h"

#include <windows.h>
#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/os/win32/exe/exeheap.h"
#include "base/rtl/str.h"
#include "engine/controls/ctl.h"
#include "engine/controls/ctlbtn.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctltext.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framefont.h"
#include "engine/frame/frameform.h"
#include "engine/frame/framemouse.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "net/gamelib/gcapi.h"
#include "net/gamelib/namerule.h"
#include "qv/pref/prapi.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictlskin.h"

namespace {

// Builds the login fields and answers messages about them, in two frame procedures.
// ActCtlLoginProc owns the labels, edits and check box; ActCtlLoginAccountEditProc extends the
// ordinary edit with a suffix label and with marks on characters that are not allowed. The outer
// control reaches the account through messages to that edit, so the suffix logic stays in one
// place. The edit's only own state is its territory, and the label's user data records which
// suffix it shows. Changes in the three edits travel up to the owner together with a fresh
// completeness flag.
enum : unsigned {
    TEXT_ACCOUNT = 171,
    TEXT_PASSWORD = 172,
    TEXT_REMEMBER = 89051,
    TEXT_SECURITY_TITLE = 89049,
    TEXT_SECURITY_DESC = 89050,
    TEXT_LITERAL = 8,

    STYLE_LABEL = 0x20000,
    STYLE_SUFFIX = 0x20100,
    STYLE_SECURITY_EDIT = 0x92E000,
    STYLE_ACCOUNT_EDIT_ADDED = CTL_EDIT_STYLE_NO_WHITESPACE,
    LABEL_TEXT_STYLE = 8,
    SUFFIX_COLOUR = 0x60FFFFFF,
    ACCOUNT_RULE_FLAGS = 4,
};

// One fixed account domain per territory that has one (reserved example
// domains: the service's own are not known to this client).
struct SuffixRow {
    unsigned code;
    const wchar_t* suffix;
};
// There is no row for code 2. Every code that ActCtlLoginSuffixCode can return, apart from
// ACT_LOGIN_SUFFIX_NONE, needs a row here, because RefreshSuffix passes the looked-up text on
// without a null check.
const SuffixRow s_suffixes[] = {
    {1, L"@kr.example"},
    {3, L"@tw.example"},
    {4, L"@jp.example"},
    {5, L"@cn1.example"},
    {6, L"@cn2.example"},
};

// ---- the account edit ----

struct AccountEdit {
    // Starts as ACT_LOGIN_TERRITORY_NONE and changes only through ACT_LOGIN_EDIT_MSG_TERRITORY,
    // which checks the range first.
    unsigned territory;
};

// Gives null before the create message has stored the state and after destroy has cleared it, so
// handlers test the result before use.
AccountEdit* GetEdit(const FrameMsgHdr* hdr) {
    return hdr->param ? (AccountEdit*)*hdr->param : nullptr;
}

// Terminates the buffer before the read, so callers start from an empty string. The buffer must
// have room for at least one character.
void EditText(unsigned edit, wchar_t* buffer, unsigned chars) {
    buffer[0] = 0;
    CtlEditGetText(edit, chars, buffer);
}

// Brings the suffix label in line with the typed text, the territory, the language and the
// server's territory: creates it, changes its text or destroys it. With force, the text is set
// again even when the code is unchanged.
void RefreshSuffix(unsigned edit, const AccountEdit* state, bool force) {
    wchar_t typed[ACT_LOGIN_ACCOUNT_CHARS];
    EditText(edit, typed, ACT_LOGIN_ACCOUNT_CHARS);
    unsigned label = FrameGetChild(edit, ACT_LOGIN_EDIT_CHILD_SUFFIX);
    // Preset to a value that matches no territory, so if the call leaves it alone the server's
    // territory adds no suffix.
    unsigned serverTerritory = 0xFFFFFFFF;
    GcGetAuthStatus(&serverTerritory);
    // A typed at sign means the user gives a full address, so no suffix is added, whatever the
    // territory.
    const unsigned code = wcschr(typed, L'@')
                              ? ACT_LOGIN_SUFFIX_NONE
                              : ActCtlLoginSuffixCode(state->territory, TextGetLanguage(), serverTerritory);
    if (code == ACT_LOGIN_SUFFIX_NONE) {
        if (label)
            FrameDestroy(label);
        return;
    }
    if (!label) {
        label = FrameCreate(edit, STYLE_SUFFIX, ACT_LOGIN_EDIT_CHILD_SUFFIX, CtlTextProc, nullptr, nullptr);
        if (!label)
            return;
        FrameSendMessage(label, CTLTEXT_MSG_SET_COLOR, SUFFIX_COLOUR, 0);
        // All mouse flags are cleared on the label, which lies over the edit's own area.
        FrameSetMouseFlags(label, 0, ~0u);
        // Marks the new label as showing nothing yet, so the comparison below cannot match and its
        // text is set.
        FrameSetUserData(label, ACT_LOGIN_SUFFIX_NONE);
    }
    // This runs on every change of the text, so an unchanged suffix skips the new text and the
    // relayout.
    if (FrameGetUserData(label) == code && !force)
        return;
    CtlTextSetCodedText(label, TextEncodeIdArgs(TEXT_LITERAL, TEXT_PARAM_STR1, ActCtlLoginSuffix(code), 0));
    FrameSetUserData(label, code);
    FrameRelayout(edit);
}

// Sends the edit one mark for each typed character: 0 when the name rules allow it, 1 when they do
// not.
void MarkCharacters(unsigned edit) {
    wchar_t typed[ACT_LOGIN_ACCOUNT_CHARS];
    EditText(edit, typed, ACT_LOGIN_ACCOUNT_CHARS);
    uint32_t marks[ACT_LOGIN_ACCOUNT_CHARS];
    const unsigned count = StrLen(typed);
    for (unsigned i = 0; i < count; ++i) {
        unsigned ch = typed[i];
        // Capital ASCII letters are tested as small ones, so A (65) is looked up as a (97). The
        // typed text itself is not changed.
        if (ch >= L'A' && ch <= L'Z')
            ch += L'a' - L'A';
        marks[i] = NameIsCharAllowed(ch, ACCOUNT_RULE_FLAGS) ? 0 : 1;
    }
    // Only the first count entries of the array are filled, so count must go with it. Both live on
    // the stack and end with this function.
    const CtlEditMarks record = {count, marks};
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_MARKS, (uintptr_t)&record, 0);
}

// Puts the label 4 units after the typed text and gives it the rest of the client width. With a
// client 200 wide and text 60 wide, it starts at 64 and is 136 wide.
void PlaceSuffix(unsigned edit) {
    const unsigned label = FrameGetChild(edit, ACT_LOGIN_EDIT_CHILD_SUFFIX);
    if (!label)
        return;
    wchar_t typed[ACT_LOGIN_ACCOUNT_CHARS];
    EditText(edit, typed, ACT_LOGIN_ACCOUNT_CHARS);
    const FrameRectF client = FrameGetClientRect(edit);
    float width = 0, height = 0;
    if (typed[0]) {
        // Measured in a rectangle 4096 wide instead of the client's width, so text longer than the
        // edit still gives its own width.
        const FrameRectF rect = {0, 0, 4096, client.y1 - client.y0};
        FrameMeasureText(edit, typed, StrLen(typed), &rect, 0, FRAME_TEXT_STYLE_DEFAULT, 0, nullptr, &width,
                         &height);
    }
    const FramePointF position = {width + 4, 0};
    // Text that nearly fills or overruns the edit would give a zero or negative width, so 1 is the
    // least. Text 210 wide in a client 200 wide gives 200 - 214 = -14, hence 1.
    const FrameSizeF size = {client.x1 - client.x0 - position.x > 1 ? client.x1 - client.x0 - position.x : 1,
                             client.y1 - client.y0};
    FrameSetPlacement(label, &position, &size);
}

// ---- the control ----

unsigned Child(unsigned frame, unsigned child) {
    return FrameGetChild(frame, child);
}

// Counts what is typed, without the suffix, which belongs to a separate label. A missing edit
// counts as 0.
unsigned TypedLength(unsigned edit) {
    uint32_t length = 0;
    if (edit)
        FrameSendMessage(edit, CTL_EDIT_MSG_GET_LENGTH, 0, (uintptr_t)&length);
    return length;
}

// Asks the account edit for its text with the suffix, which reading the edit's plain text would
// miss. The buffer must hold ACT_LOGIN_ACCOUNT_CHARS characters; without an edit it becomes an
// empty string.
void ReadAccount(unsigned frame, wchar_t* buffer) {
    buffer[0] = 0;
    if (unsigned edit = Child(frame, ACT_CTL_LOGIN_CHILD_ACCOUNT))
        FrameSendMessage(edit, ACT_LOGIN_EDIT_MSG_GET_ACCOUNT, ACT_LOGIN_ACCOUNT_CHARS, (uintptr_t)buffer);
}

bool Complete(unsigned frame) {
    wchar_t account[ACT_LOGIN_ACCOUNT_CHARS];
    ReadAccount(frame, account);
    if (!account[0])
        return false;
    // An account that contains a backslash is complete without a password. ActCtlLoginIsComplete
    // applies the same rule to plain strings, so a change here belongs there too.
    return TypedLength(Child(frame, ACT_CTL_LOGIN_CHILD_PASSWORD)) != 0 || wcschr(account, L'\\');
}

void NotifyChanged(unsigned frame) {
    FrameNotify(frame, ACT_CTL_LOGIN_NOTIFY_CHANGED, Complete(frame) ? 1 : 0, 0);
}

void ClearPassword(unsigned frame) {
    if (unsigned edit = Child(frame, ACT_CTL_LOGIN_CHILD_PASSWORD))
        CtlEditSetText(edit, L"");
}

bool Usable(unsigned edit) {
    return edit && FrameIsEnabled(edit);
}

// Chooses between two edits: the password when the account holds text or is disabled, otherwise
// the account. The password's own content is not looked at.
void FocusFirstEmpty(unsigned frame) {
    const unsigned account = Child(frame, ACT_CTL_LOGIN_CHILD_ACCOUNT);
    const unsigned password = Child(frame, ACT_CTL_LOGIN_CHILD_PASSWORD);
    if (account && (TypedLength(account) || !FrameIsEnabled(account)))
        FrameSetFocus(password);
    else if (account)
        FrameSetFocus(account);
}

// Moves the focus on Tab in a ring: account, password, security, account. Disabled or missing
// edits are skipped after the password and after security; if neither other edit is usable after
// the password, the focus stays where it is.
void WalkFocus(unsigned frame, unsigned from) {
    const unsigned account = Child(frame, ACT_CTL_LOGIN_CHILD_ACCOUNT);
    const unsigned password = Child(frame, ACT_CTL_LOGIN_CHILD_PASSWORD);
    const unsigned security = Child(frame, ACT_CTL_LOGIN_CHILD_SECURITY);
    unsigned to = 0;
    if (from == ACT_CTL_LOGIN_CHILD_ACCOUNT)
        to = password;
    else if (from == ACT_CTL_LOGIN_CHILD_PASSWORD)
        to = Usable(security) ? security : Usable(account) ? account : 0;
    else if (from == ACT_CTL_LOGIN_CHILD_SECURITY)
        to = Usable(account) ? account : password;
    if (to)
        FrameSetFocus(to);
}

unsigned Label(unsigned frame, unsigned child, unsigned textId, FRAMEPROC proc, const wchar_t* name,
               unsigned textStyle) {
    const unsigned id = FrameCreate(frame, STYLE_LABEL, child, proc, nullptr, name);
    if (!id)
        return 0;
    // The two text classes have different setters, so the class procedure decides which one is
    // called.
    if (proc == CtlTextMlProc)
        CtlTextMlSetCodedText(id, TextEncodeId(textId));
    else
        CtlTextSetCodedText(id, TextEncodeId(textId));
    FrameSetTextStyle(id, (int)textStyle);
    return id;
}

void Create(const FrameMsgHdr* hdr, const ActCtlLoginCreate* create) {
    const unsigned frame = hdr->frameId;
    const unsigned styles = hdr->styles;
    // Both strings are optional. Empty strings replace null here, so the tests on the first
    // character below need no null check.
    const wchar_t* account = create && create->account ? create->account : L"";
    const wchar_t* character = create && create->character ? create->character : L"";

    Label(frame, ACT_CTL_LOGIN_CHILD_TXT_ACCOUNT, TEXT_ACCOUNT, CtlTextProc, L"TxtAccount", LABEL_TEXT_STYLE);
    const unsigned accountEdit = FrameCreate(frame, (styles & ACT_CTL_LOGIN_STYLE_NO_ACCOUNT) ? (unsigned)FRAME_STYLE_DISABLED : 0u,
                                             ACT_CTL_LOGIN_CHILD_ACCOUNT, ActCtlLoginAccountEditProc, nullptr,
                                             L"EditAccount");
    if (accountEdit && account[0])
        CtlEditSetText(accountEdit, account);
    // Without the check box this control leaves the preference alone; with it, the box starts from
    // the stored flag and OnNotify writes each change back at once.
    if (!(styles & ACT_CTL_LOGIN_STYLE_NO_REMEMBER)) {
        if (unsigned remember = FrameCreate(frame, CTL_BTN_STYLE_CHECK, ACT_CTL_LOGIN_CHILD_REMEMBER, UiCtlBtnProc,
                                            nullptr, L"BtnRemember")) {
            CtlBtnSetCodedText(remember, TextEncodeId(TEXT_REMEMBER));
            FrameSendMessage(remember, CTL_BTN_MSG_SET_CHECKED, PrefGetFlag(PREF_FLAG_EMAIL_ADDRESS) ? 1 : 0, 0);
        }
    }
    Label(frame, ACT_CTL_LOGIN_CHILD_TXT_PASSWORD, TEXT_PASSWORD, CtlTextProc, L"TxtPassword", LABEL_TEXT_STYLE);
    if (unsigned password = FrameCreate(frame, CTL_EDIT_STYLE_PASSWORD, ACT_CTL_LOGIN_CHILD_PASSWORD, UiCtlEditProc,
                                        nullptr, L"EditPassword"))
        FrameSendMessage(password, CTL_EDIT_MSG_SET_MAX_CHARS, ACT_LOGIN_PASSWORD_CHARS, 0);
    Label(frame, ACT_CTL_LOGIN_CHILD_TXT_SECURITY_TITLE, TEXT_SECURITY_TITLE, CtlTextProc, L"TxtSecurityTitle",
          LABEL_TEXT_STYLE);
    Label(frame, ACT_CTL_LOGIN_CHILD_TXT_SECURITY_DESC, TEXT_SECURITY_DESC, CtlTextMlProc, L"TxtSecurityDesc", 0);
    const unsigned securityStyles =
        STYLE_SECURITY_EDIT | ((styles & ACT_CTL_LOGIN_STYLE_NO_SECURITY) ? (unsigned)FRAME_STYLE_DISABLED : 0u);
    if (unsigned security = FrameCreate(frame, securityStyles, ACT_CTL_LOGIN_CHILD_SECURITY, UiCtlEditProc, nullptr,
                                        L"EditSecurity")) {
        FrameSendMessage(security, CTL_EDIT_MSG_SET_MAX_CHARS, ACT_LOGIN_SECURITY_CHARS, 0);
        // The security edit starts with the character string, and Read stores its text in the
        // record's character field.
        if (character[0])
            CtlEditSetText(security, character);
    }
    FrameSetMouseFlags(frame, 0, ~0u);
    // A given account is already filled in, so the user starts at the password.
    FrameSetFocus(Child(frame, account[0] ? ACT_CTL_LOGIN_CHILD_PASSWORD : ACT_CTL_LOGIN_CHILD_ACCOUNT));
    FrameApplyForm(frame, L"ActCtlLogin");
}

// Passes the control's enabled state on to its edits and moves the focus to match.
void OnEnabled(const FrameMsgHdr* hdr, bool enabled) {
    const unsigned frame = hdr->frameId;
    // The style is checked again because an edit that was created disabled would otherwise be
    // enabled along with the control.
    if (unsigned account = Child(frame, ACT_CTL_LOGIN_CHILD_ACCOUNT))
        FrameEnable(account, enabled && !(hdr->styles & ACT_CTL_LOGIN_STYLE_NO_ACCOUNT));
    if (unsigned password = Child(frame, ACT_CTL_LOGIN_CHILD_PASSWORD))
        FrameEnable(password, enabled);
    if (unsigned security = Child(frame, ACT_CTL_LOGIN_CHILD_SECURITY))
        FrameEnable(security, enabled && !(hdr->styles & ACT_CTL_LOGIN_STYLE_NO_SECURITY));
    if (enabled) {
        const unsigned account = Child(frame, ACT_CTL_LOGIN_CHILD_ACCOUNT);
        // The focus goes to an account edit with nothing typed, otherwise to the password.
        FrameSetFocus(account && !TypedLength(account) ? account : Child(frame, ACT_CTL_LOGIN_CHILD_PASSWORD));
    } else {
        const unsigned focus = FrameGetFocus();
        // The focus is dropped only if it is on this control or inside it, so disabling the login
        // does not take it from another part of the screen.
        if (focus && (focus == frame || FrameIsAncestor(frame, focus)))
            FrameSetFocus(0);
    }
}

// Fills the caller's record from the edits. The record then holds the password in plain text until
// the caller clears it, for which ActLoginCredentialsWipe exists.
void Read(unsigned frame, ActLoginCredentials* record) {
    // Cleared first, so a missing edit leaves an empty field and not what an earlier read put
    // there.
    SecureZeroMemory(record, sizeof(*record));
    ReadAccount(frame, record->account);
    const unsigned password = Child(frame, ACT_CTL_LOGIN_CHILD_PASSWORD);
    GcSetLoginOption(TypedLength(password));
    if (password)
        CtlEditGetText(password, ACT_LOGIN_PASSWORD_CHARS, record->password);
    if (unsigned security = Child(frame, ACT_CTL_LOGIN_CHILD_SECURITY))
        CtlEditGetText(security, ACT_LOGIN_SECURITY_CHARS, record->character);
}

void OnNotify(unsigned frame, const FrameNotifyRecord* n) {
    switch (n->childId) {
        case ACT_CTL_LOGIN_CHILD_REMEMBER:
            if (n->notifyId == CTL_BTN_NOTIFY_CHECKED)
                PrefSetFlag(PREF_FLAG_EMAIL_ADDRESS, 1);
            else if (n->notifyId == CTL_BTN_NOTIFY_UNCHECKED)
                PrefSetFlag(PREF_FLAG_EMAIL_ADDRESS, 0);
            break;
        case ACT_CTL_LOGIN_CHILD_TXT_SECURITY_DESC:
            // Only the anchor with value 1 in the description opens the page; other anchors do
            // nothing.
            if (n->notifyId == CTL_TEXTML_NOTIFY_ANCHOR_CLICK && n->param1 == 1)
                UiOpenUrl(ACT_CTL_LOGIN_URL_SECURITY);
            break;
        case ACT_CTL_LOGIN_CHILD_ACCOUNT:
        case ACT_CTL_LOGIN_CHILD_PASSWORD:
        case ACT_CTL_LOGIN_CHILD_SECURITY:
            // Any of the three edits reports a change, though the security text has no part in
            // completeness.
            if (n->notifyId == CTL_EDIT_NOTIFY_CHANGED)
                NotifyChanged(frame);
            else if (n->notifyId == CTL_EDIT_NOTIFY_TAB)
                WalkFocus(frame, n->childId);
            break;
        default:
            break;
    }
}

}  // namespace

void ActLoginCredentialsWipe(ActLoginCredentials* credentials) {
    if (credentials)
        SecureZeroMemory(credentials, sizeof(*credentials));
}

// Picks the suffix by priority: login territory, then language, then server territory. Login
// territory 2 gives 6 whatever the language; with a login territory other than 1 or 2, language 6
// gives 3; if the language has no entry either, server territory 4 gives 4. When nothing matches,
// there is no suffix.
unsigned ActCtlLoginSuffixCode(unsigned loginTerritory, unsigned language, unsigned serverTerritory) {
    if (loginTerritory == 2)
        return 6;
    if (loginTerritory == 1)
        return 5;
    switch (language) {
        case 1: return 1;
        case 6: return 3;
        case 8: return 4;
        default: break;
    }
    if (serverTerritory == 1 || serverTerritory == 3 || serverTerritory == 4)
        return serverTerritory;
    return ACT_LOGIN_SUFFIX_NONE;
}

// Returns static text that the caller must not free, or null for a code without a row.
const wchar_t* ActCtlLoginSuffix(unsigned code) {
    for (const SuffixRow& row : s_suffixes)
        if (row.code == code)
            return row.suffix;
    return nullptr;
}

bool ActCtlLoginIsComplete(const wchar_t* accountWithSuffix, const wchar_t* password) {
    if (!accountWithSuffix || !accountWithSuffix[0])
        return false;
    // An account such as one\two passes with an empty or null password because of its backslash.
    return (password && password[0]) || wcschr(accountWithSuffix, L'\\');
}

int ActCtlLoginAccountEditProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned edit = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_QUERY:
            // Names the ordinary edit as the base class with one added style, so messages not
            // handled here get the usual edit behaviour through FrameDefProc.
            FrameAnswerClassQuery(param1, UiCtlEditProc, STYLE_ACCOUNT_EDIT_ADDED);
            return 0;
        case FRAME_MSG_CREATE: {
            // The base edit is set up first, because the steps below send it messages and give it
            // a child.
            const int result = FrameDefProc(hdr, param1, param2);
            AccountEdit* state = (AccountEdit*)ALLOC(sizeof(AccountEdit), MEM_FLAG_ZERO);
            state->territory = ACT_LOGIN_TERRITORY_NONE;
            *hdr->param = state;
            FrameSendMessage(edit, CTL_EDIT_MSG_SET_MAX_CHARS, ACT_LOGIN_ACCOUNT_CHARS, 0);
            RefreshSuffix(edit, state, false);
            FrameRegisterMessage(edit, FRAME_MSG_LANGUAGE);
            return result;
        }
        case FRAME_MSG_DESTROY:
            if (AccountEdit* state = GetEdit(hdr)) {
                // Freed and then cleared, so a message that still arrives during teardown finds no
                // state.
                FREE(state);
                *hdr->param = nullptr;
            }
            break;
        case FRAME_MSG_NOTIFY_SELF: {
            const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
            AccountEdit* state = GetEdit(hdr);
            if (n && state && n->notifyId == CTL_EDIT_NOTIFY_CHANGED) {
                // Marks and suffix both depend on the new text. The label is refreshed before it
                // is placed, since the refresh may create or destroy it.
                MarkCharacters(edit);
                RefreshSuffix(edit, state, false);
                PlaceSuffix(edit);
                FrameInvalidateRect(edit);
            }
            break;
        }
        case FRAME_MSG_CLIENT_CHANGED: {
            // The base handles the new client area first; the label's width is then worked out
            // from it.
            const int result = FrameDefProc(hdr, param1, param2);
            PlaceSuffix(edit);
            return result;
        }
        case FRAME_MSG_LANGUAGE:
            // The language takes part in choosing the suffix, so a switch can change, add or
            // remove the label.
            if (AccountEdit* state = GetEdit(hdr))
                RefreshSuffix(edit, state, false);
            break;
        case CTL_EDIT_MSG_SET_TEXT: {
            // The base must store the new text first, because the refresh and the placement read
            // it back from the edit.
            const int result = FrameDefProc(hdr, param1, param2);
            if (AccountEdit* state = GetEdit(hdr)) {
                RefreshSuffix(edit, state, false);
                PlaceSuffix(edit);
            }
            FrameInvalidateRect(edit);
            return result;
        }
        case ACT_LOGIN_EDIT_MSG_GET_ACCOUNT: {
            wchar_t* buffer = (wchar_t*)param2;
            const unsigned chars = (unsigned)param1;
            if (!buffer || !chars)
                return 0;
            EditText(edit, buffer, chars);
            if (unsigned label = FrameGetChild(edit, ACT_LOGIN_EDIT_CHILD_SUFFIX))
                if (const wchar_t* suffix = ActCtlLoginSuffix(FrameGetUserData(label)))
                    StrAppend(buffer, suffix, chars);
            return 1;
        }
        case ACT_LOGIN_EDIT_MSG_TERRITORY: {
            AccountEdit* state = GetEdit(hdr);
            // An invalid territory is rejected before it is stored, so the stored value is either
            // the starting one or below LOGIN_TERRITORIES.
            if (param1 >= LOGIN_TERRITORIES) {
                AssertFail("territory < LOGIN_TERRITORIES", __FILE__, __LINE__);
                return 0;
            }
            if (state) {
                state->territory = (unsigned)param1;
                RefreshSuffix(edit, state, true);
                PlaceSuffix(edit);
            }
            return 1;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

int ActCtlLoginProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    const unsigned frame = hdr->frameId;
    switch (hdr->msgId) {
        case FRAME_MSG_CLASS_QUERY:
            FrameAnswerClassQuery(param1, CtlDefProc);
            return 0;
        case FRAME_MSG_CREATE: {
            // The base is set up before the children are created under the frame.
            const int result = FrameDefProc(hdr, param1, param2);
            // Message 9 carries the address of the create parameter.
            Create(hdr, param1 ? *reinterpret_cast<const ActCtlLoginCreate* const*>(param1) : nullptr);
            return result;
        }
        case FRAME_MSG_ENABLED:
            OnEnabled(hdr, param1 != 0);
            break;
        case FRAME_MSG_NOTIFY_CHILD:
            if (const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1))
                OnNotify(frame, n);
            return 1;
        case ACT_CTL_LOGIN_MSG_READ:
            if (ActLoginCredentials* record = reinterpret_cast<ActLoginCredentials*>(param1))
                Read(frame, record);
            return 1;
        case ACT_CTL_LOGIN_MSG_CLEAR:
            // The owner is notified twice, after the password is emptied and again after the
            // account is. The second notification is sent even when there is no account edit.
            ClearPassword(frame);
            NotifyChanged(frame);
            if (unsigned account = Child(frame, ACT_CTL_LOGIN_CHILD_ACCOUNT)) {
                CtlEditSetText(account, L"");
                FrameSetFocus(account);
            }
            NotifyChanged(frame);
            return 1;
        case ACT_CTL_LOGIN_MSG_CLEAR_PASSWORD:
            ClearPassword(frame);
            NotifyChanged(frame);
            return 1;
        case ACT_CTL_LOGIN_MSG_COMPLETE:
            // The flag is written through param1; the return value of 1 means only that the
            // message was handled.
            if (uint32_t* flag = reinterpret_cast<uint32_t*>(param1))
                *flag = Complete(frame) ? 1 : 0;
            return 1;
        case ACT_CTL_LOGIN_MSG_FOCUS_ACCOUNT:
            FrameSetFocus(Child(frame, ACT_CTL_LOGIN_CHILD_ACCOUNT));
            return 1;
        case ACT_CTL_LOGIN_MSG_FOCUS:
            FocusFirstEmpty(frame);
            return 1;
        case ACT_CTL_LOGIN_MSG_TERRITORY:
            // Passed on unchecked: the account edit tests the range, and its result is not
            // returned to the sender.
            if (unsigned account = Child(frame, ACT_CTL_LOGIN_CHILD_ACCOUNT))
                FrameSendMessage(account, ACT_LOGIN_EDIT_MSG_TERRITORY, param1, 0);
            return 1;
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}
