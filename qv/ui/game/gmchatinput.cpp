// The chat window's input line.
//
// Two edit lines carry the input-line class: "EditMessage" (the text) and
// "EditName" (the whisper partner).  The class itself only reports: every
// key event goes to the chat frame as notification 13 before the edit
// handles it, the text colour is asked of the chat frame (notification 12)
// before the edit draws its text, and it keeps the warning tip that names
// rejected characters.  The decisions are the chat window's and live here
// too, on the window object: what the keys do, how a text is composed with
// its channel designator or as a whisper, which "/" commands run locally,
// the character check, and texts inserted by other windows.
//
// Road of a text: Enter in "EditMessage" -> SendText: compose for the
// selected tab ("!" + text, or '"' + name + "," + text in the whisper tab;
// a typed designator or "/" wins over the tab), skip blank texts, keep the
// text in the chat client's history, try the developer and local commands,
// else CommSendChat, which sends game message 107 with the manual target
// for "/" commands.
//
// The edit store of the chat client (ChatEditSetMessage and
// ChatEditSetWhisperName) follows every change of the two lines, so the
// unsent text survives the window's re-creation.
#include "qv/ui/game/gmchatinput.h"

#include <string.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "base/services/token.h"
#include "base/services/url.h"
#include "engine/controls/ctledit.h"
#include "engine/controls/ctlsend.h"
#include "engine/controls/ctltextml.h"
#include "engine/frame/framecontent.h"
#include "engine/frame/framefont.h"
#include "engine/frame/framekey.h"
#include "engine/frame/framerect.h"
#include "engine/frame/frametext.h"
#include "engine/text/text.h"
#include "net/gamelib/chattext.h"
#include "net/gamelib/gcapi.h"
#include "qv/agentview/avselect.h"
#include "qv/char/cli/charclitextmsg.h"
#include "qv/chat/ctdump.h"
#include "qv/chat/ctedit.h"
#include "qv/comm/commcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/pref/prapi.h"
#include "qv/ui/game/gmchatint.h"
#include "qv/ui/uiapi.h"
#include "qv/ui/uictl.h"

namespace {

enum : unsigned {
    CHAT_INPUT_TEXT_CHARS = 122,        // the checked text and the composed text
    CHAT_INPUT_BUFFER = 256,
    CHAT_INPUT_INSERT_MAX = 120,        // input text and inserted text together
    CHAT_INPUT_URL_CHARS = 256,
    CHAT_INPUT_URL_HELP = 20,

    CHAT_INPUT_TIP_CHILD = 0x1000000,
    CHAT_INPUT_TIP_STYLE = 0x120,
    CHAT_INPUT_TIP_WIDTH = 400,

    CHAT_INPUT_NOTIFY_COLOR = 12,       // param1 = uint32_t*: the parent writes a colour
    CHAT_INPUT_NOTIFY_KEY = 13,         // param1 = const FrameKeyRecord*

    CHAT_INPUT_TEXT_NOTICE_TOO_LONG = 63457,
    CHAT_INPUT_TEXT_WARN_INVALID = 715,
    CHAT_INPUT_TEXT_WARN_TERRITORY = 714,

    CHAT_INPUT_UI_EXAMINE = 0x10000091,
    CHAT_INPUT_UI_TOGGLE_EXAMINE = 0x10000092,
    CHAT_INPUT_UI_HELP = 0x10000096,
    CHAT_INPUT_UI_VOTE = 0x1000006D,

