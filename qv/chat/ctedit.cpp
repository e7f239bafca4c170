// The chat edit line's model.  The history is a list of sent texts, oldest
// first, with a cursor that is either outside the list (not browsing) or
// sits between two of its texts; the text shown is the one just before the
// cursor.  The remembered text is the one last sent or last shown when a
// line was sent, from which browsing starts again.
#include "qv/chat/ctedit.h"

#include <iterator>
#include <list>
#include <string>
#include <string.h>
#include <wchar.h>

#include "base/os/win32/exe/errdump/ederror.h"
#include "engine/event/event.h"
#include "engine/frame/frame.h"
#include "engine/text/text.h"
#include "engine/text/textcoded.h"
#include "net/gamelib/gcauth.h"
#include "qv/char/cli/charcliplayer.h"
#include "qv/chat/ctchatlog.h"
#include "qv/friend/friendapi.h"
#include "qv/guild/cli/guildcli.h"
#include "qv/mission/cli/missioncli.h"
#include "qv/party/cli/partycli.h"

namespace {

// Keeps the state behind the chat line in one process-wide object, reached through State().
// Whisper partners feed Rebuild, which gathers names from four sources into a fresh set, swaps it
// in and broadcasts only a real change. Gathering names and rebuilding need the enabled flag,
// while fragments and history work without it. Browsing links a cursor into the history,
// ChatEditHistoryReset unlinks it, and the next step in either direction starts again from the
// remembered text.
typedef std::list<std::wstring> TextList;

struct Fragment {
    TArray<wchar_t> text{32};
    uint32_t hadFocus = 0;
};

struct ChatEditState {
    bool enabled = false;
    Fragment message;
    Fragment whisperName;
    TextList whisperNames;              // most recent first
    TextList history;                   // oldest first
    // While false, the cursor may refer to an erased text; both stepping functions set it anew
    // before reading it.
    bool cursorLinked = false;
    TextList::iterator cursor;          // the text after the cursor (end: none)
    TextList::iterator remembered;      // history.end(): none
    TArray<wchar_t> suggestions{64};

