// Challenges (the character's quests), keyed texts and completion notices:
// the global UI messages their handlers broadcast and the records those
// carry.  A record is valid only during the broadcast; texts inside it are
// the client's own storage or the message's.
#pragma once
#include <stdint.h>

struct CharRecord8;

enum : uint32_t {
    // A challenge added or set (CharUiChallenge), its rewards (mission id 0),
    // moved while current, made current, positioned.
    CHAR_UI_CHALLENGE_SET = 0x10000149,
    CHAR_UI_CHALLENGE_REWARDS = 0x1000014A,
    CHAR_UI_CHALLENGE_MOVED = 0x1000014C,
    CHAR_UI_CHALLENGE_REMOVED = 0x1000014D,   // pointer to the challenge id
    CHAR_UI_CHALLENGE_CURRENT = 0x1000014E,
    CHAR_UI_CHALLENGE_POSITION = 0x1000014F,
    // Completion notices (CharUiCompletion).
    CHAR_UI_COMPLETION_NOTICE = 0x10000150,
    CHAR_UI_COMPLETION_NOTICE_B = 0x10000151,
    CHAR_UI_COMPLETION_RECORDS = 0x10000152,
    CHAR_UI_COMPLETION_NOTICE_C = 0x10000153,
    // Keyed texts: added (CharUiKeyedText), flagged and replaced (pointer
    // to the key).
    CHAR_UI_KEYED_TEXT_ADDED = 0x10000155,
    CHAR_UI_KEYED_TEXT_FLAGGED = 0x10000156,
    CHAR_UI_KEYED_TEXT_SET = 0x10000157,

    CHAR_CHALLENGE_FLAG_DESC_FILLED = 0x1,
    CHAR_CHALLENGE_FLAG_POSITIONED = 0x2,
    CHAR_COMPLETION_KIND_NOTICE = 4,
    CHAR_KEYED_TEXT_FLAGGED = 0x2,

    // Completed challenges are bits of mapTagBits by challenge id; ids at
    // or past this limit set no bit (8 KB of bits).
    CHAR_MAP_TAG_BIT_LIMIT = 0x10000,
    // Completion entries collected for one notice.
    CHAR_COMPLETION_RECORD_LIMIT = 256,
};

struct CharUiChallenge {
    uint32_t challengeId;
    float x;                      // +infinity: no position
    float y;
    uint32_t plane;
    uint32_t value2;
    uint32_t missionId;
    uint32_t flags;
};

// Entries are eight-word records: {kind, value 1, value 2, value 3} and
// four words that carry nothing.  The flag words are set only in
// CHAR_UI_COMPLETION_NOTICE_C.
struct CharUiCompletion {
    const wchar_t* text;
    uint32_t count;
    const CharRecord8* entries;
    uint32_t flags;
    uint32_t flags2;
};

struct CharUiKeyedText {
    uint32_t key;
    const wchar_t* text;
    uint32_t value;
};