    CHAT_INPUT_KEY_FLAG_HOT = 4,        // key-record flag: the key may be a tab hot key
};

// Frame keys the lines act on.
enum : unsigned {
    CHAT_KEY_ESCAPE = 9,
    CHAT_KEY_ENTER = 20,
    CHAT_KEY_TAB = 22,
    CHAT_KEY_HISTORY_NEWER = 28,       // the frame system's Down
    CHAT_KEY_HISTORY_OLDER = 31,       // the frame system's Up
    CHAT_KEY_KEYPAD_ENTER = 105,
};

const uint32_t s_chatInputTabColors[CHAT_TABS] = {
    0xFFFFFFFFu, 0xFFFFC060u, 0xFF00FF60u, 0xFF80C0FFu, 0xFFFFC0C4u, 0xFFE0E0E0u,
};

enum { CHAT_DEV_DUMP, CHAT_DEV_EXAMINE, CHAT_DEV_TOGGLE_EXAMINE };
const TokenTableRow s_chatDevRows[] = {
    {L".chatDump", CHAT_DEV_DUMP},
    {L".examine", CHAT_DEV_EXAMINE},
    {L".toggleexamine", CHAT_DEV_TOGGLE_EXAMINE},
};

enum { CHAT_CMD_WIKI, CHAT_CMD_REPORT, CHAT_CMD_HELP };
const TokenTableRow s_chatCmdRows[] = {
    {L"wiki", CHAT_CMD_WIKI},
    {L"report", CHAT_CMD_REPORT},
    {L"help", CHAT_CMD_HELP},
    {L"\uB3C4\uC6C0", CHAT_CMD_HELP},
    {L"\uB3C4\uC6C0\uC918", CHAT_CMD_HELP},
    {L"aide", CHAT_CMD_HELP},
    {L"hilfe", CHAT_CMD_HELP},
    {L"aiuto", CHAT_CMD_HELP},
    {L"ayuda", CHAT_CMD_HELP},
    {L"\u5E6B\u52A9", CHAT_CMD_HELP},
    {L"\u5E2E\u52A9", CHAT_CMD_HELP},
    {L"\u30D8\u30EB\u30D7", CHAT_CMD_HELP},
    {L"pomoc", CHAT_CMD_HELP},
};

CTokenTable s_chatDevTable;
CTokenTable s_chatCmdTable;

bool ChatInputIsSpace(wchar_t c) {
    return c == L' ' || (c >= 9 && c <= 13);
}

bool ChatInputIsDesignator(wchar_t c) {
    return c == L'!' || c == L'"' || c == L'#' || c == L'$' || c == L'%' || c == L'/' || c == L'@';
}

void ChatInputGetText(unsigned edit, wchar_t* buffer) {
    buffer[0] = 0;
    if (edit)
        CtlEditGetText(edit, CHAT_INPUT_BUFFER, buffer);
}

unsigned ChatInputMessage(const GmChat* chat) {
    return GmChatChild(chat, GM_CHAT_CHILD_EDIT_MESSAGE);
}

unsigned ChatInputName(const GmChat* chat) {
    return GmChatChild(chat, GM_CHAT_CHILD_EDIT_NAME);
}

// ---- composing and sending ----

// The full text for a tab: a typed designator or command as it stands,
// else the tab's designator, in the whisper tab the name and ",", then the
// message.  False for a tab without a channel.
bool ChatInputCompose(const GmChat* chat, int tab, const wchar_t* message, const wchar_t* name,
                      TArray<wchar_t>* full) {
    full->SetCount(0);
    full->Reserve(CHAT_INPUT_TEXT_CHARS);
    if (tab < 0 || tab >= (int)CHAT_TABS) {
        AssertFail("tab < CHAT_TABS", __FILE__, __LINE__);
        return false;
    }
    (void)chat;
    if (!ChatInputIsDesignator(message[0])) {
        const GmChatTab* row = GmChatTabRow(tab);
        if (!row || row->commType >= COMM_TYPES) {
            AssertFail("COMM_TYPES != commType", __FILE__, __LINE__);
            return false;
        }
        if (!row->designator) {
            AssertFail("commDesignator", __FILE__, __LINE__);
            return false;
        }
        full->Add(row->designator);
        if (tab == (int)CHAT_TAB_WHISPER) {
            full->Append(name, StrLen(name));
            full->Add(L',');
        }
    }
    full->Append(message, StrLen(message));
    full->Add(0);
    return true;
}

// The token after "/" and the text after it (leading spaces skipped);
// false when the message is no command.
bool ChatInputCommandToken(const wchar_t* message, wchar_t* token, const wchar_t** rest) {
    if (message[0] != L'/')
        return false;
    const wchar_t* cursor = message + 1;
    if (!StrGetToken(&cursor, token, CHAT_INPUT_TEXT_CHARS, L" "))
        return false;
    while (*cursor == L' ')
        ++cursor;
    *rest = cursor;
    return true;
}

bool ChatInputDeveloperCommand(const wchar_t* message) {
    if (!MissionCliIsGameMaster())
        return false;
    wchar_t token[CHAT_INPUT_TEXT_CHARS];
    const wchar_t* rest = nullptr;
    if (!ChatInputCommandToken(message, token, &rest))
        return false;
    if (!s_chatDevTable.m_mask)
        TokenTableBuild(&s_chatDevTable, sizeof(s_chatDevRows) / sizeof(s_chatDevRows[0]), s_chatDevRows);
    int id = -1;
    if (!TokenTableFind(&s_chatDevTable, token, &id))
        return false;
    switch (id) {
        case CHAT_DEV_DUMP:
            ChatLogDump();
            return true;
        case CHAT_DEV_EXAMINE:
            if (!AgentViewGetManualTarget() || *rest)
                return false;
            FrameBroadcastMessage(CHAT_INPUT_UI_EXAMINE, 0, 0);
            return true;
        case CHAT_DEV_TOGGLE_EXAMINE:
            FrameBroadcastMessage(CHAT_INPUT_UI_TOGGLE_EXAMINE, 0, 0);
            return true;
        default:
            return false;
    }
}

bool ChatInputLocalCommand(const GmChat* chat, const wchar_t* message) {
    wchar_t token[CHAT_INPUT_TEXT_CHARS];
    const wchar_t* rest = nullptr;
    if (!ChatInputCommandToken(message, token, &rest))
        return false;
    if (!s_chatCmdTable.m_mask)
        TokenTableBuild(&s_chatCmdTable, sizeof(s_chatCmdRows) / sizeof(s_chatCmdRows[0]), s_chatCmdRows);
    int id = -1;
    if (!TokenTableFind(&s_chatCmdTable, token, &id))
        return false;
    switch (id) {
        case CHAT_CMD_WIKI: {
            // The search text is escaped by UrlBuildSearch; only a whole
            // address is ever opened.
            char url[CHAT_INPUT_URL_CHARS];
            const bool built = *rest ? UrlBuildSearch(rest, CHAT_INPUT_URL_CHARS, url)
                                     : UrlGet(CHAT_INPUT_URL_HELP, CHAT_INPUT_URL_CHARS, url);
            if (built && url[0])
                UiOpenUrlText(url);
            else
                LogMsg(LOG_SEVERITY_WARNING, "Chat: no address for the wiki command");
            return true;
        }
        case CHAT_CMD_REPORT: {
            wchar_t name[CHAT_INPUT_BUFFER];
            ChatInputGetText(ChatInputName(chat), name);
            if (*rest || chat->m_tab != (int)CHAT_TAB_WHISPER || !name[0])
                return false;
            const CharUiNamedValue record = {0, name};
            FrameBroadcastMessage(CHAT_INPUT_UI_VOTE, (uintptr_t)&record, 0);
            return true;
        }
        case CHAT_CMD_HELP:
            FrameBroadcastMessage(CHAT_INPUT_UI_HELP, 0, 0);
            return true;
        default:
            return false;
    }
}

void ChatInputSend(GmChat* chat) {
    wchar_t message[CHAT_INPUT_BUFFER], name[CHAT_INPUT_BUFFER];
    ChatInputGetText(ChatInputMessage(chat), message);
    ChatInputGetText(ChatInputName(chat), name);
    TArray<wchar_t> full;
    if (!ChatInputCompose(chat, chat->m_tab, message, name, &full))
        return;
    if (!message[0])
        return;
    bool blank = true;
    for (unsigned i = 1; i + 1 < full.Count(); ++i)
        if (!ChatInputIsSpace(full[i]))
            blank = false;
    if (blank)
        return;
    ChatEditAddHistory(message);
    if (!ChatInputDeveloperCommand(message) && !ChatInputLocalCommand(chat, message)) {
        const unsigned target = (message[0] == L'/' && AgentViewGetManualTarget()) ? AgentViewGetTarget() : 0;
        if (!chat->m_sent) {
            chat->m_sent = true;
            PrefSetValue(GM_CHAT_PREF_VALUE_TAB, (unsigned)chat->m_tab);
        }
        CommSendChat(full.Ptr(), target);
    }
    if (MissionCliGetMap() == 0 && PrefGetFlag(GM_CHAT_PREF_FLAG_OUTPOST_HINT)) {
        PrefSetFlag(GM_CHAT_PREF_FLAG_OUTPOST_HINT, 0);
        if (unsigned edit = ChatInputMessage(chat))
            FrameSendMessage(edit, CTL_EDIT_MSG_SET_PLACEHOLDER, 0, 0);
    }
}

// ---- keys ----

void ChatInputDropFocus(GmChat* chat) {
    FrameSetFocus(0);
    if (chat->m_state == (int)CHAT_STATE_TYPING)
        GmChatSetState(chat, CHAT_STATE_COLLAPSED, chat->m_tab);
}

// Text put into the message line by the window (the edit raises no change
// for it): the edit store follows and the check runs, as for typing.
void ChatInputSetMessage(GmChat* chat, const wchar_t* text) {
    const unsigned edit = ChatInputMessage(chat);
    if (!edit)
        return;
    CtlEditSetText(edit, text);
    wchar_t now[CHAT_INPUT_BUFFER];
    ChatInputGetText(edit, now);
    ChatEditSetMessage(now, FrameHasFocus(edit) ? 1u : 0u);
    GmChatUpdateTextCheck(chat, chat->m_tab);
}

void ChatInputClear(GmChat* chat) {
    ChatInputSetMessage(chat, L"");
    ChatEditHistoryReset();
    ChatInputDropFocus(chat);
}

void ChatInputHistory(GmChat* chat, const wchar_t* text) {
    if (!text)
        return;
    ChatInputSetMessage(chat, text);
    if (unsigned edit = ChatInputMessage(chat)) {
        const unsigned length = StrLen(text);
        const CtlPairArg caret = {length, length};
        FrameSendMessage(edit, CTL_EDIT_MSG_SET_SELECTION, (uintptr_t)&caret, 0);
    }
}

// A tab hot key typed into an empty line selects the tab; the all-keys
// registration lets the chat frame swallow the character the key makes.
bool ChatInputHotKey(GmChat* chat, unsigned edit, const FrameKeyRecord* key) {
    if (!(key->modifiers & CHAT_INPUT_KEY_FLAG_HOT))
        return false;
    const int tab = GmChatTabOfHotKey(key->key);
    if (tab < 0)
        return false;
    wchar_t text[CHAT_INPUT_BUFFER];
    ChatInputGetText(edit, text);
    if (text[0])
        return false;
    const unsigned chatFrame = chat->m_frameId;
    GmChatSelectTab(chat, tab);
    FrameRegisterKeyAll(chatFrame, GM_CHAT_KEY_FLAG_ALL);
    return true;
}

void ChatInputMessageKey(GmChat* chat, unsigned edit, const FrameKeyRecord* key) {
    switch (key->key) {
        case CHAT_KEY_ESCAPE:
            ChatInputClear(chat);
            break;
        case CHAT_KEY_ENTER:
        case CHAT_KEY_KEYPAD_ENTER:
            if (chat->m_failureFlags)
                break;
            ChatInputSend(chat);
            ChatInputClear(chat);
            break;
        case CHAT_KEY_TAB:
            if (unsigned name = ChatInputName(chat))
                FrameSetFocus(name);
            break;
        case CHAT_KEY_HISTORY_OLDER:
            ChatInputHistory(chat, ChatEditHistoryOlder());
            break;
        case CHAT_KEY_HISTORY_NEWER:
            ChatInputHistory(chat, ChatEditHistoryNewer());
            break;
        default:
            ChatInputHotKey(chat, edit, key);
            break;
    }
}

void ChatInputNameKey(GmChat* chat, unsigned edit, const FrameKeyRecord* key) {
    switch (key->key) {
        case CHAT_KEY_ESCAPE:
            ChatInputDropFocus(chat);
            break;
        case CHAT_KEY_ENTER:
        case CHAT_KEY_KEYPAD_ENTER: {
            wchar_t name[CHAT_INPUT_BUFFER];
            ChatInputGetText(edit, name);
            if (!name[0]) {
                ChatInputDropFocus(chat);
                break;
            }
            if (unsigned message = ChatInputMessage(chat))
                FrameSetFocus(message);
            break;
        }
        case CHAT_KEY_TAB:
            if (unsigned message = ChatInputMessage(chat))
                FrameSetFocus(message);
            break;
        default:
            ChatInputHotKey(chat, edit, key);
            break;
    }
}

uint32_t ChatInputColor(const GmChat* chat) {
    if (chat->m_tab < 0 || chat->m_tab >= (int)CHAT_TABS) {
        AssertFail("No valid case for switch variable 'm_tab'", __FILE__, __LINE__);
        return 0xFFFFFFFFu;
    }
    wchar_t text[CHAT_INPUT_BUFFER];
    ChatInputGetText(ChatInputMessage(chat), text);
    if (chat->m_failureFlags || text[0] == L'/')
        return 0xFFFFFFFFu;
    return s_chatInputTabColors[chat->m_tab];
}

// ---- the class on the edit lines ----

void ChatInputPlaceTip(unsigned frameId, float width, float height);

void ChatInputSetWarning(unsigned frameId, unsigned textId) {
    unsigned tip = FrameGetChild(frameId, CHAT_INPUT_TIP_CHILD);
    if (textId == GM_CHAT_TEXT_NONE) {
        if (tip)
            FrameDestroy(tip);
        return;
    }
    if (!tip) {
        tip = FrameCreate(frameId, CHAT_INPUT_TIP_STYLE, CHAT_INPUT_TIP_CHILD, CtlTextMlProc, nullptr, L"Warning");
        if (!tip)
            return;
        FramePushClass(tip, UiCtlTipProc, 0);
    }
    CtlTextMlSetCodedText(tip, TextEncodeId(textId));
    const FrameSizeF size = FrameGetSize(frameId);
    ChatInputPlaceTip(frameId, size.w, size.h);
}

// The tip lies beside the line towards the middle of the screen.
void ChatInputPlaceTip(unsigned frameId, float width, float height) {
    const unsigned tip = FrameGetChild(frameId, CHAT_INPUT_TIP_CHILD);
    if (!tip)
        return;
    const FrameSizeF limits = {(float)CHAT_INPUT_TIP_WIDTH, 100000.0f};
    const FrameSizeF size = FrameCalcDims(tip, &limits);
    const FramePointF middle = {width / 2, height / 2};
    FramePointF centre = {0, 0};
    FrameMapPoint(&centre, frameId, &middle, 0);
    const FrameSizeF root = FrameGetRootSize();
    const FramePointF at = {centre.x < root.w / 2 ? width : -size.w, centre.y > root.h / 2 ? -size.h : height};
    FrameSetPlacement(tip, &at, &size);
}

}  // namespace

int GmChatInputProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2) {
    switch (hdr->msgId) {
        case FRAME_MSG_KEY_DOWN: {
            const unsigned frameId = hdr->frameId;
            FrameNotify(frameId, CHAT_INPUT_NOTIFY_KEY, param1, 0);
            if (!FrameIsValid(frameId))
                return 1;
            break;
        }
        case CTL_EDIT_MSG_TEXT_PARAMS: {
            const FrameTextSetRecord* record = reinterpret_cast<const FrameTextSetRecord*>(param1);
            uint32_t color = 0;
            FrameNotify(hdr->frameId, CHAT_INPUT_NOTIFY_COLOR, (uintptr_t)&color, 0);
            if (record && color) {
                FrameSetText(hdr->frameId, record->text, record->count, record->rect, record->flags,
                             FRAME_TEXT_STYLE_DEFAULT, record->effects, color, record->params, record->models,
                             FRAME_TEXT_LAYER);
                return 1;
            }
            break;
        }
        case GM_CHAT_INPUT_MSG_REDRAW:
            FrameInvalidate(hdr->frameId);
            return 1;
        case GM_CHAT_INPUT_MSG_WARNING:
            ChatInputSetWarning(hdr->frameId, (unsigned)param1);
            return 1;
        case FRAME_MSG_CLIENT_CHANGED:
            if (const FrameClientChangedRecord* r = reinterpret_cast<const FrameClientChangedRecord*>(param1))
                ChatInputPlaceTip(hdr->frameId, r->clientWidth, r->clientHeight);
            break;
        case FRAME_MSG_NOTIFY_CHILD: {
            // The tip's text arrived: it takes its size.
            const FrameNotifyRecord* n = reinterpret_cast<const FrameNotifyRecord*>(param1);
            if (n && n->childId == CHAT_INPUT_TIP_CHILD) {
                if (n->notifyId == CTL_TEXTML_NOTIFY_DECODED) {
                    const FrameSizeF size = FrameGetSize(hdr->frameId);
                    ChatInputPlaceTip(hdr->frameId, size.w, size.h);
                }
                return 1;
            }
            break;
        }
        default:
            break;
    }
    return FrameDefProc(hdr, param1, param2);
}

