// Challenge and completion messages.  The character's challenges (its
// quests) are kept sorted by id in challengeSortArray; the game server
// adds, sets, moves, completes and removes them, and the quest log, the
// world map, the compass and the help guide learn each change from a
// seven-word challenge record.  A completed challenge also sets its bit in
// mapTagBits.  Keyed texts (sorted by key) are read by the quest window;
// completion notices are small lists of entries for the completion dialog,
// either one entry at once or entries collected one by one in accumRecords
// and handed over together.
//
// A message about a challenge the client does not hold, or an add that
// already claims the reward texts, is refused with a warning naming the
// handler and changes nothing.
#include "qv/char/cli/charclichallenge.h"
#include "qv/char/cli/charclion.h"

#include <algorithm>
#include <math.h>
#include <string.h>

#include "base/rtl/bitarray.h"
#include "base/rtl/log.h"
#include "engine/frame/frame.h"
#include "qv/char/cli/charcliint.h"

namespace {

// Applies challenge, completion and keyed-text messages to the character context, then broadcasts
// the result. Handlers look a record up by binary search, change it, and announce it last, so a
// window that reads the context during the broadcast sees the new state. This search returns the
// first place whose id is not below the wanted one, or the size of the array, and new records must
// go in exactly there. challengeCurrent names the challenge being followed and is cleared when
// that one is removed. Broadcast structures live on the stack, so a window has to copy what it
// keeps.
size_t CharChallengeMsgLowerBound(const std::vector<ChallengeRecord>& records, uint32_t id) {
    return (size_t)(std::lower_bound(records.begin(), records.end(), id,
                                     [](const ChallengeRecord& r, uint32_t key) { return r.challengeId < key; }) -
                    records.begin());
}

// The pointer leads into the vector and goes stale at the next insert or erase; the handlers use
// it within one message only.
ChallengeRecord* CharChallengeMsgFind(uint32_t id) {
    std::vector<ChallengeRecord>& records = CharCliGetContext()->challengeSortArray;
    const size_t at = CharChallengeMsgLowerBound(records, id);
    return at < records.size() && records[at].challengeId == id ? &records[at] : nullptr;
}

// The record of an id, inserted zeroed at its sorted place when absent.
ChallengeRecord* CharChallengeMsgFindOrInsert(uint32_t id, bool* inserted) {
    std::vector<ChallengeRecord>& records = CharCliGetContext()->challengeSortArray;
    const size_t at = CharChallengeMsgLowerBound(records, id);
    *inserted = !(at < records.size() && records[at].challengeId == id);
    if (*inserted) {
        ChallengeRecord record;
        record.challengeId = id;
        record.missionId = 0;
        records.insert(records.begin() + (ptrdiff_t)at, std::move(record));
    }
    // Taken by index after the insert, which may have moved the array.
    return &records[at];
}

// The record of an id the server must have added first.
ChallengeRecord* CharChallengeMsgRequire(uint32_t id, const char* caller) {
    // Handlers that change an existing challenge come through here, so a late or unknown id never
    // creates a half-filled record.
    ChallengeRecord* record = CharChallengeMsgFind(id);
    if (!record)
        LogMsg(LOG_SEVERITY_WARNING, "%s(challenge %u): no such challenge; dropped", caller, id);
    return record;
}

// Mission and flags are the caller's, not read from the record: the reward handlers pass mission
// 0, and CharCliOnChallengeSet passes the flags of its message.
void CharChallengeMsgBroadcast(unsigned msgId, const ChallengeRecord& record, uint32_t missionId, uint32_t flags) {
    CharUiChallenge ui = {record.challengeId,     record.position.x, record.position.y, record.position.plane,
                          record.position.value,  missionId,         flags};
    FrameBroadcastMessage(msgId, (uintptr_t)&ui, 0);
}

// Stores the point unchecked, so callers with a point from the server run CharChallengeMsgPointOk
// first.
void CharChallengeMsgSetPosition(ChallengeRecord* record, const MapPoint& point, uint32_t missionId) {
    record->position = CharPosition{point.x, point.y, point.plane, 0};
    record->missionId = missionId;
}

bool CharChallengeMsgPointOk(const MapPoint& point, uint32_t id, const char* caller) {
    // +infinity means "no position"; a NaN would compare unequal to it.
    if (!isnan(point.x) && !isnan(point.y))
        return true;
    LogMsg(LOG_SEVERITY_WARNING, "%s(challenge %u): a position that is not a number; dropped", caller, id);
    return false;
}

// Also accepts an id that is not held: the array stays as it is, but the removal is broadcast all
// the same.
void CharChallengeMsgRemove(uint32_t id) {
    CharClientContext* context = CharCliGetContext();
    std::vector<ChallengeRecord>& records = context->challengeSortArray;
    const size_t at = CharChallengeMsgLowerBound(records, id);
    if (at < records.size() && records[at].challengeId == id)
        records.erase(records.begin() + (ptrdiff_t)at);
    // Without this the current id would go on naming a challenge that no longer exists.
    if (context->challengeCurrent == id)
        context->challengeCurrent = 0;
    // The message carries a pointer to the id, so the id needs an address that lasts through the
    // broadcast.
    uint32_t removed = id;
    FrameBroadcastMessage(CHAR_UI_CHALLENGE_REMOVED, (uintptr_t)&removed, 0);
}

// One completion entry {kind 4, a, b, c}; none when the values are all 0.
void CharChallengeMsgNotice(unsigned msgId, uint32_t a, uint32_t b, uint32_t c, uint32_t flags, uint32_t flags2) {
    CharRecord8 entry = {{CHAR_COMPLETION_KIND_NOTICE, a, b, c, 0, 0, 0, 0}};
    // The values 0, 0, 5 still make one entry; 0, 0, 0 sends a count of 0 and a null pointer. The
    // notice itself goes out in both cases.
    const bool empty = !a && !b && !c;
    CharUiCompletion ui = {nullptr, empty ? 0u : 1u, empty ? nullptr : &entry, flags, flags2};
    FrameBroadcastMessage(msgId, (uintptr_t)&ui, 0);
}

// Always sets at, to the match or to the place where the key belongs. With keys 2, 5 and 9 and a
// search for 6, lo moves to 2 and hi follows, so the result is null with at = 2, just before 9.
CharKeyedText* CharChallengeMsgKeyedFind(uint32_t key, size_t* at) {
    std::vector<CharKeyedText>& texts = CharCliGetContext()->keyedTextArray;
    size_t lo = 0, hi = texts.size();
    while (lo < hi) {
        const size_t mid = (lo + hi) / 2;
        if (texts[mid].key < key)
            lo = mid + 1;
        else
            hi = mid;
    }
    *at = lo;
    return lo < texts.size() && texts[lo].key == key ? &texts[lo] : nullptr;
}

}  // namespace

