// Chat log and login-server chat events.  Every line of the chat output is
// kept in a ring of 512 heap entries whose write position is also the
// oldest line; readers walk it from the oldest to the newest.  The login
// connection's chat events become lines on channels 10, 13 and 14.  A
// whisper passes the word filter first (a suppressed name or message drops
// it; the name shown is always the unfiltered one), waits in a queue while
// the log is not ready, and is then checked against the friends-only
// preference.  Each sender is remembered with the time of its last whisper:
// the alert sounds for a sender's first whisper and again after three
// minutes of silence.
#include "qv/chat/ctchatlog.h"

#include <string.h>
#include <wchar.h>

#include <string>

#include "base/os/win32/exe/errdump/ederror.h"
#include "base/rtl/array.h"
#include "base/rtl/file.h"
#include "base/rtl/log.h"
#include "base/rtl/rtltime.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "engine/sound/sound.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/gamelib/gcapi.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/chat/ctedit.h"
#include "qv/chat/ctfilter.h"
#include "qv/comm/commcli.h"
#include "qv/friend/friendapi.h"
#include "qv/party/cli/partycli.h"
#include "qv/pref/prapi.h"
#include "qv/trade/cli/tradecli.h"

namespace {

// Turns the login connection's posted events into chat lines and keeps the chat history in memory.
// ChatLogOnClientEvent sorts events by code, and the resulting lines go out through Post to the
// comm client, while ChatLogAddText fills the ring and ChatLogGetEntry reads it. ChatLogCreate has
// to run first, since s_log holds both the ring and the remembered senders. Whispers collect in
// s_pending until ChatLogSetEnabled delivers them; after ChatLogStop they queue again.
enum : unsigned {
    CODE_WHISPER = 45,
    CODE_RESULT = 46,
    CODE_NOTICE = 47,
    CODE_ACCOUNT = 48,
    CODE_TEXT = 49,
    CODE_COUNT = 50,

