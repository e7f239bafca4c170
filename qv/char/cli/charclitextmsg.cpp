// Text and notice messages: most handlers repackage the message's fields
// into a record and broadcast it to the windows.  Two texts arrive in
// pieces: a player's (or agent's, or named sender's) coded line gathers in
// accumPlayerText and an agent's dialogue text in accumAgentText; each
// piece overwrites the previous terminator, so "ab" + "cd" gives "abcd".
//
// Posting the player text: a string that is not a well-formed coded string
// is dropped with "Invalid coded string received from server"; a line from
// a sender in the ignore category of the friend list is dropped silently;
// otherwise player ids in it become names (TextFilterCoded, parameter types
// 13-15) and it is broadcast.  Every posting empties the text.  A posting
// that arrives before any piece has nothing to post and is dropped with a
// log line: null never reaches the coded-string functions.
#include "qv/char/cli/charclitextmsg.h"
#include "qv/char/cli/charclion.h"

#include <string.h>

#include "base/rtl/log.h"
#include "base/rtl/str.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "qv/char/chardata.h"
#include "qv/char/cli/charcliint.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/comm/commcli.h"
#include "qv/friend/friendapi.h"

namespace {

const unsigned kCharTextPlayerParamFirst = 13, kCharTextPlayerParamLast = 15;
const unsigned kCharTextSenderGrammarSlot = 6;

void CharTextAppend(TArray<wchar_t>* text, const wchar_t* piece) {
    const unsigned n = piece ? StrLen(piece) : 0;
    const unsigned count = text->Count();
    text->SetCount(count ? count - 1 : 0);
    wchar_t* dest = text->Grow(n + 1);
    if (!dest) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCli: no memory for a text piece of %u characters", n);
        text->Clear();
        return;
    }
    if (n)
        memcpy(dest, piece, (size_t)n * sizeof(wchar_t));
    dest[n] = 0;
}

// Step 1 of every posting: the assembled text, or null when the posting
// must stop (nothing assembled, or not a coded string; the text is then
// emptied).
const wchar_t* CharTextTake(CharClientContext* context, const char* handler) {
    TArray<wchar_t>& text = context->accumPlayerText;
    if (!text.Count()) {
        LogMsg(LOG_SEVERITY_WARNING, "%s: no text was assembled, nothing posted", handler);
        return nullptr;
    }
    if (!TextValidateCoded(text.Ptr())) {
        LogMsg(LOG_SEVERITY_WARNING, "Invalid coded string received from server");
        text.Clear();
        return nullptr;
    }
    return text.Ptr();
}

bool CharTextNameIgnored(const wchar_t* name) {
    return name && name[0] && FriendHasNameInCategory2(name);
}

// Step 2: whether a player's line is to be dropped (class bits in the id,
// or a sender the player ignores).
bool CharTextPlayerDropped(CharClientContext* context, uint32_t playerId, const char* handler) {
    if (!playerId)
        return false;
    if (playerId & CHAR_CLASS_BASE_MASK) {
        LogMsg(LOG_SEVERITY_WARNING, "%s(%u): a player id with class bits, text dropped", handler, playerId);
        return true;
    }
    return playerId < context->players.size() && CharTextNameIgnored(context->players[playerId].name.Get());
}

const wchar_t* CharTextFilter(const wchar_t* text) {
    return TextFilterCoded(text, kCharTextPlayerParamFirst, kCharTextPlayerParamLast, CharCliGetPlayerName);
}

const wchar_t* CharTextOrNull(const wchar_t* text) {
    return text && text[0] ? text : nullptr;
}

}  // namespace

// ---- texts in pieces ------------------------------------------------------

void CharCliOnCodedTextPart(const wchar_t* text) {
    CharTextAppend(&CharCliGetContext()->accumPlayerText, text);
}

void CharCliOnDialogTextPart(const wchar_t* text) {
    CharTextAppend(&CharCliGetContext()->accumAgentText, text);
}