// ---- challenges -------------------------------------------------------------------

void CharCliOnChallengeAdd(uint32_t value, uint32_t value2, const wchar_t* text, const wchar_t* text2,
                           const wchar_t* text3, uint32_t value3) {
    // The bit says that reward texts are stored. CharCliOnChallengeRewards sets it together with
    // the texts, and CharCliOnChallengeRewardMore relies on it, whereas an add brings no such
    // texts.
    if (value2 & CHAR_CHALLENGE_FLAG_DESC_FILLED) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnChallengeAdd(challenge %u, flags 0x%X): reward texts claimed; dropped",
               value, value2);
        return;
    }
    bool inserted = false;
    // An id already held is rewritten in place, not refused. Its flags are replaced and its
    // position is reset, so reward additions are ignored until the rewards arrive again.
    ChallengeRecord* record = CharChallengeMsgFindOrInsert(value, &inserted);
    record->flags = value2;
    record->name.Set(text);
    record->description.Set(text2);
    record->objective.Set(text3);
    record->value = value3;
    // An add carries no place; a later set, position, move or current message supplies it.
    CharPositionSetNone(&record->position);
    record->missionId = CHAR_MISSION_NONE;
    CharChallengeMsgBroadcast(CHAR_UI_CHALLENGE_SET, *record, CHAR_MISSION_NONE, value2);
}

void CharCliOnChallengeSet(uint32_t value, const MapPoint& point, uint32_t value2, uint32_t value3,
                           const wchar_t* text, const wchar_t* text2, const wchar_t* text3, uint32_t value4) {
    // Tested before the lookup, so a bad point neither inserts a record nor changes the current
    // challenge.
    if (!CharChallengeMsgPointOk(point, value, "CharCliOnChallengeSet"))
        return;
    bool inserted = false;
    ChallengeRecord* record = CharChallengeMsgFindOrInsert(value, &inserted);
    // A challenge held already keeps its own flags.
    if (inserted)
        record->flags = value3;
    record->name.Set(text);
    record->description.Set(text2);
    record->objective.Set(text3);
    CharChallengeMsgSetPosition(record, point, value2);
    record->value = value4;
    // A set also makes the challenge current, which a plain add does not. It is stored before the
    // broadcast, so windows reading it then get the new id.
    CharCliGetContext()->challengeCurrent = value;
    CharChallengeMsgBroadcast(CHAR_UI_CHALLENGE_SET, *record, value2, value3);
}