    TEXT_WHISPER = 1645,
    TEXT_REQUEST_FAILED = 1917,
    TEXT_LOGIN_NOTICE = 1925,
    TEXT_ACCOUNT = 1891,
    TEXT_TEXT = 1890,
    TEXT_COUNT = 1892,
    TEXT_COUNT_FULL = 1926,
    COUNT_FULL = 30,
    RESULT_TEXT_CHARS = 512,
    NAME_CHARS = 20,
};

struct LogEntry {
    unsigned channel;
    uint64_t fileTime;
    std::wstring text;
};

struct Sender {
    std::wstring name;
    unsigned lastMs;
};

struct Whisper {
    uint32_t value;
    wchar_t name[NAME_CHARS];
    std::wstring message;
};

// Owns its lines and senders. A slot stays null until the ring first reaches it, so readers must
// skip nulls.
struct ChatLog {
    unsigned writePos = 0;
    bool ready = false;
    LogEntry* entries[CHAT_LOG_LINES] = {};
    TArray<Sender*> senders{8};         // oldest use first
};

ChatLog* s_log;
struct WhisperQueue {
    TArray<Whisper*> queue{16};
    ~WhisperQueue() {
        for (Whisper*& w : queue) {
            delete w;
            w = nullptr;
        }
    }
};
WhisperQueue s_pending;
ChatAlertHook s_alertHook;

void Post(unsigned channel, const wchar_t* coded) {
    CommCliPostCodedText(channel, coded);
}

void PlayAlert() {
    wchar_t path[ARCHIVE_PATH_CHARS + 4];
    ArchiveFileIdToPath(CHAT_WHISPER_ALERT_FILE, path);
    if (s_alertHook)
        s_alertHook(path, CHAT_WHISPER_ALERT_FLAGS);
    else
        SoundPlay(path, CHAT_WHISPER_ALERT_FLAGS);
}

// With the preference on, a party member passes without needing a friend entry. Otherwise the
// entry's category decides: 1 and 3 pass, 4 passes only while the sender is the trade partner, and
// anything else is refused.
bool AcceptedSender(const wchar_t* name) {
    if (!PrefGetFlag(CHAT_PREF_WHISPERS_FRIENDS_ONLY))
        return true;
    const unsigned playerId = CharCliFindPlayerByName(name);
    if (playerId && PartyCliFindPartyMember(0, playerId, nullptr))
        return true;
    const FriendEntry* entry = FriendFindByCharacterName(name);
    if (!entry)
        return false;
    switch (entry->category) {
        case 1:
        case 3:
            return true;
        case 4:
            return TradeCliIsPartnerName(name);
        default:
            return false;
    }
}

void NoteSender(const wchar_t* name) {
    const unsigned now = TimeGetMs();
    TArray<Sender*>& senders = s_log->senders;
    // The order by last use lets expiry stop at the first sender still inside the quiet time. The
    // unsigned difference survives a wrap of the millisecond counter: last 0xFFFFFF00 and now
    // 0x100 give 512. At exactly 180000 ms the sender is dropped and alerts again.
    while (senders.Count() && now - senders.Ptr()[0]->lastMs >= CHAT_WHISPER_QUIET_MS) {
        delete senders.Ptr()[0];
        senders.RemoveAt(0);
    }
    Sender* sender = nullptr;
    for (unsigned i = 0; i < senders.Count(); ++i) {
        if (senders.Ptr()[i]->name == name) {
            sender = senders.Ptr()[i];
            // Taken out here and added back at the end below, which keeps the oldest-first order;
            // the Sender itself is reused.
            senders.RemoveAt(i);
            break;
        }
    }
    if (!sender) {
        sender = new Sender{name, now};
        PlayAlert();
    }
    sender->lastMs = now;
    senders.Add(sender);
}

// Runs at delivery, so a queued whisper is judged by the preference and friends of that moment,
// not of its arrival. A refused sender causes no alert, no whisper name and no line. The caller
// keeps ownership of w.
void ReceiveWhisper(const Whisper& w) {
    if (!AcceptedSender(w.name))
        return;
    if (s_log)
        NoteSender(w.name);
    ChatEditAddWhisperName(w.name);
    Post(COMM_TYPE_WHISPER, TextEncodeIdArgs(TEXT_WHISPER, (unsigned)TEXT_PARAM_STR1, w.name,
                                             (unsigned)TEXT_PARAM_STR1 + 1, w.message.c_str(), 0u));
}

// A text of the event data of at most chars characters, terminated.
std::wstring EventText(const uint8_t* data, unsigned bytes, unsigned chars) {
    // The division ignores an odd last byte. Callers pass 0xFFFFFFFF for chars when the data size
    // alone should limit the text.
    const unsigned available = bytes / sizeof(wchar_t);
    const wchar_t* text = reinterpret_cast<const wchar_t*>(data);
    std::wstring out;
    for (unsigned i = 0; i < available && i < chars && text[i]; ++i)
        out += text[i];
    return out;
}

uint32_t Word(const uint8_t* data, unsigned offset) {
    uint32_t v;
    memcpy(&v, data + offset, 4);
    return v;
}

// The data holds a 4-byte value, 20 name characters of 2 bytes and then the message, which starts
// at 4 + 40 = 44. An event of exactly 44 bytes passes the size test but is dropped for its empty
// message.
void OnWhisper(const uint8_t* data, unsigned bytes) {
    if (bytes < 4 + NAME_CHARS * 2) {
        LogMsg(LOG_SEVERITY_WARNING, "Chat: whisper of %u bytes ignored", bytes);
        return;
    }
    Whisper* w = new Whisper();
    w->value = Word(data, 0);
    const std::wstring name = EventText(data + 4, NAME_CHARS * 2, NAME_CHARS - 1);
    w->message = EventText(data + 44, bytes - 44, 0xFFFFFFFFu);
    std::wstring filteredName = name;
    const unsigned level = PrefGetChatFilterLevel();
    ChatFilterText(&filteredName[0], level);
    ChatFilterText(&w->message[0], level);
    if (!filteredName.c_str()[0] || !w->message.c_str()[0]) {
        delete w;
        return;
    }
    // The filter works in place and may leave an earlier terminator, which does not change size();
    // the resize makes the length match the text.
    w->message.resize(wcslen(w->message.c_str()));
    wcsncpy(w->name, name.c_str(), NAME_CHARS - 1);     // the name as sent, never censored
    if (!s_log->ready) {
        s_pending.queue.Add(w);
        return;
    }
    ReceiveWhisper(*w);
    delete w;
}

// The data holds code, number and two fields of 512 characters, at byte 8 and at 8 + 1024 = 1032,
// so 2056 bytes are needed. A code without a result text returns before any side effect.
void OnResult(const uint8_t* data, unsigned bytes) {
    if (bytes < 8 + RESULT_TEXT_CHARS * 4) {
        LogMsg(LOG_SEVERITY_WARNING, "Chat: result of %u bytes ignored", bytes);
        return;
    }
    unsigned code = Word(data, 0);
    const uint32_t number = Word(data, 4);
    const std::wstring first = EventText(data + 8, RESULT_TEXT_CHARS * 2, RESULT_TEXT_CHARS - 1);
    const std::wstring second = EventText(data + 8 + RESULT_TEXT_CHARS * 2, RESULT_TEXT_CHARS * 2,
                                          RESULT_TEXT_CHARS - 1);
    const unsigned textId = CommGetResultTextId(code);
    if (!textId)
        return;
    // textId was looked up before code becomes 2, so 118 gives two lines: the request-failed text,
    // then its own result text. As code 2 it also shares the step that passes the first string on
    // as a whisper name.
    if (code == 118) {
        Post(COMM_TYPE_SYSTEM, TextEncodeIdArgs(TEXT_REQUEST_FAILED, (unsigned)TEXT_PARAM_STR1, first.c_str(), 0u));
        code = 2;
    }
    if (code == 2) {
        ChatEditAddWhisperName(first.c_str());
    } else if (code == 123) {
        GcLogin(nullptr, nullptr, nullptr, nullptr);
        return;
    } else if (code == 231) {
        const uint32_t record[3] = {0, 0, 1};
        FrameBroadcastMessage(CHAT_MSG_LOGIN_NOTICE, reinterpret_cast<uintptr_t>(record), 0);
    }
    Post(COMM_TYPE_SYSTEM, TextEncodeIdArgs(textId, (unsigned)TEXT_PARAM_NUM1, number, (unsigned)TEXT_PARAM_STR1,
                                            first.c_str(), (unsigned)TEXT_PARAM_STR1 + 1, second.c_str(), 0u));
}

// Codes outside 45 to 50 are left alone before s_log is tested, so a missing log asserts for chat
// codes only. The data follows directly after the record, and its size is tested before it is
// read.
void ChatLogOnClientEvent(const EventHdr&, const void* eventData) {
    const EventPostedRecord* rec = static_cast<const EventPostedRecord*>(eventData);
    if (!rec || rec->code < CODE_WHISPER || rec->code > CODE_COUNT)
        return;
    if (!s_log) {
        AssertFail("s_log", __FILE__, __LINE__);
        return;
    }
    const uint8_t* data = reinterpret_cast<const uint8_t*>(rec + 1);
    const unsigned bytes = rec->bytes;
    switch (rec->code) {
        case CODE_WHISPER:
            OnWhisper(data, bytes);
            break;
        case CODE_RESULT:
            OnResult(data, bytes);
            break;
        case CODE_NOTICE:
            if (bytes >= 4 && Word(data, 0))
                Post(COMM_TYPE_LOGIN, TextEncodeId(TEXT_LOGIN_NOTICE));
            break;
        case CODE_ACCOUNT: {
            GcAccountInfo info;
            if (bytes >= GC_ID_BYTES && GcGetAccountInfoList(data, &info)) {
                wchar_t name[GC_CHAR_NAME_CHARS + 1] = {};
                memcpy(name, info.name, sizeof(info.name));
                Post(COMM_TYPE_SYSTEM, TextEncodeIdArgs(TEXT_ACCOUNT, (unsigned)TEXT_PARAM_STR1, name, 0u));
            }
            break;
        }
        case CODE_TEXT: {
            if (bytes < 4)
                break;
            const uint32_t code = Word(data, 0);
            // Code 0 takes the general text; another code is dropped when it has no result text.
            // With 44 bytes or fewer the line is still posted, with an empty string.
            const unsigned textId = code ? CommGetResultTextId(code) : TEXT_TEXT;
            if (!textId)
                break;
            const std::wstring text = bytes > 44 ? EventText(data + 44, bytes - 44, 0xFFFFFFFFu) : std::wstring();
            Post(COMM_TYPE_SYSTEM, TextEncodeIdArgs(textId, (unsigned)TEXT_PARAM_STR1, text.c_str(), 0u));
            break;
        }
        case CODE_COUNT: {
            if (bytes < 4)
                break;
            const uint32_t count = Word(data, 0);
            Post(COMM_TYPE_SYSTEM, TextEncodeIdArgs(TEXT_COUNT, (unsigned)TEXT_PARAM_NUM1, count, 0u));
            if (count >= COUNT_FULL)
                Post(COMM_TYPE_SYSTEM, TextEncodeId(TEXT_COUNT_FULL));
            break;
        }
        default:
            break;
    }
}

// Channel -> filter preference flag (PREF_FLAGS: none).
const unsigned kFilterFlags[COMM_TYPES] = {4, 9, PREF_FLAGS, 8, PREF_FLAGS, PREF_FLAGS, 6, PREF_FLAGS,
                                           PREF_FLAGS, 7, PREF_FLAGS, 9, 10, PREF_FLAGS, PREF_FLAGS};

bool IsBlank(wchar_t c) {
    return c == 32 || (c >= 9 && c <= 13);
}

}  // namespace