    // The history must stay declared above the two iterators, since members are initialized in
    // declaration order. The iterators belong to this object's own list, so a copied state would
    // point into the other one.
    ChatEditState() : cursor(history.end()), remembered(history.end()) {}
};

ChatEditState& State() {
    static ChatEditState s_state;
    return s_state;
}

// The terminator is counted, so "abc" stores 4 characters and even an empty text stores 1. A count
// of 0 therefore means that nothing is held, which is what ChatEditHasFragments tests. A null text
// leaves the fragment as it was.
void StoreFragment(Fragment& fragment, const wchar_t* text, unsigned hadFocus) {
    if (!text) {
        AssertFail("text", __FILE__, __LINE__);
        return;
    }
    fragment.text.Set(text, (unsigned)wcslen(text) + 1);
    fragment.hadFocus = hadFocus;
}

// A return of 0 means either a cleared focus flag or a failure; on failure both outputs stay
// untouched. The last parameter is the expression the assertion reports, so that it tells the two
// fragments apart.
unsigned CopyFragment(const Fragment& fragment, TArray<wchar_t>* text, unsigned* hadFocus, const char* nonEmpty) {
    if (!text || !hadFocus) {
        AssertFail(text ? "hadFocus" : "text", __FILE__, __LINE__);
        return 0;
    }
    if (!fragment.text.Count()) {
        AssertFail(nonEmpty, __FILE__, __LINE__);
        return 0;
    }
    text->Set(const_cast<TArray<wchar_t>&>(fragment.text).Ptr(), fragment.text.Count());
    *hadFocus = fragment.hadFocus;
    return fragment.hadFocus;
}

bool SameName(const std::wstring& a, const wchar_t* b) {
    return !wcsncmp(a.c_str(), b, CHAT_EDIT_NAME_CHARS);
}

// The terminator goes in with each coded string, as it is the only separator between the set's
// entries.
void AppendSuggestion(TArray<wchar_t>& set, const wchar_t* name) {
    const wchar_t* coded = TextEncodeIdArgs(CHAT_EDIT_SUGGESTION_TEXT, (unsigned)TEXT_PARAM_STR1, name, 0u);
    if (coded)
        set.Append(coded, (unsigned)wcslen(coded) + 1);
}

// While disabled this returns early and the previous set stays in place. Otherwise the order is
// recent partners, party, friends, guild.
void Rebuild() {
    ChatEditState& s = State();
    if (!s.enabled)
        return;
    TArray<wchar_t> fresh{64};
    const wchar_t* ownName = GuildCliGetOwnMemberName();
    // The comparisons below need a non-null pointer.
    if (!ownName)
        ownName = L"";
    for (const std::wstring& name : s.whisperNames)
        if (wcscmp(name.c_str(), ownName))
            AppendSuggestion(fresh, name.c_str());
    const uint32_t localPlayer = MissionCliGetPlayerId();
    const unsigned members = PartyCliGetPartyMemberCount(0);
    for (unsigned n = 0; n < members; ++n) {
        const PartyMember* member = PartyCliGetPartyMember(0, n);
        // The own player is left out by id here; the other three sources leave it out by name.
        if (!member || !(member->flags & 0x1) || member->playerId == localPlayer)
            continue;
        const wchar_t* name = CharCliGetPlayerAltName(member->playerId);
        if (!name)
            continue;
        wchar_t cut[64];
        ChatCopyUntilBracket(cut, name, 64);
        AppendSuggestion(fresh, cut);
    }
    unsigned cursor = 0;
    while (const FriendEntry* entry = FriendEnum(&cursor))
        if (entry->status && wcscmp(entry->characterName, ownName))
            AppendSuggestion(fresh, entry->characterName);
    cursor = 0;
    while (const GuildMember* member = GuildCliEnumMembers(&cursor))
        if (member->valueG && wcscmp(member->displayName, ownName))
            AppendSuggestion(fresh, member->displayName);
    // The sizes are compared first, so memcmp runs only over two sets of equal, nonzero length.
    const bool changed = fresh.Count() != s.suggestions.Count() ||
                         (fresh.Count() && memcmp(fresh.Ptr(), s.suggestions.Ptr(), fresh.Bytes()));
    // Swapped before the broadcast, because the message carries the address of the stored set and
    // receivers must find the new names there.
    s.suggestions.Swap(fresh);
    if (changed)
        FrameBroadcastMessage(CHAT_EDIT_MSG_SUGGESTIONS, reinterpret_cast<uintptr_t>(&s.suggestions), 0);
}

void ChatEditOnClientEvent(const EventHdr&, const void* data) {
    const EventPostedRecord* rec = static_cast<const EventPostedRecord*>(data);
    if (rec && (rec->code == GC_CODE_FRIEND || rec->code == GC_CODE_AUTH_NOTICE_44))
        Rebuild();
}

// Behind the friend list's handler, so that the suggestions see its change.
const int CHAT_EDIT_EVENT_PRIORITY = -1;

}  // namespace

// Rebuilds at once, since changes that came in while disabled were ignored.
void ChatEditEnable() {
    State().enabled = true;
    Rebuild();
}

// Only stops further tracking; the names and suggestions gathered so far remain.
void ChatEditDisable() {
    State().enabled = false;
}

void ChatEditSetMessage(const wchar_t* text, unsigned hadFocus) {
    StoreFragment(State().message, text, hadFocus);
}

void ChatEditSetWhisperName(const wchar_t* text, unsigned hadFocus) {
    StoreFragment(State().whisperName, text, hadFocus);
}

bool ChatEditHasFragments() {
    const ChatEditState& s = State();
    return s.message.text.Count() && s.whisperName.text.Count();
}

unsigned ChatEditGetMessage(TArray<wchar_t>* text, unsigned* hadFocus) {
    return CopyFragment(State().message, text, hadFocus, "s_fragmentMessage.Count()");
}

unsigned ChatEditGetWhisperName(TArray<wchar_t>* text, unsigned* hadFocus) {
    return CopyFragment(State().whisperName, text, hadFocus, "s_fragmentWhisperName.Count()");
}

void ChatEditGetEncodedTexts(TArray<wchar_t>* set) {
    if (!set) {
        AssertFail("packedEncodedTextSet", __FILE__, __LINE__);
        return;
    }
    ChatEditState& s = State();
    set->Set(s.suggestions.Ptr(), s.suggestions.Count());
}

// The pointer leads into the list's own string, so it lasts only until that entry is reused or the
// names are cleared.
const wchar_t* ChatEditGetLastWhisperName() {
    const ChatEditState& s = State();
    return s.whisperNames.empty() ? nullptr : s.whisperNames.front().c_str();
}