void CharCliOnChallengeRewards(uint32_t value, const wchar_t* text, const wchar_t* text2) {
    ChallengeRecord* record = CharChallengeMsgRequire(value, "CharCliOnChallengeRewards");
    if (!record)
        return;
    record->flags |= CHAR_CHALLENGE_FLAG_DESC_FILLED;
    record->rewardText.Set(text);
    record->rewardText2.Set(text2);
    CharChallengeMsgBroadcast(CHAR_UI_CHALLENGE_REWARDS, *record, 0, record->flags);
}

// Replaces the second reward text and leaves the first. If the rewards have not come yet, the
// message is dropped without a warning.
void CharCliOnChallengeRewardMore(uint32_t value, const wchar_t* text) {
    ChallengeRecord* record = CharChallengeMsgRequire(value, "CharCliOnChallengeRewardMore");
    if (!record || !(record->flags & CHAR_CHALLENGE_FLAG_DESC_FILLED))
        return;
    record->rewardText2.Set(text);
    CharChallengeMsgBroadcast(CHAR_UI_CHALLENGE_REWARDS, *record, 0, record->flags);
}

void CharCliOnChallengePosition(uint32_t value, const MapPoint& point, uint32_t value2) {
    ChallengeRecord* record = CharChallengeMsgRequire(value, "CharCliOnChallengePosition");
    // The record is tested first, so an unknown id is logged once as missing and its point is not
    // looked at.
    if (!record || !CharChallengeMsgPointOk(point, value, "CharCliOnChallengePosition"))
        return;
    // Of the handlers that store a point, this is the one that sets the bit; a move or a change of
    // current challenge leaves it as it was.
    record->flags |= CHAR_CHALLENGE_FLAG_POSITIONED;
    CharChallengeMsgSetPosition(record, point, value2);
    CharChallengeMsgBroadcast(CHAR_UI_CHALLENGE_POSITION, *record, record->missionId, record->flags);
}

void CharCliOnChallengeMove(uint32_t value, const MapPoint& point, uint32_t value2) {
    ChallengeRecord* record = CharChallengeMsgRequire(value, "CharCliOnChallengeMove");
    if (!record || !CharChallengeMsgPointOk(point, value, "CharCliOnChallengeMove"))
        return;
    CharChallengeMsgSetPosition(record, point, value2);
    // The new place is stored for any challenge, but the windows hear of it only when it is the
    // current one.
    if (CharCliGetContext()->challengeCurrent == value)
        CharChallengeMsgBroadcast(CHAR_UI_CHALLENGE_MOVED, *record, record->missionId, record->flags);
}

// Switches the current challenge and updates its place in one step; the previous one keeps its
// record.
void CharCliOnChallengeCurrent(uint32_t value, const MapPoint& point, uint32_t value2) {
    ChallengeRecord* record = CharChallengeMsgRequire(value, "CharCliOnChallengeCurrent");
    if (!record || !CharChallengeMsgPointOk(point, value, "CharCliOnChallengeCurrent"))
        return;
    CharChallengeMsgSetPosition(record, point, value2);
    CharCliGetContext()->challengeCurrent = value;
    CharChallengeMsgBroadcast(CHAR_UI_CHALLENGE_CURRENT, *record, record->missionId, record->flags);
}

void CharCliOnChallengeRemove(uint32_t value) {
    CharChallengeMsgRemove(value);
}

void CharCliOnChallengeDone(uint32_t value) {
    // Valid bits run from 0 to one below the limit. An id past that is logged and gets no bit, yet
    // the challenge is still removed below.
    if (value < CHAR_MAP_TAG_BIT_LIMIT)
        BitArraySet(&CharCliGetContext()->mapTagBits, value);
    else
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnChallengeDone(challenge %u): no tag bit past %u", value,
               (unsigned)CHAR_MAP_TAG_BIT_LIMIT);
    CharChallengeMsgRemove(value);
}

// The length counts bytes although the data comes as 32-bit words, so two words are a length of 8.
void CharCliOnMapTagBits(uint32_t bytes, const uint32_t* values) {
    BitArraySetBytes(&CharCliGetContext()->mapTagBits, values, bytes);
}

// ---- completion notices -------------------------------------------------------------

void CharCliOnCompletionNotice(uint32_t value, uint32_t value2, uint32_t value3) {
    // The last two values change places: a message of 1, 2, 3 gives an entry of 1, 3, 2 after the
    // kind.
    CharChallengeMsgNotice(CHAR_UI_COMPLETION_NOTICE, value, value3, value2, 0, 0);
}

void CharCliOnCompletionNoticeB(uint32_t value, uint32_t value2, uint32_t value3) {
    CharChallengeMsgNotice(CHAR_UI_COMPLETION_NOTICE_B, value, value3, value2, 0, 0);
}