// A second call keeps the existing log. The log is made before the handler is set because the
// handler asserts without one; ready starts false, so whispers queue at first.
void ChatLogCreate() {
    if (s_log)
        return;
    s_log = new ChatLog();
    EventSetHandler(EVENT_POSTED, ChatLogOnClientEvent, 0);
}

void ChatLogDestroy() {
    for (Whisper*& w : s_pending.queue) {
        delete w;
        w = nullptr;
    }
    s_pending.queue.Clear();
    // The handler goes before the log is freed, so no event can reach a freed log.
    EventRemoveHandler(EVENT_POSTED, ChatLogOnClientEvent);
    if (!s_log)
        return;
    for (LogEntry*& entry : s_log->entries) {
        delete entry;
        entry = nullptr;
    }
    for (Sender*& sender : s_log->senders) {
        delete sender;
        sender = nullptr;
    }
    delete s_log;
    s_log = nullptr;
}

void ChatInitialize() {
    ChatLogCreate();
    ChatEditResetState(false);
    ChatEditSetEventHandler(false);
    ChatEditSetEventHandler(true);
}

void ChatLogShutdown() {
    ChatLogDestroy();
    ChatEditResetState(true);
    ChatEditSetEventHandler(false);
}

void ChatLogSetEnabled() {
    if (!s_log) {
        AssertFail("s_log", __FILE__, __LINE__);
        return;
    }
    s_log->ready = true;
    TArray<Whisper*> queued;
    // ready is already true, so a whisper arriving during the deliveries bypasses the queue. The
    // swap leaves s_pending empty, which makes this loop the sole owner of the queued whispers;
    // they go out in order of arrival.
    queued.Swap(s_pending.queue);
    for (Whisper*& w : queued) {
        ReceiveWhisper(*w);
        delete w;
        w = nullptr;
    }
}

