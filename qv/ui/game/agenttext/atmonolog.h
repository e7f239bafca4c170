// Speech balloons: what an agent says, in a rounded balloon whose tail
// points at the agent.  The text is another player's: only link mark-up and
// paragraph marks are stripped and the chat filter is applied; it is drawn
// as plain text, so nothing in it opens or runs anything.  The balloon
// stays for a time that grows with the text's length, then fades out and
// goes; balloons take part in overlap avoidance.
#pragma once
#include <stdint.h>

#include "base/rtl/array.h"
#include "engine/frame/frame.h"

// Create record of the speech message (the character client's speech).
struct AtMonologRecord {
    uint32_t agentId;
    const wchar_t* text;        // coded string
    uint32_t displayMs;         // 0: by the text's length
    uint32_t shorten;           // non-zero: cut texts over 31 characters
};

enum : unsigned {
    AT_MONOLOG_CHILD_TEXT = 3,          // decodes the coded text (hidden)
    AT_MONOLOG_ART = 144538,            // the balloon texture
    AT_MONOLOG_MSG_FILTER_CHANGED = 0x1000013D,     // param1: the new chat filter level
    AT_MONOLOG_SHORT_MAX = 31,          // longer texts are cut when shortening
    AT_MONOLOG_SHORT_KEEP = 28,         // ... to this many characters and "..."
};

int AtMonologProc(const FrameMsgHdr* hdr, uintptr_t param1, uintptr_t param2);

// Strips link mark-up ("[name;code]" becomes "[name]") and paragraph marks
// ("<p>"), applies the chat filter at the level and, with shorten, cuts a
// text of more than 31 characters to 28 and "...".  text holds a
// zero-terminated string (an empty array counts as an empty string).
void ProcessSpeech(TArray<wchar_t>* text, unsigned filterLevel, bool shorten);

// The tail's start from the balloon's left end: e = max(4, min(t - 4,
// width - 12)) with t the agent's offset from the frame's left, limited to
// [0, textWidth].
float AtMonologTailStart(float t, float textWidth, float balloonWidth);