void CharCliOnCodedTextFromPlayer(uint32_t value, uint32_t value2) {
    CharClientContext* context = CharCliGetContext();
    const wchar_t* text = CharTextTake(context, "CharCliOnCodedTextFromPlayer");
    if (!text)
        return;
    if (CharTextPlayerDropped(context, value, "CharCliOnCodedTextFromPlayer")) {
        context->accumPlayerText.Clear();
        return;
    }
    // The chat output has channels 0-14; another byte names none of them.
    if (value2 >= COMM_TYPES) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnCodedTextFromPlayer(%u, %u): no chat channel %u, text dropped", value,
               value2, value2);
        context->accumPlayerText.Clear();
        return;
    }
    const wchar_t* filtered = CharTextFilter(text);
    const uint32_t sender = value ? value : context->playerControlledId;
    if (sender && sender < context->players.size()) {
        const uint32_t grammar = CharDataAppearanceGet(kCharTextSenderGrammarSlot, context->players[sender].record[3]);
        filtered = TextAppendId(filtered, grammar ? CHAR_TEXT_ID_SENDER_ALT : CHAR_TEXT_ID_SENDER);
    }
    CommCliPostCodedText(value2, filtered);
    context->accumPlayerText.Clear();
}

void CharCliOnCodedTextFromPlayerB(uint32_t value, uint32_t value2) {
    CharClientContext* context = CharCliGetContext();
    const wchar_t* text = CharTextTake(context, "CharCliOnCodedTextFromPlayerB");
    if (!text)
        return;
    if (CharTextPlayerDropped(context, value, "CharCliOnCodedTextFromPlayerB")) {
        context->accumPlayerText.Clear();
        return;
    }
    const CharUiCodedFromPlayer record = {value2, CharTextFilter(text), value};
    FrameBroadcastMessage(CHAR_UI_CODED_FROM_PLAYER_B, (uintptr_t)&record, 0);
    context->accumPlayerText.Clear();
}

void CharCliOnCodedTextFromAgent(uint32_t agent, uint32_t value, const wchar_t* text) {
    CharClientContext* context = CharCliGetContext();
    const wchar_t* assembled = CharTextTake(context, "CharCliOnCodedTextFromAgent");
    if (!assembled)
        return;
    const CharUiCodedFromAgent record = {value, CharTextFilter(assembled), text, agent, 0};
    FrameBroadcastMessage(CHAR_UI_CODED_FROM_AGENT, (uintptr_t)&record, 0);
    context->accumPlayerText.Clear();
}

void CharCliOnCodedTextFromName(uint32_t value, const wchar_t* text, const wchar_t* text2) {
    CharClientContext* context = CharCliGetContext();
    const wchar_t* assembled = CharTextTake(context, "CharCliOnCodedTextFromName");
    if (!assembled)
        return;
    if (!CharTextNameIgnored(text)) {
        const CharUiCodedFromName record = {value, CharTextFilter(assembled), text, text2};
        FrameBroadcastMessage(CHAR_UI_CODED_FROM_NAME, (uintptr_t)&record, 0);
    }
    context->accumPlayerText.Clear();
}

void CharCliOnDialogTextEnd(uint32_t agent) {
    CharClientContext* context = CharCliGetContext();
    if (context->playerControlledChar)
        CharObjFaceAgent(context->playerControlledChar, agent);
    TArray<wchar_t>& text = context->accumAgentText;
    const CharUiDialogEnd record = {1, agent, text.Count() && text[0] ? text.Ptr() : nullptr};
    FrameBroadcastMessage(CHAR_UI_DIALOG_END, (uintptr_t)&record, 0);
    CharCliGetContext()->accumAgentText.Clear();
}

// ---- texts -----------------------------------------------------------------

void CharCliOnDialogText(const CharDialogTextRecord& record) {
    FrameBroadcastMessage(CHAR_UI_DIALOG_TEXT, (uintptr_t)&record, 0);
}

void CharCliOnViewText(const wchar_t* text) {
    FrameBroadcastMessage(CHAR_UI_VIEW_TEXT, (uintptr_t)text, 0);
}

void CharCliOnViewMessage(const wchar_t* text, const wchar_t* text2, uint32_t value, uint32_t value2) {
    const CharUiViewMessage record = {CharTextOrNull(text), CharTextOrNull(text2), value, -1.0f, value2};
    FrameBroadcastMessage(CHAR_UI_VIEW_MESSAGE, (uintptr_t)&record, 0);
}

void CharCliOnNamedText(uint32_t agent, const wchar_t* text, uint32_t value, const wchar_t* text2) {
    const CharUiNamedText record = {agent, text, text2, 0, value};
    FrameBroadcastMessage(CHAR_UI_NAMED_TEXT, (uintptr_t)&record, 0);
}