// Holds back whispers only; ChatLogAddText does not look at ready and still adds lines.
void ChatLogStop() {
    if (s_log)
        s_log->ready = false;
}

void ChatLogAddText(const wchar_t* codedText, unsigned channel) {
    if (!s_log)
        return;
    if (!codedText) {
        AssertFail("text", __FILE__, __LINE__);
        return;
    }
    if (channel == COMM_TYPE_FRIEND)
        return;
    // The text is copied before the old line is deleted, so codedText may point into the very
    // entry being replaced. Once the ring is full, that entry is the oldest line; after slot 511
    // writePos returns to 0.
    LogEntry* entry = new LogEntry{channel, TimeGetFileTime(), codedText};
    delete s_log->entries[s_log->writePos];
    s_log->entries[s_log->writePos] = entry;
    s_log->writePos = (s_log->writePos + 1) % CHAT_LOG_LINES;
}

// A position counts from the oldest slot, not from slot 0. With three lines logged writePos is 3,
// positions 0 to 508 meet null slots, and 509 maps to (509 + 3) % 512 = 0, the first line;
// *position then becomes 510. The returned text belongs to the ring and ends with its entry. A
// line added during a walk shifts the others down by one, so the walk would skip a line.
const wchar_t* ChatLogGetEntry(unsigned* position, unsigned* channel, uint64_t* fileTime) {
    if (!position) {
        AssertFail("index", __FILE__, __LINE__);
        return nullptr;
    }
    if (!channel) {
        AssertFail("type", __FILE__, __LINE__);
        return nullptr;
    }
    if (!s_log)
        return nullptr;
    for (unsigned i = *position; i < CHAT_LOG_LINES; ++i) {
        const LogEntry* entry = s_log->entries[(i + s_log->writePos) % CHAT_LOG_LINES];
        if (entry) {
            *position = i + 1;
            *channel = entry->channel;
            if (fileTime)
                *fileTime = entry->fileTime;
            return entry->text.c_str();
        }
    }
    *position = CHAT_LOG_LINES;
    *channel = COMM_TYPES;
    if (fileTime)
        *fileTime = 0;
    return nullptr;
}