void CharCliOnCompletionNoticeC(uint32_t value, uint32_t value2, uint32_t value3, uint32_t value4, uint32_t value5) {
    // No entry when c and e are 0, whatever d says.
    CharRecord8 entry = {{CHAR_COMPLETION_KIND_NOTICE, value3, value5, value4, 0, 0, 0, 0}};
    // With arguments 1 to 5 the entry holds 3, 5, 4 after the kind. The middle argument alone does
    // not count as content, unlike in CharChallengeMsgNotice.
    const bool empty = !value3 && !value5;
    // Only the low two bits of each flag word pass, so 7 becomes 3 and 4 becomes 0. The second
    // argument comes before the first.
    CharUiCompletion ui = {nullptr, empty ? 0u : 1u, empty ? nullptr : &entry, value2 & 3, value & 3};
    FrameBroadcastMessage(CHAR_UI_COMPLETION_NOTICE_C, (uintptr_t)&ui, 0);
}

void CharCliOnCompletionRecord(uint32_t value, uint32_t value2, uint32_t value3, uint32_t value4) {
    TArray<CharRecord8>& records = CharCliGetContext()->accumRecords;
    // The list grows from message to message until CharCliOnCompletionRecords empties it, so the
    // limit bounds it if that message stays away. Entries past the limit are lost, and those
    // collected before remain.
    if (records.Count() >= CHAR_COMPLETION_RECORD_LIMIT) {
        LogMsg(LOG_SEVERITY_WARNING, "CharCliOnCompletionRecord(kind %u): %u entries collected already; dropped", value,
               (unsigned)CHAR_COMPLETION_RECORD_LIMIT);
        return;
    }
    // The kind comes from the server here, where the notices put in a constant.
    records.Add(CharRecord8{{value, value2, value3, value4, 0, 0, 0, 0}});
}

void CharCliOnCompletionRecords(uint32_t value, const wchar_t* text) {
    TArray<CharRecord8>& records = CharCliGetContext()->accumRecords;
    // The entries leave the context before the windows hear of them, so a
    // window answering the broadcast cannot change what it reads.
    TArray<CharRecord8> entries(8);
    entries.Swap(records);
    // With nothing collected the text and the value are still sent, with a count of 0 and a null
    // pointer. The entries are released on return, so a window can't hold on to them.
    CharUiCompletion ui = {text, entries.Count(), entries.Count() ? entries.Ptr() : nullptr, value, 0};
    FrameBroadcastMessage(CHAR_UI_COMPLETION_RECORDS, (uintptr_t)&ui, 0);
}

// ---- keyed texts ---------------------------------------------------------------------

void CharCliOnKeyedTextAdd(uint32_t value, uint32_t value2, const wchar_t* text) {
    size_t at = 0;
    // The first text for a key wins and a repeat is ignored silently; CharCliOnKeyedTextSet is the
    // way to change it. The search also leaves the insert place in at.
    if (CharChallengeMsgKeyedFind(value, &at))
        return;
    std::vector<CharKeyedText>& texts = CharCliGetContext()->keyedTextArray;
    CharKeyedText entry;
    entry.key = value;
    entry.text.Set(text ? text : L"");
    entry.value = value2;
    texts.insert(texts.begin() + (ptrdiff_t)at, std::move(entry));
    // Read from the array, because the local entry was moved from. The pointer is good until that
    // text or the array changes.
    CharUiKeyedText ui = {value, texts[at].text.Get(), value2};
    FrameBroadcastMessage(CHAR_UI_KEYED_TEXT_ADDED, (uintptr_t)&ui, 0);
}

void CharCliOnKeyedTextFlag(uint32_t value) {
    size_t at = 0;
    CharKeyedText* entry = CharChallengeMsgKeyedFind(value, &at);
    if (!entry)
        return;
    // Adds the bit to the value stored at the add and keeps the others. Nothing in these handlers
    // clears it, and an unknown key is ignored without a warning.
    entry->value |= CHAR_KEYED_TEXT_FLAGGED;
    uint32_t key = value;
    FrameBroadcastMessage(CHAR_UI_KEYED_TEXT_FLAGGED, (uintptr_t)&key, 0);
}

void CharCliOnKeyedTextSet(uint32_t value, const wchar_t* text) {
    size_t at = 0;
    CharKeyedText* entry = CharChallengeMsgKeyedFind(value, &at);
    if (!entry)
        return;
    // A null text is stored as an empty one. The entry's value, with its flag, stays as it was.
    entry->text.Set(text ? text : L"");
    uint32_t key = value;
    // Only the key is sent, so the text must be in place before this for a window to read it back.
    FrameBroadcastMessage(CHAR_UI_KEYED_TEXT_SET, (uintptr_t)&key, 0);
}