void ChatEditAddWhisperName(const wchar_t* name) {
    ChatEditState& s = State();
    if (!s.enabled || !name)
        return;
    for (TextList::iterator it = s.whisperNames.begin(); it != s.whisperNames.end(); ++it) {
        if (SameName(*it, name)) {
            // Splicing relinks the node without copying the string. The suggestions are not
            // rebuilt here and keep their order until the next rebuild.
            s.whisperNames.splice(s.whisperNames.begin(), s.whisperNames, it);
            return;
        }
    }
    TextList::iterator node;
    if (s.whisperNames.size() < CHAT_EDIT_WHISPER_NAMES) {
        s.whisperNames.push_front(std::wstring());
        node = s.whisperNames.begin();
    } else {
        node = std::prev(s.whisperNames.end());      // the oldest, where it stands
    }
    // Cut to the length SameName compares, so a longer form of the same name finds this entry
    // again.
    node->assign(name, wcsnlen(name, CHAT_EDIT_NAME_CHARS));
    // Runs before the move to the front, so with a full list the new name still stands last among
    // the partners in this set.
    Rebuild();
    s.whisperNames.splice(s.whisperNames.begin(), s.whisperNames, node);
}

void ChatEditAddHistory(const wchar_t* text) {
    if (!text || !text[0]) {
        AssertFail("length", __FILE__, __LINE__);
        return;
    }
    ChatEditState& s = State();
    if (s.cursorLinked) {
        // The shown text is the one before the cursor; at the list's start there is none. Sending
        // it unchanged adds nothing, but an equal text elsewhere in the history does not prevent
        // adding.
        s.remembered = s.cursor == s.history.begin() ? s.history.end() : std::prev(s.cursor);
        if (s.remembered != s.history.end() && *s.remembered == text)
            return;
    } else {
        s.remembered = s.history.end();
    }
    if (s.history.size() >= CHAT_EDIT_HISTORY_TEXTS) {
        // pop_front would erase the text the cursor refers to, so the cursor steps off it first.
        // The remembered iterator needs no such care, as it is set anew below.
        if (s.cursorLinked && s.cursor == s.history.begin())
            ++s.cursor;
        s.history.pop_front();
    }
    s.history.push_back(text);
    s.remembered = std::prev(s.history.end());
}

// With texts A, B, C and none remembered, repeated calls give C, B, A and then A again: the cursor
// stops just after the oldest text. Null comes back only when no text precedes the cursor.
const wchar_t* ChatEditHistoryOlder() {
    ChatEditState& s = State();
    if (!s.cursorLinked) {
        s.cursor = s.remembered == s.history.end() ? s.history.end() : std::next(s.remembered);
        s.cursorLinked = true;
    } else if (s.cursor != s.history.begin() && std::prev(s.cursor) != s.history.begin()) {
        --s.cursor;
    }
    return s.cursor == s.history.begin() ? nullptr : std::prev(s.cursor)->c_str();
}

const wchar_t* ChatEditHistoryNewer() {
    ChatEditState& s = State();
    if (!s.cursorLinked) {
        s.cursor = s.remembered == s.history.end() ? s.history.end() : std::next(s.remembered);
        s.cursorLinked = true;
    }
    if (s.cursor == s.history.end())
        return nullptr;
    // Returns the text after the cursor and moves past it, so that it becomes the shown one. After
    // the newest text the cursor rests at the end and further calls give null.
    return (s.cursor++)->c_str();
}

void ChatEditHistoryReset() {
    State().cursorLinked = false;
}

void ChatEditRefresh() {
    Rebuild();
}

void ChatEditResetState(bool shutdown) {
    ChatEditState& s = State();
    s.whisperNames.clear();
    s.history.clear();
    s.cursorLinked = false;
    // Clearing the list invalidated the old iterator, so it must be reset before the next browsing
    // step reads it.
    s.remembered = s.history.end();
    Rebuild();
    if (shutdown) {
        s.message.text.SetCount(0);
        s.whisperName.text.SetCount(0);
        return;
    }
    StoreFragment(s.message, L"", 0);
    StoreFragment(s.whisperName, L"", 0);
}

void ChatEditSetEventHandler(bool set) {
    if (set)
        EventSetHandler(EVENT_POSTED, ChatEditOnClientEvent, CHAT_EDIT_EVENT_PRIORITY);
    else
        EventRemoveHandler(EVENT_POSTED, ChatEditOnClientEvent);
}