void GmChatUpdateTextCheck(GmChat* chat, int tab) {
    if (!chat || tab < 0 || tab >= (int)CHAT_TABS)
        return;
    const unsigned edit = ChatInputMessage(chat);
    if (!edit)
        return;
    wchar_t message[CHAT_INPUT_BUFFER];
    ChatInputGetText(edit, message);
    const GmChatTab* row = GmChatTabRow(tab);
    const unsigned commType = row ? row->commType : (unsigned)COMM_TYPES;
    bool unrestricted = true;
    if ((commType == 3 || commType == 11 || commType == 12) && !MissionCliIsObserver())
        unrestricted = MissionCliIsPvpMap();
    wchar_t copy[CHAT_INPUT_TEXT_CHARS];
    unsigned flags = 0;
    ChatTextValidate(copy, message, CHAT_INPUT_TEXT_CHARS, GcGetTerritory(), unrestricted, &flags);

    // Mark every character the check replaced or cut off.
    const unsigned count = StrLen(message);
    const unsigned copied = StrLen(copy);
    TArray<uint32_t> marks;
    marks.SetCount(count);
    bool differs = false;
    for (unsigned i = 0; i < count; ++i) {
        marks[i] = (i >= copied || copy[i] != message[i]) ? 1u : 0u;
        differs = differs || marks[i];
    }
    const CtlEditMarks record = {differs ? count : 0u, differs ? marks.Ptr() : nullptr};
    FrameSendMessage(edit, CTL_EDIT_MSG_SET_MARKS, (uintptr_t)&record, 0);

    if (flags != chat->m_failureFlags) {
        chat->m_failureFlags = flags;
        const unsigned warning = (flags & CHAT_TEXT_FAIL_INVALID_CHAR) ? (unsigned)CHAT_INPUT_TEXT_WARN_INVALID
                                 : (flags & CHAT_TEXT_FAIL_TERRITORY) ? (unsigned)CHAT_INPUT_TEXT_WARN_TERRITORY
                                                                       : (unsigned)GM_CHAT_TEXT_NONE;
        FrameSendMessage(edit, GM_CHAT_INPUT_MSG_WARNING, warning, 0);
    }
    FrameSendMessage(edit, GM_CHAT_INPUT_MSG_REDRAW, 0, 0);
}