void CharCliOnAgentText(uint32_t agent, const wchar_t* text) {
    const CharUiAgentText record = {agent, text, 0, 0};
    FrameBroadcastMessage(CHAR_UI_AGENT_TEXT, (uintptr_t)&record, 0);
}

void CharCliOnViewTexts(uint32_t value, uint32_t value2, uint32_t value3, const wchar_t* text, const wchar_t* text2) {
    const CharUiViewTexts record = {value, text, value2, text2, value3};
    FrameBroadcastMessage(CHAR_UI_VIEW_TEXTS, (uintptr_t)&record, 0);
}

void CharCliOnNamedValue(const wchar_t* text, uint32_t value) {
    const CharUiNamedValue record = {value, text};
    FrameBroadcastMessage(CHAR_UI_NAMED_VALUE, (uintptr_t)&record, 0);
}

void CharCliOnHint(uint32_t value, const wchar_t* text, uint32_t value2, uint32_t value3, uint32_t value4) {
    if (value & CHAR_HINT_ID_BIT_CLIENT) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnHint(0x%08X): a hint id of the client's own, dropped", value);
        return;
    }
    const CharUiHint record = {value, text, value3, value2 * 1000u + 500u, value4};
    FrameBroadcastMessage(CHAR_UI_HINT, (uintptr_t)&record, 0);
}

// ---- values and notices -------------------------------------------------------

void CharCliOnViewValue(uint32_t value) {
    FrameBroadcastMessage(CHAR_UI_VIEW_VALUE, (uintptr_t)&value, 0);
}

void CharCliOnScaledValue(uint32_t value, uint32_t value2) {
    const CharUiScaledValue record = {value2, (float)(value / 5.0)};
    FrameBroadcastMessage(CHAR_UI_SCALED_VALUE, (uintptr_t)&record, 0);
}

void CharCliOnScriptFloatPair(float value, float value2) {
    const CharUiFloatPair record = {value, value2};
    FrameBroadcastMessage(CHAR_UI_SCRIPT_FLOAT_PAIR, (uintptr_t)&record, 0);
}

void CharCliOnViewFloatTriple(float value, float value2, uint32_t agent) {
    const CharUiFloatTriple record = {value, value2, agent};
    FrameBroadcastMessage(CHAR_UI_VIEW_FLOAT_TRIPLE, (uintptr_t)&record, 0);
}

void CharCliOnFloatPointNotice(float value, float value2, const MapPoint& point) {
    const CharUiFloatPoint record = {value, value2, point.x, point.y, point.plane, 0};
    FrameBroadcastMessage(CHAR_UI_FLOAT_POINT, (uintptr_t)&record, 0);
}

void CharCliOnBitQuery(uint32_t agent, uint32_t value) {
    const CharClientContext* context = CharCliGetContext();
    const CharUiBitQuery record = {value, agent, BitArrayTest(&context->skillCopies.ownedSkills, value) ? 1u : 0u};
    FrameBroadcastMessage(CHAR_UI_BIT_QUERY, (uintptr_t)&record, 0);
}

void CharCliOnAgentNotice(const CharAgentNoticeRecord& record) {
    switch (record.kind) {
        case 0: {
            const CharUiAgentFlags flags = {record.agent, record.value & 1, record.value & 2};
            FrameBroadcastMessage(CHAR_UI_AGENT_NOTICE_FLAGS, (uintptr_t)&flags, 0);
            break;
        }
        case 1: {
            uint32_t agent = record.agent;
            FrameBroadcastMessage(CHAR_UI_AGENT_NOTICE, (uintptr_t)&agent, 0);
            break;
        }
        case 2: {
            const CharUiAgentValue pair = {record.agent, record.value};
            FrameBroadcastMessage(CHAR_UI_AGENT_NOTICE_VALUE, (uintptr_t)&pair, 0);
            break;
        }
        case 3: FrameBroadcastMessage(CHAR_UI_AGENT_NOTICE_3, 0, 0); break;
        case 4: FrameBroadcastMessage(CHAR_UI_AGENT_NOTICE_4, 0, 0); break;
        case 5: FrameBroadcastMessage(CHAR_UI_AGENT_NOTICE_5, 0, 0); break;
        default: break;
    }
}