// An out-of-range channel asserts and counts as having no flag. Channels 1 and 11 share flag 9, so
// one preference filters both; 10, 13 and 14 have none and are never filtered.
unsigned ChatGetCommTypeFilterFlag(unsigned channel) {
    if (channel >= COMM_TYPES) {
        AssertFail("commType < COMM_TYPES", __FILE__, __LINE__);
        return PREF_FLAGS;
    }
    return kFilterFlags[channel];
}

bool ChatIsCommTypeFiltered(unsigned channel) {
    const unsigned flag = ChatGetCommTypeFilterFlag(channel);
    return flag != PREF_FLAGS && PrefGetFlag(flag) != 0;
}

bool ChatIsNotCommType7(unsigned value) {
    return value != 7;
}

// Each word is copied together with the whitespace before it, so the blank before a bracketed word
// is left out: "Ann Lee (x)" gives "Ann Lee". A bracket inside a word does not stop the copy:
// "a(b) [c]" gives "a(b)".
void ChatCopyUntilBracket(wchar_t* dest, const wchar_t* source, unsigned destCharCount) {
    if (!dest) {
        AssertFail("dest", __FILE__, __LINE__);
        return;
    }
    if (!source) {
        AssertFail("source", __FILE__, __LINE__);
        return;
    }
    if (!destCharCount) {
        AssertFail("destCharCount", __FILE__, __LINE__);
        return;
    }
    unsigned out = 0;
    const wchar_t* p = source;
    while (*p) {
        // Whitespace, then a word.
        const wchar_t* wordStart = p;
        while (*wordStart && IsBlank(*wordStart))
            ++wordStart;
        if (!*wordStart || *wordStart == L'(' || *wordStart == L'[')
            break;
        const wchar_t* wordEnd = wordStart;
        while (*wordEnd && !IsBlank(*wordEnd))
            ++wordEnd;
        // The last place is reserved for the terminator, so longer text is cut and a count of 1
        // gives an empty string.
        for (const wchar_t* c = p; c < wordEnd && out + 1 < destCharCount; ++c)
            dest[out++] = *c;
        p = wordEnd;
    }
    dest[out] = 0;
}

void ChatLogSetAlertHook(ChatAlertHook hook) {
    s_alertHook = hook;
}