void GmChatInsertText(GmChat* chat, const wchar_t* text) {
    if (!chat || !text)
        return;
    if (chat->m_state == (int)CHAT_STATE_COLLAPSED)
        GmChatSetState(chat, CHAT_STATE_FILTERS, chat->m_tab);
    const unsigned edit = ChatInputMessage(chat);
    if (!edit)
        return;
    wchar_t current[CHAT_INPUT_BUFFER];
    ChatInputGetText(edit, current);
    const unsigned have = StrLen(current);
    const unsigned add = StrLen(text);
    if (have + add > CHAT_INPUT_INSERT_MAX) {
        CommCliPostCodedText(COMM_TYPE_FRIEND, TextEncodeId(CHAT_INPUT_TEXT_NOTICE_TOO_LONG));
        return;
    }
    wchar_t joined[CHAT_INPUT_INSERT_MAX + 1];
    StrCopy(joined, current, CHAT_INPUT_INSERT_MAX + 1);
    StrCopy(joined + have, text, CHAT_INPUT_INSERT_MAX + 1 - have);
    GmChatUpdateMessageLimit(chat);
    ChatInputSetMessage(chat, joined);
}

bool GmChatInputOnNotify(GmChat* chat, const FrameNotifyRecord* n) {
    if (!chat || !n)
        return false;
    const bool isMessage = n->childId == GM_CHAT_CHILD_EDIT_MESSAGE;
    const bool isName = n->childId == GM_CHAT_CHILD_EDIT_NAME;
    if (!isMessage && !isName)
        return false;
    switch (n->notifyId) {
        case CTL_EDIT_NOTIFY_CHANGED: {
            wchar_t text[CHAT_INPUT_BUFFER];
            ChatInputGetText(n->frameId, text);
            if (isMessage) {
                ChatEditSetMessage(text, FrameHasFocus(n->frameId) ? 1u : 0u);
            } else {
                ChatEditSetWhisperName(text, FrameHasFocus(n->frameId) ? 1u : 0u);
                GmChatUpdateMessageLimit(chat);
            }
            GmChatUpdateTextCheck(chat, chat->m_tab);
            return true;
        }
        case CHAT_INPUT_NOTIFY_COLOR:
            if (isMessage && n->param1) {
                *reinterpret_cast<uint32_t*>(n->param1) = ChatInputColor(chat);
                return true;
            }
            return false;
        case CHAT_INPUT_NOTIFY_KEY: {
            const FrameKeyRecord* key = reinterpret_cast<const FrameKeyRecord*>(n->param1);
            if (!key)
                return false;
            if (isMessage)
                ChatInputMessageKey(chat, n->frameId, key);
            else
                ChatInputNameKey(chat, n->frameId, key);
            return true;
        }
        default:
            return false;
    }
}
